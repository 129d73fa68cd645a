#include "app/ULogin.h"

#include "pos/NFCeVenda.h"
#include "registries/UConfiguracaoFiscal.h"

#include "kit/CamposCadastro.h"
#include "kit/Session.h"
#include "app/U_Principal.h"
#include "catalogue/CatalogoPdv.h"
#include "controllers/CertificadoUso.h"
#include "controllers/EnviadorNFCe.h"
#include "controllers/UEmpresaController.h"
#include "controllers/UUsuarioController.h"
#include "data/DataModule.h"
#include "platform/AppConfig.h"
#include "platform/Dialogs.h"
#include "platform/Icones.h"
#include "platform/EnterAsTab.h"
#include "platform/ErrorHandler.h"
#include "platform/HttpClient.h"
#include "platform/Version.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// A company that issues NFC-e is warned at login, 30 days ahead, that this workstation's A1
// certificate expires (an expired one signs nothing).
void avisarCertificado() {
    if (!NFCeVenda::ativa())
        return;
    const QString problema = certificadoInutilizavel();
    if (!problema.isEmpty()) { // none, unreadable or expired: no fiscal sale starts here
        dialogs().message(nullptr, problema, QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
        return;
    }
    const std::optional<int> dias = diasParaVencerCertificado();
    if (!dias || *dias > 30)
        return;
    dialogs().message(nullptr,
                      *dias < 0 ? QStringLiteral("O certificado digital desta estação está vencido: "
                                                 "nenhuma NFC-e pode ser assinada.")
                      : *dias == 0
                          ? QStringLiteral("O certificado digital desta estação vence hoje.")
                          : QStringLiteral("O certificado digital desta estação vence em %1 dias.")
                                .arg(*dias),
                      QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
}
constexpr int kUpdateTimeoutMs = 4000;
}

TFrmLogin::TFrmLogin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmLogin"));
    // The program ends when the main window closes or the login is given up (encerrar()), never
    // because the last visible window without a parent closed: a message box shown without a
    // parent while only the main window (parented to this hidden one) is up would end it.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    setWindowTitle(QStringLiteral("Controle Gerencial"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* titulo = new QLabel(QStringLiteral("TILVAR Sistema de Gestão Comercial"), this);
    titulo->setObjectName(QStringLiteral("PnTitulo"));
    titulo->setAlignment(Qt::AlignCenter);
    QFont f = titulo->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    titulo->setFont(f);
    titulo->setMinimumHeight(56);
    titulo->setStyleSheet(QStringLiteral("background:#1f4e79; color:white; padding:8px;"));

    EdtUsuario = new QLineEdit(this);
    EdtUsuario->setObjectName(QStringLiteral("EdtUsuario"));
    EdtUsuario->setMaxLength(100); // a user's name is at most this long
    EdtSenha = new QLineEdit(this);
    EdtSenha->setObjectName(QStringLiteral("EdtSenha"));
    EdtSenha->setMaxLength(255); // as long as the server takes a password
    campoSenha(EdtSenha); // typed text shows as "*"
    BtnMostrarSenha = new QToolButton(this);
    BtnMostrarSenha->setObjectName(QStringLiteral("BtnMostrarSenha"));
    BtnMostrarSenha->setIcon(iconeOlho());
    BtnMostrarSenha->setToolTip(QStringLiteral("Mostrar a senha"));
    BtnMostrarSenha->setFocusPolicy(Qt::NoFocus);
    BtnAcesso = new QPushButton(QStringLiteral("Acessar"), this);
    BtnAcesso->setObjectName(QStringLiteral("BtnAcesso"));
    BtnFinalizar = new QPushButton(QStringLiteral("Finalizar"), this);
    BtnFinalizar->setObjectName(QStringLiteral("BtnFinalizar"));
    BtnAtualizar = new QPushButton(QStringLiteral("Atualizar"), this);
    BtnAtualizar->setObjectName(QStringLiteral("BtnAtualizar"));
    lblAtualizar = new QLabel(QStringLiteral("Atualização Disponível"), this);
    lblAtualizar->setObjectName(QStringLiteral("lblAtualizar"));
    BtnAtualizar->setVisible(false);
    lblAtualizar->setVisible(false);
    for (QPushButton* b : {BtnAcesso, BtnFinalizar, BtnAtualizar})
        b->setAutoDefault(false);

    auto* lblUsuario = new QLabel(QStringLiteral("Usuário :"), this);
    lblUsuario->setBuddy(EdtUsuario);
    auto* lblSenha = new QLabel(QStringLiteral("Senha :"), this);
    lblSenha->setBuddy(EdtSenha);

    auto* grid = new QGridLayout;
    grid->addWidget(lblUsuario, 0, 0);
    grid->addWidget(EdtUsuario, 0, 1, 1, 2);
    grid->addWidget(lblSenha, 1, 0);
    grid->addWidget(EdtSenha, 1, 1);
    grid->addWidget(BtnMostrarSenha, 1, 2);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(lblAtualizar);
    botoes->addWidget(BtnAtualizar);
    botoes->addStretch();
    botoes->addWidget(BtnAcesso);
    botoes->addWidget(BtnFinalizar);
    auto* root = new QVBoxLayout(this);
    root->addWidget(titulo);
    root->addLayout(grid);
    root->addLayout(botoes);
    setFixedWidth(460);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(EdtUsuario, EdtSenha);
    setTabOrder(EdtSenha, BtnAcesso);
    setTabOrder(BtnAcesso, BtnFinalizar);
    EnterAsTab::install(this);
    EdtSenha->installEventFilter(this);

    connect(BtnMostrarSenha, &QToolButton::clicked, this, [this] {
        EdtSenha->setEchoMode(EdtSenha->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                          : QLineEdit::Password);
    });
    connect(BtnAcesso, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { Acessar(); }); });
    connect(BtnFinalizar, &QPushButton::clicked, this, [] { encerrar(); });
    connect(BtnAtualizar, &QPushButton::clicked, this, [this] { runGuarded(this, [this] { Atualizar(); }); });

    // Installation identity.
    Codigo = QString::number(appConfig().empresa.codigo);
    Cnpj = appConfig().empresa.cnpj;

    runGuarded(this, [this] {
        m_empresaOk = carregarEmpresa();
        if (!m_empresaOk)
            avisarEmpresaAusente();
    });
    runGuarded(this, [this] {
        if (VerificarAtualizacao()) {
            BtnAtualizar->setVisible(true);
            lblAtualizar->setVisible(true);
        }
    });
}

