#include "fiscal/TributosItem.h"

#include "fiscal/MontadorNFCe.h"
#include "fiscal/Xml.h"

namespace nfce {

namespace {

QString cstDoisDigitos(int v) {
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

bool usaCsosn(int crt) {
    return crt == 1 || crt == 4;
}

} // namespace

QString motivoTributosItem(int crt, const Item& it) {
    const QString csosn = it.csosn.trimmed();
    const QString cst = it.cst.trimmed();
    if (usaCsosn(crt)) {
        if (csosn.isEmpty())
            return QStringLiteral("Produto sem CSOSN: o regime da empresa (CRT %1) usa CSOSN.").arg(crt);
        if (!QStringList{"102", "103", "300", "400", "500"}.contains(csosn))
            return QStringLiteral("CSOSN não aceito em NFC-e (use 102, 103, 300, 400 ou 500).");
        if (crt == 4 && csosn != QLatin1String("102") && csosn != QLatin1String("300"))
            return QStringLiteral("MEI (CRT 4) usa na NFC-e somente o CSOSN 102 ou 300.");
        if (crt == 4 && it.cfop.trimmed() != QLatin1String("5102"))
            return QStringLiteral("MEI (CRT 4) usa na NFC-e somente o CFOP 5102.");
        return {};
    }
    if (cst.isEmpty())
        return QStringLiteral("Produto sem CST de ICMS: o regime da empresa (CRT %1) usa CST.").arg(crt);
    if (!QStringList{"00", "20", "40", "41", "60"}.contains(cst))
        return QStringLiteral("CST de ICMS não aceito em NFC-e (use 00, 20, 40, 41 ou 60).");
    if (cst == QLatin1String("20") &&
        !(it.reducaoBase.raw() > 0 && it.reducaoBase < Currency::fromRaw(100 * 10000)))
        return QStringLiteral("CST 20 pede o percentual de redução da base do ICMS (Red.Bc.Icms %).");
    return {};
}

void tributosItem(xmlNode* imposto, int crt, const Item& it, Currency total, TributosTotais& t) {
    const QString motivo = motivoTributosItem(crt, it);
    if (!motivo.isEmpty())
        throw XmlError(QStringLiteral("Produto %1: %2").arg(it.codigo, motivo).toStdString());
    xmlNode* icms = filho(imposto, "ICMS");
    const QString orig = QString::number(it.origem);
    const bool simples = usaCsosn(crt);
    if (simples) {
        const QString csosn = it.csosn.trimmed();
        xmlNode* g = filho(icms, csosn == QLatin1String("500") ? "ICMSSN500" : "ICMSSN102");
        filho(g, "orig", orig);
        filho(g, "CSOSN", csosn);
    } else {
        const QString cst = it.cst.trimmed();
        if (cst == QLatin1String("00") || cst == QLatin1String("20")) {
            const bool reduzida = cst == QLatin1String("20");
            // CST 20: the base less its reduction, to cents.
            const Currency base =
                reduzida ? total - percentualEmCentavos(total, it.reducaoBase) : total;
            const Currency v = percentualEmCentavos(base, it.aliquotaIcms);
            xmlNode* g = filho(icms, reduzida ? "ICMS20" : "ICMS00");
            filho(g, "orig", orig);
            filho(g, "CST", cst);
            filho(g, "modBC", QStringLiteral("3"));
            if (reduzida)
                filho(g, "pRedBC", decimal(it.reducaoBase, 4));
            filho(g, "vBC", decimal(base, 2));
            filho(g, "pICMS", decimal(it.aliquotaIcms, 4));
            filho(g, "vICMS", decimal(v, 2));
            t.vBC += base;
            t.vICMS += v;
        } else {
            xmlNode* g = filho(icms, cst == QLatin1String("60") ? "ICMS60" : "ICMS40");
            filho(g, "orig", orig);
            filho(g, "CST", cst);
        }
    }
    auto contribuicao = [&](const char* grupo, const char* sufixo, int cst, Currency aliquota,
                            Currency& soma) {
        xmlNode* g0 = filho(imposto, grupo);
        const QString nome = QString::fromLatin1(grupo);
        const QByteArray p = QByteArray("p") + sufixo;
        const QByteArray v = QByteArray("v") + sufixo;
        if (!simples && (cst == 1 || cst == 2)) {
            xmlNode* g = filho(g0, (nome + QStringLiteral("Aliq")).toLatin1().constData());
            const Currency valor = percentualEmCentavos(total, aliquota);
            filho(g, "CST", cstDoisDigitos(cst));
            filho(g, "vBC", decimal(total, 2));
            filho(g, p.constData(), decimal(aliquota, 4));
            filho(g, v.constData(), decimal(valor, 2));
            soma += valor;
        } else if (!simples && cst >= 4 && cst <= 9) {
            xmlNode* g = filho(g0, (nome + QStringLiteral("NT")).toLatin1().constData());
            filho(g, "CST", cstDoisDigitos(cst));
        } else {
            xmlNode* g = filho(g0, (nome + QStringLiteral("Outr")).toLatin1().constData());
            filho(g, "CST", simples || cst < 49 ? QStringLiteral("99") : cstDoisDigitos(cst));
            filho(g, "vBC", QStringLiteral("0.00"));
            filho(g, p.constData(), QStringLiteral("0.0000"));
            filho(g, v.constData(), QStringLiteral("0.00"));
        }
    };
    contribuicao("PIS", "PIS", it.pisCst, it.aliquotaPis, t.vPIS);
    contribuicao("COFINS", "COFINS", it.cofinsCst, it.aliquotaCofins, t.vCOFINS);
}

} // namespace nfce
