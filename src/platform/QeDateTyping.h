#pragma once
// Typing into the program's date boxes. Every date box takes the same keys, however the part
// being typed into was reached (a click, Tab, the arrow keys, or the previous part filling up):
//   - a click selects the part clicked (day, month or year), as Tab does, and Left and Right
//     move to the previous and next part; typed digits replace the selected part;
//   - a day takes one or two digits ("5", "05", "20"); a month takes its number ("5", "05",
//     "12") or, in a month-name part, the first letters of its name; a year takes four digits;
//     a part that is complete moves on to the next part;
//   - a typed date that does not exist (31 February, 29 February of a common year) never turns
//     into another date: the box shows what was typed in red and stays unfinished while the
//     rest is typed. Leaving it unfinished is refused with a message naming the date, and the
//     box keeps its focus with the day selected. Until the typed date is whole, the box's
//     value stays the last whole date it held.
// Boxes whose display format has parts other than "dd", "MM", "MMM" and "yyyy" keep Qt's own
// typing.

class QDateEdit;

namespace QeDateTyping {

// Gives the box the typing above (calling again does nothing).
void Apply(QDateEdit *box);

// True while the box shows a typed date that is not yet a whole, existing date.
bool IsUnfinished(const QDateEdit *box);

} // namespace QeDateTyping
