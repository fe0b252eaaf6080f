/*
 * Drives a line edit the way a user at the desktop would: it picks an entry from the edit's
 * context menu by caption, drops text on it through drag events, and types keys that carry the
 * text the desktop attaches. chooseInContextMenu queues a zero-delay timer before it sends the
 * menu request, because exec() blocks. The timer then runs inside the menu's own loop, reads the
 * captions and either clicks the match or closes the menu. desktopKey and desktopKeys each send a
 * press and then a release, and take the key text or key code from two small tables in the unnamed
 * namespace.
 */
#include "TextBoxActs.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QtTest>

bool chooseInContextMenu(QLineEdit *lineEdit, const QString &label, QStringList *offered)
{
    // A grid's cell editor may be closed once the menu has gone (its edit then ends).
    QPointer<QLineEdit> box = lineEdit;
    bool opened = false;
    bool chosen = false;
    if (offered) { offered->clear(); }
    // A menu shown by exec() blocks in its own loop: the choice is made from inside it.
    QTimer::singleShot(0, lineEdit, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) { return; }
        opened = true;
        // Mnemonic ampersands and the shortcut after a tab are dropped, so "&Copy\tCtrl+C" reads
        // as "Copy".
        auto captionOf = [](const QAction *a) {
            return QString(a->text()).remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
        };
        if (offered) {
            for (QAction *a : menu->actions()) {
                if (a->isVisible() && !a->isSeparator()) { *offered << captionOf(a); }
            }
        }
        for (QAction *a : menu->actions()) {
            const QString caption = captionOf(a);
            // The label matches as a prefix, and the first visible, enabled action whose caption
            // starts with it is clicked.
            if (a->isVisible() && a->isEnabled() && !a->isSeparator() && caption.startsWith(label)) {
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(a).center());
                chosen = true;
                return;
            }
        }
        // With no match, closing the menu lets exec() return, and chosen stays false.
        menu->close();
    });
    const QPoint at = box->rect().center();
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
    QApplication::sendEvent(box, &request);
    // Waits until the timer has seen the menu and the popup is gone; a menu that never opened
    // gives false.
    if (!QTest::qWaitFor([&] { return opened && !QApplication::activePopupWidget(); })) { return false; }
    if (!box) { return chosen; }
    if (!QApplication::activeWindow() && box->isVisible()) {
        // The window gets its activation back once the menu is gone.
        box->window()->activateWindow();
        if (!QTest::qWaitForWindowActive(box->window())) { return false; }
    }
    // The box must get its focus back before the caller goes on; a box destroyed meanwhile ends
    // the wait.
    if (box && box->isVisible() && !QTest::qWaitFor([&] { return !box || box->hasFocus(); })) { return false; }
    return chosen;
}

void dropText(QLineEdit *box, const QString &text, QPoint at)
{
    // (-1, -1) asks for the default point.
    if (at == QPoint(-1, -1)) {
        // The first point past the box's text, wherever the box aligns it.
        at = QPoint(box->width() - 2, box->height() / 2);
        // Scans from the left for the first x whose cursor position is the end of the text; if
        // none is found, x stays at width - 2.
        for (int x = 0; x < box->width(); ++x) {
            if (box->cursorPositionAt(QPoint(x, at.y())) == box->text().size()) {
                at.setX(x);
                break;
            }
        }
    }
    QMimeData data;
    data.setText(text);
    // Enter, move and drop are sent in the order a real drag delivers them, all with the same
    // data.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &drop);
}

namespace {

QString desktopText(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Delete: return QString(QChar(0x7f));
    case Qt::Key_Backspace: return QString(QChar(0x08));
    case Qt::Key_Tab: return QString(QChar(0x09));
    case Qt::Key_Return: case Qt::Key_Enter: return QString(QChar(0x0d));
    case Qt::Key_Escape: return QString(QChar(0x1b));
    default: break;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // Ctrl with a letter gives its control code: Ctrl+C gives 3 (C - A + 1).
        if (modifiers & Qt::ControlModifier) { return QString(QChar(key - Qt::Key_A + 1)); }
        const QChar c(char16_t('a' + (key - Qt::Key_A)));
        return QString((modifiers & Qt::ShiftModifier) ? c.toUpper() : c);
    }
    // For other printable ASCII keys the key code is the character, so Key_Space gives 0x20.
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) { return QString(QChar(char16_t(key))); }
    return QString();
}

Qt::Key keyOf(QChar c)
{
    switch (c.unicode()) {
    case 0x7f: return Qt::Key_Delete;
    case 0x08: return Qt::Key_Backspace;
    case 0x09: return Qt::Key_Tab;
    case 0x0d: return Qt::Key_Return;
    case 0x1b: return Qt::Key_Escape;
    default: break;
    }
    // ASCII letters map to the key of their upper case, so 'q' gives Key_Q; any other character is
    // used as its own key code.
    if (c.isLetter() && c.unicode() < 128) { return Qt::Key(Qt::Key_A + (c.toUpper().unicode() - 'A')); }
    return Qt::Key(c.unicode());
}

} // namespace

void desktopKey(QWidget *w, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    const QString text = desktopText(key, modifiers);
    QTest::sendKeyEvent(QTest::Press, w, key, text, modifiers);
    QTest::sendKeyEvent(QTest::Release, w, key, text, modifiers);
}

void desktopKeys(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        // An upper-case character is sent with Shift, and every character is sent as its own key
        // text.
        const Qt::KeyboardModifiers modifiers = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::sendKeyEvent(QTest::Press, w, keyOf(c), QString(c), modifiers);
        QTest::sendKeyEvent(QTest::Release, w, keyOf(c), QString(c), modifiers);
    }
}
