#include "support/ServidorPrivado.h"

#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QThread>

#include <csignal>
#include <cstdio>

namespace {

QString fonte()
{
    const QString env = qEnvironmentVariable("TILVAR_SOURCE_DIR");
    return env.isEmpty() ? QStringLiteral(TILVAR_SOURCE_DIR) : env;
}

int portaLivre()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The process is gone or a zombie (killed, not yet reaped by whoever is its parent now).
bool morto(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return true;
    for (const QByteArray& linha : status.readAll().split('\n'))
        if (linha.startsWith("State:"))
            return linha.contains("Z") || linha.contains("X");
    return true;
}

// SIGKILL to the server whose pid file this is, then waits (bounded) until it is gone.
void matarPeloArquivo(const QString& pidFile)
{
    QFile f(pidFile);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const qint64 pid = f.readAll().trimmed().toLongLong();
    if (pid <= 0)
        return;
    ::kill(pid_t(pid), SIGKILL);
    QElapsedTimer t;
    t.start();
    while (!morto(pid) && t.elapsed() < 20000)
        QThread::msleep(20);
}

// scripts/db with these arguments, in-memory data and a first port; true when it succeeded.
bool scriptDb(const QStringList& args, int porta, QString* saida = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TILVAR_DB_TMPFS"), QStringLiteral("1"));
    env.insert(QStringLiteral("TILVAR_DB_PORT"), QString::number(porta));
    p.setProcessEnvironment(env);
    p.start(QDir(fonte()).filePath(QStringLiteral("scripts/db")), args);
    const bool terminou = p.waitForFinished(300000);
    if (!terminou) {
        p.kill();
        p.waitForFinished(5000);
    }
    const QByteArray texto = p.readAll();
    if (saida)
        *saida = QString::fromLocal8Bit(texto);
    return terminou && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

ServidorPrivado::ServidorPrivado() : m_dir(QDir::tempPath() + QStringLiteral("/tilvar-srv-XXXXXX"))
{
    m_porta = portaLivre();
    if (!m_dir.isValid() || !iniciar()) {
        std::fprintf(stderr, "ServidorPrivado: the private server did not start in %s\n",
                     qPrintable(m_dir.path()));
        qFatal("ServidorPrivado: set-up failed");
    }
}

ServidorPrivado::~ServidorPrivado() { scriptDb({QStringLiteral("stop"), pasta()}, m_porta); }

void ServidorPrivado::usarNosTestes() const { qputenv("TILVAR_TEST_DBDIR", pasta().toLocal8Bit()); }

void ServidorPrivado::matar() { matarPeloArquivo(QDir(pasta()).filePath(QStringLiteral("mysqld.pid"))); }

bool ServidorPrivado::iniciar()
{
    QString saida;
    if (scriptDb({QStringLiteral("start"), pasta()}, m_porta, &saida))
        return true;
    std::fprintf(stderr, "ServidorPrivado: %s\n", qPrintable(saida));
    return false;
}

// ---- ClusterPrivado ----

ClusterPrivado::ClusterPrivado() : m_dir(QDir::tempPath() + QStringLiteral("/tilvar-cl-XXXXXX"))
{
    QString saida;
    if (!m_dir.isValid() || !iniciar(&saida)) {
        std::fprintf(stderr, "ClusterPrivado: the cluster did not start in %s:\n%s\n",
                     qPrintable(m_dir.path()), qPrintable(saida));
        qFatal("ClusterPrivado: set-up failed");
    }
}

ClusterPrivado::~ClusterPrivado() { scriptDb({QStringLiteral("cluster"), QStringLiteral("stop"), pasta()}, primeiraPorta()); }

// Ports of its own, away from other runs' clusters.
int ClusterPrivado::primeiraPorta() { return 4400 + int(QCoreApplication::applicationPid() % 40) * 16; }

void ClusterPrivado::usarNosTestes() const { qputenv("TILVAR_TEST_DBDIR", pasta().toLocal8Bit()); }

int ClusterPrivado::porta(int no) const
{
    QFile f(QDir(pasta()).filePath(QStringLiteral("ports")));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> linhas = f.readAll().split('\n');
    return linhas.value(no - 1).split(' ').value(0).toInt();
}

ConnectionSettings ClusterPrivado::adminNo(int no) const
{
    ConnectionSettings s = TestDatabase::instance().admin();
    s.socket.clear();
    s.host = QStringLiteral("127.0.0.1");
    s.port = porta(no);
    return s;
}

void ClusterPrivado::matar(int no)
{
    matarPeloArquivo(QDir(pasta()).filePath(QStringLiteral("node%1/mysqld.pid").arg(no)));
}

bool ClusterPrivado::iniciar(QString* saida)
{
    return scriptDb({QStringLiteral("cluster"), QStringLiteral("start"), pasta()}, primeiraPorta(), saida);
}
