/*
 * The window to add, edit or view one stock transfer between two godowns: a header with number,
 * date, challan, way bill and transport details, and a grid of product lines that is never edited
 * in its cells, only through the product popup. Connect_StkTransfer has to run before the window
 * is shown: it fills the combos, clears the form, loads a stored transfer outside add mode and
 * decides whether Save stays visible. The voucher number is kept as a whole number in txtVNo's
 * "Tag" property beside its display text, and in add mode both are worked out again from the date
 * on each accepted date, each clear and each save. A save checks the header and the line
 * quantities, then hands one list of queries to the database: the header insert or update, for an
 * edit a delete of all its stored lines, and one insert per line. m_mode and m_editable together
 * decide whether anything may be written.
 */
#include "stock/frmAE_StkTransfer.h"

#include "core/QeGlobals.h"
#include "core/QeRecordset.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "lists/basQeFlexGrid.h"
#include "lists/frmPopup_SelProd.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/QeDateTyping.h"
#include "platform/QeEntryHabits.h"
#include "platform/QeWindowFocus.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "records/stock/StkTransferDetails_class.h"
#include "records/stock/StkTransfer_class.h"
#include "stock/QeStockCommon.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <limits>

namespace {

// Passed to the number lookup, the abbreviation, the product popup and the print call, and stored
// as the header's voucher type.
constexpr int kVoucherType = 52;
// The company used for numbering and written into every saved header.
constexpr int kCompanyID = 1;

using QeControls::BuddyLabel;
using QeControls::DateOf;
using QeControls::MakeButton;
using QeControls::MakeComboBox;
using QeControls::MakeDateEdit;
using QeControls::MakeLineEdit;
using QeControls::PaintBack;
using QeControls::px;
using QeStockCommon::WholeOf;

// Short form used for ids in grid cells, the number tag and the SQL where clauses.
QString n(int v) { return QString::number(v); }


} // namespace

