// Grid helpers: serial numbers, rows, cell looks, the chosen row, totals, resetting and copying,
// filling from SQL, filtering, the spreadsheet export read back, and printing.
#include "core/QeCDlg.h"
#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/QeSheetCells.h"
#include "lists/ThisApp.h"
#include "lists/basQeFlexGrid.h"
#include "lists/clsQeFillDataInGrid.h"
#include "platform/Currency.h"
#include "platform/MsgBox.h"
#include "platform/QeError.h"
#include "platform/QeSafeWrite.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"

#include "SheetReaders.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QDialog>
#include <QtTest>

#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace basQeFlexGrid;

namespace {

// A grid of `rows` rows (header included) and `cols` columns; header "H<c>", cells "r.c".
void shape(QeFlexGrid &g, int rows, int cols)
{
    g.setRows(rows);
    g.setCols(cols);
    for (int c = 0; c < cols; ++c)
        if (rows > 0)
            g.setTextMatrix(0, c, QStringLiteral("H%1").arg(c));
    for (int r = 1; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            g.setTextMatrix(r, c, QStringLiteral("%1.%2").arg(r).arg(c));
}

QStringList column(const QeFlexGrid &g, int col)
{
    QStringList out;
    for (int r = 0; r < g.Rows(); ++r)
        out << g.TextMatrix(r, col);
    return out;
}

QList<int> ints(const QString &text)
{
    QList<int> out;
    for (const QString &s : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << s.toInt();
    return out;
}

// The cells of the first sheet of an .xlsx file: "A1" -> text or number text.
QMap<QString, QString> readSheet(const QString &path)
{
    QMap<QString, QString> cells;
    auto part = [&](const QString &name) {
        QProcess p;
        p.start(QStringLiteral("python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1])\n"
                                "sys.stdout.buffer.write(z.read(sys.argv[2]) if sys.argv[2] in z.namelist() else b'')"),
                 path, name});
        p.waitForFinished(30000);
        return p.readAllStandardOutput();
    };
    QStringList shared;
    {
        QXmlStreamReader x(part(QStringLiteral("xl/sharedStrings.xml")));
        while (!x.atEnd()) {
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("t"))
                shared << x.readElementText();
        }
    }
    QXmlStreamReader x(part(QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref, type;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("c")) {
            ref = x.attributes().value(QLatin1String("r")).toString();
            type = x.attributes().value(QLatin1String("t")).toString();
        } else if (x.name() == QLatin1String("v")) {
            const QString v = x.readElementText();
            cells[ref] = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
        } else if (x.name() == QLatin1String("t") && type == QLatin1String("inlineStr")) {
            cells[ref] = x.readElementText();
        }
    }
    return cells;
}

// Texts that XML 1.0 cannot carry as they stand, and texts shaped like the workbook's own
// escape "_xHHHH_", by name; with what LibreOffice Calc shows for them where it cannot show
// the text as it stands (null: the text itself).
struct HostileText {
    const char *name;
    QString text;
    QString calcShows;
};

QList<HostileText> hostileTexts()
{
    const QChar high(0xD800), low(0xDC00);
    const QString pair = QStringLiteral("\U0001F600");
    return {
        {"U+FFFE in a name", QStringLiteral("Ram") + QChar(0xFFFE) + QStringLiteral(" Traders"), {}},
        {"U+FFFF alone", QString(QChar(0xFFFF)), {}},
        {"NUL between letters", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), {}},
        {"control characters", QStringLiteral("bell\x07 esc\x1b form feed\x0c unit\x1f"), {}},
        {"carriage return", QStringLiteral("a\rb"), {}},
        // Calc holds a text of several lines as lines: each break shows as a line feed.
        {"line breaks of every kind", QStringLiteral("one\r\ntwo\rthree\n"), QStringLiteral("one\ntwo\nthree\n")},
        {"tab", QStringLiteral("a\tb"), {}},
        {"lone high surrogate", QStringLiteral("x") + high + QStringLiteral("y"), {}},
        {"lone low surrogate", QString(low) + QStringLiteral("x"), {}},
        {"high surrogate before a pair", QStringLiteral("a") + high + pair + QStringLiteral("b"), {}},
        {"look-alike carriage return", QStringLiteral("_x000D_"), {}},
        {"look-alike NUL", QStringLiteral("A_x0000_B"), {}},
        {"look-alike surrogate", QStringLiteral("_xD800_"), {}},
        {"look-alike, lower-case hex", QStringLiteral("_x000d_"), {}},
        {"look-alike, upper-case X", QStringLiteral("_X000D_"), {}},
        {"short look-alikes", QStringLiteral("_x1_ _x12_"), {}},
        {"the underscore's own escape", QStringLiteral("_x005F_"), {}},
        {"look-alikes back to back", QStringLiteral("_x0001__x0002_"), {}},
        {"control character before a look-alike", QStringLiteral("\x01_x0001_"), {}},
        {"underscores of no escape", QStringLiteral("_x_ _x12345_ __init__ a_b_"), {}},
        {"look-alike closed by an escape", QStringLiteral("_x00") + QChar(1) + QStringLiteral("end"), {}},
        {"four-digit look-alike closed by an escape", QStringLiteral("_x0009") + QChar(0x1f), {}},
        {"look-alike closed by a noncharacter", QStringLiteral("_X00A") + QChar(0xFFFE) + QStringLiteral("b"), {}},
        {"no look-alike before an escape", QStringLiteral("_x") + QChar(1) + QStringLiteral(" _x00001") + QChar(1), {}},
        {"markup and blanks", QStringLiteral("  <a href=\"x\">&amp;</a> ]]> "), {}},
        {"C1 controls, DEL and noncharacters XML takes", QStringLiteral("\x7f\x85\x9f\uFDD0\U0001FFFE"), {}},
    };
}

// A grid of a few thousand cells of random letters, which a workbook cannot squeeze much.
void randomGrid(QeFlexGrid &g, int rows = 1500)
{
    shape(g, rows, 4);
    QRandomGenerator random(7);
    for (int r = 1; r < g.Rows(); ++r)
        for (int c = 0; c < g.Cols(); ++c)
            g.setTextMatrix(r, c, QString::number(random.generate64(), 36) + QString::number(random.generate64(), 36));
}

// A grid whose rows all look alike, as the rows of a list do: "cell <row>.<col> abcdefgh".
void repeatedGrid(QeFlexGrid &g, int rows)
{
    shape(g, rows, 4);
    for (int r = 0; r < g.Rows(); ++r)
        for (int c = 0; c < g.Cols(); ++c)
            g.setTextMatrix(r, c, QStringLiteral("cell %1.%2 abcdefgh").arg(r).arg(c));
}

// A grid of ordinary cells with `text` in a header cell and in a data cell.
void hostileGrid(QeFlexGrid &g, const QString &text)
{
    shape(g, 4, 4);
    g.setTextMatrix(0, 2, text);
    g.setTextMatrix(2, 2, text);
}

} // namespace

class TestGridHelpers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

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

    void fillFromQuery();
    void fillFromQueryEmptyAndBad();
    void fillThroughAnError_data();
    void fillThroughAnError();
    void filter_data();
    void filter();
    void filterOnHeaderOnlyGrid();
    void exportNames_data();
    void exportNames();
    void exportReadBack();
    void exportTypes_data();
    void exportTypes();
    void exportShownAsInGrid();
    void exportRefusesOverlongCell_data();
    void exportRefusesOverlongCell();
    void exportHostileTexts_data();
    void exportHostileTexts();
    void exportRemovesLeftovers_data();
    void exportRemovesLeftovers();
    void exportRemovesStoppedWorkFolders();
    void exportFailureIsTold();
    void exportKeepsUserFileMode_data();
    void exportKeepsUserFileMode();
    void exportToFullDisk_data();
    void exportToFullDisk();
    void exportRefusesAnotherUsersLink_data();
    void exportRefusesAnotherUsersLink();
    void exportWithFullWorkFolder_data();
    void exportWithFullWorkFolder();
    void exportEmptyAndHiddenRows_data();
    void exportEmptyAndHiddenRows();
    void exportWidthsFollowWhatColumnsHold();
    void exportKeepsFoldedRowsOutOfSight();
    void print();
};

void TestGridHelpers::initTestCase()
{
    isolateSettings();
}

void TestGridHelpers::cleanup()
{
    QeCDlg::SetFileDialogDriver({});
}

void TestGridHelpers::gridHasData_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("fixedCols");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("expected");
    QTest::newRow("1 fixed cols") << 2 << 2 << 1 << 1 << true;
    QTest::newRow("1 no fixed cols") << 2 << 2 << 0 << 1 << false;
    QTest::newRow("2 fixed rows") << 1 << 1 << 0 << 2 << true;
    QTest::newRow("4 two cols") << 1 << 2 << 0 << 4 << true;
    QTest::newRow("4 one col") << 5 << 1 << 0 << 4 << false;
    QTest::newRow("8 two rows") << 2 << 1 << 0 << 8 << true;
    QTest::newRow("8 header only") << 1 << 5 << 0 << 8 << false;
    QTest::newRow("9 rows and fixed col") << 2 << 3 << 1 << 9 << true;
    QTest::newRow("9 no fixed col") << 2 << 3 << 0 << 9 << false;
    QTest::newRow("3 rows and cols") << 2 << 2 << 0 << 3 << true;
    QTest::newRow("3 one col") << 4 << 1 << 0 << 3 << false;
    QTest::newRow("3 header only") << 1 << 4 << 0 << 3 << false;
}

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

void TestGridHelpers::renumber_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<QString>("hidden");
    QTest::addColumn<bool>("allRows");
    QTest::addColumn<QStringList>("expected");   // column 0 from row 1 on; empty: untouched
    QTest::newRow("all rows, hidden counted") << 6 << 3 << "2" << true
                                              << QStringList{"1", "2", "3", "4", "5"};
    QTest::newRow("visible rows, row 2 hidden") << 6 << 3 << "2" << false
                                                << QStringList{"1", "2.0", "2", "3", "4"};
    QTest::newRow("visible rows, none hidden") << 4 << 2 << "" << false << QStringList{"1", "2", "3"};
    QTest::newRow("header only") << 1 << 3 << "" << true << QStringList{};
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
    g.setColWidth(0, 1234);
    const bool changes = rows > 1 && cols >= 2;
    RenumberSerialColumn(&g, allRows);
    QCOMPARE(column(g, 0).mid(1), expected);
    QCOMPARE(g.TextMatrix(0, 0), QStringLiteral("H0"));
    QCOMPARE(g.ColWidth(0), changes ? 500 : 1234);
}

