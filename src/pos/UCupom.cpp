/*
 * Lays out the sale receipt as printer-tagged text lines and sends documents to the receipt
 * printer. CupomDaVenda takes the current sale from the Venda globals and DM datasets. CupomLinhas
 * turns a CupomVenda into lines in a fixed order: header, title, control number, date, item table,
 * totals, change, payment block, operator, register, optional Pix QR, then closing. The same
 * CupomLinhas also serves second copies built elsewhere, so everything the lines need travels in
 * CupomVenda.
 */
#include "pos/UCupom.h"

#include "data/DataModule.h"
#include "platform/AppConfig.h"
#include "platform/PosPrinter.h"
#include "platform/Regional.h"
#include "pos/EstadoVenda.h"
#include "pos/PixLoja.h"
#include "pos/ReceiptLayout.h"

#include <algorithm>

using ReceiptLayout::centred;
using ReceiptLayout::money;
using ReceiptLayout::padRight;

namespace {

const QString kRegua = QStringLiteral("</linha_simples>");

QString linhaValor(const QString& rotulo, double valor)
{
    // A label longer than 40 characters is cut to 40, and the amount always starts at column 41.
    return padRight(rotulo, 40) + money(valor);
}

// A quantity as the item list shows it: whole units "2"; weighed (KG) or fractional quantities
// with three decimals ("0,500"); text as it stands.
QString quantidade(const FieldRef& f, const QString& unidade)
{
    // A text column is printed as it stands, without number formatting.
    if (f.type() == FieldType::String)
        return f.asString();
    return quantityText(f.asFloat(), soldByWeight(unidade));
}

// An amount column: money columns exactly, float columns as the server sent them.
QString valorCampo(const FieldRef& f)
{
    // Currency columns round from their exact stored value, while float columns go through the
    // double overload's decimal rounding.
    return f.type() == FieldType::Currency ? money(f.asCurrency()) : money(f.asFloat());
}

QStringList blocoPagamento(const CupomVenda& v)
{
    struct Meio {
        const char* nome;
        double valor;
    };
    const Meio dinheiro{"Dinheiro", v.dinheiro};
    const Meio debito{"Debito", v.debito};
    const Meio credito{"Credito", v.credito};
    const Meio outros{"Outros", v.outros};
    const Meio pix{"Pix", v.pix};
    const Meio cheque{"Cheque", v.cheque};

    // The first pair whose two amounts are both above zero decides the block.
    const std::pair<Meio, Meio> pares[] = {
        {dinheiro, debito}, {dinheiro, outros}, {dinheiro, credito}, {debito, outros},
        {debito, credito},  {credito, outros},  {pix, debito},       {pix, credito},
        {dinheiro, pix},    {pix, outros},
    };
    for (const auto& [a, b] : pares) {
        if (a.valor > 0 && b.valor > 0) {
            return {linhaValor(QString::fromLatin1(a.nome) + QStringLiteral(":R$"), a.valor),
                    linhaValor(QString::fromLatin1(b.nome) + QStringLiteral(":R$"), b.valor),
                    QStringLiteral("Pagamento:") + QString::fromLatin1(a.nome),
                    QStringLiteral("Pagamento:") + QString::fromLatin1(b.nome)};
        }
    }
    // With no pair, each method above zero gets a "Pagamento:" line with no amount; with none
    // above zero the block is empty.
    QStringList linhas;
    for (const Meio& m : {dinheiro, pix, debito, credito, cheque, outros})
        if (m.valor > 0)
            linhas << QStringLiteral("Pagamento:") + QString::fromLatin1(m.nome);
    return linhas;
}

} // namespace

QByteArray QrPixDoCupom(double pix, int codPedido)
{
    // Empty when the printer's Pix QR option is off or the Pix part is zero or less, and
    // payloadVenda can still return empty without a key.
    if (!appConfig().impressora.qrPix || pix <= 0)
        return {};
    return PixLoja::payloadVenda(pix, codPedido);
}

QStringList CabecalhoDocumento()
{
    const ResultSet& e = DM->CdsEmpresa;
    // Without a company row the header cannot be built, so the whole document fails rather than
    // printing without it.
    if (e.isEmpty())
        throw std::runtime_error("Dados da empresa não carregados.");
    return ReceiptLayout::documentHeader(e.field(QStringLiteral("RazaoSocial")).asString(),
                                         e.field(QStringLiteral("Endereco")).asString(),
                                         e.field(QStringLiteral("Numero")).asString(),
                                         e.field(QStringLiteral("Cnpj")).asString());
}

CupomVenda CupomDaVenda(const QString& totalVendaTexto, TDateTime momento)
{
    CupomVenda v;
    v.codPedido = Venda::CodPedido;
    v.momento = momento;
    // The items point to the live item set, so the receipt must be laid out before that set
    // changes.
    v.itens = &DM->CdsItemPedido;
    v.totalVendaTexto = totalVendaTexto;
    v.dinheiro = Venda::Dinheiro;
    v.debito = Venda::Debito;
    v.credito = Venda::Credito;
    v.cheque = Venda::Cheque;
    v.outros = Venda::Outros;
    v.pix = Venda::Pix;
    v.troco = Venda::Troco;
    v.operador = DM->CdsUsuario.field(QStringLiteral("Nome")).asString();
    v.nomeCaixa = Venda::NomeCaixa;
    v.qrPix = QrPixDoCupom(v.pix, v.codPedido);
    return v;
}

QStringList CupomLinhas(const QString& totalVendaTexto, TDateTime momento)
{
    return CupomLinhas(CupomDaVenda(totalVendaTexto, momento));
}

