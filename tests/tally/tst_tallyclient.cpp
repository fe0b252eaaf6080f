// The Tally client's HTTP exchange against a loopback server: what a post returns for each
// kind of answer, the accept rule (a reply decoded once, exactly, and read as XML, never a phrase
// found in its text), a Tally that stops answering or answers with a failed status, a Tally that
// works on a request before it answers, the ping, the company list, the connection and its one
// message, and the address.
#include "core/QeGlobals.h"
#include "tally/QeTally.h"
#include "tally/QeTallyXml.h"

#include "LoopbackHttpServer.h"
#include "TallyStandIn.h"
#include "TestSupport.h"

#include <QtTest>

namespace {

const QByteArray kTallyHome = "<RESPONSE>TallyPrime Server is Running</RESPONSE>";

// One reply that serves a whole connection: the ping's RESPONSE text, a company list and an
// accepted import.
QByteArray connectionReply(const QByteArray &companies)
{
    return "<ENVELOPE><RESPONSE>TallyPrime Server is Running</RESPONSE><BODY><DATA>" + companies
           + "</DATA></BODY><ERRORS>0</ERRORS></ENVELOPE>";
}

// Time-outs no loopback exchange comes near, however busy the machine: a test whose subject is
// a time-out sets its own.
void pointAt(QeTally &t, int port)
{
    t.setHost(QStringLiteral("127.0.0.1"));
    t.setPort(port);
    t.setTimeouts(60, 600);
}

} // namespace

class TestTallyClient : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void newObject();
    void replyRule_data();
    void replyRule();
    void postResults_data();
    void postResults();
    void postSendsTextUnchanged();
    void closedPort();
    void timeOut();
    void replyLimit_data();
    void replyLimit();
    void refusedReplyStopsTheRun_data();
    void refusedReplyStopsTheRun();
    void acceptedOnlyWhenSuccessful_data();
    void acceptedOnlyWhenSuccessful();
    void cancelStopsTheRun();
    void noAnswerEndsTheRun_data();
    void noAnswerEndsTheRun();
    void statusTextInTallysCodePage_data();
    void statusTextInTallysCodePage();
    void workingTallyIsWaitedFor();
    void headerTooLargeIsRefused();
    void replyDecodedOnce();
    void repliesAreExactText_data();
    void repliesAreExactText();
    void unusableAddress_data();
    void unusableAddress();
    void ping_data();
    void ping();
    void companyList_data();
    void companyList();
    void connectSendsDefaultMasters();
    void connectStopsAtAnUnreadableList();
    void addressTakesEffectAtConnect();

private:
    std::unique_ptr<LoopbackHttpServer> m_server;
};

void TestTallyClient::initTestCase()
{
    isolateSettings();
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->port() > 0);
}

void TestTallyClient::init()
{
    IsDevMode = false;
    m_server->setDelayMs(0);
    m_server->setReply(200, connectionReply("<NOTHING/>"), "text/xml");
}

void TestTallyClient::newObject()
{
    QeTally t;
    QCOMPARE(t.Host(), QStringLiteral("localhost"));
    QCOMPARE(t.Port(), 9000);
    QCOMPARE(t.HTTPAddress(), QStringLiteral("http://localhost:9000"));
    QVERIFY(t.ActiveComp().isEmpty());
    QVERIFY(t.HTTPAddressPingMsg().isEmpty());
    QVERIFY(!t.IsConnected());
}

void TestTallyClient::replyRule_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("ok");
    QTest::newRow("plain") << "<ERRORS>0</ERRORS>" << true;
    QTest::newRow("inside a reply") << "<RESPONSE><CREATED>3</CREATED><ERRORS>0</ERRORS></RESPONSE>" << true;
    QTest::newRow("deep in an envelope, after a declaration")
        << "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<ENVELOPE><BODY><DATA><IMPORTRESULT><CREATED>1</CREATED>"
           "<ERRORS>0</ERRORS></IMPORTRESULT></DATA></BODY></ENVELOPE>"
        << true;
    // The value as XML gives it.
    QTest::newRow("a character reference") << "<R><ERRORS>&#48;</ERRORS></R>" << true;
    QTest::newRow("ten errors") << "<ERRORS>10</ERRORS>" << false;
    QTest::newRow("lower case") << "<errors>0</errors>" << false;
    QTest::newRow("blanks around") << "<ERRORS> 0 </ERRORS>" << false;
    QTest::newRow("one error") << "<ERRORS>1</ERRORS>" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("http error text") << "Error Occurred : 500 - Internal Server Error" << false;
    // The phrase in a text that is not XML, or where no element holds it, is no answer.
    QTest::newRow("the phrase, then no XML") << "<ERRORS>0</ERRORS> this is <<not xml" << false;
    QTest::newRow("beside other errors, no single root") << "<LINEERROR>x</LINEERROR><ERRORS>0</ERRORS>" << false;
    QTest::newRow("in a comment") << "<R><!-- <ERRORS>0</ERRORS> --><ERRORS>1</ERRORS></R>" << false;
    QTest::newRow("in CDATA") << "<R><![CDATA[<ERRORS>0</ERRORS>]]></R>" << false;
    QTest::newRow("in an attribute") << "<R A=\"<ERRORS>0</ERRORS>\"/>" << false;
    QTest::newRow("a prefixed name") << "<R xmlns:U=\"u\"><U:ERRORS>0</U:ERRORS></R>" << false;
    QTest::newRow("one of two says 2") << "<R><ERRORS>0</ERRORS><ERRORS>2</ERRORS></R>" << false;
    QTest::newRow("no ERRORS") << "<RESPONSE>Unknown Request</RESPONSE>" << false;
    // An ERRORS element holds its count alone.
    QTest::newRow("an element inside ERRORS") << "<RESPONSE><ERRORS><X>0</X></ERRORS></RESPONSE>" << false;
    QTest::newRow("a comment inside ERRORS") << "<RESPONSE><ERRORS><!-- none -->0</ERRORS></RESPONSE>" << true;
}

