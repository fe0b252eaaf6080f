// Filling a grid from SQL (an empty or bad query, and an error raised while the fill runs) and
// filtering its rows.
#include "core/QeGlobals.h"
#include "core/clsQeSQLServer.h"
#include "lists/basQeFlexGrid.h"
#include "platform/Currency.h"
#include "platform/QeError.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"

#include "GridHelpersFixture.h"
#include "TestSupport.h"

#include <QtTest>

using namespace basQeFlexGrid;
using namespace gridtest;

// The slots run one by one under QtTest, and each slot named with _data feeds the slot of the same
// name one row at a time, with the row's name shown when a check fails.
class TestGridFill : public GridHelpersFixture {
    Q_OBJECT
private slots:
    void fillFromQuery();
    void fillFromQueryEmptyAndBad();
    void fillThroughAnError_data();
    void fillThroughAnError();
    void filter_data();
    void filter();
    void filterOnHeaderOnlyGrid();
};

// Two accounts, 200 and 201, go in through one transaction, and the query keeps AccountID >= 200
// so no other account reaches the grid. Traced: two result rows plus the header give Rows 3, and
// the four selected columns plus the serial column 0 give Cols 5.
void TestGridFill::fillFromQuery()
{
    TestDatabase db;
    // The test stops here with the database's own error text when the test database could not be
    // set up.
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QVERIFY(cSQL->Execute_TransactionQueries({
        QStringLiteral("Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, OpeningBalance, CreatedByID, CreatedOn) "
                       "Values (200, 'Alpha Traders', 27, 27, 1234.5, 1, '2024-04-01 00:00:00')"),
        QStringLiteral("Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, OpeningBalance, CreatedByID, CreatedOn) "
                       "Values (201, 'Beta Stores', 27, 27, -50, 1, '2024-05-02 00:00:00')"),
    }));
    QeFlexGrid g;
    // The query's columns land one to the right of their place in the Select: AccountID in 1,
    // AccountName in 2, Bal in 3, CreatedOn in 4. The checks below expect AutoSearch 1 and
    // ExplorerBar 5 after this call, and "Bal" is the column whose negative value turns its row
    // red.
    FillGridFromQuery(&g, QStringLiteral("Select AccountID, AccountName, OpeningBalance as Bal, CreatedOn From Accounts "
                                         "Where AccountID >= 200 Order By AccountID"),
                      true, 0, 1, 5, false, QStringLiteral("Bal"), false);
    QCOMPARE(g.Rows(), 3);
    QCOMPARE(g.Cols(), 5);
    // Column 0 gets "SN" in the header and serials 1 and 2 in query order.
    QCOMPARE(column(g, 0), (QStringList{"SN", "1", "2"}));
    QCOMPARE(g.TextMatrix(0, 2), QStringLiteral("AccountName"));
    // The column key comes from the alias Bal, not from the table's column name OpeningBalance.
    QCOMPARE(g.ColKey(3), QStringLiteral("Bal"));
    QVERIFY(g.ColHidden(1));
    // 1234.5 is shown as currency, with a thousands separator and two decimals: "1,234.50".
    QCOMPARE(g.TextDisplay(1, 3), QStringLiteral("1,234.50"));
    QCOMPARE(g.ColDataType(3), int(QeFlexGrid::flexDTCurrency));
    QCOMPARE(g.ColAlignment(3), int(QeFlexGrid::flexAlignRightTop));
    QCOMPARE(g.ColAlignment(2), int(QeFlexGrid::flexAlignLeftTop));
    // The date format ends in a dot and a space, so the CreatedOn of 2024-05-02 shows as
    // "02/May/2024. ".
    QCOMPARE(g.ColFormat(4), QStringLiteral("dd/MMM/yyyy. "));
    QCOMPARE(g.TextDisplay(2, 4), QStringLiteral("02/May/2024. "));
    // The negative balance row is red from column 1 on; the other keeps its colour.
    QCOMPARE(g.Cell(QeFlexGrid::flexcpForeColor, 2, 2).toUInt(), 255u);
    // Row 1 has a positive balance, 1234.5, so it keeps its colour.
    QVERIFY(g.Cell(QeFlexGrid::flexcpForeColor, 1, 2).toUInt() != 255u);
    // Column 0 of the red row keeps its colour.
    QVERIFY(g.Cell(QeFlexGrid::flexcpForeColor, 2, 0).toUInt() != 255u);
    // After the fill the cursor is on the first data row, in column 2, the first column after the
    // hidden column 1.
    QCOMPARE(g.Row(), 1);
    QCOMPARE(g.Col(), 2);
    QCOMPARE(g.AutoSearch(), 1);
    QCOMPARE(g.ExplorerBar(), 5);
    QCOMPARE(g.Cell(QeFlexGrid::flexcpAlignment, 0, 2).toInt(), int(QeFlexGrid::flexAlignCenterCenter));
    // Drawing is on again once the fill ends.
    QVERIFY(g.Redraw() != QeFlexGrid::flexRDNone);
}

