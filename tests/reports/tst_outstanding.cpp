// The outstanding report: the chosen account group and its sub-groups applied, debits,
// credits and balances of live lines of enabled accounts, zero balances left out on request,
// the whole-number grand total, both ways of reading the books, renumbering after a sort, the
// double-click to the quick ledger, print and export, and the main window's entries.
#include "core/QeCDlg.h"
#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "lists/basQeFlexGrid.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "reports/QeCheckDateEdit.h"
#include "reports/frmRpt_Outstanding.h"
#include "reports/frmRpt_QuickLedger.h"
#include "shell/QeMainMDI.h"

#include "SheetReaders.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace {

// Seeds one shared database with account groups, accounts and vouchers, then drives the
// outstanding report form through its group combo, check box and buttons and reads the grid back.
// The helpers names, totalRow and selectGroup pick out rows and combo items so each test can
// compare plain string lists. initTestCase builds the books once for the whole run. init and
// cleanup give each test fresh scripted message boxes and remove any leftover modal or file-dialog
// driver, so one test's dialog answers never reach the next. The report's query text is also
// compared directly through OutstandingSQL, and the main window's menu and toolbar entries are
// checked too.
const char *const Seed[] = {
    // A sub-group of Sundry Debtors.
    "Insert Into AccountGroups (AccountGroupID, AccountGroup, BaseGroupID, IsSystem, LevelID, ParentGroupID) Values (40, 'Branch Debtors', 27, 0, 3, 27)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, OpeningBalance, CreatedByID) Values (100, 'Asha Traders', 27, 27, 5000, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, CreatedByID) Values (101, 'Bharat Stores', 40, 27, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, IsDisabled, CreatedByID) Values (102, 'Chetan Disabled', 27, 27, -1, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, CreatedByID) Values (103, 'Fincorp Ltd', 32, 32, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, CreatedByID) Values (104, 'Zero Balance Co', 27, 27, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, CreatedByID) Values (105, 'Only Cancelled', 27, 27, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, CreatedByID) Values (110, 'Supplier One', 26, 26, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, CreatedByID) Values (111, 'No Lines Debtor', 27, 27, 1)",
    "Insert Into Trans (TransID, VoucherTypeID, VoucherDate, CreatedByID) Values (1, 7, '2024-06-01 00:00:00', 1)",
    "Insert Into Trans (TransID, VoucherTypeID, VoucherDate, CreatedByID) Values (2, 3, '2024-06-02 00:00:00', 1)",
    "Insert Into Trans (TransID, VoucherTypeID, VoucherDate, CancelStatus, CreatedByID) Values (3, 7, '2024-06-03 00:00:00', -1, 1)",
    "Insert Into Trans (TransID, VoucherTypeID, VoucherDate, CreatedByID) Values (4, 6, '2024-06-04 00:00:00', 1)",
};

// (trans, account, debit, credit)
const struct { int trans, account; const char *debit, *credit; } Lines[] = {
    {1, 100, "1234.56", "0"}, {1, 2, "0", "1234.56"},
    {2, 100, "0", "200"}, {2, 1, "200", "0"},
    {1, 101, "500", "0"}, {1, 2, "0", "500"},
    {1, 102, "999", "0"}, {1, 2, "0", "999"},
    {2, 103, "0", "250"}, {2, 1, "250", "0"},
    {1, 104, "300", "0"}, {2, 104, "0", "300"},
    {3, 105, "700", "0"}, {3, 2, "0", "700"},
    {3, 100, "1000", "0"},
    {4, 110, "0", "5000"}, {4, 3, "5000", "0"},
};

// Collects the account names of the data rows from row 1 down, skipping subtotal rows and finding
// the column by key. A list position plus one is therefore the grid row, as long as no subtotal
// comes before the data rows.
QStringList names(const QeFlexGrid *g)
{
    QStringList out;
    const int c = g->ColIndex(QStringLiteral("AccountName"));
    for (int r = 1; r < g->Rows(); ++r)
        if (!g->IsSubtotal(r))
            out << g->TextMatrix(r, c);
    return out;
}

