// The invoice window's check before a save that the books keep every figure it would store:
// each goods and service line is worked out again from its cells as the totals do, and the first
// line figure, total or net amount past the largest figure the books keep (or past the range of
// money values) is named with that limit. Nothing is saved then.
#include "invoice/frmAddEdit_Invoice.h"

#include "core/basQeGlobal.h"
#include "platform/MsgBox.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "records/documents/InvoiceCompute.h"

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
        const QString past = PastLargest(out, QStringLiteral("In Goods Row ") + QString::number(r));
        if (!past.isEmpty()) { return refuse(past); }
        totals.Add(in, out);
    }

    for (int r = 1; r < fg->Rows(); ++r) {
        if (fg->RowHidden(r)) { continue; }
        const ServiceLineIn in = ServiceLineAt(r);
        const ServiceLineOut out = ComputeServiceLine(in);
        if (!out.Counts) { continue; }
        const QString past = PastLargest(out, QStringLiteral("In Service Row ") + QString::number(r));
        if (!past.isEmpty()) { return refuse(past); }
        totals.Add(out);
    }

    // The totals as stored: a line the books keep may still make a total they do not.
    if (const QString past = PastLargest(totals); !past.isEmpty()) { return refuse(past); }
    const Currency discount = ReadAmount(txtDiscount->text());
    if (const QString past = basQeGlobal::AmountPastLargest(QStringLiteral("Discount"), discount); !past.isEmpty()) {
        return refuse(past);
    }
    // The round-off to whole rupees may carry the largest total one rupee past it.
    const NetAmountOut net = ComputeNetAmount(totals.Amount, discount);
    if (const QString past = net.Applies ? PastLargest(net) : QString(); !past.isEmpty()) { return refuse(past); }

    // The footer's two counts are stored as 32-bit numbers; their three characters can still
    // hold one past that ("9e9").
    if (!vb::ValCur(txtPkgs->text()).toIntHalfEven()) { return refuse(QStringLiteral("No of Pkgs Too Large")); }
    if (!vb::ValCur(txtCreditDays->text()).toIntHalfEven()) { return refuse(QStringLiteral("Credit Days Too Large")); }
    return true;
}
