#pragma once
// The ink of a text: the box its glyphs draw, laid out on one line in the faces that draw them
// (the font's own and the faces that stand in for the letters it lacks), beside the box of the
// line they stand on. The letters of the Indian scripts carry signs that may stand past the
// text's advance and above or below the line its faces give it: the print engine gives such a
// text the width of its ink, a grid's row the height. One measure for both; what each does with
// it, and what it keeps of it, is its own.

#include <QMargins>
#include <QRectF>
#include <QStringView>

class QFont;
class QString;

namespace QeInk {

// A text holding letters of the Indian scripts (U+0900 to U+0DFF), whose signs may stand past
// its line; the glyphs of any other text keep within their line's box.
bool HasSigns(QStringView text);

// The box `text` draws laid out on one line in `font`, from the line's left end and top: the
// boxes of its glyphs as their faces give them, together (an empty box for a text that draws
// nothing). `lineHeight`, when given, takes the height of the line.
QRectF OneLine(const QFont &font, const QString &text, qreal *lineHeight = nullptr);

// How far the ink of a text with signs stands above its line's top and below its bottom, in
// whole pixels (left and right are 0); nothing for a text without signs. Kept per font and text.
QMargins PastTheLine(const QFont &font, const QString &text);

} // namespace QeInk
