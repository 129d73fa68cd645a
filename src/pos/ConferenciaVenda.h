#pragma once

#include <QString>

class TPedidoVendaController;

// What the till believes about its sale, taken from the server. A write whose answer was lost
// (connection dropped, server restarted) is never sent again blindly: the sale is read back by
// its kept number and the till shows what the server holds. No widgets here: the sale screen
// and the headless tills of the tests and benchmarks use the same steps.
namespace ConferenciaVenda {

// The sale just created by this session for this operator and register: the newest such open
// order in DM->CdsPedidoVenda (as SP_ConsultaPedidos left it), made the current row. False when
// there is none.
bool localizarVendaIniciada(int vendedor, int caixa);

// What became of one item rung up.
struct Registro {
    bool gravado = false;   // the server holds the item
    bool lido = false;      // DM->CdsItemPedido holds the sale's items as the server has them
    bool conferido = false; // the insert failed and the list read back decided
};

// Stores the item filled in c's model on the sale c.PedidoVendaModel().CodPedido, then reads
// the sale's items back into DM->CdsItemPedido. Each ring-up carries a key; one whose outcome
// is unknown keeps its key, and the same item rung up again on the same sale (the retry the
// till asks for) goes with that key: the server stores it once, however many tries land. When
// storing failed, the list decides: the key in it means the item is stored.
Registro registrarItem(TPedidoVendaController& c);

// Reads the items of sale `pedido` back into DM->CdsItemPedido; false when the server could not
// be reached (the list is left as it was).
bool lerItens(int pedido);

// Sum of a money column (Total, Desconto) over DM->CdsItemPedido.
double somaItens(const QString& coluna);

} // namespace ConferenciaVenda
