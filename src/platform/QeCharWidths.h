#pragma once
// A font's widths, measured once per font (and paint device) for the whole program and kept while
// it runs: each character's advance as the text engine lays it out alone, the adjustment the font
// makes between two neighbours (its kerning), each measured the first time a text needs it, and
// how far a character's glyph may stand out past its advance. From them a line of text weighs
// what it takes laid out, without laying it out: the sum of its characters' advances and of its
// pairs' adjustments, in 64ths of a pixel as the text engine counts them.
//
// That sum is the laid-out width only where the font does nothing beyond pairs, which its own
// tables tell up front (QeFontLookups): a word where a ligature may start ("ffi": a letter that
// starts one followed by one that may be its next) weighs what it is laid out at, measured once
// per word; a text holding a character the font shapes by neighbours further off, or two glyphs
// of another font side by side, cannot be weighed. A pair counts what the font adds between its
// two only where they stand in one run of the text engine's, which shapes the letters of each
// script apart (a Greek word after a Latin one and a space: nothing is kerned across the place
// where the script changes, and that place is told by the letters before, whatever signs stand
// between). So a weight is the width the text is laid out at, whichever texts were weighed or
// laid out before.
//
// A text it cannot weigh (a character outside the Latin, Greek and Cyrillic alphabets, figures
// and common signs, a mark that joins the one before, a control character, or one shaped as
// above) weighs -1: such a text is the caller's to lay out. The widths are those of the screen, or
// of a paint device given (a page or a sheet of a resolution of its own).
//
// The same widths tell the lines a text takes wrapped at word boundaries in a room, and so its
// height (that of as many lines of the font's own glyphs, laid out), by the rules the text engine
// breaks lines by, a glyph ending a line standing out as far as the engine counts it (a face the
// engine draws bolder or slanted included); a text whose break could go either way by a hair, or
// that holds what those rules do not cover here (a glyph of another font, whose line may be
// taller), is laid out instead.

#include <QFont>
#include <QStringView>

#include <memory>
#include <algorithm>
#include <string_view>

class QPaintDevice;

class QeCharWidths {
public:
    explicit QeCharWidths(const QFont &font, const QPaintDevice *device = nullptr);

    const QFont &font() const;

    // What one line of text weighs laid out, in 64ths of a pixel (a QStringView, or UTF-8 as a
    // grid keeps it); -1 for a text it cannot weigh.
    int weigh64(QStringView text);
    int weigh64(std::string_view utf8);
    // What the widest line of a text of lines weighs; -1 when a line cannot be weighed.
    int weighLines64(QStringView text) { return widestLine(text, [this](QStringView line) { return weigh64(line); }); }
    // The most `width` gives any line of a text (lines end at '\n'); -1 when it gives -1 for one.
    template <typename Width> static int widestLine(QStringView text, Width &&width)
    {
        int most = 0;
        for (qsizetype from = 0; from <= text.size();) {
            qsizetype end = text.indexOf(QLatin1Char('\n'), from);
            if (end < 0)
                end = text.size();
            const int w = width(text.mid(from, end - from));
            if (w < 0)
                return -1;
            most = std::max(most, w);
            from = end + 1;
        }
        return most;
    }
    // The most the text's width can be in whole pixels: as QFontMetrics::horizontalAdvance gives
    // it (rounded), or as a width from QFontMetricsF rounded up gives it; -1 as weigh64.
    template <typename Text> int atMostPx(const Text &text) { return roundedPx(weigh64(text)); }
    template <typename Text> int atMostCeiledPx(const Text &text) { return ceiledPx(weigh64(text)); }
    static int roundedPx(int w64) { return w64 < 0 ? -1 : (w64 + 32) >> 6; }
    static int ceiledPx(int w64) { return w64 < 0 ? -1 : (w64 + 63) >> 6; }

    // The most a figure of the pattern's shape can take (a figure as a format shows it, "9,99,999.99"):
    // every digit of the pattern taken as the widest any digit can be there. -1 as weigh64.
    int figureAtMost64(QStringView pattern);

    // A text laid out at `laidOutPx` whole pixels against its weight `w64`. Laid out wider, the
    // font did what its tables did not tell: it weighs no text from then on (every text of it is
    // laid out), and true is given the first time (weights given before may be too light).
    bool noteLaidOut(int w64, int laidOutPx, bool ceiled = false);

    // Whether a text plainly takes one line of the font's height in `room` pixels, wrapped or not:
    // false for one that may not, that cannot be weighed, or that holds a glyph of another font,
    // whose line may be taller (such a text is laid out to know).
    bool plainlyFits(QStringView text, int room);
    bool plainlyFits(std::string_view utf8, int room);

    // The height in pixels of the text wrapped at word boundaries in `room` pixels, as
    // QFontMetrics::boundingRect gives it with Qt::TextWordWrap; -1 when it cannot tell without
    // laying the text out. Wrapped at its blanks only (a word is a run without blanks, as a cell
    // and a print wrap it: QeInk::LayOut), where `breaks` says so.
    enum class Breaks { AsTheEngine, AtBlanks };
    int wrappedHeight(QStringView text, int room, Breaks breaks = Breaks::AsTheEngine);

    struct Table;

private:
    std::shared_ptr<Table> m_t;
};
