// The shop on a Galera cluster of three nodes (scripts/db cluster): the workstation's
// [Banco] Servidor lists the nodes. A till on node 1 rings up items; node 1 is killed with
// SIGKILL; the till goes on with node 2 under the same sale number and finishes the sale. Node 1
// is brought back and catches up; every node then holds the same sale once, with its items,
// payment and stock write-off. Also: eight headless tills on the cluster at once, the nodes
// agreeing afterwards.
#include "kit/Session.h"
#include "controllers/UCaixaController.h"
#include "data/Call.h"
#include "data/DbError.h"
#include "platform/AppConfig.h"
#include "platform/ScriptedDialogs.h"
#include "pos/EstadoVenda.h"
#include "pos/UPedido.h"
#include "pos/UTipoPagamento.h"
#include "support/CaixasSimuladas.h"
#include "support/ServidorPrivado.h"
#include "support/Modais.h"
#include "support/StandardShop.h"
#include "support/TestDatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

using Button = Dialogs::Button;

const QString kCodigos[] = {QStringLiteral("7891000200016"), QStringLiteral("7891000200023"),
                            QStringLiteral("7891000200030")};

// The cluster of this test: a static made before TestDatabase's, so it stops after that one has
// dropped its database.
ClusterPrivado& clusterDoTeste()
{
    static ClusterPrivado c;
    return c;
}

// One text describing what a node holds for a sale: status, split, items, ledger rows.
QString retrato(int no, int pedido)
{
    Connection c(clusterDoTeste().adminNo(no));
    c.open();
    QStringList partes;
    auto ler = [&](const QString& sql) {
        const ResultData r = Call(c, sql.arg(pedido)).open();
        for (const auto& linha : r.rows) {
            QStringList campos;
            for (const QVariant& v : linha)
                campos << v.toString();
            partes << campos.join(u'|');
        }
    };
    ler(QStringLiteral("SELECT COUNT(*) FROM pedido_venda WHERE Codigo = %1"));
    ler(QStringLiteral("SELECT Estatus, TotalPedido, Debito, EstoqueBaixado FROM pedido_venda WHERE Codigo = %1"));
    ler(QStringLiteral("SELECT CodItem, CodBarras, Quantidade, Total FROM pedido_item WHERE CodPedido = %1 ORDER BY CodItem"));
    ler(QStringLiteral("SELECT Produto, Quantidade, SaldoApos FROM estoque_movimento WHERE CodPedido = %1 ORDER BY CodItem"));
    return partes.join(u'\n');
}

} // namespace

class TestCluster : public QObject {
    Q_OBJECT
    ClusterPrivado* cluster = nullptr;
    std::unique_ptr<TDM> dm;
    ScriptedDialogs dlg;

private slots:
    void initTestCase()
    {
        cluster = &clusterDoTeste();
        cluster->usarNosTestes();
        const StandardShop& shop = StandardShop::instance();
        dm = shop.makeDataModule();
        QCOMPARE(DM->Conn.settings().endpoints().size(), 3);
        QCOMPARE(DM->Conn.server(), QStringLiteral("127.0.0.1:%1").arg(cluster->porta(1)));
        TestDatabase& db = TestDatabase::instance();
        for (int i = 0; i < 3; ++i)
            db.createProduct(shop.empresa, QStringLiteral("PRODUTO %1").arg(i), 3 + i, 10, kCodigos[i]);
        appConfig().impressora.porta = QStringLiteral("file:/dev/null");
    }

    void cleanupTestCase() { dm.reset(); }

