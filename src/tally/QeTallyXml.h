#pragma once
// The bounds every XML text from Tally is read within, a reply or a master file, and the reader
// that keeps them. A Tally text nests about ten levels deep and gives an element a handful of
// attributes; a text far past that is no Tally text and is refused, before its shape can cost
// time or memory. What a text means is its reader's (QeTallyReply, QeTallyMasterFile).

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

enum class Stop {
    None,
    TooDeep,              // an element deeper than kMaxDepth
    TooManyAttributes,    // a start tag with more than kMaxAttributes attributes
    Declarations,         // a document type declaration with declarations of its own (entities
                          // expand a short text into a long one, and into markup)
    ExternalDefinition,   // a document type declaration naming a definition outside the text
                          // (SYSTEM or PUBLIC): entities it would declare are left unread, and
                          // a reference to one would be dropped or kept as it stands
    Cancelled,            // the watching window said stop
};

enum class Source { TallyReply, MasterFile };

// The message for a text refused by a bound, naming the bound; empty for None and Cancelled
// (what a cancel means is the caller's).
QString StopText(Stop stop, Source source);

// QXmlStreamReader over a whole text, within the bounds, with name spaces off: a prefix is part
// of an element's qualified name and no declaration of one is looked up, so the time of a
// reading grows with the text alone, whatever prefixes its elements declare. name() is the
// local part of a name all the same.
//
// The XML reader is fed the text a piece of a few thousand characters at a time, and each piece
// is first scanned for the tags it holds (comments, CDATA sections and processing instructions
// skipped as the XML reader skips them): each start tag's attributes are counted and each
// document type declaration is looked at before the XML reader sees them. The depth is counted
// while the XML reader reads. The first bound passed stops it: readNext() gives Invalid from
// then on and stopped() says why; xml().hasError() is not to be read for a stop.
//
// keepWaiting, when given, is asked once about 50 ms have passed since its last answer: between
// tokens and between the pieces fed, so also while one long text, CDATA section, comment or
// attribute value is read (a window runs its events and its Cancel there); false stops the
// reading as Cancelled.
class Reader {
public:
    explicit Reader(const QString &text, std::function<bool()> keepWaiting = {});
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    QXmlStreamReader::TokenType readNext();
    bool atEnd() const { return m_stop != Stop::None || m_xml.atEnd(); }
    Stop stopped() const { return m_stop; }
    // The token's name, text and attributes, a fault's reason and line.
    QXmlStreamReader &xml() { return m_xml; }

private:
    class Feed;
    bool keepWaiting();

    std::function<bool()> m_keepWaiting;
    QElapsedTimer m_sinceAsked;
    Stop m_stop = Stop::None;
    std::unique_ptr<Feed> m_feed;
    QXmlStreamReader m_xml;
    int m_depth = 0;
    qint64 m_tokens = 0;
};

} // namespace QeTallyXml
