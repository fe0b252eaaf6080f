#include "tally/QeTallyXml.h"

#include <QIODevice>

#include <cstring>

namespace QeTallyXml {

namespace {

// The characters fed to the XML reader at a time (a pair of surrogates is never parted), and
// how often the reading asks whether to go on: every so many tokens, and at every piece fed,
// each time only when 50 ms have passed since the last answer.
constexpr qsizetype kPiece = 4096;
constexpr qint64 kTokenStride = 64;
constexpr qint64 kAskEveryMs = 50;

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// XML's EncName: a Latin letter, then letters, digits, ".", "_" and "-".
bool isEncodingName(QStringView name)
{
    if (name.isEmpty()) { return false; }
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        if (!letter && (i == 0 || !((c >= u'0' && c <= u'9') || c == u'.' || c == u'_' || c == u'-'))) { return false; }
    }
    return true;
}

// The text reaches the XML reader as UTF-8, whatever its XML declaration says: it was decoded
// before it came here. A declared encoding would make the reader decode the rest anew as that
// encoding, so the pseudo-attribute is blanked out of the declaration (blanks are allowed
// there, and every later character keeps its line and column). Only a declaration the reader
// would take is touched: a faulty one (a name that is no encoding name, an encoding after
// "standalone", a shape that is no declaration) stays for the reader to find at fault, as does
// one that does not end within the first piece (no declaration Tally writes is that long).
void blankDeclaredEncoding(QString &piece)
{
    if (!piece.startsWith(QLatin1String("<?xml")) || piece.size() < 6 || !isBlank(piece[5].unicode())) { return; }
    const qsizetype close = piece.indexOf(QLatin1String("?>"), 5);
    if (close < 0) { return; }
    qsizetype i = 5;
    auto skipBlanks = [&] {
        while (i < close && isBlank(piece[i].unicode())) { ++i; }
    };
    while (true) {
        skipBlanks();
        const qsizetype nameFrom = i;
        while (i < close && !isBlank(piece[i].unicode()) && piece[i] != QLatin1Char('=')) { ++i; }
        const QStringView name = QStringView(piece).sliced(nameFrom, i - nameFrom);
        skipBlanks();
        if (name.isEmpty() || i >= close || piece[i] != QLatin1Char('=')) { return; }
        ++i;
        skipBlanks();
        if (i >= close || (piece[i] != QLatin1Char('"') && piece[i] != QLatin1Char('\''))) { return; }
        const QChar quote = piece[i];
        const qsizetype valueFrom = ++i;
        while (i < close && piece[i] != quote) { ++i; }
        if (i >= close) { return; }
        const QStringView value = QStringView(piece).sliced(valueFrom, i - valueFrom);
        ++i;
        if (name == QLatin1String("standalone")) { return; }
        if (name == QLatin1String("encoding")) {
            if (isEncodingName(value)) {
                for (qsizetype k = nameFrom; k < i; ++k) { piece[k] = QLatin1Char(' '); }
            }
            return;
        }
    }
}

} // namespace

QString StopText(Stop stop, Source source)
{
    const bool reply = source == Source::TallyReply;
    const QString what = reply ? QStringLiteral("Tally's reply") : QStringLiteral("The file");
    const QString tally = reply ? QStringLiteral("Tally") : QStringLiteral("a Tally master file");
    const QString tail = reply ? QStringLiteral(", so it was not read. Check that the server and port boxes name Tally.")
                               : QStringLiteral(", so it was not read.");
    switch (stop) {
    case Stop::TooDeep:
        return what + QStringLiteral(" nests its elements more than %1 deep, far deeper than %2 ever does").arg(kMaxDepth).arg(tally)
             + tail;
    case Stop::TooManyAttributes:
        return what + QStringLiteral(" has an element with more than %1 attributes, far more than %2 ever has").arg(kMaxAttributes).arg(tally)
             + tail;
    case Stop::Declarations:
        return what + QStringLiteral(" declares entities or attributes of its own in a document type declaration, which %1 never does")
                          .arg(tally)
             + tail;
    case Stop::ExternalDefinition:
        return what + QStringLiteral(" names a document type definition outside itself (SYSTEM or PUBLIC), which %1 never does")
                          .arg(tally)
             + tail;
    case Stop::None:
    case Stop::Cancelled:
        break;
    }
    return QString();
}

