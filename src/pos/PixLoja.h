#pragma once

#include "fiscal/PixBrCode.h"

// The shop's Pix data at the till, read from the server at each payment and kept: a read that
// fails (server away for a moment) leaves the last data known, so the code a customer is shown
// never depends on the link at that instant. Data that would make no code count as none.
namespace PixLoja {

const pix::Recebedor& atualizar(); // reads SP_ConsultaPix; on failure keeps what it had
const pix::Recebedor& atual();     // the last data read, no call
void esquecer();                   // no data (a new session, tests)

// The code for an amount of the sale in progress (its number as txid); empty without a key or
// for an amount of zero or less.
QByteArray payloadVenda(double valor, int codPedido);

} // namespace PixLoja
