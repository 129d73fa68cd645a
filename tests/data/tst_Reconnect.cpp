// A lost connection: a throwaway server of this test is killed (kill -9) and restarted on the
// same socket and port, or one connection is killed by the server while a call runs. Reads carry
// on, writes are never sent twice, and a transaction cut by the loss never reports success. A
// list of servers is tried in order at every connect and reconnect; a statement or transaction
// refused with 1213 (deadlock, certification conflict) runs again whole.

#include "data/Call.h"
#include "data/Connection.h"
#include "data/DbError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QThread>
#include <QtTest>

#include <mysql.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// A port nobody listens on at the moment it is asked for.
int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A private mariadbd on a Unix socket and a loopback port, in a temporary folder.
class ThrowawayServer {
public:
    ThrowawayServer() : m_dir(QDir::tempPath() + QStringLiteral("/tilvar-rc-XXXXXX")), m_port(freePort()) {}
    ~ThrowawayServer() { stop(); }

    QString install()
    {
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("mariadb-install-db"),
                {QStringLiteral("--no-defaults"), QStringLiteral("--user=root"),
                 QStringLiteral("--auth-root-authentication-method=normal"),
                 QStringLiteral("--skip-test-db"), QStringLiteral("--datadir=") + path("data")});
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            return QStringLiteral("mariadb-install-db failed: ") + QString::fromLocal8Bit(p.readAll());
        return {};
    }

    QString start()
    {
        m_server = std::make_unique<QProcess>();
        m_server->setProcessChannelMode(QProcess::MergedChannels);
        m_server->start(QStringLiteral("mariadbd"),
                        {QStringLiteral("--no-defaults"), QStringLiteral("--user=root"),
                         QStringLiteral("--datadir=") + path("data"),
                         QStringLiteral("--socket=") + socket(),
                         QStringLiteral("--port=") + QString::number(m_port),
                         QStringLiteral("--bind-address=127.0.0.1"),
                         QStringLiteral("--pid-file=") + path("mysqld.pid"),
                         QStringLiteral("--log-error=") + path("error.log"),
                         QStringLiteral("--character-set-server=utf8mb4"),
                         QStringLiteral("--collation-server=utf8mb4_unicode_ci"),
                         QStringLiteral("--skip-name-resolve"), QStringLiteral("--innodb-buffer-pool-size=16M")});
        if (!m_server->waitForStarted(10000))
            return QStringLiteral("mariadbd did not start: ") + m_server->errorString();
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000) {
            ConnectionSettings s = settings();
            s.database.clear();
            Connection c(s);
            try {
                c.open();
                return {};
            } catch (const DbError&) {
            }
            if (m_server->state() == QProcess::NotRunning)
                break;
            QThread::msleep(100);
        }
        QFile log(path("error.log"));
        log.open(QIODevice::ReadOnly);
        return QStringLiteral("mariadbd is not answering: ") + QString::fromLocal8Bit(log.readAll().right(2000));
    }

    void kill9()
    {
        if (!m_server)
            return;
        m_server->kill(); // SIGKILL: no goodbye to the clients
        m_server->waitForFinished(30000);
        m_server.reset();
    }

    void stop()
    {
        if (!m_server)
            return;
        m_server->terminate();
        if (!m_server->waitForFinished(30000))
            kill9();
        m_server.reset();
    }

    QString socket() const { return path("s"); }
    int port() const { return m_port; }
    ConnectionSettings settings() const
    {
        ConnectionSettings s;
        s.socket = socket();
        s.user = QStringLiteral("root");
        s.database = QStringLiteral("t");
        s.readTimeout = 60;
        return s;
    }

private:
    QString path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
    QTemporaryDir m_dir;
    int m_port;
    std::unique_ptr<QProcess> m_server;
};

} // namespace

class TstReconnect : public QObject {
    Q_OBJECT

    ThrowawayServer server;

    qint64 count(const char* table)
    {
        Connection c(server.settings());
        c.open();
        return Call(c, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).open().rows[0][0].toLongLong();
    }

