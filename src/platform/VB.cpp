#include "platform/VB.h"

#include <QApplication>
#include <QLocale>
#include <QPalette>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace vb {

// ---- numbers -------------------------------------------------------------------------------

namespace {

// The characters Val skips wherever they stand.
bool isValSkip(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
        || c == QLatin1Char('\r');
}

// A "&H" or "&O" number: a value that fits 16 bits reads as a signed Integer (&HFFFF is -1),
// one that fits 32 bits as a signed Long, like VB; a longer one reads as its plain magnitude,
// exactly while it fits 63 bits and as a double beyond that (never wrapped round).
struct RadixValue {
    bool exact = true;
    qint64 value = 0;        // when exact
    double magnitude = 0;    // when not
};

// Builds the plain number text Val reads: sign, digits, one point, exponent.
QString valNumberText(const QString &text, bool *isRadix, RadixValue *radix)
{
    *isRadix = false;
    QString s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (!isValSkip(c)) { s += c; }
    }
    if (s.size() >= 2 && s[0] == QLatin1Char('&')) {
        const QChar k = s[1].toUpper();
        int base = 0;
        int start = 2;
        if (k == QLatin1Char('H')) { base = 16; }
        else if (k == QLatin1Char('O')) { base = 8; }
        else if (s[1].isDigit()) { base = 8; start = 1; }
        if (base != 0) {
            *isRadix = true;
            quint64 v = 0;
            double dv = 0;
            bool wide = false;
            int n = 0;
            for (int i = start; i < s.size(); ++i) {
                bool ok = false;
                const int d = QString(s[i]).toInt(&ok, base);
                if (!ok) { break; }
                dv = dv * base + d;
                if (!wide && (__builtin_mul_overflow(v, quint64(base), &v) || __builtin_add_overflow(v, quint64(d), &v))) {
                    wide = true;
                }
                ++n;
            }
            *radix = RadixValue();
            if (n == 0) { radix->value = 0; }
            else if (wide || v > quint64(std::numeric_limits<qint64>::max())) { radix->exact = false; radix->magnitude = dv; }
            else if (v <= 0xFFFFu) { radix->value = qint16(quint16(v)); }
            else if (v <= 0xFFFFFFFFu) { radix->value = qint32(quint32(v)); }
            else { radix->value = qint64(v); }
            return QString();
        }
    }
    QString out;
    int i = 0;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
        out += s[i];
        ++i;
    }
    bool point = false;
    int digits = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c.isDigit() && c.unicode() < 128) { out += c; ++digits; }
        else if (c == QLatin1Char('.') && !point) { out += c; point = true; }
        else { break; }
        ++i;
    }
    if (digits == 0) { return QString(); }
    if (i < s.size() && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E')
                         || s[i] == QLatin1Char('d') || s[i] == QLatin1Char('D'))) {
        int j = i + 1;
        QString exp = QStringLiteral("e");
        if (j < s.size() && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-'))) { exp += s[j]; ++j; }
        int ed = 0;
        while (j < s.size() && s[j].isDigit() && s[j].unicode() < 128) { exp += s[j]; ++j; ++ed; }
        if (ed > 0) { out += exp; }
    }
    return out;
}

} // namespace

double Val(const QString &text)
{
    bool isRadix = false;
    RadixValue rv;
    const QString n = valNumberText(text, &isRadix, &rv);
    if (isRadix) { return rv.exact ? double(rv.value) : rv.magnitude; }
    if (n.isEmpty()) { return 0.0; }
    bool ok = false;
    const double d = n.toDouble(&ok);   // QString::toDouble is locale-independent
    if (ok) { return d; }
    // A number past the range of a double reads as an infinity of its sign, not as 0.
    return std::isinf(d) ? d : 0.0;
}

std::optional<int> ToInt32(double value)
{
    // The bounds are exact doubles; anything strictly between them cuts to a 32-bit number.
    if (!(value > double(std::numeric_limits<int>::min()) - 1.0 && value < double(std::numeric_limits<int>::max()) + 1.0)) {
        return std::nullopt;
    }
    return int(value);
}

