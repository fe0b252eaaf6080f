/*
 * Fills an empty accounting database with generated masters (company, product groups, ledgers,
 * parties and products) and builds the narration text that later documents use. run fixes the
 * order: prepare checks the options, refuses a database that already holds data, sets the date
 * span and caches per-day text and GST rates, and then each writer runs in turn. Account writers
 * record each new id's group and name in m_groupOf and m_nameOf, which the narration helpers read
 * back by id. All account names share one case-insensitive set, m_names. Master values draw on
 * m_rng, while narration wording draws on m_talk.
 */
#include "BenchData_p.h"

// The generator's set-up, its narrations, and the masters it writes: the company, product
// groups, ledgers, parties and products.

namespace BenchData::gen {

// The order matters: the writers need prepare's dates and reserved names, and writeParties picks
// transporters that writeLedgers creates. writeLedgers also resets m_groupOf and m_nameOf, so it
// must run before any other account is added.
void Generator::run(Summary &s)
{
    prepare();
    writeCompany();
    writeProductGroups();
    writeLedgers();
    writeParties();
    writeProducts();
    schedule();
    writeDocuments(s);
}

void Generator::prepare()
{
    // Checks every count before anything is written, so a rejected option leaves the database
    // untouched.
    if (m_opt.years < 1 || m_opt.years > 50) { throw Failure{QStringLiteral("years must be 1 to 50")}; }
    if (m_opt.parties < 2) { throw Failure{QStringLiteral("at least two parties are needed")}; }
    if (m_opt.products < 1) { throw Failure{QStringLiteral("at least one product is needed")}; }
    if (m_opt.invoices < 0) { throw Failure{QStringLiteral("the invoice count is negative")}; }
    // Ids 1 to 5 are the shipped accounts that writeLedgers names, so only accounts above them
    // count as data. scalar returns text, hence the comparison with "0".
    if (scalar(m_db, "SELECT count(*) FROM Trans") != "0"
        || scalar(m_db, "SELECT count(*) FROM Vouchers") != "0"
        || scalar(m_db, "SELECT count(*) FROM Accounts WHERE AccountID > 5") != "0") {
        throw Failure{QStringLiteral("the database already holds data")};
    }
    // With years = 1 and an end on the last day of a year, m_first is the first day of that same
    // year and m_days is 365 or 366. Day index 0 is always m_first and m_days - 1 is m_last.
    m_last = m_opt.endDate.isValid() ? m_opt.endDate : QDate::currentDate();
    m_first = m_last.addYears(-m_opt.years).addDays(1);
    m_days = int(m_first.daysTo(m_last)) + 1;

    // Tax rates of the GST groups as the database holds them.
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT GSTGroupID, CGST, SGST FROM GSTGroups", -1, &st, nullptr) != SQLITE_OK) {
        throw Failure{dbError(m_db)};
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        const int id = sqlite3_column_int(st, 0);
        m_cgst[id] = Currency::fromDouble(sqlite3_column_double(st, 1));
        m_sgst[id] = Currency::fromDouble(sqlite3_column_double(st, 2));
    }
    sqlite3_finalize(st);
    // Groups 0 to 9 must all be present. Only m_cgst is tested, but both maps are filled from the
    // same rows, so they hold the same keys.
    for (int g = 0; g <= 9; ++g) {
        if (!m_cgst.count(g)) { throw Failure{QStringLiteral("GST group %1 is missing").arg(g)}; }
    }
    // Caches three renderings per day, indexed by days since m_first, so dateOf and slashDate can
    // skip formatting in the common case. Midnight UTC is used so the local zone cannot shift the
    // date.
    for (int d = 0; d < m_days; ++d) {
        const QDateTime dt(m_first.addDays(d), QTime(0, 0), Qt::UTC);
        m_dayText.push_back(vb::SqlDateText(dt).toUtf8());
        m_finYear.push_back(basQeGlobal::GetFinYearLabel(dt, true).toUtf8());
        m_slashDate.push_back(basQeGlobal::FormatDate(dt).toUtf8());
    }
    m_noDate = vb::SqlDateText(vb::NoDate()).toUtf8();
    m_dayZero = vb::SqlDateText(vb::DayZero()).toUtf8();
    // Every shipped account name stays taken.
    m_names.insert(QStringLiteral("cash"));
    m_names.insert(QStringLiteral("sales"));
    m_names.insert(QStringLiteral("purchase"));
    m_names.insert(QStringLiteral("sales return"));
    m_names.insert(QStringLiteral("purchase return"));
}

// Turns a day offset and a second of that day into SQL date text. QTime::addSecs wraps past
// midnight without moving the date, so callers keep second below 86400.
QByteArray Generator::dateTime(int day, int second) const
{
    const QDateTime dt(m_first.addDays(day), QTime(0, 0).addSecs(second), Qt::UTC);
    return vb::SqlDateText(dt).toUtf8();
}

