#include "platform/TDateTime.h"

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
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
    return fromDateAndMs(d, t.isValid() ? t.msecsSinceStartOfDay() : 0);
}

TDateTime TDateTime::fromDateAndMs(const QDate& d, double msOfDay)
{
    if (!d.isValid())
        return {};
    const double day = static_cast<double>(kEpoch.daysTo(d));
    const double frac = msOfDay / kMsPerDay;
    return TDateTime(day < 0 ? day - frac : day + frac);
}

TDateTime TDateTime::encode(int y, int m, int d, int hh, int mm, int ss, int ms)
{
    return fromDateAndTime(QDate(y, m, d), QTime(hh, mm, ss, ms));
}

void TDateTime::decodeMs(QDate* date, qint64* msOfDay) const
{
    const double whole = std::trunc(m_days);
    qint64 ms = std::llround(std::fabs(m_days - whole) * kMsPerDay);
    QDate d = kEpoch.addDays(static_cast<qint64>(whole));
    if (ms >= 86400000) {
        d = d.addDays(1);
        ms = 0;
    }
    if (date)
        *date = d;
    if (msOfDay)
        *msOfDay = ms;
}

void TDateTime::decode(QDate* date, QTime* time) const
{
    qint64 ms = 0;
    decodeMs(date, &ms);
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
