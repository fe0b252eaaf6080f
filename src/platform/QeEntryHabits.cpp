#include "platform/QeEntryHabits.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QValidator>
#include <QWidget>

#include <utility>

namespace QeEntryHabits {

namespace {

const char *kFilterName = "QeEntryHabitsFilter";
// The figure rule the digits-and-point habit gives a text box.
const char *kFigureName = "QeEntryHabitsFigure";

class HabitFilter : public QObject {
public:
    HabitFilter(QWidget *control, int habits) : QObject(control), m_control(control), m_habits(habits)
    {
        setObjectName(QLatin1String(kFilterName));
    }
    void setHabits(int habits) { m_habits = habits; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_control) { return false; }
        switch (event->type()) {
        case QEvent::KeyPress: return keyPress(static_cast<QKeyEvent *>(event));
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // A combo's own list opening and closing is no change of focus.
            if (static_cast<QFocusEvent *>(event)->reason() == Qt::PopupFocusReason) { return false; }
            break;
        default: break;
        }
        switch (event->type()) {
        case QEvent::FocusIn:
            if (m_habits & FocusColour) { PaintFocused(m_control, true); }
            if (m_habits & CheckFocusColour) { paintCheck(true); }
            break;
        case QEvent::FocusOut:
            if (m_habits & FocusColour) { PaintFocused(m_control, false); }
            if (m_habits & CheckFocusColour) { paintCheck(false); }
            break;
        default: break;
        }
        return false;
    }

private:
    bool keyPress(QKeyEvent *k)
    {
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (enter && (m_habits & EnterPresses)) {
            // A held key presses once.
            if (auto *b = qobject_cast<QAbstractButton *>(m_control); b && !k->isAutoRepeat()) { b->click(); }
            return true;
        }
        if (enter) {
            if (!(m_habits & EnterMovesOn)) { return false; }
            // A combo whose list is open takes the Enter for its choice.
            if (auto *c = qobject_cast<QComboBox *>(m_control); c && c->view() && c->view()->isVisible()) {
                return false;
            }
            FocusNext(m_control);
            return true;
        }
        const int filters = m_habits & (Digits | DigitsAndPoint | AlphaNumeric);
        if (!filters) { return false; }
        // Only a key that types a character is judged: Delete (text U+007F on X11), Backspace,
        // the moving keys and shortcuts edit or act rather than type, and all pass.
        if (!TypesCharacter(k)) { return false; }
        int code = k->text().at(0).unicode();
        bool ok = false;
        if (filters & AlphaNumeric) {
            ok = IsAlphaNumericKey(code);
        } else {
            ok = IsNumericKey(code, (filters & DigitsAndPoint) != 0, false);
        }
        return !ok;   // a refused key is dropped
    }

    void paintCheck(bool focused)
    {
        QPalette p = m_control->palette();
        p.setColor(QPalette::WindowText, focused ? QColor(255, 0, 255) : QColor(Qt::black));
        p.setColor(QPalette::ButtonText, focused ? QColor(255, 0, 255) : QColor(Qt::black));
        m_control->setPalette(p);
    }

    QWidget *m_control;
    int m_habits;
};

// Refuses every change of the user's that breaks the rule; the box's own line control undoes
// such a change.
class RuleKeeper : public QValidator {
public:
    RuleKeeper(QLineEdit *box, std::function<bool(const QString &)> rule)
        : QValidator(box), m_box(box), m_rule(std::move(rule)), m_before(box->validator())
    {
    }

    const QValidator *before() const { return m_before; }

    State validate(QString &input, int &pos) const override
    {
        State state = Acceptable;
        if (m_before) {
            state = m_before->validate(input, pos);
            if (state == Invalid) { return state; }
        }
        if (!m_rule || m_rule(input)) { return state; }
        // setText empties the undo history and each change of the user's adds to it: a text
        // the box holds with no change of the user's since was put there by code. Taking it as
        // valid also makes the box undo the user's first change to it that breaks the rule.
        return m_box->isUndoAvailable() ? Invalid : state;
    }

