#include "tally/QeTallyMasterFile.h"

#include "platform/VB.h"

#include <cstring>

using namespace QeTallyMasters;

QeTallyMasterFile::QeTallyMasterFile(QByteArray bytes)
{
    // Tally writes its master files in UTF-16 (little-endian); the encoding is decided once, as
    // for every Tally text, and bytes that are not exact text in it are refused with the reason,
    // so that nothing is read changed.
    QeTallyXml::Decoded decoded = QeTallyXml::Decode(bytes);
    bytes = QByteArray();
    if (!decoded.exact()) {
        m_notText = std::move(decoded.fault);
        return;
    }
    QString text = std::move(decoded.text);
    JoinLines(text);
    // The whole file is read before any master is handed out; a file that is not well-formed
    // XML has none.
    m_readable = Parse(std::move(text));
    if (!m_readable) {
        m_ledgers.clear();
        m_items.clear();
        m_values.clear();
    }
}

// Each line without the blanks at its ends and without "&#4;", the lines joined with nothing
// between them (a carriage return before a line feed stays). The text is joined where it
// stands, each kept piece moved back over what was dropped, so that a file of many lines needs
// neither a text for each line nor a second copy.
void QeTallyMasterFile::JoinLines(QString &text)
{
    const QLatin1String control("&#4;");
    QChar *const data = text.data();
    const qsizetype size = text.size();
    qsizetype kept = 0;
    auto keep = [data, &kept](QStringView piece) {
        std::memmove(data + kept, piece.data(), size_t(piece.size()) * sizeof(QChar));
        kept += piece.size();
    };
    for (qsizetype from = 0; from <= size;) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), from);
        if (end < 0) { end = size; }
        QStringView line(data + from, end - from);
        while (!line.isEmpty() && line.front() == QLatin1Char(' ')) { line = line.sliced(1); }
        while (!line.isEmpty() && line.back() == QLatin1Char(' ')) { line.chop(1); }
        for (qsizetype at = line.indexOf(control); at >= 0; at = line.indexOf(control)) {
            keep(line.left(at));
            line = line.sliced(at + control.size());
        }
        keep(line);
        from = end + 1;
    }
    text.truncate(kept);
}

