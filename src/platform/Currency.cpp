#include "platform/Currency.h"

#include <cmath>
#include <limits>

namespace {

using i128 = __int128;

// n / d rounded half to even; d > 0.
int64_t divHalfEven(i128 n, i128 d)
{
    i128 q = n / d;
    i128 r = n % d;
    if (r < 0) { r = -r; }
    const i128 twice = r * 2;
    const bool negative = (n < 0);
    if (twice > d || (twice == d && (q % 2 != 0))) {
        q += negative ? -1 : 1;
    }
    return int64_t(q);
}

int64_t divHalfAway(i128 n, i128 d)
{
    i128 q = n / d;
    i128 r = n % d;
    if (r < 0) { r = -r; }
    if (r * 2 >= d) {
        q += (n < 0) ? -1 : 1;
    }
    return int64_t(q);
}

constexpr int64_t pow10(int n)
{
    int64_t p = 1;
    while (n-- > 0) { p *= 10; }
    return p;
}

} // namespace

Currency Currency::fromDouble(double v)
{
    if (!std::isfinite(v)) {
        return Currency();
    }
    // Values stored with four decimals or fewer (all money the program writes) sit within a
    // hair of a whole number of ten-thousandths: take that number straight away.
    if (std::fabs(v) < 9.0e11) {
        const double scaled = v * double(Scale);
        const double nearest = std::nearbyint(scaled);
        if (std::fabs(scaled - nearest) < 1e-6) {
            return fromRaw(int64_t(nearest));
        }
    }
    // Go through the shortest decimal text of the double, so that 0.1 + 0.2 style noise
    // (0.30000000000000004) and values like 2.675 (stored as 2.67499999...) round as their
    // decimal form reads.
    const QString text = QString::number(v, 'g', 17);
    const QString shortest = QString::number(v, 'g', std::numeric_limits<double>::digits10);
    // Prefer the 15-digit form when it reads back to the same double (it is the "intended" one).
    if (shortest.toDouble() == v) {
        if (auto c = parse(shortest)) { return *c; }
    }
    if (auto c = parse(text)) { return *c; }
    return Currency();
}

std::optional<Currency> Currency::parse(const QString &input)
{
    const QString t = input.trimmed();
    if (t.isEmpty()) { return std::nullopt; }
    int i = 0;
    bool negative = false;
    if (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')) {
        negative = (t[i] == QLatin1Char('-'));
        ++i;
    }
    i128 whole = 0;
    int wholeDigits = 0;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
        whole = whole * 10 + (t[i].unicode() - '0');
        if (whole > i128(std::numeric_limits<int64_t>::max())) { return std::nullopt; }
        ++i; ++wholeDigits;
    }
    i128 frac = 0;       // first up to 18 fractional digits
    int fracDigits = 0;
    bool extraNonZero = false;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
            if (fracDigits < 18) {
                frac = frac * 10 + (t[i].unicode() - '0');
                ++fracDigits;
            } else if (t[i] != QLatin1Char('0')) {
                extraNonZero = true;
            }
            ++i;
        }
    }
    if (wholeDigits == 0 && fracDigits == 0) { return std::nullopt; }
    int exponent = 0;
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        bool eneg = false;
        if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
            eneg = (t[i] == QLatin1Char('-'));
            ++i;
        }
        int ed = 0;
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
            exponent = exponent * 10 + (t[i].unicode() - '0');
            if (exponent > 40) { return std::nullopt; }
            ++i; ++ed;
        }
        if (ed == 0) { return std::nullopt; }
        if (eneg) { exponent = -exponent; }
    }
    if (i != t.size()) { return std::nullopt; }

    // value = (whole * 10^fracDigits + frac) * 10^(exponent - fracDigits); we need value * 10^4.
    i128 mant = whole;
    for (int k = 0; k < fracDigits; ++k) { mant *= 10; }
    mant += frac;
    int shift = exponent - fracDigits + 4;   // mant * 10^shift is the raw value
    i128 raw;
    if (shift >= 0) {
        raw = mant;
        for (int k = 0; k < shift; ++k) {
            raw *= 10;
            if (raw > i128(std::numeric_limits<int64_t>::max())) { return std::nullopt; }
        }
    } else {
        if (-shift > 36) {
            raw = 0;
        } else {
            i128 d = 1;
            for (int k = 0; k < -shift; ++k) { d *= 10; }
            i128 q = mant / d;
            i128 r = mant % d;
            if (r * 2 > d || (r * 2 == d && (extraNonZero || q % 2 != 0))) { ++q; }
            raw = q;
        }
    }
    if (raw > i128(std::numeric_limits<int64_t>::max())) { return std::nullopt; }
    return fromRaw(negative ? -int64_t(raw) : int64_t(raw));
}

