#include "support/FerramentaAdmin.h"

#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>

QString configAdmin(const QString& pasta) {
    const ConnectionSettings a = TestDatabase::instance().admin();
    const QString caminho = QDir(pasta).filePath(QStringLiteral("admin.ini"));
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(
        QStringLiteral("[Banco]\nServidor=%1\nPorta=%2\nSocket=%3\nBase=%4\nUsuario=%5\nSenha=%6\n")
            .arg(a.host)
            .arg(a.port)
            .arg(a.socket, a.database, a.user, a.password)
            .toUtf8());
    return caminho;
}

ExecucaoAdmin rodarAdmin(const QString& binario, const QString& config, const QStringList& args,
                         const QByteArray& entrada) {
    QProcess p;
    p.start(binario, QStringList{QStringLiteral("--config"), config} + args);
    p.write(entrada);
    p.closeWriteChannel();
    if (!p.waitForFinished(30000))
        p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(p.readAllStandardError())};
}
