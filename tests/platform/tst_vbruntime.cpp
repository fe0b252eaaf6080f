// Currency arithmetic, Val and Format.
#include "platform/Currency.h"
#include "platform/VB.h"

#include <QtTest>

Q_DECLARE_METATYPE(QDateTime)

class TestVBRuntime : public QObject {
    Q_OBJECT
private slots:
    void currencyParseAndText_data();
    void currencyParseAndText();
    void currencyFromDouble_data();
    void currencyFromDouble();
    void currencyArithmetic();
    void percentRounding_data();
    void percentRounding();
    void roundingModes_data();
    void roundingModes();
    void val_data();
    void val();
    void formatNumber_data();
    void formatNumber();
    void formatDate_data();
    void formatDate();
    void dates();
    void colours();
};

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
    QTest::newRow("fifth decimal half even down") << "0.00005" << true << "0";
    QTest::newRow("fifth decimal half even up") << "0.00015" << true << "0.0002";
    QTest::newRow("half with more digits rounds up") << "0.000050001" << true << "0.0001";
    QTest::newRow("exponent") << "1.5e3" << true << "1500";
    QTest::newRow("empty") << "" << false << "0";
    QTest::newRow("letters") << "12a" << false << "0";
    QTest::newRow("comma is not a decimal mark") << "1,5" << false << "0";
}

void TestVBRuntime::currencyParseAndText()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, plain);
    const auto c = Currency::parse(text);
    QCOMPARE(c.has_value(), ok);
    QCOMPARE(Currency::fromText(text).toPlainText(), plain);
}

void TestVBRuntime::currencyFromDouble_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("plain");
    QTest::newRow("binary noise") << (0.1 + 0.2) << "0.3";
    QTest::newRow("2.675 reads as written") << 2.675 << "2.675";
    QTest::newRow("half even at 4 decimals, down") << 1.00005 << "1";
    QTest::newRow("half even at 4 decimals, up") << 1.00015 << "1.0002";
    QTest::newRow("negative") << -12.34567 << "-12.3457";
    QTest::newRow("large") << 98765432.1234 << "98765432.1234";
}

void TestVBRuntime::currencyFromDouble()
{
    QFETCH(double, value);
    QFETCH(QString, plain);
    QCOMPARE(Currency::fromDouble(value).toPlainText(), plain);
}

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
    QCOMPARE((big * Currency(1000)).toPlainText(), QStringLiteral("900000000000"));
    QCOMPARE(Currency::mulDiv(Currency(10), Currency(1), Currency(3)).toPlainText(), QStringLiteral("3.3333"));
    QVERIFY(Currency(2) > Currency(1));
    QCOMPARE(Currency::fromText(QStringLiteral("2.5")).toLongHalfEven(), 2);
    QCOMPARE(Currency::fromText(QStringLiteral("3.5")).toLongHalfEven(), 4);
    QCOMPARE(Currency::fromVariant(QVariant(12)).toPlainText(), QStringLiteral("12"));
    QCOMPARE(Currency::fromVariant(QVariant(1.25)).toPlainText(), QStringLiteral("1.25"));
    QCOMPARE(Currency::fromVariant(QVariant()).toPlainText(), QStringLiteral("0"));
    QCOMPARE(Currency::fromVariant(QVariant(QStringLiteral("7.5"))).toPlainText(), QStringLiteral("7.5"));
}

void TestVBRuntime::percentRounding_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("pct");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("result");
    QTest::newRow("10.50 at 5%: half to even down") << "10.50" << "5" << 2 << "0.52";
    QTest::newRow("1.50 at 5%: half to even up") << "1.50" << "5" << 2 << "0.08";
    QTest::newRow("exact") << "200" << "9" << 2 << "18";
    QTest::newRow("quarter percent") << "1000" << "0.125" << 2 << "1.25";
    QTest::newRow("full precision") << "10.50" << "5" << 4 << "0.525";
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

void TestVBRuntime::roundingModes_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("even");
    QTest::addColumn<QString>("away");
    QTest::newRow("2.125") << "2.125" << 2 << "2.12" << "2.13";
    QTest::newRow("2.135") << "2.135" << 2 << "2.14" << "2.14";
    QTest::newRow("-2.125") << "-2.125" << 2 << "-2.12" << "-2.13";
    QTest::newRow("0.5 to whole") << "0.5" << 0 << "0" << "1";
    QTest::newRow("1.5 to whole") << "1.5" << 0 << "2" << "2";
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

void TestVBRuntime::val_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "12.5" << 12.5;
    QTest::newRow("blanks inside") << " 1 2 3" << 123.0;
    QTest::newRow("stops at letters") << "12abc" << 12.0;
    QTest::newRow("leading point") << ".5" << 0.5;
    QTest::newRow("second point stops") << "1.2.3" << 1.2;
    QTest::newRow("negative") << "-3.25" << -3.25;
    QTest::newRow("exponent") << "2e3" << 2000.0;
    QTest::newRow("hex") << "&H1F" << 31.0;
    QTest::newRow("hex 16-bit is signed") << "&HFFFF" << -1.0;
    QTest::newRow("octal") << "&O17" << 15.0;
    QTest::newRow("comma stops") << "1,234" << 1.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("text") << "abc" << 0.0;
    QTest::newRow("tabs and line feeds skipped") << "\t4\n2" << 42.0;
}

