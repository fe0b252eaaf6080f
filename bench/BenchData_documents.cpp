/*
 * Turns the generator's options into a time-ordered list of documents and writes each one the way
 * the program's windows write it. schedule draws each document's day, second, kind and line count.
 * writeDocuments then prepares one Insert per table, loads opening balances and stock, and walks
 * the list in order: kinds 6 to 9 go to writeInvoice and the rest to writeVoucher, which passes
 * journals on to writeJournal. While rows are written, m_balance, m_stock and m_short track
 * running balances and stock, and later documents read them to pick dues to settle, goods to
 * restock and cash to bank. Cancelled documents are written in full but move neither balances nor
 * stock, and schedule must run first because writeDocuments only reads m_docs.
 */
#include "BenchData_p.h"

// The generator's schedule of documents and the documents it writes: opening balances,
// invoices with their lines and postings, receipts, payments, contras and journals.

namespace BenchData::gen {

void Generator::schedule()
{
    // Busier towards the end, quiet on Sundays, a rush in March.
    std::vector<double> cumulative(static_cast<size_t>(m_days));
    // cumulative[d] is the running sum of the day weights, so a uniform draw over total lands on
    // day d in proportion to its weight.
    double total = 0;
    for (int d = 0; d < m_days; ++d) {
        const QDate date = m_first.addDays(d);
        // The weight rises linearly from 0.7 on the first day to 1.3 on the last. Sundays get a
        // fifth of it and March days a quarter more, so a March Sunday on the last day weighs 1.3
        // × 0.2 × 1.25 = 0.325.
        double w = 0.7 + 0.6 * double(d) / double(std::max(1, m_days - 1));
        if (date.dayOfWeek() == 7) { w *= 0.2; }
        if (date.month() == 3) { w *= 1.25; }
        total += w;
        cumulative[size_t(d)] = total;
    }
    auto day = [&]() {
        const double u = m_rng.unit() * total;
        // upper_bound finds the first day whose running sum exceeds the draw. The min keeps a draw
        // equal to total on the last day.
        const auto it = std::upper_bound(cumulative.begin(), cumulative.end(), u);
        return int(std::min<ptrdiff_t>(it - cumulative.begin(), m_days - 1));
    };
    // Documents are stamped between 9:00:00 and 20:59:59.
    auto second = [&]() { return int(m_rng.range(9 * 3600, 21 * 3600 - 1)); };

    m_docs.reserve(size_t(m_opt.invoices) + size_t(m_opt.invoices) * 4);
    for (int i = 0; i < m_opt.invoices; ++i) {
        const int r = int(m_rng.below(1000));
        // r from 0 to 779 gives kind 7, 780 to 929 kind 6, 930 to 979 kind 9, and 980 to 999 kind
        // 8.
        const quint8 type = r < 780 ? 7 : (r < 930 ? 6 : (r < 980 ? 9 : 8));
        // Each invoice counts as two lines: the two postings that writeInvoice writes for it.
        m_docs.push_back(Doc{day(), second(), type, 2, 0, m_rng.chance(30)});
    }
    // Without a set target the file gets ten ledger lines per invoice. For example, 100,000
    // invoices aim at 1,000,000 lines; the invoices give 200,000 of them and vouchers make up the
    // rest.
    const qint64 target = m_opt.ledgerLines > 0 ? m_opt.ledgerLines : qint64(m_opt.invoices) * 10;
    qint64 lines = qint64(m_opt.invoices) * 2;
    // Vouchers are added until their lines reach the target, so the last one can overshoot it by a
    // few lines.
    while (lines < target) {
        const int r = int(m_rng.below(1000));
        Doc d{day(), second(), 0, 2, 0, m_rng.chance(10)};
        // r below 380 makes kind 3, 380 to 679 kind 2, 680 to 729 kind 10 (keeping the two lines
        // set above), and the rest are kind 1 journals.
        if (r < 380) {
            d.kind = 3;
            d.lines = m_rng.chance(100) ? 3 : 2;
        } else if (r < 680) {
            d.kind = 2;
            d.lines = m_rng.chance(150) ? 3 : 2;
        } else if (r < 730) {
            d.kind = 10;
        } else {
            d.kind = 1;
            // The pattern drawn here is the one writeJournal switches on. The line count set for
            // it is what the ledger-line target is charged with.
            d.variant = quint8(m_rng.below(6));
            switch (d.variant & ~kWithTax) {
            case 0:                                                                       // expenses booked
                d.lines = quint8(m_rng.range(1, 3) + 1);
                // An expense booking with input tax gains the two tax rows that writeJournal adds,
                // and kWithTax tells writeJournal to add them.
                if (m_rng.chance(500)) { d.lines += 2; d.variant |= kWithTax; }
                break;
            case 1: d.lines = 7; break;                                                   // GST set-off
            case 2: d.lines = 3; break;                                                   // salary
            case 3: d.lines = 2; break;                                                   // party adjustment
            case 4: d.lines = 4; break;                                                   // depreciation
            default: d.lines = 2; break;                                                  // discount
            }
        }
        lines += d.lines;
        m_docs.push_back(d);
    }
    // Documents are written in date and time order, so series numbers rise with the date.
    // stable_sort keeps the draw order for documents with the same time.
    std::stable_sort(m_docs.begin(), m_docs.end(), [](const Doc &a, const Doc &b) {
        return a.day != b.day ? a.day < b.day : a.second < b.second;
    });
}

// Every account's opening balance, debit positive.
std::vector<Generator::Row> Generator::openingBalances()
{
    std::vector<Row> out;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT AccountID, AccountStatusID, OpeningBalance FROM Accounts", -1, &st, nullptr) != SQLITE_OK) {
        throw Failure{dbError(m_db)};
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        const Currency ob = Currency::fromDouble(sqlite3_column_double(st, 2));
        // AccountStatusID 1 keeps the balance positive as a debit; any other status negates it
        // into a credit.
        out.emplace_back(sqlite3_column_int(st, 0), sqlite3_column_int(st, 1) == 1 ? ob : -ob);
    }
    sqlite3_finalize(st);
    return out;
}

// A party that owes us (customers) or that we owe (suppliers), when one turns up in a
// dozen tries; else the last one tried.
const Party & Generator::pickWithDue(bool customer)
{
    const Party *p = nullptr;
    // At most twelve picks are made. A party due more than 100 ends the search; otherwise the
    // twelfth pick is returned even when nothing is due from it.
    for (int i = 0; i < 12; ++i) {
        p = customer ? &pickCustomer() : &pickSupplier();
        if (due(*p) > Currency(100)) { break; }
    }
    return *p;
}

