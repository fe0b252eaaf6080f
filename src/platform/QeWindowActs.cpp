// The application-wide filter that finishes what is being typed in a window before the
// window's buttons, shortcuts and actions act, and the rule of what leaving a control is.
// What a grid's open edit does when finished is QeFlexGrid's; what a figure box or a date box
// does when left is QeEntryHabits' and QeDateTyping's.

#include "platform/QeWindowActs.h"

#include "platform/QeDateTyping.h"
#include "platform/QeEntryHabits.h"
#include "platform/QeFlexGrid.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <QTextEdit>
#include <QWindow>

namespace QeWindowActs {

namespace {

// The grids of the form with an edit open.
QList<QeFlexGrid *> editingGridsOf(QWidget *form)
{
    QList<QeFlexGrid *> out;
    if (!form) { return out; }
    for (QeFlexGrid *g : form->findChildren<QeFlexGrid *>()) {
        if (g->IsEditing() && FormOf(g) == form) { out.push_back(g); }
    }
    return out;
}

// The button a widget is or sits in, unless the button belongs to a grid itself (a cell's
// "..." button is part of the edit).
QAbstractButton *buttonOf(QWidget *w)
{
    QAbstractButton *button = nullptr;
    for (QWidget *p = w; p && !p->isWindow(); p = p->parentWidget()) {
        if (qobject_cast<QeFlexGrid *>(p)) { return nullptr; }
        if (!button) { button = qobject_cast<QAbstractButton *>(p); }
    }
    return button && button->isEnabled() ? button : nullptr;
}

// Closing drops unsaved work anyway, and a cell or box that refuses its text must not keep the
// user in a window they are leaving: these buttons drop what is being typed, as Esc does, and act.
bool dropsWhatIsTyped(const QAbstractButton *button)
{
    const QString name = button->objectName();
    return name.startsWith(QLatin1String("cmdClose")) || name.startsWith(QLatin1String("cmdCancel"));
}

// The date box a control is, or is the text part of.
QDateEdit *dateBoxOf(QWidget *w)
{
    if (auto *date = qobject_cast<QDateEdit *>(w)) { return date; }
    return w ? qobject_cast<QDateEdit *>(w->parentWidget()) : nullptr;
}

// The form's control that has the focus, when there is one.
QWidget *focusIn(QWidget *form)
{
    QWidget *focus = QApplication::focusWidget();
    return focus && form && FormOf(focus) == form ? focus : nullptr;
}

// A control the user types into: a text or figure box, a date box, a list that takes typing,
// or the text part of one of them. Leaving anything else (a menu bar the keys are in, a list
// of rows) is no business of a window's actions.
bool typedInto(const QWidget *w)
{
    for (int up = 0; w && up < 2; ++up, w = w->parentWidget()) {
        if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
            || qobject_cast<const QComboBox *>(w) || qobject_cast<const QPlainTextEdit *>(w)
            || qobject_cast<const QTextEdit *>(w)) {
            return true;
        }
    }
    return false;
}

class WindowActGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_busy) { return false; }
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton) { return false; }
            QWidget *hit = nullptr;
            // A press from the desktop reaches the window before the widget under it, and before
            // the focus moves: an edit or a leaving refused then keeps the focus where it was.
            if (auto *window = qobject_cast<QWindow *>(watched)) {
                if (QApplication::activePopupWidget()) { return false; }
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
            if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) { return false; }
            auto *button = qobject_cast<QAbstractButton *>(watched);
            return button && buttonOf(button) && !readyToAct(button);
        }
        case QEvent::Shortcut: {
            if (auto *button = qobject_cast<QAbstractButton *>(watched)) { return buttonOf(button) && !readyToAct(button); }
            QWidget *owner = nullptr;
            if (auto *shortcut = qobject_cast<QShortcut *>(watched)) {
                owner = qobject_cast<QWidget *>(shortcut->parent());
            } else if (auto *action = qobject_cast<QAction *>(watched)) {
                owner = qobject_cast<QWidget *>(action->parent());
            } else {
                return false;
            }
            QWidget *focus = QApplication::focusWidget();
            if (!focus) { return false; }
            QWidget *form = FormOf(focus);
            if (!finish(form)) { return true; }
            // An action of the window the user types in leaves the box as its button would; an
            // action of another window (the main window's menu over a list) leaves it as it is.
            return owner && FormOf(owner) == form && !leave(form, nullptr);
        }
        default: return false;
        }
    }

