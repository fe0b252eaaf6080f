// The quick ledger: opening balance from the opening row and the lines before the from-date,
// running balance, left-out lines, overdue days, totals and clear balance, the whole ledger
// without a from-date, the account kept on Show Ledger, the F7 pick, print, export and its
// opener.
#include "core/QeCDlg.h"
#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "lists/basQeFlexGrid.h"
#include "lists/frmPopup_New.h"
#include "platform/QeInk.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "platform/print/QeVSPrinter.h"
#include "print/frmPrint_Grid.h"
#include "reports/QeCheckDateEdit.h"
#include "reports/frmRpt_QuickLedger.h"

#include "SheetReaders.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextLayout>
#include <QtTest>

namespace {

using Col = frmRpt_QuickLedger::Col;

// Asha Traders (100) has an opening debit of 1000; Bharat (110), a supplier, has none;
// Chetan (102) has no lines at all.
const char *const Seed[] = {
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, OpeningBalance, AccountStatusID, CreatedByID) "
    "Values (100, 'Asha Traders', 27, 27, 1000, 1, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, CreatedByID) Values (110, 'Bharat Supplies', 26, 26, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, CreatedByID) Values (102, 'Chetan Idle', 27, 27, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, OpeningBalance, AccountStatusID, CreatedByID) "
    "Values (103, 'Dinesh Credit', 27, 27, 250, 2, 1)",
};

struct Line {
    int trans;
    int type;
    const char *date;
    const char *number;
    int account;
    const char *debit;
    const char *credit;
    int cross;
    const char *remarks;
    const char *adjusted;
    int cancelled;
    int hidden;
};

// Ledger lines: two before 1 April 2024, four in April, a cancelled and a hidden one in April,
// one in May; the supplier's two purchases.
const Line Lines[] = {
    {1, 7, "2024-03-20 00:00:00", "SL/0001", 100, "500", "0", 2, "march bill", "0", 0, 0},
    {2, 3, "2024-03-31 18:30:00", "RCPT/0001", 100, "0", "200", 1, "part paid", "0", 0, 0},
    {3, 7, "2024-04-01 00:00:00", "SL/0002", 100, "1180.5", "0", 2, "first bill", "1180.5", 0, 0},
    {4, 7, "2024-04-10 00:00:00", "SL/0003", 100, "0.5", "0", 2, "", "0", 0, 0},
    {5, 7, "2024-04-12 00:00:00", "SL/0004", 100, "999", "0", 2, "cancelled bill", "0", -1, 0},
    {6, 1, "2024-04-13 00:00:00", "JRNL/0001", 100, "777", "0", 0, "hidden line", "0", 0, -1},
    {7, 3, "2024-04-15 00:00:00", "RCPT/0002", 100, "0", "3000", 1, "cheque", "0", 0, 0},
    {8, 1, "2024-04-20 00:00:00", "JRNL/0002", 100, "19", "0", 0, "rate difference", "0", 0, 0},
    {9, 7, "2024-05-10 00:00:00", "SL/0005", 100, "50", "0", 2, "may bill", "0", 0, 0},
    {10, 6, "2024-04-05 00:00:00", "PUR/0001", 110, "0", "5000", 3, "", "1000", 0, 0},
    {11, 6, "2024-04-06 00:00:00", "PUR/0002", 110, "0", "300", 3, "", "300", 0, 0},
};

QStringList seedSql()
{
    QStringList sql;
    for (const char *s : Seed)
        sql << QString::fromLatin1(s);
    for (const Line &l : Lines) {
        sql << QStringLiteral("Insert Into Trans (TransID, VoucherTypeID, VoucherID, VoucherNoString, VoucherDate, CancelStatus, "
                              "Narration, CreatedByID) Values (%1, %2, %1, '%3', '%4', %5, 'narration %1', 1)")
                   .arg(l.trans).arg(l.type).arg(QString::fromLatin1(l.number), QString::fromLatin1(l.date)).arg(l.cancelled);
        sql << QStringLiteral("Insert Into TransDetails (TransID, VoucherID, VoucherTypeID, AccountID, RevAccID, DebitAmount, "
                              "CreditAmount, AmtAdjusted, Remarks, HideTransaction, DrCrID) Values (%1, %1, %2, %3, %4, %5, %6, %7, '%8', %9, %10)")
                   .arg(l.trans).arg(l.type).arg(l.account).arg(l.cross)
                   .arg(QString::fromLatin1(l.debit), QString::fromLatin1(l.credit), QString::fromLatin1(l.adjusted),
                        QString::fromLatin1(l.remarks))
                   .arg(l.hidden).arg(QString::fromLatin1(l.debit) == QLatin1String("0") ? 2 : 1);
    }
    return sql;
}

