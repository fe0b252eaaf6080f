// Grid helpers: serial numbers, rows, cell looks, the chosen row, totals, resetting and copying
// the visible cells, and printing a grid through the openers' table.
#include "lists/basQeFlexGrid.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"

#include "GridHelpersFixture.h"
#include "TestSupport.h"

#include <QtTest>

using namespace basQeFlexGrid;
using namespace gridtest;

// Each slot builds its own grid with shape, which fills cell (r, c) with the text "r.c" and the
// header with "Hc", as the checks that read those texts below show.
class TestGridHelpers : public GridHelpersFixture {
    Q_OBJECT
private slots:
    void gridHasData_data();
    void gridHasData();
    void renumber_data();
    void renumber();
    void moveToNextCell_data();
    void moveToNextCell();
    void addGridRow_data();
    void addGridRow();
    void setCellFormat();
    void selectedRowValue_data();
    void selectedRowValue();
    void headerRowsAndColumnValues();
    void resetGrid();
    void subtotals_data();
    void subtotals();
    void totalsRow_data();
    void totalsRow();
    void totalsRowForRange();
    void copyVisibleCells_data();
    void copyVisibleCells();

    void print();
};

// kind is passed as it stands to GridHasData; each row pairs a grid shape with the answer expected
// for one kind.
void TestGridHelpers::gridHasData_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("fixedCols");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("expected");
    QTest::newRow("1 fixed cols") << 2 << 2 << 1 << 1 << true;
    // The same 2x2 grid as the row above, with no fixed column, turns kind 1 from true to false.
    QTest::newRow("1 no fixed cols") << 2 << 2 << 0 << 1 << false;
    QTest::newRow("2 fixed rows") << 1 << 1 << 0 << 2 << true;
    QTest::newRow("4 two cols") << 1 << 2 << 0 << 4 << true;
    // Kind 4 follows the column count: one column gives false even with five rows.
    QTest::newRow("4 one col") << 5 << 1 << 0 << 4 << false;
    QTest::newRow("8 two rows") << 2 << 1 << 0 << 8 << true;
    // Kind 8 follows the row count: a header alone gives false.
    QTest::newRow("8 header only") << 1 << 5 << 0 << 8 << false;
    QTest::newRow("9 rows and fixed col") << 2 << 3 << 1 << 9 << true;
    // Kind 9 needs both data rows and a fixed column.
    QTest::newRow("9 no fixed col") << 2 << 3 << 0 << 9 << false;
    QTest::newRow("3 rows and cols") << 2 << 2 << 0 << 3 << true;
    QTest::newRow("3 one col") << 4 << 1 << 0 << 3 << false;
    QTest::newRow("3 header only") << 1 << 4 << 0 << 3 << false;
}

// The columns are set before the rows and the fixed columns after both.
void TestGridHelpers::gridHasData()
{
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(int, fixedCols);
    QFETCH(int, kind);
    QFETCH(bool, expected);
    QeFlexGrid g;
    g.setCols(cols);
    g.setRows(rows);
    g.setFixedCols(fixedCols);
    QCOMPARE(GridHasData(&g, kind), expected);
}

// The expected texts are those of column 0 from row 1 on. A text such as "2.0" left from shape
// shows a row that was not renumbered.
void TestGridHelpers::renumber_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<QString>("hidden");
    QTest::addColumn<bool>("allRows");
    QTest::addColumn<QStringList>("expected");   // column 0 from row 1 on; empty: untouched
    // Counting all rows, hidden row 2 is numbered too: 1 to 5.
    QTest::newRow("all rows, hidden counted") << 6 << 3 << "2" << true
                                              << QStringList{"1", "2", "3", "4", "5"};
    // Counting visible rows only, rows 1, 3, 4, 5 get 1 to 4, and hidden row 2 keeps shape's
    // "2.0".
    QTest::newRow("visible rows, row 2 hidden") << 6 << 3 << "2" << false
                                                << QStringList{"1", "2.0", "2", "3", "4"};
    QTest::newRow("visible rows, none hidden") << 4 << 2 << "" << false << QStringList{"1", "2", "3"};
    QTest::newRow("header only") << 1 << 3 << "" << true << QStringList{};
    // A one-column grid is left untouched, so shape's "r.0" texts stay.
    QTest::newRow("one column") << 5 << 1 << "" << true << QStringList{"1.0", "2.0", "3.0", "4.0"};
}

