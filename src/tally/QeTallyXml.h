#pragma once
// The bounds every XML text from Tally is read within, a reply or a master file, and the reader
// that keeps them. A Tally text nests about ten levels deep and gives an element a handful of
// attributes; a text far past that is no Tally text and is refused, before its shape can cost
// time or memory. What a text means is its reader's (QeTallyReply, QeTallyMasterFile).
//
// A text's bytes are decoded once, here (Decode); the bounds are then checked on the very
// characters the XML reader reads: nothing the reader is given can make it decode the rest anew.

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QXmlStreamReader>

#include <functional>
#include <memory>

namespace QeTallyXml {

// No element stands deeper than this (the outermost is at depth 1): the open elements a reader
// keeps are never more.
inline constexpr int kMaxDepth = 256;
// No start tag carries more attributes than this. Qt's stream reader compares each attribute
// of a tag with every other, so the count is checked before that reader sees the tag.
inline constexpr int kMaxAttributes = 256;
// The characters handed to the XML reader at a time (a pair of surrogates is never parted).
// A watching window is asked before each piece, so no more than this is read between two of
// its questions, whatever one token's length.
inline constexpr qsizetype kPiece = 4096;
// How long a watching window is left unasked at most while a text is read.
inline constexpr int kAskEveryMs = 50;

enum class Stop {
    None,
    TooDeep,              // an element deeper than kMaxDepth
    TooManyAttributes,    // a start tag with more than kMaxAttributes attributes
    InternalSubset,       // a document type declaration with an internal subset ("[...]", empty
                          // or not): the part where a text declares entities, which expand a
                          // short text into a long one and into markup, and attributes
    ExternalDefinition,   // a document type declaration naming a definition outside the text
                          // (SYSTEM or PUBLIC): entities it would declare are left unread, and
                          // a reference to one would be dropped or kept as it stands
    Cancelled,            // the watching window said stop
};

enum class Source { TallyReply, MasterFile };

// The message for a text refused by a bound, naming the bound; empty for None and Cancelled
// (what a cancel means is the caller's).
QString StopText(Stop stop, Source source);

// An XML text's bytes as the characters they hold, the encoding decided once and here. A
// byte-order mark says it (UTF-8, UTF-16 or UTF-32, either byte order) and is no character of
// the text; only the first bytes are such a mark: a second mark is a character, at which the
// reader finds the text at fault. Without a mark, zeros among the first four bytes say UTF-32
// (three of them) or UTF-16 (one among the first two), their place the byte order: an XML text
// begins with "<" or a blank. Any other text is 8-bit: UTF-8, or the encoding its XML
// declaration names.
//
// Only the encodings Tally writes and every XML processor reads are taken: UTF-8, UTF-16 (also
// named UTF-16LE or UTF-16BE), ISO-8859-1, windows-1252 and US-ASCII, by those names or a name
// XML processors take for the same encoding: the aliases registered for it that XML allows as a
// name ("latin1", "l1", "IBM819", "csISOLatin1", "us", "ISO646-US", "cp367", "csASCII"...) and a
// few spellings libxml2 and iconv read ("UTF8", "ASCII", "cp1252"), in any case of the ASCII
// letters (no other letter stands for one: "cſUTF8" is no name of UTF-8). Any other name,
// declared in a declaration of any shape, refuses the text by that name, even one ICU knows for
// one of the five ("8859_1", "ISO-8859-1:1987", "646", "819", "UCS-2"): it is never read as
// UTF-8 in its place. A declaration that speaks of an encoding whose name cannot be read from
// it refuses the text by that declaration, for the same reason: one whose quotes do not match
// (a value opened by one quote and closed by the other, as in encoding="UTF-8' standalone="yes",
// or never closed) before the name is read, or that gives no name. A name or declaration a
// fault repeats is quoted as it was written (the declaration of an 8-bit text as the UTF-8 it
// is, other bytes as "\xE9": QeText::PeerBytes), and cut as every peer's text is, so that a
// name of any length makes a message of a few lines. An encoding known by its mark, its zeros
// or its first four bytes as XML tells them (UTF-32, UCS-4 in the byte orders 2143 and 3412,
// EBCDIC, whose declaration is read in EBCDIC and named) refuses the text by the encoding it
// is in.
//
// The text is decoded exactly, or not at all: every byte is a character in its encoding, or the
// text is refused with the reason (a byte that is no character of the encoding, windows-1252's
// unassigned 0x81, 0x8D, 0x8F, 0x90 and 0x9D among them; one cut short at the end; an odd last
// byte of UTF-16; a half of a surrogate pair standing alone, whatever the road that decoded it).
// A declared encoding is the one the bytes are decoded in, never another: an 8-bit text is
// decoded in the encoding declared, as long as its declaration reads the same in it (not UTF-16
// named in an 8-bit text); a text of a mark or of UTF-16 may name its own form (UTF-16 for
// either byte order) and nothing else.
struct Decoded {
    QString text;    // empty when the bytes are refused
    // Why the bytes are no exact text, as a clause ("byte 7 (0xFF) is no character of UTF-8");
    // empty when they are.
    QString fault;
    bool exact() const { return fault.isEmpty(); }
};
Decoded Decode(const QByteArray &bytes);

// QXmlStreamReader over a whole text, within the bounds, with name spaces off: a prefix is part
// of an element's qualified name and no declaration of one is looked up, so the time of a
// reading grows with the text alone, whatever prefixes its elements declare. name() is the
// local part of a name all the same.
//
// The XML reader reads the characters of the text and nothing else: the text goes to it as
// UTF-8 behind a byte-order mark of its own, so that a mark that the text begins with is a
// character to it too; an XML declaration at the start keeps its version and standalone, but
// the encoding it names is blanked out, so that the reader cannot decode the rest anew; a
// declaration of any other shape than XML's (version, then encoding, then standalone) is a
// fault before anything is read; a half of a surrogate pair standing alone goes to it as a
// byte no UTF-8 text holds, a fault where it stands.
//
// The XML reader is fed the text a piece (kPiece) at a time, and each piece is first scanned
// for the tags it holds (comments, CDATA sections and processing instructions skipped as the
// XML reader skips them): each start tag's attributes are counted and each document type
// declaration is looked at before the XML reader sees them. The depth is counted while the XML
// reader reads. The first bound passed stops it: readNext() gives Invalid from then on and
// stopped() says why; xml().hasError() is not to be read for a stop.
//
// keepWaiting, when given, is asked before each piece is fed and every 64 tokens, each time
// once askEveryMs have passed since its last answer (0: every time), so also while one long
// text, CDATA section, comment or attribute value is read (a window runs its events and its
// Cancel there); false stops the reading as Cancelled.
class Reader {
public:
    explicit Reader(QString text, std::function<bool()> keepWaiting = {}, int askEveryMs = kAskEveryMs);
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    QXmlStreamReader::TokenType readNext();
    bool atEnd() const { return m_stop != Stop::None || m_xml.atEnd(); }
    Stop stopped() const { return m_stop; }
    // The token's name, text and attributes, a fault's reason and line.
    QXmlStreamReader &xml() { return m_xml; }
    // The text as the XML reader reads it (an XML declaration's encoding blanked out).
    const QString &text() const { return m_text; }

    // The work done so far: the characters handed to the XML reader and the tokens read.
    qint64 CharactersFed() const;
    qint64 Tokens() const { return m_tokens; }

private:
    class Feed;
    bool keepWaiting();

    QString m_text;
    std::function<bool()> m_keepWaiting;
    int m_askEveryMs;
    QElapsedTimer m_sinceAsked;
    Stop m_stop = Stop::None;
    std::unique_ptr<Feed> m_feed;
    QXmlStreamReader m_xml;
    int m_depth = 0;
    qint64 m_tokens = 0;
};

} // namespace QeTallyXml
