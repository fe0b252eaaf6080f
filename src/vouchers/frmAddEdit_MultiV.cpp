/*
 * Runs the multi-line voucher window: each grid row is one account line with a side (1 Dr, 2 Cr),
 * an account, one amount and remarks, and a one-row strip under the grid shows the debit and
 * credit totals. Connect_MultiV opens it in mode 1 (new), 2 (edit) or 3 (view), resetting both
 * grids and, for 2 and 3, loading the voucher, which may turn an edit of a locked voucher into a
 * view. The BeforeEdit and AfterEdit handlers steer the cursor through side, account, amount and
 * remarks in that order, and every edit ends in RefreshTotals. Deleted rows are hidden, not
 * removed, and the totals skip them.
 */
#include "platform/QeFigure.h"
#include "vouchers/frmAddEdit_MultiV.h"

#include "core/QeGlobals.h"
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
#include "records/documents/Trans_class.h"
#include "vouchers/QeVoucherCommon.h"

#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QVBoxLayout>

using namespace QeVoucherCommon;

namespace {

using QeControls::DateOf;
using QeControls::px;
using QeControls::SetDate;

constexpr int kGridWidthTwips = 10455;
constexpr int kAmountWidthTwips = 1200;                      // Debit and Credit, as designed
// The remarks take the grid width less 6700 twips, that is 3755 twips, set on both grids so their
// columns line up.
constexpr int kRemarksWidthTwips = kGridWidthTwips - 6700;

// Eleven column headers, applied by ResetForm each time the grid is rebuilt; the static keeps one
// copy.
const QString &headerText()
{
    static const QString t = QStringLiteral("SrNo|TDtlID|AccID|DrCr|AccountName|Debit|Credit|Remarks|BaseGrpID|AgRefType|AgRefStr");
    return t;
}

} // namespace

