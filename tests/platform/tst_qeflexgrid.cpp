// The grid control: cells and fixed rows, row data and keys, hidden rows and columns, lists
// that keep ids, check boxes, edit events, type-to-search, header sorting, sum rows,
// Redraw off, row insertion and removal, scroll bars that follow the cells shown, fixed columns
// that stand still while the rest scrolls, an open edit finished before its window acts, figure
// columns as wide as the figures their shown rows hold, and rows kept fitted to their texts.
#include "platform/QeAppStyle.h"
#include "platform/QeFigure.h"
#include "platform/QeText.h"
#include "platform/QeWindowActs.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"

#include "Deferred.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QShortcut>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A grid with a header row, a serial column and `rows` data rows of `cols` columns.
void shape(QeFlexGrid &g, int rows, int cols)
{
    g.setRedraw(false);
    g.Clear();
    g.setCols(1);
    g.setRows(1);
    g.setCols(cols);
    g.setRows(rows + 1);
    g.setRedraw(true);
}

void fillColumn(QeFlexGrid &g, int col, const QStringList &values)
{
    for (int i = 0; i < values.size(); ++i)
        g.setTextMatrix(i + 1, col, values[i]);
}

QStringList column(QeFlexGrid &g, int col)
{
    QStringList out;
    for (int r = g.FixedRows(); r < g.Rows(); ++r)
        out << g.TextMatrix(r, col);
    return out;
}

// Grid rows the body of the view shows, in order.
QList<int> shownRows(QeFlexGrid &g)
{
    g.Refresh();
    QList<int> out;
    QAbstractItemModel *m = g.model();
    for (int vr = 0; vr < m->rowCount(); ++vr)
        out << m->data(m->index(vr, 0), Qt::DisplayRole).toString().toInt();
    return out;
}

// The editor the grid has open (closed ones linger hidden until their deferred delete).
template <typename T>
T *openEditor(QeFlexGrid &g)
{
    const auto all = g.findChildren<T *>();
    for (T *w : all)
        if (w->isVisible())
            return w;
    return nullptr;
}

void numberRows(QeFlexGrid &g)
{
    for (int r = g.FixedRows(); r < g.Rows(); ++r)
        g.setTextMatrix(r, 0, QString::number(r));
}

// Fills a grid wider than its window the way the list windows do: Redraw off, rows and
// columns set afresh, the cursor put on row 1 column 2, columns sized, Redraw on.
void fillWide(QeFlexGrid &g, int rows)
{
    g.setRedraw(false);
    g.setRows(1);
    g.setCols(1);
    g.Clear();
    g.setCols(16);
    g.setRows(rows + 1);
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c < 16; ++c)
            g.setTextMatrix(r, c, r == 0 ? QStringLiteral("Column %1").arg(c) : QStringLiteral("cell %1.%2 text").arg(r).arg(c));
    g.setColHidden(5, true);
    g.setRow(1);
    g.setCol(2);
    g.AutoSize(0, 15);
    g.setRedraw(true);
}

// A window of 420 x 240 holding one grid filled wide before it shows, as the reports are.
struct WideGridWindow {
    QWidget window;
    QeFlexGrid *g;
    explicit WideGridWindow(int rows)
    {
        auto *layout = new QVBoxLayout(&window);
        g = new QeFlexGrid(&window);
        layout->addWidget(g);
        window.resize(420, 240);
        fillWide(*g, rows);
    }
    // Shows the window and puts the focus in the grid; false when it never showed.
    bool show()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        g->setFocus();
        return true;
    }
};

// The place of one part of a scroll bar (handle, arrows), as the style lays it out.
QRect scrollBarPart(QScrollBar *bar, QStyle::SubControl part)
{
    QStyleOptionSlider o;
    o.initFrom(bar);
    o.subControls = QStyle::SC_All;
    o.orientation = bar->orientation();
    o.minimum = bar->minimum();
    o.maximum = bar->maximum();
    o.sliderPosition = bar->sliderPosition();
    o.sliderValue = bar->value();
    o.singleStep = bar->singleStep();
    o.pageStep = bar->pageStep();
    o.upsideDown = false;
    if (bar->orientation() == Qt::Horizontal)
        o.state |= QStyle::State_Horizontal;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &o, part, bar);
}

// Where the fixed columns end at the view's left edge, when they stand there (they leave the
// view room beside them).
int fixedEdge(QeFlexGrid &g)
{
    int edge = 0;
    for (int c = 0; c < g.FixedCols(); ++c)
        edge += g.ColHidden(c) ? 0 : g.horizontalHeader()->sectionSize(c);
    return edge < g.viewport()->width() ? edge : 0;
}

// The texts of the shown rows (or of the rows in sight) their cells are too short for, as the
// view draws a cell's text: in the cell less the style's margin either side, wrapped when the
// grid wraps. Empty when none.
QString rowsShortOfTheirTexts(QeFlexGrid &g, bool inSightOnly = false)
{
    g.Refresh();
    const int margin = g.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &g) + 1;
    QStringList short_;
    QAbstractItemModel *m = g.model();
    int first = 0, last = m->rowCount() - 1;
    if (inSightOnly) {
        first = std::max(g.rowAt(0), 0);
        if (const int bottom = g.rowAt(g.viewport()->height() - 1); bottom >= 0)
            last = bottom;
    }
    for (int vr = first; vr <= last; ++vr) {
        for (int c = 0; c < g.Cols(); ++c) {
            const QRect cell = g.visualRect(m->index(vr, c));
            const QString text = m->data(m->index(vr, c), Qt::DisplayRole).toString();
            if (g.ColHidden(c) || cell.isEmpty() || text.isEmpty())
                continue;
            const QFontMetrics fm(g.font());
            const int need = fm.boundingRect(QRect(0, 0, cell.width() - 2 * margin, 1000000),
                                             g.WordWrap() ? Qt::TextWordWrap : 0, text).height();
            if (need > cell.height())
                short_ << QStringLiteral("\"%1\" needs %2 px, has %3").arg(text).arg(need).arg(cell.height());
        }
    }
    return short_.join(QStringLiteral("; "));
}

// The scroll bars and the cells on the screen tell the same story: the bars' ranges fit what
// there is to show, the column at the left edge is where the horizontal bar says, the top row
// is the vertical bar's, and (after a move of the cursor) the current cell is in view.
void checkScrollAgrees(QeFlexGrid &g, const char *step, bool cursorMoved = true)
{
    g.Refresh();
    QCoreApplication::processEvents();
    QScrollBar *h = g.horizontalScrollBar();
    QScrollBar *v = g.verticalScrollBar();
    QHeaderView *header = g.horizontalHeader();
    const QString where = QString::fromLatin1(step);
    QVERIFY2(h->maximum() == std::max(0, header->length() - g.viewport()->width()), qPrintable(where));
    QVERIFY2(header->offset() == h->value(), qPrintable(where));
    const int left = g.columnAt(0);
    QVERIFY2(left >= 0, qPrintable(where));
    QVERIFY2(g.columnViewportPosition(left) == header->sectionPosition(left) - h->value(), qPrintable(where));
    if (v->value() < v->maximum())
        QVERIFY2(g.rowAt(0) == v->value(), qPrintable(where));
    if (!cursorMoved)
        return;
    const QRect cell = g.visualRect(g.currentIndex());
    QVERIFY2(g.viewport()->rect().contains(cell), qPrintable(where + QStringLiteral(": current cell out of view")));
    // ...and clear of the fixed columns, which stand at the view's left edge.
    const int edge = fixedEdge(g);
    QVERIFY2(g.Col() < g.FixedCols() || cell.left() >= edge,
             qPrintable(where + QStringLiteral(": current cell at %1, under the fixed columns to %2").arg(cell.left()).arg(edge)));
}

void dragScrollHandle(QScrollBar *bar, int dx)
{
    const QPoint from = scrollBarPart(bar, QStyle::SC_ScrollBarSlider).center();
    QTest::mousePress(bar, Qt::LeftButton, {}, from);
    QTest::mouseMove(bar, from + QPoint(dx / 2, 0));
    QTest::mouseMove(bar, from + QPoint(dx, 0));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, from + QPoint(dx, 0));
}

} // namespace

class TestQeFlexGrid : public QObject {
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
    void listCellsKeepIds();
    void listEditorCommitsTheId();
    void checkBoxes();
    void editRefusal_data();
    void editRefusal();
    void editHandlersMayChangeTextAndMove();
    void typingEditsTheCell();
    void editorKeepsWholeCharacters_data();
    void editorKeepsWholeCharacters();
    void keyDownCanSwallowKeys();
    void windowActsAfterTheOpenEdit_data();
    void windowActsAfterTheOpenEdit();
    void autoSearch_data();
    void autoSearch();
    void headerSortIsNumericAware_data();
    void headerSortIsNumericAware();
    void headerClickSortsAndToggles();
    void sortUsingColSort();
    void subtotalGrandTotal();
    void subtotalGroupsAndOutline();
    void aggregateSkipsSumRows();
    void redrawOffBatches();
    void aFilledListDrawsOnce();
    void textsTakenWithTheirPool();
    void addItemAndRemoveItem();
    void clearKeepsShape();
    void columnMoveCarriesCells();
    void rowColChangeEvents();
    void clickEditingFollowsBeforeEdit();
    void cellButton();
    void headerMouseDownCanBeRefused();
    void focusEventsIgnoreTheEditor();
    void scrollBarsFollowTheCells();
    void handleReadsWhereTheViewIs();
    void homeShowsTheLeftEdge_data();
    void homeShowsTheLeftEdge();
    void columnsFollowTheBarAfterAChange_data();
    void columnsFollowTheBarAfterAChange();
    void keyCodes_data();
    void keyCodes();
    void figureColumnsAreMadeSo_data();
    void figureColumnsAreMadeSo();
    void figureColumnGrows();
    void figureColumnGivesRoomBack_data();
    void figureColumnGivesRoomBack();
    void userWidthOfAFigureColumn_data();
    void userWidthOfAFigureColumn();
    void wordColumnGivesRoom();
    void figureEditorShowsTheWholeFigure();
    void figureWidthKeptOverManyRows();
    void foldedRowsCountForNothing_data();
    void foldedRowsCountForNothing();
    void fixedColumnsStandStill_data();
    void fixedColumnsStandStill();
    void editorClearOfTheFixedColumns();
    void editorFollowsItsCell_data();
    void editorFollowsItsCell();
    void currentCellComesClearOfTheFixedColumns_data();
    void currentCellComesClearOfTheFixedColumns();
    void fittedRowsFollowTheirColumns_data();
    void fittedRowsFollowTheirColumns();
    void rowsFittedAsTheyComeIntoSight_data();
    void rowsFittedAsTheyComeIntoSight();
    void plainTextFitsWithItsMargin_data();
    void plainTextFitsWithItsMargin();
    void aGlyphOfAnotherFontFitsItsLine_data();
    void aGlyphOfAnotherFontFitsItsLine();
    void rowHeightKeptForItsFit_data();
    void rowHeightKeptForItsFit();
    void endOfAFittedListStartsWithAWholeRow_data();
    void endOfAFittedListStartsWithAWholeRow();
    void topRowKeptThroughAFontChange_data();
    void topRowKeptThroughAFontChange();
    void heightSetFitsTheRowsNotSeen();
    void leastHeightLoweredFitsTheRowsAgain();
    void heightKeptGoesWithWhatTheRowDraws_data();
    void heightKeptGoesWithWhatTheRowDraws();
    void autoSizeFollowsTheWidestDrawnText_data();
    void autoSizeFollowsTheWidestDrawnText();
    void autoSizeOfManyCodesAlike();
    void autoSizeHoldsTheWidestOfEveryKind_data();
    void autoSizeHoldsTheWidestOfEveryKind();
};

// ---- cells -----------------------------------------------------------------------------------

void TestQeFlexGrid::cellTexts_data()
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

void TestQeFlexGrid::cellTexts()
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

void TestQeFlexGrid::shapeAndFixedRows()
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

void TestQeFlexGrid::formatString()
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

void TestQeFlexGrid::rowDataAndColumnKeys()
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

void TestQeFlexGrid::hiddenRowsAndColumns()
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

void TestQeFlexGrid::valueMatrix_data()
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

void TestQeFlexGrid::valueMatrix()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QeFlexGrid g;
    shape(g, 1, 2);
    g.setTextMatrix(1, 1, text);
    QCOMPARE(g.ValueMatrix(1, 1), value);
}

void TestQeFlexGrid::displayFormatsAndLooks()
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

// ---- lists and check boxes ----------------------------------------------------------------------

void TestQeFlexGrid::listCellsKeepIds()
{
    QeFlexGrid g;
    shape(g, 3, 5);
    g.setColComboList(3, QStringLiteral("#1;Dr|#2;Cr"));
    g.setEditable(QeFlexGrid::flexEDKbdMouse);
    g.setTextMatrix(1, 3, QStringLiteral("2"));
    QCOMPARE(g.TextDisplay(1, 3), QStringLiteral("Cr"));
    QCOMPARE(g.ValueMatrix(1, 3), 2.0);

    // Choosing an item by its text or by its id keeps the id.
    QVERIFY(g.EditCellText(2, 3, QStringLiteral("Dr")));
    QCOMPARE(g.TextMatrix(2, 3), QStringLiteral("1"));
    QCOMPARE(g.TextDisplay(2, 3), QStringLiteral("Dr"));
    QVERIFY(g.EditCellText(3, 3, QStringLiteral("2")));
    QCOMPARE(g.TextMatrix(3, 3), QStringLiteral("2"));
    // An id the list does not hold shows as it is.
    g.setTextMatrix(3, 3, QStringLiteral("9"));
    QCOMPARE(g.TextDisplay(3, 3), QStringLiteral("9"));

    // A list without ids keeps the text; ComboList set in BeforeEdit serves that edit.
    g.setColComboList(4, QStringLiteral("Sales|Purchase"));
    QVERIFY(g.EditCellText(1, 4, QStringLiteral("Purchase")));
    QCOMPARE(g.TextMatrix(1, 4), QStringLiteral("Purchase"));
    int count = -1;
    QString firstId;
    connect(&g, &QeFlexGrid::BeforeEdit, &g, [&g](int, int col, bool *) {
        if (col == 2)
            g.setComboList(QStringLiteral("#11;Cash|#12;Bank"));
        else
            g.setComboList(QString());
    });
    connect(&g, &QeFlexGrid::StartEdit, &g, [&](int, int, bool *) {
        count = g.ComboCount();
        firstId = g.ComboData(0);
    });
    QVERIFY(g.EditCellText(1, 2, QStringLiteral("Bank")));
    QCOMPARE(count, 2);
    QCOMPARE(firstId, QStringLiteral("11"));
    QCOMPARE(g.TextMatrix(1, 2), QStringLiteral("12"));
}

void TestQeFlexGrid::listEditorCommitsTheId()
{
    QeFlexGrid g;
    g.resize(600, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    shape(g, 2, 4);
    g.setColComboList(3, QStringLiteral("#1;Dr|#2;Cr"));
    g.setEditable(QeFlexGrid::flexEDKbd);
    QSignalSpy after(&g, &QeFlexGrid::AfterEdit);
    g.Select(1, 3);
    g.EditCell();
    QVERIFY(g.IsEditing());
    auto *combo = openEditor<QComboBox>(g);
    QVERIFY(combo);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(1), QStringLiteral("Cr"));
    combo->setCurrentIndex(1);
    QCOMPARE(g.EditText(), QStringLiteral("2"));
    QTest::keyClick(combo, Qt::Key_Return);
    QVERIFY(!g.IsEditing());
    QCOMPARE(after.count(), 1);
    QCOMPARE(after.at(0).at(0).toInt(), 1);
    QCOMPARE(after.at(0).at(1).toInt(), 3);
    QCOMPARE(g.TextMatrix(1, 3), QStringLiteral("2"));
    QCOMPARE(g.TextDisplay(1, 3), QStringLiteral("Cr"));
}

