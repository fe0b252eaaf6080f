#include "platform/QeCharWidths.h"

#include "platform/QeFontLookups.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QRawFont>
#include <QString>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace {

constexpr int32_t Unknown = INT32_MIN;
constexpr int16_t UnknownPair = INT16_MIN;
// Printable ASCII, kept in arrays; any other character in hashes.
constexpr char32_t First = 32, Last = 126;
constexpr int Count = int(Last - First + 1);
// A line break that the widths decide within this of the room's edge (64ths of a pixel) is left
// to the text engine.
constexpr int Hair = 32;

bool ascii(char32_t c) { return c >= First && c <= Last; }

// Whether a character other than printable ASCII is weighed by its own width: letters, figures,
// signs and spaces of the Latin, Greek and Cyrillic alphabets and the common signs, each of which
// the text engine draws as one glyph of its own. Marks that join the character before, format and
// control characters and other scripts (shaped from their neighbours) are laid out.
bool weighable(char32_t c)
{
    if (c < 0xA0 || c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase: case QChar::Letter_Lowercase: case QChar::Letter_Titlecase:
    case QChar::Letter_Other: case QChar::Number_DecimalDigit: case QChar::Number_Letter:
    case QChar::Number_Other: case QChar::Punctuation_Connector: case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open: case QChar::Punctuation_Close: case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote: case QChar::Punctuation_Other: case QChar::Symbol_Math:
    case QChar::Symbol_Currency: case QChar::Symbol_Modifier: case QChar::Symbol_Other:
    case QChar::Separator_Space:
        break;
    default:
        return false;
    }
    switch (QChar::script(c)) {
    case QChar::Script_Common: case QChar::Script_Latin: case QChar::Script_Greek: case QChar::Script_Cyrillic:
        return true;
    default:
        return false;
    }
}

int to64(qreal px) { return int(std::lround(px * 64)); }

// The characters a weighed text may hold, for the reading of a font's lookups.
const QString &weighableChars()
{
    static const QString chars = [] {
        QString all;
        for (char32_t c = First; c <= Last; ++c)
            all += QChar(char16_t(c));
        for (char32_t c = 0xA0; c <= 0xFFFF; ++c)
            if (weighable(c))
                all += QChar(char16_t(c));
        return all;
    }();
    return chars;
}

// Signs around which the text engine draws figures as a fraction.
bool fractionSlash(char32_t c) { return c == 0x2044 || c == 0x2215; }

// The text engine shapes a line in runs, each apart from the others: nothing is kerned, and no
// ligature formed, across the start of a run. A run starts at a letter of another script than the
// letter before it (a character of no script of its own, such as a space, a figure, a sign or a
// mark, goes with the letters before it, or at the line's start with the first letter after it),
// and after every MaxRun characters of one run. So whether two characters are kerned depends on
// the letters before them: a sign before a Greek letter is kerned with it after a Greek letter or
// at the line's start, and not after a Latin one.
constexpr qsizetype MaxRun = 4096;

// A character's script as the runs go: 0 for one that goes with its neighbours. (Of the
// characters weighed: a mark, which goes with the letter before it whatever its script, is not.)
inline int runScript(char16_t c)
{
    if (c < 0x80)
        return (c | 0x20) >= 'a' && (c | 0x20) <= 'z' ? int(QChar::Script_Latin) : 0;
    if (c >= 0x100 && c < 0x250)        // Latin Extended-A and -B
        return QChar::Script_Latin;
    const QChar::Script s = QChar::script(char32_t(c));
    return s <= QChar::Script_Common ? 0 : int(s);
}

// Whether a character is a letter of another script than Latin: a line without one is one run
// (Latin letters and the signs beside them) unless it is longer than MaxRun.
inline bool otherScript(char32_t c) { return c >= 0x370 && runScript(char16_t(c)) != 0; }

// Where the text engine's runs start within a line: at a letter of another script than the
// letter before it (NewScript), or after MaxRun characters of one run (LongRun). Found only for a
// line where one may start, so that a line of one run costs nothing more.
enum RunStart : quint8 { SameRun, NewScript, LongRun };

struct Runs {
    QVarLengthArray<RunStart, 64> starts;       // empty: the line is one run
    void find(const char16_t *line, qsizetype n)
    {
        starts.resize(n + 1);
        int last = 0;
        qsizetype from = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const int own = runScript(line[i]);
            starts[i] = SameRun;
            if (own != 0 && last != 0 && own != last) {
                starts[i] = NewScript;
                from = i;
            } else if (i - from == MaxRun) {
                starts[i] = LongRun;
                from = i;
            }
            if (own != 0)
                last = own;
        }
        starts[n] = SameRun;
    }
    RunStart at(qsizetype i) const { return starts.isEmpty() ? SameRun : starts[i]; }

    // Whether the characters of the line from `from` up to `to` (a word laid out alone, with the
    // space after it) take the runs they take alone: a run starts within them only where a letter
    // of another script follows one of theirs. (Where a run starts at `from` is the caller's.)
    bool asAlone(const char16_t *line, qsizetype from, qsizetype to) const
    {
        if (starts.isEmpty())
            return true;
        bool letter = false;
        for (qsizetype k = from; k < to; ++k) {
            if (k > from && starts[k] != SameRun && !(starts[k] == NewScript && letter))
                return false;
            letter = letter || runScript(line[k]) != 0;
        }
        return true;
    }
};

} // namespace

