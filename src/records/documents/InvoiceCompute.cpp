/*
 * Computes an invoice's line, total and net-amount figures in Currency. It also turns any figure
 * the books cannot keep into a refusal message, and supplies the fixed voucher-type, category,
 * inter-state and posting choices a save uses. A caller computes each line and passes its output
 * to InvoiceTotals::Add, then runs the line, the totals and the ComputeNetAmount result through
 * the PastLargest overloads, each of which returns the first refusal or an empty string. No state
 * is shared except the constants below.
 */
#include "platform/QeFigure.h"
#include "records/documents/InvoiceCompute.h"

#include "core/basQeGlobal.h"
#include "platform/VB.h"

namespace InvoiceCompute {

namespace {
// Operands for mulDiv and for halving an IGST rate, built once and reused by every call.
const Currency kHundred(100);
const Currency kOne(1);
const Currency kTwo(2);
} // namespace

Currency Pct(Currency amount, Currency rate)
{
    // Multiplying before dividing by 100 keeps full precision until the single rounding: 1234.56
    // at 18 gives 22222.08, then 222.2208, then 222.22.
    const Currency product = amount * rate;
    return Currency::mulDiv(product, kOne, kHundred, 2);
}

GoodsLineOut ComputeGoodsLine(const GoodsLineIn &in)
{
    GoodsLineOut out;
    out.IGSTPct = in.CGSTPct + in.SGSTPct;
    // Gross is rounded before the discount, so the discount and taxes start from a paisa value:
    // Qty 3 at 33.335 gives 100.005, which rounds half to even to 100.00.
    out.Gross = (in.Qty * in.Rate).roundHalfEven(2);
    out.Discount = Pct(out.Gross, in.DisPct);
    // Taxes are taken on the value after the discount, not on Gross.
    out.Taxable = out.Gross - out.Discount;
    out.CGST = Pct(out.Taxable, in.CGSTPct);
    out.SGST = Pct(out.Taxable, in.SGSTPct);
    out.IGST = out.CGST + out.SGST;
    out.Cess = Pct(out.Taxable, in.CessPct);
    // IGST is left out of Amount because it is the sum of CGST and SGST and would count them
    // twice.
    out.Amount = out.Taxable + out.CGST + out.SGST + out.Cess;
    // Amount 118.00 over Qty 4 gives a net rate of 29.50.
    out.NetRate = Currency::mulDiv(out.Amount, kOne, in.Qty, 2);
    return out;
}

ServiceLineOut ComputeServiceLine(const ServiceLineIn &in)
{
    ServiceLineOut out;
    // A taxable value of 0 or less returns every figure at its default, with Counts false.
    if (in.Taxable <= Currency()) { return out; }
    // A negative rate is treated as 0, so it gives no tax rather than a negative one.
    auto rate = [](Currency r) { return r > Currency() ? r : Currency(); };
    out.Counts = true;
    out.SGST = Pct(in.Taxable, rate(in.SGSTPct));
    out.CGST = Pct(in.Taxable, rate(in.CGSTPct));
    out.IGST = out.SGST + out.CGST;
    out.Cess = Pct(in.Taxable, rate(in.CessPct));
    out.Amount = in.Taxable + out.CGST + out.SGST + out.Cess;
    return out;
}

NetAmountOut ComputeNetAmount(Currency total, Currency discount)
{
    NetAmountOut out;
    if (total <= Currency()) { return out; }
    out.Applies = true;
    // Rounding to paisa before rounding to whole units makes Roundup exact: 500.00 less 20.255
    // gives 479.745, so Before is 479.74, Net is 480 and Roundup is 0.26.
    out.Before = (total - discount).roundHalfEven(2);
    out.Net = out.Before.roundHalfEven(0);
    out.Roundup = out.Net - out.Before;
    return out;
}

Currency DiscountApplied(Currency total, Currency discount)
{
    // This rounding must match the one ComputeNetAmount uses for Before, or the shown figures stop
    // adding up.
    return total - (total - discount).roundHalfEven(2);
}

RateSplit SplitIGSTRate(Currency igstPct)
{
    RateSplit s;
    // Halving is not rounded, so 18 gives 9 and 9; a rate of 0 or less leaves both halves at their
    // defaults.
    if (igstPct > Currency()) {
        s.CGSTPct = igstPct / kTwo;
        s.SGSTPct = s.CGSTPct;
    }
    return s;
}

Currency AlternateUnitRate(Currency baseRate, Currency relation)
{
    // A relation of 12 at a base rate of 4.125 gives 49.50.
    return (relation * baseRate).roundHalfEven(2);
}

void InvoiceTotals::Add(const GoodsLineIn &in, const GoodsLineOut &out)
{
    Amount += out.Amount;
    // Qty comes from the input because the output does not carry it; Gross and NetRate are never
    // totalled.
    Qty += in.Qty;
    Discount += out.Discount;
    Taxable += out.Taxable;
    CGST += out.CGST;
    SGST += out.SGST;
    IGST += out.IGST;
    Cess += out.Cess;
}

void InvoiceTotals::Add(const ServiceLineOut &out)
{
    // Counts is not checked here, so the caller must leave out service lines whose Counts is
    // false; Qty, Discount and Taxable stay unchanged.
    CGST += out.CGST;
    SGST += out.SGST;
    IGST += out.IGST;
    Cess += out.Cess;
    Amount += out.Amount;
}

namespace {

// A figure a save stores, under the name the window shows it by.
struct Figure {
    // Read with fromLatin1, so this is expected to be a Latin-1 literal.
    const char *name;
    Currency value;
    bool rate = false;      // a rate or a quantity, else an amount
};

QString firstPastLargest(std::initializer_list<Figure> figures, const QString &where = QString())
{
    // Figures are checked in list order and the first refusal wins, so the order in each
    // PastLargest call decides which message appears when several figures are too large.
    for (const Figure &f : figures) {
        QString name = QString::fromLatin1(f.name);
        // "Amount" with where "In Goods Row 2" becomes "Amount In Goods Row 2".
        if (!where.isEmpty()) { name += QLatin1Char(' ') + where; }
        // Rates and quantities are checked against the rate limit and everything else against the
        // money limit; an empty result means the figure is kept.
        const QString refusal = f.rate ? basQeGlobal::RatePastLargest(name, f.value)
                                       : basQeGlobal::AmountPastLargest(name, f.value);
        if (!refusal.isEmpty()) { return refusal; }
    }
    return QString();
}

} // namespace

QString PastLargest(const GoodsLineOut &out, const QString &where)
{
    return firstPastLargest({{"Amount", out.Amount},
                             {"TaxableAmt", out.Taxable},
                             {"Discount", out.Discount},
                             {"SGST", out.SGST},
                             {"CGST", out.CGST},
                             {"IGST", out.IGST},
                             {"Cess", out.Cess},
                             {"NetRate", out.NetRate, true},
                             {"IGST%", out.IGSTPct, true}},
                            where);
}

QString PastLargest(const ServiceLineOut &out, const QString &where)
{
    return firstPastLargest(
        {{"Amount", out.Amount}, {"SGST", out.SGST}, {"CGST", out.CGST}, {"IGST", out.IGST}, {"Cess", out.Cess}}, where);
}

QString PastLargest(const InvoiceTotals &t)
{
    // Total Tax leaves IGST out because IGST is the sum of CGST and SGST; Total Qty is checked as
    // a rate.
    return firstPastLargest({{"Total Amount", t.Amount},
                             {"Taxable Value", t.Taxable},
                             {"Total Disc", t.Discount},
                             {"CGST", t.CGST},
                             {"SGST", t.SGST},
                             {"IGST", t.IGST},
                             {"Cess", t.Cess},
                             {"Total Tax", t.CGST + t.SGST + t.Cess},
                             {"Total Qty", t.Qty, true}});
}

QString PastLargest(const NetAmountOut &out)
{
    return firstPastLargest({{"Net Amount", out.Net}, {"Roundup", out.Roundup}});
}

QeFigure::Rule LineGSTRate(const QString &name, bool igst)
{
    QeFigure::Rule rule = QeFigure::Percent(name);
    // Only the maximum changes, doubled by adding it to itself; the rest of Percent's rule is
    // kept.
    if (igst) { rule.maximum = rule.maximum + rule.maximum; }
    return rule;
}

QString VoucherTypeWord(int voucherTypeId)
{
    // Ids 6 to 9 are the four invoice types, matched the same way in VoucherPrefix and
    // GetPostingSides.
    switch (voucherTypeId) {
    case 6: return QStringLiteral("Purchase");
    case 7: return QStringLiteral("Sales");
    case 8: return QStringLiteral("Purchase Return");
    case 9: return QStringLiteral("Sales Return");
    default: return QString();
    }
}

QString VoucherPrefix(int voucherTypeId)
{
    switch (voucherTypeId) {
    case 6: return QStringLiteral("PUR");
    case 7: return QStringLiteral("SL");
    case 8: return QStringLiteral("PRtn");
    case 9: return QStringLiteral("SRtn");
    default: return QString();
    }
}

QString VoucherNoString(const QString &prefix, int serial)
{
    // rightJustified pads but does not truncate, so serial 42 gives PUR/0042 and 12345 gives
    // PUR/12345.
    return prefix + QLatin1Char('/') + QString::number(serial).rightJustified(4, QLatin1Char('0'));
}

bool WindowOutOfState(int partyStateId, int companyStateId, int partyRegTypeId)
{
    return partyStateId != companyStateId || partyRegTypeId == 3 || partyRegTypeId == 4;
}

int SavedInterstateFlag(bool creditPartyHasGSTIN, int partyStateId, int companyStateId, int windowFlag)
{
    // Without a GSTIN the window's flag passes through unchanged, even one set only by
    // registration type.
    if (!creditPartyHasGSTIN) { return windowFlag; }
    return partyStateId == companyStateId ? 0 : -1;
}

int InvoiceCategory(const CategoryIn &in)
{
    // Later checks override earlier ones: a sales return gives 4, and zero total tax gives 5 over
    // all else, so a credit SEZ party with no tax gets 5, not 7.
    int cat = in.NetAmount < Currency(50000) ? 2 : 3;
    if (in.PayModeID != 1 && in.PartyHasGSTIN) {
        const bool sez = in.PartyRegTypeID == 3;
        if (in.PartyIsECom) {
            cat = sez ? 8 : 9;
        } else {
            cat = sez ? 7 : 1;
        }
    }
    if (in.VoucherTypeID == 9) { cat = 4; }
    if (in.TotalTax.isZero()) { cat = 5; }
    return cat;
}

PostingSides GetPostingSides(int voucherTypeId, int partyAccountId)
{
    PostingSides s;
    // Purchases and sales returns debit their invoice account and credit the party; sales and
    // purchase returns do the reverse.
    switch (voucherTypeId) {
    case 6: s.InvAccID = 3; s.DebitAccID = 3; s.CreditAccID = partyAccountId; break;
    case 7: s.InvAccID = 2; s.DebitAccID = partyAccountId; s.CreditAccID = 2; break;
    case 8: s.InvAccID = 5; s.DebitAccID = partyAccountId; s.CreditAccID = 5; break;
    case 9: s.InvAccID = 4; s.DebitAccID = 4; s.CreditAccID = partyAccountId; break;
    default: return s;
    }
    // Only a matched voucher type reaches this line; any other type returns early with every id at
    // 0.
    s.Valid = true;
    return s;
}

QString MoneyText(Currency amount)
{
    return basQeGlobal::FormatMoney(amount, true, false);
}

QString DiscountText(Currency discount)
{
    // 12.5 equals its rounding and shows as money, while 20.255 does not and keeps all its
    // decimals.
    return discount == discount.roundHalfEven(2) ? MoneyText(discount) : discount.toPlainText();
}

Currency ReadAmount(const QString &text)
{
    return QeFigure::ValueOf(text);
}

} // namespace InvoiceCompute
