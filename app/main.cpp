#include "core/QeApplication.h"
#include "platform/MsgBox.h"
#include "platform/QeAppInput.h"
#include "platform/QeAppStyle.h"
#include "platform/Settings.h"
#include "platform/QeHeap.h"
#include "shell/QeAppIcon.h"
#include "shell/QeMain.h"

int main(int argc, char *argv[])
{
    QeHeap::Install();
    // Judged before the application is made: the toolkit makes its runtime folder where TMPDIR
    // leads as it makes the application.
    vb::GuardTempFolder();
    // Its events pass one safety net: an error no window traps is shown, and the program goes on.
    QeApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Ornivex"));
    QeAppStyle::Install();
    QeAppIcon::Install();
    QeAppInput::Install();
    try {
        if (!QeMain::Main(QCoreApplication::applicationFilePath())) {
            return 0;
        }
    } catch (...) {
        // Start-up itself failed outside any event: said the same way, and the program ends.
        QeApplication::ShowNow(QeApplication::CurrentError());
        return 1;
    }
    return app.exec();
}