Currency Generator::due(const Party &p) const
{
    // m_balance holds debits as positive, so a customer's due is the balance itself and a
    // supplier's due is its negation.
    const Currency b = m_balance[size_t(p.id)];
    return p.customer ? b : -b;
}

// What is paid against a due: a part of it, or all; an advance when nothing is due.
Currency Generator::settle(Currency owed)
{
    // When nothing worth settling is due, an advance of 500 to 5000 is paid instead.
    if (owed <= Currency(100)) { return amountBetween(500, 5000, 100); }
    // Now and then the whole due is paid; otherwise 20 to 90 percent of it to the paisa, often
    // rounded to whole rupees. For example, 40 percent of 12,345.67 is 4,938.27, rounded to 4,938.
    const qint64 percent = m_rng.chance(350) ? 100 : m_rng.range(20, 90);
    Currency a = owed.percent(Currency(int(percent)), 2);
    if (percent < 100 && m_rng.chance(700)) { a = a.roundHalfEven(0); }
    // A payment is never below 1.
    return std::max(Currency(1), a);
}

const Party & Generator::pickSupplier()
{
    // With no suppliers, the counter-party is a customer.
    if (m_suppliers.empty()) { return pickCustomer(); }
    return m_suppliers[size_t(m_rng.skewed(int(m_suppliers.size()), 2.5))];
}

bool Generator::isBank(int account) const
{
    // Accounts beyond the group table belong to group 0. Groups 16 and 17 count as bank accounts,
    // which decides whether a voucher row gets cheque details.
    const int g = account < int(m_groupOf.size()) ? m_groupOf[size_t(account)] : 0;
    return g == 16 || g == 17;
}

// The next number of a voucher type in the financial year of the day. A cancelled
// document keeps its number, and the next one of its series is given the same number.
int Generator::number(int type, int day, bool cancelled)
{
    const QDate d = m_first.addDays(day);
    // The financial year starts in April: a February day belongs to the year that started in the
    // previous calendar year, and an April day to the one starting in its own year.
    const int fyStart = d.month() >= 4 ? d.year() : d.year() - 1;
    // There is one counter per type and financial year, kept apart by the key type × 10000 +
    // starting year.
    int &last = m_lastNo[type * 10000 + fyStart];
    const int n = last + 1;
    // A cancelled document takes the next number without storing it.
    if (!cancelled) { last = n; }
    return n;
}

QByteArray Generator::numberText(int type, int n, char separator)
{
    // The number is padded with zeros to four digits, so 7 becomes 0007; longer numbers are kept
    // whole.
    return ThisApp::GetVoucherTypeAbbr(type).toUtf8() + separator
         + QByteArray::number(n).rightJustified(4, '0');
}

// A goods line; a purchase also brings in what the product's stock is short of.
Line Generator::goodsLine(int type, const Product &p)
{
    Line l{};
    l.p = &p;
    l.service = false;
    l.masterUnit = p.unit;
    l.altUnit = p.altUnit;
    // A zero relation is treated as 1, so the divisions by it below stay defined.
    l.relation = p.relation.isZero() ? Currency(1) : p.relation;
    // The alternate unit can be chosen only when it differs from the master unit.
    const bool inAlt = p.altUnit != p.unit && m_rng.chance(350);
    l.selUnit = inAlt ? p.altUnit : p.unit;

    // Quantity in the selected unit: purchases in bulk (more to restock), returns a few.
    const Currency shortOf = -m_stock[size_t(p.id)];
    // scale multiplies the drawn quantity: four times for a purchase of a product that is short of
    // stock, twice for other purchases, and once for every other kind.
    const qint64 scale = type == 6 ? (shortOf > Currency() ? 4 : 2) : 1;
    // Returns draw from a twentieth of maxQty and other kinds from a quarter of it, never less
    // than 1.
    qint64 top = std::max<qint64>(1, p.maxQty / (type == 8 || type == 9 ? 20 : 4));
    // In the alternate unit the limit is divided by the relation and rounded to whole units: a top
    // of 48 with relation 12 gives 4.
    if (inAlt) { top = std::max<qint64>(1, Currency::mulDiv(Currency::fromUnits(top), Currency(1), l.relation, 0).wholeUnits()); }
    if (p.decimalQty && !inAlt) {
        // Decimal quantities start at 0.50. With raw values in ten-thousandths, 173 hundredths at
        // scale 1 give raw 17300, which is a quantity of 1.73.
        const qint64 hundredths = 50 + m_rng.skewed(int(std::min<qint64>(top * 100, 1000000)), 2.0);
        l.qty = Currency::fromRaw(hundredths * 100 * scale);
    } else {
        l.qty = Currency::fromUnits((1 + m_rng.skewed(int(top), 2.0)) * scale);
    }
    if (type == 6 && shortOf > Currency()) {
        const Currency more = inAlt ? Currency::mulDiv(shortOf, Currency(1), l.relation, 0) : shortOf;
        // The shortfall, in the selected unit, is rounded to whole units and one more is added:
        // stock at -3.4 adds 4.
        l.qty += Currency::fromUnits(more.roundHalfAwayFromZero(0).wholeUnits() + 1);
    }
    // Without a second unit, the master and alternate quantities both equal the selected one. A
    // quantity in the alternate unit gives a master quantity of qty × relation. Otherwise the
    // alternate quantity is qty / relation to two decimals: 24 with relation 12 gives 2.00.
    if (l.relation == Currency(1) && p.altUnit == p.unit) {
        l.mqty = l.aqty = l.qty;
    } else if (inAlt) {
        l.mqty = l.qty * l.relation;
        l.aqty = l.qty;
    } else {
        l.mqty = l.qty;
        l.aqty = Currency::mulDiv(l.qty, Currency(1), l.relation, 2);
    }

    // Rate: the product's, in the selected unit; now and then a negotiated one.
    Currency rate = (type == 7 || type == 9) ? p.mrp : p.purRate;
    // A rate in the alternate unit is the master-unit rate times the relation.
    if (inAlt) { rate = (rate * l.relation).roundHalfEven(2); }
    // Now and then the rate is scaled by a factor between 0.9000 and 1.0500 in raw
    // ten-thousandths.
    if (m_rng.chance(100)) { rate = (rate * Currency::fromRaw(m_rng.range(9000, 10500))).roundHalfEven(2); }
    l.rate = rate;
    static const int discounts[] = {0, 0, 0, 0, 0, 0, 0, 200, 250, 500, 500, 750, 1000, 1250, 1500};
    // Most table entries mean no discount. The others become rates in raw ten-thousandths, so 250
    // becomes 2.50.
    l.discRate = Currency::fromRaw(qint64(discounts[m_rng.below(std::size(discounts))]) * 100);
    l.sgstRate = m_sgst[p.gstGroup];
    l.cgstRate = m_cgst[p.gstGroup];
    l.cessRate = p.cessRate;

    // Gross is rounded to paise before the discount and taxes are taken from it, so each part of
    // the amount is in paise.
    const Currency gross = (l.qty * l.rate).roundHalfEven(2);
    l.discount = pct(gross, l.discRate);
    l.taxable = gross - l.discount;
    l.cgst = pct(l.taxable, l.cgstRate);
    l.sgst = pct(l.taxable, l.sgstRate);
    l.cess = pct(l.taxable, l.cessRate);
    l.amount = l.taxable + l.cgst + l.sgst + l.cess;
    // The quotient of two values with at most four decimals is never within a double's
    // error of a half cent unless it is one, so the exact quotient rounds as the
    // floating-point one does.
    l.netRate = Currency::mulDiv(l.amount, Currency(1), l.qty, 2);
    return l;
}

