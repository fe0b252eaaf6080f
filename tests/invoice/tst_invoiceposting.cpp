// What a saved invoice writes: the rows each kind of invoice posts, the party's details kept with
// it, texts cleaned once, edits that replace its lines, missing rows, failed transactions that
// leave nothing, totals, postings and stored lines that agree, and a line given free.
#include "invoice/frmAddEdit_Invoice.h"

#include "InvoiceWindowFixture.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace invoicetest;

// Qt Test class built on InvoiceWindowFixture. Each slot named X_data adds columns and rows with
// QTest::addColumn and newRow, and slot X reads them through QFETCH or QTEST, so QtTest runs X
// once for every row.
class TestInvoicePosting : public InvoiceWindowFixture {
    Q_OBJECT
private slots:
    void posting_data();
    void posting();
    void savedPartySnapshot_data();
    void savedPartySnapshot();
    void textsCleanedOnce();
    void editReplacesLines();
    void editOfMissingRows();
    void failedTransactionLeavesNothing_data();
    void failedTransactionLeavesNothing();
    void everyRowKindAgrees_data();
    void everyRowKindAgrees();
    void freeLineIsStored_data();
    void freeLineIsStored();
};

// ---- posting ----

void TestInvoicePosting::posting_data()
{
    // vtype picks the invoice kind: the row names pair 7 with sales, 6 with purchase, 8 with
    // purchase return and 9 with sales return. party is the AccountID the header must carry, and
    // it is 1 on every cash row. debit and credit are the AccountIDs expected on the DrCrID 1 and
    // DrCrID 2 posting rows.
    QTest::addColumn<int>("vtype");
    QTest::addColumn<bool>("cash");
    QTest::addColumn<int>("party");
    QTest::addColumn<int>("invAcc");
    QTest::addColumn<int>("debit");
    QTest::addColumn<int>("credit");
    // total, net and roundup are compared as the text the database returns. On purchase rows
    // roundup is net minus total: 212 - 212.4 = -0.4.
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("roundup");
    QTest::addColumn<QString>("taxable");
    QTest::addColumn<QString>("cgst");
    // rate is the goods line's MRP_Selected: 10 on sales-side rows and 8 on purchase-side rows, so
    // taxable is 10 × 10 = 100 or 10 × 8 = 80.
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("number");
    // One goods line (10 bolts) and one freight line of 100 at 18 %.
    QTest::newRow("sales credit") << 7 << false << 100 << 2 << 100 << 2 << "236" << "236" << "0" << "100" << "18" << "10" << 1 << "SL/0001";
    // Sales: goods 100 + 9 + 9 = 118 and freight 100 + 18 = 118 give 236, with nothing to round.
    // Total_CGST 18 is 9 from each line, while Total_Taxable counts only the goods line.
    QTest::newRow("sales cash") << 7 << true << 1 << 2 << 1 << 2 << "236" << "236" << "0" << "100" << "18" << "10" << 2 << "SL/0001";
    // Purchase: goods 80 + 7.2 + 7.2 = 94.4 and freight 118 give 212.4, which rounds to a net of
    // 212. CGST 16.2 is 7.2 from the goods line plus 9 from freight.
    QTest::newRow("purchase credit") << 6 << false << 110 << 3 << 3 << 110 << "212.4" << "212" << "-0.4" << "80" << "16.2" << "8" << 1 << "PUR/0001";
    QTest::newRow("purchase cash") << 6 << true << 1 << 3 << 3 << 1 << "212.4" << "212" << "-0.4" << "80" << "16.2" << "8" << 2 << "PUR/0001";
    QTest::newRow("purchase return credit") << 8 << false << 110 << 5 << 110 << 5 << "212.4" << "212" << "-0.4" << "80" << "16.2" << "8" << 1 << "PRtn/0001";
    QTest::newRow("purchase return cash") << 8 << true << 1 << 5 << 1 << 5 << "212.4" << "212" << "-0.4" << "80" << "16.2" << "8" << 2 << "PRtn/0001";
    // Sales returns post the reverse of sales: account 4 is debited and the party or cash account
    // is credited, and category is 4 for both cash and credit.
    QTest::newRow("sales return credit") << 9 << false << 100 << 4 << 4 << 100 << "236" << "236" << "0" << "100" << "18" << "10" << 4 << "SRtn/0001";
    QTest::newRow("sales return cash") << 9 << true << 1 << 4 << 4 << 1 << "236" << "236" << "0" << "100" << "18" << "10" << 4 << "SRtn/0001";
}

