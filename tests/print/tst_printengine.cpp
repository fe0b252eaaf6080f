// The print engine: page set-up in twips, paragraphs and text, tables laid out across pages
// (header rows repeated, wrapped and fixed heights, spans, border codes, rules), page events and
// page numbers, pictures, and the PDF and printer outputs read back with pdftotext.
#include "platform/QeSafeWrite.h"
#include "platform/print/QePrintEngine.h"
#include "platform/print/QeVSPrinter.h"

#include "PrintTestHelpers.h"
#include "TestSupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QPrinter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <unicode/ubrk.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <memory>

using namespace printtest;

class TestPrintEngine : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void pageSetup_data();
    void pageSetup();
    void paragraphAtMargins_data();
    void paragraphAtMargins();
    void paragraphsRunOntoNewPages();
    void textAtCurrentPosition();
    void fontsWithAssumedMetrics_data();
    void fontsWithAssumedMetrics();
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
    void wrappedAndFixedRowHeights();
    void columnWidthsAndAlignment();
    void tableScaledToPrintableWidth_data();
    void tableScaledToPrintableWidth();
    void gridColumnsFittedToThePage_data();
    void gridColumnsFittedToThePage();
    void wordsAndFiguresNeverSplit_data();
    void wordsAndFiguresNeverSplit();
    void figuresKeepAReadableSize_data();
    void figuresKeepAReadableSize();
    void ordinaryTextsKeepTheirLineBreaks_data();
    void ordinaryTextsKeepTheirLineBreaks();
    void overlongWordsCutWhole_data();
    void overlongWordsCutWhole();
    void longTextsMeasureInFull_data();
    void longTextsMeasureInFull();
    void borderCodes_data();
    void borderCodes();
    void spansAndRules();
    void tableBorderStaysForNextTable();
    void rowSpansStayOnOnePage();
    void pageEventsAndPageNumbers();
    void pictures();
    void pdfHasTextsOnTheirPages();
    void pdfPageSizeFollowsOrientation();
    void pdfKeepsUserFileMode_data();
    void pdfKeepsUserFileMode();
    void pdfFailuresReported_data();
    void pdfFailuresReported();
    void printDialogCancelHonoured();
    void printToPdfPrinter();
    void printToFileThroughTheSafeWrite();
    void printDialogPaperLaysTheDocumentOutAgain_data();
    void printDialogPaperLaysTheDocumentOutAgain();
    void printDialogPaperFitsADocumentWithoutBuilder();
    void previewControl();
};

namespace {

// A document of `rows` rows of fixed height with one header row, column texts "r<row>c<col>".
void fixedTable(QePrintEngine &e, int rows, double height, int headerRows)
{
    e.StartTable();
    e.setTableCols(2);
    e.setTableRows(rows);
    e.setTableHeaderRows(headerRows);
    e.setColWidth(1, 3000);
    e.setColWidth(2, 3000);
    for (int r = 1; r <= rows; ++r) {
        e.setRowHeight(r, height);
        for (int c = 1; c <= 2; ++c)
            e.setCellText(r, c, r <= headerRows ? QStringLiteral("Head%1").arg(c) : QStringLiteral("r%1c%2").arg(r).arg(c));
    }
    e.EndTable();
}

// Every grapheme cluster boundary of a text, as ICU's C interface finds it.
QSet<qsizetype> clusterBoundaries(const QString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> it(
        ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), &status),
        &ubrk_close);
    QSet<qsizetype> out;
    for (int32_t p = ubrk_first(it.get()); U_SUCCESS(status) && p != UBRK_DONE; p = ubrk_next(it.get())) out << p;
    return out;
}

// Lays one text out in a fresh document: in a paragraph (as wide as the page leaves, or
// `width` when given) or in the one cell of a wrapping table `width` wide.
void layOutOne(QePrintEngine &e, const QString &text, bool cell, const QString &font, double size, double width)
{
    e.setFontName(font);
    e.setFontSize(size);
    e.StartDoc();
    if (cell) {
        e.StartTable();
        e.setTableCols(1);
        e.setTableRows(1);
        e.setTableWordWrap(true);
        e.setColWidth(1, width);
        e.setCellText(1, 1, text);
        e.setCellFontName(1, 1, font);
        e.setCellFontSize(1, 1, size);
        e.EndTable();
    } else {
        if (width > 0) {
            e.setMarginLeft(1000);
            e.setMarginRight(e.PageWidth() - 1000 - width);
        }
        e.Paragraph(text);
    }
    e.EndDoc();
}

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

void TestPrintEngine::cleanup() { QePrintEngine::SetPrintDialogDriver({}); }

void TestPrintEngine::pageSetup_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::newRow("A4 portrait") << int(QPageSize::A4) << 0 << 11906.0 << 16838.0;
    QTest::newRow("A4 landscape") << int(QPageSize::A4) << 1 << 16838.0 << 11906.0;
    QTest::newRow("any other value is landscape") << int(QPageSize::A4) << 2 << 16838.0 << 11906.0;
    QTest::newRow("Letter portrait") << int(QPageSize::Letter) << 0 << 12240.0 << 15840.0;
    QTest::newRow("Legal landscape") << int(QPageSize::Legal) << 1 << 20160.0 << 12240.0;
}

void TestPrintEngine::pageSetup()
{
    QFETCH(int, paper);
    QFETCH(int, orientation);
    QFETCH(double, width);
    QFETCH(double, height);
    QePrintEngine e;
    e.setPaperSize(QPageSize::PageSizeId(paper));
    e.setOrientation(orientation);
    QCOMPARE(e.PageWidth(), width);
    QCOMPARE(e.PageHeight(), height);
    e.StartDoc();
    QCOMPARE(e.PageCount(), 1);
    QCOMPARE(e.Pages()[0].width, width);
    QCOMPARE(e.Pages()[0].height, height);
}

void TestPrintEngine::paragraphAtMargins_data()
{
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("horizontal");
    QTest::newRow("left") << 0 << 0;
    QTest::newRow("centre bottom") << 7 << 1;
    QTest::newRow("right middle") << 5 << 2;
}

void TestPrintEngine::paragraphAtMargins()
{
    QFETCH(int, align);
    QFETCH(int, horizontal);
    QePrintEngine e;
    e.setMarginLeft(1000);
    e.setMarginRight(800);
    e.setMarginTop(1200);
    e.setMarginBottom(900);
    e.setTextAlign(align);
    e.setTextColor(255);
    e.StartDoc();
    QCOMPARE(e.CurrentX(), 1000.0);
    QCOMPARE(e.CurrentY(), 1200.0);
    e.Paragraph(QStringLiteral("Hello"));
    const auto texts = ops(e, 1, Op::Text);
    QCOMPARE(texts.size(), size_t(1));
    QCOMPARE(texts[0]->rect.left(), 1000.0);
    QCOMPARE(texts[0]->rect.top(), 1200.0);
    QCOMPARE(texts[0]->rect.width(), e.PageWidth() - 1000 - 800);
    QCOMPARE(int(texts[0]->align), horizontal);
    QCOMPARE(QColor::fromRgba(texts[0]->color), QColor(255, 0, 0));
    QCOMPARE(e.CurrentY(), 1200.0 + texts[0]->rect.height());
    QCOMPARE(e.CurrentX(), 1000.0);
    // An empty paragraph is an empty line.
    const double y = e.CurrentY();
    e.Paragraph(QString());
    QCOMPARE(e.CurrentY(), y + texts[0]->rect.height());
    QCOMPARE(ops(e, 1, Op::Text).size(), size_t(1));
}

void TestPrintEngine::paragraphsRunOntoNewPages()
{
    QePrintEngine e;
    e.setMarginTop(1000);
    e.setMarginBottom(1000);
    e.StartDoc();
    // A long paragraph wraps within the printable width.
    QString words;
    for (int i = 0; i < 60; ++i) words += QStringLiteral("word%1 ").arg(i);
    e.Paragraph(words);
    const auto lines = ops(e, 1, Op::Text);
    QVERIFY(lines.size() > 2);
    QStringList joined;
    for (const Op *op : lines) {
        QVERIFY(e.TextWidth(op->text) <= op->rect.width() + 0.5);
        joined << op->text;
    }
    QCOMPARE(joined.join(QLatin1Char(' ')), words.trimmed());
    // A word wider than the page is cut at the edge, never inside a character as a reader sees
    // it (an emoji, a letter with its vowel signs, an emoji with its skin tone).
    QString wide;
    for (int i = 0; i < 120; ++i) wide += QString::fromUcs4(U"\U0001F600xस्ते👍🏽");
    const size_t before = ops(e, 1, Op::Text).size();
    e.Paragraph(wide);
    QString rejoined;
    const auto cut = ops(e, 1, Op::Text);
    QVERIFY(cut.size() > before + 1);
    const QSet<qsizetype> clusters = clusterBoundaries(wide);
    for (size_t i = before; i < cut.size(); ++i) {
        rejoined += cut[i]->text;
        QVERIFY2(clusters.contains(rejoined.size()), qPrintable(cut[i]->text));
    }
    QCOMPARE(rejoined, wide);
    for (int i = 0; i < 200; ++i) e.Paragraph(QStringLiteral("Line %1").arg(i));
    e.EndDoc();
    QVERIFY(e.PageCount() >= 3);
    for (int p = 1; p <= e.PageCount(); ++p) {
        const auto t = ops(e, p, Op::Text);
        QVERIFY(!t.empty());
        if (p > 1) QCOMPARE(t.front()->rect.top(), 1000.0);
        for (const Op *op : t) QVERIFY(op->rect.bottom() <= e.PageHeight() - 1000 + 0.01);
    }
    QCOMPARE(e.FindPage(QStringLiteral("Line 199")), e.PageCount());
}

