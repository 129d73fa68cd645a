// Too many failed logins, as the people at the shop meet them: the login window and the
// supervisor's window say to wait, the manager hears of the lock-outs on opening the main window
// and reads them in "Tentativas de Acesso"; a cashier reads nothing of it.
#include "kit/Session.h"
#include "app/ULogin.h"
#include "app/U_Principal.h"
#include "data/Call.h"
#include "data/DbError.h"
#include "data/ResultSetModel.h"
#include "platform/AppConfig.h"
#include "platform/ScriptedDialogs.h"
#include "pos/EstadoVenda.h"
#include "pos/ULoginCancelamentos.h"
#include "registries/UTentativasAcesso.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QDir>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {

const QString kEspera =
    QStringLiteral("Muitas tentativas inválidas. Aguarde alguns instantes e tente novamente.");
const QString kInvalido = QStringLiteral("Login ou senha inválido.");

// Wrong passwords for `nome` from a workstation of its own, until its wait begins.
void bloquear(const QString& nome) {
    const StandardShop& shop = StandardShop::instance();
    ConnectionSettings s = TestDatabase::instance().companyApp(shop.empresa);
    s.estacao = TestDatabase::instance().createWorkstation(shop.empresa);
    Connection c(s);
    c.open();
    for (int i = 0; i < 6; ++i) {
        try {
            shop.loginOn(c, nome, QStringLiteral("errada"));
        } catch (const std::exception&) {
        }
    }
}

void passarEspera() {
    TestDatabase& db = TestDatabase::instance();
    db.adminExec(QStringLiteral("UPDATE login_contagem SET BloqueadoAte = NULL"));
    db.adminExec(QStringLiteral("UPDATE login_estacao SET BloqueadoAte = NULL"));
}

} // namespace

class TestAcesso : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    int usuarios = 0;

    QString novoUsuario(const QString& senha, bool gerente) {
        const QString nome = QStringLiteral("ACESSO%1").arg(++usuarios);
        TestDatabase::instance().createUser(StandardShop::instance().empresa, nome, senha, gerente,
                                            gerente ? 0 : StandardShop::instance().caixaId);
        return nome;
    }

