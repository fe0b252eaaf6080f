// The query-based report: any SQL text under a heading, the id column hidden outside developer
// mode, the totals row for the listed columns, empty and unreadable queries, print, export, and
// the stock-transaction listing.
#include "core/QeCDlg.h"
#include "core/QeGlobals.h"
#include "core/clsQeSQLServer.h"
#include "lists/basQeFlexGrid.h"
#include "platform/MsgBox.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "reports/frmRpt_QueryBased.h"

#include "TestSupport.h"

#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// Rebuilds a test database before every test, seeds three accounts and drives the query-based
// report through Connect_QBReports and ShowStockTransactions, reading the grid, heading and footer
// back. Connect_QBReports takes a report type, the SQL text, a third string, the heading, a flag
// that lets the id column be hidden, and a '|'-separated list of grid columns to total. Print is
// caught through GridPrintOpener and export through a file-dialog driver. IsDevMode is reset in
// both init and cleanup so one test's developer mode never reaches another.
const char *const SeedSql[] = {
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, City, MobileNo, RegTypeID, OpeningBalance, CreatedByID) Values (300, 'Asha Traders', 27, 27, 'Pune', '9876500001', 2, 1500.25, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, City, MobileNo, RegTypeID, OpeningBalance, CreatedByID) Values (301, 'Bharat Stores', 27, 27, 'Mumbai', '9876500002', 1, 250.25, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, City, MobileNo, RegTypeID, OpeningBalance, CreatedByID) Values (302, 'Chetan Agencies', 27, 27, 'Delhi', '9876500003', 2, 0, 1)",
};

// Columns of the grid: SN, AccountID, AccountName, City, MobileNo, RegTypeID, OpeningBalance, Twice.
const char *const PartyQuery =
    "Select AccountID, AccountName, City, MobileNo, RegTypeID, OpeningBalance, OpeningBalance*2 as [Twice] "
    "From Accounts Where AccountID >= 300 Order By AccountID";

const char *const StockQuery =
    "Select 'C1' as CompCode, 'Main' as Godown, 'Asha Traders' as TransWith, 'Sales' as VoucherType, 12 as VNo, "
    "'2024-03-05 00:00:00' as VoucherDate, 'Steel Rod' as ProductName, 'Nos' as ProdUnit, 5 as TransQty, 'first' as Remarks "
    "Union All Select 'C1', 'Shop', 'Bharat Stores', 'Purchase', 7, '2024-03-06 00:00:00', 'Pipe', 'Mtr', 2.5, '' "
    "Union All Select 'C1', 'Main', 'Chetan Agencies', 'Sales', 13, '2024-03-07 00:00:00', 'Steel Rod', 'Nos', 1.25, 'last'";

} // namespace

class TestQueryBasedReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fillsUnderHeading();
    void totalsRow_data();
    void totalsRow();
    void noRowsNoTotals();
    void developerModeShowsId();
    void emptyAndUnreadableQuery();
    void printExportClose();
    void stockTransactions();

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedBoxes> m_boxes;
};

void TestQueryBasedReport::initTestCase() { isolateSettings(); }

// Each test gets a new database and seed, so rows written by one test never reach the next. The
// seeded ids from 300 up are the ones PartyQuery selects.
void TestQueryBasedReport::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    for (const char *sql : SeedSql)
        QVERIFY2(cSQL->ExecuteQuery(QString::fromLatin1(sql)) >= 0, qPrintable(cSQL->LastError()));
    m_boxes = std::make_unique<ScriptedBoxes>();
    IsDevMode = false;
}

void TestQueryBasedReport::cleanup()
{
    QeCDlg::SetFileDialogDriver({});
    m_boxes.reset();
    IsDevMode = false;
}

void TestQueryBasedReport::fillsUnderHeading()
{
    frmRpt_QueryBased w;
    QCOMPARE(w.windowTitle(), QStringLiteral("QBReports"));
    // The heading becomes both window title and header label, with no footer and orientation 0.
    // The rows are the header plus the three seeded accounts, each numbered in column 0, with id
    // column 1 hidden.
    w.Connect_QBReports(4, QString::fromLatin1(PartyQuery), QStringLiteral("unused"), QStringLiteral("Parties"), true, QString());
    QCOMPARE(w.ReportType(), 4);
    QCOMPARE(w.windowTitle(), QStringLiteral("Parties"));
    QCOMPARE(w.lbHdr->text(), QStringLiteral("Parties"));
    QCOMPARE(w.lbFooter->text(), QString());
    QCOMPARE(w.PrintOrientation(), 0);
    QeFlexGrid *g = w.fg;
    QCOMPARE(gridRow(g, 0), (QStringList{"SN", "AccountID", "AccountName", "City", "MobileNo", "RegTypeID", "OpeningBalance", "Twice"}));
    QCOMPARE(g->Rows(), 4);
    QCOMPARE(g->TextMatrix(1, 0), QStringLiteral("1"));
    QCOMPARE(g->TextMatrix(3, 2), QStringLiteral("Chetan Agencies"));
    QVERIFY(g->ColHidden(1));
    QCOMPARE(g->SelectionMode(), int(QeFlexGrid::flexSelectionListBox));
    QCOMPARE(g->AutoSearch(), int(QeFlexGrid::flexSearchFromTop));
    QCOMPARE(g->ExplorerBar(), int(QeFlexGrid::flexExNone));
    // TextMatrix keeps the raw value while the display adds thousands separators, so 1500.25 shows
    // as 1,500.25.
    QCOMPARE(g->TextDisplay(1, 6), QStringLiteral("1,500.25"));
    // A double-click on a row opens nothing and says nothing.
    g->setRow(1);
    // Calling the handler directly shows that a double-click does nothing here.
    w.fg_DblClick();
    QVERIFY(m_boxes->calls.isEmpty());
}

