// The invoice arithmetic and rules without the window: line figures, half-to-even cases,
// round-off, the figures and totals the books keep, IGST rate split, the limits of the discount
// rate and the GST rates, numbers, inter-state decisions, categories and posting sides.
#include "platform/QeFigure.h"
#include "records/documents/InvoiceCompute.h"

#include <QtTest>

using namespace InvoiceCompute;

namespace {
// Shorthand that builds a Currency from a text literal.
Currency C(const char *text) { return Currency::fromText(QString::fromLatin1(text)); }
} // namespace

// Each slot calls the InvoiceCompute functions directly with Currency values built from text.
// Results are compared through toPlainText, which drops trailing zeros: 8.10 reads "8.1" and
// 100.00 reads "100".
class TestInvoiceCompute : public QObject {
    Q_OBJECT
private slots:
    void goodsLine_data();
    void goodsLine();
    void percentHalfEven_data();
    void percentHalfEven();
    void serviceLine_data();
    void serviceLine();
    void netAmount_data();
    void netAmount();
    void figuresTheBooksKeep_data();
    void figuresTheBooksKeep();
    void totalsTheBooksKeep_data();
    void totalsTheBooksKeep();
    void lineGSTRates_data();
    void lineGSTRates();
    void igstSplit_data();
    void igstSplit();
    void discountRateLimit_data();
    void discountRateLimit();
    void alternateUnitRate_data();
    void alternateUnitRate();
    void numbers();
    void interstate_data();
    void interstate();
    void category_data();
    void category();
    void postingSides_data();
    void postingSides();
    void moneyTexts_data();
    void moneyTexts();
};

// Worked examples: qty, rate, dis%, SGST%, CGST%, cess% -> discount, taxable, CGST, SGST, IGST,
// cess, amount, IGST%, net rate.
void TestInvoiceCompute::goodsLine_data()
{
    // Every column holds text, which is read into Currency so each figure keeps its exact
    // decimals.
    for (const char *c : {"qty", "rate", "dis", "sgstPct", "cgstPct", "cessPct", "discount", "taxable", "cgst", "sgst",
                          "igst", "cess", "amount", "igstPct", "netRate"}) {
        QTest::addColumn<QString>(c);
    }
    // Adds one named row and streams its texts in the column order above.
    auto row = [](const char *name, QStringList v) {
        auto &r = QTest::newRow(name);
        for (const QString &s : v) { r << s; }
    };
    // 3 × 33.335 = 100.005, which half to even keeps at 100.00 because the 0 before the 5 is even.
    // The net rate is 100.00 / 3 = 33.33.
    row("gross 100.005 rounds to 100.00", {"3", "33.335", "0", "0", "0", "0", "0", "100", "0", "0", "0", "0", "100", "0", "33.33"});
    // 10 % of 100 is 10, leaving 90. 9 % of 90 is 8.10 for each half, IGST is their sum 16.20, and
    // the amount is 90 + 16.20 = 106.20. With qty 1 the net rate equals the amount.
    row("10% off, 9+9", {"1", "100", "10", "9", "9", "0", "10", "90", "8.1", "8.1", "16.2", "0", "106.2", "18", "106.2"});
    row("2.5+2.5 on 40", {"4", "10", "0", "2.5", "2.5", "0", "0", "40", "1", "1", "2", "0", "42", "5", "10.5"});
    // 5 % of 10.50 is 0.525, and half to even keeps 0.52 because 2 is even. The IGST column
    // repeats the single half, so IGST is the sum of CGST and SGST rather than an added tax.
    row("tax half to even, down", {"1", "10.5", "0", "5", "0", "0", "0", "10.5", "0", "0.52", "0.52", "0", "11.02", "5", "11.02"});
    // 5 % of 1.50 is 0.075, and half to even goes up to 0.08 because 7 is odd.
    row("tax half to even, up", {"1", "1.5", "0", "5", "0", "0", "0", "1.5", "0", "0.08", "0.08", "0", "1.58", "5", "1.58"});
    row("gross half to even, up", {"1", "0.135", "0", "0", "0", "0", "0", "0.14", "0", "0", "0", "0", "0.14", "0", "0.14"});
    row("gross half to even, down", {"1", "0.125", "0", "0", "0", "0", "0", "0.12", "0", "0", "0", "0", "0.12", "0", "0.12"});
    // 2 × 250 = 500, and 14 % gives 70 per half and IGST 140. Cess at 12 % of 500 is 60, so the
    // amount is 500 + 140 + 60 = 700 and the net rate is 700 / 2 = 350.
    row("28% with cess 12", {"2", "250", "0", "14", "14", "12", "0", "500", "70", "70", "140", "60", "700", "28", "350"});
    // 10 % of 20.25 is 2.025, kept at 2.02 half to even, so the taxable value is 20.25 - 2.02 =
    // 18.23.
    row("discount half to even", {"1", "20.25", "10", "0", "0", "0", "2.02", "18.23", "0", "0", "0", "0", "18.23", "0", "18.23"});
    // 0.125 % of 30 is 0.0375, rounded to 0.04 per half. The amount of 30.08 over qty 3 is
    // 10.0266…, giving a net rate of 10.03.
    row("net rate of a third", {"3", "10", "0", "0.125", "0.125", "0", "0", "30", "0.04", "0.04", "0.08", "0", "30.08", "0.25", "10.03"});
    // 2 × 120 = 240, and 5 % off is 12, leaving 228 taxable. 9 % gives 20.52 per half, so the
    // amount is 269.04, or 134.52 per box.
    row("alternate unit, 2 boxes at 120", {"2", "120", "5", "9", "9", "0", "12", "228", "20.52", "20.52", "41.04", "0", "269.04", "18", "134.52"});
    // A negative quantity makes every money figure negative. The net rate, amount over qty, stays
    // positive: -118 / -1 = 118.
    row("negative quantity", {"-1", "100", "0", "9", "9", "0", "0", "-100", "-9", "-9", "-18", "0", "-118", "18", "118"});
}

