#include "platform/QeFigure.h"

#include "platform/VB.h"

#include <QRegularExpression>

namespace QeFigure {

namespace {

// The whole part: plain digits, or grouped in thousands, or grouped the Indian way.
bool wholeGrouped(const QString &whole)
{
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
    if (rest.startsWith(QLatin1Char('-'))) {
        p.negative = true;
        rest.remove(0, 1);
    }
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    p.point = dot >= 0;
    p.whole = p.point ? rest.left(dot) : rest;
    p.decimals = p.point ? rest.mid(dot + 1) : QString();
    for (const QChar c : p.whole) {
        if (!c.isDigit() && c != QLatin1Char(',')) { return p; }
        if (c.unicode() > 127) { return p; }
    }
    for (const QChar c : p.decimals) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) { return p; }
    }
    p.ok = true;
    return p;
}

QString limitText(Currency c) { return c.toPlainText(); }

} // namespace

std::optional<Currency> Read(const QString &text)
{
    const Parts p = split(text);
    if (!p.ok || (p.whole.isEmpty() && p.decimals.isEmpty()) || !wholeGrouped(p.whole)) { return std::nullopt; }
    QString plain = p.whole;
    plain.remove(QLatin1Char(','));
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
    return vb::ValCur(text);
}

Rule Amount(const QString &name) { return Rule{name, 2, Currency(), std::nullopt}; }

Rule Rate(const QString &name) { return Rule{name, 4, Currency(), std::nullopt}; }

Rule Percent(const QString &name) { return Rule{name, 4, Currency(), Currency(100)}; }

State Judge(const QString &text, const Rule &rule)
{
    if (text.isEmpty()) { return Currency() < rule.minimum ? State::Intermediate : State::Acceptable; }
    const Parts p = split(text);
    if (!p.ok || p.decimals.size() > rule.decimals) { return State::Invalid; }
    if (p.negative && rule.minimum >= Currency()) { return State::Invalid; }
    const std::optional<Currency> value = Read(text);
    if (!value) { return State::Intermediate; }
    if (*value < rule.minimum || (rule.maximum && *value > *rule.maximum)) { return State::Intermediate; }
    return State::Acceptable;
}

QString Refusal(const QString &text, const Rule &rule)
{
    const State state = Judge(text, rule);
    if (state == State::Acceptable) { return QString(); }
    const Parts p = split(text);
    if (p.ok && p.decimals.size() > rule.decimals) {
        return QStringLiteral("%1 takes at most %2 decimals.").arg(rule.name).arg(rule.decimals);
    }
    const std::optional<Currency> value = text.isEmpty() ? std::optional<Currency>(Currency()) : Read(text);
    if (!value) {
        return QStringLiteral("%1 \"%2\" is not a figure. Type digits and a decimal point; commas may group "
                              "the figure as 1,00,000.00 or 100,000.00.")
            .arg(rule.name, text);
    }
    if (*value < rule.minimum) {
        return QStringLiteral("%1 can not be less than %2.").arg(rule.name, limitText(rule.minimum));
    }
    return QStringLiteral("%1 can not be more than %2.").arg(rule.name, limitText(*rule.maximum));
}

QString Ungrouped(const QString &text)
{
    if (!text.contains(QLatin1Char(','))) { return text; }
    if (!Read(text)) { return text; }
    return QString(text).remove(QLatin1Char(','));
}

} // namespace QeFigure
