#pragma once
// Stands in for the print system's client library (CUPS) in a test program: while a FakePrinter
// lives there is one printer, "Office" (A4 and A5, one- and two-sided), and a scheduler that
// takes connections (httpConnect2) unless it is down. A job is opened (cupsCreateJob), its
// document written into it part by part (cupsStartDocument, cupsWriteRequestData) and finished
// (cupsFinishDocument), or the job cancelled (cupsCancelJob2), each on the connection given, as
// the library does it; each job the scheduler has whole and not cancelled is kept as it was
// then, with the printer, title and options (names and values) it came with. The last error is
// the calling thread's, as the library keeps it.
//
// A test can have the scheduler hold one kind of call, as a scheduler that stopped answering
// would: the first such call waits, on whatever thread made it, until the test releases it, or
// until its caller gives up as the library lets it: a connection being made, once its cancel
// flag is set or its time runs out; any other call, once the connection's time-out callback
// (asked after each of the connection's time-out slices, as the library asks it) says no more.
// A call on no connection of the caller's own waits at most HoldAtMost. Once the call is held,
// `whileHeld` runs on the application's thread, when that thread next runs its events. A test
// waits for the calls still inside (waitIdle) before it reads what the scheduler holds; the
// printer does so as it goes.
//
// The test program exports these functions (ENABLE_EXPORTS in CMake), so the toolkit's printer
// support and the program's own code call them in place of the library's, and no print server
// is needed, nor one on the machine answers. Include it in one file of a test program only.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QString>
#include <QTemporaryDir>

#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace printtest {

// What one job handed to the printer held.
struct HandedPrint {
    int job = 0;
    QString printer;
    QString title;
    std::map<QByteArray, QByteArray> options;
    QByteArray format;
    QByteArray pdf;
};

// The calls a test can have the scheduler hold.
enum class CupsCall { Connect, CreateJob, StartDocument, WriteData, FinishDocument, CancelJob };

// A connection of the fake scheduler's, as the library's http_t stands for it.
struct FakeConnection {
    double timeout = 0;   // seconds; 0: none set
    http_timeout_cb_t onTimeout = nullptr;
    void *timeoutData = nullptr;
    int job = 0;   // the job whose document is being written on it
};

class FakePrinter {
public:
    // A call held longer than this, on no connection of the caller's own, gives up: a test that
    // never releases it ends.
    static constexpr std::chrono::minutes HoldAtMost{2};

    FakePrinter()
    {
        const std::lock_guard lock(s_callsMutex);
        s_current = this;
    }
    // Waits for the calls still inside the print system (a hand-over's thread giving up).
    ~FakePrinter()
    {
        {
            const std::lock_guard lock(s_callsMutex);
            s_current = nullptr;
        }
        release();
        waitIdle();
    }
    FakePrinter(const FakePrinter &) = delete;
    FakePrinter &operator=(const FakePrinter &) = delete;

    // Jobs the scheduler has whole and not cancelled.
    std::vector<HandedPrint> handed;
    // What the print system says when it does not take a job, and the state it is then in;
    // an empty refusal: it takes every job.
    QByteArray refusal;
    ipp_status_t refusalStatus = IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS;
    // Whether the scheduler takes connections.
    bool up = true;
    // What it says when a document comes whole, where it does not take it; empty: it takes it.
    QByteArray documentRefusal;
    // What it says when asked to cancel a job; empty: it cancels it.
    QByteArray cancelRefusal;
    // The kind of call held, and what runs on the application's thread once one is.
    std::optional<CupsCall> holdAt;
    std::function<void()> whileHeld;

