/*
 * Builds the VAT/CST register window: a date range, four mutually exclusive voucher-kind buttons
 * and a command row above one grid. Choosing a kind or Refresh runs RefreshReport, which maps the
 * checked button to a voucher type and calls showRegister. showRegister lays out the sales or
 * purchase columns and reads the company's uncancelled vouchers in the range. For each voucher it
 * reads the voucher's lines to split assessable value and VAT at the 5 and 14 rates, writes a
 * round-off and total per row, and adds a totals row. The company is read once, when the window is
 * built.
 */
#include "reports/frmRpt_VATCST.h"

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/QeSheetCells.h"
#include "lists/basQeFlexGrid.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/QeDateTyping.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "records/masters/Companies_class.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

using QeControls::px;
using QeControls::TwipsRect;

// Column titles in order. The column indexes used throughout (sales 0..12, purchase 0..15) count
// from the left of these lists.
const char *const SalesHeader = "SrNo|PartyName|Tin No|Bill No|Inv Date|AssValue(5)|AssValue(14)|VAT5%|VAT14%|CST|Freight|RoundOff |Total";
const char *const PurchaseHeader =
    "SrNo|PartyName|Tin No|SuppInvNo|SuppInvDt|Bill No|Inv Date|AssCST|AssVAT5|AssVAT14|CST|VAT5|VAT14|Freight|RoundOff |Total";

QString plain(Currency v) { return v.toPlainText(); }
// Leaves a zero amount blank instead of writing it as a number.
QString plainOrEmpty(Currency v) { return v.isZero() ? QString() : v.toPlainText(); }
// Every date cell ends with a period, matching the "dd/MM/yyyy." pattern the layouts note for
// their date columns.
QString dateText(const QDateTime &d) { return basQeGlobal::FormatDate(d) + QLatin1Char('.'); }

// The row's sum over a range of columns, as the grid's own sum reads the cells.
Currency rowSum(const QeFlexGrid *fg, int row, int col1, int col2)
{
    // Each cell's text is read back as a currency value, so the sum reflects what was written,
    // including blank cells.
    Currency t;
    for (int c = col1; c <= col2; ++c)
        t += vb::ValCur(fg->TextMatrix(row, c));
    return t;
}

// Writes round-off and total: R is T rounded to a whole number, half to even.
void writeRoundOff(QeFlexGrid *fg, int row, int col1, int col2, int roundCol, bool roundOffAlways)
{
    const Currency t = rowSum(fg, row, col1, col2);
    // With half to even, a sum of 100.50 gives R = 100 and round-off -0.50, while 101.50 gives R =
    // 102 and round-off +0.50. The total column is always the column after the round-off column.
    const Currency r = Currency::fromUnits(t.toLongHalfEven());
    // Sales rows pass false, so a zero round-off is left blank; purchase rows pass true, so it is
    // always written.
    fg->setTextMatrix(row, roundCol, roundOffAlways ? plain(r - t) : plainOrEmpty(r - t));
    fg->setTextMatrix(row, roundCol + 1, plain(r));
}

} // namespace