// Builds the line from the row's texts and compares each output through toPlainText.
void TestInvoiceCompute::goodsLine()
{
    QFETCH(QString, qty); QFETCH(QString, rate); QFETCH(QString, dis); QFETCH(QString, sgstPct);
    QFETCH(QString, cgstPct); QFETCH(QString, cessPct);
    GoodsLineIn in;
    in.Qty = Currency::fromText(qty);
    in.Rate = Currency::fromText(rate);
    in.DisPct = Currency::fromText(dis);
    in.SGSTPct = Currency::fromText(sgstPct);
    in.CGSTPct = Currency::fromText(cgstPct);
    in.CessPct = Currency::fromText(cessPct);
    const GoodsLineOut out = ComputeGoodsLine(in);
    QTEST(out.Discount.toPlainText(), "discount");
    QTEST(out.Taxable.toPlainText(), "taxable");
    QTEST(out.CGST.toPlainText(), "cgst");
    QTEST(out.SGST.toPlainText(), "sgst");
    QTEST(out.IGST.toPlainText(), "igst");
    QTEST(out.Cess.toPlainText(), "cess");
    QTEST(out.Amount.toPlainText(), "amount");
    QTEST(out.IGSTPct.toPlainText(), "igstPct");
    QTEST(out.NetRate.toPlainText(), "netRate");
}

// Pct rounds amount × rate / 100 half to even at two decimals. For example, 2.50 at 1 is 0.025 →
// 0.02, 3.50 at 1 is 0.035 → 0.04, and 33.33 at 0.125 is 0.0416625 → 0.04. A negative amount
// rounds the same way on the other side of zero.
void TestInvoiceCompute::percentHalfEven_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("result");
    QTest::newRow("10.50 at 5") << "10.50" << "5" << "0.52";
    QTest::newRow("1.50 at 5") << "1.50" << "5" << "0.08";
    QTest::newRow("2.50 at 1") << "2.50" << "1" << "0.02";
    QTest::newRow("3.50 at 1") << "3.50" << "1" << "0.04";
    QTest::newRow("90 at 9") << "90" << "9" << "8.1";
    QTest::newRow("1000 at 0.125") << "1000" << "0.125" << "1.25";
    QTest::newRow("33.33 at 0.125") << "33.33" << "0.125" << "0.04";
    QTest::newRow("negative -10.50 at 5") << "-10.50" << "5" << "-0.52";
    QTest::newRow("zero rate") << "999.99" << "0" << "0";
}

void TestInvoiceCompute::percentHalfEven()
{
    QFETCH(QString, amount);
    QFETCH(QString, rate);
    QTEST(Pct(Currency::fromText(amount), Currency::fromText(rate)).toPlainText(), "result");
}