void TestInvoicePosting::posting()
{
    // Only these four columns are fetched into locals. Every other column is compared straight
    // from the data row with QTEST.
    QFETCH(int, vtype); QFETCH(bool, cash); QFETCH(int, party); QFETCH(QString, rate);
    const QDateTime date = vb::MakeDate(2024, 5, 10);
    ScriptedBoxes boxes;
    auto f = openInvoice(vtype, -1, 1, date);
    // Cash rows fill the walk-in name, address, mobile and email, and only the name and mobile are
    // checked on the header. Credit rows pick an account instead.
    if (cash) {
        chooseCash(f.get(), QStringLiteral("Ravi Kumar"));
        f->txtWCAdd->setText(QStringLiteral("Station Road"));
        f->txtWCMobile->setText(QStringLiteral("9876543210"));
        f->txtWCEmail->setText(QStringLiteral("ravi@example.in"));
    } else {
        chooseParty(f.get(), party);
    }
    // Only purchases (6) take a supplier invoice number and date. Every other kind must store an
    // empty PInvNo and the 1900-01-01 placeholder date.
    if (vtype == 6) {
        f->txtPInvNo->setText(QStringLiteral("OS/778"));
        Inv::SetPickerDate(f->txtPInvDate, vb::MakeDate(2024, 5, 8));
    }
    f->txtRemark->setText(QStringLiteral("Urgent"));
    f->txtPkgs->setText(QStringLiteral("3"));
    f->txtCreditDays->setText(QStringLiteral("30"));
    addGoods(f.get(), 10, QStringLiteral("10"), 2);
    addService(f.get(), 1, QStringLiteral("100"));
    // Saving must raise exactly one prompt, the print question, which ScriptedBoxes answers.
    QVERIFY(save(f.get(), boxes));
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Would you like to Print this Voucher ?")});

    // After an add the window is ready for the next invoice with the next number.
    QFETCH(QString, number);
    // replace edits number in place, so SL/0001 is compared as SL/0002 here.
    QCOMPARE(f->txtVNo->text(), number.replace(QStringLiteral("/0001"), QStringLiteral("/0002")));
    number.replace(QStringLiteral("/0002"), QStringLiteral("/0001"));
    // Both grids are back to two rows and the totals cleared, as in a newly opened window.
    QCOMPARE(f->fp->Rows(), 2);
    QCOMPARE(f->fg->Rows(), 2);
    QCOMPARE(Inv::PickerDate(f->txtVDate), date);
    // optPayMode[0] is checked on cash rows, matching PayModeID 1 in the header. The chosen pay
    // mode survives the reset after saving.
    QCOMPARE(f->optPayMode[0]->isChecked(), cash);
    QCOMPARE(f->lbTotalAmt->text(), QString());
    QCOMPARE(f->fs->TextMatrix(Inv::sumTotalQty, 1), QStringLiteral("0"));   // as in a new window

    // Header.
    const auto v = row(QStringLiteral("Select * From Vouchers"));
    // The table holds one voucher, so row() reads it without a condition. The first save takes
    // VoucherID 1 and VoucherNo 1.
    QCOMPARE(v.value("VoucherID"), QStringLiteral("1"));
    QCOMPARE(v.value("VoucherTypeID"), n(vtype));
    QCOMPARE(v.value("AccountID"), n(party));
    QTEST(v.value("InvAccID").toInt(), "invAcc");
    QCOMPARE(v.value("PayModeID"), cash ? QStringLiteral("1") : QStringLiteral("2"));
    QTEST(v.value("TotalAmount"), "total");
    QTEST(v.value("NetAmount"), "net");
    QTEST(v.value("Roundup"), "roundup");
    QTEST(v.value("Total_Taxable"), "taxable");
    QTEST(v.value("Total_CGST"), "cgst");
    QTEST(v.value("Total_SGST"), "cgst");
    QCOMPARE(v.value("Total_IGST"), QStringLiteral("0"));
    // On this intra-state invoice IGST is 0 and the total tax is CGST plus SGST.
    QCOMPARE(C(v.value("Total_Tax")), C(v.value("Total_CGST")) + C(v.value("Total_SGST")));
    QCOMPARE(v.value("IsInterstate"), QStringLiteral("0"));
    QTEST(v.value("InvCatID").toInt(), "category");
    QTEST(v.value("VoucherNoString"), "number");
    QCOMPARE(v.value("VoucherNo"), QStringLiteral("1"));
    // 10 May 2024 falls in the financial year labelled 24-25.
    QCOMPARE(v.value("FinYear"), QStringLiteral("24-25"));
    QCOMPARE(v.value("VoucherDate"), QStringLiteral("2024-05-10 00:00:00"));
    QCOMPARE(v.value("CancelStatus"), QStringLiteral("0"));
    QCOMPARE(v.value("CreatedByID"), QStringLiteral("1"));
    // A new voucher has never been altered, so it stores LastAlteredByID -1 and the 1900-01-01
    // placeholder.
    QCOMPARE(v.value("LastAlteredByID"), QStringLiteral("-1"));
    QCOMPARE(v.value("LastAlteredOn"), QStringLiteral("1900-01-01 00:00:00"));
    QCOMPARE(v.value("CompanyID"), QStringLiteral("1"));
    QCOMPARE(v.value("GodownID"), QStringLiteral("0"));
    QCOMPARE(v.value("ConsigneeID"), QStringLiteral("0"));
    QCOMPARE(v.value("TransporterID"), QStringLiteral("-1"));
    QCOMPARE(v.value("FinThrAccID"), QStringLiteral("-1"));
    QCOMPARE(v.value("isFinance"), QStringLiteral("0"));
    QCOMPARE(v.value("Remarks"), QStringLiteral("Urgent"));
    QCOMPARE(v.value("Pkg"), QStringLiteral("3"));
    QCOMPARE(v.value("CreditDays"), QStringLiteral("30"));
    QCOMPARE(v.value("CashPartyName"), cash ? QStringLiteral("Ravi Kumar") : QString());
    QCOMPARE(v.value("CashPartyMobile"), cash ? QStringLiteral("9876543210") : QString());
    // Credit rows copy the account's GSTNo from Accounts at save time. Cash rows store none.
    QCOMPARE(v.value("Party_GSTNo"), cash ? QString() : text(QStringLiteral("Select GSTNo From Accounts Where AccountID=") + n(party)));
    QCOMPARE(v.value("PInvNo"), vtype == 6 ? QStringLiteral("OS/778") : QString());
    QCOMPARE(v.value("PInvDate"), vtype == 6 ? QStringLiteral("2024-05-08 00:00:00") : QStringLiteral("1900-01-01 00:00:00"));
    // CreatedOn comes from the clock at save time, so it is only checked to be within two minutes
    // of now.
    QVERIFY(vb::FromSqlDateText(v.value("CreatedOn")).secsTo(vb::Now()) < 120);

    // Lines.
    QCOMPARE(count(QStringLiteral("VoucherDetails")), 2);
    const auto g = row(QStringLiteral("Select * From VoucherDetails Where IsService = 0"));
    QCOMPARE(g.value("VoucherID"), QStringLiteral("1"));
    QCOMPARE(g.value("ProductID"), QStringLiteral("10"));
    QCOMPARE(g.value("Qty_Selected"), QStringLiteral("10"));
    QCOMPARE(g.value("Qty_MasterUnit"), QStringLiteral("10"));
    // With UnitRelation 12, 10 master units give 10 / 12 = 0.833…, stored rounded to 0.83
    // alternate units.
    QCOMPARE(g.value("Qty_AltUnit"), QStringLiteral("0.83"));
    QCOMPARE(g.value("SelectedUnitID"), QStringLiteral("2"));
    QCOMPARE(g.value("MasterUnitID"), QStringLiteral("2"));
    QCOMPARE(g.value("AltUnitID"), QStringLiteral("10"));
    QCOMPARE(g.value("UnitRelation"), QStringLiteral("12"));
    QTEST(g.value("MRP_Selected"), "rate");
    QCOMPARE(g.value("MRP_MasterUnit"), QStringLiteral("0"));
    QCOMPARE(g.value("SGSTRate"), QStringLiteral("9"));
    // IGSTRate holds the full 18 % while SGSTRate holds half of it, 9.
    QCOMPARE(g.value("IGSTRate"), QStringLiteral("18"));
    // Even on an intra-state line, the IGST amount is stored as the sum of SGST and CGST.
    QCOMPARE(C(g.value("IGST")), C(g.value("SGST")) + C(g.value("CGST")));
    QCOMPARE(g.value("HSNCode"), QStringLiteral("7318"));
    QCOMPARE(g.value("Description"), QStringLiteral("M8 zinc"));   // the product's, as the pop-up gives it
    const auto s = row(QStringLiteral("Select * From VoucherDetails Where IsService <> 0"));
    // Service lines store the flag as -1, goods lines as 0.
    QCOMPARE(s.value("IsService"), QStringLiteral("-1"));
    QCOMPARE(s.value("ProductID"), QStringLiteral("1"));
    // A service line has no unit: quantity 1, SelectedUnitID 0 and relation 1. Its value of 100 is
    // therefore its rate in every unit, and 100 + 18 tax = 118.
    QCOMPARE(s.value("Qty_Selected"), QStringLiteral("1"));
    QCOMPARE(s.value("Qty_AltUnit"), QStringLiteral("1"));
    QCOMPARE(s.value("SelectedUnitID"), QStringLiteral("0"));
    QCOMPARE(s.value("UnitRelation"), QStringLiteral("1"));
    QCOMPARE(s.value("MRP_Selected"), QStringLiteral("100"));
    QCOMPARE(s.value("MRP_AltUnit"), QStringLiteral("100"));
    QCOMPARE(s.value("TaxableAmount"), QStringLiteral("100"));
    QCOMPARE(s.value("Amount"), QStringLiteral("118"));
    QCOMPARE(s.value("NetRate_MasterUnit"), QStringLiteral("118"));
    QCOMPARE(s.value("IGST"), QStringLiteral("18"));

    // Books.
    const auto t = row(QStringLiteral("Select * From Trans"));
    QCOMPARE(t.value("VoucherID"), QStringLiteral("1"));
    QCOMPARE(t.value("VoucherTypeID"), n(vtype));
    QTEST(t.value("Amount"), "net");
    // Cash invoices store FirstTrans_AccountID 0 rather than the cash account 1.
    QCOMPARE(t.value("FirstTrans_AccountID"), cash ? QStringLiteral("0") : n(party));
    QCOMPARE(t.value("Narration"), QStringLiteral("Urgent"));
    QCOMPARE(t.value("FinYear"), QStringLiteral("24-25"));
    QCOMPARE(t.value("EffectiveDate"), QStringLiteral("2024-05-10 00:00:00"));
    QTEST(t.value("VoucherNoString"), "number");
    QCOMPARE(t.value("LastAlteredByID"), QStringLiteral("-1"));
    QCOMPARE(t.value("TallyStatusID1"), QStringLiteral("0"));
    // Double entry: the DrCrID 1 row's AccountID is the DrCrID 2 row's RevAccID and the reverse,
    // and both rows carry the net amount.
    const auto dr = row(QStringLiteral("Select * From TransDetails Where DrCrID = 1"));
    const auto cr = row(QStringLiteral("Select * From TransDetails Where DrCrID = 2"));
    QTEST(dr.value("AccountID").toInt(), "debit");
    QTEST(dr.value("RevAccID").toInt(), "credit");
    QTEST(cr.value("AccountID").toInt(), "credit");
    QTEST(cr.value("RevAccID").toInt(), "debit");
    QTEST(dr.value("DebitAmount"), "net");
    QTEST(cr.value("CreditAmount"), "net");
    QCOMPARE(dr.value("TransID"), t.value("TransID"));
    QCOMPARE(cr.value("VoucherID"), QStringLiteral("1"));
    QCOMPARE(cr.value("Remarks"), QStringLiteral("Urgent"));
    QCOMPARE(cr.value("ChqDate"), QStringLiteral("1900-01-01 00:00:00"));
    checkBooksBalance();
}