private:
    static QWidget *topLevelOf(QWindow *window)
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->windowHandle() == window) { return w; }
        }
        return nullptr;
    }

    bool readyToAct(QAbstractButton *button)
    {
        QWidget *form = FormOf(button);
        if (dropsWhatIsTyped(button)) {
            for (QeFlexGrid *g : editingGridsOf(form)) { g->FinishEditing(false); }
            if (QWidget *focus = focusIn(form)) {
                if (auto *box = qobject_cast<QLineEdit *>(focus)) { QeEntryHabits::DropFigure(box); }
                if (QDateEdit *date = dateBoxOf(focus)) { QeDateTyping::Drop(date); }
            }
            return true;
        }
        if (!finish(form)) { return false; }
        // A button that a click gives no focus leaves the box as it is, whichever way it is pressed.
        if (!(button->focusPolicy() & Qt::ClickFocus)) { return true; }
        return leave(form, button);
    }

    bool finish(QWidget *form)
    {
        if (editingGridsOf(form).isEmpty()) { return true; }
        // A refusal's message box runs its own events; they pass untouched.
        m_busy = true;
        const bool done = QeFlexGrid::FinishEditsOf(form);
        m_busy = false;
        return done;
    }

    // Leaves the form's control being typed for `to` (the form itself when null), as a click
    // there would; false when a control refuses to be left (its message shown, the focus back
    // in it). A press that gave the button the focus before it came here has left the control
    // already: its refusal is waiting.
    bool leave(QWidget *form, QWidget *to)
    {
        m_busy = true;
        QWidget *focus = focusIn(form);
        if (focus && focus != to && !(to && to->isAncestorOf(focus)) && typedInto(focus)) {
            if (to) {
                to->setFocus(Qt::MouseFocusReason);
            } else {
                form->setFocus(Qt::ShortcutFocusReason);
            }
        }
        const bool refused = refusedDate(form) || refusedFigure(form);
        m_busy = false;
        return !refused;
    }

    // A date box of the form left unfinished says so and takes the focus back.
    static bool refusedDate(QWidget *form)
    {
        for (QDateEdit *date : form->findChildren<QDateEdit *>()) {
            if (FormOf(date) == form && date->isVisible() && QeDateTyping::IsUnfinished(date)) {
                return QeDateTyping::RefuseUnfinished(form);
            }
        }
        return false;
    }

    // A figure box of the form that refused the figure it was left with says so now.
    static bool refusedFigure(QWidget *form)
    {
        for (QLineEdit *box : form->findChildren<QLineEdit *>()) {
            if (FormOf(box) == form && QeEntryHabits::ShowPendingRefusal(box)) { return true; }
        }
        return false;
    }

    bool m_busy = false;
};

} // namespace

void Install()
{
    static QPointer<WindowActGuard> guard;
    if (guard || !qApp) { return; }
    guard = new WindowActGuard(qApp);
    qApp->installEventFilter(guard);
}

QWidget *FormOf(QWidget *w)
{
    while (w && !w->isWindow()) {
        if (qobject_cast<QMdiSubWindow *>(w->parentWidget())) { return w; }
        w = w->parentWidget();
    }
    return w;
}

bool LeavesWithinForm(const QWidget *control, const QFocusEvent *event)
{
    if (!control || !event) { return false; }
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) { return false; }
    // The focus has moved by the time the control hears of it: it stands inside the control
    // (no leaving), in another form (no leaving), elsewhere in the form, or nowhere (taken away
    // by the program). An event sent by hand finds it still in the control: a leaving.
    // The control hidden in a window still shown (its list put behind another one): the focus
    // moves on because the control went, not because the user left it.
    if (!control->isVisible() && control->window()->isVisible()) { return false; }
    QWidget *now = QApplication::focusWidget();
    if (!now || now == control) { return true; }
    if (control->isAncestorOf(now)) { return false; }
    return FormOf(now) == FormOf(const_cast<QWidget *>(control));
}

} // namespace QeWindowActs
