// Checks the fonts' weights against the text engine, offscreen: random texts in ten fonts (the
// program's Carlito, the Liberation and DejaVu faces, plain and bold, and Lohit Devanagari and
// Lohit Gujarati, which draw Indian letters), of two kinds. Latin texts are rich in the letters
// fonts join into ligatures ("ff", "fi", "ffi", "ft", "tt"), with figures, signs, a rupee sign
// some fonts take from another font, and letters of other Latin alphabets. Mixed texts put Greek,
// Cyrillic and Indian words beside Latin words, figures and signs, across a space or none (the
// text engine shapes each script apart; a Latin font takes the Indian letters from a Lohit font).
// For each font and kind it prints how many texts were weighed, how many were laid out wider or
// narrower than they weighed, how many wrapped heights in rooms of several widths the widths told
// and how many of those were not the laid-out height, and how many texts said to plainly fit a
// room took more than their one line there. The exit status tells whether any weight, height or
// fit was wrong, or a font was missing.
//
//   ornivex-widthcheck [texts per font and kind] [--installed]
//
// The default is 12,000 texts; --installed checks every font family on the machine instead, plain,
// bold, italic and bold italic (a style the family lacks is drawn bolder or slanted by the engine).

#include "platform/QeCharWidths.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRandomGenerator>

#include <cstdio>
#include <iterator>