// interstate is -1 where all tax must go to IGST and 0 where it splits into CGST and SGST.
// forceOut selects item data 0 in cboInterstate before saving. gstNo, regType, state and ecom are
// the party details copied onto the header.
void TestInvoicePosting::savedPartySnapshot_data()
{
    QTest::addColumn<int>("vtype");
    QTest::addColumn<int>("party");
    QTest::addColumn<bool>("forceOut");
    QTest::addColumn<int>("interstate");
    QTest::addColumn<QString>("gstNo");
    QTest::addColumn<int>("regType");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("ecom");
    QTest::addColumn<int>("category");
    // On every row with a GSTIN, the expected Party_StateID equals the GSTIN's first two digits.
    QTest::newRow("other state: IGST") << 7 << 101 << false << -1 << "29AAACD2222D1Z2" << 2 << 29 << 0 << 1;
    // An SEZ party with the company's own state code is saved with flag 0 and category 7.
    QTest::newRow("SEZ unit of own state saved within") << 7 << 102 << false << 0 << "27AAACS3333S1Z3" << 3 << 27 << 0 << 7;
    QTest::newRow("e-commerce, GSTIN trimmed") << 7 << 104 << false << 0 << "27AAACK4444K1Z4" << 2 << 27 << -1 << 9;
    // Party 103 has no GSTIN, so regType and state are 0 and the saved flag is whatever the window
    // holds: -1 here, 0 in the next row.
    QTest::newRow("no GSTIN keeps the window's flag") << 7 << 103 << false << -1 << "" << 0 << 0 << 0 << 2;
    QTest::newRow("no GSTIN, window set within") << 7 << 103 << true << 0 << "" << 0 << 0 << 0 << 2;
    QTest::newRow("supplier of other state") << 6 << 111 << false << -1 << "24AAACF6666F1Z6" << 2 << 24 << 0 << 1;
    QTest::newRow("sales return of e-commerce party") << 9 << 104 << false << 0 << "27AAACK4444K1Z4" << 2 << 27 << -1 << 4;
}