void TestGridHelpers::renumber()
{
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(QString, hidden);
    QFETCH(bool, allRows);
    QFETCH(QStringList, expected);
    QeFlexGrid g;
    shape(g, rows, cols);
    for (int r : ints(hidden))
        g.setRowHidden(r, true);
    // Column 0 is given width 1234 so the check below can tell whether renumbering reset it to
    // 500.
    g.setColWidth(0, 1234);
    // A width change is expected only when the grid has a data row and at least two columns, the
    // same cases in which column 0 is renumbered.
    const bool changes = rows > 1 && cols >= 2;
    RenumberSerialColumn(&g, allRows);
    QCOMPARE(column(g, 0).mid(1), expected);
    // The header cell is never overwritten.
    QCOMPARE(g.TextMatrix(0, 0), QStringLiteral("H0"));
    QCOMPARE(g.ColWidth(0), changes ? 500 : 1234);
}

// row and col are the cell passed to MoveToNextCell, and startRow is the grid's current row before
// the call.
void TestGridHelpers::moveToNextCell_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("expRow");
    QTest::addColumn<int>("expCol");
    // A grid of 5 rows and 4 columns, one fixed column.
    QTest::newRow("middle cell: column only") << 2 << 1 << 3 << 3 << 2;
    // From the last column, 3, it goes to row 2 + 1 and to column 1, the first after the fixed
    // column.
    QTest::newRow("last column: next row, first free column") << 2 << 3 << 2 << 3 << 1;
    // In the last row there is no next row, so the row stays 4 and the column goes back to 1.
    QTest::newRow("last cell of last row: row kept") << 4 << 3 << 4 << 4 << 1;
    // A column past the grid's end changes nothing: the cursor stays at (2, 2).
    QTest::newRow("column outside: nothing") << 2 << 7 << 2 << 2 << 2;
}

void TestGridHelpers::moveToNextCell()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(int, startRow);
    QFETCH(int, expRow);
    QFETCH(int, expCol);
    QeFlexGrid g;
    shape(g, 5, 4);
    g.setRow(startRow);
    g.setCol(2);
    MoveToNextCell(&g, row, col);
    QCOMPARE(g.Row(), expRow);
    QCOMPARE(g.Col(), expCol);
}

// position -1 appends, and any other position inserts there. expText is column 0 of the new row,
// and expData is its RowData as text.
void TestGridHelpers::addGridRow_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("numbered");
    QTest::addColumn<bool>("select");
    QTest::addColumn<QVariant>("rowData");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("expIndex");
    QTest::addColumn<QString>("expText");
    QTest::addColumn<QString>("expData");
    // With five rows the new row is the fifth data row, so it is numbered "5".
    QTest::newRow("append numbered") << 5 << true << false << QVariant(-1) << -1 << 5 << "5" << "-1";
    // Inserted at 2 it is still numbered "5": the number is the new count of data rows, not its
    // position.
    QTest::newRow("insert numbered at 2") << 5 << true << false << QVariant(-1) << 2 << 2 << "5" << "-1";
    // An unnumbered row leaves column 0 empty and carries the data 42.
    QTest::newRow("append plain, selected, data 42") << 3 << false << true << QVariant(42) << -1 << 3 << "" << "42";
    QTest::newRow("insert at 1 with text data") << 3 << false << true << QVariant(QStringLiteral("x")) << 1 << 1 << "" << "x";
}

void TestGridHelpers::addGridRow()
{
    QFETCH(int, rows);
    QFETCH(bool, numbered);
    QFETCH(bool, select);
    QFETCH(QVariant, rowData);
    QFETCH(int, position);
    QFETCH(int, expIndex);
    QFETCH(QString, expText);
    QFETCH(QString, expData);
    QeFlexGrid g;
    shape(g, rows, 3);
    g.setRow(1);
    g.setCol(2);
    // AddGridRow returns the index of the row it added.
    const int index = AddGridRow(&g, numbered, select, rowData, position);
    QCOMPARE(index, expIndex);
    QCOMPARE(g.Rows(), rows + 1);
    QCOMPARE(g.TextMatrix(index, 0), expText);
    QCOMPARE(g.RowData(index).toString(), expData);
    // The row after the inserted one holds the text shape wrote into the row that used to be at
    // that position.
    if (position >= 0)   // the rows from there moved down one
        QCOMPARE(g.TextMatrix(index + 1, 1), QStringLiteral("%1.1").arg(position));
    // Selecting makes the new row current in column 1. Without it the cursor stays at (1, 2).
    QCOMPARE(g.Row(), select ? index : 1);
    QCOMPARE(g.Col(), select ? 1 : 2);
}

