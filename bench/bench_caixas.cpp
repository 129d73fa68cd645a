// Tills at once: one headless till, then eight (each its own process, connection, register and
// cashier), ringing up N sales each (default 1000) of 1-30 items with random means of payment,
// through the real controllers; prints sales and items per second and the ratio eight / one,
// which shows whether the server's group commit carries eight tills. Also the ring-up of one item
// (barcode lookup, insert, read-back of the list) as median and p99, to compare servers.
// What limits the tills is printed too: the server's and the tills' CPU time per sale (from
// /proc and the children's rusage), the commits per second and the log's flushes, the row-lock
// waits (InnoDB's counters), and the ceiling the machine's cores allow (cores / CPU s per sale).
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
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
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

// CPU seconds (user + system) of a process, from /proc/PID/stat; 0 when unreadable.
double cpuDoProcesso(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray linha = f.readAll();
    const QList<QByteArray> campos = linha.mid(linha.lastIndexOf(')') + 2).split(' ');
    if (campos.size() < 13)
        return 0;
    return (campos[11].toDouble() + campos[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// The single server's pid (its folder's pid file); 0 for a cluster or when not found.
qint64 pidDoServidor()
{
    QFile f(TestDatabase::instance().dbDir() + QStringLiteral("/mysqld.pid"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

double cpuDosFilhos()
{
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// Server and client counters around one run, printed per sale and per second.
struct Medida {
    double servidor = 0, caixas = 0;
    qint64 commits = 0, fsyncs = 0, esperas = 0, esperaMs = 0;
    static Medida agora(qint64 pid)
    {
        Medida m;
        m.servidor = cpuDoProcesso(pid);
        m.caixas = cpuDosFilhos();
        m.commits = estado(QStringLiteral("Handler_commit")).toLongLong();
        m.fsyncs = estado(QStringLiteral("Innodb_data_fsyncs")).toLongLong();
        m.esperas = estado(QStringLiteral("Innodb_row_lock_waits")).toLongLong();
        m.esperaMs = estado(QStringLiteral("Innodb_row_lock_time")).toLongLong();
        return m;
    }
};

// Prints what one run cost; returns the CPU seconds per sale (server + tills).
double imprimirCusto(const char* nome, const Medida& a, const Medida& b, int vendas, double s,
                     qint64 pid)
{
    const double servidor = (b.servidor - a.servidor) / vendas * 1000;
    const double caixas = (b.caixas - a.caixas) / vendas * 1000;
    std::printf("  %s: CPU per sale: server %.2f ms%s, tills %.2f ms; commits %.0f/s, fsyncs "
                "%.0f/s; row-lock waits %lld (%lld ms in all)\n",
                nome, servidor, pid > 0 ? "" : " (not measured: no local pid)", caixas,
                double(b.commits - a.commits) / s, double(b.fsyncs - a.fsyncs) / s,
                b.esperas - a.esperas, b.esperaMs - a.esperaMs);
    return (servidor + caixas) / 1000;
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

    // The manager opens the cashier's register; the cashier rings up.
    if (!shop.abrirCaixaDoOperador(*dm))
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
    const qint64 pid = pidDoServidor();
    CaixasSimuladas umaCaixa(1, codigos, QStringLiteral("UM"));
    const Medida a1 = Medida::agora(pid);
    if (!umaCaixa.rodar(vendas, 30, &um, &erro, 7200))
        qFatal("one till: %s", qPrintable(erro));
    const Medida b1 = Medida::agora(pid);
    std::printf("one till:    %6d sales in %7.1f s: %7.1f sales/s, %8.1f items/s\n", vendas, um,
                vendas / um, double(itens(umaCaixa)) / um);
    imprimirCusto("one till", a1, b1, vendas, um, pid);
    std::fflush(stdout);
    CaixasSimuladas oitoCaixas(8, codigos, QStringLiteral("OITO"));
    const Medida a8 = Medida::agora(pid);
    if (!oitoCaixas.rodar(vendas, 30, &oito, &erro, 7200))
        qFatal("eight tills: %s", qPrintable(erro));
    const Medida b8 = Medida::agora(pid);
    std::printf("eight tills: %6d sales in %7.1f s: %7.1f sales/s, %8.1f items/s\n", 8 * vendas, oito,
                8 * vendas / oito, double(itens(oitoCaixas)) / oito);
    const double custo = imprimirCusto("eight tills", a8, b8, 8 * vendas, oito, pid);
    // Whether the tills ran side by side: each till's own time for its sales.
    QStringList tempos;
    for (const auto& c : oitoCaixas.caixas())
        tempos << QString::number(c.segundos, 'f', 1);
    std::printf("  each till's own time (s): %s\n", qPrintable(tempos.join(QStringLiteral(", "))));
    const double razao = (8 * vendas / oito) / (vendas / um);
    std::printf("eight / one (sales per second)     %6.2f   (target >= 6 where the cores allow)\n",
                razao);
    if (pid > 0 && custo > 0) {
        const unsigned nucleos = std::max(1u, std::thread::hardware_concurrency());
        const double teto = nucleos / custo;
        std::printf("CPU-bound ceiling of this machine: %u cores / %.2f ms per sale = %.1f sales/s; "
                    "eight tills reach %.0f %% of it (target >= 85 %%)\n",
                    nucleos, custo * 1000, teto, 100 * (8 * vendas / oito) / teto);
    }
    if (nos != u"-" && nos != u"0")
        std::printf("certification failures on node 1 during the runs: %lld\n",
                    estado(QStringLiteral("wsrep_local_cert_failures")).toLongLong() - antes.toLongLong());
    return 0;
}