void TestQueryBasedReport::totalsRow_data()
{
    QTest::addColumn<QString>("cols");
    QTest::addColumn<bool>("row");
    QTest::addColumn<QStringList>("sums");   // columns 5, 6 and 7 of the totals row
    // Sums over the three accounts: OpeningBalance 1500.25 + 250.25 + 0 = 1750.5, Twice 3501, and
    // RegTypeID 2 + 1 + 2 = 5. The totals are stored as raw text without separators.
    QTest::newRow("two columns") << "6|7" << true << QStringList{"", "1750.5", "3501"};
    QTest::newRow("one column") << "5" << true << QStringList{"5", "", ""};
    // A list written with commas is one element naming no column: a totals row without sums.
    QTest::newRow("commas") << "6,7" << true << QStringList{"", "", ""};
    // Column 0 and a column beyond the last are passed over.
    QTest::newRow("out of range") << "0|8|6" << true << QStringList{"", "1750.5", ""};
    QTest::newRow("blanks") << " 7 " << true << QStringList{"", "", "3501"};
    QTest::newRow("none") << "" << false << QStringList{};
}

void TestQueryBasedReport::totalsRow()
{
    QFETCH(QString, cols);
    QFETCH(bool, row);
    QFETCH(QStringList, sums);
    frmRpt_QueryBased w;
    w.Connect_QBReports(1, QString::fromLatin1(PartyQuery), QString(), QStringLiteral("Parties"), true, cols);
    QeFlexGrid *g = w.fg;
    // A totals row adds one row after the three data rows, so it sits at index 4.
    QCOMPARE(g->Rows(), row ? 5 : 4);
    if (!row)
        return;
    const int t = 4;
    QCOMPARE((QStringList{g->TextMatrix(t, 5), g->TextMatrix(t, 6), g->TextMatrix(t, 7)}), sums);
    // Only listed columns get a sum; the name column stays empty, and the row is bold white text
    // on 0x0000FF.
    QCOMPARE(g->TextMatrix(t, 2), QString());
    QCOMPARE(g->Cell(QeFlexGrid::flexcpBackColor, t, 6).toUInt(), 0x0000FFu);
    QCOMPARE(g->Cell(QeFlexGrid::flexcpForeColor, t, 6).toUInt(), 0xFFFFFFu);
    QVERIFY(g->Cell(QeFlexGrid::flexcpFontBold, t, 6).toBool());
}

void TestQueryBasedReport::noRowsNoTotals()
{
    frmRpt_QueryBased w;
    w.Connect_QBReports(1, QStringLiteral("Select AccountID, OpeningBalance From Accounts Where AccountID < 0"), QString(),
                        QStringLiteral("Nobody"), true, QStringLiteral("2"));
    // With no rows there is no totals row even though column 2 is listed; the header still comes
    // from the query's fields.
    QCOMPARE(w.fg->Rows(), 1);
    QCOMPARE(gridRow(w.fg, 0), (QStringList{"SN", "AccountID", "OpeningBalance"}));
}

void TestQueryBasedReport::developerModeShowsId()
{
    // Developer mode shows column 1. With developer mode off and the flag false the column is not
    // hidden either, so hiding needs both the flag set and developer mode off.
    IsDevMode = true;
    frmRpt_QueryBased w;
    w.Connect_QBReports(1, QString::fromLatin1(PartyQuery), QString(), QStringLiteral("Parties"), true, QString());
    QVERIFY(!w.fg->ColHidden(1));
    IsDevMode = false;
    w.Connect_QBReports(1, QString::fromLatin1(PartyQuery), QString(), QStringLiteral("Parties"), false, QString());
    QVERIFY(!w.fg->ColHidden(1));
}