Line Generator::serviceLine(const Product &p)
{
    Line l{};
    l.p = &p;
    l.service = true;
    // A service line is always one unit, and its rate is its taxable value.
    l.qty = l.mqty = l.aqty = Currency(1);
    l.relation = Currency(1);
    l.taxable = amountBetween(p.taxableLo, p.taxableHi, 200);
    l.rate = l.taxable;
    l.sgstRate = m_sgst[p.gstGroup];
    l.cgstRate = m_cgst[p.gstGroup];
    l.cessRate = p.cessRate;
    // Taxes and the amount are filled only when the value and both rates are positive. Otherwise
    // the amount stays zero and writeInvoice drops the line.
    if (l.taxable > Currency() && l.sgstRate > Currency() && l.cgstRate > Currency()) {
        l.sgst = pct(l.taxable, l.sgstRate);
        l.cgst = pct(l.taxable, l.cgstRate);
        l.cess = pct(l.taxable, l.cessRate);
        l.amount = l.taxable + l.cgst + l.sgst + l.cess;
    }
    l.netRate = l.amount;
    return l;
}

void Generator::writeDocuments(Summary &s)
{
    // Each Insert's column list fixes the order in which its writer must append values. A change
    // to one list needs the same change in writeInvoice, writeTrans, writePosting or the log
    // write.
    m_vouchers = std::make_unique<Insert>(m_db, "Vouchers", std::initializer_list<const char *>{
        "VoucherID", "AccountID", "BiltyDate", "BiltyNo", "CancelStatus", "CashPartyAdd",
        "CashPartyEmail", "CashPartyMobile", "CashPartyName", "ChallanDate", "ChallanNo",
        "CompanyID", "ConsigneeID", "CreatedByID", "CreatedOn", "CreditDays", "Discount",
        "ExportStatusID", "FinalisedStatusID", "FinThrAccID", "FinYear", "GodownID", "InvAccID",
        "InvCalTypeID", "InvCatID", "IsECommerce", "isFinance", "IsInterstate", "LastAlteredByID",
        "LastAlteredOn", "NetAmount", "NPRemarks", "Party_GSTNo", "Party_RegTypeID",
        "Party_StateID", "PayModeID", "PInvDate", "PInvNo", "Pkg", "Remarks", "ReviewCalculation",
        "Roundup", "Total_Cess", "Total_CGST", "Total_IGST", "Total_SGST", "Total_Tax",
        "Total_Taxable", "TotalAmount", "TransID_FinRcpt", "TransporterID", "Vehicleno",
        "VoucherDate", "VoucherNo", "VoucherNoString", "VoucherTypeID", "WayBillRefDate",
        "WayBillRefNo"});
    m_details = std::make_unique<Insert>(m_db, "VoucherDetails", std::initializer_list<const char *>{
        "AltUnitID", "Amount", "Cess", "CessRate", "CGST", "CGSTRate", "Description", "HSNCode",
        "IGST", "IGSTRate", "IsInterstate", "IsService", "MasterUnitID", "MRP_AltUnit",
        "MRP_MasterUnit", "MRP_Selected", "NetRate_AltUnit", "NetRate_MasterUnit",
        "NetRate_Selected", "ProdDiscount", "ProdDiscRate", "ProductID", "Qty_AltUnit",
        "Qty_MasterUnit", "Qty_Selected", "SelectedUnitID", "SGST", "SGSTRate", "TaxableAmount",
        "UnitRelation", "VoucherID"});
    m_trans = std::make_unique<Insert>(m_db, "Trans", std::initializer_list<const char *>{
        "TransID", "Amount", "CancelStatus", "CompanyID", "CreatedByID", "CreatedOn",
        "EffectiveDate", "FinYear", "FirstTrans_AccountID", "InvCalTypeID", "IsHold", "IsLocked",
        "IsMulti", "LastAlteredByID", "LastAlteredOn", "Narration", "Ref1ID", "Ref2ID", "Ref3ID",
        "TallyStatusID1", "TallyStatusID2", "VoucherDate", "VoucherID", "VoucherNo",
        "VoucherNoString", "VoucherTypeID"});
    m_postings = std::make_unique<Insert>(m_db, "TransDetails", std::initializer_list<const char *>{
        "AccountID", "AmtAdjusted", "BankName", "ChqDate", "ChqNo", "CompanyID", "CreditAmount",
        "DebitAmount", "DrCrID", "HideTransaction", "ReconcByID", "ReconcDate", "Remarks",
        "RevAccID", "TDSPerc", "TransID", "VoucherID", "VoucherTypeID"});
    m_logs = std::make_unique<Insert>(m_db, "EDLogs", std::initializer_list<const char *>{
        "EDLogID", "VoucherTypeID", "VoucherID", "EDLogTypeID", "Reason", "UserID", "EntryDateTime"});

    // Line counts and balances are indexed by account id, so every id used must be below
    // m_nextAccount.
    m_accountLines.assign(size_t(m_nextAccount), 0);
    m_balance.assign(size_t(m_nextAccount), Currency());
    m_stock.assign(size_t(m_opt.products) + 4, Currency());
    // Stock starts from each good's opening stock and balances from the accounts' opening
    // balances, so dues and cash on hand include them from the first document on.
    for (const Product &p : m_goods) { m_stock[size_t(p.id)] = p.openingStock; }
    for (const Row &r : openingBalances()) { m_balance[size_t(r.first)] = r.second; }
    for (const Doc &d : m_docs) {
        // writePosting reads m_cancelled and leaves balances untouched for a cancelled document.
        m_cancelled = d.cancelled;
        if (d.kind >= 6 && d.kind <= 9) {
            writeInvoice(d, s);
        } else {
            writeVoucher(d, s);
        }
    }
    // The Inserts are released once every row is in.
    m_vouchers.reset();
    m_details.reset();
    m_trans.reset();
    m_postings.reset();
    m_logs.reset();

    for (const auto *list : {&m_customers, &m_suppliers}) {
        for (const Party &p : *list) {
            // The comparison is strictly greater, so on a tie the first party seen is kept,
            // customers before suppliers. When no party has lines, busiestPartyID stays 0.
            if (m_accountLines[size_t(p.id)] > s.busiestPartyLines) {
                s.busiestPartyLines = m_accountLines[size_t(p.id)];
                s.busiestPartyID = p.id;
            }
        }
    }
    s.firstDate = m_first;
    s.lastDate = m_last;
}

