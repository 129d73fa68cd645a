#pragma once

#include "pos/UCupom.h"

class QWidget;

// "F9 - Reimprimir Cupom": the register's last finalised sale printed again from what the
// server stored (items, payment split, change), marked "SEGUNDA VIA". Nothing is written on the
// server.
namespace Reimpressao {

// The receipt of the sale whose rows SP_UltimaVendaCaixa returned (one per item, the sale's
// columns on each); `venda` must outlive the result, which points to its items.
CupomVenda segundaVia(const ResultSet& venda);

// Reads the last finalised sale of register `caixa` and prints its second copy. No such sale:
// "Nenhuma venda finalizada neste caixa." and nothing printed. A printer error: "Erro ao gerar o
// Cupom!". The read failing: a message, nothing printed.
void reimprimirUltimaVenda(QWidget* janela, int caixa);

} // namespace Reimpressao
