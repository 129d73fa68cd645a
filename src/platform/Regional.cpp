/*
 * Formats and parses numbers, dates and times with the separators in regional and Portuguese error
 * messages. Numbers pass through Decimal, a sign, a digit string and an exponent, so rounding and
 * padding work on decimal digits rather than binary fractions; a format pattern is read into a
 * NumberPattern, and the value is rounded to its places, padded and grouped. Parsing scans the
 * text strictly into parts before converting; each throwing strTo… function wraps its try variant
 * and raises std::invalid_argument naming the text. Dates and times go through QDate and QTime
 * into TDateTime.
 */
#include "platform/Regional.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

// A decimal number as 0.d1d2d3... x 10^exp; no leading or trailing zeros in digits, empty for 0.
struct Decimal {
    // Sign kept apart; digits hold the magnitude only.
    bool negative = false;
    std::string digits;
    // Places the point: 12.5 is digits "125" with exp 2 (0.125 × 10²), 0.05 is "5" with exp -1.
    int exp = 0;

    bool isZero() const { return digits.empty(); }

    // Trailing zeros do not change the value and leading ones only shift the point: "0012" with
    // exp 4 becomes "12" with exp 2, both 12. All zeros becomes the canonical zero, never
    // negative.
    void normalise()
    {
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        size_t lead = 0;
        while (lead < digits.size() && digits[lead] == '0')
            ++lead;
        if (lead) {
            digits.erase(0, lead);
            exp -= static_cast<int>(lead);
        }
        if (digits.empty()) {
            negative = false;
            exp = 0;
        }
    }

    // Rounds to `decimals` places after the decimal point, half away from zero.
    void roundTo(int decimals)
    {
        if (isZero())
            return;
        // keep is the count of digits that stay: 12.345 ("12345", exp 2) to 2 places keeps 4, and
        // the dropped '5' rounds "1234" up to "1235", i.e. 12.35.
        const int keep = exp + decimals;
        if (keep >= static_cast<int>(digits.size()))
            return;
        // The first kept place lies before the first digit, so the value is under half a unit of
        // the last place and becomes zero: 0.0004 to 2 places has keep -1.
        if (keep < 0) {
            digits.clear();
            normalise();
            return;
        }
        // Only the first dropped digit decides, and the magnitude is rounded, so -2.5 to 0 places
        // gives -3.
        const bool up = digits[static_cast<size_t>(keep)] >= '5';
        digits.resize(static_cast<size_t>(keep));
        if (up) {
            int i = keep - 1;
            // Carry through nines: 9.995 to 2 places turns "999" into "000", then a leading '1'
            // with exp 2 gives "1000", normalised to 10. With keep 0, 0.005 to 2 places rounds the
            // empty string up to "1" with exp -1, i.e. 0.01.
            while (i >= 0 && digits[static_cast<size_t>(i)] == '9') {
                digits[static_cast<size_t>(i)] = '0';
                --i;
            }
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++exp;
            } else {
                ++digits[static_cast<size_t>(i)];
            }
        }
        normalise();
    }

    // Digits before the point, zero-filled when exp reaches past them: "12" with exp 4 gives
    // "1200"; empty for values below 1.
    std::string integerDigits() const
    {
        if (exp <= 0)
            return {};
        const size_t n = static_cast<size_t>(exp);
        std::string s = digits.substr(0, std::min(n, digits.size()));
        if (s.size() < n)
            s.append(n - s.size(), '0');
        return s;
    }

    // Digits after the point, led by zeros when exp is negative: "5" with exp -1 gives "05".
    std::string fractionDigits() const
    {
        const int len = static_cast<int>(digits.size());
        if (exp >= len)
            return {};
        if (exp >= 0)
            return digits.substr(static_cast<size_t>(exp));
        return std::string(static_cast<size_t>(-exp), '0') + digits;
    }
};

// A finite double taken to `precision` significant digits (correctly rounded by the C library).
Decimal decimalFromDouble(double value, int precision = 15)
{
    // NaN and infinities come back as zero too; callers that must show them check first.
    Decimal d;
    if (value == 0.0 || !std::isfinite(value))
        return d;
    d.negative = value < 0;
    char buf[64];
    // "%.*e" with precision - 1 decimals gives exactly `precision` significant digits, e.g. 0.1
    // becomes "1.00000000000000e-01"; the mantissa digits are gathered, the exponent plus one fits
    // the 0.d form, and normalise leaves "1" with exp 0. Binary noise past fifteen digits is
    // dropped.
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(value));
    const std::string s(buf);
    const size_t e = s.find('e');
    for (size_t i = 0; i < e; ++i)
        if (s[i] >= '0' && s[i] <= '9')
            d.digits.push_back(s[i]);
    d.exp = std::stoi(s.substr(e + 1)) + 1;
    d.normalise();
    return d;
}

