#include "platform/QeDateTyping.h"

#include "platform/MsgBox.h"
#include "platform/QeWindowActs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTimer>
#include <QValidator>
#include <QVector>

#include <algorithm>

namespace QeDateTyping {

namespace {

const char *kFilterName = "QeDateTypingFilter";

// One part of the box's text. The parts handled here are as wide in the text as in the display
// format ("MMM" is a three-letter name in the C locale), so a part's place in the format is its
// place in the text.
struct Part {
    QDateTimeEdit::Section section;
    int pos;
    int len;
};

QVector<Part> partsOf(const QString &format)
{
    QVector<Part> parts;
    int days = 0, months = 0, years = 0;
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        int n = 1;
        while (i + n < format.size() && format.at(i + n) == c) { ++n; }
        if (c == QLatin1Char('d') && n == 2) {
            parts.push_back({QDateTimeEdit::DaySection, i, 2});
            ++days;
        } else if (c == QLatin1Char('M') && (n == 2 || n == 3)) {
            parts.push_back({QDateTimeEdit::MonthSection, i, n});
            ++months;
        } else if (c == QLatin1Char('y') && n == 4) {
            parts.push_back({QDateTimeEdit::YearSection, i, 4});
            ++years;
        } else if (c.isLetter() || c == QLatin1Char('\'')) {
            return {};
        }
        i += n;
    }
    if (days != 1 || months != 1 || years != 1) { return {}; }
    return parts;
}

bool isEditingKey(int key)
{
    switch (key) {
    case Qt::Key_Backspace: case Qt::Key_Delete: case Qt::Key_Up: case Qt::Key_Down:
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta:
    case Qt::Key_CapsLock: case Qt::Key_NumLock:
        return true;
    default: return false;
    }
}

// The keys a box with an unfinished typed date takes itself: characters, the keys that move
// between its parts or empty them, Tab, Esc, and cut, copy and paste.
bool takesItself(const QKeyEvent *k)
{
    if (k->matches(QKeySequence::Paste) || k->matches(QKeySequence::Cut) || k->matches(QKeySequence::Copy)) {
        return true;
    }
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) { return false; }
    switch (k->key()) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Tab: case Qt::Key_Backtab: case Qt::Key_Escape:
        return true;
    default: break;
    }
    if (isEditingKey(k->key())) { return true; }
    const QString text = k->text();
    return text.size() == 1 && text.at(0).isPrint();
}

// Only one refusal is said at a time, and a box taking the focus back after its refusal does
// not make the box it takes it from refuse in turn.
bool s_messageOpen = false;
bool s_refocusing = false;

enum Blank { DayBlank = 1, MonthBlank = 2, YearBlank = 4 };

int blankOf(QDateTimeEdit::Section s)
{
    switch (s) {
    case QDateTimeEdit::DaySection: return DayBlank;
    case QDateTimeEdit::MonthSection: return MonthBlank;
    default: return YearBlank;
    }
}

QString longDate(const QDate &d) { return QLocale::c().toString(d, QStringLiteral("d MMMM yyyy")); }

class DateTyping : public Notifier {
public:
    DateTyping(QDateEdit *box, QLineEdit *edit)
        : Notifier(box), m_box(box), m_edit(edit), m_origin(box->date()), m_min(box->minimumDate()),
          m_max(box->maximumDate())
    {
        setObjectName(QLatin1String(kFilterName));
        QObject::connect(box, &QDateTimeEdit::dateChanged, this, [this] {
            if (m_applying) { return; }
            if (rangeChanged()) {
                // The program narrowed the range past the date being typed, and the box took
                // the nearest date the range holds, a date nobody gave: it goes back to the
                // date it held when the typing began, where the range still holds that.
                if (m_origin >= m_box->minimumDate() && m_origin <= m_box->maximumDate()) {
                    setValue(m_origin);
                } else {
                    m_told = QDate();
                }
                endTyping(true);
                return;
            }
            // The date was set from elsewhere (the program, the calendar, the arrow keys): the
            // window hears of it when the box is left, whatever it heard before.
            m_told = QDate();
            endTyping(false);
        });
    }

    bool unfinished()
    {
        sync();
        return m_unfinished;
    }

    // Back to the box's value, the typed date dropped.
    void drop() { endTyping(true); }