void TestGridHelpers::moveToNextCell_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("expRow");
    QTest::addColumn<int>("expCol");
    // A grid of 5 rows and 4 columns, one fixed column.
    QTest::newRow("middle cell: column only") << 2 << 1 << 3 << 3 << 2;
    QTest::newRow("last column: next row, first free column") << 2 << 3 << 2 << 3 << 1;
    QTest::newRow("last cell of last row: row kept") << 4 << 3 << 4 << 4 << 1;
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
    QTest::newRow("append numbered") << 5 << true << false << QVariant(-1) << -1 << 5 << "5" << "-1";
    QTest::newRow("insert numbered at 2") << 5 << true << false << QVariant(-1) << 2 << 2 << "5" << "-1";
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
    const int index = AddGridRow(&g, numbered, select, rowData, position);
    QCOMPARE(index, expIndex);
    QCOMPARE(g.Rows(), rows + 1);
    QCOMPARE(g.TextMatrix(index, 0), expText);
    QCOMPARE(g.RowData(index).toString(), expData);
    if (position >= 0)   // the rows from there moved down one
        QCOMPARE(g.TextMatrix(index + 1, 1), QStringLiteral("%1.1").arg(position));
    QCOMPARE(g.Row(), select ? index : 1);
    QCOMPARE(g.Col(), select ? 1 : 2);
}

void TestGridHelpers::setCellFormat()
{
    QeFlexGrid g;
    shape(g, 4, 4);
    g.setCell(QeFlexGrid::flexcpFontBold, 1, 1, 2, 2, true);
    g.setCell(QeFlexGrid::flexcpBackColor, 1, 1, 2, 2, 0x123456u);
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
    QCOMPARE(g.TextMatrix(3, 3), QStringLiteral("3.3"));
    // One cell, the GSTR-1 caption way: red, size 11, bold, with a format and data.
    SetCellFormat(&g, 3, 1, QStringLiteral("B2B"), -1, -1, -1, 255, QStringLiteral("Arial"), 11, true,
                  QStringLiteral("k"), 7, QStringLiteral("#.00"), true, true);
    QCOMPARE(g.Cell(QeFlexGrid::flexcpFontSize, 3, 1).toDouble(), 11.0);
    QCOMPARE(g.Cell(QeFlexGrid::flexcpFontBold, 3, 1).toBool(), true);
    QCOMPARE(g.Cell(QeFlexGrid::flexcpFontUnderline, 3, 1).toBool(), true);
    QCOMPARE(g.Cell(QeFlexGrid::flexcpFontName, 3, 1).toString(), QStringLiteral("Arial"));
    QCOMPARE(g.Cell(QeFlexGrid::flexcpData, 3, 1).toString(), QStringLiteral("k"));
    QCOMPARE(g.Cell(QeFlexGrid::flexcpAlignment, 3, 1).toInt(), 7);
    QCOMPARE(g.Cell(QeFlexGrid::flexcpCustomFormat, 3, 1).toString(), QStringLiteral("#.00"));
    QCOMPARE(g.TextMatrix(3, 2), QStringLiteral("3.2"));
}

void TestGridHelpers::selectedRowValue_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("row");       // current row; 0: none chosen
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("show");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("message");
    QTest::newRow("id") << "17" << 1 << 1 << true << 17 << false;
    QTest::newRow("half to even down") << "2.5" << 1 << 1 << true << 2 << false;
    QTest::newRow("half to even up") << "3.5" << 1 << 1 << true << 4 << false;
    QTest::newRow("not a number") << "abc" << 1 << 1 << true << 0 << false;
    QTest::newRow("column outside, silent") << "17" << 1 << 9 << true << -100 << false;
    QTest::newRow("no row, message") << "17" << 0 << 1 << true << -100 << true;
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
    if (row == 0) {
        shape(g, 1, 3);          // header only: no current row
    } else {
        shape(g, 3, 3);
        g.setTextMatrix(row, 1, cell);
        g.setRow(row);
    }
    QCOMPARE(GetSelectedRowValue(&g, col, show), expected);
    QCOMPARE(boxes.prompts(), message ? QStringList{QStringLiteral("Please Select Row In List.")} : QStringList{});
    if (message)
        QCOMPARE(boxes.calls.first().title, vb::AppTitle());
}

void TestGridHelpers::headerRowsAndColumnValues()
{
    QeFlexGrid g;
    shape(g, 5, 4);
    AlignGridRow(&g, 2);
    for (int c = 0; c < 4; ++c)
        QCOMPARE(g.Cell(QeFlexGrid::flexcpAlignment, 2, c).toInt(), 3);
    FormatHeaderRow(&g, QStringLiteral("Arial"), 12);
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(g.Cell(QeFlexGrid::flexcpAlignment, 0, c).toInt(), 3);
        QCOMPARE(g.Cell(QeFlexGrid::flexcpFontName, 0, c).toString(), QStringLiteral("Arial"));
        QCOMPARE(g.Cell(QeFlexGrid::flexcpFontSize, 0, c).toDouble(), 12.0);
    }
    const double before = g.Cell(QeFlexGrid::flexcpFontSize, 1, 1).toDouble();
    FormatHeaderRow(&g, QString(), 0);
    QCOMPARE(g.Cell(QeFlexGrid::flexcpFontSize, 0, 1).toDouble(), 12.0);
    QCOMPARE(g.Cell(QeFlexGrid::flexcpFontSize, 1, 1).toDouble(), before);

    g.setRowHidden(3, true);
    SetColumnValue(&g, 2, -1);
    QCOMPARE(column(g, 2), (QStringList{"H2", "-1", "-1", "3.2", "-1"}));
    SetColumnValue(&g, 2, 0);
    QCOMPARE(column(g, 2), (QStringList{"H2", "0", "0", "3.2", "0"}));

    SetColKeysFromHeader(&g);
    for (int c = 0; c < 4; ++c)
        QCOMPARE(g.ColKey(c), QStringLiteral("H%1").arg(c));
}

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
    ResetGrid(&g);
    QCOMPARE(g.FontSize(), 13.0);
}

void TestGridHelpers::subtotals_data()
{
    QTest::addColumn<QString>("cols");
    QTest::addColumn<int>("captionCol");
    QTest::addColumn<bool>("decimals");
    QTest::addColumn<QStringList>("expected");   // the total row, columns 0..3
    QTest::newRow("whole numbers") << "2,3" << -1 << false << QStringList{"", "", "60", "8"};
    QTest::newRow("decimals and caption") << "2,3" << 1 << true << QStringList{"", "Total", "60.00", "7.50"};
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
    QCOMPARE(g.Rows(), 5);
    int t = -1;
    for (int r = 1; r < g.Rows(); ++r)
        if (g.IsSubtotal(r))
            t = r;
    QVERIFY(t > 0);
    QStringList shown;
    for (int c = 0; c < 4; ++c)
        shown << g.TextDisplay(t, c);
    QCOMPARE(shown, expected);
    QCOMPARE(g.Cell(QeFlexGrid::flexcpBackColor, t, 3).toUInt(), 0xDFDFDFu);
    QCOMPARE(g.Cell(QeFlexGrid::flexcpFontBold, t, 3).toBool(), true);

    QeFlexGrid one;
    shape(one, 1, 4);
    AddSubtotals(&one, {2}, 1, 1, true);
    QCOMPARE(one.Rows(), 1);
}

void TestGridHelpers::totalsRow_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("cols");
    QTest::addColumn<bool>("added");
    QTest::addColumn<QStringList>("expected");   // the new row, columns 0..5
    QTest::newRow("two columns") << 4 << "2|5" << true << QStringList{"", "", "6.6", "", "", "15"};
    QTest::newRow("column 0 and 99: no sums") << 4 << "0|99" << true << QStringList{"", "", "", "", "", ""};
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
    AddTotalsRowForRange(&g, 3, 0, true);
    QCOMPARE(g.Rows(), 5);
    QCOMPARE(g.TextMatrix(4, 3), QStringLiteral("0.3"));   // summed as money, not in double
    QCOMPARE(g.TextMatrix(4, 4), QString());
    AddTotalsRowForRange(&g, 3, 4, false);
    QCOMPARE(g.TextMatrix(5, 3), QStringLiteral("0.6"));   // the earlier total row counts too
    QCOMPARE(g.TextMatrix(5, 4), QStringLiteral("300"));
    QCOMPARE(g.Cell(QeFlexGrid::flexcpBackColor, 5, 1).toUInt(), 255u);
}

void TestGridHelpers::copyVisibleCells_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<QString>("hiddenRows");
    QTest::addColumn<QString>("hiddenCols");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("firstColumn");
    QTest::addColumn<int>("targetCols");
    QTest::newRow("hidden row and column left out") << 5 << 4 << "2" << "2" << true
                                                    << QStringList{"H1", "1.1", "3.1", "4.1"} << 2;
    QTest::newRow("all rows hidden but the header") << 4 << 3 << "1,2,3" << "" << true << QStringList{"H1"} << 2;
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
    dst.setRows(1);
    dst.setCols(1);
    dst.setTextMatrix(0, 0, QStringLiteral("keep"));
    QCOMPARE(CopyVisibleCells(&src, &dst), result);
    QCOMPARE(dst.Cols(), targetCols);
    QCOMPARE(column(dst, 0), firstColumn);
    if (result) {
        QCOMPARE(dst.FixedRows(), 1);
        QCOMPARE(dst.FixedCols(), 0);
        QCOMPARE(dst.TextMatrix(0, dst.Cols() - 1), QStringLiteral("H%1").arg(cols - 1));
    }
}

