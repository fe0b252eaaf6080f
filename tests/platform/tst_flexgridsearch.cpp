// The grid control's row arithmetic: type-to-search, sorting (numbers as numbers, header clicks,
// each column's own order), sum rows and the outline that folds them, and sums that skip them.
#include "platform/grid/QeFlexGrid.h"

#include "FlexGridTestHelpers.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>

using namespace gridtest;

// Tests for the grid's search, sort, subtotal and aggregate calls, each run on a fresh grid that
// the gridtest helpers shape and fill.
class TestFlexGridSearch : public QObject {
    Q_OBJECT
private slots:
    void autoSearch_data();
    void autoSearch();
    void headerSortIsNumericAware_data();
    void headerSortIsNumericAware();
    void headerClickSortsAndToggles();
    void sortUsingColSort();
    void subtotalGrandTotal();
    void subtotalGroupsAndOutline();
    void aggregateSkipsSumRows();
};

void TestFlexGridSearch::autoSearch_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("row");
    // Column 1 holds Sharma, Gandhi, Gupta, Patel, Mehta and Mehra in rows 1 to 6. Mode 1 searches
    // from the top, so "g" from row 4 still lands on Gandhi in row 2.
    QTest::newRow("from top, first letter") << 1 << 4 << "g" << 2;
    QTest::newRow("from top, longer prefix") << 1 << 1 << "gup" << 3;
    QTest::newRow("case ignored") << 1 << 1 << "SH" << 1;
    QTest::newRow("no match keeps the row") << 1 << 2 << "x" << 2;
    // Row 5, Mehta, is hidden, so "m" passes over it to Mehra in row 6.
    QTest::newRow("hidden rows are skipped") << 1 << 1 << "m" << 6;
    QTest::newRow("from cursor") << 2 << 3 << "g" << 3;
    // Mode 2 searches from the cursor and wraps: "s" from Patel in row 4 finds nothing below and
    // comes round to Sharma in row 1.
    QTest::newRow("from cursor wraps") << 2 << 4 << "s" << 1;
}

void TestFlexGridSearch::autoSearch()
{
    QFETCH(int, mode);
    QFETCH(int, startRow);
    QFETCH(QString, typed);
    QFETCH(int, row);
    QeFlexGrid g;
    shape(g, 6, 3);
    fillColumn(g, 1, {"Sharma Traders", "Gandhi Stores", "Gupta & Sons", "Patel Agencies", "Mehta Textiles",
                      "Mehra Steel"});
    g.setRowHidden(5, true);
    g.setAutoSearch(mode);
    g.Select(startRow, 1);
    const bool found = g.AutoSearchFor(typed);
    // A search counts as found when it moved the cursor, or when it stayed on a row that matches.
    // The "from cursor" case stays on Gupta in row 3 and is found; the "x" case stays on Gandhi
    // and is not.
    QCOMPARE(found, row != startRow || g.TextMatrix(row, 1).startsWith(typed, Qt::CaseInsensitive));
    QCOMPARE(g.Row(), row);
    QCOMPARE(g.Col(), 1);
}

void TestFlexGridSearch::headerSortIsNumericAware_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("sorted");
    QTest::newRow("10 after 9") << QStringList{"10", "9", "100", "2"} << 1 << QStringList{"2", "9", "10", "100"};
    QTest::newRow("descending") << QStringList{"10", "9", "100", "2"} << 2 << QStringList{"100", "10", "9", "2"};
    QTest::newRow("decimals and minus") << QStringList{"1.5", "-3", "1.25", "0"} << 1
                                        << QStringList{"-3", "0", "1.25", "1.5"};
    QTest::newRow("text ignores case") << QStringList{"beta", "Alpha", "gamma", "alpha2"} << 1
                                       << QStringList{"Alpha", "alpha2", "beta", "gamma"};
    QTest::newRow("numbers before letters") << QStringList{"b", "10", "a", "9"} << 1 << QStringList{"9", "10", "a", "b"};
    QTest::newRow("string order is textual") << QStringList{"10", "9", "100", "2"} << 7
                                             << QStringList{"10", "100", "2", "9"};
}

