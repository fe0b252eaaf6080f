/*
 * Implements a JSON container whose nodes are JsonBag objects, each an array or a name-keyed
 * object of QVariant values, beside an exact decimal type and an error type. A bag keeps parallel
 * lists: m_values, m_names and, for objects, m_keys of hash-prefixed member keys, plus a QHash
 * index built once an object grows past IndexedFrom members; appendRaw and removeAt keep them all
 * aligned. setJSON clears the bag and drives the nested Reader, which builds child bags through
 * readValue, and JSON() runs the Writer over the tree. Release, cloning and settings changes walk
 * the tree from work lists, and failures surface as JsonBagError exceptions, some after a message
 * box from showMisuse.
 */
#include "core/JsonBag.h"

#include "platform/MsgBox.h"
#include "platform/VB.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

using u128 = unsigned __int128;

// Source name carried by every error raised through raise(); a function-local static, built once
// on first use.
const QString &bagSource()
{
    static const QString s = QStringLiteral("JsonBag");
    return s;
}

// One query shared by every bag in the process: SetDevModeQuery replaces it, showMisuse reads it,
// and while it is empty no message box is shown.
JsonBag::DevModeQuery &devModeQuery()
{
    static JsonBag::DevModeQuery q;
    return q;
}

// Maps the runtime error numbers that raiseRuntime uses to fixed texts; any number not listed gets
// the generic application-defined text.
QString runtimeErrorText(quint32 number)
{
    switch (number) {
    case JsonBag::ErrInvalidArgument: return QStringLiteral("Invalid procedure call or argument");
    case JsonBag::ErrOverflow: return QStringLiteral("Overflow");
    case JsonBag::ErrTypeMismatch: return QStringLiteral("Type mismatch");
    case JsonBag::ErrObjectNotSet: return QStringLiteral("Object variable or With block variable not set");
    case JsonBag::ErrInvalidUseOfNull: return QStringLiteral("Invalid use of Null");
    case JsonBag::ErrInvalidPropertyValue: return QStringLiteral("Invalid property value");
    case JsonBag::ErrNoSuchMember: return QStringLiteral("Object doesn't support this property or method");
    default: return QStringLiteral("Application-defined or object-defined error");
    }
}

// Bag-specific failures carry the bag's own source name, unlike raiseRuntime, whose source is the
// application title.
[[noreturn]] void raise(quint32 number, const QString &description)
{
    throw JsonBagError(number, bagSource(), description);
}

[[noreturn]] void raiseRuntime(quint32 number)
{
    throw JsonBagError(number, vb::AppTitle(), runtimeErrorText(number));
}

// Turns a zero-based reader position into the one-based character number that error texts show, so
// position 0 reads as "1".
QString at(qsizetype zeroBasedIndex) { return QString::number(zeroBasedIndex + 1); }

// ---- our counterparts of the three platform helpers the bag leans on -----------------------

// A 32-bit hash of the name's UTF-16 code units taken as bytes, low byte first (FNV-1a).
quint32 hashData(const QString &name)
{
    // Each code unit feeds its low byte, then its high byte, through xor and multiply, so the
    // letter A (0x0041) contributes the bytes 0x41 then 0x00.
    quint32 h = 2166136261u;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        h = (h ^ quint32(u & 0xFF)) * 16777619u;
        h = (h ^ quint32(u >> 8)) * 16777619u;
    }
    return h;
}

// Length of the leading run of characters of [s, s + n) that belong to the set.
qsizetype strSpn(const QChar *s, qsizetype n, QStringView set)
{
    // Stops at the first character outside the set or at n, so an empty range or a first character
    // outside the set gives 0.
    qsizetype i = 0;
    while (i < n && set.contains(s[i])) { ++i; }
    return i;
}

// The member key of a name: 8 upper-case hex digits of its hash, then the name itself.
QString memberKey(const QString &name)
{
    // Hash digits come most significant nibble first, so a hash of 0x1A2B3C4D gives the prefix
    // "1A2B3C4D"; since the full name follows, two different names never share a key even when
    // their hashes collide.
    static constexpr char digits[] = "0123456789ABCDEF";
    const quint32 h = hashData(name);
    QString key(8 + name.size(), Qt::Uninitialized);
    QChar *out = key.data();
    for (int i = 0; i < 8; ++i) { out[i] = QLatin1Char(digits[(h >> (28 - 4 * i)) & 0xF]); }
    std::copy(name.cbegin(), name.cend(), out + 8);
    return key;
}

// Lower-cases A to Z only; every other character, accented letters included, comes back unchanged,
// so literal and exponent checks ignore the locale.
QChar asciiLower(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') ? QChar(u + 32) : c;
}

bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

QString hex4(ushort u) { return QStringLiteral("%1").arg(u, 4, 16, QLatin1Char('0')).toUpper(); }

// ---- value kinds -----------------------------------------------------------------------------

enum class Kind { Empty, Null, Bool, Integer, Unsigned, Single, Double, Currency, Decimal, Text, Bag,
                  Object, Date, Array, Other };

// Sorts a value into the kinds the reader, writer and key conversions switch on: an invalid
// variant is Empty, a nullptr variant Null, and built-in numbers split into signed and unsigned
// integers. Currency, JsonDecimal and bag pointers are matched by QMetaType after the switch, any
// other QObject pointer is Object, and everything left is Other.
Kind kindOf(const QVariant &v)
{
    if (!v.isValid()) { return Kind::Empty; }
    const QMetaType t = v.metaType();
    switch (t.id()) {
    case QMetaType::Nullptr: return Kind::Null;
    case QMetaType::Bool: return Kind::Bool;
    case QMetaType::Short: case QMetaType::Int: case QMetaType::Long: case QMetaType::LongLong:
    case QMetaType::SChar: case QMetaType::Char:
        return Kind::Integer;
    case QMetaType::UChar: case QMetaType::UShort: case QMetaType::UInt: case QMetaType::ULong:
    case QMetaType::ULongLong:
        return Kind::Unsigned;
    case QMetaType::Float: return Kind::Single;
    case QMetaType::Double: return Kind::Double;
    case QMetaType::QString: return Kind::Text;
    case QMetaType::QDateTime: case QMetaType::QDate: case QMetaType::QTime: return Kind::Date;
    // Lists and byte arrays are Array, a kind the writer refuses with kindCode's number instead of
    // writing it.
    case QMetaType::QVariantList: case QMetaType::QStringList: case QMetaType::QByteArray:
        return Kind::Array;
    default: break;
    }
    if (t == QMetaType::fromType<Currency>()) { return Kind::Currency; }
    if (t == QMetaType::fromType<JsonDecimal>()) { return Kind::Decimal; }
    if (t == QMetaType::fromType<JsonBagPtr>()) { return Kind::Bag; }
    if (t.flags() & QMetaType::PointerToQObject) { return Kind::Object; }
    return Kind::Other;
}

// True for both nested bags and foreign QObject pointers, so ItemIsJSON counts either as a JSON
// item.
bool isObjectKind(Kind k) { return k == Kind::Bag || k == Kind::Object; }

// The kind code reported for a value the writer cannot write.
int kindCode(const QVariant &v)
{
    // The number appears in the writer's unsupported-type error; the three date and time types
    // share one code, and any type not listed gets 13.
    switch (v.metaType().id()) {
    case QMetaType::QDateTime: case QMetaType::QDate: case QMetaType::QTime: return 7;
    case QMetaType::QVariantList: return 8192 + 12;
    case QMetaType::QStringList: return 8192 + 8;
    case QMetaType::QByteArray: return 8192 + 17;
    default: return 13;
    }
}

// An invalid variant and an explicit nullptr both count as a missing key.
bool isNullKey(const QVariant &key)
{
    return !key.isValid() || key.metaType().id() == QMetaType::Nullptr;
}

