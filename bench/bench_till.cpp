// Till ring-up and sale-start costs through the real controllers against the private server,
// with a shop-sized catalogue and sales history. Prints median and p99 (µs) and the ratios:
//   ring-up / its three calls' floor (three one-row calls with the tenant check) (target <= 2)
//   ring-up / SELECT 1 round trip   (target <= 4)
//   item 200 / item 1               (target <= 1.1)
//   sale start with history / empty (target <= 1.2)
// Run: ./test once (builds and leaves var/test-mysql), then
//   scripts/db start var/test-mysql && TILVAR_TEST_DBDIR=$PWD/var/test-mysql build/bin/bench_till
#include "controllers/UCaixaController.h"
#include "controllers/UPedidoVendaController.h"
#include "data/Call.h"
#include "data/DataModule.h"
#include "support/CaixaSimulada.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Stats {
    double median = 0, p99 = 0;
};

Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))]; };
    return {at(0.5), at(0.99)};
}

double micros(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1000.0;
}

void print(const char* what, const Stats& s, int n)
{
    std::printf("%-34s median %8.1f us   p99 %8.1f us   (n=%d)\n", what, s.median, s.p99, n);
}

const QString kBarcode = QStringLiteral("7890000000017");

// The second register's till: its own cashier on its own connection (a sale is written only by
// the session of its register's operator). DM points to it while a NaSegunda lives.
TDM* g_segunda = nullptr;
const QString kSegundoOperador = QStringLiteral("CAIXA2");
const QString kSegundaSenha = QStringLiteral("caixa2pw");

struct NaSegunda {
    TDM* antes = DM;
    NaSegunda() { DM = g_segunda; }
    ~NaSegunda() { DM = antes; }
};

// Starts a sale as the till does (create, then take the last open order of this connection).
int startSale(int caixa = StandardShop::instance().caixaId)
{
    TPedidoVendaController c;
    auto& m = c.PedidoVendaModel();
    m.Vendedor = StandardShop::instance().operadorId;
    m.Caixa = caixa;
    if (!c.Inserir() || !c.ConsultaPedidos() || !DM->CdsPedidoVenda.last())
        qFatal("sale start failed");
    return DM->CdsPedidoVenda.field(QStringLiteral("Codigo")).asInteger();
}

// A cancellation needs the supervisor's consent on the till's connection: the manager logs in
// there, then the cashier again (outside every measured span).
void supervisor()
{
    const StandardShop& shop = StandardShop::instance();
    shop.loginAsManager(*DM);
    if (DM == g_segunda)
        shop.loginAs(*DM, kSegundoOperador, kSegundaSenha);
    else
        shop.loginAsCashier(*DM);
}

void cancelSale(int pedido)
{
    supervisor();
    TPedidoVendaController c;
    c.PedidoVendaModel().CodPedido = pedido;
    c.PedidoVendaModel().MotivoCancelamento = QStringLiteral("BENCH");
    if (!c.Excluir())
        qFatal("cancel failed");
}

// One item as the till rings it up: barcode lookup, insert, read-back of the item list.
void ringUp(int pedido, const QString& barcode)
{
    TPedidoVendaController c;
    auto& m = c.PedidoVendaModel();
    m.CodBarras = barcode;
    if (!c.ConsultaProdutoVenda())
        qFatal("barcode not found");
    CaixaSimulada::preencherItem(m, pedido, 1);
    if (!c.InserirItem() || !c.ConsultaItem())
        qFatal("ring-up failed");
}

void removeLastItem(int pedido)
{
    supervisor();
    TPedidoVendaController c;
    c.PedidoVendaModel().CodPedido = pedido;
    c.PedidoVendaModel().CodItem = DM->CdsItemPedido.rowCount() > 0
                                       ? (DM->CdsItemPedido.last(), DM->CdsItemPedido.field(QStringLiteral("CodItem")).asInteger())
                                       : 0;
    if (!c.ExcluirItem())
        qFatal("item removal failed");
}

std::vector<double> measureSaleStart(int n)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i) {
        int pedido = 0;
        v.push_back(micros([&] { pedido = startSale(); }));
        cancelSale(pedido); // keeps this connection's open-order list at one
    }
    return v;
}

