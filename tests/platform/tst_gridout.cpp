// The widths a grid's columns take on paper and in a workbook: a column of words as wide as its
// widest text among the rows that go out, in the font each cell shows it in, whatever width it was
// given or the window leaves it; a column of figures as wide as the grid keeps it for its figures,
// or as its words and the figures of rows out of sight that go out with it.
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "platform/grid/QeGridOut.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QVBoxLayout>
#include <QtTest>

class TestGridOut : public QObject {
    Q_OBJECT
private slots:
    void wordColumns_data();
    void wordColumns();
    void manyTextsAlike();
    void aTextKernedWiderThanItsCharacters();
    void figureColumnsFromTheirTally();
    void figureColumnsTheirWordsAndRowsOutOfSight_data();
    void figureColumnsTheirWordsAndRowsOutOfSight();
    void sameFromANarrowAndAWideWindow();
    void columnsThatGoOut();
    void sheetWidthsInTheSheetsFont_data();
    void sheetWidthsInTheSheetsFont();
};

namespace {

// The width a column of words takes for texts measured in these metrics: its widest line, with the
// margins of a cell.
int widestTwips(const QFontMetrics &fm, const QStringList &texts)
{
    int px = 0;
    for (const QString &t : texts)
        for (const QString &line : t.split(QLatin1Char('\n')))
            px = std::max(px, fm.horizontalAdvance(line));
    return vb::PixelsToTwips(px + 10);
}

} // namespace

// One column of words, header "Remarks", rows "Cash" and `text`, given `given` twips.
void TestGridOut::wordColumns_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("how");     // what else is done to the text's row: "", hidden, bold
    QTest::addColumn<QStringList>("widest");   // the texts the width follows, in the grid's font
    const QString remark = QStringLiteral("Goods once sold will not be taken back");
    QTest::newRow("given less than its text") << 500 << remark << "" << QStringList{remark};
    QTest::newRow("given more than its texts") << 6000 << QStringLiteral("Paid") << "" << QStringList{QStringLiteral("Remarks")};
    QTest::newRow("header the widest") << 1500 << QStringLiteral("Ok") << "" << QStringList{QStringLiteral("Remarks")};
    QTest::newRow("lines of a text") << 1500 << QStringLiteral("first line\nthe second and longest line\nthird")
                                     << "" << QStringList{QStringLiteral("the second and longest line")};
    QTest::newRow("Devanagari") << 500 << QStringLiteral("माल एक बार बिकने के बाद वापस नहीं लिया जाएगा") << ""
                                << QStringList{QStringLiteral("माल एक बार बिकने के बाद वापस नहीं लिया जाएगा")};
    QTest::newRow("a hidden row's text counts for nothing") << 500 << remark << "hidden" << QStringList{QStringLiteral("Remarks")};
    QTest::newRow("a bold text in its font") << 500 << remark << "bold" << QStringList{};
}

void TestGridOut::wordColumns()
{
    QFETCH(int, given);
    QFETCH(QString, text);
    QFETCH(QString, how);
    QFETCH(QStringList, widest);
    QeFlexGrid g;
    g.setCols(2);
    g.setRows(3);
    g.setFixedCols(1);
    g.setTextMatrix(0, 1, QStringLiteral("Remarks"));
    g.setTextMatrix(1, 1, QStringLiteral("Cash"));
    g.setTextMatrix(2, 1, text);
    g.setColWidth(1, given);
    if (how == QLatin1String("hidden"))
        g.setRowHidden(2, true);
    if (how == QLatin1String("bold"))
        g.setCell(QeFlexGrid::flexcpFontBold, 2, 1, true);
    std::vector<int> rows;
    for (int r = 0; r < g.Rows(); ++r)
        if (!g.RowHidden(r))
            rows.push_back(r);
    const std::vector<int> widths = QeGridOut::ColumnWidths(g, rows, {1});
    QCOMPARE(widths.size(), size_t(1));
    if (how == QLatin1String("bold")) {
        QFont bold = g.font();
        bold.setBold(true);
        QCOMPARE(widths[0], widestTwips(QFontMetrics(bold), {text}));
        QVERIFY(widths[0] > widestTwips(QFontMetrics(g.font()), {text}));
        return;
    }
    QCOMPARE(widths[0], widestTwips(QFontMetrics(g.font()), widest));
}