// A day before the data starts (masters are created then).
QByteArray Generator::beforeStart(int daysBefore, int second) const
{
    const QDateTime dt(m_first.addDays(-daysBefore), QTime(0, 0).addSecs(second), Qt::UTC);
    return vb::SqlDateText(dt).toUtf8();
}

// In-range days come from the cache. Negative or later days, such as a reference date before the
// span, are formatted on the spot, so any int is accepted.
QByteArray Generator::dateOf(int day) const
{
    if (day >= 0 && day < m_days) { return m_dayText[size_t(day)]; }
    return vb::SqlDateText(QDateTime(m_first.addDays(day), QTime(0, 0), Qt::UTC)).toUtf8();
}

// Draws from m_rng, so it shapes master data such as PANs and phone numbers, unlike talkDigits.
QString Generator::digits(int n)
{
    QString s;
    for (int i = 0; i < n; ++i) { s += QLatin1Char(char('0' + m_rng.below(10))); }
    return s;
}

QString Generator::letters(int n)
{
    QString s;
    for (int i = 0; i < n; ++i) { s += QLatin1Char(char('A' + m_rng.below(26))); }
    return s;
}

// A name not yet used by any account (names are unique ignoring case).
bool Generator::claimName(const QString &name)
{
    const QString key = name.toLower();
    if (m_names.contains(key)) { return false; }
    m_names.insert(key);
    return true;
}

// Same as digits but drawn from m_talk, the stream used for narration wording.
QString Generator::talkDigits(int n)
{
    QString s;
    for (int i = 0; i < n; ++i) { s += QLatin1Char(char('0' + m_talk.below(10))); }
    return s;
}

QString Generator::nameOf(int account) const
{
    // Returns an empty string for id 0, negative ids and ids past the table. Entry 0 is never
    // filled, so a missing account reads as no name.
    return account > 0 && size_t(account) < m_nameOf.size() ? m_nameOf[size_t(account)] : QString();
}

QString Generator::slashDate(int day) const
{
    // Clamps to the span. A day 5 before the start yields the first day's text, so reference dates
    // never fall before the data.
    return QString::fromUtf8(m_slashDate[size_t(std::clamp(day, 0, m_days - 1))]);
}

// A bill of another document: its kind's abbreviation and a number of the year.
QString Generator::billRef(int type, int day)
{
    // For example, a draw of 37 pads to "0037" after the abbreviation and a slash. The date is 1
    // to 60 days before day, clamped to the first day by slashDate.
    return QString::fromUtf8(ThisApp::GetVoucherTypeAbbr(type).toUtf8()) + QLatin1Char('/')
         + QString::number(m_talk.range(1, 2500)).rightJustified(4, QLatin1Char('0'))
         + QStringLiteral(" dated ") + slashDate(day - int(m_talk.range(1, 60)));
}

// An invoice's remark (its narration and its ledger lines' remarks too). `phrase` is a
// stock phrase the clerk chose, if any.
QString Generator::invoiceRemark(int type, const QByteArray &noText, const QString &party, const QString &phrase, const QString &pInvNo, int day, int lines)
{
    // The narration helpers in this block draw only on m_talk.
    const QString no = QString::fromUtf8(noText);
    const QString po = QStringLiteral("PO/") + talkDigits(4);
    // An empty party name means the invoice had no named party, so the wording speaks of a cash
    // customer.
    const QString who = party.isEmpty() ? QStringLiteral("cash customer") : party;
    switch (type) {
    // Branch 7 writes sale-bill wording from six templates. Branch 6 writes purchase wording
    // quoting the supplier's own bill number pInvNo. Branch 9 and all other types write return
    // wording.
    case 7:
        switch (m_talk.below(6)) {
        case 0: return QStringLiteral("Sold to %1 vide bill %2").arg(who, no);
        case 1: return QStringLiteral("Goods sold vide bill %1 against %2 dated %3").arg(no, po, slashDate(day - int(m_talk.range(0, 20))));
        case 2: return QStringLiteral("Being goods sold vide bill %1 to %2, %3, lot %4").arg(no, who, say(kDeliveries), talkDigits(5));
        // Chained arg calls are used because lines is an int. Each call fills the lowest remaining
        // placeholder.
        case 3: return QStringLiteral("Supply against order %1, %2 item(s), %3").arg(po).arg(lines).arg(say(kDeliveries));
        // When the clerk chose a phrase it leads and the bill number follows. Otherwise the bill
        // number is paired with a delivery wording.
        case 4: return phrase.isEmpty() ? no + QStringLiteral(" ") + say(kDeliveries) : phrase + QStringLiteral(", bill ") + no;
        default: return QStringLiteral("Bill %1 to %2").arg(no, who);
        }
    case 6:
        switch (m_talk.below(4)) {
        case 0: return QStringLiteral("Purchased from %1 vide their bill %2").arg(who, pInvNo);
        case 1: return QStringLiteral("Goods received vide bill %1 against our %2, LR %3").arg(pInvNo, po, talkDigits(6));
        case 2: return QStringLiteral("Being goods purchased from %1 vide bill %2, %3, entered as %4").arg(who, pInvNo, say(kDeliveries), no);
        default: return phrase.isEmpty() ? QStringLiteral("Bill %1 of %2").arg(pInvNo, who) : phrase + QStringLiteral(", their bill ") + pInvNo;
        }
    case 9:
        // Half of the returns, at chance(500), cite a made-up earlier bill through billRef (type 7
        // here, 6 below). The rest quote the return's own number and date.
        return m_talk.chance(500)
                   ? QStringLiteral("Goods returned by %1 against bill %2 (%3)").arg(who, billRef(7, day), say(kReturnReasons))
                   : QStringLiteral("Return %1 dated %2: %3").arg(no, slashDate(day), say(kReturnReasons));
    default:
        return m_talk.chance(500)
                   ? QStringLiteral("Returned to %1 against their bill %2 (%3)").arg(who, billRef(6, day), say(kReturnReasons))
                   : QStringLiteral("Debit note %1 dated %2 to %3, %4").arg(no, slashDate(day), who, say(kReturnReasons));
    }
}

