/*
 * Draws item-view cells with fewer text layouts than the style's own CE_ItemViewItem path.
 * DrawPlain first screens out every item whose drawing it cannot match, lays its single line out
 * once to confirm that it fits, and only then paints the background and the text. DrawInked lets
 * the style paint everything but the text, then places the text itself through DrawBlock.
 * DrawBlock lays a text out through QeInk and stands its block in the room by QeInk's extents
 * rather than the layout's own. Both drawers save and restore the painter around their clip and
 * pen.
 */
#include "platform/grid/QeItemDraw.h"

#include "platform/QeInk.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTextLayout>

namespace QeItemDraw {

bool DrawPlain(const QStyle *style, const QStyleOptionViewItem &option, QPainter *painter, const QWidget *widget)
{
    using Feature = QStyleOptionViewItem::ViewItemFeature;
    // Each feature tested here is one this function does not draw; returning before any painting
    // leaves the painter untouched.
    if ((option.features & (Feature::HasCheckIndicator | Feature::HasDecoration)) || !option.icon.isNull()
        || (option.state & (QStyle::State_HasFocus | QStyle::State_Editing)) || option.direction != Qt::LeftToRight
        || (option.displayAlignment & (Qt::AlignHCenter | Qt::AlignJustify))
        || option.text.contains(QChar::LineSeparator) || option.text.contains(QLatin1Char('\n')))
        return false;
    // The text's room: the item less the style's text margin either side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // The margin is taken off across only: the text keeps the item's full height.
    const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
    QTextLayout layout(option.text, option.font);
    // The glyphs shaped for the line are kept for its drawing rather than shaped again.
    layout.setCacheEnabled(true);
    // An empty text needs no layout; only the panel is drawn below.
    if (!option.text.isEmpty()) {
        QTextOption textOption;
        textOption.setWrapMode((option.features & Feature::WrapText) ? QTextOption::WordWrap : QTextOption::ManualWrap);
        textOption.setTextDirection(option.direction);
        textOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));
        layout.setTextOption(textOption);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid()) {
            line.setLineWidth(textRect.width());
            line.setPosition(QPointF(0, 0));
        }
        // A second valid line means the text wrapped, which the check below treats as not fitting.
        const bool more = layout.createLine().isValid();
        layout.endLayout();
        // One line, whole, and whole in the item's height: the style would cut nothing.
        if (!line.isValid() || more || line.naturalTextWidth() > textRect.width() || line.height() > textRect.height())
            return false;
    }
    painter->save();
    // The item's rect bounds the panel and the text, within any clip the painter already has.
    painter->setClipRegion(painter->hasClipping() ? (painter->clipRegion() & option.rect) : QRegion(option.rect));
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, widget);
    if (!option.text.isEmpty()) {
        // A disabled item takes the Disabled group, an enabled one in an inactive window the
        // Inactive group, and a selected item the highlighted text role.
        QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->setPen(option.palette.color(group, (option.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                             : QPalette::Text));
        // Placed as the style places it: the text's block aligned in the room (its height), the
        // line aligned across within the room's width.
        const QRect block = QStyle::alignedRect(Qt::LayoutDirectionAuto, option.displayAlignment,
                                                layout.boundingRect().size().toSize(), textRect);
        // The line was positioned at 0,0, so the layout is drawn at the room's left edge and the
        // block's aligned top; the text option aligns the line across.
        layout.draw(painter, QPointF(textRect.x(), block.top()));
    }
    painter->restore();
    return true;
}

void DrawInked(const QStyle *style, const QStyleOptionViewItem &option, QPainter *painter, const QWidget *widget,
               const QMargins &past)
{
    // A copy with no text lets the style draw the panel, check box, icon and focus frame, leaving
    // only the text to be drawn here.
    QStyleOptionViewItem bare = option;
    bare.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &bare, painter, widget);
    if (option.text.isEmpty())
        return;
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // The room shrinks top and bottom by how far the row's ink stands beyond the font's face.
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget)
                               .adjusted(margin, past.top(), -margin, -past.bottom());
    const bool wrap = option.features & QStyleOptionViewItem::WrapText;
    QString text = option.text;
    // QTextLayout breaks lines at line separators, not at newlines.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // A line too long for its room ends as the style ends it.
    if (!wrap && !text.contains(QChar::LineSeparator))
        text = QFontMetrics(option.font).elidedText(text, option.textElideMode, textRect.width());
    painter->save();
    painter->setClipRegion(painter->hasClipping() ? (painter->clipRegion() & option.rect) : QRegion(option.rect));
    QPalette::ColorGroup group = (option.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->setPen(option.palette.color(group, (option.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                         : QPalette::Text));
    DrawBlock(painter, option.font, text, textRect, option.displayAlignment, wrap, option.direction);
    painter->restore();
}

void DrawBlock(QPainter *painter, const QFont &font, const QString &text, const QRect &room, Qt::Alignment alignment,
               bool wrap, Qt::LayoutDirection direction)
{
    if (text.isEmpty())
        return;
    QString shown = text;
    // Done here too, since DrawBlock can be called with a text that still holds newlines.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(shown, font);
    layout.setCacheEnabled(true);
    QTextOption textOption;
    textOption.setTextDirection(direction);
    textOption.setAlignment(QStyle::visualAlignment(direction, alignment));
    layout.setTextOption(textOption);
    QeInk::LayOut(layout, room.width(), wrap);
    const QeInk::Block block = QeInk::BlockOf(font, layout);
    // The block placed in the room as the style places a text's block; its lines across within
    // the room's width, as the text option aligns them.
    const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, alignment & Qt::AlignVertical_Mask,
                                             QSize(room.width(), block.height), room);
    // Subtracting block.top makes the block's top, not the layout's, land on the aligned top: with
    // a block top of 2 and a placed top of 10, the layout is drawn at 8.
    layout.draw(painter, QPointF(room.x(), placed.top() - block.top));
}

} // namespace QeItemDraw
