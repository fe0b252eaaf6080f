/*
 * Turns amount texts into words or into grouped figures. CleanAmountText strips separators,
 * brackets and Dr/Cr marks and fixes two decimals. AmountInWords then cuts the whole part into
 * digit groups with CutRightDigits, and either joins the groups with commas and a sign mark or
 * spells each one through HundredsToWords, the three word tables and a scale word. Indian grouping
 * cuts 3,2,2,3,2 digits (hundreds, thousand, lakh, crore, thousand crore) and international
 * grouping cuts 3,3,3,3. Both cover the twelve digits CleanAmountText keeps, and blanks left by
 * the spelling are squeezed out at the end.
 */
#include "print/basNumToWord.h"

#include "platform/MsgBox.h"
#include "platform/VB.h"

namespace basNumToWord {

namespace {

// Matches the twelve digits both groupings can spell (3+2+2+3+2 and 3+3+3+3).
constexpr int MaxIntegerDigits = 12;

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The number at the start of a text, as Val reads it (blanks, tabs and line breaks skipped),
// written with exactly two decimals, rounded half away from zero on its decimal digits.
// Returns "0.00" when the text has no leading number.
QString leadingNumberTwoDecimals(const QString &text)
{
    // Blanks anywhere in the text are dropped before parsing, so "1 234.5" reads as 1234.5.
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            s += c;
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
        negative = s[i] == QLatin1Char('-');
        ++i;
    }
    QString whole, frac;
    while (i < s.size() && isDigit(s[i])) whole += s[i++];
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ++i;
        while (i < s.size() && isDigit(s[i])) frac += s[i++];
    }
    // A lone sign or point with no digit counts as no number.
    if (whole.isEmpty() && frac.isEmpty()) return QStringLiteral("0.00");
    // An exponent: rare in amount texts; read through the runtime's Val.
    if (i + 1 < s.size() && QStringLiteral("eEdD").contains(s[i]) &&
        (isDigit(s[i + 1]) || ((s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-')) &&
                               i + 2 < s.size() && isDigit(s[i + 2])))) {
        const double v = vb::Val(text);
        // QString::number rounds to two places; a tiny negative that prints as -0.00 is written
        // unsigned below.
        QString t = QString::number(v, 'f', 2);
        if (t == QStringLiteral("-0.00")) t = QStringLiteral("0.00");
        return t;
    }
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) whole.remove(0, 1);
    if (whole.isEmpty()) whole = QStringLiteral("0");
    // Only the third decimal decides: "1.2349" keeps "1.23", while "1.235" rounds up.
    const bool roundUp = frac.size() > 2 && frac[2] >= QLatin1Char('5');
    frac = (frac + QStringLiteral("00")).left(2);
    QString digits = whole + frac;
    // Rounding adds one to the last kept digit with carry, over whole and decimals at once:
    // "12.995" gives digits "1299", then "1300", so "13.00". All nines, as in "99.996", carry out
    // of the front and get a "1" prepended, giving "100.00".
    if (roundUp) {
        qsizetype k = digits.size() - 1;
        while (k >= 0) {
            if (digits[k] == QLatin1Char('9')) {
                digits[k] = QLatin1Char('0');
                --k;
            } else {
                digits[k] = QChar(digits[k].unicode() + 1);
                break;
            }
        }
        if (k < 0) digits.prepend(QLatin1Char('1'));
    }
    QString result = digits.left(digits.size() - 2) + QLatin1Char('.') + digits.right(2);
    // A result of all zeros, as from "-0.001", is written without a minus.
    bool zero = true;
    for (QChar c : digits)
        if (c != QLatin1Char('0')) { zero = false; break; }
    if (negative && !zero) result.prepend(QLatin1Char('-'));
    return result;
}

// ReplaceAll never rescans what it inserted, so each pass only halves a run of blanks: four blanks
// become two, then one. The loop repeats until no pair is left.
QString collapseBlanks(QString text)
{
    const QString two = QStringLiteral("  ");
    while (text.contains(two)) text = ReplaceAll(text, two, QStringLiteral(" "));
    return text;
}

} // namespace

const QStringList &UnitWords()
{
    static const QStringList w = {
        QStringLiteral("Zero"), QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three"),
        QStringLiteral("Four"), QStringLiteral("Five"), QStringLiteral("Six"), QStringLiteral("Seven"),
        QStringLiteral("Eight"), QStringLiteral("Nine")};
    return w;
}

const QStringList &TeenWords()
{
    // Indexed by the ones digit of 11..19, so index 0 is never read.
    static const QStringList w = {
        QString(), QStringLiteral("Eleven"), QStringLiteral("Twelve"), QStringLiteral("Thirteen"),
        QStringLiteral("Fourteen"), QStringLiteral("Fifteen"), QStringLiteral("Sixteen"),
        QStringLiteral("Seventeen"), QStringLiteral("Eighteen"), QStringLiteral("Ninteen")};
    return w;
}