void TestQeFlexGrid::checkBoxes()
{
    QeFlexGrid g;
    g.resize(600, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    shape(g, 3, 4);
    g.setColDataType(2, QeFlexGrid::flexDTBoolean);
    g.setTextMatrix(1, 2, QStringLiteral("-1"));
    g.setTextMatrix(2, 2, QStringLiteral("0"));
    QCOMPARE(g.CellCheckedAt(1, 2), int(QeFlexGrid::flexChecked));
    QCOMPARE(g.CellCheckedAt(2, 2), int(QeFlexGrid::flexUnchecked));
    QCOMPARE(g.CellCheckedAt(3, 2), int(QeFlexGrid::flexUnchecked));   // empty: not ticked
    QCOMPARE(g.TextDisplay(1, 2), QString());                          // shown as a box only
    QCOMPARE(g.CellCheckedAt(0, 2), int(QeFlexGrid::flexNoCheckbox));  // the header is text

    // A tick goes through the edit events, and a refusal leaves the box as it was.
    QSignalSpy after(&g, &QeFlexGrid::AfterEdit);
    QVERIFY(g.ToggleCheck(2, 2));
    QCOMPARE(g.TextMatrix(2, 2), QStringLiteral("-1"));
    QVERIFY(g.ToggleCheck(2, 2));
    QCOMPARE(g.TextMatrix(2, 2), QStringLiteral("0"));
    QCOMPARE(after.count(), 2);
    bool refuse = true;
    connect(&g, &QeFlexGrid::BeforeEdit, &g, [&refuse](int, int, bool *cancel) { *cancel = refuse; });
    QVERIFY(!g.ToggleCheck(1, 2));
    QCOMPARE(g.TextMatrix(1, 2), QStringLiteral("-1"));
    refuse = false;

    // The space bar and a click tick the current box when the grid is editable.
    g.setEditable(QeFlexGrid::flexEDKbdMouse);
    g.Select(3, 2);
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_Space);
    QCOMPARE(g.TextMatrix(3, 2), QStringLiteral("-1"));
    g.Refresh();
    const QModelIndex idx = g.model()->index(0, 2);   // grid row 1
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(idx).center());
    QCOMPARE(g.Row(), 1);
    QCOMPARE(g.TextMatrix(1, 2), QStringLiteral("0"));

    // Any cell can carry a box of its own beside its text.
    g.setTextMatrix(1, 3, QStringLiteral("Sel"));
    g.setCellCheckedAt(1, 3, QeFlexGrid::flexUnchecked);
    QVERIFY(g.ToggleCheck(1, 3));
    QCOMPARE(g.CellCheckedAt(1, 3), int(QeFlexGrid::flexChecked));
    QCOMPARE(g.TextMatrix(1, 3), QStringLiteral("Sel"));
    QCOMPARE(g.look(1, 3).checked, int(QeFlexGrid::flexChecked));
}

// ---- edit events ---------------------------------------------------------------------------------

void TestQeFlexGrid::editRefusal_data()
{
    QTest::addColumn<QString>("refuseIn");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("nobody refuses") << QString() << true << QStringList{"Before", "Start", "Validate", "After"};
    QTest::newRow("BeforeEdit refuses") << "Before" << false << QStringList{"Before"};
    QTest::newRow("StartEdit refuses") << "Start" << false << QStringList{"Before", "Start"};
    QTest::newRow("ValidateEdit refuses") << "Validate" << false << QStringList{"Before", "Start", "Validate"};
}

void TestQeFlexGrid::editRefusal()
{
    QFETCH(QString, refuseIn);
    QFETCH(bool, stored);
    QFETCH(QStringList, events);
    QeFlexGrid g;
    shape(g, 2, 3);
    g.setEditable(QeFlexGrid::flexEDKbdMouse);
    g.setTextMatrix(1, 2, QStringLiteral("old"));
    QStringList seen;
    auto record = [&](const QString &name, int row, int col, bool *cancel) {
        QCOMPARE(row, 1);
        QCOMPARE(col, 2);
        seen << name;
        if (cancel && name == refuseIn)
            *cancel = true;
    };
    connect(&g, &QeFlexGrid::BeforeEdit, &g, [&](int r, int c, bool *x) { record("Before", r, c, x); });
    connect(&g, &QeFlexGrid::StartEdit, &g, [&](int r, int c, bool *x) { record("Start", r, c, x); });
    connect(&g, &QeFlexGrid::ValidateEdit, &g, [&](int r, int c, bool *x) {
        QCOMPARE(g.EditText(), QStringLiteral("new"));
        QCOMPARE(g.TextMatrix(1, 2), QStringLiteral("old"));   // not stored before validation
        record("Validate", r, c, x);
    });
    connect(&g, &QeFlexGrid::AfterEdit, &g, [&](int r, int c) {
        QCOMPARE(g.TextMatrix(1, 2), QStringLiteral("new"));   // stored before AfterEdit
        record("After", r, c, nullptr);
    });
    QCOMPARE(g.EditCellText(1, 2, QStringLiteral("new")), stored);
    QCOMPARE(seen, events);
    QCOMPARE(g.TextMatrix(1, 2), stored ? QStringLiteral("new") : QStringLiteral("old"));
    QVERIFY(!g.IsEditing());
}

void TestQeFlexGrid::editHandlersMayChangeTextAndMove()
{
    QeFlexGrid g;
    shape(g, 2, 4);
    g.setEditable(QeFlexGrid::flexEDKbdMouse);
    // ValidateEdit may rewrite the text; AfterEdit may move the cursor and append a row,
    // as the entry windows do after the last column.
    connect(&g, &QeFlexGrid::ValidateEdit, &g, [&g](int, int, bool *) { g.setEditText(g.EditText().trimmed()); });
    connect(&g, &QeFlexGrid::AfterEdit, &g, [&g](int row, int col) {
        if (col == 3 && row == g.Rows() - 1) {
            g.AddItem(QString());
            g.setRow(row + 1);
            g.setCol(1);
        }
    });
    QVERIFY(g.EditCellText(2, 3, QStringLiteral("  18 ")));
    QCOMPARE(g.TextMatrix(2, 3), QStringLiteral("18"));
    QCOMPARE(g.Rows(), 4);
    QCOMPARE(g.Row(), 3);
    QCOMPARE(g.Col(), 1);
    // Fixed cells and cells outside the grid never edit.
    QVERIFY(!g.EditCellText(0, 2, QStringLiteral("x")));
    QVERIFY(!g.EditCellText(1, 0, QStringLiteral("x")));
    QVERIFY(!g.EditCellText(9, 1, QStringLiteral("x")));
}

// The editor's length limit counts UTF-16 units; where it falls inside a character as a reader
// sees it (an emoji, a flag, a letter with its vowel sign or mark) the character goes whole,
// never part of it, whether the cell held a longer text, keys were typed or a text was pasted.
void TestQeFlexGrid::editorKeepsWholeCharacters_data()
{
    const QString smile = QString::fromUcs4(U"\U0001F600");
    const QString flag = QString::fromUcs4(U"\U0001F1EE\U0001F1F3");
    const QString thumb = QString::fromUcs4(U"\U0001F44D\U0001F3FD");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QStringList>("keys");   // each the text of one key, as a keyboard or an emoji picker sends it
    QTest::addColumn<QString>("pasted");     // then pasted with Ctrl+V
    QTest::addColumn<QString>("stored");
    const QStringList abcd = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    QTest::newRow("emoji typed across the limit") << QString() << abcd + QStringList{smile} << QString() << QStringLiteral("abcd");
    QTest::newRow("emoji typed within the limit") << QString() << abcd.mid(0, 3) + QStringList{smile} << QString()
                                                  << QStringLiteral("abc") + smile;
    QTest::newRow("flag typed across the limit") << QString() << abcd.mid(0, 3) + QStringList{flag} << QString() << QStringLiteral("abc");
    QTest::newRow("skin tone that does not fit refused") << QString() << abcd.mid(0, 3) + QStringList{thumb.left(2), thumb.mid(2)}
                                                         << QString() << QStringLiteral("abc") + thumb.left(2);
    QTest::newRow("vowel sign that does not fit refused") << QString() << abcd + QStringList{QStringLiteral("क"), QStringLiteral("ि")}
                                                          << QString() << QStringLiteral("abcdक");
    QTest::newRow("combining acute that does not fit refused") << QStringLiteral("abcd") << QStringList{QStringLiteral("e"), QStringLiteral("\u0301")}
                                                               << QString() << QStringLiteral("abcde");
    QTest::newRow("flag pasted across the limit") << QString() << QStringList() << QStringLiteral("ab") + flag << QStringLiteral("ab");
    QTest::newRow("Devanagari pasted across the limit") << QStringLiteral("ab") << QStringList() << QStringLiteral("नमस्ते")
                                                        << QStringLiteral("abनम");
    QTest::newRow("letter with its mark pasted into the last place") << QStringLiteral("abcd") << QStringList() << QStringLiteral("e\u0301")
                                                                     << QStringLiteral("abcd");
    QTest::newRow("longer cell opened: cut inside the emoji") << QStringLiteral("abcd") + smile + QStringLiteral("e") << QStringList()
                                                            << QString() << QStringLiteral("abcd");
    QTest::newRow("longer cell opened: cut before a vowel sign") << QStringLiteral("abcdकि") << QStringList() << QString()
                                                                 << QStringLiteral("abcd");
}

void TestQeFlexGrid::editorKeepsWholeCharacters()
{
    QFETCH(QString, cell);
    QFETCH(QStringList, keys);
    QFETCH(QString, pasted);
    QFETCH(QString, stored);
    QeFlexGrid g;
    g.resize(600, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    shape(g, 3, 3);
    g.setTextMatrix(1, 2, cell);
    g.setEditable(QeFlexGrid::flexEDKbd);
    g.setEditMaxLength(5);
    g.Select(1, 2);
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_F2);
    auto *line = openEditor<QLineEdit>(g);
    QVERIFY(line);
    line->deselect();
    line->end(false);
    for (const QString &key : keys) { QTest::sendKeyEvent(QTest::Click, line, Qt::Key_unknown, key, Qt::NoModifier); }
    if (!pasted.isEmpty()) {
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
    }
    QVERIFY(!QeText::HasLoneSurrogate(line->text()));
    QTest::keyClick(line, Qt::Key_Return);
    QVERIFY(!g.IsEditing());
    QCOMPARE(g.TextMatrix(1, 2), stored);
}

void TestQeFlexGrid::typingEditsTheCell()
{
    QeFlexGrid g;
    g.resize(600, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    shape(g, 3, 3);
    g.setTextMatrix(1, 2, QStringLiteral("5"));
    QSignalSpy after(&g, &QeFlexGrid::AfterEdit);
    QSignalSpy changes(&g, &QeFlexGrid::ChangeEdit);

    // Not editable: typing starts nothing.
    g.Select(1, 2);
    g.setFocus();
    QTest::keyClicks(&g, QStringLiteral("7"));
    QVERIFY(!g.IsEditing());
    QCOMPARE(g.TextMatrix(1, 2), QStringLiteral("5"));

    g.setEditable(QeFlexGrid::flexEDKbd);
    QTest::keyClick(&g, Qt::Key_1);
    QVERIFY(g.IsEditing());
    auto *line = openEditor<QLineEdit>(g);
    QVERIFY(line);
    QCOMPARE(line->text(), QStringLiteral("1"));   // the key replaces the old text
    QTest::keyClicks(line, QStringLiteral("2.5"));
    QVERIFY(changes.count() >= 3);
    QTest::keyClick(line, Qt::Key_Return);
    QVERIFY(!g.IsEditing());
    QCOMPARE(g.TextMatrix(1, 2), QStringLiteral("12.5"));
    QCOMPARE(after.count(), 1);

    // Esc drops the edit without AfterEdit.
    QTest::keyClick(&g, Qt::Key_F2);
    QVERIFY(g.IsEditing());
    line = openEditor<QLineEdit>(g);
    QVERIFY(line);
    QCOMPARE(line->text(), QStringLiteral("12.5"));
    line->setText(QStringLiteral("99"));
    QTest::keyClick(line, Qt::Key_Escape);
    QVERIFY(!g.IsEditing());
    QCOMPARE(g.TextMatrix(1, 2), QStringLiteral("12.5"));
    QCOMPARE(after.count(), 1);

    // A ValidateEdit refusal keeps the editor open with what was typed.
    bool refuse = true;
    connect(&g, &QeFlexGrid::ValidateEdit, &g, [&refuse](int, int, bool *cancel) { *cancel = refuse; });
    QTest::keyClick(&g, Qt::Key_3);
    line = openEditor<QLineEdit>(g);
    QVERIFY(line);
    QTest::keyClick(line, Qt::Key_Return);
    QVERIFY(g.IsEditing());
    refuse = false;
    QTest::keyClick(line, Qt::Key_Return);
    QVERIFY(!g.IsEditing());
    QCOMPARE(g.TextMatrix(1, 2), QStringLiteral("3"));
}

void TestQeFlexGrid::windowActsAfterTheOpenEdit_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<bool>("refuse");      // the cell refuses the typed text
    QTest::addColumn<QString>("cell");     // the cell afterwards (it held 5, 9 was typed)
    QTest::addColumn<bool>("acted");

    for (const char *trigger : {"button key", "button click", "shortcut", "action key"}) {
        QTest::addRow("%s", trigger) << QString::fromLatin1(trigger) << false << "9" << true;
        QTest::addRow("%s, refused", trigger) << QString::fromLatin1(trigger) << true << "5" << false;
    }
    // Closing drops the edit and is never held up by it.
    QTest::newRow("close click, refused") << "close click" << true << "5" << true;
    QTest::newRow("close key") << "close key" << false << "5" << true;
}

void TestQeFlexGrid::windowActsAfterTheOpenEdit()
{
    QFETCH(QString, trigger);
    QFETCH(bool, refuse);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *g = new QeFlexGrid(&window);
    auto *go = new QPushButton(QStringLiteral("&Go"), &window);
    auto *close = new QPushButton(QStringLiteral("&Quit"), &window);
    QeWindowActs::SetButtonKind(close, QeWindowActs::ButtonKind::DropsTyping);
    layout->addWidget(g);
    layout->addWidget(go);
    layout->addWidget(close);
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F8), &window);
    auto *action = new QAction(&window);
    action->setShortcut(QKeySequence(Qt::Key_F9));
    window.addAction(action);
    // What the window's handlers see of the cell when they act.
    QStringList seen;
    const auto act = [&] { seen << g->TextMatrix(1, 2) + (g->IsEditing() ? QStringLiteral(" (editing)") : QString()); };
    connect(go, &QPushButton::clicked, &window, act);
    connect(close, &QPushButton::clicked, &window, act);
    connect(shortcut, &QShortcut::activated, &window, act);
    connect(action, &QAction::triggered, &window, act);
    int refusals = 0;
    connect(g, &QeFlexGrid::ValidateEdit, g, [&](int, int, bool *cancel) {
        if (refuse) {
            ++refusals;
            *cancel = true;
        }
    });
    window.resize(600, 400);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    shape(*g, 3, 3);
    g->setTextMatrix(1, 2, QStringLiteral("5"));
    g->setEditable(QeFlexGrid::flexEDKbdMouse);
    g->Select(1, 2);
    g->setFocus();
    typeText(QStringLiteral("9"));
    auto *line = openEditor<QLineEdit>(*g);
    QVERIFY(line);

    if (trigger == QLatin1String("button key")) { pressMnemonic(go); }
    else if (trigger == QLatin1String("button click")) { clickThroughWindow(go); }
    else if (trigger == QLatin1String("shortcut")) { QTest::keyClick(line, Qt::Key_F8); }
    else if (trigger == QLatin1String("action key")) { QTest::keyClick(line, Qt::Key_F9); }
    else if (trigger == QLatin1String("close click")) { clickThroughWindow(close); }
    else { pressMnemonic(close); }
    QVERIFY(deliverDeferred());

    QFETCH(QString, cell);
    QFETCH(bool, acted);
    QCOMPARE(g->TextMatrix(1, 2), cell);
    QCOMPARE(seen, acted ? QStringList{cell} : QStringList());
    const bool closing = trigger.startsWith(QLatin1String("close"));
    QCOMPARE(refusals, refuse && !closing ? 1 : 0);
    QCOMPARE(g->IsEditing(), refuse && !closing);
    if (g->IsEditing()) {
        QCOMPARE(QApplication::focusWidget(), line);
        QCOMPARE(line->text(), QStringLiteral("9"));
    }
}

void TestQeFlexGrid::keyDownCanSwallowKeys()
{
    QeFlexGrid g;
    g.resize(600, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    shape(g, 3, 3);
    g.setEditable(QeFlexGrid::flexEDKbd);
    g.Select(1, 1);
    g.setFocus();
    // The invoice grid takes Enter and letters on its product column for its own pop-up.
    QList<int> codes;
    connect(&g, &QeFlexGrid::KeyDown, &g, [&](int *code, int) {
        codes << *code;
        if (g.Col() == 1 && (*code == 13 || (*code >= 65 && *code <= 90)))
            *code = 0;
    });
    QTest::keyClick(&g, Qt::Key_A);
    QTest::keyClick(&g, Qt::Key_Return);
    QVERIFY(!g.IsEditing());
    QCOMPARE(codes, QList<int>({65, 13}));
    // KeyPress can drop a character too.
    connect(&g, &QeFlexGrid::KeyPress, &g, [](int *ascii) {
        if (*ascii == '-')
            *ascii = 0;
    });
    g.setCol(2);
    QTest::keyClick(&g, Qt::Key_Minus);
    QVERIFY(!g.IsEditing());
    QTest::keyClick(&g, Qt::Key_4);
    QVERIFY(g.IsEditing());
}

// ---- searching and sorting -----------------------------------------------------------------------

void TestQeFlexGrid::autoSearch_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("row");
    QTest::newRow("from top, first letter") << 1 << 4 << "g" << 2;
    QTest::newRow("from top, longer prefix") << 1 << 1 << "gup" << 3;
    QTest::newRow("case ignored") << 1 << 1 << "SH" << 1;
    QTest::newRow("no match keeps the row") << 1 << 2 << "x" << 2;
    QTest::newRow("hidden rows are skipped") << 1 << 1 << "m" << 6;
    QTest::newRow("from cursor") << 2 << 3 << "g" << 3;
    QTest::newRow("from cursor wraps") << 2 << 4 << "s" << 1;
}

