#pragma once
// A small note that slow work runs, with a Cancel that ends it. The work polls KeepWaiting()
// while it waits (an HTTP request between its reads), or tells how far it is between its steps
// (a print laid out row by row, a file written page by page); the note lets the waiting window
// events run there and shows itself, modal, once the work has taken longer than a moment, so
// that quick work does not flash it. What cancelling means is the caller's.
//
// The work is timed from its first step: a note made before a dialog that the work waits for
// does not count the time the dialog stood open.

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <functional>

class QDialog;
class QProgressBar;
class QWidget;

class QeWaitNote {
public:
    // Work that can tell how far it is (a print's layout, a file being written) shows its note
    // once it has run about a second.
    static constexpr int LongWorkMs = 1000;

    QeWaitNote(QWidget *parent, const QString &text, int showAfterMs = 400);
    ~QeWaitNote();
    QeWaitNote(const QeWaitNote &) = delete;
    QeWaitNote &operator=(const QeWaitNote &) = delete;

    // Runs the waiting events; false once the user pressed Cancel (or Esc, or closed the
    // note), and from then on.
    bool KeepWaiting();
    // A step of work that knows how far it is: `done` of `total` steps, which the note's bar
    // shows once it stands. The waiting events run every few hundredths of a second (and when
    // the note comes up), not at every step. False once cancelled, and from then on.
    bool KeepWaiting(qint64 done, qint64 total);
    // The same as a function, for long work that takes one (the print engine's, the workbook's).
    std::function<bool(qint64 done, qint64 total)> Progress();
    bool Cancelled() const { return m_cancelled; }

    // Tests stand in for the clock the notes read (milliseconds, read once at every step), so that
    // a note comes up at a step they choose whatever the machine's speed; empty: the steady clock.
    static void SetClock(std::function<qint64()> clock);

    static constexpr const char *kObjectName = "QeWaitNote";
    static constexpr const char *kCancelName = "cmdCancel";

private:
    void show();
    qint64 now();

    QPointer<QWidget> m_parent;
    QString m_text;
    int m_showAfterMs;
    QElapsedTimer m_clock;
    qint64 m_start = -1;        // the first step's time
    qint64 m_lastEvents = -1;   // when the waiting events last ran
    QPointer<QDialog> m_dialog;
    QPointer<QProgressBar> m_bar;
    bool m_cancelled = false;
    bool m_arrow = false;      // an arrow cursor pushed over the window's busy cursor
};
