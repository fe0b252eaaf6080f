// The bill-wise settlement window: which bills it lists, how it reads and writes the
// against-reference string, the allocation rules (caps, F5, advance) and Done and Cancel.
#include "core/QeGlobals.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "platform/MsgBox.h"
#include "platform/grid/QeFlexGrid.h"
#include "vouchers/frmAddEdit_AgainstRef.h"

#include "TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// Account ids match the rows initTestCase inserts. Party's bills are the ones listed. Supplier
// owns one unsettled bill that must never appear in Party's window.
constexpr int Party = 10;
constexpr int Supplier = 11;

using W = frmAddEdit_AgainstRef;

// The shown bill rows: "VNo|VDate|VAmt|BalAmt|AmtToAdj".
QStringList billRows(const W &w)
{
    // Row 0 is skipped, so the list holds one joined string per bill row from row 1 down, in the
    // grid's order. Tests compare the whole list, so order counts.
    QStringList out;
    for (int r = 1; r < w.fg->Rows(); ++r) {
        out << QStringList{w.fg->TextMatrix(r, W::colVNo), w.fg->TextMatrix(r, W::colVDate), w.fg->TextMatrix(r, W::colVAmt),
                           w.fg->TextMatrix(r, W::colBalAmt), w.fg->TextMatrix(r, W::colAmtToAdj)}
                   .join('|');
    }
    return out;
}

// Finds a bill by its number rather than its position, since the window sorts bills by date. It
// returns -1 when no row shows the number, and callers pass the result straight to grid calls, so
// the bill has to be listed.
int rowOf(const W &w, const QString &vno)
{
    for (int r = 1; r < w.fg->Rows(); ++r) {
        if (w.fg->TextMatrix(r, W::colVNo) == vno) { return r; }
    }
    return -1;
}

} // namespace

// All slots share one database, filled once in initTestCase and not reset between tests. init only
// clears the developer flag.
class TestAgainstRef : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // developerMode sets IsDevMode, which changes the window title and raises boxes. Clearing it
    // before each test keeps a failure there from reaching later tests.
    void init() { IsDevMode = false; }
    void cleanupTestCase();

    void openBills();
    void advanceEntries();
    void referencesInEditMode();
    void unreadableEntries_data();
    void unreadableEntries();
    void amountCappedByBalance_data();
    void amountCappedByBalance();
    void onlyAmountToAdjustEdits();
    void restIntoBill_data();
    void restIntoBill();
    void advanceBox();
    void doneAndCancel();
    void developerMode();
    void gridFocus();

private:
    // Mode 1 is add and mode 2 is edit; edit shows cmdCleanRef and adds the string's amounts back
    // into balances. Type 3 paints the amount red, as openBills checks. The account is always
    // Party.
    std::unique_ptr<W> open(Currency amount, const QString &refs = QString(), int mode = 1, int type = 2);
    std::unique_ptr<TestDatabase> m_db;
};

