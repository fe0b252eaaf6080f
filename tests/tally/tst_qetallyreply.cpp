// Reading Tally's company list without a server or a window: which name a reply gives, when it
// gives none, the bounds a reply is read within, and that the work of reading grows with the
// reply's length whatever its shape.
#include "tally/QeTallyReply.h"

#include <QtTest>

#include <time.h>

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

// The processor time this thread has spent, in nanoseconds: the reader's own work, whatever
// else the machine runs.
qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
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
    void readingIsLinear_data();
    void readingIsLinear();
    void cancelledWhileReading();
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
    QTest::newRow("a document type without declarations")
        << "<!DOCTYPE ENVELOPE SYSTEM \"tally[1].dtd\"><ENVELOPE>" + listOf("Acme") + "</ENVELOPE>" << "Acme" << Stop::None << false;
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
// element's attributes, a name's pieces) fails here. Both replies are read until their reading
// stops getting faster (a checked build's allocator maps fresh memory for a while); then each
// is read as many times as the short one takes 20 ms for, the best of three such runs
// counting, and the bound is three times the linear ratio.
void TestQeTallyReply::readingIsLinear()
{
    QFETCH(int, shape);
    QFETCH(int, n);
    QFETCH(QString, name);
    QFETCH(Stop, stopped);
    const int k = 8;
    const QString shortReply = shaped(Shape(shape), n), longReply = shaped(Shape(shape), k * n);
    const QString longName = shape == NameOfPieces ? QStringLiteral("ab").repeated(k * n) : name;
    auto readings = [stopped](const QString &reply, const QString &expected, int times) {
        const qint64 start = threadCpuNs();
        for (int i = 0; i < times; ++i) {
            const QeTallyReply::CompanyList list = QeTallyReply::ReadCompanyList(reply);
            if (list.stopped != stopped || list.name != expected) { return qint64(-1); }
        }
        return threadCpuNs() - start;
    };
    qint64 shortOnce = readings(shortReply, name, 1), last = shortOnce + readings(longReply, longName, 1);
    for (int round = 0; round < 10 && shortOnce >= 0; ++round) {
        shortOnce = readings(shortReply, name, 1);
        const qint64 now = shortOnce + readings(longReply, longName, 1);
        if (now > last * 9 / 10) { break; }
        last = now;
    }
    QVERIFY(shortOnce >= 0 && last >= 0);
    const int times = int(qBound(qint64(1), 20000000 / qMax(qint64(1), shortOnce), qint64(1000)));
    qint64 once = -1, many = -1;
    for (int run = 0; run < 3; ++run) {
        const qint64 a = readings(shortReply, name, times), b = readings(longReply, longName, times);
        once = once < 0 ? a : qMin(once, a);
        many = many < 0 ? b : qMin(many, b);
    }
    const QString figures = QStringLiteral("%1 ms for n, %2 ms for %3n, %4 times each").arg(once / 1e6).arg(many / 1e6).arg(k).arg(times);
    QVERIFY2(once > 0 && many > 0, qPrintable(figures));
    QVERIFY2(many <= 3 * k * once, qPrintable(figures));
}

// A watching window is asked while a long reply is read, and its "stop" ends the reading.
void TestQeTallyReply::cancelledWhileReading()
{
    const QString reply = shaped(SideBySide, 50000);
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

QTEST_APPLESS_MAIN(TestQeTallyReply)
#include "tst_qetallyreply.moc"
