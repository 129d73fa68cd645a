#include "data/Call.h"

#include "data/Connection.h"
#include "data/DbError.h"
#include "platform/TDateTime.h"

#include <mysql.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr unsigned kNeedReprepare = 1615;   // ER_NEED_REPREPARE
constexpr unsigned kUnknownStatement = 1243; // ER_UNKNOWN_STMT_HANDLER

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Copies the text, replacing each ':Name' outside quotes and comments by '?'.
QString translate(const QString& text, QStringList* names)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto copyUntil = [&](qsizetype end) {
        end = qMin(end, n);
        out += QStringView(text).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"' || c == u'`') {
            qsizetype j = i + 1;
            while (j < n) {
                if (text[j] == u'\\' && c != u'`') {
                    j += 2;
                    continue;
                }
                if (text[j++] == c)
                    break;
            }
            copyUntil(j);
        } else if (c == u'#' || (c == u'-' && i + 2 < n && text[i + 1] == u'-' && text[i + 2].isSpace())) {
            const qsizetype eol = text.indexOf(u'\n', i);
            copyUntil(eol < 0 ? n : eol);
        } else if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            copyUntil(end < 0 ? n : end + 2);
        } else if (c == u':' && i + 1 < n && isNameChar(text[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(text[j]))
                ++j;
            names->append(text.mid(i + 1, j - i - 1));
            out += u'?';
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

DbError stmtError(MYSQL_STMT* s)
{
    return DbError(QString::fromUtf8(mysql_stmt_error(s)), mysql_stmt_errno(s),
                   QString::fromLatin1(mysql_stmt_sqlstate(s)));
}

MYSQL_TIME toMysqlTime(TDateTime value)
{
    QDate d;
    qint64 ms = 0;
    value.decodeMs(&d, &ms);
    MYSQL_TIME t;
    std::memset(&t, 0, sizeof t);
    t.year = unsigned(d.year());
    t.month = unsigned(d.month());
    t.day = unsigned(d.day());
    t.hour = unsigned(ms / 3600000);
    t.minute = unsigned(ms / 60000 % 60);
    t.second = unsigned(ms / 1000 % 60);
    t.second_part = static_cast<unsigned long>(ms % 1000 * 1000);
    t.time_type = MYSQL_TIMESTAMP_DATETIME;
    return t;
}

// Day count of a server date/time, computed without QDateTime so that no time-zone rule
// (a daylight-saving gap at midnight) can shift it.
double dayCount(const MYSQL_TIME& t)
{
    const double ms = ((t.hour * 60.0 + t.minute) * 60.0 + t.second) * 1000.0 + t.second_part / 1000.0;
    if (t.time_type == MYSQL_TIMESTAMP_TIME) {
        const double f = ms / TDateTime::kMsPerDay;
        return t.neg ? -f : f;
    }
    const QDate d(int(t.year), int(t.month), int(t.day));
    if (!d.isValid())
        return 0.0; // 0000-00-00: no date
    return TDateTime::fromDateAndMs(d, ms).days();
}

enum class Fetch { Text, Decimal, Int, Double, Float, Time, Bits };

struct OutColumn {
    Column column;
    Fetch fetch = Fetch::Text;
    QByteArray text;
    long long i = 0;
    double d = 0;
    float f = 0;
    MYSQL_TIME t{};
    unsigned long length = 0;
    my_bool isNull = 0;
    my_bool error = 0;
};

void describeColumn(const MYSQL_FIELD& f, OutColumn* out)
{
    Column& c = out->column;
    c.name = QString::fromUtf8(f.name, int(f.name_length));
    switch (f.type) {
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        c.type = FieldType::Currency;
        out->fetch = Fetch::Decimal;
        break;
    case MYSQL_TYPE_DOUBLE:
        c.type = FieldType::Float;
        out->fetch = Fetch::Double;
        break;
    case MYSQL_TYPE_FLOAT:
        c.type = FieldType::Float;
        out->fetch = Fetch::Float;
        break;
    case MYSQL_TYPE_TINY:
        c.type = f.length == 1 ? FieldType::Boolean : FieldType::Integer;
        out->fetch = Fetch::Int;
        break;
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        c.type = FieldType::Integer;
        out->fetch = Fetch::Int;
        break;
    case MYSQL_TYPE_BIT:
        c.type = f.length == 1 ? FieldType::Boolean : FieldType::Integer;
        out->fetch = Fetch::Bits;
        break;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_DATETIME2:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_TIMESTAMP2:
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_TIME2:
        c.type = FieldType::DateTime;
        out->fetch = Fetch::Time;
        break;
    default: {
        c.type = FieldType::String;
        out->fetch = Fetch::Text;
        unsigned maxLen = 1;
        if (f.charsetnr != 63)
            if (const MARIADB_CHARSET_INFO* cs = mariadb_get_charset_by_nr(f.charsetnr))
                maxLen = qMax(1u, cs->char_maxlen);
        c.size = int(qMin<unsigned long>(f.length / maxLen, 0x7fffffff));
        break;
    }
    }
}

void bindColumn(const MYSQL_FIELD& f, OutColumn* c, MYSQL_BIND* b)
{
    std::memset(b, 0, sizeof *b);
    b->is_null = &c->isNull;
    b->length = &c->length;
    b->error = &c->error;
    switch (c->fetch) {
    case Fetch::Text:
    case Fetch::Decimal:
    case Fetch::Bits:
        c->text.resize(qsizetype(qMax<unsigned long>(f.max_length, 64) + 1));
        b->buffer_type = MYSQL_TYPE_STRING;
        b->buffer = c->text.data();
        b->buffer_length = static_cast<unsigned long>(c->text.size());
        break;
    case Fetch::Int:
        b->buffer_type = MYSQL_TYPE_LONGLONG;
        b->buffer = &c->i;
        b->is_unsigned = (f.flags & UNSIGNED_FLAG) ? 1 : 0;
        break;
    case Fetch::Double:
        b->buffer_type = MYSQL_TYPE_DOUBLE;
        b->buffer = &c->d;
        break;
    case Fetch::Float:
        b->buffer_type = MYSQL_TYPE_FLOAT;
        b->buffer = &c->f;
        break;
    case Fetch::Time:
        b->buffer_type = MYSQL_TYPE_DATETIME;
        b->buffer = &c->t;
        break;
    }
}

// A DECIMAL as the server writes it ("-123.4567", at most four decimals kept, a fifth rounds
// half up as Currency::parse does), straight from the fetch buffer; false when it is not one or
// does not fit.
bool parseDecimal(const char* p, const char* end, qint64* raw)
{
    constexpr quint64 kMax = quint64(std::numeric_limits<qint64>::max());
    bool neg = false;
    if (p < end && (*p == '-' || *p == '+'))
        neg = *p++ == '-';
    quint64 whole = 0;
    int digits = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p, ++digits) {
        if (whole > (kMax - 9) / 10)
            return false;
        whole = whole * 10 + quint64(*p - '0');
    }
    quint64 frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (p < end && *p == '.') {
        for (++p; p < end && *p >= '0' && *p <= '9'; ++p, ++digits) {
            if (fracDigits < 4)
                frac = frac * 10 + quint64(*p - '0');
            else if (fracDigits == 4)
                roundUp = *p >= '5';
            ++fracDigits;
        }
    }
    if (p != end || digits == 0)
        return false;
    for (int k = std::min(fracDigits, 4); k < 4; ++k)
        frac *= 10;
    const quint64 resto = frac + (roundUp ? 1 : 0);
    if (whole > (kMax - resto) / 10000)
        return false;
    const quint64 v = whole * 10000 + resto;
    *raw = neg ? -qint64(v) : qint64(v);
    return true;
}

// One cell; `bytes`/`length` hold a textual value (text, DECIMAL, BIT) as fetched.
QVariant cellValue(const OutColumn& c, const char* bytes, qsizetype length)
{
    if (c.isNull)
        return {};
    switch (c.fetch) {
    case Fetch::Text:
        return QString::fromUtf8(bytes, length);
    case Fetch::Decimal: {
        qint64 raw = 0;
        if (!parseDecimal(bytes, bytes + length, &raw))
            throw DbError(QStringLiteral("Valor decimal fora do intervalo na coluna '%1': %2")
                              .arg(c.column.name, QString::fromLatin1(bytes, length)));
        return QVariant(qlonglong(raw));
    }
    case Fetch::Int:
        if (c.column.type == FieldType::Boolean)
            return QVariant(c.i != 0);
        return QVariant(qlonglong(c.i));
    case Fetch::Double:
        return QVariant(c.d);
    case Fetch::Float: {
        // The shortest text that reads back as this float, read as a double: 0.1f gives 0.1.
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, c.f);
        double d = c.f;
        std::from_chars(buf, r.ptr, d);
        return QVariant(d);
    }
    case Fetch::Time:
        return QVariant(dayCount(c.t));
    case Fetch::Bits: {
        qulonglong v = 0;
        for (qsizetype k = 0; k < length; ++k)
            v = (v << 8) | quint8(bytes[k]);
        if (c.column.type == FieldType::Boolean)
            return QVariant(v != 0);
        return QVariant(qlonglong(v));
    }
    }
    return {};
}

