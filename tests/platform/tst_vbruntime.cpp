// Currency arithmetic, Val and Format, and the settings store.
#include "platform/Currency.h"
#include "platform/Settings.h"
#include "platform/VB.h"

#include "TestSupport.h"

#include <QSettings>
#include <QtTest>

#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <optional>

// Registers QDateTime as a metatype so that formatDate_data can declare it as a column and
// formatDate can QFETCH it.
Q_DECLARE_METATYPE(QDateTime)

class TestVBRuntime : public QObject {
    Q_OBJECT
private slots:
    // QtTest first calls each slot ending in _data to fill a table, then runs the slot of the same
    // name once per row. Slots without a _data partner, such as currencyArithmetic, overflowState,
    // dates and colours, run once.
    void currencyParseAndText_data();
    void currencyParseAndText();
    void currencyFromDouble_data();
    void currencyFromDouble();
    void currencyArithmetic();
    void currencyLimits_data();
    void currencyLimits();
    void overflowState();
    void percentRounding_data();
    void percentRounding();
    void roundingModes_data();
    void roundingModes();
    void val_data();
    void val();
    void valBeyondRange_data();
    void valBeyondRange();
    void wholeNumbers_data();
    void wholeNumbers();
    void formatNumber_data();
    void formatNumber();
    void formatAtLimits_data();
    void formatAtLimits();
    void formatSections_data();
    void formatSections();
    void formatRoundsOnce_data();
    void formatRoundsOnce();
    void formatDate_data();
    void formatDate();
    void dates();
    void colours();
    void settingsOnlyWhereNoOneElseMayWrite_data();
    void settingsOnlyWhereNoOneElseMayWrite();
};

// Each row gives a text, whether Currency::parse accepts it, and what fromText shows for it. A
// rejected text gives no value from parse, while fromText falls back to zero, so every bad row
// expects "0".
void TestVBRuntime::currencyParseAndText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("plain");
    QTest::newRow("whole") << "1234" << true << "1234";
    QTest::newRow("trailing zeros") << "1234.50" << true << "1234.5";
    QTest::newRow("zero") << "0.0000" << true << "0";
    QTest::newRow("negative fraction") << "-0.3" << true << "-0.3";
    QTest::newRow("leading point") << ".25" << true << "0.25";
    QTest::newRow("blanks and plus") << "  +7.1  " << true << "7.1";
    // 0.00005 is exactly half a step at the fourth place, and its even neighbour is 0, so it
    // rounds down. 0.00015 sits between 0.0001 and 0.0002 and goes to the even 0.0002.
    QTest::newRow("fifth decimal half even down") << "0.00005" << true << "0";
    QTest::newRow("fifth decimal half even up") << "0.00015" << true << "0.0002";
    // Any digit after the half makes it more than half, so 0.000050001 rounds up to 0.0001
    // whatever the even neighbour.
    QTest::newRow("half with more digits rounds up") << "0.000050001" << true << "0.0001";
    QTest::newRow("exponent") << "1.5e3" << true << "1500";
    QTest::newRow("empty") << "" << false << "0";
    QTest::newRow("letters") << "12a" << false << "0";
    QTest::newRow("comma is not a decimal mark") << "1,5" << false << "0";
}

// Checks both entry points on the same text: the optional from parse and the always-valued
// fromText.
void TestVBRuntime::currencyParseAndText()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, plain);
    const auto c = Currency::parse(text);
    // has_value alone carries the accept or reject outcome; the value itself is checked through
    // fromText on the next line.
    QCOMPARE(c.has_value(), ok);
    // fromText must agree with parse on accepted texts and give zero on rejected ones, so one
    // column covers both.
    QCOMPARE(Currency::fromText(text).toPlainText(), plain);
}

// Rows expect the decimal each literal is written as, rounded half to even at the fourth place:
// 1.00005 -> 1, 1.00015 -> 1.0002, -12.34567 -> -12.3457 (the fifth digit 7 is above half).
void TestVBRuntime::currencyFromDouble_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("plain");
    // 0.1 + 0.2 is not exactly 0.3 as a double, but at four places it must still read 0.3.
    QTest::newRow("binary noise") << (0.1 + 0.2) << "0.3";
    QTest::newRow("2.675 reads as written") << 2.675 << "2.675";
    QTest::newRow("half even at 4 decimals, down") << 1.00005 << "1";
    QTest::newRow("half even at 4 decimals, up") << 1.00015 << "1.0002";
    QTest::newRow("negative") << -12.34567 << "-12.3457";
    QTest::newRow("large") << 98765432.1234 << "98765432.1234";
    QTest::newRow("largest amount") << 99999999999.99 << "99999999999.99";
    QTest::newRow("largest rate") << 99999999999.9999 << "99999999999.9999";
    // Twelve whole digits with two decimals still fit the range, so these sums must come back
    // exact to the second decimal and keep their sign.
    QTest::newRow("a sum past the largest, to the paisa") << 899999999999.94 << "899999999999.94";
    QTest::newRow("a sum past the largest, negative") << -123456789012.34 << "-123456789012.34";
}

// toPlainText drops trailing zeros, so "1" and "1.0002" are compared as written.
void TestVBRuntime::currencyFromDouble()
{
    QFETCH(double, value);
    QFETCH(QString, plain);
    QCOMPARE(Currency::fromDouble(value).toPlainText(), plain);
}

// One pass over each operator with small operands. 10.25 / 3 = 3.41666..., which rounds at the
// fourth place to 3.4167. Dividing by a default Currency, which is zero, gives 0 rather than an
// error.
void TestVBRuntime::currencyArithmetic()
{
    const Currency a = Currency::fromText(QStringLiteral("10.25"));
    const Currency b = Currency::fromText(QStringLiteral("3"));
    QCOMPARE((a + b).toPlainText(), QStringLiteral("13.25"));
    QCOMPARE((a - b).toPlainText(), QStringLiteral("7.25"));
    QCOMPARE((a * b).toPlainText(), QStringLiteral("30.75"));
    QCOMPARE((a / b).toPlainText(), QStringLiteral("3.4167"));
    QCOMPARE((a / Currency()).toPlainText(), QStringLiteral("0"));
    // Products round half to even at the fourth decimal: 0.0125 * 0.5 = 0.00625 -> 0.0062.
    QCOMPARE((Currency::fromText(QStringLiteral("0.0125")) * Currency::fromText(QStringLiteral("0.5"))).toPlainText(),
             QStringLiteral("0.0062"));
    // No overflow in the middle of a product of two large amounts.
    const Currency big = Currency::fromText(QStringLiteral("900000000"));
    // 900000000.0000 * 1000.0000 carries eight decimal places before scaling. As a count of 1e-8
    // that is 9e19, past a 64-bit integer, yet the result 9e11 fits the range and must come out
    // exact.
    QCOMPARE((big * Currency(1000)).toPlainText(), QStringLiteral("900000000000"));
    // mulDiv multiplies before it divides and rounds once: 10 * 1 / 3 = 3.3333.
    QCOMPARE(Currency::mulDiv(Currency(10), Currency(1), Currency(3)).toPlainText(), QStringLiteral("3.3333"));
    QVERIFY(Currency(2) > Currency(1));
    // Halves go to the even whole number: 2.5 -> 2 and 3.5 -> 4.
    QCOMPARE(Currency::fromText(QStringLiteral("2.5")).toLongHalfEven(), 2);
    QCOMPARE(Currency::fromText(QStringLiteral("3.5")).toLongHalfEven(), 4);
    // fromVariant accepts an int, a double, a null QVariant (read as zero) and a numeric string.
    QCOMPARE(Currency::fromVariant(QVariant(12)).toPlainText(), QStringLiteral("12"));
    QCOMPARE(Currency::fromVariant(QVariant(1.25)).toPlainText(), QStringLiteral("1.25"));
    QCOMPARE(Currency::fromVariant(QVariant()).toPlainText(), QStringLiteral("0"));
    QCOMPARE(Currency::fromVariant(QVariant(QStringLiteral("7.5"))).toPlainText(), QStringLiteral("7.5"));
}

