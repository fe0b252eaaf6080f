#pragma once
// What the print windows do with the document in their preview: print it, save it as a PDF
// file the user names, and send a PDF of it with the mail window.

#include <QString>

class QWidget;
class QeVSPrinter;
namespace QeSafeWrite {
class WorkFolder;
}

namespace QePreviewActions {

// Prints the preview (copies, and the document's name in the print queue); tells the user
// when it could not be printed. Cancelling the print dialog says nothing.
void Print(QeVSPrinter *vp, QWidget *parent, int copies, const QString &docName);

// Asks for a PDF file name and writes the preview there; tells the user when the file could
// not be written.
void ExportPDF(QeVSPrinter *vp);

// Opens the mail window (modal) with the PDF file `name` of the working folder attached, named
// by the folder's handle, and removes the file by that handle when the window closes, whether
// or not a mail was sent: whatever becomes of the folder's name meanwhile, the file mailed and
// removed is the one the print window wrote there.
void MailPDF(const QeSafeWrite::WorkFolder &folder, const QString &name, const QString &to, const QString &subject,
             const QString &body);

} // namespace QePreviewActions
