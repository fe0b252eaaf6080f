// Text, money, date and key helpers shared by every window.
#include "core/basQeGlobal.h"
#include "platform/QeText.h"
#include "platform/VB.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QtTest>

#include <unicode/ubrk.h>

#include <memory>

using namespace basQeGlobal;

// Checks the basQeGlobal helpers and the QeText cutting helpers with a QtTest suite. Most helpers
// have a data slot that lists rows and a test slot that fetches one row, calls the helper once and
// compares. cleanText also checks rules that must hold for every output: apostrophes come in
// pairs, there is no NUL, and the text survives a UTF-8 round trip. cutsNeverSplitACharacter
// drives QeText::LeftWhole and GetCleanText with seeded random texts and compares each cut with
// the grapheme boundaries ICU reports, so its expectations do not rest on hand-written rows.
class TestBasQeGlobal : public QObject {
    Q_OBJECT
private slots:
    void cleanText_data();
    void cleanText();
    void cutsNeverSplitACharacter();
    void formatMoney_data();
    void formatMoney();
    void dateTexts();
    void finYear_data();
    void finYear();
    void textBetween_data();
    void textBetween();
    void email_data();
    void email();
    void mobile_data();
    void mobile();
    void keyFilters();
    void nullToText();
};

void TestBasQeGlobal::cleanText_data()
{
    // Columns are the raw text, the length limit passed to GetCleanText and the expected result;
    // rows with a limit of 0 expect no cut.
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("output");
    // Apostrophes are doubled and outer blanks trimmed before any cut, so limits count the text as
    // it will be stored.
    QTest::newRow("apostrophe doubled, blanks trimmed") << "  O'Neil  " << 0 << "O''Neil";
    QTest::newRow("percent kept") << "50% off" << 0 << "50% off";
    QTest::newRow("line breaks removed") << "line1\r\nline2" << 0 << "line1line2";
    // The line break still ends the text when trimming runs, so only the leading blank goes;
    // removing "\r\n" afterwards leaves the blank that stood before it, giving "x ".
    QTest::newRow("trim runs before line breaks go") << " x \r\n" << 0 << "x ";
    QTest::newRow("leading tab removed") << "\tx" << 0 << "x";
    QTest::newRow("cut") << "abcdefg" << 5 << "abcde";
    // "ab'cd" becomes "ab''cd" (6 units) before the cut, so a limit of 5 keeps "ab''c".
    QTest::newRow("cut counts the doubled apostrophe") << "ab'cd" << 5 << "ab''c";
    // "abc'd" becomes "abc''d"; 4 units would end on the first apostrophe of the pair, so the
    // whole pair goes and "abc" is left.
    QTest::newRow("cut between a doubled pair drops the half") << "abc'd" << 4 << "abc";
    // "a''b" becomes "a''''b"; a limit of 5 keeps both pairs, while 4 would split the second pair
    // and falls back to "a''".
    QTest::newRow("cut after two pairs is whole") << "a''b" << 5 << "a''''";
    QTest::newRow("cut inside the second pair") << "a''b" << 4 << "a''";
    // Three apostrophes double to six; a limit of 3 ends inside the second pair, so one pair is
    // left.
    QTest::newRow("only apostrophes") << "'''" << 3 << "''";
    QTest::newRow("empty") << "" << 0 << "";
    QTest::newRow("non-ASCII kept") << " Ganesh & Sons – ₹ " << 0 << "Ganesh & Sons – ₹";

    // Texts that would reach SQL broken, or be stored other than typed.
    const QString smile = QString::fromUcs4(U"\U0001F600");
    const QChar bom(0xFEFF);
    QTest::newRow("NUL removed") << QStringLiteral("Tea") + QChar(0) + QStringLiteral("Leaf") << 0 << "TeaLeaf";
    QTest::newRow("only NULs") << QString(3, QChar(0)) << 0 << "";
    // NUL characters go before the cut, so "ab", NUL, "cde" with a limit of 4 keeps four visible
    // letters.
    QTest::newRow("NUL does not count for the cut") << QStringLiteral("ab") + QChar(0) + QStringLiteral("cde") << 4 << "abcd";
    // A leading U+FEFF is neither trimmed nor stripped as a byte-order mark; it stays part of the
    // text.
    QTest::newRow("leading U+FEFF kept") << QString(bom) + QStringLiteral("Tea") << 0 << QString(bom) + QStringLiteral("Tea");
    QTest::newRow("emoji kept") << QStringLiteral("Chai ") + smile << 0 << QStringLiteral("Chai ") + smile;
    // The smiley takes two UTF-16 units; "abcd" plus it is 6 units, a limit of 5 ends inside it,
    // so it goes whole.
    QTest::newRow("cut inside an emoji drops it whole") << QStringLiteral("abcd") + smile << 5 << "abcd";
    QTest::newRow("cut after an emoji keeps it") << QStringLiteral("abc") + smile + QStringLiteral("d") << 5 << QStringLiteral("abc") + smile;
    // "a'b" doubles to "a''b" (4 units) and the smiley would need units 5 and 6, so a limit of 5
    // drops it.
    QTest::newRow("cut inside an emoji after a pair") << QStringLiteral("a'b") + smile << 5 << "a''b";
    QTest::newRow("cut inside an emoji after a whole pair") << QStringLiteral("ab'") + smile << 5 << "ab''";
    // Cuts fall between characters as a reader sees them, never inside a letter with its marks,
    // an emoji sequence or a flag; lengths still count UTF-16 units.
    const QString flag = QString::fromUcs4(U"\U0001F1EE\U0001F1F3");
    const QString namaste = QStringLiteral("नमस्ते");             // न म स्ते
    const QString odia = QStringLiteral("ଓଡ଼ିଆ");                  // ଓ ଡ଼ି ଆ
    const QString thumb = QString::fromUcs4(U"\U0001F44D\U0001F3FD");
    const QString family = QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString acute = QStringLiteral("e\u0301");
    // The flag is two regional indicators of two units each, units 49 to 52 after 48 letters;
    // limits of 50 and 51 both end inside it, so only the letters remain.
    QTest::newRow("flag cut at its second half") << QString(48, QLatin1Char('f')) + flag << 50 << QString(48, QLatin1Char('f'));
    QTest::newRow("flag cut between its indicators") << QString(48, QLatin1Char('f')) + flag << 51 << QString(48, QLatin1Char('f'));
    QTest::newRow("flag that fits kept") << QString(48, QLatin1Char('f')) + flag + QStringLiteral("g") << 52 << QString(48, QLatin1Char('f')) + flag;
    // Expected results come from left(), so they count UTF-16 units: the six-unit Devanagari word
    // keeps only its first two letters until the limit reaches 6.
    QTest::newRow("Devanagari conjunct cut") << namaste << 4 << namaste.left(2);
    QTest::newRow("Devanagari cut before its vowel sign") << namaste << 5 << namaste.left(2);
    QTest::newRow("Devanagari whole") << namaste + QStringLiteral("x") << 6 << namaste;
    // The Odia word is five units in clusters of one, three and one units, so limits 2 and 3 keep
    // only the first letter and 4 keeps two clusters.
    QTest::newRow("Odia letter cut from its nukta") << odia << 2 << odia.left(1);
    QTest::newRow("Odia letter cut from its vowel sign") << odia << 3 << odia.left(1);
    QTest::newRow("Odia whole clusters kept") << odia << 4 << odia.left(4);
    QTest::newRow("letter cut from its combining acute") << QStringLiteral("Caf") + acute << 4 << "Caf";
    QTest::newRow("emoji cut from its skin tone") << QStringLiteral("ok") + thumb << 4 << "ok";
    QTest::newRow("emoji cut inside its skin tone") << QStringLiteral("ok") + thumb << 5 << "ok";
    // The family is three two-unit emoji joined by two U+200D, eight units in all; after one
    // leading letter it is kept only from a limit of 9.
    QTest::newRow("family cut after a joiner") << QStringLiteral("a") + family << 4 << "a";
    QTest::newRow("family cut before its last member") << QStringLiteral("a") + family << 7 << "a";
    QTest::newRow("family kept whole") << QStringLiteral("a") + family << 9 << QStringLiteral("a") + family;
    QTest::newRow("letter cut from its mark, doubled apostrophe kept") << QStringLiteral("ab'") + acute << 5 << "ab''";
    // After doubling, the mark follows the second apostrophe and forms one cluster with it;
    // cutting before the mark would leave a lone apostrophe, so both halves go.
    QTest::newRow("mark on an apostrophe: no lone half left") << QStringLiteral("ab'\u0301") << 4 << "ab";
    QTest::newRow("pair before a flag cut") << QStringLiteral("a'") + flag << 5 << "a''";
    // The same next to any script: what stands before an emoji, a flag or a mark does not move
    // the boundaries around it.
    const QString tamil = QStringLiteral("தமிழ்");                 // த மி ழ்
    const QString thai = QStringLiteral("ไทย");
    const QString bangla = QStringLiteral("বাংলা");                 // বাং লা
    const QString heart = QString::fromUcs4(U"\u2764\uFE0F");
    // The Devanagari word is four units and the blank makes five; a limit of 6 ends inside the
    // two-unit emoji, so the result stops at the blank.
    QTest::newRow("emoji after Devanagari and a blank") << QString::fromUcs4(U"श्री \U0001F64Fगणेश ट्रेडर्स") << 6
                                                        << QStringLiteral("श्री ");
    QTest::newRow("flag after Tamil cut between its indicators") << tamil + flag << 7 << tamil;
    QTest::newRow("flag after Tamil cut inside its second indicator") << tamil + flag << 8 << tamil;
    // The Thai word is three units and the flag needs four more, so a limit of 5 ends inside the
    // flag.
    QTest::newRow("flag after Thai") << thai + QString::fromUcs4(U"\U0001F1F9\U0001F1ED") << 5 << thai;
    QTest::newRow("flag after Bengali") << bangla + QString::fromUcs4(U"\U0001F1E7\U0001F1E9") << 7 << bangla;
    QTest::newRow("second flag after Bengali") << bangla + flag + flag << 11 << bangla + flag;
    QTest::newRow("skin tone after Devanagari") << namaste + thumb << 8 << namaste;
    QTest::newRow("skin tone after Thai cut inside the tone") << thai + thumb << 6 << thai;
    QTest::newRow("family after Bengali cut after a joiner") << bangla + family << 8 << bangla;
    QTest::newRow("family after Tamil cut before its last member") << tamil + family << 11 << tamil;
    QTest::newRow("family after Thai kept whole") << thai + family + QStringLiteral("x") << 11 << thai + family;
    QTest::newRow("heart after Tamil cut from its variation selector") << tamil + heart << 6 << tamil;
    QTest::newRow("heart after Devanagari kept whole") << namaste + heart + QStringLiteral("x") << 8
                                                       << namaste + heart;
    // The Thai letter and both marks above it form one three-unit cluster, so a limit of 2 leaves
    // nothing.
    QTest::newRow("mark after Thai kept with its letter") << QStringLiteral("ที่") << 2 << "";
    // Lone surrogate halves are dropped even with no limit, since UTF-8 cannot encode them.
    QTest::newRow("lone high half dropped") << QStringLiteral("ab") + QChar(0xD83D) + QStringLiteral("c") << 0 << "abc";
    QTest::newRow("lone low half dropped") << QStringLiteral("ab") + QChar(0xDE00) << 0 << "ab";
}

