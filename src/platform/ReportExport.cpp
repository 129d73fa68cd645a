/*
 * Writes a report's rows out as PDF, as a spreadsheet workbook or as semicolon-separated text. The
 * PDF paints the laid-out document on a writer set to the template's paper with no margins. The
 * workbook and the CSV ignore the layout and use the template's export columns, which resolve()
 * matches to table columns and gives a final kind, with Auto taking the table column's kind. Each
 * writer returns false on failure and puts a Portuguese message into error when one is given.
 */
#include "platform/ReportExport.h"

#include "platform/CodePage.h"
#include "platform/Regional.h"
#include "platform/ReportDocument.h"
#include "platform/ReportTable.h"
#include "platform/ReportTemplate.h"
#include "platform/TDateTime.h"

#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>

#ifdef TILVAR_HAVE_XLSX
#include <xlsxwriter.h>
#endif

namespace reportexport {
namespace {

using Kind = ExportColumn::Kind;

struct Resolved {
    QString caption;
    int column = -1; // -1: the field is not in the rows; the column stays empty
    // Never Auto once resolved.
    Kind kind = Kind::Text;
};

// The export columns with their table column and final kind.
QList<Resolved> resolve(const ReportTemplate& tpl, const ReportTable& rows) {
    QList<Resolved> out;
    for (const ExportColumn& c : tpl.exportColumns) {
        Resolved r{c.caption, rows.columnIndex(c.field), c.kind};
        // Auto becomes the table's own kind, and a field not in the rows stays Text. An explicit
        // kind such as Money or Date is kept whatever the table column holds.
        if (r.kind == Kind::Auto) {
            r.kind = Kind::Text;
            if (r.column >= 0) {
                switch (rows.kind(r.column)) {
                case ReportTable::Kind::Integer:
                    r.kind = Kind::Integer;
                    break;
                case ReportTable::Kind::Number:
                    r.kind = Kind::Number;
                    break;
                case ReportTable::Kind::DateTime:
                    r.kind = Kind::DateTime;
                    break;
                case ReportTable::Kind::Text:
                    break;
                }
            }
        }
        out.append(r);
    }
    return out;
}

bool isNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// error may be null, and the message is then dropped.
void fail(QString* error, const QString& text) {
    if (error)
        *error = text;
}

QString cannotWrite(const QString& path) {
    return QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QFileInfo(path).fileName());
}

// Integers round half away from zero, so 2.5 gives 3. Money uses "0.00" with no thousands point,
// so 1234.5 gives "1234,50".
QString csvValue(const QVariant& v, const ReportTable& rows, int column, Kind kind) {
    if (isNull(v))
        return {};
    switch (kind) {
    case Kind::Integer:
        return QString::number(qRound64(v.toDouble()));
    case Kind::Money:
        return formatFloat(QStringLiteral("0.00"), v.toDouble());
    case Kind::Number:
        return floatToStr(v.toDouble());
    case Kind::Date:
        // The date format takes effect only when the table column is DateTime; formatValue prints
        // other column kinds its own way.
        return ReportDocument::formatValue(v, rows.kind(column), QStringLiteral("dd/mm/yyyy"));
    case Kind::DateTime:
        return ReportDocument::formatValue(v, rows.kind(column),
                                           QStringLiteral("dd/mm/yyyy hh:nn:ss"));
    case Kind::Text:
    case Kind::Auto:
        break;
    }
    QString s = ReportDocument::formatValue(v, rows.kind(column), {});
    // Text starting with =, +, - or @ gets a leading apostrophe so a spreadsheet opening the file
    // keeps it as text. This also applies to a negative number exported as text.
    if (!s.isEmpty() && QStringLiteral("=+-@").contains(s.front()))
        s.prepend(u'\'');
    return s;
}

// One line per row: line breaks inside a value become blanks; ";" or a quote gets it quoted.
QString quoted(QString s) {
    // CRLF is replaced first, so that pair becomes one blank, not two.
    s.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
    // Line breaks alone do not force quotes, since they are gone by this point.
    if (!s.contains(u';') && !s.contains(u'"'))
        return s;
    // Quotes are doubled inside the quotes: say "hi" becomes "say ""hi""".
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

} // namespace

bool toPdf(ReportDocument& document, const QString& path, QString* error) {
    const ReportTemplate& tpl = document.reportTemplate();
    QPdfWriter writer(path);
    writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
    writer.setResolution(600);
    writer.setTitle(tpl.name);
    writer.setCreator(QStringLiteral("TILVAR"));
    // Fuzzy matching lets a template size close to a standard paper take that paper's size.
    writer.setPageSize(QPageSize(tpl.pageMm, QPageSize::Millimeter, {}, QPageSize::FuzzyMatch));
    // With no margins, the writer's full page rect starts at the paper corner where paintPage puts
    // its origin.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // render() lays the document out again for this page height.
    if (!document.render(writer)) {
        fail(error, cannotWrite(path));
        return false;
    }
    // QPdfWriter reports no write error of its own: check that the file is there.
    if (QFileInfo(path).size() <= 0) {
        fail(error, cannotWrite(path));
        return false;
    }
    return true;
}

#ifdef TILVAR_HAVE_XLSX
bool xlsxAvailable() {
    return true;
}

bool toXlsx(const ReportTemplate& tpl, const ReportTable& rows, const QString& path,
            QString* error) {
    const QList<Resolved> cols = resolve(tpl, rows);
    // A sheet holds 1,048,576 rows and the first holds the captions, so at most 1,048,575 data
    // rows fit.
    if (rows.rowCount() >= 1048576) {
        fail(error, QStringLiteral("O relatório tem linhas demais para uma planilha."));
        return false;
    }
    // Any existing file at path is removed before anything is written, so it is gone even if
    // writing then fails.
    QFile::remove(path);
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb) {
        fail(error, cannotWrite(path));
        return false;
    }
    // Sheet names: at most 31 characters, none of []:*?/\.
    QString sheet = tpl.name.isEmpty() ? QStringLiteral("Relatorio") : tpl.name;
    // Each forbidden character becomes a blank, and the name is then cut to 31 characters.
    for (QChar c : QStringLiteral("[]:*?/\\"))
        sheet.replace(c, u' ');
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.left(31).toUtf8().constData());
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* money = workbook_add_format(wb);
    // These are spreadsheet number codes; in "hh:mm:ss" the mm after hours means minutes.
    format_set_num_format(money, "#,##0.00");
    lxw_format* integer = workbook_add_format(wb);
    format_set_num_format(integer, "0");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* dateTime = workbook_add_format(wb);
    format_set_num_format(dateTime, "dd/mm/yyyy hh:mm:ss");

    for (int c = 0; c < cols.size(); ++c) {
        const Resolved& col = cols[c];
        worksheet_write_string(ws, 0, lxw_col_t(c), col.caption.toUtf8().constData(), bold);
        // Width is in characters: the caption plus two, at least 10. Dates with times get at least
        // 20 and text at least 16.
        double width = std::max<double>(col.caption.size() + 2, 10);
        if (col.kind == Kind::DateTime)
            width = std::max(width, 20.0);
        else if (col.kind == Kind::Text)
            width = std::max(width, 16.0);
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), width, nullptr);
    }
    // Keeps the caption row in view while scrolling.
    worksheet_freeze_panes(ws, 1, 0);

    for (int r = 0; r < rows.rowCount(); ++r) {
        const lxw_row_t xr = lxw_row_t(r + 1);
        for (int c = 0; c < cols.size(); ++c) {
            const Resolved& col = cols[c];
            // Columns missing from the rows and null cells stay blank.
            if (col.column < 0)
                continue;
            const QVariant v = rows.value(r, col.column);
            if (isNull(v))
                continue;
            const lxw_col_t xc = lxw_col_t(c);
            switch (col.kind) {
            case Kind::Integer:
                worksheet_write_number(ws, xr, xc, v.toDouble(), integer);
                break;
            case Kind::Money:
                worksheet_write_number(ws, xr, xc, v.toDouble(), money);
                break;
            case Kind::Number:
                worksheet_write_number(ws, xr, xc, v.toDouble(), nullptr);
                break;
            case Kind::Date:
            case Kind::DateTime: {
                const QDateTime dt = v.toDateTime();
                // A value that does not convert to a valid date leaves the cell blank.
                if (!dt.isValid())
                    break;
                // A Date column drops the time; seconds are whole, so milliseconds are lost.
                lxw_datetime x{dt.date().year(),
                               dt.date().month(),
                               dt.date().day(),
                               col.kind == Kind::Date ? 0 : dt.time().hour(),
                               col.kind == Kind::Date ? 0 : dt.time().minute(),
                               col.kind == Kind::Date ? 0.0 : double(dt.time().second())};
                worksheet_write_datetime(ws, xr, xc, &x, col.kind == Kind::Date ? date : dateTime);
                break;
            }
            case Kind::Text:
            case Kind::Auto:
                worksheet_write_string(
                    ws, xr, xc,
                    ReportDocument::formatValue(v, rows.kind(col.column), {}).toUtf8().constData(),
                    nullptr);
                break;
            }
        }
    }
    // The file is written here, and the library's error text is added to the message.
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR) {
        fail(error, cannotWrite(path) + QStringLiteral(" (") + QString::fromUtf8(lxw_strerror(e)) +
                        QStringLiteral(")"));
        return false;
    }
    return true;
}
#else
bool xlsxAvailable() {
    return false;
}

