// Stored invoices in the invoice window: each type loaded, a cancelled invoice, numbering across
// the year end, a long invoice, the whole road through the opener, an open and save that
// changes nothing, and a save that writes over a live invoice only.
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

namespace {

// A cell as a figure: a loaded invoice shows 0 where a new entry left a cell empty.
QString cellText(const QeFlexGrid *g, int r, int c)
{
    // TextMatrix gives the cell's raw text. An empty cell becomes "0", so a row captured while the
    // invoice is still being entered compares equal to the same row read back after reloading,
    // where a blank figure shows as zero.
    const QString t = g->TextMatrix(r, c);
    return t.isEmpty() ? QStringLiteral("0") : t;
}
} // namespace

// Several slots reopen voucher id 1 and expect its number to end in /0001, so each slot relies on
// starting with no vouchers of its own type already stored.
class TestInvoiceStored : public InvoiceWindowFixture {
    Q_OBJECT
private slots:
    void loadEachType_data();
    void loadEachType();
    void cancelledInvoice();
    void numberingAcrossYearEnd();
    void longInvoice();
    void endToEnd();
    void openAndSaveChangesNothing_data();
    void openAndSaveChangesNothing();
    void savedOverOnlyWhenLive_data();
    void savedOverOnlyWhenLive();
};

// ---- loading ----

void TestInvoiceStored::loadEachType_data()
{
    // Each of the four voucher types 6 to 9 gets two rows, one credit and one cash, so
    // loadEachType runs eight times.
    QTest::addColumn<int>("vtype");
    QTest::addColumn<bool>("cash");
    for (int t : {6, 7, 8, 9}) {
        QTest::newRow(qPrintable(QStringLiteral("type %1 credit").arg(t))) << t << false;
        QTest::newRow(qPrintable(QStringLiteral("type %1 cash").arg(t))) << t << true;
    }
}

