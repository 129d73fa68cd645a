#include "cash/UConsultaCaixa.h"

#include "kit/CamposCadastro.h"
#include "controllers/UCaixaController.h"
#include "data/DataModule.h"

#include "cash/UFechamentoCaixa.h"
#include "registries/UUsuario.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

TFrmConsultaCaixa::TFrmConsultaCaixa(QWidget* parent)
    : JanelaConsulta(parent, "FrmConsultaCaixa", QStringLiteral("Consulta do Caixa")) {
    setFonte(&DM->CdsCaixa, [] {
        TCaixaController controller;
        controller.CaixaModel().Fechamento = UConsultaCaixa::Tela == QLatin1String("FechaCaixa");
        controller.Consultar(); // a failed load leaves the list as it was
    });
    EdtNome = campoBusca("EdtNome", QStringLiteral("Digite o Nome do Caixa"),
                         QStringLiteral("NomeCaixa"));
    BtnPesquisar = botaoBusca("BtnPesquisar", QStringLiteral("Pesquisar"));
    BtnPesquisar->hide();
    // every column of the result, sharing the grid's width
    GridCaixa = grade("GridCaixa", QStringLiteral("Caixas"));
    montar(560, 360);
    ordemTab({EdtNome, GridCaixa, BtnConfirmar});
}

void TFrmConsultaCaixa::Confirmar() {
    const ResultSet& lista = *this->lista();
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
