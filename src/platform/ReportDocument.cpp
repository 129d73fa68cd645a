/*
 * Turns a report template and its rows into laid-out pages and paints them. The constructor parses
 * the text of every item in the seven bands once into literal runs and tokens, keyed by the item's
 * address, and then paginates. paginate() records, for each page, which band goes at which height,
 * with which current row and which row range its sums cover. Painting walks those placements and
 * expands each item's tokens against them, in a painter scaled to hundredths of a millimetre.
 * render() paginates again for the device's paper height before painting, so the page count can
 * change between construction and printing.
 */
#include "platform/ReportDocument.h"

#include "platform/Regional.h"
#include "platform/TDateTime.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {

// Template rectangles are in millimetres and painting works in these units, so 12.5 mm becomes
// 1250.
constexpr double kU = ReportDocument::kUnitsPerMm;
// Tolerance in millimetres for layout comparisons, so a band ending exactly at the footer is not
// pushed to the next page by rounding.
constexpr double kEps = 1e-6;
// This is 80 units, 0.8 mm; paintItem and fits() both take it off each side, so the two agree on
// what fits.
constexpr double kPad = 0.8 * kU; // blank at each side of a text

// A pattern with a digit placeholder goes to formatFloat; any other format, such as a date pattern
// on a number, gets the general format.
bool isNumberPattern(const QString& f) {
    return f.contains(u'0') || f.contains(u'#');
}

// Formats a number field or sum: "%2.2n" gives 1234.5 as "1.234,50", "0.0" gives "1234,5", and an
// empty or digitless format gives "1234,5" through floatToStr.
QString formatNumber(double v, const QString& format) {
    if (format == QLatin1String("%2.2n"))
        return formatNumber2n(v);
    if (isNumberPattern(format))
        return formatFloat(format, v);
    return floatToStr(v);
}

} // namespace

// A parsed text: literal runs and tokens.
struct ReportDocument::Piece {
    // DATE, TIME, PAGE and TOTALPAGES take no data; Field, Variable and Sum carry what was
    // resolved when the text was parsed.
    enum class Kind { Literal, Field, Variable, Date, Time, Page, Pages, Sum };
    Kind kind = Kind::Literal;
    QString text;   // Literal text, Variable value
    int index = -1; // Field column, Sum expression
};

struct ReportDocument::Compiled {
    QList<Piece> pieces;
};

// Appends a text item and returns it so the caller can set further fields; the reference points
// into the band's list and holds only until the next item is appended.
ReportItem& ReportBand::text(const QRectF& rect, const QString& t, Qt::Alignment align, bool bold,
                             const QString& format) {
    ReportItem it;
    it.rect = rect;
    it.text = t;
    it.align = align;
    it.bold = bold;
    it.format = format;
    items.append(it);
    return items.last();
}

// Builds a zero-height rect from (x, y) with the given width; paintItem draws it along the rect's
// top edge.
ReportItem& ReportBand::line(double y, double x, double width, bool dashed) {
    ReportItem it;
    it.kind = dashed ? ReportItem::Kind::DashedLine : ReportItem::Kind::Line;
    it.rect = QRectF(x, y, width, 0);
    items.append(it);
    return items.last();
}