void TestInvoicePosting::savedPartySnapshot()
{
    QFETCH(int, vtype); QFETCH(int, party); QFETCH(bool, forceOut); QFETCH(int, interstate);
    ScriptedBoxes boxes;
    auto f = openInvoice(vtype, -1, 1);
    chooseParty(f.get(), party);
    // Setting the combo after choosing the party overrides the flag the party selection put there.
    if (forceOut) { basQeGlobal::SelectComboByItemData(f->cboInterstate, 0); }
    addGoods(f.get(), 11, QStringLiteral("1"), 5);       // 250 or 200 at 28 %
    QVERIFY(save(f.get(), boxes));
    const auto v = row(QStringLiteral("Select * From Vouchers"));
    QTEST(v.value("IsInterstate").toInt(), "interstate");
    QTEST(v.value("Party_GSTNo"), "gstNo");
    QTEST(v.value("Party_RegTypeID").toInt(), "regType");
    QTEST(v.value("Party_StateID").toInt(), "state");
    QTEST(v.value("IsECommerce").toInt(), "ecom");
    QTEST(v.value("InvCatID").toInt(), "category");
    const Currency tax = C(v.value("Total_Tax"));
    QVERIFY(tax > Currency());
    // The tax goes either wholly to IGST or wholly to CGST plus SGST, never to both.
    if (interstate == -1) {
        QCOMPARE(v.value("Total_CGST"), QStringLiteral("0"));
        QCOMPARE(v.value("Total_SGST"), QStringLiteral("0"));
        QCOMPARE(C(v.value("Total_IGST")), tax);
    } else {
        QCOMPARE(v.value("Total_IGST"), QStringLiteral("0"));
        QCOMPARE(C(v.value("Total_CGST")) + C(v.value("Total_SGST")), tax);
    }
    // Every line stores IGST as SGST + CGST whatever the flag.
    const auto d = row(QStringLiteral("Select * From VoucherDetails"));
    QCOMPARE(C(d.value("IGST")), C(d.value("SGST")) + C(d.value("CGST")));
    // The line's own IsInterstate stays 0 even when the header stores -1.
    QCOMPARE(d.value("IsInterstate"), QStringLiteral("0"));
}

