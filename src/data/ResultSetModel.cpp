/*
 * Presents a ResultSet as a read-only Qt table. m_map turns each grid column into a set column and
 * is rebuilt by remap() whenever the column list changes or the set reloads. data() reads the set
 * through m_map and formats values in Brazilian style with formatValue(). The set's reload and
 * value-change signals become model resets and dataChanged, and destroying the set empties the
 * model. bindView() keeps a view's current row and the set's current row equal in both directions;
 * each side skips a row it already holds, so the two signals do not echo forever.
 */
#include "data/ResultSetModel.h"

#include "platform/Regional.h"

#include <QAbstractItemView>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QLocale>

#include <cmath>

namespace {

const QLocale& brazil()
{
    // Function-local static: built once on first use and shared by every formatted cell, instead
    // of building a locale per call.
    static const QLocale l(QLocale::Portuguese, QLocale::Brazil);
    return l;
}

bool isNumeric(FieldType t)
{
    // Used only by data() to right-align Auto columns; Boolean, DateTime and String values stay
    // left.
    return t == FieldType::Integer || t == FieldType::Float || t == FieldType::Currency;
}

} // namespace

ResultSetModel::ResultSetModel(ResultSet* set, QObject* parent) : QAbstractTableModel(parent), m_set(set)
{
    // The reset starts before the set changes, so views stop reading rows that are about to
    // vanish.
    connect(set, &ResultSet::aboutToReload, this, [this] { beginResetModel(); });
    connect(set, &ResultSet::reloaded, this, [this] {
        // Runs before endResetModel so columns listed by name are resolved against the reloaded
        // layout before views query again.
        remap();
        endResetModel();
    });
    // One set column can appear in several grid columns, so each grid column mapped to it is
    // notified; a set column not shown emits nothing.
    connect(set, &ResultSet::valueChanged, this, [this](int row, int column) {
        for (int c = 0; c < m_map.size(); ++c)
            if (m_map[c] == column)
                emit dataChanged(index(row, c), index(row, c));
    });
    connect(set, &QObject::destroyed, this, [this] {
        beginResetModel();
        // With m_set null, rowCount gives 0 and data gives empty, so the model stays usable after
        // the set is gone.
        m_set = nullptr;
        m_map.clear();
        endResetModel();
    });
    remap();
}

void ResultSetModel::setColumns(const QList<ColumnSpec>& columns)
{
    // A full reset, because the number of columns can change.
    beginResetModel();
    m_specs = columns;
    remap();
    endResetModel();
}

void ResultSetModel::remap()
{
    m_map.clear();
    if (!m_set)
        return;
    if (m_specs.isEmpty()) {
        // Without specs the map is the identity: grid column c shows set column c.
        for (int c = 0; c < m_set->columnCount(); ++c)
            m_map.append(c);
    } else {
        // One entry per spec, so m_map and m_specs have the same size and data() can index m_specs
        // by grid column.
        for (const ColumnSpec& s : std::as_const(m_specs))
            m_map.append(m_set->columnIndex(s.field));
    }
}

QString ResultSetModel::fieldName(int column) const
{
    // With specs, the name is the spec's field as typed, even when the set lacks it; otherwise it
    // is the set's own column name.
    if (!m_specs.isEmpty())
        return column >= 0 && column < m_specs.size() ? m_specs[column].field : QString();
    if (!m_set || column < 0 || column >= m_set->columnCount())
        return {};
    return m_set->columns()[column].name;
}