void TestBasQeGlobal::cleanText()
{
    QFETCH(QString, input);
    QFETCH(int, maxLength);
    QFETCH(QString, output);
    const QString got = GetCleanText(input, maxLength);
    QCOMPARE(got, output);
    // Never a lone apostrophe: the text sits safely between single quotes.
    QString rest = got;
    // With every doubled pair removed first, any apostrophe still present was unpaired.
    rest.remove(QStringLiteral("''"));
    QVERIFY2(!rest.contains(QLatin1Char('\'')), qPrintable(got));
    // Nothing that ends the SQL text early or that UTF-8 cannot hold.
    QVERIFY(!got.contains(QChar(0)));
    // ConvertInitialBom keeps a leading U+FEFF in the decoded text instead of skipping it, so the
    // row that keeps one still compares equal.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    // A lone surrogate half would be replaced when encoded to UTF-8, so the decoded text would
    // differ from the output.
    QCOMPARE(utf8.decode(got.toUtf8()), got);
}

namespace {

// Every grapheme cluster boundary of a text as ICU's own C interface finds it.
QList<qsizetype> icuBoundaries(const QString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    // The unique_ptr closes the ICU iterator on every return path; text.utf16() is read in place
    // because QString holds the same 16-bit units ICU takes.
    std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> it(
        ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), &status),
        &ubrk_close);
    QList<qsizetype> out;
    // On failure the list stays empty, which the caller's QVERIFY reports instead of comparing
    // against no boundaries.
    if (U_FAILURE(status)) return out;
    // The walk starts at ubrk_first, which is 0, and ends at the text's length, so the list rises
    // from 0 to text.size().
    for (int32_t p = ubrk_first(it.get()); p != UBRK_DONE; p = ubrk_next(it.get())) out << p;
    return out;
}