void TestInvoiceStored::loadEachType()
{
    QFETCH(int, vtype);
    QFETCH(bool, cash);
    // The date is fixed and kept, so that PickerDate on the reloaded window can be compared
    // against it exactly.
    const QDateTime date = vb::MakeDate(2024, 8, 20);
    ScriptedBoxes boxes;
    // These lists hold what the window showed before saving. The same cells are read again after
    // each reload and compared list for list.
    QStringList goods, services, summary;
    QString total, net, roundup;
    {
        // Id -1 with mode 1 opens a new invoice dated as given. The inner block ends this window's
        // lifetime before the stored invoice is reopened below.
        auto f = openInvoice(vtype, -1, 1, date);
        if (cash) {
            chooseCash(f.get(), QStringLiteral("Ravi Kumar"));
            f->txtWCAdd->setText(QStringLiteral("Station Road"));
        } else {
            // Types 7 and 9 use party 101 and types 6 and 8 use party 111. The reload checks the
            // same choice.
            chooseParty(f.get(), vtype == 7 || vtype == 9 ? 101 : 111);
        }
        // Only type 6 fills PInvNo and its date, so only type 6 checks them back after the reload.
        if (vtype == 6) {
            f->txtPInvNo->setText(QStringLiteral("FM-12"));
            Inv::SetPickerDate(f->txtPInvDate, vb::MakeDate(2024, 8, 18));
        }
        // A finance company is chosen only for a type 7 credit invoice, and only that case checks
        // it after reloading.
        if (vtype == 7 && !cash) {
            f->chkIsFinance->setChecked(true);
            basQeGlobal::SelectComboByItemData(f->cboFinComp, 130);
        }
        addGoods(f.get(), 10, QStringLiteral("2"), 10, QStringLiteral("Boxed"));
        addGoods(f.get(), 11, QStringLiteral("3"), 5);
        // Goods row 2 gets a 2.5 percent line discount through the cell editor. This puts a
        // per-line discount into the captured goods cells that must survive the round trip.
        QVERIFY(f->fp->EditCellText(2, Inv::gDisPct, QStringLiteral("2.5")));
        addService(f.get(), 2, QStringLiteral("75.5"));
        // "3.3" is typed here. The reload shows "3.30", so the stored discount comes back
        // formatted to two decimals.
        f->txtDiscount->setText(QStringLiteral("3.3"));
        f->txtVehNo->setText(QStringLiteral("MH12AB1234"));
        f->txtPkgs->setText(QStringLiteral("4"));
        basQeGlobal::SelectComboByItemData(f->cboTransporter, 120);
        // Rows 1 and 2 are the two goods lines. The detail id column is left out because the save
        // is what fills it, so its value differs; it is checked separately after the reload.
        for (int r = 1; r <= 2; ++r) {
            for (int c = 0; c < Inv::GoodsColCount; ++c) {
                if (c != Inv::gDetailID) { goods << cellText(f->fp, r, c); }
            }
        }
        for (int c = 0; c < Inv::ServiceColCount; ++c) { services << cellText(f->fg, 1, c); }
        // Summary rows 1 to 7, column 1, are captured as text exactly as displayed.
        for (int r = 1; r < 8; ++r) { summary << f->fs->TextMatrix(r, 1); }
        total = f->lbTotalAmt->text();
        net = f->lbNetAmt->text();
        roundup = f->lbRoundup->text();
        // Any question the save raises is answered by boxes. The save must report success, or
        // nothing is stored to reload.
        QVERIFY(save(f.get(), boxes));
    }
    // The same stored invoice is loaded twice, first for viewing (mode 3) and then for editing
    // (mode 2). Both modes must show identical figures.
    for (int mode : {3, 2}) {
        boxes.clear();
        auto f = openInvoice(vtype, 1, mode);
        // Opening a live stored voucher raises no message box in either mode.
        QCOMPARE(boxes.prompts(), QStringList());
        QCOMPARE(f->lbHeader->text(), (mode == 3 ? QStringLiteral("View ") : QStringLiteral("Edit ")) + f->ThisVTypeName);
        QCOMPARE(f->cmdSave->isHidden(), mode == 3);
        // This is the first number in the type's series: the prefix plus "/0001". The Tag property
        // keeps only the numeric part, "1".
        QCOMPARE(f->txtVNo->text(), f->ThisVPrefix + QStringLiteral("/0001"));
        QCOMPARE(f->txtVNo->property("Tag").toString(), QStringLiteral("1"));
        QCOMPARE(Inv::PickerDate(f->txtVDate), date);
        // The first pay-mode option is checked, and frAcc[0] is visible, exactly when the invoice
        // was saved as cash.
        QCOMPARE(f->optPayMode[0]->isChecked(), cash);
        QCOMPARE(f->frAcc[0]->isHidden(), !cash);
        if (cash) {
            QCOMPARE(f->txtWCName->text(), QStringLiteral("Ravi Kumar"));
            QCOMPARE(f->txtWCAdd->text(), QStringLiteral("Station Road"));
            // A cash invoice comes back with cash ledger 1 and no party selected, even though none
            // was chosen explicitly above.
            QCOMPARE(basQeGlobal::GetComboItemData(f->cboCashLgr), 1);
            QCOMPARE(f->cboPartyName->currentIndex(), -1);
        } else {
            QCOMPARE(basQeGlobal::GetComboItemData(f->cboPartyName), vtype == 7 || vtype == 9 ? 101 : 111);
            QCOMPARE(f->txtWCName->text(), QString());
            // Both parties used here, 101 and 111, load as "Out of State". The cash case does not
            // check this.
            QCOMPARE(f->cboInterstate->currentText(), QStringLiteral("Out of State"));
        }
        QCOMPARE(f->lbAdd1->text(), QString());   // until the party combo is left once
        QCOMPARE(f->txtVehNo->text(), QStringLiteral("MH12AB1234"));
        QCOMPARE(f->txtPkgs->text(), QStringLiteral("4"));
        // No credit days were entered, and the field reloads as "0" rather than empty.
        QCOMPARE(f->txtCreditDays->text(), QStringLiteral("0"));
        QCOMPARE(basQeGlobal::GetComboItemData(f->cboTransporter), 120);
        QCOMPARE(f->txtDiscount->text(), QStringLiteral("3.30"));
        if (vtype == 6) {
            QCOMPARE(f->txtPInvNo->text(), QStringLiteral("FM-12"));
            QCOMPARE(Inv::PickerDate(f->txtPInvDate), vb::MakeDate(2024, 8, 18));
        }
        if (vtype == 7 && !cash) {
            QVERIFY(f->chkIsFinance->isChecked());
            QCOMPARE(basQeGlobal::GetComboItemData(f->cboFinComp), 130);
        }
        // The creator shows "Admin". Last-altered shows "Admin On " followed by a time, which is
        // not compared.
        QCOMPARE(f->lbCreateBy->text(), QStringLiteral("Admin"));
        QVERIFY(f->lbLastAlter->text().startsWith(QLatin1String("Admin On ")));
        QStringList g2, s2, sum2;
        for (int r = 1; r <= 2; ++r) {
            for (int c = 0; c < Inv::GoodsColCount; ++c) {
                if (c != Inv::gDetailID) { g2 << cellText(f->fp, r, c); }
            }
        }
        for (int c = 0; c < Inv::ServiceColCount; ++c) { s2 << cellText(f->fg, 1, c); }
        for (int r = 1; r < 8; ++r) { sum2 << f->fs->TextMatrix(r, 1); }
        QCOMPARE(g2, goods);
        QCOMPARE(s2, services);
        QCOMPARE(sum2, summary);
        QCOMPARE(f->lbTotalAmt->text(), total);
        QCOMPARE(f->lbNetAmt->text(), net);
        QCOMPARE(f->lbRoundup->text(), roundup);
        // The save filled the detail id of the first goods line, and the reload brings it back.
        QVERIFY(!f->fp->TextMatrix(1, Inv::gDetailID).isEmpty());
        // Edit mode adds an entry row after the lines; view mode none.
        QCOMPARE(f->fp->Rows(), mode == 2 ? 4 : 3);
        // There is one service line. View mode has 2 rows and edit mode 3, following the same
        // entry-row rule as the goods grid.
        QCOMPARE(f->fg->Rows(), mode == 2 ? 3 : 2);
        if (mode == 3) {
            // Leaving the party combo fills the address.
            if (!cash) {
                // Calling UpdatePartyInfo directly fills the address without focus events. Only
                // the credit case checks this, since a cash invoice has no party.
                f->UpdatePartyInfo();
                QVERIFY(!f->lbAdd1->text().isEmpty());
            }
        }
    }
    // Another voucher type with the same id is not found.
    boxes.clear();
    // Voucher id 1 exists only under vtype. Opening it under another type (6 when vtype is 7,
    // otherwise 7) must report "No Such Voucher Found", hide Save and leave the number blank.
    auto other = openInvoice(vtype == 7 ? 6 : 7, 1, 2);
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("No Such Voucher Found")});
    QVERIFY(other->cmdSave->isHidden());
    QCOMPARE(other->txtVNo->text(), QString());
}

