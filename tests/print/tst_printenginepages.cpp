// The print engine's tables across pages: rows split over pages with their header rows repeated,
// a table that starts on a new page, tall rows and tall headers going on over pages, random
// tables printing every word once, and row spans kept on one page.
#include "platform/print/QePrintEngine.h"

#include "PrintEngineFixture.h"
#include "PrintTestHelpers.h"
#include "TestSupport.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace printtest;

namespace {

// How often each word of the form <letter><digits> ("w00012", "q000123") stands in a PDF's words;
// words pdftotext joins across a cell's edge are still counted apart.
QHash<QString, int> pdfWordCounts(const std::vector<PdfPage> &pages)
{
    static const QRegularExpression word(QStringLiteral("[a-z][0-9]{5,}"));
    QHash<QString, int> out;
    for (const PdfPage &page : pages)
        for (const PdfWord &w : page.words)
            for (auto it = word.globalMatch(w.text); it.hasNext();) ++out[it.next().captured()];
    return out;
}

} // namespace

class TestPrintEnginePages : public PrintEngineFixture {
    Q_OBJECT
private slots:
    void tableRowsSplitAcrossPages_data();
    void tableRowsSplitAcrossPages();
    void tableStartsOnNewPageWhenHeaderWouldStandAlone();
    void tallRowsGoOnOverPages_data();
    void tallRowsGoOnOverPages();
    void tallRowCellsEndAtTheirOwnLines_data();
    void tallRowCellsEndAtTheirOwnLines();
    void tallFirstRowStartsUnderItsHeader_data();
    void tallFirstRowStartsUnderItsHeader();
    void rowsUnderATallHeaderStayOnTheirPages_data();
    void rowsUnderATallHeaderStayOnTheirPages();
    void randomTablesPrintEveryWordOnce();
    void rowSpansStayOnOnePage();
};

void TestPrintEnginePages::tableRowsSplitAcrossPages_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("headerRows");
    QTest::addColumn<double>("startY");
    QTest::newRow("one page") << 10 << 1 << 1440.0;
    QTest::newRow("three pages with header") << 80 << 1 << 1440.0;
    QTest::newRow("two header rows") << 80 << 2 << 1440.0;
    QTest::newRow("no header") << 80 << 0 << 1440.0;
    QTest::newRow("starting low on the page") << 40 << 1 << 12000.0;
}

void TestPrintEnginePages::tableRowsSplitAcrossPages()
{
    QFETCH(int, rows);
    QFETCH(int, headerRows);
    QFETCH(double, startY);
    QePrintEngine e;
    e.StartDoc();
    e.setCurrentY(startY);
    fixedTable(e, rows, 400, headerRows);
    e.EndDoc();

    const double bottom = e.PageHeight() - e.MarginBottom();
    std::vector<int> body;
    for (int p = 1; p <= e.PageCount(); ++p) {
        const std::vector<int> own = rowsOnPage(e, p, 1, false);
        const std::vector<int> again = rowsOnPage(e, p, 1, true);
        if (p == 1) {
            QVERIFY(again.empty());
        } else {
            // Every further page starts with the header rows at the top margin.
            std::vector<int> expected;
            for (int r = 1; r <= headerRows; ++r) expected.push_back(r);
            QCOMPARE(again, expected);
            if (headerRows > 0) {
                const auto head = cellTexts(e, p, 1, 1, 1);
                QCOMPARE(head.size(), size_t(1));
                QVERIFY(head[0]->repeated);
                QCOMPARE(head[0]->rect.top(), e.MarginTop() + PadY);
            }
        }
        for (int r : own) body.push_back(r);
        // Rows never run past the bottom margin, and a page holds as many rows as fit.
        double lowest = 0;
        for (const Op *op : ops(e, p, Op::Text)) lowest = std::max(lowest, op->rect.bottom());
        QVERIFY(lowest <= bottom);
        if (p < e.PageCount()) {
            const double top = p == 1 ? startY : e.MarginTop();
            const int fit = int((bottom - top) / 400);
            QCOMPARE(int(own.size() + again.size()), fit);
        }
    }
    // Each row once, in order.
    QCOMPARE(int(body.size()), rows);
    for (int i = 0; i < rows; ++i) QCOMPARE(body[size_t(i)], i + 1);
    QCOMPARE(e.CurrentY() > e.MarginTop(), true);
}