// Only a QString key names a member; every other kind is read as a position or turned into text by
// keyText.
bool isTextKey(const QVariant &key) { return key.metaType().id() == QMetaType::QString; }

// ---- number texts ----------------------------------------------------------------------------

// Shortest text that reads back to the same value, "." as decimal mark; the exponent form
// ("1.5e-05", "1e+15") only below 0.0001 and from 1e15 up (1e7 up for single precision).
template <typename T>
QString floatText(T v, int largestPlainExponent)
{
    // Negative zero also compares equal to 0, so it too is written as "0".
    if (v == 0) { return QStringLiteral("0"); }
    char buf[64];
    // Scientific form with no precision gives the shortest digits that read back exactly, such as
    // 1.5e-05 for 0.000015; the digits and exponent are then taken apart and reassembled.
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string_view s(buf, size_t(res.ptr - buf));
    const bool negative = !s.empty() && s.front() == '-';
    if (negative) { s.remove_prefix(1); }
    const size_t epos = s.find('e');
    std::string digits;
    for (const char c : s.substr(0, epos)) {
        if (c != '.') { digits += c; }
    }
    // Trailing zeros of the mantissa are dropped, but one digit always stays.
    while (digits.size() > 1 && digits.back() == '0') { digits.pop_back(); }
    int exponent = 0;
    {
        std::string_view e = s.substr(epos + 1);
        bool eneg = false;
        if (!e.empty() && (e.front() == '+' || e.front() == '-')) { eneg = e.front() == '-'; e.remove_prefix(1); }
        std::from_chars(e.data(), e.data() + e.size(), exponent);
        if (eneg) { exponent = -exponent; }
    }
    std::string out;
    if (negative) { out += '-'; }
    // Plain notation: digits "15" with exponent 2 need three whole digits and give "150", exponent
    // 0 gives "1.5", and exponent -3 gives "0." plus two zeros plus the digits, "0.0015".
    if (exponent >= -4 && exponent <= largestPlainExponent) {
        if (exponent >= 0) {
            const size_t whole = size_t(exponent) + 1;
            if (digits.size() <= whole) {
                out += digits;
                out.append(whole - digits.size(), '0');
            } else {
                out += digits.substr(0, whole);
                out += '.';
                out += digits.substr(whole);
            }
        } else {
            out += "0.";
            out.append(size_t(-exponent - 1), '0');
            out += digits;
        }
    } else {
        // Exponent form always has at least two exponent digits: 1e15 becomes "1e+15" and 0.000015
        // becomes "1.5e-05".
        out += digits[0];
        if (digits.size() > 1) { out += '.'; out += digits.substr(1); }
        out += exponent < 0 ? "e-" : "e+";
        const int a = exponent < 0 ? -exponent : exponent;
        if (a < 10) { out += '0'; }
        out += std::to_string(a);
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

// The text of a number or Boolean as the writer puts it, or nullopt when it has none.
std::optional<QString> numberText(const QVariant &v, Kind k, bool lowerBool)
{
    // lowerBool picks JSON's true and false; keyText passes false, so a Boolean key names its
    // member "True" or "False". Infinite and NaN values have no text, which the writer turns into
    // a serialize error.
    switch (k) {
    case Kind::Bool:
        if (lowerBool) { return v.toBool() ? QStringLiteral("true") : QStringLiteral("false"); }
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Integer: return QString::number(v.toLongLong());
    case Kind::Unsigned: return QString::number(v.toULongLong());
    case Kind::Single: {
        const float f = v.toFloat();
        if (!std::isfinite(f)) { return std::nullopt; }
        // Single precision switches to exponent form from 1e7 up: 1234567 is written plainly,
        // 12345678 as "1.2345678e+07".
        return floatText(f, 6);
    }
    case Kind::Double: {
        const double d = v.toDouble();
        if (!std::isfinite(d)) { return std::nullopt; }
        return floatText(d, 14);
    }
    case Kind::Currency: return v.value<Currency>().toPlainText();
    case Kind::Decimal: return v.value<JsonDecimal>().toText();
    default: return std::nullopt;
    }
}

// The text form of a key that is not text, used as a member name.
QString keyText(const QVariant &key)
{
    // Null and empty keys raise Invalid use of Null and container kinds raise Type mismatch;
    // numbers use the writer's number text with capitalised Booleans.
    const Kind k = kindOf(key);
    switch (k) {
    case Kind::Empty: case Kind::Null: raiseRuntime(JsonBag::ErrInvalidUseOfNull);
    case Kind::Text: return key.toString();
    case Kind::Bool: case Kind::Integer: case Kind::Unsigned: case Kind::Currency: case Kind::Decimal:
        return *numberText(key, k, false);
    case Kind::Single: case Kind::Double:
        if (auto t = numberText(key, k, false)) { return *t; }
        // A non-finite float has no numberText, so QString::number's own text for it becomes the
        // member name.
        return QString::number(key.toDouble());
    case Kind::Date:
        // A date-only key is taken as midnight UTC before formatting; the other date kinds go
        // through QVariant::toDateTime.
        return vb::GeneralDateText(key.metaType().id() == QMetaType::QDate
                                       ? QDateTime(key.toDate(), QTime(0, 0), Qt::UTC)
                                       : key.toDateTime());
    case Kind::Bag: case Kind::Object: case Kind::Array: raiseRuntime(JsonBag::ErrTypeMismatch);
    case Kind::Other: break;
    }
    // Any other type that QVariant can turn into text names the member by that text; one that
    // cannot raises Type mismatch.
    if (key.canConvert<QString>()) { return key.toString(); }
    raiseRuntime(JsonBag::ErrTypeMismatch);
}

// A key as a position, the way the runtime turns a value into a 32-bit integer (halves to even).
qint64 toPosition(const QVariant &key)
{
    // Each path returns a value inside the signed 32-bit range or raises; a Boolean becomes -1 or
    // 0, which the callers' one-based range checks then handle.
    constexpr qint64 lo = std::numeric_limits<qint32>::min();
    constexpr qint64 hi = std::numeric_limits<qint32>::max();
    auto checked = [](qint64 p) {
        if (p < lo || p > hi) { raiseRuntime(JsonBag::ErrOverflow); }
        return p;
    };
    switch (kindOf(key)) {
    case Kind::Empty: case Kind::Null: raiseRuntime(JsonBag::ErrInvalidUseOfNull);
    case Kind::Bool: return key.toBool() ? -1 : 0;
    case Kind::Integer: return checked(key.toLongLong());
    case Kind::Unsigned: {
        const qulonglong u = key.toULongLong();
        if (u > qulonglong(hi)) { raiseRuntime(JsonBag::ErrOverflow); }
        return qint64(u);
    }
    case Kind::Single: case Kind::Double: {
        const double d = key.toDouble();
        // The outer bounds let doubles that round into range through: 2147483647.4 becomes
        // 2147483647, while 2147483647.6 is refused here. nearbyint follows the current rounding
        // mode, half to even by default, so 2.5 gives 2 and 3.5 gives 4.
        if (!std::isfinite(d) || d < double(lo) - 0.5 || d > double(hi) + 0.5) {
            raiseRuntime(JsonBag::ErrOverflow);
        }
        return checked(qint64(std::nearbyint(d)));
    }
    case Kind::Currency: return checked(key.value<Currency>().toLongHalfEven());
    case Kind::Decimal: {
        // A decimal passes through Currency so it rounds the same way; one too large for Currency
        // raises Overflow.
        const auto c = key.value<JsonDecimal>().toCurrency();
        if (!c) { raiseRuntime(JsonBag::ErrOverflow); }
        return checked(c->toLongHalfEven());
    }
    default: raiseRuntime(JsonBag::ErrTypeMismatch);
    }
}

// Reads a number text the reader collected as a double; "." is the decimal mark whatever the
// locale. Values too small for a double become zero; too large ones give nullopt.
std::optional<double> parseDouble(const std::string &s)
{
    double v = 0;
    const char *b = s.data();
    const char *e = b + s.size();
    // A leading plus sign is refused outright, before from_chars sees the text.
    if (b != e && *b == '+') { return std::nullopt; }
    const auto res = std::from_chars(b, e, v, std::chars_format::general);
    // The whole text must be consumed, so "1.5x" gives nullopt.
    if (res.ptr != e) { return std::nullopt; }
    if (res.ec == std::errc()) { return v; }
    // Any error other than out of range, such as a text with no digits, is a parse failure.
    if (res.ec != std::errc::result_out_of_range) { return std::nullopt; }
    // Out of range: overflow or underflow? Estimate the decimal exponent of the leading digit.
    const bool negative = s.front() == '-';
    size_t i = negative ? 1 : 0;
    long long lead = 0;          // exponent of the first non-zero digit, before the "e" part
    bool seenNonZero = false;
    bool afterPoint = false;
    long long intDigits = 0, zerosAfterPoint = 0;
    for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
        const char c = s[i];
        if (c == '.') { afterPoint = true; continue; }
        if (!seenNonZero) {
            if (c == '0') { if (afterPoint) { ++zerosAfterPoint; } continue; }
            seenNonZero = true;
        }
        if (!afterPoint) { ++intDigits; }
    }
    // With no non-zero digit the value is a signed zero.
    if (!seenNonZero) { return negative ? -0.0 : 0.0; }
    // Decimal exponent of the first significant digit: "123.4" gives 2 from its three whole
    // digits, and "0.005" gives -3 from two zeros after the point plus one.
    lead = intDigits > 0 ? intDigits - 1 : -(zerosAfterPoint + 1);
    long long exponent = 0;
    if (i < s.size()) {
        ++i;
        bool eneg = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) { eneg = s[i] == '-'; ++i; }
        for (; i < s.size(); ++i) {
            // Exponent digits stop accumulating past 100000000, enough to decide the sign of the
            // sum without overflowing long long.
            if (exponent < 100000000) { exponent = exponent * 10 + (s[i] - '0'); }
        }
        if (eneg) { exponent = -exponent; }
    }
    // An out-of-range result whose leading exponent is at most zero can only be underflow:
    // "1e-400" sums to -400 and reads as zero, while "1e400" sums to 400 and gives nullopt.
    if (lead + exponent > 0) { return std::nullopt; }
    return negative ? -0.0 : 0.0;
}