void TestInvoiceStored::cancelledInvoice()
{
    // saveSimple returns the stored voucher's id. A positive value means the save went through.
    const int id = saveSimple(7, false, vb::MakeDate(2024, 5, 10));
    QVERIFY(id > 0);
    // The list window's cancel.
    exec({QStringLiteral("Update Vouchers Set CancelStatus=-1  Where VoucherTypeID=7 and VoucherID=") + n(id),
          QStringLiteral("Update Trans Set CancelStatus=-1  Where VoucherTypeID=7 and VoucherID=") + n(id)});
    ScriptedBoxes boxes;
    {
        // Edit mode on a cancelled voucher shows the cancelled message once and hides Save. The
        // lines are still loaded, so the first product name is present.
        auto f = openInvoice(7, id, 2);
        QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Cant Edit, As This is a Cancelled Voucher")});
        QVERIFY(f->cmdSave->isHidden());
        QCOMPARE(f->fp->TextMatrix(1, Inv::gProductName), QStringLiteral("Steel Bolt"));   // loaded all the same
    }
    boxes.clear();
    {
        // View mode on the same cancelled voucher shows no message. The total 236.00 is the figure
        // saveSimple stored.
        auto f = openInvoice(7, id, 3);
        QCOMPARE(boxes.prompts(), QStringList());
        QCOMPARE(f->lbTotalAmt->text(), QStringLiteral("236.00"));
    }
    // The cancelled last number is given again.
    auto f = openInvoice(7, -1, 1, vb::MakeDate(2024, 5, 11));
    QCOMPARE(f->txtVNo->text(), QStringLiteral("SL/0001"));
}