void TestPrintEngine::textAtCurrentPosition()
{
    QePrintEngine e;
    e.StartDoc();
    e.Text(QStringLiteral("Sales Register\r\nPrinted On 01-04-2024 10:30\r\n"));
    const auto t = ops(e, 1, Op::Text);
    QCOMPARE(t.size(), size_t(2));
    QCOMPARE(t[0]->text, QStringLiteral("Sales Register"));
    QCOMPARE(t[0]->rect.left(), e.MarginLeft());
    QCOMPARE(t[1]->rect.top(), t[0]->rect.bottom());
    QCOMPARE(e.CurrentY(), t[1]->rect.bottom());
    QCOMPARE(e.CurrentX(), e.MarginLeft());
    e.Text(QStringLiteral("A"));
    e.Text(QStringLiteral("B"));
    const auto t2 = ops(e, 1, Op::Text);
    QCOMPARE(t2[3]->rect.left(), t2[2]->rect.left() + e.TextWidth(QStringLiteral("A")));
    QCOMPARE(t2[3]->rect.top(), t2[2]->rect.top());
    // Text running past the right margin goes on at the left margin of the next line, every
    // word once and in order.
    QString words;
    for (int i = 0; i < 40; ++i) words += QStringLiteral("  item%1").arg(i);
    e.Text(words);
    QStringList got;
    double right = 0;
    for (size_t i = 4; i < ops(e, 1, Op::Text).size(); ++i) {
        const Op *op = ops(e, 1, Op::Text)[i];
        got << op->text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        right = std::max(right, op->rect.left() + e.TextWidth(op->text));
        if (i > 4) QCOMPARE(op->rect.left(), e.MarginLeft());
    }
    QCOMPARE(got, words.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    QVERIFY(right <= e.PageWidth() - e.MarginRight() + 0.5);
}

void TestPrintEngine::fontsWithAssumedMetrics_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("twin");
    QTest::addColumn<double>("linePerEm");     // ascent and descent of the face, as on Windows
    QTest::newRow("Calibri") << "Calibri" << "Carlito" << 2500.0 / 2048;
    QTest::newRow("Arial") << "Arial" << "Liberation Sans" << 2288.0 / 2048;
    QTest::newRow("Courier New") << "Courier New" << "Liberation Mono" << 2320.0 / 2048;
    QTest::newRow("Times New Roman") << "Times New Roman" << "Liberation Serif" << 2268.0 / 2048;
}

void TestPrintEngine::fontsWithAssumedMetrics()
{
    QFETCH(QString, name);
    QFETCH(QString, twin);
    QFETCH(double, linePerEm);
    const QString resolved = QePrintEngine::ResolveFamily(name);
    QVERIFY2(resolved.compare(name, Qt::CaseInsensitive) == 0 || resolved == twin, qPrintable(resolved));
    // The same text measures the same in the font and in its metric twin.
    QePrintEngine a, b;
    a.setFontName(name);
    b.setFontName(twin);
    a.setFontSize(12);
    b.setFontSize(12);
    QCOMPARE(a.TextWidth(QStringLiteral("Tax Invoice 12,34,567.00")), b.TextWidth(QStringLiteral("Tax Invoice 12,34,567.00")));
    // Fixed pitch stays fixed pitch: the padded transport labels line up.
    if (twin == QStringLiteral("Liberation Mono"))
        QCOMPARE(a.TextWidth(QStringLiteral("Bilty No   :")), a.TextWidth(QStringLiteral("Transport  :")));
    // Twelve points are 240 twips; a line is as high as the face's ascent and descent, without
    // the further line gap some faces ask for (Carlito's would make it 1.44 em).
    QVERIFY2(std::abs(a.TextHeight(QStringLiteral("X")) - 240 * linePerEm) < 0.5,
             qPrintable(QString::number(a.TextHeight(QStringLiteral("X")))));
    // A table row of one line is that line and a little room above and below it.
    a.StartDoc();
    a.StartTable();
    a.setTableCols(1);
    a.setTableRows(2);
    a.setCellText(1, 1, QStringLiteral("Banarasi Saree"));
    QCOMPARE(a.TableRowHeights(), (std::vector<double>{0, a.TextHeight(QStringLiteral("X")) + 2 * PadY,
                                                       a.TextHeight(QStringLiteral("X")) + 2 * PadY}));
    const double top = a.CurrentY();
    a.EndTable();
    QCOMPARE(a.CurrentY() - top, 2 * (a.TextHeight(QStringLiteral("X")) + 2 * PadY));
}

void TestPrintEngine::tableRowsSplitAcrossPages_data()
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

void TestPrintEngine::tableRowsSplitAcrossPages()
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

void TestPrintEngine::tableStartsOnNewPageWhenHeaderWouldStandAlone()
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

void TestPrintEngine::tallRowsGoOnOverPages_data()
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

void TestPrintEngine::tallRowsGoOnOverPages()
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

void TestPrintEngine::tallRowCellsEndAtTheirOwnLines_data()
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

void TestPrintEngine::tallRowCellsEndAtTheirOwnLines()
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

void TestPrintEngine::tallFirstRowStartsUnderItsHeader_data()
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

void TestPrintEngine::tallFirstRowStartsUnderItsHeader()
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

void TestPrintEngine::rowsUnderATallHeaderStayOnTheirPages_data()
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

void TestPrintEngine::rowsUnderATallHeaderStayOnTheirPages()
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

void TestPrintEngine::randomTablesPrintEveryWordOnce()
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

void TestPrintEngine::wrappedAndFixedRowHeights()
{
    QePrintEngine e;
    e.StartDoc();
    const QString longText = QStringLiteral("Remarks/Narration : goods sent by road through the usual transporter, "
                                            "payment within thirty days of the invoice date");
    e.StartTable();
    e.setTableCols(2);
    e.setTableRows(5);
    e.setColWidth(1, 2000);
    e.setColWidth(2, 2000);
    e.setCellText(1, 1, QStringLiteral("Short"));
    e.setCellText(2, 1, longText);
    e.setCellText(3, 1, longText);
    e.setRowHeight(3, 300);
    e.setCellText(4, 1, QStringLiteral("18 %\r\n9.00"));
    e.setRowHeight(4, 800);
    e.setCellText(5, 1, QStringLiteral("Last"));
    e.EndTable();
    // A largest row height cuts what does not fit.
    e.StartTable();
    e.setTableCols(1);
    e.setTableRows(1);
    e.setColWidth(1, 2000);
    e.setTableMaxRowHeight(300);
    e.setCellText(1, 1, longText);
    e.EndTable();
    e.EndDoc();

    const auto r1 = cellTexts(e, 1, 1, 1, 1);
    const auto r2 = cellTexts(e, 1, 1, 2, 1);
    const auto r3 = cellTexts(e, 1, 1, 3, 1);
    const auto r4 = cellTexts(e, 1, 1, 4, 1);
    const auto r5 = cellTexts(e, 1, 1, 5, 1);
    QCOMPARE(r1.size(), size_t(1));
    QVERIFY(r2.size() >= 4);
    // Wrapped lines stay inside their column, break at blanks and follow each other.
    QStringList words;
    for (size_t i = 0; i < r2.size(); ++i) {
        QVERIFY(e.TextWidth(r2[i]->text) <= 2000 - PadX - MinPadX + 0.5);
        if (i > 0) QCOMPARE(r2[i]->rect.top(), r2[i - 1]->rect.bottom());
        words << r2[i]->text;
    }
    QCOMPARE(words.join(QLatin1Char(' ')), longText);
    // A row of a set height too small for its text grows to show all of it.
    QCOMPARE(r3.size(), r2.size());
    QCOMPARE(r3.back()->text, r2.back()->text);
    const double row4Top = r3.back()->rect.bottom() + PadY;
    // One higher than its text keeps its height.
    QCOMPARE(r4[0]->rect.top() - PadY, row4Top);
    QCOMPARE(r5[0]->rect.top() - PadY, row4Top + 800);
    // Line breaks inside a cell start new lines.
    QCOMPARE(r4.size(), size_t(2));
    QCOMPARE(r4[1]->text, QStringLiteral("9.00"));
    const auto cut = cellTexts(e, 1, 2, 1, 1);
    QCOMPARE(cut.size(), size_t(1));
    QCOMPARE(cut[0]->text, r2[0]->text);
    QCOMPARE(e.CurrentY(), r5[0]->rect.bottom() + PadY + 300);
}

