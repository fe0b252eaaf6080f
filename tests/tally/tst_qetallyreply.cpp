// Reading Tally's replies without a server or a window: which name a company list gives, when it
// gives none, what an import's answer says, that the reader reads the very characters decoded
// (no declaration or mark makes it decode anew), the bounds a reply is read within, that the work
// of reading grows with the reply's length whatever its shape, and that a watching window is
// asked before every piece read, also while one long token is read.
#include "tally/QeTallyReply.h"

#include <QtTest>

#include <cstring>

using QeTallyXml::Stop;

Q_DECLARE_METATYPE(QeTallyXml::Stop)

namespace {

QString listOf(const QString &name)
{
    return QStringLiteral("<COMPANYNAME.LIST><COMPANYNAME>%1</COMPANYNAME></COMPANYNAME.LIST>").arg(name);
}

QString envelope(const QString &body) { return QStringLiteral("<ENVELOPE><BODY><DATA>") + body + QStringLiteral("</DATA></BODY></ENVELOPE>"); }

// " a0='' a1='' ...": count attributes of distinct names.
QString attributes(int count)
{
    QString out;
    for (int i = 0; i < count; ++i) { out += QStringLiteral(" a%1=''").arg(i); }
    return out;
}

// The company inside `depth` elements in all, counting the list and the name themselves.
QString companyAtDepth(int depth)
{
    const int around = depth - 2;
    return QStringLiteral("<D>").repeated(around) + listOf("Deep Traders") + QStringLiteral("</D>").repeated(around);
}

enum Shape { SideBySide, Towers, NameOfPieces, ManyAtTheAttributeBound, DeepPastTheBound, OneWideElement };

// A reply of the shape with about n elements (or attributes), the company at its end.
QString shaped(Shape shape, int n)
{
    const QString list = listOf("Acme");
    switch (shape) {
    case SideBySide: return envelope(QStringLiteral("<D>x</D>").repeated(n) + list);
    case Towers: {
        // Elements nested 200 deep, tower after tower.
        const QString tower = QStringLiteral("<D>").repeated(200) + QStringLiteral("</D>").repeated(200);
        return envelope(tower.repeated(n / 200) + list);
    }
    case NameOfPieces:
        // The name's text comes in 2n pieces, text and CDATA sections by turns.
        return envelope(QStringLiteral("<COMPANYNAME.LIST><COMPANYNAME>") + QStringLiteral("a<![CDATA[b]]>").repeated(n)
                        + QStringLiteral("</COMPANYNAME></COMPANYNAME.LIST>"));
    case ManyAtTheAttributeBound: {
        const QString tag = QStringLiteral("<E") + attributes(QeTallyXml::kMaxAttributes) + QStringLiteral("/>");
        return envelope(tag.repeated(n / QeTallyXml::kMaxAttributes) + list);
    }
    case DeepPastTheBound: return QStringLiteral("<D>").repeated(n) + list + QStringLiteral("</D>").repeated(n);
    case OneWideElement: return QStringLiteral("<ENVELOPE") + attributes(n) + QLatin1Char('>') + list + QStringLiteral("</ENVELOPE>");
    }
    return QString();
}

} // namespace

class TestQeTallyReply : public QObject {
    Q_OBJECT
private slots:
    void companyList_data();
    void companyList();
    void decodedOnce_data();
    void decodedOnce();
    void quotesThatDoNotMatch_data();
    void quotesThatDoNotMatch();
    void readsTheCharactersDecoded_data();
    void readsTheCharactersDecoded();
    void bounds_data();
    void bounds();
    void importResult_data();
    void importResult();
    void readingIsLinear_data();
    void readingIsLinear();
    void cancelledWhileReading();
    void cancelAskedEveryPiece_data();
    void cancelAskedEveryPiece();
};