void TestGridHelpers::fillFromQuery()
{
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    QVERIFY(cSQL->Execute_TransactionQueries({
        QStringLiteral("Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, OpeningBalance, CreatedByID, CreatedOn) "
                       "Values (200, 'Alpha Traders', 27, 27, 1234.5, 1, '2024-04-01 00:00:00')"),
        QStringLiteral("Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, OpeningBalance, CreatedByID, CreatedOn) "
                       "Values (201, 'Beta Stores', 27, 27, -50, 1, '2024-05-02 00:00:00')"),
    }));
    QeFlexGrid g;
    FillGridFromQuery(&g, QStringLiteral("Select AccountID, AccountName, OpeningBalance as Bal, CreatedOn From Accounts "
                                         "Where AccountID >= 200 Order By AccountID"),
                      true, 0, 1, 5, false, QStringLiteral("Bal"), false);
    QCOMPARE(g.Rows(), 3);
    QCOMPARE(g.Cols(), 5);
    QCOMPARE(column(g, 0), (QStringList{"SN", "1", "2"}));
    QCOMPARE(g.TextMatrix(0, 2), QStringLiteral("AccountName"));
    QCOMPARE(g.ColKey(3), QStringLiteral("Bal"));
    QVERIFY(g.ColHidden(1));
    QCOMPARE(g.TextDisplay(1, 3), QStringLiteral("1,234.50"));
    QCOMPARE(g.ColDataType(3), int(QeFlexGrid::flexDTCurrency));
    QCOMPARE(g.ColAlignment(3), int(QeFlexGrid::flexAlignRightTop));
    QCOMPARE(g.ColAlignment(2), int(QeFlexGrid::flexAlignLeftTop));
    QCOMPARE(g.ColFormat(4), QStringLiteral("dd/MMM/yyyy. "));
    QCOMPARE(g.TextDisplay(2, 4), QStringLiteral("02/May/2024. "));
    // The negative balance row is red from column 1 on; the other keeps its colour.
    QCOMPARE(g.Cell(QeFlexGrid::flexcpForeColor, 2, 2).toUInt(), 255u);
    QVERIFY(g.Cell(QeFlexGrid::flexcpForeColor, 1, 2).toUInt() != 255u);
    QVERIFY(g.Cell(QeFlexGrid::flexcpForeColor, 2, 0).toUInt() != 255u);
    QCOMPARE(g.Row(), 1);
    QCOMPARE(g.Col(), 2);
    QCOMPARE(g.AutoSearch(), 1);
    QCOMPARE(g.ExplorerBar(), 5);
    QCOMPARE(g.Cell(QeFlexGrid::flexcpAlignment, 0, 2).toInt(), int(QeFlexGrid::flexAlignCenterCenter));
    QVERIFY(g.Redraw() != QeFlexGrid::flexRDNone);
}

void TestGridHelpers::fillFromQueryEmptyAndBad()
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
    FillGridFromQuery(&g, QStringLiteral("Select Nothing From Nowhere"));
    QCOMPARE(g.Rows(), 4);
    QCOMPARE(g.TextMatrix(2, 2), QStringLiteral("2.2"));
}

// A window's handler that fails while a fill moves the cursor to the first row (the error
// passes on to the safety net): the grid draws again as it did before the fill, showing the rows
// written so far, and the next fill shows all of its rows. A caller that holds the grid's drawing
// off keeps it off through the error; a fill that ends normally draws, buffered, as always.
void TestGridHelpers::fillThroughAnError_data()
{
    QTest::addColumn<bool>("heldOff");
    QTest::newRow("grid drawing") << false;
    QTest::newRow("caller holds the drawing off") << true;
}

void TestGridHelpers::fillThroughAnError()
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
    QCoreApplication::processEvents();
    QCOMPARE(g.model()->rowCount(), 5);
    if (heldOff)
        g.setRedraw(false);
    const int found = g.Redraw();

    bool armed = true;
    connect(&g, &QeFlexGrid::EnterCell, &g, [&armed] {
        if (armed) {
            armed = false;
            throw QeError(7, QStringLiteral("Out of memory"));
        }
    });
    QVERIFY_THROWS_EXCEPTION(QeError, FillGridFromQuery(&g, sql));
    QVERIFY(!armed);
    QCOMPARE(g.Redraw(), found);
    QCOMPARE(g.updatesEnabled(), !heldOff);
    QCOMPARE(g.Rows(), 3);
    if (!heldOff) {
        QCoreApplication::processEvents();
        QCOMPARE(g.model()->rowCount(), 2);
    }

    QVERIFY(cSQL->Execute_TransactionQueries({insert.arg(202).arg(QStringLiteral("Gamma Agencies"))}));
    FillGridFromQuery(&g, sql);
    QCOMPARE(g.Redraw(), int(QeFlexGrid::flexRDBuffered));
    QVERIFY(g.updatesEnabled());
    QCoreApplication::processEvents();
    QCOMPARE(column(g, 2), (QStringList{"AccountName", "Alpha Traders", "Beta Stores", "Gamma Agencies"}));
    QCOMPARE(g.model()->rowCount(), 3);
    QCOMPARE(g.Row(), 1);
}

void TestGridHelpers::filter_data()
{
    QTest::addColumn<int>("col");          // current column
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("renumber");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("shownRows");
    QTest::addColumn<QStringList>("serials");
    QTest::newRow("part of the text, any case, blanks around") << 2 << "  ABC " << false << true
        << "Filter Name  Entry. " << "1,3,5" << QStringList{"1", "5", "2", "8", "3"};
    QTest::newRow("without renumbering") << 2 << "abc" << false << false
        << "Filter Name  Entry. " << "1,3,5" << QStringList{"9", "5", "7", "8", "6"};
    QTest::newRow("column 0 filters column 1") << 0 << "x2" << false << true
        << "Filter Code  Entry. " << "2" << QStringList{"9", "1", "7", "8", "6"};
    QTest::newRow("empty answer shows all") << 2 << "" << false << true
        << "Filter Name  Entry. " << "1,2,3,4,5" << QStringList{"1", "2", "3", "4", "5"};
    QTest::newRow("cancelled shows all") << 2 << "abc" << true << true
        << "Filter Name  Entry. " << "1,2,3,4,5" << QStringList{"1", "2", "3", "4", "5"};
}

void TestGridHelpers::filter()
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
    const char *names[] = {"abc traders", "Xyz", "The ABC Store", "nothing", "xAbCx"};
    const char *serial[] = {"9", "5", "7", "8", "6"};
    for (int r = 1; r <= 5; ++r) {
        g.setTextMatrix(r, 0, QString::fromLatin1(serial[r - 1]));
        g.setTextMatrix(r, 1, QStringLiteral("X%1").arg(r));
        g.setTextMatrix(r, 2, QString::fromLatin1(names[r - 1]));
    }
    g.setRowHidden(4, true);   // hidden by an earlier filter: shown again first
    g.setRow(1);
    g.setCol(col);
    ScriptedBoxes boxes;
    if (cancel)
        boxes.queueCancel();
    else
        boxes.queueText(answer);
    FilterGridRows(&g, renumber);
    QCOMPARE(boxes.calls.size(), 1);
    QCOMPARE(boxes.calls[0].kind, vb::BoxCall::Input);
    QCOMPARE(boxes.calls[0].prompt, prompt);
    QCOMPARE(boxes.calls[0].title, QStringLiteral("QE"));
    QCOMPARE(boxes.calls[0].defaultText, g.TextMatrix(1, col));
    const QList<int> shown = ints(shownRows);
    for (int r = 1; r <= 5; ++r)
        QCOMPARE(g.RowHidden(r), !shown.contains(r));
    QCOMPARE(column(g, 0).mid(1), serials);
}

void TestGridHelpers::filterOnHeaderOnlyGrid()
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
    FilterGridRows(&narrow, true);
    QCOMPARE(boxes.calls.size(), 1);   // one column: nothing asked
}

void TestGridHelpers::exportNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QString>("proposed");    // what the dialog offers
    QTest::addColumn<QString>("answer");      // what the user answers in it
    QTest::addColumn<QString>("written");     // file name written; empty: nothing
    QTest::newRow("unsafe characters mended") << "Sales 01/04/2023 10:30" << true << "Sales 01-04-2023 10 30"
                                              << "Sales 01-04-2023 10 30" << "Sales 01-04-2023 10 30.xlsx";
    QTest::newRow("backslash") << "a\\b" << true << "a-b" << "a-b" << "a-b.xlsx";
    QTest::newRow(".xls saves without asking") << "list.xls" << false << "" << "" << "list.xlsx";
    QTest::newRow(".XLS too") << "LIST.XLS" << false << "" << "" << "LIST.xlsx";
    QTest::newRow(".xlsx saves as it is") << "list.xlsx" << false << "" << "" << "list.xlsx";
    QTest::newRow(".xls followed by a blank asks") << "list.xls " << true << "list.xls " << "list.xls " << "list.xls .xlsx";
    QTest::newRow("answer .xls") << "Sales" << true << "Sales" << "report.xls" << "report.xlsx";
    QTest::newRow("answer .XLS") << "Sales" << true << "Sales" << "REPORT.XLS" << "REPORT.xlsx";
    QTest::newRow("answer .xlsx") << "Sales" << true << "Sales" << "report.xlsx" << "report.xlsx";
    QTest::newRow("answer without extension") << "Sales" << true << "Sales" << "report" << "report.xlsx";
    QTest::newRow("answer with another extension") << "Sales" << true << "Sales" << "report.csv" << "report.csv.xlsx";
    QTest::newRow("empty name, cancelled") << "" << true << "" << "" << "";
}