// A receipt's, payment's or contra's narration; `phrase` a stock phrase chosen, if any.
QString Generator::voucherNarration(int type, const QString &phrase, int a1, int a2, int day)
{
    const QString who = nameOf(a1);
    const QString ref = talkDigits(6);
    // An account counts as a party only when its recorded group is 26 or 27, the two groups
    // writeParties assigns. An id past the table, including a negative one cast to size_t, is not
    // a party.
    const bool party = size_t(a1) < m_groupOf.size() && (m_groupOf[size_t(a1)] == 26 || m_groupOf[size_t(a1)] == 27);
    // Non-party accounts get a "what it was for" line, except under type 10, which always falls
    // through to the contra wording. mid(3) drops the first three characters of the slash date.
    if (!party && type != 10) {
        // An income, expense or other ledger: what it was for.
        return phrase.isEmpty() ? QStringLiteral("%1 for %2, ref %3").arg(who, slashDate(day).mid(3), ref)
                                : QStringLiteral("%1: %2, ref %3").arg(who, phrase, ref);
    }
    // Type 3 uses receipt wording and type 2 payment wording. a2 is named as the bank the money
    // went into or was drawn on.
    if (type == 3) {
        switch (m_talk.below(5)) {
        case 0: return QStringLiteral("Received from %1 against bill %2").arg(who, billRef(7, day));
        case 1: return QStringLiteral("Received by NEFT from %1, UTR %2%3").arg(who, QStringLiteral("SBIN"), talkDigits(12));
        case 2: return QStringLiteral("Part payment received, cheque %1 of %2").arg(ref, who);
        case 3: return phrase.isEmpty() ? QStringLiteral("On account, ref %1").arg(ref) : phrase + QStringLiteral(", ref ") + ref;
        default: return QStringLiteral("Being amount received from %1 against our bills up to %2, deposited in %3")
                     .arg(who, slashDate(day - int(m_talk.range(1, 45))), nameOf(a2));
        }
    }
    if (type == 2) {
        switch (m_talk.below(4)) {
        case 0: return QStringLiteral("Paid to %1 against bill %2").arg(who, QStringLiteral("INV/") + talkDigits(4));
        case 1: return QStringLiteral("%1 to %2, ref %3").arg(phrase.isEmpty() ? QStringLiteral("Paid") : phrase, who, ref);
        case 2: return QStringLiteral("Paid by cheque %1 drawn on %2").arg(ref, nameOf(a2));
        default: return QStringLiteral("Being amount paid to %1 towards bills of %2").arg(who, slashDate(day - int(m_talk.range(1, 45))).mid(3));
        }
    }
    // Contras: the stock phrase says which way the cash went.
    if (phrase == QLatin1String("Cash deposited"))
        return QStringLiteral("Cash deposited in %1, slip %2").arg(nameOf(a1), ref);
    if (phrase == QLatin1String("Cash withdrawn"))
        return QStringLiteral("Cash withdrawn from %1, self cheque %2").arg(nameOf(a2), ref);
    return QStringLiteral("Fund transfer from %1 to %2, ref %3").arg(nameOf(a2), nameOf(a1), ref);
}

