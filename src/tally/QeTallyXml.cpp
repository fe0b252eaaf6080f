#include "tally/QeTallyXml.h"

#include "platform/QeText.h"

#include <QIODevice>
#include <QStringConverter>

#include <unicode/ucnv.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace QeTallyXml {

namespace {

// How often the reading asks whether to go on: every so many tokens, and at every piece fed.
constexpr qint64 kTokenStride = 64;

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// XML's EncName: a Latin letter, then letters, digits, ".", "_" and "-".
bool isEncodingName(QStringView name)
{
    if (name.isEmpty()) { return false; }
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        if (!letter && (i == 0 || !((c >= u'0' && c <= u'9') || c == u'.' || c == u'_' || c == u'-'))) { return false; }
    }
    return true;
}

// XML's VersionNum: "1." and digits.
bool isVersion(QStringView v)
{
    if (v.size() < 3 || !v.startsWith(u"1.")) { return false; }
    for (QChar c : v.sliced(2)) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) { return false; }
    }
    return true;
}

// The XML declaration a text begins with, read as XML has it: "<?xml" and a blank at the very
// start, then version, encoding and standalone, each after a blank, the last two optional, then
// blanks and "?>".
struct Declaration {
    bool present = false;      // the text begins with "<?xml" and a blank
    bool wellFormed = false;   // and the rest is as above
    qsizetype end = 0;         // just after its "?>" (well-formed only)
    // Its encoding pseudo-attribute, from the name to the closing quote, and the value; from
    // -1 when it names none.
    qsizetype encodingFrom = -1, encodingTo = -1;
    QStringView encoding;
};

Declaration readDeclaration(QStringView t)
{
    Declaration d;
    if (!t.startsWith(u"<?xml") || t.size() < 6 || !isBlank(t[5].unicode())) { return d; }
    d.present = true;
    struct Pair {
        qsizetype from, to;   // the pair, from its name to its closing quote
        QStringView name, value;
    };
    std::vector<Pair> pairs;
    qsizetype i = 5;
    while (true) {
        const qsizetype blanksFrom = i;
        while (i < t.size() && isBlank(t[i].unicode())) { ++i; }
        if (t.sliced(i).startsWith(u"?>")) { break; }
        // Each pseudo-attribute follows a blank.
        if (i == blanksFrom || i >= t.size() || pairs.size() == 3) { return d; }
        const qsizetype nameFrom = i;
        while (i < t.size() && !isBlank(t[i].unicode()) && t[i] != QLatin1Char('=') && t[i] != QLatin1Char('?')) { ++i; }
        const QStringView name = t.sliced(nameFrom, i - nameFrom);
        while (i < t.size() && isBlank(t[i].unicode())) { ++i; }
        if (name.isEmpty() || i >= t.size() || t[i] != QLatin1Char('=')) { return d; }
        ++i;
        while (i < t.size() && isBlank(t[i].unicode())) { ++i; }
        if (i >= t.size() || (t[i] != QLatin1Char('"') && t[i] != QLatin1Char('\''))) { return d; }
        const QChar quote = t[i];
        const qsizetype valueFrom = ++i;
        while (i < t.size() && t[i] != quote) { ++i; }
        if (i >= t.size()) { return d; }
        pairs.push_back({nameFrom, i + 1, name, t.sliced(valueFrom, i - valueFrom)});
        ++i;
    }
    size_t k = 0;
    if (pairs.empty() || pairs[0].name != QLatin1String("version") || !isVersion(pairs[0].value)) { return d; }
    ++k;
    Declaration out = d;
    if (k < pairs.size() && pairs[k].name == QLatin1String("encoding")) {
        if (!isEncodingName(pairs[k].value)) { return d; }
        out.encodingFrom = pairs[k].from;
        out.encodingTo = pairs[k].to;
        out.encoding = pairs[k].value;
        ++k;
    }
    if (k < pairs.size() && pairs[k].name == QLatin1String("standalone")) {
        if (pairs[k].value != QLatin1String("yes") && pairs[k].value != QLatin1String("no")) { return d; }
        ++k;
    }
    if (k != pairs.size()) { return d; }
    out.wellFormed = true;
    out.end = i + 2;
    return out;
}

