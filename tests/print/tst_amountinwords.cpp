// Amounts in words (Indian and international grouping), in figures with sign styles, and the
// amount-text cleaning they rest on.
#include "print/basNumToWord.h"

#include "TestSupport.h"

#include <QtTest>

// Each *_data slot fills a table that QtTest feeds row by row to the slot of the same name without
// the suffix.
class TestAmountInWords : public QObject {
    Q_OBJECT
private slots:
    void words_data();
    void words();
    void wordsWithNames_data();
    void wordsWithNames();
    void figures_data();
    void figures();
    void cleanAmountText_data();
    void cleanAmountText();
    void currencyInput();
    void hundreds_data();
    void hundreds();
    void helpers();
};

void TestAmountInWords::words_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("indian");
    QTest::addColumn<QString>("expected");

    // Every spelled result starts with one blank (the empty unit name).
    QTest::newRow("lakh with paise") << "408517.26" << true
        << " Four Lakh Eight Thousand Five Hundred Seventeen and Twenty Six Only";
    QTest::newRow("one lakh") << "100000" << true << " One Lakh Only";
    QTest::newRow("thousands of crores") << "98765432101" << true
        << " Nine Thousand Eight Hundred Seventy Six Crore Fifty Four Lakh Thirty Two Thousand One Hundred One Only";
    QTest::newRow("one thousand crore") << "10000000000" << true << " One Thousand Crore Only";
    QTest::newRow("one crore") << "10000000" << true << " One Crore Only";
    QTest::newRow("crore and lakh") << "12500000" << true << " One Crore Twenty Five Lakh Only";
    QTest::newRow("million") << "2500000.50" << false << " Two Million Five Hundred Thousand and Fifty Only";
    QTest::newRow("billion") << "123456789012" << false
        << " One Hundred Twenty Three Billion Four Hundred Fifty Six Million Seven Hundred Eighty Nine Thousand Twelve Only";
    QTest::newRow("same amount, Indian") << "123456789012" << true
        << " Twelve Thousand Three Hundred Forty Five Crore Sixty Seven Lakh Eighty Nine Thousand Twelve Only";
    QTest::newRow("thousand") << "1000" << true << " One Thousand Only";
    QTest::newRow("hundred ten") << "110" << true << " One Hundred Ten Only";
    QTest::newRow("the spelled typo") << "19" << true << " Ninteen Only";
    QTest::newRow("no and inside a group") << "105" << false << " One Hundred Five Only";
    QTest::newRow("teens after hundred") << "215" << true << " Two Hundred Fifteen Only";
    // With no rupees, only " and" plus the paise words remain before " Only".
    QTest::newRow("paise only") << "0.50" << true << " and Fifty Only";
    QTest::newRow("one paisa") << "0.01" << true << " and One Only";
    // 0.005 rounds up to one paisa, while 0.004 in the last row rounds down to zero and yields
    // nothing.
    QTest::newRow("rounded up to a paisa") << "0.005" << true << " and One Only";
    QTest::newRow("rounded down") << "12.344" << true << " Twelve and Thirty Four Only";
    // 99.995 rounds to 100.00, so the paise are zero and no " and" part is written.
    QTest::newRow("rounding carries into rupees") << "99.995" << true << " One Hundred Only";
    QTest::newRow("negative spelled as its size") << "-1250.75" << true
        << " One Thousand Two Hundred Fifty and Seventy Five Only";
    QTest::newRow("bracketed negative") << "(2,750.50)" << true << " Two Thousand Seven Hundred Fifty and Fifty Only";
    QTest::newRow("grouped text") << "12,34,567.00" << true
        << " Twelve Lakh Thirty Four Thousand Five Hundred Sixty Seven Only";
    // Only the last twelve digits are kept: 9876543210987 is spelled as 876543210987, as
    // cleanAmountText shows for the same text.
    QTest::newRow("thirteen digits lose the first") << "9876543210987" << true
        << " Eighty Seven Thousand Six Hundred Fifty Four Crore Thirty Two Lakh Ten Thousand Nine Hundred Eighty Seven Only";
    // A zero amount gives an empty text rather than " Only".
    QTest::newRow("zero") << "0" << true << "";
    QTest::newRow("zero with decimals") << "0.00" << true << "";
    QTest::newRow("no digits") << "abc" << true << "";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("below half a paisa") << "0.004" << true << "";
}

void TestAmountInWords::words()
{
    QFETCH(QString, amount);
    QFETCH(bool, indian);
    QFETCH(QString, expected);
    // With the style empty and separators off, every row here comes back spelled out in words.
    QCOMPARE(basNumToWord::AmountInWords(amount, indian, QString(), QString(), QString(), false), expected);
}

