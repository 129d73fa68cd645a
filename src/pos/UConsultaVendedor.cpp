#include "pos/UConsultaVendedor.h"

#include "cash/UAberturaCaixa.h"
#include "controllers/UVendedorController.h"
#include "data/DataModule.h"
#include "data/ResultSetModel.h"
#include "platform/Campos.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"

#include "cash/USangria.h"
#include "finance/UContasPagar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFrmConsultaVendedor::TFrmConsultaVendedor(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmConsultaVendedor"));
    setWindowTitle(QStringLiteral("Pesquisar Operador"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    EdtNome = new QLineEdit(this);
    EdtNome->setObjectName(QStringLiteral("EdtNome"));
    EdtNome->setMaxLength(100);
    campoMaiusculo(EdtNome);
    auto* lblNome = new QLabel(QStringLiteral("Digite o Nome do Operador Para Pesquisar"), this);
    lblNome->setBuddy(EdtNome);

    GridVendedor = new QTableView(this);
    GridVendedor->setObjectName(QStringLiteral("GridVendedor"));
    GridVendedor->setAccessibleName(QStringLiteral("Operadores"));
    gradeSomenteLeitura(GridVendedor);
    GridVendedor->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    GridVendedor->horizontalHeader()->setStretchLastSection(true);
    m_modelo = new ResultSetModel(&DM->CdsVendedor, this);
    m_modelo->setColumns({{QStringLiteral("Codigo"), QStringLiteral("Código")},
                          {QStringLiteral("Operador"), QStringLiteral("Nome")},
                          {QStringLiteral("Login"), QStringLiteral("Login")}});
    m_modelo->bindView(GridVendedor);

    BtnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    BtnConfirmar->setAutoDefault(false);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtnConfirmar);
    auto* root = new QVBoxLayout(this);
    root->addWidget(lblNome);
    root->addWidget(EdtNome);
    root->addWidget(GridVendedor, 1);
    root->addLayout(botoes);
    resize(560, 380);

    setTabOrder(EdtNome, GridVendedor);
    setTabOrder(GridVendedor, BtnConfirmar);
    EnterAsTab::install(this);

    connect(EdtNome, &QLineEdit::textChanged, this, &TFrmConsultaVendedor::pesquisar);
    connect(BtnConfirmar, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { Confirmar(); }); });
    ligarPesquisa(EdtNome, GridVendedor, [this] { runGuarded(this, [this] { Confirmar(); }); });
}

void TFrmConsultaVendedor::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_carregado) {
        m_carregado = true;
        // A list that cannot be fetched leaves the set as it was.
        runGuarded(this, [] { TVendedorController().ConsultaOperadores(); });
    }
    EdtNome->setFocus();
}


void TFrmConsultaVendedor::pesquisar(const QString& texto) {
    ResultSet& lista = DM->CdsVendedor;
    // No match (or no list loaded yet): the current row stays.
    if (lista.hasColumn(QStringLiteral("Nome")))
        lista.locatePrefix(QStringLiteral("Nome"), texto);
}

void TFrmConsultaVendedor::Confirmar() {
    const ResultSet& lista = DM->CdsVendedor;
    // An empty list (or a missing column) reads as empty text and code 0.
    auto texto = [&lista](const char* coluna) {
        const QString nome = QString::fromLatin1(coluna);
        return lista.hasColumn(nome) ? lista.field(nome).asString() : QString();
    };
    auto inteiro = [&lista](const char* coluna) {
        const QString nome = QString::fromLatin1(coluna);
        return lista.hasColumn(nome) ? lista.field(nome).asInteger() : 0;
    };

    const QString& tela = UConsultaVendedor::Tela;
    if (tela == QLatin1String("AberturaCaixa")) {
        if (FrmAberturaCaixa) {
            FrmAberturaCaixa->EdtOperador->setText(texto("Login"));
            FrmAberturaCaixa->edtCaixa->setText(texto("NomeCaixa"));
        }
        UAberturaCaixa::CodFunc = inteiro("Codigo");
    } else if (tela == QLatin1String("Sangria")) {
        if (FrmSangria)
            FrmSangria->EdtOperador->setText(texto("CodLogin"));
    } else if (tela == QLatin1String("ContasPagar")) {
        if (FrmContasPagar)
            FrmContasPagar->EdtFuncionario->setText(texto("CodLogin"));
    } else {
        return;
    }
    accept();
}
