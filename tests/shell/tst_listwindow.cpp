// The grid filler and the list window: kinds, columns and frames, date range and Cancel Status
// rules, the remembered from-date, the commands and the openers they call, deletes refused
// while a master is in use, cancelling documents, print, export, filter and help.
#include "core/QeCDlg.h"
#include "core/QeGlobals.h"
#include "core/basQeFSO.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "lists/basQeFlexGrid.h"
#include "lists/clsQeFillDataInGrid.h"
#include "platform/MsgBox.h"
#include "platform/Settings.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "shell/frmChild_Master.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDateEdit>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QDialog>
#include <QtTest>

namespace {

// Collects every target handed to the open hook. init empties it before each test, so help() sees
// only the opens its own clicks caused.
QStringList g_opened;   // what ShellOpen was asked to open
// Installed once through basQeFSO::SetOpenHook in initTestCase. It only appends the target, which
// lets help() compare the opened addresses in the order the clicks asked for them.
void openHook(const QString &target) { g_opened << target; }

// One call reported by the opener probe set in init: the opener's name and its integer arguments
// in the order given. openers(), notAuthorised() and printCommands() compare whole calls against
// these.
struct OpenerCall {
    QString name;
    QList<int> args;
};

// The seeded rows all lie in June 2024.
const QDate June1(2024, 6, 1);
// openList uses this as its default to-date. Because the list counts the to-day up to 23:59, the
// default range takes in every seeded document.
const QDate June30(2024, 6, 30);

// The rows seed() writes in one transaction before every test. The ids are fixed because tests
// name them. Account 100 has documents, and 102 sits unused in group 40. Transporter 120 and
// finance company 130 appear on voucher 1, while 121 and 131 appear on nothing. Group 41 holds no
// account. Product 5 is disabled and product 6 is a service. The cancelled rows carry CancelStatus
// -1: sale 2, purchase 7, receipt 13 and transfer 3. Transfer 1 has RcvdByID 0, and transfer 2 is
// received with a RcvdOn time.
const char *const SeedSql[] = {
    "Insert Into AccountGroups (AccountGroupID, AccountGroup, BaseGroupID, IsSystem, LevelID, ParentGroupID) Values (40, 'Branch Debtors', 27, 0, 3, 27)",
    "Insert Into AccountGroups (AccountGroupID, AccountGroup, BaseGroupID, IsSystem, LevelID, ParentGroupID) Values (41, 'Empty Group', 27, 0, 3, 27)",
    "Insert Into Godowns (GodownID, Godown) Values (2, 'Shop')",
    "Insert Into Users (UserID, UserName, IsAdmin) Values (2, 'Ravi', 0)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, GSTNo, RegTypeID, MobileNo, City, OpeningBalance, CreatedByID) "
    "Values (100, 'Asha Traders', 27, 27, '27AAAPA1234A1Z5', 2, '9876543210', 'Pune', 1500.5, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, IsDisabled, CreatedByID) Values (101, 'Bharat Stores', 27, 27, -1, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, CreatedByID) Values (102, 'Chetan Unused', 40, 27, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, CreatedByID) Values (110, 'Chirag Supplies', 26, 26, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, CreatedByID) Values (120, 'Durga Roadways', 29, 29, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, CreatedByID) Values (121, 'Eagle Transport', 29, 29, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, CreatedByID) Values (130, 'Fincorp Ltd', 32, 32, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, CreatedByID) Values (131, 'Greenfin', 32, 32, 1)",
    "Insert Into Products (ProductID, ProductCode, ProductName, HSNCode, IsService, IsDisabled, ProdUnitID, AltUnitID, CreatedByID) Values (4, 'SR', 'Steel Rod', '7214', 0, 0, 1, 1, 1)",
    "Insert Into Products (ProductID, ProductCode, ProductName, HSNCode, IsService, IsDisabled, ProdUnitID, AltUnitID, CreatedByID) Values (5, 'OP', 'Old Pipe', '7306', 0, -1, 1, 1, 1)",
    "Insert Into Products (ProductID, ProductCode, ProductName, HSNCode, IsService, IsDisabled, ProdUnitID, AltUnitID, CreatedByID) Values (6, 'RS', 'Repair Service', '9987', -1, 0, 1, 1, 1)",
    // Invoices: a credit sale naming a transporter and a finance company, a cancelled cash sale,
    // a purchase, a sales return and a purchase return, each with its posting row.
    "Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, InvAccID, PayModeID, NetAmount, Remarks, TransporterID, FinThrAccID, CreatedByID, FinYear) "
    "Values (1, 7, 1, 'SL/0001', '2024-06-10 00:00:00', 100, 2, 2, 1180.5, 'first', 120, 130, 1, '24-25')",
    "Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, InvAccID, PayModeID, CashPartyName, NetAmount, CancelStatus, CreatedByID, FinYear) "
    "Values (2, 7, 2, 'SL/0002', '2024-06-12 00:00:00', 1, 2, 1, 'Walk-in Ramesh', 236, -1, 1, '24-25')",
    "Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, InvAccID, PayModeID, CashPartyName, NetAmount, CreatedByID, FinYear) "
    "Values (6, 7, 3, 'SL/0003', '2024-06-14 00:00:00', 1, 2, 1, 'Counter Sale Mohan', 50, 1, '24-25')",
    "Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, InvAccID, NetAmount, CreatedByID, FinYear) Values (3, 6, 1, 'PUR/0001', '2024-06-11 00:00:00', 110, 3, 5000, 1, '24-25')",
    "Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, InvAccID, NetAmount, CancelStatus, CreatedByID, FinYear) Values (7, 6, 2, 'PUR/0002', '2024-06-13 00:00:00', 110, 3, 700, -1, 1, '24-25')",
    "Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, InvAccID, NetAmount, CreatedByID, FinYear) Values (4, 9, 1, 'SRtn/0001', '2024-06-15 00:00:00', 100, 4, 100, 1, '24-25')",
    "Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, InvAccID, NetAmount, CreatedByID, FinYear) Values (5, 8, 1, 'PRtn/0001', '2024-06-16 00:00:00', 110, 5, 200, 1, '24-25')",
    "Insert Into Trans (TransID, VoucherID, VoucherTypeID, VoucherNo, VoucherDate, FirstTrans_AccountID, Amount, CreatedByID) Values (1, 1, 7, 1, '2024-06-10 00:00:00', 100, 1180.5, 1)",
    "Insert Into Trans (TransID, VoucherID, VoucherTypeID, VoucherNo, VoucherDate, FirstTrans_AccountID, Amount, CancelStatus, CreatedByID) Values (2, 2, 7, 2, '2024-06-12 00:00:00', 1, 236, -1, 1)",
    "Insert Into Trans (TransID, VoucherID, VoucherTypeID, VoucherNo, VoucherDate, FirstTrans_AccountID, Amount, CreatedByID) Values (3, 3, 6, 1, '2024-06-11 00:00:00', 110, 5000, 1)",
    // Vouchers of the six accounting kinds; the receipt is cancelled.
    "Insert Into Trans (TransID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, FirstTrans_AccountID, Amount, Narration, CreatedByID) Values (11, 1, 1, 'JRNL/0001', '2024-06-05 00:00:00', 100, 500, 'journal', 1)",
    "Insert Into Trans (TransID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, FirstTrans_AccountID, Amount, Narration, CreatedByID) Values (12, 10, 1, 'CNTRA/0001', '2024-06-05 00:00:00', 1, 600, 'contra', 1)",
    "Insert Into Trans (TransID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, FirstTrans_AccountID, Amount, Narration, CancelStatus, CreatedByID) Values (13, 3, 1, 'RCPT/0001', '2024-06-05 00:00:00', 100, 700, 'receipt', -1, 1)",
    "Insert Into Trans (TransID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, FirstTrans_AccountID, Amount, Narration, CreatedByID) Values (14, 2, 1, 'PYMNT/0001', '2024-06-05 00:00:00', 110, 800, 'payment', 1)",
    "Insert Into Trans (TransID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, FirstTrans_AccountID, Amount, Narration, CreatedByID) Values (15, 11, 1, 'DNote/0001', '2024-06-05 00:00:00', 110, 900, 'debit', 1)",
    "Insert Into Trans (TransID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, FirstTrans_AccountID, Amount, Narration, CreatedByID) Values (16, 12, 1, 'CNote/0001', '2024-06-05 00:00:00', 100, 1000, 'credit', 1)",
    "Insert Into StkJornal (StkJornalID, StkJornalNo, StkJornalDate, CompanyID, GodownID, CreatedByID, LastAlteredByID, CreatedOn, LastAlteredOn, Remarks) "
    "Values (1, 7, '2024-06-08 00:00:00', 1, 1, 1, 1, '2024-06-08 10:30:00', '2024-06-09 11:45:00', 'opening count')",
    "Insert Into StkTransfer (StkTransferID, StkTransferNo, StkTransferNoString, ChalanNo, StkTransferDate, CompanyID, FromGodownID, ToGodownID, Vehicleno, Pkgs, RcvdByID, CreatedByID, LastAlteredByID) "
    "Values (1, 1, 'ST/0001', 'CH-1', '2024-06-18 00:00:00', 1, 1, 2, 'MH12AB1234', 4, 0, 1, 1)",
    "Insert Into StkTransfer (StkTransferID, StkTransferNo, StkTransferNoString, ChalanNo, StkTransferDate, CompanyID, FromGodownID, ToGodownID, Pkgs, RcvdByID, RcvdOn, CreatedByID, LastAlteredByID) "
    "Values (2, 2, 'ST/0002', 'CH-2', '2024-06-19 00:00:00', 1, 2, 1, 1, 1, '2024-06-20 09:00:00', 1, 1)",
    "Insert Into StkTransfer (StkTransferID, StkTransferNo, StkTransferNoString, ChalanNo, StkTransferDate, CompanyID, FromGodownID, ToGodownID, CancelStatus, CreatedByID, LastAlteredByID) "
    "Values (3, 3, 'ST/0003', 'CH-3', '2024-06-19 00:00:00', 1, 1, 2, -1, 1, 1)",
};

// Turns a comma list from the data tables into ints, for example "1,5" gives [1, 5].
// SkipEmptyParts makes "" an empty list, so a row with no hidden columns or no cancelled rows
// needs no special case. A part that is not a number becomes 0.
QList<int> ints(const QString &text)
{
    QList<int> out;
    for (const QString &s : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << s.toInt();
    return out;
}

// True only when each column from 1 to the last has the cancel fore colour and strikethrough.
// Column 0 is left out because the serial keeps its own look on a cancelled row, as
// fillerColumnsAndMarks checks. A grid with only column 0 passes vacuously.
bool isMarkedCancelled(const QeFlexGrid *g, int row)
{
    // Starts at 1 so that the serial column never decides the result.
    for (int c = 1; c < g->Cols(); ++c) {
        if (g->Cell(QeFlexGrid::flexcpForeColor, row, c).toUInt() != 0x0000FFu)
            return false;
        if (!g->Cell(QeFlexGrid::flexcpFontStrikethru, row, c).toBool())
            return false;
    }
    return true;
}

// True when no column, the serial included, is struck through and column 2 is not in the cancel
// colour. Only column 2's colour is read, so a row coloured by its ColorID (magenta, for instance)
// still counts as plain.
bool isPlain(const QeFlexGrid *g, int row)
{
    for (int c = 0; c < g->Cols(); ++c)
        if (g->Cell(QeFlexGrid::flexcpFontStrikethru, row, c).toBool())
            return false;
    return g->Cell(QeFlexGrid::flexcpForeColor, row, 2).toUInt() != 0x0000FFu;
}

} // namespace

// Drives frmChild_Master and clsQeFillDataInGrid against a freshly seeded TestDatabase for each
// test. Message boxes are answered and recorded by m_boxes. Calls to the form openers are recorded
// in m_calls through the opener probe. Shell opens go to g_opened.
class TestListWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs once: keeps remembered settings apart from the desktop's, and installs the open hook
    // for the whole run.
    void initTestCase();
    // Runs before every test function: a new database with the seed, new scripted boxes, and the
    // globals that tests change put back.
    void init();
    // Runs after every test function, so a failed test cannot leave its probe, modal drivers or
    // user globals behind for the next one.
    void cleanup();