namespace {
// Max and Min are the 64-bit integer extremes read with four decimal places. Min is the exact
// negation of Max, so negating or taking the absolute value of any in-range amount stays in range.
const QString Max = QStringLiteral("922337203685477.5807");
const QString Min = QStringLiteral("-922337203685477.5807");
// The text toPlainText gives for the overflow state. fromText reads it back as that state.
const QString Over = QStringLiteral("Overflow");
} // namespace

// Every operation at the edge of the range and one step past it: past it the result is the
// overflow state, never a wrapped number (and the sanitizers see no signed overflow).
void TestVBRuntime::currencyLimits_data()
{
    // op names the operation dispatched in currencyLimits. a, b and c are operands as text, and
    // result is the expected plain text.
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("result");
    // An empty operand reads as zero through fromText, so rows that need fewer operands pass none.
    const QString none;
    QTest::newRow("+ up to the largest") << "+" << Max << "0" << none << Max;
    QTest::newRow("+ past the largest") << "+" << Max << "0.0001" << none << Over;
    // 900000000000000 + 900000000000000 = 1.8e15, about twice the largest amount.
    QTest::newRow("two journal debits") << "+" << "900000000000000" << "900000000000000" << none << Over;
    QTest::newRow("+= of the smallest and -1") << "+=" << Min << "-0.0001" << none << Over;
    QTest::newRow("- down to the smallest") << "-" << "-922337203685477.5806" << "0.0001" << none << Min;
    QTest::newRow("- past the smallest") << "-" << Min << "0.0001" << none << Over;
    QTest::newRow("-= past the largest") << "-=" << Max << "-1" << none << Over;
    // Because the range is symmetric, -Min is exactly Max and not an overflow.
    QTest::newRow("negation of the smallest") << "neg" << Min << none << none << Max;
    QTest::newRow("abs of the smallest") << "abs" << Min << none << none << Max;
    // 92233720368547.758 * 10 = 922337203685477.58, which is 0.0007 below Max.
    QTest::newRow("* inside") << "*" << "92233720368547.758" << "10" << none << "922337203685477.58";
    // 1e14 * 12 = 1.2e15, past Max; the next row checks the same on the negative side.
    QTest::newRow("* alternate unit of relation 12") << "*" << "100000000000000" << "12" << none << Over;
    QTest::newRow("* negative past") << "*" << "-100000000000000" << "12" << none << Over;
    QTest::newRow("*= past") << "*=" << Max << "1.0001" << none << Over;
    QTest::newRow("/ past") << "/" << "900000000000000" << "0.5" << none << Over;
    // Min / -1 = Max exactly, again because the range is symmetric.
    QTest::newRow("/ by minus one") << "/" << Min << "-1" << none << Max;
    // Division by zero yields zero even from the largest amount, matching a / Currency() in
    // currencyArithmetic.
    QTest::newRow("/ by zero stays zero") << "/" << Max << "0" << none << "0";
    // 900000000000000 at 9% is 8.1e13, which fits. The product before dividing by 100, 8.1e15,
    // does not fit, so it has to be carried wider than the range.
    QTest::newRow("percent: wide product inside") << "pct2" << "900000000000000" << "9" << none << "81000000000000";
    QTest::newRow("percent past") << "pct2" << Max << "200" << none << Over;
    // Max at 100% is Max, but rounding .5807 to no decimals carries to ...478, one unit past the
    // range.
    QTest::newRow("percent rounding past") << "pct0" << Max << "100" << none << Over;
    // Max * 3 / 3 must give back Max even though Max * 3 is past the range.
    QTest::newRow("mulDiv: wide middle") << "mulDiv" << Max << "3" << "3" << Max;
    QTest::newRow("mulDiv past") << "mulDiv" << Max << "3" << "2" << Over;
    // mulDiv with zero decimals rounds Max * 1 / 1 up to ...478, past the range.
    QTest::newRow("mulDiv rounding past") << "mulDiv0" << Max << "1" << "1" << Over;
    // At two places .5807 becomes .58, since the dropped 07 is below half, so the result stays
    // inside.
    QTest::newRow("half even to 2 at the largest") << "even2" << Max << none << none << "922337203685477.58";
    QTest::newRow("half even to 0 past the largest") << "even0" << Max << none << none << Over;
    // Rounding halves away from zero takes Min to -...478, past the smallest amount.
    QTest::newRow("half away to 0 past the smallest") << "away0" << Min << none << none << Over;
    QTest::newRow("half away to 2 at the smallest") << "away2" << Min << none << none << "-922337203685477.58";
    // toFixed returns text, so it can show ...478 although no Currency can hold it. toLongHalfEven
    // below returns a 64-bit integer, which can hold ...478 as well.
    QTest::newRow("toFixed(0) shows the carried unit") << "fixed0" << Max << none << none << "922337203685478";
    QTest::newRow("toFixed(2) of the smallest") << "fixed2" << Min << none << none << "-922337203685477.58";
    QTest::newRow("toLongHalfEven of the largest") << "long" << Max << none << none << "922337203685478";
    QTest::newRow("toLongHalfEven of the smallest") << "long" << Min << none << none << "-922337203685478";
    // Every parse row must still return a value. Out-of-range texts give the overflow state, not
    // an empty optional.
    QTest::newRow("parse the largest") << "parse" << Max << none << none << Max;
    QTest::newRow("parse one past") << "parse" << "922337203685477.5808" << none << none << Over;
    // .58075 is exactly half past .5807, and 7 is odd, so it rounds to .5808, one step past Max.
    // .58074999 is below half and stays at Max.
    QTest::newRow("parse rounds past") << "parse" << "922337203685477.58075" << none << none << Over;
    QTest::newRow("parse rounds down inside") << "parse" << "922337203685477.58074999" << none << none << Max;
    QTest::newRow("parse twenty digits") << "parse" << "99999999999999999999" << none << none << Over;
    // 1e15 is 1000000000000000, already past 922337203685477. 9.2e14 fits.
    QTest::newRow("parse exponent past") << "parse" << "1e15" << none << none << Over;
    QTest::newRow("parse exponent inside") << "parse" << "9.2e14" << none << none << "920000000000000";
    // Exponents of nine digits, of either sign, still give the overflow state or zero. A zero
    // mantissa stays zero whatever its exponent.
    QTest::newRow("parse huge exponent") << "parse" << "-1e999999999" << none << none << Over;
    QTest::newRow("parse tiny exponent") << "parse" << "1e-999999999" << none << none << "0";
    QTest::newRow("parse zero with a huge exponent") << "parse" << "0e99" << none << none << "0";
    // Leading zeros do not count towards the digits that make a text too large.
    QTest::newRow("parse leading zeros") << "parse" << "00000000000000000000000012.5" << none << none << "12.5";
    QTest::newRow("parse the overflow text") << "parse" << Over << none << none << Over;
    // The double rows read a as a double. "inf" is mapped to qInf() in currencyLimits.
    QTest::newRow("fromDouble past") << "double" << "1e20" << none << none << Over;
    QTest::newRow("fromDouble infinity") << "double" << "inf" << none << none << Over;
    QTest::newRow("fromDouble inside") << "double" << "900000000000000" << none << none << "900000000000000";
    // fromUnits takes whole units. The largest whole part of Max is 922337203685477, so one more
    // overflows.
    QTest::newRow("fromUnits largest") << "units" << "922337203685477" << none << none << "922337203685477";
    QTest::newRow("fromUnits past") << "units" << "922337203685478" << none << none << Over;
    QTest::newRow("fromUnits of the lowest 64-bit number") << "units" << "-9223372036854775808" << none << none << Over;
    // A QVariant holding the largest long long is far past the range and becomes the overflow
    // state.
    QTest::newRow("fromVariant long long past") << "variant" << "9223372036854775807" << none << none << Over;
    QTest::newRow("fromText past") << "text" << "1000000000000000" << none << none << Over;
    // Once in the overflow state, a value stays there, even through * 0 and / 0, which otherwise
    // give 0.
    QTest::newRow("overflow carries through +") << "+" << Over << "-1" << none << Over;
    QTest::newRow("overflow carries through * 0") << "*" << Over << "0" << none << Over;
    QTest::newRow("overflow carries through / 0") << "/" << Over << "0" << none << Over;
    QTest::newRow("overflow carries through percent") << "pct2" << "100" << Over << none << Over;
    QTest::newRow("overflow carries through rounding") << "even2" << Over << none << none << Over;
}

