#include "platform/QeControls.h"

#include <QPushButton>

namespace QeControls {

QRect TwipsRect(double left, double top, double width, double height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

QPushButton *MakeButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QPushButton *MakeButton(QWidget *parent, const QString &name, const QString &text, const QRect &geometry)
{
    QPushButton *b = MakeButton(parent, name, text);
    b->setGeometry(geometry);
    return b;
}

} // namespace QeControls
