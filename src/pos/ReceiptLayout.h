#pragma once

#include <QString>
#include <QStringList>

class Currency;
class QDateTime;

// Text helpers for the 48-column printed documents (receipt, withdrawal voucher, closing summary).
// Widths count characters; tags inside a text would count too, so pad plain text only.
namespace ReceiptLayout {

constexpr int Columns = 48;

// Shorter than width: floor((width - length) / 2) blanks in front, then blanks on the right up
// to width. Otherwise the first width characters.
QString centred(const QString& text, int width = Columns);

// A column of width n: blanks on the right up to n, or the first n characters when longer.
QString padRight(const QString& text, int width);

// Right-aligned column: blanks on the left up to n, or the first n characters when longer.
QString padLeft(const QString& text, int width);

// "#,###,##0.00" with decimal comma and thousands point whatever the system's settings:
// 1234.5 -> "1.234,50", -20 -> "-20,00", 0 -> "0,00". Rounds half away from zero.
QString money(double value);
QString money(Currency value);

// A rule across the paper as text (the printer draws "</linha_simples>" the same way).
QString rule(int width = Columns);

// Date and time as the Brazilian short date and long time: "dd/MM/yyyy hh:mm:ss".
QString dateTime(const QDateTime& moment);

// The three centred company lines: name; address and number joined by ", "; "CNPJ:" + CNPJ.
QStringList companyBlock(const QString& razaoSocial, const QString& endereco, const QString& numero,
                         const QString& cnpj);

// The opening of every document: two empty lines, "</zera>", the company block and
// "</linha_simples>" (7 lines).
QStringList documentHeader(const QString& razaoSocial, const QString& endereco,
                           const QString& numero, const QString& cnpj);

} // namespace ReceiptLayout
