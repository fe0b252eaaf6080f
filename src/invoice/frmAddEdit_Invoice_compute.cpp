// The invoice window's totals: every line recomputed from its cells, the summary grid, the
// total amount, and the net amount after the invoice discount with its round-off.
#include "invoice/frmAddEdit_Invoice.h"

#include "platform/grid/QeFlexGrid.h"
#include "records/documents/InvoiceCompute.h"

#include <QLabel>
#include <QLineEdit>

using namespace InvoiceCompute;

// Only the entered figures are read: the IGST percent and every amount are outputs, which
// CalculateInvoice writes back into the row.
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

// Reads just the taxable value and the three entered percents; the tax amounts and the line amount
// are outputs of ComputeServiceLine.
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
    InvoiceTotals totals;

    for (int r = 1; r < fp->Rows(); ++r) {
        // Hidden rows and rows with no product (ID 0 or below) are skipped, so they keep their old
        // cells and add nothing to the totals.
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
        totals.Add(in, out);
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
        // Each shown service row gets its computed cells written first, even one that does not
        // count, so it shows its own figures while the totals leave it out.
        if (!out.Counts) { continue; }
        totals.Add(out);
    }

    // The summary is written only when fs has a row for every figure down to sumCess (row 7), so
    // it needs at least 8 rows; the total amount below is set either way.
    if (fs->Rows() > sumCess) {
        fs->setTextMatrix(sumTotalQty, 1, totals.Qty.toPlainText());
        fs->setTextMatrix(sumTotalDisc, 1, MoneyText(totals.Discount));
        fs->setTextMatrix(sumTaxable, 1, MoneyText(totals.Taxable));
        fs->setTextMatrix(sumCGST, 1, MoneyText(totals.CGST));
        fs->setTextMatrix(sumSGST, 1, MoneyText(totals.SGST));
        fs->setTextMatrix(sumIGST, 1, MoneyText(totals.IGST));
        fs->setTextMatrix(sumCess, 1, MoneyText(totals.Cess));
        fitToFigures();
    }
    lbTotalAmt->setText(MoneyText(totals.Amount));
    CalculateNetAmount();
}

void frmAddEdit_Invoice::CalculateNetAmount()
{
    // The total is read back from the label text that CalculateInvoice has just set, so that label
    // must be written before this runs.
    const NetAmountOut out = ComputeNetAmount(ReadAmount(lbTotalAmt->text()), ReadAmount(txtDiscount->text()));
    if (!out.Applies) {
        // No lines worth anything: the net amount and round-off show nothing, as the total does,
        // rather than the figures of lines that are gone. The save refuses such an invoice.
        lbRoundup->clear();
        lbNetAmt->clear();
        return;
    }
    lbRoundup->setText(MoneyText(out.Roundup));
    lbNetAmt->setText(MoneyText(out.Net));
}
