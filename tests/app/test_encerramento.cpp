// The program ends only when its main window closes: a message or dialog shown without a parent
// while the main window is up (over the hidden login window) never ends it. The users window by
// keys with the real Qt dialogs: the user type chosen by the arrow keys.
#include "kit/Session.h"
#include "app/ULogin.h"
#include "app/U_Principal.h"
#include "cash/UConsultaCaixa.h"
#include "platform/Dialogs.h"
#include "registries/UUsuario.h"
#include "support/Modais.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

constexpr int kAindaRodando = 42;

// Runs `cenario` inside the application's own event loop and ends the loop afterwards with
// kAindaRodando: any other result means something ended the program on the way.
int rodarNoLaco(const std::function<void()>& cenario)
{
    QTimer::singleShot(0, qApp, [cenario] {
        cenario();
        QTimer::singleShot(50, qApp, [] { QCoreApplication::exit(kAindaRodando); });
    });
    return QCoreApplication::exec();
}

// A step for a real message box: notes its text and its owner's class, then answers by Enter.
Modais::Passo responderMensagem(QString* texto, QString* dono)
{
    return [texto, dono](QWidget* m) {
        auto* box = qobject_cast<QMessageBox*>(m);
        QVERIFY2(box, m ? m->metaObject()->className() : "nenhuma");
        *texto = box->text();
        *dono = box->parentWidget() ? QString::fromLatin1(
                                          box->parentWidget()->metaObject()->className())
                                    : QString();
        QTest::keyClick(box, Qt::Key_Return);
    };
}

} // namespace

class TestEncerramento : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    int encerramentos = 0;

private slots:
    void initTestCase()
    {
        dm = StandardShop::instance().makeDataModule();
        Dialogs::install(nullptr); // the real Qt dialogs
        TFrmLogin::encerrarPrograma = [this] { ++encerramentos; };
    }

    void mensagemSemDonoNaoEncerraOPrograma()
    {
        StandardShop::instance().loginAsManager(*dm);
        TFrmLogin login; // hidden, as after a login
        TFrmPrincipal principal(&login);
        QString texto;
        QString dono;
        const int fim = rodarNoLaco([&] {
            principal.show();
            principal.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&principal));
            {
                Modais m({responderMensagem(&texto, &dono)});
                dialogs().message(nullptr, QStringLiteral("Dados gravados com sucesso."));
                QCOMPARE(m.pendentes(), 0);
            }
            // A bare dialog without a parent, shown and closed, does not end it either.
            QDialog solto;
            solto.show();
            QVERIFY(QTest::qWaitForWindowExposed(&solto));
            solto.close();
        });
        QCOMPARE(fim, kAindaRodando);
        QCOMPARE(texto, QStringLiteral("Dados gravados com sucesso."));
        QCOMPARE(dono, QStringLiteral("TFrmPrincipal")); // centred on what the user looks at
        QVERIFY(principal.isVisible());
        QCOMPARE(encerramentos, 0);
    }

    void caixaCriadoPorTeclasNoMenuPrincipal()
    {
        StandardShop& loja = StandardShop::instance();
        TestDatabase::instance().createRegister(loja.empresa, QStringLiteral("CAIXA 02"));
        loja.loginAsManager(*dm);
        TFrmLogin login;
        TFrmPrincipal principal(&login);
        FrmPrincipal = &principal;
        QString gravado;
        QString donoGravado;
        bool criado = false;
        auto usuarios = [&](QWidget* m) {
            auto* w = qobject_cast<TFrmUsuario*>(m);
            QVERIFY2(w, m->metaObject()->className());
            apertar(w->btnNovo);
            digitar(w, QStringLiteral("JOANA")); // Enter moves on to the password
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->EdtSenha));
            digitar(w, QStringLiteral("joana123"));
            {
                Modais caixa({[](QWidget* p) {
                    auto* c = qobject_cast<TFrmConsultaCaixa*>(p);
                    QVERIFY(c);
                    QTest::keyClicks(c->EdtNome, QStringLiteral("CAIXA 02"));
                    apertar(c->BtnConfirmar);
                }});
                apertar(w->BtnPesquisar);
                QCOMPARE(caixa.pendentes(), 0);
            }
            w->RdGerente->setFocus(Qt::TabFocusReason);
            QTest::keyClick(w->RdGerente, Qt::Key_Space);
            QVERIFY(w->RdGerente->isChecked());
            QTest::keyClick(w->RdGerente, Qt::Key_Down);
            QVERIFY(w->RdCaixa->isChecked());
            QCOMPARE(w->focusWidget(), static_cast<QWidget*>(w->RdCaixa));
            QTest::keyClick(w->RdCaixa, Qt::Key_Up); // and back again
            QVERIFY(w->RdGerente->isChecked());
            QTest::keyClick(w->RdGerente, Qt::Key_Right);
            QVERIFY(w->RdCaixa->isChecked());
            {
                Modais ok({responderMensagem(&gravado, &donoGravado)});
                apertar(w->BtnSalvar);
                QCOMPARE(ok.pendentes(), 0);
            }
            criado = true;
            QTest::keyClick(w, Qt::Key_Escape);
        };
        const int fim = rodarNoLaco([&] {
            principal.show();
            principal.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&principal));
            Modais m({usuarios});
            principal.acao(QStringLiteral("Cadastros"), QStringLiteral("Usuário"))->trigger();
            QCOMPARE(m.pendentes(), 0);
        });
        FrmPrincipal = nullptr;
        QCOMPARE(fim, kAindaRodando);
        QVERIFY(criado);
        QCOMPARE(gravado, QStringLiteral("Dados gravados com sucesso."));
        QCOMPARE(donoGravado, QStringLiteral("TFrmUsuario"));
        QVERIFY(principal.isVisible());
        QCOMPARE(encerramentos, 0);

        loja.loginAs(*dm, QStringLiteral("JOANA"), QStringLiteral("joana123"));
        QCOMPARE(DM->CdsUsuario.field(QStringLiteral("Nome")).asString(), QStringLiteral("JOANA"));
        QVERIFY(DM->CdsUsuario.field(QStringLiteral("TCaixa")).asBoolean());
        QVERIFY(!DM->CdsUsuario.field(QStringLiteral("Gerente")).asBoolean());
    }
};

QTEST_MAIN(TestEncerramento)
#include "test_encerramento.moc"