void TestTallyClient::replyRule()
{
    QFETCH(QString, reply);
    QFETCH(bool, ok);
    QCOMPARE(QeTally::IsTallyReplyOK(reply), ok);
}

void TestTallyClient::postResults_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reason");   // the status text the server sends
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("result");
    QTest::newRow("200") << 200 << QByteArray("OK") << QByteArray("<ERRORS>0</ERRORS>") << "<ERRORS>0</ERRORS>";
    QTest::newRow("399 gives the body") << 399 << QByteArray("Odd") << QByteArray("moved") << "moved";
    QTest::newRow("400") << 400 << QByteArray("Bad Request") << QByteArray("x") << "Error Occurred : 400 - Bad Request";
    QTest::newRow("404") << 404 << QByteArray("Not Found") << QByteArray("<html>no</html>") << "Error Occurred : 404 - Not Found";
    // The server's own words, not a table's.
    QTest::newRow("500 in the server's words") << 500 << QByteArray("Tally Is Busy") << QByteArray("boom")
                                               << "Error Occurred : 500 - Tally Is Busy";
    QTest::newRow("418, a code outside any table") << 418 << QByteArray("I'm a teapot") << QByteArray("x")
                                                   << "Error Occurred : 418 - I'm a teapot";
    QTest::newRow("599") << 599 << QByteArray("Network Connect Timeout") << QByteArray("x")
                         << "Error Occurred : 599 - Network Connect Timeout";
    QTest::newRow("no status text") << 503 << QByteArray() << QByteArray("x") << "Error Occurred : 503 - ";
    QTest::newRow("UTF-8 status text") << 500 << QByteArray("Fehler \xc3\xa4") << QByteArray("x")
                                       << QString::fromUtf8("Error Occurred : 500 - Fehler \xc3\xa4");
    QTest::newRow("Latin-1 status text") << 500 << QByteArray("Erreur \xe9") << QByteArray("x")
                                         << QString::fromLatin1("Error Occurred : 500 - Erreur \xe9");
    QTest::newRow("600 gives the body") << 600 << QByteArray("OK") << QByteArray("odd") << "odd";
    QTest::newRow("utf-8 body") << 200 << QByteArray("OK") << QByteArray("Sharma \xe0\xa4\xb6 & Sons")
                                << QString::fromUtf8("Sharma \xe0\xa4\xb6 & Sons");
    QTest::newRow("utf-16 body with mark") << 200 << QByteArray("OK") << QByteArray("\xff\xfeO\0K\0", 6) << "OK";
}

void TestTallyClient::postResults()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reason);
    QFETCH(QByteArray, body);
    QFETCH(QString, result);
    ScriptedBoxes boxes;
    QeTally t;
    pointAt(t, m_server->port());
    t.ConnectTally();   // the address is built at a connection
    m_server->setReply(status, body, "text/xml", reason);
    QCOMPARE(t.PostXMLToTally(QStringLiteral("<ENVELOPE/>")), result);
    QCOMPARE(boxes.prompts(), QStringList());
}

void TestTallyClient::postSendsTextUnchanged()
{
    QeTally t;
    pointAt(t, m_server->port());
    t.ConnectTally();
    const int before = int(m_server->requests().size());
    const QString request = QStringLiteral(" <ENVELOPE> <HEADER>x</HEADER></ENVELOPE>");
    t.PostXMLToTally(request);
    const auto requests = m_server->requests();
    QCOMPARE(int(requests.size()), before + 1);
    QCOMPARE(requests.last().method, QByteArray("POST"));
    QCOMPARE(requests.last().body, request.toUtf8());
    // No "Expect: 100-continue" round trip.
    QVERIFY(requests.last().header("Expect").isEmpty());
}

void TestTallyClient::closedPort()
{
    ScriptedBoxes boxes;
    QeTally t;
    pointAt(t, LoopbackHttpServer::closedPort());
    QVERIFY(!t.ConnectTally());
    QVERIFY(t.PostXMLToTally(QStringLiteral("<ENVELOPE/>")).isEmpty());
    QVERIFY(t.ActiveComp().isEmpty());
    QVERIFY(!t.IsConnected());
    // Nothing listening is not a message of the client's: the window shows the connection's.
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(t.ConnectMessage(), QStringLiteral("Tally Is Not Running"));
}

void TestTallyClient::timeOut()
{
    ScriptedBoxes boxes;
    QeTally t;
    pointAt(t, m_server->port());
    t.ConnectTally();
    m_server->setDelayMs(4000);
    t.setTimeouts(1, 1);
    QVERIFY(t.PostXMLToTally(QStringLiteral("<ENVELOPE/>")).isEmpty());
    QCOMPARE(boxes.prompts(), QStringList());
    // The server took the connection: its reply did not come in time, which is not a missing
    // Tally.
    QeTally u;
    pointAt(u, m_server->port());
    u.setTimeouts(1, 1);
    QVERIFY(!u.ConnectTally());
    QCOMPARE(u.ConnectMessage(), QStringLiteral("The server at http://127.0.0.1:%1 did not finish its reply within 1 second.")
                                     .arg(m_server->port()));
    QCOMPARE(boxes.prompts(), QStringList());
    m_server->setDelayMs(0);
}