void TestGridHelpers::exportNames()
{
    QFETCH(QString, name);
    QFETCH(bool, dialog);
    QFETCH(QString, proposed);
    QFETCH(QString, answer);
    QFETCH(QString, written);
    QTemporaryDir dir;
    QeFlexGrid g;
    shape(g, 3, 3);
    bool asked = false;
    QString seenName, seenTitle;
    QStringList seenFilters;
    QeCDlg::SetFileDialogDriver([&](QFileDialog &dlg) {
        asked = true;
        seenTitle = dlg.windowTitle();
        seenFilters = dlg.nameFilters();
        seenName = QFileInfo(dlg.selectedFiles().value(0)).fileName();
        if (written.isEmpty())
            return false;
        dlg.setDirectory(dir.path());
        dlg.selectFile(dir.filePath(answer));
        return true;
    });
    // A name given by the caller is a plain file name ("/" is no folder separator in it), so
    // a direct save lands in the current folder.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString result = ExportGridToCSV(&g, name, true);
    QDir::setCurrent(cwd);
    QCOMPARE(asked, dialog);
    if (dialog) {
        QCOMPARE(seenTitle, QStringLiteral("Select XLS File"));
        QVERIFY2(seenFilters.join(QLatin1Char(';')).contains(QLatin1String("*.xlsx")), qPrintable(seenFilters.join(';')));
        if (!proposed.isEmpty())   // the dialog shows it with the default extension added
            QVERIFY2(seenName.startsWith(proposed), qPrintable(seenName));
    }
    if (written.isEmpty()) {
        QCOMPARE(result, QString());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
        return;
    }
    QCOMPARE(QFileInfo(result).fileName(), written);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
    const QString file = QFileInfo(result).isAbsolute() ? result : dir.filePath(result);
    QVERIFY(QFileInfo::exists(file));
    QCOMPARE(readSheet(file).value(QStringLiteral("B1")), QStringLiteral("H1"));
}

void TestGridHelpers::exportReadBack()
{
    QTemporaryDir dir;
    QeFlexGrid g;
    g.setCols(5);
    g.setRows(4);
    const QStringList header{"SN", "VoucherID", "Party", "NetAmount", "Code"};
    for (int c = 0; c < 5; ++c)
        g.setTextMatrix(0, c, header[c]);
    const char *rows[][5] = {
        {"1", "11", "Sharma & Sons", "1234.5", "007"},
        {"2", "12", "Gupta \"Bros\" <Delhi>", "-20", "A-1"},
        {"3", "13", "Zed", "0", ""},
    };
    for (int r = 1; r <= 3; ++r)
        for (int c = 0; c < 5; ++c)
            g.setTextMatrix(r, c, QString::fromUtf8(rows[r - 1][c]));
    g.setColDataType(3, QeFlexGrid::flexDTCurrency);
    g.setColFormat(3, QStringLiteral("##,##,###.00"));
    g.setColHidden(1, true);
    g.setRowHidden(3, true);

    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString path = ExportGridToCSV(&g, QStringLiteral("list.xlsx"), true);
    const QString bare = ExportGridToCSV(&g, QStringLiteral("bare.xlsx"), false);
    QDir::setCurrent(cwd);
    QCOMPARE(path, QStringLiteral("list.xlsx"));
    const auto cells = readSheet(dir.filePath(path));
    QCOMPARE(cells.value("A1"), QStringLiteral("SN"));
    QCOMPARE(cells.value("D1"), QStringLiteral("NetAmount"));
    QCOMPARE(cells.value("A2").toDouble(), 1.0);
    QCOMPARE(cells.value("B2").toDouble(), 11.0);          // the hidden id column is there, hidden
    QCOMPARE(cells.value("C2"), QStringLiteral("Sharma & Sons"));
    QCOMPARE(cells.value("D2").toDouble(), 1234.5);        // money as a number
    QCOMPARE(cells.value("E2"), QStringLiteral("007"));    // a code keeps its zeros
    QCOMPARE(cells.value("C3"), QStringLiteral("Gupta \"Bros\" <Delhi>"));
    QCOMPARE(cells.value("D3").toDouble(), -20.0);
    QCOMPARE(cells.value("C4"), QStringLiteral("Zed"));    // a filtered-out row is kept, hidden
    QVERIFY(!cells.contains("E4"));

    // Without the fixed cells the sheet starts at the first data cell.
    const auto bareCells = readSheet(dir.filePath(bare));
    QCOMPARE(bareCells.value("A1").toDouble(), 11.0);
    QCOMPARE(bareCells.value("B1"), QStringLiteral("Sharma & Sons"));
}

namespace {
// Lakhs grouped as the grid groups them, spelt out for the figure's own digits.
const QString Lakhs = QStringLiteral("##\\,##\\,##0.00");
}

// A list filled from the database the way the list windows fill theirs (texts, amounts, whole
// numbers, dates formatted by the query, a totals row), and a grid written the way the quick
// ledger writes its cells (amounts and dates as the program's own texts), both exported and
// read back with a spreadsheet reader.
void TestGridHelpers::exportTypes_data()
{
    QTest::addColumn<QString>("sheet");     // "list" or "ledger"
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("format");    // empty: not checked
    // The list: B HSNCode, C Party, D Amount, E Qty, F Dated, G VDate, H Narration.
    QTest::newRow("header") << "list" << "D1" << "s" << "Amount" << "";
    QTest::newRow("serial") << "list" << "A2" << "n" << "1" << "0";
    QTest::newRow("HSN with a leading zero") << "list" << "B2" << "s" << "07099990" << "";
    QTest::newRow("HSN of digits only") << "list" << "B3" << "s" << "10063020" << "";
    QTest::newRow("name starting with digits") << "list" << "C2" << "s" << "007 Traders" << "";
    QTest::newRow("formula-like text") << "list" << "C3" << "s" << "=1+1" << "";
    QTest::newRow("sub-rupee amount") << "list" << "D2" << "n" << "0.5" << "#.00";
    QTest::newRow("negative sub-rupee amount") << "list" << "D3" << "n" << "-0.3" << "#.00";
    QTest::newRow("grouped amount") << "list" << "D4" << "n" << "1234567.5" << Lakhs;
    QTest::newRow("whole number") << "list" << "E3" << "n" << "12" << "0";
    QTest::newRow("date with a full stop") << "list" << "F2" << "d" << "2024-06-01T00:00:00" << "dd-mmm-yyyy\".\"";
    QTest::newRow("day/month/year date") << "list" << "G2" << "d" << "2024-06-13T00:00:00" << "dd/mm/yyyy";
    QTest::newRow("plain text") << "list" << "H3" << "s" << "Paid" << "";
    QTest::newRow("totals caption") << "list" << "C5" << "s" << "Total" << "";
    QTest::newRow("totals row") << "list" << "D5" << "n" << "1234567.7" << Lakhs;
    // The ledger: A VouDate, B Debit, C Credit, D OD.
    QTest::newRow("short date") << "ledger" << "A2" << "d" << "2024-06-01T00:00:00" << "m/d/yyyy";
    QTest::newRow("short date, both parts above 12") << "ledger" << "A3" << "d" << "2024-12-13T00:00:00" << "m/d/yyyy";
    QTest::newRow("ledger sub-rupee amount") << "ledger" << "B2" << "n" << "0.5" << "#.00";
    QTest::newRow("ledger negative amount") << "ledger" << "C3" << "n" << "-0.3" << "#.00";
    QTest::newRow("ledger grouped amount") << "ledger" << "B3" << "n" << "1234567.5" << Lakhs;
    QTest::newRow("overdue days") << "ledger" << "D2" << "n" << "12" << "0";
    QTest::newRow("overdue word") << "ledger" << "D3" << "s" << "CLR" << "";
}

void TestGridHelpers::exportTypes()
{
    QFETCH(QString, sheet);
    QFETCH(QString, cell);
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(QString, format);

    static QMap<QString, QMap<QString, ReadCell>> read;
    static QString listTotal;
    if (read.isEmpty()) {
        QTemporaryDir dir;
        TestDatabase db;
        QVERIFY2(db.ok(), qPrintable(db.error()));
        QeFlexGrid list;
        clsQeFillDataInGrid fill;
        fill.setQry(QStringLiteral(
            "Select '07099990' as HSNCode, '007 Traders' as Party, 0.5 as Amount, 3 as Qty,"
            " Format('2024-06-01 00:00:00','dd-MMM-yyyy.') as Dated, Format('2024-06-13 00:00:00','dd/MM/yyyy') as VDate,"
            " Null as Narration"
            " Union All Select '10063020', '=1+1', -0.3, 12, Format('2024-06-13 00:00:00','dd-MMM-yyyy.'),"
            " Format('2024-06-01 00:00:00','dd/MM/yyyy'), 'Paid'"
            " Union All Select '', 'Zed', 1234567.5, 0, Format('2024-07-02 00:00:00','dd-MMM-yyyy.'),"
            " Format('2024-07-02 00:00:00','dd/MM/yyyy'), ''"));
        fill.SetDataInGrid(&list);
        QCOMPARE(list.TextDisplay(1, 3), QStringLiteral(".50"));
        QCOMPARE(list.TextDisplay(2, 3), QStringLiteral("-.30"));
        QCOMPARE(list.TextDisplay(3, 3), QStringLiteral("12,34,567.50"));
        QCOMPARE(list.TextMatrix(1, 5), QStringLiteral("01-Jun-2024."));
        AddSubtotals(&list, {3}, 2, 1, true);
        QCOMPARE(list.Rows(), 5);
        listTotal = list.TextMatrix(4, 3);

        // The quick ledger's cells: the short date, amounts as the money format gives them.
        QeFlexGrid ledger;
        ledger.setFormatString(QStringLiteral("VouDate|Debit|Credit|OD"));
        ledger.setFixedCols(0);
        ledger.setRows(4);
        const auto money = [](double v) { return basQeGlobal::FormatMoney(Currency::fromDouble(v), true, false); };
        const QStringList rows[] = {
            {vb::GeneralDateText(vb::MakeDate(2024, 6, 1)), money(0.5), QString(), QStringLiteral("12")},
            {vb::GeneralDateText(vb::MakeDate(2024, 12, 13)),
             basQeGlobal::FormatMoney(Currency::fromDouble(1234567.5), true, true), money(-0.3), QStringLiteral("CLR")},
            {QString(), QString(), QString(), QString()},
        };
        for (int r = 1; r <= 3; ++r)
            for (int c = 0; c < 4; ++c)
                ledger.setTextMatrix(r, c, rows[r - 1][c]);
        QCOMPARE(ledger.TextMatrix(1, 0), QStringLiteral("6/1/2024"));
        QCOMPARE(ledger.TextMatrix(2, 2), QStringLiteral("-.30"));

        const QString cwd = QDir::currentPath();
        QDir::setCurrent(dir.path());
        const QString listPath = ExportGridToCSV(&list, QStringLiteral("list.xlsx"), true);
        const QString ledgerPath = ExportGridToCSV(&ledger, QStringLiteral("ledger.xlsx"), true);
        QDir::setCurrent(cwd);
        read[QStringLiteral("list")] = readTypedSheet(dir.filePath(listPath));
        read[QStringLiteral("ledger")] = readTypedSheet(dir.filePath(ledgerPath));
        QVERIFY2(!read[QStringLiteral("list")].isEmpty(), "the reader read nothing");
    }

    const QMap<QString, ReadCell> &cells = read[sheet];
    QVERIFY2(cells.contains(cell), qPrintable(cell));
    const ReadCell got = cells[cell];
    QCOMPARE(got.type, type);
    if (type == QLatin1String("n"))
        QCOMPARE(Currency::parse(got.value), Currency::parse(value));
    else
        QCOMPARE(got.value, value);
    if (!format.isEmpty())
        QCOMPARE(got.format, format);

    if (QTest::currentDataTag() == QLatin1String("totals row")) {
        // Empty cells stay empty, and the amounts add up in the sheet to the grid's total.
        QVERIFY(!cells.contains(QStringLiteral("H2")));
        QVERIFY(!cells.contains(QStringLiteral("H4")));
        Currency sum;
        for (const char *ref : {"D2", "D3", "D4"})
            sum += *Currency::parse(cells[QString::fromLatin1(ref)].value);
        QCOMPARE(sum, vb::ValCur(listTotal));
        QCOMPARE(*Currency::parse(got.value), vb::ValCur(listTotal));
        QVERIFY(!read[QStringLiteral("ledger")].contains(QStringLiteral("C2")));
    }
}

