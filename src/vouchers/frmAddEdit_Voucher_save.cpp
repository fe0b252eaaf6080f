// Save and posting of the single-voucher window: the checks, the Trans row, up to three
// TransDetails lines and the EDLogs row, all in one transaction, then the print question.

#include "platform/QeEntryHabits.h"
#include "platform/QeFigure.h"
#include "vouchers/frmAddEdit_Voucher.h"

#include "core/QeGlobals.h"
#include "core/QeRecordset.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/QeDateTyping.h"
#include "platform/VB.h"
#include "records/documents/TransDetails_class.h"
#include "records/documents/Trans_class.h"
#include "vouchers/QeVoucherCommon.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

#include <limits>
#include <set>

using namespace QeVoucherCommon;
using QeControls::DateOf;

namespace {

QString cleaned(const QString &text) { return basQeGlobal::GetCleanText(text, 0, true, false); }

// A stored line's id as its label holds it; 0 (no stored line) for anything that is no 32-bit
// id. Such a line is then foreign to the window, and the edit is refused.
int lineIdText(const QLabel *l) { return vb::ValCur(l->text()).toIntHalfEven().value_or(0); }

} // namespace

void frmAddEdit_Voucher::cmdSave_Click()
{
    // A date still being typed is finished first; the voucher is saved with the date it shows.
    if (QeDateTyping::RefuseUnfinished(this)) { return; }
    // A figure typed out of its box's range is refused before anything is written.
    if (QeEntryHabits::RefuseFigures(this)) { return; }
    // One save at a time: the buttons stay disabled until it has finished.
    if (m_saving) { return; }
    bool ok = false;
    {
        const QScopedValueRollback saving(m_saving, true);
        const basQeGlobal::BusyScope busy(this);
        ok = SaveVoucher();
        if (ok && m_vMode == 1) {
            ClearEntry();
            cbo1->setFocus();
        } else if (!ok) {
            QCoreApplication::processEvents();
        }
    }
    if (ok && m_vMode != 1) { accept(); }
}

bool frmAddEdit_Voucher::ValidateEntry()
{
    if (VoucherNoTag() <= 0) {
        vb::MsgBox(QStringLiteral("Invalid / Missing Voucher No"));
        txtVNo->setFocus();
        return false;
    }
    if (QeFigure::ValueOf(txtAmt2->text()).isZero()) {
        vb::MsgBox(QStringLiteral("Invalid / Missing Amount"));
        txtAmt2->setFocus();
        return false;
    }
    return true;
}

