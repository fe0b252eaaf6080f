#pragma once
// One item of an item view drawn as the style draws it (QStyle::CE_ItemViewItem), for the common
// item that shows one line of text whole: its background, then its text laid out once where the
// style lays it out three times over (to place the check box, the icon and the text, and once
// more to see whether it must be cut short) before drawing it. Any other item (a check box, an
// icon, the focus frame, a text that wraps to more lines or does not fit, an item being edited,
// right to left) is left to the style. A grid draws hundreds of cells on every screen, most of
// them such items. A text centred across is left to the style too: it places the line by its own
// rounding of the text's width.

#include <QMargins>

class QPainter;
class QStyle;
class QStyleOptionViewItem;
class QWidget;

namespace QeItemDraw {

// Draws `option`'s item as style->drawControl(QStyle::CE_ItemViewItem, ...) draws it, pixel for
// pixel; false, having drawn nothing, for an item it leaves to the style.
bool DrawPlain(const QStyle *style, const QStyleOptionViewItem &option, QPainter *painter, const QWidget *widget);

// Draws `option`'s item whose text's ink stands `past` above its line and below it (QeInk): all
// but the text as the style draws it, then the text where the style puts it, its lines that much
// further in, so that its ink shows whole inside the item.
void DrawInked(const QStyle *style, const QStyleOptionViewItem &option, QPainter *painter, const QWidget *widget,
               const QMargins &past);

} // namespace QeItemDraw
