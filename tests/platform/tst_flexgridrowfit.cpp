// Rows of the grid control fitted to their texts: they follow their columns' widths, a long list
// fits the rows that come into sight, a text's drawn lines decide its height, a height is kept for
// the fit it was measured at and for what its row draws, and the top row stays where it was.
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"

#include "Deferred.h"
#include "FlexGridTestHelpers.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainterPath>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QtTest>

using namespace gridtest;

namespace {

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

// The first and last rows of pixels of `image` holding ink (a pixel darker than mid grey)
// between columns `left` and `right`; {-1, -1} when none.
std::pair<int, int> inkRowsIn(const QImage &image, int left = 0, int right = -1)
{
    if (right < 0 || right >= image.width())
        right = image.width() - 1;
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = std::max(0, left); x <= right; ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

// How many rows of pixels a text's ink takes drawn alone on one line, with room all round.
int inkRowsAlone(const QFont &font, const QString &text)
{
    const QFontMetrics fm(font);
    QImage image(fm.horizontalAdvance(text) + 100, 6 * fm.height() + 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine().setLineWidth(image.width());
    layout.endLayout();
    layout.draw(&p, QPointF(50, 2 * fm.height()));
    p.end();
    const auto [first, last] = inkRowsIn(image);
    return first < 0 ? 0 : last - first + 1;
}

// What the view shows of a body cell (less its grid line), on white.
QImage cellShown(QeFlexGrid &g, int viewRow, int col)
{
    const QRect cell = g.visualRect(g.model()->index(viewRow, col)).adjusted(0, 0, -1, -1);
    return g.viewport()->grab(cell).toImage();
}

// Where a cell cuts the ink of the text it shows on one line: empty when the cell shows all of
// it (a row of pixels either way for where the glyphs fall between pixels).
QString inkCut(QeFlexGrid &g, int viewRow, int col, const QFont &font, const QString &text)
{
    const QImage shown = cellShown(g, viewRow, col);
    const auto [first, last] = inkRowsIn(shown);
    const int whole = inkRowsAlone(font, text);
    if (first < 0 || last - first + 1 < whole - 1)
        return QStringLiteral("\"%1\": ink from row %2 to %3 of a cell of %4 px; drawn whole it takes %5")
            .arg(text).arg(first).arg(last).arg(shown.height()).arg(whole);
    return QString();
}

// A grid of two rows in the font, wrapping its texts, whose column 1 leaves its text `room`
// pixels (the cell less its grid line and the style's margin either side); `text` in row 1.
void wrapInRoom(QeFlexGrid &g, const QFont &font, const QString &text, int room)
{
    g.resize(400, 300);
    shape(g, 2, 2);
    g.setFont(font);
    g.setWordWrap(true);
    g.setTextMatrix(1, 1, text);
    const int margin = g.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &g) + 1;
    g.setColWidth(1, vb::PixelsToTwips(room + 1 + 2 * margin));
}

} // namespace

class TestFlexGridRowFit : public QObject {
    Q_OBJECT
private slots:
    void fittedRowsFollowTheirColumns_data();
    void fittedRowsFollowTheirColumns();
    void rowsFittedAsTheyComeIntoSight_data();
    void rowsFittedAsTheyComeIntoSight();
    void plainTextFitsWithItsMargin_data();
    void plainTextFitsWithItsMargin();
    void aGlyphOfAnotherFontFitsItsLine_data();
    void aGlyphOfAnotherFontFitsItsLine();
    void rowOfTheGridsHeightTakesItsLine_data();
    void rowOfTheGridsHeightTakesItsLine();
    void rowAsHighAsItsLinesLaidOut_data();
    void rowAsHighAsItsLinesLaidOut();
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
    void rowStandsAsOneLine_data();
    void rowStandsAsOneLine();
    void remarksWrapAtBlanks();
};

// Rows fitted to their texts stay fitted when their columns' widths change: a column of words
// giving room to a wider figure, a width set, the window narrowed, a larger font. A height set
// by hand stands.
void TestFlexGridRowFit::fittedRowsFollowTheirColumns_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("words give room to a figure") << QStringLiteral("figure");
    QTest::newRow("width set") << QStringLiteral("width");
    QTest::newRow("window narrowed") << QStringLiteral("window");
    QTest::newRow("larger font") << QStringLiteral("font");
}