void TestQeTallyReply::companyList_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("listWithoutName");
    QTest::addColumn<int>("elementInName");   // the line of an element inside a name; 0 for none
    QTest::addColumn<bool>("failed");         // not well-formed XML

    QTest::newRow("one company, blanks kept") << envelope(listOf(" Sharma &amp; Sons ")) << " Sharma & Sons " << false << 0 << false;
    QTest::newRow("the last list wins") << envelope(listOf("First") + "<X>" + listOf("Second") + "</X>") << "Second" << false << 0
                                        << false;
    QTest::newRow("the first name of a list") << envelope("<COMPANYNAME.LIST><COMPANYNAME>One</COMPANYNAME><COMPANYNAME>Two</COMPANYNAME>"
                                                          "</COMPANYNAME.LIST>")
                                              << "One" << false << 0 << false;
    // A name is text alone: its pieces (text, CDATA, references) are one name, a comment adds
    // nothing, and an element inside it makes the reply no list Tally sends.
    QTest::newRow("text in pieces") << envelope(listOf("Acme<!-- a note --> Ltd<![CDATA[ & Co]]>")) << "Acme Ltd & Co" << false << 0
                                    << false;
    QTest::newRow("an element inside the name") << envelope(listOf("\n  <A>Acme</A>\n  <B> Ltd</B>\n")) << "" << false << 2 << false;
    QTest::newRow("an element inside a name read before the last")
        << envelope(listOf("<B>First</B>") + listOf("Second")) << "" << false << 1 << false;
    QTest::newRow("an element inside a name not read")
        << envelope("<COMPANYNAME.LIST><COMPANYNAME>One</COMPANYNAME><COMPANYNAME><B>Two</B></COMPANYNAME></COMPANYNAME.LIST>") << "One"
        << false << 0 << false;
    QTest::newRow("a name of blanks only") << envelope(listOf("   ")) << "" << false << 0 << false;
    QTest::newRow("character references") << envelope(listOf("&#x20B9; &#65;")) << QString::fromUtf8("₹ A") << false << 0 << false;
    // Lists inside lists: the list whose start tag comes last gives the name.
    QTest::newRow("a list inside the name of another")
        << envelope("<COMPANYNAME.LIST><COMPANYNAME>Outer" + listOf("Inner") + "</COMPANYNAME></COMPANYNAME.LIST>") << "" << false << 1
        << false;
    QTest::newRow("a list inside another, before its name")
        << envelope("<COMPANYNAME.LIST>" + listOf("Inner") + "<COMPANYNAME>Outer</COMPANYNAME></COMPANYNAME.LIST>") << "Inner" << false
        << 0 << false;
    QTest::newRow("a name deeper than a child") << envelope("<COMPANYNAME.LIST><X><COMPANYNAME>Deep</COMPANYNAME></X></COMPANYNAME.LIST>")
                                                << "" << true << 0 << false;
    QTest::newRow("a list without a name after one with") << envelope(listOf("Acme") + "<COMPANYNAME.LIST/>") << "" << true << 0 << false;
    QTest::newRow("a list without a name before one with") << envelope("<COMPANYNAME.LIST/>" + listOf("Acme")) << "" << true << 0 << false;
    QTest::newRow("names are case-sensitive") << envelope("<companyname.list><companyname>x</companyname></companyname.list>")
                                              << "" << false << 0 << false;
    QTest::newRow("a prefix is part of the name")
        << envelope("<U:COMPANYNAME.LIST xmlns:U=\"TallyUDF\"><U:COMPANYNAME>x</U:COMPANYNAME></U:COMPANYNAME.LIST>") << "" << false << 0
        << false;
    QTest::newRow("no list") << envelope("<NOTHING/>") << "" << false << 0 << false;
    QTest::newRow("empty reply") << "" << "" << false << 0 << false;
    // A fault anywhere, even after the name, gives no name.
    QTest::newRow("broken after the name") << envelope(listOf("Acme")) + "<broken" << "" << false << 0 << true;
    QTest::newRow("an HTTP error text") << "Error Occurred : 404 - Not Found" << "" << false << 0 << true;
    QTest::newRow("unclosed") << "<ENVELOPE>" + listOf("Acme") << "" << false << 0 << true;
    // The text was decoded before it came: a declared encoding changes nothing, however long
    // the declaration; a declaration of another shape than XML's is a fault.
    QTest::newRow("a declaration naming UTF-16") << "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\"?>\r\n"
                                                        + envelope(listOf(QString::fromUtf8("Gupta \xe0\xa4\xb6")))
                                                 << QString::fromUtf8("Gupta \xe0\xa4\xb6") << false << 0 << false;
    QTest::newRow("a declaration longer than a piece") << "<?xml version=\"1.0\"" + QString(5000, QLatin1Char(' '))
                                                              + "encoding=\"UTF-16\"?>" + envelope(listOf("Acme"))
                                                       << "Acme" << false << 0 << false;
    QTest::newRow("an encoding after standalone") << "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?>"
                                                         + envelope(listOf("Acme"))
                                                  << "" << false << 0 << true;
    QTest::newRow("an encoding that is no name") << "<?xml version=\"1.0\" encoding=\"8-bit\"?>" + envelope(listOf("Acme")) << ""
                                                 << false << 0 << true;
    QTest::newRow("two encodings") << "<?xml version=\"1.0\" encoding=\"UTF-8\" encoding=\"UTF-8\"?>" + envelope(listOf("Acme")) << ""
                                   << false << 0 << true;
    QTest::newRow("a declaration without the version") << "<?xml encoding=\"UTF-8\"?>" + envelope(listOf("Acme")) << "" << false << 0
                                                       << true;
    // A byte-order mark was taken off where the bytes were decoded: one the text begins with is
    // a character before the document.
    QTest::newRow("a mark as the first character") << QChar(QChar::ByteOrderMark) + envelope(listOf("Acme")) << "" << false << 0 << true;
    // Texts longer than the pieces the reader is fed, whatever stands where one piece ends.
    const QString clef = QString::fromUtf8("\xf0\x9d\x84\x9e");   // one character, two UTF-16 units
    QTest::newRow("characters beyond the BMP across pieces") << envelope(listOf(clef.repeated(9000))) << clef.repeated(9000) << false << 0
                                                             << false;
    QTest::newRow("CDATA across pieces") << envelope(listOf("<![CDATA[" + QStringLiteral("a]").repeated(9000) + "]]>"))
                                         << QStringLiteral("a]").repeated(9000) << false << 0 << false;
    QTest::newRow("line ends across pieces") << envelope(listOf(QStringLiteral("ab\r\n").repeated(5000)))
                                             << QStringLiteral("ab\n").repeated(5000) << false << 0 << false;
}

void TestQeTallyReply::companyList()
{
    QFETCH(QString, reply);
    QFETCH(QString, name);
    QFETCH(bool, listWithoutName);
    QFETCH(int, elementInName);
    QFETCH(bool, failed);
    const QeTallyReply::CompanyList list = QeTallyReply::ReadCompanyList(reply);
    QCOMPARE(list.name, name);
    QCOMPARE(list.listWithoutName, listWithoutName);
    QCOMPARE(list.elementInName, qint64(elementInName));
    QCOMPARE(!list.failure.isEmpty(), failed);
}

namespace {
// The bytes of a text in UTF-16LE, each byte then taken as a character of its own: what a
// reader that decoded the rest of a text anew as UTF-16LE would find there.
QString utf16Bytes(const QString &text)
{
    QString out;
    for (QChar c : text) { out.append(QChar(c.unicode() & 0xFF)).append(QChar(c.unicode() >> 8)); }
    return out;
}
} // namespace

