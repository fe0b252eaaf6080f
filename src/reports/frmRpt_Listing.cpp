/*
 * Builds and runs the listing report window. Connect_ListingRpt stores the report kind, resets the
 * grid and date boxes and shows the controls that kind uses, then ShowReport picks what to build.
 * For the stock listing and the four item registers, ShowReport sets a query and FillReportGrid
 * loads it into the grid. The cash book and B2B kinds set no query, so ShowReport hands them to
 * their own builders and skips the fill. The buttons refresh, filter, print, export or close over
 * that one grid, and a double-click on a register line opens its invoice through ThisApp, after a
 * file-wide test probe if one is set.
 */
#include "reports/frmRpt_Listing.h"

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "lists/ThisApp.h"
#include "lists/basQeFlexGrid.h"
#include "lists/clsQeFillDataInGrid.h"
#include "platform/QeControls.h"
#include "platform/QeDateTyping.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "reports/QeStockOverAll.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using QeControls::DateOf;

// Shared by every window of this kind and set through the static SetInvoicePrintProbe; while it is
// empty, the double-click only opens the invoice print.
frmRpt_Listing::InvoicePrintProbe g_printProbe;

// Every command button gets the same fixed 1455 by 615 twip size, converted to pixels.
QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    QPushButton *b = QeControls::MakeButton(parent, QString::fromLatin1(name), text);
    b->setFixedSize(QeControls::px(1455), QeControls::px(615));
    return b;
}

// Date boxes show day-month-year and keep a fixed size, so the grid layout cannot stretch them.
QDateEdit *dateBox(QWidget *parent, const char *name)
{
    QDateEdit *e = QeControls::MakeDateEdit(parent, QString::fromLatin1(name), QStringLiteral("dd-MM-yyyy"));
    QeControls::FixWidth(e, vb::TwipsToPixels(1455));
    e->setFixedHeight(vb::TwipsToPixels(405));
    return e;
}

// The voucher type and heading of an item register kind; false for other kinds.
bool registerOf(int kind, int &voucherType, QString &title)
{
    // Report kinds and voucher types swap in pairs: kind 6 gives voucher type 7 and kind 7 gives
    // 6, likewise 8 and 9. Each title ends in a space so the first date can follow it directly.
    switch (kind) {
    case 6: voucherType = 7; title = QStringLiteral("Sales Register Between "); return true;
    case 7: voucherType = 6; title = QStringLiteral("Purchase Register Between "); return true;
    case 8: voucherType = 9; title = QStringLiteral("Sales Rtn Register Between "); return true;
    case 9: voucherType = 8; title = QStringLiteral("Purchase Rtn Register Between "); return true;
    default: return false;
    }
}

} // namespace

