// The group-by grid control and the grouped-grid report window: making groups from column
// headers, the group bar's staircase and height, sorting, outline rows with their level colours,
// sums and captions, reordering, ungrouping and Esc, collapse and expand, the limits, and the
// window that copies another grid into the control.
#include "core/QeCDlg.h"
#include "lists/basQeFlexGrid.h"
#include "platform/MsgBox.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "reports/QeGroupGrid.h"
#include "reports/frmRpt_Tree.h"

#include "TestSupport.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// Party, City, Item, Qty, Amount.
const char *const DataRows[] = {
    "Asha\tPune\tRod\t2\t100",
    "Bharat\tMumbai\tPipe\t1\t50",
    "Asha\tMumbai\tPipe\t3\t30",
    "Bharat\tPune\tRod\t4\t400",
    "Asha\tPune\tPipe\t5\t5",
};

void fill(QeFlexGrid *g)
{
    g->setRows(1);
    g->setFixedRows(1);
    g->setFixedCols(0);
    g->setFormatString(QStringLiteral("Party|City|Item|Qty|Amount"));
    for (const char *r : DataRows)
        g->AddItem(QString::fromLatin1(r));
}

std::unique_ptr<QeGroupGrid> makeControl()
{
    auto gg = std::make_unique<QeGroupGrid>();
    gg->resize(900, 500);
    fill(gg->vsFlexGrid());
    gg->show();
    gg->vsFlexGrid()->Refresh();
    return gg;
}

// "N" for an outline row, "d" for a data row, in grid order.
QString shape(const QeFlexGrid *g)
{
    QString s;
    for (int r = 1; r < g->Rows(); ++r)
        s += g->IsSubtotal(r) ? QStringLiteral("N%1").arg(g->RowOutlineLevel(r)) : QStringLiteral("d");
    return s;
}

// A left press on a header cell of the grid, as the user makes it.
void pressHeader(QeGroupGrid *gg, int col)
{
    QeFlexGrid *g = gg->vsFlexGrid();
    g->Refresh();
    QHeaderView *h = g->horizontalHeader();
    QTest::mousePress(h->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(h->sectionViewportPosition(col) + 4, 4));
}

// Makes a group of a column: a press on its header, then the new box dragged into the bar and
// let go there with its left edge at `left` (twips).
QeGroupBox *groupColumn(QeGroupGrid *gg, int col, double left)
{
    const int before = gg->GroupCount();
    pressHeader(gg, col);
    if (gg->GroupCount() != before + 1)
        return nullptr;
    QeGroupBox *box = gg->GroupBoxAt(gg->GroupCount() - 1);
    const double gx = gg->GrabX(), gy = gg->GrabY();
    gg->picGroup_MouseMove(box, 1, 0, gx + (left - box->Left()), gy - box->Top());
    // The pointer keeps its place on the moved box.
    gg->picGroup_MouseUp(box, 1, 0, gx, gy);
    gg->picGroup_Click(box);
    return box;
}

// Drags an existing box with the pointer to a point of the control (twips) and lets it go.
void dragBoxTo(QeGroupGrid *gg, QeGroupBox *box, double x, double y)
{
    gg->picGroup_MouseDown(box, 1, 0, 30, 30);
    gg->picGroup_MouseMove(box, 1, 0, x - box->Left(), y - box->Top());
    QPointer<QeGroupBox> guard(box);
    gg->picGroup_MouseUp(box, 1, 0, x - box->Left(), y - box->Top());
    if (guard)
        gg->picGroup_Click(box);
}

} // namespace

class TestGroupGrid : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void levelColours_data();
    void levelColours();
    void initialState();
    void sumColsProperty();

    void headerClickSorts();
    void dragFromHeaderWithPointer();
    void oneGroup();
    void sumsOnOutlineRows_data();
    void sumsOnOutlineRows();
    void twoAndThreeGroups();
    void groupLimit();
    void sameHeaderTwice();
    void clickReversesOrder();
    void reorderBySideDrag();
    void dropOnGrid();
    void removeLastGroup();
    void captionsNameTheOutlineRows();
    void escape();
    void collapseExpand();
    void updateRegroupsNewRows();
    void emptyGrid();

    void treeCopiesVisibleCells();
    void treeCopyFails();
    void treeFontPrintExport();

private:
    std::unique_ptr<ScriptedBoxes> m_boxes;
};

void TestGroupGrid::initTestCase() { isolateSettings(); }

void TestGroupGrid::cleanup()
{
    QeCDlg::SetFileDialogDriver({});
}