namespace {

// A random text of one to eight words: words of a ledger and of letters fonts join, or random
// runs of letters, figures and signs.
QString latinText(QRandomGenerator &rng)
{
    static const char *const words[] = {
        "efficient", "office", "affirm", "effluent", "final", "profit", "staff", "offline", "fifty", "flag",
        "shuffle", "difficult", "suffix", "coffee", "Toffee", "traffic", "Shree", "Ganesh", "Traders", "freight",
        "paid", "by", "us", "lot", "4411", "Being", "goods", "sold", "vide", "bill", "SL/00123", "(j)", "f)",
        "7/1", "1,23,456.00", "well-known", "and/or", "Rs.", "AVAWAY", "Toyota", "Caf\u00e9", "\u20b9",
        "M\u00fcller", "&", "#12", "e-mail:", "a@b.in", "tt", "ft", "fj", "Th", "st", "fb", "fh", "fk", "ffb",
        "fft", "Qu", "www", "fi", "fl", "ff",
    };
    static const QString letters =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,;:-/()&'\"!?*fffiiilllttt");
    QString t;
    const int n = 1 + int(rng.bounded(8));
    for (int w = 0; w < n; ++w) {
        if (w)
            t += QLatin1Char(' ');
        if (rng.bounded(3) == 0) {
            const int len = 1 + int(rng.bounded(9));
            for (int i = 0; i < len; ++i)
                t += letters[int(rng.bounded(int(letters.size())))];
        } else {
            t += QString::fromUtf8(words[rng.bounded(int(std::size(words)))]);
        }
    }
    return t;
}

// A random text of one to eight words, about half of them Greek, Cyrillic or Indian, the rest
// Latin words, figures and signs, most kerned with their neighbours in a run of one script;
// words stand apart by a space, or by nothing.
QString mixedText(QRandomGenerator &rng)
{
    static const char *const others[] = {
        "\u0394", "\u03a9\u03bc\u03ad\u03b3\u03b1", "\u0391\u0398\u0397\u039d\u0391", "(\u0394)", "\u0393.", "\u039b",
        "\u0391\u03a5\u03a4\u039f", "\u041c\u043e\u0441\u043a\u0432\u0430", "\u0422\u0410\u0422\u042c\u042f\u041d\u0410",
        "\u0416", "\u00ab\u041f\u0440\u0438\u0432\u0435\u0442\u00bb", "\u0413.", "\u0423",
        "\u0928\u092e\u0938\u094d\u0924\u0947", "\u0936\u094d\u0930\u0940", "\u0915\u0902\u092a\u0928\u0940",
        "\u0997\u0941\u099c\u09b0\u09be\u099f\u09c0", "\u0a97\u0ac1\u0a9c\u0ab0\u0abe\u0aa4\u0ac0",
        "\u0a2a\u0a70\u0a1c\u0a3e\u0a2c\u0a40", "\u09ac\u09be\u0982\u09b2\u09be", "\u0ba4\u0bae\u0bbf\u0bb4\u0bcd",
        "\u0c24\u0c46\u0c32\u0c41\u0c17\u0c41", "\u0c95\u0ca8\u0ccd\u0ca8\u0ca1", "\u0d2e\u0d32\u0d2f\u0d3e\u0d33\u0d02",
        "\u0b13\u0b21\u0b3c\u0b3f\u0b06",
    };
    static const char *const latin[] = {
        "P.", "l\u2019", "V\u2019", "\u201cA\u201d", "Y.", "T,", "AVAWAY", "Toyota", "office", "fifty", "1,23,456.00",
        "Rs.", "\u20b9", "\u2018", "\u2019", "-", "/", "(", ")", "\u00ab", "\u00bb", "L", "Y", "7", "W.", "F.", "\"",
        "M\u00fcller", "Caf\u00e9",
    };
    QString t;
    const int n = 1 + int(rng.bounded(8));
    for (int w = 0; w < n; ++w) {
        if (w && rng.bounded(4) != 0)
            t += QLatin1Char(' ');
        if (rng.bounded(2) == 0)
            t += QString::fromUtf8(others[rng.bounded(int(std::size(others)))]);
        else
            t += QString::fromUtf8(latin[rng.bounded(int(std::size(latin)))]);
    }
    return t;
}

struct Tally {
    long texts = 0, weighed = 0, wider = 0, narrower = 0;
    long rooms = 0, told = 0, heightsWrong = 0, fitsWrong = 0;
    QString example;
    void wrong(const QString &what)
    {
        if (example.isEmpty())
            example = what;
    }
    bool anyWrong() const { return wider || narrower || heightsWrong || fitsWrong; }
    void add(const Tally &t)
    {
        texts += t.texts;
        weighed += t.weighed;
        wider += t.wider;
        narrower += t.narrower;
        rooms += t.rooms;
        told += t.told;
        heightsWrong += t.heightsWrong;
        fitsWrong += t.fitsWrong;
    }
    void print(const char *label) const
    {
        std::printf("%s weighed %ld of %ld, wider %ld, narrower %ld; heights told %ld of %ld, wrong %ld; "
                    "plain fits wrong %ld%s%s\n",
                    label, weighed, texts, wider, narrower, told, rooms, heightsWrong, fitsWrong,
                    example.isEmpty() ? "" : "; e.g. ", qPrintable(example));
    }
};

// `count` texts of one kind weighed, wrapped and fitted in the font, against the text engine.
Tally check(const QFont &font, int count, QString (*text)(QRandomGenerator &))
{
    QeCharWidths chars(font);
    const QFontMetrics fm(font);
    QRandomGenerator rng(1234);
    Tally t;
    for (int i = 0; i < count; ++i) {
        const QString s = text(rng);
        ++t.texts;
        const int most = chars.atMostPx(QStringView(s));
        if (most >= 0) {
            ++t.weighed;
            const int laidOut = fm.horizontalAdvance(s);
            if (laidOut != most) {
                ++(laidOut > most ? t.wider : t.narrower);
                t.wrong(QStringLiteral("\"%1\" weighs %2 px, laid out %3").arg(s).arg(most).arg(laidOut));
            }
        }
        // The text on one line, as high as the fonts of its glyphs make it.
        const int oneLine = fm.boundingRect(QRect(0, 0, 1000000, 1000000), Qt::TextWordWrap, s).height();
        for (const int room : {40, 77, 120, 200}) {
            ++t.rooms;
            const int laidOut = fm.boundingRect(QRect(0, 0, room, 1000000), Qt::TextWordWrap, s).height();
            const int height = chars.wrappedHeight(s, room);
            if (height >= 0) {
                ++t.told;
                if (height != laidOut) {
                    ++t.heightsWrong;
                    t.wrong(QStringLiteral("\"%1\" in %2 px: %3 px high, laid out %4").arg(s).arg(room).arg(height).arg(laidOut));
                }
            }
            if (chars.plainlyFits(QStringView(s), room) && laidOut != oneLine) {
                ++t.fitsWrong;
                t.wrong(QStringLiteral("\"%1\" plainly fits %2 px, laid out %3 px high").arg(s).arg(room).arg(laidOut));
            }
        }
    }
    return t;
}

// Qt's own word, for every font and script, that a font has no tables for a script it lacks is
// left out of the figures.
QtMessageHandler otherMessages = nullptr;
void quietAboutScripts(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!message.contains(QLatin1String("OpenType support missing")))
        otherMessages(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    otherMessages = qInstallMessageHandler(quietAboutScripts);
    QStringList args = app.arguments();
    const bool installed = args.removeAll(QStringLiteral("--installed")) > 0;
    const int perFont = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 12000;
    struct Font {
        QString family;
        double points;
        bool bold;
        bool italic;
    };
    QList<Font> fonts;
    if (installed) {
        for (const QString &family : QFontDatabase::families())
            for (int style = 0; style < 4; ++style)
                fonts.append({family, 9.75, (style & 1) != 0, (style & 2) != 0});
    } else {
        fonts = {{QStringLiteral("Carlito"), 11.25, false, false},          {QStringLiteral("Carlito"), 8.25, true, false},
                 {QStringLiteral("Liberation Sans"), 9.75, false, false},  {QStringLiteral("Liberation Serif"), 10.5, false, false},
                 {QStringLiteral("Liberation Mono"), 9, false, false},     {QStringLiteral("DejaVu Sans"), 9, false, false},
                 {QStringLiteral("DejaVu Serif"), 8, true, false},         {QStringLiteral("DejaVu Sans Mono"), 9, false, false},
                 {QStringLiteral("Lohit Devanagari"), 10.5, false, false}, {QStringLiteral("Lohit Gujarati"), 9.75, false, false}};
    }
    Tally latin, mixed;
    bool missing = false;
    for (const Font &f : fonts) {
        QFont font(f.family);
        font.setPointSizeF(f.points);
        font.setBold(f.bold);
        font.setItalic(f.italic);
        if (!installed && QFontInfo(font).family() != f.family) {
            std::printf("%s: not on this machine\n", qPrintable(f.family));
            missing = true;
            continue;
        }
        const Tally l = check(font, perFont, latinText);
        const Tally m = check(font, perFont, mixedText);
        const QByteArray name = QStringLiteral("%1 %2%3%4").arg(f.family, -17).arg(f.points, 5, 'f', 2)
                                    .arg(QLatin1String(f.bold ? " bold" : "")).arg(QLatin1String(f.italic ? " italic" : ""))
                                    .toUtf8();
        // Over every installed font, only the fonts something was wrong in.
        if (!installed || l.anyWrong())
            l.print((name + "  latin:").constData());
        if (!installed || m.anyWrong())
            m.print((name + "  mixed:").constData());
        latin.add(l);
        mixed.add(m);
    }
    Tally all = latin;
    all.add(mixed);
    latin.print("all fonts, latin texts:");
    mixed.print("all fonts, mixed texts:");
    all.print("all fonts, all texts:  ");
    return missing || all.anyWrong() ? 1 : 0;
}