void TestPrintEngine::columnWidthsAndAlignment()
{
    QePrintEngine e;
    e.setMarginLeft(1440);
    e.setMarginRight(1440);
    e.StartDoc();
    e.StartTable();
    e.setTableCols(3);
    e.setTableRows(1);
    e.setColWidth(1, 2000);
    e.setColWidth(3, 2000);     // column 2 shares what is left of the printable width
    e.setCellText(1, 1, QStringLiteral("L"));
    e.setCellText(1, 2, QStringLiteral("C"));
    e.setCellText(1, 3, QStringLiteral("R"));
    e.setCellAlign(1, 1, 3);
    e.setCellAlign(1, 2, 4);
    e.setCellAlign(1, 3, 8);
    e.EndTable();
    const double printable = e.PageWidth() - 2880;
    const auto l = cellTexts(e, 1, 1, 1, 1);
    const auto c = cellTexts(e, 1, 1, 1, 2);
    const auto r = cellTexts(e, 1, 1, 1, 3);
    QCOMPARE(l[0]->rect.left(), 1440.0 + PadX);
    QCOMPARE(c[0]->rect.left(), 1440.0 + 2000 + PadX);
    QCOMPARE(c[0]->rect.width(), printable - 4000 - 2 * PadX);
    QCOMPARE(r[0]->rect.right(), 1440.0 + printable - PadX);
    QCOMPARE(int(l[0]->align), 0);
    QCOMPARE(int(c[0]->align), 1);
    QCOMPARE(int(r[0]->align), 2);
}

void TestPrintEngine::tableScaledToPrintableWidth_data()
{
    QTest::addColumn<QList<double>>("widths");      // 0: no width of its own
    QTest::addColumn<QList<double>>("printed");
    // A4 with margins of 1000 and 906: 10000 twips to print on.
    QTest::newRow("fits: kept") << QList<double>{2000, 3000, 1000} << QList<double>{2000, 3000, 1000};
    QTest::newRow("exactly the width: kept") << QList<double>{5000, 5000} << QList<double>{5000, 5000};
    QTest::newRow("too wide: scaled to the page") << QList<double>{500, 1300, 8000, 2700}
                                                  << QList<double>{400, 1040, 6400, 2160};
    // Unset columns without room take 1440 each: 11880 in all.
    QTest::newRow("unset columns too: scaled") << QList<double>{9000, 0, 0} << QList<double>{7576, 1212, 1212};
}

void TestPrintEngine::tableScaledToPrintableWidth()
{
    QFETCH(QList<double>, widths);
    QFETCH(QList<double>, printed);
    QePrintEngine e;
    e.setMarginLeft(1000);
    e.setMarginRight(906);
    e.StartDoc();
    e.StartTable();
    e.setTableBorder(QePrintEngine::tbAll);
    e.setTableCols(int(widths.size()));
    e.setTableRows(1);
    for (int c = 1; c <= widths.size(); ++c) {
        if (widths[c - 1] > 0) e.setColWidth(c, widths[c - 1]);
        e.setCellText(1, c, QStringLiteral("x"));
    }
    e.EndTable();
    std::vector<double> xs;
    for (const Op *op : ops(e, 1, Op::Line))
        if (!isHorizontal(op)) xs.push_back(op->rect.left());
    std::sort(xs.begin(), xs.end());
    QCOMPARE(int(xs.size()), int(widths.size()) + 1);
    QCOMPARE(xs.front(), 1000.0);
    QList<double> got;
    for (size_t i = 1; i < xs.size(); ++i) got << double(qRound(xs[i] - xs[i - 1]));
    QCOMPARE(got, printed);
    QVERIFY(xs.back() <= e.PageWidth() - 906 + 0.01);
}

void TestPrintEngine::gridColumnsFittedToThePage_data()
{
    QTest::addColumn<QList<double>>("widths");
    QTest::addColumn<QList<double>>("floors");
    QTest::addColumn<double>("room");
    QTest::addColumn<QList<double>>("fitted");
    const QList<double> none;
    QTest::newRow("columns that fit keep their widths") << QList<double>{1000, 2000} << none << 5000.0 << QList<double>{1000, 2000};
    QTest::newRow("exactly the room") << QList<double>{2000, 3000} << none << 5000.0 << QList<double>{2000, 3000};
    QTest::newRow("one long text: only its column narrows")
        << QList<double>{500, 3000, 20000, 1600} << none << 10000.0 << QList<double>{500, 3000, 4900, 1600};
    QTest::newRow("the widest first in the grid") << QList<double>{20000, 500} << none << 5000.0 << QList<double>{4500, 500};
    QTest::newRow("two wide columns share what the narrow one leaves")
        << QList<double>{1000, 8000, 12000} << none << 11000.0 << QList<double>{1000, 5000, 5000};
    QTest::newRow("narrow columns keep their widths, the wider share what is left")
        << QList<double>{3000, 3000, 4200, 9000} << none << 14000.0 << QList<double>{3000, 3000, 4000, 4000};
    QTest::newRow("all wide: even shares") << QList<double>{6000, 7000, 8000} << none << 9000.0 << QList<double>{3000, 3000, 3000};
    // A floor is the width a column's widest word or figure takes whole.
    QTest::newRow("a word wider than the even share keeps its floor, the other wide column takes the rest")
        << QList<double>{1000, 3000, 9000} << QList<double>{1000, 2800, 0} << 6000.0 << QList<double>{1000, 2800, 2200};
    QTest::newRow("the widest figures keep their width, the words narrow to theirs")
        << QList<double>{600, 4000, 1300, 1600} << QList<double>{600, 1500, 1300, 1600} << 5000.0
        << QList<double>{600, 1500, 1300, 1600};
    QTest::newRow("a floor above its width is taken from the others")
        << QList<double>{1000, 2000} << QList<double>{1500, 0} << 3000.0 << QList<double>{1500, 1500};
    QTest::newRow("floors wider together than the room are not kept")
        << QList<double>{6000, 7000, 8000} << QList<double>{4000, 4000, 4000} << 9000.0 << QList<double>{3000, 3000, 3000};
}

void TestPrintEngine::gridColumnsFittedToThePage()
{
    QFETCH(QList<double>, widths);
    QFETCH(QList<double>, floors);
    QFETCH(double, room);
    QFETCH(QList<double>, fitted);
    const std::vector<double> out = QePrintEngine::FitColumns(std::vector<double>(widths.begin(), widths.end()), room,
                                                              std::vector<double>(floors.begin(), floors.end()));
    QCOMPARE(QList<double>(out.begin(), out.end()), fitted);
}

void TestPrintEngine::wordsAndFiguresNeverSplit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("align");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("smaller");       // some line printed in a smaller size
    // Calibri 9 bold as the headings of the invoice's item table (alignment 7), else Calibri 8 as
    // its lines.
    QTest::newRow("caption fits") << "Discount" << 7 << 800.0 << true << QStringList{"Discount"} << false;
    QTest::newRow("caption fits with the padding given way") << "Description" << 7 << 866.0 << true
                                                             << QStringList{"Description"} << false;
    QTest::newRow("caption in a narrow column: smaller") << "Description" << 7 << 600.0 << true
                                                          << QStringList{"Description"} << true;
    QTest::newRow("breaks at the blank, not in a word") << "Remarks/Narration :\r\nDeliver before Diwali" << 0 << 1300.0
                                                        << true
                                                        << QStringList{"Remarks/Narration", ":", "Deliver before",
                                                                       "Diwali"}
                                                        << false;
    QTest::newRow("figure fits") << "120500.00" << 2 << 800.0 << true << QStringList{"120500.00"} << false;
    QTest::newRow("figure too wide: one line, smaller") << "99999999.99" << 2 << 800.0 << true
                                                        << QStringList{"99999999.99"} << true;
    QTest::newRow("rate and figure") << "18 %\r\n1498231.00" << 1 << 800.0 << true
                                     << QStringList{"18 %", "1498231.00"} << false;
    QTest::newRow("rate and larger figure") << "18 %\r\n14982310.00" << 1 << 800.0 << true
                                            << QStringList{"18 %", "14982310.00"} << true;
    QTest::newRow("figure in a line that does not wrap") << "99999999.99" << 2 << 800.0 << false
                                                         << QStringList{"99999999.99"} << true;
    QTest::newRow("word longer than the cell, many times") << "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789" << 0 << 400.0
                                                           << true << QStringList{"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"}
                                                           << true;
}