void Generator::writeTrans(int transId, Currency amount, bool cancelled, const QByteArray &createdOn, const QByteArray &effective, int day, int firstAccount, bool multi, const QByteArray &narration, int voucherId, int no, const QByteArray &noText, int type)
{
    // Values follow the Trans column list in order. Flags such as CancelStatus and IsMulti use -1
    // for yes and 0 for no, and FinYear and VoucherDate come from the per-day text tables.
    m_trans->i(transId).m(amount).i(cancelled ? -1 : 0).i(1).i(1).t(createdOn).t(effective)
        .t(m_finYear[size_t(day)]).i(firstAccount).i(0).i(0).i(0).i(multi ? -1 : 0).i(-1)
        .t(m_noDate).t(narration).i(0).i(0).i(0).i(0).i(0).t(m_dayText[size_t(day)])
        .i(voucherId).i(no).t(noText).i(type);
    m_trans->run();
}

void Generator::writePosting(const Posting &p, int transId, int voucherId, int type, const QByteArray &reconcDate)
{
    // Side 2 fills CreditAmount and side 1 fills DebitAmount, and the other column gets zero.
    // AmtAdjusted and TDSPerc are written as zero.
    m_postings->i(p.account).m(Currency()).t(p.bankName).t(p.chqDate).t(p.chqNo).i(1)
        .m(p.side == 2 ? p.amount : Currency()).m(p.side == 1 ? p.amount : Currency()).i(p.side)
        .i(0).i(0).t(reconcDate).t(p.remarks).i(p.revAccount).m(Currency()).i(transId)
        .i(voucherId).i(type);
    m_postings->run();
    // Lines are counted for cancelled documents too, but only live ones change the balance: a
    // debit adds to it and a credit subtracts.
    ++m_accountLines[size_t(p.account)];
    ++m_ledgerLines;
    if (!m_cancelled) { m_balance[size_t(p.account)] += p.side == 1 ? p.amount : -p.amount; }
}

