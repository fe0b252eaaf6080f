#pragma once
// Money, quantities, rates and percentages: a signed 64-bit count of ten-thousandths,
// the same fixed point the books have always used. Arithmetic is exact; every rounding is
// half to even (banker's rounding) unless a caller asks otherwise.

#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

class Currency {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() = default;
    // Whole units: Currency(5) is 5.0000.
    constexpr Currency(int units) : m_raw(int64_t(units) * Scale) {}
    static constexpr Currency fromRaw(int64_t raw) { Currency c; c.m_raw = raw; return c; }
    static constexpr Currency fromUnits(int64_t units) { return fromRaw(units * Scale); }

    // A double rounded half to even at four decimals (the value a REAL column holds).
    static Currency fromDouble(double v);
    // Plain decimal text: optional blanks, sign, digits, optional "." and digits. Digits
    // beyond the fourth decimal round half to even. Empty or malformed text gives nullopt.
    static std::optional<Currency> parse(const QString &text);
    // Like parse(), but anything unreadable gives zero.
    static Currency fromText(const QString &text);
    // A database or grid value: numbers, numeric text, null (zero).
    static Currency fromVariant(const QVariant &v);

    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / double(Scale); }
    // Whole part, cut towards zero.
    constexpr int64_t wholeUnits() const { return m_raw / Scale; }

    // The plain decimal text the SQL texts use: "1234.5", "0", "-0.3".
    QString toPlainText() const;
    // Fixed decimals, no grouping, "." as decimal mark: toFixed(2) of 3 gives "3.00".
    QString toFixed(int decimals) const;

    // Rounding to n decimals (0..4).
    Currency roundHalfEven(int decimals) const;
    Currency roundHalfAwayFromZero(int decimals) const;
    // Rounds to whole units half to even (VB's CLng / Round of a currency).
    int64_t toLongHalfEven() const;

    constexpr bool isZero() const { return m_raw == 0; }
    constexpr Currency abs() const { return fromRaw(m_raw < 0 ? -m_raw : m_raw); }

    constexpr Currency operator-() const { return fromRaw(-m_raw); }
    constexpr Currency operator+(Currency o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr Currency operator-(Currency o) const { return fromRaw(m_raw - o.m_raw); }
    Currency &operator+=(Currency o) { m_raw += o.m_raw; return *this; }
    Currency &operator-=(Currency o) { m_raw -= o.m_raw; return *this; }
    // Product of two values, rounded half to even at four decimals.
    Currency operator*(Currency o) const;
    Currency &operator*=(Currency o) { return *this = *this * o; }
    // Quotient, rounded half to even at four decimals. Division by zero gives zero.
    Currency operator/(Currency o) const;
    Currency &operator/=(Currency o) { return *this = *this / o; }

    // this * pct / 100, rounded half to even at the given decimals (4 keeps the full value).
    Currency percent(Currency pct, int decimals = 4) const;
    // a * b / c with one rounding at the end, half to even at the given decimals (0..4).
    // c = 0 gives zero.
    static Currency mulDiv(Currency a, Currency b, Currency c, int decimals = 4);

    constexpr auto operator<=>(const Currency &) const = default;

private:
    int64_t m_raw = 0;
};

Q_DECLARE_METATYPE(Currency)