// The encoding of a declaration at the start of the text is blanked out where it stands (blanks
// are allowed there, and every later character keeps its line and column): the text was decoded
// before it came, and an encoding left to the reader would make it decode the rest anew. A
// declaration of any other shape could carry an encoding the reader would take: it is a fault,
// told before anything is read. Returns the fault, empty when there is none.
QString settleDeclaration(QString &text)
{
    const Declaration d = readDeclaration(text);
    if (!d.present) { return QString(); }
    if (!d.wellFormed) { return QStringLiteral("The XML declaration is not well-formed."); }
    for (qsizetype at = d.encodingFrom; at >= 0 && at < d.encodingTo; ++at) { text[at] = QLatin1Char(' '); }
    return QString();
}

// The piece as UTF-8. A half of a surrogate pair standing alone is no character: it goes as a
// byte that no UTF-8 text holds, so that the reader finds the text at fault there, rather than
// as the "?" that Qt's conversion would put in its place.
void appendUtf8(QByteArray &out, QStringView piece)
{
    if (piece.isValidUtf16()) {
        out += piece.toUtf8();
        return;
    }
    qsizetype from = 0;
    for (qsizetype i = 0; i < piece.size(); ++i) {
        const char16_t c = piece[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < piece.size() && QChar::isLowSurrogate(piece[i + 1].unicode())) {
            ++i;
        } else if (QChar::isSurrogate(c)) {
            out += piece.sliced(from, i - from).toUtf8();
            out += '\xFF';
            from = i + 1;
        }
    }
    out += piece.sliced(from).toUtf8();
}