// A list filled from the database and a ledger-like grid filled by hand, exported and read back
// by LibreOffice Calc: every cell shows the grid's text. openpyxl then tells the cells' kinds,
// their figures and days, and which are bold.
void TestGridHelpers::exportShownAsInGrid()
{
    QTemporaryDir dir;
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));

    // The list: B Amount, C Crore, D Paid (money), E VDate (day first), F Dated (two-digit year),
    // G AccountNo (text), H Units (whole numbers).
    QeFlexGrid list;
    clsQeFillDataInGrid fill;
    fill.setHideFirstCol(false);
    fill.setQry(QStringLiteral(
        "Select -304534.53 as Amount, 1234567890.0 as Crore, 12345678901234.56 as Paid,"
        " Format('2024-12-11 00:00:00','dd/MM/yyyy') as [VDate], Format('2030-07-01 00:00:00','dd-MMM-yy.') as Dated,"
        " '1234567890123456' as AccountNo, 1234567890123456 as Units"
        " Union All Select 0.5, -1234567890.25, -0.3, Format('2024-11-10 00:00:00','dd/MM/yyyy'),"
        " Format('1999-12-31 00:00:00','dd-MMM-yy.'), '0012345678', 12"
        " Union All Select -0.3, 99.0, 1234.5, Format('2024-10-12 00:00:00','dd/MM/yyyy'),"
        " Format('2029-01-10 00:00:00','dd-MMM-yy.'), '', -7"));
    fill.SetDataInGrid(&list);
    QCOMPARE(list.Cols(), 8);
    QCOMPARE(list.TextDisplay(1, 1), QStringLiteral("-3,04,534.53"));
    QCOMPARE(list.TextDisplay(1, 2), QStringLiteral("1,23,45,67,890.00"));
    QCOMPARE(list.TextDisplay(2, 1), QStringLiteral(".50"));
    QCOMPARE(list.TextDisplay(1, 5), QStringLiteral("01-Jul-30."));

    // A ledger filled by hand: dates and amounts as texts ("11/12/2024" reads as two days and
    // stays a text), bold totals rows.
    QeFlexGrid ledger;
    ledger.setFormatString(QStringLiteral("VouDate|Remarks|Debit|Credit"));
    ledger.setFixedCols(0);
    const auto money = [](double v) { return basQeGlobal::FormatMoney(Currency::fromDouble(v), true, true); };
    const QStringList rows[] = {
        {vb::GeneralDateText(vb::MakeDate(2024, 6, 1)), QStringLiteral("11/12/2024"), money(304534.53), QString()},
        {QStringLiteral("13/12/2024."), QStringLiteral("Cheque"), QString(), money(-1234567890.5)},
        {QString(), QStringLiteral("Total"), money(304534.53), money(-1234567890.5)},
        {QString(), QStringLiteral("Clear Balance"), money(1234872425.03), QString()},
    };
    ledger.setRows(5);
    for (int r = 1; r <= 4; ++r)
        for (int c = 0; c < 4; ++c)
            ledger.setTextMatrix(r, c, rows[r - 1][c]);
    ledger.setCell(QeFlexGrid::flexcpFontBold, 3, 1, 4, 3, true);

    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString listPath = dir.filePath(ExportGridToCSV(&list, QStringLiteral("list.xlsx"), true));
    const QString ledgerPath = dir.filePath(ExportGridToCSV(&ledger, QStringLiteral("ledger.xlsx"), true));
    QDir::setCurrent(cwd);

    for (const auto &[grid, path] : {std::pair<const QeFlexGrid *, QString>{&list, listPath}, {&ledger, ledgerPath}}) {
        const QList<QStringList> shown = readSheetAsShown(path);
        QVERIFY2(!shown.isEmpty(), "Calc read nothing");
        int compared = 0;
        const QString differences = differencesFromGrid(*grid, shown, &compared);
        QVERIFY2(differences.isEmpty(), qPrintable(differences));
        QCOMPARE(compared, grid->Rows() * grid->Cols());
    }

    struct Expected { const char *cell, *type, *value; };
    const Expected listCells[] = {
        {"B2", "n", "-304534.53"}, {"B3", "n", "0.5"}, {"B4", "n", "-0.3"},
        {"C2", "n", "1234567890"}, {"C3", "n", "-1234567890.25"},
        {"D2", "s", "1,23,45,67,89,01,234.56"}, {"D4", "n", "1234.5"},
        {"E2", "d", "2024-12-11T00:00:00"}, {"E3", "d", "2024-11-10T00:00:00"}, {"E4", "d", "2024-10-12T00:00:00"},
        {"F2", "s", "01-Jul-30."}, {"F3", "s", "31-Dec-99."},
        {"G2", "s", "1234567890123456"}, {"G3", "s", "0012345678"},
        {"H2", "s", "1234567890123456"}, {"H3", "n", "12"}, {"H4", "n", "-7"},
    };
    const Expected ledgerCells[] = {
        {"A2", "d", "2024-06-01T00:00:00"}, {"B2", "s", "11/12/2024"}, {"C2", "n", "304534.53"},
        {"A3", "d", "2024-12-13T00:00:00"}, {"D3", "n", "-1234567890.5"},
        {"B4", "s", "Total"}, {"B5", "s", "Clear Balance"}, {"C5", "n", "1234872425.03"},
    };
    for (const auto &[path, expected] : {std::pair<QString, std::vector<Expected>>{listPath, {std::begin(listCells), std::end(listCells)}},
                                         {ledgerPath, {std::begin(ledgerCells), std::end(ledgerCells)}}}) {
        const QMap<QString, ReadCell> cells = readTypedSheet(path);
        QVERIFY2(!cells.isEmpty(), "openpyxl read nothing");
        for (const Expected &e : expected) {
            const ReadCell got = cells.value(QString::fromLatin1(e.cell));
            QVERIFY2(got.type == QLatin1String(e.type), qPrintable(QString::fromLatin1(e.cell) + QLatin1Char(' ') + got.type));
            if (got.type == QLatin1String("n"))
                QVERIFY2(got.value.toDouble() == QByteArray(e.value).toDouble(), qPrintable(QString::fromLatin1(e.cell) + QLatin1Char(' ') + got.value));
            else
                QCOMPARE(got.value, QString::fromLatin1(e.value));
        }
        if (path == ledgerPath) {
            // The totals rows are bold as in the grid, the other data rows are not.
            for (const char *ref : {"B4", "C4", "D4", "B5", "C5"})
                QVERIFY2(cells.value(QString::fromLatin1(ref)).bold, ref);
            for (const char *ref : {"A2", "B2", "C2", "D3"})
                QVERIFY2(!cells.value(QString::fromLatin1(ref)).bold, ref);
        }
    }
}

void TestGridHelpers::exportRefusesOverlongCell_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("withNul");   // one NUL in the middle: the workbook writes it as seven characters
    QTest::addColumn<bool>("listItem");  // the cell holds an item's id, and its column's drop-down list shows the text
    QTest::addColumn<QString>("refusal");   // what the message says of the cell; empty: written
    QTest::newRow("as long as a cell takes") << 32767 << false << false << QString();
    QTest::newRow("one character more")
        << 32768 << false << false << QStringLiteral("the cell B3 holds 32,768 characters, and a spreadsheet cell holds at most 32,767");
    QTest::newRow("as long as a cell takes, written") << 32761 << true << false << QString();
    QTest::newRow("one character more, written")
        << 32762 << true << false
        << QStringLiteral("the cell B3 holds 32,762 characters, which a workbook writes as 32,768, and a spreadsheet cell "
                          "holds at most 32,767");
    QTest::newRow("a list item shown as long as a cell takes") << 32767 << false << true << QString();
    QTest::newRow("a list item shown longer")
        << 40000 << false << true << QStringLiteral("the cell B3 holds 40,000 characters, and a spreadsheet cell holds at most 32,767");
}

