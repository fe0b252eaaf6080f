#include "platform/QeAppInput.h"

#include "platform/QeDateTyping.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWheelEvent>

namespace QeAppInput {

namespace {

bool isWheelBox(const QWidget *w) { return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w); }

// The box holds the focus itself or through its own text part (an editable list's text box).
bool focusedBox(const QWidget *box)
{
    const QWidget *f = QApplication::focusWidget();
    return f && (f == box || (f->parentWidget() == box && qobject_cast<const QLineEdit *>(f)));
}

bool isCtrlY(const QKeyEvent *k)
{
    return k->key() == Qt::Key_Y && (k->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

bool isTextBox(const QObject *o)
{
    return qobject_cast<const QLineEdit *>(o) || qobject_cast<const QPlainTextEdit *>(o)
           || qobject_cast<const QTextEdit *>(o);
}

class InputRules : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Polish: {
            // The toolkit gives a box the focus when the wheel turns over it (the wheel-focus
            // policy), and the box would then take the turn: a box takes the focus by a click
            // or the keys only.
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && isWheelBox(w) && w->focusPolicy() == Qt::WheelFocus) {
                w->setFocusPolicy(Qt::StrongFocus);
            }
            return false;
        }
        case QEvent::Wheel: {
            if (!watched->isWidgetType()) { return false; }
            auto *w = static_cast<QWidget *>(watched);
            if (!isWheelBox(w) || WheelChanges(w)) { return false; }
            // Not for this box: the event goes on to the box's parents (the window's scrolling
            // area or list), as over any other part of the window.
            event->ignore();
            return true;
        }
        case QEvent::ShortcutOverride:
            // A text box does not claim Ctrl+Y before the shortcuts (the toolkit's keys for
            // Redo include it on some desktops and not on others): a shortcut within reach
            // takes it, and only otherwise does the box hear the key.
            if (isCtrlY(static_cast<QKeyEvent *>(event)) && isTextBox(watched)) {
                event->ignore();
                return true;
            }
            return false;
        case QEvent::KeyPress: {
            // A Ctrl+Y that reaches a text box is one no shortcut took: it redoes, with the
            // keys and the rules (read-only, the box's validator) of Ctrl+Shift+Z.
            auto *k = static_cast<QKeyEvent *>(event);
            if (!isCtrlY(k) || !isTextBox(watched)) { return false; }
            QKeyEvent redo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier,
                           QString(QChar(0x1a)), k->isAutoRepeat());
            QCoreApplication::sendEvent(watched, &redo);
            return true;
        }
        default: return false;
        }
    }
};

} // namespace

void Install()
{
    static QPointer<InputRules> installed;
    if (installed || !qApp) { return; }
    installed = new InputRules(qApp);
    qApp->installEventFilter(installed);
    // Boxes made before now.
    for (QWidget *w : QApplication::allWidgets()) {
        if (isWheelBox(w) && w->focusPolicy() == Qt::WheelFocus) { w->setFocusPolicy(Qt::StrongFocus); }
    }
}

bool WheelChanges(const QWidget *box)
{
    if (!isWheelBox(box) || !focusedBox(box)) { return false; }
    // A date being typed is not stepped from the date the box held before the typing.
    if (auto *date = qobject_cast<const QDateEdit *>(box); date && QeDateTyping::IsUnfinished(date)) { return false; }
    return true;
}

} // namespace QeAppInput
