// Moving about a grid: keys that move the current cell bring its row into view, also when its
// column is hidden; a click leaves the cell it lands on under the pointer; a drop-down shows its
// choices whole.
#include "platform/QeAppStyle.h"
#include "platform/QeControls.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"

#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>
#include <QtTest>

namespace {

constexpr int DataRows = 200;

// A window of 420 x 240 holding one list grid: a fixed serial column, an id column that the
// list hides, and words. The cursor stands on row `row` of the id column.
struct ListWindow {
    QWidget window;
    QeFlexGrid *g;
    explicit ListWindow(int cols = 6)
    {
        auto *layout = new QVBoxLayout(&window);
        g = new QeFlexGrid(&window);
        layout->addWidget(g);
        window.resize(420, 240);
        g->setRedraw(false);
        g->setCols(cols);
        g->setRows(DataRows + 1);
        for (int r = 0; r <= DataRows; ++r)
            for (int c = 0; c < cols; ++c)
                g->setTextMatrix(r, c, r == 0 ? QStringLiteral("Head %1").arg(c) : QStringLiteral("%1.%2").arg(r).arg(c));
        g->setColHidden(1, true);
        g->setRedraw(true);
    }
    bool show()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        g->setFocus();
        g->Refresh();
        return true;
    }
};

// Whether the grid row stands wholly in the view, top to bottom.
bool rowInView(QeFlexGrid &g, int row)
{
    g.Refresh();
    for (int vr = 0; vr < g.model()->rowCount(); ++vr) {
        if (g.model()->index(vr, 0).data().toString() != QString::number(row) + QStringLiteral(".0"))
            continue;
        const int top = g.rowViewportPosition(vr);
        return top >= 0 && top + g.rowHeight(vr) <= g.viewport()->height();
    }
    return false;
}

// Lets what waits on the grid's own timers happen now (a view waits out a double click before
// it acts on a single one), then brings the grid up to date, as the event loop would.
void letTimersRun(QeFlexGrid &g)
{
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(&g);
    for (const auto &t : timers) {
        QTimerEvent e(t.timerId);
        QCoreApplication::sendEvent(&g, &e);
    }
    g.Refresh();
}

// Opens the list of the box: each of its choices is drawn whole, the widest too. The widest
// choice as the open list draws it is the same, pixel for pixel, as the list draws it with room
// to spare, as far as its text reaches there: nothing of it is cut short or cut off.
void listShowsWhole(QComboBox *combo, const QString &widest)
{
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    QTRY_VERIFY(view->isVisible());
    const QModelIndex item = combo->model()->index(combo->findText(widest), 0);
    view->scrollTo(item);
    // The item as far as the list's own room shows it.
    auto drawn = [view, &item] { return view->viewport()->grab(view->visualRect(item) & view->viewport()->rect()).toImage(); };
    const QImage shown = drawn();
    // The same list with room to spare.
    QWidget *popup = view->window();
    const int was = view->viewport()->width();
    view->setMaximumWidth(QWIDGETSIZE_MAX);
    popup->setMaximumWidth(QWIDGETSIZE_MAX);
    popup->resize(popup->width() + 300, popup->height());
    QTRY_VERIFY(view->viewport()->width() >= was + 300);
    const QImage roomy = drawn();
    QCOMPARE(roomy.height(), shown.height());
    // Where the choice's text ends with room to spare: the last column of pixels that differs
    // from the item's ground far right of it.
    int inkRight = -1;
    for (int x = 0; x < roomy.width() - 20; ++x)
        for (int y = 0; y < roomy.height(); ++y)
            if (roomy.pixel(x, y) != roomy.pixel(roomy.width() - 12, y))
                inkRight = x;
    QVERIFY(inkRight > 0);
    QVERIFY2(inkRight < shown.width(), qPrintable(QStringLiteral("%1 px drawn for a choice reaching %2 px").arg(shown.width()).arg(inkRight)));
    for (int x = 0; x <= inkRight; ++x)
        for (int y = 0; y < shown.height(); ++y)
            QVERIFY2(shown.pixel(x, y) == roomy.pixel(x, y), qPrintable(QStringLiteral("\"%1\" drawn otherwise at %2, %3").arg(widest).arg(x).arg(y)));
    combo->hidePopup();
}

} // namespace

class TestGridNav : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QeAppStyle::Install(); }
    void keysMoveOnAHiddenColumn_data();
    void keysMoveOnAHiddenColumn();
    void clickKeepsTheCellUnderThePointer_data();
    void clickKeepsTheCellUnderThePointer();
    void dropDownShowsItsChoicesWhole_data();
    void dropDownShowsItsChoicesWhole();
    void windowListShowsItsChoicesWhole();
};