// Builds the fixed layout; the totals strip fs takes no focus and carries the Delete Sel Row
// button at its left, over its first columns.
frmAddEdit_MultiV::frmAddEdit_MultiV(QWidget *parent) : QDialog(parent)
{
    using namespace QeEntryHabits;
    setObjectName(QStringLiteral("frmAddEdit_MultiV"));
    setWindowTitle(QStringLiteral("Vouchers"));
    QeControls::FixedDialogFrame(this);
    setFont(QFont(QStringLiteral("Calibri"), 10));
    basQeGlobal::RegisterForm(this);
    setFixedSize(px(10770), px(9015));

    lbVType = new QLabel(this);
    lbVType->setObjectName(QStringLiteral("lbVType"));
    lbVType->setFont(QFont(QStringLiteral("Calibri"), 20));
    lbVType->setFixedSize(px(5415), px(735));

    txtDT = MakeDatePicker(this, QStringLiteral("txtDT"), QStringLiteral("dd-MMM-yyyy"));
    QeControls::FixWidth(txtDT, px(1575));
    txtDT->setFixedHeight(px(375));
    txtVNo = new QLineEdit(this);
    txtVNo->setObjectName(QStringLiteral("txtVNo"));
    // Shown only: ShowNextVoucherNo or LoadVoucher fills it, and its Tag property keeps the bare
    // number that VoucherNoTag reads back.
    txtVNo->setReadOnly(true);
    txtVNo->setFixedSize(px(1575), px(375));

    fg = new QeFlexGrid(this);
    fg->setObjectName(QStringLiteral("fg"));
    fg->setFixedSize(px(kGridWidthTwips), px(6375));
    fs = new QeFlexGrid(this);
    fs->setObjectName(QStringLiteral("fs"));
    fs->setFixedSize(px(kGridWidthTwips), px(375));
    fs->setFocusPolicy(Qt::NoFocus);

    cmdDelselRow = QeControls::MakeButton(fs, "cmdDelselRow", QStringLiteral("Delete Sel Row"));
    QeWindowActs::SetButtonKind(cmdDelselRow, QeWindowActs::ButtonKind::TakesNothing);
    cmdDelselRow->setGeometry(0, 0, px(1575), px(375));

    txtNarration = QeControls::MakeLineEdit(this, "txtNarration", 200);
    txtNarration->setFixedSize(px(6255), px(495));
    cmdSave = QeControls::MakeButton(this, "cmdSave", QStringLiteral("&Save"));
    cmdClose = QeControls::MakeButton(this, "cmdClose", QStringLiteral("&Cancel / Close"));
    QeWindowActs::SetButtonKind(cmdClose, QeWindowActs::ButtonKind::DropsTyping);
    for (QPushButton *b : {cmdSave, cmdClose}) { b->setFixedSize(px(1575), px(495)); }

    Apply(txtNarration, EnterMovesOn | FocusColour);
    Apply(txtVNo, EnterMovesOn | FocusColour);
    Apply(txtDT, EnterMovesOn);
    // Renumbering follows a date left whole; an unfinished one is the date box's to refuse.
    connect(QeDateTyping::NotifierOf(txtDT), &QeDateTyping::Notifier::Accepted, this,
            [this] { ShowNextVoucherNo(); });

    auto *top = new QHBoxLayout;
    top->addWidget(lbVType, 0, Qt::AlignTop);
    top->addStretch();
    auto *numbers = new QGridLayout;
    auto *lDate = QeControls::BuddyLabel(this, QStringLiteral("Date"), txtDT);
    auto *lNo = QeControls::BuddyLabel(this, QStringLiteral("Voucher No"), txtVNo);
    numbers->addWidget(lDate, 0, 0);
    numbers->addWidget(txtDT, 0, 1);
    numbers->addWidget(lNo, 1, 0);
    numbers->addWidget(txtVNo, 1, 1);
    top->addLayout(numbers);

    auto *bottom = new QGridLayout;
    auto *lNarr = QeControls::BuddyLabel(this, QStringLiteral("Narration"), txtNarration);
    bottom->addWidget(lNarr, 0, 0);
    bottom->addWidget(txtNarration, 1, 0);
    bottom->setColumnStretch(1, 1);
    bottom->addWidget(cmdSave, 1, 2);
    bottom->addWidget(cmdClose, 1, 3);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(px(120), px(120), px(120), px(120));
    outer->setSpacing(px(60));
    outer->addLayout(top);
    outer->addWidget(fg);
    outer->addWidget(fs);
    outer->addLayout(bottom);
    outer->addStretch();

    QeControls::SetTabOrder({txtDT, fg, txtNarration, cmdSave, cmdClose, cmdDelselRow});

    connect(fg, &QeFlexGrid::BeforeEdit, this, &frmAddEdit_MultiV::fg_BeforeEdit);
    connect(fg, &QeFlexGrid::AfterEdit, this, &frmAddEdit_MultiV::fg_AfterEdit);
    connect(fg, &QeFlexGrid::KeyDown, this, &frmAddEdit_MultiV::fg_KeyDown);
    connect(fg, &QeFlexGrid::GotFocus, this, &frmAddEdit_MultiV::fg_GotFocus);
    connect(fg, &QeFlexGrid::LostFocus, this, &frmAddEdit_MultiV::fg_LostFocus);
    connect(cmdDelselRow, &QPushButton::clicked, this, &frmAddEdit_MultiV::cmdDelselRow_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmAddEdit_MultiV::cmdSave_Click);
    // Cancel / Close rejects the dialog directly; Esc does not (see keyPressEvent).
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    basQeGlobal::CenterForm(this);
}

frmAddEdit_MultiV::~frmAddEdit_MultiV() { QeControls::DetachControls(this); }

// ---- opening ---------------------------------------------------------------------------------

void frmAddEdit_MultiV::Connect_MultiV(int nVTypeID, int nVID, int nMode)
{
    // Type and mode are stored and the date set before ResetForm, because ResetForm numbers a new
    // voucher from all three.
    m_vTypeID = nVTypeID;
    m_vID = nVID;
    m_mode = nMode;
    m_loadedForEdit = false;
    SetDate(txtDT, vb::Today());
    const QString name = ThisApp::GetVoucherTypeName(nVTypeID);

    ResetForm();

    cmdSave->setEnabled(true);
    cmdSave->setText(QStringLiteral("&Save"));
    // Save is shown only for new and edit; in edit a failed load leaves it shown but disabled.
    cmdSave->setVisible(nMode == 1 || nMode == 2);

    QString title;
    switch (nMode) {
    case 1:
        title = QStringLiteral("New ") + name;
        break;
    case 2:
    case 3: {
        const bool loaded = LoadVoucher();
        cmdSave->setEnabled(loaded);
        m_loadedForEdit = loaded;
        // LoadVoucher turns a locked voucher's edit into a view.
        cmdSave->setVisible(m_mode == 1 || m_mode == 2);
        title = (m_mode == 2 ? QStringLiteral("Edit ") : QStringLiteral("View ")) + name;
        break;
    }
    default:
        // Any other mode shows a message and returns with the grid reset but no title, entry row
        // or totals.
        vb::MsgBox(QStringLiteral("Invalid Mode Requested"));
        return;
    }
    lbVType->setText(title);
    // Every opening, view included, ends with an empty row appended and fresh totals.
    appendEmptyRow(true);
    RefreshTotals();
}

