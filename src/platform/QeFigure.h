#pragma once
// Figures as the user types them into amount, rate and quantity boxes and grid cells, and as
// the program reads them back: one reader for every save, the typing rule a box or cell keeps
// while it is typed, and the check made when it is left or its window saves. The boxes and
// cells that keep these rules are QeEntryHabits' and QeFlexGrid's.

#include "platform/Currency.h"

#include <QString>

#include <optional>

namespace QeFigure {

// Reads a figure as the program shows it or the user types it: digits with at most one ".",
// grouped by commas as the program groups (Indian: "1,00,000.00", the last group of three and
// groups of two before it) or in thousands ("100,000.00"), commas only where the grouping puts
// them; a leading "-" for a stored negative figure. nullopt for any other text (an empty one
// too) and for a figure beyond Currency's range.
std::optional<Currency> Read(const QString &text);

// The value of a box or cell that holds a figure: Read's value, zero for an empty text, and for
// a text no reader takes (never left by a box that keeps the figure rule) its leading number.
Currency ValueOf(const QString &text);

// How a box or cell takes a figure. The rule alone limits what a box or cell holds: no length
// of characters cuts a figure, and the grouping commas count for nothing.
struct Rule {
    QString name;             // the figure's name in messages ("Opening Balance", "Dis%")
    int decimals = 2;         // the decimals it keeps
    Currency minimum;         // the smallest figure it takes
    Currency maximum;         // the largest
};

// An amount: paise, from 0 to 99,99,99,99,999.99, the largest figure the books keep to the
// paisa (their columns are binary fractions, exact to the paisa only far below Currency's own
// range).
Rule Amount(const QString &name);
// A rate or a quantity, to the ten-thousandth the books keep, from 0 to 99,99,99,99,999.9999. A
// cess rate is one too: compensation cess runs past 100 per cent.
Rule Rate(const QString &name);
// A percentage from 0 to 100, to the ten-thousandth.
Rule Percent(const QString &name);

enum class State {
    Invalid,        // a change to this text is refused (a character no figure has, a second
                    // point, a comma after the point, more decimals than the rule keeps, more
                    // whole digits than the rule's largest figure has, a minus where the rule
                    // takes nothing below zero)
    Intermediate,   // taken while typed, not yet a figure the rule takes (grouping not yet
                    // whole, out of range)
    Acceptable,     // a figure the rule takes (an empty text is zero)
};
State Judge(const QString &text, const Rule &rule);

// What is wrong with the text as a finished figure, as a message naming the limit broken;
// empty when the rule takes it.
QString Refusal(const QString &text, const Rule &rule);

// Whether the text holds more whole digits than the rule's largest figure: no further typing
// brings it back within the rule (Refusal names the largest figure).
bool BeyondLargest(const QString &text, const Rule &rule);

// The text a grid cell keeps for a finished figure: a grouped figure as plain decimal text
// ("1,00,000.50" gives "100000.50"), any other text as it stands.
QString Ungrouped(const QString &text);

} // namespace QeFigure
