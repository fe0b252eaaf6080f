#include "tally/QeTallyReply.h"

#include "platform/QeText.h"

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

// The XML reader's reason, which may repeat what the reply holds (an entity's name, a token):
// cut as every peer's text is.
QString faultOf(const QXmlStreamReader &xml)
{
    const QString reason = xml.errorString();
    return reason.isEmpty() ? QStringLiteral("The reply is not well-formed XML.") : QeText::PeerText(reason);
}
} // namespace

// Character data goes once into one buffer while a wanted COMPANYNAME is open; that element
// notes only where its text begins and ends there.
CompanyList ReadCompanyList(const QString &reply, const std::function<bool()> &keepWaiting)
{
    CompanyList out;
    if (reply.isEmpty()) { return out; }
    struct Frame {
        bool list = false;            // a COMPANYNAME.LIST
        bool hasName = false;         // a list that has met its COMPANYNAME child
        bool name = false;            // the first COMPANYNAME child of a list: text alone
        bool wanted = false;          // that of the latest list
        qint64 serial = 0;            // a list's place in start-tag order; a wanted one's list's
        qsizetype from = 0;           // a wanted element's start in the buffer
    };
    std::vector<Frame> stack;   // never deeper than the reader's bound
    stack.reserve(QeTallyXml::kMaxDepth);
    QString buffer;
    bool latestHasName = false;
    qsizetype nameFrom = 0, nameTo = 0;
    qint64 lists = 0;                 // COMPANYNAME.LIST start tags so far; the latest is the last
    qint64 kept = 0;                  // characters of names kept

    QeTallyXml::Reader reader(reply, keepWaiting);
    QXmlStreamReader &xml = reader.xml();
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (!stack.empty() && stack.back().name && out.elementInName == 0) { out.elementInName = xml.lineNumber(); }
            Frame frame;
            const QStringView name = xml.qualifiedName();
            if (name == QLatin1String("COMPANYNAME") && !stack.empty() && stack.back().list && !stack.back().hasName) {
                Frame &parent = stack.back();
                parent.hasName = true;
                frame.name = true;
                if (parent.serial == lists) {
                    frame.wanted = true;
                    frame.serial = parent.serial;
                    frame.from = buffer.size();
                }
            }
            if (name == QLatin1String("COMPANYNAME.LIST")) {
                frame.list = true;
                frame.serial = ++lists;
                latestHasName = false;
                nameFrom = nameTo = 0;
            }
            stack.push_back(frame);
        } else if (token == QXmlStreamReader::Characters && !stack.empty() && stack.back().wanted && !blankText(xml)) {
            buffer.append(xml.text());
            kept += xml.text().size();
        } else if (token == QXmlStreamReader::EndElement && !stack.empty()) {
            const Frame done = stack.back();
            stack.pop_back();
            // A list whose start tag came after this name's list's (one inside that list) is
            // later, and its name counts instead.
            if (done.wanted && done.serial == lists) {
                latestHasName = true;
                nameFrom = done.from;
                nameTo = buffer.size();
            }
            if (done.list && !done.hasName) { out.listWithoutName = true; }
        }
    }
    const qint64 steps = reader.CharactersFed() + reader.Tokens() + kept;
    if (reader.stopped() != QeTallyXml::Stop::None) {
        out = CompanyList();
        out.stopped = reader.stopped();
    } else if (xml.hasError()) {
        const qint64 line = xml.lineNumber();
        out = CompanyList();
        out.failure = faultOf(xml);
        out.failureLine = line;
    } else if (out.elementInName > 0) {
        const qint64 line = out.elementInName;
        out = CompanyList();
        out.elementInName = line;
    } else if (!out.listWithoutName && latestHasName) {
        // The whole buffer is the name when only one name was ever collected: no second copy.
        out.name = nameFrom == 0 && nameTo == buffer.size() ? std::move(buffer) : buffer.mid(nameFrom, nameTo - nameFrom);
    }
    out.steps = steps;
    return out;
}

// The text of the open ERRORS element goes into one buffer; an element inside it makes the reply
// one Tally never gives, whose values no longer matter.
ImportResult ReadImportResult(const QString &reply, const std::function<bool()> &keepWaiting)
{
    ImportResult out;
    int depth = 0;
    int errorsAt = 0;             // the depth of the open ERRORS element; 0 when none is open
    QString value;
    bool seen = false, allZero = true;
    qint64 elementInErrors = 0;   // the line of the first element inside an ERRORS element

    QeTallyXml::Reader reader(reply, keepWaiting);
    QXmlStreamReader &xml = reader.xml();
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (errorsAt > 0) {
                if (elementInErrors == 0) { elementInErrors = xml.lineNumber(); }
            } else if (xml.qualifiedName() == QLatin1String("ERRORS")) {
                errorsAt = depth;
                value.clear();
            }
        } else if (token == QXmlStreamReader::Characters && errorsAt > 0 && elementInErrors == 0) {
            value.append(xml.text());
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == errorsAt) {
                errorsAt = 0;
                seen = true;
                if (value != QLatin1String("0") && allZero) {
                    allZero = false;
                    out.errors = value;
                }
            }
            --depth;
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
    if (elementInErrors > 0) {
        out = ImportResult();
        out.failure = QStringLiteral("an ERRORS element holds an element, where Tally's answer holds a number alone.");
        out.failureLine = elementInErrors;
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