void TestPrintEngine::wordsAndFiguresNeverSplit()
{
    QFETCH(QString, text);
    QFETCH(int, align);
    QFETCH(double, width);
    QFETCH(bool, wrap);
    QFETCH(QStringList, lines);
    QFETCH(bool, smaller);
    QePrintEngine e;
    e.StartDoc();
    e.StartTable();
    e.setTableCols(3);
    e.setTableRows(1);
    e.setTableWordWrap(wrap);
    e.setColWidth(1, 1000);
    e.setColWidth(2, width);
    e.setColWidth(3, 1000);
    e.setCellText(1, 2, text);
    e.setCellAlign(1, 2, align);
    e.setCellFontName(1, 2, QStringLiteral("Calibri"));
    const double size = align == 7 ? 9 : 8;
    e.setCellFontSize(1, 2, size);
    e.setCellFontBold(1, 2, align == 7);
    e.EndTable();
    const auto t = cellTexts(e, 1, 1, 1, 2);
    QStringList got;
    bool anySmaller = false;
    const double cellLeft = e.MarginLeft() + 1000;
    const double cellRight = cellLeft + width;
    QePrintEngine measure;
    for (const Op *op : t) {
        got << op->text;
        const QePrintEngine::PrintFont f = e.Fonts()[size_t(op->font)];
        QVERIFY(f.size <= size);
        anySmaller = anySmaller || f.size < size;
        // Inside the cell, and the text inside its box.
        QVERIFY(op->rect.left() >= cellLeft && op->rect.right() <= cellRight);
        measure.setFont(f);
        QVERIFY2(measure.TextWidth(op->text) <= op->rect.width() + 0.01, qPrintable(op->text));
        // The side the text is aligned to keeps its padding, so a column's figures line up.
        if (align % 3 == 0) QCOMPARE(op->rect.left(), cellLeft + PadX);
        if (align % 3 == 2) QCOMPARE(op->rect.right(), cellRight - PadX);
    }
    QCOMPARE(got, lines);
    QCOMPARE(anySmaller, smaller);
    // Lines follow each other whole: a line printed smaller stands on the line's own baseline.
    for (size_t i = 1; i < t.size(); ++i) QVERIFY(t[i]->rect.top() >= t[i - 1]->rect.top() + 100);
}

void TestPrintEngine::figuresKeepAReadableSize_data()
{
    QTest::addColumn<QStringList>("texts");      // one row: a cell per column, Calibri
    QTest::addColumn<QList<double>>("widths");
    QTest::addColumn<QList<int>>("aligns");
    QTest::addColumn<double>("size");            // asked for every cell
    QTest::addColumn<QString>("change");         // per column: narrower "-", as set "=", wider "+"
    QTest::addColumn<double>("least");           // the least size a figure prints in
    const QString words = QStringLiteral("Handloom Banarasi silk saree with zari border and blouse piece");
    QTest::newRow("the column of words gives the room, the figures print at 7 points or more")
        << QStringList{words, "99999999999.99", "18 %\r\n1799999999.99"} << QList<double>{3000, 700, 850}
        << QList<int>{0, 2, 1} << 8.0 << "-++" << 7.0;
    QTest::newRow("figures readable as they stand: nothing moves")
        << QStringList{words, "99999999.99", "18 %\r\n9999999.99"} << QList<double>{3000, 800, 900}
        << QList<int>{0, 2, 1} << 8.0 << "===" << 7.0;
    QTest::newRow("a figure asked at 6 points prints at 6")
        << QStringList{words, "99999999999.99", ""} << QList<double>{3000, 600, 900} << QList<int>{0, 2, 1} << 6.0
        << "-+-" << 6.0;
    QTest::newRow("a word column short of room gives what it can, down to 7 points")
        << QStringList{QStringLiteral("Banarasi Saree(CS01)"), "99999999999.99", "9999999999.99"}
        << QList<double>{900, 800, 800} << QList<int>{0, 2, 2} << 8.0 << "-++" << 5.0;
}

void TestPrintEngine::figuresKeepAReadableSize()
{
    // A figure too wide for its column is printed smaller, but not below 7 points: its column
    // takes the room from the others, first what their texts leave, and the table keeps its
    // width. A column of words wraps into fewer letters a line, and every word is printed.
    QFETCH(QStringList, texts);
    QFETCH(QList<double>, widths);
    QFETCH(QList<int>, aligns);
    QFETCH(double, size);
    QFETCH(QString, change);
    QFETCH(double, least);
    QePrintEngine e;
    e.StartDoc();
    e.StartTable();
    e.setTableBorder(QePrintEngine::tbAll);
    e.setTableCols(int(texts.size()));
    e.setTableRows(1);
    for (int c = 1; c <= texts.size(); ++c) {
        e.setColWidth(c, widths[c - 1]);
        e.setCellText(1, c, texts[c - 1]);
        e.setCellAlign(1, c, aligns[c - 1]);
        e.setCellFontName(1, c, QStringLiteral("Calibri"));
        e.setCellFontSize(1, c, size);
    }
    e.EndTable();
    std::vector<double> xs;
    for (const Op *op : ops(e, 1, Op::Line))
        if (!isHorizontal(op)) xs.push_back(op->rect.left());
    std::sort(xs.begin(), xs.end());
    QCOMPARE(int(xs.size()), int(texts.size()) + 1);
    double set = 0;
    for (double w : widths) set += w;
    QVERIFY(std::abs(xs.back() - xs.front() - set) < 0.01);
    QString got;
    for (int c = 1; c <= texts.size(); ++c) {
        const double w = xs[size_t(c)] - xs[size_t(c - 1)];
        got += w < widths[c - 1] - 0.01 ? QLatin1Char('-') : w > widths[c - 1] + 0.01 ? QLatin1Char('+') : QLatin1Char('=');
    }
    QCOMPARE(got, change);
    // Every word and figure whole, in order, and no figure smaller than it may be.
    QePrintEngine measure;
    for (int c = 1; c <= texts.size(); ++c) {
        QStringList printed;
        for (const Op *op : cellTexts(e, 1, 1, 1, c)) {
            printed << op->text;
            const QePrintEngine::PrintFont f = e.Fonts()[size_t(op->font)];
            QVERIFY(f.size <= size);
            if (op->text.contains(QLatin1Char('.'))) {
                QVERIFY2(f.size >= least, qPrintable(QStringLiteral("%1 at %2").arg(op->text).arg(f.size)));
            }
            measure.setFont(f);
            QVERIFY2(measure.TextWidth(op->text) <= op->rect.width() + 0.01, qPrintable(op->text));
        }
        QCOMPARE(printed.join(QLatin1Char(' ')), QString(texts[c - 1]).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    }
}

void TestPrintEngine::ordinaryTextsKeepTheirLineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("font");
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("cell");        // a wrapped table cell, else a paragraph
    QTest::addColumn<QStringList>("lines"); // "text" or "text@size" for a line printed smaller
    // The lines printed invoices and reports have always had: none may move.
    QTest::newRow("remark") << "Goods once sold will not be taken back or exchanged. Subject to Pune jurisdiction only."
                            << "Calibri" << 10.0 << 3000.0 << false
        << QStringList{"Goods once sold will not be taken", "back or exchanged. Subject to Pune",
                       "jurisdiction only."};
    QTest::newRow("address") << "Shop No. 12, Gandhi Market,\r\nNear Bus Stand, Shivaji Nagar, Pune - 411005"
                             << "Arial" << 9.0 << 2200.0 << false
        << QStringList{"Shop No. 12, Gandhi", "Market,", "Near Bus Stand, Shivaji", "Nagar, Pune - 411005"};
    QTest::newRow("Hindi") << "श्री गणेश ट्रेडर्स, मुख्य बाज़ार, वाराणसी, उत्तर प्रदेश" << "Calibri" << 10.0 << 1500.0
                           << false
        << QStringList{"श्री", "गणेश", "ट्रेड", "र्स,", "मुख्य", "बाज़ार,", "वाराणसी", ", उत्तर", "प्रदेश"};
    // A Tamil consonant with its pulli is a letter of its own: a cut may fall after it.
    QTest::newRow("Tamil") << "தமிழ்நாடு வணிகர் சங்கம், சென்னை" << "Calibri" << 10.0 << 1200.0 << false
                           << QStringList{"தமிழ்", "நாடு", "வணிகர்", "சங்கம்", ",", "சென்னை"};
    QTest::newRow("blanks kept inside, dropped at line ends") << "   Net  amount    payable   in   words   "
                                                              << "Courier New" << 9.0 << 1400.0 << false
                                                             
        << QStringList{"   Net", "amount", "payable   in", "words"};
    QTest::newRow("GSTIN cut at the edge") << "GSTIN 27AAPFU0939F1ZV" << "Calibri" << 10.0 << 700.0 << false
                                           << QStringList{"GSTIN", "27AAPF", "U0939F", "1ZV"};
    QTest::newRow("link cut many times") << "See https://www.example.co.in/invoices/2024-25/INV-000123.pdf for details"
                                         << "Arial" << 10.0 << 1200.0 << false
        << QStringList{"See", "https://www.", "example.co.i", "n/invoices/20", "24-25/INV-00", "0123.pdf for",
                       "details"};
    QTest::newRow("letters and digits cut") << "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz"
                                            << "Times New Roman" << 12.0 << 900.0 << false
        << QStringList{"ABCDE", "FGHIJK", "LMNOP", "QRSTU", "VWXYZ", "0123456", "789abcd", "efghijkl",
                       "mnopqrs", "tuvwxyz"};
    QTest::newRow("Devanagari word cut") << "प्रतिष्ठानकीसूचनाप्रतिष्ठानकीसूचनाप्रतिष्ठानकीसूचना" << "Calibri"
                                         << 10.0 << 700.0 << false
        << QStringList{"प्र", "ति", "ष्ठा", "नकी", "सूच", "ना", "प्र", "ति", "ष्ठा", "नकी", "सूच", "ना", "प्र",
                       "ति", "ष्ठा", "नकी", "सूच", "ना"};
    QTest::newRow("emoji among words") << "Thanks 🙏 for your order 👍🏽 visit again 🇮🇳🇮🇳🇮🇳🇮🇳🇮🇳🇮🇳🇮🇳🇮🇳" << "Calibri" << 10.0
                                       << 900.0 << false
        << QStringList{"Thanks 🙏", "for your", "order 👍🏽", "visit again", "🇮🇳🇮🇳🇮🇳🇮🇳", "🇮🇳🇮🇳🇮🇳🇮🇳"};
    QTest::newRow("cell: words") << "Remarks/Narration : goods sent by road through the usual transporter"
                                 << "Calibri" << 8.0 << 1500.0 << true
        << QStringList{"Remarks/Narration :", "goods sent by road", "through the usual", "transporter"};
    QTest::newRow("cell: Hindi words") << "माल सड़क मार्ग से भेजा गया, भुगतान तीस दिन में" << "Calibri" << 8.0 << 1500.0
                                       << true
        << QStringList{"माल सड़क", "मार्ग से", "भेजा गया,", "भुगतान", "तीस दिन", "में"};
    QTest::newRow("cell: long word printed smaller") << "Description: INTERSTATESUPPLYOFGOODS" << "Calibri" << 8.0
                                                     << 900.0 << true
        << QStringList{"Description:", "INTERSTATESUPPLYOFGOODS@3.55"};
}

