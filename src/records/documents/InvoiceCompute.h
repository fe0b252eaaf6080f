#pragma once
// The arithmetic and the rules of an invoice, apart from its window: one goods or service
// line's discount (a rate of at most 100 %), taxable value, GST (rates of at most 100 %, an
// IGST rate of at most 200 %), cess, amount and net rate; the net amount and its round-off; the
// figures the books keep; the split of an IGST rate; the invoice number text; the inter-state
// decisions; the invoice category; and the accounts an invoice posts between.
// Every figure is Currency and every rounding is half to even.

#include "platform/Currency.h"
#include "platform/QeFigure.h"

#include <QString>

namespace InvoiceCompute {

// pct(x, r): the product x * r at four decimals, divided by 100 and rounded to 2 decimals.
Currency Pct(Currency amount, Currency rate);

struct GoodsLineIn {
    Currency Qty, Rate, DisPct, SGSTPct, CGSTPct, CessPct;
};
struct GoodsLineOut {
    Currency IGSTPct, Gross, Discount, Taxable, CGST, SGST, IGST, Cess, Amount, NetRate;
};
// gross = Qty x Rate to 2 decimals; discount = pct(gross, Dis%); taxable = gross - discount;
// each tax = pct(taxable, its rate); amount = taxable + CGST + SGST + cess; net rate =
// amount / Qty to 2 decimals (0 when Qty is 0).
GoodsLineOut ComputeGoodsLine(const GoodsLineIn &in);

struct ServiceLineIn {
    Currency Taxable, SGSTPct, CGSTPct, CessPct;
};
struct ServiceLineOut {
    bool Counts = false;   // adds to the invoice's totals
    Currency SGST, CGST, IGST, Cess, Amount;
};
// A service with a taxable value above 0 is charged at its rates; a rate not above 0 counts
// as zero-rated, so a zero-rated service keeps its value with no tax. Without a taxable value
// everything is 0 and the line does not count.
ServiceLineOut ComputeServiceLine(const ServiceLineIn &in);

struct NetAmountOut {
    bool Applies = false;   // false when the total is not above 0 (the labels then show nothing)
    Currency Before;        // total - discount, to 2 decimals
    Currency Net;           // Before to whole rupees
    Currency Roundup;       // Net - Before
};
NetAmountOut ComputeNetAmount(Currency total, Currency discount);
// The discount as the net amount took it, to the paisa: the total less the amount before
// round-off (500.00 less 20.255 gives 479.74, so 20.26). A page that shows the total,
// this discount, the round-off and the net amount at two decimals adds up.
Currency DiscountApplied(Currency total, Currency discount);

// An IGST rate typed in the goods grid becomes two equal halves, exactly (0.25 gives 0.125
// each); a rate not above 0 clears all three.
struct RateSplit {
    Currency SGSTPct, CGSTPct;
};
RateSplit SplitIGSTRate(Currency igstPct);

// Rate of one alternate unit: relation x base rate, to 2 decimals.
Currency AlternateUnitRate(Currency baseRate, Currency relation);

// The invoice's totals over its counted lines: goods lines add their quantity, discount,
// taxable value, taxes and amount; counted service lines their taxes and amount.
struct InvoiceTotals {
    Currency Amount, Qty, Discount, Taxable, CGST, SGST, IGST, Cess;
    void Add(const GoodsLineIn &in, const GoodsLineOut &out);
    void Add(const ServiceLineOut &out);
};

// ---- figures the books keep ----
// The first figure worked out for a goods or service line, for the totals or for the net amount
// that the books cannot keep -- an amount past the largest money figure either side of zero, a
// rate or a quantity past the largest rate, or past the range of money values altogether -- as
// the message naming it, under the name the window shows it by, and the limit it passes
// ("Amount In Goods Row 2 can not be more than 99,99,99,99,999.99."); empty when the books keep
// every one. `where` follows a line's figure's name ("In Goods Row 2").
QString PastLargest(const GoodsLineOut &out, const QString &where);
QString PastLargest(const ServiceLineOut &out, const QString &where);
// The totals as the invoice stores them: the summary's figures, the total amount and the total
// tax (CGST + SGST + cess).
QString PastLargest(const InvoiceTotals &totals);
QString PastLargest(const NetAmountOut &out);

// The rule a GST rate cell of a line keeps, as a GST group's rate cells do: CGST % and SGST %
// are percentages up to 100, IGST % (their sum) up to 200.
QeFigure::Rule LineGSTRate(const QString &name, bool igst);

// ---- voucher types and numbers ----
QString VoucherTypeWord(int voucherTypeId);    // "Sales", "Purchase", ...; "" for others
QString VoucherPrefix(int voucherTypeId);      // "SL", "PUR", "SRtn", "PRtn"; "" for others
// Prefix + "/" + the serial with at least four digits: SL/0001, SL/10234.
QString VoucherNoString(const QString &prefix, int serial);

// ---- inter-state decisions ----
// The window's choice: out of state when the party's state is not the company's, or when the
// party is registered as type 3 or 4 (SEZ), whatever its state.
bool WindowOutOfState(int partyStateId, int companyStateId, int partyRegTypeId);
// The flag the save stores (0 within the state, -1 out of it): for a credit party with a GSTIN
// the two states alone decide; otherwise the window's flag stands.
int SavedInterstateFlag(bool creditPartyHasGSTIN, int partyStateId, int companyStateId, int windowFlag);

// ---- invoice category ----
struct CategoryIn {
    int VoucherTypeID = 7;
    int PayModeID = 2;             // 1 cash, 2 credit
    bool PartyHasGSTIN = false;    // credit party with a GSTIN
    bool PartyIsECom = false;
    int PartyRegTypeID = 0;
    Currency NetAmount;
    Currency TotalTax;
};
int InvoiceCategory(const CategoryIn &in);

// ---- posting ----
struct PostingSides {
    bool Valid = false;            // false for a voucher type that is not an invoice
    int InvAccID = 0;              // the type's fixed invoice account
    int DebitAccID = 0;
    int CreditAccID = 0;
};
PostingSides GetPostingSides(int voucherTypeId, int partyAccountId);

// ---- texts ----
// Money as the window shows and reads back its amounts: "#.00", no grouping, "" for 0.
QString MoneyText(Currency amount);
// The invoice discount as its box shows it: as MoneyText, or with all its decimals when it was
// typed with more than two (20.255), so that it reads back as the same value.
QString DiscountText(Currency discount);
// The number a label or box text begins with ("" and non-numbers read 0).
Currency ReadAmount(const QString &text);

} // namespace InvoiceCompute
