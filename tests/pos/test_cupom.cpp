// Sale receipt: a real sale on the test server printed through a file: port, the bytes decoded
// back to 48-column lines and compared with the expected text.
#include "controllers/UCaixaController.h"
#include "controllers/UPedidoVendaController.h"
#include "platform/AppConfig.h"
#include "platform/PosPrinter.h"
#include "platform/PosPrinterDecoder.h"
#include "pos/EstadoVenda.h"
#include "pos/UCupom.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Expected-text helpers, written from the layout rules (not from the code under test).
QString col(const QString& s, int n) {
    return s.size() >= n ? s.left(n) : s + QString(n - s.size(), u' ');
}
QString centro(const QString& s) {
    return s.size() >= 48 ? s.left(48) : col(QString((48 - s.size()) / 2, u' ') + s, 48);
}
const QString kRegua(48, u'-');
// What reaches the paper: trailing blanks are not sent (they would wrap past 48 columns).
QString papel(QString s) {
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

struct Produto {
    int codigo = 0;
    QString codBarras;
    Currency preco;
};

struct Item {
    QString produto; // key into the test's products
    int quantidade = 1;
};

} // namespace

Q_DECLARE_METATYPE(QList<Item>)

class TestCupom : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    QHash<QString, Produto> produtos;
    QTemporaryDir dir;
    QString captura;

    int novaVenda(const QList<Item>& itens) {
        const StandardShop& shop = StandardShop::instance();
        TPedidoVendaController venda;
        venda.PedidoVendaModel().Vendedor = shop.operadorId;
        venda.PedidoVendaModel().Caixa = shop.caixaId;
        if (!venda.Inserir() || !venda.ConsultaPedidos() || !DM->CdsPedidoVenda.last())
            return 0;
        const int cod = DM->CdsPedidoVenda.field(QStringLiteral("Codigo")).asInteger();
        for (const Item& i : itens) {
            const Produto& p = produtos.value(i.produto);
            TPedidoVendaController c;
            TPedidoVendaModel& m = c.PedidoVendaModel();
            m.CodPedido = cod;
            m.Produto = p.codigo;
            m.Quantidade = i.quantidade;
            m.QuantTela = i.quantidade;
            m.ValorUnitario = p.preco;
            m.Total = Currency::fromRaw(p.preco.raw() * i.quantidade);
            m.CodBarras = p.codBarras;
            if (!c.InserirItem())
                return 0;
        }
        TPedidoVendaController c;
        c.PedidoVendaModel().CodPedido = cod;
        return c.ConsultaItem() ? cod : 0;
    }

    QByteArray lerCaptura() {
        QFile f(captura);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase() {
        const StandardShop& shop = StandardShop::instance();
        dm = shop.makeDataModule();
        QVERIFY(shop.abrirCaixaDoOperador(*dm, 100));

        TestDatabase& db = TestDatabase::instance();
        auto cria = [&](const QString& chave, const QString& descricao, double preco,
                        const QString& codBarras, const QString& unidade) {
            produtos.insert(
                chave, {db.createProduct(shop.empresa, descricao, preco, 0, codBarras, unidade),
                        codBarras, Currency::fromDouble(preco)});
        };
        cria(QStringLiteral("arroz"), QStringLiteral("ARROZ TIPO 1 5KG"), 40,
             QStringLiteral("7891000100103"), QStringLiteral("UN"));
        cria(QStringLiteral("acucar"), QStringLiteral("AÇÚCAR REFINADO UNIÃO 1KG PACOTE"), 4.99,
             QStringLiteral("78910001001039999"), QStringLiteral("PCT"));
        cria(QStringLiteral("tv"), QStringLiteral("TELEVISOR 50 POLEGADAS"), 1234.5,
             QStringLiteral("7890000000017"), QStringLiteral("UN"));

        captura = dir.filePath(QStringLiteral("cupom.bin"));
        appConfig().impressora.porta = QStringLiteral("file:") + captura;
        appConfig().impressora.paginaCodigo = QStringLiteral("CP850");
        appConfig().impressora.tempoLimite = 2;
        Venda::NomeCaixa = shop.caixaNome;
    }

    void init() { QFile::remove(captura); }

    void cupom_data() {
        QTest::addColumn<QList<Item>>("itens");
        QTest::addColumn<QString>("totalTexto");
        QTest::addColumn<QList<double>>(
            "split"); // Dinheiro, Debito, Credito, Cheque, Outros, Pix, Troco
        QTest::addColumn<QStringList>("linhasItens");
        QTest::addColumn<QStringList>("fim"); // from "Total Itens" to the operator line
        using L = QList<double>;
        const QString arroz2 = col("7891000100103", 15) + col("ARROZ TIPO 1 5KG", 21) +
                               col("2", 4) + col("UN", 4) + col("40,00", 10) + col("80,00", 9);

        QTest::newRow("cash 100,00 for 80,00 with change")
            << QList<Item>{{"arroz", 2}} << "80" << L{100, 0, 0, 0, 0, 0, 20} << QStringList{arroz2}
            << QStringList{
                   col("Total Itens", 40) + col("1", 10), col("Valor Total:R$", 40) + col("80", 10),
                   col("Dinheiro:R$", 40) + "100,00",     col("Troco:R$", 40) + "-20,00",
                   col("TotalPago:R$", 40) + "80,00",     "Pagamento:Dinheiro"};
        QTest::newRow("debit only: no amount line")
            << QList<Item>{{"arroz", 2}} << "80" << L{0, 80, 0, 0, 0, 0, 0} << QStringList{arroz2}
            << QStringList{col("Total Itens", 40) + col("1", 10),
                           col("Valor Total:R$", 40) + col("80", 10), "Pagamento:Debito"};
        QTest::newRow("cash 50,00 and debit 30,00: pair 1")
            << QList<Item>{{"arroz", 2}} << "80" << L{50, 30, 0, 0, 0, 0, 0} << QStringList{arroz2}
            << QStringList{col("Total Itens", 40) + col("1", 10),
                           col("Valor Total:R$", 40) + col("80", 10),
                           col("Dinheiro:R$", 40) + "50,00",
                           col("Debito:R$", 40) + "30,00",
                           "Pagamento:Dinheiro",
                           "Pagamento:Debito"};
        QTest::newRow("three means: only the first pair")
            << QList<Item>{{"arroz", 2}} << "80" << L{10, 20, 50, 0, 0, 0, 0} << QStringList{arroz2}
            << QStringList{col("Total Itens", 40) + col("1", 10),
                           col("Valor Total:R$", 40) + col("80", 10),
                           col("Dinheiro:R$", 40) + "10,00",
                           col("Debito:R$", 40) + "20,00",
                           "Pagamento:Dinheiro",
                           "Pagamento:Debito"};
        QTest::newRow("Pix and debit: pair 7")
            << QList<Item>{{"arroz", 2}} << "80" << L{0, 30, 0, 0, 0, 50, 0} << QStringList{arroz2}
            << QStringList{col("Total Itens", 40) + col("1", 10),
                           col("Valor Total:R$", 40) + col("80", 10),
                           col("Pix:R$", 40) + "50,00",
                           col("Debito:R$", 40) + "30,00",
                           "Pagamento:Pix",
                           "Pagamento:Debito"};
        QTest::newRow("long description and barcode cut to their columns")
            << QList<Item>{{"acucar", 1}, {"arroz", 2}} << "84,99" << L{0, 0, 0, 0, 0, 84.99, 0}
            << QStringList{col("789100010010399", 15) + col("AÇÚCAR REFINADO UNIÃO", 21) +
                               col("1", 4) + col("PCT", 4) + col("4,99", 10) + col("4,99", 9),
                           arroz2}
            << QStringList{col("Total Itens", 40) + col("2", 10),
                           col("Valor Total:R$", 40) + col("84,99", 10), "Pagamento:Pix"};
        QTest::newRow("1.234,50 with the thousands point; the total as the screen shows it")
            << QList<Item>{{"tv", 1}} << "1234,5" << L{0, 0, 1234.5, 0, 0, 0, 0}
            << QStringList{col("7890000000017", 15) + col("TELEVISOR 50 POLEGADAS", 21) +
                           col("1", 4) + col("UN", 4) + col("1.234,50", 10) + col("1.234,50", 9)}
            << QStringList{col("Total Itens", 40) + col("1", 10),
                           col("Valor Total:R$", 40) + col("1234,5", 10), "Pagamento:Credito"};
        QTest::newRow("cheque and other means: lines only, in order")
            << QList<Item>{{"arroz", 2}} << "80" << L{0, 0, 0, 60, 20, 0, 0} << QStringList{arroz2}
            << QStringList{col("Total Itens", 40) + col("1", 10),
                           col("Valor Total:R$", 40) + col("80", 10), "Pagamento:Cheque",
                           "Pagamento:Outros"};
    }

    void cupom() {
        QFETCH(QList<Item>, itens);
        QFETCH(QString, totalTexto);
        QFETCH(QList<double>, split);
        QFETCH(QStringList, linhasItens);
        QFETCH(QStringList, fim);

        const int cod = novaVenda(itens);
        QVERIFY(cod > 0);
        Venda::CodPedido = cod;
        Venda::Dinheiro = split[0];
        Venda::Debito = split[1];
        Venda::Credito = split[2];
        Venda::Cheque = split[3];
        Venda::Outros = split[4];
        Venda::Pix = split[5];
        Venda::Troco = split[6];

        ImprimirCupom(totalTexto);

        const QByteArray bytes = lerCaptura();
        const QList<DecodedPrint> docs = PosPrinterDecoder::decodeDocuments(bytes);
        QCOMPARE(docs.size(), 1);
        const DecodedPrint& d = docs.first();
        QCOMPARE(d.fullCuts, 1);
        QCOMPARE(d.partialCuts, 0);
        QVERIFY(d.events.contains(QStringLiteral("reset")));

        const StandardShop& shop = StandardShop::instance();
        QStringList esperado{QString(),
                             QString(),
                             centro(shop.razaoSocial),
                             centro(shop.endereco + ", " + shop.numero),
                             centro("CNPJ:" + DM->CdsEmpresa.field("Cnpj").asString()),
                             kRegua,
                             centro("CUPOM SEM VALOR FISCAL"),
                             kRegua,
                             centro("Controle Nº: " + QString::number(cod)),
                             kRegua,
                             QStringLiteral("<data>"),
                             kRegua,
                             " " + col("CODIGO", 10) + col("DESCRICAO", 14) + col("QTD", 4) +
                                 col("UN", 4) + col("VL.UN", 8) + "VL ITEM",
                             kRegua};
        esperado << linhasItens << kRegua << fim << ("Operador:" + shop.operadorNome)
                 << ("Caixa: " + shop.caixaNome) << kRegua << centro("Obrigado volte sempre")
                 << kRegua << QString() << QString() << QString() << QString() << QString();

        QStringList obtido = d.lines;
        QVERIFY2(obtido.size() == esperado.size(), qPrintable(obtido.join(u'\n')));
        const QRegularExpression data(
            QStringLiteral("^ +Data/Hora: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$"));
        QVERIFY2(data.match(obtido[10]).hasMatch(), qPrintable(obtido[10]));
        QCOMPARE(obtido[10], papel(centro(obtido[10].trimmed())));
        obtido[10] = QStringLiteral("<data>");
        for (int i = 0; i < esperado.size(); ++i) {
            // Item lines are condensed (64 columns on the paper) and go out whole.
            const bool item = i >= 14 && i < 14 + linhasItens.size();
            QCOMPARE(obtido[i], item ? esperado[i] : papel(esperado[i]));
        }

        // Header bold, items condensed.
        QCOMPARE(d.marked[12],
                 QStringLiteral(" <n>") + esperado[12].mid(1) + QStringLiteral("</n>"));
        QCOMPARE(d.marked[14], QStringLiteral("<c>") + linhasItens[0] + QStringLiteral("</c>"));
    }

    // Accented text reaches the printer in CP850: Ç 0x80, Ú 0xE9, Ã 0xC7, º 0xA7.
    void acentosEmCp850() {
        const int cod = novaVenda({{"acucar", 1}});
        QVERIFY(cod > 0);
        Venda::CodPedido = cod;
        Venda::Dinheiro = Venda::Credito = Venda::Cheque = Venda::Outros = Venda::Pix =
            Venda::Troco = 0;
        Venda::Debito = 4.99;
        ImprimirCupom(QStringLiteral("4,99"));
        const QByteArray bytes = lerCaptura();
        QVERIFY(bytes.contains(QByteArray("A\x80\xE9"
                                          "CAR REFINADO UNI\xC7O")));
        QVERIFY(bytes.contains(QByteArray("Controle N\xA7: ")));
        QVERIFY(!bytes.contains(QByteArray("\xC3"))); // no UTF-8 lead byte anywhere
    }

    // A printer that is not there fails at once with an error; nothing is left half open.
    void impressoraAusenteLancaErro() {
        const QString porta = appConfig().impressora.porta;
        appConfig().impressora.porta = dir.filePath(QStringLiteral("sem/impressora/lp0"));
        bool lancou = false;
        try {
            ImprimirCupom(QStringLiteral("80"));
        } catch (const PrinterError&) {
            lancou = true;
        }
        appConfig().impressora.porta = porta;
        QVERIFY(lancou);
    }
};

QTEST_MAIN(TestCupom)
#include "test_cupom.moc"
