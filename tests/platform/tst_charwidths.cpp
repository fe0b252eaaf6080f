// A font's widths: what a text weighs is the width it is laid out at, ligatures of the font and
// glyphs of another font among its letters included, and letters of several scripts side by side
// (which the text engine shapes apart), whatever was weighed or laid out before; the lines a text
// takes wrapped in a room, where the widths tell them, are the lines the text engine lays it out
// in, a break within a hair of the room's edge included, and as high as they are laid out (in a
// font without Latin letters, and in a face drawn bolder or slanted than its own); a text said to
// plainly fit a room takes one line there of the font's own height; and a font found to lay a
// text out wider than it weighed weighs none from then on.
#include "platform/QeCharWidths.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QRandomGenerator>
#include <QRawFont>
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

// Figures and signs alone, as a column of amounts, codes and dates holds them: texts a font
// without Latin letters draws with its own glyphs.
QStringList figureTexts(int count, quint32 seed)
{
    static const char *const words[] = {"4411", "7/1", "1,23,456.00", "50%", "#12", "&", "05-12-24", "(1)", "+91",
                                        "-500.00", "1/2", "2024-25", "=", "40", "*", "9,99,999.99", "0.50", "[3]"};
    QRandomGenerator rng(seed);
    QStringList out;
    for (int i = 0; i < count; ++i) {
        QString t;
        const int n = 1 + int(rng.bounded(10));
        for (int w = 0; w < n; ++w) {
            if (w)
                t += QLatin1Char(' ');
            t += QString::fromUtf8(words[rng.bounded(int(std::size(words)))]);
        }
        out << t;
    }
    return out;
}

// Texts of several scripts: Greek, Cyrillic and Indian words beside Latin words, figures, signs
// and quotes, apart by a space or by nothing.
QStringList mixedTexts(int count, quint32 seed)
{
    static const char *const words[] = {
        "\u0394", "\u03a9\u03bc\u03ad\u03b3\u03b1", "\u0391\u0398\u0397\u039d\u0391", "(\u0394)", "\u0393.",
        "\u041c\u043e\u0441\u043a\u0432\u0430", "\u0422.", "\u00ab\u041f\u0440\u0438\u0432\u0435\u0442\u00bb",
        "\u0414", "\u0936\u094d\u0930\u0940", "\u0a97\u0ac1\u0a9c\u0ab0\u0abe\u0aa4\u0ac0",
        "P.", "l\u2019", "V\u2019", "\u201cA\u201d", "Y.", "T,", "AVAWAY", "office", "fifty", "1,23,456.00", "Rs.",
        "\u20b9", "\u2018", "\u2019", "-", "/", "(", ")", "\"", "M\u00fcller",
    };
    QRandomGenerator rng(seed);
    QStringList out;
    for (int i = 0; i < count; ++i) {
        QString t;
        const int n = 1 + int(rng.bounded(8));
        for (int w = 0; w < n; ++w) {
            if (w && rng.bounded(4) != 0)
                t += QLatin1Char(' ');
            t += QString::fromUtf8(words[rng.bounded(int(std::size(words)))]);
        }
        out << t;
    }
    return out;
}

// A font as a cell asks for it; with a face's style name, that face (a face without the bold or
// italic asked for is drawn bolder or slanted by the text engine, as a family without such a
// face is).
QFont fontOf(const QString &family, double points, bool bold, bool italic = false, const QString &style = QString())
{
    QFont f(family);
    if (!style.isEmpty())
        f.setStyleName(style);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// The font of a row of the font columns below (addFontColumns).
QFont fetchedFont()
{
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QString, style);
    return fontOf(family, points, bold, italic, style);
}

// A text weighed, as a QStringView and as UTF-8 alike, weighs the width it is laid out at. Empty
// when so, or when it is not weighed (`weighed` tells), else what went wrong.
QString weightAsLaidOut(QeCharWidths &chars, const QFontMetrics &fm, const QString &text, bool *weighed)
{
    const int most = chars.atMostPx(QStringView(text));
    *weighed = most >= 0;
    if (chars.atMostPx(std::string_view(text.toUtf8().constData())) != most)
        return QStringLiteral("\"%1\" weighs otherwise as UTF-8").arg(text);
    const int laidOut = fm.horizontalAdvance(text);
    if (most >= 0 && laidOut != most)
        return QStringLiteral("\"%1\" weighs %2 px, laid out %3").arg(text).arg(most).arg(laidOut);
    return QString();
}

// The text on one line, as high as the fonts of its glyphs make it.
int oneLineOf(const QFontMetrics &fm, const QString &text)
{
    return fm.boundingRect(QRect(0, 0, 1000000, 1000000), Qt::TextWordWrap, text).height();
}

