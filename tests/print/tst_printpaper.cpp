// Printing for the paper it is given: a text is as wide to the print engine as Qt lays it out in
// the font it is painted in.
#include "platform/print/QePrintEngine.h"

#include "PrintTestHelpers.h"
#include "TestSupport.h"

#include <QFont>
#include <QFontMetricsF>
#include <QtTest>

#include <cmath>

using namespace printtest;

class TestPrintPaper : public QObject {
    Q_OBJECT
private slots:
    void textWidthsAreTheFontsOwn_data();
    void textWidthsAreTheFontsOwn();
};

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
