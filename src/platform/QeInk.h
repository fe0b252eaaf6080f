#pragma once
// The ink of a text: the box its glyphs draw, laid out in the faces that draw them (the font's own
// and the faces that stand in for the letters it lacks), beside the line the font's own face
// gives it. Marks that stand above or below their letter (the signs of the Indian scripts, the
// accents stacked on a Latin letter, any combining mark of any script) may stand past that line,
// and the face that draws a script may have a line of its own far taller than its ink: the print
// engine gives such a text the width of its ink, a grid's row the height. One measure for both;
// what each does with it, and what it keeps of it, is its own. An invisible mark (a joiner, a
// non-joiner, any format character) draws no ink and takes none.

#include <QMargins>
#include <QRectF>
#include <QStringView>

class QFont;
class QString;
class QTextLayout;

namespace QeInk {

// A text whose ink may stand past its font's own line, or whose line the face of another script
// would make taller than its ink: one holding a combining mark (any script), a letter of the
// Indian scripts (U+0900 to U+0DFF) or a format character. The glyphs of any other text keep
// within the lines of the faces that draw them. One look at each character.
bool HasSigns(QStringView text);

// The box `text` draws laid out on one line in `font`, from the line's left end and top: the
// boxes of its glyphs as their faces give them, together (an empty box for a text that draws
// nothing). `lineHeight`, when given, takes the height of the line.
QRectF OneLine(const QFont &font, const QString &text, qreal *lineHeight = nullptr);

// A text's lines as a cell shows them: `layout`'s text laid out in lines `width` wide, broken
// where the text breaks its lines (U+2028) and, where `wrap` says, wrapped at its blanks only, as
// print wraps it (a word is a run without blanks: "SL/2196" stays whole; a word wider than a
// line is cut between its letters, as many on a line as fit), one under another as the text
// engine sets them. Each word is measured once: the cost is in step with the text.
void LayOut(QTextLayout &layout, qreal width, bool wrap);

// Where a laid-out text stands in the line of `font`'s own face: its block runs from its first
// line's top, as high above the first line's baseline as the font's own line rises (`top`, in
// the layout's coordinates), to its last line's foot, as deep below the last baseline as the
// font's own line falls (`height` whole pixels down); `past` is how far its ink stands above
// that block and below it (left and right are 0). A line of the font's own glyphs takes the
// block the text engine gives it; a line drawn by a face of a taller line takes the font's line
// and the ink that stands past it. A text without signs takes its lines as the text engine sets
// them (`past` nothing).
struct Block {
    qreal top = 0;
    int height = 0;
    QMargins past;
};
Block BlockOf(const QFont &font, const QTextLayout &layout);

// The block of `text` in `font` on one line (Block), for a text with signs; nothing for any
// other, whose lines the text engine gives (its block is its line). Kept per font and text.
Block OnOneLine(const QFont &font, const QString &text);

// How far the ink of a text with signs stands above its font's own line and below it on one
// line, in whole pixels (OnOneLine's `past`); nothing for a text without signs.
inline QMargins PastTheLine(const QFont &font, const QString &text) { return OnOneLine(font, text).past; }

} // namespace QeInk