// An amount between lo and hi rupees, small ones more often; with paise now and then.
Currency Generator::amountBetween(qint64 lo, qint64 hi, int paisePermille)
{
    // Picks uniformly in log space, so each tenfold band is equally likely. For lo 1000, hi 500000
    // and a unit draw of 0.5 this gives exp of the mean of the logs, about 22360. lo must be at
    // least 1, since log(0) is minus infinity.
    const double l = std::log(double(lo)), h = std::log(double(hi));
    qint64 r = qint64(std::exp(l + m_rng.unit() * (h - l)));
    // Clamps in case exp rounding lands just outside the bounds.
    r = std::clamp(r, lo, hi);
    // Half the amounts above 2000 are cut to whole hundreds, so 22360 becomes 22300. The max keeps
    // the cut from dropping below lo.
    if (r > 2000 && m_rng.chance(500)) { r = std::max<qint64>(lo, r / 100 * 100); }
    Currency c = Currency::fromUnits(r);
    // Raw units are ten-thousandths of a rupee, so below(100) * 100 adds 0 to 99 paise. The odds
    // come from paisePermille, which passes straight to chance, so the chance arguments throughout
    // read as per-mille.
    if (m_rng.chance(paisePermille)) { c += Currency::fromRaw(qint64(m_rng.below(100)) * 100); }
    return c;
}

QString Generator::pan(QChar entity, QChar initial)
{
    // Three letters, the entity letter, the initial, four digits and a letter, 10 characters in
    // all.
    return letters(3) + entity + initial + digits(4) + letters(1);
}

QString Generator::gstin(int stateId, const QString &panNo)
{
    // For state 7 the text starts "07", then the 10-character PAN, a digit from 1 to 3 and 'Z'.
    // That makes 14 characters, and the check character makes 15.
    const QString first = QString::number(stateId).rightJustified(2, QLatin1Char('0')) + panNo
                        + QString::number(m_rng.range(1, 3)) + QLatin1Char('Z');
    return first + GstinCheckCharacter(first);
}

void Generator::writeCompany()
{
    const QString panNo = pan(QLatin1Char('F'), QLatin1Char('S'));
    sqlite3_stmt *st = nullptr;
    // Updates the shipped company row rather than inserting one. The 17 placeholders are bound in
    // list order, so v must keep the same order as ?1 to ?17.
    const char *sql =
        "UPDATE Companies SET CompanyName = ?1, AddressLine1 = ?2, AddressLine2 = ?3, City = ?4,"
        " PinCode = ?5, StateID = ?6, GSTNo = ?7, PANNo = ?8, Phone1 = ?9, Phone2 = ?10,"
        " Email = ?11, WEB = ?12, BankName = ?13, BankBranch = ?14, BankAccNo = ?15, IFSC = ?16,"
        " ShortCode = ?17 WHERE CompanyID = 1";
    if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) { throw Failure{dbError(m_db)}; }
    const QList<QByteArray> v = {
        "Sahyadri Trading Company", "Shop No. 4, Shreeji Complex", "Market Yard", "Pune", "411037",
        QByteArray::number(CompanyStateID), gstin(CompanyStateID, panNo).toUtf8(), panNo.toUtf8(),
        "020-24260011", "9822012345", "accounts@sahyadritrading.in", "www.sahyadritrading.in",
        "State Bank of India", "Market Yard, Pune", "30120045678", "SBIN0001234", "STC"};
    for (int i = 0; i < v.size(); ++i) {
        // Every value, including the state id, is bound as text. SQLITE_TRANSIENT makes SQLite
        // copy the bytes, so the temporaries in v may go before step.
        sqlite3_bind_text(st, i + 1, v[i].constData(), int(v[i].size()), SQLITE_TRANSIENT);
    }
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) { throw Failure{dbError(m_db)}; }
}

void Generator::writeProductGroups()
{
    Insert g(m_db, "ProdGroups", {"ProdGroupID", "ProdGroup"});
    int id = 0;
    // Ids are assigned from 1 in the order of the kProdGroups and kProdCats tables, so reordering
    // a table renumbers its rows.
    for (const char *name : kProdGroups) { g.i(++id).t(name).run(); }
    Insert c(m_db, "ProdCat", {"ProdCatID", "ProdCat"});
    id = 0;
    for (const char *name : kProdCats) { c.i(++id).t(name).run(); }
}

std::unique_ptr<Insert> Generator::accountInsert()
{
    // addLedger and writeParties each bind exactly these 27 columns, positionally and in this
    // order. Adding or moving a column means changing both chains.
    return std::make_unique<Insert>(m_db, "Accounts", std::initializer_list<const char *>{
        "AccountID", "AccountGroupID", "AccountName", "AccountStatusID", "AddressLine1",
        "AddressLine2", "AddressLine3", "BaseGroupID", "City", "CompanyID", "CreatedByID",
        "CreatedOn", "EmailID", "FCMID", "GSTNo", "IsDisabled", "IsECom", "IsSystem", "MobileNo",
        "OpeningBalance", "PANNo", "Password", "PhoneNo", "PLGID", "RegTypeID", "StateID",
        "TransporterID"});
}