// Maps each op string to one Currency operation and compares its plain text with result. The
// compound forms work on a copy t so that x can stay const.
void TestVBRuntime::currencyLimits()
{
    QFETCH(QString, op);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, c);
    QFETCH(QString, result);
    // An empty a, b or c becomes zero, and the text Over becomes the overflow state, so overflowed
    // operands need no separate column.
    const Currency x = Currency::fromText(a);
    const Currency y = Currency::fromText(b);
    const Currency z = Currency::fromText(c);
    QString got;
    if (op == "+") { got = (x + y).toPlainText(); }
    else if (op == "+=") { Currency t = x; t += y; got = t.toPlainText(); }
    else if (op == "-") { got = (x - y).toPlainText(); }
    else if (op == "-=") { Currency t = x; t -= y; got = t.toPlainText(); }
    else if (op == "neg") { got = (-x).toPlainText(); }
    else if (op == "abs") { got = x.abs().toPlainText(); }
    else if (op == "*") { got = (x * y).toPlainText(); }
    else if (op == "*=") { Currency t = x; t *= y; got = t.toPlainText(); }
    else if (op == "/") { got = (x / y).toPlainText(); }
    else if (op == "pct2") { got = x.percent(y, 2).toPlainText(); }
    else if (op == "pct0") { got = x.percent(y, 0).toPlainText(); }
    else if (op == "mulDiv") { got = Currency::mulDiv(x, y, z).toPlainText(); }
    else if (op == "mulDiv0") { got = Currency::mulDiv(x, y, z, 0).toPlainText(); }
    else if (op == "even2") { got = x.roundHalfEven(2).toPlainText(); }
    else if (op == "even0") { got = x.roundHalfEven(0).toPlainText(); }
    else if (op == "away0") { got = x.roundHalfAwayFromZero(0).toPlainText(); }
    else if (op == "away2") { got = x.roundHalfAwayFromZero(2).toPlainText(); }
    else if (op == "fixed0") { got = x.toFixed(0); }
    else if (op == "fixed2") { got = x.toFixed(2); }
    else if (op == "long") { got = QString::number(x.toLongHalfEven()); }
    else if (op == "parse") {
        // Parses a directly instead of reusing x, so that rounding and range checks inside parse
        // itself are what the row tests.
        const auto p = Currency::parse(a);
        QVERIFY(p.has_value());
        got = p->toPlainText();
    }
    else if (op == "double") { got = Currency::fromDouble(a == "inf" ? qInf() : a.toDouble()).toPlainText(); }
    else if (op == "units") { got = Currency::fromUnits(a.toLongLong()).toPlainText(); }
    else if (op == "variant") { got = Currency::fromVariant(QVariant(a.toLongLong())).toPlainText(); }
    else if (op == "text") { got = Currency::fromText(a).toPlainText(); }
    else { QFAIL("unknown operation"); }
    // An op the chain does not know fails the row through QFAIL before this compare, so a misspelt
    // op cannot pass silently.
    QCOMPARE(got, result);
}

// Checks how the overflow state behaves beside real numbers: ordering, conversions, round trips
// through a 64-bit whole number and a QVariant, and the 32-bit whole-number edges.
void TestVBRuntime::overflowState()
{
    // One raw step above maxValue is already past the range.
    const Currency over = Currency::maxValue() + Currency::fromRaw(1);
    QVERIFY(over.isOverflow());
    // The extremes themselves are ordinary numbers, not the overflow state.
    QVERIFY(!Currency::maxValue().isOverflow() && !Currency::minValue().isOverflow());
    // Every overflowed value compares equal to Currency::overflow(), whichever operation produced
    // it.
    QCOMPARE(over, Currency::overflow());
    // It orders after every number, so "above zero" tests let it through to the range checks
    // and never quietly drop it.
    QVERIFY(over > Currency::maxValue());
    QVERIFY(over > Currency());
    QVERIFY(!(over <= Currency()));
    QVERIFY(Currency::minValue() < Currency::maxValue());
    // As a double the overflow state is NaN, so double arithmetic built on it cannot yield an
    // ordinary number.
    QVERIFY(std::isnan(over.toDouble()));
    QCOMPARE(over.toFixed(2), QStringLiteral("Overflow"));
    // As a 64-bit whole number it is the lowest int64. fromUnits reads that value back as the
    // overflow state, so the state survives the round trip.
    QCOMPARE(over.toLongHalfEven(), std::numeric_limits<int64_t>::min());
    QCOMPARE(Currency::fromUnits(over.toLongHalfEven()), over);
    // toIntHalfEven gives an empty optional for the overflow state.
    QVERIFY(!over.toIntHalfEven());
    // A 32-bit whole number: the edges and one past them.
    QVERIFY(Currency::fromText(QStringLiteral("2147483647.4")).toIntHalfEven() == 2147483647);
    QVERIFY(!Currency::fromText(QStringLiteral("2147483647.5")).toIntHalfEven());
    // The lowest 32-bit value is written as -2147483647 - 1 because the literal 2147483648 is not
    // an int.
    QVERIFY(Currency::fromText(QStringLiteral("-2147483648")).toIntHalfEven() == -2147483647 - 1);
    QVERIFY(!Currency::fromText(QStringLiteral("-2147483649")).toIntHalfEven());
    // The overflow text reads back as the overflow state, but a malformed text is no number.
    QCOMPARE(Currency::fromText(over.toPlainText()), over);
    // Only the exact overflow text maps to the state. A longer word is rejected outright.
    QVERIFY(!Currency::parse(QStringLiteral("Overflowing")));
    // A Currency stored in a QVariant comes back unchanged through fromVariant, overflow included.
    QCOMPARE(Currency::fromVariant(QVariant::fromValue(over)), over);
}

