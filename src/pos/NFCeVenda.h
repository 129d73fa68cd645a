#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

// The till's NFC-e: issued after the payment is stored when the company issues them (the
// company record's NFCe flag, read at start-up), its DANFE printed in place of the non-fiscal
// receipt, and the DANFE's second copy.
namespace NFCeVenda {

// True when the session company issues NFC-e.
bool ativa();

// The session company's tax regime (CRT 1 to 4; 0 without fiscal data).
int regime();

// Issues the note of the stored sale. Authorised: its nfeProc; issued in offline contingency:
// the signed note (its DANFE says so). Otherwise empty, after telling the operator why in
// Portuguese (the sale stays stored; the next sale is not held up).
QByteArray emitir(QWidget* janela, int pedido, const QString& cpf);

// Prints the DANFE of an nfeProc (the drawer opens first when asked); a contingency note's is
// followed by the "Via Estabelecimento" when [Fiscal] SegundaViaContingencia=1 (not on a second
// copy asked for). Throws on a printer error.
void imprimirDanfe(const QByteArray& xml, bool abrirGaveta, bool segundaVia = false);

// The sale's authorised (or contingency) note for a second copy, or empty.
QByteArray notaDaVenda(int pedido);

} // namespace NFCeVenda