void TestGridHelpers::setCellFormat()
{
    QeFlexGrid g;
    shape(g, 4, 4);
    g.setCell(QeFlexGrid::flexcpFontBold, 1, 1, 2, 2, true);
    g.setCell(QeFlexGrid::flexcpBackColor, 1, 1, 2, 2, 0x123456u);
    // The font size is read before the call, to prove that size 5 leaves it as it was.
    const double size = g.Cell(QeFlexGrid::flexcpFontSize, 1, 1).toDouble();
    // Size 5 is left alone, bold off is written, colours -1 leave the back colour.
    SetCellFormat(&g, 1, 1, QStringLiteral("Cap"), 2, 2, -1, 255, QString(), 5, false, QVariant(), 1);
    for (int r = 1; r <= 2; ++r) {
        for (int c = 1; c <= 2; ++c) {
            QCOMPARE(g.TextMatrix(r, c), QStringLiteral("Cap"));
            QCOMPARE(g.Cell(QeFlexGrid::flexcpFontBold, r, c).toBool(), false);
            QCOMPARE(g.Cell(QeFlexGrid::flexcpFontSize, r, c).toDouble(), size);
            QCOMPARE(g.Cell(QeFlexGrid::flexcpBackColor, r, c).toUInt(), 0x123456u);
            QCOMPARE(g.Cell(QeFlexGrid::flexcpForeColor, r, c).toUInt(), 255u);
            QCOMPARE(g.Cell(QeFlexGrid::flexcpAlignment, r, c).toInt(), 1);
        }
    }
    // A cell outside the block keeps shape's text.
    QCOMPARE(g.TextMatrix(3, 3), QStringLiteral("3.3"));
    // One cell, the GSTR-1 caption way: red, size 11, bold, with a format and data.
    SetCellFormat(&g, 3, 1, QStringLiteral("B2B"), -1, -1, -1, 255, QStringLiteral("Arial"), 11, true,
                  QStringLiteral("k"), 7, QStringLiteral("#.00"), true, true);
    // Traced from the call: a single cell, with size 11, bold, underline, font name, cell data,
    // alignment 7 and custom format.
    QCOMPARE(g.Cell(QeFlexGrid::flexcpFontSize, 3, 1).toDouble(), 11.0);
    QCOMPARE(g.Cell(QeFlexGrid::flexcpFontBold, 3, 1).toBool(), true);
    QCOMPARE(g.Cell(QeFlexGrid::flexcpFontUnderline, 3, 1).toBool(), true);
    QCOMPARE(g.Cell(QeFlexGrid::flexcpFontName, 3, 1).toString(), QStringLiteral("Arial"));
    QCOMPARE(g.Cell(QeFlexGrid::flexcpData, 3, 1).toString(), QStringLiteral("k"));
    QCOMPARE(g.Cell(QeFlexGrid::flexcpAlignment, 3, 1).toInt(), 7);
    QCOMPARE(g.Cell(QeFlexGrid::flexcpCustomFormat, 3, 1).toString(), QStringLiteral("#.00"));
    // The cell beside it is untouched.
    QCOMPARE(g.TextMatrix(3, 2), QStringLiteral("3.2"));
}