// Where the widths tell a text's lines in the room, they are its lines laid out; a text said to
// plainly fit the room takes one line there. Empty when so, else what went wrong.
QString linesAsLaidOut(QeCharWidths &chars, const QFontMetrics &fm, const QString &text, int room, bool *told = nullptr)
{
    const int laidOut = fm.boundingRect(QRect(0, 0, room, 1000000), Qt::TextWordWrap, text).height();
    const int height = chars.wrappedHeight(text, room);
    if (told)
        *told = height >= 0;
    if (height >= 0 && height != laidOut)
        return QStringLiteral("\"%1\" in %2 px: %3 px high, laid out %4").arg(text).arg(room).arg(height).arg(laidOut);
    if (chars.plainlyFits(QStringView(text), room) && laidOut != oneLineOf(fm, text))
        return QStringLiteral("\"%1\" plainly fits %2 px, laid out %3 px high").arg(text).arg(room).arg(laidOut);
    return QString();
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
    QTest::addColumn<QString>("style");
}

void addFonts()
{
    addFontColumns();
    for (const FontRow &f : fontRows)
        QTest::newRow(f.name) << QString::fromLatin1(f.family) << f.points << f.bold << false << QString();
}

} // namespace

class TestCharWidths : public QObject {
    Q_OBJECT
private slots:
    void weightIsTheLaidOutWidth_data() { addFonts(); }
    void weightIsTheLaidOutWidth();
    void scriptsSideBySideWeighAsLaidOut_data();
    void scriptsSideBySideWeighAsLaidOut();
    void mixedScriptTextsAsLaidOut_data();
    void mixedScriptTextsAsLaidOut();
    void wrappedLinesAreTheLaidOutLines_data();
    void wrappedLinesAreTheLaidOutLines();
    void aFontLaidOutWiderWeighsNoMore();
};

void TestCharWidths::weightIsTheLaidOutWidth()
{
    const QFont font = fetchedFont();
    QCOMPARE(QFontInfo(font).family(), font.family());
    QeCharWidths chars(font);
    const QFontMetrics fm(font);
    int weighed = 0;
    const QStringList texts = ledgerTexts(3000, 7);
    for (const QString &text : texts) {
        bool isWeighed = false;
        const QString wrong = weightAsLaidOut(chars, fm, text, &isWeighed);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        weighed += isWeighed;
    }
    QVERIFY2(weighed == texts.size(), qPrintable(QStringLiteral("%1 of %2 weighed").arg(weighed).arg(texts.size())));
    // A sign of another script cannot be weighed.
    QCOMPARE(chars.weigh64(QStringView(u"\u0915\u093e")), -1);
}

// The text engine shapes the letters of each script apart, with the signs, spaces and figures
// between them going with the letters before (or, at the line's start, after): nothing is
// kerned across the place where one script gives way to another, and across no other. A line
// longer than the engine's longest run is shaped in runs of that length.
void TestCharWidths::scriptsSideBySideWeighAsLaidOut_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("text");
    QTest::newRow("Greek after Latin and a space") << QStringLiteral("Liberation Sans") << 9.75 << QStringLiteral("P. \u0394 P. \u0394 P. \u0394 P. \u0394");
    QTest::newRow("Greek after a closing quote") << QStringLiteral("Carlito") << 12.0 << QStringLiteral("l\u2019\u0394");
    QTest::newRow("Latin after Greek and a space") << QStringLiteral("Carlito") << 11.25 << QStringLiteral("\u03a9\u03bc\u03ad\u03b3\u03b1 \u201cA\u201d");
    QTest::newRow("Latin after Cyrillic and a stop") << QStringLiteral("Carlito") << 12.0 << QStringLiteral("\u0422.Y");
    QTest::newRow("Latin after Cyrillic and a quote") << QStringLiteral("DejaVu Sans") << 12.0 << QStringLiteral("\u0414\u201cA");
    QTest::newRow("a quote opening a Greek line") << QStringLiteral("Carlito") << 12.0 << QStringLiteral("\u2019\u0394 \u2019\u0394");
    QTest::newRow("Greek after Greek across signs") << QStringLiteral("Liberation Sans") << 9.75 << QStringLiteral("\u0394. \u0394. \u0394");
    QTest::newRow("longer than one run") << QStringLiteral("Liberation Sans") << 9.75 << QStringLiteral("AV").repeated(2100);
}

