// The safety net around the event loop: an error that escapes a window's event is shown once,
// the way the runtime shows it, after the event has ended, and the program and its other
// windows go on. The database faults that reach it are met in tst_dbfaults.
#include "core/JsonBag.h"
#include "core/QeApplication.h"
#include "core/QeRecordset.h"
#include "masters/clsQeJPEG.h"
#include "platform/QeError.h"

#include "Deferred.h"
#include "TestSupport.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <new>
#include <stdexcept>

namespace {

const QString Closed = QStringLiteral("Operation is not allowed when the object is closed.");

// Runs the events waiting now and all they leave for after them (a report waits for the event
// that raised it to end).
void settle() { QVERIFY(deliverDeferred()); }

// A line box that fails as it loses the focus.
class FailingBox : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusOutEvent(QFocusEvent *event) override
    {
        QLineEdit::focusOutEvent(event);
        throw QeSqlError(3704, Closed);
    }
};

// A window that fails as it is closed, while it is told to.
class FailingClose : public QWidget {
public:
    bool failing = true;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (failing) { throw QeSqlError(3704, Closed); }
        QWidget::closeEvent(event);
    }
};

// An object whose events of one type raise the error they carry the number of.
class Failing : public QObject {
public:
    static constexpr QEvent::Type Fail = QEvent::Type(QEvent::User + 1);
    struct FailEvent : QEvent {
        explicit FailEvent(int number) : QEvent(Fail), number(number) {}
        int number;
    };
    int handled = 0;
    bool event(QEvent *e) override
    {
        if (e->type() == Fail) {
            ++handled;
            throw QeSqlError(static_cast<FailEvent *>(e)->number, QStringLiteral("Failure %1").arg(static_cast<FailEvent *>(e)->number));
        }
        return QObject::event(e);
    }
    void post(int number) { QCoreApplication::postEvent(this, new FailEvent(number)); }
};

} // namespace

class TestQeApplication : public QObject {
    Q_OBJECT
private slots:
    void runtimeErrorText_data();
    void runtimeErrorText();
    void clickThatFailsLeavesTheProgramGoing();
    void failureInFocusEventShownAfterIt();
    void burstShowsEachErrorOnce();
    void failedCloseLeavesWindowOpen();
};

void TestQeApplication::runtimeErrorText_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    const QString head = QStringLiteral("Run-time error '%1':\r\n\r\n%2");
    QTest::newRow("data layer") << 0 << head.arg(QStringLiteral("3704"), Closed);
    QTest::newRow("object error, with its hexadecimal form")
        << 1 << head.arg(QStringLiteral("-2147220991 (80040201)"), QStringLiteral("Bag failure"));
    QTest::newRow("picture file") << 2 << head.arg(QStringLiteral("61"), QStringLiteral("Disk full"));
    QTest::newRow("no memory") << 3 << head.arg(QStringLiteral("7"), QStringLiteral("Out of memory"));
    QTest::newRow("invalid argument") << 4 << head.arg(QStringLiteral("5"), QStringLiteral("Invalid procedure call or argument"));
    QTest::newRow("index out of range") << 5 << head.arg(QStringLiteral("9"), QStringLiteral("Subscript out of range"));
    QTest::newRow("other library error") << 6 << head.arg(QStringLiteral("51"), QStringLiteral("no such state"));
    QTest::newRow("not an exception class") << 7 << head.arg(QStringLiteral("51"), QStringLiteral("Internal error"));
    QTest::newRow("program's own error") << 8 << head.arg(QStringLiteral("13"), QStringLiteral("Type mismatch"));
}

void TestQeApplication::runtimeErrorText()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QeApplication::RuntimeError error;
    try {
        switch (kind) {
        case 0: throw QeSqlError(3704, Closed);
        case 1: throw JsonBagError(0x80040201u, QStringLiteral("JsonBag"), QStringLiteral("Bag failure"));
        case 2: throw clsQeJPEG::RuntimeError(61, QStringLiteral("Disk full"));
        case 3: throw std::bad_alloc();
        case 4: throw std::invalid_argument("Invalid procedure call or argument");
        case 5: throw std::out_of_range("vector::_M_range_check");
        case 6: throw std::runtime_error("no such state");
        case 8: throw QeError(13, QStringLiteral("Type mismatch"));
        default: throw 42;
        }
    } catch (...) {
        error = QeApplication::CurrentError();
    }
    QCOMPARE(QeApplication::RuntimeErrorText(error), text);
}