// A reply's bytes are decoded once: the first byte-order mark says the encoding and is taken
// off, a second stays a character; UTF-16 without a mark is known by its zero bytes; an 8-bit
// text is UTF-8 or what its declaration names. Bytes that are no exact text in their encoding
// give no text and a reason, and a declared encoding is the one decoded or refused by name: only
// the encodings Tally writes and every XML processor reads are decoded.
void TestQeTallyReply::decodedOnce_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fault");   // empty: the bytes are exact text
    auto utf16 = [](const QString &s, bool bigEndian) {
        QByteArray out;
        for (QChar c : s) {
            const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
            out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
        }
        return out;
    };
    const QString doc = QString::fromUtf8("<R>Café ₹</R>");
    const QString mark(QChar(QChar::ByteOrderMark));
    QTest::newRow("UTF-8") << doc.toUtf8() << doc << "";
    QTest::newRow("UTF-8 with a mark") << "\xEF\xBB\xBF" + doc.toUtf8() << doc << "";
    QTest::newRow("UTF-8 with two marks") << "\xEF\xBB\xBF\xEF\xBB\xBF" + doc.toUtf8() << mark + doc << "";
    QTest::newRow("UTF-16LE with a mark") << utf16(mark + doc, false) << doc << "";
    QTest::newRow("UTF-16BE with a mark") << utf16(mark + doc, true) << doc << "";
    QTest::newRow("UTF-16LE with three marks") << utf16(mark + mark + mark + doc, false) << mark + mark + doc << "";
    QTest::newRow("UTF-16LE without a mark") << utf16(doc, false) << doc << "";
    QTest::newRow("UTF-16BE without a mark") << utf16(doc, true) << doc << "";
    QTest::newRow("empty") << QByteArray() << QString() << "";

    // Declared encodings: decoded as declared, or refused by name.
    const QString declared = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>");
    QTest::newRow("ISO-8859-1 declared") << QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?><R>Caf\xe9</R>")
                                         << QString::fromUtf8("<?xml version='1.0' encoding='ISO-8859-1'?><R>Café</R>") << "";
    QTest::newRow("windows-1252 declared") << declared.arg("windows-1252").toLatin1() + "<R>Caf\xe9 \x80</R>"
                                           << declared.arg("windows-1252") + QString::fromUtf8("<R>Café €</R>") << "";
    QTest::newRow("UTF-16 declared by a text of UTF-16") << utf16(mark + declared.arg("UTF-16") + doc, false)
                                                         << declared.arg("UTF-16") + doc << "";
    QTest::newRow("UTF-16BE declared by a text of UTF-16BE") << utf16(declared.arg("UTF-16BE") + doc, true)
                                                             << declared.arg("UTF-16BE") + doc << "";
    QTest::newRow("an encoding nobody knows") << declared.arg("x-tally-1").toLatin1() + "<R/>" << ""
                                              << "it declares the encoding \"x-tally-1\", which the program does not read";
    QTest::newRow("UTF-16 named in an 8-bit text") << declared.arg("UTF-16").toLatin1() + "<R/>" << ""
                                                   << "it declares the encoding \"UTF-16\" but is not written in it";
    QTest::newRow("windows-1252 by another name") << declared.arg("cp1252").toLatin1() + "<R>\x80</R>"
                                                  << declared.arg("cp1252") + QString::fromUtf8("<R>€</R>") << "";
    // Only the encodings Tally writes and every XML processor reads: any other is refused by its
    // name, also where ICU could decode it and its bytes would read as a Tally text.
    for (const char *name : {"ebcdic-cp-us", "UTF-7", "HZ-GB-2312", "ISO-2022-JP", "SCSU", "CESU-8", "IMAP-mailbox-name", "LMBCS-1",
                             "GB18030", "UTF-32"}) {
        QTest::addRow("%s declared", name) << declared.arg(name).toLatin1() + "<R><ERRORS>0</ERRORS></R>" << ""
                                           << QStringLiteral("it declares the encoding \"%1\", which the program does not read").arg(name);
    }
    QTest::newRow("UTF-7 whose bytes read ERRORS 0") << declared.arg("UTF-7").toLatin1() + "<R><ERRORS>+ADA-</ERRORS></R>" << ""
                                                      << "it declares the encoding \"UTF-7\", which the program does not read";
    QTest::newRow("CESU-8 with a lone surrogate") << declared.arg("CESU-8").toLatin1() + "<R>\xED\xA0\x80</R>" << ""
                                                  << "it declares the encoding \"CESU-8\", which the program does not read";
    // The names a text is read by: each of the five by its own name and by those XML processors
    // take for it, in any case; not by a name that only ICU keeps for it. A name not read refuses
    // the text by that name, whatever its bytes, never read as UTF-8 in its place.
    const QByteArray cafe = "<R>Caf\xe9</R>";
    for (const char *name : {"ISO-8859-1", "iso-8859-1", "latin1", "LATIN1", "ISO_8859-1", "ISO8859-1", "ISO-Latin-1", "l1", "IBM819",
                             "CP819", "csISOLatin1", "iso-ir-100"}) {
        QTest::addRow("read as ISO-8859-1: %s", name) << declared.arg(name).toLatin1() + cafe
                                                      << declared.arg(name) + QString::fromUtf8("<R>Café</R>") << "";
    }
    for (const char *name : {"windows-1252", "cp1252", "CP1252", "cswindows1252"}) {
        QTest::addRow("read as windows-1252: %s", name) << declared.arg(name).toLatin1() + "<R>\x80</R>"
                                                        << declared.arg(name) + QString::fromUtf8("<R>€</R>") << "";
    }
    for (const char *name : {"US-ASCII", "ASCII", "us", "ISO646-US", "iso-ir-6", "ANSI_X3.4-1968", "ANSI_X3.4-1986", "IBM367", "cp367",
                             "csASCII"}) {
        QTest::addRow("read as US-ASCII: %s", name) << declared.arg(name).toLatin1() + "<R>Cafe</R>"
                                                    << declared.arg(name) + "<R>Cafe</R>" << "";
    }
    for (const char *name : {"UTF-8", "utf-8", "UTF8", "csUTF8"}) {
        QTest::addRow("read as UTF-8: %s", name) << declared.arg(name).toUtf8() + doc.toUtf8() << declared.arg(name) + doc << "";
    }
    for (const char *name : {"UTF-16", "utf-16", "UTF16", "csUTF16", "UTF-16LE", "csUTF16LE"}) {
        QTest::addRow("read as UTF-16: %s", name) << utf16(mark + declared.arg(name) + doc, false) << declared.arg(name) + doc << "";
    }
    for (const char *name : {"8859_1", "ISO-8859-1:1987", "ISO_8859-1:1987", "646", "819", "ibm-819", "ibm-5348_P100-1997",
                             "windows-65001", "ISO_646.irv:1991", "8-bit"}) {
        const QString refused = QStringLiteral("it declares the encoding \"%1\", which the program does not read").arg(name);
        QTest::addRow("not read: %s, a letter past ASCII", name) << declared.arg(name).toLatin1() + cafe << "" << refused;
        QTest::addRow("not read: %s, ASCII only", name) << declared.arg(name).toLatin1() + "<R>Cafe</R>" << "" << refused;
    }
    QTest::newRow("not read: UCS-2 in a text of UTF-16") << utf16(mark + declared.arg("UCS-2") + doc, false) << ""
                                                          << "it declares the encoding \"UCS-2\", which the program does not read";
    QTest::newRow("not read: a name in a declaration of another shape")
        << QByteArray("<?xml version=\"1.0\" standalone=\"yes\" encoding=\"8859_1\"?><R>Caf\xe9</R>") << ""
        << "it declares the encoding \"8859_1\", which the program does not read";
    // A declaration that speaks of an encoding whose name cannot be read from it refuses the
    // text by that declaration, whatever its bytes: it is never read as UTF-8 in its place.
    const QString mismatched = QStringLiteral("<?xml version=\"1.0\" encoding=\"8859_1'?>");
    const QString unreadDeclaration = QStringLiteral("it begins with an XML declaration that could not be read (\"%1\"), so the "
                                                     "encoding it names is not known");
    QTest::newRow("quotes that do not match, a letter past ASCII") << mismatched.toLatin1() + cafe << ""
                                                                  << unreadDeclaration.arg(mismatched);
    QTest::newRow("quotes that do not match, ASCII only") << mismatched.toLatin1() + "<R>Cafe</R>" << ""
                                                          << unreadDeclaration.arg(mismatched);
    const QString mismatched16 = QStringLiteral("<?xml version=\"1.0\" encoding='UTF-16\"?>");
    QTest::newRow("quotes that do not match in a text of UTF-16") << utf16(mark + mismatched16 + doc, false) << ""
                                                                  << unreadDeclaration.arg(mismatched16);
    // Names compare in the letter case of ASCII alone: a long s is no s.
    QTest::newRow("not read: a long s in a name of UTF-8") << "\xEF\xBB\xBF" + declared.arg(QString::fromUtf8("c\xc5\xbfUTF8")).toUtf8() + doc.toUtf8()
                                                          << "" << QString::fromUtf8("it declares the encoding \"c\xc5\xbfUTF8\", which the program does not read");
    QTest::newRow("not read: a long s in a name of UTF-16") << utf16(mark + declared.arg(QString::fromUtf8("c\xc5\xbfUTF16")) + doc, false)
                                                           << "" << QString::fromUtf8("it declares the encoding \"c\xc5\xbfUTF16\", which the program does not read");
    // The name in a text with no mark is read before its encoding is known: it is quoted as it
    // was written, as the UTF-8 it is, a byte that is none shown as such.
    const QString longS = QString::fromUtf8("c\xc5\xbfUTF8"), kelvin = QString::fromUtf8("\xe2\x84\xaaOI8-R");
    QTest::newRow("not read: a long s in a name, no mark") << declared.arg(longS).toUtf8() + "<R/>" << ""
                                                          << "it declares the encoding \"" + longS + "\", which the program does not read";
    QTest::newRow("not read: a Kelvin sign in a name, no mark") << declared.arg(kelvin).toUtf8() + "<R/>" << ""
                                                               << "it declares the encoding \"" + kelvin + "\", which the program does not read";
    QTest::newRow("not read: a name of Latin-1 bytes") << QByteArray("<?xml version=\"1.0\" encoding=\"Caf\xe9\"?><R/>") << ""
                                                      << "it declares the encoding \"Caf\\xE9\", which the program does not read";
    QTest::newRow("not read: a name of 50,000 long s") << declared.arg(QString(50000, QChar(0x17F))).toUtf8() + "<R/>" << ""
                                                      << "it declares the encoding \"" + QString(200, QChar(0x17F)) + QChar(0x2026)
                                                             + "\", which the program does not read";
    const QString unreadLongS = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1'?>").arg(longS);
    QTest::newRow("quotes that do not match around a long s") << unreadLongS.toUtf8() + "<R/>" << ""
                                                             << unreadDeclaration.arg(unreadLongS);
    // A name of any length is repeated by its first letters: the fault stays a few lines long.
    const QString cut = QString(200, QLatin1Char('a')) + QChar(0x2026);
    QTest::newRow("not read: a name of 50,000 letters") << declared.arg(QString(50000, QLatin1Char('a'))).toLatin1() + "<R/>" << ""
                                                        << QStringLiteral("it declares the encoding \"%1\", which the program does not read").arg(cut);
    const QString longMismatch = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1'?>").arg(QString(50000, QLatin1Char('a')));
    QTest::newRow("quotes that do not match around 50,000 letters") << longMismatch.toLatin1() + "<R/>" << ""
                                                                    << unreadDeclaration.arg(longMismatch.left(200) + QChar(0x2026));
    // Encodings told by the first four bytes, refused by the encoding they are in: EBCDIC (its
    // declaration in EBCDIC too, named when it names one) and UCS-4 in its unusual byte orders.
    auto ebcdic = [](const QString &s) {
        // Code page 037 for the characters a declaration and a small text hold.
        QByteArray out;
        for (QChar c : s) {
            const char16_t u = c.unicode();
            const char *const other = " <>?=\"./-_";
            const char *const otherEbcdic = "\x40\x4C\x6E\x6F\x7E\x7F\x4B\x61\x60\x6D";
            if (u >= u'0' && u <= u'9') {
                out.append(char(0xF0 + (u - u'0')));
            } else if (u >= u'a' && u <= u'z') {
                const int i = u - u'a';
                out.append(char(i < 9 ? 0x81 + i : i < 18 ? 0x91 + i - 9 : 0xA2 + i - 18));
            } else if (u >= u'A' && u <= u'Z') {
                const int i = u - u'A';
                out.append(char(i < 9 ? 0xC1 + i : i < 18 ? 0xD1 + i - 9 : 0xE2 + i - 18));
            } else {
                out.append(otherEbcdic[std::strchr(other, char(u)) - other]);
            }
        }
        return out;
    };
    QTest::newRow("EBCDIC declaring its code page") << ebcdic(declared.arg("IBM037") + "<R>Cafe</R>") << ""
                                                    << "it is written in EBCDIC, its declaration naming the encoding \"IBM037\", "
                                                       "which the program does not read";
    QTest::newRow("EBCDIC declaring a name of 50,000 letters") << ebcdic(declared.arg(QString(50000, QLatin1Char('a'))) + "<R>Cafe</R>") << ""
                                                               << "it is written in EBCDIC, its declaration naming the encoding \"" + cut
                                                                      + "\", which the program does not read";
    QTest::newRow("EBCDIC declaring no encoding") << ebcdic("<?xml version=\"1.0\"?><R>Cafe</R>") << ""
                                                  << "it is written in EBCDIC, which the program does not read";
    auto ucs4 = [](const QString &s, const int (&order)[4]) {
        QByteArray out;
        for (char32_t c : s.toUcs4()) {
            for (int i : order) { out.append(char((c >> (8 * (4 - i))) & 0xFF)); }
        }
        return out;
    };
    QTest::newRow("UCS-4 in the order 2143") << ucs4(doc, {2, 1, 4, 3}) << ""
                                             << "it is written in UCS-4 (byte order 2143), which the program does not read";
    QTest::newRow("UCS-4 in the order 3412") << ucs4(doc, {3, 4, 1, 2}) << ""
                                             << "it is written in UCS-4 (byte order 3412), which the program does not read";
    QTest::newRow("UCS-4 in the order 2143 with a mark") << ucs4(mark + doc, {2, 1, 4, 3}) << ""
                                                         << "it is written in UCS-4 (byte order 2143), which the program does not read";
    QTest::newRow("UCS-4 in the order 3412 with a mark") << ucs4(mark + doc, {3, 4, 1, 2}) << ""
                                                         << "it is written in UCS-4 (byte order 3412), which the program does not read";
    // UTF-32 is known by its zeros or its mark, and refused by its name.
    auto utf32 = [](const QString &s, bool bigEndian) {
        QByteArray out;
        for (char32_t c : s.toUcs4()) {
            for (int i = 0; i < 4; ++i) { out.append(char((c >> (8 * (bigEndian ? 3 - i : i))) & 0xFF)); }
        }
        return out;
    };
    QTest::newRow("UTF-32LE without a mark") << utf32(doc, false) << "" << "it is written in UTF-32LE, which the program does not read";
    QTest::newRow("UTF-32BE without a mark") << utf32(doc, true) << "" << "it is written in UTF-32BE, which the program does not read";
    QTest::newRow("UTF-32LE with a mark") << utf32(mark + doc, false) << "" << "it is written in UTF-32LE, which the program does not read";
    QTest::newRow("a mark of UTF-8 before a declaration naming UTF-16LE") << "\xEF\xBB\xBF" + declared.arg("UTF-16LE").toUtf8() + doc.toUtf8()
                                                                          << "" << "it declares the encoding \"UTF-16LE\" but is written in UTF-8";
    QTest::newRow("UTF-16 declaring UTF-8") << utf16(mark + declared.arg("UTF-8") + doc, false) << ""
                                            << "it declares the encoding \"UTF-8\" but is written in UTF-16LE";
    QTest::newRow("UTF-16BE declaring UTF-16LE") << utf16(declared.arg("UTF-16LE") + doc, true) << ""
                                                 << "it declares the encoding \"UTF-16LE\" but is written in UTF-16BE";

    // Bytes that are no character of their encoding, wherever they stand.
    QTest::newRow("bytes that are no UTF-8") << QByteArray("<R>Caf\xe9</R>") << "" << "byte 7 (0xE9) is no character of UTF-8";
    QTest::newRow("0xFF in a comment") << QByteArray("<R><!-- \xff --><ERRORS>0</ERRORS></R>") << ""
                                       << "byte 9 (0xFF) is no character of UTF-8";
    QTest::newRow("UTF-8 cut short at the end") << QByteArray("<R>Cash E</R>\xe2\x82") << ""
                                                << "it ends inside a character of UTF-8 (its last bytes 0xE2 0x82)";
    // windows-1252 assigns no character to five of its bytes.
    for (const char *byte : {"\x81", "\x8D", "\x8F", "\x90", "\x9D"}) {
        QTest::addRow("0x%02X in windows-1252", uchar(byte[0]))
            << declared.arg("windows-1252").toLatin1() + "<R>Ram" + byte + "esh \x80</R>" << ""
            << QStringLiteral("byte 52 (0x%1) is no character of windows-1252").arg(QString::number(uchar(byte[0]), 16).toUpper());
    }
    QTest::newRow("a byte over 127 in US-ASCII") << declared.arg("US-ASCII").toLatin1() + "<R>Caf\xe9</R>" << ""
                                                 << "byte 48 (0xE9) is no character of US-ASCII";
    QTest::newRow("UTF-16 with an odd last byte") << utf16(mark + doc, false) + 'x' << ""
                                                  << "it ends inside a character of UTF-16LE (its last byte 0x78)";
    QTest::newRow("UTF-16 with a lone surrogate") << utf16(mark + "<R>" + QChar(0xD800) + "</R>", false) << ""
                                                  << "bytes 9 to 10 (0x00 0xD8) are no character of UTF-16LE";
    QTest::newRow("UTF-8 bytes of a lone surrogate") << QByteArray("<R>\xED\xA0\x80</R>") << ""
                                                     << "byte 4 (0xED) is no character of UTF-8";
    QTest::newRow("UTF-16 ending in a high surrogate") << utf16(mark + "<R/>" + QChar(0xD800), true) << ""
                                                       << "it ends inside a character of UTF-16BE (its last bytes 0xD8 0x00)";
}