frmRpt_VATCST::frmRpt_VATCST(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRpt_VATCST"));
    setWindowTitle(QStringLiteral("VAT CST"));
    QeControls::FixedDialogFrame(this);
    setFixedSize(px(14655), px(9015));
    move(px(705), px(1365));

    Frame1[1] = new QGroupBox(QStringLiteral("Date Range"), this);
    Frame1[1]->setObjectName(QStringLiteral("Frame1_1"));
    txtDT1 = QeControls::MakeDateEdit(Frame1[1], "txtDT1", QStringLiteral("dd/MMM/yyyy"));
    Label1 = new QLabel(QStringLiteral("To"), Frame1[1]);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtDt2 = QeControls::MakeDateEdit(Frame1[1], "txtDt2", QStringLiteral("dd/MMM/yyyy"));
    QeControls::PlaceRow({txtDT1, Label1, txtDt2}, {TwipsRect(120, 360, 1455, 315), TwipsRect(1560, 360, 255, 375),
                                                    TwipsRect(1800, 360, 1455, 315)});
    {
        // The frame keeps its right edge and reaches further left where its dates need more room.
        QRect frame = TwipsRect(2640, 120, 3375, 855);
        // Worked out, the needed width is txtDt2's right edge plus a 120-twip margin. std::min
        // lets the left edge only move left, never shrink the frame below its twips width.
        frame.setLeft(std::min(frame.left(), frame.right() + 1 - txtDt2->geometry().right() - 1 - px(120)));
        Frame1[1]->setGeometry(frame);
    }

    Frame1[2] = new QGroupBox(QStringLiteral("Voucher Type"), this);
    Frame1[2]->setObjectName(QStringLiteral("Frame1_2"));
    Frame1[2]->setGeometry(TwipsRect(6120, 120, 4095, 855));
    const struct { const char *text; double left, width; } options[] = {
        {"Sales", 120, 735}, {"Purchase", 960, 975}, {"Sales Rtn", 2040, 975}, {"Pur Rtn", 3120, 735},
    };
    for (int i = 0; i < 4; ++i) {
        Option1[i] = QeControls::MakeButton(Frame1[2], QStringLiteral("Option1_%1").arg(i), QString::fromLatin1(options[i].text));
        Option1[i]->setCheckable(true);
        Option1[i]->setAutoExclusive(true);
        Option1[i]->setGeometry(TwipsRect(options[i].left, 360, options[i].width, 375));
        // Clicking any kind button at once rebuilds the register for that kind.
        connect(Option1[i], &QPushButton::clicked, this, [this] { RefreshReport(); });
    }
    // Sales starts checked, but no register is listed until a button is clicked.
    Option1[0]->setChecked(true);

    const struct { const char *text; double left; } commands[] = {
        {"&Close", 13680}, {"&Print", 12720}, {"&Refresh", 10800}, {"&Export", 11760},
    };
    QFont bf(QStringLiteral("Verdana"));
    bf.setPointSizeF(8.25);
    for (int i = 0; i < 4; ++i) {
        cmdDo[i] = QeControls::MakeButton(this, QStringLiteral("cmdDo_%1").arg(i), QString::fromLatin1(commands[i].text));
        cmdDo[i]->setFont(bf);
        cmdDo[i]->setGeometry(TwipsRect(commands[i].left, 480, 960, 495));
        // The index passed is the position in commands, so cmdDo_Click's cases follow the order
        // Close, Print, Refresh, Export.
        connect(cmdDo[i], &QPushButton::clicked, this, [this, i] { cmdDo_Click(i); });
    }
    QeWindowActs::SetButtonKind(cmdDo[0], QeWindowActs::ButtonKind::DropsTyping);   // "&Close"

    fg = new QeFlexGrid(this);
    fg->setObjectName(QStringLiteral("fg"));
    fg->setGeometry(TwipsRect(120, 1080, 14535, 7815));

    // Load: the last thirty days; nothing is listed until a kind or Refresh is chosen.
    txtDT1->setDate(vb::AddDays(vb::Today(), -30).date());
    txtDt2->setDate(vb::Today().date());
    ClearGrid();
    // Read only here. With no current company the id is 0, and every later refresh stops at
    // "Select Company".
    m_companyId = cCompany ? cCompany->CompanyID() : 0;
    basQeGlobal::RegisterForm(this);
}

frmRpt_VATCST::~frmRpt_VATCST() = default;

void frmRpt_VATCST::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        basQeGlobal::CenterForm(this);
    }
}

void frmRpt_VATCST::ClearGrid()
{
    fg->Clear();
    // One row and one column stay, so a new format string can set the columns afresh.
    fg->setRows(1);
    fg->setCols(1);
}

QDateTime frmRpt_VATCST::fromBound() const { return QeControls::DateOf(txtDT1); }