// Clears the entry fields and renumbers (mode 1 only), then rebuilds the grid from the header and
// copies each column's hidden state, width, alignment and data type into the one-row totals strip
// so its columns sit under the grid's.
void frmAddEdit_MultiV::ResetForm()
{
    txtNarration->clear();
    txtVNo->clear();
    txtVNo->setProperty("Tag", QString());
    ShowNextVoucherNo();

    // Redrawing stays off while the columns are rebuilt; End turns it back on before the strip is
    // set up.
    QeRedrawOff redrawOff(fg);
    fg->Clear();
    fg->setRows(1);
    fg->setCols(1);
    fg->setFormatString(headerText());
    for (int c : {int(colTDtlID), int(colAccID), int(colBaseGrpID), int(colAgRefStr), int(colAgRefType)}) {
        fg->setColHidden(c, true);
    }
    struct { int col; int width; int align; } const shown[] = {
        {colSrNo, 500, QeFlexGrid::flexAlignLeftTop},
        {colDrCr, 600, QeFlexGrid::flexAlignLeftTop},
        {colAccountName, 3000, QeFlexGrid::flexAlignLeftTop},
        {colDebit, kAmountWidthTwips, QeFlexGrid::flexAlignRightTop},
        {colCredit, kAmountWidthTwips, QeFlexGrid::flexAlignRightTop},
        {colRemarks, kRemarksWidthTwips, QeFlexGrid::flexAlignLeftTop},
    };
    for (const auto &s : shown) {
        fg->setColWidth(s.col, s.width);
        fg->setColAlignment(s.col, s.align);
    }
    basQeFlexGrid::FormatHeaderRow(fg);
    // The remarks give the figures the room they need beyond their widths, down to the header.
    fg->setColGivesRoom(colRemarks, true);
    fg->setColDataType(colDebit, QeFlexGrid::flexDTCurrency);
    fg->setColDataType(colCredit, QeFlexGrid::flexDTCurrency);
    // The side combo stores 1 for Dr and 2 for Cr, the two values sideOf accepts.
    fg->setColComboList(colDrCr, QStringLiteral("#1;Dr|#2;Cr"));
    fg->setEditable(QeFlexGrid::flexEDKbdMouse);
    redrawOff.End();

    fs->Clear();
    fs->setRows(1);
    // The strip has no fixed header row or column: its only row, row 0, holds the totals.
    fs->setFixedRows(0);
    fs->setFixedCols(0);
    fs->setCols(fg->Cols());
    for (int c = 0; c < fg->Cols(); ++c) {
        fs->setColHidden(c, fg->ColHidden(c));
        fs->setColWidth(c, fg->ColWidth(c));
        fs->setColAlignment(c, fg->ColAlignment(c));
        fs->setColDataType(c, fg->ColDataType(c));
    }
    fs->setColWidth(colRemarks, kRemarksWidthTwips);
    fs->setColGivesRoom(colRemarks, true);
    fs->setEditable(QeFlexGrid::flexEDNone);
}

// Only a new voucher is renumbered; the number depends on the date and voucher type and is asked
// for again each time a date is accepted. Example: number 7 of a type whose short code is PYMNT
// shows as PYMNT-0007.
void frmAddEdit_MultiV::ShowNextVoucherNo()
{
    if (m_mode != 1) { return; }
    const int n = ThisApp::GetNextVoucherNo(DateOf(txtDT), m_vTypeID, 0);
    txtVNo->setProperty("Tag", QString::number(n));
    txtVNo->setText(VoucherNoText(m_vTypeID, n));
}