void TestInvoiceStored::numberingAcrossYearEnd()
{
    ScriptedBoxes boxes;
    // 31 March 2024 belongs to the 23-24 year, as the FinYear query below shows, and that series
    // has no vouchers yet.
    auto f = openInvoice(7, -1, 1, vb::MakeDate(2024, 3, 31));
    QCOMPARE(f->txtVNo->text(), QStringLiteral("SL/0001"));
    chooseParty(f.get(), 100);
    addGoods(f.get(), 10, QStringLiteral("1"), 2);
    QVERIFY(save(f.get(), boxes));
    // After a new invoice is saved, the window stays open for the next one. It already shows
    // SL/0002, with Tag "2".
    QCOMPARE(f->txtVNo->text(), QStringLiteral("SL/0002"));
    QCOMPARE(f->txtVNo->property("Tag").toString(), QStringLiteral("2"));

    // Leaving the date box renumbers in the new year's series.
    f->show();
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    f->txtVDate->setFocus();
    QApplication::processEvents();
    // 1 April 2024 starts the 24-25 year, which is still empty. Moving focus to the remark box
    // therefore renumbers to SL/0001.
    Inv::SetPickerDate(f->txtVDate, vb::MakeDate(2024, 4, 1));
    f->txtRemark->setFocus();
    QApplication::processEvents();
    QCOMPARE(f->txtVNo->text(), QStringLiteral("SL/0001"));
    chooseParty(f.get(), 100);
    addGoods(f.get(), 10, QStringLiteral("1"), 2);
    QVERIFY(save(f.get(), boxes));
    // Back to 31 March: the old series' next number.
    Inv::SetPickerDate(f->txtVDate, vb::MakeDate(2024, 3, 31));
    // No focus change happens here, so SetNextInvoiceNo is called directly. The 23-24 series holds
    // one voucher, so its next number is SL/0002.
    f->SetNextInvoiceNo();
    QCOMPARE(f->txtVNo->text(), QStringLiteral("SL/0002"));
    // A date changed without leaving the box is renumbered by the save itself.
    chooseParty(f.get(), 100);
    addGoods(f.get(), 10, QStringLiteral("1"), 2);
    // The box still shows SL/0002 from 23-24 when the date moves to 2 April. The save renumbers
    // within 24-25, where SL/0001 is taken, so it also stores SL/0002, but in the new year.
    Inv::SetPickerDate(f->txtVDate, vb::MakeDate(2024, 4, 2));
    QVERIFY(save(f.get(), boxes));
    f->close();
    // Ordered by VoucherID, the third voucher saved is 24-25 SL/0002, not 23-24 SL/0002. This
    // proves the save used the date's year rather than the number on screen.
    QCOMPARE(text(QStringLiteral("Select Group_Concat(FinYear || ' ' || VoucherNoString, ', ') From (Select * From Vouchers Order By VoucherID)")),
             QStringLiteral("23-24 SL/0001, 24-25 SL/0001, 24-25 SL/0002"));
    // Trans keeps only the numeric part of each voucher number, in save order: 1, 1, 2.
    QCOMPARE(text(QStringLiteral("Select Group_Concat(VoucherNo) From (Select * From Trans Order By TransID)")), QStringLiteral("1,1,2"));
    // Another type starts its own series.
    auto p = openInvoice(8, -1, 1, vb::MakeDate(2024, 4, 2));
    // Type 8 uses the PRtn prefix and starts at 0001, although type 7 vouchers already exist in
    // 24-25.
    QCOMPARE(p->txtVNo->text(), QStringLiteral("PRtn/0001"));
    checkBooksBalance();
}