private slots:
    void initTestCase() {
        dm = StandardShop::instance().makeDataModule();
        appConfig().servicos.atualizacao.clear();
        TFrmLogin::encerrarPrograma = [] {};
    }
    void init() {
        usuariologado.clear();
        definirTokenSessao({});
    }

    // Five wrong passwords are five "Login ou senha inválido."; the sixth begins the wait, in
    // which even the right one is refused; after the wait the right one logs in.
    void janelaDeLoginDizParaAguardar() {
        const QString senha = QStringLiteral("login-1");
        const QString nome = novoUsuario(senha, false);
        ScriptedDialogs dlg;
        TFrmLogin login;
        login.show();
        bool principal = false;
        QTimer fechar;
        fechar.setInterval(20);
        connect(&fechar, &QTimer::timeout, [&] {
            if (FrmPrincipal && FrmPrincipal->isVisible()) {
                principal = true;
                FrmPrincipal->close();
            }
        });
        fechar.start();
        const auto acessar = [&](const QString& s) {
            login.EdtUsuario->setText(nome);
            login.EdtSenha->setText(s);
            QTest::mouseClick(login.BtnAcesso, Qt::LeftButton);
        };
        for (int i = 0; i < 6; ++i)
            acessar(QStringLiteral("errada"));
        acessar(senha);
        QStringList textos;
        for (const auto& m : dlg.messages()) {
            textos.append(m.text);
            QCOMPARE(m.caption, QStringLiteral("Sistema"));
            QCOMPARE(m.icon, Dialogs::Icon::Warning);
        }
        QCOMPARE(textos, (QStringList{kInvalido, kInvalido, kInvalido, kInvalido, kInvalido,
                                      kEspera, kEspera}));
        QVERIFY(!principal);
        QVERIFY(usuariologado.isEmpty());
        QVERIFY(login.isVisible());

        passarEspera();
        dlg.clear();
        acessar(senha);
        QVERIFY2(principal, qPrintable(dlg.describe()));
        QCOMPARE(usuariologado, nome);
    }

    // The supervisor's window: a manager whose name another workstation's guesses locked still
    // authorises at this till; after wrong passwords typed at this till, the right one gives no
    // authorisation until the wait ends.
    void supervisorDizParaAguardar() {
        const StandardShop& shop = StandardShop::instance();
        shop.loginAsCashier(*dm);
        const QString senha = QStringLiteral("supervisor-1");
        const QString nome = novoUsuario(senha, true);
        bloquear(nome);
        ScriptedDialogs dlg;
        {
            TFrmLoginCancelamentos w;
            w.show();
            w.EdtUsuario->setText(nome);
            w.EdtSenha->setText(senha);
            w.EdtMotivo->setText(QStringLiteral("TROCA"));
            w.BtnAcesso->click();
            QVERIFY2(dlg.messages().isEmpty(), qPrintable(dlg.describe()));
            QVERIFY(!Venda::Cancelado);
            QVERIFY(!w.isVisible());
        }
        shop.loginAsCashier(*dm);
        TFrmLoginCancelamentos w;
        w.show();
        w.EdtUsuario->setText(nome);
        w.EdtMotivo->setText(QStringLiteral("TROCA"));
        for (int i = 0; i < 6; ++i) {
            w.EdtSenha->setText(QStringLiteral("errada"));
            w.BtnAcesso->click();
        }
        w.EdtSenha->setText(senha);
        w.EdtMotivo->setFocus();
        w.BtnAcesso->click();
        QCOMPARE(dlg.lastText(), kEspera);
        QCOMPARE(dlg.lastMessage()->caption, QStringLiteral("Sistema"));
        QVERIFY(w.isVisible());
        QVERIFY(Venda::Cancelado);
        QCOMPARE(w.focusWidget(), w.EdtUsuario);
        w.BtnFinalizar->click();
        passarEspera();
    }

    // On opening the main window a manager hears how many lock-outs there were since the last
    // visit, once; a cashier hears nothing.
    void gerenteOuveDosBloqueios() {
        const StandardShop& shop = StandardShop::instance();
        const auto abrir = [](ScriptedDialogs& dlg) {
            TFrmPrincipal w;
            w.show();
            QTest::qWait(50); // the notice comes once the window shows
            w.close();
            return dlg.messages();
        };
        shop.loginAsManager(*dm);
        {
            ScriptedDialogs dlg;
            abrir(dlg); // earlier cases' lock-outs: heard here, once
        }
        {
            ScriptedDialogs dlg;
            QVERIFY2(abrir(dlg).isEmpty(), qPrintable(dlg.describe()));
        }
        bloquear(QStringLiteral("INTRUSO"));
        bloquear(QStringLiteral("OUTRO INTRUSO"));
        shop.loginAsCashier(*dm);
        {
            ScriptedDialogs dlg;
            QVERIFY2(abrir(dlg).isEmpty(), qPrintable(dlg.describe()));
        }
        shop.loginAsManager(*dm);
        {
            ScriptedDialogs dlg;
            const auto msgs = abrir(dlg);
            QCOMPARE(msgs.size(), 1);
            QCOMPARE(msgs[0].text, QStringLiteral("Houve 2 bloqueio(s) de acesso por senhas "
                                                  "inválidas desde a sua última visita. Veja em "
                                                  "Cadastros > Tentativas de Acesso."));
            QCOMPARE(msgs[0].caption, QStringLiteral("TILVAR"));
            QCOMPARE(msgs[0].icon, Dialogs::Icon::Warning);
        }
        {
            ScriptedDialogs dlg;
            QVERIFY2(abrir(dlg).isEmpty(), qPrintable(dlg.describe()));
        }
        passarEspera();
    }

    // "Cadastros" > "Tentativas de Acesso": the manager's list of the last days; the cashier is
    // refused at the gate.
    void listaDoGerente() {
        const StandardShop& shop = StandardShop::instance();
        {
            Connection c(TestDatabase::instance().companyApp(shop.empresa));
            c.open();
            for (int i = 0; i < 7; ++i) {
                try {
                    shop.loginOn(c, QStringLiteral("CURIOSO"), QStringLiteral("palpite-%1").arg(i));
                } catch (const std::exception&) {
                }
            }
        }
        ScriptedDialogs dlg;
        shop.loginAsCashier(*dm);
        TFrmPrincipal w;
        w.acao(QStringLiteral("Cadastros"), QStringLiteral("Tentativas de Acesso"))->trigger();
        QCOMPARE(dlg.lastText(), QStringLiteral("Este login não tem permissão!"));
        QVERIFY(FrmTentativasAcesso == nullptr);

        shop.loginAsManager(*dm);
        dlg.clear();
        QStringList curioso;
        QString total;
        QStringList titulos;
        QTimer olhar;
        olhar.setInterval(30);
        connect(&olhar, &QTimer::timeout, [&] {
            auto* j = qobject_cast<TFrmTentativasAcesso*>(QApplication::activeModalWidget());
            if (!j || !j->isVisible())
                return;
            QCOMPARE(j->windowTitle(), QStringLiteral("Tentativas de Acesso"));
            QAbstractItemModel* m = j->GridTentativas->model();
            for (int c = 0; c < m->columnCount(); ++c)
                titulos.append(m->headerData(c, Qt::Horizontal).toString());
            for (int r = 0; r < m->rowCount(); ++r) {
                if (m->index(r, 1).data().toString() != QLatin1String("CURIOSO"))
                    continue;
                QVERIFY(!m->index(r, 0).data().toString().isEmpty());
                QVERIFY(!m->index(r, 4).data().toString().isEmpty());
                curioso.append(m->index(r, 2).data().toString() + u'|' +
                               m->index(r, 3).data().toString());
            }
            total = j->LblTotal->text();
            j->EdtDias->setValue(1);
            j->BtnConsultar->click();
            j->BtnFechar->click();
        });
        olhar.start();
        w.acao(QStringLiteral("Cadastros"), QStringLiteral("Tentativas de Acesso"))->trigger();
        olhar.stop();
        QVERIFY2(dlg.messages().isEmpty(), qPrintable(dlg.describe()));
        QVERIFY(FrmTentativasAcesso == nullptr);
        QCOMPARE(titulos, (QStringList{"Data/Hora", "Usuário", "Cadastrado", "Ocorrência",
                                       "Estação", "Conexão"}));
        QCOMPARE(curioso,
                 (QStringList{"NÃO|Recusada durante o bloqueio",
                              "NÃO|Senha inválida: bloqueado por 30 s", "NÃO|Senha inválida",
                              "NÃO|Senha inválida", "NÃO|Senha inválida", "NÃO|Senha inválida",
                              "NÃO|Senha inválida"}));
        QVERIFY2(total.endsWith(QStringLiteral("tentativa(s) inválida(s) no período.")),
                 qPrintable(total));
        passarEspera();
    }

    // "Desbloquear" in "Tentativas de Acesso": after the manager confirms, the selected row's
    // name logs in again from the workstation that had failed it; "Não" lifts nothing.
    void gerenteDesbloqueia() {
        const StandardShop& shop = StandardShop::instance();
        const QString senha = QStringLiteral("desbloqueio-1");
        const QString nome = novoUsuario(senha, false);
        ConnectionSettings s = TestDatabase::instance().companyApp(shop.empresa);
        s.estacao = TestDatabase::instance().createWorkstation(shop.empresa);
        Connection outra(s);
        outra.open();
        const auto tentar = [&](const QString& p) {
            try {
                return shop.loginOn(outra, nome, p), QStringLiteral("ok");
            } catch (const DbError& e) {
                return e.message() == kEspera ? QStringLiteral("esp") : e.message();
            }
        };
        for (int i = 0; i < 6; ++i)
            tentar(QStringLiteral("errada"));
        QCOMPARE(tentar(senha), QStringLiteral("esp"));

        shop.loginAsManager(*dm);
        for (const Dialogs::Button resposta : {Dialogs::Button::No, Dialogs::Button::Yes}) {
            ScriptedDialogs dlg;
            dlg.queueAsk(resposta);
            TFrmTentativasAcesso j;
            j.show();
            ResultSet& r = DM->CdsTentativasAcesso;
            QVERIFY(r.locate(QStringLiteral("Usuario"), nome));
            if (qEnvironmentVariableIsSet("TILVAR_CAPTURAS") && QTest::qWaitForWindowExposed(&j))
                j.grab().save(QDir(qEnvironmentVariable("TILVAR_CAPTURAS"))
                                  .filePath(QStringLiteral("tentativas-de-acesso.png")));
            j.BtnDesbloquear->click();
            const auto perguntas = dlg.calls(ScriptedDialogs::Kind::Ask);
            QCOMPARE(perguntas.size(), 1);
            QCOMPARE(perguntas[0].text,
                     QStringLiteral("Retirar o bloqueio de acesso de \"%1\"? As senhas erradas "
                                    "já digitadas para este nome deixam de contar.")
                         .arg(nome));
            QCOMPARE(perguntas[0].defaultButton, Dialogs::Button::No);
            if (resposta == Dialogs::Button::No) {
                QVERIFY(dlg.messages().isEmpty());
                QCOMPARE(tentar(senha), QStringLiteral("esp"));
            } else {
                QCOMPARE(dlg.lastText(), QStringLiteral("Bloqueio retirado."));
                QCOMPARE(r.field(QStringLiteral("Ocorrencia")).asString(),
                         QStringLiteral("Bloqueio retirado")); // the list reloaded, newest first
                QCOMPARE(tentar(senha), QStringLiteral("ok"));
            }
        }
    }
};

QTEST_MAIN(TestAcesso)
#include "test_acesso.moc"
