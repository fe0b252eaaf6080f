#pragma once
// Typing into the program's date boxes. Every date box takes the same keys, however the part
// being typed into was reached (a click, Tab, the arrow keys, or the previous part filling up):
//   - a click selects the part clicked (day, month or year), and Left and Right move to the
//     previous and next part; typed digits replace the selected part;
//   - Tab and Shift+Tab leave the box for the next and previous control of the window's tab
//     order, as Enter does (a box of any display format);
//   - a day takes one or two digits ("5", "05", "20"); a month takes its number ("5", "05",
//     "12") or, in a month-name part, the first letters of its name; a year takes four digits;
//     a part that is complete moves on to the next part, and so does a part waiting for more
//     when a separator or a space is typed ("1/5/2026"); any other character changes nothing;
//   - Backspace, Delete and Cut (its keys or the menu's, which copy first) empty the part they
//     are in (every part the selection touches);
//   - a typed date that is not whole (a day the month lacks, a year of fewer than four digits,
//     an emptied part, a date outside the box's range) never turns into another date: the box
//     shows what was typed, in red, and stays unfinished while the rest is typed, whatever
//     takes the focus meanwhile (another window, a menu). Leaving it unfinished is refused with
//     one message saying what is wrong (Tab and Shift+Tab say it at once), and the box takes the
//     focus back with the wrong part selected. The box takes its own keys (those above, Esc,
//     Copy, which copies what is shown, and Paste); the window's other keys (Alt and an underlined letter,
//     its shortcuts) act as a click on their button does: Close closes at once, Save says what
//     is wrong with the date. The keys of another window (the main window's menus and shortcuts
//     over a list) act and leave the date as it is. While the typed date is unfinished, the
//     box's value is the date it held when the typing began; the value changes only to a whole
//     date;
//   - the program setting the box's date or range ends the typing; a range that no longer
//     holds the date being typed gives the box back the date it held when the typing began;
//   - a pasted text (the Paste keys, the context menu's Paste, the middle button) is taken only
//     when it is a whole date the box can hold, written in the box's own form or as
//     dd/MM/yyyy, dd-MM-yyyy, d/M/yyyy or dd-MMM-yyyy; any other pasted text leaves the box as
//     it was, without a message.
// Boxes whose display format has parts other than "dd", "MM", "MMM" and "yyyy" keep Qt's own
// typing.

#include <QDate>
#include <QObject>

class QDateEdit;
class QWidget;

namespace QeDateTyping {

// What the box's window hears from the box's typing.
class Notifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // The focus left the box holding a whole date (a calendar or list dropping down is no
    // leaving), once per date: the focus passing through the box again says nothing until the
    // date changes. A box left unfinished never says this.
    void Accepted(const QDate &date);
};

// Gives the box the typing above (calling again does nothing).
void Apply(QDateEdit *box);

// The box's notifier; null for a box without this typing.
Notifier *NotifierOf(QDateEdit *box);

// True while the box shows a typed date that is not yet a whole date it can hold.
bool IsUnfinished(const QDateEdit *box);

// Drops an unfinished typed date: the box shows its value again, without a message.
void Drop(QDateEdit *box);

// For a window about to act on its dates (a save, a report's refresh): when one of its date
// boxes holds an unfinished typed date, says what is wrong with it (once, whichever way the
// box was left), gives that box the focus back and returns true; the window then does
// nothing. Returns false when every date box of the window holds a whole date.
bool RefuseUnfinished(QWidget *window);

} // namespace QeDateTyping
