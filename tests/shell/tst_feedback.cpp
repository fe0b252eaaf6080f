// The feedback and support windows against a loopback web service: the checks, the posted
// form, the "done" rule, failures, the reply's cap, the Cancel of a slow post, and the main
// window's menu entries that open them.
#include "core/QeGlobals.h"
#include "lists/ThisApp.h"
#include "platform/HttpClient.h"
#include "platform/QeWaitNote.h"
#include "shell/QeMainMDI.h"
#include "shell/QeVendorRequest.h"
#include "shell/frmFeedback.h"
#include "shell/frmSupport.h"

#include "LoopbackHttpServer.h"
#include "TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrlQuery>
#include <QtTest>

namespace {

// The posted form as (key, value) pairs in their order, decoded.
QList<QPair<QString, QString>> formFields(const QByteArray &body)
{
    // Splits the body on '&' and each pair at its first '=', then percent-decodes both halves as
    // UTF-8. Decoding comes after splitting, so an '&' or '=' the user typed (sent as escapes)
    // stays inside its value; "msg=a%3Db%26c" gives ("msg", "a=b&c"). A pair without '=' becomes a
    // key with an empty value.
    QList<QPair<QString, QString>> out;
    for (const QByteArray &pair : body.split('&')) {
        // Only the first '=' separates key from value: "a=b=c" gives key "a" and value "b=c".
        const int eq = pair.indexOf('=');
        const QByteArray k = eq < 0 ? pair : pair.left(eq);
        const QByteArray v = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        out.append({QString::fromUtf8(QByteArray::fromPercentEncoding(k)),
                    QString::fromUtf8(QByteArray::fromPercentEncoding(v))});
    }
    return out;
}

// Keeps order and duplicates, so comparing the result to an expected list checks the field order
// and that no extra field was posted.
QStringList keys(const QList<QPair<QString, QString>> &fields)
{
    QStringList out;
    for (const auto &f : fields) out << f.first;
    return out;
}

// The first field with the key wins; a key that is absent gives a null string.
QString value(const QList<QPair<QString, QString>> &fields, const QString &key)
{
    for (const auto &f : fields)
        if (f.first == key) return f.second;
    return QString();
}

// Every byte outside the unreserved set and the separators is percent-encoded.
bool plainlyEncoded(const QByteArray &body)
{
    // Accepts only letters, digits, "-._~", and '%', '&' and '='. A raw blank, '+', apostrophe,
    // line break or any non-ASCII byte fails, because a negative char matches none of the ranges.
    // So "ü" or "\n" in a field must arrive as percent escapes.
    for (char c : body) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
                        || c == '.' || c == '_' || c == '~' || c == '%' || c == '&' || c == '=';
        if (!ok) return false;
    }
    return true;
}

// Works for both windows because each one has these four widgets under the same names. The text
// always goes into txtFeedback, which is also the support window's message box.
template <class Form> void fill(Form &f, const QString &name, const QString &email, const QString &mobile,
                                const QString &message)
{
    f.txtName->setText(name);
    f.txtEmail->setText(email);
    f.txtMobile->setText(mobile);
    f.txtFeedback->setPlainText(message);
}

// Presses the Cancel of the wait note once it shows, as the user would; gives up by itself.
class CancelWhenWaiting {
public:
    // A 50 ms timer runs inside whatever event loop the Submit click spins. So the object must be
    // built before the click and must outlive it. On each tick it looks among top-level widgets
    // for a visible wait note by object name and clicks that note's Cancel child.
    CancelWhenWaiting()
    {
        m_clock.start();
        m_timer.setInterval(50);
        // The timer itself is the context object, so the connection ends when the timer is
        // destroyed with this object.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                // Checking pressed inside the loop ensures only one click, even when more than one
                // matching note is open.
                if (pressed || w->objectName() != QLatin1String(QeWaitNote::kObjectName) || !w->isVisible()) { continue; }
                if (auto *cancel = w->findChild<QPushButton *>(QLatin1String(QeWaitNote::kCancelName))) {
                    pressed = true;
                    QTest::mouseClick(cancel, Qt::LeftButton);
                }
            }
            // After 20 s the timer stops on its own, longer than the 15 s delay the test sets. If
            // no note ever shows, pressed stays false and the caller's check fails rather than
            // hanging.
            if (pressed || m_clock.elapsed() > 20000) { m_timer.stop(); }
        });
        m_timer.start();
    }
    // Public so the test can read it once the click has returned.
    bool pressed = false;

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
};

} // namespace