// Scans upward from the bottom and returns the last subtotal row, or -1 when there is none; row 0,
// the header, is never checked.
int totalRow(const QeFlexGrid *g)
{
    for (int r = g->Rows() - 1; r >= 1; --r)
        if (g->IsSubtotal(r))
            return r;
    return -1;
}

// Selects the combo item whose item data equals the group id and returns its index. It returns -1
// and leaves the selection alone when no item carries that id, so callers can assert the group is
// offered.
int selectGroup(QComboBox *cbo, int group)
{
    for (int i = 0; i < cbo->count(); ++i) {
        if (cbo->itemData(i).toInt() == group) {
            cbo->setCurrentIndex(i);
            return i;
        }
    }
    return -1;
}

} // namespace

// QTest runs each private slot as one test in declared order, and each _data slot feeds rows to
// the slot of the same name. m_db lives for the whole run, while m_boxes is replaced for every
// test.
class TestOutstanding : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadState();
    void balances_data();
    void balances();
    void readingOrders_data();
    void readingOrders();
    void noGroup();
    void sortRenumbers();
    void doubleClickOpensLedger_data();
    void doubleClickOpensLedger();
    void printAndExport();
    void mainWindowEntries();

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedBoxes> m_boxes;
};

void TestOutstanding::initTestCase()
{
    isolateSettings();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // Seed statements and detail lines go to Execute_TransactionQueries as one list. A false
    // result fails initTestCase, and QTest then skips every test.
    QStringList sql;
    for (const char *s : Seed)
        sql << QString::fromLatin1(s);
    for (const auto &l : Lines) {
        // Each detail line copies VoucherTypeID from its voucher through Insert ... Select, so a
        // line always carries its voucher's type. For example, {2, 103, "0", "250"} gets type 3.
        // Amounts are inserted unquoted, as written in Lines.
        sql << QStringLiteral("Insert Into TransDetails (TransID, VoucherTypeID, AccountID, DebitAmount, CreditAmount) "
                              "Select %1, VoucherTypeID, %2, %3, %4 From Trans Where TransID = %1")
                   .arg(l.trans).arg(l.account).arg(QString::fromLatin1(l.debit), QString::fromLatin1(l.credit));
    }
    QVERIFY2(cSQL->Execute_TransactionQueries(sql), qPrintable(cSQL->LastError()));
    basQeGlobal::SetEndHook([] {});
}

void TestOutstanding::init()
{
    // A fresh ScriptedBoxes for each test, so its calls and prompts record only what the current
    // test raised.
    m_boxes = std::make_unique<ScriptedBoxes>();
}

void TestOutstanding::cleanup()
{
    // Drops any modal driver pushed but never used, such as the one doubleClickOpensLedger leaves
    // on purpose, and the file-dialog driver.
    ThisApp::ClearModalDrivers();
    QeCDlg::SetFileDialogDriver({});
    m_boxes.reset();
}

void TestOutstanding::loadState()
{
    // The form opens with Sundry Debtors, id 27, chosen, but the grid holds only its header and
    // the progress bar stays at 0 until Refresh is clicked.
    frmRpt_Outstanding w;
    QCOMPARE(w.windowTitle(), QStringLiteral("OutStanding"));
    QCOMPARE(w.cboAccGroup->currentText(), QStringLiteral("Sundry Debtors"));
    QCOMPARE(basQeGlobal::GetComboItemData(w.cboAccGroup), 27);
    // The combo must offer every row of AccountGroups, with the count read straight from the
    // table.
    QCOMPARE(w.cboAccGroup->count(), int(cSQL->GetValue_Long(QStringLiteral("Select Count(*) From AccountGroups"))));
    QVERIFY(!w.chkDontShowZero->isChecked());
    QCOMPARE(w.chkDontShowZero->text(), QStringLiteral("Dont Show 0 Bal"));
    QCOMPARE(w.fg->Rows(), 1);
    QCOMPARE(w.pBAr->value(), 0);
    QCOMPARE(w.Label2->text(), QStringLiteral("Dbl Click On A Row To View Ledger Of That Account "));
    // The rest of the file relies on this button order: index 0 closes, 1 prints, 2 refreshes and
    // 3 exports.
    const QStringList captions = {w.cmdDo[0]->text(), w.cmdDo[1]->text(), w.cmdDo[2]->text(), w.cmdDo[3]->text()};
    QCOMPARE(captions, (QStringList{"&Close", "&Print", "&Refresh", "&Export"}));
    QVERIFY(m_boxes->calls.isEmpty());
}

