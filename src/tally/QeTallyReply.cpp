#include "tally/QeTallyReply.h"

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
    // As the document reader the names were first read with: a prefix is part of the name.
    xml.setNamespaceProcessing(false);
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
        out.failure = xml.errorString();
        if (out.failure.isEmpty()) { out.failure = QStringLiteral("The reply is not well-formed XML"); }
        out.listWithoutName = false;
        return out;
    }
    if (!out.listWithoutName && latestHasName) { out.name = buffer.mid(nameFrom, nameTo - nameFrom); }
    return out;
}

} // namespace QeTallyReply
