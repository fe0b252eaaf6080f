// The ink of a text beside its font's own line: which texts may stand past it (marks above or
// below a letter in any script, the letters of the Indian scripts, invisible marks), and how far
// their ink stands past it, as many pixels as it is drawn past it; an invisible mark draws none.
// A text's lines as a cell shows them, wrapped at its blanks as print wraps it.
#include "platform/QeInk.h"

#include "TestSupport.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QtTest>

#include <cmath>

namespace {

// The first and last rows of pixels of `image` holding ink (any pixel plainly darker than white:
// a thin mark is drawn in light pixels); {-1, -1} when none.
std::pair<int, int> inkRowsIn(const QImage &image)
{
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 224) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

} // namespace

class TestInk : public QObject {
    Q_OBJECT
private slots:
    void textsWithSigns_data();
    void textsWithSigns();
    void inkPastTheFontsLine_data();
    void inkPastTheFontsLine();
    void linesWrapAtBlanks_data();
    void linesWrapAtBlanks();
};

void TestInk::textsWithSigns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("signs");
    QTest::newRow("Latin letters") << QStringLiteral("Shree Ganesh Traders") << false;
    QTest::newRow("figures and signs") << QStringLiteral("12,34,567.50 SL/2196 (Dr)") << false;
    QTest::newRow("a letter with its accent in one") << QStringLiteral("Caf\u00E9") << false;
    QTest::newRow("Greek and Cyrillic") << QStringLiteral("\u0394\u03B5 \u0416\u0438") << false;
    QTest::newRow("the rupee sign") << QStringLiteral("\u20B9 1,500.00") << false;
    QTest::newRow("a letter outside the first plane") << QStringLiteral("Gold \U0001D400") << false;
    QTest::newRow("marks stacked above") << QStringLiteral("R\u00E1\u0302\u0303\u0304m") << true;
    QTest::newRow("marks below") << QStringLiteral("Q\u0323\u0324\u0325") << true;
    QTest::newRow("a Hebrew point") << QStringLiteral("\u05E9\u05B8") << true;
    QTest::newRow("a Thai vowel above") << QStringLiteral("\u0E01\u0E31") << true;
    QTest::newRow("a mark outside the first plane") << QStringLiteral("x\U0001D167") << true;
    QTest::newRow("Telugu") << QStringLiteral("\u0C36\u0C4D\u0C30\u0C40") << true;
    QTest::newRow("a non-joiner") << QStringLiteral("ab\u200Ccd") << true;
    QTest::newRow("a word joiner") << QStringLiteral("ab\u2060cd") << true;
    QTest::newRow("a soft hyphen") << QStringLiteral("ab\u00ADcd") << true;
}

void TestInk::textsWithSigns()
{
    QFETCH(QString, text);
    QFETCH(bool, signs);
    QCOMPARE(QeInk::HasSigns(text), signs);
}

// A text drawn alone in the grids' faces (and the face named, for the letters they lack) with its
// first baseline at a known place: the rows of pixels its ink takes above the font's own line
// (its ascent above the baseline) and below it (its descent below) are what PastTheLine gives,
// a row either way for where the glyphs fall between pixels. A text of Latin letters with marks,
// whose marks stand past the line; a Telugu name with a non-joiner, whose face's line stands far
// taller; invisible marks, which draw nothing.
void TestInk::inkPastTheFontsLine_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("past");   // the ink stands past the line
    // Carlito (Calibri's widths) lacks the combining marks: DejaVu Sans draws them.
    const QString liberation = QStringLiteral("Liberation Sans"), carlito = QStringLiteral("Carlito");
    QTest::newRow("marks stacked above") << carlito << QStringLiteral("DejaVu Sans")
                                         << QStringLiteral("R\u00E1\u0302\u0303\u0304m") << true;
    QTest::newRow("marks below") << carlito << QStringLiteral("DejaVu Sans") << QStringLiteral("Q\u0323\u0324\u0325 Traders")
                                 << true;
    QTest::newRow("marks within the line") << liberation << QString() << QStringLiteral("R\u00E1\u0302m") << false;
    QTest::newRow("Telugu with a non-joiner")
        << liberation << QStringLiteral("Lohit Telugu")
        << QStringLiteral("\u0C36\u0C4D\u0C30\u0C40\u0C28\u0C3F\u0C35\u0C3E\u0C38\u0C4D \u0C0E\u0C02\u0C1F\u0C30\u0C4D\u200C"
                          "\u0C2A\u0C4D\u0C30\u0C48\u0C1C\u0C46\u0C38\u0C4D")
        << true;
    QTest::newRow("invisible marks") << liberation << QString() << QStringLiteral("Shree\u200DNath\u2060Traders") << false;
}