void TestPrintEngine::ordinaryTextsKeepTheirLineBreaks()
{
    QFETCH(QString, text);
    QFETCH(QString, font);
    QFETCH(double, size);
    QFETCH(double, width);
    QFETCH(bool, cell);
    QFETCH(QStringList, lines);
    QePrintEngine e;
    layOutOne(e, text, cell, font, size, width);
    QStringList got;
    for (int p = 1; p <= e.PageCount(); ++p) {
        for (const Op *op : ops(e, p, Op::Text)) {
            const double printed = e.Fonts()[size_t(op->font)].size;
            got << (printed == size ? op->text : op->text + QLatin1Char('@') + QString::number(printed));
        }
    }
    QCOMPARE(got, lines);
}

void TestPrintEngine::overlongWordsCutWhole_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("cell");
    QTest::newRow("100,000 W") << QString(100000, QLatin1Char('W')) << false;
    QTest::newRow("100,000 W in a cell") << QString(100000, QLatin1Char('W')) << true;
    // Wider than the widest text Qt adds up in one go (some 33 million twips at 10 points).
    QTest::newRow("200,000 W") << QString(200000, QLatin1Char('W')) << false;
    QTest::newRow("200,000 W in a cell") << QString(200000, QLatin1Char('W')) << true;
    QTest::newRow("16,000 units of letters with vowel signs") << QStringLiteral("कि").repeated(8000) << false;
    QTest::newRow("200,000 units of letters with vowel signs") << QStringLiteral("कि").repeated(100000) << false;
    QTest::newRow("letters with marks between emoji") << (QStringLiteral("e\u0301") + QString::fromUcs4(U"\U0001F44D\U0001F3FD")
                                                          + QStringLiteral("ते")).repeated(2000)
                                                      << false;
    QTest::newRow("letter with 16,000 combining marks") << QStringLiteral("W") + QString(16000, QChar(0x0301)) << false;
    QTest::newRow("letter with 16,000 vowel signs") << QStringLiteral("क") + QString(16000, QChar(0x093F)) << false;
}

void TestPrintEngine::overlongWordsCutWhole()
{
    // A word far longer than a line is cut into lines that each take as much as fits, end
    // between two characters as a reader sees them and put back together give the word; a
    // single character wider than the line stands whole on a line of its own.
    QFETCH(QString, word);
    QFETCH(bool, cell);
    auto linesOf = [cell](QePrintEngine &e, const QString &text) {
        layOutOne(e, text, cell, QStringLiteral("Calibri"), 10, cell ? 3000 : 0);
        std::vector<const Op *> out;
        for (int p = 1; p <= e.PageCount(); ++p)
            for (const Op *op : ops(e, p, Op::Text)) out.push_back(op);
        return out;
    };
    QePrintEngine e;
    const std::vector<const Op *> lines = linesOf(e, word);
    const QSet<qsizetype> bounds = clusterBoundaries(word);
    QVERIFY(!lines.empty());
    // Where a word is cut does not hang on how much of it is still to come: its first lines are
    // those of its own first few thousand units.
    qsizetype startSize = std::min<qsizetype>(word.size(), 4000);
    while (!bounds.contains(startSize)) --startSize;
    QePrintEngine startOnly;
    const std::vector<const Op *> startLines = linesOf(startOnly, word.left(startSize));
    QVERIFY2(lines.size() >= startLines.size(), qPrintable(QString::number(lines.size())));
    for (size_t i = 0; i + 1 < startLines.size(); ++i) QCOMPARE(lines[i]->text, startLines[i]->text);
    qsizetype at = 0;
    QePrintEngine measure;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Op *op = lines[i];
        QVERIFY2(word.mid(at, op->text.size()) == op->text, qPrintable(QString::number(i)));
        at += op->text.size();
        QVERIFY2(bounds.contains(at), qPrintable(QStringLiteral("line %1 ends inside a character").arg(i)));
        measure.setFont(e.Fonts()[size_t(op->font)]);
        const double width = measure.TextWidth(op->text);
        if (width > op->rect.width() + 0.5) {
            // Only a line of one character may be wider than its box.
            QVERIFY2(bounds.contains(at - op->text.size()), qPrintable(QString::number(i)));
            QCOMPARE(clusterBoundaries(op->text).size(), 2);
            continue;
        }
        if (i + 1 < lines.size()) {
            // The next character would not have fitted.
            qsizetype next = at + 1;
            while (!bounds.contains(next)) ++next;
            QVERIFY2(measure.TextWidth(word.mid(at - op->text.size(), next - at + op->text.size())) > op->rect.width(),
                     qPrintable(QStringLiteral("line %1 stops short").arg(i)));
        }
    }
    QCOMPARE(at, word.size());
}

void TestPrintEngine::longTextsMeasureInFull_data()
{
    QTest::addColumn<QString>("lead");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<int>("copies");
    QTest::newRow("200,000 W") << "" << "W" << 200000;
    QTest::newRow("100,000 letters with vowel signs") << "" << "कि" << 100000;
    QTest::newRow("a letter with 200,000 vowel signs") << "क" << QStringLiteral("\u093F") << 200000;
    QTest::newRow("a letter with 200,000 combining marks") << "a" << QStringLiteral("\u0301") << 200000;
}

void TestPrintEngine::longTextsMeasureInFull()
{
    // A text thousands of pages wide measures as its start does, continued: the width goes on
    // growing with every copy of what repeats.
    QFETCH(QString, lead);
    QFETCH(QString, repeat);
    QFETCH(int, copies);
    QePrintEngine e;
    e.setFontName(QStringLiteral("Calibri"));
    e.setFontSize(10);
    const double w1000 = e.TextWidth(lead + repeat.repeated(1000));
    const double each = (e.TextWidth(lead + repeat.repeated(2000)) - w1000) / 1000;
    const double expected = w1000 + each * (copies - 1000);
    const double width = e.TextWidth(lead + repeat.repeated(copies));
    QVERIFY2(std::abs(width - expected) <= 0.001 * expected,
             qPrintable(QStringLiteral("%1 instead of %2").arg(width, 0, 'f', 0).arg(expected, 0, 'f', 0)));
}

void TestPrintEngine::borderCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<int>("vertical");
    // A 3 x 3 table on one page; pieces on one line are drawn as one stroke.
    QTest::newRow("0 no lines") << 0 << 0 << 0;
    QTest::newRow("1 below") << 1 << 1 << 0;
    QTest::newRow("2 above") << 2 << 1 << 0;
    QTest::newRow("3 above and below") << 3 << 2 << 0;
    QTest::newRow("4 frame") << 4 << 2 << 2;
    QTest::newRow("5 frame and rows") << 5 << 4 << 2;
    QTest::newRow("6 inner lines") << 6 << 2 << 2;
    QTest::newRow("7 every line") << 7 << 4 << 4;
    QTest::newRow("8 columns") << 8 << 0 << 2;
    QTest::newRow("9 frame and columns") << 9 << 2 << 4;
}

