// Fonts of the print engine, the widths of texts in them, and breaking texts into lines.

#include "platform/print/QePrintEngine.h"
#include "platform/print/QePrintEngine_p.h"

#include "platform/QeInk.h"
#include "platform/QeText.h"

#include <QFontDatabase>
#include <QHash>
#include <QSet>
#include <QGlyphRun>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Qt adds a text's advances up in 32-bit fixed point (1/64 pixel), so a sum past 2^25 pixels
// wraps round; measuring keeps every sum it asks of Qt to half of that.
constexpr double FixedPointReach = 33554432.0;
// No character advances further than this many times the font's size (a tab, a wide ligature
// and a dotted circle Qt adds before a stray mark included).
constexpr double WidestUnitEms = 8.0;

QStringView rtrimBlanks(QStringView s)
{
    qsizetype e = s.size();
    while (e > 0 && s[e - 1] == QLatin1Char(' ')) --e;
    return s.left(e);
}

} // namespace

// ---- fonts and measuring ---------------------------------------------------------------------

QString QePrintEngine::ResolveFamily(const QString &name)
{
    static QHash<QString, QString> cache;
    const QString key = name.trimmed().toLower();
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) return *it;
    static const QHash<QString, QString> metricTwins = {
        {QStringLiteral("calibri"), QStringLiteral("Carlito")},
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("ms sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("small fonts"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("courier"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("times"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("verdana"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("tahoma"), QStringLiteral("DejaVu Sans")},
    };
    const QStringList families = QFontDatabase::families();
    auto installed = [&](const QString &f) {
        for (const QString &x : families)
            if (x.compare(f, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    QString result;
    if (!key.isEmpty() && installed(name.trimmed())) {
        result = name.trimmed();
    } else if (metricTwins.contains(key) && installed(metricTwins.value(key))) {
        result = metricTwins.value(key);
    } else if (installed(QStringLiteral("Liberation Sans"))) {
        // An empty or unknown name (a size typed where a name belongs) prints in the default face.
        result = QStringLiteral("Liberation Sans");
    } else {
        result = name.trimmed().isEmpty() ? QStringLiteral("Sans Serif") : name.trimmed();
    }
    cache.insert(key, result);
    return result;
}

QFont QePrintEngine::Impl::qfontOf(const PrintFont &font)
{
    QFont f(QePrintEngine::ResolveFamily(font.name));
    // Pixel size in twips: measuring and painting both work in twips.
    f.setPixelSize(twipSize(font));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    // No shaping: ligatures such as "fi" and "ti" would come out of a PDF as missing text.
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferNoShaping));
    return f;
}

int QePrintEngine::Impl::twipSize(const PrintFont &font)
{
    return std::max(1, int(std::lround((font.size > 0 ? font.size : 10.0) * 20.0)));
}

int QePrintEngine::Impl::fontIndex(const PrintFont &wanted)
{
    for (size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i] == wanted) return int(i);
    fonts.push_back(wanted);
    return int(fonts.size() - 1);
}

const QFontMetricsF &QePrintEngine::Impl::metrics(int index) const
{
    if (metricCache.size() < fonts.size()) metricCache.resize(fonts.size());
    auto &slot = metricCache[size_t(index)];
    if (!slot) slot = std::make_unique<QFontMetricsF>(qfontOf(fonts[size_t(index)]));
    return *slot;
}

qsizetype QePrintEngine::Impl::pieceLength(int index) const
{
    return std::max<qsizetype>(2, qsizetype(FixedPointReach / 2 / (WidestUnitEms * twipSize(fonts[size_t(index)]))));
}

namespace {

// A text of the Indian scripts, whose letters carry signs that may stand past the text's advance.
bool hasSigns(QStringView text) { return QeInk::HasSigns(text); }

} // namespace

double QePrintEngine::Impl::measure(int index, QStringView text) const
{
    // A text of up to a few thousand letters is measured whole. A longer one, which Qt could
    // add up past its reach (a word of 200,000 "W" would measure below zero), is measured in
    // pieces that stay far below it, and the pieces' widths are added here. Pieces end between
    // characters as a reader sees them, so each is shaped as it stands in the text; only a
    // character longer than half a piece (a letter carrying thousands of marks) is cut inside,
    // never between the halves of a surrogate pair.
    const QFontMetricsF &fm = metrics(index);
    const qsizetype piece = pieceLength(index);
    if (text.size() <= piece) {
        // The letters of the Indian scripts carry signs that may stand past the text's advance:
        // such a text takes what its glyphs draw, laid out once per font.
        if (!hasSigns(text)) return fm.horizontalAdvance(text.toString());
        if (signedWidths.size() < fonts.size()) signedWidths.resize(fonts.size());
        QHash<QString, double> &known = signedWidths[size_t(index)];
        const QString key = text.toString();
        if (const auto it = known.constFind(key); it != known.cend()) return it.value();
        const double width = fm.horizontalAdvance(key);
        const QRectF drawn = QeInk::OneLine(qfontOf(fonts[size_t(index)]), key);
        const double ink = drawn.isEmpty() ? width : std::max(width, drawn.right());
        known.insert(key, ink);
        return ink;
    }
    // Qt measures up to the first U+009C (its mark between length variants of one text).
    QStringView rest(text);
    const qsizetype variantEnd = rest.indexOf(QChar(0x9C));
    if (variantEnd >= 0) rest = rest.left(variantEnd);
    double width = 0;
    while (!rest.isEmpty()) {
        qsizetype cut = rest.size();
        if (cut > piece) {
            cut = QeText::WholeCut(rest, piece);
            if (cut < piece / 2) {
                cut = piece;
                if (rest[cut - 1].isHighSurrogate()) --cut;
            }
        }
        width += fm.horizontalAdvance(rest.left(cut).toString());
        rest = rest.mid(cut);
    }
    return width;
}

