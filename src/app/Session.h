#pragma once

#include <QString>

// Credentials kept from the successful login for the rest of the run (never written to disk):
// the till uses them to put the operator's own row back into DM->CdsUsuario.
inline QString usuariologado;
inline QString senhalogada;
