// The invoice window's range check before a save: each goods and service line is worked out
// again from its cells as the totals do, and the first line whose figures, or at which a
// running total, leave the range of money values is named. Nothing is saved then.
#include "invoice/frmAddEdit_Invoice.h"

#include "invoice/InvoiceCompute.h"
#include "platform/MsgBox.h"
#include "platform/QeFlexGrid.h"
#include "platform/VB.h"

#include <QLineEdit>

using namespace InvoiceCompute;

namespace {

bool refuse(const QString &message)
{
    vb::MsgBox(message);
    return false;
}

} // namespace

bool frmAddEdit_Invoice::CheckFiguresInRange()
{
    InvoiceTotals totals;

    for (int r = 1; r < fp->Rows(); ++r) {
        if (fp->RowHidden(r) || cellInt(fp, r, gProdID) <= 0) { continue; }
        const GoodsLineIn in = GoodsLineAt(r);
        const GoodsLineOut out = ComputeGoodsLine(in);
        if (!InRange(out)) {
            return refuse(QStringLiteral("Qty Or Rate Too Large In Goods Row ") + QString::number(r));
        }
        totals.Add(in, out);
        if (!InRange(totals)) {
            return refuse(QStringLiteral("Total Too Large At Goods Row ") + QString::number(r));
        }
    }

    for (int r = 1; r < fg->Rows(); ++r) {
        if (fg->RowHidden(r)) { continue; }
        const ServiceLineIn in = ServiceLineAt(r);
        const ServiceLineOut out = ComputeServiceLine(in);
        if (!out.Counts) { continue; }
        if (!InRange(out)) {
            return refuse(QStringLiteral("Amount Or Rate Too Large In Service Row ") + QString::number(r));
        }
        totals.Add(out);
        if (!InRange(totals)) {
            return refuse(QStringLiteral("Total Too Large At Service Row ") + QString::number(r));
        }
    }

    const Currency discount = ReadAmount(txtDiscount->text());
    if (discount.isOverflow()) { return refuse(QStringLiteral("Discount Too Large")); }
    const NetAmountOut net = ComputeNetAmount(totals.Amount, discount);
    if (net.Applies && !InRange(net)) { return refuse(QStringLiteral("Net Amount Too Large")); }

    // The footer's two counts are stored as 32-bit numbers; their three characters can still
    // hold one past that ("9e9").
    if (!vb::ValCur(txtPkgs->text()).toIntHalfEven()) { return refuse(QStringLiteral("No of Pkgs Too Large")); }
    if (!vb::ValCur(txtCreditDays->text()).toIntHalfEven()) { return refuse(QStringLiteral("Credit Days Too Large")); }
    return true;
}
