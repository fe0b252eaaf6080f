// The print engine's pages and running text: page set-up in twips, paragraphs at the margins and
// onto new pages, text at the current position, fonts with the metrics the layouts assume, page
// events and page numbers, and pictures.
#include "platform/print/QePrintEngine.h"

#include "PrintEngineFixture.h"
#include "PrintTestHelpers.h"
#include "TestSupport.h"

#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace printtest;

class TestPrintEngineText : public PrintEngineFixture {
    Q_OBJECT
private slots:
    void pageSetup_data();
    void pageSetup();
    void paragraphAtMargins_data();
    void paragraphAtMargins();
    void paragraphsRunOntoNewPages();
    void textAtCurrentPosition();
    void fontsWithAssumedMetrics_data();
    void fontsWithAssumedMetrics();
    void indianScriptsPrintWhole_data();
    void indianScriptsPrintWhole();
    void indianScriptsTakeTheirLinesHeight_data();
    void indianScriptsTakeTheirLinesHeight();
    void pageEventsAndPageNumbers();
    void pictures();
};

void TestPrintEngineText::pageSetup_data()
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

void TestPrintEngineText::pageSetup()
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

void TestPrintEngineText::paragraphAtMargins_data()
{
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("horizontal");
    QTest::newRow("left") << 0 << 0;
    QTest::newRow("centre bottom") << 7 << 1;
    QTest::newRow("right middle") << 5 << 2;
}

void TestPrintEngineText::paragraphAtMargins()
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

void TestPrintEngineText::paragraphsRunOntoNewPages()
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

void TestPrintEngineText::textAtCurrentPosition()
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

void TestPrintEngineText::fontsWithAssumedMetrics_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("twin");
    QTest::addColumn<double>("linePerEm");     // ascent and descent of the face, as on Windows
    QTest::newRow("Calibri") << "Calibri" << "Carlito" << 2500.0 / 2048;
    QTest::newRow("Arial") << "Arial" << "Liberation Sans" << 2288.0 / 2048;
    QTest::newRow("Courier New") << "Courier New" << "Liberation Mono" << 2320.0 / 2048;
    QTest::newRow("Times New Roman") << "Times New Roman" << "Liberation Serif" << 2268.0 / 2048;
}

void TestPrintEngineText::fontsWithAssumedMetrics()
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

void TestPrintEngineText::pageEventsAndPageNumbers()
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

void TestPrintEngineText::pictures()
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

void TestPrintEngineText::indianScriptsPrintWhole_data()
{
    QTest::addColumn<QString>("name");
    for (const auto &[script, name] : indianScriptNames()) QTest::newRow(qPrintable(script)) << name;
}

void TestPrintEngineText::indianScriptsPrintWhole()
{
    // A name in an Indian script, printed in a Latin face as a grid's cell prints it: an installed
    // font draws every letter, and the page shows all of their ink, though that font's line is
    // taller than the one the Latin face lays out.
    QFETCH(QString, name);
    QePrintEngine e;
    e.setFontName(QStringLiteral("Arial"));
    e.setFontSize(10);
    e.StartDoc();
    e.Paragraph(name);
    e.EndDoc();
    const std::vector<const Op *> texts = ops(e, 1, Op::Text);
    QCOMPARE(texts.size(), size_t(1));
    // The face as the engine prints it: its size in twips counts as pixels.
    QFont font(QePrintEngine::ResolveFamily(QStringLiteral("Arial")));
    font.setPixelSize(200);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferNoShaping));
    const DrawnFaces faces = drawnFaces(font, name);
    QVERIFY2(faces.missing == 0, qPrintable(QStringLiteral("%1 letters drawn as boxes").arg(faces.missing)));
    // The ink of the page against that of the name drawn freely, far from any edge, at 144 dpi.
    const double scale = 0.1;
    const QSize size(int(e.PageWidth() * scale), int(e.PageHeight() * scale));
    auto ink = [&](const std::function<void(QPainter &)> &draw) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.scale(scale, scale);
        draw(painter);
        painter.end();
        qint64 sum = 0;
        for (int y = 0; y < image.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) sum += 255 - qGray(line[x]);
        }
        return double(sum);
    };
    const double printed = ink([&](QPainter &p) { e.RenderPage(p, 1); });
    const double whole = ink([&](QPainter &p) {
        p.setFont(font);
        p.drawText(QPointF(texts.front()->rect.left(), texts.front()->rect.top() + 2000), name);
    });
    QVERIFY2(whole > 0 && std::abs(printed - whole) <= 0.02 * whole,
             qPrintable(QStringLiteral("%1 % of its ink printed").arg(100 * printed / whole, 0, 'f', 1)));
}