bool TFrmLogin::carregarEmpresa()
{
    TEmpresaController c;
    c.EmpresaModel().CodigoEmpresa = Codigo.toInt();
    c.EmpresaModel().CNPJ = Cnpj;
    return c.Consultar();
}

void TFrmLogin::avisarEmpresaAusente()
{
    dialogs().message(this,
                      QStringLiteral("Empresa %1 não encontrada ou inativa no servidor. Verifique o "
                                     "código e o CNPJ da empresa na configuração desta estação.")
                          .arg(Codigo),
                      QStringLiteral("TILVAR"), Dialogs::Icon::Warning);
}

QString TFrmLogin::versao(const QString&) const { return programVersion(); }

void TFrmLogin::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_baseCaption.isEmpty()) {
        m_baseCaption = windowTitle();
        setWindowTitle(m_baseCaption + QStringLiteral(" Versão: ") + versao());
    }
    EdtUsuario->setFocus();
}

bool TFrmLogin::eventFilter(QObject* o, QEvent* e)
{
    // Enter in the password field goes straight to "Acessar".
    if (o == EdtSenha && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BtnAcesso->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

bool TFrmLogin::VerificarAtualizacao()
{
    const QString base = appConfig().servicos.atualizacao.trimmed();
    if (base.isEmpty())
        return false; // update check turned off for this installation
    const QUrl url(base + QStringLiteral("/update.php"));
    const HttpResponse r = httpGet(url, kUpdateTimeoutMs);
    if (!r.error.isEmpty())
        throw std::runtime_error(
            QStringLiteral("Não foi possível verificar atualizações (%1): %2")
                .arg(url.host(), r.error)
                .toStdString());
    const QJsonDocument doc = QJsonDocument::fromJson(r.body.toUtf8());
    if (!doc.isObject() || !doc.object().value(QStringLiteral("versao")).isString())
        throw std::runtime_error("Resposta inválida do servidor de atualização.");
    const QString remota = doc.object().value(QStringLiteral("versao")).toString();
    m_sversao = versao();
    return remota != m_sversao;
}

void TFrmLogin::Atualizar()
{
    const QString destino = QDir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation))
                                .filePath(QStringLiteral("InstalacaoTilvar.exe"));
    dialogs().message(this, QStringLiteral("Após completar o Download. Abra o Instalador."),
                      QStringLiteral("TILVAR"), Dialogs::Icon::Information);
    struct Terminate {
        ~Terminate() { encerrar(); } // ends the program even if no browser opens
    } terminate;
    if (QFile::exists(destino))
        QFile::remove(destino);
    const QUrl url(appConfig().servicos.instalador.trimmed() + QStringLiteral("/Instalador.iso"));
    if (abrirEndereco)
        abrirEndereco(url);
    else
        QDesktopServices::openUrl(url);
}

