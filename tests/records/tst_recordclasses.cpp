// Record classes: the SQL texts they build, loading a row, the next key, and rows that go
// into the database and come back unchanged.
#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "platform/VB.h"
#include "records/documents/TransDetails_class.h"
#include "records/documents/Trans_class.h"
#include "records/documents/VoucherDetails_class.h"
#include "records/documents/Vouchers_class.h"
#include "records/masters/AccountGroups_class.h"
#include "records/masters/Accounts_class.h"
#include "records/masters/Companies_class.h"
#include "records/masters/GSTGroups_class.h"
#include "records/masters/Products_class.h"
#include "records/masters/Users_class.h"
#include "records/stock/StkJornalDetails_class.h"
#include "records/stock/StkJornal_class.h"
#include "records/stock/StkTransferDetails_class.h"
#include "records/stock/StkTransfer_class.h"

#include "TestSupport.h"

#include <QtTest>

#include <functional>
#include <memory>
#include <type_traits>

// The typed properties: integers int, money Currency, dates QDateTime, texts QString.
static_assert(std::is_same_v<decltype(Vouchers_class().isFinance()), int>);
// The decltype operands are unevaluated, so no record object is built; the build fails if a
// getter's return type drifts from the kind of its column, money here being Currency rather than a
// floating type.
static_assert(std::is_same_v<decltype(Vouchers_class().Roundup()), Currency>);
// Date properties return QDateTime, the type every expected date in this file is built as, through
// D, vb::DayZero or vb::NoDate.
static_assert(std::is_same_v<decltype(Vouchers_class().WayBillRefDate()), QDateTime>);
// Vehicleno keeps its lower-case n in the property name; the Vouchers golden texts use the same
// spelling in the column list.
static_assert(std::is_same_v<decltype(Vouchers_class().Vehicleno()), QString>);
// The stock-transfer flag is an int like the other integer columns, even though its column is
// spelt Cancelstatus in the golden texts.
static_assert(std::is_same_v<decltype(StkTransfer_class().CancelStatus()), int>);

namespace {

// The same key text goes to createTestDatabase and to BuildConnectString for both the main and the
// narrow database, so each database made here can be opened with it.
const QString Key = QStringLiteral("records-key");

// Hour, minute and second default to zero, so D(y, m, d) gives the date at midnight, which prints
// with a zero time part in the golden texts.
QDateTime D(int y, int m, int d, int h = 0, int mi = 0, int s = 0) { return vb::MakeDateTime(y, m, d, h, mi, s); }
// Money is written as decimal text and parsed, so a fraction such as 2.5 or 1234.5678 enters
// Currency from its digits instead of from a double literal.
Currency C(const char *text) { return *Currency::parse(QString::fromLatin1(text)); }

using RecordPtr = std::unique_ptr<QeRecord>;

// Pairs a class name, as the test rows spell it, with a factory for a new object of that class.
struct ClassEntry {
    // Compared with QLatin1String in makeClass, and used as the data-row name in
    // nextAvailableID_data and roundTrip_data.
    const char *name;
    // Each call returns a newly allocated object owned by the returned unique_ptr, so every use
    // starts from a record holding only initial values.
    std::function<RecordPtr()> make;
};

// One list drives the schema in initTestCase, the wipe in init and the rows of the per-class data
// functions, so a class added here is covered by all of them.
const std::vector<ClassEntry> &allClasses()
{
    // A function-local static, built on the first call and kept for the whole run; its order is
    // the order tables are created, wiped and listed as data rows.
    static const std::vector<ClassEntry> list = {
        {"Users_class", [] { return RecordPtr(new Users_class); }},
        {"GSTGroups_class", [] { return RecordPtr(new GSTGroups_class); }},
        {"AccountGroups_class", [] { return RecordPtr(new AccountGroups_class); }},
        {"Companies_class", [] { return RecordPtr(new Companies_class); }},
        {"Accounts_class", [] { return RecordPtr(new Accounts_class); }},
        {"Products_class", [] { return RecordPtr(new Products_class); }},
        {"Trans_class", [] { return RecordPtr(new Trans_class); }},
        {"TransDetails_class", [] { return RecordPtr(new TransDetails_class); }},
        {"VoucherDetails_class", [] { return RecordPtr(new VoucherDetails_class); }},
        {"Vouchers_class", [] { return RecordPtr(new Vouchers_class); }},
        {"StkJornal_class", [] { return RecordPtr(new StkJornal_class); }},
        {"StkJornalDetails_class", [] { return RecordPtr(new StkJornalDetails_class); }},
        {"StkTransfer_class", [] { return RecordPtr(new StkTransfer_class); }},
        {"StkTransferDetails_class", [] { return RecordPtr(new StkTransferDetails_class); }},
    };
    // Returned by reference; callers only iterate it or search it by name.
    return list;
}

// Linear search on the exact, case-sensitive name; an unknown name yields nullptr, which
// descriptors checks with QVERIFY before using the object.
RecordPtr makeClass(const QString &name)
{
    // Visits the entries in list order and stops at the first match, so a duplicated name would
    // always resolve to its first entry.
    for (const ClassEntry &e : allClasses()) {
        if (name == QLatin1String(e.name)) { return e.make(); }
    }
    // Reached only when no entry matches the name.
    return nullptr;
}

// A table for a record class, its columns typed as the database declares them. The stock
// journal keeps its dates as text, the other tables as DATETIME.
QString createTableSql(const QeTableDef &def, bool datesAsText = false)
{
    // One "name type" item per column, in the order tableDef lists them, which descriptors shows
    // is alphabetical; positional inserts such as those in getRecLoadsFirstMatchingRow rely on
    // this order.
    QStringList cols;
    for (const QeColumnDef &c : def.columns) {
        QString type;
        // The switch covers all four kinds that descriptors and newObjectsHoldInitialValues also
        // handle.
        switch (c.kind) {
        // NOCASE makes SQLite compare and sort these texts without regard to ASCII letter case,
        // which the name lookups in the GetRec tests rely on.
        case QeColKind::Text: type = QStringLiteral("TEXT COLLATE NOCASE"); break;
        case QeColKind::Integer: type = QStringLiteral("INTEGER"); break;
        // Money is stored with REAL affinity; the builders write Currency values as plain decimal
        // literals such as 1234.5 or -0.3.
        case QeColKind::Money: type = QStringLiteral("REAL"); break;
        // DATETIME is not a SQLite storage class and gets numeric affinity, while TEXT keeps the
        // written date text as it is; the stock journal takes the TEXT form so GetRec is also
        // tried on dates held as text.
        case QeColKind::Date: type = datesAsText ? QStringLiteral("TEXT") : QStringLiteral("DATETIME"); break;
        }
        // The key is always an Integer column (descriptors checks this), so it becomes INTEGER
        // PRIMARY KEY, the rowid alias in SQLite; an insert that leaves it out gets one more than
        // the largest key, which roundTrip relies on to expect 6 after 5.
        if (c.name == def.key) { type += QStringLiteral(" PRIMARY KEY"); }
        // Name first, then the type with its collation or key clause appended.
        cols << c.name + QLatin1Char(' ') + type;
    }
    // For GSTGroups this yields "CREATE TABLE GSTGroups (CGST REAL, GSTGroup TEXT COLLATE NOCASE,
    // GSTGroupID INTEGER PRIMARY KEY, SGST REAL)".
    return QStringLiteral("CREATE TABLE ") + def.table + QStringLiteral(" (") + cols.join(QStringLiteral(", "))
           + QLatin1Char(')');
}

// Sends one statement through the transaction call of the shared data-access object and returns
// its success flag; it needs cSQL set, as initTestCase does.
bool run(const QString &sql) { return cSQL->Execute_TransactionQueries({sql}); }

// Puts the shared data-access object back when a test that swapped it ends, failed or not.
struct RestoreSql {
    // Copies the shared pointer when the guard is built, so the object swapped out stays alive
    // while the test replaces or resets cSQL.
    std::shared_ptr<clsQeSQLServer> kept = cSQL;
    // Runs on every exit path, including the early return of a failing QVERIFY, so later tests get
    // the connected object back.
    ~RestoreSql() { cSQL = kept; }
};

// ---- fixtures of the golden texts ---------------------------------------------------------

RecordPtr fixture(const QString &name)
{
    // Each branch builds one record for the golden texts; properties not set keep their initial
    // values, which show up as '' for texts, 0 for integers and money, and the DayZero literal for
    // dates in the expected strings.
    if (name == QLatin1String("AccountGroups")) {
        auto r = std::make_unique<AccountGroups_class>();
        r->setAccountGroup(QStringLiteral("Staff Loans"));
        // Plain ints go to integer setters; the builders print them without quotes.
        r->setAccountGroupID(40);
        r->setBaseGroupID(27);
        r->setIsSystem(0);
        r->setLevelID(2);
        r->setParentGroupID(27);
        return r;
    }
    // Whole rates: CGST and SGST set from the integer 9 print as 9, with no decimal point, in the
    // expected texts.
    if (name == QLatin1String("GSTGroups 18")) {
        auto r = std::make_unique<GSTGroups_class>();
        r->setCGST(9);
        r->setGSTGroup(QStringLiteral("GST 18"));
        r->setGSTGroupID(5);
        r->setSGST(9);
        return r;
    }
    if (name == QLatin1String("GSTGroups 5")) {
        auto r = std::make_unique<GSTGroups_class>();
        // The rate 2.5 goes through C and prints as 2.5 in the insert, delete and procedure-call
        // rows.
        r->setCGST(C("2.5"));
        r->setGSTGroup(QStringLiteral("GST 5"));
        r->setGSTGroupID(6);
        r->setSGST(C("2.5"));
        return r;
    }
    if (name == QLatin1String("Users")) {
        auto r = std::make_unique<Users_class>();
        r->setEmailID(QStringLiteral("ravi@example.in"));
        r->setEmailPassword(QStringLiteral("mail&pass%"));
        // Flags are -1 for set and 0 for clear; the golden texts print -1 as it is.
        r->setIsAdmin(-1);
        r->setIsDisabled(0);
        r->setPassword(QStringLiteral("secret"));
        r->setSMTP(QStringLiteral("smtp.example.in"));
        // SMTPPort is an integer column and prints unquoted as 587.
        r->setSMTPPort(587);
        r->setUserID(3);
        // GetCleanText doubles the apostrophe before the text is stored in the record; the
        // expected literal shows exactly two, so the builder adds no escaping of its own.
        r->setUserName(basQeGlobal::GetCleanText(QStringLiteral("D'Souza")));
        return r;
    }
    // No setter is called, so every column keeps its initial value; the rows for this fixture show
    // only '' and 0.
    if (name == QLatin1String("Companies new")) { return std::make_unique<Companies_class>(); }
    // Only some columns are set; the rest print as '' or 0 in the no-key insert and procedure-call
    // rows.
    if (name == QLatin1String("Companies")) {
        auto r = std::make_unique<Companies_class>();
        r->setCity(QStringLiteral("Pune"));
        r->setCompanyID(1);
        r->setCompanyName(QStringLiteral("Ganesh Traders"));
        r->setGSTAccessCode(QStringLiteral("key-1"));
        r->setGSTAPI(QStringLiteral("code-2"));
        r->setShortCode(QStringLiteral("GT"));
        r->setSMTPPort(465);
        r->setStateID(27);
        return r;
    }
    if (name == QLatin1String("Accounts")) {
        auto r = std::make_unique<Accounts_class>();
        r->setAccountGroupID(27);
        r->setAccountID(45);
        r->setAccountName(QStringLiteral("Sharma & Sons"));
        r->setAccountStatusID(1);
        r->setAddressLine1(QStringLiteral("12, M.G. Road"));
        r->setBaseGroupID(27);
        r->setCity(QStringLiteral("Pune"));
        r->setCompanyID(1);
        r->setCreatedByID(1);
        // A time of day is kept and printed with hours, minutes and seconds in the golden texts.
        r->setCreatedOn(D(2024, 4, 1, 10, 30, 15));
        r->setGSTNo(QStringLiteral("27ABCDE1234F1Z5"));
        r->setIsECom(-1);
        r->setMobileNo(QStringLiteral("9822012345"));
        // A money value with one decimal place prints as 1234.5, without trailing zeros.
        r->setOpeningBalance(C("1234.5"));
        r->setPANNo(QStringLiteral("ABCDE1234F"));
        r->setRegTypeID(1);
        r->setStateID(27);
        return r;
    }
    if (name == QLatin1String("Products")) {
        auto r = std::make_unique<Products_class>();
        r->setAltUnitID(2);
        r->setCessRate(C("2.5"));
        r->setCreatedByID(1);
        r->setDescription(QStringLiteral("50% cotton"));
        r->setGSTGroupID(5);
        r->setHSNCode(QStringLiteral("5208"));
        // setMRP(18) gives a whole money value that prints as 18, next to 2.5 and 12.75 from C.
        r->setMRP(18);
        r->setPrintName(QStringLiteral("Shirt (M)"));
        r->setProductCode(QStringLiteral("P4"));
        r->setProductID(4);
        r->setProductName(QStringLiteral("Shirt"));
        r->setProdUnitID(1);
        r->setPurRate(C("12.75"));
        r->setUnitRelation(12);
        return r;
    }
    if (name == QLatin1String("Trans")) {
        auto r = std::make_unique<Trans_class>();
        r->setAmount(1180);
        r->setCompanyID(1);
        r->setCreatedByID(1);
        r->setCreatedOn(D(2024, 4, 1, 10, 30, 15));
        // EffectiveDate and VoucherDate are dates at midnight and print with a zero time part.
        r->setEffectiveDate(D(2024, 4, 1));
        r->setFinYear(QStringLiteral("24-25"));
        r->setFirstTrans_AccountID(45);
        // -1 in an ID column prints like any other integer.
        r->setLastAlteredByID(-1);
        // vb::NoDate is a value apart from the initial vb::DayZero; the two print as different
        // literals, which the Vouchers rows show side by side.
        r->setLastAlteredOn(vb::NoDate());
        r->setNarration(QStringLiteral("Being goods sold"));
        r->setTransID(7);
        r->setVoucherDate(D(2024, 4, 1));
        r->setVoucherID(3);
        r->setVoucherNo(3);
        r->setVoucherNoString(QStringLiteral("SL/0003"));
        r->setVoucherTypeID(7);
        return r;
    }
    if (name == QLatin1String("TransDetails")) {
        auto r = std::make_unique<TransDetails_class>();
        r->setAccountID(45);
        // Cheque and reconciliation dates use NoDate as well, so both print the NoDate literal.
        r->setChqDate(vb::NoDate());
        r->setCompanyID(1);
        // Whole money such as 1180 prints without a decimal point.
        r->setDebitAmount(1180);
        r->setDrCrID(1);
        r->setReconcDate(vb::NoDate());
        r->setRemarks(QStringLiteral("Being goods sold"));
        r->setRevAccID(2);
        r->setTransDetailID(11);
        r->setTransID(7);
        r->setVoucherID(3);
        r->setVoucherTypeID(7);
        return r;
    }
    if (name == QLatin1String("VoucherDetails")) {
        auto r = std::make_unique<VoucherDetails_class>();
        r->setAltUnitID(2);
        r->setAmount(1180);
        r->setCGST(90);
        r->setCGSTRate(9);
        r->setDescription(QStringLiteral("Cotton shirt"));
        r->setHSNCode(QStringLiteral("5208"));
        r->setIGST(180);
        r->setIGSTRate(18);
        r->setMasterUnitID(1);
        r->setMRP_Selected(100);
        r->setNetRate_Selected(118);
        r->setProductID(4);
        // A quantity with two decimals, 0.83, prints as written.
        r->setQty_AltUnit(C("0.83"));
        r->setQty_MasterUnit(10);
        r->setQty_Selected(10);
        r->setSelectedUnitID(1);
        r->setSGST(90);
        r->setSGSTRate(9);
        r->setTaxableAmount(1000);
        r->setUnitRelation(12);
        r->setVoucherDetailID(21);
        r->setVoucherID(3);
        return r;
    }
    if (name == QLatin1String("Vouchers")) {
        auto r = std::make_unique<Vouchers_class>();
        r->setAccountID(45);
        r->setBiltyDate(D(2024, 4, 1));
        r->setBiltyNo(QStringLiteral("B-17"));
        r->setChallanDate(D(2024, 4, 1));
        r->setCompanyID(1);
        r->setCreatedByID(1);
        r->setCreatedOn(D(2024, 4, 1, 10, 30, 15));
        r->setCreditDays(30);
        r->setFinThrAccID(-1);
        r->setFinYear(QStringLiteral("24-25"));
        r->setInvAccID(2);
        r->setInvCatID(1);
        r->setisFinance(0);
        r->setIsInterstate(-1);
        r->setLastAlteredByID(-1);
        r->setLastAlteredOn(vb::NoDate());
        r->setNetAmount(1180);
        r->setParty_GSTNo(QStringLiteral("27ABCDE1234F1Z5"));
        r->setParty_RegTypeID(1);
        r->setParty_StateID(27);
        r->setPayModeID(2);
        r->setPInvDate(vb::NoDate());
        r->setPkg(2);
        // GetCleanText doubles both apostrophes, so the expected Remarks literal holds two doubled
        // pairs.
        r->setRemarks(basQeGlobal::GetCleanText(QStringLiteral("Rush order, 'urgent'")));
        // A negative money fraction prints with its sign and a leading zero, as -0.3.
        r->setRoundup(C("-0.3"));
        r->setTotal_IGST(180);
        r->setTotal_Tax(180);
        r->setTotal_Taxable(1000);
        // A one-decimal total that prints as 1180.3 in the insert and update rows.
        r->setTotalAmount(C("1180.3"));
        r->setTransporterID(-1);
        // The vehicle text has no blanks here; the stock-transfer fixture uses one with blanks.
        r->setVehicleno(QStringLiteral("MH12AB1234"));
        r->setVoucherDate(D(2024, 4, 1));
        r->setVoucherID(3);
        r->setVoucherNo(3);
        r->setVoucherNoString(QStringLiteral("SL/0003"));
        r->setVoucherTypeID(7);
        return r;
    }
    if (name == QLatin1String("StkJornal")) {
        auto r = std::make_unique<StkJornal_class>();
        // CancelStatus -1 is the first value of every journal text, since CancelStatus sorts first
        // among its columns.
        r->setCancelStatus(-1);
        r->setCompanyID(1);
        r->setCreatedByID(1);
        // CreatedOn and LastAlteredOn carry times while StkJornalDate sits at midnight; the
        // builders print all three in the same form.
        r->setCreatedOn(D(2024, 5, 2, 9, 5, 0));
        r->setFinYear(QStringLiteral("24-25"));
        r->setGodownID(1);
        r->setLastAlteredByID(2);
        r->setLastAlteredOn(D(2024, 5, 3, 18, 45, 30));
        r->setRemarks(QStringLiteral("Damaged in transit"));
        r->setStkJornalDate(D(2024, 5, 2));
        r->setStkJornalID(3);
        r->setStkJornalNo(3);
        r->setVoucherTypeID(51);
        return r;
    }
    if (name == QLatin1String("StkJornalDetails")) {
        auto r = std::make_unique<StkJornalDetails_class>();
        // Amount -250 and Qty -10 with PurRate 25 give a negative line; negative money prints with
        // its sign.
        r->setAmount(-250);
        r->setProductID(12);
        r->setProdUnitID(1);
        r->setPurRate(25);
        r->setQty(-10);
        r->setStkJornalDetailID(7);
        r->setStkJornalID(3);
        return r;
    }
    if (name == QLatin1String("StkTransfer")) {
        auto r = std::make_unique<StkTransfer_class>();
        // The setters use property names; two of the columns they fill are spelt differently, as
        // the data rows show.
        r->setBiltyDate(D(2024, 6, 10));
        r->setBiltyNo(QStringLiteral("BL/9"));
        r->setCancelStatus(0);
        r->setChalanNo(QStringLiteral("CH-4"));
        r->setCompanyID(1);
        r->setCourierName(QStringLiteral("Ramesh"));
        r->setCreatedByID(1);
        r->setCreatedOn(D(2024, 6, 10, 11, 0, 0));
        r->setFinYear(QStringLiteral("24-25"));
        r->setFromGodownID(1);
        r->setLastAlteredByID(1);
        r->setLastAlteredOn(D(2024, 6, 10, 11, 0, 0));
        r->setPkgs(4);
        // RcvdOn holds NoDate while WayBillRefDate is never set, so both date literals appear in
        // the same row.
        r->setRcvdOn(vb::NoDate());
        r->setRemarks(QStringLiteral("Shift to branch"));
        r->setStkTransferDate(D(2024, 6, 10));
        r->setStkTransferID(2);
        r->setStkTransferNo(2);
        r->setStkTransferNoString(QStringLiteral("ST-0002"));
        r->setToGodownID(2);
        r->setTransporterID(-1);
        // A text with blanks is quoted as it is.
        r->setVehicleno(QStringLiteral("MH 12 AB 1234"));
        r->setVoucherTypeID(52);
        return r;
    }
    if (name == QLatin1String("StkTransferDetails")) {
        auto r = std::make_unique<StkTransferDetails_class>();
        r->setAltUnitID(2);
        r->setDescription(QStringLiteral("Box of 12"));
        r->setMasterUnitID(1);
        r->setProductID(4);
        // 0.5 prints with its decimal point, next to the whole 6s of the other quantities.
        r->setQty_AltUnit(C("0.5"));
        r->setQty_MasterUnit(6);
        r->setQty_Selected(6);
        r->setSelectedUnitID(1);
        r->setStkTransferDetailID(9);
        r->setStkTransferID(2);
        r->setUnitRelation(12);
        return r;
    }
    // Unknown names give nullptr; builders reports the name through QVERIFY2.
    return nullptr;
}

// ---- values of the round trips --------------------------------------------------------------

// The typed text each column of the round trip is given, before cleaning.
QString roundTripText(int column, int pass)
{
    // The column number is appended so each text column gets its own value; pass 0 carries an
    // apostrophe, "&", "%" and escaped Unicode characters, pass 1 a text with two apostrophes, so
    // an update changes every text.
    return pass == 0 ? QStringLiteral("O'Brien & Sons 50% \u20B9 \u0916\u093E\u0924\u093E #%1").arg(column)
                     : QStringLiteral("Second 'value' & more #%1").arg(column);
}

// Builds a value whose variant alternative matches kind, so setValueAt accepts it; verifyLoaded
// rebuilds the expected value with the same call, which keeps fill and the check in step.
QeRecord::Value roundTripValue(QeColKind kind, int column, int pass, bool isKey)
{
    // Seven money texts: four decimal places, a negative fraction, a whole number, a plain
    // fraction, a large value, the smallest four-place step and zero.
    static const char *const money[] = {"1234.5678", "-0.3", "18", "2.5", "98765432.1234", "0.0001", "0"};
    // Five dates, including the DayZero and NoDate values, a time to the second and a time one
    // second past midnight.
    static const QDateTime dates[] = {D(2024, 3, 31, 23, 59, 59), vb::DayZero(), vb::NoDate(), D(2025, 1, 15),
                                      D(1999, 12, 31, 0, 0, 1)};
    // Each kind indexes its table by column plus pass, so pass 1 moves every column to the next
    // entry and every non-key value differs between passes.
    switch (kind) {
    // Text is cleaned before it is set, as the fixtures do, so the builders receive apostrophes
    // already doubled.
    case QeColKind::Text: return basQeGlobal::GetCleanText(roundTripText(column, pass));
    case QeColKind::Integer:
        // The key is 5 on both passes, the value the round trip's criteria "<key>=5" looks for.
        if (isKey) { return 5; }
        // Columns 0, 3, 6 and so on get a negative flag, -1 on pass 0 and -2 on pass 1; the others
        // get 1000 times the column plus 7 plus pass, so column 4 gives 4007 and then 4008.
        return column % 3 == 0 ? -1 - pass : 1000 * column + 7 + pass;
    // Column 3 takes money[3], "2.5", on pass 0 and money[4] on pass 1; column 6 wraps from
    // money[6] to money[0].
    case QeColKind::Money: return C(money[(column + pass) % 7]);
    // The modulus of five wraps the same way: column 4 goes from the last date on pass 0 to the
    // first on pass 1.
    case QeColKind::Date: return dates[(column + pass) % 5];
    }
    // Reached only if kind is none of the four enumerators; it returns an empty text.
    return QString();
}

// Sets every column from roundTripValue in index order; the key gets 5 on each pass.
void fill(QeRecord &r, int pass)
{
    const QeTableDef &def = r.tableDef();
    for (int i = 0; i < int(def.columns.size()); ++i) {
        // setValueAt returns false when the value's kind does not match the column, so a
        // disagreement between roundTripValue and the descriptor fails the test here.
        QVERIFY(r.setValueAt(i, roundTripValue(def.columns[size_t(i)].kind, i, pass, i == def.keyIndex)));
    }
}

// What the database gives back: texts with their doubled apostrophes stored once.
void verifyLoaded(const QeRecord &r, int pass, bool checkKey)
{
    // Walks the descriptor's columns and compares each loaded value with what fill set for the
    // same column and pass.
    const QeTableDef &def = r.tableDef();
    for (int i = 0; i < int(def.columns.size()); ++i) {
        // Skips the key when the row went in without it, since the database chose the key and
        // roundTrip checks it separately.
        if (i == def.keyIndex && !checkKey) { continue; }
        const QeColumnDef &c = def.columns[size_t(i)];
        // The expected key is 5 whenever it is checked, the same value fill gave it.
        QeRecord::Value expected = roundTripValue(c.kind, i, pass, i == def.keyIndex);
        // The cleaned text reached the database with doubled apostrophes as SQL literal syntax and
        // is stored with single ones, so the expectation turns each pair of quote marks back into
        // one.
        if (c.kind == QeColKind::Text) { expected = std::get<QString>(expected).replace(QStringLiteral("''"), QStringLiteral("'")); }
        // The failure message names table.column and prints the loaded value in the record's own
        // literal form.
        QVERIFY2(r.valueAt(i) == expected, qPrintable(def.table + QLatin1Char('.') + c.name + QStringLiteral(": ")
                                                      + r.literalAt(i)));
    }
}

} // namespace

