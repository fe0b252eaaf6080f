#include "shell/QeAppIcon.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace QeAppIcon {

namespace {

// Drawn on a 256-unit square and scaled to the size asked for.
QPixmap draw(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);

    // Tile: deep teal.
    QLinearGradient tile(0, 0, 256, 256);
    tile.setColorAt(0, QColor(0x0b, 0x4f, 0x6c));
    tile.setColorAt(1, QColor(0x01, 0x79, 0x6f));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 44, 44);

    // Ledger page: white, a red margin rule and grey ruled lines.
    p.setBrush(QColor(0xfa, 0xfa, 0xf5));
    p.drawRoundedRect(QRectF(44, 30, 140, 188), 12, 12);
    p.setPen(QPen(QColor(0xc6, 0x28, 0x28), 6));
    p.drawLine(QPointF(74, 36), QPointF(74, 212));
    p.setPen(QPen(QColor(0x90, 0xa4, 0xae), 6, Qt::SolidLine, Qt::RoundCap));
    for (int y = 66; y <= 186; y += 30) { p.drawLine(QPointF(86, y), QPointF(168, y)); }

    // Rupee coin: saffron with a white rupee mark.
    const QPointF c(178, 178);
    p.setPen(QPen(QColor(0xff, 0xff, 0xff), 8));
    p.setBrush(QColor(0xf5, 0x8a, 0x07));
    p.drawEllipse(c, 58, 58);
    QPen mark(Qt::white, 11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(mark);
    p.setBrush(Qt::NoBrush);
    const double x0 = c.x() - 24, x1 = c.x() + 24, top = c.y() - 30, bar2 = c.y() - 14;
    p.drawLine(QPointF(x0, top), QPointF(x1, top));
    p.drawLine(QPointF(x0, bar2), QPointF(x1, bar2));
    QPainterPath bowl;
    bowl.moveTo(x0, top);
    bowl.lineTo(c.x() - 8, top);
    bowl.cubicTo(c.x() + 22, top, c.x() + 22, c.y() + 4, c.x() - 8, c.y() + 4);
    bowl.lineTo(x0, c.y() + 4);
    bowl.lineTo(c.x() + 20, c.y() + 34);
    p.drawPath(bowl);
    return pm;
}

} // namespace

QIcon Icon()
{
    QIcon icon;
    for (int s : {16, 22, 24, 32, 48, 64, 128, 256}) { icon.addPixmap(draw(s)); }
    return icon;
}

void Install()
{
    // Pixmaps need a graphical application; a console run has no windows to mark.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) { QApplication::setWindowIcon(Icon()); }
}

} // namespace QeAppIcon
