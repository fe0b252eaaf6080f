#include "platform/QeFontLookups.h"

#include <QByteArray>
#include <QRawFont>
#include <QSet>

#include <cstring>
#include <optional>
#include <vector>

namespace {

// The features the text engine applies to Latin, Greek and Cyrillic text without being asked:
// those every script takes and those of horizontal text. Looked up under every script and
// language the font names, which is more than a text ever takes. (The fraction forms it applies
// only around a fraction slash, a sign whose texts are laid out.)
bool appliedUnasked(const char *tag)
{
    static const char *const tags[] = {"rvrn", "ltra", "ltrm", "rand", "ccmp", "locl", "rlig", "calt", "clig",
                                       "liga", "rclt", "abvm", "blwm", "mark", "mkmk", "curs", "dist", "kern"};
    for (const char *t : tags)
        if (std::memcmp(t, tag, 4) == 0)
            return true;
    return false;
}

// A font table read with every offset checked: a read outside it marks the table unreadable.
struct Table {
    QByteArray d;
    bool ok = true;
    quint32 u16(qint64 at)
    {
        if (at < 0 || at + 2 > d.size()) {
            ok = false;
            return 0;
        }
        return (quint32(quint8(d[at])) << 8) | quint8(d[at + 1]);
    }
    quint32 u32(qint64 at) { return (u16(at) << 16) | u16(at + 2); }
};

// Glyphs by id (a glyph id is 16 bits).
using Glyphs = std::vector<bool>;
constexpr std::size_t GlyphIds = 65536;

// Each glyph of a coverage table with its index in it.
template <typename F> void eachCovered(Table &t, qint64 cov, F &&f)
{
    const quint32 format = t.u16(cov);
    const quint32 n = t.u16(cov + 2);
    if (format == 1) {
        for (quint32 i = 0; i < n && t.ok; ++i)
            f(t.u16(cov + 4 + 2 * qint64(i)), i);
    } else if (format == 2) {
        for (quint32 i = 0; i < n && t.ok; ++i) {
            const qint64 r = cov + 4 + 6 * qint64(i);
            const quint32 first = t.u16(r), last = t.u16(r + 2), index = t.u16(r + 4);
            if (last < first) {
                t.ok = false;
                return;
            }
            for (quint32 g = first; g <= last; ++g)
                f(g, index + (g - first));
        }
    } else {
        t.ok = false;
    }
}

bool anyIn(Table &t, qint64 cov, const Glyphs &set)
{
    bool any = false;
    eachCovered(t, cov, [&](quint32 g, quint32) { any = any || set[g]; });
    return any;
}

// Each glyph of a class definition with its class (the glyphs it leaves out are of class 0).
template <typename F> void eachClassed(Table &t, qint64 at, F &&f)
{
    const quint32 format = t.u16(at);
    if (format == 1) {
        const quint32 start = t.u16(at + 2), n = t.u16(at + 4);
        for (quint32 i = 0; i < n && t.ok && start + i < GlyphIds; ++i)
            f(start + i, t.u16(at + 6 + 2 * qint64(i)));
    } else if (format == 2) {
        const quint32 n = t.u16(at + 2);
        for (quint32 i = 0; i < n && t.ok; ++i) {
            const qint64 r = at + 4 + 6 * qint64(i);
            const quint32 first = t.u16(r), last = t.u16(r + 2), cls = t.u16(r + 4);
            for (quint32 g = first; g <= last && g < GlyphIds; ++g)
                f(g, cls);
        }
    } else {
        t.ok = false;
    }
}

// The classes of a class definition (offset 0: none, all glyphs of class 0).
struct Classes {
    std::vector<bool> hit;                      // a glyph of the set is of the class; class 0 always
    QHash<quint32, quint32> of;                 // a glyph's class, where not 0
    Classes(Table &t, qint64 at, bool present, const Glyphs &set)
    {
        hit.assign(1, true);
        if (!present)
            return;
        eachClassed(t, at, [&](quint32 g, quint32 cls) {
            if (cls >= hit.size())
                hit.resize(std::size_t(cls) + 1, false);
            if (set[g])
                hit[cls] = true;
            if (cls)
                of.insert(g, cls);
        });
    }
    bool hits(quint32 cls) const { return cls < hit.size() && hit[cls]; }
};

// A subtable of a lookup: its type (an extension's own) and where it starts.
struct Subtable {
    quint32 type;
    qint64 at;
};

struct Layout {
    Table t;
    bool gpos = false;
    std::vector<std::vector<Subtable>> lookups;
    std::vector<quint32> flags;                 // each lookup's flags
    std::vector<bool> direct;                   // applied by a feature applied unasked