void TestQeTallyReply::decodedOnce()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, fault);
    const QeTallyXml::Decoded decoded = QeTallyXml::Decode(bytes);
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.fault, fault);
    QCOMPARE(decoded.exact(), fault.isEmpty());
}

// Every shape of a declaration whose quotes do not match, in an 8-bit text and in UTF-16: a
// value opened by one quote and closed by the other before the encoding's name is read leaves
// the name unknown, and the text is refused by its declaration, never by a "name" made of the
// quotes and what stands between them; quotes that do not match after the name leave a
// declaration the XML reader refuses.
void TestQeTallyReply::quotesThatDoNotMatch_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fault");   // empty: decoded, then refused by the XML reader
    const QString unreadDeclaration = QStringLiteral("it begins with an XML declaration that could not be read (\"%1\"), so the "
                                                     "encoding it names is not known");
    const QList<std::pair<QChar, QChar>> quotes{{u'"', u'"'}, {u'\'', u'\''}, {u'"', u'\''}, {u'\'', u'"'}};
    const auto value = [](const std::pair<QChar, QChar> &q, const char *text) { return q.first + QLatin1String(text) + q.second; };
    const auto matches = [](const std::pair<QChar, QChar> &q) { return q.first == q.second; };
    const auto utf16LE = [](const QString &text) {
        QByteArray out;
        for (QChar c : text) { out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8)); }
        return out;
    };
    for (const bool sixteen : {false, true}) {
        for (const auto &version : quotes) {
            for (const auto &encoding : quotes) {
                for (int st = -1; st < int(quotes.size()); ++st) {
                    const bool standaloneMatches = st < 0 || matches(quotes[st]);
                    if (matches(version) && matches(encoding) && standaloneMatches) { continue; }
                    const QString declaration = QStringLiteral("<?xml version=") + value(version, "1.0") + QStringLiteral(" encoding=")
                                              + value(encoding, sixteen ? "UTF-16" : "ISO-8859-1")
                                              + (st < 0 ? QString() : QStringLiteral(" standalone=") + value(quotes[st], "yes"))
                                              + QStringLiteral("?>");
                    const QString text = declaration + QStringLiteral("<R>Caf\u00e9</R>");
                    const QByteArray bytes = sixteen ? utf16LE(QChar(QChar::ByteOrderMark) + text) : text.toLatin1();
                    const QString fault = matches(version) && matches(encoding) ? QString() : unreadDeclaration.arg(declaration);
                    QTest::addRow("%s %s", sixteen ? "UTF-16:" : "8-bit:", qPrintable(declaration)) << bytes << fault;
                }
            }
        }
    }
}