void TestGroupGrid::levelColours_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("0") << 0 << QColor(255, 255, 100);
    QTest::newRow("1") << 1 << QColor(200, 255, 255);
    QTest::newRow("2") << 2 << QColor(255, 200, 255);
    QTest::newRow("3") << 3 << QColor(255, 255, 200);
    QTest::newRow("4") << 4 << QColor(100, 255, 255);
    QTest::newRow("5") << 5 << QColor(255, 100, 255);
    QTest::newRow("6") << 6 << QColor(255, 255, 255);
    QTest::newRow("9") << 9 << QColor(255, 255, 255);
}

void TestGroupGrid::levelColours()
{
    QFETCH(int, level);
    QFETCH(QColor, colour);
    QCOMPARE(vb::ToQColor(QeGroupGrid::GetLevelColor(level)), colour);
}

void TestGroupGrid::initialState()
{
    auto gg = makeControl();
    QeFlexGrid *g = gg->vsFlexGrid();
    QCOMPARE(gg->HeaderText(), QStringLiteral(" Drag a column header here to group by that column. "));
    QCOMPARE(gg->SumCols(), 0);
    QStringList entries;
    for (int i = 0; i < gg->cboSumCol->count(); ++i)
        entries << gg->cboSumCol->itemText(i);
    QCOMPARE(entries, (QStringList{"0", "1", "2", "3", "4", "5"}));
    QCOMPARE(gg->cmdExpand->toolTip(), QStringLiteral("Expand The Node"));
    QCOMPARE(gg->cmdCollapse->toolTip(), QStringLiteral("Collapse All Node"));
    QCOMPARE(g->SelectionMode(), int(QeFlexGrid::flexSelectionByRow));
    QCOMPARE(g->ExplorerBar(), int(QeFlexGrid::flexExSortAndMove));
    QVERIFY(!gg->TemplateBox()->isVisible());
    QCOMPARE(gg->TemplateBox()->HeightTwips(), double(g->RowHeight(0)));

    // With no group the bar is 2g high and shows the header text; the grid fills the rest.
    const double rowH = g->RowHeight(0);
    QCOMPARE(gg->BarHeight(), 2 * rowH);
    QCOMPARE(gg->GridTop(), 2 * rowH);
    QVERIFY(gg->HeaderShown());
    QCOMPARE(g->y(), vb::TwipsToPixels(2 * rowH));
    QCOMPARE(g->y() + g->height(), gg->height());
    // The bar's buttons line up at its right edge.
    QCOMPARE(gg->cmdCollapse->x(), vb::TwipsToPixels(gg->width() * 15.0 - gg->cmdCollapse->width() * 15.0 - 60));
    QCOMPARE(gg->cmdCollapse->y(), vb::TwipsToPixels(60));
    QVERIFY(gg->cmdExpand->x() < gg->cmdCollapse->x());
    QVERIFY(gg->cboSumCol->x() < gg->cmdExpand->x());

    gg->setHeaderText(QStringLiteral("Group here"));
    QCOMPARE(gg->HeaderText(), QStringLiteral("Group here"));
    QVERIFY(gg->HeaderShown());
}

void TestGroupGrid::sumColsProperty()
{
    auto gg = makeControl();
    gg->setSumCols(3);
    QCOMPARE(gg->SumCols(), 3);
    QCOMPARE(gg->cboSumCol->currentText(), QStringLiteral("3"));
    // No entry beyond 5: the choice stays.
    gg->setSumCols(9);
    QCOMPARE(gg->SumCols(), 3);
    gg->setSumCols(-1);
    QCOMPARE(gg->SumCols(), 3);
    gg->cboSumCol->setCurrentIndex(5);
    QCOMPARE(gg->SumCols(), 5);
}

void TestGroupGrid::headerClickSorts()
{
    auto gg = makeControl();
    QeFlexGrid *g = gg->vsFlexGrid();
    // A press and release on a header without dragging: the new box lands on its own column,
    // which reverses that column's order and leaves no group.
    pressHeader(gg.get(), 0);
    QCOMPARE(gg->GroupCount(), 1);
    QeGroupBox *box = gg->GroupBoxAt(0);
    QVERIFY(box->isVisible());
    QVERIFY(gg->IsDragging());
    QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, QPoint(vb::TwipsToPixels(gg->GrabX()), vb::TwipsToPixels(gg->GrabY())));
    QCOMPARE(gg->GroupCount(), 0);
    QCOMPARE(g->ColSort(0), 1);
    QCOMPARE(gridColumn(g, 0), (QStringList{"Asha", "Asha", "Asha", "Bharat", "Bharat"}));
    QCOMPARE(shape(g), QStringLiteral("ddddd"));
    // The button comes up where it went down, on the header that took the press.
    pressHeader(gg.get(), 0);
    QHeaderView *h = g->horizontalHeader();
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(h->sectionViewportPosition(0) + 4, 4));
    QCOMPARE(gg->GroupCount(), 0);
    QCOMPARE(g->ColSort(0), 2);
    QCOMPARE(gridColumn(g, 0), (QStringList{"Bharat", "Bharat", "Asha", "Asha", "Asha"}));
    QVERIFY(!gg->IsTracking());
}