void TestPrintEngineText::indianScriptsTakeTheirLinesHeight_data()
{
    QTest::addColumn<QString>("name");
    for (const auto &[script, name] : indianScriptNames()) QTest::newRow(qPrintable(script)) << name;
    // Letters written as surrogate pairs, drawn in a face taller than the Latin one: their
    // lines take its height.
    QTest::newRow("a letter beyond the first plane") << QString::fromUcs4(U"\U0001F600");
    QTest::newRow("letters beyond the first plane") << QString::fromUcs4(U"\U0001F600\U0001F64F \U0001F4B0");
    // Brahmi letters, which no face here draws: their lines are the Latin face's. A pair read
    // as any other character (its halves taken the wrong way round) is drawn as a box in a
    // taller face, and the line grows.
    QTest::newRow("a Brahmi letter, read as its pair makes it") << QString::fromUcs4(U"\U00011013");
    QTest::newRow("a Brahmi name, read as its pairs make it") << QString::fromUcs4(U"\U00011013\U0001102B\U0001102E \U00011005");
}

// Names in an Indian script printed in a Latin face, one under another as paragraphs and as a
// table's cells: each line is as high as the line its letters take laid out (their own face's,
// which may be taller than the Latin face's) or the Latin face's, so no line's letters run into
// the next's.
void TestPrintEngineText::indianScriptsTakeTheirLinesHeight()
{
    QFETCH(QString, name);
    QFont font(QePrintEngine::ResolveFamily(QStringLiteral("Arial")));
    font.setPixelSize(200);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferNoShaping));
    QTextLayout layout(name, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    // Where the name's line is lower than the Latin face's own, the face's own stands.
    const QFontMetricsF own(font);
    const double laidOut = std::max(line.ascent() + line.descent(), own.ascent() + own.descent());

    QePrintEngine e;
    e.setFontName(QStringLiteral("Arial"));
    e.setFontSize(10);
    e.StartDoc();
    e.Paragraph(name);
    e.Paragraph(name);
    QVERIFY2(std::abs(e.TextHeight(name) - laidOut) < 1, qPrintable(QStringLiteral("%1 against %2").arg(e.TextHeight(name)).arg(laidOut)));
    e.StartTable();
    e.setTableCols(1);
    e.setTableRows(2);
    e.setColWidth(1, 6000);
    e.setCellText(1, 1, name);
    e.setCellText(2, 1, name);
    e.EndTable();
    e.EndDoc();
    const std::vector<const Op *> texts = ops(e, 1, Op::Text);
    QCOMPARE(texts.size(), size_t(4));
    for (const size_t first : {size_t(0), size_t(2)}) {
        const double pitch = texts[first + 1]->rect.top() - texts[first]->rect.top();
        QVERIFY2(pitch >= laidOut - 1, qPrintable(QStringLiteral("lines %1 twips apart; a line of the name takes %2")
                                                      .arg(pitch).arg(laidOut)));
    }
}

QTEST_MAIN(TestPrintEngineText)
#include "tst_printenginetext.moc"
#include "moc_PrintEngineFixture.cpp"
