#include "platform/QeEntryHabits.h"

#include "platform/MsgBox.h"
#include "platform/QeCellEdits.h"
#include "platform/QeFigure.h"
#include "platform/QeFigureBoxes.h"
#include "platform/QeWindowActs.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QTimer>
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
            // A box that keeps a figure rule takes the grouping commas too; where they may go
            // is the rule's to say.
            if (code == ',' && KeepsFigure(qobject_cast<QLineEdit *>(m_control))) { ok = true; }
        }
        if (!ok) { Beep(); }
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
        if (!m_box->isUndoAvailable()) { return state; }
        Beep();
        return Invalid;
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

const char *kFigureCheckName = "QeEntryHabitsFigureCheck";

// A box's figure rule while it is typed: a change that leaves a text no figure can have is
// refused with a beep; an unfinished or out-of-range text stands until the box is left.
class FigureKeeper : public QValidator {
public:
    // `finishedElsewhere`: the box's owner checks the finished figure (a grid's cell), so an
    // unfinished one is no reason for the box to hold back its text.
    FigureKeeper(QLineEdit *box, QeFigure::Rule rule, const QValidator *before, bool finishedElsewhere = false)
        : QValidator(box), m_box(box), m_rule(std::move(rule)), m_before(before), m_finishedElsewhere(finishedElsewhere)
    {
    }

    const QeFigure::Rule &rule() const { return m_rule; }
    const QValidator *before() const { return m_before; }

    State validate(QString &input, int &pos) const override
    {
        if (m_before && m_before->validate(input, pos) == Invalid) { return Invalid; }
        switch (QeFigure::Judge(input, m_rule)) {
        case QeFigure::State::Acceptable: return Acceptable;
        case QeFigure::State::Intermediate: return m_finishedElsewhere ? Acceptable : Intermediate;
        case QeFigure::State::Invalid: break;
        }
        // A minus the box already holds (a stored negative figure) stays while the rest is
        // edited, below the rule's range until the box is left; a new one is refused.
        const QLatin1Char minus('-');
        if (input.startsWith(minus) && m_box->property("qeStoredMinus").toBool()
            && QeFigure::Judge(input.mid(1), m_rule) != QeFigure::State::Invalid) {
            return m_finishedElsewhere ? Acceptable : Intermediate;
        }
        // A text set from code stands as given (see RuleKeeper).
        if (!m_box->isUndoAvailable()) { return m_finishedElsewhere ? Acceptable : Intermediate; }
        Beep();
        // A figure past the rule's largest is refused whole, and the limit is named once the
        // change is over; a character no figure has, a decimal too many or a minus is refused
        // with the beep alone. After the message the box's figure is selected, as after every
        // other refusal, so that the next keys replace it rather than being refused in turn.
        if (QeFigure::BeyondLargest(input, m_rule) && !m_limitToBeSaid) {
            // Said once for the keys that reach the box before the message shows.
            m_limitToBeSaid = true;
            const QString said = QeFigure::Refusal(input, m_rule);
            QPointer<const FigureKeeper> self(this);
            QPointer<QLineEdit> box(m_box);
            QTimer::singleShot(0, const_cast<FigureKeeper *>(this), [self, box, said] {
                if (!self) { return; }
                self->m_limitToBeSaid = false;
                vb::MsgBox(said, vb::vbExclamation);
                if (box) { box->selectAll(); }
            });
        }
        return Invalid;
    }

private:
    QLineEdit *const m_box;
    QeFigure::Rule m_rule;
    QPointer<const QValidator> m_before;
    bool m_finishedElsewhere;
    mutable bool m_limitToBeSaid = false;
};

// Checks the box's figure when the box is left for another control of its window: a figure
// the user changed that the rule does not take gives the box back the figure it held before,
// and the message naming the limit follows once the focus has moved. Another application or
// window taking the focus leaves the figure being typed as it is.
class FigureCheck : public QObject {
public:
    explicit FigureCheck(QLineEdit *box) : QObject(box), m_box(box)
    {
        setObjectName(QLatin1String(kFigureCheckName));
        m_earlier = box->text();
        box->installEventFilter(this);
        // A text the program puts in is the earlier figure from then on.
        connect(box, &QLineEdit::textChanged, this, [this] {
            if (!m_box->isUndoAvailable()) {
                m_earlier = m_box->text();
                m_box->setProperty("qeStoredMinus", m_earlier.startsWith(QLatin1Char('-')));
            }
        });
    }

    // The refusal of the box's figure as the user typed it; empty when it stands.
    QString refusal() const
    {
        auto *keeper = dynamic_cast<const FigureKeeper *>(m_box->validator());
        if (!keeper || !m_box->isUndoAvailable()) { return QString(); }
        return QeFigure::Refusal(m_box->text(), keeper->rule());
    }

    // The earlier figure back, all of it selected, so that the next keys replace it.
    void restore()
    {
        m_box->setText(m_earlier);
        m_box->selectAll();
    }