// Fills the date, number, narration and lines of voucher m_vID of type m_vTypeID, in line-id
// order. Returns false after a message when the voucher or its lines cannot be read;
// Connect_MultiV then disables Save.
bool frmAddEdit_MultiV::LoadVoucher()
{
    const QString criteria = QStringLiteral(" VoucherTypeID=") + QString::number(m_vTypeID)
                             + QStringLiteral(" and TransID=") + QString::number(m_vID);
    Trans_class rs;
    if (!rs.GetRec(criteria)) {
        vb::MsgBox(QStringLiteral("Unable To Fetch Voucher Info"));
        return false;
    }
    SetDate(txtDT, rs.VoucherDate());
    txtVNo->setProperty("Tag", QString::number(rs.VoucherNo()));
    txtVNo->setText(rs.VoucherNoString());
    txtNarration->setText(rs.Narration());

    QeRecordsetPtr lines = cSQL->GetRecordset(
        QStringLiteral("SELECT TransDetails.TransDetailID, TransDetails.DrCrID, TransDetails.AccountID, ")
            + QStringLiteral(" TransDetails.DebitAmount, TransDetails.CreditAmount, TransDetails.Remarks,Accounts.AccountName ")
            + QStringLiteral(" FROM TransDetails INNER JOIN Accounts ON TransDetails.AccountID = Accounts.AccountID")
            + QStringLiteral(" where ") + criteria + QStringLiteral(" Order By TransDetails.TransDetailID"),
        true, 3);
    if (!lines->IsOpen()) {
        // Without its lines the voucher cannot be shown soundly, so it cannot be changed either.
        vb::MsgBox(QStringLiteral("Unable To Fetch Voucher Info"));
        return false;
    }
    while (!lines->IsEOF()) {
        const int r = basQeFlexGrid::AddGridRow(fg, true, false, -1);
        fg->setTextMatrix(r, colTDtlID, lines->Text(QStringLiteral("TransDetailID")));
        fg->setTextMatrix(r, colAccID, lines->Text(QStringLiteral("AccountID")));
        fg->setTextMatrix(r, colDrCr, lines->Text(QStringLiteral("DrCrID")));
        fg->setTextMatrix(r, colAccountName, lines->Text(QStringLiteral("AccountName")));
        fg->setTextMatrix(r, colDebit, Currency::fromVariant(lines->Value(QStringLiteral("DebitAmount"))).toPlainText());
        fg->setTextMatrix(r, colCredit, Currency::fromVariant(lines->Value(QStringLiteral("CreditAmount"))).toPlainText());
        fg->setTextMatrix(r, colRemarks, lines->Text(QStringLiteral("Remarks")));
        lines->MoveNext();
    }
    cSQL->DisconnectRecordset(lines);

    // The switch to view comes after the lines are loaded, so a locked voucher is still shown in
    // full; only Save is hidden (see Connect_MultiV).
    if (rs.IsLocked() != 0 && m_mode == 2 && !MayChangeLockedVoucher()) { m_mode = 3; }
    return true;
}

// Sums the debit and credit columns of every shown data row into the strip's row 0, then widens
// the amount columns to fit. Example: lines Dr 500, Cr 300, Cr 200 and a hidden Dr 100 give 500
// and 500.
void frmAddEdit_MultiV::RefreshTotals()
{
    Currency debit, credit;
    for (int r = 1; r < fg->Rows(); ++r) {
        if (fg->RowHidden(r)) { continue; }
        debit += CellMoney(fg, r, colDebit);
        credit += CellMoney(fg, r, colCredit);
    }
    if (fs->Rows() < 1) { fs->setRows(1); }
    fs->setTextMatrix(0, colDebit, debit.toPlainText());
    fs->setTextMatrix(0, colCredit, credit.toPlainText());
    fitFigureColumns();
}

void frmAddEdit_MultiV::fitFigureColumns()
{
    // The lines and the totals strip show their figures whole, in columns of one width each:
    // as wide as the wider of the two needs for the figures they hold now, and no less than
    // designed. The remarks give the room (the grids' own rule).
    for (int c : {int(colDebit), int(colCredit)}) {
        // Each column is first set back to its designed width so it can narrow again once a large
        // figure is gone; the widths the two grids then report are compared.
        fg->setColWidth(c, kAmountWidthTwips);
        fs->setColWidth(c, kAmountWidthTwips);
        const int w = std::max(fg->ColWidth(c), fs->ColWidth(c));
        fg->setColWidth(c, w);
        fs->setColWidth(c, w);
    }
}

// ---- buttons ----------------------------------------------------------------------------------

