#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <stdexcept>

// The A1 certificate (PKCS#12 file) of the workstation: read once, kept in memory for signing
// and for the TLS client. The password is used only to open the file and never kept.
namespace nfce {

class CertificadoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Certificado {
public:
    // Throws CertificadoError (Portuguese, without the password) when the file cannot be read,
    // the password is wrong or it holds no key and certificate.
    static Certificado carregar(const QString& caminho, const QString& senha);

    const QByteArray& pkcs12() const { return m_pkcs12; } // the file's bytes
    const QByteArray& chavePem() const { return m_chavePem; }
    const QByteArray& certificadoDer() const { return m_der; }
    QByteArray certificadoPem() const;
    QDateTime validoAte() const { return m_validoAte; }
    QString titular() const { return m_titular; } // subject CN
    bool valido() const { return !m_der.isEmpty(); }

private:
    QByteArray m_pkcs12;
    QByteArray m_chavePem;
    QByteArray m_der;
    QDateTime m_validoAte;
    QString m_titular;
};

} // namespace nfce