// A text longer than a spreadsheet cell takes, as it stands or as the workbook writes it (a
// character in its escape takes seven), is refused before anything is written, with a message
// naming the cell; the earlier file of that name stays as it was and no part-written file is left.
// A text the cell only shows (a drop-down list's item) is measured as it is written, and a text
// cell after it in the row does not hide the refusal.
void TestGridHelpers::exportRefusesOverlongCell()
{
    QFETCH(int, length);
    QFETCH(bool, withNul);
    QFETCH(bool, listItem);
    QFETCH(QString, refusal);
    QTemporaryDir dir;
    QFile earlier(dir.filePath(QStringLiteral("list.xlsx")));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("the earlier file");
    earlier.close();
    QeFlexGrid g;
    shape(g, 4, 3);
    QString text(length, withNul ? QChar(QLatin1Char('a')) : QChar(0x0915));
    if (withNul) { text[length / 2] = QChar(0); }
    if (listItem) {
        g.setColComboList(1, QStringLiteral("#7;") + text + QStringLiteral("|#8;short"));
        g.setTextMatrix(2, 1, QStringLiteral("7"));
        QCOMPARE(g.TextDisplay(2, 1), text);
    } else {
        g.setTextMatrix(2, 1, text);
    }
    g.setTextMatrix(2, 2, QStringLiteral("a text after it"));
    ScriptedBoxes boxes;
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString result = ExportGridToCSV(&g, QStringLiteral("list.xlsx"), true);
    QDir::setCurrent(cwd);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("list.xlsx")});
    if (refusal.isEmpty()) {
        QCOMPARE(result, QStringLiteral("list.xlsx"));
        QVERIFY(boxes.calls.isEmpty());
        QCOMPARE(readSheetTexts(dir.filePath(result)).value(QStringLiteral("B3")), text);
        return;
    }
    QCOMPARE(result, QString());
    QFile file(dir.filePath(QStringLiteral("list.xlsx")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("the earlier file"));
    QCOMPARE(boxes.calls.size(), 1);
    QCOMPARE(boxes.calls[0].prompt, QStringLiteral("Could not export the list to list.xlsx: ") + refusal);
}

void TestGridHelpers::exportHostileTexts_data()
{
    QTest::addColumn<int>("index");
    const QList<HostileText> texts = hostileTexts();
    for (int i = 0; i < int(texts.size()); ++i)
        QTest::newRow(texts[i].name) << i;
}

// Each hostile text goes through the real export in a header cell and a data cell of a
// workbook of its own. Every part of the workbook parses as XML 1.0; LibreOffice Calc shows
// every cell as the grid does, the hostile ones and every other (its UTF-16 CSV shows NUL and
// the like as they are); openpyxl opens the file, and its texts, decoded by its own reading of
// the escape, are the grid's texts. (The grid keeps its cells in UTF-8, so it holds half a
// surrogate pair as "?": those rows compare what the grid holds.)
void TestGridHelpers::exportHostileTexts()
{
    QFETCH(int, index);
    const QList<HostileText> texts = hostileTexts();
    const HostileText &hostile = texts[index];

    // The workbooks are all written first, and Calc reads them in one run.
    struct Exported {
        QString result;
        qsizetype boxes = 0;
        QList<QStringList> shown;
    };
    static QTemporaryDir dir;
    static QList<Exported> exported;
    if (exported.isEmpty()) {
        QStringList paths;
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(dir.path());
        for (int i = 0; i < int(texts.size()); ++i) {
            QeFlexGrid g;
            hostileGrid(g, texts[i].text);
            ScriptedBoxes boxes;
            const QString name = QStringLiteral("hostile%1.xlsx").arg(i);
            exported << Exported{ExportGridToCSV(&g, name, true), boxes.calls.size(), {}};
            paths << dir.filePath(name);
        }
        QDir::setCurrent(cwd);
        const QList<QList<QStringList>> sheets = readSheetsAsShown(paths);
        for (int i = 0; i < int(exported.size()); ++i)
            exported[i].shown = sheets.value(i);
    }
    const Exported &e = exported[index];
    QCOMPARE(e.boxes, 0);
    QCOMPARE(e.result, QStringLiteral("hostile%1.xlsx").arg(index));
    const QString path = dir.filePath(e.result);

    const QString malformed = malformedParts(path);
    QVERIFY2(malformed.isEmpty(), qPrintable(malformed));

    QeFlexGrid g;
    hostileGrid(g, hostile.text);
    const QString held = g.TextMatrix(2, 2);
    QeFlexGrid asCalcShows;
    hostileGrid(asCalcShows, hostile.calcShows.isNull() ? held : hostile.calcShows);
    QVERIFY2(!e.shown.isEmpty(), "Calc read nothing");
    int compared = 0;
    const QString differences = differencesFromGrid(asCalcShows, e.shown, &compared);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
    QCOMPARE(compared, g.Rows() * g.Cols());

    const QMap<QString, QString> read = readSheetTexts(path);
    QVERIFY2(!read.isEmpty(), "openpyxl read nothing");
    QCOMPARE(read.value(QStringLiteral("C1")), held);
    QCOMPARE(read.value(QStringLiteral("C3")), held);
}

void TestGridHelpers::exportRemovesLeftovers_data()
{
    QTest::addColumn<QString>("stopped");   // the list a stopped export wrote, beside "list.xlsx";
                                            // empty: a folder of the user's files
    QTest::addColumn<QString>("name");      // the name what it left then has; empty: as left
    QTest::addColumn<bool>("locked");       // an export is still writing it
    QTest::addColumn<bool>("kept");
    const QString list = QStringLiteral("list.xlsx");
    QTest::newRow("own leftover") << list << QString() << false << false;
    QTest::newRow("own part file still being written") << list << QString() << true << true;
    QTest::newRow("another target's") << "other.xlsx" << QString() << false << true;
    QTest::newRow("a target whose name starts the same") << "list.xlsx.bak" << QString() << false << true;
    QTest::newRow("not hidden") << list << "list.xlsx.0123abcd.part" << false << true;
    QTest::newRow("upper-case hex") << list << ".list.xlsx.0123ABCD.part" << false << true;
    QTest::newRow("seven hex digits") << list << ".list.xlsx.0123abc.part" << false << true;
    QTest::newRow("something after") << list << ".list.xlsx.0123abcd.part~" << false << true;
    QTest::newRow("a folder of the user's files at a part name") << QString() << ".list.xlsx.0123abcd.part" << false
                                                                 << true;
}