Decimal decimalFromCurrency(Currency c)
{
    Decimal d;
    const int64_t raw = c.raw();
    d.negative = raw < 0;
    // Negated in unsigned arithmetic so the most negative raw value does not overflow.
    const uint64_t a = d.negative ? uint64_t(0) - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
    d.digits = std::to_string(a);
    // raw holds the value times 10⁴: raw 12345 gives "12345" with exp 1, i.e. 1.2345.
    d.exp = static_cast<int>(d.digits.size()) - 4;
    d.normalise();
    return d;
}

// A number format read by parsePattern: prefix and suffix are the literal text around the number
// characters, intZeros the '0's before the point, fracZeros the minimum and fracMax the maximum
// fraction digits, thousands whether a ',' came before the point.
struct NumberPattern {
    QString prefix, suffix;
    bool thousands = false;
    int intZeros = 0;
    int fracZeros = 0;
    int fracMax = 0;
};

NumberPattern parsePattern(const QString& pattern)
{
    // "#,##0.00" reads as thousands, intZeros 1, fracZeros 2, fracMax 2; "0.0##" as fracZeros 1,
    // fracMax 3. Quoted text is literal, an unclosed quote takes the rest of the pattern, and
    // other characters go to the prefix before the first number character and to the suffix after
    // it.
    NumberPattern p;
    bool seenNumber = false, seenPoint = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            const QString lit = pattern.mid(i + 1, end < 0 ? -1 : end - i - 1);
            (seenNumber ? p.suffix : p.prefix) += lit;
            if (end < 0)
                break;
            i = end;
            continue;
        }
        if (c == u'#' || c == u'0' || c == u',' || c == u'.') {
            seenNumber = true;
            if (c == u'.') {
                seenPoint = true;
            } else if (c == u',') {
                if (!seenPoint)
                    p.thousands = true;
            } else if (seenPoint) {
                ++p.fracMax;
                if (c == u'0')
                    p.fracZeros = p.fracMax; // zeros up to the last '0' are required
            } else if (c == u'0') {
                ++p.intZeros;
            }
            continue;
        }
        (seenNumber ? p.suffix : p.prefix) += c;
    }
    return p;
}

// A separator goes before each digit that has a multiple of three digits after it: "1234567" reads
// 1, 234, 567 joined by kThousandSeparator.
QString group(const std::string& intDigits)
{
    QString out;
    const int n = static_cast<int>(intDigits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += regional::kThousandSeparator;
        out += QLatin1Char(intDigits[static_cast<size_t>(i)]);
    }
    return out;
}

QString applyPattern(Decimal d, const QString& pattern)
{
    const NumberPattern p = parsePattern(pattern);
    // Rounding first lets a carry reach the integer digits before they are padded or grouped.
    d.roundTo(p.fracMax);
    std::string intDigits = d.integerDigits();
    // Values below 1 have no integer digits, so "0.00" puts a '0' there while "#.##" leaves it
    // empty.
    if (static_cast<int>(intDigits.size()) < p.intZeros)
        intDigits.insert(0, static_cast<size_t>(p.intZeros) - intDigits.size(), '0');
    std::string frac = d.fractionDigits();
    if (static_cast<int>(frac.size()) < p.fracZeros)
        frac.append(static_cast<size_t>(p.fracZeros) - frac.size(), '0');
    QString out;
    // A value that rounded to zero shows no sign; the sign goes before the prefix.
    if (d.negative && !d.isZero())
        out += u'-';
    out += p.prefix;
    out += p.thousands ? group(intDigits) : QString::fromLatin1(intDigits);
    // With fracZeros 0 and nothing left after rounding, the separator is left out too.
    if (!frac.empty()) {
        out += regional::kDecimalSeparator;
        out += QString::fromLatin1(frac);
    }
    out += p.suffix;
    return out;
}

QString plainText(const Decimal& d)
{
    // All significant digits, no grouping, at least one integer digit: 0.05 shows as 0, separator,
    // 05.
    if (d.isZero())
        return QStringLiteral("0");
    std::string intDigits = d.integerDigits();
    if (intDigits.empty())
        intDigits = "0";
    const std::string frac = d.fractionDigits();
    QString out = d.negative ? QStringLiteral("-") : QString();
    out += QString::fromLatin1(intDigits);
    if (!frac.empty())
        out += regional::kDecimalSeparator + QString::fromLatin1(frac);
    return out;
}

