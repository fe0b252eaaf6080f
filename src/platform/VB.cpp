#include "platform/VB.h"

#include <QApplication>
#include <QHash>
#include <QLocale>
#include <QPalette>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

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
    if (!dt.isValid()) { return QString(); }
    // A list shows the same few dates over and over: each day's text is made once (until the
    // format changes).
    static thread_local QHash<qint64, QString> made;
    static thread_local QString madeWith;
    if (madeWith != g_shortDateFormat || made.size() > 20000) {
        made.clear();
        madeWith = g_shortDateFormat;
    }
    const QDate d = dt.date();
    auto it = made.constFind(d.toJulianDay());
    if (it == made.cend()) { it = made.insert(d.toJulianDay(), english().toString(d, g_shortDateFormat)); }
    return it.value();
}

QString GeneralDateText(const QDateTime &dt)
{
    if (!dt.isValid()) { return QString(); }
    const QTime t = dt.time();
    const bool hasTime = t != QTime(0, 0, 0);
    if (IsDayZero(dt)) { return english().toString(t, QStringLiteral("h:mm:ss AP")); }
    return hasTime ? ShortDateText(dt) + QLatin1Char(' ') + english().toString(t, QStringLiteral("h:mm:ss AP"))
                   : ShortDateText(dt);
}

qint64 DaysBetween(const QDateTime &a, const QDateTime &b) { return a.date().daysTo(b.date()); }
QDateTime AddDays(const QDateTime &dt, qint64 days) { return dt.addDays(days); }
QDateTime AddMonths(const QDateTime &dt, int months) { return dt.addMonths(months); }

// ---- Format: dates -------------------------------------------------------------------------

void AppendWholeNumber(std::string &out, qint64 v)
{
    char buf[24];
    char *end = buf + sizeof buf;
    char *p = end;
    quint64 a = v < 0 ? 0 - quint64(v) : quint64(v);
    do {
        *--p = char('0' + a % 10);
        a /= 10;
    } while (a);
    if (v < 0) { *--p = '-'; }
    out.append(p, std::size_t(end - p));
}

namespace {

// English day and month names as UTF-8, read once from the fixed English locale.
struct DateNames {
    std::string dayShort[8], dayLong[8], monthShort[13], monthLong[13];
    DateNames()
    {
        for (int i = 1; i <= 7; ++i) {
            dayShort[i] = english().dayName(i, QLocale::ShortFormat).toStdString();
            dayLong[i] = english().dayName(i, QLocale::LongFormat).toStdString();
        }
        for (int i = 1; i <= 12; ++i) {
            monthShort[i] = english().monthName(i, QLocale::ShortFormat).toStdString();
            monthLong[i] = english().monthName(i, QLocale::LongFormat).toStdString();
        }
    }
};
const DateNames &dateNames()
{
    static const DateNames names;
    return names;
}

// At least two digits ("05"; "123" stays whole).
void appendTwo(std::string &out, int v)
{
    if (v >= 0 && v < 10) {
        const char two[2] = {'0', char('0' + v)};
        out.append(two, 2);
        return;
    }
    AppendWholeNumber(out, v);
}

// The last few patterns read, so that Format reads a pattern once for a run of dates.
const DatePattern &cachedPattern(const QString &pattern)
{
    struct Entry { QString pattern; std::unique_ptr<DatePattern> compiled; };
    static thread_local std::array<Entry, 8> cache;
    static thread_local std::size_t next = 0;
    for (const Entry &e : cache) {
        if (e.compiled && e.pattern == pattern) { return *e.compiled; }
    }
    Entry &e = cache[next];
    next = (next + 1) % cache.size();
    e.pattern = pattern;
    e.compiled = std::make_unique<DatePattern>(pattern);
    return *e.compiled;
}

} // namespace