void TestPrintEngine::borderCodes()
{
    QFETCH(int, code);
    QFETCH(int, horizontal);
    QFETCH(int, vertical);
    QePrintEngine e;
    e.StartDoc();
    e.StartTable();
    e.setTableCols(3);
    e.setTableRows(3);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) e.setCellText(r, c, QStringLiteral("x"));
    e.setTableBorder(code);
    e.EndTable();
    int h = 0, v = 0;
    for (const Op *op : ops(e, 1, Op::Line)) (isHorizontal(op) ? h : v)++;
    QCOMPARE(h, horizontal);
    QCOMPARE(v, vertical);
}

void TestPrintEngine::spansAndRules()
{
    QePrintEngine e;
    e.StartDoc();
    e.StartTable();
    e.setTableCols(3);
    e.setTableRows(3);
    e.setTableBorder(7);
    e.setColWidth(1, 1000);
    e.setColWidth(2, 1000);
    e.setColWidth(3, 1000);
    e.setCellColSpan(1, 1, 2);
    e.setCellText(1, 1, QStringLiteral("Across two"));
    e.setCellText(1, 2, QStringLiteral("hidden under the span"));
    e.setCellText(1, 3, QStringLiteral("c"));
    e.setCellRowSpan(2, 1, 2);
    e.setCellText(2, 1, QStringLiteral("Down"));
    e.setCellAlign(2, 1, 4);
    e.setRowHeight(2, 300);
    e.setRowHeight(3, 300);
    e.EndTable();
    QCOMPARE(e.FindPage(QStringLiteral("hidden")), 0);
    const auto across = cellTexts(e, 1, 1, 1, 1);
    QCOMPARE(across[0]->rect.width(), 2000.0 - 2 * PadX);
    // The row-spanning cell is centred over both rows.
    const auto down = cellTexts(e, 1, 1, 2, 1);
    const double row2Top = across[0]->rect.top() - PadY + (across[0]->rect.height() + 2 * PadY);
    QCOMPARE(down[0]->rect.center().y(), row2Top + 300);
    // Lines: the frame, and inner lines only where cells meet: between columns 2 and 3 all the
    // way down, between columns 1 and 2 below the first row; below row 1 across, below row 2
    // only under columns 2 and 3.
    std::vector<QRectF> vertical, horizontal;
    for (const Op *op : ops(e, 1, Op::Line)) (isHorizontal(op) ? horizontal : vertical).push_back(op->rect);
    QCOMPARE(vertical.size(), size_t(4));
    QCOMPARE(horizontal.size(), size_t(4));
    const double top = across[0]->rect.top() - PadY;
    const double bottom = row2Top + 600;
    const double x0 = e.MarginLeft();
    auto has = [](const std::vector<QRectF> &v, QRectF r) {
        for (const QRectF &x : v)
            if (std::abs(x.left() - r.left()) < 0.5 && std::abs(x.top() - r.top()) < 0.5 &&
                std::abs(x.right() - r.right()) < 0.5 && std::abs(x.bottom() - r.bottom()) < 0.5)
                return true;
        return false;
    };
    QVERIFY(has(vertical, QRectF(QPointF(x0 + 2000, top), QPointF(x0 + 2000, bottom))));
    QVERIFY(has(vertical, QRectF(QPointF(x0 + 1000, row2Top), QPointF(x0 + 1000, bottom))));
    QVERIFY(has(horizontal, QRectF(QPointF(x0, row2Top), QPointF(x0 + 3000, row2Top))));
    QVERIFY(has(horizontal, QRectF(QPointF(x0 + 1000, row2Top + 300), QPointF(x0 + 3000, row2Top + 300))));

    // A rule along the top of a row of a borderless table runs across the whole table.
    QePrintEngine f;
    f.StartDoc();
    f.StartTable();
    f.setTableCols(2);
    f.setTableRows(3);
    f.setColWidth(1, 1500);
    f.setColWidth(2, 2500);
    f.setRowRule(2, true);
    f.setCellText(2, 1, QStringLiteral("line"));
    f.setTableBorder(0);
    f.EndTable();
    const auto rules = ops(f, 1, Op::Line);
    QCOMPARE(rules.size(), size_t(1));
    QVERIFY(isHorizontal(rules[0]));
    QCOMPARE(rules[0]->rect.left(), f.MarginLeft());
    QCOMPARE(rules[0]->rect.right(), f.MarginLeft() + 4000);
    QCOMPARE(rules[0]->rect.top(), cellTexts(f, 1, 1, 2, 1)[0]->rect.top() - PadY);
}

void TestPrintEngine::tableBorderStaysForNextTable()
{
    QePrintEngine e;
    e.StartDoc();
    e.StartTable();
    e.setTableCols(1);
    e.setTableRows(1);
    e.setTableBorder(7);
    e.EndTable();
    const size_t first = ops(e, 1, Op::Line).size();
    e.StartTable();
    e.setTableCols(1);
    e.setTableRows(1);
    e.EndTable();
    QCOMPARE(ops(e, 1, Op::Line).size(), 2 * first);
    QCOMPARE(e.TableBorder(), 7);
}

void TestPrintEngine::rowSpansStayOnOnePage()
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

void TestPrintEngine::pageEventsAndPageNumbers()
{
    QePrintEngine e;
    std::vector<int> seen;
    e.addPageHandler([&](QePrintEngine &vp, int page) {
        seen.push_back(page);
        // Drawing in the event does not move the current position.
        vp.TextBox(QStringLiteral("Page %d of %t"), vp.MarginLeft(), 300, 4000, 300, 2, true);
    });
    e.setFooter(QStringLiteral("Printed by Ornivex||Page %d"));
    e.StartDoc();
    QCOMPARE(e.CurrentY(), e.MarginTop());
    for (int i = 0; i < 150; ++i) e.Paragraph(QStringLiteral("Line %1").arg(i));
    e.NewPage();
    e.Paragraph(QStringLiteral("Last page"));
    e.EndDoc();
    const int n = e.PageCount();
    QVERIFY(n >= 3);
    QCOMPARE(int(seen.size()), n);
    for (int p = 1; p <= n; ++p) {
        QCOMPARE(seen[size_t(p - 1)], p);
        const QStringList t = e.PageTexts(p);
        QVERIFY2(t.contains(QStringLiteral("Page %1 of %2").arg(p).arg(n)), qPrintable(t.join('|')));
        QVERIFY(t.contains(QStringLiteral("Page %1").arg(p)));
        QVERIFY(t.contains(QStringLiteral("Printed by Ornivex")));
    }
    QCOMPARE(e.FindPage(QStringLiteral("Last page")), n);
    // The page event's text is the first thing on every page.
    QCOMPARE(e.PageTexts(2).first(), QStringLiteral("Page 2 of %1").arg(n));
}

void TestPrintEngine::pictures()
{
    QePrintEngine e;
    e.StartDoc();
    QImage wide(200, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QVERIFY(e.DrawPicture(wide, 1000, 2000, 1000, 1000, true));
    QVERIFY(e.DrawPicture(wide, 0, 0, 3000, 500, false));
    QVERIFY(!e.DrawPicture(QImage(), 0, 0, 100, 100));
    QVERIFY(!e.DrawPicture(wide, 0, 0, 100, 0));
    const auto p = ops(e, 1, Op::Picture);
    QCOMPARE(p.size(), size_t(2));
    QCOMPARE(p[0]->rect, QRectF(1000, 2250, 1000, 500));
    QCOMPARE(p[1]->rect, QRectF(0, 0, 3000, 500));
    QCOMPARE(e.Pictures().size(), size_t(2));
}

void TestPrintEngine::pdfHasTextsOnTheirPages()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.pdf"));
    QePrintEngine e;
    e.setFontName(QStringLiteral("Calibri"));
    e.StartDoc();
    e.Paragraph(QStringLiteral("First page text"));
    e.Paragraph(QStringLiteral("Station Fifty official office"));   // words Calibri would join into ligatures
    e.NewPage();
    fixedTable(e, 60, 400, 1);
    e.NewPage();
    e.setFontName(QStringLiteral("Courier New"));
    e.Paragraph(QStringLiteral("Closing page"));
    e.setFooter(QStringLiteral("|Page %d of %t|"));
    e.EndDoc();
    QString why;
    QVERIFY2(e.ExportPDF(path, &why), qPrintable(why));
    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), e.PageCount());
    QVERIFY(pages[0].contains(QStringLiteral("First page text")));
    QVERIFY2(pages[0].contains(QStringLiteral("Station Fifty official office")), qPrintable(pages[0]));
    QVERIFY(pages[1].contains(QStringLiteral("Head1")));
    QVERIFY(pages[1].contains(QStringLiteral("r2c1")));
    QVERIFY(pages[2].contains(QStringLiteral("Head1")));      // the header again
    QVERIFY(pages.last().contains(QStringLiteral("Closing page")));
    for (int p = 0; p < pages.size(); ++p)
        QVERIFY(pages[p].contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size())));
    // Cells of one row stand on one line of the page.
    bool sameLine = false;
    for (const QString &line : pages[1].split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("r5c1")) && line.contains(QStringLiteral("r5c2"))) sameLine = true;
    QVERIFY(sameLine);
}

