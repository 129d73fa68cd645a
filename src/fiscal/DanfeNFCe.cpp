#include "fiscal/DanfeNFCe.h"

#include "fiscal/ChaveAcesso.h"
#include "fiscal/Ibpt.h"
#include "fiscal/FusoHorario.h"
#include "fiscal/Xml.h"

#include <QDateTime>
#include <QHash>

namespace nfce {

namespace {

constexpr int kColunas = 48;
const QString kRegua = QStringLiteral("</linha_simples>");

QString centro(const QString& t, int largura = kColunas) {
    if (t.size() >= largura)
        return t.left(largura);
    const int antes = int(largura - t.size()) / 2;
    return (QString(antes, QLatin1Char(' ')) + t).leftJustified(largura);
}

// A centred line in the condensed font (64 columns on 80 mm paper), for texts longer than 48.
QString condensado(const QString& t) {
    const int antes = std::max(0, int(64 - t.size()) / 2);
    return QStringLiteral("<c>") + QString(antes, QLatin1Char(' ')) + t + QStringLiteral("</c>");
}

// Centred and bold on the words only (the blanks around them are not sent).
QString negritoCentro(const QString& t) {
    return centro(t).trimmed().isEmpty()
               ? QString()
               : QString(std::max(0, int(kColunas - t.size()) / 2), QLatin1Char(' ')) +
                     QStringLiteral("<n>") + t + QStringLiteral("</n>");
}

// Label on the left, value on the right, in one line of the width.
QString linha(const QString& rotulo, const QString& valor, int largura = kColunas) {
    const int espaco = int(largura - valor.size());
    return rotulo.left(std::max(0, espaco - 1)).leftJustified(espaco) + valor;
}

// Text cut into lines of the width at blanks; a word longer than the width (an address) goes on
// in pieces, each ending at its last "/" when it has one, nothing of it lost.
QStringList quebrar(const QString& texto, int largura = kColunas) {
    QStringList linhas;
    QString atual;
    for (QString palavra : texto.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!atual.isEmpty() && atual.size() + 1 + palavra.size() > largura) {
            linhas << atual;
            atual.clear();
        }
        while (atual.isEmpty() && palavra.size() > largura) {
            const qsizetype barra = palavra.left(largura).lastIndexOf(QLatin1Char('/'));
            const qsizetype corte = barra > 0 ? barra + 1 : largura;
            linhas << palavra.left(corte);
            palavra.remove(0, corte);
        }
        atual += (atual.isEmpty() ? QString() : QStringLiteral(" ")) + palavra;
    }
    if (!atual.isEmpty())
        linhas << atual;
    return linhas;
}

// "1234.50" -> "1.234,50".
QString dinheiro(const QString& decimal) {
    const qsizetype ponto = decimal.indexOf(QLatin1Char('.'));
    QString inteiro = ponto < 0 ? decimal : decimal.left(ponto);
    QString casas = ponto < 0 ? QString() : decimal.mid(ponto + 1);
    casas = casas.leftJustified(2, QLatin1Char('0')).left(2);
    const bool negativo = inteiro.startsWith(QLatin1Char('-'));
    if (negativo)
        inteiro.remove(0, 1);
    if (inteiro.isEmpty())
        inteiro = QStringLiteral("0");
    for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3)
        inteiro.insert(i, QLatin1Char('.'));
    return (negativo ? QStringLiteral("-") : QString()) + inteiro + QLatin1Char(',') + casas;
}

