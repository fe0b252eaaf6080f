#include "platform/QeControls.h"

#include "platform/QeEntryHabits.h"
#include "platform/QeFlexGrid.h"
#include "platform/QeText.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// A box's length limit counts UTF-16 units, so it can cut an emoji in two when a longer text
// is typed, pasted or set; the half left over is dropped here instead of being kept.
class WholeCharacters : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override
    {
        if (QeText::HasLoneSurrogate(input)) {
            const QString before = input.left(pos);
            input = QeText::WithoutLoneSurrogates(input);
            pos = int(QeText::WithoutLoneSurrogates(before).size());
        }
        return Acceptable;
    }
};

} // namespace

namespace QeControls {

QRect TwipsRect(double left, double top, double width, double height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

QPushButton *MakeButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QPushButton *MakeButton(QWidget *parent, const QString &name, const QString &text, const QRect &geometry)
{
    QPushButton *b = MakeButton(parent, name, text);
    b->setGeometry(geometry);
    return b;
}

QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QLabel *BuddyLabel(QWidget *parent, const QString &text, QWidget *buddy)
{
    auto *l = new QLabel(text, parent);
    if (buddy) { l->setBuddy(buddy); }
    return l;
}

QLabel *MakeHeaderLabel(QWidget *parent, const QString &name, quint32 back)
{
    QLabel *l = MakeLabel(parent, name, QString());
    l->setAlignment(Qt::AlignCenter);
    PaintBack(l, back);
    l->setMinimumHeight(px(495));
    return l;
}

QLineEdit *MakeLineEdit(QWidget *parent, const QString &name, int maxLength, int habits)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength > 0) {
        e->setMaxLength(maxLength);
        e->setValidator(new WholeCharacters(e));
    }
    if (habits) { QeEntryHabits::Apply(e, habits); }
    return e;
}

QComboBox *MakeComboBox(QWidget *parent, const QString &name, int habits)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(false);
    if (habits) { QeEntryHabits::Apply(c, habits); }
    return c;
}

QDateEdit *MakeDateEdit(QWidget *parent, const QString &name, const QString &format)
{
    auto *e = new QDateEdit(parent);
    e->setObjectName(name);
    e->setLocale(QLocale::c());
    e->setDisplayFormat(format);
    e->setCalendarPopup(true);
    return e;
}

QDateTime DateOf(const QDateEdit *box)
{
    const QDate d = box->date();
    return vb::MakeDate(d.year(), d.month(), d.day());
}

void SetDate(QDateEdit *box, const QDateTime &date)
{
    if (date.isValid()) { box->setDate(date.date()); }
}

void PaintBack(QWidget *w, quint32 colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, vb::ToQColor(colour));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void ShowGridFocus(QeFlexGrid *fg, bool focused)
{
    constexpr quint32 FocusedFixed = 0x00C0C0;   // red 192, green 192, blue 0
    constexpr quint32 ButtonFace = 0x8000000F;
    fg->setBackColorFixed(focused ? FocusedFixed : ButtonFace);
}

QHBoxLayout *ButtonRow(const QList<QWidget *> &buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QWidget *b : buttons) { row->addWidget(b); }
    return row;
}

QVBoxLayout *BodyBelowHeader(QWidget *window, QLabel *header, const QMargins &bodyMargins)
{
    auto *outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 8);
    outer->addWidget(header);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(bodyMargins);
    outer->addLayout(body);
    return body;
}

void SetTabOrder(const QList<QWidget *> &chain)
{
    for (int i = 1; i < chain.size(); ++i) { QWidget::setTabOrder(chain[i - 1], chain[i]); }
}

} // namespace QeControls