    void restart()
    {
        server.kill9();
        const QString failure = server.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // Kills the connection from the server side once it sits in the procedure's SLEEP.
    std::thread killWhenSleeping(unsigned long victim, std::atomic<bool>* killed)
    {
        const ConnectionSettings s = server.settings();
        return std::thread([s, victim, killed] {
            try {
                Connection c(s);
                c.open();
                for (int i = 0; i < 600 && !*killed; ++i) {
                    const ResultData r = Call(c, QStringLiteral(
                        "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = :Id AND STATE = 'User sleep'"))
                                             .setInt64(QStringLiteral("Id"), qint64(victim))
                                             .open();
                    if (r.rows[0][0].toLongLong() > 0) {
                        c.execute(QStringLiteral("KILL CONNECTION %1").arg(victim));
                        *killed = true;
                        return;
                    }
                    QThread::msleep(50);
                }
            } catch (const DbError& e) {
                qWarning("killer: %s", e.what());
            }
        });
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("mariadbd")).isEmpty()
            && !QFileInfo::exists(QStringLiteral("/usr/sbin/mariadbd")))
            QFAIL("mariadbd is not installed");
        QString failure = server.install();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        failure = server.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        ConnectionSettings s = server.settings();
        s.database.clear();
        Connection c(s);
        c.open();
        c.execute(QStringLiteral("CREATE DATABASE t"));
        c.execute(QStringLiteral("USE t"));
        c.execute(QStringLiteral("CREATE TABLE escrita (id INT AUTO_INCREMENT PRIMARY KEY) ENGINE=InnoDB"));
        c.execute(QStringLiteral("CREATE TABLE marca (id INT PRIMARY KEY) ENGINE=InnoDB"));
        c.execute(QStringLiteral("CREATE PROCEDURE Grava() INSERT INTO escrita VALUES (NULL)"));
        c.execute(QStringLiteral("CREATE PROCEDURE Conta() SELECT COUNT(*) AS N FROM escrita"));
        c.execute(QStringLiteral(R"(
            CREATE PROCEDURE LeituraLenta()
            BEGIN
                IF NOT EXISTS (SELECT 1 FROM marca) THEN
                    INSERT INTO marca VALUES (1);
                    DO SLEEP(60);
                END IF;
                SELECT COUNT(*) AS Marcas FROM marca;
            END)"));
        c.execute(QStringLiteral(
            "CREATE PROCEDURE EscritaLenta() BEGIN INSERT INTO escrita VALUES (NULL); DO SLEEP(60); END"));
        // Refused as a deadlock victim until its :n-th run; the runs are counted in a table that
        // no rollback touches (Aria), the write in one that every rollback does (InnoDB).
        c.execute(QStringLiteral("CREATE TABLE tentativa (n INT) ENGINE=Aria"));
        c.execute(QStringLiteral(R"(
            CREATE PROCEDURE GravaNaTransacao(IN p_vez INT)
            BEGIN
                INSERT INTO escrita VALUES (NULL);
                INSERT INTO tentativa VALUES (1);
                IF (SELECT COUNT(*) FROM tentativa) < p_vez THEN
                    SIGNAL SQLSTATE '40001' SET MYSQL_ERRNO = 1213,
                        MESSAGE_TEXT = 'Deadlock found when trying to get lock';
                END IF;
            END)"));
        // The same as one procedure keeping its writes in a transaction of its own.
        c.execute(QStringLiteral(R"(
            CREATE PROCEDURE GravaAposConflitos(IN p_vez INT)
            BEGIN
                DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; RESIGNAL; END;
                START TRANSACTION;
                CALL GravaNaTransacao(p_vez);
                COMMIT;
            END)"));
    }

    void init()
    {
        Connection c(server.settings());
        c.open();
        c.execute(QStringLiteral("DELETE FROM escrita"));
        c.execute(QStringLiteral("DELETE FROM marca"));
        c.execute(QStringLiteral("DELETE FROM tentativa"));
    }

    void callsAfterTheServerWasKilledAndRestarted()
    {
        Connection conn(server.settings());
        conn.open();
        Call conta(conn, QStringLiteral("CALL Conta()"));
        Call grava(conn, QStringLiteral("CALL Grava()"));
        QCOMPARE(conta.open().rows[0][0].toLongLong(), 0);

        restart();
        QCOMPARE(conta.open().rows[0][0].toLongLong(), 0); // a read

        restart();
        grava.exec(); // a write: nothing had been sent to the dead connection
        QCOMPARE(count("escrita"), 1);

        server.kill9();
        try {
            conta.open();
            QFAIL("a call with the server down succeeded");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(server.socket()), qPrintable(e.message()));
        }
        const QString failure = server.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(conta.open().rows[0][0].toLongLong(), 1);
    }

    void transactionCutByTheLossIsNeverCommitted()
    {
        Connection conn(server.settings());
        conn.open();
        {
            TransactionGuard tx(conn);
            Call(conn, QStringLiteral("CALL Grava()")).exec();
            restart();
            QVERIFY_THROWS_EXCEPTION(DbError, tx.commit());
        }
        QVERIFY(!conn.inTransaction());
        QCOMPARE(count("escrita"), 0);

        {
            TransactionGuard tx(conn);
            Call(conn, QStringLiteral("CALL Grava()")).exec();
            restart();
            // The next call notices the loss; the commit after it must fail too.
            QVERIFY_THROWS_EXCEPTION(DbError, Call(conn, QStringLiteral("CALL Grava()")).exec());
            QVERIFY_THROWS_EXCEPTION(DbError, tx.commit());
        }
        QCOMPARE(count("escrita"), 0);
        Call(conn, QStringLiteral("CALL Grava()")).exec(); // the connection works again
        QCOMPARE(count("escrita"), 1);
    }

    void readCutMidCallIsRedone()
    {
        Connection conn(server.settings());
        conn.open();
        std::atomic<bool> killed{false};
        std::thread killer = killWhenSleeping(mysql_thread_id(conn.handle()), &killed);
        ResultData r;
        try {
            r = Call(conn, QStringLiteral("CALL LeituraLenta()")).open();
        } catch (const DbError& e) {
            killer.join();
            QFAIL(e.what());
        }
        killer.join();
        QVERIFY(killed);
        QCOMPARE(r.rows.size(), 1);
        QCOMPARE(r.rows[0][0].toLongLong(), 1);
    }

    void writeCutMidCallIsNotSentAgain()
    {
        Connection conn(server.settings());
        conn.open();
        std::atomic<bool> killed{false};
        std::thread killer = killWhenSleeping(mysql_thread_id(conn.handle()), &killed);
        bool lost = false;
        try {
            Call(conn, QStringLiteral("CALL EscritaLenta()")).exec();
        } catch (const DbError& e) {
            lost = e.connectionLost();
        }
        killer.join();
        QVERIFY(killed);
        QVERIFY(lost);
        QCOMPARE(count("escrita"), 1);
        QCOMPARE(Call(conn, QStringLiteral("CALL Conta()")).open().rows[0][0].toLongLong(), 1);
    }

    // A dead first server is passed over at connect and at every reconnect; the hook runs after
    // each reconnect only, on the new connection.
    void serversTriedInOrder()
    {
        const int dead = freePort();
        ConnectionSettings s = server.settings();
        s.socket.clear();
        s.host = QStringLiteral("127.0.0.1:%1, 127.0.0.1:%2").arg(dead).arg(server.port());
        s.port = 1; // every entry has its own port
        QCOMPARE(s.endpoints().size(), 2);
        Connection conn(s);
        int reconnects = 0;
        QString hookServer;
        conn.setReconnectHook([&](Connection& c) {
            ++reconnects;
            hookServer = c.server();
            c.execute(QStringLiteral("SET @sessao = 'de novo'"));
        });
        conn.open();
        QCOMPARE(conn.server(), QStringLiteral("127.0.0.1:%1").arg(server.port()));
        QCOMPARE(reconnects, 0);
        Call conta(conn, QStringLiteral("CALL Conta()"));
        QCOMPARE(conta.open().rows[0][0].toLongLong(), 0);

        restart();
        QCOMPARE(conta.open().rows[0][0].toLongLong(), 0);
        QCOMPARE(reconnects, 1);
        QCOMPARE(hookServer, QStringLiteral("127.0.0.1:%1").arg(server.port()));
        QCOMPARE(conn.sessionCount(), 2);
        QCOMPARE(Call(conn, QStringLiteral("SELECT @sessao")).open().rows[0][0].toString(),
                 QStringLiteral("de novo"));

        // No server answers: the message names each one.
        server.kill9();
        try {
            conta.open();
            QFAIL("a call with every server down succeeded");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral(":%1").arg(dead)), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral(":%1").arg(server.port())),
                     qPrintable(e.message()));
        }
        const QString failure = server.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The session that follows a failed reconnect gets the hook as well (the till's login).
        QCOMPARE(conta.open().rows[0][0].toLongLong(), 0);
        QCOMPARE(reconnects, 2);
        QCOMPARE(Call(conn, QStringLiteral("SELECT @sessao")).open().rows[0][0].toString(),
                 QStringLiteral("de novo"));
    }

    void serverListParsing_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("one host takes the port") << "db.loja" << QStringList{"db.loja:3306"};
        QTest::newRow("list with ports and blanks")
            << " n1:3311 ,n2, 10.0.0.3:3313,," << QStringList{"n1:3311", "n2:3306", "10.0.0.3:3313"};
        QTest::newRow("IPv6 with and without a port")
            << "[::1]:3320,fe80::1" << QStringList{"::1:3320", "fe80::1:3306"};
    }

    void serverListParsing()
    {
        QFETCH(QString, host);
        QFETCH(QStringList, esperado);
        ConnectionSettings s;
        s.host = host;
        s.port = 3306;
        QStringList got;
        for (const auto& e : s.endpoints())
            got << QStringLiteral("%1:%2").arg(e.host).arg(e.port);
        QCOMPARE(got, esperado);
    }

    // A call refused with 1213 outside a transaction ran again and is stored once; one refused
    // every time is reported after a few tries and stores nothing.
    void conflictOutsideATransactionRunsAgain()
    {
        Connection conn(server.settings());
        conn.open();
        Call(conn, QStringLiteral("CALL GravaAposConflitos(:vez)")).setInt(QStringLiteral("vez"), 3).exec();
        QCOMPARE(count("escrita"), 1);
        QCOMPARE(count("tentativa"), 3);

        init();
        bool refused = false;
        try {
            Call(conn, QStringLiteral("CALL GravaAposConflitos(:vez)")).setInt(QStringLiteral("vez"), 99).exec();
        } catch (const DbError& e) {
            refused = e.code() == 1213;
        }
        QVERIFY(refused);
        QCOMPARE(count("escrita"), 0);
        QCOMPARE(count("tentativa"), qint64(kConflictAttempts));
    }

    // Inside a transaction the call is not run again alone; the whole transaction is.
    void conflictInsideATransactionRunsTheTransactionAgain()
    {
        Connection conn(server.settings());
        conn.open();
        int bodies = 0;
        runTransaction(conn, [&] {
            ++bodies;
            Call(conn, QStringLiteral("CALL GravaNaTransacao(:vez)")).setInt(QStringLiteral("vez"), 2).exec();
            Call(conn, QStringLiteral("CALL Grava()")).exec();
        });
        QCOMPARE(bodies, 2);
        QCOMPARE(count("escrita"), 2); // the second run's two rows; the first run's were undone
        QVERIFY(!conn.inTransaction());

        // Any other failure is not retried and leaves nothing.
        init();
        bodies = 0;
        QVERIFY_THROWS_EXCEPTION(DbError, runTransaction(conn, [&] {
            ++bodies;
            Call(conn, QStringLiteral("CALL Grava()")).exec();
            Call(conn, QStringLiteral("CALL NaoExiste()")).exec();
        }));
        QCOMPARE(bodies, 1);
        QCOMPARE(count("escrita"), 0);
    }
};

QTEST_GUILESS_MAIN(TstReconnect)
#include "tst_Reconnect.moc"