void TestOutstanding::balances_data()
{
    // totals holds the displayed debit, credit and balance cells of the grand-total row; a zero
    // total shows as an empty cell.
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("dontShowZero");
    QTest::addColumn<QStringList>("accounts");
    QTest::addColumn<QStringList>("balances");
    QTest::addColumn<QStringList>("totals");

    // The group and every group under it (Branch Debtors, Finance Companies); the disabled
    // account, the cancelled lines and accounts without lines are never listed; opening
    // balances are not part of the sums.
    QTest::newRow("sundry debtors") << 27 << false
        << QStringList{"Asha Traders", "Bharat Stores", "Fincorp Ltd", "Zero Balance Co"}
        << QStringList{"1,034.56", "500.00", "-250.00", ".00"}
        << QStringList{"2035", "750", "1285"};
    // Asha Traders: live debit 1234.56 less credit 200 gives 1,034.56, while its 1000 on cancelled
    // voucher 3 and its opening 5000 stay out. Debits total 1234.56 + 500 + 300 = 2034.56, shown
    // as 2035, and credits 200 + 250 + 300 = 750. Dropping Zero Balance Co removes 300 from each
    // side, giving 1735 and 450, while the balance stays at 1285, rounded from 1284.56.
    QTest::newRow("without zero balances") << 27 << true
        << QStringList{"Asha Traders", "Bharat Stores", "Fincorp Ltd"}
        << QStringList{"1,034.56", "500.00", "-250.00"}
        << QStringList{"1735", "450", "1285"};
    // Group 40 holds only Bharat Stores' debit of 500, so its credit total is zero and the cell is
    // empty. Group 26 holds only Supplier One's credit of 5000, which shows as -5,000.00 and
    // -5000.
    QTest::newRow("sub-group alone") << 40 << false << QStringList{"Bharat Stores"} << QStringList{"500.00"}
        << QStringList{"500", "", "500"};
    QTest::newRow("creditors") << 26 << false << QStringList{"Supplier One"} << QStringList{"-5,000.00"}
        << QStringList{"", "5000", "-5000"};
    // Group 31 yields no rows, so the grid keeps only its header and gets no totals row.
    QTest::newRow("no lines in the group") << 31 << false << QStringList{} << QStringList{} << QStringList{};
}