// Reads every LEDGER and STOCKITEM element of the text, wherever it stands. A child's value is
// all the text inside it, blanks trimmed. Time and memory are linear in the text however
// deeply elements nest: the character data goes once into one buffer, and an element only
// notes where its text begins and ends in it. False when the text is not well-formed XML, with
// the line of the fault kept, or when it passes a bound of every Tally text, with the bound.
bool QeTallyMasterFile::Parse(QString joined)
{
    struct Frame {
        Kind kind = Kind::Ledger;
        bool master = false;      // a LEDGER or a STOCKITEM
        size_t index = 0;         // a master's place in its list
        // A wanted child of a master: which value it gives (0 none, 1 parent, 2 category,
        // 3 base unit) to which master (kind and place, as above).
        int value = 0;
        Kind ownerKind = Kind::Ledger;
        size_t owner = 0;
        qsizetype first = -1;     // its first non-blank character in the buffer, once seen
    };
    auto valueOf = [this](const Frame &f) -> Range & {
        Element &m = f.ownerKind == Kind::Ledger ? m_ledgers[f.owner] : m_items[f.owner];
        return f.value == 1 ? m.parent : f.value == 2 ? m.category : m.baseUnits;
    };
    std::vector<Frame> stack;
    QString &buffer = m_values;
    qsizetype lastNonBlankEnd = 0;       // just after the last non-blank character of the buffer
    std::vector<size_t> awaitingFirst;   // open wanted children that have seen only blanks
    size_t collecting = 0;               // open wanted children

    QeTallyXml::Reader reader(std::move(joined));
    QXmlStreamReader &xml = reader.xml();
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        ++m_steps;
        if (token == QXmlStreamReader::StartElement) {
            Frame frame;
            if (!stack.empty() && stack.back().master) {
                const Frame &master = stack.back();
                const QStringView local = xml.name();
                const bool item = master.kind == Kind::StockItem;
                if (local == QLatin1String("PARENT")) {
                    frame.value = 1;
                } else if (item && local == QLatin1String("CATEGORY")) {
                    frame.value = 2;
                } else if (item && local == QLatin1String("BASEUNITS")) {
                    frame.value = 3;
                }
                frame.ownerKind = master.kind;
                frame.owner = master.index;
            }
            const QStringView qualified = xml.qualifiedName();
            const bool ledger = qualified == QLatin1String("LEDGER");
            if (ledger || qualified == QLatin1String("STOCKITEM")) {
                const QXmlStreamAttributes attributes = xml.attributes();
                Element element;
                element.kind = ledger ? Kind::Ledger : Kind::StockItem;
                element.name = attributes.isEmpty() ? QString() : vb::Trim(attributes.first().value().toString());
                std::vector<Element> &list = ledger ? m_ledgers : m_items;
                frame.master = true;
                frame.kind = element.kind;
                frame.index = list.size();
                list.push_back(std::move(element));
            }
            if (frame.value) {
                ++collecting;
                awaitingFirst.push_back(stack.size());
            }
            stack.push_back(frame);
        } else if (token == QXmlStreamReader::Characters && collecting > 0) {
            const QStringView chunk = xml.text();
            const qsizetype at = buffer.size();
            buffer.append(chunk);
            m_steps += chunk.size();
            qsizetype firstNonBlank = -1;
            for (qsizetype i = 0; i < chunk.size(); ++i) {
                if (chunk[i] != QLatin1Char(' ')) { firstNonBlank = i; break; }
            }
            if (firstNonBlank >= 0) {
                m_steps += qint64(awaitingFirst.size());
                for (size_t f : awaitingFirst) { stack[f].first = at + firstNonBlank; }
                awaitingFirst.clear();
                qsizetype last = chunk.size() - 1;
                while (chunk[last] == QLatin1Char(' ')) { --last; }
                lastNonBlankEnd = at + last + 1;
            }
        } else if (token == QXmlStreamReader::EndElement && !stack.empty()) {
            const Frame done = stack.back();
            stack.pop_back();
            if (done.value) {
                --collecting;
                if (!awaitingFirst.empty() && awaitingFirst.back() == stack.size()) { awaitingFirst.pop_back(); }
                // A later child of the same name replaces the value, an empty one included.
                valueOf(done) = done.first < 0 ? Range{} : Range{done.first, lastNonBlankEnd};
            }
        }
    }
    if (reader.stopped() != QeTallyXml::Stop::None) {
        m_refused = reader.stopped();
        return false;
    }
    if (!xml.hasError()) { return true; }
    // The text as the reader read it.
    const QString &text = reader.text();
    const qint64 errorLine = xml.lineNumber();
    if (errorLine > 0) {
        // The line as the reader counts lines: a carriage return, a line feed or the two
        // together end one. A file with CR LF ends keeps its carriage returns in the joined
        // text, so its lines are those of the file; a file with LF ends is one line. Past the
        // last line the line is empty.
        auto lineEnd = [&text](qsizetype from) {
            for (qsizetype i = from; i < text.size(); ++i) {
                if (text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n')) { return i; }
            }
            return text.size();
        };
        auto nextLine = [&text](qsizetype end) {
            if (end >= text.size()) { return qsizetype(-1); }
            const bool crlf = text[end] == QLatin1Char('\r') && end + 1 < text.size() && text[end + 1] == QLatin1Char('\n');
            return end + (crlf ? 2 : 1);
        };
        qsizetype from = 0;
        for (qint64 line = 1; line < errorLine && from >= 0; ++line) { from = nextLine(lineEnd(from)); }
        m_faultLine = from < 0 ? QString() : text.mid(from, lineEnd(from) - from);
    }
    return false;
}

Master QeTallyMasterFile::MasterAt(qsizetype index) const
{
    const qsizetype ledgers = qsizetype(m_ledgers.size());
    const Element &e = index < ledgers ? m_ledgers[size_t(index)] : m_items[size_t(index - ledgers)];
    QeTallyMasters::Master m;
    m.kind = e.kind;
    m.name = TallyName(e.name);
    if (e.kind == Kind::Ledger) {
        m.group = TallyName(value(e.parent));
    } else {
        m.group = LookupName(value(e.parent));
        m.category = LookupName(value(e.category));
        m.unit = LookupName(value(e.baseUnits));
    }
    m.verdict = Judge(m, Route::MasterFile);
    return m;
}
