// The reading of a Tally master file, without a window or a database: the bytes of a file in,
// the masters out, each with its look-ups and its verdict, or the file refused; that the bytes
// are decoded once and the reader reads those characters; and that the work of reading grows
// with the file alone, whatever prefixes its elements declare.
#include "tally/QeTallyMasterFile.h"

#include <QtTest>

using namespace QeTallyMasters;

namespace {

// UTF-16 written unit by unit, so that a half of a surrogate pair can stand alone.
QByteArray utf16(const QString &text, bool bigEndian = false, bool mark = true)
{
    QByteArray out;
    auto put = [&out, bigEndian](char16_t u) {
        const char hi = char(u >> 8), lo = char(u & 0xFF);
        out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    };
    if (mark) { put(0xFEFF); }
    for (QChar c : text) { put(c.unicode()); }
    return out;
}

QString verdictName(Verdict v)
{
    switch (v) {
    case Verdict::Add: return QStringLiteral("Add");
    case Verdict::Passed: return QStringLiteral("Passed");
    case Verdict::NoName: return QStringLiteral("NoName");
    case Verdict::NoGroup: return QStringLiteral("NoGroup");
    case Verdict::NoUnit: return QStringLiteral("NoUnit");
    case Verdict::NameTooLong: return QStringLiteral("NameTooLong");
    }
    return QString();
}

// "L|name|group|verdict" or "S|name|group|category|unit|verdict".
QString describe(const Master &m)
{
    if (m.kind == Kind::Ledger) { return QStringList{"L", m.name, m.group, verdictName(m.verdict)}.join('|'); }
    return QStringList{"S", m.name, m.group, m.category, m.unit, verdictName(m.verdict)}.join('|');
}

QString envelope(const QString &body)
{
    return QStringLiteral("<ENVELOPE>\r\n <BODY>\r\n") + body + QStringLiteral(" </BODY>\r\n</ENVELOPE>\r\n");
}

QString ledger(const QString &name, const QString &parent)
{
    return QStringLiteral("  <TALLYMESSAGE><LEDGER NAME=\"%1\"><PARENT>%2</PARENT></LEDGER></TALLYMESSAGE>\r\n").arg(name, parent);
}

QString item(const QString &name, const QString &children)
{
    return QStringLiteral("  <TALLYMESSAGE><STOCKITEM NAME=\"%1\">%2</STOCKITEM></TALLYMESSAGE>\r\n").arg(name, children);
}

const QString kNone = QStringLiteral("<no fault line>");

} // namespace

class TestQeTallyMasterFile : public QObject {
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void bounds_data();
    void bounds();
    void decodedOnce();
    void nameSpacesCostNothing();
};