// expected is the value read from column col of the current row, and -100 is what comes back when
// there is no row or no such column. message tells whether the "Please Select Row In List." box is
// expected.
void TestGridHelpers::selectedRowValue_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("row");       // current row; 0: none chosen
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("show");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("message");
    QTest::newRow("id") << "17" << 1 << 1 << true << 17 << false;
    // Halves round to even: 2.5 gives 2 and 3.5 gives 4.
    QTest::newRow("half to even down") << "2.5" << 1 << 1 << true << 2 << false;
    QTest::newRow("half to even up") << "3.5" << 1 << 1 << true << 4 << false;
    // A cell that is not a number gives 0, not -100.
    QTest::newRow("not a number") << "abc" << 1 << 1 << true << 0 << false;
    // A column past the grid gives -100 without any message.
    QTest::newRow("column outside, silent") << "17" << 1 << 9 << true << -100 << false;
    QTest::newRow("no row, message") << "17" << 0 << 1 << true << -100 << true;
    // With show false, no row still gives -100 but shows no box.
    QTest::newRow("no row, silent") << "17" << 0 << 1 << false << -100 << false;
}

void TestGridHelpers::selectedRowValue()
{
    QFETCH(QString, cell);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(bool, show);
    QFETCH(int, expected);
    QFETCH(bool, message);
    ScriptedBoxes boxes;
    QeFlexGrid g;
    // For row 0 the grid is a header alone, so there is no current row to read.
    if (row == 0) {
        shape(g, 1, 3);          // header only: no current row
    } else {
        shape(g, 3, 3);
        g.setTextMatrix(row, 1, cell);
        g.setRow(row);
    }
    QCOMPARE(GetSelectedRowValue(&g, col, show), expected);
    // The message, when there is one, is the only box shown, and it carries the application's
    // title.
    QCOMPARE(boxes.prompts(), message ? QStringList{QStringLiteral("Please Select Row In List.")} : QStringList{});
    if (message)
        QCOMPARE(boxes.calls.first().title, vb::AppTitle());
}

// Alignment, header fonts, column values and column keys are checked on one 5x4 grid.
void TestGridHelpers::headerRowsAndColumnValues()
{
    QeFlexGrid g;
    shape(g, 5, 4);
    // AlignGridRow sets alignment 3 on every column of row 2.
    AlignGridRow(&g, 2);
    for (int c = 0; c < 4; ++c)
        QCOMPARE(g.Cell(QeFlexGrid::flexcpAlignment, 2, c).toInt(), 3);
    // FormatHeaderRow sets alignment 3, the font name and the size on every header cell.
    FormatHeaderRow(&g, QStringLiteral("Arial"), 12);
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(g.Cell(QeFlexGrid::flexcpAlignment, 0, c).toInt(), 3);
        QCOMPARE(g.Cell(QeFlexGrid::flexcpFontName, 0, c).toString(), QStringLiteral("Arial"));
        QCOMPARE(g.Cell(QeFlexGrid::flexcpFontSize, 0, c).toDouble(), 12.0);
    }
    const double before = g.Cell(QeFlexGrid::flexcpFontSize, 1, 1).toDouble();
    // An empty name and size 0 leave the header at size 12, and the body cells keep their size.
    FormatHeaderRow(&g, QString(), 0);
    QCOMPARE(g.Cell(QeFlexGrid::flexcpFontSize, 0, 1).toDouble(), 12.0);
    QCOMPARE(g.Cell(QeFlexGrid::flexcpFontSize, 1, 1).toDouble(), before);

    g.setRowHidden(3, true);
    // SetColumnValue writes to the visible data rows only: hidden row 3 keeps "3.2", and the
    // header keeps "H2".
    SetColumnValue(&g, 2, -1);
    QCOMPARE(column(g, 2), (QStringList{"H2", "-1", "-1", "3.2", "-1"}));
    SetColumnValue(&g, 2, 0);
    QCOMPARE(column(g, 2), (QStringList{"H2", "0", "0", "3.2", "0"}));

    // Each column key takes its header's text.
    SetColKeysFromHeader(&g);
    for (int c = 0; c < 4; ++c)
        QCOMPARE(g.ColKey(c), QStringLiteral("H%1").arg(c));
}

