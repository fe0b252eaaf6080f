// The grid control's cells, rows and columns: texts kept exactly, the shape and fixed rows, the
// format string, row data and column keys, hidden rows and columns, values read from texts, display
// formats and looks, texts taken with their pool, rows added and removed, Clear, and column moves.
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"

#include "FlexGridTestHelpers.h"

#include <QSignalSpy>
#include <QtTest>

using namespace gridtest;

class TestFlexGridCells : public QObject {
    Q_OBJECT
private slots:
    void cellTexts_data();
    void cellTexts();
    void shapeAndFixedRows();
    void formatString();
    void rowDataAndColumnKeys();
    void hiddenRowsAndColumns();
    void valueMatrix_data();
    void valueMatrix();
    void displayFormatsAndLooks();
    void textsTakenWithTheirPool();
    void addItemAndRemoveItem();
    void clearKeepsShape();
    void columnMoveCarriesCells();
};

void TestFlexGridCells::cellTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("short number") << QStringLiteral("1234.5");
    QTest::newRow("fifteen bytes") << QStringLiteral("ABCDEFGHIJKLMNO");
    QTest::newRow("sixteen bytes") << QStringLiteral("ABCDEFGHIJKLMNOP");
    QTest::newRow("long name") << QStringLiteral("Gupta Enterprises Private Limited, Ludhiana");
    QTest::newRow("rupee and hindi") << QStringLiteral("₹ 1,00,000 कृति");
    QTest::newRow("short non-ascii") << QStringLiteral("é");
    QTest::newRow("tab and newline") << QStringLiteral("a\tb\nc");
    QTest::newRow("leading U+FEFF") << QString(QChar(0xFEFF)) + QStringLiteral("Tea");
    QTest::newRow("long with leading U+FEFF") << QString(QChar(0xFEFF)) + QStringLiteral("Gupta Enterprises Private Limited");
    QTest::newRow("emoji") << QString::fromUcs4(U"\U0001F600");
}

void TestFlexGridCells::cellTexts()
{
    QFETCH(QString, text);
    QeFlexGrid g;
    shape(g, 3, 4);
    g.setTextMatrix(2, 3, text);
    g.setTextMatrix(1, 1, QStringLiteral("neighbour"));
    QCOMPARE(g.TextMatrix(2, 3), text);
    QCOMPARE(g.TextMatrix(1, 1), QStringLiteral("neighbour"));
    // Overwriting a long text with a short one and back keeps each exactly.
    g.setTextMatrix(2, 3, QStringLiteral("x"));
    QCOMPARE(g.TextMatrix(2, 3), QStringLiteral("x"));
    g.setTextMatrix(2, 3, text);
    QCOMPARE(g.TextMatrix(2, 3), text);
    // Growing the grid keeps the text where it was.
    g.setCols(6);
    g.setRows(10);
    QCOMPARE(g.TextMatrix(2, 3), text);
    QCOMPARE(g.TextMatrix(1, 1), QStringLiteral("neighbour"));
}

void TestFlexGridCells::shapeAndFixedRows()
{
    QeFlexGrid g;
    // The control's own defaults.
    QCOMPARE(g.Rows(), 50);
    QCOMPARE(g.Cols(), 10);
    QCOMPARE(g.FixedRows(), 1);
    QCOMPARE(g.FixedCols(), 1);
    QCOMPARE(g.Row(), 1);
    QCOMPARE(g.Col(), 1);

    shape(g, 4, 3);
    g.setTextMatrix(0, 1, QStringLiteral("Name"));
    g.setTextMatrix(4, 2, QStringLiteral("last"));
    // The header row is not a body row of the view: it is drawn in the strip above.
    QCOMPARE(shownRows(g).size(), 4);
    QVERIFY(g.horizontalHeader()->isVisible() || !g.isVisible());
    QCOMPARE(g.horizontalHeader()->height(), g.horizontalHeader()->maximumHeight());

    // Out of range reads are empty, writes are ignored.
    QCOMPARE(g.TextMatrix(9, 9), QString());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("outside the grid")));
    g.setTextMatrix(9, 9, QStringLiteral("lost"));
    QCOMPARE(g.Rows(), 5);

    // Shrinking drops the rows and columns beyond, and their settings.
    g.setColHidden(2, true);
    g.setCols(2);
    g.setCols(3);
    QCOMPARE(g.TextMatrix(4, 2), QString());
    QVERIFY(!g.ColHidden(2));
    g.setRows(1);
    QCOMPARE(g.Rows(), 1);
    QCOMPARE(g.TextMatrix(0, 1), QStringLiteral("Name"));
    QCOMPARE(g.Row(), -1);   // no data row left, no current row
    QCOMPARE(shownRows(g).size(), 0);

    // Two fixed rows: both stay out of the body.
    shape(g, 3, 3);
    g.setFixedRows(2);
    QCOMPARE(shownRows(g).size(), 2);
    g.setFixedCols(0);
    QCOMPARE(g.FixedCols(), 0);
}