    bool read()
    {
        if (t.d.isEmpty())
            return true;
        const quint32 major = t.u16(0), minor = t.u16(2);
        if (major != 1)
            return false;
        const qint64 features = t.u16(6), list = t.u16(8);
        // A font that varies its features by its axes: every lookup is taken as applied.
        const bool varies = minor >= 1 && t.u32(10) != 0;
        const quint32 count = t.u16(list);
        lookups.resize(count);
        flags.assign(count, 0);
        direct.assign(count, varies);
        const quint32 extension = gpos ? 9 : 7;
        for (quint32 l = 0; l < count && t.ok; ++l) {
            const qint64 at = list + t.u16(list + 2 + 2 * qint64(l));
            const quint32 type = t.u16(at), subtables = t.u16(at + 4);
            flags[l] = t.u16(at + 2);
            for (quint32 s = 0; s < subtables && t.ok; ++s) {
                qint64 st = at + t.u16(at + 6 + 2 * qint64(s));
                quint32 kind = type;
                if (type == extension) {
                    kind = t.u16(st + 2);
                    st += t.u32(st + 4);
                    if (kind == extension)
                        return false;
                }
                lookups[l].push_back({kind, st});
            }
        }
        const quint32 featureCount = t.u16(features);
        for (quint32 f = 0; f < featureCount && t.ok; ++f) {
            const qint64 rec = features + 2 + 6 * qint64(f);
            if (rec + 6 > t.d.size())
                return false;
            if (!appliedUnasked(t.d.constData() + rec))
                continue;
            const qint64 at = features + t.u16(rec + 4);
            const quint32 n = t.u16(at + 2);
            for (quint32 i = 0; i < n && t.ok; ++i) {
                const quint32 index = t.u16(at + 4 + 2 * qint64(i));
                if (index < count)
                    direct[index] = true;
            }
        }
        return t.ok;
    }
};

// What the reading found, as the lookups are followed over what a text of the characters can
// hold.
struct Reading {
    Glyphs reach = Glyphs(GlyphIds, false);        // glyphs a text can come to hold
    Glyphs fromChars = Glyphs(GlyphIds, false);    // the characters' own glyphs
    Glyphs joins = Glyphs(GlyphIds, false);
    Glyphs shaped = Glyphs(GlyphIds, false);
    Glyphs substituted = Glyphs(GlyphIds, false);  // the characters' glyphs a lookup replaces
    Glyphs replaced = Glyphs(GlyphIds, false);     // ... one glyph for another, wherever it stands
    QHash<quint32, QSet<quint32>> next;            // a ligature's start: the glyphs that may follow it in one
    QSet<quint32> skips;                           // a ligature's start whose ligature may skip glyphs
    quint32 space = 0;
    bool produced = false;     // a glyph no character has is taken further by its neighbours
    bool grew = false;