void TestAgainstRef::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    IsDevMode = false;
    // %2 fills both AccountGroupID and BaseGroupID.
    const QString acc = QStringLiteral("INSERT INTO Accounts (AccountID, AccountGroupID, AccountName, BaseGroupID, CreatedByID) "
                                       "VALUES (%1, %2, '%3', %2, 1)");
    // %1 is TransID, %2 VoucherTypeID, and %3 both VoucherID and VoucherNo. %4 and %5 are the
    // number string and the date, and %6 is CancelStatus. An arg call given two strings fills the
    // two lowest placeholders still open.
    const QString trans = QStringLiteral("INSERT INTO Trans (TransID, VoucherTypeID, VoucherID, VoucherNo, VoucherNoString, FinYear, "
                                         "VoucherDate, CreatedByID, CancelStatus, CompanyID) VALUES (%1, %2, %3, %3, '%4', '24-25', '%5', 1, %6, 1)");
    // TransDetailID and TransID share %1, so each detail line sits under the Trans row of the same
    // id. %4 is DrCrID, %5 and %6 the debit and credit, and %7 AmtAdjusted.
    const QString line = QStringLiteral("INSERT INTO TransDetails (TransDetailID, TransID, AccountID, VoucherTypeID, DrCrID, "
                                        "DebitAmount, CreditAmount, AmtAdjusted) VALUES (%1, %1, %2, %3, %4, %5, %6, %7)");
    // Of these bills only two are open debits of Party: SL/0001 (500, nothing adjusted) and
    // SL/0002 (300 with 100 adjusted, so 200 open). SL/0003 is fully adjusted and SL/0004 has
    // CancelStatus -1. The receipt is a credit line, and SL/0005 belongs to Supplier.
    const QStringList sql = {
        acc.arg(Party).arg(27).arg(QStringLiteral("Ramesh Traders")),
        acc.arg(Supplier).arg(26).arg(QStringLiteral("Sita Suppliers")),
        trans.arg(1).arg(7).arg(1).arg(QStringLiteral("SL/0001"), QStringLiteral("2024-04-10 00:00:00")).arg(0),
        line.arg(1).arg(Party).arg(7).arg(1).arg(500).arg(0).arg(0),
        trans.arg(2).arg(7).arg(2).arg(QStringLiteral("SL/0002"), QStringLiteral("2024-04-05 00:00:00")).arg(0),
        line.arg(2).arg(Party).arg(7).arg(1).arg(300).arg(0).arg(100),
        // Fully adjusted.
        trans.arg(3).arg(7).arg(3).arg(QStringLiteral("SL/0003"), QStringLiteral("2024-04-20 00:00:00")).arg(0),
        line.arg(3).arg(Party).arg(7).arg(1).arg(400).arg(0).arg(400),
        // Cancelled.
        trans.arg(4).arg(7).arg(4).arg(QStringLiteral("SL/0004"), QStringLiteral("2024-04-01 00:00:00")).arg(-1),
        line.arg(4).arg(Party).arg(7).arg(1).arg(250).arg(0).arg(0),
        // A credit line of the party is no bill.
        trans.arg(5).arg(3).arg(1).arg(QStringLiteral("RCPT-0001"), QStringLiteral("2024-04-02 00:00:00")).arg(0),
        line.arg(5).arg(Party).arg(3).arg(2).arg(0).arg(100).arg(0),
        // Another account's bill.
        trans.arg(6).arg(7).arg(5).arg(QStringLiteral("SL/0005"), QStringLiteral("2024-04-03 00:00:00")).arg(0),
        line.arg(6).arg(Supplier).arg(7).arg(1).arg(90).arg(0).arg(0),
    };
    // All inserts run in one transaction, and a failure stops the test case with the connection's
    // error.
    QVERIFY2(cSQL->Execute_TransactionQueries(sql), qPrintable(cSQL->LastError()));
}

void TestAgainstRef::cleanupTestCase() { m_db.reset(); }

std::unique_ptr<W> TestAgainstRef::open(Currency amount, const QString &refs, int mode, int type)
{
    auto w = std::make_unique<W>();
    w->Connect_VoucherRef(1, type, Party, amount, refs, mode);
    return w;
}

