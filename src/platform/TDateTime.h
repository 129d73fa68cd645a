#pragma once

#include <QDateTime>

// Day-count date-time: whole days since 1899-12-30 plus the fraction of the day.
// The zero value (1899-12-30 00:00) means "no date". Shop wall-clock time, no time zones.
class TDateTime {
public:
    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double days) : m_days(days) {}
    static TDateTime now();
    static TDateTime today();
    static TDateTime fromQDateTime(const QDateTime& dt); // invalid -> zero
    static TDateTime fromDate(const QDate& d);
    static TDateTime encode(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0, int ms = 0);
    // Straight from the calendar fields, never through a local-time QDateTime (no DST gaps).
    static TDateTime fromDateAndTime(const QDate& d, const QTime& t); // invalid date -> zero

    constexpr double days() const { return m_days; }
    constexpr bool isZero() const { return m_days == 0.0; }
    QDateTime toQDateTime() const; // local wall-clock, no time-zone shift
    QDate date() const;
    QTime time() const; // to the millisecond
    // Date and time of day to the millisecond (a time that rounds up to 24:00 moves to the next day).
    void decode(QDate* date, QTime* time) const;
    void decodeMs(QDate* date, qint64* msOfDay) const;
    // The day plus msOfDay (fractions of a millisecond kept); before the epoch the fraction counts
    // away from zero (Delphi's convention). Invalid date -> zero.
    static TDateTime fromDateAndMs(const QDate& d, double msOfDay);
    static constexpr double kMsPerDay = 86400000.0;
    TDateTime dateOnly() const;

    friend constexpr bool operator==(TDateTime a, TDateTime b) { return a.m_days == b.m_days; }
    friend constexpr auto operator<=>(TDateTime a, TDateTime b) { return a.m_days <=> b.m_days; }

private:
    double m_days = 0.0;
};
