#pragma once
// The entry habits of the program's entry windows, given to a control in one call:
// Enter moves on to the next control in the tab order (as a Tab would, skipping hidden and
// disabled controls, and showing the focus frame as after a Tab), Enter on a push button
// presses it, boxes turn grey while they have the focus and white again afterwards, check
// boxes show the focus by a magenta caption, and key filters drop the characters a box does
// not take. The key filters drop typed characters only; a box with the digits-and-point habit
// also keeps the figure rule, so a paste, a drop or a deletion that would leave anything but a
// figure is refused as well. Typing into date boxes is QeDateTyping's. A box (or a grid's cell
// editor) that must hold a figure whatever way its text changes keeps the figure rule
// (KeepFigure); the key classifiers the filters use live here too.

#include <functional>

namespace QeFigure { struct Rule; }

class QKeyEvent;
class QLineEdit;
class QString;
class QWidget;

namespace QeEntryHabits {

enum Habit : int {
    EnterMovesOn = 0x01,     // Enter goes to the next control and is not typed
    FocusColour = 0x02,      // grey (191, 191, 191) while focused, white after
    CheckFocusColour = 0x04, // check boxes: magenta caption while focused, black after
    Digits = 0x08,           // digits and backspace only
    DigitsAndPoint = 0x10,   // digits, backspace and "."; text boxes keep the figure rule (KeepFigure)
    AlphaNumeric = 0x20,     // letters, digits, blank and backspace
    EnterPresses = 0x40,     // push buttons: Enter presses the button (none is a default button)
};

// Gives the control the habits (an OR of Habit values). Calling again replaces them.
void Apply(QWidget *control, int habits);

// Moves the focus from the control to the next one in its window's tab order that can take
// it (visible, enabled, taking focus by Tab), as keyboard navigation: the control reached shows
// its focus frame. Returns the control that got the focus: the control itself when it refuses
// to be left (RefuseLeaving).
QWidget *FocusNext(QWidget *from);

// The grey and white of the focus colours.
void PaintFocused(QWidget *control, bool focused);

// Whether the key types one character a key filter judges: a key whose text is empty or a
// control character (Delete, whose text on X11 is U+007F, Backspace U+0008, Enter, Esc) edits
// or acts rather than types, and so does a key with Ctrl, Alt or Meta held; such keys pass
// every key filter.
bool TypesCharacter(const QKeyEvent *key);

// The key classifiers of the key filters. A numeric key is backspace (8) or a digit, and "."
// or "-" when the point or the minus is allowed.
bool IsNumericKey(int keyCode, bool allowPoint, bool allowMinus = false);
// A letter, a digit, a blank or backspace; any other key is set to 0 (dropped) and gives false.
bool IsAlphaNumericKey(int &keyCode);

// Whether the text is a figure as the amount boxes take it: only the characters their key
// filter lets through (digits and the decimal point), with one decimal point at most. An empty
// text is a figure not yet typed.
bool IsFigure(const QString &text);

// The box takes a change of its text (a typed key, a paste by keys or by its menu, a drop, an
// input method, a deletion) only when its text keeps the rule afterwards; any other change is
// silently refused and the box keeps its text. A validator the box already has still runs first.
// A text set from code (setText) stands as given, rule or not, so a stored or worked-out text
// (a grouped or negative amount) still shows; the user's changes to it are held to the rule
// like any other. (The box tells the two apart by its undo history, which setText clears and
// every change of the user's adds to, so this holds for boxes that show their text.)
void KeepText(QLineEdit *box, std::function<bool(const QString &)> rule);
// The same with the figure rule (IsFigure).
void KeepFigure(QLineEdit *box);
// Whether the box keeps a rule (KeepText, KeepFigure or the digits-and-point habit). Such a
// box with a length limit takes a pasted, dropped or composed text whole or not at all: the
// start of a figure is another figure.
bool KeepsRule(const QLineEdit *box);

// Gives the box a figure rule of its own (an amount, a rate, a percentage; see QeFigure) in
// place of the plain one of the digits-and-point habit, whose key filter then takes the
// grouping comma too. The rule, not a length, limits the box: its length limit goes. While the
// box is typed a change is refused, with a beep, only when it leaves a text no figure can have
// (another character, a second point) or one past the rule's limits (more decimals than it
// keeps, more whole digits than its largest figure has); a figure past the largest is refused
// whole, and a message naming the limit follows, after which the box's figure is selected, so
// that the next keys replace it. An unfinished or out-of-range figure stands. A box with a
// figure the user changed and the rule does not take is not left for another control of its
// window: it gets back the figure it held before, a message naming the limit follows, and the
// box keeps the focus with that figure selected, whether Tab, Enter, a click elsewhere or a
// window's key was to leave it (RefuseLeaving, before the focus moves; a focus moved by other
// means comes back once the message is said). Another application or window taking the focus
// leaves the figure being typed as it is (QeWindowActs::LeavesWithinForm). A text set from code
// stands. Read the box with QeFigure::ValueOf.
void KeepFigure(QLineEdit *box, const QeFigure::Rule &rule);
// The typing part of the figure rule alone, for a box whose text is checked elsewhere (a grid's
// cell editor).
void KeepFigureTyping(QLineEdit *box, const QeFigure::Rule &rule);
// Whether the box keeps a figure rule of its own.
bool KeepsFigure(const QLineEdit *box);

// For a window's action that left the box (QeWindowActs): when the box refused the figure it was
// left with, says so now rather than once the focus has moved, gives the box the focus back with
// its earlier figure selected, and returns true; the action then does not run.
bool ShowPendingRefusal(QLineEdit *box);
// For a control about to be left (Tab, Enter, a click on another control of its window, a
// window's key): when it is a figure box holding a figure the user typed that its rule does not
// take, or one whose refusal waits, it is not left: it gets back its earlier figure, says what
// is wrong (now: never call this inside a focus event), keeps the focus with the figure
// selected, and this returns true. False for any other control and for a figure that stands.
bool RefuseLeaving(QWidget *control);
// For a close or cancel button: what is being typed into the box goes, the box showing its
// earlier figure, with no message.
void DropFigure(QLineEdit *box);

// For a window about to save: when one of its figure boxes holds a figure the user typed that
// its rule does not take (the box may still have the focus), gives that box back its earlier
// figure, says what is wrong, gives it the focus with the figure selected and returns true;
// the window then writes nothing. False when every figure box stands.
bool RefuseFigures(QWidget *window);

// The beep of a refused key or paste; the count of beeps so far lets a test see them.
void Beep();
int BeepCount();

} // namespace QeEntryHabits