void TestInvoiceStored::longInvoice()
{
    ScriptedBoxes boxes;
    auto f = openInvoice(7, -1, 1, vb::MakeDate(2024, 9, 9));
    chooseParty(f.get(), 101);
    Currency expected;
    // Odd lines are bolts at 11.80 each and even lines paint at 320 each. The odd i sum to 10000
    // and the even i to 10100, so expected is 118000 + 3232000 = 3350000.
    for (int i = 1; i <= 200; ++i) {
        const bool bolt = i % 2 == 1;
        addGoods(f.get(), bolt ? 10 : 11, n(i), bolt ? 2 : 5);
        // Bolts: i x 10 x 1.18; paint: i x 250 x 1.28.
        expected += bolt ? Currency(i) * Currency::fromText(QStringLiteral("11.8")) : Currency(i) * Currency(320);
    }
    // 200 lines plus the header and the entry row give 202 rows. Column 0 of row 200 holds its
    // line number, "200".
    QCOMPARE(f->fp->Rows(), 202);
    QCOMPARE(f->fp->TextMatrix(200, 0), QStringLiteral("200"));
    QCOMPARE(C(f->lbTotalAmt->text()), expected);
    QVERIFY(save(f.get(), boxes));
    QCOMPARE(count(QStringLiteral("VoucherDetails")), 200);
    QCOMPARE(money(QStringLiteral("Select Sum(Amount) From VoucherDetails")), expected);
    QCOMPARE(money(QStringLiteral("Select TotalAmount From Vouchers")), expected);
    // The quantities are 1 to 200, which sum to 200 x 201 / 2 = 20100.
    QCOMPARE(money(QStringLiteral("Select Sum(Qty_Selected) From VoucherDetails")), Currency(20100));
    // Party 101 is stored with IsInterstate -1, matching the "Out of State" shown for it when
    // loading.
    QCOMPARE(text(QStringLiteral("Select IsInterstate From Vouchers")), QStringLiteral("-1"));
    auto v = openInvoice(7, 1, 3);
    // View mode drops the entry row, leaving 201. Row 200 is even, so it holds paint.
    QCOMPARE(v->fp->Rows(), 201);
    QCOMPARE(C(v->lbTotalAmt->text()), expected);
    QCOMPARE(v->fp->TextMatrix(200, Inv::gProductName), QStringLiteral("Paint Can"));
    QCOMPARE(v->fs->TextMatrix(Inv::sumTotalQty, 1), QStringLiteral("20100"));
    checkBooksBalance();
}