bool frmAddEdit_Voucher::SaveVoucher()
{
    // An edit whose stored voucher did not load whole is never written, whatever buttons show.
    if (m_vMode == 2 && !m_loadedForEdit) {
        vb::MsgBox(QStringLiteral("Unable To Fetch Voucher Detail"), vb::vbOKOnly);
        return false;
    }

    // A new voucher takes the next free number at the moment of saving.
    if (m_vMode == 1) { SetNextVoucherNo(); }

    // The inputs.
    const int acc1 = basDBCombo::GetBoundValue(cbo1);
    const int acc2 = basDBCombo::GetBoundValue(cbo2);
    const int acc3 = basDBCombo::GetBoundValue(cbo3);
    const Currency amt2 = QeFigure::ValueOf(txtAmt2->text());
    const Currency amt3 = QeFigure::ValueOf(txtAmt3->text());
    const QString side1 = sideOf(1), side2 = sideOf(2), side3 = sideOf(3);

    // The checks, in order.
    auto refuse = [](const QString &message, QWidget *focus) {
        vb::MsgBox(message, vb::vbOKOnly);
        focus->setFocus();
        return false;
    };
    if (acc1 <= 0) { return refuse(QStringLiteral("Select Account"), cbo1); }
    if (acc2 <= 0) { return refuse(QStringLiteral("Select Account"), cbo2); }
    if (amt3 > Currency() && acc3 <= 0) { return refuse(QStringLiteral("Select Account"), cbo3); }
    if (amt2 <= Currency()) { return refuse(QStringLiteral("Enter Amount (>0)"), txtAmt2); }
    if (acc1 == acc2) { return refuse(QStringLiteral("Invalid /Duplicate Account Selected"), cbo2); }
    if (acc3 > 0 && (acc3 == acc1 || acc3 == acc2)) {
        return refuse(QStringLiteral("Invalid /Duplicate Account Selected"), cbo3);
    }
    if (!AmountsInRange(amt2, amt3)) { return false; }
    // A new voucher needs a number: none is left past the largest 32-bit one.
    if (m_vMode == 1 && VoucherNoTag() <= 0) { return refuse(QStringLiteral("Invalid / Missing Voucher No"), txtVNo); }

    // Amount, number, year and narration.
    const Currency amount = amt2 + amt3;
    const QDateTime now = vb::Now();
    const QDateTime voucherDate = DateOf(txtVDate);
    const int voucherNo = VoucherNoTag();
    const QString voucherNoString = cleaned(txtVNo->text());
    const QString finYear = basQeGlobal::GetFinYearLabel(voucherDate, true);
    if (m_vTypeID == 2 && txtRemark->text().isEmpty()) {
        txtRemark->setText(QStringLiteral("Being Payment Made Amount Rs ") + amount.toPlainText()
                           + QStringLiteral(" Dated ") + basQeGlobal::FormatDate(voucherDate, false));
    }
    const QString narration = cleaned(txtRemark->text());

    QStringList queries;
    int transID = 0;
    try {
        // The keys: new ones for a new voucher, the stored ones for an edit.
        Trans_class rs;
        int voucherID = 0;
        if (m_vMode == 1) {
            transID = rs.NextAvailableID();
            voucherID = ThisApp::GetNextVoucherID(m_vTypeID);
            if (voucherID <= 0) { return refuse(QStringLiteral("Invalid / Missing Voucher No"), txtVNo); }
        } else if (m_vMode == 2) {
            transID = m_vID;
            if (!rs.GetRec(QStringLiteral("TransID=") + QString::number(transID))) {
                vb::MsgBox(QStringLiteral("Unable To Fetch Voucher Detail"));
                return false;
            }
            rs.QuoteStoredTexts();
            voucherID = rs.VoucherID();
            // Every stored line of the voucher must be one the window holds; a line it does not
            // know would stay behind unchanged beside the new amounts.
            const std::set<int> known = {lineIdText(lbTDtlID1), lineIdText(lbTDtlID2), lineIdText(lbTDtlID3)};
            QeRecordsetPtr stored = cSQL->GetRecordset(QStringLiteral("Select TransDetailID From TransDetails Where TransID=")
                                                       + QString::number(transID));
            if (!stored->IsOpen()) {
                vb::MsgBox(QStringLiteral("Unable To Fetch Voucher Detail"));
                return false;
            }
            bool foreign = false;
            while (!stored->IsEOF()) {
                const std::optional<int> id = Currency::fromVariant(stored->Value(0)).toIntHalfEven();
                if (!id || !known.count(*id)) { foreign = true; }
                stored->MoveNext();
            }
            cSQL->DisconnectRecordset(stored);
            if (foreign) {
                vb::MsgBox(QStringLiteral("Unable To Fetch Voucher Detail"));
                return false;
            }
        } else {
            // A voucher shown to view (a locked one) is never written.
            return false;
        }

        // The Trans row.
        rs.setTransID(transID);
        rs.setVoucherID(voucherID);
        rs.setVoucherTypeID(m_vTypeID);
        rs.setVoucherNo(voucherNo);
        rs.setVoucherNoString(voucherNoString);
        rs.setVoucherDate(voucherDate);
        rs.setFinYear(finYear);
        rs.setNarration(narration);
        rs.setAmount(amount);
        rs.setFirstTrans_AccountID(m_vTypeID == 12 ? acc2 : acc1);
        rs.setCompanyID(1);
        rs.setIsMulti(0);
        rs.setTallyStatusID1(0);
        rs.setTallyStatusID2(0);
        if (m_vMode == 2) {
            rs.setLastAlteredByID(CurUserID);
            rs.setLastAlteredOn(now);
        } else {
            rs.setLastAlteredByID(-1);
            rs.setLastAlteredOn(vb::NoDate());
            rs.setCreatedByID(CurUserID);
            rs.setCreatedOn(now);
            rs.setCancelStatus(0);
            rs.setIsLocked(0);
            rs.setIsHold(0);
            rs.setRef1ID(0);
            rs.setRef2ID(0);
            rs.setRef3ID(0);
        }
        queries << (m_vMode == 1 ? rs.GetInsertQry()
                                 : rs.GetUpdateQry(QStringLiteral("TransID=") + QString::number(transID)));

        // The lines.
        const int nextID = cSQL->GetNextID(QStringLiteral("Select Max(TransDetailID) from TransDetails"));
        // The ids of the series past the largest 32-bit id are none (0): a line that would take
        // one is not inserted.
        auto newID = [nextID](int offset) { return nextID <= std::numeric_limits<int>::max() - offset ? nextID + offset : 0; };
        const QDateTime noDate = vb::NoDate();
        if (!AddTransDetailQry(queries, transID, lineIdText(lbTDtlID1), voucherID, m_vTypeID, 1, acc1, acc2, side1,
                               amt2 + amt3, 0, newID(0), noDate, 0)
            || !AddTransDetailQry(queries, transID, lineIdText(lbTDtlID2), voucherID, m_vTypeID, 1, acc2, acc1, side2,
                                  amt2, 1, newID(1), noDate, 0)
            || !AddTransDetailQry(queries, transID, lineIdText(lbTDtlID3), voucherID, m_vTypeID, 1, acc3, acc1, side3,
                                  amt3, 2, newID(2), noDate, 0)) {
            return false;
        }

        // The log: a new voucher is logged as created; an edit asks for its reason, and
        // without one it is saved with no log row.
        if (m_vMode == 1) {
            basQeGlobal::AddEditDeleteLog(queries, transID, m_vTypeID, 0, QStringLiteral("New Voucher Created"), QString());
        } else {
            basQeGlobal::AddEditDeleteLog(queries, transID, m_vTypeID, 1, QString(), QString());
        }
    } catch (const QeSqlError &e) {
        if (IsDevMode) { vb::MsgBox(e.description()); }
        vb::MsgBox(basQeGlobal::SaveFailureText(QStringLiteral("Can Not Save data"), e));
        return false;
    }

    // One transaction, all or nothing.
    if (!cSQL->Execute_TransactionQueries(queries)) {
        vb::MsgBox(basQeGlobal::SaveFailureText(QStringLiteral("Can Not Save data")));
        return false;
    }

    // The print question.
    if (vb::MsgBox(QStringLiteral("Print Voucher"), vb::vbYesNo) == vb::vbYes) {
        ThisApp::OpenInvoicePrint(transID, m_vTypeID);
    }
    if (IsDevMode) { vb::MsgBox(QString::number(transID)); }
    return true;
}

