#include "fiscal/EventoNFCe.h"

#include "fiscal/ChaveAcesso.h"

namespace nfce {

namespace {

QString digitos(int valor, int largura) {
    return QStringLiteral("%1").arg(valor, largura, 10, QLatin1Char('0'));
}


bool soDigitos(const QString& t, int tamanho) {
    if (t.size() != tamanho)
        return false;
    for (QChar c : t)
        if (!c.isDigit())
            return false;
    return true;
}

QByteArray semDeclaracao(QByteArray xml) {
    xml = xml.trimmed();
    if (xml.startsWith("<?xml"))
        xml = xml.mid(xml.indexOf("?>") + 2).trimmed();
    return xml;
}

void exigirJustificativa(const QString& texto) {
    const QString motivo = motivoJustificativa(texto);
    if (!motivo.isEmpty())
        throw XmlError(motivo.toStdString());
}

xmlNode* raiz(xmlDoc* doc, const char* nome, const char* versao) {
    xmlNode* r = xmlNewNode(nullptr, BAD_CAST nome);
    xmlSetNs(r, xmlNewNs(r, BAD_CAST kNamespaceNFe, nullptr));
    xmlNewProp(r, BAD_CAST "versao", BAD_CAST versao);
    xmlDocSetRootElement(doc, r);
    return r;
}

} // namespace

QString justificativaLimpa(const QString& texto) {
    QString s;
    s.reserve(texto.size());
    for (QChar c : texto)
        s += (c.category() == QChar::Other_Control) ? QLatin1Char(' ') : c;
    return s.simplified();
}

QString motivoJustificativa(const QString& texto) {
    const QString j = justificativaLimpa(texto);
    if (j.size() < 15)
        return QStringLiteral("A justificativa deve ter pelo menos 15 caracteres.");
    if (j.size() > 255)
        return QStringLiteral("A justificativa deve ter no máximo 255 caracteres.");
    for (QChar c : j)
        if (c.unicode() > 0xFF)
            return QStringLiteral("A justificativa tem um caractere não aceito pela SEFAZ: %1")
                .arg(c);
    return {};
}

QString idEvento(int tipo, const QString& chave, int sequencia) {
    return QStringLiteral("ID") + QString::number(tipo) + chave + digitos(sequencia, 2);
}

XmlDoc montarEvento(const Evento& e) {
    if (!soDigitos(e.chave, 44))
        throw XmlError("Chave de acesso inválida para o evento.");
    if (!soDigitos(e.protocolo, 15))
        throw XmlError("A NFC-e não tem protocolo de autorização.");
    if (e.tipo != kEventoCancelamento && e.tipo != kEventoSubstituicao)
        throw XmlError("Tipo de evento não suportado.");
    if (e.tipo == kEventoSubstituicao &&
        (!soDigitos(e.chaveSubstituta, 44) || e.chaveSubstituta == e.chave))
        throw XmlError("Chave da NFC-e substituta inválida.");
    if (e.sequencia < 1 || e.sequencia > 20)
        throw XmlError("Sequência do evento inválida.");
    exigirJustificativa(e.justificativa);
    const QString orgao = e.chave.left(2);

    XmlDoc doc(xmlNewDoc(BAD_CAST "1.0"));
    xmlNode* evento = raiz(doc.get(), "evento", "1.00");
    xmlNode* inf = filho(evento, "infEvento");
    xmlNewProp(inf, BAD_CAST "Id",
               BAD_CAST idEvento(e.tipo, e.chave, e.sequencia).toLatin1().constData());
    filho(inf, "cOrgao", orgao);
    filho(inf, "tpAmb", QString::number(e.ambiente));
    filho(inf, "CNPJ", e.cnpj);
    filho(inf, "chNFe", e.chave);
    filho(inf, "dhEvento", dataHoraXml(e.momento));
    filho(inf, "tpEvento", QString::number(e.tipo));
    filho(inf, "nSeqEvento", QString::number(e.sequencia));
    filho(inf, "verEvento", QStringLiteral("1.00"));
    xmlNode* det = filho(inf, "detEvento");
    xmlNewProp(det, BAD_CAST "versao", BAD_CAST "1.00");
    if (e.tipo == kEventoCancelamento) {
        filho(det, "descEvento", QStringLiteral("Cancelamento"));
    } else {
        filho(det, "descEvento", QStringLiteral("Cancelamento por substituicao"));
        filho(det, "cOrgaoAutor", orgao);
        filho(det, "tpAutor", QStringLiteral("1"));
        filho(det, "verAplic", e.versaoAplicativo.simplified().left(20));
    }
    filho(det, "nProt", e.protocolo);
    filho(det, "xJust", justificativaLimpa(e.justificativa));
    if (e.tipo == kEventoSubstituicao)
        filho(det, "chNFeRef", e.chaveSubstituta);
    return doc;
}

QByteArray montarEnvEvento(const QByteArray& eventoAssinado, qint64 idLote) {
    return "<envEvento xmlns=\"" + QByteArray(kNamespaceNFe) + "\" versao=\"1.00\"><idLote>" +
           QByteArray::number(idLote) + "</idLote>" + semDeclaracao(eventoAssinado) +
           "</envEvento>";
}

QByteArray montarProcEvento(const QByteArray& eventoAssinado, const QByteArray& retEvento) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><procEventoNFe xmlns=\"" +
           QByteArray(kNamespaceNFe) + "\" versao=\"1.00\">" + semDeclaracao(eventoAssinado) +
           semDeclaracao(retEvento) + "</procEventoNFe>";
}

