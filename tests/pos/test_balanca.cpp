// Scale labels at the till: a price label and a weight label rung up by scanning, paid, printed
// and written off in kilograms; a bad label rings nothing up.
#include "kit/Session.h"
#include "controllers/UCaixaController.h"
#include "controllers/UPedidoVendaController.h"
#include "data/Call.h"
#include "data/ResultSetModel.h"
#include "platform/AppConfig.h"
#include "platform/PosPrinterDecoder.h"
#include "platform/ScriptedDialogs.h"
#include "pos/EstadoVenda.h"
#include "pos/UPedido.h"
#include "pos/UTipoPagamento.h"
#include "support/Modais.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Layouts "20": price in centavos, "21": weight in grams, both with a 4-digit scale code.
const QString kBananaR450 = QStringLiteral("2000010004508"); // banana, R$ 4,50 at 6,00/kg
const QString kQueijo1250g = QStringLiteral("2100250012506"); // cheese, 1,250 kg at 39,90/kg
const QString kDigitoErrado = QStringLiteral("2100250012507");
const QString kSabao = QStringLiteral("7891000100103");

QString servidor(const QString& sql) {
    return TestDatabase::instance().adminValue(sql).toString();
}

} // namespace

class TestBalanca : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    ScriptedDialogs dlg;
    std::unique_ptr<TFrmPedido> frm;
    QTemporaryDir dir;
    QString captura;
    int banana = 0, queijo = 0;

    void tecla(Qt::Key k) { QTest::keyClick(alvo(frm.get()), k); }
    void passar(const QString& codigo) {
        QTest::keyClicks(frm->EdtCodBarras, codigo);
        QTest::keyClick(frm->EdtCodBarras, Qt::Key_Return);
    }
    QString celula(int linha, const QString& coluna) const {
        return frm->GridModel->index(linha, frm->GridModel->gridColumn(coluna)).data().toString();
    }