    // the grid filler
    void fillerColumnsAndMarks_data();
    void fillerColumnsAndMarks();
    void fillerOptions();
    void fillerEmptyAndBadQuery();

    // set-up and queries
    void kinds_data();
    void kinds();
    void idColumnInDeveloperMode();
    void invalidKind();
    void panelStacking();
    void dateRange_data();
    void dateRange();
    void cancelStatus_data();
    void cancelStatus();
    void cashPartyAndTransferStatus();
    void usersList();
    void rememberedFromDate();
    void openListWindow();

    // commands
    void openers_data();
    void openers();
    void noRowChosen();
    void notAuthorised();
    void deletes_data();
    void deletes();
    void cancelDocuments_data();
    void cancelDocuments();
    void printCommands();
    void exportFilterRefresh();
    void help();
    void closeButton();

private:
    // Writes SeedSql in one transaction; a failure is reported with the database's last error.
    void seed();
    // Opens the list of one kind, sets the date range and the Cancel Status option, then refills
    // it. The defaults cover the whole seeded month with option 1, which kinds() shows is Active.
    // The window is returned unshown.
    std::unique_ptr<frmChild_Master> openList(int kind, const QDate &from = June1, const QDate &to = June30,
                                              int option = 1);
    // Finds the first data row whose column 1 (the id column in every list) equals id, or -1 when
    // there is none.
    int rowOfId(const QeFlexGrid *g, int id) const;

    // Replaced in each init, so every test starts from the seeded rows alone.
    std::unique_ptr<TestDatabase> m_db;
    // Recreated in each init and dropped in cleanup, so prompts and queued answers never carry
    // over from one test to the next.
    std::unique_ptr<ScriptedBoxes> m_boxes;
    // Filled by the opener probe and emptied in init. Tests clear it again between commands, so
    // each check sees one call.
    QList<OpenerCall> m_calls;
};

// isolateSettings must come before any window reads or writes a remembered from-date. Otherwise
// rememberedFromDate would depend on what earlier runs left behind.
void TestListWindow::initTestCase()
{
    isolateSettings();
    // The hook stays for the whole run. init clears only what it recorded.
    basQeFSO::SetOpenHook(&openHook);
}

// The order matters: the database must exist before seed() runs. The probe must be in place before
// any command is clicked.
void TestListWindow::init()
{
    // A new TestDatabase per test, so deletes and cancels in one test never change the rows
    // another test expects.
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    seed();
    m_boxes = std::make_unique<ScriptedBoxes>();
    m_calls.clear();
    // Records each opener call by name and arguments. The opened windows still show their own
    // boxes, which openers() allows for. The lambda captures this, so cleanup removes it again.
    frmChild_Master::SetOpenerProbe([this](const QString &name, const QList<int> &args) { m_calls.append({name, args}); });
    g_opened.clear();
    // IsDevMode false keeps id columns hidden, as kinds() expects. idColumnInDeveloperMode turns
    // it on for one test only.
    IsDevMode = false;
    // Every test runs as the admin user 1 unless it switches to user 2 itself, as usersList and
    // notAuthorised do.
    CurUserIsAdmin = true;
    CurUserID = 1;
}

// Puts back the same globals init sets, and drops the probe that captures this test object.
void TestListWindow::cleanup()
{
    // An empty function removes the probe, so no later command reports into m_calls.
    frmChild_Master::SetOpenerProbe({});
    // Drops any modal drivers a test pushed, such as those behind modalOpenedBy in printCommands.
    ThisApp::ClearModalDrivers();
    // Destroying the scripted boxes ends their scripting before the next init makes new ones.
    m_boxes.reset();
    IsDevMode = false;
    CurUserIsAdmin = true;
    CurUserID = 1;
}

void TestListWindow::seed()
{
    QStringList sql;
    for (const char *s : SeedSql)
        sql << QString::fromLatin1(s);
    // A failure here marks the test failed and shows the SQL error text, which also stops the
    // later checks from reading a half-seeded database.
    QVERIFY2(cSQL->Execute_TransactionQueries(sql), qPrintable(cSQL->LastError()));
}

std::unique_ptr<frmChild_Master> TestListWindow::openList(int kind, const QDate &from, const QDate &to, int option)
{
    // make_unique means the window is freed when the caller's pointer goes out of scope.
    // rememberedFromDate relies on this for its closes.
    auto w = std::make_unique<frmChild_Master>();
    // Connect_Child sets up caption, columns, frames and buttons for the kind. It also restores
    // any remembered from-date, so the dates set next override that.
    w->Connect_Child(kind);
    w->txtDT1->setDate(from);
    // Set before the refresh so that a to-date earlier than the from-date is corrected by it.
    // dateRange reads the corrected value from txtDT2 afterwards.
    w->txtDT2->setDate(to);
    // opt1[0] is All, [1] Active and [2] Cancelled. Only the explicit refresh below is counted on
    // to apply the choice.
    w->opt1[option]->setChecked(true);
    // Fills the grid with the dates and option just set. Every list test starts from this state.
    w->cmdRefresh_Click();
    return w;
}

// The loop starts at 1 to skip the header row.
int TestListWindow::rowOfId(const QeFlexGrid *g, int id) const
{
    for (int r = 1; r < g->Rows(); ++r)
        if (g->TextMatrix(r, 1) == QString::number(id))
            return r;
    return -1;
}

// ---- the grid filler ------------------------------------------------------------------------------

void TestListWindow::fillerColumnsAndMarks_data()
{
    // Whether the filler colours rows from the CancelStatus and ColorID fields and hides those two
    // columns.
    QTest::addColumn<bool>("updateRowColor");
    // Whether column 1, the query's first field after the added SN, is hidden.
    QTest::addColumn<bool>("hideFirstCol");
    QTest::newRow("colours on, id hidden") << true << true;
    QTest::newRow("colours off, id shown") << false << false;
}

