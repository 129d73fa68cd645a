// The stand-in's event (NFeRecepcaoEvento4) and voiding (NFeInutilizacao4) services.
#include "sefaz/SefazSimulada.h"

#include "fiscal/EsquemaXml.h"
#include "fiscal/Xml.h"
#include "sefaz/RegrasRelogio.h"

#include <QDir>

namespace {

QByteArray entreTags(const QByteArray& texto, const QByteArray& inicio, const QByteArray& fim) {
    const qsizetype a = texto.indexOf(inicio);
    const qsizetype b = texto.indexOf(fim, a);
    if (a < 0 || b < 0)
        return {};
    return texto.mid(a, b + fim.size() - a);
}

QByteArray agoraBrasilia() {
    return relogioSimulado::agoraBrasilia();
}

QByteArray esc(const QString& t) {
    return t.toHtmlEscaped().toUtf8();
}

} // namespace

void SefazSimulada::rejeitarProximoEvento(int cStat, const QString& motivo) {
    m_rejeitarEvento = cStat;
    m_motivoEvento = motivo;
}

QByteArray SefazSimulada::processarEvento(const QByteArray& corpo) {
    ++m_eventos;
    const QByteArray env = entreTags(corpo, "<envEvento", "</envEvento>");
    const QByteArray idLote = entreTags(env, "<idLote>", "</idLote>").mid(8).chopped(9);
    auto lote = [&](int cStat, const QByteArray& motivo, const QByteArray& ret = {}) {
        return "<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
               "versao=\"1.00\"><idLote>" +
               (idLote.isEmpty() ? QByteArray("0") : idLote) +
               "</idLote><tpAmb>2</tpAmb><verAplic>SIMULADA</verAplic><cOrgao>35</cOrgao><cStat>" +
               QByteArray::number(cStat) + "</cStat><xMotivo>" + motivo + "</xMotivo>" + ret +
               "</retEnvEvento>";
    };
    const bool substituicao = env.contains("<tpEvento>110112</tpEvento>");
    const QString xsd = substituicao ? QStringLiteral("envEventoCancSubst_v1.00.xsd")
                                     : QStringLiteral("envEventoCancNFe_v1.00.xsd");
    const QStringList esquema =
        !m_verificar ? QStringList() : nfce::validarEsquema(env, QDir(m_esquemas).filePath(xsd));
    if (!esquema.isEmpty()) {
        m_erros << QStringLiteral("esquema do evento: ") + esquema.join(QStringLiteral("; "));
        return lote(215, "Rejeicao: Falha no schema XML");
    }
    const QString assinatura = m_verificar ? verificarAssinatura(env, "infEvento") : QString();
    if (!assinatura.isEmpty()) {
        m_erros << QStringLiteral("assinatura do evento: ") + assinatura;
        return lote(297, "Rejeicao: Assinatura difere do calculado");
    }
    nfce::XmlDoc doc = nfce::lerXml(env);
    xmlNode* inf = nfce::achar(xmlDocGetRootElement(doc.get()), "infEvento");
    const QString chave = nfce::texto(inf, "chNFe");
    const QString tipo = nfce::texto(inf, "tpEvento");
    const QString seq = nfce::texto(inf, "nSeqEvento");
    const QString tpAmb = nfce::texto(inf, "tpAmb");
    auto ret = [&](int cStat, const QByteArray& motivo, const QString& nProt) {
        QByteArray r = "<retEvento versao=\"1.00\"><infEvento><tpAmb>" + tpAmb.toLatin1() +
                       "</tpAmb><verAplic>SIMULADA</verAplic><cOrgao>35</cOrgao><cStat>" +
                       QByteArray::number(cStat) + "</cStat><xMotivo>" + motivo +
                       "</xMotivo><chNFe>" + chave.toLatin1() + "</chNFe><tpEvento>" +
                       tipo.toLatin1() + "</tpEvento>";
        if (cStat == 135)
            r += "<xEvento>" +
                 QByteArray(substituicao ? "Cancelamento por substituicao" : "Cancelamento") +
                 "</xEvento>";
        r += "<nSeqEvento>" + seq.toLatin1() + "</nSeqEvento><dhRegEvento>" + agoraBrasilia() +
             "</dhRegEvento>";
        if (!nProt.isEmpty())
            r += "<nProt>" + nProt.toLatin1() + "</nProt>";
        return lote(128, "Lote de evento processado", r + "</infEvento></retEvento>");
    };
    if (m_rejeitarEvento != 0) {
        const int c = m_rejeitarEvento;
        m_rejeitarEvento = 0;
        return ret(c, esc(m_motivoEvento), {});
    }
    if (!m_autorizadas.contains(chave))
        return ret(217, "Rejeicao: NF-e nao consta na base de dados da SEFAZ", {});
    if (nfce::texto(inf, "nProt") != m_autorizadas.value(chave))
        return ret(222, "Rejeicao: Protocolo de Autorizacao de Uso difere do cadastrado", {});
    if (m_canceladas.contains(chave))
        return ret(573, "Rejeicao: Duplicidade de Evento", {});
    if (substituicao && !m_autorizadas.contains(nfce::texto(inf, "chNFeRef")))
        return ret(217, "Rejeicao: NF-e substituta nao consta na base de dados da SEFAZ", {});
    if (m_autorizadasEm.value(chave).msecsTo(relogioSimulado::agoraUtc()) >=
        m_prazoCancelamento * 1000LL)
        return ret(501, "Rejeicao: Prazo de Cancelamento superior ao previsto na Legislacao", {});
    m_canceladas << chave;
    return ret(135, "Evento registrado e vinculado a NF-e", QString::number(++m_protocoloEvento));
}