DatePattern::DatePattern(const QString &pattern)
{
    m_twelveHour = pattern.contains(QLatin1String("AM/PM"), Qt::CaseInsensitive)
                || pattern.contains(QLatin1String("A/P"), Qt::CaseInsensitive);
    bool lastWasHour = false;
    const int n = int(pattern.size());
    int i = 0;
    auto run = [&](QChar c) {
        int k = i;
        while (k < n && pattern[k].toLower() == c.toLower()) { ++k; }
        return k - i;
    };
    // Literal text gathers as UTF-16 and becomes UTF-8 whole, so that a character outside the
    // basic plane (two UTF-16 units read one at a time) keeps both its halves.
    QString pendingLiteral;
    auto literal = [&pendingLiteral](const QString &text) { pendingLiteral += text; };
    auto flushLiteral = [this, &pendingLiteral] {
        if (pendingLiteral.isEmpty()) { return; }
        m_tokens.push_back(Token{Literal, 0, pendingLiteral.toStdString()});
        pendingLiteral.clear();
    };
    auto token = [this, &flushLiteral](Kind kind, int count) {
        flushLiteral();
        m_tokens.push_back(Token{kind, count, std::string()});
    };
    while (i < n) {
        const QChar c = pattern[i];
        const QChar lc = c.toLower();
        if (c == QLatin1Char('\\') && i + 1 < n) { literal(QString(pattern[i + 1])); i += 2; continue; }
        if (c == QLatin1Char('"')) {
            int k = int(pattern.indexOf(QLatin1Char('"'), i + 1));
            if (k < 0) { k = n; }
            literal(pattern.mid(i + 1, k - i - 1));
            i = k + 1;
            continue;
        }
        if (pattern.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            token(AmPm, pattern[i].isLower() ? 1 : 0);
            i += 5;
            continue;
        }
        if (pattern.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            token(AP, pattern[i].isLower() ? 1 : 0);
            i += 3;
            continue;
        }
        if (lc == QLatin1Char('d')) {
            const int r = run(c);
            token(Day, r);
            i += r; lastWasHour = false; continue;
        }
        if (lc == QLatin1Char('m')) {
            const int r = run(c);
            token(lastWasHour && r <= 2 ? Minute : Month, r);
            i += r; lastWasHour = false; continue;
        }
        if (lc == QLatin1Char('y')) {
            const int r = run(c);
            token(Year, r);
            i += r; lastWasHour = false; continue;
        }
        if (lc == QLatin1Char('h')) {
            const int r = run(c);
            token(Hour, r);
            i += r; lastWasHour = true; continue;
        }
        if (lc == QLatin1Char('n')) {
            const int r = run(c);
            token(Minute, r);
            i += r; lastWasHour = false; continue;
        }
        if (lc == QLatin1Char('s')) {
            const int r = run(c);
            token(Second, r);
            i += r; lastWasHour = false; continue;
        }
        if (lc == QLatin1Char('q')) {
            token(Quarter, 1);
            ++i; continue;
        }
        if (lc == QLatin1Char('w')) {
            const int r = run(c);
            token(Week, r);
            i += r; continue;
        }
        literal(QString(c));
        ++i;
    }
    flushLiteral();
}

void DatePattern::appendUtf8(std::string &out, int year, int month, int day, int hour, int minute, int second) const
{
    const DateNames &names = dateNames();
    const QDate date(year, month, day);
    for (const Token &t : m_tokens) {
        switch (t.kind) {
        case Literal: out += t.text; break;
        case Day:
            if (t.count == 1) { AppendWholeNumber(out, day); }
            else if (t.count == 2) { appendTwo(out, day); }
            else if (t.count == 3) { out += names.dayShort[date.dayOfWeek()]; }
            else if (t.count == 4) { out += names.dayLong[date.dayOfWeek()]; }
            else { out += ShortDateText(QDateTime(date, QTime(hour, minute, second), Qt::UTC)).toStdString(); }
            break;
        case Month:
            if (t.count == 1) { AppendWholeNumber(out, month); }
            else if (t.count == 2) { appendTwo(out, month); }
            else if (t.count == 3) { out += names.monthShort[month]; }
            else { out += names.monthLong[month]; }
            break;
        case Minute: t.count == 1 ? AppendWholeNumber(out, minute) : appendTwo(out, minute); break;
        case Second: t.count == 1 ? AppendWholeNumber(out, second) : appendTwo(out, second); break;
        case Year:
            if (t.count == 1) { AppendWholeNumber(out, date.dayOfYear()); }
            else if (t.count == 2) { appendTwo(out, year % 100); }
            else {
                std::string y;
                AppendWholeNumber(y, year);
                if (y.size() < 4) { out.append(4 - y.size(), '0'); }
                out += y;
            }
            break;
        case Hour: {
            int h = hour;
            if (m_twelveHour) { h = h % 12; if (h == 0) { h = 12; } }
            t.count == 1 ? AppendWholeNumber(out, h) : appendTwo(out, h);
            break;
        }
        case Quarter: AppendWholeNumber(out, (month - 1) / 3 + 1); break;
        case Week: AppendWholeNumber(out, t.count == 1 ? date.dayOfWeek() % 7 + 1 : date.weekNumber()); break;
        case AmPm: out += hour >= 12 ? (t.count ? "pm" : "PM") : (t.count ? "am" : "AM"); break;
        case AP: out += hour >= 12 ? (t.count ? "p" : "P") : (t.count ? "a" : "A"); break;
        }
    }
}