void TestPrintEnginePages::tableStartsOnNewPageWhenHeaderWouldStandAlone()
{
    QePrintEngine e;
    e.StartDoc();
    e.Paragraph(QStringLiteral("Above the table"));
    // Room for the header row but not for the first row under it.
    e.setCurrentY(e.PageHeight() - e.MarginBottom() - 500);
    fixedTable(e, 5, 400, 1);
    e.EndDoc();
    QCOMPARE(e.PageCount(), 2);
    QVERIFY(rowsOnPage(e, 1, 1, false).empty());
    QCOMPARE(rowsOnPage(e, 2, 1, false), (std::vector<int>{1, 2, 3, 4, 5}));
}

void TestPrintEnginePages::tallRowsGoOnOverPages_data()
{
    // A table: header rows, a row "before", the row with the tall cell (spanning `colSpan`
    // columns and `rowSpan` rows, the other cells of those rows short), a row "after".
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("tallCol");
    QTest::addColumn<int>("colSpan");
    QTest::addColumn<int>("rowSpan");
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("letters");
    QTest::addColumn<int>("headerRows");
    QTest::addColumn<int>("border");
    QTest::addColumn<double>("startY");
    QTest::addColumn<bool>("moves");        // a page holds the row: it goes to the next page whole
    // As the invoice's totals: the remark two columns wide beside the totals' three rows.
    QTest::newRow("remark of 2,000 letters beside three rows") << 12 << 1 << 2 << 3 << 0 << 2000 << 1 << 0 << 9000.0
                                                               << false;
    QTest::newRow("remark in a framed table") << 12 << 1 << 2 << 3 << 0 << 2000 << 1 << 7 << 9000.0 << false;
    QTest::newRow("narration of 200,000 letters, bottom-aligned") << 1 << 1 << 1 << 1 << 6 << 200000 << 0 << 0
                                                                  << 3000.0 << false;
    QTest::newRow("tall cell between middle-aligned short cells") << 3 << 2 << 1 << 1 << 3 << 20000 << 1 << 7 << 5000.0
                                                                  << false;
    QTest::newRow("row a page holds") << 3 << 2 << 1 << 1 << 3 << 1500 << 1 << 7 << 12000.0 << true;
}