// QtTest runs initTestCase once, init before each test function and each of its data rows, and
// cleanupTestCase last; all tests share the global cSQL connection made in initTestCase.
class TestRecordClasses : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    // Each *_data slot fills a table of rows, and QtTest runs the slot of the same name once per
    // row, with QFETCH reading its columns.
    void descriptors_data();
    void descriptors();
    void newObjectsHoldInitialValues();
    void builders_data();
    void builders();
    void procedureText();
    void procedureParameters_data();
    void procedureParameters();
    void createProcedureFails();

    // The GetRec tests insert rows with raw SQL and then load them into record objects.
    void getRecLoadsFirstMatchingRow();
    void getRecBlankCriteriaReadsWholeTable_data();
    void getRecBlankCriteriaReadsWholeTable();
    void getRecNullFieldsKeepPreviousValues();
    void getRecFailuresChangeNothing_data();
    void getRecFailuresChangeNothing();
    void getRecMissingFieldOrConnection();
    void getRecReadsOtherStoredForms();
    void nextAvailableID_data();
    void nextAvailableID();
    void roundTrip_data();
    void roundTrip();

private:
    // The temporary directory holds both database files and is removed with its contents when the
    // test object is destroyed.
    QTemporaryDir m_dir;
    // Path of the main database file inside m_dir, set in initTestCase.
    QString m_path;
};

void TestRecordClasses::initTestCase()
{
    // The global flag is cleared before anything connects, and again in init before each test.
    IsDevMode = false;
    // Without a usable temporary directory no database can be made, so the case stops here.
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("records.db"));
    QStringList schema;
    // One CREATE TABLE per record class, built from the same descriptors the builders use, so the
    // schema and the generated SQL agree on names and column order.
    for (const ClassEntry &e : allClasses()) {
        const RecordPtr r = e.make();
        schema << createTableSql(r->tableDef(), r->tableDef().table == QLatin1String("StkJornal"));
    }
    // createTestDatabase reports failure as text, an empty text meaning success; that text becomes
    // the failure message.
    const QString err = createTestDatabase(m_path, Key, schema);
    QVERIFY2(err.isEmpty(), qPrintable(err));
    // Replaces the global data-access object; GetRec, NextAvailableID and CreateSP_InsertRecord
    // all go through it.
    cSQL = std::make_shared<clsQeSQLServer>();
    cSQL->BuildConnectString(m_path, Key);
    // ConnectDatabase reports success with the text "success"; any other result stops the test
    // case.
    QCOMPARE(cSQL->ConnectDatabase(), QStringLiteral("success"));
}

void TestRecordClasses::cleanupTestCase()
{
    // Drops this holder's reference to the shared object at the end of the run.
    cSQL.reset();
}

void TestRecordClasses::init()
{
    // Cleared before every test, whatever a previous test left in it.
    IsDevMode = false;
    // If initTestCase stopped before creating cSQL, there is nothing to wipe.
    if (!cSQL) { return; }
    QStringList wipe;
    // Empties every table in one transaction, so each test and each data row starts with no rows;
    // tests that insert key 5 or expect NextAvailableID to give 1 depend on this.
    for (const ClassEntry &e : allClasses()) { wipe << QStringLiteral("Delete From ") + e.make()->tableDef().table; }
    QVERIFY(cSQL->Execute_TransactionQueries(wipe));
}

// ---- descriptors and new objects -----------------------------------------------------------