struct QeCharWidths::Table {
    Table(const QFont &f, const QPaintDevice *device)
        : font(f), screen(!device), fm(device ? QFontMetricsF(f, device) : QFontMetricsF(f)),
          whole(device ? QFontMetrics(f, device) : QFontMetrics(f)), own(QRawFont::fromFont(f)),
          lookups(QeFontLookups::of(own, weighableChars()))
    {
        adv.fill(Unknown);
        pair.fill(UnknownPair);
        step.assign(StepRow * StepRow, NotPlain);
        for (char32_t c = First; c <= Last; ++c) {
            step[c] = Unknown;
            for (char32_t p = First; p <= Last; ++p)
                step[p * StepRow + c] = Unknown;
        }
        over.fill(-1);
        inFont.fill(-1);
        kinds.fill(-1);
        glyphs.fill(-1);
        joinPairs.fill(-1);
    }

    const QFont font;
    const bool screen;                          // the screen's widths, not a device's
    const QFontMetricsF fm;
    const QFontMetrics whole;
    const QRawFont own;                         // the font itself, without the fonts standing in
    const std::shared_ptr<const QeFontLookups> lookups;
    bool untrusted = false;                     // a text was laid out wider than it weighed
    std::array<int32_t, Count> adv;
    std::array<int16_t, Count * Count> pair;
    // A character's advance with what the font adds between it and the one before, by their
    // codes: row 0 for a character with none before it, row p after character p. An entry of
    // a code that is no printable ASCII, or of a character the font lacks or shapes by neighbours
    // further off, is NotPlain (as is an entry that came out below zero, left to the general
    // weighing); one after a character where a ligature of the two may start is Joins (their
    // word is laid out whole).
    // The weighing of plain text reads one entry per character.
    static constexpr std::size_t StepRow = 256;
    static constexpr int32_t NotPlain = -1;
    static constexpr int32_t Joins = -2;
    std::vector<int32_t> step;
    std::array<int16_t, Count> over;
    std::array<int8_t, Count> inFont;
    std::array<int8_t, Count> kinds;            // QeFontLookups::Kind, -1 not yet known
    std::array<int32_t, Count> glyphs;          // the font's own glyph (0: none), -1 not yet known
    std::array<int8_t, Count * Count> joinPairs;    // a ligature may start at the first: 1, -1 not yet known
    QHash<char32_t, int32_t> advOther;          // -1: not weighed
    QHash<quint64, int32_t> pairOther;
    QHash<char32_t, int32_t> overOther;
    QHash<char32_t, bool> inFontOther;
    QHash<char32_t, quint8> kindsOther;
    QHash<char32_t, quint32> glyphsOther;
    QHash<quint64, bool> joinPairsOther;
    // A word where a ligature may start, with the spaces beside it: its width.
    struct WordHash {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view w) const { return std::hash<std::u16string_view>()(w); }
    };
    std::unordered_map<std::u16string, int32_t, WordHash, std::equal_to<>> words;
    QHash<QString, int32_t> wordOvers;          // such a word: how far its last glyph stands out
    std::optional<int32_t> widestDigit;
    std::optional<int32_t> mostOverhang;        // of printable ASCII
    std::optional<int32_t> countedOverhang;     // the most the text engine counts on
    std::vector<int> heights;                   // by lines; 0: not yet measured

    static QString textOf(char32_t a) { return QString(QChar(char16_t(a))); }

    // A character's advance in 64ths of a pixel, as the text engine lays it out alone (with any
    // form the font gives it wherever it stands); -1 for one not weighed.
    int32_t advance(char32_t c)
    {
        if (ascii(c)) {
            int32_t &a = adv[c - First];
            if (a == Unknown)
                a = to64(fm.horizontalAdvance(textOf(c)));
            return a;
        }
        auto it = advOther.constFind(c);
        if (it != advOther.cend())
            return it.value();
        const int32_t a = weighable(c) ? to64(fm.horizontalAdvance(textOf(c))) : -1;
        advOther.insert(c, a);
        return a;
    }

    // What the font adds to (or takes from) two neighbours' advances, laid out together.
    int32_t measurePair(char32_t a, char32_t b)
    {
        const QString two = textOf(a) + QChar(char16_t(b));
        return to64(fm.horizontalAdvance(two)) - advance(a) - advance(b);
    }
    int32_t adjustment(char32_t a, char32_t b)
    {
        if (ascii(a) && ascii(b)) {
            int16_t &p = pair[std::size_t(a - First) * Count + (b - First)];
            if (p == UnknownPair)
                p = int16_t(std::clamp(measurePair(a, b), -32000, 32000));
            return p;
        }
        const quint64 key = (quint64(a) << 32) | b;
        auto it = pairOther.constFind(key);
        if (it != pairOther.cend())
            return it.value();
        const int32_t p = measurePair(a, b);
        pairOther.insert(key, p);
        return p;
    }

    // The entry of printable character `ch` after the row's character (none for row 0).
    int32_t fillStep(std::size_t row, char32_t ch)
    {
        int32_t v = NotPlain;
        if (row > 0 && joins(char32_t(row), ch)) {
            v = Joins;
        } else if (has(ch) && kind(ch) != QeFontLookups::Shaped) {
            v = advance(ch);
            if (row > 0)
                v += adjustment(char32_t(row), ch);
            if (v < 0)
                v = NotPlain;
        }
        step[row * StepRow + ch] = v;
        return v;
    }

    // How far the character's glyph stands out past its advance (64ths, 0 when it does not).
    int32_t overhang(char32_t c)
    {
        if (ascii(c)) {
            int16_t &o = over[c - First];
            if (o < 0)
                o = int16_t(std::max(0, int(std::ceil(-fm.rightBearing(QChar(char16_t(c))) * 64))));
            return o;
        }
        auto it = overOther.constFind(c);
        if (it != overOther.cend())
            return it.value();
        const int32_t o = std::max(0, int(std::ceil(-fm.rightBearing(QChar(char16_t(c))) * 64)));
        overOther.insert(c, o);
        return o;
    }

    // Whether the font itself has the character (else a line holding it may take another
    // font's height).
    bool has(char32_t c)
    {
        if (ascii(c)) {
            int8_t &h = inFont[c - First];
            if (h < 0)
                h = own.supportsCharacter(c) ? 1 : 0;
            return h != 0;
        }
        auto it = inFontOther.constFind(c);
        if (it != inFontOther.cend())
            return it.value();
        const bool h = own.supportsCharacter(c);
        inFontOther.insert(c, h);
        return h;
    }

    // The font's own glyph of the character, 0 for one it lacks (drawn by another font).
    quint32 glyph(char32_t c)
    {
        auto of = [this](char32_t ch) -> quint32 {
            const QList<quint32> g = own.glyphIndexesForString(textOf(ch));
            return g.size() == 1 ? g.first() : 0;
        };
        if (ascii(c)) {
            int32_t &g = glyphs[c - First];
            if (g < 0)
                g = int32_t(of(c));
            return quint32(g);
        }
        auto it = glyphsOther.constFind(c);
        if (it != glyphsOther.cend())
            return it.value();
        const quint32 g = of(c);
        glyphsOther.insert(c, g);
        return g;
    }

    // What the font's lookups may do to the character beside its advance and its kerning.
    QeFontLookups::Kind kind(char32_t c)
    {
        auto of = [this](char32_t ch) {
            if (fractionSlash(ch))
                return QeFontLookups::Shaped;
            // A character the font lacks is drawn by another font, alone (see weighLine).
            const quint32 g = glyph(ch);
            if (g == 0)
                return QeFontLookups::Alone;
            const QeFontLookups::Kind k = lookups->kindOfGlyph(g);
            // A ligature that might take the space after its first letter reaches past its word.
            if (k == QeFontLookups::Joins && lookups->joinsWith(g, glyph(' ')))
                return QeFontLookups::Shaped;
            return k;
        };
        if (ascii(c)) {
            int8_t &k = kinds[c - First];
            if (k < 0)
                k = int8_t(of(c));
            return QeFontLookups::Kind(k);
        }
        auto it = kindsOther.constFind(c);
        if (it != kindsOther.cend())
            return QeFontLookups::Kind(it.value());
        const QeFontLookups::Kind k = of(c);
        kindsOther.insert(c, quint8(k));
        return k;
    }

    // Whether a ligature may start at `a` where `b` follows it: the word holding them is laid out.
    bool joins(char32_t a, char32_t b)
    {
        auto of = [this](char32_t x, char32_t y) {
            return kind(x) == QeFontLookups::Joins && glyph(y) != 0 && lookups->joinsWith(glyph(x), glyph(y));
        };
        if (ascii(a) && ascii(b)) {
            int8_t &j = joinPairs[std::size_t(a - First) * Count + (b - First)];
            if (j < 0)
                j = of(a, b) ? 1 : 0;
            return j != 0;
        }
        const quint64 key = (quint64(a) << 32) | b;
        auto it = joinPairsOther.constFind(key);
        if (it != joinPairsOther.cend())
            return it.value();
        const bool j = of(a, b);
        joinPairsOther.insert(key, j);
        return j;
    }

    // What a word where a ligature may start adds to its line laid out, with
    // what the font adds between it and the spaces either side (which are not in it). The word's
    // characters are printable ASCII or any other as QStringView holds them.
    template <typename Unit> int32_t word(const Unit *b, const Unit *e, bool spaceBefore, bool spaceAfter)
    {
        // The word as the key it is kept by, spaces and all, without making a string for it.
        constexpr qsizetype Short = 62;
        char16_t buffer[Short + 2];
        std::u16string longKey;
        char16_t *key = buffer;
        const qsizetype length = (e - b) + int(spaceBefore) + int(spaceAfter);
        if (e - b > Short) {
            longKey.resize(std::size_t(length));
            key = longKey.data();
        }
        qsizetype at = 0;
        if (spaceBefore)
            key[at++] = u' ';
        for (const Unit *q = b; q < e; ++q)
            key[at++] = char16_t(static_cast<std::make_unsigned_t<Unit>>(*q));
        if (spaceAfter)
            key[at++] = u' ';
        const std::u16string_view k(key, std::size_t(length));
        auto it = words.find(k);
        if (it != words.end())
            return it->second;
        const QString laidOut = QString::fromUtf16(key, length);
        const int32_t v = to64(fm.horizontalAdvance(laidOut)) - (int(spaceBefore) + int(spaceAfter)) * advance(' ');
        if (words.size() >= 32768)
            words.clear();
        words.emplace(std::u16string(k), v);
        return v;
    }
    int32_t word(QStringView w, bool spaceBefore, bool spaceAfter)
    {
        return word(w.utf16(), w.utf16() + w.size(), spaceBefore, spaceAfter);
    }

    // How far the last glyph of such a word laid out stands out past its advance (64ths), as the
    // text engine counts it for the line's width (from the glyph as the engine draws it, a face
    // drawn bolder or slanted than its own included); -1 where not known (a device's widths).
    int32_t wordOverhang(QStringView w)
    {
        if (!screen || w.isEmpty())
            return -1;
        const QString key = w.toString();
        auto it = wordOvers.constFind(key);
        if (it != wordOvers.cend())
            return it.value();
        QTextLayout layout(key, font);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        const int32_t o = std::max(0, int(std::ceil((line.naturalTextWidth() - line.horizontalAdvance()) * 64)));
        if (wordOvers.size() >= 8192)
            wordOvers.clear();
        wordOvers.insert(key, o);
        return o;
    }

    int32_t asciiOverhang()
    {
        if (!mostOverhang) {
            int32_t most = 0;
            for (char32_t c = First; c <= Last; ++c)
                most = std::max(most, overhang(c));
            mostOverhang = most;
        }
        return *mostOverhang;
    }

    // A character's advance in a line, with what the font adds between it and the next.
    int32_t inLine(char32_t c, char32_t next) { return advance(c) + (next ? adjustment(c, next) : 0); }

    int32_t digitAdvance()
    {
        if (!widestDigit) {
            int32_t w = 0;
            for (char32_t d = '0'; d <= '9'; ++d)
                w = std::max(w, advance(d));
            widestDigit = w;
        }
        return *widestDigit;
    }

    static int capped(qint64 w64) { return int(std::min<qint64>(w64, INT_MAX / 2)); }

    // The height of `lines` lines of a character of the font's own, as QFontMetrics::boundingRect
    // lays them out. Every character the font has gives a line the same height, the font's, but
    // one it lacks is drawn from another font, whose line may be higher or lower (a symbol font
    // without letters).
    int lineHeight(int lines, char16_t own)
    {
        if (lines < 1)
            return -1;
        if (int(heights.size()) <= lines)
            heights.resize(std::size_t(lines) + 1, 0);
        int &h = heights[std::size_t(lines)];
        if (h == 0) {
            QString text{QChar(own)};
            for (int i = 1; i < lines; ++i)
                text += QLatin1Char('\n') + QChar(own);
            h = whole.boundingRect(QRect(0, 0, 1000000, 1000000), Qt::TextWordWrap, text).height();
        }
        return h;
    }

    // How far past its advance the text engine counts a glyph ending a line as standing out before
    // it looks at the glyph's own: the least right bearing the font tells (64ths).
    int32_t engineOverhang()
    {
        if (!countedOverhang)
            countedOverhang = std::max(0, to64(-fm.minRightBearing()));
        return *countedOverhang;
    }
};