// The apostrophes in the stored texts come back exactly as typed, not doubled, including the two
// in "6'' bolt".
void TestInvoicePosting::textsCleanedOnce()
{
    ScriptedBoxes boxes;
    auto f = openInvoice(7, -1, 1);
    // Leading and trailing spaces are dropped from the cash party's name.
    chooseCash(f.get(), QStringLiteral(" D'Souza "));
    f->txtRemark->setText(QStringLiteral("Ramesh's order; 5% off"));
    // The tab is removed from the challan number rather than kept or turned into a space: "CH\t1"
    // is stored as "CH1".
    f->txtChalanNo->setText(QStringLiteral("CH\t1"));
    addGoods(f.get(), 10, QStringLiteral("1"), 2, QStringLiteral("6'' bolt"));
    // 99 x's followed by an apostrophe put the apostrophe at the 100th character, right at the
    // cut.
    const QString longDesc = QString(99, QLatin1Char('x')) + QStringLiteral("'abc");
    addGoods(f.get(), 11, QStringLiteral("1"), 5, longDesc);
    QVERIFY(save(f.get(), boxes));
    QCOMPARE(text(QStringLiteral("Select CashPartyName From Vouchers")), QStringLiteral("D'Souza"));
    QCOMPARE(text(QStringLiteral("Select Remarks From Vouchers")), QStringLiteral("Ramesh's order; 5% off"));
    QCOMPARE(text(QStringLiteral("Select Narration From Trans")), QStringLiteral("Ramesh's order; 5% off"));
    QCOMPARE(text(QStringLiteral("Select ChallanNo From Vouchers")), QStringLiteral("CH1"));
    QCOMPARE(text(QStringLiteral("Select Description From VoucherDetails Where ProductID=10")), QStringLiteral("6'' bolt"));
    // Cut at 100 characters without leaving half of a doubled apostrophe.
    QCOMPARE(text(QStringLiteral("Select Description From VoucherDetails Where ProductID=11")), QString(99, QLatin1Char('x')));
}

void TestInvoicePosting::editReplacesLines()
{
    const QDateTime date = vb::MakeDate(2024, 7, 1);
    ScriptedBoxes boxes;
    {
        auto f = openInvoice(7, -1, 1, date);
        chooseParty(f.get(), 100);
        addGoods(f.get(), 10, QStringLiteral("1"), 2);
        addGoods(f.get(), 11, QStringLiteral("1"), 5);
        addGoods(f.get(), 10, QStringLiteral("2"), 10);
        QVERIFY(save(f.get(), boxes));
    }
    // TallyStatusID1 is set to 1 outside the window, so its return to 0 after the edit shows that
    // the edit rewrote the Trans row.
    exec({QStringLiteral("Update Trans Set TallyStatusID1 = 1")});
    // CreatedOn and the highest detail keys are kept, to prove the edit keeps the creation stamp
    // and writes its lines as new rows with higher keys.
    const QString createdOn = row(QStringLiteral("Select CreatedOn From Vouchers")).value(QStringLiteral("CreatedOn"));
    const QStringList oldKeys = {text(QStringLiteral("Select Min(VoucherDetailID) From VoucherDetails")),
                                 text(QStringLiteral("Select Max(VoucherDetailID) From VoucherDetails"))};
    const QString oldTD = text(QStringLiteral("Select Max(TransDetailID) From TransDetails"));
    const int vid = 1;

    // CurUserID is the editing user, read back later as LastAlteredByID 1.
    CurUserID = 1;
    auto f = openInvoice(7, vid, 2);
    QCOMPARE(f->lbHeader->text(), QStringLiteral("Edit Sales"));
    QVERIFY(!f->cmdSave->isHidden());
    // Grid row 0 is fixed, lines sit in rows 1 to 3, and the entry row 4 is numbered 4.
    QCOMPARE(f->fp->Rows(), 5);   // three lines and the entry row
    QCOMPARE(f->fp->TextMatrix(4, 0), QStringLiteral("4"));
    // Row 2 is the second line, product 11, which is checked below to be gone from VoucherDetails.
    f->fp->setRow(2);
    f->cmdDelRow->click();
    f->txtRemark->setText(QStringLiteral("Paint returned"));
    boxes.clear();
    // vbNo answers the print question, after which the edit window closes.
    boxes.queueButton(vb::vbNo);
    f->cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Would you like to Print this Voucher ?")});
    QCOMPARE(f->result(), int(QDialog::Rejected));   // closed as with Close

    QCOMPARE(count(QStringLiteral("Vouchers")), 1);
    QCOMPARE(count(QStringLiteral("VoucherDetails")), 2);
    QCOMPARE(count(QStringLiteral("VoucherDetails"), QStringLiteral("ProductID=11")), 0);
    // The surviving lines are new rows.
    QVERIFY(text(QStringLiteral("Select Min(VoucherDetailID) From VoucherDetails")).toInt() > oldKeys[1].toInt());
    // The posting detail rows are also deleted and reinserted, not updated.
    QVERIFY(text(QStringLiteral("Select Min(TransDetailID) From TransDetails")).toInt() > oldTD.toInt());
    QCOMPARE(count(QStringLiteral("TransDetails")), 2);
    const auto v = row(QStringLiteral("Select * From Vouchers"));
    QCOMPARE(v.value("VoucherID"), QStringLiteral("1"));
    QCOMPARE(v.value("VoucherNoString"), QStringLiteral("SL/0001"));
    QCOMPARE(v.value("CreatedOn"), createdOn);
    QCOMPARE(v.value("CreatedByID"), QStringLiteral("1"));
    QCOMPARE(v.value("LastAlteredByID"), QStringLiteral("1"));
    QVERIFY(v.value("LastAlteredOn") != QLatin1String("1900-01-01 00:00:00"));
    QCOMPARE(v.value("Remarks"), QStringLiteral("Paint returned"));
    QCOMPARE(v.value("TotalAmount"), QStringLiteral("295"));   // 11.80 + 283.20
    QCOMPARE(v.value("NetAmount"), QStringLiteral("295"));
    const auto t = row(QStringLiteral("Select * From Trans"));
    QCOMPARE(t.value("TallyStatusID1"), QStringLiteral("0"));
    QCOMPARE(t.value("Amount"), QStringLiteral("295"));
    QCOMPARE(t.value("LastAlteredByID"), QStringLiteral("1"));
    QCOMPARE(t.value("CancelStatus"), QStringLiteral("0"));
    checkBooksBalance();

    // A date moved into another year keeps the number under the new year's label.
    auto e = openInvoice(7, vid, 2);
    Inv::SetPickerDate(e->txtVDate, vb::MakeDate(2025, 4, 2));
    // SetNextInvoiceNo is called after the date change, and an edited voucher still keeps its
    // number.
    e->SetNextInvoiceNo();
    QCOMPARE(e->txtVNo->text(), QStringLiteral("SL/0001"));
    boxes.queueButton(vb::vbNo);
    e->cmdSave->click();
    // FinYear and VoucherNoString are joined with SQLite's || so both are checked in one value.
    QCOMPARE(text(QStringLiteral("Select FinYear || ' ' || VoucherNoString From Vouchers")), QStringLiteral("25-26 SL/0001"));
}

