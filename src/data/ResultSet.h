#pragma once

#include "platform/Currency.h"
#include "platform/TDateTime.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

enum class FieldType { String, Integer, Float, Currency, DateTime, Boolean };

struct Column {
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // characters, for text
};

// Cell values: QString (String), qlonglong (Integer), double (Float), qlonglong raw
// ten-thousandths (Currency), double day count (DateTime), bool (Boolean); an invalid QVariant
// is NULL.
struct ResultData {
    QList<Column> columns;
    QList<QVector<QVariant>> rows;
};

// One value of the current row, read the Delphi way: NULL reads as "" or 0.
class FieldRef {
public:
    FieldRef(FieldType type, QVariant value) : m_type(type), m_value(std::move(value)) {}
    bool isNull() const { return !m_value.isValid() || m_value.isNull(); }
    // Numbers in plain form with a point ("12.5"; money without trailing zeros), dates
    // "dd/MM/yyyy hh:mm:ss" ("dd/MM/yyyy" at midnight, so the zero date reads "30/12/1899"),
    // booleans "True"/"False".
    QString asString() const;
    int asInteger() const;     // throws std::invalid_argument on text that is not an integer
    qint64 asInt64() const;
    double asFloat() const;
    Currency asCurrency() const;
    bool asBoolean() const;
    TDateTime asDateTime() const;
    const QVariant& raw() const { return m_value; }
    FieldType type() const { return m_type; }

private:
    FieldType m_type;
    QVariant m_value;
};

// In-memory result set: named, typed columns (matched without regard to case), rows and a
// current row. Every load replaces columns and rows and stands on the first row.
class ResultSet : public QObject {
    Q_OBJECT
public:
    explicit ResultSet(const QString& name = {}, QObject* parent = nullptr);

    QString name() const { return objectName(); }

    void load(ResultData data);      // replace everything; current row 0 (or -1 when empty)
    void setFieldDefs(const QList<Column>& columns); // declared fields, before any load
    void close();                    // closed and empty
    bool isOpen() const { return m_open; }
    ResultData snapshot() const { return m_data; }

    const QList<Column>& columns() const { return m_data.columns; }
    int columnCount() const { return int(m_data.columns.size()); }
    int rowCount() const { return int(m_data.rows.size()); }
    bool isEmpty() const { return m_data.rows.isEmpty(); }
    int columnIndex(const QString& name) const; // -1 when absent
    bool hasColumn(const QString& name) const { return columnIndex(name) >= 0; }

    int currentRow() const { return m_current; }
    void setCurrentRow(int row); // clamped; emits currentRowChanged
    bool first();
    bool last();
    bool next();                 // false (and eof) past the last row
    // first()/last()/prior()/setCurrentRow clear eof unless the set is empty.
    bool prior();
    bool eof() const { return m_eof; }

    // Moves to the first row whose column equals the value (text compare is exact).
    bool locate(const QString& column, const QVariant& value);
    // Moves to the first row whose column begins with the text, ignoring case.
    bool locatePrefix(const QString& column, const QString& text);

    // Field of the current row; throws DbError("Campo 'X' não encontrado") for an unknown name.
    FieldRef field(const QString& name) const;
    FieldRef fieldAt(int row, int column) const;
    QVariant value(int row, int column) const;

    // Client-side edit of the current row's value (used for working copies).
    void setValue(const QString& name, const QVariant& value);

signals:
    void aboutToReload();
    void reloaded();
    void currentRowChanged(int row);
    void valueChanged(int row, int column);

private:
    ResultData m_data;
    int m_current = -1;
    bool m_open = false;
    bool m_eof = true;
};
