/*
 * Formats the text of the 48-column printed documents: padding and centring to a column width,
 * money with decimal comma and thousands point, dates, and the company heading. Both money
 * overloads reduce their value to a sign and a count of hundredths, and formatHundredths builds
 * the text from that. companyBlock centres three lines, and documentHeader wraps them in the blank
 * lines and printer tags that open each document.
 */
#include "pos/ReceiptLayout.h"

#include "platform/Currency.h"

#include <QDateTime>

#include <cmath>
#include <cstdlib>

namespace {

// Digits of |value| in hundredths -> "1.234,50" with the sign in front.
QString formatHundredths(bool negative, unsigned long long hundredths) {
    const QString integer = QString::number(hundredths / 100);
    QString grouped;
    const qsizetype n = integer.size();
    // A point goes before a digit when the count of digits after it is a multiple of three. For
    // "1234", n is 4, and at i = 1 three digits remain, so the result is "1.234".
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            grouped.append(QLatin1Char('.'));
        grouped.append(integer.at(i));
    }
    const unsigned cents = unsigned(hundredths % 100);
    // A value that rounds to zero loses its sign, so -0.001 prints as "0,00" and never "-0,00".
    QString out = (negative && hundredths != 0) ? QStringLiteral("-") : QString();
    out += grouped + QLatin1Char(',') + QLatin1Char(char('0' + cents / 10)) +
           QLatin1Char(char('0' + cents % 10));
    return out;
}

} // namespace

namespace ReceiptLayout {

QString centred(const QString& text, int width) {
    if (text.size() >= width)
        return text.left(width);
    // For an 8-character text at width 48, 20 blanks go in front and padRight adds 20 after.
    const qsizetype front = (width - text.size()) / 2;
    return padRight(QString(front, QLatin1Char(' ')) + text, width);
}

QString padRight(const QString& text, int width) {
    if (text.size() >= width)
        return text.left(width);
    return text + QString(width - text.size(), QLatin1Char(' '));
}

QString padLeft(const QString& text, int width) {
    if (text.size() >= width)
        return text.left(width);
    return QString(width - text.size(), QLatin1Char(' ')) + text;
}

QString money(double value) {
    if (!std::isfinite(value))
        return QStringLiteral("0,00");
    // The shortest decimal text of the double is what the user typed or the server sent; round
    // that half away from zero, as the mask does, not the binary value's last bits.
    const QString text = QString::number(std::fabs(value), 'f', 6);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    // The text has six decimals, so it always has a dot and at least three fraction digits, and
    // frac.at(2) stays in range. For 0.125 the text is "0.125000": 0 units and 12 hundredths, and
    // the third digit '5' raises that to 13, giving "0,13".
    unsigned long long units = text.left(dot).toULongLong();
    const QString frac = text.mid(dot + 1);
    unsigned long long hundredths = units * 100 + frac.left(2).toULongLong();
    if (frac.at(2) >= QLatin1Char('5'))
        ++hundredths;
    return formatHundredths(value < 0, hundredths);
}

QString money(Currency value) {
    const long long raw = value.raw();
    const unsigned long long mag = raw < 0 ? 0ULL - static_cast<unsigned long long>(raw)
                                           : static_cast<unsigned long long>(raw);
    // Adding 50 before dividing by 100 rounds half up to hundredths. For raw 123456 this gives
    // 1235, printed as "12,35".
    return formatHundredths(raw < 0, (mag + 50) / 100);
}

QString rule(int width) {
    return QString(width, QLatin1Char('-'));
}

QString dateTime(const QDateTime& moment) {
    return moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QStringList companyBlock(const QString& razaoSocial, const QString& endereco, const QString& numero,
                         const QString& cnpj) {
    return {centred(razaoSocial), centred(endereco + QStringLiteral(", ") + numero),
            centred(QStringLiteral("CNPJ:") + cnpj)};
}

QStringList documentHeader(const QString& razaoSocial, const QString& endereco,
                           const QString& numero, const QString& cnpj) {
    QStringList lines{QString(), QString(), QStringLiteral("</zera>")};
    lines << companyBlock(razaoSocial, endereco, numero, cnpj);
    lines << QStringLiteral("</linha_simples>");
    return lines;
}

} // namespace ReceiptLayout
