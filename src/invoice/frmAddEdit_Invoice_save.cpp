// The invoice window's number and save: the next number of the type and financial year, the
// checks in their order, the values the save derives (inter-state flag, tax split, category,
// party snapshot), and the posting of the header, its lines, the books row and its two lines
// in one transaction.
#include "invoice/frmAddEdit_Invoice.h"

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "platform/MsgBox.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "records/documents/InvoiceCompute.h"
#include "records/documents/TransDetails_class.h"
#include "records/documents/Trans_class.h"
#include "records/documents/VoucherDetails_class.h"
#include "records/documents/Vouchers_class.h"
#include "records/masters/Accounts_class.h"
#include "records/masters/Companies_class.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace InvoiceCompute;

namespace {

QString n(int v) { return QString::number(v); }

// A text from a box, ready for an SQL text: trimmed, apostrophes doubled, tabs and line
// breaks removed, "%" kept; cut to maxLength when one is given.
QString clean(const QString &text, int maxLength = 0)
{
    return basQeGlobal::GetCleanText(text, maxLength, true, false);
}

// The whole number a box or tag holds; 0 for one that no 32-bit number can be (the range check
// refuses such counts before a save, and a number of 0 is refused as missing).
int wholeNumber(const QString &text) { return vb::ValCur(text).toIntHalfEven().value_or(0); }

} // namespace

void frmAddEdit_Invoice::SetNextInvoiceNo()
{
    if (ThisDataMode != 1 && ThisDataMode != 5) { return; }
    const int next = ThisApp::GetNextVoucherNo(PickerDate(txtVDate), ThisVTypeID, 1);
    txtVNo->setProperty("Tag", n(next));
    txtVNo->setText(VoucherNoString(ThisVPrefix, next));
}

int frmAddEdit_Invoice::ServiceRowWithoutHead() const
{
    for (int r = 1; r < fg->Rows(); ++r) {
        if (fg->RowHidden(r)) { continue; }
        if (cellCur(fg, r, sTaxableService) > Currency() && cellInt(fg, r, sServiceHead) <= 0) { return r; }
    }
    return 0;
}