struct ConverterClose {
    void operator()(UConverter *c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

// ICU's converter for an encoding name, set to stop at the first byte that is no character
// (rather than put U+FFFD in its place); null when ICU knows no encoding by that name.
Converter converterFor(const QString &name)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter c(ucnv_open(name.toLatin1().constData(), &status));
    if (U_FAILURE(status) || !c) { return nullptr; }
    status = U_ZERO_ERROR;
    ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    return U_FAILURE(status) ? nullptr : std::move(c);
}

// The encodings a Tally text is read in: those Tally writes and every XML processor reads, each
// by its own name and by the names XML processors take for it. Those are the names and aliases
// registered for it (IANA's character-set registry) that XML allows as a name (a letter first,
// then letters, digits, ".", "_" and "-"), and a few spellings libxml2 and iconv read ("UTF8",
// "ISO-Latin-1", "ISO8859-1", "ASCII", "cp1252"); case does not matter. No other name is read,
// not even one that ICU keeps for the same encoding ("8859_1", "ISO-8859-1:1987", "646", "819",
// "UCS-2"): no XML processor would read the text by it. `icu` is the name its converter opens.
struct ReadEncoding {
    const char *icu;
    const char *names[12];   // the rest null
};

const ReadEncoding kReadEncodings[] = {
    {"UTF-8", {"UTF-8", "UTF8", "csUTF8"}},
    {"UTF-16", {"UTF-16", "UTF16", "csUTF16"}},
    {"UTF-16LE", {"UTF-16LE", "csUTF16LE"}},
    {"UTF-16BE", {"UTF-16BE", "csUTF16BE"}},
    {"ISO-8859-1",
     {"ISO-8859-1", "ISO_8859-1", "ISO8859-1", "ISO-Latin-1", "iso-ir-100", "latin1", "l1", "IBM819", "CP819", "csISOLatin1"}},
    {"windows-1252", {"windows-1252", "cswindows1252", "cp1252"}},
    {"US-ASCII",
     {"US-ASCII", "ASCII", "us", "ISO646-US", "iso-ir-6", "ANSI_X3.4-1968", "ANSI_X3.4-1986", "IBM367", "cp367", "csASCII"}},
};

// The same name in ASCII's letter case only, as XML processors compare encoding names: no
// other letter stands for one of A-Z ("ſ" is no "s", the Kelvin sign no "K").
bool sameNameAsciiCase(QStringView name, const char *known)
{
    const qsizetype n = qsizetype(std::strlen(known));
    if (name.size() != n) { return false; }
    for (qsizetype i = 0; i < n; ++i) {
        char16_t c = name[i].unicode();
        char16_t k = char16_t(uchar(known[i]));
        if (c >= u'A' && c <= u'Z') { c = char16_t(c + (u'a' - u'A')); }
        if (k >= u'A' && k <= u'Z') { k = char16_t(k + (u'a' - u'A')); }
        if (c != k) { return false; }
    }
    return true;
}

// The encoding read by that name; null when no encoding is read by it.
const ReadEncoding *readEncoding(QStringView name)
{
    for (const ReadEncoding &e : kReadEncodings) {
        for (const char *n : e.names) {
            if (n && sameNameAsciiCase(name, n)) { return &e; }
        }
    }
    return nullptr;
}

// A name or a declaration the text carries, as a message repeats it: between quotes, cut to
// the length a message gives a peer's text.
QString quoted(const QString &peerText) { return QLatin1Char('"') + QeText::PeerText(peerText) + QLatin1Char('"'); }

// "0xE2 0x82".
QString hexBytes(const char *bytes, int n)
{
    QString out;
    for (int i = 0; i < n; ++i) {
        if (i > 0) { out += QLatin1Char(' '); }
        out += QStringLiteral("0x") + QString::number(uchar(bytes[i]), 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }
    return out;
}

// The bytes as the characters they are in the encoding, every one of them: the first that is
// none (no character of the encoding, or one cut short at the end) stops the decoding, and
// `fault` says which it is and where it stands (`skipped` bytes stand before `data`).
QString decodeExactly(UConverter *converter, QByteArrayView data, qsizetype skipped, const QString &encoding, QString &fault)
{
    QString out;
    // As many UTF-16 units as the bytes can make: one a byte at most, one each two bytes for an
    // encoding whose characters take two bytes or more (UTF-16, UTF-32); more grows the text.
    out.resize(data.size() / qBound(1, int(ucnv_getMinCharSize(converter)), 2) + 16);
    const char *source = data.data();
    const char *const sourceEnd = source + data.size();
    qsizetype written = 0;
    UErrorCode status = U_ZERO_ERROR;
    while (true) {
        UChar *const start = reinterpret_cast<UChar *>(out.data()) + written;
        UChar *target = start;
        ucnv_toUnicode(converter, &target, reinterpret_cast<UChar *>(out.data()) + out.size(), &source, sourceEnd, nullptr, true,
                       &status);
        written += target - start;
        if (status != U_BUFFER_OVERFLOW_ERROR) { break; }
        status = U_ZERO_ERROR;
        out.resize(out.size() * 2);
    }
    out.truncate(written);
    if (U_SUCCESS(status)) { return out; }
    char bad[32];
    int8_t badLength = sizeof bad;
    UErrorCode ignored = U_ZERO_ERROR;
    ucnv_getInvalidChars(converter, bad, &badLength, &ignored);
    if (U_FAILURE(ignored)) { badLength = 0; }
    const qsizetype at = skipped + (source - data.data()) - badLength + 1;
    if (status == U_TRUNCATED_CHAR_FOUND) {
        fault = QStringLiteral("it ends inside a character of %1 (its last %2 %3)")
                    .arg(encoding, badLength == 1 ? QStringLiteral("byte") : QStringLiteral("bytes"), hexBytes(bad, badLength));
    } else if (badLength > 1) {
        fault = QStringLiteral("bytes %1 to %2 (%3) are no character of %4")
                    .arg(at)
                    .arg(at + badLength - 1)
                    .arg(hexBytes(bad, badLength), encoding);
    } else {
        fault = QStringLiteral("byte %1 (%2) is no character of %3").arg(at).arg(hexBytes(bad, badLength), encoding);
    }
    return QString();
}

// The bytes a code page assigns no character to, though ICU decodes them as control
// characters: windows-1252 leaves 0x81, 0x8D, 0x8F, 0x90 and 0x9D unassigned.
QByteArrayView unassignedBytes(const ReadEncoding &encoding)
{
    return std::strcmp(encoding.icu, "windows-1252") == 0 ? QByteArrayView("\x81\x8D\x8F\x90\x9D") : QByteArrayView();
}

// What a declaration at the start of a text says of the encoding: the name it gives, or that
// it speaks of an encoding whose name cannot be read from it.
struct NamedEncoding {
    QStringView name;          // empty when it names none
    bool unreadable = false;   // it speaks of an encoding, but its name cannot be read
};

// Whether the quote at `open` begins the value of an encoding pseudo-attribute: "encoding",
// blanks, "=" and blanks stand before it.
bool opensEncodingValue(QStringView head, qsizetype open)
{
    qsizetype i = open;
    while (i > 0 && isBlank(head[i - 1].unicode())) { --i; }
    if (i == 0 || head[i - 1] != QLatin1Char('=')) { return false; }
    --i;
    while (i > 0 && isBlank(head[i - 1].unicode())) { --i; }
    return i >= 8 && head.sliced(i - 8, 8) == QLatin1String("encoding");
}

// The encoding a declaration of another shape than XML's names ("<?xml" and a blank, up to the
// first ">"). Its quoted values are read in turn, each from its quote to the next quote: no
// value of a declaration holds a quote, so a value opened by one quote and closed by the other
// (or never closed) means the quotes do not match, and no later value can be told from the
// text around it. The value of the first "encoding =" read so is the name, taken as it stands
// (a name that XML does not allow is refused by that name, never read as another encoding).
// A declaration that speaks of an encoding (says "encoding") whose name is not read so, or is
// empty, names it unreadably.
NamedEncoding looseEncoding(QStringView head)
{
    const auto nextQuote = [head](qsizetype from) {
        for (qsizetype i = from; i < head.size(); ++i) {
            if (head[i] == QLatin1Char('"') || head[i] == QLatin1Char('\'')) { return i; }
        }
        return qsizetype(-1);
    };
    const bool speaksOfEncoding = head.contains(u"encoding");
    for (qsizetype open = nextQuote(5); open >= 0;) {
        const qsizetype close = nextQuote(open + 1);
        if (close < 0 || head[close] != head[open]) { return {QStringView(), speaksOfEncoding}; }
        if (opensEncodingValue(head, open)) {
            const QStringView name = head.sliced(open + 1, close - open - 1);
            return {name, name.isEmpty()};
        }
        open = nextQuote(close + 1);
    }
    return {QStringView(), speaksOfEncoding};
}

// The encoding a declaration at the start of the text names, read however the declaration is
// shaped (a faulty shape is the XML reader's to find): a view into `head`.
NamedEncoding declaredEncoding(QStringView head)
{
    const Declaration declaration = readDeclaration(head);
    if (declaration.wellFormed) { return {declaration.encoding, false}; }
    return declaration.present ? looseEncoding(head) : NamedEncoding();
}

// The fault of a declaration that speaks of an encoding whose name cannot be read from it: the
// text's encoding is then not known, and no other is guessed in its place. `shown` is the
// declaration as the message shows it.
QString unreadDeclarationFault(const QString &shown)
{
    return QStringLiteral("it begins with an XML declaration that could not be read (%1), so the encoding it names is not known")
        .arg(shown);
}

QString notReadFault(const QString &shownName)
{
    return QStringLiteral("it declares the encoding %1, which the program does not read").arg(shownName);
}

// An 8-bit text: UTF-8, unless its declaration names another encoding. The declaration is read
// as the ASCII that every such encoding writes it in: each byte as the one character of
// Latin-1, so that a place in it is a place in the bytes. A name or declaration a fault repeats
// is shown as it was written, from its bytes (QeText::PeerBytes): a name with letters past
// ASCII names no encoding the program reads, and reads in the message as it does in the text.
QString decode8Bit(const QByteArray &bytes, QString &fault)
{
    QString head;
    if (bytes.startsWith("<?xml")) {
        const qsizetype close = bytes.indexOf('>');
        if (close > 0) { head = QString::fromLatin1(bytes.first(close + 1)); }
    }
    const auto written = [&bytes, &head](QStringView part) {
        return QLatin1Char('"') + QeText::PeerBytes(QByteArrayView(bytes).sliced(part.data() - head.constData(), part.size()))
             + QLatin1Char('"');
    };
    const NamedEncoding naming = declaredEncoding(head);
    if (naming.unreadable) {
        fault = unreadDeclarationFault(written(head));
        return QString();
    }
    const bool declared = !naming.name.isEmpty();
    const QString name = declared ? naming.name.toString() : QStringLiteral("UTF-8");
    const ReadEncoding *encoding = readEncoding(name);
    const Converter converter = encoding ? converterFor(QString::fromLatin1(encoding->icu)) : nullptr;
    if (!converter) {
        fault = notReadFault(declared ? written(naming.name) : quoted(name));
        return QString();
    }
    if (declared) {
        // Decoded as it says, the declaration reads as it stands, or the text is not in that
        // encoding (UTF-16 named in an 8-bit text). A declaration of another shape is compared
        // where it is ASCII; its fault is the XML reader's.
        const Declaration declaration = readDeclaration(head);
        qsizetype end = declaration.wellFormed ? declaration.end : head.size();
        for (qsizetype at = 0; at < end; ++at) {
            if (head[at].unicode() > 0x7F) { end = at; }
        }
        QString ignored;
        const QByteArrayView declarationBytes = QByteArrayView(bytes).first(end);
        if (decodeExactly(converter.get(), declarationBytes, 0, name, ignored) != QStringView(head).first(end)) {
            fault = QStringLiteral("it declares the encoding %1 but is not written in it").arg(quoted(name));
            return QString();
        }
        ucnv_reset(converter.get());
    }
    const QByteArrayView unassigned = unassignedBytes(*encoding);
    for (qsizetype at = 0; !unassigned.isEmpty() && at < bytes.size(); ++at) {
        if (unassigned.contains(bytes[at])) {
            fault = QStringLiteral("byte %1 (%2) is no character of %3").arg(at + 1).arg(hexBytes(bytes.constData() + at, 1), name);
            return QString();
        }
    }
    return decodeExactly(converter.get(), bytes, 0, name, fault);
}

// A text in a Unicode form known by its byte-order mark (`mark` bytes long) or its zeros.
QString decodeUnicode(const QByteArray &bytes, QStringConverter::Encoding form, qsizetype mark, QString &fault)
{
    const char *formName = nullptr;
    switch (form) {
    case QStringConverter::Utf8: formName = "UTF-8"; break;
    case QStringConverter::Utf16LE: formName = "UTF-16LE"; break;
    case QStringConverter::Utf16BE: formName = "UTF-16BE"; break;
    case QStringConverter::Utf32LE: formName = "UTF-32LE"; break;
    case QStringConverter::Utf32BE: formName = "UTF-32BE"; break;
    default: formName = "UTF-8"; break;
    }
    const QString encoding = QString::fromLatin1(formName);
    // Neither Tally nor every XML processor writes or reads UTF-32.
    if (!readEncoding(encoding)) {
        fault = QStringLiteral("it is written in %1, which the program does not read").arg(encoding);
        return QString();
    }
    // The mark is taken off here; a second one stays, as the character it then is.
    QString text = decodeExactly(converterFor(encoding).get(), QByteArrayView(bytes).sliced(mark), mark, encoding, fault);
    if (!fault.isEmpty()) { return QString(); }
    // A declaration may name the form, with or without its byte order, and no other encoding.
    const QStringView head = QStringView(text).first(text.indexOf(QLatin1Char('>')) + 1);
    const NamedEncoding naming = declaredEncoding(head);
    if (naming.unreadable) {
        fault = unreadDeclarationFault(quoted(head.toString()));
        return QString();
    }
    const QString declared = naming.name.toString();
    if (!declared.isEmpty()) {
        const ReadEncoding *named = readEncoding(declared);
        if (!named) {
            fault = notReadFault(quoted(declared));
            return QString();
        }
        // "UTF-16" names both byte orders.
        const QLatin1String icu(named->icu);
        if (icu != encoding && icu != encoding.left(6)) {
            fault = QStringLiteral("it declares the encoding %1 but is written in %2").arg(quoted(declared), encoding);
            return QString();
        }
    }
    return text;
}

// The encoding XML tells by a text's first four bytes where the program reads none: UCS-4 in
// the byte orders 2143 and 3412 (their "<" or their mark), and EBCDIC ("<?xm" in EBCDIC, its
// declaration in EBCDIC too; code page 037 stands for every EBCDIC page in the few characters
// a declaration holds). Empty for any other start; the fault names the encoding, and the one
// an EBCDIC declaration names.
QString unreadForm(const QByteArray &bytes)
{
    if (bytes.size() < 4) { return QString(); }
    const QByteArrayView first = QByteArrayView(bytes).first(4);
    const auto written = [](const QString &form) {
        return QStringLiteral("it is written in %1, which the program does not read").arg(form);
    };
    if (first == QByteArrayView("\0\0\x3C\0", 4) || first == QByteArrayView("\0\0\xFF\xFE", 4)) {
        return written(QStringLiteral("UCS-4 (byte order 2143)"));
    }
    if (first == QByteArrayView("\0\x3C\0\0", 4) || first == QByteArrayView("\xFE\xFF\0\0", 4)) {
        return written(QStringLiteral("UCS-4 (byte order 3412)"));
    }
    if (first != QByteArrayView("\x4C\x6F\xA7\x94", 4)) { return QString(); }
    QString name;
    if (const Converter ebcdic = converterFor(QStringLiteral("ibm-37"))) {
        const qsizetype close = bytes.indexOf('\x6E');   // ">"
        QString ignored;
        const QString head = close > 0 ? decodeExactly(ebcdic.get(), QByteArrayView(bytes).first(close + 1), 0, QString(), ignored)
                                       : QString();
        name = declaredEncoding(head).name.toString();
    }
    return name.isEmpty() ? written(QStringLiteral("EBCDIC"))
                          : QStringLiteral("it is written in EBCDIC, its declaration naming the encoding %1, which the program "
                                           "does not read")
                                .arg(quoted(name));
}

} // namespace

Decoded Decode(const QByteArray &bytes)
{
    Decoded out;
    if (bytes.isEmpty()) { return out; }
    out.fault = unreadForm(bytes);
    if (!out.fault.isEmpty()) { return out; }
    // The Unicode form the bytes are in by a byte-order mark, or by the zeros of UTF-32 or UTF-16
    // (an XML text begins with "<" or a blank, which UTF-32 writes with three zeros beside it,
    // UTF-16 with one), if any.
    std::optional<QStringConverter::Encoding> form = QStringConverter::encodingForData(bytes);
    qsizetype mark = 0;
    if (form) {
        mark = *form == QStringConverter::Utf8 ? 3 : *form == QStringConverter::Utf16LE || *form == QStringConverter::Utf16BE ? 2 : 4;
    } else if (bytes.size() >= 4 && bytes[0] != '\0' && bytes[1] == '\0' && bytes[2] == '\0' && bytes[3] == '\0') {
        form = QStringConverter::Utf32LE;
    } else if (bytes.size() >= 4 && bytes[0] == '\0' && bytes[1] == '\0' && bytes[2] == '\0' && bytes[3] != '\0') {
        form = QStringConverter::Utf32BE;
    } else if (bytes.size() >= 2 && (bytes[0] == '\0') != (bytes[1] == '\0')) {
        form = bytes[0] == '\0' ? QStringConverter::Utf16BE : QStringConverter::Utf16LE;
    }
    QString text = form ? decodeUnicode(bytes, *form, mark, out.fault) : decode8Bit(bytes, out.fault);
    if (!out.fault.isEmpty()) { return out; }
    // Whatever the road, a half of a surrogate pair standing alone is no character: the
    // decoders above stop at one, and one that let it through would still not make the text
    // exact.
    if (!QStringView(text).isValidUtf16()) {
        out.fault = QStringLiteral("it holds half of a surrogate pair standing alone");
        return out;
    }
    out.text = std::move(text);
    return out;
}

QString StopText(Stop stop, Source source)
{
    const bool reply = source == Source::TallyReply;
    const QString what = reply ? QStringLiteral("Tally's reply") : QStringLiteral("The file");
    const QString tally = reply ? QStringLiteral("Tally") : QStringLiteral("a Tally master file");
    const QString tail = reply ? QStringLiteral(", so it was not read. Check that the server and port boxes name Tally.")
                               : QStringLiteral(", so it was not read.");
    switch (stop) {
    case Stop::TooDeep:
        return what + QStringLiteral(" nests its elements more than %1 deep, far deeper than %2 ever does").arg(kMaxDepth).arg(tally)
             + tail;
    case Stop::TooManyAttributes:
        return what + QStringLiteral(" has an element with more than %1 attributes, far more than %2 ever has").arg(kMaxAttributes).arg(tally)
             + tail;
    case Stop::InternalSubset:
        return what + QStringLiteral(" has a document type declaration with an internal subset (\"[...]\"), the part where a text "
                                     "declares entities and attributes of its own, which %1 never has")
                          .arg(tally)
             + tail;
    case Stop::ExternalDefinition:
        return what + QStringLiteral(" names a document type definition outside itself (SYSTEM or PUBLIC), which %1 never does")
                          .arg(tally)
             + tail;
    case Stop::None:
    case Stop::Cancelled:
        break;
    }
    return QString();
}

// The XML reader's source: the text, a piece at a time, as UTF-8. Each piece is scanned before
// it is handed over; a bound passed, or a cancel, ends the text there for the XML reader (which
// then finds it cut short: the Reader tells the stop instead).
class Reader::Feed final : public QIODevice {
public:
    Feed(const QString &text, Reader &reader) : m_text(text), m_reader(reader) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }

