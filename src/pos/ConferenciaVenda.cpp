#include "pos/ConferenciaVenda.h"

#include "controllers/UPedidoVendaController.h"
#include "data/DataModule.h"

namespace ConferenciaVenda {

namespace {

// The highest item number in DM->CdsItemPedido (0 for none).
int maiorItem()
{
    const ResultSet& itens = DM->CdsItemPedido;
    const int col = itens.columnIndex(QStringLiteral("CodItem"));
    int maior = 0;
    for (int r = 0; col >= 0 && r < itens.rowCount(); ++r)
        maior = qMax(maior, itens.fieldAt(r, col).asInteger());
    return maior;
}

} // namespace

bool localizarVendaIniciada(int vendedor, int caixa)
{
    ResultSet& p = DM->CdsPedidoVenda;
    const int colVendedor = p.columnIndex(QStringLiteral("Vendedor"));
    const int colCaixa = p.columnIndex(QStringLiteral("Caixa"));
    for (int r = p.rowCount() - 1; r >= 0; --r) {
        const bool doOperador = colVendedor < 0 || p.fieldAt(r, colVendedor).asInteger() == vendedor;
        const bool doCaixa = colCaixa < 0 || p.fieldAt(r, colCaixa).asInteger() == caixa;
        if (doOperador && doCaixa) {
            p.setCurrentRow(r);
            return true;
        }
    }
    return false;
}

Registro registrarItem(TPedidoVendaController& c)
{
    const int antes = maiorItem();
    Registro r;
    r.gravado = c.InserirItem();
    r.lido = c.ConsultaItem();
    if (!r.gravado && r.lido) {
        r.conferido = true;
        r.gravado = maiorItem() > antes;
    }
    return r;
}

bool lerItens(int pedido)
{
    TPedidoVendaController c;
    c.PedidoVendaModel().CodPedido = pedido;
    return c.ConsultaItem();
}

double somaItens(const QString& coluna)
{
    const ResultSet& itens = DM->CdsItemPedido;
    const int col = itens.columnIndex(coluna);
    double soma = 0;
    for (int r = 0; col >= 0 && r < itens.rowCount(); ++r)
        soma += itens.fieldAt(r, col).asFloat();
    return soma;
}

} // namespace ConferenciaVenda
