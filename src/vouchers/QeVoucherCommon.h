#pragma once
// Small pieces the voucher windows share: date pickers, money read from grid cells, the
// voucher number text and the rule that decides whether a locked voucher may be changed.

#include "platform/Currency.h"

#include <QString>

class QDateEdit;
class QWidget;
class QeFlexGrid;

namespace QeVoucherCommon {

// A date picker with an English month display ("dd/MMM/yyyy" and the like), whatever the
// user's locale, set to today.
QDateEdit *MakeDatePicker(QWidget *parent, const QString &name, const QString &format);

// The money value of a grid cell: its text read as a plain number to four decimals; a text
// that is no number counts 0.
Currency CellMoney(const QeFlexGrid *fg, int row, int col);

// The number as the voucher shows it: the type's short code, "-" and at least four digits
// (PYMNT-0001, JRNL-12345).
QString VoucherNoText(int voucherTypeId, int number);

// A locked voucher opened for a change stays changeable only for an administrator working in
// developer mode; everybody else gets it to view.
bool MayChangeLockedVoucher();

} // namespace QeVoucherCommon