void TestCharWidths::scriptsSideBySideWeighAsLaidOut()
{
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(QString, text);
    const QFont font = fontOf(family, points, false);
    QCOMPARE(QFontInfo(font).family(), family);
    QeCharWidths chars(font);
    const QFontMetrics fm(font);
    const int laidOut = fm.horizontalAdvance(text);
    QCOMPARE(chars.atMostPx(QStringView(text)), laidOut);
    QCOMPARE(chars.atMostPx(std::string_view(text.toUtf8().constData())), laidOut);
    // Wrapped in rooms about as wide as the text, it takes the lines laid out.
    for (int room = std::max(1, laidOut - 40); room <= laidOut + 10; ++room) {
        const QString wrong = linesAsLaidOut(chars, fm, text, room);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
}

// Texts of several scripts in the fonts above and in one that draws Indian letters (which the
// Latin fonts take from it): each text weighed is laid out at its weight; wrapped, it takes the
// lines its widths tell; a text said to plainly fit takes one line.
void TestCharWidths::mixedScriptTextsAsLaidOut_data()
{
    addFonts();
    QTest::newRow("Lohit Devanagari 10.5") << QStringLiteral("Lohit Devanagari") << 10.5 << false << false << QString();
}

void TestCharWidths::mixedScriptTextsAsLaidOut()
{
    const QFont font = fetchedFont();
    QCOMPARE(QFontInfo(font).family(), font.family());
    QeCharWidths chars(font);
    const QFontMetrics fm(font);
    int weighed = 0;
    const QStringList texts = mixedTexts(1500, 5);
    for (const QString &text : texts) {
        bool isWeighed = false;
        const QString wrong = weightAsLaidOut(chars, fm, text, &isWeighed);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        weighed += isWeighed;
        for (const int room : {40, 77, 120, 200}) {
            const QString wrong = linesAsLaidOut(chars, fm, text, room);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
    }
    // Texts of Greek, Cyrillic and Latin letters alone are weighed.
    QVERIFY2(weighed * 5 >= texts.size(), qPrintable(QStringLiteral("%1 of %2 weighed").arg(weighed).arg(texts.size())));
}

// The fonts above in rooms of a few widths, and in rooms of every width two whose glyphs stand
// out past their advances: DejaVu Sans Mono italic further than the text engine counts on
// before it measures a glyph's own ("W" by 2 px, the engine's least by 1.7), so that a word
// ending in such a glyph near the room's edge breaks by the engine's rule; and Carlito bold
// italic, whose "ff" ends a word in a glyph that stands out further than any letter's. Then
// faces the engine draws bolder or slanted than they are, as it draws a family without a bold or
// italic face of its own (DejaVu Sans Mono's italic on a machine without DejaVu's oblique faces):
// the slanted glyphs stand out far further than the font says any glyph does, and a bolder
// ligature's glyph further than its face's; and fonts without Latin letters, which another font
// draws in a line of its own height, in texts of the figures and signs they draw themselves
// (Lohit Gujarati, and OpenSymbol where the machine has it).
void TestCharWidths::wrappedLinesAreTheLaidOutLines_data()
{
    addFontColumns();
    QTest::addColumn<bool>("everyRoom");
    QTest::addColumn<bool>("figures");
    for (const FontRow &f : fontRows)
        QTest::newRow(f.name) << QString::fromLatin1(f.family) << f.points << f.bold << false << QString() << false << false;
    QTest::newRow("DejaVu Sans Mono 9 italic") << QStringLiteral("DejaVu Sans Mono") << 9.0 << false << true << QString() << true << false;
    QTest::newRow("Carlito 9 bold italic") << QStringLiteral("Carlito") << 9.0 << true << true << QString() << true << false;
    QTest::newRow("DejaVu Sans Mono 9 drawn slanted") << QStringLiteral("DejaVu Sans Mono") << 9.0 << false << true << QStringLiteral("Book") << true << false;
    QTest::newRow("Carlito 9 drawn bold and slanted") << QStringLiteral("Carlito") << 9.0 << true << true << QStringLiteral("Regular") << true << false;
    QTest::newRow("DejaVu Sans 9 drawn bold") << QStringLiteral("DejaVu Sans") << 9.0 << true << false << QStringLiteral("Book") << true << false;
    QTest::newRow("Lohit Gujarati 9.75, figures") << QStringLiteral("Lohit Gujarati") << 9.75 << false << false << QString() << false << true;
    QTest::newRow("OpenSymbol 12, figures") << QStringLiteral("OpenSymbol") << 12.0 << false << false << QString() << false << true;
}

// Wrapped at word boundaries in rooms of many widths, a text takes the lines (and so the height)
// the text engine lays it out in, wherever the widths tell them; they tell most.
void TestCharWidths::wrappedLinesAreTheLaidOutLines()
{
    QFETCH(QString, style);
    QFETCH(bool, everyRoom);
    QFETCH(bool, figures);
    const QFont font = fetchedFont();
    if (font.family() == QLatin1String("OpenSymbol") && QFontInfo(font).family() != font.family())
        QSKIP("OpenSymbol is not on this machine");
    QCOMPARE(QFontInfo(font).family(), font.family());
    // The face named is the one drawn: the engine draws it bolder or slanted.
    if (!style.isEmpty())
        QCOMPARE(QRawFont::fromFont(font).styleName(), style);
    // A font of figures and signs draws no Latin letter itself.
    if (figures)
        QVERIFY(!QRawFont::fromFont(font).supportsCharacter(QLatin1Char('x')));
    QeCharWidths chars(font);
    const QFontMetrics fm(font);
    const QStringList texts = figures ? figureTexts(600, 11) : ledgerTexts(everyRoom ? 100 : 600, 11);
    QList<int> rooms{57, 77, 113, 201, 347};
    if (everyRoom) {
        rooms.clear();
        for (int room = 60; room <= 180; ++room)
            rooms << room;
    }
    int told = 0, asked = 0;
    for (const int room : rooms) {
        for (const QString &text : texts) {
            ++asked;
            bool tells = false;
            const QString wrong = linesAsLaidOut(chars, fm, text, room, &tells);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
            told += tells;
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
