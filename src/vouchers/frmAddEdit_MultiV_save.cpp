// Save of the journal window: the balance check over the lines that will be written, the Trans
// row and one insert, update or delete per grid row, all in one transaction.

#include "vouchers/frmAddEdit_MultiV.h"

#include "core/QeGlobals.h"
#include "core/QeRecordset.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/QeText.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "records/documents/TransDetails_class.h"
#include "records/documents/Trans_class.h"
#include "vouchers/QeVoucherCommon.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>

#include <vector>

using namespace QeVoucherCommon;
using QeControls::DateOf;

namespace {

// A line's remark: tabs and line breaks dropped, trimmed, cut to the column's 100 characters,
// and only then quoted, so that the cut never splits a doubled apostrophe and the stored
// remark keeps its full 100 characters.
QString lineRemark(QString text)
{
    text.remove(QLatin1Char('\t'));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    text = QeText::LeftWhole(vb::Trim(text), 100);
    return basQeGlobal::GetCleanText(text, 0, true, false);
}

struct GridLine {
    int row = 0;
    int storedID = 0;
    int side = 0;
    int account = 0;
    Currency debit;
    Currency credit;
    QString remark;
    bool hidden = false;
    bool writes = false;    // a line with a side, an account and an amount on a shown row
};

// The amounts of the lines the save writes, and the totals they make (the journal's amount), are
// figures the books keep; otherwise the first past the largest is named, a line's by the row
// number it shows.
bool linesInRange(const std::vector<GridLine> &lines, const QeFlexGrid *fg)
{
    Currency debit, credit;
    for (const GridLine &l : lines) {
        if (!l.writes) { continue; }
        QString row = fg->TextMatrix(l.row, frmAddEdit_MultiV::colSrNo).trimmed();
        if (row.isEmpty()) { row = QString::number(l.row); }
        QString past = basQeGlobal::AmountPastLargest(QStringLiteral("Debit In Row ") + row, l.debit);
        if (past.isEmpty()) { past = basQeGlobal::AmountPastLargest(QStringLiteral("Credit In Row ") + row, l.credit); }
        if (!past.isEmpty()) {
            vb::MsgBox(past);
            return false;
        }
        debit += l.debit;
        credit += l.credit;
    }
    QString past = basQeGlobal::AmountPastLargest(QStringLiteral("Total Debit"), debit);
    if (past.isEmpty()) { past = basQeGlobal::AmountPastLargest(QStringLiteral("Total Credit"), credit); }
    if (!past.isEmpty()) {
        vb::MsgBox(past);
        return false;
    }
    return true;
}

} // namespace

