/*
 * Fills, numbers, totals, filters, copies, prints and exports QeFlexGrid lists. FillGridFromQuery
 * puts a serial number in column 0 and one field per later column, and notes each column's field
 * type in its ColData so that ColFieldType can later tell text-field columns apart. Totals and
 * subtotals sum the data rows but pass over the grid's own subtotal rows, and a totals row is
 * painted Red with bold White text. The export reads every cell through sheetCell, which uses the
 * column's format, data type, field type and shown text to decide whether the cell goes into an
 * .xlsx sheet as a number, a date or text. PrintGrid swaps the grid's looks for plain ones around
 * the print window and puts them back afterwards.
 */
#include "shell/basQeFlexGrid.h"

#include "print/frmPrint_Grid.h"

#include "core/QeCDlg.h"
#include "core/QeGlobals.h"
#include "core/clsQeSQLServer.h"
#include "platform/Currency.h"
#include "platform/MsgBox.h"
#include "platform/QeFlexGrid.h"
#include "platform/VB.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <climits>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace basQeFlexGrid {

namespace {

// Set by SetPrintWindowOpener; while it is empty, PrintGrid uses frmPrint_Grid::ShowPrintGrid
// instead.
PrintWindowOpener g_printOpener;

// Color values are handed straight to the grid's color properties; LightGrey backs the subtotal
// rows that AddSubtotals makes.
constexpr quint32 White = 0xFFFFFF;
constexpr quint32 Red = 0x0000FF;
constexpr quint32 LightGrey = 0xDFDFDF;

// A cell's text read as money (0 when it holds no number).
Currency cellMoney(const QeFlexGrid *fg, int row, int col)
{
    // ValCur reads the stored text, not the displayed one, so a formatted cell is summed by its
    // stored value.
    return vb::ValCur(fg->TextMatrix(row, col));
}

// Sum of a column over rows 1..lastRow, left out the grid's own sum rows.
Currency columnSum(const QeFlexGrid *fg, int col, int lastRow)
{
    // Summing starts at row 1 whatever FixedRows is, and lastRow is inclusive; the totals
    // functions pass the row just above the new totals row, so that row never adds itself.
    Currency sum;
    for (int r = 1; r <= lastRow; ++r) {
        if (fg->IsSubtotal(r))
            continue;
        sum += cellMoney(fg, r, col);
    }
    return sum;
}

// Paints columns 1 to the last and leaves column 0 as it was; a grid with fewer than two columns
// is left unpainted.
void paintTotalsRow(QeFlexGrid *fg, int row)
{
    if (fg->Cols() < 2)
        return;
    const int last = fg->Cols() - 1;
    fg->setCell(QeFlexGrid::flexcpBackColor, row, 1, row, last, Red);
    fg->setCell(QeFlexGrid::flexcpForeColor, row, 1, row, last, White);
    fg->setCell(QeFlexGrid::flexcpFontBold, row, 1, row, last, true);
}

// The nineteen looks the print view changes, in their order.
struct PrintLooks {
    // The field order must match the brace lists in of() and plain(), which fill the struct by
    // position; moving a field would silently swap looks.
    quint32 gridColorFixed, gridColor;
    int gridLines, gridLinesFixed, appearance;
    quint32 backColor, backColorAlternate, backColorFixed, backColorSel;
    int borderStyle, focusRect;
    quint32 foreColor, foreColorFixed, foreColorSel;
    int gridLineWidth;