// ResetGrid cuts a 50x6 grid to one empty cell, sets the font and leaves drawing on.
void TestGridHelpers::resetGrid()
{
    QeFlexGrid g;
    shape(g, 50, 6);
    ResetGrid(&g, QStringLiteral("DejaVu Sans"), 13);
    QCOMPARE(g.Rows(), 1);
    QCOMPARE(g.Cols(), 1);
    QCOMPARE(g.TextMatrix(0, 0), QString());
    QCOMPARE(g.FontName(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(g.FontSize(), 13.0);
    QVERIFY(g.Redraw() != QeFlexGrid::flexRDNone);
    // Called without font arguments it keeps the size set before, 13.
    ResetGrid(&g);
    QCOMPARE(g.FontSize(), 13.0);
}

// expected is the subtotal row as displayed, columns 0 to 3. Traced sums: column 2 is 10 + 20 + 30
// = 60, and column 3 is 2.25 + 2.25 + 3 = 7.5.
void TestGridHelpers::subtotals_data()
{
    QTest::addColumn<QString>("cols");
    QTest::addColumn<int>("captionCol");
    QTest::addColumn<bool>("decimals");
    QTest::addColumn<QStringList>("expected");   // the total row, columns 0..3
    // Without decimals 7.5 is shown as "8".
    QTest::newRow("whole numbers") << "2,3" << -1 << false << QStringList{"", "", "60", "8"};
    // With decimals the sums show as "60.00" and "7.50", and the caption "Total" goes into column
    // 1.
    QTest::newRow("decimals and caption") << "2,3" << 1 << true << QStringList{"", "Total", "60.00", "7.50"};
    // Columns -1 and 4 lie outside the grid and are skipped, so only column 3 is totalled.
    QTest::newRow("numbers outside skipped") << "-1,4,3" << -1 << false << QStringList{"", "", "", "8"};
}

void TestGridHelpers::subtotals()
{
    QFETCH(QString, cols);
    QFETCH(int, captionCol);
    QFETCH(bool, decimals);
    QFETCH(QStringList, expected);
    QeFlexGrid g;
    shape(g, 4, 4);
    const char *amounts[][2] = {{"10", "2.25"}, {"20", "2.25"}, {"30", "3"}};
    for (int r = 1; r <= 3; ++r) {
        g.setTextMatrix(r, 2, QString::fromLatin1(amounts[r - 1][0]));
        g.setTextMatrix(r, 3, QString::fromLatin1(amounts[r - 1][1]));
    }
    AddSubtotals(&g, ints(cols), captionCol, 1, decimals);
    // Exactly one row is added, after the three data rows.
    QCOMPARE(g.Rows(), 5);
    // The subtotal row is found by IsSubtotal rather than by its index.
    int t = -1;
    for (int r = 1; r < g.Rows(); ++r)
        if (g.IsSubtotal(r))
            t = r;
    QVERIFY(t > 0);
    QStringList shown;
    for (int c = 0; c < 4; ++c)
        shown << g.TextDisplay(t, c);
    QCOMPARE(shown, expected);
    // The total row has back colour 0xDFDFDF and bold text.
    QCOMPARE(g.Cell(QeFlexGrid::flexcpBackColor, t, 3).toUInt(), 0xDFDFDFu);
    QCOMPARE(g.Cell(QeFlexGrid::flexcpFontBold, t, 3).toBool(), true);

    QeFlexGrid one;
    shape(one, 1, 4);
    // A grid with only a header gets no subtotal row.
    AddSubtotals(&one, {2}, 1, 1, true);
    QCOMPARE(one.Rows(), 1);
}

// cols is a "|"-separated list of column indexes. expected is the added row, columns 0 to 5.
void TestGridHelpers::totalsRow_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("cols");
    QTest::addColumn<bool>("added");
    QTest::addColumn<QStringList>("expected");   // the new row, columns 0..5
    // Three data rows traced: column 2 is 2.2 * 3 = 6.6, and column 5 is 2.5 + 5 + 7.5 = 15.
    QTest::newRow("two columns") << 4 << "2|5" << true << QStringList{"", "", "6.6", "", "", "15"};
    // Columns 0 and 99 give no sums, yet the row is still added, empty.
    QTest::newRow("column 0 and 99: no sums") << 4 << "0|99" << true << QStringList{"", "", "", "", "", ""};
    // An empty list and a grid with only a header add no row.
    QTest::newRow("empty text") << 4 << "" << false << QStringList{};
    QTest::newRow("one row") << 1 << "2" << false << QStringList{};
}

void TestGridHelpers::totalsRow()
{
    QFETCH(int, rows);
    QFETCH(QString, cols);
    QFETCH(bool, added);
    QFETCH(QStringList, expected);
    QeFlexGrid g;
    shape(g, rows, 6);
    for (int r = 1; r < rows; ++r) {
        g.setTextMatrix(r, 2, QStringLiteral("2.2"));
        g.setTextMatrix(r, 5, QString::number(r * 2.5));
    }
    AddTotalsRow(&g, cols, false, 0);
    QCOMPARE(g.Rows(), added ? rows + 1 : rows);
    if (!added)
        return;
    const int t = g.Rows() - 1;
    QStringList got;
    for (int c = 0; c < 6; ++c)
        got << g.TextMatrix(t, c);
    QCOMPARE(got, expected);
    // From column 1 on, the totals row has back colour 255, fore colour 0xFFFFFF and bold text.
    // Column 0 is not checked.
    for (int c = 1; c < 6; ++c) {
        QCOMPARE(g.Cell(QeFlexGrid::flexcpBackColor, t, c).toUInt(), 255u);
        QCOMPARE(g.Cell(QeFlexGrid::flexcpForeColor, t, c).toUInt(), 0xFFFFFFu);
        QCOMPARE(g.Cell(QeFlexGrid::flexcpFontBold, t, c).toBool(), true);
    }
}

void TestGridHelpers::totalsRowForRange()
{
    QeFlexGrid g;
    shape(g, 4, 5);
    for (int r = 1; r < 4; ++r) {
        g.setTextMatrix(r, 3, QStringLiteral("0.1"));
        g.setTextMatrix(r, 4, QStringLiteral("100"));
    }
    // With 0 as the second argument only column 3 is summed, and column 4 stays empty.
    AddTotalsRowForRange(&g, 3, 0, true);
    QCOMPARE(g.Rows(), 5);
    QCOMPARE(g.TextMatrix(4, 3), QStringLiteral("0.3"));   // summed as money, not in double
    QCOMPARE(g.TextMatrix(4, 4), QString());
    // The range 3 to 4 sums both columns and includes the earlier totals row: 0.1 * 3 + 0.3 = 0.6,
    // and 100 * 3 = 300.
    AddTotalsRowForRange(&g, 3, 4, false);
    QCOMPARE(g.TextMatrix(5, 3), QStringLiteral("0.6"));   // the earlier total row counts too
    QCOMPARE(g.TextMatrix(5, 4), QStringLiteral("300"));
    // The totals row has back colour 255 from column 1, as in AddTotalsRow.
    QCOMPARE(g.Cell(QeFlexGrid::flexcpBackColor, 5, 1).toUInt(), 255u);
}

// firstColumn is the target's column 0 afterwards, and targetCols its column count.
void TestGridHelpers::copyVisibleCells_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<QString>("hiddenRows");
    QTest::addColumn<QString>("hiddenCols");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("firstColumn");
    QTest::addColumn<int>("targetCols");
    // Traced: column 0 and hidden column 2 are left out, so columns 1 and 3 remain (2 columns).
    // Hidden row 2 is left out, so the header and rows 1, 3, 4 remain.
    QTest::newRow("hidden row and column left out") << 5 << 4 << "2" << "2" << true
                                                    << QStringList{"H1", "1.1", "3.1", "4.1"} << 2;
    QTest::newRow("all rows hidden but the header") << 4 << 3 << "1,2,3" << "" << true << QStringList{"H1"} << 2;
    // A one-column or header-only source returns false and leaves the target as it was.
    QTest::newRow("one column") << 4 << 1 << "" << "" << false << QStringList{"keep"} << 1;
    QTest::newRow("header only") << 1 << 4 << "" << "" << false << QStringList{"keep"} << 1;
}