// Controls are made first, then laid out, then wired; the company row and the dates start hidden,
// and the fixed size is set last.
frmRpt_Listing::frmRpt_Listing(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRpt_Listing"));
    setWindowTitle(QStringLiteral("Listing Report"));
    QeControls::FixedDialogFrame(this);
    QFont f(QStringLiteral("Calibri"));
    f.setPointSizeF(9.75);
    setFont(f);
    basQeGlobal::RegisterForm(this);

    lb1 = new QLabel(QStringLiteral("Company"), this);
    lb1->setObjectName(QStringLiteral("lb1"));
    cbo1 = QeControls::MakeChoiceBox(this);
    cbo1->setObjectName(QStringLiteral("cbo1"));
    cbo1->setFixedWidth(vb::TwipsToPixels(2415));
    lb1->setBuddy(cbo1);
    cmdRefresh = button(this, "cmdRefresh", QStringLiteral("&Refresh"));
    cmdFilter = button(this, "cmdFilter", QStringLiteral("&Filter"));
    cmdPrint = button(this, "cmdPrint", QStringLiteral("&Print"));
    cmdExport = button(this, "cmdExport", QStringLiteral("&Export"));
    cmdClose = button(this, "cmdClose", QStringLiteral("&Close"));
    QeWindowActs::SetButtonKind(cmdClose, QeWindowActs::ButtonKind::DropsTyping);
    txtDT1 = dateBox(this, "txtDT1");
    lbDT = new QLabel(QStringLiteral("To"), this);
    lbDT->setObjectName(QStringLiteral("lbDT"));
    lbDT->setAlignment(Qt::AlignCenter);
    lbDT->setFixedWidth(vb::TwipsToPixels(375));
    txtDT2 = dateBox(this, "txtDT2");
    lbHdr = new QLabel(QStringLiteral(" "), this);
    lbHdr->setObjectName(QStringLiteral("lbHdr"));
    QFont hf(QStringLiteral("Calibri"), 12);
    hf.setBold(true);
    lbHdr->setFont(hf);
    lbHdr->setFixedHeight(vb::TwipsToPixels(495));
    fg = new QeFlexGrid(this);
    fg->setObjectName(QStringLiteral("fg"));

    // Top: company and dates on the left, the commands on the right.
    auto *top = new QGridLayout;
    top->setHorizontalSpacing(6);
    top->setVerticalSpacing(4);
    top->addWidget(lb1, 0, 0);
    top->addWidget(cbo1, 0, 1, 1, 2);
    top->addWidget(txtDT1, 1, 0);
    top->addWidget(lbDT, 1, 1);
    top->addWidget(txtDT2, 1, 2);
    // The empty stretching column 3 pushes the command row, placed in column 4 across both rows,
    // to the right edge.
    top->setColumnStretch(3, 1);
    auto *commands = new QHBoxLayout;
    commands->setSpacing(6);
    for (QPushButton *b : {cmdRefresh, cmdFilter, cmdPrint, cmdExport, cmdClose})
        commands->addWidget(b);
    top->addLayout(commands, 0, 4, 2, 1, Qt::AlignTop);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(6);
    outer->addLayout(top);
    outer->addWidget(lbHdr);
    outer->addWidget(fg, 1);

    // Tab runs from the company box through the dates and the commands, ending at the grid.
    QeControls::SetTabOrder({cbo1, txtDT1, txtDT2, cmdRefresh, cmdFilter, cmdPrint, cmdExport, cmdClose, fg});

    // The report is made for the dates the boxes show: a date still being typed is finished first.
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { if (!QeDateTyping::RefuseUnfinished(this)) { cmdRefresh_Click(); } });
    // Only Refresh waits for a finished date; Filter, Print and Export act on the grid as it
    // already stands.
    connect(cmdFilter, &QPushButton::clicked, this, [this] { cmdFilter_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdExport, &QPushButton::clicked, this, [this] { cmdExport_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(fg, &QeFlexGrid::DblClick, this, [this] { fg_DblClick(); });

    // The company row and the dates show only for the kinds that use them.
    lb1->setVisible(false);
    cbo1->setVisible(false);
    showDates(false);

    setFixedSize(vb::TwipsToPixels(15015), vb::TwipsToPixels(9600));
    // Form_Load
    basQeGlobal::CenterForm(this);
}

frmRpt_Listing::~frmRpt_Listing() = default;

void frmRpt_Listing::SetInvoicePrintProbe(InvoicePrintProbe probe) { g_printProbe = std::move(probe); }

void frmRpt_Listing::showDates(bool on)
{
    txtDT1->setVisible(on);
    lbDT->setVisible(on);
    txtDT2->setVisible(on);
}

void frmRpt_Listing::Connect_ListingRpt(int nRptTypeID)
{
    basQeFlexGrid::ResetGrid(fg);
    // Both dates start at today, so a register first shows only today's invoices.
    txtDT1->setDate(vb::Today().date());
    txtDT2->setDate(vb::Today().date());
    lb1->setVisible(false);
    cbo1->setVisible(false);
    // Stored before the switch, so ShowReport and the double-click read the kind from here.
    m_rptTypeID = nRptTypeID;

    QString caption;
    switch (nRptTypeID) {
    case 1:
        caption = QStringLiteral("Stock");
        break;
    case 6: case 7: case 8: case 9:
        caption = QStringLiteral("Register");
        showDates(true);
        break;
    // Kind 21 shares the register caption and the dates, yet ShowReport sends it to the B2B
    // summary instead of a register query.
    case 21:
        caption = QStringLiteral("Register");
        showDates(true);
        break;
    case 11:
        caption = QStringLiteral("Cash Book");
        showDates(true);
        lb1->setVisible(true);
        cbo1->setVisible(true);
        // Fills the company box with the accounts of group 18; the clause is appended to the
        // account query as given.
        ThisApp::FillAccountCombo(cbo1, QStringLiteral(" and AccountGroupID=18"), true);
        break;
    default:
        // A kind the window does not know: it stays as it is, empty.
        return;
    }
    // Reached only for a known kind, so an unknown kind keeps the title "Listing Report" and
    // builds nothing.
    setWindowTitle(caption);
    ShowReport();
}

void frmRpt_Listing::ClearReportGrid() { basQeFlexGrid::ResetGrid(fg); }

void frmRpt_Listing::ShowReport()
{
    ClearReportGrid();
    // Clearing the query makes it the signal below. Only the stock listing and the registers set
    // one, so the cash book and the B2B summary skip the heading and the fill, and a rebuild never
    // reuses a previous query.
    m_reportSQL.clear();
    QString heading;
    int voucherType = 0;
    QString title;
    if (m_rptTypeID == 1) {
        m_reportSQL = QStringLiteral("Select * from qry_Stock_OverAll");
        heading = QStringLiteral("Stock");
    } else if (registerOf(m_rptTypeID, voucherType, title)) {
        // Kept for the double-click, which opens the invoice with this voucher type.
        m_registerVTypeID = voucherType;
        m_reportSQL = GetRegisterSQL(voucherType);
        // Example: kind 6 gives "Sales Register Between ", then the first date, " and ", and the
        // second date, each as FormatDate writes it.
        heading = title + basQeGlobal::FormatDate(DateOf(txtDT1)) + QStringLiteral(" and ")
                  + basQeGlobal::FormatDate(DateOf(txtDT2));
    } else if (m_rptTypeID == 11) {
        ShowCashBook();
    } else if (m_rptTypeID == 21) {
        ShowB2BSummary();
    }
    if (!m_reportSQL.isEmpty()) {
        lbHdr->setText(heading);
        FillReportGrid();
    }
}

// Lists every line of the live (CancelStatus 0) vouchers of the given type whose date falls
// between the two date boxes, with Between taking both ends. The dates are read from the boxes at
// call time, so the same type gives a different query once the dates change.
QString frmRpt_Listing::GetRegisterSQL(int voucherTypeId) const
{
    // Every column is named, as the nested joins would otherwise name some by their table too.
    return QStringLiteral("SELECT Vouchers.VoucherID as [VoucherID],Vouchers.VoucherNoString as [VNo], Format(Vouchers.VoucherDate,'dd-MMM-yyyy.') as [Dated],")
           + QStringLiteral(" Accounts.AccountName as [AccountName], Accounts.GSTNo as [GSTNo], Accounts.PANNo as [PANNo],")
           + QStringLiteral(" Products.ProductCode as [ProductCode], Products.ProductName as [ProductName],VoucherDetails.HSNCode as [HSNCode],")
           + QStringLiteral(" VoucherDetails.Qty_Selected as [Qty],ProdUnits.ProdUnit as [ProdUnit], VoucherDetails.MRP_Selected as [Rate/MRP],")
           + QStringLiteral(" VoucherDetails.ProdDiscRate as [Disc%], VoucherDetails.ProdDiscount as [Disc],")
           + QStringLiteral(" VoucherDetails.SGSTRate as [SGSTRate], VoucherDetails.CGSTRate as [CGSTRate], VoucherDetails.SGST as [SGST],"
                            " VoucherDetails.CGST as [CGST],")
           + QStringLiteral(" VoucherDetails.NetRate_Selected as [NetRate], VoucherDetails.Amount as [Amount]")
           + QStringLiteral(" FROM (Products INNER JOIN (Accounts INNER JOIN (Vouchers INNER JOIN VoucherDetails ON Vouchers.VoucherID = VoucherDetails.VoucherID) "
                            "ON Accounts.AccountID = Vouchers.AccountID) ON Products.ProductID = VoucherDetails.ProductID) "
                            "INNER JOIN ProdUnits ON VoucherDetails.SelectedUnitID = ProdUnits.ProdUnitID")
           + QStringLiteral(" Where Vouchers.CancelStatus=0 and Vouchers.VoucherTypeID=") + QString::number(voucherTypeId)
           + QStringLiteral(" and Vouchers.VoucherDate Between ") + vb::SqlDate(DateOf(txtDT1)) + QStringLiteral(" and ")
           + vb::SqlDate(DateOf(txtDT2));
}

void frmRpt_Listing::FillReportGrid()
{
    clsQeFillDataInGrid fill;
    fill.setAutoSearchSetting(1);
    fill.setColSortSetting(1);
    // A serial-number column is added and the first column stays visible.
    fill.setDontAddSrNoCol(false);
    fill.setHideFirstCol(false);
    fill.setListSelectionStyle(0);
    fill.setUpdateRowColor(true);
    fill.setQry(m_reportSQL);
    // Only the stock listing swaps in QeStockOverAll::Read as its row source; the registers keep
    // just the query set above.
    if (m_rptTypeID == 1) {
        // The stock query's rows, made without looking up each goods line's invoice.
        fill.setRowSource([](const std::function<void(const QeRowReader &)> &row, std::vector<QeField> *fields) {
            return QeStockOverAll::Read(*cSQL, row, fields);
        });
    }
    fill.SetDataInGrid(fg);
    // A register holds a row per invoice line: a line is named by its serial beside its voucher's
    // number and date, the stock by its products.
    basQeFlexGrid::NameRowsBy(fg, m_rptTypeID == 1 ? QStringList{QStringLiteral("ProductName")}
                                                   : QStringList{QStringLiteral("SN"), QStringLiteral("VNo"),
                                                                 QStringLiteral("Dated")});
}

// Builds nothing, so kind 11 shows the company box and the dates over an empty grid.
void frmRpt_Listing::ShowCashBook() {}

// Rebuilds the current kind with the dates now in the boxes.
void frmRpt_Listing::cmdRefresh_Click() { ShowReport(); }

void frmRpt_Listing::cmdFilter_Click() { basQeFlexGrid::FilterGridRows(fg, true); }

void frmRpt_Listing::cmdPrint_Click()
{
    // The heading label's text, followed by a line break, is passed to the grid print.
    basQeFlexGrid::PrintGrid(fg, lbHdr->text() + QStringLiteral("\r\n"), 330, 0, true, 0, 0);
}

void frmRpt_Listing::cmdExport_Click() { basQeFlexGrid::ExportGridToCSV(fg, QString(), true); }

void frmRpt_Listing::cmdClose_Click() { reject(); }

void frmRpt_Listing::fg_DblClick()
{
    int id = 0;
    // Row 0 is the header, so row data is read only from a data row.
    if (fg->Row() > 0) {
        const QVariant data = fg->RowData(fg->Row());
        id = data.isValid() ? vb::ValInt(data.toString()) : 0;
    }
    // When the row has no data, or data that reads as 0, the id falls back to the selected row's
    // value in column 1.
    if (id == 0)
        id = basQeFlexGrid::GetSelectedRowValue(fg, 1, true);
    // Only the item registers open an invoice, using the voucher type stored by the last
    // ShowReport; a zero or negative id opens nothing.
    if (id > 0 && m_rptTypeID >= 6 && m_rptTypeID <= 9) {
        if (g_printProbe)
            g_printProbe(id, m_registerVTypeID);
        ThisApp::OpenInvoicePrint(id, m_registerVTypeID);
    }
}