void TestInvoicePosting::editOfMissingRows()
{
    // saveSimple is a fixture helper that returns the new VoucherID, or a value of 0 or less on
    // failure.
    const int id = saveSimple(7, false, vb::MakeDate(2024, 5, 10));
    QVERIFY(id > 0);
    ScriptedBoxes boxes;
    {
        auto f = openInvoice(7, id, 2);
        // The postings are deleted after the window has loaded, so the save finds the voucher but
        // not its Trans rows.
        exec({QStringLiteral("Delete From TransDetails"), QStringLiteral("Delete From Trans")});
        f->cmdSave->click();
        QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Unable To Extract Transaction Data")});
        QCOMPARE(count(QStringLiteral("VoucherDetails")), 2);   // nothing of the edit was written
        // QDialog::Rejected is 0, so the window is either still showing or was closed without
        // being accepted.
        QVERIFY(f->isVisible() || f->result() == 0);
    }
    boxes.clear();
    auto f = openInvoice(7, id, 2);
    // This case removes the voucher itself, which raises a different message from a missing Trans
    // row.
    exec({QStringLiteral("Delete From VoucherDetails"), QStringLiteral("Delete From Vouchers")});
    f->cmdSave->click();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Can Not Extract Voucher Data")});
}

void TestInvoicePosting::failedTransactionLeavesNothing_data()
{
    // edit chooses between editing a saved voucher and adding a new one. failure "product" deletes
    // product 11 after its line is entered, and "trigger" makes the database abort every credit
    // posting insert.
    QTest::addColumn<bool>("edit");
    QTest::addColumn<QString>("failure");
    QTest::newRow("add, product gone before the line insert") << false << "product";
    QTest::newRow("add, last posting line refused") << false << "trigger";
    QTest::newRow("edit, product gone") << true << "product";
    QTest::newRow("edit, last posting line refused") << true << "trigger";
}

void TestInvoicePosting::failedTransactionLeavesNothing()
{
    QFETCH(bool, edit);
    QFETCH(QString, failure);
    int id = -1;
    QString before;
    // The snapshot records the row counts of the four tables plus each voucher's remarks and total
    // and each line's product and key. An edit rolled back in full must reproduce the same text,
    // keys included.
    auto snapshot = [] {
        QStringList s;
        for (const char *t : {"Vouchers", "VoucherDetails", "Trans", "TransDetails"}) {
            s << QString::fromLatin1(t) + QLatin1Char(':') + n(count(QString::fromLatin1(t)));
        }
        s << text(QStringLiteral("Select Group_Concat(Remarks || TotalAmount) From Vouchers"));
        s << text(QStringLiteral("Select Group_Concat(ProductID || '/' || VoucherDetailID) From VoucherDetails"));
        return s.join(QLatin1Char(' '));
    };
    if (edit) {
        id = saveSimple(7, false, vb::MakeDate(2024, 5, 10));
        QVERIFY(id > 0);
        before = snapshot();
    }
    ScriptedBoxes boxes;
    auto f = edit ? openInvoice(7, id, 2) : openInvoice(7, -1, 1, vb::MakeDate(2024, 5, 10));
    if (!edit) { chooseParty(f.get(), 100); }
    addGoods(f.get(), 11, QStringLiteral("1"), 5);
    f->txtRemark->setText(QStringLiteral("changed"));
    if (failure == QLatin1String("product")) {
        exec({QStringLiteral("Delete From Products Where ProductID = 11")});
    } else {
        // RAISE(ABORT) in a BEFORE INSERT trigger fails each DrCrID 2 insert, so the save breaks
        // after the earlier rows were written inside the transaction.
        exec({QStringLiteral("Create Trigger refuse_credit Before Insert On TransDetails When New.DrCrID = 2 "
                             "Begin Select Raise(Abort, 'refused'); End")});
    }
    f->cmdSave->click();
    // The save shows one error and no print question.
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Error While Saving Data")});
    if (edit) {
        QCOMPARE(snapshot(), before);
        // The Save button stays shown, so the edit can be tried again.
        QVERIFY(!f->cmdSave->isHidden());
    } else {
        QCOMPARE(count(QStringLiteral("Vouchers")), 0);
        QCOMPARE(count(QStringLiteral("VoucherDetails")), 0);
        QCOMPARE(count(QStringLiteral("Trans")), 0);
        QCOMPARE(count(QStringLiteral("TransDetails")), 0);
    }
    // The entry stays for another try.
    QCOMPARE(f->fp->TextMatrix(f->fp->Rows() - 2, Inv::gProductName), QStringLiteral("Paint Can"));
    QCOMPARE(f->txtRemark->text(), QStringLiteral("changed"));
}