QDateTime frmRpt_VATCST::toBound() const
{
    const QDate d = txtDt2->date();
    // The end bound is 23:59 of the chosen day, so vouchers dated later on that day still fall
    // inside the range.
    return vb::MakeDateTime(d.year(), d.month(), d.day(), 23, 59, 0);
}

// ---- commands ----

void frmRpt_VATCST::RefreshReport()
{
    // The register is made for the dates the boxes show: a date still being typed is finished first.
    if (QeDateTyping::RefuseUnfinished(this)) { return; }
    // The voucher type id for each kind button, by position. Positions 0 and 2 use the sales
    // layout; 1 and 3 use the purchase layout.
    const int vts[] = {7, 6, 9, 8};
    for (int i = 0; i < 4; ++i) {
        // Only the first checked button is used. If none is checked, nothing happens.
        if (!Option1[i]->isChecked())
            continue;
        if (i == 0 || i == 2)
            ShowSalesRegister(vts[i]);
        else
            ShowPurchaseRegister(vts[i]);
        return;
    }
}

void frmRpt_VATCST::cmdDo_Click(int index)
{
    switch (index) {
    case 0: close(); break;
    case 1: basQeFlexGrid::PrintGrid(fg, windowTitle(), 330, 1, true, 0, 0); break;
    case 2: RefreshReport(); break;
    case 3: basQeFlexGrid::ExportGridToCSV(fg, QString(), true); break;
    default: break;
    }
}

// ---- queries ----

QString frmRpt_VATCST::SalesQuery(int companyId, int vt, const QDateTime &from, const QDateTime &to)
{
    return registerQuery(companyId, vt, from, to, false);
}

QString frmRpt_VATCST::PurchaseQuery(int companyId, int vt, const QDateTime &from, const QDateTime &to)
{
    return registerQuery(companyId, vt, from, to, true);
}

// Both registers share one query. Purchase adds only the supplier invoice number and date. Ids are
// written as plain numbers, the date range is inclusive through BETWEEN, and cancelled vouchers
// are left out.
QString frmRpt_VATCST::registerQuery(int companyId, int vt, const QDateTime &from, const QDateTime &to, bool purchase)
{
    return QStringLiteral("SELECT Vouchers.PayModeID,Vouchers.CashPartyName as [WCustomerNAme],Vouchers.VoucherID, Vouchers.CompanyID,")
        + QStringLiteral(" Vouchers.VoucherTypeID, Vouchers.VoucherNo,")
        + (purchase ? QStringLiteral("Vouchers.PInvNo,Vouchers.PInvDate,") : QString())
        + QStringLiteral(" Vouchers.VoucherNoString as [VoucherNoStr], Vouchers.VoucherDate, Accounts.AccountName,")
        + QStringLiteral(" Vouchers.AccountID, Vouchers.TotalAmount, 0 as [Freight], ")
        + QStringLiteral(" 0 as [Packing] , 0 as [OtherCharges], 0 as [VATRate], 0 as [VAT],")
        + QStringLiteral(" 0 as [DiscountRate], Vouchers.Discount, 0 as [CSTRate], 0 as [CST], Vouchers.NetAmount")
        + QStringLiteral(" FROM Vouchers INNER JOIN") + QStringLiteral(" Accounts ON Vouchers.AccountID = Accounts.AccountID")
        + QStringLiteral(" Where (Vouchers.CompanyID=") + QString::number(companyId)
        + QStringLiteral(") and (Vouchers.CancelStatus=0) and (Vouchers.VoucherTypeID=") + QString::number(vt) + QStringLiteral(")")
        + QStringLiteral(" and (VoucherDate between ") + vb::SqlDate(from) + QStringLiteral(" and ") + vb::SqlDate(to)
        + QStringLiteral(")");
}

