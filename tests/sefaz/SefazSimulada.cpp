#include "sefaz/SefazSimulada.h"

#include "sefaz/RegrasIbsCbs.h"

#include "fiscal/EsquemaXml.h"
#include "fiscal/MontadorNFCe.h"
#include "fiscal/Xml.h"
#include "sefaz/RegrasRelogio.h"
#include "sefaz/RegrasTributacao.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QSslSocket>
#include <QTemporaryFile>
#include <QTimer>

#include <memory>

namespace {

QByteArray entre(const QByteArray& texto, const QByteArray& inicio, const QByteArray& fim) {
    const qsizetype a = texto.indexOf(inicio);
    const qsizetype b = texto.indexOf(fim, a);
    if (a < 0 || b < 0)
        return {};
    return texto.mid(a, b + fim.size() - a);
}

constexpr const char* kWsdl = "http://www.portalfiscal.inf.br/nfe/wsdl/";

QByteArray envelope(const QString& servico, const QByteArray& mensagem) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
           "<nfeResultMsg xmlns=\"" +
           QByteArray(kWsdl) + servico.toLatin1() + "\">" + mensagem +
           "</nfeResultMsg></soap12:Body></soap12:Envelope>";
}

// The service a request is for: the SOAP action of its Content-Type, which must name the same
// service as the nfeDadosMsg namespace, and the operation that service has.
QString servicoDoPedido(const QByteArray& contentType, const QByteArray& corpo) {
    static const QHash<QString, QByteArray> operacoes{
        {QStringLiteral("NFeAutorizacao4"), "nfeAutorizacaoLote"},
        {QStringLiteral("NFeConsultaProtocolo4"), "nfeConsultaNF"},
        {QStringLiteral("NFeStatusServico4"), "nfeStatusServicoNF"},
        {QStringLiteral("NFeRecepcaoEvento4"), "nfeRecepcaoEvento"},
        {QStringLiteral("NFeInutilizacao4"), "nfeInutilizacaoNF"},
    };
    const qsizetype a = contentType.indexOf(kWsdl);
    if (a < 0)
        return {};
    const QByteArray acao = contentType.mid(a + qsizetype(qstrlen(kWsdl))).split('"').first();
    const QList<QByteArray> partes = acao.split('/');
    if (partes.size() != 2)
        return {};
    const QString servico = QString::fromLatin1(partes[0]);
    if (operacoes.value(servico) != partes[1] ||
        !corpo.contains("<nfeDadosMsg xmlns=\"" + QByteArray(kWsdl) + partes[0] + "\""))
        return {};
    return servico;
}