// A ledger or service account without address or tax details.
int Generator::addLedger(Insert &ins, const char *name, int group, Currency opening, int status)
{
    if (!claimName(QString::fromUtf8(name))) { throw Failure{QStringLiteral("duplicate ledger %1").arg(QString::fromUtf8(name))}; }
    const int id = m_nextAccount++;
    // AccountGroupID and BaseGroupID both get group. CreatedOn is 90 days before the data, between
    // 11:00 and 12:00. Everything else is blank or zero, apart from the status and the opening
    // balance, which is written with m.
    ins.i(id).i(group).t(name).i(status).t("").t("").t("").i(group).t("").i(1).i(1)
        .t(beforeStart(90, 11 * 3600 + int(m_rng.below(3600)))).t("").t("").t("").i(0).i(0).i(0)
        .t("").m(opening).t("").t("").t("").i(0).i(0).i(0).i(0);
    ins.run();
    // Grows the lookup tables to id + 1. Any gap stays at group 0 and an empty name, which nameOf
    // and voucherNarration treat as not a party.
    m_groupOf.resize(size_t(id + 1), 0);
    m_groupOf[size_t(id)] = group;
    m_nameOf.resize(size_t(id + 1));
    m_nameOf[size_t(id)] = QString::fromUtf8(name);
    return id;
}

void Generator::writeLedgers()
{
    // Rebuilds the lookups for the shipped accounts 1 to 5, leaving index 0 unused. This wipes any
    // entries added earlier, so it must precede every addLedger call.
    m_groupOf.assign(6, 0);
    m_groupOf[1] = 18; m_groupOf[2] = 10; m_groupOf[3] = 11; m_groupOf[4] = 10; m_groupOf[5] = 11;
    m_nameOf = {QString(), QStringLiteral("Cash"), QStringLiteral("Sales"), QStringLiteral("Purchase"),
                QStringLiteral("Sales Return"), QStringLiteral("Purchase Return")};
    auto ins = accountInsert();
    Insert &a = *ins;
    m_banks.push_back(addLedger(a, "State Bank of India - 3012", 16, Currency::fromUnits(350000)));
    m_banks.push_back(addLedger(a, "HDFC Bank - 5021", 16, Currency::fromUnits(185000)));
    m_banks.push_back(addLedger(a, "ICICI Bank - 0042", 16, Currency::fromUnits(62000)));
    m_banks.push_back(addLedger(a, "Bank of Baroda OD A/c", 17, Currency::fromUnits(400000), 2));
    m_pettyCash = addLedger(a, "Petty Cash", 18, Currency::fromUnits(5000));
    m_outTax = {addLedger(a, "Output CGST", 9), addLedger(a, "Output SGST", 9), addLedger(a, "Output IGST", 9)};
    m_inTax = {addLedger(a, "Input CGST", 9), addLedger(a, "Input SGST", 9), addLedger(a, "Input IGST", 9)};
    m_tdsPayable = addLedger(a, "TDS Payable", 9);
    m_gstPayable = addLedger(a, "GST Payable", 9);
    for (const char *n : {"Rent", "Salary", "Electricity Charges", "Telephone & Internet",
                          "Printing & Stationery", "Office Expenses", "Conveyance",
                          "Repairs & Maintenance", "Bank Charges", "Audit Fees", "Advertisement",
                          "Staff Welfare", "Freight Outward", "Interest Paid"}) {
        m_expenses.push_back(addLedger(a, n, 5));
    }
    // Relies on "Salary" being second in the list above. Reordering that list changes which ledger
    // salary entries post to.
    m_salary = m_expenses[1];
    m_discountAllowed = addLedger(a, "Discount Allowed", 5);
    m_depreciation = addLedger(a, "Depreciation", 5);
    // These three join m_expenses under group 13, after Discount Allowed and Depreciation, which
    // are kept out of the list.
    for (const char *n : {"Freight Inward", "Loading & Unloading", "Wages"}) {
        m_expenses.push_back(addLedger(a, n, 13));
    }
    m_discountReceived = addLedger(a, "Discount Received", 8);
    m_incomes = {addLedger(a, "Interest Received", 8), addLedger(a, "Commission Received", 8)};
    m_capital = addLedger(a, "Proprietor's Capital", 1, Currency::fromUnits(2500000), 2);
    m_drawings = addLedger(a, "Drawings", 31);
    m_fixedAssets = {addLedger(a, "Furniture & Fixtures", 4, Currency::fromUnits(240000)),
                     addLedger(a, "Computers", 4, Currency::fromUnits(180000)),
                     addLedger(a, "Vehicles", 4, Currency::fromUnits(650000))};
    // The loans and deposit keep no member of their own. They are reachable only through m_groupOf
    // and m_nameOf.
    addLedger(a, "Vehicle Loan - HDFC Bank", 20, Currency::fromUnits(420000), 2);
    addLedger(a, "Loan from Relatives", 21, Currency::fromUnits(300000), 2);
    m_salaryPayable = addLedger(a, "Salary Payable", 28, Currency(), 2);
    m_payables = {m_salaryPayable, addLedger(a, "Rent Payable", 28, Currency(), 2),
                  addLedger(a, "Audit Fees Payable", 28, Currency(), 2)};
    addLedger(a, "Rent Deposit", 24, Currency::fromUnits(100000));
    m_staffAdvance = addLedger(a, "Staff Advance", 30);
    for (const char *n : {"Shree Ram Roadlines", "Jai Bharat Transport Co.", "Deccan Cargo Movers",
                          "Mahalaxmi Roadways", "Sai Krupa Logistics", "Western India Carriers",
                          "Konkan Freight Services", "National Goods Carriers", "Speedway Logistics",
                          "Sahyadri Roadlines", "Navkar Transport", "Om Sai Transport"}) {
        m_transporters.push_back(addLedger(a, n, 29, Currency(), 2));
    }
    for (const char *n : {"Sahaj Consumer Finance Ltd", "Dhanlaxmi Auto Finance", "Udaan Capital Ltd"}) {
        m_financers.push_back(addLedger(a, n, 32));
    }
}