// ---- keys on a hidden current column --------------------------------------------------------

void TestGridNav::keysMoveOnAHiddenColumn_data()
{
    QTest::addColumn<int>("fromRow");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("toRow");      // -1: a page further on, -2: a page further back
    QTest::addColumn<bool>("staysInColumn");
    QTest::addColumn<int>("fixedCols");
    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    // A window's key handler moves the cursor itself and keeps the key from the grid.
    const int byWindow = Qt::MetaModifier;
    QTest::newRow("Down") << 1 << int(Qt::Key_Down) << none << 2 << true << 1;
    QTest::newRow("Down from out of sight") << 120 << int(Qt::Key_Down) << none << 121 << true << 1;
    QTest::newRow("Up from out of sight") << 120 << int(Qt::Key_Up) << none << 119 << true << 1;
    QTest::newRow("Up on the first row") << 1 << int(Qt::Key_Up) << none << 1 << true << 1;
    QTest::newRow("Down on the last row") << DataRows << int(Qt::Key_Down) << none << DataRows << true << 1;
    QTest::newRow("PgDn") << 1 << int(Qt::Key_PageDown) << none << -1 << true << 1;
    QTest::newRow("PgUp") << 120 << int(Qt::Key_PageUp) << none << -2 << true << 1;
    QTest::newRow("Ctrl+End") << 1 << int(Qt::Key_End) << ctrl << DataRows << false << 1;
    QTest::newRow("Ctrl+End moved by the window") << 1 << int(Qt::Key_End) << (ctrl | byWindow) << DataRows << true << 1;
    QTest::newRow("Ctrl+Home") << 120 << int(Qt::Key_Home) << ctrl << 1 << false << 1;
    QTest::newRow("End") << 120 << int(Qt::Key_End) << none << 120 << false << 1;
    QTest::newRow("Home") << 120 << int(Qt::Key_Home) << none << 120 << false << 1;
    // No fixed column stands at the left edge: the row is brought into view by a column that
    // scrolls, and the view is put back where it stood across.
    QTest::newRow("Down from out of sight, no fixed column") << 120 << int(Qt::Key_Down) << none << 121 << true << 0;
    QTest::newRow("PgDn, no fixed column") << 1 << int(Qt::Key_PageDown) << none << -1 << true << 0;
    QTest::newRow("PgUp, no fixed column") << 120 << int(Qt::Key_PageUp) << none << -2 << true << 0;
}

void TestGridNav::keysMoveOnAHiddenColumn()
{
    QFETCH(int, fromRow);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, toRow);
    QFETCH(bool, staysInColumn);
    QFETCH(int, fixedCols);
    ListWindow w;
    QeFlexGrid &g = *w.g;
    // Columns wider than the window, so that the view can stand part-way across.
    for (int c = 0; c < g.Cols(); ++c)
        g.setColWidth(c, 1800);
    g.setFixedCols(fixedCols);
    QVERIFY(w.show());
    // The cursor is put on the id column from code, the view left at the top and moved across.
    g.Select(fromRow, 1);
    g.Refresh();
    g.setTopRow(1);
    g.Refresh();
    QScrollBar *bar = g.horizontalScrollBar();
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum() / 2);
    g.Refresh();
    const int across = bar->value();
    QVERIFY(across > 0);
    // The rows a page holds.
    const int page = g.viewport()->height() / g.rowHeight(0);
    QVERIFY(page > 3);
    if (modifiers & Qt::MetaModifier) {
        modifiers &= ~int(Qt::MetaModifier);
        connect(&g, &QeFlexGrid::KeyDown, &g, [&g](int *code, int shift) {
            if (*code == 35 && (shift & 2)) {
                g.setRow(g.Rows() - 1);
                *code = 0;
            }
        });
    }
    QTest::keyClick(&g, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // A page key moves by about a page, not a row.
    if (toRow == -1)
        QVERIFY2(g.Row() >= fromRow + page - 1, qPrintable(QStringLiteral("row %1, a page %2 rows").arg(g.Row()).arg(page)));
    else if (toRow == -2)
        QVERIFY2(g.Row() <= fromRow - (page - 1), qPrintable(QStringLiteral("row %1, a page %2 rows").arg(g.Row()).arg(page)));
    else
        QCOMPARE(g.Row(), toRow);
    if (staysInColumn) {
        QCOMPARE(g.Col(), 1);
        // A hidden column has no place across: the view stays where it stands.
        QCOMPARE(bar->value(), across);
    } else {
        QVERIFY(!g.ColHidden(g.Col()));
    }
    QVERIFY2(rowInView(g, g.Row()), qPrintable(QStringLiteral("row %1 out of sight").arg(g.Row())));
    // The view's cursor and the grid's agree: the next key moves on from there.
    if (g.Row() < DataRows) {
        const int was = g.Row();
        QTest::keyClick(&g, Qt::Key_Down);
        QCOMPARE(g.Row(), was + 1);
        QVERIFY(rowInView(g, was + 1));
    }
}