    void reached(quint32 g)
    {
        if (g < GlyphIds && !reach[g]) {
            reach[g] = true;
            grew = true;
        }
    }
    // A glyph whose form, place or width its neighbours further off may change.
    void context(quint32 g)
    {
        if (fromChars[g])
            shaped[g] = true;
        else
            produced = true;
    }
};

// A contextual rule set (the substitution's types 5 and 6, the positioning's 7 and 8): calls
// `live` with each glyph a text can hold that starts a rule whose every glyph or class a text
// can hold, and `nested` with each lookup such a rule applies.
template <typename Live, typename Nested>
void contextual(Table &t, const Subtable &s, bool chained, const Glyphs &reach, Live &&live, Nested &&nested)
{
    const qint64 st = s.at;
    const quint32 format = t.u16(st);
    auto records = [&](qint64 at, quint32 n) {
        for (quint32 i = 0; i < n && t.ok; ++i)
            nested(t.u16(at + 4 * qint64(i) + 2));
    };
    if (format == 1 || format == 2) {
        const qint64 cov = st + t.u16(st + 2);
        std::optional<Classes> back, input, ahead;
        qint64 sets = st + 6;
        if (format == 2) {
            if (chained) {
                back.emplace(t, st + t.u16(st + 4), t.u16(st + 4) != 0, reach);
                input.emplace(t, st + t.u16(st + 6), t.u16(st + 6) != 0, reach);
                ahead.emplace(t, st + t.u16(st + 8), t.u16(st + 8) != 0, reach);
                sets = st + 10;
            } else {
                input.emplace(t, st + t.u16(st + 4), t.u16(st + 4) != 0, reach);
                sets = st + 6;
            }
        } else {
            sets = st + 4;
        }
        const quint32 setCount = t.u16(sets);
        // Whether every glyph (or class) of a sequence can be held.
        auto allHeld = [&](qint64 at, quint32 n, const std::optional<Classes> &classes) {
            for (quint32 i = 0; i < n && t.ok; ++i) {
                const quint32 v = t.u16(at + 2 * qint64(i));
                if (classes ? !classes->hits(v) : !(v < GlyphIds && reach[v]))
                    return false;
            }
            return true;
        };
        eachCovered(t, cov, [&](quint32 g, quint32 index) {
            if (!reach[g])
                return;
            const quint32 slot = format == 2 ? input->of.value(g, 0) : index;
            if (slot >= setCount)
                return;
            const quint32 off = t.u16(sets + 2 + 2 * qint64(slot));
            if (off == 0)
                return;
            const qint64 set = st + off;
            const quint32 rules = t.u16(set);
            for (quint32 r = 0; r < rules && t.ok; ++r) {
                qint64 at = set + t.u16(set + 2 + 2 * qint64(r));
                bool held = true;
                if (chained) {
                    const quint32 nb = t.u16(at);
                    held = allHeld(at + 2, nb, back) && held;
                    at += 2 + 2 * qint64(nb);
                    const quint32 ni = t.u16(at);
                    held = ni >= 1 && allHeld(at + 2, ni - 1, input) && held;
                    at += 2 + 2 * qint64(ni > 0 ? ni - 1 : 0);
                    const quint32 na = t.u16(at);
                    held = allHeld(at + 2, na, ahead) && held;
                    at += 2 + 2 * qint64(na);
                    if (held) {
                        live(g);
                        records(at + 2, t.u16(at));
                    }
                } else {
                    const quint32 ni = t.u16(at), nr = t.u16(at + 2);
                    held = ni >= 1 && allHeld(at + 4, ni - 1, input);
                    if (held) {
                        live(g);
                        records(at + 4 + 2 * qint64(ni - 1), nr);
                    }
                }
            }
        });
    } else if (format == 3) {
        // A coverage for each place of the sequence.
        qint64 at = st + 2;
        bool held = true;
        qint64 first = -1;
        auto places = [&](bool input) {
            const quint32 n = t.u16(at);
            at += 2;
            for (quint32 i = 0; i < n && t.ok; ++i, at += 2) {
                const qint64 cov = st + t.u16(at);
                if (input && i == 0)
                    first = cov;
                held = anyIn(t, cov, reach) && held;
            }
        };
        quint32 count = 0;
        if (chained) {
            places(false);
            places(true);
            places(false);
            count = t.u16(at);
            at += 2;
        } else {
            const quint32 n = t.u16(at);
            count = t.u16(at + 2);
            at += 4;
            for (quint32 i = 0; i < n && t.ok; ++i, at += 2) {
                const qint64 cov = st + t.u16(at);
                if (i == 0)
                    first = cov;
                held = anyIn(t, cov, reach) && held;
            }
        }
        if (held && first >= 0) {
            eachCovered(t, first, [&](quint32 g, quint32) {
                if (reach[g])
                    live(g);
            });
            records(at, count);
        }
    } else {
        t.ok = false;
    }
}

// The glyphs a substitution subtable puts in place of the glyphs a text can hold; `start` is told
// each glyph it replaces, whether the replacement is random, and for a ligature of more than one
// glyph the glyph that follows the first in it (-1 for a replacement of one glyph).
template <typename Start> void substitutes(Table &t, const Subtable &s, Reading &r, Start &&start)
{
    const qint64 st = s.at;
    const qint64 cov = st + t.u16(st + 2);
    switch (s.type) {
    case 1: {
        const quint32 format = t.u16(st);
        eachCovered(t, cov, [&](quint32 g, quint32 index) {
            if (!r.reach[g])
                return;
            start(g, false, -1);
            if (format == 1)
                r.reached((g + t.u16(st + 4)) & 0xFFFF);
            else if (index < t.u16(st + 4))
                r.reached(t.u16(st + 6 + 2 * qint64(index)));
            else
                t.ok = false;
        });
        break;
    }
    case 2:
    case 3: {
        const quint32 n = t.u16(st + 4);
        eachCovered(t, cov, [&](quint32 g, quint32 index) {
            if (!r.reach[g] || index >= n)
                return;
            start(g, s.type == 3, -1);
            const qint64 seq = st + t.u16(st + 6 + 2 * qint64(index));
            const quint32 count = t.u16(seq);
            for (quint32 i = 0; i < count && t.ok; ++i)
                r.reached(t.u16(seq + 2 + 2 * qint64(i)));
        });
        break;
    }
    case 4: {
        const quint32 n = t.u16(st + 4);
        eachCovered(t, cov, [&](quint32 g, quint32 index) {
            if (!r.reach[g] || index >= n)
                return;
            const qint64 set = st + t.u16(st + 6 + 2 * qint64(index));
            const quint32 count = t.u16(set);
            for (quint32 i = 0; i < count && t.ok; ++i) {
                const qint64 lig = set + t.u16(set + 2 + 2 * qint64(i));
                const quint32 components = t.u16(lig + 2);
                bool held = components >= 1, crossesSpace = g == r.space;
                for (quint32 c = 1; c < components && t.ok; ++c) {
                    const quint32 comp = t.u16(lig + 4 + 2 * qint64(c - 1));
                    held = held && r.reach[comp];
                    crossesSpace = crossesSpace || comp == r.space;
                }
                if (!held)
                    continue;
                r.reached(t.u16(lig));
                start(g, crossesSpace, components >= 2 ? qint64(t.u16(lig + 4)) : qint64(-1));
            }
        });
        break;
    }
    default:
        break;
    }
}

// Whether the font is shaped by tables of other kinds than those read here.
bool shapedByOtherTables(const QRawFont &font)
{
    for (const char *other : {"morx", "mort", "kerx", "Silf"})
        if (!font.fontTable(other).isEmpty())
            return true;
    return false;
}

// Whether an old kerning table (if any) kerns pair by pair: not for the kinds that follow a state
// machine or kern across the line.
bool kernsByPairs(const QRawFont &font)
{
    Table kern{font.fontTable("kern")};
    if (kern.d.isEmpty())
        return true;
    if (kern.u16(0) != 0)
        return false;
    const quint32 n = kern.u16(2);
    qint64 at = 4;
    for (quint32 i = 0; i < n && kern.ok; ++i) {
        const quint32 length = kern.u16(at + 2), coverage = kern.u16(at + 4);
        const quint32 format = coverage >> 8;
        // (The length of the last, often too long to be told in 16 bits, is not needed.)
        if ((format != 0 && format != 2) || (coverage & 0x4) || (i + 1 < n && length < 6))
            return false;
        at += length;
    }
    return kern.ok;
}

// The characters' own glyphs, and the space's.
bool readCharacters(const QRawFont &font, const QString &chars, Reading &r)
{
    std::vector<quint32> glyphs(std::size_t(chars.size()) + 1, 0);
    int n = int(glyphs.size());
    if (!font.glyphIndexesForChars(chars.constData(), int(chars.size()), glyphs.data(), &n))
        return false;
    for (int i = 0; i < n; ++i)
        if (glyphs[std::size_t(i)] && glyphs[std::size_t(i)] < GlyphIds)
            r.fromChars[glyphs[std::size_t(i)]] = r.reach[glyphs[std::size_t(i)]] = true;
    const QList<quint32> space = font.glyphIndexesForString(QStringLiteral(" "));
    r.space = space.isEmpty() ? 0 : space.first();
    return true;
}

// The glyphs a reverse chaining substitution puts in place of those a text can hold.
void reverseSubstitutes(Table &t, const Subtable &s, Reading &r)
{
    const qint64 st = s.at;
    qint64 at = st + 4;
    const quint32 back = t.u16(at);
    at += 2 + 2 * qint64(back);
    const quint32 ahead = t.u16(at);
    at += 2 + 2 * qint64(ahead);
    const quint32 n = t.u16(at);
    eachCovered(t, st + t.u16(st + 2), [&](quint32 g, quint32 index) {
        if (r.reach[g] && index < n)
            r.reached(t.u16(at + 2 + 2 * qint64(index)));
    });
}

// The glyphs a text can come to hold: the characters' own, and what the lookups applied to them
// put in their place, over and over until nothing more is reached (a lookup a contextual rule
// applies counts as applied wherever its rule can be). False where that does not settle.
bool reachAll(Layout &sub, Reading &r)
{
    std::vector<bool> applied = sub.direct;
    bool settled = false;
    for (int pass = 0; pass < 64 && !settled; ++pass) {
        r.grew = false;
        bool more = false;
        for (std::size_t l = 0; l < sub.lookups.size() && sub.t.ok; ++l) {
            if (!applied[l])
                continue;
            for (const Subtable &s : sub.lookups[l]) {
                if (s.type == 5 || s.type == 6) {
                    contextual(sub.t, s, s.type == 6, r.reach, [](quint32) {}, [&](quint32 index) {
                        if (index < applied.size() && !applied[index]) {
                            applied[index] = true;
                            more = true;
                        }
                    });
                } else if (s.type == 8) {
                    reverseSubstitutes(sub.t, s, r);
                } else {
                    substitutes(sub.t, s, r, [](quint32, bool, qint64) {});
                }
            }
        }
        settled = !r.grew && !more;
    }
    return settled && sub.t.ok;
}

// Where a reverse chaining substitution can apply, its glyphs change by context.
void reverseContext(Table &t, const Subtable &s, Reading &r)
{
    qint64 at = s.at + 4;
    bool held = true;
    for (int side = 0; side < 2 && t.ok; ++side) {
        const quint32 n = t.u16(at);
        for (quint32 i = 0; i < n && t.ok; ++i)
            held = anyIn(t, s.at + t.u16(at + 2 + 2 * qint64(i)), r.reach) && held;
        at += 2 + 2 * qint64(n);
    }
    if (held)
        eachCovered(t, s.at + t.u16(s.at + 2), [&](quint32 g, quint32) {
            if (r.reach[g])
                r.context(g);
        });
}

// What a substitution the text engine applies unasked starts where: a ligature within its word
// (a ligature's glyphs that follow its first may be skipped over glyphs of kinds its lookup
// ignores), one glyph in place of another, or a change by context.
void startsOf(Table &t, const Subtable &s, bool skipping, Reading &r)
{
    substitutes(t, s, r, [&](quint32 g, bool byContext, qint64 follower) {
        if (r.fromChars[g])
            r.substituted[g] = true;
        if (byContext) {
            r.context(g);
        } else if (follower < 0) {
            if (r.fromChars[g])
                r.replaced[g] = true;
        } else if (r.fromChars[g]) {
            r.joins[g] = true;
            r.next[g].insert(quint32(follower));
            if (skipping)
                r.skips.insert(g);
        } else {
            r.produced = true;
        }
    });
}

// What starts where, over every substitution the text engine applies unasked.
bool findStarts(Layout &sub, Reading &r)
{
    for (std::size_t l = 0; l < sub.lookups.size() && sub.t.ok; ++l) {
        if (!sub.direct[l])
            continue;
        for (const Subtable &s : sub.lookups[l]) {
            if (s.type == 5 || s.type == 6)
                contextual(sub.t, s, s.type == 6, r.reach, [&](quint32 g) { r.context(g); }, [](quint32) {});
            else if (s.type == 8)
                reverseContext(sub.t, s, r);
            else
                startsOf(sub.t, s, (sub.flags[l] & 0x6) != 0, r);
        }
    }
    return sub.t.ok;
}

// Positioning beyond a pair: along a cursive joint, by context, or a pair that moves its second
// glyph and so keeps that glyph from kerning with the next.
bool findPositioned(Layout &pos, Reading &r)
{
    for (std::size_t l = 0; l < pos.lookups.size() && pos.t.ok; ++l) {
        if (!pos.direct[l])
            continue;
        for (const Subtable &s : pos.lookups[l]) {
            if (s.type == 7 || s.type == 8) {
                contextual(pos.t, s, s.type == 8, r.reach, [&](quint32 g) { r.context(g); }, [](quint32) {});
            } else if (s.type == 3 || (s.type == 2 && pos.t.u16(s.at + 6) != 0)) {
                eachCovered(pos.t, s.at + pos.t.u16(s.at + 2), [&](quint32 g, quint32) {
                    if (r.reach[g])
                        r.context(g);
                });
            }
        }
    }
    return pos.t.ok;
}

// A character whose glyph is a mark is skipped by the kerning of the glyphs either side.
bool readMarks(const QRawFont &font, Reading &r)
{
    Table gdef{font.fontTable("GDEF")};
    if (gdef.d.isEmpty() || gdef.u16(4) == 0)
        return true;
    eachClassed(gdef, gdef.u16(4), [&](quint32 g, quint32 cls) {
        if (cls == 3 && r.fromChars[g])
            r.shaped[g] = true;
    });
    return gdef.ok;
}

} // namespace