void TestQeTallyReply::quotesThatDoNotMatch()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fault);
    const QeTallyXml::Decoded decoded = QeTallyXml::Decode(bytes);
    QCOMPARE(decoded.fault, fault);
    if (!fault.isEmpty()) { return; }
    QeTallyXml::Reader reader(decoded.text);
    while (!reader.atEnd()) { reader.readNext(); }
    QVERIFY(reader.xml().hasError());
    QCOMPARE(reader.xml().errorString(), QStringLiteral("The XML declaration is not well-formed."));
}

// Texts whose characters, decoded anew by the XML reader from a declaration or read past a
// character Qt's conversion changes, would hold an internal subset with an entity of 0 that the
// bounds never saw: the reader reads the characters it was given, and none is taken as
// Tally's acceptance, wherever the UTF-16 text stands after the declaration.
void TestQeTallyReply::readsTheCharactersDecoded_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("tail");
    const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>");
    const QString doc = QStringLiteral("<!DOCTYPE E [<!ENTITY z \"0\">]><E><ERRORS>&z;</ERRORS></E>");
    QTest::newRow("a second mark before the declaration") << QChar(QChar::ByteOrderMark) + declaration << utf16Bytes(doc);
    QTest::newRow("two encodings declared") << "<?xml version=\"1.0\" encoding=\"UTF-8\" encoding=\"UTF-16LE\"?>" << utf16Bytes(doc);
    QTest::newRow("a declaration longer than a piece") << "<?xml version=\"1.0\"" + QString(5000, QLatin1Char(' '))
                                                              + "encoding=\"UTF-16LE\"?>"
                                                       << utf16Bytes(doc);
    // A lone half of a surrogate pair that Qt's conversion turns into "?" would end the
    // processing instruction for the XML reader where the bounds saw none end.
    QTest::newRow("a lone surrogate before a \">\"") << "<?pi " + QString(QChar(0xD800)) + ">" << doc + "<!--?>-->";
}