QDateTime date(int y, int m, int d) { return vb::MakeDate(y, m, d); }

} // namespace

class TestQuickLedger : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadState();
    void rangeLedger();
    void wholeLedger();
    void openingBalance_data();
    void openingBalance();
    void overdueDays_data();
    void overdueDays();
    void emptyAndUnknownAccounts_data();
    void emptyAndUnknownAccounts();
    void accountKeptOnShowLedger();
    void pickWithF7();
    void gridLooks();
    void rowHeightsFitTheirTexts_data();
    void rowHeightsFitTheirTexts();
    void devModeCaption();
    void printAndExport();
    void printThroughGridPrintWindow();
    void opener_data();
    void opener();

private:
    // A window for the range 1 to 30 April 2024 (or the whole ledger), built for an account.
    std::unique_ptr<frmRpt_QuickLedger> ledger(int account, bool fromDate = true,
                                               const QDateTime &from = date(2024, 4, 1),
                                               const QDateTime &to = date(2024, 4, 30));

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedBoxes> m_boxes;
};

void TestQuickLedger::initTestCase()
{
    isolateSettings();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    QVERIFY2(cSQL->Execute_TransactionQueries(seedSql()), qPrintable(cSQL->LastError()));
}

void TestQuickLedger::init()
{
    m_boxes = std::make_unique<ScriptedBoxes>();
    IsDevMode = false;
}

void TestQuickLedger::cleanup()
{
    ThisApp::ClearModalDrivers();
    QeCDlg::SetFileDialogDriver({});
    m_boxes.reset();
    IsDevMode = false;
}

std::unique_ptr<frmRpt_QuickLedger> TestQuickLedger::ledger(int account, bool fromDate, const QDateTime &from,
                                                            const QDateTime &to)
{
    auto w = std::make_unique<frmRpt_QuickLedger>();
    w->txtDT1->setDateValue(from);
    w->txtDT1->setHasValue(fromDate);
    w->txtDT2->setDate(to.date());
    w->Connect_QuickLedger(account, 0);
    return w;
}

