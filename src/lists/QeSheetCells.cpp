#include "lists/QeSheetCells.h"

#include "core/QeRecordset.h"
#include "lists/QeSheetCheck.h"
#include "platform/Currency.h"
#include "platform/QeSafeWrite.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "platform/grid/QeGridOut.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QStringList>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace QeSheetCells {

namespace {

// ---- patterns ------------------------------------------------------------------------------

// A grid format read for the spreadsheet: a number pattern, a date pattern or neither.
enum class PatternKind { None, Number, Date };

PatternKind patternKind(const QString &pattern)
{
    bool digits = false, dateLetters = false;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('"')) {
            const int k = int(pattern.indexOf(QLatin1Char('"'), i + 1));
            if (k < 0) { break; }
            i = k;
            continue;
        }
        if (c == QLatin1Char('\\')) { ++i; continue; }
        const QChar lc = c.toLower();
        if (c == QLatin1Char('#') || c == QLatin1Char('0')) { digits = true; }
        else if (lc == QLatin1Char('d') || lc == QLatin1Char('m') || lc == QLatin1Char('y') || lc == QLatin1Char('h')
                 || lc == QLatin1Char('n') || lc == QLatin1Char('s')) {
            dateLetters = true;
        }
    }
    if (dateLetters) { return PatternKind::Date; }
    return digits ? PatternKind::Number : PatternKind::None;
}

// One piece of a date pattern: a run of one letter (d, M, y, h, n, s; minutes also as "m"
// after an hour), "AM/PM", or literal text.
struct DatePiece {
    QChar letter;          // 0 for literal text and AM/PM
    int count = 0;
    QString literal;
    bool amPm = false;
};

