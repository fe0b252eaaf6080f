// Reading Tally's replies without a server or a window: which name a company list gives, when it
// gives none, what an import's answer says, the bounds a reply is read within, that the work of
// reading grows with the reply's length whatever its shape, and that a watching window is asked
// by time, also while one long token is read.
#include "tally/QeTallyReply.h"

#include "ReadingTime.h"

#include <QtTest>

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
        // The name's text comes in n pieces, each inside an element of its own.
        return envelope(QStringLiteral("<COMPANYNAME.LIST><COMPANYNAME>") + QStringLiteral("<P>ab</P>").repeated(n)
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
    void bounds_data();
    void bounds();
    void importResult_data();
    void importResult();
    void readingIsLinear_data();
    void readingIsLinear();
    void cancelledWhileReading();
    void cancelAskedByTime_data();
    void cancelAskedByTime();
};

void TestQeTallyReply::companyList_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("listWithoutName");
    QTest::addColumn<bool>("failed");   // not well-formed XML

    QTest::newRow("one company, blanks kept") << envelope(listOf(" Sharma &amp; Sons ")) << " Sharma & Sons " << false << false;
    QTest::newRow("the last list wins") << envelope(listOf("First") + "<X>" + listOf("Second") + "</X>") << "Second" << false << false;
    QTest::newRow("the first name of a list") << envelope("<COMPANYNAME.LIST><COMPANYNAME>One</COMPANYNAME><COMPANYNAME>Two</COMPANYNAME>"
                                                          "</COMPANYNAME.LIST>")
                                              << "One" << false << false;
    // The text of every element inside the name; pieces of blanks between elements are no text.
    QTest::newRow("text of the elements inside") << envelope(listOf("\n  <A>Acme</A>\n  <B> Ltd</B> <![CDATA[ & Co]]>\n"))
                                                 << "Acme Ltd & Co" << false << false;
    QTest::newRow("a name of blanks only") << envelope(listOf("   ")) << "" << false << false;
    QTest::newRow("character references") << envelope(listOf("&#x20B9; &#65;")) << QString::fromUtf8("₹ A") << false << false;
    // Lists inside lists: the list whose start tag comes last gives the name.
    QTest::newRow("a list inside the name of another")
        << envelope("<COMPANYNAME.LIST><COMPANYNAME>Outer" + listOf("Inner") + "</COMPANYNAME></COMPANYNAME.LIST>") << "Inner" << false << false;
    QTest::newRow("a list inside another, before its name")
        << envelope("<COMPANYNAME.LIST>" + listOf("Inner") + "<COMPANYNAME>Outer</COMPANYNAME></COMPANYNAME.LIST>") << "Inner" << false << false;
    QTest::newRow("a name deeper than a child") << envelope("<COMPANYNAME.LIST><X><COMPANYNAME>Deep</COMPANYNAME></X></COMPANYNAME.LIST>")
                                                << "" << true << false;
    QTest::newRow("a list without a name after one with") << envelope(listOf("Acme") + "<COMPANYNAME.LIST/>") << "" << true << false;
    QTest::newRow("a list without a name before one with") << envelope("<COMPANYNAME.LIST/>" + listOf("Acme")) << "" << true << false;
    QTest::newRow("names are case-sensitive") << envelope("<companyname.list><companyname>x</companyname></companyname.list>")
                                              << "" << false << false;
    QTest::newRow("a prefix is part of the name")
        << envelope("<U:COMPANYNAME.LIST xmlns:U=\"TallyUDF\"><U:COMPANYNAME>x</U:COMPANYNAME></U:COMPANYNAME.LIST>") << "" << false << false;
    QTest::newRow("no list") << envelope("<NOTHING/>") << "" << false << false;
    QTest::newRow("empty reply") << "" << "" << false << false;
    // A fault anywhere, even after the name, gives no name.
    QTest::newRow("broken after the name") << envelope(listOf("Acme")) + "<broken" << "" << false << true;
    QTest::newRow("an HTTP error text") << "Error Occurred : 404 - Not Found" << "" << false << true;
    QTest::newRow("unclosed") << "<ENVELOPE>" + listOf("Acme") << "" << false << true;
    // The text was decoded before it came: a declared encoding changes nothing, a faulty
    // declaration stays a fault.
    QTest::newRow("a declaration naming UTF-16") << "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\"?>\r\n"
                                                        + envelope(listOf(QString::fromUtf8("Gupta \xe0\xa4\xb6")))
                                                 << QString::fromUtf8("Gupta \xe0\xa4\xb6") << false << false;
    QTest::newRow("an encoding after standalone") << "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?>"
                                                         + envelope(listOf("Acme"))
                                                  << "" << false << true;
    QTest::newRow("an encoding that is no name") << "<?xml version=\"1.0\" encoding=\"8-bit\"?>" + envelope(listOf("Acme")) << ""
                                                 << false << true;
    // Texts longer than the pieces the reader is fed, whatever stands where one piece ends.
    const QString clef = QString::fromUtf8("\xf0\x9d\x84\x9e");   // one character, two UTF-16 units
    QTest::newRow("characters beyond the BMP across pieces") << envelope(listOf(clef.repeated(9000))) << clef.repeated(9000) << false
                                                             << false;
    QTest::newRow("CDATA across pieces") << envelope(listOf("<![CDATA[" + QStringLiteral("a]").repeated(9000) + "]]>"))
                                         << QStringLiteral("a]").repeated(9000) << false << false;
    QTest::newRow("line ends across pieces") << envelope(listOf(QStringLiteral("ab\r\n").repeated(5000)))
                                             << QStringLiteral("ab\n").repeated(5000) << false << false;
}