// ---- totals, posting and stored lines agree ----

// The rows of one invoice, each "kind:product:value": "g" a goods line of that many pieces,
// "gdel" the same deleted again, "s" a service line of that taxable value (product 0: no
// service head chosen).
void TestInvoicePosting::everyRowKindAgrees_data()
{
    // stored is the expected number of VoucherDetails rows. refusal is the one message expected
    // first, or empty when the save should go through.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("goods") << QStringList{"g:10:2"} << 1 << "";
    // The deleted line is not stored, leaving 1.
    QTest::newRow("deleted goods") << QStringList{"g:10:2", "gdel:11:1"} << 1 << "";
    QTest::newRow("service") << QStringList{"g:10:1", "s:1:100"} << 2 << "";
    // Only a service line and no goods, so the missing-products question is asked and answered
    // Yes.
    QTest::newRow("zero-rated service") << QStringList{"s:12:500"} << 1 << "";
    // A value to the paisa is the line's and the total's figure (a third decimal is refused as
    // it is typed: figuresOnlyInFigureCells).
    QTest::newRow("service value to the paisa") << QStringList{"g:10:1", "s:1:100.57"} << 2 << "";
    // A service head with a value of 0 is not stored, so only the goods line remains.
    QTest::newRow("service head without value") << QStringList{"g:10:1", "s:1:0"} << 1 << "";
    // One headless value refuses the whole save. "Row 2" counts service rows, not grid rows.
    QTest::newRow("service value without head") << QStringList{"g:10:1", "s:1:100", "s:0:250"} << 0
                                                 << "Select Service Head In Service Row 2";
    QTest::newRow("only a headless service value") << QStringList{"s:0:250"} << 0 << "Select Service Head In Service Row 1";
}

void TestInvoicePosting::everyRowKindAgrees()
{
    QFETCH(QStringList, rows);
    QFETCH(int, stored);
    QFETCH(QString, refusal);
    ScriptedBoxes boxes;
    auto f = openInvoice(7, -1, 1, vb::MakeDate(2024, 8, 1));
    chooseParty(f.get(), 100);
    // A three-decimal discount on the whole invoice makes net differ from total, which exercises
    // rounding.
    f->txtDiscount->setText(QStringLiteral("0.255"));
    int headless = 0;
    for (const QString &r : rows) {
        const QStringList p = r.split(QLatin1Char(':'));
        // Both "g" and "gdel" start with 'g'. Product 10 is entered with 2 as the last argument
        // and every other product with 5.
        if (p[0].startsWith(QLatin1Char('g'))) {
            addGoods(f.get(), p[1].toInt(), p[2], p[1] == QLatin1String("10") ? 2 : 5);
            if (p[0] == QLatin1String("gdel")) {
                // Rows() - 2 selects the line just added, above the entry row, before deleting it.
                f->fp->setRow(f->fp->Rows() - 2);
                f->cmdDelRow->click();
            }
        } else if (p[1] == QLatin1String("0")) {
            // The value is typed into the last row of fg, the entry row, without a head, and that
            // row is remembered for the refusal checks.
            const int row = f->fg->Rows() - 1;
            headless = row;
            QVERIFY(f->fg->EditCellText(row, Inv::sTaxableService, p[2]));
        } else {
            addService(f.get(), p[1].toInt(), p[2]);
        }
    }
    // The window's totals are read before saving and later compared with every stored figure.
    const QString total = f->lbTotalAmt->text();
    const QString net = f->lbNetAmt->text();
    boxes.queueButton(vb::vbYes);   // "Missing Invoice Product Details. Sure To Proceed ?" where asked
    boxes.queueButton(vb::vbNo);    // no print
    f->cmdSave->click();
    if (!refusal.isEmpty()) {
        // Refused before anything else is asked, with nothing written and every entry kept.
        QCOMPARE(boxes.prompts(), QStringList{refusal});
        for (const char *t : {"Vouchers", "VoucherDetails", "Trans", "TransDetails"}) { QCOMPARE(count(QLatin1String(t)), 0); }
        QCOMPARE(f->lbTotalAmt->text(), total);
        // The refused value stays in its cell, and the cursor is moved to the service head column
        // of that row.
        QCOMPARE(f->fg->TextMatrix(headless, Inv::sTaxableService), rows.last().section(QLatin1Char(':'), 2));
        QCOMPARE(f->fg->Row(), headless);
        QCOMPARE(f->fg->Col(), int(Inv::sServiceHead));
        // With a head chosen (a zero-rated one, so the figures stay) the same entry saves.
        QVERIFY(f->fg->EditCellText(headless, Inv::sServiceHead, QStringLiteral("12")));
        QCOMPARE(f->lbTotalAmt->text(), total);
        boxes.clear();
        // The queue was cleared, so an entry without goods needs a fresh Yes for the
        // missing-products question.
        if (rows.filter(QStringLiteral("g:")).isEmpty()) { boxes.queueButton(vb::vbYes); }   // no goods: go on
        QVERIFY(save(f.get(), boxes));
        // Once the head is chosen every entered row is stored, so stored becomes the number of
        // rows.
        stored = rows.size();
    } else {
        QVERIFY(boxes.prompts().contains(QStringLiteral("Would you like to Print this Voucher ?")));
    }
    QCOMPARE(count(QStringLiteral("VoucherDetails")), stored);
    if (rows.contains(QStringLiteral("s:1:100.565"))) {
        QCOMPARE(money(QStringLiteral("Select TaxableAmount From VoucherDetails Where IsService <> 0")), C(QStringLiteral("100.56")));
    }
    // The window's total is the header's, the lines' and, after the discount, the books'.
    QCOMPARE(money(QStringLiteral("Select TotalAmount From Vouchers")), C(total));
    QCOMPARE(money(QStringLiteral("Select Sum(Amount) From VoucherDetails")), C(total));
    QCOMPARE(money(QStringLiteral("Select NetAmount From Vouchers")), C(net));
    QCOMPARE(money(QStringLiteral("Select Amount From Trans")), C(net));
    QCOMPARE(money(QStringLiteral("Select Total_CGST + Total_SGST + Total_Cess From Vouchers")),
             money(QStringLiteral("Select Sum(SGST + CGST + Cess) From VoucherDetails")));
    QCOMPARE(money(QStringLiteral("Select Total_Taxable From Vouchers")),
             money(QStringLiteral("Select Total(TaxableAmount) From VoucherDetails Where IsService = 0")));
    checkBooksBalance();
    // Reopened, the invoice shows the same figures.
    auto v = openInvoice(7, 1, 3);
    QCOMPARE(v->lbTotalAmt->text(), total);
    QCOMPARE(v->lbNetAmt->text(), net);
}