[[noreturn]] void fail(const char* format, const QString& text)
{
    // %1 in the Portuguese message receives the rejected text.
    throw std::invalid_argument(QString::fromUtf8(format).arg(text).toStdString());
}

const char* const kInvalidFloat = "'%1' não é um valor de ponto flutuante válido";
const char* const kInvalidInteger = "'%1' não é um valor inteiro válido";
const char* const kInvalidDate = "'%1' não é uma data válida";
const char* const kInvalidDateTime = "'%1' não é uma data e hora válida";
const char* const kInvalidTime = "'%1' não é um horário válido";

// The number syntax of StrToFloat, split into its parts. Returns false on malformed text.
struct NumberText {
    // Filled by scanNumber; with no digits before the separator intDigits stays empty.
    bool negative = false;
    std::string intDigits, fracDigits;
    bool hasExponent = false;
    int exponent = 0;
};

bool scanNumber(const QString& text, NumberText* n)
{
    // Accepts an optional sign, digits with an optional kDecimalSeparator (digits may be missing
    // on one side but not both), an optional exponent, and blanks around; "1e3" passes, while a
    // lone separator, "e5", "1e" or text after the number fail.
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        n->negative = t[i] == u'-';
        ++i;
    }
    auto isDigit = [&](qsizetype k) { return k < t.size() && t[k] >= u'0' && t[k] <= u'9'; };
    while (isDigit(i))
        n->intDigits.push_back(static_cast<char>(t[i++].unicode()));
    if (i < t.size() && t[i] == regional::kDecimalSeparator) {
        ++i;
        while (isDigit(i))
            n->fracDigits.push_back(static_cast<char>(t[i++].unicode()));
    }
    if (n->intDigits.empty() && n->fracDigits.empty())
        return false;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        bool negExp = false;
        if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
            negExp = t[i] == u'-';
            ++i;
        }
        if (!isDigit(i))
            return false;
        long e = 0;
        while (isDigit(i)) {
            // Capping at 100000 keeps e within int; such an exponent already overflows or
            // underflows a double.
            e = std::min<long>(e * 10 + (t[i++].unicode() - u'0'), 100000);
        }
        n->hasExponent = true;
        n->exponent = static_cast<int>(negExp ? -e : e);
    }
    return i == t.size();
}

bool parseDouble(const QString& text, double* out)
{
    NumberText n;
    if (!scanNumber(text, &n))
        return false;
    // Rebuilt with '.' and 'e' so std::from_chars, which ignores locale, reads it whatever
    // kDecimalSeparator is.
    std::string s = n.negative ? "-" : "";
    s += n.intDigits.empty() ? "0" : n.intDigits;
    if (!n.fracDigits.empty())
        s += "." + n.fracDigits;
    if (n.hasExponent)
        s += "e" + std::to_string(n.exponent);
    double v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // Out of range with a negative exponent is a value too small, e.g. "1e-400", returned as a
    // signed zero.
    if (r.ec == std::errc::result_out_of_range) {
        // Underflow reads as zero, overflow is not a number.
        if (n.hasExponent && n.exponent < 0) {
            if (out)
                *out = n.negative ? -0.0 : 0.0;
            return true;
        }
        return false;
    }
    // Partial reads and non-finite results are rejected.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
        return false;
    if (out)
        *out = v;
    return true;
}

bool parseInt64(const QString& text, int64_t min, int64_t max, int64_t* out)
{
    // Only an optional sign and ASCII digits after trimming; the sign chooses whether min or max
    // bounds the magnitude.
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        neg = t[i] == u'-';
        ++i;
    }
    if (i == t.size())
        return false;
    // Magnitude limit of the sign's side: |min| = max + 1 for two's complement.
    const uint64_t limit = neg ? uint64_t(0) - static_cast<uint64_t>(min) : static_cast<uint64_t>(max);
    uint64_t v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < u'0' || t[i] > u'9')
            return false;
        const unsigned d = t[i].unicode() - u'0';
        // v * 10 + d <= limit, rearranged to avoid overflow: for int, "2147483648" fails at its
        // last digit while "-2147483648" passes because its limit is one larger.
        if (v > (limit - d) / 10)
            return false;
        v = v * 10 + d;
    }
    if (out)
        *out = neg ? static_cast<int64_t>(uint64_t(0) - v) : static_cast<int64_t>(v);
    return true;
}