    // The characters handed over so far.
    qsizetype fed() const { return m_at; }

    bool isSequential() const override { return true; }
    bool atEnd() const override
    {
        return m_sent == m_pending.size() && (m_at >= m_text.size() || m_reader.m_stop != Stop::None);
    }
    qint64 bytesAvailable() const override { return (atEnd() ? 0 : 1) + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_sent == m_pending.size() && !nextPiece()) { return 0; }
        const qint64 n = qMin<qint64>(maxSize, m_pending.size() - m_sent);
        std::memcpy(data, m_pending.constData() + m_sent, size_t(n));
        m_sent += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    enum class Scan {
        Text,               // between tags
        Open,               // just after a "<"
        StartTag,           // inside a start tag, counting its attributes
        Skip,               // inside a comment, CDATA section, processing instruction, end tag
                            // or other declaration, looking for the text that ends it
        DoctypeName,        // after "<!DOCTYPE", up to the end of the document type's name
        AfterDoctypeName,   // after the name: only blanks may come before the ">"
    };

    bool nextPiece();
    Stop scanTo(qsizetype limit);
    void skipTo(qsizetype from, QStringView end)
    {
        m_scanned = from;
        m_end = end;
        m_scan = Scan::Skip;
    }

    const QString &m_text;       // the reader's
    Reader &m_reader;
    qsizetype m_at = 0;          // the text before this has been handed over
    QByteArray m_pending;        // the piece being handed over
    qsizetype m_sent = 0;        // its bytes handed over so far

