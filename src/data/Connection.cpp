#include "data/Connection.h"

#include "platform/AppConfig.h"

#include <mysql.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <poll.h>
#include <algorithm>
#include <random>
#include <sys/socket.h>
#include <thread>

namespace {

// The system's CA store on Debian (package ca-certificates).
constexpr char kSystemCaBundle[] = "/etc/ssl/certs/ca-certificates.crt";

// mysql_library_init is not thread-safe; the probe thread may open the second connection.
void libraryInit()
{
    static std::once_flag once;
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

QByteArray utf8OrNull(const QString& s) { return s.isEmpty() ? QByteArray() : s.toUtf8(); }
const char* cstr(const QByteArray& b) { return b.isEmpty() ? nullptr : b.constData(); }

} // namespace

ConnectionSettings ConnectionSettings::fromConfig(const AppConfig& config)
{
    ConnectionSettings s;
    s.host = config.banco.servidor;
    s.port = config.banco.porta;
    s.socket = config.banco.socket;
    s.database = config.banco.base;
    s.user = config.banco.usuario;
    s.password = config.banco.senha;
    s.ssl = config.banco.ssl;
    s.sslCa = config.banco.sslCa;
    s.estacao = config.seguranca.estacao;
    return s;
}

QList<ConnectionSettings::Endpoint> ConnectionSettings::endpoints() const
{
    QList<Endpoint> list;
    for (QString item : host.split(u',')) {
        item = item.trimmed();
        if (item.isEmpty())
            continue;
        Endpoint e{item, port};
        // "host:port"; an IPv6 address with a port is written "[addr]:port".
        const qsizetype colon = item.lastIndexOf(u':');
        const bool bracketed = item.startsWith(u'[');
        if (colon > 0 && (bracketed ? item.at(colon - 1) == u']' : item.indexOf(u':') == colon)) {
            bool ok = false;
            const int p = item.mid(colon + 1).toInt(&ok);
            if (ok && p > 0 && p < 65536) {
                e.host = item.left(colon);
                e.port = p;
            }
        }
        if (e.host.startsWith(u'[') && e.host.endsWith(u']'))
            e.host = e.host.mid(1, e.host.size() - 2);
        list.append(e);
    }
    if (list.isEmpty())
        list.append(Endpoint{QStringLiteral("127.0.0.1"), port});
    return list;
}

QString ConnectionSettings::describe() const
{
    if (!socket.isEmpty())
        return socket;
    QStringList parts;
    for (const Endpoint& e : endpoints())
        parts << QStringLiteral("%1:%2").arg(e.host).arg(e.port);
    return parts.join(QStringLiteral(", "));
}

void pauseAfterConflict(int attempt)
{
    thread_local std::minstd_rand random(std::random_device{}());
    // Doubling pauses with jitter: tills that collided on the same rows (eight tills selling the
    // same products on a cluster) spread out instead of colliding again in step.
    const int base = 1 << std::min(attempt, 8);
    const int ms = base + int(random() % unsigned(base + 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Connection::Connection(ConnectionSettings settings) : m_settings(std::move(settings)) {}

Connection::~Connection() { close(); }

// One connection attempt to one server (or to the socket when endpoint is null); on failure
// null, with the failure in *failure.
MYSQL* Connection::connectTo(const ConnectionSettings::Endpoint* endpoint, DbError* failure) const
{
    MYSQL* m = mysql_init(nullptr);
    if (!m) {
        *failure = DbError(QStringLiteral("Memória insuficiente para abrir a conexão com o banco de dados"));
        return nullptr;
    }
    const unsigned connectTimeout = unsigned(qMax(1, m_settings.connectTimeout));
    const unsigned readTimeout = unsigned(qMax(1, m_settings.readTimeout));
    const unsigned writeTimeout = unsigned(qMax(1, m_settings.writeTimeout));
    const my_bool on = 1;
    const my_bool off = 0;
    const unsigned noLocalInfile = 0;
    mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_optionsv(m, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
    mysql_optionsv(m, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
    mysql_optionsv(m, MYSQL_OPT_WRITE_TIMEOUT, &writeTimeout);
    mysql_optionsv(m, MYSQL_OPT_RECONNECT, &off); // a silent reconnect loses an open transaction
    mysql_optionsv(m, MYSQL_REPORT_DATA_TRUNCATION, &on);
    mysql_optionsv(m, MYSQL_OPT_LOCAL_INFILE, &noLocalInfile);

    // TLS always verifies the server's certificate and name: against SSLCA, or without one the
    // system's CA store. Encryption without verification would let anyone on the shop's network
    // sit in the middle (the connector does not verify unless told to).
    const QByteArray ca = m_settings.sslCa.isEmpty() ? QByteArray(kSystemCaBundle)
                                                     : m_settings.sslCa.toUtf8();
    if (m_settings.ssl) {
        mysql_optionsv(m, MYSQL_OPT_SSL_ENFORCE, &on); // never fall back to clear text
        mysql_ssl_set(m, nullptr, nullptr, ca.constData(), nullptr, nullptr);
        mysql_optionsv(m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
    }

    const QByteArray host = endpoint ? endpoint->host.toUtf8() : QByteArray();
    const unsigned port = endpoint ? unsigned(endpoint->port) : 0;
    const QByteArray user = m_settings.user.toUtf8();
    const QByteArray password = m_settings.password.toUtf8();
    const QByteArray database = utf8OrNull(m_settings.database);
    const QByteArray socket = endpoint ? QByteArray() : utf8OrNull(m_settings.socket);
    const QString where = endpoint ? QStringLiteral("%1:%2").arg(endpoint->host).arg(endpoint->port)
                                   : m_settings.socket;
    if (!mysql_real_connect(m, cstr(host), user.constData(), password.constData(), cstr(database),
                            port, cstr(socket), CLIENT_MULTI_RESULTS)) {
        *failure = DbError(QStringLiteral("Não foi possível conectar ao servidor de banco de dados %1: %2")
                               .arg(where, QString::fromUtf8(mysql_error(m))),
                           mysql_errno(m), QString::fromLatin1(mysql_sqlstate(m)));
        mysql_close(m);
        return nullptr;
    }
    // The connector's "enforce" still accepts a server without TLS unless a CA is verified:
    // refuse such a connection here rather than carry the shop's data in clear text.
    if (m_settings.ssl && !mysql_get_ssl_cipher(m)) {
        mysql_close(m);
        *failure = DbError(QStringLiteral("Não foi possível conectar ao servidor de banco de dados %1: o "
                                          "servidor não aceitou uma conexão criptografada (TLS)")
                               .arg(where),
                           2026);
        return nullptr;
    }
    if (!(m->server_status & SERVER_STATUS_AUTOCOMMIT) && mysql_autocommit(m, 1)) {
        *failure = DbError(QString::fromUtf8(mysql_error(m)), mysql_errno(m));
        mysql_close(m);
        return nullptr;
    }
    return m;
}

void Connection::open()
{
    if (m_mysql)
        return;
    libraryInit();
    DbError failure(QString{});
    if (!m_settings.socket.isEmpty()) {
        m_mysql = connectTo(nullptr, &failure);
        if (!m_mysql)
            throw failure;
        m_server = m_settings.socket;
        ++m_sessions;
        return;
    }
    // The servers in order; the first that answers serves. When none does, the message names
    // every one tried and gives the last one's reason.
    const QList<ConnectionSettings::Endpoint> list = m_settings.endpoints();
    for (const ConnectionSettings::Endpoint& e : list) {
        m_mysql = connectTo(&e, &failure);
        if (m_mysql) {
            m_server = QStringLiteral("%1:%2").arg(e.host).arg(e.port);
            ++m_sessions;
            return;
        }
    }
    if (list.size() == 1)
        throw failure;
    throw DbError(QStringLiteral("Nenhum servidor de banco de dados respondeu (%1). Último erro: %2")
                      .arg(m_settings.describe(), failure.message()),
                  failure.code(), failure.sqlState());
}

void Connection::close()
{
    freeStatements();
    if (m_mysql) {
        mysql_close(m_mysql);
        m_mysql = nullptr;
    }
    m_server.clear();
    if (m_inTransaction)
        markTransactionLost();
}

bool Connection::isOpen() const { return m_mysql != nullptr; }

void Connection::reopen()
{
    close();
    open();
    if (m_reconnectHook)
        m_reconnectHook(*this);
}

void Connection::markTransactionLost()
{
    m_inTransaction = false;
    m_transactionLost = true;
}

bool Connection::serverGone() const
{
    // An idle connection has nothing to read; a hang-up or pending bytes (the server's farewell
    // error packet) mean the server side is gone. Under TLS pending bytes may be a session
    // ticket, so there only the hang-up counts.
    const my_socket fd = mysql_get_socket(m_mysql);
    if (fd < 0)
        return true;
    pollfd p{fd, short(POLLIN | POLLRDHUP), 0};
    if (::poll(&p, 1, 0) <= 0)
        return false;
    if (p.revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL))
        return true;
    if (m_settings.ssl || mysql_get_ssl_cipher(m_mysql))
        return false;
    return (p.revents & POLLIN) != 0;
}

void Connection::ensureAlive()
{
    if (!m_mysql) {
        // Closed after a session was lost (a reconnect that failed, or a close on an error): the
        // new session gets the same hook as any reconnect, so the kept user logs in again.
        const bool reconexao = m_sessions > 0;
        open();
        if (reconexao && m_reconnectHook)
            m_reconnectHook(*this);
        return;
    }
    if (!serverGone())
        return;
    const bool wasInTransaction = m_inTransaction;
    reopen();
    if (wasInTransaction)
        throw DbError(QStringLiteral("A conexão com o servidor de banco de dados foi perdida durante a "
                                     "transação; nada dela foi gravado."),
                      kServerGone);
}

void Connection::noteTransactionState(unsigned errorCode)
{
    if (!m_inTransaction)
        return;
    if (errorCode == 1213 || (errorCode == 0 && m_mysql && !(m_mysql->server_status & SERVER_STATUS_IN_TRANS)))
        markTransactionLost();
}

void Connection::execute(const QString& sql)
{
    ensureAlive();
    const QByteArray q = sql.toUtf8();
    if (mysql_real_query(m_mysql, q.constData(), q.size()))
        throw lastError();
    int more = 0;
    do {
        if (MYSQL_RES* r = mysql_store_result(m_mysql))
            mysql_free_result(r);
        else if (mysql_field_count(m_mysql) != 0)
            throw lastError();
        more = mysql_next_result(m_mysql);
    } while (more == 0);
    if (more > 0)
        throw lastError();
}

void Connection::selectOne()
{
    if (!m_mysql)
        throw DbError(QStringLiteral("Conexão com o banco de dados fechada"), kServerGone);
    static const char q[] = "SELECT 1";
    if (mysql_real_query(m_mysql, q, sizeof q - 1))
        throw lastError();
    MYSQL_RES* r = mysql_store_result(m_mysql);
    if (!r)
        throw lastError();
    mysql_free_result(r);
}

void Connection::beginTransaction()
{
    if (m_inTransaction)
        throw DbError(QStringLiteral("Já existe uma transação aberta nesta conexão"));
    m_transactionLost = false;
    execute(QStringLiteral("START TRANSACTION"));
    m_inTransaction = true;
}

void Connection::commit()
{
    if (m_transactionLost) {
        m_transactionLost = false;
        throw DbError(QStringLiteral("A transação foi desfeita pelo servidor de banco de dados; nada "
                                     "dela foi gravado."),
                      kServerGone);
    }
    if (!m_inTransaction)
        throw DbError(QStringLiteral("Nenhuma transação aberta para confirmar"));
    if (mysql_commit(m_mysql)) {
        const DbError error = lastError();
        rollback();
        throw error;
    }
    m_inTransaction = false;
}

void Connection::rollback()
{
    // Also after the transaction was noted lost: whatever the server may still hold of it goes.
    const bool pending = m_inTransaction || m_transactionLost;
    m_transactionLost = false;
    m_inTransaction = false;
    if (pending && m_mysql)
        mysql_rollback(m_mysql);
}

void Connection::clearAfterConflict()
{
    if (m_mysql)
        mysql_rollback(m_mysql);
}

st_mysql_stmt* Connection::prepared(const QByteArray& sql)
{
    if (MYSQL_STMT* s = m_statements.value(sql))
        return s;
    if (!m_mysql)
        throw DbError(QStringLiteral("Conexão com o banco de dados fechada"), kServerGone);
    MYSQL_STMT* s = mysql_stmt_init(m_mysql);
    if (!s)
        throw lastError();
    if (mysql_stmt_prepare(s, sql.constData(), sql.size())) {
        DbError error(QString::fromUtf8(mysql_stmt_error(s)), mysql_stmt_errno(s),
                      QString::fromLatin1(mysql_stmt_sqlstate(s)));
        mysql_stmt_close(s);
        throw error;
    }
    const my_bool on = 1;
    mysql_stmt_attr_set(s, STMT_ATTR_UPDATE_MAX_LENGTH, &on); // buffers sized to the longest value
    m_statements.insert(sql, s);
    return s;
}

void Connection::dropPrepared(const QByteArray& sql)
{
    if (MYSQL_STMT* s = m_statements.take(sql))
        mysql_stmt_close(s);
}

DbError Connection::lastError(const QString& context) const
{
    if (!m_mysql)
        return DbError(context.isEmpty() ? QStringLiteral("Conexão com o banco de dados fechada")
                                         : context,
                       kServerGone);
    const QString msg = QString::fromUtf8(mysql_error(m_mysql));
    return DbError(context.isEmpty() ? msg : context + QStringLiteral(": ") + msg,
                   mysql_errno(m_mysql), QString::fromLatin1(mysql_sqlstate(m_mysql)));
}

void Connection::freeStatements()
{
    for (MYSQL_STMT* s : std::as_const(m_statements))
        mysql_stmt_close(s);
    m_statements.clear();
}

void runTransaction(Connection& connection, const std::function<void()>& body)
{
    for (int attempt = 1;; ++attempt) {
        try {
            TransactionGuard tx(connection);
            body();
            tx.commit();
            return;
        } catch (const DbError& e) {
            // The guard has rolled back (the server already had, for 1213).
            if (e.code() != kDeadlock || attempt >= kConflictAttempts)
                throw;
        }
        pauseAfterConflict(attempt);
    }
}
