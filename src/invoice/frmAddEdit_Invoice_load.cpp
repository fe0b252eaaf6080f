// The invoice window's loading of a saved invoice: the header row into the controls and the
// lines into the goods and service grids.
#include "invoice/frmAddEdit_Invoice.h"

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "lists/basQeFlexGrid.h"
#include "platform/MsgBox.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "records/documents/InvoiceCompute.h"
#include "records/documents/Vouchers_class.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// Turns an id into the decimal text that is appended to filters and queries.
QString n(int v) { return QString::number(v); }

// The inner joins return only lines whose product and selected unit still exist, and ThisVID is
// appended after "VoucherID =".
const QString kLinesQuery = QStringLiteral(
    "SELECT VoucherDetails.VoucherDetailID, VoucherDetails.ProductID, VoucherDetails.Description, VoucherDetails.Qty_Selected, "
    "VoucherDetails.Qty_MasterUnit, VoucherDetails.Qty_AltUnit, VoucherDetails.SelectedUnitID, VoucherDetails.MasterUnitID, "
    "VoucherDetails.AltUnitID, VoucherDetails.UnitRelation, VoucherDetails.Amount, VoucherDetails.ProdDiscRate, "
    "VoucherDetails.ProdDiscount, Products.ProductName, ProdUnits.ProdUnit,  VoucherDetails.MRP_Selected, "
    "VoucherDetails.MRP_MasterUnit, VoucherDetails.MRP_AltUnit, VoucherDetails.HSNCode,VoucherDetails.IsService,"
    "VoucherDetails.CessRate,VoucherDetails.Cess,VoucherDetails.TaxableAmount, VoucherDetails.SGSTRate, "
    "VoucherDetails.CGSTRate, VoucherDetails.IGSTRate, VoucherDetails.SGST, VoucherDetails.CGST, VoucherDetails.IGST, "
    "VoucherDetails.NetRate_Selected, VoucherDetails.NetRate_MasterUnit, VoucherDetails.NetRate_AltUnit FROM Products "
    "INNER JOIN (VoucherDetails INNER JOIN ProdUnits ON VoucherDetails.SelectedUnitID = ProdUnits.ProdUnitID) ON "
    "Products.ProductID = VoucherDetails.ProductID Where VoucherDetails.VoucherID = ");

} // namespace

