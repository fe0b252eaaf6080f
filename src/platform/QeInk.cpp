#include "platform/QeInk.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace QeInk {

namespace {

// A 64th of a pixel, the text engine's own step: a box no further past than that is not past.
constexpr qreal Hair = 1.0 / 64;

bool signed_(char32_t u)
{
    if (u >= 0x0900 && u <= 0x0DFF)
        return true;
    switch (QChar::category(u)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
        return true;
    default:
        return false;
    }
}

// The boxes of the glyphs a laid-out text draws, together, in the layout's coordinates.
QRectF inkOf(const QTextLayout &layout)
{
    QRectF ink;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QRawFont face = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> at = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < at.size(); ++i) {
            // A glyph stands at its place on the baseline; its box is given from there.
            const QRectF box = face.boundingRect(glyphs[i]);
            if (!box.isEmpty())
                ink |= box.translated(at[i]);
        }
    }
    return ink;
}

} // namespace

bool HasSigns(QStringView text)
{
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    for (; p != end; ++p) {
        char32_t u = *p;
        // Below the combining marks only the soft hyphen is a format character.
        if (u < 0x0300) {
            if (u == 0x00AD)
                return true;
            continue;
        }
        if (QChar::isHighSurrogate(u) && p + 1 != end && QChar::isLowSurrogate(p[1])) {
            u = QChar::surrogateToUcs4(char16_t(u), p[1]);
            ++p;
        }
        if (signed_(u))
            return true;
    }
    return false;
}

QRectF OneLine(const QFont &font, const QString &text, qreal *lineHeight)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) { line.setLineWidth(std::numeric_limits<qreal>::max() / 4); }
    layout.endLayout();
    if (lineHeight) { *lineHeight = line.isValid() ? line.height() : 0; }
    return inkOf(layout);
}

void LayOut(QTextLayout &layout, qreal width, bool wrap)
{
    QTextOption option = layout.textOption();
    option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
}

Block BlockOf(const QFont &font, const QTextLayout &layout)
{
    Block block;
    const int lines = layout.lineCount();
    if (lines == 0)
        return block;
    // The font's own line, as the text engine sets a line of the face's own glyphs.
    const QFontMetricsF own(font);
    const qreal rise = own.ascent();
    const qreal lineHeight = std::ceil(own.ascent() + own.descent());
    const QTextLine first = layout.lineAt(0);
    const QTextLine last = layout.lineAt(lines - 1);
    block.top = first.y() + first.ascent() - rise;
    const qreal foot = last.y() + last.ascent() + (lineHeight - rise);
    block.height = std::max(0, int(std::ceil(foot - block.top - Hair)));
    const QRectF ink = inkOf(layout);
    if (!ink.isEmpty()) {
        block.past.setTop(std::max(0, int(std::ceil(block.top - ink.top() - Hair))));
        block.past.setBottom(std::max(0, int(std::ceil(ink.bottom() - (block.top + block.height) - Hair))));
    }
    return block;
}

namespace {
// The most texts kept for a font: a grid's names come back, a list of a narration per row does
// not.
constexpr qsizetype KeptPerFont = 4096;
} // namespace

Block OnOneLine(const QFont &font, const QString &text)
{
    if (!HasSigns(text))
        return Block();
    static QHash<QString, QHash<QString, Block>> kept;
    QHash<QString, Block> &known = kept[font.key()];
    if (const auto it = known.constFind(text); it != known.cend())
        return it.value();
    if (known.size() >= KeptPerFont)
        known.clear();
    QTextLayout layout(text, font);
    LayOut(layout, std::numeric_limits<qreal>::max() / 4, false);
    const Block block = BlockOf(font, layout);
    known.insert(text, block);
    return block;
}

} // namespace QeInk