// Reads 1..maxDigits digits at pos; returns -1 when there are none.
int scanDigits(const QString& t, qsizetype& pos, int maxDigits, int* count = nullptr)
{
    // maxDigits stops the read, so "123/4" gives day 12 and then fails on '3' where the separator
    // must be.
    int v = 0, n = 0;
    while (pos < t.size() && n < maxDigits && t[pos] >= u'0' && t[pos] <= u'9') {
        v = v * 10 + (t[pos].unicode() - u'0');
        ++pos;
        ++n;
    }
    if (count)
        *count = n;
    return n ? v : -1;
}

void skipBlanks(const QString& t, qsizetype& pos)
{
    while (pos < t.size() && t[pos].isSpace())
        ++pos;
}

bool scanDate(const QString& t, qsizetype& pos, QDate* date)
{
    skipBlanks(t, pos);
    const int day = scanDigits(t, pos, 2);
    if (day < 0 || pos >= t.size() || t[pos] != regional::kDateSeparator)
        return false;
    ++pos;
    const int month = scanDigits(t, pos, 2);
    if (month < 0)
        return false;
    // Without a year part the current year is used.
    int year = QDate::currentDate().year();
    if (pos < t.size() && t[pos] == regional::kDateSeparator) {
        ++pos;
        int yearDigits = 0;
        year = scanDigits(t, pos, 4, &yearDigits);
        if (year < 0)
            return false;
        // One or two year digits take the current century, moved a century later when that falls
        // more than 50 years before the current year; three or four digits are taken as written.
        if (yearDigits <= 2) {
            // Delphi's century rule with its default window of 50 years.
            const int current = QDate::currentDate().year();
            year += current / 100 * 100;
            if (year < current - 50)
                year += 100;
        }
    }
    const QDate d(year, month, day);
    // Year 0 and impossible days such as 31/02 are rejected.
    if (year < 1 || !d.isValid())
        return false;
    *date = d;
    return true;
}

bool scanTime(const QString& t, qsizetype& pos, QTime* time)
{
    skipBlanks(t, pos);
    // Hour and minute of up to two digits each are required; seconds and a fraction after '.' or
    // ',' are optional.
    const int h = scanDigits(t, pos, 2);
    if (h < 0 || pos >= t.size() || t[pos] != regional::kTimeSeparator)
        return false;
    ++pos;
    const int m = scanDigits(t, pos, 2);
    if (m < 0)
        return false;
    int s = 0, ms = 0;
    if (pos < t.size() && t[pos] == regional::kTimeSeparator) {
        ++pos;
        s = scanDigits(t, pos, 2);
        if (s < 0)
            return false;
        if (pos < t.size() && (t[pos] == u'.' || t[pos] == u',')) {
            ++pos;
            int digits = 0;
            ms = scanDigits(t, pos, 3, &digits);
            if (ms < 0)
                return false;
            // Fraction digits scale to milliseconds: "5" gives 500, "25" gives 250.
            for (; digits < 3; ++digits)
                ms *= 10;
        }
    }
    // Rejects 24:00 and minutes or seconds over 59.
    if (!QTime::isValid(h, m, s, ms))
        return false;
    *time = QTime(h, m, s, ms);
    return true;
}

bool parseDate(const QString& text, TDateTime* out)
{
    qsizetype pos = 0;
    QDate d;
    if (!scanDate(text, pos, &d))
        return false;
    skipBlanks(text, pos);
    // Trailing blanks pass, but anything else, a time included, fails.
    if (pos != text.size())
        return false;
    if (out)
        *out = TDateTime::fromDateAndTime(d, QTime(0, 0));
    return true;
}

bool parseDateTime(const QString& text, TDateTime* out)
{
    qsizetype pos = 0;
    QDate d;
    if (!scanDate(text, pos, &d))
        return false;
    skipBlanks(text, pos);
    QTime tm(0, 0);
    // The time part is optional; without it the value is midnight.
    if (pos != text.size()) {
        if (!scanTime(text, pos, &tm))
            return false;
        skipBlanks(text, pos);
        if (pos != text.size())
            return false;
    }
    if (out)
        *out = TDateTime::fromDateAndTime(d, tm);
    return true;
}