void TestQeTallyReply::readsTheCharactersDecoded()
{
    QFETCH(QString, head);
    QFETCH(QString, tail);
    for (int pad = 0; pad < 1024; ++pad) {
        const QeTallyReply::ImportResult result = QeTallyReply::ReadImportResult(head + QString(pad, QLatin1Char(' ')) + tail);
        QVERIFY2(!result.accepted, qPrintable(QStringLiteral("accepted after %1 blanks").arg(pad)));
        QVERIFY2(!result.readable && result.stopped == Stop::None && !result.failure.isEmpty(), qPrintable(QString::number(pad)));
    }
}

// Replies past a bound are refused, whatever else they hold; those within are read as any
// other. The limits stand in the message the client shows.
void TestQeTallyReply::bounds_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Stop>("stopped");
    QTest::addColumn<bool>("failed");

    const int depth = QeTallyXml::kMaxDepth, width = QeTallyXml::kMaxAttributes;
    QTest::newRow("the name at the depth bound") << companyAtDepth(depth) << "Deep Traders" << Stop::None << false;
    QTest::newRow("the name a level deeper") << companyAtDepth(depth + 1) << "" << Stop::TooDeep << false;
    QTest::newRow("300,000 deep") << companyAtDepth(300000) << "" << Stop::TooDeep << false;
    // Deep and never closed: refused, not read on to its end.
    QTest::newRow("deep and unclosed") << QStringLiteral("<D>").repeated(300000) << "" << Stop::TooDeep << false;
    QTest::newRow("a list without a name, deep") << QStringLiteral("<D>").repeated(300000) + "<COMPANYNAME.LIST/>"
                                                 << "" << Stop::TooDeep << false;
    QTest::newRow("attributes at the bound") << "<ENVELOPE" + attributes(width) + ">" + listOf("Acme") + "</ENVELOPE>" << "Acme"
                                             << Stop::None << false;
    QTest::newRow("an attribute more") << "<ENVELOPE>" + listOf("Acme") + "<X" + attributes(width + 1) + "/></ENVELOPE>" << ""
                                       << Stop::TooManyAttributes << false;
    QTest::newRow("80,000 attributes") << "<ENVELOPE" + attributes(80000) + ">" + listOf("Acme") + "</ENVELOPE>" << ""
                                       << Stop::TooManyAttributes << false;
    // Only a start tag's own "=" count: those in values, text, comments, CDATA sections and
    // processing instructions do not, nor does a ">" in a value end the tag.
    const QString many = QStringLiteral("=").repeated(2 * width);
    QTest::newRow("= elsewhere") << "<?xml version=\"1.0\"?><?pi " + many + " ?><!-- <X " + many + "> --><ENVELOPE a=\"" + many
                                        + "> '\" b='" + many + "\"'><![CDATA[<X " + many + ">]]>" + many + "<X c='>'" + attributes(width - 1)
                                        + "/>" + listOf("Acme") + "</ENVELOPE>"
                                 << "Acme" << Stop::None << false;
    // Declared entities would multiply a short reply into a long one; an internal subset is
    // refused for what it is, empty or not.
    QTest::newRow("a document type with declarations")
        << "<!DOCTYPE ENVELOPE [<!ENTITY n \"Acme\">]><ENVELOPE>" + listOf("&n;") + "</ENVELOPE>" << "" << Stop::InternalSubset << false;
    QTest::newRow("an empty internal subset") << "<!DOCTYPE ENVELOPE []><ENVELOPE>" + listOf("Acme") + "</ENVELOPE>" << ""
                                              << Stop::InternalSubset << false;
    QTest::newRow("a document type of a name alone")
        << "<!DOCTYPE ENVELOPE ><ENVELOPE>" + listOf("Acme") + "</ENVELOPE>" << "Acme" << Stop::None << false;
    // A definition outside the reply is never read: what it would declare is not taken.
    QTest::newRow("an outside definition") << "<!DOCTYPE ENVELOPE SYSTEM \"file:///etc/shadow\"><ENVELOPE>" + listOf("Sundry &xxe;Acme")
                                                  + "</ENVELOPE>"
                                           << "" << Stop::ExternalDefinition << false;
    QTest::newRow("a public outside definition")
        << "<!DOCTYPE ENVELOPE PUBLIC \"-//X//Y\" \"tally[1].dtd\"><ENVELOPE>" + listOf("Acme") + "</ENVELOPE>" << ""
        << Stop::ExternalDefinition << false;
    QTest::newRow("an empty outside definition") << "<!DOCTYPE ENVELOPE SYSTEM ''><ENVELOPE>" + listOf("&xxe;") + "</ENVELOPE>" << ""
                                                 << Stop::ExternalDefinition << false;
    // Tags and skipped parts that begin in one piece of the feed and end in the next.
    const QString pad = QStringLiteral("x").repeated(4090);
    QTest::newRow("an attribute more, across pieces") << "<ENVELOPE>" + pad + "<X" + attributes(width + 1) + "/>" + listOf("Acme")
                                                             + "</ENVELOPE>"
                                                      << "" << Stop::TooManyAttributes << false;
    QTest::newRow("= in a comment, across pieces") << "<ENVELOPE>" + pad + "<!--" + many.repeated(40) + "-->" + listOf("Acme")
                                                          + "</ENVELOPE>"
                                                   << "Acme" << Stop::None << false;
    QTest::newRow("a document type across pieces") << "<!--" + pad + "--><!DOCTYPE ENVELOPE" + QStringLiteral(" ").repeated(5000)
                                                          + "[<!ENTITY n \"Acme\">]><ENVELOPE>" + listOf("&n;") + "</ENVELOPE>"
                                                   << "" << Stop::InternalSubset << false;
    // A fault the reader meets before any bound is a fault, as in any reply.
    QTest::newRow("a fault before the depth bound") << "<ENVELOPE></X>" + companyAtDepth(300000) << "" << Stop::None << true;
}

void TestQeTallyReply::bounds()
{
    QFETCH(QString, reply);
    QFETCH(QString, name);
    QFETCH(Stop, stopped);
    QFETCH(bool, failed);
    const QeTallyReply::CompanyList list = QeTallyReply::ReadCompanyList(reply);
    QCOMPARE(list.stopped, stopped);
    QCOMPARE(list.name, name);
    QCOMPARE(!list.failure.isEmpty(), failed);
    QVERIFY(!list.listWithoutName);
    const QString message = QeTallyXml::StopText(stopped, QeTallyXml::Source::TallyReply);
    QCOMPARE(message.isEmpty(), stopped == Stop::None);
    if (stopped == Stop::TooDeep) { QVERIFY(message.contains(QLatin1String("more than 256 deep"))); }
    if (stopped == Stop::TooManyAttributes) { QVERIFY(message.contains(QLatin1String("more than 256 attributes"))); }
    if (stopped == Stop::ExternalDefinition) { QVERIFY(message.contains(QLatin1String("outside itself (SYSTEM or PUBLIC)"))); }
    // The reason is the subset itself: an empty one declares nothing.
    if (stopped == Stop::InternalSubset) {
        QVERIFY(message.startsWith(QLatin1String("Tally's reply has a document type declaration with an internal subset (\"[...]\")")));
    }
}

