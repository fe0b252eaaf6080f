// Printing for the paper it is given: the print dialog's page range reaches every page of the
// paper chosen in it, and a text is as wide to the print engine as Qt lays it out in the font it
// is painted in.
#include "platform/print/QePrintEngine.h"

#include "PrintTestHelpers.h"
#include "TestSupport.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace printtest;

class TestPrintPaper : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void printDialogRangeReachesEveryPageOfThePaper();
    void textWidthsAreTheFontsOwn_data();
    void textWidthsAreTheFontsOwn();
};

namespace {

// A document of 80 numbered rows in a table across the printable width, its three columns
// sharing it.
void numberedRowsDocument(QePrintEngine &e)
{
    e.setMarginLeft(700);
    e.setMarginRight(700);
    e.StartDoc();
    const double width = e.PageWidth() - e.MarginLeft() - e.MarginRight();
    e.StartTable();
    e.setTableCols(3);
    e.setTableRows(81);
    e.setTableHeaderRows(1);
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

} // namespace

void TestPrintPaper::cleanup() { QePrintEngine::SetPrintDialogDriver({}); }

// The pages the print dialog lets the person ask for reach every page of the paper chosen in it,
// though the preview's paper holds fewer of them; a range that starts past the last page on that
// paper prints nothing and says how many pages there are.
void TestPrintPaper::printDialogRangeReachesEveryPageOfThePaper()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.pdf"));
    QePrintEngine e;
    e.BuildDoc(numberedRowsDocument);
    const int previewPages = e.PageCount();
    QePrintEngine there;
    there.setPaperSize(QPageSize::A5);
    numberedRowsDocument(there);
    const int pagesThere = there.PageCount();
    QVERIFY2(pagesThere > previewPages + 1, qPrintable(QStringLiteral("%1 and %2").arg(previewPages).arg(pagesThere)));
    // A5 and pages `from` to `to`, typed into boxes that take no page past the last they reach.
    auto ask = [&](int from, int to) {
        QePrintEngine::SetPrintDialogDriver([&path, from, to](QPrinter &p, int lastPage) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(path);
            p.setPageSize(QPageSize(QPageSize::A5));
            p.setFromTo(std::min(from, lastPage), std::min(to, lastPage));
            return true;
        });
    };
    QString why;
    ask(previewPages + 1, pagesThere);
    QCOMPARE(e.PrintDoc(nullptr, 1, QStringLiteral("Rows"), &why), QePrintEngine::prPrinted);
    const QStringList texts = pdfPages(path);
    QCOMPARE(texts.size(), pagesThere - previewPages);
    static const QRegularExpression rowCode(QStringLiteral("^[RL][0-9]{3}$"));
    for (int k = 0; k < texts.size(); ++k) {
        const int page = previewPages + 1 + k;
        for (const QString &t : there.PageTexts(page))
            if (rowCode.match(t).hasMatch())
                QVERIFY2(texts[k].contains(t), qPrintable(QStringLiteral("page %1 lacks %2").arg(page).arg(t)));
    }

    QVERIFY(QFile::remove(path));
    ask(pagesThere + 1, pagesThere + 3);
    QCOMPARE(e.PrintDoc(nullptr, 1, QStringLiteral("Rows"), &why), QePrintEngine::prFailed);
    QCOMPARE(why, QStringLiteral("On the chosen paper the document has %1 pages: there is no page %2.")
                      .arg(pagesThere)
                      .arg(pagesThere + 1));
    QVERIFY(!QFile::exists(path));
}

// A text is as wide in the engine as Qt lays it out in the font the engine paints it in (its size
// in twips as pixels, without hinting or shaping): kerned pairs, letters of other alphabets and
// signs included, so that no line is laid out narrower than it prints.
void TestPrintPaper::textWidthsAreTheFontsOwn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QString>("text");
    QTest::newRow("Arial, kerned pairs") << "Arial" << 8.0 << false << false << "AVAWAY To. Ty, Wa Yo LT P. r. 11";
    QTest::newRow("Calibri, a ledger line") << "Calibri" << 10.0 << false << false
                                           << "Kaveri Sarees, Nashik: RCPT-10404 12,34,567.00 Dr";
    QTest::newRow("Calibri bold, ligature letters") << "Calibri" << 9.0 << true << false << "Tax Invoice office fluff ffi";
    QTest::newRow("Times italic, accented letters") << "Times New Roman" << 10.0 << false << true
                                                    << QString::fromUtf8("Café señor Œuvre Łódź ǅ");
    QTest::newRow("Courier, blanks") << "Courier New" << 8.0 << false << false << "Bilty No   :  Transport  :";
    QTest::newRow("Arial, Greek, Cyrillic and the rupee") << "Arial" << 10.0 << true << false
                                                         << QString::fromUtf8("Ωμέγα Привет ₹ 500 € 20 ½");
}

void TestPrintPaper::textWidthsAreTheFontsOwn()
{
    QFETCH(QString, name);
    QFETCH(double, size);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QString, text);
    QePrintEngine e;
    e.setFont({name, size, bold, italic, false});
    QFont painted(QePrintEngine::ResolveFamily(name));
    painted.setPixelSize(int(std::lround(size * 20)));
    painted.setBold(bold);
    painted.setItalic(italic);
    painted.setHintingPreference(QFont::PreferNoHinting);
    painted.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferNoShaping));
    const QFontMetricsF laidOut(painted);
    // The whole text and every stretch of it a line could end at.
    QStringList stretches{text};
    for (qsizetype i = 1; i < text.size(); ++i) stretches << text.left(i) << text.mid(i);
    for (const QString &stretch : stretches)
        QVERIFY2(e.TextWidth(stretch) == laidOut.horizontalAdvance(stretch),
                 qPrintable(QStringLiteral("\"%1\": %2 against %3").arg(stretch).arg(e.TextWidth(stretch), 0, 'f', 4)
                                .arg(laidOut.horizontalAdvance(stretch), 0, 'f', 4)));
}


QTEST_MAIN(TestPrintPaper)
#include "tst_printpaper.moc"
