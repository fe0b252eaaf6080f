// Handing a whole print to a printer through the print system (CUPS). The hand-over runs on a
// thread of its own, with a connection of its own to the scheduler, so that a print system that
// does not answer never holds the window: the window's thread waits for it under the caller's
// progress (the wait note, whose Cancel stops it), for as long as the print system keeps
// answering, and tells what became of the print. The job is whole or none: a job opened for a
// print that did not reach the print system whole is cancelled.

#include "platform/print/QePrintEngine_p.h"

#include "platform/QeText.h"

#include <QCoreApplication>
#include <QFile>
#include <QPageLayout>
#include <QPrintEngine>
#include <QPrinter>

#include <cups/cups.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace qeprint {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Where the toolkit's print dialog keeps the options it sets for the print system itself (pages
// per sheet, odd or even pages, banners, when to print): names and values in turn.
constexpr auto CupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// The print system is taken not to answer once no step of the hand-over has come for this long:
// the connection made, the job opened, a part of the document taken, the document finished. A
// connection is given as long, as the client library gives its own.
constexpr int DefaultSilenceMs = 30000;
std::atomic<int> g_silenceMs{DefaultSilenceMs};
milliseconds silence() { return milliseconds(g_silenceMs.load()); }

// How long the print system is given to cancel a job it opened, once the hand-over is stopped
// or fails; the window waits a little longer for that answer, where it knows of a job.
constexpr milliseconds WindUp{5000};
constexpr milliseconds WindUpWait = WindUp + milliseconds(1000);

// How often a call waiting on the print system asks whether to go on waiting: the client library
// asks the connection's time-out callback each time so long passes with nothing from the scheduler.
constexpr double AskEverySeconds = 0.25;

// The most the window's thread waits for the hand-over between two turns of its events.
constexpr milliseconds Turn{50};

// The document goes to the print system in parts of this size.
constexpr size_t PartBytes = 64 * 1024;

// How a hand-over ended, as the window tells it.
enum class Ended { Whole, Refused, Unread, NoAnswer, Cancelled };

// What the hand-over knows of the print system's side: the job it opened (0 before), whether
// every byte of the document went out (its end asked for), whether the print system said it has
// the document whole, whether it cancelled the job when asked.
struct Outcome {
    Ended ended = Ended::NoAnswer;
    int job = 0;
    bool sentAll = false;
    bool jobCancelled = false;
    QString said;   // the print system's reason for a refusal, or why the file could not be read
};

// One hand-over, shared by the window's thread and the thread that hands the print over; it
// lives as long as either holds it (the window may stop waiting before the hand-over ends).
struct HandOver {
    // Set before the hand-over starts, read only after.
    QByteArray printer;
    QByteArray title;
    std::vector<std::pair<QByteArray, QByteArray>> options;
    int file = -1;   // the PDF, open for reading; the hand-over's thread closes it
    qint64 size = 0;

    std::mutex mutex;
    std::condition_variable changed;
    // Under the mutex.
    int steps = 0;
    qint64 sent = 0;
    bool done = false;
    Outcome outcome;   // what is known so far; whole once done

    // Set by the window's thread to stop the hand-over: the calls waiting on the print system
    // give up; a job opened, whenever that comes, is then cancelled within the wind-up.
    std::atomic<bool> stop{false};
    // The client library's cancel flag of the connection being made (read by it as a plain int).
    int stopConnect = 0;
};

// While nothing asked the hand-over to stop, a call waiting on the print system waits on.
int waitUnlessStopped(http_t *, void *data) { return !static_cast<HandOver *>(data)->stop.load() ? 1 : 0; }

// A call that cancels a job waits on until its wind-up (the time point it is given) ends.
int waitForWindUp(http_t *, void *data) { return Clock::now() < *static_cast<const Clock::time_point *>(data) ? 1 : 0; }

