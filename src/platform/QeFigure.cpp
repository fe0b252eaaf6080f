/*
 * Judges and reads the figures users type into amount, rate and percent boxes. split breaks a text
 * into sign, whole part and decimals, and marks whether only digits and commas stand in their
 * places. Read adds the grouping check and turns the text into a Currency; ValueOf, Judge, Refusal
 * and Ungrouped all start from these two. Judge grades a text against a Rule while it is typed,
 * Refusal turns the same checks into the message for a finished figure, and limitText writes the
 * rule's limits into those messages grouped the Indian way.
 */
#include "platform/QeFigure.h"

#include "platform/VB.h"

#include <QRegularExpression>

#include <algorithm>

namespace QeFigure {

namespace {

// The whole part: plain digits, or grouped in thousands, or grouped the Indian way.
bool wholeGrouped(const QString &whole)
{
    // Commas only matter when present; digits alone pass here, since split has checked them.
    // "1,00,000" matches the Indian pattern and "100,000" the thousands one, while "1,000,00" or
    // "01,000" match neither, so Read refuses them.
    if (!whole.contains(QLatin1Char(','))) { return true; }
    static const QRegularExpression thousands(QStringLiteral("^[1-9][0-9]{0,2}(,[0-9]{3})+$"));
    static const QRegularExpression indian(QStringLiteral("^[1-9][0-9]?(,[0-9]{2})*,[0-9]{3}$"));
    return thousands.match(whole).hasMatch() || indian.match(whole).hasMatch();
}

struct Parts {
    bool ok = false;      // only the characters a figure has, in their places
    bool negative = false;
    QString whole;        // digits and commas
    QString decimals;     // digits after the point
    bool point = false;
};

Parts split(const QString &text)
{
    Parts p;
    QString rest = text;
    // The minus is taken off before the split, so "-12.5" gives whole "12" and decimals "5"; a
    // minus anywhere else fails the digit check below.
    if (rest.startsWith(QLatin1Char('-'))) {
        p.negative = true;
        rest.remove(0, 1);
    }
    // Only the first point splits the text: a second point, or a comma after the point, lands in
    // the decimals and fails their digit check.
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    p.point = dot >= 0;
    p.whole = p.point ? rest.left(dot) : rest;
    p.decimals = p.point ? rest.mid(dot + 1) : QString();
    for (const QChar c : p.whole) {
        if (!c.isDigit() && c != QLatin1Char(',')) { return p; }
        // isDigit also takes digits of other scripts, so anything beyond ASCII is refused here.
        if (c.unicode() > 127) { return p; }
    }
    for (const QChar c : p.decimals) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) { return p; }
    }
    // ok says nothing of grouping or emptiness: "-" and "1,0" both pass, and Read and Judge deal
    // with them.
    p.ok = true;
    return p;
}

// A limit as the program writes figures: grouped the Indian way ("99,99,99,99,999.99").
QString limitText(Currency c)
{
    const QString plain = c.toPlainText();
    const qsizetype dot = plain.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? plain : plain.left(dot);
    const QString rest = dot < 0 ? QString() : plain.mid(dot);
    const bool negative = whole.startsWith(QLatin1Char('-'));
    if (negative) { whole.remove(0, 1); }
    // Traced for 99999999999: "999" is kept, then two digits at a time go in front with a comma,
    // giving "99,99,99,99,999"; a whole part of "1000" gives "1,000", as the last pass takes the
    // single leading digit.
    QString grouped = whole.right(3);
    for (qsizetype end = whole.size() - 3; end > 0; end -= 2) {
        grouped.prepend(QLatin1Char(','));
        grouped.prepend(whole.mid(std::max<qsizetype>(0, end - 2), std::min<qsizetype>(2, end)));
    }
    return (negative ? QStringLiteral("-") : QString()) + grouped + rest;
}

// The whole digits of the rule's largest figure: a figure with more can never be taken.
qsizetype wholeDigitsOf(const Rule &rule)
{
    const QString plain = rule.maximum.toPlainText();
    const qsizetype dot = plain.indexOf(QLatin1Char('.'));
    // The maximum "99999999999.99" of an amount gives 11.
    return dot < 0 ? plain.size() : dot;
}

// The whole digits of the text, leading zeros not counted.
qsizetype wholeDigits(const Parts &p)
{
    qsizetype n = 0;
    for (const QChar c : p.whole) {
        // Zeros before the first other digit are skipped, so "0,012" counts 2 and "000" counts 0.
        if (c.isDigit() && (n > 0 || c != QLatin1Char('0'))) { ++n; }
    }
    return n;
}

