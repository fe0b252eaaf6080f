#include "platform/Currency.h"

#include <cmath>

namespace {

using i128 = __int128;

constexpr i128 kMax = Currency::MaxRaw;

// n / d rounded half to even; d > 0. The quotient is returned whole, so a caller can see when
// it lies beyond the range.
i128 divHalfEven(i128 n, i128 d)
{
    i128 q = n / d;
    i128 r = n % d;
    if (r < 0) { r = -r; }
    const i128 twice = r * 2;
    const bool negative = (n < 0);
    if (twice > d || (twice == d && (q % 2 != 0))) {
        q += negative ? -1 : 1;
    }
    return q;
}

i128 divHalfAway(i128 n, i128 d)
{
    i128 q = n / d;
    i128 r = n % d;
    if (r < 0) { r = -r; }
    if (r * 2 >= d) {
        q += (n < 0) ? -1 : 1;
    }
    return q;
}

constexpr int64_t pow10(int n)
{
    int64_t p = 1;
    while (n-- > 0) { p *= 10; }
    return p;
}

// A raw value worked out wide: the value itself, or the overflow state beyond the range.
Currency fromWide(i128 raw)
{
    if (raw > kMax || raw < -kMax) { return Currency::overflow(); }
    return Currency::fromRaw(int64_t(raw));
}

int clampDecimals(int decimals) { return decimals < 0 ? 0 : (decimals > 4 ? 4 : decimals); }

// The decimal digits of a magnitude ("0" for zero).
QString WideDigits(unsigned __int128 v)
{
    char buf[48];
    int i = sizeof buf;
    do {
        buf[--i] = char('0' + int(v % 10));
        v /= 10;
    } while (v > 0);
    return QString::fromLatin1(buf + i, qsizetype(sizeof buf) - i);
}

// The digits of a magnitude held as a count of 10^-decimals units: "1234" and "50" for
// 1234.50 at two decimals.
QString fixedText(i128 count, int decimals)
{
    const bool neg = count < 0;
    const unsigned __int128 a = (unsigned __int128)(neg ? -count : count);
    const unsigned __int128 unit = (unsigned __int128)pow10(decimals);
    QString s = WideDigits(a / unit);
    if (decimals > 0) {
        s += QLatin1Char('.') + WideDigits(a % unit).rightJustified(decimals, QLatin1Char('0'));
    }
    return neg ? QLatin1Char('-') + s : s;
}

} // namespace

