// A lost connection: a throwaway server of this test is killed (kill -9) and restarted on the
// same socket, or one connection is killed by the server while a call runs. Reads carry on,
// writes are never sent twice, and a transaction cut by the loss never reports success.

#include "data/Call.h"
#include "data/Connection.h"
#include "data/DbError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <mysql.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// A private mariadbd on a Unix socket only, in a temporary folder.
class ThrowawayServer {
public:
    ThrowawayServer() : m_dir(QDir::tempPath() + QStringLiteral("/tilvar-rc-XXXXXX")) {}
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
                         QStringLiteral("--socket=") + socket(), QStringLiteral("--skip-networking"),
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
    }

    void init()
    {
        Connection c(server.settings());
        c.open();
        c.execute(QStringLiteral("DELETE FROM escrita"));
        c.execute(QStringLiteral("DELETE FROM marca"));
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
};

QTEST_GUILESS_MAIN(TstReconnect)
#include "tst_Reconnect.moc"