// percent(p, d) takes p percent of the amount and rounds half to even at d places. 10.50 at 5% is
// 0.525; at two places the 2 is even, so it gives 0.52.
void TestVBRuntime::percentRounding_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("pct");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("result");
    QTest::newRow("10.50 at 5%: half to even down") << "10.50" << "5" << 2 << "0.52";
    // 1.50 at 5% is 0.075. The 7 is odd, so the half goes up to 0.08.
    QTest::newRow("1.50 at 5%: half to even up") << "1.50" << "5" << 2 << "0.08";
    QTest::newRow("exact") << "200" << "9" << 2 << "18";
    // 1000 at 0.125% is 1.25 exactly.
    QTest::newRow("quarter percent") << "1000" << "0.125" << 2 << "1.25";
    // At four places 0.525 needs no rounding.
    QTest::newRow("full precision") << "10.50" << "5" << 4 << "0.525";
    // Half to even is symmetric about zero: -0.525 gives -0.52.
    QTest::newRow("negative half even") << "-10.50" << "5" << 2 << "-0.52";
}

void TestVBRuntime::percentRounding()
{
    QFETCH(QString, amount);
    QFETCH(QString, pct);
    QFETCH(int, decimals);
    QFETCH(QString, result);
    QCOMPARE(Currency::fromText(amount).percent(Currency::fromText(pct), decimals).toPlainText(), result);
}

// Each row gives both rounding modes for one value. They differ only on an exact half whose kept
// digit is even: 2.125 gives 2.12 to even but 2.13 away from zero.
void TestVBRuntime::roundingModes_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("even");
    QTest::addColumn<QString>("away");
    QTest::newRow("2.125") << "2.125" << 2 << "2.12" << "2.13";
    // The kept digit 3 is odd, so both modes go up to 2.14.
    QTest::newRow("2.135") << "2.135" << 2 << "2.14" << "2.14";
    QTest::newRow("-2.125") << "-2.125" << 2 << "-2.12" << "-2.13";
    // 0.5 to a whole number gives 0 to even and 1 away from zero.
    QTest::newRow("0.5 to whole") << "0.5" << 0 << "0" << "1";
    QTest::newRow("1.5 to whole") << "1.5" << 0 << "2" << "2";
    // Below half, both modes round down.
    QTest::newRow("below half") << "7.4999" << 0 << "7" << "7";
}

void TestVBRuntime::roundingModes()
{
    QFETCH(QString, value);
    QFETCH(int, decimals);
    QFETCH(QString, even);
    QFETCH(QString, away);
    const Currency c = Currency::fromText(value);
    QCOMPARE(c.roundHalfEven(decimals).toPlainText(), even);
    QCOMPARE(c.roundHalfAwayFromZero(decimals).toPlainText(), away);
}

// Val reads the longest number at the start of the text. It skips spaces, tabs and line feeds
// anywhere in it and stops at the first character that cannot continue the number, giving 0 if
// there is none.
void TestVBRuntime::val_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "12.5" << 12.5;
    QTest::newRow("blanks inside") << " 1 2 3" << 123.0;
    QTest::newRow("stops at letters") << "12abc" << 12.0;
    QTest::newRow("leading point") << ".5" << 0.5;
    // The second point ends the number, so "1.2.3" gives 1.2.
    QTest::newRow("second point stops") << "1.2.3" << 1.2;
    QTest::newRow("negative") << "-3.25" << -3.25;
    QTest::newRow("exponent") << "2e3" << 2000.0;
    QTest::newRow("hex") << "&H1F" << 31.0;
    // A hex number of up to 16 bits is read as signed, so all ones gives -1.
    QTest::newRow("hex 16-bit is signed") << "&HFFFF" << -1.0;
    QTest::newRow("octal") << "&O17" << 15.0;
    // A comma is not part of a number, so "1,234" stops at 1.
    QTest::newRow("comma stops") << "1,234" << 1.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("text") << "abc" << 0.0;
    QTest::newRow("tabs and line feeds skipped") << "\t4\n2" << 42.0;
}

// The expected values are exact, so QCOMPARE on doubles checks them directly.
void TestVBRuntime::val()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(vb::Val(text), value);
}

// Val on "&H" and "&O" numbers never wraps round: past 63 bits it reads the magnitude as a
// double, and ValCur gives the overflow state past the money range; so do decimal texts.
void TestVBRuntime::valBeyondRange_data()
{
    // value is what Val gives; cur is the plain text of ValCur on the same text.
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("cur");
    // Hex of 16 and of 32 bits, all ones, both read as -1. From 33 bits on the value is positive.
    QTest::newRow("16 bits signed") << "&HFFFF" << -1.0 << "-1";
    QTest::newRow("32 bits signed") << "&HFFFFFFFF" << -1.0 << "-1";
    QTest::newRow("33 bits") << "&H100000000" << 4294967296.0 << "4294967296";
    // The expected 922337203685477 is the largest whole-unit amount, so one more goes past the
    // money range in ValCur, while Val still reads it as a double.
    QTest::newRow("largest money units") << "&H346DC5D638865" << 922337203685477.0 << "922337203685477";
    QTest::newRow("one unit past money") << "&H346DC5D638866" << 922337203685478.0 << "Overflow";
    QTest::newRow("63 bits") << "&H7FFFFFFFFFFFFFFF" << 9223372036854775807.0 << "Overflow";
    // A 64-bit hex with the top bit set is read as the positive 2^63 and not as a negative number.
    QTest::newRow("64 bits is no negative") << "&H8000000000000000" << 9223372036854775808.0 << "Overflow";
    QTest::newRow("65 bits is no wrap to 1") << "&H10000000000000001" << 18446744073709551617.0 << "Overflow";
    QTest::newRow("long octal") << "&O7777777777777777777777777" << 37778931862957161709567.0 << "Overflow";
    QTest::newRow("octal inside") << "&O777" << 511.0 << "511";
    QTest::newRow("twenty digits") << "99999999999999999999" << 1e20 << "Overflow";
    // A decimal past the range of a double gives an infinity of the right sign. The "d" in
    // "-1d400" is accepted as an exponent mark.
    QTest::newRow("past a double") << "1e400" << qInf() << "Overflow";
    QTest::newRow("negative past a double") << "-1d400" << -qInf() << "Overflow";
    QTest::newRow("decimal at the largest") << "922337203685477.5807" << 922337203685477.5807 << "922337203685477.5807";
    // Val reads no number from "Overflow" and gives 0, but ValCur takes the text as the overflow
    // state.
    QTest::newRow("overflow text") << "Overflow" << 0.0 << "Overflow";
}

// Runs Val and ValCur on the same text, so the double and the money readings of each row are
// checked together.
void TestVBRuntime::valBeyondRange()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(QString, cur);
    QCOMPARE(vb::Val(text), value);
    QCOMPARE(vb::ValCur(text).toPlainText(), cur);
}

