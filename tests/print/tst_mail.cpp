// The mail sender against a local SMTP server with TLS (STARTTLS and implicit TLS on 465):
// the message as received with its attachments, the envelope and headers, login, the
// failures (wrong password, no server setting, no TLS offered, untrusted certificate, closed
// port, time-outs, missing files); and the mail window: sender choice, its checks and
// messages, sending through it, and the print window's Mail It from document to inbox, or,
// where no temporary folder is usable, to a message that names it.
#include "print/QeSendMail.h"
#include "print/frmMailIt.h"
#include "print/frmPrint_Grid.h"
#include "print/frmPrint_InvFormat.h"

#include "core/QeGlobals.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "platform/Settings.h"
#include "platform/grid/QeFlexGrid.h"
#include "platform/print/QeVSPrinter.h"
#include "records/masters/Companies_class.h"
#include "records/masters/Users_class.h"

#include "LoopbackHttpServer.h"
#include "PrintTestHelpers.h"
#include "SmtpTestServer.h"
#include "TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using smtptest::Server;
using smtptest::stringList;

namespace {

// The credentials the local test servers accept; several failure checks search the reported error
// for this password to show it is never included.
const QString SenderAddress = QStringLiteral("accounts@ganeshtraders.in");
const QString SenderPassword = QStringLiteral("Gn#2024!pw");

} // namespace

// One STARTTLS server, started once in initTestCase, serves most tests; since it keeps every mail
// it takes, each test counts its mails before sending and expects exactly one more, or none more.
class TestMail : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    // the sender
    void senderDefaults();
    void serverUrl_data();
    void serverUrl();
    void attachmentNames_data();
    void attachmentNames();
    void sendsOverStartTlsWithAttachments();
    void headers_data();
    void headers();
    void htmlFileTakesPrecedence();
    void implicitTlsOnPort465_data();
    void implicitTlsOnPort465();
    void failures_data();
    void failures();
    void noRecipientsChangesNothing();
    void stalledServerTimesOut_data();
    void stalledServerTimesOut();

    // the mail window
    void mailWindowLayout();
    void senderChoice_data();
    void senderChoice();
    void sendThroughWindow();
    void windowFailureMessages_data();
    void windowFailureMessages();
    void windowWithoutSenderOnlyCloses();
    void windowStaysWhileSending();
    void printWindowMailsTheInvoice();
    void mailWhereNoTemporaryFolderIsUsable_data();
    void mailWhereNoTemporaryFolderIsUsable();

private:
    // Returns a sender pointed at the given server, logged in with the test credentials, with SSL
    // on and generous time-outs.
    QeSendMail readySender(const Server &server) const;
    // Writes data into the temporary folder under the name and returns the path even when the file
    // could not be opened, so such a failure shows later as a missing file.
    QString writeFile(const QString &name, const QByteArray &data);

    // Created in initTestCase; the database must stay alive for the whole run, because the window
    // tests read and write it.
    std::unique_ptr<TestDatabase> m_db;
    // Holds the certificate, the files the tests write and the files the servers are started with;
    // removed with its contents when the test object goes.
    QTemporaryDir m_dir;
    // The random loopback address that the implicit-TLS server binds on port 465; the certificate
    // names it.
    QString m_implicitIp;
    Server m_starttls;
};

void TestMail::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // Implicit TLS needs port 465; a loopback address of its own keeps it clear of others.
    auto *rng = QRandomGenerator::global();
    m_implicitIp = QStringLiteral("127.%1.%2.%3").arg(rng->bounded(20, 250)).arg(rng->bounded(1, 250)).arg(rng->bounded(2, 250));
    const QString cert = smtptest::makeCertificate(m_dir.path(), {m_implicitIp});
    // makeCertificate and start return an empty string on success and the reason otherwise, which
    // QVERIFY2 then prints.
    QVERIFY2(cert.isEmpty(), qPrintable(cert));
    QeSendMail::SetTrustedCAFile(m_dir.filePath(QStringLiteral("cert.pem")));
    // Port 0 lets the system pick a free port; the server's port() reports the one it took.
    const QString started = m_starttls.start(QStringLiteral("starttls"), m_dir.path(), QStringLiteral("127.0.0.1"), 0,
                                             SenderAddress, SenderPassword);
    QVERIFY2(started.isEmpty(), qPrintable(started));
}

// The untrusted-certificate case clears the trusted file, and other tests push modal drivers and
// set developer mode, so all three are restored here before the next test.
void TestMail::cleanup()
{
    QeSendMail::SetTrustedCAFile(m_dir.filePath(QStringLiteral("cert.pem")));
    ThisApp::ClearModalDrivers();
    IsDevMode = false;
}

QeSendMail TestMail::readySender(const Server &server) const
{
    QeSendMail m;
    m.setSMTPServer(server.host());
    m.setSMTPPort(server.port());
    m.setSenderMailID(SenderAddress);
    m.setSenderMailPassword(SenderPassword);
    m.setUseSSL(true);
    // Time-outs no loopback mail comes near, however busy the machine: the test of a time-out
    // sets its own.
    m.setConnectionTimeOut(60);
    m.setTotalTimeOut(600);
    return m;
}

QString TestMail::writeFile(const QString &name, const QByteArray &data)
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(data);
    return path;
}

// ---- the sender ------------------------------------------------------------------------------

void TestMail::senderDefaults()
{
    // A sender that has not been configured: port 0, SSL off, no server, no error yet, and a
    // positive total time-out.
    const QeSendMail m;
    QCOMPARE(m.SendMethod(), 2);
    QCOMPARE(m.ConnectionTimeOut(), 30);
    QCOMPARE(m.Authenticate(), 1);
    QCOMPARE(m.SMTPPort(), 0);
    QVERIFY(!m.UseSSL());
    QVERIFY(m.SMTPServer().isEmpty());
    QVERIFY(m.LastError().isEmpty());
    QVERIFY(m.TotalTimeOut() > 0);
}

