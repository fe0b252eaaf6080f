// What the print window sends out: copies on pages of their own, printing with the printer
// dialog's Cancel, PDF export read back with pdftotext, and Mail It with its private temporary
// file kept in its own working folder.
#include "print/frmMailIt.h"
#include "print/frmPrint_InvFormat.h"

#include "platform/print/QeVSPrinter.h"

#include "InvoicePrintFixture.h"
#include "PrintTestHelpers.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QtTest>

#include <memory>

using namespace invoiceprinttest;

class TestInvoicePrintOutput : public InvoicePrintFixture {
    Q_OBJECT
private slots:
    void copiesStartNewPages();
    void printDialog();
    void exportPdfDialog();
    void mailIt_data();
    void mailIt();
    void mailPdfStaysInItsFolder_data();
    void mailPdfStaysInItsFolder();
    void mailItWithoutInvoiceDoesNothing();
};

void TestInvoicePrintOutput::copiesStartNewPages()
{
    for (int id : {int(SaleInState), int(Payment)}) {
        frmPrint_InvFormat f;
        f.udCopies->setValue(3);
        const int type = id == Payment ? 2 : 7;
        f.Connect_PrintInvFormat(id, type);
        QCOMPARE(f.vp->PageCount(), 3);
        const QString mark = id == Payment ? QStringLiteral("No : PY/7") : QStringLiteral("Inv No :SL/1001");
        for (int p = 1; p <= 3; ++p) {
            const QStringList texts = f.vp->PageTexts(p);
            QCOMPARE(texts.count(mark), 1);
            QCOMPARE(texts.first(), QStringLiteral("Shree Ganesh Traders"));
            QVERIFY(texts.contains(QStringLiteral("Authorised Signatory")));
        }
    }
}

void TestInvoicePrintOutput::printDialog()
{
    QTemporaryDir dir;
    frmPrint_InvFormat f;
    f.udCopies->setValue(2);
    f.Connect_PrintInvFormat(SaleInState, 7);
    ScriptedBoxes boxes;
    int asked = 0;
    QePrintEngine::SetPrintDialogDriver([&](QPrinter &, int) { ++asked; return false; });
    f.cmdPrint->click();
    QCOMPARE(asked, 1);
    QVERIFY(boxes.calls.isEmpty());
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    int copies = 0;
    printInto(path, &copies);
    f.cmdPrint->click();
    QVERIFY(boxes.calls.isEmpty());
    // The copies are in the document already; the printer makes one of it.
    QCOMPARE(copies, 1);
    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), 2);
    for (const QString &p : pages) QVERIFY(p.contains(QStringLiteral("Kaveri Sarees")));
}

void TestInvoicePrintOutput::exportPdfDialog()
{
    QTemporaryDir dir;
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(Payment, 2);
    ScriptedBoxes boxes;
    // Cancelled: nothing.
    QString title;
    QeCDlg::SetFileDialogDriver([&](QFileDialog &d) {
        title = d.windowTitle();
        return false;
    });
    f.cmdExportPDF->click();
    QCOMPARE(title, QStringLiteral("Select PDF File"));
    QVERIFY(boxes.calls.isEmpty());
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    // Written.
    const QString path = dir.filePath(QStringLiteral("payment.pdf"));
    QeCDlg::SetFileDialogDriver([&](QFileDialog &d) {
        d.selectFile(path);
        return true;
    });
    f.cmdExportPDF->click();
    QVERIFY(boxes.calls.isEmpty());
    const QString text = collapse(pdfPages(path).join(QStringLiteral("\n")));
    for (const char *s : {"Payment", "No : PY/7", "Dated : 03/08/2024", "Speed Roadways", "HDFC Bank", "2500000.50",
                          "Amount In Words : Two Million Five Hundred Thousand and Fifty Only",
                          "Remarks : Freight for July", "Created By :Admin"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), s);
    // A file that cannot be written is reported, not passed over.
    const QString bad = dir.filePath(QStringLiteral("no-such-folder/payment.pdf"));
    QeCDlg::SetFileDialogDriver([&](QFileDialog &d) {
        d.selectFile(bad);
        return true;
    });
    f.cmdExportPDF->click();
    QCOMPARE(boxes.calls.size(), 1);
    QVERIFY(boxes.prompts().first().startsWith(QStringLiteral("The PDF file could not be written.")));
    QVERIFY(!QFileInfo::exists(bad));
}

void TestInvoicePrintOutput::mailIt_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("to");
    QTest::newRow("party's address") << int(SaleInState) << "kaveri@textiles.in";
    QTest::newRow("cash party's address") << int(CashSale) << "ramesh@mail.in";
    QTest::newRow("party without address") << int(PurchaseWithBill) << "";
}

