#pragma once

#include <QString>

// A user of the company as one call needs it.
class TUsuarioModel {
public:
    int Codigo = 0;
    QString Nome;
    QString Senha;   // as typed (plain text): sent, compared and stored by the server only
    int Caixa = 0;
    int CodEmpresa = 0;
    QString CodCnpj;
    int Gerente = 0; // 0 or 1
    int TCaixa = 0;  // 0 or 1
    QString Erro;    // why the last write failed: the server's reason in Portuguese; empty after success

    // Loads the matching user's row into DM->CdsUsuario; false on any error. When the server
    // refused the login itself (the wait after too many failed logins, a company not
    // authorised), Erro holds its message; otherwise (server unreachable) Erro is empty.
    bool ConsultaLogin();
    // The session's user again on DM's connection, by the session token (after a supervisor's
    // login there, or to reload the user's own row): as ConsultaLogin.
    bool RetomarSessao(const QString& token);
    // Every user of the company into DM->CdsUsuario (no password hash comes back).
    bool Consultar();
    // Writes: false on any error, its text kept in Erro; nothing is shown.
    bool Inserir();
    bool Alterar();
    bool Excluir();
};
