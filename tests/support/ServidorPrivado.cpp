#include "support/ServidorPrivado.h"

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

ServidorPrivado::~ServidorPrivado()
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QDir(fonte()).filePath(QStringLiteral("scripts/db")), {QStringLiteral("stop"), pasta()});
    if (!p.waitForFinished(90000))
        p.kill();
    p.waitForFinished(5000);
}

void ServidorPrivado::usarNosTestes() const { qputenv("TILVAR_TEST_DBDIR", pasta().toLocal8Bit()); }

void ServidorPrivado::matar()
{
    QFile f(QDir(pasta()).filePath(QStringLiteral("mysqld.pid")));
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

bool ServidorPrivado::iniciar()
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TILVAR_DB_TMPFS"), QStringLiteral("1"));
    env.insert(QStringLiteral("TILVAR_DB_PORT"), QString::number(m_porta));
    p.setProcessEnvironment(env);
    p.start(QDir(fonte()).filePath(QStringLiteral("scripts/db")), {QStringLiteral("start"), pasta()});
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished(5000);
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "ServidorPrivado: %s\n", p.readAll().constData());
        return false;
    }
    return true;
}
