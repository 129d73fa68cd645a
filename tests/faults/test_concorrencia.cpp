// Eight tills of one company at once, each a headless till in its own process with its own
// connection, register and cashier, ringing up sales of 1 to 30 items with random means of
// payment. Afterwards every sale each till saw is on the server once, on its register, with its
// items, totals and split; nothing else was sold on those registers; the stock ledger holds
// every item sold once and each product's balance is its ledger; and each register's closing
// totals are its own till's sales (no mix-up between tills, no lost update).
#include "controllers/UCaixaController.h"
#include "data/Call.h"
#include "support/CaixasSimuladas.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QHash>
#include <QtTest>

namespace {

constexpr int kCaixas = 8;
constexpr int kVendas = 20;

ResultData consulta(const QString& sql)
{
    return Call(TestDatabase::instance().adminConnection(), sql).open();
}

Currency dinheiro(const QVariant& v) { return Currency::fromRaw(v.toLongLong()); }

} // namespace

class TestConcorrencia : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM> dm;
    QStringList codigos;
    QHash<QString, qint64> produtoDe; // barcode -> product

private slots:
    void initTestCase()
    {
        const StandardShop& shop = StandardShop::instance();
        dm = shop.makeDataModule();
        TestDatabase& db = TestDatabase::instance();
        // Thirty products by the unit and ten by the box of 6; a few are the hot ones every
        // till sells, which is where lost updates would show.
        for (int i = 0; i < 40; ++i) {
            const QString codigo = QStringLiteral("78990001%1").arg(i, 5, 10, QLatin1Char('0'));
            const bool caixa = i >= 30;
            const qint64 produto = db.createProduct(shop.empresa, QStringLiteral("PRODUTO %1").arg(i),
                                                    1.5 + i * 0.37, 20, codigo,
                                                    caixa ? QStringLiteral("CX") : QStringLiteral("UN"),
                                                    caixa ? 6 : 1);
            produtoDe.insert(codigo, produto);
            codigos << codigo;
            if (i < 4)
                codigos << codigo << codigo << codigo; // hot
        }
    }

    void oitoCaixasAoMesmoTempo()
    {
        CaixasSimuladas frota(kCaixas, codigos);
        double segundos = 0;
        QString erro;
        QVERIFY2(frota.rodar(kVendas, 30, &segundos, &erro, 400), qPrintable(erro));
        qInfo("%d tills x %d sales in %.2f s", kCaixas, kVendas, segundos);

        // Everything the server holds for these registers, in two reads.
        QStringList ids;
        QHash<int, int> caixaDoPedido;
        for (const auto& c : frota.caixas())
            ids << QString::number(c.caixaId);
        const QString nosCaixas = ids.join(u',');
        const ResultData pedidos = consulta(QStringLiteral(
            "SELECT Codigo, CaixaID, Estatus, TotalPedido, Debito, Credito, Dinheiro, Cheque, "
            "Outros, Pix, Troco, EstoqueBaixado FROM pedido_venda WHERE CaixaID IN (%1)").arg(nosCaixas));
        const ResultData itens = consulta(QStringLiteral(
            "SELECT i.CodPedido, i.CodBarras, CAST(i.Quantidade AS DOUBLE), i.Total FROM pedido_item i JOIN "
            "pedido_venda v ON v.Codigo = i.CodPedido WHERE v.CaixaID IN (%1) ORDER BY i.CodPedido, "
            "i.CodItem").arg(nosCaixas));
        QHash<int, QVector<QVariant>> doServidor;
        for (const auto& r : pedidos.rows)
            doServidor.insert(r[0].toInt(), r);
        QHash<int, QStringList> itensDoServidor;
        for (const auto& r : itens.rows)
            itensDoServidor[r[0].toInt()] << QStringLiteral("%1 %2 %3").arg(r[1].toString()).arg(r[2].toDouble()).arg(dinheiro(r[3]).toDecimalText());

        int vistas = 0;
        QHash<QString, qint64> vendidos; // barcode -> base units
        for (const auto& c : frota.caixas()) {
            QCOMPARE(c.vendas.size(), kVendas);
            for (const auto& v : c.vendas) {
                ++vistas;
                QVERIFY2(doServidor.contains(v.pedido), qPrintable(QString::number(v.pedido)));
                const auto& p = doServidor[v.pedido];
                QCOMPARE(p[1].toInt(), c.caixaId);
                QCOMPARE(p[2].toString(), QStringLiteral("FINALIZADO"));
                QCOMPARE(p[11].toInt(), 1);
                QCOMPARE(dinheiro(p[3]), Currency::fromDouble(v.total));
                const Currency split[] = {v.debito, v.credito, v.dinheiro, v.cheque, v.outros, v.pix, v.troco};
                for (int k = 0; k < 7; ++k)
                    QCOMPARE(dinheiro(p[4 + k]), split[k]);
                QStringList viu;
                Currency soma;
                for (const auto& i : v.itens) {
                    viu << QStringLiteral("%1 %2 %3").arg(i.codBarras).arg(i.quantidade).arg(i.total.toDecimalText());
                    soma += i.total;
                    vendidos[i.codBarras] += i.quantidade;
                }
                QCOMPARE(itensDoServidor.value(v.pedido), viu);
                QCOMPARE(soma, Currency::fromDouble(v.total)); // the running total the till showed
            }
        }
        QCOMPARE(int(pedidos.rows.size()), vistas); // nothing lost, nothing extra, nothing left open

        // The ledger: every item once, and each product's balance is its ledger.
        QCOMPARE(consulta(QStringLiteral("SELECT COUNT(*) FROM estoque_movimento e JOIN pedido_venda v ON "
                                         "v.Codigo = e.CodPedido WHERE v.CaixaID IN (%1)").arg(nosCaixas))
                     .rows[0][0].toLongLong(),
                 qint64(itens.rows.size()));
        for (auto it = vendidos.cbegin(); it != vendidos.cend(); ++it) {
            const ResultData r = consulta(QStringLiteral(
                "SELECT CAST(p.EstoqueAtual AS DOUBLE), (SELECT CAST(COALESCE(SUM(e.Quantidade), 0) AS DOUBLE) FROM estoque_movimento e "
                "WHERE e.Produto = p.Codigo) FROM produto p WHERE p.Codigo = %1").arg(produtoDe.value(it.key())));
            QCOMPARE(r.rows[0][0].toDouble(), double(-it.value()));
            QCOMPARE(r.rows[0][1].toDouble(), double(-it.value()));
        }

        // Each register's closing: the server's totals are its own till's sales.
        for (const auto& c : frota.caixas()) {
            double deb = 0, cred = 0, din = 0, pix = 0, troco = 0;
            for (const auto& v : c.vendas) {
                deb += v.debito.toDouble();
                cred += v.credito.toDouble();
                din += v.dinheiro.toDouble();
                pix += v.pix.toDouble();
                troco += v.troco.toDouble();
            }
            TCaixaController f;
            TCaixaModel& m = f.CaixaModel();
            m.CaixaId = c.caixaId;
            QVERIFY(f.ResumoFinanceiro());
            QVERIFY(qAbs(m.Debito - deb) < 1e-6 && qAbs(m.Credito - cred) < 1e-6);
            QVERIFY(qAbs(m.Dinheiro - din) < 1e-6 && qAbs(m.Pix - pix) < 1e-6);
            QVERIFY(qAbs(m.Troco - troco) < 1e-6);
            m.ValorFinal = m.Dinheiro + m.Debito + m.Credito + m.Pix + m.Outros - (m.Sangria + m.Troco);
            QVERIFY(f.FecharCaixa());
            const ResultData fechado = consulta(QStringLiteral(
                "SELECT SistemaDebito, SistemaCredito, SistemaDinheiro, SistemaPix, SistemaTroco FROM "
                "caixa_movimento WHERE CaixaID = %1 AND DataFechamento IS NOT NULL").arg(c.caixaId));
            QCOMPARE(fechado.rows.size(), 1);
            const double esperado[] = {deb, cred, din, pix, troco};
            for (int k = 0; k < 5; ++k)
                QVERIFY2(qAbs(fechado.rows[0][k].toDouble() - esperado[k]) < 1e-6, qPrintable(QString::number(k)));
        }
    }
};

QTEST_GUILESS_MAIN(TestConcorrencia)
#include "test_concorrencia.moc"