void TestVBRuntime::val()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(vb::Val(text), value);
}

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
    QTest::newRow("indian grouping") << "1234567.5" << "##,##,###.00" << "12,34,567.50";
    QTest::newRow("indian crore") << "123456789" << "##,##,###.00" << "12,34,56,789.00";
    QTest::newRow("indian short") << "999" << "##,##,###.00" << "999.00";
    QTest::newRow("indian negative") << "-100000" << "##,##,###.00" << "-1,00,000.00";
    QTest::newRow("western grouping") << "1234567.5" << "#,##0.00" << "1,234,567.50";
    QTest::newRow("# whole") << "12.5" << "#" << "13";
    QTest::newRow("# zero is empty") << "0" << "#" << "";
    QTest::newRow("0000") << "7" << "0000" << "0007";
    QTest::newRow("0000 wider") << "12345" << "0000" << "12345";
}

void TestVBRuntime::formatNumber()
{
    QFETCH(QString, value);
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QCOMPARE(vb::Format(Currency::fromText(value), pattern), text);
    QCOMPARE(vb::Format(Currency::fromText(value).toDouble(), pattern), text);
}

void TestVBRuntime::formatDate_data()
{
    QTest::addColumn<QDateTime>("dt");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    const QDateTime d = vb::MakeDateTime(2024, 3, 5, 14, 7, 9);
    QTest::newRow("dd/MMM/yyyy") << d << "dd/MMM/yyyy" << "05/Mar/2024";
    QTest::newRow("dd-MMM-yy.") << d << "dd-MMM-yy." << "05-Mar-24.";
    QTest::newRow("dd-MMM-yyyy.") << d << "dd-MMM-yyyy." << "05-Mar-2024.";
    QTest::newRow("dd-MM-yy") << d << "dd-MM-yy" << "05-03-24";
    QTest::newRow("dd/MM/yyyy") << d << "dd/MM/yyyy" << "05/03/2024";
    QTest::newRow("ddmmyyyyHHnnss") << d << "ddmmyyyyHHnnss" << "05032024140709";
    QTest::newRow("ddMMMyyyyHHnnss") << d << "ddMMMyyyyHHnnss" << "05Mar2024140709";
    QTest::newRow("HH:nn") << d << "HH:nn" << "14:07";
    QTest::newRow("minutes after hour") << d << "dd/MMM/yyyy HH:mm." << "05/Mar/2024 14:07.";
    QTest::newRow("M/d/yyyy") << d << "M/d/yyyy" << "3/5/2024";
    QTest::newRow("yyyyMMdd") << vb::MakeDate(2023, 4, 1) << "yyyyMMdd" << "20230401";
    QTest::newRow("12 hour") << d << "h:nn AM/PM" << "2:07 PM";
    QTest::newRow("quoted literal") << d << "dd\"x\"MM" << "05x03";
}

void TestVBRuntime::formatDate()
{
    QFETCH(QDateTime, dt);
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QCOMPARE(vb::Format(dt, pattern), text);
}

void TestVBRuntime::dates()
{
    QCOMPARE(vb::SqlDateText(vb::DayZero()), QStringLiteral("1899-12-30 00:00:00"));
    QCOMPARE(vb::SqlDateText(vb::NoDate()), QStringLiteral("1900-01-01 00:00:00"));
    QCOMPARE(vb::SqlDate(vb::MakeDateTime(2024, 2, 29, 23, 59, 58)), QStringLiteral("'2024-02-29 23:59:58'"));
    QCOMPARE(vb::FromSqlDateText(QStringLiteral("2024-02-29 23:59:58")), vb::MakeDateTime(2024, 2, 29, 23, 59, 58));
    QCOMPARE(vb::FromSqlDateText(QStringLiteral("2024-02-29")), vb::MakeDate(2024, 2, 29));
    QVERIFY(!vb::FromSqlDateText(QStringLiteral("2023-02-29")).isValid());
    vb::SetShortDateFormat(QStringLiteral("M/d/yyyy"));
    QCOMPARE(vb::ShortDateText(vb::MakeDate(2024, 3, 5)), QStringLiteral("3/5/2024"));
    QCOMPARE(vb::CDate(QStringLiteral("3/5/2024")), vb::MakeDate(2024, 3, 5));
    QCOMPARE(vb::CDate(QStringLiteral("05/Mar/2024")), vb::MakeDate(2024, 3, 5));
    QCOMPARE(vb::CDate(QStringLiteral("3/5/2024 2:07:09 PM")), vb::MakeDateTime(2024, 3, 5, 14, 7, 9));
    QCOMPARE(vb::GeneralDateText(vb::MakeDateTime(2024, 3, 5, 14, 7, 9)), QStringLiteral("3/5/2024 2:07:09 PM"));
    QCOMPARE(vb::GeneralDateText(vb::MakeDate(2024, 3, 5)), QStringLiteral("3/5/2024"));
    QVERIFY(!vb::IsDate(QStringLiteral("not a date")));
    QCOMPARE(vb::DaysBetween(vb::MakeDate(2024, 3, 31), vb::MakeDate(2024, 4, 1)), 1);
    QCOMPARE(vb::CDate(QVariant(45000.5)), vb::MakeDateTime(2023, 3, 15, 12, 0, 0));
}

void TestVBRuntime::colours()
{
    // &HBBGGRR&: &H0000FF& is red, &HBFBFBF& grey.
    QCOMPARE(vb::ToQColor(0x0000FFu), QColor(255, 0, 0));
    QCOMPARE(vb::ToQColor(0xFF0000u), QColor(0, 0, 255));
    QCOMPARE(vb::ToQColor(0xBFBFBFu), QColor(0xBF, 0xBF, 0xBF));
    QCOMPARE(vb::FromQColor(QColor(0x12, 0x34, 0x56)), 0x563412u);
    QVERIFY(vb::ToQColor(0x8000000Fu).isValid());
    QCOMPARE(vb::TwipsToPixels(1500), 100);
    QCOMPARE(vb::PixelsToTwips(100), 1500);
}

QTEST_GUILESS_MAIN(TestVBRuntime)
#include "tst_vbruntime.moc"
