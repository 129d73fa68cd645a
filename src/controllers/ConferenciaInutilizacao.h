#pragma once

#include <QString>

namespace nfce {
class Signatario;
struct Enderecos;
} // namespace nfce

// Before a range of numbers is voided: every note inside it that was sent and got no answer is
// looked up by its key (an early "not found" may have been followed by an authorisation). Empty
// when the state knows none of them; otherwise why the range is not voided now. A note the
// state authorised has its protocol stored and is then cancelled by substitution.
QString conferirAntesDeInutilizar(int serie, int inicio, int fim,
                                  nfce::Signatario& signatario,
                                  const nfce::Enderecos& urls);