std::vector<DatePiece> datePieces(const QString &pattern)
{
    std::vector<DatePiece> out;
    auto literal = [&out](const QString &text) {
        if (!out.empty() && out.back().letter.isNull() && !out.back().amPm) { out.back().literal += text; }
        else { out.push_back(DatePiece{QChar(), 0, text, false}); }
    };
    bool afterHour = false;
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) { literal(QString(pattern[i + 1])); i += 2; continue; }
        if (c == QLatin1Char('"')) {
            const int k = int(pattern.indexOf(QLatin1Char('"'), i + 1));
            const int end = k < 0 ? int(pattern.size()) : k;
            literal(pattern.mid(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        if (pattern.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            out.push_back(DatePiece{QChar(), 0, QString(), true});
            i += 5;
            continue;
        }
        QChar lc = c.toLower();
        if (QStringLiteral("dmyhns").contains(lc)) {
            int r = 1;
            while (i + r < pattern.size() && pattern[i + r].toLower() == lc) { ++r; }
            if (lc == QLatin1Char('m') && afterHour && r <= 2) { lc = QLatin1Char('n'); }
            if (lc == QLatin1Char('h')) { afterHour = true; }
            else if (lc != QLatin1Char('n') && lc != QLatin1Char('s')) { afterHour = false; }
            out.push_back(DatePiece{lc, r, QString(), false});
            i += r;
            continue;
        }
        literal(QString(c));
        ++i;
    }
    return out;
}

// The spreadsheet date format that shows a date as the grid's pattern does; the literal
// texts other than the usual separators are quoted.
QString sheetDateFormat(const QString &pattern)
{
    QString out;
    for (const DatePiece &p : datePieces(pattern)) {
        if (p.amPm) { out += QStringLiteral("AM/PM"); continue; }
        if (p.letter.isNull()) {
            QString plain;
            auto flush = [&] {
                if (!plain.isEmpty()) { out += QLatin1Char('"') + plain + QLatin1Char('"'); }
                plain.clear();
            };
            for (const QChar ch : p.literal) {
                if (ch == QLatin1Char('-') || ch == QLatin1Char('/') || ch == QLatin1Char(' ') || ch == QLatin1Char(':')) {
                    flush();
                    out += ch;
                } else {
                    plain += ch;
                }
            }
            flush();
            continue;
        }
        const QChar letter = p.letter == QLatin1Char('n') ? QLatin1Char('m') : p.letter;
        out += QString(std::min(p.count, p.letter == QLatin1Char('y') ? 4 : (p.letter == QLatin1Char('m') ? 4 : 2)), letter);
    }
    return out;
}

// A date pattern prepared for reading texts back: its pieces and the expression they make.
// Only patterns that name the whole day read: with the year in four digits (two digits leave
// the century unknown) and no day names.
struct DateShape {
    QString pattern;
    std::vector<DatePiece> pieces;
    QRegularExpression re;
    bool readable = true;

    explicit DateShape(const QString &p) : pattern(p), pieces(datePieces(p))
    {
        QString expr = QStringLiteral("^");
        bool year = false;
        for (const DatePiece &piece : pieces) {
            if (piece.amPm) { expr += QStringLiteral("(AM|PM)"); continue; }
            if (piece.letter.isNull()) { expr += QRegularExpression::escape(piece.literal); continue; }
            if (piece.letter == QLatin1Char('m') && piece.count >= 3) { expr += QStringLiteral("([A-Za-z]+)"); continue; }
            if (piece.letter == QLatin1Char('d') && piece.count >= 3) { readable = false; }
            if (piece.letter == QLatin1Char('y')) {
                if (piece.count < 4) { readable = false; }
                year = true;
                expr += QStringLiteral("([0-9]{4})");
                continue;
            }
            expr += piece.count == 1 ? QStringLiteral("([0-9]{1,2})") : QStringLiteral("([0-9]{2})");
        }
        if (!year) { readable = false; }
        re.setPattern(expr + QLatin1Char('$'));
    }

    // The date this pattern shows as exactly this text; invalid when there is none.
    QDateTime read(const QString &text) const
    {
        if (!readable) { return QDateTime(); }
        const QRegularExpressionMatch m = re.match(text);
        if (!m.hasMatch()) { return QDateTime(); }
        int day = 1, month = 1, year = -1, hour = 0, minute = 0, second = 0;
        bool pm = false, twelve = false;
        int g = 1;
        for (const DatePiece &p : pieces) {
            if (p.letter.isNull() && !p.amPm) { continue; }
            const QString v = m.captured(g++);
            if (p.amPm) { twelve = true; pm = v == QLatin1String("PM"); continue; }
            if (p.letter == QLatin1Char('m') && p.count >= 3) {
                month = 0;
                for (int k = 1; k <= 12 && month == 0; ++k) {
                    if (vb::Format(vb::MakeDate(2000, k, 1), QString(p.count, QLatin1Char('M'))) == v) { month = k; }
                }
                if (month == 0) { return QDateTime(); }
                continue;
            }
            const int n = v.toInt();
            switch (p.letter.unicode()) {
            case 'd': day = n; break;
            case 'm': month = n; break;
            case 'y': year = n; break;
            case 'h': hour = n; break;
            case 'n': minute = n; break;
            case 's': second = n; break;
            default: break;
            }
        }
        if (year < 0) { return QDateTime(); }
        if (twelve) { hour = hour % 12 + (pm ? 12 : 0); }
        const QDate date(year, month, day);
        const QTime time(hour, minute, second);
        if (!date.isValid() || !time.isValid()) { return QDateTime(); }
        const QDateTime dt(date, time, Qt::UTC);
        return vb::Format(dt, pattern) == text ? dt : QDateTime();
    }
};

// The date shapes of the program's short date as it is now: first its general date (the short
// date, with the time of day when there is one), then every form the program writes days in as
// texts, each also with the full stop some lists put behind their dates. Made again when the
// short date changes.
struct DateShapes {
    QString made;
    std::vector<DateShape> general, shown;
};

const DateShapes &dateShapes()
{
    static DateShapes shapes;
    if (shapes.made != vb::ShortDateFormat() || shapes.general.empty()) {
        shapes.made = vb::ShortDateFormat();
        const QString withTime = shapes.made + QStringLiteral(" h:nn:ss AM/PM");
        shapes.general = {DateShape(shapes.made), DateShape(withTime)};
        QStringList bases{shapes.made, withTime, QStringLiteral("dd-MMM-yyyy"), QStringLiteral("dd/MMM/yyyy"),
                          QStringLiteral("dd/MM/yyyy"), QStringLiteral("dd-MM-yyyy")};
        bases.removeDuplicates();
        shapes.shown.clear();
        for (const QString &b : bases) {
            shapes.shown.emplace_back(b);
            shapes.shown.emplace_back(b + QStringLiteral("\".\""));
        }
    }
    return shapes;
}

// The forms the program writes amounts in as texts.
const QStringList &shownMoneyPatterns()
{
    static const QStringList patterns{QStringLiteral("#.00"), QStringLiteral("##,##,###.00"), QStringLiteral("0.00")};
    return patterns;
}

// ---- cells ---------------------------------------------------------------------------------

SheetCell textCell(const QString &text)
{
    SheetCell c;
    c.kind = text.isEmpty() ? SheetCell::Skip : SheetCell::Text;
    c.text = text;
    return c;
}

// A figure as text: an optional minus, digits perhaps grouped by commas, an optional fraction.
const QRegularExpression &figureShape()
{
    static const QRegularExpression re(QStringLiteral("^(-?)([0-9]+(?:,[0-9]+)*)?(?:\\.([0-9]+))?$"));
    return re;
}

// The number cell holding exactly the figure a text shows, under a format that shows it the
// same way: the integer digits with the text's own grouping spelt out (so that lakhs and
// crores group as in the grid, whatever the size), the sign from the number itself. A text
// that is no figure, or has more significant digits than a spreadsheet keeps (15), gives none.
std::optional<SheetCell> figureCell(const QString &shown)
{
    const QRegularExpressionMatch m = figureShape().match(shown);
    if (!m.hasMatch())
        return std::nullopt;
    const QString whole = m.captured(2), frac = m.captured(3);
    if (whole.isEmpty() && frac.isEmpty())
        return std::nullopt;
    QString digits = QString(whole).remove(QLatin1Char(','));
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    QString fracDigits = frac;
    while (fracDigits.endsWith(QLatin1Char('0')))
        fracDigits.chop(1);
    QString significant = digits + fracDigits;
    if (digits.isEmpty()) {
        while (significant.startsWith(QLatin1Char('0')))
            significant.remove(0, 1);
    }
    if (significant.size() > 15)
        return std::nullopt;
    bool ok = false;
    const double value = QString(shown).remove(QLatin1Char(',')).toDouble(&ok);
    // A minus before a figure that rounds to nothing ("-.00") has no number to hold it.
    if (!ok || (value == 0 && !m.captured(1).isEmpty()))
        return std::nullopt;
    QString format;
    if (whole.isEmpty()) {
        format = QStringLiteral("#");
    } else if (!whole.contains(QLatin1Char(','))) {
        format = QStringLiteral("0");
    } else {
        for (const QChar ch : whole)
            format += ch == QLatin1Char(',') ? QStringLiteral("\\,") : QStringLiteral("#");
        format[format.size() - 1] = QLatin1Char('0');
    }
    if (!frac.isEmpty())
        format += QLatin1Char('.') + QString(frac.size(), QLatin1Char('0'));
    SheetCell c;
    c.kind = SheetCell::Number;
    c.number = value;
    c.format = format;
    return c;
}

// Whether a number format reaches the workbook as it stands. A format is written in an
// attribute, where readers do not agree on the escape and a tab or line feed becomes a blank.
bool formatCarried(const QString &format)
{
    return WorkbookText(format) == format && !format.contains(QLatin1Char('\t')) && !format.contains(QLatin1Char('\n'));
}

SheetCell dateCell(const QDateTime &dt, const QString &pattern, const QString &shown)
{
    if (!dt.isValid() || dt.date().year() < 1900 || dt.date().year() > 9999)
        return textCell(shown);
    SheetCell c;
    c.kind = SheetCell::Date;
    c.date = dt;
    c.format = sheetDateFormat(pattern);
    // A pattern's literal text (from a query's Format) that no format carries: the day is
    // written as the text the grid shows.
    if (!formatCarried(c.format))
        return textCell(shown);
    return c;
}

// The plain figure a text is as the program writes numbers ("12", "-0.3", "1234.5"): read and
// written back it gives the same text.
bool isPlainFigure(const QString &t)
{
    static const QRegularExpression re(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]*[1-9])?$"));
    return re.match(t).hasMatch() && t != QLatin1String("-0");
}