void Generator::writeInvoice(const Doc &d, Summary &s)
{
    const int type = d.kind;
    const bool sale = type == 7 || type == 9;
    // The cash share depends on the kind: it is highest for kind 7, then kind 9, kind 6 and kind
    // 8.
    const int cashPermille = type == 7 ? 300 : (type == 6 ? 80 : (type == 9 ? 100 : 30));
    const bool cash = m_rng.chance(cashPermille);
    const Party *party = nullptr;
    int account;
    if (cash) {
        // Cash invoices mostly go to account 1 and otherwise to petty cash, and they carry no
        // party.
        account = m_rng.chance(900) ? 1 : m_pettyCash;
    } else {
        party = sale ? &pickCustomer() : &pickSupplier();
        account = party->id;
    }

    // Lines: goods first, then services, as the two grids are saved.
    static const int lineWeights[] = {250, 200, 150, 120, 100, 80, 60, 40};
    // The weights sum to 1000, so r always stops within them. For r = 500, the loop skips 250 and
    // 200, leaving 50, which is under 150, so the invoice gets 3 lines.
    int r = int(m_rng.below(1000)), n = 1;
    for (int w : lineWeights) {
        if (r < w) { break; }
        r -= w;
        ++n;
    }
    n = std::min(n, 8);
    std::vector<Line> lines;
    lines.reserve(size_t(n));
    int services = 0;
    for (int i = 0; i < n; ++i) {
        // Each line may be a service, decided independently; the goods lines come first.
        if (m_rng.chance(70)) { ++services; }
    }
    for (int i = 0; i < n - services; ++i) {
        // Purchases first restock what has run out, oldest shortage first.
        const Product *p = nullptr;
        // Purchases take short products from the front of m_short. A product whose stock has
        // recovered since it was queued is dropped, and the next one is tried.
        while (type == 6 && !m_short.empty() && !p) {
            const Product *q = m_short.front();
            m_short.pop_front();
            if (m_stock[size_t(q->id)] < Currency()) { p = q; }
        }
        if (!p) { p = &m_goods[size_t(m_rng.skewed(int(m_goods.size()), 2.0))]; }
        lines.push_back(goodsLine(type, *p));
        // Purchases and sales returns add the master quantity to stock, and sales and purchase
        // returns take it away. A product is queued only when its stock moves from zero or more to
        // below zero, so it is queued once per shortage.
        if (!d.cancelled) {
            const Currency moved = lines.back().mqty;
            Currency &stock = m_stock[size_t(p->id)];
            const bool had = stock >= Currency();
            stock += (type == 6 || type == 9) ? moved : -moved;
            if (had && stock < Currency()) { m_short.push_back(p); }
        }
    }
    for (int i = 0; i < services; ++i) {
        const Product &p = m_services[size_t(m_rng.skewed(int(m_services.size()), 1.5))];
        const Line l = serviceLine(p);
        // Zero-amount service lines are dropped.
        if (!l.amount.isZero()) { lines.push_back(l); }
    }

    // When every line has been dropped, a line for the first service is added.
    if (lines.empty()) { lines.push_back(serviceLine(m_services.front())); }
    Currency total, taxable, cgst, sgst, cess;
    for (const Line &l : lines) {
        total += l.amount;
        // Total_Taxable counts goods lines only, while the tax totals take every line.
        if (!l.service) { taxable += l.taxable; }
        cgst += l.cgst;
        sgst += l.sgst;
        cess += l.cess;
    }
    Currency discount;
    // A header discount, when given, is a whole-rupee amount up to 2 percent of the total,
    // sometimes with paise added.
    if (m_rng.chance(80) && total > Currency(100)) {
        const qint64 top = std::max<qint64>(1, total.percent(Currency(2), 0).wholeUnits());
        discount = Currency::fromUnits(m_rng.range(1, top));
        if (m_rng.chance(200)) { discount += Currency::fromRaw(qint64(m_rng.below(100)) * 100); }
    }
    // The amount payable is rounded to rupees and the difference is kept as Roundup. For example,
    // a total of 10,237.40 less a discount of 150 is 10,087.40, giving a net of 10,087 and a
    // roundup of -0.40.
    const Currency before = (total - discount).roundHalfEven(2);
    const Currency net = before.roundHalfEven(0);
    const Currency roundup = net - before;

    // Within or out of the state, the party snapshot and the category.
    int interstate = 0;
    QByteArray partyGst;
    int partyReg = 0, partyState = 0, ecom = 0;
    // The category starts from the net amount. For registered parties it is replaced by their
    // e-commerce flag and registration type; then kind 9 sets 4 and an invoice without tax sets 5,
    // and the last of these wins.
    int category = net < Currency(50000) ? 2 : 3;
    if (cash) {
        // A cash invoice is sometimes billed out of state.
        interstate = m_rng.chance(30) ? -1 : 0;
    } else if (!party->gstNo.isEmpty()) {
        partyGst = party->gstNo;
        partyReg = party->regType;
        partyState = party->stateId;
        ecom = party->ecom ? -1 : 0;
        // A registered party's GSTIN, registration type, state and e-commerce flag are copied onto
        // the invoice, which is interstate when that state isn't CompanyStateID.
        interstate = party->stateId == CompanyStateID ? 0 : -1;
        category = party->ecom ? (party->regType == 3 ? 8 : 9) : (party->regType == 3 ? 7 : 1);
    } else {
        // An unregistered party is interstate only when its state is known and different from the
        // company's.
        interstate = (party->stateId != CompanyStateID && party->stateId > 0) ? -1 : 0;
    }
    const Currency totalTax = cgst + sgst + cess;
    if (type == 9) { category = 4; }
    if (totalTax.isZero()) { category = 5; }

    const int voucherId = m_nextVoucher++;
    const int transId = m_nextTrans++;
    // The series number is per kind and financial year, and a cancelled invoice shares its number
    // with the next one.
    const int no = number(type, d.day, d.cancelled);
    const QByteArray noText = numberText(type, no, '/');
    const QByteArray created = dateTime(d.day, d.second);
    const QByteArray &date = m_dayText[size_t(d.day)];
    // The transport, vehicle, challan and e-way fields are filled only when the invoice has goods.
    const bool goods = std::any_of(lines.begin(), lines.end(), [](const Line &l) { return !l.service; });

    // Header extras, as a clerk fills them in.
    QString cashName, cashMobile, cashAdd, cashEmail;
    if (cash) {
        cashName = QString::fromUtf8(pickText(kFirstNames)) + QLatin1Char(' ') + QString::fromUtf8(pickText(kLastNames));
        if (m_rng.chance(600)) { cashMobile = mobile(); }
        if (m_rng.chance(300)) { cashAdd = QString::fromUtf8(pickText(kStreets)) + QStringLiteral(", Pune"); }
        if (m_rng.chance(100)) { cashEmail = cashName.section(QLatin1Char(' '), 0, 0).toLower() + QStringLiteral("@gmail.com"); }
    }
    // A transporter of -1 means none, and the bilty number and package count come only with a
    // chosen transporter.
    const int transporter = (!cash && goods && m_rng.chance(250)) ? m_rng.pick(m_transporters) : -1;
    const QString biltyNo = transporter > 0 && m_rng.chance(700) ? QStringLiteral("LR") + digits(5) : QString();
    const int pkg = transporter > 0 ? int(m_rng.range(1, 20)) : 0;
    const QString vehicle = goods && m_rng.chance(250)
                                ? QStringLiteral("MH%1%2%3").arg(m_rng.range(1, 50), 2, 10, QLatin1Char('0'))
                                      .arg(letters(2)).arg(digits(4))
                                : QString();
    const QString challan = goods && m_rng.chance(200) ? QStringLiteral("DC/") + QString::number(m_rng.range(1, 9999)) : QString();
    const QString wayBill = goods && net >= Currency(50000) && m_rng.chance(800) ? digits(12) : QString();
    const QString phrase = m_rng.chance(150) ? QString::fromUtf8(pickText(kInvoiceRemarks)) : QString();
    static const int creditDays[] = {0, 7, 15, 30, 30, 45, 60};
    const int days = cash ? 0 : creditDays[m_rng.below(std::size(creditDays))];
    // A consignee and finance come only with credit invoices of kind 7, and finance also needs a
    // net above 20,000.
    const int consignee = (!cash && type == 7 && m_rng.chance(30)) ? pickCustomer().id : 0;
    const bool financed = !cash && type == 7 && net > Currency(20000) && m_rng.chance(20);
    const int financer = financed ? m_rng.pick(m_financers) : -1;
    QString pInvNo;
    QByteArray pInvDate = m_noDate;
    // Purchases carry the supplier's own bill number and a date up to seven days earlier.
    if (type == 6) {
        pInvNo = m_rng.chance(500) ? QString::number(m_rng.range(1, 9999))
                                   : QStringLiteral("INV/%1/%2").arg(QString::fromUtf8(m_finYear[size_t(d.day)]))
                                         .arg(m_rng.range(1, 3000), 4, 10, QLatin1Char('0'));
        pInvDate = dateOf(d.day - int(m_rng.range(0, 7)));
    }
    // Each kind posts against its own fixed account, which the two postings below use.
    const int invAccount = type == 6 ? 3 : (type == 7 ? 2 : (type == 8 ? 5 : 4));
    const QString remark = invoiceRemark(type, noText, cash ? cashName : nameOf(account), phrase, pInvNo, d.day,
                                         int(lines.size()));

    Insert &v = *m_vouchers;
    // Values follow the Vouchers column list. Out of state, the CGST and SGST sum goes into
    // Total_IGST and the CGST and SGST columns get zero.
    v.i(voucherId).i(account).t(date).t(biltyNo).i(d.cancelled ? -1 : 0).t(cashAdd).t(cashEmail)
        .t(cashMobile).t(cashName).t(date).t(challan).i(1).i(consignee).i(1).t(created).i(days)
        .m(discount).i(0).i(0).i(financer).t(m_finYear[size_t(d.day)]).i(0).i(invAccount).i(0)
        .i(category).i(ecom).i(financed ? -1 : 0).i(interstate).i(-1).t(m_noDate).m(net).t("")
        .t(partyGst).i(partyReg).i(partyState).i(cash ? 1 : 2).t(pInvDate).t(pInvNo).i(pkg)
        .t(remark).i(0).m(roundup).m(cess).m(interstate ? Currency() : cgst)
        .m(interstate ? cgst + sgst : Currency()).m(interstate ? Currency() : sgst).m(totalTax)
        .m(taxable).m(total).i(0).i(transporter).t(vehicle).t(date).i(no).t(noText).i(type)
        .t(date).t(wayBill);
    v.run();

    for (const Line &l : lines) {
        const Product &p = *l.p;
        Insert &x = *m_details;
        if (l.service) {
            // Service lines carry no units and quantities of 1. Each unit's MRP column holds the
            // taxable value, and each net-rate column holds the amount.
            x.i(0).m(l.amount).m(l.cess).m(l.cessRate).m(l.cgst).m(l.cgstRate).t(p.description)
                .t(p.hsn.left(20)).m(l.sgst + l.cgst).m(l.sgstRate + l.cgstRate).i(0).i(-1).i(0)
                .m(l.taxable).m(l.taxable).m(l.taxable).m(l.amount).m(l.amount).m(l.amount)
                .m(Currency()).m(Currency()).i(p.id).m(Currency(1)).m(Currency(1)).m(Currency(1)).i(0)
                .m(l.sgst).m(l.sgstRate).m(l.taxable).m(Currency(1)).i(voucherId);
        } else {
            // Goods lines carry both units, the three quantities, the rate as MRP_Selected and the
            // net rate as NetRate_Selected, with the other unit columns at zero. The IGST column
            // always holds the CGST and SGST sum.
            x.i(l.altUnit).m(l.amount).m(l.cess).m(l.cessRate).m(l.cgst).m(l.cgstRate).t(p.description)
                .t(p.hsn.left(20)).m(l.sgst + l.cgst).m(l.sgstRate + l.cgstRate).i(0).i(0).i(l.masterUnit)
                .m(Currency()).m(Currency()).m(l.rate).m(Currency()).m(Currency()).m(l.netRate)
                .m(l.discount).m(l.discRate).i(p.id).m(l.aqty).m(l.mqty).m(l.qty).i(l.selUnit)
                .m(l.sgst).m(l.sgstRate).m(l.taxable).m(l.relation).i(voucherId);
        }
        x.run();
    }

    const QByteArray narration = remark.toUtf8();
    // Cash invoices leave FirstTrans_AccountID at 0.
    writeTrans(transId, net, d.cancelled, created, date, d.day, cash ? 0 : account, false, narration,
               voucherId, no, noText, type);
    // Sales and purchase returns debit the party; purchases and sales returns credit it.
    const bool partyDebited = type == 7 || type == 8;
    const int debit = partyDebited ? account : invAccount;
    const int credit = partyDebited ? invAccount : account;
    // Two postings of the net amount are written, each naming the other's account as its reverse
    // account, so the invoice balances.
    writePosting(Posting{debit, 1, net, credit, {}, {}, m_noDate, narration}, transId, voucherId, type, m_noDate);
    writePosting(Posting{credit, 2, net, debit, {}, {}, m_noDate, narration}, transId, voucherId, type, m_noDate);

    // Counts go by kind, so every written invoice, cancelled or not, is counted once.
    switch (type) {
    case 6: ++s.purchaseInvoices; break;
    case 7: ++s.salesInvoices; break;
    case 8: ++s.purchaseReturns; break;
    default: ++s.salesReturns; break;
    }
    if (cash) { ++s.cashInvoices; }
    if (interstate) { ++s.interstateInvoices; }
    if (d.cancelled) { ++s.cancelledInvoices; }
}

