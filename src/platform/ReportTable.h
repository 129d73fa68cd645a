#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

// The rows a report prints, read-only. Values by kind: Text QString, Integer qlonglong, Number
// double, DateTime QDateTime (wall-clock; an invalid one is "no date"); an invalid QVariant is
// NULL and prints empty.
class ReportTable {
public:
    enum class Kind { Text, Integer, Number, DateTime };

    virtual ~ReportTable() = default;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual Kind kind(int column) const = 0;
    virtual QVariant value(int row, int column) const = 0;

    // Column by name, without regard to case; -1 when absent.
    int columnIndex(const QString& name) const;
    // The value as a number (NULL, text and dates read 0).
    double number(int row, int column) const;
};

// A table held in memory (tests, benchmarks, reports built by hand).
class MemoryReportTable : public ReportTable {
public:
    struct Column {
        QString name;
        Kind kind = Kind::Text;
    };
    explicit MemoryReportTable(QList<Column> columns = {}) : m_columns(std::move(columns)) {}
    void addRow(QVector<QVariant> row) { m_rows.append(std::move(row)); }
    void reserve(qsizetype rows) { m_rows.reserve(rows); }

    int rowCount() const override { return int(m_rows.size()); }
    int columnCount() const override { return int(m_columns.size()); }
    QString columnName(int column) const override { return m_columns[column].name; }
    Kind kind(int column) const override { return m_columns[column].kind; }
    QVariant value(int row, int column) const override { return m_rows[row].value(column); }

private:
    QList<Column> m_columns;
    QList<QVector<QVariant>> m_rows;
};