Currency ValCur(const QString &text)
{
    // A figure shown as the overflow state reads back as it.
    if (text.trimmed() == Currency::overflowText()) { return Currency::overflow(); }
    bool isRadix = false;
    RadixValue rv;
    const QString n = valNumberText(text, &isRadix, &rv);
    if (isRadix) { return rv.exact ? Currency::fromUnits(rv.value) : Currency::overflow(); }
    if (n.isEmpty()) { return Currency(); }
    if (auto c = Currency::parse(n)) { return *c; }
    return Currency::fromDouble(Val(text));
}

bool IsNumeric(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*[+-]?\\s*(\\d+\\.?\\d*|\\.\\d+)([eEdD][+-]?\\d+)?\\s*$"));
    static const QRegularExpression hex(QStringLiteral("^\\s*&[hH][0-9A-Fa-f]+\\s*$"));
    return re.match(text).hasMatch() || hex.match(text).hasMatch();
}

QString LTrim(const QString &text)
{
    qsizetype b = 0;
    while (b < text.size() && text[b] == QLatin1Char(' ')) { ++b; }
    return text.mid(b);
}

QString RTrim(const QString &text)
{
    qsizetype e = text.size();
    while (e > 0 && text[e - 1] == QLatin1Char(' ')) { --e; }
    return text.left(e);
}

QString Trim(const QString &text) { return LTrim(RTrim(text)); }

QString CStr(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) { return QString(); }
    if (value.metaType() == QMetaType::fromType<Currency>()) { return value.value<Currency>().toPlainText(); }
    switch (value.metaType().id()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        return QString::number(d, 'g', 15);
    }
    case QMetaType::QDateTime:
    case QMetaType::QDate: return GeneralDateText(CDate(value));
    default: return value.toString();
    }
}

// ---- dates ---------------------------------------------------------------------------------

namespace {
QString g_shortDateFormat = QStringLiteral("M/d/yyyy");
const QLocale &english()
{
    static const QLocale l(QLocale::English, QLocale::UnitedStates);
    return l;
}
} // namespace

QDateTime MakeDate(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0, 0), Qt::UTC);
}

QDateTime MakeDateTime(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
}

QDateTime Now()
{
    const QDateTime local = QDateTime::currentDateTime();
    const QTime t = local.time();
    return QDateTime(local.date(), QTime(t.hour(), t.minute(), t.second()), Qt::UTC);
}

QDateTime Today()
{
    return QDateTime(QDate::currentDate(), QTime(0, 0, 0), Qt::UTC);
}

QDateTime DateOnly(const QDateTime &dt)
{
    if (!dt.isValid()) { return dt; }
    return QDateTime(dt.date(), QTime(0, 0, 0), Qt::UTC);
}

QDateTime DayZero() { return MakeDate(1899, 12, 30); }
QDateTime NoDate() { return MakeDate(1900, 1, 1); }
bool IsDayZero(const QDateTime &dt) { return dt.isValid() && dt.date() == QDate(1899, 12, 30); }

QString SqlDateText(const QDateTime &dt)
{
    const QDateTime d = dt.isValid() ? dt : DayZero();
    return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString SqlDate(const QDateTime &dt)
{
    return QLatin1Char('\'') + SqlDateText(dt) + QLatin1Char('\'');
}

namespace {
// The stored form "yyyy-MM-dd HH:mm:ss" read without a regular expression: lists read it for
// every row they show.
bool parseCanonicalDate(const QString &t, QDateTime *out)
{
    if (t.size() != 19 || t[4] != QLatin1Char('-') || t[7] != QLatin1Char('-') || t[10] != QLatin1Char(' ')
        || t[13] != QLatin1Char(':') || t[16] != QLatin1Char(':')) {
        return false;
    }
    auto num = [&t](int at, int len, int *value) {
        int v = 0;
        for (int i = at; i < at + len; ++i) {
            const char16_t c = t[i].unicode();
            if (c < u'0' || c > u'9') { return false; }
            v = v * 10 + (c - u'0');
        }
        *value = v;
        return true;
    };
    int y, mo, d, h, mi, se;
    if (!num(0, 4, &y) || !num(5, 2, &mo) || !num(8, 2, &d) || !num(11, 2, &h) || !num(14, 2, &mi) || !num(17, 2, &se)) {
        return false;
    }
    const QDate date(y, mo, d);
    const QTime time(h, mi, se);
    *out = (date.isValid() && time.isValid()) ? QDateTime(date, time, Qt::UTC) : QDateTime();
    return true;
}
} // namespace

QDateTime FromSqlDateText(const QString &text)
{
    QDateTime fast;
    if (parseCanonicalDate(text, &fast)) { return fast; }
    const QString t = text.trimmed();
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.\\d+)?)?)?$"));
    const auto m = re.match(t);
    if (!m.hasMatch()) { return QDateTime(); }
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime tm(m.captured(4).isEmpty() ? 0 : m.captured(4).toInt(),
                   m.captured(5).isEmpty() ? 0 : m.captured(5).toInt(),
                   m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
    if (!d.isValid() || !tm.isValid()) { return QDateTime(); }
    return QDateTime(d, tm, Qt::UTC);
}