void TestInk::inkPastTheFontsLine()
{
    QFETCH(QString, family);
    QFETCH(QString, face);
    QFETCH(QString, text);
    QFETCH(bool, past);
    QFont font(family);
    if (!face.isEmpty())
        font.setFamilies({family, face});
    font.setPointSizeF(family == QStringLiteral("Carlito") ? 10 : 9.75);
    if (QFontInfo(font).family() != family)
        QSKIP(qPrintable(family + QStringLiteral(" is not on this machine")));
    if (!face.isEmpty() && !drawnFaces(font, text).families.contains(face))
        QSKIP(qPrintable(face + QStringLiteral(" is not on this machine")));
    const QFontMetricsF own(font);
    QImage image(int(own.horizontalAdvance(text)) + 100, int(6 * own.height()) + 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    QTextLayout layout(text, font);
    QeInk::LayOut(layout, image.width(), false);
    // The first baseline on a whole pixel.
    const int baseline = int(3 * own.height());
    layout.draw(&p, QPointF(50, baseline - layout.lineAt(0).ascent()));
    p.end();
    const auto [first, last] = inkRowsIn(image);
    QVERIFY(first >= 0);
    const int lineTop = baseline - int(std::ceil(own.ascent()));
    const int lineFoot = baseline + int(std::ceil(own.descent()));
    const int above = std::max(0, lineTop - first);
    const int below = std::max(0, last + 1 - lineFoot);
    const QMargins measured = QeInk::PastTheLine(font, text);
    QVERIFY2(std::abs(measured.top() - above) <= 1 && std::abs(measured.bottom() - below) <= 1,
             qPrintable(QStringLiteral("measured %1 above and %2 below; drawn %3 above and %4 below")
                            .arg(measured.top()).arg(measured.bottom()).arg(above).arg(below)));
    QCOMPARE(above + below > 0, past);
    QCOMPARE(measured.top() + measured.bottom() > 0, past);
}

// A text wrapped as a cell wraps it breaks at its blanks only, as print breaks it: a word (a run
// without blanks: a voucher number, a date, a hyphened name) stays whole where it fits a line,
// even where the text engine would break it after its "/" or "-"; a word wider than a line is
// cut between its letters, as many on a line as fit; a line break stays. In DejaVu Sans Mono,
// whose letters are all as wide: `room` is in letters (and a hair more).
void TestInk::linesWrapAtBlanks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("room");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("a voucher number") << QStringLiteral("Paid SL/2196 now") << 10
                                      << QStringList{QStringLiteral("Paid"), QStringLiteral("SL/2196"), QStringLiteral("now")};
    QTest::newRow("a hyphened name and a date") << QStringLiteral("To Shri-Ram dt 05-12-2024") << 12
                                                << QStringList{QStringLiteral("To Shri-Ram"), QStringLiteral("dt"),
                                                               QStringLiteral("05-12-2024")};
    QTest::newRow("words side by side") << QStringLiteral("by road to Pune") << 10
                                        << QStringList{QStringLiteral("by road to"), QStringLiteral("Pune")};
    QTest::newRow("a word wider than a line") << QStringLiteral("Ref ABCDEFGHIJ/KL x") << 5
                                              << QStringList{QStringLiteral("Ref"), QStringLiteral("ABCDE"), QStringLiteral("FGHIJ"),
                                                             QStringLiteral("/KL x")};
    QTest::newRow("a line break") << QStringLiteral("Cash\u2028SL/2196") << 20
                                  << QStringList{QStringLiteral("Cash"), QStringLiteral("SL/2196")};
}

void TestInk::linesWrapAtBlanks()
{
    QFETCH(QString, text);
    QFETCH(int, room);
    QFETCH(QStringList, lines);
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSizeF(9);
    if (QFontInfo(font).family() != QStringLiteral("DejaVu Sans Mono"))
        QSKIP("DejaVu Sans Mono is not on this machine");
    const QFontMetricsF fm(font);
    QCOMPARE(fm.horizontalAdvance(QStringLiteral("W")), fm.horizontalAdvance(QStringLiteral("i")));
    QTextLayout layout(text, font);
    QeInk::LayOut(layout, room * fm.horizontalAdvance(QStringLiteral("W")) + 0.5, true);
    QStringList laidOut;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        QString shown = layout.text().mid(line.textStart(), line.textLength());
        shown.remove(QChar::LineSeparator);
        laidOut << shown.trimmed();
    }
    QCOMPARE(laidOut, lines);
}

QTEST_MAIN(TestInk)
#include "tst_ink.moc"