void TestQeFlexGrid::autoSearch()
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
    QCOMPARE(found, row != startRow || g.TextMatrix(row, 1).startsWith(typed, Qt::CaseInsensitive));
    QCOMPARE(g.Row(), row);
    QCOMPARE(g.Col(), 1);
}

void TestQeFlexGrid::headerSortIsNumericAware_data()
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

void TestQeFlexGrid::headerSortIsNumericAware()
{
    QFETCH(QStringList, values);
    QFETCH(int, order);
    QFETCH(QStringList, sorted);
    QeFlexGrid g;
    shape(g, int(values.size()), 3);
    fillColumn(g, 2, values);
    for (int r = 1; r <= values.size(); ++r) {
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

void TestQeFlexGrid::headerClickSortsAndToggles()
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
        g.Refresh();
        QHeaderView *h = g.horizontalHeader();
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
    QCOMPARE(after.at(1).at(1).toInt(), int(QeFlexGrid::flexSortGenericDescending));
    // The window renumbers after a sort, as the Tally list does.
    connect(&g, &QeFlexGrid::AfterSort, &g, [&g](int, int) { numberRows(g); });
    // BeforeSort may veto.
    connect(&g, &QeFlexGrid::BeforeSort, &g, [](int col, int *order) {
        if (col == 1)
            *order = QeFlexGrid::flexSortNone;
    });
    clickHeader(1);
    QCOMPARE(column(g, 2), QStringList({"100", "10", "9", "2"}));
    clickHeader(2);
    QCOMPARE(column(g, 2), QStringList({"2", "9", "10", "100"}));
    QCOMPARE(column(g, 0), QStringList({"1", "2", "3", "4"}));
}

// Counts the paints a widget gets.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget *w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void TestQeFlexGrid::aFilledListDrawsOnce()
{
    // A list filled with its drawing held off, its first row made current and its columns sized
    // to their texts, then shaded as its window shades it: what shows is drawn once, not again
    // for the widths or the shading.
    QeFlexGrid g;
    g.resize(600, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    shape(g, 2, 3);
    QVERIFY(deliverDeferred());
    PaintCount count(g.viewport());
    g.setRedraw(false);
    g.setRows(1);
    for (int i = 1; i <= 40; ++i)
        g.AddItem(QStringLiteral("%1\tParty number %1 of the list\t%2").arg(i).arg(i * 1000));
    g.setRow(1);
    g.setCol(1);
    g.AutoSize(0, 2);
    g.setRedraw(QeFlexGrid::flexRDBuffered);
    g.setBackColorAlternate(0xF5F5F5);
    QVERIFY(deliverDeferred());
    QCOMPARE(count.paints, 1);
    QVERIFY(g.ColWidth(1) > vb::PixelsToTwips(QFontMetrics(g.font()).horizontalAdvance(QStringLiteral("Party number 40 of the list"))));

    // A change of looks alone after it is drawn once more.
    g.setCell(QeFlexGrid::flexcpForeColor, 2, 1, 2, 1, 0x0000FF);
    QVERIFY(deliverDeferred());
    QCOMPARE(count.paints, 2);
}

void TestQeFlexGrid::textsTakenWithTheirPool()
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

void TestQeFlexGrid::sortUsingColSort()
{
    QeFlexGrid g;
    shape(g, 5, 3);
    fillColumn(g, 0, {"B", "A", "B", "A", "A"});
    fillColumn(g, 1, {"1", "3", "2", "10", "2"});
    // Keys from Col to ColSel, each with its own order; one selected row sorts every row.
    g.setColSort(0, QeFlexGrid::flexSortGenericAscending);
    g.setColSort(1, QeFlexGrid::flexSortGenericDescending);
    g.setFixedCols(0);
    g.Select(1, 0, 1, 1);
    g.setSort(QeFlexGrid::flexSortUseColSort);
    QCOMPARE(column(g, 0), QStringList({"A", "A", "A", "B", "B"}));
    QCOMPARE(column(g, 1), QStringList({"10", "3", "2", "2", "1"}));
}

// ---- totals and outline --------------------------------------------------------------------------

void TestQeFlexGrid::subtotalGrandTotal()
{
    QeFlexGrid g;
    shape(g, 3, 4);
    fillColumn(g, 2, {"10.25", "20", "x"});
    fillColumn(g, 3, {"1", "2", "3"});
    g.Subtotal(QeFlexGrid::flexSTSum, -1, 2, QStringLiteral("#.00"), 0xDFDFDF, 0, true, QString());
    g.Subtotal(QeFlexGrid::flexSTSum, -1, 3, QStringLiteral("#"), 0xDFDFDF, 0, true, QString());
    // One total row, below the data, holding both sums, grey and bold.
    QCOMPARE(g.Rows(), 5);
    QVERIFY(g.IsSubtotal(4));
    QVERIFY(!g.IsSubtotal(3));
    QCOMPARE(g.TextMatrix(4, 2), QStringLiteral("30.25"));
    QCOMPARE(g.TextMatrix(4, 3), QStringLiteral("6"));
    QCOMPARE(g.TextMatrix(4, 0), QString());   // empty caption asked for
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
    QCOMPARE(g.TextMatrix(4, 2), QStringLiteral("0.6"));
    // A sum past the range of money values is carried on, not wrapped round.
    shape(g, 12, 3);
    fillColumn(g, 2, QStringList(12, QStringLiteral("80000000000000.25")));
    g.Subtotal(QeFlexGrid::flexSTSum, -1, 2, QStringLiteral("#.00"), 0xDFDFDF, 0, true, QString());
    QCOMPARE(g.TextMatrix(13, 2), QStringLiteral("960000000000003.00"));
}

void TestQeFlexGrid::subtotalGroupsAndOutline()
{
    QeFlexGrid g;
    shape(g, 5, 3);
    g.setFixedCols(0);
    fillColumn(g, 0, {"East", "East", "North", "West", "West"});
    fillColumn(g, 2, {"1", "2", "4", "8", "16"});
    g.setSubtotalPosition(QeFlexGrid::flexSTAbove);
    g.Subtotal(QeFlexGrid::flexSTNone, 0, -1, QString(), 0x64FFFF, -1, true);
    g.Subtotal(QeFlexGrid::flexSTSum, 0, 2, QStringLiteral("#"));
    // A node above each group, caption from the group, sum of the group.
    QCOMPARE(column(g, 0), QStringList({"East", "East", "East", "North", "North", "West", "West", "West"}));
    QList<int> nodes;
    for (int r = 1; r < g.Rows(); ++r)
        if (g.IsSubtotal(r))
            nodes << r;
    QCOMPARE(nodes, QList<int>({1, 4, 6}));
    QCOMPARE(g.TextMatrix(1, 2), QStringLiteral("3"));
    QCOMPARE(g.TextMatrix(4, 2), QStringLiteral("4"));
    QCOMPARE(g.TextMatrix(6, 2), QStringLiteral("24"));
    QCOMPARE(g.RowOutlineLevel(6), 0);
    QCOMPARE(g.look(4, 1).back, QColor(0xFF, 0xFF, 0x64));

    // Folding: Outline(0) leaves the nodes alone on screen, -1 opens all, a node can fold alone.
    g.Outline(0);
    g.Refresh();
    QCOMPARE(g.model()->rowCount(), 3);
    g.Outline(-1);
    g.Refresh();
    QCOMPARE(g.model()->rowCount(), 8);
    g.setIsCollapsed(6, QeFlexGrid::flexOutlineCollapsed);
    g.Refresh();
    QCOMPARE(g.model()->rowCount(), 6);
    QCOMPARE(g.IsCollapsed(6), int(QeFlexGrid::flexOutlineCollapsed));

    g.Subtotal(QeFlexGrid::flexSTClear);
    QCOMPARE(g.Rows(), 6);
    QCOMPARE(column(g, 2), QStringList({"1", "2", "4", "8", "16"}));
    g.Refresh();
    QCOMPARE(g.model()->rowCount(), 5);
}

void TestQeFlexGrid::aggregateSkipsSumRows()
{
    QeFlexGrid g;
    shape(g, 3, 3);
    fillColumn(g, 1, {"5", "", "2.5"});
    fillColumn(g, 2, {"1", "1", "1"});
    QCOMPARE(g.Aggregate(QeFlexGrid::flexSTSum, 1, 1, 3, 1), 7.5);
    g.Subtotal(QeFlexGrid::flexSTSum, -1, 1);
    QCOMPARE(g.Aggregate(QeFlexGrid::flexSTSum, 1, 1, g.Rows() - 1, 1), 7.5);
    QCOMPARE(g.Aggregate(QeFlexGrid::flexSTSum, 1, 1, 3, 2), 10.5);
    QCOMPARE(g.Aggregate(QeFlexGrid::flexSTMax, 1, 1, 3, 1), 5.0);
    QCOMPARE(g.Aggregate(QeFlexGrid::flexSTCount, 1, 1, 3, 1), 3.0);
}

// ---- drawing, rows and columns -------------------------------------------------------------------

void TestQeFlexGrid::redrawOffBatches()
{
    QeFlexGrid g;
    g.resize(600, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    shape(g, 2, 3);
    g.Refresh();
    QSignalSpy resets(g.model(), &QAbstractItemModel::modelReset);

    // Redraw off: nothing reaches the screen until it is on again, then once.
    g.setRedraw(false);
    QVERIFY(!g.updatesEnabled());
    g.setRows(1);
    for (int i = 0; i < 500; ++i) {
        g.AddItem(QStringLiteral("%1\tname %1").arg(i + 1));
        g.setRowHidden(g.Rows() - 1, i % 5 == 0);
    }
    QVERIFY(deliverDeferred());
    QCOMPARE(resets.count(), 0);
    QCOMPARE(g.model()->rowCount(), 2);
    g.setRedraw(true);
    QVERIFY(g.updatesEnabled());
    QCOMPARE(resets.count(), 1);
    QCOMPARE(g.model()->rowCount(), 400);

    // Redraw on: changes made in one go still reach the view once, on the next pass.
    for (int i = 0; i < 100; ++i)
        g.AddItem(QStringLiteral("x"));
    QCOMPARE(resets.count(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(resets.count(), 2);
    QCOMPARE(g.model()->rowCount(), 500);
    // Text changes repaint without rebuilding the rows.
    g.setTextMatrix(3, 1, QStringLiteral("changed"));
    QVERIFY(deliverDeferred());
    QCOMPARE(resets.count(), 2);
    QCOMPARE(g.model()->data(g.model()->index(1, 1)).toString(), QStringLiteral("changed"));

    // A grid asked for its top row while Redraw is off brings its rows in step then; once
    // Redraw is on again, every part of it draws.
    g.setRedraw(false);
    g.setRowHeight(2, 600);
    QVERIFY(g.TopRow() >= 1);
    g.setRedraw(true);
    const auto parts = g.findChildren<QWidget *>();
    for (QWidget *w : parts)
        QVERIFY2(w->updatesEnabled(), w->metaObject()->className());
}

void TestQeFlexGrid::addItemAndRemoveItem()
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

void TestQeFlexGrid::clearKeepsShape()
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

void TestQeFlexGrid::columnMoveCarriesCells()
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

void TestQeFlexGrid::rowColChangeEvents()
{
    QeFlexGrid g;
    g.resize(600, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    shape(g, 4, 4);
    // Cutting the grid to its header row left no current cell; a window sets one.
    QCOMPARE(g.Row(), -1);
    QCOMPARE(g.Col(), -1);
    g.Select(1, 1);
    QSignalSpy after(&g, &QeFlexGrid::AfterRowColChange);
    QSignalSpy enter(&g, &QeFlexGrid::EnterCell);
    g.setRow(3);
    QCOMPARE(after.count(), 1);
    QCOMPARE(after.at(0), QList<QVariant>({1, 1, 3, 1}));
    g.setRow(3);
    QCOMPARE(after.count(), 1);   // no change, no event
    QCOMPARE(enter.count(), 1);

    // A click moves the cursor; BeforeRowColChange may keep it where it is.
    g.Refresh();
    const QRect cell = g.visualRect(g.model()->index(1, 2));   // grid row 2, column 2
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(g.Row(), 2);
    QCOMPARE(g.Col(), 2);
    QCOMPARE(g.MouseRow(), 2);
    QCOMPARE(g.MouseCol(), 2);
    connect(&g, &QeFlexGrid::BeforeRowColChange, &g, [](int, int, int newRow, int, bool *cancel) {
        if (newRow == 4)
            *cancel = true;
    });
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(g.model()->index(3, 2)).center());
    QCOMPARE(g.Row(), 2);
    g.Refresh();
    QCOMPARE(g.currentIndex().row(), 1);
    // Arrow keys never land on the fixed column.
    g.setFocus();
    g.Select(2, 1);
    g.Refresh();
    QTest::keyClick(&g, Qt::Key_Left);
    QCOMPARE(g.Col(), 1);
    QTest::keyClick(&g, Qt::Key_Down);
    QCOMPARE(g.Row(), 3);
}

void TestQeFlexGrid::clickEditingFollowsBeforeEdit()
{
    QeFlexGrid g;
    g.resize(600, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    shape(g, 3, 4);
    g.Select(1, 1);
    g.setEditable(QeFlexGrid::flexEDKbdMouse);
    // The journal's rule: a click on column 2 of a row without a side empties it, sends the
    // cursor to column 3 and refuses; column 3 edits.
    connect(&g, &QeFlexGrid::BeforeEdit, &g, [&g](int row, int col, bool *cancel) {
        if (col == 2) {
            g.setTextMatrix(row, 2, QString());
            g.setCol(3);
            *cancel = true;
        }
    });
    g.setTextMatrix(2, 2, QStringLiteral("500"));
    g.Refresh();
    auto click = [&g](int viewRow, int col) {
        g.Refresh();
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(g.model()->index(viewRow, col)).center());
    };
    click(1, 2);
    QVERIFY(!g.IsEditing());
    QCOMPARE(g.Row(), 2);
    QCOMPARE(g.Col(), 3);
    QCOMPARE(g.TextMatrix(2, 2), QString());
    g.Refresh();
    QCOMPARE(g.currentIndex().column(), 3);
    click(1, 3);
    QVERIFY(g.IsEditing());
    QVERIFY(openEditor<QLineEdit>(g));
    // A click elsewhere commits the open edit before the cursor moves.
    QSignalSpy after(&g, &QeFlexGrid::AfterEdit);
    openEditor<QLineEdit>(g)->setText(QStringLiteral("7"));
    click(2, 1);
    QCOMPARE(after.count(), 1);
    QCOMPARE(g.TextMatrix(2, 3), QStringLiteral("7"));
    QCOMPARE(g.Row(), 3);
}

void TestQeFlexGrid::cellButton()
{
    QeFlexGrid g;
    g.resize(600, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    shape(g, 2, 3);
    g.setEditable(QeFlexGrid::flexEDKbd);
    g.setColComboList(2, QStringLiteral("..."));
    QSignalSpy button(&g, &QeFlexGrid::CellButtonClick);
    g.Select(2, 2);
    g.EditCell();
    QVERIFY(g.IsEditing());
    auto *tool = openEditor<QToolButton>(g);
    QVERIFY(tool);
    tool->click();
    QCOMPARE(button.count(), 1);
    QCOMPARE(button.at(0), QList<QVariant>({2, 2}));
    auto *line = openEditor<QLineEdit>(g);
    QVERIFY(line);
    line->setText(QStringLiteral("typed"));
    QTest::keyClick(line, Qt::Key_Return);
    QVERIFY(!g.IsEditing());
    QCOMPARE(g.TextMatrix(2, 2), QStringLiteral("typed"));
}

void TestQeFlexGrid::headerMouseDownCanBeRefused()
{
    QeFlexGrid g;
    g.resize(600, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    shape(g, 3, 3);
    fillColumn(g, 2, {"3", "1", "2"});
    g.setExplorerBar(QeFlexGrid::flexExSort);
    // The group-by control takes a header press for itself and refuses it to the grid.
    int pressRow = -9, pressCol = -9;
    double pressX = -1;
    connect(&g, &QeFlexGrid::BeforeMouseDown, &g, [&](int button, int shift, double x, double, bool *cancel) {
        QCOMPARE(button, 1);
        QCOMPARE(shift, 0);
        pressRow = g.MouseRow();
        pressCol = g.MouseCol();
        pressX = x;
        *cancel = true;
    });
    g.Refresh();
    QHeaderView *h = g.horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(2) + 4, 4));
    QCOMPARE(pressRow, 0);
    QCOMPARE(pressCol, 2);
    QVERIFY(pressX >= g.ColPos(2));
    QCOMPARE(column(g, 2), QStringList({"3", "1", "2"}));
}

void TestQeFlexGrid::focusEventsIgnoreTheEditor()
{
    QWidget window;
    auto *g = new QeFlexGrid(&window);
    auto *other = new QLineEdit(&window);
    g->setGeometry(0, 0, 500, 250);
    other->setGeometry(0, 260, 200, 24);
    window.resize(520, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    shape(*g, 2, 3);
    g->Select(1, 1);
    g->setEditable(QeFlexGrid::flexEDKbd);
    other->setFocus();
    QCoreApplication::processEvents();
    QSignalSpy got(g, &QeFlexGrid::GotFocus);
    QSignalSpy lost(g, &QeFlexGrid::LostFocus);
    g->setFocus();
    QCoreApplication::processEvents();
    QCOMPARE(got.count(), 1);
    QTest::keyClick(g, Qt::Key_5);            // the editor takes the keyboard
    QVERIFY(g->IsEditing());
    QVERIFY(deliverDeferred());
    QCOMPARE(lost.count(), 0);
    QTest::keyClick(openEditor<QLineEdit>(*g), Qt::Key_Return);
    QVERIFY(deliverDeferred());
    QCOMPARE(got.count(), 1);
    QCOMPARE(lost.count(), 0);
    other->setFocus();
    QVERIFY(deliverDeferred());
    QCOMPARE(lost.count(), 1);
    QCOMPARE(g->TextMatrix(1, 1), QStringLiteral("5"));
}

// The handle is what a user reads as the view's place: drawn darker than its track and framed,
// it stands at the right while the view shows the last column, and the track on its left, lighter,
// is what a press there pages back over.
void TestQeFlexGrid::handleReadsWhereTheViewIs()
{
    QeAppStyle::Install();
    WideGridWindow w(3);
    QeFlexGrid *g = w.g;
    QVERIFY(w.show());
    QScrollBar *h = g->horizontalScrollBar();
    QVERIFY(h->maximum() > 0);

    const auto look = QeAppStyle::ScrollBarLook();
    const auto grey = [](unsigned v) { return qGray(QRgb(v)); };
    QVERIFY(grey(look.handle) + 40 <= grey(look.track));
    // The mean grey of a part of the bar as it is drawn on the screen.
    const auto meanGrey = [h](const QRect &part) {
        const QImage img = h->grab().toImage();
        const QRect r = part.adjusted(2, 2, -2, -2).intersected(img.rect());
        qint64 sum = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                sum += qGray(img.pixel(x, y));
        return r.isEmpty() ? -1 : int(sum / (qint64(r.width()) * r.height()));
    };
    const struct { const char *where; int key; } places[] = {{"first column", Qt::Key_Home}, {"last column", Qt::Key_End}};
    for (const auto &p : places) {
        QTest::keyClick(g, Qt::Key(p.key));
        QApplication::processEvents();
        const QRect handle = scrollBarPart(h, QStyle::SC_ScrollBarSlider);
        const QRect track = scrollBarPart(h, p.key == Qt::Key_End ? QStyle::SC_ScrollBarSubPage
                                                                 : QStyle::SC_ScrollBarAddPage);
        QVERIFY2(track.width() > 8, p.where);
        const int handleGrey = meanGrey(handle), trackGrey = meanGrey(track);
        QVERIFY2(handleGrey >= 0 && handleGrey + 30 <= trackGrey,
                 qPrintable(QStringLiteral("%1: handle %2, track %3").arg(QLatin1String(p.where)).arg(handleGrey).arg(trackGrey)));
        // The handle sits on the side of the bar where the view stands.
        const QRect groove = scrollBarPart(h, QStyle::SC_ScrollBarGroove);
        if (p.key == Qt::Key_End)
            QVERIFY2(handle.center().x() > groove.center().x(), p.where);
        else
            QVERIFY2(handle.center().x() < groove.center().x(), p.where);
    }
}

void TestQeFlexGrid::scrollBarsFollowTheCells()
{
    WideGridWindow w(40);
    QeFlexGrid *g = w.g;
    QVERIFY(w.show());
    checkScrollAgrees(*g, "opened");
    // The current cell fits in the window as it opens: the grid starts at its first column.
    QCOMPARE(g->horizontalScrollBar()->value(), 0);
    QCOMPARE(g->columnAt(0), 0);
    QScrollBar *h = g->horizontalScrollBar();
    QVERIFY(h->maximum() > 0);

    // Keys.
    QTest::keyClick(g, Qt::Key_End);
    QCOMPARE(g->Col(), 15);
    checkScrollAgrees(*g, "End");
    QCOMPARE(h->value(), h->maximum());
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(g, Qt::Key_Left);
    QCOMPARE(g->Col(), 2);
    checkScrollAgrees(*g, "Left");
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(g, Qt::Key_Right);
    QCOMPARE(g->Col(), 15);
    checkScrollAgrees(*g, "Right");
    QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(g->Row(), 40);
    checkScrollAgrees(*g, "Ctrl+End");

    // The handle, dragged with the mouse, moves the cells with it.
    const int atEnd = h->value();
    dragScrollHandle(h, -scrollBarPart(h, QStyle::SC_ScrollBarGroove).width() / 3);
    QVERIFY(h->value() < atEnd);
    QVERIFY(h->value() > 0);
    checkScrollAgrees(*g, "dragged left", false);
    const int dragged = h->value();
    QVERIFY(g->columnAt(0) > 0);
    dragScrollHandle(h, 20);
    QVERIFY(h->value() > dragged);
    checkScrollAgrees(*g, "dragged right", false);

    // The arrows step the view.
    const int beforeArrow = h->value();
    QTest::mouseClick(h, Qt::LeftButton, {}, scrollBarPart(h, QStyle::SC_ScrollBarSubLine).center());
    QVERIFY(h->value() < beforeArrow);
    checkScrollAgrees(*g, "left arrow", false);
    const int afterLeft = h->value();
    QTest::mouseClick(h, Qt::LeftButton, {}, scrollBarPart(h, QStyle::SC_ScrollBarAddLine).center());
    QVERIFY(h->value() > afterLeft);
    checkScrollAgrees(*g, "right arrow", false);

    // A refill while the view stands at the last column shows the new current cell, and the
    // bar says where the view is.
    QTest::keyClick(g, Qt::Key_End);
    fillWide(*g, 40);
    checkScrollAgrees(*g, "refilled");
    QCOMPARE(g->Col(), 2);
    // A refill with fewer rows, and one with none.
    fillWide(*g, 3);
    checkScrollAgrees(*g, "refilled short");
    QTest::keyClick(g, Qt::Key_End);
    checkScrollAgrees(*g, "End after refill");
    QCOMPARE(h->value(), h->maximum());
}

void TestQeFlexGrid::homeShowsTheLeftEdge_data()
{
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<bool>("firstHidden"); // the column after the fixed one hidden
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::newRow("Home") << false << false << 1 << 40;
    QTest::newRow("Ctrl+Home") << true << false << 1 << 1;
    QTest::newRow("Home, first column hidden") << false << true << 2 << 40;
    QTest::newRow("Ctrl+Home, first column hidden") << true << true << 2 << 1;
}

void TestQeFlexGrid::homeShowsTheLeftEdge()
{
    QFETCH(bool, ctrl);
    QFETCH(bool, firstHidden);
    QFETCH(int, col);
    QFETCH(int, row);
    WideGridWindow w(40);
    QeFlexGrid *g = w.g;
    g->setColHidden(1, firstHidden);
    QVERIFY(w.show());
    QScrollBar *h = g->horizontalScrollBar();
    QScrollBar *v = g->verticalScrollBar();

    // From the far corner, the first columns scrolled away under the fixed one.
    QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(g->Col(), 15);
    QCOMPARE(g->Row(), 40);
    QVERIFY(g->columnAt(0) > 0);
    QTest::keyClick(g, Qt::Key_Home, ctrl ? Qt::ControlModifier : Qt::NoModifier);
    QCOMPARE(g->Col(), col);
    QCOMPARE(g->Row(), row);
    checkScrollAgrees(*g, "Home");
    QCOMPARE(h->value(), 0);
    QCOMPARE(g->columnAt(0), 0);
    QCOMPARE(v->value(), ctrl ? 0 : v->maximum());
    // Left at the first column stays there.
    QTest::keyClick(g, Qt::Key_Left);
    QCOMPARE(g->Col(), col);
    checkScrollAgrees(*g, "Left at the edge");
}

void TestQeFlexGrid::columnsFollowTheBarAfterAChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("window resized") << QStringLiteral("resize");
    QTest::newRow("column widths set") << QStringLiteral("widths");
    QTest::newRow("refilled") << QStringLiteral("refill");
    QTest::newRow("rows added") << QStringLiteral("rows");
}

void TestQeFlexGrid::columnsFollowTheBarAfterAChange()
{
    // The column strip moved away from the bar (as it would by a move of its own) comes back
    // to the bar's value with the next change of the grid's shape or size.
    QFETCH(QString, change);
    WideGridWindow w(3);
    QeFlexGrid *g = w.g;
    QVERIFY(w.show());
    QScrollBar *h = g->horizontalScrollBar();
    QCOMPARE(h->value(), 0);
    QVERIFY(h->maximum() > 100);
    g->horizontalHeader()->setOffset(h->maximum());
    if (change == QLatin1String("resize")) {
        w.window.resize(460, 260);
    } else if (change == QLatin1String("widths")) {
        g->setColWidth(3, g->ColWidth(3) + 150);
    } else if (change == QLatin1String("refill")) {
        fillWide(*g, 3);
    } else {
        g->setRows(g->Rows() + 20);
    }
    QTRY_COMPARE(g->horizontalHeader()->offset(), h->value());
    checkScrollAgrees(*g, qPrintable(change), false);
    // The handle dragged to the right moves the cells right, not back to the first column.
    const int before = g->columnAt(0);
    dragScrollHandle(h, 40);
    QVERIFY(h->value() > 0);
    checkScrollAgrees(*g, "dragged", false);
    QVERIFY(g->columnAt(0) >= before);
}

void TestQeFlexGrid::keyCodes_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("code");
    QTest::newRow("enter") << int(Qt::Key_Return) << 0 << 13;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 13;
    QTest::newRow("letter") << int(Qt::Key_Q) << 0 << 81;
    QTest::newRow("digit") << int(Qt::Key_7) << 0 << 55;
    QTest::newRow("F7") << int(Qt::Key_F7) << 0 << 118;
    QTest::newRow("down") << int(Qt::Key_Down) << 0 << 40;
    QTest::newRow("delete") << int(Qt::Key_Delete) << 0 << 46;
    QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << 27;
}

void TestQeFlexGrid::keyCodes()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, code);
    QKeyEvent e(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QeFlexGrid::KeyCodeOf(&e), code);
    QCOMPARE(QeFlexGrid::ShiftOf(Qt::ShiftModifier | Qt::ControlModifier), 3);
}

// ---- figures shown whole ---------------------------------------------------------------------

namespace {

// The pixels a cell of the column gives its text, as the view draws it: the column less the
// grid line and the style's text margin on either side.
int textRoom(QeFlexGrid &g, int col)
{
    g.Refresh();
    const int margin = g.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &g) + 1;
    return g.horizontalHeader()->sectionSize(col) - (g.showGrid() ? 1 : 0) - 2 * margin;
}

// Whether every shown data cell of the column has room for the text it shows, in its own font.
bool allFit(QeFlexGrid &g, int col)
{
    const int room = textRoom(g, col);
    for (int r = g.FixedRows(); r < g.Rows(); ++r) {
        if (g.RowHidden(r))
            continue;
        const QeFlexGrid::CellLook lk = g.look(r, col);
        if (QFontMetrics(lk.font).horizontalAdvance(lk.text) > room)
            return false;
    }
    return true;
}

} // namespace

// A column holds figures only when it is made so, by a number type or a number format; a column
// of digits made as text is not taken for figures by its looks.
void TestQeFlexGrid::figureColumnsAreMadeSo_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("figures");
    QTest::newRow("currency") << int(QeFlexGrid::flexDTCurrency) << QString() << true;
    QTest::newRow("long") << int(QeFlexGrid::flexDTLong) << QString() << true;
    QTest::newRow("money format") << 0 << QStringLiteral("##,##,###.00") << true;
    QTest::newRow("plain money format") << 0 << QStringLiteral("#.00") << true;
    QTest::newRow("date format") << 0 << QStringLiteral("dd/MMM/yyyy") << false;
    QTest::newRow("check box") << int(QeFlexGrid::flexDTBoolean) << QString() << false;
    QTest::newRow("text") << int(QeFlexGrid::flexDTString) << QString() << false;
    QTest::newRow("nothing said") << 0 << QString() << false;
}