QString DatePattern::format(const QDateTime &dt) const
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    std::string out;
    appendUtf8(out, d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
    return QString::fromUtf8(out.data(), qsizetype(out.size()));
}

QString Format(const QDateTime &dtIn, const QString &pattern)
{
    return cachedPattern(pattern).format(dtIn.isValid() ? dtIn : DayZero());
}

// ---- Format: numbers -----------------------------------------------------------------------

namespace {

// One section of a number pattern, read into what it writes in order: digit places, the
// point and literal text (bare, "quoted" or \escaped), with grouping and percent.
struct NumberSection {
    enum Kind : unsigned char { Digit, Point, Literal, Comma };
    struct Token {
        Kind kind;
        QString text;        // a literal's text
    };
    std::vector<Token> tokens;
    int intPlaces = 0;       // digit places before the point
    int minInt = 0;          // "0" places before the point
    int maxFrac = 0;         // places after the point
    int minFrac = 0;         // places after the point up to the last "0"
    bool point = false;
    bool grouping = false;
    bool indian = false;
    bool percent = false;
    int scale = 0;           // thousands the figure is divided by (commas that end it)
    bool blank = false;      // nothing written between its semicolons
    bool hasPlaces() const { return intPlaces > 0 || point; }
};

// A number pattern: "positive;negative;zero;null", each section optional after the first.
struct NumberPattern {
    std::vector<NumberSection> sections;
};

// The length of the character at i: two for a surrogate pair, so an escape keeps it whole.
int charLength(const QString &s, int i)
{
    return s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate() ? 2 : 1;
}

void settleCommas(NumberSection &p);

NumberSection parseNumberSection(const QString &s)
{
    NumberSection p;
    p.blank = s.isEmpty();
    auto literal = [&p](const QString &text) {
        if (text.isEmpty()) { return; }
        if (!p.tokens.empty() && p.tokens.back().kind == NumberSection::Literal) {
            p.tokens.back().text += text;
        } else {
            p.tokens.push_back({NumberSection::Literal, text});
        }
    };
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('"')) {
            const int end = int(s.indexOf(QLatin1Char('"'), i + 1));
            const int stop = end < 0 ? int(s.size()) : end;
            literal(s.mid(i + 1, stop - i - 1));
            i = stop;
        } else if (c == QLatin1Char('\\') && i + 1 < s.size()) {
            const int len = charLength(s, i + 1);
            literal(s.mid(i + 1, len));
            i += len;
        } else if (c == QLatin1Char('#') || c == QLatin1Char('0')) {
            p.tokens.push_back({NumberSection::Digit, QString()});
            if (p.point) {
                ++p.maxFrac;
                if (c == QLatin1Char('0')) { p.minFrac = p.maxFrac; }
            } else {
                ++p.intPlaces;
                if (c == QLatin1Char('0')) { ++p.minInt; }
            }
        } else if (c == QLatin1Char('.') && !p.point) {
            p.tokens.push_back({NumberSection::Point, QString()});
            p.point = true;
        } else if (c == QLatin1Char(',') && (p.point || p.intPlaces > 0)) {
            // What a comma does depends on what follows it: settled below.
            p.tokens.push_back({NumberSection::Comma, QString()});
        } else {
            if (c == QLatin1Char('%')) { p.percent = true; }
            const int len = charLength(s, i);
            literal(s.mid(i, len));
            i += len - 1;
        }
    }
    settleCommas(p);
    return p;
}