void TestFlexGridRowFit::fittedRowsFollowTheirColumns()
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
void TestFlexGridRowFit::rowsFittedAsTheyComeIntoSight_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("width set") << QStringLiteral("width");
    QTest::newRow("header dragged") << QStringLiteral("drag");
    QTest::newRow("larger font") << QStringLiteral("font");
    QTest::newRow("wrapping off") << QStringLiteral("wrap");
}

void TestFlexGridRowFit::rowsFittedAsTheyComeIntoSight()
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
void TestFlexGridRowFit::plainTextFitsWithItsMargin_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("text");
    QTest::newRow("Carlito") << QStringLiteral("Carlito") << 8.25 << QStringLiteral("Sales Staff");
    QTest::newRow("Liberation Sans") << QStringLiteral("Liberation Sans") << 8.25 << QStringLiteral("Cash Ref");
    QTest::newRow("DejaVu Sans Mono") << QStringLiteral("DejaVu Sans Mono") << 9.0 << QStringLiteral("WAVE TOYOTA");
}

void TestFlexGridRowFit::plainTextFitsWithItsMargin()
{
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(QString, text);
    QFont font(family);
    font.setPointSizeF(points);
    QCOMPARE(QFontInfo(font).family(), family);
    // The column leaves the text the room its characters' widths add up to, rounded up.
    qreal sum = 0;
    const QFontMetricsF widths(font);
    for (const QChar ch : text)
        sum += widths.horizontalAdvance(ch);
    const int room = int(std::ceil(sum));
    QeFlexGrid g;
    wrapInRoom(g, font, text, room);
    g.setTextMatrix(2, 1, QStringLiteral("x"));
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
void TestFlexGridRowFit::aGlyphOfAnotherFontFitsItsLine_data()
{
    QTest::addColumn<QString>("family");
    QTest::newRow("Liberation Sans") << QStringLiteral("Liberation Sans");
    QTest::newRow("Liberation Serif") << QStringLiteral("Liberation Serif");
}

void TestFlexGridRowFit::aGlyphOfAnotherFontFitsItsLine()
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

// Outside row-height mode too, a row at the grid's own height is as high as the ink its texts
// show in the faces that draw them, the grid's line and the signs that stand above or below it:
// a name in Telugu or Kannada, whose letters come from a Lohit face whose line stands taller than
// the grid's Latin face (Telugu's about twice as tall) and than their ink, shows whole in a row
// lower than that line, in a row in sight at first and in one a jump to the end brings into
// sight; so does a name in Malayalam, whose Lohit face's line is lower than the grid's but whose
// signs stand above that line; a row of Latin letters keeps the grid's height. Only the rows in sight are measured, whatever the rows below them.
void TestFlexGridRowFit::rowOfTheGridsHeightTakesItsLine_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taller");   // the face's line is taller than the grid's
    const QMap<QString, std::pair<QString, bool>> faces{
        {"Telugu", {"Lohit Telugu", true}}, {"Kannada", {"Lohit Kannada", true}}, {"Malayalam", {"Lohit Malayalam", false}}};
    for (const auto &[script, name] : indianScriptNames())
        if (faces.contains(script))
            QTest::newRow(qPrintable(script)) << faces[script].first << name << faces[script].second;
}