void Generator::writeParties()
{
    auto ins = accountInsert();
    Insert &a = *ins;
    // Seven in ten parties are customers, but at least one of each kind is kept. Two parties give
    // one customer and one supplier; ten give seven customers.
    const int nCustomers = std::max(1, std::min(m_opt.parties - 1, m_opt.parties * 7 / 10));
    std::vector<char> isCustomer(static_cast<size_t>(m_opt.parties), 0);
    for (int i = 0; i < nCustomers; ++i) { isCustomer[size_t(i)] = 1; }
    // Shuffling the flags spreads customers and suppliers across the account ids instead of
    // writing all customers first.
    m_rng.shuffle(isCustomer);

    const auto &states = stateTowns();
    int otherWeight = 0;
    for (const auto &s : states) { otherWeight += s.weight; }

    for (int i = 0; i < m_opt.parties; ++i) {
        const bool customer = isCustomer[size_t(i)];
        // State and town.
        const StateTowns *st = &states.front();
        // The first state is taken outright at chance(620). Otherwise a weighted draw over all
        // states runs, the first included.
        if (!m_rng.chance(620)) {
            // With weights 5, 3 and 2, a draw of 6 passes the first state (6 - 5 = 1) and stops at
            // the second, since 1 < 3.
            int w = int(m_rng.below(quint64(otherWeight)));
            for (const auto &s : states) {
                if (w < s.weight) { st = &s; break; }
                w -= s.weight;
            }
        }
        const Town &town = m_rng.pick(st->towns);

        // Name: unique among all accounts.
        QString name;
        const char *suffix = "";
        // Attempts 0 to 2 try plain names, 3 to 5 add the town, and from 6 a counter 1, 2, ... is
        // added, so the loop ends once the numbered names run past those taken.
        for (int attempt = 0; name.isEmpty(); ++attempt) {
            suffix = pickText(kNameSuffixes);
            QString n = QString::fromUtf8(pickText(kNamePrefixes)) + QLatin1Char(' ')
                      + QString::fromUtf8(pickText(kNameCores));
            if (*suffix) { n += QLatin1Char(' ') + QString::fromUtf8(suffix); }
            if (attempt >= 3) { n += QStringLiteral(" - ") + QString::fromUtf8(town.name); }
            if (attempt >= 6) { n += QLatin1Char(' ') + QString::number(attempt - 5); }
            if (claimName(n)) { name = n; }
        }

        // Registered parties get regType 3 for r below 20, 4 for 20 to 29 and 2 otherwise.
        // Unregistered ones get 1 below 600, 5 below 850 and 0 otherwise.
        const bool registered = m_rng.chance(customer ? 550 : 900);
        int regType = 0;
        if (registered) {
            const int r = int(m_rng.below(1000));
            regType = r < 20 ? 3 : (r < 30 ? 4 : 2);
        } else {
            const int r = int(m_rng.below(1000));
            regType = r < 600 ? 1 : (r < 850 ? 5 : 0);
        }
        // The PAN's entity letter follows the name's suffix: 'C' for "Pvt Ltd", 'F' for any other
        // suffix and 'P' for none.
        const QChar entity = QLatin1Char(!qstrcmp(suffix, "Pvt Ltd") ? 'C'
                                         : (*suffix ? 'F' : 'P'));
        const QString panNo = pan(entity, name.at(0).toUpper());
        const QString gst = registered ? gstin(st->stateId, panNo) : QString();
        // Only registered customers can be e-commerce. The flag is stored as -1 for true.
        const bool ecom = registered && customer && m_rng.chance(20);

        const QString addr1 = QStringLiteral("%1 No. %2, %3")
                                  .arg(m_rng.chance(500) ? QStringLiteral("Shop") : QStringLiteral("Plot"))
                                  .arg(m_rng.range(1, 250))
                                  .arg(QString::fromUtf8(pickText(kStreets)));
        const QString addr2 = m_rng.chance(600) ? QStringLiteral("Near %1").arg(QString::fromUtf8(pickText(kStreets)))
                                                : QString();
        const QString addr3 = QString::fromUtf8(town.name) + QStringLiteral(" - ")
                            + QString::number(town.pinPrefix * 1000 + int(m_rng.range(1, 99)));
        QString email;
        if (m_rng.chance(500)) {
            // Keeps only the lower-case letters of the name, at most 20 of them, for the mailbox
            // part.
            QString local = name.toLower();
            static const QRegularExpression notLetter(QStringLiteral("[^a-z]"));
            local.remove(notLetter);
            email = local.left(20) + (m_rng.chance(500) ? QStringLiteral("@gmail.com") : QStringLiteral("@yahoo.co.in"));
        }
        const QString phone = m_rng.chance(250) ? QString::fromUtf8(st->std) + QLatin1Char('-') + digits(7) : QString();
        Currency opening;
        if (m_rng.chance(300)) { opening = amountBetween(1000, 500000, 300); }
        // Id 0 means no transporter. Suppliers never get one.
        const int transporter = (customer && m_rng.chance(150)) ? m_rng.pick(m_transporters) : 0;

        const int id = m_nextAccount++;
        const int group = customer ? 27 : 26;
        // Status 1 marks customers and 2 suppliers, and group goes into both group columns. The
        // PAN is stored for every registered party and for some others at chance(400), even though
        // it is always generated.
        a.i(id).i(group).t(name).i(customer ? 1 : 2).t(addr1).t(addr2).t(addr3).i(group)
            .t(town.name).i(1).i(1).t(beforeStart(int(m_rng.range(1, 60)), int(m_rng.range(10 * 3600, 18 * 3600))))
            .t(email).t("").t(gst).i(0).i(ecom ? -1 : 0).i(0).t(m_rng.chance(800) ? mobile() : QString())
            .m(opening).t(registered || m_rng.chance(400) ? panNo : QString()).t("").t(phone).i(0)
            .i(regType).i(st->stateId).i(transporter);
        a.run();
        m_groupOf.resize(size_t(id + 1), 0);
        m_groupOf[size_t(id)] = group;
        m_nameOf.resize(size_t(id + 1));
        m_nameOf[size_t(id)] = name;
        Party p{id, customer, st->stateId, regType, ecom, gst.toUtf8()};
        (customer ? m_customers : m_suppliers).push_back(p);
    }
    // Regular parties are spread over the ids, not bunched at the start.
    m_rng.shuffle(m_customers);
    m_rng.shuffle(m_suppliers);
}