void TestTallyClient::replyLimit_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("read");
    const int mb = 1024 * 1024;
    QTest::newRow("at the limit") << mb << true;
    QTest::newRow("a byte over") << mb + 1 << false;
}

// A reply larger than the limit is not read, and the message names the limit.
void TestTallyClient::replyLimit()
{
    QFETCH(int, size);
    QFETCH(bool, read);
    ScriptedBoxes boxes;
    QeTally t;
    pointAt(t, m_server->port());
    t.ConnectTally();
    t.setReplyLimit(1024 * 1024);
    const QByteArray body = "<ERRORS>0</ERRORS>" + QByteArray(size - 18, ' ');
    m_server->setReply(200, body, "text/xml");
    const QString reply = t.PostXMLToTally(QStringLiteral("<ENVELOPE/>"));
    QCOMPARE(reply, read ? QString::fromLatin1(body) : QString());
    QCOMPARE(boxes.prompts(), read ? QStringList()
                                   : QStringList{QStringLiteral("Tally's reply was larger than 1 MB, more than Tally ever sends, "
                                                                "so it was not read. Check that the server and port boxes name Tally.")});
}

// A company list past a bound, or a reply over the limit, is refused with one message naming
// the bound, and the run stops there: the default masters are not sent, the client is not
// connected. While a caller watches, the message is left to it.
void TestTallyClient::refusedReplyStopsTheRun_data()
{
    QTest::addColumn<QByteArray>("reply");   // to the ping and the company list alike
    QTest::addColumn<bool>("watched");
    QTest::addColumn<QString>("message");
    auto tally = [](const QByteArray &inside) { return "<ENVELOPE><RESPONSE>Running</RESPONSE>" + inside + "</ENVELOPE>"; };
    const QByteArray list = "<COMPANYNAME.LIST><COMPANYNAME>Acme</COMPANYNAME></COMPANYNAME.LIST>";
    QByteArray wide = "<X";
    for (int i = 0; i < 80000; ++i) { wide += " a" + QByteArray::number(i) + "=''"; }
    wide += ">" + list + "</X>";
    using QeTallyXml::Stop;
    const QString deep = QeTallyXml::StopText(Stop::TooDeep, QeTallyXml::Source::TallyReply);
    QTest::newRow("300,000 deep, a list without a name inside")
        << tally(QByteArray("<D>").repeated(300000) + "<COMPANYNAME.LIST/>" + QByteArray("</D>").repeated(300000)) << false << deep;
    QTest::newRow("300,000 deep, watched") << tally(QByteArray("<D>").repeated(300000) + list + QByteArray("</D>").repeated(300000))
                                           << true << deep;
    QTest::newRow("80,000 attributes on one element")
        << tally(wide) << false << QeTallyXml::StopText(Stop::TooManyAttributes, QeTallyXml::Source::TallyReply);
    QTest::newRow("entities of its own")
        << "<!DOCTYPE ENVELOPE [<!ENTITY a \"" + QByteArray("x").repeated(4000) + "\">]>" + tally(list) << false
        << QeTallyXml::StopText(Stop::InternalSubset, QeTallyXml::Source::TallyReply);
    QTest::newRow("over the reply limit") << tally(QByteArray(4 * 1024 * 1024, ' ')) << false
                                          << "Tally's reply was larger than 4 MB, more than Tally ever sends, so it was not read. "
                                             "Check that the server and port boxes name Tally.";
}

void TestTallyClient::refusedReplyStopsTheRun()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, watched);
    QFETCH(QString, message);
    QVERIFY(message.contains(QLatin1String("256")) || message.contains(QLatin1String("4 MB"))
            || message.contains(QLatin1String("declaration")));
    m_server->setReply(200, reply, "text/xml");
    ScriptedBoxes boxes;
    QeTally t;
    pointAt(t, m_server->port());
    t.setReplyLimit(4 * 1024 * 1024);
    if (watched) { t.setKeepWaiting([] { return true; }); }
    const int before = int(m_server->requests().size());
    QVERIFY(!t.ConnectTally());
    QVERIFY(t.WasRefused());
    QVERIFY(!t.WasCancelled());
    QCOMPARE(t.RefusalText(), message);
    QVERIFY(t.ActiveComp().isEmpty());
    QCOMPARE(boxes.prompts(), watched ? QStringList() : QStringList{message});
    // Nothing went out after the refused reply: the ping's, or the company list's.
    const int sent = reply.size() > 4 * 1024 * 1024 ? 1 : 2;
    QCOMPARE(int(m_server->requests().size()) - before, sent);
    QVERIFY(!t.CreateLedgerInTally(QStringLiteral("Cash"), QStringLiteral("Cash-in-Hand")));
    QCOMPARE(int(m_server->requests().size()) - before, sent);
    // Cleared, the client sends again.
    t.ClearCancelled();
    QVERIFY(!t.WasRefused());
    m_server->setReply(200, "<ERRORS>0</ERRORS>", "text/xml");
    QVERIFY(t.CreateLedgerInTally(QStringLiteral("Cash"), QStringLiteral("Cash-in-Hand")));
}