// Every slot posts to the one loopback server made in initTestCase; init puts its reply and the
// globals back before each slot.
class TestFeedback : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void feedbackPosted();
    void supportPosted();
    void checks_data();
    void checks();
    void replyRule_data();
    void replyRule();
    void closedPort();
    void developerSeesReplyCut();
    void endlessReply();
    void cancelWhileWaiting();
    void windowsAndKeys();
    void menuEntries();

private:
    std::unique_ptr<LoopbackHttpServer> m_server;
};

// The server must be listening before any slot reads its URL; a port above zero shows it bound.
void TestFeedback::initTestCase()
{
    isolateSettings();
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->port() > 0);
}

// Undoes what earlier slots change: developer mode, the base address (closedPort points it at a
// closed port), the reply and status, the delay, the endless stream and queued modal drivers.
void TestFeedback::init()
{
    IsDevMode = false;
    WebAPIBase = m_server->url(QStringLiteral("/api/"));
    m_server->setReply(200, "done");
    m_server->setDelayMs(0);
    m_server->setEndless(0);
    ThisApp::ClearModalDrivers();
}

void TestFeedback::feedbackPosted()
{
    ScriptedBoxes boxes;
    // The server keeps every request from the whole run, so counts are compared against the number
    // taken before the click.
    const int before = int(m_server->requests().size());
    frmFeedback frm;
    // The name has outer blanks, an apostrophe and the form's own separators, to test trimming,
    // doubling and escaping; the message has a line break, '&', '+' and a non-ASCII letter.
    fill(frm, QStringLiteral(" O'Neil & Sons = 100% "), QStringLiteral("oneil@example.in"), QStringLiteral("9876543210"),
         QStringLiteral("Line one & two\nline three + ü"));
    frm.cmdSubmit->click();
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(frm.result(), int(QDialog::Accepted));

    // Read right after the click, which works only because Submit returns after the post has
    // finished.
    const auto requests = m_server->requests();
    QCOMPARE(int(requests.size()), before + 1);
    const LoopbackHttpServer::Request &r = requests.last();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.path, QByteArray("/api/qe_feed.asp"));
    QCOMPARE(r.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QVERIFY2(plainlyEncoded(r.body), r.body.constData());
    const auto fields = formFields(r.body);
    QCOMPARE(keys(fields), (QStringList{"machine", "pcode", "email", "mobile", "name", "feed"}));
    QCOMPARE(value(fields, QStringLiteral("machine")), QeVendorRequest::MachineText());
    QCOMPARE(value(fields, QStringLiteral("pcode")), QeVendorRequest::ProductCodeText());
    QCOMPARE(value(fields, QStringLiteral("email")), QStringLiteral("oneil@example.in"));
    QCOMPARE(value(fields, QStringLiteral("mobile")), QStringLiteral("9876543210"));
    // Trimmed, apostrophes doubled as the service expects them; "&" and "=" arrive as typed.
    QCOMPARE(value(fields, QStringLiteral("name")), QStringLiteral("O''Neil & Sons = 100%"));
    // Line breaks go without a blank in their place.
    QCOMPARE(value(fields, QStringLiteral("feed")), QStringLiteral("Line one & twoline three + ü"));
}