Currency Currency::fromDouble(double v)
{
    if (!std::isfinite(v)) {
        return overflow();
    }
    // Values stored with four decimals or fewer (all money the program writes) sit within a
    // hair of a whole number of ten-thousandths: take that number straight away. Only below
    // 10^11, where a double still holds every fourth decimal (fifteen digits); past it the
    // double nearest a figure can lie nearer the ten-thousandth beside it (899999999999.94 is
    // held as 899999999999.93994...), and its shortest decimal text below says which figure it is.
    if (std::fabs(v) < 1.0e11) {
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
    // The common text (an optional minus, whole digits, at most four decimals, nothing around
    // it) is read straight away; everything else the long way below, with the same result.
    {
        const qsizetype size = input.size();
        const QChar *c = input.constData();
        qsizetype i = 0;
        const bool negative = size > 0 && c[0] == QLatin1Char('-');
        if (negative) { ++i; }
        int64_t whole = 0;
        int wholeDigits = 0;
        while (i < size && c[i].unicode() >= '0' && c[i].unicode() <= '9' && wholeDigits < 14) {
            whole = whole * 10 + (c[i].unicode() - '0');
            ++i;
            ++wholeDigits;
        }
        int64_t frac = 0;
        int fracDigits = 0;
        bool point = false;
        if (i < size && c[i] == QLatin1Char('.')) {
            point = true;
            ++i;
            while (i < size && c[i].unicode() >= '0' && c[i].unicode() <= '9' && fracDigits < 5) {
                frac = frac * 10 + (c[i].unicode() - '0');
                ++i;
                ++fracDigits;
            }
        }
        if (i == size && (wholeDigits > 0 || fracDigits > 0) && fracDigits <= 4
            && !(point && fracDigits == 0 && wholeDigits == 0)) {
            for (int k = fracDigits; k < 4; ++k) { frac *= 10; }
            const int64_t raw = whole * Scale + frac;
            return fromRaw(negative ? -raw : raw);
        }
    }
    const QString t = input.trimmed();
    if (t.isEmpty()) { return std::nullopt; }
    if (t == overflowText()) { return overflow(); }
    auto isDigit = [&t](int i) { return i < t.size() && t[i].unicode() >= '0' && t[i].unicode() <= '9'; };
    int i = 0;
    bool negative = false;
    if (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')) {
        negative = (t[i] == QLatin1Char('-'));
        ++i;
    }
    // The digits before and after the point, as one digit string with its point position.
    QByteArray digits;
    int wholeDigits = 0;
    while (isDigit(i)) { digits += char(t[i].unicode()); ++i; ++wholeDigits; }
    int fracDigits = 0;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        while (isDigit(i)) { digits += char(t[i].unicode()); ++i; ++fracDigits; }
    }
    if (wholeDigits == 0 && fracDigits == 0) { return std::nullopt; }
    int64_t exponent = 0;
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        bool eneg = false;
        if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
            eneg = (t[i] == QLatin1Char('-'));
            ++i;
        }
        int ed = 0;
        while (isDigit(i)) {
            // Any exponent past a million already decides the outcome (zero or overflow).
            if (exponent < 1000000) { exponent = exponent * 10 + (t[i].unicode() - '0'); }
            ++i; ++ed;
        }
        if (ed == 0) { return std::nullopt; }
        if (eneg) { exponent = -exponent; }
    }
    if (i != t.size()) { return std::nullopt; }

    // value = digits * 10^(exponent - fracDigits); the raw value is digits * 10^shift.
    int first = 0;
    while (first < digits.size() && digits[first] == '0') { ++first; }
    const int significant = int(digits.size()) - first;
    if (significant == 0) { return Currency(); }
    const int64_t shift = exponent - fracDigits + 4;
    // digits * 10^shift has (significant + shift) whole digits; 20 or more lie past the range.
    const int64_t wholeCount = significant + shift;
    if (wholeCount > 19) { return overflow(); }
    i128 raw = 0;
    if (shift >= 0) {
        for (int k = first; k < digits.size(); ++k) { raw = raw * 10 + (digits[k] - '0'); }
        for (int64_t k = 0; k < shift; ++k) { raw *= 10; }
    } else {
        // Keep the whole digits, then round half to even on the ones cut off.
        const int keep = int(std::max<int64_t>(wholeCount, 0));
        for (int k = first; k < first + keep; ++k) { raw = raw * 10 + (digits[k] - '0'); }
        if (wholeCount >= 0) {
            const int cut = first + keep;      // the first digit cut off
            const int d1 = digits[cut] - '0';
            bool restNonZero = false;
            for (int k = cut + 1; k < digits.size() && !restNonZero; ++k) { restNonZero = digits[k] != '0'; }
            if (d1 > 5 || (d1 == 5 && (restNonZero || raw % 2 != 0))) { ++raw; }
        }
        // Below 0.1 of a ten-thousandth (a cut-off zero first): rounds to zero.
    }
    if (raw > kMax) { return overflow(); }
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

