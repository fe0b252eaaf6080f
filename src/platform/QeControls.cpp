#include "platform/QeControls.h"

#include "platform/QeDateTyping.h"
#include "platform/QeEntryHabits.h"
#include "platform/QeText.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDropEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>
#include <limits>

namespace {

// A box's length limit counts UTF-16 units, and the box cuts a longer text typed, pasted or
// dropped at exactly that count, which can split a character as a reader sees it: a letter from
// its vowel sign, an emoji from its skin tone, a flag in two. Text that would go past the limit
// is cut here first, after the last whole character that fits, and a keystroke whose character
// does not fit is refused (the box keeps its text). A box that also keeps a rule (an amount box)
// refuses such a text whole instead of cutting it. A half of a surrogate pair left by any other
// cut (a text set from code) is dropped.
class WholeCharacters : public QValidator {
public:
    explicit WholeCharacters(QLineEdit *box) : QValidator(box), m_box(box) { box->installEventFilter(this); }

    State validate(QString &input, int &pos) const override
    {
        if (QeText::HasLoneSurrogate(input)) {
            const QString before = input.left(pos);
            input = QeText::WithoutLoneSurrogates(input);
            pos = int(QeText::WithoutLoneSurrogates(before).size());
        }
        return Acceptable;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the types below touch the box: others (a focus change) also reach here while the
        // box is being destroyed.
        const QEvent::Type type = event->type();
        if (watched != m_box
            || (type != QEvent::KeyPress && type != QEvent::InputMethod && type != QEvent::MouseButtonRelease
                && type != QEvent::Drop && type != QEvent::ContextMenu)
            || m_box->isReadOnly()) {
            return false;
        }
        switch (type) {
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->matches(QKeySequence::Paste)) { return insertFitting(QGuiApplication::clipboard()->text()); }
            return typesText(key) && insertFitting(key->text());
        }
        case QEvent::InputMethod: {
            auto *input = static_cast<QInputMethodEvent *>(event);
            if (input->replacementLength() == 0 && !input->commitString().isEmpty()) {
                const QString fit = takenWhole() && overflows(input->commitString()) ? QString() : fitting(input->commitString());
                if (fit.size() != input->commitString().size()) { input->setCommitString(fit); }
            }
            return false;
        }
        case QEvent::MouseButtonRelease: {
            // The X11 selection pasted by the middle button.
            auto *mouse = static_cast<QMouseEvent *>(event);
            QClipboard *clipboard = QGuiApplication::clipboard();
            if (mouse->button() != Qt::MiddleButton || !clipboard->supportsSelection()) { return false; }
            const QString text = clipboard->text(QClipboard::Selection);
            if (!overflows(text, false)) { return false; }
            m_box->deselect();
            insertFitting(text);
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            if (drop->source() == m_box || !drop->mimeData()->hasText()) { return false; }
            const QString text = drop->mimeData()->text();
            if (!overflows(text, false)) { return false; }
            QDragLeaveEvent leave;   // ends the box's drop-cursor display
            QCoreApplication::sendEvent(m_box, &leave);
            if (takenWhole()) {
                // Refused: the text stays where it was dragged from.
                QeEntryHabits::Beep();
                drop->ignore();
                return true;
            }
            m_box->setCursorPosition(m_box->cursorPositionAt(drop->position().toPoint()));
            insertFitting(text);
            drop->acceptProposedAction();
            return true;
        }
        case QEvent::ContextMenu: {
            // The menu's Paste goes through the same cut.
            auto *request = static_cast<QContextMenuEvent *>(event);
            QMenu *menu = m_box->createStandardContextMenu();
            // The menu's actions carry no names: its Paste is the one tied to the box's paste.
            for (QAction *a : menu->actions()) {
                if (QObject::disconnect(a, &QAction::triggered, m_box, &QLineEdit::paste)
                    || QObject::disconnect(a, SIGNAL(triggered()), m_box, SLOT(paste()))) {
                    QObject::connect(a, &QAction::triggered, this, [this] {
                        const QString text = QGuiApplication::clipboard()->text();
                        if (!insertFitting(text)) { m_box->insert(text); }
                    });
                }
            }
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(request->globalPos());
            return true;
        }
        default:
            return false;
        }
    }

