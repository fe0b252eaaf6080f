#include "platform/QeIniText.h"

#include <QMap>
#include <QStringDecoder>
#include <QStringView>

namespace QeIniText {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isSpecial(char c) { return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\'; }
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
int octValue(char c) { return c >= '0' && c <= '7' ? c - '0' : -1; }

// One logical line from `pos`: its start and length, and where its first "=" outside quotes is
// (-1: none). A line ends at a line break outside quotes, or at a ";" outside quotes that does
// not begin it (a ";" that begins it makes the whole physical line a comment, passed over); a
// "\" takes the character after it, a line break too. Blank lines are passed over. False at the
// end of the text.
bool nextLine(const QByteArray &data, qsizetype &pos, qsizetype &start, qsizetype &length, qsizetype &equals)
{
    const qsizetype size = data.size();
    bool inQuotes = false;
    equals = -1;
    start = pos;
    while (start < size && isSpace(data.at(start)))
        ++start;
    qsizetype i = start;
    while (i < size) {
        char ch = data.at(i);
        if (!isSpecial(ch)) {
            ++i;
            continue;
        }
        ++i;
        if (ch == '=') {
            if (!inQuotes && equals == -1)
                equals = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            if (i < size) {
                const char escaped = data.at(i++);
                if (i < size) {
                    const char next = data.at(i);
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else { // ';'
            if (i == start + 1) {
                while (i < size && (ch = data.at(i)) != '\n' && ch != '\r')
                    ++i;
                while (i < size && isSpace(data.at(i)))
                    ++i;
                start = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    pos = i;
    length = i - start;
    return length > 0;
}

QByteArray trimmed(const QByteArray &bytes)
{
    qsizetype from = 0, to = bytes.size();
    while (from < to && isSpace(bytes.at(from)))
        ++from;
    while (to > from && isSpace(bytes.at(to - 1)))
        --to;
    return bytes.mid(from, to - from);
}

// A key or section name as it stands in the file, read as UTF-8 (a byte order mark at its start
// dropped, as QSettings drops it): "\" is "/", "%XX" and "%UXXXX" a character by its code in hex.
QString unescapedKey(const QByteArray &key)
{
    const QString decoded = QString::fromUtf8(key);
    const qsizetype size = decoded.size();
    QString result;
    result.reserve(size);
    qsizetype i = 0;
    while (i < size) {
        const QChar ch = decoded.at(i);
        if (ch == QLatin1Char('\\')) {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        if (ch != QLatin1Char('%') || i == size - 1) {
            result += ch;
            ++i;
            continue;
        }
        int digits = 2;
        qsizetype first = i + 1;
        if (decoded.at(i + 1) == QLatin1Char('U')) {
            ++first;
            digits = 4;
        }
        if (first + digits > size) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        bool ok = false;
        const ushort code = QStringView(decoded).sliced(first, digits).toUShort(&ok, 16);
        if (!ok) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

QByteArray escapedKey(const QString &key)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray result;
    result.reserve(key.size() * 3 / 2);
    for (const QChar qch : key) {
        const ushort ch = qch.unicode();
        if (ch == '/') {
            result += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_'
                   || ch == '-' || ch == '.') {
            result += char(ch);
        } else if (ch <= 0xFF) {
            result += '%';
            result += hex[ch / 16];
            result += hex[ch % 16];
        } else {
            result += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                result += hex[(ch >> shift) & 0xF];
        }
    }
    return result;
}

void chopTrailingBlanks(QString &s, qsizetype limit)
{
    qsizetype n = s.size();
    while (n > limit && (s.at(n - 1) == QLatin1Char(' ') || s.at(n - 1) == QLatin1Char('\t')))
        --n;
    s.truncate(n);
}

// A value as it stands after "=": blanks before it passed over, trailing blanks not in quotes
// dropped, quotes removed, "\" escapes read (C's, and "\x" hex and "\" octal codes); a "," outside
// quotes makes it a list. Gives the text, and whether it is a list.
QString unescapedValue(const QByteArray &raw, bool *isList)
{
    static const char escapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'},  {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                                      {'v', '\v'}, {'"', '"'},  {'?', '?'},   {'\'', '\''}, {'\\', '\\'}};
    *isList = false;
    // One decoder for the whole value: a character's bytes cut by an escape wait for the rest,
    // and bytes that never complete one give nothing.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString current;
    bool inQuotes = false;
    bool quoted = false;
    qsizetype chopLimit = 0;
    const qsizetype size = raw.size();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < size && (raw.at(i) == ' ' || raw.at(i) == '\t'))
            ++i;
    };
    // A code read after "\x" or "\<octal digit>", as many digits as follow; it takes 16 bits.
    const auto readCode = [&](int base, char16_t code) {
        while (i < size) {
            const int d = base == 16 ? hexValue(raw.at(i)) : octValue(raw.at(i));
            if (d < 0)
                break;
            code = char16_t(code * base + d);
            ++i;
        }
        current += QChar(code);
    };
    skipBlanks();
    chopLimit = current.size();
    while (i < size) {
        const char c = raw.at(i);
        if (c == '\\') {
            ++i;
            // A backslash that ends the value: nothing more is read, and the blanks before it stay.
            if (i >= size) {
                chopLimit = current.size();
                break;
            }
            const char e = raw.at(i++);
            bool known = false;
            for (const auto &pair : escapes) {
                if (e == pair[0]) {
                    current += QLatin1Char(pair[1]);
                    known = true;
                    break;
                }
            }
            if (!known) {
                if (e == 'x') {
                    if (i < size && hexValue(raw.at(i)) >= 0)
                        readCode(16, 0);
                } else if (octValue(e) >= 0) {
                    readCode(8, char16_t(octValue(e)));
                } else if (e == '\n' || e == '\r') {
                    if (i < size) {
                        const char next = raw.at(i);
                        if ((next == '\n' || next == '\r') && next != e)
                            ++i;
                    }
                }
                // Any other character after "\" is dropped.
            }
            chopLimit = current.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipBlanks();
                chopLimit = current.size();
            }
        } else if (c == ',' && !inQuotes) {
            // A list: QSettings gives no text for it.
            *isList = true;
            return QString();
        } else {
            qsizetype j = i + 1;
            while (j < size && raw.at(j) != '\\' && raw.at(j) != '"' && raw.at(j) != ',')
                ++j;
            current += utf8(QByteArrayView(raw.constData() + i, j - i));
            i = j;
        }
    }
    if (!quoted)
        chopTrailingBlanks(current, chopLimit);
    return current;
}

// The text QSettings' value(...).toString() gives for a value read as `s`: "@@" stands for "@",
// "@String(...)" and "@ByteArray(...)" hold texts, and the other "@Kind(...)" forms hold values
// that are no text.
QString textOf(const QString &s)
{
    if (!s.startsWith(QLatin1Char('@')))
        return s;
    if (s.endsWith(QLatin1Char(')'))) {
        if (s.startsWith(QLatin1String("@ByteArray(")))
            return QString::fromUtf8(QStringView(s).sliced(11).chopped(1).toLatin1());
        if (s.startsWith(QLatin1String("@String(")))
            return QStringView(s).sliced(8).chopped(1).toString();
        for (const char *kind : {"@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("}) {
            if (s.startsWith(QLatin1String(kind)))
                return QString();
        }
        if (s == QLatin1String("@Invalid()"))
            return QString();
    }
    if (s.startsWith(QLatin1String("@@")))
        return s.sliced(1);
    return s;
}

// A text as QSettings writes it after "=": "@" doubled at its start (a text holding a NUL as
// "@String(...)"), C's escapes, other control characters as "\x" codes (and a hex digit right
// after one as a code too, so that it is not read as part of it), the rest in UTF-8, and the
// whole in quotes where it holds ";", "," or "=" or begins or ends with a blank.
QByteArray escapedValue(QString text)
{
    if (text.contains(QChar::Null))
        text = QStringLiteral("@String(") + text + QLatin1Char(')');
    else if (text.startsWith(QLatin1Char('@')))
        text.prepend(QLatin1Char('@'));
    QByteArray result;
    result.reserve(text.size() * 3 / 2);
    bool needsQuotes = false;
    bool escapeNextIfHex = false;
    QString plain; // characters waiting to go out in UTF-8
    const auto flush = [&] {
        result += plain.toUtf8();
        plain.clear();
    };
    for (const QChar qch : std::as_const(text)) {
        const ushort ch = qch.unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        if (escapeNextIfHex && ch < 0x80 && hexValue(char(ch)) >= 0) {
            flush();
            result += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfHex = false;
        const char *escape = nullptr;
        switch (ch) {
        case '\0': escape = "\\0"; escapeNextIfHex = true; break;
        case '\a': escape = "\\a"; break;
        case '\b': escape = "\\b"; break;
        case '\f': escape = "\\f"; break;
        case '\n': escape = "\\n"; break;
        case '\r': escape = "\\r"; break;
        case '\t': escape = "\\t"; break;
        case '\v': escape = "\\v"; break;
        case '"': escape = "\\\""; break;
        case '\\': escape = "\\\\"; break;
        default: break;
        }
        if (escape) {
            flush();
            result += escape;
        } else if (ch <= 0x1F) {
            flush();
            result += "\\x" + QByteArray::number(ch, 16);
            escapeNextIfHex = true;
        } else {
            plain += qch;
        }
    }
    flush();
    if (needsQuotes || (!result.isEmpty() && (result.startsWith(' ') || result.endsWith(' ')))) {
        result.prepend('"');
        result += '"';
    }
    return result;
}

// A value as it was read, made to end where its line ends when a line follows it: a value the
// file ended in the middle of a quote, or with a backslash, reads on past its line and would take
// in what now follows, and one that ended in a backslash and a carriage return would take the
// line feed after it as part of that line break. The quote is closed; a last backslash gets an
// "x" after it, and a last escaped carriage return a backslash and an "x", which read as nothing,
// as the end of the file did (neither lets the blanks before it go).
QByteArray closedValue(const QByteArray &raw)
{
    bool inQuotes = false;
    bool escaping = false;
    bool escapedReturnLast = false;
    for (const char c : raw) {
        escapedReturnLast = escaping && c == '\r';
        if (escaping)
            escaping = false;
        else if (c == '\\')
            escaping = true;
        else if (c == '"')
            inQuotes = !inQuotes;
    }
    if (!inQuotes && !escaping && !escapedReturnLast)
        return raw;
    QByteArray closed = raw;
    if (escaping)
        closed += 'x';
    else if (escapedReturnLast)
        closed += "\\x";
    if (inQuotes)
        closed += '"';
    return closed;
}

// The section a key is written under: its first part ("" for a key of one part).
QString sectionOf(const QString &key)
{
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : key.left(slash);
}

bool isUnder(const QString &key, const QString &group)
{
    return key == group || (key.size() > group.size() && key.startsWith(group) && key.at(group.size()) == QLatin1Char('/'));
}

} // namespace

QString NormalKey(const QString &key)
{
    return key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

Document::Document(const QByteArray &data)
{
    // First the sections: the text of each, from the end of its header line to the next header,
    // a section that comes again joined to the first with a line break. A byte order mark at the
    // start is passed over in looking for headers, and stays in the text before the first one.
    QMap<QString, QByteArray> sections; // by name with its "/"; "" for [General]
    QString section;
    qsizetype sectionStart = 0;
    qsizetype pos = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    qsizetype start = 0, length = 0, equals = -1;
    const auto endSection = [&](qsizetype end) {
        QByteArray &text = sections[section];
        if (!text.isEmpty())
            text += '\n';
        text += data.mid(sectionStart, end - sectionStart);
    };
    while (nextLine(data, pos, start, length, equals)) {
        const QByteArray line = data.mid(start, length);
        if (!line.startsWith('['))
            continue;
        endSection(start);
        qsizetype close = line.indexOf(']');
        if (close < 0)
            close = line.size();
        const QByteArray name = trimmed(line.mid(1, close - 1));
        if (name.compare("general", Qt::CaseInsensitive) == 0) {
            section.clear();
        } else {
            section = name.compare("%general", Qt::CaseInsensitive) == 0 ? QString::fromLatin1(name.mid(1))
                                                                            : unescapedKey(name);
            section += QLatin1Char('/');
        }
        sectionStart = pos;
    }
    endSection(data.size());
    // Then the keys of each section, the sections in the order of their names: where two give
    // the same key ("[a]" "b=" and "a\\b=" before any header), the later one holds.
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        const QByteArray &text = it.value();
        pos = 0;
        while (nextLine(text, pos, start, length, equals)) {
            if (equals < 0)
                continue;
            put(it.key() + unescapedKey(trimmed(text.mid(start, equals - start))), text.mid(equals + 1, start + length - equals - 1));
        }
    }
}

void Document::put(const QString &key, const QByteArray &raw)
{
    const auto found = m_index.constFind(key);
    if (found != m_index.constEnd()) {
        m_entries[*found].raw = raw;
        return;
    }
    m_index.insert(key, m_entries.size());
    m_entries.push_back({key, raw});
}

QStringList Document::keys() const
{
    QStringList all;
    all.reserve(qsizetype(m_entries.size()));
    for (const Entry &e : m_entries)
        all << e.key;
    return all;
}

std::optional<QString> Document::value(const QString &key) const
{
    const auto found = m_index.constFind(NormalKey(key));
    if (found == m_index.constEnd())
        return std::nullopt;
    bool isList = false;
    const QString text = unescapedValue(m_entries[*found].raw, &isList);
    return isList ? QString() : textOf(text);
}

bool Document::contains(const QString &keyOrGroup) const
{
    const QString group = NormalKey(keyOrGroup);
    for (const Entry &e : m_entries) {
        if (isUnder(e.key, group))
            return true;
    }
    return false;
}

void Document::setValue(const QString &key, const QString &text) { put(NormalKey(key), escapedValue(text)); }

bool Document::remove(const QString &keyOrGroup)
{
    const QString group = NormalKey(keyOrGroup);
    const auto before = m_entries.size();
    std::erase_if(m_entries, [&group](const Entry &e) { return isUnder(e.key, group); });
    if (m_entries.size() == before)
        return false;
    m_index.clear();
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_index.insert(m_entries[i].key, i);
    return true;
}

QByteArray Document::text() const
{
    QStringList sections;
    QHash<QString, std::vector<size_t>> bySection;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const QString section = sectionOf(m_entries[i].key);
        auto &list = bySection[section];
        if (list.empty())
            sections << section;
        list.push_back(i);
    }
    QByteArray out;
    for (const QString &section : std::as_const(sections)) {
        QByteArray header = escapedKey(section);
        if (header.isEmpty())
            header = "[General]";
        else if (header.compare("general", Qt::CaseInsensitive) == 0)
            header = "[%General]";
        else
            header = '[' + header + ']';
        if (!out.isEmpty())
            out += '\n';
        out += header + '\n';
        const qsizetype skip = section.isEmpty() ? 0 : section.size() + 1;
        for (const size_t i : bySection.value(section)) {
            const Entry &e = m_entries[i];
            out += escapedKey(e.key.mid(skip)) + '=' + closedValue(e.raw) + '\n';
        }
    }
    return out;
}

} // namespace QeIniText
