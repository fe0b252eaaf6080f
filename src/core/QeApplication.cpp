#include "core/QeApplication.h"

#include "core/QeDbFile.h"
#include "core/QeGlobals.h"
#include "core/clsQeSQLServer.h"
#include "platform/MsgBox.h"
#include "platform/QeError.h"

#include <QEvent>
#include <QTimer>

#include <new>
#include <stdexcept>

namespace {

// Errors are kept as the texts they show: two errors that say the same are one.
struct Net {
    QStringList pending;     // waiting for the current event to end
    QStringList shown;       // shown since the user last acted
    bool posted = false;
    bool showing = false;
};

Net &net()
{
    static Net n;
    return n;
}

bool isUserAct(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    default:
        return false;
    }
}

} // namespace

QeApplication::QeApplication(int &argc, char **argv) : QApplication(argc, argv) {}

QeApplication::~QeApplication() = default;

bool QeApplication::notify(QObject *receiver, QEvent *event)
{
    // A key or button the user presses while no report is up starts a new burst.
    if (isUserAct(event) && !net().showing) { net().shown.clear(); }
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportUntrapped(CurrentError());
    }
    // The receiver took the event; its handling ended in the error just reported. A window
    // whose closing failed stays open, whatever its handler got to.
    if (event->type() == QEvent::Close) { event->ignore(); }
    return true;
}

QeApplication::RuntimeError QeApplication::CurrentError()
{
    try {
        throw;
    } catch (const QeError &e) {
        return {e.number(), e.description()};
    } catch (const std::bad_alloc &) {
        return {7, QStringLiteral("Out of memory")};
    } catch (const std::invalid_argument &e) {
        return {5, QString::fromLocal8Bit(e.what())};
    } catch (const std::out_of_range &) {
        return {9, QStringLiteral("Subscript out of range")};
    } catch (const std::overflow_error &) {
        return {6, QStringLiteral("Overflow")};
    } catch (const std::exception &e) {
        return {51, QString::fromLocal8Bit(e.what())};
    } catch (...) {
        return {51, QStringLiteral("Internal error")};
    }
}

QString QeApplication::RuntimeErrorText(const RuntimeError &error)
{
    QString number = QString::number(error.number);
    if (error.number < 0) {
        number += QStringLiteral(" (%1)").arg(quint32(error.number), 8, 16, QLatin1Char('0'));
    }
    return QStringLiteral("Run-time error '%1':\r\n\r\n%2").arg(number, error.description);
}

QString QeApplication::UntrappedErrorText(const RuntimeError &error)
{
    if (cSQL && cSQL->FileFault() == QeDbFile::Fault::NotADatabase) {
        return QeDbFile::DamagedMessage(cSQL->DatabaseFile());
    }
    return RuntimeErrorText(error);
}

void QeApplication::ReportUntrapped(const RuntimeError &error)
{
    Net &n = net();
    const QString text = UntrappedErrorText(error);
    if (n.pending.contains(text) || n.shown.contains(text)) { return; }
    n.pending.append(text);
    if (n.posted || n.showing || !QCoreApplication::instance()) { return; }
    n.posted = true;
    // After the event: the window that raised the error may be in a focus or close event.
    QTimer::singleShot(0, QCoreApplication::instance(), &QeApplication::showPending);
}

void QeApplication::ShowNow(const RuntimeError &error) { show(UntrappedErrorText(error)); }

void QeApplication::show(const QString &text) { vb::MsgBox(text, vb::vbCritical); }

void QeApplication::showPending()
{
    Net &n = net();
    n.posted = false;
    // A box already up takes the errors that came while it was shown, after it.
    if (n.showing) { return; }
    n.showing = true;
    while (!n.pending.isEmpty()) {
        const QString text = n.pending.takeFirst();
        n.shown.append(text);
        show(text);
    }
    n.showing = false;
}
