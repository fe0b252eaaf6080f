// The invoice and voucher print window itself: its controls, the settings it remembers and
// brings into range, options that wait for Refresh, the opener that shows it modal, its caption
// in developer mode, and the operations it offers other windows.
#include "print/frmPrint_InvFormat.h"

#include "platform/print/QeVSPrinter.h"

#include "InvoicePrintFixture.h"
#include "PrintTestHelpers.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace invoiceprinttest;

class TestInvoicePrintWindow : public InvoicePrintFixture {
    Q_OBJECT
private slots:
    void windowLayout();
    void rememberedSettings();
    void optionsWaitForRefresh();
    void printDialogPaperAtRefresh();
    void openerShowsModalWindow();
    void devModeCaption();
    void offeredOperations();
};

// Checks the window's names, the range, step and caption of each spin box, the rows slider, the
// box and button captions, and that each value label follows its control.
void TestInvoicePrintWindow::windowLayout()
{
    frmPrint_InvFormat f;
    QCOMPARE(f.objectName(), QStringLiteral("frmPrint_InvFormat"));
    QCOMPARE(f.windowTitle(), QStringLiteral("Print"));
    QCOMPARE(f.vp->objectName(), QStringLiteral("vp"));
    // Pairs each spin box with its expected limits, step and caption label, so the loop checks all
    // four controls in the same way.
    struct Range { QSpinBox *box; int min, max, step; const char *caption; QLabel *cap; };
    const QList<Range> ranges{{f.udLM, 200, 5000, 100, "Left Margin", f.lbLMCaption},
                              {f.udTM, 100, 5000, 50, "Top Margin", f.lbTMCaption},
                              {f.udPW, 5000, 15000, 100, "Page Width", f.lbPWCaption},
                              {f.udCopies, 1, 10, 1, "No Of Copies", f.lbCopiesCaption}};
    for (const Range &r : ranges) {
        QCOMPARE(r.box->minimum(), r.min);
        QCOMPARE(r.box->maximum(), r.max);
        QCOMPARE(r.box->singleStep(), r.step);
        QCOMPARE(r.cap->text(), QString::fromLatin1(r.caption));
    }
    QCOMPARE(f.udCopies->value(), 1);
    QCOMPARE(f.lbCopies->text(), QStringLiteral("1"));
    QCOMPARE(f.lbICountCaption->text(), QStringLiteral("Rows/Pg"));
    QCOMPARE(f.hsICount->minimum(), 10);
    QCOMPARE(f.hsICount->maximum(), 45);
    QCOMPARE(f.hsICount->pageStep(), 4);
    QCOMPARE(f.chkLetterHead->text(), QStringLiteral("Use Pre Printed Letter Head"));
    QCOMPARE(f.chkHideHEader->text(), QStringLiteral("Hide Header Text"));
    QVERIFY(!f.chkLetterHead->isChecked());
    QVERIFY(!f.chkHideHEader->isChecked());
    QCOMPARE(f.cmdRefresh->text(), QStringLiteral("&Refresh"));
    QCOMPARE(f.cmdPrint->text(), QStringLiteral("&Print"));
    QCOMPARE(f.cmdMailIt->text(), QStringLiteral("Mail It"));
    QCOMPARE(f.cmdExportPDF->text(), QStringLiteral("Export PDF"));
    QCOMPARE(f.cmdClose->text(), QStringLiteral("&Close"));
    // All five buttons share one fixed size.
    for (QPushButton *b : {f.cmdRefresh, f.cmdPrint, f.cmdMailIt, f.cmdExportPDF, f.cmdClose})
        QCOMPARE(b->size(), QSize(185, 25));
    // The value labels follow their controls.
    f.udTM->setValue(750);
    QCOMPARE(f.lbTM->text(), QStringLiteral("750"));
    f.udCopies->setValue(3);
    QCOMPARE(f.lbCopies->text(), QStringLiteral("3"));
    f.hsICount->setValue(22);
    QCOMPARE(f.lbICount->text(), QStringLiteral("22"));
}

