#pragma once

#include "data/Call.h"
#include "data/DataModule.h"
#include "data/DbError.h"

#include <QUuid>

#include <exception>
#include <type_traits>

// Runs one model operation; any error of its call becomes false and nothing is shown (the window
// or controller decides what to say). The operation returns void (success) or its own bool.
template <typename F> bool semErro(F&& operacao) {
    try {
        if constexpr (std::is_void_v<decltype(operacao())>) {
            operacao();
            return true;
        } else {
            return operacao();
        }
    } catch (const std::exception&) {
        return false;
    }
}

// As semErro, keeping the server's refusal (SQLSTATE 45000: a reason in words for the user) in
// `motivo`; empty for success or any other failure.
template <typename F> bool semErroMotivo(QString& motivo, F&& operacao) {
    motivo.clear();
    try {
        operacao();
        return true;
    } catch (const DbError& e) {
        if (e.sqlState() == QLatin1String("45000"))
            motivo = e.message();
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

// A call on the session connection with the tenant keys already set.
inline Call chamadaTenant(const QString& texto, int codEmpresa, const QString& cnpj) {
    Call q(DM->Conn, texto);
    q.setInt(QStringLiteral("CodEmpresa"), codEmpresa);
    q.setString(QStringLiteral("CodCnpj"), cnpj);
    return q;
}

// A write that must land once: the caller generates its key once (novaChave), keeps it until the
// write is confirmed and sends the same key with every retry; the server stores the key under a
// UNIQUE constraint and answers a repeated key with what it stored the first time.
// A text column of the current row, without the padding a CHAR column brings.
inline QString textoDoCampo(const ResultSet& rs, const char* nome) {
    return rs.field(QLatin1String(nome)).asString().trimmed();
}

inline QString novaChave() { return QUuid::createUuid().toString(QUuid::Id128); }

// Gives this session the key (SP_DefinirChave; the next keyed procedure takes it), then runs
// `escrita(sessao)`, whose call must be made with soNaSessao(sessao): sent on another session it
// would go without the key. A lost connection sends both again once, with the same key. An empty
// key runs the write as an ordinary one.
template <typename F>
void comChave(const QString& chave, int codEmpresa, const QString& cnpj, F&& escrita) {
    for (int tentativa = 1;; ++tentativa) {
        try {
            if (chave.isEmpty()) {
                escrita(-1);
                return;
            }
            Call k = chamadaTenant(QStringLiteral("Call SP_DefinirChave (:Chave,:CodEmpresa,:CodCnpj)"),
                                   codEmpresa, cnpj);
            k.setString(QStringLiteral("Chave"), chave);
            k.exec();
            escrita(DM->Conn.sessionCount());
            return;
        } catch (const DbError& e) {
            if (chave.isEmpty() || !e.connectionLost() || tentativa >= 2)
                throw;
        }
    }
}
