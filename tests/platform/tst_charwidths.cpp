// A font's widths: what a text weighs is the width it is laid out at, ligatures of the font and
// glyphs of another font among its letters included, whatever was weighed or laid out before; the
// lines a text takes wrapped in a room, where the widths tell them, are the lines the text engine
// lays it out in, a break within a hair of the room's edge included; a text said to plainly fit a
// room takes one line there of the font's own height; and a font found to lay a text out wider
// than it weighed weighs none from then on.
#include "platform/QeCharWidths.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// Texts such as a ledger holds: names, narrations with numbers, dates, codes and signs, words the
// fonts draw with ligatures ("ffi", "ft", "tt"), a word or two of other Latin letters and a rupee
// sign (which the Liberation fonts take from another font), runs of spaces, words longer than a
// line, and words ending in a glyph that stands out past its advance.
QStringList ledgerTexts(int count, quint32 seed)
{
    static const char *const words[] = {
        "Being", "goods", "sold", "vide", "bill", "SL/00123", "to", "Shree", "Ganesh", "Traders,", "freight",
        "paid", "by", "us,", "lot", "4411", "office", "affirm", "effluent", "final", "profit", "AVAWAY", "Toyota",
        "(j)", "f)", "7/1", "1,23,456.00", "well-known", "and/or", "Rs.", "UTR", "SBIN00123456789", "dated",
        "05-Dec-24.", "Pvt.", "Ltd.", "\"quoted\"", "50%", "x", "WWWWWWWWWWWWWWWWWWWW", "iiiiiiiii", "Caf\u00e9",
        "\u20b9", "M\u00fcller", "&", "#12", "e-mail:", "a@b.in", "Kumar", "&", "Sons", "NEFT", "TDS", "No.123",
        "Rs.500", "Qty:5,Rate:40", "A&B", "x*y=z", "a_b", "efficientf)", "staff", "difficult", "Traffic",
        "Swift", "fifty", "offline", "Mutton", "ff", "AW", "W", "Ship-To", "Fly",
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

QFont fontOf(const QString &family, double points, bool bold, bool italic = false)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// The fonts the program finds for its own (Carlito for Calibri), and others with ligatures of
// their own (DejaVu's "ffi" narrower than its pairs tell), or without a rupee sign (the
// Liberation fonts, whose lines holding one are as high as another font's line).
struct FontRow {
    const char *name;
    const char *family;
    double points;
    bool bold;
};
const FontRow fontRows[] = {
    {"Carlito 11.25", "Carlito", 11.25, false},
    {"Carlito 11.25 bold", "Carlito", 11.25, true},
    {"Liberation Sans 8.25", "Liberation Sans", 8.25, false},
    {"Liberation Sans 9.75", "Liberation Sans", 9.75, false},
    {"Liberation Serif 10.5", "Liberation Serif", 10.5, false},
    {"DejaVu Sans 9", "DejaVu Sans", 9.0, false},
    {"DejaVu Serif 8 bold", "DejaVu Serif", 8.0, true},
    {"DejaVu Sans Mono 9", "DejaVu Sans Mono", 9.0, false},
};

void addFontColumns()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
}

void addFonts()
{
    addFontColumns();
    for (const FontRow &f : fontRows)
        QTest::newRow(f.name) << QString::fromLatin1(f.family) << f.points << f.bold << false;
}

} // namespace

class TestCharWidths : public QObject {
    Q_OBJECT
private slots:
    void weightIsTheLaidOutWidth_data() { addFonts(); }
    void weightIsTheLaidOutWidth();
    void wrappedLinesAreTheLaidOutLines_data();
    void wrappedLinesAreTheLaidOutLines();
    void aFontLaidOutWiderWeighsNoMore();
};

void TestCharWidths::weightIsTheLaidOutWidth()
{
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    const QFont font = fontOf(family, points, bold, italic);
    QCOMPARE(QFontInfo(font).family(), family);
    QeCharWidths chars(font);
    const QFontMetrics fm(font);
    int weighed = 0;
    const QStringList texts = ledgerTexts(3000, 7);
    for (const QString &text : texts) {
        const int most = chars.atMostPx(QStringView(text));
        QCOMPARE(chars.atMostPx(std::string_view(text.toUtf8().constData())), most);
        if (most < 0)
            continue;
        ++weighed;
        const int laidOut = fm.horizontalAdvance(text);
        QVERIFY2(laidOut == most, qPrintable(QStringLiteral("\"%1\" weighs %2 px, laid out %3").arg(text).arg(most).arg(laidOut)));
    }
    QVERIFY2(weighed == texts.size(), qPrintable(QStringLiteral("%1 of %2 weighed").arg(weighed).arg(texts.size())));
    // A sign of another script cannot be weighed.
    QCOMPARE(chars.weigh64(QStringView(u"\u0915\u093e")), -1);
}