void TestQuickLedger::loadState()
{
    frmRpt_QuickLedger w;
    QCOMPARE(w.objectName(), QStringLiteral("frmRpt_QuickLedger"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Quick Ledger"));
    QCOMPARE(w.txtDT1->Value(), basQeGlobal::GetFinYearStart());
    QCOMPARE(w.txtDT2->date(), vb::Today().date().addDays(1));
    QVERIFY(w.txtDT2->isEnabled());
    QCOMPARE(w.lbAccName->text(), QStringLiteral("Press F7 To Select Account"));
    QCOMPARE(w.cmdGetAcc->text(), QStringLiteral("Press F7 To Select Account"));
    QCOMPARE(w.AccountTag(), QString());
    QCOMPARE(w.txtAccName->text(), QString());
    QCOMPARE(w.fl->Rows(), 1);
    QCOMPARE(w.fl->Cols(), 1);
    // Show Ledger without an account does nothing.
    w.cmdRefresh->click();
    QCOMPARE(w.fl->Rows(), 1);
    QVERIFY(m_boxes->calls.isEmpty());
    // Clearing the from-date switches the to-date off, and back.
    w.txtDT1->checkBox()->click();
    QVERIFY(!w.txtDT1->HasValue());
    QVERIFY(!w.txtDT1->Value().isValid());
    QVERIFY(!w.txtDT2->isEnabled());
    w.txtDT1->checkBox()->click();
    QVERIFY(w.txtDT2->isEnabled());
}

void TestQuickLedger::rangeLedger()
{
    auto w = ledger(100);
    QeFlexGrid *g = w->fl;
    QCOMPARE(w->lbAccName->text(), QStringLiteral("Asha Traders"));
    QCOMPARE(gridRow(g, 0), (QStringList{"SrNo", "VType", "VouDate", "VouNo", "With Acc", "Remarks", "Debit", "Credit", "RngSum", "OD"}));
    // Opening: 1000 opening debit + 500 - 200 before 1 April. The cancelled and hidden lines and
    // the May line are left out.
    const QList<QStringList> expected = {
        {"1", "OBal", "", "", "", "", "1300.00", "", "1300.00", ""},
        {"2", "Sales", "4/1/2024", "SL/0002", "Sales", "first bill", "1180.50", "", "2480.50", "CLR"},
        {"3", "Sales", "4/10/2024", "SL/0003", "Sales", "narration 4", ".50", "", "2481.00", "20"},
        {"4", "Receipt", "4/15/2024", "RCPT/0002", "Cash", "cheque", "", "3000.00", "-519.00", ""},
        {"5", "Journal", "4/20/2024", "JRNL/0002", "", "rate difference", "19.00", "", "-500.00", ""},
        {"", "", "", "", "", "Total", "2500.00", "3000.00", "-500.00", ""},
        {"", "", "", "", "", "Clear Balance", "", "500.00", "", ""},
    };
    QCOMPARE(g->Rows(), int(expected.size()) + 1);
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(gridRow(g, i + 1), expected[i]);
    // The totals row is bold blue, the clear-balance row bold red, from column 1 on.
    const int total = g->Rows() - 2;
    for (int c = 1; c < g->Cols(); ++c) {
        QCOMPARE(g->Cell(QeFlexGrid::flexcpForeColor, total, c).toUInt(), 0xFF0000u);
        QVERIFY(g->Cell(QeFlexGrid::flexcpFontBold, total, c).toBool());
        QCOMPARE(g->Cell(QeFlexGrid::flexcpForeColor, total + 1, c).toUInt(), 0x0000FFu);
        QVERIFY(g->Cell(QeFlexGrid::flexcpFontBold, total + 1, c).toBool());
    }
    QVERIFY(!g->Cell(QeFlexGrid::flexcpFontBold, total, 0).toBool());
    // Open days are red; "CLR" is not.
    QCOMPARE(g->Cell(QeFlexGrid::flexcpForeColor, 3, Col::ColOD).toUInt(), 0x0000FFu);
    QVERIFY(g->Cell(QeFlexGrid::flexcpForeColor, 2, Col::ColOD).toUInt() != 0x0000FFu);
}

void TestQuickLedger::wholeLedger()
{
    auto w = ledger(100, false);
    QeFlexGrid *g = w->fl;
    QVERIFY(!w->txtDT2->isEnabled());
    // Every live line, the query's own opening row first with no date or remarks, no
    // separate opening row; lines after the to-date are there too.
    QCOMPARE(gridColumn(g, Col::ColVType),
             (QStringList{"OBal", "Sales", "Receipt", "Sales", "Sales", "Receipt", "Journal", "Sales", "", ""}));
    QCOMPARE(gridRow(g, 1), (QStringList{"1", "OBal", "", "", "", "", "1000.00", "", "1000.00", ""}));
    QCOMPARE(gridColumn(g, Col::ColVouNo).mid(1, 7),
             (QStringList{"SL/0001", "RCPT/0001", "SL/0002", "SL/0003", "RCPT/0002", "JRNL/0002", "SL/0005"}));
    QCOMPARE(gridColumn(g, Col::ColRngSum),
             (QStringList{"1000.00", "1500.00", "1300.00", "2480.50", "2481.00", "-519.00", "-500.00", "-450.00", "-450.00", ""}));
    QCOMPARE(g->TextMatrix(g->Rows() - 2, Col::ColDebit), QStringLiteral("2750.00"));
    QCOMPARE(g->TextMatrix(g->Rows() - 2, Col::ColCredit), QStringLiteral("3200.00"));
    QCOMPARE(g->TextMatrix(g->Rows() - 1, Col::ColCredit), QStringLiteral("450.00"));
    // Overdue days count to today.
    QCOMPARE(g->TextMatrix(5, Col::ColOD), QString::number(vb::DaysBetween(date(2024, 4, 10), vb::Today())));
    QCOMPARE(g->TextMatrix(8, Col::ColOD), QString::number(vb::DaysBetween(date(2024, 5, 10), vb::Today())));
}

void TestQuickLedger::openingBalance_data()
{
    QTest::addColumn<int>("account");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QString>("debit");
    QTest::addColumn<QString>("credit");
    QTest::addColumn<QString>("balance");

    // The opening row of the account counts in every from-date.
    QTest::newRow("before any line") << 100 << date(2024, 1, 1) << "1000.00" << "" << "1000.00";
    // A line at 18:30 on 31 March counts before 1 April; the 1 April line does not.
    QTest::newRow("first of april") << 100 << date(2024, 4, 1) << "1300.00" << "" << "1300.00";
    QTest::newRow("second of april") << 100 << date(2024, 4, 2) << "2480.50" << "" << "2480.50";
    // A credit opening goes into Credit and shows negative in the running balance.
    QTest::newRow("after the receipt") << 100 << date(2024, 4, 16) << "" << "519.00" << "-519.00";
    QTest::newRow("credit opening") << 103 << date(2024, 4, 1) << "" << "250.00" << "-250.00";
    QTest::newRow("nothing before") << 110 << date(2024, 4, 1) << "" << "" << "";
}

void TestQuickLedger::openingBalance()
{
    QFETCH(int, account);
    QFETCH(QDateTime, from);
    QFETCH(QString, debit);
    QFETCH(QString, credit);
    QFETCH(QString, balance);
    auto w = ledger(account, true, from);
    QCOMPARE(w->fl->TextMatrix(1, Col::ColVType), QStringLiteral("OBal"));
    QCOMPARE(w->fl->TextMatrix(1, Col::ColDebit), debit);
    QCOMPARE(w->fl->TextMatrix(1, Col::ColCredit), credit);
    QCOMPARE(w->fl->TextMatrix(1, Col::ColRngSum), balance);
}

void TestQuickLedger::overdueDays_data()
{
    QTest::addColumn<int>("account");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<QStringList>("od");

    // Sales judged by debit, purchases by credit, each against its settled part; days to the
    // to-date.
    QTest::newRow("sales") << 100 << date(2024, 4, 30) << QStringList{"", "CLR", "20", "", "", "", ""};
    QTest::newRow("sales, later to-date") << 100 << date(2024, 5, 5) << QStringList{"", "CLR", "25", "", "", "", ""};
    QTest::newRow("purchases") << 110 << date(2024, 4, 30) << QStringList{"", "25", "CLR", "", ""};
    // A line dated on the to-date is 0 days old.
    QTest::newRow("purchase, same day") << 110 << date(2024, 4, 5) << QStringList{"", "0", "", ""};
}

void TestQuickLedger::overdueDays()
{
    QFETCH(int, account);
    QFETCH(QDateTime, to);
    QFETCH(QStringList, od);
    auto w = ledger(account, true, date(2024, 4, 1), to);
    QCOMPARE(gridColumn(w->fl, Col::ColOD), od);
}

void TestQuickLedger::emptyAndUnknownAccounts_data()
{
    QTest::addColumn<int>("account");
    QTest::addColumn<QString>("heading");
    QTest::newRow("no lines") << 102 << "Chetan Idle";
    QTest::newRow("no such account") << 9999 << "";
}

void TestQuickLedger::emptyAndUnknownAccounts()
{
    QFETCH(int, account);
    QFETCH(QString, heading);
    auto w = ledger(account);
    QCOMPARE(w->lbAccName->text(), heading);
    QCOMPARE(w->fl->Rows(), 4);
    QCOMPARE(gridRow(w->fl, 1), (QStringList{"1", "OBal", "", "", "", "", "", "", "", ""}));
    QCOMPARE(gridRow(w->fl, 2), (QStringList{"", "", "", "", "", "Total", "", "", "", ""}));
    QCOMPARE(gridRow(w->fl, 3), (QStringList{"", "", "", "", "", "Clear Balance", "", "", "", ""}));
}

void TestQuickLedger::accountKeptOnShowLedger()
{
    auto w = ledger(100);
    QCOMPARE(w->AccountTag(), QStringLiteral("100"));
    QCOMPARE(w->txtAccName->text(), QStringLiteral("Asha Traders"));
    // A new range takes effect at the next Show Ledger, for the same account.
    w->txtDT1->setDateValue(date(2024, 4, 16));
    w->txtDT2->setDate(QDate(2024, 5, 31));
    w->cmdRefresh->click();
    QCOMPARE(w->AccountTag(), QStringLiteral("100"));
    QCOMPARE(w->txtAccName->text(), QStringLiteral("Asha Traders"));
    QCOMPARE(w->lbAccName->text(), QStringLiteral("Asha Traders"));
    QCOMPARE(gridColumn(w->fl, Col::ColVouNo), (QStringList{"", "JRNL/0002", "SL/0005", "", ""}));
    QCOMPARE(w->fl->TextMatrix(1, Col::ColCredit), QStringLiteral("519.00"));
    // And again: the same ledger.
    const QStringList before = gridColumn(w->fl, Col::ColRngSum);
    w->cmdRefresh->click();
    QCOMPARE(gridColumn(w->fl, Col::ColRngSum), before);
    // Typing in the box changes only its text.
    w->txtAccName->setText(QStringLiteral("someone else"));
    w->cmdRefresh->click();
    QCOMPARE(w->lbAccName->text(), QStringLiteral("Asha Traders"));
}

void TestQuickLedger::pickWithF7()
{
    auto w = std::make_unique<frmRpt_QuickLedger>();
    w->txtDT1->setDateValue(date(2024, 4, 1));
    w->txtDT2->setDate(QDate(2024, 4, 30));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));

    // F7 from the grid opens the all-accounts pick list; Enter takes the match.
    int kind = -1;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *p = qobject_cast<frmPopup_New *>(d);
        QVERIFY(p);
        kind = p->ListSQL().contains(QStringLiteral("IsDisabled =0")) ? 105 : 0;
        QTest::keyClicks(p->txtName, QStringLiteral("bharat"));
        QTest::keyClick(p->txtName, Qt::Key_Return);
    });
    w->fl->setFocus();
    QTest::keyClick(w->fl, Qt::Key_F7);
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    QCOMPARE(kind, 105);
    QCOMPARE(w->AccountTag(), QStringLiteral("110"));
    QCOMPARE(w->txtAccName->text(), QStringLiteral("Bharat Supplies"));
    QCOMPARE(w->lbAccName->text(), QStringLiteral("Bharat Supplies"));
    QCOMPARE(gridColumn(w->fl, Col::ColVouNo), (QStringList{"", "PUR/0001", "PUR/0002", "", ""}));

    // A cancelled pick (from the button, with the focus in the account box) changes nothing.
    ThisApp::PushModalDriver([](QDialog *d) {
        auto *p = qobject_cast<frmPopup_New *>(d);
        QVERIFY(p);
        QTest::keyClick(p->txtName, Qt::Key_Escape);
    });
    w->cmdGetAcc->click();
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    QCOMPARE(w->AccountTag(), QStringLiteral("110"));
    QCOMPARE(w->fl->Rows(), 6);

    // F7 in the account box works as well.
    ThisApp::PushModalDriver([](QDialog *d) {
        auto *p = qobject_cast<frmPopup_New *>(d);
        QVERIFY(p);
        QTest::keyClicks(p->txtName, QStringLiteral("asha"));
        QTest::keyClick(p->txtName, Qt::Key_Return);
    });
    w->txtAccName->setFocus();
    QTest::keyClick(w->txtAccName, Qt::Key_F7);
    QCOMPARE(w->AccountTag(), QStringLiteral("100"));
    QCOMPARE(w->fl->TextMatrix(1, Col::ColDebit), QStringLiteral("1300.00"));
    QVERIFY(m_boxes->calls.isEmpty());
}