// A line given free (its amount 0.00 after the discount) is a line of the invoice: it is stored
// with its quantity, the goods leave the stock, and the books carry the paid lines' amount.
void TestInvoicePosting::freeLineIsStored_data()
{
    // disPct is typed into the free line's discount cell. discount is the ProdDiscount that must
    // be stored for it.
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("disPct");
    QTest::addColumn<QString>("discount");   // the free line's discount: its whole value
    // 10 pieces at 10 are 100, and 100 % off gives a stored discount of 100.
    QTest::newRow("100 %") << "10" << "100" << "100";
    // 1 piece at 10 with 99.99 % off is 9.999 off, leaving 0.001, which shows as 0.00. The stored
    // discount is then the whole 10.
    QTest::newRow("so near 100 % that nothing is left") << "1" << "99.99" << "10";
}

void TestInvoicePosting::freeLineIsStored()
{
    QFETCH(QString, qty);
    QFETCH(QString, disPct);
    ScriptedBoxes boxes;
    auto f = openInvoice(7, -1, 1, vb::MakeDate(2024, 5, 10));
    chooseParty(f.get(), 100);
    addGoods(f.get(), 10, qty, 2);
    // Row 1 is the first line, and its discount is typed before the second line is added.
    QVERIFY(f->fp->EditCellText(1, Inv::gDisPct, disPct));
    addGoods(f.get(), 11, QStringLiteral("2"), 5);
    // CalculateInvoice is called directly so the line amounts and labels are recomputed before
    // they are read.
    f->CalculateInvoice();
    QCOMPARE(C(f->fp->TextMatrix(1, Inv::gAmount)), Currency());
    const QString net = f->lbNetAmt->text();
    QVERIFY(save(f.get(), boxes));

    QCOMPARE(count(QStringLiteral("VoucherDetails")), 2);
    const auto free = row(QStringLiteral("Select * From VoucherDetails Where ProductID = 10"));
    QCOMPARE(free.value("Qty_Selected"), qty);
    QCOMPARE(free.value("Qty_MasterUnit"), qty);
    QCOMPARE(free.value("MRP_Selected"), QStringLiteral("10"));
    QCOMPARE(free.value("ProdDiscRate"), disPct);
    QTEST(free.value("ProdDiscount"), "discount");
    for (const char *zero : {"TaxableAmount", "SGST", "CGST", "IGST", "NetRate_Selected", "Amount"}) {
        QCOMPARE(free.value(zero), QStringLiteral("0"));
    }
    // The paid line of product 11 carries the whole net of 640.
    QCOMPARE(row(QStringLiteral("Select Amount From VoucherDetails Where ProductID = 11")).value("Amount"), QStringLiteral("640"));
    // Both lines leave the stock.
    QCOMPARE(text(QStringLiteral("Select Sales From qry_Stock_OverAll Where ProductID = 10")), qty);
    QCOMPARE(text(QStringLiteral("Select Sales From qry_Stock_OverAll Where ProductID = 11")), QStringLiteral("2"));
    // The books carry the invoice's amount, the paid line's.
    QCOMPARE(C(row(QStringLiteral("Select Amount From Trans")).value("Amount")), C(net));
    QCOMPARE(C(net), C(QStringLiteral("640")));
    checkBooksBalance();

    // Opened again, the free line is there as saved.
    auto again = openInvoice(7, 1, 2);
    QCOMPARE(again->fp->TextMatrix(1, Inv::gProdID), QStringLiteral("10"));
    QCOMPARE(C(again->fp->TextMatrix(1, Inv::gQty)), C(qty));
    QCOMPARE(C(again->fp->TextMatrix(1, Inv::gAmount)), Currency());
}

QTEST_MAIN(TestInvoicePosting)
#include "tst_invoiceposting.moc"
#include "moc_InvoiceWindowFixture.cpp"
