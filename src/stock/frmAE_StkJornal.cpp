/*
 * Builds the stock journal window. A header holds the company, godown, number and date; two grids
 * hold the quantities added to and removed from the godown; a footer holds the remarks.
 * Connect_AddEditStkJournal opens it for a new journal (mode 1), for editing (mode 2), or for
 * loading only (mode 3). Loading puts each stored line into one grid by the sign of its quantity.
 * Saving checks the entry, works out every amount again, and runs the header query plus one query
 * for each stored line in a single transaction, with the removed quantities negated. The number is
 * looked up again when the company box is left or the date is accepted, but only in mode 1.
 */
#include "platform/QeWindowActs.h"
#include "platform/QeFigure.h"
#include "stock/frmAE_StkJornal.h"

#include "core/QeGlobals.h"
#include "core/QeRecordset.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "lists/basQeFlexGrid.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/QeDateTyping.h"
#include "platform/QeEntryHabits.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "records/stock/StkJornalDetails_class.h"
#include "records/stock/StkJornal_class.h"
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

namespace {

// This voucher type is used to look up the next number, is stored on the journal, and is passed on
// when the print is opened.
constexpr int kVoucherType = 51;

using QeControls::DateOf;
using QeControls::MakeLabel;
using QeControls::PaintBack;
using QeControls::px;
using QeStockCommon::WholeOf;

// A short helper for writing ints as cell texts and query keys.
QString n(int v) { return QString::number(v); }

// Qty x PRate of one line, exact to the ten-thousandth: the overflow state when the product lies
// past the range of money values, which the Amount cell then shows as such ("Overflow"), as the
// invoice's line amounts do, never as another figure.
Currency lineAmount(const QeFlexGrid *fg, int row)
{
    // For example, Qty "2.5" and PRate "10" give 25.0000. Empty cells count as zero, so a blank
    // row gives 0.
    return vb::ValCur(fg->TextMatrix(row, frmAE_StkJornal::colQty)) * vb::ValCur(fg->TextMatrix(row, frmAE_StkJornal::colRate));
}

} // namespace