    void fixup(QString &input) const override
    {
        if (m_before) { m_before->fixup(input); }
    }

private:
    const QLineEdit *m_box;
    std::function<bool(const QString &)> m_rule;
    QPointer<const QValidator> m_before;
};

// Gives a text box the figure rule with the digits-and-point habit and takes it away again
// when the habit goes.
void keepFigureByHabit(QWidget *control, bool keep)
{
    auto *box = qobject_cast<QLineEdit *>(control);
    if (!box) { return; }
    auto *kept = static_cast<RuleKeeper *>(
        box->findChild<QValidator *>(QLatin1String(kFigureName), Qt::FindDirectChildrenOnly));
    if (keep && !kept) {
        kept = new RuleKeeper(box, IsFigure);
        kept->setObjectName(QLatin1String(kFigureName));
        box->setValidator(kept);
    } else if (!keep && kept && box->validator() == kept) {
        box->setValidator(kept->before());
        delete kept;
    }
}

bool canTakeFocus(QWidget *w)
{
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
           && !w->focusProxy();
}

} // namespace

void Apply(QWidget *control, int habits)
{
    if (!control) { return; }
    keepFigureByHabit(control, (habits & DigitsAndPoint) != 0);
    auto *existing = control->findChild<HabitFilter *>(QLatin1String(kFilterName), Qt::FindDirectChildrenOnly);
    if (existing) {
        existing->setHabits(habits);
        return;
    }
    control->installEventFilter(new HabitFilter(control, habits));
}

QWidget *FocusNext(QWidget *from)
{
    if (!from) { return nullptr; }
    QWidget *window = from->window();
    QWidget *w = from->nextInFocusChain();
    while (w && w != from) {
        if (window->isAncestorOf(w) && canTakeFocus(w)) {
            // Qt counts a move as keyboard navigation only inside a Tab key's own event; the
            // focus frame follows this window attribute.
            window->setAttribute(Qt::WA_KeyboardFocusChange);
            w->setFocus(Qt::TabFocusReason);
            w->update();
            return w;
        }
        w = w->nextInFocusChain();
    }
    return from;
}

void PaintFocused(QWidget *control, bool focused)
{
    if (!control) { return; }
    const QColor c = focused ? QColor(191, 191, 191) : QColor(Qt::white);
    QPalette p = control->palette();
    p.setColor(QPalette::Base, c);
    if (qobject_cast<QComboBox *>(control)) { p.setColor(QPalette::Button, c); }
    control->setPalette(p);
}

bool TypesCharacter(const QKeyEvent *key)
{
    const QString text = key->text();
    if (text.size() != 1 || text.at(0).category() == QChar::Other_Control) { return false; }
    return !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

bool IsNumericKey(int keyCode, bool allowPoint, bool allowMinus)
{
    if (keyCode == 8 || (keyCode >= 48 && keyCode <= 57)) { return true; }
    if (keyCode == 46) { return allowPoint; }
    if (keyCode == 45) { return allowMinus; }
    return false;
}

bool IsAlphaNumericKey(int &keyCode)
{
    const int k = keyCode;
    if (k == 8 || k == 32 || (k >= 48 && k <= 57) || (k >= 65 && k <= 90) || (k >= 97 && k <= 122)) {
        return true;
    }
    keyCode = 0;
    return false;
}

bool IsFigure(const QString &text)
{
    bool point = false;
    for (const QChar c : text) {
        const int code = c.unicode();
        // Backspace is a key the filter lets through, not a character of a figure.
        if (code == 8 || !IsNumericKey(code, true, false)) { return false; }
        if (c == QLatin1Char('.')) {
            if (point) { return false; }
            point = true;
        }
    }
    return true;
}

void KeepText(QLineEdit *box, std::function<bool(const QString &)> rule)
{
    if (!box) { return; }
    box->setValidator(new RuleKeeper(box, std::move(rule)));
}

void KeepFigure(QLineEdit *box) { KeepText(box, IsFigure); }

bool KeepsRule(const QLineEdit *box) { return box && dynamic_cast<const RuleKeeper *>(box->validator()); }

} // namespace QeEntryHabits
