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

// What the save reads from the window and works out before it posts: the invoice's number and
// date, its party and pay mode, its amounts and tax totals as the window shows them, what it
// keeps of its party, and the parts of the posting.
struct frmAddEdit_Invoice::SaveValues {
    bool adding = false;
    int isInterstate = 0;
    int payMode = 2;                  // 1 cash, 2 credit
    int voucherNo = 0;
    QString voucherNoString;
    QDateTime voucherDate;
    QString finYear;
    bool financed = false;
    int partyAccount = -1;
    Currency totalAmount, discount, roundup, netAmount;
    Currency sumCGST, sumSGST, totalTaxable, totalCess, totalTax;
    QString partyGSTNo;
    int partyRegType = 0, partyState = 0, partyECom = 0;
    int invCat = 0;
    Currency totalCGST, totalSGST, totalIGST;
    // The posting.
    int voucherID = -1;
    QDateTime now;
    PostingSides sides;
    QString remark;
    bool cash() const { return payMode == 1; }
};

namespace {

// The columns of a line's GST in its grid.
struct TaxCols {
    int sgstPct, cgstPct, sgst, cgst, cessPct, cess;
};

// A line's GST from its grid row (`at` reads a column's figure): the SGST and CGST rates and
// amounts, IGST as their sums, and the cess.
template <class Cell>
void setLineTaxes(VoucherDetails_class &d, const Cell &at, const TaxCols &c)
{
    const Currency sgstRate = at(c.sgstPct);
    const Currency cgstRate = at(c.cgstPct);
    d.setSGSTRate(sgstRate);
    d.setCGSTRate(cgstRate);
    d.setIGSTRate(sgstRate + cgstRate);
    const Currency sgst = at(c.sgst);
    const Currency cgst = at(c.cgst);
    d.setSGST(sgst);
    d.setCGST(cgst);
    d.setIGST(sgst + cgst);
    d.setCessRate(at(c.cessPct));
    d.setCess(at(c.cess));
}

} // namespace

bool frmAddEdit_Invoice::SaveInvoice()
{
    SaveValues s;
    s.adding = ThisDataMode == 1 || ThisDataMode == 5;
    // Only a new invoice, or one opened for editing that loaded whole and is live, is written:
    // a view, or an edit whose load was refused, never is, whatever buttons show.
    if (!s.adding && !(ThisDataMode == 2 && m_loadedForEdit)) { return false; }

    // What is stored is what the window shows: a cell still being typed was finished before
    // Save acted (the grid does that for every button and key of its window), and the invoice
    // is worked out again from its cells before the save reads any of them.
    CalculateInvoice();
    if (!CheckLinesToSave()) { return false; }

    // A new invoice takes the number that is free now, not the one shown when it opened.
    SetNextInvoiceNo();
    if (!ReadSaveHeader(s)) { return false; }
    ReadSaveAmounts(s);
    if (!ReadSaveParty(s)) { return false; }
    // Developer mode shows the category worked out.
    if (IsDevMode) { vb::MsgBox(n(s.invCat)); }
    if (!CheckSaveTotals(s)) { return false; }

    // ---- posting: the header, its lines, the books row and its two lines, in one transaction ----
    QStringList queries;
    Vouchers_class v;
    if (!OpenVoucherToSave(s, v)) { return false; }
    s.now = vb::Now();
    s.sides = GetPostingSides(ThisVTypeID, s.partyAccount);
    s.remark = clean(txtRemark->text());
    SetVoucherParty(v, s);
    SetVoucherPapers(v, s);
    SetVoucherFigures(v, s);
    if (s.adding) {
        queries << v.GetInsertQry();
    } else {
        queries << v.GetUpdateQry(QStringLiteral("VoucherID=") + n(s.voucherID));
        queries << QStringLiteral("Delete From VoucherDetails Where VoucherID=") + n(s.voucherID);
    }
    AddGoodsLines(s, queries);
    AddServiceLines(s, queries);
    // Sides of the posting.
    if (!s.sides.Valid) { return false; }
    if (!AddBooksRow(s, queries)) { return false; }

    if (!cSQL->Execute_TransactionQueries(queries)) {
        vb::MsgBox(basQeGlobal::SaveFailureText(QStringLiteral("Error While Saving Data")));
        return false;
    }

    QCoreApplication::processEvents();
    if (vb::MsgBox(QStringLiteral("Would you like to Print this Voucher ?"), vb::vbYesNo | vb::vbQuestion,
                   QStringLiteral("QE")) == vb::vbYes) {
        ThisApp::OpenInvoicePrint(s.voucherID, ThisVTypeID);
    }
    return true;
}