// A query that returns no rows cuts the four-row grid down to its header. The header still gets
// the query's column names, one column to the right, and no data row is current.
void TestGridFill::fillFromQueryEmptyAndBad()
{
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QeFlexGrid g;
    shape(g, 4, 3);
    FillGridFromQuery(&g, QStringLiteral("Select UserID, UserName From Users Where UserID < 0"));
    QCOMPARE(g.Rows(), 1);
    QCOMPARE(column(g, 0), QStringList{"SN"});
    QCOMPARE(g.TextMatrix(0, 2), QStringLiteral("UserName"));
    QVERIFY(g.Row() < 1);

    // A text that does not open leaves the grid as it was.
    shape(g, 4, 3);
    // shape wrote "r.c" texts, so "2.2" still in row 2 after the failed query shows that the grid
    // was not cleared.
    FillGridFromQuery(&g, QStringLiteral("Select Nothing From Nowhere"));
    QCOMPARE(g.Rows(), 4);
    QCOMPARE(g.TextMatrix(2, 2), QStringLiteral("2.2"));
}

// A window's handler that fails while a fill moves the cursor to the first row (the error
// passes on to the safety net): the grid draws again as it did before the fill, showing the rows
// written so far, and the next fill shows all of its rows. A caller that holds the grid's drawing
// off keeps it off through the error; a fill that ends normally draws, buffered, as always.
void TestGridFill::fillThroughAnError_data()
{
    // heldOff: the caller turned drawing off before the fill.
    QTest::addColumn<bool>("heldOff");
    QTest::newRow("grid drawing") << false;
    QTest::newRow("caller holds the drawing off") << true;
}

// The grid starts with six rows, and the view's model reports 5. The model counts the data rows
// only, which the later checks of 2 for Rows 3 and 3 for Rows 4 bear out.
void TestGridFill::fillThroughAnError()
{
    QFETCH(bool, heldOff);
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    const QString insert = QStringLiteral("Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, CreatedByID) "
                                          "Values (%1, '%2', 27, 27, 1)");
    QVERIFY(cSQL->Execute_TransactionQueries({insert.arg(200).arg(QStringLiteral("Alpha Traders")),
                                              insert.arg(201).arg(QStringLiteral("Beta Stores"))}));
    const QString sql = QStringLiteral("Select AccountID, AccountName From Accounts Where AccountID >= 200 Order By AccountID");
    QeFlexGrid g;
    shape(g, 6, 3);
    // Events are processed so the view has caught up with the six rows before its model is
    // counted.
    QCoreApplication::processEvents();
    QCOMPARE(g.model()->rowCount(), 5);
    if (heldOff)
        g.setRedraw(false);
    // The draw mode before the fill is kept so that it can be compared after the error.
    const int found = g.Redraw();

    // armed makes the handler throw on the first EnterCell only, so the second fill below runs to
    // its end.
    bool armed = true;
    connect(&g, &QeFlexGrid::EnterCell, &g, [&armed] {
        if (armed) {
            armed = false;
            // The QeError is thrown from inside the slot and has to pass out through
            // FillGridFromQuery.
            throw QeError(7, QStringLiteral("Out of memory"));
        }
    });
    QVERIFY_THROWS_EXCEPTION(QeError, FillGridFromQuery(&g, sql));
    QVERIFY(!armed);
    // The draw mode is back to what it was before the fill, whether the caller held drawing off or
    // not.
    QCOMPARE(g.Redraw(), found);
    QCOMPARE(g.updatesEnabled(), !heldOff);
    // Header plus the two rows written before EnterCell fired and threw.
    QCOMPARE(g.Rows(), 3);
    if (!heldOff) {
        QCoreApplication::processEvents();
        // Only checked while drawing is on: the view then shows the two rows written so far.
        QCOMPARE(g.model()->rowCount(), 2);
    }

    // A third account makes the second fill visibly longer than the one cut short.
    QVERIFY(cSQL->Execute_TransactionQueries({insert.arg(202).arg(QStringLiteral("Gamma Agencies"))}));
    FillGridFromQuery(&g, sql);
    // In both data rows a fill that ends normally leaves buffered drawing with updates on, even
    // where the caller had held drawing off.
    QCOMPARE(g.Redraw(), int(QeFlexGrid::flexRDBuffered));
    QVERIFY(g.updatesEnabled());
    QCoreApplication::processEvents();
    QCOMPARE(column(g, 2), (QStringList{"AccountName", "Alpha Traders", "Beta Stores", "Gamma Agencies"}));
    QCOMPARE(g.model()->rowCount(), 3);
    QCOMPARE(g.Row(), 1);
}