    // Every job opened, and those cancelled, by number; what was written into each so far.
    std::vector<int> opened;
    std::map<int, HandedPrint> jobs;
    std::vector<int> cancelled;
    // How many calls were held, and whether one is held now.
    int heldCalls = 0;
    bool held()
    {
        const std::lock_guard lock(m_mutex);
        return m_holding;
    }
    // Lets the held call go on.
    void release()
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_wake.notify_all();
    }
    // The jobs opened and not cancelled, whole or not: what the scheduler still holds of the
    // prints handed to it.
    std::vector<int> jobsLeft() const
    {
        std::vector<int> left;
        for (int job : opened)
            if (std::find(cancelled.begin(), cancelled.end(), job) == cancelled.end()) left.push_back(job);
        return left;
    }

    static FakePrinter *current() { return s_current; }
    // Waits until no call is inside the print system: whatever a hand-over's thread still had
    // the print system do is done.
    static void waitIdle()
    {
        std::unique_lock lock(s_callsMutex);
        s_idle.wait(lock, [] { return s_calls == 0; });
    }
    // A call inside the print system, for as long as the object lives: the printer it reaches
    // (none once the printer is gone).
    class Call {
    public:
        Call()
        {
            const std::lock_guard lock(s_callsMutex);
            printer = s_current;
            if (printer) ++s_calls;
        }
        ~Call()
        {
            if (!printer) return;
            const std::lock_guard lock(s_callsMutex);
            if (--s_calls == 0) s_idle.notify_all();
        }
        Call(const Call &) = delete;
        Call &operator=(const Call &) = delete;
        FakePrinter *printer = nullptr;
    };
    // A copy of the printer's description, for the toolkit to read (and remove).
    QByteArray describe()
    {
        static const char ppd[] =
            "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
            "*LanguageEncoding: ISOLatin1\n*PCFileName: \"OFFICE.PPD\"\n*Manufacturer: \"Test\"\n"
            "*Product: \"(Office)\"\n*ModelName: \"Office\"\n*ShortNickName: \"Office\"\n*NickName: \"Office\"\n"
            "*OpenUI *PageSize/Media Size: PickOne\n*DefaultPageSize: A4\n*PageSize A4/A4: \"\"\n"
            "*PageSize A5/A5: \"\"\n*CloseUI: *PageSize\n*DefaultImageableArea: A4\n"
            "*ImageableArea A4/A4: \"0 0 595 842\"\n*ImageableArea A5/A5: \"0 0 420 595\"\n"
            "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n*PaperDimension A5/A5: \"420 595\"\n"
            "*OpenUI *Duplex/2-Sided Printing: PickOne\n*DefaultDuplex: None\n*Duplex None/Off: \"\"\n"
            "*Duplex DuplexNoTumble/Long Edge: \"\"\n*Duplex DuplexTumble/Short Edge: \"\"\n*CloseUI: *Duplex\n";
        const QString path = m_dir.filePath(QStringLiteral("office-%1.ppd").arg(++m_described));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(ppd, qint64(sizeof ppd - 1)) != qint64(sizeof ppd - 1)) return {};
        return QFile::encodeName(path);
    }

    // Holds the call `call` where the test asked for it (see above): true once it may go on,
    // false where its caller gave up. `http` is the caller's connection (none for a connection
    // being made or a call on the library's own); `cancel` and `msec`, a connection's being made.
    bool hold(CupsCall call, FakeConnection *http, const int *cancel = nullptr, int msec = 0)
    {
        std::unique_lock lock(m_mutex);
        if (holdAt != call || heldCalls > 0) return true;
        ++heldCalls;
        m_holding = true;
        if (whileHeld) QMetaObject::invokeMethod(qApp, whileHeld, Qt::QueuedConnection);
        using namespace std::chrono;
        // The slices the caller's library waits in before it asks again whether to go on.
        const milliseconds slice = cancel ? milliseconds(100)
                                   : http && http->onTimeout && http->timeout > 0 ? milliseconds(qint64(http->timeout * 1000))
                                                                                   : milliseconds(HoldAtMost);
        milliseconds waited{0};
        bool goOn = false;
        for (;;) {
            if (m_wake.wait_for(lock, slice, [&] { return m_released; })) {
                goOn = true;
                break;
            }
            waited += slice;
            if (cancel && (*cancel || (msec > 0 && waited >= milliseconds(msec)))) break;
            if (!cancel && http && http->onTimeout) {
                lock.unlock();
                const bool waitOn = http->onTimeout(reinterpret_cast<http_t *>(http), http->timeoutData) != 0;
                lock.lock();
                if (!waitOn) break;
            }
            if (waited >= HoldAtMost) break;
        }
        m_holding = false;
        return goOn;
    }