void TestFeedback::supportPosted()
{
    ScriptedBoxes boxes;
    {
        // Kept in its own scope, so the first window is gone before the second is built; the
        // default title is the combo's first item.
        frmSupport frm;
        QCOMPARE(frm.cboTitle->currentText(), QStringLiteral("Sales"));
        fill(frm, QStringLiteral("Asha"), QStringLiteral("asha@example.in"), QStringLiteral("7012345678"),
             QStringLiteral("How do I import?"));
        frm.cmdSubmit->click();
        QCOMPARE(boxes.prompts(), QStringList());
        QCOMPARE(frm.result(), int(QDialog::Accepted));
        const LoopbackHttpServer::Request r = m_server->requests().last();
        QCOMPARE(r.path, QByteArray("/api/qe_sup.asp"));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        const auto fields = formFields(r.body);
        QCOMPARE(keys(fields), (QStringList{"machine", "pcode", "email", "mobile", "name", "title", "msg"}));
        QCOMPARE(value(fields, QStringLiteral("title")), QStringLiteral("Sales"));
        QCOMPARE(value(fields, QStringLiteral("msg")), QStringLiteral("How do I import?"));
        QCOMPARE(value(fields, QStringLiteral("name")), QStringLiteral("Asha"));
    }
    frmSupport frm;
    frm.cboTitle->setCurrentIndex(frm.cboTitle->findText(QStringLiteral("Tally Import")));
    fill(frm, QStringLiteral("Asha"), QStringLiteral("asha@example.in"), QStringLiteral("8012345678"),
         QStringLiteral("a=b&c"));
    frm.cmdSubmit->click();
    const auto fields = formFields(m_server->requests().last().body);
    QCOMPARE(value(fields, QStringLiteral("title")), QStringLiteral("Tally Import"));
    QCOMPARE(value(fields, QStringLiteral("msg")), QStringLiteral("a=b&c"));
    QCOMPARE(value(fields, QStringLiteral("mobile")), QStringLiteral("8012345678"));
}

// Each row breaks one field and keeps the others valid, except the first, which leaves all four
// empty. That row shows the name is checked first, before e-mail, mobile and message. The same
// rows run for both windows, told apart by the prefix on the row name.
void TestFeedback::checks_data()
{
    QTest::addColumn<bool>("support");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("focus");

    const QString n = QStringLiteral("Asha"), e = QStringLiteral("asha@example.in"), m = QStringLiteral("9876543210"),
                  t = QStringLiteral("Hello");
    for (bool support : {false, true}) {
        const QString w = support ? QStringLiteral("support: ") : QStringLiteral("feedback: ");
        QTest::newRow(qPrintable(w + "nothing typed: the name first")) << support << QString() << QString() << QString() << QString()
                                                                       << "Invalid Name" << "txtName";
        QTest::newRow(qPrintable(w + "name of blanks")) << support << "   " << e << m << t << "Invalid Name" << "txtName";
        QTest::newRow(qPrintable(w + "e-mail without domain")) << support << n << "asha@" << m << t << "Invalid Email ID" << "txtEmail";
        QTest::newRow(qPrintable(w + "e-mail with a blank")) << support << n << "as ha@example.in" << m << t << "Invalid Email ID" << "txtEmail";
        QTest::newRow(qPrintable(w + "mobile of 9 digits")) << support << n << e << "987654321" << t << "Invalid Mobile No" << "txtMobile";
        QTest::newRow(qPrintable(w + "mobile starting with 6")) << support << n << e << "6876543210" << t << "Invalid Mobile No" << "txtMobile";
        // Blanks and a line break alone count as no message.
        QTest::newRow(qPrintable(w + "no message")) << support << n << e << m << "  \n " << "Invalid/Missing Feedback" << "txtFeedback";
    }
}

// Builds the window on the heap behind a QDialog pointer so both types share the checks. It must
// be shown and active for the focus check, and Submit is found by object name because the base
// pointer lacks the member. A refused entry gives exactly one prompt, moves focus to the bad box,
// posts nothing, and leaves the window open with Submit still usable.
void TestFeedback::checks()
{
    QFETCH(bool, support);
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, mobile);
    QFETCH(QString, message);
    QFETCH(QString, expected);
    QFETCH(QString, focus);
    ScriptedBoxes boxes;
    const int before = int(m_server->requests().size());
    std::unique_ptr<QDialog> dlg;
    if (support) {
        auto *f = new frmSupport;
        dlg.reset(f);
        fill(*f, name, email, mobile, message);
    } else {
        auto *f = new frmFeedback;
        dlg.reset(f);
        fill(*f, name, email, mobile, message);
    }
    dlg->show();
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
    dlg->findChild<QPushButton *>(QStringLiteral("cmdSubmit"))->click();
    QCOMPARE(boxes.prompts(), QStringList{expected});
    QCOMPARE(QApplication::focusWidget(), dlg->findChild<QWidget *>(focus));
    QCOMPARE(int(m_server->requests().size()), before);
    QVERIFY(dlg->isVisible());
    QVERIFY(dlg->findChild<QPushButton *>(QStringLiteral("cmdSubmit"))->isEnabled());
}