void TestFlexGridCells::formatString()
{
    QeFlexGrid g;
    g.setRows(1);
    g.setCols(1);
    g.setFormatString(QStringLiteral("SrNo|^Product Name|>Qty|Unit"));
    QCOMPARE(g.Cols(), 4);
    QCOMPARE(g.Rows(), 1);
    QCOMPARE(g.TextMatrix(0, 1), QStringLiteral("Product Name"));
    QCOMPARE(g.TextMatrix(0, 3), QStringLiteral("Unit"));
    QCOMPARE(g.ColAlignment(1), int(QeFlexGrid::flexAlignCenterCenter));
    QCOMPARE(g.ColAlignment(2), int(QeFlexGrid::flexAlignRightCenter));
    QCOMPARE(g.ColAlignment(3), int(QeFlexGrid::flexAlignGeneral));
    QVERIFY(g.ColWidth(1) > g.ColWidth(3));
}

void TestFlexGridCells::rowDataAndColumnKeys()
{
    QeFlexGrid g;
    shape(g, 3, 3);
    g.setRowData(1, QStringLiteral("-1"));
    g.setRowData(2, 42);
    QCOMPARE(g.RowData(1).toString(), QStringLiteral("-1"));
    QCOMPARE(g.RowData(2).toInt(), 42);
    QVERIFY(!g.RowData(3).isValid());
    QCOMPARE(g.FindRow(42), 2);
    QCOMPARE(g.FindRow(7), -1);

    g.setColKey(1, QStringLiteral("AccountName"));
    g.setColKey(2, QStringLiteral("AccountID"));
    QCOMPARE(g.ColIndex(QStringLiteral("AccountID")), 2);
    QCOMPARE(g.ColIndex(QStringLiteral("accountname")), 1);
    QCOMPARE(g.ColIndex(QStringLiteral("Missing")), -1);
    QCOMPARE(g.ColKey(1), QStringLiteral("AccountName"));

    // Row data travels with its row through inserts and sorts.
    fillColumn(g, 1, {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")});
    g.AddItem(QStringLiteral("\tz"), 1);
    QCOMPARE(g.RowData(3).toInt(), 42);
    g.SortByColumn(1, QeFlexGrid::flexSortGenericAscending);
    QCOMPARE(column(g, 1), QStringList({"a", "b", "c", "z"}));
    QCOMPARE(g.RowData(1).toInt(), 42);   // "a" was row 2
    QCOMPARE(g.RowData(3).toString(), QStringLiteral("-1"));
    QCOMPARE(g.FindRow(QStringLiteral("B"), -1, 1), 2);
    QCOMPARE(g.FindRow(QStringLiteral("B"), -1, 1, true), -1);
}

void TestFlexGridCells::hiddenRowsAndColumns()
{
    QeFlexGrid g;
    shape(g, 5, 3);
    numberRows(g);
    g.setRowHidden(2, true);
    g.setRowHidden(4, true);
    QVERIFY(g.RowHidden(2));
    QCOMPARE(shownRows(g), QList<int>({1, 3, 5}));
    g.setRowHidden(2, false);
    QCOMPARE(shownRows(g), QList<int>({1, 2, 3, 5}));
    // Hidden rows keep their cells and count in Rows.
    QCOMPARE(g.Rows(), 6);
    QCOMPARE(g.TextMatrix(4, 0), QStringLiteral("4"));

    g.setColHidden(1, true);
    g.Refresh();
    QVERIFY(g.ColHidden(1));
    QVERIFY(g.isColumnHidden(1));
    QVERIFY(!g.isColumnHidden(2));
    g.setColHidden(1, false);
    g.Refresh();
    QVERIFY(!g.isColumnHidden(1));
}

void TestFlexGridCells::valueMatrix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("decimal") << "12.5" << 12.5;
    QTest::newRow("negative") << "-3" << -3.0;
    QTest::newRow("grouped money") << "12,34,567.50" << 1234567.5;
    QTest::newRow("blanks around") << "  7 " << 7.0;
    QTest::newRow("leading point") << ".50" << 0.5;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("text") << "abc" << 0.0;
    QTest::newRow("number then text") << "12abc" << 0.0;
    QTest::newRow("ticked") << "-1" << -1.0;
}

void TestFlexGridCells::valueMatrix()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QeFlexGrid g;
    shape(g, 1, 2);
    g.setTextMatrix(1, 1, text);
    QCOMPARE(g.ValueMatrix(1, 1), value);
}