// No one can be asked for a password from this thread: a print system that wants one is
// refused with its own reason, never left waiting at a terminal.
const char *noPassword(const char *, http_t *, const char *, const char *, void *) { return nullptr; }

http_t *connectScheduler(milliseconds within, int *cancel)
{
    return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, int(within.count()), cancel);
}

// Why the call just made failed, as the client library said it (read before anything else asks
// it). A failure of the library's own (no connection, a connection broken) rather than the
// scheduler's answer means the print system does not answer where the scheduler takes no
// connection now.
void failureOf(Outcome &o, HandOver &h)
{
    const ipp_status_t status = cupsLastError();
    const char *said = cupsLastErrorString();
    o.ended = Ended::Refused;
    o.said = said && *said ? QString::fromUtf8(said) : QStringLiteral("the print system gave no reason.");
    if (status != IPP_STATUS_ERROR_INTERNAL && status != IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) return;
    http_t *probe = connectScheduler(silence(), &h.stopConnect);
    if (!probe) o.ended = Ended::NoAnswer;
    else httpClose(probe);
}

// Asks the print system to cancel job `job`, on a connection of its own (the one the document
// went on may hold half a request), within the wind-up: true once it says the job is cancelled.
bool cancelJob(HandOver &h, int job)
{
    Clock::time_point until = Clock::now() + WindUp;
    http_t *http = connectScheduler(WindUp, nullptr);
    if (!http) return false;
    httpSetTimeout(http, AskEverySeconds, waitForWindUp, &until);
    const bool cancelled = cupsCancelJob2(http, h.printer.constData(), job, 0) == IPP_STATUS_OK;
    httpClose(http);
    return cancelled;
}

// The hand-over itself, on its own thread: a job opened, the document written into it part by
// part, its end asked for; anything short of that cancels the job it opened.
void handOver(const std::shared_ptr<HandOver> &shared)
{
    HandOver &h = *shared;
    cupsSetPasswordCB2(noPassword, nullptr);
    Outcome o;
    const auto step = [&](qint64 sent) {
        const std::lock_guard lock(h.mutex);
        ++h.steps;
        h.sent = sent;
        h.outcome = o;
        h.changed.notify_all();
    };
    const auto end = [&] {
        ::close(h.file);
        const std::lock_guard lock(h.mutex);
        h.outcome = o;
        h.done = true;
        h.changed.notify_all();
    };

    http_t *http = connectScheduler(silence(), &h.stopConnect);
    if (!http) {
        o.ended = Ended::NoAnswer;
        return end();
    }
    httpSetTimeout(http, AskEverySeconds, waitUnlessStopped, &h);
    step(0);
    std::vector<cups_option_t> options;
    options.reserve(h.options.size());
    for (const auto &[name, value] : h.options)
        options.push_back(cups_option_t{const_cast<char *>(name.constData()), const_cast<char *>(value.constData())});
    const int job = h.stop ? 0
                           : cupsCreateJob(http, h.printer.constData(), h.title.constData(), int(options.size()),
                                           options.empty() ? nullptr : options.data());
    if (job <= 0) {
        if (!h.stop) failureOf(o, h);
        httpClose(http);
        return end();
    }
    o.job = job;
    step(0);

    bool whole = false;
    bool failed = false;   // the print system's failure, read where it happened
    if (!h.stop) {
        if (cupsStartDocument(http, h.printer.constData(), job, h.title.constData(), CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE) {
            failed = true;
        } else {
            std::vector<char> part(PartBytes);
            qint64 sent = 0;
            while (!h.stop && !failed) {
                const ssize_t n = ::read(h.file, part.data(), part.size());
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    o.ended = Ended::Unread;
                    o.said = QString::fromLocal8Bit(std::strerror(errno));
                    break;
                }
                if (n == 0) {
                    o.sentAll = true;
                    step(sent);
                    whole = cupsFinishDocument(http, h.printer.constData()) == IPP_STATUS_OK;
                    failed = !whole;
                    break;
                }
                if (cupsWriteRequestData(http, part.data(), size_t(n)) != HTTP_STATUS_CONTINUE) failed = true;
                else step(sent += n);
            }
        }
    }
    if (whole) {
        o.ended = Ended::Whole;
        httpClose(http);
        return end();
    }
    if (failed && !h.stop) failureOf(o, h);
    // A document cut short goes with its connection; the job opened for it is cancelled.
    httpClose(http);
    o.jobCancelled = cancelJob(h, job);
    end();
}