    // What is being typed goes, with no word said.
    void drop()
    {
        m_pending.clear();
        if (m_box->isUndoAvailable()) { restore(); }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A box being destroyed is no QLineEdit any more (its focus goes as it goes).
        if (watched != m_box || event->type() != QEvent::FocusOut || !qobject_cast<QLineEdit *>(watched)) { return false; }
        if (!QeWindowActs::LeavesWithinForm(m_box, static_cast<QFocusEvent *>(event))) { return false; }
        const QString said = refusal();
        if (said.isEmpty()) {
            if (m_box->isUndoAvailable()) { m_earlier = m_box->text(); }
            return false;
        }
        // The earlier figure comes back before anything else reads the box.
        restore();
        // The ways of leaving a box that the program sees coming (Tab, Enter, a click, a
        // window's key) refuse before the focus moves (RefuseLeaving); the focus moved by other
        // means comes back once it has moved. No message box inside a focus change: it is shown
        // then, unless the action the leaving led to shows it first.
        m_pending = said;
        QTimer::singleShot(0, this, [this] { showPending(); });
        return false;
    }

public:
    // Shows the refusal waiting since the box was left, once, and gives the box the focus back
    // with its figure selected; false when none waits. A closed window says nothing.
    bool showPending()
    {
        if (m_pending.isEmpty()) { return false; }
        const QString said = m_pending;
        m_pending.clear();
        if (!m_box->window()->isVisible()) { return true; }
        vb::MsgBox(said, vb::vbExclamation);
        focusBack();
        return true;
    }

    // Refuses the figure the user typed when its rule does not take it: the earlier figure
    // back, the message, and the focus in the box with the figure selected. False when the
    // figure stands and no refusal waits.
    bool refuseNow()
    {
        const QString said = refusal();
        if (said.isEmpty()) { return showPending(); }
        m_pending.clear();
        restore();
        vb::MsgBox(said, vb::vbExclamation);
        focusBack();
        return true;
    }

    void focusBack()
    {
        if (!m_box->isVisible() || !m_box->isEnabled()) { return; }
        m_box->setFocus(Qt::OtherFocusReason);
        m_box->selectAll();
    }

private:
    QLineEdit *m_box;
    QString m_earlier;
    QString m_pending;
};

FigureCheck *figureCheckOf(const QLineEdit *box)
{
    return box ? box->findChild<FigureCheck *>(QLatin1String(kFigureCheckName), Qt::FindDirectChildrenOnly) : nullptr;
}

// Gives a text box the figure rule with the digits-and-point habit and takes it away again
// when the habit goes.
void keepFigureByHabit(QWidget *control, bool keep)
{
    auto *box = qobject_cast<QLineEdit *>(control);
    if (!box) { return; }
    // A box given a figure rule of its own keeps that one.
    if (KeepsFigure(box)) { return; }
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
    if (RefuseLeaving(from)) { return from; }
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

bool KeepsRule(const QLineEdit *box)
{
    return box && (dynamic_cast<const RuleKeeper *>(box->validator()) || KeepsFigure(box));
}

void KeepFigure(QLineEdit *box, const QeFigure::Rule &rule)
{
    if (!box) { return; }
    const QValidator *before = box->validator();
    // The habit's plain figure rule gives way to this one.
    if (auto *habit = dynamic_cast<const RuleKeeper *>(before); habit && habit->objectName() == QLatin1String(kFigureName)) {
        before = habit->before();
    } else if (auto *figure = dynamic_cast<const FigureKeeper *>(before)) {
        before = figure->before();
    }
    // The rule limits the figure: a length would cut it (the grouping commas count for nothing).
    box->setMaxLength(32767);
    box->setValidator(new FigureKeeper(box, rule, before));
    QeFigureBoxes::FitTyped(box, rule);   // wide enough for the largest figure the rule takes
    if (!figureCheckOf(box)) { new FigureCheck(box); }
    QeWindowActs::Install();
}

void KeepFigureTyping(QLineEdit *box, const QeFigure::Rule &rule)
{
    if (!box) { return; }
    box->setMaxLength(32767);
    box->setValidator(new FigureKeeper(box, rule, box->validator(), true));
}

bool ShowPendingRefusal(QLineEdit *box)
{
    FigureCheck *check = figureCheckOf(box);
    return check && KeepsFigure(box) && check->showPending();
}

bool RefuseLeaving(QWidget *control)
{
    auto *box = qobject_cast<QLineEdit *>(control);
    FigureCheck *check = figureCheckOf(box);
    return check && KeepsFigure(box) && check->refuseNow();
}

void DropFigure(QLineEdit *box)
{
    if (FigureCheck *check = figureCheckOf(box); check && KeepsFigure(box)) { check->drop(); }
}

bool KeepsFigure(const QLineEdit *box) { return box && dynamic_cast<const FigureKeeper *>(box->validator()); }

bool RefuseFigures(QWidget *window)
{
    if (!window) { return false; }
    // A grid's cell still being typed is committed first; a figure refused there, now or as
    // the cell was left, stops the save.
    for (QeCellEdits *grid : QeCellEdits::In(window)) {
        if (grid->ShowPendingRefusal()) { return true; }
    }
    if (!QeCellEdits::FinishEditsOf(window)) { return true; }
    for (QLineEdit *box : window->findChildren<QLineEdit *>()) {
        if (RefuseLeaving(box)) { return true; }
    }
    return false;
}

namespace {
int g_beeps = 0;
}

void Beep()
{
    ++g_beeps;
    QApplication::beep();
}

int BeepCount() { return g_beeps; }

} // namespace QeEntryHabits