// Accepted rows are only 200 or 201 whose body starts with exactly "done". Case counts, and a
// leading blank fails.
void TestFeedback::replyRule_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("ok");
    QTest::newRow("done") << 200 << QByteArray("done") << true;
    QTest::newRow("done and more") << 200 << QByteArray("done: ticket 42") << true;
    QTest::newRow("capital D") << 200 << QByteArray("Done") << false;
    QTest::newRow("empty reply") << 200 << QByteArray() << false;
    QTest::newRow("other text") << 200 << QByteArray("error: try later") << false;
    QTest::newRow("done later in the text") << 200 << QByteArray(" done") << false;
    // Only a successful reply's body counts: an error page or a redirection that says "done"
    // is no acceptance.
    QTest::newRow("201 done") << 201 << QByteArray("done") << true;
    QTest::newRow("500 that says done") << 500 << QByteArray("done") << false;
    QTest::newRow("302 that says done") << 302 << QByteArray("done") << false;
    QTest::newRow("404 that says done") << 404 << QByteArray("done: not found") << false;
}

// Both windows face the same reply, and each names its own server in its failure message, feedback
// first.
void TestFeedback::replyRule()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(bool, ok);
    m_server->setReply(status, reply);
    ScriptedBoxes boxes;
    frmFeedback feedback;
    fill(feedback, QStringLiteral("Asha"), QStringLiteral("asha@example.in"), QStringLiteral("9876543210"), QStringLiteral("Hi"));
    feedback.cmdSubmit->click();
    frmSupport support;
    fill(support, QStringLiteral("Asha"), QStringLiteral("asha@example.in"), QStringLiteral("9876543210"), QStringLiteral("Hi"));
    support.cmdSubmit->click();
    if (ok) {
        QCOMPARE(boxes.prompts(), QStringList());
        QCOMPARE(feedback.result(), int(QDialog::Accepted));
        QCOMPARE(support.result(), int(QDialog::Accepted));
        return;
    }
    QCOMPARE(boxes.prompts(),
             (QStringList{"Error While Connecting Feedback Server", "Error While Connecting Support Server"}));
    QCOMPARE(feedback.result(), int(QDialog::Rejected));
    // The entry is kept, and Submit can be pressed again.
    QCOMPARE(feedback.txtName->text(), QStringLiteral("Asha"));
    QCOMPARE(feedback.txtFeedback->toPlainText(), QStringLiteral("Hi"));
    QVERIFY(feedback.cmdSubmit->isEnabled());
    // Retrying the same feedback window after switching to a good reply shows that a failed post
    // leaves it usable.
    m_server->setReply(200, "done");
    boxes.clear();
    feedback.cmdSubmit->click();
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(feedback.result(), int(QDialog::Accepted));
}

// A refused connection takes the same failure path as a bad reply.
void TestFeedback::closedPort()
{
    ScriptedBoxes boxes;
    WebAPIBase = QStringLiteral("http://127.0.0.1:%1/api/").arg(LoopbackHttpServer::closedPort());
    frmSupport frm;
    fill(frm, QStringLiteral("Asha"), QStringLiteral("asha@example.in"), QStringLiteral("9876543210"), QStringLiteral("Hi"));
    frm.cmdSubmit->click();
    QCOMPARE(boxes.prompts(), QStringList{"Error While Connecting Support Server"});
    QCOMPARE(frm.result(), int(QDialog::Rejected));

    // Developer mode shows the address first and the (empty) reply after the failure.
    IsDevMode = true;
    boxes.clear();
    frmFeedback dev;
    fill(dev, QStringLiteral("Asha"), QStringLiteral("asha@example.in"), QStringLiteral("9876543210"), QStringLiteral("Hi"));
    dev.cmdSubmit->click();
    // Only the first and last prompts are fixed; how many come between depends on what developer
    // mode shows for the empty reply.
    const QStringList prompts = boxes.prompts();
    QVERIFY(prompts.size() >= 2);
    QCOMPARE(prompts.first(), WebAPIBase + QStringLiteral("qe_feed.asp"));
    QCOMPARE(prompts.last(), QStringLiteral("Error While Connecting Feedback Server"));
}