void TestQuickLedger::gridLooks()
{
    auto w = ledger(100);
    QeFlexGrid *g = w->fl;
    const int widths[] = {600, 1500, 1200, 1500, 2000, 2000, 1300, 1300, 1300, 500};
    const int aligns[] = {4, 4, 4, 4, 1, 1, 7, 7, 7, 4};
    for (int c = 0; c < 10; ++c) {
        QCOMPARE(g->ColWidth(c), widths[c]);
        QCOMPARE(g->ColAlignment(c), aligns[c]);
        QCOMPARE(g->Cell(QeFlexGrid::flexcpAlignment, 0, c).toInt(), int(QeFlexGrid::flexAlignCenterTop));
    }
    QVERIFY(g->WordWrap());
    QCOMPARE(g->BackColorAlternate(), 0xFAFADCu);
    QCOMPARE(vb::FromQColor(w->lbAccName->palette().color(QPalette::Window)), 0xC0E0FFu);
    QCOMPARE(w->lbFooter->text(), QString());
    // Rows are fitted to their texts with room to spare; a long remark wraps to a taller row.
    const int oneLine = g->RowHeight(1);
    QVERIFY(oneLine > vb::PixelsToTwips(QFontMetrics(g->font()).height()));
    for (int r = 1; r < g->Rows(); ++r)
        QVERIFY(g->RowHeight(r) >= oneLine);
    const QString remark = QStringLiteral("being the balance of goods sent on approval and kept by the party");
    QVERIFY(cSQL->ExecuteQuery(QStringLiteral("Update TransDetails Set Remarks='") + remark + QStringLiteral("' Where TransID=8")) >= 0);
    w->cmdRefresh->click();
    QCOMPARE(g->TextMatrix(5, Col::ColRemarks), remark);
    QVERIFY(g->RowHeight(5) > oneLine);
    QCOMPARE(g->RowHeight(4), oneLine);
    QVERIFY(cSQL->ExecuteQuery(QStringLiteral("Update TransDetails Set Remarks='rate difference' Where TransID=8")) >= 0);
}