// Fills a bare grid from a query over the three seeded products, so each result can be traced.
// Product 4 has ColorID 1. Product 5 has CancelStatus -1 from its IsDisabled. Product 6 has
// ColorID 4.
void TestListWindow::fillerColumnsAndMarks()
{
    QFETCH(bool, updateRowColor);
    QFETCH(bool, hideFirstCol);
    QeFlexGrid g;
    clsQeFillDataInGrid fill;
    fill.setUpdateRowColor(updateRowColor);
    fill.setHideFirstCol(hideFirstCol);
    QList<QPair<int, int>> progress;
    connect(&fill, &clsQeFillDataInGrid::CurProgress, this, [&](int total, int cur) { progress.append({total, cur}); });
    // The Case gives product 4 ColorID 1, product 6 ColorID 4 and product 5 ColorID 2. Product 5
    // is the disabled one, so its row also carries CancelStatus -1, and that is what the test
    // expects to win.
    fill.setQry(QStringLiteral(
        "Select ProductID, ProductName, MRP, IsDisabled as CancelStatus, "
        "(Case ProductID When 4 Then 1 When 6 Then 4 Else 2 End) as ColorID, 0 as Sel From Products "
        "Where ProductID >= 4 Order By ProductID"));
    fill.SetDataInGrid(&g);
    // The filler puts an SN column first, so every query field moves one column right.
    QCOMPARE(gridRow(&g, 0), (QStringList{"SN", "ProductID", "ProductName", "MRP", "CancelStatus", "ColorID", "Sel"}));
    // Each column's key is its field name; column 2 is ProductName.
    QCOMPARE(g.ColKey(2), QStringLiteral("ProductName"));
    // Serial numbers fill column 0 from 1, one per data row.
    QCOMPARE(gridColumn(&g, 0), (QStringList{"1", "2", "3"}));
    QCOMPARE(g.ColHidden(1), hideFirstCol);
    // The CancelStatus and ColorID columns are hidden exactly when row colouring is on, and shown
    // otherwise.
    QCOMPARE(g.ColHidden(4), updateRowColor);
    QCOMPARE(g.ColHidden(5), updateRowColor);
    // The MRP column gets the money format "##,##,###.00", the same format the lists use for their
    // amounts.
    QCOMPARE(g.ColFormat(3), QStringLiteral("##,##,###.00"));
    QCOMPARE(g.ColDataType(6), int(QeFlexGrid::flexDTBoolean));   // a field named Sel is a check box
    QCOMPARE(g.ColAlignment(2), int(QeFlexGrid::flexAlignLeftCenter));
    QCOMPARE(g.Cell(QeFlexGrid::flexcpAlignment, 0, 3).toInt(), int(QeFlexGrid::flexAlignCenterCenter));
    // One signal per filled row, with the total of 3 and the 1-based row. An empty result sends
    // none, as fillerEmptyAndBadQuery checks.
    QCOMPARE(progress, (QList<QPair<int, int>>{{3, 1}, {3, 2}, {3, 3}}));
    if (updateRowColor) {
        QCOMPARE(g.Cell(QeFlexGrid::flexcpForeColor, 1, 2).toUInt(), 0xFF00FFu);   // ColorID 1: magenta
        QVERIFY(isMarkedCancelled(&g, 2));                                        // cancelled beats ColorID 2
        QVERIFY(g.Cell(QeFlexGrid::flexcpForeColor, 2, 0).toUInt() != 0x0000FFu);  // the serial keeps its colour
        QVERIFY(!g.Cell(QeFlexGrid::flexcpFontStrikethru, 2, 0).toBool());
        QVERIFY(isPlain(&g, 3));                                                  // ColorID 4: no colour
    } else {
        for (int r = 1; r <= 3; ++r)
            QVERIFY(!g.Cell(QeFlexGrid::flexcpFontStrikethru, r, 2).toBool());
        // With colouring off, the raw CancelStatus of product 5 stays in the grid as "-1".
        QCOMPARE(g.TextMatrix(2, 4), QStringLiteral("-1"));
    }
    // After a fill the current cell is the first data row's column 2, the first visible text
    // column when column 1 is hidden.
    QCOMPARE(g.Row(), 1);
    QCOMPARE(g.Col(), 2);
}

// Three fills into the same grid. Each filler lives in its own block, so each fill starts from
// default options. Each later fill must replace the columns and formats the earlier one left.
void TestListWindow::fillerOptions()
{
    QeFlexGrid g;
    {
        clsQeFillDataInGrid fill;
        // Without the SN column, column 0 is the query's first field, VoucherID.
        fill.setDontAddSrNoCol(true);
        // Amounts keep the database text, so 1180.5 shows as "1180.5" with no format.
        fill.setDontUseCurrencyFormat(true);
        fill.setQry(QStringLiteral("Select VoucherID, VoucherNoString, NetAmount, VoucherDate From Vouchers Where VoucherID=1"));
        fill.SetDataInGrid(&g);
    }
    QCOMPARE(gridRow(&g, 0), (QStringList{"VoucherID", "VoucherNoString", "NetAmount", "VoucherDate"}));
    QVERIFY(!g.ColHidden(0));
    QVERIFY(g.ColHidden(1));                       // HideFirstCol hides column 1 even without "SN"
    QCOMPARE(g.ColFormat(2), QString());
    QCOMPARE(g.TextMatrix(1, 2), QStringLiteral("1180.5"));
    QCOMPARE(g.ColFormat(3), QString());           // dates show their own text by default
    // A date without a date format shows as month/day/year text.
    QCOMPARE(g.TextMatrix(1, 3), QStringLiteral("6/10/2024"));
    {
        clsQeFillDataInGrid fill;
        fill.setDontUseDateFormat(true);
        // Together with setDontUseDateFormat, this gives the date column this format and the
        // string type, so the date shows as "10-Jun-2024".
        fill.setCustomDateFormat(QStringLiteral("dd-MMM-yyyy"));
        fill.setUseAlterateRowColor(true);
        fill.setQry(QStringLiteral("Select VoucherID, NetAmount, VoucherDate From Vouchers Where VoucherID=1"));
        fill.SetDataInGrid(&g);
    }
    QCOMPARE(gridRow(&g, 0), (QStringList{"SN", "VoucherID", "NetAmount", "VoucherDate"}));
    QVERIFY(!g.ColHidden(0));
    // The money format is on by default, so 1180.5 is displayed as "1,180.50".
    QCOMPARE(g.TextDisplay(1, 2), QStringLiteral("1,180.50"));
    QCOMPARE(g.ColFormat(3), QStringLiteral("dd-MMM-yyyy"));
    QCOMPARE(g.ColDataType(3), int(QeFlexGrid::flexDTString));
    QCOMPARE(g.TextDisplay(1, 3), QStringLiteral("10-Jun-2024"));
    QCOMPARE(g.BackColorAlternate(), 0xC0FFFFu);
    {
        // DontUseDateFormat with no custom format leaves the date column unformatted, though still
        // a string column.
        clsQeFillDataInGrid fill;
        fill.setDontUseDateFormat(true);
        fill.setQry(QStringLiteral("Select VoucherID, VoucherDate From Vouchers Where VoucherID=1"));
        fill.SetDataInGrid(&g);
    }
    QCOMPARE(g.ColFormat(2), QString());
    QCOMPARE(g.ColDataType(2), int(QeFlexGrid::flexDTString));
}

// An empty result leaves a header-only grid and no messages. A query that does not run shows one
// box and leaves the grid untouched.
void TestListWindow::fillerEmptyAndBadQuery()
{
    QeFlexGrid g;
    int events = 0;
    {
        clsQeFillDataInGrid fill;
        connect(&fill, &clsQeFillDataInGrid::CurProgress, this, [&] { ++events; });
        fill.setQry(QStringLiteral("Select UserID, UserName From Users Where UserID < 0"));
        fill.SetDataInGrid(&g);
    }
    // Only the header row remains, while the header still takes its columns from the query.
    QCOMPARE(g.Rows(), 1);
    QCOMPARE(gridRow(&g, 0), (QStringList{"SN", "UserID", "UserName"}));
    QCOMPARE(events, 0);
    // With no data row there is no current row at 1 or below it.
    QVERIFY(g.Row() < 1);
    QVERIFY(m_boxes->calls.isEmpty());

    // A text that does not open: "Invalid Opertaion", the grid as it was.
    {
        clsQeFillDataInGrid fill;
        fill.setQry(QStringLiteral("Selec UserID Frm Users"));
        fill.SetDataInGrid(&g);
    }
    // The message text is compared exactly as the filler shows it.
    QCOMPARE(m_boxes->prompts(), QStringList{QStringLiteral("Invalid Opertaion")});
    // The earlier header is still there, so a failed query does not clear the grid.
    QCOMPARE(gridRow(&g, 0), (QStringList{"SN", "UserID", "UserName"}));
}

// ---- set-up and queries ---------------------------------------------------------------------------