void TestRecordClasses::descriptors_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    // descriptors counts by int(kind), so this order holds only while Text, Integer, Money and
    // Date carry the values 0 to 3.
    QTest::addColumn<QList<int>>("counts");   // texts, integers, money, dates

    // Users has 10 columns: six texts such as EmailID, Password and UserName, and four integers,
    // IsAdmin, IsDisabled, SMTPPort and UserID, the ten names in its golden insert row.
    QTest::newRow("Users") << "Users_class" << "Users" << "UserID" << QList<int>{6, 4, 0, 0};
    QTest::newRow("GSTGroups") << "GSTGroups_class" << "GSTGroups" << "GSTGroupID" << QList<int>{1, 1, 2, 0};
    QTest::newRow("AccountGroups") << "AccountGroups_class" << "AccountGroups" << "AccountGroupID" << QList<int>{1, 5, 0, 0};
    QTest::newRow("Companies") << "Companies_class" << "Companies" << "CompanyID" << QList<int>{26, 3, 0, 0};
    QTest::newRow("Accounts") << "Accounts_class" << "Accounts" << "AccountID" << QList<int>{12, 13, 1, 1};
    QTest::newRow("Products") << "Products_class" << "Products" << "ProductID" << QList<int>{5, 10, 6, 1};
    QTest::newRow("Trans") << "Trans_class" << "Trans" << "TransID" << QList<int>{3, 18, 1, 4};
    QTest::newRow("TransDetails") << "TransDetails_class" << "TransDetails" << "TransDetailID" << QList<int>{3, 10, 4, 2};
    QTest::newRow("VoucherDetails") << "VoucherDetails_class" << "VoucherDetails" << "VoucherDetailID" << QList<int>{2, 8, 22, 0};
    // Vouchers is the widest class, 14 + 27 + 10 + 7 = 58 columns, the number of names in its
    // golden insert list.
    QTest::newRow("Vouchers") << "Vouchers_class" << "Vouchers" << "VoucherID" << QList<int>{14, 27, 10, 7};
    QTest::newRow("StkJornal") << "StkJornal_class" << "StkJornal" << "StkJornalID" << QList<int>{2, 9, 0, 3};
    // StkJornalDetails has no text column, so its first count is 0.
    QTest::newRow("StkJornalDetails") << "StkJornalDetails_class" << "StkJornalDetails" << "StkJornalDetailID" << QList<int>{0, 4, 3, 0};
    QTest::newRow("StkTransfer") << "StkTransfer_class" << "StkTransfer" << "StkTransferID" << QList<int>{9, 16, 0, 6};
    QTest::newRow("StkTransferDetails") << "StkTransferDetails_class" << "StkTransferDetails" << "StkTransferDetailID" << QList<int>{1, 6, 4, 0};
}

void TestRecordClasses::descriptors()
{
    QFETCH(QString, cls);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QList<int>, counts);
    // makeClass gives nullptr for a name absent from allClasses; the QVERIFY stops the row before
    // the pointer is used.
    const RecordPtr r = makeClass(cls);
    QVERIFY(r);
    const QeTableDef &def = r->tableDef();
    QCOMPARE(def.table, table);
    QCOMPARE(def.key, key);
    // keyIndex is a position in columns, so it has to be non-negative before it indexes the
    // vector.
    QVERIFY(def.keyIndex >= 0);
    QCOMPARE(def.columns[size_t(def.keyIndex)].name, key);
    // The key has to be an Integer column, which createTableSql turns into INTEGER PRIMARY KEY and
    // which NextAvailableID and roundTrip read as int.
    QCOMPARE(def.columns[size_t(def.keyIndex)].kind, QeColKind::Integer);

    QList<int> got{0, 0, 0, 0};
    for (size_t i = 0; i < def.columns.size(); ++i) {
        // Counts columns per kind, using the kind's integer value as an index into got.
        ++got[int(def.columns[i].kind)];
        // Property order: alphabetical, letter case ignored, "_" before letters.
        if (i > 0) {
            // Both names are lowered and compared as UTF-16 code units, where "_" (0x5F) sits
            // below the lower-case letters; so Total_Cess must precede TotalAmount, and isFinance
            // falls between IsECommerce and IsInterstate.
            const QString a = def.columns[i - 1].name.toLower();
            const QString b = def.columns[i].name.toLower();
            // Strict less-than also rejects two columns whose names differ only in letter case.
            QVERIFY2(a < b, qPrintable(a + QStringLiteral(" before ") + b));
        }
    }
    QCOMPARE(got, counts);
}

void TestRecordClasses::newObjectsHoldInitialValues()
{
    // Every registered class is checked, column by column.
    for (const ClassEntry &e : allClasses()) {
        const RecordPtr r = e.make();
        const QeTableDef &def = r->tableDef();
        for (int i = 0; i < int(def.columns.size()); ++i) {
            const QeRecord::Value &v = r->valueAt(i);
            switch (def.columns[size_t(i)].kind) {
            // std::get throws if the variant holds another alternative, so these lines also check
            // that each initial value sits under the alternative its kind declares.
            case QeColKind::Text: QCOMPARE(std::get<QString>(v), QString()); break;
            case QeColKind::Integer: QCOMPARE(std::get<int>(v), 0); break;
            case QeColKind::Money: QCOMPARE(std::get<Currency>(v), Currency()); break;
            // Dates start at vb::DayZero, not vb::NoDate; the Products fixture's unset CreatedOn
            // prints as that value.
            case QeColKind::Date: QCOMPARE(std::get<QDateTime>(v), vb::DayZero()); break;
            }
        }
    }
    // A value of another kind is refused.
    Users_class u;
    // col_UserID is the class's index constant for its key; a QString for an Integer column is
    // refused and setValueAt returns false.
    QVERIFY(!u.setValueAt(Users_class::col_UserID, QStringLiteral("1")));
    // The matching kind is accepted, and the typed getter reads the value set through the index.
    QVERIFY(u.setValueAt(Users_class::col_UserID, 9));
    QCOMPARE(u.UserID(), 9);
}

// ---- golden texts ---------------------------------------------------------------------------