// Only a successful reply (200 to 299) is judged, by its body: an error whose status text, or
// a redirection whose body, holds Tally's words is no acceptance, and no ping either.
void TestTallyClient::acceptedOnlyWhenSuccessful_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reason");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("accepted");
    const QByteArray words = "<ENVELOPE><RESPONSE>Running</RESPONSE><ERRORS>0</ERRORS></ENVELOPE>";
    QTest::newRow("200") << 200 << QByteArray("OK") << words << true;
    QTest::newRow("201") << 201 << QByteArray("Created") << words << true;
    QTest::newRow("500 whose status text holds them") << 500 << words << QByteArray("boom") << false;
    QTest::newRow("302 whose body holds them") << 302 << QByteArray("Found") << words << false;
    QTest::newRow("399 whose body holds them") << 399 << QByteArray("Odd") << words << false;
    QTest::newRow("404 whose status text holds them") << 404 << words << words << false;
    QTest::newRow("600 whose body holds them") << 600 << QByteArray("OK") << words << false;
}

void TestTallyClient::acceptedOnlyWhenSuccessful()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reason);
    QFETCH(QByteArray, body);
    QFETCH(bool, accepted);
    m_server->setReply(status, body, "text/xml", reason);
    QeTally t;
    pointAt(t, m_server->port());
    ScriptedBoxes boxes;
    t.ConnectTally();
    QCOMPARE(t.HTTPAddressPingMsg(), accepted ? QStringLiteral("RUNNING") : QString());
    QCOMPARE(t.IsConnected(), accepted);
    QCOMPARE(t.CreateLedgerInTally(QStringLiteral("Cash"), QStringLiteral("Cash-in-Hand")), accepted);
}

// Cancelled while Tally keeps it waiting: the request ends then, nothing later of the run goes
// out and no failure is reported, until the cancel is cleared.
void TestTallyClient::cancelStopsTheRun()
{
    ScriptedBoxes boxes;
    QeTally t;
    pointAt(t, m_server->port());
    m_server->setDelayMs(60000);
    // The third question while the ping waits is answered "stop"; none comes after it.
    int asked = 0;
    t.setKeepWaiting([&asked] { return ++asked < 3; });
    QVERIFY(!t.ConnectTally());
    QCOMPARE(asked, 3);
    QVERIFY(t.WasCancelled());
    QVERIFY(t.HTTPAddressPingMsg().isEmpty());
    const int before = int(m_server->requests().size());
    QVERIFY(!t.CreateLedgerInTally(QStringLiteral("Cash"), QStringLiteral("Cash-in-Hand")));
    QCOMPARE(int(m_server->requests().size()), before);
    QCOMPARE(asked, 3);
    QCOMPARE(boxes.prompts(), QStringList());

    m_server->setDelayMs(0);
    m_server->setReply(200, "<ERRORS>0</ERRORS>", "text/xml");
    t.ClearCancelled();
    t.setKeepWaiting(nullptr);
    QVERIFY(t.CreateLedgerInTally(QStringLiteral("Cash"), QStringLiteral("Cash-in-Hand")));
    QCOMPARE(int(m_server->requests().size()), before + 1);
}

// Tally answered the connection, then gives no answer: nothing answers at the address, the
// reply breaks off, it sends nothing within the total time-out (a stretch shorter than that
// counts only once a reply has begun), a byte now and then for longer than the stretch, or it
// answers with a status other than a success. The request fails without a message of the
// client's, the client says Tally is lost in the words a connection would use (the status and
// its text), and nothing more goes out until that is cleared; a watching caller shows it. A
// reply that Tally's ERRORS refuse loses nothing.
void TestTallyClient::noAnswerEndsTheRun_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("message");   // %A: the address; empty: nothing lost
    QTest::newRow("nothing answers") << "gone" << "Tally Is Not Running";
    QTest::newRow("the reply breaks off") << "hang up" << "The server at %A broke off before its reply was whole (Empty reply from server).";
    QTest::newRow("nothing within the total time, a shorter stretch")
        << "silent" << "The server at %A did not finish its reply within 2 seconds.";
    QTest::newRow("a byte every 300 ms") << "dribble"
                                         << "The server at %A sent its reply slower than 1 KB a second for 1 second, so the reply "
                                            "was given up.";
    QTest::newRow("status 500") << "500"
                                << "The server at %A answered with the status 500 - Internal Server Error. Check that the server "
                                   "and port boxes name Tally.";
    QTest::newRow("a redirection") << "302" << "The server at %A answered with the status 302 - Found. Check that the server and "
                                               "port boxes name Tally.";
    QTest::newRow("Tally refuses") << "refuses" << "";
}