void TestPrintEngine::pdfPageSizeFollowsOrientation()
{
    QTemporaryDir dir;
    QePrintEngine e;
    e.setOrientation(1);
    e.StartDoc();
    e.Paragraph(QStringLiteral("Landscape"));
    e.EndDoc();
    const QString path = dir.filePath(QStringLiteral("wide.pdf"));
    QVERIFY(e.ExportPDF(path));
    const QSizeF s = pdfPageSize(path);
    QVERIFY2(std::abs(s.width() - 841.9) < 1.0 && std::abs(s.height() - 595.3) < 1.0,
             qPrintable(QStringLiteral("%1 x %2").arg(s.width()).arg(s.height())));
}

void TestPrintEngine::pdfKeepsUserFileMode_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("mode");
    QTest::newRow("umask 022") << 0022 << 0644;
    QTest::newRow("umask 077") << 0077 << 0600;
    QTest::newRow("umask 000") << 0000 << 0666;
}

// A PDF the user saves is the user's document: it gets the mode the user's umask gives.
void TestPrintEngine::pdfKeepsUserFileMode()
{
    QFETCH(int, umask);
    QFETCH(int, mode);
    QTemporaryDir dir;
    QePrintEngine e;
    e.StartDoc();
    e.Paragraph(QStringLiteral("Mode"));
    e.EndDoc();
    const QString path = dir.filePath(QStringLiteral("mode.pdf"));
    bool ok = false;
    withUmask(umask, [&] { ok = e.ExportPDF(path); });
    QVERIFY(ok);
    QCOMPARE(fileMode(path), mode);
    QVERIFY(pdfPages(path).value(0).contains(QStringLiteral("Mode")));
}

void TestPrintEngine::pdfFailuresReported_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing folder") << "missing";
    QTest::newRow("a file where a folder should be") << "file-as-folder";
    QTest::newRow("a folder of that name") << "folder";
    QTest::newRow("empty name") << "empty";
}

void TestPrintEngine::pdfFailuresReported()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("plain.txt")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.write("x");
    blocker.close();
    QString path;
    if (kind == QStringLiteral("missing")) path = dir.filePath(QStringLiteral("no/such/folder/out.pdf"));
    else if (kind == QStringLiteral("file-as-folder")) path = dir.filePath(QStringLiteral("plain.txt/out.pdf"));
    else if (kind == QStringLiteral("folder")) { QDir(dir.path()).mkdir(QStringLiteral("out.pdf")); path = dir.filePath(QStringLiteral("out.pdf")); }
    QePrintEngine e;
    e.StartDoc();
    e.Paragraph(QStringLiteral("Nothing reaches the disk"));
    e.EndDoc();
    QString why;
    QVERIFY(!e.ExportPDF(path, &why));
    QVERIFY(!why.isEmpty());
    // Nothing half-written is left behind.
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    QCOMPARE(left, QStringList{QStringLiteral("plain.txt")});
}

void TestPrintEngine::printDialogCancelHonoured()
{
    QePrintEngine e;
    e.StartDoc();
    e.Paragraph(QStringLiteral("Not printed"));
    e.EndDoc();
    int asked = 0;
    QePrintEngine::SetPrintDialogDriver([&](QPrinter &, int) { ++asked; return false; });
    QCOMPARE(e.PrintDoc(nullptr, 1), QePrintEngine::prCancelled);
    QCOMPARE(asked, 1);
}

void TestPrintEngine::printToPdfPrinter()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    QePrintEngine e;
    e.StartDoc();
    e.Paragraph(QStringLiteral("Printed page one"));
    e.NewPage();
    e.Paragraph(QStringLiteral("Printed page two"));
    e.EndDoc();
    int copiesSeen = 0;
    printInto(path, &copiesSeen);
    QCOMPARE(e.PrintDoc(nullptr, 2, QStringLiteral("Test")), QePrintEngine::prPrinted);
    QCOMPARE(copiesSeen, 2);
    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), 4);
    QVERIFY(pages[0].contains(QStringLiteral("Printed page one")));
    QVERIFY(pages[1].contains(QStringLiteral("Printed page two")));
    QVERIFY(pages[2].contains(QStringLiteral("Printed page one")));

    // A printer that cannot start is a failure, not a success.
    printInto(dir.filePath(QStringLiteral("no/such/folder/x.pdf")));
    QString why;
    QCOMPARE(e.PrintDoc(nullptr, 1, QString(), &why), QePrintEngine::prFailed);
    QVERIFY(!why.isEmpty());
}

// A file the print dialog names is made by the program and lands as every file it writes: a
// link at the name in a folder others may write in (the user's own link, moved there by another
// member) is refused with the link named, and the file it leads to stays as it was; a plain name
// gets a whole PDF of the chosen pages, and an older file there stays as it was when the new one
// cannot be put in its place.
void TestPrintEngine::printToFileThroughTheSafeWrite()
{
    QTemporaryDir dir;
    QDir base(dir.path());
    QVERIFY(base.mkdir(QStringLiteral("group")) && base.mkdir(QStringLiteral("private")));
    const QString secret = base.filePath(QStringLiteral("private/secret.txt"));
    {
        QFile f(secret);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("PRIVATE") == 7);
    }
    QVERIFY(::chmod(QFile::encodeName(secret).constData(), 0600) == 0);
    const QString link = base.filePath(QStringLiteral("group/list.pdf"));
    QVERIFY(::symlink(QFile::encodeName(secret).constData(), QFile::encodeName(link).constData()) == 0);
    QVERIFY(::chmod(QFile::encodeName(base.filePath(QStringLiteral("group"))).constData(), 02775) == 0);
    QePrintEngine e;
    e.StartDoc();
    e.Paragraph(QStringLiteral("Printed page one"));
    e.NewPage();
    e.Paragraph(QStringLiteral("Printed page two"));
    e.EndDoc();

    printInto(link);
    QString why;
    QCOMPARE(e.PrintDoc(nullptr, 1, QStringLiteral("List"), &why), QePrintEngine::prFailed);
    QCOMPARE(why, link + QStringLiteral(" is a link in a folder where others may put or move links; such a link is "
                                        "not followed"));
    QFile kept(secret);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("PRIVATE"));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QDir(base.filePath(QStringLiteral("group"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                    | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("list.pdf")});

    // A plain name: a whole PDF of the pages the dialog chose, as often as it asked.
    const QString path = base.filePath(QStringLiteral("group/printed.pdf"));
    QePrintEngine::SetPrintDialogDriver([&path](QPrinter &p, int) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(path);
        p.setFromTo(2, 2);
        p.setCopyCount(2);
        return true;
    });
    QCOMPARE(e.PrintDoc(nullptr, 1, QStringLiteral("List"), &why), QePrintEngine::prPrinted);
    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), 2);
    for (const QString &page : pages) {
        QVERIFY(page.contains(QStringLiteral("Printed page two")));
        QVERIFY(!page.contains(QStringLiteral("Printed page one")));
    }

    // The new file cannot be synced: the older one stays whole, and no part of the new is left.
    QFile older(path);
    QVERIFY(older.open(QIODevice::ReadOnly));
    const QByteArray before = older.readAll();
    older.close();
    QeSafeWrite::SetSyncCall([](QeSafeWrite::Sync, int) {
        errno = EIO;
        return -1;
    });
    const auto unhook = qScopeGuard([] { QeSafeWrite::SetSyncCall({}); });
    QCOMPARE(e.PrintDoc(nullptr, 1, QStringLiteral("List"), &why), QePrintEngine::prFailed);
    // The reason names the file it could not write.
    QCOMPARE(why, path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EIO)));
    QVERIFY(older.open(QIODevice::ReadOnly));
    QCOMPARE(older.readAll(), before);
    QCOMPARE(QDir(base.filePath(QStringLiteral("group"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                                    | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("list.pdf"), QStringLiteral("printed.pdf")}));
}