// A service line starts from its taxable value. IGST is SGST + CGST, and the amount adds IGST and
// cess: 200 at 2.5 + 2.5 with 1 % cess gives 5, 5, 10 and 2, for 212. A taxable value of zero or
// below does not count, and then every figure is zero.
void TestInvoiceCompute::serviceLine_data()
{
    QTest::addColumn<QString>("taxable");
    QTest::addColumn<QString>("sgstPct");
    QTest::addColumn<QString>("cgstPct");
    QTest::addColumn<QString>("cessPct");
    QTest::addColumn<bool>("counts");
    QTest::addColumn<QString>("sgst");
    QTest::addColumn<QString>("cgst");
    QTest::addColumn<QString>("igst");
    QTest::addColumn<QString>("cess");
    QTest::addColumn<QString>("amount");
    QTest::newRow("1000 at 9+9") << "1000" << "9" << "9" << "0" << true << "90" << "90" << "180" << "0" << "1180";
    QTest::newRow("with cess") << "200" << "2.5" << "2.5" << "1" << true << "5" << "5" << "10" << "2" << "212";
    QTest::newRow("half to even") << "10.5" << "5" << "5" << "0" << true << "0.52" << "0.52" << "1.04" << "0" << "11.54";
    // A zero-rated service keeps its value with no tax.
    QTest::newRow("zero-rated keeps its value") << "500" << "0" << "0" << "0" << true << "0" << "0" << "0" << "0" << "500";
    QTest::newRow("one half zero") << "100" << "9" << "0" << "0" << true << "9" << "0" << "9" << "0" << "109";
    QTest::newRow("no taxable value") << "0" << "9" << "9" << "0" << false << "0" << "0" << "0" << "0" << "0";
    QTest::newRow("negative value") << "-50" << "9" << "9" << "0" << false << "0" << "0" << "0" << "0" << "0";
}

// The input is built in the order taxable, SGST %, CGST %, cess %.
void TestInvoiceCompute::serviceLine()
{
    QFETCH(QString, taxable); QFETCH(QString, sgstPct); QFETCH(QString, cgstPct); QFETCH(QString, cessPct);
    const ServiceLineOut out = ComputeServiceLine({Currency::fromText(taxable), Currency::fromText(sgstPct),
                                                   Currency::fromText(cgstPct), Currency::fromText(cessPct)});
    QTEST(out.Counts, "counts");
    QTEST(out.SGST.toPlainText(), "sgst");
    QTEST(out.CGST.toPlainText(), "cgst");
    QTEST(out.IGST.toPlainText(), "igst");
    QTEST(out.Cess.toPlainText(), "cess");
    QTEST(out.Amount.toPlainText(), "amount");
}

// The total less the discount is rounded half to even, first to two decimals and then to a whole
// rupee. The round-off is the difference between the two, and the applied discount is the total
// less the two-decimal figure. For 500 less 20.255: 479.745 becomes 479.74, the net is 480, the
// round-off .26 and the applied discount 20.26.
void TestInvoiceCompute::netAmount_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<bool>("applies");
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("roundupText");
    QTest::addColumn<QString>("netText");
    QTest::addColumn<QString>("discountShown");     // as the discount box shows it on reopening
    QTest::addColumn<QString>("discountApplied");   // as the printed page shows it
    // 1234.50 lies exactly halfway, and half to even gives 1234, so the round-off -.50 is shown
    // with its sign.
    QTest::newRow("1234.50 down to even") << "1234.50" << "" << true << "1234" << "-.50" << "1234.00" << "" << "";
    QTest::newRow("1235.50 up to even") << "1235.50" << "" << true << "1236" << ".50" << "1236.00" << "" << "";
    QTest::newRow("whole total") << "1000.00" << "" << true << "1000" << "" << "1000.00" << "" << "";
    QTest::newRow("discount half to even") << "500.00" << "20.255" << true << "480" << ".26" << "480.00" << "20.255" << "20.26";
    // 479.735 also rounds to 479.74 because 3 is odd, so this discount prints as 20.26 too.
    QTest::newRow("discount of three decimals, down") << "500.00" << "20.265" << true << "480" << ".26" << "480.00" << "20.265" << "20.26";
    // 1001.495 -> 1001.50 -> 1002; the discount taken as 20.26 would give 1001.
    QTest::newRow("net on a half rupee") << "1021.75" << "20.255" << true << "1002" << ".50" << "1002.00" << "20.255" << "20.25";
    // 1022.19 - 20.255 = 1001.935, which rounds to 1001.94. A round-off of .06 makes 1002, and the
    // applied discount is 1022.19 - 1001.94 = 20.25.
    QTest::newRow("round-off by a half paisa") << "1022.19" << "20.255" << true << "1002" << ".06" << "1002.00" << "20.255" << "20.25";
    // ReadAmount takes the leading 18 and drops the rest. The discount therefore shows as 18.00,
    // and 118 - 18 = 100 leaves no round-off.
    QTest::newRow("discount text with tail") << "118" << "18abc" << true << "100" << "" << "100.00" << "18.00" << "18.00";
    QTest::newRow("1180.40") << "1180.40" << "" << true << "1180" << "-.40" << "1180.00" << "" << "";
    // A discount larger than the total gives a negative net; nothing holds it at zero.
    QTest::newRow("discount above total") << "100" << "150" << true << "-50" << "" << "-50.00" << "150.00" << "150.00";
    // With no total the net amount does not apply, yet the discount box still shows 5.00.
    QTest::newRow("zero total leaves labels") << "" << "5" << false << "0" << "" << "" << "5.00" << "5.00";
}