// Runs three windows in turn: one with no stored settings, one that reads what the first stored on
// closing, and one that reads values outside the controls' ranges.
void TestInvoicePrintWindow::rememberedSettings()
{
    // Clearing first makes the first window take the no-settings path whatever earlier tests
    // stored.
    clearSettings();
    {
        // Nothing stored: the preview's own margins and page, and forty rows.
        frmPrint_InvFormat f;
        f.Connect_PrintInvFormat(SaleInState, 7);
        QCOMPARE(f.udLM->value(), 1440);
        QCOMPARE(f.udTM->value(), 1440);
        QCOMPARE(f.udPW->value(), 11906);
        QCOMPARE(f.hsICount->value(), 40);
        QCOMPARE(f.lbLM->text(), QStringLiteral("1440"));
        QCOMPARE(f.lbICount->text(), QStringLiteral("40"));
        f.udLM->setValue(600);
        f.udTM->setValue(900);
        f.udPW->setValue(12000);
        f.hsICount->setValue(25);
        f.udCopies->setValue(4);
        f.chkHideHEader->setChecked(true);
        // Stored when the window closes, even with no print made.
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.cmdClose->click();
        QVERIFY(!f.isVisible());
    }
    // g is built only after f has been destroyed at the end of the block, so it can see only what
    // f stored when it closed.
    frmPrint_InvFormat g;
    g.Connect_PrintInvFormat(SaleInState, 7);
    QCOMPARE(g.udLM->value(), 600);
    QCOMPARE(g.udTM->value(), 900);
    QCOMPARE(g.udPW->value(), 12000);
    QCOMPARE(g.hsICount->value(), 25);
    // Copies and the two boxes start afresh.
    QCOMPARE(g.udCopies->value(), 1);
    QVERIFY(!g.chkHideHEader->isChecked());
    // The remembered values shape the document: left margin and page width.
    QCOMPARE(g.vp->MarginLeft(), 600.0);
    QCOMPARE(g.vp->MarginTop(), 900.0);
    QCOMPARE(g.vp->MarginBottom(), 900.0);
    // The right margin does not come from a setting: it stays 400 while the left margin moves to
    // 600.
    QCOMPARE(g.vp->MarginRight(), 400.0);
    QCOMPARE(g.vp->PageWidth(), 12000.0);
    // With the remembered values: 12000 - 600 - 400 = 11000.
    QCOMPARE(g.PrintWidth, 12000 - 600 - 400);
    // The Net Amount row is the rows-per-page value plus 5, so 25 rows puts it in row 30.
    QCOMPARE(rowOf(*g.vp, tItems, QStringLiteral("Net Amount")), 25 + 5);
    // A stored value outside a control's range is brought into it.
    clearSettings();
    storeSetting("udLM", 99999);
    storeSetting("hsICount", 3);
    frmPrint_InvFormat h;
    h.Connect_PrintInvFormat(SaleInState, 7);
    // The stored 99999 is cut down to the maximum of 5000, and the stored 3 is raised to the
    // minimum of 10.
    QCOMPARE(h.udLM->value(), 5000);
    QCOMPARE(h.hsICount->value(), 10);
}

// The paper and orientation chosen in the print dialog are the preview's at once, and stay it at
// Refresh; a Page Width set after that is the paper's width again.
void TestInvoicePrintWindow::printDialogPaperAtRefresh()
{
    // The temporary folder holds the PDF that the print goes to.
    QTemporaryDir dir;
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(SaleInState, 7);
    auto firstPage = [&f] { return QSizeF(f.vp->Pages().front().width, f.vp->Pages().front().height); };
    const QSizeF before = firstPage();
    // The paper is chosen as A5 with the flag true; paperAsChosen with the same pair gives the
    // size the first page is expected to have.
    printOnPaper(dir.filePath(QStringLiteral("a5.pdf")), QPageSize::A5, true);
    ScriptedBoxes boxes;
    f.cmdPrint->click();
    // Printing changes the first page's size without showing any message box.
    QVERIFY(boxes.calls.isEmpty());
    QVERIFY(firstPage() != before);
    QCOMPARE(firstPage(), paperAsChosen(QPageSize::A5, true));
    f.cmdRefresh->click();
    // Refresh keeps the paper chosen in the dialog instead of going back to the earlier size.
    QCOMPARE(firstPage(), paperAsChosen(QPageSize::A5, true));
    // The document's content is still there after the Refresh.
    QVERIFY(f.vp->FindPage(QStringLiteral("Kaveri Sarees")) > 0);
    f.udPW->setValue(9000);
    f.cmdRefresh->click();
    // The expected size keeps the paper's first dimension and takes the 9000 set for Page Width as
    // the second.
    QCOMPARE(firstPage(), QSizeF(paperAsChosen(QPageSize::A5, true).width(), 9000));
}