void registerConverters()
{
    // The static's initializer runs once per process, so every JsonBag constructor may call this;
    // afterwards QVariant can turn a JsonDecimal into a QString or a double.
    static const bool done = [] {
        QMetaType::registerConverter<JsonDecimal, QString>(&JsonDecimal::toText);
        QMetaType::registerConverter<JsonDecimal, double>(&JsonDecimal::toDouble);
        return true;
    }();
    (void)done;
}

} // namespace

// ---- JsonBagError ----------------------------------------------------------------------------

JsonBagError::JsonBagError(quint32 number, const QString &source, const QString &description)
    : QeError(qint32(number), description), m_source(source)
{
}

// ---- JsonDecimal -----------------------------------------------------------------------------

namespace {

// The largest mantissa a decimal may hold: 2^96 - 1, which is 79228162514264337593543950335, 29
// digits long, hence the 29-digit bounds in fromText.
constexpr u128 maxMantissa() { return (u128(1) << 96) - 1; }

// Callers keep the digit count at most 29, so the value fits in 128 bits before it is compared
// with maxMantissa.
u128 digitsValue(std::string_view digits)
{
    u128 v = 0;
    for (const char c : digits) { v = v * 10 + u128(c - '0'); }
    return v;
}

// Digits come from repeated division, inserted at the front; zero gives "0" so toText always has a
// digit to work on.
std::string mantissaDigits(u128 m)
{
    if (m == 0) { return "0"; }
    std::string s;
    while (m != 0) { s.insert(s.begin(), char('0' + int(m % 10))); m /= 10; }
    return s;
}

} // namespace

std::optional<JsonDecimal> JsonDecimal::fromText(QStringView text)
{
    // Accepts an optional minus, at least one integer digit, an optional point with any number of
    // fraction digits, and an optional e or E exponent with at least one digit; anything left over
    // gives nullopt, so "+1", ".5" and "1e" are refused.
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && text[i] == QLatin1Char('-')) { negative = true; ++i; }
    std::string digits;
    long long fracDigits = 0;
    qsizetype mantissaDigitCount = 0;
    while (i < n && isAsciiDigit(text[i])) { digits += char(text[i].unicode()); ++i; ++mantissaDigitCount; }
    if (mantissaDigitCount == 0) { return std::nullopt; }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && isAsciiDigit(text[i])) { digits += char(text[i].unicode()); ++i; ++fracDigits; }
    }
    long long exponent = 0;
    if (i < n && asciiLower(text[i]) == QLatin1Char('e')) {
        ++i;
        bool eneg = false;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
            eneg = text[i] == QLatin1Char('-');
            ++i;
        }
        qsizetype expDigits = 0;
        while (i < n && isAsciiDigit(text[i])) {
            // Exponent digits beyond 100000000 are consumed but not added, keeping the value from
            // overflowing; such exponents fail the range checks below.
            if (exponent < 100000000) { exponent = exponent * 10 + (text[i].unicode() - '0'); }
            ++i; ++expDigits;
        }
        if (expDigits == 0) { return std::nullopt; }
        if (eneg) { exponent = -exponent; }
    }
    if (i != n) { return std::nullopt; }

    const size_t firstNonZero = digits.find_first_not_of('0');
    JsonDecimal d;
    d.m_negative = negative;
    // An all-zero mantissa is zero whatever its exponent, keeping only the sign flag: "-0.000e99"
    // gives a zero with m_negative set.
    if (firstNonZero == std::string::npos) { return d; }
    digits.erase(0, firstNonZero);

    // value = digits * 10^e10
    const long long e10 = exponent - fracDigits;
    if (e10 >= 0) {
        // Whole numbers: digits plus appended zeros may not pass 29, so "12e3" gives mantissa
        // 12000 at scale 0; a 29-digit value above 2^96 - 1 is refused by the next check.
        if (static_cast<long long>(digits.size()) + e10 > 29) { return std::nullopt; }
        digits.append(size_t(e10), '0');
        const u128 m = digitsValue(digits);
        if (m > maxMantissa()) { return std::nullopt; }
        d.m_mantissa = m;
        return d;
    }
    const long long scale = -e10;
    // Begins by dropping enough digits to bring the scale down to MaxScale and the digit count
    // down to 29, then drops one more each time rounding leaves the mantissa too large. Dropping
    // more digits than the scale would cut into the integer part, so that gives nullopt.
    long long drop = std::max<long long>({0, scale - MaxScale, static_cast<long long>(digits.size()) - 29});
    for (;; ++drop) {
        if (drop > scale) { return std::nullopt; }
        // Keep all but the last `drop` digits (the number's digits padded on the left with zeros
        // where drop is longer than they are), rounding half to even on what is dropped.
        const long long len = static_cast<long long>(digits.size());
        const std::string_view all(digits);
        // When drop reaches the digit count nothing is kept and m is 0; when it exceeds the count
        // the dropped part is only left padding, so no rounding up happens and the result is 0.
        const std::string_view kept = drop < len ? all.substr(0, size_t(len - drop)) : std::string_view();
        u128 m = digitsValue(kept);
        bool up = false;
        if (drop > 0 && drop <= len) {
            const std::string_view dropped = all.substr(size_t(len - drop));
            const char first = dropped.front();
            const bool restNonZero = dropped.substr(1).find_first_not_of('0') != std::string_view::npos;
            // Half to even on the dropped part: keeping "12" of "125" gives 12, keeping "13" of
            // "135" gives 14, and "1251" rounds 12 up to 13 because the digits after the 5 are not
            // all zero.
            up = first > '5' || (first == '5' && (restNonZero || (m % 2) == 1));
        }
        if (up) { ++m; }
        // Rounding up can push a 29-digit mantissa past the limit; the loop then drops one more
        // digit and rounds again from the full digits.
        if (m > maxMantissa()) { continue; }
        d.m_mantissa = m;
        // For "1.2345" nothing is dropped: mantissa 12345, scale 4.
        d.m_scale = int(scale - drop);
        return d;
    }
}

