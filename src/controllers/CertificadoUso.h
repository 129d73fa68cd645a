#pragma once

#include <QString>

// Why this workstation cannot sign NFC-e now, in Portuguese (no certificate, unreadable, wrong
// password, expired), or empty when it can. Read through certificadoDaEstacao(); the password
// never appears in the text.
QString certificadoInutilizavel();