void TFrmLogin::Acessar()
{
    if (EdtUsuario->text().isEmpty() && EdtSenha->text().isEmpty()) {
        dialogs().message(this, QStringLiteral("Informe o Login"), QStringLiteral("TILVAR"),
                          Dialogs::Icon::Warning);
        EdtUsuario->setFocus();
        return;
    }
    TUsuarioController c;
    c.UsuarioModel().Nome = EdtUsuario->text();
    c.UsuarioModel().Senha = EdtSenha->text();

    // Reload the company record; without it no call could carry the right tenant keys.
    m_empresaOk = carregarEmpresa();
    if (!m_empresaOk) {
        avisarEmpresaAusente();
        return;
    }
    if (!c.ConsultaLogin()) {
        // The lookup itself failed: the server's own refusal (such as the wait after too many
        // failed logins) as it words it, otherwise the server could not be asked.
        const QString& recusa = c.UsuarioModel().Erro;
        dialogs().message(this,
                          !recusa.isEmpty()
                              ? recusa
                              : QStringLiteral("Não foi possível verificar o login. Verifique a "
                                               "conexão com o servidor e tente novamente."),
                          QStringLiteral("Sistema"), Dialogs::Icon::Warning);
        EdtUsuario->setFocus();
        return;
    }

    // The server compared the password: the user's row comes back only for the right one.
    const ResultSet& u = DM->CdsUsuario;
    const bool aceito = !u.isEmpty() && u.field(QStringLiteral("Nome")).asString() == EdtUsuario->text();
    if (!aceito) {
        dialogs().message(this, QStringLiteral("Login ou senha inválido."), QStringLiteral("Sistema"),
                          Dialogs::Icon::Warning);
        EdtUsuario->setFocus();
        return;
    }

    // The one moment the password is at hand after the server accepted it.
    if (aposLoginOnline)
        aposLoginOnline(EdtUsuario->text(), EdtSenha->text());
    try {
        iniciarSessao(*DM, EdtUsuario->text()); // background connections log in with its token
    } catch (const std::exception& e) {
        dialogs().message(this, QString::fromUtf8(e.what()), QStringLiteral("Sistema"),
                          Dialogs::Icon::Warning);
        EdtUsuario->setFocus();
        return;
    }
    // The password is not kept: nothing after this point needs it.
    EdtSenha->clear();
    c.UsuarioModel().Senha.clear();
    avisarCertificado();
    CatalogoPdv::instancia().atualizar(); // the product list, read in the background meanwhile
    // Notes issued offline (and answers lost) are sent in the background.
    if (NFCeVenda::ativa())
        EnviadorNFCe::daEstacao().iniciar(EnviadorNFCe::daSessao());
    hide();
    FrmPrincipal = new TFrmPrincipal(this);
    struct Release {
        ~Release()
        {
            delete FrmPrincipal;
            FrmPrincipal = nullptr;
            if (DM)
                encerrarSessao(*DM); // logout: the session token ends on the server
        }
    } release;
    FrmPrincipal->exec();
    encerrar(); // closing the main window ends the program
}

void TFrmLogin::reject()
{
    // Esc or the window's close button on the login ends the program, as Finalizar does.
    QDialog::reject();
    encerrar();
}

void TFrmLogin::encerrar()
{
    if (encerrarPrograma)
        encerrarPrograma();
    else
        QCoreApplication::exit(0);
}
