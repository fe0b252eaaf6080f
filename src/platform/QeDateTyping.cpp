#include "platform/QeDateTyping.h"

#include "platform/MsgBox.h"

#include <QDateEdit>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPalette>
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

class DateTyping : public QObject {
public:
    DateTyping(QDateEdit *box, QLineEdit *edit) : QObject(box), m_box(box), m_edit(edit)
    {
        setObjectName(QLatin1String(kFilterName));
        QObject::connect(box, &QDateTimeEdit::dateChanged, this, [this] {
            if (m_applying) { return; }
            // The date was set from elsewhere (the program, the calendar, the arrow keys).
            clearPending(false);
            leaveUnfinished();
        });
    }

    bool unfinished() const { return m_unfinished; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_edit) { return editEvent(event); }
        if (watched != m_box) { return false; }
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // While the typed date is unfinished no shortcut may act on the box's value: the
            // key comes to the box, which refuses it.
            if (m_unfinished) {
                event->accept();
                return true;
            }
            return false;
        case QEvent::KeyPress: return keyPress(static_cast<QKeyEvent *>(event));
        case QEvent::FocusOut: {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) { return false; }
            if (!m_unfinished) {
                clearPending();
                return false;
            }
            refuse();
            return true;
        }
        case QEvent::MouseButtonPress:
            // The calendar's button: a date picked there replaces the unfinished one.
            clearPending();
            if (m_unfinished) { showValue(); }
            return false;
        default: return false;
        }
    }