namespace {

// The plain text of a raw value that is not the overflow state, written into buf (32 bytes are
// enough); returns its length. A minus, the whole digits, and the fraction without its
// trailing zeros.
int plainTextInto(int64_t raw, char *buf)
{
    const bool neg = raw < 0;
    const uint64_t a = neg ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
    int n = 0;
    if (neg) { buf[n++] = '-'; }
    char whole[24];
    int w = 0;
    uint64_t units = a / Currency::Scale;
    do {
        whole[w++] = char('0' + units % 10);
        units /= 10;
    } while (units);
    while (w > 0) { buf[n++] = whole[--w]; }
    uint64_t f = a % Currency::Scale;
    if (f != 0) {
        buf[n++] = '.';
        for (uint64_t unit = Currency::Scale / 10; f != 0; unit /= 10) {
            buf[n++] = char('0' + f / unit);
            f %= unit;
        }
    }
    return n;
}

} // namespace

QString Currency::toPlainText() const
{
    if (isOverflow()) { return overflowText(); }
    char buf[32];
    const int n = plainTextInto(m_raw, buf);
    return QString::fromLatin1(buf, n);
}

void Currency::appendPlainText(std::string &out) const
{
    if (isOverflow()) {
        out += "Overflow";
        return;
    }
    char buf[32];
    out.append(buf, std::size_t(plainTextInto(m_raw, buf)));
}

QString Currency::toFixed(int decimals) const
{
    if (isOverflow()) { return overflowText(); }
    decimals = clampDecimals(decimals);
    return fixedText(divHalfEven(m_raw, pow10(4 - decimals)), decimals);
}

Currency Currency::roundHalfEven(int decimals) const
{
    if (isOverflow() || decimals >= 4) { return *this; }
    decimals = clampDecimals(decimals);
    const int64_t unit = pow10(4 - decimals);
    return fromWide(divHalfEven(m_raw, unit) * unit);
}

Currency Currency::roundHalfAwayFromZero(int decimals) const
{
    if (isOverflow() || decimals >= 4) { return *this; }
    decimals = clampDecimals(decimals);
    const int64_t unit = pow10(4 - decimals);
    return fromWide(divHalfAway(m_raw, unit) * unit);
}

int64_t Currency::toLongHalfEven() const
{
    if (isOverflow()) { return kOverflowRaw; }
    return int64_t(divHalfEven(m_raw, Scale));
}

std::optional<int> Currency::toIntHalfEven() const
{
    if (isOverflow()) { return std::nullopt; }
    const int64_t v = toLongHalfEven();
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) { return std::nullopt; }
    return int(v);
}

Currency Currency::operator*(Currency o) const
{
    if (isOverflow() || o.isOverflow()) { return overflow(); }
    return fromWide(divHalfEven(i128(m_raw) * i128(o.m_raw), Scale));
}

Currency Currency::operator/(Currency o) const
{
    if (isOverflow() || o.isOverflow()) { return overflow(); }
    if (o.m_raw == 0) { return Currency(); }
    i128 n = i128(m_raw) * Scale;
    i128 d = o.m_raw;
    if (d < 0) { n = -n; d = -d; }
    return fromWide(divHalfEven(n, d));
}

Currency Currency::percent(Currency pct, int decimals) const
{
    if (isOverflow() || pct.isOverflow()) { return overflow(); }
    // raw * pctRaw / (100 * Scale) gives the raw result exactly before rounding.
    const i128 n = i128(m_raw) * i128(pct.m_raw);
    const i128 d = i128(100) * Scale;
    if (decimals >= 4) {
        return fromWide(divHalfEven(n, d));
    }
    decimals = clampDecimals(decimals);
    const int64_t unit = pow10(4 - decimals);
    return fromWide(divHalfEven(n, d * unit) * unit);
}

Currency Currency::mulDiv(Currency a, Currency b, Currency c, int decimals)
{
    if (a.isOverflow() || b.isOverflow() || c.isOverflow()) { return overflow(); }
    if (c.m_raw == 0) { return Currency(); }
    decimals = clampDecimals(decimals);
    const int64_t unit = pow10(4 - decimals);
    i128 n = i128(a.m_raw) * i128(b.m_raw);
    i128 d = i128(c.m_raw) * unit;
    if (d < 0) { n = -n; d = -d; }
    return fromWide(divHalfEven(n, d) * unit);
}