void TestAgainstRef::openBills()
{
    ScriptedBoxes boxes;
    // 600 is the amount to settle. Nothing is adjusted yet, so the balance label shows it whole
    // while the total label stays empty.
    auto w = open(Currency(600));
    QCOMPARE(w->windowTitle(), QStringLiteral("Against Ref"));
    QCOMPARE(w->lbAccName->text(), QStringLiteral("Ramesh Traders"));
    QCOMPARE(w->lbAmtToSettle->text(), QStringLiteral("600"));
    QCOMPARE(w->lbAmtToSettle->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(w->txtAdvance->text(), QStringLiteral("0"));
    QVERIFY(w->cmdCleanRef->isHidden());
    // Open bills of the account, oldest first.
    QCOMPARE(billRows(*w), (QStringList{QStringLiteral("SL/0002|05/04/2024|300.00|200.00|0"),
                                        QStringLiteral("SL/0001|10/04/2024|500.00|500.00|0")}));
    // The hidden columns carry the bill's VoucherID and VoucherTypeID (SL/0002 is voucher 2 of
    // type 7). These are the numbers the settlement string later names.
    QCOMPARE(w->fg->TextMatrix(1, W::colVType), QStringLiteral("Sales"));
    QCOMPARE(w->fg->TextMatrix(1, W::colVID), QStringLiteral("2"));
    QCOMPARE(w->fg->TextMatrix(1, W::colVTID), QStringLiteral("7"));
    // Column 0 numbers the bill rows from 1.
    QCOMPARE(w->fg->TextMatrix(2, 0), QStringLiteral("2"));
    QVERIFY(w->fg->ColHidden(W::colVID));
    QVERIFY(w->fg->ColHidden(W::colVTID));
    QCOMPARE(w->fg->ColWidth(W::colVNo), 2500);
    QCOMPARE(w->lbTotalAdjusted->text(), QString());
    QCOMPARE(w->lbBalToAdj->text(), QStringLiteral("600"));
    QVERIFY(!w->IsSaveCancelled);
    QVERIFY(boxes.calls.isEmpty());

    // A receipt's amount is red.
    auto r = open(Currency(10), QString(), 1, 3);
    QCOMPARE(r->lbAmtToSettle->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

void TestAgainstRef::advanceEntries()
{
    // Entries are split on "!~" and fields on "``", in the order entry type, voucher id, voucher
    // type id, amount. Type 2 with zero ids is advance, and both advance entries add up: 100 +
    // 50.5 = 150.5, leaving 600 - 150.5 = 449.5. The bill list stays as in add mode.
    auto w = open(Currency(600), QStringLiteral("2``0``0``100!~2``7``7``50.5"));
    QCOMPARE(w->txtAdvance->text(), QStringLiteral("150.5"));
    QCOMPARE(billRows(*w).size(), 2);
    QCOMPARE(w->lbTotalAdjusted->text(), QStringLiteral("150.50"));
    QCOMPARE(w->lbBalToAdj->text(), QStringLiteral("449.5"));
}

void TestAgainstRef::referencesInEditMode()
{
    const QString refs = QStringLiteral("1``3``7``150!~1``1``7``120!~2``0``0``30");
    // In edit mode each bill entry's amount is added back to that bill's balance: SL/0001 shows
    // 500 + 120 = 620, SL/0003 shows 400 - 400 + 150 = 150. The three entries total 150 + 120 + 30
    // = 300, the whole amount.
    auto w = open(Currency(300), refs, 2);
    QVERIFY(!w->cmdCleanRef->isHidden());
    // The fully adjusted bill the string names is listed, its amounts added back.
    QCOMPARE(billRows(*w), (QStringList{QStringLiteral("SL/0002|05/04/2024|300.00|200.00|"),
                                        QStringLiteral("SL/0001|10/04/2024|500.00|620.00|120"),
                                        QStringLiteral("SL/0003|20/04/2024|400.00|150.00|150")}));
    QCOMPARE(w->txtAdvance->text(), QStringLiteral("30"));
    QCOMPARE(w->lbTotalAdjusted->text(), QStringLiteral("300.00"));
    QCOMPARE(w->lbBalToAdj->text(), QStringLiteral("0"));
    QCOMPARE(w->ActiveAGRefStr, refs);

    // In add mode the same string only widens the list.
    auto a = open(Currency(300), refs, 1);
    // In add mode SL/0003 gets a row, but with amount 0 and a blank balance.
    QCOMPARE(billRows(*a).size(), 3);
    QCOMPARE(a->fg->TextMatrix(rowOf(*a, QStringLiteral("SL/0003")), W::colAmtToAdj), QStringLiteral("0"));
    QCOMPARE(a->fg->TextMatrix(rowOf(*a, QStringLiteral("SL/0003")), W::colBalAmt), QString());

    // CleanRef drops every reference.
    w->cmdCleanRef->click();
    // CleanRef goes back to the stored figures: SL/0003 drops out, SL/0001 shows 500 again, and
    // the whole 300 is again left to adjust.
    QCOMPARE(w->ActiveAGRefStr, QString());
    QCOMPARE(w->txtAdvance->text(), QStringLiteral("0"));
    QCOMPARE(billRows(*w), (QStringList{QStringLiteral("SL/0002|05/04/2024|300.00|200.00|"),
                                        QStringLiteral("SL/0001|10/04/2024|500.00|500.00|")}));
    QCOMPARE(w->lbTotalAdjusted->text(), QString());
    QCOMPARE(w->lbBalToAdj->text(), QStringLiteral("300"));
}

void TestAgainstRef::unreadableEntries_data()
{
    QTest::addColumn<QString>("refs");
    QTest::addColumn<QString>("advance");
    QTest::addColumn<int>("rows");

    // An entry without exactly four fields, or whose type or id is not a number, is skipped whole,
    // and the rest of the string is still read. So "1``3 or 1=1``7``10" names no bill and SL/0003
    // stays unlisted. An amount that is not a number drops only its own entry, so the bill entry
    // after it still adds SL/0003 as a third row.
    QTest::newRow("three fields") << "1``3``7!~2``0``0``5" << "5" << 2;
    QTest::newRow("five fields") << "2``0``0``5``1" << "0" << 2;
    QTest::newRow("id not a number") << "1``3 or 1=1``7``10" << "0" << 2;
    QTest::newRow("type not a number") << "x``3``7``10!~2``0``0``1.25" << "1.25" << 2;
    QTest::newRow("amount not a number") << "2``0``0``ten!~1``3``7``10" << "0" << 3;
    QTest::newRow("empty entries") << "!~!~2``0``0``3" << "3" << 2;
}

void TestAgainstRef::unreadableEntries()
{
    QFETCH(QString, refs);
    QFETCH(QString, advance);
    QFETCH(int, rows);
    ScriptedBoxes boxes;
    // Opened in edit mode, where entries are read; no case may raise a message box.
    auto w = open(Currency(600), refs, 2);
    QCOMPARE(w->txtAdvance->text(), advance);
    QCOMPARE(billRows(*w).size(), rows);
    QVERIFY(boxes.calls.isEmpty());
}

void TestAgainstRef::amountCappedByBalance_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("total");

    // SL/0002 has 200 open. A typed amount above that is cut down to 200 and still taken, and the
    // total label shows the kept figure with two decimals.
    QTest::newRow("above the balance") << "500" << true << "200" << "200.00";
    QTest::newRow("the balance") << "200" << true << "200" << "200.00";
    QTest::newRow("below") << "150.25" << true << "150.25" << "150.25";
    // No figure: the edit is refused and the cell keeps its amount.
    QTest::newRow("below zero") << "-5" << false << "0" << "";
}

void TestAgainstRef::amountCappedByBalance()
{
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    QFETCH(QString, kept);
    QFETCH(QString, total);
    auto w = open(Currency(600));
    const int r = rowOf(*w, QStringLiteral("SL/0002"));
    // EditCellText returns whether the edit was accepted. On refusal the cell and the totals stay
    // as they were.
    QCOMPARE(w->fg->EditCellText(r, W::colAmtToAdj, typed), taken);
    QCOMPARE(w->fg->TextMatrix(r, W::colAmtToAdj), kept);
    QCOMPARE(w->lbTotalAdjusted->text(), total);
}

void TestAgainstRef::onlyAmountToAdjustEdits()
{
    auto w = open(Currency(600));
    // Every column before colAmtToAdj refuses an edit, and the bill's balance is untouched.
    for (int c = 0; c < W::colAmtToAdj; ++c) { QVERIFY(!w->fg->EditCellText(1, c, QStringLiteral("1"))); }
    QCOMPARE(w->fg->TextMatrix(1, W::colBalAmt), QStringLiteral("200.00"));
    // Typing into the amount takes digits and the point only.
    w->show();
    // The window has to be active for key clicks to reach the grid and open its editor.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->fg->setFocus();
    QTRY_VERIFY(w->fg->hasFocus());
    w->fg->setRow(2);
    w->fg->setCol(W::colAmtToAdj);
    QTest::keyClick(w->fg, '-');                 // refused: no editor opens
    QVERIFY(!w->fg->IsEditing());
    // A digit opens the editor with itself as the first character, and the 'a' typed after it is
    // dropped. So "1", "2", "." and "5" give 12.5 on SL/0001, which has 500 open and so no cap
    // applies.
    QTest::keyClick(w->fg, '1');
    QVERIFY(w->fg->IsEditing());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("a2.5"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(w->fg->TextMatrix(2, W::colAmtToAdj), QStringLiteral("12.5"));
    QCOMPARE(w->lbTotalAdjusted->text(), QStringLiteral("12.50"));
    w->reject();
}

void TestAgainstRef::restIntoBill_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("advance");
    QTest::addColumn<QString>("bill");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    // F5 fills the row with the rest of the amount: amount minus advance minus all bill amounts,
    // plus the row's own amount, capped by the bill's balance. When that rest is not above zero
    // the cell is left alone. For example 450 - 300 - 40 + 40 = 150 on SL/0001, while 100 - 150 -
    // 3 + 3 = -50 keeps the 3.
    QTest::newRow("rest smaller than the balance") << "150" << "0" << "SL/0001" << "0" << "150";
    QTest::newRow("rest larger than the balance") << "600" << "0" << "SL/0002" << "0" << "200";
    QTest::newRow("the cell's own amount counts as rest") << "450" << "300" << "SL/0001" << "40" << "150";
    QTest::newRow("nothing left") << "100" << "100" << "SL/0001" << "7" << "7";
    QTest::newRow("over-settled already") << "100" << "150" << "SL/0002" << "3" << "3";
}

void TestAgainstRef::restIntoBill()
{
    QFETCH(QString, amount);
    QFETCH(QString, advance);
    QFETCH(QString, bill);
    QFETCH(QString, before);
    QFETCH(QString, after);
    // fromText reads the decimal figure from text.
    auto w = open(Currency::fromText(amount));
    w->txtAdvance->setText(advance);
    const int r = rowOf(*w, bill);
    // The cell is set directly rather than through an edit, so RefreshTotals follows to bring the
    // totals in line before F5 reads them.
    w->fg->setTextMatrix(r, W::colAmtToAdj, before);
    w->RefreshTotals();
    w->fg->setRow(r);
    QTest::keyClick(w->fg, Qt::Key_F5);
    QCOMPARE(w->fg->TextMatrix(r, W::colAmtToAdj), after);
    // The other bill's cell stays at its add-mode 0, so the total adjusted is the advance plus
    // this row alone.
    QCOMPARE(w->TotalAdjusted(), Currency::fromText(advance) + Currency::fromText(after));
}

void TestAgainstRef::advanceBox()
{
    auto w = open(Currency(600));
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->txtAdvance->setFocus();
    QTRY_VERIFY(w->txtAdvance->hasFocus());
    // The focused advance box turns grey.
    QCOMPARE(w->txtAdvance->palette().color(QPalette::Base), QColor(191, 191, 191));
    w->txtAdvance->clear();
    // Letters and the minus sign are dropped as they are typed.
    QTest::keyClicks(w->txtAdvance, QStringLiteral("1a-2.5"));
    QCOMPARE(w->txtAdvance->text(), QStringLiteral("12.5"));
    QCOMPARE(w->lbBalToAdj->text(), QStringLiteral("587.5"));   // every change counts at once

    // F5: the rest of the amount, with no bill's limit.
    w->fg->setTextMatrix(rowOf(*w, QStringLiteral("SL/0001")), W::colAmtToAdj, QStringLiteral("500"));
    // F5 in the box takes the amount minus all bill amounts, not counting the box's own 12.5: 600
    // - 500 = 100. No bill's balance limits it.
    QTest::keyClick(w->txtAdvance, Qt::Key_F5);
    QCOMPARE(w->txtAdvance->text(), QStringLiteral("100"));
    QCOMPARE(w->lbBalToAdj->text(), QStringLiteral("0"));
    // Nothing left: the box keeps its amount.
    w->fg->setTextMatrix(rowOf(*w, QStringLiteral("SL/0002")), W::colAmtToAdj, QStringLiteral("200"));
    // With 500 + 200 on bills the rest is 600 - 700 + 25 = -75, which is below zero, so F5 changes
    // nothing.
    w->txtAdvance->setText(QStringLiteral("25"));
    QTest::keyClick(w->txtAdvance, Qt::Key_F5);
    QCOMPARE(w->txtAdvance->text(), QStringLiteral("25"));
    // Enter moves on.
    QTest::keyClick(w->txtAdvance, Qt::Key_Return);
    QVERIFY(!w->txtAdvance->hasFocus());
    QCOMPARE(w->txtAdvance->palette().color(QPalette::Base), QColor(Qt::white));
    w->reject();
}

void TestAgainstRef::doneAndCancel()
{
    ScriptedBoxes boxes;
    {
        auto w = open(Currency(600));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Parts that do not make up the amount: the window stays, with nothing to give back.
        QVERIFY(w->fg->EditCellText(rowOf(*w, QStringLiteral("SL/0001")), W::colAmtToAdj, QStringLiteral("350")));
        // Done refuses any total other than the amount and shows no message. IsSaveCancelled stays
        // set and no string is produced.
        w->cmdDone->click();
        QVERIFY(w->isVisible());
        QVERIFY(w->IsSaveCancelled);
        QCOMPARE(w->ActiveAGRefStr, QString());
        QVERIFY(boxes.calls.isEmpty());
        // Once they do, Done hides it with the settlement.
        QVERIFY(w->fg->EditCellText(rowOf(*w, QStringLiteral("SL/0002")), W::colAmtToAdj, QStringLiteral("200")));
        w->txtAdvance->setText(QStringLiteral("50"));
        w->cmdDone->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QVERIFY(!w->IsSaveCancelled);
        const QString settled = w->ActiveAGRefStr;
        QCOMPARE(settled, QStringLiteral("1``2``7``200!~1``1``7``350!~2``0``0``50"));
        QVERIFY(boxes.calls.isEmpty());

        // The string reads back as written.
        auto again = open(Currency(600), settled, 2);
        // Read back in edit mode, each balance gets its amount added again: 200 + 200 = 400 and
        // 500 + 350 = 850.
        QCOMPARE(billRows(*again), (QStringList{QStringLiteral("SL/0002|05/04/2024|300.00|400.00|200"),
                                                QStringLiteral("SL/0001|10/04/2024|500.00|850.00|350")}));
        QCOMPARE(again->txtAdvance->text(), QStringLiteral("50"));
        QCOMPARE(again->lbBalToAdj->text(), QStringLiteral("0"));
    }
    {
        // An amount with more decimals than the labels show is compared exactly.
        auto w = open(Currency::fromText(QStringLiteral("100.005")));
        // 100.005 and 100.01 look alike in a two-decimal label, yet only the exact figure passes,
        // and the string keeps all three decimals.
        w->txtAdvance->setText(QStringLiteral("100.01"));
        QVERIFY(!w->CheckSettlement());
        w->txtAdvance->setText(QStringLiteral("100.005"));
        QVERIFY(w->CheckSettlement());
        QCOMPARE(w->ActiveAGRefStr, QStringLiteral("2``0``0``100.005"));
    }
    // Cancel and Esc both hide the window, set IsSaveCancelled and clear ActiveAGRefStr, even
    // though the window opened with a valid string.
    for (bool byEsc : {false, true}) {
        auto w = open(Currency(100), QStringLiteral("2``0``0``100"), 2);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        if (byEsc) {
            QTest::keyClick(w.get(), Qt::Key_Escape);
        } else {
            w->cmdCancel->click();
        }
        QVERIFY(!w->isVisible());
        QVERIFY(w->IsSaveCancelled);
        QCOMPARE(w->ActiveAGRefStr, QString());
    }
}

void TestAgainstRef::developerMode()
{
    // Developer mode titles the window with the account id and shows the bill query in a box. The
    // query asks for debit lines of account 10 with something left to adjust, oldest first.
    IsDevMode = true;
    ScriptedBoxes boxes;
    auto w = open(Currency(200));
    QCOMPARE(w->windowTitle(), QString::number(Party));
    QCOMPARE(boxes.calls.size(), 1);
    QVERIFY(boxes.prompts()[0].startsWith(QStringLiteral("Select Trans.VoucherID,Trans.VoucherTypeID,Trans.VoucherNoString ,Trans.VoucherDate, TransDetails.DebitAmount as [VAmt],")));
    QVERIFY(boxes.prompts()[0].endsWith(QStringLiteral(" and TransDetails.AccountID=10 and ( (TransDetails.DebitAmount-TransDetails.AmtAdjusted > 0)) Order By Trans.VoucherDate asc")));
    w->txtAdvance->setText(QStringLiteral("200"));
    // In developer mode a passing check also shows the built string in a box.
    QVERIFY(w->CheckSettlement());
    QCOMPARE(boxes.prompts().last(), QStringLiteral("2``0``0``200"));
    // Cleared here as well, though init clears it again before the next test.
    IsDevMode = false;
}

void TestAgainstRef::gridFocus()
{
    auto w = open(Currency(600));
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // The cursor starts on column 0 so the test can see focus move it.
    w->fg->setCol(0);
    w->txtAdvance->setFocus();
    QTRY_VERIFY(w->txtAdvance->hasFocus());
    w->fg->setFocus();
    QTRY_VERIFY(w->fg->hasFocus());
    // While the grid has focus its fixed cells take this colour, and the cursor jumps to the
    // amount column of a bill row.
    QCOMPARE(w->fg->BackColorFixed(), quint32(0x00C0C0));
    QVERIFY(w->fg->Row() >= 1);
    QCOMPARE(w->fg->Col(), int(W::colAmtToAdj));
    w->txtAdvance->setFocus();
    QTRY_VERIFY(w->txtAdvance->hasFocus());
    // Losing focus brings back the fixed cells' other colour.
    QCOMPARE(w->fg->BackColorFixed(), quint32(0x8000000F));
    w->reject();
}

QTEST_MAIN(TestAgainstRef)
#include "tst_againstref.moc"