// The rows of the statement's current result.
ResultData readResult(MYSQL_STMT* stmt)
{
    if (mysql_stmt_store_result(stmt))
        throw stmtError(stmt);
    std::unique_ptr<MYSQL_RES, decltype(&mysql_free_result)> meta(mysql_stmt_result_metadata(stmt),
                                                                  &mysql_free_result);
    if (!meta)
        throw stmtError(stmt);
    const unsigned n = mysql_num_fields(meta.get());
    const MYSQL_FIELD* fields = mysql_fetch_fields(meta.get());
    std::vector<OutColumn> cols(n);
    std::vector<MYSQL_BIND> binds(n);
    ResultData out;
    out.columns.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        describeColumn(fields[i], &cols[i]);
        bindColumn(fields[i], &cols[i], &binds[i]);
        out.columns.append(cols[i].column);
    }
    if (n && mysql_stmt_bind_result(stmt, binds.data()))
        throw stmtError(stmt);
    out.rows.reserve(qsizetype(mysql_stmt_num_rows(stmt)));
    for (;;) {
        const int rc = mysql_stmt_fetch(stmt);
        if (rc == MYSQL_NO_DATA)
            break;
        if (rc == 1)
            throw stmtError(stmt);
        QVector<QVariant> row(n);
        QVariant* cell = row.data(); // written in place: no detach check per cell
        for (unsigned i = 0; i < n; ++i) {
            OutColumn& c = cols[i];
            const bool textual = c.fetch == Fetch::Text || c.fetch == Fetch::Decimal || c.fetch == Fetch::Bits;
            if (textual && !c.isNull && c.length > binds[i].buffer_length) {
                // Longer than the buffer: fetch the whole value into one of its own.
                QByteArray whole(qsizetype(c.length), Qt::Uninitialized);
                MYSQL_BIND bind;
                std::memset(&bind, 0, sizeof bind);
                unsigned long len = 0;
                bind.buffer_type = MYSQL_TYPE_STRING;
                bind.buffer = whole.data();
                bind.buffer_length = c.length;
                bind.length = &len;
                if (mysql_stmt_fetch_column(stmt, &bind, i, 0))
                    throw stmtError(stmt);
                cell[i] = cellValue(c, whole.constData(), whole.size());
            } else {
                // Values are taken straight from the fetch buffer, without a copy of their own.
                cell[i] = cellValue(c, c.text.constData(), textual ? qsizetype(c.length) : 0);
            }
        }
        out.rows.append(std::move(row));
    }
    return out;
}

} // namespace

