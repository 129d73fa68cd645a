#include "fiscal/Signatario.h"

#include "fiscal/Assinador.h"
#include "fiscal/ClienteSefaz.h"
#include "fiscal/ProtocoloAssinador.h"

#include <QCborArray>
#include <QCborMap>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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

Signatario::Situacao SignatarioLocal::situacao() {
    return {m_certificado.titular(), m_certificado.validoAte(), m_certificado.cnpj(), 0, false};
}

namespace {

// One request and its reply on a new connection to the signer. Throws CertificadoError when the
// signer cannot be reached or refuses; the reply's "erro" of a failed SOAP call is returned.
QCborMap pedir(const QString& caminho, const QCborMap& pedido, int espera) {
    if (caminho.isEmpty())
        throw CertificadoError("Assinador da estação não configurado ([Fiscal] Assinador).");
    const QByteArray c = caminho.toLocal8Bit();
    sockaddr_un end{};
    end.sun_family = AF_UNIX;
    if (size_t(c.size()) >= sizeof end.sun_path)
        throw CertificadoError("Caminho do assinador longo demais ([Fiscal] Assinador).");
    std::memcpy(end.sun_path, c.constData(), size_t(c.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw CertificadoError("Não foi possível falar com o assinador da estação.");
    struct Fechar {
        int fd;
        ~Fechar() { ::close(fd); }
    } fechar{fd};
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&end), sizeof end) != 0)
        throw CertificadoError(("O assinador da estação não está em execução (" +
                                caminho + ").").toStdString());
    protocolo::limitarEspera(fd, espera);
    QString erro;
    QCborMap resposta;
    // A refusal may come before the request is read (and the signer close): its answer is
    // read even when the request could not be written.
    const bool escreveu = protocolo::escrever(fd, pedido, &erro);
    QString erroLeitura;
    if (!protocolo::ler(fd, &resposta, &erroLeitura))
        throw CertificadoError((escreveu ? erroLeitura : erro).toStdString());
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
