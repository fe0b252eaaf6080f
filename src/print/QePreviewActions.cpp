#include "print/QePreviewActions.h"

#include "core/basQeGlobal.h"
#include "lists/ThisApp.h"
#include "platform/MsgBox.h"
#include "platform/QeSafeWrite.h"
#include "platform/print/QeVSPrinter.h"
#include "print/frmMailIt.h"

#include <QApplication>
#include <QScopeGuard>

#include <memory>

namespace QePreviewActions {

void Print(QeVSPrinter *vp, QWidget *parent, int copies, const QString &docName)
{
    QString why;
    if (vp->PrintDoc(parent, copies, docName, &why) == QePrintEngine::prFailed)
        vb::MsgBox(QStringLiteral("The document could not be printed.") + QStringLiteral("\r\n") + why, vb::vbCritical);
}

void ExportPDF(QeVSPrinter *vp)
{
    const QString path = basQeGlobal::ShowSaveDialog(16);
    if (path.isEmpty()) return;
    QString why;
    if (!vp->ExportPDF(path, &why)) {
        vb::MsgBox(QStringLiteral("The PDF file could not be written.") + QStringLiteral("\r\n") + path +
                       QStringLiteral("\r\n") + why,
                   vb::vbCritical);
    }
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
