// Stored vouchers in the single-voucher window: loading them and loads that fail, edits (lines
// replaced in place, cancelled, moved into another year, unreadable or vanished rows), locked
// vouchers and the Save button while a save runs.
#include "vouchers/frmAddEdit_Voucher.h"

#include "TestSupport.h"
#include "VoucherFormFixture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace vouchertest;

// Each private slot is a Qt Test case run in the order declared; a slot ending in _data supplies
// the rows its namesake reads with QFETCH.
class TestVoucherEdits : public VoucherFormFixture {
    Q_OBJECT
private slots:
    void loadOrder_data();
    void loadOrder();
    void loadFailures();
    void saveAfterFailedLoadWritesNothing_data();
    void saveAfterFailedLoadWritesNothing();
    void editReplacesLinesInPlace();
    void editWithCancelledReason();
    void editClearsRowThree();
    void editIntoOtherYear();
    void editOfCancelledVoucher();
    void editWithUnreadableLine_data();
    void editWithUnreadableLine();
    void editOfVanishedVoucher();
    void lockedVoucher_data();
    void lockedVoucher();
    void saveDisabledWhileSaving();
};

// Three voucher types, each saved with a third row, so the loaded window must place three lines
// back into the right rows.
void TestVoucherEdits::loadOrder_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("acc1");
    QTest::addColumn<int>("acc2");
    QTest::addColumn<int>("acc3");

    // The row name says it: on a receipt the party's credit line is first, and it must still land
    // in row one.
    QTest::newRow("receipt: credit line first") << 3 << Party << Bank << Discount;
    QTest::newRow("payment: debit line first") << 2 << Supplier << Bank << Discount;
    // No Bank in row two, so the cheque number typed before saving is never stored and the strip
    // stays hidden.
    QTest::newRow("debit note") << 11 << Supplier << Interest << Duties;
}

void TestVoucherEdits::loadOrder()
{
    QFETCH(int, type);
    QFETCH(int, acc1);
    QFETCH(int, acc2);
    QFETCH(int, acc3);
    // Declared outside the block, so the saving window and its answerer are destroyed before the
    // voucher is reopened.
    int id = 0;
    {
        ScriptedBoxes boxes;
        auto f = open(type);
        f->txtVDate->setDate(QDate(2024, 7, 9));
        f->txtRemark->setText(QStringLiteral("Loaded"));
        // 1000 typed first and 100 on row three leave 900 on row two, the figure the loaded window
        // must show.
        fill(*f, acc1, acc2, QStringLiteral("1000"), acc3, QStringLiteral("100"));
        // Typed into row two's strip; it reaches the stored line only when row two is Bank.
        f->txtChqNo[1]->setText(QStringLiteral("CH1"));
        id = saveNew(*f, boxes);
        QVERIFY(id > 0);
    }
    // The alteration fields are set by hand so the last-altered label has a fixed user and time to
    // show.
    exec({QStringLiteral("Update Trans Set LastAlteredByID=2, LastAlteredOn='2024-07-10 14:05:00' Where TransID=%1").arg(id)});
    ScriptedBoxes boxes;
    // Mode 2 edits and mode 3 only shows; both must load the same figures, and they differ only in
    // Save's visibility.
    for (int mode : {2, 3}) {
        auto f = open(type, id, mode);
        QCOMPARE(f->VMode(), mode);
        QCOMPARE(basDBCombo::GetBoundValue(f->cbo1), acc1);
        QCOMPARE(basDBCombo::GetBoundValue(f->cbo2), acc2);
        QCOMPARE(basDBCombo::GetBoundValue(f->cbo3), acc3);
        // Read back from the stored second line: 1000 less the 100 on row three.
        QCOMPARE(f->txtAmt2->text(), QStringLiteral("900"));
        QCOMPARE(f->txtAmt3->text(), QStringLiteral("100"));
        QCOMPARE(f->txtAmt1->text(), QStringLiteral("1000.00"));   // the total, outside add mode
        // The label holds 900 + 100 with two decimals, as the first box does.
        QCOMPARE(f->lbTotal->text(), QStringLiteral("1000.00"));
        QCOMPARE(f->txtVDate->date(), QDate(2024, 7, 9));
        QCOMPARE(f->txtRemark->text(), QStringLiteral("Loaded"));
        QCOMPARE(f->VoucherNoTag(), 1);
        // The type's abbreviation plus a four-digit count, 0001 for the only voucher of that type.
        QCOMPARE(f->txtVNo->text(), ThisApp::GetVoucherTypeAbbr(type) + QStringLiteral("-0001"));
        QCOMPARE(f->lbCreateBy->text(), QStringLiteral("Admin"));
        // User 2's name, then the time set above as dd-MM-yyyy hh:mm.
        QCOMPARE(f->lbLastAlter->text(), QStringLiteral("Clerk On 10-07-2024 14:05"));
        QCOMPARE(f->txtChqNo[1]->text(), acc2 == Bank ? QStringLiteral("CH1") : QString());
        QCOMPARE(!f->frBank[1]->isHidden(), acc2 == Bank);
        // The hidden label keeps row one's TransDetailID; it is compared with the key of the line
        // that carries row one's account.
        QCOMPARE(f->lbTDtlID1->text(),
                 text(QStringLiteral("Select TransDetailID From TransDetails Where TransID=%1 and AccountID=%2").arg(id).arg(acc1)));
        QVERIFY(f->lbTDtlID1->isHidden());
        // Save is hidden only in mode 3, and it stays enabled in both modes.
        QCOMPARE(f->cmdSave->isHidden(), mode == 3);
        QVERIFY(f->cmdSave->isEnabled());
    }
    // Neither opening asks anything.
    QVERIFY(boxes.calls.isEmpty());
}

