#include "lists/QeSheetCheck.h"

#include <QIODevice>
#include <QLocale>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <zlib.h>

#include <algorithm>

namespace QeSheetCheck {

namespace {

// ---- the zip's directory ---------------------------------------------------------------------

constexpr quint32 EndRecordSignature = 0x06054b50;
constexpr quint32 EntrySignature = 0x02014b50;
constexpr quint32 LocalSignature = 0x04034b50;
constexpr qint64 EndRecordSize = 22;
constexpr qint64 EntrySize = 46;
constexpr qint64 LocalSize = 30;
constexpr qint64 MaxComment = 0xFFFF;
// The size of the blocks a part is read and unpacked in.
constexpr qint64 Block = 256 * 1024;

quint16 u16(const char *p)
{
    return quint16(uchar(p[0]) | uchar(p[1]) << 8);
}

quint32 u32(const char *p)
{
    return quint32(u16(p)) | quint32(u16(p + 2)) << 16;
}

QString english(qint64 n)
{
    return QLocale(QLocale::English).toString(n);
}

// One part as the central directory lists it.
struct Part {
    QByteArray name;
    quint16 flags = 0;
    quint16 method = 0;
    quint32 crc = 0;
    quint32 packed = 0;
    quint32 size = 0;
    quint32 offset = 0;
};

// The zip's parts, or what is wrong with its directory.
struct Directory {
    QList<Part> parts;
    qint64 start = 0;
    QString fault;
};

// `n` bytes of the file from `offset` into `out`; false when the file holds fewer.
bool readAt(QIODevice &file, qint64 offset, qint64 n, QByteArray &out)
{
    if (offset < 0 || !file.seek(offset))
        return false;
    out = file.read(n);
    return out.size() == n;
}

Directory readDirectory(QIODevice &file)
{
    Directory d;
    const QString damaged = QStringLiteral("the list of its parts is damaged");
    const qint64 size = file.size();
    const qint64 tailSize = std::min(size, EndRecordSize + MaxComment);
    QByteArray tail;
    if (size < EndRecordSize || !readAt(file, size - tailSize, tailSize, tail)) {
        d.fault = QStringLiteral("it ends before the list of its parts");
        return d;
    }
    // The end record is the last one whose comment runs exactly to the end of the file.
    qint64 end = -1;
    for (qint64 i = tailSize - EndRecordSize; i >= 0 && end < 0; --i) {
        const char *p = tail.constData() + i;
        if (u32(p) == EndRecordSignature && i + EndRecordSize + u16(p + 20) == tailSize)
            end = i;
    }
    if (end < 0) {
        d.fault = QStringLiteral("it ends before the list of its parts");
        return d;
    }
    const char *e = tail.constData() + end;
    const qint64 endAt = size - tailSize + end;
    const quint16 count = u16(e + 10);
    const qint64 listSize = u32(e + 12);
    d.start = u32(e + 16);
    // One disk, and the list right before the end record (a workbook has no 64-bit records).
    if (u16(e + 4) != 0 || u16(e + 6) != 0 || u16(e + 8) != count || d.start + listSize != endAt) {
        d.fault = damaged;
        return d;
    }
    QByteArray list;
    if (!readAt(file, d.start, listSize, list)) {
        d.fault = damaged;
        return d;
    }
    qint64 at = 0;
    for (int k = 0; k < count; ++k) {
        if (at + EntrySize > list.size() || u32(list.constData() + at) != EntrySignature) {
            d.fault = damaged;
            return d;
        }
        const char *p = list.constData() + at;
        Part part;
        part.flags = u16(p + 8);
        part.method = u16(p + 10);
        part.crc = u32(p + 16);
        part.packed = u32(p + 20);
        part.size = u32(p + 24);
        part.offset = u32(p + 42);
        const qint64 nameSize = u16(p + 28);
        const qint64 next = at + EntrySize + nameSize + u16(p + 30) + u16(p + 32);
        if (next > list.size()) {
            d.fault = damaged;
            return d;
        }
        part.name = list.mid(at + EntrySize, nameSize);
        d.parts << part;
        at = next;
    }
    if (at != list.size())
        d.fault = damaged;
    else if (d.parts.isEmpty())
        d.fault = QStringLiteral("it holds no parts");
    return d;
}

// ---- a part's content ------------------------------------------------------------------------

// An XML part read as it arrives: well-formed to its end and, for a worksheet, its tally.
class XmlPart {
public:
    explicit XmlPart(bool sheet) : m_sheet(sheet) {}

