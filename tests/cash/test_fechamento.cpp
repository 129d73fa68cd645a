// Closing the register: the server's totals on screen and on paper, the cash that should be in
// the drawer, the amounts stored by the closing and the register's state afterwards.
#include "cash/UConsultaCaixa.h"
#include "cash/UFechamentoCaixa.h"
#include "controllers/UCaixaController.h"
#include "controllers/UPedidoVendaController.h"
#include "controllers/USangriaController.h"
#include "data/Call.h"
#include "platform/AppConfig.h"
#include "platform/PosPrinterDecoder.h"
#include "platform/ScriptedDialogs.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

using Button = Dialogs::Button;

// One sale's payment split, filled positionally in declaration order: {470, 500, 0, 0, 0, 30} is a
// total of 470 paid with 500 in cash and 30 given back as change.
struct Pagamento {
    double total = 0, dinheiro = 0, debito = 0, credito = 0, pix = 0, troco = 0;
};

// The closing stored on the register's last movement.
QVariantMap ultimoMovimento(int caixa)
{
    // Only the newest movement is read, because rows are sorted by MovimentoID descending. After a
    // closing, that row is the closing itself.
    Call q(TestDatabase::instance().adminConnection(),
           QStringLiteral("SELECT ValorFinal, Dinheiro, Debito, Credito, Pix, Outros, Sangria, Troco, "
                          "Saida, TipoMovimento FROM caixa_movimento WHERE CaixaID = :c "
                          "ORDER BY MovimentoID DESC LIMIT 1"));
    q.setInt(QStringLiteral("c"), caixa);
    const ResultData r = q.open();
    QVariantMap m;
    if (!r.rows.isEmpty())
        for (int i = 0; i < r.columns.size(); ++i)
            m.insert(r.columns[i].name, r.rows[0][i]);
    return m;
}

} // namespace

// QtTest runs the slots in declaration order, and they share one database day. The summary is read
// while the register is still open, fecharComOsTotais closes it, each valoresDigitados row reopens
// and closes it again, and fechamentoRecusado relies on it being closed.
class TestFechamento : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    // Holds the printer capture file for the lifetime of the test object.
    QTemporaryDir dir;
    // File that the printer port writes to, so printed bytes can be decoded afterwards.
    QString captura;
    // Product created in initTestCase, sold by vender at a unit price of 1,00.
    int produto = 0;

    // Opening is done as the manager, then the cashier is logged back in. The result is whatever
    // AbrirCaixa reports.
    bool abrir(double valorInicial)
    {
        const StandardShop& shop = StandardShop::instance();
        shop.loginAsManager(*DM); // the manager opens the register, the cashier sells
        TCaixaController c;
        c.CaixaModel().CaixaId = shop.caixaId;
        c.CaixaModel().CodFunc = shop.operadorId;
        c.CaixaModel().ValorInicial = valorInicial;
        const bool ok = c.AbrirCaixa();
        // The cashier is restored even when opening failed, so later sales still run under the
        // cashier's login.
        shop.loginAsCashier(*DM);
        return ok;
    }

    // Builds a sale in three steps, each on its own controller: insert the order header, add one
    // item, then store the payment split with Alterar. It returns false as soon as any step fails.
    bool vender(const Pagamento& p)
    {
        const StandardShop& shop = StandardShop::instance();
        TPedidoVendaController v;
        v.PedidoVendaModel().Vendedor = shop.operadorId;
        v.PedidoVendaModel().Caixa = shop.caixaId;
        // The new order's code is taken from the last row of the listing that ConsultaPedidos
        // loads.
        if (!v.Inserir() || !v.ConsultaPedidos() || !DM->CdsPedidoVenda.last())
            return false;
        const int cod = DM->CdsPedidoVenda.field(QStringLiteral("Codigo")).asInteger();
        TPedidoVendaController i;
        TPedidoVendaModel& mi = i.PedidoVendaModel();
        mi.CodPedido = cod;
        mi.Produto = produto;
        // the server prices the item: the sale's total in units of 1,00
        mi.Quantidade = mi.QuantTela = p.total;
        // Quantity equals the total at 1,00 each, so a total of 470 becomes 470 units × 1,00 =
        // 470,00.
        mi.ValorUnitario = Currency::fromDouble(1);
        mi.Total = Currency::fromDouble(p.total);
        mi.CodBarras = QStringLiteral("7891000999991");
        if (!i.InserirItem())
            return false;
        TPedidoVendaController f;
        TPedidoVendaModel& m = f.PedidoVendaModel();
        m.CodPedido = cod;
        m.Vendedor = shop.operadorId;
        m.TotalPedido = p.total;
        m.Dinheiro = Currency::fromDouble(p.dinheiro);
        m.Debito = Currency::fromDouble(p.debito);
        m.Credito = Currency::fromDouble(p.credito);
        m.Pix = Currency::fromDouble(p.pix);
        m.Troco = Currency::fromDouble(p.troco);
        return f.Alterar();
    }

    void mostrar(TFrmFechamentoCaixa& w)
    {
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }

private slots:
    // Builds the day that every later check is computed from. Opening 150 plus cash 500, less
    // change 30 and withdrawal 200, gives 420 in the drawer.
    void initTestCase()
    {
        const StandardShop& shop = StandardShop::instance();
        dm = shop.makeDataModule();
        shop.loginAsCashier(*dm);
        produto = TestDatabase::instance().createProduct(shop.empresa, QStringLiteral("ITEM TESTE"), 1, 0,
                                                         QStringLiteral("7891000999991"));
        captura = dir.filePath(QStringLiteral("resumo.bin"));
        // The "file:" prefix sends the printer's bytes to the capture file instead of a device.
        appConfig().impressora.porta = QStringLiteral("file:") + captura;
        appConfig().impressora.tempoLimite = 2;

        // The day: opening 150; cash 500 with change 30 for 470; debit 100, credit 50, Pix 20;
        // one withdrawal of 200.
        QVERIFY(abrir(150));
        QVERIFY(vender({470, 500, 0, 0, 0, 30}));
        // Total 170 = debit 100 + credit 50 + Pix 20, with no cash and no change.
        QVERIFY(vender({170, 0, 100, 50, 20, 0}));
        TSangriaController s;
        s.SangriaModel().DataHora = TDateTime::now();
        s.SangriaModel().Valor = 200;
        s.SangriaModel().Motivo = QStringLiteral("BANCO");
        s.SangriaModel().Operador = shop.operadorId;
        s.SangriaModel().Caixa = shop.caixaId;
        QVERIFY(s.inserir());
    }

    void nadaEscolhido()
    {
        ScriptedDialogs dlg;
        StandardShop::instance().loginAsManager(*DM); // closing is the manager's
        TFrmFechamentoCaixa w;
        mostrar(w);
        // A fresh window shows "0" as its register.
        QCOMPARE(w.EdtCaixa->text(), QStringLiteral("0"));
        w.BtnFecharCaixa->click();
        // A single dialog means the warning stops the closing before any question is asked.
        QCOMPARE(dlg.calls().size(), 1);
        QCOMPARE(dlg.lastText(), QStringLiteral("Escolha o Caixa."));
        QCOMPARE(dlg.lastMessage()->icon, Dialogs::Icon::Warning);
        QCOMPARE(QApplication::focusWidget(), w.EdtCaixa);
    }

    // The summary printed from the server's totals.
    void resumoNoCupom()
    {
        const StandardShop& shop = StandardShop::instance();
        // The old capture is removed so only this summary is decoded.
        QFile::remove(captura);
        ScriptedDialogs dlg;
        StandardShop::instance().loginAsManager(*DM); // closing is the manager's
        TFrmFechamentoCaixa w;
        // NCaixa is static and set directly here, standing in for the picker. It keeps its value
        // into later tests.
        TFrmFechamentoCaixa::NCaixa = shop.caixaId;
        w.EdtCaixa->setText(shop.caixaNome);
        w.RdGeraNoCupom->setChecked(true);
        w.BtnResumoCaixa->click();
        // No dialog at all is expected on the paper path.
        QVERIFY2(dlg.isEmpty(), qPrintable(dlg.describe()));
        QFile f(captura);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<DecodedPrint> docs = PosPrinterDecoder::decodeDocuments(f.readAll());
        QCOMPARE(docs.size(), 1);
        QCOMPARE(docs[0].fullCuts, 1);
        const QStringList l = docs[0].lines;
        QCOMPARE(l.size(), 24); // 25 lines; "</zera>" feeds no paper
        // "RESUMO DO CAIXA" has 15 characters, so it is centred in 48 columns with (48 − 15) / 2 =
        // 16 leading blanks.
        QCOMPARE(l[6], QString(16, u' ') + "RESUMO DO CAIXA"); // trailing blanks are not sent
        QVERIFY2(QRegularExpression(QStringLiteral("^ +Data/Hora: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                     .match(l[8]).hasMatch(), qPrintable(l[8]));
        // Label padded to 38 columns, then the value. "TotalDinheiro:R$" has 16 characters, so 22
        // blanks follow it before "500,00".
        auto linha = [](const char* rotulo, const char* valor) {
            return QString::fromLatin1(rotulo).leftJustified(38, u' ') + QString::fromLatin1(valor);
        };
        // Cash is the 500 received before change. The 30 change and 200 withdrawal are listed on
        // their own lines instead of being netted in.
        QCOMPARE(l.mid(10, 8), (QStringList{linha("TotalDinheiro:R$", "500,00"), linha("TotalDebito:R$", "100,00"),
                                           linha("TotalCredito:R$", "50,00"), linha("TotalPix:R$", "20,00"),
                                           linha("TotalOutros:R$", "0,00"), linha("TotalSangria:R$", "200,00"),
                                           linha("TotalTroco:R$", "30,00"), "Caixa: " + shop.caixaNome}));
        QCOMPARE(l[18], QString(48, u'-'));
    }

    // Pick, totals on screen, the drawer's cash, then the closing with the counted amounts.
    void fecharComOsTotais()
    {
        const StandardShop& shop = StandardShop::instance();
        ScriptedDialogs dlg;
        dlg.queueAsk(Button::Yes);
        StandardShop::instance().loginAsManager(*DM); // closing is the manager's
        TFrmFechamentoCaixa w;
        // The global points at the window while it runs, and is reset before w is destroyed so it
        // never refers to a dead object.
        FrmFechamentoCaixa = &w;
        mostrar(w);
        // "Pesquisar": the register picker hands back the key and the name.
        TFrmFechamentoCaixa::NCaixa = 0;
        bool escolhido = false;
        // The picker runs modally, so click() blocks. This timer polls every 20 ms for the modal
        // picker and drives it from inside its event loop.
        QTimer t;
        t.setInterval(20);
        connect(&t, &QTimer::timeout, this, [&] {
            auto* picker = qobject_cast<TFrmConsultaCaixa*>(QApplication::activeModalWidget());
            if (!picker || !picker->isVisible())
                return;
            t.stop();
            escolhido = DM->CdsCaixa.rowCount() == 1; // only the open register is listed
            picker->Confirmar();
            // If Confirmar left the picker open, it is rejected so the modal loop ends and the
            // test does not hang.
            if (picker->isVisible())
                picker->reject();
        });
        t.start();
        w.BtnPesqCaixa->click();
        QVERIFY(escolhido);
        QCOMPARE(TFrmFechamentoCaixa::NCaixa, shop.caixaId);
        QCOMPARE(w.EdtCaixa->text(), shop.caixaNome);
        // The opening value of 150 stored by initTestCase.
        QCOMPARE(w.lblValorInicial->text(), QStringLiteral("150"));
        QCOMPARE(w.focusWidget(), w.EdtDinheiro);
        w.activateWindow(); // back from the picker
        QVERIFY(QTest::qWaitForWindowActive(&w));

        QVERIFY(w.RdNaTela->isChecked());
        // With "na tela" checked, the server's totals fill the edit boxes instead of being
        // printed.
        w.BtnResumoCaixa->click();
        const QList<QPair<TValorEdit*, QString>> caixas{
            {w.EdtDinheiro, "500,00"}, {w.EdtDebito, "100,00"}, {w.EdtCredito, "50,00"},
            {w.EdtPix, "20,00"},       {w.EdtOutros, "0,00"},   {w.EdtSangria, "200,00"},
            {w.EdtTroco, "30,00"}};
        for (const auto& [caixa, texto] : caixas)
            QCOMPARE(caixa->texto(), texto);

        // Tabbing out of EdtTroco fills the drawer's cash: 150 + 500 − 30 − 200 = 420,00.
        w.EdtTroco->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(w.EdtTroco, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w.EdtTotalDinheiro);
        QCOMPARE(w.EdtTotalDinheiro->texto(), QStringLiteral("420,00"));
        QTest::keyClick(w.EdtTotalDinheiro, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w.BtnFecharCaixa);

        // Return on the button closes the register. The queued Yes answers its question.
        QTest::keyClick(w.BtnFecharCaixa, Qt::Key_Return);
        FrmFechamentoCaixa = nullptr;
        QVERIFY2(!w.isVisible(), qPrintable(dlg.describe()));
        const auto perguntas = dlg.calls(ScriptedDialogs::Kind::Ask);
        QCOMPARE(perguntas.size(), 1);
        QCOMPARE(perguntas[0].text, QStringLiteral("Deseja fechar o caixa ?"));
        QCOMPARE(perguntas[0].caption, QStringLiteral("Pedido de Venda"));
        QCOMPARE(dlg.lastText(), QStringLiteral("Caixa Fechado com Sucesso."));
        QCOMPARE(dlg.lastMessage()->caption, QStringLiteral("PDV"));

        const QVariantMap m = ultimoMovimento(shop.caixaId);
        // 440 = 500 + 100 + 50 + 20 + 0 − 200 − 30. Unlike the 420 in the drawer, the stored final
        // value leaves out the opening 150.
        QCOMPARE(m.value("ValorFinal").toDouble(), 440.0);
        QCOMPARE(m.value("Dinheiro").toDouble(), 500.0);
        QCOMPARE(m.value("Debito").toDouble(), 100.0);
        QCOMPARE(m.value("Credito").toDouble(), 50.0);
        QCOMPARE(m.value("Pix").toDouble(), 20.0);
        QCOMPARE(m.value("Sangria").toDouble(), 200.0);
        QCOMPARE(m.value("Troco").toDouble(), 30.0);
        QCOMPARE(m.value("Saida").toDouble(), 0.0);
        QCOMPARE(m.value("TipoMovimento").toString(), QStringLiteral("FECHADO"));

        // Afterwards the register reads as closed.
        TCaixaController c;
        c.CaixaModel().CaixaId = shop.caixaId;
        // A closed register reports an opening value of 0.
        QVERIFY(c.ConsultaValorInicial());
        QCOMPARE(c.CaixaModel().ValorInicial, 0.0);
        // The record is emptied so the check below sees only VerificarAbertura's message.
        dlg.clear();
        TFrmFechamentoCaixa w2;
        w2.EdtCaixa->setText(shop.caixaNome);
        w2.VerificarAbertura();
        // Checking a closed register clears its name from the box.
        QCOMPARE(w2.EdtCaixa->text(), QString());
        QCOMPARE(dlg.lastText(), QStringLiteral("Este caixa esta fechado !"));
        QCOMPARE(dlg.lastMessage()->icon, Dialogs::Icon::Information);
    }

    // The amounts typed by hand: a negative cash amount is stored as 0 and left out of the
    // final value, the other means keep their sign; an empty box counts as 0.
    void valoresDigitados_data()
    {
        QTest::addColumn<QStringList>("digitado"); // Dinheiro, Debito, Credito, Pix, Outros, Sangria, Troco
        QTest::addColumn<double>("dinheiro");
        QTest::addColumn<double>("valorFinal");
        // 10 + (−2) = 8. The −5 cash amount is stored as 0 and adds nothing.
        QTest::newRow("negative cash stored as 0")
            << QStringList{"-5,00", "10", "", "", "-2", "", ""} << 0.0 << 8.0;
        // Points are thousands separators, so "1.234,5" is 1234,5. Then 1234,5 − 34,5 − 0 = 1200.
        QTest::newRow("thousands typed with points")
            << QStringList{"1.234,5", "", "", "", "", "34,5", "0"} << 1234.5 << 1200.0;
        // 0 + 7 + 3 − 1 = 9.
        QTest::newRow("zero cash")
            << QStringList{"0", "7", "3", "", "", "", "1"} << 0.0 << 9.0;
    }
    void valoresDigitados()
    {
        QFETCH(QStringList, digitado);
        QFETCH(double, dinheiro);
        QFETCH(double, valorFinal);
        const StandardShop& shop = StandardShop::instance();
        // The register was closed by the previous test or row, so each row reopens it with 50.
        // That 50 never enters ValorFinal.
        QVERIFY(abrir(50));
        ScriptedDialogs dlg;
        dlg.queueAsk(Button::Yes);
        StandardShop::instance().loginAsManager(*DM); // closing is the manager's
        TFrmFechamentoCaixa w;
        mostrar(w);
        TFrmFechamentoCaixa::NCaixa = shop.caixaId;
        w.EdtCaixa->setText(shop.caixaNome);
        TValorEdit* caixas[] = {w.EdtDinheiro, w.EdtDebito, w.EdtCredito, w.EdtPix,
                                w.EdtOutros,   w.EdtSangria, w.EdtTroco};
        // Each box is focused before typing so the keys reach it, and moving on leaves the
        // previous box as a user would.
        for (int i = 0; i < 7; ++i) {
            caixas[i]->setFocus(Qt::MouseFocusReason);
            QTest::keyClicks(caixas[i], digitado[i]);
        }
        // Focus moves to the button first, so EdtTroco is left before the click.
        w.BtnFecharCaixa->setFocus(Qt::MouseFocusReason);
        w.BtnFecharCaixa->click();
        QVERIFY2(!w.isVisible(), qPrintable(dlg.describe()));
        const QVariantMap m = ultimoMovimento(shop.caixaId);
        QCOMPARE(m.value("Dinheiro").toDouble(), dinheiro);
        QCOMPARE(m.value("ValorFinal").toDouble(), valorFinal);
    }

    // Closing a register the server no longer holds open: no message, the window stays.
    void fechamentoRecusado()
    {
        const StandardShop& shop = StandardShop::instance();
        ScriptedDialogs dlg;
        dlg.queueAsk(Button::Yes);
        StandardShop::instance().loginAsManager(*DM); // closing is the manager's
        TFrmFechamentoCaixa w;
        // The register is already closed by the last valoresDigitados row.
        TFrmFechamentoCaixa::NCaixa = shop.caixaId;
        w.EdtCaixa->setText(shop.caixaNome);
        w.EdtDinheiro->setTexto(QStringLiteral("10"));
        w.show();
        w.BtnFecharCaixa->click();
        QCOMPARE(dlg.calls().size(), 1); // the question only
        QVERIFY(w.isVisible());
        // The typed amount is still there, formatted, for another try.
        QCOMPARE(w.EdtDinheiro->texto(), QStringLiteral("10,00"));
    }
};

QTEST_MAIN(TestFechamento)
#include "test_fechamento.moc"