void TestFlexGridRowFit::rowOfTheGridsHeightTakesItsLine()
{
    QFETCH(QString, face);
    QFETCH(QString, name);
    QFETCH(bool, taller);
    // The grid's face first, then the one that draws the script, whatever else the machine has.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setFamilies({QStringLiteral("Liberation Sans"), face});
    font.setPointSizeF(9.75);
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("Liberation Sans"));
    const DrawnFaces drawn = drawnFaces(font, name);
    QCOMPARE(drawn.families, QStringList{face});
    QCOMPARE(drawn.missing, 0);
    const QFontMetrics fm(font);
    const int line = fm.boundingRect(QRect(0, 0, 100000, 100000), 0, name).height();
    QCOMPARE(line > fm.height(), taller);

    QeFlexGrid g;
    g.resize(500, 300);
    const int rows = 5000;
    shape(g, rows, 3);
    g.setFont(font);
    g.setColWidth(1, 3000);
    for (int r = 1; r < g.Rows(); ++r)
        g.setTextMatrix(r, 1, r == 1 || r == g.Rows() - 1 ? name : QStringLiteral("Sales Account"));
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.Refresh();
    const int plainPx = fm.height() + 4;
    QCOMPARE(vb::TwipsToPixels(g.RowHeight(2)), plainPx);
    QAbstractItemModel *m = g.model();
    auto cellHeight = [&g, m](int viewRow) { return g.visualRect(m->index(viewRow, 1)).height(); };
    QCOMPARE(cellHeight(1), cellHeight(2));
    QCOMPARE(inkCut(g, 0, 1, font, name), QString());
    // Not as tall as the face's line where that stands taller than the name's ink.
    const int room = cellHeight(1) - fm.height();
    if (taller)
        QVERIFY2(cellHeight(0) < line + room, qPrintable(QStringLiteral("%1 px for a line of %2").arg(cellHeight(0)).arg(line)));
    QVERIFY2(g.RowFitWork().rowsFitted < 200, qPrintable(QString::number(g.RowFitWork().rowsFitted)));
    // The last row comes into sight.
    g.setTopRow(g.Rows() - 1);
    g.Refresh();
    const int last = m->rowCount() - 1;
    QVERIFY(g.viewport()->rect().intersects(g.visualRect(m->index(last, 1))));
    QCOMPARE(inkCut(g, last, 1, font, name), QString());
    QVERIFY2(g.RowFitWork().rowsFitted < 400, qPrintable(QString::number(g.RowFitWork().rowsFitted)));
}

// A text the grid's font wraps in its column is fitted in as many lines as it is laid out in, each
// as high as laid out: Greek letters beside Latin ones, which the text engine kerns apart, in a
// room their letters' pairs would say holds them on one line; figures in a font without Latin
// letters, whose own line is lower than another font's; and a face the engine draws slanted,
// whose glyphs stand out further than the font says.
void TestFlexGridRowFit::rowAsHighAsItsLinesLaidOut_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("face");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("room");
    QTest::newRow("Greek beside Latin") << QStringLiteral("Liberation Sans") << 9.75 << QString() << false
                                        << QStringLiteral("P. \u0394 P. \u0394 P. \u0394 P. \u0394") << 98;
    QTest::newRow("figures of a font without Latin letters") << QStringLiteral("Lohit Gujarati") << 9.75 << QString() << false
                                                             << QStringLiteral("#12 & 7/1 50%") << 40;
    QTest::newRow("a face drawn slanted") << QStringLiteral("DejaVu Sans Mono") << 9.0 << QStringLiteral("Book") << true
                                          << QStringLiteral("paid lot Ganesh us, 50%") << 60;
}

void TestFlexGridRowFit::rowAsHighAsItsLinesLaidOut()
{
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(QString, face);
    QFETCH(bool, italic);
    QFETCH(QString, text);
    QFETCH(int, room);
    QFont font(family);
    if (!face.isEmpty())
        font.setStyleName(face);
    font.setPointSizeF(points);
    font.setItalic(italic);
    QCOMPARE(QFontInfo(font).family(), family);
    QeFlexGrid g;
    wrapInRoom(g, font, text, room);
    const QFontMetrics fm(font);
    const int laidOut = fm.boundingRect(QRect(0, 0, room, 1000000), Qt::TextWordWrap, text).height();
    QVERIFY2(laidOut > fm.boundingRect(QRect(0, 0, 1000000, 1000000), Qt::TextWordWrap, text).height(),
             "the text takes more than one line in the room");
    g.setAutoSizeMode(QeFlexGrid::flexAutoSizeRowHeight);
    g.AutoSize(0, 1);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QCOMPARE(rowsShortOfTheirTexts(g), QString());
    QCOMPARE(g.RowHeight(1), vb::PixelsToTwips(laidOut + 4));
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
void TestFlexGridRowFit::rowHeightKeptForItsFit_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("width") << QStringLiteral("width");
    QTest::newRow("font") << QStringLiteral("font");
    QTest::newRow("wrapping off") << QStringLiteral("wrap");
}

void TestFlexGridRowFit::rowHeightKeptForItsFit()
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
void TestFlexGridRowFit::endOfAFittedListStartsWithAWholeRow_data()
{
    QTest::addColumn<bool>("key");
    QTest::newRow("scroll bar to its end") << false;
    QTest::newRow("Ctrl+End") << true;
}

