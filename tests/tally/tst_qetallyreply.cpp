// Reading Tally's company list without a server or a window: which name a reply gives, when it
// gives none, and that a reply nested ever deeper is read in work that grows with its length.
#include "tally/QeTallyReply.h"

#include <QtTest>

namespace {

QString listOf(const QString &name)
{
    return QStringLiteral("<COMPANYNAME.LIST><COMPANYNAME>%1</COMPANYNAME></COMPANYNAME.LIST>").arg(name);
}

QString envelope(const QString &body) { return QStringLiteral("<ENVELOPE><BODY><DATA>") + body + QStringLiteral("</DATA></BODY></ENVELOPE>"); }

} // namespace

class TestQeTallyReply : public QObject {
    Q_OBJECT
private slots:
    void companyList_data();
    void companyList();
    void deepReplyIsLinear();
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

// 300,000 elements inside one another, the company inside them all: read in steps that grow
// with the length, the same per element at every depth.
void TestQeTallyReply::deepReplyIsLinear()
{
    auto reply = [](int depth) {
        return QStringLiteral("<ENVELOPE>") + QStringLiteral("<D>").repeated(depth) + listOf("Deep Traders")
             + QStringLiteral("</D>").repeated(depth) + QStringLiteral("</ENVELOPE>");
    };
    auto steps = [&reply](int depth) {
        const QeTallyReply::CompanyList list = QeTallyReply::ReadCompanyList(reply(depth));
        return list.name == QLatin1String("Deep Traders") ? list.steps : -1;
    };
    const int n = 100000;
    const qint64 s[] = {steps(n), steps(2 * n), steps(3 * n)};
    const QString figures = QStringLiteral("%1 / %2 / %3").arg(s[0]).arg(s[1]).arg(s[2]);
    QVERIFY2(s[0] > 0 && s[1] > 0 && s[2] > 0, qPrintable(figures));
    QVERIFY2(s[1] - s[0] == s[2] - s[1], qPrintable(figures));
    QVERIFY2(s[2] <= 3 * (2 * 3 * n) , qPrintable(figures));
}

QTEST_APPLESS_MAIN(TestQeTallyReply)
#include "tst_qetallyreply.moc"
