// The HTTP client against a loopback server: the reply cap, the default cap every request has,
// a header no client takes, a request that the caller watches while it waits and can end at
// once, a reply that does not keep the pace asked once it has begun (an interim reply is no
// beginning; bursts are judged over the whole stretch), the reason phrase as a message may show
// it, and why no reply came.
// Time-outs are ones a busy machine never reaches, but where a time-out is the subject.
#include "platform/HttpClient.h"

#include "LoopbackHttpServer.h"

#include <QtTest>

#include <iterator>

class TestHttpClient : public QObject {
    Q_OBJECT
private slots:
    void init();
    void replyCap_data();
    void replyCap();
    void defaultCap_data();
    void defaultCap();
    void headerTooLarge_data();
    void headerTooLarge();
    void waitingRuns();
    void cancelEndsAtOnce();
    void slowReply_data();
    void slowReply();
    void burstsKeepThePace();
    void reasonPhrase_data();
    void reasonPhrase();
    void whyNoReply_data();
    void whyNoReply();

private:
    LoopbackHttpServer m_server;
};

void TestHttpClient::init()
{
    m_server.setDelayMs(0);
    m_server.setDribbleMs(0);
    m_server.setBodyDelayMs(0);
    m_server.setAnnounceLength(true);
    m_server.setEndless(0);
    m_server.setExtraHeader(QByteArray());
    m_server.setHangUp(false);
    m_server.setBursts(0, 0);
    m_server.setInterim(QByteArray());
}

void TestHttpClient::replyCap_data()
{
    QTest::addColumn<int>("size");        // of the reply's body
    QTest::addColumn<bool>("announced");  // with a Content-Length
    QTest::addColumn<int>("dribbleMs");
    QTest::addColumn<int>("cap");
    QTest::addColumn<bool>("tooLarge");
    QTest::newRow("announced, at the cap") << 1000 << true << 0 << 1000 << false;
    QTest::newRow("announced, a byte over") << 1001 << true << 0 << 1000 << true;
    QTest::newRow("not announced, at the cap") << 1000 << false << 0 << 1000 << false;
    QTest::newRow("not announced, a byte over") << 1001 << false << 0 << 1000 << true;
    QTest::newRow("not announced, far over") << 8 * 1024 * 1024 << false << 0 << 64 * 1024 << true;
    // The announced length ends it before the body comes, however slowly that would come.
    QTest::newRow("announced over, body dribbling") << 5000 << true << 1000 << 1000 << true;
    QTest::newRow("0 is the default cap") << 100000 << true << 0 << 0 << false;
}

void TestHttpClient::replyCap()
{
    QFETCH(int, size);
    QFETCH(bool, announced);
    QFETCH(int, dribbleMs);
    QFETCH(int, cap);
    QFETCH(bool, tooLarge);
    const QByteArray body(size, 'x');
    m_server.setReply(200, body);
    m_server.setAnnounceLength(announced);
    m_server.setDribbleMs(dribbleMs);
    http::Options options;
    options.connectTimeoutSeconds = 60;
    options.totalTimeoutSeconds = 600;
    options.maxReplyBytes = cap;
    const http::Result r = http::Post(m_server.url(), "<x/>", QStringLiteral("text/xml"), options);
    QCOMPARE(r.tooLarge, tooLarge);
    QCOMPARE(r.ok, !tooLarge);
    QCOMPARE(r.cancelled, false);
    QCOMPARE(r.body, tooLarge ? QByteArray() : body);
    QCOMPARE(r.error.isEmpty(), !tooLarge);
}

// A reply that never ends stops at the default cap, however the caller asked for the request,
// and nothing of it is kept; the server could send little more than the cap before the client
// went. (It stops sending on its own after 256 MB.)
void TestHttpClient::defaultCap_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("options as they come") << 0;
    QTest::newRow("a cap of 0") << 1;
    QTest::newRow("time-outs only") << 2;
}