void TestRecordClasses::builders_data()
{
    // Selects the branch of ::fixture that builds the record for the row.
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("argument");   // the criteria, or ON/OFF
    QTest::addColumn<QString>("expected");

    // Takes C strings so each row fits one call; expected stays a QString so the Vouchers rows,
    // built by text replacement, fit the same helper.
    auto row = [](const char *name, const char *fix, const char *member, const char *arg, const QString &expected) {
        QTest::newRow(name) << QString::fromLatin1(fix) << QString::fromLatin1(member) << QString::fromLatin1(arg)
                            << expected;
    };

    // The worked example of the account-group form.
    row("AccountGroups insert", "AccountGroups", "GetInsertQry", "",
        " Insert into AccountGroups ([AccountGroup],[AccountGroupID],[BaseGroupID],[IsSystem],[LevelID],[ParentGroupID] ) "
        "Values ('Staff Loans',40,27,0,2,27 )");
    // The no-key insert drops AccountGroupID from both the column list and the values; the other
    // columns keep their order.
    row("AccountGroups insert no key", "AccountGroups", "GetInsertQry_NoPKey", "",
        " Insert into AccountGroups ([AccountGroup],[BaseGroupID],[IsSystem],[LevelID],[ParentGroupID] ) "
        "Values ('Staff Loans',27,0,2,27 )");
    // Update sets every non-key column and appends the criteria after "  Where "; the key itself
    // never appears in the Set list.
    row("AccountGroups update", "AccountGroups", "GetUpdateQry", "AccountGroupID=40",
        " Update AccountGroups Set [AccountGroup] = 'Staff Loans',[BaseGroupID] = 27,[IsSystem] = 0,[LevelID] = 2,"
        "[ParentGroupID] = 27  Where AccountGroupID=40");
    // Criteria made only of blanks counts as none, and the Where clause is left out entirely.
    row("AccountGroups update, blank criteria", "AccountGroups", "GetUpdateQry", "   ",
        " Update AccountGroups Set [AccountGroup] = 'Staff Loans',[BaseGroupID] = 27,[IsSystem] = 0,[LevelID] = 2,"
        "[ParentGroupID] = 27");
    // A criteria that is not blank is used untrimmed, so its leading blank leaves two spaces after
    // "Where".
    row("AccountGroups update, leading blank kept", "AccountGroups", "GetUpdateQry", " AccountGroupID=40",
        " Update AccountGroups Set [AccountGroup] = 'Staff Loans',[BaseGroupID] = 27,[IsSystem] = 0,[LevelID] = 2,"
        "[ParentGroupID] = 27  Where  AccountGroupID=40");
    // The criteria is appended verbatim; the builder does not read the record's own key value.
    row("AccountGroups delete", "AccountGroups", "GetDeleteQry", "AccountGroupID=40",
        " Delete  From AccountGroups  Where AccountGroupID=40");
    // An empty criteria yields a delete without Where, which would remove every row of the table.
    row("AccountGroups delete, empty criteria", "AccountGroups", "GetDeleteQry", "", " Delete  From AccountGroups");
    // The call names the procedure dbo.ins_<table>, passes each non-key column as @p<column>, and
    // uses the same literal forms as the insert.
    row("AccountGroups procedure call", "AccountGroups", "GetInsertQry_SP", "",
        "EXEC dbo.ins_AccountGroups @pAccountGroup = 'Staff Loans',@pBaseGroupID = 27,@pIsSystem = 0,@pLevelID = 2,"
        "@pParentGroupID = 27");
    // The bool argument selects ON or OFF; builders passes true only for the text "ON".
    row("AccountGroups identity on", "AccountGroups", "GetIdentityInsertQry", "ON", "Set Identity_Insert AccountGroups ON");
    row("AccountGroups identity off", "AccountGroups", "GetIdentityInsertQry", "OFF", "Set Identity_Insert AccountGroups OFF");

    // GST groups: whole rates without decimals, 2.5 with its point.
    row("GSTGroups 18 insert", "GSTGroups 18", "GetInsertQry", "",
        " Insert into GSTGroups ([CGST],[GSTGroup],[GSTGroupID],[SGST] ) Values (9,'GST 18',5,9 )");
    // Whole money values in an update print the same way as in an insert.
    row("GSTGroups 18 update", "GSTGroups 18", "GetUpdateQry", "GSTGroupID=5",
        " Update GSTGroups Set [CGST] = 9,[GSTGroup] = 'GST 18',[SGST] = 9  Where GSTGroupID=5");
    // Fractional rates keep their decimal point in the no-key insert.
    row("GSTGroups 5 insert no key", "GSTGroups 5", "GetInsertQry_NoPKey", "",
        " Insert into GSTGroups ([CGST],[GSTGroup],[SGST] ) Values (2.5,'GST 5',2.5 )");
    // The delete criteria of the 2.5 fixture uses its own key, 6.
    row("GSTGroups 5 delete", "GSTGroups 5", "GetDeleteQry", "GSTGroupID=6", " Delete  From GSTGroups  Where GSTGroupID=6");
    row("GSTGroups 5 procedure call", "GSTGroups 5", "GetInsertQry_SP", "",
        "EXEC dbo.ins_GSTGroups @pCGST = 2.5,@pGSTGroup = 'GST 5',@pSGST = 2.5");
    row("GSTGroups identity off", "GSTGroups 5", "GetIdentityInsertQry", "OFF", "Set Identity_Insert GSTGroups OFF");

    // Users: flag -1, a doubled apostrophe left as it is, a text never set.
    row("Users insert", "Users", "GetInsertQry", "",
        " Insert into Users ([EmailID],[EmailPassword],[IsAdmin],[IsDisabled],[Password],[SMTP],[SMTPHost],[SMTPPort],"
        "[UserID],[UserName] ) Values ('ravi@example.in','mail&pass%',-1,0,'secret','smtp.example.in','',587,3,'D''Souza' )");
    row("Users insert no key", "Users", "GetInsertQry_NoPKey", "",
        " Insert into Users ([EmailID],[EmailPassword],[IsAdmin],[IsDisabled],[Password],[SMTP],[SMTPHost],[SMTPPort],"
        "[UserName] ) Values ('ravi@example.in','mail&pass%',-1,0,'secret','smtp.example.in','',587,'D''Souza' )");
    row("Users update", "Users", "GetUpdateQry", "UserID=3",
        " Update Users Set [EmailID] = 'ravi@example.in',[EmailPassword] = 'mail&pass%',[IsAdmin] = -1,[IsDisabled] = 0,"
        "[Password] = 'secret',[SMTP] = 'smtp.example.in',[SMTPHost] = '',[SMTPPort] = 587,[UserName] = 'D''Souza'"
        "  Where UserID=3");
    row("Users delete", "Users", "GetDeleteQry", "UserID=3", " Delete  From Users  Where UserID=3");
    row("Users procedure call", "Users", "GetInsertQry_SP", "",
        "EXEC dbo.ins_Users @pEmailID = 'ravi@example.in',@pEmailPassword = 'mail&pass%',@pIsAdmin = -1,"
        "@pIsDisabled = 0,@pPassword = 'secret',@pSMTP = 'smtp.example.in',@pSMTPHost = '',@pSMTPPort = 587,"
        "@pUserName = 'D''Souza'");
    row("Users identity on", "Users", "GetIdentityInsertQry", "ON", "Set Identity_Insert Users ON");

    // Companies: a new object, then one with values.
    row("Companies new update", "Companies new", "GetUpdateQry", "CompanyID=1",
        " Update Companies Set [AddressLine1] = '',[AddressLine2] = '',[BankAccNo] = '',[BankBranch] = '',"
        "[BankName] = '',[CINNo] = '',[City] = '',[CompanyName] = '',[CSTNo] = '',[ECCNo] = '',[Email] = '',"
        "[EmailPassword] = '',[GSTAccessCode] = '',[GSTAPI] = '',[GSTNo] = '',[IFSC] = '',[PANNo] = '',[Phone1] = '',"
        "[Phone2] = '',[PinCode] = '',[ServiceTaxNo] = '',[ShortCode] = '',[SMTPPort] = 0,[SMTPServer] = '',"
        "[StateID] = 0,[TANNo] = '',[TINNo] = '',[WEB] = ''  Where CompanyID=1");
    // The keyed insert of a new object carries CompanyID 0.
    row("Companies new insert", "Companies new", "GetInsertQry", "",
        " Insert into Companies ([AddressLine1],[AddressLine2],[BankAccNo],[BankBranch],[BankName],[CINNo],[City],"
        "[CompanyID],[CompanyName],[CSTNo],[ECCNo],[Email],[EmailPassword],[GSTAccessCode],[GSTAPI],[GSTNo],[IFSC],"
        "[PANNo],[Phone1],[Phone2],[PinCode],[ServiceTaxNo],[ShortCode],[SMTPPort],[SMTPServer],[StateID],[TANNo],"
        "[TINNo],[WEB] ) Values ('','','','','','','',0,'','','','','','','','','','','','','','','',0,'',0,'','','' )");
    // Only the columns the fixture set differ from the new object's values.
    row("Companies insert no key", "Companies", "GetInsertQry_NoPKey", "",
        " Insert into Companies ([AddressLine1],[AddressLine2],[BankAccNo],[BankBranch],[BankName],[CINNo],[City],"
        "[CompanyName],[CSTNo],[ECCNo],[Email],[EmailPassword],[GSTAccessCode],[GSTAPI],[GSTNo],[IFSC],[PANNo],"
        "[Phone1],[Phone2],[PinCode],[ServiceTaxNo],[ShortCode],[SMTPPort],[SMTPServer],[StateID],[TANNo],[TINNo],"
        "[WEB] ) Values ('','','','','','','Pune','Ganesh Traders','','','','','key-1','code-2','','','','','','','',"
        "'GT',465,'',27,'','','' )");
    row("Companies delete", "Companies", "GetDeleteQry", "CompanyID=1", " Delete  From Companies  Where CompanyID=1");
    row("Companies procedure call", "Companies", "GetInsertQry_SP", "",
        "EXEC dbo.ins_Companies @pAddressLine1 = '',@pAddressLine2 = '',@pBankAccNo = '',@pBankBranch = '',"
        "@pBankName = '',@pCINNo = '',@pCity = 'Pune',@pCompanyName = 'Ganesh Traders',@pCSTNo = '',@pECCNo = '',"
        "@pEmail = '',@pEmailPassword = '',@pGSTAccessCode = 'key-1',@pGSTAPI = 'code-2',@pGSTNo = '',@pIFSC = '',"
        "@pPANNo = '',@pPhone1 = '',@pPhone2 = '',@pPinCode = '',@pServiceTaxNo = '',@pShortCode = 'GT',"
        "@pSMTPPort = 465,@pSMTPServer = '',@pStateID = 27,@pTANNo = '',@pTINNo = '',@pWEB = ''");
    row("Companies identity on", "Companies", "GetIdentityInsertQry", "ON", "Set Identity_Insert Companies ON");
    row("Companies identity off", "Companies", "GetIdentityInsertQry", "OFF", "Set Identity_Insert Companies OFF");

    // Accounts: a date with a time of day, "&" in a text, money with a fraction.
    row("Accounts insert", "Accounts", "GetInsertQry", "",
        " Insert into Accounts ([AccountGroupID],[AccountID],[AccountName],[AccountStatusID],[AddressLine1],"
        "[AddressLine2],[AddressLine3],[BaseGroupID],[City],[CompanyID],[CreatedByID],[CreatedOn],[EmailID],[FCMID],"
        "[GSTNo],[IsDisabled],[IsECom],[IsSystem],[MobileNo],[OpeningBalance],[PANNo],[Password],[PhoneNo],[PLGID],"
        "[RegTypeID],[StateID],[TransporterID] ) Values (27,45,'Sharma & Sons',1,'12, M.G. Road','','',27,'Pune',1,1,"
        "'2024-04-01 10:30:15','','','27ABCDE1234F1Z5',0,-1,0,'9822012345',1234.5,'ABCDE1234F','','',0,1,27,0 )");
    row("Accounts insert no key", "Accounts", "GetInsertQry_NoPKey", "",
        " Insert into Accounts ([AccountGroupID],[AccountName],[AccountStatusID],[AddressLine1],"
        "[AddressLine2],[AddressLine3],[BaseGroupID],[City],[CompanyID],[CreatedByID],[CreatedOn],[EmailID],[FCMID],"
        "[GSTNo],[IsDisabled],[IsECom],[IsSystem],[MobileNo],[OpeningBalance],[PANNo],[Password],[PhoneNo],[PLGID],"
        "[RegTypeID],[StateID],[TransporterID] ) Values (27,'Sharma & Sons',1,'12, M.G. Road','','',27,'Pune',1,1,"
        "'2024-04-01 10:30:15','','','27ABCDE1234F1Z5',0,-1,0,'9822012345',1234.5,'ABCDE1234F','','',0,1,27,0 )");
    row("Accounts update", "Accounts", "GetUpdateQry", "AccountID=45",
        " Update Accounts Set [AccountGroupID] = 27,[AccountName] = 'Sharma & Sons',[AccountStatusID] = 1,"
        "[AddressLine1] = '12, M.G. Road',[AddressLine2] = '',[AddressLine3] = '',[BaseGroupID] = 27,[City] = 'Pune',"
        "[CompanyID] = 1,[CreatedByID] = 1,[CreatedOn] = '2024-04-01 10:30:15',[EmailID] = '',[FCMID] = '',"
        "[GSTNo] = '27ABCDE1234F1Z5',[IsDisabled] = 0,[IsECom] = -1,[IsSystem] = 0,[MobileNo] = '9822012345',"
        "[OpeningBalance] = 1234.5,[PANNo] = 'ABCDE1234F',[Password] = '',[PhoneNo] = '',[PLGID] = 0,[RegTypeID] = 1,"
        "[StateID] = 27,[TransporterID] = 0  Where AccountID=45");
    row("Accounts delete", "Accounts", "GetDeleteQry", "AccountID=45", " Delete  From Accounts  Where AccountID=45");
    row("Accounts procedure call", "Accounts", "GetInsertQry_SP", "",
        "EXEC dbo.ins_Accounts @pAccountGroupID = 27,@pAccountName = 'Sharma & Sons',@pAccountStatusID = 1,"
        "@pAddressLine1 = '12, M.G. Road',@pAddressLine2 = '',@pAddressLine3 = '',@pBaseGroupID = 27,@pCity = 'Pune',"
        "@pCompanyID = 1,@pCreatedByID = 1,@pCreatedOn = '2024-04-01 10:30:15',@pEmailID = '',@pFCMID = '',"
        "@pGSTNo = '27ABCDE1234F1Z5',@pIsDisabled = 0,@pIsECom = -1,@pIsSystem = 0,@pMobileNo = '9822012345',"
        "@pOpeningBalance = 1234.5,@pPANNo = 'ABCDE1234F',@pPassword = '',@pPhoneNo = '',@pPLGID = 0,@pRegTypeID = 1,"
        "@pStateID = 27,@pTransporterID = 0");
    row("Accounts identity off", "Accounts", "GetIdentityInsertQry", "OFF", "Set Identity_Insert Accounts OFF");

    // Products: a date never set, "%" in a text, money 18, 2.5 and 12.75.
    row("Products insert", "Products", "GetInsertQry", "",
        " Insert into Products ([AltUnitID],[CessRate],[CreatedByID],[CreatedOn],[Description],[GSTGroupID],[HSNCode],"
        "[IsDisabled],[IsNoGST],[IsService],[MRP],[OpeningStock],[OpeningValue],[PrintName],[ProdCatID],[ProdGroupID],"
        "[ProductCode],[ProductID],[ProductName],[ProdUnitID],[PurRate],[UnitRelation] ) Values (2,2.5,1,"
        "'1899-12-30 00:00:00','50% cotton',5,'5208',0,0,0,18,0,0,'Shirt (M)',0,0,'P4',4,'Shirt',1,12.75,12 )");
    row("Products insert no key", "Products", "GetInsertQry_NoPKey", "",
        " Insert into Products ([AltUnitID],[CessRate],[CreatedByID],[CreatedOn],[Description],[GSTGroupID],[HSNCode],"
        "[IsDisabled],[IsNoGST],[IsService],[MRP],[OpeningStock],[OpeningValue],[PrintName],[ProdCatID],[ProdGroupID],"
        "[ProductCode],[ProductName],[ProdUnitID],[PurRate],[UnitRelation] ) Values (2,2.5,1,"
        "'1899-12-30 00:00:00','50% cotton',5,'5208',0,0,0,18,0,0,'Shirt (M)',0,0,'P4','Shirt',1,12.75,12 )");
    row("Products update", "Products", "GetUpdateQry", "ProductID=4",
        " Update Products Set [AltUnitID] = 2,[CessRate] = 2.5,[CreatedByID] = 1,[CreatedOn] = '1899-12-30 00:00:00',"
        "[Description] = '50% cotton',[GSTGroupID] = 5,[HSNCode] = '5208',[IsDisabled] = 0,[IsNoGST] = 0,"
        "[IsService] = 0,[MRP] = 18,[OpeningStock] = 0,[OpeningValue] = 0,[PrintName] = 'Shirt (M)',[ProdCatID] = 0,"
        "[ProdGroupID] = 0,[ProductCode] = 'P4',[ProductName] = 'Shirt',[ProdUnitID] = 1,[PurRate] = 12.75,"
        "[UnitRelation] = 12  Where ProductID=4");
    row("Products delete", "Products", "GetDeleteQry", "ProductID=4", " Delete  From Products  Where ProductID=4");
    row("Products procedure call", "Products", "GetInsertQry_SP", "",
        "EXEC dbo.ins_Products @pAltUnitID = 2,@pCessRate = 2.5,@pCreatedByID = 1,"
        "@pCreatedOn = '1899-12-30 00:00:00',@pDescription = '50% cotton',@pGSTGroupID = 5,@pHSNCode = '5208',"
        "@pIsDisabled = 0,@pIsNoGST = 0,@pIsService = 0,@pMRP = 18,@pOpeningStock = 0,@pOpeningValue = 0,"
        "@pPrintName = 'Shirt (M)',@pProdCatID = 0,@pProdGroupID = 0,@pProductCode = 'P4',@pProductName = 'Shirt',"
        "@pProdUnitID = 1,@pPurRate = 12.75,@pUnitRelation = 12");
    row("Products identity on", "Products", "GetIdentityInsertQry", "ON", "Set Identity_Insert Products ON");

    // Trans: the no-date value, a criteria with blanks around its parts.
    row("Trans insert", "Trans", "GetInsertQry", "",
        " Insert into Trans ([Amount],[CancelStatus],[CompanyID],[CreatedByID],[CreatedOn],[EffectiveDate],[FinYear],"
        "[FirstTrans_AccountID],[InvCalTypeID],[IsHold],[IsLocked],[IsMulti],[LastAlteredByID],[LastAlteredOn],"
        "[Narration],[Ref1ID],[Ref2ID],[Ref3ID],[TallyStatusID1],[TallyStatusID2],[TransID],[VoucherDate],[VoucherID],"
        "[VoucherNo],[VoucherNoString],[VoucherTypeID] ) Values (1180,0,1,1,'2024-04-01 10:30:15',"
        "'2024-04-01 00:00:00','24-25',45,0,0,0,0,-1,'1900-01-01 00:00:00','Being goods sold',0,0,0,0,0,7,"
        "'2024-04-01 00:00:00',3,3,'SL/0003',7 )");
    row("Trans insert no key", "Trans", "GetInsertQry_NoPKey", "",
        " Insert into Trans ([Amount],[CancelStatus],[CompanyID],[CreatedByID],[CreatedOn],[EffectiveDate],[FinYear],"
        "[FirstTrans_AccountID],[InvCalTypeID],[IsHold],[IsLocked],[IsMulti],[LastAlteredByID],[LastAlteredOn],"
        "[Narration],[Ref1ID],[Ref2ID],[Ref3ID],[TallyStatusID1],[TallyStatusID2],[VoucherDate],[VoucherID],"
        "[VoucherNo],[VoucherNoString],[VoucherTypeID] ) Values (1180,0,1,1,'2024-04-01 10:30:15',"
        "'2024-04-01 00:00:00','24-25',45,0,0,0,0,-1,'1900-01-01 00:00:00','Being goods sold',0,0,0,0,0,"
        "'2024-04-01 00:00:00',3,3,'SL/0003',7 )");
    // The criteria starts with a blank and has blanks around its parts; all of them survive after
    // "Where ".
    row("Trans update", "Trans", "GetUpdateQry", " VoucherTypeID = 7 and VoucherID = 3",
        " Update Trans Set [Amount] = 1180,[CancelStatus] = 0,[CompanyID] = 1,[CreatedByID] = 1,"
        "[CreatedOn] = '2024-04-01 10:30:15',[EffectiveDate] = '2024-04-01 00:00:00',[FinYear] = '24-25',"
        "[FirstTrans_AccountID] = 45,[InvCalTypeID] = 0,[IsHold] = 0,[IsLocked] = 0,[IsMulti] = 0,"
        "[LastAlteredByID] = -1,[LastAlteredOn] = '1900-01-01 00:00:00',[Narration] = 'Being goods sold',[Ref1ID] = 0,"
        "[Ref2ID] = 0,[Ref3ID] = 0,[TallyStatusID1] = 0,[TallyStatusID2] = 0,[VoucherDate] = '2024-04-01 00:00:00',"
        "[VoucherID] = 3,[VoucherNo] = 3,[VoucherNoString] = 'SL/0003',[VoucherTypeID] = 7"
        "  Where  VoucherTypeID = 7 and VoucherID = 3");
    // A single blank counts as no criteria, so the delete has no Where.
    row("Trans delete, blank criteria", "Trans", "GetDeleteQry", " ", " Delete  From Trans");
    row("Trans procedure call", "Trans", "GetInsertQry_SP", "",
        "EXEC dbo.ins_Trans @pAmount = 1180,@pCancelStatus = 0,@pCompanyID = 1,@pCreatedByID = 1,"
        "@pCreatedOn = '2024-04-01 10:30:15',@pEffectiveDate = '2024-04-01 00:00:00',@pFinYear = '24-25',"
        "@pFirstTrans_AccountID = 45,@pInvCalTypeID = 0,@pIsHold = 0,@pIsLocked = 0,@pIsMulti = 0,"
        "@pLastAlteredByID = -1,@pLastAlteredOn = '1900-01-01 00:00:00',@pNarration = 'Being goods sold',"
        "@pRef1ID = 0,@pRef2ID = 0,@pRef3ID = 0,@pTallyStatusID1 = 0,@pTallyStatusID2 = 0,"
        "@pVoucherDate = '2024-04-01 00:00:00',@pVoucherID = 3,@pVoucherNo = 3,@pVoucherNoString = 'SL/0003',"
        "@pVoucherTypeID = 7");
    row("Trans identity off", "Trans", "GetIdentityInsertQry", "OFF", "Set Identity_Insert Trans OFF");

    // ChqDate and ReconcDate both hold NoDate and print the same literal.
    row("TransDetails insert", "TransDetails", "GetInsertQry", "",
        " Insert into TransDetails ([AccountID],[AmtAdjusted],[BankName],[ChqDate],[ChqNo],[CompanyID],[CreditAmount],"
        "[DebitAmount],[DrCrID],[HideTransaction],[ReconcByID],[ReconcDate],[Remarks],[RevAccID],[TDSPerc],"
        "[TransDetailID],[TransID],[VoucherID],[VoucherTypeID] ) Values (45,0,'','1900-01-01 00:00:00','',1,0,1180,1,0,"
        "0,'1900-01-01 00:00:00','Being goods sold',2,0,11,7,3,7 )");
    row("TransDetails insert no key", "TransDetails", "GetInsertQry_NoPKey", "",
        " Insert into TransDetails ([AccountID],[AmtAdjusted],[BankName],[ChqDate],[ChqNo],[CompanyID],[CreditAmount],"
        "[DebitAmount],[DrCrID],[HideTransaction],[ReconcByID],[ReconcDate],[Remarks],[RevAccID],[TDSPerc],"
        "[TransID],[VoucherID],[VoucherTypeID] ) Values (45,0,'','1900-01-01 00:00:00','',1,0,1180,1,0,"
        "0,'1900-01-01 00:00:00','Being goods sold',2,0,7,3,7 )");
    row("TransDetails update", "TransDetails", "GetUpdateQry", "TransDetailID=11",
        " Update TransDetails Set [AccountID] = 45,[AmtAdjusted] = 0,[BankName] = '',[ChqDate] = '1900-01-01 00:00:00',"
        "[ChqNo] = '',[CompanyID] = 1,[CreditAmount] = 0,[DebitAmount] = 1180,[DrCrID] = 1,[HideTransaction] = 0,"
        "[ReconcByID] = 0,[ReconcDate] = '1900-01-01 00:00:00',[Remarks] = 'Being goods sold',[RevAccID] = 2,"
        "[TDSPerc] = 0,[TransID] = 7,[VoucherID] = 3,[VoucherTypeID] = 7  Where TransDetailID=11");
    row("TransDetails delete", "TransDetails", "GetDeleteQry", "TransDetailID=11",
        " Delete  From TransDetails  Where TransDetailID=11");
    row("TransDetails procedure call", "TransDetails", "GetInsertQry_SP", "",
        "EXEC dbo.ins_TransDetails @pAccountID = 45,@pAmtAdjusted = 0,@pBankName = '',"
        "@pChqDate = '1900-01-01 00:00:00',@pChqNo = '',@pCompanyID = 1,@pCreditAmount = 0,@pDebitAmount = 1180,"
        "@pDrCrID = 1,@pHideTransaction = 0,@pReconcByID = 0,@pReconcDate = '1900-01-01 00:00:00',"
        "@pRemarks = 'Being goods sold',@pRevAccID = 2,@pTDSPerc = 0,@pTransID = 7,@pVoucherID = 3,@pVoucherTypeID = 7");
    row("TransDetails identity on", "TransDetails", "GetIdentityInsertQry", "ON", "Set Identity_Insert TransDetails ON");

    // Twenty-two money columns mix whole values such as 1180 with a fraction, 0.83.
    row("VoucherDetails insert", "VoucherDetails", "GetInsertQry", "",
        " Insert into VoucherDetails ([AltUnitID],[Amount],[Cess],[CessRate],[CGST],[CGSTRate],[Description],[HSNCode],"
        "[IGST],[IGSTRate],[IsInterstate],[IsService],[MasterUnitID],[MRP_AltUnit],[MRP_MasterUnit],[MRP_Selected],"
        "[NetRate_AltUnit],[NetRate_MasterUnit],[NetRate_Selected],[ProdDiscount],[ProdDiscRate],[ProductID],"
        "[Qty_AltUnit],[Qty_MasterUnit],[Qty_Selected],[SelectedUnitID],[SGST],[SGSTRate],[TaxableAmount],"
        "[UnitRelation],[VoucherDetailID],[VoucherID] ) Values (2,1180,0,0,90,9,'Cotton shirt','5208',180,18,0,0,1,0,0,"
        "100,0,0,118,0,0,4,0.83,10,10,1,90,9,1000,12,21,3 )");
    row("VoucherDetails insert no key", "VoucherDetails", "GetInsertQry_NoPKey", "",
        " Insert into VoucherDetails ([AltUnitID],[Amount],[Cess],[CessRate],[CGST],[CGSTRate],[Description],[HSNCode],"
        "[IGST],[IGSTRate],[IsInterstate],[IsService],[MasterUnitID],[MRP_AltUnit],[MRP_MasterUnit],[MRP_Selected],"
        "[NetRate_AltUnit],[NetRate_MasterUnit],[NetRate_Selected],[ProdDiscount],[ProdDiscRate],[ProductID],"
        "[Qty_AltUnit],[Qty_MasterUnit],[Qty_Selected],[SelectedUnitID],[SGST],[SGSTRate],[TaxableAmount],"
        "[UnitRelation],[VoucherID] ) Values (2,1180,0,0,90,9,'Cotton shirt','5208',180,18,0,0,1,0,0,"
        "100,0,0,118,0,0,4,0.83,10,10,1,90,9,1000,12,3 )");
    row("VoucherDetails update", "VoucherDetails", "GetUpdateQry", "VoucherDetailID=21",
        " Update VoucherDetails Set [AltUnitID] = 2,[Amount] = 1180,[Cess] = 0,[CessRate] = 0,[CGST] = 90,"
        "[CGSTRate] = 9,[Description] = 'Cotton shirt',[HSNCode] = '5208',[IGST] = 180,[IGSTRate] = 18,"
        "[IsInterstate] = 0,[IsService] = 0,[MasterUnitID] = 1,[MRP_AltUnit] = 0,[MRP_MasterUnit] = 0,"
        "[MRP_Selected] = 100,[NetRate_AltUnit] = 0,[NetRate_MasterUnit] = 0,[NetRate_Selected] = 118,"
        "[ProdDiscount] = 0,[ProdDiscRate] = 0,[ProductID] = 4,[Qty_AltUnit] = 0.83,[Qty_MasterUnit] = 10,"
        "[Qty_Selected] = 10,[SelectedUnitID] = 1,[SGST] = 90,[SGSTRate] = 9,[TaxableAmount] = 1000,"
        "[UnitRelation] = 12,[VoucherID] = 3  Where VoucherDetailID=21");
    row("VoucherDetails delete", "VoucherDetails", "GetDeleteQry", "VoucherDetailID=21",
        " Delete  From VoucherDetails  Where VoucherDetailID=21");
    row("VoucherDetails procedure call", "VoucherDetails", "GetInsertQry_SP", "",
        "EXEC dbo.ins_VoucherDetails @pAltUnitID = 2,@pAmount = 1180,@pCess = 0,@pCessRate = 0,@pCGST = 90,"
        "@pCGSTRate = 9,@pDescription = 'Cotton shirt',@pHSNCode = '5208',@pIGST = 180,@pIGSTRate = 18,"
        "@pIsInterstate = 0,@pIsService = 0,@pMasterUnitID = 1,@pMRP_AltUnit = 0,@pMRP_MasterUnit = 0,"
        "@pMRP_Selected = 100,@pNetRate_AltUnit = 0,@pNetRate_MasterUnit = 0,@pNetRate_Selected = 118,"
        "@pProdDiscount = 0,@pProdDiscRate = 0,@pProductID = 4,@pQty_AltUnit = 0.83,@pQty_MasterUnit = 10,"
        "@pQty_Selected = 10,@pSelectedUnitID = 1,@pSGST = 90,@pSGSTRate = 9,@pTaxableAmount = 1000,"
        "@pUnitRelation = 12,@pVoucherID = 3");
    row("VoucherDetails identity off", "VoucherDetails", "GetIdentityInsertQry", "OFF",
        "Set Identity_Insert VoucherDetails OFF");

    // Vouchers: currency -0.3, isFinance and Vehicleno in their own letter case, a date never set.
    const QString vouchersNames =
        "[AccountID],[BiltyDate],[BiltyNo],[CancelStatus],[CashPartyAdd],[CashPartyEmail],[CashPartyMobile],"
        "[CashPartyName],[ChallanDate],[ChallanNo],[CompanyID],[ConsigneeID],[CreatedByID],[CreatedOn],[CreditDays],"
        "[Discount],[ExportStatusID],[FinalisedStatusID],[FinThrAccID],[FinYear],[GodownID],[InvAccID],[InvCalTypeID],"
        "[InvCatID],[IsECommerce],[isFinance],[IsInterstate],[LastAlteredByID],[LastAlteredOn],[NetAmount],"
        "[NPRemarks],[Party_GSTNo],[Party_RegTypeID],[Party_StateID],[PayModeID],[PInvDate],[PInvNo],[Pkg],[Remarks],"
        "[ReviewCalculation],[Roundup],[Total_Cess],[Total_CGST],[Total_IGST],[Total_SGST],[Total_Tax],"
        "[Total_Taxable],[TotalAmount],[TransID_FinRcpt],[TransporterID],[Vehicleno],[VoucherDate],{key}[VoucherNo],"
        "[VoucherNoString],[VoucherTypeID],[WayBillRefDate],[WayBillRefNo]";
    // The values follow the names one for one; {key} becomes "3," or is removed the same way, so
    // both lists stay aligned.
    const QString vouchersValues =
        "45,'2024-04-01 00:00:00','B-17',0,'','','','','2024-04-01 00:00:00','',1,0,1,'2024-04-01 10:30:15',30,0,0,"
        "0,-1,'24-25',0,2,0,1,0,0,-1,-1,'1900-01-01 00:00:00',1180,'','27ABCDE1234F1Z5',1,27,2,"
        "'1900-01-01 00:00:00','',2,'Rush order, ''urgent''',0,-0.3,0,0,180,0,180,1000,1180.3,0,-1,'MH12AB1234',"
        "'2024-04-01 00:00:00',{key}3,'SL/0003',7,'1899-12-30 00:00:00',''";
    // QString(...) copies before replace, because replace changes the string it is called on and
    // the shared texts are used again by the next row.
    row("Vouchers insert", "Vouchers", "GetInsertQry", "",
        " Insert into Vouchers (" + QString(vouchersNames).replace("{key}", "[VoucherID],") + " ) Values ("
            + QString(vouchersValues).replace("{key}", "3,") + " )");
    // The comma belongs to the replacement, so removing only the placeholder still leaves a
    // well-formed list.
    row("Vouchers insert no key", "Vouchers", "GetInsertQry_NoPKey", "",
        " Insert into Vouchers (" + QString(vouchersNames).remove("{key}") + " ) Values ("
            + QString(vouchersValues).remove("{key}") + " )");
    // The update spells isFinance with its lower-case i, as the property does.
    row("Vouchers update", "Vouchers", "GetUpdateQry", "VoucherID=3",
        " Update Vouchers Set [AccountID] = 45,[BiltyDate] = '2024-04-01 00:00:00',[BiltyNo] = 'B-17',"
        "[CancelStatus] = 0,[CashPartyAdd] = '',[CashPartyEmail] = '',[CashPartyMobile] = '',[CashPartyName] = '',"
        "[ChallanDate] = '2024-04-01 00:00:00',[ChallanNo] = '',[CompanyID] = 1,[ConsigneeID] = 0,[CreatedByID] = 1,"
        "[CreatedOn] = '2024-04-01 10:30:15',[CreditDays] = 30,[Discount] = 0,[ExportStatusID] = 0,"
        "[FinalisedStatusID] = 0,[FinThrAccID] = -1,[FinYear] = '24-25',[GodownID] = 0,[InvAccID] = 2,"
        "[InvCalTypeID] = 0,[InvCatID] = 1,[IsECommerce] = 0,[isFinance] = 0,[IsInterstate] = -1,"
        "[LastAlteredByID] = -1,[LastAlteredOn] = '1900-01-01 00:00:00',[NetAmount] = 1180,[NPRemarks] = '',"
        "[Party_GSTNo] = '27ABCDE1234F1Z5',[Party_RegTypeID] = 1,[Party_StateID] = 27,[PayModeID] = 2,"
        "[PInvDate] = '1900-01-01 00:00:00',[PInvNo] = '',[Pkg] = 2,[Remarks] = 'Rush order, ''urgent''',"
        "[ReviewCalculation] = 0,[Roundup] = -0.3,[Total_Cess] = 0,[Total_CGST] = 0,[Total_IGST] = 180,"
        "[Total_SGST] = 0,[Total_Tax] = 180,[Total_Taxable] = 1000,[TotalAmount] = 1180.3,[TransID_FinRcpt] = 0,"
        "[TransporterID] = -1,[Vehicleno] = 'MH12AB1234',[VoucherDate] = '2024-04-01 00:00:00',[VoucherNo] = 3,"
        "[VoucherNoString] = 'SL/0003',[VoucherTypeID] = 7,[WayBillRefDate] = '1899-12-30 00:00:00',"
        "[WayBillRefNo] = ''  Where VoucherID=3");
    row("Vouchers delete", "Vouchers", "GetDeleteQry", "VoucherID=3", " Delete  From Vouchers  Where VoucherID=3");
    // The procedure parameter keeps that spelling, @pisFinance.
    row("Vouchers procedure call", "Vouchers", "GetInsertQry_SP", "",
        "EXEC dbo.ins_Vouchers @pAccountID = 45,@pBiltyDate = '2024-04-01 00:00:00',@pBiltyNo = 'B-17',"
        "@pCancelStatus = 0,@pCashPartyAdd = '',@pCashPartyEmail = '',@pCashPartyMobile = '',@pCashPartyName = '',"
        "@pChallanDate = '2024-04-01 00:00:00',@pChallanNo = '',@pCompanyID = 1,@pConsigneeID = 0,@pCreatedByID = 1,"
        "@pCreatedOn = '2024-04-01 10:30:15',@pCreditDays = 30,@pDiscount = 0,@pExportStatusID = 0,"
        "@pFinalisedStatusID = 0,@pFinThrAccID = -1,@pFinYear = '24-25',@pGodownID = 0,@pInvAccID = 2,"
        "@pInvCalTypeID = 0,@pInvCatID = 1,@pIsECommerce = 0,@pisFinance = 0,@pIsInterstate = -1,"
        "@pLastAlteredByID = -1,@pLastAlteredOn = '1900-01-01 00:00:00',@pNetAmount = 1180,@pNPRemarks = '',"
        "@pParty_GSTNo = '27ABCDE1234F1Z5',@pParty_RegTypeID = 1,@pParty_StateID = 27,@pPayModeID = 2,"
        "@pPInvDate = '1900-01-01 00:00:00',@pPInvNo = '',@pPkg = 2,@pRemarks = 'Rush order, ''urgent''',"
        "@pReviewCalculation = 0,@pRoundup = -0.3,@pTotal_Cess = 0,@pTotal_CGST = 0,@pTotal_IGST = 180,"
        "@pTotal_SGST = 0,@pTotal_Tax = 180,@pTotal_Taxable = 1000,@pTotalAmount = 1180.3,@pTransID_FinRcpt = 0,"
        "@pTransporterID = -1,@pVehicleno = 'MH12AB1234',@pVoucherDate = '2024-04-01 00:00:00',@pVoucherNo = 3,"
        "@pVoucherNoString = 'SL/0003',@pVoucherTypeID = 7,@pWayBillRefDate = '1899-12-30 00:00:00',"
        "@pWayBillRefNo = ''");
    row("Vouchers identity on", "Vouchers", "GetIdentityInsertQry", "ON", "Set Identity_Insert Vouchers ON");

    // Stock journal: a negative flag, times of day kept, the date alone at midnight.
    row("StkJornal insert", "StkJornal", "GetInsertQry", "",
        " Insert into StkJornal ([CancelStatus],[CompanyID],[CreatedByID],[CreatedOn],[FinYear],[GodownID],"
        "[LastAlteredByID],[LastAlteredOn],[Remarks],[StkJornalDate],[StkJornalID],[StkJornalNo],[TallyStatusID],"
        "[VoucherTypeID] ) Values (-1,1,1,'2024-05-02 09:05:00','24-25',1,2,'2024-05-03 18:45:30',"
        "'Damaged in transit','2024-05-02 00:00:00',3,3,0,51 )");
    row("StkJornal insert no key", "StkJornal", "GetInsertQry_NoPKey", "",
        " Insert into StkJornal ([CancelStatus],[CompanyID],[CreatedByID],[CreatedOn],[FinYear],[GodownID],"
        "[LastAlteredByID],[LastAlteredOn],[Remarks],[StkJornalDate],[StkJornalNo],[TallyStatusID],"
        "[VoucherTypeID] ) Values (-1,1,1,'2024-05-02 09:05:00','24-25',1,2,'2024-05-03 18:45:30',"
        "'Damaged in transit','2024-05-02 00:00:00',3,0,51 )");
    row("StkJornal update", "StkJornal", "GetUpdateQry", "StkJornalID=3",
        " Update StkJornal Set [CancelStatus] = -1,[CompanyID] = 1,[CreatedByID] = 1,"
        "[CreatedOn] = '2024-05-02 09:05:00',[FinYear] = '24-25',[GodownID] = 1,[LastAlteredByID] = 2,"
        "[LastAlteredOn] = '2024-05-03 18:45:30',[Remarks] = 'Damaged in transit',"
        "[StkJornalDate] = '2024-05-02 00:00:00',[StkJornalNo] = 3,[TallyStatusID] = 0,[VoucherTypeID] = 51"
        "  Where StkJornalID=3");
    // The criteria names key 7 while the fixture holds key 3; the delete text uses the criteria as
    // given.
    row("StkJornal delete", "StkJornal", "GetDeleteQry", "StkJornalID=7", " Delete  From StkJornal  Where StkJornalID=7");
    row("StkJornal procedure call", "StkJornal", "GetInsertQry_SP", "",
        "EXEC dbo.ins_StkJornal @pCancelStatus = -1,@pCompanyID = 1,@pCreatedByID = 1,"
        "@pCreatedOn = '2024-05-02 09:05:00',@pFinYear = '24-25',@pGodownID = 1,@pLastAlteredByID = 2,"
        "@pLastAlteredOn = '2024-05-03 18:45:30',@pRemarks = 'Damaged in transit',"
        "@pStkJornalDate = '2024-05-02 00:00:00',@pStkJornalNo = 3,@pTallyStatusID = 0,@pVoucherTypeID = 51");
    row("StkJornal identity on", "StkJornal", "GetIdentityInsertQry", "ON", "Set Identity_Insert StkJornal ON");

    // The removing line of the stock journal's own example.
    row("StkJornalDetails insert", "StkJornalDetails", "GetInsertQry", "",
        " Insert into StkJornalDetails ([Amount],[ProductID],[ProdUnitID],[PurRate],[Qty],[StkJornalDetailID],"
        "[StkJornalID] ) Values (-250,12,1,25,-10,7,3 )");
    row("StkJornalDetails insert no key", "StkJornalDetails", "GetInsertQry_NoPKey", "",
        " Insert into StkJornalDetails ([Amount],[ProductID],[ProdUnitID],[PurRate],[Qty],[StkJornalID] ) "
        "Values (-250,12,1,25,-10,3 )");
    row("StkJornalDetails update", "StkJornalDetails", "GetUpdateQry", "StkJornalDetailID=7",
        " Update StkJornalDetails Set [Amount] = -250,[ProductID] = 12,[ProdUnitID] = 1,[PurRate] = 25,[Qty] = -10,"
        "[StkJornalID] = 3  Where StkJornalDetailID=7");
    row("StkJornalDetails delete", "StkJornalDetails", "GetDeleteQry", "StkJornalDetailID=7",
        " Delete  From StkJornalDetails  Where StkJornalDetailID=7");
    row("StkJornalDetails procedure call", "StkJornalDetails", "GetInsertQry_SP", "",
        "EXEC dbo.ins_StkJornalDetails @pAmount = -250,@pProductID = 12,@pProdUnitID = 1,@pPurRate = 25,@pQty = -10,"
        "@pStkJornalID = 3");
    row("StkJornalDetails identity off", "StkJornalDetails", "GetIdentityInsertQry", "OFF",
        "Set Identity_Insert StkJornalDetails OFF");

    // Stock transfer: Cancelstatus and VehicleNo spelt apart from their properties.
    row("StkTransfer insert", "StkTransfer", "GetInsertQry", "",
        " Insert into StkTransfer ([BiltyDate],[BiltyNo],[Cancelstatus],[ChalanNo],[CompanyID],[CourierName],"
        "[CreatedByID],[CreatedOn],[DespByID],[ExecutionStatusID],[FinYear],[FromGodownID],[InstByID],"
        "[LastAlteredByID],[LastAlteredOn],[NPRemarks],[Pkgs],[RcvdByID],[RcvdOn],[Remarks],[StkTransferDate],"
        "[StkTransferID],[StkTransferNo],[StkTransferNoString],[TallyStatusID],[ToGodownID],[TransporterID],"
        "[VehicleNo],[VoucherTypeID],[WayBillRefDate],[WayBillRefNo] ) Values ('2024-06-10 00:00:00','BL/9',0,"
        "'CH-4',1,'Ramesh',1,'2024-06-10 11:00:00',0,0,'24-25',1,0,1,'2024-06-10 11:00:00','',4,0,"
        "'1900-01-01 00:00:00','Shift to branch','2024-06-10 00:00:00',2,2,'ST-0002',0,2,-1,'MH 12 AB 1234',52,"
        "'1899-12-30 00:00:00','' )");
    // The no-key insert removes StkTransferID and its value 2 but keeps StkTransferNo, also 2,
    // next to it.
    row("StkTransfer insert no key", "StkTransfer", "GetInsertQry_NoPKey", "",
        " Insert into StkTransfer ([BiltyDate],[BiltyNo],[Cancelstatus],[ChalanNo],[CompanyID],[CourierName],"
        "[CreatedByID],[CreatedOn],[DespByID],[ExecutionStatusID],[FinYear],[FromGodownID],[InstByID],"
        "[LastAlteredByID],[LastAlteredOn],[NPRemarks],[Pkgs],[RcvdByID],[RcvdOn],[Remarks],[StkTransferDate],"
        "[StkTransferNo],[StkTransferNoString],[TallyStatusID],[ToGodownID],[TransporterID],"
        "[VehicleNo],[VoucherTypeID],[WayBillRefDate],[WayBillRefNo] ) Values ('2024-06-10 00:00:00','BL/9',0,"
        "'CH-4',1,'Ramesh',1,'2024-06-10 11:00:00',0,0,'24-25',1,0,1,'2024-06-10 11:00:00','',4,0,"
        "'1900-01-01 00:00:00','Shift to branch','2024-06-10 00:00:00',2,'ST-0002',0,2,-1,'MH 12 AB 1234',52,"
        "'1899-12-30 00:00:00','' )");
    row("StkTransfer update", "StkTransfer", "GetUpdateQry", "StkTransferID=2",
        " Update StkTransfer Set [BiltyDate] = '2024-06-10 00:00:00',[BiltyNo] = 'BL/9',[Cancelstatus] = 0,"
        "[ChalanNo] = 'CH-4',[CompanyID] = 1,[CourierName] = 'Ramesh',[CreatedByID] = 1,"
        "[CreatedOn] = '2024-06-10 11:00:00',[DespByID] = 0,[ExecutionStatusID] = 0,[FinYear] = '24-25',"
        "[FromGodownID] = 1,[InstByID] = 0,[LastAlteredByID] = 1,[LastAlteredOn] = '2024-06-10 11:00:00',"
        "[NPRemarks] = '',[Pkgs] = 4,[RcvdByID] = 0,[RcvdOn] = '1900-01-01 00:00:00',[Remarks] = 'Shift to branch',"
        "[StkTransferDate] = '2024-06-10 00:00:00',[StkTransferNo] = 2,[StkTransferNoString] = 'ST-0002',"
        "[TallyStatusID] = 0,[ToGodownID] = 2,[TransporterID] = -1,[VehicleNo] = 'MH 12 AB 1234',"
        "[VoucherTypeID] = 52,[WayBillRefDate] = '1899-12-30 00:00:00',[WayBillRefNo] = ''  Where StkTransferID=2");
    row("StkTransfer delete", "StkTransfer", "GetDeleteQry", "StkTransferID=2",
        " Delete  From StkTransfer  Where StkTransferID=2");
    row("StkTransfer procedure call", "StkTransfer", "GetInsertQry_SP", "",
        "EXEC dbo.ins_StkTransfer @pBiltyDate = '2024-06-10 00:00:00',@pBiltyNo = 'BL/9',@pCancelstatus = 0,"
        "@pChalanNo = 'CH-4',@pCompanyID = 1,@pCourierName = 'Ramesh',@pCreatedByID = 1,"
        "@pCreatedOn = '2024-06-10 11:00:00',@pDespByID = 0,@pExecutionStatusID = 0,@pFinYear = '24-25',"
        "@pFromGodownID = 1,@pInstByID = 0,@pLastAlteredByID = 1,@pLastAlteredOn = '2024-06-10 11:00:00',"
        "@pNPRemarks = '',@pPkgs = 4,@pRcvdByID = 0,@pRcvdOn = '1900-01-01 00:00:00',@pRemarks = 'Shift to branch',"
        "@pStkTransferDate = '2024-06-10 00:00:00',@pStkTransferNo = 2,@pStkTransferNoString = 'ST-0002',"
        "@pTallyStatusID = 0,@pToGodownID = 2,@pTransporterID = -1,@pVehicleNo = 'MH 12 AB 1234',"
        "@pVoucherTypeID = 52,@pWayBillRefDate = '1899-12-30 00:00:00',@pWayBillRefNo = ''");
    row("StkTransfer identity off", "StkTransfer", "GetIdentityInsertQry", "OFF", "Set Identity_Insert StkTransfer OFF");

    // Qty_AltUnit prints as 0.5, the other quantities as whole 6s.
    row("StkTransferDetails insert", "StkTransferDetails", "GetInsertQry", "",
        " Insert into StkTransferDetails ([AltUnitID],[Description],[MasterUnitID],[ProductID],[Qty_AltUnit],"
        "[Qty_MasterUnit],[Qty_Selected],[SelectedUnitID],[StkTransferDetailID],[StkTransferID],[UnitRelation] ) "
        "Values (2,'Box of 12',1,4,0.5,6,6,1,9,2,12 )");
    row("StkTransferDetails insert no key", "StkTransferDetails", "GetInsertQry_NoPKey", "",
        " Insert into StkTransferDetails ([AltUnitID],[Description],[MasterUnitID],[ProductID],[Qty_AltUnit],"
        "[Qty_MasterUnit],[Qty_Selected],[SelectedUnitID],[StkTransferID],[UnitRelation] ) "
        "Values (2,'Box of 12',1,4,0.5,6,6,1,2,12 )");
    row("StkTransferDetails update", "StkTransferDetails", "GetUpdateQry", "StkTransferDetailID=9",
        " Update StkTransferDetails Set [AltUnitID] = 2,[Description] = 'Box of 12',[MasterUnitID] = 1,"
        "[ProductID] = 4,[Qty_AltUnit] = 0.5,[Qty_MasterUnit] = 6,[Qty_Selected] = 6,[SelectedUnitID] = 1,"
        "[StkTransferID] = 2,[UnitRelation] = 12  Where StkTransferDetailID=9");
    row("StkTransferDetails delete", "StkTransferDetails", "GetDeleteQry", "StkTransferDetailID=9",
        " Delete  From StkTransferDetails  Where StkTransferDetailID=9");
    row("StkTransferDetails procedure call", "StkTransferDetails", "GetInsertQry_SP", "",
        "EXEC dbo.ins_StkTransferDetails @pAltUnitID = 2,@pDescription = 'Box of 12',@pMasterUnitID = 1,"
        "@pProductID = 4,@pQty_AltUnit = 0.5,@pQty_MasterUnit = 6,@pQty_Selected = 6,@pSelectedUnitID = 1,"
        "@pStkTransferID = 2,@pUnitRelation = 12");
    row("StkTransferDetails identity on", "StkTransferDetails", "GetIdentityInsertQry", "ON",
        "Set Identity_Insert StkTransferDetails ON");
}

