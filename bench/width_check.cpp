// Checks the fonts' weights against the text engine, offscreen: random texts in eight fonts (the
// program's Carlito and the Liberation and DejaVu faces, plain and bold), rich in the letters
// fonts join into ligatures ("ff", "fi", "ffi", "ft", "tt"), with figures, signs, a rupee sign some
// fonts take from another font, and letters of other Latin alphabets. For each font it prints how
// many texts were weighed, how many were laid out wider or narrower than they weighed, how many
// wrapped heights in rooms of several widths the widths told and how many of those were not the
// laid-out height, and how many texts said to plainly fit a room took more than one line of the
// font there. The exit status tells whether any weight, height or fit was wrong.
//
//   ornivex-widthcheck [texts per font]   (default 12,000)

#include "platform/QeCharWidths.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QRandomGenerator>

#include <cstdio>
#include <iterator>

namespace {

// A random text of one to eight words: words of a ledger and of letters fonts join, or random
// runs of letters, figures and signs.
QString randomText(QRandomGenerator &rng)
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

struct Tally {
    long texts = 0, weighed = 0, wider = 0, narrower = 0;
    long rooms = 0, told = 0, heightsWrong = 0, fitsWrong = 0;
    QString example;
    void wrong(const QString &what)
    {
        if (example.isEmpty())
            example = what;
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int perFont = argc > 1 ? std::max(1, atoi(argv[1])) : 12000;
    struct Font {
        const char *family;
        double points;
        bool bold;
    };
    const Font fonts[] = {{"Carlito", 11.25, false}, {"Carlito", 8.25, true},       {"Liberation Sans", 9.75, false},
                          {"Liberation Serif", 10.5, false}, {"Liberation Mono", 9, false}, {"DejaVu Sans", 9, false},
                          {"DejaVu Serif", 8, true},   {"DejaVu Sans Mono", 9, false}};
    Tally all;
    bool missing = false;
    for (const Font &f : fonts) {
        QFont font(QString::fromLatin1(f.family));
        font.setPointSizeF(f.points);
        font.setBold(f.bold);
        if (QFontInfo(font).family() != QString::fromLatin1(f.family)) {
            std::printf("%s: not on this machine\n", f.family);
            missing = true;
            continue;
        }
        QeCharWidths chars(font);
        const QFontMetrics fm(font);
        const int oneLine = fm.boundingRect(QRect(0, 0, 1000000, 1000000), Qt::TextWordWrap, QStringLiteral("x")).height();
        QRandomGenerator rng(1234);
        Tally t;
        for (int i = 0; i < perFont; ++i) {
            const QString text = randomText(rng);
            ++t.texts;
            const int most = chars.atMostPx(QStringView(text));
            if (most >= 0) {
                ++t.weighed;
                const int laidOut = fm.horizontalAdvance(text);
                if (laidOut != most) {
                    ++(laidOut > most ? t.wider : t.narrower);
                    t.wrong(QStringLiteral("\"%1\" weighs %2 px, laid out %3").arg(text).arg(most).arg(laidOut));
                }
            }
            for (const int room : {40, 77, 120, 200}) {
                ++t.rooms;
                const int laidOut = fm.boundingRect(QRect(0, 0, room, 1000000), Qt::TextWordWrap, text).height();
                const int height = chars.wrappedHeight(text, room);
                if (height >= 0) {
                    ++t.told;
                    if (height != laidOut) {
                        ++t.heightsWrong;
                        t.wrong(QStringLiteral("\"%1\" in %2 px: %3 px high, laid out %4").arg(text).arg(room).arg(height).arg(laidOut));
                    }
                }
                if (chars.plainlyFits(QStringView(text), room) && laidOut != oneLine) {
                    ++t.fitsWrong;
                    t.wrong(QStringLiteral("\"%1\" plainly fits %2 px, laid out %3 px high").arg(text).arg(room).arg(laidOut));
                }
            }
        }
        std::printf("%-17s %5.2f%s  weighed %ld of %ld, wider %ld, narrower %ld; heights told %ld of %ld, wrong %ld; "
                    "plain fits wrong %ld%s%s\n",
                    f.family, f.points, f.bold ? " bold" : "     ", t.weighed, t.texts, t.wider, t.narrower, t.told, t.rooms,
                    t.heightsWrong, t.fitsWrong, t.example.isEmpty() ? "" : "; e.g. ", qPrintable(t.example));
        all.texts += t.texts;
        all.weighed += t.weighed;
        all.wider += t.wider;
        all.narrower += t.narrower;
        all.rooms += t.rooms;
        all.told += t.told;
        all.heightsWrong += t.heightsWrong;
        all.fitsWrong += t.fitsWrong;
    }
    std::printf("all fonts: weighed %ld of %ld texts, laid out wider %ld, narrower %ld; wrapped heights told %ld of %ld, "
                "wrong %ld; plain fits wrong %ld\n",
                all.weighed, all.texts, all.wider, all.narrower, all.told, all.rooms, all.heightsWrong, all.fitsWrong);
    return missing || all.wider || all.narrower || all.heightsWrong || all.fitsWrong ? 1 : 0;
}
