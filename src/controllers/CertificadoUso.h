#pragma once

#include <QString>

// Why this workstation cannot sign NFC-e now, in Portuguese (no certificate, unreadable, wrong
// password, expired, the signer unreachable), or empty when it can. Asked of the workstation's
// signer (signatarioDaEstacao()); the password
// never appears in the text.
QString certificadoInutilizavel();
