/*
 * Computes the rectangles for a list of child windows without touching any window. Arrange picks
 * cascade or tile by mode. Each of them walks the list in order and returns one rectangle per
 * window, in the same order, measured from the area's top-left at (0,0). The code keeps no state.
 */
#include "shell/QeWindowArrange.h"

#include <algorithm>

namespace QeWindowArrange {

namespace {

QSize bounded(const Window &w, const QSize &wanted)
{
    // The maximum is first raised to the minimum, so the minimum always wins. With min 300x200,
    // max 250x400 and wanted 100x500, the result is 300x400.
    return wanted.expandedTo(w.minimum).boundedTo(w.maximum.expandedTo(w.minimum));
}

QList<QRect> cascade(const QList<Window> &windows, const QSize &area, int step)
{
    QList<QRect> out;
    int x = 0;
    int y = 0;
    for (const Window &w : windows) {
        const QSize s = w.fixed() ? w.minimum : bounded(w, w.size);
        // A wrap happens only when y is above 0, so a first window taller than the area stays at
        // the top. x and y wrap independently.
        if (y > 0 && y + s.height() > area.height()) { y = 0; }
        if (x > 0 && x + s.width() > area.width()) { x = 0; }
        out.append(QRect(QPoint(x, y), s));
        x += step;
        y += step;
    }
    return out;
}

// Shares one dimension of the area (vertical: heights) among the windows, stacking them along it.
QList<QRect> tile(const QList<Window> &windows, const QSize &area, bool vertical)
{
    auto along = [vertical](const QSize &s) { return vertical ? s.height() : s.width(); };
    auto across = [vertical](const QSize &s) { return vertical ? s.width() : s.height(); };
    auto make = [vertical](int a, int c) { return vertical ? QSize(c, a) : QSize(a, c); };

    int fixedRoom = 0;
    int flexible = 0;
    for (const Window &w : windows) {
        if (w.fixed()) { fixedRoom += along(w.minimum); } else { ++flexible; }
    }
    // Take a height of 500, one fixed window of 120 and three flexible windows: room is 380, share
    // is 126 and extra is 2, which gives 127, 127 and 126.
    const int room = std::max(0, along(area) - fixedRoom);
    const int share = flexible ? room / flexible : 0;
    int extra = flexible ? room % flexible : 0;   // handed out a pixel each so the shares fill the room

    QList<QRect> out;
    int pos = 0;
    for (const Window &w : windows) {
        QSize s;
        if (w.fixed()) {
            s = w.minimum;
        } else {
            const int a = share + (extra > 0 ? 1 : 0);
            if (extra > 0) { --extra; }
            s = bounded(w, make(a, across(area)));
        }
        out.append(vertical ? QRect(QPoint(0, pos), s) : QRect(QPoint(pos, 0), s));
        // pos advances by the bounded size, so a minimum larger than the share pushes the later
        // windows past the area.
        pos += along(s);
    }
    return out;
}

} // namespace

QList<QRect> Arrange(int mode, const QList<Window> &windows, const QSize &area, int step)
{
    switch (mode) {
    case Cascade: return cascade(windows, area, step);
    case TileHorizontal: return tile(windows, area, true);
    case TileVertical: return tile(windows, area, false);
    default: return {};
    }
}

} // namespace QeWindowArrange
