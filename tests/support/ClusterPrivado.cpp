#include "support/ClusterPrivado.h"

#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <cstdio>

namespace {

QString fonte()
{
    const QString env = qEnvironmentVariable("TILVAR_SOURCE_DIR");
    return env.isEmpty() ? QStringLiteral(TILVAR_SOURCE_DIR) : env;
}

bool vivo(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& linha : status.readAll().split('\n'))
        if (linha.startsWith("State:"))
            return !linha.contains("Z") && !linha.contains("X");
    return false;
}

bool cluster(const QString& acao, const QString& pasta, QString* saida)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TILVAR_DB_TMPFS"), QStringLiteral("1"));
    // Ports of their own, away from other runs' clusters.
    env.insert(QStringLiteral("TILVAR_DB_PORT"), QString::number(4400 + (QCoreApplication::applicationPid() % 40) * 16));
    p.setProcessEnvironment(env);
    p.start(QDir(fonte()).filePath(QStringLiteral("scripts/db")), {QStringLiteral("cluster"), acao, pasta});
    const bool terminou = p.waitForFinished(300000);
    if (!terminou) {
        p.kill();
        p.waitForFinished(5000);
    }
    if (saida)
        *saida = QString::fromLocal8Bit(p.readAll());
    return terminou && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

ClusterPrivado::ClusterPrivado() : m_dir(QDir::tempPath() + QStringLiteral("/tilvar-cl-XXXXXX"))
{
    QString saida;
    if (!m_dir.isValid() || !iniciar(&saida)) {
        std::fprintf(stderr, "ClusterPrivado: the cluster did not start in %s:\n%s\n",
                     qPrintable(m_dir.path()), qPrintable(saida));
        qFatal("ClusterPrivado: set-up failed");
    }
}

ClusterPrivado::~ClusterPrivado() { cluster(QStringLiteral("stop"), pasta(), nullptr); }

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
    QFile f(QDir(pasta()).filePath(QStringLiteral("node%1/mysqld.pid").arg(no)));
    if (!f.open(QIODevice::ReadOnly))
        return;
    const qint64 pid = f.readAll().trimmed().toLongLong();
    if (pid <= 0)
        return;
    ::kill(pid_t(pid), SIGKILL);
    QElapsedTimer t;
    t.start();
    while (vivo(pid) && t.elapsed() < 20000)
        QThread::msleep(20);
}

bool ClusterPrivado::iniciar(QString* saida) { return cluster(QStringLiteral("start"), pasta(), saida); }