void TestRecordClasses::builders()
{
    QFETCH(QString, fixture);
    QFETCH(QString, member);
    QFETCH(QString, argument);
    QFETCH(QString, expected);
    // ::fixture names the free function, since the QFETCH variable called fixture hides it in this
    // scope.
    const RecordPtr r = ::fixture(fixture);
    QVERIFY2(r, qPrintable(fixture));
    // Calling the builders through a const reference makes the build fail if any of them is not a
    // const member.
    const QeRecord &c = *r;   // the builders read the object and change nothing
    // Stays empty until one of the branches below sets it.
    QString got;
    if (member == QLatin1String("GetInsertQry")) { got = c.GetInsertQry(); }
    else if (member == QLatin1String("GetInsertQry_NoPKey")) { got = c.GetInsertQry_NoPKey(); }
    else if (member == QLatin1String("GetUpdateQry")) { got = c.GetUpdateQry(argument); }
    else if (member == QLatin1String("GetDeleteQry")) { got = c.GetDeleteQry(argument); }
    else if (member == QLatin1String("GetInsertQry_SP")) { got = c.GetInsertQry_SP(); }
    else if (member == QLatin1String("GetIdentityInsertQry")) { got = c.GetIdentityInsertQry(argument == QLatin1String("ON")); }
    else { QFAIL(qPrintable(member)); }
    // The whole text is compared, so spacing such as the two blanks before Where and the blank
    // before ")" is part of what is checked.
    QCOMPARE(got, expected);
}