void TestGridHelpers::copyVisibleCells()
{
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(QString, hiddenRows);
    QFETCH(QString, hiddenCols);
    QFETCH(bool, result);
    QFETCH(QStringList, firstColumn);
    QFETCH(int, targetCols);
    QeFlexGrid src, dst;
    shape(src, rows, cols);
    for (int r : ints(hiddenRows))
        src.setRowHidden(r, true);
    for (int c : ints(hiddenCols))
        src.setColHidden(c, true);
    // The target starts as one cell holding "keep", so a copy that did nothing can be seen.
    dst.setRows(1);
    dst.setCols(1);
    dst.setTextMatrix(0, 0, QStringLiteral("keep"));
    QCOMPARE(CopyVisibleCells(&src, &dst), result);
    QCOMPARE(dst.Cols(), targetCols);
    QCOMPARE(column(dst, 0), firstColumn);
    if (result) {
        // After a copy the target has one fixed row and no fixed column.
        QCOMPARE(dst.FixedRows(), 1);
        QCOMPARE(dst.FixedCols(), 0);
        // The target's last header is the source's last column, "H" + (cols - 1).
        QCOMPARE(dst.TextMatrix(0, dst.Cols() - 1), QStringLiteral("H%1").arg(cols - 1));
    }
}

// modalOpenedBy returns the name of the window opened modally while the lambda runs.
void TestGridHelpers::print()
{
    QeFlexGrid g;
    shape(g, 3, 3);
    // Looks that differ from the plain printing looks, so that both the swap and the restore can
    // be seen.
    g.setBackColor(0x00C0FFFF);
    g.setGridColor(0x00808080);
    g.setForeColorFixed(0x00FF0000);
    {
        // The grid print window opens modally, and the grid gets its own looks back after it.
        const QString opened = modalOpenedBy([&] { PrintGrid(&g, QStringLiteral("&List Of Sales"), 330, 0, true, 0, 0); });
        QCOMPARE(opened, QStringLiteral("frmPrint_Grid"));
        QCOMPARE(g.BackColor(), 0x00C0FFFFu);
    }
    {
        // Another opener in the openers' table, as a test puts one there, is asked instead.
        struct Seen { QString heading; int orientation = -1; quint32 back = 0, grid = 0, foreFixed = 0; int border = -1, focus = -1; };
        Seen seen;
        // While printOpener lives, the openers' table calls this lambda instead of opening the
        // window. It records the grid's looks at the moment of printing and ignores the last two
        // arguments.
        const GridPrintOpener printOpener([&](QeFlexGrid *grid, const QString &heading, int orientation, int, int) {
            seen = {heading, orientation, grid->BackColor(), grid->GridColor(), grid->ForeColorFixed(),
                    grid->BorderStyle(), grid->FocusRect()};
        });
        // The border style and focus rectangle are kept, to compare after the print.
        const int border = g.BorderStyle();
        const int focus = g.FocusRect();
        PrintGrid(&g, QStringLiteral("&List Of Sales"), 330, 1, true, 0, 0);
        QCOMPARE(seen.heading, QStringLiteral("&List Of Sales"));
        QCOMPARE(seen.orientation, 1);
        // With plain looks the grid prints with a white back, grid colour 0, fixed fore colour 0,
        // border 0 and focus 0.
        QCOMPARE(seen.back, 0xFFFFFFu);
        QCOMPARE(seen.grid, 0u);
        QCOMPARE(seen.foreFixed, 0u);
        QCOMPARE(seen.border, 0);
        QCOMPARE(seen.focus, 0);
        // Looks exactly as before once the window closed.
        QCOMPARE(g.BackColor(), 0x00C0FFFFu);
        QCOMPARE(g.GridColor(), 0x00808080u);
        QCOMPARE(g.ForeColorFixed(), 0x00FF0000u);
        QCOMPARE(g.BorderStyle(), border);
        QCOMPARE(g.FocusRect(), focus);
        // Without plain looks the grid prints as it looks on the screen.
        PrintGrid(&g, QStringLiteral("x"), 330, 0, false, 0, 0);
        // These values are the ones set on the grid at the start, so with plain looks off the
        // looks were not swapped.
        QCOMPARE(seen.back, 0x00C0FFFFu);
        QCOMPARE(seen.grid, 0x00808080u);
    }
    // Once it goes, the table opens the window again.
    QCOMPARE(modalOpenedBy([&] { PrintGrid(&g, QStringLiteral("x"), 330, 0, true, 0, 0); }), QStringLiteral("frmPrint_Grid"));
}

// QTEST_MAIN builds the application the grids and the print window need, then runs every slot of
// TestGridHelpers.
QTEST_MAIN(TestGridHelpers)
#include "tst_gridhelpers.moc"
#include "moc_GridHelpersFixture.cpp"
