#pragma once
// The program's application object with its one safety net around the event loop: an error that
// no window trapped is shown the way the runtime shows an untrapped error, after the event that
// raised it, and the program goes on, with every other window as it was (what a window sets
// around its work, it puts back itself as the error passes). Trapping stays with the windows and
// the data layer; the net only takes what still escapes.

#include <QApplication>
#include <QString>

class QeApplication : public QApplication {
    Q_OBJECT
public:
    QeApplication(int &argc, char **argv);
    ~QeApplication() override;

    // Delivers the event; an error that escapes its handling is reported, and the event counts
    // as handled (true): nothing else acts on it. A close event whose handling failed is
    // refused: the window stays open as it was, with the work it holds, and may be closed again.
    bool notify(QObject *receiver, QEvent *event) override;

    // An error as the runtime reports it: a number and a description.
    struct RuntimeError {
        qint64 number = 0;
        QString description;
    };

    // The error being handled: call only inside a catch block. The program's errors (QeError)
    // keep their numbers; the library's take the runtime's nearest (7 "Out of memory", 5 for an
    // invalid argument, 9 for an index out of range, 6 "Overflow", else 51 with the library's
    // text).
    static RuntimeError CurrentError();

    // "Run-time error '3704':", a blank line and the description; a negative number is followed
    // by its 32-bit hexadecimal form, "'-2147217900 (80040e14)'".
    static QString RuntimeErrorText(const RuntimeError &error);

    // What the net shows for an error: once the database file has been found damaged or cut
    // short, the message that says so and names the file (every later failure follows from
    // it, and only a restored file mends it); otherwise the runtime's text.
    static QString UntrappedErrorText(const RuntimeError &error);

    // Shows the error in a message box after the current event has ended (never inside a focus
    // or close event, never over a window being handed the focus). One burst, the events that
    // follow one act of the user (a key or a mouse button pressed), shows each error once: a
    // paint or a timer that fails again and again does not bring the box back until the user
    // acts again.
    static void ReportUntrapped(const RuntimeError &error);

    // Shows the error at once (start-up, before any event loop runs).
    static void ShowNow(const RuntimeError &error);

private:
    static void showPending();
    static void show(const QString &text);
};
