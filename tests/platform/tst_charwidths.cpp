// A font's widths: what a text weighs is never less than the width it is laid out at, and is that
// width for a text without ligatures; the lines a text takes wrapped in a room, where the widths
// tell them, are the lines the text engine lays it out in; a text said to plainly fit a room
// takes one line there; and a font found to lay a text out wider than it weighed keeps a margin.
#include "platform/QeCharWidths.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// Texts such as a ledger holds: names, narrations with numbers, dates, codes and signs, a word
// or two of other Latin letters and a rupee sign, runs of spaces, words longer than a line.
QStringList ledgerTexts(int count, quint32 seed)
{
    static const char *const words[] = {
        "Being", "goods", "sold", "vide", "bill", "SL/00123", "to", "Shree", "Ganesh", "Traders,", "freight",
        "paid", "by", "us,", "lot", "4411", "office", "affirm", "effluent", "final", "profit", "AVAWAY", "Toyota",
        "(j)", "f)", "7/1", "1,23,456.00", "well-known", "and/or", "Rs.", "UTR", "SBIN00123456789", "dated",
        "05-Dec-24.", "Pvt.", "Ltd.", "\"quoted\"", "50%", "x", "WWWWWWWWWWWWWWWWWWWW", "iiiiiiiii", "Caf\u00e9",
        "\u20b9", "M\u00fcller", "&", "#12", "e-mail:", "a@b.in", "Kumar", "&", "Sons", "NEFT", "TDS", "No.123",
        "Rs.500", "Qty:5,Rate:40", "A&B", "x*y=z", "a_b",
    };
    QRandomGenerator rng(seed);
    QStringList out;
    for (int i = 0; i < count; ++i) {
        QString t;
        const int n = 1 + int(rng.bounded(14));
        for (int w = 0; w < n; ++w) {
            if (w)
                t += rng.bounded(12) == 0 ? QStringLiteral("  ") : QStringLiteral(" ");
            t += QString::fromUtf8(words[rng.bounded(int(std::size(words)))]);
        }
        if (rng.bounded(20) == 0)
            t = QLatin1Char(' ') + t;
        if (rng.bounded(20) == 0)
            t += QLatin1Char(' ');
        out << t;
    }
    return out;
}

QFont fontOf(const QString &family, double points, bool bold)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

void addFonts()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::newRow("Carlito 11.25") << QStringLiteral("Carlito") << 11.25 << false;
    QTest::newRow("Carlito 11.25 bold") << QStringLiteral("Carlito") << 11.25 << true;
    QTest::newRow("Liberation Sans 8.25") << QStringLiteral("Liberation Sans") << 8.25 << false;
    QTest::newRow("DejaVu Sans 9") << QStringLiteral("DejaVu Sans") << 9.0 << false;
    QTest::newRow("DejaVu Sans Mono 9") << QStringLiteral("DejaVu Sans Mono") << 9.0 << false;
}

} // namespace

class TestCharWidths : public QObject {
    Q_OBJECT
private slots:
    void weightBoundsTheLaidOutWidth_data() { addFonts(); }
    void weightBoundsTheLaidOutWidth();
    void wrappedLinesAreTheLaidOutLines_data() { addFonts(); }
    void wrappedLinesAreTheLaidOutLines();
    void aFontLaidOutWiderKeepsAMargin();
};

void TestCharWidths::weightBoundsTheLaidOutWidth()
{
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(bool, bold);
    const QFont font = fontOf(family, points, bold);
    QCOMPARE(QFontInfo(font).family(), family);
    QeCharWidths chars(font);
    const QFontMetrics fm(font);
    int exact = 0, weighed = 0;
    const QStringList texts = ledgerTexts(3000, 7);
    for (const QString &text : texts) {
        const int most = chars.atMostPx(QStringView(text));
        QCOMPARE(chars.atMostPx(std::string_view(text.toUtf8().constData())), most);
        if (most < 0)
            continue;
        ++weighed;
        const int laidOut = fm.horizontalAdvance(text);
        QVERIFY2(laidOut <= most, qPrintable(QStringLiteral("\"%1\" weighs %2 px, laid out %3").arg(text).arg(most).arg(laidOut)));
        // Only a ligature of three letters narrows a text past its pairs.
        if (!text.contains(QLatin1Char('f'))) {
            QVERIFY2(laidOut == most, qPrintable(QStringLiteral("\"%1\" weighs %2 px, laid out %3").arg(text).arg(most).arg(laidOut)));
            ++exact;
        }
    }
    QVERIFY2(weighed == texts.size(), qPrintable(QStringLiteral("%1 of %2 weighed").arg(weighed).arg(texts.size())));
    QVERIFY(exact > texts.size() / 4);
    // A sign of another script cannot be weighed.
    QCOMPARE(chars.weigh64(QStringView(u"\u0915\u093e")), -1);
}

// Wrapped at word boundaries in rooms of several widths, a text takes the lines (and so the
// height) the text engine lays it out in, wherever the widths tell them; they tell most.
void TestCharWidths::wrappedLinesAreTheLaidOutLines()
{
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(bool, bold);
    const QFont font = fontOf(family, points, bold);
    QeCharWidths chars(font);
    const QFontMetrics fm(font);
    const QStringList texts = ledgerTexts(600, 11);
    int told = 0, asked = 0;
    for (const int room : {57, 113, 201, 347}) {
        for (const QString &text : texts) {
            const QRect laidOut = fm.boundingRect(QRect(0, 0, room, 1000000), Qt::TextWordWrap, text);
            ++asked;
            const int height = chars.wrappedHeight(text, room);
            if (height >= 0) {
                ++told;
                QVERIFY2(height == laidOut.height(),
                         qPrintable(QStringLiteral("\"%1\" in %2 px: %3 px high, laid out %4").arg(text).arg(room).arg(height).arg(laidOut.height())));
            }
            // A text that plainly fits takes one line.
            if (chars.plainlyFits(QStringView(text), room))
                QCOMPARE(laidOut.height(), fm.boundingRect(QRect(0, 0, room, 1000000), Qt::TextWordWrap, QStringLiteral("x")).height());
        }
    }
    QVERIFY2(told * 10 >= asked * 7, qPrintable(QStringLiteral("%1 of %2 told").arg(told).arg(asked)));
}

// A text laid out wider than it weighed makes the font's weights keep a margin from then on.
void TestCharWidths::aFontLaidOutWiderKeepsAMargin()
{
    // A font no other test weighs: the margin stays with it for the program's life.
    const QFont font = fontOf(QStringLiteral("Liberation Serif"), 17.25, false);
    QeCharWidths chars(font);
    const QString text = QStringLiteral("Shree Ganesh Traders");
    const int before = chars.weigh64(QStringView(text));
    QVERIFY(before > 0);
    QVERIFY(!chars.noteLaidOut(before, QeCharWidths::roundedPx(before)));
    QCOMPARE(chars.weigh64(QStringView(text)), before);
    QVERIFY(chars.noteLaidOut(before, QeCharWidths::roundedPx(before) + 1));
    QCOMPARE(chars.weigh64(QStringView(text)), before + before / 8 + 2 * 64);
    // Another object of the same font weighs with the margin too; its lines are laid out.
    QeCharWidths again(font);
    QCOMPARE(again.weigh64(QStringView(text)), before + before / 8 + 2 * 64);
    QCOMPARE(again.wrappedHeight(text, 40), -1);
}

QTEST_MAIN(TestCharWidths)
#include "tst_charwidths.moc"