void TestFlexGridRowFit::endOfAFittedListStartsWithAWholeRow()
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
void TestFlexGridRowFit::topRowKeptThroughAFontChange_data()
{
    QTest::addColumn<double>("points");
    QTest::newRow("7 pt") << 7.0;
    QTest::newRow("11 pt") << 11.0;
    QTest::newRow("14 pt") << 14.0;
    QTest::newRow("20 pt") << 20.0;
}

void TestFlexGridRowFit::topRowKeptThroughAFontChange()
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
void TestFlexGridRowFit::heightSetFitsTheRowsNotSeen()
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
void TestFlexGridRowFit::leastHeightLoweredFitsTheRowsAgain()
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
void TestFlexGridRowFit::heightKeptGoesWithWhatTheRowDraws_data()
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

void TestFlexGridRowFit::heightKeptGoesWithWhatTheRowDraws()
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

// A row reads as one line in every script. A name beside "Dr" in the same row: a Telugu name
// with a non-joiner, whose face's line stands about twice as tall as the grid's Latin face but
// whose ink does not; Latin letters with marks stacked above and below them; a Latin name with
// invisible marks (a joiner, a word joiner), which draw nothing. The name's cell shows its ink
// whole; the row is taller than a row of "Dr" alone by no more than the name's ink stands past
// the ink of "Dr" (where the name draws nothing past the grid's line, not at all); and the "Dr"
// that opens the name stands where the "Dr" of the cell beside it stands, at the top, the middle
// and the foot of the row.
void TestFlexGridRowFit::rowStandsAsOneLine_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plainHeight");   // the name draws nothing past the grid's line
    QTest::addColumn<int>("alignment");
    const QString telugu = QString::fromUtf8("\u0C36\u0C4D\u0C30\u0C40\u0C28\u0C3F\u0C35\u0C3E\u0C38\u0C4D "
                                             "\u0C0E\u0C02\u0C1F\u0C30\u0C4D\u200C\u0C2A\u0C4D\u0C30\u0C48"
                                             "\u0C1C\u0C46\u0C38\u0C4D");
    // Carlito (the journal's Calibri, here in a larger size) lacks the combining marks: DejaVu
    // Sans draws them.
    const QString liberation = QStringLiteral("Liberation Sans"), carlito = QStringLiteral("Carlito");
    const struct {
        const char *tag;
        QString family;
        QString face;
        QString name;
        bool plainHeight;
    } names[] = {
        {"Telugu with a non-joiner", liberation, QStringLiteral("Lohit Telugu"), telugu, false},
        {"marks above", carlito, QStringLiteral("DejaVu Sans"), QString::fromUtf8("R\u00E1\u0302\u0303\u0304m"), false},
        {"marks below", carlito, QStringLiteral("DejaVu Sans"), QString::fromUtf8("Q\u0323\u0324\u0325 Traders"), false},
        {"invisible marks", liberation, QString(), QString::fromUtf8("Shree\u200DNath\u2060Traders"), true},
    };
    const std::pair<const char *, int> alignments[] = {{"top", QeFlexGrid::flexAlignLeftTop},
                                                       {"middle", QeFlexGrid::flexAlignLeftCenter},
                                                       {"foot", QeFlexGrid::flexAlignLeftBottom}};
    for (const auto &n : names)
        for (const auto &[where, alignment] : alignments)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(n.tag), QLatin1String(where))))
                << n.family << n.face << n.name << n.plainHeight << alignment;
}