// Port 465 gives an smtps URL and any other valid port an smtp one. The host is trimmed and an
// IPv6 address is bracketed. A path, user part, inner blank or scheme in the host, an empty host,
// or a port outside 1 to 65535 gives an empty string.
void TestMail::serverUrl_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("url");
    QTest::newRow("465 is implicit TLS") << "smtp.gmail.com" << 465 << "smtps://smtp.gmail.com:465";
    QTest::newRow("587 is STARTTLS") << "smtp.gmail.com" << 587 << "smtp://smtp.gmail.com:587";
    QTest::newRow("25 is STARTTLS") << "mail.example.in" << 25 << "smtp://mail.example.in:25";
    QTest::newRow("blanks around") << "  mail.example.in " << 587 << "smtp://mail.example.in:587";
    QTest::newRow("IPv4") << "127.0.0.1" << 2525 << "smtp://127.0.0.1:2525";
    QTest::newRow("IPv6 bracketed") << "::1" << 465 << "smtps://[::1]:465";
    QTest::newRow("path refused") << "mail.example.in/x" << 587 << "";
    QTest::newRow("user part refused") << "me@mail.example.in" << 587 << "";
    QTest::newRow("blank inside refused") << "mail example.in" << 587 << "";
    QTest::newRow("scheme refused") << "http://mail.example.in" << 587 << "";
    QTest::newRow("empty") << "" << 465 << "";
    QTest::newRow("port 0") << "mail.example.in" << 0 << "";
    QTest::newRow("port too high") << "mail.example.in" << 65536 << "";
}

void TestMail::serverUrl()
{
    QFETCH(QString, server);
    QFETCH(int, port);
    QFETCH(QString, url);
    QCOMPARE(QeSendMail::ServerUrl(server, port), url);
}

// Each name is a lead (default "Attachment"), an optional date, then "_" and the file's 1-based
// position, then an extension. A trimmed name text replaces the lead and gets a fixed prefix;
// quotes and slashes are dropped; empty or blank entries in the list are skipped without taking a
// number.
void TestMail::attachmentNames_data()
{
    QTest::addColumn<QString>("lead");
    QTest::addColumn<QString>("nameText");
    QTest::addColumn<bool>("withDate");
    QTest::addColumn<QString>("files");
    QTest::addColumn<QStringList>("names");
    // The expected date is computed here with the C locale and the same format, so the row matches
    // whatever day the test runs.
    const QString date = QLocale::c().toString(QDate::currentDate(), QStringLiteral("Myyd"));
    QTest::newRow("defaults") << "" << "" << false << "/tmp/x/report.pdf,/tmp/x/sheet.xls"
                              << QStringList{"Attachment_1.pdf", "Attachment_2.xls"};
    QTest::newRow("four-letter extension") << "" << "" << false << "/tmp/x/sheet.docx"
                                           << QStringList{"Attachment_1.docx"};
    QTest::newRow("two-letter extension takes four characters") << "" << "" << false << "/tmp/x/a.gz"
                                                                << QStringList{"Attachment_1.a.gz"};
    QTest::newRow("lead text") << "Invoice" << "" << false << "/tmp/x/a.pdf" << QStringList{"Invoice_1.pdf"};
    QTest::newRow("name text wins over lead") << "Invoice" << " Sales 12 " << false << "/tmp/x/a.pdf"
                                              << QStringList{"vastrel_Sales 12_1.pdf"};
    QTest::newRow("date appended") << "" << "" << true << "/tmp/x/a.pdf"
                                   << QStringList{"Attachment" + date + "_1.pdf"};
    QTest::newRow("blank entries skipped") << "" << "" << false << "/tmp/x/a.pdf, ,/tmp/x/b.pdf,"
                                           << QStringList{"Attachment_1.pdf", "Attachment_2.pdf"};
    QTest::newRow("no quote or slash in a name") << "A\"b/c" << "" << false << "/tmp/x/a.pdf"
                                                 << QStringList{"Abc_1.pdf"};
}

void TestMail::attachmentNames()
{
    QFETCH(QString, lead);
    QFETCH(QString, nameText);
    QFETCH(bool, withDate);
    QFETCH(QString, files);
    QFETCH(QStringList, names);
    QeSendMail m;
    m.setAttachmentLeadStr(lead);
    m.setUseDateInAttNAme(withDate);
    m.setAttachmentFileName(files);
    QCOMPARE(m.AttachmentNames(nameText), names);
}

// Sends one mail to four recipients with a binary PDF and a text sheet over STARTTLS, then checks
// the envelope, the headers, the HTML body, both attachments byte for byte, and that the login
// happened under TLS.
void TestMail::sendsOverStartTlsWithAttachments()
{
    const int before = m_starttls.mails().size();
    QByteArray pdf = "%PDF-1.4\n";
    // Byte values 0 to 250 repeated over 5000 bytes, so the base64 round trip is checked on binary
    // data and not only on text.
    for (int i = 0; i < 5000; ++i) pdf += char(i % 251);
    const QByteArray xls = QByteArray("sheet,data\n1,2\n").repeated(200);
    const QString pdfPath = writeFile(QStringLiteral("invoice 12.pdf"), pdf);
    const QString xlsPath = writeFile(QStringLiteral("stock.xls"), xls);

    QeSendMail m = readySender(m_starttls);
    // The second entry holds two addresses separated by a comma; each is sent to on its own, which
    // is why the envelope below lists four recipients.
    m.setSendToMailIDs({QStringLiteral("kaveri@textiles.in"), QStringLiteral("audit@firm.in,tax@firm.in"),
                        QStringLiteral("owner@ganeshtraders.in")});
    m.setSubject(QStringLiteral("Invoice SL/12 from Shree Ganesh Traders"));
    m.setHTMLBodyText(QStringLiteral("Dear Sir<br>Please find the attached<br>Regards"));
    m.setAttachmentFileName(pdfPath + QStringLiteral(",") + xlsPath);
    QVERIFY2(m.SendMail(), qPrintable(m.LastError()));
    QVERIFY(m.LastError().isEmpty());

    const QList<QJsonObject> mails = m_starttls.mails();
    QCOMPARE(mails.size(), before + 1);
    const QJsonObject got = mails.last();
    QVERIFY(got.value(QStringLiteral("tls")).toBool());
    QCOMPARE(got.value(QStringLiteral("login")).toString(), SenderAddress);
    QCOMPARE(got.value(QStringLiteral("mail_from")).toString(), SenderAddress);
    // To is the first entry; every further address is a blind copy: in the envelope only.
    QCOMPARE(stringList(got.value(QStringLiteral("rcpt_tos"))),
             (QStringList{"kaveri@textiles.in", "audit@firm.in", "tax@firm.in", "owner@ganeshtraders.in"}));
    QCOMPARE(got.value(QStringLiteral("to")).toString(), QStringLiteral("kaveri@textiles.in"));
    QVERIFY(got.value(QStringLiteral("bcc")).toString().isEmpty());
    QVERIFY(got.value(QStringLiteral("cc")).toString().isEmpty());
    QCOMPARE(got.value(QStringLiteral("from")).toString(), SenderAddress);
    QCOMPARE(got.value(QStringLiteral("subject")).toString(), QStringLiteral("Invoice SL/12 from Shree Ganesh Traders"));
    QVERIFY(!got.value(QStringLiteral("date")).toString().isEmpty());
    // The message id ends in the sender address's domain.
    QVERIFY(got.value(QStringLiteral("message_id")).toString().contains(QStringLiteral("@ganeshtraders.in>")));
    QCOMPARE(got.value(QStringLiteral("content_type")).toString(), QStringLiteral("multipart/mixed"));
    QCOMPARE(got.value(QStringLiteral("html")).toString().trimmed(),
             QStringLiteral("Dear Sir<br>Please find the attached<br>Regards"));

    const QJsonArray atts = got.value(QStringLiteral("attachments")).toArray();
    QCOMPARE(atts.size(), 2);
    // Attachments are named by position, not by the file names on disk, such as the blank in
    // "invoice 12.pdf".
    QCOMPARE(atts[0].toObject().value(QStringLiteral("filename")).toString(), QStringLiteral("Attachment_1.pdf"));
    QCOMPARE(atts[0].toObject().value(QStringLiteral("content_type")).toString(), QStringLiteral("application/pdf"));
    QVERIFY(atts[0].toObject().value(QStringLiteral("disposition")).toString().startsWith(QStringLiteral("attachment")));
    QCOMPARE(QByteArray::fromBase64(atts[0].toObject().value(QStringLiteral("data")).toString().toLatin1()), pdf);
    QCOMPARE(atts[1].toObject().value(QStringLiteral("filename")).toString(), QStringLiteral("Attachment_2.xls"));
    QCOMPARE(QByteArray::fromBase64(atts[1].toObject().value(QStringLiteral("data")).toString().toLatin1()), xls);

    // The login happened inside the encrypted connection.
    const QStringList auth = m_starttls.authLog();
    QVERIFY(!auth.isEmpty());
    QVERIFY(auth.last().endsWith(QStringLiteral(" ok tls")));
}

