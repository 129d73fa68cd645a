// The state's client for what happens to a note after it is issued: events and voidings.
#include "fiscal/ClienteSefaz.h"
#include "fiscal/EventoNFCe.h"
#include "fiscal/Xml.h"

namespace nfce {

RespostaEvento ClienteSefaz::enviarEvento(const QString& url, const QByteArray& eventoAssinado,
                                          qint64 idLote) {
    RespostaEvento r;
    const QByteArray resposta =
        chamar(url, QStringLiteral("NFeRecepcaoEvento4"), QStringLiteral("nfeRecepcaoEvento"),
               montarEnvEvento(eventoAssinado, idLote), &r.erro);
    if (resposta.isEmpty())
        return r;
    try {
        XmlDoc doc = lerXml(resposta);
        xmlNode* raiz = xmlDocGetRootElement(doc.get());
        r.respondeu = true;
        r.cStat = texto(raiz, "cStat").toInt();
        r.motivo = texto(raiz, "xMotivo");
        if (xmlNode* ret = achar(raiz, "retEvento")) {
            xmlNode* inf = achar(ret, "infEvento");
            r.cStatEvento = texto(inf, "cStat").toInt();
            r.motivoEvento = texto(inf, "xMotivo");
            r.protocolo = texto(inf, "nProt");
            r.registro = lerDataHoraXml(texto(inf, "dhRegEvento"));
            r.retorno = serializar(ret);
        }
    } catch (const XmlError&) {
        r = {};
        r.erro = QStringLiteral("Resposta da SEFAZ ilegível.");
    }
    return r;
}

RespostaEvento ClienteSefaz::inutilizar(const QString& url, const QByteArray& inutAssinada) {
    RespostaEvento r;
    QByteArray mensagem = inutAssinada.trimmed();
    if (mensagem.startsWith("<?xml"))
        mensagem = mensagem.mid(mensagem.indexOf("?>") + 2);
    const QByteArray resposta = chamar(url, QStringLiteral("NFeInutilizacao4"),
                                       QStringLiteral("nfeInutilizacaoNF"), mensagem, &r.erro);
    if (resposta.isEmpty())
        return r;
    try {
        XmlDoc doc = lerXml(resposta);
        xmlNode* raiz = xmlDocGetRootElement(doc.get());
        r.respondeu = true;
        r.cStat = texto(raiz, "cStat").toInt();
        r.motivo = texto(raiz, "xMotivo");
        r.cStatEvento = r.cStat;
        r.motivoEvento = r.motivo;
        r.protocolo = texto(raiz, "nProt");
        r.registro = lerDataHoraXml(texto(raiz, "dhRecbto"));
        r.retorno = resposta;
    } catch (const XmlError&) {
        r = {};
        r.erro = QStringLiteral("Resposta da SEFAZ ilegível.");
    }
    return r;
}

} // namespace nfce