bool frmAddEdit_Voucher::AmountsInRange(Currency amt2, Currency amt3)
{
    // Row 1 carries the voucher's amount, the sum of the other two rows.
    const struct {
        int row;
        Currency amount;
        QLineEdit *box;
    } rows[] = {{2, amt2, txtAmt2}, {3, amt3, txtAmt3}, {1, amt2 + amt3, txtAmt1}};
    for (const auto &r : rows) {
        const QString past = basQeGlobal::AmountPastLargest(QStringLiteral("Amount In Row ") + QString::number(r.row), r.amount);
        if (past.isEmpty()) { continue; }
        vb::MsgBox(past, vb::vbOKOnly);
        r.box->setFocus();
        return false;
    }
    return true;
}

bool frmAddEdit_Voucher::AddTransDetailQry(QStringList &queries, int TransID, int TransDetailID, int VoucherID,
                                           int VoucherTypeID, int CompanyID, int AccountID, int RevAccID,
                                           const QString &side, Currency amount, int rowIndex, int newTransDetailID,
                                           const QDateTime &ReconcDate, int ReconcByID)
{
    int drCr = 0;
    Currency debit, credit;
    if (side == QLatin1String("Debit")) {
        drCr = 1;
        debit = amount;
    } else if (side == QLatin1String("Credit")) {
        drCr = 2;
        credit = amount;
    } else {
        return true;   // a row without a side yields no line
    }
    const bool stored = TransDetailID > 0;
    const bool hasAccount = AccountID > 0;
    if (rowIndex == 2 && !stored && !hasAccount) { return true; }
    if (!stored && !hasAccount) { return true; }

    TransDetails_class td;
    const QString criteria = QStringLiteral("TransDetailID=") + QString::number(TransDetailID);
    if (stored) {
        // A stored line that cannot be read back (or no longer belongs to this voucher) stops
        // the save: nothing is written.
        if (!td.GetRec(criteria) || td.TransID() != TransID) {
            vb::MsgBox(QStringLiteral("Unable To Fetch Record"));
            return false;
        }
        if (!hasAccount) {
            queries << td.GetDeleteQry(criteria);
            return true;
        }
    }

    // A new line past the last 32-bit id fails the save like the id look-up itself does.
    if (!stored && newTransDetailID <= 0) { throw QeSqlError(6, QStringLiteral("Overflow")); }

    // The cheque strip counts when it is shown (its account is a bank account).
    const bool showsStrip = !frBank[rowIndex]->isHidden();
    td.setTransDetailID(stored ? TransDetailID : newTransDetailID);
    td.setTransID(TransID);
    td.setVoucherID(VoucherID);
    td.setVoucherTypeID(VoucherTypeID);
    td.setDrCrID(drCr);
    td.setAccountID(AccountID);
    td.setRevAccID(RevAccID);
    td.setDebitAmount(debit);
    td.setCreditAmount(credit);
    td.setRemarks(QString());
    td.setCompanyID(CompanyID);
    td.setAmtAdjusted(Currency());
    td.setHideTransaction(0);
    td.setChqNo(showsStrip ? cleaned(txtChqNo[rowIndex]->text()) : QString());
    td.setChqDate(showsStrip ? DateOf(txtChqDt[rowIndex]) : vb::Today());
    td.setBankName(showsStrip ? cleaned(txtBankName[rowIndex]->text()) : QString());
    td.setTDSPerc(Currency());
    td.setReconcByID(ReconcByID);
    td.setReconcDate(ReconcDate);
    queries << (stored ? td.GetUpdateQry(criteria) : td.GetInsertQry());
    return true;
}
