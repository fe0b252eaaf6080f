// A test drives a modal window from inside its loop with a queued driver. A check that fails
// inside the driver only leaves the driver: the modal-window support then closes the window
// (and any modal window above it) and drops the drivers still queued, so that the failed test
// ends at once rather than wait out the test runner's limit.
//
// The failing test runs in a child process of this same executable: its failure is the child's,
// and the child tells what it saw on its output.
#include "lists/ThisApp.h"

#include "TestSupport.h"

#include <QDialog>
#include <QPointer>
#include <QProcess>
#include <QtTest>

#include <cstdio>

namespace {
const char kChild[] = "ORNIVEX_FAILING_DRIVER_CHILD";

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}
} // namespace

class TestModalDriver : public QObject {
    Q_OBJECT
private slots:
    void aFailedCheckEndsItsTest();
    void failingDriver();
};

// The child's test fails inside its driver. It ends: the window is closed by the time its loop
// would run the driver's next event, the window above it is closed too, the driver queued for
// another window is dropped (the next window opened is not driven by it), and the failure is
// told.
void TestModalDriver::aFailedCheckEndsItsTest()
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChild), QStringLiteral("1"));
    env.insert(QStringLiteral("ORNIVEX_TEST"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("failingDriver")});
    QVERIFY2(child.waitForStarted(5 * 60 * 1000), qPrintable(child.errorString()));
    // A guard against a child that never ends, not a judgement of its pace.
    QVERIFY2(child.waitForFinished(10 * 60 * 1000), "the child's test did not end");
    const QString out = QString::fromLocal8Bit(child.readAll());
    QVERIFY2(out.contains(QStringLiteral("FAIL!")) && out.contains(QStringLiteral("a check inside the driver")), qPrintable(out));
    QVERIFY2(!out.contains(QStringLiteral("still open after its driver")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("shown: rejected; drivers left: 0; second driver ran: no; window above open: no")), qPrintable(out));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() != 0, qPrintable(out));
}

// Run only as the child: a driver opens a modal window above its own, then a check in it fails.
// The window's own loop would next run the look posted from inside the driver: it finds the
// window closed, or says so and closes it (so that the child ends either way).
void TestModalDriver::failingDriver()
{
    if (!qEnvironmentVariableIsSet(kChild)) { QSKIP("the child's test, run by aFailedCheckEndsItsTest"); }
    QDialog dialog;
    QPointer<QDialog> above;
    bool secondRan = false;
    ThisApp::PushModalDriver([&above](QDialog *d) {
        above = new QDialog(d);
        above->setWindowModality(Qt::ApplicationModal);
        above->show();
        QTimer::singleShot(0, d, [d] {
            if (d->isVisible()) {
                say(QStringLiteral("still open after its driver"));
                d->reject();
            }
        });
        QVERIFY2(false, "a check inside the driver");
        d->accept();
    });
    ThisApp::PushModalDriver([&secondRan](QDialog *d) {
        secondRan = true;
        d->accept();
    });
    const int shown = ThisApp::ShowModal(&dialog);
    // The failed test goes on to another window: no driver meant for another is left to drive it.
    QDialog next;
    ThisApp::ShowModal(&next);
    say(QStringLiteral("shown: %1; drivers left: %2; second driver ran: %3; window above open: %4")
            .arg(shown == QDialog::Rejected ? QStringLiteral("rejected") : QStringLiteral("accepted"))
            .arg(ThisApp::PendingModalDrivers())
            .arg(secondRan ? QStringLiteral("yes") : QStringLiteral("no"))
            .arg(above && above->isVisible() ? QStringLiteral("yes") : QStringLiteral("no")));
    ThisApp::ClearModalDrivers();
}

QTEST_MAIN(TestModalDriver)
#include "tst_modaldriver.moc"
