#pragma once
// Where a window starts: the control that holds the focus when the window comes up. The
// window names its first control once; the focus is put there when the window is shown and
// again when it first becomes the active window after that, because a window manager's
// activation can move the focus Qt gave at showing. Later activations (returning from a
// pop-up the window opened) leave the focus where the user had it.

#include <functional>

class QWidget;

namespace QeWindowFocus {

// The window starts in the control; when that cannot take the focus (hidden, disabled, out of
// the tab order) it starts in the next control of the tab order that can.
void StartIn(QWidget *window, QWidget *first);

// The same with the control chosen at each showing, for windows whose first control depends
// on what was loaded into them.
void StartIn(QWidget *window, std::function<QWidget *()> first);

} // namespace QeWindowFocus
