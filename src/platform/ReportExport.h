#pragma once

#include <QByteArray>
#include <QString>

class ReportDocument;
class ReportTable;
struct ReportTemplate;

// The exports offered by every report preview. Each writes the file at `path` (replacing it)
// and returns false with a message in *error when it cannot.
namespace reportexport {

// The pages as the preview shows them, A4, text kept as text (searchable, copyable).
bool toPdf(ReportDocument& document, const QString& path, QString* error = nullptr);

// A workbook with one sheet: the template's export columns as a bold header row, then one row
// per detail row; numbers as numbers, dates as dates (NULL cells stay blank).
bool toXlsx(const ReportTemplate& tpl, const ReportTable& rows, const QString& path,
            QString* error = nullptr);
bool xlsxAvailable();

// The same rows as text in Windows-1252: ";" between values, CR LF after each line, the header
// line first. Numbers with a decimal comma and no thousands separator ("1234,50"), dates
// dd/mm/yyyy (with hh:nn:ss when the column has time). Line breaks inside a value become blanks;
// a value holding ";" or a quote is quoted; a text beginning with "=", "+", "-" or "@" gets a
// leading apostrophe so a spreadsheet does not run it as a formula.
QByteArray toCsvBytes(const ReportTemplate& tpl, const ReportTable& rows);
bool toCsv(const ReportTemplate& tpl, const ReportTable& rows, const QString& path,
           QString* error = nullptr);

} // namespace reportexport