// A column of thousands of codes of one shape (bill numbers) is as wide as its widest code, measured
// as laid out, or at most a pixel or two more where it counts a code by its characters' widths.
void TestGridOut::manyTextsAlike()
{
    QeFlexGrid g;
    g.setCols(2);
    g.setRows(20001);
    QStringList codes;
    for (int r = 1; r < g.Rows(); ++r) {
        codes << QStringLiteral("SL/%1").arg(r, 5, 10, QLatin1Char('0'));
        g.setTextMatrix(r, 1, codes.last());
    }
    std::vector<int> rows(size_t(g.Rows()));
    for (int r = 0; r < g.Rows(); ++r)
        rows[size_t(r)] = r;
    const int widest = widestTwips(QFontMetrics(g.font()), codes);
    const int width = QeGridOut::ColumnWidths(g, rows, {1}).front();
    QVERIFY2(width >= widest && width <= widest + vb::PixelsToTwips(2),
             qPrintable(QStringLiteral("%1 for codes of %2").arg(width).arg(widest)));
}

// A text is weighed by the most it can take drawn, never by its characters' widths alone: drawn,
// some pairs of letters stand further apart than their widths ("-J" in DejaVu Sans), and a text
// of them draws wider than one whose characters add up to more. The column is as wide as that
// text, not as the one that weighs more by its characters.
void TestGridOut::aTextKernedWiderThanItsCharacters()
{
    QeFlexGrid g;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("DejaVu Sans"));
    g.setFont(font);
    const QFontMetricsF exact(font);
    const QFontMetrics fm(font);
    auto sum = [&](const QString &text) {
        qreal s = 0;
        for (const QChar ch : text)
            s += exact.horizontalAdvance(ch);
        return s;
    };
    const QString kerned = QStringLiteral("-J").repeated(20);
    // Figures, whose characters add up to more than the kerned text's, but which draw narrower.
    QString figures;
    while (sum(figures) < sum(kerned) + 1)
        figures += QLatin1Char('1');
    QVERIFY2(fm.horizontalAdvance(figures) + 2 < fm.horizontalAdvance(kerned),
             qPrintable(QStringLiteral("%1 drawn against %2").arg(fm.horizontalAdvance(figures)).arg(fm.horizontalAdvance(kerned))));
    g.setCols(1);
    g.setRows(3);
    g.setTextMatrix(1, 0, figures);
    g.setTextMatrix(2, 0, kerned);
    QCOMPARE(QeGridOut::ColumnWidths(g, {0, 1, 2}, {0}).front(), widestTwips(fm, {figures, kerned}));
}

// A column of figures is as wide as its header and the figures its shown rows hold, whatever width
// it was given: the figures' width is the grid's tally, read without a walk down its rows or a
// figure measured again.
void TestGridOut::figureColumnsFromTheirTally()
{
    QeFlexGrid g;
    g.setCols(3);
    g.setRows(2001);
    g.setColFormat(1, QStringLiteral("##,##,###.00"));
    g.setColDataType(2, QeFlexGrid::flexDTCurrency);
    g.setTextMatrix(0, 2, QStringLiteral("Closing Balance"));
    for (int r = 1; r < g.Rows(); ++r) {
        g.setTextMatrix(r, 1, QString::number(r * 1000 + 0.5, 'f', 2));
        g.setTextMatrix(r, 2, QString::number(r));
    }
    g.setTextMatrix(7, 1, QStringLiteral("99999999999.49"));
    g.setRowHidden(9, true);
    g.setTextMatrix(9, 1, QStringLiteral("-999999999999999.49"));
    // Given the least width, a column is as wide as its figures need.
    g.setColWidth(1, 1);
    g.setColWidth(2, 1);
    const int figures = g.ColWidth(1);
    QVERIFY(g.ColWidth(2) < widestTwips(QFontMetrics(g.font()), {QStringLiteral("Closing Balance")}));
    g.setColWidth(1, 900);
    g.setColWidth(2, 6000);
    std::vector<int> rows;
    for (int r = 0; r < g.Rows(); ++r)
        if (!g.RowHidden(r))
            rows.push_back(r);
    const QeFlexGrid::FigureCost before = g.FigureWork();
    const std::vector<int> widths = QeGridOut::ColumnWidths(g, rows, {1, 2});
    QCOMPARE(widths, (std::vector<int>{figures, widestTwips(QFontMetrics(g.font()), {QStringLiteral("Closing Balance")})}));
    QCOMPARE(g.FigureWork().rowsWalked, before.rowsWalked);
    QCOMPARE(g.FigureWork().widthsMeasured, before.widthsMeasured);
}

