#pragma once
// A small note that slow work runs, with a Cancel that ends it. The work polls KeepWaiting()
// while it waits (an HTTP request between its reads); the note lets the waiting window events
// run there and shows itself, modal, once the work has taken longer than a moment, so that
// quick work does not flash it. What cancelling means is the caller's.

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QDialog;
class QWidget;

class QeWaitNote {
public:
    QeWaitNote(QWidget *parent, const QString &text, int showAfterMs = 400);
    ~QeWaitNote();
    QeWaitNote(const QeWaitNote &) = delete;
    QeWaitNote &operator=(const QeWaitNote &) = delete;

    // Runs the waiting events; false once the user pressed Cancel (or Esc, or closed the
    // note), and from then on.
    bool KeepWaiting();
    bool Cancelled() const { return m_cancelled; }

    static constexpr const char *kObjectName = "QeWaitNote";
    static constexpr const char *kCancelName = "cmdCancel";

private:
    void show();

    QPointer<QWidget> m_parent;
    QString m_text;
    int m_showAfterMs;
    QElapsedTimer m_clock;
    QPointer<QDialog> m_dialog;
    bool m_cancelled = false;
    bool m_arrow = false;      // an arrow cursor pushed over the window's busy cursor
};