bool toXlsx(const ReportTemplate&, const ReportTable&, const QString&, QString* error) {
    fail(error, QStringLiteral("Exportação para Excel indisponível nesta instalação."));
    return false;
}
#endif

QByteArray toCsvBytes(const ReportTemplate& tpl, const ReportTable& rows) {
    const QList<Resolved> cols = resolve(tpl, rows);
    QByteArray out;
    QStringList line;
    for (const Resolved& c : cols)
        line << quoted(c.caption);
    // Every line, captions included, is encoded to CP1252 and ends in CRLF.
    out += codepage::encode(line.join(u';'), CodePage::CP1252) + "\r\n";
    for (int r = 0; r < rows.rowCount(); ++r) {
        line.clear();
        for (const Resolved& c : cols)
            line << (c.column < 0
                         ? QString()
                         : quoted(csvValue(rows.value(r, c.column), rows, c.column, c.kind)));
        out += codepage::encode(line.join(u';'), CodePage::CP1252) + "\r\n";
    }
    return out;
}

bool toCsv(const ReportTemplate& tpl, const ReportTable& rows, const QString& path,
           QString* error) {
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and commit() replaces the target, so a failed export
    // leaves any earlier file untouched.
    if (!f.open(QIODevice::WriteOnly) || f.write(toCsvBytes(tpl, rows)) < 0 || !f.commit()) {
        fail(error, cannotWrite(path));
        return false;
    }
    return true;
}

} // namespace reportexport