// The match is case-insensitive and the first match wins, so [valor] and [Valor] name the same
// column; returns -1 when none matches.
int ReportTable::columnIndex(const QString& name) const {
    for (int c = 0; c < columnCount(); ++c)
        if (columnName(c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// Text and date columns and null cells give zero, so a SUM over such a column adds nothing instead
// of failing.
double ReportTable::number(int row, int column) const {
    const Kind k = kind(column);
    if (k != Kind::Integer && k != Kind::Number)
        return 0;
    const QVariant v = value(row, column);
    return v.isValid() && !v.isNull() ? v.toDouble() : 0;
}

ReportDocument::ReportDocument(const ReportTemplate& tpl, const ReportTable& rows,
                               const QDateTime& printedAt)
    : m_tpl(tpl), m_rows(rows), m_printedAt(printedAt) {
    // Parsing uses m_tpl and m_rows, which are already bound, and SUM tokens build their running
    // sums here. Items are keyed by address, so items added to the template afterwards are not
    // found by expand() and print their text unparsed.
    for (const ReportBand* b : {&tpl.title, &tpl.pageHeader, &tpl.groupHeader, &tpl.detail,
                                &tpl.groupFooter, &tpl.summary, &tpl.pageFooter})
        for (const ReportItem& item : b->items)
            m_compiled.insert(&item, compile(item.text));
    paginate();
}

// Splits a text into literal runs and tokens, each token resolved once.
std::shared_ptr<ReportDocument::Compiled> ReportDocument::compile(const QString& t) {
    // For "Total [SUM(Valor)] em [DATE]" this yields Literal "Total ", Sum, Literal " em ", Date.
    // A "[" with no later "]" leaves the rest of the text literal.
    auto c = std::make_shared<Compiled>();
    qsizetype i = 0;
    while (i < t.size()) {
        const qsizetype open = t.indexOf(u'[', i);
        const qsizetype close = open < 0 ? -1 : t.indexOf(u']', open);
        if (open < 0 || close < 0) {
            c->pieces.append({Piece::Kind::Literal, t.mid(i), -1});
            break;
        }
        if (open > i)
            c->pieces.append({Piece::Kind::Literal, t.mid(i, open - i), -1});
        const QString token = t.mid(open + 1, close - open - 1).trimmed();
        const QString upper = token.toUpper();
        Piece p{Piece::Kind::Literal, t.mid(open, close - open + 1), -1}; // unknown: as written
        // Keywords are matched before variables and columns, so a column named Date or Page cannot
        // be reached by its name.
        if (upper == QLatin1String("DATE")) {
            p.kind = Piece::Kind::Date;
        } else if (upper == QLatin1String("TIME")) {
            p.kind = Piece::Kind::Time;
        } else if (upper == QLatin1String("PAGE#") || upper == QLatin1String("PAGE")) {
            p.kind = Piece::Kind::Page;
        } else if (upper == QLatin1String("TOTALPAGES#") || upper == QLatin1String("TOTALPAGES")) {
            p.kind = Piece::Kind::Pages;
        } else if (upper.startsWith(QLatin1String("SUM(")) && upper.endsWith(u')')) {
            // The inner text is cut from the original token, which has the same length as its
            // upper-case copy. If any field in it is unknown, the piece stays literal as written.
            if (const int e = sumExpression(token.mid(4, token.size() - 5)); e >= 0)
                p = {Piece::Kind::Sum, {}, e};
        } else if (m_tpl.variables.contains(token)) {
            p = {Piece::Kind::Variable, m_tpl.variables.value(token), -1};
        } else if (const int col = m_rows.columnIndex(token); col >= 0) {
            p = {Piece::Kind::Field, {}, col};
        }
        c->pieces.append(p);
        i = close + 1;
    }
    return c;
}

// A sum of fields ("Debito+Pix") gets the running sums over all rows, once per expression.
int ReportDocument::sumExpression(const QString& inner) {
    // Every field must be a column; one unknown name returns -1 before anything is cached.
    QList<int> cols;
    for (const QString& f : inner.split(u'+')) {
        const int col = m_rows.columnIndex(f.trimmed());
        if (col < 0)
            return -1;
        cols.append(col);
    }
    // Case and runs of blanks do not matter to the cache, so "Debito+Pix" and "DEBITO+PIX" share
    // one running-sum vector.
    const QString key = inner.toUpper().simplified();
    if (const auto it = m_sumIndex.constFind(key); it != m_sumIndex.cend())
        return it.value();
    // prefix[k] is the sum of rows 0..k-1. Rows 10, 20 and 30 give 0, 10, 30, 60, and rows 1..2
    // later sum to 60 - 10 = 50.
    std::vector<double> prefix(size_t(m_rows.rowCount()) + 1, 0.0);
    for (int r = 0; r < m_rows.rowCount(); ++r) {
        double v = 0;
        for (int col : cols)
            v += m_rows.number(r, col);
        prefix[size_t(r) + 1] = prefix[size_t(r)] + v;
    }
    // The returned index is the vector's position in m_prefix, which Sum pieces keep in their
    // index.
    m_sumIndex.insert(key, int(m_prefix.size()));
    m_prefix.push_back(std::move(prefix));
    return int(m_prefix.size()) - 1;
}

ReportDocument::~ReportDocument() = default;

// PageFooter falls through to the return after the switch, so every path yields a band.
const ReportBand& ReportDocument::band(BandId id) const {
    switch (id) {
    case BandId::Title:
        return m_tpl.title;
    case BandId::PageHeader:
        return m_tpl.pageHeader;
    case BandId::GroupHeader:
        return m_tpl.groupHeader;
    case BandId::Detail:
        return m_tpl.detail;
    case BandId::GroupFooter:
        return m_tpl.groupFooter;
    case BandId::Summary:
        return m_tpl.summary;
    case BandId::PageFooter:
        break;
    }
    return m_tpl.pageFooter;
}

// Rebuilds m_pages from scratch, so calling it again with another height replaces the previous
// layout. bottom is the top of the page footer, which every page reserves.
void ReportDocument::paginate(double pageHeightMm) {
    const double pageH = pageHeightMm > 0 ? pageHeightMm : m_tpl.pageMm.height();
    const double top = m_tpl.marginMm;
    const double bottom = pageH - m_tpl.marginMm - m_tpl.pageFooter.height;
    m_pages.clear();
    double y = top;
    double bodyTop = top; // below the headers of the current page

    // An empty band takes neither a placement nor height. Only row-bound bands raise lastRow, the
    // row whose fields the page footer shows.
    auto place = [&](BandId id, int row, int from, int to) {
        const ReportBand& b = band(id);
        if (b.isEmpty())
            return;
        m_pages.back().bands.append({id, y, row, from, to});
        if (id == BandId::Detail || id == BandId::GroupFooter || id == BandId::GroupHeader)
            m_pages.back().lastRow = std::max(m_pages.back().lastRow, row);
        y += b.height;
    };
    // The title goes only on the first page and the page header on each page. bodyTop marks where
    // the body starts, so ensure() can tell that a page is still empty.
    auto newPage = [&](int nextRow) {
        m_pages.push_back({});
        y = top;
        if (m_pages.size() == 1)
            place(BandId::Title, m_rows.rowCount() ? 0 : -1, 0, m_rows.rowCount() - 1);
        place(BandId::PageHeader, nextRow, 0, m_rows.rowCount() - 1);
        bodyTop = y;
    };
    auto fits = [&](double h) { return y + h <= bottom + kEps; };
    // A new page when the band does not fit, unless the page holds nothing yet (a band taller
    // than a page is printed all the same, cut at the footer).
    auto ensure = [&](double h, int nextRow) {
        if (!fits(h) && y > bodyTop + kEps)
            newPage(nextRow);
    };

    const int n = m_rows.rowCount();
    newPage(n ? 0 : -1);
    // Groups are runs of equal consecutive values in groupField. Rows are not sorted here, so a
    // key that comes back later starts a new group. An unknown group field turns grouping off.
    const int gcol = m_tpl.groupField.isEmpty() ? -1 : m_rows.columnIndex(m_tpl.groupField);
    const double gh = m_tpl.groupHeader.height, dh = m_tpl.detail.height,
                 gf = m_tpl.groupFooter.height;
    // The body height left below the page header, used to tell whether a whole group could fit on
    // any page.
    const double capacity = bottom - (top + m_tpl.pageHeader.height);
    int r = 0;
    while (r < n) {
        int end = n - 1;
        if (gcol >= 0) {
            const QVariant key = m_rows.value(r, gcol);
            end = r;
            while (end + 1 < n && m_rows.value(end + 1, gcol) == key)
                ++end;
            // Example: a 6 mm group header, three 5 mm rows and a 6 mm footer give 27 mm. The
            // group moves to a new page only if 27 mm does not fit here but would fit an empty
            // page.
            const double whole = gh + (end - r + 1) * dh + gf;
            if (m_tpl.keepGroupTogether && !fits(whole) && whole <= capacity + kEps)
                newPage(r);
            // Header and first detail row are checked together, which moves the group header to a
            // new page when its first row would not fit after it.
            ensure(gh + dh, r);
            place(BandId::GroupHeader, r, r, end);
        }
        for (int i = r; i <= end; ++i) {
            ensure(dh, i);
            // Setting from to r makes a SUM in the detail band a running total from the start of
            // the group, or from row 0 without grouping.
            place(BandId::Detail, i, r, i);
        }
        if (gcol >= 0) {
            ensure(gf, end);
            // The footer sums the whole group, r..end, and shows the fields of the group's last
            // row.
            place(BandId::GroupFooter, end, r, end);
        }
        r = end + 1;
    }
    // The summary sums all rows. With no rows its range 0..-1 makes every SUM print zero, and its
    // fields print nothing.
    ensure(m_tpl.summary.height, n);
    place(BandId::Summary, n - 1, 0, n - 1);
    // The page footer sits at the bottom of every page.
    for (Page& p : m_pages)
        if (!m_tpl.pageFooter.isEmpty())
            p.bands.append({BandId::PageFooter, bottom, p.lastRow, 0, n - 1});
}

// Sums rows from..to inclusive with two lookups; an unknown expression (-1) or an empty range
// gives 0.
double ReportDocument::sum(int expression, int from, int to) const {
    if (expression < 0 || to < from)
        return 0;
    const std::vector<double>& p = m_prefix[size_t(expression)];
    return p[size_t(to) + 1] - p[size_t(from)];
}

QString ReportDocument::formatValue(const QVariant& v, ReportTable::Kind kind,
                                    const QString& format) {
    // Null cells print empty whatever the kind.
    if (!v.isValid() || v.isNull())
        return {};
    switch (kind) {
    case ReportTable::Kind::Text:
        return v.toString();
    case ReportTable::Kind::Integer: // keys and counts: never with decimals
        return QString::number(v.toLongLong());
    case ReportTable::Kind::Number:
        // The format applies only to Number and DateTime columns; Text and Integer ignore it.
        return formatNumber(v.toDouble(), format);
    case ReportTable::Kind::DateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return {};
        const TDateTime t = TDateTime::fromDateAndTime(dt.date(), dt.time());
        // Without a format the time is left out at exactly midnight, so date-only values print as
        // dd/mm/yyyy.
        return format.isEmpty() ? dateTimeToStr(t) : formatDateTime(format, t);
    }
    }
    return v.toString();
}

QString ReportDocument::expand(const ReportItem& item, const Placement& at, int page) const {
    // An item that was not parsed at construction prints its text as written, tokens included.
    const auto it = m_compiled.constFind(&item);
    if (it == m_compiled.cend())
        return item.text;
    QString out;
    for (const Piece& p : it.value()->pieces) {
        switch (p.kind) {
        case Piece::Kind::Literal:
        case Piece::Kind::Variable:
            out += p.text;
            break;
        case Piece::Kind::Field:
            // Bands placed with no row, such as the title of an empty report, print nothing for a
            // field.
            if (at.row >= 0 && at.row < m_rows.rowCount())
                out +=
                    formatValue(m_rows.value(at.row, p.index), m_rows.kind(p.index), item.format);
            break;
        case Piece::Kind::Date:
            // Every page shows the same moment, fixed when the document was built.
            out += dateToStr(TDateTime::fromQDateTime(m_printedAt));
            break;
        case Piece::Kind::Time:
            out += timeToStr(TDateTime::fromQDateTime(m_printedAt));
            break;
        case Piece::Kind::Page:
            // page is 0-based, and the printed number starts at 1.
            out += QString::number(page + 1);
            break;
        case Piece::Kind::Pages:
            // Counts the current layout, so it follows the last paginate() call.
            out += QString::number(pageCount());
            break;
        case Piece::Kind::Sum:
            out += formatNumber(sum(p.index, at.from, at.to), item.format);
            break;
        }
    }
    return out;
}

// Expands the item as a detail row on the first page: [PAGE] gives 1 and SUM gives the running
// total of rows 0..row.
QString ReportDocument::textOf(const ReportItem& item, int row) const {
    Placement at{BandId::Detail, 0, row, 0, row};
    return expand(item, at, 0);
}

QFont ReportDocument::font(double pt, bool bold) const {
    // The cache key is tenths of a point doubled plus a bold bit, so 8.5 pt bold is 85 * 2 + 1 =
    // 171. Sizes that differ by less than a tenth share one font.
    const int key = int(pt * 10) * 2 + (bold ? 1 : 0);
    auto it = m_fonts.find(key);
    if (it == m_fonts.end()) {
        // For example, 10 pt is 10 * 25.4 / 72 = 3.53 mm, a pixel size of 353 units.
        QFont f;
        f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                       QStringLiteral("DejaVu Sans")});
        // Pixel size in painting units, so the size is the same on every device.
        f.setPixelSize(int(pt * 25.4 / 72.0 * kU + 0.5));
        f.setBold(bold);
        f.setHintingPreference(QFont::PreferNoHinting);
        // No ligatures: "fi" stays two letters in the PDF, so the text is found and copied.
        f.setStyleStrategy(QFont::PreferNoShaping);
        it = m_fonts.insert(key, f);
    }
    return it.value();
}