void TestListWindow::kinds_data()
{
    // The list kind passed to Connect_Child; the values used here are the ones Connect_Child
    // accepts.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("columns");
    // Comma list of column indexes that must be hidden; every other column must be shown.
    QTest::addColumn<QString>("hidden");
    QTest::addColumn<QString>("frames");     // shown frames, top to bottom
    // Shown button names with their "cmd" prefix removed.
    QTest::addColumn<QString>("buttons");    // shown Action buttons
    // Column 2 of the data rows, top to bottom, under the Active option openList uses.
    QTest::addColumn<QStringList>("firstTexts");   // column 2 of the rows
    // 1-based data rows that must carry the cancel marks; every other row must be plain.
    QTest::addColumn<QString>("cancelledRows");

    const QString masterButtons = QStringLiteral("Add,Edit,Delete");
    const QString docButtons = QStringLiteral("Add,Edit,Delete,Print");
    const QString docFrames = QStringLiteral("frDate,frOpt1,frAction");
    const QStringList invoiceCols{"SN", "VoucherID", "VNo", "Dated", "Party", "NetAmount", "Remarks", "CancelStatus"};
    const QStringList voucherCols{"SN", "TransID", "VNo", "Dated", "AccountName", "Amount", "Narration", "CancelStatus"};
    const QStringList partyCols{"SN", "AccountID", "AccountName", "MobileNo", "EmailID", "City"};
    const QStringList productCols{"SN", "ProductID", "ProductCode", "ProductName", "HSNCode", "cancelstatus"};

    // The company list offers Edit alone, and its one row comes from the fresh database rather
    // than from SeedSql.
    QTest::newRow("1 companies") << 1 << "Companies" << "&List Of Companies"
        << QStringList{"SN", "CompanyID", "ShortCode", "CompanyName"} << "1" << "frAction" << "Edit"
        << QStringList{"MC"} << "";
    QTest::newRow("2 users") << 2 << "Users" << "&List of Users" << QStringList{"SN", "UserID", "UserName"}
        << "1" << "frAction" << masterButtons << QStringList{"Admin", "Ravi"} << "";
    QTest::newRow("11 account groups") << 11 << "AccountGroups" << "&List Of AccountGroups"
        << QStringList{"SN", "AccountGroupID", "AccountGroup"} << "1" << "frAction" << masterButtons
        << QStringList{"Branch Debtors", "Empty Group"} << "";
    QTest::newRow("12 accounts") << 12 << "Accounts" << "&List Of Accounts"
        << QStringList{"SN", "AccountID", "AccountName", "AccountGroup", "OpeningBalance", "Status"} << "1"
        << "frAction" << masterButtons
        << QStringList{"Asha Traders", "Cash", "Chetan Unused", "Chirag Supplies", "Durga Roadways", "Eagle Transport",
                       "Fincorp Ltd", "Greenfin", "Purchase", "Purchase Return", "Sales", "Sales Return"} << "";
    QTest::newRow("13 customers") << 13 << "Customers" << "&List Of Customers"
        << QStringList{"SN", "AccountID", "AccountName", "GSTNo", "RegType", "AddressLine1", "MobileNo", "EmailID", "City"}
        << "1" << "frAction" << masterButtons << QStringList{"Asha Traders", "Chetan Unused"} << "";
    QTest::newRow("14 suppliers") << 14 << "Suppliers" << "&List Of Suppliers"
        << QStringList{"SN", "AccountID", "AccountName", "GSTNo", "AddressLine1", "MobileNo", "EmailID", "City"}
        << "1" << "frAction" << masterButtons << QStringList{"Chirag Supplies"} << "";
    QTest::newRow("15 transporters") << 15 << "Transporters" << "&List Of Transporters" << partyCols << "1"
        << "frAction" << masterButtons << QStringList{"Durga Roadways", "Eagle Transport"} << "";
    QTest::newRow("16 finance companies") << 16 << "Finance Company" << "&List Of Fin Companies" << partyCols << "1"
        << "frAction" << masterButtons << QStringList{"Fincorp Ltd", "Greenfin"} << "";
    // Goods are listed by code, so disabled product 5 ("OP") comes first and is the only
    // cancel-marked row. Column 5 is hidden as its cancel status column.
    QTest::newRow("27 goods") << 27 << "Products (Goods)" << "&List Of Products (Goods)" << productCols << "1,5"
        << "frAction" << masterButtons << QStringList{"OP", "SR"} << "1";
    // Three of the four services come from the fresh database; only "RS" is seeded.
    QTest::newRow("28 services") << 28 << "Products (Services)" << "&List Of Products (Services)" << productCols
        << "1,5" << "frAction" << masterButtons << QStringList{"FRT", "INS", "PKG", "RS"} << "";
    // Only the sales list shows the tools frame. Cancelled sale SL/0002 is left out under Active.
    QTest::newRow("41 sales") << 41 << "Sales Invoices" << "&List Of Sales Invoices" << invoiceCols << "1,7"
        << "frDate,frOpt1,frAction,frTools" << docButtons << QStringList{"SL/0001", "SL/0003"} << "";
    QTest::newRow("42 purchases") << 42 << "Purchase Invoices" << "&List Of Purchase Invoices" << invoiceCols
        << "1,7" << docFrames << docButtons << QStringList{"PUR/0001"} << "";
    QTest::newRow("43 sales returns") << 43 << "Sales Return Invoices" << "&List Of Sales Return Invoices"
        << invoiceCols << "1,7" << docFrames << docButtons << QStringList{"SRtn/0001"} << "";
    QTest::newRow("44 purchase returns") << 44 << "Purchase Return Invoices" << "&List Of Purchase Return Invoices"
        << invoiceCols << "1,7" << docFrames << docButtons << QStringList{"PRtn/0001"} << "";
    // The stock journal list has no cancel column; its column 2 is the journal number, 7.
    QTest::newRow("51 stock journals") << 51 << "Stock Journal" << "Stock Journal"
        << QStringList{"SN", "StkJornalID", "No", "Comp", "Godown", "Dated", "Remarks", "Created", "Altered"} << "1"
        << docFrames << docButtons << QStringList{"7"} << "";
    // Column 2 here is the company's short code, so both rows read the same. The cancelled ST/0003
    // is absent under Active.
    QTest::newRow("52 stock transfers") << 52 << "Stock Transfer" << "Stock/Godown Transfer"
        << QStringList{"SN", "StkTransferID", "Comp", "ChalanNo", "VoucherNo", "Dated", "From", "To", "Vehicleno",
                       "Pkgs", "Rcvd Status", "Remarks", "CancelStatus"}
        << "1,12" << docFrames << docButtons << QStringList{"MC", "MC"} << "";
    QTest::newRow("61 journals") << 61 << "Journal" << "&List Of Journal" << voucherCols << "1,7" << docFrames
        << docButtons << QStringList{"JRNL/0001"} << "";
    QTest::newRow("62 contras") << 62 << "Contra" << "&List Of Contra" << voucherCols << "1,7" << docFrames
        << docButtons << QStringList{"CNTRA/0001"} << "";
    // The only receipt is cancelled, so under Active the list is empty. noRowChosen uses this.
    QTest::newRow("63 receipts") << 63 << "Receipt" << "&List Of Receipts" << voucherCols << "1,7" << docFrames
        << docButtons << QStringList{} << "";
    QTest::newRow("64 payments") << 64 << "Payment" << "&List Of Payments" << voucherCols << "1,7" << docFrames
        << docButtons << QStringList{"PYMNT/0001"} << "";
    QTest::newRow("65 debit notes") << 65 << "Debit Note" << "&List Of Debit Note" << voucherCols << "1,7"
        << docFrames << docButtons << QStringList{"DNote/0001"} << "";
    QTest::newRow("66 credit notes") << 66 << "Credit Note" << "&List Of Credit Note" << voucherCols << "1,7"
        << docFrames << docButtons << QStringList{"CNote/0001"} << "";
}

// For each kind, checks the window's caption, header, columns, visibility, serials and marks, and
// which frames and buttons are shown.
void TestListWindow::kinds()
{
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(QString, header);
    QFETCH(QStringList, columns);
    QFETCH(QString, hidden);
    QFETCH(QString, frames);
    QFETCH(QString, buttons);
    QFETCH(QStringList, firstTexts);
    QFETCH(QString, cancelledRows);

    auto w = openList(kind);
    // Any box at this point means the list query failed. The recorded prompts are printed.
    QVERIFY2(m_boxes->calls.isEmpty(), qPrintable(m_boxes->prompts().join('|')));   // the query ran
    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(w->lbHdr->text(), header);
    QCOMPARE(w->ListKind(), kind);
    QeFlexGrid *g = w->fg;
    QCOMPARE(gridRow(g, 0), columns);
    const QList<int> hiddenCols = ints(hidden);
    // Each column must be hidden exactly when it is listed, so an unlisted hidden column fails as
    // well.
    for (int c = 0; c < g->Cols(); ++c)
        QVERIFY2(g->ColHidden(c) == hiddenCols.contains(c), qPrintable(QString::number(c)));
    QCOMPARE(gridColumn(g, 2), firstTexts);
    // Checks the number of data rows, which also catches a list that is too long.
    QCOMPARE(gridColumn(g, 0).size(), firstTexts.size());
    for (int r = 1; r < g->Rows(); ++r) {
        // Serials run 1, 2, 3… down the data rows.
        QCOMPARE(g->TextMatrix(r, 0), QString::number(r));
        if (ints(cancelledRows).contains(r))
            QVERIFY2(isMarkedCancelled(g, r), qPrintable(QString::number(r)));
        else
            QVERIFY2(isPlain(g, r), qPrintable(QString::number(r)));
    }

    QStringList shownFrames;
    // The frames are read in this fixed order, which is the order "frames" lists them in.
    for (QGroupBox *f : {w->frDate, w->frOpt1, w->frOpt2, w->frChk, w->frAction, w->frTools})
        if (!f->isHidden())
            shownFrames << f->objectName();
    QCOMPARE(shownFrames.join(','), frames);
    QStringList shownButtons;
    for (QPushButton *b : {w->cmdAdd, w->cmdEdit, w->cmdDelete, w->cmdPrint})
        if (!b->isHidden())
            shownButtons << b->objectName().mid(3);
    QCOMPARE(shownButtons.join(','), buttons);
    QCOMPARE(w->frAction->title(), QStringLiteral("Action"));
    if (!w->frDate->isHidden()) {
        QCOMPARE(w->frDate->title(), QStringLiteral("Select Date Range"));
        QCOMPARE(w->frOpt1->title(), QStringLiteral("Cancel Status"));
        QCOMPARE(w->opt1[0]->text(), QStringLiteral("All"));
        QCOMPARE(w->opt1[1]->text(), QStringLiteral("Active"));
        QCOMPARE(w->opt1[2]->text(), QStringLiteral("Cancelled"));
    }
    // The two spare buttons stay hidden for every kind.
    QVERIFY(w->cmdDummy1->isHidden() && w->cmdDummy2->isHidden());
    // The money columns wear the money format.
    const int money = columns.indexOf(QRegularExpression(QStringLiteral("OpeningBalance|NetAmount|Amount")));
    // money > 0 skips lists without a money column. Rows() > 1 makes sure row 1 exists before its
    // display text is read.
    if (money > 0 && g->Rows() > 1) {
        QCOMPARE(g->ColFormat(money), QStringLiteral("##,##,###.00"));
        QVERIFY(g->TextDisplay(1, money).contains(QLatin1Char('.')));
    }
}