QString idInutilizacao(const Inutilizacao& i) {
    return QStringLiteral("ID") + digitos(i.cUF, 2) + digitos(i.ano % 100, 2) + i.cnpj +
           QStringLiteral("65") + digitos(i.serie, 3) + digitos(i.inicio, 9) + digitos(i.fim, 9);
}

XmlDoc montarInutilizacao(const Inutilizacao& i) {
    if (i.cUF < 11 || i.cUF > 53 || !soDigitos(i.cnpj, 14))
        throw XmlError("Dados da empresa inválidos para a inutilização.");
    if (i.serie < 0 || i.serie > 999)
        throw XmlError("Série inválida.");
    if (i.inicio < 1 || i.fim < i.inicio || i.fim > 999999999)
        throw XmlError("Faixa de numeração inválida.");
    exigirJustificativa(i.justificativa);
    XmlDoc doc(xmlNewDoc(BAD_CAST "1.0"));
    xmlNode* inut = raiz(doc.get(), "inutNFe", "4.00");
    xmlNode* inf = filho(inut, "infInut");
    xmlNewProp(inf, BAD_CAST "Id", BAD_CAST idInutilizacao(i).toLatin1().constData());
    filho(inf, "tpAmb", QString::number(i.ambiente));
    filho(inf, "xServ", QStringLiteral("INUTILIZAR"));
    filho(inf, "cUF", digitos(i.cUF, 2));
    filho(inf, "ano", digitos(i.ano % 100, 2));
    filho(inf, "CNPJ", i.cnpj);
    filho(inf, "mod", QStringLiteral("65"));
    filho(inf, "serie", QString::number(i.serie));
    filho(inf, "nNFIni", QString::number(i.inicio));
    filho(inf, "nNFFin", QString::number(i.fim));
    filho(inf, "xJust", justificativaLimpa(i.justificativa));
    return doc;
}

QByteArray montarProcInutilizacao(const QByteArray& inutAssinada, const QByteArray& retInutNFe) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ProcInutNFe xmlns=\"" +
           QByteArray(kNamespaceNFe) + "\" versao=\"4.00\">" + semDeclaracao(inutAssinada) +
           semDeclaracao(retInutNFe) + "</ProcInutNFe>";
}

} // namespace nfce