bool frmRpt_VATCST::readInvoices(const QString &sql, bool purchase, std::vector<Invoice> &out)
{
    // If the recordset cannot be opened, nothing is read and false is returned.
    QeRecordsetPtr rs = cSQL->GetRecordset(sql, true, 3, 3, 3, false);
    if (!rs || !rs->IsOpen())
        return false;
    bool ok = true;
    try {
        while (!rs->IsEOF()) {
            Invoice inv;
            inv.voucherId = vb::ValInt(rs->Text(QStringLiteral("VoucherID")));
            inv.payModeId = vb::ValInt(rs->Text(QStringLiteral("PayModeID")));
            inv.walkInName = rs->Text(QStringLiteral("WCustomerNAme"));
            inv.accountName = rs->Text(QStringLiteral("AccountName"));
            const QString voucherNoText = rs->Text(QStringLiteral("VoucherNo"));
            const std::optional<int> voucherNo = vb::ToInt32(vb::Val(voucherNoText));
            inv.voucherNo = voucherNo.value_or(0);
            inv.voucherNoStr = rs->Text(QStringLiteral("VoucherNoStr"));
            // A stored number past 32 bits is shown as it is stored, never as another number.
            if (!voucherNo && inv.voucherNoStr.isEmpty()) { inv.voucherNoStr = voucherNoText; }
            inv.voucherDate = vb::CDate(rs->Value(QStringLiteral("VoucherDate")));
            if (purchase) {
                inv.pInvNo = rs->Text(QStringLiteral("PInvNo"));
                inv.pInvDate = vb::CDate(rs->Value(QStringLiteral("PInvDate")));
            }
            inv.totalAmount = Currency::fromVariant(rs->Value(QStringLiteral("TotalAmount")));
            inv.freight = Currency::fromVariant(rs->Value(QStringLiteral("Freight")));
            inv.packing = Currency::fromVariant(rs->Value(QStringLiteral("Packing")));
            inv.otherCharges = Currency::fromVariant(rs->Value(QStringLiteral("OtherCharges")));
            inv.cst = Currency::fromVariant(rs->Value(QStringLiteral("CST")));
            out.push_back(inv);
            rs->MoveNext();
        }
    } catch (const QeSqlError &) {
        ok = false;
    }
    cSQL->DisconnectRecordset(rs);
    return ok;
}

std::vector<frmRpt_VATCST::VATLine> frmRpt_VATCST::readLines(int voucherId)
{
    std::vector<VATLine> lines;
    // Invoice lines carry no VAT: their rate and VAT read as 0.
    QeRecordsetPtr rs = cSQL->GetRecordset(QStringLiteral("Select VoucherDetails.*, 0 as [VATRate], 0 as [VAT] from VoucherDetails Where VoucherID=")
                                               + QString::number(voucherId),
                                           true, 3, 3, 3, false);
    if (!rs || !rs->IsOpen())
        return lines;
    try {
        while (!rs->IsEOF()) {
            lines.push_back({Currency::fromVariant(rs->Value(QStringLiteral("VATRate"))),
                             Currency::fromVariant(rs->Value(QStringLiteral("Amount"))),
                             Currency::fromVariant(rs->Value(QStringLiteral("VAT")))});
            rs->MoveNext();
        }
    } catch (const QeSqlError &) {
    }
    cSQL->DisconnectRecordset(rs);
    return lines;
}

// ---- the VAT split ----

frmRpt_VATCST::VATSplit frmRpt_VATCST::SplitVAT(const std::vector<VATLine> &lines)
{
    VATSplit s;
    for (const VATLine &l : lines) {
        // Only lines at exactly 5 or 14 count; lines at any other rate add nothing. Assessable
        // value is the amount less VAT, so a line of 105 with VAT 5 at rate 5 adds 100 to ass5 and
        // 5 to vat5.
        if (l.rate == Currency(5)) {
            s.vat5 += l.vat;
            s.ass5 += l.amount - l.vat;
        } else if (l.rate == Currency(14)) {
            s.vat14 += l.vat;
            s.ass14 += l.amount - l.vat;
        }
    }
    return s;
}