private:
    // Whether the box takes the key's text as typed text (as it decides: printable, not a
    // Ctrl shortcut).
    static bool typesText(const QKeyEvent *key)
    {
        const QString text = key->text();
        if (text.isEmpty()) { return false; }
        const QChar c = text.front();
        if (c.category() == QChar::Other_Format) { return true; }
        const Qt::KeyboardModifiers mods = key->modifiers();
        if (mods == Qt::ControlModifier || mods == (Qt::ShiftModifier | Qt::ControlModifier)) { return false; }
        return c.isPrint() || c.category() == QChar::Other_PrivateUse
               || (c.isHighSurrogate() && text.size() > 1 && text[1].isLowSurrogate());
    }

    // A box held to a rule (an amount) takes no part of a text: the start of a figure pasted
    // there would be another figure.
    bool takenWhole() const { return QeEntryHabits::KeepsRule(m_box); }

    // Whether text put in place of the selection (or at the cursor) goes past the limit.
    bool overflows(const QString &text, bool replacesSelection = true) const
    {
        const qsizetype replaced = replacesSelection ? m_box->selectedText().size() : 0;
        return m_box->text().size() - replaced + text.size() > m_box->maxLength();
    }

    // The start of text that fits in place of the selection, ending on a whole character of the
    // box's text as it would then read: a mark that would not fit with its letter is left out.
    QString fitting(const QString &text) const
    {
        if (!overflows(text)) { return text; }
        const QString current = m_box->text();
        const qsizetype start = m_box->hasSelectedText() ? m_box->selectionStart() : m_box->cursorPosition();
        const qsizetype room = m_box->maxLength() - (current.size() - m_box->selectedText().size());
        if (room <= 0) { return QString(); }
        const QString head = current.left(start);
        const QString kept = QeText::LeftWhole(head + text, head.size() + room);
        return kept.size() > head.size() ? kept.mid(head.size()) : QString();
    }

    // Puts in what fits of a text that would go past the limit; false when all of it fits, for
    // the box to take it as it always does.
    bool insertFitting(const QString &text)
    {
        if (text.isEmpty() || !overflows(text)) { return false; }
        if (takenWhole()) {   // refused, as the box's rule refuses a change
            QeEntryHabits::Beep();
            return true;
        }
        const QString fit = fitting(text);
        if (!fit.isEmpty()) { m_box->insert(fit); }
        return true;
    }

    QLineEdit *m_box;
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

namespace {

// A drop-down list that opens as wide as its widest choice needs.
class ChoiceBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        // The list's width is the least its window takes: the box places it, widened to that.
        view()->setMinimumWidth(ChoiceListWidth(this));
        QComboBox::showPopup();
    }
};

} // namespace

QComboBox *MakeChoiceBox(QWidget *parent) { return new ChoiceBox(parent); }

int ChoiceListWidth(const QComboBox *box)
{
    if (!box) { return 0; }
    const QAbstractItemView *list = box->view();
    const QAbstractItemModel *model = box->model();
    // Each choice as the list's own delegate draws it, margins and marks included, given the
    // room its text takes (a delegate that draws menu items sizes the room it is given).
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.decorationSize = box->iconSize();
    int width = 0;
    for (int row = 0; row < model->rowCount(box->rootModelIndex()); ++row) {
        const QModelIndex index = model->index(row, box->modelColumn(), box->rootModelIndex());
        const QVariant itemFont = index.data(Qt::FontRole);
        option.font = itemFont.canConvert<QFont>() ? itemFont.value<QFont>() : list->font();
        option.fontMetrics = QFontMetrics(option.font);
        const QString text = index.data(Qt::DisplayRole).toString();
        option.rect = QRect(0, 0, option.fontMetrics.horizontalAdvance(text), option.fontMetrics.height());
        if (QAbstractItemDelegate *delegate = list->itemDelegateForIndex(index)) {
            width = std::max(width, delegate->sizeHint(option, index).width());
        }
        width = std::max(width, option.rect.width());
    }
    const QMargins frame = list->contentsMargins();
    width += frame.left() + frame.right();
    // More choices than the list shows at once: a scroll bar takes its room beside them.
    if (box->count() > box->maxVisibleItems()) {
        width += list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    }
    return width;
}

