// The GSTR print page: its four title lines, the empty borderless table laid on the printable
// width, the same page for every form id, and the window around the preview.
#include "platform/VB.h"
#include "platform/print/QeVSPrinter.h"
#include "reports/frmPrint_GSTR.h"

#include "TestSupport.h"

#include <QtTest>

class TestGstrPrint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { isolateSettings(); }
    void titleLines();
    void sameForEveryFormId();
    void tableWidths_data();
    void tableWidths();
    void window();
};

void TestGstrPrint::titleLines()
{
    frmPrint_GSTR w;
    w.Connect_PrintGSTR(1);
    QeVSPrinter *vp = w.vp;
    QVERIFY(vp->IsDocEnded());
    QCOMPARE(vp->PageCount(), 1);
    const QStringList texts = vp->PageTexts(1);
    QCOMPARE(texts, (QStringList{"Forms GSTR-1", "[See Rule ....]", "Details of Outward supplies of goods or services"}));
    // Centred title lines in black, none bold, italic or underlined; the first at 14 points.
    std::vector<double> sizes, tops, heights;
    for (const auto &op : vp->Pages()[0].ops) {
        if (op.kind != QePrintEngine::PageOp::Text)
            continue;
        const QePrintEngine::PrintFont &f = vp->Fonts()[size_t(op.font)];
        QVERIFY(!f.bold && !f.italic && !f.underline);
        QCOMPARE(QColor::fromRgba(op.color), QColor(Qt::black));
        QCOMPARE(op.align % 3, 1);
        sizes.push_back(f.size);
        tops.push_back(op.rect.top());
        heights.push_back(op.rect.height());
        // Each line is centred on the printable width.
        QVERIFY(qAbs(op.rect.center().x() - (vp->MarginLeft() + w.PrintWidth() / 2)) < 300);
    }
    QCOMPARE(sizes, (std::vector<double>{14, 8, 8}));
    // The empty paragraph leaves a line between the second and third texts.
    QVERIFY(tops[2] - tops[1] >= 1.8 * heights[1]);
    QVERIFY(tops[1] - tops[0] < 1.8 * heights[0]);
    // The table has neither lines nor texts.
    for (const auto &op : vp->Pages()[0].ops)
        QVERIFY(op.kind == QePrintEngine::PageOp::Text);
}

void TestGstrPrint::sameForEveryFormId()
{
    frmPrint_GSTR w;
    w.Connect_PrintGSTR(1);
    const QStringList first = w.vp->PageTexts(1);
    const double firstY = w.vp->CurrentY();
    w.Connect_PrintGSTR(3);
    QCOMPARE(w.vp->PageCount(), 1);
    QCOMPARE(w.vp->PageTexts(1), first);
    QCOMPARE(w.vp->CurrentY(), firstY);
    w.Connect_PrintGSTR(-7);
    QCOMPARE(w.vp->PageTexts(1), first);
}

void TestGstrPrint::tableWidths_data()
{
    QTest::addColumn<double>("paperWidth");
    QTest::addColumn<double>("margin");
    QTest::addColumn<double>("printWidth");
    QTest::addColumn<double>("first");
    QTest::newRow("letter, inch margins") << 12240.0 << 1440.0 << 9360.0 << 6360.0;
    QTest::newRow("A4, half-inch margins") << 11906.0 << 720.0 << 10466.0 << 7466.0;
    // Narrower than the two fixed columns: the first column gets no width of its own.
    QTest::newRow("narrow") << 4000.0 << 1000.0 << 2000.0 << 0.0;
}

void TestGstrPrint::tableWidths()
{
    QFETCH(double, paperWidth);
    QFETCH(double, margin);
    QFETCH(double, printWidth);
    QFETCH(double, first);
    frmPrint_GSTR w;
    w.vp->setPaperSize(paperWidth, 15840);
    w.vp->setMarginLeft(margin);
    w.vp->setMarginRight(margin);
    w.Connect_PrintGSTR(1);
    QCOMPARE(w.PrintWidth(), printWidth);
    QCOMPARE(w.TableColWidths(), (QList<double>{first, 1000, 2000}));
    // Two rows of the table stand below the last line: the position moved on past them.
    const double lastLineBottom = [&] {
        double b = 0;
        for (const auto &op : w.vp->Pages()[0].ops)
            b = std::max(b, op.rect.bottom());
        return b;
    }();
    QVERIFY(w.vp->CurrentY() > lastLineBottom);
}

void TestGstrPrint::window()
{
    frmPrint_GSTR w;
    QCOMPARE(w.objectName(), QStringLiteral("frmPrint_GSTR"));
    QCOMPARE(w.windowTitle(), QStringLiteral("GSTR Forms"));
    QCOMPARE(w.size(), QSize(vb::TwipsToPixels(13560), vb::TwipsToPixels(10290)));
    QCOMPARE(w.vp->objectName(), QStringLiteral("vp"));
    QCOMPARE(w.vp->geometry(), QRect(0, 0, vb::TwipsToPixels(13575), vb::TwipsToPixels(10215)));
    w.Connect_PrintGSTR(1);
    w.show();
    QVERIFY(w.vp->PageCount() == 1);
    w.close();
}

QTEST_MAIN(TestGstrPrint)
#include "tst_gstrprint.moc"