private:
    bool editEvent(QEvent *event)
    {
        if (event->type() == QEvent::MouseButtonPress) {
            clearPending();
            return false;
        }
        if (event->type() != QEvent::MouseButtonRelease) { return false; }
        auto *m = static_cast<QMouseEvent *>(event);
        const QVector<Part> parts = partsOf(m_box->displayFormat());
        if (m->button() != Qt::LeftButton || parts.isEmpty() || m_edit->hasSelectedText()) { return false; }
        // A click selects the part clicked, as Tab selects a part: what is typed next replaces it.
        selectPart(parts, partAt(parts));
        return false;
    }

    bool keyPress(QKeyEvent *k)
    {
        const QVector<Part> parts = partsOf(m_box->displayFormat());
        if (parts.isEmpty() || m_box->isReadOnly()) { return false; }
        const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
        const QString text = k->text();
        const QChar ch = text.size() == 1 ? text.at(0) : QChar();
        const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));

        if (plain && ch.isDigit() && ch.unicode() < 128) { return typed(parts, ch); }
        if (plain && ch.isLetter() && ch.unicode() < 128) {
            const int at = partAt(parts);
            if (parts[at].section == QDateTimeEdit::MonthSection && parts[at].len == 3) { return typed(parts, ch); }
            clearPending();
            return m_unfinished;   // Qt's own typing would take the text in again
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
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            clearPending();
            const int at = partAt(parts) + (k->key() == Qt::Key_Tab && !(mods & Qt::ShiftModifier) ? 1 : -1);
            if (at >= 0 && at < parts.size()) {
                selectPart(parts, at);
            } else {
                refuse();
            }
            return true;
        }
        if (isEditingKey(k->key())) { return true; }
        refuse();
        return true;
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

    // Forgets the digits and letters waiting for more; a year being typed is dropped and, with
    // redraw, the year shown before comes back.
    void clearPending(bool redraw = true)
    {
        m_pendingPart = -1;
        m_pendingDigit = -1;
        m_letters.clear();
        if (!m_yearDigits.isEmpty()) {
            m_yearDigits.clear();
            const QVector<Part> parts = partsOf(m_box->displayFormat());
            if (redraw && !parts.isEmpty()) { show(parts); }
        }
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
        if (at != m_pendingPart) {
            clearPending();
            m_pendingPart = at;
        }
        if (!m_unfinished && m_yearDigits.isEmpty()) {
            const QDate d = m_box->date();
            m_day = d.day();
            m_month = d.month();
            m_year = d.year();
        }
        bool complete = false;
        const Part &part = parts[at];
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
            m_yearDigits += ch;
            if (m_yearDigits.size() < 4) {
                show(parts);
                const QSignalBlocker b(m_edit);
                m_edit->setCursorPosition(part.pos + int(m_yearDigits.size()));
                return true;
            }
            const int year = m_yearDigits.toInt();
            m_yearDigits.clear();
            if (year < m_box->minimumDate().year() || year > m_box->maximumDate().year()) {
                // A year the box cannot hold is not taken; the year shown stays.
                show(parts);
                selectPart(parts, at);
                return true;
            }
            m_year = year;
            complete = true;
        }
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
            if (p.section == QDateTimeEdit::DaySection) {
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

    // Shows the typed fields: a whole, existing date becomes the box's value; anything else
    // is shown as typed, in red, and the value stays as it was.
    void show(const QVector<Part> &parts)
    {
        const QDate date(m_year, m_month, m_day);
        const bool whole = m_yearDigits.isEmpty() && date.isValid() && date >= m_box->minimumDate()
                           && date <= m_box->maximumDate();
        const QString text = textOf(parts);
        if (whole) {
            leaveUnfinished();
            m_applying = true;
            m_box->setDate(date);
            m_applying = false;
            if (m_edit->text() != text) { m_edit->setText(text); }
            return;
        }
        if (!m_unfinished) {
            m_unfinished = true;
            m_savedText = m_edit->palette().color(QPalette::Text);
            QPalette p = m_edit->palette();
            p.setColor(QPalette::Text, QColor(192, 0, 0));
            m_edit->setPalette(p);
        }
        showTyped(text);
    }

    // Puts the typed text in the box without the box's own reading of it: the box would make a
    // date of it (31 April becoming 30 April) and take that as its value.
    void showTyped(const QString &text)
    {
        const QSignalBlocker b(m_edit);
        const QValidator *v = m_edit->validator();
        m_edit->setValidator(nullptr);
        m_edit->setText(text);
        m_edit->setValidator(v);
    }

    // Back to the box's value, as Qt shows it.
    void showValue()
    {
        leaveUnfinished();
        m_edit->setText(m_box->locale().toString(m_box->date(), m_box->displayFormat()));
    }

    void leaveUnfinished()
    {
        if (!m_unfinished) { return; }
        m_unfinished = false;
        QPalette p = m_edit->palette();
        p.setColor(QPalette::Text, m_savedText);
        m_edit->setPalette(p);
    }

    QString problem() const
    {
        if (!m_yearDigits.isEmpty()) {
            return QStringLiteral("The year \"%1\" is not complete: type the year in four digits.").arg(m_yearDigits);
        }
        const QDate first(m_year, m_month, 1);
        const QString month = QLocale::c().monthName(m_month) + QLatin1Char(' ') + QString::number(m_year);
        return QStringLiteral("There is no %1 %2: %2 has %3 days. Correct the day or the month.")
            .arg(m_day)
            .arg(month)
            .arg(first.daysInMonth());
    }

    // The unfinished date may not be left: the user is told which date is wrong, and the box
    // keeps the focus with the wrong part selected.
    void refuse()
    {
        vb::MsgBox(problem(), vb::vbExclamation);
        QTimer::singleShot(0, this, [this] {
            const QVector<Part> parts = partsOf(m_box->displayFormat());
            if (!m_unfinished || parts.isEmpty()) { return; }
            m_box->setFocus(Qt::OtherFocusReason);
            // Taking the focus redraws the box from its value; the typed date comes back.
            showTyped(textOf(parts));
            const QSignalBlocker b(m_edit);
            for (int i = 0; i < parts.size(); ++i) {
                if (!m_yearDigits.isEmpty() && parts[i].section == QDateTimeEdit::YearSection) {
                    m_edit->setCursorPosition(parts[i].pos + int(m_yearDigits.size()));
                } else if (m_yearDigits.isEmpty() && parts[i].section == QDateTimeEdit::DaySection) {
                    m_edit->setSelection(parts[i].pos, parts[i].len);
                }
            }
        });
    }

    QDateEdit *m_box;
    QLineEdit *m_edit;
    int m_day = 1;
    int m_month = 1;
    int m_year = 2000;
    QString m_yearDigits;      // a year being typed, fewer than four digits so far
    int m_pendingPart = -1;    // the part the waiting digits or letters belong to
    int m_pendingDigit = -1;   // a first digit waiting for a second
    QString m_letters;         // a month name's first letters typed so far
    bool m_unfinished = false;
    bool m_applying = false;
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

bool IsUnfinished(const QDateEdit *box)
{
    const DateTyping *f = filterOf(box);
    return f && f->unfinished();
}

} // namespace QeDateTyping
