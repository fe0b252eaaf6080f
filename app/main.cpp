#include <QApplication>
#include <QMainWindow>

#include "platform/MsgBox.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(vb::AppTitle());
    w.resize(1024, 720);
    w.show();
    return app.exec();
}