// An empty subject is replaced by a default, which also becomes the sender's own subject. CR and
// LF are removed from the subject, so a line break in it cannot start another header. Copies
// written as "a; b" come out as a Cc header "a, b".
void TestMail::headers_data()
{
    QTest::addColumn<QString>("senderName");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QStringList>("cc");
    QTest::addColumn<QString>("expectFrom");
    QTest::addColumn<QString>("expectSubject");
    QTest::addColumn<QString>("expectCc");
    QTest::newRow("bare address") << "" << "Stock list" << QStringList() << SenderAddress << "Stock list" << "";
    QTest::newRow("display name") << "Shree Ganesh Traders" << "Stock list" << QStringList()
                                  << "Shree Ganesh Traders <" + SenderAddress + ">" << "Stock list" << "";
    QTest::newRow("empty subject") << "" << "" << QStringList() << SenderAddress << "Mail From Dovivo" << "";
    QTest::newRow("subject in Hindi") << "" << QString::fromUtf8("बिल संख्या 12") << QStringList() << SenderAddress
                                      << QString::fromUtf8("बिल संख्या 12") << "";
    QTest::newRow("line break cannot add a header") << "" << "Bill\r\nBcc: spy@evil.in" << QStringList()
                                                    << SenderAddress << "BillBcc: spy@evil.in" << "";
    QTest::newRow("visible copies") << "" << "Bill" << QStringList{"a@x.in; b@y.in"} << SenderAddress << "Bill"
                                    << "a@x.in, b@y.in";
}

// The To entry carries a display name, yet the envelope gets only the bare address; any Cc
// addresses follow it in the envelope in their order.
void TestMail::headers()
{
    QFETCH(QString, senderName);
    QFETCH(QString, subject);
    QFETCH(QStringList, cc);
    QFETCH(QString, expectFrom);
    QFETCH(QString, expectSubject);
    QFETCH(QString, expectCc);
    const int before = m_starttls.mails().size();
    QeSendMail m = readySender(m_starttls);
    m.setSenderName(senderName);
    m.setSubject(subject);
    m.setCCMailIDs(cc);
    m.setSendToMailIDs({QStringLiteral("Kaveri Sarees <kaveri@textiles.in>")});
    m.setHTMLBodyText(QStringLiteral("<p>x</p>"));
    QVERIFY2(m.SendMail(), qPrintable(m.LastError()));
    // The default subject replaces the empty one on the sender object too, not only in the mail
    // that goes out.
    if (subject.isEmpty()) QCOMPARE(m.Subject(), QStringLiteral("Mail From Dovivo"));
    const QList<QJsonObject> mails = m_starttls.mails();
    QCOMPARE(mails.size(), before + 1);
    const QJsonObject got = mails.last();
    QCOMPARE(got.value(QStringLiteral("from")).toString(), expectFrom);
    QCOMPARE(got.value(QStringLiteral("subject")).toString(), expectSubject);
    QCOMPARE(got.value(QStringLiteral("cc")).toString(), expectCc);
    QVERIFY(got.value(QStringLiteral("bcc")).toString().isEmpty());
    QStringList rcpts{QStringLiteral("kaveri@textiles.in")};
    if (!expectCc.isEmpty()) rcpts << expectCc.split(QStringLiteral(", "));
    QCOMPARE(stringList(got.value(QStringLiteral("rcpt_tos"))), rcpts);
}

// With both a body file and a body text set, the file's content becomes the HTML body and the text
// is left out entirely.
void TestMail::htmlFileTakesPrecedence()
{
    const int before = m_starttls.mails().size();
    const QString html = writeFile(QStringLiteral("body.html"),
                                   QByteArray("<html><body><b>From the file</b> &amp; more</body></html>"));
    QeSendMail m = readySender(m_starttls);
    m.setSendToMailIDs({QStringLiteral("kaveri@textiles.in")});
    m.setHTMLBodyText(QStringLiteral("From the text"));
    m.sethtmlFileName(html);
    QVERIFY2(m.SendMail(), qPrintable(m.LastError()));
    const QList<QJsonObject> mails = m_starttls.mails();
    QCOMPARE(mails.size(), before + 1);
    const QString body = mails.last().value(QStringLiteral("html")).toString();
    QVERIFY(body.contains(QStringLiteral("<b>From the file</b> &amp; more")));
    QVERIFY(!body.contains(QStringLiteral("From the text")));
}

// A port of 0 is sent as 465 with implicit TLS, and the sender reports 465 afterwards.
void TestMail::implicitTlsOnPort465_data()
{
    QTest::addColumn<int>("port");
    QTest::newRow("port 465") << 465;
    QTest::newRow("port 0 means 465") << 0;
}