// A row of the single-voucher window: its cheque strip shows for bank accounts.
Posting Generator::voucherRow(int account, int side, Currency amount, int rev, int day)
{
    Posting p{account, side, amount, rev, {}, {}, m_dayText[size_t(day)], {}};
    // Bank rows get a cheque date up to five days before the document, and usually a cheque number
    // and a bank name.
    if (isBank(account)) {
        if (m_rng.chance(900)) { p.chqNo = digits(6).toUtf8(); }
        p.chqDate = dateOf(day - int(m_rng.range(0, 5)));
        if (m_rng.chance(700)) { p.bankName = pickText(kBanks); }
    }
    return p;
}

// Splits total into n parts of at least one rupee each (n <= total in rupees).
std::vector<Currency> Generator::split(Currency total, int n)
{
    std::vector<Currency> parts;
    Currency left = total;
    for (int i = 0; i < n - 1; ++i) {
        // room is what is left once every later part has its one rupee, and each part is drawn up
        // to twice an even share of it. For 1000 in three parts, room 998 allows up to 665; after
        // a draw of 400, room 599 allows up to 599; the last part takes what remains.
        const qint64 room = (left - Currency(n - 1 - i)).wholeUnits();
        Currency part = Currency::fromUnits(std::max<qint64>(1, m_rng.range(1, std::max<qint64>(1, room * 2 / (n - i)))));
        // A draw that would leave the later parts less than a rupee each is cut to 1.
        if (part > left - Currency(n - 1 - i)) { part = Currency(1); }
        parts.push_back(part);
        left -= part;
    }
    // The last part takes the remainder, so the parts always add up to total.
    parts.push_back(left);
    return parts;
}