void ReportDocument::paintItem(QPainter& p, const ReportItem& item, const QRectF& r,
                               const Placement& at, int page) const {
    // The pen is 0.2 mm wide. A dash pattern is measured in pen widths, so {8, 6} draws 1.6 mm
    // dashes with 1.2 mm gaps.
    const double thin = 0.2 * kU;
    switch (item.kind) {
    case ReportItem::Kind::Line:
    case ReportItem::Kind::DashedLine: {
        QPen pen(Qt::black, thin);
        if (item.kind == ReportItem::Kind::DashedLine)
            pen.setDashPattern({8, 6});
        p.setPen(pen);
        p.drawLine(r.topLeft(), r.topRight());
        return;
    }
    // Grey on the left fades to white on the right. The bar then goes on to frame and text like a
    // text item.
    case ReportItem::Kind::Bar: {
        QLinearGradient g(r.topLeft(), r.topRight());
        g.setColorAt(0, QColor(192, 192, 192));
        g.setColorAt(1, Qt::white);
        p.fillRect(r, g);
        break;
    }
    case ReportItem::Kind::Custom:
        if (item.paint) {
            // save/restore keeps the callback's pen, brush and transform from reaching later
            // items. A custom item gets no frame or text.
            p.save();
            item.paint(p, r, m_rows);
            p.restore();
        }
        return;
    case ReportItem::Kind::Text:
        break;
    }
    // The frame is drawn even when the text comes out empty.
    if (item.frame) {
        p.setPen(QPen(Qt::black, thin));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
    }
    const QString text = expand(item, at, page);
    if (text.isEmpty())
        return;
    const QFont f = font(item.fontPt, item.bold);
    p.setFont(f);
    p.setPen(Qt::black);
    // Padding goes only on the left and right; vertical placement follows the alignment.
    const QRectF inner = r.adjusted(kPad, 0, -kPad, 0);
    if (item.wrap) {
        p.drawText(inner, int(item.align) | Qt::TextWordWrap, text);
        return;
    }
    // A single line too wide for the inner rect is cut with an ellipsis; fits() measures against
    // the same width to tell this beforehand.
    const QString shown = QFontMetricsF(f).elidedText(text, Qt::ElideRight, inner.width());
    p.drawText(inner, int(item.align) | Qt::TextSingleLine, shown);
}