    // Captures the grid's current looks so that applyTo can restore them after printing.
    static PrintLooks of(const QeFlexGrid *fg)
    {
        return {fg->GridColorFixed(), fg->GridColor(), fg->GridLines(), fg->GridLinesFixed(),
                fg->Appearance(), fg->BackColor(), fg->BackColorAlternate(), fg->BackColorFixed(),
                fg->BackColorSel(), fg->BorderStyle(), fg->FocusRect(), fg->ForeColor(),
                fg->ForeColorFixed(), fg->ForeColorSel(), fg->GridLineWidth()};
    }
    // Flat grid lines and appearance, zero for the grid-line and text colors, White for every
    // background, no border or focus rectangle, and a line width of 1.
    static PrintLooks plain()
    {
        return {0, 0, QeFlexGrid::flexGridFlat, QeFlexGrid::flexGridFlat, QeFlexGrid::flexFlat,
                White, White, White, White, 0, QeFlexGrid::flexFocusNone, 0, 0, 0, 1};
    }
    // Writes each value back through its setter; PrintGrid calls this once with plain() and once
    // with the values that of() saved.
    void applyTo(QeFlexGrid *fg) const
    {
        fg->setGridColorFixed(gridColorFixed);
        fg->setGridColor(gridColor);
        fg->setGridLines(gridLines);
        fg->setGridLinesFixed(gridLinesFixed);
        fg->setAppearance(appearance);
        fg->setBackColor(backColor);
        fg->setBackColorAlternate(backColorAlternate);
        fg->setBackColorFixed(backColorFixed);
        fg->setBackColorSel(backColorSel);
        fg->setBorderStyle(borderStyle);
        fg->setFocusRect(focusRect);
        fg->setForeColor(foreColor);
        fg->setForeColorFixed(foreColorFixed);
        fg->setForeColorSel(foreColorSel);
        fg->setGridLineWidth(gridLineWidth);
    }
};

// A plain number the spreadsheet should hold as a number: an optional minus, digits without
// a leading zero (a code like "007" stays text), an optional fraction; at most 15 digits.
bool isSheetNumber(const QString &t)
{
    // "12.50", "-3" and "0.5" match; "007", "1e5", "+3", "1,000" and " 12" do not. The expression
    // is static, so it is compiled once.
    static const QRegularExpression re(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?$"));
    // Texts longer than 16 characters are refused before the expression runs, so a long run of
    // digits such as a 20-digit code stays text.
    if (t.isEmpty() || t.size() > 16)
        return false;
    return re.match(t).hasMatch();
}

// ---- what the export writes: numbers, dates and texts -------------------------------------

bool isTextFieldType(int type)
{
    // These are field type codes as FillGridFromQuery notes them through SetColFieldType; a column
    // with one of these types keeps its shown text in the export.
    switch (type) {
    case 129: case 130: case 200: case 201: case 202: case 203: return true;
    default: return false;
    }
}

// A grid format read for the spreadsheet: a number pattern, a date pattern or neither.
enum class PatternKind { None, Number, Date };

// Scans the pattern once, passing over quoted text and backslash-escaped characters; '#' or '0'
// marks digits and any of d, m, y, h, n, s marks a date, and a date letter anywhere wins.
// "##,##,###.00" is Number, "dd/MMM/yyyy" is Date, and "\"No.\" 0" is Number because the quoted
// letters are skipped.
PatternKind patternKind(const QString &pattern)
{
    bool digits = false, dateLetters = false;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('"')) {
            const int k = int(pattern.indexOf(QLatin1Char('"'), i + 1));
            // An unclosed quote ends the scan, and what was seen before it decides the kind.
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

// The spreadsheet number format that shows a number as the grid's pattern does. The Indian
// grouping ("##,##,###.00") has no spreadsheet form of its own: it is spelt by ranges.
QString sheetNumberFormat(const QString &pattern)
{
    // Finds the first run of '#', '0', '.' and ',' and splits it at the dot into whole and
    // fraction parts; the text before and after the run is kept as prefix and suffix. A pattern
    // with none of these characters is returned unchanged.
    const int first = int(pattern.indexOf(QRegularExpression(QStringLiteral("[#0.,]"))));
    if (first < 0) { return pattern; }
    int last = first;
    while (last + 1 < pattern.size() && QStringLiteral("#0.,").contains(pattern[last + 1])) { ++last; }
    const QString body = pattern.mid(first, last - first + 1);
    const int dot = int(body.indexOf(QLatin1Char('.')));
    const QString whole = dot >= 0 ? body.left(dot) : body;
    const QString frac = dot >= 0 ? body.mid(dot) : QString();
    const QStringList groups = whole.split(QLatin1Char(','));
    // Indian grouping means at least three comma groups, with a two-character group before a
    // three-character last group. "#,##0.00" has only two groups, so it is returned unchanged.
    const bool indian = groups.size() >= 3 && groups[groups.size() - 2].size() == 2 && groups.last().size() == 3;
    if (!indian) { return pattern; }
    // For "##,##,###.00", whole is "##,##,###", frac is ".00" and unit is "###.00". That gives
    // "[>=10000000]##\,##\,##\,###.00;[>=100000]##\,##\,###.00;#,###.00", so each size range gets
    // its own section with literal commas.
    const QString unit = QStringLiteral("##") + whole.right(1) + frac;
    const QString prefix = pattern.left(first), suffix = pattern.mid(last + 1);
    return QStringLiteral("[>=10000000]") + prefix + QStringLiteral("##\\,##\\,##\\,") + unit + suffix
           + QStringLiteral(";[>=100000]") + prefix + QStringLiteral("##\\,##\\,") + unit + suffix
           + QLatin1Char(';') + prefix + QStringLiteral("#,") + unit + suffix;
}

// One piece of a date pattern: a run of one letter (d, M, y, h, n, s; minutes also as "m"
// after an hour), "AM/PM", or literal text.
struct DatePiece {
    QChar letter;          // 0 for literal text and AM/PM
    // The length of the letter run, such as 4 for "yyyy"; zero for literal and AM/PM pieces.
    int count = 0;
    // The text of a literal piece with quotes and escapes removed; neighbouring literal texts are
    // merged into one piece.
    QString literal;
    bool amPm = false;
};

// Walks the pattern left to right and stores letters lower-cased, so "MMM" and "mmm" both give an
// 'm' run of 3. "dd/MMM/yyyy HH:mm." gives d×2, "/", m×3, "/", y×4, " ", h×2, ":", n×2, ".".
std::vector<DatePiece> datePieces(const QString &pattern)
{
    std::vector<DatePiece> out;
    // Appends to the previous piece when that piece is literal text, so a quoted word followed by
    // a separator forms one literal, not two.
    auto literal = [&out](const QString &text) {
        if (!out.empty() && out.back().letter.isNull() && !out.back().amPm) { out.back().literal += text; }
        else { out.push_back(DatePiece{QChar(), 0, text, false}); }
    };
    // An hour run sets this, and literals, minutes and seconds keep it, so the "mm" in "hh:mm"
    // reads as minutes; a day, month or year run clears it.
    bool afterHour = false;
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        // A backslash makes the next character literal; a trailing backslash falls through and
        // becomes literal text itself.
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) { literal(QString(pattern[i + 1])); i += 2; continue; }
        if (c == QLatin1Char('"')) {
            const int k = int(pattern.indexOf(QLatin1Char('"'), i + 1));
            // An unclosed quote takes the rest of the pattern as literal text.
            const int end = k < 0 ? int(pattern.size()) : k;
            literal(pattern.mid(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        // This is tested before the letter test, so the 'M' in "AM/PM" is not read as a month run.
        if (pattern.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            out.push_back(DatePiece{QChar(), 0, QString(), true});
            i += 5;
            continue;
        }
        QChar lc = c.toLower();
        if (QStringLiteral("dmyhns").contains(lc)) {
            int r = 1;
            while (i + r < pattern.size() && pattern[i + r].toLower() == lc) { ++r; }
            // Only one- or two-letter 'm' runs after an hour become minutes; "MMM" after an hour
            // stays a month name.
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
    // Rebuilds the pattern in spreadsheet letters: minutes become 'm', and literal text other than
    // '-', '/', space and ':' is quoted. "dd/MMM/yyyy. " becomes dd/mmm/yyyy"." followed by a
    // space.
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
        // Years and months are capped at four letters and the rest at two; the cap follows the
        // piece's own letter, so minute runs are held to two even though they are written as 'm'.
        out += QString(std::min(p.count, p.letter == QLatin1Char('y') ? 4 : (p.letter == QLatin1Char('m') ? 4 : 2)), letter);
    }
    return out;
}

// A date pattern prepared for reading texts back: its pieces and the expression they make.
struct DateShape {
    QString pattern;
    std::vector<DatePiece> pieces;
    QRegularExpression re;
    // Cleared for patterns with day names (three or more 'd'), which read() then refuses, since no
    // piece parses a weekday name.
    bool readable = true;

    // Builds an anchored expression with one capture group per letter run or AM/PM, in piece
    // order; read() relies on that order to pair groups with pieces. "dd-MMM-yy" gives two digits,
    // an escaped "-", a run of letters, "-", and two digits.
    explicit DateShape(const QString &p) : pattern(p), pieces(datePieces(p))
    {
        QString expr = QStringLiteral("^");
        for (const DatePiece &piece : pieces) {
            if (piece.amPm) { expr += QStringLiteral("(AM|PM)"); continue; }
            if (piece.letter.isNull()) { expr += QRegularExpression::escape(piece.literal); continue; }
            if (piece.letter == QLatin1Char('m') && piece.count >= 3) { expr += QStringLiteral("([A-Za-z]+)"); continue; }
            if (piece.letter == QLatin1Char('d') && piece.count >= 3) { readable = false; }   // day names
            if (piece.letter == QLatin1Char('y')) {
                expr += piece.count <= 2 ? QStringLiteral("([0-9]{2})") : QStringLiteral("([0-9]{4})");
                continue;
            }
            // A one-letter run accepts one or two digits and a longer run exactly two; days,
            // hours, minutes, seconds and numeric months all follow this rule.
            expr += piece.count == 1 ? QStringLiteral("([0-9]{1,2})") : QStringLiteral("([0-9]{2})");
        }
        re.setPattern(expr + QLatin1Char('$'));
    }

    // The date this pattern shows as exactly this text; invalid when there is none.
    QDateTime read(const QString &text) const
    {
        if (!readable) { return QDateTime(); }
        const QRegularExpressionMatch m = re.match(text);
        if (!m.hasMatch()) { return QDateTime(); }
        // Day and month default to 1 and the time to midnight when the pattern lacks them; the
        // year starts at -1, so a pattern without a year gives no date.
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
                    // Month names are found by formatting the first of each month of 2000 with the
                    // same number of M's and comparing exactly, so the case and spelling must
                    // match what the program itself writes.
                    if (vb::Format(vb::MakeDate(2000, k, 1), QString(p.count, QLatin1Char('M'))) == v) { month = k; }
                }
                if (month == 0) { return QDateTime(); }
                continue;
            }
            const int n = v.toInt();
            switch (p.letter.unicode()) {
            case 'd': day = n; break;
            case 'm': month = n; break;
            // Two-digit years below 30 fall in the 2000s and the others in the 1900s: "24" gives
            // 2024 and "45" gives 1945.
            case 'y': year = p.count <= 2 ? (n < 30 ? 2000 + n : 1900 + n) : n; break;
            case 'h': hour = n; break;
            case 'n': minute = n; break;
            case 's': second = n; break;
            default: break;
            }
        }
        if (year < 0) { return QDateTime(); }
        // On the 12-hour clock "12 AM" gives hour 0, "12 PM" gives 12 and "3 PM" gives 15; the
        // expression accepts only upper-case AM or PM.
        if (twelve) { hour = hour % 12 + (pm ? 12 : 0); }
        const QDate date(year, month, day);
        const QTime time(hour, minute, second);
        // Impossible values such as "31/02/2024" or an hour of 25 fail here.
        if (!date.isValid() || !time.isValid()) { return QDateTime(); }
        const QDateTime dt(date, time, Qt::UTC);
        // The date must format back to exactly the text, so any text the pattern would not itself
        // produce from that date is refused.
        return vb::Format(dt, pattern) == text ? dt : QDateTime();
    }
};

// The shapes in which the program writes dates into cells as texts, each also with the
// full stop some lists put behind their dates; the short-date form first.
std::vector<DateShape> shownDateShapes()
{
    // The short-date form comes first so that ColumnDates prefers it when several shapes read a
    // column; removeDuplicates drops a listed shape that the short-date form already equals.
    QStringList bases{vb::ShortDateFormat(), vb::ShortDateFormat() + QStringLiteral(" h:nn:ss AM/PM"),
                      QStringLiteral("dd-MMM-yyyy"), QStringLiteral("dd-MMM-yy"), QStringLiteral("dd/MMM/yyyy"),
                      QStringLiteral("dd/MM/yyyy"), QStringLiteral("dd-MM-yyyy"), QStringLiteral("dd-MM-yy"),
                      QStringLiteral("dd/MM/yy")};
    bases.removeDuplicates();
    std::vector<DateShape> out;
    for (const QString &b : bases) {
        // Each base is followed by its variant with a quoted full stop, giving two shapes per
        // distinct base in the same order.
        out.emplace_back(b);
        out.emplace_back(b + QStringLiteral("\".\""));
    }
    return out;
}

// The shapes in which the program writes amounts into cells as texts.
const QStringList &shownMoneyPatterns()
{
    // Built once; shownMoney tries the patterns in this order and takes the first that gives the
    // text back.
    static const QStringList patterns{QStringLiteral("#.00"), QStringLiteral("##,##,###.00"), QStringLiteral("0.00")};
    return patterns;
}

bool mayBeDate(const QString &t)
{
    // A cheap filter run before any shape is tried: 6 to 30 characters, a leading digit, and a '-'
    // or '/' somewhere. "12/10/2024" passes; "2024" and "Jan-24" do not.
    return t.size() >= 6 && t.size() <= 30 && t[0].isDigit()
           && (t.contains(QLatin1Char('-')) || t.contains(QLatin1Char('/')));
}

// How a cell is written: its kind, the number or date, and the spreadsheet format.
struct SheetCell {
    // Skip writes nothing; Text writes text; Number and Date write values, with format as their
    // spreadsheet number format, where an empty format means none.
    enum Kind { Skip, Text, Number, Date } kind = Skip;
    QString text;
    double number = 0;
    QDateTime date;
    QString format;
};

SheetCell textCell(const QString &text)
{
    SheetCell c;
    // Empty text becomes Skip, so the sheet cell stays blank.
    c.kind = text.isEmpty() ? SheetCell::Skip : SheetCell::Text;
    c.text = text;
    return c;
}

SheetCell dateCell(const QDateTime &dt, const QString &gridPattern, const QString &shown)
{
    // Dates before 1900 or after 9999 are written as the text the grid shows.
    if (!dt.isValid() || dt.date().year() < 1900 || dt.date().year() > 9999) { return textCell(shown); }
    SheetCell c;
    c.kind = SheetCell::Date;
    c.date = dt;
    c.format = sheetDateFormat(gridPattern);
    return c;
}

SheetCell numberCell(Currency value, const QString &format)
{
    SheetCell c;
    c.kind = SheetCell::Number;
    // The Currency value becomes a double here, the only number type the sheet holds.
    c.number = value.toDouble();
    c.format = format;
    return c;
}

// The amount a text without a format of its own shows, when it is one in a shape the program
// writes amounts in (".50", "-.30", "12,34,567.50"); its pattern goes to *pattern.
std::optional<Currency> shownMoney(const QString &t, QString *pattern)
{
    // Only texts of at most 24 characters that start with a digit, '.' or '-' are tried.
    if (t.isEmpty() || t.size() > 24 || !(t[0].isDigit() || t[0] == QLatin1Char('.') || t[0] == QLatin1Char('-'))) {
        return std::nullopt;
    }
    QString bare = t;
    // Commas are stripped before parsing, and the text may have no leading or trailing spaces. The
    // value then counts only if one of shownMoneyPatterns formats it back to exactly the original
    // text; every pattern ends in ".00", so stray commas as in "1,2,3" fail the round trip.
    bare.remove(QLatin1Char(','));
    const std::optional<Currency> v = Currency::parse(bare);
    if (!v || v->isOverflow() || bare != bare.trimmed()) { return std::nullopt; }
    for (const QString &p : shownMoneyPatterns()) {
        if (vb::Format(*v, p) == t) {
            *pattern = p;
            return v;
        }
    }
    return std::nullopt;
}

// The date shape each column's texts are read in: for the columns without a format of their
// own, the first shape that reads every date-like text of the column (so that "12/10/2024"
// is read the way the column's other dates are written), or any shape cell by cell when no
// one shape reads them all.
struct ColumnDates {
    // The choice for each column: an index into shapes, None for a column not read as dates, or
    // EachCell to try every shape on each text.
    static constexpr int None = -1, EachCell = -2;
    std::vector<DateShape> shapes = shownDateShapes();
    std::vector<int> chosen;

    // A text that fails mayBeDate is never a date, even in a chosen column; col must lie inside
    // chosen, which shownDateColumns sizes to the grid's column count.
    QDateTime read(int col, const QString &text) const
    {
        const int k = chosen[size_t(col)];
        if (k == None || !mayBeDate(text)) { return QDateTime(); }
        if (k != EachCell) { return shapes[size_t(k)].read(text); }
        for (const DateShape &shape : shapes) {
            if (const QDateTime dt = shape.read(text); dt.isValid()) { return dt; }
        }
        return QDateTime();
    }
    // Meant for texts that read() has accepted. It gives the chosen shape's pattern; otherwise it
    // gives the first shape that reads the text, and the front shape is the last resort.
    const QString &pattern(int col, const QString &text) const
    {
        const int k = chosen[size_t(col)];
        if (k >= 0) { return shapes[size_t(k)].pattern; }
        for (const DateShape &shape : shapes) {
            if (shape.read(text).isValid()) { return shape.pattern; }
        }
        return shapes.front().pattern;
    }
};

// The column's own format (a cell's format before it): what the grid shows the cell through.
QString cellPattern(const QeFlexGrid *fg, int r, int c)
{
    const QString own = fg->Cell(QeFlexGrid::flexcpCustomFormat, r, c).toString();
    return own.isEmpty() ? fg->ColFormat(c) : own;
}

ColumnDates shownDateColumns(const QeFlexGrid *fg)
{
    ColumnDates dates;
    // Every column starts as None, and fixed columns stay None.
    dates.chosen.assign(size_t(std::max(0, fg->Cols())), ColumnDates::None);
    for (int c = fg->FixedCols(); c < fg->Cols(); ++c) {
        // Columns with a format of their own, and boolean or currency columns, are handled
        // elsewhere in sheetCell and are never read through these shapes.
        if (!fg->ColFormat(c).isEmpty() || fg->ColDataType(c) == QeFlexGrid::flexDTBoolean
            || fg->ColDataType(c) == QeFlexGrid::flexDTCurrency) {
            continue;
        }
        QStringList texts;
        for (int r = fg->FixedRows(); r < fg->Rows(); ++r) {
            // Cells with their own custom format are left out, because sheetCell reads them
            // through that format.
            if (!cellPattern(fg, r, c).isEmpty())
                continue;
            const QString t = fg->TextDisplay(r, c);
            if (mayBeDate(t))
                texts << t;
        }
        if (texts.isEmpty())
            continue;
        // A column with date-like texts defaults to EachCell and then takes the first shape that
        // reads all of them. If a month-first short-date shape came first, "25/10/2024" would fail
        // it and a later day-first shape would be chosen, so "12/10/2024" in the same column is
        // also read day first.
        dates.chosen[size_t(c)] = ColumnDates::EachCell;
        for (int k = 0; k < int(dates.shapes.size()); ++k) {
            const DateShape &shape = dates.shapes[size_t(k)];
            if (std::all_of(texts.cbegin(), texts.cend(), [&](const QString &t) { return shape.read(t).isValid(); })) {
                dates.chosen[size_t(c)] = k;
                break;
            }
        }
    }
    return dates;
}

SheetCell plainNumberCell(const QString &t)
{
    SheetCell c;
    c.kind = SheetCell::Number;
    // No format is set, so the sheet shows the number in its default way.
    c.number = t.toDouble();
    return c;
}

// How one cell goes into the sheet. A cell is a number or a date only when the grid shows it
// as one: through its column's (or its own) number or date format, given back exactly; or,
// without a format, as a plain figure, an amount in a shape the program writes amounts in,
// or a date in a shape it writes dates in. A column filled from a text field keeps its figures
// (codes such as HSN numbers) as texts. Everything else is the text the grid shows.
SheetCell sheetCell(const QeFlexGrid *fg, int r, int c, const ColumnDates &dates)
{
    // raw is the stored text and shown is what the grid displays through formats; every round-trip
    // check below compares against shown.
    const QString raw = fg->TextMatrix(r, c);
    // Header rows always stay text, even when a heading is a figure.
    if (r < fg->FixedRows())
        return textCell(raw);
    // Fixed columns and boolean columns turn only plain figures into numbers, with no format, and
    // otherwise keep the raw text.
    if (c < fg->FixedCols() || fg->ColDataType(c) == QeFlexGrid::flexDTBoolean)
        return isSheetNumber(raw.trimmed()) ? plainNumberCell(raw.trimmed()) : textCell(raw);
    // An empty stored text is skipped, even when the display would show something.
    if (raw.isEmpty())
        return textCell(QString());
    const QString shown = fg->TextDisplay(r, c);
    const QString pattern = cellPattern(fg, r, c);
    switch (patternKind(pattern)) {
    case PatternKind::Number:
        // The raw text must be numeric, fit in Currency, and format back through the pattern to
        // exactly what is shown; a column with "##,##,###.00" then gets the range-based sheet
        // format from sheetNumberFormat.
        if (vb::IsNumeric(raw)) {
            const Currency v = vb::ValCur(raw);
            if (!v.isOverflow() && vb::Format(v, pattern) == shown)
                return numberCell(v, sheetNumberFormat(pattern));
        }
        return textCell(shown);
    case PatternKind::Date: {
        // SQL date text is tried before the general conversion; either way, the date must format
        // back to what is shown.
        QDateTime dt = vb::FromSqlDateText(raw);
        if (!dt.isValid())
            dt = vb::CDate(raw);
        if (dt.isValid() && vb::Format(dt, pattern) == shown)
            return dateCell(dt, pattern, shown);
        return textCell(shown);
    }
    case PatternKind::None:
        break;
    }
    // Currency columns without a pattern take only plain figures, shown in the sheet with
    // thousands grouping and two decimals.
    if (fg->ColDataType(c) == QeFlexGrid::flexDTCurrency) {
        const QString t = raw.trimmed();
        if (isSheetNumber(t)) {
            if (const std::optional<Currency> v = Currency::parse(t); v && !v->isOverflow())
                return numberCell(*v, QStringLiteral("#,##0.00"));
        }
        return textCell(shown);
    }
    // Date shapes are tried only when there is no pattern at all, so a non-empty pattern of
    // neither kind skips them. This test comes before the text-field test, so a date in a
    // text-field column is still written as a date.
    if (pattern.isEmpty()) {
        if (const QDateTime dt = dates.read(c, shown); dt.isValid())
            return dateCell(dt, dates.pattern(c, shown), shown);
    }
    // Text-field columns keep their figures as text, so the money and plain-number tests below
    // never see them.
    if (isTextFieldType(ColFieldType(fg, c)))
        return textCell(shown);
    QString moneyPattern;
    // Money shapes come before plain figures, so "12,34,567.50" keeps its grouping format; a plain
    // "42" matches no money pattern and falls through to the next test.
    if (const std::optional<Currency> v = shownMoney(shown, &moneyPattern); v)
        return numberCell(*v, sheetNumberFormat(moneyPattern));
    if (isSheetNumber(shown.trimmed()))
        return plainNumberCell(shown.trimmed());
    return textCell(shown);
}

} // namespace

// Stores the type together with the column's current key as a two-item list in ColData, and a
// negative type clears it; a null grid or an out-of-range column is ignored.
void SetColFieldType(QeFlexGrid *fg, int col, int fieldType)
{
    if (!fg || col < 0 || col >= fg->Cols())
        return;
    fg->setColData(col, fieldType < 0 ? QVariant()
                                      : QVariant(QVariantList{fieldType, fg->ColKey(col)}));
}

// Returns -1 unless ColData holds such a pair whose name still equals the column's key and, when
// the grid has fixed rows, its header text; a column renamed or reused after it was noted loses
// its type.
int ColFieldType(const QeFlexGrid *fg, int col)
{
    if (!fg || col < 0 || col >= fg->Cols())
        return -1;
    const QVariantList noted = fg->ColData(col).toList();
    if (noted.size() != 2)
        return -1;
    const QString name = noted[1].toString();
    if (fg->ColKey(col) != name || (fg->FixedRows() > 0 && fg->TextMatrix(0, col) != name))
        return -1;
    return noted[0].toInt();
}

// ---- rows, cells and totals -------------------------------------------------------------------

bool GridHasData(QeFlexGrid *fg, int kind)
{
    if (!fg)
        return false;
    // Kind 1 asks for fixed columns, 2 for fixed rows, 4 for more than one column, 8 for more than
    // one row, and 9 for more than one row plus a fixed column. Any other kind, such as the 3 that
    // RenumberSerialColumn passes, needs more than one row and at least two columns.
    switch (kind) {
    case 1: return fg->FixedCols() > 0;
    case 2: return fg->FixedRows() > 0;
    case 4: return fg->Cols() > 1;
    case 8: return fg->Rows() > 1;
    case 9: return fg->Rows() > 1 && fg->FixedCols() >= 1;
    default: return fg->Rows() > 1 && fg->Cols() >= 2;
    }
}

void RenumberSerialColumn(QeFlexGrid *fg, bool allRows)
{
    if (!GridHasData(fg, 3))
        return;
    if (allRows) {
        // Each row gets its own index, so with one fixed row the first data row reads "1"; hidden
        // rows are numbered too.
        for (int r = fg->FixedRows(); r < fg->Rows(); ++r)
            fg->setTextMatrix(r, 0, QString::number(r));
    } else {
        // The count starts at FixedRows and skips hidden rows, so with one fixed row the visible
        // rows read 1, 2, 3 without gaps; hidden rows keep their old numbers.
        int n = fg->FixedRows();
        for (int r = fg->FixedRows(); r < fg->Rows(); ++r) {
            if (fg->RowHidden(r))
                continue;
            fg->setTextMatrix(r, 0, QString::number(n));
            ++n;
        }
    }
    // Column 0 gets this width after every renumbering.
    fg->setColWidth(0, 500);
}

void MoveToNextCell(QeFlexGrid *fg, int row, int col)
{
    if (!fg)
        return;
    // Within a row the cursor moves one column right. From the last column it wraps to the first
    // non-fixed column of the next row, or of the same row when already on the last row; a col
    // past the last column moves nothing.
    if (col < fg->Cols() - 1) {
        fg->setCol(col + 1);
    } else if (col == fg->Cols() - 1) {
        if (row < fg->Rows() - 1)
            fg->setRow(row + 1);
        else
            fg->setRow(row);
        fg->setCol(fg->FixedCols());
    }
}

int AddGridRow(QeFlexGrid *fg, bool numbered, bool select, const QVariant &rowData, int position)
{
    const int before = fg->Rows();
    // The number is the row count before adding, which equals the new row's index when appending;
    // a row inserted at a position still gets that count, not its position.
    const QString first = numbered ? QString::number(before) : QString();
    int index;
    if (position < 0) {
        fg->AddItem(first);
        index = fg->Rows() - 1;
    } else {
        fg->AddItem(first, position);
        index = position;
    }
    // RowData holds the text form of rowData.
    fg->setRowData(index, vb::CStr(rowData));
    if (select) {
        fg->setRow(index);
        // The selection goes to column 1, not to FixedCols, whenever there is a non-fixed column.
        if (fg->Cols() > fg->FixedCols())
            fg->setCol(1);
    }
    return index;
}

void SetCellFormat(QeFlexGrid *fg, int row1, int col1, const QString &text, int row2, int col2,
                   qint64 backColor, qint64 foreColor, const QString &fontName, double fontSize,
                   bool bold, const QVariant &cellData, int alignment, const QString &displayFormat,
                   bool border, bool underline)
{
    // A second corner of -1 means the single cell at row1, col1.
    if (row2 == -1)
        row2 = row1;
    if (col2 == -1)
        col2 = col1;
    // Text, bold and alignment are always written to the whole range. Font, size, colors, data and
    // format are written only when given: a size above 5, colors other than -1, and non-empty data
    // and format.
    fg->setCell(QeFlexGrid::flexcpText, row1, col1, row2, col2, text);
    if (underline)
        fg->setCell(QeFlexGrid::flexcpFontUnderline, row1, col1, row2, col2, true);
    if (!fontName.isEmpty())
        fg->setCell(QeFlexGrid::flexcpFontName, row1, col1, row2, col2, fontName);
    if (fontSize > 5)
        fg->setCell(QeFlexGrid::flexcpFontSize, row1, col1, row2, col2, fontSize);
    fg->setCell(QeFlexGrid::flexcpFontBold, row1, col1, row2, col2, bold);
    if (backColor != -1)
        fg->setCell(QeFlexGrid::flexcpBackColor, row1, col1, row2, col2, quint32(backColor));
    if (foreColor != -1)
        fg->setCell(QeFlexGrid::flexcpForeColor, row1, col1, row2, col2, quint32(foreColor));
    if (cellData.isValid() && !cellData.toString().isEmpty())
        fg->setCell(QeFlexGrid::flexcpData, row1, col1, row2, col2, cellData);
    fg->setCell(QeFlexGrid::flexcpAlignment, row1, col1, row2, col2, alignment);
    if (!displayFormat.isEmpty())
        fg->setCell(QeFlexGrid::flexcpCustomFormat, row1, col1, row2, col2, displayFormat);
    if (border) {
        // The range is selected before CellBorder runs, and the grid's selection stays on that
        // range afterwards.
        fg->Select(row1, col1, row2, col2);
        fg->CellBorder(0, 1, 1, 1, 1, 1, 1);
    }
}

int GetSelectedRowValue(QeFlexGrid *fg, int col, bool showMessage)
{
    // -100 is returned for no grid, a column out of range, a value outside int, or no selected row
    // past row 0.
    if (!fg)
        return -100;
    // Row 0 counts as no selection, so the header row is never read.
    if (fg->Row() > 0) {
        if (col < 0 || col >= fg->Cols())
            return -100;
        // Rounded half to even, as the whole-number conversion of the program always did.
        const double v = std::nearbyint(fg->ValueMatrix(fg->Row(), col));
        // Values beyond the int range return -100 instead of overflowing the cast.
        if (v > double(INT_MAX) || v < double(INT_MIN))
            return -100;
        return int(v);
    }
    if (showMessage)
        vb::MsgBox(QStringLiteral("Please Select Row In List."));
    return -100;
}

void AutoSizeRowHeights(QeFlexGrid *fg, int col1, int col2)
{
    // Word wrap is switched on and left on; -1 for either column means the first or the last
    // column.
    fg->setWordWrap(true);
    if (col1 == -1)
        col1 = 0;
    if (col2 == -1)
        col2 = fg->Cols() - 1;
    // The grid's auto-size mode is saved and put back, so only this call sizes by row height.
    const int mode = fg->AutoSizeMode();
    fg->setAutoSizeMode(QeFlexGrid::flexAutoSizeRowHeight);
    fg->AutoSize(col1, col2, false, 30);
    QCoreApplication::processEvents();
    fg->setAutoSizeMode(mode);
}

void AlignGridRow(QeFlexGrid *fg, int row)
{
    if (fg->Cols() < 1)
        return;
    // Every column of the given row is centered at the top.
    fg->setCell(QeFlexGrid::flexcpAlignment, row, 0, row, fg->Cols() - 1, int(QeFlexGrid::flexAlignCenterTop));
}

void FormatHeaderRow(QeFlexGrid *fg, const QString &fontName, int fontSize)
{
    // Only row 0 is changed; an empty font name, or a size of 0 or less, leaves that setting
    // alone.
    if (fg->Rows() < 1 || fg->Cols() < 1)
        return;
    const int last = fg->Cols() - 1;
    fg->setCell(QeFlexGrid::flexcpAlignment, 0, 0, 0, last, int(QeFlexGrid::flexAlignCenterTop));
    if (!fontName.isEmpty())
        fg->setCell(QeFlexGrid::flexcpFontName, 0, 0, 0, last, fontName);
    if (fontSize > 0)
        fg->setCell(QeFlexGrid::flexcpFontSize, 0, 0, 0, last, fontSize);
}

void SetColumnValue(QeFlexGrid *fg, int col, int value)
{
    const QString text = QString::number(value);
    // Starts at row 1 whatever FixedRows is, and only visible rows get the value.
    for (int r = 1; r < fg->Rows(); ++r) {
        if (!fg->RowHidden(r))
            fg->setTextMatrix(r, col, text);
    }
}

void ResetGrid(QeFlexGrid *fg, const QString &fontName, int fontSize)
{
    // Redraw is off while the grid is cut to one row and one column and cleared, then set to
    // buffered whatever it was before.
    fg->setRedraw(false);
    // Shrinking first makes the clearing cheap on a long list; the result is the same.
    fg->setRows(1);
    fg->setCols(1);
    fg->Clear();
    if (!fontName.isEmpty())
        fg->setFontName(fontName);
    if (fontSize > 0)
        fg->setFontSize(double(float(fontSize)));
    fg->setRedraw(int(QeFlexGrid::flexRDBuffered));
}

void AddSubtotals(QeFlexGrid *fg, const QList<int> &cols, int captionCol, int subtotalSetting, bool decimals)
{
    Q_UNUSED(subtotalSetting);
    if (fg->Rows() < 2)
        return;
    // Sums go below their rows; the format is "#.00" with decimals and "#" without. Each valid
    // column gets its own Subtotal call with the same settings, and columns outside the grid are
    // skipped.
    fg->setSubtotalPosition(QeFlexGrid::flexSTBelow);
    const QString format = decimals ? QStringLiteral("#.00") : QStringLiteral("#");
    for (int c : cols) {
        if (c < 0 || c >= fg->Cols())
            continue;
        fg->Subtotal(QeFlexGrid::flexSTSum, -1, c, format, LightGrey, 0, true, QString());
    }
    if (captionCol >= 0 && captionCol < fg->Cols()) {
        // Scans up from the bottom and labels only the lowest subtotal row "Total".
        for (int r = fg->Rows() - 1; r >= 1; --r) {
            if (fg->IsSubtotal(r)) {
                fg->setTextMatrix(r, captionCol, QStringLiteral("Total"));
                break;
            }
        }
    }
    fg->AutoSize(0, fg->Cols() - 1);
}

void AddTotalsRow(QeFlexGrid *fg, const QString &cols, bool autoSize, int fontSize)
{
    // A list with no data row, or an empty column list, gets no totals row.
    if (fg->Rows() < 2)
        return;
    if (cols.isEmpty())
        return;
    // cols lists column numbers separated by '|', such as "3|5". Items that read as 0 or less and
    // columns past the end are skipped, so column 0 is never totalled here.
    const QStringList items = cols.split(QLatin1Char('|'));
    fg->AddItem(QString());
    const int t = fg->Rows() - 1;
    for (const QString &item : items) {
        const int c = vb::ValInt(item);
        if (c <= 0 || c >= fg->Cols())
            continue;
        // columnSum stops at t - 1, so the new row is never counted, and rows that are already
        // subtotals are left out.
        fg->setTextMatrix(t, c, columnSum(fg, c, t - 1).toPlainText());
    }
    // A fontSize above zero also sets the "Small Fonts" face on columns 1 to the last.
    if (fontSize > 0 && fg->Cols() > 1) {
        fg->setCell(QeFlexGrid::flexcpFontName, t, 1, t, fg->Cols() - 1, QStringLiteral("Small Fonts"));
        fg->setCell(QeFlexGrid::flexcpFontSize, t, 1, t, fg->Cols() - 1, double(fontSize));
    }
    paintTotalsRow(fg, t);
    if (autoSize)
        fg->AutoSize(0, fg->Cols() - 1);
}

void AddTotalsRowForRange(QeFlexGrid *fg, int col1, int col2, bool autoSize)
{
    // A col2 of 0 totals only col1; unlike AddTotalsRow, column 0 can be totalled here.
    if (col2 == 0)
        col2 = col1;
    if (fg->Rows() < 2)
        return;
    fg->AddItem(QString());
    const int t = fg->Rows() - 1;
    for (int c = col1; c <= col2; ++c) {
        if (c < 0 || c >= fg->Cols())
            continue;
        fg->setTextMatrix(t, c, columnSum(fg, c, t - 1).toPlainText());
    }
    paintTotalsRow(fg, t);
    // Only the totalled columns are auto-sized.
    if (autoSize)
        fg->AutoSize(col1, col2, false, 20);
}

void SetColKeysFromHeader(QeFlexGrid *fg)
{
    if (fg->Cols() < 1 || fg->Rows() < 1)
        return;
    // Each column's key becomes its header text in row 0, which are the names ColFieldType
    // compares against.
    for (int c = 0; c < fg->Cols(); ++c)
        fg->setColKey(c, fg->TextMatrix(0, c));
}

bool CopyVisibleCells(QeFlexGrid *source, QeFlexGrid *target)
{
    // Returns false and leaves target untouched for a missing grid, or for a source without at
    // least two rows and two columns.
    if (!source || !target)
        return false;
    if (source->Rows() < 2 || source->Cols() < 2)
        return false;
    target->setRedraw(false);
    // Fixed rows and columns go to zero before the size does, and then the target is cleared.
    target->setFixedCols(0);
    target->setFixedRows(0);
    target->setCols(0);
    target->setRows(0);
    target->Clear();
    std::vector<int> rows, cols;
    // Rows include the source's fixed rows, so the headers come along, while hidden and subtotal
    // rows are dropped. Columns start after the fixed columns, and hidden columns are dropped.
    for (int r = 0; r < source->Rows(); ++r)
        if (!source->RowHidden(r) && !source->IsSubtotal(r))
            rows.push_back(r);
    for (int c = source->FixedCols(); c < source->Cols(); ++c)
        if (!source->ColHidden(c))
            cols.push_back(c);
    target->setCols(int(cols.size()));
    target->setRows(int(rows.size()));
    // Only text is copied; formats, colors and row data are not.
    for (int i = 0; i < int(rows.size()); ++i)
        for (int j = 0; j < int(cols.size()); ++j)
            target->setTextMatrix(i, j, source->TextMatrix(rows[size_t(i)], cols[size_t(j)]));
    target->setRedraw(int(QeFlexGrid::flexRDBuffered));
    QCoreApplication::processEvents();
    // The fixed-row count is set last and clamped to the number of rows copied.
    target->setFixedRows(std::min(source->FixedRows(), target->Rows()));
    return true;
}

// ---- fill, filter, export and print -------------------------------------------------------------

QString CellText(const QVariant &v)
{
    // Database nulls become empty text.
    if (QeRecordset::isNullValue(v))
        return QString();
    // Strings and integers are converted directly, Currency through its plain text, and everything
    // else through CStr.
    switch (v.metaType().id()) {
    case QMetaType::QString: return v.toString();
    case QMetaType::LongLong: return QString::number(v.toLongLong());
    case QMetaType::Int: return QString::number(v.toInt());
    default: break;
    }
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().toPlainText();
    return vb::CStr(v);
}

void FillGridFromQuery(QeFlexGrid *fg, const QString &sql, bool hideFirstField, int selectionStyle,
                       int autoSearch, int colSort, bool tallHeader, const QString &negativeTestField,
                       bool timeFlag)
{
    // Nothing happens without a grid or a database connection.
    if (!fg || !cSQL)
        return;
    QeRecordsetPtr rs = cSQL->GetRecordset(sql, true, 3, 3, 3, false);
    if (!rs || !rs->IsOpen()) {
        // The data layer has told the developer why; the grid keeps what it showed.
        return;
    }
    const int n = rs->FieldCount();
    // Redraw is off during the fill. The grid is cut to 1×1 and cleared, then given one column per
    // field plus column 0 for the serial number.
    fg->setRedraw(false);
    fg->setRows(1);
    fg->setCols(1);
    fg->Clear();
    fg->setCols(n + 1);
    fg->setAutoSearch(autoSearch);
    fg->setSelectionMode(selectionStyle);
    fg->setExplorerBar(colSort);
    fg->setGridLines(QeFlexGrid::flexGridFlat);
    fg->setGridLinesFixed(QeFlexGrid::flexGridFlat);
    fg->setAllowUserResizing(QeFlexGrid::flexResizeBoth);
    if (tallHeader) {
        fg->setRowHeight(0, 600);
        fg->setWordWrap(true);
    }
    fg->setTextMatrix(0, 0, QStringLiteral("SN"));
    // Field i goes to column i + 1 with its name as both header and key, and its field type is
    // noted for the export.
    for (int i = 0; i < n; ++i) {
        const int c = i + 1;
        const QString name = rs->FieldName(i);
        fg->setTextMatrix(0, c, name);
        fg->setColKey(c, name);
        SetColFieldType(fg, c, rs->FieldType(i));
        switch (rs->FieldType(i)) {
        // Date and timestamp columns get date formats and right alignment. Currency columns get
        // the Indian grouping format and the currency data type that sheetCell checks; booleans
        // are centered and everything else is left-aligned.
        case adDate:
            fg->setColFormat(c, QStringLiteral("dd/MMM/yyyy"));
            fg->setColAlignment(c, QeFlexGrid::flexAlignRightTop);
            break;
        case adDBTimeStamp:
            fg->setColFormat(c, timeFlag ? QStringLiteral("dd/MMM/yyyy HH:mm.") : QStringLiteral("dd/MMM/yyyy. "));
            fg->setColAlignment(c, QeFlexGrid::flexAlignRightTop);
            break;
        case adCurrency:
            fg->setColFormat(c, QStringLiteral("##,##,###.00"));
            fg->setColDataType(c, QeFlexGrid::flexDTCurrency);
            fg->setColAlignment(c, QeFlexGrid::flexAlignRightTop);
            break;
        case adBoolean:
            fg->setColDataType(c, QeFlexGrid::flexDTBoolean);
            fg->setColAlignment(c, QeFlexGrid::flexAlignCenterTop);
            break;
        default:
            fg->setColAlignment(c, QeFlexGrid::flexAlignLeftTop);
            break;
        }
    }
    // negField is -1 when no test field is named.
    const int negField = negativeTestField.isEmpty() ? -1 : rs->FieldIndex(negativeTestField);
    // A recordset at both EOF and BOF is empty; otherwise RecordCount sizes the grid ahead of the
    // fill, clamped at zero.
    const int total = rs->IsEOF() && rs->IsBOF() ? 0 : rs->RecordCount();
    fg->setRows(1 + std::max(0, total));
    int r = 0;
    if (total > 0) {
        rs->MoveFirst();
        // The loop stops at the count or at EOF, whichever comes first, and the grid is then
        // trimmed to the rows actually filled.
        while (!rs->IsEOF() && r < total) {
            ++r;
            fg->setTextMatrix(r, 0, QString::number(r));
            for (int i = 0; i < n; ++i)
                fg->setTextMatrix(r, i + 1, CellText(rs->Value(i)));
            // A row whose test field holds a negative value is painted Red from column 1 on.
            if (negField >= 0 && vb::Val(CellText(rs->Value(negField))) < 0 && fg->Cols() > 1)
                fg->setCell(QeFlexGrid::flexcpForeColor, r, 1, r, fg->Cols() - 1, Red);
            // RowData is reset to empty text for each filled row.
            fg->setRowData(r, QString());
            rs->MoveNext();
        }
    }
    if (fg->Rows() != r + 1)
        fg->setRows(r + 1);
    if (hideFirstField && fg->Cols() > 1)
        fg->setColHidden(1, true);
    // The selection goes to row 1 and column 2 when they exist; column 1 is the one hideFirstField
    // may hide.
    if (fg->Rows() > 1)
        fg->setRow(1);
    if (fg->Cols() > 2)
        fg->setCol(2);
    fg->AutoSize(0, fg->Cols() - 1);
    // The header row is centered after autosizing.
    fg->setCell(QeFlexGrid::flexcpAlignment, 0, 0, 0, fg->Cols() - 1, int(QeFlexGrid::flexAlignCenterCenter));
    fg->setRedraw(int(QeFlexGrid::flexRDBuffered));
    rs->Close();
}

void FilterGridRows(QeFlexGrid *fg, bool renumber)
{
    if (!fg || fg->Cols() <= 1)
        return;
    // The filter column is the current column, or column 1 when column 0 or no column is current;
    // the prompt's default answer is the current cell's text.
    int col = fg->Col();
    if (col <= 0)
        col = 1;
    const QString current = (fg->Row() >= 0 && fg->Col() >= 0) ? fg->TextMatrix(fg->Row(), fg->Col()) : QString();
    const QString answer = vb::InputBox(QStringLiteral("Filter ") + fg->TextMatrix(0, col) + QStringLiteral("  Entry. "),
                                        QStringLiteral("QE"), current)
                               .toLower()
                               .trimmed();
    const int rows = fg->Rows();
    const bool redraw = fg->Redraw() != QeFlexGrid::flexRDNone;
    fg->setRedraw(false);
    // All rows from 1 on are shown first, so each filter starts from the full list rather than
    // narrowing the last result.
    for (int r = 1; r < rows; ++r)
        fg->setRowHidden(r, false);
    int n = 0;
    for (int r = 1; r < rows; ++r) {
        if (!answer.isEmpty() && !fg->TextMatrix(r, col).toLower().contains(answer)) {
            fg->setRowHidden(r, true);
            continue;
        }
        // With renumber, visible rows are numbered 1, 2, 3 in column 0, and hidden rows keep their
        // old numbers.
        if (renumber)
            fg->setTextMatrix(r, 0, QString::number(++n));
    }
    // Redraw comes back on only if it was on before, so a caller that turned it off keeps it off.
    if (redraw)
        fg->setRedraw(int(QeFlexGrid::flexRDBuffered));
}

// Writes an .xlsx workbook of the grid and returns its path, or an empty string on cancel or
// failure.
QString ExportGridToCSV(QeFlexGrid *fg, const QString &fileName, bool fixedCells)
{
    if (!fg)
        return QString();
    QString name = fileName;
    // Slashes and backslashes become '-' and colons become spaces, so "Sales 01/04" becomes "Sales
    // 01-04"; fileName therefore cannot carry a folder.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.replace(QLatin1Char('\\'), QLatin1Char('-'));
    name.replace(QLatin1Char(':'), QLatin1Char(' '));

    // The workbook is written in the current format, so it always gets its extension: ".xls"
    // becomes ".xlsx", and a name with neither gets ".xlsx" added.
    auto workbookPath = [](const QString &chosen) {
        const QString lower = chosen.toLower();
        if (lower.endsWith(QLatin1String(".xlsx"))) { return chosen; }
        if (lower.endsWith(QLatin1String(".xls"))) { return chosen.left(chosen.size() - 4) + QStringLiteral(".xlsx"); }
        return chosen + QStringLiteral(".xlsx");
    };

    QString path;
    const QString lower = name.toLower();
    // A name already ending in .xls or .xlsx is written without asking; any other name opens the
    // save dialog with that name as the suggestion.
    if (lower.endsWith(QLatin1String(".xlsx")) || lower.endsWith(QLatin1String(".xls"))) {
        path = workbookPath(name);
    } else {
        QeCDlg dlg;
        QString chosen = name, title, filter;
        int filterIndex = 1;
        long flags = 0;
        try {
            if (dlg.VBGetSaveFileName(19, chosen, title, true, filter, filterIndex, QString(), QString(),
                                      QString(), nullptr, flags)) {
                path = chosen;
            }
        } catch (const std::exception &) {
            // A dialog that throws is treated like a cancel.
            path.clear();
        }
        if (path.isEmpty())
            return QString();
        // "Sales" becomes "Sales.xlsx" and "Sales.xls" becomes "Sales.xlsx".
        path = workbookPath(path);
    }
    if (path.isEmpty())
        return QString();

    const QByteArray nativePath = QFile::encodeName(path);
    lxw_workbook_options options = {};
    // In libxlsxwriter's constant-memory mode rows are flushed as the writing moves on, so they
    // must be written in order from top to bottom, as the loop below does.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(nativePath.constData(), &options);
    QString failure;
    if (!wb) {
        failure = QStringLiteral("the workbook could not be made");
    } else {
        lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
        // One format for each number or date format, plain and bold.
        std::map<std::pair<QString, bool>, lxw_format *> formats;
        // Formats are made once per pair of number format and bold, and the workbook owns them; a
        // cell with neither gets nullptr, the default look.
        auto formatFor = [&](const QString &numFormat, bool bold) -> lxw_format * {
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
        };

        // With fixedCells the grid's fixed rows and columns are included; otherwise the sheet
        // starts at the first data cell. Either way the indexes are shifted so the sheet starts at
        // A1.
        const int firstRow = fixedCells ? 0 : fg->FixedRows();
        const int firstCol = fixedCells ? 0 : fg->FixedCols();
        // Column widths (characters) and hidden columns first.
        for (int c = firstCol; c < fg->Cols(); ++c) {
            // The width in characters comes from the grid's column width, with a minimum of 4: a
            // width of 2100 gives 2100 / 15 / 7 = 20.
            const double chars = std::max(4.0, fg->ColWidth(c) / 15.0 / 7.0);
            lxw_row_col_options colOpt = {};
            colOpt.hidden = fg->ColHidden(c) ? LXW_TRUE : LXW_FALSE;
            worksheet_set_column_opt(ws, lxw_col_t(c - firstCol), lxw_col_t(c - firstCol), chars, nullptr, &colOpt);
        }
        // Date shapes are chosen for each column once, before any cell is written.
        const ColumnDates columnDates = shownDateColumns(fg);
        for (int r = firstRow; r < fg->Rows(); ++r) {
            const lxw_row_t sr = lxw_row_t(r - firstRow);
            if (fg->RowHidden(r)) {
                lxw_row_col_options rowOpt = {};
                rowOpt.hidden = LXW_TRUE;
                // Hidden grid rows stay hidden in the sheet at the default height.
                worksheet_set_row_opt(ws, sr, LXW_DEF_ROW_HEIGHT, nullptr, &rowOpt);
            }
            // Header rows and subtotal rows are written bold.
            const bool boldRow = r < fg->FixedRows() || fg->IsSubtotal(r);
            for (int c = firstCol; c < fg->Cols(); ++c) {
                const SheetCell cell = sheetCell(fg, r, c, columnDates);
                const lxw_col_t sc = lxw_col_t(c - firstCol);
                lxw_format *fmt = formatFor(cell.format, boldRow);
                lxw_error err = LXW_NO_ERROR;
                switch (cell.kind) {
                case SheetCell::Skip:
                    // continue moves on to the next cell and skips the error check below.
                    continue;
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
                    const QByteArray utf8 = cell.text.toUtf8();
                    err = worksheet_write_string(ws, sr, sc, utf8.constData(), fmt);
                    break;
                }
                }
                // Only the first error is kept; writing goes on so that the workbook is still
                // closed.
                if (err != LXW_NO_ERROR && failure.isEmpty())
                    failure = QString::fromUtf8(lxw_strerror(err));
            }
        }
        // workbook_close writes the file and frees the workbook and its formats; it runs even
        // after a write error.
        const lxw_error closed = workbook_close(wb);
        if (closed != LXW_NO_ERROR && failure.isEmpty())
            failure = QString::fromUtf8(lxw_strerror(closed));
    }
    if (!failure.isEmpty()) {
        vb::MsgBox(QStringLiteral("Could not export the list to ") + path + QStringLiteral(": ") + failure,
                   vb::vbExclamation);
        return QString();
    }
    return path;
}

void PrintGrid(QeFlexGrid *fg, const QString &heading, int unused, int orientation, bool plainLooks,
               int companyId, int mailAccountId)
{
    Q_UNUSED(unused);
    if (!fg)
        return;
    // kept holds values only when plainLooks is set, and it is applied back only then.
    PrintLooks kept{};
    if (plainLooks) {
        kept = PrintLooks::of(fg);
        PrintLooks::plain().applyTo(fg);
    }
    // The print window is modal: the grid wears the print looks until it closes.
    if (g_printOpener) {
        // Both print paths get the grid itself, with the looks that were just applied.
        g_printOpener(fg, heading, orientation, mailAccountId, companyId);
    } else {
        frmPrint_Grid::ShowPrintGrid(fg, heading, orientation, mailAccountId, companyId);
    }
    if (plainLooks)
        kept.applyTo(fg);
}

// Passing an empty opener sends PrintGrid back to frmPrint_Grid.
void SetPrintWindowOpener(PrintWindowOpener opener) { g_printOpener = std::move(opener); }

} // namespace basQeFlexGrid