namespace {

// The code points of a text, one at a time: 0 at its end, and 0xFFFFFFFF for what is not a whole
// character of the Basic Multilingual Plane (a surrogate, a character past it, a broken byte).
constexpr char32_t Bad = 0xFFFFFFFFu;

struct ViewChars {
    QStringView text;
    qsizetype at = 0;
    char32_t next()
    {
        if (at >= text.size())
            return 0;
        const char16_t u = text[at++].unicode();
        return (u >= 0xD800 && u <= 0xDFFF) ? Bad : (u == 0 ? Bad : char32_t(u));
    }
};

struct Utf8Chars {
    std::string_view text;
    std::size_t at = 0;
    char32_t next()
    {
        if (at >= text.size())
            return 0;
        const unsigned char b = static_cast<unsigned char>(text[at++]);
        if (b < 0x80)
            return b == 0 ? Bad : b;
        int more = 0;
        char32_t c = 0;
        if ((b & 0xE0) == 0xC0) { more = 1; c = b & 0x1F; }
        else if ((b & 0xF0) == 0xE0) { more = 2; c = b & 0x0F; }
        else return Bad;
        for (int i = 0; i < more; ++i) {
            if (at >= text.size())
                return Bad;
            const unsigned char n = static_cast<unsigned char>(text[at++]);
            if ((n & 0xC0) != 0x80)
                return Bad;
            c = (c << 6) | (n & 0x3F);
        }
        return (c < 0x80 || (c >= 0xD800 && c <= 0xDFFF)) ? Bad : c;
    }
};

// Whether each sign of another font in a line stands in a run of Latin letters, or in a line of no
// letters. A sign of another font is drawn from the fonts standing in for the script of its run,
// which for a run of Greek or Cyrillic letters may be others than those of its advance (measured
// alone, in a run of no script): such a line is laid out. (Signs at the line's start go with the
// first letter after them.)
bool signsOfOtherFontsInLatinRuns(QeCharWidths::Table &t, const char16_t *line, qsizetype n)
{
    int script = 0;
    bool leadingOther = false;
    for (qsizetype i = 0; i < n; ++i) {
        if (const int own = runScript(line[i]); own != 0) {
            if (own != QChar::Script_Latin && leadingOther)
                return false;
            script = own;
            leadingOther = false;
        } else if (!t.has(line[i])) {
            if (script != 0 && script != QChar::Script_Latin)
                return false;
            leadingOther = leadingOther || script == 0;
        }
    }
    return true;
}

// The weight of a line in 64ths and the most any of its glyphs stands out past its advance; false
// for a text that cannot be weighed. A word where a ligature may start (a character that starts
// one followed by one that may be its next) weighs what it is laid out at, with the spaces either
// side; every other character weighs its advance, with what the font adds between it and its
// neighbour where the two stand in one run of the text engine's. `plain`: the line holds no
// glyph of another font, and how far its glyphs stand out is known.
template <typename Chars> bool weighLine(QeCharWidths::Table &t, Chars chars, qint64 *w64, int *mostOver, bool *plain = nullptr)
{
    QVarLengthArray<char16_t, 128> line;
    bool joins = false, otherFont = false;
    bool otherScripts = false;
    for (char32_t c = chars.next(); c != 0; c = chars.next()) {
        if (c == Bad || c < First || (c > Last && c < 0xA0) || t.advance(c) < 0)
            return false;
        if (t.kind(c) == QeFontLookups::Shaped)
            return false;
        joins = joins || (!line.isEmpty() && t.joins(line.back(), c));
        // Glyphs of another font side by side are shaped by that font, which is not read here.
        const bool inFont = t.has(c);
        if (!inFont && !line.isEmpty() && !t.has(line.back()))
            return false;
        otherFont = otherFont || !inFont;
        otherScripts = otherScripts || otherScript(c);
        line.append(char16_t(c));
    }
    const qsizetype n = line.size();
    Runs runs;
    if (otherScripts || n > MaxRun)
        runs.find(line.constData(), n);
    if (otherScripts && otherFont && !signsOfOtherFontsInLatinRuns(t, line.constData(), n))
        return false;
    // Which characters stand in a word laid out.
    QVarLengthArray<bool, 128> laidOut(n, false);
    qint64 total = 0;
    int over = 0;
    bool unknownOver = false;
    if (joins) {
        for (qsizetype i = 0; i < n;) {
            if (line[i] == u' ') {
                ++i;
                continue;
            }
            qsizetype j = i;
            bool ligature = false;
            for (; j < n && line[j] != u' '; ++j)
                ligature = ligature || (j + 1 < n && t.joins(line[j], line[j + 1]));
            if (ligature) {
                // Laid out alone, the word (and the space after it) must take the runs it takes
                // here; a run starting at the word keeps it from the space before.
                if (!runs.asAlone(line.constData(), i, std::min(j + 1, n)))
                    return false;
                const QStringView word(line.constData() + i, j - i);
                total += t.word(word, i > 0 && runs.at(i) == SameRun, j < n);
                std::fill(laidOut.begin() + i, laidOut.begin() + j, true);
                if (mostOver) {
                    const int32_t o = t.wordOverhang(word);
                    unknownOver = unknownOver || o < 0;
                    over = std::max(over, int(o));
                }
            }
            i = j;
        }
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (laidOut[i])
            continue;
        total += t.advance(line[i]);
        if (i + 1 < n && !laidOut[i + 1] && runs.at(i + 1) == SameRun)
            total += t.adjustment(line[i], line[i + 1]);
        if (mostOver)
            over = std::max(over, t.overhang(line[i]));
    }
    *w64 = total;
    if (mostOver)
        *mostOver = over;
    if (plain)
        *plain = !otherFont && !unknownOver;
    return true;
}

// An entry of the table measured the first time a text needs it; apart from the weighing, whose
// loop then holds only what every character takes.
Q_NEVER_INLINE int32_t firstStep(QeCharWidths::Table &t, std::size_t row, std::size_t c)
{
    return t.fillStep(row, char32_t(c));
}

// The weight of a text of printable ASCII alone (64ths), each character of the font and weighed by
// its advance but in a word where a ligature may start (`joined`: such a word was met); false when
// it holds any other, or is longer than one run of the text engine's, for the general weighing.
// (Its letters are all Latin: the run goes on from its first character to its last.)
template <typename Unit> bool weighPlain(QeCharWidths::Table &t, const Unit *p, const Unit *end, qint64 *w64, bool *joined = nullptr)
{
    using Table = QeCharWidths::Table;
    constexpr std::size_t Row = Table::StepRow;
    if (end - p > MaxRun)
        return false;
    qint64 total = 0;
    const int32_t *const step = t.step.data();
    std::size_t after = 0;      // where the row of the character before starts
    const Unit *const begin = p;
    const Unit *wordStart = p;  // the word the character stands in, and the weight before it
    qint64 beforeWord = 0;
    for (; p < end; ++p) {
        const std::size_t c = std::size_t(static_cast<std::make_unsigned_t<Unit>>(*p));
        if (sizeof(Unit) > 1 && c >= Row)
            return false;
        int32_t v = step[after + c];
        if (v < 0) [[unlikely]] {
            if (v == Unknown)
                v = firstStep(t, after / Row, c);
            if (v == Table::Joins) {
                // A ligature may start at the character before: the word weighs what it is laid
                // out at, with what the font adds between it and the spaces either side.
                const Unit *wordEnd = p;
                while (wordEnd < end && *wordEnd != Unit(' '))
                    ++wordEnd;
                // This character and those yet to come are of the font and weighed here too (their
                // entries with none before them tell).
                for (const Unit *q = p; q < wordEnd; ++q) {
                    const std::size_t d = std::size_t(static_cast<std::make_unsigned_t<Unit>>(*q));
                    if (sizeof(Unit) > 1 && d >= Row)
                        return false;
                    int32_t alone = step[d];
                    if (alone == Unknown)
                        alone = firstStep(t, 0, d);
                    if (alone == Table::NotPlain)
                        return false;
                }
                total = beforeWord + t.word(wordStart, wordEnd, wordStart > begin, wordEnd < end);
                if (joined)
                    *joined = true;
                p = wordEnd - 1;
                after = 0;      // the space after takes its advance alone
                continue;
            }
            if (v < 0)
                return false;
        }
        total += uint32_t(v);   // an entry taken is never below zero
        after = c * Row;
        if (c == ' ') {
            wordStart = p + 1;
            beforeWord = total;
        }
    }
    *w64 = total;
    return true;
}

std::shared_ptr<QeCharWidths::Table> tableFor(const QFont &font, const QPaintDevice *device)
{
    // One table per font and resolution for the program's life: a list opened again, or another
    // list in the same font, measures nothing again. The tables go with the application, while
    // the fonts they hold can still be let go.
    static QHash<QString, std::shared_ptr<QeCharWidths::Table>> tables;
    static bool cleared = false;
    if (!cleared) {
        cleared = true;
        qAddPostRoutine([] { tables.clear(); });
    }
    QString key = font.toString() + (font.kerning() ? QStringLiteral("|k") : QStringLiteral("|n"));
    if (device)
        key += QStringLiteral("@%1x%2").arg(device->logicalDpiX()).arg(device->logicalDpiY());
    auto it = tables.find(key);
    if (it != tables.end())
        return it.value();
    if (tables.size() >= 64)
        tables.clear();
    auto table = std::make_shared<QeCharWidths::Table>(font, device);
    tables.insert(key, table);
    return table;
}

} // namespace

