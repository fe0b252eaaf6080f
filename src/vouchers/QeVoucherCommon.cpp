#include "vouchers/QeVoucherCommon.h"

#include "core/QeGlobals.h"
#include "platform/QeFlexGrid.h"
#include "platform/VB.h"
#include "shell/ThisApp.h"

#include <QDateEdit>
#include <QLocale>
#include <QPalette>

namespace QeVoucherCommon {

QDateEdit *MakeDatePicker(QWidget *parent, const QString &name, const QString &format)
{
    auto *e = new QDateEdit(parent);
    e->setObjectName(name);
    e->setLocale(QLocale::c());
    e->setDisplayFormat(format);
    e->setCalendarPopup(true);
    e->setMinimumDate(QDate(1752, 9, 14));
    e->setDate(vb::Today().date());
    return e;
}

QDateTime DateOf(const QDateEdit *picker)
{
    const QDate d = picker->date();
    return vb::MakeDate(d.year(), d.month(), d.day());
}

void SetDate(QDateEdit *picker, const QDateTime &date)
{
    if (date.isValid()) { picker->setDate(date.date()); }
}

Currency CellMoney(const QeFlexGrid *fg, int row, int col)
{
    if (!fg || row < 0 || col < 0 || row >= fg->Rows() || col >= fg->Cols()) { return Currency(); }
    const QString text = fg->TextMatrix(row, col).trimmed();
    if (text.isEmpty()) { return Currency(); }
    if (const auto exact = Currency::parse(text)) { return *exact; }
    return Currency::fromDouble(fg->ValueMatrix(row, col));
}

QString VoucherNoText(int voucherTypeId, int number)
{
    return ThisApp::GetVoucherTypeAbbr(voucherTypeId) + QLatin1Char('-')
           + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

bool MayChangeLockedVoucher() { return IsDevMode && CurUserIsAdmin; }

void PaintBack(QWidget *w, quint32 colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, vb::ToQColor(colour));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

} // namespace QeVoucherCommon