void frmAddEdit_MultiV::cmdSave_Click()
{
    // A date still being typed is finished first; the journal is saved with the date it shows.
    if (QeDateTyping::RefuseUnfinished(this)) { return; }
    // Then any figure outside its range is refused.
    if (QeEntryHabits::RefuseFigures(this)) { return; }
    // One save at a time: Save stays disabled until it has finished.
    if (m_saving) { return; }
    bool ok = false;
    {
        // The flag is set only for the save and restored on leaving the block, even by an
        // exception.
        const QScopedValueRollback saving(m_saving, true);
        // The save lets window events run between its lines; the buttons wait for it, and
        // come back as they were however it ends.
        QPushButton *const buttons[] = {cmdSave, cmdClose, cmdDelselRow};
        bool wasEnabled[3];
        for (int i = 0; i < 3; ++i) {
            wasEnabled[i] = buttons[i]->isEnabled();
            buttons[i]->setEnabled(false);
        }
        // Restoring each button's earlier state, rather than simply enabling it, keeps Save
        // disabled when it was disabled before, as after a failed load.
        const auto enable = qScopeGuard([&] {
            for (int i = 0; i < 3; ++i) { buttons[i]->setEnabled(wasEnabled[i]); }
        });
        ok = SaveVoucher();
    }
    if (!ok) { return; }
    // After a new voucher the window stays open for the next one, with the date kept and a fresh
    // number; after an edit it closes as accepted.
    if (m_mode == 1) {
        ResetForm();
        appendEmptyRow(true);
        RefreshTotals();
    } else {
        accept();
    }
}

void frmAddEdit_MultiV::cmdDelselRow_Click()
{
    const int r = fg->Row();
    // The header, the last row and a row already hidden cannot be deleted; the default answer is
    // No.
    if (r < 1 || r >= fg->Rows() - 1 || fg->RowHidden(r)) { return; }
    if (vb::MsgBox(QStringLiteral("Sure To Remove Row?"), vb::vbYesNo | vb::vbDefaultButton2) != vb::vbYes) { return; }
    // Hiding rather than removing leaves the row's cells in the grid; the totals and the cursor
    // moves skip it.
    fg->setRowHidden(r, true);
    basQeFlexGrid::RenumberSerialColumn(fg, false);
    RefreshTotals();
    // The cursor goes on to the next row still shown (the last row always is).
    for (int n = r + 1; n < fg->Rows(); ++n) {
        if (!fg->RowHidden(n)) {
            fg->setRow(n);
            break;
        }
    }
}

// ---- the grid ---------------------------------------------------------------------------------

int frmAddEdit_MultiV::sideOf(int row) const
{
    // A blank or unreadable side reads as 0, as does any value other than 1 or 2; the handlers
    // treat 0 as no side chosen.
    const int side = vb::ToInt32(fg->ValueMatrix(row, colDrCr)).value_or(0);
    return side == 1 || side == 2 ? side : 0;
}

bool frmAddEdit_MultiV::hasAccount(int row) const { return fg->ValueMatrix(row, colAccID) > 0; }

// Decides whether a cell may be edited and, when the line is not ready for it, moves the cursor to
// the cell that must come first. The account name is never typed: Enter opens a picker instead
// (see fg_KeyDown).
void frmAddEdit_MultiV::fg_BeforeEdit(int row, int col, bool *cancel)
{
    // The header row is left to the grid.
    if (row < 1) { return; }
    const int side = sideOf(row);
    switch (col) {
    case colAccountName:
        *cancel = true;
        break;
    case colDebit:
    case colCredit: {
        // An amount needs the line's side and account first: the Debit cell is emptied and the
        // cursor goes to what is missing.
        if (side == 0 || !hasAccount(row)) {
            fg->setTextMatrix(row, colDebit, QString());
            moveTo(row, side == 0 ? colDrCr : colAccountName);
            *cancel = true;
            break;
        }
        // The amount goes in the side's own column; the other one is emptied.
        const int own = side == 1 ? colDebit : colCredit;
        fg->setTextMatrix(row, side == 1 ? colCredit : colDebit, QString());
        if (col != own) {
            moveTo(row, own);
            *cancel = true;
            break;
        }
        // An amount, as in every amount box: keys, pastes and drops alike.
        fg->setEditFigure(QeFigure::Amount(own == colDebit ? QStringLiteral("Debit") : QStringLiteral("Credit")));
        break;
    }
    case colRemarks:
        // Remarks need a side first; the account is not checked here.
        if (side == 0) {
            fg->setTextMatrix(row, colRemarks, QString());
            moveTo(row, colDrCr);
            *cancel = true;
        }
        break;
    case colSrNo:
    case colDrCr:
        break;
    default:
        // The hidden columns are the window's own.
        *cancel = true;
        break;
    }
}

