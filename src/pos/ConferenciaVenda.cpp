#include "pos/ConferenciaVenda.h"

#include "controllers/UPedidoVendaController.h"
#include "data/DataModule.h"
#include "models/ModelCall.h"

#include <QStringList>

namespace ConferenciaVenda {

namespace {

// A ring-up not known to be stored: its key and what it carried.
struct Pendente {
    QString chave;
    QString item;
};
Pendente pendente;

QString descrever(const TPedidoVendaModel& m)
{
    return QStringList{QString::number(m.CodPedido), QString::number(m.Produto), m.CodBarras,
                       QString::number(m.Quantidade, 'f', 3), QString::number(m.QuantTela, 'f', 3)}
        .join(QChar(0x1f));
}

// DM->CdsItemPedido holds an item with this key.
bool temChave(const QString& chave)
{
    const ResultSet& itens = DM->CdsItemPedido;
    const int col = itens.columnIndex(QStringLiteral("Chave"));
    for (int r = 0; col >= 0 && r < itens.rowCount(); ++r)
        if (itens.fieldAt(r, col).asString() == chave)
            return true;
    return false;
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
    TPedidoVendaModel& m = c.PedidoVendaModel();
    const QString item = descrever(m);
    // The same item scanned again after an unknown outcome is that ring-up again, with its key:
    // stored once even when the first try committed after the till gave up on it (the list read
    // back on the way may already show it; the cashier had not seen it).
    if (pendente.chave.isEmpty() || pendente.item != item)
        pendente = {novaChave(), item};
    m.Chave = pendente.chave;
    Registro r;
    r.gravado = c.InserirItem();
    r.lido = c.ConsultaItem();
    if (!r.gravado && r.lido) {
        r.conferido = true;
        r.gravado = temChave(m.Chave);
    }
    if (r.gravado)
        pendente = {};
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