private slots:
    void initTestCase() {
        const StandardShop& shop = StandardShop::instance();
        TestDatabase& db = TestDatabase::instance();
        banana = db.createProduct(shop.empresa, QStringLiteral("BANANA PRATA"), 6.0, 0,
                                  QStringLiteral("7890000002018"), QStringLiteral("KG"));
        queijo = db.createProduct(shop.empresa, QStringLiteral("QUEIJO MUSSARELA"), 39.9, 0,
                                  QStringLiteral("7890000002025"), QStringLiteral("KG"));
        db.createProduct(shop.empresa, QStringLiteral("SABAO EM BARRA"), 2.0, 0, kSabao);
        db.adminExec(QStringLiteral("UPDATE produto SET CodigoBalanca = 1 WHERE Codigo = %1").arg(banana));
        db.adminExec(QStringLiteral("UPDATE produto SET CodigoBalanca = 25 WHERE Codigo = %1").arg(queijo));
        db.adminExec(QStringLiteral("INSERT INTO etiqueta_balanca (CodEmpresa, Prefixo, DigitosCodigo, Valor) "
                                    "VALUES (%1, '20', 4, 'PRECO'), (%1, '21', 4, 'PESO')")
                         .arg(shop.empresa));

        dm = shop.makeDataModule();
        QVERIFY(shop.abrirCaixaDoOperador(*dm, 100));
        captura = dir.filePath(QStringLiteral("cupom.bin"));
        appConfig().impressora.porta = QStringLiteral("file:") + captura;
        appConfig().impressora.tempoLimite = 2;

        frm = std::make_unique<TFrmPedido>();
        FrmPedido = frm.get();
        frm->show();
        frm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frm.get()));
    }

    void cleanupTestCase() {
        frm.reset();
        FrmPedido = nullptr;
    }

    // A bad label says why and rings nothing up.
    void etiquetaRecusada() {
        tecla(Qt::Key_F2);
        passar(kDigitoErrado);
        QCOMPARE(dlg.messages().size(), 1);
        QVERIFY2(dlg.messages()[0].text.contains(QStringLiteral("dígito verificador")),
                 qPrintable(dlg.messages()[0].text));
        QVERIFY(DM->CdsItemPedido.isEmpty());
        QCOMPARE(QApplication::focusWidget(), frm->EdtCodBarras); // ready for the next scan
        QCOMPARE(frm->EdtCodBarras->selectedText(), kDigitoErrado);
        QCOMPARE(servidor(QStringLiteral("SELECT COUNT(*) FROM pedido_item WHERE CodPedido = %1")
                              .arg(frm->EdtCodigo->text())),
                 QStringLiteral("0"));
        dlg.clear();
    }

    // A price label charges the printed price; a weight label the kilograms at the kilo price; the
    // multiplier counts labels. Quantities show, print and leave the stock in kilograms.
    void vendaPorEtiquetas() {
        const int pedido = frm->EdtCodigo->text().toInt();
        QVERIFY(pedido > 0);
        passar(kBananaR450);
        passar(kQueijo1250g);
        dlg.queueInput(QStringLiteral("2"));
        tecla(Qt::Key_F12);
        passar(kBananaR450); // two labels of 4,50
        passar(kSabao);
        QVERIFY2(dlg.messages().isEmpty(), qPrintable(dlg.messages().value(0).text));
        // a fraction of what is sold by the unit is refused by the server, nothing stored
        {
            TPedidoVendaController c;
            TPedidoVendaModel& m = c.PedidoVendaModel();
            m.CodBarras = kSabao;
            QVERIFY(c.ConsultaProdutoVenda());
            m.CodPedido = pedido;
            m.Produto = m.CodPro;
            m.Quantidade = m.QuantTela = 1.5;
            m.ValorUnitario = m.PrecoVenda;
            m.Total = Currency::fromRaw(30000);
            QVERIFY(!c.InserirItem());
            QCOMPARE(servidor(QStringLiteral("SELECT COUNT(*) FROM pedido_item WHERE CodPedido = %1").arg(pedido)),
                     QStringLiteral("4"));
        }
        QCOMPARE(DM->CdsItemPedido.rowCount(), 4);
        QCOMPARE(celula(0, QStringLiteral("QuantTela")), QStringLiteral("0,750"));
        QCOMPARE(celula(0, QStringLiteral("Total")), QStringLiteral("4,50"));
        QCOMPARE(celula(1, QStringLiteral("QuantTela")), QStringLiteral("1,250"));
        QCOMPARE(celula(1, QStringLiteral("Total")), QStringLiteral("49,88"));
        QCOMPARE(celula(2, QStringLiteral("QuantTela")), QStringLiteral("1,500"));
        QCOMPARE(celula(2, QStringLiteral("Total")), QStringLiteral("9,00"));
        QCOMPARE(celula(3, QStringLiteral("QuantTela")), QStringLiteral("1"));
        QCOMPARE(frm->EdtTotalPedido->text(), QStringLiteral("65,38"));
        QCOMPARE(servidor(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(Quantidade, '=', Total) ORDER BY CodItem) "
                                         "FROM pedido_item WHERE CodPedido = %1")
                              .arg(pedido)),
                 QStringLiteral("0.750=4.5000,1.250=49.8800,1.500=9.0000,1.000=2.0000"));

        dlg.queueAsk(Dialogs::Button::Yes); // print the receipt
        Modais modais({[](QWidget* m) {
            auto* w = qobject_cast<TFrmTipoPagamento*>(m);
            QVERIFY(w);
            QTest::keyClick(alvo(w), Qt::Key_F5); // debit
        }});
        tecla(Qt::Key_F7);
        QCOMPARE(modais.pendentes(), 0);
        QCOMPARE(servidor(QStringLiteral("SELECT Estatus FROM pedido_venda WHERE Codigo = %1").arg(pedido)),
                 QStringLiteral("FINALIZADO"));

        QFile f(captura);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList linhas = PosPrinterDecoder::decode(f.readAll()).lines;
        const auto linha = [&](const QString& codigo) {
            for (const QString& l : linhas)
                if (l.startsWith(codigo))
                    return l;
            return QString();
        };
        // the grams are printed whole; the line keeps its width
        QVERIFY2(linha(kQueijo1250g).contains(QStringLiteral(" 1,250 KG ")), qPrintable(linhas.join(u'\n')));
        QCOMPARE(linha(kQueijo1250g).size(), linha(kSabao).size());
        QVERIFY(linha(kSabao).contains(QStringLiteral(" 1   UN")));

        // written off in kilograms
        QCOMPARE(servidor(QStringLiteral("SELECT CAST(SUM(Quantidade) AS CHAR) FROM estoque_movimento "
                                         "WHERE CodPedido = %1 AND Produto = %2").arg(pedido).arg(banana)),
                 QStringLiteral("-2.250"));
        QCOMPARE(servidor(QStringLiteral("SELECT CAST(EstoqueAtual AS CHAR) FROM produto WHERE Codigo = %1").arg(queijo)),
                 QStringLiteral("-1.250"));
    }
};

QTEST_MAIN(TestBalanca)
#include "test_balanca.moc"
