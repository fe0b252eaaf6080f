#include "platform/QeCharWidths.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QRawFont>
#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <optional>
#include <type_traits>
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

} // namespace

struct QeCharWidths::Table {
    Table(const QFont &f, const QPaintDevice *device)
        : font(f), fm(device ? QFontMetricsF(f, device) : QFontMetricsF(f)),
          whole(device ? QFontMetrics(f, device) : QFontMetrics(f)), own(QRawFont::fromFont(f))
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
    }

    const QFont font;
    const QFontMetricsF fm;
    const QFontMetrics whole;
    const QRawFont own;                         // the font itself, without the fonts standing in
    bool margin = false;                        // a text was laid out wider than it weighed
    std::array<int32_t, Count> adv;
    std::array<int16_t, Count * Count> pair;
    // A character's advance with what the font adds between it and the one before, by their
    // codes: row 0 for a character with none before it, row p after character p. An entry of
    // a code that is no printable ASCII is NotPlain (as is an entry that came out below zero,
    // left to the general weighing). The weighing of plain text reads one entry per character.
    static constexpr std::size_t StepRow = 256;
    static constexpr int32_t NotPlain = -1;
    std::vector<int32_t> step;
    std::array<int16_t, Count> over;
    std::array<int8_t, Count> inFont;
    QHash<char32_t, int32_t> advOther;          // -1: not weighed
    QHash<quint64, int32_t> pairOther;
    QHash<char32_t, int32_t> overOther;
    QHash<char32_t, bool> inFontOther;
    std::optional<int32_t> widestDigit;
    std::optional<int32_t> mostOverhang;        // of printable ASCII
    std::vector<int> heights;                   // by lines; 0: not yet measured

    static QString textOf(char32_t a) { return QString(QChar(char16_t(a))); }

    // A character's advance in 64ths of a pixel; -1 for one not weighed.
    int32_t advance(char32_t c)
    {
        if (ascii(c)) {
            int32_t &a = adv[c - First];
            if (a == Unknown)
                a = to64(fm.horizontalAdvance(QChar(char16_t(c))));
            return a;
        }
        auto it = advOther.constFind(c);
        if (it != advOther.cend())
            return it.value();
        const int32_t a = weighable(c) ? to64(fm.horizontalAdvance(QChar(char16_t(c)))) : -1;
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
        int32_t v = advance(ch);
        if (row > 0)
            v += adjustment(char32_t(row), ch);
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
    int32_t inLine(char32_t c, char32_t next)
    {
        if (ascii(c) && ascii(next)) {
            int32_t both = step[c * StepRow + next];
            if (both == Unknown)
                both = fillStep(c, next);
            return advance(c) + both - advance(next);
        }
        return advance(c) + (next ? adjustment(c, next) : 0);
    }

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

    // The weight with the margin the font needs, once it was found to need one.
    int withMargin(qint64 w64) const
    {
        if (margin)
            w64 += w64 / 8 + 2 * 64;
        return int(std::min<qint64>(w64, INT_MAX / 2));
    }

    int lineHeight(int lines)
    {
        if (lines < 1)
            return -1;
        if (int(heights.size()) <= lines)
            heights.resize(std::size_t(lines) + 1, 0);
        int &h = heights[std::size_t(lines)];
        if (h == 0) {
            QString text = QStringLiteral("x");
            for (int i = 1; i < lines; ++i)
                text += QStringLiteral("\nx");
            h = whole.boundingRect(QRect(0, 0, 1000000, 1000000), Qt::TextWordWrap, text).height();
        }
        return h;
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

// The weight of a line in 64ths (without the font's margin) and the most any of its glyphs stands
// out past its advance; false for a text that cannot be weighed.
template <typename Chars> bool weighLine(QeCharWidths::Table &t, Chars chars, qint64 *w64, int *mostOver)
{
    qint64 total = 0;
    int over = 0;
    char32_t prev = 0;
    for (char32_t c = chars.next(); c != 0; c = chars.next()) {
        if (c == Bad || c < First || (c > Last && c < 0xA0))
            return false;
        const int32_t a = t.advance(c);
        if (a < 0)
            return false;
        total += a;
        if (prev)
            total += t.adjustment(prev, c);
        if (mostOver)
            over = std::max(over, t.overhang(c));
        prev = c;
    }
    *w64 = total;
    if (mostOver)
        *mostOver = over;
    return true;
}

// An entry of the table measured the first time a text needs it; apart from the weighing, whose
// loop then holds only what every character takes.
Q_NEVER_INLINE int32_t firstStep(QeCharWidths::Table &t, std::size_t row, std::size_t c)
{
    return t.fillStep(row, char32_t(c));
}

// The weight of a text of printable ASCII alone (64ths, without the font's margin); false when
// it holds any other character, for the general weighing.
template <typename Unit> bool weighPlain(QeCharWidths::Table &t, const Unit *p, const Unit *end, qint64 *w64)
{
    constexpr std::size_t Row = QeCharWidths::Table::StepRow;
    qint64 total = 0;
    const int32_t *const step = t.step.data();
    std::size_t after = 0;      // where the row of the character before starts
    for (; p < end; ++p) {
        const std::size_t c = std::size_t(static_cast<std::make_unsigned_t<Unit>>(*p));
        if (sizeof(Unit) > 1 && c >= Row)
            return false;
        int32_t v = step[after + c];
        if (v < 0) [[unlikely]] {
            if (v != Unknown)
                return false;
            v = firstStep(t, after / Row, c);
            if (v < 0)
                return false;
        }
        total += uint32_t(v);   // an entry taken is never below zero
        after = c * Row;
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
    qint64 w = 0;
    const char16_t *p = text.utf16();
    if (weighPlain(*m_t, p, p + text.size(), &w) || weighLine(*m_t, ViewChars{text}, &w, nullptr))
        return m_t->withMargin(w);
    return -1;
}

int QeCharWidths::weigh64(std::string_view utf8)
{
    qint64 w = 0;
    if (weighPlain(*m_t, utf8.data(), utf8.data() + utf8.size(), &w) || weighLine(*m_t, Utf8Chars{utf8}, &w, nullptr))
        return m_t->withMargin(w);
    return -1;
}

int QeCharWidths::figureAtMost64(QStringView pattern)
{
    Table &t = *m_t;
    auto isDigit = [](char32_t c) { return c >= '0' && c <= '9'; };
    // The most a pair can adjust where a digit stands for any digit.
    auto mostAdjustment = [&t, &isDigit](char32_t a, char32_t b) {
        int32_t most = INT32_MIN;
        for (char32_t x = isDigit(a) ? '0' : a; x <= (isDigit(a) ? char32_t('9') : a); ++x)
            for (char32_t y = isDigit(b) ? '0' : b; y <= (isDigit(b) ? char32_t('9') : b); ++y)
                most = std::max(most, t.adjustment(x, y));
        return most;
    };
    qint64 total = 0;
    char32_t prev = 0;
    ViewChars chars{pattern};
    for (char32_t c = chars.next(); c != 0; c = chars.next()) {
        if (c == Bad || c < First || (c > Last && c < 0xA0))
            return -1;
        const int32_t a = isDigit(c) ? t.digitAdvance() : t.advance(c);
        if (a < 0)
            return -1;
        total += a;
        if (prev)
            total += mostAdjustment(prev, c);
        prev = c;
    }
    return t.withMargin(total);
}

bool QeCharWidths::noteLaidOut(int w64, int laidOutPx, bool ceiled)
{
    if (m_t->margin || w64 < 0 || laidOutPx <= (ceiled ? ceiledPx(w64) : roundedPx(w64)))
        return false;
    m_t->margin = true;
    return true;
}

bool QeCharWidths::plainlyFits(QStringView text, int room)
{
    qint64 w = 0;
    int over = 0;
    const char16_t *p = text.utf16();
    if (weighPlain(*m_t, p, p + text.size(), &w))
        over = m_t->asciiOverhang();
    else if (!weighLine(*m_t, ViewChars{text}, &w, &over))
        return false;
    return m_t->withMargin(w) + over + Hair <= qint64(room) * 64;
}

bool QeCharWidths::plainlyFits(std::string_view utf8, int room)
{
    qint64 w = 0;
    int over = 0;
    if (weighPlain(*m_t, utf8.data(), utf8.data() + utf8.size(), &w))
        over = m_t->asciiOverhang();
    else if (!weighLine(*m_t, Utf8Chars{utf8}, &w, &over))
        return false;
    return m_t->withMargin(w) + over + Hair <= qint64(room) * 64;
}

int QeCharWidths::wrappedHeight(QStringView text, int room)
{
    Table &t = *m_t;
    const qsizetype n = text.size();
    if (t.margin || n == 0 || room < 1)
        return -1;
    // Each character's advance in the line, with what the font adds between it and the next.
    std::vector<int32_t> a(std::size_t(n), 0);
    // Whether only spaces may break the line: a text of letters, figures and signs that join
    // what stands either side (but a separator before a figure, which may break after letters).
    bool plainBreaks = true;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (u < First || (u > Last && u < 0xA0) || (u >= 0xD800 && u <= 0xDFFF) || !t.has(u)
            || (u != ' ' && QChar::isSpace(u)))   // other spaces break by rules of their own
            return -1;
        const char16_t next = i + 1 < n ? text[i + 1].unicode() : 0;
        const int32_t adv = t.inLine(u, next);
        if (t.advance(u) < 0 || (next && t.advance(next) < 0))
            return -1;
        a[std::size_t(i)] = adv;
        const bool letterOrFigure = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        const bool separator = u == '.' || u == ',' || u == ':' || u == ';';
        const bool joining = u == ' ' || u == '&' || u == '@' || u == '#' || u == '*' || u == '=' || u == '_';
        if (!letterOrFigure && !joining && !(separator && !(next >= '0' && next <= '9')))
            plainBreaks = false;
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
        const int32_t lastOver = t.overhang(text[j - 1].unicode());
        // A word wider than the room alone is broken where the engine finds room: laid out.
        if (wordW + lastOver + Hair >= edge)
            return -1;
        if (content) {
            const qint64 over = lineW + spaceW + wordW + lastOver - edge;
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
    return t.lineHeight(lines);
}