// Developer mode shows the id column 1 but not the cancel column. The ids come out 5 then 4
// because goods are listed by code.
void TestListWindow::idColumnInDeveloperMode()
{
    IsDevMode = true;
    auto w = openList(27);
    QVERIFY(!w->fg->ColHidden(1));
    QVERIFY(w->fg->ColHidden(5));     // the cancel column stays hidden
    QCOMPARE(gridColumn(w->fg, 1), (QStringList{"5", "4"}));
}

// Kind 7 is not a list kind. It gives "Invalid Request" under the application title and leaves the
// window at its defaults. A refresh then shows a second box and builds no SQL.
void TestListWindow::invalidKind()
{
    frmChild_Master w;
    w.Connect_Child(7);
    QCOMPARE(m_boxes->prompts(), QStringList{QStringLiteral("Invalid Request")});
    QCOMPARE(m_boxes->calls[0].title, vb::AppTitle());
    QCOMPARE(w.windowTitle(), QStringLiteral("Master"));
    for (QGroupBox *f : {w.frDate, w.frOpt1, w.frOpt2, w.frChk, w.frAction, w.frTools})
        QVERIFY(f->isHidden());
    QCOMPARE(w.fg->Rows(), 1);
    QCOMPARE(w.fg->Cols(), 1);
    QCOMPARE(w.lbHdr->text(), QStringLiteral("Select Action From Right Panel"));
    w.cmdRefresh_Click();
    // Only the number of boxes is checked here, not the second message's text.
    QCOMPARE(m_boxes->prompts().size(), 2);
    QCOMPARE(w.ListSQL(), QString());
}

// The frames stack at fixed twip offsets. When the date frames are hidden, as for goods, Action
// moves to the top spot. The resize checks are on a shown window, where the layout follows the
// window's size.
void TestListWindow::panelStacking()
{
    auto sales = openList(41);
    // Positions are given in twips and converted, so the checks hold at any pixel scale.
    QCOMPARE(sales->frDate->y(), vb::TwipsToPixels(120));
    QCOMPARE(sales->frOpt1->y(), vb::TwipsToPixels(1155));
    QCOMPARE(sales->frAction->y(), vb::TwipsToPixels(2070));
    QCOMPARE(sales->frTools->y(), vb::TwipsToPixels(3345));
    auto goods = openList(27);
    QCOMPARE(goods->frAction->y(), vb::TwipsToPixels(120));

    // A narrower window keeps Close at the right end and narrows the header and the grid.
    sales->show();
    sales->resize(1200, 700);
    // Lets the resize reach the window before any width is read.
    QCoreApplication::processEvents();
    const int wideGrid = sales->fg->width();
    sales->resize(900, 700);
    QCoreApplication::processEvents();
    // The right edge of Close stays 120 twips in from the toolbar's right end after narrowing.
    QCOMPARE(sales->cmdClose->x() + sales->cmdClose->width(), sales->picTBar->width() - vb::TwipsToPixels(120));
    // The grid narrows by exactly the 300 pixels the window lost.
    QCOMPARE(sales->fg->width(), wideGrid - 300);
    QCOMPARE(sales->lbHdr->width(), sales->fg->width());
    QVERIFY(sales->fg->y() > sales->lbHdr->y());
}

// "toAfter" is the to-date txtDT2 holds after the refresh; "numbers" lists the expected sale
// numbers in list order.
void TestListWindow::dateRange_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QDate>("toAfter");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("whole month") << June1 << June30 << June30 << QStringList{"SL/0001", "SL/0003"};
    // A sale at midnight on the to-date is inside the range, because the to-day runs up to 23:59.
    QTest::newRow("to-day counts up to 23:59") << June1 << QDate(2024, 6, 10) << QDate(2024, 6, 10) << QStringList{"SL/0001"};
    // With the to-date one day earlier, that midnight sale is the next day's and falls out.
    QTest::newRow("next day's midnight is out") << June1 << QDate(2024, 6, 9) << QDate(2024, 6, 9) << QStringList{};
    // With the from-date later than the to-date, the to-date is raised to the from-date. That
    // single day then takes the seeded midnight sale and the 18:00 sale added by dateRange.
    QTest::newRow("from after to: to jumps to from") << QDate(2024, 6, 14) << QDate(2024, 6, 2) << QDate(2024, 6, 14)
                                                     << QStringList{"SL/0003", "SL/0004"};
}

// Adds two sales on top of the seed: one at 18:00 on the later day and one at the next midnight.
// These probe both ends of a day.
void TestListWindow::dateRange()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QDate, toAfter);
    QFETCH(QStringList, numbers);
    // A sale at 18:00 on the 14th, and one on the 15th at midnight.
    QVERIFY(cSQL->Execute_TransactionQueries({
        QStringLiteral("Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, InvAccID, CreatedByID) "
                       "Values (20, 7, 4, 'SL/0004', '2024-06-14 18:00:00', 100, 2, 1)"),
        QStringLiteral("Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, InvAccID, CreatedByID) "
                       "Values (21, 7, 5, 'SL/0005', '2024-06-15 00:00:00', 100, 2, 1)"),
    }));
    auto w = openList(41, from, to);
    QCOMPARE(w->txtDT2->date(), toAfter);
    QStringList got = gridColumn(w->fg, 2);
    // The two added sales fall inside the whole month, so they are appended to that row's expected
    // list.
    if (QTest::currentDataTag() == QLatin1String("whole month"))
        numbers << "SL/0004" << "SL/0005";
    QCOMPARE(got, numbers);
    // The SQL spans from 00:00:00 on the from-day to 23:59:00 on the corrected to-day.
    QVERIFY(w->ListSQL().contains(QStringLiteral("Between '") + from.toString(Qt::ISODate) + QStringLiteral(" 00:00:00' and '")
                                  + toAfter.toString(Qt::ISODate) + QStringLiteral(" 23:59:00'")));
}

// "option" indexes opt1: 0 All, 1 Active, 2 Cancelled. "cancelledRows" are the 1-based rows that
// must be marked.
void TestListWindow::cancelStatus_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("option");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("cancelledRows");
    QTest::newRow("purchases, all") << 42 << 0 << QStringList{"PUR/0001", "PUR/0002"} << "2";
    QTest::newRow("purchases, active") << 42 << 1 << QStringList{"PUR/0001"} << "";
    QTest::newRow("purchases, cancelled") << 42 << 2 << QStringList{"PUR/0002"} << "1";
    QTest::newRow("receipts, cancelled") << 63 << 2 << QStringList{"RCPT/0001"} << "1";
    QTest::newRow("transfers, all") << 52 << 0 << QStringList{"ST/0001", "ST/0002", "ST/0003"} << "3";
    QTest::newRow("transfers, cancelled") << 52 << 2 << QStringList{"ST/0003"} << "1";
}

// Each option shows only its rows, and only cancelled rows carry the marks.
void TestListWindow::cancelStatus()
{
    QFETCH(int, kind);
    QFETCH(int, option);
    QFETCH(QStringList, numbers);
    QFETCH(QString, cancelledRows);
    auto w = openList(kind);
    // A click on an option refills the list at once.
    w->opt1[option]->click();
    // Transfers keep their number in column 4, because column 2 there is the company code.
    const int numberCol = kind == 52 ? 4 : 2;
    QCOMPARE(gridColumn(w->fg, numberCol), numbers);
    for (int r = 1; r < w->fg->Rows(); ++r)
        QCOMPARE(isMarkedCancelled(w->fg, r), ints(cancelledRows).contains(r));
}

// Checks per-kind display rules. Cash sales show their cash party name instead of the account
// name. Each kind has its own date text. A transfer shows "Pending" until it has a received date.
// Accounts show group, balance and side. Customers show their registration type.
void TestListWindow::cashPartyAndTransferStatus()
{
    auto sales = openList(41, June1, June30, 0);
    // Option 0 (All) keeps the cancelled sale, so the list has three rows, including two cash
    // sales.
    QCOMPARE(gridColumn(sales->fg, 4), (QStringList{"Asha Traders", "Walk-in Ramesh", "Counter Sale Mohan"}));
    QCOMPARE(gridColumn(sales->fg, 3), (QStringList{"10-Jun-24.", "12-Jun-24.", "14-Jun-24."}));
    QCOMPARE(sales->fg->TextDisplay(1, 5), QStringLiteral("1,180.50"));
    QVERIFY(isMarkedCancelled(sales->fg, 2));

    auto transfers = openList(52);
    // Transfer 1 has no receiver and reads "Pending". Transfer 2 shows its received date as
    // day-month-year.
    QCOMPARE(gridColumn(transfers->fg, 10), (QStringList{"Pending", "20-06-24"}));
    QCOMPARE(gridColumn(transfers->fg, 6), (QStringList{"Main Godown", "Shop"}));
    QCOMPARE(gridColumn(transfers->fg, 7), (QStringList{"Shop", "Main Godown"}));

    auto journals = openList(51);
    QCOMPARE(gridColumn(journals->fg, 5), QStringList{"08-Jun-24"});
    // Created and altered times show day, month and hours:minutes.
    QCOMPARE(gridColumn(journals->fg, 7), QStringList{"08-Jun 10:30"});
    QCOMPARE(gridColumn(journals->fg, 8), QStringList{"09-Jun 11:45"});

    auto vouchers = openList(62);
    QCOMPARE(gridColumn(vouchers->fg, 3), QStringList{"05-Jun-2024."});
    // The contra's first account, id 1, is shown by its name "Cash".
    QCOMPARE(gridColumn(vouchers->fg, 4), QStringList{"Cash"});

    auto accounts = openList(12);
    const int asha = rowOfId(accounts->fg, 100);
    QCOMPARE(accounts->fg->TextMatrix(asha, 3), QStringLiteral("Sundry Debtors"));
    // The opening balance 1500.5 is displayed with the money format as "1,500.50".
    QCOMPARE(accounts->fg->TextDisplay(asha, 4), QStringLiteral("1,500.50"));
    // For this account's positive opening balance the Status column reads "Debit".
    QCOMPARE(accounts->fg->TextMatrix(asha, 5), QStringLiteral("Debit"));

    auto customers = openList(13);
    // Registration type id 2 of the first customer shows as "Regular".
    QCOMPARE(customers->fg->TextMatrix(1, 4), QStringLiteral("Regular"));
}