// A number as a 32-bit whole number: cut towards zero from a double, half to even from money;
// nothing (never a wrapped or undefined number) past the 32-bit range.
void TestVBRuntime::wholeNumbers_data()
{
    // cut is ToInt32 of Val's double, which cuts towards zero; halfEven is toIntHalfEven of
    // ValCur; "none" stands for an empty optional.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cut");
    QTest::addColumn<QString>("halfEven");
    QTest::newRow("fraction") << "2.7" << "2" << "3";
    QTest::newRow("negative fraction") << "-2.7" << "-2" << "-3";
    QTest::newRow("largest") << "2147483647" << "2147483647" << "2147483647";
    // Cutting 2147483647.5 gives 2147483647, but half to even gives 2147483648, which is past the
    // range, so only the cut has a value.
    QTest::newRow("largest and a half") << "2147483647.5" << "2147483647" << "none";
    QTest::newRow("one past the largest") << "2147483648" << "none" << "none";
    QTest::newRow("smallest") << "-2147483648" << "-2147483648" << "-2147483648";
    QTest::newRow("one below the smallest") << "-2147483649" << "none" << "none";
    QTest::newRow("33 bits") << "&H100000000" << "none" << "none";
    // 4294976296 is 2^32 + 9000. Keeping only its low 32 bits would give 9000, so the row requires
    // nothing instead.
    QTest::newRow("2^32 + 9000 is no 9000") << "4294976296" << "none" << "none";
    QTest::newRow("twenty digits") << "99999999999999999999" << "none" << "none";
    QTest::newRow("past a double") << "1e400" << "none" << "none";
}

// shown turns an optional into its number or "none", so both conversions compare against one text
// column.
void TestVBRuntime::wholeNumbers()
{
    QFETCH(QString, text);
    QFETCH(QString, cut);
    QFETCH(QString, halfEven);
    auto shown = [](std::optional<int> v) { return v ? QString::number(*v) : QStringLiteral("none"); };
    QCOMPARE(shown(vb::ToInt32(vb::Val(text))), cut);
    QCOMPARE(shown(vb::ValCur(text).toIntHalfEven()), halfEven);
    // NaN has no whole-number value, so ToInt32 gives nothing.
    QVERIFY(!vb::ToInt32(qQNaN()));
}

// In a pattern, # shows a digit only where the figure has one, 0 always shows one, and halves
// round away from zero (2.125 -> 2.13), unlike Currency's roundHalfEven. "#.00" drops the leading
// zero, so 0.5 shows ".50".
void TestVBRuntime::formatNumber_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::newRow("#.00") << "1234.5" << "#.00" << "1234.50";
    QTest::newRow("#.00 below one") << "0.5" << "#.00" << ".50";
    QTest::newRow("#.00 half away") << "2.125" << "#.00" << "2.13";
    QTest::newRow("#.00 negative half away") << "-2.125" << "#.00" << "-2.13";
    QTest::newRow("#.00 zero") << "0" << "#.00" << ".00";
    QTest::newRow("0.00 zero") << "0" << "0.00" << "0.00";
    // A comma pattern of twos before the last three groups the Indian way: 1234567.5 ->
    // 12,34,567.50.
    QTest::newRow("indian grouping") << "1234567.5" << "##,##,###.00" << "12,34,567.50";
    QTest::newRow("indian crore") << "123456789" << "##,##,###.00" << "12,34,56,789.00";
    QTest::newRow("indian short") << "999" << "##,##,###.00" << "999.00";
    QTest::newRow("indian negative") << "-100000" << "##,##,###.00" << "-1,00,000.00";
    QTest::newRow("western grouping") << "1234567.5" << "#,##0.00" << "1,234,567.50";
    // "#" keeps no decimals, so 12.5 rounds away from zero to 13, and zero shows as an empty text.
    QTest::newRow("# whole") << "12.5" << "#" << "13";
    QTest::newRow("# zero is empty") << "0" << "#" << "";
    // "0000" pads to four digits but never cuts a wider number: 12345 stays whole.
    QTest::newRow("0000") << "7" << "0000" << "0007";
    QTest::newRow("0000 wider") << "12345" << "0000" << "12345";
}

// The same value is formatted as a Currency and as its double, and both must give the same text.
void TestVBRuntime::formatNumber()
{
    QFETCH(QString, value);
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QCOMPARE(vb::Format(Currency::fromText(value), pattern), text);
    QCOMPARE(vb::Format(Currency::fromText(value).toDouble(), pattern), text);
}

// Format rounds and groups figures at the edge of the range exactly (the rounding may carry
// one unit past it); the overflow state shows as its text.
void TestVBRuntime::formatAtLimits_data()
{
    // value is held in a QVariant so that Currency, qlonglong and qulonglong all go through
    // FormatVariant.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    const QVariant max = QVariant::fromValue(Currency::maxValue());
    const QVariant min = QVariant::fromValue(Currency::minValue());
    QTest::newRow("largest, #.00") << max << "#.00" << "922337203685477.58";
    // Rounding Max to no decimals carries to ...478, which the text shows although no Currency
    // holds it.
    QTest::newRow("largest, 0") << max << "0" << "922337203685478";
    // Fifteen whole digits grouped the Indian way: the last three, then twos, giving
    // -92,23,37,20,36,85,477.58.
    QTest::newRow("smallest, grouped") << min << "##,##,###.00" << "-92,23,37,20,36,85,477.58";
    QTest::newRow("smallest, #,##0") << min << "#,##0" << "-922,337,203,685,478";
    // A percent shows a hundredfold of the figure, 92233720368547758.07, which is past the money
    // range but still printed exactly.
    QTest::newRow("largest, percent") << max << "0.00%" << "92233720368547758.07%";
    // More decimals than the four the value holds are padded with zeros.
    QTest::newRow("largest, all decimals") << max << "0.000000" << "922337203685477.580700";
    QTest::newRow("overflow") << QVariant::fromValue(Currency::overflow()) << "#.00" << "Overflow";
    QTest::newRow("overflow, no pattern") << QVariant::fromValue(Currency::overflow()) << "" << "Overflow";
    // The largest qlonglong and qulonglong are printed digit for digit, not through a double,
    // which could not hold all of their digits.
    QTest::newRow("64-bit whole number") << QVariant(qlonglong(9223372036854775807LL)) << "#,##0" << "9,223,372,036,854,775,807";
    QTest::newRow("unsigned 64-bit whole number") << QVariant(qulonglong(18446744073709551615ULL)) << "0.00"
                                                  << "18446744073709551615.00";
}

void TestVBRuntime::formatAtLimits()
{
    QFETCH(QVariant, value);
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QCOMPARE(vb::FormatVariant(value, pattern), text);
}