bool ReportDocument::fits(const ReportItem& item, const QString& text) const {
    // item.rect is in millimetres, so its width is converted to units before both pads come off: a
    // 30 mm item leaves 3000 - 160 = 2840 units.
    return QFontMetricsF(font(item.fontPt, item.bold)).horizontalAdvance(text) <=
           item.rect.width() * kU - 2 * kPad;
}

void ReportDocument::paintPage(QPainter& p, int page, double dpiX, double dpiY) const {
    // Page numbers outside the current layout paint nothing.
    if (page < 0 || page >= pageCount())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Maps units to device dots: at 600 dpi one unit is 600 / 25.4 / 100 ≈ 0.236 dots, so 1 mm is
    // 23.6 dots.
    p.scale(dpiX / 25.4 / kU, dpiY / 25.4 / kU);
    for (const Placement& at : m_pages[size_t(page)].bands) {
        // Items sit relative to the left margin and the band's height on the page; their rects
        // stay in millimetres until the conversion below.
        const QPointF origin(m_tpl.marginMm, at.y);
        for (const ReportItem& item : band(at.band).items) {
            const QRectF mm = item.rect.translated(origin);
            paintItem(p, item, QRectF(mm.x() * kU, mm.y() * kU, mm.width() * kU, mm.height() * kU),
                      at, page);
        }
    }
    p.restore();
}

bool ReportDocument::render(QPagedPaintDevice& device, int from, int to) {
    // The document is laid out again for the paper actually used, so page numbers and [TOTALPAGES]
    // refer to this layout.
    paginate(device.pageLayout().fullRect(QPageLayout::Millimeter).height());
    // A from below 1 starts at page 1; a to of 0 or less runs to the last page, and a to past the
    // count is clamped.
    const int first = std::max(1, from);
    const int last = to <= 0 ? pageCount() : std::min(to, pageCount());
    QPainter p;
    if (!p.begin(&device))
        return false;
    for (int i = first; i <= last; ++i) {
        // A new sheet goes before every page but the first, since begin() already opened one.
        if (i > first)
            device.newPage();
        paintPage(p, i - 1, device.logicalDpiX(), device.logicalDpiY());
    }
    return p.end();
}
