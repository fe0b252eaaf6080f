#include "print/QePreviewActions.h"

#include "core/basQeGlobal.h"
#include "lists/ThisApp.h"
#include "platform/MsgBox.h"
#include "platform/QeSafeWrite.h"
#include "platform/QeWaitNote.h"
#include "platform/print/QeVSPrinter.h"
#include "print/frmMailIt.h"

#include <QApplication>
#include <QScopeGuard>

#include <memory>

namespace QePreviewActions {

Printed Print(QeVSPrinter *vp, QWidget *parent, int copies, const QString &docName)
{
    QString why;
    QePrintEngine::PrintResult printed = QePrintEngine::prPrinted;
    bool stopped = false;
    {
        // The note times the print from its first step, once the print dialog has closed.
        QeWaitNote note(parent, QStringLiteral("Printing..."), QeWaitNote::LongWorkMs);
        printed = vp->PrintDoc(parent, copies, docName, &why, note.Progress());
        stopped = note.Cancelled();
    }
    // The dialog was accepted unless the print was cancelled before any step.
    Printed out;
    out.accepted = printed != QePrintEngine::prCancelled || stopped;
    if (out.accepted) out.layOutAgain = !vp->TakeLaidOutForChosenPaper() && !stopped;
    if (printed == QePrintEngine::prFailed)
        vb::MsgBox(QStringLiteral("The document could not be printed.") + QStringLiteral("\r\n") + why, vb::vbCritical);
    return out;
}

void ExportPDF(QeVSPrinter *vp)
{
    const QString path = basQeGlobal::ShowSaveDialog(16);
    if (path.isEmpty()) return;
    WritePDF(
        vp, [&](QString *why, const QePrintEngine::Progress &progress) { return vp->ExportPDF(path, why, progress); },
        QStringLiteral("The PDF file could not be written.") + QStringLiteral("\r\n") + path);
}

bool WritePDF(QWidget *parent, const std::function<bool(QString *why, const QePrintEngine::Progress &)> &write,
              const QString &failure)
{
    QString why;
    bool written = false;
    bool stopped = false;
    {
        QeWaitNote note(parent, QStringLiteral("Writing the PDF file..."), QeWaitNote::LongWorkMs);
        written = write(&why, note.Progress());
        stopped = note.Cancelled();
    }
    // Stopped by the user's own Cancel, nothing was written and the window stays as it was.
    if (!written && !stopped) vb::MsgBox(failure + QStringLiteral("\r\n") + why, vb::vbCritical);
    return written;
}

void MailPDF(const QeSafeWrite::WorkFolder &folder, const QString &name, const QString &to, const QString &subject,
             const QString &body)
{
    // The mail window reads the file by this name in this process; it leads into the folder by
    // the folder's handle, and only the user may put anything there.
    const auto removeFile = qScopeGuard([&] { folder.remove(name); });
    {
        auto mail = std::make_unique<frmMailIt>();
        mail->Connect_mailIt(to, subject, body, folder.filePath(name), 1);
        ThisApp::ShowModal(mail.get());
    }
    QApplication::processEvents();
}

} // namespace QePreviewActions