// Only builds the four bands, the focus order, the entry habits and the signal wiring; no data is
// shown until Connect_StkTransfer runs.
frmAE_StkTransfer::frmAE_StkTransfer(QWidget *parent) : QDialog(parent)
{
    using namespace QeEntryHabits;
    setObjectName(QStringLiteral("frmAE_StkTransfer"));
    setWindowTitle(QStringLiteral("Stock Transfer"));
    QFont f(QStringLiteral("Calibri"));
    f.setPointSizeF(9.75);
    setFont(f);
    basQeGlobal::RegisterForm(this);

    // ---- top band: godowns, number and date ----
    picTop = new QFrame(this);
    picTop->setObjectName(QStringLiteral("picTop"));
    PaintBack(picTop, 0xC0C0FF);   // red 255, green 192, blue 192
    cboFromGodown = MakeComboBox(picTop, "cboFromGodown");
    cboToGodown = MakeComboBox(picTop, "cboToGodown");
    txtVNo = MakeLineEdit(picTop, "txtVNo");
    txtVDate = MakeDateEdit(picTop, "txtVDate", QStringLiteral("dd-MM-yyyy"));
    auto *top = new QGridLayout(picTop);
    top->setContentsMargins(px(120), px(120), px(120), px(120));
    top->addWidget(BuddyLabel(picTop, QStringLiteral("From Godown"), cboFromGodown), 0, 0);
    top->addWidget(cboFromGodown, 0, 1);
    top->addWidget(BuddyLabel(picTop, QStringLiteral("To Godown"), cboToGodown), 1, 0);
    top->addWidget(cboToGodown, 1, 1);
    // Column 2 holds no widget and works as a gap: widening the window gives the godown combos
    // three parts of the extra width and the gap one.
    top->setColumnStretch(1, 3);
    top->setColumnStretch(2, 1);
    top->addWidget(BuddyLabel(picTop, QStringLiteral("Voucher No"), txtVNo), 0, 3);
    top->addWidget(txtVNo, 0, 4);
    top->addWidget(BuddyLabel(picTop, QStringLiteral("Date"), txtVDate), 1, 3);
    top->addWidget(txtVDate, 1, 4);

    // ---- second band: challan, way bill and the lines ----
    picLines = new QFrame(this);
    picLines->setObjectName(QStringLiteral("picLines"));
    PaintBack(picLines, 0xC0E0FF);   // red 255, green 224, blue 192
    txtChalanNo = MakeLineEdit(picLines, "txtChalanNo", 50);
    txtWBillRefNo = MakeLineEdit(picLines, "txtWBillRefNo", 25);
    txtWBillRefDt = MakeDateEdit(picLines, "txtWBillRefDt", QStringLiteral("dd/MMM/yyyy"));
    txtWBillRefDt->setMinimumWidth(px(1700));
    fs = new QeFlexGrid(picLines);
    fs->setObjectName(QStringLiteral("fs"));
    fs->setMinimumHeight(px(2400));
    lblGrid = BuddyLabel(picLines, QStringLiteral("List Of Products To Transfer"), fs);
    lblGrid->setObjectName(QStringLiteral("lblGrid"));
    cmdX = MakeButton(picLines, "cmdX", QStringLiteral("x"));
    QeWindowActs::SetButtonKind(cmdX, QeWindowActs::ButtonKind::TakesNothing);
    cmdX->setFixedWidth(px(375));
    auto *lines = new QVBoxLayout(picLines);
    lines->setContentsMargins(px(120), px(120), px(120), px(120));
    auto *challan = new QHBoxLayout;
    challan->addWidget(BuddyLabel(picLines, QStringLiteral("Chalan No"), txtChalanNo));
    challan->addWidget(txtChalanNo, 2);
    challan->addWidget(BuddyLabel(picLines, QStringLiteral("Way Bill Ref"), txtWBillRefNo));
    challan->addWidget(txtWBillRefNo, 2);
    challan->addWidget(BuddyLabel(picLines, QStringLiteral("Way Bill Ref Date"), txtWBillRefDt));
    challan->addWidget(txtWBillRefDt);
    lines->addLayout(challan);
    auto *caption = new QHBoxLayout;
    caption->addWidget(lblGrid, 1);
    caption->addWidget(cmdX);
    lines->addLayout(caption);
    lines->addWidget(fs, 1);

    // ---- third band: transport ----
    picTransport = new QFrame(this);
    picTransport->setObjectName(QStringLiteral("picTransport"));
    PaintBack(picTransport, 0xC0FFC0);   // red 192, green 255, blue 192
    cboTransp = MakeComboBox(picTransport, "cboTransp");
    cmdX_Transp = MakeButton(picTransport, "cmdX_Transp", QStringLiteral("x"));
    QeWindowActs::SetButtonKind(cmdX_Transp, QeWindowActs::ButtonKind::TakesNothing);
    cmdX_Transp->setFixedWidth(px(375));
    txtVehNo = MakeLineEdit(picTransport, "txtVehNo", 50);
    txtPkgs = MakeLineEdit(picTransport, "txtPkgs");
    txtBiltyNo = MakeLineEdit(picTransport, "txtBiltyNo", 50);
    txtCourier = MakeLineEdit(picTransport, "txtCourier", 50);
    txtBiltyDt = MakeDateEdit(picTransport, "txtBiltyDt", QStringLiteral("dd-MM-yyyy"));
    txtNPRmk = MakeLineEdit(picTransport, "txtNPRmk", 200);
    txtRmk = MakeLineEdit(picTransport, "txtRmk", 200);
    auto *tr = new QGridLayout(picTransport);
    tr->setContentsMargins(px(120), px(120), px(120), px(120));
    tr->addWidget(BuddyLabel(picTransport, QStringLiteral("Transport"), cboTransp), 0, 0);
    auto *transp = new QHBoxLayout;
    transp->addWidget(cboTransp, 1);
    transp->addWidget(cmdX_Transp);
    tr->addLayout(transp, 0, 1);
    tr->addWidget(BuddyLabel(picTransport, QStringLiteral("Vehicle No"), txtVehNo), 0, 2);
    tr->addWidget(txtVehNo, 0, 3);
    tr->addWidget(BuddyLabel(picTransport, QStringLiteral("No Of Pkgs (Out)"), txtPkgs), 0, 4);
    tr->addWidget(txtPkgs, 0, 5);
    tr->addWidget(BuddyLabel(picTransport, QStringLiteral("Bilty No"), txtBiltyNo), 1, 0);
    tr->addWidget(txtBiltyNo, 1, 1);
    tr->addWidget(BuddyLabel(picTransport, QStringLiteral("Courier Person"), txtCourier), 1, 2);
    tr->addWidget(txtCourier, 1, 3);
    tr->addWidget(BuddyLabel(picTransport, QStringLiteral("Bilty Date"), txtBiltyDt), 2, 0);
    tr->addWidget(txtBiltyDt, 2, 1);
    tr->addWidget(BuddyLabel(picTransport, QStringLiteral("NP Remark"), txtNPRmk), 2, 2);
    // Both remark boxes span to the last grid column, so they get the width of the whole band.
    tr->addWidget(txtNPRmk, 2, 3, 1, 3);
    tr->addWidget(BuddyLabel(picTransport, QStringLiteral("Remark"), txtRmk), 3, 0);
    tr->addWidget(txtRmk, 3, 1, 1, 5);
    tr->setColumnStretch(1, 2);
    tr->setColumnStretch(3, 2);
    tr->setColumnStretch(5, 1);

    // ---- bottom band: commands ----
    picButtons = new QFrame(this);
    picButtons->setObjectName(QStringLiteral("picButtons"));
    PaintBack(picButtons, 0x000080);   // red 128, green 0, blue 0
    cmdSave = MakeButton(picButtons, "cmdSave", QStringLiteral("&Save"));
    cmdClose = MakeButton(picButtons, "cmdClose", QStringLiteral("&Close"));
    QeWindowActs::SetButtonKind(cmdClose, QeWindowActs::ButtonKind::DropsTyping);
    auto *bottom = new QHBoxLayout(picButtons);
    bottom->setContentsMargins(px(120), px(120), px(120), px(120));
    bottom->addStretch();
    bottom->addWidget(cmdSave);
    bottom->addWidget(cmdClose);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(picTop);
    // The lines band is the only band with a stretch factor, and inside it the grid is (factor 1
    // above), so extra height all goes to the product lines.
    outer->addWidget(picLines, 1);
    outer->addWidget(picTransport);
    outer->addWidget(picButtons);

    // The entry path runs date, godowns, challan, grid, then transport and Save/Close; the number
    // box, the two clear buttons and the way bill fields come only after Close.
    QeControls::SetTabOrder({txtVDate, cboFromGodown, cboToGodown, txtChalanNo, fs, cboTransp, txtBiltyNo, txtBiltyDt,
                             txtRmk, txtVehNo, txtCourier, txtNPRmk, txtPkgs, cmdSave, cmdClose, txtVNo, cmdX_Transp,
                             cmdX, txtWBillRefNo, txtWBillRefDt});
    // The first of the focus order that can take the focus: the date in add mode, where it is
    // editable, the source godown otherwise.
    QeWindowFocus::StartIn(this, txtVDate);

    // ---- entry habits ----
    for (QWidget *w : {static_cast<QWidget *>(txtVNo), static_cast<QWidget *>(txtBiltyNo),
                       static_cast<QWidget *>(txtVehNo), static_cast<QWidget *>(txtCourier),
                       static_cast<QWidget *>(txtNPRmk), static_cast<QWidget *>(txtRmk),
                       static_cast<QWidget *>(cboFromGodown), static_cast<QWidget *>(cboToGodown),
                       static_cast<QWidget *>(cboTransp)}) {
        Apply(w, EnterMovesOn | FocusColour);
    }
    // The count of packages takes the same habits as the boxes above plus Digits; the two dates
    // get only EnterMovesOn.
    Apply(txtPkgs, EnterMovesOn | FocusColour | Digits);
    Apply(txtVDate, EnterMovesOn);
    Apply(txtBiltyDt, EnterMovesOn);

    // ---- events ----
    // Renumbering follows a date left whole; an unfinished one is the date box's to refuse.
    connect(QeDateTyping::NotifierOf(txtVDate), &QeDateTyping::Notifier::Accepted, this,
            [this] { SetNextStkTransferNo(); });
    // The grid's focus marker is drawn only while the grid has the focus.
    connect(fs, &QeFlexGrid::GotFocus, this, &frmAE_StkTransfer::fs_GotFocus);
    connect(fs, &QeFlexGrid::LostFocus, this, &frmAE_StkTransfer::fs_LostFocus);
    connect(fs, &QeFlexGrid::DblClick, this, [this] {
        // Row 0 is the fixed header, so a double-click there opens no popup.
        if (fs->Row() >= 1) { EditStkTransferLine(); }
    });
    // Only the key code is passed on; fs_KeyDown may set it to 0 to keep Enter from the grid.
    connect(fs, &QeFlexGrid::KeyDown, this, [this](int *keyCode, int) { fs_KeyDown(keyCode); });
    connect(cmdX, &QPushButton::clicked, this, &frmAE_StkTransfer::cmdX_Click);
    // Leaves the transporter combo with no current item, which is what a save then reads.
    connect(cmdX_Transp, &QPushButton::clicked, this, [this] { cboTransp->setCurrentIndex(-1); });
    connect(cmdSave, &QPushButton::clicked, this, &frmAE_StkTransfer::cmdSave_Click);
    // Close only rejects the dialog; nothing on screen is written.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    resize(px(10965), px(7920));
    // Load
    basQeGlobal::CenterForm(this);
}