void TestGroupGrid::dragFromHeaderWithPointer()
{
    auto gg = makeControl();
    QeFlexGrid *g = gg->vsFlexGrid();
    QWidget *vp = g->horizontalHeader()->viewport();
    const QPoint start(g->horizontalHeader()->sectionViewportPosition(1) + 4, 4);
    pressHeader(gg.get(), 1);
    QCOMPARE(gg->GroupCount(), 1);
    QeGroupBox *box = gg->GroupBoxAt(0);
    // The pointer's moves over the header carry the new box up into the bar.
    const QPoint up = start - QPoint(0, g->y());
    for (const QPoint &p : {start - QPoint(0, 3), up}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), vp->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
    }
    QCOMPARE(box->Top(), 0.0);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, up);
    QCOMPARE(gg->GroupCount(), 1);
    QCOMPARE(gg->GroupHeader(0), QStringLiteral("City"));
    QVERIFY(g->ColHidden(0));
    QCOMPARE(shape(g), QStringLiteral("N0ddN0ddd"));
    // The header no longer hands the pointer on.
    QMouseEvent move(QEvent::MouseMove, QPointF(start), vp->mapToGlobal(QPointF(start)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QCOMPARE(box->Top(), g->RowHeight(0) / 2.0);
}

void TestGroupGrid::oneGroup()
{
    auto gg = makeControl();
    QeFlexGrid *g = gg->vsFlexGrid();
    gg->setSumCols(2);
    QeGroupBox *box = groupColumn(gg.get(), 1, 400);
    QVERIFY(box);
    QCOMPARE(gg->GroupCount(), 1);
    QCOMPARE(gg->GroupHeader(0), QStringLiteral("City"));
    const double rowH = g->RowHeight(0);
    QCOMPARE(gg->BarHeight(), 2 * rowH);
    QVERIFY(!gg->HeaderShown());
    // The box stands at the first step of the staircase.
    QCOMPARE(box->Left(), rowH / 2);
    QCOMPARE(box->Top(), rowH / 2);
    QCOMPARE(box->HeightTwips(), 1.1 * rowH);
    QCOMPARE(box->ListPosition(), 0);

    // The grouped column moves first and is hidden; the rows are sorted by it, with one outline
    // row above each group; within a group the rows keep their order.
    QCOMPARE(gridRow(g, 0), (QStringList{"City", "Party", "Item", "Qty", "Amount"}));
    QVERIFY(g->ColHidden(0));
    for (int c = 1; c < 5; ++c)
        QVERIFY(!g->ColHidden(c));
    QCOMPARE(shape(g), QStringLiteral("N0ddN0ddd"));
    QCOMPARE(gridColumn(g, 1), (QStringList{"Mumbai", "Bharat", "Asha", "Pune", "Asha", "Bharat", "Asha"}));
    // Outline rows: caption in the first shown column, column 0 empty, level colour, bold, sums
    // of the last two columns as whole numbers.
    QCOMPARE(g->TextMatrix(1, 0), QString());
    QCOMPARE(g->TextMatrix(1, 3), QStringLiteral("4"));
    QCOMPARE(g->TextMatrix(1, 4), QStringLiteral("80"));
    QCOMPARE(g->TextMatrix(4, 3), QStringLiteral("11"));
    QCOMPARE(g->TextMatrix(4, 4), QStringLiteral("505"));
    QCOMPARE(g->Cell(QeFlexGrid::flexcpBackColor, 1, 2).toUInt(), QeGroupGrid::GetLevelColor(0));
    QVERIFY(g->Cell(QeFlexGrid::flexcpFontBold, 4, 1).toBool());
    QCOMPARE(g->OutlineCol(), 1);
    QCOMPARE(g->MergeCells(), int(QeFlexGrid::flexMergeSpill));
    // The caption column is wide enough for its bold captions behind the node marker.
    QFont bold = g->font();
    bold.setBold(true);
    QVERIFY(g->ColWidth(1) >= QFontMetrics(bold).horizontalAdvance(QStringLiteral("[-] Mumbai")) * 15);
    // Shown folded to the group rows.
    QCOMPARE(g->IsCollapsed(1), int(QeFlexGrid::flexOutlineCollapsed));
    QCOMPARE(g->IsCollapsed(4), int(QeFlexGrid::flexOutlineCollapsed));
    QCOMPARE(g->Redraw(), int(QeFlexGrid::flexRDBuffered));
}

void TestGroupGrid::sumsOnOutlineRows_data()
{
    QTest::addColumn<int>("sumCols");
    QTest::addColumn<QStringList>("mumbai");   // columns 1 to 4 of the Mumbai outline row
    QTest::newRow("none") << 0 << QStringList{"Mumbai", "", "", ""};
    QTest::newRow("last") << 1 << QStringList{"Mumbai", "", "", "80"};
    // Texts (the Item column) add up to nothing.
    QTest::newRow("three") << 3 << QStringList{"Mumbai", "", "4", "80"};
}

void TestGroupGrid::sumsOnOutlineRows()
{
    QFETCH(int, sumCols);
    QFETCH(QStringList, mumbai);
    auto gg = makeControl();
    gg->setSumCols(sumCols);
    QVERIFY(groupColumn(gg.get(), 1, 400));
    QeFlexGrid *g = gg->vsFlexGrid();
    QStringList got;
    for (int c = 1; c <= 4; ++c)
        got << g->TextMatrix(1, c);
    QCOMPARE(got, mumbai);
}

void TestGroupGrid::twoAndThreeGroups()
{
    auto gg = makeControl();
    QeFlexGrid *g = gg->vsFlexGrid();
    gg->setSumCols(1);
    QVERIFY(groupColumn(gg.get(), 1, 400));          // City
    QVERIFY(groupColumn(gg.get(), 1, 3000));         // Party, now shown first
    QCOMPARE(gg->GroupCount(), 2);
    QCOMPARE(gg->GroupHeader(0), QStringLiteral("City"));
    QCOMPARE(gg->GroupHeader(1), QStringLiteral("Party"));
    const double rowH = g->RowHeight(0);
    QCOMPARE(gg->BarHeight(), 2 * rowH + rowH / 2);
    // The staircase: the second box right of the first, half a row lower.
    QeGroupBox *b0 = gg->GroupBoxAt(0), *b1 = gg->GroupBoxAt(1);
    QCOMPARE(b1->Left(), b0->Left() + b0->WidthTwips() + rowH / 3);
    QCOMPARE(b1->Top(), b0->Top() + rowH / 2);
    QCOMPARE(b1->ListPosition(), 1);

    QCOMPARE(gridRow(g, 0), (QStringList{"City", "Party", "Item", "Qty", "Amount"}));
    QVERIFY(g->ColHidden(0) && g->ColHidden(1));
    QCOMPARE(shape(g), QStringLiteral("N0N1dN1dN0N1ddN1d"));
    QCOMPARE(gridColumn(g, 2), (QStringList{"Mumbai", "Asha", "Pipe", "Bharat", "Pipe", "Pune", "Asha", "Rod", "Pipe", "Bharat", "Rod"}));
    QCOMPARE(g->TextMatrix(7, 4), QStringLiteral("105"));   // Pune / Asha
    QCOMPARE(g->TextMatrix(6, 4), QStringLiteral("505"));   // Pune
    QCOMPARE(g->Cell(QeFlexGrid::flexcpBackColor, 2, 3).toUInt(), QeGroupGrid::GetLevelColor(1));
    QCOMPARE(g->OutlineCol(), 2);
    // Open down to the outer level, the inner groups folded.
    QCOMPARE(g->IsCollapsed(1), int(QeFlexGrid::flexOutlineExpanded));
    QCOMPARE(g->IsCollapsed(2), int(QeFlexGrid::flexOutlineCollapsed));

    QVERIFY(groupColumn(gg.get(), 2, 6000));         // Item
    QCOMPARE(gg->GroupCount(), 3);
    QCOMPARE(gg->BarHeight(), 3 * rowH);
    QCOMPARE(gg->GridTop(), 3 * rowH);
    QCOMPARE(g->OutlineCol(), 3);
}

void TestGroupGrid::groupLimit()
{
    auto gg = makeControl();
    QVERIFY(groupColumn(gg.get(), 1, 300));
    QVERIFY(groupColumn(gg.get(), 1, 3000));
    QVERIFY(groupColumn(gg.get(), 2, 5000));
    QVERIFY(groupColumn(gg.get(), 3, 7000));
    QCOMPARE(gg->GroupCount(), 4);
    // Five columns take four groups: a press on the last shown header is the grid's own.
    bool cancel = false;
    QeFlexGrid *g = gg->vsFlexGrid();
    pressHeader(gg.get(), 4);
    QCOMPARE(gg->GroupCount(), 4);
    QCOMPARE(g->MouseCol(), 4);
    gg->fg_BeforeMouseDown(1, 0, 10, 10, &cancel);
    QVERIFY(!cancel);
    QCOMPARE(gg->findChildren<QeGroupBox *>().size(), 5);   // four groups and the template
    QVERIFY(!g->ColHidden(4));
}

void TestGroupGrid::sameHeaderTwice()
{
    auto gg = makeControl();
    QeFlexGrid *g = gg->vsFlexGrid();
    QVERIFY(groupColumn(gg.get(), 1, 300));   // City
    // Another column showing the same header text cannot be grouped a second time.
    g->setTextMatrix(0, 4, QStringLiteral("City"));
    g->Refresh();
    pressHeader(gg.get(), 4);
    QCOMPARE(gg->GroupCount(), 1);
    bool cancel = false;
    gg->fg_BeforeMouseDown(1, 0, 10, 10, &cancel);
    QVERIFY(cancel);
    QCOMPARE(gg->GroupCount(), 1);
    // Other buttons and held keys are left to the grid.
    for (const auto &press : {std::pair{2, 0}, std::pair{1, 1}, std::pair{1, 2}}) {
        cancel = false;
        g->setTextMatrix(0, 4, QStringLiteral("Amount"));
        pressHeader(gg.get(), 3);
        QCOMPARE(gg->GroupCount(), 2);
        gg->RemoveGroupBox(gg->GroupBoxAt(1));
        gg->fg_BeforeMouseDown(press.first, press.second, 10, 10, &cancel);
        QVERIFY(!cancel);
        QCOMPARE(gg->GroupCount(), 1);
    }
}

void TestGroupGrid::clickReversesOrder()
{
    auto gg = makeControl();
    QeFlexGrid *g = gg->vsFlexGrid();
    QeGroupBox *box = groupColumn(gg.get(), 1, 300);
    QCOMPARE(g->ColSort(0), 1);
    QCOMPARE(g->TextMatrix(1, 1), QStringLiteral("Mumbai"));
    // Moving 100 twips is still a click: the order reverses and the grid regroups.
    gg->picGroup_MouseDown(box, 1, 0, 30, 30);
    gg->picGroup_MouseMove(box, 1, 0, 130, 30);
    QVERIFY(!gg->IsDragging());
    gg->picGroup_MouseUp(box, 1, 0, 130, 30);
    gg->picGroup_Click(box);
    QCOMPARE(g->ColSort(0), 2);
    QCOMPARE(g->TextMatrix(1, 1), QStringLiteral("Pune"));
    QCOMPARE(shape(g), QStringLiteral("N0dddN0dd"));
    // Through the box's own mouse events: press and release in place.
    QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(g->ColSort(0), 1);
    QCOMPARE(g->TextMatrix(1, 1), QStringLiteral("Mumbai"));
    // A right press is no click.
    gg->picGroup_MouseDown(box, 2, 0, 5, 5);
    QVERIFY(!gg->IsTracking());
}

void TestGroupGrid::reorderBySideDrag()
{
    auto gg = makeControl();
    QeFlexGrid *g = gg->vsFlexGrid();
    QVERIFY(groupColumn(gg.get(), 1, 300));    // City
    QVERIFY(groupColumn(gg.get(), 1, 3000));   // Party
    QeGroupBox *party = gg->GroupBoxAt(1);
    // Dragged left past the City box and let go in the bar: Party becomes the outer level.
    dragBoxTo(gg.get(), party, 30, 30);
    QCOMPARE(gg->GroupHeader(0), QStringLiteral("Party"));
    QCOMPARE(gg->GroupHeader(1), QStringLiteral("City"));
    QCOMPARE(gg->GroupBoxAt(0), party);
    QCOMPARE(party->ListPosition(), 0);
    QCOMPARE(gridRow(g, 0).mid(0, 2), (QStringList{"Party", "City"}));
    QCOMPARE(g->TextMatrix(1, 2), QStringLiteral("Asha"));
    QCOMPARE(shape(g), QStringLiteral("N0N1dN1ddN0N1dN1d"));
    // A box dragged about in the bar stays inside the control and above the grid.
    QeGroupBox *city = gg->GroupBoxAt(1);
    gg->picGroup_MouseDown(city, 1, 0, 30, 30);
    gg->picGroup_MouseMove(city, 1, 0, -50000, 90000);
    QCOMPARE(city->Left(), 0.0);
    QCOMPARE(city->Top(), gg->GridTop());
    gg->picGroup_MouseMove(city, 1, 0, 90000, -50000);
    QCOMPARE(city->Top(), 0.0);
    QCOMPARE(city->Left(), gg->width() * 15.0 - city->WidthTwips());
}

void TestGroupGrid::dropOnGrid()
{
    auto gg = makeControl();
    QeFlexGrid *g = gg->vsFlexGrid();
    QVERIFY(groupColumn(gg.get(), 1, 300));    // City
    QVERIFY(groupColumn(gg.get(), 1, 3000));   // Party
    g->Refresh();
    // Below the grid's top but right of every column: the group stays.
    const int last = g->Cols() - 1;
    const double beyond = g->ColPos(last) + g->ColWidth(last) + 600;
    QVERIFY(beyond < gg->width() * 15.0);
    dragBoxTo(gg.get(), gg->GroupBoxAt(1), beyond, gg->GridTop() + 900);
    QCOMPARE(gg->GroupCount(), 2);
    QCOMPARE(shape(g), QStringLiteral("N0N1dN1dN0N1ddN1d"));

    // Over the Amount column: Party is ungrouped and moves to Amount's place.
    g->Refresh();
    const double overAmount = g->ColPos(4) + 60;
    dragBoxTo(gg.get(), gg->GroupBoxAt(1), overAmount, gg->GridTop() + 900);
    QCOMPARE(gg->GroupCount(), 1);
    QCOMPARE(gg->GroupHeader(0), QStringLiteral("City"));
    QCOMPARE(gridRow(g, 0), (QStringList{"City", "Item", "Qty", "Amount", "Party"}));
    QVERIFY(g->ColHidden(0));
    QVERIFY(!g->ColHidden(4));
    QCOMPARE(shape(g), QStringLiteral("N0ddN0ddd"));
    QCOMPARE(gg->BarHeight(), 2.0 * g->RowHeight(0));
}

void TestGroupGrid::removeLastGroup()
{
    auto gg = makeControl();
    QeFlexGrid *g = gg->vsFlexGrid();
    QVERIFY(groupColumn(gg.get(), 1, 300));
    QVERIFY(!gg->HeaderShown());
    g->Refresh();
    dragBoxTo(gg.get(), gg->GroupBoxAt(0), g->ColPos(2) + 60, gg->GridTop() + 900);
    QCOMPARE(gg->GroupCount(), 0);
    QVERIFY(gg->HeaderShown());
    QCOMPARE(shape(g), QStringLiteral("ddddd"));
    for (int c = 0; c < g->Cols(); ++c)
        QVERIFY(!g->ColHidden(c));
    QCOMPARE(gridRow(g, 0), (QStringList{"Party", "Item", "City", "Qty", "Amount"}));
    // The box is unloaded.
    QTRY_COMPARE(gg->findChildren<QeGroupBox *>().size(), 1);
}

// The rows of a grouped grid are named as the host named them, and the outline rows by their
// captions: a print that continues the columns on further pages leads them with the captions.
void TestGroupGrid::captionsNameTheOutlineRows()
{
    auto gg = makeControl();
    QeFlexGrid *g = gg->vsFlexGrid();
    basQeFlexGrid::NameRowsBy(g, {QStringLiteral("Item"), QStringLiteral("Qty")});
    auto named = [g] {
        QStringList out;
        for (int c = 0; c < g->Cols(); ++c)
            if (g->ColNamesRow(c)) out << g->TextMatrix(0, c);
        return out;
    };
    QVERIFY(groupColumn(gg.get(), 1, 300));    // City
    QCOMPARE(gridRow(g, 0), (QStringList{"City", "Party", "Item", "Qty", "Amount"}));
    QCOMPARE(named(), (QStringList{"Party", "Item", "Qty"}));
    // Every outline row's caption stands in a column that names it.
    for (int r = 1; r < g->Rows(); ++r)
        if (g->IsSubtotal(r)) QVERIFY(!g->TextMatrix(r, 1).isEmpty());

    // Grouped by Party too, the captions stand in Item, which the host named already.
    QVERIFY(groupColumn(gg.get(), 1, 3000));
    QCOMPARE(gridRow(g, 0), (QStringList{"City", "Party", "Item", "Qty", "Amount"}));
    QCOMPARE(named(), (QStringList{"Item", "Qty"}));

    // Ungrouped, the host's own marks stand.
    g->Refresh();
    dragBoxTo(gg.get(), gg->GroupBoxAt(1), g->ColPos(4) + 60, gg->GridTop() + 900);
    g->Refresh();
    dragBoxTo(gg.get(), gg->GroupBoxAt(0), g->ColPos(3) + 60, gg->GridTop() + 900);
    QCOMPARE(gg->GroupCount(), 0);
    QCOMPARE(named(), (QStringList{"Item", "Qty"}));
}

void TestGroupGrid::escape()
{
    auto gg = makeControl();
    QeFlexGrid *g = gg->vsFlexGrid();
    // Esc while dragging a box just made from a header: the box goes, nothing is grouped.
    pressHeader(gg.get(), 1);
    QCOMPARE(gg->GroupCount(), 1);
    QeGroupBox *fresh = gg->GroupBoxAt(0);
    QTest::keyClick(fresh, Qt::Key_Escape);
    QCOMPARE(gg->GroupCount(), 0);
    QVERIFY(!gg->IsTracking());
    QVERIFY(gg->IsDragging());
    QCOMPARE(shape(g), QStringLiteral("ddddd"));

    // Esc while dragging an existing box: back where it was pressed; the release that follows
    // is handled as a drop in the bar and the group stays.
    QeGroupBox *box = groupColumn(gg.get(), 1, 300);
    const double left = box->Left(), top = box->Top();
    gg->picGroup_MouseDown(box, 1, 0, 30, 30);
    gg->picGroup_MouseMove(box, 1, 0, 2000, 40);
    QVERIFY(gg->IsDragging());
    QVERIFY(box->Left() > left);
    gg->picGroup_KeyPress(box, 27);
    QCOMPARE(box->Left(), left);
    QCOMPARE(box->Top(), top);
    gg->picGroup_MouseUp(box, 1, 0, 30, 30);
    gg->picGroup_Click(box);
    QCOMPARE(gg->GroupCount(), 1);
    QCOMPARE(g->ColSort(0), 1);
    // Esc without a press does nothing.
    gg->picGroup_KeyPress(box, 27);
    QCOMPARE(gg->GroupCount(), 1);
}

void TestGroupGrid::collapseExpand()
{
    auto gg = makeControl();
    QeFlexGrid *g = gg->vsFlexGrid();
    // No group yet: Expand does nothing.
    gg->cmdExpand->click();
    QVERIFY(groupColumn(gg.get(), 1, 300));
    QVERIFY(groupColumn(gg.get(), 1, 3000));
    gg->cmdCollapse->click();
    for (int r = 1; r < g->Rows(); ++r)
        if (g->IsSubtotal(r))
            QCOMPARE(g->IsCollapsed(r), int(QeFlexGrid::flexOutlineCollapsed));
    gg->cmdExpand->click();
    for (int r = 1; r < g->Rows(); ++r)
        QCOMPARE(g->IsCollapsed(r), int(QeFlexGrid::flexOutlineExpanded));
}

void TestGroupGrid::updateRegroupsNewRows()
{
    auto gg = makeControl();
    QeFlexGrid *g = gg->vsFlexGrid();
    gg->setSumCols(1);
    QVERIFY(groupColumn(gg.get(), 1, 300));
    // The host refills the grid (columns as it had them) and asks for a regroup.
    fill(g);
    g->AddItem(QStringLiteral("Chetan\tDelhi\tNut\t7\t70"));
    gg->Update();
    QCOMPARE(gridRow(g, 0), (QStringList{"City", "Party", "Item", "Qty", "Amount"}));
    QCOMPARE(shape(g), QStringLiteral("N0dN0ddN0ddd"));
    QCOMPARE(g->TextMatrix(1, 1), QStringLiteral("Delhi"));
    QCOMPARE(g->TextMatrix(1, 4), QStringLiteral("70"));
}

void TestGroupGrid::emptyGrid()
{
    QeGroupGrid gg;
    gg.resize(400, 300);
    gg.show();
    QeFlexGrid *g = gg.vsFlexGrid();
    // A control shorter than its bar gives the grid no height.
    gg.resize(400, 10);
    QVERIFY(gg.BarHeight() > 150);
    QCOMPARE(g->height(), 0);
    QCOMPARE(gg.GridTop(), 150.0);
    // A grid without rows or columns: the regroup stops with buffered drawing.
    gg.resize(400, 300);
    g->setRows(0);
    g->setCols(0);
    gg.Update();
    QCOMPARE(g->Redraw(), int(QeFlexGrid::flexRDBuffered));
    QCOMPARE(gg.GroupCount(), 0);
}

// ---- the grouped-grid report window ----

void TestGroupGrid::treeCopiesVisibleCells()
{
    QeFlexGrid src;
    src.setRows(1);
    src.setFixedRows(1);
    src.setFixedCols(1);
    src.setFormatString(QStringLiteral("SN|Party|Secret|City|Amount"));
    src.AddItem(QStringLiteral("1\tAsha\tx\tPune\t100"));
    src.AddItem(QStringLiteral("2\tBharat\ty\tMumbai\t50"));
    src.AddItem(QStringLiteral("3\tChetan\tz\tDelhi\t20"));
    src.setColHidden(2, true);
    src.setRowHidden(2, true);
    src.Subtotal(QeFlexGrid::flexSTSum, -1, 4, QStringLiteral("#"));

    frmRpt_Tree w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Tree Report"));
    w.Connect_Grid(&src, QStringLiteral("Sales by party"));
    QCOMPARE(w.lbHdr->text(), QStringLiteral("Sales by party"));
    QeFlexGrid *g = w.fg;
    QCOMPARE(g, w.gg->vsFlexGrid());
    QCOMPARE(g->Cols(), 3);
    QCOMPARE(g->Rows(), 3);
    QCOMPARE(g->FixedRows(), 1);
    QCOMPARE(gridRow(g, 0), (QStringList{"Party", "City", "Amount"}));
    QCOMPARE(gridColumn(g, 0), (QStringList{"Asha", "Chetan"}));
    QCOMPARE(g->Row(), 1);
    QCOMPARE(w.gg->GroupCount(), 0);

    // The copy groups in the window's control.
    w.show();
    w.gg->setSumCols(1);
    QVERIFY(groupColumn(w.gg, 1, 300));
    QCOMPARE(shape(g), QStringLiteral("N0dN0d"));
    QCOMPARE(g->TextMatrix(1, 1), QStringLiteral("Delhi"));
    QCOMPARE(g->TextMatrix(1, 2), QStringLiteral("20"));
}

void TestGroupGrid::treeCopyFails()
{
    QeFlexGrid one;
    one.setFixedCols(0);
    one.setCols(1);
    one.setRows(2);
    one.setTextMatrix(0, 0, QStringLiteral("Only"));
    frmRpt_Tree w;
    w.Connect_Grid(&one, QStringLiteral("Sales"));
    QCOMPARE(w.lbHdr->text(), QStringLiteral("Can Not Extract Data (Sales)"));
    w.Connect_Grid(nullptr, QStringLiteral("None"));
    QCOMPARE(w.lbHdr->text(), QStringLiteral("Can Not Extract Data (None)"));

    // The print heading is the text shown, failure form included.
    QString heading;
    int orientation = -1;
    const GridPrintOpener printOpener([&](QeFlexGrid *, const QString &h, int o, int, int) {
        heading = h;
        orientation = o;
    });
    w.cmdPrint->click();
    QCOMPARE(heading, QStringLiteral("Can Not Extract Data (None)"));
    QCOMPARE(orientation, 0);
}

void TestGroupGrid::treeFontPrintExport()
{
    QeFlexGrid src;
    fill(&src);
    src.setFixedCols(0);
    frmRpt_Tree w;
    w.Connect_TreeReport(3, vb::Today(), vb::Today(), QStringLiteral("x"), 5, QStringLiteral("Select 1"), 2, QStringLiteral("H"));
    QCOMPARE(w.fg->FontName(), QStringLiteral("Calibri"));
    QCOMPARE(w.fg->FontSize(), 11.0);
    QCOMPARE(w.lbHdr->text(), QStringLiteral(" "));
    w.Connect_Grid(&src, QStringLiteral("Items"));
    QCOMPARE(w.fg->FontName(), QStringLiteral("Calibri"));

    QTemporaryDir dir;
    QeCDlg::SetFileDialogDriver([&](QFileDialog &dlg) {
        dlg.selectFile(dir.filePath(QStringLiteral("tree")));
        return true;
    });
    w.cmdExport->click();
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("tree.xlsx"))));

    QString heading;
    const GridPrintOpener printOpener([&](QeFlexGrid *g, const QString &h, int, int, int) {
        heading = h;
        QCOMPARE(g, w.fg);
    });
    w.cmdPrint->click();
    QCOMPARE(heading, QStringLiteral("Items"));
    w.show();
    w.cmdClose->click();
    QVERIFY(!w.isVisible());
}

QTEST_MAIN(TestGroupGrid)
#include "tst_groupgrid.moc"