bool frmAddEdit_MultiV::SaveVoucher()
{
    // An edit whose stored journal did not load whole is never written, whatever buttons show.
    if (m_mode == 2 && !m_loadedForEdit) {
        vb::MsgBox(QStringLiteral("Unable To Fetch Voucher Info"));
        return false;
    }

    // The lines the save will write, and the balance over exactly those lines. The totals
    // strip must balance too, as it is what the user sees.
    std::vector<GridLine> lines;
    Currency debitTotal, creditTotal;
    for (int r = 1; r < fg->Rows(); ++r) {
        GridLine l;
        l.row = r;
        // Ids and sides the grid holds as numbers; one that no 32-bit number can be is none.
        l.storedID = vb::ToInt32(fg->ValueMatrix(r, colTDtlID)).value_or(0);
        const int side = vb::ToInt32(fg->ValueMatrix(r, colDrCr)).value_or(0);
        l.side = side == 1 || side == 2 ? side : 0;
        l.account = vb::ToInt32(fg->ValueMatrix(r, colAccID)).value_or(0);
        l.debit = CellMoney(fg, r, colDebit);
        l.credit = CellMoney(fg, r, colCredit);
        l.remark = lineRemark(fg->TextMatrix(r, colRemarks));
        l.hidden = fg->RowHidden(r);
        l.writes = !l.hidden && l.side > 0 && l.account > 0 && (l.debit > Currency() || l.credit > Currency());
        if (l.writes) {
            debitTotal += l.debit;
            creditTotal += l.credit;
        }
        lines.push_back(l);
    }
    if (!linesInRange(lines, fg)) { return false; }
    const Currency shownDebit = vb::ValCur(fs->TextMatrix(0, colDebit));
    const Currency shownCredit = vb::ValCur(fs->TextMatrix(0, colCredit));
    if (shownDebit != shownCredit || shownDebit.isZero() || shownCredit.isZero() || debitTotal != creditTotal
        || debitTotal.isZero() || creditTotal.isZero()) {
        vb::MsgBox(QStringLiteral("Invalid Entry"));
        return false;
    }

    // Year, number, narration and the alteration stamp.
    const QDateTime voucherDate = DateOf(txtDT);
    const QString finYear = basQeGlobal::GetFinYearLabel(voucherDate, true);
    if (m_mode == 1) { ShowNextVoucherNo(); }
    const int number = VoucherNoTag();
    // A new journal needs a number: none is left past the largest 32-bit one.
    if (m_mode == 1 && number <= 0) {
        vb::MsgBox(QStringLiteral("Invalid / Missing Voucher No"));
        return false;
    }
    const QString numberText = txtVNo->text();
    const QString narration = basQeGlobal::GetCleanText(txtNarration->text(), 0, true, false);
    const QDateTime now = vb::Now();

    QStringList queries;
    try {
        // The Trans row: a new key, or the stored row read back.
        Trans_class rs;
        int transID = 0;
        if (m_mode == 1) {
            transID = rs.NextAvailableID();
            rs.setCreatedByID(CurUserID);
            rs.setCreatedOn(now);
            rs.setCancelStatus(0);
            rs.setIsLocked(0);
            rs.setRef1ID(0);
            rs.setRef2ID(0);
            rs.setRef3ID(0);
            rs.setLastAlteredByID(-1);
            rs.setLastAlteredOn(vb::NoDate());
        } else if (m_mode == 2) {
            transID = m_vID;
            if (!rs.GetRec(QStringLiteral("TransID=") + QString::number(transID))) {
                vb::MsgBox(QStringLiteral("Unable To Fetch Voucher Info"));
                return false;
            }
            rs.QuoteStoredTexts();
            rs.setLastAlteredByID(CurUserID);
            rs.setLastAlteredOn(now);
        } else {
            return false;
        }

        // The Trans row's columns.
        rs.setTransID(transID);
        rs.setVoucherTypeID(m_vTypeID);
        rs.setVoucherID(number);
        rs.setVoucherNo(number);
        rs.setVoucherNoString(basQeGlobal::GetCleanText(numberText, 0, true, false));
        rs.setFinYear(finYear);
        rs.setVoucherDate(voucherDate);
        rs.setNarration(narration);
        rs.setAmount(debitTotal);
        rs.setIsMulti(-1);
        // The lists show the voucher under this account: the first line written.
        int firstAccount = 0;
        for (const GridLine &l : lines) {
            if (l.writes) {
                firstAccount = l.account;
                break;
            }
        }
        rs.setFirstTrans_AccountID(firstAccount);
        rs.setCompanyID(1);
        rs.setTallyStatusID1(0);
        rs.setTallyStatusID2(0);
        queries << (m_mode == 1 ? rs.GetInsertQry() : rs.GetUpdateQry(QStringLiteral("TransID=") + QString::number(transID)));

        // One text per grid row that gives one.
        int nextID = 0;
        for (const GridLine &l : lines) {
            const QString criteria = QStringLiteral("TransDetailID=") + QString::number(l.storedID);
            if (l.storedID > 0) {
                // A stored line must still be there, and be this voucher's, before it is changed
                // or removed; otherwise nothing is written.
                TransDetails_class stored;
                if (!stored.GetRec(criteria) || stored.TransID() != transID) {
                    vb::MsgBox(QStringLiteral("Unable To Fetch Record"));
                    return false;
                }
                if (l.hidden || !l.writes) {
                    // Removed, or emptied so that it no longer makes a line.
                    queries << stored.GetDeleteQry(criteria);
                    QCoreApplication::processEvents();
                    continue;
                }
            } else if (!l.writes) {
                continue;
            }
            TransDetails_class td;
            if (l.storedID > 0) {
                td.setTransDetailID(l.storedID);
            } else {
                if (nextID == 0) { nextID = td.NextAvailableID(); }
                td.setTransDetailID(nextID++);
            }
            td.setTransID(transID);
            td.setDrCrID(l.side);
            td.setVoucherTypeID(m_vTypeID);
            td.setAccountID(l.account);
            td.setDebitAmount(l.debit);
            td.setCreditAmount(l.credit);
            td.setRemarks(l.remark);
            td.setCompanyID(1);
            // No cheque and no reconciliation: the program's "no date".
            td.setChqDate(vb::NoDate());
            td.setReconcDate(vb::NoDate());
            queries << (l.storedID > 0 ? td.GetUpdateQry(criteria) : td.GetInsertQry());
            QCoreApplication::processEvents();
        }
    } catch (const QeSqlError &e) {
        if (IsDevMode) { vb::MsgBox(e.description()); }
        vb::MsgBox(basQeGlobal::SaveFailureText(QStringLiteral("Error While Saving Data"), e));
        return false;
    }

    // One transaction, all or nothing.
    if (!cSQL->Execute_TransactionQueries(queries)) {
        vb::MsgBox(basQeGlobal::SaveFailureText(QStringLiteral("Error While Saving Data")));
        return false;
    }
    return true;
}