void TestTallyClient::noAnswerEndsTheRun()
{
    QFETCH(QString, how);
    QFETCH(QString, message);
    auto server = std::make_unique<LoopbackHttpServer>();
    server->setReply(200, connectionReply("<COMPANYNAME.LIST><COMPANYNAME>Acme</COMPANYNAME></COMPANYNAME.LIST>"), "text/xml");
    ScriptedBoxes boxes;
    QeTally t;
    pointAt(t, server->port());
    QVERIFY(t.ConnectTally());
    message.replace(QLatin1String("%A"), t.HTTPAddress());
    // A stretch of 1 second; where the total time-out is the subject, 2 seconds of it.
    t.setTimeouts(60, how == QLatin1String("silent") ? 2 : 600, 1);
    if (how == QLatin1String("gone")) {
        server.reset();
    } else if (how == QLatin1String("hang up")) {
        server->setHangUp(true);
    } else if (how == QLatin1String("silent")) {
        server->setDelayMs(60000);
    } else if (how == QLatin1String("dribble")) {
        server->setDribbleMs(300);
    } else if (how == QLatin1String("500")) {
        server->setReply(500, "<ERRORS>0</ERRORS>", "text/xml", "Internal Server Error");
    } else if (how == QLatin1String("302")) {
        server->setReply(302, "<ERRORS>0</ERRORS>", "text/xml", "Found");
    } else {
        server->setReply(200, "<ERRORS>1</ERRORS>", "text/xml");
    }
    const int before = server ? int(server->requests().size()) : 0;
    QVERIFY(!t.CreateLedgerInTally(QStringLiteral("Cash"), QStringLiteral("Cash-in-Hand")));
    QCOMPARE(t.LostTally(), !message.isEmpty());
    QCOMPARE(t.LostText(), message);
    QVERIFY(!t.WasRefused() && !t.WasCancelled());
    QCOMPARE(boxes.prompts(), QStringList());
    // Once lost, the next request does not go out; a refusing Tally is asked again.
    QVERIFY(!t.CreateLedgerInTally(QStringLiteral("Bank"), QStringLiteral("Bank Accounts")));
    if (server) { QCOMPARE(int(server->requests().size()) - before, message.isEmpty() ? 2 : 1); }
    t.ClearCancelled();
    QVERIFY(!t.LostTally());
}

// A refusal's status text that is not UTF-8 is in the code page Tally writes, windows-1252, read
// by its own table: each of its letters at 0x80-0x9F shows in the message as the letter it is
// ("€", not a control character shown as a blank); a byte the code page leaves unassigned makes
// the text unreadable, and the message says so in its place.
void TestTallyClient::statusTextInTallysCodePage_data()
{
    QTest::addColumn<QByteArray>("reason");
    QTest::addColumn<QString>("shown");   // the status text as the message shows it
    // windows-1252 at 0x80 to 0x9F; a blank where it assigns nothing.
    const QString letters = QString::fromUtf8("€ ‚ƒ„…†‡ˆ‰Š‹Œ Ž  ‘’“”•–—˜™š›œ žŸ");
    QCOMPARE(letters.size(), 32);
    for (int b = 0x80; b <= 0x9F; ++b) {
        const QByteArray reason = "Caf\xE9 " + QByteArray(1, char(b)) + ".";
        const QChar letter = letters[b - 0x80];
        if (letter != QLatin1Char(' ')) {
            QTest::addRow("0x%02X", b) << reason << QString::fromUtf8("Café ") + letter + QLatin1Char('.');
        } else {
            QTest::addRow("0x%02X unassigned", b)
                << reason << QStringLiteral("(its text could not be read: byte 6 (0x%1) is no character of windows-1252)")
                                 .arg(QString::number(b, 16).toUpper());
        }
    }
    QTest::newRow("Latin-1's letters as they are") << QByteArray("Erreur \xE9\xFF") << QString::fromUtf8("Erreur éÿ");
    QTest::newRow("UTF-8") << QByteArray("Caf\xC3\xA9 \xE2\x82\xAC") << QString::fromUtf8("Café €");
}

void TestTallyClient::statusTextInTallysCodePage()
{
    QFETCH(QByteArray, reason);
    QFETCH(QString, shown);
    ScriptedBoxes boxes;
    QeTally t;
    pointAt(t, m_server->port());
    m_server->setReply(200, connectionReply("<COMPANYNAME.LIST><COMPANYNAME>Acme</COMPANYNAME></COMPANYNAME.LIST>"), "text/xml");
    QVERIFY(t.ConnectTally());
    m_server->setReply(500, "<ERRORS>0</ERRORS>", "text/xml; charset=windows-1252", reason);
    QVERIFY(!t.CreateLedgerInTally(QStringLiteral("Cash"), QStringLiteral("Cash-in-Hand")));
    QCOMPARE(t.LostText(), QStringLiteral("The server at %1 answered with the status 500 - %2. Check that the server and port boxes "
                                          "name Tally.")
                               .arg(t.HTTPAddress(), shown));
}

// Tally works out a request before it sends a byte of its answer: it is waited for past the
// stretch in which a begun reply must keep its pace (here 1 second; Tally takes more than twice
// that), up to the total time-out, and its answer counts.
void TestTallyClient::workingTallyIsWaitedFor()
{
    TallyStandIn tally;
    ScriptedBoxes boxes;
    QeTally t;
    pointAt(t, tally.port());
    tally.setRule([](const QByteArray &) { return TallyStandIn::Reply{200, connectionReply("<NOTHING/>")}; });
    QVERIFY(t.ConnectTally());
    t.setTimeouts(60, 600, 1);
    tally.setRule([](const QByteArray &) {
        TallyStandIn::Reply reply{200, TallyStandIn::accepted()};
        reply.delayMs = 2500;
        return reply;
    });
    QVERIFY(t.CreateLedgerInTally(QStringLiteral("Cash"), QStringLiteral("Cash-in-Hand")));
    QVERIFY(!t.LostTally() && !t.WasRefused());
    QCOMPARE(boxes.prompts(), QStringList());
}