// A column of figures, header "Amt", under an outline node (row 1, "12.5") and beside a shown
// row ("1234.5"): row 2 holds `text` and is shown, hidden or folded under the collapsed node. All
// rows go out, as into a workbook that holds the rows out of sight as hidden rows.
void TestGridOut::figureColumnsTheirWordsAndRowsOutOfSight_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("row");      // shown, hidden, folded
    QTest::addColumn<bool>("counts");      // the text sets the width, else the tally and header do
    const QString caption = QStringLiteral("Integrated Tax Amount");
    const QString figure = QStringLiteral("98765432101.25");
    QTest::newRow("a caption in a shown data row") << caption << "shown" << true;
    QTest::newRow("Overflow in a shown data row") << QStringLiteral("Overflow") << "shown" << true;
    QTest::newRow("a caption in a hidden row") << caption << "hidden" << true;
    QTest::newRow("a caption in a folded row") << caption << "folded" << true;
    QTest::newRow("a figure of a hidden row") << figure << "hidden" << true;
    QTest::newRow("a figure of a folded row") << figure << "folded" << true;
    QTest::newRow("a figure of a shown row, from the tally") << figure << "shown" << false;
}

// A column of figures is as wide as the widest of its header, its figures and its words, in
// every row that goes out: a word in a data row (a caption, "Overflow") counts as in a column of
// words, and so does a figure of a row out of sight, which the tally of the shown rows leaves
// out. The figures of the shown rows still come from the tally, none measured again.
void TestGridOut::figureColumnsTheirWordsAndRowsOutOfSight()
{
    QFETCH(QString, text);
    QFETCH(QString, row);
    QFETCH(bool, counts);
    QeFlexGrid g;
    g.setCols(2);
    g.setRows(4);
    g.setColFormat(1, QStringLiteral("##,##,###.00"));
    g.setTextMatrix(0, 0, QStringLiteral("Party"));
    g.setTextMatrix(0, 1, QStringLiteral("Amt"));
    g.setSubtotalPosition(QeFlexGrid::flexSTAbove);
    g.setIsSubtotal(1, true);
    g.setRowOutlineLevel(1, 1);
    g.setTextMatrix(1, 0, QStringLiteral("Sundry Debtors"));
    g.setTextMatrix(1, 1, QStringLiteral("12.5"));
    g.setTextMatrix(2, 0, QStringLiteral("Asha Traders"));
    g.setTextMatrix(2, 1, text);
    g.setIsSubtotal(3, true);
    g.setRowOutlineLevel(3, 1);
    g.setTextMatrix(3, 0, QStringLiteral("Cash"));
    g.setTextMatrix(3, 1, QStringLiteral("1234.5"));
    if (row == QLatin1String("hidden"))
        g.setRowHidden(2, true);
    if (row == QLatin1String("folded"))
        g.setIsCollapsed(1, QeFlexGrid::flexOutlineCollapsed);
    QCOMPARE(g.RowFolded(2), row == QLatin1String("folded"));
    const std::vector<int> rows{0, 1, 2, 3};
    const int tally = g.ColFigureWidth(1);
    const QeFlexGrid::FigureCost before = g.FigureWork();
    const int width = QeGridOut::ColumnWidths(g, rows, {1}).front();
    QCOMPARE(g.FigureWork().widthsMeasured, before.widthsMeasured);
    QCOMPARE(g.FigureWork().rowsWalked, before.rowsWalked);
    const QFontMetrics fm(g.font());
    QStringList texts{QStringLiteral("Amt")};
    if (counts)
        texts << g.TextDisplay(2, 1);
    QCOMPARE(width, std::max(tally, widestTwips(fm, texts)));
    if (counts)
        QVERIFY2(width > tally, qPrintable(QStringLiteral("%1 against the tally's %2").arg(width).arg(tally)));
}