JsonDecimal JsonDecimal::fromCurrency(Currency value)
{
    // The currency's raw integer is read as having four decimal places, matching toCurrency; the
    // magnitude is taken in unsigned arithmetic so the most negative raw value converts as well.
    JsonDecimal d;
    const int64_t raw = value.raw();
    d.m_negative = raw < 0;
    d.m_mantissa = raw < 0 ? u128(uint64_t(0) - uint64_t(raw)) : u128(uint64_t(raw));
    d.m_scale = 4;
    return d;
}

QString JsonDecimal::toText() const
{
    std::string s = mantissaDigits(m_mantissa);
    if (m_scale > 0) {
        // Short mantissas get leading zeros so a digit stands before the point: 5 at scale 3
        // becomes "0005", then "0.005". Trailing fraction zeros and a bare point are removed, so
        // 1200 at scale 2 gives "12".
        if (s.size() <= size_t(m_scale)) { s.insert(0, size_t(m_scale) + 1 - s.size(), '0'); }
        s.insert(s.size() - size_t(m_scale), 1, '.');
        while (s.back() == '0') { s.pop_back(); }
        if (s.back() == '.') { s.pop_back(); }
    }
    if (isNegative()) { s.insert(0, 1, '-'); }
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

double JsonDecimal::toDouble() const
{
    // Goes through the decimal text, so the double is from_chars' reading of exactly those digits;
    // a failed read leaves 0.
    const QString t = toText();
    const std::string s = t.toStdString();
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    return v;
}

std::optional<Currency> JsonDecimal::toCurrency() const
{
    u128 m = m_mantissa;
    // Rescales to four decimal places: scale 2 multiplies by 100, scale 5 divides by 10 and rounds
    // half to even, so 2.00005 (200005 at scale 5) becomes raw 20000 and 2.00015 becomes 20002.
    if (m_scale <= 4) {
        for (int k = m_scale; k < 4; ++k) { m *= 10; }
    } else {
        u128 div = 1;
        for (int k = 4; k < m_scale; ++k) { div *= 10; }
        const u128 q = m / div;
        const u128 r = m % div;
        m = q;
        if (r * 2 > div || (r * 2 == div && (q % 2) == 1)) { ++m; }
    }
    // Magnitudes above the largest int64 give nullopt; the sign is applied after this check.
    if (m > u128(std::numeric_limits<int64_t>::max())) { return std::nullopt; }
    const int64_t raw = int64_t(m);
    return Currency::fromRaw(isNegative() ? -raw : raw);
}

bool operator==(const JsonDecimal &a, const JsonDecimal &b)
{
    // Compares values, not forms: trailing fraction zeros are stripped first, so 1.50 (150 at
    // scale 2) equals 1.5 (15 at scale 1).
    auto norm = [](const JsonDecimal &d) {
        u128 m = d.m_mantissa;
        int s = d.m_scale;
        while (s > 0 && m % 10 == 0) { m /= 10; --s; }
        return std::tuple(d.isNegative(), m, s);
    };
    return norm(a) == norm(b);
}

// ---- JsonBag: creation and release -----------------------------------------------------------

JsonBag::JsonBag()
{
    // Clear sets up empty lists in object mode before the four settings get their defaults: no
    // decimal mode, no whitespace, indent 4, CR LF line ends.
    registerConverters();
    Clear();
    m_decimalMode = false;
    m_whitespace = false;
    m_whitespaceIndent = 4;
    m_whitespaceNewLine = QStringLiteral("\r\n");
}

JsonBag::~JsonBag()
{
    // Release nested bags one at a time rather than through a chain of destructors, so that a
    // deep tree cannot run the stack out.
    std::vector<JsonBagPtr> pending;
    // Each nested bag is detached from its parent's list before that list is freed, so the pointer
    // held in pending becomes the one that decides the child's release.
    auto takeChildren = [&pending](QList<QVariant> &values) {
        for (QVariant &v : values) {
            if (v.metaType() == QMetaType::fromType<JsonBagPtr>()) {
                pending.push_back(v.value<JsonBagPtr>());
                v = QVariant();
            }
        }
    };
    takeChildren(m_values);
    while (!pending.empty()) {
        JsonBagPtr b = std::move(pending.back());
        pending.pop_back();
        // Only a bag this loop holds the last reference to has its children taken; one still owned
        // elsewhere keeps its subtree and is released when that owner lets go.
        if (b && b.use_count() == 1) { takeChildren(b->m_values); }
    }
}

// JSON null is a QVariant holding nullptr, distinct from an empty QVariant; kindOf tells the two
// apart and the writer prints both as null.
QVariant JsonBag::Null() { return QVariant::fromValue(nullptr); }

bool JsonBag::IsNullValue(const QVariant &v) { return v.metaType().id() == QMetaType::Nullptr; }

// Any non-bag value gives nullptr; a stored bag pointer that is itself empty also comes back null,
// which callers turn into Object not set.
JsonBagPtr JsonBag::BagOf(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<JsonBagPtr>()) { return v.value<JsonBagPtr>(); }
    return nullptr;
}

QVariant JsonBag::FromBag(const JsonBagPtr &bag) { return QVariant::fromValue(bag); }

void JsonBag::SetDevModeQuery(DevModeQuery query) { devModeQuery() = std::move(query); }

// Reports use the code treats as suspect without stopping it: only an installed query that answers
// true brings up the box, and the caller then goes on or raises as it would anyway.
void JsonBag::showMisuse()
{
    const DevModeQuery &q = devModeQuery();
    if (q && q()) {
        // No error is ever pending when a misuse is reported, so the text is the word alone.
        vb::MsgBox(QStringLiteral("Error"), vb::vbOKOnly);
    }
}

// ---- lookups ---------------------------------------------------------------------------------

bool JsonBag::locateName(const QString &name) const
{
    // Leaves the member key and the found index in mutable members: storeItem reuses
    // m_lastMemberKey for the appended key and indexOfLastKey for the removal, so no other lookup
    // may come between.
    m_lastMemberKey = memberKey(name);
    if (m_keyIndex.isEmpty()) {
        // Small objects: a plain search beats keeping a hash.
        m_lastIndex = m_keys.indexOf(m_lastMemberKey);
    } else {
        m_lastIndex = m_keyIndex.value(m_lastMemberKey, -1);
    }
    return m_lastIndex >= 0;
}

qsizetype JsonBag::indexOfLastKey() const { return m_lastIndex; }

std::optional<qsizetype> JsonBag::findForRead(const QVariant &key) const
{
    if (isNullKey(key)) {
        showMisuse();
        raiseRuntime(ErrInvalidUseOfNull);
    }
    // A text key on an array, or an unknown name, is reported as misuse and gives nullopt, so
    // reads of missing names return empty results rather than raising.
    if (isTextKey(key)) {
        if (m_isArray) { showMisuse(); }
        if (!m_isArray && locateName(key.toString())) { return indexOfLastKey(); }
        showMisuse();
        return std::nullopt;
    }
    // Positions are one-based: key 1 reads m_values[0]; 0, negatives and positions past the end
    // raise Invalid procedure call.
    const qint64 pos = toPosition(key);
    if (pos < 1 || pos > m_values.size()) { raiseRuntime(ErrInvalidArgument); }
    return qsizetype(pos - 1);
}