// A pattern of sections "positive;negative;zero;null": a figure below zero takes the negative
// section, without its minus, and zero the zero section; a missing or blank one leaves the
// figure to the first, with a "-" before all. Literals (bare, quoted, escaped) stand where they
// are written. A text value is checked as a Currency, a double and a text alike.
void TestVBRuntime::formatSections_data()
{
    // value is a QVariant. Text values are also checked in formatSections as a Currency and as a
    // double.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    const QString brackets = QStringLiteral("#,##0.00;(#,##0.00)");
    QTest::newRow("negative in brackets") << QVariant("-1234.5") << brackets << "(1,234.50)";
    QTest::newRow("positive beside brackets") << QVariant("1234.5") << brackets << "1,234.50";
    QTest::newRow("zero, two sections") << QVariant("0") << brackets << "0.00";
    QTest::newRow("big negative in brackets") << QVariant("-51236184498.26") << brackets << "(51,236,184,498.26)";
    // -0.001 rounds to 0.00, and a figure shown as zero takes no negative section, so no brackets
    // appear.
    QTest::newRow("negative shown as zero") << QVariant("-0.001") << brackets << "0.00";
    QTest::newRow("indian in brackets") << QVariant("-1234567.5") << "##,##,###.00;(##,##,###.00)" << "(12,34,567.50)";
    QTest::newRow("zero section") << QVariant("0") << "0.00;(0.00);\"nil\"" << "nil";
    // 0.001 rounds to zero at two places, so it takes the zero section "nil".
    QTest::newRow("zero section, a small figure") << QVariant("0.001") << "0.00;(0.00);\"nil\"" << "nil";
    QTest::newRow("zero section, negative shown as zero") << QVariant("-0.004") << "0.00;(0.00);\"nil\"" << "nil";
    // -0.004 rounds to zero and gives "nil". -0.005 rounds away from zero to -0.01, so it takes
    // the negative section.
    QTest::newRow("zero section, negative shown whole") << QVariant("-0.005") << "0.00;(0.00);\"nil\"" << "(0.01)";
    // The negative section is blank, so -5 falls back to the first section with a minus. The zero
    // section is written with escaped letters.
    QTest::newRow("no negative section") << QVariant("-5") << "0.00;;\\z\\e\\r\\o" << "-5.00";
    QTest::newRow("no negative section, zero") << QVariant("0") << "0.00;;\\z\\e\\r\\o" << "zero";
    QTest::newRow("blank last section") << QVariant("-5") << "0.00;" << "-5.00";
    QTest::newRow("minus before the literals") << QVariant("-7") << "\"Rs \"0.00" << "-Rs 7.00";
    QTest::newRow("marks of a negative section") << QVariant("-7") << "\"Rs \"0.00;\"Rs \"0.00\" Cr\"" << "Rs 7.00 Cr";
    // A quoted semicolon is a literal, not a section break, so 3 shows as "3;".
    QTest::newRow("semicolon quoted") << QVariant("3") << "0\";\";(0)" << "3;";
    // An escaped semicolon is also a literal. The section break is the unescaped one after it, so
    // -3 takes "(0)".
    QTest::newRow("semicolon escaped, negative") << QVariant("-3") << "0\\;;(0)" << "(3)";
    // Escaped # and 0 print as themselves, and only the last 0 is a digit place: "#0" then 5.
    QTest::newRow("escaped places") << QVariant("5") << "\\#\\00" << "#05";
    // A backslash at the end of the pattern has nothing to escape and is printed.
    QTest::newRow("backslash last") << QVariant("5") << "0\\" << "5\\";
    // Digits fill the places on both sides of a literal: 5551234 in "000-0000" gives "555-1234".
    QTest::newRow("literal among the digits") << QVariant("5551234") << "000-0000" << "555-1234";
    QTest::newRow("literal among the decimals") << QVariant("1.25") << "0.0 0" << "1.2 5";
    QTest::newRow("percent, negative") << QVariant("-0.125") << "0.0%;(0.0%)" << "(12.5%)";
    QTest::newRow("many decimals, negative") << QVariant("-1.5") << "0.000000;(0.000000)" << "(1.500000)";
    // A double of -1e15 is past the money range but is still formatted exactly in the brackets of
    // the negative section.
    QTest::newRow("double past the books") << QVariant(-1e15) << "#,##0;(#,##0)" << "(1,000,000,000,000,000)";
    QTest::newRow("whole number") << QVariant(qlonglong(-42)) << "0;<0>" << "<42>";
    // A null QVariant takes the fourth section. Without one, it gives an empty text, even when
    // three sections are given.
    QTest::newRow("no value, null section") << QVariant() << "0;-0;\"zero\";\"none\"" << "none";
    QTest::newRow("no value, no null section") << QVariant() << brackets << "";
    QTest::newRow("no value, three sections") << QVariant() << "0;-0;\"zero\"" << "";
    // A negative section with no digit place prints only its literals, so -0.005 shows as "-".
    QTest::newRow("negative section without a figure") << QVariant("-0.005") << "0.;-" << "-";
    // Commas that end the figure, or stand right before the point, divide it by a thousand
    // each; commas between the whole digits still group them.
    QTest::newRow("millions after the decimals") << QVariant("1234567") << "#,##0.00,," << "1.23";
    // One comma right before the point divides by a thousand: 1234.567 -> 1,234.57, while the
    // comma among the whole digits still groups them.
    QTest::newRow("thousands before the point") << QVariant("1234567") << "#,##0,.00" << "1,234.57";
    // 1234567 divided by a thousand is 1234.567, which rounds to 1235.
    QTest::newRow("thousands, whole") << QVariant("1234567") << "0," << "1235";
    QTest::newRow("millions before a literal") << QVariant("1234567") << "0.0,,\" M\"" << "1.2 M";
    // 123456789 divided by a thousand is 123456.789, grouped the Indian way and rounded to
    // 1,23,456.79.
    QTest::newRow("thousands the Indian way") << QVariant("123456789") << "##,##,###.00," << "1,23,456.79";
    QTest::newRow("thousands, negative") << QVariant("-1234567") << "0.0,,;(0.0,,)" << "(1.2)";
    // 400 divided by a thousand is 0.4, which rounds to 0 and so takes the zero section.
    QTest::newRow("thousands shown as zero") << QVariant("400") << "0,;(0,);\"nil\"" << "nil";
}

// Checks FormatVariant on the given value. A text value is also checked as a Currency, as a double
// and as a double inside a QVariant, and all must give the same text.
void TestVBRuntime::formatSections()
{
    QFETCH(QVariant, value);
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QCOMPARE(vb::FormatVariant(value, pattern), text);
    // Only string rows take the extra paths. The qlonglong, double and null rows are checked
    // through FormatVariant alone.
    if (value.metaType().id() == QMetaType::QString) {
        const QString figure = value.toString();
        QCOMPARE(vb::Format(Currency::fromText(figure), pattern), text);
        QCOMPARE(vb::Format(figure.toDouble(), pattern), text);
        QCOMPARE(vb::FormatVariant(figure.toDouble(), pattern), text);
    }
}

// A figure given with more places than its section shows is rounded once, from the figure as
// given (a double as the decimal it holds, a text as written), halves away from zero; a percent
// is a hundredfold of that figure.
void TestVBRuntime::formatRoundsOnce_data()
{
    // figure is text, so each row is formatted from a double, from a double in a QVariant, and
    // from the text itself.
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    // Rounding 0.414491 first to four places would give 0.4145, and then 0.415. Rounding once at
    // the third place gives 0.414.
    QTest::newRow("a fourth place that would round up") << "0.414491" << "0.000" << "0.414";
    // A two-step rounding through 1.005 would give 1.01. The single rounding of 1.004951 gives
    // 1.00.
    QTest::newRow("a third place that would round up") << "1.004951" << "0.00" << "1.00";
    // An exact half at the fifth place rounds away from zero on both sides: 0.12345 -> 0.1235 and
    // -0.12345 -> -0.1235.
    QTest::newRow("a half at the fifth place") << "0.12345" << "0.0000" << "0.1235";
    QTest::newRow("a half at the fifth place, negative") << "-0.12345" << "0.0000" << "-0.1235";
    // Every path, including the one from a double, must give the result of rounding the written
    // decimal: 1.005 -> 1.01.
    QTest::newRow("1.005 as written") << "1.005" << "0.00" << "1.01";
    QTest::newRow("2.675 as written") << "2.675" << "0.00" << "2.68";
    // The percent is taken before rounding: 0.0012345 becomes 0.12345%, which shows as 0.123% at
    // three places.
    QTest::newRow("percent of five places") << "0.0012345" << "0.000%" << "0.123%";
    QTest::newRow("percent of the fifth place") << "0.039464" << "0.0%" << "3.9%";
    // 1234.56789 divided by a thousand is 1.23456789, which rounds to 1.235.
    QTest::newRow("thousands of many places") << "1234.56789" << "0.000," << "1.235";
    // -0.0049999 rounds to zero at two places, so it takes the zero section.
    QTest::newRow("shown as zero in its section") << "-0.0049999" << "0.00;(0.00);\"nil\"" << "nil";
}

