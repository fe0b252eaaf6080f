#include "platform/QeEntryHabits.h"

#include "core/basQeGlobal.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPalette>
#include <QWidget>

#include <algorithm>

namespace QeEntryHabits {

namespace {

const char *kFilterName = "QeEntryHabitsFilter";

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
        const QString text = k->text();
        if (text.size() != 1) { return false; }
        int code = text.at(0).unicode();
        if (code < 32 && code != 8) { return false; }   // shortcuts and other control keys
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) { return false; }
        bool ok = false;
        if (filters & AlphaNumeric) {
            ok = basQeGlobal::IsAlphaNumericKey(code);
        } else {
            ok = basQeGlobal::IsNumericKey(code, (filters & DigitsAndPoint) != 0, false);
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

// Typed month numbers in a month-name section of a date box; the first digit of a two-digit
// month ("0", or "1" that may become 10 to 12) waits for the second.
class MonthNumberFilter : public QObject {
public:
    explicit MonthNumberFilter(QDateEdit *box) : QObject(box), m_box(box) { setObjectName(QLatin1String(kMonthFilterName)); }
    static constexpr const char *kMonthFilterName = "QeMonthNumberFilter";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_box) { return false; }
        switch (event->type()) {
        case QEvent::FocusOut:
        case QEvent::MouseButtonPress: m_pending = -1; return false;
        case QEvent::KeyPress: break;
        default: return false;
        }
        auto *k = static_cast<QKeyEvent *>(event);
        const QString text = k->text();
        const bool digit = text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9')
                           && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (!digit || m_box->isReadOnly() || m_box->currentSection() != QDateTimeEdit::MonthSection
            || !m_box->displayFormat().contains(QLatin1String("MMM"))) {
            m_pending = -1;
            return false;
        }
        const int d = text.at(0).digitValue();
        int month = 0;
        bool complete = true;
        if (m_pending == 0 && d >= 1) {
            month = d;
        } else if (m_pending == 1 && d <= 2) {
            month = 10 + d;
        } else if (d == 0) {
            m_pending = 0;
            return true;
        } else if (d == 1) {
            month = 1;
            complete = false;
        } else {
            month = d;
        }
        m_pending = complete ? -1 : d;
        const QDate was = m_box->date();
        const QDate first(was.year(), month, 1);
        m_box->setDate(QDate(was.year(), month, std::min(was.day(), first.daysInMonth())));
        const int next = m_box->currentSectionIndex() + 1;
        if (complete && next < m_box->sectionCount()) {
            m_box->setSelectedSection(m_box->sectionAt(next));
        } else {
            m_box->setSelectedSection(QDateTimeEdit::MonthSection);
        }
        return true;
    }

private:
    QDateEdit *m_box;
    int m_pending = -1;
};

bool canTakeFocus(QWidget *w)
{
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
           && !w->focusProxy();
}

} // namespace

void Apply(QWidget *control, int habits)
{
    if (!control) { return; }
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

void AcceptMonthNumbers(QDateEdit *box)
{
    if (!box || box->findChild<MonthNumberFilter *>(QLatin1String(MonthNumberFilter::kMonthFilterName),
                                                    Qt::FindDirectChildrenOnly)) {
        return;
    }
    box->installEventFilter(new MonthNumberFilter(box));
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

} // namespace QeEntryHabits
