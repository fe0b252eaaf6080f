#pragma once
// What a window's action does first: before a button (a click, Enter or Space on it, its Alt+
// key), a shortcut or an action of a window acts, every grid of that window finishes its open
// edit as Enter would, and the box being typed is left as a click on the button leaves it, so
// that the box's leaving (its figure and date checks, the sums it works out) runs first. A
// refused cell or a refused leaving stops the action, its message shown once; a close or
// cancel button drops what is being typed instead. One filter on the application does it for
// every window; the windows know nothing of it.
//
// Also the one answer to "is the box being left?": the focus moving to another control of the
// same window. Switching to another application, or to another window of the program (one the
// box's window opened, another list of the main window), leaves the box as it is: a half-typed
// figure or date waits for the user to come back.

class QFocusEvent;
class QWidget;

namespace QeWindowActs {

// Sets the rule for the running application (calling again does nothing).
void Install();

// The form a widget belongs to: its window, or the child form of the MDI window it sits in.
QWidget *FormOf(QWidget *widget);

// For a focus-out event of the control: whether the focus went to another control of the same
// form, or was taken away by the program (a list or calendar dropping down, another
// application, another window, the form closing, or the control hidden with its part of the
// window are no leaving). Read inside the event: the
// control that has the focus now is asked.
bool LeavesWithinForm(const QWidget *control, const QFocusEvent *event);

} // namespace QeWindowActs