void TestQueryBasedReport::emptyAndUnreadableQuery()
{
    frmRpt_QueryBased w;
    // A full fill comes first, so the emptying by the following calls can be seen.
    w.Connect_QBReports(1, QString::fromLatin1(PartyQuery), QString(), QStringLiteral("Parties"), true, QStringLiteral("6"));
    // An empty text: the heading set, the grid emptied to one cell, no totals.
    w.Connect_QBReports(2, QString(), QString(), QStringLiteral("Nothing"), true, QStringLiteral("6"));
    QCOMPARE(w.lbHdr->text(), QStringLiteral("Nothing"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Nothing"));
    QCOMPARE(w.fg->Rows(), 1);
    QCOMPARE(w.fg->Cols(), 1);
    QCOMPARE(w.lbFooter->text(), QString());
    // A text the database cannot run: the grid stays empty and the footer says so.
    w.Connect_QBReports(3, QStringLiteral("Select Nothing From NoSuchTable"), QString(), QStringLiteral("Broken"), true, QStringLiteral("1"));
    QCOMPARE(w.fg->Rows(), 1);
    QCOMPARE(w.fg->Cols(), 1);
    // A query the database cannot run leaves a 1 by 1 grid and puts the message in the footer,
    // while the heading is still set.
    QCOMPARE(w.lbFooter->text(), QStringLiteral("The report could not be read from the database."));
    QCOMPARE(w.lbHdr->text(), QStringLiteral("Broken"));
    // Print and export still work on the empty grid.
    QString heading;
    // For its lifetime, GridPrintOpener receives what Print would open; here it records only the
    // heading.
    const GridPrintOpener printOpener([&](QeFlexGrid *, const QString &h, int, int, int) { heading = h; });
    w.cmdPrint->click();
    QCOMPARE(heading, QStringLiteral("Broken"));
}

void TestQueryBasedReport::printExportClose()
{
    frmRpt_QueryBased w;
    w.Connect_QBReports(1, QString::fromLatin1(PartyQuery), QString(), QStringLiteral("&Party Balances"), true, QStringLiteral("6"));
    QString heading;
    int orientation = -1, company = -1, mail = -1;
    quint32 back = 0;
    const GridPrintOpener printOpener([&](QeFlexGrid *g, const QString &h, int o, int m, int c) {
        heading = h;
        orientation = o;
        mail = m;
        company = c;
        back = g->BackColor();
    });
    w.cmdPrint->click();
    // The heading reaches printing with its & unchanged, together with orientation, mail and
    // company values of 0 and a white grid.
    QCOMPARE(heading, QStringLiteral("&Party Balances"));
    QCOMPARE(orientation, 0);
    QCOMPARE(company, 0);
    QCOMPARE(mail, 0);
    QCOMPARE(back, 0xFFFFFFu);

    QTemporaryDir dir;
    QString title;
    QeCDlg::SetFileDialogDriver([&](QFileDialog &dlg) {
        title = dlg.windowTitle();
        // The chosen name has no extension, and the export writes balances.xlsx.
        dlg.selectFile(dir.filePath(QStringLiteral("balances")));
        return true;
    });
    w.cmdExport->click();
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("balances.xlsx"))));
    QVERIFY(m_boxes->calls.isEmpty());

    // The form is shown first so the Close button can be seen to hide it.
    w.show();
    w.cmdClose->click();
    QVERIFY(!w.isVisible());
}

void TestQueryBasedReport::stockTransactions()
{
    frmRpt_QueryBased w;
    // The filter keeps the two Main rows, Asha Traders and Chetan Agencies, renumbered 1 and 2,
    // with dates shown day first. Their TransQty sum, 5 + 1.25 = 6.25, goes into column 9 of
    // totals row 3.
    w.ShowStockTransactions(QString::fromLatin1(StockQuery), QStringLiteral("Godown = 'Main'"));
    QeFlexGrid *g = w.fg;
    QCOMPARE(gridRow(g, 0), (QStringList{"SrNo", "Comp", "Godown", "Trans With", "VoucherType", "VNo", "Date", "Product", "Unit", "TransQty", "Remarks"}));
    QCOMPARE(g->ColAlignment(5), int(QeFlexGrid::flexAlignLeftCenter));
    QCOMPARE(g->Rows(), 4);
    QCOMPARE(gridRow(g, 1), (QStringList{"1", "C1", "Main", "Asha Traders", "Sales", "12", "05/03/2024", "Steel Rod", "Nos", "5", "first"}));
    QCOMPARE(gridRow(g, 2), (QStringList{"2", "C1", "Main", "Chetan Agencies", "Sales", "13", "07/03/2024", "Steel Rod", "Nos", "1.25", "last"}));
    QCOMPARE(g->TextMatrix(3, 9), QStringLiteral("6.25"));
    QCOMPARE(g->Cell(QeFlexGrid::flexcpBackColor, 3, 9).toUInt(), 0x0000FFu);
    QCOMPARE(w.lbFooter->text(), QString());

    // Without a filter every row; a filter that leaves nothing gives no totals row.
    w.ShowStockTransactions(QString::fromLatin1(StockQuery), QString());
    QCOMPARE(g->Rows(), 5);
    QCOMPARE(g->TextMatrix(4, 9), QStringLiteral("8.75"));
    w.ShowStockTransactions(QString::fromLatin1(StockQuery), QStringLiteral("Godown = 'Yard'"));
    QCOMPARE(g->Rows(), 1);

    // A query without the listing's fields is reported in the footer.
    w.ShowStockTransactions(QStringLiteral("Select AccountName From Accounts"), QString());
    QCOMPARE(w.lbFooter->text(), QStringLiteral("The stock transactions could not be read from the database."));
    QCOMPARE(g->Rows(), 1);
}

QTEST_MAIN(TestQueryBasedReport)
#include "tst_querybasedreport.moc"