void TestVoucherEdits::loadFailures()
{
    // A payment of 10, Party against Cash, whose id the blocks below reopen in different states.
    const int id = postPayment(day(2024, 5, 5), Party, Cash, QStringLiteral("10"));
    ScriptedBoxes boxes;
    {
        // Another type's id: no such voucher.
        auto f = open(3, id, 2);
        // The payment's id asked for as a receipt (type 3) finds no voucher, and Save ends up
        // hidden and disabled.
        QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("No Such Voucher Exists")});
        QVERIFY(f->cmdSave->isHidden());
        QVERIFY(!f->cmdSave->isEnabled());
    }
    // Cleared so that each block's prompts() sees only its own boxes.
    boxes.clear();
    {
        // A disabled account is missing from its list: its row stays empty and Save is off.
        exec({QStringLiteral("Update Accounts Set IsDisabled=-1 Where AccountID=%1").arg(Party)});
        auto f = open(2, id, 2);
        QVERIFY(boxes.calls.isEmpty());
        // Party is now filtered out of row one's list, so row one stays at -1 while Cash still
        // loads into row two, and no box explains it.
        QCOMPARE(basDBCombo::GetBoundValue(f->cbo1), -1);
        QCOMPARE(basDBCombo::GetBoundValue(f->cbo2), Cash);
        QVERIFY(!f->cmdSave->isHidden());
        QVERIFY(!f->cmdSave->isEnabled());
        // Enabled again, so that the blocks below load Party into row one.
        exec({QStringLiteral("Update Accounts Set IsDisabled=0 Where AccountID=%1").arg(Party)});
    }
    {
        // No lines at all.
        exec({QStringLiteral("Delete From TransDetails Where TransID=%1").arg(id)});
        // The Trans row is still there, but none of its lines are.
        auto f = open(2, id, 2);
        QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Unable To Fetch Trans Details")});
        QVERIFY(!f->cmdSave->isEnabled());
    }
    boxes.clear();
    {
        // Four lines are more than the window holds: shown, but not to be changed.
        exec({QStringLiteral("INSERT INTO TransDetails (TransDetailID, TransID, AccountID, VoucherTypeID, DrCrID, DebitAmount) VALUES "
                             "(901, %1, %2, 2, 1, 5), (902, %1, %3, 2, 2, 0), (903, %1, %4, 2, 2, 0), (904, %1, %5, 2, 2, 5)")
                  .arg(id).arg(Party).arg(Cash).arg(Discount).arg(Bank)});
        // The two original lines were deleted in the block above, so these four, keys 901 to 904,
        // are all the voucher has. Row one still fills with Party's debit.
        auto f = open(2, id, 2);
        QCOMPARE(basDBCombo::GetBoundValue(f->cbo1), Party);
        QVERIFY(!f->cmdSave->isEnabled());
        QVERIFY(boxes.calls.isEmpty());
    }
    {
        // Developer mode keeps Save on, but a save would leave the fourth line behind
        // unchanged: it writes nothing.
        IsDevMode = true;
        // The same four-line voucher, now opened in developer mode.
        auto f = open(2, id, 2);
        QVERIFY(f->cmdSave->isEnabled());
        f->txtAmt2->setText(QStringLiteral("5"));
        // A snapshot of every line's key and amounts, which the attempted save must leave as it
        // is.
        const QString before = text(QStringLiteral("Select group_concat(TransDetailID || ':' || DebitAmount || ':' || CreditAmount) From TransDetails"));
        f->cmdSave_Click();
        // The save stops with a box instead of rewriting three of the four lines.
        QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Unable To Fetch Voucher Detail")});
        QCOMPARE(text(QStringLiteral("Select group_concat(TransDetailID || ':' || DebitAmount || ':' || CreditAmount) From TransDetails")), before);
    }
}

