#pragma once

#include <QString>

class QWidget;

// The cash drawer on the receipt printer's drawer port ([Impressora] Gaveta, GavetaPino,
// GavetaLigado, GavetaDesligado). A printer that does not answer holds the till for the
// printer's bounded wait at most; what was stored before the pulse stays stored.
namespace Gaveta {

// Opens the drawer; a printer failure is told to the operator (warning) and not thrown. False
// when the drawer could not be opened. With the drawer turned off nothing is sent (true).
bool abrir(QWidget* janela);

// False, after saying so, when [Impressora] Gaveta turns the drawer off: there is nothing to
// open by hand (nor a consent to ask for).
bool ligada(QWidget* janela);

// The manual opening ("F8 - Abrir Gaveta"), after the supervisor's consent: the server records
// it on register `caixa` with the reason, consuming the consent, and only then the drawer opens.
// False (after a message) when the server refused or could not be asked, or the printer failed.
bool abrirAutorizada(QWidget* janela, int caixa, const QString& motivo);

} // namespace Gaveta
