#pragma once
// What a window's action does first: before a button (a click, Enter or Space on it, its Alt+
// key), a shortcut or an action of a window acts, every grid of that window finishes its open
// edit as Enter would, and the box being typed is left as a click on the button leaves it, so
// that the box's leaving (its figure and date checks, the sums it works out) runs first. A
// refused cell or a refused leaving stops the action, its message shown once. A button whose
// work takes nothing from what is being typed acts at once, and a close or cancel button drops
// what is being typed instead (ButtonKind, set where the button is made). An action of another
// window (the main window's menus and shortcuts over a list) acts and leaves the list's box,
// date and cell as they are, as a click on the main window's toolbar does. One filter on the
// application does it for every window; the windows know nothing of it but their buttons' kinds.
//
// Also the one answer to "is the box being left?": the focus moving to another control of the
// same window. Switching to another application, or to another window of the program (one the
// box's window opened, another list of the main window), leaves the box as it is: a half-typed
// figure or date waits for the user to come back.

class QAbstractButton;
class QFocusEvent;
class QWidget;

namespace QeWindowActs {

// What a button takes from the box or cell being typed in its window.
enum class ButtonKind {
    // Its work reads what was typed (Save, Refresh, Add): the window's open cells are finished
    // and the box being typed is left before it acts; a refusal stops it. Every button is of
    // this kind until it is given another.
    TakesTyping,
    // Its work reads nothing being typed (a clear "x", a look-up "...", removing a row): it acts
    // at once, and the box or cell being typed stays as it is, with the focus (a click gives the
    // button no focus; Tab still reaches it if it did). Set after the button's focus policy.
    TakesNothing,
    // Close and Cancel: what is being typed goes (a refused figure, a half date, an open cell's
    // text), with no message, and the button acts.
    DropsTyping,
};

// Sets the rule for the running application (calling again does nothing).
void Install();

// Gives the button its kind; called where the button is made.
void SetButtonKind(QAbstractButton *button, ButtonKind kind);
ButtonKind KindOf(const QAbstractButton *button);

// The form a widget belongs to: its window, or the child form of the MDI window it sits in.
QWidget *FormOf(QWidget *widget);

// For a focus-out event of the control: whether the control is being left, that is whether the
// focus went to another control of the same form or was taken away within the form by the
// program (cleared while the form stays the active one, or the event sent by hand while the
// focus is still in the control). No leaving: a list or calendar dropping down, another
// application or window taking the focus (another window of the main window too), the form
// closing, the focus staying inside the control, and the control hidden with its part of a
// window still shown. Read inside the event: the control that has the focus now is asked.
bool LeavesWithinForm(const QWidget *control, const QFocusEvent *event);

} // namespace QeWindowActs
