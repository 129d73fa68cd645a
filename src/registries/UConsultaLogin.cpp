#include "registries/UConsultaLogin.h"

#include "controllers/UUsuarioController.h"
#include "data/DataModule.h"
#include "data/ResultSetModel.h"
#include "platform/Campos.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"
#include "registries/UVendedor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFrmConsultaLogin::TFrmConsultaLogin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmConsultaLogin"));
    setWindowTitle(QStringLiteral("Consulta Login"));

    EdtNome = new QLineEdit(this);
    EdtNome->setObjectName(QStringLiteral("EdtNome"));
    EdtNome->setMaxLength(100);
    campoMaiusculo(EdtNome);
    auto* lblNome = new QLabel(QStringLiteral("Digite o Nome do Login"), this);
    lblNome->setBuddy(EdtNome);

    GridUsuario = new QTableView(this);
    GridUsuario->setObjectName(QStringLiteral("GridUsuario"));
    GridUsuario->setAccessibleName(QStringLiteral("Logins"));
    gradeSomenteLeitura(GridUsuario);
    auto* modelo = new ResultSetModel(&DM->CdsUsuario, this);
    modelo->bindView(GridUsuario);

    BtnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    BtnConfirmar->setAutoDefault(false);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtnConfirmar);
    auto* root = new QVBoxLayout(this);
    root->addWidget(lblNome);
    root->addWidget(EdtNome);
    root->addWidget(GridUsuario, 1);
    root->addLayout(botoes);
    resize(560, 360);

    // Leaving the name goes to "Confirmar"; the arrow keys in the name walk the list.
    setTabOrder(EdtNome, BtnConfirmar);
    setTabOrder(BtnConfirmar, GridUsuario);
    EnterAsTab::install(this);

    connect(EdtNome, &QLineEdit::textChanged, this, [](const QString& texto) {
        ResultSet& lista = DM->CdsUsuario;
        if (lista.hasColumn(QStringLiteral("Nome")))
            lista.locatePrefix(QStringLiteral("Nome"), texto); // no match: the row stays
    });
    connect(BtnConfirmar, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { Confirmar(); }); });
    ligarPesquisa(EdtNome, GridUsuario, [this] { runGuarded(this, [this] { Confirmar(); }); });
}

TFrmConsultaLogin::~TFrmConsultaLogin() {
    if (FrmConsultaLogin == this)
        FrmConsultaLogin = nullptr;
}

void TFrmConsultaLogin::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_carregado) {
        m_carregado = true;
        runGuarded(this, [] { TUsuarioController().Consultar(); });
    }
    EdtNome->setFocus();
}

void TFrmConsultaLogin::Confirmar() {
    const ResultSet& lista = DM->CdsUsuario;
    if (FrmVendedor && !lista.isEmpty() && lista.hasColumn(QStringLiteral("Codigo")))
        FrmVendedor->EdtLogin->setText(lista.field(QStringLiteral("Codigo")).asString());
    accept();
}