// A text made of pieces of many scripts beside emoji, flags, skin tones, joined sequences,
// variation selectors and marks, now and then with a half of a surrogate pair.
QString mixedText(QRandomGenerator &rng)
{
    // Lone marks, joiners, a single regional indicator, a lone skin tone and each surrogate half
    // on its own are included, so joins between pieces make clusters that no single piece has.
    static const QStringList pieces = {
        QStringLiteral("श्री"), QStringLiteral("गणेश"), QStringLiteral("ट्रेडर्स"), QStringLiteral("தமிழ்"),
        QStringLiteral("க்ஷ"), QStringLiteral("ไทย"), QStringLiteral("ที่"), QStringLiteral("বাংলা"),
        QStringLiteral("ক্ষত্রিয়"), QStringLiteral("ଓଡ଼ିଆ"), QStringLiteral("Caf") + QString(QChar(0x0301)),
        QStringLiteral("ok"), QStringLiteral(" "), QStringLiteral("'"),
        QString::fromUcs4(U"\U0001F64F"), QString::fromUcs4(U"\U0001F1EE\U0001F1F3"),
        QString::fromUcs4(U"\U0001F1E7"), QString::fromUcs4(U"\U0001F44D\U0001F3FD"),
        QString::fromUcs4(U"\U0001F3FF"), QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467"),
        QString::fromUcs4(U"\u200D"), QString::fromUcs4(U"\u2764\uFE0F"), QString::fromUcs4(U"\uFE0F"),
        QString(QChar(0x0301)), QString(QChar(0x094D)), QString(QChar(0xD83D)), QString(QChar(0xDE00)),
    };
    QString text;
    // The upper end of bounded is excluded, so each text has 1 to 9 pieces, and since every piece
    // is non-empty the text is never empty.
    const int count = rng.bounded(1, 10);
    for (int i = 0; i < count; ++i) text += pieces[rng.bounded(int(pieces.size()))];
    return text;
}

} // namespace