void TestMail::implicitTlsOnPort465()
{
    QFETCH(int, port);
    Server server;
    // The server gets its own random loopback address, because port 465 may already be bound on
    // 127.0.0.1.
    const QString started = server.start(QStringLiteral("implicit"), m_dir.path(), m_implicitIp, 465, SenderAddress,
                                         SenderPassword);
    // Opening port 465 can need rights the test does not have, so the test is skipped there and
    // the reason is shown.
    if (!started.isEmpty()) QSKIP(qPrintable(QStringLiteral("port 465 cannot be opened here: ") + started));
    QeSendMail m = readySender(server);
    m.setSMTPPort(port);
    m.setSendToMailIDs({QStringLiteral("kaveri@textiles.in")});
    m.setSubject(QStringLiteral("Over 465"));
    QVERIFY2(m.SendMail(), qPrintable(m.LastError()));
    QCOMPARE(m.SMTPPort(), 465);
    const QList<QJsonObject> mails = server.mails();
    QCOMPARE(mails.size(), 1);
    QVERIFY(mails[0].value(QStringLiteral("tls")).toBool());
    QCOMPARE(mails[0].value(QStringLiteral("login")).toString(), SenderAddress);
    QCOMPARE(mails[0].value(QStringLiteral("subject")).toString(), QStringLiteral("Over 465"));
}

// Each row pairs a kind of failure with a part of the error text it must produce.
void TestMail::failures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("errorPart");
    QTest::newRow("wrong password") << "wrong password" << "refused the user name or password";
    QTest::newRow("empty password") << "empty password" << "refused the user name or password";
    QTest::newRow("no login where one is required") << "no login" << "did not take the mail";
    QTest::newRow("empty server setting") << "empty server" << "No SMTP server is set";
    QTest::newRow("blank server setting") << "blank server" << "No SMTP server is set";
    QTest::newRow("server name not a host") << "bad server" << "not valid";
    QTest::newRow("closed port") << "closed port" << QeSendMail::NotRespondingText();
    QTest::newRow("server offers no TLS") << "plain server" << "no secure connection";
    QTest::newRow("certificate not trusted") << "untrusted" << "certificate";
    QTest::newRow("missing attachment") << "missing attachment" << "attachment could not be read";
    QTest::newRow("missing body file") << "missing body file" << "body file could not be read";
    QTest::newRow("no address in To") << "blank to" << "No recipient address";
}

// Sets up one failure per row on an otherwise working sender, then checks that the send fails with
// the expected reason, that the password is not in the reason, and that nothing reaches the shared
// server.
void TestMail::failures()
{
    QFETCH(QString, kind);
    QFETCH(QString, errorPart);
    const int before = m_starttls.mails().size();
    const int authBefore = m_starttls.authLog().size();
    // Declared here so the plain server stays alive through the send and can be checked
    // afterwards; it is only started for its own row.
    Server plain;
    QeSendMail m = readySender(m_starttls);
    m.setSendToMailIDs({QStringLiteral("kaveri@textiles.in")});
    m.setSubject(QStringLiteral("Should not arrive"));
    m.setHTMLBodyText(QStringLiteral("x"));
    if (kind == QLatin1String("wrong password")) {
        m.setSenderMailPassword(QStringLiteral("not-it"));
    } else if (kind == QLatin1String("empty password")) {
        m.setSenderMailPassword(QString());
    } else if (kind == QLatin1String("no login")) {
        m.setAuthenticate(0);
    } else if (kind == QLatin1String("empty server")) {
        m.setSMTPServer(QString());
    } else if (kind == QLatin1String("blank server")) {
        m.setSMTPServer(QStringLiteral("   "));
    } else if (kind == QLatin1String("bad server")) {
        m.setSMTPServer(QStringLiteral("127.0.0.1/evil"));
    } else if (kind == QLatin1String("closed port")) {
        // A loopback port that nothing listens on, so the connection is refused.
        m.setSMTPPort(LoopbackHttpServer::closedPort());
    } else if (kind == QLatin1String("plain server")) {
        QVERIFY(plain.start(QStringLiteral("plain"), m_dir.path(), QStringLiteral("127.0.0.1"), 0, SenderAddress,
                            SenderPassword).isEmpty());
        m.setSMTPPort(plain.port());
    } else if (kind == QLatin1String("untrusted")) {
        // With no trusted file, the test certificate is no longer trusted and the TLS handshake
        // must fail.
        QeSendMail::SetTrustedCAFile(QString());
    } else if (kind == QLatin1String("missing attachment")) {
        // The first file exists and the second does not: one unreadable attachment fails the send
        // even though the other is fine.
        m.setAttachmentFileName(writeFile(QStringLiteral("there.pdf"), "%PDF") + QStringLiteral(",") +
                                m_dir.filePath(QStringLiteral("gone.pdf")));
    } else if (kind == QLatin1String("missing body file")) {
        m.sethtmlFileName(m_dir.filePath(QStringLiteral("gone.html")));
    } else if (kind == QLatin1String("blank to")) {
        m.setSendToMailIDs({QStringLiteral("  ")});
    }
    // Each of these is said as soon as it is found: with time-outs far beyond the test's own, a
    // failure that waited for one would never come back and the test would fail.
    m.setConnectionTimeOut(3600);
    m.setTotalTimeOut(3600);
    QVERIFY(!m.SendMail());
    QVERIFY2(m.LastError().contains(errorPart), qPrintable(m.LastError()));
    // The password is never part of what is reported.
    QVERIFY(!m.LastError().contains(SenderPassword));
    QCOMPARE(m_starttls.mails().size(), before);
    if (kind == QLatin1String("empty server")) QVERIFY(m.SMTPServer().isEmpty());
    if (kind == QLatin1String("plain server")) {
        QVERIFY(plain.mails().isEmpty());
        // Nothing was sent in the clear: no login was even tried.
        QVERIFY(plain.authLog().isEmpty());
    }
    // For an untrusted certificate or a missing file the shared server logs no further login, so
    // these fail before any login takes place.
    if (kind == QLatin1String("untrusted") || kind.startsWith(QLatin1String("missing")))
        QCOMPARE(m_starttls.authLog().size(), authBefore);
}