// The commas of a section: a run of them that ends the figure (no digit place or point after
// it) or stands right before the point divides the figure by a thousand for each comma ("0.00,,"
// shows millions); other commas before the point group the whole digits, and after the point
// they are text.
void settleCommas(NumberSection &p)
{
    std::size_t lastPlace = 0;     // one past the last digit place or point
    for (std::size_t i = 0; i < p.tokens.size(); ++i) {
        if (p.tokens[i].kind == NumberSection::Digit || p.tokens[i].kind == NumberSection::Point) { lastPlace = i + 1; }
    }
    std::vector<NumberSection::Token> kept;
    kept.reserve(p.tokens.size());
    QString layout;          // the places and grouping commas before the point, for the grouping kind
    bool afterPoint = false;
    for (std::size_t i = 0; i < p.tokens.size(); ++i) {
        NumberSection::Token &t = p.tokens[i];
        if (t.kind != NumberSection::Comma) {
            if (t.kind == NumberSection::Point) { afterPoint = true; }
            if (t.kind == NumberSection::Digit && !afterPoint) { layout += QLatin1Char('0'); }
            kept.push_back(std::move(t));
            continue;
        }
        std::size_t end = i;
        while (end < p.tokens.size() && p.tokens[end].kind == NumberSection::Comma) { ++end; }
        const int run = int(end - i);
        if (end >= lastPlace || p.tokens[end].kind == NumberSection::Point) {
            p.scale += run;
        } else if (!afterPoint) {
            p.grouping = true;
            layout += QString(run, QLatin1Char(','));
        } else {
            kept.push_back({NumberSection::Literal, QString(run, QLatin1Char(','))});
        }
        i = end - 1;
    }
    p.tokens = std::move(kept);
    if (p.grouping) {
        // "##,##,###": groups of two before the last group of three.
        const QStringList groups = layout.split(QLatin1Char(','));
        if (groups.size() >= 3 && groups[groups.size() - 2].size() == 2 && groups.last().size() == 3) {
            p.indian = true;
        }
    }
}

NumberPattern parseNumberPattern(const QString &pattern)
{
    // Sections part at semicolons outside quotes and escapes.
    NumberPattern np;
    int start = 0;
    bool quoted = false;
    for (int i = 0; i <= pattern.size(); ++i) {
        if (i < pattern.size()) {
            const QChar c = pattern[i];
            if (c == QLatin1Char('"')) { quoted = !quoted; }
            if (quoted || c != QLatin1Char(';')) {
                if (!quoted && c == QLatin1Char('\\') && i + 1 < pattern.size()) { ++i; }
                continue;
            }
        }
        if (np.sections.size() < 4) { np.sections.push_back(parseNumberSection(pattern.mid(start, i - start))); }
        start = i + 1;
    }
    return np;
}

// The last few number patterns read, so that a column of amounts reads its pattern once.
const NumberPattern &cachedNumberPattern(const QString &pattern)
{
    struct Entry { QString pattern; NumberPattern parsed; bool used = false; };
    static thread_local std::array<Entry, 8> cache;
    static thread_local std::size_t next = 0;
    for (const Entry &e : cache) {
        if (e.used && e.pattern == pattern) { return e.parsed; }
    }
    Entry &e = cache[next];
    next = (next + 1) % cache.size();
    e.pattern = pattern;
    e.parsed = parseNumberPattern(pattern);
    e.used = true;
    return e.parsed;
}

// The section a value is written in, by its sign (-1, 0 or 1): the negative section for a
// value below zero and the zero section for zero, when the pattern has them and they are not
// blank; otherwise the first. `ownSign` tells whether the section chosen shows the value with
// its own marks (the value is then written without its minus).
const NumberSection &sectionFor(const NumberPattern &np, int sign, bool *ownSign)
{
    *ownSign = false;
    const auto &s = np.sections;
    if (sign < 0 && s.size() >= 2 && !s[1].blank) {
        *ownSign = true;
        return s[1];
    }
    if (sign == 0 && s.size() >= 3 && !s[2].blank) { return s[2]; }
    return s[0];
}

