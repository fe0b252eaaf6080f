#include "print/QePreviewActions.h"

#include "core/basQeFSO.h"
#include "core/basQeGlobal.h"
#include "platform/MsgBox.h"
#include "platform/QeVSPrinter.h"
#include "print/frmMailIt.h"
#include "shell/ThisApp.h"

#include <QApplication>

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

void MailPDF(const QString &pdfFile, const QString &to, const QString &subject, const QString &body)
{
    {
        auto mail = std::make_unique<frmMailIt>();
        mail->Connect_mailIt(to, subject, body, pdfFile, 1);
        ThisApp::ShowModal(mail.get());
    }
    QApplication::processEvents();
    basQeFSO::DeleteFileIfExists(pdfFile);
}

} // namespace QePreviewActions
