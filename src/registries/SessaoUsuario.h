#pragma once

#include "data/ResultSet.h"

// The users and salespeople windows load every user of the company into DM->CdsUsuario, which
// is also the session record of the logged-in user. This keeps that user's row when the window
// opens and puts the user's own row back when it closes: the row the session token logs in again
// (so a change made in the window shows), else the row kept at opening.
class SessaoUsuario {
public:
    SessaoUsuario();
    ~SessaoUsuario() { restaurar(); }
    SessaoUsuario(const SessaoUsuario&) = delete;
    SessaoUsuario& operator=(const SessaoUsuario&) = delete;

    // Key of the logged-in user (0 when the session record was empty at opening).
    int codigo() const { return m_codigo; }
    // After the logged-in user's own login was changed in the window: the kept name follows, and
    // a new password (which ended the user's session tokens) gets the session a new token.
    void credenciaisAlteradas(const QString& nome, const QString& senha);
    // Puts the session row back (once; later calls do nothing).
    void restaurar();

private:
    ResultData m_linha; // the session row at opening (columns and that one row)
    int m_codigo = 0;
    bool m_restaurado = false;
};
