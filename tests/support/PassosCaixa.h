#pragma once

#include "platform/ScriptedDialogs.h"
#include "support/Modais.h"

#include <QMetaType>
#include <QStringList>

#include <functional>

// Steps for the modal windows the till opens (see Modais).

// How the supervisor window is answered: the manager's login with a reason, a cashier's login,
// the manager with a wrong password then the close box, an empty reason then Esc; Nenhum: no
// supervisor window is expected.
enum class Supervisor { Nenhum, Gerente, NaoGerente, SenhaErrada, MotivoVazio };
Q_DECLARE_METATYPE(Supervisor)

// Answers the supervisor window ("Login Gerencial"); with Gerente the reason is "CLIENTE
// DESISTIU" and `antesDeFechar` runs once the window closed, before the till runs on.
Modais::Passo supervisor(Supervisor modo, std::function<void()> antesDeFechar = {});

// The payment window driven by keys: "F1", "F5", "F11", "Tab", or text typed where the focus is.
Modais::Passo pagar(const QStringList& passos);

class TFrmPedido;

// The till's window for the session's cashier, shown and active (FrmPedido points to it).
void mostrarTelaCaixa(TFrmPedido*& frm);
// Closes and frees it (FrmPedido cleared).
void fecharTelaCaixa(TFrmPedido*& frm);

// The texts of recorded dialog calls, in order.
QStringList textos(const QList<ScriptedDialogs::Call>& calls);
