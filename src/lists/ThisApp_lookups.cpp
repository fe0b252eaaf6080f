// Combo fillers, id-to-name look-ups, document numbers and the small shared services of the
// entry, print, report and stock windows.
#include "lists/ThisApp.h"

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "platform/VB.h"
#include "records/masters/Companies_class.h"

#include <limits>

namespace ThisApp {

namespace {
// Every combo filler in this file goes through here with the same two trailing arguments, so a
// change to them reaches all fillers at once; the caller builds the whole SQL text.
void fill(QWidget *cbo, const QString &sql, bool selectFirst, int setItemData)
{
    basQeGlobal::FillComboFromSQL(cbo, sql, selectFirst, setItemData, false, 5000);
}
// Decimal text of an int, used to splice ids and group numbers into the SQL strings below.
QString n(int v) { return QString::number(v); }
} // namespace

// ---- combo fillers ----

void FillProdGroupCombo(QWidget *cbo, const QString &crt, bool selectFirst, int setItemData)
{
    // The caller's condition is spliced between the table name and Order By, so for fillers with
    // no Where of their own it must be a whole clause starting with Where, e.g. "Where
    // ProdGroupID>3", or empty.
    fill(cbo, QStringLiteral("Select ProdGroupID,ProdGroup From prodGroups ") + crt + QStringLiteral(" Order By ProdGroup"), selectFirst, setItemData);
}

void FillProdCatCombo(QWidget *cbo, const QString &crt, bool selectFirst, int setItemData)
{
    fill(cbo, QStringLiteral("Select ProdCatID,ProdCat From ProdCat ") + crt + QStringLiteral(" Order By ProdCat"), selectFirst, setItemData);
}

void FillAccountCombo(QWidget *cbo, const QString &crt, bool selectFirst, int setItemData)
{
    // This query already has its own Where, so a caller's condition here must start with "and";
    // disabled accounts are never listed, whatever the condition.
    fill(cbo, QStringLiteral("Select AccountID,AccountName From Accounts Where IsDisabled =0 ") + crt + QStringLiteral(" Order By AccountName"),
         selectFirst, setItemData);
}

void FillGodownCombo(QWidget *cbo, const QString &crt, bool selectFirst, int setItemData)
{
    fill(cbo, QStringLiteral("Select GodownID,Godown From Godowns ") + crt + QStringLiteral(" Order By Godown"), selectFirst, setItemData);
}

void FillCompanyCombo(QWidget *cbo, const QString &crt, bool selectFirst, int setItemData)
{
    fill(cbo, QStringLiteral("Select CompanyID,CompanyName From Companies ") + crt + QStringLiteral(" Order By CompanyName"), selectFirst, setItemData);
}

void FillRegTypeCombo(QWidget *cbo, const QString &crt, bool selectFirst, int setItemData)
{
    fill(cbo, QStringLiteral("Select RegTypeID,RegType From RegTypes ") + crt + QStringLiteral(" Order By RegType"), selectFirst, setItemData);
}

void FillStateCombo(QWidget *cbo, const QString &crt, bool selectFirst, int setItemData)
{
    fill(cbo, QStringLiteral("Select StateID,State From States ") + crt + QStringLiteral(" Order By State"), selectFirst, setItemData);
}

void FillGSTGroupCombo(QWidget *cbo, const QString &crt, bool selectFirst, int setItemData)
{
    fill(cbo, QStringLiteral("Select GSTGroupID,GSTGroup From GSTGroups ") + crt + QStringLiteral(" Order By GSTGroup"), selectFirst, setItemData);
}

void FillProdUnitCombo(QWidget *cbo, const QString &crt, bool selectFirst, int setItemData)
{
    fill(cbo, QStringLiteral("Select ProdUnitID,ProdUnit From ProdUnits ") + crt + QStringLiteral(" Order By ProdUnit"), selectFirst, setItemData);
}

void FillAccountGroupCombo(QWidget *cbo, const QString &crt, bool selectFirst, int setItemData)
{
    fill(cbo, QStringLiteral("Select AccountGroupID,AccountGroup From AccountGroups ") + crt + QStringLiteral(" Order By AccountGroup"),
         selectFirst, setItemData);
}

void FillTransporterCombo(QWidget *cbo, const QString &crt, bool selectFirst, int setItemData)
{
    // The base-group fillers add their test after the caller's condition, so that condition must
    // also start with "and" or be empty; with an empty one the query ends "Where IsDisabled =0
    // and Accounts.BaseGroupID = 29 Order By AccountName".
    FillAccountCombo(cbo, crt + QStringLiteral(" and Accounts.BaseGroupID = ") + n(29), selectFirst, setItemData);
}

void FillFinanceCompanyCombo(QWidget *cbo, const QString &crt, bool selectFirst, int setItemData)
{
    // Same pattern as the filler above, with base group 32.
    FillAccountCombo(cbo, crt + QStringLiteral(" and Accounts.BaseGroupID = ") + n(32), selectFirst, setItemData);
}

void FillCashLedgerCombo(QWidget *cbo, const QString &crt, bool selectFirst, int setItemData)
{
    // Same pattern, with base group 18.
    FillAccountCombo(cbo, crt + QStringLiteral(" and Accounts.BaseGroupID = ") + n(18), selectFirst, setItemData);
}

void FillPartyCombo(QWidget *cbo, const QString &crt, bool selectFirst, int setItemData)
{
    // Two base groups are allowed here through an in-list, giving " and Accounts.BaseGroupID in
    // (27,26)" after the caller's condition.
    FillAccountCombo(cbo, crt + QStringLiteral(" and Accounts.BaseGroupID in (") + n(27) + QLatin1Char(',') + n(26) + QLatin1Char(')'),
                     selectFirst, setItemData);
}

void FillAccountStatusCombo(QWidget *cbo, bool selectFirst, int setItemData)
{
    // This filler takes no condition and orders by id rather than by name.
    fill(cbo, QStringLiteral("Select AccountStatusID,AccountStatus From AccountStatus Order By AccountStatusID"), selectFirst, setItemData);
}

// ---- look-ups ----

int GetProductUnitID(int productId)
{
    // A product that does not exist has no unit: 0, the "not applicable" unit; so has a stored
    // unit id that no 32-bit id can be.
    return vb::ValCur(cSQL->GetValue(QStringLiteral("Select ProdUnitID From Products Where ProductID=") + n(productId)))
        .toIntHalfEven()
        .value_or(0);
}

QString GetProductName(int productId)
{
    // Each name look-up below selects one column by an id equality; what comes back for an id with
    // no row is whatever cSQL->GetText returns.
    return cSQL->GetText(QStringLiteral("Select ProductName from Products Where ProductID=") + n(productId));
}

QString GetProdUnitName(int prodUnitId)
{
    return cSQL->GetText(QStringLiteral("Select ProdUnit from ProdUnits Where ProdUnitID=") + n(prodUnitId));
}

int GetAccountBaseGroupID(int accountId)
{
    // Whole-number look-ups use GetValue_Long, so an account with no row gets that call's default
    // rather than 0 by this code.
    return cSQL->GetValue_Long(QStringLiteral("Select BaseGroupID From Accounts Where AccountID=") + n(accountId));
}

int GetGroupBaseGroupID(int accountGroupId)
{
    return cSQL->GetValue_Long(QStringLiteral("Select BaseGroupID From AccountGroups Where AccountGroupID=") + n(accountGroupId));
}

QString GetUserNameByID(int userId)
{
    return cSQL->GetText(QStringLiteral("Select UserName From Users Where userID=") + n(userId));
}

QString GetAccountName(int accountId)
{
    return cSQL->GetText(QStringLiteral("Select AccountName From Accounts Where AccountID=") + n(accountId));
}

QString GetStateCode(int stateId)
{
    return cSQL->GetText(QStringLiteral("Select StateCode From States Where StateID=") + n(stateId));
}

QString GetStateName(int stateId)
{
    return cSQL->GetText(QStringLiteral("Select State From States Where StateID=") + n(stateId));
}

Currency GetProductPurRate(int productId)
{
    // The purchase rate comes back as Currency, keeping the stored money precision instead of
    // passing through a double.
    return cSQL->GetValue_Currency(QStringLiteral("Select  PurRate From Products") + QStringLiteral(" Where ProductID =") + n(productId));
}

int IsProductUsed(int productId)
{
    // Returns -1 when at least one voucher line uses the product and 0 otherwise, so callers
    // should test for non-zero rather than for 1.
    return cSQL->GetValue_Long(QStringLiteral("Select Count(*) From VoucherDetails Where ProductID=") + n(productId)) > 0 ? -1 : 0;
}

// ---- document numbers and voucher types ----

int GetNextVoucherNo(const QDateTime &date, int voucherTypeId, int companyId)
{
    // Numbers restart each financial year: only rows whose FinYear equals the label of the year
    // holding the date are counted.
    const QString label = basQeGlobal::GetFinYearLabel(date, true);
    QString table, column, filter;
    // Types 4 to 9 count non-cancelled rows in Vouchers, 51 and 52 count their own stock tables
    // per company, and every other type counts non-cancelled rows in Trans; companyId only narrows
    // the two stock cases.
    if (voucherTypeId >= 4 && voucherTypeId <= 9) {
        table = QStringLiteral("Vouchers");
        column = QStringLiteral("VoucherNo");
        filter = QStringLiteral(" and CancelStatus = 0 and VoucherTypeID=") + n(voucherTypeId);
    } else if (voucherTypeId == 51) {
        table = QStringLiteral("StkJornal");
        column = QStringLiteral("StkJornalNo");
        filter = QStringLiteral(" and CompanyID=") + n(companyId) + QStringLiteral(" and VoucherTypeID=") + n(voucherTypeId);
    } else if (voucherTypeId == 52) {
        table = QStringLiteral("StkTransfer");
        column = QStringLiteral("StkTransferNo");
        filter = QStringLiteral(" and CompanyID=") + n(companyId) + QStringLiteral(" and VoucherTypeID=") + n(voucherTypeId);
    } else {
        table = QStringLiteral("Trans");
        column = QStringLiteral("VoucherNo");
        filter = QStringLiteral(" and cancelstatus=0  and VoucherTypeID=") + n(voucherTypeId);
    }
    // For type 7 and label L the query reads "Select max(VoucherNo) as [VNo] from Vouchers Where
    // FinYear = 'L' and CancelStatus = 0 and VoucherTypeID=7"; a largest number of 41 gives 42.
    const QString sql = QStringLiteral("Select max(") + column + QStringLiteral(") as [VNo] from ") + table
                      + QStringLiteral(" Where FinYear = '") + label + QLatin1Char('\'') + filter;
    // Past the largest 32-bit number there is no next one: 0, which no document carries and
    // every save refuses.
    const std::optional<int> last = vb::ValCur(cSQL->GetValue(sql)).toIntHalfEven();
    if (!last || *last == std::numeric_limits<int>::max()) { return 0; }
    return *last + 1;
}

int GetNextVoucherID(int voucherTypeId)
{
    // The serial is taken over all of Trans for the type, with no year or company filter, unlike
    // GetNextVoucherNo.
    const int v = cSQL->GetValue_Long(QStringLiteral("Select Max(VoucherId) From Trans Where VoucherTypeID=") + n(voucherTypeId));
    // A read of -1, which the header describes as no voucher of the type or a database error,
    // starts the series at 1.
    if (v == -1) { return 1; }
    // The largest serial taken: there is none after it (0, which the save refuses).
    if (v == std::numeric_limits<int>::max()) { return 0; }
    // A largest VoucherId of 120 gives 121.
    return v + 1;
}

namespace {
// One row of the fixed voucher-type table: the id, the display name and the short form.
struct VType { int id; const char *name; const char *abbr; };
constexpr VType VoucherTypes[] = {
    {1, "Journal", "JRNL"}, {2, "Payment", "PYMNT"}, {3, "Receipt", "RCPT"}, {6, "Purchase", "PUR"},
    {7, "Sales", "SL"}, {8, "Purchase Return", "PRtn"}, {9, "Sales Return", "SRtn"}, {10, "Contra", "CNTRA"},
    {11, "Debit Note", "DNote"}, {12, "Credit Note", "CNote"}, {51, "Stock Journal", "SJ"}, {52, "Stock Transfer", "ST"},
};
// Linear search over the table; an id that is not listed yields nullptr, which both callers turn
// into an empty string.
const VType *findType(int id)
{
    for (const VType &t : VoucherTypes) {
        if (t.id == id) { return &t; }
    }
    return nullptr;
}
} // namespace

QString GetVoucherTypeName(int voucherTypeId)
{
    const VType *t = findType(voucherTypeId);
    return t ? QString::fromLatin1(t->name) : QString();
}

QString GetVoucherTypeAbbr(int voucherTypeId)
{
    const VType *t = findType(voucherTypeId);
    return t ? QString::fromLatin1(t->abbr) : QString();
}

// Builds a block of labelled lines for the current company, joined with CR LF and padded so the
// colons line up; with no current company every label is still written with an empty value.
QString GetStatutoryInfo()
{
    const Companies_class *c = cCompany.get();
    // Calls a Companies_class getter through a member pointer, giving an empty string instead of
    // dereferencing a missing company.
    auto value = [c](QString (Companies_class::*getter)() const) { return c ? (c->*getter)() : QString(); };
    QString s = QStringLiteral("Our Statutory Information.");
    s += QStringLiteral("\r\nGST No      : ") + value(&Companies_class::GSTNo);
    s += QStringLiteral("\r\nPAN No      : ") + value(&Companies_class::PANNo);
    // The state code is looked up from the company's StateID rather than read from the company
    // record.
    s += QStringLiteral("\r\nState Code  : ") + (c ? GetStateCode(c->StateID()) : QString());
    s += QStringLiteral("\r\nBank Name   : ") + value(&Companies_class::BankName);
    s += QStringLiteral("\r\nBank Branch : ") + value(&Companies_class::BankBranch);
    s += QStringLiteral("\r\nAcc No      : ") + value(&Companies_class::BankAccNo);
    s += QStringLiteral("\r\nIFSC        : ") + value(&Companies_class::IFSC);
    return s;
}

Currency GetPercent(Currency whole, Currency part)
{
    // A zero or negative whole gives 0, so the division below never has a zero divisor; for
    // example, a part of 25 out of 200 gives 12.50.
    if (whole <= Currency()) { return Currency(); }
    // 100 x part / whole, rounded once to two decimals, half to even.
    return Currency::mulDiv(part, Currency(100), whole, 2);
}

// The third argument is ignored.
Currency GetAccountBalance(int accountId, const QString &crt, int)
{
    // Accounts whose AccountStatusID is 1 keep their opening balance's sign and all others have it
    // negated, so that both end up on the same debit-minus-credit footing as the movement below.
    const Currency opening = cSQL->GetValue_Currency(
        QStringLiteral("Select iif(AccountStatusID=1 , OpeningBalance , -1*OpeningBalance) From Accounts Where AccountID=") + n(accountId));
    // Only lines of non-cancelled transactions that are not hidden are summed; the caller's
    // condition goes after the closing parenthesis, so it must begin with "and", e.g. a date range
    // on Trans.
    const Currency movement = cSQL->GetValue_Currency(
        QStringLiteral("SELECT  Sum(TransDetails.DebitAmount - TransDetails.CreditAmount) ")
        + QStringLiteral(" FROM TransDetails INNER JOIN Trans ON TransDetails.TransID = Trans.TransID")
        + QStringLiteral(" Where (Trans.CancelStatus=0) and (TransDetails.HideTransaction = 0)")
        + QStringLiteral(" and (TransDetails.AccountID=") + n(accountId) + QLatin1Char(')') + crt);
    // For example, an opening of 500 under status 2 becomes -500, and debits of 300 against
    // credits of 100 give a movement of 200, so the balance is -300.
    return movement + opening;
}

} // namespace ThisApp
