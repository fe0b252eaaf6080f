#pragma once
// The ways a person puts text into a text box other than typing it: an entry of the box's own
// context menu, as a right click offers it, and a drop of text dragged in from elsewhere.

#include <QPoint>
#include <Qt>

#include <QStringList>

class QLineEdit;
class QWidget;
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

// Presses and releases the key on the widget as an X11 desktop sends it, with the text the
// desktop gives it: Delete carries U+007F, Backspace U+0008, Tab U+0009, Enter U+000D, Esc U+001B,
// Ctrl and a letter its control character; moving keys carry none. (QTest sends Delete and
// Backspace with no text, which hides a filter that judges keys by their text.)
void desktopKey(QWidget *w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types each character of text as a desktop key ("\x7f" is Delete, "\b" Backspace).
void desktopKeys(QWidget *w, const QString &text);