QByteArray SefazSimulada::processarInutilizacao(const QByteArray& corpo) {
    ++m_inutilizacoes;
    const QByteArray inut = entreTags(corpo, "<inutNFe", "</inutNFe>");
    QByteArray dados; // cUF..nNFFin of the request, echoed back
    auto retorno = [&](int cStat, const QByteArray& motivo, const QString& nProt) {
        return "<retInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infInut>"
               "<tpAmb>2</tpAmb><verAplic>SIMULADA</verAplic><cStat>" +
               QByteArray::number(cStat) + "</cStat><xMotivo>" + motivo + "</xMotivo>" +
               (dados.isEmpty() ? QByteArray("<cUF>35</cUF>") : dados) + "<dhRecbto>" +
               agoraBrasilia() + "</dhRecbto>" +
               (nProt.isEmpty() ? QByteArray() : "<nProt>" + nProt.toLatin1() + "</nProt>") +
               "</infInut></retInutNFe>";
    };
    const QStringList esquema =
        !m_verificar ? QStringList()
                     : nfce::validarEsquema(
                           inut, QDir(m_esquemas).filePath(QStringLiteral("inutNFe_v4.00.xsd")));
    if (!esquema.isEmpty()) {
        m_erros << QStringLiteral("esquema da inutilização: ") + esquema.join(QStringLiteral("; "));
        return retorno(225, "Rejeicao: Falha no Schema XML", {});
    }
    const QString assinatura = m_verificar ? verificarAssinatura(inut, "infInut") : QString();
    if (!assinatura.isEmpty()) {
        m_erros << QStringLiteral("assinatura da inutilização: ") + assinatura;
        return retorno(297, "Rejeicao: Assinatura difere do calculado", {});
    }
    nfce::XmlDoc doc = nfce::lerXml(inut);
    xmlNode* inf = nfce::achar(xmlDocGetRootElement(doc.get()), "infInut");
    const QString cnpj = nfce::texto(inf, "CNPJ");
    const int serie = nfce::texto(inf, "serie").toInt();
    const int ini = nfce::texto(inf, "nNFIni").toInt();
    const int fim = nfce::texto(inf, "nNFFin").toInt();
    for (const char* campo : {"cUF", "ano", "CNPJ", "mod", "serie", "nNFIni", "nNFFin"})
        dados += "<" + QByteArray(campo) + ">" + nfce::texto(inf, campo).toLatin1() + "</" +
                 QByteArray(campo) + ">";
    for (const Faixa& f : m_inutilizadas)
        if (f.serie == serie && f.inicio <= fim && ini <= f.fim)
            return retorno(
                563, "Rejeicao: Ja existe pedido de inutilizacao com a mesma faixa de inutilizacao",
                {});
    for (auto i = m_autorizadas.cbegin(); i != m_autorizadas.cend(); ++i) {
        const QString& k = i.key();
        const int n = k.mid(25, 9).toInt();
        if (k.mid(6, 14) == cnpj && k.mid(22, 3).toInt() == serie && n >= ini && n <= fim)
            return retorno(241, "Rejeicao: Um numero da faixa ja foi utilizado", {});
    }
    m_inutilizadas << Faixa{serie, ini, fim};
    return retorno(102, "Inutilizacao de numero homologado", QString::number(++m_protocoloEvento));
}