void TestQeFlexGrid::figureColumnsAreMadeSo()
{
    QFETCH(int, type);
    QFETCH(QString, format);
    QFETCH(bool, figures);
    QeFlexGrid g;
    g.resize(600, 300);
    shape(g, 2, 2);
    g.setColWidth(1, 600);
    // Cells set before the column is made so count as well.
    fillColumn(g, 1, {QStringLiteral("98765432101.25"), QStringLiteral("-1.5")});
    g.setColDataType(1, type);
    g.setColFormat(1, format);
    QCOMPARE(g.ColHoldsFigures(1), figures);
    if (figures) {
        QVERIFY(g.ColWidth(1) > 600);
        QVERIFY(allFit(g, 1));
    } else {
        QCOMPARE(g.ColWidth(1), 600);
    }
}

// A figure column grows to its widest figure as cells are set, in its format and in a cell's
// own bold font, and in the grid's font.
void TestQeFlexGrid::figureColumnGrows()
{
    QeFlexGrid g;
    g.resize(700, 300);
    shape(g, 4, 3);
    g.setColWidth(1, 600);
    g.setColWidth(2, 600);
    g.setColDataType(1, QeFlexGrid::flexDTCurrency);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));

    g.setTextMatrix(1, 1, QStringLiteral("12.5"));
    QCOMPARE(g.ColWidth(1), 600);                 // it fits the width the window gave it
    g.setTextMatrix(2, 1, QStringLiteral("1000000.5"));
    g.setTextMatrix(2, 2, QStringLiteral("1000000.5"));
    QVERIFY(g.ColWidth(1) > 600);
    QVERIFY(allFit(g, 1));
    QCOMPARE(g.ColWidth(2), 600);                 // text, though it holds digits

    g.setTextMatrix(3, 1, QStringLiteral("-99999999999.99"));
    g.setTextMatrix(4, 1, QStringLiteral("99999999999.99"));
    g.setCell(QeFlexGrid::flexcpFontBold, 4, 1, true);
    g.setCell(QeFlexGrid::flexcpFontSize, 4, 1, 14.0);
    QVERIFY(allFit(g, 1));
    g.setColFormat(1, QStringLiteral("##,##,###.00"));
    QCOMPARE(g.TextDisplay(3, 1), QStringLiteral("-99,99,99,99,999.99"));
    QVERIFY(allFit(g, 1));
    g.setFontSize(13);
    QVERIFY(allFit(g, 1));
}

namespace {

enum class Going { PutRight, Emptied, RowHidden, RowRemoved, RowsCut, BoldPutRight, BoldRowRemoved };

} // namespace

// The widest figure of a column goes, by every road a figure goes: the column is back at the
// width it was given, at once and without a walk over its rows. Hidden, the row's figure comes
// back with it when it is shown again.
void TestQeFlexGrid::figureColumnGivesRoomBack_data()
{
    QTest::addColumn<int>("going");
    QTest::addColumn<bool>("bold");
    QTest::newRow("put right") << int(Going::PutRight) << false;
    QTest::newRow("emptied") << int(Going::Emptied) << false;
    QTest::newRow("row hidden") << int(Going::RowHidden) << false;
    QTest::newRow("row removed") << int(Going::RowRemoved) << false;
    QTest::newRow("rows cut") << int(Going::RowsCut) << false;
    QTest::newRow("bold total put right") << int(Going::BoldPutRight) << true;
    QTest::newRow("bold total removed") << int(Going::BoldRowRemoved) << true;
}

void TestQeFlexGrid::figureColumnGivesRoomBack()
{
    QFETCH(int, going);
    QFETCH(bool, bold);
    QeFlexGrid g;
    g.resize(700, 300);
    shape(g, 3, 2);
    g.setColWidth(1, 900);
    g.setColFormat(1, QStringLiteral("#.00"));
    g.setColDataType(1, QeFlexGrid::flexDTCurrency);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    // The wide figure stands in the last row, as an invoice's line or a ledger's total does.
    fillColumn(g, 1, {QStringLiteral("12.5"), QStringLiteral("-7"), QStringLiteral("98765432101.25")});
    if (bold) {
        g.setCell(QeFlexGrid::flexcpFontBold, 3, 1, true);
        g.setCell(QeFlexGrid::flexcpFontSize, 3, 1, 12.0);
    }
    QVERIFY(g.ColWidth(1) > 900);
    QVERIFY(allFit(g, 1));
    const qint64 walked = g.FigureWork().rowsWalked;

    switch (Going(going)) {
    case Going::PutRight:
    case Going::BoldPutRight: g.setTextMatrix(3, 1, QStringLiteral("1.5")); break;
    case Going::Emptied: g.setTextMatrix(3, 1, QString()); break;
    case Going::RowHidden: g.setRowHidden(3, true); break;
    case Going::RowRemoved:
    case Going::BoldRowRemoved: g.RemoveItem(3); break;
    case Going::RowsCut: g.setRows(3); break;
    }
    QCOMPARE(g.ColWidth(1), 900);
    g.Refresh();
    QCOMPARE(g.horizontalHeader()->sectionSize(1), vb::TwipsToPixels(900));
    QVERIFY(allFit(g, 1));
    QCOMPARE(g.FigureWork().rowsWalked, walked);
    if (Going(going) == Going::RowHidden) {
        g.setRowHidden(3, false);
        QVERIFY(g.ColWidth(1) > 900);
        QVERIFY(allFit(g, 1));
    }
}

