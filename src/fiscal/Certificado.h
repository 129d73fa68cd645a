#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <stdexcept>

// The A1 certificate (PKCS#12 file): read once, kept in memory for signing and for the TLS
// client. The password is used only to open the file and never kept; the private key is held in
// locked pages left out of core dumps (Segredo).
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
    // The same from the PKCS#12's bytes.
    static Certificado deBytes(const QByteArray& pkcs12, const QByteArray& senha);

    const QByteArray& pkcs12() const { return m_pkcs12; } // the file's bytes
    // The private key, PEM: a view of the protected copy, valid while this certificate (or a
    // copy of it) lives.
    QByteArray chavePem() const;
    const QByteArray& certificadoDer() const { return m_der; }
    QByteArray certificadoPem() const;
    QDateTime validoAte() const { return m_validoAte; }
    QString titular() const { return m_titular; } // subject CN
    QString cnpj() const { return m_cnpj; }       // the 14 digits of the holder's CNPJ, if found
    bool valido() const { return !m_der.isEmpty(); }

private:
    QByteArray m_pkcs12;
    std::shared_ptr<const class Segredo> m_chavePem;
    QByteArray m_der;
    QDateTime m_validoAte;
    QString m_titular;
    QString m_cnpj;
};

} // namespace nfce