// Returns false after a message when the voucher is missing, when its lines cannot be read, or
// when a cancelled voucher is opened with ThisDataMode 2; in the last case the window has already
// been filled.
bool frmAddEdit_Invoice::LoadInvoice()
{
    Vouchers_class v;
    if (!v.GetRec(QStringLiteral("vOUCHERtYPEid=") + n(ThisVTypeID) + QStringLiteral(" AND VoucherID=") + n(ThisVID))) {
        vb::MsgBox(QStringLiteral("No Such Voucher Found"));
        return false;
    }

    // A PayModeID of 1 checks the first option and fills the cash-party fields and cash ledger;
    // any other value checks the second option and selects the party.
    const bool cash = v.PayModeID() == 1;
    optPayMode[cash ? 0 : 1]->setChecked(true);
    if (cash) {
        txtWCName->setText(v.CashPartyName());
        txtWCAdd->setText(v.CashPartyAdd());
        txtWCMobile->setText(v.CashPartyMobile());
        txtWCEmail->setText(v.CashPartyEmail());
        basQeGlobal::SelectComboByItemData(cboCashLgr, v.AccountID());
    } else {
        basDBCombo::SelectBoundItem(cboPartyName, v.AccountID());
    }
    basDBCombo::SelectBoundItem(cboConsignee, v.ConsigneeID());
    QCoreApplication::processEvents();
    basQeGlobal::SelectComboByItemData(cboGodown, v.GodownID());
    txtVNo->setText(v.VoucherNoString());
    // The field shows VoucherNoString, while its "Tag" property keeps the numeric VoucherNo.
    txtVNo->setProperty("Tag", n(v.VoucherNo()));
    SetPickerDate(txtVDate, v.VoucherDate());
    lbTotalAmt->setText(InvoiceCompute::MoneyText(v.TotalAmount()));
    lbNetAmt->setText(InvoiceCompute::MoneyText(v.NetAmount()));
    txtDiscount->setText(InvoiceCompute::DiscountText(v.Discount()));
    lbRoundup->setText(v.Roundup().toPlainText());
    txtWBillRefNo->setText(v.WayBillRefNo());
    SetPickerDate(txtWBillRefDt, v.WayBillRefDate());
    // Selected by item data, while ShowTaxColumns reads the combo by index.
    basQeGlobal::SelectComboByItemData(cboInterstate, v.IsInterstate());
    // Finance details are loaded only for type 7, and the party's invoice number and date only for
    // type 6.
    if (ThisVTypeID == 7) {
        chkIsFinance->setChecked(v.isFinance() != 0);
        basQeGlobal::SelectComboByItemData(cboFinComp, v.FinThrAccID());
    }
    if (ThisVTypeID == 6) {
        txtPInvNo->setText(v.PInvNo());
        SetPickerDate(txtPInvDate, v.PInvDate());
    }
    txtRemark->setText(v.Remarks());
    txtNPRemarks->setText(v.NPRemarks());
    txtCreditDays->setText(n(v.CreditDays()));
    basQeGlobal::SelectComboByItemData(cboTransporter, v.TransporterID());
    SetPickerDate(txtBiltyDate, v.BiltyDate());
    txtBiltyNo->setText(v.BiltyNo());
    txtVehNo->setText(v.Vehicleno());
    SetPickerDate(txtChalanDt, v.ChallanDate());
    txtChalanNo->setText(v.ChallanNo());
    txtPkgs->setText(n(v.Pkg()));
    lbCreateBy->setText(ThisApp::GetUserNameByID(v.CreatedByID()));
    // A negative LastAlteredByID shows the creator and the creation time as the last alteration.
    if (v.LastAlteredByID() < 0) {
        lbLastAlter->setText(ThisApp::GetUserNameByID(v.CreatedByID()) + QStringLiteral(" On ")
                             + basQeGlobal::FormatDateTimeText(v.CreatedOn()));
    } else {
        lbLastAlter->setText(ThisApp::GetUserNameByID(v.LastAlteredByID()) + QStringLiteral(" On ")
                             + basQeGlobal::FormatDateTimeText(v.LastAlteredOn()));
    }

    QeRecordsetPtr rs = cSQL->GetRecordset(kLinesQuery + n(ThisVID) + QStringLiteral(" Order By VoucherDetailID "), true, 3);
    if (!rs || !rs->IsOpen()) {
        // The lines cannot be read: the invoice must not be saved over them.
        vb::MsgBox(QStringLiteral("Cant Read Invoice Items"));
        return false;
    }
    // Both grids go back to their header rows, and AddGridRow then returns each new row's index.
    fp->setRows(1);
    fg->setRows(1);
    try {
        auto cur = [&rs](const char *name) { return Currency::fromVariant(rs->Value(QString::fromLatin1(name))); };
        auto plain = [&cur](const char *name) { return cur(name).toPlainText(); };
        auto txt = [&rs](const char *name) { return rs->Text(QString::fromLatin1(name)); };
        while (!rs->IsEOF()) {
            // A nonzero IsService sends the line to the service grid, where Service Head takes the
            // ProductID and Taxable Service takes MRP_Selected, the same field that goods lines
            // show as Rate.
            if (cur("IsService") != Currency()) {
                const int r = basQeFlexGrid::AddGridRow(fg, true, false);
                fg->setTextMatrix(r, sServiceHead, plain("ProductID"));
                fg->setTextMatrix(r, sDescription, txt("Description"));
                fg->setTextMatrix(r, sHSNCode, txt("HSNCode"));
                fg->setTextMatrix(r, sTaxableService, plain("MRP_Selected"));
                fg->setTextMatrix(r, sSGSTPct, plain("SGSTRate"));
                fg->setTextMatrix(r, sCGSTPct, plain("CGSTRate"));
                fg->setTextMatrix(r, sIGSTPct, plain("IGSTRate"));
                fg->setTextMatrix(r, sCessPct, plain("CessRate"));
                fg->setTextMatrix(r, sAmount, plain("Amount"));
                fg->setTextMatrix(r, sSGST, plain("SGST"));
                fg->setTextMatrix(r, sCGST, plain("CGST"));
                fg->setTextMatrix(r, sIGST, plain("IGST"));
                fg->setTextMatrix(r, sCess, plain("Cess"));
            } else {
                const int r = basQeFlexGrid::AddGridRow(fp, true, false);
                fp->setTextMatrix(r, gProductName, txt("ProductName"));
                fp->setTextMatrix(r, gDescription, txt("Description"));
                fp->setTextMatrix(r, gHSNCode, txt("HSNCode"));
                fp->setTextMatrix(r, gQty, plain("Qty_Selected"));
                fp->setTextMatrix(r, gUnit, txt("ProdUnit"));
                fp->setTextMatrix(r, gRate, plain("MRP_Selected"));
                fp->setTextMatrix(r, gDisPct, plain("ProdDiscRate"));
                fp->setTextMatrix(r, gTaxableAmt, plain("TaxableAmount"));
                fp->setTextMatrix(r, gSGSTPct, plain("SGSTRate"));
                fp->setTextMatrix(r, gCGSTPct, plain("CGSTRate"));
                // The goods IGST% and, further down, the IGST amount are recomputed as SGST +
                // CGST, while service lines take the stored IGSTRate and IGST.
                fp->setTextMatrix(r, gIGSTPct, (cur("SGSTRate") + cur("CGSTRate")).toPlainText());
                fp->setTextMatrix(r, gCessPct, plain("CessRate"));
                fp->setTextMatrix(r, gNetRate, plain("NetRate_Selected"));
                fp->setTextMatrix(r, gAmount, plain("Amount"));
                fp->setTextMatrix(r, gDetailID, plain("VoucherDetailID"));
                fp->setTextMatrix(r, gProdID, plain("ProductID"));
                fp->setTextMatrix(r, gMQty, plain("Qty_MasterUnit"));
                fp->setTextMatrix(r, gMUnitID, plain("MasterUnitID"));
                fp->setTextMatrix(r, gAQty, plain("Qty_AltUnit"));
                fp->setTextMatrix(r, gAUnitID, plain("AltUnitID"));
                fp->setTextMatrix(r, gSelUnitID, plain("SelectedUnitID"));
                fp->setTextMatrix(r, gUR, plain("UnitRelation"));
                fp->setTextMatrix(r, gDiscount, plain("ProdDiscount"));
                fp->setTextMatrix(r, gSGST, plain("SGST"));
                fp->setTextMatrix(r, gCGST, plain("CGST"));
                fp->setTextMatrix(r, gIGST, (cur("SGST") + cur("CGST")).toPlainText());
                fp->setTextMatrix(r, gCess, plain("Cess"));
            }
            rs->MoveNext();
        }
    } catch (const QeSqlError &) {
        cSQL->DisconnectRecordset(rs);
        vb::MsgBox(QStringLiteral("Cant Read Invoice Items"));
        return false;
    }
    cSQL->DisconnectRecordset(rs);

    // The cancelled check comes after the lines are loaded, so a cancelled voucher opened with
    // ThisDataMode 2 is shown in full before false is returned.
    if (ThisDataMode == 2 && v.CancelStatus() != 0) {
        vb::MsgBox(QStringLiteral("Cant Edit, As This is a Cancelled Voucher"));
        return false;
    }
    return true;
}
