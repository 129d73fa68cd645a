// The till on a real X server, typed at as a cashier and a scanner do: keys go through the X
// server (xdotool, XTEST) to whatever window has the keyboard, and the program's real message
// and input boxes open and close over the till. A scan typed right after a modal closes must be
// rung up every time, exactly once.
#include "kit/Session.h"
#include "data/DataModule.h"
#include "data/ResultSetModel.h"
#include "pos/UPedido.h"
#include "pos/UTipoPagamento.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

const QString kSabao = QStringLiteral("7891000100103");
const QString kEtiquetaRuim = QStringLiteral("2100250012507"); // wrong check digit

int voltas() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("TILVAR_VOLTAS_X11", &ok);
    return ok && n > 0 ? n : 200;
}

// Keys through the X server to the focused window, as a keyboard or scanner sends them, with no
// pause between them. Words are keysyms ("F2", "Return"); digits are typed key by key.
bool teclas(const QStringList& sequencia) {
    QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("0")};
    for (const QString& s : sequencia) {
        if (s.front().isDigit())
            for (QChar c : s)
                args << QString(c);
        else
            args << s;
    }
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// What the cashier sees, read on the window's thread every few milliseconds: the driver (a thread
// of its own, so that the till's modal loops run as in the program) waits on it.
enum class Modal { Nenhum, Quantidade, Mensagem, Pagamento, Outro };

struct Tela {
    std::atomic<Modal> modal{Modal::Nenhum};
    std::atomic<int> linhas{0};
    std::atomic<bool> livre{false};
    std::atomic<bool> focoNoCampo{false};
    QMutex mutex;
    QString quantidade, campo, foco, janela;
};

// The modal that is up and has the keyboard, as the cashier sees it before typing.
Modal modalComTeclado() {
    QWidget* m = QApplication::activeModalWidget();
    QWidget* f = QApplication::focusWidget();
    if (!m)
        return Modal::Nenhum;
    if (!m->isActiveWindow() || !f || f->window() != m)
        return Modal::Outro;
    if (qobject_cast<QInputDialog*>(m))
        return Modal::Quantidade;
    if (qobject_cast<QMessageBox*>(m))
        return Modal::Mensagem;
    if (qobject_cast<TFrmTipoPagamento*>(m))
        return Modal::Pagamento;
    return Modal::Outro;
}

template <typename F> bool esperar(F condicao, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!condicao()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(2);
    }
    return true;
}

} // namespace

