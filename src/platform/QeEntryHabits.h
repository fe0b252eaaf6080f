#pragma once
// The entry habits of the program's entry windows, given to a control in one call:
// Enter moves on to the next control in the tab order (as a Tab would, skipping hidden and
// disabled controls, and showing the focus frame as after a Tab), Enter on a push button
// presses it, boxes turn grey while they have the focus and white again afterwards, check
// boxes show the focus by a magenta caption, and key filters drop the characters a box does
// not take. Only typed characters are filtered; editing keys (arrows, Delete, shortcuts) pass,
// as they always have. Typing into date boxes is QeDateTyping's. A box (or a grid's cell editor)
// that must hold a figure whatever way its text changes keeps the figure rule (KeepFigure).

#include <functional>

class QLineEdit;
class QString;
class QWidget;

namespace QeEntryHabits {

enum Habit : int {
    EnterMovesOn = 0x01,     // Enter goes to the next control and is not typed
    FocusColour = 0x02,      // grey (191, 191, 191) while focused, white after
    CheckFocusColour = 0x04, // check boxes: magenta caption while focused, black after
    Digits = 0x08,           // digits and backspace only
    DigitsAndPoint = 0x10,   // digits, backspace and "."
    AlphaNumeric = 0x20,     // letters, digits, blank and backspace
    EnterPresses = 0x40,     // push buttons: Enter presses the button (none is a default button)
};

// Gives the control the habits (an OR of Habit values). Calling again replaces them.
void Apply(QWidget *control, int habits);

// Moves the focus from the control to the next one in its window's tab order that can take
// it (visible, enabled, taking focus by Tab), as keyboard navigation: the control reached shows
// its focus frame. Returns the control that got the focus.
QWidget *FocusNext(QWidget *from);

// The grey and white of the focus colours.
void PaintFocused(QWidget *control, bool focused);

// Whether the text is a figure as the amount boxes take it: only the characters their key
// filter lets through (digits and the decimal point), with one decimal point at most. An empty
// text is a figure not yet typed.
bool IsFigure(const QString &text);

// The box takes a change of its text (a typed key, a paste by keys or by its menu, a drop, an
// input method, a deletion) only when its text keeps the rule afterwards; any other change is
// silently refused and the box keeps its text. A validator the box already has still runs first.
// A text set from code is the caller's to keep.
void KeepText(QLineEdit *box, std::function<bool(const QString &)> rule);
// The same with the figure rule (IsFigure).
void KeepFigure(QLineEdit *box);

} // namespace QeEntryHabits
