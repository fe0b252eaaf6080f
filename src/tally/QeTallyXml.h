#pragma once
// The bounds every XML text from Tally is read within, a reply or a master file, and the reader
// that keeps them. A Tally text nests about ten levels deep and gives an element a handful of
// attributes; a text far past that is no Tally text and is refused, before its shape can cost
// time or memory. What a text means is its reader's (QeTallyReply, QeTallyMasterFile).

#include <QElapsedTimer>
#include <QString>
#include <QXmlStreamReader>

#include <functional>

namespace QeTallyXml {

// No element stands deeper than this (the outermost is at depth 1): the open elements a reader
// keeps are never more.
inline constexpr int kMaxDepth = 256;
// No start tag carries more attributes than this. Qt's stream reader compares each attribute
// of a tag with every other, so the count is checked before that reader sees the tag.
inline constexpr int kMaxAttributes = 256;

enum class Stop {
    None,
    TooDeep,             // an element deeper than kMaxDepth
    TooManyAttributes,   // a start tag with more than kMaxAttributes attributes
    Declarations,        // a document type declaration with declarations of its own (entities
                         // expand a short text into a long one, and into markup)
    Cancelled,           // the watching window said stop
};

enum class Source { TallyReply, MasterFile };

// The message for a text refused by a bound, naming the bound; empty for None and Cancelled
// (what a cancel means is the caller's).
QString StopText(Stop stop, Source source);

// QXmlStreamReader over a whole text, within the bounds. Before the first token it scans the
// text's tags (comments, CDATA sections and processing instructions skipped as the XML reader
// skips them) and counts each start tag's attributes; while it reads it counts the depth. The
// first bound passed stops it: readNext() gives Invalid from then on and stopped() says why;
// xml().hasError() stays false for a stop. keepWaiting, when given, is asked about every 50 ms
// of scanning and reading (a window runs its events and its Cancel there); false stops the
// reading as Cancelled.
class Reader {
public:
    explicit Reader(const QString &text, std::function<bool()> keepWaiting = {});
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    QXmlStreamReader::TokenType readNext();
    bool atEnd() const { return m_stop != Stop::None || m_xml.atEnd(); }
    Stop stopped() const { return m_stop; }
    // The token's name, text and attributes, a fault's reason and place; settings such as
    // namespace processing are made here before the first token.
    QXmlStreamReader &xml() { return m_xml; }

private:
    Stop scan();
    bool keepWaiting();

    QString m_text;
    std::function<bool()> m_keepWaiting;
    QXmlStreamReader m_xml;
    QElapsedTimer m_sinceAsked;
    Stop m_stop = Stop::None;
    bool m_scanned = false;
    int m_depth = 0;
    qint64 m_tokens = 0;
};

} // namespace QeTallyXml