// "2.0000" -> "2", "0.7350" -> "0,735".
QString quantidade(const QString& decimal) {
    QString q = decimal;
    if (q.contains(QLatin1Char('.'))) {
        while (q.endsWith(QLatin1Char('0')))
            q.chop(1);
        if (q.endsWith(QLatin1Char('.')))
            q.chop(1);
    }
    return q.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString cnpjFormatado(const QString& c) {
    if (c.size() != 14)
        return c;
    return QStringLiteral("%1.%2.%3/%4-%5")
        .arg(c.left(2), c.mid(2, 3), c.mid(5, 3), c.mid(8, 4), c.mid(12, 2));
}

QString cpfFormatado(const QString& c) {
    if (c.size() != 11)
        return c;
    return QStringLiteral("%1.%2.%3-%4").arg(c.left(3), c.mid(3, 3), c.mid(6, 3), c.mid(9, 2));
}

// A moment of the note or of the state's answer, in the shop's legal zone (the state may answer
// in its own zone or another authoriser's).
QString dataHoraImpressa(const QString& iso, const QTimeZone& fuso) {
    const QDateTime d = QDateTime::fromString(iso, Qt::ISODate);
    if (!d.isValid())
        return iso;
    return d.toTimeZone(fuso).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString formaPagamento(const QString& tPag) {
    static const QHash<QString, QString> nomes{
        {"01", "Dinheiro"},           {"02", "Cheque"},
        {"03", "Cartão de Crédito"},  {"04", "Cartão de Débito"},
        {"05", "Crédito Loja"},       {"10", "Vale Alimentação"},
        {"11", "Vale Refeição"},      {"12", "Vale Presente"},
        {"15", "Boleto Bancário"},    {"17", "PIX"},
        {"20", "PIX"},                {"99", "Outros"}};
    return nomes.value(tPag, QStringLiteral("Outros"));
}


} // namespace

QStringList danfeLinhas(const QByteArray& xml, bool segundaVia) {
    XmlDoc doc = lerXml(xml);
    xmlNode* raiz = xmlDocGetRootElement(doc.get());
    xmlNode* inf = achar(raiz, "infNFe");
    if (!inf)
        throw XmlError("XML sem NFC-e.");
    xmlNode* ide = achar(inf, "ide");
    xmlNode* emitente = achar(inf, "emit");
    xmlNode* ender = achar(emitente, "enderEmit");
    const QTimeZone fuso = fusoDaLoja(texto(ender, "UF"), texto(ender, "cMun"));
    xmlNode* tot = achar(inf, "ICMSTot");
    xmlChar* idAttr = xmlGetProp(inf, BAD_CAST "Id");
    const QString chave = QString::fromLatin1(reinterpret_cast<const char*>(idAttr)).mid(3);
    xmlFree(idAttr);
    const bool homologacao = texto(ide, "tpAmb") == QLatin1String("2");
    // Issued offline and not yet authorised: said below the header and below the number, no
    // protocol.
    const bool contingencia = texto(ide, "tpEmis") == QLatin1String("9") && !achar(raiz, "infProt");
    const QStringList avisoContingencia{negritoCentro(QStringLiteral("EMITIDA EM CONTINGÊNCIA")),
                                        centro(QStringLiteral("Pendente de autorização"))};

    QStringList l{QString(), QString(), QStringLiteral("</zera>")};
    l << centro(texto(emitente, "xNome"));
    l << centro(QStringLiteral("CNPJ: ") + cnpjFormatado(texto(emitente, "CNPJ")) +
                QStringLiteral(" IE: ") + texto(emitente, "IE"));
    const QString endereco = texto(ender, "xLgr") + QStringLiteral(", ") + texto(ender, "nro") +
                             QStringLiteral(", ") + texto(ender, "xBairro") + QStringLiteral(", ") +
                             texto(ender, "xMun") + QStringLiteral(" - ") + texto(ender, "UF");
    for (const QString& s : quebrar(endereco))
        l << centro(s);
    l << kRegua;
    l << negritoCentro(QStringLiteral("DANFE NFC-e"));
    l << condensado(QStringLiteral("Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica"));
    if (segundaVia)
        l << negritoCentro(QStringLiteral("SEGUNDA VIA"));
    if (contingencia)
        l << avisoContingencia;
    l << kRegua;

    // II: items. "#  CODIGO  DESCRICAO" then "qtd UN x unit   total".
    l << QStringLiteral("<n>") + linha(QStringLiteral("# CÓDIGO DESCRIÇÃO"), QStringLiteral("VL TOTAL")) +
             QStringLiteral("</n>");
    l << QStringLiteral("<n>") + QStringLiteral("  QTD UN x VL UNIT").leftJustified(kColunas).trimmed() +
             QStringLiteral("</n>");
    int itens = 0;
    for (xmlNode* det = inf->children; det; det = det->next) {
        if (det->type != XML_ELEMENT_NODE || qstrcmp(reinterpret_cast<const char*>(det->name), "det"))
            continue;
        ++itens;
        xmlNode* prod = achar(det, "prod");
        // The whole description, wrapped; the lines after the first indented under it.
        const QStringList descricao =
            quebrar(QString::number(itens).rightJustified(3, QLatin1Char('0')) + QLatin1Char(' ') +
                    texto(prod, "cProd") + QLatin1Char(' ') + texto(prod, "xProd"));
        for (qsizetype i = 0; i < descricao.size(); ++i) {
            if (i == 0) {
                l << descricao[i];
                continue;
            }
            for (const QString& s : quebrar(descricao.mid(i).join(QLatin1Char(' ')), kColunas - 4))
                l << QStringLiteral("    ") + s;
            break;
        }
        l << linha(QStringLiteral("    ") + quantidade(texto(prod, "qCom")) + QLatin1Char(' ') +
                       texto(prod, "uCom") + QStringLiteral(" x ") +
                       dinheiro(texto(prod, "vUnCom")),
                   dinheiro(texto(prod, "vProd")));
        const QString desc = texto(prod, "vDesc");
        if (!desc.isEmpty())
            l << linha(QStringLiteral("    desconto"), QStringLiteral("-") + dinheiro(desc));
        const QString outro = texto(prod, "vOutro");
        if (!outro.isEmpty())
            l << linha(QStringLiteral("    acréscimo"), dinheiro(outro));
    }
    l << kRegua;

    // III: totals and payments.
    l << linha(QStringLiteral("Qtde. total de itens"), QString::number(itens));
    l << linha(QStringLiteral("Valor total R$"), dinheiro(texto(tot, "vProd")));
    const QString vDesc = texto(tot, "vDesc");
    const QString vOutro = texto(tot, "vOutro");
    if (vDesc != QLatin1String("0.00") && !vDesc.isEmpty())
        l << linha(QStringLiteral("Desconto R$"), dinheiro(vDesc));
    if (vOutro != QLatin1String("0.00") && !vOutro.isEmpty())
        l << linha(QStringLiteral("Acréscimos R$"), dinheiro(vOutro));
    l << QStringLiteral("<n>") + linha(QStringLiteral("Valor a pagar R$"), dinheiro(texto(tot, "vNF"))) +
             QStringLiteral("</n>");
    l << linha(QStringLiteral("FORMA PAGAMENTO"), QStringLiteral("VALOR PAGO R$"));
    xmlNode* pag = achar(inf, "pag");
    for (xmlNode* d = pag ? pag->children : nullptr; d; d = d->next) {
        if (d->type != XML_ELEMENT_NODE || qstrcmp(reinterpret_cast<const char*>(d->name), "detPag"))
            continue;
        l << linha(formaPagamento(texto(d, "tPag")), dinheiro(texto(d, "vPag")));
    }
    const QString troco = texto(pag, "vTroco");
    l << linha(QStringLiteral("Troco R$"), dinheiro(troco.isEmpty() ? QStringLiteral("0.00") : troco));
    l << kRegua;

    // IV: the key lookup (the key in condensed print: 11 groups of four do not fit 48 columns).
    xmlNode* supl = achar(raiz, "infNFeSupl");
    l << centro(QStringLiteral("Consulte pela Chave de Acesso em"));
    for (const QString& s : quebrar(texto(supl, "urlChave"))) // whole, wrapped when long
        l << centro(s);
    l << condensado(chaveEmGrupos(chave));
    l << kRegua;

    // VI: the consumer.
    xmlNode* dest = achar(inf, "dest");
    const QString cpf = texto(dest, "CPF");
    const QString cnpj = texto(dest, "CNPJ");
    if (!cpf.isEmpty())
        l << centro(QStringLiteral("CONSUMIDOR CPF: ") + cpfFormatado(cpf));
    else if (!cnpj.isEmpty())
        l << centro(QStringLiteral("CONSUMIDOR CNPJ: ") + cnpjFormatado(cnpj));
    else
        l << centro(QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO"));

    // VII: identification and protocol.
    l << centro(QStringLiteral("NFC-e nº %1 Série %2 %3")
                    .arg(texto(ide, "nNF").rightJustified(9, QLatin1Char('0')),
                         texto(ide, "serie").rightJustified(3, QLatin1Char('0')),
                         dataHoraImpressa(texto(ide, "dhEmi"), fuso)));
    xmlNode* prot = achar(raiz, "infProt");
    if (prot) {
        l << centro(QStringLiteral("Protocolo de autorização: ") + texto(prot, "nProt"));
        l << centro(QStringLiteral("Data de autorização: ") + dataHoraImpressa(texto(prot, "dhRecbto"), fuso));
    }
    if (contingencia)
        l << avisoContingencia;

    // V: the QR code, centred.
    l << QStringLiteral("<qrcode>") + texto(supl, "qrCode") + QStringLiteral("</qrcode>");

    // VIII: fiscal message.
    if (homologacao) {
        l << condensado(QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"));
    }
    // IX: the approximate taxes, as the note's infCpl states them (federal, state, municipal and
    // the source); a note without that text, by its total.
    const QString trib = texto(tot, "vTotTrib");
    const QString cpl = texto(achar(inf, "infAdic"), "infCpl");
    if (ibpt::ehTextoLei(cpl) || !trib.isEmpty()) {
        for (const QString& s :
             quebrar(ibpt::ehTextoLei(cpl)
                         ? cpl
                         : QStringLiteral("Tributos Totais Incidentes (Lei Federal 12.741/2012) R$ ") +
                               dinheiro(trib)))
            l << centro(s);
    }
    // The reform's taxes of the note (IBSCBSTot), with the approximate taxes.
    if (xmlNode* ibsCbs = achar(inf, "IBSCBSTot")) {
        l << linha(QStringLiteral("IBS R$"), dinheiro(texto(achar(ibsCbs, "gIBS"), "vIBS")));
        l << linha(QStringLiteral("CBS R$"), dinheiro(texto(achar(ibsCbs, "gCBS"), "vCBS")));
    }
    l << kRegua;
    for (int i = 0; i < 5; ++i)
        l << QString();
    return l;
}

QStringList danfeVias(const QByteArray& xml, bool viaEstabelecimento) {
    QStringList l = danfeLinhas(xml);
    if (!viaEstabelecimento)
        return l;
    XmlDoc doc = lerXml(xml);
    xmlNode* raiz = xmlDocGetRootElement(doc.get());
    if (texto(raiz, "tpEmis") != QLatin1String("9") || achar(raiz, "infProt"))
        return l;
    QStringList via = danfeLinhas(xml);
    // The shop's copy, kept until the note is authorised: marked under the header's title.
    const qsizetype titulo = via.indexOf(negritoCentro(QStringLiteral("DANFE NFC-e")));
    via.insert(titulo < 0 ? 3 : titulo + 2, negritoCentro(QStringLiteral("Via Estabelecimento")));
    return l << QStringLiteral("</corte_total>") << via;
}

} // namespace nfce