// A column of words that gives its room to wide figures in a narrow window goes out as wide as
// from a wide one.
void TestGridOut::sameFromANarrowAndAWideWindow()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *g = new QeFlexGrid(&window);
    layout->addWidget(g);
    g->setCols(4);
    g->setRows(3);
    const QStringList head{QStringLiteral("SN"), QStringLiteral("Account"), QStringLiteral("Remarks"), QStringLiteral("Debit")};
    for (int c = 0; c < 4; ++c)
        g->setTextMatrix(0, c, head[c]);
    g->setColWidth(1, 2500);
    g->setColWidth(2, 2500);
    g->setColGivesRoom(1, true);
    g->setColGivesRoom(2, true);
    g->setColDataType(3, QeFlexGrid::flexDTCurrency);
    g->setTextMatrix(1, 1, QStringLiteral("Kaveri Sarees Nashik"));
    g->setTextMatrix(1, 2, QStringLiteral("Goods once sold will not be taken back"));
    g->setTextMatrix(1, 3, QStringLiteral("99999999999.49"));
    g->setTextMatrix(2, 1, QStringLiteral("Cash"));
    const std::vector<int> rows{0, 1, 2}, cols{0, 1, 2, 3};
    window.resize(vb::TwipsToPixels(16000), 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(g->ColWidth(2), 2500);
    const std::vector<int> wide = QeGridOut::ColumnWidths(*g, rows, cols);
    window.resize(vb::TwipsToPixels(6000), 300);
    QTRY_VERIFY(g->ColWidth(2) < 2500);
    QCOMPARE(QeGridOut::ColumnWidths(*g, rows, cols), wide);
    QVERIFY(QeGridOut::ColumnGoesOut(*g, 1) && QeGridOut::ColumnGoesOut(*g, 2));
}

void TestGridOut::columnsThatGoOut()
{
    QeFlexGrid g;
    g.setCols(4);
    g.setRows(2);
    g.setColHidden(1, true);
    g.setColWidth(2, 0);
    QVERIFY(QeGridOut::ColumnGoesOut(g, 0));
    QVERIFY(!QeGridOut::ColumnGoesOut(g, 1));
    QVERIFY(!QeGridOut::ColumnGoesOut(g, 2));
    QVERIFY(QeGridOut::ColumnGoesOut(g, 3));
    QVERIFY(!QeGridOut::ColumnGoesOut(g, 4));
}

void TestGridOut::sheetWidthsInTheSheetsFont_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    QTest::newRow("a small window font of Calibri's widths") << QStringLiteral("Carlito") << 9.0;
    QTest::newRow("a large wide window font") << QStringLiteral("DejaVu Sans") << 14.0;
}

// In a workbook every text is as wide as its reader draws it in the sheet's font, Calibri 11 at
// 96 dpi (Carlito has its widths), bold where the sheet writes it bold, whatever font the window
// shows the grid in.
void TestGridOut::sheetWidthsInTheSheetsFont()
{
    QFETCH(QString, family);
    QFETCH(double, points);
    QFont windowFont(family);
    windowFont.setPointSizeF(points);
    QeFlexGrid g;
    g.setFont(windowFont);
    g.setCols(3);
    g.setRows(4);
    g.setColFormat(2, QStringLiteral("##,##,###.00"));
    const QStringList head{QStringLiteral("Party"), QStringLiteral("Integrated Tax Amount"), QStringLiteral("Tax")};
    for (int c = 0; c < 3; ++c)
        g.setTextMatrix(0, c, head[c]);
    g.setTextMatrix(1, 0, QStringLiteral("Chattopadhyaya Enterprises"));
    g.setTextMatrix(2, 0, QStringLiteral("Amount adjusted between parties, JV JRNL-14523"));
    g.setTextMatrix(3, 0, QStringLiteral("Total"));
    g.setTextMatrix(1, 2, QStringLiteral("98765432101.25"));
    g.setTextMatrix(3, 2, QStringLiteral("1234.5"));
    QImage sheet(1, 1, QImage::Format_RGB32);
    sheet.setDotsPerMeterX(3780);
    sheet.setDotsPerMeterY(3780);
    QFont calibri(QStringLiteral("Carlito"));
    calibri.setPointSizeF(11);
    QCOMPARE(QFontInfo(calibri).family(), QStringLiteral("Carlito"));
    QFont bold = calibri;
    bold.setBold(true);
    const QFontMetricsF plain(calibri, &sheet), strong(bold, &sheet);
    QCOMPARE(QFontMetricsF(QeGridOut::SheetFont(), &sheet).horizontalAdvance(head[1]), plain.horizontalAdvance(head[1]));
    // The header row is bold, and so is row 2.
    const auto boldAt = [](int r, int) { return r == 0 || r == 2; };
    const std::vector<int> px = QeGridOut::SheetTextWidths(g, {0, 1, 2, 3}, {0, 1, 2}, boldAt);
    const std::vector<int> want{int(std::ceil(strong.horizontalAdvance(g.TextMatrix(2, 0)))),
                                int(std::ceil(strong.horizontalAdvance(head[1]))),
                                int(std::ceil(plain.horizontalAdvance(g.TextDisplay(1, 2))))};
    QCOMPARE(px, want);
}

QTEST_MAIN(TestGridOut)
#include "tst_gridout.moc"
