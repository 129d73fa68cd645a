#pragma once

#include "platform/TDateTime.h"

#include <QString>

// The till's sale state: program-wide values that survive from one sale to the next and from
// one opening of the sale screen to the next. The payment and supervisor windows write some of
// them directly.
namespace Venda {
inline int CodPedido = 0;
inline TDateTime DataPedido;
inline int CodVendedor = 0;
inline int CodCliente = 0; // no customer is ever chosen at the till
inline int Caixa = 0;
inline QString NomeCaixa;
inline int Quantidade = 0; // multiplier for the next item; 0 means none
inline int Produto = 0;
inline double PrecoVenda = 0;
inline double Desconto = 0;
inline double Total = 0;
inline double TotalDesconto = 0;
inline double TotalPedido = 0;
inline double Debito = 0;
inline double Credito = 0;
inline double Dinheiro = 0;
inline double Cheque = 0;
inline double Outros = 0;
inline double Pix = 0;
inline double Troco = 0;
inline QString TipoPagamento;   // "Cancelado" when the payment window was cancelled
inline bool ImprimirCumpo = false;
inline QString Cpf;             // "CPF na nota": digits, or empty
inline bool Cancelado = false;  // the supervisor window ended without an authorisation
inline QString MotivoCancelamento;
} // namespace Venda
