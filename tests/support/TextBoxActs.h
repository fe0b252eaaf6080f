#pragma once
// The ways a person puts text into a text box other than typing it: an entry of the box's own
// context menu, as a right click offers it, and a drop of text dragged in from elsewhere.

#include <QPoint>

#include <QStringList>

class QLineEdit;
class QString;

// Opens the box's context menu and clicks its enabled entry whose caption (without "&" and the
// shortcut) begins with label. False when no menu opened or it offered no such entry (the menu
// is then closed). Waits until the box has the focus again, unless the box has gone (a grid's
// cell editor whose edit ended as the menu went). offered, when given, receives the captions of
// the menu's visible entries.
bool chooseInContextMenu(QLineEdit *box, const QString &label, QStringList *offered = nullptr);

// Drags text from outside the program over the box and drops it at the point (the box's own
// coordinates); by default at the first point past the box's text, so the text lands after it.
void dropText(QLineEdit *box, const QString &text, QPoint at = QPoint(-1, -1));