void QeFontLookups::read(const QRawFont &font, const QString &chars)
{
    Reading r;
    Layout sub{Table{font.fontTable("GSUB")}, false, {}, {}, {}};
    Layout pos{Table{font.fontTable("GPOS")}, true, {}, {}, {}};
    if (!font.isValid() || shapedByOtherTables(font) || !kernsByPairs(font) || !readCharacters(font, chars, r)
        || !sub.read() || !pos.read() || !reachAll(sub, r) || !findStarts(sub, r) || !findPositioned(pos, r)) {
        m_unreadable = true;
        return;
    }
    // A glyph that only a substitution makes, taken further by what stands around it: every
    // character a substitution starts at is shaped.
    if (r.produced)
        for (std::size_t g = 0; g < GlyphIds; ++g)
            if (r.substituted[g])
                r.shaped[g] = true;
    if (!readMarks(font, r)) {
        m_unreadable = true;
        return;
    }
    for (std::size_t g = 0; g < GlyphIds; ++g) {
        if (r.shaped[g])
            m_kinds.insert(quint32(g), Shaped);
        else if (r.joins[g])
            m_kinds.insert(quint32(g), Joins);
        if (r.replaced[g])
            m_replaced.insert(quint32(g));
    }
    m_next = std::move(r.next);
    m_skips = std::move(r.skips);
}

std::shared_ptr<const QeFontLookups> QeFontLookups::of(const QRawFont &font, const QString &chars)
{
    // One reading per face for the program's life: every size and device of it reads the same.
    static QHash<QString, std::shared_ptr<const QeFontLookups>> faces;
    const QString key = font.familyName() + QLatin1Char('|') + font.styleName() + QLatin1Char('|')
                        + QString::number(font.weight()) + QLatin1Char('|') + QString::number(int(font.style()));
    auto it = faces.constFind(key);
    if (it != faces.cend())
        return it.value();
    std::shared_ptr<QeFontLookups> lookups(new QeFontLookups);
    lookups->read(font, chars);
    if (faces.size() >= 64)
        faces.clear();
    faces.insert(key, lookups);
    return lookups;
}