// Margins, rows per page and copies change nothing on the preview until Refresh is clicked; the
// two check boxes rebuild it at once.
void TestInvoicePrintWindow::optionsWaitForRefresh()
{
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(SaleInState, 7);
    QCOMPARE(f.vp->MarginLeft(), 400.0);
    f.udLM->setValue(1000);
    f.hsICount->setValue(12);
    f.udCopies->setValue(2);
    QCOMPARE(f.vp->MarginLeft(), 400.0);
    QCOMPARE(f.vp->PageCount(), 1);
    // Before the Refresh the Net Amount row is 15, and after it the row is 12 + 5 = 17, following
    // the new rows-per-page value.
    QCOMPARE(rowOf(*f.vp, tItems, QStringLiteral("Net Amount")), 15);
    f.cmdRefresh->click();
    QCOMPARE(f.vp->MarginLeft(), 1000.0);
    // The two copies only appear as pages after the Refresh.
    QCOMPARE(f.vp->PageCount(), 2);
    QCOMPARE(rowOf(*f.vp, tItems, QStringLiteral("Net Amount")), 17);
    // The two boxes rebuild at once.
    f.chkLetterHead->setChecked(true);
    // The letter head adds to the top margin; unchecking it brings the top margin back to 1440.
    QCOMPARE(f.vp->MarginTop(), 2800.0);
    QCOMPARE(f.vp->MarginBottom(), 1000.0);
    f.chkLetterHead->setChecked(false);
    QCOMPARE(f.vp->MarginTop(), 1440.0);
}

// The driver pushed here runs against the dialog once OpenInvoicePrint shows it. It records what
// it sees and closes the window, so the opener returns; none left pending afterwards shows the
// driver was used.
void TestInvoicePrintWindow::openerShowsModalWindow()
{
    QString title;
    bool modal = false;
    QString party;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *f = qobject_cast<frmPrint_InvFormat *>(d);
        QVERIFY(f);
        modal = f->isModal();
        title = f->windowTitle();
        party = cell(*f->vp, tParty, 1, 1);
        // Changed just before closing, so the stored setting checked below can only have come from
        // that close.
        f->udTM->setValue(650);
        f->close();
    });
    ThisApp::OpenInvoicePrint(SaleInState, 7);
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    QVERIFY(modal);
    QCOMPARE(title, QStringLiteral("Print"));
    QCOMPARE(party, QStringLiteral("Party :\nKaveri Sarees"));
    // Settings are stored under the application's name, with the control's name as key and the
    // window's object name as section.
    QCOMPARE(vb::GetSetting(vb::AppName(), QStringLiteral("udTM"), QStringLiteral("frmPrint_InvFormat")),
             QStringLiteral("650"));
}

void TestInvoicePrintWindow::devModeCaption()
{
    // Developer mode is switched back off by the fixture's cleanup.
    IsDevMode = true;
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(SaleInState, 7);
    // In developer mode the caption no longer reads "Print"; the expected value is the one this
    // test setup gives.
    QCOMPARE(f.windowTitle(), QStringLiteral("1001"));
}

void TestInvoicePrintWindow::offeredOperations()
{
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(SaleInState, 7);
    // An item held in two units is given as a mix of both; under a transaction without such a unit
    // the result is an empty string.
    QCOMPARE(f.GetItemQtyByUnit(TwoUnits, 901), QStringLiteral("1.5 Box + 2 Pcs"));
    QCOMPARE(f.GetItemQtyByUnit(SaleInState, 901), QString());
    // StartDoc and EndDoc bracket the direct calls, so table 1 is the bank line and table 2 the
    // three texts.
    f.vp->StartDoc();
    f.PrintBankDetails(1);
    f.PrintThreeTexts(QStringLiteral("left"), QStringLiteral("middle"), QStringLiteral("right"));
    f.vp->EndDoc();
    QCOMPARE(cell(*f.vp, 1, 1, 1), QStringLiteral("Bank of Baroda, Acc No :30012345678, IFSC : SBIN0000454"));
    QCOMPARE(cell(*f.vp, 2, 1, 1), QStringLiteral("left"));
    QCOMPARE(cell(*f.vp, 2, 1, 3), QStringLiteral("right"));
    // Only the text operations on page 1 are collected; the loop below checks those that belong to
    // table 2.
    const auto three = ops(*f.vp, 1, Op::Text);
    // Left, right and right: the horizontal part of codes 3, 8 and 5.
    for (const Op *op : three)
        if (op->table == 2) QCOMPARE(int(op->align), op->col == 1 ? 0 : 2);
}

QTEST_MAIN(TestInvoicePrintWindow)
#include "tst_invoiceprintwindow.moc"
#include "moc_InvoicePrintFixture.cpp"