// ---- a click ------------------------------------------------------------------------------

void TestGridNav::clickKeepsTheCellUnderThePointer_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("editable");
    QTest::newRow("wide cell") << QStringLiteral("wide") << int(QeFlexGrid::flexEDNone);
    QTest::newRow("wide cell, current, editing by mouse") << QStringLiteral("wide current") << int(QeFlexGrid::flexEDKbdMouse);
    QTest::newRow("row partly shown at the bottom") << QStringLiteral("bottom") << int(QeFlexGrid::flexEDNone);
    QTest::newRow("row partly shown at the bottom, editing by mouse") << QStringLiteral("bottom") << int(QeFlexGrid::flexEDKbdMouse);
    QTest::newRow("fixed column of a row partly shown") << QStringLiteral("fixed") << int(QeFlexGrid::flexEDNone);
    QTest::newRow("cell partly under the fixed column") << QStringLiteral("under") << int(QeFlexGrid::flexEDNone);
}

void TestGridNav::clickKeepsTheCellUnderThePointer()
{
    QFETCH(QString, where);
    QFETCH(int, editable);
    ListWindow w;
    QeFlexGrid &g = *w.g;
    g.setColHidden(1, false);
    // Column 3 holds remarks wider than the view; column 2 stands before it.
    g.setColWidth(3, vb::PixelsToTwips(900));
    g.setEditable(editable);
    QVERIFY(w.show());
    // The window's height leaves its last row in sight only partly.
    for (int grow = 0; grow < 40; ++grow) {
        const int vr = g.rowAt(g.viewport()->height() - 1);
        if (vr > 0 && g.rowViewportPosition(vr) + g.rowHeight(vr) > g.viewport()->height() + 4)
            break;
        w.window.resize(420, w.window.height() + 1);
        g.Refresh();
    }
    const bool wide = where.startsWith(QLatin1String("wide"));
    // In the remarks of grid row 5, or on the first row below the view's edge.
    g.Select(wide && where.endsWith(QLatin1String("current")) ? 5 : 2, wide ? 3 : 2);
    g.Refresh();
    QScrollBar *across = g.horizontalScrollBar();
    QScrollBar *down = g.verticalScrollBar();
    QVERIFY(across->maximum() > 0);
    // The remarks start in the middle of the view, beside the columns before them.
    const int remarksLeft = g.horizontalHeader()->sectionPosition(3);
    across->setValue(std::max(0, remarksLeft - g.viewport()->width() / 2));
    down->setValue(0);
    g.Refresh();

    QPoint at;
    int row = 0, col = 0;
    const int edge = g.horizontalHeader()->sectionSize(0);   // where the fixed column ends
    if (where == QLatin1String("under")) {
        across->setValue(g.horizontalHeader()->sectionPosition(2) - edge + g.horizontalHeader()->sectionSize(2) / 2);
        g.Refresh();
        const QRect cell = g.visualRect(g.model()->index(3, 2));   // grid row 4
        QVERIFY(cell.left() < edge && cell.right() > edge + 3);
        at = QPoint(edge + 3, cell.center().y());
        row = 4;
        col = 2;
    } else if (wide) {
        const QRect cell = g.visualRect(g.model()->index(4, 3));   // grid row 5
        QVERIFY(cell.left() > 0 && cell.right() >= g.viewport()->width());
        at = QPoint(cell.left() + 20, cell.center().y());
        row = 5;
        col = 3;
    } else {
        // The last row the view shows, only partly.
        const int vr = g.rowAt(g.viewport()->height() - 1);
        QVERIFY(vr > 0);
        QVERIFY(g.rowViewportPosition(vr) + g.rowHeight(vr) > g.viewport()->height());
        row = vr + 1;
        const int c = where == QLatin1String("fixed") ? 0 : 2;
        const QRect cell = g.visualRect(g.model()->index(vr, c));
        QVERIFY(cell.left() >= 0 && cell.right() < g.viewport()->width());
        at = QPoint(cell.center().x(), g.viewport()->height() - 2);
        // A click on the fixed column makes the row's first cell right of it current.
        col = c == 0 ? 1 : 2;
    }
    const int x = across->value(), y = down->value();
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, at);
    letTimersRun(g);
    QCOMPARE(g.Row(), row);
    QCOMPARE(g.Col(), col);
    QCOMPARE(across->value(), x);
    QCOMPARE(down->value(), y);
    // Keys still bring the current cell into view.
    if (!g.IsEditing() && where != QLatin1String("fixed")) {
        QTest::keyClick(&g, Qt::Key_Left);
        QCOMPARE(g.Col(), col - 1);
        QVERIFY(rowInView(g, row));
        QVERIFY(g.visualRect(g.currentIndex()).left() >= edge);
        QVERIFY(g.visualRect(g.currentIndex()).right() < g.viewport()->width());
    }
}