// An edit whose voucher did not load whole: Save is off, and the save itself refuses too (as a
// press in developer mode, or any other way to it, would reach it), writing nothing.
void TestVoucherEdits::saveAfterFailedLoadWritesNothing_data()
{
    // Two ways a load can fail. One is the first account disabled after posting; the other is the
    // voucher's lines deleted.
    QTest::addColumn<QString>("fault");
    QTest::newRow("disabled first account") << "disabled";
    QTest::newRow("no lines") << "no lines";
}

// The snapshot is taken after the fault is made, so only the save's own writes could change it.
void TestVoucherEdits::saveAfterFailedLoadWritesNothing()
{
    QFETCH(QString, fault);
    const int id = postPayment(day(2024, 5, 5), Party, Cash, QStringLiteral("10"));
    if (fault == "disabled") {
        exec({QStringLiteral("Update Accounts Set IsDisabled=-1 Where AccountID=%1").arg(Party)});
    } else {
        exec({QStringLiteral("Delete From TransDetails Where TransID=%1").arg(id)});
    }
    // A fingerprint of every Trans row's amount and last alteration, every line's account, and the
    // EDLogs count, compared whole after the attempt.
    const QString before = text(QStringLiteral("Select group_concat(TransID || '/' || Amount || '/' || LastAlteredByID) From Trans"))
                           + text(QStringLiteral("Select group_concat(TransDetailID || '/' || AccountID) From TransDetails"))
                           + text(QStringLiteral("Select Count(*) From EDLogs"));
    ScriptedBoxes boxes;
    auto f = open(2, id, 2);
    QVERIFY(!f->cmdSave->isEnabled());
    // Clears the boxes the load showed (one for the deleted lines), so only the save's box is
    // compared.
    boxes.clear();
    // A complete entry, so a refusal cannot come from the form's own account and amount checks.
    basDBCombo::SelectBoundItem(f->cbo1, Supplier);
    basDBCombo::SelectBoundItem(f->cbo2, Cash);
    f->txtAmt2->setText(QStringLiteral("99"));
    // Called directly, because the disabled button cannot be clicked.
    f->cmdSave_Click();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Unable To Fetch Voucher Detail")});
    // The window is not accepted; it stays open after the refusal.
    QVERIFY(f->result() != QDialog::Accepted);
    QCOMPARE(text(QStringLiteral("Select group_concat(TransID || '/' || Amount || '/' || LastAlteredByID) From Trans"))
                 + text(QStringLiteral("Select group_concat(TransDetailID || '/' || AccountID) From TransDetails"))
                 + text(QStringLiteral("Select Count(*) From EDLogs")),
             before);
}