// ---- the stored-procedure texts --------------------------------------------------------------

void TestRecordClasses::procedureText()
{
    // Only the descriptor's names and types reach these texts; the fixture's values do not appear.
    const QStringList texts = fixture(QStringLiteral("AccountGroups"))->CreateSP_InsertRecordTexts();
    // Two texts, meant to run in order: the first drops an existing procedure of that name, the
    // second creates it.
    QCOMPARE(texts.size(), 2);
    // Lines within a text are joined with "\r\n", and neither text ends with a line break.
    QCOMPARE(texts[0], QStringLiteral("IF EXISTS (SELECT name\r\n"
                                      "         From sysobjects\r\n"
                                      "         Where Name = 'ins_AccountGroups'\r\n"
                                      "         AND        type = 'P')\r\n"
                                      "    DROP PROCEDURE ins_AccountGroups"));
    // The key AccountGroupID is left out of the parameter, column and value lists and comes back
    // through @@IDENTITY as newAccountGroupID; the last item of each list has no comma.
    QCOMPARE(texts[1], QStringLiteral("CREATE PROCEDURE dbo.ins_AccountGroups\r\n"
                                      " @pAccountGroup nvarchar (50),\r\n"
                                      " @pBaseGroupID int,\r\n"
                                      " @pIsSystem int,\r\n"
                                      " @pLevelID int,\r\n"
                                      " @pParentGroupID int\r\n"
                                      "AS\r\n"
                                      "BEGIN\r\n"
                                      "    SET NOCOUNT ON\r\n"
                                      "    DECLARE @newAccountGroupID INT\r\n"
                                      "    Insert AccountGroups\r\n"
                                      "    (\r\n"
                                      "        AccountGroup,\r\n"
                                      "        BaseGroupID,\r\n"
                                      "        IsSystem,\r\n"
                                      "        LevelID,\r\n"
                                      "        ParentGroupID\r\n"
                                      "    )\r\n"
                                      "    Values\r\n"
                                      "    (\r\n"
                                      "        @pAccountGroup,\r\n"
                                      "        @pBaseGroupID,\r\n"
                                      "        @pIsSystem,\r\n"
                                      "        @pLevelID,\r\n"
                                      "        @pParentGroupID\r\n"
                                      "    )\r\n"
                                      "    SELECT @newAccountGroupID = @@IDENTITY\r\n"
                                      "    SELECT newAccountGroupID = @newAccountGroupID\r\n"
                                      "End"));
}

