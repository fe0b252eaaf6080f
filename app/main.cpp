#include <QApplication>

#include "core/QeMain.h"
#include "platform/MsgBox.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Ornivex"));
    if (!QeMain::Main(QCoreApplication::applicationFilePath())) {
        return 0;
    }
    return app.exec();
}