// A button whose work fails: the error is shown once, as the runtime shows it; the window, the
// text typed in another window and the other buttons are all still there and work.
void TestQeApplication::clickThatFailsLeavesTheProgramGoing()
{
    ScriptedBoxes boxes;
    QWidget list;
    auto *layout = new QVBoxLayout(&list);
    auto *add = new QPushButton(QStringLiteral("&Add"), &list);
    auto *refresh = new QPushButton(QStringLiteral("&Refresh"), &list);
    layout->addWidget(add);
    layout->addWidget(refresh);
    int refreshed = 0;
    bool tidied = false;
    QObject::connect(add, &QPushButton::clicked, &list, [&tidied] {
        struct Tidy {
            bool &done;
            ~Tidy() { done = true; }
        } tidy{tidied};
        throw QeSqlError(3704, Closed);
    });
    QObject::connect(refresh, &QPushButton::clicked, &list, [&refreshed] { ++refreshed; });
    QLineEdit other;
    other.setText(QStringLiteral("unsaved narration"));
    other.show();
    list.show();
    QVERIFY(QTest::qWaitForWindowActive(&list));

    QTest::mouseClick(add, Qt::LeftButton);
    settle();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Run-time error '3704':\r\n\r\n") + Closed});
    QCOMPARE(boxes.calls[0].title, QStringLiteral("Ornivex"));
    QCOMPARE(boxes.calls[0].style, int(vb::vbCritical));
    QVERIFY(tidied);   // the work that failed was unwound

    QVERIFY(list.isVisible() && other.isVisible());
    QCOMPARE(other.text(), QStringLiteral("unsaved narration"));
    QTest::mouseClick(refresh, Qt::LeftButton);
    QCOMPARE(refreshed, 1);
    // The same failure on the user's next click is said again.
    QTest::mouseClick(add, Qt::LeftButton);
    settle();
    QCOMPARE(boxes.calls.size(), 2);
    QTest::mouseClick(refresh, Qt::LeftButton);
    QCOMPARE(refreshed, 2);
}

// A box never opens inside a focus event: the focus reaches the box being entered first.
void TestQeApplication::failureInFocusEventShownAfterIt()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *failing = new FailingBox(&window);
    auto *next = new QLineEdit(&window);
    layout->addWidget(failing);
    layout->addWidget(next);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    failing->setFocus();
    QWidget *focusAtBox = nullptr;
    QStringList prompts;
    vb::SetBoxAnswerer([&](const vb::BoxCall &call) {
        focusAtBox = QApplication::focusWidget();
        prompts << call.prompt;
        return vb::BoxAnswer();
    });
    const auto restore = qScopeGuard([] { vb::SetBoxAnswerer({}); });
    QTest::keyClick(failing, Qt::Key_Tab);
    settle();
    QCOMPARE(prompts, QStringList{QStringLiteral("Run-time error '3704':\r\n\r\n") + Closed});
    QCOMPARE(focusAtBox, next);
    QCOMPARE(QApplication::focusWidget(), next);
}

// Events that fail again and again after one act of the user show each error once; a box
// shows to its end before the next; the user's next act starts a new burst.
void TestQeApplication::burstShowsEachErrorOnce()
{
    Failing failing;
    QLineEdit box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QStringList prompts;
    int depth = 0;
    int deepest = 0;
    vb::SetBoxAnswerer([&](const vb::BoxCall &call) {
        prompts << call.prompt.section(QLatin1Char('\n'), -1);
        ++depth;
        deepest = qMax(deepest, depth);
        // While the first box is up the program still runs its events, and they fail too.
        if (prompts.size() == 1) {
            failing.post(1);
            failing.post(2);
            QCoreApplication::processEvents();
        }
        --depth;
        return vb::BoxAnswer();
    });
    const auto restore = qScopeGuard([] { vb::SetBoxAnswerer({}); });

    QTest::keyClick(&box, Qt::Key_A);
    for (int i = 0; i < 3; ++i) { failing.post(1); }
    settle();
    QCOMPARE(failing.handled, 5);
    QCOMPARE(prompts, (QStringList{QStringLiteral("Failure 1"), QStringLiteral("Failure 2")}));
    QCOMPARE(deepest, 1);

    for (int i = 0; i < 3; ++i) { failing.post(1); }
    settle();
    QCOMPARE(prompts.size(), 2);
    QTest::keyClick(&box, Qt::Key_B);
    failing.post(1);
    settle();
    QCOMPARE(prompts, (QStringList{QStringLiteral("Failure 1"), QStringLiteral("Failure 2"), QStringLiteral("Failure 1")}));
    QCOMPARE(box.text(), QStringLiteral("ab"));
}

// A window whose closing fails stays open with what it holds; the error is shown once, and the
// window closes at the next try that does not fail.
void TestQeApplication::failedCloseLeavesWindowOpen()
{
    ScriptedBoxes boxes;
    FailingClose window;
    auto *layout = new QVBoxLayout(&window);
    auto *narration = new QLineEdit(&window);
    layout->addWidget(narration);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    narration->setText(QStringLiteral("unsaved narration"));

    QVERIFY(!window.close());
    settle();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Run-time error '3704':\r\n\r\n") + Closed});
    QVERIFY(window.isVisible());
    QCOMPARE(narration->text(), QStringLiteral("unsaved narration"));

    window.failing = false;
    QVERIFY(window.close());
    QVERIFY(!window.isVisible());
}

ORNIVEX_TEST_MAIN(TestQeApplication)
#include "tst_qeapplication.moc"
