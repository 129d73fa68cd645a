#pragma once

#include <QList>
#include <QMap>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <Qt>

#include <functional>

class QPainter;
class ReportTable;

// One thing printed in a band. Geometry in millimetres, relative to the band's top-left corner
// inside the page margins.
//
// Text may hold tokens in brackets: a field of the current row ([Pedido]), a variable of the
// template ([Dtaini]), [DATE], [TIME], [PAGE#] (the page number), [TOTALPAGES#], or
// [SUM(A+B+...)], the sum of those fields over the band's rows (the group in a group footer, the
// whole report in the summary, the rows so far in the detail band). Number fields and sums are
// written with `format` (integer fields always as integers), dates too: "%2.2n" or a number pattern
// such as "#,##0.00", a date pattern such as "dd/mm/yyyy", or empty for the general form (dates as
// "dd/mm/yyyy hh:nn:ss", numbers as "12,5"). A token that names nothing stays as written. Text too
// wide for its rectangle ends in "…" unless `wrap` is set.
struct ReportItem {
    enum class Kind {
        Text,
        Line,       // a rule along the rectangle's top edge
        DashedLine, // the same, dashed
        Bar,        // a filled bar, silver to white from left to right
        Custom      // drawn by `paint` (a chart)
    };
    Kind kind = Kind::Text;
    QRectF rect;
    QString text;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    double fontPt = 9;
    bool bold = false;
    bool frame = false; // a border on all four sides
    bool wrap = false;  // breaks into lines within the rectangle instead of eliding
    QString format;
    // Custom: paints into `rect` (millimetres) with the report's rows.
    std::function<void(QPainter&, const QRectF&, const ReportTable&)> paint;
};

struct ReportBand {
    double height = 0; // millimetres; 0 leaves the band out
    QList<ReportItem> items;

    bool isEmpty() const { return height <= 0; }
    // Adds a text item and returns it for further settings.
    ReportItem& text(const QRectF& rect, const QString& text,
                     Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, bool bold = false,
                     const QString& format = {});
    ReportItem& line(double y, double x = 0, double width = 190, bool dashed = false);
};

// A column of the spreadsheet and CSV exports: one row per detail row.
struct ExportColumn {
    enum class Kind { Auto, Text, Integer, Number, Money, Date, DateTime };
    QString caption;
    QString field;
    Kind kind = Kind::Auto; // Auto: from the table's kind of the field
};

// A banded report: the title on the first page, the page header at the top of every page (below
// the title on the first), groups on `groupField` with their header and footer (kept together on
// one page when they fit), the detail band once per row, the summary after the last row and the
// page footer at the bottom of every page. A4 portrait with 10 mm margins unless changed.
struct ReportTemplate {
    QString name;     // the document's title (PDF title, print job)
    QString fileName; // suggested name of exported files, without extension
    QSizeF pageMm{210, 297};
    double marginMm = 10;

    ReportBand title, pageHeader, groupHeader, detail, groupFooter, summary, pageFooter;
    QString groupField;
    bool keepGroupTogether = true;

    QMap<QString, QString> variables; // [Name] -> text, printed as given
    QList<ExportColumn> exportColumns;

    double contentWidth() const { return pageMm.width() - 2 * marginMm; }
};
