/*
 * Runs start-up in a fixed order: developer mode is read from the executable's name, the
 * environment is prepared, the user logs in, company record 1 is loaded, and only then is the main
 * window created and kept in a guarded pointer. Each failure shows a message where one is given
 * and ends the program through basQeGlobal::UnloadAllAndEnd, and Main then returns false.
 */
#include "shell/QeMain.h"

#include "core/JsonBag.h"
#include "core/QeGlobals.h"
#include "core/QeServer.h"
#include "core/basQeFSO.h"
#include "core/basQeGlobal.h"
#include "lists/ThisApp.h"
#include "platform/MsgBox.h"
#include "platform/QeSafeWrite.h"
#include "platform/Settings.h"
#include "records/masters/Companies_class.h"
#include "shell/QeMainMDI.h"
#include "shell/QeWindowOpeners.h"
#include "shell/frmLogin.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

namespace QeMain {

namespace {
// A guarded pointer: it turns null once the main window is destroyed, so MainWindow then returns
// nullptr.
QPointer<QeMainMDI> g_main;
}

QString RequiredFolder() { return QStringLiteral("/opt/ornivex/"); }

bool IsDeveloperExecutable(const QString &exePath)
{
    return QFileInfo(exePath).completeBaseName().trimmed().toLower() == QLatin1String("qe_ornivex");
}

bool PrepareEnvironment(const QString &exePath)
{
    CurUserID = 0;
    CurUserName.clear();
    CurUserIsAdmin = false;
    AppFolder = QFileInfo(exePath).absolutePath();
    // The trailing slash makes the folder comparable with RequiredFolder, which ends in one, and
    // lets file names such as qe_pics be appended directly.
    if (!AppFolder.endsWith(QLatin1Char('/'))) { AppFolder += QLatin1Char('/'); }
    if (!IsDevMode && AppFolder != RequiredFolder()) {
        vb::MsgBox(QStringLiteral("Your Current Application Path is ") + AppFolder + QStringLiteral("\r\n\r\n")
                   + QStringLiteral("Please Save/Copy '") + QFileInfo(exePath).fileName() + QStringLiteral("' File in [")
                   + RequiredFolder().chopped(1) + QStringLiteral("] Folder"));
        return false;
    }
    // The libraries' temporary files go where TMPDIR leads once its way is judged.
    vb::GuardTempFolder();
    // The working folders (PDFs for the mail window) that a killed run left go first.
    QeSafeWrite::RemoveStoppedWorkFolders();
    // Before any dialog of the toolkit's own can read or keep its state.
    vb::GuardDialogSettings();
    QeServer::SetServerCredentials();
    if (!basQeGlobal::SetSystemShortDateFormat(QStringLiteral("M/d/yyyy"))) {
        vb::MsgBox(QStringLiteral("Err While Updating Date Time Locale Setting"));
    }
    PicsFolder = AppFolder + QStringLiteral("qe_pics");
    if (!basQeFSO::EnsureFolder(PicsFolder)) {
        vb::MsgBox(QStringLiteral("Err While Locating Image Path"));
    }
    return true;
}

bool DoLogin()
{
    frmLogin login;
    ThisApp::ShowModal(&login);
    return login.LoginSucceeded;
}

void LoadCompanyRecord()
{
    cCompany = std::make_shared<Companies_class>();
    // Only the company with CompanyID 1 is read; when it cannot be, the program is ended here and
    // Main finds that out through ProgramEnded.
    if (!cCompany->GetRec(QStringLiteral("CompanyID=1"))) {
        vb::MsgBox(QStringLiteral("Cant Update Company Info"));
        basQeGlobal::UnloadAllAndEnd();
    }
}

bool Main(const QString &exePath)
{
    QeWindowOpeners::Install();
    // Set before PrepareEnvironment, which skips the folder check in developer mode; the query
    // handed to JsonBag reads the global each time it is called.
    IsDevMode = IsDeveloperExecutable(exePath);
    JsonBag::SetDevModeQuery([] { return IsDevMode; });
    if (!PrepareEnvironment(exePath)) {
        basQeGlobal::UnloadAllAndEnd();
        return false;
    }
    if (!DoLogin()) {
        vb::MsgBox(QStringLiteral("Exiting..."));
        basQeGlobal::UnloadAllAndEnd();
        return false;
    }
    LoadCompanyRecord();
    if (basQeGlobal::ProgramEnded()) { return false; }
    QCoreApplication::processEvents();
    g_main = new QeMainMDI;
    g_main->show();
    return true;
}

QeMainMDI *MainWindow() { return g_main.data(); }

} // namespace QeMain
