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
    return fromDateAndTime(dt.date(), dt.time());
}

TDateTime TDateTime::fromDateAndTime(const QDate& d, const QTime& t)
{
    if (!d.isValid())
        return {};
    const double day = static_cast<double>(kEpoch.daysTo(d));
    const double frac = t.isValid() ? t.msecsSinceStartOfDay() / kMsPerDay : 0.0;
    // Before the epoch the fraction counts away from zero (Delphi's convention).
    return TDateTime(day < 0 ? day - frac : day + frac);
}

TDateTime TDateTime::encode(int y, int m, int d, int hh, int mm, int ss, int ms)
{
    return fromDateAndTime(QDate(y, m, d), QTime(hh, mm, ss, ms));
}

void TDateTime::decode(QDate* date, QTime* time) const
{
    const double whole = std::trunc(m_days);
    const double frac = std::fabs(m_days - whole);
    qint64 ms = std::llround(frac * kMsPerDay);
    QDate d = kEpoch.addDays(static_cast<qint64>(whole));
    if (ms >= 86400000) {
        d = d.addDays(1);
        ms = 0;
    }
    if (date)
        *date = d;
    if (time)
        *time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

QTime TDateTime::time() const
{
    QTime t;
    decode(nullptr, &t);
    return t;
}

QDate TDateTime::date() const { return kEpoch.addDays(static_cast<qint64>(std::trunc(m_days))); }

TDateTime TDateTime::dateOnly() const { return TDateTime(std::trunc(m_days)); }

QDateTime TDateTime::toQDateTime() const
{
    QDate d;
    QTime t;
    decode(&d, &t);
    return QDateTime(d, t);
}