void TestFlexGridSearch::headerSortIsNumericAware()
{
    QFETCH(QStringList, values);
    QFETCH(int, order);
    QFETCH(QStringList, sorted);
    QeFlexGrid g;
    shape(g, int(values.size()), 3);
    fillColumn(g, 2, values);
    for (int r = 1; r <= values.size(); ++r) {
        // Row data and column 1 carry each row's own value, so the checks below can see whether
        // every row moved whole with its key.
        g.setRowData(r, values[r - 1]);
        g.setTextMatrix(r, 1, QStringLiteral("row of ") + values[r - 1]);
    }
    g.SortByColumn(2, order);
    QCOMPARE(column(g, 2), sorted);
    // Each row moved whole.
    for (int r = 1; r <= values.size(); ++r) {
        QCOMPARE(g.RowData(r).toString(), g.TextMatrix(r, 2));
        QCOMPARE(g.TextMatrix(r, 1), QStringLiteral("row of ") + g.TextMatrix(r, 2));
    }
}

void TestFlexGridSearch::headerClickSortsAndToggles()
{
    QeFlexGrid g;
    g.resize(600, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    shape(g, 4, 3);
    fillColumn(g, 2, {"10", "9", "100", "2"});
    numberRows(g);
    QSignalSpy after(&g, &QeFlexGrid::AfterSort);
    auto clickHeader = [&g](int col) {
        // The grid is refreshed first so the header's sections match the current columns before
        // the click position is taken.
        g.Refresh();
        QHeaderView *h = g.horizontalHeader();
        // The click lands 5 pixels inside the left edge of the column's header section.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(col) + 5, 5));
    };
    // Without an explorer bar a click does not sort.
    clickHeader(2);
    QCOMPARE(column(g, 2), QStringList({"10", "9", "100", "2"}));
    g.setExplorerBar(QeFlexGrid::flexExSortShow);
    clickHeader(2);
    QCOMPARE(column(g, 2), QStringList({"2", "9", "10", "100"}));
    QCOMPARE(g.SortColumn(), 2);
    clickHeader(2);
    QCOMPARE(column(g, 2), QStringList({"100", "10", "9", "2"}));
    QCOMPARE(after.count(), 2);
    // The second AfterSort call's second argument is the order it used; a second click on the same
    // column turns ascending into descending.
    QCOMPARE(after.at(1).at(1).toInt(), int(QeFlexGrid::flexSortGenericDescending));
    // The window renumbers after a sort, as the Tally list does.
    connect(&g, &QeFlexGrid::AfterSort, &g, [&g](int, int) { numberRows(g); });
    // BeforeSort may veto.
    connect(&g, &QeFlexGrid::BeforeSort, &g, [](int col, int *order) {
        // The handler vetoes only column 1, so a click on column 1 leaves the order unchanged
        // while a click on column 2 still sorts.
        if (col == 1)
            *order = QeFlexGrid::flexSortNone;
    });
    clickHeader(1);
    QCOMPARE(column(g, 2), QStringList({"100", "10", "9", "2"}));
    clickHeader(2);
    QCOMPARE(column(g, 2), QStringList({"2", "9", "10", "100"}));
    // Column 0 reads 1 to 4 again because the AfterSort handler renumbered the rows after the sort
    // moved them.
    QCOMPARE(column(g, 0), QStringList({"1", "2", "3", "4"}));
}

void TestFlexGridSearch::sortUsingColSort()
{
    QeFlexGrid g;
    shape(g, 5, 3);
    fillColumn(g, 0, {"B", "A", "B", "A", "A"});
    fillColumn(g, 1, {"1", "3", "2", "10", "2"});
    // Keys from Col to ColSel, each with its own order; one selected row sorts every row.
    g.setColSort(0, QeFlexGrid::flexSortGenericAscending);
    g.setColSort(1, QeFlexGrid::flexSortGenericDescending);
    // With no fixed columns, column 0 can be part of the selection, so it becomes the first sort
    // key.
    g.setFixedCols(0);
    g.Select(1, 0, 1, 1);
    g.setSort(QeFlexGrid::flexSortUseColSort);
    QCOMPARE(column(g, 0), QStringList({"A", "A", "A", "B", "B"}));
    // Rows are grouped A before B, and within each group column 1 runs numerically descending: A
    // has 3, 10 and 2, giving 10, 3, 2; B has 1 and 2, giving 2, 1.
    QCOMPARE(column(g, 1), QStringList({"10", "3", "2", "2", "1"}));
}

void TestFlexGridSearch::subtotalGrandTotal()
{
    QeFlexGrid g;
    shape(g, 3, 4);
    fillColumn(g, 2, {"10.25", "20", "x"});
    fillColumn(g, 3, {"1", "2", "3"});
    // Group -1 means one total over all rows. A second call with the same group puts its sum into
    // the same row rather than adding another.
    g.Subtotal(QeFlexGrid::flexSTSum, -1, 2, QStringLiteral("#.00"), 0xDFDFDF, 0, true, QString());
    g.Subtotal(QeFlexGrid::flexSTSum, -1, 3, QStringLiteral("#"), 0xDFDFDF, 0, true, QString());
    // One total row, below the data, holding both sums, grey and bold.
    QCOMPARE(g.Rows(), 5);
    QVERIFY(g.IsSubtotal(4));
    QVERIFY(!g.IsSubtotal(3));
    // The "x" is not a number and is left out: 10.25 + 20 = 30.25, shown with two decimals.
    QCOMPARE(g.TextMatrix(4, 2), QStringLiteral("30.25"));
    QCOMPARE(g.TextMatrix(4, 3), QStringLiteral("6"));
    QCOMPARE(g.TextMatrix(4, 0), QString());   // empty caption asked for
    // 0xDFDFDF is the same byte in each channel, so the colour reads as grey whatever order the
    // bytes are taken in.
    QCOMPARE(g.look(4, 2).back, QColor(0xDF, 0xDF, 0xDF));
    QVERIFY(g.look(4, 1).font.bold());
    QVERIFY(!g.look(3, 1).font.bold());
    // A sum row is never a check box and never an edit target of the boolean column.
    g.setColDataType(3, QeFlexGrid::flexDTBoolean);
    QCOMPARE(g.CellCheckedAt(4, 3), int(QeFlexGrid::flexNoCheckbox));
    // Default caption; money sums stay exact.
    g.Subtotal(QeFlexGrid::flexSTClear);
    QCOMPARE(g.Rows(), 4);
    fillColumn(g, 2, {"0.1", "0.2", "0.3"});
    g.Subtotal(QeFlexGrid::flexSTSum, -1, 2);
    QCOMPARE(g.TextMatrix(4, 0), QStringLiteral("Grand Total"));
    // With plain binary doubles, 0.1 + 0.2 + 0.3 would not print as exactly 0.6.
    QCOMPARE(g.TextMatrix(4, 2), QStringLiteral("0.6"));
    // A sum past the range of money values is carried on, not wrapped round.
    shape(g, 12, 3);
    fillColumn(g, 2, QStringList(12, QStringLiteral("80000000000000.25")));
    g.Subtotal(QeFlexGrid::flexSTSum, -1, 2, QStringLiteral("#.00"), 0xDFDFDF, 0, true, QString());
    // Twelve rows of 80000000000000.25 make 960000000000003; the grid now has 13 rows, so the
    // total sits in row 13.
    QCOMPARE(g.TextMatrix(13, 2), QStringLiteral("960000000000003.00"));
}

void TestFlexGridSearch::subtotalGroupsAndOutline()
{
    QeFlexGrid g;
    shape(g, 5, 3);
    g.setFixedCols(0);
    fillColumn(g, 0, {"East", "East", "North", "West", "West"});
    fillColumn(g, 2, {"1", "2", "4", "8", "16"});
    g.setSubtotalPosition(QeFlexGrid::flexSTAbove);
    // The first call, with flexSTNone, only sets how group rows look. The colour 0x64FFFF shows as
    // red FF, green FF, blue 64, so the low byte is red.
    g.Subtotal(QeFlexGrid::flexSTNone, 0, -1, QString(), 0x64FFFF, -1, true);
    g.Subtotal(QeFlexGrid::flexSTSum, 0, 2, QStringLiteral("#"));
    // A node above each group, caption from the group, sum of the group.
    QCOMPARE(column(g, 0), QStringList({"East", "East", "East", "North", "North", "West", "West", "West"}));
    QList<int> nodes;
    for (int r = 1; r < g.Rows(); ++r)
        if (g.IsSubtotal(r))
            nodes << r;
    // Each group gets a node above it: East at 1, North at 4 after two East rows, and West at 6.
    QCOMPARE(nodes, QList<int>({1, 4, 6}));
    QCOMPARE(g.TextMatrix(1, 2), QStringLiteral("3"));
    QCOMPARE(g.TextMatrix(4, 2), QStringLiteral("4"));
    // West's node holds 8 + 16 = 24, East's holds 1 + 2 = 3, and North's single row gives 4.
    QCOMPARE(g.TextMatrix(6, 2), QStringLiteral("24"));
    QCOMPARE(g.RowOutlineLevel(6), 0);
    QCOMPARE(g.look(4, 1).back, QColor(0xFF, 0xFF, 0x64));

    // Folding: Outline(0) leaves the nodes alone on screen, -1 opens all, a node can fold alone.
    g.Outline(0);
    g.Refresh();
    // Folded to level 0, the view model holds only the three nodes.
    QCOMPARE(g.model()->rowCount(), 3);
    g.Outline(-1);
    g.Refresh();
    QCOMPARE(g.model()->rowCount(), 8);
    g.setIsCollapsed(6, QeFlexGrid::flexOutlineCollapsed);
    g.Refresh();
    // Collapsing the West node hides its two rows: 8 - 2 = 6.
    QCOMPARE(g.model()->rowCount(), 6);
    QCOMPARE(g.IsCollapsed(6), int(QeFlexGrid::flexOutlineCollapsed));

    g.Subtotal(QeFlexGrid::flexSTClear);
    // Clearing removes the three nodes, leaving 5 data rows plus the header row.
    QCOMPARE(g.Rows(), 6);
    QCOMPARE(column(g, 2), QStringList({"1", "2", "4", "8", "16"}));
    g.Refresh();
    QCOMPARE(g.model()->rowCount(), 5);
}

void TestFlexGridSearch::aggregateSkipsSumRows()
{
    QeFlexGrid g;
    shape(g, 3, 3);
    fillColumn(g, 1, {"5", "", "2.5"});
    fillColumn(g, 2, {"1", "1", "1"});
    QCOMPARE(g.Aggregate(QeFlexGrid::flexSTSum, 1, 1, 3, 1), 7.5);
    g.Subtotal(QeFlexGrid::flexSTSum, -1, 1);
    // The total row added at row 4 is skipped, so summing rows 1 to 4 still gives 5 + 2.5 = 7.5.
    QCOMPARE(g.Aggregate(QeFlexGrid::flexSTSum, 1, 1, g.Rows() - 1, 1), 7.5);
    // Taking columns 1 to 2 adds column 2's three 1s: 7.5 + 3 = 10.5.
    QCOMPARE(g.Aggregate(QeFlexGrid::flexSTSum, 1, 1, 3, 2), 10.5);
    QCOMPARE(g.Aggregate(QeFlexGrid::flexSTMax, 1, 1, 3, 1), 5.0);
    // The count is 3 although row 2's cell is empty, so blank cells in the range are counted.
    QCOMPARE(g.Aggregate(QeFlexGrid::flexSTCount, 1, 1, 3, 1), 3.0);
}

QTEST_MAIN(TestFlexGridSearch)
#include "tst_flexgridsearch.moc"