void TestInvoiceCompute::netAmount()
{
    QFETCH(QString, total);
    QFETCH(QString, discount);
    QFETCH(bool, applies);
    // Reopened, the discount box reads back the very value typed.
    QTEST(DiscountText(ReadAmount(discount)), "discountShown");
    // Writing the discount and reading it back gives the same value, so three decimals such as
    // 20.255 survive reopening.
    QCOMPARE(ReadAmount(DiscountText(ReadAmount(discount))), ReadAmount(discount));
    const NetAmountOut out = ComputeNetAmount(ReadAmount(total), ReadAmount(discount));
    QCOMPARE(out.Applies, applies);
    // Rows with no net amount stop after the discount checks.
    if (!applies) { return; }
    QTEST(out.Net.toPlainText(), "net");
    QTEST(MoneyText(out.Roundup), "roundupText");
    QTEST(MoneyText(out.Net), "netText");
    // The round-off always takes the rounded figure to the whole amount.
    QCOMPARE(out.Net - out.Roundup, out.Before);
    // The page adds up: total - discount applied + round-off = net amount, each at two decimals.
    const Currency applied = DiscountApplied(ReadAmount(total), ReadAmount(discount));
    QTEST(MoneyText(applied), "discountApplied");
    // Works from the two-decimal texts as the page prints them, for example 1021.75 - 20.25 + .50
    // = 1002.00.
    QCOMPARE(ReadAmount(MoneyText(ReadAmount(total))) - ReadAmount(MoneyText(applied)) + ReadAmount(MoneyText(out.Roundup)),
             ReadAmount(MoneyText(out.Net)));
}

// A figure the books cannot keep is named with the limit it passes: an amount past the largest
// money figure either side of zero (a line of 12,345,678,901 at 45.50 was once saved), a rate
// past the largest rate, or past the range of money values altogether (a rate of
// 900000000000000 once gave CGST 7213023705161.79, never a wrapped amount now).
void TestInvoiceCompute::figuresTheBooksKeep_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("in");   // goods: qty, rate, dis%, SGST%, CGST%, cess%; service: taxable, SGST%, CGST%, cess%; net: total, discount
    QTest::addColumn<QString>("refusal");  // with the line in goods or service row 1
    // The figure computed in spite of any refusal, as toPlainText shows it, or "Overflow" when it
    // leaves the money range.
    QTest::addColumn<QString>("amount");
    const QString more = QStringLiteral(" can not be more than 99,99,99,99,999.99.");
    // Tax at 9 % of this rate is too big for the money range, so the amount reads Overflow and is
    // refused.
    QTest::newRow("goods: rate 900000000000000 at 9+9") << "goods" << QStringList{"1", "900000000000000", "0", "9", "9", "0"}
                                                      << "Amount In Goods Row 1" + more << "Overflow";
    // 12,345,678,901 × 45.50 = 561,728,389,995.50. 9 % of that is 50,555,555,099.595, kept at .60
    // half to even, so the amount is 662,839,500,194.70, past the largest.
    QTest::newRow("goods: 12,345,678,901 at 45.50") << "goods" << QStringList{"12345678901", "45.50", "0", "9", "9", "0"}
                                                  << "Amount In Goods Row 1" + more << "662839500194.7";
    // Exactly the largest money figure, so nothing is refused.
    QTest::newRow("goods: the largest amount") << "goods" << QStringList{"1", "99999999999.99", "0", "0", "0", "0"} << QString()
                                             << "99999999999.99";
    // 0.0001 % of 99,999,999,999.99 is 99,999.99999999, which rounds to 100,000.00 and lifts the
    // amount to 100,000,099,999.99.
    QTest::newRow("goods: a cess of a ten-thousandth per cent carries it past") << "goods" << QStringList{"1", "99999999999.99", "0", "0", "0", "0.0001"}
                                                         << "Amount In Goods Row 1" + more << "100000099999.99";
    // 2 × 99,999,999,999.99 is 199,999,999,999.98 of gross value. The 100 % discount equals that
    // sum, so the discount is refused while the amount comes to 0.
    QTest::newRow("goods: given free, the discount past") << "goods" << QStringList{"2", "99999999999.99", "100", "0", "0", "0"}
                                                        << "Discount In Goods Row 1" + more << "0";
    // Negative figures are judged against the mirrored limit and named with "less than".
    QTest::newRow("goods: a return past the largest") << "goods" << QStringList{"-2", "99999999999.99", "0", "0", "0", "0"}
                                                    << "Amount In Goods Row 1 can not be less than -99,99,99,99,999.99."
                                                    << "-199999999999.98";
    // 0.0001 × 99,999,999,999.9999 gives an amount of 10,000,000.00 after rounding. Then
    // 10,000,000 / 0.0001 = 100,000,000,000 as the net rate, past the four-decimal limit.
    QTest::newRow("goods: net rate of a tiny qty past") << "goods" << QStringList{"0.0001", "99999999999.9999", "0", "0", "0", "0"}
                                                      << "NetRate In Goods Row 1 can not be more than 99,99,99,99,999.9999."
                                                      << "10000000";
    // 9 % of 99,999,999,999.99 is 8,999,999,999.9991, which rounds to 9,000,000,000.00 per half.
    // The amount becomes 99,999,999,999.99 + 18,000,000,000 = 117,999,999,999.99.
    QTest::newRow("service: the largest taxable value at 9+9") << "service" << QStringList{"99999999999.99", "9", "9", "0"}
                                                             << "Amount In Service Row 1" + more << "117999999999.99";
    // 9 % of 84,745,762,711 is exactly 7,627,118,643.99. Twice that plus the value is
    // 99,999,999,998.98, which is 1.01 under the limit.
    QTest::newRow("service: large but kept") << "service" << QStringList{"84745762711", "9", "9", "0"} << QString()
                                           << "99999999998.98";
    // 99,999,999,999.99 rounds up to a whole 100,000,000,000, so the round-off alone carries the
    // net past the limit.
    QTest::newRow("net: round-off past the largest") << "net" << QStringList{"99999999999.99", "0"}
                                                   << "Net Amount" + more << "100000000000";
    // The .49 rounds down to 99,999,999,999, which is kept.
    QTest::newRow("net: the largest whole net amount") << "net" << QStringList{"99999999999.49", "0"} << QString()
                                                     << "99999999999";
    // A total this large cannot be held as a money value, so the net reads Overflow and is still
    // refused.
    QTest::newRow("net: past the range") << "net" << QStringList{"922337203685477.58", "0"} << "Net Amount" + more
                                       << "Overflow";
}