// A send with no recipients fails at once and leaves the sender as it was: the earlier error, port
// 0 and the empty subject all stay.
void TestMail::noRecipientsChangesNothing()
{
    QeSendMail m;
    m.setLastError(QStringLiteral("earlier"));
    QVERIFY(!m.SendMail());
    m.setSendToMailIDs({});
    QVERIFY(!m.SendMail());
    QCOMPARE(m.LastError(), QStringLiteral("earlier"));
    QCOMPARE(m.SMTPPort(), 0);
    QVERIFY(m.Subject().isEmpty());
}

void TestMail::stalledServerTimesOut_data()
{
    QTest::addColumn<bool>("silent");
    QTest::newRow("no greeting") << true;
    QTest::newRow("no answer to the message") << false;
}

// A server that never greets and one that takes a login but answers the message only after 30 s
// must both end the send at the 4 s total time-out with the not-responding text.
void TestMail::stalledServerTimesOut()
{
    QFETCH(bool, silent);
    QTcpServer silentServer;
    Server slow;
    QeSendMail m = readySender(m_starttls);
    if (silent) {
        // It listens but never speaks.
        QVERIFY(silentServer.listen(QHostAddress::LocalHost, 0));
        m.setSMTPPort(silentServer.serverPort());
    } else {
        // The last argument is the delay, in seconds, before the slow server answers the message.
        QVERIFY(slow.start(QStringLiteral("starttls"), m_dir.path(), QStringLiteral("127.0.0.1"), 0, SenderAddress,
                           SenderPassword, 30).isEmpty());
        m.setSMTPPort(slow.port());
    }
    // 2 s to connect and 4 s in all, both far below the slow server's 30 s delay.
    m.setConnectionTimeOut(2);
    m.setTotalTimeOut(4);
    m.setSendToMailIDs({QStringLiteral("kaveri@textiles.in")});
    // The slow server takes the mail after 30 s: a send that did not give up at its time-out
    // would succeed (and one to the silent server would never end).
    QVERIFY(!m.SendMail());
    QCOMPARE(m.LastError(), QeSendMail::NotRespondingText());
    // Given up while waiting for the server, not before reaching it: the silent server had the
    // connection, and the slow one took the login before the message it is slow to answer.
    if (silent) {
        // A connection is already waiting, so the timeout of 0 returns at once and shows the
        // sender did reach the silent server.
        QVERIFY(silentServer.waitForNewConnection(0));
        QVERIFY(silentServer.nextPendingConnection());
    } else {
        const QStringList logins = slow.authLog();
        QCOMPARE(logins.size(), 1);
        QVERIFY2(logins.first().endsWith(QStringLiteral(" ok tls")), qPrintable(logins.first()));
    }
}

// ---- the mail window ---------------------------------------------------------------------------

namespace {

// Sets the current user's mail settings; each test that sets them clears them again at its end so
// later tests start with none.
void setUserMail(const QString &email, const QString &password, const QString &smtp, int port)
{
    cCurUser->setEmailID(email);
    cCurUser->setEmailPassword(password);
    cCurUser->setSMTP(smtp);
    cCurUser->setSMTPPort(port);
}

// The same for the company's mail settings, which the mail window uses when the user's settings
// are incomplete or invalid.
void setCompanyMail(const QString &email, const QString &password, const QString &smtp, int port)
{
    cCompany->setEmail(email);
    cCompany->setEmailPassword(password);
    cCompany->setSMTPServer(smtp);
    cCompany->setSMTPPort(port);
}

} // namespace

