#pragma once
// Where the Windows menu puts the main window's child windows, apart from the windows
// themselves: cascade, tiled one above the other, tiled side by side. The main window reads
// each window's sizes, calls Arrange and applies the rectangles; a window never ends up below
// the size it needs to be used, and a result larger than the area is reached by scrolling.

#include <QList>
#include <QRect>
#include <QSize>

namespace QeWindowArrange {

enum Mode { Cascade = 0, TileHorizontal = 1, TileVertical = 2 };

struct Window {
    QSize size;      // its own (normal) size, frame included
    QSize minimum;   // the least size it can be used at
    QSize maximum;   // the most it may grow to; a window whose minimum equals it has a fixed size
    bool fixed() const { return minimum == maximum; }
};

// Cascade: each window keeps its own size (never below its minimum), one step right and down
// from the one before; a window that would leave the area at the bottom starts again at the top,
// one that would leave it at the right starts again at the left.
// Tile horizontally: full-width windows one above the other sharing the area's height; tile
// vertically: full-height windows side by side sharing its width. A fixed-size window keeps its
// size and takes its own room out of the share; the others are never made smaller than their
// minimum nor larger than their maximum, so the result may extend past the area.
// Any other mode gives no rectangles.
QList<QRect> Arrange(int mode, const QList<Window> &windows, const QSize &area, int step);

} // namespace QeWindowArrange
