#pragma once

#include <QDateTime>
#include <QString>

// This workstation's offline issue: entered when the state's authorisation gives no answer (or
// answers that it is paused); while on, the till issues each sale's note in contingency at once
// without trying the state. The background sender leaves it when the state's status service
// answers that it is running. Safe from any thread.
namespace ContingenciaNFCe {

// The fixed justification written in every contingency note (xJust, 15 to 256 characters).
inline const QString kJustificativa = QStringLiteral(
    "SEM COMUNICACAO COM A SEFAZ - SERVICO DE AUTORIZACAO INDISPONIVEL OU SEM RESPOSTA");

bool ativa();
// When it began (the notes' dhCont), UTC by the server's clock; invalid when off.
QDateTime inicio();
// On from `quando` (the server's clock, RelogioFiscal); kept as it is when already on.
void entrar(const QDateTime& quando);
void sair();

} // namespace ContingenciaNFCe