    // Takes the next block of the part; false once the part is found not well-formed.
    bool take(const char *data, qint64 n)
    {
        m_reader.addData(QByteArray(data, n));
        return read();
    }

    // What is wrong with the part once all of it has been taken, or an empty text.
    QString finish(const QString &name)
    {
        read();
        if (m_reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            return QStringLiteral("the part %1 ends before its XML does").arg(name);
        if (m_reader.hasError()) {
            return QStringLiteral("the part %1 is not well-formed XML (line %2, column %3: %4)")
                .arg(name, english(m_reader.lineNumber()), english(m_reader.columnNumber()), m_reader.errorString());
        }
        return QString();
    }

    SheetTally tally;

private:
    bool read()
    {
        while (!m_reader.atEnd()) {
            switch (m_reader.readNext()) {
            case QXmlStreamReader::StartElement:
                if (m_sheet) {
                    const QStringView name = m_reader.name();
                    if (name == u"c")
                        ++tally.cells;
                    else if (name == u"row")
                        ++tally.rows;
                    else if (name == u"t")
                        m_inText = true;
                }
                break;
            case QXmlStreamReader::EndElement:
                // A cell's text holds no elements: the end of any element ends it.
                m_inText = false;
                break;
            case QXmlStreamReader::Characters:
                if (m_inText)
                    tally.textUnits += m_reader.text().size();
                break;
            default:
                break;
            }
        }
        return m_reader.error() == QXmlStreamReader::NoError
            || m_reader.error() == QXmlStreamReader::PrematureEndOfDocumentError;
    }

    QXmlStreamReader m_reader;
    bool m_sheet;
    bool m_inText = false;
};

// Reads the part's data through from the file, unpacking it block by block into `xml` (null for
// a part that is not XML), and checks it against the directory; what is wrong, or an empty text.
// Every block read or unpacked asks `progress` whether to go on.
QString readPart(QIODevice &file, const Part &part, const QString &name, qint64 listStart, XmlPart *xml,
                 const Progress &progress)
{
    const QString stopped = QStringLiteral("the check of the part %1 was stopped").arg(name);
    const QString damaged = QStringLiteral("the part %1 is damaged").arg(name);
    QByteArray local;
    if (!readAt(file, part.offset, LocalSize, local) || u32(local.constData()) != LocalSignature)
        return damaged;
    const qint64 nameSize = u16(local.constData() + 26);
    const qint64 start = qint64(part.offset) + LocalSize + nameSize + u16(local.constData() + 28);
    QByteArray localName;
    if (!readAt(file, part.offset + LocalSize, nameSize, localName) || localName != part.name
        || start + qint64(part.packed) > listStart || (part.method == 0 && part.packed != part.size)) {
        return damaged;
    }
    if (part.flags & 1)
        return QStringLiteral("the part %1 is encrypted").arg(name);
    if (part.method != 0 && part.method != 8)
        return QStringLiteral("the part %1 is packed in a way this check does not read (method %2)").arg(name).arg(part.method);
    if (!file.seek(start))
        return damaged;

    quint32 crc = crc32(0, nullptr, 0);
    qint64 total = 0;
    bool wellFormed = true;
    // Hands one unpacked block on; false when the part is already known to be wrong.
    auto deliver = [&](const char *data, qint64 n) {
        total += n;
        if (total > part.size)
            return false;
        crc = crc32(crc, reinterpret_cast<const Bytef *>(data), uInt(n));
        if (xml && wellFormed)
            wellFormed = xml->take(data, n);
        return true;
    };

    QByteArray in(Block, Qt::Uninitialized);
    qint64 left = part.packed;
    if (part.method == 0) {
        while (left > 0) {
            if (progress && !progress(file.pos(), file.size()))
                return stopped;
            const qint64 n = file.read(in.data(), std::min(left, Block));
            if (n <= 0)
                return damaged;
            left -= n;
            if (!deliver(in.constData(), n))
                return damaged;
        }
    } else {
        z_stream zs{};
        if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
            return QStringLiteral("the part %1 could not be unpacked").arg(name);
        struct Ender {
            z_stream *zs;
            ~Ender() { inflateEnd(zs); }
        } ender{&zs};
        QByteArray out(Block, Qt::Uninitialized);
        for (bool ended = false; !ended;) {
            // A block of packed data unpacks to many blocks of XML: each is a step.
            if (progress && !progress(file.pos(), file.size()))
                return stopped;
            if (zs.avail_in == 0) {
                // The packed data stops before its own end.
                if (left == 0)
                    return damaged;
                const qint64 n = file.read(in.data(), std::min(left, Block));
                if (n <= 0)
                    return damaged;
                left -= n;
                zs.next_in = reinterpret_cast<Bytef *>(in.data());
                zs.avail_in = uInt(n);
            }
            zs.next_out = reinterpret_cast<Bytef *>(out.data());
            zs.avail_out = uInt(out.size());
            const int result = inflate(&zs, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END)
                return damaged;
            ended = result == Z_STREAM_END;
            if (!deliver(out.constData(), out.size() - qint64(zs.avail_out)))
                return damaged;
        }
        // Packed data after the packed stream's end is no part of it.
        if (zs.avail_in != 0 || left != 0)
            return damaged;
    }
    if (total != part.size || crc != part.crc)
        return damaged;
    return xml ? xml->finish(name) : QString();
}

} // namespace

QString CheckWorkbook(QIODevice &file, const QList<SheetTally> &sheets, const Progress &progress)
{
    const Directory directory = readDirectory(file);
    if (!directory.fault.isEmpty())
        return directory.fault;

    static const QRegularExpression sheetName(QStringLiteral("^xl/worksheets/sheet([1-9][0-9]{0,5})\\.xml$"));
    QSet<QByteArray> seen;
    QMap<int, SheetTally> found;
    for (const Part &part : directory.parts) {
        const QString name = QString::fromUtf8(part.name);
        if (seen.contains(part.name))
            return QStringLiteral("the part %1 is there twice").arg(name);
        seen.insert(part.name);
        const QString lower = name.toLower();
        const QRegularExpressionMatch sheet = sheetName.match(name);
        const bool isXml = lower.endsWith(QLatin1String(".xml")) || lower.endsWith(QLatin1String(".rels"));
        XmlPart xml(sheet.hasMatch());
        if (const QString fault = readPart(file, part, name, directory.start, isXml ? &xml : nullptr, progress);
            !fault.isEmpty())
            return fault;
        if (sheet.hasMatch())
            found.insert(sheet.captured(1).toInt(), xml.tally);
    }

    // The worksheets written, each with all it was given, and no others.
    for (int i = 0; i < sheets.size(); ++i) {
        const QString name = QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1);
        if (!found.contains(i + 1))
            return QStringLiteral("the part %1 is missing").arg(name);
        const SheetTally &held = found[i + 1];
        const SheetTally &written = sheets[i];
        if (held != written) {
            return QStringLiteral("the part %1 holds %2 rows, %3 cells and %4 characters of text, where %5, %6 and %7 "
                                  "were written")
                .arg(name, english(held.rows), english(held.cells), english(held.textUnits), english(written.rows),
                     english(written.cells), english(written.textUnits));
        }
        found.remove(i + 1);
    }
    if (!found.isEmpty())
        return QStringLiteral("it holds a sheet xl/worksheets/sheet%1.xml that was not written").arg(found.firstKey());
    return QString();
}

} // namespace QeSheetCheck
