// The voucher document the print window lays out for payments and journals, a voucher that is
// not found, and the types it has no document for.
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
#include <QtTest>

using namespace invoiceprinttest;

namespace {

// Sums the text operations over every page, numbered from 1 to PageCount inclusive, so a document
// that has pages but no text on them gives 0.
int textCount(const QePrintEngine &e)
{
    int n = 0;
    for (int p = 1; p <= e.PageCount(); ++p) n += int(ops(e, p, Op::Text).size());
    return n;
}

} // namespace

class TestInvoicePrintVoucher : public InvoicePrintFixture {
    Q_OBJECT
private slots:
    void voucherCells_data();
    void voucherCells();
    void voucherNotFound();
    void typesWithoutDocument();
};

// Each row names a transaction, a table of the laid-out voucher, a 1-based row and column, and the
// text expected there once collapsed and trimmed; an empty expected text means the cell holds
// nothing.
void TestInvoicePrintVoucher::voucherCells_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::newRow("letter block") << int(Payment) << int(tBlock) << 1 << 1 << "Shree Ganesh Traders";
    QTest::newRow("type") << int(Payment) << int(vTitle) << 1 << 1 << "Payment";
    QTest::newRow("number") << int(Payment) << int(vTitle) << 2 << 1 << "No : PY/7";
    QTest::newRow("date") << int(Payment) << int(vTitle) << 2 << 2 << "Dated : 03/08/2024";
    // Row 1 of the lines table is the heading, so the first voucher line sits in row 2 and the
    // second in row 3.
    QTest::newRow("heading account") << int(Payment) << int(vLines) << 1 << 1 << "Account";
    QTest::newRow("heading debit") << int(Payment) << int(vLines) << 1 << 2 << "Debit";
    QTest::newRow("heading credit") << int(Payment) << int(vLines) << 1 << 3 << "Credit";
    QTest::newRow("debit line account") << int(Payment) << int(vLines) << 2 << 1 << "Speed Roadways";
    QTest::newRow("debit line amount") << int(Payment) << int(vLines) << 2 << 2 << "2500000.50";
    // A line fills only the column on the side its amount is on; the other side stays empty.
    QTest::newRow("debit line no credit") << int(Payment) << int(vLines) << 2 << 3 << "";
    QTest::newRow("credit line account") << int(Payment) << int(vLines) << 3 << 1 << "HDFC Bank";
    QTest::newRow("credit line no debit") << int(Payment) << int(vLines) << 3 << 2 << "";
    QTest::newRow("credit line amount") << int(Payment) << int(vLines) << 3 << 3 << "2500000.50";
    // The words use the international scale: 2500000.50 is two million five hundred thousand, and
    // the fifty paise follow after "and".
    QTest::newRow("words, international") << int(Payment) << int(vWords) << 1 << 1
                                          << "Amount In Words : Two Million Five Hundred Thousand and Fifty Only";
    QTest::newRow("narration") << int(Payment) << int(vWords) << 4 << 1 << "Remarks : Freight for July";
    QTest::newRow("signature company") << int(Payment) << int(vSign) << 1 << 2 << "For,Shree Ganesh Traders";
    QTest::newRow("signatory") << int(Payment) << int(vSign) << 2 << 2 << "Authorised Signatory";
    QTest::newRow("created by") << int(Payment) << int(vCreated) << 1 << 1 << "Created By :Admin";
    QTest::newRow("issued at") << int(Payment) << int(vCreated) << 1 << 2 << "Issued At : 16:05";
    QTest::newRow("journal type") << int(Journal) << int(vTitle) << 1 << 1 << "Journal";
    QTest::newRow("journal lines in entered order") << int(Journal) << int(vLines) << 2 << 1 << "Kaveri Sarees";
    // An amount below one prints with no leading zero before the point.
    QTest::newRow("half a rupee") << int(Journal) << int(vLines) << 2 << 3 << ".50";
    QTest::newRow("second line") << int(Journal) << int(vLines) << 3 << 1 << "Sales";
    // A zero amount leaves its cell empty rather than printing 0.
    QTest::newRow("zero amount empty") << int(Journal) << int(vLines) << 4 << 2 << "";
    // With no whole part the words start straight at "and", as .50 gives "and Fifty Only".
    QTest::newRow("small words") << int(Journal) << int(vWords) << 1 << 1 << "Amount In Words : and Fifty Only";
}

// The voucher type is read from Trans for the row's id, so each transaction is laid out as the
// type it holds. The expected text is compared only after collapse and trimmed, so line breaks and
// surrounding blanks in the cell do not decide the result.
void TestInvoicePrintVoucher::voucherCells()
{
    QFETCH(int, id);
    QFETCH(int, table);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, text);
    const int type = cSQL->GetValue_Long(QStringLiteral("Select VoucherTypeID From Trans Where TransID=") +
                                         QString::number(id));
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(id, type);
    QCOMPARE(collapse(cell(*f.vp, table, row, col)).trimmed(), text);
    // Mail It has nothing to send for a voucher.
    QVERIFY(f.MailFile.isEmpty());
}

// An id with no transaction gives exactly one message, and the preview is left with a single page
// that carries no text.
void TestInvoicePrintVoucher::voucherNotFound()
{
    ScriptedBoxes boxes;
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(99999, 3);
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("No Such Transaction Found")});
    // Only the bits under 0x7 are compared with vbOKOnly, so any other flags in the style do not
    // affect the check.
    QCOMPARE(boxes.calls.first().style & 0x7, int(vb::vbOKOnly));
    QCOMPARE(f.vp->PageCount(), 1);
    QCOMPARE(textCount(*f.vp), 0);
}

// Every type in the list, with three copies asked for, still yields one page per copy, but none of
// them has text, and no message is shown.
void TestInvoicePrintVoucher::typesWithoutDocument()
{
    for (int type : {0, 4, 5, 13, 51, 52}) {
        ScriptedBoxes boxes;
        frmPrint_InvFormat f;
        // Copies are set before Connect_PrintInvFormat, so the page count shows that the copies
        // value is used even when there is no document.
        f.udCopies->setValue(3);
        f.Connect_PrintInvFormat(SaleInState, type);
        QCOMPARE(f.vp->PageCount(), 3);
        QCOMPARE(textCount(*f.vp), 0);
        QVERIFY(boxes.calls.isEmpty());
    }
}

QTEST_MAIN(TestInvoicePrintVoucher)
#include "tst_invoiceprintvoucher.moc"
#include "moc_InvoicePrintFixture.cpp"