QDateTime CDate(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) { return QDateTime(); }
    if (value.metaType().id() == QMetaType::QDateTime) {
        const QDateTime v = value.toDateTime();
        return QDateTime(v.date(), v.time(), Qt::UTC);
    }
    if (value.metaType().id() == QMetaType::QDate) {
        return QDateTime(value.toDate(), QTime(0, 0, 0), Qt::UTC);
    }
    if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Int
        || value.metaType().id() == QMetaType::LongLong) {
        // The old serial form: whole days since the zero date, the fraction the time of day.
        const double serial = value.toDouble();
        const double days = std::floor(serial);
        const qint64 secs = qint64(std::llround((serial - days) * 86400.0));
        return DayZero().addDays(qint64(days)).addSecs(secs);
    }
    const QString t = value.toString().trimmed();
    if (t.isEmpty()) { return QDateTime(); }
    if (QDateTime d = FromSqlDateText(t); d.isValid()) { return d; }

    // Split off a time of day.
    QString datePart = t;
    QTime time(0, 0, 0);
    static const QRegularExpression timeRe(QStringLiteral(
        "\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*([AaPp][Mm])?$"));
    const auto tm = timeRe.match(t);
    if (tm.hasMatch()) {
        int h = tm.captured(1).toInt();
        const QString ap = tm.captured(4).toUpper();
        if (ap == QLatin1String("PM") && h < 12) { h += 12; }
        if (ap == QLatin1String("AM") && h == 12) { h = 0; }
        time = QTime(h, tm.captured(2).toInt(), tm.captured(3).isEmpty() ? 0 : tm.captured(3).toInt());
        datePart = t.left(tm.capturedStart()).trimmed();
        if (!time.isValid()) { return QDateTime(); }
    }
    const QStringList formats = {
        g_shortDateFormat, QStringLiteral("dd/MMM/yyyy"), QStringLiteral("dd-MMM-yyyy"),
        QStringLiteral("d-MMM-yyyy"), QStringLiteral("dd-MMM-yy"), QStringLiteral("d MMM yyyy"),
        QStringLiteral("dd MMM yyyy"), QStringLiteral("yyyy/MM/dd"),
    };
    for (const QString &f : formats) {
        QDate d = english().toDate(datePart, f);
        if (d.isValid()) {
            if (f.endsWith(QLatin1String("yy")) && !f.endsWith(QLatin1String("yyyy")) && d.year() < 1930) {
                d = d.addYears(100);   // two-digit years read as 1930..2029
            }
            return QDateTime(d, time, Qt::UTC);
        }
    }
    return QDateTime();
}

bool IsDate(const QVariant &value) { return CDate(value).isValid(); }

QString ShortDateFormat() { return g_shortDateFormat; }
void SetShortDateFormat(const QString &format) { g_shortDateFormat = format; }

QString ShortDateText(const QDateTime &dt)
{
    return dt.isValid() ? english().toString(dt.date(), g_shortDateFormat) : QString();
}

QString GeneralDateText(const QDateTime &dt)
{
    if (!dt.isValid()) { return QString(); }
    const QTime t = dt.time();
    const bool hasTime = t != QTime(0, 0, 0);
    const QString timeText = english().toString(t, QStringLiteral("h:mm:ss AP"));
    if (IsDayZero(dt)) { return hasTime ? timeText : english().toString(t, QStringLiteral("h:mm:ss AP")); }
    return hasTime ? ShortDateText(dt) + QLatin1Char(' ') + timeText : ShortDateText(dt);
}