void TestVoucherEdits::editReplacesLinesInPlace()
{
    const int id = postPayment(day(2024, 5, 5), Party, Cash, QStringLiteral("1000"));
    const QString lineIds = text(QStringLiteral("Select group_concat(TransDetailID) From TransDetails Where TransID=%1").arg(id));
    const QString createdOn = text(QStringLiteral("Select '=' || CreatedOn From Trans Where TransID=%1").arg(id));
    // Tally statuses are set to 1 so the edit can be seen to reset them. Key 70 belongs to another
    // voucher and becomes the largest, so the edit's new third line takes 70 + 3 = 73.
    exec({QStringLiteral("Update Trans Set TallyStatusID1=1, TallyStatusID2=1 Where TransID=%1").arg(id),
          // Another voucher's lines raise the largest key.
          QStringLiteral("INSERT INTO Trans (TransID, VoucherTypeID, VoucherID, VoucherNo, FinYear, VoucherDate, CreatedByID) "
                         "VALUES (50, 7, 1, 1, '24-25', '2024-05-06 00:00:00', 1)"),
          QStringLiteral("INSERT INTO TransDetails (TransDetailID, TransID, AccountID, VoucherTypeID) VALUES (70, 50, 2, 7)")});
    // The edit is made by user 2, so the alteration can be told apart from the creation by user 1.
    CurUserID = 2;

    ScriptedBoxes boxes;
    auto f = open(2, id, 2);
    QCOMPARE(f->VMode(), 2);
    f->txtAmt2->setText(QStringLiteral("1150"));
    basDBCombo::SelectBoundItem(f->cbo3, Discount);
    f->txtAmt3->setText(QStringLiteral("50"));
    f->txtRemark->setText(QStringLiteral("Corrected"));
    // The reason goes to the input box, then No answers the print question.
    boxes.queueText(QStringLiteral("Wrong amount's entry"));
    boxes.queueButton(vb::vbNo);
    // One second of slack, so a LastAlteredOn cut to whole seconds still passes.
    const QDateTime before = vb::Now().addSecs(-1);
    f->cmdSave_Click();

    QCOMPARE(boxes.calls.size(), 2);
    QCOMPARE(boxes.calls[0].kind, vb::BoxCall::Input);
    QCOMPARE(boxes.calls[0].title, QStringLiteral("Edit/Delete Voucher"));
    QCOMPARE(boxes.calls[0].prompt, QStringLiteral("Enter Reason . \r\n"));
    QCOMPARE(boxes.calls[1].prompt, QStringLiteral("Print Voucher"));
    QCOMPARE(f->result(), int(QDialog::Accepted));   // an edit closes the window

    // Lines 1 and 2 keep their keys; line 3 takes the next key + 2.
    QCOMPARE(text(QStringLiteral("Select group_concat(TransDetailID) From TransDetails Where TransID=%1").arg(id)),
             lineIds + QStringLiteral(",73"));
    const QList<Line> posted = linesOf(id);
    // Row one is debited 1150 + 50 = 1200, and each counter line names Party on the other side.
    const QList<Line> expected{{Party, 1, "1200", "0", Cash}, {Cash, 2, "0", "1150", Party}, {Discount, 2, "0", "50", Party}};
    QVERIFY2(posted == expected, qPrintable(linesText(posted)));

    const QString t = QStringLiteral("Select %1 From Trans Where TransID=") + QString::number(id);
    QCOMPARE(money(t.arg(QStringLiteral("Amount"))), Currency(1200));
    QCOMPARE(text(t.arg(QStringLiteral("Narration"))), QStringLiteral("Corrected"));
    // Both tally statuses are back to 0 after the edit.
    QCOMPARE(text(t.arg(QStringLiteral("TallyStatusID1 || TallyStatusID2"))), QStringLiteral("00"));
    QCOMPARE(number(t.arg(QStringLiteral("LastAlteredByID"))), 2);
    // The '=' prefix makes the column come back as text; mid(1) removes it before the time is
    // parsed.
    QVERIFY(vb::FromSqlDateText(text(t.arg(QStringLiteral("'=' || LastAlteredOn"))).mid(1)) >= before);
    QCOMPARE(number(t.arg(QStringLiteral("CreatedByID"))), 1);
    // The creator and the creation time are untouched by the edit.
    QCOMPARE(text(t.arg(QStringLiteral("'=' || CreatedOn"))), createdOn);
    QCOMPARE(number(t.arg(QStringLiteral("VoucherID"))), 1);
    // The edit keeps both the voucher's id and its number.
    QCOMPARE(text(t.arg(QStringLiteral("VoucherNoString"))), QStringLiteral("PYMNT-0001"));
    // The creation log by user 1 (type 0), then the edit's log with type 1, the typed reason and
    // user 2.
    QCOMPARE(text(QStringLiteral("Select group_concat(EDLogTypeID || '|' || Reason || '|' || UserID || '|' || VoucherID, ';') From EDLogs")),
             QStringLiteral("0|New Voucher Created|1|%1;1|Wrong amount's entry|2|%1").arg(id));
}

