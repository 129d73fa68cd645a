#include "fiscal/Signatario.h"

#include "fiscal/Assinador.h"
#include "fiscal/ClienteSefaz.h"
#include "fiscal/ProtocoloAssinador.h"

#include <QCborArray>
#include <QCborMap>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <QEventLoop>
#include <QLocalSocket>
#include <QTimer>

namespace nfce {

void SignatarioLocal::assinar(XmlDoc& doc, const char* elemento) {
    nfce::assinar(doc.get(), m_certificado, elemento);
}

QByteArray SignatarioLocal::chamar(const QString& url, const QString& servico,
                                   const QString& operacao, const QByteArray& mensagem,
                                   int tempoLimite, QString* erro) {
    ClienteSefaz cliente(m_certificado, m_autoridade, std::max(1, tempoLimite));
    return cliente.chamar(url, servico, operacao, mensagem, erro);
}

QByteArray SignatarioLocal::assinarQrCode(const QString& dados) {
    const QByteArray pem = m_certificado.chavePem();
    BIO* b = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    EVP_PKEY* chave = b ? PEM_read_bio_PrivateKey(b, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(b);
    if (!chave)
        throw CertificadoError("Chave do certificado digital ilegível.");
    const QByteArray texto = dados.toUtf8();
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    size_t n = 0;
    bool ok = ctx && EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, chave) == 1 &&
              EVP_DigestSignUpdate(ctx, texto.constData(), size_t(texto.size())) == 1 &&
              EVP_DigestSignFinal(ctx, nullptr, &n) == 1;
    QByteArray assinatura(qsizetype(n), '\0');
    ok = ok && EVP_DigestSignFinal(ctx, reinterpret_cast<unsigned char*>(assinatura.data()), &n) == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(chave);
    ERR_clear_error();
    if (!ok)
        throw CertificadoError("Falha ao assinar o QR code.");
    assinatura.resize(qsizetype(n));
    return assinatura.toBase64();
}

Signatario::Situacao SignatarioLocal::situacao() {
    return {m_certificado.titular(), m_certificado.validoAte(), m_certificado.cnpj(), 0, false};
}

namespace {

// One request and its reply on a new connection to the signer. The wait runs a local event
// loop (user input excluded), as the state's client does, so the window keeps painting and what
// else lives on this thread keeps running. Throws CertificadoError when the signer cannot be
// reached or refuses; the reply's "erro" of a failed SOAP call is returned.
QCborMap pedir(const QString& caminho, const QCborMap& pedido, int espera) {
    if (caminho.isEmpty())
        throw CertificadoError("Assinador da estação não configurado ([Fiscal] Assinador).");
    QLocalSocket s;
    s.connectToServer(caminho);
    if (!s.waitForConnected(5000))
        throw CertificadoError(("O assinador da estação não está em execução (" + caminho + ").")
                                   .toStdString());
    QByteArray recebido;
    QCborMap resposta;
    QString erro;
    bool pronto = false, esgotado = false;
    QEventLoop laco;
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&s, &QLocalSocket::readyRead, &laco, [&] {
        recebido += s.readAll();
        pronto = protocolo::extrair(recebido, &resposta, &erro) || !erro.isEmpty();
        if (pronto)
            laco.quit();
    });
    // A refusal may come before the request is read (and the signer close): what arrived is
    // read all the same.
    QObject::connect(&s, &QLocalSocket::disconnected, &laco, &QEventLoop::quit);
    QObject::connect(&limite, &QTimer::timeout, &laco, [&] {
        esgotado = true;
        laco.quit();
    });
    limite.start(espera * 1000);
    s.write(protocolo::quadro(pedido));
    if (!pronto)
        laco.exec(QEventLoop::ExcludeUserInputEvents);
    if (!pronto) {
        recebido += s.readAll();
        pronto = protocolo::extrair(recebido, &resposta, &erro);
    }
    if (!pronto)
        throw CertificadoError(!erro.isEmpty() ? erro.toStdString()
                               : esgotado      ? std::string("O assinador não respondeu a tempo.")
                                               : std::string("O assinador fechou a conexão."));
    if (!erro.isEmpty())
        throw CertificadoError(erro.toStdString());
    if (!resposta.value(QStringLiteral("ok")).toBool() &&
        resposta.value(QStringLiteral("recusado")).toBool())
        throw CertificadoError(("O assinador recusou o pedido: " +
                                resposta.value(QStringLiteral("erro")).toString())
                                   .toStdString());
    return resposta;
}

} // namespace

void SignatarioRemoto::assinar(XmlDoc& doc, const char* elemento) {
    QCborMap p;
    p.insert(QStringLiteral("op"), QStringLiteral("assinar"));
    p.insert(QStringLiteral("elemento"), QString::fromLatin1(elemento));
    p.insert(QStringLiteral("xml"), serializar(doc.get()));
    const QCborMap r = pedir(m_socket, p, 30);
    if (!r.value(QStringLiteral("ok")).toBool())
        throw XmlError(r.value(QStringLiteral("erro")).toString().toStdString());
    doc = lerXml(r.value(QStringLiteral("xml")).toByteArray());
}

QByteArray SignatarioRemoto::chamar(const QString& url, const QString& servico,
                                    const QString& operacao, const QByteArray& mensagem,
                                    int tempoLimite, QString* erro) {
    QCborMap p;
    p.insert(QStringLiteral("op"), QStringLiteral("chamar"));
    p.insert(QStringLiteral("url"), url);
    p.insert(QStringLiteral("servico"), servico);
    p.insert(QStringLiteral("operacao"), operacao);
    p.insert(QStringLiteral("mensagem"), mensagem);
    p.insert(QStringLiteral("tempoLimite"), std::max(1, tempoLimite));
    try {
        const QCborMap r = pedir(m_socket, p, std::max(1, tempoLimite) + 10);
        if (!r.value(QStringLiteral("ok")).toBool()) {
            *erro = r.value(QStringLiteral("erro")).toString();
            return {};
        }
        return r.value(QStringLiteral("resposta")).toByteArray();
    } catch (const CertificadoError& e) {
        *erro = QString::fromUtf8(e.what());
        return {};
    }
}

QByteArray SignatarioRemoto::assinarQrCode(const QString& dados) {
    QCborMap p;
    p.insert(QStringLiteral("op"), QStringLiteral("assinarQr"));
    p.insert(QStringLiteral("dados"), dados);
    const QCborMap r = pedir(m_socket, p, 30);
    if (!r.value(QStringLiteral("ok")).toBool())
        throw CertificadoError(r.value(QStringLiteral("erro")).toString().toStdString());
    return r.value(QStringLiteral("assinatura")).toByteArray();
}

Signatario::Situacao SignatarioRemoto::situacao() {
    QCborMap p;
    p.insert(QStringLiteral("op"), QStringLiteral("situacao"));
    const QCborMap r = pedir(m_socket, p, 10);
    if (!r.value(QStringLiteral("ok")).toBool())
        throw CertificadoError(r.value(QStringLiteral("erro")).toString().toStdString());
    Situacao s;
    s.titular = r.value(QStringLiteral("titular")).toString();
    s.validoAte = QDateTime::fromString(r.value(QStringLiteral("validoAte")).toString(), Qt::ISODate);
    s.cnpj = r.value(QStringLiteral("cnpj")).toString();
    s.revisao = r.value(QStringLiteral("revisao")).toInteger();
    s.protegido = r.value(QStringLiteral("protegido")).toBool();
    return s;
}

} // namespace nfce
