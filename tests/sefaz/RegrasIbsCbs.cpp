#include "sefaz/RegrasIbsCbs.h"

#include "fiscal/IbsCbs.h"
#include "fiscal/MontadorNFCe.h"
#include "fiscal/Xml.h"

#include <QDate>
#include <QSet>

namespace sefaz {

namespace {

using nfce::achar;
using nfce::texto;

bool nome(xmlNode* n, const char* esperado) {
    return n && n->type == XML_ELEMENT_NODE &&
           qstrcmp(reinterpret_cast<const char*>(n->name), esperado) == 0;
}

// The direct child with that name (the schema's paths, not a search below).
xmlNode* filhoDireto(xmlNode* pai, const char* n) {
    for (xmlNode* c = pai ? pai->children : nullptr; c; c = c->next)
        if (nome(c, n))
            return c;
    return nullptr;
}

Currency valor(xmlNode* pai, const char* n) {
    const QString t = texto(pai, n);
    return t.isEmpty() ? Currency() : Currency::fromDecimalText(t);
}

// CSTs that take gIBSCBS, and those that forbid it (the official table's indicator).
const QSet<QString> kComGrupo{"000", "200", "220", "222", "510", "515", "550", "830"};

Rejeicao rejeitar(int cStat, const QString& motivo, int item = 0) {
    QString m = QStringLiteral("Rejeicao: ") + motivo;
    if (item > 0)
        m += QStringLiteral(" [nItem: %1]").arg(item);
    return {cStat, m.toUtf8()};
}

bool difere(Currency a, Currency b) { // more than a cent apart
    const int64_t d = a.raw() - b.raw();
    return d > 100 || d < -100;
}

// The year's rate rules (a zero rate where the year fixes one is refused likewise).
Rejeicao aliquotas(int ano, Currency pUf, Currency pMun, Currency pCbs, int item) {
    const auto p = [](const char* t) { return Currency::fromDecimalText(QString::fromLatin1(t)); };
    if (ano == 2026 && pUf != p("0.1"))
        return rejeitar(1026, QStringLiteral("Aliquota do IBS da UF deve ser 0,1% em 2026"), item);
    if ((ano == 2027 || ano == 2028) && pUf != p("0.05"))
        return rejeitar(1027, QStringLiteral("Aliquota do IBS da UF deve ser 0,05% em 2027 e 2028"),
                        item);
    if (ano == 2026 && pMun.raw() != 0)
        return rejeitar(1036, QStringLiteral("Aliquota do IBS do Municipio deve ser 0 em 2026"), item);
    if (ano == 2026 && pCbs != p("0.9"))
        return rejeitar(1037, QStringLiteral("Aliquota da CBS deve ser 0,9% em 2026"), item);
    return {};
}

// An item's gIBSUF/gIBSMun/gCBS: the rate (after gRed) times the base.
Currency aliquotaAplicada(xmlNode* g, const char* campo) {
    xmlNode* red = filhoDireto(g, "gRed");
    return red ? valor(red, "pAliqEfet") : valor(g, campo);
}

} // namespace

Rejeicao regrasIbsCbs(xmlNode* raiz) {
    xmlNode* inf = achar(raiz, "infNFe");
    const int crt = texto(achar(inf, "emit"), "CRT").toInt();
    const QDate emissao = QDate::fromString(texto(inf, "dhEmi").left(10), Qt::ISODate);
    const bool devido = (crt == 3 && emissao.year() >= 2026) || emissao >= QDate(2027, 1, 4);
    nfce::TotaisIbsCbs soma;
    Currency somaIbs, somaItens;
    bool algumGrupo = false;
    int n = 0;
    for (xmlNode* det = inf->children; det; det = det->next) {
        if (!nome(det, "det"))
            continue;
        ++n;
        xmlNode* prod = filhoDireto(det, "prod");
        xmlNode* imposto = filhoDireto(det, "imposto");
        xmlNode* g = filhoDireto(imposto, "IBSCBS");
        const QString vItem = texto(filhoDireto(det, "vItem"), "vItem");
        if (!vItem.isEmpty())
            somaItens += Currency::fromDecimalText(vItem);
        if (!g) {
            if (devido)
                return rejeitar(1115, QStringLiteral("IBS/CBS nao informado"), n);
            continue;
        }
        algumGrupo = true;
        if (vItem.isEmpty())
            return rejeitar(999, QStringLiteral("Erro nao catalogado (vItem nao informado com o "
                                                "grupo IBS/CBS)"),
                            n);
        const QString cst = texto(g, "CST");
        xmlNode* gi = filhoDireto(g, "gIBSCBS");
        if (gi && !kComGrupo.contains(cst))
            return rejeitar(1021, QStringLiteral("Grupo IBS/CBS informado indevidamente"), n);
        if (!gi && kComGrupo.contains(cst))
            return rejeitar(1022, QStringLiteral("Grupo IBS/CBS nao informado"), n);
        if (!gi)
            continue;
        xmlNode* uf = filhoDireto(gi, "gIBSUF");
        xmlNode* mun = filhoDireto(gi, "gIBSMun");
        xmlNode* cbs = filhoDireto(gi, "gCBS");
        const Rejeicao r = aliquotas(emissao.year(), valor(uf, "pIBSUF"), valor(mun, "pIBSMun"),
                                     valor(cbs, "pCBS"), n);
        if (r.cStat != 0)
            return r;
        const Currency vBC = valor(gi, "vBC");
        xmlNode* icms = filhoDireto(imposto, "ICMS");
        const Currency base =
            valor(prod, "vProd") + valor(prod, "vOutro") - valor(prod, "vDesc") -
            valor(icms, "vICMS") - valor(filhoDireto(imposto, "PIS"), "vPIS") -
            valor(filhoDireto(imposto, "COFINS"), "vCOFINS");
        if (vBC != base)
            return rejeitar(999, QStringLiteral("Erro nao catalogado (vBC do IBS/CBS %1 difere de "
                                                "%2)")
                                     .arg(nfce::decimal(vBC, 2), nfce::decimal(base, 2)),
                            n);
        const Currency vUf = valor(uf, "vIBSUF"), vMun = valor(mun, "vIBSMun");
        const Currency vCbs = valor(cbs, "vCBS");
        if (difere(vUf, nfce::valorTributo(vBC, aliquotaAplicada(uf, "pIBSUF"))))
            return rejeitar(1041, QStringLiteral("Valor do IBS da UF difere do calculado"), n);
        if (difere(vMun, nfce::valorTributo(vBC, aliquotaAplicada(mun, "pIBSMun"))))
            return rejeitar(1052, QStringLiteral("Valor do IBS Municipal difere do calculado"), n);
        if (difere(vCbs, nfce::valorTributo(vBC, aliquotaAplicada(cbs, "pCBS"))))
            return rejeitar(1069, QStringLiteral("Valor da CBS difere do calculado"), n);
        if (valor(gi, "vIBS") != vUf + vMun)
            return rejeitar(999, QStringLiteral("Erro nao catalogado (vIBS difere de vIBSUF + "
                                                "vIBSMun)"),
                            n);
        soma.vBC += vBC;
        soma.vIBSUF += vUf;
        soma.vIBSMun += vMun;
        soma.vCBS += vCbs;
        somaIbs += vUf + vMun;
    }
    xmlNode* total = filhoDireto(inf, "total");
    xmlNode* tot = filhoDireto(total, "IBSCBSTot");
    if (!algumGrupo)
        return {};
    if (!tot)
        return rejeitar(1119, QStringLiteral("Total de IBS e CBS nao informado"));
    xmlNode* gIbs = filhoDireto(tot, "gIBS");
    if (valor(tot, "vBCIBSCBS") != soma.vBC)
        return rejeitar(1076, QStringLiteral("Total da BC do IBS e da CBS difere da soma dos itens"));
    if (valor(filhoDireto(gIbs, "gIBSUF"), "vIBSUF") != soma.vIBSUF)
        return rejeitar(1080, QStringLiteral("Total de IBS UF difere da soma dos itens"));
    if (valor(filhoDireto(gIbs, "gIBSMun"), "vIBSMun") != soma.vIBSMun)
        return rejeitar(1084, QStringLiteral("Total de IBS Municipal difere da soma dos itens"));
    if (texto(filhoDireto(gIbs, "vIBS"), "vIBS").isEmpty() || valor(gIbs, "vIBS") != somaIbs)
        return rejeitar(1085, QStringLiteral("Total do IBS difere da soma do vIBS dos itens"));
    if (valor(filhoDireto(tot, "gCBS"), "vCBS") != soma.vCBS)
        return rejeitar(1091, QStringLiteral("Total de CBS difere da soma dos itens"));
    const QString vNFTot = texto(filhoDireto(total, "vNFTot"), "vNFTot");
    if (vNFTot.isEmpty() || Currency::fromDecimalText(vNFTot) != somaItens)
        return rejeitar(999, QStringLiteral("Erro nao catalogado (vNFTot ausente ou diferente da "
                                            "soma de vItem)"));
    return {};
}

} // namespace sefaz