bool parseTime(const QString& text, TDateTime* out)
{
    qsizetype pos = 0;
    QTime tm;
    if (!scanTime(text, pos, &tm))
        return false;
    skipBlanks(text, pos);
    if (pos != text.size())
        return false;
    // A time alone is a fraction of a day: 12:00 gives 43200000 / 86400000 = 0.5.
    if (out)
        *out = TDateTime(tm.msecsSinceStartOfDay() / 86400000.0);
    return true;
}

QString pad(int v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); }

} // namespace

QString formatFloat(const QString& pattern, double value)
{
    // Checked here because decimalFromDouble turns NaN and infinities into zero.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (pattern.isEmpty())
        return floatToStr(value);
    return applyPattern(decimalFromDouble(value), pattern);
}

QString formatCurr(const QString& pattern, Currency value)
{
    if (pattern.isEmpty())
        return currToStr(value);
    return applyPattern(decimalFromCurrency(value), pattern);
}

QString quantityText(double value, bool byWeight)
{
    // Rounded to thousandths first, so 2.0004 prints as "2"; whole counts print bare, other counts
    // and every weight with three decimals.
    const double milesimos = std::round(value * 1000.0);
    if (!byWeight && std::fmod(milesimos, 1000.0) == 0.0)
        return QString::number(qint64(milesimos / 1000.0));
    return formatFloat(QStringLiteral("0.000"), milesimos / 1000.0);
}

bool soldByWeight(const QString& unit)
{
    // "kg" and " KG " both match.
    return unit.trimmed().compare(QLatin1String("KG"), Qt::CaseInsensitive) == 0;
}

QString floatToStr(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    const Decimal d = decimalFromDouble(value);
    if (d.isZero())
        return QStringLiteral("0");
    // exp above 15 means 10¹⁵ or more, below -3 means under 0.0001; both use mantissa and E, e.g.
    // 0.00001 ("1", exp -4) gives "1E-5".
    if (d.exp > 15 || d.exp < -3) {
        QString out = d.negative ? QStringLiteral("-") : QString();
        out += QLatin1Char(d.digits[0]);
        if (d.digits.size() > 1)
            out += regional::kDecimalSeparator + QString::fromLatin1(d.digits.substr(1));
        out += u'E';
        out += QString::number(d.exp - 1);
        return out;
    }
    return plainText(d);
}

// Up to four decimals with trailing zeros dropped, e.g. raw 12340 shows 1, separator, 234.
QString currToStr(Currency value) { return plainText(decimalFromCurrency(value)); }

QString formatNumber2n(double value) { return formatFloat(QStringLiteral("#,##0.00"), value); }

double strToFloat(const QString& text)
{
    double v = 0;
    if (!parseDouble(text, &v))
        fail(kInvalidFloat, text);
    return v;
}

bool tryStrToFloat(const QString& text, double* out) { return parseDouble(text, out); }

double strToFloatDef(const QString& text, double fallback)
{
    double v = 0;
    return parseDouble(text, &v) ? v : fallback;
}

bool tryStrToCurr(const QString& text, Currency* out)
{
    // Text with an exponent goes through a double, bounded by 9.2e14 so that times 10⁴ it fits the
    // int64 raw value; plain text is rebuilt with '.' and handed to Currency::parse, keeping its
    // digits out of binary floating point.
    NumberText n;
    if (!scanNumber(text, &n))
        return false;
    if (n.hasExponent) {
        double v = 0;
        if (!parseDouble(text, &v) || std::fabs(v) >= 9.2e14)
            return false;
        if (out)
            *out = Currency::fromDouble(v);
        return true;
    }
    QString s = n.negative ? QStringLiteral("-") : QString();
    s += QString::fromLatin1(n.intDigits.empty() ? "0" : n.intDigits);
    if (!n.fracDigits.empty())
        s += u'.' + QString::fromLatin1(n.fracDigits);
    return Currency::parse(s, out);
}

Currency strToCurr(const QString& text)
{
    Currency c;
    if (!tryStrToCurr(text, &c))
        fail(kInvalidFloat, text);
    return c;
}

bool tryStrToInt(const QString& text, int* out)
{
    int64_t v = 0;
    // The range check in parseInt64 makes the cast below exact.
    if (!parseInt64(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), &v))
        return false;
    if (out)
        *out = static_cast<int>(v);
    return true;
}

int strToInt(const QString& text)
{
    int v = 0;
    if (!tryStrToInt(text, &v))
        fail(kInvalidInteger, text);
    return v;
}

int strToIntDef(const QString& text, int fallback)
{
    int v = 0;
    return tryStrToInt(text, &v) ? v : fallback;
}