QVariant JsonBag::Item(const QVariant &key) const
{
    const auto i = findForRead(key);
    // A missing name yields an empty QVariant.
    return i ? m_values.at(*i) : QVariant();
}

// A nested bag comes back as a deep copy, so changes to the result do not reach this bag; a
// foreign object raises, and other values come back as stored.
QVariant JsonBag::CloneItem(const QVariant &key) const
{
    const auto i = findForRead(key);
    if (!i) { return QVariant(); }
    const QVariant &v = m_values.at(*i);
    switch (kindOf(v)) {
    case Kind::Bag: {
        const JsonBagPtr b = BagOf(v);
        if (!b) { raiseRuntime(ErrObjectNotSet); }
        return FromBag(b->Clone());
    }
    case Kind::Object: raiseRuntime(ErrNoSuchMember);
    default: return v;
    }
}

// False for missing names as well as for plain values.
bool JsonBag::ItemIsJSON(const QVariant &key) const
{
    const auto i = findForRead(key);
    return i && isObjectKind(kindOf(m_values.at(*i)));
}

// A plain value has no JSON of its own here: it is reported as misuse and gives an empty string.
QString JsonBag::ItemJSON(const QVariant &key) const
{
    const auto i = findForRead(key);
    if (!i) { return QString(); }
    const QVariant &v = m_values.at(*i);
    switch (kindOf(v)) {
    case Kind::Bag: {
        const JsonBagPtr b = BagOf(v);
        if (!b) { raiseRuntime(ErrObjectNotSet); }
        return b->JSON();
    }
    case Kind::Object: raiseRuntime(ErrNoSuchMember);
    default:
        showMisuse();
        return QString();
    }
}

// Arrays give the index itself, unchecked; objects give the key exactly as storeItem received it,
// so a numeric key comes back as that number.
QVariant JsonBag::Name(int index) const
{
    if (m_isArray) { return index; }
    if (index < 1 || index > m_names.size()) { raiseRuntime(ErrInvalidArgument); }
    return m_names.at(index - 1);
}

// Never raises: a failed conversion in toPosition is caught and reads as absent, and a numeric key
// counts as present in 1..count for arrays and objects alike.
bool JsonBag::Exists(const QVariant &key) const
{
    if (isNullKey(key)) { return false; }
    if (isTextKey(key)) { return !m_isArray && locateName(key.toString()); }
    try {
        const qint64 pos = toPosition(key);
        return pos >= 1 && pos <= m_names.size();
    } catch (const JsonBagError &) {
        return false;
    }
}

// ---- changes ---------------------------------------------------------------------------------

void JsonBag::appendRaw(const QVariant &name, const QString &key, const QVariant &value)
{
    // Array names are one-based positions, so the third value is named 3. Once an object holds
    // more than IndexedFrom keys the hash is built in one pass, and from then on each new key goes
    // straight in.
    m_values.append(value);
    if (m_isArray) {
        m_names.append(int(m_values.size()));
    } else {
        m_names.append(name);
        m_keys.append(key);
        if (!m_keyIndex.isEmpty()) {
            m_keyIndex.insert(key, m_keys.size() - 1);
        } else if (m_keys.size() > IndexedFrom) {
            m_keyIndex.reserve(m_keys.size() * 2);
            for (qsizetype i = 0; i < m_keys.size(); ++i) { m_keyIndex.insert(m_keys.at(i), i); }
        }
    }
}

void JsonBag::removeAt(qsizetype pos)
{
    // Later array names are renumbered to stay equal to positions; for objects every later key's
    // hash entry moves down by one before the key list shrinks, a pass over the tail.
    m_values.removeAt(pos);
    m_names.removeAt(pos);
    if (m_isArray) {
        for (qsizetype i = pos; i < m_names.size(); ++i) { m_names[i] = int(i + 1); }
    } else {
        if (!m_keyIndex.isEmpty()) {
            m_keyIndex.remove(m_keys.at(pos));
            for (qsizetype i = pos + 1; i < m_keys.size(); ++i) { m_keyIndex[m_keys.at(i)] = i - 1; }
        }
        m_keys.removeAt(pos);
    }
}

void JsonBag::storeItem(const QVariant &key, const QVariant &rhs)
{
    // In an array, a null key or a position past the end appends, as does a text key after a
    // misuse report; positions 1..count overwrite in place, and 0 or negatives raise.
    if (m_isArray) {
        bool append = false;
        if (isTextKey(key)) {
            showMisuse();
            append = true;
        } else if (isNullKey(key)) {
            append = true;
        } else {
            const qint64 pos = toPosition(key);
            if (pos > m_values.size()) {
                append = true;
            } else if (pos < 1) {
                raiseRuntime(ErrInvalidArgument);
            } else {
                m_values[qsizetype(pos - 1)] = rhs;
            }
        }
        if (append) { appendRaw(QVariant(), QString(), rhs); }
        return;
    }
    // A non-text key is turned into text, so key 5 and key "5" address the same member.
    QString name;
    if (isTextKey(key)) {
        name = key.toString();
    } else {
        showMisuse();
        name = keyText(key);
    }
    // One value per name: an existing member is removed and the new value appended, so a replaced
    // member moves to the end of the order.
    if (locateName(name)) { removeAt(indexOfLastKey()); }
    // m_lastMemberKey still holds the key from locateName just above, so the name is not hashed
    // twice.
    appendRaw(key, m_lastMemberKey, rhs);
}

// Walks the candidate's whole tree from a work list; finding this bag anywhere in it means storing
// the candidate would make a cycle, so it raises. The seen set keeps a bag shared by several
// parents from being walked twice.
void JsonBag::refuseSelf(const JsonBag *candidate) const
{
    std::vector<const JsonBag *> todo{candidate};
    std::unordered_set<const JsonBag *> seen;
    while (!todo.empty()) {
        const JsonBag *b = todo.back();
        todo.pop_back();
        if (b == this) { raise(ErrContainsItself, QStringLiteral("A bag cannot contain itself")); }
        if (!seen.insert(b).second) { continue; }
        for (const QVariant &v : b->m_values) {
            if (const JsonBagPtr c = BagOf(v)) { todo.push_back(c.get()); }
        }
    }
}

// A foreign object is stored after a misuse report; a bag is checked for cycles first, unless its
// pointer is empty.
void JsonBag::setItem(const QVariant &key, const QVariant &rhs)
{
    const Kind k = kindOf(rhs);
    if (k == Kind::Object) { showMisuse(); }
    if (k == Kind::Bag) {
        if (const JsonBagPtr b = BagOf(rhs)) { refuseSelf(b.get()); }
    }
    storeItem(key, rhs);
}

// Bags are stored as deep copies, so later changes to the argument do not reach this bag; objects
// cannot be copied and raise, and every other value takes setItem's path.
void JsonBag::setCloneItem(const QVariant &key, const QVariant &rhs)
{
    switch (kindOf(rhs)) {
    case Kind::Object:
        showMisuse();
        raiseRuntime(ErrNoSuchMember);
    case Kind::Bag: {
        const JsonBagPtr b = BagOf(rhs);
        if (!b) { raiseRuntime(ErrObjectNotSet); }
        storeItem(key, FromBag(b->Clone()));   // a fresh copy cannot hold this bag
        return;
    }
    default:
        setItem(key, rhs);
    }
}