// All three forms of the figure must agree, so a path that rounded the double differently from the
// text would fail here.
void TestVBRuntime::formatRoundsOnce()
{
    QFETCH(QString, figure);
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QCOMPARE(vb::Format(figure.toDouble(), pattern), text);
    QCOMPARE(vb::FormatVariant(figure.toDouble(), pattern), text);
    QCOMPARE(vb::FormatVariant(figure, pattern), text);
}

void TestVBRuntime::formatDate_data()
{
    // Every row but one formats d, 5 March 2024 at 14:07:09.
    QTest::addColumn<QDateTime>("dt");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    const QDateTime d = vb::MakeDateTime(2024, 3, 5, 14, 7, 9);
    QTest::newRow("dd/MMM/yyyy") << d << "dd/MMM/yyyy" << "05/Mar/2024";
    QTest::newRow("dd-MMM-yy.") << d << "dd-MMM-yy." << "05-Mar-24.";
    QTest::newRow("dd-MMM-yyyy.") << d << "dd-MMM-yyyy." << "05-Mar-2024.";
    QTest::newRow("dd-MM-yy") << d << "dd-MM-yy" << "05-03-24";
    QTest::newRow("dd/MM/yyyy") << d << "dd/MM/yyyy" << "05/03/2024";
    // In "ddmmyyyy" mm is not after an hour, so it shows the month (03). nn always shows the
    // minutes.
    QTest::newRow("ddmmyyyyHHnnss") << d << "ddmmyyyyHHnnss" << "05032024140709";
    QTest::newRow("ddMMMyyyyHHnnss") << d << "ddMMMyyyyHHnnss" << "05Mar2024140709";
    QTest::newRow("HH:nn") << d << "HH:nn" << "14:07";
    // After HH, mm shows the minutes: 14:07.
    QTest::newRow("minutes after hour") << d << "dd/MMM/yyyy HH:mm." << "05/Mar/2024 14:07.";
    // Single M and d drop the leading zero: 3/5/2024.
    QTest::newRow("M/d/yyyy") << d << "M/d/yyyy" << "3/5/2024";
    QTest::newRow("yyyyMMdd") << vb::MakeDate(2023, 4, 1) << "yyyyMMdd" << "20230401";
    // h with AM/PM gives the twelve-hour clock: 14:07 shows as 2:07 PM.
    QTest::newRow("12 hour") << d << "h:nn AM/PM" << "2:07 PM";
    QTest::newRow("quoted literal") << d << "dd\"x\"MM" << "05x03";
    // Characters outside the basic plane come through whole, bare, quoted or escaped.
    QTest::newRow("emoji literal") << d << QStringLiteral("dd \U0001F600") << QStringLiteral("05 \U0001F600");
    // A character outside the basic plane between two tokens must be copied whole and must not
    // split the tokens beside it.
    QTest::newRow("emoji between tokens") << d << QStringLiteral("dd\U0001F600MM") << QStringLiteral("05\U0001F60003");
    QTest::newRow("emoji quoted") << d << QStringLiteral("\"\U0001D11E\"yyyy") << QStringLiteral("\U0001D11E2024");
    QTest::newRow("emoji escaped") << d << QStringLiteral("dd\\\U0001F600") << QStringLiteral("05\U0001F600");
}

// Compares vb::Format of each date with its pattern against the expected text.
void TestVBRuntime::formatDate()
{
    QFETCH(QDateTime, dt);
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QCOMPARE(vb::Format(dt, pattern), text);
}

// Covers the two fixed dates, SQL date texts both ways, the short and general date texts, CDate
// parsing and day differences.
void TestVBRuntime::dates()
{
    // DayZero is 1899-12-30 and NoDate is 1900-01-01, both at midnight.
    QCOMPARE(vb::SqlDateText(vb::DayZero()), QStringLiteral("1899-12-30 00:00:00"));
    QCOMPARE(vb::SqlDateText(vb::NoDate()), QStringLiteral("1900-01-01 00:00:00"));
    // SqlDate wraps the same text in single quotes, ready to place in a statement.
    QCOMPARE(vb::SqlDate(vb::MakeDateTime(2024, 2, 29, 23, 59, 58)), QStringLiteral("'2024-02-29 23:59:58'"));
    QCOMPARE(vb::FromSqlDateText(QStringLiteral("2024-02-29 23:59:58")), vb::MakeDateTime(2024, 2, 29, 23, 59, 58));
    QCOMPARE(vb::FromSqlDateText(QStringLiteral("2024-02-29")), vb::MakeDate(2024, 2, 29));
    // 2023 is not a leap year, so 29 February gives an invalid date instead of a shifted one.
    QVERIFY(!vb::FromSqlDateText(QStringLiteral("2023-02-29")).isValid());
    // Sets the short date pattern to month first. The ShortDateText, CDate and GeneralDateText
    // checks below expect month-first texts.
    vb::SetShortDateFormat(QStringLiteral("M/d/yyyy"));
    QCOMPARE(vb::ShortDateText(vb::MakeDate(2024, 3, 5)), QStringLiteral("3/5/2024"));
    QCOMPARE(vb::CDate(QStringLiteral("3/5/2024")), vb::MakeDate(2024, 3, 5));
    // CDate also reads a day/month-name/year text.
    QCOMPARE(vb::CDate(QStringLiteral("05/Mar/2024")), vb::MakeDate(2024, 3, 5));
    QCOMPARE(vb::CDate(QStringLiteral("3/5/2024 2:07:09 PM")), vb::MakeDateTime(2024, 3, 5, 14, 7, 9));
    QCOMPARE(vb::GeneralDateText(vb::MakeDateTime(2024, 3, 5, 14, 7, 9)), QStringLiteral("3/5/2024 2:07:09 PM"));
    // A date with no time part shows without a time.
    QCOMPARE(vb::GeneralDateText(vb::MakeDate(2024, 3, 5)), QStringLiteral("3/5/2024"));
    QVERIFY(!vb::IsDate(QStringLiteral("not a date")));
    // Across a month end, 31 March to 1 April is one day.
    QCOMPARE(vb::DaysBetween(vb::MakeDate(2024, 3, 31), vb::MakeDate(2024, 4, 1)), 1);
    // A number is read as days after DayZero, and the fraction as part of a day: 45000.5 gives
    // noon on 15 March 2023.
    QCOMPARE(vb::CDate(QVariant(45000.5)), vb::MakeDateTime(2023, 3, 15, 12, 0, 0));
}