// A width the user drags a figure column to: narrower than it showed, it stands and a wider
// figure shows as "#"; wider, it is the least the column has, and a wider figure widens it.
// A drag counts from where it began, whatever its last step was.
void TestQeFlexGrid::userWidthOfAFigureColumn_data()
{
    QTest::addColumn<int>("firstStep");   // pixels the drag moves the edge, then
    QTest::addColumn<int>("lastStep");    // the pixels of its last step (0: no drag, one resize)
    QTest::addColumn<bool>("kept");
    QTest::newRow("widened") << 20 << 0 << false;
    QTest::newRow("narrowed") << -20 << 0 << true;
    QTest::newRow("dragged wider, last step back") << 20 << -5 << false;
    QTest::newRow("dragged narrower, last step out") << -20 << 5 << true;
}

void TestQeFlexGrid::userWidthOfAFigureColumn()
{
    QFETCH(int, firstStep);
    QFETCH(int, lastStep);
    QFETCH(bool, kept);
    QeFlexGrid g;
    g.resize(700, 300);
    shape(g, 2, 3);
    g.setAllowUserResizing(QeFlexGrid::flexResizeColumns);
    g.setColWidth(1, 900);
    g.setColDataType(1, QeFlexGrid::flexDTCurrency);
    g.setTextMatrix(1, 1, QStringLiteral("12.5"));
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.Refresh();
    QHeaderView *h = g.horizontalHeader();
    const int before = h->sectionSize(1);
    if (lastStep == 0) {
        h->resizeSection(1, before + firstStep);   // as one step of the user's drag does
    } else {
        // The edge of the header, dragged with the mouse.
        QWidget *strip = h->viewport();
        QPoint at(h->sectionViewportPosition(1) + before - 1, h->height() / 2);
        QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, at);
        for (const int step : {firstStep / 2, firstStep - firstStep / 2, lastStep}) {
            at.rx() += step;
            QMouseEvent move(QEvent::MouseMove, at, strip->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(strip, &move);
        }
        QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, at);
    }
    g.Refresh();
    const int userPx = h->sectionSize(1);
    QCOMPARE(userPx, before + firstStep + lastStep);
    QCOMPARE(g.ColWidth(1), vb::PixelsToTwips(userPx));

    g.setTextMatrix(2, 1, QStringLiteral("98765432101.25"));
    g.Refresh();
    if (kept) {
        QCOMPARE(h->sectionSize(1), userPx);
        QVERIFY(!allFit(g, 1));
    } else {
        QVERIFY(h->sectionSize(1) > userPx);
        QVERIFY(allFit(g, 1));
        g.setTextMatrix(2, 1, QStringLiteral("1"));
        QCOMPARE(g.ColWidth(1), vb::PixelsToTwips(userPx));   // and back to the user's width
    }
}

// A column of words that gives room narrows for wider figures as far as its header, and the
// grid scrolls only past that; as the figures go it has its width again. A grid not on the
// screen shares no room.
void TestQeFlexGrid::wordColumnGivesRoom()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *g = new QeFlexGrid(&window);
    layout->addWidget(g);
    window.resize(420, 200);
    shape(*g, 2, 3);
    g->setTextMatrix(0, 1, QStringLiteral("Description"));
    g->setTextMatrix(0, 2, QStringLiteral("Amount"));
    g->setColWidth(0, 600);
    g->setColWidth(1, 3750);
    g->setColWidth(2, 1200);
    g->setColGivesRoom(1, true);
    g->setColDataType(2, QeFlexGrid::flexDTCurrency);
    g->setTextMatrix(1, 1, QStringLiteral("Steel pipes of forty millimetres"));
    g->setTextMatrix(1, 2, QStringLiteral("123456789.5"));
    QCOMPARE(g->ColWidth(1), 3750);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(g->ColWidth(1), 3750);                // there is room
    QHeaderView *h = g->horizontalHeader();
    const int header = QFontMetrics(g->font()).horizontalAdvance(QStringLiteral("Description"));

    g->setTextMatrix(2, 2, QStringLiteral("9999999999999.99"));
    g->Refresh();
    QVERIFY(g->ColWidth(1) < 3750);
    QVERIFY(h->sectionSize(1) >= header + 6);
    QVERIFY(allFit(*g, 2));
    QTRY_VERIFY(!g->horizontalScrollBar()->isVisible());

    // More than the words can give: the header stays whole and the grid scrolls.
    g->setColWidth(2, 4500);
    g->Refresh();
    QCOMPARE(h->sectionSize(1), QFontMetrics(g->font()).horizontalAdvance(QStringLiteral("Description")) + 8);
    QTRY_VERIFY(g->horizontalScrollBar()->isVisible());

    g->setColWidth(2, 1200);
    g->setTextMatrix(2, 2, QStringLiteral("7"));
    QCOMPARE(g->ColWidth(1), 3750);
    QTRY_VERIFY(!g->horizontalScrollBar()->isVisible());

    window.hide();
    g->setTextMatrix(2, 2, QStringLiteral("9999999999999.99"));
    QCOMPARE(g->ColWidth(1), 3750);
}

// The editor of a figure shows the whole figure as it is typed: it grows past its narrow cell,
// within the view (leftwards at the view's edge), and comes back to the cell as it shrinks.
void TestQeFlexGrid::figureEditorShowsTheWholeFigure()
{
    QeFlexGrid g;
    g.resize(360, 200);
    shape(g, 2, 4);
    for (int c = 0; c < 4; ++c)
        g.setColWidth(c, c == 0 ? 600 : 1500);
    g.setColDataType(1, QeFlexGrid::flexDTCurrency);
    g.setColDataType(3, QeFlexGrid::flexDTCurrency);
    g.setEditable(QeFlexGrid::flexEDKbdMouse);
    connect(&g, &QeFlexGrid::BeforeEdit, &g, [&g](int, int, bool *) {
        g.setEditFigure(QeFigure::Amount(QStringLiteral("Amount")));
    });
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.setFocus();
    const QString figure = QStringLiteral("99,99,99,99,999.99");
    for (const int col : {1, 3}) {
        g.Select(1, col);
        QTest::keyClick(&g, Qt::Key_9);
        auto *line = openEditor<QLineEdit>(g);
        QVERIFY(line);
        const int cell = line->width();
        QTest::keyClicks(line, figure.mid(1));
        QCOMPARE(line->text(), figure);
        QVERIFY2(line->width() >= line->fontMetrics().horizontalAdvance(figure) + 5,
                 qPrintable(QStringLiteral("%1 px for %2 px").arg(line->width()).arg(line->fontMetrics().horizontalAdvance(figure))));
        QVERIFY(line->geometry().left() >= fixedEdge(g));   // the fixed column stays in sight
        QVERIFY(line->geometry().right() < g.viewport()->width());
        // Its text is not scrolled: the cursor after the last digit stands past the whole figure.
        QVERIFY(line->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() >= line->fontMetrics().horizontalAdvance(figure));
        for (int i = 0; i < int(figure.size()) - 1; ++i)
            QTest::keyClick(line, Qt::Key_Backspace);
        QCOMPARE(line->text(), QStringLiteral("9"));
        QCOMPARE(line->width(), cell);
        QTest::keyClick(line, Qt::Key_Escape);
    }
}

// A list of 100,000 rows: the width its widest figure needs is kept as the rows are set, so
// neither filling it nor showing it walks the rows again, and the widths measured are one per
// shape of figure, not one per row. The widest going walks none either.
void TestQeFlexGrid::figureWidthKeptOverManyRows()
{
    constexpr int Rows = 100000;
    QeFlexGrid g;
    g.resize(800, 400);
    g.setRedraw(false);
    g.setCols(3);
    g.setRows(1);
    g.setColFormat(1, QStringLiteral("##,##,###.00"));
    g.setColDataType(1, QeFlexGrid::flexDTCurrency);
    g.setRows(Rows + 1);
    const QeFlexGrid::FigureCost before = g.FigureWork();
    for (int r = 1; r <= Rows; ++r)
        g.setTextMatrix(r, 1, r == Rows / 2 ? QStringLiteral("9876543210.5") : QString::number((r * 7919) % 1000000 / 100.0, 'f', 2));
    // A bold total, measured as it shows.
    g.setTextMatrix(Rows, 1, QStringLiteral("123456.78"));
    g.setCell(QeFlexGrid::flexcpFontBold, Rows, 1, true);
    g.setRedraw(true);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QCOMPARE(g.TextDisplay(Rows / 2, 1), QStringLiteral("9,87,65,43,210.50"));
    QVERIFY(QFontMetrics(g.font()).horizontalAdvance(g.TextDisplay(Rows / 2, 1)) <= textRoom(g, 1));
    QeFlexGrid::FigureCost after = g.FigureWork();
    QCOMPARE(after.rowsWalked, before.rowsWalked);
    QVERIFY2(after.widthsMeasured - before.widthsMeasured <= 20, qPrintable(QString::number(after.widthsMeasured - before.widthsMeasured)));

    const int wide = g.ColWidth(1);
    g.setTextMatrix(Rows / 2, 1, QStringLiteral("1.5"));
    QVERIFY(g.ColWidth(1) < wide);
    after = g.FigureWork();
    QCOMPARE(after.rowsWalked, before.rowsWalked);
    QVERIFY(after.widthsMeasured - before.widthsMeasured <= 30);
    // A window working its figures out again puts the bold total back as it was: nothing is
    // measured again.
    g.setTextMatrix(Rows, 1, QStringLiteral("123456.78"));
    QCOMPARE(g.FigureWork().widthsMeasured, after.widthsMeasured);
}

// A row folded under a collapsed outline node counts for nothing in a figure column's width, as
// a hidden row does, and neither does a row added to the folded group; opened again, they
// count. No walk down the column.
void TestQeFlexGrid::foldedRowsCountForNothing_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("row hidden") << QStringLiteral("hidden");
    QTest::newRow("node collapsed") << QStringLiteral("collapsed");
    QTest::newRow("outline shown to its nodes") << QStringLiteral("outline");
    QTest::newRow("sums above, node collapsed") << QStringLiteral("above");
}

void TestQeFlexGrid::foldedRowsCountForNothing()
{
    QFETCH(QString, road);
    const bool above = road == QLatin1String("above");
    QeFlexGrid g;
    g.resize(600, 300);
    shape(g, 4, 3);
    numberRows(g);
    g.setColDataType(1, QeFlexGrid::flexDTCurrency);
    g.setSubtotalPosition(above ? QeFlexGrid::flexSTAbove : QeFlexGrid::flexSTBelow);
    // A group of two lines and its node; a line outside the group under the sums below them.
    const int node = above ? 1 : 3;
    const int wide = 2;
    g.setIsSubtotal(node, true);
    g.setRowOutlineLevel(node, 1);
    g.setTextMatrix(node, 0, QStringLiteral("Group"));
    g.setTextMatrix(above ? 3 : 1, 1, QStringLiteral("12.5"));
    g.setTextMatrix(4, 1, QStringLiteral("7"));
    const int narrow = g.ColWidth(1);
    g.setTextMatrix(wide, 1, QStringLiteral("98765432101.25"));
    const int widened = g.ColWidth(1);
    QVERIFY(widened > narrow);
    const qint64 walked = g.FigureWork().rowsWalked;

    if (road == QLatin1String("hidden"))
        g.setRowHidden(wide, true);
    else if (road == QLatin1String("outline"))
        g.Outline(1);
    else
        g.setIsCollapsed(node, QeFlexGrid::flexOutlineCollapsed);
    QCOMPARE(g.ColWidth(1), narrow);
    int opened = node;
    if (road != QLatin1String("hidden")) {
        QVERIFY(!shownRows(g).contains(wide));
        // A line added to the folded group.
        g.AddItem(QStringLiteral("\t9876543210123.25"), above ? node + 1 : node);
        opened = above ? node : node + 1;
        QVERIFY(g.IsSubtotal(opened));
        QCOMPARE(g.ColWidth(1), narrow);
    }
    QCOMPARE(g.FigureWork().rowsWalked, walked);

    if (road == QLatin1String("hidden"))
        g.setRowHidden(wide, false);
    else if (road == QLatin1String("outline"))
        g.Outline(-1);
    else
        g.setIsCollapsed(opened, QeFlexGrid::flexOutlineExpanded);
    QVERIFY(g.ColWidth(1) >= widened);
    QVERIFY(allFit(g, 1));
    QCOMPARE(g.FigureWork().rowsWalked, walked);
}

// A grid wider than its window keeps its fixed columns at the left edge while the rest scrolls:
// they show as they did at the start, headers and rows, the scrolled columns passing under
// them; a click there finds them; the keys keep the current cell clear of them.
void TestQeFlexGrid::fixedColumnsStandStill_data()
{
    QTest::addColumn<int>("fixed");
    QTest::newRow("one fixed column") << 1;
    QTest::newRow("two fixed columns") << 2;
}

void TestQeFlexGrid::fixedColumnsStandStill()
{
    QFETCH(int, fixed);
    WideGridWindow w(40);
    QeFlexGrid *g = w.g;
    g->setFixedCols(fixed);
    for (int r = 1; r <= 40; ++r)
        g->setTextMatrix(r, 0, QString::number(r));
    QVERIFY(w.show());
    g->Refresh();
    QHeaderView *header = g->horizontalHeader();
    QScrollBar *h = g->horizontalScrollBar();
    QCOMPARE(h->value(), 0);
    const int edge = fixedEdge(*g);
    QCOMPARE(edge, header->sectionPosition(fixed));
    const QRect body(0, 0, edge, g->viewport()->height());
    const QRect strip(0, 0, edge, header->height());
    const QImage bodyAtStart = g->viewport()->grab(body).toImage();
    const QImage stripAtStart = header->viewport()->grab(strip).toImage();

    QTest::keyClick(g, Qt::Key_End);
    QCOMPARE(g->Col(), 15);
    QCOMPARE(h->value(), h->maximum());
    checkScrollAgrees(*g, "End");
    QVERIFY(g->columnAt(edge) > fixed + 1);   // what scrolled passes under them
    QVERIFY(g->viewport()->grab(body).toImage() == bodyAtStart);
    QVERIFY(header->viewport()->grab(strip).toImage() == stripAtStart);

    // Their cells are found where they stand.
    const int viewRow = 2;
    const QPoint onSerial(edge - 3, g->rowViewportPosition(viewRow) + g->rowHeight(viewRow) / 2);
    const QModelIndex serial = g->indexAt(onSerial);
    QCOMPARE(serial.column(), fixed - 1);
    QVERIFY(g->visualRect(serial).contains(onSerial));
    QCOMPARE(g->ColPos(fixed - 1), vb::PixelsToTwips(g->viewport()->x() + header->sectionPosition(fixed - 1)));
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge - 3, header->height() / 2));
    QCOMPARE(g->MouseCol(), fixed - 1);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge - 3, header->height() / 2));
    const int across = h->value();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, onSerial);
    QCOMPARE(g->MouseCol(), fixed - 1);
    QCOMPARE(g->MouseRow(), viewRow + 1);
    QCOMPARE(g->Row(), viewRow + 1);            // the cursor takes the first column it may stand on
    QCOMPARE(g->Col(), fixed);
    // ...and the view stays where the click found it (tst_gridnav).
    QCOMPARE(h->value(), across);
    checkScrollAgrees(*g, "click on a fixed cell", false);

    QTest::keyClick(g, Qt::Key_End);
    for (int steps = 0; g->Col() > fixed && steps < 20; ++steps) {
        QTest::keyClick(g, Qt::Key_Left);
        checkScrollAgrees(*g, qPrintable(QStringLiteral("Left to %1").arg(g->Col())));
    }
    QCOMPARE(g->Col(), fixed);
    QCOMPARE(h->value(), 0);
}