// What the window says of a hand-over that ended so, for the printer named `printer`: nothing
// where the print is the print system's whole, or where the user's Cancel left no job behind.
QString textOf(const Outcome &o, const QString &printer)
{
    const QString name = QeText::PeerText(printer);
    const bool jobLeft = o.job > 0 && !o.jobCancelled;
    switch (o.ended) {
    case Ended::Whole: return QString();
    case Ended::Cancelled:
        if (!jobLeft) return QString();
        return o.sentAll ? QStringLiteral("The print was stopped, but the printer %1 may have taken it whole as job %2, "
                                          "which could not be cancelled.").arg(name).arg(o.job)
                         : QStringLiteral("The print was stopped, but the job %2 the printer %1 opened for it, which "
                                          "holds no document, could not be cancelled.").arg(name).arg(o.job);
    case Ended::NoAnswer:
        if (!jobLeft)
            return QStringLiteral("The print system does not answer: the print was not handed to the printer %1.").arg(name);
        return o.sentAll ? QStringLiteral("The print system does not answer: the printer %1 may have taken the print whole "
                                          "as job %2, which could not be cancelled.").arg(name).arg(o.job)
                         : QStringLiteral("The print system does not answer: the print was not handed to the printer %1, "
                                          "but the job %2 it opened for it, which holds no document, could not be "
                                          "cancelled.").arg(name).arg(o.job);
    case Ended::Refused:
    case Ended::Unread: {
        QString text = o.ended == Ended::Refused
                           ? QStringLiteral("The printer %1 did not take the print: %2").arg(name, QeText::PeerText(o.said))
                           : QStringLiteral("The print could not be read back for the printer %1: %2").arg(name, o.said);
        if (jobLeft) text += QStringLiteral(" Its job %1 could not be cancelled.").arg(o.job);
        return text;
    }
    }
    return QString();
}

} // namespace

PrinterJob PrinterJobFor(const QPrinter &printer)
{
    PrinterJob job;
    if (printer.outputFormat() != QPrinter::NativeFormat) return job;
    // An instance of a printer ("Office/draft") is a set of options kept by the print system;
    // the job goes to the printer itself.
    job.printer = printer.printerName().section(QLatin1Char('/'), 0, 0);
    job.title = printer.docName();
    auto add = [&](const char *name, const QByteArray &value) { job.options.emplace_back(name, value); };

    const QPageLayout layout = printer.pageLayout();
    add("media", layout.pageSize().key().toUtf8());
    const int copies = std::max(1, printer.copyCount());
    if (copies > 1) {
        add("copies", QByteArray::number(copies));
        if (printer.collateCopies()) add("Collate", "True");
    }
    switch (printer.duplex()) {
    case QPrinter::DuplexNone: add("sides", "one-sided"); break;
    case QPrinter::DuplexAuto:
        add("sides", layout.orientation() == QPageLayout::Portrait ? "two-sided-long-edge" : "two-sided-short-edge");
        break;
    case QPrinter::DuplexLongSide: add("sides", "two-sided-long-edge"); break;
    case QPrinter::DuplexShortSide: add("sides", "two-sided-short-edge"); break;
    }
    if (layout.orientation() == QPageLayout::Landscape) add("landscape", QByteArray());
    if (printer.colorMode() == QPrinter::GrayScale) add("print-color-mode", "monochrome");
    if (const QPrintEngine *engine = printer.printEngine()) {
        const QStringList own = engine->property(CupsOptionsKey).toStringList();
        for (qsizetype i = 0; i + 1 < own.size(); i += 2) job.options.emplace_back(own[i].toUtf8(), own[i + 1].toUtf8());
    }
    return job;
}

