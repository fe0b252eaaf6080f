#pragma once
// Money, quantities, rates and percentages: a signed 64-bit count of ten-thousandths,
// the same fixed point the books have always used. Arithmetic is exact; every rounding is
// half to even (banker's rounding) unless a caller asks otherwise.
//
// The range is -922,337,203,685,477.5807 to +922,337,203,685,477.5807. A result beyond it is
// not wrapped round: it is the overflow state. Like a NaN, the overflow state carries through
// every later operation (anything computed from it is the overflow state again), so a caller
// works out a whole line or total and asks isOverflow() once at the end. Its texts read
// "Overflow" (never a number, so it cannot pass for a figure in an SQL text or a grid cell,
// and reading that text back gives the overflow state again), its double is NaN, and it
// orders after every number.

#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

class Currency {
public:
    static constexpr int64_t Scale = 10000;
    // The largest magnitude in ten-thousandths; the smallest value is its negative.
    static constexpr int64_t MaxRaw = std::numeric_limits<int64_t>::max();
    // The text of the overflow state.
    static QString overflowText() { return QStringLiteral("Overflow"); }

    constexpr Currency() = default;
    // Whole units: Currency(5) is 5.0000.
    constexpr Currency(int units) : m_raw(int64_t(units) * Scale) {}
    // Ten-thousandths as they stand; std::numeric_limits<int64_t>::min() is the overflow state.
    static constexpr Currency fromRaw(int64_t raw) { Currency c; c.m_raw = raw; return c; }
    // Whole units; beyond the range gives the overflow state.
    static constexpr Currency fromUnits(int64_t units)
    {
        constexpr int64_t limit = MaxRaw / Scale;
        return (units > limit || units < -limit) ? overflow() : fromRaw(units * Scale);
    }
    static constexpr Currency overflow() { return fromRaw(kOverflowRaw); }
    static constexpr Currency maxValue() { return fromRaw(MaxRaw); }
    static constexpr Currency minValue() { return fromRaw(-MaxRaw); }

    // A double rounded half to even at four decimals (the value a REAL column holds). A double
    // beyond the range, an infinity or a NaN gives the overflow state.
    static Currency fromDouble(double v);
    // Plain decimal text: optional blanks, sign, digits, optional "." and digits, optional
    // exponent. Digits beyond the fourth decimal round half to even. A number beyond the range,
    // or the overflow state's own text, gives the overflow state; empty or malformed text
    // gives nullopt.
    static std::optional<Currency> parse(const QString &text);
    // Like parse(), but anything unreadable gives zero.
    static Currency fromText(const QString &text);
    // A database or grid value: numbers, numeric text, null (zero).
    static Currency fromVariant(const QVariant &v);

    constexpr bool isOverflow() const { return m_raw == kOverflowRaw; }

    constexpr int64_t raw() const { return m_raw; }
    // NaN for the overflow state.
    double toDouble() const
    {
        return isOverflow() ? std::numeric_limits<double>::quiet_NaN() : double(m_raw) / double(Scale);
    }
    // Whole part, cut towards zero; std::numeric_limits<int64_t>::min() for the overflow state.
    constexpr int64_t wholeUnits() const { return isOverflow() ? kOverflowRaw : m_raw / Scale; }

    // The plain decimal text the SQL texts use: "1234.5", "0", "-0.3".
    QString toPlainText() const;
    // The same text appended to a byte string (for texts built without QString).
    void appendPlainText(std::string &out) const;
    // Fixed decimals, no grouping, "." as decimal mark: toFixed(2) of 3 gives "3.00". The
    // rounding may carry a value at the edge of the range one unit past it: the text still
    // shows it exactly.
    QString toFixed(int decimals) const;

    // Rounding to n decimals (0..4); a result beyond the range is the overflow state.
    Currency roundHalfEven(int decimals) const;
    Currency roundHalfAwayFromZero(int decimals) const;
    // Rounds to whole units half to even (VB's CLng / Round of a currency);
    // std::numeric_limits<int64_t>::min() for the overflow state.
    int64_t toLongHalfEven() const;
    // The same rounding, for a 32-bit whole number: nullopt when the value (or the overflow
    // state) does not fit.
    std::optional<int> toIntHalfEven() const;

    constexpr bool isZero() const { return m_raw == 0; }
    constexpr Currency abs() const { return isOverflow() ? overflow() : fromRaw(m_raw < 0 ? -m_raw : m_raw); }

    constexpr Currency operator-() const { return isOverflow() ? overflow() : fromRaw(-m_raw); }
    constexpr Currency operator+(Currency o) const
    {
        int64_t r = 0;
        if (isOverflow() || o.isOverflow() || __builtin_add_overflow(m_raw, o.m_raw, &r)) { return overflow(); }
        return fromRaw(r);   // a sum of exactly the lowest int64 is the overflow state too
    }
    constexpr Currency operator-(Currency o) const
    {
        int64_t r = 0;
        if (isOverflow() || o.isOverflow() || __builtin_sub_overflow(m_raw, o.m_raw, &r)) { return overflow(); }
        return fromRaw(r);
    }
    Currency &operator+=(Currency o) { return *this = *this + o; }
    Currency &operator-=(Currency o) { return *this = *this - o; }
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

    constexpr bool operator==(const Currency &) const = default;
    // Numbers by value; the overflow state after every number (equal to itself).
    constexpr std::strong_ordering operator<=>(const Currency &o) const
    {
        if (isOverflow() || o.isOverflow()) { return isOverflow() <=> o.isOverflow(); }
        return m_raw <=> o.m_raw;
    }

private:
    static constexpr int64_t kOverflowRaw = std::numeric_limits<int64_t>::min();
    int64_t m_raw = 0;
};

Q_DECLARE_METATYPE(Currency)