// The editor of a cell the scroll bar left partly under the fixed column opens clear of it,
// on its cell: the fixed column does not cover it.
void TestQeFlexGrid::editorClearOfTheFixedColumns()
{
    WideGridWindow w(3);
    QeFlexGrid *g = w.g;
    g->setEditable(QeFlexGrid::flexEDKbdMouse);
    QVERIFY(w.show());
    g->Refresh();
    QHeaderView *header = g->horizontalHeader();
    const int edge = fixedEdge(*g);
    QVERIFY(edge > 0);
    QCOMPARE(g->Col(), 2);
    g->horizontalScrollBar()->setValue(header->sectionPosition(2) - edge + header->sectionSize(2) / 2);
    QTest::keyClick(g, Qt::Key_X);
    auto *line = openEditor<QLineEdit>(*g);
    QVERIFY(line);
    QCOMPARE(line->text(), QStringLiteral("x"));
    QVERIFY2(line->geometry().left() >= edge, qPrintable(QStringLiteral("editor at %1").arg(line->geometry().left())));
    QCOMPARE(line->geometry().left(), g->visualRect(g->currentIndex()).left());
    QTest::keyClick(line, Qt::Key_Return);
    QCOMPARE(g->TextMatrix(1, 2), QStringLiteral("x"));
}

// An editor open while the wheel scrolls the view sideways moves with its cell, and the fixed
// column shows whole over the part that went under it, as a spreadsheet's frozen column does; a
// key typed into the editor brings its cell back into sight, clear of the fixed column.
void TestQeFlexGrid::editorFollowsItsCell_data()
{
    QTest::addColumn<int>("notches");
    QTest::newRow("partly under the fixed column") << 1;
    QTest::newRow("wholly under and past it") << 4;
}

void TestQeFlexGrid::editorFollowsItsCell()
{
    QFETCH(int, notches);
    WideGridWindow w(3);
    QeFlexGrid *g = w.g;
    g->setEditable(QeFlexGrid::flexEDKbdMouse);
    numberRows(*g);
    g->setColWidth(1, 4500);
    g->setCol(1);
    QVERIFY(w.show());
    g->Refresh();
    QScrollBar *h = g->horizontalScrollBar();
    QCOMPARE(h->value(), 0);
    const int edge = fixedEdge(*g);
    QVERIFY(edge > 0);
    const QRect strip(0, 0, edge, g->viewport()->height());
    const QImage stripAtStart = g->viewport()->grab(strip).toImage();

    QTest::keyClick(g, Qt::Key_7);
    QLineEdit *line = openEditor<QLineEdit>(*g);
    QVERIFY(line);
    turnWheel(line, notches, QPoint(-1, -1), Qt::Horizontal);
    QVERIFY(h->value() > 0);
    QVERIFY(openEditor<QLineEdit>(*g) == line);
    QRect cell = g->visualRect(g->currentIndex());
    QVERIFY2(cell.left() < edge, qPrintable(QStringLiteral("cell at %1").arg(cell.left())));
    QCOMPARE(line->geometry(), cell);
    QVERIFY2(g->viewport()->grab(strip).toImage() == stripAtStart, "the editor lies over the fixed column");

    QTest::keyClick(line, Qt::Key_5);
    cell = g->visualRect(g->currentIndex());
    QVERIFY2(cell.left() >= edge, qPrintable(QStringLiteral("cell at %1").arg(cell.left())));
    QCOMPARE(line->geometry(), cell);
    QVERIFY(g->viewport()->grab(strip).toImage() == stripAtStart);
    QTest::keyClick(line, Qt::Key_Return);
    QCOMPARE(g->TextMatrix(1, 1), QStringLiteral("75"));
}

// The scroll bar or the wheel may leave the current cell under the fixed column or out of
// sight; the next act that makes a cell current brings it wholly into view, clear of the fixed
// column: a key, whether it moves the cursor or finds it at the edge already, Row or Col set
// from code, a refill. (A click leaves the view where it is: tst_gridnav.)
void TestQeFlexGrid::currentCellComesClearOfTheFixedColumns_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("view");   // where the scroll bar leaves the view
    QTest::addColumn<QString>("act");
    QTest::newRow("Left at the first column, out of sight") << 1 << "far" << "left";
    QTest::newRow("Left at the first column, partly under") << 1 << "under" << "left";
    QTest::newRow("Up on the first row") << 1 << "far" << "up";
    QTest::newRow("Right at the last column") << 15 << "start" << "right";
    QTest::newRow("End at the last column") << 15 << "start" << "end";
    QTest::newRow("Col set again, as a refill sets it") << 3 << "far" << "col";
    QTest::newRow("Row set again") << 3 << "far" << "row";
}

void TestQeFlexGrid::currentCellComesClearOfTheFixedColumns()
{
    QFETCH(int, col);
    QFETCH(QString, view);
    QFETCH(QString, act);
    WideGridWindow w(40);
    QeFlexGrid *g = w.g;
    numberRows(*g);
    g->setCol(col);
    QVERIFY(w.show());
    g->Refresh();
    QScrollBar *h = g->horizontalScrollBar();
    QHeaderView *header = g->horizontalHeader();
    const int edge = fixedEdge(*g);
    QVERIFY(edge > 0);
    checkScrollAgrees(*g, "opened");
    if (view == QLatin1String("far"))
        h->triggerAction(QAbstractSlider::SliderToMaximum);
    else if (view == QLatin1String("start"))
        h->triggerAction(QAbstractSlider::SliderToMinimum);
    else
        h->setValue(header->sectionPosition(col) - edge + header->sectionSize(col) / 2);
    g->Refresh();
    const QRect away = g->visualRect(g->currentIndex());
    QVERIFY2(away.left() < edge || away.right() >= g->viewport()->width(),
             qPrintable(QStringLiteral("cell at %1..%2 before").arg(away.left()).arg(away.right())));

    if (act == QLatin1String("left"))
        QTest::keyClick(g, Qt::Key_Left);
    else if (act == QLatin1String("up"))
        QTest::keyClick(g, Qt::Key_Up);
    else if (act == QLatin1String("right"))
        QTest::keyClick(g, Qt::Key_Right);
    else if (act == QLatin1String("end"))
        QTest::keyClick(g, Qt::Key_End);
    else if (act == QLatin1String("col"))
        g->setCol(col);
    else
        g->setRow(g->Row());
    QCOMPARE(g->Col(), col);
    checkScrollAgrees(*g, qPrintable(act));
}

// Rows fitted to their texts stay fitted when their columns' widths change: a column of words
// giving room to a wider figure, a width set, the window narrowed, a larger font. A height set
// by hand stands.
void TestQeFlexGrid::fittedRowsFollowTheirColumns_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("words give room to a figure") << QStringLiteral("figure");
    QTest::newRow("width set") << QStringLiteral("width");
    QTest::newRow("window narrowed") << QStringLiteral("window");
    QTest::newRow("larger font") << QStringLiteral("font");
}

void TestQeFlexGrid::fittedRowsFollowTheirColumns()
{
    QFETCH(QString, change);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *g = new QeFlexGrid(&window);
    layout->addWidget(g);
    window.resize(420, 400);
    const QStringList remarks = {
        QStringLiteral("Goods once sold will not be taken back"),
        QStringLiteral("being the balance of goods sent on approval and kept by the party after the second reminder"),
        QStringLiteral("cash"),
        QStringLiteral("freight charged on the consignment sent by road to the branch"),
        QStringLiteral("rate difference on the bills of the quarter ending in June, agreed by phone"),
    };
    shape(*g, int(remarks.size()), 3);
    g->setWordWrap(true);
    g->setTextMatrix(0, 1, QStringLiteral("Remarks"));
    g->setTextMatrix(0, 2, QStringLiteral("Amount"));
    g->setColWidth(0, 600);
    g->setColWidth(1, 3600);
    g->setColWidth(2, 1300);
    g->setColGivesRoom(1, true);
    g->setColDataType(2, QeFlexGrid::flexDTCurrency);
    g->setColFormat(2, QStringLiteral("##,##,###.00"));
    for (int i = 0; i < int(remarks.size()); ++i) {
        g->setTextMatrix(i + 1, 1, remarks[i]);
        g->setTextMatrix(i + 1, 2, QStringLiteral("100"));
    }
    g->setAutoSizeMode(QeFlexGrid::flexAutoSizeRowHeight);
    g->AutoSize(0, 2);
    g->setAutoSizeMode(QeFlexGrid::flexAutoSizeColWidth);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(rowsShortOfTheirTexts(*g), QString());
    QVERIFY(g->RowHeight(2) > g->RowHeight(3));
    const int remarksWidth = g->ColWidth(1);

    if (change == QLatin1String("figure"))
        g->setTextMatrix(3, 2, QStringLiteral("9999999999999.99"));
    else if (change == QLatin1String("width"))
        g->setColWidth(1, 2400);
    else if (change == QLatin1String("window"))
        window.resize(300, 400);
    else
        g->setFontSize(g->FontSize() + 3);
    QVERIFY(deliverDeferred());
    if (change != QLatin1String("font"))
        QVERIFY(g->ColWidth(1) < remarksWidth);
    QCOMPARE(rowsShortOfTheirTexts(*g), QString());

    // A height set stands, whatever the widths do after.
    g->setRowHeight(2, 2000);
    g->setColWidth(1, 1500);
    QVERIFY(deliverDeferred());
    QCOMPARE(g->RowHeight(2), 2000);
}

namespace {

// A window of 600 x 400 holding a list of 100,000 rows, each with a remark of its own that wraps
// to one, two or three lines, fitted to their texts as the quick ledger fits its rows.
struct LongFittedList {
    static constexpr int Rows = 100000;
    enum { SrNo, Remarks, Amount, Cols };
    QWidget window;
    QeFlexGrid *g;
    LongFittedList()
    {
        auto *layout = new QVBoxLayout(&window);
        g = new QeFlexGrid(&window);
        layout->addWidget(g);
        window.resize(600, 400);
        g->setRedraw(false);
        g->setCols(Cols);
        g->setRows(Rows + 1);
        g->setFormatString(QStringLiteral("SrNo|Remarks|Amount"));
        g->setColWidth(SrNo, 900);
        g->setColWidth(Remarks, 3300);
        g->setColWidth(Amount, 1500);
        g->setColDataType(Amount, QeFlexGrid::flexDTCurrency);
        g->setAllowUserResizing(QeFlexGrid::flexResizeColumns);
        for (int r = 1; r <= Rows; ++r) {
            g->setTextMatrix(r, SrNo, QString::number(r));
            g->setTextMatrix(r, Remarks, remark(r));
            g->setTextMatrix(r, Amount, QString::number(r % 977 * 13.5, 'f', 2));
        }
        g->setWordWrap(true);
        g->setAutoSizeMode(QeFlexGrid::flexAutoSizeRowHeight);
        g->AutoSize(0, Cols - 1);
        g->setAutoSizeMode(QeFlexGrid::flexAutoSizeColWidth);
        g->setRedraw(true);
    }
    static QString remark(int r)
    {
        switch (r % 3) {
        case 0: return QStringLiteral("Cheque %1").arg(r);
        case 1: return QStringLiteral("Being goods sold vide bill %1 to the party, freight paid by us, lot %2").arg(r).arg(r * 7919 % 100003);
        default: return QStringLiteral("Received against bill SL/%1 by NEFT").arg(r);
        }
    }
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window) && deliverDeferred();
    }
    // The most rows the view can have in sight: none is lower than the grid's default height.
    qint64 screen() const { return g->viewport()->height() / g->verticalHeader()->defaultSectionSize() + 1; }
    qint64 fitted() const { return g->RowFitWork().rowsFitted; }
    // What the rows in sight show against their fitted heights: each row's section is the
    // height RowHeight gives it. Empty when all agree.
    QString sectionsApartFromTheirRows() const
    {
        QStringList apart;
        const int last = g->rowAt(g->viewport()->height() - 1);
        for (int vr = std::max(g->rowAt(0), 0); vr <= (last < 0 ? g->model()->rowCount() - 1 : last); ++vr) {
            const int row = g->model()->data(g->model()->index(vr, SrNo), Qt::DisplayRole).toInt();
            if (g->rowHeight(vr) != vb::TwipsToPixels(g->RowHeight(row)))
                apart << QStringLiteral("row %1 shows %2 px, is %3 twips").arg(row).arg(g->rowHeight(vr)).arg(g->RowHeight(row));
        }
        return apart.join(QStringLiteral("; "));
    }
};

} // namespace

// A long list fitted to its texts fits about a screen of rows when it opens and when its widths,
// font or wrapping change, whatever the number of its rows; rows coming into sight (a jump, a
// row up, a cell shown further down, the last row) are fitted as they come and show their texts
// whole, and a row asked for before it was seen has its fitted height. The row under the user's
// eye stays where it is: after the change the top row is still the top row, whole at the top
// edge, and a row fitted above it moves it down by just its own height.
void TestQeFlexGrid::rowsFittedAsTheyComeIntoSight_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("width set") << QStringLiteral("width");
    QTest::newRow("header dragged") << QStringLiteral("drag");
    QTest::newRow("larger font") << QStringLiteral("font");
    QTest::newRow("wrapping off") << QStringLiteral("wrap");
}

void TestQeFlexGrid::rowsFittedAsTheyComeIntoSight()
{
    QFETCH(QString, change);
    LongFittedList list;
    QeFlexGrid *g = list.g;
    QVERIFY(list.show());
    QVERIFY2(list.fitted() <= 3 * list.screen(), qPrintable(QStringLiteral("%1 rows fitted").arg(list.fitted())));
    QCOMPARE(rowsShortOfTheirTexts(*g, true), QString());
    QCOMPARE(list.sectionsApartFromTheirRows(), QString());

    // A row far out of sight, asked for: as tall as its three lines.
    const QFontMetrics fm(g->font());
    const int margin = g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1;
    QHeaderView *h = g->horizontalHeader();
    const int remarksPx = h->sectionSize(LongFittedList::Remarks);
    const int far = 70000;
    QCOMPARE(far % 3, 1);
    const int need = fm.boundingRect(QRect(0, 0, remarksPx - 1 - 2 * margin, 1000000), Qt::TextWordWrap,
                                     g->TextMatrix(far, LongFittedList::Remarks)).height();
    QVERIFY(need >= 2 * fm.height());
    QVERIFY2(vb::TwipsToPixels(g->RowHeight(far)) >= need, qPrintable(QString::number(g->RowHeight(far))));

    // A jump into the middle.
    const int top = 40001;
    qint64 before = list.fitted();
    g->setTopRow(top);
    QVERIFY(deliverDeferred());
    QCOMPARE(g->TopRow(), top);
    QVERIFY(list.fitted() - before <= 3 * list.screen());
    QCOMPARE(rowsShortOfTheirTexts(*g, true), QString());

    before = list.fitted();
    if (change == QLatin1String("width")) {
        g->setColWidth(LongFittedList::Remarks, 2400);
    } else if (change == QLatin1String("drag")) {
        QWidget *strip = h->viewport();
        QPoint at(h->sectionViewportPosition(LongFittedList::Remarks) + remarksPx - 1, h->height() / 2);
        QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, at);
        for (int step = 0; step < 5; ++step) {
            at.rx() -= 4;
            QMouseEvent move(QEvent::MouseMove, at, strip->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(strip, &move);
            g->Refresh();   // each step brought to the screen
        }
        QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, at);
    } else if (change == QLatin1String("font")) {
        g->setFontSize(g->FontSize() + 3);
    } else {
        g->setWordWrap(false);
    }
    QVERIFY(deliverDeferred());
    if (change == QLatin1String("width") || change == QLatin1String("drag"))
        QVERIFY(h->sectionSize(LongFittedList::Remarks) < remarksPx);
    // Each step fits the rows in sight again, and the rows of the last page.
    const qint64 steps = change == QLatin1String("drag") ? 5 : 1;
    QVERIFY2(list.fitted() - before <= steps * 3 * list.screen(),
             qPrintable(QStringLiteral("%1 rows fitted").arg(list.fitted() - before)));
    QCOMPARE(rowsShortOfTheirTexts(*g, true), QString());
    QCOMPARE(list.sectionsApartFromTheirRows(), QString());
    QScrollBar *bar = g->verticalScrollBar();
    const int topView = top - 1;
    QCOMPARE(g->TopRow(), top);
    QCOMPARE(bar->value(), topView);
    QCOMPARE(g->rowViewportPosition(topView), 0);

    // One row up: the row above, out of sight since the change, comes in fitted (a remark of
    // three lines where the grid wraps); the former top row stands just below it.
    const int above = top - 1, aboveView = above - 1;
    QCOMPARE(above % 3, 1);
    before = list.fitted();
    bar->setValue(bar->value() - 1);
    QVERIFY(deliverDeferred());
    QCOMPARE(g->TopRow(), above);
    QVERIFY(list.fitted() > before);
    if (g->WordWrap())
        QVERIFY(g->rowHeight(aboveView) > g->verticalHeader()->defaultSectionSize());
    QCOMPARE(g->rowViewportPosition(aboveView), 0);
    QCOMPARE(g->rowViewportPosition(topView), g->rowHeight(aboveView));
    QCOMPARE(list.sectionsApartFromTheirRows(), QString());

    // A cell further down shown, then the scroll bar dragged to its end: the rows come into
    // sight fitted, and at the end the last row shows whole at the bottom.
    for (const int target : {75000, LongFittedList::Rows}) {
        before = list.fitted();
        if (target == LongFittedList::Rows)
            bar->setValue(bar->maximum());
        else
            g->ShowCell(target, LongFittedList::Remarks);
        QVERIFY(deliverDeferred());
        const QString where = QStringLiteral("at row %1").arg(target);
        QVERIFY2(list.fitted() - before <= 3 * list.screen(), qPrintable(where));
        const QRect cell = g->visualRect(g->model()->index(target - 1, LongFittedList::Remarks));
        QVERIFY2(cell.top() >= 0 && cell.bottom() < g->viewport()->height(),
                 qPrintable(where + QStringLiteral(": %1..%2").arg(cell.top()).arg(cell.bottom())));
        QCOMPARE(rowsShortOfTheirTexts(*g, true), QString());
        QCOMPARE(list.sectionsApartFromTheirRows(), QString());
    }
    QCOMPARE(bar->value(), bar->maximum());
}

