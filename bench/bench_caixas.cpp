// Tills at once: one headless till, then eight (each its own process, connection, register and
// cashier), ringing up N sales each (default 1000) of 1-30 items with random means of payment,
// through the real controllers; prints sales and items per second and the ratio eight / one,
// which shows whether the server's group commit carries eight tills. Also the ring-up of one item
// (barcode lookup, insert, read-back of the list) as median and p99, to compare servers.
// The server is the one in TILVAR_TEST_DBDIR: a single server or a cluster's folder.
//   scripts/db start var/bench-mysql
//   TILVAR_TEST_DBDIR=$PWD/var/bench-mysql build/bin/bench_caixas [SALES]
//   scripts/db cluster start var/bench-cluster
//   TILVAR_TEST_DBDIR=$PWD/var/bench-cluster build/bin/bench_caixas [SALES]
#include "controllers/UCaixaController.h"
#include "controllers/UPedidoVendaController.h"
#include "data/Call.h"
#include "data/DataModule.h"
#include "pos/ConferenciaVenda.h"
#include "support/CaixaSimulada.h"
#include "support/CaixasSimuladas.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QString variavel(const QString& nome)
{
    const ResultData r = Call(TestDatabase::instance().adminConnection(),
                              QStringLiteral("SHOW GLOBAL VARIABLES LIKE '%1'").arg(nome))
                             .open();
    return r.rows.isEmpty() ? QString() : r.rows[0][1].toString();
}

QString estado(const QString& nome)
{
    const ResultData r = Call(TestDatabase::instance().adminConnection(),
                              QStringLiteral("SHOW GLOBAL STATUS LIKE '%1'").arg(nome))
                             .open();
    return r.rows.isEmpty() ? QStringLiteral("-") : r.rows[0][1].toString();
}

// Ring-ups of items 1..30 of sales, as the till makes them; microseconds each.
std::vector<double> ringUps(int vezes, const QStringList& codigos)
{
    const StandardShop& shop = StandardShop::instance();
    std::vector<double> v;
    int pedido = 0;
    for (int i = 0; i < vezes; ++i) {
        if (i % 30 == 0) {
            TPedidoVendaController c;
            c.PedidoVendaModel().Vendedor = shop.operadorId;
            c.PedidoVendaModel().Caixa = shop.caixaId;
            if (!c.Inserir() || !c.ConsultaPedidos()
                || !ConferenciaVenda::localizarVendaIniciada(shop.operadorId, shop.caixaId))
                qFatal("sale start failed");
            pedido = DM->CdsPedidoVenda.field(QStringLiteral("Codigo")).asInteger();
        }
        QElapsedTimer t;
        t.start();
        TPedidoVendaController c;
        TPedidoVendaModel& m = c.PedidoVendaModel();
        m.CodBarras = codigos[i % codigos.size()];
        if (!c.ConsultaProdutoVenda())
            qFatal("barcode not found");
        CaixaSimulada::preencherItem(m, pedido, 1);
        if (!ConferenciaVenda::registrarItem(c).gravado)
            qFatal("ring-up failed");
        v.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    return v;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int vendas = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    TestDatabase& db = TestDatabase::instance();
    const StandardShop& shop = StandardShop::instance();
    auto dm = shop.makeDataModule();
    QStringList codigos;
    for (int i = 0; i < 40; ++i) {
        const QString codigo = QStringLiteral("78990002%1").arg(i, 5, 10, QLatin1Char('0'));
        db.createProduct(shop.empresa, QStringLiteral("PRODUTO %1").arg(i), 1.5 + i * 0.37, 20, codigo,
                         i >= 30 ? QStringLiteral("CX") : QStringLiteral("UN"), i >= 30 ? 6 : 1);
        codigos << codigo;
    }
    const QString nos = estado(QStringLiteral("wsrep_cluster_size"));
    std::printf("server: %s, innodb_flush_log_at_trx_commit=%s\n",
                nos == u"-" || nos == u"0" ? "single server" : qPrintable(QStringLiteral("Galera cluster of %1 nodes").arg(nos)),
                qPrintable(variavel(QStringLiteral("innodb_flush_log_at_trx_commit"))));

    TCaixaController abre;
    abre.CaixaModel().CaixaId = shop.caixaId;
    abre.CaixaModel().CodFunc = shop.operadorId;
    abre.CaixaModel().ValorInicial = 100;
    if (!abre.AbrirCaixa())
        qFatal("could not open the register");
    ringUps(60, codigos); // warm-up
    std::vector<double> r = ringUps(600, codigos);
    std::sort(r.begin(), r.end());
    std::printf("ring-up of one item (items 1-30)   median %8.1f us   p99 %8.1f us   (n=%d)\n",
                r[r.size() / 2], r[r.size() * 99 / 100], int(r.size()));
    std::fflush(stdout);

    const QString antes = estado(QStringLiteral("wsrep_local_cert_failures"));
    double um = 0, oito = 0;
    QString erro;
    auto itens = [](CaixasSimuladas& f) {
        qint64 n = 0;
        for (const auto& c : f.caixas())
            for (const auto& v : c.vendas)
                n += v.itens.size();
        return n;
    };
    CaixasSimuladas umaCaixa(1, codigos, QStringLiteral("UM"));
    if (!umaCaixa.rodar(vendas, 30, &um, &erro, 7200))
        qFatal("one till: %s", qPrintable(erro));
    std::printf("one till:    %6d sales in %7.1f s: %7.1f sales/s, %8.1f items/s\n", vendas, um,
                vendas / um, double(itens(umaCaixa)) / um);
    std::fflush(stdout);
    CaixasSimuladas oitoCaixas(8, codigos, QStringLiteral("OITO"));
    if (!oitoCaixas.rodar(vendas, 30, &oito, &erro, 7200))
        qFatal("eight tills: %s", qPrintable(erro));
    std::printf("eight tills: %6d sales in %7.1f s: %7.1f sales/s, %8.1f items/s\n", 8 * vendas, oito,
                8 * vendas / oito, double(itens(oitoCaixas)) / oito);
    std::printf("eight / one (sales per second)     %6.2f\n", (8 * vendas / oito) / (vendas / um));
    if (nos != u"-" && nos != u"0")
        std::printf("certification failures on node 1 during the runs: %lld\n",
                    estado(QStringLiteral("wsrep_local_cert_failures")).toLongLong() - antes.toLongLong());
    return 0;
}