QStringList CupomLinhas(const CupomVenda& v)
{
    QStringList l = CabecalhoDocumento();
    if (v.segundaVia) { // bold on the words only: the blanks after them are not sent
        const QString via = QStringLiteral("SEGUNDA VIA");
        // The line is centred first and tagged afterwards, so the tags do not count toward the 48
        // columns and the bold covers only the words.
        l << centred(via).replace(via, QStringLiteral("<n>") + via + QStringLiteral("</n>"));
    }
    l << centred(QStringLiteral("CUPOM SEM VALOR FISCAL")) << kRegua;
    l << centred(QStringLiteral("Controle Nº: ") + QString::number(v.codPedido)) << kRegua;
    l << centred(QStringLiteral(" Data/Hora: ") + dateToStr(v.momento) + QLatin1Char(' ')
                 + timeToStr(v.momento))
      << kRegua;
    l << QStringLiteral(" <n>") + padRight(QStringLiteral("CODIGO"), 10)
             + padRight(QStringLiteral("DESCRICAO"), 14) + padRight(QStringLiteral("QTD"), 4)
             + padRight(QStringLiteral("UN"), 4) + padRight(QStringLiteral("VL.UN"), 8)
             + QStringLiteral("VL ITEM") + QStringLiteral("</n>");
    l << kRegua;

    // The items in list order; the set's current row is left where it was.
    if (!v.itens)
        throw std::runtime_error("Venda sem a lista de itens.");
    const ResultSet& itens = *v.itens;
    // The column positions are looked up once. A missing one is an error only when there are rows,
    // so an empty sale still prints.
    const int cCodigo = itens.columnIndex(QStringLiteral("Codigo"));
    const int cProduto = itens.columnIndex(QStringLiteral("Produto"));
    const int cQuant = itens.columnIndex(QStringLiteral("QuantTela"));
    const int cUnidade = itens.columnIndex(QStringLiteral("Unidade"));
    const int cUnitario = itens.columnIndex(QStringLiteral("ValorUnitario"));
    const int cTotal = itens.columnIndex(QStringLiteral("Total"));
    const int n = itens.rowCount();
    if (n > 0 && (cCodigo < 0 || cProduto < 0 || cQuant < 0 || cUnidade < 0 || cUnitario < 0 || cTotal < 0))
        throw std::runtime_error("Lista de itens sem as colunas do cupom.");
    for (int r = 0; r < n; ++r) {
        // A weighed quantity ("0,500") takes the columns it needs from the description, so the
        // line keeps its width and the grams are never cut off.
        const QString unidade = itens.fieldAt(r, cUnidade).asString();
        const QString qtd = quantidade(itens.fieldAt(r, cQuant), unidade);
        // For "0,500" the width is 6, so the description loses 2 columns and gets 19, and the line
        // keeps its total width.
        const int larguraQtd = std::max<int>(4, qtd.size() + 1);
        l << QStringLiteral("<c>") + padRight(itens.fieldAt(r, cCodigo).asString(), 15)
                 + padRight(itens.fieldAt(r, cProduto).asString(), 21 - (larguraQtd - 4))
                 + padRight(qtd, larguraQtd)
                 + padRight(unidade, 4)
                 + padRight(valorCampo(itens.fieldAt(r, cUnitario)), 10)
                 + padRight(valorCampo(itens.fieldAt(r, cTotal)), 9) + QStringLiteral("</c>");
    }
    l << kRegua;
    l << padRight(QStringLiteral("Total Itens"), 40) + padRight(QString::number(n), 10);
    l << padRight(QStringLiteral("Valor Total:R$"), 40) + padRight(v.totalVendaTexto, 10);
    if (v.troco > 0) {
        l << linhaValor(QStringLiteral("Dinheiro:R$"), v.dinheiro);
        // The change is printed with a leading minus. With money 100 and change 30, the paid line
        // shows 70,00.
        l << padRight(QStringLiteral("Troco:R$"), 40) + QLatin1Char('-') + money(v.troco);
        l << linhaValor(QStringLiteral("TotalPago:R$"), v.dinheiro - v.troco);
    }
    l << blocoPagamento(v);
    l << QStringLiteral("Operador:") + v.operador;
    l << QStringLiteral("Caixa: ") + v.nomeCaixa;
    if (!v.qrPix.isEmpty()) {
        l << kRegua << centred(QStringLiteral("Pague com Pix: R$ ") + money(v.pix));
        l << QStringLiteral("<qrcode>") + QString::fromLatin1(v.qrPix) + QStringLiteral("</qrcode>");
    }
    l << kRegua << centred(QStringLiteral("Obrigado volte sempre")) << kRegua;
    // Five empty lines end each receipt after the closing rule.
    for (int i = 0; i < 5; ++i)
        l << QString();
    return l;
}

void ImprimirDocumento(const QStringList& linhas, bool abrirGaveta)
{
    // The configured printer is taken, then its model, spacing between receipts and buffer size
    // are set here for every document sent.
    PosPrinter impressora = PosPrinter::fromConfig(appConfig());
    impressora.setModel(PosPrinter::Model::CustomPos);
    impressora.setLinesBetweenReceipts(0);
    impressora.setBufferLines(2000);
    impressora.printDocument(linhas, abrirGaveta);
}

void ImprimirCupom(const QString& totalVendaTexto, bool abrirGaveta)
{
    ImprimirDocumento(CupomLinhas(totalVendaTexto), abrirGaveta);
}
