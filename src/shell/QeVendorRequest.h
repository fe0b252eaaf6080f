#pragma once
// What the feedback and support windows send about the installation along with the user's
// message, and the post itself.

#include <QList>
#include <QPair>
#include <QString>

namespace QeVendorRequest {

// The "machine" value: the operating system and processor, nothing that names the person or
// the computer.
QString MachineText();
// The "pcode" value: the program and its version.
QString ProductCodeText();

// Posts the fields (every value percent-encoded) to url and tells whether the service
// accepted them: its reply starts with "done". In developer mode the address is shown before
// the post and the reply after a failure.
bool Post(const QString &url, const QList<QPair<QString, QString>> &fields);

} // namespace QeVendorRequest

class QPlainTextEdit;

namespace QeVendorRequest {
// Keeps a several-line box to at most maxLength characters, as a single-line box's maximum
// length does.
void LimitLength(QPlainTextEdit *box, int maxLength);
} // namespace QeVendorRequest
