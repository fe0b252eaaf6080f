#pragma once
// What the print windows do with the document in their preview: print it, save it as a PDF
// file the user names, and send a PDF of it with the mail window. Printing and writing a PDF
// show how far they are once they take a while (QeWaitNote), with a Cancel that stops them:
// nothing is then printed or written, and, as the user's own choice, nothing is said.

#include "platform/print/QePrintEngine.h"

#include <QString>

#include <functional>

class QWidget;
class QeVSPrinter;
namespace QeSafeWrite {
class WorkFolder;
}

namespace QePreviewActions {

// What became of a print: whether its dialog was accepted (the paper and orientation chosen
// there, QePrintEngine::ChosenPage of the preview's kind of print, are then the window's), and
// whether the window must lay its preview out again on them. The preview takes the print's own
// layout for that paper where it made one, and needs nothing where it is on that paper already
// or the user stopped the print.
struct Printed {
    bool accepted = false;
    bool layOutAgain = false;
};

// Prints the preview (copies, and the document's name in the print queue); tells the user
// when it could not be printed. Cancelling the print dialog, or the print, says nothing.
Printed Print(QeVSPrinter *vp, QWidget *parent, int copies, const QString &docName);

// Asks for a PDF file name and writes the preview there; tells the user when the file could
// not be written.
void ExportPDF(QeVSPrinter *vp);

// Writes a PDF with `write` (the preview's ExportPDF to a path or into a working folder, handed
// the progress of the note) under the note. True when written; false when the user stopped it
// (nothing said) or it failed (`failure` and the reason shown).
bool WritePDF(QWidget *parent, const std::function<bool(QString *why, const QePrintEngine::Progress &)> &write,
              const QString &failure);

// Opens the mail window (modal) with the PDF file `name` of the working folder attached, named
// by the folder's handle, and removes the file by that handle when the window closes, whether
// or not a mail was sent: whatever becomes of the folder's name meanwhile, the file mailed and
// removed is the one the print window wrote there.
void MailPDF(const QeSafeWrite::WorkFolder &folder, const QString &name, const QString &to, const QString &subject,
             const QString &body);

} // namespace QePreviewActions
