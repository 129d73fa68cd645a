// Login window: the company lookup, the credential checks, the kept session and the update
// check against a local HTTP server.
#include "kit/Session.h"
#include "app/ULogin.h"
#include "app/U_Principal.h"
#include "controllers/UUsuarioController.h"
#include "platform/AppConfig.h"
#include "platform/ScriptedDialogs.h"
#include "platform/Version.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

namespace {

// Answers every request with one fixed HTTP response.
class TinyHttpServer : public QTcpServer {
public:
    explicit TinyHttpServer(QByteArray body) : m_body(std::move(body))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    s->readAll();
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
                             "Content-Length: " + QByteArray::number(m_body.size()) +
                             "\r\nConnection: close\r\n\r\n" + m_body);
                    s->disconnectFromHost();
                });
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

private:
    QByteArray m_body;
};

} // namespace

class TestLogin : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    ScriptedDialogs* dlg = nullptr;
    int encerramentos = 0;

private slots:
    void initTestCase()
    {
        dm = StandardShop::instance().makeDataModule();
        appConfig().servicos.atualizacao.clear();
        TFrmLogin::encerrarPrograma = [this] { ++encerramentos; };
    }
    void init()
    {
        dlg = new ScriptedDialogs;
        usuariologado.clear();
        definirTokenSessao({});
    }
    void cleanup()
    {
        delete dlg;
        dlg = nullptr;
        TFrmLogin::aposLoginOnline = {};
        appConfig().servicos.atualizacao.clear();
    }

    void login_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("mensagem"); // empty: logs in
        const auto& shop = StandardShop::instance();
        QTest::newRow("gerente certo") << shop.gerenteNome << shop.gerenteSenha << QString();
        QTest::newRow("caixa certo") << shop.operadorNome << shop.operadorSenha << QString();
        QTest::newRow("nome em minusculas") << shop.gerenteNome.toLower() << shop.gerenteSenha
                                           << QStringLiteral("Login ou senha inválido.");
        QTest::newRow("nome com espaco") << shop.gerenteNome + QLatin1Char(' ') << shop.gerenteSenha
                                        << QStringLiteral("Login ou senha inválido.");
        QTest::newRow("senha errada") << shop.gerenteNome << QStringLiteral("errada")
                                     << QStringLiteral("Login ou senha inválido.");
        QTest::newRow("senha vazia") << shop.gerenteNome << QString()
                                    << QStringLiteral("Login ou senha inválido.");
        QTest::newRow("ambos vazios") << QString() << QString() << QStringLiteral("Informe o Login");
        QTest::newRow("acentuada") << QStringLiteral("JOÃO") << QStringLiteral("açúcar©")
                                  << QString();
    }
    void login()
    {
        QFETCH(QString, usuario);
        QFETCH(QString, senha);
        QFETCH(QString, mensagem);
        static bool joao = false;
        if (!joao) {
            TestDatabase::instance().createUser(1, QStringLiteral("JOÃO"), QStringLiteral("açúcar©"), true, 0);
            joao = true;
        }
        TFrmLogin login;
        login.show();
        login.EdtUsuario->setText(usuario);
        login.EdtSenha->setText(senha);
        // The seam of an offline till's verifier: the password once, after the server took it.
        QStringList vistas;
        bool campoNaSessao = false;
        TFrmLogin::aposLoginOnline = [&](const QString& n, const QString& s) { vistas << n << s; };
        QString tokenNaSessao;

        bool mainShown = false;
        QTimer closer;
        closer.setInterval(20);
        connect(&closer, &QTimer::timeout, [&] {
            if (FrmPrincipal && FrmPrincipal->isVisible()) {
                mainShown = true;
                tokenNaSessao = tokenSessao();
                campoNaSessao = !login.EdtSenha->text().isEmpty();
                FrmPrincipal->close();
            }
        });
        closer.start();
        QTest::mouseClick(login.BtnAcesso, Qt::LeftButton);
        closer.stop();

        if (mensagem.isEmpty()) {
            QVERIFY2(mainShown, qPrintable(dlg->describe()));
            QVERIFY(dlg->messages().isEmpty());
            QCOMPARE(usuariologado, usuario);
            QCOMPARE(vistas, (QStringList{usuario, senha}));
            QVERIFY(!campoNaSessao); // the password is dropped once the login is done
            QVERIFY(!tokenNaSessao.isEmpty() && !tokenNaSessao.contains(senha));
            // Logout ended the session's token on the server.
            QVERIFY(tokenSessao().isEmpty());
            QCOMPARE(TestDatabase::instance()
                         .adminValue(QStringLiteral("SELECT COUNT(*) FROM sessao_token WHERE "
                                                    "Chave = LOWER(SHA2('%1', 256))")
                                         .arg(tokenNaSessao))
                         .toInt(),
                     0);
            QCOMPARE(DM->CdsUsuario.field(QStringLiteral("Nome")).asString(), usuario);
            QVERIFY(!DM->CdsUsuario.field(QStringLiteral("NomeCaixa")).isNull() ||
                    usuario != StandardShop::instance().operadorNome);
            QVERIFY(FrmPrincipal == nullptr);
            QCOMPARE(encerramentos, 1); // closing the main window ends the program
            encerramentos = 0;
        } else {
            QVERIFY(!mainShown);
            QCOMPARE(dlg->lastText(), mensagem);
            QCOMPARE(dlg->lastMessage()->caption,
                     mensagem.startsWith(u'L') ? QStringLiteral("Sistema") : QStringLiteral("TILVAR"));
            QVERIFY(usuariologado.isEmpty());
            QVERIFY(vistas.isEmpty());
            QVERIFY(login.isVisible());
            QCOMPARE(login.EdtUsuario->text(), usuario); // contents kept for another try
        }
    }

    void cashierLoginCarriesRegisterName()
    {
        const auto& shop = StandardShop::instance();
        shop.loginAsCashier(*dm);
        QCOMPARE(DM->CdsUsuario.rowCount(), 1);
        QCOMPARE(DM->CdsUsuario.field(QStringLiteral("NomeCaixa")).asString(), shop.caixaNome);
        QCOMPARE(DM->CdsUsuario.field(QStringLiteral("Caixa")).asInteger(), shop.caixaId);
        QVERIFY(!DM->CdsUsuario.field(QStringLiteral("Gerente")).asBoolean());
        QVERIFY(DM->CdsUsuario.field(QStringLiteral("TCaixa")).asBoolean());
    }

    // A failed lookup is said in Portuguese (not passed over in silence); nobody is logged in.
    void lookupFailureIsSaid()
    {
        TFrmLogin login;
        login.EdtUsuario->setText(StandardShop::instance().gerenteNome);
        login.EdtSenha->setText(StandardShop::instance().gerenteSenha);
        // The company lookup runs before the login lookup; break the latter only.
        TestDatabase::instance().adminExec(QStringLiteral(
            "RENAME TABLE usuario TO usuario_fora"));
        QTest::mouseClick(login.BtnAcesso, Qt::LeftButton);
        TestDatabase::instance().adminExec(QStringLiteral("RENAME TABLE usuario_fora TO usuario"));
        QCOMPARE(dlg->messages().size(), 1);
        QCOMPARE(dlg->lastText(), QStringLiteral("Não foi possível verificar o login. Verifique a "
                                                 "conexão com o servidor e tente novamente."));
        QVERIFY(usuariologado.isEmpty());
    }

    void unknownCompanyIsSaidOnceAndRefusesLogin()
    {
        const int saved = appConfig().empresa.codigo;
        appConfig().empresa.codigo = 4242;
        TFrmLogin login;
        appConfig().empresa.codigo = saved;
        QVERIFY(!login.empresaCarregada());
        QCOMPARE(dlg->messages().size(), 1);
        QVERIFY(dlg->lastText().contains(QStringLiteral("4242")));
        login.EdtUsuario->setText(StandardShop::instance().gerenteNome);
        login.EdtSenha->setText(StandardShop::instance().gerenteSenha);
        QTest::mouseClick(login.BtnAcesso, Qt::LeftButton);
        QVERIFY(usuariologado.isEmpty());
        StandardShop::instance().loadCompany(*dm); // restore the session company
    }

    void captionCarriesVersion()
    {
        TFrmLogin login;
        login.show();
        QCOMPARE(login.windowTitle(), QStringLiteral("Controle Gerencial Versão: ") + programVersion());
        QVERIFY(login.EdtUsuario->hasFocus() || !QApplication::focusWidget());
    }

    void updateCheck_data()
    {
        QTest::addColumn<QByteArray>("resposta");
        QTest::addColumn<bool>("botao");
        QTest::newRow("mesma versao") << QByteArray("{\"versao\":\"") + programVersion().toUtf8() + "\"}" << false;
        QTest::newRow("versao nova") << QByteArray("{\"versao\":\"9.9.9.9\"}") << true;
        QTest::newRow("versao curta") << QByteArray("{\"versao\":\"1.0\"}") << true;
    }
    void updateCheck()
    {
        QFETCH(QByteArray, resposta);
        QFETCH(bool, botao);
        TinyHttpServer server(resposta);
        appConfig().servicos.atualizacao = server.base();
        TFrmLogin login;
        QCOMPARE(!login.BtnAtualizar->isHidden(), botao);
        QCOMPARE(!login.lblAtualizar->isHidden(), botao);
        QVERIFY2(dlg->messages().isEmpty(), qPrintable(dlg->describe()));
    }

    void unreachableUpdateServerShowsOneErrorAndLoginStillWorks()
    {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost);
        const quint16 port = closed.serverPort();
        closed.close(); // nothing listens there now
        appConfig().servicos.atualizacao = QStringLiteral("http://127.0.0.1:%1").arg(port);
        TFrmLogin login;
        QCOMPARE(dlg->count(ScriptedDialogs::Kind::Error), 1);
        QVERIFY(login.BtnAtualizar->isHidden());

        login.EdtUsuario->setText(StandardShop::instance().gerenteNome);
        login.EdtSenha->setText(StandardShop::instance().gerenteSenha);
        QTimer closer;
        closer.setInterval(20);
        bool shown = false;
        connect(&closer, &QTimer::timeout, [&] {
            if (FrmPrincipal && FrmPrincipal->isVisible()) {
                shown = true;
                FrmPrincipal->close();
            }
        });
        closer.start();
        QTest::mouseClick(login.BtnAcesso, Qt::LeftButton);
        QVERIFY(shown);
    }
};

QTEST_MAIN(TestLogin)
#include "test_login.moc"