void TestBasQeGlobal::cutsNeverSplitACharacter()
{
    // Every cut of thousands of mixed texts is the longest start that ends on a cluster
    // boundary: never inside a pair, a flag, an emoji sequence, or before a mark, joiner,
    // variation selector or skin tone, whatever script stands before.
    QRandomGenerator rng(20261213);
    int cuts = 0;
    for (int n = 0; n < 3000; ++n) {
        const QString text = mixedText(rng);
        const QList<qsizetype> bounds = icuBoundaries(text);
        QVERIFY(!bounds.isEmpty());
        // max takes every length from 0 to the whole text, both ends included.
        for (qsizetype max = 0; max <= text.size(); ++max) {
            const QString cut = QeText::LeftWhole(text, max);
            // Boundaries rise from 0, so the last one not above max wins; for example, boundaries
            // 0, 2 and 6 with max 5 give 2.
            qsizetype best = 0;
            for (const qsizetype b : bounds)
                if (b <= max) best = b;
            // The failing text is percent-encoded from UTF-8 so that marks and joiners show in the
            // message.
            const QByteArray what = text.toUtf8().toPercentEncoding() + " at " + QByteArray::number(max);
            QVERIFY2(text.startsWith(cut), what.constData());
            QVERIFY2(cut.size() == best, what.constData());
            // A cut never creates a lone surrogate half; it may hold one only when the source text
            // already had one.
            QVERIFY2(!QeText::HasLoneSurrogate(cut) || QeText::HasLoneSurrogate(text), what.constData());
            ++cuts;
        }
        // A cut never leaves half of a pair that was whole.
        const QString cleaned = GetCleanText(text, int(rng.bounded(1, int(text.size()) + 1)));
        QVERIFY2(!QeText::HasLoneSurrogate(cleaned), qPrintable(cleaned));
        if (!text.isEmpty())
            QCOMPARE(QeText::FirstWholeLength(text), bounds.size() > 1 ? bounds[1] : text.size());
    }
    // Each text adds its length plus one cuts, so this confirms the loops covered many positions.
    QVERIFY(cuts > 30000);
}

