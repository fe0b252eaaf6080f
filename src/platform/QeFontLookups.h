#pragma once
// What a font's own layout tables (GSUB, GPOS, GDEF) let the text engine do to a character beyond
// drawing its glyph at its advance, kerned pair by pair with its neighbours: start a ligature with
// the letters after it ("ffi"), or take another form, place or width by characters further off.
// Read once per font face for the program's life, so that a weight of a text by its characters'
// widths knows up front which texts it can tell and which only a layout can.
//
// Only what the text engine applies to Latin, Greek and Cyrillic text unasked is read (ligatures,
// contextual forms, kerning and the like, not stylistic sets), and only what a text of the
// characters given can reach: a rule that needs a glyph no such text holds (a combining mark,
// a letter of another script) never applies. Where the tables cannot be read, every character
// is taken to be shaped by its neighbours.

#include <QString>

#include <QHash>
#include <QSet>
#include <memory>

class QRawFont;

class QeFontLookups {
public:
    enum Kind : quint8 {
        Alone,    // its glyph's advance, with what the font adds between it and each neighbour
        Joins,    // may start a ligature with the characters after it in its word (up to a space),
                  // where the one after it is one of that ligature's (joinsWith)
        Shaped,   // may change by characters further off, or the tables cannot tell
    };

    // The lookups of `font`'s face, read the first time any size of it asks. `chars` are the
    // characters a weighed text may hold (the same for every face).
    static std::shared_ptr<const QeFontLookups> of(const QRawFont &font, const QString &chars);

    Kind kindOfGlyph(quint32 glyph) const
    {
        if (m_unreadable)
            return Shaped;
        return m_kinds.value(glyph, Alone);
    }
    // Whether a ligature may start at `glyph` (of kind Joins) where the glyph `next` follows it:
    // `next` is the second glyph of one of its ligatures, or a glyph the font may replace by
    // another before its ligatures are formed. Where none may, the two weigh as a pair.
    bool joinsWith(quint32 glyph, quint32 next) const
    {
        if (m_skips.contains(glyph) || m_replaced.contains(next))
            return true;
        auto it = m_next.constFind(glyph);
        return it != m_next.cend() && it.value().contains(next);
    }
    bool readable() const { return !m_unreadable; }

private:
    QeFontLookups() = default;
    void read(const QRawFont &font, const QString &chars);

    bool m_unreadable = false;
    QHash<quint32, Kind> m_kinds;            // the glyphs that are not Alone
    QHash<quint32, QSet<quint32>> m_next;    // a glyph of kind Joins: the glyphs its ligatures take next
    QSet<quint32> m_skips;                   // ... whose ligatures may skip glyphs on the way
    QSet<quint32> m_replaced;                // glyphs the font replaces by others wherever they stand
};