Call::Call(Connection& connection, const QString& callText) : m_conn(connection), m_text(callText)
{
    QStringList names;
    m_sql = translate(callText, &names).toUtf8();
    for (const QString& name : std::as_const(names)) {
        int index = -1;
        for (int k = 0; k < m_params.size(); ++k)
            if (m_params[k].name.compare(name, Qt::CaseInsensitive) == 0)
                index = k;
        if (index < 0) {
            m_params.append(Param{name});
            index = int(m_params.size()) - 1;
        }
        m_slots.append(index);
    }
}

Call::Param& Call::param(const QString& name)
{
    for (Param& p : m_params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    throw DbError(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
}

Call& Call::setString(const QString& name, const QString& value)
{
    Param& p = param(name);
    p.kind = Param::Text;
    p.value = value;
    return *this;
}

Call& Call::setInt(const QString& name, qint32 value)
{
    Param& p = param(name);
    p.kind = Param::Int;
    p.value = value;
    return *this;
}

Call& Call::setInt64(const QString& name, qint64 value)
{
    Param& p = param(name);
    p.kind = Param::Int64;
    p.value = qlonglong(value);
    return *this;
}

Call& Call::setDouble(const QString& name, double value)
{
    Param& p = param(name);
    p.kind = Param::Double;
    p.value = value;
    return *this;
}

Call& Call::setCurrency(const QString& name, Currency value)
{
    Param& p = param(name);
    p.kind = Param::Decimal;
    p.value = qlonglong(value.raw());
    return *this;
}

Call& Call::setDateTime(const QString& name, TDateTime value, bool zeroAsNull)
{
    Param& p = param(name);
    if (zeroAsNull && value.isZero()) {
        p.kind = Param::Null;
        p.value = QVariant();
    } else {
        p.kind = Param::DateTime;
        p.value = value.days();
    }
    return *this;
}

Call& Call::setBool(const QString& name, bool value)
{
    Param& p = param(name);
    p.kind = Param::Bool;
    p.value = value;
    return *this;
}

Call& Call::setNull(const QString& name)
{
    Param& p = param(name);
    p.kind = Param::Null;
    p.value = QVariant();
    return *this;
}

QStringList Call::parameterNames() const
{
    QStringList names;
    for (const Param& p : m_params)
        names.append(p.name);
    return names;
}

void Call::exec() { run(false); }

ResultData Call::open() { return run(true); }

void Call::openInto(ResultSet& target) { target.load(run(true)); }

ResultData Call::run(bool wantRows)
{
    bool reconnected = false;
    for (int attempt = 1;; ++attempt) {
        m_conn.ensureAlive();
        if (m_sessao >= 0 && m_conn.sessionCount() != m_sessao)
            throw DbError(QStringLiteral("A conexão com o servidor de banco de dados foi "
                                         "reaberta; a chamada \"%1\" não foi enviada de novo.")
                              .arg(m_text.trimmed()),
                          kServerGone);
        const bool inTransaction = m_conn.inTransaction();
        bool sent = false;
        try {
            ResultData r = runOnce(wantRows, &sent);
            m_conn.noteTransactionState();
            return r;
        } catch (const DbError& e) {
            if (e.code() == kDeadlock) {
                m_conn.noteTransactionState(kDeadlock);
                // Refused as a deadlock victim or at certification: the server rolled back the
                // statement's transaction whole. Outside the caller's transaction that is all of
                // it (every procedure keeps its writes in one transaction), so it runs again;
                // inside, the caller's transaction is gone and the caller decides.
                if (inTransaction || attempt >= kConflictAttempts)
                    throw;
                m_conn.clearAfterConflict();
                pauseAfterConflict(attempt);
                continue;
            }
            if (!e.connectionLost() || reconnected)
                throw;
            m_conn.reopen(); // a failure to reconnect names the servers
            reconnected = true;
            // A write that reached the server may have run: never send it twice.
            if (inTransaction || (sent && !wantRows))
                throw;
        }
    }
}

ResultData Call::runOnce(bool wantRows, bool* sent)
{
    *sent = false;
    struct Buffer {
        QByteArray text;
        long long i64 = 0;
        int i32 = 0;
        double d = 0;
        MYSQL_TIME t{};
        signed char tiny = 0;
        unsigned long length = 0;
    };
    static my_bool isNull = 1;

    for (int attempt = 0;; ++attempt) {
        MYSQL_STMT* stmt = m_conn.prepared(m_sql);
        if (mysql_stmt_param_count(stmt) != static_cast<unsigned long>(m_slots.size()))
            throw DbError(QStringLiteral("A chamada \"%1\" tem %2 parâmetros; o servidor espera %3")
                              .arg(m_text.trimmed())
                              .arg(m_slots.size())
                              .arg(mysql_stmt_param_count(stmt)));

        std::vector<Buffer> buffers(size_t(m_params.size()));
        std::vector<MYSQL_BIND> binds(size_t(m_slots.size()));
        for (size_t k = 0; k < buffers.size(); ++k) {
            const Param& p = m_params[qsizetype(k)];
            Buffer& b = buffers[k];
            switch (p.kind) {
            case Param::Text:
                b.text = p.value.toString().toUtf8();
                break;
            case Param::Decimal:
                b.text = Currency::fromRaw(p.value.toLongLong()).toDecimalText().toLatin1();
                break;
            case Param::Int:
                b.i32 = p.value.toInt();
                break;
            case Param::Int64:
                b.i64 = p.value.toLongLong();
                break;
            case Param::Double:
                b.d = p.value.toDouble();
                break;
            case Param::DateTime:
                b.t = toMysqlTime(TDateTime(p.value.toDouble()));
                break;
            case Param::Bool:
                b.tiny = p.value.toBool() ? 1 : 0;
                break;
            case Param::Null:
                break;
            }
            b.length = static_cast<unsigned long>(b.text.size());
        }
        for (size_t s = 0; s < binds.size(); ++s) {
            MYSQL_BIND& bind = binds[s];
            std::memset(&bind, 0, sizeof bind);
            const int k = m_slots[qsizetype(s)];
            Buffer& b = buffers[size_t(k)];
            switch (m_params[k].kind) {
            case Param::Null:
                bind.buffer_type = MYSQL_TYPE_NULL;
                bind.is_null = &isNull;
                break;
            case Param::Text:
            case Param::Decimal:
                bind.buffer_type = m_params[k].kind == Param::Text ? MYSQL_TYPE_STRING : MYSQL_TYPE_NEWDECIMAL;
                bind.buffer = b.text.data();
                bind.buffer_length = b.length;
                bind.length = &b.length;
                break;
            case Param::Int:
                bind.buffer_type = MYSQL_TYPE_LONG;
                bind.buffer = &b.i32;
                break;
            case Param::Int64:
                bind.buffer_type = MYSQL_TYPE_LONGLONG;
                bind.buffer = &b.i64;
                break;
            case Param::Double:
                bind.buffer_type = MYSQL_TYPE_DOUBLE;
                bind.buffer = &b.d;
                break;
            case Param::DateTime:
                bind.buffer_type = MYSQL_TYPE_DATETIME;
                bind.buffer = &b.t;
                break;
            case Param::Bool:
                bind.buffer_type = MYSQL_TYPE_TINY;
                bind.buffer = &b.tiny;
                break;
            }
        }
        if (!binds.empty() && mysql_stmt_bind_param(stmt, binds.data()))
            throw stmtError(stmt);

        *sent = true;
        if (mysql_stmt_execute(stmt)) {
            const DbError error = stmtError(stmt);
            if (attempt == 0 && (error.code() == kNeedReprepare || error.code() == kUnknownStatement)) {
                // The server refused to run the statement as prepared: prepare it again.
                m_conn.dropPrepared(m_sql);
                *sent = false;
                continue;
            }
            throw error;
        }

        // Read every result the server sends; only the first one with columns is kept.
        ResultData first;
        bool haveFirst = false;
        std::optional<DbError> failure;
        for (;;) {
            if (mysql_stmt_field_count(stmt) > 0) {
                if (wantRows && !haveFirst && !failure) {
                    haveFirst = true;
                    try {
                        first = readResult(stmt);
                    } catch (const DbError& e) {
                        failure = e;
                    }
                }
                mysql_stmt_free_result(stmt);
            }
            const int next = mysql_stmt_next_result(stmt);
            if (next == -1)
                break;
            if (next > 0) {
                if (!failure)
                    failure = stmtError(stmt);
                break;
            }
        }
        if (failure)
            throw *failure;
        return first;
    }
}