// Every row is as tall as the tallest of its texts wrapped at its column's width (in the cell's
// own font, 30 twips to spare), and no taller; rows of one line keep the grid's smallest height.
// Remarks, voucher numbers and account names of every kind: short, wrapping, with a line break,
// one long word, other than ASCII; the whole ledger and a range, whose bold totals rows show
// the same figures.
void TestQuickLedger::rowHeightsFitTheirTexts_data()
{
    QTest::addColumn<bool>("fromDate");
    QTest::newRow("from a date") << true;
    QTest::newRow("whole ledger") << false;
}

// Every row of the shown ledger is as tall as its texts need at the widths the columns show
// at, measured as the view draws them: a debit of the largest amount makes the figure columns
// wider and the account names and remarks give them room once the window is on the screen,
// after the ledger was built. No row is a line taller than its texts need.
void TestQuickLedger::rowHeightsFitTheirTexts()
{
    QFETCH(bool, fromDate);
    const QStringList set = {
        QStringLiteral("Update TransDetails Set Remarks='being the balance of goods sent on approval and kept by the party "
                       "after the second reminder' Where TransID=3"),
        QStringLiteral("Update TransDetails Set Remarks='cheque returned' || char(10) || 'charges debited' Where TransID=7"),
        QStringLiteral("Update TransDetails Set Remarks='Rückgabe der Ware über Spediteur Müller & Söhne wegen Qualitätsmängel' "
                       "Where TransID=8"),
        QStringLiteral("Update TransDetails Set Remarks='Transportchargesreimbursedbythepartyagainstourdebitnote' Where TransID=9"),
        QStringLiteral("Update TransDetails Set Remarks='Goods once sold will not be taken back', DebitAmount=99999999999.49 "
                       "Where TransID=4"),
        QStringLiteral("Update Trans Set VoucherNoString='SL/0003 (revised for the party)' Where TransID=4"),
        QStringLiteral("Update Accounts Set AccountName='Sales of goods sent outside the state on approval' Where AccountID=2"),
    };
    const QStringList reset = {
        QStringLiteral("Update TransDetails Set Remarks='first bill' Where TransID=3"),
        QStringLiteral("Update TransDetails Set Remarks='cheque' Where TransID=7"),
        QStringLiteral("Update TransDetails Set Remarks='rate difference' Where TransID=8"),
        QStringLiteral("Update TransDetails Set Remarks='may bill' Where TransID=9"),
        QStringLiteral("Update TransDetails Set Remarks='', DebitAmount=0.5 Where TransID=4"),
        QStringLiteral("Update Trans Set VoucherNoString='SL/0003' Where TransID=4"),
        QStringLiteral("Update Accounts Set AccountName='Sales' Where AccountID=2"),
    };
    const QString salesName = cSQL->GetText(QStringLiteral("Select AccountName From Accounts Where AccountID=2"));
    QCOMPARE(salesName, QStringLiteral("Sales"));
    const auto restore = qScopeGuard([&] { QVERIFY(cSQL->Execute_TransactionQueries(reset)); });
    QVERIFY2(cSQL->Execute_TransactionQueries(set), qPrintable(cSQL->LastError()));

    // Built before it shows, as its opener builds it.
    auto w = ledger(100, fromDate, date(2024, 4, 1), date(2024, 5, 31));
    QeFlexGrid *g = w->fl;
    QCOMPARE(g->TextMatrix(fromDate ? 2 : 4, Col::ColWithAcc), QStringLiteral("Sales of goods sent outside the state on approval"));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    g->Refresh();
    QCoreApplication::processEvents();
    QVERIFY(g->ColWidth(Col::ColRemarks) < 2000);   // the remarks gave the figures room

    // As the view draws a cell's text: in the cell less the style's margin either side, wrapped at
    // its blanks.
    const int margin = g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1;
    QAbstractItemModel *model = g->model();
    QCOMPARE(model->rowCount(), g->Rows() - 1);
    QStringList faults;
    int plainHeight = -1;
    int taller = 0;
    for (int vr = 0; vr < model->rowCount(); ++vr) {
        const int r = vr + 1;
        int need = 0, cellHeight = 0, lineSpacing = 0;
        for (int c = 0; c < g->Cols(); ++c) {
            const QRect cell = g->visualRect(model->index(vr, c));
            if (g->ColHidden(c) || cell.isEmpty())
                continue;
            cellHeight = cell.height();
            const QeFlexGrid::CellLook lk = g->look(r, c);
            const QFontMetrics fm(lk.font);
            lineSpacing = std::max(lineSpacing, fm.lineSpacing());
            const int room = cell.width() - 2 * margin;
            if (lk.text.isEmpty()) {
                need = std::max(need, fm.height());
                continue;
            }
            // Wrapped at its blanks, as the view and print wrap it.
            QString text = lk.text;
            text.replace(QLatin1Char('\n'), QChar::LineSeparator);
            QTextLayout layout(text, lk.font);
            QeInk::LayOut(layout, room, true);
            need = std::max(need, QeInk::BlockOf(lk.font, layout).height);
        }
        if (need > cellHeight)
            faults << QStringLiteral("row %1 needs %2 px, has %3 (%4)").arg(r).arg(need).arg(cellHeight).arg(gridRow(g, r).join(u'|'));
        else if (cellHeight - need >= lineSpacing)
            faults << QStringLiteral("row %1 is a line taller than its %2 px: %3").arg(r).arg(need).arg(cellHeight);
        if (need <= QFontMetrics(g->font()).height()) {
            if (plainHeight < 0)
                plainHeight = cellHeight;
            if (cellHeight != plainHeight)
                faults << QStringLiteral("row %1 of one line is %2 px, others %3").arg(r).arg(cellHeight).arg(plainHeight);
        } else {
            ++taller;
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    // The long remarks, the line break, the accented remark, the long number and account name.
    QVERIFY2(taller >= 4, qPrintable(QString::number(taller)));
}

void TestQuickLedger::devModeCaption()
{
    IsDevMode = true;
    auto w = ledger(100);
    QCOMPARE(w->windowTitle(), QStringLiteral("100"));
}

void TestQuickLedger::printAndExport()
{
    auto w = ledger(100);
    struct Seen { QeFlexGrid *grid = nullptr; QString heading; int orientation = -1; quint32 back = 0; };
    Seen seen;
    const GridPrintOpener printOpener([&](QeFlexGrid *grid, const QString &heading, int orientation, int, int) {
        seen = {grid, heading, orientation, grid->BackColor()};
    });
    const QString before = basQeGlobal::FormatDateTimeText(vb::Now(), false);
    w->cmdPrint->click();
    const QString after = basQeGlobal::FormatDateTimeText(vb::Now(), false);
    QCOMPARE(seen.grid, w->fl);
    QCOMPARE(seen.orientation, 0);
    QCOMPARE(seen.back, 0xFFFFFFu);          // plain print looks while printing
    QVERIFY2(seen.heading == QStringLiteral("Asha Traders\r\nPrinted On ") + before + QStringLiteral("\r\n")
                 || seen.heading == QStringLiteral("Asha Traders\r\nPrinted On ") + after + QStringLiteral("\r\n"),
             qPrintable(seen.heading));

    QTemporaryDir dir;
    QeCDlg::SetFileDialogDriver([&](QFileDialog &dlg) {
        dlg.selectFile(dir.filePath(QStringLiteral("ledger")));
        return true;
    });
    w->cmdExport->click();
    const QString path = dir.filePath(QStringLiteral("ledger.xlsx"));
    QVERIFY(QFileInfo(path).size() > 0);
    QVERIFY(m_boxes->calls.isEmpty());

    // Calc shows every cell as the grid does; the dates are days, the amounts figures, and the
    // Total and Clear Balance rows are bold as in the grid.
    int compared = 0;
    const QString differences = differencesFromGrid(*w->fl, readSheetAsShown(path), &compared);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
    QCOMPARE(compared, w->fl->Rows() * w->fl->Cols());
    const QMap<QString, ReadCell> cells = readTypedSheet(path);
    const int total = w->fl->Rows() - 2;
    QCOMPARE(w->fl->TextMatrix(total, frmRpt_QuickLedger::ColRemarks), QStringLiteral("Total"));
    int days = 0;
    for (int r = 1; r < w->fl->Rows(); ++r) {
        const QString row = QString::number(r + 1);
        const QString dated = w->fl->TextMatrix(r, frmRpt_QuickLedger::ColVouDate);
        if (!dated.isEmpty()) {
            QCOMPARE(cells.value(QStringLiteral("C") + row).type, QStringLiteral("d"));
            QCOMPARE(QDateTime::fromString(cells.value(QStringLiteral("C") + row).value, Qt::ISODate).date(),
                     vb::CDate(dated).date());
            ++days;
        }
        for (const char *col : {"G", "H"}) {
            const QString text = w->fl->TextMatrix(r, *col - 'A');
            if (text.isEmpty())
                continue;
            QCOMPARE(cells.value(QString::fromLatin1(col) + row).type, QStringLiteral("n"));
            QCOMPARE(Currency::fromDouble(cells.value(QString::fromLatin1(col) + row).value.toDouble()), vb::ValCur(text));
        }
        QCOMPARE(cells.value(QStringLiteral("F") + row).bold, r >= total);
    }
    QVERIFY(days > 0);
}

void TestQuickLedger::printThroughGridPrintWindow()
{
    auto w = ledger(100);
    QString heading;
    int pages = 0;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *p = qobject_cast<frmPrint_Grid *>(d);
        QVERIFY(p);
        heading = p->txtPrintHeading->toPlainText();
        pages = p->vp->PageCount();
        p->cmdClose->click();
    });
    w->cmdPrint->click();
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    QVERIFY2(heading.startsWith(QStringLiteral("Asha Traders")), qPrintable(heading));
    QVERIFY(heading.contains(QStringLiteral("Printed On ")));
    QVERIFY(pages >= 1);
}

