#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The stand-in's own clock and the state's rule on dhEmi: an online note issued more than
// 5 minutes ahead of the authoriser's clock is refused with 703, more than 5 minutes behind it
// with 704. Its clock is the machine's UTC plus an offset a test sets (a state's clock that is
// off, or a server's that is).
namespace relogioSimulado {

QDateTime agoraUtc();
QByteArray agoraBrasilia(); // as its answers write dhRecbto / dhRegEvento
void desviar(int segundos);

// 0, 703 or 704 for the note's dhEmi; contingency notes (tpEmis 9) are not held to it.
int conferirDhEmi(const QString& dhEmi, bool contingencia);
QByteArray motivo(int cStat);

} // namespace relogioSimulado
