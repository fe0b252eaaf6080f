#include "tally/QeTallyXml.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cstring>
#include <optional>
#include <vector>

namespace QeTallyXml {

namespace {

// How often the reading asks whether to go on: every so many tokens, and at every piece fed.
constexpr qint64 kTokenStride = 64;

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

// XML's VersionNum: "1." and digits.
bool isVersion(QStringView v)
{
    if (v.size() < 3 || !v.startsWith(u"1.")) { return false; }
    for (QChar c : v.sliced(2)) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) { return false; }
    }
    return true;
}

// The XML declaration the reader takes stands at the very start: "<?xml" and a blank. Its
// pseudo-attributes are read here as XML has them: version, then encoding, then standalone,
// each after a blank, the last two optional, then blanks and "?>". The encoding of such a
// declaration is blanked out where it stands (blanks are allowed there, and every later
// character keeps its line and column): the text was decoded before it came, and an encoding
// left to the reader would make it decode the rest anew. A declaration of any other shape
// could carry an encoding the reader would take: it is a fault, told before anything is read.
// Returns the fault, empty when there is none.
QString settleDeclaration(QString &text)
{
    if (!text.startsWith(QLatin1String("<?xml")) || text.size() < 6 || !isBlank(text[5].unicode())) { return QString(); }
    const QString fault = QStringLiteral("The XML declaration is not well-formed.");
    struct Pair {
        qsizetype from, to;   // the pair, from its name to its closing quote
        QStringView name, value;
    };
    std::vector<Pair> pairs;
    const QStringView t(text);
    qsizetype i = 5;
    while (true) {
        const qsizetype blanksFrom = i;
        while (i < t.size() && isBlank(t[i].unicode())) { ++i; }
        if (t.sliced(i).startsWith(u"?>")) { break; }
        // Each pseudo-attribute follows a blank.
        if (i == blanksFrom || i >= t.size() || pairs.size() == 3) { return fault; }
        const qsizetype nameFrom = i;
        while (i < t.size() && !isBlank(t[i].unicode()) && t[i] != QLatin1Char('=') && t[i] != QLatin1Char('?')) { ++i; }
        const QStringView name = t.sliced(nameFrom, i - nameFrom);
        while (i < t.size() && isBlank(t[i].unicode())) { ++i; }
        if (name.isEmpty() || i >= t.size() || t[i] != QLatin1Char('=')) { return fault; }
        ++i;
        while (i < t.size() && isBlank(t[i].unicode())) { ++i; }
        if (i >= t.size() || (t[i] != QLatin1Char('"') && t[i] != QLatin1Char('\''))) { return fault; }
        const QChar quote = t[i];
        const qsizetype valueFrom = ++i;
        while (i < t.size() && t[i] != quote) { ++i; }
        if (i >= t.size()) { return fault; }
        pairs.push_back({nameFrom, i + 1, name, t.sliced(valueFrom, i - valueFrom)});
        ++i;
    }
    size_t k = 0;
    if (pairs.empty() || pairs[0].name != QLatin1String("version") || !isVersion(pairs[0].value)) { return fault; }
    ++k;
    qsizetype encodingFrom = -1, encodingTo = -1;
    if (k < pairs.size() && pairs[k].name == QLatin1String("encoding")) {
        if (!isEncodingName(pairs[k].value)) { return fault; }
        encodingFrom = pairs[k].from;
        encodingTo = pairs[k].to;
        ++k;
    }
    if (k < pairs.size() && pairs[k].name == QLatin1String("standalone")) {
        if (pairs[k].value != QLatin1String("yes") && pairs[k].value != QLatin1String("no")) { return fault; }
        ++k;
    }
    if (k != pairs.size()) { return fault; }
    for (qsizetype at = encodingFrom; at >= 0 && at < encodingTo; ++at) { text[at] = QLatin1Char(' '); }
    return QString();
}