void Generator::writeVoucher(const Doc &d, Summary &s)
{
    const int type = d.kind;
    // The Trans id and series number are taken before the journal branch, so journals use them
    // too.
    const int transId = m_nextTrans++;
    const int no = number(type, d.day, d.cancelled);
    const QByteArray noText = numberText(type, no, '-');
    const QByteArray created = dateTime(d.day, d.second);
    std::vector<Posting> rows;
    QString narration;

    if (type == 1) {
        writeJournal(d, transId, no, noText, created);
        ++s.journals;
        if (d.cancelled) { ++s.cancelledVouchers; }
        return;
    }

    Currency amount2, amount3;
    int a1 = 0, a2 = 0, a3 = 0;
    int side1 = 1, side2 = 2;   // payment and contra: row 1 debit; receipt: row 1 credit
    if (type == 3) {
        const int who = int(m_rng.below(1000));
        Currency total;
        // A receipt is mostly from a customer, preferably one with a due. Otherwise it comes from
        // an income account or, rarely, from capital.
        const Party *customer = who < 900 ? &pickWithDue(true) : nullptr;
        if (customer && (due(*customer) > Currency(100) || m_rng.chance(300))) {
            a1 = customer->id;
            total = settle(due(*customer));
        } else {
            a1 = who < 990 ? m_rng.pick(m_incomes) : m_capital;
            total = amountBetween(500, 200000, 150);
        }
        // Cash is taken below two lakh only.
        a2 = total < Currency(200000) && m_rng.chance(350) ? 1 : pickBank();
        if (d.lines == 3) {
            a3 = m_discountAllowed;
            // A three-line receipt gives the customer a discount of 0.50 to 2.00 percent. The
            // discount is dropped when it would take the whole total.
            amount3 = std::max(Currency(1), total.percent(Currency::fromRaw(qint64(m_rng.range(5, 20)) * 1000), 2));
            if (amount3 >= total) { amount3 = Currency(); }
        }
        // The bank or cash row gets the total less the discount, so the two debits together equal
        // the party's credit.
        amount2 = total - amount3;
        if (amount3.isZero()) { a3 = 0; }
        // In a receipt, row 1 (the party) is the credit, and the money and discount rows are the
        // debits.
        side1 = 2;
        side2 = 1;
        if (m_rng.chance(400)) { narration = QString::fromUtf8(pickText(kReceiptNarrations)); }
        ++s.receipts;
    } else if (type == 2) {
        const int whom = int(m_rng.below(1000));
        Currency total;
        // Payments go to a supplier with a due when there are suppliers. Otherwise, by bands of
        // whom, they go to a transporter, drawings, staff advance, a payable or an expense.
        if (whom < 600 && !m_suppliers.empty()) {
            const Party &p = pickWithDue(false);
            a1 = p.id;
            total = settle(due(p));
        } else {
            a1 = whom < 640 ? m_rng.pick(m_transporters)
               : whom < 660 ? m_drawings
               : whom < 675 ? m_staffAdvance
               : whom < 700 ? m_rng.pick(m_payables)
                            : m_rng.pick(m_expenses);
            total = amountBetween(200, 100000, 150);
        }
        // Cash goes out up to ten thousand a payment; more is paid from the bank.
        a2 = total <= Currency(10000) && m_rng.chance(600) ? 1 : pickBank();
        if (d.lines == 3) {
            // The third row is TDS payable or discount received, 1 to 10 percent of the total. It
            // sits on the credit side with the bank or cash row.
            a3 = m_rng.chance(500) ? m_tdsPayable : m_discountReceived;
            amount3 = std::max(Currency(1), total.percent(Currency::fromRaw(qint64(m_rng.range(1, 10)) * 10000), 2));
            if (amount3 >= total) { amount3 = Currency(); }
        }
        amount2 = total - amount3;
        if (amount3.isZero()) { a3 = 0; }
        if (m_rng.chance(300)) { narration = QString::fromUtf8(pickText(kPaymentNarrations)); }
        ++s.payments;
    } else {
        // Cash beyond what the counter needs goes to the bank.
        const Currency cashInHand = m_balance[1];
        const int r = int(m_rng.below(100));
        // A deposit is forced whenever cash on hand passes 200,000.
        if (r < 60 || cashInHand > Currency(200000)) {
            a1 = pickBank();
            a2 = 1;
            narration = QStringLiteral("Cash deposited");
            // Above 20,000 of cash, the deposit is 60 to 95 percent of it in rupees, brought to a
            // multiple of 100 by taking 1 percent and multiplying by 100. Below that, it is 1,000
            // to 20,000 in thousands.
            amount2 = cashInHand > Currency(20000)
                          ? cashInHand.percent(Currency(int(m_rng.range(60, 95))), 0).percent(Currency(1), 0)
                                * Currency(100)
                          : Currency::fromUnits(m_rng.range(1, 20) * 1000);
        } else if (r < 80) {
            a1 = 1;
            a2 = pickBank();
            narration = QStringLiteral("Cash withdrawn");
            amount2 = Currency::fromUnits(m_rng.range(1, 50) * 1000);
        } else {
            // From the bank with the most money to the one with the least.
            a1 = a2 = m_banks[0];
            for (int b : m_banks) {
                if (m_balance[size_t(b)] < m_balance[size_t(a1)]) { a1 = b; }
                if (m_balance[size_t(b)] > m_balance[size_t(a2)]) { a2 = b; }
            }
            // When all balances are equal, both land on the first bank, so the second bank
            // receives instead.
            if (a1 == a2) { a1 = m_banks[1]; }
            narration = QStringLiteral("Fund transfer");
            const Currency gap = m_balance[size_t(a2)] - m_balance[size_t(a1)];
            // A gap above 100,000 moves half of it, brought to hundreds; otherwise 1,000 to
            // 100,000 is moved in thousands.
            amount2 = gap > Currency(100000) ? gap.percent(Currency(50), 0).percent(Currency(1), 0) * Currency(100)
                                             : Currency::fromUnits(m_rng.range(1, 100) * 1000);
        }
        ++s.contras;
    }
    // Row 1 carries the whole amount on one side and rows 2 and 3 split it on the other, so every
    // voucher balances.
    const Currency amount = amount2 + amount3;
    // Payments without a narration sometimes get the long narration with the amount and date.
    // Every other voucher goes through voucherNarration.
    if (type == 2 && narration.isEmpty() && m_talk.chance(400)) {
        narration = QStringLiteral("Being Payment Made Amount Rs ") + amount.toPlainText()
                  + QStringLiteral(" Dated ") + QString::fromUtf8(m_slashDate[size_t(d.day)]);
    } else {
        narration = voucherNarration(type, narration, a1, a2, d.day);
    }
    // VoucherID here is a serial per voucher type, separate from invoice ids.
    const int voucherId = ++m_serial[type];
    rows.push_back(voucherRow(a1, side1, amount, a2, d.day));
    rows.push_back(voucherRow(a2, side2, amount2, a1, d.day));
    // The third row exists only when it carries an amount, because a3 is zeroed together with
    // amount3.
    if (a3 > 0) { rows.push_back(voucherRow(a3, side2, amount3, a1, d.day)); }

    writeTrans(transId, amount, d.cancelled, created, m_dayZero, d.day, a1, false, narration.toUtf8(),
               voucherId, no, noText, type);
    for (const Posting &p : rows) { writePosting(p, transId, voucherId, type, m_noDate); }
    // Receipts, payments and contras each get an EDLogs entry that points at the Trans id.
    m_logs->i(m_nextLog++).i(type).i(transId).i(0).t("New Voucher Created").i(1).t(created);
    m_logs->run();
    if (d.cancelled) { ++s.cancelledVouchers; }
}