// A non-admin sees only his own user row, through SQL that filters on his id. The admin sees every
// user.
void TestListWindow::usersList()
{
    CurUserIsAdmin = false;
    CurUserID = 2;
    auto own = openList(2);
    QCOMPARE(gridColumn(own->fg, 2), QStringList{"Ravi"});
    // The exact SQL text is compared, with the current user's id placed in it.
    QCOMPARE(own->ListSQL(), QStringLiteral("Select UserID,UserName from Users Where UserID=2"));
    CurUserIsAdmin = true;
    CurUserID = 1;
    auto all = openList(2);
    QCOMPARE(gridColumn(all->fg, 2), (QStringList{"Admin", "Ravi"}));
}

// Closing a list stores its from-date under a section named after the form and the kind. Reopening
// the same kind restores it, while the to-date starts at today. A kind never closed starts both at
// today, with Active chosen.
void TestListWindow::rememberedFromDate()
{
    {
        auto sales = openList(41, QDate(2023, 4, 1), June30);
        // close() writes the from-date. The block then ends the window, so the later read comes
        // from settings alone.
        sales->close();
    }
    // The stored value is month/day/year text, under key txtDT1 and section "frmChild_Master41".
    QCOMPARE(vb::GetSetting(vb::AppName(), QStringLiteral("txtDT1"), QStringLiteral("frmChild_Master41"), QString()),
             QStringLiteral("4/1/2023"));
    {
        auto customers = openList(13, QDate(2022, 12, 25), June30);
        customers->close();
    }
    // Connect_Child alone restores the date; no refresh is needed to see it.
    frmChild_Master again;
    again.Connect_Child(41);
    QCOMPARE(again.txtDT1->date(), QDate(2023, 4, 1));
    QCOMPARE(again.txtDT2->date(), vb::Today().date());
    // Customers keep their own from-date, separate from sales.
    frmChild_Master other;
    other.Connect_Child(13);
    QCOMPARE(other.txtDT1->date(), QDate(2022, 12, 25));
    frmChild_Master fresh;
    fresh.Connect_Child(42);
    QCOMPARE(fresh.txtDT1->date(), vb::Today().date());
    QVERIFY(fresh.opt1[1]->isChecked());
}

// With a host set, each Open call adds a new sub-window, even for a kind already open. Close on
// the list closes its sub-window and still saves the from-date.
void TestListWindow::openListWindow()
{
    QMdiArea area;
    area.resize(1400, 900);
    area.show();
    // The host puts each new list into this area with WA_DeleteOnClose, so closing a list frees
    // its sub-window.
    ThisApp::SetMdiHost([&area](QWidget *child) {
        QMdiSubWindow *sub = area.addSubWindow(child);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        child->show();
        sub->show();
    });
    ThisApp::OpenSalesList();
    ThisApp::OpenSalesList();
    ThisApp::OpenGoodsList();
    ThisApp::OpenListWindow(51);
    // Removing the host stops later tests from adding windows to an area that no longer exists.
    ThisApp::SetMdiHost({});
    const auto subs = area.subWindowList();
    QCOMPARE(subs.size(), 4);
    QStringList titles;
    for (QMdiSubWindow *s : subs) {
        auto *w = qobject_cast<frmChild_Master *>(s->widget());
        QVERIFY(w);
        titles << w->windowTitle();
    }
    // The area shows one maximised window, so only the last one opened is checked.
    QVERIFY(subs.last()->isMaximized());   // opened maximised (the area shows one maximised window)
    QCOMPARE(titles, (QStringList{"Sales Invoices", "Sales Invoices", "Products (Goods)", "Stock Journal"}));
    auto *first = qobject_cast<frmChild_Master *>(subs.first()->widget());
    // The first sales list was filled when opened, with the 8 columns kinds() expects.
    QCOMPARE(first->fg->Cols(), 8);
    // Close through the window's own button: the sub-window goes, the from-date is kept.
    first->txtDT1->setDate(QDate(2021, 4, 1));
    // QPointer becomes null once the sub-window is deleted, which is how the deletion is seen.
    QPointer<QMdiSubWindow> guard(subs.first());
    first->cmdClose->click();
    // Runs the pending deleteLater calls, so the deletion happens before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
    QCOMPARE(area.subWindowList().size(), 3);
    // The date set just before closing is the one saved, in month/day/year form.
    QCOMPARE(vb::GetSetting(vb::AppName(), QStringLiteral("txtDT1"), QStringLiteral("frmChild_Master41"), QString()),
             QStringLiteral("4/1/2021"));
    area.closeAllSubWindows();
    QVERIFY(m_boxes->calls.isEmpty());
}

// ---- commands -------------------------------------------------------------------------------------

void TestListWindow::openers_data()
{
    // Which opener each kind's commands call, with the arguments for Add and Edit. View is Edit
    // with mode 3.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("id");          // the row to choose
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QList<int>>("addArgs");
    QTest::addColumn<QList<int>>("editArgs");

    // The company list's Add opens nothing, so its add arguments are empty.
    QTest::newRow("1 companies") << 1 << 1 << "OpenCompanyForm" << QList<int>{} << QList<int>{1, 2};
    QTest::newRow("2 users") << 2 << 2 << "OpenUserForm" << QList<int>{-1, 1} << QList<int>{2, 2};
    QTest::newRow("11 groups") << 11 << 40 << "OpenAccountGroupForm" << QList<int>{-1, 1} << QList<int>{40, 2};
    QTest::newRow("12 accounts") << 12 << 110 << "OpenAccountForm" << QList<int>{-1, 1} << QList<int>{110, 2};
    QTest::newRow("13 customers") << 13 << 100 << "OpenCustomerForm" << QList<int>{-1, 1} << QList<int>{100, 2};
    QTest::newRow("14 suppliers") << 14 << 110 << "OpenSupplierForm" << QList<int>{-1, 1} << QList<int>{110, 2};
    QTest::newRow("15 transporters") << 15 << 121 << "OpenTransporterForm" << QList<int>{-1, 1} << QList<int>{121, 2};
    QTest::newRow("16 finance") << 16 << 131 << "OpenFinanceCompanyForm" << QList<int>{-1, 1} << QList<int>{131, 2};
    // Products take a third argument: 0 for goods and -1 for services.
    QTest::newRow("27 goods") << 27 << 4 << "OpenProductForm" << QList<int>{-1, 1, 0} << QList<int>{4, 2, 0};
    QTest::newRow("28 services") << 28 << 6 << "OpenProductForm" << QList<int>{-1, 1, -1} << QList<int>{6, 2, -1};
    QTest::newRow("41 sales") << 41 << 6 << "OpenSalesInvoice" << QList<int>{-1, 1} << QList<int>{6, 2};
    QTest::newRow("42 purchases") << 42 << 3 << "OpenPurchaseInvoice" << QList<int>{-1, 1} << QList<int>{3, 2};
    QTest::newRow("43 sales returns") << 43 << 4 << "OpenSalesReturn" << QList<int>{-1, 1} << QList<int>{4, 2};
    QTest::newRow("44 purchase returns") << 44 << 5 << "OpenPurchaseReturn" << QList<int>{-1, 1} << QList<int>{5, 2};
    QTest::newRow("51 stock journals") << 51 << 1 << "OpenStockJournalForm" << QList<int>{-1, 1} << QList<int>{1, 2};
    QTest::newRow("52 stock transfers") << 52 << 2 << "OpenStockTransferForm" << QList<int>{-1, 1} << QList<int>{2, 2};
    // Voucher forms take the voucher type first, then id and mode. Example: a journal edit gives
    // {1, 11, 2}.
    QTest::newRow("61 journal") << 61 << 11 << "OpenVoucherForm" << QList<int>{1, -1, 1} << QList<int>{1, 11, 2};
    QTest::newRow("62 contra") << 62 << 12 << "OpenVoucherForm" << QList<int>{10, -1, 1} << QList<int>{10, 12, 2};
    QTest::newRow("64 payment") << 64 << 14 << "OpenVoucherForm" << QList<int>{2, -1, 1} << QList<int>{2, 14, 2};
    QTest::newRow("65 debit note") << 65 << 15 << "OpenVoucherForm" << QList<int>{11, -1, 1} << QList<int>{11, 15, 2};
    QTest::newRow("66 credit note") << 66 << 16 << "OpenVoucherForm" << QList<int>{12, -1, 1} << QList<int>{12, 16, 2};
}

