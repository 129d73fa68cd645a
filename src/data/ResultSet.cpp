#include "data/ResultSet.h"

#include "data/DbError.h"
#include "platform/TDateTime.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

namespace {

bool isNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

template <typename T> bool holds(const QVariant& v) { return v.metaType() == QMetaType::fromType<T>(); }

QString currencyText(qint64 raw)
{
    QString t = Currency::fromRaw(raw).toDecimalText();
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    return t;
}

QString normaliseDecimal(const QString& text)
{
    QString t = text.trimmed();
    if (!t.contains(u'.'))
        t.replace(u',', u'.');
    return t;
}

double parseDateText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    static const char* const dateFormats[] = {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd"};
    static const char* const timeFormats[] = {"hh:mm:ss.zzz", "hh:mm:ss", "hh:mm", "h:mm:ss", "h:mm"};
    const qsizetype cut = t.indexOf(QRegularExpression(QStringLiteral("[ T]")));
    const QString datePart = cut < 0 ? t : t.left(cut);
    const QString timePart = cut < 0 ? QString() : t.mid(cut + 1).trimmed();
    QDate d;
    for (const char* f : dateFormats)
        if ((d = QDate::fromString(datePart, QLatin1String(f))).isValid())
            break;
    QTime tm(0, 0);
    if (!timePart.isEmpty()) {
        tm = QTime();
        for (const char* f : timeFormats)
            if ((tm = QTime::fromString(timePart, QLatin1String(f))).isValid())
                break;
    }
    if (!d.isValid() || !tm.isValid())
        throw std::invalid_argument(
            QStringLiteral("'%1' não é uma data válida").arg(text).toStdString());
    return TDateTime::fromDateAndMs(d, tm.msecsSinceStartOfDay()).days();
}

} // namespace

// ---- FieldRef ----

QString FieldRef::asString() const
{
    if (isNull())
        return {};
    switch (m_type) {
    case FieldType::String:
        return m_value.toString();
    case FieldType::Integer:
        return QString::number(m_value.toLongLong());
    case FieldType::Float:
        return QString::number(m_value.toDouble(), 'g', 15);
    case FieldType::Currency:
        return currencyText(m_value.toLongLong());
    case FieldType::DateTime: {
        QDate d;
        qint64 ms = 0;
        TDateTime(m_value.toDouble()).decodeMs(&d, &ms);
        const QString date = d.toString(QStringLiteral("dd/MM/yyyy"));
        if (ms == 0)
            return date;
        return date + u' ' + QTime::fromMSecsSinceStartOfDay(int(ms)).toString(QStringLiteral("hh:mm:ss"));
    }
    case FieldType::Boolean:
        return m_value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    return m_value.toString();
}

int FieldRef::asInteger() const { return int(asInt64()); }

qint64 FieldRef::asInt64() const
{
    if (isNull())
        return 0;
    switch (m_type) {
    case FieldType::Integer:
        return m_value.toLongLong();
    case FieldType::Boolean:
        return m_value.toBool() ? 1 : 0;
    case FieldType::Float:
        return qint64(std::nearbyint(m_value.toDouble()));
    case FieldType::Currency:
        return qint64(std::nearbyint(double(m_value.toLongLong()) / 10000.0));
    case FieldType::DateTime:
        return qint64(std::trunc(m_value.toDouble()));
    case FieldType::String: {
        const QString t = m_value.toString().trimmed();
        if (t.isEmpty())
            return 0;
        bool ok = false;
        const qint64 v = t.toLongLong(&ok);
        if (!ok)
            throw std::invalid_argument(
                QStringLiteral("'%1' não é um valor inteiro válido").arg(t).toStdString());
        return v;
    }
    }
    return 0;
}

double FieldRef::asFloat() const
{
    if (isNull())
        return 0.0;
    switch (m_type) {
    case FieldType::Integer:
        return double(m_value.toLongLong());
    case FieldType::Boolean:
        return m_value.toBool() ? 1.0 : 0.0;
    case FieldType::Float:
    case FieldType::DateTime:
        return m_value.toDouble();
    case FieldType::Currency:
        return Currency::fromRaw(m_value.toLongLong()).toDouble();
    case FieldType::String: {
        const QString t = normaliseDecimal(m_value.toString());
        if (t.isEmpty())
            return 0.0;
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok)
            throw std::invalid_argument(QStringLiteral("'%1' não é um valor de ponto flutuante válido")
                                            .arg(m_value.toString())
                                            .toStdString());
        return v;
    }
    }
    return 0.0;
}