void TestFlexGridCells::displayFormatsAndLooks()
{
    QeFlexGrid g;
    shape(g, 3, 4);
    g.setColFormat(1, QStringLiteral("##,##,###.00"));
    g.setTextMatrix(1, 1, QStringLiteral("1234567.5"));
    g.setTextMatrix(2, 1, QString());
    g.setColFormat(2, QStringLiteral("#.00"));
    g.setTextMatrix(1, 2, QStringLiteral("0.5"));
    // The cell keeps what was written; it shows the formatted text.
    QCOMPARE(g.TextMatrix(1, 1), QStringLiteral("1234567.5"));
    QCOMPARE(g.TextDisplay(1, 1), QStringLiteral("12,34,567.50"));
    QCOMPARE(g.TextDisplay(2, 1), QString());
    QCOMPARE(g.TextDisplay(1, 2), QStringLiteral(".50"));
    QCOMPARE(g.Cell(QeFlexGrid::flexcpTextDisplay, 1, 1).toString(), QStringLiteral("12,34,567.50"));

    // General alignment: numbers right, text left; a column or cell alignment wins.
    g.setTextMatrix(1, 3, QStringLiteral("text"));
    g.setTextMatrix(2, 3, QStringLiteral("12"));
    QCOMPARE(g.look(1, 3).alignment, int(QeFlexGrid::flexAlignLeftCenter));
    QCOMPARE(g.look(2, 3).alignment, int(QeFlexGrid::flexAlignRightCenter));
    g.setColAlignment(3, QeFlexGrid::flexAlignCenterTop);
    QCOMPARE(g.look(1, 3).alignment, int(QeFlexGrid::flexAlignCenterTop));
    g.setCell(QeFlexGrid::flexcpAlignment, 2, 3, QeFlexGrid::flexAlignRightTop);
    QCOMPARE(g.look(2, 3).alignment, int(QeFlexGrid::flexAlignRightTop));

    // A red, struck-through, bold range, as cancelled rows are marked; the cells around keep
    // the grid's looks.
    g.setCell(QeFlexGrid::flexcpForeColor, 1, 1, 2, 3, 0x0000FF);
    g.setCell(QeFlexGrid::flexcpFontStrikethru, 1, 1, 2, 3, true);
    g.setCell(QeFlexGrid::flexcpFontBold, 1, 1, 2, 3, true);
    g.setCell(QeFlexGrid::flexcpBackColor, 2, 2, 0xDFDFDF);
    const QeFlexGrid::CellLook red = g.look(2, 3);
    QCOMPARE(red.fore, QColor(255, 0, 0));
    QVERIFY(red.font.strikeOut());
    QVERIFY(red.font.bold());
    QCOMPARE(g.look(2, 2).back, QColor(0xDF, 0xDF, 0xDF));
    QCOMPARE(g.Cell(QeFlexGrid::flexcpForeColor, 1, 2).toUInt(), 0x0000FFu);
    QCOMPARE(g.look(1, 0).fore, vb::ToQColor(g.ForeColorFixed()));
    QVERIFY(!g.look(3, 1).font.strikeOut());
    QVERIFY(!g.look(3, 1).font.bold());

    // Current-cell properties act on Row and Col.
    g.Select(3, 2);
    g.setCellBackColor(0xC0FFFF);
    g.setCellFontBold(true);
    QCOMPARE(g.look(3, 2).back, QColor(0xFF, 0xFF, 0xC0));
    QVERIFY(g.CellFontBold());

    // Alternate rows take BackColorAlternate once it differs from BackColor.
    QCOMPARE(g.look(3, 3, true).back, g.look(3, 3, false).back);
    g.setBackColorAlternate(0xC0FFFF);
    QCOMPARE(g.look(3, 3, true).back, QColor(0xFF, 0xFF, 0xC0));
    QCOMPARE(g.look(3, 3, false).back, vb::ToQColor(g.BackColor()));

    // Fixed cells take the fixed colour; a window may set it on focus.
    g.setBackColorFixed(0x00C0C0);
    QCOMPARE(g.look(0, 2).back, QColor(0xC0, 0xC0, 0x00));
    QVERIFY(g.look(0, 2).fixed);
}