// Add, Edit and a double-click each call the kind's opener once with the expected arguments, and
// Add refills the list.
void TestListWindow::openers()
{
    QFETCH(int, kind);
    QFETCH(int, id);
    QFETCH(QString, opener);
    QFETCH(QList<int>, addArgs);
    QFETCH(QList<int>, editArgs);
    auto w = openList(kind);
    QeFlexGrid *g = w->fg;
    const int rowsBefore = g->Rows();

    // Add: id -1, mode 1 (the company list opens nothing), then the list is filled again.
    g->setTextMatrix(1, 2, QStringLiteral("stale"));
    w->cmdAdd->click();
    if (addArgs.isEmpty()) {
        QVERIFY(m_calls.isEmpty());
    } else {
        QCOMPARE(m_calls.size(), 1);
        QCOMPARE(m_calls[0].name, opener);
        QCOMPARE(m_calls[0].args, addArgs);
    }
    QVERIFY(g->TextMatrix(1, 2) != QStringLiteral("stale"));
    // Nothing was saved, so the refilled list has as many rows as before.
    QCOMPARE(g->Rows(), rowsBefore);

    // Edit: the chosen row's id, mode 2; View (double-click): mode 3.
    m_calls.clear();
    const int row = rowOfId(g, id);
    QVERIFY(row > 0);
    g->setRow(row);
    w->cmdEdit->click();
    QCOMPARE(m_calls.size(), 1);
    QCOMPARE(m_calls[0].name, opener);
    QCOMPARE(m_calls[0].args, editArgs);

    m_calls.clear();
    g->setRow(rowOfId(g, id));
    emit g->DblClick();
    QCOMPARE(m_calls.size(), 1);
    QList<int> viewArgs = editArgs;
    // Mode sits at index 2 for voucher forms and index 1 for the rest. The journal's {1, 11, 2}
    // becomes {1, 11, 3}.
    viewArgs[opener == QLatin1String("OpenVoucherForm") ? 2 : 1] = 3;
    QCOMPARE(m_calls[0].args, viewArgs);
    // The list itself shows nothing: the only boxes are the opened windows' own (the voucher
    // fixtures have no posting lines to load).
    const QStringList windowMessages = {QStringLiteral("Unable To Fetch Trans Details")};
    for (const QString &p : m_boxes->prompts())
        QVERIFY2(windowMessages.contains(p), qPrintable(p));
}

// Each command that needs a row gives the same message on an empty list, and none of them reaches
// an opener.
void TestListWindow::noRowChosen()
{
    // Under Active the receipts list holds only its header, because the one receipt is cancelled.
    auto w = openList(63);   // the receipts list is empty under Active
    QCOMPARE(w->fg->Rows(), 1);
    for (QPushButton *b : {w->cmdEdit, w->cmdDelete, w->cmdPrint}) {
        // Cleared before each click, so each button is checked for exactly one message.
        m_boxes->clear();
        b->click();
        QCOMPARE(m_boxes->prompts(), QStringList{QStringLiteral("Please Select Row In List.")});
    }
    m_boxes->clear();
    emit w->fg->DblClick();
    QCOMPARE(m_boxes->prompts(), QStringList{QStringLiteral("Please Select Row In List.")});
    QVERIFY(m_calls.isEmpty());
}

// A non-admin is refused Add at once, and Delete after its question. Neither refills the list, and
// the user row stays. He may still edit his own row.
void TestListWindow::notAuthorised()
{
    CurUserIsAdmin = false;
    CurUserID = 2;
    auto w = openList(2);
    w->fg->setTextMatrix(1, 2, QStringLiteral("stale"));
    w->cmdAdd->click();
    QCOMPARE(m_boxes->prompts(), QStringList{QStringLiteral("You Are Not Authorised To Use This Feature")});
    QVERIFY(m_calls.isEmpty());
    QCOMPARE(w->fg->TextMatrix(1, 2), QStringLiteral("stale"));   // no refresh

    m_boxes->clear();
    // Answers the coming "Sure To Delete ?" with Yes, so the refusal that follows is what is
    // tested.
    m_boxes->queueButton(vb::vbYes);
    w->cmdDelete->click();
    QCOMPARE(m_boxes->prompts(), (QStringList{"Sure To Delete ?", "You Are Not Authorised To Use This Feature"}));
    // The delete question offers Yes and No with No as the default.
    QCOMPARE(m_boxes->calls[0].style, vb::vbYesNo | vb::vbDefaultButton2);
    QCOMPARE(cSQL->GetValue_Long(QStringLiteral("Select count(*) From Users Where UserID=2")), 1);
    QCOMPARE(w->fg->TextMatrix(1, 2), QStringLiteral("stale"));

    // An ordinary user still edits and views his own row.
    w->fg->setRow(1);
    w->cmdEdit->click();
    QCOMPARE(m_calls.size(), 1);
    // Editing his own row passes his id 2 and mode 2.
    QCOMPARE(m_calls[0].args, (QList<int>{2, 2}));
}

// "messages" lists every box after the delete click, the question included. "gone" says whether
// the row left its table. "refreshed" says whether the list was refilled.
void TestListWindow::deletes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("messages");     // after "Sure To Delete ?" (when it is asked)
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("gone");
    QTest::addColumn<bool>("refreshed");

    const QStringList done{"Sure To Delete ?", "Done"};
    const QStringList refused{"Sure To Delete ?", "Cant Delete Selected Record"};
    // Answering No stops the delete with no refill.
    QTest::newRow("answer No") << 13 << 102 << int(vb::vbNo) << QStringList{"Sure To Delete ?"} << "Accounts" << "AccountID" << false << false;
    QTest::newRow("unused customer") << 13 << 102 << int(vb::vbYes) << done << "Accounts" << "AccountID" << true << true;
    QTest::newRow("customer used by documents") << 13 << 100 << int(vb::vbYes) << refused << "Accounts" << "AccountID" << false << true;
    QTest::newRow("supplier used by documents") << 14 << 110 << int(vb::vbYes) << refused << "Accounts" << "AccountID" << false << true;
    QTest::newRow("transporter on an invoice") << 15 << 120 << int(vb::vbYes)
        << QStringList{"Sure To Delete ?", "Cant Delete This Transporter."} << "Accounts" << "AccountID" << false << true;
    QTest::newRow("unused transporter") << 15 << 121 << int(vb::vbYes) << done << "Accounts" << "AccountID" << true << true;
    QTest::newRow("finance company on an invoice") << 16 << 130 << int(vb::vbYes)
        << QStringList{"Sure To Delete ?", "Cant Delete This Account."} << "Accounts" << "AccountID" << false << true;
    QTest::newRow("unused finance company") << 16 << 131 << int(vb::vbYes) << done << "Accounts" << "AccountID" << true << true;
    // Account 1 is a built-in ledger and is refused like an account that documents use.
    QTest::newRow("built-in ledger is not deleted") << 12 << 1 << int(vb::vbYes) << refused << "Accounts" << "AccountID" << false << true;
    QTest::newRow("ledger used by documents") << 12 << 110 << int(vb::vbYes) << refused << "Accounts" << "AccountID" << false << true;
    QTest::newRow("group holding an account") << 11 << 40 << int(vb::vbYes) << refused << "AccountGroups" << "AccountGroupID" << false << true;
    QTest::newRow("empty group") << 11 << 41 << int(vb::vbYes) << done << "AccountGroups" << "AccountGroupID" << true << true;
    // The fixed product is refused with a message of its own, ending in a space, and unlike the
    // other refusals the list is not refilled.
    QTest::newRow("fixed product") << 28 << 2 << int(vb::vbYes)
        << QStringList{"Sure To Delete ?", "Cant Delete Selected Record. "} << "Products" << "ProductID" << false << false;
    QTest::newRow("unused product") << 27 << 4 << int(vb::vbYes) << done << "Products" << "ProductID" << true << true;
    QTest::newRow("user with documents") << 2 << 1 << int(vb::vbYes) << refused << "Users" << "UserID" << false << true;
    QTest::newRow("unused user") << 2 << 2 << int(vb::vbYes) << done << "Users" << "UserID" << true << true;
}

// Deletes the row with the given id and checks the boxes shown, whether the table still holds the
// row, and whether the list was refilled.
void TestListWindow::deletes()
{
    QFETCH(int, kind);
    QFETCH(int, id);
    QFETCH(int, answer);
    QFETCH(QStringList, messages);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(bool, gone);
    QFETCH(bool, refreshed);
    auto w = openList(kind);
    QeFlexGrid *g = w->fg;
    const int row = rowOfId(g, id);
    QVERIFY(row > 0);
    g->setRow(row);
    // Marks the row's serial cell. A refill rewrites serials, so the mark's survival tells whether
    // one happened.
    g->setTextMatrix(row, 0, QStringLiteral("stale"));
    // Queued before the click, so the question is answered as soon as it is asked.
    m_boxes->queueButton(answer);
    w->cmdDelete->click();
    QCOMPARE(m_boxes->prompts(), messages);
    QCOMPARE(m_boxes->calls[0].style, vb::vbYesNo | vb::vbDefaultButton2);
    // Counts the rows that still have the id in its own table, for example Accounts by AccountID.
    const int left = cSQL->GetValue_Long(QStringLiteral("Select count(*) From %1 Where %2=%3").arg(table, key).arg(id));
    QCOMPARE(left, gone ? 0 : 1);
    QCOMPARE(g->TextMatrix(row, 0) != QStringLiteral("stale"), refreshed);
    // A deleted row is also absent from the refilled list.
    if (gone)
        QCOMPARE(rowOfId(g, id), -1);
    // No delete path calls an opener.
    QVERIFY(m_calls.isEmpty());
}