void TestVoucherEdits::editWithCancelledReason()
{
    const int id = postPayment(day(2024, 5, 5), Party, Cash, QStringLiteral("1000"));
    ScriptedBoxes boxes;
    auto f = open(2, id, 2);
    f->txtAmt2->setText(QStringLiteral("900"));
    // Cancelling the reason box still lets the save go through, just without a log row.
    boxes.queueCancel();
    boxes.queueButton(vb::vbNo);
    f->cmdSave_Click();
    // The save still closes the window, as an edit does.
    QCOMPARE(f->result(), int(QDialog::Accepted));
    QCOMPARE(money(QStringLiteral("Select Amount From Trans Where TransID=%1").arg(id)), Currency(900));
    QCOMPARE(countOf(QStringLiteral("EDLogs")), 1);   // the creation's row only

    // A reason of blanks counts as none.
    auto g = open(2, id, 2);
    // A second window loads the 900 just saved, then changes it again.
    g->txtAmt2->setText(QStringLiteral("800"));
    boxes.clear();
    boxes.queueText(QStringLiteral("   "));
    boxes.queueButton(vb::vbNo);
    g->cmdSave_Click();
    QCOMPARE(money(QStringLiteral("Select Amount From Trans Where TransID=%1").arg(id)), Currency(800));
    // One row, from the creation, so neither edit was logged.
    QCOMPARE(countOf(QStringLiteral("EDLogs")), 1);
}

void TestVoucherEdits::editClearsRowThree()
{
    const int id = postPayment(day(2024, 5, 5), Party, Cash, QStringLiteral("1000"), Discount, QStringLiteral("40"));
    QCOMPARE(number(QStringLiteral("Select Count(*) From TransDetails Where TransID=%1").arg(id)), 3);
    ScriptedBoxes boxes;
    auto f = open(2, id, 2);
    // The cross clears row three's account and amount, but works nothing out again.
    f->cmdX_Click();
    // Leaving the second box recomputes the first: 960 plus an empty third amount gives 960.00.
    f->txtAmt2_LostFocus();
    QCOMPARE(f->txtAmt1->text(), QStringLiteral("960.00"));
    boxes.queueText(QStringLiteral("No discount"));
    boxes.queueButton(vb::vbNo);
    f->cmdSave_Click();
    const QList<Line> posted = linesOf(id);
    // Only two lines remain, and row one is now debited 960.
    const QList<Line> expected{{Party, 1, "960", "0", Cash}, {Cash, 2, "0", "960", Party}};
    QVERIFY2(posted == expected, qPrintable(linesText(posted)));
}

// The voucher is dated 20 March 2024, so it starts in the 23-24 year.
void TestVoucherEdits::editIntoOtherYear()
{
    const int id = postPayment(day(2024, 3, 20), Party, Cash, QStringLiteral("10"));
    // A payment dated in 24-25 that takes PYMNT-0001 there, before the edit moves the first
    // voucher into that year.
    postPayment(day(2024, 4, 2), Party, Cash, QStringLiteral("10"));
    ScriptedBoxes boxes;
    auto f = open(2, id, 2);
    f->txtVDate->setDate(QDate(2024, 4, 5));
    f->txtVDate_LostFocus();
    QCOMPARE(f->txtVNo->text(), QStringLiteral("PYMNT-0001"));   // an edit keeps its number
    boxes.queueText(QStringLiteral("date"));
    boxes.queueButton(vb::vbNo);
    // The date change is saved like any other edit, with a reason and then No to printing.
    f->cmdSave_Click();
    // VoucherNo stays 1 and FinYear becomes 24-25, so the year now holds two vouchers numbered 1.
    QCOMPARE(text(QStringLiteral("Select VoucherNo || ' ' || FinYear || ' ' || VoucherDate From Trans Where TransID=%1").arg(id)),
             QStringLiteral("1 24-25 2024-04-05 00:00:00"));
}

void TestVoucherEdits::editOfCancelledVoucher()
{
    // A cancelled voucher stays cancelled through an edit; its lines stay out of balances.
    const int id = postPayment(day(2024, 5, 5), Party, Cash, QStringLiteral("100"));
    // The voucher is cancelled before it is opened.
    exec({QStringLiteral("Update Trans Set CancelStatus=-1 Where TransID=%1").arg(id)});
    ScriptedBoxes boxes;
    auto f = open(2, id, 2);
    f->txtAmt2->setText(QStringLiteral("120"));
    boxes.queueText(QStringLiteral("typo"));
    boxes.queueButton(vb::vbNo);
    f->cmdSave_Click();
    // The cancel flag is kept at -1, and the amount is now 120.
    QCOMPARE(text(QStringLiteral("Select CancelStatus || ' ' || Amount From Trans Where TransID=%1").arg(id)), QStringLiteral("-1 120.0"));
    // Party's balance is only its opening 250; neither the 100 nor the 120 counts.
    QCOMPARE(ThisApp::GetAccountBalance(Party), Currency(250));
    // The voucher is edited in place, with no second Trans row.
    QCOMPARE(countOf(QStringLiteral("Trans")), 1);
}