void TestQuickLedger::opener_data()
{
    QTest::addColumn<int>("account");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<int>("rows");
    // The default range runs from 1 April of this financial year to tomorrow, so the seeded
    // 2024 lines all sit in the opening row: opening, total and clear balance.
    QTest::newRow("account") << 100 << "Asha Traders" << 4;
    QTest::newRow("none") << -1 << "Press F7 To Select Account" << 1;
}

void TestQuickLedger::opener()
{
    QFETCH(int, account);
    QFETCH(QString, heading);
    QFETCH(int, rows);
    bool modal = false;
    QString seenHeading, tag;
    int seenRows = 0;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *w = qobject_cast<frmRpt_QuickLedger *>(d);
        QVERIFY(w);
        modal = w->isModal();
        seenHeading = w->lbAccName->text();
        seenRows = w->fl->Rows();
        tag = w->AccountTag();
        w->cmdClose->click();
    });
    ThisApp::OpenQuickLedger(account);
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    QVERIFY(modal);
    QCOMPARE(seenHeading, heading);
    QCOMPARE(tag, QString::number(account));
    QCOMPARE(seenRows, rows);
    for (QWidget *t : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<frmRpt_QuickLedger *>(t));
}

QTEST_MAIN(TestQuickLedger)
#include "tst_quickledger.moc"