// The new bag gets this bag's settings before parsing, so decimal mode decides how its numbers are
// read; a parse error propagates before storeItem, leaving this bag unchanged.
void JsonBag::setItemJSON(const QVariant &key, const QString &rhs)
{
    const JsonBagPtr bag = create();
    copySettingsTo(*bag);
    bag->setJSON(rhs);
    storeItem(key, FromBag(bag));
}

// A missing name, a null key, an unconvertible key or an out-of-range position is ignored; only a
// text key on an array raises.
void JsonBag::Remove(const QVariant &key)
{
    if (isTextKey(key)) {
        if (m_isArray) { raise(ErrRemoveByIndex, QStringLiteral("Must remove by index for arrays")); }
        if (locateName(key.toString())) { removeAt(indexOfLastKey()); }
        return;
    }
    if (isNullKey(key)) { return; }
    qint64 pos = 0;
    try {
        pos = toPosition(key);
    } catch (const JsonBagError &) {
        return;
    }
    if (pos >= 1 && pos <= m_values.size()) { removeAt(qsizetype(pos - 1)); }
}

void JsonBag::Clear()
{
    // Settings stay as they are; the last lookup is reset and the bag returns to object mode.
    m_values = QList<QVariant>();
    m_names = QList<QVariant>();
    m_keys = QList<QString>();
    m_keyIndex = QHash<QString, qsizetype>();
    m_lastIndex = -1;
    m_isArray = false;
}

// Copies only the four read and write settings, never items or the array flag.
void JsonBag::copySettingsTo(JsonBag &other) const
{
    other.m_decimalMode = m_decimalMode;
    other.m_whitespace = m_whitespace;
    other.m_whitespaceIndent = m_whitespaceIndent;
    other.m_whitespaceNewLine = m_whitespaceNewLine;
}

// The child is marked as an array while still empty, then stored; the returned pointer shares the
// stored bag, so items added through it show up in this bag.
JsonBagPtr JsonBag::AddNewArray(const QVariant &key)
{
    const JsonBagPtr bag = create();
    copySettingsTo(*bag);
    bag->m_isArray = true;
    storeItem(key, FromBag(bag));
    return bag;
}

JsonBagPtr JsonBag::AddNewObject(const QVariant &key)
{
    const JsonBagPtr bag = create();
    copySettingsTo(*bag);
    storeItem(key, FromBag(bag));
    return bag;
}

// Each work item pairs a source bag with its empty copy, and every nested bag gets a fresh copy
// queued, so the result shares no bag with the source; a bag reachable twice is copied twice.
// Names and member keys are copied as they stand, so no hashing is repeated.
JsonBagPtr JsonBag::Clone() const
{
    // Copied level by level from a work list, so that depth costs no stack.
    const JsonBagPtr root = create();
    std::vector<std::pair<const JsonBag *, JsonBag *>> work{{this, root.get()}};
    while (!work.empty()) {
        const auto [src, dst] = work.back();
        work.pop_back();
        src->copySettingsTo(*dst);
        dst->m_isArray = src->m_isArray;
        for (qsizetype i = 0; i < src->m_values.size(); ++i) {
            QVariant v = src->m_values.at(i);
            switch (kindOf(v)) {
            case Kind::Bag: {
                const JsonBagPtr from = BagOf(v);
                if (!from) { raiseRuntime(ErrObjectNotSet); }
                const JsonBagPtr to = create();
                work.emplace_back(from.get(), to.get());
                v = FromBag(to);
                break;
            }
            case Kind::Object: raiseRuntime(ErrNoSuchMember);
            default: break;
            }
            if (src->m_isArray) {
                dst->appendRaw(QVariant(), QString(), v);
            } else {
                dst->appendRaw(src->m_names.at(i), src->m_keys.at(i), v);
            }
        }
    }
    return root;
}

// ---- settings --------------------------------------------------------------------------------

template <typename F>
void JsonBag::forEachNestedBag(F &&apply)
{
    // This bag and every bag below it, each once.
    std::vector<JsonBag *> todo{this};
    // The seen set visits a bag reachable along two paths only once.
    std::unordered_set<JsonBag *> seen;
    while (!todo.empty()) {
        JsonBag *b = todo.back();
        todo.pop_back();
        if (!seen.insert(b).second) { continue; }
        apply(*b);
        for (const QVariant &v : b->m_values) {
            if (const JsonBagPtr c = BagOf(v)) { todo.push_back(c.get()); }
        }
    }
}

// Only an empty bag may switch between array and object, since names and member keys are kept
// differently for each.
void JsonBag::setIsArray(bool rhs)
{
    if (!m_values.isEmpty()) {
        raise(ErrIsArrayLocked, QStringLiteral("Cannot change IsArray setting after items have been added"));
    }
    m_isArray = rhs;
}

void JsonBag::setDecimalMode(bool rhs)
{
    // Each setting spreads through the whole tree, so children added earlier follow the parent.
    forEachNestedBag([rhs](JsonBag &b) { b.m_decimalMode = rhs; });
}

void JsonBag::setWhitespace(bool rhs)
{
    forEachNestedBag([rhs](JsonBag &b) { b.m_whitespace = rhs; });
}

void JsonBag::setWhitespaceIndent(int rhs)
{
    // Widths outside 1..32 raise before any bag changes.
    if (rhs < 1 || rhs > 32) { raiseRuntime(ErrInvalidPropertyValue); }
    forEachNestedBag([rhs](JsonBag &b) { b.m_whitespaceIndent = qint16(rhs); });
}

void JsonBag::setWhitespaceNewLine(const QString &rhs)
{
    // An empty line-end text raises before any bag changes.
    if (rhs.isEmpty()) { raiseRuntime(ErrInvalidPropertyValue); }
    forEachNestedBag([&rhs](JsonBag &b) { b.m_whitespaceNewLine = rhs; });
}

QStringList JsonBag::Version() const
{
    // The fixed text split at its point: the list {"2", "4"}.
    return QStringLiteral("2.4").split(QLatin1Char('.'));
}

// ---- reader ----------------------------------------------------------------------------------

struct JsonBag::Reader {
    // Points into the caller's text without owning it, so that text must outlive the reader;
    // setJSON keeps it for the whole parse.
    const QChar *text;
    qsizetype len;
    qsizetype pos = 0;   // index of the next character; positions in messages count from 1

    // The character at the cursor; a text that has ended here is an invalid argument.
    QChar current() const
    {
        // Each step that needs a character calls this, so a text that ends inside an array or
        // object raises Invalid argument instead of reading past the end.
        if (pos < 0 || pos >= len) { raiseRuntime(ErrInvalidArgument); }
        return text[pos];
    }

    void skipBlanks()
    {
        static const QChar blanks[] = {QChar(9), QChar(10), QChar(13), QChar(32)};
        // Only tab, line feed, carriage return and space count; any other character is left for
        // the value and body readers, which raise on ones they do not expect.
        if (pos < len) { pos += strSpn(text + pos, len - pos, QStringView(blanks, 4)); }
    }

