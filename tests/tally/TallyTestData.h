/*
 * Fills the test database through the global cSQL connection with plain SQL built by string
 * formatting. q turns a text into a quoted literal, run executes a statement, and lastId takes the
 * table's largest key as the id of the row just added. The add functions build on these three, so
 * the id they return is the newest row's key. Amounts, quantities and rates are passed as number
 * text and go into the SQL unquoted. addInvoice and addVoucher stop running inserts after the
 * first one that fails, and then return false.
 */
#pragma once
// Documents written straight into the test database for the Tally tests: parties, products,
// invoices with their lines and books row, and accounting vouchers with their lines.

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "platform/VB.h"

#include <QString>
#include <QStringList>

namespace tallytest {

// Wraps the text, after GetCleanText, in single quotes so it can stand as a literal in the
// statements below.
inline QString q(const QString &text) { return QLatin1Char('\'') + basQeGlobal::GetCleanText(text, 0, true, true) + QLatin1Char('\''); }

// True when ExecuteQuery answers zero or more; a negative answer counts as failure.
inline bool run(const QString &sql)
{
    return cSQL->ExecuteQuery(sql) >= 0;
}

// The largest key in the table, which the add functions return as the id of the row they just
// inserted.
inline int lastId(const QString &table, const QString &key)
{
    return cSQL->GetValue_Long(QStringLiteral("Select Max(%1) From %2").arg(key, table));
}

inline int addAccount(const QString &name, int groupId)
{
    // groupId fills both AccountGroupID and BaseGroupID, because %1 appears twice; CreatedByID is
    // always 1.
    run(QStringLiteral("Insert Into Accounts (AccountGroupID, AccountName, BaseGroupID, CreatedByID) Values (%1, %2, %1, 1)")
            .arg(groupId).arg(q(name)));
    return lastId(QStringLiteral("Accounts"), QStringLiteral("AccountID"));
}

inline int addUnit(const QString &name)
{
    run(QStringLiteral("Insert Into ProdUnits (ProdUnit) Values (%1)").arg(q(name)));
    return lastId(QStringLiteral("ProdUnits"), QStringLiteral("ProdUnitID"));
}

// The unit of that name, added when the database has none.
inline int unitId(const QString &name)
{
    const int id = cSQL->GetValue_Long(QStringLiteral("Select ProdUnitID From ProdUnits Where ProdUnit=%1").arg(q(name)));
    // A negative answer from GetValue_Long is taken to mean there is no unit of that name.
    return id >= 0 ? id : addUnit(name);
}

inline int addProduct(const QString &name, int unitId, int altUnitId = 0, const QString &relation = QStringLiteral("1"))
{
    // Every product gets the code 'X'. relation goes in unquoted, so it must be number text such
    // as "1" or "12".
    run(QStringLiteral("Insert Into Products (ProductName, ProductCode, ProdUnitID, AltUnitID, UnitRelation, CreatedByID) "
                       "Values (%1, 'X', %2, %3, %4, 1)")
            .arg(q(name)).arg(unitId).arg(altUnitId).arg(relation));
    return lastId(QStringLiteral("Products"), QStringLiteral("ProductID"));
}

struct InvoiceLine {
    int productId;
    int unitId;
    QString qty, rate, sgst, cgst, amount;
};

// An invoice with its lines and its books row (TransID = transId).
inline bool addInvoice(int voucherId, int typeId, int accountId, const QString &date, const QString &number,
                       const QString &remarks, const QString &net, const QString &discount, const QString &roundup,
                       const QList<InvoiceLine> &lines, int transId, int cancel = 0, int sent = 0)
{
    // The voucher number is the voucher id itself, since %1 is used twice; InvAccID is fixed at 2.
    bool ok = run(QStringLiteral("Insert Into Vouchers (VoucherID, AccountID, InvAccID, CreatedByID, VoucherDate, VoucherNo, "
                                 "VoucherNoString, VoucherTypeID, Remarks, NetAmount, Discount, Roundup, CancelStatus) "
                                 "Values (%1, %2, 2, 1, %3, %1, %4, %5, %6, %7, %8, %9, %10)")
                      .arg(voucherId).arg(accountId).arg(q(date), q(number)).arg(typeId)
                      .arg(q(remarks), net, discount, roundup).arg(cancel));
    for (const InvoiceLine &l : lines) {
        ok = ok && run(QStringLiteral("Insert Into VoucherDetails (VoucherID, ProductID, SelectedUnitID, Qty_Selected, "
                                      "NetRate_Selected, SGST, CGST, Amount) Values (%1, %2, %3, %4, %5, %6, %7, %8)")
                           .arg(voucherId).arg(l.productId).arg(l.unitId).arg(l.qty, l.rate, l.sgst, l.cgst, l.amount));
    }
    // The books row carries net as its amount and sent as TallyStatusID1, the mark that sentMark
    // reads back.
    ok = ok && run(QStringLiteral("Insert Into Trans (TransID, Amount, CancelStatus, CreatedByID, Narration, TallyStatusID1, "
                                  "VoucherDate, VoucherID, VoucherNo, VoucherNoString, VoucherTypeID) "
                                  "Values (%1, %2, %3, 1, %4, %5, %6, %7, %7, %8, %9)")
                       .arg(transId).arg(net).arg(cancel).arg(q(remarks)).arg(sent).arg(q(date)).arg(voucherId)
                       .arg(q(number)).arg(typeId));
    return ok;
}

struct VoucherLine {
    int accountId;
    int drCr;            // 1 debit, 2 credit
    QString amount;
};

inline bool addVoucher(int transId, int typeId, int voucherId, const QString &date, const QString &number,
                       const QString &narration, const QList<VoucherLine> &lines, const QString &amount = QString(),
                       int cancel = 0, int sent = 0)
{
    // With no amount given, the Trans row takes the first line's amount, or "0" when there are no
    // lines.
    bool ok = run(QStringLiteral("Insert Into Trans (TransID, Amount, CancelStatus, CreatedByID, Narration, TallyStatusID1, "
                                 "VoucherDate, VoucherID, VoucherNo, VoucherNoString, VoucherTypeID) "
                                 "Values (%1, %2, %3, 1, %4, %5, %6, %7, %7, %8, %9)")
                      .arg(transId).arg(amount.isEmpty() ? (lines.isEmpty() ? QStringLiteral("0") : lines.first().amount) : amount)
                      .arg(cancel).arg(q(narration)).arg(sent).arg(q(date)).arg(voucherId).arg(q(number)).arg(typeId));
    for (const VoucherLine &l : lines) {
        // A line with drCr 1 puts its amount in DebitAmount and 0 in CreditAmount; any other drCr
        // does the reverse, so {5, 2, "100"} gives debit 0 and credit 100.
        ok = ok && run(QStringLiteral("Insert Into TransDetails (TransID, AccountID, DrCrID, DebitAmount, CreditAmount, "
                                      "VoucherTypeID) Values (%1, %2, %3, %4, %5, %6)")
                           .arg(transId).arg(l.accountId).arg(l.drCr)
                           .arg(l.drCr == 1 ? l.amount : QStringLiteral("0"), l.drCr == 1 ? QStringLiteral("0") : l.amount)
                           .arg(typeId));
    }
    return ok;
}

// Returns the TallyStatusID1 that addInvoice or addVoucher set from sent, so a test can see
// whether a transfer changed the mark.
inline int sentMark(int transId)
{
    return cSQL->GetValue_Long(QStringLiteral("Select TallyStatusID1 From Trans Where TransID=%1").arg(transId));
}

} // namespace tallytest
