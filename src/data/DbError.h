#pragma once

#include <QString>
#include <stdexcept>

// Connector and server error codes the data layer acts on.
inline constexpr unsigned kServerGone = 2006; // CR_SERVER_GONE_ERROR
inline constexpr unsigned kDeadlock = 1213;   // ER_LOCK_DEADLOCK: deadlock victim or a Galera conflict

// A failure of the database layer: connector error code (0 when ours), SQLSTATE, message.
class DbError : public std::runtime_error {
public:
    DbError(const QString& message, unsigned code = 0, const QString& sqlState = {})
        : std::runtime_error(message.toStdString()), m_code(code), m_sqlState(sqlState) {}
    unsigned code() const { return m_code; }
    QString sqlState() const { return m_sqlState; }
    QString message() const { return QString::fromStdString(what()); }
    // Server gone (2006), lost during a call (2013, 2055) or killed by the server (1927).
    bool connectionLost() const
    {
        return m_code == 2006 || m_code == 2013 || m_code == 2055 || m_code == 1927;
    }

private:
    unsigned m_code;
    QString m_sqlState;
};