QStringList QePrintEngine::Impl::paragraphs(const QString &text)
{
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))) return {text};
    QStringList out;
    forEachParagraph(text, [&](QStringView line) { out << line.toString(); });
    return out;
}

double QePrintEngine::Impl::advance(int index, QStringView text) const
{
    if (text.isEmpty()) return 0;
    if (text.size() <= pieceLength(index) && !hasSigns(text)) {
        if (charWidths.size() < fonts.size()) charWidths.resize(fonts.size());
        std::unique_ptr<QeCharWidths> &widths = charWidths[size_t(index)];
        // The font as it is measured and painted: its size in twips counts as pixels, so the
        // weights come in 64ths of a twip.
        if (!widths) widths = std::make_unique<QeCharWidths>(qfontOf(fonts[size_t(index)]));
        const int w64 = widths->weigh64(text);
        if (w64 >= 0) return w64 / 64.0;
    }
    return measure(index, text);
}

double QePrintEngine::Impl::lineHeight(int index) const
{
    // A line is as high as the face's ascent and descent, as the layouts were measured on
    // Windows. The extra gap some faces ask for between lines (Carlito, the Calibri twin, asks
    // for a fifth of its size) is left out: with it every table row was a sixth taller than the
    // documents were laid out for.
    if (lineHeights.size() < fonts.size()) lineHeights.resize(fonts.size(), -1);
    double &h = lineHeights[size_t(index)];
    if (h < 0) {
        const QFontMetricsF &fm = metrics(index);
        h = fm.ascent() + fm.descent();
    }
    return h;
}

double QePrintEngine::Impl::textLineHeight(int index, QStringView text) const
{
    const double own = lineHeight(index);
    // The letters the face lacks, each once (a line's height comes from the faces its letters
    // are drawn in, whichever of their letters it holds), found without asking the face of a
    // plain ASCII text.
    if (rawFonts.size() < fonts.size()) rawFonts.resize(fonts.size());
    QString lacking;
    QSet<char32_t> seen;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t u = text[i].unicode();
        if (u < 0x80) continue;
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        if (seen.contains(u)) continue;
        auto &face = rawFonts[size_t(index)];
        if (!face) face = std::make_unique<QRawFont>(QRawFont::fromFont(qfontOf(fonts[size_t(index)])));
        seen.insert(u);
        if (face->isValid() && face->supportsCharacter(u)) continue;
        // A text of thousands of letters of other scripts: what its first few hundred need.
        if (seen.size() > 512) break;
        lacking += QString::fromUcs4(&u, 1);
    }
    if (lacking.isEmpty()) return own;
    QTextLayout layout(lacking, qfontOf(fonts[size_t(index)]));
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return line.isValid() ? std::max(own, line.ascent() + line.descent()) : own;
}

QStringList QePrintEngine::Impl::wrapText(const QString &text, int index, double width, bool wrap)
{
    if (!wrap) return paragraphs(text);
    QStringList out;
    for (const CellLine &line : breakLines(text, index, width, Shrink::None)) out << line.text;
    return out;
}

bool QePrintEngine::Impl::isFigure(QStringView word)
{
    bool digit = false;
    for (const QChar ch : word) {
        if (ch.isDigit()) {
            digit = true;
            continue;
        }
        if (!QStringView(u",.-+()/%:").contains(ch)) return false;
    }
    return digit;
}

int QePrintEngine::Impl::fittingFont(const QString &text, int index, double width, double smallestShare)
{
    const double wide = advance(index, text);
    if (wide <= width) return index;
    if (width <= 0) return -1;
    const PrintFont base = fonts[size_t(index)];
    const int full = twipSize(base);
    const int least = std::max(1, int(std::ceil(full * smallestShare)));
    // Sizes go in whole twips, the unit the faces are measured in; widths follow the size
    // closely, so the first or second size tried fits.
    for (int px = std::min(full - 1, int(std::floor(full * width / wide))); px >= least; --px) {
        PrintFont smaller = base;
        smaller.size = px / 20.0;
        const int candidate = fontIndex(smaller);
        if (advance(candidate, text) <= width) return candidate;
    }
    return -1;
}