// Two ways row three's stored line stops belonging to the voucher after the window has loaded.
void TestVoucherEdits::editWithUnreadableLine_data()
{
    QTest::addColumn<QString>("change");
    // The second condition holds because the line belongs to id, not to other, so the line is
    // deleted.
    QTest::newRow("line deleted") << "Delete From TransDetails Where TransDetailID=%1 and TransID<>%2";
    // The line moves to the second payment, so it still exists under its key.
    QTest::newRow("line moved to another voucher") << "Update TransDetails Set TransID=%2 Where TransDetailID=%1";
}

void TestVoucherEdits::editWithUnreadableLine()
{
    QFETCH(QString, change);
    const int id = postPayment(day(2024, 5, 5), Party, Cash, QStringLiteral("100"), Discount, QStringLiteral("10"));
    const int other = postPayment(day(2024, 5, 6), Supplier, Cash, QStringLiteral("7"));
    ScriptedBoxes boxes;
    auto f = open(2, id, 2);
    // Row three's key, as the hidden label kept it at load time.
    const int line3 = f->lbTDtlID3->text().toInt();
    // The change is made after loading, so the window still holds a key that no longer belongs to
    // its voucher.
    exec({change.arg(line3).arg(other)});
    const QString before = text(QStringLiteral("Select group_concat(TransDetailID || ':' || DebitAmount || ':' || CreditAmount) From TransDetails"));
    f->txtAmt2->setText(QStringLiteral("500"));
    f->txtRemark->setText(QStringLiteral("changed"));
    // No reason box is queued, because the save stops before it asks for one.
    f->cmdSave_Click();
    // The save refuses when the line for that key cannot be found in this voucher.
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Unable To Fetch Record")});
    QCOMPARE(text(QStringLiteral("Select group_concat(TransDetailID || ':' || DebitAmount || ':' || CreditAmount) From TransDetails")), before);
    // Trans keeps its amount of 100.
    QCOMPARE(money(QStringLiteral("Select Amount From Trans Where TransID=%1").arg(id)), Currency(100));
    // The narration is still the default one made when the voucher was created.
    QVERIFY(text(QStringLiteral("Select Narration From Trans Where TransID=%1").arg(id)).startsWith(QStringLiteral("Being Payment")));
    // The two creation logs, one for each postPayment, and none for the edit.
    QCOMPARE(countOf(QStringLiteral("EDLogs")), 2);
    QCOMPARE(f->result(), 0);   // still open
}

// The voucher is loaded first, then removed from the database underneath the open window.
void TestVoucherEdits::editOfVanishedVoucher()
{
    const int id = postPayment(day(2024, 5, 5), Party, Cash, QStringLiteral("100"));
    ScriptedBoxes boxes;
    auto f = open(2, id, 2);
    // Deletes every log, line and voucher row.
    exec({QStringLiteral("Delete From EDLogs"), QStringLiteral("Delete From TransDetails"), QStringLiteral("Delete From Trans")});
    f->cmdSave_Click();
    // The save is refused with a box, and nothing is written back.
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Unable To Fetch Voucher Detail")});
    QCOMPARE(countOf(QStringLiteral("Trans")), 0);
    QCOMPARE(countOf(QStringLiteral("TransDetails")), 0);
}

// Each row gives the global settings, the mode the locked voucher opens in, and whether a save
// changes its amount.
void TestVoucherEdits::lockedVoucher_data()
{
    QTest::addColumn<bool>("devMode");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("writes");

    // In everyday use a locked voucher opens in mode 3 and the save writes nothing.
    QTest::newRow("everyday use") << false << true << 3 << false;
    // Developer mode together with an administrator opens it for editing, in mode 2.
    QTest::newRow("developer mode, administrator") << true << true << 2 << true;
    // Developer mode without administrator rights still gets mode 3.
    QTest::newRow("developer mode, not an administrator") << true << false << 3 << false;
}

