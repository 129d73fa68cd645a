#pragma once

#include <QString>

// Credentials kept from the successful login for the rest of the run (never written to disk):
// the till uses them to put the operator's own row back into DM->CdsUsuario.
inline QString usuariologado;
inline QString senhalogada;

#include "data/Call.h"
#include "data/DataModule.h"
#include "data/DbError.h"

// Logs the user in on this connection (the server then lets it act as that user); false when the
// login is not accepted.
inline bool entrarNaConexao(Connection& c, const QString& usuario, const QString& senha,
                            int empresa, const QString& cnpj)
{
    Call login(c, QStringLiteral("call Sp_ConsultaLogin(:Nome,:Senha,:CodEmpresa,:CodCnpj)"));
    login.setString(QStringLiteral("Nome"), usuario)
        .setString(QStringLiteral("Senha"), senha)
        .setInt(QStringLiteral("CodEmpresa"), empresa)
        .setString(QStringLiteral("CodCnpj"), cnpj);
    return !login.open().rows.isEmpty();
}

// A reconnect gives a new server session, on which nobody has logged in: the kept user logs in
// again there before anything is redone (the kept credentials are read when it happens, so a
// changed password follows). A login the server no longer accepts fails the reconnect.
inline void manterLoginNaReconexao(TDM& dm)
{
    dm.Conn.setReconnectHook([&dm](Connection& c) {
        if (usuariologado.isEmpty())
            return;
        if (!entrarNaConexao(c, usuariologado, senhalogada, dm.codEmpresa(), dm.cnpj()))
            throw DbError(QStringLiteral("O login não foi aceito ao reconectar."));
    });
}