    QString readQuotedText()
    {
        // Called with pos just past the opening quote and returns with pos past the closing one; a
        // text with no closing quote ends the loop and returns what was read.
        QString buf;
        buf.reserve(32);
        while (pos < len) {
            const QChar c = text[pos];
            if (c == QLatin1Char('"')) {
                ++pos;
                return buf;
            }
            if (c == QLatin1Char('\\')) {
                ++pos;
                if (pos >= len) {
                    showMisuse();
                    break;
                }
                const QChar e = text[pos].toLower();
                switch (e.unicode()) {
                case '"': case '\\': case '/': buf += e; break;
                case 'b': buf += QChar(0x08); break;
                case 'f': buf += QChar(0x0C); break;
                case 'n': buf += QChar(0x0A); break;
                case 'r': buf += QChar(0x0D); break;
                case 't': buf += QChar(0x09); break;
                case 'u': {
                    ++pos;
                    // Fewer than four characters left is reported, and only what remains is read
                    // as hex digits.
                    if (len - (pos + 1) < 3) { showMisuse(); }
                    const qsizetype n = std::min<qsizetype>(4, std::max<qsizetype>(0, len - pos));
                    uint code = 0;
                    bool ok = true;
                    for (qsizetype k = 0; k < n; ++k) {
                        const int digit = hexDigit(text[pos + k]);
                        if (digit < 0) { ok = false; break; }
                        code = code * 16 + uint(digit);
                    }
                    if (ok) {
                        buf += QChar(char16_t(code));
                    } else {
                        showMisuse();
                        buf += QLatin1Char('u');
                    }
                    pos += 3;
                    break;
                }
                default:
                    showMisuse();
                    buf += e;
                    break;
                }
                ++pos;
                continue;
            }
            // Raw control characters below 0x20 are refused, with the character number counted
            // from 1.
            if (c.unicode() < 0x20) {
                raise(ErrStringCharacter, QStringLiteral("Invalid string character (hex ")
                                              + hex4(c.unicode()) + QStringLiteral(") at ") + at(pos));
            }
            // A run of plain characters goes in at once.
            qsizetype end = pos + 1;
            while (end < len) {
                const ushort u = text[end].unicode();
                if (u == '"' || u == '\\' || u < 0x20) { break; }
                ++end;
            }
            buf.append(text + pos, end - pos);
            pos = end;
        }
        return buf;
    }

    static int hexDigit(QChar c)
    {
        const ushort u = c.unicode();
        if (u >= '0' && u <= '9') { return u - '0'; }
        if (u >= 'a' && u <= 'f') { return u - 'a' + 10; }
        if (u >= 'A' && u <= 'F') { return u - 'A' + 10; }
        return -1;
    }

    // Called on a minus sign or digit; collects the number's characters into an ASCII buffer and
    // converts them in one step, to a JsonDecimal in decimal mode and otherwise to a double. A
    // second point, or a point right after the minus, raises at once.
    QVariant readNumberText(bool decimalMode)
    {
        const qsizetype start = pos;
        std::string num;
        num.reserve(16);
        num += char(text[pos].unicode());
        ++pos;
        bool point = false;
        bool exponent = false;
        while (pos < len) {
            const QChar c = asciiLower(text[pos]);
            if (isAsciiDigit(c)) {
                num += char(c.unicode());
                ++pos;
            } else if (c == QLatin1Char('.')) {
                if (point) {
                    raise(ErrSecondDecimalPoint, QStringLiteral("Second decimal point at character ") + at(pos));
                }
                if (num.back() == '-') {
                    raise(ErrDigitExpected, QStringLiteral("Digit expected at character ") + at(pos));
                }
                num += '.';
                point = true;
                ++pos;
            } else if (c == QLatin1Char('e')) {
                ++pos;
                exponent = true;
                break;
            } else {
                break;
            }
        }
        // After the e, digits and at most one sign are taken in any order, so "1e5-" is collected
        // whole and then fails conversion with the parse error.
        if (exponent) {
            num += 'e';
            bool sign = false;
            while (pos < len) {
                const QChar c = text[pos];
                if (isAsciiDigit(c)) {
                    num += char(c.unicode());
                } else if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
                    if (sign) {
                        raise(ErrSecondExponentSign, QStringLiteral("Second exponent sign at character ") + at(pos));
                    }
                    sign = true;
                    num += char(c.unicode());
                } else {
                    break;
                }
                ++pos;
            }
        }
        // A number is always inside an array or object whose closer is still to come, so reaching
        // the end here raises.
        if (pos >= len) {
            raise(ErrNumberRanOff, QStringLiteral("Ran off end of JSON text while parsing a number"));
        }
        // A text that will not convert, such as a double too large or a decimal beyond 96 bits,
        // raises with its first character's position; a double too small reads as zero.
        if (decimalMode) {
            if (const auto d = JsonDecimal::fromText(QString::fromLatin1(num.data(), qsizetype(num.size())))) {
                return QVariant::fromValue(*d);
            }
        } else if (const auto d = parseDouble(num)) {
            return *d;
        }
        raise(ErrNumberParse, QStringLiteral("Number overflow or parse error at character ") + at(start));
    }

    // Case-blind match against a lower-case word, so "NULL" and "True" are accepted; only the
    // word's characters are checked, so in "nullx" the "x" is left for the next step.
    bool literalAt(QLatin1StringView word) const
    {
        if (len - pos < word.size()) { return false; }
        for (qsizetype k = 0; k < word.size(); ++k) {
            if (asciiLower(text[pos + k]) != QLatin1Char(word[k])) { return false; }
        }
        return true;
    }
};

// Reads one value from the next non-blank character and leaves pos just after it. Depth counts the
// bags already open, the top bag being 1, and opening a bag at MaxNesting raises before anything
// is created.
QVariant JsonBag::readValue(Reader &r, int depth)
{
    r.skipBlanks();
    const QChar c = r.current();
    if (c == QLatin1Char('-') || isAsciiDigit(c)) { return r.readNumberText(m_decimalMode); }
    switch (c.unicode()) {
    case '"':
        ++r.pos;
        return r.readQuotedText();
    case '{':
    case '[': {
        if (depth >= MaxNesting) {
            raise(ErrNestingTooDeep, QStringLiteral("Nesting deeper than %1 levels at character ")
                                         .arg(MaxNesting) + at(r.pos));
        }
        ++r.pos;
        // The nested bag takes all of this bag's settings at once; it is empty, so nothing
        // below it needs them passed on.
        const JsonBagPtr child = create();
        copySettingsTo(*child);
        child->m_isArray = (c == QLatin1Char('['));
        if (child->m_isArray) {
            child->readArrayBody(r, depth + 1);
        } else {
            child->readObjectBody(r, depth + 1);
        }
        return FromBag(child);
    }
    case ':':
        // A colon where a value should start gets its own message.
        raise(ErrUnexpectedColon, QStringLiteral("Unexpected \":\" at character ") + at(r.pos));
    default:
        break;
    }
    if (r.literalAt(QLatin1StringView("null"))) { r.pos += 4; return Null(); }
    if (r.literalAt(QLatin1StringView("true"))) { r.pos += 4; return true; }
    if (r.literalAt(QLatin1StringView("false"))) { r.pos += 5; return false; }
    raise(ErrBadValue, QStringLiteral("Bad value at character ") + at(r.pos));
}

// A comma with no value before it raises Empty value, while a comma right before "]" is passed
// over, so [1,] gives one item.
void JsonBag::readArrayBody(Reader &r, int depth)
{
    bool valueSinceComma = false;
    for (;;) {
        r.skipBlanks();
        const QChar c = r.current();
        if (c == QLatin1Char(',')) {
            if (!valueSinceComma) {
                raise(ErrEmptyValue, QStringLiteral("Empty value at character ") + QString::number(r.pos));
            }
            ++r.pos;
            valueSinceComma = false;
        } else if (c == QLatin1Char(']')) {
            ++r.pos;
            return;
        } else {
            appendRaw(QVariant(), QString(), readValue(r, depth));
            valueSinceComma = true;
        }
    }
}