// The text of a figure in a section from its whole digits and fraction digits (ASCII, the
// fraction as many as the section's places, already rounded): zeros to the section's whole
// places, grouped from the right (the last three, then twos the Indian way or threes), the
// digits spread over the places with the literals between them where they stand, trailing
// fraction zeros dropped down to the section's least, and a minus before it all when asked
// unless every digit is 0.
QString formatDigits(const std::string &whole, std::string frac, bool negative, const NumberSection &p)
{
    if (p.blank) { return QString(); }
    bool isZero = true;
    for (char c : whole) { isZero = isZero && c == '0'; }
    for (char c : frac) { isZero = isZero && c == '0'; }
    std::string digits;
    const int wholeLen = whole == "0" ? 0 : int(whole.size());
    if (wholeLen < p.minInt) { digits.append(std::size_t(p.minInt - wholeLen), '0'); }
    if (wholeLen > 0) { digits += whole; }
    while (int(frac.size()) > p.minFrac && frac.back() == '0') { frac.pop_back(); }

    QString out;
    out.reserve(qsizetype(digits.size() + digits.size() / 2 + frac.size() + 4));
    if (negative && !isZero && p.hasPlaces()) { out += QLatin1Char('-'); }
    const int d = int(digits.size());
    // Whether a group separator follows the whole digit at j.
    auto separatorAfter = [&](int j) {
        const int right = d - 1 - j;
        if (!p.grouping || right < 3) { return false; }
        return right == 3 || (p.indian ? (right - 3) % 2 == 0 : right % 3 == 0);
    };
    auto wholeDigits = [&](int from, int to) {
        for (int j = std::max(from, 0); j < to; ++j) {
            out += QLatin1Char(digits[std::size_t(j)]);
            if (separatorAfter(j)) { out += QLatin1Char(','); }
        }
    };
    int place = 0;           // whole places met so far
    int fracPlace = 0;
    bool afterPoint = false;
    for (const NumberSection::Token &t : p.tokens) {
        switch (t.kind) {
        case NumberSection::Literal:
            out += t.text;
            break;
        case NumberSection::Point:
            if (p.intPlaces == 0) { wholeDigits(0, d); }
            out += QLatin1Char('.');
            afterPoint = true;
            break;
        case NumberSection::Digit:
            if (afterPoint) {
                if (fracPlace < int(frac.size())) { out += QLatin1Char(frac[std::size_t(fracPlace)]); }
                ++fracPlace;
            } else {
                // The digits line up with the places from the right; the first place takes
                // every digit beyond them.
                const int j = d - p.intPlaces + place;
                place == 0 ? wholeDigits(0, j + 1) : wholeDigits(j, j + 1);
                ++place;
            }
            break;
        case NumberSection::Comma:
            break;           // settled into grouping, scale or text when the section was read
        }
    }
    return out;
}

// A number given in ten-thousandths, of any size (a currency value, or a whole number of a
// wider type), in one section that divides it by no thousands: rounded half away from zero to
// the section's decimals. Such a number has four places, so it is rounded here once.
QString formatRaw(__int128 raw, const NumberSection &p)
{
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
    // The digits of the rounded number: its whole part, then `decimals` fraction digits padded
    // with zeros to the section's places. Every figure the books keep fits 64 bits, whose
    // division is a single instruction; only a wider one takes the 128-bit road.
    std::string whole;
    std::string frac(std::size_t(std::max(decimals, p.maxFrac)), '0');
    auto digitsOf = [&](auto n, auto fracDiv) {
        char rev[48];
        int len = 0;
        auto w = n / fracDiv;
        do {
            rev[len++] = char('0' + int(w % 10));
            w /= 10;
        } while (w);
        whole.reserve(std::size_t(len));
        while (len > 0) { whole += rev[--len]; }
        auto f = n % fracDiv;
        for (int i = decimals - 1; i >= 0; --i) {
            frac[std::size_t(i)] = char('0' + int(f % 10));
            f /= 10;
        }
    };
    if (a <= std::numeric_limits<uint64_t>::max())
        digitsOf(uint64_t(a), uint64_t(fracUnit));
    else
        digitsOf(a, fracUnit);
    return formatDigits(whole, frac, neg, p);
}

// Whether a number in ten-thousandths rounds to zero in the section.
bool roundsToZero(__int128 raw, const NumberSection &p)
{
    if (raw < 0) { raw = -raw; }
    if (p.percent) { raw *= 100; }
    __int128 unit = 1;
    for (int k = std::min(p.maxFrac, 4); k < 4; ++k) { unit *= 10; }
    return raw * 2 < unit;
}

// A figure's size as decimal digits and a power of ten: digits x 10^exp, the digits without
// leading or trailing zeros (none at all for zero).
struct Decimal {
    std::string digits;
    int exp = 0;
};

// Drops the digits' leading zeros, and their trailing ones into the power of ten.
void trimDecimal(Decimal &d)
{
    std::size_t lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0') { ++lead; }
    d.digits.erase(0, lead);
    while (!d.digits.empty() && d.digits.back() == '0') {
        d.digits.pop_back();
        ++d.exp;
    }
    if (d.digits.empty()) { d.exp = 0; }
}