void TestHttpClient::defaultCap()
{
    QFETCH(int, how);
    QCOMPARE(http::kDefaultMaxReplyBytes, qint64(64) * 1024 * 1024);
    QCOMPARE(http::Options().maxReplyBytes, http::kDefaultMaxReplyBytes);
    const qint64 watchdog = qint64(256) * 1024 * 1024;
    m_server.setReply(200, QByteArray());
    m_server.setEndless(watchdog);
    http::Options options;
    if (how == 1) { options.maxReplyBytes = 0; }
    const http::Result r = how == 2 ? http::Post(m_server.url(), "a=1", QStringLiteral("text/plain"), 60, 600)
                                    : http::Post(m_server.url(), "a=1", QStringLiteral("text/plain"), options);
    QVERIFY(r.tooLarge);
    QVERIFY(!r.ok);
    QVERIFY(r.body.isEmpty());
    QVERIFY(r.error.contains(QString::number(http::kDefaultMaxReplyBytes)));
    // What the kernel's buffers held when the client went may have gone besides.
    QTRY_VERIFY(m_server.endlessBytesSent() >= http::kDefaultMaxReplyBytes);
    QVERIFY2(m_server.endlessBytesSent() < http::kDefaultMaxReplyBytes + 32 * 1024 * 1024,
             qPrintable(QString::number(m_server.endlessBytesSent())));
}

// While the server takes its time the caller gets control back, again and again: here five
// times, and the sixth it says stop.
void TestHttpClient::waitingRuns()
{
    m_server.setReply(200, "done");
    m_server.setDelayMs(60000);
    int calls = 0;
    http::Options options;
    options.keepWaiting = [&calls] { return ++calls <= 5; };
    const http::Result r = http::Post(m_server.url(), "<x/>", QStringLiteral("text/xml"), options);
    QVERIFY(r.cancelled);
    QCOMPARE(calls, 6);
}

// A header line of 10 MB, or headers of 400 KB in all, are more than libcurl takes: the request
// says the header was too large (libcurl's own word for the line is "Out of memory"), and no
// reply is kept. A header line of 50 KB is taken.
void TestHttpClient::headerTooLarge_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<bool>("tooLarge");
    QTest::newRow("a line of 10 MB") << "X-Big: " + QByteArray(10 * 1024 * 1024, 'a') << true;
    QByteArray many;
    for (int i = 0; i < 400; ++i) { many += (i ? "\r\n" : "") + QByteArray("X-") + QByteArray::number(i) + ": " + QByteArray(1024, 'b'); }
    QTest::newRow("400 lines of 1 KB") << many << true;
    QTest::newRow("a line of 50 KB") << "X-Wide: " + QByteArray(50 * 1024, 'c') << false;
}

void TestHttpClient::headerTooLarge()
{
    QFETCH(QByteArray, extra);
    QFETCH(bool, tooLarge);
    m_server.setReply(200, "done");
    m_server.setExtraHeader(extra);
    const http::Result r = http::Post(m_server.url(), "<x/>", QStringLiteral("text/xml"), 60, 600);
    QCOMPARE(r.headerTooLarge, tooLarge);
    QCOMPARE(r.ok, !tooLarge);
    QVERIFY(!r.tooLarge && !r.timedOut && !r.noServer);
    QCOMPARE(r.body, tooLarge ? QByteArray() : QByteArray("done"));
    if (tooLarge) {
        QCOMPARE(r.error, QStringLiteral("The reply's header was larger than 100 KB in a line or 300 KB in all"));
    }
}

// A server that sends a byte a second: the caller says stop once the first byte has come, and
// the request ends then: the caller is asked nothing more, and the server gets to send no more
// than the byte it was sending.
void TestHttpClient::cancelEndsAtOnce()
{
    m_server.setReply(200, QByteArray(60, 'x'));
    m_server.setDribbleMs(1000);
    QTRY_VERIFY(m_server.idle());
    const qint64 dribbledBefore = m_server.dribbledBytes();
    qint64 sentAtStop = -1;
    int askedAfterStop = 0;
    http::Options options;
    options.totalTimeoutSeconds = 120;
    options.keepWaiting = [&] {
        if (sentAtStop >= 0) {
            ++askedAfterStop;
            return false;
        }
        if (m_server.dribbledBytes() == dribbledBefore) { return true; }
        sentAtStop = m_server.dribbledBytes() - dribbledBefore;
        return false;
    };
    const http::Result r = http::Post(m_server.url(), "<x/>", QStringLiteral("text/xml"), options);
    QVERIFY(r.cancelled);
    QVERIFY(!r.ok && !r.tooLarge);
    QVERIFY(r.body.isEmpty());
    QVERIFY(!r.error.isEmpty());
    QCOMPARE(askedAfterStop, 0);
    QTRY_VERIFY(m_server.idle());
    const qint64 sent = m_server.dribbledBytes() - dribbledBefore;
    QVERIFY2(sentAtStop >= 1 && sent <= sentAtStop + 1, qPrintable(QStringLiteral("%1 / %2").arg(sentAtStop).arg(sent)));
}