// An export stopped while writing leaves its hidden part folder beside the target; the next
// export to that target removes it, and only what an export of exactly that target left under
// exactly that name's shape, that no export is writing; the user's own files at such a name stay.
void TestGridHelpers::exportRemovesLeftovers()
{
    QFETCH(QString, stopped);
    QFETCH(QString, name);
    QFETCH(bool, locked);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    QeFlexGrid g;
    shape(g, 3, 3);
    QString left = name;
    if (stopped.isEmpty()) {
        QVERIFY(QDir(dir.path()).mkdir(name));
        for (const char *file : {"a.xlsx", "b.xlsx", "c.xlsx"}) {
            QFile f(dir.filePath(name + QLatin1Char('/') + QLatin1String(file)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("the user's own");
        }
    } else {
        left = leftByChild(dir.path(), [&] {
            QeSafeWrite::SetStepHook([](QeSafeWrite::Step s) {
                if (s == QeSafeWrite::Step::Written)
                    ::_exit(0);
            });
            QeSheetCells::WriteWorkbook(&g, dir.filePath(stopped), true);
        });
        QVERIFY(!left.isEmpty());
        if (!name.isEmpty()) {
            QVERIFY(QDir(dir.path()).rename(left, name));
            left = name;
        }
    }
    const int leftover = ::open(QFile::encodeName(dir.filePath(left)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(leftover >= 0);
    const auto closeLeftover = qScopeGuard([leftover] { ::close(leftover); });
    if (locked)
        QCOMPARE(::flock(leftover, LOCK_EX | LOCK_NB), 0);
    const QStringList inside = entriesIn(dir.filePath(left));

    ScriptedBoxes boxes;
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString result = ExportGridToCSV(&g, QStringLiteral("list.xlsx"), true);
    QDir::setCurrent(cwd);
    QCOMPARE(result, QStringLiteral("list.xlsx"));
    QVERIFY(boxes.calls.isEmpty());
    QCOMPARE(readSheet(dir.filePath(result)).value(QStringLiteral("B1")), QStringLiteral("H1"));
    QStringList expected{QStringLiteral("list.xlsx")};
    if (kept)
        expected << left;
    expected.sort();
    QCOMPARE(entriesIn(dir.path()), expected);
    if (kept)
        QCOMPARE(entriesIn(dir.filePath(left)), inside);
}

// An export stopped while the workbook writer works leaves its working folder in the system's
// temporary folder; the next export removes it, and leaves nothing there of its own.
void TestGridHelpers::exportRemovesStoppedWorkFolders()
{
    QTemporaryDir dir, temp;
    const QByteArray oldTemp = qgetenv("TMPDIR");
    const bool hadTemp = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const auto restore = qScopeGuard([&] {
        if (hadTemp)
            qputenv("TMPDIR", oldTemp);
        else
            qunsetenv("TMPDIR");
    });
    const QString left = leftByChild(temp.path(), [] {
        const QeSafeWrite::WorkFolder work;
        ::_exit(work.isValid() ? 0 : 1);
    });
    QVERIFY(left.startsWith(QStringLiteral("Ornivex-")));
    QeFlexGrid g;
    shape(g, 3, 3);
    QCOMPARE(QeSheetCells::WriteWorkbook(&g, dir.filePath(QStringLiteral("list.xlsx")), true), QString());
    QCOMPARE(readSheet(dir.filePath(QStringLiteral("list.xlsx"))).value(QStringLiteral("B1")), QStringLiteral("H1"));
    QCOMPARE(entriesIn(temp.path()), QStringList());
}

void TestGridHelpers::exportFailureIsTold()
{
    QTemporaryDir dir;
    QeFlexGrid g;
    shape(g, 3, 3);
    ScriptedBoxes boxes;
    // A name longer than the file system takes cannot be written.
    const QString bad = QString(300, QLatin1Char('a')) + QStringLiteral(".xlsx");
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString result = ExportGridToCSV(&g, bad, true);
    QDir::setCurrent(cwd);
    QCOMPARE(result, QString());
    QCOMPARE(boxes.calls.size(), 1);
    QVERIFY(boxes.calls[0].prompt.startsWith(QStringLiteral("Could not export the list to ")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

void TestGridHelpers::exportKeepsUserFileMode_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("oldMode");   // the mode of the file the export replaces; -1: a new file
    QTest::addColumn<int>("mode");
    QTest::newRow("umask 022") << 0022 << -1 << 0644;
    QTest::newRow("umask 077") << 0077 << -1 << 0600;
    QTest::newRow("umask 000") << 0000 << -1 << 0666;
    QTest::newRow("replaced 0600") << 0022 << 0600 << 0600;
    QTest::newRow("replaced 0640") << 0022 << 0640 << 0640;
    QTest::newRow("replaced 0644 under umask 077") << 0077 << 0644 << 0644;
}

// A spreadsheet the user exports is the user's document: a new one gets the mode the user's
// umask gives (the program narrows only its own logs and the books), and one written over keeps
// the mode it had.
void TestGridHelpers::exportKeepsUserFileMode()
{
    QFETCH(int, umask);
    QFETCH(int, oldMode);
    QFETCH(int, mode);
    QTemporaryDir dir;
    if (oldMode >= 0) {
        QFile old(dir.filePath(QStringLiteral("list.xlsx")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        QVERIFY(::chmod(QFile::encodeName(old.fileName()).constData(), mode_t(oldMode)) == 0);
    }
    QeFlexGrid g;
    shape(g, 3, 3);
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QString path;
    withUmask(umask, [&] { path = ExportGridToCSV(&g, QStringLiteral("list.xlsx"), true); });
    QDir::setCurrent(cwd);
    QCOMPARE(path, QStringLiteral("list.xlsx"));
    QCOMPARE(fileMode(dir.filePath(path)), mode);
    QCOMPARE(readSheet(dir.filePath(path)).value("A1"), QStringLiteral("H0"));
}

void TestGridHelpers::exportToFullDisk_data()
{
    QTest::addColumn<int>("room");   // the space left on the disk, in workbooks' sizes
    QTest::addColumn<int>("parts");  // ... of so many parts
    QTest::addColumn<bool>("fits");
    QTest::newRow("a full disk") << 0 << 1 << false;
    QTest::newRow("room for half the workbook") << 1 << 2 << false;
    QTest::newRow("room for the workbook once, not for a copy") << 3 << 2 << true;
}

// An export to a disk that fills up says what the system says, as the PDF does, and leaves
// the earlier file as it was and nothing of its own. The workbook the writer made goes into
// place as it is: it needs room for itself once.
void TestGridHelpers::exportToFullDisk()
{
    QFETCH(int, room);
    QFETCH(int, parts);
    QFETCH(bool, fits);
    if (::geteuid() != 0)
        QSKIP("mounting a small file system needs root");
    SmallDisk disk("1m");
    if (!disk.mounted())
        QSKIP("a small file system could not be mounted here");
    QeFlexGrid g;
    randomGrid(g);
    ScriptedBoxes boxes;
    const QString cwd = QDir::currentPath();

    // The size of the workbook, written where there is room.
    QTemporaryDir roomy;
    QDir::setCurrent(roomy.path());
    const QString measured = ExportGridToCSV(&g, QStringLiteral("list.xlsx"), true);
    QDir::setCurrent(cwd);
    QCOMPARE(measured, QStringLiteral("list.xlsx"));
    const qint64 size = QFileInfo(roomy.filePath(QStringLiteral("list.xlsx"))).size();
    QVERIFY(size > 64 * 1024);

    QFile earlier(disk.filePath(QStringLiteral("list.xlsx")));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("the earlier file");
    earlier.close();
    QVERIFY(disk.fillUpTo(QStringLiteral("filler"), size * room / parts));
    QDir::setCurrent(disk.path());
    const QString result = ExportGridToCSV(&g, QStringLiteral("list.xlsx"), true);
    QDir::setCurrent(cwd);

    if (fits) {
        QCOMPARE(result, QStringLiteral("list.xlsx"));
        QCOMPARE(boxes.prompts(), QStringList());
        QCOMPARE(readSheet(disk.filePath(result)).value(QStringLiteral("A1")), QStringLiteral("H0"));
    } else {
        QCOMPARE(result, QString());
        QCOMPARE(boxes.prompts(),
                 QStringList{QStringLiteral("Could not export the list to list.xlsx: No space left on device")});
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("the earlier file"));
    }
    QStringList files = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    files.sort();
    QCOMPARE(files, (QStringList{QStringLiteral("filler"), QStringLiteral("list.xlsx")}));
}

void TestGridHelpers::exportRefusesAnotherUsersLink_data()
{
    QTest::addColumn<int>("mode");       // of the folder exported to
    QTest::addColumn<bool>("theirs");    // the folder is another user's, else root's
    QTest::addColumn<bool>("usersOwn");  // the link is the user's own, moved there by another
                                         // user; else the other user's
    QTest::newRow("a sticky folder every user may write to") << 01777 << false << false;
    QTest::newRow("a setgid folder of a group") << 02775 << true << false;
    QTest::newRow("another user's sticky drop folder") << 01733 << true << false;
    QTest::newRow("another user's drop folder") << 0733 << true << false;
    QTest::newRow("the user's own link in a setgid folder of a group") << 02775 << true << true;
    QTest::newRow("the user's own link in another user's sticky folder every user may write to") << 01777 << true << true;
    QTest::newRow("the user's own link in root's sticky folder every user may write to") << 01777 << false << true;
}

// In a folder others may write in (every user, a group, or another user's drop folder), a list
// exported to the name of a link another user put there (his own, or the user's own moved to
// that name) is refused with the link named, and the file the link leads to, in a private folder
// of the user's, stays as it was.
void TestGridHelpers::exportRefusesAnotherUsersLink()
{
    QFETCH(int, mode);
    QFETCH(bool, theirs);
    QFETCH(bool, usersOwn);
    if (::geteuid() != 0)
        QSKIP("planting another user's link needs root");
    QTemporaryDir base;
    QDir dir(base.path());
    QVERIFY(dir.mkdir(QStringLiteral("shared")) && dir.mkdir(QStringLiteral("private")));
    const QString shared = dir.filePath(QStringLiteral("shared"));
    const QString own = dir.filePath(QStringLiteral("private/books.db"));
    QFile books(own);
    QVERIFY(books.open(QIODevice::WriteOnly));
    books.write("the user's books");
    books.close();
    QVERIFY(::chmod(QFile::encodeName(dir.filePath(QStringLiteral("private"))).constData(), 0700) == 0);
    const QByteArray link = QFile::encodeName(shared + QStringLiteral("/list.xlsx"));
    QVERIFY(::symlink(QFile::encodeName(own).constData(), link.constData()) == 0);
    if (!usersOwn)
        QVERIFY(::lchown(link.constData(), 65534, 65534) == 0);
    if (theirs)
        QVERIFY(::chown(QFile::encodeName(shared).constData(), 65534, 65534) == 0);
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), mode_t(mode)) == 0);

    QeFlexGrid g;
    shape(g, 3, 3);
    ScriptedBoxes boxes;
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(shared);
    const QString result = ExportGridToCSV(&g, QStringLiteral("list.xlsx"), true);
    QDir::setCurrent(cwd);
    QCOMPARE(result, QString());
    QCOMPARE(boxes.prompts(),
             QStringList{QStringLiteral("Could not export the list to list.xlsx: %1/list.xlsx is a link in a folder where "
                                        "others may put or move links; such a link is not followed")
                             .arg(shared)});
    QVERIFY(books.open(QIODevice::ReadOnly));
    QCOMPARE(books.readAll(), QByteArray("the user's books"));
    QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("list.xlsx")});
    QVERIFY(QFileInfo(QFile::decodeName(link)).isSymLink());
}

void TestGridHelpers::exportWithFullWorkFolder_data()
{
    QTest::addColumn<bool>("repeated");  // rows that look alike, else random letters
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("room");       // KiB left on the disk (the random list's sheet takes 449)
    QTest::addColumn<bool>("oneDisk");   // the list goes to the same disk as the working files
    QTest::newRow("a nearly full disk") << false << 1500 << 16 << false;
    QTest::newRow("room for half the cells") << false << 1500 << 224 << false;
    QTest::newRow("room for the cells, not for packing them") << false << 1500 << 640 << false;
    // Whole blocks of the sheet's working file are lost, and what is left still parses.
    QTest::newRow("room for the cells, not for packing them; the sheet parses") << true << 400 << 120 << false;
    QTest::newRow("one disk, room for the cells") << false << 1500 << 640 << true;
}

// The workbook writer keeps its working files in a folder of the export's own under the system's
// temporary folder (TMPDIR), and a disk that fills up there cuts them short without the writer
// noticing. The export reads the workbook back, refuses it with what the system said, and leaves
// the earlier file as it was and nothing of its own, beside the list or in the temporary folder.
void TestGridHelpers::exportWithFullWorkFolder()
{
    QFETCH(bool, repeated);
    QFETCH(int, rows);
    QFETCH(int, room);
    QFETCH(bool, oneDisk);
    if (::geteuid() != 0)
        QSKIP("mounting a small file system needs root");
    SmallDisk disk("1m");
    if (!disk.mounted())
        QSKIP("a small file system could not be mounted here");
    QeFlexGrid g;
    if (repeated)
        repeatedGrid(g, rows);
    else
        randomGrid(g, rows);
    ScriptedBoxes boxes;

    QTemporaryDir roomy;
    const QString target = oneDisk ? disk.path() : roomy.path();
    QFile earlier(QDir(target).filePath(QStringLiteral("list.xlsx")));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("the earlier file");
    earlier.close();
    QVERIFY(disk.fillUpTo(QStringLiteral("filler"), qint64(room) * 1024));
    const QByteArray tmpdir = qgetenv("TMPDIR");
    const bool hadTmpdir = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(disk.path()));
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(target);
    const QString result = ExportGridToCSV(&g, QStringLiteral("list.xlsx"), true);
    QDir::setCurrent(cwd);
    if (hadTmpdir)
        qputenv("TMPDIR", tmpdir);
    else
        qunsetenv("TMPDIR");

    QCOMPARE(result, QString());
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Could not export the list to list.xlsx: the workbook could "
                                                         "not be written whole: No space left on device")});
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("the earlier file"));
    const auto entries = [](const QString &folder) {
        QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    };
    QStringList onDisk{QStringLiteral("filler")};
    if (oneDisk)
        onDisk << QStringLiteral("list.xlsx");
    QCOMPARE(entries(disk.path()), onDisk);
    QCOMPARE(entries(target), oneDisk ? onDisk : QStringList{QStringLiteral("list.xlsx")});
}