    // The scan: everything before m_scanned has been looked at.
    qsizetype m_scanned = 0;
    Scan m_scan = Scan::Text;
    QStringView m_end;           // what ends the part skipped
    char16_t m_quote = 0;        // the quote of the attribute value the scan is inside, if any
    int m_attributes = 0;        // the attributes of the start tag so far
    bool m_nameSeen = false;     // the document type's name has begun
};

bool Reader::Feed::nextPiece()
{
    m_pending.clear();
    m_sent = 0;
    if (m_reader.m_stop != Stop::None || m_at >= m_text.size()) { return false; }
    if (!m_reader.keepWaiting()) {
        m_reader.m_stop = Stop::Cancelled;
        return false;
    }
    qsizetype end = qMin(m_text.size(), m_at + kPiece);
    if (end < m_text.size() && QChar::isHighSurrogate(m_text.at(end - 1).unicode())) { --end; }
    const Stop stop = scanTo(end);
    if (stop != Stop::None) {
        m_reader.m_stop = stop;
        return false;
    }
    // A byte-order mark of the feed's own goes first: the XML reader takes UTF-8 from it,
    // whatever the first characters look like in another encoding (a "<" and a NUL read as
    // UTF-16), and drops it, so that a mark the text begins with is a character to it.
    m_pending = m_at == 0 ? QByteArrayLiteral("\xEF\xBB\xBF") : QByteArray();
    appendUtf8(m_pending, QStringView(m_text).sliced(m_at, end - m_at));
    m_at = end;
    return true;
}