Decimal decimalOfRaw(__int128 raw)
{
    unsigned __int128 a = raw < 0 ? (unsigned __int128)0 - (unsigned __int128)raw : (unsigned __int128)raw;
    char rev[48];
    int len = 0;
    for (; a != 0; a /= 10) { rev[len++] = char('0' + int(a % 10)); }
    Decimal d;
    while (len > 0) { d.digits += rev[--len]; }
    d.exp = -4;
    trimDecimal(d);
    return d;
}

// The decimal a double stands for. Below 10^11 that is its fifteen significant digits: all a
// double keeps of any decimal, and more than any figure of the books has there (four places),
// so that 1.005 (held as 1.00499999999999989...) is 1.005 and a sum that picked up binary noise
// is the decimal the books summed, as the user wrote them and as spreadsheets show them. Up to
// 10^15 the fifteen digits when they read back as the same double, else the fewest digits that
// do (a figure of sixteen or seventeen); from 10^15 on, where a double holds whole numbers and
// eighths at most, its exact value.
Decimal decimalOfDouble(double v)
{
    Decimal d;
    const double a = std::fabs(v);
    if (a == 0) { return d; }
    char buf[400];
    std::to_chars_result r;
    if (a >= 1.0e15) {
        r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, 3);
    } else {
        r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 14);
        double back = 0;
        if (a >= 1.0e11 && (std::from_chars(buf, r.ptr, back).ec != std::errc() || back != a)) {
            r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
        }
    }
    // "1234.000" or "d.dddde-05": the digits, then the exponent of the first one.
    const char *end = std::find(buf, r.ptr, 'e');
    int fracDigits = 0;
    bool point = false;
    for (const char *c = buf; c < end; ++c) {
        if (*c == '.') {
            point = true;
        } else {
            d.digits += *c;
            fracDigits += point ? 1 : 0;
        }
    }
    int e = 0;
    if (end < r.ptr) {
        const char *x = end + 1;
        if (x < r.ptr && *x == '+') { ++x; }
        std::from_chars(x, r.ptr, e);
    }
    d.exp = e - fracDigits;
    trimDecimal(d);
    return d;
}

// A text in IsNumeric's decimal form (blanks around, a sign, digits with at most one point, an
// exponent after e or d) as the decimal it writes, with its sign; false for any other text.
bool decimalOfText(const QString &text, Decimal *d, bool *negative)
{
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || (c >= QLatin1Char('\t') && c <= QLatin1Char('\r')); };
    auto digit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && blank(text[i])) { ++i; }
    *negative = i < n && text[i] == QLatin1Char('-');
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) { ++i; }
    while (i < n && blank(text[i])) { ++i; }
    d->digits.clear();
    int places = 0;
    bool point = false;
    for (; i < n; ++i) {
        if (digit(text[i])) {
            d->digits += char(text[i].unicode());
            places += point ? 1 : 0;
        } else if (text[i] == QLatin1Char('.') && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (d->digits.empty()) { return false; }
    qint64 exp = 0;
    if (i < n && QStringLiteral("eEdD").contains(text[i])) {
        ++i;
        const bool down = i < n && text[i] == QLatin1Char('-');
        if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) { ++i; }
        if (i >= n || !digit(text[i])) { return false; }
        // Past a few thousand places every figure the books keep shows as 0 or as Overflow.
        for (; i < n && digit(text[i]); ++i) { exp = std::min<qint64>(exp * 10 + (text[i].unicode() - '0'), 100000); }
        if (down) { exp = -exp; }
    }
    while (i < n && blank(text[i])) { ++i; }
    if (i != n) { return false; }
    d->exp = int(exp) - places;
    trimDecimal(*d);
    return true;
}

// The digits a section shows of a figure's size: the whole digits ("0" for none) and exactly
// the section's places after the point, rounded once from the figure, halves away from zero,
// after a percent's hundredfold and the thousandths of the commas that end the figure.
struct Shown {
    std::string whole;
    std::string frac;
    bool zero = true;
};