void TestQeTallyReply::companyList()
{
    QFETCH(QString, reply);
    QFETCH(QString, name);
    QFETCH(bool, listWithoutName);
    QFETCH(bool, failed);
    const QeTallyReply::CompanyList list = QeTallyReply::ReadCompanyList(reply);
    QCOMPARE(list.name, name);
    QCOMPARE(list.listWithoutName, listWithoutName);
    QCOMPARE(!list.failure.isEmpty(), failed);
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
    // Declared entities would multiply a short reply into a long one.
    QTest::newRow("a document type with declarations")
        << "<!DOCTYPE ENVELOPE [<!ENTITY n \"Acme\">]><ENVELOPE>" + listOf("&n;") + "</ENVELOPE>" << "" << Stop::Declarations << false;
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
                                                   << "" << Stop::Declarations << false;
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
    QTest::newRow("an ERRORS inside another") << "<ERRORS>0<ERRORS>0</ERRORS></ERRORS>" << false << "00" << "" << Stop::None;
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
    const QString errors = QStringLiteral("<ERRORS>0</ERRORS>");
    QTest::newRow("3,000,000 deep") << QStringLiteral("<D>").repeated(3000000) + errors + QStringLiteral("</D>").repeated(3000000)
                                    << false << "-" << "" << Stop::TooDeep;
    QTest::newRow("120,000 attributes") << "<R" + attributes(120000) + ">" + errors + "</R>" << false << "-" << "" << Stop::TooManyAttributes;
    QTest::newRow("entities of its own") << "<!DOCTYPE R [<!ENTITY z \"0\">]><R><ERRORS>&z;</ERRORS></R>" << false << "-" << ""
                                         << Stop::Declarations;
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

// The processor time of reading a reply eight times as long is about eight times as much, not
// sixty-four: a reader whose work grew with the square of a reply's length (its depth, one
// element's attributes, a name's pieces) fails here. The bound is three times the linear ratio.
void TestQeTallyReply::readingIsLinear()
{
    QFETCH(int, shape);
    QFETCH(int, n);
    QFETCH(QString, name);
    QFETCH(Stop, stopped);
    const int k = 8;
    const QString shortReply = shaped(Shape(shape), n), longReply = shaped(Shape(shape), k * n);
    const QString longName = shape == NameOfPieces ? QStringLiteral("ab").repeated(k * n) : name;
    auto reading = [stopped](const QString &reply, const QString &expected) {
        return [&reply, &expected, stopped] {
            const QeTallyReply::CompanyList list = QeTallyReply::ReadCompanyList(reply);
            return list.stopped == stopped && list.name == expected;
        };
    };
    const readingtime::Pair t = readingtime::compare(reading(shortReply, name), reading(longReply, longName));
    const QString figures = QStringLiteral("%1 ms for n, %2 ms for %3n, %4 times each").arg(t.first / 1e6).arg(t.second / 1e6).arg(k).arg(t.times);
    QVERIFY2(t.first > 0 && t.second > 0, qPrintable(figures));
    QVERIFY2(t.second <= 3 * k * t.first, qPrintable(figures));
}

// A watching window is asked while a long reply is read, and its "stop" ends the reading.
void TestQeTallyReply::cancelledWhileReading()
{
    const QString reply = shaped(SideBySide, 500000);
    int asked = 0;
    QeTallyReply::CompanyList list = QeTallyReply::ReadCompanyList(reply, [&asked] { return ++asked > 0; });
    QCOMPARE(list.name, QStringLiteral("Acme"));
    QVERIFY(asked > 0);
    asked = 0;
    list = QeTallyReply::ReadCompanyList(reply, [&asked] { return ++asked < 2; });
    QCOMPARE(list.stopped, Stop::Cancelled);
    QCOMPARE(asked, 2);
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

void TestQeTallyReply::cancelAskedByTime_data()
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

// A reply of 24 million characters is read with a watching window that answers "go on" and
// notes when it was asked: the longest stretch of the reading thread's processor time before
// the first question, between two and after the last stays far under a second (the reader asks
// once 50 ms have passed), and a question comes also while the one long token is read, which
// is the same reading whatever the pieces it was fed in.
void TestQeTallyReply::cancelAskedByTime()
{
    QFETCH(int, shape);
    QFETCH(int, longToken);
    const qsizetype n = 24 * 1000 * 1000;
    const QString reply = longReply(LongShape(shape), n);
    std::vector<qint64> askedAt;
    std::vector<int> tokensWhenAsked;
    int tokens = 0;
    qsizetype longest = 0;
    const qint64 start = readingtime::threadCpuNs();
    {
        QeTallyXml::Reader reader(reply, [&] {
            askedAt.push_back(readingtime::threadCpuNs());
            tokensWhenAsked.push_back(tokens);
            return true;
        });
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
    }
    const qint64 end = readingtime::threadCpuNs();
    qint64 gap = 0, last = start;
    for (qint64 t : askedAt) {
        gap = qMax(gap, t - last);
        last = t;
    }
    gap = qMax(gap, end - last);
    const QString figures = QStringLiteral("%1 questions in %2 ms, the longest stretch %3 ms")
                                .arg(askedAt.size())
                                .arg((end - start) / 1e6)
                                .arg(gap / 1e6);
    QVERIFY2(gap < 300 * 1000 * 1000, qPrintable(figures));
    if (longToken >= 0) {
        QCOMPARE(longest, n);
        QVERIFY2(std::count(tokensWhenAsked.begin(), tokensWhenAsked.end(), longToken) > 0, qPrintable(figures));
    }
}

QTEST_APPLESS_MAIN(TestQeTallyReply)
#include "tst_qetallyreply.moc"
