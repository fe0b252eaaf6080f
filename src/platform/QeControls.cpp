#include "platform/QeControls.h"

#include "platform/QeEntryHabits.h"
#include "platform/QeFlexGrid.h"
#include "platform/QeText.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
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
    QeEntryHabits::Apply(b, QeEntryHabits::EnterPresses);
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
        KeepWholeCharacters(e);
    }
    if (habits) { QeEntryHabits::Apply(e, habits); }
    return e;
}

void KeepWholeCharacters(QLineEdit *box) { box->setValidator(new WholeCharacters(box)); }

void DetachControls(QObject *window)
{
    if (!window) { return; }
    for (QObject *child : window->findChildren<QObject *>()) { QObject::disconnect(child, nullptr, window, nullptr); }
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
    QeEntryHabits::AcceptMonthNumbers(e);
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

QIcon HelpPicture()
{
    QIcon icon;
    for (int side : {16, 24, 32, 48}) {
        QPixmap pm(side, side);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 90, 190));
        p.drawEllipse(QRectF(0.5, 0.5, side - 1.0, side - 1.0));
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setBold(true);
        f.setPixelSize(side * 3 / 4);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, side, side), Qt::AlignCenter, QStringLiteral("?"));
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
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

namespace {
// Fixes the window's size each time it is shown, once its layout has settled for the mode the
// window opens in (the layout runs before the show event, the window manager sees the window
// after it).
class FixedSizeKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            auto *w = static_cast<QWidget *>(watched);
            w->setFixedSize(w->size().expandedTo(w->minimumSizeHint()));
        }
        return false;
    }
};
} // namespace

void KeepFixedSize(QWidget *window, const QSize &designed)
{
    if (!window) { return; }
    if (designed.isValid()) { window->resize(designed); }
    window->installEventFilter(new FixedSizeKeeper(window));
}

} // namespace QeControls