namespace {

// A document of 80 numbered rows in a table across the printable width, its three columns
// sharing it, with "Sheet <page>" at the top of every page from the page event.
void numberedRowsDocument(QePrintEngine &e)
{
    e.setMarginLeft(700);
    e.setMarginRight(700);
    e.StartDoc();
    e.Paragraph(QStringLiteral("Rows of the month"));
    const double width = e.PageWidth() - e.MarginLeft() - e.MarginRight();
    e.StartTable();
    e.setTableCols(3);
    e.setTableRows(81);
    e.setTableHeaderRows(1);
    e.setTableBorder(QePrintEngine::tbAll);
    for (int c = 1; c <= 3; ++c) e.setColWidth(c, width / 3);
    e.setCellText(1, 1, QStringLiteral("Row"));
    e.setCellText(1, 2, QStringLiteral("Narration"));
    e.setCellText(1, 3, QStringLiteral("Last"));
    for (int r = 2; r <= 81; ++r) {
        e.setCellText(r, 1, QStringLiteral("R%1").arg(r - 1, 3, 10, QLatin1Char('0')));
        e.setCellText(r, 2, QStringLiteral("paid against the bill of the month in full"));
        e.setCellText(r, 3, QStringLiteral("L%1").arg(r - 1, 3, 10, QLatin1Char('0')));
    }
    e.EndTable();
    e.EndDoc();
}

// The first page of a PDF that is not of the paper's size (points, as oriented) or shows a word
// off that paper, described; empty when every page is that paper with all its words on it.
QString offPaper(const std::vector<PdfPage> &pages, const QSizeF &paperPoints)
{
    for (size_t p = 0; p < pages.size(); ++p) {
        const QSizeF size = pages[p].size / 20.0;
        if (std::abs(size.width() - paperPoints.width()) > 1 || std::abs(size.height() - paperPoints.height()) > 1)
            return QStringLiteral("page %1 is %2 x %3 pt").arg(p + 1).arg(size.width()).arg(size.height());
        for (const PdfWord &w : pages[p].words)
            if (w.box.left() < 0 || w.box.top() < 0 || w.box.right() > pages[p].size.width()
                || w.box.bottom() > pages[p].size.height())
                return QStringLiteral("page %1: \"%2\" off the paper").arg(p + 1).arg(w.text);
    }
    return QString();
}

} // namespace

// A document built through BuildDoc, printed on the paper or in the orientation the print
// dialog chooses, is laid out again for it as a document built there: every page on that
// paper, every row and its last column on some page, and the page event on every page. The
// preview keeps its own pages.
void TestPrintEngine::printDialogPaperLaysTheDocumentOutAgain_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<bool>("landscape");
    QTest::newRow("A4 landscape") << int(QPageSize::A4) << true;
    QTest::newRow("A5") << int(QPageSize::A5) << false;
}

void TestPrintEngine::printDialogPaperLaysTheDocumentOutAgain()
{
    QFETCH(int, paper);
    QFETCH(bool, landscape);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    auto sheetNumbers = [](QePrintEngine &e, int page) {
        e.TextBox(QStringLiteral("Sheet %1").arg(page), e.MarginLeft(), 200, 3000, 300);
    };
    QePrintEngine e;
    e.addPageHandler(sheetNumbers);
    e.BuildDoc(numberedRowsDocument);
    const int previewPages = e.PageCount();
    const QSizeF previewPaper(e.PageWidth(), e.PageHeight());

    // The same document as it is built on that paper.
    QePrintEngine there;
    there.addPageHandler(sheetNumbers);
    there.setPaperSize(QPageSize::PageSizeId(paper));
    there.setOrientation(landscape ? 1 : 0);
    numberedRowsDocument(there);

    QePrintEngine::SetPrintDialogDriver([&](QPrinter &p, int) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(path);
        p.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
        p.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        return true;
    });
    QString why;
    QCOMPARE(e.PrintDoc(nullptr, 1, QStringLiteral("Rows"), &why), QePrintEngine::prPrinted);
    const std::vector<PdfPage> pages = pdfWords(path);
    const QSizeF points = QPageSize(QPageSize::PageSizeId(paper)).size(QPageSize::Point);
    QCOMPARE(int(pages.size()), there.PageCount());
    const QString off = offPaper(pages, landscape ? points.transposed() : points);
    QVERIFY2(off.isEmpty(), qPrintable(off));
    const QStringList texts = pdfPages(path);
    for (int p = 0; p < int(pages.size()); ++p) {
        QVERIFY2(texts[p].contains(QStringLiteral("Sheet %1").arg(p + 1)), qPrintable(texts[p]));
        static const QRegularExpression rowCode(QStringLiteral("^[RL][0-9]{3}$"));
        for (const QString &t : there.PageTexts(p + 1))
            if (rowCode.match(t).hasMatch())
                QVERIFY2(texts[p].contains(t), qPrintable(QStringLiteral("page %1 lacks %2").arg(p + 1).arg(t)));
    }
    const QString all = texts.join(QLatin1Char('\n'));
    for (int r = 1; r <= 80; ++r) {
        QVERIFY2(all.contains(QStringLiteral("R%1").arg(r, 3, 10, QLatin1Char('0'))), qPrintable(QString::number(r)));
        QVERIFY2(all.contains(QStringLiteral("L%1").arg(r, 3, 10, QLatin1Char('0'))), qPrintable(QString::number(r)));
    }
    // The preview is as it was.
    QCOMPARE(e.PageCount(), previewPages);
    QCOMPARE(QSizeF(e.Pages().back().width, e.Pages().back().height), previewPaper);
}

// A document the engine cannot lay out again (built without BuildDoc) goes on the chosen paper
// too, each page printed smaller to fit it: nothing is cut off.
void TestPrintEngine::printDialogPaperFitsADocumentWithoutBuilder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fitted.pdf"));
    QePrintEngine e;
    e.StartDoc();
    e.Paragraph(QStringLiteral("TopLeft"));
    e.TextBox(QStringLiteral("FarCorner"), e.PageWidth() - 3000, e.PageHeight() - 1800, 2500, 400, QePrintEngine::alRightTop);
    e.NewPage();
    e.TextBox(QStringLiteral("SecondCorner"), e.PageWidth() - 3000, e.PageHeight() - 1800, 2500, 400, QePrintEngine::alRightTop);
    e.EndDoc();
    QePrintEngine::SetPrintDialogDriver([&](QPrinter &p, int) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(path);
        p.setPageSize(QPageSize(QPageSize::A5));
        return true;
    });
    QCOMPARE(e.PrintDoc(nullptr, 1), QePrintEngine::prPrinted);
    const std::vector<PdfPage> pages = pdfWords(path);
    QCOMPARE(int(pages.size()), 2);
    const QString off = offPaper(pages, QPageSize(QPageSize::A5).size(QPageSize::Point));
    QVERIFY2(off.isEmpty(), qPrintable(off));
    const QStringList texts = pdfPages(path);
    QVERIFY(texts[0].contains(QStringLiteral("TopLeft")));
    QVERIFY(texts[0].contains(QStringLiteral("FarCorner")));
    QVERIFY(texts[1].contains(QStringLiteral("SecondCorner")));
}

void TestPrintEngine::previewControl()
{
    QeVSPrinter vp;
    vp.resize(900, 700);
    QSignalSpy pagesSeen(&vp, &QeVSPrinter::NewPageEvent);
    vp.StartDoc();
    vp.setFontSize(20);
    vp.Paragraph(QStringLiteral("Preview of page one"));
    vp.NewPage();
    vp.EndDoc();
    QCOMPARE(pagesSeen.count(), 2);
    QCOMPARE(pagesSeen[0][0].toInt(), 1);
    QCOMPARE(pagesSeen[1][0].toInt(), 2);
    // Zoom 100 shows the paper at its real size on the screen.
    vp.setZoom(100);
    const double dpi = vp.logicalDpiX();
    QCOMPARE(vp.pageRectInViewport(1).width(), int(std::ceil(vp.PageWidth() / 1440.0 * dpi)));
    vp.setZoom(50);
    QVERIFY(std::abs(vp.pageRectInViewport(1).width() - vp.PageWidth() / 1440.0 * dpi / 2) <= 1);
    QVERIFY(vp.pageRectInViewport(2).top() > vp.pageRectInViewport(1).bottom());
    vp.setZoom(1000);
    QCOMPARE(vp.Zoom(), 400);
    vp.setZoom(1);
    QCOMPARE(vp.Zoom(), 10);
    // The page is painted: white paper with dark text on it.
    vp.setZoom(100);
    const QImage shot = vp.viewport()->grab().toImage();
    const QRect page = vp.pageRectInViewport(1).intersected(shot.rect());
    QVERIFY(!page.isEmpty());
    QCOMPARE(QColor(shot.pixel(page.left() + 2, page.bottom() - 2)), QColor(Qt::white));
    int dark = 0;
    for (int y = page.top(); y < page.bottom(); y += 1)
        for (int x = page.left(); x < page.right(); x += 2)
            if (qGray(shot.pixel(x, y)) < 100) ++dark;
    QVERIFY(dark > 20);
    vp.setPreviewPage(2);
    QCOMPARE(vp.PreviewPage(), 2);
}

QTEST_MAIN(TestPrintEngine)
#include "tst_printengine.moc"