// The piece as UTF-8. A half of a surrogate pair standing alone is no character: it goes as a
// byte that no UTF-8 text holds, so that the reader finds the text at fault there, rather than
// as the "?" that Qt's conversion would put in its place.
void appendUtf8(QByteArray &out, QStringView piece)
{
    if (piece.isValidUtf16()) {
        out += piece.toUtf8();
        return;
    }
    qsizetype from = 0;
    for (qsizetype i = 0; i < piece.size(); ++i) {
        const char16_t c = piece[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < piece.size() && QChar::isLowSurrogate(piece[i + 1].unicode())) {
            ++i;
        } else if (QChar::isSurrogate(c)) {
            out += piece.sliced(from, i - from).toUtf8();
            out += '\xFF';
            from = i + 1;
        }
    }
    out += piece.sliced(from).toUtf8();
}

} // namespace

Decoded Decode(const QByteArray &bytes)
{
    Decoded out;
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    qsizetype mark = 0;
    if (const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes)) {
        encoding = *marked;
        switch (encoding) {
        case QStringConverter::Utf8: mark = 3; break;
        case QStringConverter::Utf16LE:
        case QStringConverter::Utf16BE: mark = 2; break;
        default: mark = 4; break;
        }
    } else if (bytes.size() >= 2 && (bytes[0] == '\0') != (bytes[1] == '\0')) {
        encoding = bytes[0] == '\0' ? QStringConverter::Utf16BE : QStringConverter::Utf16LE;
    } else if (!bytes.isEmpty()) {
        // The declaration, <?xml version="1.0" encoding="..."?>, stands at the very start.
        static const QRegularExpression declaration(
            QStringLiteral("^\\s*<\\?xml\\s[^>]*\\bencoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
        const QRegularExpressionMatch m = declaration.match(QString::fromLatin1(bytes.left(200)));
        if (m.hasMatch()
            && QStringConverter::encodingForName(m.captured(1).toLatin1().constData()) == QStringConverter::Latin1) {
            encoding = QStringConverter::Latin1;
        }
    }
    const QByteArrayView data = QByteArrayView(bytes).sliced(mark);
    // The mark is taken off above; a second one stays, as the character it then is.
    QStringDecoder decode(encoding, QStringConverter::Flag::ConvertInitialBom);
    out.text = decode(data);
    const qsizetype unit = encoding == QStringConverter::Utf16LE || encoding == QStringConverter::Utf16BE ? 2
                         : encoding == QStringConverter::Utf32LE || encoding == QStringConverter::Utf32BE ? 4
                                                                                                            : 1;
    // The UTF-16 decoder keeps a lone surrogate half as it is and an odd last byte without a
    // word: both are checked here.
    out.exact = !decode.hasError() && data.size() % unit == 0 && QStringView(out.text).isValidUtf16();
    return out;
}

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
    case Stop::InternalSubset:
        return what + QStringLiteral(" has a document type declaration with an internal subset (\"[...]\"), the part where a text "
                                     "declares entities and attributes of its own, which %1 never has")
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

    // The characters handed over so far.
    qsizetype fed() const { return m_at; }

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

    const QString &m_text;       // the reader's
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
    // A byte-order mark of the feed's own goes first: the XML reader takes UTF-8 from it,
    // whatever the first characters look like in another encoding (a "<" and a NUL read as
    // UTF-16), and drops it, so that a mark the text begins with is a character to it.
    m_pending = m_at == 0 ? QByteArrayLiteral("\xEF\xBB\xBF") : QByteArray();
    appendUtf8(m_pending, QStringView(m_text).sliced(m_at, end - m_at));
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
                if (c == u'[') { return Stop::InternalSubset; }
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

Reader::Reader(QString text, std::function<bool()> keepWaiting, int askEveryMs)
    : m_text(std::move(text)),
      m_keepWaiting(std::move(keepWaiting)),
      m_askEveryMs(askEveryMs),
      m_feed(std::make_unique<Feed>(m_text, *this)),
      m_xml(m_feed.get())
{
    m_xml.setNamespaceProcessing(false);
    // Before anything is fed: the feed reads the text settled.
    const QString fault = settleDeclaration(m_text);
    if (!fault.isEmpty()) { m_xml.raiseError(fault); }
}

Reader::~Reader() = default;

qint64 Reader::CharactersFed() const { return m_feed->fed(); }

bool Reader::keepWaiting()
{
    if (!m_keepWaiting) { return true; }
    if (m_sinceAsked.isValid() && m_sinceAsked.elapsed() < m_askEveryMs) { return true; }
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
