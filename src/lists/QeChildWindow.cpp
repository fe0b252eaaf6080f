/*
 * Places a child window's parts in twips turned to pixels. The bars and right panel are placed
 * from the window's size, then the list area is fitted from their geometry, so PlaceListArea must
 * follow PlaceBars.
 */
#include "lists/QeChildWindow.h"

#include "platform/QeControls.h"
#include "platform/grid/QeFlexGrid.h"

#include <QGroupBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>

#include <algorithm>

namespace QeChildWindow {

using QeControls::px;

void PlaceBars(QWidget *window, QWidget *toolBar, QWidget *statusBar, QWidget *panel, double panelTwips)
{
    const int w = window->width();
    const int h = window->height();
    const int top = px(855);
    const int bottom = px(735);
    const int right = px(panelTwips);
    toolBar->setGeometry(0, 0, w, top);
    // When the window is shorter than both bars, the status bar starts at the tool bar's bottom
    // instead of overlapping it.
    statusBar->setGeometry(0, std::max(top, h - bottom), w, bottom);
    // The x and height are held at 0 or more, so a narrow or short window never gives the panel a
    // negative place.
    panel->setGeometry(std::max(0, w - right), top, right, std::max(0, h - top - bottom));
}

void StackFrames(const QList<QGroupBox *> &frames, const bool *show, const QString *captions, const double *heights)
{
    // Each shown frame moves the next one down by its height plus 60, and a hidden frame takes no
    // room: heights 1000 and 500 give tops 120 and 1180. show, captions and heights need an entry
    // for every frame.
    double top = 120;
    for (int i = 0; i < frames.size(); ++i) {
        if (!show[i])
            continue;
        QGroupBox *g = frames[i];
        g->setVisible(true);
        g->setGeometry(QeControls::TwipsRect(120, top, 4095, heights[i]));
        g->setTitle(captions[i]);
        top = top + heights[i] + 60;
    }
}

void PlaceListArea(QWidget *window, QWidget *toolBar, QWidget *statusBar, QWidget *panel, QPushButton *close,
                   QLabel *header, QeFlexGrid *grid)
{
    close->move(toolBar->width() - close->width() - px(120), close->y());
    // The 180 twips are the 120 left margin plus the 60 gap before the panel.
    header->setGeometry(px(120), toolBar->y() + toolBar->height() + px(60),
                        std::max(0, window->width() - panel->width() - px(180)), header->height());
    const int gridTop = header->y() + header->height() + px(60);
    grid->setGeometry(px(120), gridTop, header->width(),
                      std::max(0, window->height() - gridTop - statusBar->height() - px(60)));
}

QSize UsableSize(QWidget *toolBar, QWidget *statusBar, QWidget *panel, QPushButton *close, QLabel *header)
{
    // The right edge of the shown children of a bar or panel, and the bottom edge.
    auto extent = [](const QWidget *holder, const QWidget *except) {
        // A null QRect's right() and bottom() are -1, so the +1 below makes an empty bar or panel
        // count as 0.
        QRect all;
        for (const QObject *o : holder->children()) {
            const auto *w = qobject_cast<const QWidget *>(o);
            if (w && w != except && !w->isHidden() && !w->isWindow()) { all |= w->geometry(); }
        }
        return all;
    };
    const int toolBarWidth = extent(toolBar, close).right() + 1 + px(120) + close->width() + px(120);
    const int gridWidth = px(3000);
    const int gridHeight = px(1500);
    const int width = std::max(toolBarWidth, px(120) + gridWidth + px(60) + panel->width());
    const int panelHeight = extent(panel, nullptr).bottom() + 1 + px(120);
    const int listHeight = px(60) + header->height() + px(60) + gridHeight + px(60);
    // The taller of the panel's frames and the list area decides the height between the bars.
    return QSize(width, toolBar->height() + std::max(panelHeight, listHeight) + statusBar->height());
}

void Close(QWidget *window)
{
    // Inside an MDI area, the sub-window frame is closed rather than the bare widget.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        sub->close();
    else
        window->close();
}

} // namespace QeChildWindow