std::vector<QePrintEngine::Impl::CellLine> QePrintEngine::Impl::cellLines(const QString &text, int index,
                                                                           double width, bool wrap,
                                                                           Shrink shrink)
{
    if (wrap) return breakLines(text, index, width, shrink);
    std::vector<CellLine> out;
    const QStringList paras = paragraphs(text);
    for (const QString &para : paras) {
        if (width <= 0 || advance(index, para) <= width) {
            out.push_back({para, index});
            continue;
        }
        const bool word = !para.trimmed().contains(QLatin1Char(' '));
        if (word && (shrink == Shrink::None || (shrink == Shrink::Figures && !isFigure(para.trimmed())))) {
            // A word that may not be made smaller goes on over lines, cut at the width.
            for (CellLine &line : breakLines(para, index, width, Shrink::None)) out.push_back(std::move(line));
            continue;
        }
        // One line it stays: smaller when a smaller size fits, else as it is.
        const int f = fittingFont(para, index, width, word ? 0.0 : SmallestLineShrink);
        out.push_back({para, f >= 0 ? f : index});
    }
    return out;
}

std::vector<qsizetype> QePrintEngine::Impl::wordCuts(int index, QStringView word, double width) const
{
    // Each piece is the longest start of what is left that fits, cut back to a whole character.
    // Widths grow with the length, so the first length that no longer fits is found by doubling
    // and then halving: the time goes with the pieces' lengths, not with the word's.
    std::vector<qsizetype> cuts;
    qsizetype cutAt = 0;
    while (word.size() - cutAt > 1) {
        const QStringView rest = word.mid(cutAt);
        auto fits = [&](qsizetype len) { return measure(index, rest.left(len)) <= width; };
        qsizetype good = 1;    // the first unit goes on the line whatever it measures
        qsizetype bad = 0;     // the shortest length found too wide
        for (qsizetype len = 2;; len = std::min(len * 2, rest.size())) {
            if (!fits(len)) {
                bad = len;
                break;
            }
            good = len;
            if (len == rest.size()) break;
        }
        if (bad == 0) break;   // the rest fits on a line
        while (bad - good > 1) {
            const qsizetype mid = good + (bad - good) / 2;
            (fits(mid) ? good : bad) = mid;
        }
        qsizetype cut = QeText::WholeCut(rest, good);
        // A single character wider than the line (or made of more units than fit) still goes
        // whole, on a line of its own.
        if (cut == 0) cut = QeText::FirstWholeLength(rest);
        cuts.push_back(cut);
        cutAt += cut;
    }
    return cuts;
}

std::vector<QePrintEngine::Impl::CellLine> QePrintEngine::Impl::breakLines(const QString &text, int index,
                                                                            double width, Shrink shrink)
{
    std::vector<CellLine> out;
    auto push = [&](const QString &line, int font) { out.push_back({line, font}); };
    const QStringList paras = paragraphs(text);
    for (const QString &para : paras) {
        if (width <= 0 || advance(index, para) <= width) {
            push(para, index);
            continue;
        }
        // Lines break at blanks. A word wider than the width gets a line of its own in a size
        // that fits where the caller allows that, else (or when no size fits at all) it is cut
        // where it reaches the edge, never inside a character as a reader sees it.
        const size_t before = out.size();
        const QStringView p(para);
        // The line being filled is the stretch of the paragraph from `from` on (-1: none yet).
        qsizetype from = -1;
        auto lineUpTo = [&](qsizetype end) { return from < 0 ? QStringView() : rtrimBlanks(p.mid(from, end - from)); };
        qsizetype i = 0;
        const qsizetype n = p.size();
        while (i < n) {
            const qsizetype at = i;
            const bool blank = p[i] == QLatin1Char(' ');
            while (i < n && (p[i] == QLatin1Char(' ')) == blank) ++i;
            const QStringView tok = p.mid(at, i - at);
            if (blank) {
                if (from < 0) from = at;
                continue;
            }
            const qsizetype start = from < 0 ? at : from;
            if (advance(index, p.mid(start, i - start)) <= width) {
                from = start;
                continue;
            }
            const QStringView done = lineUpTo(at);
            if (!done.trimmed().isEmpty()) push(done.toString(), index);
            from = -1;
            if (advance(index, tok) <= width) {
                from = at;
                continue;
            }
            const bool smaller = shrink == Shrink::Words || (shrink == Shrink::Figures && isFigure(tok));
            const int f = smaller ? fittingFont(tok.toString(), index, width, 0.0) : -1;
            if (f >= 0) {
                push(tok.toString(), f);
                continue;
            }
            qsizetype cutAt = 0;
            for (const qsizetype cut : wordCuts(index, tok, width)) {
                push(tok.mid(cutAt, cut).toString(), index);
                cutAt += cut;
            }
            from = at + cutAt;
        }
        const QStringView rest = lineUpTo(n);
        if (!rest.isEmpty() || out.size() == before) push(rest.toString(), index);
    }
    return out;
}