QComboBox *MakeComboBox(QWidget *parent, const QString &name, int habits)
{
    auto *c = MakeChoiceBox(parent);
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
    QeDateTyping::Apply(e);
    FitToText(e);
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

namespace {

// The room a line edit leaves its text inside a field of the given width: the field less the
// text margins, the edit's own 2 px on either side and the cursor.
int lineRoom(const QLineEdit *e, int fieldWidth)
{
    const QMargins m = e->textMargins();
    return fieldWidth - m.left() - m.right() - 2 * 2 - 1;
}

// The room the box gives its text at the given width, as its style lays the box out.
int roomAt(const QWidget *box, int width)
{
    const QRect rect(0, 0, width, qMax(box->height(), box->sizeHint().height()));
    QStyle *style = box->style();
    if (auto *d = qobject_cast<const QDateTimeEdit *>(box)) {
        QRect field;
        if (d->calendarPopup()) {
            // A date box with a calendar draws itself as an editable drop-down list.
            QStyleOptionComboBox o;
            o.initFrom(d);
            o.rect = rect;
            o.editable = true;
            o.frame = d->hasFrame();
            o.subControls = QStyle::SC_ComboBoxEditField;
            field = style->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, d);
        } else {
            QStyleOptionSpinBox o;
            o.initFrom(d);
            o.rect = rect;
            o.frame = d->hasFrame();
            o.buttonSymbols = d->buttonSymbols();
            o.subControls = QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxFrame;
            if (d->buttonSymbols() != QAbstractSpinBox::NoButtons) { o.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown; }
            field = style->subControlRect(QStyle::CC_SpinBox, &o, QStyle::SC_SpinBoxEditField, d);
        }
        return lineRoom(d->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly), field.width());
    }
    if (auto *c = qobject_cast<const QComboBox *>(box)) {
        QStyleOptionComboBox o;
        o.initFrom(c);
        o.rect = rect;
        o.editable = c->isEditable();
        o.frame = c->hasFrame();
        o.subControls = QStyle::SC_All;
        const QRect field = style->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c);
        // A list draws the chosen item 1 px inside the field; an editable one has its line edit there.
        return c->isEditable() ? lineRoom(c->lineEdit(), field.width()) : field.width() - 2;
    }
    if (auto *e = qobject_cast<const QLineEdit *>(box)) {
        QStyleOptionFrame o;
        o.initFrom(e);
        o.rect = rect;
        o.lineWidth = e->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
        o.state |= QStyle::State_Sunken;
        return lineRoom(e, style->subElementRect(QStyle::SE_LineEditContents, &o, e).width());
    }
    return width;
}

// The widest date the box shows in its display format and font: the months and the days
// differ in width, the years do not.
QString widestDate(const QDateTimeEdit *d)
{
    // The answer depends on the font as the screen shows it, the format and the locale alone;
    // windows make many date boxes alike, so each such answer is worked out once.
    static QHash<QString, QString> known;
    const QFontMetrics fm(d->font());
    const QString key = d->font().toString() + QLatin1Char('\n') + QString::number(fm.height()) + QLatin1Char('\n')
                        + d->displayFormat() + QLatin1Char('\n') + d->locale().name();
    if (const auto it = known.constFind(key); it != known.cend()) { return it.value(); }
    QString widest;
    int widestWidth = -1;
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= 31; ++day) {
            const QDate date(2028, month, day);
            if (!date.isValid()) { continue; }
            const QString t = d->locale().toString(QDateTime(date, QTime(23, 58, 58)), d->displayFormat());
            const int w = fm.horizontalAdvance(t);
            if (w > widestWidth) {
                widestWidth = w;
                widest = t;
            }
        }
    }
    known.insert(key, widest);
    return widest;
}

constexpr char DesignWidthProperty[] = "designWidth";

void fitNow(QWidget *box)
{
    QString text = box->property(WidestTextProperty).toString();
    if (text.isEmpty()) {
        if (auto *d = qobject_cast<QDateTimeEdit *>(box)) { text = widestDate(d); }
    }
    const int need = text.isEmpty() ? 0 : WidthForText(box, text);
    const int design = box->property(DesignWidthProperty).toInt();
    if (design > 0) {
        box->setFixedWidth(qMax(design, need));
    } else if (need > 0) {
        box->setMinimumWidth(need);
    }
}