class TestFocoX11 : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TFrmPedido> frm;
    Tela tela;
    QTimer leitura;
    std::atomic<bool> desistir{false};

    void ler() {
        // A round gave up: whatever modal is left is closed, so that the test can end.
        if (desistir)
            if (QWidget* m = QApplication::activeModalWidget())
                if (auto* d = qobject_cast<QDialog*>(m))
                    d->reject();
        tela.modal = modalComTeclado();
        tela.linhas = DM->CdsItemPedido.rowCount();
        tela.livre = frm->PnPesquisar->text() == QLatin1String("Caixa Livre");
        tela.focoNoCampo = QApplication::focusWidget() == frm->EdtCodBarras;
        QMutexLocker l(&tela.mutex);
        tela.quantidade =
            tela.linhas > 0 ? frm->GridModel
                                  ->index(0, frm->GridModel->gridColumn(QStringLiteral("QuantTela")))
                                  .data()
                                  .toString()
                            : QString();
        tela.campo = frm->EdtCodBarras->text();
        auto nome = [](QWidget* w) {
            return w ? QStringLiteral("%1 %2%3")
                           .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
                                w->isActiveWindow() ? QString() : QStringLiteral(" (inativa)"))
                     : QStringLiteral("nenhum");
        };
        tela.foco = nome(QApplication::focusWidget());
        tela.janela = nome(QApplication::activeModalWidget());
        if (auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            tela.janela += QStringLiteral(" \"%1\"").arg(caixa->text());
    }

    // One sale per round: `abrir` starts it and brings up a modal, `depois` answers the modal and
    // scans straight after it closes. The scan must be in the grid once, with `quantidade`; the
    // sale is then paid by debit (F7, F5) with no receipt (Enter on the default "Não"). Returns
    // the first fault seen, empty when every round passed.
    QString rodadas(const QStringList& abrir, Modal modal, const QStringList& depois,
                    const QString& quantidade) {
        auto falha = [this](int volta, const QString& o_que) {
            QMutexLocker l(&tela.mutex);
            return QStringLiteral("volta %1: %2 (campo \"%3\", foco em %4, modal %5, %6 linha(s))")
                .arg(volta)
                .arg(o_que, tela.campo, tela.foco, tela.janela)
                .arg(tela.linhas.load());
        };
        for (int volta = 1; volta <= voltas(); ++volta) {
            if (qEnvironmentVariableIsSet("TILVAR_X11_DEBUG"))
                qDebug("volta %d", volta);
            if (!esperar([&] { return tela.livre && tela.modal == Modal::Nenhum; }))
                return falha(volta, QStringLiteral("o caixa não ficou livre"));
            if (!teclas(abrir))
                return QStringLiteral("xdotool falhou");
            if (!esperar([&] { return tela.modal == modal; }))
                return falha(volta, QStringLiteral("a janela esperada não abriu"));
            if (!teclas(depois))
                return QStringLiteral("xdotool falhou");
            if (!esperar([&] { return tela.linhas >= 1; }))
                return falha(volta, QStringLiteral("a leitura se perdeu"));
            QThread::msleep(40); // a second ring-up of the same scan would land now
            {
                QMutexLocker l(&tela.mutex);
                if (tela.linhas != 1 || tela.quantidade != quantidade)
                    return falha(volta, QStringLiteral("registrada %1 vez(es), quantidade %2")
                                            .arg(tela.linhas.load())
                                            .arg(tela.quantidade));
            }
            if (!esperar([&] { return tela.focoNoCampo.load(); }))
                return falha(volta, QStringLiteral("o foco não voltou ao código de barras"));
            if (!teclas({QStringLiteral("F7")}) ||
                !esperar([&] { return tela.modal == Modal::Pagamento; }) ||
                !teclas({QStringLiteral("F5")}) ||
                !esperar([&] { return tela.modal == Modal::Mensagem; }) ||
                !teclas({QStringLiteral("Return")}))
                return falha(volta, QStringLiteral("o pagamento não correu"));
        }
        return {};
    }

    void rodar(const QStringList& abrir, Modal modal, const QStringList& depois,
               const QString& quantidade) {
        QString resultado;
        std::atomic<bool> fim{false};
        std::thread motorista([&] {
            resultado = rodadas(abrir, modal, depois, quantidade);
            desistir = !resultado.isEmpty();
            fim = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(fim.load(), 30 * 60 * 1000);
        motorista.join();
        QVERIFY2(resultado.isEmpty(), qPrintable(resultado));
    }

private slots:
    void initTestCase() {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
                 "este teste roda num servidor X (xvfb-run)");
        const StandardShop& shop = StandardShop::instance();
        TestDatabase& db = TestDatabase::instance();
        db.createProduct(shop.empresa, QStringLiteral("SABAO EM BARRA"), 2.0, 0, kSabao);
        db.adminExec(QStringLiteral("INSERT INTO etiqueta_balanca (CodEmpresa, Prefixo, "
                                    "DigitosCodigo, Valor) VALUES (%1, '21', 4, 'PESO')")
                         .arg(shop.empresa));
        dm = shop.makeDataModule();
        QVERIFY(shop.abrirCaixaDoOperador(*dm, 100));
        frm = std::make_unique<TFrmPedido>();
        FrmPedido = frm.get();
        frm->show();
        frm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frm.get()));
        connect(&leitura, &QTimer::timeout, this, &TestFocoX11::ler);
        leitura.start(2);
    }

    void cleanupTestCase() {
        leitura.stop();
        frm.reset();
        FrmPedido = nullptr;
    }

    // F2, F12, "2" Enter in the multiplier's box, and the scan straight after it closes.
    void leituraAposMultiplicador() {
        rodar({QStringLiteral("F2"), QStringLiteral("F12")}, Modal::Quantidade,
              {QStringLiteral("2"), QStringLiteral("Return"), kSabao, QStringLiteral("Return")},
              QStringLiteral("2"));
    }

    // F2, a scale label with a wrong check digit, OK on the message, and the scan straight after.
    void leituraAposEtiquetaRecusada() {
        rodar({QStringLiteral("F2"), kEtiquetaRuim, QStringLiteral("Return")}, Modal::Mensagem,
              {QStringLiteral("Return"), kSabao, QStringLiteral("Return")}, QStringLiteral("1"));
    }
};

QTEST_MAIN(TestFocoX11)
#include "test_foco_x11.moc"