const QStringList &TenWords()
{
    // Indexed by the tens digit; index 0 is never read, since values under 10 take the units
    // table.
    static const QStringList w = {
        QString(), QStringLiteral("Ten"), QStringLiteral("Twenty"), QStringLiteral("Thirty"),
        QStringLiteral("Forty"), QStringLiteral("Fifty"), QStringLiteral("Sixty"), QStringLiteral("Seventy"),
        QStringLiteral("Eighty"), QStringLiteral("Ninety")};
    return w;
}

QString CleanAmountText(const QString &text)
{
    // The Dr and bracket tests look at the raw text, before the marks are removed; brackets count
    // only when both are present, anywhere in the text.
    const bool debit = text.contains(QStringLiteral("Dr "));
    const bool bracketed = text.contains(QLatin1Char('(')) && text.contains(QLatin1Char(')'));
    QString t = text;
    for (const QString &mark : {QStringLiteral("Dr "), QStringLiteral("Cr ")}) {
        qsizetype i;
        while ((i = t.indexOf(mark)) >= 0) t = t.left(i) + t.mid(i + mark.size()).left(255);
    }
    t.remove(QLatin1Char('('));
    t.remove(QLatin1Char(')'));
    t.remove(QLatin1Char(','));
    // fixed always holds a point followed by two decimals, so point is never -1 here.
    const QString fixed = leadingNumberTwoDecimals(t);
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    QString whole = fixed.left(point);
    const QString decimals = fixed.mid(point + 1);
    // Only the last twelve digits are spelled; the sign stays.
    const bool negative = whole.startsWith(QLatin1Char('-'));
    if (negative) whole.remove(0, 1);
    // A whole part longer than twelve digits keeps its lowest twelve: "1234567890123.00" becomes
    // "234567890123.00".
    if (whole.size() > MaxIntegerDigits) whole = whole.right(MaxIntegerDigits);
    if (negative) whole.prepend(QLatin1Char('-'));
    QString result = whole + QLatin1Char('.') + decimals;
    // Example: "(2,750.50)" loses its brackets and comma, reads as "2750.50" and comes back as
    // "-2750.50".
    if (debit || bracketed) result.prepend(QLatin1Char('-'));
    return result;
}

void HundredsToWords(int n, QString &t, const QStringList &units, const QStringList &teens,
                     const QStringList &tens)
{
    // Any n outside 0..999, or a table with fewer than ten entries, shows a message and appends
    // nothing.
    if (n < 0 || n > 999 || units.size() < 10 || teens.size() < 10 || tens.size() < 10) {
        vb::MsgBox(QStringLiteral("Subscript out of range"), vb::vbCritical, QStringLiteral("Qe"));
        return;
    }
    // For v from 1 to 99: 7 gives "Seven", 40 "Forty", 10 "Ten" from the tens table, 13 "Thirteen"
    // and 47 "Forty Seven".
    auto twoDigits = [&](int v) -> QString {       // 1..99
        if (v < 10) return units[v];
        if (v % 10 == 0) return tens[v / 10];
        if (v < 20) return teens[v - 10];
        return tens[v / 10] + QLatin1Char(' ') + units[v % 10];
    };
    // Zero adds only a blank, so an empty group leaves no word; AmountInWords squeezes the blank
    // out.
    if (n == 0) {
        t += QLatin1Char(' ');
    } else if (n < 100) {
        if (n >= 10 && n % 10 == 0) t += QLatin1Char(' ');
        t += twoDigits(n);
    } else {
        // For 305 this gives "Three Hundred" then " Five"; 300 stops after "Hundred".
        t += units[n / 100] + QStringLiteral(" Hundred");
        if (n % 100 != 0) t += QLatin1Char(' ') + twoDigits(n % 100);
    }
}

void CutRightDigits(QString &text, QString &piece, int count)
{
    // A count of zero or less gives an empty piece and leaves text as it is.
    if (count <= 0) {
        piece.clear();
        return;
    }
    // When text has no more than count characters, all of it moves and text ends empty; later cuts
    // on it give empty pieces.
    if (text.size() <= count) {
        piece = text;
        text.clear();
        return;
    }
    piece = text.right(count);
    text.chop(count);
}

QString ReplaceAll(const QString &text, const QString &search, const QString &replacement)
{
    // An empty search would match at every position, so the text comes back unchanged.
    if (search.isEmpty()) return text;
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype i = text.indexOf(search, from);
        if (i < 0) break;
        out += text.mid(from, i - from);
        out += replacement;
        // The scan resumes after the match in the source, so replacement text is never searched.
        from = i + search.size();
    }
    out += text.mid(from);
    return out;
}