void TestGridHelpers::exportEmptyAndHiddenRows_data()
{
    QTest::addColumn<QString>("hidden");   // grid rows hidden
    QTest::addColumn<QString>("blank");    // grid rows with every cell empty
    QTest::addColumn<bool>("fixedCells");
    QTest::newRow("blank rows between") << "" << "2,3,5" << true;
    QTest::newRow("blank hidden rows") << "3,6" << "3,6" << true;
    QTest::newRow("blank hidden last row") << "6" << "6" << false;
    QTest::newRow("blank first rows") << "" << "0,1" << false;
    QTest::newRow("nothing but blank rows") << "4" << "0,1,2,3,4,5,6" << true;
}

// A sound workbook passes its reading back, whatever rows hold nothing: blank rows, hidden rows
// with and without cells, a sheet without a cell.
void TestGridHelpers::exportEmptyAndHiddenRows()
{
    QFETCH(QString, hidden);
    QFETCH(QString, blank);
    QFETCH(bool, fixedCells);
    QeFlexGrid g;
    shape(g, 7, 3);
    for (int r : ints(blank))
        for (int c = 0; c < g.Cols(); ++c)
            g.setTextMatrix(r, c, QString());
    for (int r : ints(hidden))
        g.setRowHidden(r, true);
    QTemporaryDir dir;
    ScriptedBoxes boxes;
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString result = ExportGridToCSV(&g, QStringLiteral("list.xlsx"), fixedCells);
    QDir::setCurrent(cwd);
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(result, QStringLiteral("list.xlsx"));
    const QMap<QString, QString> cells = readSheet(dir.filePath(result));
    const int first = fixedCells ? 0 : g.FixedRows();
    const QString lastColumn = fixedCells ? QStringLiteral("C") : QStringLiteral("B");
    for (int r = first; r < g.Rows(); ++r)
        QCOMPARE(cells.value(lastColumn + QString::number(r - first + 1)), g.TextMatrix(r, 2));
}

void TestGridHelpers::exportWidthsFollowWhatColumnsHold()
{
    // A ledger's columns go into the sheet as wide as what they hold, from a window of any size:
    // the remarks, which give their room to a wide figure in a narrow window, as wide as the
    // longest remark; the party, given more room than its names take, as wide as the longest name;
    // the amounts as wide as their widest figure; the hidden id column hidden.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *g = new QeFlexGrid(&window);
    layout->addWidget(g);
    const QStringList head{QStringLiteral("SN"), QStringLiteral("ID"), QStringLiteral("Party"), QStringLiteral("Remarks"),
                           QStringLiteral("Amount")};
    const QStringList parties{QStringLiteral("Asha Traders"), QStringLiteral("Kaveri Sarees Nashik")};
    const QStringList remarks{QStringLiteral("Goods once sold will not be taken back"), QStringLiteral("cheque")};
    g->setCols(5);
    g->setRows(3);
    for (int c = 0; c < 5; ++c)
        g->setTextMatrix(0, c, head[c]);
    g->setColHidden(1, true);
    g->setColWidth(2, 4500);
    g->setColWidth(3, 1500);
    g->setColGivesRoom(3, true);
    g->setColFormat(4, QStringLiteral("##,##,###.00"));
    for (int r = 1; r <= 2; ++r) {
        g->setTextMatrix(r, 0, QString::number(r));
        g->setTextMatrix(r, 1, QString::number(900 + r));
        g->setTextMatrix(r, 2, parties[r - 1]);
        g->setTextMatrix(r, 3, remarks[r - 1]);
    }
    g->setTextMatrix(1, 4, QStringLiteral("99999999999.49"));
    g->setTextMatrix(2, 4, QStringLiteral("12.5"));

    QTemporaryDir dir;
    ScriptedBoxes boxes;
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const auto back = qScopeGuard([&] { QDir::setCurrent(cwd); });
    auto exported = [&](const QString &name) {
        const QString result = ExportGridToCSV(g, name, true);
        return result == name ? readColumnWidths(dir.filePath(name)) : QList<double>();
    };
    window.resize(vb::TwipsToPixels(16000), 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(g->ColWidth(3), 1500);
    const QList<double> wide = exported(QStringLiteral("wide.xlsx"));
    window.resize(vb::TwipsToPixels(6000), 200);
    QTRY_VERIFY(g->ColWidth(3) < 1500);
    const QList<double> narrow = exported(QStringLiteral("narrow.xlsx"));
    QCOMPARE(boxes.prompts(), QStringList());
    QCOMPARE(narrow.size(), 5);
    QCOMPARE(narrow, wide);

    // A sheet's character is 7 pixels wide; a column holds a text of n pixels from n / 7 on.
    const QFontMetrics fm(g->font());
    auto chars = [&](const QStringList &texts) {
        int px = 0;
        for (const QString &t : texts)
            px = std::max(px, fm.horizontalAdvance(t));
        return px / 7.0;
    };
    QVERIFY(narrow[1] < 0);
    QVERIFY2(narrow[2] >= chars(parties) && narrow[2] < 4500 / 15 / 7.0, qPrintable(QString::number(narrow[2])));
    QVERIFY2(narrow[3] >= chars(remarks) && narrow[3] < chars(remarks) + 4, qPrintable(QString::number(narrow[3])));
    QVERIFY2(narrow[4] >= chars({QStringLiteral("99,99,99,99,999.49")}), qPrintable(QString::number(narrow[4])));
}

void TestGridHelpers::exportKeepsFoldedRowsOutOfSight()
{
    // Rows folded under a collapsed outline node go into the sheet out of sight, as the grid
    // shows them; a hidden row likewise. Their figures and words count in their columns' widths
    // as the shown rows' do: a reader who shows them again meets them whole, never "####".
    QeFlexGrid g;
    g.setCols(2);
    g.setRows(6);
    g.setTextMatrix(0, 0, QStringLiteral("Party"));
    g.setTextMatrix(0, 1, QStringLiteral("Amount"));
    g.setColFormat(1, QStringLiteral("##,##,###.00"));
    g.setSubtotalPosition(QeFlexGrid::flexSTAbove);
    g.setIsSubtotal(1, true);
    g.setRowOutlineLevel(1, 1);
    g.setTextMatrix(1, 0, QStringLiteral("Sundry Debtors"));
    g.setTextMatrix(2, 0, QStringLiteral("Asha Traders"));
    g.setTextMatrix(2, 1, QStringLiteral("98765432101.25"));
    g.setIsSubtotal(3, true);
    g.setRowOutlineLevel(3, 1);
    g.setTextMatrix(3, 0, QStringLiteral("Cash"));
    g.setTextMatrix(3, 1, QStringLiteral("1234.5"));
    g.setTextMatrix(4, 0, QStringLiteral("Cash Book"));
    g.setTextMatrix(4, 1, QStringLiteral("1234.5"));
    g.setTextMatrix(5, 0, QStringLiteral("Hidden Ledger of the Sundry Creditors"));
    g.setTextMatrix(5, 1, QStringLiteral("87654321012.75"));
    g.setRowHidden(5, true);
    g.setIsCollapsed(1, QeFlexGrid::flexOutlineCollapsed);

    QTemporaryDir dir;
    ScriptedBoxes boxes;
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const auto back = qScopeGuard([&] { QDir::setCurrent(cwd); });
    const QString name = QStringLiteral("folded.xlsx");
    QCOMPARE(ExportGridToCSV(&g, name, true), name);
    QCOMPARE(boxes.prompts(), QStringList());
    // Sheet rows count from 1: grid row 2 (folded) and row 5 (hidden).
    QCOMPARE(readHiddenRows(dir.filePath(name)), (QList<int>{3, 6}));
    const QList<double> widths = readColumnWidths(dir.filePath(name));
    QCOMPARE(widths.size(), 2);
    // A sheet's character is 7 pixels wide.
    const QFontMetrics fm(g.font());
    QVERIFY2(widths[0] >= fm.horizontalAdvance(g.TextMatrix(5, 0)) / 7.0, qPrintable(QString::number(widths[0])));
    QVERIFY2(widths[1] >= fm.horizontalAdvance(QStringLiteral("98,76,54,32,101.25")) / 7.0,
             qPrintable(QString::number(widths[1])));
}

void TestGridHelpers::print()
{
    QeFlexGrid g;
    shape(g, 3, 3);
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
        const GridPrintOpener printOpener([&](QeFlexGrid *grid, const QString &heading, int orientation, int, int) {
            seen = {heading, orientation, grid->BackColor(), grid->GridColor(), grid->ForeColorFixed(),
                    grid->BorderStyle(), grid->FocusRect()};
        });
        const int border = g.BorderStyle();
        const int focus = g.FocusRect();
        PrintGrid(&g, QStringLiteral("&List Of Sales"), 330, 1, true, 0, 0);
        QCOMPARE(seen.heading, QStringLiteral("&List Of Sales"));
        QCOMPARE(seen.orientation, 1);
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
        QCOMPARE(seen.back, 0x00C0FFFFu);
        QCOMPARE(seen.grid, 0x00808080u);
    }
    // Once it goes, the table opens the window again.
    QCOMPARE(modalOpenedBy([&] { PrintGrid(&g, QStringLiteral("x"), 330, 0, true, 0, 0); }), QStringLiteral("frmPrint_Grid"));
}

QTEST_MAIN(TestGridHelpers)
#include "tst_gridhelpers.moc"