QeCharWidths::QeCharWidths(const QFont &font, const QPaintDevice *device) : m_t(tableFor(font, device)) {}

const QFont &QeCharWidths::font() const { return m_t->font; }

int QeCharWidths::weigh64(QStringView text)
{
    if (m_t->untrusted)
        return -1;
    qint64 w = 0;
    const char16_t *p = text.utf16();
    if (weighPlain(*m_t, p, p + text.size(), &w) || weighLine(*m_t, ViewChars{text}, &w, nullptr))
        return Table::capped(w);
    return -1;
}

int QeCharWidths::weigh64(std::string_view utf8)
{
    if (m_t->untrusted)
        return -1;
    qint64 w = 0;
    if (weighPlain(*m_t, utf8.data(), utf8.data() + utf8.size(), &w) || weighLine(*m_t, Utf8Chars{utf8}, &w, nullptr))
        return Table::capped(w);
    return -1;
}

int QeCharWidths::figureAtMost64(QStringView pattern)
{
    Table &t = *m_t;
    if (t.untrusted)
        return -1;
    auto isDigit = [](char32_t c) { return c >= '0' && c <= '9'; };
    // The most a pair can adjust where a digit stands for any digit.
    auto mostAdjustment = [&t, &isDigit](char32_t a, char32_t b) {
        int32_t most = INT32_MIN;
        for (char32_t x = isDigit(a) ? '0' : a; x <= (isDigit(a) ? char32_t('9') : a); ++x)
            for (char32_t y = isDigit(b) ? '0' : b; y <= (isDigit(b) ? char32_t('9') : b); ++y)
                most = std::max(most, t.adjustment(x, y));
        return most;
    };
    // Each character alone in the font, a digit standing for every digit.
    auto alone = [&t](char32_t c) { return t.has(c) && t.kind(c) == QeFontLookups::Alone; };
    // Where the text engine's runs start, apart from the digits (which go with their neighbours).
    Runs runs;
    if (std::any_of(pattern.begin(), pattern.end(), [](QChar ch) { return otherScript(ch.unicode()); }) || pattern.size() > MaxRun)
        runs.find(pattern.utf16(), pattern.size());
    qint64 total = 0;
    char32_t prev = 0;
    ViewChars chars{pattern};
    for (char32_t c = chars.next(); c != 0; c = chars.next()) {
        if (c == Bad || c < First || (c > Last && c < 0xA0))
            return -1;
        if (isDigit(c)) {
            for (char32_t d = '0'; d <= '9'; ++d)
                if (!alone(d))
                    return -1;
        } else if (!alone(c)) {
            return -1;
        }
        const int32_t a = isDigit(c) ? t.digitAdvance() : t.advance(c);
        if (a < 0)
            return -1;
        total += a;
        if (prev && runs.at(chars.at - 1) == SameRun)
            total += mostAdjustment(prev, c);
        prev = c;
    }
    return Table::capped(total);
}

