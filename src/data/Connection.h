#pragma once

#include "data/DbError.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

struct st_mysql;
struct st_mysql_stmt;
struct AppConfig;

struct ConnectionSettings {
    // One server, or several ("host[:port]" comma separated: the nodes of a cluster), tried in
    // this order at every connect and reconnect. A host without ":port" takes `port`.
    QString host = QStringLiteral("127.0.0.1");
    int port = 3306;
    QString socket;        // when set, used instead of host/port
    QString database;
    QString user;
    QString password;      // never part of any message
    bool ssl = false;
    QString sslCa;
    QString estacao;       // the workstation's identity, presented before a login; never shown
    int connectTimeout = 5; // seconds
    int readTimeout = 30;
    int writeTimeout = 30;

    struct Endpoint {
        QString host;
        int port = 3306;
    };
    // The servers of `host`, in order (one entry for a single server).
    QList<Endpoint> endpoints() const;

    static ConnectionSettings fromConfig(const AppConfig& config);
    // "host:port" (each of a list, or the socket path) for messages; never the password.
    QString describe() const;
};

// One MariaDB connection (RAII over Connector/C). utf8mb4, bounded time-outs, autocommit.
// Never uses the connector's auto-reconnect: it would silently drop an open transaction.
// Not thread-safe: one thread per connection.
class Connection {
public:
    explicit Connection(ConnectionSettings settings = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void open();   // throws DbError naming the servers tried
    void close();
    bool isOpen() const;
    // Close and open again (after a lost connection), trying the servers in order; then runs the
    // reconnect hook. Throws DbError when no server answers or the hook fails.
    void reopen();
    // Runs after every reconnect (not after the first open), on the new connection: the place
    // where a server-side session would be logged in again. Throwing fails the reconnect.
    void setReconnectHook(std::function<void(Connection&)> hook) { m_reconnectHook = std::move(hook); }
    // "host:port" of the server this connection is open on (the socket path for a socket).
    QString server() const { return m_server; }
    // Connections made so far by open() (reconnects included); each is a new server session.
    int sessionCount() const { return m_sessions; }
    const ConnectionSettings& settings() const { return m_settings; }
    void setSettings(const ConnectionSettings& s) { m_settings = s; }

    // A statement without parameters and without rows ("SET ...", "START TRANSACTION").
    void execute(const QString& sql);
    // Round trip used by the connectivity probe; throws DbError on failure.
    void selectOne();

    void beginTransaction();
    void commit();
    void rollback(); // never throws
    // After a call outside a transaction was refused as a conflict: a ROLLBACK, whatever the
    // server answers. A procedure refused by a Galera conflict can leave the connection refusing
    // every later statement with 1213, reads too (seen: eight refusals in a row of a read), or
    // failing to open its routines' tables, until a ROLLBACK clears it. Never throws.
    void clearAfterConflict();
    bool inTransaction() const { return m_inTransaction; }
    // True after the connection was lost inside a transaction (the server rolled it back):
    // commit() then throws instead of reporting success; rollback() clears it.
    bool transactionLost() const { return m_transactionLost; }

    // Before a call: opens a closed connection, and reopens one whose server side has gone
    // (server restarted, connection killed), so that nothing is sent into a dead socket.
    // Throws when the connection was lost inside a transaction.
    void ensureAlive();
    // After a statement inside a transaction: notes when the server ended the transaction on
    // its own (a procedure's COMMIT, or errorCode 1213: chosen as deadlock victim), so that a
    // later commit cannot report success.
    void noteTransactionState(unsigned errorCode = 0);

    st_mysql* handle() const { return m_mysql; }
    // Cached server-side prepared statement for a text with '?' placeholders.
    st_mysql_stmt* prepared(const QByteArray& sql);
    void dropPrepared(const QByteArray& sql);

    // Error of the last connector call on this connection, as a DbError.
    DbError lastError(const QString& context = {}) const;

private:
    void freeStatements();
    bool serverGone() const;
    void markTransactionLost();
    st_mysql* connectTo(const ConnectionSettings::Endpoint* endpoint, DbError* failure) const;
    ConnectionSettings m_settings;
    std::function<void(Connection&)> m_reconnectHook;
    QString m_server;
    int m_sessions = 0;
    st_mysql* m_mysql = nullptr;
    bool m_inTransaction = false;
    bool m_transactionLost = false;
    QHash<QByteArray, st_mysql_stmt*> m_statements;
};

// How often a statement or transaction that the server refused as a deadlock victim or a
// certification conflict (1213) is run in all, and the short random pause before each new try
// (growing with the attempt, so two writers that collided do not collide again in step).
constexpr int kConflictAttempts = 8;
void pauseAfterConflict(int attempt);

// Runs body inside a transaction and commits it. When the server refuses the transaction as a
// deadlock victim or, on a Galera cluster, at certification (error 1213), everything of it was
// rolled back, so it is run again whole (a few times, after a short pause); any other failure
// rolls back and is thrown.
void runTransaction(Connection& connection, const std::function<void()>& body);

// Rolls back on scope exit unless committed.
class TransactionGuard {
public:
    explicit TransactionGuard(Connection& c) : m_conn(c) { m_conn.beginTransaction(); }
    ~TransactionGuard() { if (!m_done) m_conn.rollback(); }
    void commit() { m_conn.commit(); m_done = true; }
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

private:
    Connection& m_conn;
    bool m_done = false;
};
