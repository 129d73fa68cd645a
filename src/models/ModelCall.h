#pragma once

#include "data/Call.h"
#include "data/DataModule.h"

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

// A call on the session connection with the tenant keys already set.
inline Call chamadaTenant(const QString& texto, int codEmpresa, const QString& cnpj) {
    Call q(DM->Conn, texto);
    q.setInt(QStringLiteral("CodEmpresa"), codEmpresa);
    q.setString(QStringLiteral("CodCnpj"), cnpj);
    return q;
}