// Developer mode repeats the service's reply: by its first letters, however long the reply.
void TestFeedback::developerSeesReplyCut()
{
    IsDevMode = true;
    // A body of 100000 'x' is expected back as its first 200 characters plus U+2026. Since it does
    // not start with "done", the failure message follows.
    m_server->setReply(200, QByteArray(100000, 'x'));
    ScriptedBoxes boxes;
    frmFeedback dev;
    fill(dev, QStringLiteral("Asha"), QStringLiteral("asha@example.in"), QStringLiteral("9876543210"), QStringLiteral("Hi"));
    dev.cmdSubmit->click();
    QCOMPARE(boxes.prompts(), (QStringList{WebAPIBase + QStringLiteral("qe_feed.asp"), QString(200, QLatin1Char('x')) + QChar(0x2026),
                                           QStringLiteral("Error While Connecting Feedback Server")}));
}

// The service answers "done" without end: the post stops at the reply cap with the failure
// message, having taken little more than the cap, and the window stays open for another try.
void TestFeedback::endlessReply()
{
    // 256 MiB, handed to the server's endless mode.
    const qint64 watchdog = qint64(256) * 1024 * 1024;
    m_server->setReply(200, "done");
    m_server->setEndless(watchdog);
    ScriptedBoxes boxes;
    frmFeedback frm;
    fill(frm, QStringLiteral("Asha"), QStringLiteral("asha@example.in"), QStringLiteral("9876543210"), QStringLiteral("Hi"));
    frm.cmdSubmit->click();
    QCOMPARE(boxes.prompts(), QStringList{"Error While Connecting Feedback Server"});
    QCOMPARE(frm.result(), int(QDialog::Rejected));
    // The 32 MiB margin allows for bytes already written to the socket before the client stops
    // reading. Staying under it shows the client stopped near its cap rather than reading the
    // stream to its end.
    QVERIFY2(m_server->endlessBytesSent() < http::kDefaultMaxReplyBytes + 32 * 1024 * 1024,
             qPrintable(QString::number(m_server->endlessBytesSent())));
    QVERIFY(frm.cmdSubmit->isEnabled());
}

// The service keeps the post waiting: a note with a Cancel shows, and Cancel ends the post at
// once, without a message; the entry stays for another try, which goes through.
void TestFeedback::cancelWhileWaiting()
{
    m_server->setReply(200, "done");
    // A 15 s delay keeps the post open long enough for the wait note to appear and be cancelled.
    m_server->setDelayMs(15000);
    ScriptedBoxes boxes;
    frmSupport frm;
    fill(frm, QStringLiteral("Asha"), QStringLiteral("asha@example.in"), QStringLiteral("9876543210"), QStringLiteral("Hi"));
    const int before = int(m_server->requests().size());
    {
        // The scope destroys the timer before the retry below, so it cannot click a later note.
        CancelWhenWaiting user;
        frm.cmdSubmit->click();
        QVERIFY(user.pressed);
    }
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(frm.result(), int(QDialog::Rejected));
    QCOMPARE(int(m_server->requests().size()), before + 1);
    QCOMPARE(frm.txtFeedback->toPlainText(), QStringLiteral("Hi"));
    QVERIFY(frm.cmdSubmit->isEnabled());
    // Cancelling must also restore the cursor and close the wait note, not just stop the post.
    QVERIFY(!QApplication::overrideCursor());
    for (QWidget *w : QApplication::topLevelWidgets()) { QVERIFY(w->objectName() != QLatin1String(QeWaitNote::kObjectName)); }
    m_server->setDelayMs(0);
    frm.cmdSubmit->click();
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(frm.result(), int(QDialog::Accepted));
}

