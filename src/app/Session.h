#pragma once

#include <QString>

// Credentials kept from the successful login for the rest of the run (never written to disk):
// the till uses them to put the operator's own row back into DM->CdsUsuario.
inline QString usuariologado;
inline QString senhalogada;

#include "data/Call.h"
#include "data/DataModule.h"
#include "data/DbError.h"

// A reconnect gives a new server session, on which nobody has logged in: the kept user logs in
// again there before anything is redone (the kept credentials are read when it happens, so a
// changed password follows). A login the server no longer accepts fails the reconnect.
inline void manterLoginNaReconexao(TDM& dm)
{
    dm.Conn.setReconnectHook([&dm](Connection& c) {
        if (usuariologado.isEmpty())
            return;
        Call login(c, QStringLiteral("call Sp_ConsultaLogin(:Nome,:Senha,:CodEmpresa,:CodCnpj)"));
        login.setString(QStringLiteral("Nome"), usuariologado)
            .setString(QStringLiteral("Senha"), senhalogada)
            .setInt(QStringLiteral("CodEmpresa"), dm.codEmpresa())
            .setString(QStringLiteral("CodCnpj"), dm.cnpj());
        if (login.open().rows.isEmpty())
            throw DbError(QStringLiteral("O login não foi aceito ao reconectar."));
    });
}
