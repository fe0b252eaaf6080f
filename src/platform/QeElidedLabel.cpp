#include "platform/QeElidedLabel.h"

#include "platform/QeText.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

QeElidedLabel::QeElidedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QRect QeElidedLabel::textRect() const
{
    // As a label lays out its text: inside its margin, and a framed label without an indent of
    // its own indents its text by half an "x" on the side it aligns it to.
    const int m = margin();
    QRect r = contentsRect().adjusted(m, m, -m, -m);
    int indent = this->indent();
    if (indent < 0 && frameWidth() > 0) { indent = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - m; }
    if (indent > 0) {
        const int align = QStyle::visualAlignment(direction(), alignment());
        if (align & Qt::AlignLeft) { r.setLeft(r.left() + indent); }
        if (align & Qt::AlignRight) { r.setRight(r.right() - indent); }
        if (align & Qt::AlignTop) { r.setTop(r.top() + indent); }
        if (align & Qt::AlignBottom) { r.setBottom(r.bottom() - indent); }
    }
    return r;
}

Qt::LayoutDirection QeElidedLabel::direction() const { return text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight; }

QString QeElidedLabel::shownText() const
{
    const QString whole = QeText::OneLine(text());
    const QFontMetrics fm = fontMetrics();
    const int width = textRect().width();
    if (fm.horizontalAdvance(whole) <= width) { return whole; }
    const QString ellipsis(QChar(0x2026));
    // The longest start that fits with its ellipsis, by halving between a start that fits and
    // one that does not (the whole text); each start tried ends between whole characters.
    const auto fitsWith = [&](qsizetype length) { return fm.horizontalAdvance(whole.left(length) + ellipsis) <= width; };
    qsizetype fits = 0, fails = whole.size();
    while (fails - fits > 1) {
        qsizetype cut = QeText::WholeCut(whole, fits + (fails - fits) / 2);
        if (cut <= fits) { cut = fits + std::max<qsizetype>(1, QeText::FirstWholeLength(QStringView(whole).sliced(fits))); }
        if (cut >= fails) { break; }
        (fitsWith(cut) ? fits : fails) = cut;
    }
    return whole.left(fits) + ellipsis;
}

QSize QeElidedLabel::minimumSizeHint() const
{
    const QSize whole = QLabel::minimumSizeHint();
    const QMargins m = contentsMargins();
    return QSize(fontMetrics().horizontalAdvance(QChar(0x2026)) + m.left() + m.right() + 2 * margin(), whole.height());
}

QSize QeElidedLabel::sizeHint() const { return QSize(minimumSizeHint().width(), QLabel::sizeHint().height()); }

void QeElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    const Qt::LayoutDirection way = direction();
    const int flags = QStyle::visualAlignment(way, alignment()) | (way == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft);
    style()->drawItemText(&painter, textRect(), flags, palette(), isEnabled(), shownText(), foregroundRole());
}