void TestRecordClasses::procedureParameters_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("parameters");   // "name type" per non-key column, "|" between

    // Each Users text column carries its own declared length, for example EmailID 255 and Password
    // 15.
    QTest::newRow("Users") << "Users_class"
        << "EmailID nvarchar (255)|EmailPassword nvarchar (25)|IsAdmin int|IsDisabled int|Password nvarchar (15)|"
           "SMTP nvarchar (255)|SMTPHost nvarchar (50)|SMTPPort int|UserName nvarchar (25)";
    // Money columns are declared as money, dates as Date and integers as int.
    QTest::newRow("GSTGroups") << "GSTGroups_class" << "CGST money|GSTGroup nvarchar (50)|SGST money";
    QTest::newRow("Companies") << "Companies_class"
        << "AddressLine1 nvarchar (100)|AddressLine2 nvarchar (100)|BankAccNo nvarchar (25)|BankBranch nvarchar (100)|"
           "BankName nvarchar (50)|CINNo nvarchar (30)|City nvarchar (25)|CompanyName nvarchar (50)|CSTNo nvarchar (30)|"
           "ECCNo nvarchar (30)|Email nvarchar (50)|EmailPassword nvarchar (30)|GSTAccessCode nvarchar (100)|"
           "GSTAPI nvarchar (200)|GSTNo nvarchar (30)|IFSC nvarchar (25)|PANNo nvarchar (20)|Phone1 nvarchar (12)|"
           "Phone2 nvarchar (12)|PinCode nvarchar (8)|ServiceTaxNo nvarchar (30)|ShortCode nvarchar (3)|SMTPPort int|"
           "SMTPServer nvarchar (30)|StateID int|TANNo nvarchar (25)|TINNo nvarchar (30)|WEB nvarchar (50)";
    // CreatedOn is declared as Date, the form every date column takes in these lists.
    QTest::newRow("Accounts") << "Accounts_class"
        << "AccountGroupID int|AccountName nvarchar (100)|AccountStatusID int|AddressLine1 nvarchar (200)|"
           "AddressLine2 nvarchar (100)|AddressLine3 nvarchar (100)|BaseGroupID int|City nvarchar (50)|CompanyID int|"
           "CreatedByID int|CreatedOn Date|EmailID nvarchar (50)|FCMID nvarchar (200)|GSTNo nvarchar (15)|"
           "IsDisabled int|IsECom int|IsSystem int|MobileNo nvarchar (10)|OpeningBalance money|PANNo nvarchar (10)|"
           "Password nvarchar (10)|PhoneNo nvarchar (15)|PLGID int|RegTypeID int|StateID int|TransporterID int";
    QTest::newRow("Products") << "Products_class"
        << "AltUnitID int|CessRate money|CreatedByID int|CreatedOn Date|Description nvarchar (250)|GSTGroupID int|"
           "HSNCode nvarchar (50)|IsDisabled int|IsNoGST int|IsService int|MRP money|OpeningStock money|"
           "OpeningValue money|PrintName nvarchar (100)|ProdCatID int|ProdGroupID int|ProductCode nvarchar (50)|"
           "ProductName nvarchar (100)|ProdUnitID int|PurRate money|UnitRelation money";
    // FinYear is declared nvarchar (7) here, the same in every class that has it.
    QTest::newRow("Trans") << "Trans_class"
        << "Amount money|CancelStatus int|CompanyID int|CreatedByID int|CreatedOn Date|EffectiveDate Date|"
           "FinYear nvarchar (7)|FirstTrans_AccountID int|InvCalTypeID int|IsHold int|IsLocked int|IsMulti int|"
           "LastAlteredByID int|LastAlteredOn Date|Narration nvarchar (100)|Ref1ID int|Ref2ID int|Ref3ID int|"
           "TallyStatusID1 int|TallyStatusID2 int|VoucherDate Date|VoucherID int|VoucherNo int|"
           "VoucherNoString nvarchar (50)|VoucherTypeID int";
    QTest::newRow("TransDetails") << "TransDetails_class"
        << "AccountID int|AmtAdjusted money|BankName nvarchar (30)|ChqDate Date|ChqNo nvarchar (15)|CompanyID int|"
           "CreditAmount money|DebitAmount money|DrCrID int|HideTransaction int|ReconcByID int|ReconcDate Date|"
           "Remarks nvarchar (100)|RevAccID int|TDSPerc money|TransID int|VoucherID int|VoucherTypeID int";
    QTest::newRow("VoucherDetails") << "VoucherDetails_class"
        << "AltUnitID int|Amount money|Cess money|CessRate money|CGST money|CGSTRate money|Description nvarchar (100)|"
           "HSNCode nvarchar (30)|IGST money|IGSTRate money|IsInterstate int|IsService int|MasterUnitID int|"
           "MRP_AltUnit money|MRP_MasterUnit money|MRP_Selected money|NetRate_AltUnit money|NetRate_MasterUnit money|"
           "NetRate_Selected money|ProdDiscount money|ProdDiscRate money|ProductID int|Qty_AltUnit money|"
           "Qty_MasterUnit money|Qty_Selected money|SelectedUnitID int|SGST money|SGSTRate money|"
           "TaxableAmount money|UnitRelation money|VoucherID int";
    QTest::newRow("Vouchers") << "Vouchers_class"
        << "AccountID int|BiltyDate Date|BiltyNo nvarchar (50)|CancelStatus int|CashPartyAdd nvarchar (100)|"
           "CashPartyEmail nvarchar (50)|CashPartyMobile nvarchar (10)|CashPartyName nvarchar (50)|ChallanDate Date|"
           "ChallanNo nvarchar (50)|CompanyID int|ConsigneeID int|CreatedByID int|CreatedOn Date|CreditDays int|"
           "Discount money|ExportStatusID int|FinalisedStatusID int|FinThrAccID int|FinYear nvarchar (7)|GodownID int|"
           "InvAccID int|InvCalTypeID int|InvCatID int|IsECommerce int|isFinance int|IsInterstate int|"
           "LastAlteredByID int|LastAlteredOn Date|NetAmount money|NPRemarks nvarchar (200)|"
           "Party_GSTNo nvarchar (25)|Party_RegTypeID int|Party_StateID int|PayModeID int|PInvDate Date|"
           "PInvNo nvarchar (50)|Pkg int|Remarks nvarchar (200)|ReviewCalculation int|Roundup money|"
           "Total_Cess money|Total_CGST money|Total_IGST money|Total_SGST money|Total_Tax money|Total_Taxable money|"
           "TotalAmount money|TransID_FinRcpt int|TransporterID int|Vehicleno nvarchar (50)|VoucherDate Date|"
           "VoucherNo int|VoucherNoString nvarchar (25)|VoucherTypeID int|WayBillRefDate Date|"
           "WayBillRefNo nvarchar (50)";
    QTest::newRow("StkJornal") << "StkJornal_class"
        << "CancelStatus int|CompanyID int|CreatedByID int|CreatedOn Date|FinYear nvarchar (7)|GodownID int|"
           "LastAlteredByID int|LastAlteredOn Date|Remarks nvarchar (200)|StkJornalDate Date|StkJornalNo int|"
           "TallyStatusID int|VoucherTypeID int";
    // Qty is a money column, so its parameter is money too.
    QTest::newRow("StkJornalDetails") << "StkJornalDetails_class"
        << "Amount money|ProductID int|ProdUnitID int|PurRate money|Qty money|StkJornalID int";
    QTest::newRow("StkTransfer") << "StkTransfer_class"
        << "BiltyDate Date|BiltyNo nvarchar (50)|Cancelstatus int|ChalanNo nvarchar (50)|CompanyID int|"
           "CourierName nvarchar (50)|CreatedByID int|CreatedOn Date|DespByID int|ExecutionStatusID int|"
           "FinYear nvarchar (7)|FromGodownID int|InstByID int|LastAlteredByID int|LastAlteredOn Date|"
           "NPRemarks nvarchar (200)|Pkgs int|RcvdByID int|RcvdOn Date|Remarks nvarchar (200)|StkTransferDate Date|"
           "StkTransferNo int|StkTransferNoString nvarchar (50)|TallyStatusID int|ToGodownID int|TransporterID int|"
           "VehicleNo nvarchar (50)|VoucherTypeID int|WayBillRefDate Date|WayBillRefNo nvarchar (50)";
    // The key StkTransferDetailID is absent, as in every row of this table.
    QTest::newRow("StkTransferDetails") << "StkTransferDetails_class"
        << "AltUnitID int|Description nvarchar (100)|MasterUnitID int|ProductID int|Qty_AltUnit money|"
           "Qty_MasterUnit money|Qty_Selected money|SelectedUnitID int|StkTransferID int|UnitRelation money";
}

void TestRecordClasses::procedureParameters()
{
    QFETCH(QString, cls);
    QFETCH(QString, parameters);
    const RecordPtr r = makeClass(cls);
    // The table and key names feed the procedure name, the insert target and the @new<key>
    // variable.
    const QString table = r->tableDef().table;
    const QString key = r->tableDef().key;

    // The parameters, the inserted columns and the values of the creation text.
    QStringList params;
    QStringList names;
    QStringList values;
    // For GSTGroups, "CGST money|GSTGroup nvarchar (50)|SGST money" gives three items, so the
    // parameter lines become " @pCGST money,", " @pGSTGroup nvarchar (50)," and " @pSGST money".
    const QStringList items = parameters.split(QLatin1Char('|'));
    for (int i = 0; i < items.size(); ++i) {
        // Every item but the last gets a trailing comma, matching the SQL lists.
        const QString comma = i + 1 < items.size() ? QStringLiteral(",") : QString();
        // The column name is the text before the first blank, so "GSTGroup nvarchar (50)" yields
        // "GSTGroup" for the insert and value lists.
        const QString name = items[i].section(QLatin1Char(' '), 0, 0);
        params << QStringLiteral(" @p") + items[i] + comma;
        names << QStringLiteral("        ") + name + comma;
        values << QStringLiteral("        @p") + name + comma;
    }
    QStringList lines;
    // The expected lines follow the same layout as procedureText's full example, built here from
    // the row data.
    lines << QStringLiteral("CREATE PROCEDURE dbo.ins_") + table << params << QStringLiteral("AS")
          << QStringLiteral("BEGIN") << QStringLiteral("    SET NOCOUNT ON")
          << QStringLiteral("    DECLARE @new") + key + QStringLiteral(" INT") << QStringLiteral("    Insert ") + table
          << QStringLiteral("    (") << names << QStringLiteral("    )") << QStringLiteral("    Values")
          << QStringLiteral("    (") << values << QStringLiteral("    )")
          << QStringLiteral("    SELECT @new") + key + QStringLiteral(" = @@IDENTITY")
          << QStringLiteral("    SELECT new") + key + QStringLiteral(" = @new") + key << QStringLiteral("End");
    const QStringList texts = r->CreateSP_InsertRecordTexts();
    QCOMPARE(texts.size(), 2);
    // Only the end of the drop text is checked here; procedureText compares it in full for one
    // class.
    QVERIFY(texts[0].endsWith(QStringLiteral("    DROP PROCEDURE ins_") + table));
    // The join puts "\r\n" between lines and none at the end, so line breaks are compared too.
    QCOMPARE(texts[1], lines.join(QStringLiteral("\r\n")));
}

void TestRecordClasses::createProcedureFails()
{
    // Its calls list is checked empty at the end: none of the failures below may add to it.
    ScriptedBoxes boxes;
    const QString countObjects = QStringLiteral("Select Count(*) From sqlite_master");
    // Counting the rows of sqlite_master before and after shows whether any schema object was
    // created.
    const QString before = cSQL->GetValue(countObjects);

    // Connected: the texts cannot run on this database, so nothing is created.
    Users_class u;
    // CreateSP_InsertRecord returns false when its texts fail on the connected database.
    QVERIFY(!u.CreateSP_InsertRecord());
    QCOMPARE(cSQL->GetValue(countObjects), before);

    // Not connected, or no data-access object at all: false, nothing runs.
    RestoreSql restore;
    // A new object that never built a connect string or connected.
    cSQL = std::make_shared<clsQeSQLServer>();
    QVERIFY(!u.CreateSP_InsertRecord());
    // With cSQL null the call must still return false.
    cSQL.reset();
    QVERIFY(!u.CreateSP_InsertRecord());
    QVERIFY(boxes.calls.isEmpty());
}

// ---- GetRec ---------------------------------------------------------------------------------