bool tryStrToInt64(const QString& text, int64_t* out)
{
    return parseInt64(text, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), out);
}

int64_t strToInt64(const QString& text)
{
    int64_t v = 0;
    if (!tryStrToInt64(text, &v))
        fail(kInvalidInteger, text);
    return v;
}

TDateTime strToDate(const QString& text)
{
    TDateTime v;
    if (!parseDate(text, &v))
        fail(kInvalidDate, text);
    return v;
}

bool tryStrToDate(const QString& text, TDateTime* out) { return parseDate(text, out); }

TDateTime strToDateTime(const QString& text)
{
    TDateTime v;
    if (!parseDateTime(text, &v))
        fail(kInvalidDateTime, text);
    return v;
}

bool tryStrToDateTime(const QString& text, TDateTime* out) { return parseDateTime(text, out); }

TDateTime strToTime(const QString& text)
{
    TDateTime v;
    if (!parseTime(text, &v))
        fail(kInvalidTime, text);
    return v;
}

bool tryStrToTime(const QString& text, TDateTime* out) { return parseTime(text, out); }

QString dateToStr(TDateTime value) { return formatDateTime(QStringLiteral("dd/mm/yyyy"), value); }

QString timeToStr(TDateTime value) { return formatDateTime(QStringLiteral("hh:nn:ss"), value); }

QString dateTimeToStr(TDateTime value)
{
    QDate d;
    QTime t;
    value.decode(&d, &t);
    // Exactly midnight prints the date alone.
    if (t.msecsSinceStartOfDay() == 0)
        return dateToStr(value);
    return formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), value);
}

QString formatDateTime(const QString& pattern, TDateTime value)
{
    QDate d;
    QTime t;
    value.decode(&d, &t);
    QString out;
    bool afterHour = false;
    const qsizetype n = pattern.size();
    // Each iteration consumes a run of one character, case ignored, so "yyyy" or "dd" is handled
    // whole.
    for (qsizetype i = 0; i < n;) {
        const QChar c = pattern[i];
        const QChar lc = c.toLower();
        qsizetype run = 1;
        while (i + run < n && pattern[i + run].toLower() == lc)
            ++run;
        if (c == u'\'' || c == u'"') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            out += pattern.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (lc == u'y') {
            // One or two y's give two digits, three or more give four.
            out += run <= 2 ? pad(d.year() % 100, 2) : pad(d.year(), 4);
        } else if (lc == u'd') {
            out += run >= 2 ? pad(d.day(), 2) : QString::number(d.day());
        } else if (lc == u'm') {
            // "m" is minutes when the last letter run was h, as in "hh:mm", else the month; "n" is
            // always minutes.
            const int v = afterHour ? t.minute() : d.month();
            out += run >= 2 ? pad(v, 2) : QString::number(v);
        } else if (lc == u'h') {
            out += run >= 2 ? pad(t.hour(), 2) : QString::number(t.hour());
        } else if (lc == u'n') {
            out += run >= 2 ? pad(t.minute(), 2) : QString::number(t.minute());
        } else if (lc == u's') {
            out += run >= 2 ? pad(t.second(), 2) : QString::number(t.second());
        } else if (lc == u'z') {
            out += run >= 3 ? pad(t.msec(), 3) : QString::number(t.msec());
        } else if (c == u'/') {
            // '/' and ':' become the regional separators, one per character.
            out += QString(run, regional::kDateSeparator);
        } else if (c == u':') {
            out += QString(run, regional::kTimeSeparator);
        } else {
            out += pattern.mid(i, run);
        }
        // Only letters reset afterHour, so the ':' between "hh" and "mm" keeps it set.
        if (lc.isLetter())
            afterHour = lc == u'h';
        i += run;
    }
    return out;
}

std::optional<QString> formatarNumero(const QString& text)
{
    QString t = text;
    // Thousands separators are dropped before parsing so a grouped number reads back; the result
    // is regrouped with two decimals, or nullopt when the rest is not a number.
    t.remove(regional::kThousandSeparator);
    double v = 0;
    if (!tryStrToFloat(t, &v))
        return std::nullopt;
    return formatFloat(QStringLiteral("#,##0.00"), v);
}

bool installBrazilianLocale()
{
    // The default QLocale changes even when no application exists yet.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    // Owned by the application as parent; deleted here when qtbase_pt_BR is not found in Qt's
    // translations directory, and false is returned with the default locale still set.
    auto* translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qtbase_pt_BR"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    app->installTranslator(translator);
    return true;
}