// Deleting a document marks it cancelled instead of removing it. "checks" must read -1 afterwards.
// "unchanged" must read 0, which shows that other documents' rows were not touched.
void TestListWindow::cancelDocuments_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("checks");   // queries that must give -1 afterwards
    QTest::addColumn<QStringList>("unchanged"); // queries that must give 0 afterwards
    // Cancelling sale 1 also cancels its posting row, Trans 1, but leaves the purchase's posting
    // row, Trans 3, alone.
    QTest::newRow("sales invoice and its posting row") << 41 << 1
        << QStringList{"Select CancelStatus From Vouchers Where VoucherID=1", "Select CancelStatus From Trans Where TransID=1"}
        << QStringList{"Select CancelStatus From Trans Where TransID=3"};
    QTest::newRow("purchase") << 42 << 3
        << QStringList{"Select CancelStatus From Vouchers Where VoucherID=3", "Select CancelStatus From Trans Where TransID=3"}
        << QStringList{"Select CancelStatus From Trans Where TransID=1"};
    QTest::newRow("journal") << 61 << 11 << QStringList{"Select CancelStatus From Trans Where TransID=11"}
        << QStringList{"Select CancelStatus From Trans Where TransID=12"};
    QTest::newRow("stock journal") << 51 << 1 << QStringList{"Select CancelStatus From StkJornal Where StkJornalID=1"}
        << QStringList{};
    QTest::newRow("stock transfer") << 52 << 2 << QStringList{"Select CancelStatus From StkTransfer Where StkTransferID=2"}
        << QStringList{"Select CancelStatus From StkTransfer Where StkTransferID=1"};
}

// Cancels a document through Delete, then cancels it again. Both times it is reported "Done", the
// flags are -1, and no detail lines are removed.
void TestListWindow::cancelDocuments()
{
    QFETCH(int, kind);
    QFETCH(int, id);
    QFETCH(QStringList, checks);
    QFETCH(QStringList, unchanged);
    // Counted before the delete, to show that no VoucherDetails line is removed by it.
    const int lines = cSQL->GetValue_Long(QStringLiteral("Select count(*) From VoucherDetails"));
    auto w = openList(kind);
    const int rows = w->fg->Rows();
    w->fg->setRow(rowOfId(w->fg, id));
    m_boxes->queueButton(vb::vbYes);
    w->cmdDelete->click();
    QCOMPARE(m_boxes->prompts(), (QStringList{"Sure To Delete ?", "Done"}));
    for (const QString &q : checks)
        QCOMPARE(cSQL->GetValue_Long(q), -1);
    for (const QString &q : unchanged)
        QCOMPARE(cSQL->GetValue_Long(q), 0);
    QCOMPARE(cSQL->GetValue_Long(QStringLiteral("Select count(*) From VoucherDetails")), lines);
    // Under Active it leaves the list; under All it shows red and struck through.
    QCOMPARE(w->fg->Rows(), rows - 1);
    QCOMPARE(rowOfId(w->fg, id), -1);
    // Switching to All refills the list with the document included.
    w->opt1[0]->click();
    const int r = rowOfId(w->fg, id);
    QVERIFY(r > 0);
    if (kind == 51)
        QVERIFY(isPlain(w->fg, r));   // the stock journal list has no cancel column to mark by
    else
        QVERIFY(isMarkedCancelled(w->fg, r));

    // Cancelling it again changes nothing and is reported done.
    m_boxes->clear();
    w->fg->setRow(r);
    m_boxes->queueButton(vb::vbYes);
    w->cmdDelete->click();
    // A second cancel gives the same two boxes and leaves the flags at -1.
    QCOMPARE(m_boxes->prompts(), (QStringList{"Sure To Delete ?", "Done"}));
    for (const QString &q : checks)
        QCOMPARE(cSQL->GetValue_Long(q), -1);
}

// Print on a sale calls the invoice print opener with the voucher id and its type, 7. Print on a
// payment passes the TransID and type 2. The stock journal's Print does nothing and says nothing.
// Print List opens the grid print window.
void TestListWindow::printCommands()
{
    auto sales = openList(41);
    sales->fg->setRow(rowOfId(sales->fg, 6));
    sales->cmdPrint->click();
    QCOMPARE(m_calls.size(), 1);
    QCOMPARE(m_calls[0].name, QStringLiteral("OpenInvoicePrint"));
    QCOMPARE(m_calls[0].args, (QList<int>{6, 7}));

    m_calls.clear();
    auto payments = openList(64);
    payments->fg->setRow(1);
    payments->cmdPrint->click();
    QCOMPARE(m_calls.size(), 1);
    // The payment list's only row is TransID 14, printed as voucher type 2.
    QCOMPARE(m_calls[0].args, (QList<int>{14, 2}));

    m_calls.clear();
    m_boxes->clear();
    auto journals = openList(51);
    journals->fg->setRow(1);
    journals->cmdPrint->click();
    // The stock journal's Print neither calls an opener nor shows a box.
    QVERIFY(m_calls.isEmpty());
    QVERIFY(m_boxes->calls.isEmpty());

    // Print List: the grid print window with the header text, portrait, plain looks.
    QCOMPARE(modalOpenedBy([&] { sales->cmdPrintList->click(); }), QStringLiteral("frmPrint_Grid"));
    const PrintRequest request = printRequestOf([&] { sales->cmdPrintList->click(); });
    // The heading is the list's header text, with its "&" kept.
    QCOMPARE(request.heading, QStringLiteral("&List Of Sales Invoices"));
    QCOMPARE(request.orientation, 0);
    QCOMPARE(request.back, 0xFFFFFFu);
}

// Export writes an .xlsx file where the file dialog points. A filter hides the rows that do not
// match and renumbers the kept ones. Either refresh restores the full list.
void TestListWindow::exportFilterRefresh()
{
    QTemporaryDir dir;
    auto w = openList(41, June1, June30, 0);
    QString title;
    // The driver answers the file dialog in place of the user and records its title. The chosen
    // name has no extension.
    QeCDlg::SetFileDialogDriver([&](QFileDialog &dlg) {
        title = dlg.windowTitle();
        dlg.selectFile(dir.filePath(QStringLiteral("sales")));
        return true;
    });
    w->cmdExpList->click();
    QeCDlg::SetFileDialogDriver({});
    QCOMPARE(title, QStringLiteral("Select XLS File"));
    // The export adds ".xlsx" to the chosen name.
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("sales.xlsx"))));
    QVERIFY(m_boxes->calls.isEmpty());

    // Filter on the party column: two of three rows hidden, the kept one numbered 1.
    w->fg->setRow(1);
    w->fg->setCol(4);
    // The queued filter text is padded and in capitals, yet it keeps only the cash party row of
    // the second sale. Matching therefore ignores the spaces and the case.
    m_boxes->queueText(QStringLiteral(" RAMESH "));
    w->cmdFilter->click();
    // The filter prompt names the current column's header, "Party".
    QCOMPARE(m_boxes->calls.last().prompt, QStringLiteral("Filter Party  Entry. "));
    QVERIFY(w->fg->RowHidden(1));
    QVERIFY(!w->fg->RowHidden(2));
    QVERIFY(w->fg->RowHidden(3));
    // The only visible row is renumbered 1, though it stays the second grid row.
    QCOMPARE(w->fg->TextMatrix(2, 0), QStringLiteral("1"));
    // Refresh brings back the full list.
    w->cmdRefresh->click();
    // Option 0 (All) was chosen, so the full list is the header plus the three sales.
    QCOMPARE(w->fg->Rows(), 4);
    for (int r = 1; r < 4; ++r)
        QVERIFY(!w->fg->RowHidden(r));
    w->cmdRefresh2->click();
    QCOMPARE(w->fg->Rows(), 4);
    QVERIFY(w->cmdRefresh->isEnabled());
}

// Only the company and sales lists open a help address when clicked. The customer and purchase
// clicks open nothing, so g_opened holds two distinct https addresses.
void TestListWindow::help()
{
    for (int kind : {1, 41, 13, 42}) {
        auto w = openList(kind);
        w->cmdHelp->click();
    }
    QCOMPARE(g_opened, (QStringList{frmChild_Master::HelpVideoAddress(1), frmChild_Master::HelpVideoAddress(41)}));
    QVERIFY(g_opened[0].startsWith(QStringLiteral("https://")));
    QVERIFY(g_opened[0] != g_opened[1]);

    // The button shows a picture of its own, whatever icon theme the desktop has (a theme
    // without the help icon showed a broken-picture sign), and keeps its tooltip.
    auto w = openList(13);
    const QIcon icon = w->cmdHelp->icon();
    QVERIFY(!icon.isNull());
    // An icon loaded from a theme carries that theme name. An empty name shows the picture is the
    // button's own.
    QVERIFY(icon.name().isEmpty());
    const QImage face = icon.pixmap(w->cmdHelp->iconSize()).toImage();
    QVERIFY(!face.isNull());
    // The pixel one sixth of the way down the middle must be fully opaque, so the picture really
    // draws there.
    QCOMPARE(qAlpha(face.pixel(face.width() / 2, face.height() / 6)), 255);
    QCOMPARE(w->cmdHelp->toolTip(), QStringLiteral("Help Video In You Tube (Will Open In Your Default Browser)"));
}

// Close hides the list and stores its from-date under the customers' own section.
void TestListWindow::closeButton()
{
    auto w = openList(13, QDate(2020, 5, 17), June30);
    w->show();
    w->cmdClose->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(vb::GetSetting(vb::AppName(), QStringLiteral("txtDT1"), QStringLiteral("frmChild_Master13"), QString()),
             QStringLiteral("5/17/2020"));
}

// Builds the application object and runs every private slot as a test, with init and cleanup
// around each one.
QTEST_MAIN(TestListWindow)
#include "tst_listwindow.moc"
