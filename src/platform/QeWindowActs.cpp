// The application-wide filter that finishes what is being typed in a window before the
// window's buttons, shortcuts and actions act, the kinds of buttons, and the rule of what
// leaving a control is. What a grid's open edit does when finished is QeFlexGrid's; what a
// figure box or a date box does when left is QeEntryHabits' and QeDateTyping's.
// The box or cell being typed is left the same way for any other control of its window: a press
// there (a list, a tick box, another box or cell), Tab, or a caption's Alt+ key first finishes
// the cell and checks the box's figure, and a refusal, said once, keeps the focus where it is:
// the press or key goes no further.

#include "platform/QeWindowActs.h"

#include "platform/QeCellEdits.h"
#include "platform/QeDateTyping.h"
#include "platform/QeEntryHabits.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTextEdit>
#include <QWindow>

namespace QeWindowActs {

namespace {

// The widget a cell-editing control is.
QWidget *widgetOf(QeCellEdits *edits) { return dynamic_cast<QWidget *>(edits); }

// The cell-editing controls (grids) of the form with an edit open.
QList<QeCellEdits *> editingGridsOf(QWidget *form)
{
    QList<QeCellEdits *> out;
    if (!form) { return out; }
    for (QeCellEdits *g : QeCellEdits::In(form)) {
        if (g->IsEditing() && FormOf(widgetOf(g)) == form) { out.push_back(g); }
    }
    return out;
}

// The property that holds a button's kind (ButtonKind); a button without it takes what is typed.
constexpr const char *kKindProperty = "qeButtonKind";

// The button a widget is or sits in, unless the button belongs to a grid itself (a cell's
// "..." button is part of the edit); a button given a kind is the window's, wherever it sits.
QAbstractButton *buttonOf(QWidget *w)
{
    QAbstractButton *button = nullptr;
    for (QWidget *p = w; p && !p->isWindow(); p = p->parentWidget()) {
        if (!button) { button = qobject_cast<QAbstractButton *>(p); }
        if (QeCellEdits::Of(p) && !(button && button->property(kKindProperty).isValid())) { return nullptr; }
    }
    return button && button->isEnabled() ? button : nullptr;
}

// The form of the widget a shortcut or action belongs to: a menu's action belongs to the
// window whose menu bar or control the menu drops from.
QWidget *ownerFormOf(QWidget *owner)
{
    while (owner && owner->windowType() == Qt::Popup && owner->parentWidget()) { owner = owner->parentWidget(); }
    return FormOf(owner);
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
            QWidget *hit = nullptr;
            QPoint at;
            // A press from the desktop reaches the window before the widget under it, and before
            // the focus moves: an edit or a leaving refused then keeps the focus where it was.
            if (auto *window = qobject_cast<QWindow *>(watched)) {
                if (QApplication::activePopupWidget()) { return false; }
                QWidget *top = topLevelOf(window);
                hit = top ? top->childAt(mouse->position().toPoint()) : nullptr;
                at = hit ? hit->mapFrom(top, mouse->position().toPoint()) : QPoint();
            } else if (watched->isWidgetType()) {
                hit = static_cast<QWidget *>(watched);
                at = mouse->position().toPoint();
            }
            if (!hit) { return false; }
            QAbstractButton *button = mouse->button() == Qt::LeftButton ? buttonOf(hit) : nullptr;
            if (button) { return !readyToAct(button); }
            // Any other control the press gives the focus to leaves what is being typed first.
            return refusesLeavingFor(clickFocusOf(hit, at));
        }
        case QEvent::KeyPress: {
            const auto *keyEvent = static_cast<QKeyEvent *>(event);
            const int key = keyEvent->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                // Tab and Shift+Tab leave a box for the next control: a figure the box refuses
                // keeps it there. (With Ctrl or Alt held, Tab moves no focus; a grid's cell takes
                // its own Tab.)
                if (keyEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) { return false; }
                auto *w = qobject_cast<QWidget *>(watched);
                if (!w || w != QApplication::focusWidget()) { return false; }
                const QScopedValueRollback<bool> busy(m_busy, true);
                return QeEntryHabits::RefuseLeaving(w);
            }
            if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space) { return false; }
            auto *button = qobject_cast<QAbstractButton *>(watched);
            return button && buttonOf(button) && !readyToAct(button);
        }
        case QEvent::Shortcut: {
            if (auto *button = qobject_cast<QAbstractButton *>(watched)) { return buttonOf(button) && !readyToAct(button); }
            // A caption's Alt+ key gives its control the focus, as a click there would.
            if (auto *caption = qobject_cast<QLabel *>(watched)) { return refusesLeavingFor(caption->buddy()); }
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
            // An action of another window (the main window's menus and shortcuts over a list)
            // acts at once and leaves the box, date or cell being typed as it is, as a click on
            // that window's toolbar does; the user comes back to it.
            if (owner && ownerFormOf(owner) != form) { return false; }
            if (!finish(form)) { return true; }
            // An action of the window the user types in leaves the box as its button would.
            return owner && !leave(form, nullptr);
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

    // The control a press on the widget gives the focus to, as the application gives it: the
    // widget or the nearest of its parents under the press that takes the focus by a click (its
    // focus proxy, when it has one); null when the press moves no focus.
    static QWidget *clickFocusOf(QWidget *hit, QPoint at)
    {
        for (QWidget *w = hit; w; w = w->parentWidget()) {
            QWidget *proxy = w;
            while (proxy->focusProxy()) { proxy = proxy->focusProxy(); }
            if (w->isEnabled() && w->rect().contains(at) && (w->focusPolicy() & Qt::ClickFocus)
                && (proxy->focusPolicy() & Qt::ClickFocus)) {
                return proxy;
            }
            if (w->isWindow()) { break; }
            at = w->mapToParent(at);
        }
        return nullptr;
    }

    // Whether the control being typed refuses to be left for `to`, another control of its form:
    // a grid's open cell is finished as Enter finishes it, and a figure box checks its figure
    // (QeEntryHabits::RefuseLeaving). A refusal has been said and the focus is where it was.
    bool refusesLeavingFor(QWidget *to)
    {
        QWidget *focus = QApplication::focusWidget();
        if (!to || !focus || to == focus || FormOf(to) != FormOf(focus)) { return false; }
        // Within a cell's editor (its "..." button) the edit goes on.
        if (QWidget *editor = cellEditorOf(focus)) {
            return editor != to && !editor->isAncestorOf(to) && !finish(FormOf(focus));
        }
        const QScopedValueRollback<bool> busy(m_busy, true);
        return QeEntryHabits::RefuseLeaving(focus);
    }

    // The editor of a grid's open cell that the control is, or is part of.
    static QWidget *cellEditorOf(QWidget *w)
    {
        for (; w && !w->isWindow(); w = w->parentWidget()) {
            QWidget *parent = w->parentWidget();
            QeCellEdits *grid = parent ? QeCellEdits::Of(parent->parentWidget()) : nullptr;
            if (grid && parent == grid->EditorHost()) { return grid->IsEditing() ? w : nullptr; }
        }
        return nullptr;
    }

    bool readyToAct(QAbstractButton *button)
    {
        QWidget *form = FormOf(button);
        switch (KindOf(button)) {
        case ButtonKind::TakesNothing:
            return true;
        case ButtonKind::DropsTyping:
            // Closing drops unsaved work anyway, and a cell or box that refuses its text must
            // not keep the user in a window they are leaving: what is typed goes, as Esc does.
            for (QeCellEdits *g : editingGridsOf(form)) { g->FinishEditing(false); }
            if (QWidget *focus = focusIn(form)) {
                if (auto *box = qobject_cast<QLineEdit *>(focus)) { QeEntryHabits::DropFigure(box); }
                if (QDateEdit *date = dateBoxOf(focus)) { QeDateTyping::Drop(date); }
            }
            return true;
        case ButtonKind::TakesTyping:
            break;
        }
        if (!finish(form)) { return false; }
        // A button that a click gives no focus leaves the box as it is, whichever way it is pressed.
        if (!(button->focusPolicy() & Qt::ClickFocus)) { return true; }
        return leave(form, button);
    }

    bool finish(QWidget *form)
    {
        if (editingGridsOf(form).isEmpty()) { return true; }
        // A refusal's message box runs its own events; they pass untouched. A handler that
        // fails on the way leaves the filter working for every later action.
        const QScopedValueRollback<bool> busy(m_busy, true);
        return QeCellEdits::FinishEditsOf(form);
    }

    // Leaves the form's control being typed for `to` (the form itself when null), as a click
    // there would; false when a control refuses to be left (its message shown, the focus back
    // in it). A press that gave the button the focus before it came here has left the control
    // already: its refusal is waiting.
    bool leave(QWidget *form, QWidget *to)
    {
        const QScopedValueRollback<bool> busy(m_busy, true);
        QWidget *focus = focusIn(form);
        if (focus && focus != to && !(to && to->isAncestorOf(focus)) && typedInto(focus)) {
            // A figure its box refuses keeps the box: the focus does not move.
            if (QeEntryHabits::RefuseLeaving(focus)) { return false; }
            if (to) {
                to->setFocus(Qt::MouseFocusReason);
            } else {
                form->setFocus(Qt::ShortcutFocusReason);
            }
        }
        return !refusedDate(form) && !refusedCell(form) && !refusedFigure(form);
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

    // A grid of the form whose cell, left as the button took the focus, refused its figure says
    // so now.
    static bool refusedCell(QWidget *form)
    {
        for (QeCellEdits *g : QeCellEdits::In(form)) {
            if (FormOf(widgetOf(g)) == form && g->ShowPendingRefusal()) { return true; }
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

void SetButtonKind(QAbstractButton *button, ButtonKind kind)
{
    if (!button) { return; }
    button->setProperty(kKindProperty, int(kind));
    // A click that gave the button the focus would leave the box being typed; Tab still
    // reaches a button that Tab reached.
    if (kind == ButtonKind::TakesNothing) {
        button->setFocusPolicy(button->focusPolicy() & Qt::TabFocus ? Qt::TabFocus : Qt::NoFocus);
    }
}

ButtonKind KindOf(const QAbstractButton *button)
{
    const QVariant kind = button ? button->property(kKindProperty) : QVariant();
    return kind.isValid() ? ButtonKind(kind.toInt()) : ButtonKind::TakesTyping;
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
    // by the program within the form: a leaving). An event sent by hand finds it still in the
    // control: a leaving.
    // The control hidden in a window still shown (its list put behind another one): the focus
    // moves on because the control went, not because the user left it.
    if (!control->isVisible() && control->window()->isVisible()) { return false; }
    QWidget *form = FormOf(const_cast<QWidget *>(control));
    QWidget *now = QApplication::focusWidget();
    if (!now) {
        // A window of the main window clears its focus as another of them becomes the active
        // one: another window took the focus.
        auto *sub = form ? qobject_cast<QMdiSubWindow *>(form->parentWidget()) : nullptr;
        return !sub || (sub->windowState() & Qt::WindowActive);
    }
    if (now == control) { return true; }
    if (control->isAncestorOf(now)) { return false; }
    return FormOf(now) == form;
}

} // namespace QeWindowActs