    QDateEdit *box() const { return m_box; }

    // True while the box, left unfinished, waits to say so.
    bool checkPending() const { return m_checkPosted; }

    // The refusal waiting for the box to be left is said by other means.
    void cancelCheck() { m_checkPosted = false; }

    // Says what is wrong with the unfinished date and takes the focus back.
    void refuseNow() { refuse(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A box being destroyed is a date box no more (its focus leaves it then).
        if (!qobject_cast<QDateEdit *>(static_cast<QObject *>(m_box))) { return false; }
        if (watched == m_edit) { return editEvent(event); }
        if (watched != m_box) { return false; }
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // While the typed date is unfinished the box takes its own keys, whatever shortcut
            // the window has for them. Every other key may act as a shortcut: one of the box's
            // window leaves the box first, as a click on its button does (QeWindowActs), so
            // Close closes, Save refuses the date once, and a key that moves to another box
            // has the date refused when the focus has moved; one of another window (the main
            // window's menus and keys over a list) acts and leaves the date as it is. A key
            // that no shortcut takes comes to the box, which refuses it.
            sync();
            if (!m_unfinished) { return false; }
            if (takesItself(static_cast<QKeyEvent *>(event))) {
                event->accept();
            } else {
                event->ignore();
            }
            return true;
        case QEvent::Paint:
            // The program may have changed the box's range meanwhile.
            sync();
            return false;
        case QEvent::Show:
            // The box shown again (its window brought back among others) shows its value
            // afresh: the typed date stays shown instead.
            sync();
            if (!m_unfinished) { return false; }
            keepTyped(event);
            return true;
        case QEvent::KeyPress:
            sync();
            return keyPress(static_cast<QKeyEvent *>(event));
        case QEvent::FocusIn:
            sync();
            if (!m_unfinished) {
                m_origin = m_box->date();
                return false;
            }
            keepTyped(event);
            return true;
        case QEvent::FocusOut: {
            sync();
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (!m_unfinished) {
                clearPending();
                if (reason != Qt::PopupFocusReason) {
                    m_origin = m_box->date();
                    // Once per date: the focus passing through the box again (a save handing it
                    // back, another window taken and left) tells the window nothing new.
                    if (m_box->date() != m_told) {
                        m_told = m_box->date();
                        emit Accepted(m_told);
                    }
                }
                return false;
            }
            // The box goes on showing what was typed. Leaving it for another box of the window
            // is refused once the focus has moved: no message opens while the focus is handed
            // over or the window is closing.
            keepTyped(event);
            // Another application or window taking the focus (one this window opened, another
            // list of the main window) is no leaving: the typed date waits for the user.
            if (!s_refocusing && QeWindowActs::LeavesWithinForm(m_box, static_cast<QFocusEvent *>(event))) {
                postCheck();
            } else if (!m_box->isVisible() && m_box->window()->isVisible()) {
                // Hidden with its list behind another: the focus handed on to another control
                // of its window comes back to it when the user returns there.
                focusBackOnReturn();
            }
            return true;
        }
        case QEvent::MouseButtonPress:
            // The calendar's button: a date picked there replaces the unfinished one.
            sync();
            clearPending();
            if (m_unfinished) { endTyping(true); }
            return false;
        default: return false;
        }
    }

private:
    bool editEvent(QEvent *event)
    {
        switch (event->type()) {
        case QEvent::Paint:
            // The program may have set the box's date meanwhile.
            sync();
            return false;
        case QEvent::MouseButtonPress:
            sync();
            clearPending();
            return false;
        case QEvent::MouseButtonRelease: {
            auto *m = static_cast<QMouseEvent *>(event);
            if (m->button() == Qt::MiddleButton) {
                // The selection pasted, where the system has one.
                if (QGuiApplication::clipboard()->supportsSelection()) { paste(QClipboard::Selection); }
                return true;
            }
            const QVector<Part> parts = partsOf(m_box->displayFormat());
            if (m->button() != Qt::LeftButton || parts.isEmpty() || m_edit->hasSelectedText()) { return false; }
            // A click selects the part clicked, as Tab selects a part: what is typed next replaces it.
            selectPart(parts, partAt(parts));
            return false;
        }
        case QEvent::ChildPolished:
            // The box's context menu, made for showing: its Paste pastes as the keys do, its Cut
            // and Delete empty the parts they cover as the Delete key does, and Undo and Redo,
            // which would put back texts the typing never checked, are not offered.
            if (auto *menu = qobject_cast<QMenu *>(static_cast<QChildEvent *>(event)->child())) {
                QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu] {
                    const QList<QAction *> actions = menu->actions();
                    for (qsizetype i = 0; i < actions.size(); ++i) {
                        QAction *a = actions[i];
                        if (QObject::disconnect(a, &QAction::triggered, m_edit, &QLineEdit::paste)
                            || QObject::disconnect(a, SIGNAL(triggered()), m_edit, SLOT(paste()))) {
                            QObject::connect(a, &QAction::triggered, this, [this] { paste(QClipboard::Clipboard); });
                            // The text box's Delete follows its Paste; it is tied to the box's
                            // inner editing, so every tie is undone.
                            if (i + 1 < actions.size() && !actions[i + 1]->isSeparator()) {
                                QAction *del = actions[i + 1];
                                QObject::disconnect(del, &QAction::triggered, nullptr, nullptr);
                                QObject::connect(del, &QAction::triggered, this, [this] { menuErase(false); });
                            }
                        } else if (QObject::disconnect(a, &QAction::triggered, m_edit, &QLineEdit::cut)
                                   || QObject::disconnect(a, SIGNAL(triggered()), m_edit, SLOT(cut()))) {
                            QObject::connect(a, &QAction::triggered, this, [this] { menuErase(true); });
                        } else if (QObject::disconnect(a, &QAction::triggered, m_edit, &QLineEdit::undo)
                                   || QObject::disconnect(a, SIGNAL(triggered()), m_edit, SLOT(undo()))
                                   || QObject::disconnect(a, &QAction::triggered, m_edit, &QLineEdit::redo)
                                   || QObject::disconnect(a, SIGNAL(triggered()), m_edit, SLOT(redo()))) {
                            a->setVisible(false);
                        }
                    }
                });
            }
            return false;
        default: return false;
        }
    }

    // The menu's Cut (copying the selection first) and Delete.
    void menuErase(bool copy)
    {
        const QVector<Part> parts = partsOf(m_box->displayFormat());
        if (m_box->isReadOnly() || parts.isEmpty()) { return; }
        if (copy && m_edit->hasSelectedText()) { QGuiApplication::clipboard()->setText(m_edit->selectedText()); }
        erase(parts);
    }

    // A pasted text is taken only as a whole date the box can hold, written in the box's own
    // form or one of the program's usual forms; anything else leaves the box as it was.
    void paste(QClipboard::Mode mode)
    {
        if (m_box->isReadOnly()) { return; }
        const QString text = QGuiApplication::clipboard()->text(mode).trimmed();
        QDate date;
        for (const QString &format : {m_box->displayFormat(), QStringLiteral("dd/MM/yyyy"), QStringLiteral("dd-MM-yyyy"),
                                      QStringLiteral("d/M/yyyy"), QStringLiteral("dd-MMM-yyyy")}) {
            date = QLocale::c().toDate(text, format);
            if (date.isValid()) { break; }
        }
        if (!date.isValid() || date < m_box->minimumDate() || date > m_box->maximumDate()) { return; }
        if (m_unfinished) {
            endTyping(true);
        } else {
            clearPending();
        }
        setValue(date);
        const QString shown = m_box->locale().toString(date, m_box->displayFormat());
        if (m_edit->text() != shown) { m_edit->setText(shown); }
    }

    bool keyPress(QKeyEvent *k)
    {
        if (k->matches(QKeySequence::Paste)) {
            paste(QClipboard::Clipboard);
            return true;
        }
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        // Tab and Shift+Tab leave the box, whatever part is selected; the box's own Tab would
        // walk through its parts first. Leaving an unfinished date is refused.
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)
            && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            clearPending();
            if (m_unfinished) {
                refuse();
            } else {
                leave(k->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier));
            }
            return true;
        }
        const QVector<Part> parts = partsOf(m_box->displayFormat());
        if (parts.isEmpty() || m_box->isReadOnly()) { return false; }
        const QString text = k->text();
        const QChar ch = text.size() == 1 ? text.at(0) : QChar();
        const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));

        if (plain && ch.isDigit() && ch.unicode() < 128) { return typed(parts, ch); }
        if (plain && ch.isLetter() && ch.unicode() < 128) {
            const int at = partAt(parts);
            if (parts[at].section == QDateTimeEdit::MonthSection && parts[at].len == 3) { return typed(parts, ch); }
        }
        // Any other character changes nothing: the box's own typing would put it over the
        // selected part, leaving a text that is no date while the box went on holding its date.
        // A separator (any mark or a space) ends a part waiting for a second digit or more
        // letters, as the digit or letters would: the next part is selected.
        if (plain && ch.isPrint()) {
            if (ch.isLetterOrNumber()) {
                clearPending();
            } else if (m_pendingPart >= 0 && (m_pendingDigit > 0 || !m_letters.isEmpty())) {
                const int next = m_pendingPart + 1;
                clearPending();
                if (next < parts.size()) { selectPart(parts, next); }
            }
            return true;
        }
        // Cut empties the parts it covers as Delete does, after copying them.
        if (k->matches(QKeySequence::Cut)) {
            menuErase(true);
            return true;
        }
        // Copy copies what is shown, a typed date too.
        if (m_unfinished && k->matches(QKeySequence::Copy)) {
            m_edit->copy();
            return true;
        }
        if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete) {
            erase(parts);
            return true;
        }
        if (mods == Qt::NoModifier && (k->key() == Qt::Key_Left || k->key() == Qt::Key_Right)) {
            clearPending();
            const int at = partAt(parts);
            const int to = std::clamp(at + (k->key() == Qt::Key_Right ? 1 : -1), 0, int(parts.size()) - 1);
            selectPart(parts, to);
            return true;
        }
        if (!m_unfinished) {
            clearPending();
            return false;
        }
        // Unfinished: moving between the parts works, every other way out is refused.
        // Esc leaves neither the box nor the entry window: it changes nothing, as it does there
        // while no date is being typed.
        if (isEditingKey(k->key()) || k->key() == Qt::Key_Escape) { return true; }
        refuse();
        return true;
    }

    // The focus goes to the next (or previous) control of the window's tab order that takes
    // the focus by Tab, as a Tab outside a date box moves it.
    void leave(bool back)
    {
        QWidget *scope = m_box;
        while (scope->parentWidget() && !scope->isWindow() && scope->windowType() != Qt::SubWindow) {
            scope = scope->parentWidget();
        }
        for (QWidget *w = m_box;;) {
            w = back ? w->previousInFocusChain() : w->nextInFocusChain();
            if (!w || w == m_box) { return; }
            if (scope->isAncestorOf(w) && !m_box->isAncestorOf(w) && w->isVisibleTo(scope) && w->isEnabled()
                && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
                // The focus frame shows, as after any Tab.
                w->window()->setAttribute(Qt::WA_KeyboardFocusChange);
                w->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
                return;
            }
        }
    }

    // The part the cursor or the selection is in; a cursor at a part's end belongs to it.
    int partAt(const QVector<Part> &parts) const
    {
        const int p = m_edit->hasSelectedText() ? m_edit->selectionStart() : m_edit->cursorPosition();
        for (int i = 0; i < parts.size(); ++i) {
            if (p >= parts[i].pos && p < parts[i].pos + parts[i].len) { return i; }
        }
        for (int i = 0; i < parts.size(); ++i) {
            if (p == parts[i].pos + parts[i].len) { return i; }
        }
        for (int i = 0; i < parts.size(); ++i) {
            if (p < parts[i].pos) { return i; }
        }
        return int(parts.size()) - 1;
    }

    void selectPart(const QVector<Part> &parts, int i)
    {
        if (m_unfinished) {
            const QSignalBlocker b(m_edit);
            m_edit->setSelection(parts[i].pos, parts[i].len);
        } else {
            m_box->setSelectedSection(parts[i].section);
        }
    }

    // Forgets the digits and letters waiting for more. A year of fewer than four digits stays
    // as typed until its part is typed into again.
    void clearPending()
    {
        m_pendingPart = -1;
        m_pendingDigit = -1;
        m_letters.clear();
    }

    // The typing is over without a whole typed date: the box holds its value and, with redraw,
    // shows it again.
    void endTyping(bool redraw)
    {
        clearPending();
        m_yearDigits.clear();
        m_blank = 0;
        const bool was = m_unfinished;
        leaveUnfinished();
        m_origin = m_box->date();
        if (redraw && was) {
            const QSignalBlocker b(m_edit);
            m_edit->setText(m_box->locale().toString(m_box->date(), m_box->displayFormat()));
        }
    }

    // A range the program set since the typing was last checked; the new range is taken.
    bool rangeChanged()
    {
        if (m_box->minimumDate() == m_min && m_box->maximumDate() == m_max) { return false; }
        m_min = m_box->minimumDate();
        m_max = m_box->maximumDate();
        return true;
    }

    // The box redraws itself from its value when the program sets its date (even to the date
    // it holds): what was typed is then gone, and so is the unfinished state. A new range
    // around the box's date leaves the box as it was: the typing ends here alike, and the box
    // shows its value again.
    void sync()
    {
        if (rangeChanged()) {
            endTyping(true);
            return;
        }
        if (m_unfinished && !m_restoring && m_edit->text() != m_shown) { endTyping(false); }
    }

    // The fields start from the box's value when the typing begins.
    void beginTyping()
    {
        if (m_unfinished) { return; }
        const QDate d = m_box->date();
        m_day = d.day();
        m_month = d.month();
        m_year = d.year();
        m_yearDigits.clear();
        m_blank = 0;
    }

    // Backspace and Delete empty the parts the selection touches, or the part the cursor is in.
    void erase(const QVector<Part> &parts)
    {
        clearPending();
        beginTyping();
        int first = -1;
        if (m_edit->hasSelectedText()) {
            const int from = m_edit->selectionStart();
            const int to = from + int(m_edit->selectedText().size());
            for (int i = 0; i < parts.size(); ++i) {
                if (parts[i].pos < to && from < parts[i].pos + parts[i].len) {
                    m_blank |= blankOf(parts[i].section);
                    if (first < 0) { first = i; }
                }
            }
        }
        if (first < 0) {
            first = partAt(parts);
            m_blank |= blankOf(parts[first].section);
        }
        if (m_blank & YearBlank) { m_yearDigits.clear(); }
        show(parts);
        selectPart(parts, first);
    }

    // One or two digits up to max; the first digit waits for a second while a second could follow.
    // Returns 0 when the digit only waits, else the number; complete tells whether the part is full.
    int twoDigits(int d, int max, bool &complete)
    {
        if (m_pendingDigit >= 0) {
            const int first = m_pendingDigit;
            m_pendingDigit = -1;
            if (first == 0 && d == 0) {
                m_pendingDigit = 0;
                return 0;
            }
            const int v = first * 10 + d;
            if (v <= max) {
                complete = true;
                return v;
            }
        }
        if (d == 0 || d * 10 <= max) {
            m_pendingDigit = d;
            complete = false;
            return d;
        }
        complete = true;
        return d;
    }

    bool typed(const QVector<Part> &parts, QChar ch)
    {
        const int at = partAt(parts);
        const Part &part = parts[at];
        if (at != m_pendingPart) {
            clearPending();
            m_pendingPart = at;
            // A part typed into afresh is replaced, a year begun before included.
            if (part.section == QDateTimeEdit::YearSection) { m_yearDigits.clear(); }
        }
        beginTyping();
        bool complete = false;
        if (part.section == QDateTimeEdit::DaySection) {
            if (!ch.isDigit()) { return true; }
            const int v = twoDigits(ch.digitValue(), 31, complete);
            if (v == 0) { return true; }
            m_day = v;
        } else if (part.section == QDateTimeEdit::MonthSection && ch.isDigit()) {
            m_letters.clear();
            const int v = twoDigits(ch.digitValue(), 12, complete);
            if (v == 0) { return true; }
            m_month = v;
        } else if (part.section == QDateTimeEdit::MonthSection) {
            const int v = monthByLetters(ch.toLower(), complete);
            if (v == 0) { return true; }
            m_month = v;
        } else {
            if (!ch.isDigit()) { return true; }
            m_blank &= ~YearBlank;
            m_yearDigits += ch;
            if (m_yearDigits.size() < 4) {
                show(parts);
                const QSignalBlocker b(m_edit);
                m_edit->setCursorPosition(part.pos + int(m_yearDigits.size()));
                return true;
            }
            // A year the box cannot hold is kept as typed; leaving it is refused naming the range.
            m_year = m_yearDigits.toInt();
            m_yearDigits.clear();
            complete = true;
        }
        m_blank &= ~blankOf(part.section);
        show(parts);
        selectPart(parts, complete ? std::min(at + 1, int(parts.size()) - 1) : at);
        return true;
    }

    // The month whose short name begins with the letters typed so far; several such months
    // give the first of them and wait for the next letter.
    int monthByLetters(QChar c, bool &complete)
    {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const QString wanted = attempt == 0 ? m_letters + c : QString(c);
            QVector<int> found;
            for (int m = 1; m <= 12; ++m) {
                if (QLocale::c().monthName(m, QLocale::ShortFormat).toLower().startsWith(wanted)) { found.push_back(m); }
            }
            if (!found.isEmpty()) {
                m_letters = wanted;
                complete = found.size() == 1;
                if (complete) { m_letters.clear(); }
                return found.first();
            }
        }
        m_letters.clear();
        return 0;
    }

    QString textOf(const QVector<Part> &parts) const
    {
        QString t = m_box->displayFormat();
        for (int i = int(parts.size()) - 1; i >= 0; --i) {
            const Part &p = parts[i];
            QString field;
            if (m_blank & blankOf(p.section)) {
                field = QString(p.len, QLatin1Char(' '));
            } else if (p.section == QDateTimeEdit::DaySection) {
                field = QStringLiteral("%1").arg(m_day, 2, 10, QLatin1Char('0'));
            } else if (p.section == QDateTimeEdit::MonthSection) {
                field = p.len == 3 ? QLocale::c().monthName(m_month, QLocale::ShortFormat)
                                   : QStringLiteral("%1").arg(m_month, 2, 10, QLatin1Char('0'));
            } else {
                field = m_yearDigits.isEmpty() ? QStringLiteral("%1").arg(m_year, 4, 10, QLatin1Char('0'))
                                               : m_yearDigits.leftJustified(4, QLatin1Char(' '));
            }
            t.replace(p.pos, p.len, field);
        }
        return t;
    }

    bool yearInRange() const
    {
        return m_year >= m_box->minimumDate().year() && m_year <= m_box->maximumDate().year();
    }

    // Shows the typed fields: a whole date the box can hold becomes the box's value; anything
    // else is shown as typed, in red, and the value is the date the box held when the typing
    // began.
    void show(const QVector<Part> &parts)
    {
        const QDate date(m_year, m_month, m_day);
        const bool whole = m_blank == 0 && m_yearDigits.isEmpty() && date.isValid()
                           && date >= m_box->minimumDate() && date <= m_box->maximumDate();
        const QString text = textOf(parts);
        if (whole) {
            leaveUnfinished();
            setValue(date);
            if (m_edit->text() != text) { m_edit->setText(text); }
            return;
        }
        if (!m_unfinished) {
            m_unfinished = true;
            // The box reads its text again when the cursor moves (a click, the menu's Select
            // All) and would make a date of what was typed (31 April becoming 30 April): it
            // hears nothing from the text while the typed date is unfinished.
            m_edit->blockSignals(true);
            m_savedText = m_edit->palette().color(QPalette::Text);
            QPalette p = m_edit->palette();
            p.setColor(QPalette::Text, QColor(192, 0, 0));
            m_edit->setPalette(p);
        }
        setValue(m_origin);
        showTyped(text);
    }

    void setValue(const QDate &date)
    {
        if (m_box->date() == date) { return; }
        const QScopedValueRollback<bool> applying(m_applying, true);
        m_box->setDate(date);
    }

    // Puts the typed text in the box without the box's own reading of it: the box would make a
    // date of it (31 April becoming 30 April) and take that as its value.
    void showTyped(const QString &text)
    {
        m_shown = text;
        const QSignalBlocker b(m_edit);
        const QValidator *v = m_edit->validator();
        m_edit->setValidator(nullptr);
        m_edit->setText(text);
        m_edit->setValidator(v);
    }

    // Lets the box take a focus change its own way (it redraws itself from its value then),
    // without its text being read as a date, and puts what was typed back.
    void keepTyped(QEvent *event)
    {
        const int start = m_edit->selectionStart();
        const int length = int(m_edit->selectedText().size());
        const int cursor = m_edit->cursorPosition();
        {
            const QScopedValueRollback<bool> restoring(m_restoring, true);
            const QSignalBlocker b(m_edit);
            const QValidator *v = m_edit->validator();
            m_edit->setValidator(nullptr);
            const auto validatorBack = qScopeGuard([this, v] { m_edit->setValidator(v); });
            static_cast<QObject *>(m_box)->event(event);
        }
        if (!m_unfinished) {
            // The typing ended meanwhile: the box shows its value and hears its text again.
            m_edit->blockSignals(false);
            return;
        }
        showTyped(m_shown);
        const QSignalBlocker b(m_edit);
        if (length > 0) {
            m_edit->setSelection(start, length);
        } else {
            m_edit->setCursorPosition(cursor);
        }
    }

    void leaveUnfinished()
    {
        if (!m_unfinished) { return; }
        m_unfinished = false;
        m_edit->blockSignals(false);
        QPalette p = m_edit->palette();
        p.setColor(QPalette::Text, m_savedText);
        m_edit->setPalette(p);
    }

    QString problem() const
    {
        static const char *names[] = {"day", "month", "year"};
        for (int i = 0; i < 3; ++i) {
            if (m_blank & (1 << i)) {
                return QStringLiteral("The %1 is missing: type the %1%2.")
                    .arg(QLatin1String(names[i]), i == 2 ? QStringLiteral(" in four digits") : QString());
            }
        }
        if (!m_yearDigits.isEmpty()) {
            return QStringLiteral("The year \"%1\" is not complete: type the year in four digits.").arg(m_yearDigits);
        }
        const QString range = QStringLiteral("type a date from %1 to %2.")
                                  .arg(longDate(m_box->minimumDate()), longDate(m_box->maximumDate()));
        if (!yearInRange()) {
            return QStringLiteral("The year %1 is outside the dates this box takes: ")
                       .arg(m_year, 4, 10, QLatin1Char('0')) + range;
        }
        const QDate date(m_year, m_month, m_day);
        if (date.isValid()) {
            return longDate(date) + QStringLiteral(" is outside the dates this box takes: ") + range;
        }
        const QDate first(m_year, m_month, 1);
        const QString month = QLocale::c().monthName(m_month) + QLatin1Char(' ') + QString::number(m_year);
        return QStringLiteral("There is no %1 %2: %2 has %3 days. Correct the day or the month.")
            .arg(m_day)
            .arg(month)
            .arg(first.daysInMonth());
    }

    // Selects the part to correct: an empty part, the year being typed (the cursor after its
    // digits, so that more digits go on), a year out of range, or else the day.
    void selectFault()
    {
        const QVector<Part> parts = partsOf(m_box->displayFormat());
        if (!m_unfinished || parts.isEmpty()) { return; }
        clearPending();
        const auto find = [&](QDateTimeEdit::Section s) {
            for (int i = 0; i < parts.size(); ++i) {
                if (parts[i].section == s) { return i; }
            }
            return 0;
        };
        int at = find(QDateTimeEdit::DaySection);
        for (const Part &p : parts) {
            if (m_blank & blankOf(p.section)) {
                at = find(p.section);
                break;
            }
        }
        const int year = find(QDateTimeEdit::YearSection);
        if (m_blank == 0 && !m_yearDigits.isEmpty()) {
            m_pendingPart = year;
            const QSignalBlocker b(m_edit);
            m_edit->setCursorPosition(parts[year].pos + int(m_yearDigits.size()));
            return;
        }
        if (m_blank == 0 && !yearInRange()) { at = year; }
        selectPart(parts, at);
    }

    // The next time the focus comes to another control of the box's window while the box is
    // shown and still unfinished, it goes on to the box.
    void focusBackOnReturn()
    {
        if (m_focusBack) { return; }
        m_focusBack = QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            if (!m_unfinished) {
                QObject::disconnect(m_focusBack);
                return;
            }
            if (!now || now == m_box || !m_box->isVisible() || QeWindowActs::FormOf(now) != QeWindowActs::FormOf(m_box)) {
                return;
            }
            QObject::disconnect(m_focusBack);
            // Not inside the change of focus itself.
            QTimer::singleShot(0, this, [this] {
                if (!m_unfinished || !m_box->isVisible()) { return; }
                const QScopedValueRollback<bool> refocusing(s_refocusing, true);
                m_box->setFocus(Qt::OtherFocusReason);
            });
        });
    }

    // Leaving by another box or button: once the focus has moved, the box, if still unfinished,
    // says so and takes the focus back. A closed window or a box the user went back to hears
    // nothing.
    void postCheck()
    {
        if (m_checkPosted) { return; }
        m_checkPosted = true;
        QTimer::singleShot(0, this, [this] {
            if (!m_checkPosted) { return; }   // said meanwhile by other means
            m_checkPosted = false;
            sync();
            if (!m_unfinished || !m_box->isVisible() || m_box->hasFocus() || s_messageOpen) { return; }
            refuse();
        });
    }

    // The unfinished date may not be left: the user is told what is wrong, and the box keeps
    // (or takes back) the focus with the wrong part selected.
    void refuse()
    {
        if (s_messageOpen) { return; }
        const QPointer<DateTyping> self(this);
        {
            const QScopedValueRollback<bool> messageOpen(s_messageOpen, true);
            vb::MsgBox(problem(), vb::vbExclamation);
        }
        if (!self) { return; }
        sync();
        if (!m_unfinished || !m_box->isVisible()) { return; }
        if (!m_box->hasFocus()) {
            const QScopedValueRollback<bool> refocusing(s_refocusing, true);
            m_box->setFocus(Qt::OtherFocusReason);
        }
        selectFault();
    }

    QDateEdit *m_box;
    QLineEdit *m_edit;
    QDate m_origin;            // the value when the typing began
    QDate m_told;              // the date the window was last told of
    QDate m_min, m_max;        // the range the typing is checked against
    int m_day = 1;
    int m_month = 1;
    int m_year = 2000;
    QString m_yearDigits;      // a year being typed, fewer than four digits so far
    int m_blank = 0;           // the parts emptied (Blank flags)
    int m_pendingPart = -1;    // the part the waiting digits or letters belong to
    int m_pendingDigit = -1;   // a first digit waiting for a second
    QString m_letters;         // a month name's first letters typed so far
    bool m_unfinished = false;
    bool m_applying = false;
    bool m_restoring = false;
    bool m_checkPosted = false;
    QMetaObject::Connection m_focusBack;   // waiting to give the box back its focus
    QString m_shown;           // the typed text shown while unfinished
    QColor m_savedText;
};