QByteArray agora() {
    return relogioSimulado::agoraBrasilia();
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
    if (m_server.listen(QHostAddress::LocalHost, porta))
        m_porta = m_server.serverPort();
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

void SefazSimulada::rejeitarProximaContingencia(int cStat, const QString& motivo) {
    m_rejeitarContingencia = cStat;
    m_motivoContingencia = motivo;
}

void SefazSimulada::setFalha(Falha f, int cStatPausa) {
    m_falha = f;
    m_cStatPausa = cStatPausa;
    if (f == Falha::Fora && m_server.isListening())
        m_server.close();
    if (f != Falha::Fora && !m_server.isListening() && m_porta != 0)
        m_server.listen(QHostAddress::LocalHost, m_porta);
    if (f != Falha::Muda && f != Falha::MudaForaDoStatus) {
        for (QSslSocket* s : std::as_const(m_mudos))
            s->abort();
        m_mudos.clear();
    }
}

void SefazSimulada::atender(QSslSocket* s, const QByteArray& pedido) {
    const qsizetype fim = pedido.indexOf("\r\n\r\n");
    const QByteArray cabecalho = pedido.left(fim);
    QByteArray contentType;
    for (const QByteArray& l : cabecalho.split('\n'))
        if (l.toLower().startsWith("content-type:"))
            contentType = l.mid(13).trimmed();
    const QByteArray corpo = pedido.mid(fim + 4);
    QString servico = servicoDoPedido(contentType, corpo);
    const bool mudaAqui = m_falha == Falha::MudaForaDoStatus &&
                          servico != QLatin1String("NFeStatusServico4");
    if (m_falha == Falha::Muda || mudaAqui) {
        if (mudaAqui)
            m_recebidas[servico] += 1;
        m_mudos << s; // answered by nobody; closed when the fault ends
        connect(s, &QObject::destroyed, this, [this, s] { m_mudos.removeAll(s); });
        return;
    }
    Resposta r;
    if (!contentType.startsWith("application/soap+xml") || servico.isEmpty()) {
        m_erros << QStringLiteral("Content-Type sem SOAP 1.2 ou ação: %1")
                       .arg(QString::fromLatin1(contentType));
        servico = QStringLiteral("NFeAutorizacao4");
        r.mensagem = retorno(225, "Rejeicao: Falha no Schema XML");
    } else if (!corpo.contains("http://www.w3.org/2003/05/soap-envelope")) {
        m_erros << QStringLiteral("envelope não é SOAP 1.2");
        r.mensagem = retorno(225, "Rejeicao: Falha no Schema XML");
    } else {
        m_recebidas[servico] += 1;
        r = processar(servico, corpo);
    }
    const QByteArray resposta = envelope(servico, r.mensagem);
    const QByteArray http =
        "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: " +
        QByteArray::number(resposta.size()) + "\r\nConnection: close\r\n\r\n";
    if (!r.enviar) {
        // Done, and the answer cut on the way: the head and half the body, then the connection
        // drops (a reply begun is not sent again by the client's HTTP layer).
        s->write(http + resposta.left(resposta.size() / 2));
        s->flush();
        QTimer::singleShot(50, s, [s] { s->abort(); });
        return;
    }
    s->write(http + resposta);
    s->disconnectFromHost();
}

SefazSimulada::Resposta SefazSimulada::processar(const QString& servico, const QByteArray& corpo) {
    Resposta r;
    if (servico == QLatin1String("NFeConsultaProtocolo4")) {
        r.mensagem = consultaProtocolo(corpo);
    } else if (servico == QLatin1String("NFeStatusServico4")) {
        r.mensagem = statusServico(corpo);
    } else if (servico == QLatin1String("NFeRecepcaoEvento4")) {
        r.mensagem = processarEvento(corpo);
    } else if (servico == QLatin1String("NFeInutilizacao4")) {
        r.mensagem = processarInutilizacao(corpo);
    } else {
        r.mensagem = autorizacao(corpo);
        if (m_perder > 0 && m_falha == Falha::Nenhuma) {
            --m_perder;
            r.enviar = false;
        }
    }
    return r;
}

QByteArray SefazSimulada::autorizacao(const QByteArray& corpo) {
    if (m_falha == Falha::Pausada)
        return retorno(m_cStatPausa, m_cStatPausa == 108
                                         ? "Servico Paralisado Momentaneamente (curto prazo)"
                                         : "Servico Paralisado sem Previsao");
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
    const int tpAmb = nfce::texto(raiz, "tpAmb").toInt();
    const bool contingencia = nfce::texto(raiz, "tpEmis") == QLatin1String("9");
    if (m_verificar) {
        const QString qr = conferirQrCode(raiz, chave, tpAmb);
        if (!qr.isEmpty()) {
            m_erros << qr;
            return retorno(464, "Rejeicao: Codigo de Hash no QR-Code difere do calculado");
        }
        const bool temCont = !nfce::texto(raiz, "dhCont").isEmpty();
        if (contingencia != temCont) {
            m_erros << QStringLiteral("dhCont/xJust não confere com tpEmis: %1").arg(chave);
            return retorno(556, "Rejeicao: Justificativa de entrada em contingencia nao deve ser "
                                "informada para tipo de emissao normal");
        }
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
    if (const Recusa r = conferirRespTec(raiz, chave); r.cStat != 0)
        return retorno(104, "Lote processado", prot(r.cStat, r.motivo, {}));
    if (const int c = relogioSimulado::conferirDhEmi(nfce::texto(raiz, "dhEmi"), contingencia))
        return retorno(104, "Lote processado", prot(c, relogioSimulado::motivo(c), {}));
    if (m_autorizadas.contains(chave))
        return retorno(104, "Lote processado",
                       prot(204, "Rejeicao: Duplicidade de NF-e [nProt:" +
                                     m_autorizadas.value(chave).toLatin1() + "]",
                            {}));
    if (m_verificar) {
        const sefaz::Rejeicao r = sefaz::regrasIbsCbs(raiz);
        if (r.cStat != 0) {
            m_erros << QString::fromUtf8(r.motivo);
            return retorno(104, "Lote processado", prot(r.cStat, r.motivo, {}));
        }
    }
    if (const RejeicaoTributacao r = m_verificar ? regrasTributacao(raiz) : RejeicaoTributacao{}; r.cStat)
        return retorno(104, "Lote processado", prot(r.cStat, r.motivo, {}));
    if (contingencia && m_rejeitarContingencia != 0) {
        const int c = m_rejeitarContingencia;
        m_rejeitarContingencia = 0;
        return retorno(104, "Lote processado", prot(c, m_motivoContingencia.toUtf8(), {}));
    }
    if (m_rejeitar != 0) {
        const int c = m_rejeitar;
        m_rejeitar = 0;
        return retorno(104, "Lote processado", prot(c, m_motivo.toUtf8(), {}));
    }
    const QString nProt = QString::number(++m_protocolo);
    const QByteArray p = prot(100, "Autorizado o uso da NF-e", nProt);
    m_autorizadas.insert(chave, nProt);
    m_autorizadasEm.insert(chave, relogioSimulado::agoraUtc());
    m_protNFe.insert(chave, p);
    return retorno(104, "Lote processado", p);
}

// The QR code of the note: online chave|2|tpAmb|idCSC|hash; offline (tpEmis 9)
// chave|2|tpAmb|DD|vNF|digVal|idCSC|hash with the day of dhEmi, vNF and the hex of DigestValue.
QString SefazSimulada::conferirQrCode(xmlNode* raiz, const QString& chave, int tpAmb) {
    const QString qr = nfce::texto(raiz, "qrCode");
    const QString p = qr.mid(qr.indexOf(QStringLiteral("?p=")) + 3);
    const bool contingencia = nfce::texto(raiz, "tpEmis") == QLatin1String("9");
    const QString esperado =
        contingencia
            ? nfce::parametrosQrCodeOffline(chave, tpAmb, nfce::texto(raiz, "dhEmi").mid(8, 2),
                                            nfce::texto(raiz, "vNF"),
                                            nfce::texto(raiz, "DigestValue"), m_idCsc, m_csc)
            : nfce::parametrosQrCode(chave, tpAmb, m_idCsc, m_csc);
    if (p != esperado)
        return QStringLiteral("QR code com hash errado: %1").arg(qr);
    return {};
}

// consSitNFe: 100 and the protNFe of a key authorised here, 217 for any other key.
QByteArray SefazSimulada::consultaProtocolo(const QByteArray& corpo) {
    const QByteArray cons = entre(corpo, "<consSitNFe", "</consSitNFe>");
    const QByteArray chave = entre(cons, "<chNFe>", "</chNFe>").mid(7).chopped(8);
    const QByteArray tpAmb = entre(cons, "<tpAmb>", "</tpAmb>").mid(7).chopped(8);
    if (m_verificar) {
        const QStringList esquema = nfce::validarEsquema(
            cons, QDir(m_esquemas).filePath(QStringLiteral("consSitNFe_v4.00.xsd")));
        if (!esquema.isEmpty()) {
            m_erros << QStringLiteral("consulta: ") + esquema.join(QStringLiteral("; "));
            return "<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                   "versao=\"4.00\"><tpAmb>2"
                   "</tpAmb><verAplic>SIMULADA</verAplic><cStat>215</cStat><xMotivo>Rejeicao: "
                   "Falha no "
                   "schema XML</xMotivo><cUF>35</cUF><dhRecbto>" +
                   agora() + "</dhRecbto><chNFe>" + chave + "</chNFe></retConsSitNFe>";
        }
    }
    if (m_consultas.contains(QString::fromLatin1(chave))) { // a scripted answer for this key
        const auto [cStat, motivo] = m_consultas.value(QString::fromLatin1(chave));
        return "<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>" +
               tpAmb + "</tpAmb><verAplic>SIMULADA</verAplic><cStat>" + QByteArray::number(cStat) +
               "</cStat><xMotivo>" + motivo.toUtf8() + "</xMotivo><cUF>35</cUF><dhRecbto>" +
               agora() + "</dhRecbto><chNFe>" + chave + "</chNFe></retConsSitNFe>";
    }
    const bool conhecida = m_autorizadas.contains(QString::fromLatin1(chave));
    return "<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>" +
           tpAmb + "</tpAmb><verAplic>SIMULADA</verAplic><cStat>" + (conhecida ? "100" : "217") +
           "</cStat><xMotivo>" +
           (conhecida ? QByteArray("Autorizado o uso da NF-e")
                      : QByteArray("Rejeicao: NF-e nao consta na base de dados da SEFAZ")) +
           "</xMotivo><cUF>35</cUF><dhRecbto>" + agora() + "</dhRecbto><chNFe>" + chave +
           "</chNFe>" +
           (conhecida ? m_protNFe.value(QString::fromLatin1(chave)) : QByteArray()) +
           "</retConsSitNFe>";
}

// consStatServ: 107, or the pause code while paused.
QByteArray SefazSimulada::statusServico(const QByteArray& corpo) {
    const QByteArray cons = entre(corpo, "<consStatServ", "</consStatServ>");
    if (m_verificar) {
        const QStringList esquema = nfce::validarEsquema(
            cons, QDir(m_esquemas).filePath(QStringLiteral("consStatServ_v4.00.xsd")));
        if (!esquema.isEmpty())
            m_erros << QStringLiteral("status: ") + esquema.join(QStringLiteral("; "));
    }
    const int cStat = m_falha == Falha::Pausada ? m_cStatPausa : 107;
    return "<retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
           "versao=\"4.00\"><tpAmb>2</tpAmb>"
           "<verAplic>SIMULADA</verAplic><cStat>" +
           QByteArray::number(cStat) + "</cStat><xMotivo>" +
           (cStat == 107 ? QByteArray("Servico em Operacao") : QByteArray("Servico Paralisado")) +
           "</xMotivo><cUF>35</cUF><dhRecbto>" + agora() + "</dhRecbto></retConsStatServ>";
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