QString HandToPrinter(const PrinterJob &job, const QString &file, const QePrintEngine::Progress &progress,
                      bool *cancelled)
{
    if (cancelled) *cancelled = false;
    auto h = std::make_shared<HandOver>();
    h->printer = job.printer.toUtf8();
    h->title = job.title.toUtf8();
    h->options = job.options;
    // Opened here, so that the file is the hand-over's whatever becomes of its name.
    h->file = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (h->file < 0 || ::fstat(h->file, &st) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        if (h->file >= 0) ::close(h->file);
        return QStringLiteral("The print could not be read back for the printer %1: %2").arg(QeText::PeerText(job.printer), why);
    }
    h->size = qint64(st.st_size);
    try {
        std::thread([h] { handOver(h); }).detach();
    } catch (const std::system_error &e) {
        ::close(h->file);
        return QStringLiteral("The print could not be handed to the printer %1: %2")
            .arg(QeText::PeerText(job.printer), QString::fromLocal8Bit(e.what()));
    }

    // The window's thread runs its events (through the progress) every turn while the print
    // system works, and stops the hand-over on the progress's Cancel or once the print system
    // has been silent for the time-out. A hand-over done within its first turn asks nothing.
    std::optional<Ended> stopped;   // why the window stopped the hand-over, if it did
    std::unique_lock lock(h->mutex);
    int seen = 0;
    Clock::time_point lastStep = Clock::now();
    Clock::time_point nextTurn = lastStep + Turn;
    for (;;) {
        h->changed.wait_until(lock, std::min(nextTurn, lastStep + silence()),
                              [&] { return h->done || h->steps != seen; });
        if (h->done) break;
        const Clock::time_point now = Clock::now();
        if (h->steps != seen) {
            seen = h->steps;
            lastStep = now;
        } else if (now - lastStep >= silence()) {
            stopped = Ended::NoAnswer;
            break;
        }
        if (now < nextTurn) continue;
        const qint64 sent = h->sent;
        lock.unlock();
        const bool goOn = !progress || progress(sent, h->size);
        lock.lock();
        nextTurn = Clock::now() + Turn;
        if (h->done) break;
        if (!goOn) {
            stopped = Ended::Cancelled;
            break;
        }
    }
    if (stopped) {
        h->stop = true;
        std::atomic_ref<int>(h->stopConnect).store(1);
        // Stopped before the print system opened a job, the document is never sent: the print
        // was not handed over, whatever the hand-over's thread still waits for (a job opened
        // after all is cancelled there). A job opened is given the wind-up to be cancelled; the
        // window repaints meanwhile, and the user's keys and clicks wait those few seconds. What
        // is not done by then is told as it stands: a job not known to be cancelled was not.
        const Clock::time_point until = Clock::now() + WindUpWait;
        while (!h->done && h->outcome.job > 0 && Clock::now() < until) {
            lock.unlock();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            lock.lock();
            h->changed.wait_until(lock, std::min(Clock::now() + Turn, until), [&] { return h->done; });
        }
    }
    Outcome o = h->outcome;
    lock.unlock();
    // A print the print system has whole stands, whatever came after.
    if (stopped && o.ended != Ended::Whole) o.ended = *stopped;
    if (cancelled) *cancelled = o.ended == Ended::Cancelled && (o.job == 0 || o.jobCancelled);
    return textOf(o, job.printer);
}

} // namespace qeprint

void QePrintEngine::SetPrintSystemTimeout(int ms) { qeprint::g_silenceMs = ms > 0 ? ms : qeprint::DefaultSilenceMs; }