frmAE_StkTransfer::~frmAE_StkTransfer()
{
    // Focus moves while the children go; the number is not looked up then.
    QeControls::DetachControls(this);
}

// The voucher number as a whole number, read from the "Tag" property rather than the display text,
// which carries the abbreviation and padding; LoadStkTransfer and SetNextStkTransferNo keep the
// tag in step with the text.
int frmAE_StkTransfer::VNoTag() const { return WholeOf(txtVNo->property("Tag").toString()); }

// ---- opening ------------------------------------------------------------------------------------

void frmAE_StkTransfer::Connect_StkTransfer(int nID, int nMode)
{
    m_dataID = nID;
    m_mode = nMode;
    // Starts true on each call; only LoadStkTransfer lowers it.
    m_editable = true;
    const QDate today = vb::Today().date();
    // The numbering just below uses this date, and ClearStkTransferForm does not reset either
    // date, so both stay at today.
    txtVDate->setDate(today);
    txtBiltyDt->setDate(today);
    ThisApp::FillTransporterCombo(cboTransp, QString(), false, -1);
    QCoreApplication::processEvents();
    FillGodownCombos();
    SetNextStkTransferNo();
    if (IsDevMode) { setWindowTitle(n(m_dataID)); }
    // Clearing sets every combo, the transporter included, back to no selection, and in add mode
    // numbers the transfer again.
    ClearStkTransferForm();
    cmdSave->setVisible(m_mode != 3);
    // Edit and view both load the stored transfer over the cleared form.
    if (m_mode != 1) { LoadStkTransfer(); }
    // Only a new transfer has its date typed; a stored one keeps its date and, since numbering
    // returns early outside add mode, its number.
    txtVDate->setEnabled(m_mode == 1);
    // Leaves an empty row to enter the next line in, in add and edit mode.
    if (m_mode != 3) { basQeFlexGrid::AddGridRow(fs, true, false); }
    // An edit of a transfer that was not found, was already received, or has execution status 2 or
    // more loses its Save button; SaveStkTransfer refuses it as well.
    if (m_mode == 2 && !m_editable) { cmdSave->setVisible(false); }
}