// A one-line text whose characters' widths add up to just under its room may still need more
// room drawn (kerning, rounded advances, a last glyph standing out past its advance): its row is
// fitted to the lines it takes drawn, never left one line and cut.
void TestQeFlexGrid::plainTextFitsWithItsMargin_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("text");
    QTest::newRow("Carlito") << QStringLiteral("Carlito") << 8.25 << QStringLiteral("Sales Staff");
    QTest::newRow("Liberation Sans") << QStringLiteral("Liberation Sans") << 8.25 << QStringLiteral("Cash Ref");
    QTest::newRow("DejaVu Sans Mono") << QStringLiteral("DejaVu Sans Mono") << 9.0 << QStringLiteral("WAVE TOYOTA");
}

void TestQeFlexGrid::plainTextFitsWithItsMargin()
{
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(QString, text);
    QeFlexGrid g;
    g.resize(400, 300);
    shape(g, 2, 2);
    QFont font(family);
    font.setPointSizeF(points);
    QCOMPARE(QFontInfo(font).family(), family);
    g.setFont(font);
    g.setWordWrap(true);
    g.setTextMatrix(1, 1, text);
    g.setTextMatrix(2, 1, QStringLiteral("x"));
    // The column leaves the text the room its characters' widths add up to, rounded up.
    qreal sum = 0;
    const QFontMetricsF widths(font);
    for (const QChar ch : text)
        sum += widths.horizontalAdvance(ch);
    const int margin = g.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &g) + 1;
    const int room = int(std::ceil(sum));
    g.setColWidth(1, vb::PixelsToTwips(room + 1 + 2 * margin));
    const QFontMetrics fm(font);
    const int need = fm.boundingRect(QRect(0, 0, room, 1000000), Qt::TextWordWrap, text).height();
    QVERIFY2(need > fm.boundingRect(QRect(0, 0, 1000000, 1000000), 0, text).height(),
             "drawn, the text takes more than its characters' widths");
    g.setAutoSizeMode(QeFlexGrid::flexAutoSizeRowHeight);
    g.AutoSize(0, 1);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QCOMPARE(rowsShortOfTheirTexts(g), QString());
    QVERIFY(g.RowHeight(1) > g.RowHeight(2));
}

// A text holding a sign the grid's font lacks (the rupee sign in the Liberation fonts) is drawn
// with that sign from another font, whose line is taller: on one line with room to spare, its row
// is as much taller than a row of the font's own letters as its line is laid out taller.
void TestQeFlexGrid::aGlyphOfAnotherFontFitsItsLine_data()
{
    QTest::addColumn<QString>("family");
    QTest::newRow("Liberation Sans") << QStringLiteral("Liberation Sans");
    QTest::newRow("Liberation Serif") << QStringLiteral("Liberation Serif");
}

void TestQeFlexGrid::aGlyphOfAnotherFontFitsItsLine()
{
    QFETCH(QString, family);
    QeFlexGrid g;
    g.resize(400, 300);
    shape(g, 2, 2);
    QFont font(family);
    font.setPointSizeF(9.75);
    QCOMPARE(QFontInfo(font).family(), family);
    g.setFont(font);
    g.setWordWrap(true);
    const QString rupee = QChar(0x20B9) + QStringLiteral(" 500 paid");
    const QString plain = QStringLiteral("Rs 500 paid");
    g.setTextMatrix(1, 1, rupee);
    g.setTextMatrix(2, 1, plain);
    g.setColWidth(1, 3000);
    const QFontMetrics fm(font);
    auto lineOf = [&fm](const QString &text) {
        return fm.boundingRect(QRect(0, 0, 1000, 1000000), Qt::TextWordWrap, text).height();
    };
    QVERIFY2(lineOf(rupee) > lineOf(plain), "the sign is drawn from a font of a taller line");
    g.setAutoSizeMode(QeFlexGrid::flexAutoSizeRowHeight);
    g.AutoSize(0, 1);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QCOMPARE(g.RowHeight(1) - g.RowHeight(2), vb::PixelsToTwips(lineOf(rupee) - lineOf(plain)));
}

namespace {

// A window of 600 x 400 holding a list of `rows` rows, each with a narration of its own that
// wraps to one to four lines, fitted to their texts as the quick ledger fits its rows (its
// least row height set first).
struct FittedNarrations {
    enum { SrNo, Remarks, Amount, Cols };
    QWidget window;
    QeFlexGrid *g;
    explicit FittedNarrations(int rows, int leastTwips = 0)
    {
        auto *layout = new QVBoxLayout(&window);
        g = new QeFlexGrid(&window);
        layout->addWidget(g);
        window.resize(600, 400);
        g->setRedraw(false);
        g->setCols(Cols);
        g->setRows(rows + 1);
        g->setFormatString(QStringLiteral("SrNo|Remarks|Amount"));
        g->setColWidth(SrNo, 900);
        g->setColWidth(Remarks, 3300);
        g->setColWidth(Amount, 1500);
        g->setColDataType(Amount, QeFlexGrid::flexDTCurrency);
        for (int r = 1; r <= rows; ++r) {
            g->setTextMatrix(r, SrNo, QString::number(r));
            g->setTextMatrix(r, Remarks, narration(r));
            g->setTextMatrix(r, Amount, QString::number(r % 977 * 13.5, 'f', 2));
        }
        g->setWordWrap(true);
        g->setRowHeightMin(leastTwips);
        g->setAutoSizeMode(QeFlexGrid::flexAutoSizeRowHeight);
        g->AutoSize(0, Cols - 1);
        g->setAutoSizeMode(QeFlexGrid::flexAutoSizeColWidth);
        g->setRedraw(true);
    }
    static QString narration(int r)
    {
        QString t = QStringLiteral("Bill %1 of lot %2").arg(r).arg(r * 7919 % 100003);
        for (int i = 0; i < r * 7 % 5; ++i)
            t += QStringLiteral(", goods sent by road");
        return t;
    }
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window) && deliverDeferred();
    }
    QList<int> heights() const
    {
        QList<int> h;
        for (int r = 0; r < g->Rows(); ++r)
            h << g->RowHeight(r);
        return h;
    }
    // The view's last place as its rows stand: the first row from which the rest fit the view.
    int lastPlace() const
    {
        const int count = g->model()->rowCount();
        int first = count, y = 0;
        while (first > 0 && y + g->rowHeight(first - 1) <= g->viewport()->height())
            y += g->rowHeight(--first);
        return first;
    }
    // Rows in sight whose sections differ from their fitted heights; empty when all agree.
    QString sectionsApartFromTheirRows() const
    {
        QStringList apart;
        const int last = g->rowAt(g->viewport()->height() - 1);
        for (int vr = std::max(g->rowAt(0), 0); vr <= (last < 0 ? g->model()->rowCount() - 1 : last); ++vr)
            if (g->rowHeight(vr) != vb::TwipsToPixels(g->RowHeight(vr + 1)))
                apart << QStringLiteral("row %1 shows %2 px, is %3 twips").arg(vr + 1).arg(g->rowHeight(vr)).arg(g->RowHeight(vr + 1));
        return apart.join(QStringLiteral("; "));
    }
};

// A change of what the rows are fitted at, made the same way on any list.
void changeFit(QeFlexGrid *g, const QString &change)
{
    if (change == QLatin1String("width"))
        g->setColWidth(FittedNarrations::Remarks, 2200);
    else if (change == QLatin1String("font"))
        g->setFontSize(g->FontSize() + 3);
    else
        g->setWordWrap(false);
}

} // namespace

// A row's height, measured for whoever asks (a print or an export asks for every row), is kept
// for the fit it was measured at: a first pass over every row measures each row not yet fitted
// once, a second measures nothing, however many distinct texts the list holds. A change of
// widths, font or wrapping fits them again: no height kept from before the change is given.
void TestQeFlexGrid::rowHeightKeptForItsFit_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("width") << QStringLiteral("width");
    QTest::newRow("font") << QStringLiteral("font");
    QTest::newRow("wrapping off") << QStringLiteral("wrap");
}

void TestQeFlexGrid::rowHeightKeptForItsFit()
{
    QFETCH(QString, change);
    constexpr int Rows = 5000;   // more distinct texts than a column keeps known
    FittedNarrations list(Rows);
    QeFlexGrid *g = list.g;
    QVERIFY(list.show());
    const QeFlexGrid::RowFitCost start = g->RowFitWork();
    const QList<int> first = list.heights();
    const QeFlexGrid::RowFitCost once = g->RowFitWork();
    QVERIFY2(once.rowsFitted - start.rowsFitted <= Rows && once.rowsFitted - start.rowsFitted > Rows / 2,
             qPrintable(QStringLiteral("%1 rows fitted").arg(once.rowsFitted - start.rowsFitted)));
    QCOMPARE(list.heights(), first);
    const QeFlexGrid::RowFitCost twice = g->RowFitWork();
    QCOMPARE(twice.rowsFitted, once.rowsFitted);
    QCOMPARE(twice.textsMeasured, once.textsMeasured);

    // After the change, the heights a list fitted only at the new look gives.
    changeFit(g, change);
    QVERIFY(deliverDeferred());
    FittedNarrations fresh(Rows);
    changeFit(fresh.g, change);
    QVERIFY(fresh.show());
    const QList<int> after = list.heights();
    QCOMPARE(after, fresh.heights());
    QVERIFY(after != first);
    QCOMPARE(list.sectionsApartFromTheirRows(), QString());
}

// Scrolled to its end, by the scroll bar or by Ctrl+End, a fitted list stands at the first row
// from which the rest fit the view, that row whole at the top edge and the last row whole below.
void TestQeFlexGrid::endOfAFittedListStartsWithAWholeRow_data()
{
    QTest::addColumn<bool>("key");
    QTest::newRow("scroll bar to its end") << false;
    QTest::newRow("Ctrl+End") << true;
}

void TestQeFlexGrid::endOfAFittedListStartsWithAWholeRow()
{
    QFETCH(bool, key);
    FittedNarrations list(300);
    QeFlexGrid *g = list.g;
    QVERIFY(list.show());
    QScrollBar *bar = g->verticalScrollBar();
    if (key) {
        g->setFocus();
        QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
    } else {
        bar->setValue(bar->maximum());
    }
    QVERIFY(deliverDeferred());
    QCOMPARE(list.sectionsApartFromTheirRows(), QString());
    const int place = list.lastPlace();
    QCOMPARE(bar->maximum(), place);
    QCOMPARE(bar->value(), place);
    // The rows from there leave room below the last one (else nothing would be cut either way).
    int rest = 0;
    for (int vr = place; vr < g->model()->rowCount(); ++vr)
        rest += g->rowHeight(vr);
    QVERIFY(rest < g->viewport()->height());
    QCOMPARE(g->rowAt(0), place);
    QCOMPARE(g->visualRect(g->model()->index(place, FittedNarrations::SrNo)).top(), 0);
    const QRect last = g->visualRect(g->model()->index(g->model()->rowCount() - 1, FittedNarrations::Remarks));
    QVERIFY2(last.top() > 0 && last.bottom() < g->viewport()->height(), qPrintable(QStringLiteral("%1..%2").arg(last.top()).arg(last.bottom())));
    QCOMPARE(rowsShortOfTheirTexts(*g, true), QString());
}

// A font change a few rows from the end keeps the top row at the top where the rows' new
// heights leave a place for it there, and otherwise moves it only to the new last place.
void TestQeFlexGrid::topRowKeptThroughAFontChange_data()
{
    QTest::addColumn<double>("points");
    QTest::newRow("7 pt") << 7.0;
    QTest::newRow("11 pt") << 11.0;
    QTest::newRow("14 pt") << 14.0;
    QTest::newRow("20 pt") << 20.0;
}

void TestQeFlexGrid::topRowKeptThroughAFontChange()
{
    QFETCH(double, points);
    FittedNarrations list(1000);
    QeFlexGrid *g = list.g;
    QVERIFY(list.show());
    QScrollBar *bar = g->verticalScrollBar();
    const int top = bar->maximum() - 3;
    bar->setValue(top);
    QVERIFY(deliverDeferred());
    QCOMPARE(g->rowAt(0), top);

    g->setFontSize(points);
    QVERIFY(deliverDeferred());
    QCOMPARE(list.sectionsApartFromTheirRows(), QString());
    const int place = list.lastPlace();
    QCOMPARE(bar->maximum(), place);
    QCOMPARE(bar->value(), std::min(top, place));
    QCOMPARE(g->rowAt(0), bar->value());
    QCOMPARE(g->rowViewportPosition(bar->value()), 0);
    QCOMPARE(rowsShortOfTheirTexts(*g, true), QString());
}

// A height set by hand ends the fit; every other row keeps the height its texts give it at the
// widths of that moment, rows never seen and rows last seen before a change alike.
void TestQeFlexGrid::heightSetFitsTheRowsNotSeen()
{
    FittedNarrations list(300), fresh(300);
    QeFlexGrid *g = list.g;
    QVERIFY(list.show());
    QScrollBar *bar = g->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);   // rows in the middle seen at the first widths
    QVERIFY(deliverDeferred());
    bar->setValue(0);
    QVERIFY(deliverDeferred());
    changeFit(g, QStringLiteral("width"));
    QVERIFY(deliverDeferred());
    g->setRowHeight(1, 2000);
    QVERIFY(deliverDeferred());

    changeFit(fresh.g, QStringLiteral("width"));
    QVERIFY(fresh.show());
    QList<int> expected = fresh.heights();
    expected[1] = 2000;
    QCOMPARE(list.heights(), expected);
    for (const int at : {bar->maximum() / 2, bar->maximum()}) {
        bar->setValue(at);
        QVERIFY(deliverDeferred());
        QCOMPARE(rowsShortOfTheirTexts(*g, true), QString());
    }
}

// Lowering the least row height fits the rows again: a row fitted while the least height
// covered its texts takes its own height, in sight or not.
void TestQeFlexGrid::leastHeightLoweredFitsTheRowsAgain()
{
    const int least = 3000;   // 200 pixels: more than any of the texts takes
    FittedNarrations list(300, least), fresh(300);
    QeFlexGrid *g = list.g;
    QVERIFY(list.show());
    const QList<int> tall = list.heights();   // every row fitted under the least height
    QVERIFY(std::all_of(tall.begin() + 1, tall.end(), [least](int h) { return h == least; }));

    g->setRowHeightMin(0);
    QVERIFY(deliverDeferred());
    QVERIFY(fresh.show());
    QCOMPARE(list.heights(), fresh.heights());
    QCOMPARE(list.sectionsApartFromTheirRows(), QString());
    QCOMPARE(rowsShortOfTheirTexts(*g, true), QString());
}

namespace {

// A text of two words that wraps to another number of lines in `other` than in `font` at `room`
// pixels: its second word repeats the letter whose width differs most between the two, until
// one font's text takes two lines and the other's one. Empty when none does.
QString wrapsOtherwise(const QFont &font, const QFont &other, int room)
{
    const QFontMetricsF a(font), b(other);
    QChar letter = QLatin1Char('a');
    for (char ch = 'a'; ch <= 'z'; ++ch)
        if (std::abs(a.horizontalAdvance(QLatin1Char(ch)) - b.horizontalAdvance(QLatin1Char(ch)))
            > std::abs(a.horizontalAdvance(letter) - b.horizontalAdvance(letter)))
            letter = QLatin1Char(ch);
    auto lines = [room](const QFont &f, const QString &text) {
        const QFontMetrics fm(f);
        return qRound(fm.boundingRect(QRect(0, 0, room, 1000000), Qt::TextWordWrap, text).height() / double(fm.lineSpacing()));
    };
    // A first word of one to twelve dots moves where the second one crosses the room.
    for (int dots = 1; dots <= 12; ++dots) {
        for (int n = 1; n < 200; ++n) {
            const QString text = QString(dots, QLatin1Char('.')) + QLatin1Char(' ') + QString(n, letter);
            if (lines(font, text) != lines(other, text))
                return text;
        }
    }
    return QString();
}

// A list of 2,000 rows in the list windows' font (Calibri, or Carlito with its widths), a short
// remark on each in a narrow column that wraps, but on row `row`, which holds `text`.
struct RemarkList {
    static constexpr int Rows = 2000;
    enum { SrNo, Remarks, Amount, Cols };
    QWidget window;
    QeFlexGrid *g;
    RemarkList(int row, const QString &text)
    {
        auto *layout = new QVBoxLayout(&window);
        g = new QeFlexGrid(&window);
        layout->addWidget(g);
        window.resize(600, 400);
        QFont font(QStringLiteral("Carlito"));
        font.setPointSizeF(11.25);
        g->setFont(font);
        g->setRedraw(false);
        g->setCols(Cols);
        g->setRows(Rows + 1);
        g->setFormatString(QStringLiteral("SrNo|Remarks|Amount"));
        g->setColWidth(SrNo, 900);
        g->setColWidth(Remarks, 1800);
        g->setColWidth(Amount, 1500);
        g->setColDataType(Amount, QeFlexGrid::flexDTCurrency);
        for (int r = 1; r <= Rows; ++r) {
            g->setTextMatrix(r, SrNo, QString::number(r));
            g->setTextMatrix(r, Remarks, r == row ? text : QStringLiteral("Bill %1").arg(r));
            g->setTextMatrix(r, Amount, QString::number(r % 977 * 13.5, 'f', 2));
        }
        g->setWordWrap(true);
    }
    void fit()
    {
        g->setAutoSizeMode(QeFlexGrid::flexAutoSizeRowHeight);
        g->AutoSize(0, Cols - 1);
        g->setAutoSizeMode(QeFlexGrid::flexAutoSizeColWidth);
        g->setRedraw(true);
    }
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window) && deliverDeferred();
    }
    // The room a remark's text has in its cell.
    int room() const
    {
        const int margin = g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1;
        return vb::TwipsToPixels(g->ColWidth(Remarks)) - 1 - 2 * margin;
    }
};

} // namespace

