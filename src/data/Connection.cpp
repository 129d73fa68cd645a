#include "data/Connection.h"

#include "platform/AppConfig.h"

#include <mysql.h>

#include <cerrno>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>

namespace {

constexpr unsigned kServerGone = 2006;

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
    return s;
}

QString ConnectionSettings::describe() const
{
    if (!socket.isEmpty())
        return socket;
    return QStringLiteral("%1:%2").arg(host).arg(port);
}

Connection::Connection(ConnectionSettings settings) : m_settings(std::move(settings)) {}

Connection::~Connection() { close(); }

void Connection::open()
{
    if (m_mysql)
        return;
    libraryInit();
    MYSQL* m = mysql_init(nullptr);
    if (!m)
        throw DbError(QStringLiteral("Memória insuficiente para abrir a conexão com o banco de dados"));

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

    const QByteArray ca = utf8OrNull(m_settings.sslCa);
    if (m_settings.ssl) {
        mysql_optionsv(m, MYSQL_OPT_SSL_ENFORCE, &on); // never fall back to clear text
        if (!ca.isEmpty()) {
            mysql_ssl_set(m, nullptr, nullptr, ca.constData(), nullptr, nullptr);
            mysql_optionsv(m, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
        }
    }

    const QByteArray host = m_settings.socket.isEmpty() ? m_settings.host.toUtf8() : QByteArray();
    const QByteArray user = m_settings.user.toUtf8();
    const QByteArray password = m_settings.password.toUtf8();
    const QByteArray database = utf8OrNull(m_settings.database);
    const QByteArray socket = utf8OrNull(m_settings.socket);
    if (!mysql_real_connect(m, cstr(host), user.constData(), password.constData(), cstr(database),
                            unsigned(m_settings.port), cstr(socket), CLIENT_MULTI_RESULTS)) {
        DbError error(QStringLiteral("Não foi possível conectar ao servidor de banco de dados %1: %2")
                          .arg(m_settings.describe(), QString::fromUtf8(mysql_error(m))),
                      mysql_errno(m), QString::fromLatin1(mysql_sqlstate(m)));
        mysql_close(m);
        throw error;
    }
    // The connector's "enforce" still accepts a server without TLS unless a CA is verified:
    // refuse such a connection here rather than carry the shop's data in clear text.
    if (m_settings.ssl && !mysql_get_ssl_cipher(m)) {
        mysql_close(m);
        throw DbError(QStringLiteral("Não foi possível conectar ao servidor de banco de dados %1: o "
                                     "servidor não aceitou uma conexão criptografada (TLS)")
                          .arg(m_settings.describe()),
                      2026);
    }
    if (!(m->server_status & SERVER_STATUS_AUTOCOMMIT) && mysql_autocommit(m, 1)) {
        DbError error(QString::fromUtf8(mysql_error(m)), mysql_errno(m));
        mysql_close(m);
        throw error;
    }
    m_mysql = m;
}

void Connection::close()
{
    freeStatements();
    if (m_mysql) {
        mysql_close(m_mysql);
        m_mysql = nullptr;
    }
    if (m_inTransaction)
        markTransactionLost();
}

bool Connection::isOpen() const { return m_mysql != nullptr; }

void Connection::reopen()
{
    close();
    open();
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
        open();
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
    m_transactionLost = false;
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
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
