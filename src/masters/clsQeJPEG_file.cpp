// File layout: the JFIF segments around the coded scans, and writing the file.
#include "masters/clsQeJPEG.h"
#include "masters/clsQeJPEG_p.h"
#include "platform/QeSafeWrite.h"
#include "platform/QeText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

// Windows-1252, the ANSI code page comment texts have always been written in: Latin-1 plus the
// printable characters of 0x80..0x9F. Anything else becomes "?".
QByteArray ansiBytes(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char byte = QeText::ToWindows1252(ch.unicode());
        out.append(byte != 0 || ch.unicode() == 0 ? byte : '?');
    }
    return out;
}

// A name is taken when anything of that name is there, whatever its attributes; a folder is
// not a file, and creating the file then fails as a file error.
bool fileExists(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return !info.isDir();
    return info.exists() && !info.isDir();
}

// The file error a failed write of `path` gives, as the platform numbers it. What is at the
// names is looked at for the number only; nothing is written by a name looked up again.
clsQeJPEG::RuntimeError writeError(const QeSafeWrite::Outcome &outcome, const QString &path)
{
    const QFileInfo info(path);
    if (outcome.step == QeSafeWrite::Outcome::Write) {
        if (outcome.fileError == QFileDevice::ResourceError
            || outcome.error == QString::fromLocal8Bit(std::strerror(ENOSPC)))
            return {61, QStringLiteral("Disk full")};
        return {57, QStringLiteral("Device I/O error")};
    }
    if (!info.absoluteDir().exists())
        return {76, QStringLiteral("Path not found")};
    if (info.isDir())
        return {75, QStringLiteral("Path/File access error")};
    if (outcome.step == QeSafeWrite::Outcome::Finish && (info.exists() || info.isSymLink()))
        return {58, QStringLiteral("File already exists")};
    if (outcome.step == QeSafeWrite::Outcome::Open && !QFileInfo(info.absolutePath()).isWritable())
        return {70, QStringLiteral("Permission denied")};
    if (outcome.step == QeSafeWrite::Outcome::Finish)
        return {57, QStringLiteral("Device I/O error")};
    return {75, QStringLiteral("Path/File access error")};
}

} // namespace

QString clsQeJPEG::Banner()
{
    return QStringLiteral("JPEG Encoder Class\r\n"
                          "Ornivex accounting and invoicing\r\n"
                          "Baseline DCT, Huffman tables built for each picture");
}

int64_t clsQeJPEG::OutputBufferSize(int64_t estimate, int commentLength)
{
    return int64_t(std::nearbyint(double(estimate) * 1.3 + 1000.0 + commentLength)) + 1;
}

int clsQeJPEG::SaveFile(const QString &FileName)
{
    if (FileName.isEmpty())
        return 1;
    if (fileExists(FileName))
        return 2;

    const QByteArray bytes = BuildFile();

    // Written whole or not at all, through the safe write (no link followed where someone else
    // could have put it), and never over a file that appeared at the name meanwhile.
    QeSafeWrite::Options newOnly;
    newOnly.replace = false;
    const QeSafeWrite::Outcome written = QeSafeWrite::WriteBytes(FileName, bytes, newOnly);
    if (!written.ok())
        throw writeError(written, FileName);
    return 0;
}

QByteArray clsQeJPEG::SaveToByteArray()
{
    return BuildFile();
}

QByteArray clsQeJPEG::BuildFile()
{
    const int n = ComponentCount();
    Plan plan;
    for (int i = 0; i < n; ++i)
        plan.push_back({i, i == 0 ? 0 : 1, i == 0 ? 0 : 1});

    const int64_t estimate = OptimizeTables(plan, 0, n - 1);
    Output out(OutputBufferSize(estimate, int(m_comment.size())));

    out.Marker(0xD8);
    WriteAPP0(out);
    WriteCOM(out, m_comment);
    WriteCOM(out, Banner());
    WriteDQT(out, out.Position(), 0);
    if (n == 3)
        WriteDQT(out, out.Position(), 1);
    WriteSOF(out, 0xC0);
    WriteDHT(out, out.Position(), 0, false);
    WriteDHT(out, out.Position(), 0, true);
    if (n == 3) {
        WriteDHT(out, out.Position(), 1, false);
        WriteDHT(out, out.Position(), 1, true);
    }
    WriteScans(out, plan, 0, n - 1);
    out.Marker(0xD9);
    return out.Take();
}

void clsQeJPEG::WriteAPP0(Output &out)
{
    out.Marker(0xE0);
    out.Word(16);
    for (char c : {'J', 'F', 'I', 'F', '\0'})
        out.Byte(c);
    out.Byte(1);   // version 1.01
    out.Byte(1);
    out.Byte(0);   // no units: the densities give the pixel aspect ratio, 1:1
    out.Word(1);
    out.Word(1);
    out.Byte(0);   // no thumbnail
    out.Byte(0);
}

void clsQeJPEG::WriteCOM(Output &out, const QString &text)
{
    if (text.isEmpty())
        return;
    const QByteArray bytes = ansiBytes(text);
    out.Marker(0xFE);
    out.Word(int(bytes.size()) + 2);
    for (char c : bytes)
        out.Byte(c);
}

void clsQeJPEG::WriteDQT(Output &out, qsizetype segmentStart, int table)
{
    if (out.Position() == segmentStart) {
        out.Marker(0xDB);
        out.Word(0);
    }
    out.Byte(table & 0x0F);   // 8-bit entries
    for (uint16_t q : m_sampledQuant.at(size_t(table)))
        out.Byte(q);
    out.PatchWord(segmentStart + 2, int(out.Position() - segmentStart - 2));
}

void clsQeJPEG::WriteSOF(Output &out, int code)
{
    if (m_width > 65535 || m_height > 65535 || m_width < 0 || m_height < 0)
        throw RuntimeError(6, QStringLiteral("Overflow"));
    out.Marker(code);
    out.Word(8 + 3 * ComponentCount());
    out.Byte(m_precision);
    out.Word(m_height);
    out.Word(m_width);
    out.Byte(ComponentCount());
    for (const Component &c : m_components) {
        out.Byte(c.identifier);
        out.Byte(c.H * 16 + c.V);
        out.Byte(c.tableSelector);
    }
}

void clsQeJPEG::WriteDHT(Output &out, qsizetype segmentStart, int table, bool isAC)
{
    const HuffmanTable &t = isAC ? m_acTables.at(size_t(table)) : m_dcTables.at(size_t(table));
    if (out.Position() == segmentStart) {
        out.Marker(0xC4);
        out.Word(0);
    }
    out.Byte(table + (isAC ? 0x10 : 0));
    int symbols = 0;
    for (uint8_t b : t.bits) {
        out.Byte(b);
        symbols += b;
    }
    for (int i = 0; i < symbols; ++i)
        out.Byte(t.huffval.at(size_t(i)));
    out.PatchWord(segmentStart + 2, int(out.Position() - segmentStart - 2));
}
