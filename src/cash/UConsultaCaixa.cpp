#include "cash/UConsultaCaixa.h"

#include "controllers/UCaixaController.h"
#include "data/DataModule.h"
#include "data/ResultSetModel.h"
#include "platform/Campos.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"

#include "cash/UFechamentoCaixa.h"
#include "registries/UUsuario.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFrmConsultaCaixa::TFrmConsultaCaixa(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmConsultaCaixa"));
    setWindowTitle(QStringLiteral("Consulta do Caixa"));

    EdtNome = new QLineEdit(this);
    EdtNome->setObjectName(QStringLiteral("EdtNome"));
    EdtNome->setMaxLength(100);
    campoMaiusculo(EdtNome);
    auto* lblNome = new QLabel(QStringLiteral("Digite o Nome do Caixa"), this);
    lblNome->setBuddy(EdtNome);

    GridCaixa = new QTableView(this);
    GridCaixa->setObjectName(QStringLiteral("GridCaixa"));
    GridCaixa->setAccessibleName(QStringLiteral("Caixas"));
    gradeSomenteLeitura(GridCaixa); // every column of the result, sharing the grid's width
    m_modelo = new ResultSetModel(&DM->CdsCaixa, this);
    m_modelo->bindView(GridCaixa);

    BtnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    BtnPesquisar = new QPushButton(QStringLiteral("Pesquisar"), this);
    BtnPesquisar->setObjectName(QStringLiteral("BtnPesquisar"));
    BtnPesquisar->hide();
    for (QPushButton* b : {BtnConfirmar, BtnPesquisar})
        b->setAutoDefault(false);

    auto* busca = new QHBoxLayout;
    busca->addWidget(EdtNome, 1);
    busca->addWidget(BtnPesquisar);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtnConfirmar);
    auto* root = new QVBoxLayout(this);
    root->addWidget(lblNome);
    root->addLayout(busca);
    root->addWidget(GridCaixa, 1);
    root->addLayout(botoes);
    resize(560, 360);

    setTabOrder(EdtNome, GridCaixa);
    setTabOrder(GridCaixa, BtnConfirmar);
    EnterAsTab::install(this);

    connect(EdtNome, &QLineEdit::textChanged, this, &TFrmConsultaCaixa::pesquisar);
    connect(BtnConfirmar, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { Confirmar(); }); });
    ligarPesquisa(EdtNome, GridCaixa, [this] { runGuarded(this, [this] { Confirmar(); }); });
}

void TFrmConsultaCaixa::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_carregado) {
        m_carregado = true;
        runGuarded(this, [] {
            TCaixaController controller;
            controller.CaixaModel().Fechamento =
                UConsultaCaixa::Tela == QLatin1String("FechaCaixa");
            controller.Consultar(); // a failed load leaves the list as it was
        });
    }
    EdtNome->setFocus();
}


void TFrmConsultaCaixa::pesquisar(const QString& texto) {
    ResultSet& lista = DM->CdsCaixa;
    // No match (or no list loaded yet): the current row stays.
    if (lista.hasColumn(QStringLiteral("NomeCaixa")))
        lista.locatePrefix(QStringLiteral("NomeCaixa"), texto);
}

void TFrmConsultaCaixa::Confirmar() {
    const ResultSet& lista = DM->CdsCaixa;
    // An empty list hands back key 0 and an empty name.
    const int caixaId = lista.hasColumn(QStringLiteral("CaixaId"))
                            ? lista.field(QStringLiteral("CaixaId")).asInteger()
                            : 0;
    const QString nomeCaixa = lista.hasColumn(QStringLiteral("NomeCaixa"))
                                  ? lista.field(QStringLiteral("NomeCaixa")).asString()
                                  : QString();

    const QString& tela = UConsultaCaixa::Tela;
    if (tela == QLatin1String("FechaCaixa")) {
        TFrmFechamentoCaixa::NCaixa = caixaId;
        if (FrmFechamentoCaixa)
            FrmFechamentoCaixa->EdtCaixa->setText(nomeCaixa);
    } else if (tela == QLatin1String("usuario")) {
        UUsuario::NCaixa = caixaId;
        if (FrmUsuario)
            FrmUsuario->EdtCaixa->setText(nomeCaixa);
    }
    accept();
}