// A reply whose header is larger than the client takes is refused with one message that says
// so, not libcurl's "Out of memory", and the run stops there.
void TestTallyClient::headerTooLargeIsRefused()
{
    ScriptedBoxes boxes;
    QeTally t;
    pointAt(t, m_server->port());
    QVERIFY(t.ConnectTally());
    m_server->setExtraHeader("X-Big: " + QByteArray(10 * 1024 * 1024, 'a'));
    const auto restore = qScopeGuard([this] { m_server->setExtraHeader(QByteArray()); });
    const int before = int(m_server->requests().size());
    QVERIFY(!t.CreateLedgerInTally(QStringLiteral("Cash"), QStringLiteral("Cash-in-Hand")));
    const QString message = QStringLiteral("Tally's reply had a header larger than the program takes (a line over 100 KB, or over "
                                           "300 KB in all), far more than Tally ever sends, so it was not read. Check that the "
                                           "server and port boxes name Tally.");
    QVERIFY(t.WasRefused());
    QCOMPARE(t.RefusalText(), message);
    QCOMPARE(boxes.prompts(), QStringList{message});
    QVERIFY(!t.CreateLedgerInTally(QStringLiteral("Bank"), QStringLiteral("Bank Accounts")));
    QCOMPARE(int(m_server->requests().size()) - before, 1);
}

// A reply of two byte-order marks, an XML declaration naming UTF-16LE and then a document type
// with an entity written in UTF-16LE: the bytes are decoded once, the second mark is a
// character before the declaration, and the reply cannot be read, wherever the UTF-16 text
// stands after the declaration (a reader that decoded the rest anew would find, at one of these
// places, an internal subset the bounds never saw, and an ERRORS of 0 from its entity).
void TestTallyClient::replyDecodedOnce()
{
    ScriptedBoxes boxes;
    QeTally t;
    pointAt(t, m_server->port());
    QVERIFY(t.ConnectTally());
    QByteArray utf16;
    for (QChar c : QStringLiteral("<!DOCTYPE E [<!ENTITY z \"0\">]><E><ERRORS>&z;</ERRORS></E>")) {
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    }
    for (int pad = 0; pad < 64; ++pad) {
        m_server->setReply(200, "\xEF\xBB\xBF\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>" + QByteArray(pad, ' ') + utf16,
                           "text/xml");
        t.ClearCancelled();
        QVERIFY2(!t.CreateLedgerInTally(QStringLiteral("Cash"), QStringLiteral("Cash-in-Hand")), qPrintable(QString::number(pad)));
        QVERIFY(t.WasRefused());
    }
}

// Every road a reply of Tally's takes (the ping of Connect, the company list, an import's answer)
// reads it as text only when its bytes are exact text in their encoding: a byte that is none, a
// character cut short at the end, an odd last byte of UTF-16 or an encoding that is not read (one
// Tally never writes included) make the reply unreadable, with the reason, and the run stops
// there. An encoding declared is the
// one read: a company list in windows-1252 gives the name it holds.
void TestTallyClient::repliesAreExactText_data()
{
    QTest::addColumn<QString>("road");        // ping, list or import
    QTest::addColumn<QByteArray>("bytes");    // the reply on that road
    QTest::addColumn<QString>("company");     // the company read, when the reply is read
    QTest::addColumn<QString>("fault");       // empty: read
    const QMap<QString, QByteArray> answers{
        {"ping", "<RESPONSE>Running</RESPONSE>"},
        {"list", "<ENVELOPE><COMPANYNAME.LIST><COMPANYNAME>Acme</COMPANYNAME></COMPANYNAME.LIST></ENVELOPE>"},
        {"import", "<RESPONSE><CREATED>1</CREATED><ERRORS>0</ERRORS></RESPONSE>"},
    };
    for (auto a = answers.cbegin(); a != answers.cend(); ++a) {
        const QString road = a.key();
        const QByteArray text = a.value();
        QByteArray utf16 = "\xFF\xFE";
        for (char c : text) { utf16.append(c).append('\0'); }
        // The comment stands before anything a reader takes, "<ERRORS>0</ERRORS>" included.
        QTest::addRow("%s: 0xFF in a comment", qPrintable(road))
            << road << "<!-- \xFF -->" + text << "" << "byte 6 (0xFF) is no character of UTF-8";
        QTest::addRow("%s: a character cut short at the end", qPrintable(road))
            << road << text + "\xE2\x82" << "" << "it ends inside a character of UTF-8 (its last bytes 0xE2 0x82)";
        QTest::addRow("%s: UTF-16 with an odd last byte", qPrintable(road))
            << road << utf16 + ' ' << "" << "it ends inside a character of UTF-16LE (its last byte 0x20)";
        QTest::addRow("%s: an encoding not read", qPrintable(road))
            << road << "<?xml version=\"1.0\" encoding=\"x-tally-1\"?>" + text << ""
            << "it declares the encoding \"x-tally-1\", which the program does not read";
        // ICU could decode it, and its bytes read as the answer, but Tally never writes it.
        QTest::addRow("%s: UTF-7", qPrintable(road))
            << road << "<?xml version=\"1.0\" encoding=\"UTF-7\"?>" + QByteArray(text).replace("<ERRORS>0<", "<ERRORS>+ADA-<") << ""
            << "it declares the encoding \"UTF-7\", which the program does not read";
    }
    QTest::newRow("list: windows-1252 with bytes it assigns nothing to")
        << "list"
        << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?><ENVELOPE><COMPANYNAME.LIST>"
                      "<COMPANYNAME>ACME \x81\x8D</COMPANYNAME></COMPANYNAME.LIST></ENVELOPE>")
        << "" << "byte 92 (0x81) is no character of windows-1252";
    QTest::newRow("list: windows-1252") << "list"
                                        << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?><ENVELOPE><COMPANYNAME.LIST>"
                                                      "<COMPANYNAME>Caf\xE9 \x80</COMPANYNAME></COMPANYNAME.LIST></ENVELOPE>")
                                        << QString::fromUtf8("Café €") << "";
}

