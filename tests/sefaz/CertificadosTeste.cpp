#include "sefaz/CertificadosTeste.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <stdexcept>

namespace {

void openssl(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("openssl " + args.join(' ').toStdString() + ": " +
                                 p.readAll().toStdString());
}

} // namespace

CertificadosTeste CertificadosTeste::criar(const QString& pasta, const QString& cnpj, int dias) {
    QDir().mkpath(pasta);
    const QDir d(pasta);
    CertificadosTeste c;
    c.pasta = pasta;
    c.pfx = d.filePath(QStringLiteral("loja.pfx"));
    c.certificadoLoja = d.filePath(QStringLiteral("loja.pem"));
    c.servidorCert = d.filePath(QStringLiteral("sefaz.pem"));
    c.servidorChave = d.filePath(QStringLiteral("sefaz.key"));
    if (QFile::exists(c.pfx) && QFile::exists(c.servidorCert))
        return c;
    const QString chaveLoja = d.filePath(QStringLiteral("loja.key"));
    openssl({"req", "-x509", "-newkey", "rsa:2048", "-sha256", "-days", QString::number(dias), "-nodes",
             "-keyout", chaveLoja, "-out", c.certificadoLoja, "-subj",
             "/C=BR/O=ICP-Brasil/OU=TESTE/CN=LOJA TESTE LTDA:" + cnpj, "-addext",
             "keyUsage=critical,digitalSignature,nonRepudiation,keyEncipherment", "-addext",
             "extendedKeyUsage=clientAuth,emailProtection", "-addext",
             "subjectAltName=otherName:2.16.76.1.3.3;UTF8:" + cnpj});
    openssl({"pkcs12", "-export", "-inkey", chaveLoja, "-in", c.certificadoLoja, "-name", "nfce-teste",
             "-out", c.pfx, "-passout", "pass:" + c.senha});
    openssl({"req", "-x509", "-newkey", "rsa:2048", "-sha256", "-days", "3650", "-nodes", "-keyout",
             c.servidorChave, "-out", c.servidorCert, "-subj", "/CN=127.0.0.1", "-addext",
             "subjectAltName=IP:127.0.0.1,DNS:localhost", "-addext", "extendedKeyUsage=serverAuth"});
    for (const QString& f : {c.pfx, chaveLoja, c.servidorChave})
        QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner);
    return c;
}