void TestFlexGridCells::textsTakenWithTheirPool()
{
    // Long texts kept in a pool read as they were given, wherever the rows and columns move
    // them; when the next pool comes, the cells still holding the last one's texts keep them.
    const auto longText = [](const char *what, int i) {
        return QStringLiteral("%1 number %2, kept beside the others").arg(QLatin1String(what)).arg(i);
    };
    QeFlexGrid g;
    shape(g, 4, 2);
    auto takeRows = [&g](const char *what, int from, int to, const std::function<QString(const char *, int)> &text) {
        auto pool = std::make_unique<qeflex::TextPool>();
        std::vector<qeflex::CellText> cells(std::size_t(to - from + 1) * 2);
        for (int r = from; r <= to; ++r) {
            cells[std::size_t(r - from) * 2].assign(std::to_string(r), *pool);
            cells[std::size_t(r - from) * 2 + 1].assign(text(what, r).toStdString(), *pool);
        }
        g.keepTextPool(std::move(pool));
        for (int r = from; r <= to; ++r)
            g.takeRowTexts(r, 0, &cells[std::size_t(r - from) * 2], 2);
    };
    takeRows("Heading", 0, 0, longText);
    takeRows("Party", 1, 4, longText);
    QCOMPARE(column(g, 1), (QStringList{longText("Party", 1), longText("Party", 2), longText("Party", 3), longText("Party", 4)}));

    g.setColSort(0, QeFlexGrid::flexSortNumericDescending);
    g.Select(1, 0, 1, 0);
    g.setSort(QeFlexGrid::flexSortUseColSort);
    g.RemoveItem(2);
    g.AddItem(QStringLiteral("9\t") + longText("Added", 9), 1);
    g.setCols(3);
    g.setColPosition(1, 2);
    const QStringList moved{longText("Added", 9), longText("Party", 4), longText("Party", 2), longText("Party", 1)};
    QCOMPARE(column(g, 2), moved);

    // The next pool: the heading and the rows it does not fill keep their texts.
    takeRows("Refilled", 3, 3, [](const char *what, int i) { return QStringLiteral("%1 row %2, a text of its own").arg(QLatin1String(what)).arg(i); });
    QCOMPARE(g.TextMatrix(0, 2), longText("Heading", 0));
    QCOMPARE(g.TextMatrix(2, 2), longText("Party", 4));
    QCOMPARE(g.TextMatrix(3, 1), QStringLiteral("Refilled row 3, a text of its own"));
    QCOMPARE(column(g, 2), moved);
}

void TestFlexGridCells::addItemAndRemoveItem()
{
    QeFlexGrid g;
    shape(g, 4, 3);
    numberRows(g);
    g.AddItem(QStringLiteral("new\tone\ttwo\tignored"), 2);
    QCOMPARE(g.Rows(), 6);
    QCOMPARE(g.TextMatrix(2, 0), QStringLiteral("new"));
    QCOMPARE(g.TextMatrix(2, 2), QStringLiteral("two"));
    QCOMPARE(g.TextMatrix(3, 0), QStringLiteral("2"));
    g.AddItem(QStringLiteral("end"));
    QCOMPARE(g.TextMatrix(6, 0), QStringLiteral("end"));

    // Removing a row above the cursor keeps the cursor on its row.
    g.Select(5, 1);
    const QString cursorRow = g.TextMatrix(5, 0);
    g.RemoveItem(2);
    QCOMPARE(g.Row(), 4);
    QCOMPARE(g.TextMatrix(g.Row(), 0), cursorRow);
    QCOMPARE(column(g, 0), QStringList({"1", "2", "3", "4", "end"}));
    // Removing the current last row moves the cursor up.
    g.Select(5, 1);
    g.RemoveItem();
    QCOMPARE(g.Rows(), 5);
    QCOMPARE(g.Row(), 4);
    // Removing every data row leaves no current row.
    while (g.Rows() > 1)
        g.RemoveItem(1);
    QCOMPARE(g.Row(), -1);
    QCOMPARE(shownRows(g).size(), 0);
}

