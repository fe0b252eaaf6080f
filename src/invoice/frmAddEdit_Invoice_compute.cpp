// The invoice window's totals: every line recomputed from its cells, the summary grid, the
// total amount, and the net amount after the invoice discount with its round-off.
#include "invoice/frmAddEdit_Invoice.h"

#include "invoice/InvoiceCompute.h"
#include "platform/QeFlexGrid.h"

#include <QLabel>
#include <QLineEdit>

using namespace InvoiceCompute;

GoodsLineIn frmAddEdit_Invoice::GoodsLineAt(int r) const
{
    GoodsLineIn in;
    in.Qty = cellCur(fp, r, gQty);
    in.Rate = cellCur(fp, r, gRate);
    in.DisPct = cellCur(fp, r, gDisPct);
    in.SGSTPct = cellCur(fp, r, gSGSTPct);
    in.CGSTPct = cellCur(fp, r, gCGSTPct);
    in.CessPct = cellCur(fp, r, gCessPct);
    return in;
}

ServiceLineIn frmAddEdit_Invoice::ServiceLineAt(int r) const
{
    ServiceLineIn in;
    in.Taxable = cellCur(fg, r, sTaxableService);
    in.SGSTPct = cellCur(fg, r, sSGSTPct);
    in.CGSTPct = cellCur(fg, r, sCGSTPct);
    in.CessPct = cellCur(fg, r, sCessPct);
    return in;
}

void frmAddEdit_Invoice::CalculateInvoice()
{
    lbTotalAmt->clear();
    Currency totAmount, totQty, totDisc, totTaxable, totCGST, totSGST, totIGST, totCess;

    for (int r = 1; r < fp->Rows(); ++r) {
        if (fp->RowHidden(r) || cellInt(fp, r, gProdID) <= 0) { continue; }
        const GoodsLineIn in = GoodsLineAt(r);
        const GoodsLineOut out = ComputeGoodsLine(in);
        setCellCur(fp, r, gIGSTPct, out.IGSTPct);
        setCellCur(fp, r, gNetRate, out.NetRate);
        setCellCur(fp, r, gDiscount, out.Discount);
        setCellCur(fp, r, gTaxableAmt, out.Taxable);
        setCellCur(fp, r, gSGST, out.SGST);
        setCellCur(fp, r, gCGST, out.CGST);
        setCellCur(fp, r, gIGST, out.IGST);
        setCellCur(fp, r, gCess, out.Cess);
        setCellCur(fp, r, gAmount, out.Amount);
        totAmount += out.Amount;
        totQty += in.Qty;
        totDisc += out.Discount;
        totTaxable += out.Taxable;
        totCGST += out.CGST;
        totSGST += out.SGST;
        totIGST += out.IGST;
        totCess += out.Cess;
    }

    for (int r = 1; r < fg->Rows(); ++r) {
        if (fg->RowHidden(r)) { continue; }
        const ServiceLineIn in = ServiceLineAt(r);
        const ServiceLineOut out = ComputeServiceLine(in);
        setCellCur(fg, r, sSGST, out.SGST);
        setCellCur(fg, r, sCGST, out.CGST);
        setCellCur(fg, r, sIGST, out.IGST);
        setCellCur(fg, r, sCess, out.Cess);
        setCellCur(fg, r, sAmount, out.Amount);
        if (!out.Counts) { continue; }
        totCGST += out.CGST;
        totSGST += out.SGST;
        totIGST += out.IGST;
        totCess += out.Cess;
        totAmount += out.Amount;
    }

    if (fs->Rows() > sumCess) {
        fs->setTextMatrix(sumTotalQty, 1, totQty.toPlainText());
        fs->setTextMatrix(sumTotalDisc, 1, MoneyText(totDisc));
        fs->setTextMatrix(sumTaxable, 1, MoneyText(totTaxable));
        fs->setTextMatrix(sumCGST, 1, MoneyText(totCGST));
        fs->setTextMatrix(sumSGST, 1, MoneyText(totSGST));
        fs->setTextMatrix(sumIGST, 1, MoneyText(totIGST));
        fs->setTextMatrix(sumCess, 1, MoneyText(totCess));
    }
    lbTotalAmt->setText(MoneyText(totAmount));
    CalculateNetAmount();
}

void frmAddEdit_Invoice::CalculateNetAmount()
{
    const NetAmountOut out = ComputeNetAmount(ReadAmount(lbTotalAmt->text()), ReadAmount(txtDiscount->text()));
    if (!out.Applies) { return; }
    lbRoundup->setText(MoneyText(out.Roundup));
    lbNetAmt->setText(MoneyText(out.Net));
}
