#pragma once

#include <QDateTime>
#include <QString>

class Connection;

// The one clock of fiscal moments at the workstation: the database server's UTC clock, never
// the workstation's. Safe from any thread with its own connection.
namespace RelogioFiscal {

struct Empresa {
    int codigo = 0;
    QString cnpj;
    Connection* conexao = nullptr; // null: the session's
};
Empresa daSessao(); // the session's company on the session's connection

// Now by the server's clock, read on the company's connection and learnt; when the server does
// not answer, the last reading carried on by the monotonic clock. Throws when never read.
QDateTime agoraUtc(const Empresa& e);
// The same in the shop's legal zone (for dhCont, dhEvento).
QDateTime agoraNaLoja(const Empresa& e);

// The state's clock in an answer (dhRecbto), stored against the server's; errors ignored.
void conferirSefaz(const QDateTime& dhRecbto, const Empresa& e);

// Beyond this the manager is told at login.
constexpr int kDesvioMaximoSegundos = 120;
// The manager's warning when the state's last answer was off by more than 2 minutes; empty
// otherwise (or when it cannot be read).
QString avisoGerente();

} // namespace RelogioFiscal