int ResultSetModel::gridColumn(const QString& field) const
{
    // Linear, case-insensitive search that returns the first match, so "codigo" finds a grid
    // column showing "Codigo".
    for (int c = 0; c < columnCount(); ++c)
        if (fieldName(c).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void ResultSetModel::bindView(QAbstractItemView* view)
{
    // Must come first: the view's selection model, which is connected below, only exists once a
    // model is set.
    view->setModel(this);
    auto follow = [this, view] {
        if (!m_set || !view->selectionModel())
            return;
        const int row = m_set->currentRow();
        const QModelIndex current = view->currentIndex();
        // Does nothing when the set has no current row (negative) or the view is already on it;
        // the second check stops the view-to-set handler below from echoing back.
        if (row < 0 || (current.isValid() && current.row() == row))
            return;
        // Keeps the view's current column when there is one, otherwise column 0.
        const QModelIndex target = index(row, current.isValid() ? current.column() : 0);
        view->selectionModel()->setCurrentIndex(
            target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->scrollTo(target);
    };
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Moves the set only when the row differs, which breaks the loop with follow.
                if (m_set && current.isValid() && current.row() != m_set->currentRow())
                    m_set->setCurrentRow(current.row());
            });
    connect(m_set, &ResultSet::currentRowChanged, view, follow);
    // A reset drops the view's current index, so follow selects the set's current row again.
    connect(this, &QAbstractItemModel::modelReset, view, follow);
    // Syncs the view once at bind time, without waiting for a signal.
    follow();
}

QString ResultSetModel::formatValue(const FieldRef& value, Format format, int decimals)
{
    // A null value shows empty whatever the format.
    if (value.isNull())
        return {};
    if (format == Format::Auto) {
        switch (value.type()) {
        case FieldType::Currency:
            format = Format::Money;
            break;
        case FieldType::Boolean:
            format = Format::Boolean;
            break;
        case FieldType::DateTime: {
            const double days = value.asFloat();
            // A whole day count shows only the date: 45000.0 gives Date, 45000.5 gives DateTime
            // with 12:00:00.
            format = days == std::trunc(days) ? Format::Date : Format::DateTime;
            break;
        }
        case FieldType::Float:
            // Up to 15 significant digits with the group separator removed, so 1234.5 shows
            // "1234,5" and not "1.234,5".
            return brazil().toString(value.asFloat(), 'g', 15).remove(brazil().groupSeparator());
        case FieldType::Integer:
            format = Format::Integer;
            break;
        case FieldType::String:
            format = Format::Text;
            break;
        }
    }
    switch (format) {
    case Format::Auto:
    case Format::Text:
        return value.asString();
    case Format::Integer:
        return QString::number(value.asInt64());
    case Format::Money:
        // Two fixed decimals with grouping: 1234.5 shows "1.234,50".
        return brazil().toString(value.asCurrency().toDouble(), 'f', 2);
    case Format::Float:
        return brazil().toString(value.asFloat(), 'f', decimals);
    case Format::Date:
    case Format::DateTime:
    case Format::Time: {
        const TDateTime dt = value.asDateTime();
        // The zero date shows empty for Date and DateTime, but Time still shows "00:00:00".
        if (dt.isZero() && format != Format::Time)
            return {};
        // Day count to calendar and clock without QDateTime's time-zone rules.
        const double whole = std::trunc(dt.days());
        // The fraction's magnitude is the time of day, so -1.25 gives whole = -1 and 21600000 ms,
        // that is 29/12/1899 06:00:00.
        qint64 ms = std::llround(std::fabs(dt.days() - whole) * 86400000.0);
        QDate d = QDate(1899, 12, 30).addDays(qint64(whole));
        // Rounding can reach a whole day (a fraction of 0.9999999999 rounds to 86400000 ms), which
        // QTime cannot hold, so it becomes the next day at 00:00:00.
        if (ms >= 86400000) {
            d = d.addDays(1);
            ms = 0;
        }
        const QString time = QTime::fromMSecsSinceStartOfDay(int(ms)).toString(QStringLiteral("hh:mm:ss"));
        if (format == Format::Time)
            return time;
        const QString date = d.toString(QStringLiteral("dd/MM/yyyy"));
        return format == Format::Date ? date : date + u' ' + time;
    }
    case Format::Boolean:
        return value.asBoolean() ? QStringLiteral("Sim") : QStringLiteral("Não");
    case Format::Quantity:
        return quantityText(value.asFloat());
    }
    // Reached only by a value outside the enum.
    return value.asString();
}

int ResultSetModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() || !m_set ? 0 : m_set->rowCount();
}

int ResultSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_map.size());
}

QVariant ResultSetModel::data(const QModelIndex& index, int role) const
{
    // Guards against a grid column beyond the map; a mapped -1 (field missing from the set) is
    // caught next.
    if (!m_set || !index.isValid() || index.column() >= m_map.size())
        return {};
    const int column = m_map[index.column()];
    if (column < 0)
        return {};
    const FieldRef value = m_set->fieldAt(index.row(), column);
    switch (role) {
    case Qt::DisplayRole: {
        const ColumnSpec* coluna = m_specs.isEmpty() ? nullptr : &m_specs[index.column()];
        if (coluna && coluna->format == Format::Quantity && !value.isNull()) {
            // "Unidade" is looked up among the set's columns, not the grid's, so it works even
            // when hidden; when the set lacks it the second argument is false.
            const int unidade = m_set->columnIndex(QStringLiteral("Unidade"));
            return quantityText(value.asFloat(),
                                unidade >= 0 && soldByWeight(m_set->fieldAt(index.row(), unidade).asString()));
        }
        return formatValue(value, coluna ? coluna->format : Format::Auto, coluna ? coluna->decimals : 2);
    }
    case Qt::EditRole:
    case Qt::UserRole:
        // Edit and User roles return the raw value, unformatted, for sorting or reading back.
        return value.raw();
    case Qt::TextAlignmentRole: {
        const ColumnSpec* coluna = m_specs.isEmpty() ? nullptr : &m_specs[index.column()];
        // An explicit horizontal alignment wins; vertical centring is always added.
        if (coluna && (coluna->alignment & Qt::AlignHorizontal_Mask))
            return QVariant::fromValue(
                Qt::Alignment((coluna->alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter));
        // Otherwise numeric formats align right; an Auto column decides by the field's own type.
        const bool right = coluna && coluna->format != Format::Auto
                               ? (coluna->format == Format::Integer || coluna->format == Format::Money
                                  || coluna->format == Format::Float || coluna->format == Format::Quantity)
                               : isNumeric(value.type());
        return QVariant::fromValue(Qt::Alignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    default:
        return {};
    }
}

QVariant ResultSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (!m_specs.isEmpty() && section >= 0 && section < m_specs.size() && !m_specs[section].title.isEmpty())
        return m_specs[section].title;
    // An empty spec title falls back to the field name.
    return fieldName(section);
}

Qt::ItemFlags ResultSetModel::flags(const QModelIndex& index) const
{
    // No ItemIsEditable, so views cannot edit cells.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}