void TestBasQeGlobal::formatMoney_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("zeroAsEmpty");
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<QString>("text");
    // zeroAsEmpty turns only a zero amount into an empty text; grouped separates whole digits with
    // commas.
    QTest::newRow("zero empty") << "0" << true << false << "";
    QTest::newRow("zero shown") << "0" << false << false << "0.00";
    QTest::newRow("plain") << "1234.5" << true << false << "1234.50";
    // Amounts below one are shown without a leading zero.
    QTest::newRow("under one") << "0.5" << true << false << ".50";
    QTest::newRow("negative") << "-3" << true << false << "-3.00";
    QTest::newRow("half away from zero") << "2.125" << true << false << "2.13";
    // Rounding is half away from zero at two places for negatives too, so -0.005 becomes -.01.
    QTest::newRow("negative half away") << "-0.005" << true << false << "-.01";
    // A comma follows the last three whole digits and then every two more: 1234567 becomes
    // 12,34,567.
    QTest::newRow("grouped lakh") << "1234567.5" << true << true << "12,34,567.50";
    QTest::newRow("grouped thousand") << "1000" << true << true << "1,000.00";
    QTest::newRow("grouped zero shown") << "0" << false << true << "0.00";
}

void TestBasQeGlobal::formatMoney()
{
    QFETCH(QString, amount);
    QFETCH(bool, zeroAsEmpty);
    QFETCH(bool, grouped);
    QFETCH(QString, text);
    const QString got = FormatMoney(Currency::fromText(amount), zeroAsEmpty, grouped);
    QCOMPARE(got, text);
    // Only ungrouped, non-empty texts are read back, including forms like ".50" that have no
    // leading zero.
    if (!grouped && !got.isEmpty()) {
        // The invoice form reads these texts back as numbers.
        QCOMPARE(vb::ValCur(got), Currency::fromText(amount).roundHalfAwayFromZero(2));
    }
}

