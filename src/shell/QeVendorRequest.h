#pragma once
// What the feedback and support windows share: the contact details and message they read and
// check, what they send about the installation along with them, the post itself and the
// submit that closes the window when the service takes the request.

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QDialog;
class QLabel;
class QLineEdit;
class QMargins;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace QeVendorRequest {

// The "machine" value: the operating system and processor, nothing that names the person or
// the computer.
QString MachineText();
// The "pcode" value: the program and its version.
QString ProductCodeText();

enum class Outcome { Accepted, Failed, Cancelled };

// Posts the fields (every value percent-encoded) to url and tells whether the service
// accepted them: a successful reply (status 200 to 299) whose body starts with "done"; an
// error status or a redirection fails whatever it holds. The reply is capped as every
// request's is. While the post waits, a note with waitText and a Cancel stands over window
// (after a moment); a cancelled post ends at once and shows nothing. In developer mode the
// address is shown before the post and, after a failure, why no reply came and the reply.
Outcome Post(QWidget *window, const QString &waitText, const QString &url, const QList<QPair<QString, QString>> &fields);

// Keeps a several-line box to at most maxLength characters, as a single-line box's maximum
// length does.
void LimitLength(QPlainTextEdit *box, int maxLength);

// The message box of both windows: Tab leaves it, its scroll bar always shows, it takes at
// most 200 characters and turns grey while it has the focus.
QPlainTextEdit *MakeMessageBox(QWidget *parent);

// Lays the window out: rows of a caption (1335 twips wide, the box's buddy) before its box,
// the last row the message, its caption at the top, taking the spare height; Submit below at
// the right. The tab order follows the rows to Submit.
void LayOut(QDialog *window, const QList<QPair<QLabel *, QWidget *>> &rows, QPushButton *submit,
            const QMargins &margins);

// The user's details and message, cleaned for the request.
struct Contact {
    QString name;
    QString email;
    QString mobile;
    QString message;
};

// Reads the boxes and checks them in this order: a name, a valid e-mail address, a valid
// mobile number, a message. At the first that fails, shows its message, puts the focus there
// and returns false.
bool ReadContact(QLineEdit *name, QLineEdit *email, QLineEdit *mobile, QPlainTextEdit *message, Contact *out);

// The fields every request starts with: machine, pcode, email, mobile and name.
QList<QPair<QString, QString>> ContactFields(const Contact &contact);

// The Submit button: the window is busy while send runs and closes when it succeeds.
void Submit(QDialog *window, const std::function<bool()> &send);

} // namespace QeVendorRequest
