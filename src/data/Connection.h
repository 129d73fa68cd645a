#pragma once

#include "data/DbError.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <memory>

struct st_mysql;
struct st_mysql_stmt;
struct AppConfig;

struct ConnectionSettings {
    QString host = QStringLiteral("127.0.0.1");
    int port = 3306;
    QString socket;        // when set, used instead of host/port
    QString database;
    QString user;
    QString password;      // never part of any message
    bool ssl = false;
    QString sslCa;
    int connectTimeout = 5; // seconds
    int readTimeout = 30;
    int writeTimeout = 30;

    static ConnectionSettings fromConfig(const AppConfig& config);
    // "host:port" (or the socket path) for messages; never the password.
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

    void open();   // throws DbError naming the server tried
    void close();
    bool isOpen() const;
    void reopen(); // close and open again (after a lost connection)
    const ConnectionSettings& settings() const { return m_settings; }
    void setSettings(const ConnectionSettings& s) { m_settings = s; }

    // A statement without parameters and without rows ("SET ...", "START TRANSACTION").
    void execute(const QString& sql);
    // Round trip used by the connectivity probe; throws DbError on failure.
    void selectOne();

    void beginTransaction();
    void commit();
    void rollback(); // never throws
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
    ConnectionSettings m_settings;
    st_mysql* m_mysql = nullptr;
    bool m_inTransaction = false;
    bool m_transactionLost = false;
    QHash<QByteArray, st_mysql_stmt*> m_statements;
};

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