private:
    QTemporaryDir m_dir;
    int m_described = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_holding = false;
    bool m_released = false;
    static inline FakePrinter *s_current = nullptr;
    static inline std::mutex s_callsMutex;
    static inline std::condition_variable s_idle;
    static inline int s_calls = 0;
};

// The printer "Office", the default one, colour and able to take paper of any size.
inline cups_dest_t *officeDest()
{
    cups_dest_t *dest = nullptr;
    cupsAddDest("Office", nullptr, 0, &dest);
    dest->is_default = 1;
    dest->num_options = cupsAddOption("printer-type", QByteArray::number(CUPS_PRINTER_COLOR | CUPS_PRINTER_VARIABLE | CUPS_PRINTER_DEFAULT).constData(),
                                      dest->num_options, &dest->options);
    dest->num_options = cupsAddOption("printer-state", "3", dest->num_options, &dest->options);
    return dest;
}

// The calling thread's last error, as the library keeps it.
struct LastCupsError {
    ipp_status_t status = IPP_STATUS_OK;
    QByteArray text;
};
inline LastCupsError &lastCupsError()
{
    thread_local LastCupsError last;
    return last;
}
inline void setCupsError(ipp_status_t status, const QByteArray &text)
{
    lastCupsError().status = status;
    lastCupsError().text = text;
}
// A call its caller gave up waiting for fails as the library fails it.
inline void setTimedOut() { setCupsError(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, std::strerror(ETIMEDOUT)); }

} // namespace printtest