// The fonts above in rooms of a few widths, and in rooms of every width two whose glyphs stand
// out past their advances: DejaVu Sans Mono italic further than the text engine counts on
// before it measures a glyph's own ("W" by 2 px, the engine's least by 1.7), so that a word
// ending in such a glyph near the room's edge breaks by the engine's rule, which the widths
// cannot follow within a hair of the edge; and Carlito bold italic, whose "ff" ends a word in a
// glyph that stands out further than any letter's.
void TestCharWidths::wrappedLinesAreTheLaidOutLines_data()
{
    addFontColumns();
    QTest::addColumn<bool>("everyRoom");
    for (const FontRow &f : fontRows)
        QTest::newRow(f.name) << QString::fromLatin1(f.family) << f.points << f.bold << false << false;
    QTest::newRow("DejaVu Sans Mono 9 italic") << QStringLiteral("DejaVu Sans Mono") << 9.0 << false << true << true;
    QTest::newRow("Carlito 9 bold italic") << QStringLiteral("Carlito") << 9.0 << true << true << true;
}

// Wrapped at word boundaries in rooms of many widths, a text takes the lines (and so the height)
// the text engine lays it out in, wherever the widths tell them; they tell most.
void TestCharWidths::wrappedLinesAreTheLaidOutLines()
{
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, everyRoom);
    const QFont font = fontOf(family, points, bold, italic);
    QeCharWidths chars(font);
    const QFontMetrics fm(font);
    const QStringList texts = ledgerTexts(everyRoom ? 100 : 600, 11);
    QList<int> rooms{57, 77, 113, 201, 347};
    if (everyRoom) {
        rooms.clear();
        for (int room = 60; room <= 180; ++room)
            rooms << room;
    }
    const int oneLine = fm.boundingRect(QRect(0, 0, 1000000, 1000000), Qt::TextWordWrap, QStringLiteral("x")).height();
    int told = 0, asked = 0;
    for (const int room : rooms) {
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
                QVERIFY2(laidOut.height() == oneLine,
                         qPrintable(QStringLiteral("\"%1\" plainly fits %2 px, laid out %3 px high").arg(text).arg(room).arg(laidOut.height())));
        }
    }
    QVERIFY2(told * 10 >= asked * 7, qPrintable(QStringLiteral("%1 of %2 told").arg(told).arg(asked)));
}

// A text laid out at its weight changes nothing; one laid out wider (the font did what its tables
// did not tell) makes the font weigh no text from then on, for every user of its widths: its texts
// are laid out.
void TestCharWidths::aFontLaidOutWiderWeighsNoMore()
{
    // A font no other test weighs: what it was found to do stays with it for the program's life.
    const QFont font = fontOf(QStringLiteral("Liberation Serif"), 17.25, false);
    QeCharWidths chars(font);
    const QString text = QStringLiteral("Shree Ganesh Traders");
    const int before = chars.weigh64(QStringView(text));
    QVERIFY(before > 0);
    QVERIFY(!chars.noteLaidOut(before, QeCharWidths::roundedPx(before)));
    QCOMPARE(chars.weigh64(QStringView(text)), before);
    QVERIFY(chars.plainlyFits(QStringView(text), 1000));
    QVERIFY(chars.noteLaidOut(before, QeCharWidths::roundedPx(before) + 1));
    QVERIFY(!chars.noteLaidOut(before, QeCharWidths::roundedPx(before) + 1));   // told once
    QeCharWidths again(font);
    for (QeCharWidths *c : {&chars, &again}) {
        QCOMPARE(c->weigh64(QStringView(text)), -1);
        QCOMPARE(c->figureAtMost64(u"9,99,999.99"), -1);
        QVERIFY(!c->plainlyFits(QStringView(text), 1000));
        QCOMPARE(c->wrappedHeight(text, 40), -1);
    }
}

QTEST_MAIN(TestCharWidths)
#include "tst_charwidths.moc"