// Each kind runs its own computation, and PastLargest then names the first figure past a limit.
// The text passed in becomes part of the field's name, and an empty result means every figure is
// kept.
void TestInvoiceCompute::figuresTheBooksKeep()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, in);
    QFETCH(QString, refusal);
    QFETCH(QString, amount);
    auto c = [&in](int i) { return Currency::fromText(in[i]); };
    if (kind == "goods") {
        const GoodsLineOut out = ComputeGoodsLine({c(0), c(1), c(2), c(3), c(4), c(5)});
        QCOMPARE(PastLargest(out, QStringLiteral("In Goods Row 1")), refusal);
        QCOMPARE(out.Amount.toPlainText(), amount);
    } else if (kind == "service") {
        const ServiceLineOut out = ComputeServiceLine({c(0), c(1), c(2), c(3)});
        QCOMPARE(PastLargest(out, QStringLiteral("In Service Row 1")), refusal);
        QCOMPARE(out.Amount.toPlainText(), amount);
    } else {
        const NetAmountOut out = ComputeNetAmount(c(0), c(1));
        // Every net row has a total, so the net amount always applies here.
        QVERIFY(out.Applies);
        QCOMPARE(PastLargest(out), refusal);
        QCOMPARE(out.Net.toPlainText(), amount);
    }
}

// Lines the books keep one by one may make totals they do not: the invoice's amount, its total
// tax (with a return line bringing the amount back), its quantity.
void TestInvoiceCompute::totalsTheBooksKeep_data()
{
    // Each line is kept on its own; only the running totals pass a limit.
    QTest::addColumn<QStringList>("lines");    // qty, rate, dis%, SGST%, CGST%, cess% each, joined by "/"
    QTest::addColumn<QString>("refusal");
    // 50,000,000,000 + 49,999,999,999.99 is exactly the largest amount, so it is kept.
    QTest::newRow("kept") << QStringList{"1/50000000000/0/0/0/0", "1/49999999999.99/0/0/0/0"} << QString();
    // 60,000,000,000 + 40,000,000,000 = 100,000,000,000, which passes the limit by a paisa.
    QTest::newRow("two lines past the largest") << QStringList{"1/60000000000/0/0/0/0", "1/40000000000/0/0/0/0"}
                                                << "Total Amount can not be more than 99,99,99,99,999.99.";
    // Each of the first two lines has 30,000,000,000 taxable, 50 % CGST, 50 % SGST and 100 % cess,
    // for an amount of 90,000,000,000. The -90,000,000,000 return keeps the total amount at
    // 90,000,000,000, while the taxes of the first two lines still add past the limit.
    QTest::newRow("the tax past, the amount brought back by a return")
        << QStringList{"1/30000000000/0/50/50/100", "1/30000000000/0/50/50/100", "-1/90000000000/0/0/0/0"}
        << "Total Tax can not be more than 99,99,99,99,999.99.";
    // 99,999,999,999 + 1 = 100,000,000,000 units, past the quantity limit. A rate of 0 keeps each
    // line's money at zero.
    QTest::newRow("the quantity past") << QStringList{"99999999999/0/0/0/0/0", "1/0/0/0/0/0"}
                                       << "Total Qty can not be more than 99,99,99,99,999.9999.";
}

