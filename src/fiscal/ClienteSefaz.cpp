#include "fiscal/ClienteSefaz.h"

#include "fiscal/Signatario.h"
#include "fiscal/Xml.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTimer>
#include <QUrl>

namespace nfce {

namespace {

constexpr const char* kWsdl = "http://www.portalfiscal.inf.br/nfe/wsdl/";

// A message without its XML declaration (it goes inside the envelope).
QByteArray semDeclaracao(QByteArray xml) {
    xml = xml.trimmed();
    if (xml.startsWith("<?xml")) {
        const qsizetype fim = xml.indexOf("?>");
        xml = xml.mid(fim + 2).trimmed();
    }
    return xml;
}

} // namespace

ClienteSefaz::ClienteSefaz(const Certificado& certificado, const QString& caFile,
                           int timeoutSeconds)
    : m_certificado(&certificado), m_caFile(caFile), m_timeoutSeconds(timeoutSeconds) {}

ClienteSefaz::ClienteSefaz(Signatario& via, int timeoutSeconds)
    : m_via(&via), m_timeoutSeconds(timeoutSeconds) {}

QByteArray ClienteSefaz::chamar(const QString& url, const QString& servico,
                                const QString& operacao, const QByteArray& mensagem,
                                QString* erro) {
    if (m_via)
        return m_via->chamar(url, servico, operacao, mensagem, m_timeoutSeconds, erro);
    const QByteArray ns = QByteArray(kWsdl) + servico.toLatin1();
    const QByteArray envelope =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
        "<soap12:Body><nfeDadosMsg xmlns=\"" + ns + "\">" + semDeclaracao(mensagem) +
        "</nfeDadosMsg></soap12:Body></soap12:Envelope>";

    QNetworkRequest req{QUrl(url)};
    req.setHeader(QNetworkRequest::ContentTypeHeader,
                  QByteArray("application/soap+xml; charset=utf-8; action=\"") + ns + "/" +
                      operacao.toLatin1() + "\"");
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setProtocol(QSsl::TlsV1_2OrLater);
    ssl.setLocalCertificate(QSslCertificate(m_certificado->certificadoDer(), QSsl::Der));
    ssl.setPrivateKey(QSslKey(m_certificado->chavePem(), QSsl::Rsa, QSsl::Pem));
    if (!m_caFile.trimmed().isEmpty()) {
        const QList<QSslCertificate> cas = QSslCertificate::fromPath(m_caFile, QSsl::Pem);
        if (cas.isEmpty()) {
            *erro = QStringLiteral("Autoridade certificadora ilegível: %1").arg(m_caFile);
            return {};
        }
        ssl.setCaCertificates(cas);
    }
    req.setSslConfiguration(ssl);
    req.setTransferTimeout(m_timeoutSeconds * 1000);

    QNetworkAccessManager rede;
    QEventLoop laco;
    QTimer limite;
    limite.setSingleShot(true);
    bool esgotado = false;
    QNetworkReply* r = rede.post(req, envelope);
    QObject::connect(r, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    QObject::connect(&limite, &QTimer::timeout, &laco, [&] {
        esgotado = true;
        r->abort();
    });
    limite.start(m_timeoutSeconds * 1000);
    if (!r->isFinished())
        laco.exec(QEventLoop::ExcludeUserInputEvents);
    limite.stop();
    const QByteArray corpo = r->readAll();
    const int http = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError falha = r->error();
    const QString textoFalha = r->errorString();
    r->deleteLater();
    if (esgotado) {
        *erro = QStringLiteral("A SEFAZ não respondeu em %1 segundos.").arg(m_timeoutSeconds);
        return {};
    }
    if (falha != QNetworkReply::NoError && corpo.isEmpty()) {
        *erro = QStringLiteral("Falha na comunicação com a SEFAZ: %1").arg(textoFalha);
        return {};
    }
    try {
        XmlDoc doc = lerXml(corpo);
        xmlNode* resultado = achar(xmlDocGetRootElement(doc.get()), "nfeResultMsg");
        xmlNode* msg = resultado ? resultado->children : nullptr;
        while (msg && msg->type != XML_ELEMENT_NODE)
            msg = msg->next;
        if (!msg) {
            *erro = QStringLiteral("Resposta da SEFAZ sem resultado (HTTP %1).").arg(http);
            return {};
        }
        return serializar(msg);
    } catch (const XmlError&) {
        *erro = QStringLiteral("Resposta da SEFAZ ilegível (HTTP %1).").arg(http);
        return {};
    }
}

RespostaSefaz ClienteSefaz::autorizar(const QString& url, const QByteArray& nfeAssinada,
                                      qint64 idLote) {
    RespostaSefaz r;
    const QByteArray envi = "<enviNFe xmlns=\"" + QByteArray(kNamespaceNFe) +
                            "\" versao=\"4.00\"><idLote>" + QByteArray::number(idLote) +
                            "</idLote><indSinc>1</indSinc>" + semDeclaracao(nfeAssinada) +
                            "</enviNFe>";
    const QByteArray resposta = chamar(url, QStringLiteral("NFeAutorizacao4"),
                                       QStringLiteral("nfeAutorizacaoLote"), envi, &r.erro);
    if (resposta.isEmpty())
        return r;
    XmlDoc doc = lerXml(resposta);
    xmlNode* raiz = xmlDocGetRootElement(doc.get());
    lerResposta(raiz, r);
    return r;
}

void ClienteSefaz::lerResposta(xmlNode* raiz, RespostaSefaz& r) {
    r.respondeu = true;
    // The answer's own cStat (the first one, before any protNFe inside it).
    for (xmlNode* c = raiz ? raiz->children : nullptr; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        if (qstrcmp(reinterpret_cast<const char*>(c->name), "cStat") == 0)
            r.cStat = texto(c, "cStat").toInt();
        else if (qstrcmp(reinterpret_cast<const char*>(c->name), "xMotivo") == 0)
            r.motivo = texto(c, "xMotivo");
        else if (qstrcmp(reinterpret_cast<const char*>(c->name), "dhRecbto") == 0)
            r.relogioSefaz = lerDataHoraXml(texto(c, "dhRecbto"));
    }
    if (xmlNode* prot = achar(raiz, "protNFe")) {
        xmlNode* inf = achar(prot, "infProt");
        r.cStatNota = texto(inf, "cStat").toInt();
        r.motivoNota = texto(inf, "xMotivo");
        r.protocolo = texto(inf, "nProt");
        r.recebimento = lerDataHoraXml(texto(inf, "dhRecbto"));
        if (!r.relogioSefaz.isValid())
            r.relogioSefaz = r.recebimento;
        r.protNFe = serializar(prot);
    }
}

RespostaSefaz ClienteSefaz::consultarProtocolo(const QString& url, const QString& chave,
                                               int ambiente) {
    RespostaSefaz r;
    const QByteArray cons = "<consSitNFe xmlns=\"" + QByteArray(kNamespaceNFe) +
                            "\" versao=\"4.00\"><tpAmb>" + QByteArray::number(ambiente) +
                            "</tpAmb><xServ>CONSULTAR</xServ><chNFe>" + chave.toLatin1() +
                            "</chNFe></consSitNFe>";
    const QByteArray resposta = chamar(url, QStringLiteral("NFeConsultaProtocolo4"),
                                       QStringLiteral("nfeConsultaNF"), cons, &r.erro);
    if (resposta.isEmpty())
        return r;
    XmlDoc doc = lerXml(resposta);
    lerResposta(xmlDocGetRootElement(doc.get()), r);
    return r;
}

RespostaSefaz ClienteSefaz::statusServico(const QString& url, int cUF, int ambiente) {
    RespostaSefaz r;
    const QByteArray cons = "<consStatServ xmlns=\"" + QByteArray(kNamespaceNFe) +
                            "\" versao=\"4.00\"><tpAmb>" + QByteArray::number(ambiente) +
                            "</tpAmb><cUF>" + QByteArray::number(cUF) +
                            "</cUF><xServ>STATUS</xServ></consStatServ>";
    const QByteArray resposta = chamar(url, QStringLiteral("NFeStatusServico4"),
                                       QStringLiteral("nfeStatusServicoNF"), cons, &r.erro);
    if (resposta.isEmpty())
        return r;
    XmlDoc doc = lerXml(resposta);
    lerResposta(xmlDocGetRootElement(doc.get()), r);
    return r;
}

QByteArray montarNfeProc(const QByteArray& nfeAssinada, const QByteArray& protNFe) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"" +
           QByteArray(kNamespaceNFe) + "\" versao=\"4.00\">" + semDeclaracao(nfeAssinada) +
           protNFe + "</nfeProc>";
}

} // namespace nfce
