// The grid control's column widths: figure columns as wide as the figures their shown rows hold
// (growing, giving room back, a width the user drags, words giving room, the editor of a figure,
// long lists, folded rows), and columns sized to the widest text they draw.
#include "platform/QeFigure.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"

#include "FlexGridTestHelpers.h"

#include <QApplication>
#include <QFontInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QtTest>

using namespace gridtest;

class TestFlexGridWidths : public QObject {
    Q_OBJECT
private slots:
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
    void autoSizeFollowsTheWidestDrawnText_data();
    void autoSizeFollowsTheWidestDrawnText();
    void autoSizeOfManyCodesAlike();
    void autoSizeHoldsTheWidestOfEveryKind_data();
    void autoSizeHoldsTheWidestOfEveryKind();
};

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
void TestFlexGridWidths::figureColumnsAreMadeSo_data()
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

void TestFlexGridWidths::figureColumnsAreMadeSo()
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
void TestFlexGridWidths::figureColumnGrows()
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
void TestFlexGridWidths::figureColumnGivesRoomBack_data()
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

void TestFlexGridWidths::figureColumnGivesRoomBack()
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
void TestFlexGridWidths::userWidthOfAFigureColumn_data()
{
    QTest::addColumn<int>("firstStep");   // pixels the drag moves the edge, then
    QTest::addColumn<int>("lastStep");    // the pixels of its last step (0: no drag, one resize)
    QTest::addColumn<bool>("kept");
    QTest::newRow("widened") << 20 << 0 << false;
    QTest::newRow("narrowed") << -20 << 0 << true;
    QTest::newRow("dragged wider, last step back") << 20 << -5 << false;
    QTest::newRow("dragged narrower, last step out") << -20 << 5 << true;
}

void TestFlexGridWidths::userWidthOfAFigureColumn()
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
void TestFlexGridWidths::wordColumnGivesRoom()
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
void TestFlexGridWidths::figureEditorShowsTheWholeFigure()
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
void TestFlexGridWidths::figureWidthKeptOverManyRows()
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
void TestFlexGridWidths::foldedRowsCountForNothing_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("row hidden") << QStringLiteral("hidden");
    QTest::newRow("node collapsed") << QStringLiteral("collapsed");
    QTest::newRow("outline shown to its nodes") << QStringLiteral("outline");
    QTest::newRow("sums above, node collapsed") << QStringLiteral("above");
}

void TestFlexGridWidths::foldedRowsCountForNothing()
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

void TestFlexGridWidths::autoSizeFollowsTheWidestDrawnText_data()
{
    QTest::addColumn<QString>("wide");
    QTest::newRow("a narration of a journal") << QStringLiteral("Amount adjusted between parties on 12/03/2024, JV JRNL-14523");
    QTest::newRow("wide letters") << QStringLiteral("W").repeated(59);
}

// A long list's column sized to its texts is as wide as the widest text it draws, though
// thousands of texts have more characters and draw narrower; and it measures a handful of texts
// to find it, chosen by the most each can take drawn.
void TestFlexGridWidths::autoSizeFollowsTheWidestDrawnText()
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
// it can take drawn, is as wide as its widest code, or a pixel more, from a few hundred measured,
// in a face whose tables tell it does nothing to such codes beyond pairs (DejaVu Sans, which the
// install step brings; Noto Sans names a Catalan form of "L" that every code is laid out for).
void TestFlexGridWidths::autoSizeOfManyCodesAlike()
{
    QeFlexGrid g;
    g.setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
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
// "11"), a word the font draws with a ligature wider than its pairs tell (DejaVu Serif's
// "ffi") among texts a pixel narrower, whether it comes last or first, and Greek letters beside
// Latin ones (the text engine kerns nothing across the change of script) among Latin texts a
// pixel narrower. The widest is found by laying out a handful of texts.
void TestFlexGridWidths::autoSizeHoldsTheWidestOfEveryKind_data()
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
    QTest::newRow("Greek beside Latin") << QStringLiteral("scripts");
}

void TestFlexGridWidths::autoSizeHoldsTheWidestOfEveryKind()
{
    QFETCH(QString, kind);
    constexpr int Rows = 4000;
    QeFlexGrid g;
    const bool ligature = kind.startsWith(QLatin1String("ligature"));
    const bool scripts = kind == QLatin1String("scripts");
    QFont font(kind == QLatin1String("kerned") || scripts ? QStringLiteral("Liberation Sans")
               : ligature                                 ? QStringLiteral("DejaVu Serif")
                                                          : QStringLiteral("Carlito"));
    font.setPointSizeF(kind == QLatin1String("kerned") ? 8.25 : ligature ? 8 : scripts ? 9.75 : 11.25);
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
    } else if (ligature || scripts) {
        // A text of letters without ligatures a pixel narrower than the text drawn.
        wide = scripts ? QStringLiteral("P. \u0394 P. \u0394 P. \u0394 P. \u0394") : QStringLiteral("efficientf) st");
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
        const bool isWide = kind == QLatin1String("kerned") || kind == QLatin1String("ligature last") || scripts ? r == Rows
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
            || kind == QLatin1String("figures") || kind == QLatin1String("kerned") || ligature || scripts);
    const qint64 before = g.AutoSizeTextsMeasured();
    g.AutoSize(1);
    QVERIFY2(g.ColWidth(1) >= vb::PixelsToTwips(widest + 10),
             qPrintable(QStringLiteral("%1 twips for a text of %2 pixels").arg(g.ColWidth(1)).arg(widest)));
    const qint64 measured = g.AutoSizeTextsMeasured() - before;
    QVERIFY2(measured <= 8, qPrintable(QStringLiteral("%1 texts laid out").arg(measured)));
}

QTEST_MAIN(TestFlexGridWidths)
#include "tst_flexgridwidths.moc"
