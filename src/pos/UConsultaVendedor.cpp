/*
 * Builds the operator picker on JanelaConsulta. It fills DM->CdsVendedor through
 * TVendedorController, lists code, name and login, and searches by name. Confirmar reads the
 * current row and writes it into the window selected by UConsultaVendedor::Tela, whose opener sets
 * it beforehand. It also stores the operator code in UAberturaCaixa::CodFunc when that window is
 * the till opening.
 */
#include "pos/UConsultaVendedor.h"

#include "kit/CamposCadastro.h"
#include "cash/UAberturaCaixa.h"
#include "controllers/UVendedorController.h"
#include "data/DataModule.h"

#include "cash/USangria.h"
#include "finance/UContasPagar.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

TFrmConsultaVendedor::TFrmConsultaVendedor(QWidget* parent)
    : JanelaConsulta(parent, "FrmConsultaVendedor", QStringLiteral("Pesquisar Operador")) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // A list that cannot be fetched leaves the set as it was.
    setFonte(&DM->CdsVendedor, [] { TVendedorController().ConsultaOperadores(); });
    EdtNome = campoBusca("EdtNome", QStringLiteral("Digite o Nome do Operador Para Pesquisar"),
                         QStringLiteral("Nome"));
    // Each pair maps a column of the set to the title shown in the grid.
    GridVendedor = grade("GridVendedor", QStringLiteral("Operadores"),
                         {{QStringLiteral("Codigo"), QStringLiteral("Código")},
                          {QStringLiteral("Operador"), QStringLiteral("Nome")},
                          {QStringLiteral("Login"), QStringLiteral("Login")}});
    GridVendedor->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    GridVendedor->horizontalHeader()->setStretchLastSection(true);
    montar(560, 380);
    // The Tab order runs from the name search to the grid and then to the confirm button.
    ordemTab({EdtNome, GridVendedor, BtnConfirmar});
}

void TFrmConsultaVendedor::Confirmar() {
    const ResultSet& lista = *this->lista();
    // An empty list (or a missing column) reads as empty text and code 0.
    auto texto = [&lista](const char* coluna) {
        const QString nome = QString::fromLatin1(coluna);
        return lista.hasColumn(nome) ? lista.field(nome).asString() : QString();
    };
    auto inteiro = [&lista](const char* coluna) {
        const QString nome = QString::fromLatin1(coluna);
        return lista.hasColumn(nome) ? lista.field(nome).asInteger() : 0;
    };

    // The string compare decides the target window, and each target window is checked for null
    // first.
    const QString& tela = UConsultaVendedor::Tela;
    if (tela == QLatin1String("AberturaCaixa")) {
        if (FrmAberturaCaixa) {
            FrmAberturaCaixa->EdtOperador->setText(texto("Login"));
            FrmAberturaCaixa->edtCaixa->setText(texto("NomeCaixa"));
        }
        // The code is stored even when the opening window is not open, and it is 0 when the list
        // has no row or no Codigo column.
        UAberturaCaixa::CodFunc = inteiro("Codigo");
    } else if (tela == QLatin1String("Sangria")) {
        if (FrmSangria)
            FrmSangria->EdtOperador->setText(texto("CodLogin"));
    } else if (tela == QLatin1String("ContasPagar")) {
        if (FrmContasPagar)
            FrmContasPagar->EdtFuncionario->setText(texto("CodLogin"));
    } else {
        // Returning before accept leaves the picker open with nothing written.
        return;
    }
    accept();
}
