#include "registries/UConsultaFornecedores.h"

#include "kit/CamposCadastro.h"
#include "catalogue/UProduto.h"
#include "finance/UContasPagar.h"
#include "controllers/UFornecedorController.h"
#include "data/DataModule.h"
#include "platform/Dialogs.h"
#include "platform/Regional.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>

TFrmConsultaFornecedores::TFrmConsultaFornecedores(QWidget* parent)
    : JanelaConsulta(parent, "FrmConsultaFornecedores", QStringLiteral("Consulta de Fornecedores")) {
    setFonte(&DM->CdsFornecedores, [] { TFornecedorController().Consultar(); });
    EdtCodigo = campoBusca("EdtCodigo", QStringLiteral("Digite o Código"), {}, 0, false);
    EdtCodigo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EdtCodigo));
    EdtNome = campoBusca("EdtNome", QStringLiteral("Digite o Nome Fantasia"),
                         QStringLiteral("NomeFantazia"), 100, false);
    EdtRazao = campoBusca("EdtRazao", QStringLiteral("Digite a Razão Social"),
                          QStringLiteral("Razao"), 0, false);
    EdtCodigo->setToolTip(QStringLiteral("Informe o Código para Pesquisar"));
    EdtNome->setToolTip(QStringLiteral("Informe o Nome Fantasia para Pesquisar"));
    EdtRazao->setToolTip(QStringLiteral("Informe a Razão Social para Pesquisar"));
    GridClientes = grade("GridClientes", QStringLiteral("Fornecedores"),
                         {{QStringLiteral("Codigo"), QStringLiteral("Código")},
                          {QStringLiteral("Razao"), QStringLiteral("Razão Social")},
                          {QStringLiteral("NomeFantazia"), QStringLiteral("Nome Fantasia"),
                           ResultSetModel::Format::Auto, 2, Qt::AlignHCenter}});
    montar(640, 400);
    ordemTab({EdtCodigo, EdtNome, EdtRazao, GridClientes, BtnConfirmar});
    connect(EdtCodigo, &QLineEdit::textChanged, this, &TFrmConsultaFornecedores::pesquisarCodigo);
}

void TFrmConsultaFornecedores::pesquisarCodigo(const QString& texto) {
    if (texto.isEmpty())
        return;
    int codigo = 0;
    ResultSet& lista = *this->lista();
    if (!tryStrToInt(texto, &codigo) || !lista.hasColumn(QStringLiteral("Codigo")) ||
        !lista.locate(QStringLiteral("Codigo"), codigo))
        dialogs().message(this, QStringLiteral("Código não encotrado."), QStringLiteral("TILVAR"),
                          Dialogs::Icon::Warning);
}

void TFrmConsultaFornecedores::Confirmar() {
    const ResultSet& lista = *this->lista();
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