bool frmAddEdit_Invoice::CheckLinesToSave()
{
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
    return true;
}

bool frmAddEdit_Invoice::ReadSaveHeader(SaveValues &s)
{
    s.isInterstate = basQeGlobal::GetComboItemData(cboInterstate) == 0 ? 0 : -1;
    s.payMode = optPayMode[0]->isChecked() ? 1 : 2;
    s.voucherNo = wholeNumber(txtVNo->property("Tag").toString());
    // A new invoice needs a number: none is left past the largest 32-bit one.
    if (s.adding && s.voucherNo <= 0) {
        vb::MsgBox(QStringLiteral("Invalid / Missing Voucher No"));
        return false;
    }
    s.voucherNoString = clean(txtVNo->text());
    s.voucherDate = PickerDate(txtVDate);
    s.finYear = basQeGlobal::GetFinYearLabel(s.voucherDate, true);

    // A financed sale names its finance company.
    s.financed = ThisVTypeID == 7 && chkIsFinance->isChecked();
    if (s.financed && basQeGlobal::GetComboItemData(cboFinComp) < 1) {
        vb::MsgBox(QStringLiteral("Select Finance Through"));
        return false;
    }

    // The party's account: the cash ledger of a cash sale (with the cash party's name), else
    // the party chosen.
    if (s.cash()) {
        if (clean(txtWCName->text()).isEmpty()) {
            vb::MsgBox(QStringLiteral("Enter Cash Party Name"));
            return false;
        }
        s.partyAccount = basQeGlobal::GetComboItemData(cboCashLgr);
        if (s.partyAccount < 1) {
            vb::MsgBox(QStringLiteral("Select Cash Account"));
            return false;
        }
    } else {
        s.partyAccount = basQeGlobal::GetComboItemData(cboPartyName);
    }
    return true;
}

// Amounts and tax totals as the window shows them.
void frmAddEdit_Invoice::ReadSaveAmounts(SaveValues &s) const
{
    s.totalAmount = ReadAmount(lbTotalAmt->text());
    s.discount = ReadAmount(txtDiscount->text());
    s.roundup = ReadAmount(lbRoundup->text());
    s.netAmount = ReadAmount(lbNetAmt->text());
    s.sumCGST = cellCur(fs, sumCGST, 1);
    s.sumSGST = cellCur(fs, sumSGST, 1);
    s.totalTaxable = cellCur(fs, sumTaxable, 1);
    s.totalCess = cellCur(fs, sumCess, 1);
    s.totalTax = s.sumCGST + s.sumSGST + s.totalCess;
}