// The amount a text in one of the program's money forms shows.
std::optional<Currency> shownMoney(const QString &t)
{
    if (!figureShape().match(t).hasMatch())
        return std::nullopt;
    const std::optional<Currency> v = Currency::parse(QString(t).remove(QLatin1Char(',')));
    if (!v || v->isOverflow())
        return std::nullopt;
    for (const QString &p : shownMoneyPatterns()) {
        if (vb::Format(*v, p) == t)
            return v;
    }
    return std::nullopt;
}

// A stored text as a day: the database form, or the program's own reading.
QDateTime storedDate(const QString &stored)
{
    const QDateTime dt = vb::FromSqlDateText(stored);
    return dt.isValid() ? dt : vb::CDate(stored);
}

SheetCell byHand(const QString &stored, const QString &shown, const QString &gridPattern)
{
    switch (patternKind(gridPattern)) {
    case PatternKind::Number: {
        const std::optional<Currency> v = Currency::parse(QString(stored).trimmed().remove(QLatin1Char(',')));
        if (v && !v->isOverflow() && vb::Format(*v, gridPattern) == shown) {
            if (const std::optional<SheetCell> c = figureCell(shown))
                return *c;
        }
        return textCell(shown);
    }
    case PatternKind::Date: {
        const QDateTime dt = storedDate(stored);
        if (dt.isValid() && vb::Format(dt, gridPattern) == shown)
            return dateCell(dt, gridPattern, shown);
        return textCell(shown);
    }
    case PatternKind::None:
        break;
    }
    if (isPlainFigure(shown) || shownMoney(shown)) {
        if (const std::optional<SheetCell> c = figureCell(shown))
            return *c;
        return textCell(shown);
    }
    // A day only when every form the program writes days in that reads the text reads the
    // same day ("11/12/2024" is the 12th of November month first, the 11th of December day
    // first: it stays a text).
    if (shown.size() >= 6 && shown.size() <= 30 && shown[0].isDigit()) {
        QDateTime day;
        const DateShape *by = nullptr;
        for (const DateShape &shape : dateShapes().shown) {
            const QDateTime dt = shape.read(shown);
            if (!dt.isValid())
                continue;
            if (by && dt != day)
                return textCell(shown);
            if (!by) {
                day = dt;
                by = &shape;
            }
        }
        if (by)
            return dateCell(day, by->pattern, shown);
    }
    return textCell(shown);
}