Currency Currency::fromText(const QString &text)
{
    return parse(text).value_or(Currency());
}

Currency Currency::fromVariant(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) { return Currency(); }
    if (v.metaType() == QMetaType::fromType<Currency>()) { return v.value<Currency>(); }
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UShort:
        return fromUnits(v.toLongLong());
    case QMetaType::Bool:
        return fromUnits(v.toBool() ? -1 : 0);
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble());
    default:
        return fromText(v.toString());
    }
}

QString Currency::toPlainText() const
{
    const bool neg = m_raw < 0;
    const uint64_t a = neg ? uint64_t(0) - uint64_t(m_raw) : uint64_t(m_raw);
    QString s = QString::number(a / Scale);
    uint64_t f = a % Scale;
    if (f != 0) {
        QString fs = QString::number(f).rightJustified(4, QLatin1Char('0'));
        while (fs.endsWith(QLatin1Char('0'))) { fs.chop(1); }
        s += QLatin1Char('.') + fs;
    }
    return neg ? QLatin1Char('-') + s : s;
}

QString Currency::toFixed(int decimals) const
{
    if (decimals < 0) { decimals = 0; }
    if (decimals > 4) { decimals = 4; }
    const Currency r = roundHalfEven(decimals);
    const bool neg = r.m_raw < 0;
    const uint64_t a = neg ? uint64_t(0) - uint64_t(r.m_raw) : uint64_t(r.m_raw);
    QString s = QString::number(a / Scale);
    if (decimals > 0) {
        const uint64_t f = (a % Scale) / uint64_t(pow10(4 - decimals));
        s += QLatin1Char('.') + QString::number(f).rightJustified(decimals, QLatin1Char('0'));
    }
    return neg ? QLatin1Char('-') + s : s;
}

Currency Currency::roundHalfEven(int decimals) const
{
    if (decimals >= 4) { return *this; }
    if (decimals < 0) { decimals = 0; }
    const int64_t unit = pow10(4 - decimals);
    return fromRaw(divHalfEven(m_raw, unit) * unit);
}

Currency Currency::roundHalfAwayFromZero(int decimals) const
{
    if (decimals >= 4) { return *this; }
    if (decimals < 0) { decimals = 0; }
    const int64_t unit = pow10(4 - decimals);
    return fromRaw(divHalfAway(m_raw, unit) * unit);
}

int64_t Currency::toLongHalfEven() const
{
    return divHalfEven(m_raw, Scale);
}

Currency Currency::operator*(Currency o) const
{
    return fromRaw(divHalfEven(i128(m_raw) * i128(o.m_raw), Scale));
}

Currency Currency::operator/(Currency o) const
{
    if (o.m_raw == 0) { return Currency(); }
    i128 n = i128(m_raw) * Scale;
    i128 d = o.m_raw;
    if (d < 0) { n = -n; d = -d; }
    return fromRaw(divHalfEven(n, d));
}

Currency Currency::percent(Currency pct, int decimals) const
{
    // raw * pctRaw / (100 * Scale) gives the raw result exactly before rounding.
    const i128 n = i128(m_raw) * i128(pct.m_raw);
    const i128 d = i128(100) * Scale;
    if (decimals >= 4) {
        return fromRaw(divHalfEven(n, d));
    }
    if (decimals < 0) { decimals = 0; }
    const int64_t unit = pow10(4 - decimals);
    return fromRaw(divHalfEven(n, d * unit) * unit);
}

Currency Currency::mulDiv(Currency a, Currency b, Currency c, int decimals)
{
    if (c.m_raw == 0) { return Currency(); }
    if (decimals > 4) { decimals = 4; }
    if (decimals < 0) { decimals = 0; }
    const int64_t unit = pow10(4 - decimals);
    i128 n = i128(a.m_raw) * i128(b.m_raw);
    i128 d = i128(c.m_raw) * unit;
    if (d < 0) { n = -n; d = -d; }
    return fromRaw(divHalfEven(n, d) * unit);
}