// An import's answer is read as XML: every ERRORS element's value, or why the reply cannot be
// read. A phrase standing in a text that is not XML, a comment or a CDATA section is no answer.
void TestQeTallyReply::importResult_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("errors");    // the refusing value; "-" when the reply was not read
    QTest::addColumn<QString>("failure");   // "line: reason" of a reply not read; "" when read
    QTest::addColumn<Stop>("stopped");

    QTest::newRow("accepted") << "<RESPONSE><CREATED>1</CREATED><ERRORS>0</ERRORS></RESPONSE>" << true << "" << "" << Stop::None;
    QTest::newRow("refused") << "<RESPONSE><ERRORS>3</ERRORS></RESPONSE>" << false << "3" << "" << Stop::None;
    QTest::newRow("the first value not 0") << "<R><ERRORS>0</ERRORS><ERRORS> 0</ERRORS><ERRORS>4</ERRORS></R>" << false << " 0" << ""
                                           << Stop::None;
    QTest::newRow("an empty value") << "<R><ERRORS/></R>" << false << "" << "" << Stop::None;
    // An ERRORS element holds its count alone: an element inside it, whatever it holds, is no
    // answer; a comment inside it adds nothing.
    const QString nested = QStringLiteral("an ERRORS element holds an element, where Tally's answer holds a number alone.");
    QTest::newRow("an ERRORS inside another") << "<ERRORS>0<ERRORS>0</ERRORS></ERRORS>" << false << "-" << "1: " + nested << Stop::None;
    QTest::newRow("an element inside ERRORS") << "<RESPONSE>\n<ERRORS><X>0</X></ERRORS></RESPONSE>" << false << "-" << "2: " + nested
                                              << Stop::None;
    QTest::newRow("an element inside a later ERRORS") << "<R><ERRORS>0</ERRORS><ERRORS>0<X/></ERRORS></R>" << false << "-"
                                                      << "1: " + nested << Stop::None;
    QTest::newRow("a comment inside ERRORS") << "<R><ERRORS><!-- 1 -->0</ERRORS></R>" << true << "" << "" << Stop::None;
    QTest::newRow("a 0 in pieces") << "<R><ERRORS><![CDATA[0]]></ERRORS></R>" << true << "" << "" << Stop::None;
    QTest::newRow("the phrase in a comment") << "<R><!--<ERRORS>0</ERRORS>--><ERRORS>1</ERRORS></R>" << false << "1" << ""
                                             << Stop::None;
    QTest::newRow("the phrase, then no XML") << "<ERRORS>0</ERRORS> this is <<not xml" << false << "-"
                                             << "1: Extra content at end of document." << Stop::None;
    QTest::newRow("the phrase on a later line, broken") << "<R>\n<ERRORS>0</ERRORS>\n<R>" << false << "-"
                                                        << "3: Premature end of document." << Stop::None;
    QTest::newRow("no ERRORS element") << "<RESPONSE>Unknown Request, cannot be processed</RESPONSE>" << false << "-"
                                       << "0: it holds no ERRORS element, which Tally's answer to an import always has." << Stop::None;
    QTest::newRow("empty") << "" << false << "-" << "1: Premature end of document." << Stop::None;
    // The reader's reason repeats what the reply holds: it is cut as every peer's text is.
    const QString entity = QString(3000, QLatin1Char('a'));
    QTest::newRow("an entity of 3,000 letters") << "<R><ERRORS>&" + entity + ";</ERRORS></R>" << false << "-"
                                                  << "1: " + QStringLiteral("Entity '%1' not declared.").arg(entity).left(200) + QChar(0x2026)
                                                  << Stop::None;
    const QString errors = QStringLiteral("<ERRORS>0</ERRORS>");
    QTest::newRow("3,000,000 deep") << QStringLiteral("<D>").repeated(3000000) + errors + QStringLiteral("</D>").repeated(3000000)
                                    << false << "-" << "" << Stop::TooDeep;
    QTest::newRow("120,000 attributes") << "<R" + attributes(120000) + ">" + errors + "</R>" << false << "-" << "" << Stop::TooManyAttributes;
    QTest::newRow("entities of its own") << "<!DOCTYPE R [<!ENTITY z \"0\">]><R><ERRORS>&z;</ERRORS></R>" << false << "-" << ""
                                         << Stop::InternalSubset;
    QTest::newRow("an outside definition") << "<!DOCTYPE R SYSTEM \"file:///etc/shadow\"><R>" + errors + "</R>" << false << "-" << ""
                                           << Stop::ExternalDefinition;
}

void TestQeTallyReply::importResult()
{
    QFETCH(QString, reply);
    QFETCH(bool, accepted);
    QFETCH(QString, errors);
    QFETCH(QString, failure);
    QFETCH(Stop, stopped);
    const QeTallyReply::ImportResult result = QeTallyReply::ReadImportResult(reply);
    QCOMPARE(result.stopped, stopped);
    QCOMPARE(result.accepted, accepted);
    QCOMPARE(result.readable, errors != QLatin1String("-"));
    if (result.readable) { QCOMPARE(result.errors, errors); }
    QCOMPARE(result.failure.isEmpty() ? QString() : QStringLiteral("%1: %2").arg(result.failureLine).arg(result.failure),
             failure.isEmpty() ? QString() : failure);
}

void TestQeTallyReply::readingIsLinear_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("name");
    QTest::addColumn<Stop>("stopped");
    QTest::newRow("elements side by side") << int(SideBySide) << 5000 << "Acme" << Stop::None;
    QTest::newRow("towers at the depth bound") << int(Towers) << 6000 << "Acme" << Stop::None;
    QTest::newRow("a name of many pieces") << int(NameOfPieces) << 10000 << QStringLiteral("ab").repeated(10000) << Stop::None;
    QTest::newRow("many elements at the attribute bound") << int(ManyAtTheAttributeBound) << 12800 << "Acme" << Stop::None;
    QTest::newRow("deep past the bound") << int(DeepPastTheBound) << 25000 << "" << Stop::TooDeep;
    QTest::newRow("one element past the attribute bound") << int(OneWideElement) << 20000 << "" << Stop::TooManyAttributes;
}