void TestPrintEnginePages::tallRowsGoOnOverPages()
{
    QFETCH(int, cols);
    QFETCH(int, tallCol);
    QFETCH(int, colSpan);
    QFETCH(int, rowSpan);
    QFETCH(int, align);
    QFETCH(int, letters);
    QFETCH(int, headerRows);
    QFETCH(int, border);
    QFETCH(double, startY);
    QFETCH(bool, moves);
    const QString tall = numberedWords(letters);
    const int before = headerRows + 1;
    const int first = before + 1;
    const int after = first + rowSpan;
    QePrintEngine e;
    int events = 0;
    e.addPageHandler([&](QePrintEngine &, int) { ++events; });
    e.setFontName(QStringLiteral("Verdana"));
    e.setFontSize(8);
    e.StartDoc();
    e.setCurrentY(startY);
    e.setTableBorder(border);
    e.StartTable();
    e.setTableCols(cols);
    e.setTableRows(after);
    e.setTableHeaderRows(headerRows);
    QStringList shorts;
    for (int r = 1; r <= after; ++r) {
        for (int c = 1; c <= cols; ++c) {
            if (r >= first && r < after && c >= tallCol && c < tallCol + colSpan) continue;
            const QString text = r <= headerRows ? QStringLiteral("Head%1").arg(c)
                                                 : QStringLiteral("s%1.%2").arg(r).arg(c);
            e.setCellText(r, c, text);
            e.setCellAlign(r, c, align);
            if (r >= first && r < after) shorts << text;
        }
    }
    e.setCellColSpan(first, tallCol, colSpan);
    e.setCellRowSpan(first, tallCol, rowSpan);
    e.setCellText(first, tallCol, tall);
    e.setCellAlign(first, tallCol, align);
    e.setRowRule(first, true);
    e.EndTable();
    e.Paragraph(QStringLiteral("Below the table"));
    e.EndDoc();

    // Nothing runs past the bottom margin; every word of the tall cell is printed once, in order.
    const QString outside = outsideMargins(e);
    QVERIFY2(outside.isEmpty(), qPrintable(outside));
    QStringList printed;
    int firstPage = 0, lastPage = 0;
    for (int p = 1; p <= e.PageCount(); ++p) {
        for (const Op *op : cellTexts(e, p, 1, first, tallCol)) {
            printed << op->text;
            if (!firstPage) firstPage = p;
            lastPage = p;
        }
    }
    QCOMPARE(printed.join(QLatin1Char(' ')), tall);
    const int beforePage = e.FindPage(QStringLiteral("s%1.1").arg(before));
    QVERIFY(beforePage > 0);
    if (moves) {
        // It goes to the next page whole, as rows always have.
        QCOMPARE(firstPage, beforePage + 1);
        QCOMPARE(lastPage, firstPage);
    } else {
        // It starts where it stands and goes on over further pages.
        QCOMPARE(firstPage, beforePage);
        QVERIFY(lastPage > firstPage);
    }
    // The short cells beside it print whole with its first part; the next row follows its last.
    for (const QString &s : shorts) QCOMPARE(e.FindPage(s), firstPage);
    const auto next = cellTexts(e, lastPage, 1, after, 1);
    QCOMPARE(next.size(), size_t(1));
    QVERIFY(next[0]->rect.top() > cellTexts(e, lastPage, 1, first, tallCol).back()->rect.bottom());
    QCOMPARE(e.FindPage(QStringLiteral("Below the table")), lastPage);
    // Every page raised its page event and every further page starts with the header rows.
    QCOMPARE(events, e.PageCount());
    for (int p = firstPage + 1; p <= lastPage; ++p) {
        std::vector<int> head;
        for (int r = 1; r <= headerRows; ++r) head.push_back(r);
        QCOMPARE(rowsOnPage(e, p, 1, true), head);
        const auto part = cellTexts(e, p, 1, first, tallCol);
        QVERIFY(!part.empty());
        QVERIFY(part.front()->rect.top() < e.MarginTop() + 300 * (headerRows + 1));
        if (border != QePrintEngine::tbAll) continue;
        // A framed table's part is framed on its page: both sides run beside all of its lines.
        for (double side : {e.MarginLeft(), part.front()->rect.left() - PadX}) {
            bool framed = false;
            for (const Op *op : ops(e, p, Op::Line))
                framed = framed || (std::abs(op->rect.left() - side) < 1 && std::abs(op->rect.right() - side) < 1 &&
                                    op->rect.top() <= part.front()->rect.top() &&
                                    op->rect.bottom() >= part.back()->rect.bottom());
            QVERIFY2(framed, qPrintable(QStringLiteral("page %1 at %2").arg(p).arg(side)));
        }
    }
    // The PDF shows every word, in order, and the short cells.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tall.pdf"));
    QVERIFY(e.ExportPDF(path));
    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), e.PageCount());
    const QString missing = firstMissing(pages.join(QLatin1Char('\n')), tall);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    for (const QString &s : shorts) QVERIFY2(pages[firstPage - 1].contains(s), qPrintable(s));
}

void TestPrintEnginePages::tallRowCellsEndAtTheirOwnLines_data()
{
    // A table: a header row, rows 2 to 4, a row "after". The left text stands in row 2 (spanning
    // `leftSpan` rows), the right one in row `rightRow`; the other cells hold short texts. Each
    // cell has its own size, as the documents set them.
    QTest::addColumn<double>("leftSize");
    QTest::addColumn<double>("rightSize");
    QTest::addColumn<int>("leftLetters");
    QTest::addColumn<int>("rightLetters");
    QTest::addColumn<int>("leftSpan");
    QTest::addColumn<int>("rightRow");
    QTest::newRow("8 pt beside 12 pt") << 8.0 << 12.0 << 6000 << 6000 << 1 << 2;
    QTest::newRow("9 pt beside 10 pt") << 9.0 << 10.0 << 6000 << 6000 << 1 << 2;
    QTest::newRow("10 pt beside 11 pt") << 10.0 << 11.0 << 6000 << 6000 << 1 << 2;
    QTest::newRow("8 pt beside 14 pt") << 8.0 << 14.0 << 6000 << 6000 << 1 << 2;
    QTest::newRow("short 14 pt beside tall 8 pt") << 14.0 << 8.0 << 30 << 9000 << 1 << 2;
    QTest::newRow("cell spanning three rows beside a tall cell") << 10.0 << 10.0 << 300 << 8000 << 3 << 2;
    QTest::newRow("tall cell spanning three rows beside a tall cell in its last row")
        << 10.0 << 10.0 << 8000 << 6000 << 3 << 4;
    QTest::newRow("tall cell spanning three rows, 9 pt beside 12 pt") << 9.0 << 12.0 << 8000 << 200 << 3 << 2;
}