// A pace asked of the reply, once it has begun: one that sends a byte now and then, or its
// header and then nothing, for longer than the stretch allowed is given up as too slow, long
// before the total time-out; one that comes within the stretch is taken. The wait for the first
// byte is not counted: a server that works longer than the stretch before it answers is waited
// for, up to the total time-out, also when it has said at once that it is working (an interim
// reply is not the reply's beginning). Without a pace asked, only the total time-out holds.
void TestHttpClient::slowReply_data()
{
    QTest::addColumn<int>("slowSeconds");
    QTest::addColumn<QByteArray>("interim");   // sent at once, before the wait
    QTest::addColumn<int>("delayMs");       // before the first byte
    QTest::addColumn<int>("bodyDelayMs");   // between the header and the body
    QTest::addColumn<int>("dribbleMs");
    QTest::addColumn<int>("totalSeconds");
    QTest::addColumn<QString>("outcome");   // ok, tooSlow or timedOut
    const QByteArray none;
    QTest::newRow("a byte every 300 ms") << 1 << none << 0 << 0 << 300 << 600 << "tooSlow";
    QTest::newRow("the header, then nothing") << 1 << none << 0 << 60000 << 0 << 600 << "tooSlow";
    QTest::newRow("an answer after a pause within the stretch") << 5 << none << 300 << 0 << 0 << 600 << "ok";
    QTest::newRow("an answer after a pause longer than the stretch") << 1 << none << 2500 << 0 << 0 << 600 << "ok";
    QTest::newRow("nothing within the total time-out, a shorter stretch") << 1 << none << 60000 << 0 << 0 << 2 << "timedOut";
    QTest::newRow("no pace asked") << 0 << none << 60000 << 0 << 0 << 2 << "timedOut";
    QTest::newRow("100 Continue, then an answer after a pause longer than the stretch")
        << 1 << QByteArray("100 Continue") << 2500 << 0 << 0 << 600 << "ok";
    QTest::newRow("102 Processing, then an answer after a pause longer than the stretch")
        << 1 << QByteArray("102 Processing") << 2500 << 0 << 0 << 600 << "ok";
    QTest::newRow("100 Continue, then nothing within the total time-out")
        << 1 << QByteArray("100 Continue") << 60000 << 0 << 0 << 3 << "timedOut";
    QTest::newRow("100 Continue, then the header and nothing") << 1 << QByteArray("100 Continue") << 0 << 60000 << 0 << 600
                                                               << "tooSlow";
}

void TestHttpClient::slowReply()
{
    QFETCH(int, slowSeconds);
    QFETCH(QByteArray, interim);
    QFETCH(int, delayMs);
    QFETCH(int, bodyDelayMs);
    QFETCH(int, dribbleMs);
    QFETCH(int, totalSeconds);
    QFETCH(QString, outcome);
    const QByteArray body(200, 'x');
    m_server.setReply(200, body);
    m_server.setInterim(interim);
    m_server.setDelayMs(delayMs);
    m_server.setBodyDelayMs(bodyDelayMs);
    m_server.setDribbleMs(dribbleMs);
    QTRY_VERIFY(m_server.idle());
    const qint64 dribbledBefore = m_server.dribbledBytes();
    http::Options options;
    options.totalTimeoutSeconds = totalSeconds;
    options.slowSeconds = slowSeconds;
    const http::Result r = http::Post(m_server.url(), "<x/>", QStringLiteral("text/xml"), options);
    QCOMPARE(r.ok, outcome == QLatin1String("ok"));
    QCOMPARE(r.tooSlow, outcome == QLatin1String("tooSlow"));
    QCOMPARE(r.timedOut, outcome == QLatin1String("timedOut"));
    QVERIFY(!r.noServer && !r.tooLarge && !r.cancelled);
    QCOMPARE(r.body, r.ok ? body : QByteArray());
    // Given up, the reply was not waited for to its end.
    QTRY_VERIFY(m_server.idle());
    if (dribbleMs > 0) { QVERIFY(m_server.dribbledBytes() - dribbledBefore < body.size()); }
}

// The pace is judged over the whole stretch asked, not over its last second: a reply that comes
// in bursts, with pauses longer than a second but well within the stretch, brings far more than
// the pace asks in every stretch, and is taken whole. A window watches the request, so the pace
// is looked at all through each pause, not only once a second.
void TestHttpClient::burstsKeepThePace()
{
    const int slowSeconds = 4;
    const QByteArray body(5 * 5 * 1024, 'x');   // five bursts of 5 KB, each more than a stretch asks
    m_server.setReply(200, body);
    m_server.setBursts(5 * 1024, 1500);
    http::Options options;
    options.totalTimeoutSeconds = 600;
    options.slowSeconds = slowSeconds;
    options.slowBytesPerSecond = 1024;
    options.keepWaiting = [] { return true; };
    const http::Result r = http::Post(m_server.url(), "<x/>", QStringLiteral("text/xml"), options);
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(!r.tooSlow);
    QCOMPARE(r.body, body);
}

