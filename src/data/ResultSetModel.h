#pragma once

#include "data/ResultSet.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

class QAbstractItemView;

// A read-only grid model over a result set. A load of the set resets the model (every grid
// showing the set follows it); bindView() keeps a view's current row and the set's current row
// together, so a click in the grid moves the set.
class ResultSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // How a column shows its values (Brazilian regional format).
    enum class Format {
        Auto,     // by the column's type: money for Currency, date (and time when not midnight)...
        Text,     // FieldRef::asString
        Integer,  // "1234"
        Money,    // "#,##0.00": "1.234,50"
        Float,    // "#,##0.<decimals>": "1.234,500" with decimals 3
        Date,     // "dd/mm/yyyy"; the zero date shows empty
        DateTime, // "dd/mm/yyyy hh:mm:ss"; the zero date shows empty
        Time,     // "hh:mm:ss"
        Boolean,  // "Sim" / "Não"
        Quantity, // "2"; "0,500" with a fraction, or always three decimals on a row whose
                  // "Unidade" column says the product is sold by weight (KG)
    };
    struct ColumnSpec {
        QString field;            // column of the set (matched without regard to case)
        QString title;            // header text; the field name when empty
        Format format = Format::Auto;
        int decimals = 2;         // for Float
        Qt::Alignment alignment;  // horizontal; none: numbers right, the rest left
    };

    explicit ResultSetModel(ResultSet* set, QObject* parent = nullptr);

    ResultSet* resultSet() const { return m_set; }

    // The grid's columns in order, e.g. setColumns({{"Codigo", "Código"}, {"Valor", "Valor",
    // Format::Money}}). Empty: every column of the set, titled by its name. A listed field that
    // the set does not have shows empty cells.
    void setColumns(const QList<ColumnSpec>& columns);
    const QList<ColumnSpec>& columns() const { return m_specs; }
    QString fieldName(int column) const;     // the set's field shown in a grid column
    int gridColumn(const QString& field) const; // -1 when not shown

    // Sets the view's model to this one and keeps the view's current row and the set's current
    // row the same in both directions.
    void bindView(QAbstractItemView* view);

    static QString formatValue(const FieldRef& value, Format format, int decimals = 2);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void remap();
    ResultSet* m_set;
    QList<ColumnSpec> m_specs;
    QList<int> m_map; // grid column -> set column (-1 when the set lacks it)
};