// Mode 2 is always the one asked for, and the window decides whether to allow it.
void TestVoucherEdits::lockedVoucher()
{
    QFETCH(bool, devMode);
    QFETCH(bool, admin);
    QFETCH(int, mode);
    QFETCH(bool, writes);
    const int id = postPayment(day(2024, 5, 5), Party, Cash, QStringLiteral("100"));
    // The voucher is locked before it is opened.
    exec({QStringLiteral("Update Trans Set IsLocked=-1 Where TransID=%1").arg(id)});
    IsDevMode = devMode;
    CurUserIsAdmin = admin;
    ScriptedBoxes boxes;
    auto f = open(2, id, 2);
    // VMode is the mode the window settled on, not the mode that was passed.
    QCOMPARE(f->VMode(), mode);
    QCOMPARE(basDBCombo::GetBoundValue(f->cbo1), Party);   // the data is shown either way
    // Because mode 2 was asked for, Save stays shown and enabled even when the window drops to
    // mode 3, unlike a voucher opened in mode 3 directly.
    QVERIFY(!f->cmdSave->isHidden());
    QVERIFY(f->cmdSave->isEnabled());
    if (devMode) { QCOMPARE(f->windowTitle(), QString::number(id)); }
    f->txtAmt2->setText(QStringLiteral("150"));
    boxes.queueText(QStringLiteral("unlocked change"));
    boxes.queueButton(vb::vbNo);
    f->cmdSave_Click();
    // Only the writing case stores 150; in the others the amount stays 100.
    QCOMPARE(money(QStringLiteral("Select Amount From Trans Where TransID=%1").arg(id)), writes ? Currency(150) : Currency(100));
    // An edit never clears the lock.
    QCOMPARE(number(QStringLiteral("Select IsLocked From Trans Where TransID=%1").arg(id)), -1);
    if (!writes) {
        QVERIFY(boxes.calls.isEmpty());
        QCOMPARE(f->result(), 0);
    }
}

// The same edited payment is saved while the answerer inspects the window from inside the save.
void TestVoucherEdits::saveDisabledWhileSaving()
{
    const int id = postPayment(day(2024, 5, 5), Party, Cash, QStringLiteral("100"));
    auto f = open(2, id, 2);
    f->txtAmt2->setText(QStringLiteral("175"));
    // These start at the values the checks must not see, so an answerer that never ran fails every
    // check.
    bool saveEnabled = true, closeEnabled = true, saving = false;
    int boxesShown = 0;
    // The answerer runs while the save is waiting on its boxes, so it sees the window in the
    // middle of the save.
    vb::SetBoxAnswerer([&](const vb::BoxCall &call) {
        ++boxesShown;
        vb::BoxAnswer a;
        if (call.kind == vb::BoxCall::Input) {
            // The reason box of the edit: the save is running.
            saveEnabled = f->cmdSave->isEnabled();
            closeEnabled = f->cmdClose->isEnabled();
            // IsSaving is read at the same moment, while the reason box is up.
            saving = f->IsSaving();
            f->cmdSave->click();      // a disabled button does nothing
            f->cmdSave_Click();       // and the save does not start twice
            a.text = QStringLiteral("first");
        } else {
            a.button = vb::vbNo;
        }
        return a;
    });
    f->cmdSave_Click();
    // Removed while f and the flags still exist, because the lambda holds them by reference.
    vb::SetBoxAnswerer({});
    QVERIFY(!saveEnabled);
    QVERIFY(!closeEnabled);
    // The save reported itself as running while the reason was being asked.
    QVERIFY(saving);
    QCOMPARE(boxesShown, 2);   // one reason, one print question
    // The creation log and one edit log, so the nested save calls logged nothing.
    QCOMPARE(countOf(QStringLiteral("EDLogs")), 2);
    QCOMPARE(money(QStringLiteral("Select Amount From Trans Where TransID=%1").arg(id)), Currency(175));
    QVERIFY(!f->IsSaving());

    // In add mode the buttons come back for the next voucher.
    ScriptedBoxes boxes;
    // A new voucher this time, saved in add mode, where the window stays open for the next entry.
    auto g = open(2);
    fill(*g, Party, Cash, QStringLiteral("5"));
    QVERIFY(saveNew(*g, boxes) > 0);
    // Save, Close and the cross are all enabled again once the save is over.
    QVERIFY(g->cmdSave->isEnabled());
    QVERIFY(g->cmdClose->isEnabled());
    QVERIFY(g->cmdX->isEnabled());
}

QTEST_MAIN(TestVoucherEdits)
#include "tst_voucheredits.moc"
#include "moc_VoucherFormFixture.cpp"