void TestQeTallyMasterFile::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("masters");   // empty for a refused file
    QTest::addColumn<QString>("fault");         // the fault line of a file that is not XML

    QTest::newRow("as Tally writes it")
        << utf16(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<ENVELOPE>\r\n <BODY>\r\n"
                                "  <TALLYMESSAGE xmlns:UDF=\"TallyUDF\">\r\n"
                                "   <LEDGER NAME=\" O'Neil &amp; Sons \" RESERVEDNAME=\"\">\r\n"
                                "    <ADDRESS.LIST TYPE=\"String\"><ADDRESS>12 &#4; MG Road</ADDRESS></ADDRESS.LIST>\r\n"
                                "    <PARENT>Bombay Debtors</PARENT>\r\n"
                                "    <PARENT> Sundry Debtors </PARENT>\r\n"
                                "    <UDF:GSTREGNO>27AAAAA0000A1Z5</UDF:GSTREGNO>\r\n"
                                "   </LEDGER>\r\n  </TALLYMESSAGE>\r\n"
                                "  <TALLYMESSAGE>\r\n   <STOCKITEM NAME=\"Widget &quot;Pro&quot;\">\r\n"
                                "    <PARENT>Gadgets</PARENT>\r\n    <CATEGORY>Premium</CATEGORY>\r\n"
                                "    <BASEUNITS>Nos</BASEUNITS>\r\n   </STOCKITEM>\r\n  </TALLYMESSAGE>\r\n"
                                "  <TALLYMESSAGE><LEDGER NAME=\"Split Parent\"><PARENT>Sundry Cred\r\n"
                                "        itors</PARENT></LEDGER></TALLYMESSAGE>\r\n"
                                " </BODY>\r\n</ENVELOPE>\r\n"))
        << QStringList{"L|O'Neil & Sons|Sundry Debtors|Add", "L|Split Parent|Sundry Creditors|Add",
                       "S|Widget \"Pro\"|Gadgets|Premium|Nos|Add"}
        << kNone;

    const QString l100 = QStringLiteral("L").repeated(100), s50 = QStringLiteral("S").repeated(50);
    QTest::newRow("ledgers left out, and why")
        << utf16(envelope(ledger("Cash", "Cash-in-Hand") + ledger("PURCHASE", "Purchase Accounts")
                          + ledger("sales", "Sales Accounts") + ledger("Sales Commission", "Indirect Expenses")
                          + "  <TALLYMESSAGE><LEDGER NAME=\"No Parent\"><OPENINGBALANCE>5</OPENINGBALANCE></LEDGER></TALLYMESSAGE>\r\n"
                          + ledger("Blank Parent", " ")
                          + "  <TALLYMESSAGE><LEDGER><PARENT>Sundry Debtors</PARENT></LEDGER></TALLYMESSAGE>\r\n"
                          + ledger("", "Sundry Debtors") + ledger(l100, "Sundry Debtors")
                          + ledger(l100 + "x", "Sundry Debtors") + ledger("Primary Parent", "Primary")))
        << QStringList{"L|Cash|Cash-in-Hand|Passed", "L|PURCHASE|Purchase Accounts|Passed", "L|sales|Sales Accounts|Passed",
                       "L|Sales Commission|Indirect Expenses|Add", "L|No Parent||NoGroup", "L|Blank Parent||NoGroup",
                       "L||Sundry Debtors|NoName", "L||Sundry Debtors|NoName", "L|" + l100 + "|Sundry Debtors|Add",
                       "L|" + l100 + "x|Sundry Debtors|NameTooLong", "L|Primary Parent|Primary|Add"}
        << kNone;
    QTest::newRow("stock items left out, and why; look-ups of none")
        << utf16(envelope(item("Unitless", "<PARENT>Fasteners</PARENT><CATEGORY>Steel</CATEGORY>")
                          + item("Blank Unit", "<PARENT>Fasteners</PARENT><BASEUNITS>  </BASEUNITS>")
                          + item("Primary Unit", "<BASEUNITS>Primary</BASEUNITS>")
                          + item("Lower Primary", "<PARENT>Primary</PARENT><CATEGORY>Primary</CATEGORY><BASEUNITS>primary</BASEUNITS>")
                          + item(s50, "<BASEUNITS>Nos</BASEUNITS>") + item(s50 + "x", "<PARENT>Fasteners</PARENT><BASEUNITS>Nos</BASEUNITS>")
                          + item(" ", "<BASEUNITS>Nos</BASEUNITS>")))
        << QStringList{"S|Unitless|Fasteners|Steel||NoUnit", "S|Blank Unit|Fasteners|||NoUnit", "S|Primary Unit||||NoUnit",
                       "S|Lower Primary|||primary|Add", "S|" + s50 + "|||Nos|Add",
                       "S|" + s50 + "x|Fasteners||Nos|NameTooLong", "S||||Nos|NoName"}
        << kNone;

    // Ledgers first, each kind in document order, wherever an element stands; a value is all
    // the text inside its element, blanks trimmed; a child is known by its local name; each
    // value belongs to its own element, also a master inside another's value.
    QTest::newRow("where masters stand and what their values hold")
        << utf16(envelope(item("First Item", "<BASEUNITS>Kg</BASEUNITS>")
                          + "  <A><B><LEDGER NAME=\"Deep\"><PARENT>  Sundry <X>Debtors</X>  </PARENT></LEDGER></B></A>\r\n"
                          + item("Prefixed", "<UDF:PARENT xmlns:UDF=\"TallyUDF\">Metals</UDF:PARENT><BASEUNITS>Kg</BASEUNITS>")
                          + "  <LEDGER NAME=\"Outer\"><PARENT>Sundry <LEDGER NAME=\"Inner\"><PARENT>Creditors</PARENT>"
                            "</LEDGER></PARENT></LEDGER>\r\n"
                          + "  <LEDGER NAME=\"After Outer\"></LEDGER>\r\n"))
        << QStringList{"L|Deep|Sundry Debtors|Add", "L|Outer|Sundry Creditors|Add", "L|Inner|Creditors|Add",
                       "L|After Outer||NoGroup", "S|First Item|||Kg|Add", "S|Prefixed|Metals||Kg|Add"}
        << kNone;
    // Prefixes are read as part of a name and never looked up: one that no element declares is
    // no fault.
    QTest::newRow("a prefix nobody declares")
        << utf16(envelope(item("Undeclared", "<UDF:PARENT>Metals</UDF:PARENT><BASEUNITS>Kg</BASEUNITS>")))
        << QStringList{"S|Undeclared|Metals||Kg|Add"} << kNone;

    // The encodings a master file comes in; names beyond ASCII and a whole surrogate pair.
    const QString party = QString::fromUtf8("Café हल्दी ₹ 𝄞 Traders");
    const QString body = envelope(ledger(party, "Sundry Debtors"));
    const QStringList partyMasters{"L|" + party + "|Sundry Debtors|Add"};
    QTest::newRow("UTF-16BE without a mark") << utf16(body, true, false) << partyMasters << kNone;
    QTest::newRow("UTF-16LE without a mark") << utf16(body, false, false) << partyMasters << kNone;
    QTest::newRow("UTF-8 with a mark") << QByteArray("\xEF\xBB\xBF" + body.toUtf8()) << partyMasters << kNone;
    QTest::newRow("UTF-8 without a mark") << body.toUtf8() << partyMasters << kNone;
    QTest::newRow("ISO-8859-1 declared")
        << QString("<?xml version='1.0' encoding='ISO-8859-1'?>\n" + envelope(ledger(QString::fromUtf8("Crème Café"), "Sundry Debtors")))
               .toLatin1()
        << QStringList{QString::fromUtf8("L|Crème Café|Sundry Debtors|Add")} << kNone;
    QTest::newRow("windows-1252 declared")
        << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
                      + envelope(ledger("Cafe Euro Stores", "Sundry Debtors")).toLatin1().replace("Cafe Euro", "Caf\xE9 \x80"))
        << QStringList{QString::fromUtf8("L|Café € Stores|Sundry Debtors|Add")} << kNone;

    // Refused: bytes that are not text in their encoding, and text that is not XML.
    const QString high(QChar(0xD834)), low(QChar(0xDD1E));
    QTest::newRow("UTF-16 with a lone high surrogate in a name")
        << utf16(envelope(ledger("Verma" + high + " Stores", "Sundry Debtors") + item("Bolt", "<BASEUNITS>Box</BASEUNITS>")))
        << QStringList{} << kNone;
    QTest::newRow("UTF-16BE with a lone low surrogate in a value")
        << utf16(envelope(item("Bolt", "<PARENT>Fix" + low + "ings</PARENT><BASEUNITS>Box</BASEUNITS>")), true, false)
        << QStringList{} << kNone;
    QTest::newRow("UTF-16 ending in a high surrogate")
        << utf16(envelope(ledger("Verma Stores", "Sundry Debtors")) + high) << QStringList{} << kNone;
    QTest::newRow("UTF-16 with an odd last byte")
        << QByteArray(utf16(envelope(ledger("Verma Stores", "Sundry Debtors"))) + '\n') << QStringList{} << kNone;
    QTest::newRow("8-bit text that is not UTF-8")
        << QString(envelope(ledger(QString::fromUtf8("Café"), "Sundry Debtors"))).toLatin1() << QStringList{} << kNone;
    // Cut inside its last character, a file of whole masters all the same.
    QTest::newRow("UTF-8 ending inside a character")
        << QByteArray(envelope(ledger("Cash E", "Cash-in-Hand")).toUtf8() + "\xE2\x82") << QStringList{} << kNone;
    QTest::newRow("UTF-8 declared as UTF-16")
        << QString("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n" + envelope(ledger("Verma Stores", "Sundry Debtors"))).toUtf8()
        << QStringList{} << kNone;
    QTest::newRow("not well-formed") << utf16("<ENVELOPE><LEDGER NAME=\"Broken\"><PARENT>x</LEDGER>") << QStringList{}
                                     << "<ENVELOPE><LEDGER NAME=\"Broken\"><PARENT>x</LEDGER>";
    QTest::newRow("empty file") << QByteArray() << QStringList{} << "";

    // The fault line as the file's line ends make it: the lines of a file with LF ends are
    // joined into one, those of a file with CR LF (or CR) ends keep their carriage returns, and
    // with them the file's lines, their blanks at the start dropped.
    const QStringList broken{"<ENVELOPE>", " <BODY>", "  <LEDGER NAME=\"Broken\"><PARENT>x</LEDGER>", " </BODY>", "</ENVELOPE>"};
    QTest::newRow("fault on line 3, LF ends") << utf16(broken.join('\n')) << QStringList{}
                                              << "<ENVELOPE><BODY><LEDGER NAME=\"Broken\"><PARENT>x</LEDGER></BODY></ENVELOPE>";
    QTest::newRow("fault on line 3, CR LF ends") << utf16(broken.join("\r\n")) << QStringList{}
                                                 << "<LEDGER NAME=\"Broken\"><PARENT>x</LEDGER>";
    QTest::newRow("fault on line 3, CR ends") << utf16(broken.join('\r')) << QStringList{}
                                              << "  <LEDGER NAME=\"Broken\"><PARENT>x</LEDGER>";
    QTest::newRow("fault on the last line, CR LF ends")
        << utf16("<ENVELOPE>\r\n <BODY>\r\n  <LEDGER NAME=\"A\"><PARENT>x</PARENT></LEDGER>\r\n </BODY>\r\n</ENVELOPE") << QStringList{}
        << "</ENVELOPE";
}

