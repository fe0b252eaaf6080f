// The HTTP client against a loopback server: the reply cap, the default cap every request has,
// a request that the caller watches while it waits and can end at once, and why no reply came.
#include "platform/HttpClient.h"

#include "LoopbackHttpServer.h"

#include <QElapsedTimer>
#include <QtTest>

class TestHttpClient : public QObject {
    Q_OBJECT
private slots:
    void init();
    void replyCap_data();
    void replyCap();
    void defaultCap_data();
    void defaultCap();
    void waitingRuns();
    void cancelEndsAtOnce();
    void whyNoReply_data();
    void whyNoReply();

private:
    LoopbackHttpServer m_server;
};

void TestHttpClient::init()
{
    m_server.setDelayMs(0);
    m_server.setDribbleMs(0);
    m_server.setAnnounceLength(true);
    m_server.setEndless(0);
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
    options.connectTimeoutSeconds = 2;
    options.totalTimeoutSeconds = 20;
    options.maxReplyBytes = cap;
    QElapsedTimer clock;
    clock.start();
    const http::Result r = http::Post(m_server.url(), "<x/>", QStringLiteral("text/xml"), options);
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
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
    const http::Result r = how == 2 ? http::Post(m_server.url(), "a=1", QStringLiteral("text/plain"), 5, 60)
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

// While the server takes its time the caller gets control back, again and again.
void TestHttpClient::waitingRuns()
{
    m_server.setReply(200, "done");
    m_server.setDelayMs(600);
    int calls = 0;
    http::Options options;
    options.keepWaiting = [&calls] { return ++calls > 0; };
    const http::Result r = http::Post(m_server.url(), "<x/>", QStringLiteral("text/xml"), options);
    QVERIFY(r.ok);
    QCOMPARE(r.body, QByteArray("done"));
    QVERIFY2(calls >= 5, qPrintable(QString::number(calls)));
}

// A server that sends a byte a second: the caller says stop and the request ends then.
void TestHttpClient::cancelEndsAtOnce()
{
    m_server.setReply(200, QByteArray(60, 'x'));
    m_server.setDribbleMs(1000);
    QElapsedTimer clock;
    clock.start();
    qint64 stoppedAt = -1;
    http::Options options;
    options.totalTimeoutSeconds = 120;
    options.keepWaiting = [&clock, &stoppedAt] {
        if (clock.elapsed() < 300) { return true; }
        if (stoppedAt < 0) { stoppedAt = clock.elapsed(); }
        return false;
    };
    const http::Result r = http::Post(m_server.url(), "<x/>", QStringLiteral("text/xml"), options);
    QVERIFY(r.cancelled);
    QVERIFY(!r.ok && !r.tooLarge);
    QVERIFY(r.body.isEmpty());
    QVERIFY(!r.error.isEmpty());
    QVERIFY2(stoppedAt >= 0 && clock.elapsed() - stoppedAt < 200,
             qPrintable(QStringLiteral("%1 / %2").arg(stoppedAt).arg(clock.elapsed())));
}

// No server at the address is told from a server whose reply did not finish in time.
void TestHttpClient::whyNoReply_data()
{
    QTest::addColumn<bool>("closed");   // nothing listens
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("dribbleMs");
    QTest::addColumn<bool>("noServer");
    QTest::addColumn<bool>("timedOut");
    QTest::newRow("nothing listens") << true << 0 << 0 << true << false;
    QTest::newRow("no answer in time") << false << 3000 << 0 << false << true;
    QTest::newRow("an answer dribbling past the time") << false << 0 << 400 << false << true;
    QTest::newRow("an answer") << false << 0 << 0 << false << false;
}

void TestHttpClient::whyNoReply()
{
    QFETCH(bool, closed);
    QFETCH(int, delayMs);
    QFETCH(int, dribbleMs);
    QFETCH(bool, noServer);
    QFETCH(bool, timedOut);
    m_server.setReply(200, "done");
    m_server.setDelayMs(delayMs);
    m_server.setDribbleMs(dribbleMs);
    const QString url = closed ? QStringLiteral("http://127.0.0.1:%1/").arg(LoopbackHttpServer::closedPort()) : m_server.url();
    const http::Result r = http::Post(url, "<x/>", QStringLiteral("text/xml"), 1, 1);
    QCOMPARE(r.ok, !noServer && !timedOut);
    QCOMPARE(r.noServer, noServer);
    QCOMPARE(r.timedOut, timedOut);
}

QTEST_APPLESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
