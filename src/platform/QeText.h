#pragma once
// Texts kept whole on their way to and from storage: cuts that never split a character made of
// two UTF-16 units, removal of the units no encoding can store, and UTF-8 decoding that keeps a
// leading U+FEFF as part of the text. Where a text is cut or stored is left to the callers.

#include <QString>

namespace QeText {

// The first maxLength UTF-16 units of text, one fewer when the cut would fall between the two
// halves of a surrogate pair (the whole character is dropped, never half of it).
QString LeftWhole(const QString &text, qsizetype maxLength);

// The text without surrogate halves that stand alone (UTF-8 cannot hold them).
QString WithoutLoneSurrogates(const QString &text);
bool HasLoneSurrogate(const QString &text);

// UTF-8 bytes as text, exactly: a U+FEFF at the start stays in the text (QString::fromUtf8
// takes it for a byte-order mark and drops it).
QString FromUtf8Exact(const char *data, qsizetype size);

} // namespace QeText