// ---- drop-down lists ----------------------------------------------------------------------

void TestGridNav::dropDownShowsItsChoicesWhole_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("widest");
    QTest::newRow("Dr/Cr with ids") << QStringLiteral("#1;Dr|#2;Cr") << QStringLiteral("Dr");
    QTest::newRow("long choices") << QStringLiteral("Dr|Cr|Debit Note Against Invoice") << QStringLiteral("Debit Note Against Invoice");
    QTest::newRow("long choices with ids") << QStringLiteral("#1;Dr|#2;Cr|#7;Debit Note Against Invoice")
                                           << QStringLiteral("Debit Note Against Invoice");
    QTest::newRow("typed or chosen") << QStringLiteral("|Dr|Cr|Debit Note Against Invoice") << QStringLiteral("Debit Note Against Invoice");
}

void TestGridNav::dropDownShowsItsChoicesWhole()
{
    QFETCH(QString, list);
    QFETCH(QString, widest);
    ListWindow w;
    QeFlexGrid &g = *w.g;
    g.setColHidden(1, false);
    // The journal's side column: 600 twips.
    g.setColWidth(2, 600);
    g.setColComboList(2, list);
    g.setEditable(QeFlexGrid::flexEDKbdMouse);
    QVERIFY(w.show());
    g.Select(3, 2);
    g.Refresh();
    const QRect cell = g.visualRect(g.currentIndex());
    QTest::keyClick(&g, Qt::Key_F2);
    QVERIFY(g.IsEditing());
    QComboBox *combo = nullptr;
    for (QComboBox *c : g.findChildren<QComboBox *>())
        if (c->isVisible())
            combo = c;
    QVERIFY(combo);
    // Its choice shown whole in the closed box, which starts on its cell.
    combo->setCurrentIndex(combo->findText(widest));
    QCOMPARE(combo->currentText(), widest);
    QStyleOptionComboBox o;
    o.initFrom(combo);
    o.editable = combo->isEditable();
    o.frame = combo->hasFrame();
    o.subControls = QStyle::SC_All;
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, combo);
    QVERIFY2(field.width() >= combo->fontMetrics().horizontalAdvance(widest),
             qPrintable(QStringLiteral("%1 px for %2").arg(field.width()).arg(combo->fontMetrics().horizontalAdvance(widest))));
    QCOMPARE(combo->geometry().left(), cell.left());
    QVERIFY(combo->geometry().right() < g.viewport()->width());
    listShowsWhole(combo, widest);
}

// A window's drop-down list sized to its widest item opens wide enough to draw it whole, and so
// does one whose box is narrower than its choices (a box of a fixed width in its window).
void TestGridNav::windowListShowsItsChoicesWhole()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QComboBox *box = QeControls::MakeComboBox(&window, QStringLiteral("cboVType"));
    const QString widest = QStringLiteral("Debit Note Against Invoice");
    box->addItems({QStringLiteral("Sales"), widest, QStringLiteral("Receipt")});
    QeControls::FitToItems(box);
    layout->addWidget(box);
    QComboBox *narrow = QeControls::MakeComboBox(&window, QStringLiteral("cboKind"));
    narrow->addItems({QStringLiteral("Sales"), widest, QStringLiteral("Receipt")});
    narrow->setFixedWidth(60);
    layout->addWidget(narrow);
    layout->addStretch();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    listShowsWhole(box, widest);
    QVERIFY(narrow->width() < narrow->fontMetrics().horizontalAdvance(widest));
    listShowsWhole(narrow, widest);
}

QTEST_MAIN(TestGridNav)
#include "tst_gridnav.moc"
