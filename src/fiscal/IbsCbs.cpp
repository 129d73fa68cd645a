#include "fiscal/IbsCbs.h"

#include "fiscal/MontadorNFCe.h"

namespace nfce {

namespace {

__extension__ typedef __int128 Int128Ibs;

int64_t dividirArredondando(Int128Ibs valor, Int128Ibs divisor) {
    return static_cast<int64_t>(valor >= 0 ? (valor + divisor / 2) / divisor
                                           : -((-valor + divisor / 2) / divisor));
}

void grupoUf(xmlNode* pai, const char* nome, const char* campoAliquota, const char* campoValor,
             Currency aliquota, Currency reducao, Currency valor) {
    xmlNode* g = filho(pai, nome);
    filho(g, campoAliquota, decimal(aliquota, 4));
    if (reducao.raw() > 0) {
        xmlNode* red = filho(g, "gRed");
        filho(red, "pRedAliq", decimal(reducao, 4));
        filho(red, "pAliqEfet", decimal(aliquotaEfetiva(aliquota, reducao), 4));
    }
    filho(g, campoValor, decimal(valor, 2));
}

} // namespace

Currency aliquotaEfetiva(Currency aliquota, Currency reducao) {
    constexpr int64_t cem = 100 * 10000;
    return Currency::fromRaw(
        dividirArredondando(static_cast<Int128Ibs>(aliquota.raw()) * (cem - reducao.raw()), cem));
}

Currency valorTributo(Currency base, Currency percentual) {
    return percentualEmCentavos(base, percentual);
}

Currency baseIbsCbs(Currency valorItem, Currency vICMS, Currency vPIS, Currency vCOFINS) {
    const Currency b = valorItem - vICMS - vPIS - vCOFINS;
    return b.raw() < 0 ? Currency() : b;
}

void conferirIbsCbs(const Nota& n) {
    if (n.ibsCbs && n.pCbs.raw() == 0 && n.pIbsUf.raw() == 0 && n.pIbsMun.raw() == 0)
        throw XmlError(QStringLiteral("Não há alíquotas de IBS/CBS para %1: a NFC-e não pode "
                                      "ser emitida.")
                           .arg(n.emissao.date().year())
                           .toStdString());
}

void grupoIbsCbs(xmlNode* imposto, const Nota& n, const Item& it, Currency base,
                 TotaisIbsCbs& t) {
    xmlNode* g = filho(imposto, "IBSCBS");
    filho(g, "CST", it.cstIbsCbs);
    filho(g, "cClassTrib", it.cClassTrib);
    if (!it.grupoIbsCbs)
        return;
    const Currency vBC = centavos(base);
    const Currency vUf = valorTributo(vBC, aliquotaEfetiva(n.pIbsUf, it.pRedIbs));
    const Currency vMun = valorTributo(vBC, aliquotaEfetiva(n.pIbsMun, it.pRedIbs));
    const Currency vCbs = valorTributo(vBC, aliquotaEfetiva(n.pCbs, it.pRedCbs));
    xmlNode* gi = filho(g, "gIBSCBS");
    filho(gi, "vBC", decimal(vBC, 2));
    grupoUf(gi, "gIBSUF", "pIBSUF", "vIBSUF", n.pIbsUf, it.pRedIbs, vUf);
    grupoUf(gi, "gIBSMun", "pIBSMun", "vIBSMun", n.pIbsMun, it.pRedIbs, vMun);
    filho(gi, "vIBS", decimal(vUf + vMun, 2));
    grupoUf(gi, "gCBS", "pCBS", "vCBS", n.pCbs, it.pRedCbs, vCbs);
    t.vBC += vBC;
    t.vIBSUF += vUf;
    t.vIBSMun += vMun;
    t.vCBS += vCbs;
}

void totaisIbsCbs(xmlNode* total, const TotaisIbsCbs& t, Currency vNF) {
    const QString zero = QStringLiteral("0.00");
    xmlNode* tot = filho(total, "IBSCBSTot");
    filho(tot, "vBCIBSCBS", decimal(t.vBC, 2));
    xmlNode* ibs = filho(tot, "gIBS");
    xmlNode* uf = filho(ibs, "gIBSUF");
    filho(uf, "vDif", zero);
    filho(uf, "vDevTrib", zero);
    filho(uf, "vIBSUF", decimal(t.vIBSUF, 2));
    xmlNode* mun = filho(ibs, "gIBSMun");
    filho(mun, "vDif", zero);
    filho(mun, "vDevTrib", zero);
    filho(mun, "vIBSMun", decimal(t.vIBSMun, 2));
    filho(ibs, "vIBS", decimal(t.vIBSUF + t.vIBSMun, 2));
    filho(ibs, "vCredPres", zero);
    filho(ibs, "vCredPresCondSus", zero);
    xmlNode* cbs = filho(tot, "gCBS");
    filho(cbs, "vDif", zero);
    filho(cbs, "vDevTrib", zero);
    filho(cbs, "vCBS", decimal(t.vCBS, 2));
    filho(cbs, "vCredPres", zero);
    filho(cbs, "vCredPresCondSus", zero);
    filho(total, "vNFTot", decimal(vNF, 2));
}

QString avisoAliquotasIbsCbs(const QDate& hoje, const QList<int>& anos, bool exigidoProximo) {
    const int proximo = hoje.year() + 1;
    if (!exigidoProximo || hoje.month() != 12 || anos.contains(proximo))
        return {};
    return QStringLiteral("Não há alíquotas de IBS/CBS para %1. Cadastre-as em \"Alíquotas "
                          "IBS/CBS\" até 31/12: sem elas nenhum caixa abre em %1.")
        .arg(proximo);
}

} // namespace nfce