// Every "=" outside the quoted values between a start tag's "<" and its ">" is one attribute of
// a well-formed tag; a tag the XML reader will find faulty may count more, never fewer than the
// attributes the reader compares before it finds the fault. A "<" that opens a comment, a CDATA
// section, a processing instruction, an end tag or a declaration is skipped to its end, as the
// XML reader skips it. A document type declaration may hold its name and nothing more: an
// internal subset ("[...]") would declare entities and default attributes that multiply the
// text, and an external identifier names a definition that is never read.
//
// The scan stops at the limit, except that a few characters past it are looked at where a tag
// or the text that ends a skipped part begins before the limit and goes on after it.
Stop Reader::Feed::scanTo(qsizetype limit)
{
    const QStringView text(m_text);
    const qsizetype n = text.size();
    qsizetype &at = m_scanned;
    while (at < limit) {
        switch (m_scan) {
        case Scan::Text: {
            const qsizetype lt = text.sliced(at, limit - at).indexOf(QLatin1Char('<'));
            if (lt < 0) {
                at = limit;
            } else {
                at += lt + 1;
                m_scan = Scan::Open;
            }
            break;
        }
        case Scan::Open: {
            const char16_t c = text[at].unicode();
            if (c == u'!') {
                const QStringView rest = text.sliced(at);
                if (rest.startsWith(u"!--")) {
                    skipTo(at + 3, u"-->");
                } else if (rest.startsWith(u"![CDATA[")) {
                    skipTo(at + 8, u"]]>");
                } else if (rest.startsWith(u"!DOCTYPE")) {
                    at += 8;
                    m_scan = Scan::DoctypeName;
                    m_nameSeen = false;
                } else {
                    skipTo(at + 1, u">");
                }
            } else if (c == u'?') {
                skipTo(at + 1, u"?>");
            } else if (c == u'/') {
                skipTo(at + 1, u">");
            } else {
                m_scan = Scan::StartTag;
                m_quote = 0;
                m_attributes = 0;
            }
            break;
        }
        case Scan::Skip: {
            // A terminator that begins before the limit is found also where it ends after it.
            const qsizetype searchEnd = qMin(n, limit + m_end.size() - 1);
            const qsizetype found = text.sliced(at, searchEnd - at).indexOf(m_end);
            if (found < 0) {
                at = limit;
            } else {
                at += found + m_end.size();
                m_scan = Scan::Text;
            }
            break;
        }
        case Scan::StartTag:
            while (at < limit && m_scan == Scan::StartTag) {
                if (m_quote) {
                    const qsizetype close = text.sliced(at, limit - at).indexOf(QChar(m_quote));
                    if (close < 0) {
                        at = limit;
                    } else {
                        at += close + 1;
                        m_quote = 0;
                    }
                    continue;
                }
                const char16_t c = text[at].unicode();
                if (c == u'"' || c == u'\'') {
                    m_quote = c;
                } else if (c == u'=') {
                    if (++m_attributes > kMaxAttributes) { return Stop::TooManyAttributes; }
                } else if (c == u'>') {
                    m_scan = Scan::Text;
                } else if (c == u'<') {
                    // A faulty tag: the XML reader stops here; the next tag starts the count anew.
                    m_scan = Scan::Text;
                    break;
                }
                ++at;
            }
            break;
        case Scan::DoctypeName:
        case Scan::AfterDoctypeName:
            for (; at < limit; ++at) {
                const char16_t c = text[at].unicode();
                if (c == u'[') { return Stop::InternalSubset; }
                if (c == u'>') {
                    ++at;
                    m_scan = Scan::Text;
                    break;
                }
                const bool blank = isBlank(c);
                if (m_scan == Scan::AfterDoctypeName) {
                    if (!blank) { return Stop::ExternalDefinition; }
                } else if (!blank) {
                    m_nameSeen = true;
                } else if (m_nameSeen) {
                    m_scan = Scan::AfterDoctypeName;
                }
            }
            break;
        }
    }
    return Stop::None;
}

