#include "sefaz/RegrasTributacao.h"

#include "fiscal/Xml.h"

#include <QList>
#include <QString>

namespace {

bool semGtin(const QString& c) {
    return c.isEmpty() || c == QLatin1String("SEM GTIN");
}

// The element child of `pai` (its first), or null.
xmlNode* primeiroFilho(xmlNode* pai) {
    for (xmlNode* c = pai ? pai->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            return c;
    return nullptr;
}

RejeicaoTributacao rejeicao(int cStat, const char* motivo, int item) {
    return {cStat, QByteArray(motivo) + " [nItem:" + QByteArray::number(item) + "]"};
}

} // namespace

RejeicaoTributacao regrasTributacao(xmlNode* raiz) {
    static const QList<int> cfops{5101, 5102, 5103, 5104, 5115, 5405, 5656, 5667, 5910, 5933};
    // CSTs of the single-phase fuel taxation, which CRT 1 and 4 may carry (N12-20).
    static const QList<QByteArray> monofasicos{"ICMS02", "ICMS15", "ICMS53", "ICMS61"};
    xmlNode* inf = nfce::achar(raiz, "infNFe");
    const int crt = nfce::texto(nfce::achar(inf, "emit"), "CRT").toInt();
    const bool simples = crt == 1 || crt == 4;
    for (xmlNode* det = inf ? inf->children : nullptr; det; det = det->next) {
        if (det->type != XML_ELEMENT_NODE || qstrcmp(reinterpret_cast<const char*>(det->name), "det"))
            continue;
        xmlChar* n = xmlGetProp(det, BAD_CAST "nItem");
        const int item = QByteArray(reinterpret_cast<const char*>(n)).toInt();
        xmlFree(n);
        xmlNode* prod = nfce::achar(det, "prod");
        xmlNode* grupo = primeiroFilho(nfce::achar(det, "ICMS"));
        const QByteArray nome = grupo ? QByteArray(reinterpret_cast<const char*>(grupo->name)) : "";
        const bool csosn = nome.startsWith("ICMSSN");
        if (simples && !csosn && !monofasicos.contains(nome))
            return rejeicao(590, "Rejeicao: Informado CST para emissor do Simples Nacional (CRT=1 ou CRT=4)", item);
        if (!simples && csosn)
            return rejeicao(591, "Rejeicao: Informado CSOSN para emissor que nao e do Simples Nacional (CRT diferente de 1 e 4)", item);
        const int cfop = nfce::texto(prod, "CFOP").toInt();
        if (!cfops.contains(cfop))
            return rejeicao(725, "Rejeicao: NFC-e com CFOP invalido", item);
        if (crt == 4) {
            const QString codigo = nfce::texto(grupo, "CSOSN");
            if (codigo != QLatin1String("102") && codigo != QLatin1String("300"))
                return rejeicao(782, "Rejeicao: CSOSN nao permitido para emitente MEI", item);
            if (cfop != 5102)
                return rejeicao(337, "Rejeicao: CFOP nao permitido para emitente MEI", item);
        }
        const bool cean = !semGtin(nfce::texto(prod, "cEAN"));
        const bool ceanTrib = !semGtin(nfce::texto(prod, "cEANTrib"));
        if (cean && !ceanTrib)
            return rejeicao(885, "Rejeicao: GTIN informado, mas nao informado o GTIN da unidade tributavel", item);
        if (!cean && ceanTrib)
            return rejeicao(886, "Rejeicao: GTIN da unidade tributavel informado, mas nao informado o GTIN", item);
    }
    return {};
}
