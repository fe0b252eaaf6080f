#include "TextBoxActs.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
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
            if (a->isVisible() && a->isEnabled() && !a->isSeparator() && caption.startsWith(label)) {
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(a).center());
                chosen = true;
                return;
            }
        }
        menu->close();
    });
    const QPoint at = box->rect().center();
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
    QApplication::sendEvent(box, &request);
    if (!QTest::qWaitFor([&] { return opened && !QApplication::activePopupWidget(); })) { return false; }
    if (!box) { return chosen; }
    if (!QApplication::activeWindow() && box->isVisible()) {
        // The window gets its activation back once the menu is gone.
        box->window()->activateWindow();
        if (!QTest::qWaitForWindowActive(box->window())) { return false; }
    }
    if (box && box->isVisible() && !QTest::qWaitFor([&] { return !box || box->hasFocus(); })) { return false; }
    return chosen;
}

void dropText(QLineEdit *box, const QString &text, QPoint at)
{
    if (at == QPoint(-1, -1)) {
        // The first point past the box's text, wherever the box aligns it.
        at = QPoint(box->width() - 2, box->height() / 2);
        for (int x = 0; x < box->width(); ++x) {
            if (box->cursorPositionAt(QPoint(x, at.y())) == box->text().size()) {
                at.setX(x);
                break;
            }
        }
    }
    QMimeData data;
    data.setText(text);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box, &drop);
}