extern "C" {

int cupsGetDests(cups_dest_t **dests)
{
    *dests = printtest::FakePrinter::current() ? printtest::officeDest() : nullptr;
    return *dests ? 1 : 0;
}

cups_dest_t *cupsGetNamedDest(http_t *, const char *name, const char *instance)
{
    if (!printtest::FakePrinter::current() || instance || (name && std::strcmp(name, "Office") != 0)) return nullptr;
    return printtest::officeDest();
}

const char *cupsGetPPD(const char *name)
{
    static QByteArray path;
    if (!printtest::FakePrinter::current() || !name || std::strcmp(name, "Office") != 0) return nullptr;
    path = printtest::FakePrinter::current()->describe();
    return path.isEmpty() ? nullptr : path.constData();
}

http_t *httpConnect2(const char *, int, http_addrlist_t *, int, http_encryption_t, int, int msec, int *cancel)
{
    const printtest::FakePrinter::Call call;
    printtest::FakePrinter *printer = call.printer;
    static const int never = 0;
    if (!printer || !printer->up || !printer->hold(printtest::CupsCall::Connect, nullptr, cancel ? cancel : &never, msec))
        return nullptr;
    return reinterpret_cast<http_t *>(new printtest::FakeConnection);
}

void httpSetTimeout(http_t *http, double timeout, http_timeout_cb_t cb, void *user_data)
{
    auto *c = reinterpret_cast<printtest::FakeConnection *>(http);
    c->timeout = timeout;
    c->onTimeout = cb;
    c->timeoutData = user_data;
}

void httpClose(http_t *http) { delete reinterpret_cast<printtest::FakeConnection *>(http); }

int cupsCreateJob(http_t *http, const char *name, const char *title, int numOptions, cups_option_t *options)
{
    using namespace printtest;
    const FakePrinter::Call call;
    FakePrinter *printer = call.printer;
    if (!printer || !printer->hold(CupsCall::CreateJob, reinterpret_cast<FakeConnection *>(http))) {
        setTimedOut();
        return 0;
    }
    if (!printer->refusal.isEmpty()) {
        setCupsError(printer->refusalStatus, printer->refusal);
        return 0;
    }
    HandedPrint job;
    job.job = int(printer->opened.size()) + 1;
    job.printer = QString::fromUtf8(name);
    job.title = QString::fromUtf8(title);
    for (int i = 0; i < numOptions; ++i) job.options[options[i].name] = options[i].value;
    printer->opened.push_back(job.job);
    printer->jobs[job.job] = job;
    setCupsError(IPP_STATUS_OK, QByteArray());
    return job.job;
}

http_status_t cupsStartDocument(http_t *http, const char *, int job, const char *, const char *format, int last)
{
    using namespace printtest;
    const FakePrinter::Call call;
    FakePrinter *printer = call.printer;
    auto *c = reinterpret_cast<FakeConnection *>(http);
    if (!printer || !printer->hold(CupsCall::StartDocument, c)) {
        setTimedOut();
        return HTTP_STATUS_ERROR;
    }
    // One document a job, in the format it is said to be in.
    if (!printer->jobs.count(job) || !last) {
        setCupsError(IPP_STATUS_ERROR_BAD_REQUEST, "Bad document");
        return HTTP_STATUS_BAD_REQUEST;
    }
    printer->jobs[job].format = format ? format : "";
    if (c) c->job = job;
    return HTTP_STATUS_CONTINUE;
}

http_status_t cupsWriteRequestData(http_t *http, const char *buffer, size_t length)
{
    using namespace printtest;
    const FakePrinter::Call call;
    FakePrinter *printer = call.printer;
    auto *c = reinterpret_cast<FakeConnection *>(http);
    if (!printer || !printer->hold(CupsCall::WriteData, c)) {
        setTimedOut();
        return HTTP_STATUS_ERROR;
    }
    // The library's own connection (none given) writes into the job last opened.
    const int job = c ? c->job : int(printer->opened.size());
    printer->jobs[job].pdf.append(buffer, qsizetype(length));
    return HTTP_STATUS_CONTINUE;
}

ipp_status_t cupsFinishDocument(http_t *http, const char *)
{
    using namespace printtest;
    const FakePrinter::Call call;
    FakePrinter *printer = call.printer;
    auto *c = reinterpret_cast<FakeConnection *>(http);
    if (!printer || !printer->hold(CupsCall::FinishDocument, c)) {
        setTimedOut();
        return IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    }
    if (!printer->documentRefusal.isEmpty()) {
        setCupsError(IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED, printer->documentRefusal);
        return IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED;
    }
    const int job = c ? c->job : int(printer->opened.size());
    printer->handed.push_back(printer->jobs[job]);
    setCupsError(IPP_STATUS_OK, QByteArray());
    return IPP_STATUS_OK;
}

ipp_status_t cupsCancelJob2(http_t *http, const char *, int job, int)
{
    using namespace printtest;
    const FakePrinter::Call call;
    FakePrinter *printer = call.printer;
    if (!printer || !printer->hold(CupsCall::CancelJob, reinterpret_cast<FakeConnection *>(http))) {
        setTimedOut();
        return IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    }
    if (!printer->cancelRefusal.isEmpty() || !printer->jobs.count(job)) {
        setCupsError(IPP_STATUS_ERROR_NOT_POSSIBLE, printer->cancelRefusal);
        return IPP_STATUS_ERROR_NOT_POSSIBLE;
    }
    printer->cancelled.push_back(job);
    // A job cancelled once it was whole is not printed either.
    std::erase_if(printer->handed, [job](const HandedPrint &p) { return p.job == job; });
    setCupsError(IPP_STATUS_OK, QByteArray());
    return IPP_STATUS_OK;
}

const char *cupsLastErrorString(void) { return printtest::lastCupsError().text.constData(); }

ipp_status_t cupsLastError(void) { return printtest::lastCupsError().status; }

} // extern "C"
