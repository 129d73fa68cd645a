#pragma once

#include <QByteArray>
#include <QStringList>

// The DANFE NFC-e for the 80 mm receipt printer (48 columns), read from the note's XML (the
// nfeProc of an authorised note): header, items, totals and payments, the key lookup with the
// key in groups of four, the consumer, the number and protocol, the QR code (the printer's
// markup "<qrcode>TEXT</qrcode>"), the fiscal message and the taxes of Lei 12.741.
namespace nfce {

// Throws XmlError when the XML is not a note.
QStringList danfeLinhas(const QByteArray& xml, bool segundaVia = false);

// The DANFE as printed after the sale: a note issued in offline contingency and not yet
// authorised is followed, when `viaEstabelecimento`, by a second copy marked "Via
// Estabelecimento" (the paper cut between them).
QStringList danfeVias(const QByteArray& xml, bool viaEstabelecimento);

} // namespace nfce