void TestBasQeGlobal::dateTexts()
{
    const QDateTime d = vb::MakeDateTime(2024, 3, 5, 9, 7, 0);
    // Day comes before month; the second argument switches the separator from '/' to '-', and in
    // FormatDateTimeText it also puts '-' between hours and minutes.
    QCOMPARE(FormatDate(d), QStringLiteral("05/03/2024"));
    QCOMPARE(FormatDate(d, true), QStringLiteral("05-03-2024"));
    QCOMPARE(FormatDateTimeText(d), QStringLiteral("05-03-2024 09:07"));
    QCOMPARE(FormatDateTimeText(d, true), QStringLiteral("05-03-2024 09-07"));
    // With '-' the month is a three-letter name, while '.', '/' and any other separator give it as
    // two digits; true drops the year.
    QCOMPARE(FormatDateWithSeparator(d, true, QStringLiteral("-")), QStringLiteral("05-Mar"));
    QCOMPARE(FormatDateWithSeparator(d, false, QStringLiteral("-")), QStringLiteral("05-Mar-2024"));
    QCOMPARE(FormatDateWithSeparator(d, true, QStringLiteral(".")), QStringLiteral("05.03"));
    QCOMPARE(FormatDateWithSeparator(d, false, QStringLiteral("/")), QStringLiteral("05/03/2024"));
    QCOMPARE(FormatDateWithSeparator(d, false, QStringLiteral("m")), QStringLiteral("05m03m2024"));
    // These checks read today's date, so they hold in any running year: the start is 1 April at
    // midnight, not after today and less than a year before it.
    const QDateTime start = GetFinYearStart();
    const QDate today = QDate::currentDate();
    QCOMPARE(start.date().month(), 4);
    QCOMPARE(start.date().day(), 1);
    QVERIFY(start.date() <= today && start.date().addYears(1) > today);
    QCOMPARE(start.time(), QTime(0, 0));
}

void TestBasQeGlobal::finYear_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<bool>("shortForm");
    QTest::addColumn<QString>("label");
    // A financial year runs from April through March, so January to March dates carry the label of
    // the year that began the April before.
    QTest::newRow("31 March") << vb::MakeDate(2024, 3, 31) << true << "23-24";
    QTest::newRow("1 April") << vb::MakeDate(2024, 4, 1) << true << "24-25";
    // Short labels write each year modulo 100 without leading zeros, giving "9-10"; the long form
    // keeps the full starting year but still shortens the end, giving "2000-1".
    QTest::newRow("no leading zeros") << vb::MakeDate(2009, 5, 15) << true << "9-10";
    QTest::newRow("1 January") << vb::MakeDate(2025, 1, 1) << true << "24-25";
    QTest::newRow("31 December") << vb::MakeDate(2024, 12, 31) << true << "24-25";
    QTest::newRow("long") << vb::MakeDate(2023, 4, 1) << false << "2023-24";
    QTest::newRow("long 2000") << vb::MakeDate(2000, 4, 1) << false << "2000-1";
}

void TestBasQeGlobal::finYear()
{
    QFETCH(QDateTime, date);
    QFETCH(bool, shortForm);
    QFETCH(QString, label);
    QCOMPARE(GetFinYearLabel(date, shortForm), label);
}

void TestBasQeGlobal::textBetween_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("middle") << "xx<R>abc</R>yy" << "abc";
    // The first start marker is found, then the first end marker after it; an end marker before
    // the start is ignored.
    QTest::newRow("first end after start") << "</R><R>a</R>b</R>" << "a";
    // A missing marker, or one that differs only in case, gives an empty result.
    QTest::newRow("end missing") << "<R>abc" << "";
    QTest::newRow("start missing") << "abc</R>" << "";
    QTest::newRow("empty between") << "<R></R>" << "";
    QTest::newRow("case matters") << "<r>abc</R>" << "";
}