// Anything that changes what a row draws makes the height kept for it unknown: after every row's
// height was asked for (as a print asks), a change of a cell's text, font, bold, italic, size or
// format, or of its column's format, data type or list, or of the fixed rows, or a check-box
// column made fixed (where it shows its text), gives the row the height a twin list fitted afresh
// with the change gives it, whether the row is out of sight (asked for) or in sight (drawn at once).
void TestQeFlexGrid::heightKeptGoesWithWhatTheRowDraws_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("inSight");
    for (const char *change : {"text", "bold", "italic", "font name", "font size", "cell format", "column format",
                               "column data type", "column list", "fixed rows", "fixed columns"}) {
        if (QLatin1String(change) != QLatin1String("fixed rows"))
            QTest::addRow("%s, out of sight", change) << QString::fromLatin1(change) << false;
        QTest::addRow("%s, in sight", change) << QString::fromLatin1(change) << true;
    }
}

void TestQeFlexGrid::heightKeptGoesWithWhatTheRowDraws()
{
    QFETCH(QString, change);
    QFETCH(bool, inSight);
    const int row = inSight ? 1 : 1500;
    const QString remark = QStringLiteral("Being goods sent on approval and kept by the party after the second reminder");
    // What the row holds before the change, chosen so that the change moves its height.
    QString text = remark;
    QFont other;
    {
        RemarkList probe(row, QString());
        const QFont font = probe.g->font();
        other = font;
        if (change == QLatin1String("text"))
            text = QStringLiteral("Cheque 12");
        else if (change == QLatin1String("bold"))
            other.setBold(true);
        else if (change == QLatin1String("italic"))
            other.setItalic(true);
        else if (change == QLatin1String("font name"))
            other.setFamily(QStringLiteral("DejaVu Sans Mono"));
        if (other != font)
            text = wrapsOtherwise(font, other, probe.room());
        else if (change.contains(QLatin1String("format")))
            text = QStringLiteral("45000");   // a day, shown by the format as a long date
        else if (change == QLatin1String("column list") || change == QLatin1String("fixed rows"))
            text = QStringLiteral("7");       // an id, shown by the list as its text
    }
    QVERIFY2(!text.isEmpty(), "a text that wraps otherwise");
    const QString list = QStringLiteral("#7;") + remark + QStringLiteral("|#8;Cash");
    const QString dateFormat = QStringLiteral("dddd dd mmmm yyyy");
    auto setUp = [&](RemarkList &l) {
        if (change == QLatin1String("fixed rows"))
            l.g->setColComboList(RemarkList::Remarks, list);
        else if (change == QLatin1String("fixed columns"))
            l.g->setColDataType(RemarkList::Remarks, QeFlexGrid::flexDTBoolean);   // a check box, no text
    };
    auto makeChange = [&](RemarkList &l) {
        QeFlexGrid *g = l.g;
        const int c = RemarkList::Remarks;
        if (change == QLatin1String("text"))
            g->setTextMatrix(row, c, remark + QStringLiteral(", freight paid by us, lot 4411"));
        else if (change == QLatin1String("bold"))
            g->setCell(QeFlexGrid::flexcpFontBold, row, c, true);
        else if (change == QLatin1String("italic"))
            g->setCell(QeFlexGrid::flexcpFontItalic, row, c, true);
        else if (change == QLatin1String("font name"))
            g->setCell(QeFlexGrid::flexcpFontName, row, c, other.family());
        else if (change == QLatin1String("font size"))
            g->setCell(QeFlexGrid::flexcpFontSize, row, c, g->FontSize() + 4);
        else if (change == QLatin1String("cell format"))
            g->setCell(QeFlexGrid::flexcpCustomFormat, row, c, dateFormat);
        else if (change == QLatin1String("column format"))
            g->setColFormat(c, dateFormat);
        else if (change == QLatin1String("column data type"))
            g->setColDataType(c, QeFlexGrid::flexDTBoolean);
        else if (change == QLatin1String("column list"))
            g->setColComboList(c, list);
        else if (change == QLatin1String("fixed rows"))
            g->setFixedRows(2);
        else
            g->setFixedCols(c + 1);
    };

    RemarkList kept(row, text);
    setUp(kept);
    kept.fit();
    QVERIFY(kept.show());
    QList<int> first;
    for (int r = 0; r < kept.g->Rows(); ++r)
        first << kept.g->RowHeight(r);
    makeChange(kept);
    QVERIFY(deliverDeferred());

    RemarkList fresh(row, text);
    setUp(fresh);
    makeChange(fresh);
    fresh.fit();
    QVERIFY(fresh.show());
    const int height = fresh.g->RowHeight(row);
    QVERIFY2(height != first[row], qPrintable(QStringLiteral("the change leaves row %1 %2 twips high").arg(row).arg(height)));
    if (inSight) {
        // Drawn at the height at once, before anyone asks for it: the row's section, or the strip
        // of the fixed rows.
        if (row < kept.g->FixedRows()) {
            QCOMPARE(kept.g->horizontalHeader()->height(), fresh.g->horizontalHeader()->height());
        } else {
            const QModelIndex cell = kept.g->model()->index(row - kept.g->FixedRows(), RemarkList::Remarks);
            QCOMPARE(kept.g->visualRect(cell).height(),
                     fresh.g->visualRect(fresh.g->model()->index(cell.row(), cell.column())).height());
        }
        QCOMPARE(rowsShortOfTheirTexts(*kept.g, true), QString());
    }
    QCOMPARE(kept.g->RowHeight(row), height);
}

void TestQeFlexGrid::autoSizeFollowsTheWidestDrawnText_data()
{
    QTest::addColumn<QString>("wide");
    QTest::newRow("a narration of a journal") << QStringLiteral("Amount adjusted between parties on 12/03/2024, JV JRNL-14523");
    QTest::newRow("wide letters") << QStringLiteral("W").repeated(59);
}

// A long list's column sized to its texts is as wide as the widest text it draws, though
// thousands of texts have more characters and draw narrower; and it measures a handful of texts
// to find it, chosen by the most each can take drawn.
void TestQeFlexGrid::autoSizeFollowsTheWidestDrawnText()
{
    QFETCH(QString, wide);
    QeFlexGrid g;
    g.setCols(2);
    g.setRows(5001);
    g.setFixedRows(1);
    g.setFixedCols(1);
    g.setTextMatrix(0, 1, QStringLiteral("Narration"));
    for (int r = 1; r < g.Rows(); ++r) {
        g.setTextMatrix(r, 0, QString::number(r));
        // 61 characters, most of them narrow.
        QString narrow = QStringLiteral("Paid %1 ").arg(r);
        narrow += QString(61 - narrow.size(), QLatin1Char('i'));
        g.setTextMatrix(r, 1, narrow);
    }
    for (const int r : {7, 2500, 4999})
        g.setTextMatrix(r, 1, wide);
    const QFontMetrics fm(g.font());
    QVERIFY(wide.size() < g.TextMatrix(1, 1).size());
    QVERIFY(fm.horizontalAdvance(wide) > fm.horizontalAdvance(g.TextMatrix(1, 1)));
    const qint64 before = g.AutoSizeTextsMeasured();
    g.AutoSize(1);
    QVERIFY2(g.ColWidth(1) >= vb::PixelsToTwips(fm.horizontalAdvance(wide)),
             qPrintable(QStringLiteral("%1 twips for a text of %2 pixels").arg(g.ColWidth(1)).arg(fm.horizontalAdvance(wide))));
    const qint64 measured = g.AutoSizeTextsMeasured() - before;
    QVERIFY2(measured > 0 && measured <= 8, qPrintable(QString::number(measured)));
}

// A long list of codes of one shape (bill numbers), each of which could be the widest by the most
// it can take drawn, is as wide as its widest code, or a pixel more, from a few hundred measured.
void TestQeFlexGrid::autoSizeOfManyCodesAlike()
{
    QeFlexGrid g;
    g.setCols(2);
    g.setRows(20001);
    g.setFixedRows(1);
    int widest = 0;
    const QFontMetrics fm(g.font());
    for (int r = 1; r < g.Rows(); ++r) {
        g.setTextMatrix(r, 1, QStringLiteral("SL/%1").arg(r, 5, 10, QLatin1Char('0')));
        widest = std::max(widest, fm.horizontalAdvance(g.TextMatrix(r, 1)));
    }
    const qint64 before = g.AutoSizeTextsMeasured();
    g.AutoSize(1);
    const int width = g.ColWidth(1);
    QVERIFY2(width >= vb::PixelsToTwips(widest + 10) && width <= vb::PixelsToTwips(widest + 12),
             qPrintable(QStringLiteral("%1 twips for codes of %2 pixels").arg(width).arg(widest)));
    QVERIFY2(g.AutoSizeTextsMeasured() - before <= 300, qPrintable(QString::number(g.AutoSizeTextsMeasured() - before)));
}

// A long list's column sized to its texts holds its widest drawn text of every kind, though
// thousands of texts of that kind are longer: a text of other characters than plain ASCII, a bold
// cell in the bold font's widths, a cell shown through a format of its own, a column shown
// through a format or a list, a code of figures among narrower codes of letters that weigh more,
// a figure among thousands of its shape that the font draws narrower (Liberation Sans kerns
// "11"), and a word the font draws with a ligature wider than its pairs tell (DejaVu Serif's
// "ffi") among texts a pixel narrower, whether it comes last or first. The widest is found by
// laying out a handful of texts.
void TestQeFlexGrid::autoSizeHoldsTheWidestOfEveryKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("not plain ASCII") << QStringLiteral("rupee");
    QTest::newRow("bold") << QStringLiteral("bold");
    QTest::newRow("a format of the cell's own") << QStringLiteral("cell format");
    QTest::newRow("a column's format") << QStringLiteral("column format");
    QTest::newRow("a column's list") << QStringLiteral("list");
    QTest::newRow("figures among letters") << QStringLiteral("figures");
    QTest::newRow("figures of one shape, kerned") << QStringLiteral("kerned");
    QTest::newRow("a ligature, last") << QStringLiteral("ligature last");
    QTest::newRow("a ligature, first") << QStringLiteral("ligature first");
}

void TestQeFlexGrid::autoSizeHoldsTheWidestOfEveryKind()
{
    QFETCH(QString, kind);
    constexpr int Rows = 4000;
    QeFlexGrid g;
    const bool ligature = kind.startsWith(QLatin1String("ligature"));
    QFont font(kind == QLatin1String("kerned") ? QStringLiteral("Liberation Sans")
               : ligature                      ? QStringLiteral("DejaVu Serif")
                                               : QStringLiteral("Carlito"));
    font.setPointSizeF(kind == QLatin1String("kerned") ? 8.25 : ligature ? 8 : 11.25);
    font.setBold(ligature);
    QCOMPARE(QFontInfo(font).family(), font.family());
    g.setFont(font);
    g.setCols(2);
    g.setRows(Rows + 1);
    g.setFixedRows(1);
    g.setFixedCols(1);
    g.setTextMatrix(0, 1, QStringLiteral("Text"));
    const QString rupee = QChar(0x20B9) + QStringLiteral(" ");
    // The many texts, longer than the widest one, then the widest on a few rows.
    QString many, wide;
    if (kind == QLatin1String("rupee")) {
        many = rupee + QString(40, QLatin1Char('i'));
        wide = rupee + QString(20, QLatin1Char('W'));
    } else if (kind == QLatin1String("bold")) {
        many = QStringLiteral("Total ") + QString(60, QLatin1Char('i'));
        wide = QString(24, QLatin1Char('W'));
    } else if (kind == QLatin1String("cell format") || kind == QLatin1String("column format")) {
        // Shown as dates: "Sunday 5 May 2024" is narrower than "Wednesday 25 September 2024".
        many = QStringLiteral("2024-05-05");
        wide = QStringLiteral("2024-09-25");
    } else if (kind == QLatin1String("list")) {
        g.setColComboList(1, QStringLiteral("#7;Wholesale Widget Works|#12345;ii"));
        many = QStringLiteral("12345");
        wide = QStringLiteral("7");
    } else if (kind == QLatin1String("kerned")) {
        many = QStringLiteral("11111");
        wide = QStringLiteral("98765");
        QVERIFY(QFontMetrics(font).horizontalAdvance(many) < QFontMetrics(font).horizontalAdvance(wide));
    } else if (ligature) {
        // A text of letters without ligatures a pixel narrower than the word drawn.
        wide = QStringLiteral("efficientf) st");
        const QFontMetrics fm(font);
        const int target = fm.horizontalAdvance(wide) - 1;
        for (int m = 0; m < 8 && many.isEmpty(); ++m)
            for (int e = 0; e < 12 && many.isEmpty(); ++e)
                for (int i = 0; i < 20 && many.isEmpty(); ++i) {
                    const QString t = QString(m, QLatin1Char('m')) + QString(e, QLatin1Char('e')) + QString(i, QLatin1Char('i'));
                    if (fm.horizontalAdvance(t) == target)
                        many = t;
                }
        QVERIFY2(!many.isEmpty(), "a text a pixel narrower");
    } else {
        // Codes of letters that weigh more by their letters' margin, a code of figures wider.
        wide = QStringLiteral("1234567890123");
        const QFontMetrics fm(font);
        many = QStringLiteral("a");
        while (fm.horizontalAdvance(many + QLatin1Char('a')) < fm.horizontalAdvance(wide) - 1)
            many += QLatin1Char('a');
        QVERIFY(fm.horizontalAdvance(many) < fm.horizontalAdvance(wide));
    }
    const QString dates = QStringLiteral("dddd d mmmm yyyy");
    for (int r = 1; r <= Rows; ++r) {
        // The wide texts stand first: a choice by length alone takes the later rows on a tie.
        const bool isWide = kind == QLatin1String("kerned") || kind == QLatin1String("ligature last") ? r == Rows
                            : kind == QLatin1String("figures") || kind == QLatin1String("ligature first")
                                ? r == 1
                                : (r == 1 || r == 2 || r == 3);
        g.setTextMatrix(r, 1, isWide ? wide : many);
        if (kind == QLatin1String("bold") && (isWide || r % 40 == 0))
            g.setCell(QeFlexGrid::flexcpFontBold, r, 1, true);
        if (kind == QLatin1String("cell format"))
            g.setCell(QeFlexGrid::flexcpCustomFormat, r, 1, dates);
    }
    if (kind == QLatin1String("column format"))
        g.setColFormat(1, dates);
    // The widest text as the cells draw it, each in its own font.
    int widest = 0;
    for (int r = 0; r <= Rows; ++r)
        widest = std::max(widest, QFontMetrics(g.Cell(QeFlexGrid::flexcpFont, r, 1).value<QFont>()).horizontalAdvance(g.TextDisplay(r, 1)));
    QVERIFY(g.TextDisplay(1, 1) != g.TextMatrix(1, 1) || kind == QLatin1String("rupee") || kind == QLatin1String("bold")
            || kind == QLatin1String("figures") || kind == QLatin1String("kerned") || ligature);
    const qint64 before = g.AutoSizeTextsMeasured();
    g.AutoSize(1);
    QVERIFY2(g.ColWidth(1) >= vb::PixelsToTwips(widest + 10),
             qPrintable(QStringLiteral("%1 twips for a text of %2 pixels").arg(g.ColWidth(1)).arg(widest)));
    const qint64 measured = g.AutoSizeTextsMeasured() - before;
    QVERIFY2(measured <= 8, qPrintable(QStringLiteral("%1 texts laid out").arg(measured)));
}

QTEST_MAIN(TestQeFlexGrid)
#include "tst_qeflexgrid.moc"
