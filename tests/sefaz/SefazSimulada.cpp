#include "sefaz/SefazSimulada.h"

#include "fiscal/EsquemaXml.h"
#include "fiscal/MontadorNFCe.h"
#include "fiscal/Xml.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QSslSocket>
#include <QTemporaryFile>

#include <memory>

namespace {

QByteArray entre(const QByteArray& texto, const QByteArray& inicio, const QByteArray& fim) {
    const qsizetype a = texto.indexOf(inicio);
    const qsizetype b = texto.indexOf(fim, a);
    if (a < 0 || b < 0)
        return {};
    return texto.mid(a, b + fim.size() - a);
}

// The reply in the namespace of the service the SOAP action names.
QByteArray envelope(const QByteArray& contentType, const QByteArray& mensagem) {
    const QByteArray wsdl = "http://www.portalfiscal.inf.br/nfe/wsdl/";
    const qsizetype a = contentType.indexOf(wsdl);
    const qsizetype b = a < 0 ? -1 : contentType.indexOf('/', a + wsdl.size());
    const QByteArray servico = b < 0 ? QByteArray("NFeAutorizacao4") : contentType.mid(a + wsdl.size(), b - a - wsdl.size());
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
           "<nfeResultMsg xmlns=\"" + wsdl + servico + "\">" +
           mensagem + "</nfeResultMsg></soap12:Body></soap12:Envelope>";
}

QByteArray agora() {
    return QDateTime::currentDateTime().toOffsetFromUtc(-3 * 3600).toString(Qt::ISODate).toLatin1();
}

QByteArray retorno(int cStat, const QByteArray& motivo, const QByteArray& prot = {}) {
    return "<retEnviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
           "<verAplic>SIMULADA</verAplic><cStat>" + QByteArray::number(cStat) + "</cStat><xMotivo>" +
           motivo + "</xMotivo><cUF>35</cUF><dhRecbto>" + agora() + "</dhRecbto>" + prot +
           "</retEnviNFe>";
}

} // namespace

SefazSimulada::SefazSimulada(const QString& servidorCert, const QString& servidorChave,
                             const QString& clienteCa, const QString& esquemas,
                             const QByteArray& csc, int idCsc, quint16 porta)
    : m_esquemas(esquemas), m_csc(csc), m_idCsc(idCsc) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    QFile c(servidorCert), k(servidorChave);
    c.open(QIODevice::ReadOnly);
    k.open(QIODevice::ReadOnly);
    ssl.setLocalCertificate(QSslCertificate(c.readAll(), QSsl::Pem));
    ssl.setPrivateKey(QSslKey(k.readAll(), QSsl::Rsa, QSsl::Pem));
    ssl.setCaCertificates(QSslCertificate::fromPath(clienteCa, QSsl::Pem));
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer); // no client certificate, no connection
    ssl.setProtocol(QSsl::TlsV1_2OrLater);
    m_server.setSslConfiguration(ssl);
    m_server.listen(QHostAddress::LocalHost, porta);
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* t = m_server.nextPendingConnection()) {
            auto* s = static_cast<QSslSocket*>(t);
            auto pedido = std::make_shared<QByteArray>();
            connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QSslSocket::readyRead, s, [this, s, pedido] {
                *pedido += s->readAll();
                const qsizetype fimCabecalho = pedido->indexOf("\r\n\r\n");
                if (fimCabecalho < 0)
                    return;
                const QByteArray cabecalho = pedido->left(fimCabecalho).toLower();
                const QByteArray cl = entre(cabecalho, "content-length:", "\n");
                const int tamanho = cl.mid(15).trimmed().toInt();
                if (pedido->size() - fimCabecalho - 4 < tamanho)
                    return;
                atender(s, *pedido);
            });
        }
    });
}

QString SefazSimulada::url() const {
    return QStringLiteral("https://127.0.0.1:%1/ws/NFeAutorizacao4.asmx").arg(porta());
}

void SefazSimulada::rejeitarProxima(int cStat, const QString& motivo) {
    m_rejeitar = cStat;
    m_motivo = motivo;
}

void SefazSimulada::atender(QSslSocket* s, const QByteArray& pedido) {
    const qsizetype fim = pedido.indexOf("\r\n\r\n");
    const QByteArray cabecalho = pedido.left(fim);
    QByteArray contentType;
    for (const QByteArray& l : cabecalho.split('\n'))
        if (l.toLower().startsWith("content-type:"))
            contentType = l.mid(13).trimmed();
    const QByteArray corpo = envelope(contentType, processar(pedido.mid(fim + 4), contentType));
    s->write("HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: " +
             QByteArray::number(corpo.size()) + "\r\nConnection: close\r\n\r\n" + corpo);
    s->disconnectFromHost();
}