void TestFlexGridCells::clearKeepsShape()
{
    QeFlexGrid g;
    shape(g, 2, 3);
    g.setTextMatrix(1, 1, QStringLiteral("a"));
    g.setCell(QeFlexGrid::flexcpBackColor, 1, 1, 0xFF);
    g.setColKey(1, QStringLiteral("Key"));
    g.setColHidden(2, true);
    g.Clear(QeFlexGrid::flexClearEverywhere, QeFlexGrid::flexClearText);
    QCOMPARE(g.TextMatrix(1, 1), QString());
    QCOMPARE(g.look(1, 1).back, QColor(255, 0, 0));
    g.setTextMatrix(1, 1, QStringLiteral("a"));
    g.setTextMatrix(0, 1, QStringLiteral("Head"));
    g.Clear(QeFlexGrid::flexClearScrollable);
    QCOMPARE(g.TextMatrix(0, 1), QStringLiteral("Head"));
    QCOMPARE(g.TextMatrix(1, 1), QString());
    QCOMPARE(g.look(1, 1).back, vb::ToQColor(g.BackColor()));
    g.Clear();
    QCOMPARE(g.TextMatrix(0, 1), QString());
    QCOMPARE(g.Rows(), 3);
    QCOMPARE(g.Cols(), 3);
    QCOMPARE(g.ColKey(1), QStringLiteral("Key"));
    QVERIFY(g.ColHidden(2));
}

void TestFlexGridCells::columnMoveCarriesCells()
{
    QeFlexGrid g;
    shape(g, 2, 4);
    for (int c = 0; c < 4; ++c) {
        g.setTextMatrix(0, c, QStringLiteral("H%1").arg(c));
        g.setTextMatrix(1, c, QStringLiteral("v%1").arg(c));
        g.setColKey(c, QStringLiteral("K%1").arg(c));
    }
    g.setColFormat(1, QStringLiteral("#.00"));
    g.setCell(QeFlexGrid::flexcpFontBold, 1, 1, true);
    g.setColPosition(1, 3);
    QCOMPARE(g.TextMatrix(0, 3), QStringLiteral("H1"));
    QCOMPARE(g.TextMatrix(1, 1), QStringLiteral("v2"));
    QCOMPARE(g.ColKey(3), QStringLiteral("K1"));
    QCOMPARE(g.ColIndex(QStringLiteral("K2")), 1);
    QCOMPARE(g.ColFormat(3), QStringLiteral("#.00"));
    QVERIFY(g.look(1, 3).font.bold());
    QVERIFY(!g.look(1, 1).font.bold());
    g.setColPosition(3, 0);
    QCOMPARE(g.TextMatrix(0, 0), QStringLiteral("H1"));
    QCOMPARE(g.TextMatrix(0, 1), QStringLiteral("H0"));

    // A header dragged to another place moves the grid's column; the screen order stays the
    // column order.
    g.setFixedCols(0);
    g.setExplorerBar(QeFlexGrid::flexExSortAndMove);
    g.Refresh();
    QSignalSpy moved(&g, &QeFlexGrid::AfterMoveColumn);
    g.horizontalHeader()->moveSection(3, 1);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(g.TextMatrix(0, 1), QStringLiteral("H3"));
    QCOMPARE(g.TextMatrix(0, 2), QStringLiteral("H0"));
    QCOMPARE(g.horizontalHeader()->visualIndex(3), 3);
}

QTEST_MAIN(TestFlexGridCells)
#include "tst_flexgridcells.moc"