// The whole road through the opener: a sales invoice to a customer in another state with two
// goods lines (one in an alternate unit) and a service line, saved, reopened, edited and
// cancelled.
void TestInvoiceStored::endToEnd()
{
    ScriptedBoxes boxes;
    QStringList seen;
    const QDateTime date = vb::MakeDate(2025, 1, 15);
    rememberDate(7, date);
    // The pushed lambda works the dialog that the following OpenSalesInvoice call opens. The
    // checks after that call run only once the lambda has closed the window, so they see what was
    // stored.
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *f = qobject_cast<Inv *>(d);
        QVERIFY(f);
        seen << f->lbHeader->text() << f->txtVNo->text();
        chooseParty(f, 101);
        addGoods(f, 10, QStringLiteral("3"), 10, QStringLiteral("Boxes of 12"));
        addGoods(f, 11, QStringLiteral("2"), 5);
        addService(f, 1, QStringLiteral("150"));
        // The one question raised during the save is answered No before Save is clicked.
        boxes.queueButton(vb::vbNo);
        f->cmdSave->click();
        // In add mode the window stays open after saving and already shows the next number.
        seen << f->txtVNo->text();   // ready for the next one
        f->cmdClose->click();
    });
    ThisApp::OpenSalesInvoice(-1, 1);
    QCOMPARE(seen, (QStringList{QStringLiteral("Add Sales"), QStringLiteral("SL/0001"), QStringLiteral("SL/0002")}));
    const auto v = row(QStringLiteral("Select * From Vouchers"));
    QCOMPARE(v.value("VoucherNoString"), QStringLiteral("SL/0001"));
    QCOMPARE(v.value("FinYear"), QStringLiteral("24-25"));
    QCOMPARE(v.value("IsInterstate"), QStringLiteral("-1"));
    // 3 boxes x 120 = 360 + 64.80; 2 x 250 = 500 + 140; 150 + 27: 1241.80.
    QCOMPARE(v.value("TotalAmount"), QStringLiteral("1241.8"));
    // The total 1241.80 rounds to a net of 1242, a roundup of 0.20.
    QCOMPARE(v.value("NetAmount"), QStringLiteral("1242"));
    QCOMPARE(v.value("Roundup"), QStringLiteral("0.2"));
    // Taxable is only the two goods lines, 360 + 500 = 860. IGST adds all three taxes, 64.80 + 140
    // + 27 = 231.80. CGST stays 0 because the customer is out of state.
    QCOMPARE(v.value("Total_Taxable"), QStringLiteral("860"));
    QCOMPARE(v.value("Total_IGST"), QStringLiteral("231.8"));
    QCOMPARE(v.value("Total_CGST"), QStringLiteral("0"));
    QCOMPARE(v.value("TransporterID"), QStringLiteral("120"));
    QCOMPARE(count(QStringLiteral("VoucherDetails")), 3);
    // Three units in the alternate unit are stored as 36 in the master unit, which is 12 each.
    QCOMPARE(text(QStringLiteral("Select Qty_MasterUnit From VoucherDetails Where ProductID=10")), QStringLiteral("36"));
    checkBooksBalance();
    const int id = v.value("VoucherID").toInt();

    // Reopened: the same figures; then edited.
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *f = qobject_cast<Inv *>(d);
        QVERIFY(f);
        // On reopening, amounts show with two decimals, while the database above held 1241.8 and
        // 1242.
        QCOMPARE(f->lbTotalAmt->text(), QStringLiteral("1241.80"));
        QCOMPARE(f->lbNetAmt->text(), QStringLiteral("1242.00"));
        QCOMPARE(f->fs->TextMatrix(Inv::sumIGST, 1), QStringLiteral("231.80"));
        QCOMPARE(f->fp->TextMatrix(1, Inv::gUnit), QStringLiteral("Box"));
        QCOMPARE(f->fp->TextMatrix(1, Inv::gDescription), QStringLiteral("Boxes of 12"));
        QCOMPARE(f->fg->TextDisplay(1, Inv::sServiceHead), QStringLiteral("Freight Charges"));
        QCOMPARE(f->cboInterstate->currentText(), QStringLiteral("Out of State"));
        // A discount of 41.8 brings 1241.80 down to exactly 1200. Net is then 1200 with nothing to
        // round, in both Vouchers and Trans.
        f->txtDiscount->setText(QStringLiteral("41.8"));
        boxes.queueButton(vb::vbNo);
        // A save in edit mode closes the window itself, so this driver does not click Close.
        f->cmdSave->click();   // an edit closes the window
    });
    ThisApp::OpenSalesInvoice(id, 2);
    QCOMPARE(text(QStringLiteral("Select NetAmount From Vouchers")), QStringLiteral("1200"));
    QCOMPARE(text(QStringLiteral("Select Discount From Vouchers")), QStringLiteral("41.8"));
    QCOMPARE(text(QStringLiteral("Select Amount From Trans")), QStringLiteral("1200"));
    // The edit rewrote the invoice without adding or losing detail lines, so there are still
    // three.
    QCOMPARE(text(QStringLiteral("Select Count(*) From VoucherDetails")), QStringLiteral("3"));
    checkBooksBalance();

    // Cancelled: kept, balanced, no longer editable.
    exec({QStringLiteral("Update Vouchers Set CancelStatus=-1  Where VoucherTypeID=7 and VoucherID=") + n(id),
          QStringLiteral("Update Trans Set CancelStatus=-1  Where VoucherTypeID=7 and VoucherID=") + n(id)});
    boxes.clear();
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *f = qobject_cast<Inv *>(d);
        // Save is hidden for a cancelled voucher, so the driver can only reject the dialog.
        QVERIFY(f->cmdSave->isHidden());
        d->reject();
    });
    ThisApp::OpenSalesInvoice(id, 2);
    // Opening the cancelled voucher for editing shows the message exactly once. Both cancelled
    // rows are still present afterwards.
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Cant Edit, As This is a Cancelled Voucher")});
    QCOMPARE(count(QStringLiteral("Vouchers"), QStringLiteral("CancelStatus=-1")), 1);
    QCOMPARE(count(QStringLiteral("Trans"), QStringLiteral("CancelStatus=-1")), 1);
    checkBooksBalance();
}