void TestAmountInWords::wordsWithNames_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("expected");
    // The unit name takes the place of the leading blank and the paise name follows the paise
    // words; the style "  " still gives words.
    QTest::newRow("rupees and paise") << "1519.05" << "U One Thousand Five Hundred Ninteen and Five P Only";
    QTest::newRow("paise alone") << "0.50" << "U and Fifty P Only";
    QTest::newRow("whole rupees") << "20" << "U Twenty Only";
}

void TestAmountInWords::wordsWithNames()
{
    QFETCH(QString, amount);
    QFETCH(QString, expected);
    QCOMPARE(basNumToWord::AmountInWords(amount, true, QStringLiteral("U"), QStringLiteral("P"), QStringLiteral("  "), false),
             expected);
}

void TestAmountInWords::figures_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("indian");
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("separators");
    // The -1 rows call the six-argument form, so they show the default for blanking zero, which
    // the "zero blank by default" row pins as blank.
    QTest::addColumn<int>("blankZero");   // -1: argument left out
    QTest::addColumn<QString>("expected");

    QTest::newRow("indian groups") << "7654321.5" << true << "-" << true << -1 << "76,54,321.50";
    QTest::newRow("international groups") << "7654321.5" << false << "-" << true << -1 << "7,654,321.50";
    QTest::newRow("no separators") << "7654321.5" << true << "-" << false << -1 << "7654321.50";
    QTest::newRow("parentheses") << "-7654321.5" << true << "(" << true << -1 << "(76,54,321.50)";
    // Style "D" prefixes "Dr " to a negative amount and "Cr " to a positive one, as the next row
    // shows.
    QTest::newRow("debit mark") << "-7654321.5" << true << "D" << true << -1 << "Dr 76,54,321.50";
    QTest::newRow("credit mark") << "7654321.5" << true << "D" << true << -1 << "Cr 76,54,321.50";
    QTest::newRow("minus sign") << "-7654321.5" << true << "-" << true << -1 << "-76,54,321.50";
    // A style other than "-", "(" or "D" drops the sign altogether.
    QTest::newRow("other style leaves it unmarked") << "-7654321.5" << true << "x" << true << -1 << "76,54,321.50";
    QTest::newRow("below one") << "0.5" << true << "-" << true << -1 << "0.50";
    QTest::newRow("zero blank by default") << "0" << true << "-" << true << -1 << "";
    QTest::newRow("zero blank") << "0" << true << "-" << true << 1 << "";
    QTest::newRow("zero shown") << "0" << true << "-" << true << 0 << "0.00";
    // Indian grouping above a crore: 98765432101 is split as 9,876 crore, 54 lakh, 32 thousand and
    // 101, so the crore count takes groups of three.
    QTest::newRow("lakh with thousand crores") << "98765432101" << true << "-" << true << -1 << "9,876,54,32,101.00";
    // "Dr" in the input is read as negative and then shown in parentheses by the "(" style.
    QTest::newRow("debit text in") << "Dr 2,750.50" << false << "(" << true << -1 << "(2,750.50)";
}

void TestAmountInWords::figures()
{
    QFETCH(QString, amount);
    QFETCH(bool, indian);
    QFETCH(QString, style);
    QFETCH(bool, separators);
    QFETCH(int, blankZero);
    QFETCH(QString, expected);
    // The seventh argument is passed only when the row gives 0 or 1, so both overloads are
    // covered.
    const QString got = blankZero < 0
        ? basNumToWord::AmountInWords(amount, indian, QString(), QString(), style, separators)
        : basNumToWord::AmountInWords(amount, indian, QString(), QString(), style, separators, blankZero != 0);
    QCOMPARE(got, expected);
}

void TestAmountInWords::cleanAmountText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "1234.5" << "1234.50";
    // Parentheses, like "Dr", make the cleaned text negative; "Cr" leaves it positive.
    QTest::newRow("parentheses") << "(2,750.50)" << "-2750.50";
    QTest::newRow("debit") << "Dr 2,750.50" << "-2750.50";
    QTest::newRow("credit") << "Cr 2,750.50" << "2750.50";
    // An opening parenthesis without its closing one does not make the amount negative.
    QTest::newRow("only the opening parenthesis") << "(2,750.50" << "2750.50";
    QTest::newRow("blanks inside") << " 1 234 .5" << "1234.50";
    QTest::newRow("no number") << "abc" << "0.00";
    // Text after the number is ignored, as is a text with no number at all, which cleans to
    // "0.00".
    QTest::newRow("number then text") << "12.5 only" << "12.50";
    // Halves round away from zero on both sides: 2.125 becomes 2.13 and -2.125 becomes -2.13.
    QTest::newRow("rounds half away from zero") << "2.125" << "2.13";
    QTest::newRow("negative rounds away") << "-2.125" << "-2.13";
    // Thirteen digits keep only the last twelve, the same cut AmountInWords shows.
    QTest::newRow("thirteen digits") << "9876543210987" << "876543210987.00";
    // The sign stays when the leading digits are dropped.
    QTest::newRow("twelve digits negative") << "-123456789012" << "-123456789012.00";
    // Exponent notation is read, e.g. 1.5E3 cleans to 1500.00.
    QTest::newRow("exponent") << "1.5E3" << "1500.00";
}