// Fits the box again when its font or style changes.
class Refit : public QObject {
public:
    explicit Refit(QWidget *box) : QObject(box) { setObjectName(QStringLiteral("QeRefit")); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            fitNow(static_cast<QWidget *>(watched));
        }
        return false;
    }
};

void watch(QWidget *box)
{
    if (!box->findChild<Refit *>(QStringLiteral("QeRefit"), Qt::FindDirectChildrenOnly)) {
        box->installEventFilter(new Refit(box));
    }
}

} // namespace

int WidthForText(const QWidget *box, const QString &text)
{
    const int need = QFontMetrics(box->font()).horizontalAdvance(text);
    // The room grows with the width, less what frame, button and margins take.
    constexpr int probe = 400;
    int width = need + probe - roomAt(box, probe);
    while (roomAt(box, width) < need) { ++width; }
    return width;
}

void FitToText(QWidget *box, const QString &widest)
{
    if (!box) { return; }
    if (!widest.isEmpty()) { box->setProperty(WidestTextProperty, widest); }
    if (auto *list = qobject_cast<QComboBox *>(box); list && !widest.isEmpty()) {
        // The widest text sizes the list, not its items: a list of a thousand parties is not
        // measured item by item for a width its layout never gives it.
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    watch(box);
    fitNow(box);
}

void FixWidth(QWidget *box, int width)
{
    if (!box) { return; }
    box->setProperty(DesignWidthProperty, width);
    watch(box);
    fitNow(box);
}

void FitToItems(QComboBox *box)
{
    if (!box) { return; }
    const QFontMetrics fm(box->font());
    QString widest;
    for (int i = 0; i < box->count(); ++i) {
        const QString t = box->itemText(i);
        if (fm.horizontalAdvance(t) > fm.horizontalAdvance(widest)) { widest = t; }
    }
    FitToText(box, widest);
}

int WidthForChoices(const QComboBox *box)
{
    if (!box) { return 0; }
    const QFontMetrics fm(box->font());
    QString widest = box->currentText();
    int widestPx = fm.horizontalAdvance(widest);
    for (int i = 0; i < box->count(); ++i) {
        const QString t = box->itemText(i);
        const int px = fm.horizontalAdvance(t);
        if (px > widestPx) {
            widest = t;
            widestPx = px;
        }
    }
    return WidthForText(box, widest);
}

void PaintBack(QWidget *w, quint32 colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, vb::ToQColor(colour));
    w->setPalette(p);
    // Filled from its own Window colour even where the window it sits on fills from another
    // role (a report window fills with the white of Base, which its bars would take on).
    w->setBackgroundRole(QPalette::Window);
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

void PlaceRow(const QList<QWidget *> &controls, const QList<QRect> &design)
{
    int shift = 0;
    int previousRight = std::numeric_limits<int>::min();
    for (int i = 0; i < controls.size() && i < design.size(); ++i) {
        QRect r = design[i].translated(shift, 0);
        if (r.left() <= previousRight) {
            shift += previousRight + 1 - r.left();
            r.moveLeft(previousRight + 1);
        }
        QWidget *w = controls[i];
        w->setGeometry(r);   // never narrower than the control's minimum width
        shift += w->width() - r.width();
        previousRight = w->geometry().right();
    }
}

void ShowByChoice(const QList<QWidget *> &controls, bool show)
{
    for (QWidget *w : controls) {
        if (!w) { continue; }
        QSizePolicy policy = w->sizePolicy();
        if (!policy.retainSizeWhenHidden()) {
            policy.setRetainSizeWhenHidden(true);
            w->setSizePolicy(policy);
        }
        w->setVisible(show);
    }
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

void FixedDialogFrame(QWidget *window, bool closeBox)
{
    if (!window) { return; }
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint;
    if (closeBox) { flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint; }
    window->setWindowFlags(flags);
}

void KeepFixedSize(QWidget *window, const QSize &designed)
{
    if (!window) { return; }
    if (designed.isValid()) { window->resize(designed); }
    window->installEventFilter(new FixedSizeKeeper(window));
}

} // namespace QeControls