QByteArray SefazSimulada::processar(const QByteArray& corpo, const QByteArray& contentType) {
    const QByteArray wsdl = "http://www.portalfiscal.inf.br/nfe/wsdl/";
    if (contentType.contains(wsdl + "NFeRecepcaoEvento4/nfeRecepcaoEvento\""))
        return processarEvento(corpo);
    if (contentType.contains(wsdl + "NFeInutilizacao4/nfeInutilizacaoNF\""))
        return processarInutilizacao(corpo);
    const QByteArray acao = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4/nfeAutorizacaoLote";
    if (!contentType.startsWith("application/soap+xml") || !contentType.contains(acao)) {
        m_erros << QStringLiteral("Content-Type sem SOAP 1.2 ou ação: %1").arg(QString::fromLatin1(contentType));
        return retorno(225, "Rejeicao: Falha no Schema XML");
    }
    if (!corpo.contains("http://www.w3.org/2003/05/soap-envelope")) {
        m_erros << QStringLiteral("envelope não é SOAP 1.2");
        return retorno(225, "Rejeicao: Falha no Schema XML");
    }
    const QByteArray envi = entre(corpo, "<enviNFe", "</enviNFe>");
    const QByteArray nfe = entre(envi, "<NFe", "</NFe>");
    m_notas << nfe;
    const QStringList esquema = !m_verificar ? QStringList() :
        nfce::validarEsquema(envi, QDir(m_esquemas).filePath(QStringLiteral("enviNFe_v4.00.xsd")));
    if (!esquema.isEmpty()) {
        m_erros << QStringLiteral("esquema: ") + esquema.join(QStringLiteral("; "));
        return retorno(225, "Rejeicao: Falha no Schema XML da NFe");
    }
    const QString assinatura = m_verificar ? verificarAssinatura(envi) : QString();
    if (!assinatura.isEmpty()) {
        m_erros << QStringLiteral("assinatura: ") + assinatura;
        return retorno(297, "Rejeicao: Assinatura difere do calculado");
    }
    nfce::XmlDoc doc = nfce::lerXml(envi);
    xmlNode* raiz = xmlDocGetRootElement(doc.get());
    xmlNode* inf = nfce::achar(raiz, "infNFe");
    xmlChar* id = xmlGetProp(inf, BAD_CAST "Id");
    const QString chave = QString::fromLatin1(reinterpret_cast<const char*>(id)).mid(3);
    xmlFree(id);
    m_chaves << chave;
    const QString qr = nfce::texto(raiz, "qrCode");
    const QString p = qr.mid(qr.indexOf(QStringLiteral("?p=")) + 3);
    const int tpAmb = nfce::texto(raiz, "tpAmb").toInt();
    if (m_verificar && p != nfce::parametrosQrCode(chave, tpAmb, m_idCsc, m_csc)) {
        m_erros << QStringLiteral("QR code com hash errado: %1").arg(qr);
        return retorno(464, "Rejeicao: Codigo de Hash no QR-Code difere do calculado");
    }
    const QByteArray digVal = nfce::texto(raiz, "DigestValue").toLatin1();
    auto prot = [&](int cStat, const QByteArray& motivo, const QString& nProt) {
        return "<protNFe versao=\"4.00\"><infProt><tpAmb>" + QByteArray::number(tpAmb) +
               "</tpAmb><verAplic>SIMULADA</verAplic><chNFe>" + chave.toLatin1() + "</chNFe><dhRecbto>" +
               agora() + "</dhRecbto>" +
               (nProt.isEmpty() ? QByteArray() : "<nProt>" + nProt.toLatin1() + "</nProt>") +
               "<digVal>" + digVal + "</digVal><cStat>" + QByteArray::number(cStat) +
               "</cStat><xMotivo>" + motivo + "</xMotivo></infProt></protNFe>";
    };
    if (m_autorizadas.contains(chave))
        return retorno(104, "Lote processado",
                       prot(204, "Rejeicao: Duplicidade de NF-e [nProt:" +
                                     m_autorizadas.value(chave).toLatin1() + "]", {}));
    if (m_rejeitar != 0) {
        const int c = m_rejeitar;
        m_rejeitar = 0;
        return retorno(104, "Lote processado", prot(c, m_motivo.toUtf8(), {}));
    }
    const QString nProt = QString::number(++m_protocolo);
    m_autorizadas.insert(chave, nProt);
    m_autorizadasEm.insert(chave, QDateTime::currentDateTime());
    return retorno(104, "Lote processado", prot(100, "Autorizado o uso da NF-e", nProt));
}

QString SefazSimulada::verificarAssinatura(const QByteArray& xml, const char* elemento) {
    QTemporaryFile f;
    f.open();
    f.write(xml);
    f.flush();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("xmlsec1"),
            {QStringLiteral("--verify"), QStringLiteral("--insecure"), QStringLiteral("--id-attr:Id"),
             QString::fromLatin1(elemento), f.fileName()});
    if (!p.waitForFinished(20000))
        return QStringLiteral("xmlsec1 não terminou");
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString::fromLocal8Bit(p.readAll()).trimmed();
    return {};
}