Reader::Reader(QString text, std::function<bool()> keepWaiting, int askEveryMs)
    : m_text(std::move(text)),
      m_keepWaiting(std::move(keepWaiting)),
      m_askEveryMs(askEveryMs),
      m_feed(std::make_unique<Feed>(m_text, *this)),
      m_xml(m_feed.get())
{
    m_xml.setNamespaceProcessing(false);
    // Before anything is fed: the feed reads the text settled.
    const QString fault = settleDeclaration(m_text);
    if (!fault.isEmpty()) { m_xml.raiseError(fault); }
}

Reader::~Reader() = default;

qint64 Reader::CharactersFed() const { return m_feed->fed(); }

bool Reader::keepWaiting()
{
    if (!m_keepWaiting) { return true; }
    if (m_sinceAsked.isValid() && m_sinceAsked.elapsed() < m_askEveryMs) { return true; }
    const bool go = m_keepWaiting();
    m_sinceAsked.start();
    return go;
}

QXmlStreamReader::TokenType Reader::readNext()
{
    if (m_stop != Stop::None) { return QXmlStreamReader::Invalid; }
    if (++m_tokens % kTokenStride == 0 && !keepWaiting()) {
        m_stop = Stop::Cancelled;
        return QXmlStreamReader::Invalid;
    }
    const QXmlStreamReader::TokenType token = m_xml.readNext();
    // The feed stopped: the XML reader met the end of what it was given.
    if (m_stop != Stop::None) { return QXmlStreamReader::Invalid; }
    if (token == QXmlStreamReader::StartElement && ++m_depth > kMaxDepth) {
        m_stop = Stop::TooDeep;
        return QXmlStreamReader::Invalid;
    }
    if (token == QXmlStreamReader::EndElement) { --m_depth; }
    return token;
}

} // namespace QeTallyXml
