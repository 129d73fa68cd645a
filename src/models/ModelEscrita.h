#pragma once

#include "data/Call.h"
#include "data/DbError.h"
#include "platform/Dialogs.h"

#include <QString>

#include <exception>
#include <optional>

// Runs one call; any error becomes false and `motivo` gets a reason the user can read (empty on
// success): the server's own refusal (SQLSTATE 45000, our procedures' Portuguese texts), else a
// Portuguese sentence about the server, never a driver's English message. Nothing is shown here.
template <typename F> bool guardandoMotivo(QString& motivo, F&& operacao) {
    motivo.clear();
    try {
        operacao();
        return true;
    } catch (const DbError& e) {
        motivo = e.sqlState() == QLatin1String("45000")
                     ? e.message()
                     : QStringLiteral("o servidor não aceitou os dados ou não respondeu.");
    } catch (const std::exception&) {
        motivo = QStringLiteral("o servidor não aceitou os dados ou não respondeu.");
    }
    return false;
}

// A write that shows its own failure as a plain message: "Erro ao conectar ao banco de dados: "
// when the call could not be prepared or the connection failed, "Erro ao executar a stored
// procedure: " when the server refused the statement; each followed by the error's text.
// `preparar` fills the optional call (text and parameters); the write then executes it.
template <typename Preparar> bool escritaComAviso(Preparar&& preparar) {
    auto aviso = [](const QString& prefixo, const std::exception& e) {
        dialogs().message(nullptr, prefixo + QString::fromUtf8(e.what()), applicationTitle(),
                          Dialogs::Icon::None);
        return false;
    };
    const QString conectar = QStringLiteral("Erro ao conectar ao banco de dados: ");
    std::optional<Call> q;
    try {
        preparar(q);
    } catch (const std::exception& e) {
        return aviso(conectar, e);
    }
    try {
        q->exec();
    } catch (const DbError& e) {
        return aviso(e.connectionLost() || e.code() == 2002 || e.code() == 2003
                         ? conectar
                         : QStringLiteral("Erro ao executar a stored procedure: "),
                     e);
    } catch (const std::exception& e) {
        return aviso(QStringLiteral("Erro ao executar a stored procedure: "), e);
    }
    return true;
}
