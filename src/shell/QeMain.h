#pragma once
// Start-up: developer mode, the program folder, paths, date format, login, the company record
// and the main window.

#include <QString>

class QeMainMDI;

namespace QeMain {

// The folder the program must run from outside developer mode.
QString RequiredFolder();
// Developer mode: the executable's base name, trimmed and lower-cased, is "qe_ornivex".
bool IsDeveloperExecutable(const QString &exePath);

// The whole start-up. Returns false when the program ended before the main window showed.
bool Main(const QString &exePath);
bool PrepareEnvironment(const QString &exePath);
bool DoLogin();
void LoadCompanyRecord();
QeMainMDI *MainWindow();

} // namespace QeMain