DateTyping *filterOf(const QDateEdit *box)
{
    return box ? box->findChild<DateTyping *>(QLatin1String(kFilterName), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

void Apply(QDateEdit *box)
{
    if (!box || filterOf(box)) { return; }
    auto *edit = box->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
    if (!edit) { return; }
    auto *f = new DateTyping(box, edit);
    box->installEventFilter(f);
    edit->installEventFilter(f);
}

Notifier *NotifierOf(QDateEdit *box) { return filterOf(box); }

bool IsUnfinished(const QDateEdit *box)
{
    DateTyping *f = filterOf(box);
    return f && f->unfinished();
}

void Drop(QDateEdit *box)
{
    if (DateTyping *f = filterOf(box)) { f->drop(); }
}

bool RefuseUnfinished(QWidget *window)
{
    if (!window) { return false; }
    // The window's date boxes in the order the focus goes through them.
    QVector<DateTyping *> boxes;
    const auto take = [&](QWidget *w) {
        auto *box = qobject_cast<QDateEdit *>(w);
        DateTyping *f = box && window->isAncestorOf(box) ? filterOf(box) : nullptr;
        if (f && !boxes.contains(f) && box->isVisible() && box->isEnabled() && f->unfinished()) { boxes.push_back(f); }
    };
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) { take(w); }
    for (QDateEdit *box : window->findChildren<QDateEdit *>()) { take(box); }
    if (boxes.isEmpty()) { return false; }
    // The box being typed into, else the box just left, else the first.
    DateTyping *said = boxes.first();
    for (DateTyping *f : boxes) {
        if (f->checkPending()) { said = f; }
    }
    for (DateTyping *f : boxes) {
        if (f->box()->hasFocus()) { said = f; }
    }
    // One message: none waits to follow it, and none is added to one on the screen.
    for (DateTyping *f : boxes) { f->cancelCheck(); }
    if (!s_messageOpen) { said->refuseNow(); }
    return true;
}

} // namespace QeDateTyping