// The work of reading a reply eight times as long (the characters handed to the XML reader, the
// tokens read, the characters of the name kept) is at most eight times as much, whatever the
// shape; a reply past a bound stops where the bound is passed, so the longer reply costs no
// more than the shorter one. The times of such readings are the benchmark's
// (ornivex-tallyreplybench).
void TestQeTallyReply::readingIsLinear()
{
    QFETCH(int, shape);
    QFETCH(int, n);
    QFETCH(QString, name);
    QFETCH(Stop, stopped);
    const int k = 8;
    const QeTallyReply::CompanyList shortList = QeTallyReply::ReadCompanyList(shaped(Shape(shape), n));
    const QeTallyReply::CompanyList longList = QeTallyReply::ReadCompanyList(shaped(Shape(shape), k * n));
    QCOMPARE(shortList.stopped, stopped);
    QCOMPARE(longList.stopped, stopped);
    QCOMPARE(shortList.name, name);
    QCOMPARE(longList.name, shape == NameOfPieces ? QStringLiteral("ab").repeated(k * n) : name);
    const QString figures = QStringLiteral("%1 steps for n, %2 for %3n").arg(shortList.steps).arg(longList.steps).arg(k);
    QVERIFY2(shortList.steps > 0, qPrintable(figures));
    if (stopped == Stop::None) {
        QVERIFY2(longList.steps <= k * shortList.steps, qPrintable(figures));
    } else {
        QVERIFY2(longList.steps == shortList.steps, qPrintable(figures));
    }
}

// A watching window is asked while a reply is read, and its "stop" ends the reading there: no
// name, no failure.
void TestQeTallyReply::cancelledWhileReading()
{
    const QString reply = shaped(SideBySide, 500000);
    int asked = 0;
    QeTallyReply::CompanyList list = QeTallyReply::ReadCompanyList(reply, [&asked] { return ++asked > 0; });
    QCOMPARE(list.name, QStringLiteral("Acme"));
    QVERIFY(asked > 0);
    asked = 0;
    list = QeTallyReply::ReadCompanyList(reply, [&asked] { return ++asked < 1; });
    QCOMPARE(list.stopped, Stop::Cancelled);
    QCOMPARE(asked, 1);
    QVERIFY(list.name.isEmpty());
    QVERIFY(list.failure.isEmpty());
}

namespace {

enum LongShape { OneText, OneCdata, OneComment, OneAttribute, OneInstruction, WideElements, SmallElements };

// A reply of about n characters: one token of nearly all of them, or many elements.
QString longReply(LongShape shape, qsizetype n)
{
    const QString x(n, QLatin1Char('x'));
    switch (shape) {
    case OneText: return QStringLiteral("<E>") + x + QStringLiteral("</E>");
    case OneCdata: return QStringLiteral("<E><![CDATA[") + x + QStringLiteral("]]></E>");
    case OneComment: return QStringLiteral("<E><!--") + x + QStringLiteral("--></E>");
    case OneAttribute: return QStringLiteral("<E A=\"") + x + QStringLiteral("\"/>");
    case OneInstruction: return QStringLiteral("<E><?tally ") + x + QStringLiteral("?></E>");
    case WideElements: {
        QString tag = QStringLiteral("<W");
        for (int i = 0; i < QeTallyXml::kMaxAttributes; ++i) { tag += QStringLiteral(" a%1='%2'").arg(i).arg(QString(80, QLatin1Char('v'))); }
        tag += QStringLiteral("/>");
        return QStringLiteral("<E>") + tag.repeated(n / tag.size()) + QStringLiteral("</E>");
    }
    case SmallElements: return QStringLiteral("<E>") + QStringLiteral("<D>x</D>").repeated(n / 8) + QStringLiteral("</E>");
    }
    return QString();
}

} // namespace

void TestQeTallyReply::cancelAskedEveryPiece_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("longToken");   // the place of the one long token among those read; -1 for none
    QTest::newRow("one text") << int(OneText) << 2;
    QTest::newRow("one CDATA section") << int(OneCdata) << 2;
    QTest::newRow("one comment") << int(OneComment) << 2;
    QTest::newRow("one attribute value") << int(OneAttribute) << 1;
    QTest::newRow("one processing instruction") << int(OneInstruction) << 2;
    QTest::newRow("wide elements") << int(WideElements) << -1;
    QTest::newRow("small elements") << int(SmallElements) << -1;
}

// A reply of a million characters is read with a watching window asked at every chance (no
// time between questions): no more than a piece of the text is handed to the XML reader before
// the first question, between two and after the last, also while the one long token is read
// (a question comes while it is being read, whatever the pieces it was fed in). The window's
// "stop" then ends the reading at once: not a character more is handed over. How long the
// stretches between questions take, with the 50 ms the reader leaves between them, is the
// benchmark's (ornivex-tallyreplybench).
void TestQeTallyReply::cancelAskedEveryPiece()
{
    QFETCH(int, shape);
    QFETCH(int, longToken);
    const qsizetype n = 1000 * 1000;
    const QString reply = longReply(LongShape(shape), n);
    std::vector<qint64> fedWhenAsked;
    std::vector<int> tokensWhenAsked;
    int tokens = 0;
    qsizetype longest = 0;
    {
        QeTallyXml::Reader *self = nullptr;
        QeTallyXml::Reader reader(
            reply,
            [&] {
                fedWhenAsked.push_back(self->CharactersFed());
                tokensWhenAsked.push_back(tokens);
                return true;
            },
            0);
        self = &reader;
        QXmlStreamReader &xml = reader.xml();
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            longest = qMax(longest, xml.text().size());
            longest = qMax(longest, xml.processingInstructionData().size());
            if (token == QXmlStreamReader::StartElement && !xml.attributes().isEmpty()) {
                longest = qMax(longest, xml.attributes().first().value().size());
            }
            ++tokens;
        }
        QCOMPARE(reader.stopped(), Stop::None);
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(reader.CharactersFed(), reply.size());
        fedWhenAsked.push_back(reader.CharactersFed());
    }
    qint64 gap = 0, last = 0;
    for (qint64 fed : fedWhenAsked) {
        gap = qMax(gap, fed - last);
        last = fed;
    }
    const QString figures = QStringLiteral("%1 questions, at most %2 characters between two").arg(fedWhenAsked.size() - 1).arg(gap);
    QVERIFY2(gap <= QeTallyXml::kPiece, qPrintable(figures));
    if (longToken >= 0) {
        QCOMPARE(longest, n);
        QVERIFY2(std::count(tokensWhenAsked.begin(), tokensWhenAsked.end(), longToken) > 0, qPrintable(figures));
    }

    // Stopped at the tenth question: nothing more is handed over.
    int asked = 0;
    qint64 fedAtStop = -1;
    QeTallyXml::Reader *self = nullptr;
    QeTallyXml::Reader reader(
        reply,
        [&] {
            if (++asked < 10) { return true; }
            fedAtStop = self->CharactersFed();
            return false;
        },
        0);
    self = &reader;
    while (!reader.atEnd()) { reader.readNext(); }
    QCOMPARE(reader.stopped(), Stop::Cancelled);
    QCOMPARE(asked, 10);
    QCOMPARE(reader.CharactersFed(), fedAtStop);
}

QTEST_APPLESS_MAIN(TestQeTallyReply)
#include "tst_qetallyreply.moc"
