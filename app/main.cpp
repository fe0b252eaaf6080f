#include <QApplication>

#include "core/QeMain.h"
#include "platform/MsgBox.h"
#include "platform/QeAppInput.h"
#include "platform/QeAppStyle.h"
#include "shell/QeAppIcon.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Ornivex"));
    QeAppStyle::Install();
    QeAppIcon::Install();
    QeAppInput::Install();
    if (!QeMain::Main(QCoreApplication::applicationFilePath())) {
        return 0;
    }
    return app.exec();
}
