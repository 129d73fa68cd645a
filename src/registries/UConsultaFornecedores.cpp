#include "registries/UConsultaFornecedores.h"

#include "catalogue/UProduto.h"
#include "finance/UContasPagar.h"
#include "controllers/UFornecedorController.h"
#include "data/DataModule.h"
#include "data/ResultSetModel.h"
#include "platform/Campos.h"
#include "platform/Dialogs.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"
#include "platform/Regional.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

TFrmConsultaFornecedores::TFrmConsultaFornecedores(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmConsultaFornecedores"));
    setWindowTitle(QStringLiteral("Consulta de Fornecedores"));

    auto novo = [this](const char* nome, const QString& dica) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setToolTip(dica);
        return e;
    };
    EdtCodigo = novo("EdtCodigo", QStringLiteral("Informe o Código para Pesquisar"));
    EdtCodigo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EdtCodigo));
    EdtNome = novo("EdtNome", QStringLiteral("Informe o Nome Fantasia para Pesquisar"));
    EdtNome->setMaxLength(100);
    EdtRazao = novo("EdtRazao", QStringLiteral("Informe a Razão Social para Pesquisar"));

    auto* campos = new QGridLayout;
    int col = 0;
    for (auto [titulo, e] : {std::pair{QStringLiteral("Digite o Código"), EdtCodigo},
                             std::pair{QStringLiteral("Digite o Nome Fantasia"), EdtNome},
                             std::pair{QStringLiteral("Digite a Razão Social"), EdtRazao}}) {
        auto* l = new QLabel(titulo, this);
        l->setBuddy(e);
        campos->addWidget(l, 0, col);
        campos->addWidget(e, 1, col++);
    }

    GridClientes = new QTableView(this);
    GridClientes->setObjectName(QStringLiteral("GridClientes"));
    GridClientes->setAccessibleName(QStringLiteral("Fornecedores"));
    gradeSomenteLeitura(GridClientes);
    auto* modelo = new ResultSetModel(&DM->CdsFornecedores, this);
    modelo->setColumns({{QStringLiteral("Codigo"), QStringLiteral("Código")},
                        {QStringLiteral("Razao"), QStringLiteral("Razão Social")},
                        {QStringLiteral("NomeFantazia"), QStringLiteral("Nome Fantasia")}});
    modelo->bindView(GridClientes);

    BtnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    BtnConfirmar->setAutoDefault(false);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtnConfirmar);
    auto* root = new QVBoxLayout(this);
    root->addLayout(campos);
    root->addWidget(GridClientes, 1);
    root->addLayout(botoes);
    resize(640, 400);

    setTabOrder(EdtCodigo, EdtNome);
    setTabOrder(EdtNome, EdtRazao);
    setTabOrder(EdtRazao, GridClientes);
    setTabOrder(GridClientes, BtnConfirmar);
    EnterAsTab::install(this);

    auto prefixo = [](const QString& coluna) {
        return [coluna](const QString& texto) {
            if (DM->CdsFornecedores.hasColumn(coluna))
                DM->CdsFornecedores.locatePrefix(coluna, texto);
        };
    };
    connect(EdtNome, &QLineEdit::textChanged, this, prefixo(QStringLiteral("NomeFantazia")));
    connect(EdtRazao, &QLineEdit::textChanged, this, prefixo(QStringLiteral("Razao")));
    connect(EdtCodigo, &QLineEdit::textChanged, this, &TFrmConsultaFornecedores::pesquisarCodigo);
    auto confirmar = [this] { runGuarded(this, [this] { Confirmar(); }); };
    connect(BtnConfirmar, &QPushButton::clicked, this, confirmar);
    for (QLineEdit* e : {EdtCodigo, EdtNome, EdtRazao})
        ligarPesquisa(e, GridClientes, confirmar);
}

void TFrmConsultaFornecedores::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_carregado) {
        m_carregado = true;
        TFornecedorController().Consultar(); // a failure keeps the list as it was
    }
    EdtCodigo->setFocus();
}

void TFrmConsultaFornecedores::pesquisarCodigo(const QString& texto) {
    if (texto.isEmpty())
        return;
    int codigo = 0;
    if (!tryStrToInt(texto, &codigo) || !DM->CdsFornecedores.hasColumn(QStringLiteral("Codigo")) ||
        !DM->CdsFornecedores.locate(QStringLiteral("Codigo"), codigo))
        dialogs().message(this, QStringLiteral("Código não encotrado."), QStringLiteral("TILVAR"),
                          Dialogs::Icon::Warning);
}

void TFrmConsultaFornecedores::Confirmar() {
    const ResultSet& lista = DM->CdsFornecedores;
    const QString codigo = lista.isEmpty() || !lista.hasColumn(QStringLiteral("Codigo"))
                               ? QString()
                               : lista.field(QStringLiteral("Codigo")).asString();
    const QString& tela = UConsultaFornecedores::Tela;
    if (tela == QLatin1String("produtos")) {
        if (FrmProduto)
            FrmProduto->edit(QStringLiteral("edtCodFornec"))->setText(codigo);
    } else if (tela == QLatin1String("Fornecedor")) {
        if (FrmContasPagar)
            FrmContasPagar->EdtFornecedor->setText(codigo);
    } else {
        return; // no destination: the picker stays open
    }
    accept();
}