// The largest figure of a rule: the largest the books keep, to the rule's decimals.
Currency largest(int decimals)
{
    int64_t step = Currency::Scale;
    // step is one unit of the last kept decimal, so Scale less step is the fraction with every
    // kept decimal a nine: the ".99" of 99,99,99,99,999.99 for two decimals.
    for (int i = 0; i < decimals; ++i) { step /= 10; }
    return Currency::fromRaw(99999999999LL * Currency::Scale + (Currency::Scale - step));
}

} // namespace

std::optional<Currency> Read(const QString &text)
{
    const Parts p = split(text);
    // Empty text, a bare "-" and badly placed commas all end here.
    if (!p.ok || (p.whole.isEmpty() && p.decimals.isEmpty()) || !wholeGrouped(p.whole)) { return std::nullopt; }
    QString plain = p.whole;
    plain.remove(QLatin1Char(','));
    // A text such as ".5" has no whole digits and is read as "0.5".
    if (plain.isEmpty()) { plain = QStringLiteral("0"); }
    if (!p.decimals.isEmpty()) { plain += QLatin1Char('.') + p.decimals; }
    const std::optional<Currency> value = Currency::parse(plain);
    if (!value || value->isOverflow()) { return std::nullopt; }
    return p.negative ? -*value : *value;
}

Currency ValueOf(const QString &text)
{
    if (text.isEmpty()) { return Currency(); }
    if (const auto v = Read(text)) { return *v; }
    // Only texts Read refuses reach vb::ValCur.
    return vb::ValCur(text);
}

Rule Amount(const QString &name) { return Rule{name, 2, Currency(), largest(2)}; }

Rule Rate(const QString &name) { return Rule{name, 4, Currency(), largest(4)}; }

Rule Percent(const QString &name) { return Rule{name, 4, Currency(), Currency(100)}; }

State Judge(const QString &text, const Rule &rule)
{
    // An empty box stands for zero. It is taken unless the rule's minimum is above zero, and then
    // it is only Intermediate, so typing can go on.
    if (text.isEmpty()) { return Currency() < rule.minimum ? State::Intermediate : State::Acceptable; }
    const Parts p = split(text);
    // Decimals are checked before the value, so "1.234" for an amount is refused as it is typed
    // rather than held as Intermediate.
    if (!p.ok || p.decimals.size() > rule.decimals) { return State::Invalid; }
    if (p.negative && rule.minimum >= Currency()) { return State::Invalid; }
    // Leading zeros do not count, so "000123" is not refused for its length.
    if (wholeDigits(p) > wholeDigitsOf(rule)) { return State::Invalid; }
    const std::optional<Currency> value = Read(text);
    // Text that passed split but not Read, such as "1,0" on the way to "1,000" or a bare "-", is
    // still being typed.
    if (!value) { return State::Intermediate; }
    if (*value < rule.minimum || *value > rule.maximum) { return State::Intermediate; }
    return State::Acceptable;
}

bool BeyondLargest(const QString &text, const Rule &rule)
{
    const Parts p = split(text);
    return p.ok && wholeDigits(p) > wholeDigitsOf(rule);
}

QString Refusal(const QString &text, const Rule &rule)
{
    const State state = Judge(text, rule);
    if (state == State::Acceptable) { return QString(); }
    const Parts p = split(text);
    if (p.ok && p.decimals.size() > rule.decimals) {
        return QStringLiteral("%1 takes at most %2 decimals.").arg(rule.name).arg(rule.decimals);
    }
    const QString tooLarge = QStringLiteral("%1 can not be more than %2.").arg(rule.name, limitText(rule.maximum));
    const QString tooSmall = QStringLiteral("%1 can not be less than %2.").arg(rule.name, limitText(rule.minimum));
    // Past the largest figure whatever its grouping (a figure beyond any range too).
    if (p.ok && wholeDigits(p) > wholeDigitsOf(rule)) { return p.negative ? tooSmall : tooLarge; }
    // "-0" is no figure below zero, but a minus where the rule takes none is refused as one.
    if (p.ok && p.negative && rule.minimum >= Currency() && (p.whole.size() + p.decimals.size()) > 0) { return tooSmall; }
    // An empty text is zero here too, so a rule whose minimum is above zero reports that minimum.
    const std::optional<Currency> value = text.isEmpty() ? std::optional<Currency>(Currency()) : Read(text);
    if (!value) {
        return QStringLiteral("%1 \"%2\" is not a figure. Type digits and a decimal point; commas may group "
                              "the figure as 1,00,000.00 or 100,000.00.")
            .arg(rule.name, text);
    }
    if (*value < rule.minimum) { return tooSmall; }
    return tooLarge;
}

QString Ungrouped(const QString &text)
{
    if (!text.contains(QLatin1Char(','))) { return text; }
    // Badly grouped text such as "1,0" keeps its commas and stays as typed.
    if (!Read(text)) { return text; }
    return QString(text).remove(QLatin1Char(','));
}

} // namespace QeFigure
