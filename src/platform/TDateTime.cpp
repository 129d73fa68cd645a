#include "platform/TDateTime.h"

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
} // namespace

TDateTime TDateTime::now() { return fromQDateTime(QDateTime::currentDateTime()); }
TDateTime TDateTime::today() { return fromDate(QDate::currentDate()); }

TDateTime TDateTime::fromDate(const QDate& d)
{
    return d.isValid() ? TDateTime(static_cast<double>(kEpoch.daysTo(d))) : TDateTime();
}

TDateTime TDateTime::fromQDateTime(const QDateTime& dt)
{
    if (!dt.isValid())
        return {};
    const double day = static_cast<double>(kEpoch.daysTo(dt.date()));
    const double frac = dt.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before the epoch the fraction counts away from zero (Delphi's convention).
    return TDateTime(day < 0 ? day - frac : day + frac);
}

TDateTime TDateTime::encode(int y, int m, int d, int hh, int mm, int ss, int ms)
{
    return fromQDateTime(QDateTime(QDate(y, m, d), QTime(hh, mm, ss, ms)));
}

QDate TDateTime::date() const { return kEpoch.addDays(static_cast<qint64>(std::trunc(m_days))); }

TDateTime TDateTime::dateOnly() const { return TDateTime(std::trunc(m_days)); }

QDateTime TDateTime::toQDateTime() const
{
    const double whole = std::trunc(m_days);
    const double frac = std::fabs(m_days - whole);
    const int ms = static_cast<int>(std::llround(frac * kMsPerDay));
    const QDate d = kEpoch.addDays(static_cast<qint64>(whole));
    if (ms >= 86400000)
        return QDateTime(d.addDays(1), QTime(0, 0));
    return QDateTime(d, QTime::fromMSecsSinceStartOfDay(ms));
}
