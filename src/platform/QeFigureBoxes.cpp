#include "platform/QeFigureBoxes.h"

#include "platform/QeControls.h"

#include <QFontMetrics>
#include <QHash>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace QeFigureBoxes {

namespace {

// The largest figure's whole digits and decimals, with every decimal the rule keeps.
QString fixedLargest(const QeFigure::Rule &rule) { return rule.maximum.toFixed(rule.decimals); }

// Whole digits grouped the Indian way: the last three, then twos.
QString groupedIndian(const QString &whole)
{
    QString out = whole.right(3);
    for (qsizetype end = whole.size() - 3; end > 0; end -= 2) {
        out.prepend(QLatin1Char(','));
        out.prepend(whole.mid(std::max<qsizetype>(0, end - 2), std::min<qsizetype>(2, end)));
    }
    return out;
}

int g_largestMeasured = 0;

// The width of a rule's largest figure in a font, measured once for each font, resolution and
// figure: every key that changes a total makes the layouts ask their labels' sizes again.
int largestWidth(const QFontMetrics &fm, const QFont &font, const QString &largest)
{
    static QHash<QString, int> measured;
    const QString key = font.key() + QLatin1Char('|') + QString::number(fm.fontDpi()) + QLatin1Char('|') + largest;
    if (const auto it = measured.constFind(key); it != measured.constEnd()) { return it.value(); }
    ++g_largestMeasured;
    const int width = fm.horizontalAdvance(largest);
    measured.insert(key, width);
    return width;
}

} // namespace

int LargestMeasuredCount() { return g_largestMeasured; }

QString LargestTyped(const QeFigure::Rule &rule)
{
    const QString plain = fixedLargest(rule);
    const qsizetype dot = plain.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? plain : plain.left(dot);
    const QString sign = rule.minimum < Currency() ? QStringLiteral("-") : QString();
    return sign + groupedIndian(whole) + (dot < 0 ? QString() : plain.mid(dot));
}

QString LargestPlain(const QeFigure::Rule &rule)
{
    return (rule.minimum < Currency() ? QStringLiteral("-") : QString()) + fixedLargest(rule);
}

void FitTyped(QLineEdit *box, const QeFigure::Rule &rule)
{
    if (box) { QeControls::FitToText(box, LargestTyped(rule)); }
}

// ---- labels ----

FigureLabel::FigureLabel(QWidget *parent, const QeFigure::Rule &rule, int designWidth)
    : QLabel(parent), m_widest(LargestPlain(rule)), m_designWidth(designWidth)
{
}

QRect FigureLabel::textRect() const
{
    // Where the label draws its text: inside the frame and margin, less the indent on the side
    // it is aligned to.
    QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    int indent = this->indent();
    if (indent < 0 && frameWidth() > 0) { indent = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin(); }
    if (indent > 0) {
        const Qt::Alignment a = QStyle::visualAlignment(layoutDirection(), alignment());
        if (a & Qt::AlignLeft) { r.setLeft(r.left() + indent); }
        if (a & Qt::AlignRight) { r.setRight(r.right() - indent); }
    }
    return r;
}

int FigureLabel::roomAround() const
{
    // The room the frame, margin and indent take, and a pixel for rounding.
    return width() - textRect().width() + 1;
}

QSize FigureLabel::minimumSizeHint() const
{
    QSize s = QLabel::minimumSizeHint();
    const QFontMetrics fm = fontMetrics();
    const int around = roomAround();
    const int widest = largestWidth(fm, font(), m_widest) + around;
    s.setWidth(std::max({s.width(), m_designWidth, widest, fm.horizontalAdvance(text()) + around}));
    return s;
}

QSize FigureLabel::sizeHint() const
{
    QSize s = QLabel::sizeHint();
    s.setWidth(std::max(s.width(), minimumSizeHint().width()));
    return s;
}

QString FigureLabel::shownText() const
{
    const QString t = text();
    const int room = textRect().width();
    if (t.isEmpty() || fontMetrics().horizontalAdvance(t) <= room || !QeFigure::Read(t)) { return t; }
    return HashesFitting(font(), room);
}

QString HashesFitting(const QFont &font, qreal width)
{
    const QFontMetricsF fm(font);
    const qreal one = fm.horizontalAdvance(QLatin1Char('#'));
    int n = one > 0 && width > 0 ? int(width / one) : 0;
    while (n > 0 && fm.horizontalAdvance(QString(n, QLatin1Char('#'))) > width)
        --n;
    return QString(n, QLatin1Char('#'));
}

void FigureLabel::paintEvent(QPaintEvent *event)
{
    const QString shown = shownText();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QFrame::paintEvent(event);
    QPainter p(this);
    style()->drawItemText(&p, textRect(), int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), shown, foregroundRole());
}

bool FigureLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && shownText() != text()) {
        // The whole figure, where the label shows "###".
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(event);
}

FigureLabel *MakeFigureLabel(QWidget *parent, const QString &name, const QeFigure::Rule &rule, int designWidth)
{
    auto *l = new FigureLabel(parent, rule, designWidth);
    l->setObjectName(name);
    l->setFrameShape(QFrame::Box);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace QeFigureBoxes