// Typed digits survive and other characters are dropped ("98-7.6a54" gives "987654"). The message
// box keeps 200 characters even when set in code (260 gives 200).
void TestFeedback::windowsAndKeys()
{
    frmFeedback feedback;
    QCOMPARE(feedback.windowTitle(), QStringLiteral("Feedback"));
    QCOMPARE(feedback.Label4->text(), QStringLiteral("Feedback"));
    QCOMPARE(feedback.txtName->maxLength(), 50);
    QCOMPARE(feedback.txtMobile->maxLength(), 10);
    QTest::keyClicks(feedback.txtMobile, QStringLiteral("98-7.6a54"));
    QCOMPARE(feedback.txtMobile->text(), QStringLiteral("987654"));
    feedback.txtFeedback->setPlainText(QString(260, QLatin1Char('x')));
    QCOMPARE(feedback.txtFeedback->toPlainText().size(), 200);

    frmSupport support;
    QCOMPARE(support.windowTitle(), QStringLiteral("Spport"));
    QCOMPARE(support.Label4->text(), QStringLiteral("Meesaage"));
    QStringList titles;
    for (int i = 0; i < support.cboTitle->count(); ++i) titles << support.cboTitle->itemText(i);
    QCOMPARE(titles, (QStringList{"Sales", "Prchase", "Vochers", "Reports", "Tally Transfer", "Tally Import", "Ledgers",
                                  "Products", "Others"}));

    // Enter moves on from the single-line boxes and starts a new line in the message.
    support.show();
    QVERIFY(QTest::qWaitForWindowActive(&support));
    support.txtName->setFocus();
    // Enter moves focus to the next box. The box with focus shows a grey base (191, 191, 191), and
    // the one just left goes back to white.
    QTest::keyClick(support.txtName, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(support.txtEmail));
    QCOMPARE(support.txtName->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(support.txtEmail->palette().color(QPalette::Base), QColor(191, 191, 191));
    support.txtFeedback->setFocus();
    QTest::keyClicks(support.txtFeedback, QStringLiteral("a"));
    QTest::keyClick(support.txtFeedback, Qt::Key_Return);
    QTest::keyClicks(support.txtFeedback, QStringLiteral("b"));
    QCOMPARE(support.txtFeedback->toPlainText(), QStringLiteral("a\nb"));
}

// Modal drivers queued before each trigger answer the dialog the menu opens. The first checks the
// feedback window is modal and rejects it. The second fills the support window and submits, which
// must post exactly once. No pending drivers afterwards means each dialog consumed its driver.
void TestFeedback::menuEntries()
{
    ScriptedBoxes boxes;
    QeMainMDI main;
    QAction *feedback = main.menuAction(QStringLiteral("Tools"), QStringLiteral("Send Feedback"));
    QAction *support = main.menuAction(QStringLiteral("Tools"), QStringLiteral("Ask Support"));
    QVERIFY(feedback);
    QVERIFY(support);
    QString seen;
    ThisApp::PushModalDriver([&seen](QDialog *d) {
        seen = d->objectName();
        QVERIFY(d->isModal());
        d->reject();
    });
    feedback->trigger();
    QCOMPARE(seen, QStringLiteral("frmFeedback"));
    ThisApp::PushModalDriver([&seen](QDialog *d) {
        seen = d->objectName();
        auto *f = qobject_cast<frmSupport *>(d);
        QVERIFY(f);
        fill(*f, QStringLiteral("Asha"), QStringLiteral("asha@example.in"), QStringLiteral("9876543210"), QStringLiteral("Hi"));
        f->cmdSubmit->click();
    });
    const int before = int(m_server->requests().size());
    support->trigger();
    QCOMPARE(seen, QStringLiteral("frmSupport"));
    QCOMPARE(int(m_server->requests().size()), before + 1);
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    QCOMPARE(boxes.prompts(), QStringList());
}

QTEST_MAIN(TestFeedback)
#include "tst_feedback.moc"