void frmAE_StkTransfer::FillGodownCombos()
{
    // Both combos get the same list, so the same godown can be picked twice; SaveStkTransfer
    // refuses that.
    ThisApp::FillGodownCombo(cboFromGodown, QString(), false, -1);
    ThisApp::FillGodownCombo(cboToGodown, QString(), false, -1);
}

void frmAE_StkTransfer::SetNextStkTransferNo()
{
    // Edit and view keep the number read by LoadStkTransfer.
    if (m_mode != 1) { return; }
    const int number = ThisApp::GetNextVoucherNo(DateOf(txtVDate), kVoucherType, kCompanyID);
    txtVNo->setProperty("Tag", n(number));
    // Example: number 7 shows as the abbreviation, a dash and 0007; 12345 shows in full, since a
    // field width of 4 pads but never cuts.
    txtVNo->setText(ThisApp::GetVoucherTypeAbbr(kVoucherType) + QLatin1Char('-')
                    + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0')));
}

void frmAE_StkTransfer::ClearStkTransferForm()
{
    cboTransp->setCurrentIndex(-1);
    for (QLineEdit *t : {txtBiltyNo, txtRmk, txtNPRmk, txtCourier, txtVehNo, txtWBillRefNo}) { t->clear(); }
    txtWBillRefDt->setDate(vb::Today().date());
    cboFromGodown->setCurrentIndex(-1);
    // In add mode the number is filled in again by the call below; in edit and view it stays empty
    // until LoadStkTransfer sets it.
    txtVNo->clear();
    cboToGodown->setCurrentIndex(-1);
    txtPkgs->clear();
    txtChalanNo->clear();
    SetNextStkTransferNo();

    basQeFlexGrid::ResetGrid(fs);
    // Row 0 is the header and column 0 the SrNo column, so line rows start at 1, which every loop
    // over the grid relies on.
    fs->setFixedRows(1);
    fs->setFixedCols(1);
    fs->setFormatString(QStringLiteral("SrNo|Product Name|Qty|Unit|Desc|DetailID|ProdID|MQty|MUnitID|AQty|AUnitID|SelUnitID|UR"));
    // The columns from colDetailID through colUR hold the ids, unit quantities and unit relation
    // the save needs; they are shown only in dev mode.
    for (int c = colDetailID; c <= colUR; ++c) { fs->setColHidden(c, !IsDevMode); }
    fs->setColWidth(colSrNo, 600);
    fs->setColWidth(colProd, 4000);
    fs->setColWidth(colQty, 1000);
    fs->setColWidth(colUnit, 1000);
    fs->setColWidth(colDesc, 2000);
    // The numbers, ids and quantities are figures, shown whole.
    for (int c : {int(colSrNo), int(colDetailID), int(colProdID), int(colMUnitID), int(colAUnitID), int(colSelUnitID)}) {
        fs->setColDataType(c, QeFlexGrid::flexDTLong);
    }
    for (int c : {int(colQty), int(colMQty), int(colAQty), int(colUR)}) { fs->setColDataType(c, QeFlexGrid::flexDTCurrency); }
    // Cells are never edited in place; a line changes only through EditStkTransferLine.
    fs->setEditable(QeFlexGrid::flexEDNone);
}

// Fills the form from the stored header and its lines; on a missing header it only warns and marks
// the transfer not editable, leaving the cleared form.
void frmAE_StkTransfer::LoadStkTransfer()
{
    const QString id = n(m_dataID);
    StkTransfer_class rs;
    if (!rs.GetRec(QStringLiteral("StkTransferID=") + id)) {
        vb::MsgBox(QStringLiteral("No Such Voucher Found"));
        m_editable = false;
        return;
    }
    // The godown combos are filled again before their items are picked by id.
    FillGodownCombos();
    basQeGlobal::SelectComboByItemData(cboFromGodown, rs.FromGodownID());
    basQeGlobal::SelectComboByItemData(cboToGodown, rs.ToGodownID());
    basQeGlobal::SelectComboByItemData(cboTransp, rs.TransporterID());
    txtVNo->setProperty("Tag", n(rs.StkTransferNo()));
    txtVNo->setText(rs.StkTransferNoString());
    txtVDate->setDate(rs.StkTransferDate().date());
    txtPkgs->setText(n(rs.Pkgs()));
    txtChalanNo->setText(rs.ChalanNo());
    txtRmk->setText(rs.Remarks());
    txtNPRmk->setText(rs.NPRemarks());
    txtBiltyDt->setDate(rs.BiltyDate().date());
    txtBiltyNo->setText(rs.BiltyNo());
    txtVehNo->setText(rs.Vehicleno());
    txtCourier->setText(rs.CourierName());
    txtWBillRefNo->setText(rs.WayBillRefNo());
    const QDateTime wayBillDate = rs.WayBillRefDate();
    // A day-zero or no-date way bill date is not shown, so the box keeps today's date set by
    // ClearStkTransferForm.
    if (!vb::IsDayZero(wayBillDate) && wayBillDate != vb::NoDate()) { txtWBillRefDt->setDate(wayBillDate.date()); }
    // A transfer can be edited only while it has no receiver and its execution status is below 2.
    m_editable = rs.RcvdByID() < 1 && rs.ExecutionStatusID() < 2;

    const QeRedrawOff redrawOff(fs);
    // Drops all line rows and keeps the header, so a load never adds to rows already on screen.
    fs->setRows(1);
    QeRecordsetPtr lines = cSQL->GetRecordset(QStringLiteral("Select * from  StkTransferDetails Where StkTransferID=") + id,
                                              true, 3, 3, 3, false);
    try {
        if (lines && lines->IsOpen()) {
            while (!lines->IsEOF()) {
                // Quantities and the unit relation are shown as plain Currency text, which is what
                // vb::ValCur reads back at save.
                auto money = [&](const char *field) {
                    return Currency::fromVariant(lines->Value(QString::fromLatin1(field))).toPlainText();
                };
                const int productID = lines->Value(QStringLiteral("ProductID")).toInt();
                const int selUnitID = lines->Value(QStringLiteral("SelectedUnitID")).toInt();
                // Returns the index of the row just added, which every cell below is written into.
                const int r = basQeFlexGrid::AddGridRow(fs, true, false);
                fs->setTextMatrix(r, colDetailID, lines->Text(QStringLiteral("StkTransferDetailID")));
                fs->setTextMatrix(r, colProdID, n(productID));
                fs->setTextMatrix(r, colProd, ThisApp::GetProductName(productID));
                fs->setTextMatrix(r, colUnit, ThisApp::GetProdUnitName(selUnitID));
                fs->setTextMatrix(r, colDesc, lines->Text(QStringLiteral("Description")));
                fs->setTextMatrix(r, colQty, money("Qty_Selected"));
                fs->setTextMatrix(r, colMQty, money("Qty_MasterUnit"));
                fs->setTextMatrix(r, colAQty, money("Qty_AltUnit"));
                fs->setTextMatrix(r, colSelUnitID, n(selUnitID));
                fs->setTextMatrix(r, colMUnitID, lines->Text(QStringLiteral("MasterUnitID")));
                fs->setTextMatrix(r, colAUnitID, lines->Text(QStringLiteral("AltUnitID")));
                fs->setTextMatrix(r, colUR, money("UnitRelation"));
                lines->MoveNext();
            }
        }
    } catch (const std::exception &) {
        // The lines read so far stay on the screen.
    }
    // Runs after the loop whether or not it stopped on an exception, since the catch above
    // swallows it.
    cSQL->DisconnectRecordset(lines);
}

// ---- lines --------------------------------------------------------------------------------------

bool frmAE_StkTransfer::lastRowIsEmpty() const
{
    // True only when there is at least one line row and the last has no product; with the header
    // alone it is false, so cmdX_Click then adds a row.
    const int last = fs->Rows() - 1;
    return last >= 1 && WholeOf(fs->TextMatrix(last, colProdID)) < 1;
}

void frmAE_StkTransfer::EditStkTransferLine()
{
    // Opens the product popup for the current line row, filled from the row when it already has a
    // product and blank otherwise, and writes all eleven line columns back from the popup.
    const int row = fs->Row();
    if (row < 1 || row >= fs->Rows()) { return; }
    const int productID = WholeOf(fs->TextMatrix(row, colProdID));
    Currency qty;
    int unitID = 0;
    QString desc;
    if (productID >= 1) {
        qty = vb::ValCur(fs->TextMatrix(row, colQty));
        unitID = WholeOf(fs->TextMatrix(row, colSelUnitID));
        desc = fs->TextMatrix(row, colDesc);
    }
    frmPopup_SelProd pop(this);
    pop.Connect_SelProd(kVoucherType, m_mode, productID, qty, unitID, desc);
    ThisApp::ShowModal(&pop);
    // A cancelled popup leaves the row as it was.
    if (!pop.popup_IsDataSaved) { return; }
    fs->setTextMatrix(row, colProd, ThisApp::GetProductName(pop.popup_ProdID));
    fs->setTextMatrix(row, colQty, pop.popup_Qty_SelectedUnit.toPlainText());
    fs->setTextMatrix(row, colUnit, ThisApp::GetProdUnitName(pop.popup_SelUnitID));
    fs->setTextMatrix(row, colDesc, pop.popup_Description);
    fs->setTextMatrix(row, colProdID, n(pop.popup_ProdID));
    fs->setTextMatrix(row, colMQty, pop.popup_Qty_MasterUnit.toPlainText());
    fs->setTextMatrix(row, colMUnitID, n(pop.popup_MasterUnitID));
    fs->setTextMatrix(row, colAQty, pop.popup_Qty_AltUnit.toPlainText());
    fs->setTextMatrix(row, colAUnitID, n(pop.popup_AltUnitID));
    fs->setTextMatrix(row, colSelUnitID, n(pop.popup_SelUnitID));
    fs->setTextMatrix(row, colUR, pop.popup_Reln.toPlainText());
    // In view mode the cursor stays put, and the changed row is never saved since SaveStkTransfer
    // refuses view mode.
    if (m_mode == 3) { return; }
    // Editing the last row adds a new empty one below it, so there is always a row for the next
    // product.
    if (row == fs->Rows() - 1) {
        fs->setRow(basQeFlexGrid::AddGridRow(fs, true, false));
    } else {
        fs->setRow(row + 1);
    }
    fs->setCol(colProd);
}

void frmAE_StkTransfer::cmdX_Click()
{
    const int row = fs->Row();
    if (row < 1 || row >= fs->Rows()) { return; }
    // No is the default button, so Enter alone does not delete.
    if (vb::MsgBox(QStringLiteral("Sure To Delete Selected Row?"), vb::vbYesNo | vb::vbDefaultButton2) != vb::vbYes) {
        return;
    }
    fs->RemoveItem(row);
    // There is always an empty row to enter the next line in.
    if (m_mode != 3 && !lastRowIsEmpty()) { basQeFlexGrid::AddGridRow(fs, true, false); }
}

void frmAE_StkTransfer::fs_GotFocus()
{
    fs->ShowGridFocus(true);
    // Entering the grid while the cursor is on the header moves it to the first visible line row,
    // and below to the first visible non-fixed column.
    if (fs->Rows() > fs->FixedRows() && fs->Row() <= 0) {
        for (int r = fs->FixedRows(); r < fs->Rows(); ++r) {
            if (!fs->RowHidden(r)) {
                fs->setRow(r);
                break;
            }
        }
    }
    if (fs->Cols() > fs->FixedCols() && fs->Col() <= 0) {
        for (int c = fs->FixedCols(); c < fs->Cols(); ++c) {
            if (!fs->ColHidden(c)) {
                fs->setCol(c);
                break;
            }
        }
    }
}

void frmAE_StkTransfer::fs_LostFocus() { fs->ShowGridFocus(false); }

void frmAE_StkTransfer::fs_KeyDown(int *keyCode)
{
    // Enter on a line row is swallowed and opens the popup; every other key, and Enter on the
    // header, goes on to the grid.
    if (*keyCode != 13 || fs->Row() < 1) { return; }
    *keyCode = 0;
    EditStkTransferLine();
}

// ---- save ---------------------------------------------------------------------------------------

void frmAE_StkTransfer::cmdSave_Click()
{
    // A date still being typed is finished first; the transfer is saved with the dates it shows.
    if (QeDateTyping::RefuseUnfinished(this)) { return; }
    // A click that reaches this slot while the button is disabled does nothing.
    if (!cmdSave->isEnabled()) { return; }
    bool saved = false;
    {
        // The busy state covers both the save and the events it left pending.
        const basQeGlobal::BusyScope busy(this);
        saved = SaveStkTransfer();
        QCoreApplication::processEvents();
    }
    if (!saved) { return; }
    // After a new transfer is saved the form clears and takes the next number, so transfers can be
    // entered one after another.
    if (m_mode == 1) {
        // Ready for the next transfer, with an empty line to start from.
        ClearStkTransferForm();
        basQeFlexGrid::AddGridRow(fs, true, false);
        cboFromGodown->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A saved edit closes the window with an accepted result.
    accept();
}

bool frmAE_StkTransfer::LinesInRange()
{
    // Rows without a product are skipped, as the save skips them; the first overflowing quantity
    // stops the check.
    for (int r = 1; r < fs->Rows(); ++r) {
        if (WholeOf(fs->TextMatrix(r, colProdID)) <= 0) { continue; }
        for (int col : {int(colQty), int(colMQty), int(colAQty), int(colUR)}) {
            if (vb::ValCur(fs->TextMatrix(r, col)).isOverflow()) {
                // Names the row by its SrNo text, or by its grid index when that cell is blank.
                QString row = fs->TextMatrix(r, colSrNo).trimmed();
                if (row.isEmpty()) { row = n(r); }
                vb::MsgBox(QStringLiteral("Qty Too Large In Row ") + row);
                return false;
            }
        }
    }
    return true;
}

bool frmAE_StkTransfer::SaveStkTransfer()
{
    // Nothing is written in view mode, nor for a transfer that cannot be edited.
    if (m_mode != 1 && !(m_mode == 2 && m_editable)) { return false; }
    // In add mode the number is taken again from the date at this moment, so a new transfer gets
    // the next free number when it is saved, not when the form was opened.
    SetNextStkTransferNo();

    auto clean = [](const QLineEdit *t) { return basQeGlobal::GetCleanText(t->text(), 0, true, false); };
    const int number = VNoTag();
    const QDateTime transferDate = DateOf(txtVDate);
    const QString finYear = basQeGlobal::GetFinYearLabel(transferDate, true);
    const QString numberString = clean(txtVNo);
    const int fromGodownID = basQeGlobal::GetComboItemData(cboFromGodown);
    const int toGodownID = basQeGlobal::GetComboItemData(cboToGodown);
    // A count beyond what the column holds is no count.
    const int pkgs = vb::Val(txtPkgs->text()) > double(std::numeric_limits<int>::max()) ? 0 : WholeOf(txtPkgs->text());
    const int transporterID = basQeGlobal::GetComboItemData(cboTransp);
    const QString vehicleNo = clean(txtVehNo);
    const QString courier = clean(txtCourier);
    const QString biltyNo = clean(txtBiltyNo);
    const QString remarks = clean(txtRmk);
    const QString npRemarks = clean(txtNPRmk);
    const QDateTime biltyDate = DateOf(txtBiltyDt);
    const QString chalanNo = clean(txtChalanNo);
    const QString wayBillNo = clean(txtWBillRefNo);
    const QDateTime createdOn = vb::Now();
    const QDateTime alteredOn = vb::Now();

    // Checks run in this order and stop at the first failure: source godown, target godown,
    // packages, same godowns, line quantities, number.
    if (fromGodownID < 0) {
        vb::MsgBox(QStringLiteral("Select From Godown"));
        return false;
    }
    if (toGodownID < 0) {
        vb::MsgBox(QStringLiteral("Select To Godown"));
        return false;
    }
    // Example: "3000000000" is beyond the int range, becomes 0 above and is refused here as a
    // missing count.
    if (pkgs <= 0) {
        vb::MsgBox(QStringLiteral("Enter No of Pkgs"));
        return false;
    }
    if (fromGodownID == toGodownID) {
        vb::MsgBox(QStringLiteral("Both Godowns Are Same"));
        return false;
    }
    if (!LinesInRange()) { return false; }
    // A new transfer needs a number: none is left past the largest 32-bit one.
    if (m_mode == 1 && number <= 0) {
        vb::MsgBox(QStringLiteral("Invalid / Missing Voucher No"));
        return false;
    }

    StkTransfer_class rs;
    int key = 0;
    // A new transfer takes the next free id, with no receiver, no received date and execution
    // status 0.
    if (m_mode == 1) {
        try {
            key = rs.NextAvailableID();
        } catch (const std::exception &e) {
            vb::MsgBox(basQeGlobal::SaveFailureText(QStringLiteral("Cant Save"), e));
            return false;
        }
        rs.setCreatedByID(CurUserID);
        rs.setCreatedOn(createdOn);
        rs.setCancelStatus(0);
        rs.setStkTransferID(key);
        rs.setRcvdByID(0);
        rs.setRcvdOn(vb::NoDate());
        rs.setExecutionStatusID(0);
    } else {
        // An edit reads the stored header again and overwrites it field by field, so any field not
        // set below keeps its stored value.
        key = m_dataID;
        if (!rs.GetRec(QStringLiteral("StkTransferID=") + n(key))) {
            vb::MsgBox(QStringLiteral("Unable To fetch Record"));
            return false;
        }
        rs.QuoteStoredTexts();
    }
    rs.setCompanyID(kCompanyID);
    rs.setVoucherTypeID(kVoucherType);
    rs.setStkTransferNo(number);
    rs.setFinYear(finYear);
    rs.setStkTransferNoString(numberString);
    rs.setStkTransferDate(transferDate);
    rs.setFromGodownID(fromGodownID);
    rs.setToGodownID(toGodownID);
    rs.setVehicleno(vehicleNo);
    rs.setCourierName(courier);
    // These two are written as 0 on every save, edits included.
    rs.setInstByID(0);
    rs.setTransporterID(transporterID);
    rs.setBiltyNo(biltyNo);
    rs.setBiltyDate(biltyDate);
    rs.setPkgs(pkgs);
    rs.setRemarks(remarks);
    rs.setNPRemarks(npRemarks);
    rs.setTallyStatusID(0);
    rs.setLastAlteredByID(CurUserID);
    rs.setLastAlteredOn(alteredOn);
    rs.setChalanNo(chalanNo);
    // The way bill's date counts only together with its reference.
    rs.setWayBillRefNo(wayBillNo);
    // Without a reference number the stored date is day zero, which LoadStkTransfer then leaves
    // off the screen.
    rs.setWayBillRefDate(wayBillNo.isEmpty() ? vb::DayZero() : DateOf(txtWBillRefDt));

    // The header query comes first so its id exists before any line insert names it.
    QStringList queries;
    if (m_mode == 1) {
        queries << rs.GetInsertQry();
    } else {
        queries << rs.GetUpdateQry(QStringLiteral("StkTransferID=") + n(key));
        // An edit replaces its stored lines: they are all deleted before the line inserts that
        // follow in the same list.
        queries << QStringLiteral("Delete From StkTransferdetails Where StkTransferID=") + n(key);
    }
    for (int r = 1; r < fs->Rows(); ++r) {
        const int productID = WholeOf(fs->TextMatrix(r, colProdID));
        const Currency qty = vb::ValCur(fs->TextMatrix(r, colQty));
        // A row with no product or a quantity not above zero is left out, so such rows disappear
        // from a saved transfer.
        if (!(qty > Currency()) || productID <= 0) { continue; }
        StkTransferDetails_class line;
        line.setStkTransferDetailID(WholeOf(fs->TextMatrix(r, colDetailID)));
        line.setStkTransferID(key);
        line.setProductID(productID);
        line.setQty_Selected(qty);
        line.setQty_MasterUnit(vb::ValCur(fs->TextMatrix(r, colMQty)));
        line.setQty_AltUnit(vb::ValCur(fs->TextMatrix(r, colAQty)));
        line.setSelectedUnitID(WholeOf(fs->TextMatrix(r, colSelUnitID)));
        line.setMasterUnitID(WholeOf(fs->TextMatrix(r, colMUnitID)));
        line.setAltUnitID(WholeOf(fs->TextMatrix(r, colAUnitID)));
        line.setUnitRelation(vb::ValCur(fs->TextMatrix(r, colUR)));
        line.setDescription(basQeGlobal::GetCleanText(fs->TextMatrix(r, colDesc), 100, true, false));
        queries << line.GetInsertQry_NoPKey();
    }

    // The whole list goes to the database together; on failure nothing after this runs, and the
    // form stays as it was.
    if (!cSQL->Execute_TransactionQueries(queries)) {
        vb::MsgBox(basQeGlobal::SaveFailureText(QStringLiteral("Cant Save")));
        return false;
    }
    // The print window is opened only after the queries have run, with the new or edited id.
    ThisApp::OpenInvoicePrint(key, kVoucherType);
    if (IsDevMode) { vb::MsgBox(n(key)); }
    return true;
}

// The window has no cancel button: Esc leaves it open, wherever the focus is, so a half-made
// entry is never lost to a key. An open cell edit takes its own Esc before the window sees it.
void frmAE_StkTransfer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
