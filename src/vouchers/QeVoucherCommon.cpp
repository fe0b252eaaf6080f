/*
 * Free functions with no state of their own, shared by the voucher windows; each reads only its
 * arguments, the voucher type names and two global flags.
 */
#include "vouchers/QeVoucherCommon.h"

#include "core/QeGlobals.h"
#include "lists/ThisApp.h"
#include "platform/QeControls.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"

#include <QDateEdit>

namespace QeVoucherCommon {

QDateEdit *MakeDatePicker(QWidget *parent, const QString &name, const QString &format)
{
    QDateEdit *e = QeControls::MakeDateEdit(parent, name, format);
    e->setMinimumDate(QDate(1752, 9, 14));
    e->setDate(vb::Today().date());
    return e;
}

Currency CellMoney(const QeFlexGrid *fg, int row, int col)
{
    if (!fg || row < 0 || col < 0 || row >= fg->Rows() || col >= fg->Cols()) { return Currency(); }
    const QString text = fg->TextMatrix(row, col).trimmed();
    if (text.isEmpty()) { return Currency(); }
    // Exact text parsing comes first; only a text it rejects falls back to the grid's own numeric
    // value of the cell, which passes through a double.
    if (const auto exact = Currency::parse(text)) { return *exact; }
    return Currency::fromDouble(fg->ValueMatrix(row, col));
}

QString VoucherNoText(int voucherTypeId, int number)
{
    return ThisApp::GetVoucherTypeAbbr(voucherTypeId) + QLatin1Char('-')
           + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

bool MayChangeLockedVoucher() { return IsDevMode && CurUserIsAdmin; }

} // namespace QeVoucherCommon