SheetCell ofFigureColumn(const ColumnKind &column, const QString &stored, const QString &shown,
                         const QString &gridPattern)
{
    std::optional<Currency> v;
    if (column.pattern.isEmpty()) {
        if (figureShape().match(stored).hasMatch())
            v = Currency::parse(stored);
    } else if (figureShape().match(stored).hasMatch()) {
        v = Currency::parse(QString(stored).remove(QLatin1Char(',')));
        if (v && (v->isOverflow() || vb::Format(*v, column.pattern) != stored))
            v.reset();
    }
    switch (patternKind(gridPattern)) {
    case PatternKind::Number:
        if (v && !v->isOverflow() && vb::Format(*v, gridPattern) == shown) {
            if (const std::optional<SheetCell> c = figureCell(shown))
                return *c;
        }
        return textCell(shown);
    case PatternKind::Date:
        return textCell(shown);
    case PatternKind::None:
        break;
    }
    // Shown as stored: a figure past the money range (a long account number) is still one
    // when it is a plain figure.
    if (shown == stored && (v || (column.pattern.isEmpty() && isPlainFigure(stored)))) {
        if (const std::optional<SheetCell> c = figureCell(shown))
            return *c;
    }
    return textCell(shown);
}

SheetCell ofDateColumn(const ColumnKind &column, const QString &stored, const QString &shown,
                       const QString &gridPattern)
{
    QDateTime dt;
    QString storedPattern;
    if (column.pattern.isEmpty()) {
        for (const DateShape &shape : dateShapes().general) {
            if (dt = shape.read(stored); dt.isValid()) {
                storedPattern = shape.pattern;
                break;
            }
        }
        if (!dt.isValid())
            dt = vb::FromSqlDateText(stored);
    } else {
        const DateShape shape(column.pattern);
        dt = shape.read(stored);
        storedPattern = column.pattern;
    }
    if (!dt.isValid())
        return textCell(shown);
    switch (patternKind(gridPattern)) {
    case PatternKind::Date:
        if (vb::Format(dt, gridPattern) == shown)
            return dateCell(dt, gridPattern, shown);
        return textCell(shown);
    case PatternKind::Number:
        return textCell(shown);
    case PatternKind::None:
        break;
    }
    if (shown != stored || storedPattern.isEmpty())
        return textCell(shown);
    return dateCell(dt, storedPattern, shown);
}

// ---- the column note -------------------------------------------------------------------------

constexpr QChar NoteSeparator(0x1F);

QString kindName(ColumnKind::Kind k)
{
    switch (k) {
    case ColumnKind::Text: return QStringLiteral("text");
    case ColumnKind::Figure: return QStringLiteral("figure");
    case ColumnKind::Date: return QStringLiteral("date");
    case ColumnKind::ByHand: break;
    }
    return QString();
}

// Column letters of a sheet: A, B, ... Z, AA, ...
QString columnLetters(int c)
{
    QString out;
    for (int n = c + 1; n > 0; n = (n - 1) / 26)
        out.prepend(QChar(QLatin1Char('A').unicode() + (n - 1) % 26));
    return out;
}

// ---- texts as the workbook holds them ------------------------------------------------------

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// Whether the character at i is written as an escape: one XML 1.0 cannot carry, or an
// underscore that starts the shape of an escape. The format's escape has four hex digits
// after "_x"; readers also take one to three (LibreOffice reads "_x1_" as U+0001), and the
// x in either case is escaped too, so that no reader takes the text for an escape.
bool writtenEscaped(const QString &t, qsizetype i)
{
    const char16_t u = t[i].unicode();
    if (u < 0x20)
        return u != u'\t' && u != u'\n';
    if (u == 0xFFFE || u == 0xFFFF)
        return true;
    if (QChar::isHighSurrogate(u))
        return i + 1 >= t.size() || !t[i + 1].isLowSurrogate();
    if (QChar::isLowSurrogate(u))
        return i == 0 || !t[i - 1].isHighSurrogate();
    if (u != u'_' || i + 3 >= t.size() || (t[i + 1] != QLatin1Char('x') && t[i + 1] != QLatin1Char('X')))
        return false;
    qsizetype k = i + 2;
    while (k < t.size() && k < i + 6 && isHexDigit(t[k]))
        ++k;
    // The shape ends at an underscore, or at a character written as an escape, whose own
    // underscore would close it.
    return k > i + 2 && k < t.size() && (t[k] == QLatin1Char('_') || writtenEscaped(t, k));
}

} // namespace

QString WorkbookText(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && !writtenEscaped(text, i))
        ++i;
    if (i == text.size())
        return text;
    QString out = text.left(i);
    out.reserve(text.size() + 14);
    for (; i < text.size(); ++i) {
        if (writtenEscaped(text, i))
            out += QStringLiteral("_x") + QString::number(text[i].unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'))
                + QLatin1Char('_');
        else
            out += text[i];
    }
    return out;
}

