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
#include <QtGlobal>

class QFont;
class QRect;
class QString;

class QPainter;
class QStyle;
class QStyleOptionViewItem;
class QWidget;

namespace QeItemDraw {

// Draws `option`'s item as style->drawControl(QStyle::CE_ItemViewItem, ...) draws it, pixel for
// pixel; false, having drawn nothing, for an item it leaves to the style.
bool DrawPlain(const QStyle *style, const QStyleOptionViewItem &option, QPainter *painter, const QWidget *widget);

// Draws `option`'s item in a row whose texts' ink stands `past` above the line of its font's own
// face and below it (QeInk): all but the text as the style draws it, then the text in the room
// the style gives it less `past`, its first line standing where a line of the font's own glyphs
// would stand there (DrawBlock). Every cell of such a row is drawn so, with the row's `past`,
// so that the cells of one row stand alike, on one line.
void DrawInked(const QStyle *style, const QStyleOptionViewItem &option, QPainter *painter, const QWidget *widget,
               const QMargins &past);

// Draws `text` in `font` in `room`, as the style lays out an item's text (QeInk::LayOut), its
// block (QeInk::BlockOf: the lines as the font's own face stands them, whatever face draws the
// letters) aligned in the room as the style aligns a block, its lines across as `alignment`
// says. A text of the font's own glyphs stands as the style would draw it.
void DrawBlock(QPainter *painter, const QFont &font, const QString &text, const QRect &room, Qt::Alignment alignment,
               bool wrap, Qt::LayoutDirection direction = Qt::LeftToRight);

} // namespace QeItemDraw