void Generator::writeProducts()
{
    // The bind chain further down must match these 22 columns positionally.
    Insert ins(m_db, "Products", {
        "ProductID", "AltUnitID", "CessRate", "CreatedByID", "CreatedOn", "Description",
        "GSTGroupID", "HSNCode", "IsDisabled", "IsNoGST", "IsService", "MRP", "OpeningStock",
        "OpeningValue", "PrintName", "ProdCatID", "ProdGroupID", "ProductCode", "ProductName",
        "ProdUnitID", "PurRate", "UnitRelation"});

    // The shipped service heads take part in invoices too.
    for (int id = 1; id <= 3; ++id) {
        // Ids 1 to 3 are shipped service rows. Only their HSN code is read from the database; the
        // rest is set here, with GST group 7 and taxable amounts from 100 to 5000.
        Product p{};
        p.id = id;
        p.service = true;
        p.unit = p.altUnit = 1;
        p.relation = Currency(1);
        p.gstGroup = 7;
        p.hsn = scalar(m_db, "SELECT HSNCode FROM Products WHERE ProductID = " + QByteArray::number(id));
        p.taxableLo = 100;
        p.taxableHi = 5000;
        m_services.push_back(p);
    }

    // One product in twenty is a service. From 2 to 19 products there is exactly one, and a single
    // product is always goods.
    const int nServices = m_opt.products >= 20 ? m_opt.products / 20 : (m_opt.products > 1 ? 1 : 0);
    std::vector<char> isService(static_cast<size_t>(m_opt.products), 0);
    for (int i = 0; i < nServices; ++i) { isService[size_t(i)] = 1; }
    m_rng.shuffle(isService);

    // These lower-case names are reserved so generated products cannot clash with them. The check
    // ignores case.
    QSet<QString> productNames = {QStringLiteral("freight charges"),
                                  QStringLiteral("packing & forwarding charges"),
                                  QStringLiteral("insurance charges")};
    auto unique = [&productNames](const QString &n) {
        const QString key = n.toLower();
        if (productNames.contains(key)) { return false; }
        productNames.insert(key);
        return true;
    };

    const auto &kinds = goodsKinds();
    const auto &services = serviceKinds();
    for (int i = 0; i < m_opt.products; ++i) {
        const int id = 4 + i;
        Product p{};
        p.id = id;
        QString name;
        int prodGroup = 0, prodCat = 0;
        QString description;
        if (isService[size_t(i)]) {
            const ServiceKind &k = m_rng.pick(services);
            for (int attempt = 0; name.isEmpty(); ++attempt) {
                QString n = QString::fromUtf8(k.name) + QStringLiteral(" - ")
                          + QString::fromUtf8(pickText(kServiceQualifiers));
                // After four tries a counter is added, the same as the goods names below, so the
                // loop always ends.
                if (attempt >= 4) { n += QLatin1Char(' ') + QString::number(attempt - 3); }
                if (unique(n)) { name = n; }
            }
            p.service = true;
            p.unit = p.altUnit = 1;
            p.relation = Currency(1);
            p.gstGroup = k.gstGroup;
            p.hsn = k.sac;
            p.taxableLo = k.taxableLo;
            p.taxableHi = k.taxableHi;
            if (m_rng.chance(300)) { description = QStringLiteral("As per work order"); }
        } else {
            const GoodsKind &k = kinds[size_t(m_rng.below(kinds.size()))];
            const QStringList variants = QString::fromUtf8(k.variants).split(QLatin1Char('|'));
            for (int attempt = 0; name.isEmpty(); ++attempt) {
                QString n = QString::fromUtf8(pickText(kBrands)) + QLatin1Char(' ')
                          + QString::fromUtf8(k.name) + QLatin1Char(' ')
                          + variants.at(int(m_rng.below(quint64(variants.size()))));
                if (attempt >= 4) { n += QStringLiteral(" No. ") + QString::number(attempt - 3); }
                if (unique(n)) { name = n; }
            }
            p.service = false;
            p.unit = k.unit;
            // relation is the number of base units per alternate unit, read from the kind's text.
            // It resets to 1 when the product keeps one unit, so a single-unit product never
            // converts.
            p.relation = Currency::fromText(QString::fromLatin1(k.relation));
            // Kinds with a second unit: most products keep it, some are sold in one unit.
            p.altUnit = (k.altUnit != k.unit && m_rng.chance(750)) ? k.altUnit : k.unit;
            if (p.altUnit == p.unit) { p.relation = Currency(1); }
            p.gstGroup = k.gstGroup;
            p.cessRate = Currency(k.cessRate);
            p.hsn = k.hsn;
            // The price is in paise. At chance(600) the paise are dropped: 12345 paise becomes
            // 123.00, otherwise it stays 123.45, with raw equal to paise × 100.
            const qint64 price = m_rng.range(k.priceLo * 100, k.priceHi * 100);   // paise
            p.mrp = Currency::fromRaw(m_rng.chance(600) ? price / 100 * 10000 : price * 100);
            // Raw 7000 to 8800 is 0.70 to 0.88, so the purchase rate is 70 to 88 percent of the
            // MRP, rounded half-even to paise.
            p.purRate = (p.mrp * Currency::fromRaw(m_rng.range(7000, 8800))).roundHalfEven(2);
            p.maxQty = k.maxQty;
            p.decimalQty = k.decimalQty;
            prodGroup = k.prodGroup;
            prodCat = int(m_rng.range(0, 5));
            if (*k.description && m_rng.chance(400)) { description = QString::fromUtf8(k.description); }
        }
        // Goods start at chance(600) with a whole-unit stock from 0 to maxQty, and otherwise with
        // none. Services never hold stock.
        const Currency opening = p.service ? Currency()
                                           : Currency::fromUnits(m_rng.chance(600) ? m_rng.range(0, p.maxQty) : 0);
        p.openingStock = opening;
        const QByteArray code = "P" + QByteArray::number(id);
        p.description = description.left(100).toUtf8();
        const bool noGst = p.gstGroup == 0;
        // IsNoGST and IsService are stored as -1 for true. OpeningValue is written as zero
        // whatever the stock, and the name fills both PrintName and ProductName.
        ins.i(id).i(p.altUnit).m(p.cessRate).i(1)
            .t(beforeStart(int(m_rng.range(1, 60)), int(m_rng.range(10 * 3600, 18 * 3600))))
            .t(description).i(p.gstGroup).t(noGst ? QByteArray() : p.hsn)
            .i(0).i(noGst ? -1 : 0).i(p.service ? -1 : 0).m(p.mrp).m(opening).m(Currency()).t(name)
            .i(prodCat).i(prodGroup).t(code).t(name).i(p.unit).m(p.purRate).m(p.relation);
        ins.run();
        // Clears the HSN in memory to match the empty value stored for products with GST group 0.
        if (noGst) { p.hsn.clear(); }
        (p.service ? m_services : m_goods).push_back(p);
    }
    // Later stages need at least one goods product, so generation stops here without one.
    if (m_goods.empty()) { throw Failure{QStringLiteral("no goods among the products")}; }
    // The shuffle breaks the link between list position and product id.
    m_rng.shuffle(m_goods);
    m_rng.shuffle(m_services);
}

} // namespace BenchData::gen