ColumnKind KindOfField(int fieldType, const QString &formatPattern)
{
    switch (fieldType) {
    case adCurrency: case adInteger: case adBigInt: case adBoolean:
    case 2: case 4: case 5: case 14: case 16: case 17: case 18: case 19: case 21: case 131: case 139:
        return {ColumnKind::Figure, QString()};
    case adDate: case adDBTimeStamp: case 133: case 134:
        return {ColumnKind::Date, QString()};
    case 8: case 129: case 130: case 200: case 201: case adVarWChar: case 203:
        switch (patternKind(formatPattern)) {
        case PatternKind::Date: return {ColumnKind::Date, formatPattern};
        case PatternKind::Number: return {ColumnKind::Figure, formatPattern};
        case PatternKind::None: break;
        }
        return {ColumnKind::Text, QString()};
    default:
        return {ColumnKind::Text, QString()};
    }
}

QHash<QString, QString> FormatPatternsOfQuery(const QString &sql)
{
    QHash<QString, QString> out;
    static const QRegularExpression call(QStringLiteral("\\bformat\\s*\\("), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression alias(QStringLiteral("^\\s*as\\s+(?:\\[([^\\]]+)\\]|\"([^\"]+)\"|([A-Za-z_][A-Za-z0-9_]*))"),
                                          QRegularExpression::CaseInsensitiveOption);
    const int n = int(sql.size());
    for (auto it = call.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The arguments up to the closing bracket, split at the commas outside brackets and
        // quotes.
        QStringList args(QString{});
        int depth = 0, i = int(m.capturedEnd());
        bool closed = false;
        for (; i < n && !closed; ++i) {
            const QChar ch = sql[i];
            if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
                int k = i + 1;
                while (k < n) {
                    if (sql[k] == ch) {
                        if (k + 1 < n && sql[k + 1] == ch) { k += 2; continue; }
                        break;
                    }
                    ++k;
                }
                args.last() += sql.mid(i, k - i + 1);
                i = k;
                continue;
            }
            if (ch == QLatin1Char('(')) { ++depth; }
            else if (ch == QLatin1Char(')')) {
                if (depth == 0) { closed = true; continue; }
                --depth;
            } else if (ch == QLatin1Char(',') && depth == 0) {
                args << QString();
                continue;
            }
            args.last() += ch;
        }
        if (!closed || args.size() != 2)
            continue;
        const QString pattern = args[1].trimmed();
        if (pattern.size() < 2 || !pattern.startsWith(QLatin1Char('\'')) || !pattern.endsWith(QLatin1Char('\'')))
            continue;
        const QRegularExpressionMatch a = alias.match(QStringView(sql).mid(i));
        if (!a.hasMatch())
            continue;
        QString name = a.captured(1);
        if (name.isEmpty()) { name = a.captured(2); }
        if (name.isEmpty()) { name = a.captured(3); }
        const QString key = name.toLower();
        if (!out.contains(key))
            out.insert(key, pattern.mid(1, pattern.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")));
    }
    return out;
}

void NoteColumn(QeFlexGrid *fg, int col, const ColumnKind &kind)
{
    if (!fg || col < 0 || col >= fg->Cols())
        return;
    if (kind.kind == ColumnKind::ByHand) {
        fg->setColSheetKind(col, QString());
        return;
    }
    const QString header = fg->FixedRows() > 0 ? fg->TextMatrix(0, col) : QString();
    fg->setColSheetKind(col, QStringList{kindName(kind.kind), kind.pattern, fg->ColKey(col), header}
                                 .join(NoteSeparator));
}

ColumnKind ColumnOf(const QeFlexGrid *fg, int col)
{
    if (!fg || col < 0 || col >= fg->Cols())
        return {};
    const QStringList note = fg->ColSheetKind(col).split(NoteSeparator);
    // The note holds while the column keeps the key and header its fill gave it.
    if (note.size() != 4 || note[2] != fg->ColKey(col)
        || note[3] != (fg->FixedRows() > 0 ? fg->TextMatrix(0, col) : QString())) {
        return {};
    }
    for (ColumnKind::Kind k : {ColumnKind::Text, ColumnKind::Figure, ColumnKind::Date}) {
        if (note[0] == kindName(k))
            return {k, note[1]};
    }
    return {};
}

SheetCell CellOf(const ColumnKind &column, const QString &stored, const QString &shown, const QString &gridPattern)
{
    if (stored.isEmpty() || shown.isEmpty())
        return textCell(QString());
    switch (column.kind) {
    case ColumnKind::Text: return textCell(shown);
    case ColumnKind::Figure: return ofFigureColumn(column, stored, shown, gridPattern);
    case ColumnKind::Date: return ofDateColumn(column, stored, shown, gridPattern);
    case ColumnKind::ByHand: break;
    }
    return byHand(stored, shown, gridPattern);
}

namespace {

// Whether a library error comes from a file operation, with the system's error in errno.
bool isFileError(lxw_error error)
{
    switch (error) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return true;
    default:
        return false;
    }
}

// Whether a system error is one a write that fails with it leaves the file short by.
bool isWriteError(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO;
}

// The narrowest column the export writes, and the widest a sheet's column can be (characters of
// the sheet's default font), and the width in pixels of that font's widest digit at 96 dpi.
constexpr double SheetDigitPx = 7;
constexpr double MinColumnChars = 4;
constexpr double MaxColumnChars = 255;

// The room the writer's working files take when it closes, beyond twice its cells: the other
// parts and the file buffers not yet written out.
constexpr qint64 ClosingRoom = 64 * 1024;

// What an export stopped by its progress says: nothing is written then.
const QString StoppedText = QStringLiteral("the export was stopped: nothing was written");

// The bytes in use on the file system a folder is on; -1 where it cannot be told.
qint64 bytesInUse(const QStorageInfo &disk)
{
    return disk.isValid() ? disk.bytesTotal() - disk.bytesFree() : -1;
}

// One grid written as a workbook, step by step: the texts too long for a cell refused first;
// then, in the library's working folder, the columns' widths, the rows, the workbook closed, and
// what it holds read back. Each step tells what went wrong in words the user reads, or nothing.
class WorkbookExport {
public:
    WorkbookExport(const QeFlexGrid *fg, bool fixedCells, const Progress &progress);
    // A text longer than a cell takes is refused before anything is written.
    QString refuseLongTexts() const;
    // The whole workbook, written at the file name `partPath` the safe write hands out.
    QString writeTo(const QString &partPath);

private:
    // The disk of the working files: what was in use before they were made, and once the rows
    // are in them, the room they took and the room left for closing.
    struct WorkDisk {
        QStorageInfo disk;
        qint64 inUseBefore = -1;
        qint64 taken = 0;
        qint64 left = -1;
    };
    QString tooLong(int r, int c, const QString &text, const QString &written) const;
    QString cellPattern(int r, int c) const;
    bool boldAt(int r, int c) const;
    lxw_format *formatFor(const QString &numFormat, bool bold);
    void setColumns();
    QString writeRows();
    QString writeCell(int r, int c);
    QString closeWorkbook(QString failure);
    QString checkWritten(const QString &partPath, const WorkDisk &work, int cellsError) const;
    // A step of the export, `done` of `total` in its stage: 0 the texts judged, 1 the rows
    // written, 2 the workbook read back. False when told to stop.
    static constexpr int Stages = 3;
    bool goOn(int stage, qint64 done, qint64 total) const;

    const QeFlexGrid *fg;
    const int firstRow;
    const int firstCol;
    const Progress &progress;
    std::vector<ColumnKind> kinds;
    lxw_workbook *wb = nullptr;
    lxw_worksheet *ws = nullptr;
    // One format for each number or date format, plain and bold.
    std::map<std::pair<QString, bool>, lxw_format *> formats;
    // What goes into the sheet, to be found there again once the workbook is written.
    QeSheetCheck::SheetTally written;
    int systemError = 0;     // what the system said when the workbook closed
};

WorkbookExport::WorkbookExport(const QeFlexGrid *fg, bool fixedCells, const Progress &progress)
    : fg(fg), firstRow(fixedCells ? 0 : fg->FixedRows()), firstCol(fixedCells ? 0 : fg->FixedCols()), progress(progress)
{
    for (int c = 0; c < fg->Cols(); ++c)
        kinds.push_back(c < fg->FixedCols() ? ColumnKind{} : ColumnOf(fg, c));
}

bool WorkbookExport::goOn(int stage, qint64 done, qint64 total) const
{
    // Each stage counts as many steps as the rows.
    const qint64 span = std::max(1, fg->Rows() - firstRow);
    return !progress || progress(stage * span + (total > 0 ? done * span / total : 0), Stages * span);
}

QString WorkbookExport::cellPattern(int r, int c) const
{
    const QString own = fg->Cell(QeFlexGrid::flexcpCustomFormat, r, c).toString();
    return own.isEmpty() ? fg->ColFormat(c) : own;
}

// A sheet writes its header rows, sums and the grid's bold cells bold.
bool WorkbookExport::boldAt(int r, int c) const
{
    return r < fg->FixedRows() || fg->IsSubtotal(r) || fg->Cell(QeFlexGrid::flexcpFontBold, r, c).toBool();
}

// A text longer than a cell takes, as it is or as the workbook writes it, is refused with the
// cell named; an empty text when it fits.
QString WorkbookExport::tooLong(int r, int c, const QString &text, const QString &written) const
{
    const QLocale english(QLocale::English);
    const QString cell = columnLetters(c - firstCol) + QString::number(r - firstRow + 1);
    if (text.size() > MaxCellChars) {
        return QStringLiteral("the cell %1 holds %2 characters, and a spreadsheet cell holds at most %3")
            .arg(cell, english.toString(qlonglong(text.size())), english.toString(MaxCellChars));
    }
    if (written.size() > MaxCellChars) {
        return QStringLiteral("the cell %1 holds %2 characters, which a workbook writes as %3, and a spreadsheet "
                              "cell holds at most %4")
            .arg(cell, english.toString(qlonglong(text.size())), english.toString(qlonglong(written.size())),
                 english.toString(MaxCellChars));
    }
    return QString();
}

// What a cell shows can be longer than what it holds (a drop-down list shows its item's text),
// so the texts written are measured again as they are written, and a refusal there refuses the
// whole workbook.
QString WorkbookExport::refuseLongTexts() const
{
    for (int r = firstRow; r < fg->Rows(); ++r) {
        if (!goOn(0, r - firstRow, fg->Rows() - firstRow))
            return StoppedText;
        for (int c = firstCol; c < fg->Cols(); ++c) {
            const QString text = fg->TextMatrix(r, c);
            if (const QString refused = tooLong(r, c, text, WorkbookText(text)); !refused.isEmpty())
                return refused;
        }
    }
    return QString();
}

lxw_format *WorkbookExport::formatFor(const QString &numFormat, bool bold)
{
    if (numFormat.isEmpty() && !bold)
        return nullptr;
    lxw_format *&f = formats[{numFormat, bold}];
    if (!f) {
        f = workbook_add_format(wb);
        if (bold)
            format_set_bold(f);
        if (!numFormat.isEmpty())
            format_set_num_format(f, numFormat.toUtf8().constData());
    }
    return f;
}

// Column widths (characters) and hidden columns first: each column as wide as what its rows
// hold, as a reader draws it in the sheet's font, whatever room or font the window gives it on
// screen, within the widths a sheet's column takes. The rows the sheet holds hidden count too: a
// reader who shows them again meets their figures whole.
void WorkbookExport::setColumns()
{
    std::vector<int> rows, cols;
    for (int r = firstRow; r < fg->Rows(); ++r)
        rows.push_back(r);
    for (int c = firstCol; c < fg->Cols(); ++c)
        cols.push_back(c);
    const std::vector<int> px =
        QeGridOut::SheetTextWidths(*fg, rows, cols, [this](int r, int c) { return boldAt(r, c); });
    for (size_t i = 0; i < cols.size(); ++i) {
        const int c = cols[i];
        // A sheet's column is so many of its widest digit (7 pixels) wide, and 5 pixels more of
        // room around the text, which the library adds to the width it is given.
        const double chars = std::clamp(px[i] / SheetDigitPx, MinColumnChars, MaxColumnChars);
        lxw_row_col_options colOpt = {};
        colOpt.hidden = QeGridOut::ColumnGoesOut(*fg, c) ? LXW_FALSE : LXW_TRUE;
        worksheet_set_column_opt(ws, lxw_col_t(c - firstCol), lxw_col_t(c - firstCol), chars, nullptr, &colOpt);
    }
}

// One cell into the sheet (or none, for a cell that holds nothing); what refused it, if anything.
QString WorkbookExport::writeCell(int r, int c)
{
    const SheetCell cell = r < fg->FixedRows()
        ? textCell(fg->TextMatrix(r, c))
        : CellOf(kinds[size_t(c)], fg->TextMatrix(r, c), fg->TextDisplay(r, c), cellPattern(r, c));
    if (cell.kind == SheetCell::Skip)
        return QString();
    const lxw_row_t sr = lxw_row_t(r - firstRow);
    const lxw_col_t sc = lxw_col_t(c - firstCol);
    lxw_format *fmt = formatFor(cell.format, boldAt(r, c));
    lxw_error err = LXW_NO_ERROR;
    switch (cell.kind) {
    case SheetCell::Skip:
        break;
    case SheetCell::Number:
        err = worksheet_write_number(ws, sr, sc, cell.number, fmt);
        break;
    case SheetCell::Date: {
        const QDate d = cell.date.date();
        const QTime t = cell.date.time();
        lxw_datetime when = {d.year(), d.month(), d.day(), t.hour(), t.minute(), double(t.second())};
        err = worksheet_write_datetime(ws, sr, sc, &when, fmt);
        break;
    }
    case SheetCell::Text: {
        const QString text = WorkbookText(cell.text);
        if (const QString refused = tooLong(r, c, cell.text, text); !refused.isEmpty())
            return refused;
        const QByteArray utf8 = text.toUtf8();
        err = worksheet_write_string(ws, sr, sc, utf8.constData(), fmt);
        if (err == LXW_NO_ERROR)
            written.textUnits += text.size();
        break;
    }
    }
    if (err != LXW_NO_ERROR)
        return QString::fromUtf8(lxw_strerror(err));
    ++written.cells;
    return QString();
}

// Every row, in order. A row is written when it has a cell or looks of its own. A row the grid
// keeps out of sight (hidden, or folded under a collapsed outline node) is a hidden row of the
// sheet, its texts counted in the columns' widths. A refused cell refuses the whole workbook:
// nothing more is written.
QString WorkbookExport::writeRows()
{
    for (int r = firstRow; r < fg->Rows(); ++r) {
        if (!goOn(1, r - firstRow, fg->Rows() - firstRow))
            return StoppedText;
        const bool outOfSight = fg->RowHidden(r) || fg->RowFolded(r);
        if (outOfSight) {
            lxw_row_col_options rowOpt = {};
            rowOpt.hidden = LXW_TRUE;
            worksheet_set_row_opt(ws, lxw_row_t(r - firstRow), LXW_DEF_ROW_HEIGHT, nullptr, &rowOpt);
        }
        bool rowWritten = outOfSight;
        for (int c = firstCol; c < fg->Cols(); ++c) {
            const int cells = written.cells;
            if (const QString refused = writeCell(r, c); !refused.isEmpty())
                return refused;
            rowWritten = rowWritten || written.cells > cells;
        }
        if (rowWritten)
            ++written.rows;
    }
    return QString();
}

// The workbook is put together and written when it is closed. A file the library could not make,
// write or read is told in the system's words ("No space left on device"), which the library's
// own text ("Zip generic error ZIP_ERRNO ...") leaves out. An earlier failure stands.
QString WorkbookExport::closeWorkbook(QString failure)
{
    errno = 0;
    const lxw_error closed = workbook_close(wb);
    wb = nullptr;
    systemError = errno;
    if (closed != LXW_NO_ERROR && failure.isEmpty()) {
        failure = isFileError(closed) && systemError != 0 ? QString::fromLocal8Bit(std::strerror(systemError))
                                                          : QString::fromUtf8(lxw_strerror(closed));
    }
    return failure;
}

// A working file cut short closes without an error, and its part may still parse: the workbook
// is read back, and must hold every row, cell and text written, before it goes into place.
QString WorkbookExport::checkWritten(const QString &partPath, const WorkDisk &work, int cellsError) const
{
    QFile part(partPath);
    bool stopped = false;
    const auto readBack = [&](qint64 done, qint64 total) {
        stopped = !goOn(2, done, total);
        return !stopped;
    };
    const QString fault =
        part.open(QIODevice::ReadOnly) ? QeSheetCheck::CheckWorkbook(part, {written}, readBack) : part.errorString();
    if (fault.isEmpty())
        return QString();
    if (stopped)
        return StoppedText;
    // The system's words, where a write told them. Else the working folder's disk is taken to
    // have filled up where it had too little room left for closing: closing copies the cells'
    // working file into one of the sheet's part, beside the smaller parts, so it needs twice the
    // room the cells took and a little more.
    QString said;
    for (const int error : {cellsError, systemError}) {
        if (said.isEmpty() && isWriteError(error))
            said = QString::fromLocal8Bit(std::strerror(error));
    }
    if (said.isEmpty() && work.left >= 0 && work.left < 2 * std::max<qint64>(work.taken, 0) + ClosingRoom)
        said = QString::fromLocal8Bit(std::strerror(ENOSPC));
    return QStringLiteral("the workbook could not be written whole: ") + (said.isEmpty() ? fault : said);
}

QString WorkbookExport::writeTo(const QString &partPath)
{
    // The library keeps its working files (the cells, then each part as it is packed) in a
    // temporary folder and does not check its writes there: a folder of this write's own,
    // removed after (and by a later export, where this one is stopped).
    const QeSafeWrite::WorkFolder folder;
    if (!folder.isValid())
        return folder.errorString();
    WorkDisk work{QStorageInfo(folder.location())};
    work.inUseBefore = bytesInUse(work.disk);
    QByteArray nativeWork = QFile::encodeName(folder.path());
    const QByteArray nativePart = QFile::encodeName(partPath);
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = nativeWork.data();
    wb = workbook_new_opt(nativePart.constData(), &options);
    if (!wb)
        return QStringLiteral("the workbook could not be made");
    ws = workbook_add_worksheet(wb, nullptr);
    errno = 0;
    setColumns();
    QString failure = writeRows();
    const int cellsError = errno;
    work.disk.refresh();
    work.taken = bytesInUse(work.disk) - work.inUseBefore;
    work.left = work.disk.isValid() ? work.disk.bytesAvailable() : -1;
    failure = closeWorkbook(failure);
    if (!failure.isEmpty())
        return failure;
    return checkWritten(partPath, work, cellsError);
}

} // namespace

QString WriteWorkbook(const QeFlexGrid *fg, const QString &path, bool fixedCells, const Progress &progress)
{
    if (!fg)
        return QStringLiteral("there is no list");
    WorkbookExport out(fg, fixedCells, progress);
    if (const QString refused = out.refuseLongTexts(); !refused.isEmpty())
        return refused;
    return QeSafeWrite::WriteThroughFile(path, [&](const QString &partPath) { return out.writeTo(partPath); }).error;
}

} // namespace QeSheetCells
