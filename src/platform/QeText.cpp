#include "platform/QeText.h"

#include <QStringDecoder>

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace QeText {

namespace {

// ICU's character (extended grapheme cluster) iterator set on a text it does not copy; null
// when ICU cannot give one. One iterator per thread, made once: making one costs far more
// than a cut.
class Clusters {
public:
    explicit Clusters(QStringView text)
    {
        thread_local std::unique_ptr<icu::BreakIterator> shared = [] {
            UErrorCode status = U_ZERO_ERROR;
            std::unique_ptr<icu::BreakIterator> it(
                icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
            if (U_FAILURE(status)) { it.reset(); }
            return it;
        }();
        if (!shared || text.size() > INT_MAX) { return; }
        UErrorCode status = U_ZERO_ERROR;
        utext_openUChars(&m_text, reinterpret_cast<const UChar *>(text.utf16()), int64_t(text.size()), &status);
        if (U_FAILURE(status)) { return; }
        shared->setText(&m_text, status);
        if (U_SUCCESS(status)) { m_it = shared.get(); }
    }
    ~Clusters() { utext_close(&m_text); }
    Clusters(const Clusters &) = delete;
    Clusters &operator=(const Clusters &) = delete;

    icu::BreakIterator *operator->() const { return m_it; }
    explicit operator bool() const { return m_it != nullptr; }

private:
    UText m_text = UTEXT_INITIALIZER;
    icu::BreakIterator *m_it = nullptr;
};

bool splitsPair(QStringView text, qsizetype at)
{
    return at > 0 && at < text.size() && text[at - 1].isHighSurrogate() && text[at].isLowSurrogate();
}

} // namespace

qsizetype WholeCut(QStringView text, qsizetype maxLength)
{
    if (maxLength <= 0) { return 0; }
    if (text.size() <= maxLength) { return text.size(); }
    Clusters clusters(text);
    if (!clusters) {
        // Without ICU at least no half of a surrogate pair is kept.
        return splitsPair(text, maxLength) ? maxLength - 1 : maxLength;
    }
    // ICU takes an offset inside a surrogate pair for the pair's start, and preceding() would
    // then go one cluster too far back.
    const int32_t at = int32_t(splitsPair(text, maxLength) ? maxLength - 1 : maxLength);
    if (clusters->isBoundary(at)) { return at; }
    const int32_t before = clusters->preceding(at);
    return before == icu::BreakIterator::DONE || before < 0 ? 0 : before;
}

qsizetype FirstWholeLength(QStringView text)
{
    if (text.isEmpty()) { return 0; }
    Clusters clusters(text);
    if (!clusters) { return splitsPair(text, 1) ? 2 : 1; }
    clusters->first();
    const int32_t end = clusters->next();
    return end == icu::BreakIterator::DONE || end <= 0 ? text.size() : end;
}

QString LeftWhole(const QString &text, qsizetype maxLength)
{
    if (text.size() <= maxLength) { return text; }
    return text.left(WholeCut(text, maxLength));
}

bool HasLoneSurrogate(const QString &text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate()) { continue; }
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        return true;
    }
    return false;
}

QString WithoutLoneSurrogates(const QString &text)
{
    if (!HasLoneSurrogate(text)) { return text; }
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate()) {
            out.append(c);
        } else if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            out.append(c);
            out.append(text[++i]);
        }
    }
    return out;
}

QString PeerText(const QString &text)
{
    return OneLine(text.size() > kPeerTextLength ? LeftWhole(text, kPeerTextLength) + QChar(0x2026) : text);
}

QString OneLine(QString out)
{
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        const bool reorders = (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F
                           || u == 0x061C;
        const QChar::Category kind = c.category();
        if (reorders || kind == QChar::Other_Control || kind == QChar::Separator_Line || kind == QChar::Separator_Paragraph) {
            c = QLatin1Char(' ');
        }
    }
    return out;
}

namespace {
// The length of the UTF-8 sequence at `at` when it is one whole and well-formed (no longer
// form than the character needs, no surrogate, nothing past U+10FFFF); 0 when it is not.
qsizetype utf8Length(QByteArrayView bytes, qsizetype at)
{
    const uchar lead = uchar(bytes[at]);
    if (lead < 0x80) { return 1; }
    const qsizetype length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || at + length > bytes.size()) { return 0; }
    for (qsizetype k = 1; k < length; ++k) {
        if ((uchar(bytes[at + k]) & 0xC0) != 0x80) { return 0; }
    }
    const uchar second = uchar(bytes[at + 1]);
    const bool tooLongOrOutside = (lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F)
                               || (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F);
    return tooLongOrOutside ? 0 : length;
}
} // namespace

QString PeerBytes(QByteArrayView bytes)
{
    // Past these bytes more than kPeerTextLength characters stand before any sequence the cut
    // could break (four bytes make one character at most), so PeerText cuts before them.
    const qsizetype read = std::min<qsizetype>(bytes.size(), 4 * kPeerTextLength + 8);
    QString shown;
    qsizetype runFrom = 0;
    for (qsizetype at = 0; at < read;) {
        const qsizetype length = utf8Length(bytes.first(read), at);
        if (length > 0) {
            at += length;
            continue;
        }
        shown += FromUtf8Exact(bytes.data() + runFrom, at - runFrom);
        shown += QStringLiteral("\\x") + QString::number(uchar(bytes[at]), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        runFrom = ++at;
    }
    shown += FromUtf8Exact(bytes.data() + runFrom, read - runFrom);
    if (read < bytes.size() && shown.size() <= kPeerTextLength) { shown += QChar(0x2026); }
    return PeerText(shown);
}

QString FromUtf8Exact(const char *data, qsizetype size)
{
    // Only a text that starts with the three bytes of U+FEFF needs the decoder that keeps it.
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return decode(QByteArrayView(data, size));
    }
    return QString::fromUtf8(data, size);
}

namespace {
// What windows-1252 holds at 0x80 + i; 0 where it holds nothing.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
} // namespace

QString FromWindows1252(QByteArrayView bytes, QString &fault)
{
    QString out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar b = uchar(bytes[i]);
        const char16_t u = b >= 0x80 && b <= 0x9F ? kWindows1252High[b - 0x80] : char16_t(b);
        if (u == 0 && b != 0) {
            fault = QStringLiteral("byte %1 (0x%2) is no character of windows-1252").arg(i + 1).arg(QString::number(b, 16).toUpper());
            return QString();
        }
        out[i] = QChar(u);
    }
    return out;
}

char ToWindows1252(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) { return char(u); }
    for (int i = 0; i < 32; ++i) {
        if (kWindows1252High[i] == u) { return char(0x80 + i); }
    }
    return 0;
}

} // namespace QeText