// Five rows are filtered on the column named by col. shownRows lists the rows left visible, and
// serials lists column 0 after the filter.
void TestGridFill::filter_data()
{
    QTest::addColumn<int>("col");          // current column
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("renumber");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("shownRows");
    QTest::addColumn<QStringList>("serials");
    // Traced: "  ABC " is trimmed and matched as a part of the name in any case, so rows 1 "abc
    // traders", 3 "The ABC Store" and 5 "xAbCx" stay. These visible rows are numbered 1, 2, 3,
    // while hidden rows 2 and 4 keep 5 and 8.
    QTest::newRow("part of the text, any case, blanks around") << 2 << "  ABC " << false << true
        << "Filter Name  Entry. " << "1,3,5" << QStringList{"1", "5", "2", "8", "3"};
    // Without renumbering, column 0 keeps the serials 9, 5, 7, 8, 6 it was given.
    QTest::newRow("without renumbering") << 2 << "abc" << false << false
        << "Filter Name  Entry. " << "1,3,5" << QStringList{"9", "5", "7", "8", "6"};
    // With the cursor in column 0 the filter asks about column 1, "Code". Only X2 matches "x2", so
    // row 2 alone shows and is numbered 1.
    QTest::newRow("column 0 filters column 1") << 0 << "x2" << false << true
        << "Filter Code  Entry. " << "2" << QStringList{"9", "1", "7", "8", "6"};
    // An empty answer shows every row, including row 4, which was hidden before, and numbers them
    // 1 to 5.
    QTest::newRow("empty answer shows all") << 2 << "" << false << true
        << "Filter Name  Entry. " << "1,2,3,4,5" << QStringList{"1", "2", "3", "4", "5"};
    // Cancelling the box acts as an empty answer.
    QTest::newRow("cancelled shows all") << 2 << "abc" << true << true
        << "Filter Name  Entry. " << "1,2,3,4,5" << QStringList{"1", "2", "3", "4", "5"};
}

void TestGridFill::filter()
{
    QFETCH(int, col);
    QFETCH(QString, answer);
    QFETCH(bool, cancel);
    QFETCH(bool, renumber);
    QFETCH(QString, prompt);
    QFETCH(QString, shownRows);
    QFETCH(QStringList, serials);
    QeFlexGrid g;
    g.setCols(3);
    g.setRows(6);
    g.setTextMatrix(0, 1, QStringLiteral("Code"));
    g.setTextMatrix(0, 2, QStringLiteral("Name"));
    // Names chosen so that "abc" matches them in different cases and places.
    const char *names[] = {"abc traders", "Xyz", "The ABC Store", "nothing", "xAbCx"};
    // Serials out of order, so that renumbering is visible against them.
    const char *serial[] = {"9", "5", "7", "8", "6"};
    for (int r = 1; r <= 5; ++r) {
        g.setTextMatrix(r, 0, QString::fromLatin1(serial[r - 1]));
        g.setTextMatrix(r, 1, QStringLiteral("X%1").arg(r));
        g.setTextMatrix(r, 2, QString::fromLatin1(names[r - 1]));
    }
    // Row 4 starts hidden. The rows where the answer shows everything prove that the filter shows
    // every row again before it hides any.
    g.setRowHidden(4, true);   // hidden by an earlier filter: shown again first
    g.setRow(1);
    g.setCol(col);
    // The scripted boxes answer the filter's one input box with the queued text or a cancel.
    ScriptedBoxes boxes;
    if (cancel)
        boxes.queueCancel();
    else
        boxes.queueText(answer);
    FilterGridRows(&g, renumber);
    QCOMPARE(boxes.calls.size(), 1);
    // The filter asks once, through an input box titled "QE", whose prompt is "Filter " plus the
    // column's header plus "  Entry. ".
    QCOMPARE(boxes.calls[0].kind, vb::BoxCall::Input);
    QCOMPARE(boxes.calls[0].prompt, prompt);
    QCOMPARE(boxes.calls[0].title, QStringLiteral("QE"));
    // The default text offered matches row 1's cell in the current column.
    QCOMPARE(boxes.calls[0].defaultText, g.TextMatrix(1, col));
    const QList<int> shown = ints(shownRows);
    for (int r = 1; r <= 5; ++r)
        QCOMPARE(g.RowHidden(r), !shown.contains(r));
    // mid(1) drops the header so that only the serials of rows 1 to 5 are compared.
    QCOMPARE(column(g, 0).mid(1), serials);
}

// A grid with only a header still asks its question once, but has no row to hide or number, so
// column 0 keeps its header "H0".
void TestGridFill::filterOnHeaderOnlyGrid()
{
    QeFlexGrid g;
    shape(g, 1, 3);
    ScriptedBoxes boxes;
    boxes.queueText(QStringLiteral("abc"));
    FilterGridRows(&g, true);
    QCOMPARE(boxes.calls.size(), 1);
    QCOMPARE(g.Rows(), 1);
    QCOMPARE(column(g, 0), QStringList{"H0"});

    QeFlexGrid narrow;
    shape(narrow, 3, 1);
    // The same scripted boxes are used, so a count still at 1 means a one-column grid asked
    // nothing.
    FilterGridRows(&narrow, true);
    QCOMPARE(boxes.calls.size(), 1);   // one column: nothing asked
}

// QTEST_MAIN builds the application the test grids need and runs every slot of TestGridFill.
QTEST_MAIN(TestGridFill)
#include "tst_gridfill.moc"
#include "moc_GridHelpersFixture.cpp"
