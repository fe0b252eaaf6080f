#include "platform/QeText.h"

#include <QStringDecoder>
#include <QTextBoundaryFinder>

#include <cstring>

namespace QeText {

QString LeftWhole(const QString &text, qsizetype maxLength)
{
    if (maxLength < 0) { maxLength = 0; }
    if (text.size() <= maxLength) { return text; }
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    clusters.setPosition(maxLength);
    const qsizetype n = clusters.isAtBoundary() ? maxLength : clusters.toPreviousBoundary();
    return text.left(n > 0 ? n : 0);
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

QString FromUtf8Exact(const char *data, qsizetype size)
{
    // Only a text that starts with the three bytes of U+FEFF needs the decoder that keeps it.
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        return decode(QByteArrayView(data, size));
    }
    return QString::fromUtf8(data, size);
}

} // namespace QeText
