#pragma once

#include "data/Connection.h"
#include "data/ResultSet.h"

#include <QString>

// Logging in on a connection. The password and the session token are secrets: they are sent
// only on a protected channel (the Unix socket, a loopback server, or TLS), and the server
// compares them; nothing of a stored password comes back.
namespace autenticacao {

// True for an address that never leaves the machine: "localhost", 127.0.0.0/8, ::1.
bool enderecoLocal(const QString& host);
// True when the connection may carry a secret.
bool canalProtegido(const Connection& c);
// Throws DbError unless canalProtegido(c): over TCP to another machine without TLS the secret
// would cross the network in clear text.
void exigirCanalProtegido(const Connection& c);

// Presents the workstation's identity (settings().estacao), then logs in with the password: the
// user's row (Codigo, Nome, Gerente, TCaixa, Caixa, NomeCaixa), no row when refused. Throws
// DbError on the server's refusals (the wait after too many failures, the tenant check).
ResultData entrar(Connection& c, const QString& nome, const QString& senha, int empresa,
                  const QString& cnpj);
// Right after entrar() succeeded on c: a token that logs the same user in on the workstation's
// other connections (retomar), until logout or a change of that user's password.
QString emitirToken(Connection& c, int empresa, const QString& cnpj);
// Logs the token's user in on c: the same row as entrar(). Throws DbError when the server no
// longer accepts the token.
ResultData retomar(Connection& c, const QString& token, int empresa, const QString& cnpj);
// Logout: the token ends on the server, and the login on c with it.
void encerrar(Connection& c, const QString& token, int empresa, const QString& cnpj);

} // namespace autenticacao

// The session token of this run (empty before the login and after logout); read by the
// background threads when they connect.
QString tokenSessao();
void definirTokenSessao(const QString& token);

// Logs the session's user in on this connection with the session token (the server then lets it
// act as that user); false when the server no longer accepts it.
bool retomarNaConexao(Connection& c, const QString& token, int empresa, const QString& cnpj);