void TestInvoicePrintOutput::mailIt()
{
    QFETCH(int, id);
    QFETCH(QString, to);
    const int type = cSQL->GetValue_Long(QStringLiteral("Select VoucherTypeID From Vouchers Where VoucherID=") +
                                         QString::number(id));
    auto window = std::make_unique<frmPrint_InvFormat>();
    frmPrint_InvFormat &f = *window;
    f.Connect_PrintInvFormat(id, type);
    QVERIFY(!f.MailFile.isEmpty());
    QString attachment, sendTo, subject, body, firstPage, folder;
    bool privateFolder = false;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *m = qobject_cast<frmMailIt *>(d);
        QVERIFY(m);
        attachment = m->AttachmentFile();
        sendTo = m->txtsendTo->text();
        subject = m->txtSubject->text();
        body = m->txtBody->toPlainText();
        const QStringList pages = pdfPagesReadHere(attachment);
        firstPage = pages.value(0);
        const QFileInfo named(QFileInfo(attachment).absolutePath());
        folder = named.canonicalFilePath();
        privateFolder = named.permissions() == (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        m->close();
    });
    f.cmdMailIt->click();
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    QCOMPARE(QFileInfo(attachment).fileName(), QStringLiteral("ov_invoice.pdf"));
    // Never a fixed name in a shared folder: a folder of its own, only for this user.
    QVERIFY(QFileInfo(attachment).absolutePath() + QLatin1Char('/') != AppFolder);
    QVERIFY(privateFolder);
    QVERIFY(firstPage.contains(QStringLiteral("Our Statutory Information.")));
    QCOMPARE(sendTo, to);
    QCOMPARE(subject, QStringLiteral("From Shree Ganesh Traders"));
    QCOMPARE(body, QStringLiteral("Dear Sir \nPlease find the attached \n\n\nRegards\n Team ,Shree Ganesh Traders"));
    // Deleted when the mail window closes, though nothing was sent.
    QVERIFY(!QFileInfo::exists(attachment));
    // The program's own working folder (one a killed run left is removed by the next), gone
    // with the print window.
    QVERIFY2(QFileInfo(folder).fileName().startsWith(QStringLiteral("Ornivex-")), qPrintable(folder));
    QVERIFY(QFileInfo::exists(folder));
    window.reset();
    QVERIFY(!QFileInfo::exists(folder));
}

void TestInvoicePrintOutput::mailPdfStaysInItsFolder_data()
{
    QTest::addColumn<bool>("whileMailing");  // else before the PDF is written
    QTest::newRow("moved before the PDF is written") << false;
    QTest::newRow("moved while the mail window is open") << true;
}

// The temporary folder is a group's (setgid, no sticky bit), and another member renames the
// window's working folder and puts a link to a folder of the user's in its place. The PDF is
// written, mailed and removed in the working folder all the same, and the user's own file of
// that name stays as it was.
void TestInvoicePrintOutput::mailPdfStaysInItsFolder()
{
    QFETCH(bool, whileMailing);
    const GroupTempFolder folders(QStringLiteral("ov_invoice.pdf"));
    QVERIFY(folders.ready());

    auto window = std::make_unique<frmPrint_InvFormat>();
    window->Connect_PrintInvFormat(SaleInState, 7);
    if (!whileMailing) QVERIFY(folders.moveWorkFolderToHome());
    QString firstPage;
    bool inWorkFolder = false;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *m = qobject_cast<frmMailIt *>(d);
        QVERIFY(m);
        if (whileMailing) QVERIFY(folders.moveWorkFolderToHome());
        firstPage = pdfPagesReadHere(m->AttachmentFile()).value(0);
        inWorkFolder = folders.pdfInMovedFolder();
        m->close();
    });
    ScriptedBoxes boxes;
    window->cmdMailIt->click();
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    QVERIFY(boxes.calls.isEmpty());
    // The user's own file is as it was; the PDF was written, read and removed in the working folder.
    QCOMPARE(folders.homeChanged(), QString());
    QVERIFY(firstPage.contains(QStringLiteral("Our Statutory Information.")));
    QVERIFY(inWorkFolder);
    QVERIFY(!folders.pdfInMovedFolder());
}

void TestInvoicePrintOutput::mailItWithoutInvoiceDoesNothing()
{
    for (int type : {2, 51}) {
        frmPrint_InvFormat f;
        f.Connect_PrintInvFormat(Payment, type);
        bool opened = false;
        ThisApp::PushModalDriver([&](QDialog *d) {
            opened = true;
            d->close();
        });
        ScriptedBoxes boxes;
        f.cmdMailIt->click();
        QVERIFY(!opened);
        QVERIFY(boxes.calls.isEmpty());
        ThisApp::ClearModalDrivers();
    }
}

QTEST_MAIN(TestInvoicePrintOutput)
#include "tst_invoiceprintoutput.moc"
#include "moc_InvoicePrintFixture.cpp"