void TestFlexGridRowFit::rowStandsAsOneLine()
{
    QFETCH(QString, family);
    QFETCH(QString, face);
    QFETCH(QString, name);
    QFETCH(bool, plainHeight);
    QFETCH(int, alignment);
    QFont font(family);
    if (!face.isEmpty())
        font.setFamilies({family, face});
    font.setPointSizeF(family == QStringLiteral("Carlito") ? 16 : 9.75);
    if (QFontInfo(font).family() != family)
        QSKIP(qPrintable(family + QStringLiteral(" is not on this machine")));
    if (!face.isEmpty() && !drawnFaces(font, name).families.contains(face))
        QSKIP(qPrintable(face + QStringLiteral(" is not on this machine")));
    const QString named = QStringLiteral("Dr ") + name;

    QeFlexGrid g;
    g.resize(700, 300);
    shape(g, 2, 3);
    g.setFont(font);
    g.setColWidth(1, 1500);
    g.setColWidth(2, 5000);
    for (int c = 1; c < 3; ++c)
        g.setColAlignment(c, alignment);
    g.setTextMatrix(1, 1, QStringLiteral("Dr"));
    g.setTextMatrix(1, 2, named);
    g.setTextMatrix(2, 1, QStringLiteral("Dr"));
    g.setTextMatrix(2, 2, QStringLiteral("Dr"));
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.Refresh();

    QCOMPARE(inkCut(g, 0, 2, font, named), QString());
    const QImage dr = cellShown(g, 0, 1);
    const QImage shown = cellShown(g, 0, 2);
    const auto [drTop, drFoot] = inkRowsIn(dr);
    const auto [nameTop, nameFoot] = inkRowsIn(shown);
    QVERIFY(drTop >= 0 && nameTop >= 0);
    // The "Dr" that opens the name: the columns of the cell up to the end of its "Dr".
    const int margin = g.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &g) + 1;
    const int drEnd = margin + QFontMetrics(font).horizontalAdvance(QStringLiteral("Dr"));
    const auto opening = inkRowsIn(shown, 0, drEnd);
    QCOMPARE(opening, inkRowsIn(dr, 0, drEnd));

    const int plainRow = g.visualRect(g.model()->index(1, 1)).height();
    const int row = g.visualRect(g.model()->index(0, 1)).height();
    if (plainHeight) {
        QCOMPARE(row, plainRow);
    } else {
        const int past = std::max(0, drTop - nameTop) + std::max(0, nameFoot - drFoot);
        QVERIFY2(row - plainRow <= past, qPrintable(QStringLiteral("a row of %1 px beside one of %2 for ink %3 px past \"Dr\"")
                                                        .arg(row).arg(plainRow).arg(past)));
    }
}

// A wrapped text breaks on screen where print breaks it, at its blanks only: a remark "Paid
// SL/2196" in a column that holds "Paid SL/" and "SL/2196" but not the whole remark shows "Paid"
// on its first line and "SL/2196" whole on its second (the text engine would break it after the
// "/"), in a row fitted to those two lines.
void TestFlexGridRowFit::remarksWrapAtBlanks()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(8.25);
    if (QFontInfo(font).family() != QStringLiteral("Liberation Sans"))
        QSKIP("Liberation Sans is not on this machine");
    const QString text = QStringLiteral("Paid SL/2196");
    const QFontMetricsF fm(font);
    const int room = int(std::ceil(fm.horizontalAdvance(QStringLiteral("Paid SL/")))) + 3;
    QVERIFY(room < fm.horizontalAdvance(text) && room > fm.horizontalAdvance(QStringLiteral("SL/2196")) + 2);
    QeFlexGrid g;
    wrapInRoom(g, font, text, room);
    g.setAutoSizeMode(QeFlexGrid::flexAutoSizeRowHeight);
    g.AutoSize(0, 1);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    g.Refresh();
    const QImage shown = cellShown(g, 0, 1);
    QVERIFY2(shown.height() >= 2 * QFontMetrics(font).height(), qPrintable(QString::number(shown.height())));
    // The right end of the ink of each line: the row's upper half holds the first.
    auto rightEnd = [&shown](int top, int bottom) {
        int right = -1;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (qGray(shown.pixel(x, y)) < 128)
                    right = std::max(right, x);
        return right;
    };
    const int margin = g.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &g) + 1;
    const int first = rightEnd(0, shown.height() / 2);
    const int second = rightEnd(shown.height() / 2, shown.height());
    QVERIFY2(first < margin + fm.horizontalAdvance(QStringLiteral("Paid ")),
             qPrintable(QStringLiteral("the first line's ink ends at %1").arg(first)));
    QVERIFY2(second >= margin + fm.horizontalAdvance(QStringLiteral("SL/2196")) - 2,
             qPrintable(QStringLiteral("the second line's ink ends at %1").arg(second)));
}

QTEST_MAIN(TestFlexGridRowFit)
#include "tst_flexgridrowfit.moc"