bool frmAddEdit_Invoice::SaveInvoice()
{
    const bool adding = ThisDataMode == 1 || ThisDataMode == 5;
    // Only a new invoice, or one opened for editing that loaded whole and is live, is written:
    // a view, or an edit whose load was refused, never is, whatever buttons show.
    if (!adding && !(ThisDataMode == 2 && m_loadedForEdit)) { return false; }

    // What is stored is what the window shows: a cell still being typed was finished before
    // Save acted (the grid does that for every button and key of its window), and the invoice
    // is worked out again from its cells before the save reads any of them.
    CalculateInvoice();

    // A service row counts in the totals by its taxable value, but is stored only with its
    // service head: such a row would post an amount that no stored line carries.
    if (const int row = ServiceRowWithoutHead()) {
        vb::MsgBox(QStringLiteral("Select Service Head In Service Row ") + n(row));
        fg->setFocus();
        fg->setRow(row);
        fg->setCol(sServiceHead);
        return false;
    }

    // Figures beyond the range of money values are never saved.
    if (!CheckFiguresInRange()) { return false; }

    // An invoice without goods is saved only when the user says so.
    if (cellCur(fs, sumTotalQty, 1) <= Currency()) {
        const int answer = vb::MsgBox(QStringLiteral("Missing Invoice Product Details. Sure To Proceed ?"),
                                      vb::vbYesNo | vb::vbDefaultButton2);
        if (answer != vb::vbYes) {
            fp->setFocus();
            return false;
        }
    }

    // A new invoice takes the number that is free now, not the one shown when it opened.
    SetNextInvoiceNo();

    // The header values the checks below need.
    int isInterstate = basQeGlobal::GetComboItemData(cboInterstate) == 0 ? 0 : -1;
    const int payMode = optPayMode[0]->isChecked() ? 1 : 2;
    const int voucherNo = wholeNumber(txtVNo->property("Tag").toString());
    // A new invoice needs a number: none is left past the largest 32-bit one.
    if (adding && voucherNo <= 0) {
        vb::MsgBox(QStringLiteral("Invalid / Missing Voucher No"));
        return false;
    }
    const QString voucherNoString = clean(txtVNo->text());
    const QDateTime voucherDate = PickerDate(txtVDate);
    const QString finYear = basQeGlobal::GetFinYearLabel(voucherDate, true);

    // A financed sale names its finance company.
    const bool financed = ThisVTypeID == 7 && chkIsFinance->isChecked();
    if (financed && basQeGlobal::GetComboItemData(cboFinComp) < 1) {
        vb::MsgBox(QStringLiteral("Select Finance Through"));
        return false;
    }

    // The party's account: the cash ledger of a cash sale (with the cash party's name), else
    // the party chosen.
    int partyAccount = -1;
    if (payMode == 1) {
        if (clean(txtWCName->text()).isEmpty()) {
            vb::MsgBox(QStringLiteral("Enter Cash Party Name"));
            return false;
        }
        partyAccount = basQeGlobal::GetComboItemData(cboCashLgr);
        if (partyAccount < 1) {
            vb::MsgBox(QStringLiteral("Select Cash Account"));
            return false;
        }
    } else {
        partyAccount = basQeGlobal::GetComboItemData(cboPartyName);
    }

    // Amounts and tax totals as the window shows them.
    const Currency totalAmount = ReadAmount(lbTotalAmt->text());
    const Currency discount = ReadAmount(txtDiscount->text());
    const Currency roundup = ReadAmount(lbRoundup->text());
    const Currency netAmount = ReadAmount(lbNetAmt->text());
    const Currency sumCGSTValue = cellCur(fs, sumCGST, 1);
    const Currency sumSGSTValue = cellCur(fs, sumSGST, 1);
    const Currency totalTaxable = cellCur(fs, sumTaxable, 1);
    const Currency totalCess = cellCur(fs, sumCess, 1);
    const Currency totalTax = sumCGSTValue + sumSGSTValue + totalCess;

    // What the invoice keeps of its party (GSTIN, registration, state) and what decides its
    // category; a registered party's state settles whether the invoice is inter-state.
    CategoryIn cat;
    cat.VoucherTypeID = ThisVTypeID;
    cat.PayModeID = payMode;
    cat.NetAmount = netAmount;
    cat.TotalTax = totalTax;
    QString partyGSTNo;
    int partyRegType = 0, partyState = 0, partyECom = 0;
    if (payMode == 2) {
        Accounts_class acc;
        if (!acc.GetRec(QStringLiteral("AccountID=") + n(partyAccount))) {
            vb::MsgBox(QStringLiteral("Unable To Fetch Acc Info."));
            return false;
        }
        const QString gstNo = acc.GSTNo().trimmed();
        if (!gstNo.isEmpty()) {
            // A stored value copied into new SQL is escaped like any other text.
            partyGSTNo = clean(gstNo);
            partyRegType = acc.RegTypeID();
            partyState = acc.StateID();
            partyECom = acc.IsECom();
            const int companyState = cCompany ? cCompany->StateID() : 0;
            isInterstate = SavedInterstateFlag(true, partyState, companyState, isInterstate);
            cat.PartyHasGSTIN = true;
            cat.PartyIsECom = partyECom != 0;
            cat.PartyRegTypeID = partyRegType;
        }
    }
    // The invoice's category (sales returns and invoices without tax included).
    const int invCat = InvoiceCategory(cat);

    // The tax as CGST and SGST within the state, or as IGST between states.
    Currency totalCGST, totalSGST, totalIGST;
    if (isInterstate == 0) {
        totalCGST = sumCGSTValue;
        totalSGST = sumSGSTValue;
    } else {
        totalIGST = sumCGSTValue + sumSGSTValue;
    }

    // Developer mode shows the category worked out.
    if (IsDevMode) { vb::MsgBox(n(invCat)); }

    // Nothing is saved without a total and a net amount above zero, nor without a party account.
    if (totalAmount <= Currency() || netAmount <= Currency()) {
        vb::MsgBox(QStringLiteral("Invalid Amount"));
        return false;
    }
    if (partyAccount <= 0) {
        vb::MsgBox(QStringLiteral("Invalid Party Account"));
        return false;
    }

    // ---- posting ----
    QStringList queries;
    Vouchers_class v;
    int voucherID = ThisVID;
    try {
        if (adding) {
            voucherID = v.NextAvailableID();
        } else if (!v.GetRec(QStringLiteral("VoucherID=") + n(voucherID))) {
            vb::MsgBox(QStringLiteral("Can Not Extract Voucher Data"));
            return false;
        } else if (v.CancelStatus() != 0) {
            // Cancelled since it was opened: a cancelled invoice is never written over.
            vb::MsgBox(QStringLiteral("Cant Edit, As This is a Cancelled Voucher"));
            return false;
        }
    } catch (const QeSqlError &e) {
        vb::MsgBox(basQeGlobal::SaveFailureText(QStringLiteral("Error While Saving Data"), e));
        return false;
    }
    const QDateTime now = vb::Now();
    const PostingSides sides = GetPostingSides(ThisVTypeID, partyAccount);
    const QString remark = clean(txtRemark->text());

    if (adding) {
        v.setVoucherID(voucherID);
        v.setCancelStatus(0);
        v.setCreatedByID(CurUserID);
        v.setCreatedOn(now);
        v.setExportStatusID(0);
        v.setFinalisedStatusID(0);
    }
    v.setAccountID(partyAccount);
    v.setBiltyDate(PickerDate(txtBiltyDate));
    v.setBiltyNo(clean(txtBiltyNo->text()));
    const bool cash = payMode == 1;
    v.setCashPartyAdd(cash ? clean(txtWCAdd->text()) : QString());
    v.setCashPartyEmail(cash ? clean(txtWCEmail->text()) : QString());
    v.setCashPartyMobile(cash ? clean(txtWCMobile->text()) : QString());
    v.setCashPartyName(cash ? clean(txtWCName->text()) : QString());
    v.setChallanDate(PickerDate(txtChalanDt));
    v.setChallanNo(clean(txtChalanNo->text()));
    v.setCompanyID(1);
    const int consignee = basQeGlobal::GetComboItemData(cboConsignee);
    v.setConsigneeID(!cash && consignee > 0 ? consignee : 0);
    v.setCreditDays(wholeNumber(txtCreditDays->text()));
    v.setDiscount(discount);
    v.setFinThrAccID(financed ? basQeGlobal::GetComboItemData(cboFinComp) : -1);
    v.setFinYear(finYear);
    v.setGodownID(0);
    v.setInvAccID(sides.InvAccID);
    v.setInvCalTypeID(0);
    v.setInvCatID(invCat);
    v.setIsECommerce(partyECom);
    v.setisFinance(financed ? -1 : 0);
    v.setIsInterstate(isInterstate);
    v.setLastAlteredByID(adding ? -1 : CurUserID);
    v.setLastAlteredOn(adding ? vb::NoDate() : now);
    v.setNetAmount(netAmount);
    v.setNPRemarks(clean(txtNPRemarks->text()));
    v.setParty_GSTNo(partyGSTNo);
    v.setParty_RegTypeID(partyRegType);
    v.setParty_StateID(partyState);
    v.setPayModeID(payMode);
    v.setPInvDate(ThisVTypeID == 6 ? PickerDate(txtPInvDate) : vb::NoDate());
    v.setPInvNo(ThisVTypeID == 6 ? clean(txtPInvNo->text()) : QString());
    v.setPkg(wholeNumber(txtPkgs->text()));
    v.setRemarks(remark);
    v.setReviewCalculation(0);
    v.setRoundup(roundup);
    v.setTotal_Cess(totalCess);
    v.setTotal_CGST(totalCGST);
    v.setTotal_IGST(totalIGST);
    v.setTotal_SGST(totalSGST);
    v.setTotal_Tax(totalTax);
    v.setTotal_Taxable(totalTaxable);
    v.setTotalAmount(totalAmount);
    v.setTransID_FinRcpt(0);
    const int transporter = basQeGlobal::GetComboItemData(cboTransporter);
    v.setTransporterID(transporter > 0 ? transporter : -1);
    v.setVehicleno(clean(txtVehNo->text()));
    v.setVoucherDate(voucherDate);
    v.setVoucherNo(voucherNo);
    v.setVoucherNoString(voucherNoString);
    v.setVoucherTypeID(ThisVTypeID);
    v.setWayBillRefDate(PickerDate(txtWBillRefDt));
    v.setWayBillRefNo(clean(txtWBillRefNo->text()));
    if (adding) {
        queries << v.GetInsertQry();
    } else {
        queries << v.GetUpdateQry(QStringLiteral("VoucherID=") + n(voucherID));
        queries << QStringLiteral("Delete From VoucherDetails Where VoucherID=") + n(voucherID);
    }

    // A line's GST from its grid row: the SGST and CGST rates and amounts, IGST as their sums,
    // and the cess.
    struct TaxCols {
        int sgstPct, cgstPct, sgst, cgst, cessPct, cess;
    };
    auto setTaxes = [](VoucherDetails_class &d, const QeFlexGrid *g, int r, const TaxCols &c) {
        const Currency sgstRate = cellCur(g, r, c.sgstPct);
        const Currency cgstRate = cellCur(g, r, c.cgstPct);
        d.setSGSTRate(sgstRate);
        d.setCGSTRate(cgstRate);
        d.setIGSTRate(sgstRate + cgstRate);
        const Currency sgst = cellCur(g, r, c.sgst);
        const Currency cgst = cellCur(g, r, c.cgst);
        d.setSGST(sgst);
        d.setCGST(cgst);
        d.setIGST(sgst + cgst);
        d.setCessRate(cellCur(g, r, c.cessPct));
        d.setCess(cellCur(g, r, c.cess));
    };

    // Goods lines: every row with a product and a quantity, whatever its amount. A line given
    // free (a discount of 100 %) still takes its goods out of the godown and is stored with them.
    for (int r = 1; r < fp->Rows(); ++r) {
        if (fp->RowHidden(r)) { continue; }
        const Currency qty = cellCur(fp, r, gQty);
        const int prodID = cellInt(fp, r, gProdID);
        const Currency amount = cellCur(fp, r, gAmount);
        if (qty.isZero() || prodID <= 0) { continue; }
        VoucherDetails_class d;
        d.setVoucherID(voucherID);
        d.setProductID(prodID);
        d.setDescription(clean(fp->TextMatrix(r, gDescription), 100));
        d.setHSNCode(clean(fp->TextMatrix(r, gHSNCode), 20));
        d.setQty_Selected(qty);
        d.setQty_MasterUnit(cellCur(fp, r, gMQty));
        d.setQty_AltUnit(cellCur(fp, r, gAQty));
        d.setSelectedUnitID(cellInt(fp, r, gSelUnitID));
        d.setMasterUnitID(cellInt(fp, r, gMUnitID));
        d.setAltUnitID(cellInt(fp, r, gAUnitID));
        d.setUnitRelation(cellCur(fp, r, gUR));
        d.setMRP_Selected(cellCur(fp, r, gRate));
        d.setMRP_MasterUnit(Currency());
        d.setMRP_AltUnit(Currency());
        d.setProdDiscRate(cellCur(fp, r, gDisPct));
        d.setProdDiscount(cellCur(fp, r, gDiscount));
        d.setTaxableAmount(cellCur(fp, r, gTaxableAmt));
        setTaxes(d, fp, r, {gSGSTPct, gCGSTPct, gSGST, gCGST, gCessPct, gCess});
        d.setNetRate_Selected(cellCur(fp, r, gNetRate));
        d.setNetRate_MasterUnit(Currency());
        d.setNetRate_AltUnit(Currency());
        d.setAmount(amount);
        d.setIsService(0);
        d.setIsInterstate(0);
        queries << d.GetInsertQry_NoPKey();
    }

    // Service lines.
    for (int r = 1; r < fg->Rows(); ++r) {
        if (fg->RowHidden(r)) { continue; }
        const Currency amount = cellCur(fg, r, sAmount);
        const int prodID = cellInt(fg, r, sServiceHead);
        if (amount.isZero() || prodID == 0) { continue; }
        const Currency taxable = cellCur(fg, r, sTaxableService);
        VoucherDetails_class d;
        d.setVoucherID(voucherID);
        d.setProductID(prodID);
        d.setDescription(clean(fg->TextMatrix(r, sDescription), 100));
        d.setHSNCode(clean(fg->TextMatrix(r, sHSNCode), 20));
        d.setQty_Selected(Currency(1));
        d.setQty_MasterUnit(Currency(1));
        d.setQty_AltUnit(Currency(1));
        d.setSelectedUnitID(0);
        d.setMasterUnitID(0);
        d.setAltUnitID(0);
        d.setUnitRelation(Currency(1));
        d.setMRP_Selected(taxable);
        d.setMRP_MasterUnit(taxable);
        d.setMRP_AltUnit(taxable);
        d.setProdDiscRate(Currency());
        d.setProdDiscount(Currency());
        d.setTaxableAmount(taxable);
        setTaxes(d, fg, r, {sSGSTPct, sCGSTPct, sSGST, sCGST, sCessPct, sCess});
        d.setNetRate_Selected(amount);
        d.setNetRate_MasterUnit(amount);
        d.setNetRate_AltUnit(amount);
        d.setAmount(amount);
        d.setIsService(-1);
        d.setIsInterstate(0);
        queries << d.GetInsertQry_NoPKey();
    }

    // Sides of the posting.
    if (!sides.Valid) { return false; }

    // The books row.
    Trans_class t;
    const QString transCriteria = QStringLiteral(" VoucherTypeID = ") + n(ThisVTypeID) + QStringLiteral(" and VoucherID = ") + n(voucherID);
    int transID = 0;
    try {
        if (adding) {
            transID = t.NextAvailableID();
        } else {
            if (!t.GetRec(transCriteria)) {
                vb::MsgBox(QStringLiteral("Unable To Extract Transaction Data"));
                return false;
            }
            if (t.CancelStatus() != 0) {
                vb::MsgBox(QStringLiteral("Cant Edit, As This is a Cancelled Voucher"));
                return false;
            }
            transID = t.TransID();
        }
    } catch (const QeSqlError &e) {
        vb::MsgBox(basQeGlobal::SaveFailureText(QStringLiteral("Error While Saving Data"), e));
        return false;
    }
    if (adding) {
        t.setTransID(transID);
        t.setCancelStatus(0);
        t.setCreatedByID(CurUserID);
        t.setCreatedOn(now);
        t.setIsHold(0);
        t.setIsLocked(0);
        t.setRef1ID(0);
        t.setRef2ID(0);
        t.setRef3ID(0);
    }
    t.setAmount(netAmount);
    t.setCompanyID(1);
    t.setEffectiveDate(voucherDate);
    t.setFinYear(finYear);
    t.setFirstTrans_AccountID(cash ? 0 : partyAccount);
    t.setInvCalTypeID(0);
    t.setIsMulti(0);
    t.setLastAlteredByID(adding ? -1 : CurUserID);
    t.setLastAlteredOn(adding ? vb::NoDate() : now);
    t.setNarration(remark);
    t.setTallyStatusID1(0);
    t.setTallyStatusID2(0);
    t.setVoucherDate(voucherDate);
    t.setVoucherID(voucherID);
    t.setVoucherNo(voucherNo);
    t.setVoucherNoString(voucherNoString);
    t.setVoucherTypeID(ThisVTypeID);
    if (adding) {
        queries << t.GetInsertQry();
    } else {
        queries << t.GetUpdateQry(transCriteria);
        queries << QStringLiteral("Delete From TransDetails Where TransID=") + n(transID);
    }

    // Its debit and credit lines.
    for (int side = 1; side <= 2; ++side) {
        TransDetails_class td;
        td.setTransDetailID(-1);
        td.setTransID(transID);
        td.setCompanyID(1);
        td.setVoucherID(voucherID);
        td.setVoucherTypeID(ThisVTypeID);
        td.setDrCrID(side);
        td.setAccountID(side == 1 ? sides.DebitAccID : sides.CreditAccID);
        td.setRevAccID(side == 1 ? sides.CreditAccID : sides.DebitAccID);
        td.setDebitAmount(side == 1 ? netAmount : Currency());
        td.setCreditAmount(side == 2 ? netAmount : Currency());
        td.setTDSPerc(Currency());
        td.setRemarks(remark);
        td.setAmtAdjusted(Currency());
        td.setChqNo(QString());
        td.setChqDate(vb::NoDate());
        td.setBankName(QString());
        td.setReconcDate(vb::NoDate());
        td.setReconcByID(0);
        td.setHideTransaction(0);
        queries << td.GetInsertQry_NoPKey();
    }

    if (!cSQL->Execute_TransactionQueries(queries)) {
        vb::MsgBox(basQeGlobal::SaveFailureText(QStringLiteral("Error While Saving Data")));
        return false;
    }

    QCoreApplication::processEvents();
    if (vb::MsgBox(QStringLiteral("Would you like to Print this Voucher ?"), vb::vbYesNo | vb::vbQuestion,
                   QStringLiteral("QE")) == vb::vbYes) {
        ThisApp::OpenInvoicePrint(voucherID, ThisVTypeID);
    }
    return true;
}

bool frmAddEdit_Invoice::CheckGodownStock()
{
    const int godown = basQeGlobal::GetComboItemData(cboGodown);
    if (godown <= 0) {
        vb::MsgBox(QStringLiteral("Select Godown"));
        return false;
    }
    for (int r = 1; r < fp->Rows(); ++r) {
        const Currency qty = cellCur(fp, r, gQty);
        const int prodID = cellInt(fp, r, gProdID);
        if (qty <= Currency() || prodID <= 0) { continue; }
        Currency stock;
        try {
            stock = cSQL->GetValue_Currency(QStringLiteral("Select dbo.GetStock_GodWise(") + n(godown) + QLatin1Char(',')
                                            + n(prodID) + QLatin1Char(')'));
        } catch (const QeSqlError &) {
            // Stock that cannot be read cannot be shown to be enough.
            stock = Currency();
        }
        if (stock < qty) {
            vb::MsgBox(QStringLiteral("Cur Stk Of ") + fp->TextMatrix(r, gProductName) + QStringLiteral(" is ")
                       + stock.toPlainText() + QStringLiteral(". Cant Sale ") + qty.toPlainText() + QStringLiteral(" Units"));
            return false;
        }
    }
    return true;
}
