#pragma once

#include <QString>
#include <cstdint>

// Fixed-point money: signed 64-bit count of ten-thousandths of a real.
// Travels to the server as DECIMAL(19,4) text, never through a double.
class Currency {
public:
    constexpr Currency() = default;
    static constexpr Currency fromRaw(int64_t tenThousandths) { Currency c; c.m_raw = tenThousandths; return c; }
    // x 10 000, rounded to nearest, ties to even.
    static Currency fromDouble(double value);
    // Exact parse of "123.4567", "-0.5", "12" (point as decimal separator, as the server sends DECIMAL).
    // Returns false on malformed text or overflow.
    static bool parse(const QString& text, Currency* out);
    static Currency fromDecimalText(const QString& text); // throws std::invalid_argument

    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return static_cast<double>(m_raw) / 10000.0; }
    QString toDecimalText() const; // "123.4567" (always four decimals, '-' for negatives)

    friend constexpr bool operator==(Currency a, Currency b) { return a.m_raw == b.m_raw; }
    friend constexpr auto operator<=>(Currency a, Currency b) { return a.m_raw <=> b.m_raw; }
    constexpr Currency operator+(Currency o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr Currency operator-(Currency o) const { return fromRaw(m_raw - o.m_raw); }
    constexpr Currency operator-() const { return fromRaw(-m_raw); }
    Currency& operator+=(Currency o) { m_raw += o.m_raw; return *this; }
    Currency& operator-=(Currency o) { m_raw -= o.m_raw; return *this; }

private:
    int64_t m_raw = 0;
};