void TestOutstanding::balances()
{
    QFETCH(int, group);
    QFETCH(bool, dontShowZero);
    QFETCH(QStringList, accounts);
    QFETCH(QStringList, balances);
    QFETCH(QStringList, totals);

    frmRpt_Outstanding w;
    // The test fails if the group is not offered, instead of refreshing whichever group happens to
    // be selected.
    QVERIFY(selectGroup(w.cboAccGroup, group) >= 0);
    w.chkDontShowZero->setChecked(dontShowZero);
    w.cmdDo[2]->click();
    QeFlexGrid *g = w.fg;
    QVERIFY(m_boxes->calls.isEmpty());
    QCOMPARE(g->TextMatrix(0, 0), QStringLiteral("SN"));
    QCOMPARE(g->TextMatrix(0, 1), QStringLiteral("AccountID"));
    // Column 1 holds the account id but stays hidden; the later columns are identified by key.
    QVERIFY(g->ColHidden(1));
    QCOMPARE(g->ColKey(2), QStringLiteral("AccountName"));
    QCOMPARE(g->ColKey(3), QStringLiteral("Debit"));
    QCOMPARE(g->ColKey(4), QStringLiteral("Credit"));
    QCOMPARE(g->ColKey(5), QStringLiteral("Balance"));
    QCOMPARE(names(g), accounts);
    QStringList shown;
    // Serial numbers in column 0 must run 1, 2, 3 in step with the data rows. Balances are
    // compared as displayed, so -250 reads -250.00 and zero reads .00.
    for (int r = 1; r <= accounts.size(); ++r) {
        shown << g->TextDisplay(r, 5);
        QCOMPARE(g->TextMatrix(r, 0), QString::number(r));
    }
    QCOMPARE(shown, balances);
    const int t = totalRow(g);
    // With no data rows there must be no totals row at all, so the checks end here.
    if (accounts.isEmpty()) {
        QCOMPARE(t, -1);
        QCOMPARE(g->Rows(), 1);
        return;
    }
    // The grand total must be the last row, bold on grey 0xDFDFDF, and the progress bar must end
    // at 100.
    QCOMPARE(t, g->Rows() - 1);
    QCOMPARE((QStringList{g->TextDisplay(t, 3), g->TextDisplay(t, 4), g->TextDisplay(t, 5)}), totals);
    QVERIFY(g->Cell(QeFlexGrid::flexcpFontBold, t, 3).toBool());
    QCOMPARE(g->Cell(QeFlexGrid::flexcpBackColor, t, 3).toUInt(), 0xDFDFDFu);
    QCOMPARE(w.pBAr->value(), 100);
}

void TestOutstanding::readingOrders_data()
{
    QTest::addColumn<int>("group");
    QTest::addColumn<bool>("dontShowZero");
    QTest::newRow("debtors") << 27 << false;
    QTest::newRow("debtors without zero") << 27 << true;
    QTest::newRow("current assets") << 7 << false;
    QTest::newRow("creditors") << 26 << false;
}

void TestOutstanding::readingOrders()
{
    // Both ways of reading the books give the same rows in the same order.
    QFETCH(int, group);
    QFETCH(bool, dontShowZero);
    // Turns a recordset into a line of field names followed by one line per record, with cells
    // joined by '|', so two queries compare as plain lists. A recordset that fails to open yields
    // a one-line marker instead.
    auto rows = [](const QString &sql) {
        QStringList out;
        QeRecordsetPtr rs = cSQL->GetRecordset(sql);
        if (!rs || !rs->IsOpen())
            return QStringList{QStringLiteral("not open")};
        QStringList fields;
        for (int f = 0; f < rs->FieldCount(); ++f)
            fields << rs->FieldName(f);
        out << fields.join(QLatin1Char('|'));
        for (; !rs->IsEOF(); rs->MoveNext()) {
            QStringList cells;
            for (int f = 0; f < rs->FieldCount(); ++f)
                cells << rs->Text(f);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    };
    // The last argument chooses between the two readings; both get the same group and zero-balance
    // choice.
    const QStringList lookedUp = rows(frmRpt_Outstanding::OutstandingSQL(group, dontShowZero, false));
    const QStringList scanned = rows(frmRpt_Outstanding::OutstandingSQL(group, dontShowZero, true));
    // At least one line beyond the header is required, so a match cannot come from two empty
    // results.
    QVERIFY(lookedUp.size() > 1);
    QCOMPARE(lookedUp.first(), QStringLiteral("AccountID|AccountName|Debit|Credit|Balance"));
    QCOMPARE(scanned, lookedUp);
    // The small books here: a group with most of the lines is read in stored order.
    QCOMPARE(frmRpt_Outstanding::GroupHoldsManyLines(27), true);
    QCOMPARE(frmRpt_Outstanding::GroupHoldsManyLines(31), false);
}

void TestOutstanding::noGroup()
{
    frmRpt_Outstanding w;
    // A first refresh with the default group fills the grid, so the later emptying can be seen.
    w.cmdDo[2]->click();
    QVERIFY(w.fg->Rows() > 1);
    // With no item chosen, Refresh raises exactly one Select Acc Group prompt and clears the grid
    // back to its header.
    w.cboAccGroup->setCurrentIndex(-1);
    w.cmdDo[2]->click();
    QCOMPARE(m_boxes->prompts(), QStringList{QStringLiteral("Select Acc Group")});
    QCOMPARE(w.fg->Rows(), 1);
}

void TestOutstanding::sortRenumbers()
{
    frmRpt_Outstanding w;
    // The form must be shown and exposed so the header has real section positions to click.
    w.resize(900, 600);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.cmdDo[2]->click();
    QeFlexGrid *g = w.fg;
    QCOMPARE(names(g), (QStringList{"Asha Traders", "Bharat Stores", "Fincorp Ltd", "Zero Balance Co"}));
    // A click on the Balance header sorts (ascending), and the serial column counts again.
    QHeaderView *h = g->horizontalHeader();
    // The middle of the Balance section, column 5, in header viewport coordinates.
    const int x = h->sectionViewportPosition(5) + h->sectionSize(5) / 2;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
    QCOMPARE(g->SortColumn(), 5);
    const QStringList sorted = names(g);
    // Sorting is ascending by balance: Fincorp Ltd at -250.00 comes first and Asha Traders at
    // 1,034.56 last. Column 0 is then rewritten 1 to n in the new order.
    QCOMPARE(sorted.first(), QStringLiteral("Fincorp Ltd"));
    QCOMPARE(sorted.last(), QStringLiteral("Asha Traders"));
    for (int r = 1; r <= sorted.size(); ++r)
        QCOMPARE(g->TextMatrix(r, 0), QString::number(r));
}

void TestOutstanding::doubleClickOpensLedger_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("heading");
    QTest::newRow("account row") << "Bharat Stores" << "101" << "Bharat Stores";
    QTest::newRow("grand total row") << "" << "0" << "Press F7 To Select Account";
}

