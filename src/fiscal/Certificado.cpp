#include "fiscal/Certificado.h"

#include "fiscal/Segredo.h"

#include <QFile>
#include <QRegularExpression>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>

namespace nfce {

namespace {

QDateTime paraData(const ASN1_TIME* t) {
    struct tm tm {};
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1)
        return {};
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                     QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), Qt::UTC);
}

} // namespace

Certificado Certificado::carregar(const QString& caminho, const QString& senha) {
    if (caminho.trimmed().isEmpty())
        throw CertificadoError("Certificado digital não configurado ([Fiscal] Certificado).");
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw CertificadoError("Não foi possível abrir o certificado digital: " +
                               caminho.toStdString());
    QByteArray s = senha.toUtf8();
    try {
        Certificado c = deBytes(f.readAll(), s);
        OPENSSL_cleanse(s.data(), size_t(s.size()));
        return c;
    } catch (...) {
        OPENSSL_cleanse(s.data(), size_t(s.size()));
        throw;
    }
}

Certificado Certificado::deBytes(const QByteArray& pkcs12, const QByteArray& senha) {
    Certificado c;
    c.m_pkcs12 = pkcs12;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(c.m_pkcs12.constData());
    PKCS12* p12 = d2i_PKCS12(nullptr, &p, long(c.m_pkcs12.size()));
    if (!p12)
        throw CertificadoError("O arquivo do certificado digital não é PKCS#12 (.pfx).");
    EVP_PKEY* chave = nullptr;
    X509* cert = nullptr;
    const int ok = PKCS12_parse(p12, senha.constData(), &chave, &cert, nullptr);
    PKCS12_free(p12);
    ERR_clear_error();
    if (ok != 1 || !chave || !cert) {
        EVP_PKEY_free(chave);
        X509_free(cert);
        throw CertificadoError("Senha do certificado digital incorreta ou certificado sem chave.");
    }
    // The PEM text goes through the secure heap (when the process set one up) into its
    // protected copy; both are wiped when freed.
    BIO* b = BIO_new(BIO_s_secmem());
    PEM_write_bio_PrivateKey(b, chave, nullptr, nullptr, 0, nullptr, nullptr);
    char* dados = nullptr;
    const long n = BIO_get_mem_data(b, &dados);
    c.m_chavePem = std::make_shared<const Segredo>(dados, std::size_t(n));
    BIO_free(b);
    unsigned char* der = nullptr;
    const int nd = i2d_X509(cert, &der);
    if (nd > 0)
        c.m_der = QByteArray(reinterpret_cast<const char*>(der), nd);
    OPENSSL_free(der);
    c.m_validoAte = paraData(X509_get0_notAfter(cert));
    char cn[256] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, cn, sizeof cn);
    c.m_titular = QString::fromUtf8(cn);
    // ICP-Brasil puts the holder's CNPJ after the name in the CN ("RAZAO:11222333000181").
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("(\\d{14})\\s*$")).match(c.m_titular);
    if (m.hasMatch())
        c.m_cnpj = m.captured(1);
    EVP_PKEY_free(chave);
    X509_free(cert);
    return c;
}

QByteArray Certificado::chavePem() const {
    return m_chavePem ? m_chavePem->vista() : QByteArray();
}

QByteArray Certificado::certificadoPem() const {
    return "-----BEGIN CERTIFICATE-----\n" + m_der.toBase64() + "\n-----END CERTIFICATE-----\n";
}

} // namespace nfce