void TestTallyClient::repliesAreExactText()
{
    QFETCH(QString, road);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, company);
    QFETCH(QString, fault);
    TallyStandIn tally;
    // The ping is an empty request, the company list names its report; the import of the road
    // is the ledger sent once connected (the default masters name no Cash-in-Hand).
    tally.setRule([road, bytes](const QByteArray &request) {
        const QString asked = request.isEmpty() ? QStringLiteral("ping")
                            : request.contains("List of Companies") ? QStringLiteral("list")
                            : request.contains("Cash-in-Hand")      ? QStringLiteral("import")
                                                                    : QStringLiteral("masters");
        if (asked == road) { return TallyStandIn::Reply{200, bytes}; }
        return TallyStandIn::Reply{200, asked == QLatin1String("ping") ? QByteArray("<RESPONSE>Running</RESPONSE>")
                                      : asked == QLatin1String("list")
                                          ? QByteArray("<ENVELOPE><COMPANYNAME.LIST><COMPANYNAME>Acme</COMPANYNAME>"
                                                       "</COMPANYNAME.LIST></ENVELOPE>")
                                          : TallyStandIn::accepted()};
    });
    ScriptedBoxes boxes;
    QeTally t;
    pointAt(t, tally.port());
    // The window watches; the message is left to it.
    t.setKeepWaiting([] { return true; });
    const bool connected = t.ConnectTally();
    const bool sent = connected && t.CreateLedgerInTally(QStringLiteral("Cash"), QStringLiteral("Cash-in-Hand"));
    QCOMPARE(boxes.prompts(), QStringList());
    if (fault.isEmpty()) {
        QVERIFY(connected && sent);
        QCOMPARE(t.ActiveComp(), company);
        return;
    }
    QCOMPARE(connected, road == QLatin1String("import"));
    QVERIFY(!sent);
    QVERIFY(t.WasRefused());
    QCOMPARE(t.RefusalText(), "Tally's reply could not be read: " + fault + ". Check that the server and port boxes name Tally.");
    QCOMPARE(t.HTTPAddressPingMsg(), road == QLatin1String("ping") ? QString() : QStringLiteral("RUNNING"));
    QCOMPARE(t.ActiveComp(), road == QLatin1String("import") ? QStringLiteral("Acme") : QString());
    // Nothing goes out after the reply that could not be read.
    const qsizetype asked = tally.bodies().size();
    QVERIFY(!t.CreateLedgerInTally(QStringLiteral("Bank"), QStringLiteral("Bank Accounts")));
    QCOMPARE(tally.bodies().size(), asked);
}

void TestTallyClient::unusableAddress_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("blank in the host") << "tally server" << 9000;
    QTest::newRow("empty host") << "" << 9000;
    QTest::newRow("port 0") << "127.0.0.1" << 0;
    QTest::newRow("port above 65535") << "127.0.0.1" << 70000;
    QTest::newRow("negative port") << "127.0.0.1" << -5;
}

void TestTallyClient::unusableAddress()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    ScriptedBoxes boxes;
    const int before = int(m_server->requests().size());
    QeTally t;
    t.setHost(host);
    t.setPort(port);
    QVERIFY(!t.ConnectTally());
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Can Not Connect Tally")});
    QCOMPARE(int(m_server->requests().size()), before);
}

void TestTallyClient::ping_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    QTest::newRow("tally") << 200 << kTallyHome << true << "TALLYPRIME SERVER IS RUNNING";
    QTest::newRow("lower-case tags") << 200 << QByteArray("<response>Server Up</response>") << true << "SERVER UP";
    QTest::newRow("after a declaration") << 200 << QByteArray("<?xml version=\"1.0\"?>\n  <RESPONSE>Up</RESPONSE> trailing</RESPONSE>")
                                         << true << "UP";
    QTest::newRow("no tags") << 200 << QByteArray("<html><body>Some other server</body></html>") << false << "";
    QTest::newRow("nothing between") << 200 << QByteArray("<RESPONSE></RESPONSE>") << false << "";
    QTest::newRow("status 404") << 404 << QByteArray("<RESPONSE>x</RESPONSE>") << false << "";
}

void TestTallyClient::ping()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    ScriptedBoxes boxes;
    m_server->setReply(status, reply, "text/xml");
    const int before = int(m_server->requests().size());
    QeTally t;
    pointAt(t, m_server->port());
    t.ConnectTally();
    QCOMPARE(t.HTTPAddressPingMsg(), message);
    const auto requests = m_server->requests();
    // The ping is an empty POST; a successful one is followed by the company list.
    QVERIFY(int(requests.size()) > before);
    QVERIFY(requests.at(before).body.isEmpty());
    QCOMPARE(int(requests.size()) - before > 1, ok);
    if (!ok) { QVERIFY(!t.IsConnected()); }
}