void TestRecordClasses::getRecLoadsFirstMatchingRow()
{
    // Values are positional in descriptor order: AccountGroup, AccountGroupID, BaseGroupID,
    // IsSystem, LevelID, ParentGroupID.
    QVERIFY(run("Insert Into AccountGroups Values ('Capital Account', 1, 1, -1, 1, 0)"));
    QVERIFY(run("Insert Into AccountGroups Values ('Sundry Debtors', 27, 27, -1, 2, 1)"));
    QVERIFY(run("Insert Into AccountGroups Values ('Staff Loans', 40, 27, 0, 3, 27)"));
    QVERIFY(run("Insert Into AccountGroups Values ('Agents', 41, 27, 0, 3, 27)"));

    AccountGroups_class g;
    // GetRec returns true and fills every column from the matching row.
    QVERIFY(g.GetRec(QStringLiteral("AccountGroupID=40")));
    QCOMPARE(g.AccountGroup(), QStringLiteral("Staff Loans"));
    QCOMPARE(g.AccountGroupID(), 40);
    QCOMPARE(g.BaseGroupID(), 27);
    QCOMPARE(g.IsSystem(), 0);
    QCOMPARE(g.LevelID(), 3);
    QCOMPARE(g.ParentGroupID(), 27);

    // Several rows match: the first one the database returns; a leading blank is harmless.
    AccountGroups_class h;
    // ParentGroupID 27 matches the rows with keys 40 and 41; the test expects the one with key 40.
    QVERIFY(h.GetRec(QStringLiteral(" ParentGroupID=27")));
    QCOMPARE(h.AccountGroupID(), 40);

    // The database compares names without regard to letter case.
    QVERIFY(h.GetRec(QStringLiteral("ucase(AccountGroup)='SUNDRY DEBTORS'")));
    QCOMPARE(h.AccountGroupID(), 27);
    // IsSystem -1 from this row replaces the 0 loaded before.
    QCOMPARE(h.IsSystem(), -1);
}

void TestRecordClasses::getRecBlankCriteriaReadsWholeTable_data()
{
    QTest::addColumn<QString>("criteria");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("    ");
}

void TestRecordClasses::getRecBlankCriteriaReadsWholeTable()
{
    QFETCH(QString, criteria);
    // Positional in descriptor order: CGST, GSTGroup, GSTGroupID, SGST; the two rows get keys 0
    // and 1.
    QVERIFY(run("Insert Into GSTGroups Values (0, 'GST Not Applicable', 0, 0)"));
    QVERIFY(run("Insert Into GSTGroups Values (2.5, 'GST 5', 1, 2.5)"));
    GSTGroups_class g;
    // 99 matches no row, so a key of 0 afterwards shows a row was loaded.
    g.setGSTGroupID(99);
    // An empty and an all-blank criteria both read the table with no filter.
    QVERIFY(g.GetRec(criteria));
    // The first row returned, key 0, is the one loaded.
    QCOMPARE(g.GSTGroupID(), 0);
    QCOMPARE(g.GSTGroup(), QStringLiteral("GST Not Applicable"));
}

void TestRecordClasses::getRecNullFieldsKeepPreviousValues()
{
    // Columns not named in the insert are NULL too, along with PinCode and SMTPPort.
    QVERIFY(run("Insert Into Companies (CompanyID, CompanyName, City, PinCode, SMTPPort, StateID) "
                "Values (1, 'Ganesh Traders', 'Pune', NULL, NULL, 27)"));
    // A new object: Null columns keep the initial values.
    Companies_class fresh;
    QVERIFY(fresh.GetRec(QStringLiteral("CompanyID=1")));
    QCOMPARE(fresh.CompanyName(), QStringLiteral("Ganesh Traders"));
    QCOMPARE(fresh.PinCode(), QString());
    QCOMPARE(fresh.SMTPPort(), 0);
    QCOMPARE(fresh.StateID(), 27);

    // An object that held values: Null columns keep them, the others are replaced.
    Companies_class held;
    // PinCode, SMTPPort and WEB are NULL in the stored row and keep these values; CompanyName is
    // not NULL and is replaced.
    held.setPinCode(QStringLiteral("411001"));
    held.setSMTPPort(587);
    held.setCompanyName(QStringLiteral("Old Name"));
    held.setWEB(QStringLiteral("example.in"));
    QVERIFY(held.GetRec(QStringLiteral("CompanyID=1")));
    QCOMPARE(held.PinCode(), QStringLiteral("411001"));
    QCOMPARE(held.SMTPPort(), 587);
    QCOMPARE(held.WEB(), QStringLiteral("example.in"));
    QCOMPARE(held.CompanyName(), QStringLiteral("Ganesh Traders"));
    QCOMPARE(held.City(), QStringLiteral("Pune"));

    // Null dates and money as well.
    QVERIFY(run("Insert Into Products (ProductID, ProductName) Values (4, 'Shirt')"));
    Products_class p;
    p.setMRP(C("10.5"));
    p.setCreatedOn(D(2024, 1, 2, 3, 4, 5));
    QVERIFY(p.GetRec(QStringLiteral("ProductID=4")));
    QCOMPARE(p.ProductName(), QStringLiteral("Shirt"));
    QCOMPARE(p.MRP(), C("10.5"));
    QCOMPARE(p.CreatedOn(), D(2024, 1, 2, 3, 4, 5));
}

void TestRecordClasses::getRecFailuresChangeNothing_data()
{
    QTest::addColumn<QString>("criteria");
    // Every row leaves GetRec returning false.
    QTest::newRow("no row") << QStringLiteral("AccountGroupID=999");
    QTest::newRow("misspelt column") << QStringLiteral("AccountGrupID=40");
    QTest::newRow("broken criteria") << QStringLiteral("AccountGroupID=");
    // A second statement appended to the criteria; the row count at the end shows the delete never
    // ran.
    QTest::newRow("second statement") << QStringLiteral("AccountGroupID=40; Delete From AccountGroups");
    // Row 50 exists, but its LevelID holds text that cannot become an int.
    QTest::newRow("value that is no number") << QStringLiteral("AccountGroupID=50");
}

void TestRecordClasses::getRecFailuresChangeNothing()
{
    QFETCH(QString, criteria);
    // Row 40 is a full row; none of its values may show up in g after a failure.
    QVERIFY(run("Insert Into AccountGroups Values ('Staff Loans', 40, 27, 0, 3, 27)"));
    // A row whose level holds text: the name converts, the level does not.
    QVERIFY(run("Insert Into AccountGroups Values ('Broken', 50, 27, 0, 'abc', 27)"));

    ScriptedBoxes boxes;
    AccountGroups_class g;
    // Preset values make a partial load visible: the name and key would change.
    g.setAccountGroup(QStringLiteral("Kept"));
    g.setAccountGroupID(7);
    g.setLevelID(-1);
    // GetRec is all-or-nothing: even for key 50, whose name converts, nothing is written.
    QVERIFY(!g.GetRec(criteria));
    QCOMPARE(g.AccountGroup(), QStringLiteral("Kept"));
    QCOMPARE(g.AccountGroupID(), 7);
    // BaseGroupID was never set; 0 shows that nothing from rows 40 or 50, both holding 27, was
    // copied.
    QCOMPARE(g.BaseGroupID(), 0);
    QCOMPARE(g.LevelID(), -1);
    QVERIFY(boxes.calls.isEmpty());
    // Both inserted rows are still there, so no criteria ran a statement that deleted them.
    QCOMPARE(cSQL->GetValue(QStringLiteral("Select Count(*) From AccountGroups")), QStringLiteral("2"));
}

void TestRecordClasses::getRecMissingFieldOrConnection()
{
    // The failures below must go without any call recorded by boxes.
    ScriptedBoxes boxes;
    RestoreSql restore;

    // A table without one of the class's columns.
    const QString path = m_dir.filePath(QStringLiteral("narrow.db"));
    // This GSTGroups table has no SGST column; its other three columns exist and hold one row.
    const QString err = createTestDatabase(path, Key, {
        QStringLiteral("CREATE TABLE GSTGroups (CGST REAL, GSTGroup TEXT, GSTGroupID INTEGER PRIMARY KEY)"),
        QStringLiteral("INSERT INTO GSTGroups VALUES (9, 'GST 18', 5)")});
    QVERIFY2(err.isEmpty(), qPrintable(err));
    // Replaced for this test only; restore puts the main connection back.
    cSQL = std::make_shared<clsQeSQLServer>();
    cSQL->BuildConnectString(path, Key);
    QCOMPARE(cSQL->ConnectDatabase(), QStringLiteral("success"));
    GSTGroups_class g;
    // An absent column fails the whole load although the row matches.
    QVERIFY(!g.GetRec(QStringLiteral("GSTGroupID=5")));
    QCOMPARE(g.GSTGroupID(), 0);
    // CGST stays at its initial value although the row holds 9.
    QCOMPARE(g.CGST(), Currency());

    // No open connection, or none at all.
    cSQL->Close_Connection();
    // With the connection closed GetRec returns false, while NextAvailableID reports the failure
    // by throwing QeSqlError.
    QVERIFY(!g.GetRec(QStringLiteral("GSTGroupID=5")));
    QVERIFY_THROWS_EXCEPTION(QeSqlError, g.NextAvailableID());
    cSQL.reset();
    // With no object at all, both behave the same way.
    QVERIFY(!g.GetRec(QStringLiteral("GSTGroupID=5")));
    QVERIFY_THROWS_EXCEPTION(QeSqlError, g.NextAvailableID());
    QVERIFY(boxes.calls.isEmpty());
}

void TestRecordClasses::getRecReadsOtherStoredForms()
{
    // Dates kept as text (the stock journal's table), money stored as whole numbers, and a
    // number held in a text column.
    QVERIFY(run("Insert Into StkJornal (StkJornalID, StkJornalDate, CreatedOn, Remarks) "
                "Values (3, '2024-05-02 00:00:00', '2024-05-02 09:05:07', 42)"));
    StkJornal_class j;
    QVERIFY(j.GetRec(QStringLiteral("StkJornalID=3")));
    // Dates held as text in the journal's TEXT columns are parsed back to the same QDateTime, time
    // included.
    QCOMPARE(j.StkJornalDate(), D(2024, 5, 2));
    QCOMPARE(j.CreatedOn(), D(2024, 5, 2, 9, 5, 7));
    // LastAlteredOn was not inserted, so it is NULL and keeps the initial DayZero.
    QCOMPARE(j.LastAlteredOn(), vb::DayZero());
    // The number 42 in a text column loads as the text "42".
    QCOMPARE(j.Remarks(), QStringLiteral("42"));

    // Amount goes through CAST to INTEGER, Qty is the smallest four-place fraction, and PurRate is
    // written as the quoted text '12.5' into a REAL column.
    QVERIFY(run("Insert Into StkJornalDetails (StkJornalDetailID, Amount, Qty, PurRate) Values (1, CAST(-250 AS INTEGER), 0.0001, '12.5')"));
    StkJornalDetails_class d;
    QVERIFY(d.GetRec(QStringLiteral("StkJornalDetailID=1")));
    // Read back exactly, with no fraction lost.
    QCOMPARE(d.Amount(), Currency(-250));
    QCOMPARE(d.Qty(), C("0.0001"));
    QCOMPARE(d.PurRate(), C("12.5"));

    // A date text that is no date fails the load.
    QVERIFY(run("Insert Into StkJornal (StkJornalID, StkJornalDate) Values (4, 'someday')"));
    StkJornal_class bad;
    // A date text that cannot be parsed fails the whole load.
    QVERIFY(!bad.GetRec(QStringLiteral("StkJornalID=4")));
    // The key is not copied either, so it stays 0.
    QCOMPARE(bad.StkJornalID(), 0);
}

// ---- NextAvailableID ------------------------------------------------------------------------

void TestRecordClasses::nextAvailableID_data()
{
    QTest::addColumn<QString>("cls");
    // One row per class in allClasses, named after the class.
    for (const ClassEntry &e : allClasses()) { QTest::newRow(e.name) << QString::fromLatin1(e.name); }
}

void TestRecordClasses::nextAvailableID()
{
    QFETCH(QString, cls);
    RecordPtr r = makeClass(cls);
    // An empty table gives 1, init having removed all rows.
    QCOMPARE(r->NextAvailableID(), 1);
    // Only the key changes between the two inserts; every other column keeps its initial value.
    QVERIFY(r->setValueAt(r->tableDef().keyIndex, 32));
    QVERIFY2(run(r->GetInsertQry()), qPrintable(cSQL->LastError()));
    // 7 goes in after 32, so the answer cannot be "last inserted plus one" (8) or "row count plus
    // one" (3).
    QVERIFY(r->setValueAt(r->tableDef().keyIndex, 7));
    QVERIFY2(run(r->GetInsertQry()), qPrintable(cSQL->LastError()));
    // The largest key, 32, plus one gives 33.
    QCOMPARE(r->NextAvailableID(), 33);
}

// ---- round trips ----------------------------------------------------------------------------

void TestRecordClasses::roundTrip_data()
{
    QTest::addColumn<QString>("cls");
    for (const ClassEntry &e : allClasses()) { QTest::newRow(e.name) << QString::fromLatin1(e.name); }
}

void TestRecordClasses::roundTrip()
{
    QFETCH(QString, cls);
    // saved writes the rows; loaded and other are separate objects that only read them back.
    const RecordPtr saved = makeClass(cls);
    const QeTableDef &def = saved->tableDef();
    // For Users this is "UserID=5", matching the key 5 that roundTripValue gives.
    const QString keyCriteria = def.key + QStringLiteral("=5");

    // Insert with the key, read back into a new object.
    fill(*saved, 0);
    // A keyed insert with the pass-0 values, key 5.
    QVERIFY2(run(saved->GetInsertQry()), qPrintable(cSQL->LastError()));
    // A new object, so no value left over from fill can make an unloaded column look right.
    RecordPtr loaded = makeClass(cls);
    QVERIFY(loaded->GetRec(keyCriteria));
    // Every column is compared, the key included.
    verifyLoaded(*loaded, 0, true);

    // Update every column but the key, read back again.
    fill(*saved, 1);
    QVERIFY2(run(saved->GetUpdateQry(keyCriteria)), qPrintable(cSQL->LastError()));
    // loaded still holds the pass-0 values, so any column the update missed fails verifyLoaded.
    QVERIFY(loaded->GetRec(keyCriteria));
    verifyLoaded(*loaded, 1, true);

    // Insert without the key: the database gives the next one.
    fill(*saved, 0);
    // Pass-0 values again, but without the key; INTEGER PRIMARY KEY gives the next key, 6, as 5 is
    // the largest present.
    QVERIFY2(run(saved->GetInsertQry_NoPKey()), qPrintable(cSQL->LastError()));
    RecordPtr other = makeClass(cls);
    // Only the new row has a key above 5.
    QVERIFY(other->GetRec(def.key + QStringLiteral(" > 5")));
    QCOMPARE(std::get<int>(other->valueAt(def.keyIndex)), 6);
    // Key skipped; the other columns must equal the pass-0 values, the ones row 5 first held.
    verifyLoaded(*other, 0, false);

    // The delete text removes exactly its row.
    QVERIFY(run(saved->GetDeleteQry(keyCriteria)));
    // Row 5 is gone, so the load finds nothing.
    QVERIFY(!loaded->GetRec(keyCriteria));
    // An empty criteria still finds a row, so row 6 survived the delete.
    QVERIFY(other->GetRec(QString()));
}

// Expands to a main() that creates the application object and runs every slot of the class; the
// moc include below is needed because this Q_OBJECT class is declared in the .cpp.
QTEST_MAIN(TestRecordClasses)
#include "tst_recordclasses.moc"
