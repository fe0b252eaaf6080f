#include "platform/QeInk.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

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

namespace {

bool isBlank(QChar ch) { return ch.unicode() == ' '; }

// The lengths of the lines one paragraph (no line break in it) takes wrapped at its blanks in
// `width`, added to `lengths`: words go on a line while they fit (the last glyph standing out as
// far as its face says), the blanks after a line's last word ending it; a word wider than a whole
// line is cut between its letters (graphemes), as many on each line as fit, at least one. Each
// word is measured once, and a word cut is measured in pieces no longer than twice the piece
// that fits, so the cost is in step with the text.
void breakAtBlanks(QStringView para, const QFontMetricsF &fm, qreal width, std::vector<qsizetype> &lengths)
{
    const qsizetype n = para.size();
    const qreal space = fm.horizontalAdvance(QLatin1Char(' '));
    auto advance = [&](qsizetype from, qsizetype to) { return fm.horizontalAdvance(para.mid(from, to - from).toString()); };
    std::optional<QTextBoundaryFinder> letters;
    qsizetype start = 0;   // where the line being filled starts
    qreal lineW = 0;       // its words and the blanks between them
    bool content = false;
    for (qsizetype i = 0; i < n;) {
        qsizetype b = i;
        while (b < n && isBlank(para[b]))
            ++b;
        if (b == n)
            break;   // blanks at the end stay on the line
        qsizetype e = b;
        while (e < n && !isBlank(para[e]))
            ++e;
        const qreal blanksW = qreal(b - i) * space;
        const qreal wordW = advance(b, e);
        // How far the word's last glyph stands out past its advance, which the text engine
        // counts where it ends a line.
        const qreal over = std::max<qreal>(0, -fm.rightBearing(para[e - 1]));
        if (content && lineW + blanksW + wordW + over > width + Hair) {
            lengths.push_back(b - start);
            start = b;
            lineW = 0;
        } else {
            lineW += blanksW;
        }
        if (lineW + wordW + over <= width + Hair) {
            lineW += wordW;
        } else {
            // The word's letters, where it may be cut.
            if (!letters)
                letters.emplace(QTextBoundaryFinder::Grapheme, para.toString());
            std::vector<qsizetype> cuts;
            letters->setPosition(b);
            for (qsizetype p = letters->toNextBoundary(); p > 0 && p <= e; p = letters->toNextBoundary())
                cuts.push_back(p);
            if (cuts.empty() || cuts.back() != e)
                cuts.push_back(e);
            qsizetype from = b;
            std::size_t at = 0;   // the first cut past `from`
            while (true) {
                const qreal room = width - lineW;
                // Steps of twice as many letters while they fit, then halves between.
                std::size_t lo = at, step = 1;
                while (lo + step < cuts.size() && advance(from, cuts[lo + step]) <= room + Hair) {
                    lo += step;
                    step *= 2;
                }
                const std::size_t over = std::min(cuts.size(), lo + step);
                if (advance(from, cuts[lo]) > room + Hair) {
                    // Not even its first letter fits: one letter a line at least.
                } else {
                    std::size_t hi = over;
                    while (hi - lo > 1) {
                        const std::size_t mid = lo + (hi - lo) / 2;
                        if (advance(from, cuts[mid]) <= room + Hair)
                            lo = mid;
                        else
                            hi = mid;
                    }
                }
                if (cuts[lo] >= e) {
                    lineW += advance(from, e);
                    break;
                }
                lengths.push_back(cuts[lo] - start);
                start = from = cuts[lo];
                at = lo + 1;
                lineW = 0;
            }
        }
        content = true;
        i = e;
    }
    lengths.push_back(n - start);
}

} // namespace

void LayOut(QTextLayout &layout, qreal width, bool wrap)
{
    QTextOption option = layout.textOption();
    option.setWrapMode(QTextOption::ManualWrap);
    layout.setTextOption(option);
    if (wrap) {
        // The lines the text takes at its blanks, each paragraph's last taking its break; each
        // line is ended by a line break in place of the last blank before the next line (or one
        // put between the letters of a word cut), and the lines are laid out as they stand.
        const QString text = layout.text();
        const QFontMetricsF fm(layout.font());
        std::vector<qsizetype> lengths;
        for (qsizetype from = 0; from <= text.size();) {
            qsizetype end = text.indexOf(QChar::LineSeparator, from);
            if (end < 0)
                end = text.size();
            breakAtBlanks(QStringView(text).mid(from, end - from), fm, width, lengths);
            if (end < text.size())
                ++lengths.back();
            from = end + 1;
        }
        if (lengths.size() > 1) {
            QString lines;
            lines.reserve(text.size() + qsizetype(lengths.size()));
            qsizetype at = 0;
            for (std::size_t i = 0; i < lengths.size(); ++i) {
                lines += QStringView(text).mid(at, lengths[i]);
                at += lengths[i];
                if (i + 1 == lengths.size() || lines.endsWith(QChar::LineSeparator))
                    continue;
                if (isBlank(lines.back()))
                    lines.back() = QChar::LineSeparator;
                else
                    lines += QChar::LineSeparator;
            }
            layout.setText(lines);
        }
    }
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
    if (!HasSigns(layout.text())) {
        const QTextLine last = layout.lineAt(lines - 1);
        block.top = layout.lineAt(0).y();
        block.height = int(std::ceil(last.y() + last.height() - block.top - Hair));
        return block;
    }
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