// ---- open and save changes nothing ----

void TestInvoiceStored::openAndSaveChangesNothing_data()
{
    QTest::addColumn<int>("vtype");
    QTest::addColumn<int>("party");       // 0: cash
    QTest::addColumn<QString>("value");   // a zero-rated service of this value, beside a goods line
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("roundup");
    QTest::addColumn<QString>("net");
    // Goods: 10 bolts, 118.00 on the sales side. Total = value + goods.
    // 1021.75 - 20.255 = 1001.495 -> 1001.50 (half to even) -> 1002; the discount read as
    // 20.26 would give 1001.49 -> 1001.
    QTest::newRow("net on a half rupee") << 7 << 100 << "903.75" << "20.255" << ".50" << "1002.00";
    // 1022.19 - 20.255 = 1001.935 -> 1001.94 -> round-off .06; read as 20.26 it would be .07.
    QTest::newRow("round-off by a half paisa") << 7 << 101 << "904.19" << "20.255" << ".06" << "1002.00";
    // Purchases take the purchase rate: 10 bolts are 94.40.
    QTest::newRow("purchase, cash") << 6 << 0 << "406" << "0.515" << ".12" << "500.00";
    // With no discount there is no roundup: 1000 + 118 = 1118.00.
    QTest::newRow("sales return") << 9 << 100 << "1000" << "" << "" << "1118.00";
    // 0.5 + 94.40 = 94.90, less 1.5 gives 93.40, which rounds to 93. The roundup is therefore
    // negative, -.40.
    QTest::newRow("purchase return, two decimals") << 8 << 110 << "0.5" << "1.5" << "-.40" << "93.00";
}

void TestInvoiceStored::openAndSaveChangesNothing()
{
    QFETCH(int, vtype);
    QFETCH(int, party);
    QFETCH(QString, value);
    QFETCH(QString, discount);
    QFETCH(QString, roundup);
    QFETCH(QString, net);
    ScriptedBoxes boxes;
    {
        auto f = openInvoice(vtype, -1, 1, vb::MakeDate(2024, 11, 20));
        // Names, remark and description all contain single quotes, so stored text with quotes must
        // come back unchanged for the comparisons below to hold.
        if (party == 0) { chooseCash(f.get(), QStringLiteral("Ravi O'Neil")); }
        else { chooseParty(f.get(), party); }
        f->txtRemark->setText(QStringLiteral("Rate as agreed, 'firm'"));
        addGoods(f.get(), 10, QStringLiteral("10"), 2, QStringLiteral("Bolts 'M8'"));
        addService(f.get(), 12, value);
        f->txtDiscount->setText(discount);
        // The on-screen roundup and net are checked before saving. Each data row's arithmetic
        // shows these come from the discount with all its decimals, e.g. 499.885 becomes 499.88
        // and then 500 in the cash purchase row.
        QCOMPARE(f->lbRoundup->text(), roundup);
        QCOMPARE(f->lbNetAmt->text(), net);
        QVERIFY(save(f.get(), boxes));
    }
    const QStringList before = storedInvoice(1);
    // A stored invoice with one goods line and one service line gives six strings from
    // storedInvoice.
    QCOMPARE(before.size(), 1 + 2 + 1 + 2);
    // The stored discount keeps every typed decimal, e.g. 20.255, not 20.26.
    QCOMPARE(money(QStringLiteral("Select Discount From Vouchers")), C(discount));
    QCOMPARE(money(QStringLiteral("Select Roundup From Vouchers")), C(roundup));

    // Viewed: the stored figures, the typed discount with all its decimals.
    {
        auto f = openInvoice(vtype, 1, 3);
        // The discount box reloads with the full stored value, compared as money rather than as
        // text.
        QCOMPARE(C(f->txtDiscount->text()), C(discount));
        QCOMPARE(f->lbRoundup->text(), roundup);
        QCOMPARE(f->lbNetAmt->text(), net);
    }
    // Edited and saved untouched, twice: nothing stored changes.
    for (int i = 0; i < 2; ++i) {
        auto f = openInvoice(vtype, 1, 2);
        QVERIFY(!f->cmdSave->isHidden());
        QCOMPARE(f->lbRoundup->text(), roundup);
        boxes.clear();
        QVERIFY(save(f.get(), boxes));
        QCOMPARE(storedInvoice(1), before);
    }
    // Re-saving keeps LastAlteredByID at 1, the same user who created the invoice.
    QCOMPARE(text(QStringLiteral("Select LastAlteredByID From Vouchers")), QStringLiteral("1"));
}