void TestQeTallyMasterFile::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, masters);
    QFETCH(QString, fault);
    const QeTallyMasterFile file(bytes);
    QStringList read;
    for (qsizetype i = 0; i < file.Count(); ++i) { read << describe(file.MasterAt(i)); }
    QCOMPARE(read, masters);
    QCOMPARE(file.IsReadable(), !masters.isEmpty());
    QCOMPARE(file.FaultLine().value_or(kNone), fault);
}

// A file past a bound of every Tally text is not read at all, the masters before the fault
// neither; one within is read as any other.
void TestQeTallyMasterFile::bounds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("stopped");   // QeTallyXml::Stop
    QTest::addColumn<QStringList>("masters");

    const QString before = ledger("Before", "Sundry Debtors");
    auto attributes = [](int count) {
        QString out;
        for (int i = 0; i < count; ++i) { out += QStringLiteral(" A%1=\"\"").arg(i); }
        return out;
    };
    // ENVELOPE and BODY, then D elements, then the LEDGER and its PARENT: depth in all.
    auto ledgerAtDepth = [&before](int depth) {
        const int around = depth - 4;
        return utf16(envelope(before + QStringLiteral("<D>").repeated(around) + "<LEDGER NAME=\"Deep\"><PARENT>Sundry Debtors</PARENT></LEDGER>"
                              + QStringLiteral("</D>").repeated(around)));
    };
    using QeTallyXml::Stop;
    const int depth = QeTallyXml::kMaxDepth, width = QeTallyXml::kMaxAttributes;
    QTest::newRow("a value at the depth bound") << ledgerAtDepth(depth) << int(Stop::None)
                                                << QStringList{"L|Before|Sundry Debtors|Add", "L|Deep|Sundry Debtors|Add"};
    QTest::newRow("a level deeper") << ledgerAtDepth(depth + 1) << int(Stop::TooDeep) << QStringList{};
    QTest::newRow("deep and unclosed") << utf16("<ENVELOPE>" + before + QStringLiteral("<D>").repeated(100000)) << int(Stop::TooDeep)
                                       << QStringList{};
    QTest::newRow("a name among attributes at the bound")
        << utf16(envelope("<LEDGER NAME=\"Wide\"" + attributes(width - 1) + "><PARENT>Sundry Debtors</PARENT></LEDGER>"))
        << int(Stop::None) << QStringList{"L|Wide|Sundry Debtors|Add"};
    QTest::newRow("an attribute more")
        << utf16(envelope(before + "<LEDGER NAME=\"Wide\"" + attributes(width) + "><PARENT>Sundry Debtors</PARENT></LEDGER>"))
        << int(Stop::TooManyAttributes) << QStringList{};
    QTest::newRow("40,000 attributes") << utf16(envelope(before + "<X" + attributes(40000) + "/>")) << int(Stop::TooManyAttributes)
                                       << QStringList{};
    QTest::newRow("entities of its own")
        << utf16("<!DOCTYPE ENVELOPE [<!ENTITY p \"Sundry Debtors\">]>" + envelope(ledger("Entity", "&p;"))) << int(Stop::InternalSubset)
        << QStringList{};
    QTest::newRow("an empty internal subset") << utf16("<!DOCTYPE ENVELOPE []>" + envelope(before)) << int(Stop::InternalSubset)
                                              << QStringList{};
    // A definition outside the file is never read: a reference to what it would declare is
    // neither kept in a name nor dropped from it.
    QTest::newRow("an outside definition")
        << utf16("<!DOCTYPE ENVELOPE SYSTEM \"file:///etc/shadow\">" + envelope(before + ledger("Entity", "Sundry &xxe;Debtors")))
        << int(Stop::ExternalDefinition) << QStringList{};
    QTest::newRow("a document type of a name alone") << utf16("<!DOCTYPE ENVELOPE>\r\n" + envelope(before)) << int(Stop::None)
                                                     << QStringList{"L|Before|Sundry Debtors|Add"};
}

