#pragma once
// What the list and report child windows share about their frame: the tool bar across the
// top, the status bar across the bottom, the right panel of frames between them, the header
// label and grid in the room that is left, and closing the window in or out of the main
// window.

#include <QList>
#include <QSize>
#include <QString>

class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;
class QeFlexGrid;

namespace QeChildWindow {

// The tool bar 855 twips high across the top, the status bar 735 twips high across the
// bottom, the right panel (panelTwips wide) at the right edge between them.
void PlaceBars(QWidget *window, QWidget *toolBar, QWidget *statusBar, QWidget *panel, double panelTwips);

// Stacks the frames that are shown down the right panel from 120 twips, 60 twips apart, each
// with its caption and height (twips); frames not shown are left as they are.
void StackFrames(const QList<QGroupBox *> &frames, const bool *show, const QString *captions, const double *heights);

// Close keeps to the right end of the tool bar; the header label and below it the grid fill
// the room left of the right panel, between the bars.
void PlaceListArea(QWidget *window, QWidget *toolBar, QWidget *statusBar, QWidget *panel, QPushButton *close,
                   QLabel *header, QeFlexGrid *grid);

// The least size at which the window can still be used: every tool bar button clear of Close,
// every frame of the right panel shown, and beside the panel a grid room for a few columns and
// rows.
QSize UsableSize(QWidget *toolBar, QWidget *statusBar, QWidget *panel, QPushButton *close, QLabel *header);

// Closes the window's frame in the main window, or the window itself when it stands alone.
void Close(QWidget *window);

} // namespace QeChildWindow
