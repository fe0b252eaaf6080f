#pragma once
// The program's own icon, a ledger page with a rupee coin, drawn here at the sizes window
// managers and task bars ask for. Install() makes it the icon of every window of the program.

#include <QIcon>

namespace QeAppIcon {

// A new copy of the icon, the same drawing on every call.
QIcon Icon();

// Sets the icon for the whole application: main window, child windows, dialogs and boxes.
void Install();

} // namespace QeAppIcon
