#pragma once
// Texts kept whole on their way to and from storage: cuts that never split a character as a
// reader sees it (a letter with its marks, an emoji with its modifiers, a flag), removal of the
// units no encoding can store, and UTF-8 decoding that keeps a leading U+FEFF as part of the
// text. Where a text is cut or stored is left to the callers.

#include <QByteArrayView>
#include <QString>

namespace QeText {

// The longest start of text that holds at most maxLength UTF-16 units and ends between two
// grapheme clusters: where the cut would fall inside a cluster (between the halves of a
// surrogate pair, between a letter and its combining marks or vowel signs, inside an emoji
// sequence or a flag) the whole cluster is dropped, never part of it. Lengths still count
// UTF-16 units; only the cut point moves back.
QString LeftWhole(const QString &text, qsizetype maxLength);

// Where that cut falls: the last boundary between grapheme clusters at or before maxLength
// (0 when the first cluster is longer). The boundaries are the Unicode ones (ICU's), whatever
// script stands before them.
qsizetype WholeCut(QStringView text, qsizetype maxLength);

// The length in UTF-16 units of the first character as a reader sees it (0 for an empty text).
qsizetype FirstWholeLength(QStringView text);

// The text without surrogate halves that stand alone (UTF-8 cannot hold them).
QString WithoutLoneSurrogates(const QString &text);
bool HasLoneSurrogate(const QString &text);

// The text as one line of the same length: every control character (a bare CR or line feed,
// a tab, NUL; a line or paragraph separator; a mark that reorders the text around it) shown as
// a space, so that it cannot change how the words around it read.
QString OneLine(QString text);

// A text a peer sent (a server's status, a name from another program, its reply) or a file
// holds (a declared encoding, a line), as a message may show it; every such text a message
// repeats goes through here first: as one line (OneLine), and a text longer than
// kPeerTextLength cut at a whole character and ended with "…", so that no peer fills a message
// or changes how the program's own words around it read.
inline constexpr qsizetype kPeerTextLength = 200;
QString PeerText(const QString &text);

// Bytes a peer wrote in an encoding not yet known (the name an XML declaration gives its
// encoding, read before the encoding is), as a message may show them: as the UTF-8 they are
// where they are UTF-8, each other byte as "\xE9", then cut and cleaned as PeerText does. Only
// the start a message can show is read, so that the cost is the same for bytes of any length.
QString PeerBytes(QByteArrayView bytes);

// UTF-8 bytes as text, exactly: a U+FEFF at the start stays in the text (QString::fromUtf8
// takes it for a byte-order mark and drops it).
QString FromUtf8Exact(const char *data, qsizetype size);

// Bytes in windows-1252, the code page Windows programs (Tally among them) write 8-bit text in,
// as the characters they are, by the code page's own table: Latin-1 but for 0x80-0x9F, where it
// keeps printable signs ("€" at 0x80, the curly quotes, the dashes, "Š", "Œ", "Ÿ"...) rather than
// control characters. Five of those bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) it leaves unassigned:
// bytes holding one are no text, and give the empty text with `fault` saying where ("byte 3
// (0x81) is no character of windows-1252").
QString FromWindows1252(QByteArrayView bytes, QString &fault);
// The byte windows-1252 writes a character as; 0 for a character it has no byte for (and NUL).
char ToWindows1252(char16_t u);

} // namespace QeText