// The XML reader's source: the text, a piece at a time, as UTF-8. Each piece is scanned before
// it is handed over; a bound passed, or a cancel, ends the text there for the XML reader (which
// then finds it cut short: the Reader tells the stop instead).
class Reader::Feed final : public QIODevice {
public:
    Feed(const QString &text, Reader &reader) : m_text(text), m_reader(reader) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }

    bool isSequential() const override { return true; }
    bool atEnd() const override
    {
        return m_sent == m_pending.size() && (m_at >= m_text.size() || m_reader.m_stop != Stop::None);
    }
    qint64 bytesAvailable() const override { return (atEnd() ? 0 : 1) + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_sent == m_pending.size() && !nextPiece()) { return 0; }
        const qint64 n = qMin<qint64>(maxSize, m_pending.size() - m_sent);
        std::memcpy(data, m_pending.constData() + m_sent, size_t(n));
        m_sent += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    enum class Scan {
        Text,               // between tags
        Open,               // just after a "<"
        StartTag,           // inside a start tag, counting its attributes
        Skip,               // inside a comment, CDATA section, processing instruction, end tag
                            // or other declaration, looking for the text that ends it
        DoctypeName,        // after "<!DOCTYPE", up to the end of the document type's name
        AfterDoctypeName,   // after the name: only blanks may come before the ">"
    };

    bool nextPiece();
    Stop scanTo(qsizetype limit);
    void skipTo(qsizetype from, QStringView end)
    {
        m_scanned = from;
        m_end = end;
        m_scan = Scan::Skip;
    }

    const QString m_text;
    Reader &m_reader;
    qsizetype m_at = 0;          // the text before this has been handed over
    QByteArray m_pending;        // the piece being handed over
    qsizetype m_sent = 0;        // its bytes handed over so far

    // The scan: everything before m_scanned has been looked at.
    qsizetype m_scanned = 0;
    Scan m_scan = Scan::Text;
    QStringView m_end;           // what ends the part skipped
    char16_t m_quote = 0;        // the quote of the attribute value the scan is inside, if any
    int m_attributes = 0;        // the attributes of the start tag so far
    bool m_nameSeen = false;     // the document type's name has begun
};

bool Reader::Feed::nextPiece()
{
    m_pending.clear();
    m_sent = 0;
    if (m_reader.m_stop != Stop::None || m_at >= m_text.size()) { return false; }
    if (!m_reader.keepWaiting()) {
        m_reader.m_stop = Stop::Cancelled;
        return false;
    }
    qsizetype end = qMin(m_text.size(), m_at + kPiece);
    if (end < m_text.size() && QChar::isHighSurrogate(m_text.at(end - 1).unicode())) { --end; }
    const Stop stop = scanTo(end);
    if (stop != Stop::None) {
        m_reader.m_stop = stop;
        return false;
    }
    if (m_at == 0) {
        QString first = m_text.left(end);
        blankDeclaredEncoding(first);
        // A byte-order mark first makes the XML reader take UTF-8, whatever the first
        // characters look like in another encoding (a "<" and a NUL read as UTF-16); it is no
        // character of the text. A text that begins with one has it already.
        if (!first.startsWith(QChar(QChar::ByteOrderMark))) { m_pending = QByteArrayLiteral("\xEF\xBB\xBF"); }
        m_pending += first.toUtf8();
    } else {
        m_pending = QStringView(m_text).sliced(m_at, end - m_at).toUtf8();
    }
    m_at = end;
    return true;
}

