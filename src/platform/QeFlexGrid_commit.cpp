// QeFlexGrid's open edit against its window's buttons and shortcuts: before a button (a mouse
// click, Enter or Space on it, its Alt+ key) or a shortcut of the window acts, every grid of
// that window finishes its open edit as Enter would. A refused cell stops the action; a close
// or cancel button drops the edit instead. One filter on the application does it for every
// window; the windows themselves know nothing of it.

#include "platform/QeFlexGrid.h"
#include "platform/QeFlexGrid_p.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QShortcut>
#include <QWindow>

namespace {

// The form a widget belongs to: its window, or the child form of the MDI window it sits in.
QWidget *formOf(QWidget *w)
{
    while (w && !w->isWindow()) {
        if (qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            return w;
        w = w->parentWidget();
    }
    return w;
}

// The grids of the form with an edit open.
QList<QeFlexGrid *> editingGridsOf(QWidget *form)
{
    QList<QeFlexGrid *> out;
    if (!form)
        return out;
    for (QeFlexGrid *g : form->findChildren<QeFlexGrid *>())
        if (g->IsEditing() && formOf(g) == form)
            out.push_back(g);
    return out;
}

// The button a widget is or sits in, unless the button belongs to a grid itself (a cell's
// "..." button is part of the edit).
QAbstractButton *buttonOf(QWidget *w)
{
    QAbstractButton *button = nullptr;
    for (QWidget *p = w; p && !p->isWindow(); p = p->parentWidget()) {
        if (qobject_cast<QeFlexGrid *>(p))
            return nullptr;
        if (!button)
            button = qobject_cast<QAbstractButton *>(p);
    }
    return button && button->isEnabled() ? button : nullptr;
}

// Closing drops unsaved work anyway, and a cell that refuses its text must not keep the user in
// a window they are leaving: these buttons drop an open edit, as Esc does, and act.
bool dropsOpenEdits(const QAbstractButton *button)
{
    const QString name = button->objectName();
    return name.startsWith(QLatin1String("cmdClose")) || name.startsWith(QLatin1String("cmdCancel"));
}

class WindowActGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_busy)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton)
                return false;
            QWidget *hit = nullptr;
            // A press from the desktop reaches the window before the widget under it, and before
            // the focus moves: an edit refused then keeps its editor and the focus.
            if (auto *window = qobject_cast<QWindow *>(watched)) {
                if (QApplication::activePopupWidget())
                    return false;
                QWidget *top = topLevelOf(window);
                hit = top ? top->childAt(mouse->position().toPoint()) : nullptr;
            } else if (watched->isWidgetType()) {
                hit = static_cast<QWidget *>(watched);
            }
            QAbstractButton *button = hit ? buttonOf(hit) : nullptr;
            return button && !readyToAct(button);
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
                return false;
            auto *button = qobject_cast<QAbstractButton *>(watched);
            return button && buttonOf(button) && !readyToAct(button);
        }
        case QEvent::Shortcut:
            if (auto *button = qobject_cast<QAbstractButton *>(watched))
                return buttonOf(button) && !readyToAct(button);
            if (qobject_cast<QAction *>(watched) || qobject_cast<QShortcut *>(watched)) {
                QWidget *focus = QApplication::focusWidget();
                return focus && !finish(formOf(focus));
            }
            return false;
        default:
            return false;
        }
    }

private:
    static QWidget *topLevelOf(QWindow *window)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->windowHandle() == window)
                return w;
        return nullptr;
    }

    bool readyToAct(QAbstractButton *button)
    {
        QWidget *form = formOf(button);
        if (dropsOpenEdits(button)) {
            for (QeFlexGrid *g : editingGridsOf(form))
                g->FinishEditing(false);
            return true;
        }
        return finish(form);
    }

    bool finish(QWidget *form)
    {
        if (editingGridsOf(form).isEmpty())
            return true;
        // A refusal's message box runs its own events; they pass untouched.
        m_busy = true;
        const bool done = QeFlexGrid::FinishEditsOf(form);
        m_busy = false;
        return done;
    }

    bool m_busy = false;
};

} // namespace

namespace qeflex::internal {

void InstallWindowActGuard()
{
    static QPointer<WindowActGuard> guard;
    if (guard || !qApp)
        return;
    guard = new WindowActGuard(qApp);
    qApp->installEventFilter(guard);
}

} // namespace qeflex::internal

bool QeFlexGrid::FinishEditsOf(QWidget *widget)
{
    for (QeFlexGrid *g : editingGridsOf(formOf(widget)))
        if (g->IsEditing() && !g->finishAsEnter())
            return false;
    return true;
}

bool QeFlexGrid::finishAsEnter()
{
    const unsigned serial = m_editSerial;
    QWidget *editor = m_editor.data();
    const bool done = editor && !editor->property("qeDone").toBool() ? commitFromEditor(editor) : FinishEditing(true);
    if (!done) {
        // The refused text stays in its editor for the user to mend.
        if (m_editor)
            m_editor->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // An edit that AfterEdit opened on the next cell holds nothing typed: the window acts
    // without an editor open.
    if (m_editing && m_editSerial != serial)
        FinishEditing(false);
    return true;
}
