#pragma once

#include "platform/ReportTable.h"
#include "platform/ReportTemplate.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;

// A report prepared from its template and rows: laid out on pages and painted with QPainter.
// The same painting serves the preview, the printer and the PDF, so they always agree.
class ReportDocument {
public:
    // Painting units: 1/100 mm. Custom items paint into a rectangle in these units.
    static constexpr double kUnitsPerMm = 100;

    // The template and the rows must outlive the document. `printedAt` is the moment printed by
    // [DATE] and [TIME] on every page.
    ReportDocument(const ReportTemplate& tpl, const ReportTable& rows,
                   const QDateTime& printedAt = QDateTime::currentDateTime());
    // A temporary template or row set would be gone before the first page is painted.
    ReportDocument(ReportTemplate&&, const ReportTable&, const QDateTime& = {}) = delete;
    ReportDocument(const ReportTemplate&, ReportTable&&, const QDateTime& = {}) = delete;
    ReportDocument(ReportTemplate&&, ReportTable&&, const QDateTime& = {}) = delete;
    ~ReportDocument();
    ReportDocument(const ReportDocument&) = delete;
    ReportDocument& operator=(const ReportDocument&) = delete;

    const ReportTemplate& reportTemplate() const { return m_tpl; }
    const ReportTable& rows() const { return m_rows; }
    QDateTime printedAt() const { return m_printedAt; }

    // Lays the bands out on pages of this height (the template's page height by default).
    void paginate(double pageHeightMm = 0);
    int pageCount() const { return int(m_pages.size()); }

    // Paints page `page` (0-based) with the paper's top-left corner at the painter's origin, on
    // a device of `dpiX` x `dpiY` dots per inch.
    void paintPage(QPainter& painter, int page, double dpiX, double dpiY) const;

    // Paints pages `from`..`to` (1-based, 0 = to the last) on a paged device (a printer set to
    // full page, a PDF writer with no margins), laid out for the device's paper height. False
    // when the device cannot be painted on.
    bool render(QPagedPaintDevice& device, int from = 1, int to = 0);

    // The text an item prints for row `row` (tests, exports of single values).
    QString textOf(const ReportItem& item, int row) const;

    // Whether `text` fits the item's width in the item's font (text that does not is elided).
    bool fits(const ReportItem& item, const QString& text) const;

    // A value written as a report prints it with `format` (see ReportItem).
    static QString formatValue(const QVariant& value, ReportTable::Kind kind,
                               const QString& format);

private:
    enum class BandId { Title, PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };
    struct Piece;
    struct Compiled;
    struct Placement {
        BandId band;
        double y = 0;          // mm from the paper's top
        int row = -1;          // current row for fields
        int from = 0, to = -1; // rows summed by SUM
    };
    struct Page {
        QList<Placement> bands;
        int lastRow = -1;
    };

    const ReportBand& band(BandId id) const;
    std::shared_ptr<Compiled> compile(const QString& text);
    int sumExpression(const QString& inner); // -1 when a field is unknown
    QString expand(const ReportItem& item, const Placement& at, int page) const;
    double sum(int expression, int from, int to) const;
    void paintItem(QPainter& p, const ReportItem& item, const QRectF& rect, const Placement& at,
                   int page) const;
    QFont font(double pt, bool bold) const;

    const ReportTemplate& m_tpl;
    const ReportTable& m_rows;
    QDateTime m_printedAt;
    std::vector<Page> m_pages;
    std::vector<std::vector<double>> m_prefix; // running sums of each SUM expression
    QHash<QString, int> m_sumIndex;
    QHash<const ReportItem*, std::shared_ptr<Compiled>> m_compiled; // each item parsed once
    mutable QHash<int, QFont> m_fonts;
};
