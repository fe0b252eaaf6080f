#pragma once
// Fills the openers' table with the windows that answer each opener: how each window is
// prepared, shown modally or as a child of the main window, its results read and torn down.

namespace QeWindowOpeners {

// Puts every opener in place; the start-up calls it before any window opens (again is harmless).
void Install();

} // namespace QeWindowOpeners