void TestVBRuntime::colours()
{
    // &HBBGGRR&: &H0000FF& is red, &HBFBFBF& grey.
    QCOMPARE(vb::ToQColor(0x0000FFu), QColor(255, 0, 0));
    // The low byte is red and the high byte blue, so 0xFF0000 is blue.
    QCOMPARE(vb::ToQColor(0xFF0000u), QColor(0, 0, 255));
    QCOMPARE(vb::ToQColor(0xBFBFBFu), QColor(0xBF, 0xBF, 0xBF));
    // FromQColor reverses ToQColor: red 0x12 goes to the low byte, giving 0x563412.
    QCOMPARE(vb::FromQColor(QColor(0x12, 0x34, 0x56)), 0x563412u);
    QVERIFY(vb::ToQColor(0x8000000Fu).isValid());
    // Twips and pixels convert both ways: 1500 twips give 100 pixels, and 100 pixels give 1500
    // twips.
    QCOMPARE(vb::TwipsToPixels(1500), 100);
    QCOMPARE(vb::PixelsToTwips(100), 1500);
}


// Each row sets the modes of the two folders on the way to the settings file and names the one
// that the prompt should report as writable by others.
void TestVBRuntime::settingsOnlyWhereNoOneElseMayWrite_data()
{
    QTest::addColumn<int>("configMode"); // of "config", the folder settings are kept under
    QTest::addColumn<int>("folderMode"); // of "config/Ornivex", the settings folder in it
    QTest::addColumn<QString>("told");   // the folder named as one others may write in; empty: kept
    // The group write bit is set here, so the test gives the folder to SharedGroup before changing
    // its mode.
    QTest::newRow("a settings folder a shared group may write in") << 0755 << 02775 << "config/Ornivex";
    QTest::newRow("a settings folder others may write in") << 0755 << 0757 << "config/Ornivex";
    // The settings folder itself is private enough, but the folder above it is writable by anyone.
    QTest::newRow("a folder above it others may write in") << 0777 << 0755 << "config";
    // Only the owner may write on the way, so the planted value is read and no prompt is expected.
    QTest::newRow("the user's own folders") << 0755 << 0700 << "";
}

// Settings are read and written only where no one else may change the way to their file nor write
// in its folder. Elsewhere a value another member planted there is not read (the default is), a
// link put at the file's name leads no save or delete to the file it names, and the program says
// once which folder others may write in. Where the way is the user's, the value is read, and a
// settings file the program makes is the user's alone to read.
void TestVBRuntime::settingsOnlyWhereNoOneElseMayWrite()
{
    QFETCH(int, configMode);
    QFETCH(int, folderMode);
    QFETCH(QString, told);
    // Everything is created inside a temporary folder, which is removed when base goes out of
    // scope.
    QTemporaryDir base;
    QDir dir(base.path());
    QVERIFY(dir.mkpath(QStringLiteral("config/Ornivex")) && dir.mkdir(QStringLiteral("private")));
    // Points user-scope INI settings at the temporary config folder. file is where the test
    // expects the settings of "Probe" to be kept.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
    const QString file = dir.filePath(QStringLiteral("config/Ornivex/Probe.ini"));
    // secret lies outside the settings folders and stands as the target of the link made further
    // down.
    const QString secret = dir.filePath(QStringLiteral("private/secret"));
    // put succeeds only if the file opens and every byte is written.
    const auto put = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    };
    const auto contents = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    };
    // The planted value is written before the modes change, while the folders are still writable.
    QVERIFY(put(file, "[Database]\nKey=planted\n"));
    QVERIFY(put(secret, "PRECIOUS"));
    // Giving a folder to a group the user does not own needs root, so the shared-group row is
    // skipped for other users.
    if (folderMode & 020) {
        if (::geteuid() != 0)
            QSKIP("giving a folder to a group shared with another account needs root");
        // A uid_t of -1 leaves the owner as it is and changes only the group.
        QVERIFY(::chown(QFile::encodeName(dir.filePath(QStringLiteral("config/Ornivex"))).constData(), uid_t(-1),
                        SharedGroup) == 0);
    }
    QVERIFY(::chmod(QFile::encodeName(dir.filePath(QStringLiteral("config/Ornivex"))).constData(), mode_t(folderMode)) == 0);
    QVERIFY(::chmod(QFile::encodeName(dir.filePath(QStringLiteral("config"))).constData(), mode_t(configMode)) == 0);
    // boxes is created before any settings call. Its prompts are compared at the end of each
    // branch.
    ScriptedBoxes boxes;

    // The planted "Key" must be read only where no one else may write on the way. Elsewhere the
    // default comes back.
    const QString key = vb::GetSetting(QStringLiteral("Probe"), QStringLiteral("Database"), QStringLiteral("Key"),
                                       QStringLiteral("default"));
    QCOMPARE(key, told.isEmpty() ? QStringLiteral("planted") : QStringLiteral("default"));

    // The planted file is removed so that the following steps start from no file at the settings
    // name.
    QVERIFY(QFile::remove(file));
    if (told.isEmpty()) {
        // A file made anew is the user's alone, whatever the umask.
        vb::SaveSetting(QStringLiteral("Probe"), QStringLiteral("Login"), QStringLiteral("LastUser"), QStringLiteral("Admin"));
        // fileMode is expected to give 0600: read and write for the owner only.
        QCOMPARE(fileMode(file), 0600);
        QCOMPARE(vb::GetSetting(QStringLiteral("Probe"), QStringLiteral("Login"), QStringLiteral("LastUser")),
                 QStringLiteral("Admin"));
        // After DeleteSetting removes the section, GetSetting falls back to its default "gone".
        vb::DeleteSetting(QStringLiteral("Probe"), QStringLiteral("Login"));
        QCOMPARE(vb::GetSetting(QStringLiteral("Probe"), QStringLiteral("Login"), QStringLiteral("LastUser"), QStringLiteral("gone")),
                 QStringLiteral("gone"));
        // In the user's own folders no prompt appears at all.
        QCOMPARE(boxes.prompts(), QStringList());
        return;
    }
    // A link placed at the name leads no write to the file it names.
    QVERIFY(QFile::link(secret, file));
    // Both a save and a delete are tried through the link, so neither kind of write may reach the
    // file it names.
    vb::SaveSetting(QStringLiteral("Probe"), QStringLiteral("Login"), QStringLiteral("LastUser"), QStringLiteral("Admin"));
    vb::DeleteSetting(QStringLiteral("Probe"), QStringLiteral("Database"));
    // secret still holds its bytes, so nothing was written to it or truncated.
    QCOMPARE(contents(secret), QByteArray("PRECIOUS"));
    // The link itself is still in place and still names secret, so the settings file was neither
    // replaced nor removed.
    QCOMPARE(QFileInfo(file).symLinkTarget(), secret);
    // GetSetting, SaveSetting and DeleteSetting all met the same folder, yet exactly one prompt is
    // expected, naming that folder.
    QCOMPARE(boxes.prompts(),
             QStringList{QStringLiteral("Others may write in the folder %1, on the way to this program's settings; settings "
                                        "are not read from there, and changes to them are not kept.")
                             .arg(dir.filePath(told))});
}

// Runs all the slots under a QCoreApplication with no GUI. The moc include that follows is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestVBRuntime)
#include "tst_vbruntime.moc"