void TestBasQeGlobal::textBetween()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(GetTextBetween(text, QStringLiteral("<R>"), QStringLiteral("</R>")), result);
}

void TestBasQeGlobal::email_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // Accepted texts have one '@' with something before it, a dot somewhere, and a domain that
    // neither starts nor ends with a dot; letters, digits, '.', '_' and '-' pass, while a blank,
    // '+' or an accented letter fails, and the text is not trimmed.
    QTest::newRow("short") << "a@b.c" << true;
    QTest::newRow("dot only before @") << "a.b@c" << true;
    QTest::newRow("usual") << "accounts_1@shree-traders.co.in" << true;
    QTest::newRow("no dot") << "a@b" << false;
    QTest::newRow("nothing before @") << "@b.c" << false;
    QTest::newRow("nothing after @") << "a.b@" << false;
    QTest::newRow("domain starts with dot") << "a@.bc" << false;
    QTest::newRow("domain ends with dot") << "a@bc." << false;
    QTest::newRow("two @") << "a@b@c.d" << false;
    QTest::newRow("blank") << "a b@c.d" << false;
    QTest::newRow("plus") << "a+b@c.d" << false;
    QTest::newRow("accented letter") << "é@c.d" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("trailing blank not trimmed") << "a@b.c " << false;
}

void TestBasQeGlobal::email()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(IsValidEmail(text), valid);
}

void TestBasQeGlobal::mobile_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // Surrounding blanks are trimmed first; exactly ten digits are needed, and a leading 7 or 9
    // passes while 5 fails.
    QTest::newRow("blanks around") << " 9876543210 " << true;
    QTest::newRow("starts with 7") << "7012345678" << true;
    QTest::newRow("starts with 5") << "5876543210" << false;
    QTest::newRow("nine digits") << "987654321" << false;
    QTest::newRow("letter inside") << "98765a3210" << false;
    QTest::newRow("empty") << "" << false;
}

void TestBasQeGlobal::mobile()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(IsValidMobile(text), valid);
}

void TestBasQeGlobal::keyFilters()
{
    // Each entry is a key code, whether a decimal point is allowed, and the expected result; '.'
    // passes only with the point flag, code 8 passes and code 13 fails.
    const struct { int key; bool point; bool expected; } numeric[] = {
        {'.', false, false}, {'.', true, true}, {'-', false, false}, {'5', false, true},
        {8, false, true}, {'a', true, false}, {13, true, false},
    };
    for (const auto &c : numeric) {
        QCOMPARE(IsNumericKey(c.key, c.point), c.expected);
    }
    // '-' is rejected by default and accepted when the third argument is true.
    QVERIFY(IsNumericKey('-', false, true));

    const struct { int key; bool expected; } alnum[] = {
        {'/', false}, {' ', true}, {'A', true}, {'z', true}, {'0', true}, {8, true}, {'-', false},
    };
    for (const auto &c : alnum) {
        // The key goes by reference: accepted keys come back unchanged and rejected ones are set
        // to 0, which the next check confirms.
        int k = c.key;
        QCOMPARE(IsAlphaNumericKey(k), c.expected);
        QCOMPARE(k, c.expected ? c.key : 0);
    }
}

void TestBasQeGlobal::nullToText()
{
    // A null variant gives a null string, strings come back trimmed, and numbers turn into their
    // plain text, 12.5 as "12.5".
    QCOMPARE(NullToText(QVariant()), QString());
    QCOMPARE(NullToText(QVariant(QStringLiteral("  abc "))), QStringLiteral("abc"));
    QCOMPARE(NullToText(QVariant(12)), QStringLiteral("12"));
    QCOMPARE(NullToText(QVariant(12.5)), QStringLiteral("12.5"));
}

// Builds main around a core application only, so no display is needed to run the suite.
QTEST_GUILESS_MAIN(TestBasQeGlobal)
#include "tst_basqeglobal.moc"