bool QeCharWidths::noteLaidOut(int w64, int laidOutPx, bool ceiled)
{
    if (m_t->untrusted || w64 < 0 || laidOutPx <= (ceiled ? ceiledPx(w64) : roundedPx(w64)))
        return false;
    m_t->untrusted = true;
    return true;
}

bool QeCharWidths::plainlyFits(QStringView text, int room)
{
    if (m_t->untrusted)
        return false;
    qint64 w = 0;
    int over = 0;
    bool plain = false, joined = false;
    const char16_t *p = text.utf16();
    // (A word laid out whole may end in a ligature's glyph: the general weighing tells how far.)
    if (weighPlain(*m_t, p, p + text.size(), &w, &joined) && !joined)
        over = m_t->asciiOverhang();
    else if (!weighLine(*m_t, ViewChars{text}, &w, &over, &plain) || !plain)
        return false;
    return w + over + Hair <= qint64(room) * 64;
}

bool QeCharWidths::plainlyFits(std::string_view utf8, int room)
{
    if (m_t->untrusted)
        return false;
    qint64 w = 0;
    int over = 0;
    bool plain = false, joined = false;
    if (weighPlain(*m_t, utf8.data(), utf8.data() + utf8.size(), &w, &joined) && !joined)
        over = m_t->asciiOverhang();
    else if (!weighLine(*m_t, Utf8Chars{utf8}, &w, &over, &plain) || !plain)
        return false;
    return w + over + Hair <= qint64(room) * 64;
}