// ---- the save writes over a live invoice only ----

void TestInvoiceStored::savedOverOnlyWhenLive_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("cancelFirst");   // cancelled before the window opens, else while it is open
    QTest::addColumn<QStringList>("prompts");
    const QString cancelled = QStringLiteral("Cant Edit, As This is a Cancelled Voucher");
    // Cancelling after the window is open leaves Save showing. SaveInvoice then gives the
    // cancelled message itself.
    QTest::newRow("cancelled while open for editing") << 2 << false << QStringList{cancelled};
    // Told when it opened (and Save hidden); the save then refuses without a word.
    QTest::newRow("cancelled, opened for editing") << 2 << true << QStringList{};
    QTest::newRow("viewed") << 3 << false << QStringList{};
    QTest::newRow("cancelled, viewed") << 3 << true << QStringList{};
}

void TestInvoiceStored::savedOverOnlyWhenLive()
{
    QFETCH(int, mode);
    QFETCH(bool, cancelFirst);
    QFETCH(QStringList, prompts);
    const int id = saveSimple(7, false, vb::MakeDate(2024, 5, 10));
    QVERIFY(id > 0);
    const QStringList cancel = {
        QStringLiteral("Update Vouchers Set CancelStatus=-1  Where VoucherTypeID=7 and VoucherID=") + n(id),
        QStringLiteral("Update Trans Set CancelStatus=-1  Where VoucherTypeID=7 and VoucherID=") + n(id)};
    if (cancelFirst) { exec(cancel); }
    // With cancelFirst the snapshot already holds CancelStatus=-1. Otherwise it is taken while the
    // invoice is still live, before the cancel.
    const QStringList before = storedInvoice(id);
    ScriptedBoxes boxes;
    auto f = openInvoice(7, id, mode);
    // Any message raised on opening, such as the cancelled notice in edit mode, is cleared. What
    // remains is only what SaveInvoice says.
    boxes.clear();
    // Cancelling after opening means the window loaded a live invoice, so only the save can notice
    // the change.
    if (!cancelFirst) { exec(cancel); }
    f->txtRemark->setText(QStringLiteral("changed after all"));
    addGoods(f.get(), 11, QStringLiteral("4"), 5);
    // Whatever the buttons show, the save itself refuses.
    QVERIFY(!f->SaveInvoice());
    QCOMPARE(boxes.prompts(), prompts);
    QStringList after = storedInvoice(id);
    if (!cancelFirst) {
        // After a late cancel, the only difference allowed between after and before is
        // CancelStatus. Mapping it back to 0 leaves the remark and the added goods line as the
        // differences that must not appear.
        for (QString &r : after) { r.replace(QStringLiteral("CancelStatus=-1"), QStringLiteral("CancelStatus=0")); }
    }
    QCOMPARE(after, before);
    // A refused save must not have stored a second voucher either.
    QCOMPARE(count(QStringLiteral("Vouchers")), 1);
}

QTEST_MAIN(TestInvoiceStored)
#include "tst_invoicestored.moc"
#include "moc_InvoiceWindowFixture.cpp"