void TestInvoiceCompute::totalsTheBooksKeep()
{
    QFETCH(QStringList, lines);
    InvoiceTotals totals;
    for (const QString &line : lines) {
        const QStringList v = line.split(QLatin1Char('/'));
        const GoodsLineIn in{Currency::fromText(v[0]), Currency::fromText(v[1]), Currency::fromText(v[2]),
                             Currency::fromText(v[3]), Currency::fromText(v[4]), Currency::fromText(v[5])};
        const GoodsLineOut out = ComputeGoodsLine(in);
        // Each line must be kept on its own before it is added, so any refusal comes from the
        // totals.
        QCOMPARE(PastLargest(out, QString()), QString());
        totals.Add(in, out);
    }
    // The refusal for the totals, empty when every total is kept.
    QTEST(PastLargest(totals), "refusal");
}

// A line's CGST % and SGST % take what a GST group's rate cells take, at most 100, and its IGST %
// their sum, at most 200, with the same message; a cess stays a rate past 100.
void TestInvoiceCompute::lineGSTRates_data()
{
    // name is the cell's name inside the refusal, and igst chooses the 200 limit over 100.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("igst");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("SGST% 100") << "SGST%" << false << "100" << QString();
    QTest::newRow("SGST% 150") << "SGST%" << false << "150" << "SGST% can not be more than 100.";
    QTest::newRow("CGST% a ten-thousandth past") << "CGST%" << false << "100.0001" << "CGST% can not be more than 100.";
    QTest::newRow("IGST% 200") << "IGST%" << true << "200" << QString();
    QTest::newRow("IGST% 200.5") << "IGST%" << true << "200.5" << "IGST% can not be more than 200.";
    QTest::newRow("IGST% 1000") << "IGST%" << true << "1000" << "IGST% can not be more than 200.";
}

void TestInvoiceCompute::lineGSTRates()
{
    QFETCH(QString, name);
    QFETCH(bool, igst);
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    const QeFigure::Rule rule = LineGSTRate(name, igst);
    QCOMPARE(QeFigure::Refusal(text, rule), refusal);
    // A GST group's cell says the same of a rate past 100.
    if (!igst) QCOMPARE(QeFigure::Refusal(text, QeFigure::Percent(name)), refusal);
}

void TestInvoiceCompute::igstSplit_data()
{
    QTest::addColumn<QString>("igst");
    QTest::addColumn<QString>("half");
    QTest::newRow("18") << "18" << "9";
    QTest::newRow("5") << "5" << "2.5";
    QTest::newRow("0.25 splits exactly") << "0.25" << "0.125";
    QTest::newRow("3") << "3" << "1.5";
    QTest::newRow("0 clears") << "0" << "0";
    QTest::newRow("negative clears") << "-12" << "0";
}

void TestInvoiceCompute::igstSplit()
{
    QFETCH(QString, igst);
    const RateSplit s = SplitIGSTRate(Currency::fromText(igst));
    QTEST(s.CGSTPct.toPlainText(), "half");
    QTEST(s.SGSTPct.toPlainText(), "half");
    // Only a positive rate must add back from its halves; a cleared negative rate would not.
    if (Currency::fromText(igst) > Currency()) {
        QCOMPARE(s.CGSTPct + s.SGSTPct, Currency::fromText(igst));
    }
}

// The Dis% rule allows 0 up to 100 inclusive and refuses anything past, even by a ten-thousandth.
void TestInvoiceCompute::discountRateLimit_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("none") << "0" << true;
    QTest::newRow("99.99") << "99.99" << true;
    QTest::newRow("the whole line") << "100" << true;
    QTest::newRow("a ten-thousandth past") << "100.0001" << false;
    QTest::newRow("125") << "125" << false;
    // The rule judges "1e20" as text; the Currency read from it is used only when the rule allows
    // it.
    QTest::newRow("beyond any money value") << "1e20" << false;
}

void TestInvoiceCompute::discountRateLimit()
{
    QFETCH(QString, rate);
    QFETCH(bool, allowed);
    const Currency pct = Currency::fromText(rate);
    // The Dis% cell's rule.
    QCOMPARE(QeFigure::Judge(rate, QeFigure::Percent(QStringLiteral("Dis%"))) == QeFigure::State::Acceptable, allowed);
    if (allowed) {
        // A discount the rule lets through leaves a line of 100.00 at 9 + 9 % at zero or above.
        const GoodsLineOut out = ComputeGoodsLine({C("3"), C("33.335"), pct, C("9"), C("9"), C("0")});
        QVERIFY(out.Taxable >= Currency());
        QVERIFY(out.Amount >= Currency());
    }
}