void TestOutstanding::doubleClickOpensLedger()
{
    QFETCH(QString, account);
    QFETCH(QString, tag);
    QFETCH(QString, heading);
    frmRpt_Outstanding w;
    w.cmdDo[2]->click();
    QeFlexGrid *g = w.fg;
    // names skips the header, so an account's grid row is its list position plus one; an empty
    // account name selects the grand-total row.
    const int row = account.isEmpty() ? totalRow(g) : int(names(g).indexOf(account)) + 1;
    QVERIFY(row > 0);
    g->setRow(row);
    QString seenTag, seenHeading;
    // The driver answers the quick ledger's modal run by recording its account tag and heading,
    // then closing it. Any other dialog fails the test.
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *l = qobject_cast<frmRpt_QuickLedger *>(d);
        QVERIFY(l);
        seenTag = l->AccountTag();
        seenHeading = l->lbAccName->text();
        l->cmdClose->click();
    });
    emit g->DblClick();
    // Zero pending drivers shows the double-click opened one dialog. The grand-total row opens the
    // ledger with tag 0 and the no-account heading.
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    QCOMPARE(seenTag, tag);
    QCOMPARE(seenHeading, heading);
    // Without a data row nothing opens.
    g->setRow(0);
    // On the header row the driver is never used and stays pending; cleanup then clears it.
    ThisApp::PushModalDriver([](QDialog *d) { d->reject(); });
    emit g->DblClick();
    QCOMPARE(ThisApp::PendingModalDrivers(), 1);
}