int QeCharWidths::wrappedHeight(QStringView text, int room, Breaks breaks)
{
    Table &t = *m_t;
    const qsizetype n = text.size();
    if (t.untrusted || n == 0 || room < 1)
        return -1;
    // Each character's advance in the line, with what the font adds between it and the next; a
    // word where a ligature may start is laid out whole (its width stands at its
    // first character, with what the font adds between it and the spaces either side).
    std::vector<int32_t> a(std::size_t(n), 0);
    // At the start of such a word, where it ends; within it, InWord; elsewhere -1.
    constexpr qsizetype InWord = -2;
    std::vector<qsizetype> wordEnd(std::size_t(n), -1);
    // Whether only spaces may break the line: a text of letters, figures and signs that join
    // what stands either side (but a separator before a figure, which may break after letters).
    bool plainBreaks = true;
    bool otherScripts = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u < First || (u > Last && u < 0xA0) || (u >= 0xD800 && u <= 0xDFFF) || !t.has(u)
            || (u != ' ' && QChar::isSpace(u))   // other spaces break by rules of their own
            || t.advance(u) < 0 || t.kind(u) == QeFontLookups::Shaped)
            return -1;
        otherScripts = otherScripts || otherScript(u);
        const bool letterOrFigure = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        const bool separator = u == '.' || u == ',' || u == ':' || u == ';';
        const bool joining = u == ' ' || u == '&' || u == '@' || u == '#' || u == '*' || u == '=' || u == '_';
        const char16_t next = i + 1 < n ? text[i + 1].unicode() : 0;
        if (breaks == Breaks::AsTheEngine && !letterOrFigure && !joining && !(separator && !(next >= '0' && next <= '9')))
            plainBreaks = false;
    }
    // Where the text engine's runs start: nothing is kerned or joined across.
    Runs runs;
    if (otherScripts || n > MaxRun)
        runs.find(text.utf16(), n);
    for (qsizetype i = 0; i < n;) {
        if (text[i].unicode() == ' ') {
            ++i;
            continue;
        }
        qsizetype j = i;
        bool joins = false;
        for (; j < n && text[j].unicode() != ' '; ++j)
            joins = joins || (j + 1 < n && t.joins(text[j].unicode(), text[j + 1].unicode()));
        if (joins) {
            if (!runs.asAlone(text.utf16(), i, std::min(j + 1, n)))
                return -1;
            wordEnd[std::size_t(i)] = j;
            std::fill(wordEnd.begin() + i + 1, wordEnd.begin() + j, InWord);
        }
        i = j;
    }
    for (qsizetype k = 0; k < n; ++k) {
        const qsizetype end = wordEnd[std::size_t(k)];
        if (end >= 0) {
            // What the font adds between the space before and the word goes with the space, which
            // ends the line before where the word starts one.
            const QStringView word = text.mid(k, end - k);
            a[std::size_t(k)] = t.word(word, false, end < n);
            if (k > 0)
                a[std::size_t(k - 1)] = runs.at(k) != SameRun
                                            ? t.advance(' ')
                                            : t.advance(' ') + t.word(word, true, end < n) - a[std::size_t(k)];
        } else if (end == -1 && !(k + 1 < n && wordEnd[std::size_t(k + 1)] >= 0)) {
            const bool kerned = k + 1 < n && runs.at(k + 1) == SameRun;
            a[std::size_t(k)] = t.inLine(text[k].unicode(), kerned ? text[k + 1].unicode() : 0);
        }
    }
    // Where the text may break besides after its spaces (after a hyphen, a slash ...), as the
    // text engine finds it.
    std::vector<bool> breakBefore;
    if (!plainBreaks) {
        breakBefore.assign(std::size_t(n) + 1, false);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text.toString());
        for (qsizetype p = finder.toNextBoundary(); p > 0; p = finder.toNextBoundary())
            if (p <= n)
                breakBefore[std::size_t(p)] = true;
    }
    // Words are laid on a line while they fit: a word goes to the next line when the line's words,
    // the spaces before it and the word itself, with its last glyph standing out past its
    // advance, are wider than the room. A line holds at least one word; a word wider than the
    // room alone is broken within, which the text engine decides.
    const qint64 edge = qint64(room) * 64;
    int lines = 1;
    qint64 lineW = 0, spaceW = 0;
    bool content = false;
    for (qsizetype i = 0; i < n;) {
        if (text[i].unicode() == ' ') {
            for (; i < n && text[i].unicode() == ' '; ++i)
                spaceW += a[std::size_t(i)];
            if (spaceW > edge)
                return -1;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && text[j].unicode() != ' ' && !(!plainBreaks && breakBefore[std::size_t(j)]))
            ++j;
        qint64 wordW = 0;
        for (qsizetype k = i; k < j; ++k)
            wordW += a[std::size_t(k)];
        // How far the word's last glyph stands out (a word laid out whole may end in a ligature's
        // glyph; a text the engine may break within such a word is laid out).
        int32_t lastOver = 0;
        if (wordEnd[std::size_t(i)] >= 0) {
            if (wordEnd[std::size_t(i)] != j)
                return -1;
            lastOver = t.wordOverhang(text.mid(i, j - i));
            if (lastOver < 0)
                return -1;
        } else {
            if (wordEnd[std::size_t(i)] == InWord)
                return -1;
            lastOver = t.overhang(text[j - 1].unicode());
        }
        // A word wider than the room alone is broken where the engine finds room: laid out.
        if (wordW + lastOver + Hair >= edge)
            return -1;
        if (content) {
            // Past the edge or not, with the glyph standing out as far as the engine counts it:
            // the engine looks at the glyph only where the line would pass the edge with it
            // standing out as far as the font says any glyph may, and so counts no further than
            // that (a face drawn slanted, or a glyph further out than its font says, stands out
            // further than counted).
            const qint64 over = lineW + spaceW + wordW + std::min(lastOver, t.engineOverhang()) - edge;
            if (std::abs(over) <= Hair)
                return -1;
            if (over > 0) {
                ++lines;
                lineW = wordW;
                spaceW = 0;
                i = j;
                continue;
            }
        }
        lineW += spaceW + wordW;
        spaceW = 0;
        content = true;
        i = j;
    }
    // The height of as many lines of the font's own glyphs (any of them: a line is as high as
    // the fonts of its glyphs make it).
    qsizetype sample = 0;
    while (sample + 1 < n && text[sample].unicode() == ' ')
        ++sample;
    return t.lineHeight(lines, text[sample].unicode());
}