// Checks the mail window's fixed size, its lack of minimize and maximize buttons, its captions,
// its named widgets, and the info label's alignment and background.
void TestMail::mailWindowLayout()
{
    frmMailIt f;
    QCOMPARE(f.objectName(), QStringLiteral("frmMailIt"));
    QCOMPARE(f.windowTitle(), QStringLiteral("Send Mails"));
    QVERIFY(!(f.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(f.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(f.size(), QSize(316, 364));
    const QStringList captions{"From", "To", "CC", "Subject", "Mail Body", "Attachment"};
    const QList<QLabel *> labels{f.lbFromCaption, f.lbToCaption, f.lbCCCaption, f.lbSubjectCaption, f.lbBodyCaption,
                                 f.lbAttachCaption};
    for (int i = 0; i < labels.size(); ++i) QCOMPARE(labels[i]->text(), captions[i]);
    for (const char *name : {"lbFrom", "txtsendTo", "txtCC", "txtSubject", "txtBody", "lbAttach", "cmdSendMail", "lbInfo"})
        QVERIFY2(f.findChild<QWidget *>(QString::fromLatin1(name)), name);
    QCOMPARE(f.cmdSendMail->text(), QStringLiteral("Send Mail"));
    QCOMPARE(f.lbInfo->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    QCOMPARE(f.lbInfo->palette().color(QPalette::Window), QColor(0xE0, 0xE0, 0xE0));
    // The attachment is shown, not edited.
    QVERIFY(!f.findChild<QLineEdit *>(QStringLiteral("lbAttach")));
}

// The user's account is used only when its address is valid and its password and SMTP server are
// set; otherwise the company's is used if its address and server are valid. With neither usable,
// the window has no sender. A port of 0 stays 0 in the window.
void TestMail::senderChoice_data()
{
    QTest::addColumn<QStringList>("user");      // email, password, smtp, port
    QTest::addColumn<QStringList>("company");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("port");
    const QStringList okCompany{"shop@ganeshtraders.in", "c-pass", "smtp.company.in", "587"};
    QTest::newRow("user's account when complete")
        << QStringList{"ravi@ganeshtraders.in", "u-pass", "smtp.user.in", "465"} << okCompany
        << "ravi@ganeshtraders.in" << "smtp.user.in" << 465;
    QTest::newRow("user without SMTP: company's")
        << QStringList{"ravi@ganeshtraders.in", "u-pass", "", "465"} << okCompany << "shop@ganeshtraders.in"
        << "smtp.company.in" << 587;
    QTest::newRow("user without password: company's")
        << QStringList{"ravi@ganeshtraders.in", "", "smtp.user.in", "465"} << okCompany << "shop@ganeshtraders.in"
        << "smtp.company.in" << 587;
    QTest::newRow("user address invalid: company's")
        << QStringList{"ravi at ganeshtraders.in", "u-pass", "smtp.user.in", "465"} << okCompany
        << "shop@ganeshtraders.in" << "smtp.company.in" << 587;
    QTest::newRow("port 0 is kept, sent as 465")
        << QStringList{"", "", "", "0"} << QStringList{"shop@ganeshtraders.in", "c-pass", "smtp.company.in", "0"}
        << "shop@ganeshtraders.in" << "smtp.company.in" << 0;
    QTest::newRow("company address invalid, no user: none")
        << QStringList{"", "", "", "0"} << QStringList{"shop@ganeshtraders", "c-pass", "smtp.company.in", "587"}
        << "" << "" << 0;
    QTest::newRow("company without server, no user: none")
        << QStringList{"", "", "", "0"} << QStringList{"shop@ganeshtraders.in", "c-pass", "", "587"} << "" << "" << 0;
    QTest::newRow("nothing set: none") << QStringList{"", "", "", "0"} << QStringList{"", "", "", "0"} << "" << ""
                                       << 0;
}

// Fills the user and company settings from the row, opens the window for one recipient and one
// attachment, then checks the fields, the sender chosen and the state of the button. The settings
// are cleared at the end.
void TestMail::senderChoice()
{
    QFETCH(QStringList, user);
    QFETCH(QStringList, company);
    QFETCH(QString, from);
    QFETCH(QString, server);
    QFETCH(int, port);
    setUserMail(user[0], user[1], user[2], user[3].toInt());
    setCompanyMail(company[0], company[1], company[2], company[3].toInt());
    frmMailIt f;
    f.Connect_mailIt(QStringLiteral("kaveri@textiles.in"), QStringLiteral("From Shree Ganesh Traders"),
                     QStringLiteral("  Dear Sir \r\nPlease find the attached \r\n\r\n"), QStringLiteral("/tmp/x/ov_invoice.pdf"),
                     1);
    QCOMPARE(f.txtsendTo->text(), QStringLiteral("kaveri@textiles.in"));
    QCOMPARE(f.txtSubject->text(), QStringLiteral("From Shree Ganesh Traders"));
    QVERIFY(f.txtCC->text().isEmpty());
    // Blanks are trimmed, line breaks stay.
    QCOMPARE(f.txtBody->toPlainText(), QStringLiteral("Dear Sir \nPlease find the attached \n\n"));
    // The label shows only the file name; the full path is kept in AttachmentFile.
    QCOMPARE(f.lbAttach->text(), QStringLiteral("ov_invoice.pdf"));
    QCOMPARE(f.AttachmentFile(), QStringLiteral("/tmp/x/ov_invoice.pdf"));
    QCOMPARE(f.SenderAddress(), from);
    QCOMPARE(f.lbFrom->text(), from);
    QCOMPARE(f.SMTPServer(), server);
    QCOMPARE(f.SMTPPort(), port);
    // With no sender the window says where to enter credentials, and the button turns into Close.
    if (from.isEmpty()) {
        QCOMPARE(f.lbInfo->text(), QStringLiteral("Enter EMail Credentials In Company/User Account"));
        QCOMPARE(f.cmdSendMail->text(), QStringLiteral("Close"));
    } else {
        QVERIFY(f.lbInfo->text().isEmpty());
        QCOMPARE(f.cmdSendMail->text(), QStringLiteral("Send Mail"));
    }
    // The password is never shown anywhere in the window.
    for (QWidget *w : f.findChildren<QWidget *>()) {
        if (auto *l = qobject_cast<QLabel *>(w)) QVERIFY(!l->text().contains(QStringLiteral("-pass")));
        if (auto *e = qobject_cast<QLineEdit *>(w)) QVERIFY(!e->text().contains(QStringLiteral("-pass")));
    }
    setUserMail(QString(), QString(), QString(), 0);
    setCompanyMail(QString(), QString(), QString(), 0);
}

// Sends through the company's account to the shared server and checks the window's state
// afterwards, the mail as received, and that the button then closes the window without sending
// again.
void TestMail::sendThroughWindow()
{
    setUserMail(QString(), QString(), QString(), 0);
    setCompanyMail(SenderAddress, SenderPassword, QStringLiteral("127.0.0.1"), m_starttls.port());
    const QString pdf = writeFile(QStringLiteral("window.pdf"), "%PDF-1.4 window test");
    const int before = m_starttls.mails().size();
    frmMailIt f;
    f.Connect_mailIt(QStringLiteral("kaveri@textiles.in"), QStringLiteral("From Shree Ganesh Traders"),
                     QStringLiteral("a\r\nb"), pdf, 1);
    // A CC of blanks only is treated as no CC, as the empty Cc header below shows.
    f.txtCC->setText(QStringLiteral("   "));
    // Newlines in the body become <br>, and markup typed into it passes through unchanged.
    f.txtBody->setPlainText(QStringLiteral("a\nb <i>c</i>"));
    ScriptedBoxes boxes;
    f.cmdSendMail->click();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Mail Sent")});
    QCOMPARE(f.cmdSendMail->text(), QStringLiteral("Close"));
    QVERIFY(f.cmdSendMail->isEnabled());
    // No busy pointer is left behind once the send is over.
    QVERIFY(!QApplication::overrideCursor());

    const QList<QJsonObject> mails = m_starttls.mails();
    QCOMPARE(mails.size(), before + 1);
    const QJsonObject got = mails.last();
    QCOMPARE(got.value(QStringLiteral("html")).toString().trimmed(), QStringLiteral("a<br>b <i>c</i>"));
    QCOMPARE(stringList(got.value(QStringLiteral("rcpt_tos"))), QStringList{QStringLiteral("kaveri@textiles.in")});
    QVERIFY(got.value(QStringLiteral("cc")).toString().isEmpty());
    QCOMPARE(got.value(QStringLiteral("subject")).toString(), QStringLiteral("From Shree Ganesh Traders"));
    const QJsonArray atts = got.value(QStringLiteral("attachments")).toArray();
    QCOMPARE(atts.size(), 1);
    QCOMPARE(atts[0].toObject().value(QStringLiteral("filename")).toString(), QStringLiteral("Attachment_1.pdf"));

    // One mail per window: the button now closes it.
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.cmdSendMail->click();
    // The second click closes the window, and the count of mails shows that nothing was sent a
    // second time.
    QVERIFY(!f.isVisible());
    QCOMPARE(m_starttls.mails().size(), before + 1);
    setCompanyMail(QString(), QString(), QString(), 0);
}

void TestMail::windowFailureMessages_data()
{
    QTest::addColumn<bool>("devMode");
    QTest::newRow("normal") << false;
    QTest::newRow("developer mode shows the reason") << true;
}

// A wrong password gives the general failure message. In developer mode a second message follows
// with the reason, which never includes the password.
void TestMail::windowFailureMessages()
{
    QFETCH(bool, devMode);
    IsDevMode = devMode;
    setUserMail(SenderAddress, QStringLiteral("wrong-password"), QStringLiteral("127.0.0.1"), m_starttls.port());
    const int before = m_starttls.mails().size();
    frmMailIt f;
    f.Connect_mailIt(QStringLiteral("kaveri@textiles.in"), QStringLiteral("S"), QStringLiteral("B"),
                     writeFile(QStringLiteral("fail.pdf"), "%PDF"), 1);
    ScriptedBoxes boxes;
    f.cmdSendMail->click();
    const QStringList prompts = boxes.prompts();
    QCOMPARE(prompts.value(0), QStringLiteral("Failed While Sending Mails"));
    if (devMode) {
        QCOMPARE(prompts.size(), 2);
        QVERIFY2(prompts[1].contains(QStringLiteral("refused the user name or password")), qPrintable(prompts[1]));
        QVERIFY(!prompts[1].contains(QStringLiteral("wrong-password")));
    } else {
        QCOMPARE(prompts.size(), 1);
    }
    QCOMPARE(f.cmdSendMail->text(), QStringLiteral("Close"));
    QCOMPARE(m_starttls.mails().size(), before);
    setUserMail(QString(), QString(), QString(), 0);
}

// The company's address has no dot after the @, so the window has no sender; the button then just
// closes the window, with no message and no mail.
void TestMail::windowWithoutSenderOnlyCloses()
{
    setUserMail(QString(), QString(), QString(), 0);
    setCompanyMail(QStringLiteral("shop@ganeshtraders"), QStringLiteral("x"), QStringLiteral("127.0.0.1"),
                   m_starttls.port());
    const int before = m_starttls.mails().size();
    frmMailIt f;
    f.Connect_mailIt(QStringLiteral("kaveri@textiles.in"), QStringLiteral("S"), QStringLiteral("B"), QString(), 1);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    ScriptedBoxes boxes;
    f.cmdSendMail->click();
    QVERIFY(!f.isVisible());
    QVERIFY(boxes.calls.isEmpty());
    QCOMPARE(m_starttls.mails().size(), before);
    setCompanyMail(QString(), QString(), QString(), 0);
}

// The slow server delays its answer by 1.5 s, and a timer with interval 0 looks at the window
// while the mail goes out. For the timer to fire at all, events must keep running during the send.
// While sending, the button is disabled, the pointer is busy and close is refused.
void TestMail::windowStaysWhileSending()
{
    Server slow;
    QVERIFY(slow.start(QStringLiteral("starttls"), m_dir.path(), QStringLiteral("127.0.0.1"), 0, SenderAddress,
                       SenderPassword, 1.5).isEmpty());
    setCompanyMail(SenderAddress, SenderPassword, QStringLiteral("127.0.0.1"), slow.port());
    frmMailIt f;
    f.Connect_mailIt(QStringLiteral("kaveri@textiles.in"), QStringLiteral("S"), QStringLiteral("B"), QString(), 1);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    bool sendingSeen = false, buttonDisabled = false, busyPointer = false, stayedOpen = false;
    // Looks in while the mail goes out (the server answers it after 1.5 s).
    QTimer during;
    during.setInterval(0);
    QObject::connect(&during, &QTimer::timeout, &f, [&] {
        // The timer keeps firing until the send has started, then stops after one look.
        if (!f.IsSending()) { return; }
        during.stop();
        sendingSeen = true;
        buttonDisabled = !f.cmdSendMail->isEnabled();
        busyPointer = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        f.close();
        stayedOpen = f.isVisible();
    });
    during.start();
    ScriptedBoxes boxes;
    f.cmdSendMail->click();
    QVERIFY(sendingSeen);
    QVERIFY(buttonDisabled);
    QVERIFY(busyPointer);
    QVERIFY(stayedOpen);
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Mail Sent")});
    QCOMPARE(slow.mails().size(), 1);
    // The window is still shown after a successful send, because only a later click of the button
    // closes it.
    QVERIFY(f.isVisible());
    setCompanyMail(QString(), QString(), QString(), 0);
}

// Puts a sale to a party with a mail address straight into the database, opens its print window
// and drives Mail It. The mail window the driver gets must carry the invoice PDF; after it is sent
// the temporary file is gone, and the received attachment reads back as that invoice.
void TestMail::printWindowMailsTheInvoice()
{
    // A sale on account to a party with a mail address, straight into the database.
    QVERIFY(cSQL->ExecuteQuery(QStringLiteral(
                "INSERT INTO Accounts (AccountID, AccountGroupID, AccountName, BaseGroupID, CreatedByID, EmailID, StateID)"
                " VALUES (900, 27, 'Kaveri Sarees', 27, 1, 'kaveri@textiles.in', 27)")) > 0);
    QVERIFY(cSQL->ExecuteQuery(QStringLiteral(
                "INSERT INTO Vouchers (VoucherID, AccountID, CreatedByID, InvAccID, VoucherDate, VoucherNoString,"
                " VoucherTypeID, PayModeID, TotalAmount, NetAmount) VALUES (900, 900, 1, 2, '2024-07-01 00:00:00',"
                " 'SL/900', 7, 2, 118, 118)")) > 0);
    QVERIFY(cSQL->ExecuteQuery(QStringLiteral(
                "INSERT INTO VoucherDetails (VoucherID, ProductID, SelectedUnitID, Qty_Selected, MRP_Selected,"
                " TaxableAmount, Amount) VALUES (900, 1, 1, 1, 100, 100, 118)")) > 0);
    cCompany->setCompanyName(QStringLiteral("Shree Ganesh Traders"));
    setUserMail(QString(), QString(), QString(), 0);
    setCompanyMail(SenderAddress, SenderPassword, QStringLiteral("127.0.0.1"), m_starttls.port());
    const int before = m_starttls.mails().size();

    frmPrint_InvFormat w;
    w.Connect_PrintInvFormat(900, 7);
    // A sale with a party gets a file to mail, unlike a voucher.
    QVERIFY(!w.MailFile.isEmpty());
    QString attachment;
    QStringList prompts;
    // Runs when Mail It shows the mail window modal: the first click sends the mail and the
    // second, on the button now captioned Close, closes the window so the print window's click
    // returns.
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *m = qobject_cast<frmMailIt *>(d);
        QVERIFY(m);
        attachment = m->AttachmentFile();
        QVERIFY(QFileInfo::exists(attachment));
        // The Attachment line names the file the user knows, as plain text; the file is read by
        // the path that leads through the working folder's handle.
        QCOMPARE(m->lbAttach->text(), QStringLiteral("ov_invoice.pdf"));
        QCOMPARE(m->lbAttach->textFormat(), Qt::PlainText);
        QVERIFY2(attachment.endsWith(QLatin1String("/ov_invoice.pdf")), qPrintable(attachment));
        ScriptedBoxes boxes;
        m->cmdSendMail->click();
        prompts = boxes.prompts();
        m->cmdSendMail->click();
    });
    w.cmdMailIt->click();
    QCOMPARE(prompts, QStringList{QStringLiteral("Mail Sent")});
    // The temporary attachment is removed once the mail window is done with it.
    QVERIFY(!QFileInfo::exists(attachment));

    const QList<QJsonObject> mails = m_starttls.mails();
    QCOMPARE(mails.size(), before + 1);
    const QJsonObject got = mails.last();
    QCOMPARE(got.value(QStringLiteral("to")).toString(), QStringLiteral("kaveri@textiles.in"));
    QCOMPARE(got.value(QStringLiteral("subject")).toString(), QStringLiteral("From Shree Ganesh Traders"));
    // The body ends with the company name set above, after the lines of the default text.
    QVERIFY(got.value(QStringLiteral("html")).toString().contains(
        QStringLiteral("Dear Sir <br>Please find the attached <br><br><br>Regards<br> Team ,Shree Ganesh Traders")));
    const QJsonArray atts = got.value(QStringLiteral("attachments")).toArray();
    QCOMPARE(atts.size(), 1);
    QCOMPARE(atts[0].toObject().value(QStringLiteral("filename")).toString(), QStringLiteral("Attachment_1.pdf"));
    // The attachment is the invoice itself.
    const QString received = m_dir.filePath(QStringLiteral("received.pdf"));
    writeFile(QStringLiteral("received.pdf"),
              QByteArray::fromBase64(atts[0].toObject().value(QStringLiteral("data")).toString().toLatin1()));
    // Reads the text back from the received PDF's pages to show that it is the invoice itself.
    const QString text = printtest::pdfPages(received).join(QStringLiteral("\n"));
    QVERIFY2(text.contains(QStringLiteral("Kaveri Sarees")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Inv No :SL/900")));
    setCompanyMail(QString(), QString(), QString(), 0);
}

void TestMail::mailWhereNoTemporaryFolderIsUsable_data()
{
    QTest::addColumn<bool>("invoice"); // the invoice's print window; else a list's
    QTest::newRow("an invoice") << true;
    QTest::newRow("a list") << false;
}

// Where no temporary folder is usable (TMPDIR and the last folder tried one anyone may write in,
// no runtime folder), Mail It in either print window makes no PDF, opens no mail window, and
// says which temporary folder the environment gave and why it is not used, in the words an
// export says it with.
void TestMail::mailWhereNoTemporaryFolderIsUsable()
{
    QFETCH(bool, invoice);
    // Sets up the environment in which no temporary folder is usable; open() is the folder it
    // points to.
    const NoUsableTempFolder noFolder;
    QVERIFY(noFolder.ok());
    const QString open = noFolder.open();
    ScriptedBoxes boxes;
    // The guard may raise messages of its own; events are processed and the boxes cleared so that
    // only what Mail It says is compared.
    vb::GuardTempFolder();
    QCoreApplication::processEvents();
    boxes.clear();
    bool mailWindow = false;
    // Records whether any mail window is shown and closes it, so a wrong outcome fails the check
    // below instead of blocking.
    ThisApp::PushModalDriver([&mailWindow](QDialog *d) {
        mailWindow = true;
        d->close();
    });

    std::unique_ptr<QDialog> window;
    QeFlexGrid grid;
    if (invoice) {
        // INSERT OR IGNORE and the NOT EXISTS test leave a single set of rows for voucher 910 even
        // if they already exist from an earlier run of this row.
        QVERIFY(cSQL->ExecuteQuery(QStringLiteral(
                    "INSERT OR IGNORE INTO Accounts (AccountID, AccountGroupID, AccountName, BaseGroupID, CreatedByID,"
                    " EmailID, StateID) VALUES (910, 27, 'Nila Silks', 27, 1, 'nila@silks.in', 27)")) >= 0);
        QVERIFY(cSQL->ExecuteQuery(QStringLiteral(
                    "INSERT OR IGNORE INTO Vouchers (VoucherID, AccountID, CreatedByID, InvAccID, VoucherDate,"
                    " VoucherNoString, VoucherTypeID, PayModeID, TotalAmount, NetAmount) VALUES (910, 910, 1, 2,"
                    " '2024-07-02 00:00:00', 'SL/910', 7, 2, 118, 118)")) >= 0);
        QVERIFY(cSQL->ExecuteQuery(QStringLiteral(
                    "INSERT INTO VoucherDetails (VoucherID, ProductID, SelectedUnitID, Qty_Selected, MRP_Selected,"
                    " TaxableAmount, Amount) SELECT 910, 1, 1, 1, 100, 100, 118"
                    " WHERE NOT EXISTS (SELECT 1 FROM VoucherDetails WHERE VoucherID = 910)")) >= 0);
        auto w = std::make_unique<frmPrint_InvFormat>();
        w->Connect_PrintInvFormat(910, 7);
        // The button is taken before the move, since w is empty once its window moves into window.
        QPushButton *mailIt = w->cmdMailIt;
        window = std::move(w);
        mailIt->click();
    } else {
        // A two-by-two grid with one fixed heading row and one data row, enough for the list's
        // print window to have a document.
        grid.setCols(2);
        grid.setRows(2);
        grid.setFixedRows(1);
        grid.setTextMatrix(0, 0, QStringLiteral("Party"));
        grid.setTextMatrix(0, 1, QStringLiteral("Amount"));
        grid.setTextMatrix(1, 0, QStringLiteral("Nila Silks"));
        grid.setTextMatrix(1, 1, QStringLiteral("118.00"));
        auto w = std::make_unique<frmPrint_Grid>();
        w->Connect_Print_Grid(1, &grid, QStringLiteral("Parties"), 0, 0, 0);
        QPushButton *mailIt = w->cmdMailIt;
        window = std::move(w);
        mailIt->click();
    }
    QVERIFY(!mailWindow);
    QCOMPARE(boxes.prompts(),
             QStringList{QStringLiteral("The PDF file for the mail could not be written.\r\nno working folder could be "
                                        "made in %1: the temporary folder %1 is a folder where others may remove or "
                                        "replace the files made in it, and no other temporary folder is usable")
                             .arg(open)});
    // Nothing was left in the temporary folder: no PDF and no working folder.
    QCOMPARE(QDir(open).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList());
}

QTEST_MAIN(TestMail)
#include "tst_mail.moc"