void TestOutstanding::printAndExport()
{
    frmRpt_Outstanding w;
    w.cmdDo[2]->click();
    // printRequestOf captures what Print sends: the title and group joined by ' : ', orientation 0
    // and a white background.
    const PrintRequest request = printRequestOf([&] { w.cmdDo[1]->click(); });
    QCOMPARE(request.heading, QStringLiteral("OutStanding : Sundry Debtors"));
    QCOMPARE(request.orientation, 0);
    QCOMPARE(request.back, 0xFFFFFFu);

    QTemporaryDir dir;
    QString proposed;
    // The driver notes the file name the dialog proposes, then points it at an extensionless name
    // in the temporary folder. The export adds .xlsx.
    QeCDlg::SetFileDialogDriver([&](QFileDialog &dlg) {
        proposed = dlg.selectedFiles().value(0);
        dlg.selectFile(dir.filePath(QStringLiteral("outstanding")));
        return true;
    });
    w.cmdDo[3]->click();
    // The proposed name is the print heading with its colon dropped and both spaces kept.
    QVERIFY2(QFileInfo(proposed).fileName().startsWith(QStringLiteral("OutStanding  Sundry Debtors")), qPrintable(proposed));
    const QString path = dir.filePath(QStringLiteral("outstanding.xlsx"));
    QVERIFY(QFileInfo(path).size() > 0);
    QVERIFY(m_boxes->calls.isEmpty());
    // Calc shows every cell as the grid does, the credit balances with their minus sign.
    int compared = 0, negatives = 0;
    // Every cell, header included, must be compared, so the count must equal rows times columns.
    const QString differences = differencesFromGrid(*w.fg, readSheetAsShown(path), &compared);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
    QCOMPARE(compared, w.fg->Rows() * w.fg->Cols());
    // Counts displayed cells that start with a minus, such as Fincorp Ltd's -250.00, so the sheet
    // check covers negative numbers.
    for (int r = 1; r < w.fg->Rows(); ++r)
        for (int c = 0; c < w.fg->Cols(); ++c)
            negatives += w.fg->TextDisplay(r, c).startsWith(QLatin1Char('-'));
    QVERIFY(negatives > 0);
}

void TestOutstanding::mainWindowEntries()
{
    QeMainMDI main;
    // Reports > Outstanding: the report, modal, empty until Refresh.
    QString group;
    int rows = -1;
    bool modal = false;
    // The driver records whether the report is modal, its group and its row count, then closes it
    // with cmdDo[0].
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *o = qobject_cast<frmRpt_Outstanding *>(d);
        QVERIFY(o);
        modal = o->isModal();
        group = o->cboAccGroup->currentText();
        rows = o->fg->Rows();
        o->cmdDo[0]->click();
    });
    main.menuAction(QStringLiteral("Reports"), QStringLiteral("Outstanding"))->trigger();
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    QVERIFY(modal);
    QCOMPARE(group, QStringLiteral("Sundry Debtors"));
    QCOMPARE(rows, 1);

    // Reports > Ledger and the toolbar's Ledger: the quick ledger without an account.
    for (int way = 0; way < 2; ++way) {
        QString tag = QStringLiteral("unset"), heading;
        QDate from, to;
        ThisApp::PushModalDriver([&](QDialog *d) {
            auto *l = qobject_cast<frmRpt_QuickLedger *>(d);
            QVERIFY(l);
            tag = l->AccountTag();
            heading = l->lbAccName->text();
            from = l->txtDT1->date();
            to = l->txtDT2->date();
            l->cmdClose->click();
        });
        if (way == 0)
            main.menuAction(QStringLiteral("Reports"), QStringLiteral("Ledger"))->trigger();
        else
            main.TBar_ButtonClick(QStringLiteral("lgr"));
        QCOMPARE(ThisApp::PendingModalDrivers(), 0);
        // With no account chosen, the tag is empty or -1, and the dates run from the financial
        // year start to the day after today.
        QVERIFY(tag.isEmpty() || tag == QLatin1String("-1"));
        QCOMPARE(heading, QStringLiteral("Press F7 To Select Account"));
        QCOMPARE(from, basQeGlobal::GetFinYearStart().date());
        QCOMPARE(to, vb::Today().date().addDays(1));
    }
    // The Ledger menu entry must carry Ctrl+L as its shortcut.
    QCOMPARE(main.menuAction(QStringLiteral("Reports"), QStringLiteral("Ledger"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
}

QTEST_MAIN(TestOutstanding)
#include "tst_outstanding.moc"