// AlternateUnitRate multiplies the base unit's rate by the relation and rounds half to even at two
// decimals. For example, 0.125 → 0.12, 3.333 × 3 = 9.999 → 10.00, and 10.01 × 2.5 = 25.025 →
// 25.02.
void TestInvoiceCompute::alternateUnitRate_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("relation");
    QTest::addColumn<QString>("rate");
    QTest::newRow("12 to a box") << "10" << "12" << "120";
    QTest::newRow("rounds half to even") << "0.125" << "1" << "0.12";
    QTest::newRow("thirds") << "3.333" << "3" << "10";
    QTest::newRow("fraction relation") << "10.01" << "2.5" << "25.02";
}

void TestInvoiceCompute::alternateUnitRate()
{
    QFETCH(QString, base);
    QFETCH(QString, relation);
    QTEST(AlternateUnitRate(Currency::fromText(base), Currency::fromText(relation)).toPlainText(), "rate");
}

// A voucher number is the prefix, a slash and the number padded to four digits; a fifth digit is
// kept, not cut. Types 6 to 9 have prefixes, while type 1 has no prefix and type 10 no word.
void TestInvoiceCompute::numbers()
{
    QCOMPARE(VoucherNoString(VoucherPrefix(7), 1), QStringLiteral("SL/0001"));
    QCOMPARE(VoucherNoString(VoucherPrefix(8), 1), QStringLiteral("PRtn/0001"));
    QCOMPARE(VoucherNoString(VoucherPrefix(6), 42), QStringLiteral("PUR/0042"));
    QCOMPARE(VoucherNoString(VoucherPrefix(9), 9999), QStringLiteral("SRtn/9999"));
    QCOMPARE(VoucherNoString(VoucherPrefix(7), 10234), QStringLiteral("SL/10234"));
    QCOMPARE(VoucherTypeWord(9), QStringLiteral("Sales Return"));
    QCOMPARE(VoucherTypeWord(8), QStringLiteral("Purchase Return"));
    QCOMPARE(VoucherPrefix(1), QString());
    QCOMPARE(VoucherTypeWord(10), QString());
}

// In these rows, WindowOutOfState is true when the party's state differs from the company's or its
// registration type is 3 or 4. With a GSTIN, SavedInterstateFlag saves -1 for another state and 0
// for the company's own state, whatever the window showed. Without a GSTIN it saves the window's
// flag as it stands.
void TestInvoiceCompute::interstate_data()
{
    QTest::addColumn<int>("partyState");
    QTest::addColumn<int>("regType");
    QTest::addColumn<bool>("hasGSTIN");
    QTest::addColumn<int>("windowFlagBefore");
    QTest::addColumn<bool>("windowOut");
    QTest::addColumn<int>("savedFlag");
    // Company in state 27.
    QTest::newRow("same state, regular") << 27 << 2 << true << 0 << false << 0;
    QTest::newRow("other state, regular") << 29 << 2 << true << 0 << true << -1;
    QTest::newRow("SEZ unit in own state: window out, save within") << 27 << 3 << true << -1 << true << 0;
    QTest::newRow("SEZ developer in own state") << 27 << 4 << true << -1 << true << 0;
    QTest::newRow("SEZ in other state") << 29 << 3 << true << -1 << true << -1;
    QTest::newRow("no GSTIN, other state: window decides") << 29 << 1 << false << -1 << true << -1;
    QTest::newRow("no GSTIN, window left within") << 29 << 1 << false << 0 << true << 0;
    QTest::newRow("no GSTIN, own state") << 27 << 0 << false << 0 << false << 0;
}

void TestInvoiceCompute::interstate()
{
    QFETCH(int, partyState); QFETCH(int, regType); QFETCH(bool, hasGSTIN); QFETCH(int, windowFlagBefore);
    QTEST(WindowOutOfState(partyState, 27, regType), "windowOut");
    QTEST(SavedInterstateFlag(hasGSTIN, partyState, 27, windowFlagBefore), "savedFlag");
}