void TestQeTallyMasterFile::bounds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, stopped);
    QFETCH(QStringList, masters);
    const QeTallyMasterFile file(bytes);
    QCOMPARE(int(file.Refused()), stopped);
    QCOMPARE(file.IsReadable(), stopped == int(QeTallyXml::Stop::None));
    QStringList read;
    for (qsizetype i = 0; i < file.Count(); ++i) { read << describe(file.MasterAt(i)); }
    QCOMPARE(read, masters);
    QVERIFY(!file.FaultLine());
}

// A master file of UTF-16LE whose first marks are followed by one more, an XML declaration naming
// UTF-16LE and then a document type with an entity whose bytes read as UTF-16LE only: the bytes
// are decoded once, the third mark is a character before the declaration, and the file is not
// read, wherever the UTF-16 text stands after the declaration (a reader that decoded the rest
// anew would find, at one of these places, an internal subset the bounds never saw and a ledger
// in "Sundry Debtors" from its entity).
void TestQeTallyMasterFile::decodedOnce()
{
    const QString doc = QStringLiteral("<!DOCTYPE E [<!ENTITY p \"Sundry Debtors\">]><E><LEDGER NAME=\"Injected Ledger\">"
                                       "<PARENT>&p;</PARENT></LEDGER></E>");
    QString bytesOfDoc;
    for (QChar c : doc) { bytesOfDoc.append(QChar(c.unicode() & 0xFF)).append(QChar(c.unicode() >> 8)); }
    const QString mark(QChar(QChar::ByteOrderMark));
    for (int pad = 0; pad < 1024; ++pad) {
        const QeTallyMasterFile file(
            utf16(mark + mark + "<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>" + QString(pad, QLatin1Char(' ')) + bytesOfDoc));
        QVERIFY2(!file.IsReadable() && file.Count() == 0, qPrintable(QString::number(pad)));
    }
}

