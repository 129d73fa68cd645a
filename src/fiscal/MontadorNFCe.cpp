#include "fiscal/MontadorNFCe.h"

#include "fiscal/ChaveAcesso.h"
#include "fiscal/IbsCbs.h"
#include "fiscal/ResponsavelTecnico.h"
#include "fiscal/TributosItem.h"

#include <QCryptographicHash>

namespace nfce {

namespace {

constexpr const char* kHomologacao =
    "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";

// Text fields: no leading or trailing blanks, no control characters, inner runs of blanks as
// one, cut to the field's maximum.
QString campo(const QString& t, int maximo) {
    QString s;
    s.reserve(t.size());
    for (QChar c : t)
        s += (c.category() == QChar::Other_Control) ? QLatin1Char(' ') : c;
    return s.simplified().left(maximo).trimmed();
}

QString digitos(const QString& t) {
    QString d;
    for (QChar c : t)
        if (c.isDigit())
            d += c;
    return d;
}

// GTIN-8/12/13/14 with a valid check digit, else the literal the state expects.
QString gtin(const QString& codigo) {
    const QString c = codigo.trimmed();
    if (!(c.size() == 8 || c.size() == 12 || c.size() == 13 || c.size() == 14) ||
        digitos(c) != c)
        return QStringLiteral("SEM GTIN");
    int soma = 0;
    for (qsizetype i = 0; i < c.size() - 1; ++i) {
        const int peso = ((c.size() - 1 - i) % 2 == 1) ? 3 : 1;
        soma += c.at(i).digitValue() * peso;
    }
    if ((10 - soma % 10) % 10 != c.back().digitValue())
        return QStringLiteral("SEM GTIN");
    // A scale label (prefix 2) or an in-store code is no GTIN.
    if (c.size() == 13 && c.front() == QLatin1Char('2'))
        return QStringLiteral("SEM GTIN");
    return c;
}

int64_t arredondar(int64_t raw, int casas) {
    int64_t passo = 1;
    for (int i = casas; i < 4; ++i)
        passo *= 10;
    const int64_t meio = passo / 2;
    return raw >= 0 ? (raw + meio) / passo * passo : -((-raw + meio) / passo * passo);
}

__extension__ typedef __int128 Int128;

// a x b (both four decimals, so eight) / `passo` to cents, half away from zero, without
// overflow for till amounts.
Currency produtoEmCentavos(Currency a, Currency b, Int128 passo) {
    const Int128 p = static_cast<Int128>(a.raw()) * b.raw();
    const Int128 c = p >= 0 ? (p + passo / 2) / passo : -((-p + passo / 2) / passo);
    return Currency::fromRaw(static_cast<int64_t>(c) * 100);
}

// q x v to cents (eight decimals to two).
Currency produto(Currency q, Currency v) {
    return produtoEmCentavos(q, v, 1000000);
}

struct Totais : TributosTotais {
    Currency vProd, vDesc, vOutro, vTotTrib, vNF;
};

// Base units to units of a packaging of `fator` (four decimals, half away from zero).
Currency emEmbalagens(Currency base, int fator) {
    if (fator <= 1)
        return base;
    const int64_t r = base.raw();
    return Currency::fromRaw(r >= 0 ? (r + fator / 2) / fator : -((-r + fator / 2) / fator));
}

} // namespace

QString decimal(Currency valor, int casas) {
    const int64_t r = arredondar(valor.raw(), casas);
    const QString s = Currency::fromRaw(r).toDecimalText(); // four decimals
    return casas == 4 ? s : s.left(s.size() - (4 - casas) - (casas == 0 ? 1 : 0));
}

Currency percentualEmCentavos(Currency base, Currency pct) {
    return produtoEmCentavos(base, pct, 100000000); // the percent's /100 too
}

Currency centavos(Currency valor) {
    return Currency::fromRaw(arredondar(valor.raw(), 2));
}

NotaMontada montarNFCe(const Nota& n, const QString& verProc) {
    const Emitente& e = n.emitente;
    const int cUF = codigoUF(e.uf);
    if (cUF == 0)
        throw XmlError("UF da empresa inválida.");
    if (n.itens.isEmpty())
        throw XmlError("Venda sem itens.");
    if (n.itens.size() > 990)
        throw XmlError("A NFC-e aceita no máximo 990 itens.");

    NotaMontada m;
    m.chave = montarChave(cUF, n.emissao.toString(QStringLiteral("yyMM")), e.cnpj, n.serie,
                          n.numero, n.tpEmis, n.cnf);
    m.doc = XmlDoc(xmlNewDoc(BAD_CAST "1.0"));
    xmlNode* raiz = xmlNewNode(nullptr, BAD_CAST "NFe");
    xmlDocSetRootElement(m.doc.get(), raiz);
    xmlSetNs(raiz, xmlNewNs(raiz, BAD_CAST kNamespaceNFe, nullptr));
    xmlNode* inf = filho(raiz, "infNFe");
    xmlNewProp(inf, BAD_CAST "versao", BAD_CAST "4.00");
    xmlNewProp(inf, BAD_CAST "Id", BAD_CAST(QStringLiteral("NFe") + m.chave).toLatin1().constData());

    xmlNode* ide = filho(inf, "ide");
    filho(ide, "cUF", QString::number(cUF));
    filho(ide, "cNF", n.cnf);
    filho(ide, "natOp", QStringLiteral("VENDA"));
    filho(ide, "mod", QStringLiteral("65"));
    filho(ide, "serie", QString::number(n.serie));
    filho(ide, "nNF", QString::number(n.numero));
    filho(ide, "dhEmi", dataHoraXml(n.emissao));
    filho(ide, "tpNF", QStringLiteral("1"));
    filho(ide, "idDest", QStringLiteral("1"));
    filho(ide, "cMunFG", e.codMunicipio);
    filho(ide, "tpImp", QStringLiteral("4"));
    filho(ide, "tpEmis", QString::number(n.tpEmis));
    filho(ide, "cDV", m.chave.right(1));
    filho(ide, "tpAmb", QString::number(n.ambiente));
    filho(ide, "finNFe", QStringLiteral("1"));
    filho(ide, "indFinal", QStringLiteral("1"));
    filho(ide, "indPres", QStringLiteral("1"));
    filho(ide, "procEmi", QStringLiteral("0"));
    filho(ide, "verProc", campo(verProc, 20));
    if (n.tpEmis != 1) {
        const QString just = campo(n.xJust, 256);
        if (!n.dhCont.isValid() || just.size() < 15)
            throw XmlError("NFC-e em contingência sem data de entrada ou justificativa.");
        filho(ide, "dhCont", dataHoraXml(n.dhCont));
        filho(ide, "xJust", just);
    }

    xmlNode* emi = filho(inf, "emit");
    filho(emi, "CNPJ", e.cnpj);
    filho(emi, "xNome", campo(e.razaoSocial, 60));
    xmlNode* end = filho(emi, "enderEmit");
    filho(end, "xLgr", campo(e.logradouro, 60));
    const QString nro = campo(e.numero, 60);
    filho(end, "nro", nro.isEmpty() ? QStringLiteral("S/N") : nro);
    filho(end, "xBairro", campo(e.bairro, 60));
    filho(end, "cMun", e.codMunicipio);
    filho(end, "xMun", campo(e.municipio, 60));
    filho(end, "UF", e.uf);
    filho(end, "CEP", e.cep);
    filho(end, "cPais", QStringLiteral("1058"));
    filho(end, "xPais", QStringLiteral("BRASIL"));
    filho(emi, "IE", e.ie);
    filho(emi, "CRT", QString::number(e.crt));

    if (!n.cpf.isEmpty()) {
        xmlNode* dest = filho(inf, "dest");
        filho(dest, "CPF", n.cpf);
        filho(dest, "indIEDest", QStringLiteral("9"));
    }

    Totais t;
    ibpt::Tributos lei12741; // the approximate taxes by sphere, for infCpl
    bool fonteIbpt = false;
    TotaisIbsCbs tIbsCbs;
    if (n.ibsCbs)
        conferirIbsCbs(n);
    int numeroItem = 0;
    for (const Item& it : n.itens) {
        ++numeroItem;
        xmlNode* det = filho(inf, "det");
        xmlNewProp(det, BAD_CAST "nItem", BAD_CAST QByteArray::number(numeroItem).constData());
        xmlNode* prod = filho(det, "prod");
        const Currency total = centavos(it.total);
        const Currency vProd = produto(it.quantidade, it.valorUnitario);
        // The difference between quantity x unit price and what the sale charged: a discount
        // (packaging discount, a price label's rounding) or, when the charge is above, vOutro.
        const Currency vDesc = vProd > total ? vProd - total : Currency();
        const Currency vOutro = total > vProd ? total - vProd : Currency();
        // Commercial fields: the packaging sold, by its code. Taxable fields: the smallest
        // packaging with a GTIN (the unit inside a box); without a GTIN sold, the base unit and
        // "SEM GTIN" on both (a GTIN on one side only is refused, 885/886).
        const QString cean = gtin(it.gtin);
        const QString unidade = campo(it.unidade, 6).isEmpty() ? QStringLiteral("UN")
                                                                 : campo(it.unidade, 6);
        const int fator = std::max(1, it.fator);
        const Currency qCom = emEmbalagens(it.quantidade, fator);
        const Currency vUnCom = Currency::fromRaw(it.valorUnitario.raw() * fator);
        QString ceanTrib = cean;
        QString uTrib = unidade;
        Currency qTrib = qCom, vUnTrib = vUnCom;
        const QString gtinMenor = gtin(it.gtinTrib);
        const int fatorTrib = std::max(1, it.fatorTrib);
        const QString base = campo(it.unidadeBase, 6);
        if (cean == QLatin1String("SEM GTIN")) {
            uTrib = base.isEmpty() ? unidade : base;
            qTrib = it.quantidade;
            vUnTrib = it.valorUnitario;
        } else if (gtinMenor != QLatin1String("SEM GTIN") && fatorTrib <= fator) {
            ceanTrib = gtinMenor;
            const QString u = campo(it.unidadeTrib, 6);
            uTrib = u.isEmpty() ? (base.isEmpty() ? unidade : base) : u;
            qTrib = emEmbalagens(it.quantidade, fatorTrib);
            vUnTrib = Currency::fromRaw(it.valorUnitario.raw() * fatorTrib);
        }
        filho(prod, "cProd", campo(it.codigo, 60));
        filho(prod, "cEAN", cean);
        filho(prod, "xProd", numeroItem == 1 && n.ambiente == 2 ? QString::fromLatin1(kHomologacao)
                                                                 : campo(it.descricao, 120));
        filho(prod, "NCM", it.ncm);
        if (!it.cest.isEmpty())
            filho(prod, "CEST", it.cest);
        filho(prod, "CFOP", it.cfop);
        filho(prod, "uCom", unidade);
        filho(prod, "qCom", decimal(qCom, 4));
        filho(prod, "vUnCom", decimal(vUnCom, 4));
        filho(prod, "vProd", decimal(vProd, 2));
        filho(prod, "cEANTrib", ceanTrib);
        filho(prod, "uTrib", uTrib);
        filho(prod, "qTrib", decimal(qTrib, 4));
        filho(prod, "vUnTrib", decimal(vUnTrib, 4));
        if (vDesc.raw() > 0)
            filho(prod, "vDesc", decimal(vDesc, 2));
        if (vOutro.raw() > 0)
            filho(prod, "vOutro", decimal(vOutro, 2));
        filho(prod, "indTot", QStringLiteral("1"));
        const ibpt::Tributos lei = ibpt::doItem(total, it.ibpt, it.impFederal);
        const Currency tributos = lei.total();
        lei12741 += lei;
        fonteIbpt = fonteIbpt || it.ibpt.daTabela;
        const Totais antes = t;
        xmlNode* imposto = filho(det, "imposto");
        filho(imposto, "vTotTrib", decimal(tributos, 2));
        tributosItem(imposto, e.crt, it, total, t);
        if (n.ibsCbs) {
            grupoIbsCbs(imposto, n, it,
                        baseIbsCbs(total, t.vICMS - antes.vICMS, t.vPIS - antes.vPIS,
                                   t.vCOFINS - antes.vCOFINS),
                        tIbsCbs);
            filho(det, "vItem", decimal(total, 2));
        }
        t.vProd += vProd;
        t.vDesc += vDesc;
        t.vOutro += vOutro;
        t.vTotTrib += tributos;
        t.vNF += total;
    }

    xmlNode* tot = filho(filho(inf, "total"), "ICMSTot");
    const QString zero = QStringLiteral("0.00");
    filho(tot, "vBC", decimal(t.vBC, 2));
    filho(tot, "vICMS", decimal(t.vICMS, 2));
    for (const char* z : {"vICMSDeson", "vFCP", "vBCST", "vST", "vFCPST", "vFCPSTRet"})
        filho(tot, z, zero);
    filho(tot, "vProd", decimal(t.vProd, 2));
    filho(tot, "vFrete", zero);
    filho(tot, "vSeg", zero);
    filho(tot, "vDesc", decimal(t.vDesc, 2));
    for (const char* z : {"vII", "vIPI", "vIPIDevol"})
        filho(tot, z, zero);
    filho(tot, "vPIS", decimal(t.vPIS, 2));
    filho(tot, "vCOFINS", decimal(t.vCOFINS, 2));
    filho(tot, "vOutro", decimal(t.vOutro, 2));
    filho(tot, "vNF", decimal(t.vNF, 2));
    filho(tot, "vTotTrib", decimal(t.vTotTrib, 2));
    if (n.ibsCbs)
        totaisIbsCbs(tot->parent, tIbsCbs, t.vNF);

    filho(filho(inf, "transp"), "modFrete", QStringLiteral("9"));

    xmlNode* pag = filho(inf, "pag");
    Currency pago;
    for (const Pagamento& p : n.pagamentos) {
        const Currency v = centavos(p.valor);
        if (v.raw() <= 0)
            continue;
        xmlNode* det = filho(pag, "detPag");
        filho(det, "indPag", QStringLiteral("0"));
        filho(det, "tPag", p.tPag);
        if (p.tPag == QLatin1String("99"))
            filho(det, "xPag", QStringLiteral("Outros"));
        filho(det, "vPag", decimal(v, 2));
        if (p.tPag == QLatin1String("03") || p.tPag == QLatin1String("04"))
            filho(filho(det, "card"), "tpIntegra", QStringLiteral("2")); // stand-alone terminal
        pago += v;
    }
    if (pago < t.vNF)
        throw XmlError("Os pagamentos não cobrem o total da venda.");
    if (pago > t.vNF)
        filho(pag, "vTroco", decimal(pago - t.vNF, 2));

    if (t.vTotTrib.raw() > 0)
        filho(filho(inf, "infAdic"), "infCpl", ibpt::textoLei(lei12741, fonteIbpt));
    acrescentarRespTec(inf, n.respTec, m.chave);
    m.valorTotal = t.vNF;
    m.tributos = t.vTotTrib;
    return m;
}

void acrescentarQrCode(xmlDoc* doc, const QString& qrCode, const QString& urlChave) {
    xmlNode* raiz = xmlDocGetRootElement(doc);
    xmlNode* supl = xmlNewNode(raiz->ns, BAD_CAST "infNFeSupl");
    // After infNFe, before any Signature.
    xmlNode* inf = achar(raiz, "infNFe");
    xmlAddNextSibling(inf, supl);
    filho(supl, "qrCode", qrCode);
    filho(supl, "urlChave", urlChave);
}

QString urlQrCode(const QString& base, const QString& parametros) {
    return base + QStringLiteral("?p=") + parametros;
}

QString parametrosQrCode(const QString& chave, int ambiente, int idCsc, const QByteArray& csc) {
    const QString texto = QStringLiteral("%1|2|%2|%3").arg(chave).arg(ambiente).arg(idCsc);
    const QByteArray hash =
        QCryptographicHash::hash(texto.toUtf8() + csc, QCryptographicHash::Sha1).toHex().toUpper();
    return texto + QLatin1Char('|') + QString::fromLatin1(hash);
}

QString parametrosQrCodeOffline(const QString& chave, int ambiente, const QString& dia,
                                const QString& vNF, const QString& digestValue, int idCsc,
                                const QByteArray& csc) {
    const QString texto = QStringLiteral("%1|2|%2|%3|%4|%5|%6")
                              .arg(chave)
                              .arg(ambiente)
                              .arg(dia, vNF, QString::fromLatin1(digestValue.toLatin1().toHex()))
                              .arg(idCsc);
    const QByteArray hash =
        QCryptographicHash::hash(texto.toUtf8() + csc, QCryptographicHash::Sha1).toHex().toUpper();
    return texto + QLatin1Char('|') + QString::fromLatin1(hash);
}

QString dadosQrCodeOffline(xmlDoc* doc) {
    xmlNode* raiz = xmlDocGetRootElement(doc);
    const QString digest = texto(raiz, "DigestValue");
    const QString dhEmi = texto(raiz, "dhEmi");
    if (digest.isEmpty() || dhEmi.size() < 10)
        throw XmlError("NFC-e sem assinatura para o QR Code de contingência.");
    return dhEmi.mid(8, 2) + QLatin1Char('|') + texto(raiz, "vNF") + QLatin1Char('|') +
           QString::fromLatin1(digest.toLatin1().toHex());
}

} // namespace nfce
