// The print engine's table cells: wrapped and fixed row heights, column widths and alignment,
// tables scaled or fitted to the page, words and figures never split and figures kept readable,
// line breaks, overlong words cut whole, long texts measured in full, border codes, spans and rules.
#include "platform/print/QePrintEngine.h"

#include "PrintEngineFixture.h"
#include "PrintTestHelpers.h"
#include "TestSupport.h"

#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace printtest;

namespace {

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

} // namespace

class TestPrintEngineTable : public PrintEngineFixture {
    Q_OBJECT
private slots:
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
};

void TestPrintEngineTable::wrappedAndFixedRowHeights()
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

void TestPrintEngineTable::columnWidthsAndAlignment()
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

void TestPrintEngineTable::tableScaledToPrintableWidth_data()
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

void TestPrintEngineTable::tableScaledToPrintableWidth()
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

void TestPrintEngineTable::gridColumnsFittedToThePage_data()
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
    QTest::newRow("floors that fill the room but for the rounding of their sum are kept")
        << QList<double>{3000, 3000} << QList<double>{500.1, 1500.2} << 2000.3 << QList<double>{500.1, 1500.2};
    QTest::newRow("floors wider together than the room are not kept")
        << QList<double>{6000, 7000, 8000} << QList<double>{4000, 4000, 4000} << 9000.0 << QList<double>{3000, 3000, 3000};
}

void TestPrintEngineTable::gridColumnsFittedToThePage()
{
    QFETCH(QList<double>, widths);
    QFETCH(QList<double>, floors);
    QFETCH(double, room);
    QFETCH(QList<double>, fitted);
    const std::vector<double> out = QePrintEngine::FitColumns(std::vector<double>(widths.begin(), widths.end()), room,
                                                              std::vector<double>(floors.begin(), floors.end()));
    QCOMPARE(QList<double>(out.begin(), out.end()), fitted);
}

void TestPrintEngineTable::wordsAndFiguresNeverSplit_data()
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

void TestPrintEngineTable::wordsAndFiguresNeverSplit()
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

void TestPrintEngineTable::figuresKeepAReadableSize_data()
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

void TestPrintEngineTable::figuresKeepAReadableSize()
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

void TestPrintEngineTable::ordinaryTextsKeepTheirLineBreaks_data()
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
    // Indian scripts are laid out in a font that draws them; a word wider than the line is cut
    // between letters as a reader sees them.
    QTest::newRow("Hindi") << "श्री गणेश ट्रेडर्स, मुख्य बाज़ार, वाराणसी, उत्तर प्रदेश" << "Lohit Devanagari" << 10.0
                           << 600.0 << false
        << QStringList{"श्री", "गणेश", "ट्रेडर्स,", "मुख्य", "बाज़ार,", "वाराण", "सी,", "उत्तर", "प्रदेश"};
    // A Tamil consonant with its pulli is a letter of its own: a cut may fall after it.
    QTest::newRow("Tamil") << "தமிழ்நாடு வணிகர் சங்கம், சென்னை" << "Lohit Tamil" << 10.0 << 700.0 << false
                           << QStringList{"தமிழ்", "நாடு", "வணிக", "ர்", "சங்கம்,", "சென்", "னை"};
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
    QTest::newRow("Devanagari word cut") << "प्रतिष्ठानकीसूचनाप्रतिष्ठानकीसूचनाप्रतिष्ठानकीसूचना" << "Lohit Devanagari"
                                         << 10.0 << 500.0 << false
        << QStringList{"प्रतिष्ठा", "नकीसू", "चनाप्र", "तिष्ठान", "कीसूच", "नाप्रति", "ष्ठानकी", "सूचना"};
    QTest::newRow("cell: words") << "Remarks/Narration : goods sent by road through the usual transporter"
                                 << "Calibri" << 8.0 << 1500.0 << true
        << QStringList{"Remarks/Narration :", "goods sent by road", "through the usual", "transporter"};
    QTest::newRow("cell: Hindi words") << "माल सड़क मार्ग से भेजा गया, भुगतान तीस दिन में" << "Lohit Devanagari" << 8.0
                                       << 700.0 << true
        << QStringList{"माल सड़क", "मार्ग से", "भेजा गया,", "भुगतान", "तीस दिन में"};
    QTest::newRow("cell: long word printed smaller") << "Description: INTERSTATESUPPLYOFGOODS" << "Calibri" << 8.0
                                                     << 900.0 << true
        << QStringList{"Description:", "INTERSTATESUPPLYOFGOODS@3.55"};
}

void TestPrintEngineTable::ordinaryTextsKeepTheirLineBreaks()
{
    QFETCH(QString, text);
    QFETCH(QString, font);
    QFETCH(double, size);
    QFETCH(double, width);
    QFETCH(bool, cell);
    QFETCH(QStringList, lines);
    // The font named draws every letter itself, so the lines hang on no other font the machine has.
    const QString family = QePrintEngine::ResolveFamily(font);
    const DrawnFaces faces = drawnFaces(QFont(family), text);
    QVERIFY2(faces.families == QStringList{family} && faces.missing == 0,
             qPrintable(QStringLiteral("%1 draws it in %2 with %3 letters missing")
                            .arg(font, faces.families.join(QStringLiteral(", ")))
                            .arg(faces.missing)));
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

void TestPrintEngineTable::overlongWordsCutWhole_data()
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
    QTest::newRow("flags") << QString::fromUcs4(U"\U0001F1EE\U0001F1F3").repeated(2000) << false;
    QTest::newRow("letter with 16,000 combining marks") << QStringLiteral("W") + QString(16000, QChar(0x0301)) << false;
    QTest::newRow("letter with 16,000 vowel signs") << QStringLiteral("क") + QString(16000, QChar(0x093F)) << false;
}

void TestPrintEngineTable::overlongWordsCutWhole()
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

void TestPrintEngineTable::longTextsMeasureInFull_data()
{
    QTest::addColumn<QString>("lead");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<int>("copies");
    QTest::newRow("200,000 W") << "" << "W" << 200000;
    QTest::newRow("100,000 letters with vowel signs") << "" << "कि" << 100000;
    QTest::newRow("a letter with 200,000 vowel signs") << "क" << QStringLiteral("\u093F") << 200000;
    QTest::newRow("a letter with 200,000 combining marks") << "a" << QStringLiteral("\u0301") << 200000;
}

void TestPrintEngineTable::longTextsMeasureInFull()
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

void TestPrintEngineTable::borderCodes_data()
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

void TestPrintEngineTable::borderCodes()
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

void TestPrintEngineTable::spansAndRules()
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

void TestPrintEngineTable::tableBorderStaysForNextTable()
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

QTEST_MAIN(TestPrintEngineTable)
#include "tst_printenginetable.moc"
#include "moc_PrintEngineFixture.cpp"
