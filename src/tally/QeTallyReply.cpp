#include "tally/QeTallyReply.h"

#include <utility>
#include <vector>

namespace QeTallyReply {

namespace {
// A piece of text of blanks, tabs and line breaks only, outside CDATA: the document reader
// the names were first read with left such pieces out of an element's text.
bool blankText(const QXmlStreamReader &xml)
{
    if (xml.isCDATA()) { return false; }
    for (QChar c : xml.text()) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r')) { return false; }
    }
    return true;
}

QString faultOf(const QXmlStreamReader &xml)
{
    const QString reason = xml.errorString();
    return reason.isEmpty() ? QStringLiteral("The reply is not well-formed XML.") : reason;
}
} // namespace

// Character data goes once into one buffer while a wanted COMPANYNAME is open; that element
// notes only where its text begins and ends there, so a name inside a name costs nothing more.
CompanyList ReadCompanyList(const QString &reply, const std::function<bool()> &keepWaiting)
{
    CompanyList out;
    if (reply.isEmpty()) { return out; }
    struct Frame {
        bool list = false;            // a COMPANYNAME.LIST
        bool hasName = false;         // a list that has met its COMPANYNAME child
        bool wanted = false;          // the first COMPANYNAME child of the latest list
        qint64 serial = 0;            // a list's place in start-tag order; a wanted one's list's
        qsizetype from = 0;           // a wanted element's start in the buffer
    };
    std::vector<Frame> stack;   // never deeper than the reader's bound
    stack.reserve(QeTallyXml::kMaxDepth);
    QString buffer;
    size_t collecting = 0;            // wanted elements open
    bool latestHasName = false;
    qsizetype nameFrom = 0, nameTo = 0;
    qint64 lists = 0;                 // COMPANYNAME.LIST start tags so far; the latest is the last

    QeTallyXml::Reader reader(reply, keepWaiting);
    QXmlStreamReader &xml = reader.xml();
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            Frame frame;
            const QStringView name = xml.qualifiedName();
            if (name == QLatin1String("COMPANYNAME") && !stack.empty() && stack.back().list) {
                Frame &parent = stack.back();
                if (!parent.hasName) {
                    parent.hasName = true;
                    if (parent.serial == lists) {
                        frame.wanted = true;
                        frame.serial = parent.serial;
                        frame.from = buffer.size();
                        ++collecting;
                    }
                }
            }
            if (name == QLatin1String("COMPANYNAME.LIST")) {
                frame.list = true;
                frame.serial = ++lists;
                latestHasName = false;
                nameFrom = nameTo = 0;
            }
            stack.push_back(frame);
        } else if (token == QXmlStreamReader::Characters && collecting > 0 && !blankText(xml)) {
            buffer.append(xml.text());
        } else if (token == QXmlStreamReader::EndElement && !stack.empty()) {
            const Frame done = stack.back();
            stack.pop_back();
            if (done.wanted) {
                --collecting;
                // A list that started inside this name is later, and its name counts instead.
                if (done.serial == lists) {
                    latestHasName = true;
                    nameFrom = done.from;
                    nameTo = buffer.size();
                }
            }
            if (done.list && !done.hasName) { out.listWithoutName = true; }
        }
    }
    if (reader.stopped() != QeTallyXml::Stop::None) {
        out = CompanyList();
        out.stopped = reader.stopped();
        return out;
    }
    if (xml.hasError()) {
        out.failure = faultOf(xml);
        out.failureLine = xml.lineNumber();
        out.listWithoutName = false;
        return out;
    }
    if (!out.listWithoutName && latestHasName) {
        // The whole buffer is the name when only one name was ever collected: no second copy.
        out.name = nameFrom == 0 && nameTo == buffer.size() ? std::move(buffer) : buffer.mid(nameFrom, nameTo - nameFrom);
    }
    return out;
}

// Like the company list: the character data of every open ERRORS element goes once into one
// buffer, and an element notes where its text begins there; the buffer is emptied whenever no
// ERRORS element is open, so it never holds more than the longest value.
ImportResult ReadImportResult(const QString &reply, const std::function<bool()> &keepWaiting)
{
    ImportResult out;
    std::vector<bool> isErrors;   // for each open element: an ERRORS element
    isErrors.reserve(QeTallyXml::kMaxDepth);
    std::vector<qsizetype> from;  // for each open ERRORS element: where its text begins
    QString buffer;
    bool seen = false, allZero = true;

    QeTallyXml::Reader reader(reply, keepWaiting);
    QXmlStreamReader &xml = reader.xml();
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const bool errors = xml.qualifiedName() == QLatin1String("ERRORS");
            isErrors.push_back(errors);
            if (errors) { from.push_back(buffer.size()); }
        } else if (token == QXmlStreamReader::Characters && !from.empty()) {
            buffer.append(xml.text());
        } else if (token == QXmlStreamReader::EndElement && !isErrors.empty()) {
            const bool errors = isErrors.back();
            isErrors.pop_back();
            if (!errors) { continue; }
            const QStringView value = QStringView(buffer).sliced(from.back());
            from.pop_back();
            seen = true;
            if (value != QLatin1String("0") && allZero) {
                allZero = false;
                out.errors = value.toString();
            }
            if (from.empty()) { buffer.clear(); }
        }
    }
    if (reader.stopped() != QeTallyXml::Stop::None) {
        out = ImportResult();
        out.stopped = reader.stopped();
        return out;
    }
    if (xml.hasError()) {
        out = ImportResult();
        out.failure = faultOf(xml);
        out.failureLine = xml.lineNumber();
        return out;
    }
    if (!seen) {
        out = ImportResult();
        out.failure = QStringLiteral("it holds no ERRORS element, which Tally's answer to an import always has.");
        return out;
    }
    out.readable = true;
    out.accepted = allZero;
    return out;
}

} // namespace QeTallyReply
