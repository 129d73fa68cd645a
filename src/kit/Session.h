#pragma once

#include <QString>

// The login kept for the rest of the run (never written to disk): the name typed, and the session
// token the server issued after the login. The password itself is not kept: background
// connections, a reconnect and the till's return to its operator after a supervisor log in with
// the token (autenticacao::retomar), which the server ends at logout and when that user's
// password changes.
inline QString usuariologado;

#include "data/Autenticacao.h"
#include "data/DataModule.h"
#include "data/DbError.h"

// A reconnect gives a new server session, on which nobody has logged in: the session's user logs
// in again there with the token before anything is redone. A token the server no longer accepts
// fails the reconnect.
inline void manterLoginNaReconexao(TDM& dm)
{
    dm.Conn.setReconnectHook([&dm](Connection& c) {
        if (usuariologado.isEmpty())
            return;
        if (!retomarNaConexao(c, tokenSessao(), dm.codEmpresa(), dm.cnpj()))
            throw DbError(QStringLiteral("O login não foi aceito ao reconectar."));
    });
}

// After a successful login with the password on dm's connection: keeps the name and a new
// session token, and logs the user in again with it on every reconnect.
inline void iniciarSessao(TDM& dm, const QString& nome)
{
    definirTokenSessao(autenticacao::emitirToken(dm.Conn, dm.codEmpresa(), dm.cnpj()));
    usuariologado = nome;
    manterLoginNaReconexao(dm);
}

// Logout: the token ends on the server (and the login on dm's connection).
inline void encerrarSessao(TDM& dm)
{
    const QString token = tokenSessao();
    definirTokenSessao({});
    dm.Conn.setReconnectHook({});
    if (!token.isEmpty() && dm.Conn.isOpen()) {
        try {
            autenticacao::encerrar(dm.Conn, token, dm.codEmpresa(), dm.cnpj());
        } catch (const std::exception&) {
            // unreachable server: the token lapses on its own (fn_PrazoToken)
        }
    }
}
