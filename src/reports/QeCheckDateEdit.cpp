#include "reports/QeCheckDateEdit.h"

#include "platform/QeControls.h"
#include "platform/QeDateTyping.h"
#include "platform/VB.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>

QeCheckDateEdit::QeCheckDateEdit(QWidget *parent) : QDateEdit(parent)
{
    setLocale(QLocale::c());
    setCalendarPopup(true);
    QeDateTyping::Apply(this);
    m_check = new QCheckBox(this);
    m_check->setObjectName(QStringLiteral("chkValue"));
    m_check->setFocusPolicy(Qt::NoFocus);
    m_check->setChecked(true);
    connect(m_check, &QCheckBox::toggled, this, [this](bool on) {
        // Cleared, the box takes no date: a date being typed is dropped, not kept half made.
        if (!on) { QeDateTyping::Drop(this); }
        applyState();
        emit Click();
    });
    applyState();
    // The date starts after the tick box, from the first on, so that its room is known before
    // the box is first laid out.
    lineEdit()->setTextMargins(m_check->sizeHint().width() + 2, 0, 0, 0);
}

bool QeCheckDateEdit::HasValue() const { return m_check->isChecked(); }

void QeCheckDateEdit::setHasValue(bool on)
{
    if (m_check->isChecked() == on)
        return;
    m_check->setChecked(on);
}

QDateTime QeCheckDateEdit::Value() const
{
    return HasValue() ? DateValue() : QDateTime();
}

QDateTime QeCheckDateEdit::DateValue() const { return QeControls::DateOf(this); }

void QeCheckDateEdit::setDateValue(const QDateTime &dt) { QeControls::SetDate(this, dt); }

void QeCheckDateEdit::resizeEvent(QResizeEvent *event)
{
    QDateEdit::resizeEvent(event);
    const QSize hint = m_check->sizeHint();
    m_check->setGeometry(3, (height() - hint.height()) / 2, hint.width(), hint.height());
    lineEdit()->setTextMargins(hint.width() + 2, 0, 0, 0);
}

void QeCheckDateEdit::applyState()
{
    // Without a value the date stays visible but greyed, and is not edited.
    setReadOnly(!HasValue());
    QPalette p = lineEdit()->palette();
    p.setColor(QPalette::Text, HasValue() ? palette().color(QPalette::Active, QPalette::Text)
                                          : palette().color(QPalette::Disabled, QPalette::Text));
    lineEdit()->setPalette(p);
}
