// A whole shop day through the real windows against the test server: the manager opens the
// cashier's register, the cashier sells by keys (cash with change, debit, cash and debit) with
// printed receipts, takes a withdrawal under the manager's consent and leaves the till; the
// manager prints the summary and closes the register. The figures on paper, on screen and in the
// stored closing are those of the sales made.
#include "cash/UAberturaCaixa.h"
#include "cash/UConsultaCaixa.h"
#include "cash/UFechamentoCaixa.h"
#include "cash/USangria.h"
#include "controllers/UCaixaController.h"
#include "data/Call.h"
#include "data/ResultSet.h"
#include "platform/AppConfig.h"
#include "platform/PosPrinterDecoder.h"
#include "platform/ScriptedDialogs.h"
#include "pos/EstadoVenda.h"
#include "pos/ULoginCancelamentos.h"
#include "pos/UPedido.h"
#include "pos/UTipoPagamento.h"
#include "support/Modais.h"
#include "support/PassosCaixa.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Button = Dialogs::Button;

const QString kLivre = QStringLiteral("Caixa Livre");
const QString kCaixa12 = QStringLiteral("7894900011517");  // box of 12 at 2,50 a unit: 30,00
const QString kBiscoito = QStringLiteral("7891000053508"); // one unit at 4,00

// The first row of an admin query with one integer parameter :id.
void consultar(ResultSet& r, const QString& sql, int id) {
    Call q(TestDatabase::instance().adminConnection(), sql);
    q.setInt(QStringLiteral("id"), id);
    r.load(q.open());
}

} // namespace

class TestDia : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    ScriptedDialogs dlg;
    std::unique_ptr<TFrmPedido> frm;
    QTemporaryDir dir;
    QString captura;
    // What the cashier took in over the day, as the sales were paid.
    double dinheiro = 0, debito = 0, troco = 0;

    void tecla(Qt::Key k) { QTest::keyClick(alvo(frm.get()), k); }

    void ativar(QWidget* w) {
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    // Every document printed so far.
    QList<DecodedPrint> impressos() const {
        QFile f(captura);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return PosPrinterDecoder::decodeDocuments(f.readAll());
    }

    // A click on the radio's mark (a wide radio does not take clicks past its label).
    static void marcar(QRadioButton* r) {
        QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(6, r->height() / 2));
    }

    static bool temLinha(const DecodedPrint& d, const QString& texto) {
        for (const QString& l : d.lines)
            if (l.simplified() == texto)
                return true;
        return false;
    }