// A file whose elements each declare 256 prefixes, nested 250 deep, with ledgers inside, is read
// with the same work as a file of the same size and shape whose attributes declare nothing: the
// prefixes are never looked up (that a prefix nobody declares is no fault shows it too). A
// reader that kept every declaration and searched them for each name took many times as long;
// the two files' times are the benchmark's (ornivex-tallyreplybench).
void TestQeTallyMasterFile::nameSpacesCostNothing()
{
    // ENVELOPE, BODY, the stack, then TALLYMESSAGE, LEDGER and PARENT: the depth bound less one.
    const int depth = QeTallyXml::kMaxDepth - 6, width = QeTallyXml::kMaxAttributes, ledgers = 3000;
    // "xmlns:pN" declares a prefix; "xmlns_pN", as long, is an attribute like any other.
    auto stacked = [&](const QString &declare) {
        QString open = QStringLiteral("<S");
        for (int i = 0; i < width; ++i) { open += QStringLiteral(" %1%2=\"urn:%2\"").arg(declare).arg(i); }
        open += QLatin1Char('>');
        QString inside;
        for (int i = 0; i < ledgers; ++i) { inside += ledger(QStringLiteral("Party %1").arg(i), QStringLiteral("Sundry Debtors")); }
        return utf16(envelope(open.repeated(depth) + inside + QStringLiteral("</S>").repeated(depth)));
    };
    const QByteArray withPrefixes = stacked(QStringLiteral("xmlns:p")), plain = stacked(QStringLiteral("xmlns_p"));
    QCOMPARE(withPrefixes.size(), plain.size());
    const QeTallyMasterFile prefixed(withPrefixes), unprefixed(plain);
    QVERIFY(prefixed.IsReadable() && unprefixed.IsReadable());
    QCOMPARE(prefixed.Count(), qsizetype(ledgers));
    QCOMPARE(unprefixed.Count(), qsizetype(ledgers));
    QCOMPARE(describe(prefixed.MasterAt(ledgers - 1)), QStringLiteral("L|Party %1|Sundry Debtors|Add").arg(ledgers - 1));
    QCOMPARE(prefixed.Steps(), unprefixed.Steps());
}

QTEST_APPLESS_MAIN(TestQeTallyMasterFile)
#include "tst_qetallymasterfile.moc"
