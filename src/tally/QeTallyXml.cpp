#include "tally/QeTallyXml.h"

namespace QeTallyXml {

namespace {

// How often the work asks whether to go on: the scan every so many characters, the reading
// every so many tokens, each then only when 50 ms have passed since the last answer.
constexpr qsizetype kScanStride = 1 << 16;
constexpr qint64 kTokenStride = 1 << 10;
constexpr qint64 kAskEveryMs = 50;

// Just past the first `end` at or after from; the text's end when there is none.
qsizetype pastNext(QStringView text, qsizetype from, QStringView end)
{
    const qsizetype at = text.indexOf(end, from);
    return at < 0 ? text.size() : at + end.size();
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
    case Stop::None:
    case Stop::Cancelled:
        break;
    }
    return QString();
}

Reader::Reader(const QString &text, std::function<bool()> keepWaiting)
    : m_text(text), m_keepWaiting(std::move(keepWaiting)), m_xml(text)
{
}

bool Reader::keepWaiting()
{
    if (!m_keepWaiting) { return true; }
    if (m_sinceAsked.isValid() && m_sinceAsked.elapsed() < kAskEveryMs) { return true; }
    const bool go = m_keepWaiting();
    m_sinceAsked.start();
    return go;
}

// Every "=" outside the quoted values between a start tag's "<" and its ">" is one attribute of
// a well-formed tag; a tag the XML reader will find faulty may count more, never fewer than the
// attributes the reader compares before it finds the fault. A "<" that opens a comment, a CDATA
// section, a processing instruction, an end tag or a declaration is skipped to its end, as the
// XML reader skips it. A document type declaration may have no internal subset ("[...]"): the
// entities and default attributes declared there would multiply the text.
Stop Reader::scan()
{
    const QStringView text(m_text);
    const qsizetype n = text.size();
    const QChar *const data = text.data();
    qsizetype at = 0;
    qsizetype nextAsk = kScanStride;
    while (at < n) {
        if (at >= nextAsk) {
            if (!keepWaiting()) { return Stop::Cancelled; }
            nextAsk = at + kScanStride;
        }
        at = text.indexOf(QLatin1Char('<'), at);
        if (at < 0) { break; }
        const QChar next = at + 1 < n ? data[at + 1] : QChar();
        if (next == QLatin1Char('!')) {
            const QStringView tag = text.sliced(at);
            if (tag.startsWith(u"<!--")) {
                at = pastNext(text, at + 4, u"-->");
            } else if (tag.startsWith(u"<![CDATA[")) {
                at = pastNext(text, at + 9, u"]]>");
            } else if (tag.startsWith(u"<!DOCTYPE")) {
                QChar quote;
                for (at += 9; at < n; ++at) {
                    const QChar c = data[at];
                    if (!quote.isNull()) {
                        if (c == quote) { quote = QChar(); }
                    } else if (c == u'"' || c == u'\'') {
                        quote = c;
                    } else if (c == u'[') {
                        return Stop::Declarations;
                    } else if (c == u'>') {
                        ++at;
                        break;
                    }
                }
            } else {
                at = pastNext(text, at + 2, u">");
            }
        } else if (next == QLatin1Char('?')) {
            at = pastNext(text, at + 2, u"?>");
        } else if (next == QLatin1Char('/')) {
            at = pastNext(text, at + 2, u">");
        } else {
            int attributes = 0;
            char16_t quote = 0;
            for (++at; at < n; ++at) {
                const char16_t c = data[at].unicode();
                if (quote) {
                    if (c == quote) { quote = 0; }
                } else if (c == u'"' || c == u'\'') {
                    quote = c;
                } else if (c == u'=') {
                    if (++attributes > kMaxAttributes) { return Stop::TooManyAttributes; }
                } else if (c == u'>') {
                    ++at;
                    break;
                } else if (c == u'<') {
                    // A faulty tag: the XML reader stops here; the next tag starts the count anew.
                    break;
                }
            }
        }
    }
    return Stop::None;
}

QXmlStreamReader::TokenType Reader::readNext()
{
    if (m_stop != Stop::None) { return QXmlStreamReader::Invalid; }
    if (!m_scanned) {
        m_scanned = true;
        m_stop = scan();
        if (m_stop != Stop::None) { return QXmlStreamReader::Invalid; }
    }
    if (++m_tokens % kTokenStride == 0 && !keepWaiting()) {
        m_stop = Stop::Cancelled;
        return QXmlStreamReader::Invalid;
    }
    const QXmlStreamReader::TokenType token = m_xml.readNext();
    if (token == QXmlStreamReader::StartElement && ++m_depth > kMaxDepth) {
        m_stop = Stop::TooDeep;
        return QXmlStreamReader::Invalid;
    }
    if (token == QXmlStreamReader::EndElement) { --m_depth; }
    return token;
}

} // namespace QeTallyXml