private slots:
    void initTestCase() {
        const StandardShop& shop = StandardShop::instance();
        dm = shop.makeDataModule();
        TestDatabase& db = TestDatabase::instance();
        db.createProduct(shop.empresa, QStringLiteral("REFRIGERANTE LATA 350ML"), 2.5, 0, kCaixa12,
                         QStringLiteral("CX"), 12);
        db.createProduct(shop.empresa, QStringLiteral("BISCOITO RECHEADO"), 4, 0, kBiscoito);
        captura = dir.filePath(QStringLiteral("impressora.bin"));
        appConfig().impressora.porta = QStringLiteral("file:") + captura;
        appConfig().impressora.tempoLimite = 2;
        Venda::Quantidade = 0;
    }

    void init() { dlg.clear(); }

    // The manager opens the cashier's register with 150,00.
    void abertura() {
        const StandardShop& shop = StandardShop::instance();
        shop.loginAsManager(*dm);
        TFrmAberturaCaixa w;
        FrmAberturaCaixa = &w;
        w.show();
        ativar(&w);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.EdtValorInicial));
        QTest::keyClick(w.EdtValorInicial, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.edtCaixa));
        digitar(&w, shop.caixaNome);
        digitar(&w, QStringLiteral("150,00"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.BtnConfirmar));
        QTest::keyClick(w.BtnConfirmar, Qt::Key_Return);
        FrmAberturaCaixa = nullptr;
        QVERIFY2(!w.isVisible(), qPrintable(dlg.describe()));
        QCOMPARE(dlg.lastText(), QStringLiteral("O caixa está aberto."));

        TCaixaController c;
        c.CaixaModel().CaixaId = shop.caixaId;
        QVERIFY(c.ConsultaValorInicial());
        QCOMPARE(c.CaixaModel().ValorInicial, 150.0);
    }

    // The cashier's till: one sale per row, on the same window.
    void vendas_data() {
        QTest::addColumn<QStringList>("codigos");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QStringList>("passos"); // in the payment window
        QTest::addColumn<double>("pagoDinheiro");
        QTest::addColumn<double>("pagoDebito");
        QTest::addColumn<double>("pagoTroco");

        QTest::newRow("A: cash 100,00 for 34,00, change 66,00")
            << QStringList{kCaixa12, kBiscoito} << "34,00"
            << QStringList{"F1", "100,00", "Tab", "F11"} << 100.0 << 0.0 << 66.0;
        QTest::newRow("B: all by debit")
            << QStringList{kCaixa12} << "30,00" << QStringList{"F5"} << 0.0 << 30.0 << 0.0;
        QTest::newRow("C: cash 20,00 and debit 14,00")
            << QStringList{kBiscoito, kCaixa12} << "34,00"
            << QStringList{"F1", "20,00", "Tab", "14,00", "F11"} << 20.0 << 14.0 << 0.0;
    }

    void vendas() {
        QFETCH(QStringList, codigos);
        QFETCH(QString, total);
        QFETCH(QStringList, passos);
        QFETCH(double, pagoDinheiro);
        QFETCH(double, pagoDebito);
        QFETCH(double, pagoTroco);

        if (!frm) {
            StandardShop::instance().loginAsCashier(*dm);
            frm = std::make_unique<TFrmPedido>();
            FrmPedido = frm.get();
            frm->show();
        }
        ativar(frm.get());
        QCOMPARE(frm->PnPesquisar->text(), kLivre);
        const int antes = int(impressos().size());

        tecla(Qt::Key_F2);
        QCOMPARE(QApplication::focusWidget(), frm->EdtCodBarras);
        const int pedido = frm->EdtCodigo->text().toInt();
        QVERIFY(pedido > 0);
        for (const QString& c : codigos) {
            QTest::keyClicks(frm->EdtCodBarras, c);
            QTest::keyClick(frm->EdtCodBarras, Qt::Key_Return);
        }
        QCOMPARE(frm->EdtTotalPedido->text(), total);
        QVERIFY2(dlg.isEmpty(), qPrintable(dlg.describe()));

        dlg.queueAsk(Button::Yes); // "Deseja Imprimir o Cupom ?"
        {
            Modais modais({pagar(passos)});
            tecla(Qt::Key_F7);
            QCOMPARE(modais.pendentes(), 0);
        }
        QCOMPARE(dlg.calls(ScriptedDialogs::Kind::Ask).size(), 1);
        QVERIFY2(dlg.messages().isEmpty(), qPrintable(dlg.describe()));
        QCOMPARE(frm->PnPesquisar->text(), kLivre);

        ResultSet v;
        consultar(
            v,
            QStringLiteral("SELECT Estatus, TotalPedido, Dinheiro, Debito, Credito, Pix, Troco "
                           "FROM pedido_venda WHERE Codigo = :id"),
            pedido);
        QCOMPARE(v.field(QStringLiteral("Estatus")).asString(), QStringLiteral("FINALIZADO"));
        QCOMPARE(v.field(QStringLiteral("TotalPedido")).asFloat(),
                 QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(total));
        QCOMPARE(v.field(QStringLiteral("Dinheiro")).asFloat(), pagoDinheiro);
        QCOMPARE(v.field(QStringLiteral("Debito")).asFloat(), pagoDebito);
        QCOMPARE(v.field(QStringLiteral("Credito")).asFloat(), 0.0);
        QCOMPARE(v.field(QStringLiteral("Pix")).asFloat(), 0.0);
        QCOMPARE(v.field(QStringLiteral("Troco")).asFloat(), pagoTroco);
        dinheiro += pagoDinheiro;
        debito += pagoDebito;
        troco += pagoTroco;

        const QList<DecodedPrint> docs = impressos();
        QCOMPARE(docs.size(), antes + 1);
        QVERIFY2(temLinha(docs.last(), QStringLiteral("CUPOM SEM VALOR FISCAL")),
                 qPrintable(docs.last().lines.join(u'\n')));
        QVERIFY2(temLinha(docs.last(), QStringLiteral("Valor Total:R$ ") + total),
                 qPrintable(docs.last().lines.join(u'\n')));
    }

    // F5 on the free till: the manager consents, the withdrawal of 50,00 is stored and its
    // voucher printed.
    void sangria() {
        QVERIFY(frm);
        const StandardShop& shop = StandardShop::instance();
        ativar(frm.get());
        QCOMPARE(impressos().size(), 3);
        dlg.queueAsk(Button::Yes); // "Deseja efetuar a Sangria ?"
        auto retirar = [&shop](QWidget* m) {
            auto* w = qobject_cast<TFrmSangria*>(m);
            QVERIFY2(w, "a janela da sangria era esperada");
            QTest::mouseClick(w->btnNovo, Qt::LeftButton);
            QCOMPARE(QApplication::focusWidget(), w->EdtOperador);
            QTest::keyClicks(w->EdtOperador, QString::number(shop.gerenteId));
            w->RdGeraNoCupom->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(w->RdGeraNoCupom, Qt::Key_Space);
            QVERIFY(w->RdGeraNoCupom->isChecked());
            w->EdtMotivo->setFocus(Qt::MouseFocusReason);
            digitar(w, QStringLiteral("deposito"));
            QCOMPARE(QApplication::focusWidget(), w->EdtValor);
            digitar(w, QStringLiteral("50"));
            QCOMPARE(QApplication::focusWidget(), w->BtnSalvar);
            QTest::keyClick(w->BtnSalvar, Qt::Key_Return);
        };
        {
            Modais modais({supervisor(Supervisor::Gerente), retirar});
            tecla(Qt::Key_F5);
            QCOMPARE(modais.pendentes(), 0);
        }
        QCOMPARE(dlg.lastText(), QStringLiteral("Sangria Efetuada com sucesso."));

        ResultSet s;
        consultar(s,
                  QStringLiteral("SELECT Valor, Motivo, Operador, CaixaID "
                                 "FROM sangria WHERE CaixaID = :id"),
                  shop.caixaId);
        QCOMPARE(s.field(QStringLiteral("Valor")).asFloat(), 50.0);
        QCOMPARE(s.field(QStringLiteral("Motivo")).asString(), QStringLiteral("DEPOSITO"));
        QCOMPARE(s.field(QStringLiteral("Operador")).asInteger(), shop.gerenteId);

        const QList<DecodedPrint> docs = impressos();
        QCOMPARE(docs.size(), 4);
        QVERIFY2(temLinha(docs.last(), QStringLiteral("SANGRIA")) &&
                     temLinha(docs.last(), QStringLiteral("Valor:50,00")),
                 qPrintable(docs.last().lines.join(u'\n')));
    }

    // F10 on the free till leaves it.
    void sair() {
        QVERIFY(frm);
        ativar(frm.get());
        tecla(Qt::Key_F10);
        QVERIFY(!frm->isVisible());
        QCOMPARE(frm->result(), int(QDialog::Accepted));
        frm.reset();
        FrmPedido = nullptr;
    }

    // The manager picks the register, prints the summary, shows it on screen and closes.
    void fechamento() {
        const StandardShop& shop = StandardShop::instance();
        shop.loginAsManager(*dm);
        QCOMPARE(dinheiro, 120.0);
        QCOMPARE(debito, 44.0);
        QCOMPARE(troco, 66.0);
        TFrmFechamentoCaixa w;
        FrmFechamentoCaixa = &w;
        struct Limpa {
            ~Limpa() { FrmFechamentoCaixa = nullptr; }
        } limpa;
        w.show();
        ativar(&w);

        auto escolher = [&shop](QWidget* m) {
            auto* p = qobject_cast<TFrmConsultaCaixa*>(m);
            QVERIFY2(p, "a lista de caixas era esperada");
            digitar(p, shop.caixaNome);               // the name, then Enter to the list
            QTest::keyClick(alvo(p), Qt::Key_Return); // Enter on the list picks it
        };
        {
            Modais modais({escolher});
            QTest::mouseClick(w.BtnPesqCaixa, Qt::LeftButton);
            QCOMPARE(modais.pendentes(), 0);
        }
        QCOMPARE(TFrmFechamentoCaixa::NCaixa, shop.caixaId);
        QCOMPARE(w.EdtCaixa->text(), shop.caixaNome);
        QCOMPARE(w.lblValorInicial->text(), QStringLiteral("150"));
        ativar(&w);

        // The summary on paper.
        marcar(w.RdGeraNoCupom);
        QVERIFY(w.RdGeraNoCupom->isChecked());
        QTest::mouseClick(w.BtnResumoCaixa, Qt::LeftButton);
        const QList<DecodedPrint> docs = impressos();
        QCOMPARE(docs.size(), 5);
        auto valor = [](double v) {
            return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2);
        };
        for (const auto& [rotulo, v] : QList<QPair<QString, double>>{{"TotalDinheiro:R$", dinheiro},
                                                                     {"TotalDebito:R$", debito},
                                                                     {"TotalCredito:R$", 0},
                                                                     {"TotalPix:R$", 0},
                                                                     {"TotalOutros:R$", 0},
                                                                     {"TotalSangria:R$", 50},
                                                                     {"TotalTroco:R$", troco}})
            QVERIFY2(temLinha(docs.last(), rotulo + QLatin1Char(' ') + valor(v)),
                     qPrintable(rotulo + QStringLiteral(" in:\n") + docs.last().lines.join(u'\n')));

        // The same on screen, the drawer's cash, then the closing by keys.
        marcar(w.RdNaTela);
        QVERIFY(w.RdNaTela->isChecked());
        QCOMPARE(impressos().size(), 5);
        QTest::mouseClick(w.BtnResumoCaixa, Qt::LeftButton);
        QCOMPARE(w.EdtDinheiro->texto(), valor(dinheiro));
        QCOMPARE(w.EdtDebito->texto(), valor(debito));
        QCOMPARE(w.EdtSangria->texto(), QStringLiteral("50,00"));
        QCOMPARE(w.EdtTroco->texto(), valor(troco));
        w.EdtTroco->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(w.EdtTroco, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.EdtTotalDinheiro));
        QCOMPARE(w.EdtTotalDinheiro->texto(), valor(150 + dinheiro - troco - 50)); // 154,00
        QTest::keyClick(w.EdtTotalDinheiro, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.BtnFecharCaixa));
        dlg.queueAsk(Button::Yes); // "Deseja fechar o caixa ?"
        QTest::keyClick(w.BtnFecharCaixa, Qt::Key_Return);
        QVERIFY2(!w.isVisible(), qPrintable(dlg.describe()));
        QCOMPARE(dlg.lastText(), QStringLiteral("Caixa Fechado com Sucesso."));

        ResultSet m;
        consultar(m,
                  QStringLiteral("SELECT ValorInicial, ValorFinal, Dinheiro, Debito, Credito, Pix, "
                                 "Outros, Sangria, Troco, TipoMovimento FROM caixa_movimento "
                                 "WHERE CaixaID = :id ORDER BY MovimentoID DESC LIMIT 1"),
                  shop.caixaId);
        QCOMPARE(m.field(QStringLiteral("ValorInicial")).asFloat(), 150.0);
        QCOMPARE(m.field(QStringLiteral("Dinheiro")).asFloat(), dinheiro);
        QCOMPARE(m.field(QStringLiteral("Debito")).asFloat(), debito);
        QCOMPARE(m.field(QStringLiteral("Credito")).asFloat(), 0.0);
        QCOMPARE(m.field(QStringLiteral("Pix")).asFloat(), 0.0);
        QCOMPARE(m.field(QStringLiteral("Outros")).asFloat(), 0.0);
        QCOMPARE(m.field(QStringLiteral("Sangria")).asFloat(), 50.0);
        QCOMPARE(m.field(QStringLiteral("Troco")).asFloat(), troco);
        QCOMPARE(m.field(QStringLiteral("ValorFinal")).asFloat(), dinheiro + debito - (50 + troco));
        QCOMPARE(m.field(QStringLiteral("TipoMovimento")).asString(), QStringLiteral("FECHADO"));

        TCaixaController c;
        c.CaixaModel().CaixaId = shop.caixaId;
        QVERIFY(c.ConsultaValorInicial());
        QCOMPARE(c.CaixaModel().ValorInicial, 0.0);
    }
};

QTEST_MAIN(TestDia)
#include "test_dia.moc"