bool frmAddEdit_Invoice::ReadSaveParty(SaveValues &s)
{
    // What the invoice keeps of its party (GSTIN, registration, state) and what decides its
    // category; a registered party's state settles whether the invoice is inter-state.
    CategoryIn cat;
    cat.VoucherTypeID = ThisVTypeID;
    cat.PayModeID = s.payMode;
    cat.NetAmount = s.netAmount;
    cat.TotalTax = s.totalTax;
    if (s.payMode == 2) {
        Accounts_class acc;
        if (!acc.GetRec(QStringLiteral("AccountID=") + n(s.partyAccount))) {
            vb::MsgBox(QStringLiteral("Unable To Fetch Acc Info."));
            return false;
        }
        const QString gstNo = acc.GSTNo().trimmed();
        if (!gstNo.isEmpty()) {
            // A stored value copied into new SQL is escaped like any other text.
            s.partyGSTNo = clean(gstNo);
            s.partyRegType = acc.RegTypeID();
            s.partyState = acc.StateID();
            s.partyECom = acc.IsECom();
            const int companyState = cCompany ? cCompany->StateID() : 0;
            s.isInterstate = SavedInterstateFlag(true, s.partyState, companyState, s.isInterstate);
            cat.PartyHasGSTIN = true;
            cat.PartyIsECom = s.partyECom != 0;
            cat.PartyRegTypeID = s.partyRegType;
        }
    }
    // The invoice's category (sales returns and invoices without tax included).
    s.invCat = InvoiceCategory(cat);

    // The tax as CGST and SGST within the state, or as IGST between states.
    if (s.isInterstate == 0) {
        s.totalCGST = s.sumCGST;
        s.totalSGST = s.sumSGST;
    } else {
        s.totalIGST = s.sumCGST + s.sumSGST;
    }
    return true;
}

// Nothing is saved without a total and a net amount above zero, nor without a party account.
bool frmAddEdit_Invoice::CheckSaveTotals(const SaveValues &s) const
{
    if (s.totalAmount <= Currency() || s.netAmount <= Currency()) {
        vb::MsgBox(QStringLiteral("Invalid Amount"));
        return false;
    }
    if (s.partyAccount <= 0) {
        vb::MsgBox(QStringLiteral("Invalid Party Account"));
        return false;
    }
    return true;
}