    // scripts/db leaves no client option file behind (each held the admin account's password):
    // the cluster's status asks every node through the client, from subshells, and the client
    // of "sql" runs in the script itself. The temporary folder stays as it was.
    void scriptsNaoDeixamArquivosDeOpcoes()
    {
        QTemporaryDir tmp;
        const auto arquivos = [&] {
            return QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size();
        };
        const auto rodar = [&](const QStringList& args) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("TMPDIR"), tmp.path());
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(QDir(TestDatabase::instance().sourceDir()).filePath(QStringLiteral("scripts/db")), args);
            QVERIFY(p.waitForFinished(60000));
            QVERIFY2(p.exitCode() == 0, qPrintable(QString::fromLocal8Bit(p.readAll())));
        };
        rodar({QStringLiteral("cluster"), QStringLiteral("status"), cluster->pasta()});
        QCOMPARE(arquivos(), 0);
        rodar({QStringLiteral("sql"), cluster->pasta(),
               QStringLiteral("--database=") + TestDatabase::instance().database(),
               QStringLiteral("-e"), QStringLiteral("SELECT 1")});
        QCOMPARE(arquivos(), 0);
    }

    void tillGoesOnWhenItsNodeDies()
    {
        const StandardShop& shop = StandardShop::instance();
        QVERIFY(shop.abrirCaixaDoOperador(*dm, 100));
        TFrmPedido frm;
        FrmPedido = &frm;
        frm.Timer2->stop();
        frm.show();
        frm.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frm));
        auto passar = [&](const QString& codigo) {
            frm.EdtCodBarras->setFocus();
            frm.EdtCodBarras->selectAll();
            QTest::keyClicks(frm.EdtCodBarras, codigo);
            QTest::keyClick(frm.EdtCodBarras, Qt::Key_Return);
        };
        QTest::keyClick(alvo(&frm), Qt::Key_F2);
        QVERIFY(frm.BtnPagamento->isEnabled());
        const int pedido = frm.EdtCodigo->text().toInt();
        passar(kCodigos[0]);
        passar(kCodigos[1]);
        QCOMPARE(DM->CdsItemPedido.rowCount(), 2);
        QCOMPARE(DM->Conn.server(), QStringLiteral("127.0.0.1:%1").arg(cluster->porta(1)));

        cluster->matar(1);
        passar(kCodigos[2]);
        QVERIFY2(dlg.expectNone(), qPrintable(dlg.describe()));
        QCOMPARE(DM->Conn.server(), QStringLiteral("127.0.0.1:%1").arg(cluster->porta(2)));
        QCOMPARE(DM->CdsItemPedido.rowCount(), 3);
        QCOMPARE(frm.EdtCodigo->text().toInt(), pedido);

        dlg.queueAsk(Button::No);
        {
            Modais modais({[](QWidget* m) {
                auto* w = qobject_cast<TFrmTipoPagamento*>(m);
                QVERIFY2(w, "a janela de pagamento era esperada");
                QTest::keyClick(alvo(w), Qt::Key_F5);
            }});
            frm.activateWindow();
            QTest::keyClick(alvo(&frm), Qt::Key_F7);
            QCOMPARE(modais.pendentes(), 0);
        }
        QCOMPARE(frm.PnPesquisar->text(), QStringLiteral("Caixa Livre"));
        QVERIFY2(!dlg.hasMessage(QStringLiteral("Não foi possível gravar o pagamento. A venda continua "
                                                 "em andamento; tente novamente.")),
                 qPrintable(dlg.describe()));
        FrmPedido = nullptr;

        // Node 1 comes back and catches up: the three nodes hold the same sale once.
        QString saida;
        QVERIFY2(cluster->iniciar(&saida), qPrintable(saida));
        const QString no2 = retrato(2, pedido);
        QVERIFY2(no2.startsWith(QStringLiteral("1\nFINALIZADO|")), qPrintable(no2));
        QCOMPARE(no2.split(u'\n').size(), 1 + 1 + 3 + 3); // count, the order, its items, its ledger rows
        QCOMPARE(retrato(3, pedido), no2);
        QCOMPARE(retrato(1, pedido), no2);
    }

    // A transaction on node 1 loses to a write of the same row committed meanwhile on node 2:
    // the cluster refuses it (1213) and it runs again whole, on top of the other write.
    void conflictRefusedByTheClusterRunsAgain()
    {
        const StandardShop& shop = StandardShop::instance();
        auto noDoPrograma = [&](int no) {
            ConnectionSettings s = TestDatabase::instance().companyApp(shop.empresa);
            s.host = QStringLiteral("127.0.0.1:%1").arg(cluster->porta(no));
            return s;
        };
        const int caixa = TestDatabase::instance().createRegister(shop.empresa, QStringLiteral("CAIXA CONFLITO"));
        auto renomear = [&](Connection& c, const QString& nome) {
            Call(c, QStringLiteral("Call SP_AlterarCaixa(:Nome,:Local,:Codigo,:CodEmpresa,:CodCnpj) "))
                .setString(QStringLiteral("Nome"), nome)
                .setString(QStringLiteral("Local"), QStringLiteral("LOJA"))
                .setInt(QStringLiteral("Codigo"), caixa)
                .setInt(QStringLiteral("CodEmpresa"), shop.empresa)
                .setString(QStringLiteral("CodCnpj"), shop.cnpj)
                .exec();
        };
        Connection a(noDoPrograma(1)), b(noDoPrograma(2));
        a.open();
        b.open();
        // Renaming a register is the manager's.
        shop.loginOn(a, shop.gerenteNome, shop.gerenteSenha);
        shop.loginOn(b, shop.gerenteNome, shop.gerenteSenha);
        int vezes = 0;
        runTransaction(a, [&] {
            ++vezes;
            renomear(a, QStringLiteral("CAIXA A%1").arg(vezes));
            if (vezes == 1)
                renomear(b, QStringLiteral("CAIXA B")); // committed on node 2 first
        });
        QCOMPARE(vezes, 2);
        const QString sql = QStringLiteral("SELECT NomeCaixa FROM caixa WHERE CaixaID = %1").arg(caixa);
        for (int no = 1; no <= 3; ++no) {
            Connection c(cluster->adminNo(no));
            c.open();
            QCOMPARE(Call(c, sql).open().rows[0][0].toString(), QStringLiteral("CAIXA A2"));
        }
    }

    // Two managers demoting each other on two nodes, their commits at the same moment: locks on
    // one node are not seen by the other, so the two changes must write a shared row. The second
    // to certify is refused (1213) and the company keeps a manager on every node.
    void managersDemotingEachOther()
    {
        const StandardShop& shop = StandardShop::instance();
        TestDatabase& db = TestDatabase::instance();
        const int outro = db.createUser(shop.empresa, QStringLiteral("GERENTE B"), QStringLiteral("gerenteb"),
                                        true, 0);
        auto noDoPrograma = [&](int no) {
            ConnectionSettings s = db.companyApp(shop.empresa);
            s.host = QStringLiteral("127.0.0.1:%1").arg(cluster->porta(no));
            return s;
        };
        Connection a(noDoPrograma(1)), b(noDoPrograma(2));
        a.open();
        b.open();
        shop.loginOn(a, shop.gerenteNome, shop.gerenteSenha);
        shop.loginOn(b, QStringLiteral("GERENTE B"), QStringLiteral("gerenteb"));
        auto rebaixar = [&](Connection& c, int usuario, const QString& nome) {
            c.beginTransaction();
            Call(c, QStringLiteral("Call SP_AlterarUsuario (:Nome,:Senha,:Caixa,:Codigo,:Gerente,:TCaixa,"
                                   ":CodEmpresa,:CodCnpj)"))
                .setString(QStringLiteral("Nome"), nome)
                .setInt(QStringLiteral("Codigo"), usuario)
                .setInt(QStringLiteral("Gerente"), 0)
                .setInt(QStringLiteral("CodEmpresa"), shop.empresa)
                .setString(QStringLiteral("CodCnpj"), shop.cnpj)
                .exec();
        };
        rebaixar(a, outro, QStringLiteral("GERENTE B"));
        rebaixar(b, shop.gerenteId, shop.gerenteNome);

        std::atomic<int> prontos{0};
        std::atomic<int> recusados{0};
        auto confirmar = [&](Connection& c) {
            ++prontos;
            while (prontos.load() < 2) {
            }
            try {
                c.commit();
            } catch (const DbError&) {
                ++recusados;
            }
        };
        std::thread ta([&] { confirmar(a); });
        std::thread tb([&] { confirmar(b); });
        ta.join();
        tb.join();
        QCOMPARE(recusados.load(), 1);
        const QString sql = QStringLiteral("SELECT CAST(SUM(Gerente) AS SIGNED) FROM usuario WHERE CodEmpresa = %1").arg(shop.empresa);
        for (int no = 1; no <= 3; ++no) {
            Connection c(cluster->adminNo(no));
            c.open();
            QCOMPARE(Call(c, sql).open().rows[0][0].toInt(), 1);
        }
        db.adminExec(QStringLiteral("UPDATE usuario SET Gerente = 1 WHERE Codigo IN (%1, %2)")
                         .arg(shop.gerenteId)
                         .arg(outro));
    }

    // Eight tills on the cluster at once, writing through different nodes onto the same three
    // products' stock rows (conflicts the cluster refuses at certification, run again whole):
    // every sale finished, and the nodes agree.
    void oitoCaixasNoCluster()
    {
        QStringList codigos;
        for (const QString& c : kCodigos)
            codigos << c;
        auto conflitos = [this] {
            qint64 n = 0;
            for (int no = 1; no <= 3; ++no) {
                Connection c(cluster->adminNo(no));
                c.open();
                for (const auto& r : Call(c, QStringLiteral("SHOW GLOBAL STATUS WHERE Variable_name IN "
                                                            "('wsrep_local_cert_failures', 'wsrep_local_bf_aborts')"))
                                         .open()
                                         .rows)
                    n += r[1].toLongLong();
            }
            return n;
        };
        const qint64 conflitosAntes = conflitos();
        CaixasSimuladas frota(8, codigos, QStringLiteral("CL"));
        double segundos = 0;
        QString erro;
        QVERIFY2(frota.rodar(5, 10, &segundos, &erro, 300), qPrintable(erro));
        int vendas = 0, adiadas = 0;
        for (const auto& c : frota.caixas()) {
            vendas += int(c.vendas.size());
            adiadas += c.baixasAdiadas;
        }
        QCOMPARE(vendas, 8 * 5);
        qInfo("stock write-offs refused at the sale and settled later: %d", adiadas);
        const QString sql = QStringLiteral(
            "SELECT CONCAT(COUNT(*), '/', SUM(TotalPedido), '/', SUM(EstoqueBaixado)) FROM pedido_venda v "
            "JOIN caixa c ON c.CaixaID = v.CaixaID WHERE c.NomeCaixa LIKE 'CAIXA CL %' AND v.Estatus = 'FINALIZADO'");
        // The ledger, item by item: there the write-off goes one item per transaction and a
        // refused call goes on from the items not yet written off.
        const QString livro = QStringLiteral(
            "SELECT CONCAT(COUNT(*), '/', COUNT(e.MovID), '/', COALESCE(SUM(e.Quantidade <> -i.Quantidade), 0), '/', "
            "(SELECT COUNT(*) FROM produto p WHERE p.EstoqueAtual <> (SELECT COALESCE(SUM(m.Quantidade), 0) "
            "FROM estoque_movimento m WHERE m.Produto = p.Codigo))) "
            "FROM pedido_item i JOIN pedido_venda v ON v.Codigo = i.CodPedido JOIN caixa c ON c.CaixaID = v.CaixaID "
            "LEFT JOIN estoque_movimento e ON e.CodPedido = i.CodPedido AND e.CodItem = i.CodItem "
            "WHERE c.NomeCaixa LIKE 'CAIXA CL %' AND v.Estatus = 'FINALIZADO'");
        QStringList porNo;
        for (int no = 1; no <= 3; ++no) {
            Connection c(cluster->adminNo(no));
            c.open();
            porNo << Call(c, sql).open().rows[0][0].toString();
            const QStringList l = Call(c, livro).open().rows[0][0].toString().split(u'/');
            QCOMPARE(l[1], l[0]);                  // every item has its movement
            QCOMPARE(l[2], QStringLiteral("0"));   // of the item's quantity
            QCOMPARE(l[3], QStringLiteral("0"));   // every balance is its ledger
        }
        qInfo("conflicts the cluster refused and the tills ran again: %lld", conflitos() - conflitosAntes);
        QVERIFY2(porNo[0].startsWith(QStringLiteral("40/")), qPrintable(porNo[0]));
        qInfo("8 tills x 5 sales through three nodes in %.2f s; nodes agree: %s", segundos,
              qPrintable(porNo[0]));
        QCOMPARE(porNo[1], porNo[0]);
        QCOMPARE(porNo[2], porNo[0]);
    }
};

QTEST_MAIN(TestCluster)
#include "test_cluster.moc"