// The reason phrase is the peer's text: it comes as a message may show it, markup kept as the
// characters it is, control characters as spaces, and a phrase of 90,000 bytes cut to a sane
// length at a whole character.
void TestHttpClient::reasonPhrase_data()
{
    QTest::addColumn<QByteArray>("reason");
    QTest::addColumn<QString>("statusText");
    const QByteArray markup = "<b>OK</b><br><br>All 4 vouchers were accepted by Tally.<font color=#efefef size=1>";
    QTest::newRow("markup") << markup << QString::fromLatin1(markup);
    QTest::newRow("a bare CR and a tab") << QByteArray("Bad\rGateway\there") << "Bad Gateway here";
    // Every mark that reorders the text around it, and the line and paragraph separators, each
    // between two letters: each comes as a space, so no peer turns the program's words around it.
    const char16_t marks[] = {0x200E, 0x200F, 0x061C, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E,
                              0x2066, 0x2067, 0x2068, 0x2069, 0x2028, 0x2029, 0x0085};
    for (char16_t mark : marks) {
        QTest::addRow("U+%04X", unsigned(mark)) << QString(QStringLiteral("Not") + QChar(mark) + QStringLiteral("Found")).toUtf8()
                                                << "Not Found";
    }
    QString reordered = QStringLiteral("All ");
    for (char16_t mark : marks) { reordered += QChar(mark); }
    QTest::newRow("every mark at once") << QString(reordered + QStringLiteral("accepted")).toUtf8()
                                        << QStringLiteral("All ") + QString(std::size(marks), QLatin1Char(' ')) + QStringLiteral("accepted");
    const QByteArray longPhrase = QByteArray("All 4 vouchers were accepted. ").repeated(3000);
    QTest::newRow("90,000 bytes") << longPhrase << QString::fromLatin1(longPhrase.left(200)) + QChar(0x2026);
    const QString rupees = QString::fromUtf8("\xe2\x82\xb9").repeated(300);
    QTest::newRow("characters of three bytes") << rupees.toUtf8() << rupees.left(200) + QChar(0x2026);
}

void TestHttpClient::reasonPhrase()
{
    QFETCH(QByteArray, reason);
    QFETCH(QString, statusText);
    m_server.setReply(500, "boom", "text/plain", reason);
    const http::Result r = http::Post(m_server.url(), "<x/>", QStringLiteral("text/xml"), 60, 600);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.status, 500L);
    QCOMPARE(r.statusText, statusText);
}

// No server at the address is told from a server whose reply did not finish in time. The total
// time-out is the subject of the rows that reach it; an answer is given all the time it takes.
void TestHttpClient::whyNoReply_data()
{
    QTest::addColumn<bool>("closed");   // nothing listens
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("dribbleMs");
    QTest::addColumn<int>("totalSeconds");
    QTest::addColumn<bool>("noServer");
    QTest::addColumn<bool>("timedOut");
    QTest::newRow("nothing listens") << true << 0 << 0 << 1 << true << false;
    QTest::newRow("no answer in time") << false << 3000 << 0 << 1 << false << true;
    QTest::newRow("an answer dribbling past the time") << false << 0 << 400 << 1 << false << true;
    QTest::newRow("an answer") << false << 0 << 0 << 600 << false << false;
}

void TestHttpClient::whyNoReply()
{
    QFETCH(bool, closed);
    QFETCH(int, delayMs);
    QFETCH(int, dribbleMs);
    QFETCH(int, totalSeconds);
    QFETCH(bool, noServer);
    QFETCH(bool, timedOut);
    m_server.setReply(200, "done");
    m_server.setDelayMs(delayMs);
    m_server.setDribbleMs(dribbleMs);
    const QString url = closed ? QStringLiteral("http://127.0.0.1:%1/").arg(LoopbackHttpServer::closedPort()) : m_server.url();
    const http::Result r = http::Post(url, "<x/>", QStringLiteral("text/xml"), 60, totalSeconds);
    QCOMPARE(r.ok, !noServer && !timedOut);
    QCOMPARE(r.noServer, noServer);
    QCOMPARE(r.timedOut, timedOut);
}

QTEST_APPLESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