void TestTallyClient::companyList_data()
{
    QTest::addColumn<QByteArray>("companies");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("one") << QByteArray("<COMPANYNAME.LIST><COMPANYNAME>Sharma &amp; Sons</COMPANYNAME></COMPANYNAME.LIST>")
                         << "Sharma & Sons" << QStringList();
    QTest::newRow("the last wins") << QByteArray("<COMPANYNAME.LIST><COMPANYNAME>First</COMPANYNAME></COMPANYNAME.LIST>"
                                                 "<X><COMPANYNAME.LIST><COMPANYNAME>Second</COMPANYNAME></COMPANYNAME.LIST></X>")
                                   << "Second" << QStringList();
    QTest::newRow("none open") << QByteArray("<NOTHING/>") << "" << QStringList();
    QTest::newRow("list without a name") << QByteArray("<COMPANYNAME.LIST><OTHER>x</OTHER></COMPANYNAME.LIST>") << ""
                                         << QStringList{QStringLiteral("Tally's reply could not be read: it lists a company "
                                                                       "without a COMPANYNAME. Check that the server and port "
                                                                       "boxes name Tally.")};
    QTest::newRow("names are case-sensitive") << QByteArray("<companyname.list><companyname>x</companyname></companyname.list>")
                                              << "" << QStringList();
    QTest::newRow("an element inside the name") << QByteArray("<COMPANYNAME.LIST><COMPANYNAME>Acme <B>Traders</B></COMPANYNAME>"
                                                              "</COMPANYNAME.LIST>")
                                                << ""
                                                << QStringList{QStringLiteral("Tally's reply could not be read, at line 1: a company's "
                                                                              "COMPANYNAME holds an element, where Tally writes the name "
                                                                              "alone. Check that the server and port boxes name Tally.")};
}

void TestTallyClient::companyList()
{
    QFETCH(QByteArray, companies);
    QFETCH(QString, company);
    QFETCH(QStringList, messages);
    ScriptedBoxes boxes;
    m_server->setReply(200, connectionReply(companies), "text/xml");
    QeTally t;
    pointAt(t, m_server->port());
    // A list that cannot be read ends the connection.
    QCOMPARE(t.ConnectTally(), messages.isEmpty());
    QCOMPARE(t.ActiveComp(), company);
    QCOMPARE(boxes.prompts(), messages);
    QCOMPARE(t.ConnectMessage(), company.isEmpty() && messages.isEmpty() ? QStringLiteral("No Comapny Is Selected In Tally") : QString());
}

void TestTallyClient::connectSendsDefaultMasters()
{
    m_server->setReply(200, connectionReply("<COMPANYNAME.LIST><COMPANYNAME>Acme</COMPANYNAME></COMPANYNAME.LIST>"), "text/xml");
    const int before = int(m_server->requests().size());
    QeTally t;
    pointAt(t, m_server->port());
    QVERIFY(t.ConnectTally());
    QVERIFY(t.IsConnected());
    QCOMPARE(t.ActiveComp(), QStringLiteral("Acme"));
    QCOMPARE(t.HTTPAddress(), QStringLiteral("http://127.0.0.1:%1").arg(m_server->port()));
    const auto requests = m_server->requests().mid(before);
    QCOMPARE(int(requests.size()), 3);
    QCOMPARE(requests.at(1).body,
             QByteArray("<ENVELOPE><HEADER><TALLYREQUEST>Export Data</TALLYREQUEST></HEADER><BODY><EXPORTDATA><REQUESTDESC>"
                        " <REPORTNAME>List of Companies</REPORTNAME> <STATICVARIABLES> <SVEXPORTFORMAT>$$SysName:XML"
                        "</SVEXPORTFORMAT> <SVSINGLEENTRY>No</SVSINGLEENTRY> <USEDRCRTABLE>No</USEDRCRTABLE>"
                        " </STATICVARIABLES> </REQUESTDESC></EXPORTDATA></BODY></ENVELOPE>"));
    QVERIFY(requests.at(2).body.startsWith("<ENVELOPE> <HEADER>     <TALLYREQUEST>Import Data</TALLYREQUEST>"));
    QCOMPARE(int(requests.at(2).body.count("<TALLYMESSAGE")), 24);
}

// The company list is answered with a text that is not XML: the ping counts, but the reply is
// refused with the XML reader's reason and line, and the connection ends there (no masters
// go out).
void TestTallyClient::connectStopsAtAnUnreadableList()
{
    ScriptedBoxes boxes;
    m_server->setReply(200, "<RESPONSE>Running</RESPONSE>\n <ERRORS>0</ERRORS> <broken", "text/xml");
    const int before = int(m_server->requests().size());
    QeTally t;
    pointAt(t, m_server->port());
    QVERIFY(!t.ConnectTally());
    QCOMPARE(t.HTTPAddressPingMsg(), QStringLiteral("RUNNING"));
    QVERIFY(t.ActiveComp().isEmpty());
    QVERIFY(t.WasRefused());
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Tally's reply could not be read, at line 2: Extra content at end of "
                                                         "document. Check that the server and port boxes name Tally.")});
    QCOMPARE(int(m_server->requests().size()) - before, 2);
}

void TestTallyClient::addressTakesEffectAtConnect()
{
    QeTally t;
    t.setPort(m_server->port());
    t.setHost(QStringLiteral("127.0.0.1"));
    QCOMPARE(t.HTTPAddress(), QStringLiteral("http://localhost:9000"));
    t.ConnectTally();
    QCOMPARE(t.HTTPAddress(), QStringLiteral("http://127.0.0.1:%1").arg(m_server->port()));
    t.setPort(1);
    QCOMPARE(t.HTTPAddress(), QStringLiteral("http://127.0.0.1:%1").arg(m_server->port()));
    QeTally v6;
    v6.setHost(QStringLiteral("::1"));
    v6.setPort(9000);
    ScriptedBoxes boxes;
    v6.setTimeouts(1, 1);
    v6.ConnectTally();
    QCOMPARE(v6.HTTPAddress(), QStringLiteral("http://[::1]:9000"));
}

QTEST_MAIN(TestTallyClient)
#include "tst_tallyclient.moc"