void Generator::writeJournal(const Doc &d, int transId, int no, const QByteArray &noText, const QByteArray &created)
{
    struct Row { int account; int side; Currency amount; };
    std::vector<Row> rows;
    QString narration;
    const QDate date = m_first.addDays(d.day);
    // Journal narrations name the month before the document's date.
    const QString month = QLocale::c().toString(date.addMonths(-1), QStringLiteral("MMM yyyy"));
    // addSide spreads a total over its accounts with split, so each account gets at least a rupee.
    auto addSide = [&](const std::vector<int> &accounts, int side, Currency total) {
        const std::vector<Currency> parts = split(total, int(accounts.size()));
        for (size_t i = 0; i < accounts.size(); ++i) { rows.push_back(Row{accounts[i], side, parts[i]}); }
    };
    const bool withTax = d.variant & kWithTax;
    // Each pattern's narration names its own month, date or reference, and is short enough
    // for the journal window's one-line narration box to show whole.
    switch (d.variant & ~kWithTax) {
    case 0: {   // expenses booked against a supplier or a payable, with input tax now and then
        // The number of expense debits is the line count from schedule less the party row and,
        // with tax, the two tax rows.
        const int debits = d.lines - 1 - (withTax ? 2 : 0);
        std::vector<int> accounts;
        for (int i = 0; i < debits; ++i) { accounts.push_back(m_rng.pick(m_expenses)); }
        const Currency base = amountBetween(500, 150000, 300);
        addSide(accounts, 1, base);
        if (withTax) {
            // Input tax is 9 percent of the base on each of the two tax accounts. A base of 10,000
            // adds 900 twice, so the credit below is 11,800.
            const Currency half = base.percent(Currency(9), 2);
            rows.push_back(Row{m_inTax[0], 1, half});
            rows.push_back(Row{m_inTax[1], 1, half});
        }
        Currency sum;
        for (const Row &r : rows) { sum += r.amount; }
        // The credit row is the sum of the debits, so the journal balances.
        rows.push_back(Row{m_rng.chance(700) ? pickSupplier().id : m_rng.pick(m_payables), 2, sum});
        narration = QStringLiteral("Being expenses booked as per bills up to %1, ref %2")
                        .arg(slashDate(d.day - int(m_talk.range(0, 10))), talkDigits(4));
        break;
    }
    case 1: {   // GST set-off of the month
        const Currency outC = amountBetween(5000, 400000, 900);
        const Currency outI = amountBetween(2000, 300000, 900);
        // The input credits are 40 to 90 percent of the output taxes.
        const Currency inC = std::max(Currency(1), outC.percent(Currency::fromRaw(qint64(m_rng.range(40, 90)) * 10000), 2));
        const Currency inI = std::max(Currency(1), outI.percent(Currency::fromRaw(qint64(m_rng.range(40, 90)) * 10000), 2));
        // Output taxes are debited, input taxes credited, and the payable takes the rest. The
        // debits 2·outC + outI equal the credits 2·inC + inI + 2(outC − inC) + (outI − inI).
        rows = {{m_outTax[0], 1, outC}, {m_outTax[1], 1, outC}, {m_outTax[2], 1, outI},
                {m_inTax[0], 2, inC}, {m_inTax[1], 2, inC}, {m_inTax[2], 2, inI},
                {m_gstPayable, 2, (outC - inC) * Currency(2) + (outI - inI)}};
        narration = QStringLiteral("GST liability set off for ") + month + QStringLiteral(", CPIN ") + talkDigits(14);
        break;
    }
    case 2: {   // salary provision with tax deducted
        const Currency gross = amountBetween(50000, 600000, 100);
        // TDS is 10 percent of gross in whole rupees and at least 1, and the two credits add back
        // up to gross.
        const Currency tds = std::max(Currency(1), gross.percent(Currency(10), 0));
        rows = {{m_salary, 1, gross}, {m_salaryPayable, 2, gross - tds}, {m_tdsPayable, 2, tds}};
        narration = QStringLiteral("Salary for ") + month + QStringLiteral(" provided, TDS Rs ") + tds.toPlainText()
                  + QStringLiteral(" deducted");
        break;
    }
    case 3: {   // balances moved between a customer and a supplier
        const Party &supplier = pickWithDue(false), &customer = pickWithDue(true);
        // When the smaller of the two dues exceeds 1,000, the amount is 10 to 50 percent of it.
        // The supplier is debited and the customer credited.
        const Currency owed = std::min(due(supplier), due(customer));
        const Currency amount = owed > Currency(1000)
                                    ? owed.percent(Currency(int(m_rng.range(10, 50))), 0)
                                    : amountBetween(100, 1000, 500);
        rows = {{supplier.id, 1, amount}, {customer.id, 2, amount}};
        narration = QStringLiteral("Amount adjusted between parties on ") + slashDate(d.day) + QStringLiteral(", JV ")
                  + QString::fromUtf8(noText);
        break;
    }
    case 4: {   // depreciation
        // The debit row starts at zero and is set to the sum of the asset credits once they are
        // all written.
        rows.push_back(Row{m_depreciation, 1, Currency()});
        Currency sum;
        for (int asset : m_fixedAssets) {
            const Currency part = amountBetween(1000, 60000, 600);
            rows.push_back(Row{asset, 2, part});
            sum += part;
        }
        rows[0].amount = sum;
        narration = QStringLiteral("Being depreciation charged up to ") + slashDate(d.day) + QStringLiteral(", JV ")
                  + QString::fromUtf8(noText);
        break;
    }
    default: {  // discount or rate difference allowed to a customer
        const Party &customer = pickWithDue(true);
        const Currency owed = due(customer);
        // When more than 5,000 is due, the allowance is 0.50 to 3.00 percent of the due.
        const Currency amount = owed > Currency(5000)
                                    ? owed.percent(Currency::fromRaw(m_rng.range(5000, 30000)), 2)
                                    : amountBetween(50, 500, 700);
        rows = {{m_discountAllowed, 1, amount}, {customer.id, 2, amount}};
        narration = QStringLiteral("Rate difference allowed on bill ") + billRef(7, d.day);
        break;
    }
    }

    // The Trans amount is the total of the debits.
    Currency debit;
    for (const Row &r : rows) {
        if (r.side == 1) { debit += r.amount; }
    }
    // Journals pass the series number as the Trans VoucherID and write type 1 with IsMulti set.
    writeTrans(transId, debit, d.cancelled, created, m_dayZero, d.day, rows.front().account, true,
               narration.toUtf8(), no, no, noText, 1);
    // Journal postings name no reverse account and use voucher 0, and a few carry a bill remark.
    for (const Row &r : rows) {
        QByteArray remark;
        if (m_rng.chance(300)) {
            remark = (QStringLiteral("As per bill ") + talkDigits(4) + QStringLiteral(" dated ")
                      + QString::fromUtf8(m_slashDate[size_t(d.day)])).toUtf8();
        }
        // Journal lines name no opposite account and no voucher; no cheque, not reconciled.
        writePosting(Posting{r.account, r.side, r.amount, 0, {}, {}, m_noDate, remark}, transId, 0, 1, m_noDate);
    }
}

} // namespace BenchData::gen