qint64 DaysBetween(const QDateTime &a, const QDateTime &b) { return a.date().daysTo(b.date()); }
QDateTime AddDays(const QDateTime &dt, qint64 days) { return dt.addDays(days); }
QDateTime AddMonths(const QDateTime &dt, int months) { return dt.addMonths(months); }

// ---- Format: dates -------------------------------------------------------------------------

QString Format(const QDateTime &dtIn, const QString &pattern)
{
    const QDateTime dt = dtIn.isValid() ? dtIn : DayZero();
    const QDate d = dt.date();
    const QTime t = dt.time();
    const bool twelveHour = pattern.contains(QLatin1String("AM/PM"), Qt::CaseInsensitive)
                         || pattern.contains(QLatin1String("A/P"), Qt::CaseInsensitive);
    QString out;
    bool lastWasHour = false;
    const int n = pattern.size();
    int i = 0;
    auto run = [&](QChar c) {
        int k = i;
        while (k < n && pattern[k].toLower() == c.toLower()) { ++k; }
        return k - i;
    };
    auto two = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    while (i < n) {
        const QChar c = pattern[i];
        const QChar lc = c.toLower();
        if (c == QLatin1Char('\\') && i + 1 < n) { out += pattern[i + 1]; i += 2; continue; }
        if (c == QLatin1Char('"')) {
            int k = pattern.indexOf(QLatin1Char('"'), i + 1);
            if (k < 0) { k = n; }
            out += pattern.mid(i + 1, k - i - 1);
            i = k + 1;
            continue;
        }
        if (pattern.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            const bool pm = t.hour() >= 12;
            const QString s = pm ? QStringLiteral("PM") : QStringLiteral("AM");
            out += pattern[i].isLower() ? s.toLower() : s;
            i += 5;
            continue;
        }
        if (pattern.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            const bool pm = t.hour() >= 12;
            const QString s = pm ? QStringLiteral("P") : QStringLiteral("A");
            out += pattern[i].isLower() ? s.toLower() : s;
            i += 3;
            continue;
        }
        if (lc == QLatin1Char('d')) {
            const int r = run(c);
            if (r == 1) { out += QString::number(d.day()); }
            else if (r == 2) { out += two(d.day()); }
            else if (r == 3) { out += english().dayName(d.dayOfWeek(), QLocale::ShortFormat); }
            else if (r == 4) { out += english().dayName(d.dayOfWeek(), QLocale::LongFormat); }
            else { out += ShortDateText(dt); }
            i += r; lastWasHour = false; continue;
        }
        if (lc == QLatin1Char('m')) {
            const int r = run(c);
            if (lastWasHour && r <= 2) {
                out += (r == 1) ? QString::number(t.minute()) : two(t.minute());
            } else if (r == 1) { out += QString::number(d.month()); }
            else if (r == 2) { out += two(d.month()); }
            else if (r == 3) { out += english().monthName(d.month(), QLocale::ShortFormat); }
            else { out += english().monthName(d.month(), QLocale::LongFormat); }
            i += r; lastWasHour = false; continue;
        }
        if (lc == QLatin1Char('y')) {
            const int r = run(c);
            if (r <= 2) {
                if (r == 1) { out += QString::number(d.dayOfYear()); }
                else { out += two(d.year() % 100); }
            } else {
                out += QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
            }
            i += r; lastWasHour = false; continue;
        }
        if (lc == QLatin1Char('h')) {
            const int r = run(c);
            int h = t.hour();
            if (twelveHour) { h = h % 12; if (h == 0) { h = 12; } }
            out += (r == 1) ? QString::number(h) : two(h);
            i += r; lastWasHour = true; continue;
        }
        if (lc == QLatin1Char('n')) {
            const int r = run(c);
            out += (r == 1) ? QString::number(t.minute()) : two(t.minute());
            i += r; lastWasHour = false; continue;
        }
        if (lc == QLatin1Char('s')) {
            const int r = run(c);
            out += (r == 1) ? QString::number(t.second()) : two(t.second());
            i += r; lastWasHour = false; continue;
        }
        if (lc == QLatin1Char('q')) {
            out += QString::number((d.month() - 1) / 3 + 1);
            ++i; continue;
        }
        if (lc == QLatin1Char('w')) {
            const int r = run(c);
            if (r == 1) { out += QString::number(d.dayOfWeek() % 7 + 1); }
            else { out += QString::number(d.weekNumber()); }
            i += r; continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// ---- Format: numbers -----------------------------------------------------------------------

namespace {

struct NumberPattern {
    QString prefix, suffix;
    int minInt = 0;          // "0" placeholders before the point
    int maxFrac = 0;         // placeholders after the point
    int minFrac = 0;         // "0" placeholders after the point
    bool point = false;
    bool grouping = false;
    bool indian = false;
    bool percent = false;
};

NumberPattern parseNumberPattern(const QString &pattern)
{
    NumberPattern p;
    int first = -1, last = -1;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char('.') || c == QLatin1Char(',')) {
            if (first < 0) { first = i; }
            last = i;
        }
    }
    if (first < 0) {
        p.prefix = pattern;
        return p;
    }
    p.prefix = pattern.left(first);
    p.suffix = pattern.mid(last + 1);
    p.percent = pattern.contains(QLatin1Char('%'));
    const QString body = pattern.mid(first, last - first + 1);
    const int dot = body.indexOf(QLatin1Char('.'));
    const QString intPart = dot >= 0 ? body.left(dot) : body;
    const QString fracPart = dot >= 0 ? body.mid(dot + 1) : QString();
    p.point = dot >= 0;
    p.minInt = int(intPart.count(QLatin1Char('0')));
    for (QChar c : fracPart) {
        if (c == QLatin1Char('0')) { ++p.maxFrac; p.minFrac = p.maxFrac; }
        else if (c == QLatin1Char('#')) { ++p.maxFrac; }
    }
    if (intPart.contains(QLatin1Char(','))) {
        p.grouping = true;
        // "##,##,###": groups of two before the last group of three.
        const QStringList groups = intPart.split(QLatin1Char(','));
        if (groups.size() >= 3 && groups[groups.size() - 2].size() == 2 && groups.last().size() == 3) {
            p.indian = true;
        }
    }
    return p;
}

QString groupDigits(const QString &digits, bool indian)
{
    if (digits.size() <= 3) { return digits; }
    QString out = digits.right(3);
    QString rest = digits.left(digits.size() - 3);
    const int g = indian ? 2 : 3;
    while (!rest.isEmpty()) {
        const int take = int(std::min<qsizetype>(g, rest.size()));
        out = rest.right(take) + QLatin1Char(',') + out;
        rest.chop(take);
    }
    return out;
}

QString formatFixedDigits(const QString &absWhole, const QString &fracDigits, bool negative,
                          const NumberPattern &p)
{
    QString whole = absWhole;
    if (whole == QLatin1String("0")) { whole.clear(); }
    while (whole.size() < p.minInt) { whole.prepend(QLatin1Char('0')); }
    QString frac = fracDigits;
    while (frac.size() > p.minFrac && frac.endsWith(QLatin1Char('0'))) { frac.chop(1); }
    if (p.grouping) { whole = groupDigits(whole, p.indian); }
    QString out = whole;
    if (p.point) { out += QLatin1Char('.') + frac; }
    const bool isZero = QString(absWhole + fracDigits).count(QLatin1Char('0')) == absWhole.size() + fracDigits.size();
    if (negative && !isZero) { out.prepend(QLatin1Char('-')); }
    return p.prefix + out + p.suffix;
}

} // namespace

namespace {

// A number given in ten-thousandths, of any size (a currency value, or a whole number of a
// wider type), in a number pattern: rounded half away from zero to the pattern's decimals.
QString formatRaw(__int128 raw, const QString &pattern)
{
    const NumberPattern p = parseNumberPattern(pattern);
    if (p.prefix == pattern) { return pattern; }
    if (p.percent) { raw *= 100; }
    const int decimals = std::min(p.maxFrac, 4);
    __int128 unit = 1;
    for (int k = decimals; k < 4; ++k) { unit *= 10; }
    __int128 count = raw / unit;
    __int128 rest = raw % unit;
    if (rest < 0) { rest = -rest; }
    if (rest * 2 >= unit) { count += raw < 0 ? -1 : 1; }
    const bool neg = count < 0;
    unsigned __int128 a = (unsigned __int128)(neg ? -count : count);
    unsigned __int128 fracUnit = 1;
    for (int k = 0; k < decimals; ++k) { fracUnit *= 10; }
    const QString whole = WideDigits(a / fracUnit);
    QString frac = decimals > 0 ? WideDigits(a % fracUnit).rightJustified(decimals, QLatin1Char('0')) : QString();
    while (frac.size() < p.maxFrac) { frac += QLatin1Char('0'); }
    return formatFixedDigits(whole, frac, neg, p);
}

} // namespace

QString Format(Currency value, const QString &pattern)
{
    if (pattern.isEmpty() || value.isOverflow()) { return value.toPlainText(); }
    return formatRaw(value.raw(), pattern);
}

QString Format(double value, const QString &pattern)
{
    if (std::isfinite(value) && std::fabs(value) < 9.0e14) {
        const NumberPattern p = parseNumberPattern(pattern);
        if (p.maxFrac <= 4) { return Format(Currency::fromDouble(value), pattern); }
    }
    // Large values or many decimals: decimal text rounded by the standard library.
    const NumberPattern p = parseNumberPattern(pattern);
    const QString fixed = QString::number(std::fabs(value), 'f', p.maxFrac);
    const int dot = int(fixed.indexOf(QLatin1Char('.')));
    const QString whole = dot >= 0 ? fixed.left(dot) : fixed;
    const QString frac = dot >= 0 ? fixed.mid(dot + 1) : QString();
    return formatFixedDigits(whole, frac, value < 0, p);
}

QString FormatVariant(const QVariant &value, const QString &pattern)
{
    if (!value.isValid() || value.isNull()) { return QString(); }
    const int id = value.metaType().id();
    if (value.metaType() == QMetaType::fromType<Currency>()) {
        return Format(value.value<Currency>(), pattern);
    }
    if (id == QMetaType::QDateTime || id == QMetaType::QDate) {
        return Format(CDate(value), pattern);
    }
    if (id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt || id == QMetaType::Long) {
        if (pattern.isEmpty()) { return QString::number(value.toLongLong()); }
        return formatRaw(__int128(value.toLongLong()) * Currency::Scale, pattern);
    }
    if (id == QMetaType::ULongLong) {
        if (pattern.isEmpty()) { return QString::number(value.toULongLong()); }
        return formatRaw(__int128(value.toULongLong()) * Currency::Scale, pattern);
    }
    if (id == QMetaType::Double || id == QMetaType::Float) {
        return Format(value.toDouble(), pattern);
    }
    const QString s = value.toString();
    QDateTime stored;
    if (parseCanonicalDate(s, &stored)) { return stored.isValid() ? Format(stored, pattern) : s; }
    if (IsNumeric(s)) { return Format(ValCur(s), pattern); }
    if (const QDateTime d = CDate(s); d.isValid()) { return Format(d, pattern); }
    return s;
}

// ---- colours -------------------------------------------------------------------------------

QColor ToQColor(quint32 vbColor)
{
    if (vbColor & 0x80000000u) {
        const QPalette pal = qobject_cast<QApplication *>(QCoreApplication::instance()) ? QApplication::palette() : QPalette();
        switch (vbColor & 0xFFu) {
        case 0x05: return pal.color(QPalette::Base);            // window background
        case 0x08: return pal.color(QPalette::Text);            // window text
        case 0x0D: return pal.color(QPalette::Highlight);
        case 0x0E: return pal.color(QPalette::HighlightedText);
        case 0x0F: return pal.color(QPalette::Button);          // button face
        case 0x10: return pal.color(QPalette::Dark);            // button shadow
        case 0x11: return pal.color(QPalette::Disabled, QPalette::Text);
        case 0x12: return pal.color(QPalette::ButtonText);
        case 0x14: return pal.color(QPalette::Light);
        case 0x17: return pal.color(QPalette::ToolTipText);
        case 0x18: return pal.color(QPalette::ToolTipBase);
        default: return pal.color(QPalette::Window);
        }
    }
    return QColor(int(vbColor & 0xFF), int((vbColor >> 8) & 0xFF), int((vbColor >> 16) & 0xFF));
}

quint32 FromQColor(const QColor &c)
{
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

} // namespace vb
