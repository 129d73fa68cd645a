#include "registries/UConsultaLogin.h"

#include "kit/CamposCadastro.h"
#include "controllers/UUsuarioController.h"
#include "data/DataModule.h"
#include "registries/UVendedor.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

TFrmConsultaLogin::TFrmConsultaLogin(QWidget* parent)
    : JanelaConsulta(parent, "FrmConsultaLogin", QStringLiteral("Consulta Login")) {
    setFonte(&DM->CdsUsuario, [] { TUsuarioController().Consultar(); });
    EdtNome = campoBusca("EdtNome", QStringLiteral("Digite o Nome do Login"),
                         QStringLiteral("Nome"));
    GridUsuario = grade("GridUsuario", QStringLiteral("Logins"));
    montar(560, 360);
    // Leaving the name goes to "Confirmar"; the arrow keys in the name walk the list.
    ordemTab({EdtNome, BtnConfirmar, GridUsuario});
}

TFrmConsultaLogin::~TFrmConsultaLogin() {
    if (FrmConsultaLogin == this)
        FrmConsultaLogin = nullptr;
}

void TFrmConsultaLogin::Confirmar() {
    const ResultSet& lista = *this->lista();
    if (FrmVendedor && !lista.isEmpty() && lista.hasColumn(QStringLiteral("Codigo")))
        FrmVendedor->EdtLogin->setText(lista.field(QStringLiteral("Codigo")).asString());
    accept();
}