// Moves the cursor on after an edit: side, then account, then amount, then remarks, then the Dr/Cr
// cell of the next shown row, appending a row when none is left below.
void frmAddEdit_MultiV::fg_AfterEdit(int row, int col)
{
    const int side = row >= 1 ? sideOf(row) : 0;
    switch (col) {
    case colDrCr:
        if (side == 0) {
            moveTo(row, colDrCr);
            break;
        }
        // The side chosen: the other side's amount goes and the account comes next.
        fg->setTextMatrix(row, side == 1 ? colCredit : colDebit, QString());
        moveTo(row, colAccountName);
        break;
    case colDebit:
    case colCredit:
        // Only an amount typed in the side's own column moves on to the remarks; otherwise the
        // cursor stays.
        if ((col == colDebit && side == 1) || (col == colCredit && side == 2)) {
            fg->setTextMatrix(row, col == colDebit ? colCredit : colDebit, QString());
            moveTo(row, colRemarks);
        }
        break;
    case colRemarks:
        if (!hasAccount(row)) {
            moveTo(row, colAccountName);
        } else if (side != 0) {
            int next = -1;
            for (int n = row + 1; n < fg->Rows(); ++n) {
                if (!fg->RowHidden(n)) {
                    next = n;
                    break;
                }
            }
            // No shown row below: a new one is appended and becomes the target.
            if (next < 0) { next = basQeFlexGrid::AddGridRow(fg, true, false, -1); }
            moveTo(next, colDrCr);
        }
        break;
    default:
        break;
    }
    RefreshTotals();
}

// Chooses the list passed to ThisApp::PickFromPopup from the voucher type and the line's side;
// types without a case, and a line without a side in types 2 and 3, share one list.
int frmAddEdit_MultiV::pickKind(int side) const
{
    switch (m_vTypeID) {
    case 2: return side == 1 ? 115 : (side == 2 ? 16 : 105);
    case 3: return side == 1 ? 16 : (side == 2 ? 114 : 105);
    case 10: return 16;
    default: return 105;
    }
}

// Opens the account picker seeded with the line's current account (-1 when none) and name. A
// cancelled pick or an id not above zero leaves the line as it was; otherwise the id, the name and
// the account's base group are stored and the cursor goes to the side's amount column, or to the
// side when none is chosen.
void frmAddEdit_MultiV::PickAccount(int row)
{
    if (row < 1 || row >= fg->Rows()) { return; }
    int id = hasAccount(row) ? vb::ToInt32(fg->ValueMatrix(row, colAccID)).value_or(-1) : -1;
    QString name = fg->TextMatrix(row, colAccountName);
    const int side = sideOf(row);
    if (!ThisApp::PickFromPopup(pickKind(side), id, name, QString()) || id <= 0) { return; }
    fg->setTextMatrix(row, colAccID, QString::number(id));
    fg->setTextMatrix(row, colAccountName, name);
    fg->setTextMatrix(row, colBaseGrpID, QString::number(ThisApp::GetAccountBaseGroupID(id)));
    moveTo(row, side == 1 ? colDebit : (side == 2 ? colCredit : colDrCr));
}

void frmAddEdit_MultiV::fg_KeyDown(int *keyCode, int)
{
    // Key code 13 (Enter) on the account column of a data row, outside an edit, opens the picker.
    if (*keyCode == 13 && fg->Col() == colAccountName && fg->Row() >= 1 && !fg->IsEditing()) {
        *keyCode = 0;
        PickAccount(fg->Row());
    }
}

void frmAddEdit_MultiV::fg_GotFocus()
{
    fg->ShowGridFocus(true);
    // The cursor is kept off the serial and hidden id columns that sit left of the side column.
    if (fg->Col() < colDrCr) { fg->setCol(colDrCr); }
    if (fg->Row() < 1 && fg->Rows() > 1) { fg->setRow(1); }
}

void frmAddEdit_MultiV::fg_LostFocus() { fg->ShowGridFocus(false); }

void frmAddEdit_MultiV::moveTo(int row, int col)
{
    fg->setRow(row);
    fg->setCol(col);
}

void frmAddEdit_MultiV::appendEmptyRow(bool select)
{
    basQeFlexGrid::AddGridRow(fg, true, select, QString());
}

int frmAddEdit_MultiV::VoucherNoTag() const
{
    // A number that no 32-bit number can be counts as none.
    return vb::ValCur(txtVNo->property("Tag").toString()).toIntHalfEven().value_or(0);
}

void frmAddEdit_MultiV::keyPressEvent(QKeyEvent *event)
{
    // Esc is swallowed so it never reaches QDialog, whose own Esc handling rejects the dialog; the
    // window closes through Cancel / Close or its frame.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