void TestPrintEnginePages::tallRowCellsEndAtTheirOwnLines()
{
    // Each page's part of a row taller than a page ends, in every cell, below a whole line of
    // that cell's own size, as low as the page allows; the next part goes on from the next line.
    QFETCH(double, leftSize);
    QFETCH(double, rightSize);
    QFETCH(int, leftLetters);
    QFETCH(int, rightLetters);
    QFETCH(int, leftSpan);
    QFETCH(int, rightRow);
    const QString texts[2] = {numberedWords(leftLetters, QStringLiteral("a")), numberedWords(rightLetters, QStringLiteral("b"))};
    const double sizes[2] = {leftSize, rightSize};
    QePrintEngine e;
    e.StartDoc();
    e.Paragraph(QStringLiteral("Above the table"));
    e.setTableBorder(QePrintEngine::tbAll);
    e.StartTable();
    e.setTableCols(2);
    e.setTableRows(5);
    e.setTableHeaderRows(1);
    QStringList shorts;
    for (int c = 1; c <= 2; ++c) {
        e.setColWidth(c, 4000);
        e.setCellText(1, c, c == 1 ? QStringLiteral("Left") : QStringLiteral("Right"));
        for (int r = 2; r <= 5; ++r) {
            e.setCellFontSize(r, c, sizes[c - 1]);
            if (r == (c == 1 ? 2 : rightRow)) e.setCellText(r, c, texts[c - 1]);
            else if (c == 2 || r >= 2 + leftSpan) e.setCellText(r, c, shorts.emplace_back(QStringLiteral("s%1.%2").arg(r).arg(c)));
        }
    }
    e.setCellRowSpan(2, 1, leftSpan);
    e.EndTable();
    e.Paragraph(QStringLiteral("Below the table"));
    e.EndDoc();

    const QString outside = outsideMargins(e);
    QVERIFY2(outside.isEmpty(), qPrintable(outside));
    const double bottom = e.PageHeight() - e.MarginBottom();
    int lastPage = 0;
    for (int c = 1; c <= 2; ++c) {
        const int row = c == 1 ? 2 : rightRow;
        QStringList printed;
        int first = 0, last = 0;
        for (int p = 1; p <= e.PageCount(); ++p) {
            const auto lines = cellTexts(e, p, 1, row, c);
            if (lines.empty()) continue;
            if (!first) first = p;
            QCOMPARE(last, first == p ? 0 : p - 1);    // on consecutive pages
            last = p;
            for (const Op *op : lines) {
                printed << op->text;
                QCOMPARE(e.Fonts()[size_t(op->font)].size, sizes[c - 1]);
            }
            if (p > first) {
                // A further part starts at the top, right below the repeated header.
                double head = 0;
                for (const Op *op : cellTexts(e, p, 1, 1, c)) head = std::max(head, op->rect.bottom());
                QVERIFY(head > 0);
                QVERIFY2(lines.front()->rect.top() <= head + 2 * PadY + 1, qPrintable(QString::number(p)));
            }
            if (p < e.PageCount() && !cellTexts(e, p + 1, 1, row, c).empty()) {
                // The part ends at the cell's last whole line that the page holds.
                const double lh = lines.back()->rect.height();
                QVERIFY2(lines.back()->rect.bottom() > bottom - lh,
                         qPrintable(QStringLiteral("col %1 page %2: %3 above the margin")
                                        .arg(c).arg(p).arg(bottom - lines.back()->rect.bottom())));
            }
        }
        QCOMPARE(printed.join(QLatin1Char(' ')), texts[c - 1]);
        QCOMPARE(first, 1);
        lastPage = std::max(lastPage, last);
    }
    QVERIFY(lastPage > 1);
    for (int p = 1; p <= e.PageCount(); ++p) QVERIFY2(!e.PageTexts(p).isEmpty(), qPrintable(QString::number(p)));
    for (const QString &s : shorts) QVERIFY2(e.FindPage(s) > 0, qPrintable(s));
    QCOMPARE(e.FindPage(QStringLiteral("Below the table")), e.PageCount());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mixed.pdf"));
    QVERIFY(e.ExportPDF(path));
    const std::vector<PdfPage> pages = pdfWords(path);
    QCOMPARE(int(pages.size()), e.PageCount());
    const QString wrong = pdfOutsideMarginsOrBlank(pages, e);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestPrintEnginePages::tallFirstRowStartsUnderItsHeader_data()
{
    QTest::addColumn<int>("headerRows");
    QTest::addColumn<double>("startY");
    QTest::addColumn<int>("firstPage");     // where the table starts
    QTest::newRow("one header row") << 1 << 3000.0 << 1;
    QTest::newRow("two header rows") << 2 << 3000.0 << 1;
    QTest::newRow("no header row") << 0 << 3000.0 << 1;
    // Too little room for the header and a line below it: the table starts on the next page.
    QTest::newRow("header at the foot of the page") << 1 << 15000.0 << 2;
}

void TestPrintEnginePages::tallFirstRowStartsUnderItsHeader()
{
    // A first body row taller than a page starts right under its header rows, on the page the
    // table starts on, and goes on over the next pages: no page is left without the table.
    QFETCH(int, headerRows);
    QFETCH(double, startY);
    QFETCH(int, firstPage);
    const QString tall = numberedWords(8000);
    QePrintEngine e;
    e.StartDoc();
    e.Paragraph(QStringLiteral("Above the table"));
    e.setCurrentY(startY);
    e.StartTable();
    e.setTableCols(2);
    e.setTableRows(headerRows + 2);
    e.setTableHeaderRows(headerRows);
    e.setColWidth(1, 1500);
    e.setColWidth(2, 4000);
    for (int r = 1; r <= headerRows; ++r) {
        e.setCellText(r, 1, QStringLiteral("Head%1").arg(r));
        e.setCellText(r, 2, QStringLiteral("Narration"));
    }
    e.setCellText(headerRows + 1, 1, QStringLiteral("first"));
    e.setCellText(headerRows + 1, 2, tall);
    e.setCellText(headerRows + 2, 1, QStringLiteral("second"));
    e.EndTable();
    e.EndDoc();

    const QString outside = outsideMargins(e);
    QVERIFY2(outside.isEmpty(), qPrintable(outside));
    QCOMPARE(e.FindPage(QStringLiteral("Above the table")), 1);
    if (headerRows > 0) QCOMPARE(e.FindPage(QStringLiteral("Head1")), firstPage);
    QCOMPARE(e.FindPage(QStringLiteral("first")), firstPage);
    QCOMPARE(cellTexts(e, firstPage, 1, headerRows + 1, 2).empty(), false);
    QStringList printed;
    for (int p = 1; p <= e.PageCount(); ++p)
        for (const Op *op : cellTexts(e, p, 1, headerRows + 1, 2)) printed << op->text;
    QCOMPARE(printed.join(QLatin1Char(' ')), tall);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tall-first.pdf"));
    QVERIFY(e.ExportPDF(path));
    const std::vector<PdfPage> pages = pdfWords(path);
    QCOMPARE(int(pages.size()), e.PageCount());
    const QString wrong = pdfOutsideMarginsOrBlank(pages, e);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // The table's part on its first page reaches down to the foot of the page.
    double lowest = 0;
    for (const Op *op : cellTexts(e, firstPage, 1, headerRows + 1, 2)) lowest = std::max(lowest, op->rect.bottom());
    QVERIFY(lowest > e.PageHeight() - e.MarginBottom() - 400);
}

void TestPrintEnginePages::rowsUnderATallHeaderStayOnTheirPages_data()
{
    // A header row of a set height (a share of the page's printable height) or, with share 0, a
    // caption of `headerLetters` letters; under it a row of one-word lines and a short row.
    QTest::addColumn<double>("share");
    QTest::addColumn<int>("headerLetters");
    QTest::addColumn<int>("lines");
    QTest::addColumn<double>("startY");     // 0: the top of the first page
    QTest::addColumn<bool>("repeated");     // the header stands again on every further page
    QTest::addColumn<int>("bodyPage");      // the page the row under the header starts on; 0: the
                                            // page the header ends on or the next
    QTest::newRow("90 %") << 0.90 << 0 << 60 << 0.0 << true << 1;
    // A page holds the row: it goes to the next page whole, as rows always have.
    QTest::newRow("95 %") << 0.95 << 0 << 60 << 0.0 << false << 2;
    QTest::newRow("95 %, a row taller than a page") << 0.95 << 0 << 120 << 0.0 << false << 1;
    QTest::newRow("99 %") << 0.99 << 0 << 120 << 0.0 << false << 2;
    QTest::newRow("a page high") << 1.0 << 0 << 120 << 0.0 << false << 2;
    QTest::newRow("taller than a page") << 1.3 << 0 << 60 << 0.0 << false << 2;
    QTest::newRow("95 % starting low on the page") << 0.95 << 0 << 120 << 9000.0 << false << 2;
    QTest::newRow("caption over two pages") << 0.0 << 5000 << 120 << 0.0 << false << 0;
}

void TestPrintEnginePages::rowsUnderATallHeaderStayOnTheirPages()
{
    // A header row that leaves no room under it on a page is printed once, split over pages when
    // it is taller than one; the rows under it go on below it and over the next pages. A header
    // that leaves room is repeated on every page. Every word stands inside the margins, once.
    QFETCH(double, share);
    QFETCH(int, headerLetters);
    QFETCH(int, lines);
    QFETCH(double, startY);
    QFETCH(bool, repeated);
    QFETCH(int, bodyPage);
    QStringList words;
    for (int i = 1; i <= lines; ++i) words << QStringLiteral("w%1").arg(i, 5, 10, QLatin1Char('0'));
    const QString caption = headerLetters > 0 ? numberedWords(headerLetters, QStringLiteral("h"))
                                              : QStringLiteral("h00001");
    QePrintEngine e;
    e.StartDoc();
    if (startY > 0) {
        e.Paragraph(QStringLiteral("Above the table"));
        e.setCurrentY(startY);
    }
    e.setTableBorder(QePrintEngine::tbAll);
    e.StartTable();
    e.setTableCols(2);
    e.setTableRows(3);
    e.setTableHeaderRows(1);
    e.setColWidth(1, 2000);
    e.setColWidth(2, 4000);
    if (share > 0) e.setRowHeight(1, share * (e.PageHeight() - e.MarginTop() - e.MarginBottom()));
    e.setCellText(1, 1, QStringLiteral("Head"));
    e.setCellText(1, 2, caption);
    e.setCellText(2, 1, QStringLiteral("first"));
    e.setCellText(2, 2, words.join(QLatin1Char('\n')));
    e.setCellText(3, 1, QStringLiteral("after"));
    e.EndTable();
    e.Paragraph(QStringLiteral("Below the table"));
    e.EndDoc();

    const QString outside = outsideMargins(e);
    QVERIFY2(outside.isEmpty(), qPrintable(outside));
    // The header's own pages, and the pages the long row stands on, in order and whole.
    int headerLast = 0;
    double headerBottom = 0;
    QStringList headerWords;
    for (int p = 1; p <= e.PageCount(); ++p) {
        for (const Op *op : cellTexts(e, p, 1, 1, 2)) {
            if (op->repeated) continue;
            headerWords << op->text;
            if (p > headerLast) headerBottom = 0;
            headerLast = p;
            headerBottom = std::max(headerBottom, op->rect.bottom());
        }
    }
    QCOMPARE(headerWords.join(QLatin1Char(' ')), caption);
    QStringList printed;
    int firstPage = 0, lastPage = 0;
    for (int p = 1; p <= e.PageCount(); ++p) {
        const auto part = cellTexts(e, p, 1, 2, 2);
        if (part.empty()) continue;
        if (!firstPage) firstPage = p;
        QCOMPARE(p, lastPage ? lastPage + 1 : p);
        lastPage = p;
        for (const Op *op : part) printed << op->text;
        // The header stands again above every further part when, and only when, it leaves room.
        QCOMPARE(rowsOnPage(e, p, 1, true), p > firstPage && repeated ? std::vector<int>{1} : std::vector<int>{});
    }
    QCOMPARE(printed, words);
    if (bodyPage > 0) QCOMPARE(firstPage, bodyPage);
    QVERIFY(firstPage == headerLast || firstPage == headerLast + 1);
    if (firstPage == headerLast) QVERIFY(cellTexts(e, firstPage, 1, 2, 2).front()->rect.top() > headerBottom);
    QCOMPARE(e.FindPage(QStringLiteral("first")), firstPage);
    // The short row follows the long one's last line, on its page or at the top of the next.
    const int afterPage = e.FindPage(QStringLiteral("after"));
    QVERIFY(afterPage == lastPage || afterPage == lastPage + 1);
    if (afterPage == lastPage)
        QVERIFY(cellTexts(e, lastPage, 1, 3, 1).front()->rect.top() > cellTexts(e, lastPage, 1, 2, 2).back()->rect.bottom());
    QCOMPARE(e.FindPage(QStringLiteral("Below the table")), e.PageCount());
    for (int p = 1; p <= e.PageCount(); ++p)
        if (!rowsOnPage(e, p, 1, true).empty()) QVERIFY(!rowsOnPage(e, p, 1, false).empty());

    // The PDF: every page with words, all inside the margins; each word of the row once, each
    // word of the header once on its own pages and once more on every page it is repeated on.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tall-header.pdf"));
    QVERIFY(e.ExportPDF(path));
    const std::vector<PdfPage> pages = pdfWords(path);
    const QString wrong = pdfOutsideMarginsOrBlank(pages, e);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    const QHash<QString, int> counts = pdfWordCounts(pages);
    for (const QString &w : words) QVERIFY2(counts.value(w) == 1, qPrintable(QStringLiteral("%1: %2").arg(w).arg(counts.value(w))));
    const int again = repeated ? afterPage - firstPage : 0;
    for (const QString &w : caption.split(QLatin1Char(' ')))
        QVERIFY2(counts.value(w) == 1 + again, qPrintable(QStringLiteral("%1: %2").arg(w).arg(counts.value(w))));
}

void TestPrintEnginePages::randomTablesPrintEveryWordOnce()
{
    // Tables of random shape, half of them under header rows of 85 % to 140 % of a page (a set
    // height or a long caption), each starting somewhere on a page of its own: every word of a
    // body stands in the PDF once and every word of a header as often as the engine printed it,
    // all inside the margins, no page blank; no page carries a repeated header alone.
    QRandomGenerator rng(20240735);
    int serial = 0;
    auto words = [&](QChar kind, int count) {
        QStringList out;
        for (int i = 0; i < count; ++i) out << QStringLiteral("%1%2").arg(kind).arg(++serial, 6, 10, QLatin1Char('0'));
        return out.join(QLatin1Char(' '));
    };
    QStringList bodyWords, headWords;
    QePrintEngine e;
    e.setFontName(QStringLiteral("Arial"));
    e.setFontSize(9);
    e.StartDoc();
    const double printable = e.PageHeight() - e.MarginTop() - e.MarginBottom();
    constexpr int Tables = 40;
    for (int t = 1; t <= Tables; ++t) {
        if (t > 1) e.NewPage();
        e.Paragraph(QStringLiteral("Table"));
        e.setCurrentY(e.CurrentY() + rng.bounded(int(printable * 0.9)));
        const int cols = 1 + int(rng.bounded(4));
        const int headerRows = 1 + int(rng.bounded(2));
        const int rows = headerRows + 1 + int(rng.bounded(5));
        const int borders[] = {QePrintEngine::tbNone, QePrintEngine::tbTopBottom, QePrintEngine::tbAll,
                               QePrintEngine::tbBoxColumns};
        e.setTableBorder(borders[rng.bounded(4)]);
        e.StartTable();
        e.setTableCols(cols);
        e.setTableRows(rows);
        e.setTableHeaderRows(headerRows);
        for (int c = 1; c <= cols; ++c) e.setColWidth(c, 1200 + rng.bounded(3000));
        const int headerKind = int(rng.bounded(3));     // 0 short captions, 1 a set height, 2 a long caption
        const double share = 0.85 + rng.bounded(0.55);
        for (int r = 1; r <= rows; ++r) {
            const bool head = r <= headerRows;
            if (head && headerKind == 1) e.setRowHeight(r, share * printable / headerRows);
            if (!head && rng.bounded(5) == 0) e.setRowHeight(r, 200 + rng.bounded(20000));
            for (int c = 1; c <= cols; ++c) {
                if (c > 1 && rng.bounded(4) == 0) continue;     // an empty cell; the first never is
                int count = 1 + int(rng.bounded(head ? 3 : 12));
                if (head && headerKind == 2 && r == 1 && c == 1) count = int(share * 300);
                else if (!head && rng.bounded(6) == 0) count = 100 + int(rng.bounded(400));
                const QString text = words(head ? QLatin1Char('h') : QLatin1Char('q'), count);
                (head ? headWords : bodyWords) << text.split(QLatin1Char(' '));
                e.setCellText(r, c, text);
                e.setCellFontSize(r, c, 8 + rng.bounded(7));
                e.setCellAlign(r, c, int(rng.bounded(9)));
            }
        }
        e.EndTable();
    }
    e.EndDoc();

    const QString outside = outsideMargins(e);
    QVERIFY2(outside.isEmpty(), qPrintable(outside));
    QHash<QString, int> laid;
    for (int p = 1; p <= e.PageCount(); ++p) {
        bool repeatedHeader = false, body = false;
        for (const Op *op : ops(e, p, Op::Text)) {
            for (const QString &w : op->text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) ++laid[w];
            repeatedHeader = repeatedHeader || op->repeated;
            body = body || op->text.startsWith(QLatin1Char('q'));
        }
        QVERIFY2(!repeatedHeader || body, qPrintable(QStringLiteral("page %1 holds a header alone").arg(p)));
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("random.pdf"));
    QVERIFY(e.ExportPDF(path));
    const std::vector<PdfPage> pages = pdfWords(path);
    const QString wrong = pdfOutsideMarginsOrBlank(pages, e);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    const QHash<QString, int> counts = pdfWordCounts(pages);
    int lost = 0;
    QString firstLost;
    for (const QString &w : bodyWords) {
        if (counts.value(w) == 1) continue;
        if (!lost++) firstLost = QStringLiteral("%1 printed %2 times").arg(w).arg(counts.value(w));
    }
    for (const QString &w : headWords) {
        if (counts.value(w) >= 1 && counts.value(w) == laid.value(w)) continue;
        if (!lost++) firstLost = QStringLiteral("%1 printed %2 times, laid out %3").arg(w).arg(counts.value(w)).arg(laid.value(w));
    }
    QVERIFY2(lost == 0, qPrintable(QStringLiteral("%1 of %2 words wrong, first %3")
                                       .arg(lost).arg(bodyWords.size() + headWords.size()).arg(firstLost)));
}

void TestPrintEnginePages::rowSpansStayOnOnePage()
{
    QePrintEngine e;
    e.StartDoc();
    e.StartTable();
    e.setTableCols(2);
    const int rows = 40;
    e.setTableRows(rows);
    for (int r = 1; r <= rows; ++r) {
        e.setRowHeight(r, 400);
        e.setCellText(r, 2, QStringLiteral("row%1").arg(r));
    }
    // A four-row block (as the totals of an invoice) that would straddle the first page break.
    const int fit = int((e.PageHeight() - e.MarginBottom() - e.MarginTop()) / 400);
    const int start = fit - 1;
    e.setCellRowSpan(start, 1, 4);
    e.setCellText(start, 1, QStringLiteral("block"));
    e.EndTable();
    e.EndDoc();
    QCOMPARE(e.FindPage(QStringLiteral("row%1").arg(start - 1)), 1);
    QCOMPARE(e.FindPage(QStringLiteral("block")), 2);
    QCOMPARE(e.FindPage(QStringLiteral("row%1").arg(start)), 2);
    QCOMPARE(e.FindPage(QStringLiteral("row%1").arg(start + 3)), 2);
}

QTEST_MAIN(TestPrintEnginePages)
#include "tst_printenginepages.moc"
#include "moc_PrintEngineFixture.cpp"
