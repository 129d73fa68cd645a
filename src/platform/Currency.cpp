#include "platform/Currency.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {
__extension__ typedef __int128 int128; // 64-bit overflow checks while parsing
}

Currency Currency::fromDouble(double value)
{
    const double scaled = value * 10000.0;
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
        throw std::invalid_argument("valor monetário fora do intervalo");
    return fromRaw(static_cast<int64_t>(std::nearbyint(scaled))); // default rounding mode: ties to even
}

bool Currency::parse(const QString& text, Currency* out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    int i = 0;
    bool neg = false;
    if (t[0] == u'-' || t[0] == u'+') {
        neg = t[0] == u'-';
        ++i;
    }
    int128 intPart = 0;
    int digits = 0;
    for (; i < t.size() && t[i].isDigit(); ++i, ++digits) {
        intPart = intPart * 10 + (t[i].unicode() - u'0');
        if (intPart > std::numeric_limits<int64_t>::max())
            return false;
    }
    int64_t frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    if (i < t.size() && t[i] == u'.') {
        ++i;
        for (; i < t.size() && t[i].isDigit(); ++i, ++digits) {
            const int d = t[i].unicode() - u'0';
            if (fracDigits < 4) {
                frac = frac * 10 + d;
                ++fracDigits;
            } else if (fracDigits == 4) {
                roundUp = d >= 5; // the server never sends more than four decimals
                ++fracDigits;
            }
        }
    }
    if (i != t.size() || digits == 0)
        return false;
    for (int k = std::min(fracDigits, 4); k < 4; ++k)
        frac *= 10;
    int128 raw = intPart * 10000 + frac + (roundUp ? 1 : 0);
    if (raw > std::numeric_limits<int64_t>::max())
        return false;
    if (out)
        *out = fromRaw(neg ? -static_cast<int64_t>(raw) : static_cast<int64_t>(raw));
    return true;
}

Currency Currency::fromDecimalText(const QString& text)
{
    Currency c;
    if (!parse(text, &c))
        throw std::invalid_argument("'" + text.toStdString() + "' não é um valor monetário válido");
    return c;
}

QString Currency::toDecimalText() const
{
    const bool neg = m_raw < 0;
    const uint64_t a = neg ? uint64_t(0) - static_cast<uint64_t>(m_raw) : static_cast<uint64_t>(m_raw);
    return QStringLiteral("%1%2.%3")
        .arg(neg ? QStringLiteral("-") : QString())
        .arg(a / 10000)
        .arg(a % 10000, 4, 10, QLatin1Char('0'));
}