// Each member is a quoted name, the character after it taken as the colon, and a value; storeItem
// adds it, so a repeated name keeps its last value and moves to the end.
void JsonBag::readObjectBody(Reader &r, int depth)
{
    bool valueSinceComma = false;
    for (;;) {
        r.skipBlanks();
        const QChar c = r.current();
        if (c == QLatin1Char('"')) {
            ++r.pos;
            const QString name = r.readQuotedText();
            r.skipBlanks();
            ++r.pos;   // the ":" (whatever stands there is passed over)
            const QVariant value = readValue(r, depth);
            storeItem(name, value);
            valueSinceComma = true;
        } else if (c == QLatin1Char(',')) {
            if (!valueSinceComma) {
                raise(ErrEmptyValue, QStringLiteral("Empty value at character ") + QString::number(r.pos));
            }
            ++r.pos;
            valueSinceComma = false;
        } else if (c == QLatin1Char('}')) {
            ++r.pos;
            return;
        } else {
            raise(ErrExpectedCommaOrBrace,
                  QStringLiteral("Expected , or } at character ") + QString::number(r.pos));
        }
    }
}

// Clears first, so a parse error leaves only the members read before it. Blank text, or text not
// starting with { or [ after the blanks, leaves an empty object, and anything after the closing
// bracket is not examined.
void JsonBag::setJSON(const QString &rhs)
{
    Clear();
    Reader r{rhs.constData(), rhs.size()};
    r.skipBlanks();
    if (r.pos >= r.len) { return; }
    const QChar c = r.text[r.pos];
    if (c == QLatin1Char('{')) {
        ++r.pos;
        m_isArray = false;
        readObjectBody(r, 1);
    } else if (c == QLatin1Char('[')) {
        ++r.pos;
        m_isArray = true;
        readArrayBody(r, 1);
    }
}

// ---- writer ----------------------------------------------------------------------------------

namespace {

bool escapedAsCode(ushort u)
{
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x034F || (u >= 0x200B && u <= 0x200F)
        || (u >= 0x2028 && u <= 0x202E) || u == 0x2060 || (u >= 0xFE01 && u <= 0xFE0F)
        || u == 0xFEFF || u == 0xFFFD || (u >= 0xD800 && u <= 0xDFFF);
}

void appendQuoted(QString &out, QStringView text)
{
    // The short escapes come first; any other character goes through escapedAsCode, and "/" is
    // written as it is.
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const ushort u = c.unicode();
        switch (u) {
        case '"': out += QLatin1String("\\\""); continue;
        case '\\': out += QLatin1String("\\\\"); continue;
        case 0x08: out += QLatin1String("\\b"); continue;
        case 0x0C: out += QLatin1String("\\f"); continue;
        case 0x0A: out += QLatin1String("\\n"); continue;
        case 0x0D: out += QLatin1String("\\r"); continue;
        case 0x09: out += QLatin1String("\\t"); continue;
        default: break;
        }
        if (escapedAsCode(u)) {
            out += QLatin1String("\\u") + hex4(u);
        } else {
            out += c;
        }
    }
    out += QLatin1Char('"');
}

} // namespace

// Builds the whole text in out: writeBag writes brackets and items, writeValue writes one member
// or element, and the two call each other, with MaxNesting bounding the depth.
struct JsonBag::Writer {
    bool whitespace;
    int indentWidth;
    QString newLine;
    QString out;
    QString spaces;   // the widest indent so far, cut to size for each line

    void indent(int level)
    {
        const qint64 n = qint64(level) * indentWidth;
        // Indents are capped at 32767 spaces: width 32 at level 1024 would overflow.
        if (n > 32767) { raiseRuntime(ErrOverflow); }
        // The spare buffer grows to twice the width needed, so deeper lines seldom rebuild it.
        if (spaces.size() < n) { spaces = QString(qsizetype(n) * 2, QLatin1Char(' ')); }
        out.append(QStringView(spaces).left(qsizetype(n)));
    }

    void writeBag(const JsonBag &bag, int level)
    {
        const QChar close = bag.m_isArray ? QLatin1Char(']') : QLatin1Char('}');
        out += bag.m_isArray ? QLatin1Char('[') : QLatin1Char('{');
        // An empty bag is written as {} or [] with no line break, whatever the whitespace setting.
        if (bag.m_values.isEmpty()) {
            out += close;
            return;
        }
        if (whitespace) { out += newLine; }
        for (qsizetype i = 0; i < bag.m_values.size(); ++i) {
            if (bag.m_isArray) {
                writeValue(nullptr, bag.m_values.at(i), level + 1);
            } else {
                // Member names go through keyText, so a numeric key stored in an object is written
                // as its text.
                const QString name = keyText(bag.m_names.at(i));
                writeValue(&name, bag.m_values.at(i), level + 1);
            }
            // A comma follows every item; the last one is cut or overwritten below.
            out += QLatin1Char(',');
            if (whitespace) { out += newLine; }
        }
        if (whitespace) {
            // Drops the final comma and line end (three characters with CR LF), then writes the
            // line end again and the closer at the bag's own level.
            out.chop(1 + newLine.size());
            out += newLine;
            indent(level);
            out += close;
        } else {
            // Without whitespace the last character is the final comma, which the closer replaces.
            out[out.size() - 1] = close;
        }
    }

    void writeValue(const QString *name, const QVariant &v, int level)
    {
        // A named value indents before its name and puts the colon right after it with no space;
        // an unnamed one indents just before the value.
        if (name) {
            if (whitespace) { indent(level); }
            appendQuoted(out, *name);
            out += QLatin1Char(':');
        }
        auto indentWhenUnnamed = [&] {
            if (whitespace && !name) { indent(level); }
        };
        const Kind k = kindOf(v);
        switch (k) {
        case Kind::Empty:
        case Kind::Null:
            indentWhenUnnamed();
            out += QLatin1String("null");
            return;
        case Kind::Bool: case Kind::Integer: case Kind::Unsigned: case Kind::Single: case Kind::Double:
        case Kind::Currency: case Kind::Decimal: {
            indentWhenUnnamed();
            // Money's overflow state has a text but no number: JSON has no word for it.
            const bool overflowed = k == Kind::Currency && v.value<Currency>().isOverflow();
            const auto t = overflowed ? std::nullopt : numberText(v, k, true);
            if (!t) {
                raise(ErrSerialize, QStringLiteral("Item \"") + (name ? *name : QString())
                                        + QStringLiteral("\" value ")
                                        + (overflowed ? Currency::overflowText() : QString::number(v.toDouble()))
                                        + QStringLiteral(" failed to serialize"));
            }
            // Lower-casing keeps exponent markers as "e" and Booleans as true and false.
            out += t->toLower();
            return;
        }
        case Kind::Text:
            indentWhenUnnamed();
            appendQuoted(out, v.toString());
            return;
        case Kind::Bag: {
            const JsonBagPtr b = BagOf(v);
            if (!b) { raiseRuntime(ErrObjectNotSet); }
            // A bag at MaxNesting raises before any of its text is written, and the exception
            // leaves JSON() with no result.
            if (level >= MaxNesting) {
                raise(ErrNestingTooDeep, QStringLiteral("Nesting deeper than %1 levels in item \"%2\"")
                                             .arg(MaxNesting).arg(name ? *name : QString()));
            }
            indentWhenUnnamed();
            writeBag(*b, level);
            return;
        }
        case Kind::Object:
            raiseRuntime(ErrTypeMismatch);
        case Kind::Date: case Kind::Array: case Kind::Other:
            // Dates, lists, byte arrays and other types have no JSON form here and raise with
            // kindCode's number.
            raise(ErrUnsupportedType, QStringLiteral("\"Item ") + (name ? *name : QString())
                                          + QStringLiteral("\" unknown/unsupported type = ")
                                          + QString::number(kindCode(v)));
        }
    }
};

QString JsonBag::JSON() const
{
    // Only this bag's settings are read; the writer uses them at every level, whatever the nested
    // bags hold.
    Writer w{m_whitespace, m_whitespaceIndent, m_whitespaceNewLine, QString(), QString()};
    w.out.reserve(512);
    w.writeBag(*this, 0);
    return w.out;
}
