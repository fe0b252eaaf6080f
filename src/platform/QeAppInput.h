#pragma once
// How every box of every window takes the mouse wheel and Ctrl+Y, set once for the whole
// application (where the program and the tests start), so that boxes made by any window, a
// grid's cell editors and boxes made later all follow it without each window asking:
//   - the wheel changes a drop-down list, a spin box or a date box only while that box has the
//     focus and, for a date box, holds a whole date; over any other such box it does not touch
//     the box (nor give it the focus) and goes on to the box's parents, so the window or list
//     the box sits in scrolls as if the box were not there;
//   - Ctrl+Y in a text box that no shortcut takes (the entry windows, where the main window's
//     menu cannot be reached) redoes, as Ctrl+Shift+Z does; where a shortcut takes Ctrl+Y (the
//     main window's menu) the shortcut acts, on every desktop, whatever keys the desktop gives
//     the toolkit's Redo.
// Typing into the boxes is left to QeEntryHabits and QeDateTyping.

class QWidget;

namespace QeAppInput {

// Sets the rules for the running application (calling again does nothing).
void Install();

// Whether the wheel may change the box now (it has the focus and a whole value); a box of a
// kind the wheel does not change gives false too.
bool WheelChanges(const QWidget *box);

} // namespace QeAppInput