// In these rows a zero tax gives 5, even on a sales return, and a taxed sales return (type 9)
// gives 4 whatever its payment and party. Otherwise an e-commerce party gives 9, or 8 for
// registration type 3. A party with a GSTIN gives 1, or 7 for type 3, while type 4 stays 1.
// Without a GSTIN, a net below 50,000 gives 2 and 50,000 or more gives 3, for cash or credit
// alike.
void TestInvoiceCompute::category_data()
{
    QTest::addColumn<int>("vtype");
    QTest::addColumn<int>("payMode");
    QTest::addColumn<bool>("gstin");
    QTest::addColumn<bool>("ecom");
    QTest::addColumn<int>("regType");
    QTest::addColumn<QString>("net");
    QTest::addColumn<QString>("tax");
    QTest::addColumn<int>("category");
    QTest::newRow("credit B2B") << 7 << 2 << true << false << 2 << "1000" << "180" << 1;
    QTest::newRow("credit B2B, SEZ developer") << 7 << 2 << true << false << 4 << "1000" << "180" << 1;
    QTest::newRow("credit SEZ unit") << 7 << 2 << true << false << 3 << "1000" << "180" << 7;
    QTest::newRow("e-commerce") << 7 << 2 << true << true << 2 << "1000" << "180" << 9;
    QTest::newRow("e-commerce SEZ") << 7 << 2 << true << true << 3 << "1000" << "180" << 8;
    QTest::newRow("cash small") << 7 << 1 << false << false << 0 << "49999.99" << "180" << 2;
    QTest::newRow("cash at 50000") << 7 << 1 << false << false << 0 << "50000" << "180" << 3;
    QTest::newRow("credit without GSTIN, large") << 7 << 2 << false << false << 1 << "75000" << "180" << 3;
    QTest::newRow("purchase B2B") << 6 << 2 << true << false << 2 << "1000" << "180" << 1;
    QTest::newRow("purchase return cash") << 8 << 1 << false << false << 0 << "100" << "18" << 2;
    QTest::newRow("sales return B2B") << 9 << 2 << true << false << 2 << "1000" << "180" << 4;
    QTest::newRow("sales return e-commerce") << 9 << 2 << true << true << 2 << "1000" << "180" << 4;
    QTest::newRow("sales return cash") << 9 << 1 << false << false << 0 << "60000" << "18" << 4;
    QTest::newRow("no tax") << 7 << 2 << true << false << 2 << "1000" << "0" << 5;
    QTest::newRow("sales return without tax") << 9 << 2 << true << true << 2 << "1000" << "0" << 5;
}

// Fills each input the category rule reads from the row and compares the number it returns.
void TestInvoiceCompute::category()
{
    CategoryIn in;
    QFETCH(int, vtype); QFETCH(int, payMode); QFETCH(bool, gstin); QFETCH(bool, ecom); QFETCH(int, regType);
    QFETCH(QString, net); QFETCH(QString, tax);
    in.VoucherTypeID = vtype;
    in.PayModeID = payMode;
    in.PartyHasGSTIN = gstin;
    in.PartyIsECom = ecom;
    in.PartyRegTypeID = regType;
    in.NetAmount = Currency::fromText(net);
    in.TotalTax = Currency::fromText(tax);
    QTEST(InvoiceCategory(in), "category");
}

// With party account 100, each invoice type has its own invoice account. Purchase and sales return
// debit that account and credit the party, while sales and purchase return debit the party and
// credit it. A type that is no invoice is invalid, with all three accounts 0.
void TestInvoiceCompute::postingSides_data()
{
    QTest::addColumn<int>("vtype");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("invAcc");
    QTest::addColumn<int>("debit");
    QTest::addColumn<int>("credit");
    // Party account 100.
    QTest::newRow("purchase") << 6 << true << 3 << 3 << 100;
    QTest::newRow("sales") << 7 << true << 2 << 100 << 2;
    QTest::newRow("purchase return") << 8 << true << 5 << 100 << 5;
    QTest::newRow("sales return") << 9 << true << 4 << 4 << 100;
    QTest::newRow("journal is no invoice") << 1 << false << 0 << 0 << 0;
}

void TestInvoiceCompute::postingSides()
{
    QFETCH(int, vtype);
    const PostingSides s = GetPostingSides(vtype, 100);
    QTEST(s.Valid, "valid");
    QTEST(s.InvAccID, "invAcc");
    QTEST(s.DebitAccID, "debit");
    QTEST(s.CreditAccID, "credit");
}

// MoneyText prints two decimals with no grouping, drops the zero before the point, keeps the sign,
// and gives empty text for zero.
void TestInvoiceCompute::moneyTexts_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "1234.5" << "1234.50";
    QTest::newRow("no grouping") << "1234567.5" << "1234567.50";
    QTest::newRow("below one") << "0.5" << ".50";
    QTest::newRow("negative") << "-0.3" << "-.30";
    QTest::newRow("zero is empty") << "0" << "";
}

void TestInvoiceCompute::moneyTexts()
{
    QFETCH(QString, amount);
    QFETCH(QString, text);
    QCOMPARE(MoneyText(Currency::fromText(amount)), text);
    // Read back, the text gives the amount again.
    QCOMPARE(ReadAmount(text), Currency::fromText(amount));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, since nothing here draws.
QTEST_GUILESS_MAIN(TestInvoiceCompute)
#include "tst_invoicecompute.moc"