void TestAmountInWords::cleanAmountText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(basNumToWord::CleanAmountText(text), expected);
}

void TestAmountInWords::currencyInput()
{
    // The raw value carries four decimals: 4085172600 is 408517.2600, spelled as in the first
    // words row.
    QCOMPARE(basNumToWord::AmountInWords(Currency::fromRaw(4085172600), true),
             QStringLiteral(" Four Lakh Eight Thousand Five Hundred Seventeen and Twenty Six Only"));
    QCOMPARE(basNumToWord::AmountInWords(*Currency::parse(QStringLiteral("2500000.50")), false),
             QStringLiteral(" Two Million Five Hundred Thousand and Fifty Only"));
    // Four decimals are rounded to paise.
    QCOMPARE(basNumToWord::AmountInWords(*Currency::parse(QStringLiteral("10.0050")), true),
             QStringLiteral(" Ten and One Only"));
    // A default-constructed Currency gives an empty text, as a zero amount does.
    QCOMPARE(basNumToWord::AmountInWords(Currency(), true), QString());
    // Currency(-5) shows as 5.00 in parentheses, so the integer constructor counts whole units
    // here.
    QCOMPARE(basNumToWord::AmountInWords(Currency(-5), true, QString(), QString(), QStringLiteral("("), true),
             QStringLiteral("(5.00)"));
}

void TestAmountInWords::hundreds_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("appended");
    // Zero appends one blank, and the round values 10 and 90 begin with a blank while every other
    // row appends with none.
    QTest::newRow("zero") << 0 << " ";
    QTest::newRow("unit") << 7 << "Seven";
    QTest::newRow("ten") << 10 << " Ten";
    QTest::newRow("teen") << 19 << "Ninteen";
    QTest::newRow("tens and unit") << 42 << "Forty Two";
    QTest::newRow("round tens") << 90 << " Ninety";
    QTest::newRow("round hundred") << 300 << "Three Hundred";
    QTest::newRow("hundred and unit") << 105 << "One Hundred Five";
    QTest::newRow("hundred and ten") << 110 << "One Hundred Ten";
    QTest::newRow("hundred and teen") << 911 << "Nine Hundred Eleven";
    QTest::newRow("hundred tens unit") << 999 << "Nine Hundred Ninety Nine";
}

void TestAmountInWords::hundreds()
{
    QFETCH(int, n);
    QFETCH(QString, appended);
    // t starts as "x" so the check proves the words are appended and not written over.
    QString t = QStringLiteral("x");
    basNumToWord::HundredsToWords(n, t, basNumToWord::UnitWords(), basNumToWord::TeenWords(), basNumToWord::TenWords());
    QCOMPARE(t, QStringLiteral("x") + appended);
}

void TestAmountInWords::helpers()
{
    QString text = QStringLiteral("1234567");
    QString piece;
    // Up to n characters are cut from the right into piece; asking for more than remain takes all
    // of them, and an empty text gives an empty piece.
    basNumToWord::CutRightDigits(text, piece, 3);
    QCOMPARE(piece, QStringLiteral("567"));
    QCOMPARE(text, QStringLiteral("1234"));
    basNumToWord::CutRightDigits(text, piece, 5);
    QCOMPARE(piece, QStringLiteral("1234"));
    QCOMPARE(text, QString());
    basNumToWord::CutRightDigits(text, piece, 2);
    QCOMPARE(piece, QString());

    // Left to right, what was put in is not looked at again.
    QCOMPARE(basNumToWord::ReplaceAll(QStringLiteral("aaaa"), QStringLiteral("aa"), QStringLiteral("a")), QStringLiteral("aa"));
    QCOMPARE(basNumToWord::ReplaceAll(QStringLiteral("abab"), QStringLiteral("b"), QStringLiteral("bb")), QStringLiteral("abbabb"));
    QCOMPARE(basNumToWord::ReplaceAll(QStringLiteral("abc"), QString(), QStringLiteral("x")), QStringLiteral("abc"));

    // A number outside 0..999 is refused with the critical box titled "Qe".
    ScriptedBoxes boxes;
    QString t;
    // 1000 is one above the 0..999 range, so t stays empty and exactly one box is recorded in
    // boxes.calls.
    basNumToWord::HundredsToWords(1000, t, basNumToWord::UnitWords(), basNumToWord::TeenWords(), basNumToWord::TenWords());
    QCOMPARE(t, QString());
    QCOMPARE(boxes.calls.size(), 1);
    QCOMPARE(boxes.calls[0].title, QStringLiteral("Qe"));
    QVERIFY(boxes.calls[0].style & vb::vbCritical);
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application, and the .moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestAmountInWords)
#include "tst_amountinwords.moc"