void seedHistory(TestDatabase& fixture, int empresa, int caixa)
{
    QElapsedTimer t;
    t.start();
    // Bulk statements outlast the normal read time-out: a connection of its own.
    ConnectionSettings s = fixture.admin();
    s.readTimeout = s.writeTimeout = 1800;
    Connection db(s);
    db.open();
    db.execute(QStringLiteral("SET SESSION foreign_key_checks = 0, unique_checks = 0"));
    db.execute(QStringLiteral(
        "INSERT INTO produto (CodEmpresa, Descricao, Custo, Margem) "
        "SELECT %1, CONCAT('PRODUTO ', seq), 1 + (seq MOD 50), 30 FROM seq_1_to_100000").arg(empresa));
    db.execute(QStringLiteral(
        "INSERT INTO embalagem (CodEmpresa, Produto, CodigoBarras, Embalagem, Fator) "
        "SELECT p.CodEmpresa, p.Codigo, CONCAT('789', LPAD(p.Codigo, 9, '0'), k.seq), "
        "IF(k.seq = 1, 'UN', 'CX'), IF(k.seq = 1, 1, 12) "
        "FROM produto p JOIN seq_1_to_2 k WHERE p.CodEmpresa = %1 AND p.Descricao LIKE 'PRODUTO %'").arg(empresa));
    db.execute(QStringLiteral(
        "INSERT INTO caixa_movimento (CodEmpresa, CaixaID, ValorInicial, DataHoraMovimento, "
        "DataFechamento, TipoMovimento) VALUES (%1, %2, 100, NOW() - INTERVAL 400 DAY, "
        "NOW() - INTERVAL 1 DAY, 'FECHADO')").arg(empresa).arg(caixa));
    db.execute(QStringLiteral(
        "INSERT INTO pedido_venda (CodEmpresa, CaixaID, MovimentoID, Data, TotalPedido, Dinheiro, "
        "Estatus, UltimoItem, EstoqueBaixado, ConexaoID) "
        "SELECT %1, %2, (SELECT MAX(MovimentoID) FROM caixa_movimento WHERE DataFechamento IS NOT NULL), "
        "NOW() - INTERVAL (seq MOD 365) DAY, 50, 50, 'FINALIZADO', 10, 1, seq FROM seq_1_to_100000")
                    .arg(empresa).arg(caixa));
    db.execute(QStringLiteral(
        "INSERT INTO pedido_item (CodPedido, CodItem, CodEmpresa, Produto, Quantidade, QuantTela, "
        "ValorUnitario, Total) "
        "SELECT v.Codigo, k.seq, %1, (SELECT MIN(Codigo) FROM produto WHERE CodEmpresa = %1) + ((v.Codigo * 7 + k.seq) MOD 100000), "
        "1, 1, 5, 5 FROM pedido_venda v JOIN seq_1_to_10 k WHERE v.Estatus = 'FINALIZADO' AND v.CodEmpresa = %1")
                    .arg(empresa));
    std::printf("seeded 100000 products, 200000 packagings, 100000 sales, 1000000 items in %.1f s\n",
                double(t.elapsed()) / 1000.0);
    // The seeding's pages go to disk before anything is measured, so that its background
    // writing does not slow the first figures down.
    db.execute(QStringLiteral("SET GLOBAL innodb_max_dirty_pages_pct = 0"));
    for (int i = 0; i < 600; ++i) {
        const ResultData r = Call(db, QStringLiteral("SHOW GLOBAL STATUS LIKE 'Innodb_buffer_pool_pages_dirty'")).open();
        if (r.rows.isEmpty() || r.rows[0][1].toLongLong() < 100)
            break;
        QThread::msleep(200);
    }
    db.execute(QStringLiteral("SET GLOBAL innodb_max_dirty_pages_pct = 90"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    auto& db = TestDatabase::instance();
    auto& shop = StandardShop::instance();
    auto dm = shop.makeDataModule();
    shop.loginAsManager(*dm); // the manager opens the registers; the cashier rings up
    db.createProduct(shop.empresa, QStringLiteral("ARROZ TIPO 1 5KG"), 18.9, 35, kBarcode);

    TCaixaController caixa;
    caixa.CaixaModel().CaixaId = shop.caixaId;
    caixa.CaixaModel().CodFunc = shop.operadorId;
    caixa.CaixaModel().ValorInicial = 150;
    if (!caixa.AbrirCaixa())
        qFatal("could not open the register");
    const int segundoCaixa = db.createRegister(shop.empresa, QStringLiteral("CAIXA 02"));
    TCaixaController segundo;
    segundo.CaixaModel().CaixaId = segundoCaixa;
    segundo.CaixaModel().CodFunc = shop.operadorId;
    segundo.CaixaModel().ValorInicial = 150;
    if (!segundo.AbrirCaixa())
        qFatal("could not open the second register");
    db.createUser(shop.empresa, kSegundoOperador, kSegundaSenha, false, segundoCaixa);
    auto dmSegunda = shop.makeDataModule(); // DM points to it now
    shop.loginAs(*dmSegunda, kSegundoOperador, kSegundaSenha);
    g_segunda = dmSegunda.get();
    DM = dm.get();
    shop.loginAsCashier(*dm);

    // A shop's server keeps its working set in memory: the buffer pool is sized for the seeded
    // history (the default 128 MiB would measure the disk's reads instead).
    db.adminExec(QStringLiteral("SET GLOBAL innodb_buffer_pool_size = 1073741824"));
    for (int i = 0; i < 300; ++i) {
        const ResultData r = Call(db.adminConnection(), QStringLiteral(
            "SHOW GLOBAL STATUS LIKE 'Innodb_buffer_pool_resize_status'")).open();
        if (r.rows.isEmpty() || !r.rows[0][1].toString().contains(QStringLiteral("progress")))
            break;
        QThread::msleep(100);
    }
    std::printf("innodb_buffer_pool_size %s\n", qPrintable(Call(db.adminConnection(), QStringLiteral(
        "SELECT @@innodb_buffer_pool_size")).open().rows[0][0].toString()));

    constexpr int kRuns = 300;
    std::vector<double> rt;
    for (int i = 0; i < 3000; ++i)
        rt.push_back(micros([&] { dm->Conn.selectOne(); }));
    const Stats roundTrip = stats(rt);

    // Floor of the call layer: a cached prepared CALL of a procedure that returns one row
    // without touching a table, and the same with the tenant check every procedure runs first.
    db.createRoutine(QStringLiteral("bench_UmaLinha"),
                     QStringLiteral("CREATE PROCEDURE bench_UmaLinha(IN p_x INT) SELECT p_x AS x"));
    db.createRoutine(QStringLiteral("bench_ComTenant"),
                     QStringLiteral("CREATE PROCEDURE bench_ComTenant(IN p_e INT, IN p_c VARCHAR(100)) "
                                    "BEGIN CALL VerificaEmpresa(p_e, p_c); SELECT p_e AS x; END"));
    const std::function<void()> tenantCall = [&] {
        Call q(dm->Conn, QStringLiteral("CALL bench_ComTenant(:e,:c)"));
        q.setInt(QStringLiteral("e"), dm->codEmpresa());
        q.setString(QStringLiteral("c"), dm->cnpj());
        q.open();
    };
    std::vector<double> bare, tenantOnly;
    for (int i = 0; i < 3000; ++i) {
        bare.push_back(micros([&] {
            Call q(dm->Conn, QStringLiteral("CALL bench_UmaLinha(:x)"));
            q.setInt(QStringLiteral("x"), i);
            q.open();
        }));
        tenantOnly.push_back(micros(tenantCall));
    }

    // Each figure is taken twice: with the server flushing its log to disk at every commit (as a
    // shop's server should run) and with the log flushed once a second, which shows what the
    // program and the procedures cost apart from this machine's disk.
    struct Mode {
        const char* name;
        int flush;
        Stats startEmpty, startHistory, item1, item200, lookup, insert, readBack, floor;
    };
    Mode modes[] = {{"log flushed at every commit", 1, {}, {}, {}, {}, {}, {}, {}, {}},
                    {"log flushed once a second", 2, {}, {}, {}, {}, {}, {}, {}, {}}};
    auto setFlush = [&](int v) {
        db.adminExec(QStringLiteral("SET GLOBAL innodb_flush_log_at_trx_commit = %1").arg(v));
    };

    for (Mode& m : modes) {
        setFlush(m.flush);
        measureSaleStart(20); // warm-up: statement cache, buffer pool
        m.startEmpty = stats(measureSaleStart(kRuns));
    }
    setFlush(1);
    seedHistory(db, shop.empresa, shop.caixaId);

    for (Mode& m : modes) {
        setFlush(m.flush);
        measureSaleStart(20);
        m.startHistory = stats(measureSaleStart(kRuns));

        // Item 1: the first item of a fresh sale; item 200: the 200th item of a long sale (on
        // the second register: a register serves one sale at a time). The two, and the floor of
        // the call layer, are taken in turn, so that they meet the same conditions.
        int longSale = 0;
        {
            NaSegunda segunda;
            longSale = startSale(segundoCaixa);
            for (int i = 1; i < 200; ++i)
                ringUp(longSale, QStringLiteral("789%1%2").arg(i * 37, 9, 10, QLatin1Char('0')).arg(1 + i % 2));
        }
        std::vector<double> first, at200, floor;
        for (int i = 0; i < kRuns; ++i) {
            floor.push_back(micros(tenantCall));
            const int pedido = startSale();
            first.push_back(micros([&] { ringUp(pedido, kBarcode); }));
            cancelSale(pedido);
            NaSegunda segunda;
            at200.push_back(micros([&] { ringUp(longSale, kBarcode); }));
            removeLastItem(longSale);
        }
        {
            NaSegunda segunda;
            cancelSale(longSale);
        }
        m.item1 = stats(first);
        m.item200 = stats(at200);
        m.floor = stats(floor);

        // Where a ring-up's time goes: each of its three calls alone (list of 1..300 rows).
        std::vector<double> lookup, insert, readBack;
        const int pedido = startSale();
        for (int i = 0; i < kRuns; ++i) {
            TPedidoVendaController c;
            auto& pm = c.PedidoVendaModel();
            pm.CodBarras = kBarcode;
            lookup.push_back(micros([&] { c.ConsultaProdutoVenda(); }));
            pm.CodPedido = pedido;
            pm.Produto = pm.CodPro;
            pm.QuantTela = pm.Quantidade = 1;
            pm.ValorUnitario = pm.Total = pm.PrecoVenda;
            insert.push_back(micros([&] { c.InserirItem(); }));
            readBack.push_back(micros([&] { c.ConsultaItem(); }));
        }
        cancelSale(pedido);
        m.lookup = stats(lookup);
        m.insert = stats(insert);
        m.readBack = stats(readBack);
    }
    setFlush(1);

    std::printf("\n");
    print("SELECT 1 round trip", roundTrip, int(rt.size()));
    print("CALL of a one-row procedure", stats(bare), int(bare.size()));
    print("  the same with the tenant check", stats(tenantOnly), int(tenantOnly.size()));
    for (const Mode& m : modes) {
        std::printf("\n-- %s --\n", m.name);
        print("sale start, empty database", m.startEmpty, kRuns);
        print("sale start, 1M items of history", m.startHistory, kRuns);
        print("ring-up, item 1", m.item1, kRuns);
        print("ring-up, item 200", m.item200, kRuns);
        print("  barcode lookup", m.lookup, kRuns);
        print("  item insert (one commit)", m.insert, kRuns);
        print("  item list read-back", m.readBack, kRuns);
        print("tenant-checked call, in turn", m.floor, kRuns);
        std::printf("ratios (medians):\n");
        std::printf("  ring-up item 1 / 3 tenant calls  %6.2f  (target <= 2)\n",
                    m.item1.median / (3 * m.floor.median));
        std::printf("  ring-up item 1 / round trip      %6.2f  (target <= 4)\n", m.item1.median / roundTrip.median);
        std::printf("  item 200 / item 1                %6.2f  (target <= 1.1)\n", m.item200.median / m.item1.median);
        std::printf("  sale start history / empty       %6.2f  (target <= 1.2)\n", m.startHistory.median / m.startEmpty.median);
    }
    return 0;
}