QString AmountInWords(const QString &amountText, bool indianGrouping, const QString &unitName,
                      const QString &fractionName, const QString &signStyle, bool separators,
                      bool blankZero)
{
    const QString style = vb::Trim(signStyle);
    const bool inWords = style.isEmpty();
    const QString clean = CleanAmountText(amountText);
    // If the cleaned text is not numeric, the caller's text is returned as given.
    if (!vb::IsNumeric(clean)) return amountText;
    const bool negative = clean.startsWith(QLatin1Char('-'));
    const QString magnitude = negative ? clean.mid(1) : clean;
    bool zero = true;
    for (QChar c : magnitude)
        if (isDigit(c) && c != QLatin1Char('0')) { zero = false; break; }
    // A zero amount gives an empty string in words whatever blankZero says; only the figures form
    // can give "0.00".
    if (zero) return (inWords || blankZero) ? QString() : QStringLiteral("0.00");

    const qsizetype point = magnitude.indexOf(QLatin1Char('.'));
    QString whole = magnitude.left(point);
    const QString fraction = magnitude.mid(point + 1);

    const std::vector<int> sizes = indianGrouping ? std::vector<int>{3, 2, 2, 3, 2} : std::vector<int>{3, 3, 3, 3};
    std::vector<QString> groups(sizes.size());     // [0] is the rightmost group
    // Groups are cut from the right, so [0] holds the last three digits, and groups beyond the
    // number's length stay empty. For "408000" with Indian grouping: [0]="000", [1]="08", [2]="4".
    for (size_t k = 0; k < sizes.size(); ++k) CutRightDigits(whole, groups[k], sizes[k]);

    if (!inWords) {
        QString out;
        // Groups are written from the highest down and empty ones are skipped, so "408000.00" with
        // Indian grouping and separators gives "4,08,000.00".
        for (size_t k = groups.size() - 1; k >= 1; --k) {
            if (!groups[k].isEmpty()) {
                out += groups[k];
                if (separators) out += QLatin1Char(',');
            }
        }
        out += groups[0] + QLatin1Char('.') + fraction;
        // style is not empty here, so its first character exists; characters other than '-', '('
        // and 'D' leave the amount unmarked.
        const QChar mark = style[0];
        if (negative) {
            if (mark == QLatin1Char('-')) out.prepend(QLatin1Char('-'));
            else if (mark == QLatin1Char('(')) out = QLatin1Char('(') + out + QLatin1Char(')');
            else if (mark == QLatin1Char('D')) out.prepend(QStringLiteral("Dr "));
        } else if (mark == QLatin1Char('D')) {
            out.prepend(QStringLiteral("Cr "));
        }
        return out;
    }

    const QStringList &units = UnitWords();
    const QStringList &teens = TeenWords();
    const QStringList &tens = TenWords();
    // An empty group counts as 0; a group such as "08" reads as 8.
    auto value = [&](size_t k) { return groups[k].isEmpty() ? 0 : groups[k].toInt(); };
    QString words;
    auto scaled = [&](size_t k, const QString &scale) {
        // Zero groups add neither words nor a scale, so 1,00,000 reads "One Lakh" without "Zero
        // Thousand".
        if (value(k) == 0) return;
        HundredsToWords(value(k), words, units, teens, tens);
        words += QLatin1Char(' ') + scale + QLatin1Char(' ');
    };
    if (indianGrouping) {
        scaled(4, QStringLiteral("Thousand"));
        // Group [4] counts thousands of crores. When it is set but the crore group is zero,
        // "Crore" must still follow its "Thousand": "100000000000" gives "Ten Thousand Crore".
        if (value(3) != 0) scaled(3, QStringLiteral("Crore"));
        else if (value(4) != 0) words += QStringLiteral("Crore ");
        scaled(2, QStringLiteral("Lakh"));
        scaled(1, QStringLiteral("Thousand"));
    } else {
        scaled(3, QStringLiteral("Billion"));
        scaled(2, QStringLiteral("Million"));
        scaled(1, QStringLiteral("Thousand"));
    }
    HundredsToWords(value(0), words, units, teens, tens);
    // The fraction words follow "and" only when the decimals are not "00"; "05" reads as "Five".
    if (fraction != QStringLiteral("00")) {
        words += QStringLiteral(" and ");
        HundredsToWords(fraction.toInt(), words, units, teens, tens);
        words += QLatin1Char(' ') + fractionName + QLatin1Char(' ');
    }
    // For "408000" with unit "Rupees", the blank runs collapse to "Rupees Four Lakh Eight Thousand
    // Only". An empty unit name leaves one leading blank.
    return collapseBlanks(unitName + QLatin1Char(' ') + words + QStringLiteral(" Only"));
}

QString AmountInWords(Currency amount, bool indianGrouping, const QString &unitName,
                      const QString &fractionName, const QString &signStyle, bool separators,
                      bool blankZero)
{
    // Hands the amount's plain text to the text overload, so both overloads spell alike.
    return AmountInWords(amount.toPlainText(), indianGrouping, unitName, fractionName, signStyle,
                         separators, blankZero);
}

} // namespace basNumToWord