Currency FieldRef::asCurrency() const
{
    if (isNull())
        return {};
    switch (m_type) {
    case FieldType::Currency:
        return Currency::fromRaw(m_value.toLongLong());
    case FieldType::Integer:
        return Currency::fromRaw(m_value.toLongLong() * 10000);
    case FieldType::Boolean:
        return Currency::fromRaw(m_value.toBool() ? 10000 : 0);
    case FieldType::Float:
    case FieldType::DateTime:
        return Currency::fromDouble(m_value.toDouble());
    case FieldType::String: {
        const QString t = normaliseDecimal(m_value.toString());
        if (t.isEmpty())
            return {};
        return Currency::fromDecimalText(t);
    }
    }
    return {};
}

bool FieldRef::asBoolean() const
{
    if (isNull())
        return false;
    switch (m_type) {
    case FieldType::Boolean:
        return m_value.toBool();
    case FieldType::Integer:
    case FieldType::Currency:
        return m_value.toLongLong() != 0;
    case FieldType::Float:
    case FieldType::DateTime:
        return m_value.toDouble() != 0.0;
    case FieldType::String: {
        const QString t = m_value.toString().trimmed().toLower();
        return t == u"1" || t == u"true" || t == u"s" || t == u"sim" || t == u"t" || t == u"y";
    }
    }
    return false;
}

TDateTime FieldRef::asDateTime() const
{
    if (isNull())
        return {};
    switch (m_type) {
    case FieldType::DateTime:
    case FieldType::Float:
        return TDateTime(m_value.toDouble());
    case FieldType::Integer:
        return TDateTime(double(m_value.toLongLong()));
    case FieldType::Currency:
        return TDateTime(Currency::fromRaw(m_value.toLongLong()).toDouble());
    case FieldType::Boolean:
        return TDateTime(m_value.toBool() ? 1.0 : 0.0);
    case FieldType::String:
        return TDateTime(parseDateText(m_value.toString()));
    }
    return {};
}

// ---- ResultSet ----

namespace {

// A value given by a caller, in the storage form of a column type (see ResultData).
QVariant toStorage(FieldType type, const QVariant& v)
{
    if (isNullValue(v))
        return {};
    switch (type) {
    case FieldType::String:
        return v.toString();
    case FieldType::Integer:
        if (holds<Currency>(v))
            return qlonglong(FieldRef(FieldType::Currency, qlonglong(v.value<Currency>().raw())).asInt64());
        return v.toLongLong();
    case FieldType::Float:
        if (holds<Currency>(v))
            return v.value<Currency>().toDouble();
        if (holds<TDateTime>(v))
            return v.value<TDateTime>().days();
        return v.toDouble();
    case FieldType::Currency:
        if (holds<Currency>(v))
            return qlonglong(v.value<Currency>().raw());
        if (holds<QString>(v))
            return qlonglong(FieldRef(FieldType::String, v).asCurrency().raw());
        return qlonglong(Currency::fromDouble(v.toDouble()).raw());
    case FieldType::DateTime:
        if (holds<TDateTime>(v))
            return v.value<TDateTime>().days();
        if (holds<QDateTime>(v)) {
            const QDateTime dt = v.toDateTime();
            return dt.isValid() ? TDateTime::fromDateAndTime(dt.date(), dt.time()).days() : 0.0;
        }
        if (holds<QDate>(v))
            return TDateTime::fromDate(v.toDate()).days();
        if (holds<QString>(v))
            return parseDateText(v.toString());
        return v.toDouble();
    case FieldType::Boolean:
        if (holds<QString>(v))
            return FieldRef(FieldType::String, v).asBoolean();
        return v.toBool();
    }
    return v;
}

bool sameValue(FieldType type, const QVariant& cell, const QVariant& wanted)
{
    const bool cellNull = isNullValue(cell);
    const QVariant w = toStorage(type, wanted);
    if (cellNull || !w.isValid())
        return cellNull && !w.isValid();
    switch (type) {
    case FieldType::String:
        return cell.toString() == w.toString();
    case FieldType::Integer:
    case FieldType::Currency:
        return cell.toLongLong() == w.toLongLong();
    case FieldType::Float:
    case FieldType::DateTime:
        return cell.toDouble() == w.toDouble();
    case FieldType::Boolean:
        return cell.toBool() == w.toBool();
    }
    return false;
}

} // namespace

