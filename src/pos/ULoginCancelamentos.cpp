#include "pos/ULoginCancelamentos.h"

#include "kit/CamposCadastro.h"
#include "controllers/UUsuarioController.h"
#include "data/DataModule.h"
#include "platform/Dialogs.h"
#include "platform/Icones.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"
#include "pos/EstadoVenda.h"

#include <QFont>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

TFrmLoginCancelamentos::TFrmLoginCancelamentos(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmLoginCancelamentos"));
    setWindowTitle(QStringLiteral("Login Gerencial"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* titulo = new QLabel(QStringLiteral("Informe o login Gerente"), this);
    titulo->setObjectName(QStringLiteral("lblTitulo"));
    titulo->setAlignment(Qt::AlignCenter);
    QFont f = titulo->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    titulo->setFont(f);

    EdtUsuario = new QLineEdit(this);
    EdtUsuario->setObjectName(QStringLiteral("EdtUsuario"));
    EdtSenha = new QLineEdit(this);
    EdtSenha->setObjectName(QStringLiteral("EdtSenha"));
    campoSenha(EdtSenha); // typed text shows as "*"
    BtnMostrarSenha = new QToolButton(this);
    BtnMostrarSenha->setObjectName(QStringLiteral("BtnMostrarSenha"));
    BtnMostrarSenha->setIcon(iconeOlho());
    BtnMostrarSenha->setToolTip(QStringLiteral("Mostrar a senha"));
    BtnMostrarSenha->setAccessibleName(QStringLiteral("Mostrar a senha"));
    BtnMostrarSenha->setFocusPolicy(Qt::NoFocus);
    EdtMotivo = new QLineEdit(this);
    EdtMotivo->setObjectName(QStringLiteral("EdtMotivo"));
    EdtMotivo->setToolTip(QStringLiteral("Informe o Motivo para Liberação."));
    BtnAcesso = new QPushButton(QStringLiteral("Confirmar"), this);
    BtnAcesso->setObjectName(QStringLiteral("BtnAcesso"));
    BtnFinalizar = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnFinalizar->setObjectName(QStringLiteral("BtnFinalizar"));
    for (QPushButton* b : {BtnAcesso, BtnFinalizar})
        b->setAutoDefault(false);

    auto* lblUsuario = new QLabel(QStringLiteral("Usuário :"), this);
    lblUsuario->setBuddy(EdtUsuario);
    auto* lblSenha = new QLabel(QStringLiteral("Senha :"), this);
    lblSenha->setBuddy(EdtSenha);
    auto* lblMotivo = new QLabel(QStringLiteral("Informe o Motivo:"), this);
    lblMotivo->setBuddy(EdtMotivo);

    auto* grid = new QGridLayout;
    grid->addWidget(lblUsuario, 0, 0);
    grid->addWidget(EdtUsuario, 0, 1, 1, 2);
    grid->addWidget(lblSenha, 1, 0);
    grid->addWidget(EdtSenha, 1, 1);
    grid->addWidget(BtnMostrarSenha, 1, 2);
    grid->addWidget(lblMotivo, 2, 0, 1, 3);
    grid->addWidget(EdtMotivo, 3, 0, 1, 3);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtnAcesso);
    botoes->addWidget(BtnFinalizar);
    auto* root = new QVBoxLayout(this);
    root->addWidget(titulo);
    root->addLayout(grid);
    root->addLayout(botoes);
    setFixedWidth(420);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(EdtUsuario, EdtSenha);
    setTabOrder(EdtSenha, EdtMotivo);
    setTabOrder(EdtMotivo, BtnAcesso);
    setTabOrder(BtnAcesso, BtnFinalizar);
    EnterAsTab::install(this);

    connect(BtnMostrarSenha, &QToolButton::clicked, this, [this] {
        EdtSenha->setEchoMode(EdtSenha->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                          : QLineEdit::Password);
    });
    connect(BtnAcesso, &QPushButton::clicked, this,
            [this] { runGuarded(this, [this] { Confirmar(); }); });
    connect(BtnFinalizar, &QPushButton::clicked, this, [this] { Cancelar(); });

    // Until a manager is accepted, closing the window in any way is a cancellation.
    Venda::Cancelado = true;
}

void TFrmLoginCancelamentos::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (QScreen* s = screen()) {
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
    EdtUsuario->setFocus();
}

void TFrmLoginCancelamentos::Confirmar() {
    if (EdtMotivo->text().isEmpty()) {
        dialogs().message(this, QStringLiteral("Preencha o campo motivo."),
                          QStringLiteral("TILVAR"), Dialogs::Icon::Information);
        return;
    }
    Venda::MotivoCancelamento = EdtMotivo->text();

    TUsuarioController c;
    c.UsuarioModel().Nome = EdtUsuario->text();
    c.UsuarioModel().Senha = EdtSenha->text();
    if (!c.ConsultaLogin()) {
        // Server unreachable: stay silently for another try. Refused by the server (the wait
        // after too many failed logins): say why.
        if (!c.UsuarioModel().Erro.isEmpty()) {
            dialogs().message(this, c.UsuarioModel().Erro, QStringLiteral("Sistema"),
                              Dialogs::Icon::Warning);
            EdtUsuario->setFocus();
        }
        return;
    }

    // The server compared the password: its row comes back only for the right one.
    const ResultSet& u = DM->CdsUsuario;
    bool aceito = !u.isEmpty() && u.field(QStringLiteral("Nome")).asString() == EdtUsuario->text();
    aceito = aceito && u.hasColumn(QStringLiteral("Gerente")) &&
             u.field(QStringLiteral("Gerente")).asBoolean();
    if (!aceito) {
        dialogs().message(this, QStringLiteral("Login ou senha inválido."),
                          QStringLiteral("Sistema"), Dialogs::Icon::Warning);
        EdtUsuario->setFocus();
        return;
    }
    Venda::Cancelado = false;
    accept();
}

void TFrmLoginCancelamentos::Cancelar() {
    Venda::Cancelado = true;
    reject();
}

void TFrmLoginCancelamentos::done(int r) {
    if (r != QDialog::Accepted)
        Venda::Cancelado = true;
    QDialog::done(r);
}