// The header row to write: a new one's id, or the stored one, which must still be live.
bool frmAddEdit_Invoice::OpenVoucherToSave(SaveValues &s, Vouchers_class &v)
{
    s.voucherID = ThisVID;
    try {
        if (s.adding) {
            s.voucherID = v.NextAvailableID();
        } else if (!v.GetRec(QStringLiteral("VoucherID=") + n(s.voucherID))) {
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
    return true;
}

// The header's identity, dates of making and altering, party and its snapshot, and category.
void frmAddEdit_Invoice::SetVoucherParty(Vouchers_class &v, const SaveValues &s) const
{
    if (s.adding) {
        v.setVoucherID(s.voucherID);
        v.setCancelStatus(0);
        v.setCreatedByID(CurUserID);
        v.setCreatedOn(s.now);
        v.setExportStatusID(0);
        v.setFinalisedStatusID(0);
    }
    v.setLastAlteredByID(s.adding ? -1 : CurUserID);
    v.setLastAlteredOn(s.adding ? vb::NoDate() : s.now);
    v.setCompanyID(1);
    v.setVoucherTypeID(ThisVTypeID);
    v.setVoucherDate(s.voucherDate);
    v.setVoucherNo(s.voucherNo);
    v.setVoucherNoString(s.voucherNoString);
    v.setFinYear(s.finYear);
    v.setAccountID(s.partyAccount);
    v.setPayModeID(s.payMode);
    const bool cash = s.cash();
    v.setCashPartyAdd(cash ? clean(txtWCAdd->text()) : QString());
    v.setCashPartyEmail(cash ? clean(txtWCEmail->text()) : QString());
    v.setCashPartyMobile(cash ? clean(txtWCMobile->text()) : QString());
    v.setCashPartyName(cash ? clean(txtWCName->text()) : QString());
    const int consignee = basQeGlobal::GetComboItemData(cboConsignee);
    v.setConsigneeID(!cash && consignee > 0 ? consignee : 0);
    v.setFinThrAccID(s.financed ? basQeGlobal::GetComboItemData(cboFinComp) : -1);
    v.setisFinance(s.financed ? -1 : 0);
    v.setParty_GSTNo(s.partyGSTNo);
    v.setParty_RegTypeID(s.partyRegType);
    v.setParty_StateID(s.partyState);
    v.setIsECommerce(s.partyECom);
    v.setIsInterstate(s.isInterstate);
    v.setInvAccID(s.sides.InvAccID);
    v.setInvCatID(s.invCat);
}

// The header's papers: challan, supplier's invoice, transport, way bill, remarks, packages.
void frmAddEdit_Invoice::SetVoucherPapers(Vouchers_class &v, const SaveValues &s) const
{
    v.setChallanDate(PickerDate(txtChalanDt));
    v.setChallanNo(clean(txtChalanNo->text()));
    v.setPInvDate(ThisVTypeID == 6 ? PickerDate(txtPInvDate) : vb::NoDate());
    v.setPInvNo(ThisVTypeID == 6 ? clean(txtPInvNo->text()) : QString());
    const int transporter = basQeGlobal::GetComboItemData(cboTransporter);
    v.setTransporterID(transporter > 0 ? transporter : -1);
    v.setVehicleno(clean(txtVehNo->text()));
    v.setBiltyDate(PickerDate(txtBiltyDate));
    v.setBiltyNo(clean(txtBiltyNo->text()));
    v.setWayBillRefDate(PickerDate(txtWBillRefDt));
    v.setWayBillRefNo(clean(txtWBillRefNo->text()));
    v.setGodownID(0);
    v.setRemarks(s.remark);
    v.setNPRemarks(clean(txtNPRemarks->text()));
    v.setPkg(wholeNumber(txtPkgs->text()));
    v.setCreditDays(wholeNumber(txtCreditDays->text()));
}

// The header's figures as the window shows them, and the tax split.
void frmAddEdit_Invoice::SetVoucherFigures(Vouchers_class &v, const SaveValues &s) const
{
    v.setTotalAmount(s.totalAmount);
    v.setDiscount(s.discount);
    v.setRoundup(s.roundup);
    v.setNetAmount(s.netAmount);
    v.setTotal_Taxable(s.totalTaxable);
    v.setTotal_CGST(s.totalCGST);
    v.setTotal_SGST(s.totalSGST);
    v.setTotal_IGST(s.totalIGST);
    v.setTotal_Cess(s.totalCess);
    v.setTotal_Tax(s.totalTax);
    v.setInvCalTypeID(0);
    v.setReviewCalculation(0);
    v.setTransID_FinRcpt(0);
}

// Goods lines: every row with a product and a quantity, whatever its amount. A line given
// free (a discount of 100 %) still takes its goods out of the godown and is stored with them.
void frmAddEdit_Invoice::AddGoodsLines(const SaveValues &s, QStringList &queries) const
{
    for (int r = 1; r < fp->Rows(); ++r) {
        if (fp->RowHidden(r)) { continue; }
        const Currency qty = cellCur(fp, r, gQty);
        const int prodID = cellInt(fp, r, gProdID);
        if (qty.isZero() || prodID <= 0) { continue; }
        VoucherDetails_class d;
        d.setVoucherID(s.voucherID);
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
        setLineTaxes(d, [&](int c) { return cellCur(fp, r, c); }, {gSGSTPct, gCGSTPct, gSGST, gCGST, gCessPct, gCess});
        d.setNetRate_Selected(cellCur(fp, r, gNetRate));
        d.setNetRate_MasterUnit(Currency());
        d.setNetRate_AltUnit(Currency());
        d.setAmount(cellCur(fp, r, gAmount));
        d.setIsService(0);
        d.setIsInterstate(0);
        queries << d.GetInsertQry_NoPKey();
    }
}

// Service lines: every row with an amount and a service head, stored as one unit of it.
void frmAddEdit_Invoice::AddServiceLines(const SaveValues &s, QStringList &queries) const
{
    for (int r = 1; r < fg->Rows(); ++r) {
        if (fg->RowHidden(r)) { continue; }
        const Currency amount = cellCur(fg, r, sAmount);
        const int prodID = cellInt(fg, r, sServiceHead);
        if (amount.isZero() || prodID == 0) { continue; }
        const Currency taxable = cellCur(fg, r, sTaxableService);
        VoucherDetails_class d;
        d.setVoucherID(s.voucherID);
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
        setLineTaxes(d, [&](int c) { return cellCur(fg, r, c); }, {sSGSTPct, sCGSTPct, sSGST, sCGST, sCessPct, sCess});
        d.setNetRate_Selected(amount);
        d.setNetRate_MasterUnit(amount);
        d.setNetRate_AltUnit(amount);
        d.setAmount(amount);
        d.setIsService(-1);
        d.setIsInterstate(0);
        queries << d.GetInsertQry_NoPKey();
    }
}

// The books row: a new one, or the stored one of this invoice, which must still be live;
// then its debit and credit lines.
bool frmAddEdit_Invoice::AddBooksRow(const SaveValues &s, QStringList &queries)
{
    Trans_class t;
    const QString transCriteria = QStringLiteral(" VoucherTypeID = ") + n(ThisVTypeID) + QStringLiteral(" and VoucherID = ") + n(s.voucherID);
    int transID = 0;
    try {
        if (s.adding) {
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
    SetBooksRow(t, s, transID);
    if (s.adding) {
        queries << t.GetInsertQry();
    } else {
        queries << t.GetUpdateQry(transCriteria);
        queries << QStringLiteral("Delete From TransDetails Where TransID=") + n(transID);
    }
    AddBooksLines(s, transID, queries);
    return true;
}

void frmAddEdit_Invoice::SetBooksRow(Trans_class &t, const SaveValues &s, int transID) const
{
    if (s.adding) {
        t.setTransID(transID);
        t.setCancelStatus(0);
        t.setCreatedByID(CurUserID);
        t.setCreatedOn(s.now);
        t.setIsHold(0);
        t.setIsLocked(0);
        t.setRef1ID(0);
        t.setRef2ID(0);
        t.setRef3ID(0);
    }
    t.setAmount(s.netAmount);
    t.setCompanyID(1);
    t.setEffectiveDate(s.voucherDate);
    t.setFinYear(s.finYear);
    t.setFirstTrans_AccountID(s.cash() ? 0 : s.partyAccount);
    t.setInvCalTypeID(0);
    t.setIsMulti(0);
    t.setLastAlteredByID(s.adding ? -1 : CurUserID);
    t.setLastAlteredOn(s.adding ? vb::NoDate() : s.now);
    t.setNarration(s.remark);
    t.setTallyStatusID1(0);
    t.setTallyStatusID2(0);
    t.setVoucherDate(s.voucherDate);
    t.setVoucherID(s.voucherID);
    t.setVoucherNo(s.voucherNo);
    t.setVoucherNoString(s.voucherNoString);
    t.setVoucherTypeID(ThisVTypeID);
}

// The books row's debit line (side 1) and credit line (side 2), each of the net amount.
void frmAddEdit_Invoice::AddBooksLines(const SaveValues &s, int transID, QStringList &queries) const
{
    for (int side = 1; side <= 2; ++side) {
        TransDetails_class td;
        td.setTransDetailID(-1);
        td.setTransID(transID);
        td.setCompanyID(1);
        td.setVoucherID(s.voucherID);
        td.setVoucherTypeID(ThisVTypeID);
        td.setDrCrID(side);
        td.setAccountID(side == 1 ? s.sides.DebitAccID : s.sides.CreditAccID);
        td.setRevAccID(side == 1 ? s.sides.CreditAccID : s.sides.DebitAccID);
        td.setDebitAmount(side == 1 ? s.netAmount : Currency());
        td.setCreditAmount(side == 2 ? s.netAmount : Currency());
        td.setTDSPerc(Currency());
        td.setRemarks(s.remark);
        td.setAmtAdjusted(Currency());
        td.setChqNo(QString());
        td.setChqDate(vb::NoDate());
        td.setBankName(QString());
        td.setReconcDate(vb::NoDate());
        td.setReconcByID(0);
        td.setHideTransaction(0);
        queries << td.GetInsertQry_NoPKey();
    }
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
