#pragma once

#include "fiscal/Certificado.h"
#include "fiscal/Xml.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <mutex>

// Whoever holds the company's A1 certificate for this workstation: it signs the fiscal
// documents and carries the SOAP calls to the state (the certificate is also the TLS client
// certificate). The till and the background sender go through this one interface, whether the
// key is in this process (development) or in the workstation's signer (tilvar-assinador).
namespace nfce {

class Signatario {
public:
    virtual ~Signatario() = default;

    // Signs the element (infNFe, infEvento, infInut) of the document; `doc` then holds the
    // signed document (it may be a new one). Throws XmlError or CertificadoError (Portuguese).
    virtual void assinar(XmlDoc& doc, const char* elemento) = 0;

    // One SOAP 1.2 call to the state (ClienteSefaz::chamar): the body's result, or empty with
    // *erro set.
    virtual QByteArray chamar(const QString& url, const QString& servico, const QString& operacao,
                              const QByteArray& mensagem, int tempoLimite, QString* erro) = 0;

    // The QR code's signature of version 3 (offline form): Base64 of the RSA-SHA1 signature
    // of `dados` (chave|3|tpAmb|DD|vNF|tpIdDest|idDest). Throws CertificadoError.
    virtual QByteArray assinarQrCode(const QString& dados) = 0;

    struct Situacao {
        QString titular;
        QDateTime validoAte;
        QString cnpj;
        qint64 revisao = 0;     // the server's revision of the certificate (signer only)
        bool protegido = false; // the signer's process cannot be dumped nor traced (signer only)
    };
    // Throws CertificadoError when there is no certificate or the signer cannot be reached.
    virtual Situacao situacao() = 0;
};

// The certificate in this process ([Fiscal] Certificado and SenhaCertificado): development and
// tests only, since the password then sits in a file the till's account reads.
class SignatarioLocal : public Signatario {
public:
    SignatarioLocal(Certificado certificado, QString autoridade)
        : m_certificado(std::move(certificado)), m_autoridade(std::move(autoridade)) {}

    void assinar(XmlDoc& doc, const char* elemento) override;
    QByteArray chamar(const QString& url, const QString& servico, const QString& operacao,
                      const QByteArray& mensagem, int tempoLimite, QString* erro) override;
    QByteArray assinarQrCode(const QString& dados) override;
    Situacao situacao() override;
    const Certificado& certificado() const { return m_certificado; }

private:
    Certificado m_certificado;
    QString m_autoridade;
};

// The workstation's signer over its Unix socket ([Fiscal] Assinador). Each call opens its own
// connection, so any thread may use one object.
class SignatarioRemoto : public Signatario {
public:
    explicit SignatarioRemoto(QString socket) : m_socket(std::move(socket)) {}

    void assinar(XmlDoc& doc, const char* elemento) override;
    QByteArray chamar(const QString& url, const QString& servico, const QString& operacao,
                      const QByteArray& mensagem, int tempoLimite, QString* erro) override;
    QByteArray assinarQrCode(const QString& dados) override;
    Situacao situacao() override;

private:
    QString m_socket;
};

} // namespace nfce