Shown shownDigits(const Decimal &d, const NumberSection &p)
{
    const int places = p.maxFrac;
    // The figure times 10^places, rounded to a whole number: no leading zeros, empty for 0.
    std::string m = d.digits;
    const qint64 shift = qint64(d.exp) + (p.percent ? 2 : 0) - 3 * qint64(p.scale) + places;
    if (!m.empty()) {
        if (shift >= 0) {
            m.append(std::size_t(shift), '0');
        } else if (qint64(m.size()) < -shift) {
            m.clear();
        } else {
            const std::size_t keep = m.size() - std::size_t(-shift);
            const bool up = m[keep] >= '5';
            m.resize(keep);
            if (up) {
                std::size_t k = m.size();
                while (k > 0 && m[k - 1] == '9') { m[--k] = '0'; }
                if (k == 0) { m.insert(m.begin(), '1'); } else { ++m[k - 1]; }
            }
        }
    }
    Shown s;
    s.zero = m.empty();
    if (qint64(m.size()) <= places) {
        s.whole.push_back('0');
        s.frac = m;
        s.frac.insert(std::size_t(0), std::size_t(places) - m.size(), '0');
    } else {
        s.whole = m.substr(0, m.size() - std::size_t(places));
        s.frac = m.substr(m.size() - std::size_t(places));
    }
    return s;
}

// A figure given by its size and sign, in a whole pattern: the value's section, the value
// without its minus in a section of its own, and a value its section shows as zero (digits
// shown, all of them 0) is zero.
QString formatDecimal(const Decimal &d, bool negative, const NumberPattern &np)
{
    int sign = d.digits.empty() ? 0 : (negative ? -1 : 1);
    bool ownSign = false;
    const NumberSection *s = &sectionFor(np, sign, &ownSign);
    Shown shown = shownDigits(d, *s);
    if (shown.zero && sign != 0 && s->hasPlaces()) {
        sign = 0;
        s = &sectionFor(np, 0, &ownSign);
        shown = shownDigits(Decimal(), *s);
    }
    return formatDigits(shown.whole, std::move(shown.frac), sign < 0 && !ownSign, *s);
}

// A number in ten-thousandths in a whole pattern, as formatDecimal writes it.
QString formatRaw(__int128 raw, const QString &pattern)
{
    const NumberPattern &np = cachedNumberPattern(pattern);
    bool ownSign = false;
    const NumberSection *s = &sectionFor(np, raw < 0 ? -1 : (raw > 0 ? 1 : 0), &ownSign);
    if (s->scale > 0) { return formatDecimal(decimalOfRaw(raw), raw < 0, np); }
    if (raw != 0 && s->hasPlaces() && roundsToZero(raw, *s)) {
        raw = 0;
        s = &sectionFor(np, 0, &ownSign);
    }
    return formatRaw(ownSign ? -raw : raw, *s);
}

} // namespace

QString Format(Currency value, const QString &pattern)
{
    if (pattern.isEmpty() || value.isOverflow()) { return value.toPlainText(); }
    return formatRaw(value.raw(), pattern);
}

QString Format(double value, const QString &pattern)
{
    if (pattern.isEmpty()) {
        // No pattern: the plain text of the figure the books keep; nothing past their range.
        return std::isfinite(value) && std::fabs(value) < 9.0e14 ? Currency::fromDouble(value).toPlainText() : QString();
    }
    const NumberPattern &np = cachedNumberPattern(pattern);
    if (!std::isfinite(value)) {
        // An infinity or no number: its name where the digits stand.
        bool ownSign = false;
        const NumberSection &p = sectionFor(np, value < 0 ? -1 : 1, &ownSign);
        return formatDigits(std::isnan(value) ? "nan" : "inf", std::string(), value < 0 && !ownSign, p);
    }
    return formatDecimal(decimalOfDouble(value), value < 0, np);
}

QString FormatVariant(const QVariant &value, const QString &pattern)
{
    if (!value.isValid() || value.isNull()) {
        // No value: the pattern's fourth section when it has one, else nothing.
        const NumberPattern &np = cachedNumberPattern(pattern);
        return np.sections.size() == 4 ? formatRaw(0, np.sections[3]) : QString();
    }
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
    if (IsNumeric(s)) {
        // A figure written with more places than the books keep is rounded from its own digits
        // (one within the books' range: a larger one shows as the books show it).
        Decimal d;
        bool negative = false;
        if (!pattern.isEmpty() && decimalOfText(s, &d, &negative) && d.exp < -4) {
            if (const Currency c = ValCur(s); !c.isOverflow()) { return formatDecimal(d, negative, cachedNumberPattern(pattern)); }
        }
        return Format(ValCur(s), pattern);
    }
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