void frmRpt_VATCST::writeSplit(int row, const VATSplit &split, bool sales)
{
    if (sales) {
        // Assessable values are always written, even when zero; VAT is blank when zero. The sales
        // CST column is emptied.
        fg->setTextMatrix(row, 5, plain(split.ass5));
        fg->setTextMatrix(row, 6, plain(split.ass14));
        fg->setTextMatrix(row, 7, plainOrEmpty(split.vat5));
        fg->setTextMatrix(row, 8, plainOrEmpty(split.vat14));
        fg->setTextMatrix(row, 9, QString());
    } else {
        // The purchase split fills the VAT columns only. AssCST in column 7 and CST in column 10
        // are left untouched.
        fg->setTextMatrix(row, 8, plain(split.ass5));
        fg->setTextMatrix(row, 9, plain(split.ass14));
        fg->setTextMatrix(row, 11, plainOrEmpty(split.vat5));
        fg->setTextMatrix(row, 12, plainOrEmpty(split.vat14));
    }
}

void frmRpt_VATCST::FillSalesVATSplit(int voucherId, int row) { writeSplit(row, SplitVAT(readLines(voucherId)), true); }

void frmRpt_VATCST::FillPurchaseVATSplit(int voucherId, int row) { writeSplit(row, SplitVAT(readLines(voucherId)), false); }

// ---- rows ----

QString frmRpt_VATCST::PartyName(const Invoice &inv)
{
    // For pay mode 1, a non-blank walk-in name takes precedence over the account name.
    if (inv.payModeId == 1 && !vb::Trim(inv.walkInName).isEmpty())
        return inv.walkInName;
    return inv.accountName;
}

QString frmRpt_VATCST::BillNo(const Invoice &inv)
{
    // The stored voucher number string is preferred, and the numeric voucher number is used only
    // when the string is empty.
    return inv.voucherNoStr.isEmpty() ? QString::number(inv.voucherNo) : inv.voucherNoStr;
}

void frmRpt_VATCST::WriteSalesRow(int row, const Invoice &inv, const VATSplit &split)
{
    fg->setTextMatrix(row, 1, PartyName(inv));
    fg->setTextMatrix(row, 3, BillNo(inv));
    fg->setTextMatrix(row, 4, dateText(inv.voucherDate));
    writeSplit(row, split, true);
    // Freight, packing and other charges share one column, blank when they total zero. It falls
    // inside the 5..10 sum that gives the sales round-off.
    fg->setTextMatrix(row, 10, plainOrEmpty(inv.freight + inv.packing + inv.otherCharges));
    writeRoundOff(fg, row, 5, 10, 11, false);
}

void frmRpt_VATCST::WritePurchaseRow(int row, const Invoice &inv, const VATSplit &split)
{
    fg->setTextMatrix(row, 1, PartyName(inv));
    // The supplier invoice number and date are written only when the number is not blank.
    if (!vb::Trim(inv.pInvNo).isEmpty()) {
        fg->setTextMatrix(row, 3, inv.pInvNo);
        fg->setTextMatrix(row, 4, dateText(inv.pInvDate));
    }
    fg->setTextMatrix(row, 5, BillNo(inv));
    fg->setTextMatrix(row, 6, dateText(inv.voucherDate));
    // A voucher with CST puts its total amount under AssCST and skips the VAT split entirely;
    // showRegister passes it an empty split without reading its lines.
    if (!inv.cst.isZero()) {
        fg->setTextMatrix(row, 7, plain(inv.totalAmount));
        fg->setTextMatrix(row, 10, plain(inv.cst));
    } else {
        writeSplit(row, split, false);
    }
    fg->setTextMatrix(row, 13, plain(inv.freight + inv.packing + inv.otherCharges));
    // The purchase sum runs over columns 7..13, from AssCST to Freight, with round-off in 14 and
    // total in 15.
    writeRoundOff(fg, row, 7, 13, 14, true);
}

