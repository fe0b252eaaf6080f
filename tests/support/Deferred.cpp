#include "Deferred.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Counts the events delivered while it is installed on the application.
class EventCount : public QObject {
public:
    EventCount() { QCoreApplication::instance()->installEventFilter(this); }
    ~EventCount() override { QCoreApplication::instance()->removeEventFilter(this); }
    int seen = 0;

protected:
    bool eventFilter(QObject *, QEvent *) override
    {
        ++seen;
        return false;
    }
};

qsizetype singleShotsLeft()
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) { return 0; }
    qsizetype n = 0;
    for (QObject *o : dispatcher->children()) {
        if (!dispatcher->registeredTimers(o).isEmpty()) { ++n; }
    }
    return n;
}

// One round: what was posted before it, the objects waiting to be deleted, and the window
// system's events and timers that are due. The number of events it delivered.
int deliverRound()
{
    EventCount count;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return count.seen;
}

// Qt keeps a single-shot timer with a delay as a child of the thread's event dispatcher until
// it fires (a delay of 0 is a posted call instead). Checked once by setting one: were it kept
// elsewhere, every wait would pass without waiting, so that is a failure.
bool singleShotsSeen()
{
    static const bool seen = [] {
        const qsizetype before = singleShotsLeft();
        auto fired = std::make_shared<bool>(false);
        QTimer::singleShot(1, QCoreApplication::instance(), [fired] { *fired = true; });
        const bool kept = singleShotsLeft() == before + 1;
        return QTest::qWaitFor([fired] { return *fired; }) && kept;
    }();
    return seen;
}

} // namespace

bool deliverDeferred(int limitMs)
{
    if (!singleShotsSeen()) {
        qWarning("deliverDeferred: the single-shot timers set cannot be seen");
        return false;
    }
    return QTest::qWaitFor([] { return deliverRound() == 0 && singleShotsLeft() == 0; }, limitMs);
}