ResultSet::ResultSet(const QString& name, QObject* parent) : QObject(parent) { setObjectName(name); }

void ResultSet::load(ResultData data)
{
    emit aboutToReload();
    m_data = std::move(data);
    m_open = true;
    m_current = m_data.rows.isEmpty() ? -1 : 0;
    m_eof = m_data.rows.isEmpty();
    emit reloaded();
    emit currentRowChanged(m_current);
}

void ResultSet::setFieldDefs(const QList<Column>& columns)
{
    emit aboutToReload();
    m_data.columns = columns;
    m_data.rows.clear();
    m_current = -1;
    m_eof = true;
    emit reloaded();
    emit currentRowChanged(m_current);
}

void ResultSet::close()
{
    emit aboutToReload();
    m_data.rows.clear();
    m_open = false;
    m_current = -1;
    m_eof = true;
    emit reloaded();
    emit currentRowChanged(m_current);
}

int ResultSet::columnIndex(const QString& name) const
{
    for (int i = 0; i < m_data.columns.size(); ++i)
        if (m_data.columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ResultSet::setCurrentRow(int row)
{
    const int n = rowCount();
    row = n == 0 ? -1 : qBound(0, row, n - 1);
    m_eof = n == 0;
    if (row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(row);
}

bool ResultSet::first()
{
    setCurrentRow(0);
    return !isEmpty();
}

bool ResultSet::last()
{
    setCurrentRow(rowCount() - 1);
    return !isEmpty();
}

bool ResultSet::next()
{
    if (m_current + 1 < rowCount()) {
        setCurrentRow(m_current + 1);
        return true;
    }
    m_eof = true;
    return false;
}

bool ResultSet::prior()
{
    if (m_current > 0) {
        setCurrentRow(m_current - 1);
        return true;
    }
    return false;
}

bool ResultSet::locate(const QString& column, const QVariant& value)
{
    const int c = columnIndex(column);
    if (c < 0)
        throw DbError(QStringLiteral("Campo '%1' não encontrado").arg(column));
    const FieldType type = m_data.columns[c].type;
    for (int r = 0; r < rowCount(); ++r) {
        if (sameValue(type, m_data.rows[r].value(c), value)) {
            setCurrentRow(r);
            return true;
        }
    }
    return false;
}

bool ResultSet::locatePrefix(const QString& column, const QString& text)
{
    const int c = columnIndex(column);
    if (c < 0)
        throw DbError(QStringLiteral("Campo '%1' não encontrado").arg(column));
    for (int r = 0; r < rowCount(); ++r) {
        if (fieldAt(r, c).asString().startsWith(text, Qt::CaseInsensitive)) {
            setCurrentRow(r);
            return true;
        }
    }
    return false;
}

FieldRef ResultSet::field(const QString& name) const
{
    const int c = columnIndex(name);
    if (c < 0)
        throw DbError(QStringLiteral("Campo '%1' não encontrado").arg(name));
    return fieldAt(m_current, c);
}

FieldRef ResultSet::fieldAt(int row, int column) const
{
    if (column < 0 || column >= columnCount())
        throw DbError(QStringLiteral("Campo %1 não encontrado").arg(column));
    return FieldRef(m_data.columns[column].type, value(row, column));
}

QVariant ResultSet::value(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0)
        return {};
    return m_data.rows[row].value(column);
}

void ResultSet::setValue(const QString& name, const QVariant& value)
{
    const int c = columnIndex(name);
    if (c < 0)
        throw DbError(QStringLiteral("Campo '%1' não encontrado").arg(name));
    if (m_current < 0)
        throw DbError(QStringLiteral("'%1' não tem registro atual").arg(objectName()));
    QVector<QVariant>& row = m_data.rows[m_current];
    if (row.size() < columnCount())
        row.resize(columnCount());
    row[c] = toStorage(m_data.columns[c].type, value);
    emit valueChanged(m_current, c);
}