// ---- layouts and registers ----

void frmRpt_VATCST::SetSalesLayout()
{
    fg->setFormatString(QString::fromLatin1(SalesHeader));
    basQeFlexGrid::NameRowsBy(fg, {QStringLiteral("Bill No"), QStringLiteral("Inv Date")});
    for (int c : {5, 7, 8, 9, 10, 11, 12})
        fg->setColFormat(c, QStringLiteral("#.00"));
    // Marks column 4 as a date in the same trailing-period pattern that dateText writes.
    QeSheetCells::NoteColumn(fg, 4, {QeSheetCells::ColumnKind::Date, QStringLiteral("dd/MM/yyyy.")});
}

void frmRpt_VATCST::SetPurchaseLayout()
{
    fg->setFormatString(QString::fromLatin1(PurchaseHeader));
    // Column keys are set from the titles only in this layout. The lookup of "SuppInvNo" in
    // showRegister depends on them.
    basQeFlexGrid::SetColKeysFromHeader(fg);
    basQeFlexGrid::NameRowsBy(fg, {QStringLiteral("Bill No"), QStringLiteral("Inv Date")});
    for (int c : {7, 10, 13, 14, 15})
        fg->setColFormat(c, QStringLiteral("#.00"));
    for (int c : {4, 6})
        QeSheetCells::NoteColumn(fg, c, {QeSheetCells::ColumnKind::Date, QStringLiteral("dd/MM/yyyy.")});
}

void frmRpt_VATCST::ShowSalesRegister(int vt) { showRegister(vt, false); }

void frmRpt_VATCST::ShowPurchaseRegister(int vt) { showRegister(vt, true); }

void frmRpt_VATCST::showRegister(int vt, bool purchase)
{
    // The dates are read before the company check. The grid is cleared only once a company is
    // known, so a refused refresh leaves the previous register on screen.
    const QDateTime from = fromBound();
    const QDateTime to = toBound();
    if (m_companyId <= 0) {
        vb::MsgBox(QStringLiteral("Select Company"));
        return;
    }
    ClearGrid();
    if (purchase)
        SetPurchaseLayout();
    else
        SetSalesLayout();
    std::vector<Invoice> invoices;
    const bool read = readInvoices(registerQuery(m_companyId, vt, from, to, purchase), purchase, invoices);
    // Redraw stays off while rows are added and formatted, and is turned back on before any
    // message box appears.
    QeRedrawOff redrawOff(fg);
    for (const Invoice &inv : invoices) {
        const int r = basQeFlexGrid::AddGridRow(fg, false, false, -1);
        if (purchase)
            WritePurchaseRow(r, inv, inv.cst.isZero() ? SplitVAT(readLines(inv.voucherId)) : VATSplit{});
        else
            WriteSalesRow(r, inv, SplitVAT(readLines(inv.voucherId)));
    }
    const QList<int> textCols = purchase ? QList<int>{0, 1, 2, 6, 5} : QList<int>{0, 1, 3, 4, 2};
    for (int c : textCols)
        fg->setColAlignment(c, QeFlexGrid::flexAlignLeftCenter);
    // Row 0 is the header, so subtotals are added only when at least one voucher row exists.
    if (fg->Rows() > 1) {
        const QList<int> totals = purchase ? QList<int>{7, 10, 13, 14, 15} : QList<int>{5, 6, 7, 8, 9, 10, 11, 12};
        basQeFlexGrid::AddSubtotals(fg, totals, -1, 1, false);
    }
    fg->AutoSize(0, fg->Cols() - 1);
    if (purchase)
        fg->setColAlignment(fg->ColIndex(QStringLiteral("SuppInvNo")), QeFlexGrid::flexAlignLeftTop);
    redrawOff.End();
    // The warning comes after the rows that were read have been shown, so a partial register stays
    // visible behind it.
    if (!read)
        vb::MsgBox(QStringLiteral("The register could not be read from the database."), vb::vbExclamation);
}
