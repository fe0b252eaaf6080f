// The grid control's view: Redraw off and a filled list drawn once, scroll bars that follow the
// cells shown and a handle that reads where the view is, and fixed columns that stand still while
// the rest scrolls, with the editor and the current cell kept clear of them.
#include "platform/QeAppStyle.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"

#include "Deferred.h"
#include "FlexGridTestHelpers.h"
#include "TestSupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QVBoxLayout>
#include <QtTest>

using namespace gridtest;

namespace {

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

class TestFlexGridView : public QObject {
    Q_OBJECT
private slots:
    void redrawOffBatches();
    void aFilledListDrawsOnce();
    void scrollBarsFollowTheCells();
    void handleReadsWhereTheViewIs();
    void homeShowsTheLeftEdge_data();
    void homeShowsTheLeftEdge();
    void columnsFollowTheBarAfterAChange_data();
    void columnsFollowTheBarAfterAChange();
    void fixedColumnsStandStill_data();
    void fixedColumnsStandStill();
    void editorClearOfTheFixedColumns();
    void editorFollowsItsCell_data();
    void editorFollowsItsCell();
    void currentCellComesClearOfTheFixedColumns_data();
    void currentCellComesClearOfTheFixedColumns();
};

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

void TestFlexGridView::redrawOffBatches()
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

void TestFlexGridView::aFilledListDrawsOnce()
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

// The handle is what a user reads as the view's place: drawn darker than its track and framed,
// it stands at the right while the view shows the last column, and the track on its left, lighter,
// is what a press there pages back over.
void TestFlexGridView::handleReadsWhereTheViewIs()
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

void TestFlexGridView::scrollBarsFollowTheCells()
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

void TestFlexGridView::homeShowsTheLeftEdge_data()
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

void TestFlexGridView::homeShowsTheLeftEdge()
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

void TestFlexGridView::columnsFollowTheBarAfterAChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("window resized") << QStringLiteral("resize");
    QTest::newRow("column widths set") << QStringLiteral("widths");
    QTest::newRow("refilled") << QStringLiteral("refill");
    QTest::newRow("rows added") << QStringLiteral("rows");
}

void TestFlexGridView::columnsFollowTheBarAfterAChange()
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

// A grid wider than its window keeps its fixed columns at the left edge while the rest scrolls:
// they show as they did at the start, headers and rows, the scrolled columns passing under
// them; a click there finds them; the keys keep the current cell clear of them.
void TestFlexGridView::fixedColumnsStandStill_data()
{
    QTest::addColumn<int>("fixed");
    QTest::newRow("one fixed column") << 1;
    QTest::newRow("two fixed columns") << 2;
}

void TestFlexGridView::fixedColumnsStandStill()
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
void TestFlexGridView::editorClearOfTheFixedColumns()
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
void TestFlexGridView::editorFollowsItsCell_data()
{
    QTest::addColumn<int>("notches");
    QTest::newRow("partly under the fixed column") << 1;
    QTest::newRow("wholly under and past it") << 4;
}

void TestFlexGridView::editorFollowsItsCell()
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
void TestFlexGridView::currentCellComesClearOfTheFixedColumns_data()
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

void TestFlexGridView::currentCellComesClearOfTheFixedColumns()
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

QTEST_MAIN(TestFlexGridView)
#include "tst_flexgridview.moc"