// Every "=" outside the quoted values between a start tag's "<" and its ">" is one attribute of
// a well-formed tag; a tag the XML reader will find faulty may count more, never fewer than the
// attributes the reader compares before it finds the fault. A "<" that opens a comment, a CDATA
// section, a processing instruction, an end tag or a declaration is skipped to its end, as the
// XML reader skips it. A document type declaration may hold its name and nothing more: an
// internal subset ("[...]") would declare entities and default attributes that multiply the
// text, and an external identifier names a definition that is never read.
//
// The scan stops at the limit, except that a few characters past it are looked at where a tag
// or the text that ends a skipped part begins before the limit and goes on after it.
Stop Reader::Feed::scanTo(qsizetype limit)
{
    const QStringView text(m_text);
    const qsizetype n = text.size();
    qsizetype &at = m_scanned;
    while (at < limit) {
        switch (m_scan) {
        case Scan::Text: {
            const qsizetype lt = text.sliced(at, limit - at).indexOf(QLatin1Char('<'));
            if (lt < 0) {
                at = limit;
            } else {
                at += lt + 1;
                m_scan = Scan::Open;
            }
            break;
        }
        case Scan::Open: {
            const char16_t c = text[at].unicode();
            if (c == u'!') {
                const QStringView rest = text.sliced(at);
                if (rest.startsWith(u"!--")) {
                    skipTo(at + 3, u"-->");
                } else if (rest.startsWith(u"![CDATA[")) {
                    skipTo(at + 8, u"]]>");
                } else if (rest.startsWith(u"!DOCTYPE")) {
                    at += 8;
                    m_scan = Scan::DoctypeName;
                    m_nameSeen = false;
                } else {
                    skipTo(at + 1, u">");
                }
            } else if (c == u'?') {
                skipTo(at + 1, u"?>");
            } else if (c == u'/') {
                skipTo(at + 1, u">");
            } else {
                m_scan = Scan::StartTag;
                m_quote = 0;
                m_attributes = 0;
            }
            break;
        }
        case Scan::Skip: {
            // A terminator that begins before the limit is found also where it ends after it.
            const qsizetype searchEnd = qMin(n, limit + m_end.size() - 1);
            const qsizetype found = text.sliced(at, searchEnd - at).indexOf(m_end);
            if (found < 0) {
                at = limit;
            } else {
                at += found + m_end.size();
                m_scan = Scan::Text;
            }
            break;
        }
        case Scan::StartTag:
            while (at < limit && m_scan == Scan::StartTag) {
                if (m_quote) {
                    const qsizetype close = text.sliced(at, limit - at).indexOf(QChar(m_quote));
                    if (close < 0) {
                        at = limit;
                    } else {
                        at += close + 1;
                        m_quote = 0;
                    }
                    continue;
                }
                const char16_t c = text[at].unicode();
                if (c == u'"' || c == u'\'') {
                    m_quote = c;
                } else if (c == u'=') {
                    if (++m_attributes > kMaxAttributes) { return Stop::TooManyAttributes; }
                } else if (c == u'>') {
                    m_scan = Scan::Text;
                } else if (c == u'<') {
                    // A faulty tag: the XML reader stops here; the next tag starts the count anew.
                    m_scan = Scan::Text;
                    break;
                }
                ++at;
            }
            break;
        case Scan::DoctypeName:
        case Scan::AfterDoctypeName:
            for (; at < limit; ++at) {
                const char16_t c = text[at].unicode();
                if (c == u'[') { return Stop::Declarations; }
                if (c == u'>') {
                    ++at;
                    m_scan = Scan::Text;
                    break;
                }
                const bool blank = isBlank(c);
                if (m_scan == Scan::AfterDoctypeName) {
                    if (!blank) { return Stop::ExternalDefinition; }
                } else if (!blank) {
                    m_nameSeen = true;
                } else if (m_nameSeen) {
                    m_scan = Scan::AfterDoctypeName;
                }
            }
            break;
        }
    }
    return Stop::None;
}

Reader::Reader(const QString &text, std::function<bool()> keepWaiting)
    : m_keepWaiting(std::move(keepWaiting)), m_feed(std::make_unique<Feed>(text, *this)), m_xml(m_feed.get())
{
    m_xml.setNamespaceProcessing(false);
}

Reader::~Reader() = default;

bool Reader::keepWaiting()
{
    if (!m_keepWaiting) { return true; }
    if (m_sinceAsked.isValid() && m_sinceAsked.elapsed() < kAskEveryMs) { return true; }
    const bool go = m_keepWaiting();
    m_sinceAsked.start();
    return go;
}

QXmlStreamReader::TokenType Reader::readNext()
{
    if (m_stop != Stop::None) { return QXmlStreamReader::Invalid; }
    if (++m_tokens % kTokenStride == 0 && !keepWaiting()) {
        m_stop = Stop::Cancelled;
        return QXmlStreamReader::Invalid;
    }
    const QXmlStreamReader::TokenType token = m_xml.readNext();
    // The feed stopped: the XML reader met the end of what it was given.
    if (m_stop != Stop::None) { return QXmlStreamReader::Invalid; }
    if (token == QXmlStreamReader::StartElement && ++m_depth > kMaxDepth) {
        m_stop = Stop::TooDeep;
        return QXmlStreamReader::Invalid;
    }
    if (token == QXmlStreamReader::EndElement) { --m_depth; }
    return token;
}

} // namespace QeTallyXml