frmAE_StkJornal::frmAE_StkJornal(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAE_StkJornal"));
    setWindowTitle(QStringLiteral("Stock Journal"));
    QeControls::FixedDialogFrame(this);
    QFont f(QStringLiteral("Calibri"));
    f.setPointSizeF(9.75);
    setFont(f);
    basQeGlobal::RegisterForm(this);

    // Every band is a plain frame parented to the dialog; the layouts below place them.
    auto band = [this](const char *name) {
        auto *fr = new QFrame(this);
        fr->setObjectName(QString::fromLatin1(name));
        return fr;
    };

    // ---- header band ----
    picHdr = band("picHdr");
    PaintBack(picHdr, 0xC0E0FF);   // red 255, green 224, blue 192
    lblComp = MakeLabel(picHdr, "lblComp", QStringLiteral("Company"));
    cboComp = QeControls::MakeChoiceBox(picHdr);
    cboComp->setObjectName(QStringLiteral("cboComp"));
    cboComp->setFixedWidth(px(2895));
    lblGodown = MakeLabel(picHdr, "lblGodown", QStringLiteral("Godown"));
    cboGodown = QeControls::MakeChoiceBox(picHdr);
    cboGodown->setObjectName(QStringLiteral("cboGodown"));
    cboGodown->setFixedWidth(px(2895));
    lblVNo = MakeLabel(picHdr, "lblVNo", QStringLiteral("No"));
    txtVNo = new QLineEdit(picHdr);
    txtVNo->setObjectName(QStringLiteral("txtVNo"));
    // The number is never typed. It is written only by SetNextStkJornalNo or by loading.
    txtVNo->setReadOnly(true);
    txtVNo->setFixedWidth(px(1695));
    lblDT = MakeLabel(picHdr, "lblDT", QStringLiteral("Date"));
    txtDT = QeControls::MakeDateEdit(picHdr, "txtDT", QStringLiteral("dd-MMM-yyyy"));
    QeControls::FixWidth(txtDT, px(1695));
    cmdSave = QeControls::MakeButton(picHdr, "cmdSave", QStringLiteral("&Save"));
    cmdSave->setFixedSize(px(1215), px(735));
    cmdClose = QeControls::MakeButton(picHdr, "cmdClose", QStringLiteral("&Close"));
    QeWindowActs::SetButtonKind(cmdClose, QeWindowActs::ButtonKind::DropsTyping);
    cmdClose->setFixedSize(px(1215), px(735));
    lblComp->setBuddy(cboComp);
    lblGodown->setBuddy(cboGodown);
    lblDT->setBuddy(txtDT);

    auto *hdr = new QGridLayout(picHdr);
    hdr->setContentsMargins(px(120), px(120), px(120), px(120));
    hdr->setHorizontalSpacing(px(120));
    hdr->addWidget(lblComp, 0, 0);
    hdr->addWidget(cboComp, 0, 1);
    hdr->addWidget(lblGodown, 1, 0);
    hdr->addWidget(cboGodown, 1, 1);
    // The stretching empty columns, 2 and 5, push the number and date block and the buttons to the
    // right as the header widens.
    hdr->setColumnStretch(2, 1);
    hdr->addWidget(lblVNo, 0, 3);
    hdr->addWidget(txtVNo, 0, 4);
    hdr->addWidget(lblDT, 1, 3);
    hdr->addWidget(txtDT, 1, 4);
    hdr->setColumnStretch(5, 1);
    // Both buttons span the two header rows and sit at the top.
    hdr->addWidget(cmdSave, 0, 6, 2, 1, Qt::AlignTop);
    hdr->addWidget(cmdClose, 0, 7, 2, 1, Qt::AlignTop);

    // ---- IN and OUT bands ----
    picIn = band("picIn");
    PaintBack(picIn, 0xC0FFC0);   // red 192, green 255, blue 192
    lblIn = MakeLabel(picIn, "lblIn", QStringLiteral("Qty IN  (Add Qty To Godown)"));
    fg1 = new QeFlexGrid(picIn);
    fg1->setObjectName(QStringLiteral("fg1"));
    fg1->setMinimumSize(px(7095), px(6255));
    lblIn->setBuddy(fg1);
    auto *in = new QVBoxLayout(picIn);
    in->setContentsMargins(px(120), px(120), px(120), px(120));
    in->addWidget(lblIn);
    in->addWidget(fg1, 1);

    picOut = band("picOut");
    PaintBack(picOut, 0xFFFFC0);   // red 192, green 255, blue 255
    lblOut = MakeLabel(picOut, "lblOut",
                       QStringLiteral("Qty Out (Remove Qty From Godown - For the Purpose Of Stk Adjustment)"));
    fg2 = new QeFlexGrid(picOut);
    fg2->setObjectName(QStringLiteral("fg2"));
    fg2->setMinimumSize(px(7095), px(6255));
    lblOut->setBuddy(fg2);
    auto *out = new QVBoxLayout(picOut);
    out->setContentsMargins(px(120), px(120), px(120), px(120));
    out->addWidget(lblOut);
    out->addWidget(fg2, 1);

    // ---- footer band ----
    picFtr = band("picFtr");
    PaintBack(picFtr, 0xC0C0FF);   // red 255, green 192, blue 192
    lblRemarks = MakeLabel(picFtr, "lblRemarks", QStringLiteral("Remarks"));
    txtRemarks = QeControls::MakeLineEdit(picFtr, "txtRemarks", 200);
    lblRemarks->setBuddy(txtRemarks);
    auto *ftr = new QHBoxLayout(picFtr);
    ftr->setContentsMargins(px(120), px(120), px(120), px(120));
    ftr->addWidget(lblRemarks);
    ftr->addWidget(txtRemarks, 1);

    auto *mid = new QHBoxLayout;
    mid->setContentsMargins(0, 0, 0, 0);
    mid->setSpacing(0);
    mid->addWidget(picIn, 1);
    mid->addWidget(picOut, 1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(picHdr);
    outer->addLayout(mid, 1);
    outer->addWidget(picFtr);

    // The read-only number box comes last, after Close.
    QeControls::SetTabOrder({cboComp, cboGodown, txtDT, fg1, fg2, txtRemarks, cmdSave, cmdClose, txtVNo});

    // ---- events ----
    cboComp->installEventFilter(this);
    // Renumbering follows a date left whole; an unfinished one is the date box's to refuse.
    connect(QeDateTyping::NotifierOf(txtDT), &QeDateTyping::Notifier::Accepted, this,
            [this] { SetNextStkJornalNo(); });
    connect(cmdSave, &QPushButton::clicked, this, &frmAE_StkJornal::cmdSave_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    // Both grids share the same handlers. The captured grid pointer tells each handler which grid
    // raised the signal.
    for (QeFlexGrid *fg : {fg1, fg2}) {
        connect(fg, &QeFlexGrid::DblClick, this, [this, fg] { pickProduct(fg); });
        connect(fg, &QeFlexGrid::KeyDown, this, [this, fg](int *keyCode, int) { grid_KeyDown(fg, keyCode); });
        connect(fg, &QeFlexGrid::BeforeEdit, this, [this, fg](int, int col, bool *cancel) { grid_BeforeEdit(fg, col, cancel); });
        connect(fg, &QeFlexGrid::AfterEdit, this, [this, fg](int row, int col) { grid_AfterEdit(fg, row, col); });
    }

    // The size is fixed after the layouts are built, so the bands share this area and the grids
    // can grow past their minimums.
    setFixedSize(px(14745), px(8610));
    // Load
    basQeGlobal::CenterForm(this);
}

frmAE_StkJornal::~frmAE_StkJornal()
{
    // Focus moves while the children go; the number is not looked up then.
    cboComp->removeEventFilter(this);
    QeControls::DetachControls(this);
}

// ---- opening ------------------------------------------------------------------------------------

void frmAE_StkJornal::Connect_AddEditStkJournal(int nStkJornalID, int nMode)
{
    // Mode 1 is a new journal, 2 edits the journal with this id, and 3 only loads it. Saving is
    // possible only in modes 1 and 2.
    m_mode = nMode;
    m_dataID = nStkJornalID;
    // Today's date is the default. In modes 2 and 3 the loaded journal replaces it.
    txtDT->setDate(vb::Today().date());
    ThisApp::FillCompanyCombo(cboComp, QString(), true, -1);
    // The companies are filled first because InitStkJornalGrids asks for the next number with the
    // company that is selected.
    InitStkJornalGrids();
    // Only a new journal puts the company box in the Tab order; in the other modes it is reached
    // by clicking only.
    cboComp->setFocusPolicy(m_mode == 1 ? Qt::StrongFocus : Qt::ClickFocus);
    RefillGodownCombo();
    // Lets events queued while the combo boxes were filled be handled before the journal is read.
    QCoreApplication::processEvents();
    m_loaded = false;
    // m_loaded is true only when the journal was found and is not cancelled.
    if (m_mode == 2 || m_mode == 3) { m_loaded = LoadStkJornal(); }
    // New and edited journals get a blank row at the foot of each grid for typing; mode 3 gets
    // none.
    if (m_mode == 1 || m_mode == 2) { addBlankRows(); }
    // Save is hidden in mode 3 and when an edited journal could not be loaded live.
    cmdSave->setVisible(m_mode == 1 || (m_mode == 2 && m_loaded));
}

void frmAE_StkJornal::SetNextStkJornalNo()
{
    // An existing journal keeps the number it was stored with.
    if (m_mode != 1) { return; }
    // The next number depends on the date, this voucher type and the selected company, so changing
    // any of them can change it.
    const int number = ThisApp::GetNextVoucherNo(DateOf(txtDT), kVoucherType, basQeGlobal::GetComboItemData(cboComp));
    txtVNo->setText(n(number));
}

void frmAE_StkJornal::setUpGrid(QeFlexGrid *fg)
{
    basQeFlexGrid::ResetGrid(fg);
    fg->setFixedRows(1);
    fg->setFixedCols(1);
    fg->setFormatString(QStringLiteral("SrNo|DID|PID|UID|ProdName/Code|Qty|Unit|PRate|Amount"));
    // The three id columns are shown only when IsDevMode is on.
    for (int c = colDID; c <= colUID; ++c) { fg->setColHidden(c, !IsDevMode); }
    fg->setColWidth(colSrNo, 600);
    fg->setColWidth(colProd, 2800);
    fg->setColWidth(colQty, 1000);
    fg->setColWidth(colUnit, 1000);
    // The numbers, ids, quantities, rates and amounts are figures, shown whole.
    for (int c = colSrNo; c <= colUID; ++c) { fg->setColDataType(c, QeFlexGrid::flexDTLong); }
    for (int c : {int(colQty), int(colRate), int(colAmount)}) { fg->setColDataType(c, QeFlexGrid::flexDTCurrency); }
    fg->setEditable(QeFlexGrid::flexEDKbdMouse);
}

void frmAE_StkJornal::InitStkJornalGrids()
{
    // InitStkJornalGrids is also called after each save in mode 1, so the next journal gets a
    // fresh number and empty grids.
    SetNextStkJornalNo();
    setUpGrid(fg1);
    setUpGrid(fg2);
}

void frmAE_StkJornal::addBlankRows()
{
    // AddGridRow returns the index of the new row; here that index is not needed.
    basQeFlexGrid::AddGridRow(fg1, true, false);
    basQeFlexGrid::AddGridRow(fg2, true, false);
}

void frmAE_StkJornal::RefillGodownCombo()
{
    // The godown item data selected before the refill is reselected afterwards, so the user's
    // choice survives the refill.
    const int selected = basQeGlobal::GetComboItemData(cboGodown);
    ThisApp::FillGodownCombo(cboGodown, QString(), true, -1);
    basQeGlobal::SelectComboByItemData(cboGodown, selected);
    QCoreApplication::processEvents();
}

bool frmAE_StkJornal::LoadStkJornal()
{
    const QString id = n(m_dataID);
    StkJornal_class rs;
    bool live = false;
    // The journal is looked up by its key. If it is not found, the fields keep their defaults and
    // the message below is shown.
    if (rs.GetRec(QStringLiteral("StkJornalID=") + id)) {
        basQeGlobal::SelectComboByItemData(cboComp, rs.CompanyID());
        txtDT->setDate(rs.StkJornalDate().date());
        txtVNo->setText(n(rs.StkJornalNo()));
        // A cancelled journal is still shown in full, but the function returns false, so it cannot
        // be saved.
        live = rs.CancelStatus() == 0;
        // The godown is selected only after the company and the refill, so its item data is looked
        // up in the refreshed list.
        RefillGodownCombo();
        QCoreApplication::processEvents();
        basQeGlobal::SelectComboByItemData(cboGodown, rs.GodownID());
        txtRemarks->setText(rs.Remarks());

        QeRecordsetPtr lines = cSQL->GetRecordset(QStringLiteral("Select * From StkJornalDetails Where StkJornalID=") + id,
                                                  true, 3, 3, 3, false);
        try {
            if (lines && lines->IsOpen()) {
                while (!lines->IsEOF()) {
                    const Currency qty = Currency::fromVariant(lines->Value(QStringLiteral("Qty")));
                    const Currency amount = Currency::fromVariant(lines->Value(QStringLiteral("Amount")));
                    // A negative quantity means goods removed from the godown, so the line goes to
                    // the OUT grid; zero or positive goes to the IN grid. A stored Qty of -5 shows
                    // as 5 in the OUT grid.
                    const bool out = qty < Currency();
                    QeFlexGrid *fg = out ? fg2 : fg1;
                    const int productID = lines->Value(QStringLiteral("ProductID")).toInt();
                    const int unitID = lines->Value(QStringLiteral("ProdUnitID")).toInt();
                    const int r = basQeFlexGrid::AddGridRow(fg, true, false);
                    fg->setTextMatrix(r, colDID, lines->Text(QStringLiteral("StkJornalDetailID")));
                    fg->setTextMatrix(r, colPID, n(productID));
                    fg->setTextMatrix(r, colUID, n(unitID));
                    fg->setTextMatrix(r, colProd, ThisApp::GetProductName(productID));
                    // Both grids show quantities without their sign. The grid a line sits in tells
                    // its direction, and the save puts the sign back.
                    fg->setTextMatrix(r, colQty, qty.abs().toPlainText());
                    fg->setTextMatrix(r, colUnit, ThisApp::GetProdUnitName(unitID));
                    fg->setTextMatrix(r, colRate, Currency::fromVariant(lines->Value(QStringLiteral("PurRate"))).toPlainText());
                    fg->setTextMatrix(r, colAmount, (out ? amount.abs() : amount).toPlainText());
                    lines->MoveNext();
                }
            }
        } catch (const std::exception &) {
            // The lines read so far stay on the screen.
        }
        // Runs after any exception too, because the catch does not rethrow.
        cSQL->DisconnectRecordset(lines);
        // A journal that was found but is cancelled falls through to the message, like one that
        // was not found.
        if (live) { return true; }
    }
    vb::MsgBox(QStringLiteral("Cant Extract Data. Or Voucher May Be Cancelled"));
    return false;
}

// ---- grids --------------------------------------------------------------------------------------

void frmAE_StkJornal::CalcStkJornalAmounts()
{
    for (QeFlexGrid *fg : {fg1, fg2}) {
        // Row 0 is the header row. Every body row, blank ones included, gets its amount set again;
        // a blank row gets zero.
        for (int r = 1; r < fg->Rows(); ++r) { fg->setTextMatrix(r, colAmount, lineAmount(fg, r).toPlainText()); }
    }
}

void frmAE_StkJornal::pickProduct(QeFlexGrid *fg)
{
    const int row = fg->Row();
    // Does nothing unless the current row is a body row.
    if (row < 1 || row >= fg->Rows()) { return; }
    int productID = WholeOf(fg->TextMatrix(row, colPID));
    QString name = fg->TextMatrix(row, colProd);
    // The product id and name already in the row are passed to the popup. When the pick succeeds,
    // their values afterwards are written to the row; otherwise the row is left untouched.
    if (!ThisApp::PickFromPopup(103, productID, name)) { return; }
    const int unitID = ThisApp::GetProductUnitID(productID);
    fg->setTextMatrix(row, colPID, n(productID));
    fg->setTextMatrix(row, colProd, name);
    // A new product resets the quantity to 0 and takes that product's unit and purchase rate.
    fg->setTextMatrix(row, colQty, QStringLiteral("0"));
    fg->setTextMatrix(row, colUID, n(unitID));
    fg->setTextMatrix(row, colUnit, ThisApp::GetProdUnitName(unitID));
    fg->setTextMatrix(row, colRate, ThisApp::GetProductPurRate(productID).toPlainText());
    // The cursor moves to Qty, so the quantity can be typed next.
    fg->setCol(colQty);
}

void frmAE_StkJornal::grid_KeyDown(QeFlexGrid *fg, int *keyCode)
{
    // Acts only on key code 13 in the product column of a body row. Setting the code to 0 stops
    // the grid from handling that key itself.
    if (*keyCode != 13 || fg->Col() != colProd || fg->Row() < 1) { return; }
    *keyCode = 0;
    pickProduct(fg);
}

void frmAE_StkJornal::grid_BeforeEdit(QeFlexGrid *fg, int col, bool *cancel)
{
    // Only Qty and PRate are typed; the product is chosen through the popup, and every other
    // column is cancelled.
    if (col != colQty && col != colRate) {
        *cancel = true;
        return;
    }
    // A quantity and a rate are figures, however their text arrives: the save reads the cell as
    // the figure it shows.
    if (col == colQty) {
        // The edit follows the figure rule named for its column while the user types.
        fg->setEditFigure(QeFigure::Rate(QStringLiteral("Qty")));
    } else {
        fg->setEditFigure(QeFigure::Rate(QStringLiteral("Rate")));
    }
}

void frmAE_StkJornal::grid_AfterEdit(QeFlexGrid *fg, int row, int col)
{
    // Finishing the quantity on the last row adds a new row and moves to its product cell, so the
    // list keeps growing as lines are entered.
    if (col == colQty && row == fg->Rows() - 1) {
        const int added = basQeFlexGrid::AddGridRow(fg, true, false);
        fg->setRow(added);
        fg->setCol(colProd);
    }
    // Amounts are worked out again after every edit, in both grids.
    CalcStkJornalAmounts();
}

// ---- events -------------------------------------------------------------------------------------

bool frmAE_StkJornal::eventFilter(QObject *watched, QEvent *event)
{
    // Renumbering is only attempted here; SetNextStkJornalNo itself returns unless the mode is 1.
    if (event->type() == QEvent::FocusOut && watched == cboComp) {
        // A list dropping down, or another window, is no leaving of the box.
        if (QeWindowActs::LeavesWithinForm(cboComp, static_cast<QFocusEvent *>(event))) { SetNextStkJornalNo(); }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- save ---------------------------------------------------------------------------------------

void frmAE_StkJornal::cmdSave_Click()
{
    // A date still being typed is finished first; the journal is saved with the date it shows.
    if (QeDateTyping::RefuseUnfinished(this)) { return; }
    if (QeEntryHabits::RefuseFigures(this)) { return; }
    // A disabled Save button does nothing.
    if (!cmdSave->isEnabled()) { return; }
    bool saved = false;
    {
        // The busy scope covers only the save. It ends at the closing brace, before the grids are
        // reset or the window closes.
        const basQeGlobal::BusyScope busy(this);
        saved = SaveStkJornal();
    }
    if (!saved) { return; }
    // A new journal leaves the window open for the next one; an edited journal closes it with
    // accept.
    if (m_mode == 1) {
        // Ready for the next journal: company, godown, date and remarks stay.
        InitStkJornalGrids();
        addBlankRows();
        return;
    }
    accept();
}

bool frmAE_StkJornal::SaveStkJornal()
{
    // Nothing is written in view mode, nor for a journal that could not be opened for editing
    // (Save is hidden then).
    if (m_mode != 1 && !(m_mode == 2 && m_loaded)) { return false; }

    const int companyID = basQeGlobal::GetComboItemData(cboComp);
    const int godownID = basQeGlobal::GetComboItemData(cboGodown);
    const QDateTime journalDate = DateOf(txtDT);
    const QString finYear = basQeGlobal::GetFinYearLabel(journalDate, true);
    const QDateTime now = vb::Now();
    const QString remarks = basQeGlobal::GetCleanText(txtRemarks->text(), 0, true, false);

    // The company must be positive. The godown is refused only when its value is negative, so 0
    // passes.
    if (companyID <= 0) {
        vb::MsgBox(QStringLiteral("Invalid Company"));
        return false;
    }
    if (godownID < 0) {
        vb::MsgBox(QStringLiteral("Select Godown"));
        return false;
    }

    // Every amount is worked out again from what the rows hold now.
    CalcStkJornalAmounts();
    auto stored = [](const QeFlexGrid *fg, int r) {
        // A row is stored when its quantity is not negative and its product id is at least 1. A
        // blank row has an empty product id, which reads as 0, so it is skipped; a row with a
        // product and Qty 0 is stored.
        return !(vb::ValCur(fg->TextMatrix(r, colQty)) < Currency()) && WholeOf(fg->TextMatrix(r, colPID)) >= 1;
    };
    for (const QeFlexGrid *fg : {fg1, fg2}) {
        for (int r = 1; r < fg->Rows(); ++r) {
            if (!stored(fg, r)) { continue; }
            // Rows that are not stored are never checked. The first row that fails stops the save,
            // and the message gives its row number.
            if (vb::ValCur(fg->TextMatrix(r, colQty)).isOverflow() || vb::ValCur(fg->TextMatrix(r, colRate)).isOverflow()) {
                vb::MsgBox(QStringLiteral("Qty Or Rate Too Large In Row ") + n(r));
                return false;
            }
            // An amount past the largest the books keep, or past the range of money values
            // altogether, is named with that largest figure.
            const QString past = basQeGlobal::AmountPastLargest(QStringLiteral("Amount In Row ") + n(r), lineAmount(fg, r));
            // AmountPastLargest returns an empty text when the amount is within range.
            if (!past.isEmpty()) {
                vb::MsgBox(past);
                return false;
            }
        }
    }

    StkJornal_class rs;
    int key = 0;
    if (m_mode == 2) {
        key = m_dataID;
        if (!rs.GetRec(QStringLiteral("StkJornalID=") + n(key))) {
            vb::MsgBox(QStringLiteral("Unable To Fetch Rec"));
            return false;
        }
        if (rs.CancelStatus() != 0) {
            // Cancelled since it was opened: a cancelled journal is never written over.
            vb::MsgBox(QStringLiteral("Cant Extract Data. Or Voucher May Be Cancelled"));
            return false;
        }
        rs.QuoteStoredTexts();
    } else {
        // The number free at this moment, for the company and date as they stand now.
        SetNextStkJornalNo();
        try {
            // NextAvailableID can throw; its message is passed to SaveFailureText.
            key = rs.NextAvailableID();
        } catch (const std::exception &e) {
            vb::MsgBox(basQeGlobal::SaveFailureText(QStringLiteral("Cant Save"), e));
            return false;
        }
        rs.setStkJornalID(key);
        rs.setCreatedByID(CurUserID);
        rs.setCreatedOn(now);
        rs.setCancelStatus(0);
    }
    // WholeOf clamps the value, so an edited journal writes the number shown from its load.
    const int number = WholeOf(txtVNo->text());
    // A new journal needs a number: none is left past the largest 32-bit one.
    if (m_mode == 1 && number <= 0) {
        vb::MsgBox(QStringLiteral("Invalid / Missing Voucher No"));
        return false;
    }
    rs.setStkJornalDate(journalDate);
    rs.setCompanyID(companyID);
    rs.setGodownID(godownID);
    rs.setRemarks(remarks);
    rs.setVoucherTypeID(kVoucherType);
    rs.setFinYear(finYear);
    rs.setStkJornalNo(number);
    rs.setTallyStatusID(0);
    rs.setLastAlteredByID(CurUserID);
    rs.setLastAlteredOn(now);

    QStringList queries;
    // The header query comes first and the line queries follow, all in one list run as one
    // transaction.
    queries << (m_mode == 1 ? rs.GetInsertQry() : rs.GetUpdateQry(QStringLiteral("StkJornalID=") + n(key)));

    for (QeFlexGrid *fg : {fg1, fg2}) {
        // OUT lines are written with a negative quantity and amount. An OUT line of Qty 5 and
        // amount 50 becomes -5 and -50, which is the sign LoadStkJornal uses to split the lines.
        const Currency sign = fg == fg2 ? Currency(-1) : Currency(1);
        for (int r = 1; r < fg->Rows(); ++r) {
            if (!stored(fg, r)) { continue; }
            const int detailID = WholeOf(fg->TextMatrix(r, colDID));
            StkJornalDetails_class line;
            line.setStkJornalDetailID(detailID);
            line.setStkJornalID(key);
            line.setProductID(WholeOf(fg->TextMatrix(r, colPID)));
            line.setProdUnitID(WholeOf(fg->TextMatrix(r, colUID)));
            line.setPurRate(vb::ValCur(fg->TextMatrix(r, colRate)));
            line.setQty(vb::ValCur(fg->TextMatrix(r, colQty)) * sign);
            line.setAmount(vb::ValCur(fg->TextMatrix(r, colAmount)) * sign);
            // A row with no detail id (below 1, which includes an empty cell) is inserted without
            // a key; any other row updates its line by that id.
            queries << (detailID < 1 ? line.GetInsertQry_NoPKey()
                                     : line.GetUpdateQry(QStringLiteral("StkJornalDetailID=") + n(detailID)));
        }
    }

    // On failure only the message is shown; the function returns false, so the window stays as it
    // is.
    if (!cSQL->Execute_TransactionQueries(queries)) {
        vb::MsgBox(basQeGlobal::SaveFailureText(QStringLiteral("Cant Save")));
        return false;
    }
    // Runs only after the transaction succeeds, with the journal's key and its voucher type.
    ThisApp::OpenInvoicePrint(key, kVoucherType);
    return true;
}

// The window has no cancel button: Esc leaves it open, wherever the focus is, so a half-made
// entry is never lost to a key. An open cell edit takes its own Esc before the window sees it.
void frmAE_StkJornal::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
