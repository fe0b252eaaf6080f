/*
 * Builds the settlement window and runs its cycle. Connect_VoucherRef stores the voucher's
 * company, account, amount, mode and incoming against-reference string, and LoadBills fills the
 * advance box and the bill grid from that string and a query. Every edit, F5 fill or advance
 * change then flows through RefreshTotals into the adjusted total and the balance still to adjust.
 * The m_recalc flag, shared by these methods, keeps RefreshTotals silent while the form is being
 * filled and stops it from re-entering itself. Done turns the grid and the advance back into a
 * string through CheckSettlement; Cancel and Esc clear it.
 */
#include "platform/QeFigure.h"
#include "platform/QeFigureBoxes.h"
#include "vouchers/frmAddEdit_AgainstRef.h"

#include "core/QeGlobals.h"
#include "core/QeRecordset.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "lists/basQeFlexGrid.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/QeEntryHabits.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "vouchers/QeVoucherCommon.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace QeVoucherCommon;

namespace {

using QeControls::PaintBack;
using QeControls::px;

// Key code compared in fg_KeyDown; the advance box is checked against Qt::Key_F5 instead, in
// eventFilter.
constexpr int kF5 = 116;

// A fixed-height white label for plain text; widths are given in twips and converted by px, as are
// all sizes in this window.
QLabel *whiteLabel(QWidget *parent, const char *name, double widthTwips)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFixedSize(px(widthTwips), px(375));
    PaintBack(l, 0xFFFFFF);
    return l;
}

// The same for a figure: at least as wide as designed, wider for a figure that needs it (a
// balance may be below zero).
QLabel *whiteFigureLabel(QWidget *parent, const char *name, double widthTwips)
{
    // Negating the maximum gives a rule symmetric about zero, so a balance below zero lies within
    // it as well as a positive one.
    QeFigure::Rule rule = QeFigure::Amount(QLatin1String(name));
    rule.minimum = -rule.maximum;
    auto *l = new QeFigureBoxes::FigureLabel(parent, rule, px(widthTwips));
    l->setObjectName(QLatin1String(name));
    l->setFixedHeight(px(375));
    PaintBack(l, 0xFFFFFF);
    return l;
}

} // namespace

std::vector<frmAddEdit_AgainstRef::RefEntry> frmAddEdit_AgainstRef::ParseRefString(const QString &text)
{
    std::vector<RefEntry> out;
    if (text.isEmpty()) { return out; }
    // Example: "1``12``3``500!~2``0``0``100" yields a bill entry for voucher 12 of type 3 with
    // 500, then an advance entry of 100; an empty text yields no entries.
    const QStringList entries = text.split(QStringLiteral("!~"));
    for (const QString &entry : entries) {
        const QStringList f = entry.split(QStringLiteral("``"));
        // A piece with more or fewer than four fields, such as the empty piece after a trailing
        // separator, is skipped without failing the rest of the string.
        if (f.size() != 4) { continue; }
        RefEntry e;
        bool okType = false, okID = false, okVType = false;
        e.type = f[0].trimmed().toInt(&okType);
        e.voucherID = f[1].trimmed().toInt(&okID);
        e.voucherTypeID = f[2].trimmed().toInt(&okVType);
        // The amount field is handed to Currency::parse as it stands, while the three ids are
        // trimmed first.
        const auto amount = Currency::parse(f[3]);
        // Fields that are not numbers make no entry: they never reach the bill query.
        if (!okType || !okID || !okVType || !amount) { continue; }
        e.amount = *amount;
        out.push_back(e);
    }
    return out;
}

// Builds the fixed-size layout and wires the grid events, the advance box and the buttons; nothing
// is loaded until Connect_VoucherRef.
frmAddEdit_AgainstRef::frmAddEdit_AgainstRef(QWidget *parent) : QDialog(parent)
{
    using namespace QeEntryHabits;
    setObjectName(QStringLiteral("frmAddEdit_AgainstRef"));
    setWindowTitle(QStringLiteral("Against Ref"));
    QeControls::FixedDialogFrame(this);
    setFont(QFont(QStringLiteral("Calibri"), 10));
    basQeGlobal::RegisterForm(this);
    setFixedSize(px(9600), px(5445));

    lbAccName = whiteLabel(this, "lbAccName", 5055);
    lbAmtToSettle = whiteFigureLabel(this, "lbAmtToSettle", 1335);
    cmdCleanRef = QeControls::MakeButton(this, "cmdCleanRef", QStringLiteral("&CleanRef"));
    QeWindowActs::SetButtonKind(cmdCleanRef, QeWindowActs::ButtonKind::DropsTyping);
    cmdCleanRef->setFixedSize(px(1215), px(375));
    txtAdvance = new QLineEdit(this);
    txtAdvance->setObjectName(QStringLiteral("txtAdvance"));
    txtAdvance->setFixedSize(px(1215), px(405));
    txtAdvance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Apply(txtAdvance, EnterMovesOn | DigitsAndPoint | FocusColour);
    QeEntryHabits::KeepFigure(txtAdvance, QeFigure::Amount(QStringLiteral("Advance")));
    // The dialog watches the advance box's keys so that F5 there fills the rest into the advance
    // (see eventFilter).
    txtAdvance->installEventFilter(this);

    fg = new QeFlexGrid(this);
    fg->setObjectName(QStringLiteral("fg"));
    fg->setFixedSize(px(9255), px(2655));

    lbBalToAdj = whiteFigureLabel(this, "lbBalToAdj", 1335);
    lbTotalAdjusted = whiteFigureLabel(this, "lbTotalAdjusted", 1335);
    lbTotalAdjusted->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    {
        QFont f(QStringLiteral("Calibri"), 9);
        f.setBold(true);
        lbTotalAdjusted->setFont(f);
    }
    cmdCancel = QeControls::MakeButton(this, "cmdCancel", QStringLiteral("&Cancel"));
    QeWindowActs::SetButtonKind(cmdCancel, QeWindowActs::ButtonKind::DropsTyping);
    cmdCancel->setFixedSize(px(1455), px(435));
    cmdDone = QeControls::MakeButton(this, "cmdDone", QStringLiteral("&Done"));
    cmdDone->setFixedSize(px(1215), px(435));

    auto *head = new QVBoxLayout;
    auto *accountRow = new QHBoxLayout;
    accountRow->addWidget(new QLabel(QStringLiteral("Account"), this));
    accountRow->addWidget(lbAccName);
    accountRow->addStretch();
    accountRow->addWidget(cmdCleanRef);
    auto *amountRow = new QHBoxLayout;
    amountRow->addWidget(new QLabel(QStringLiteral("Amount To Settle"), this));
    amountRow->addWidget(lbAmtToSettle);
    amountRow->addStretch();
    auto *lAdv = QeControls::BuddyLabel(this, QStringLiteral("Amount To Adjust As An ADVANCE"), txtAdvance);
    amountRow->addWidget(lAdv);
    amountRow->addWidget(txtAdvance);
    head->addLayout(accountRow);
    head->addLayout(amountRow);

    auto *foot = new QHBoxLayout;
    foot->addWidget(new QLabel(QStringLiteral("Balance To Adjust"), this));
    foot->addWidget(lbBalToAdj);
    foot->addStretch();
    foot->addWidget(lbTotalAdjusted);
    QHBoxLayout *buttons = QeControls::ButtonRow({cmdDone});
    buttons->insertWidget(0, cmdCancel);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(px(120), px(120), px(120), px(120));
    outer->addLayout(head);
    outer->addWidget(fg);
    outer->addLayout(foot);
    outer->addLayout(buttons);

    QeControls::SetTabOrder({txtAdvance, fg, cmdDone, cmdCancel, cmdCleanRef});

    connect(fg, &QeFlexGrid::BeforeEdit, this, &frmAddEdit_AgainstRef::fg_BeforeEdit);
    connect(fg, &QeFlexGrid::AfterEdit, this, &frmAddEdit_AgainstRef::fg_AfterEdit);
    connect(fg, &QeFlexGrid::KeyDown, this, &frmAddEdit_AgainstRef::fg_KeyDown);
    connect(fg, &QeFlexGrid::GotFocus, this, &frmAddEdit_AgainstRef::fg_GotFocus);
    connect(fg, &QeFlexGrid::LostFocus, this, &frmAddEdit_AgainstRef::fg_LostFocus);
    // Every text change of the advance box recomputes the totals, including changes made by code;
    // m_recalc is what keeps those calls quiet while the form is being filled.
    connect(txtAdvance, &QLineEdit::textChanged, this, &frmAddEdit_AgainstRef::RefreshTotals);
    connect(cmdDone, &QPushButton::clicked, this, &frmAddEdit_AgainstRef::cmdDone_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAddEdit_AgainstRef::cmdCancel_Click);
    connect(cmdCleanRef, &QPushButton::clicked, this, &frmAddEdit_AgainstRef::cmdCleanRef_Click);

    basQeGlobal::CenterForm(this);
}

frmAddEdit_AgainstRef::~frmAddEdit_AgainstRef() { QeControls::DetachControls(this); }

// Must run before the window is shown: it clears the form, stores the voucher's ids, amount and
// mode, and rebuilds everything from ThisVAGStr. Recalculation stays off until the bills are
// loaded, then one RefreshTotals fills the totals.
void frmAddEdit_AgainstRef::Connect_VoucherRef(int ThisVCompID, int ThisVTypeID, int ThisVAccID, Currency Amt,
                                               const QString &ThisVAGStr, int ThisVMode)
{
    m_recalc = false;
    ResetForm();
    m_compID = ThisVCompID;
    m_vTypeID = ThisVTypeID;
    m_accID = ThisVAccID;
    m_amt = Amt;
    m_mode = ThisVMode;
    ActiveAGRefStr = ThisVAGStr;

    // Clean Ref, which throws away the incoming string, is offered only in mode 2, the one mode in
    // which rows start from the string's amounts.
    cmdCleanRef->setVisible(ThisVMode == 2);
    if (IsDevMode) { setWindowTitle(QString::number(ThisVAccID)); }

    lbAccName->setText(ThisApp::GetAccountName(ThisVAccID));
    lbAmtToSettle->setText(Amt.toPlainText());
    QPalette p = lbAmtToSettle->palette();
    p.setColor(QPalette::WindowText, ThisVTypeID == 3 ? QColor(255, 0, 0) : QColor(0, 0, 255));
    lbAmtToSettle->setPalette(p);

    LoadBills();
    m_recalc = true;
    RefreshTotals();
}

// Empties the totals, the advance and the grid down to one row and one column; LoadBills sets the
// columns again, and both callers run it straight after.
void frmAddEdit_AgainstRef::ResetForm()
{
    lbBalToAdj->clear();
    txtAdvance->clear();
    lbTotalAdjusted->clear();
    fg->Clear();
    fg->setRows(1);
    fg->setCols(1);
    fg->setFontName(QStringLiteral("Calibri"));
}

// Advance entries (type 2) are summed into the advance box; every other entry adds an OR clause so
// that its bill is listed even when its balance is no longer positive. The query lists the
// account's debit lines in vouchers of the company whose CancelStatus is 0, oldest first.
void frmAddEdit_AgainstRef::LoadBills()
{
    txtAdvance->setText(QStringLiteral("0"));
    const std::vector<RefEntry> entries = ParseRefString(ActiveAGRefStr);
    QString refFilter;
    for (const RefEntry &e : entries) {
        if (e.type == 2) {
            // Several advance entries add up: two of 50 and 25 leave 75 in the box. m_recalc is
            // off here, so these text changes trigger no totals.
            txtAdvance->setText((QeFigure::ValueOf(txtAdvance->text()) + e.amount).toPlainText());
        } else {
            refFilter += QStringLiteral(" or (Trans.VoucherID=") + QString::number(e.voucherID)
                         + QStringLiteral(" and Trans.VoucherTypeID=") + QString::number(e.voucherTypeID) + QLatin1Char(')');
        }
    }

    // With no references the condition is just the positive-balance test; each reference widens
    // it, e.g. "( (Bal > 0) or (Trans.VoucherID=12 and Trans.VoucherTypeID=3))".
    const QString sql = QStringLiteral("Select Trans.VoucherID,Trans.VoucherTypeID,Trans.VoucherNoString ,Trans.VoucherDate,")
                        + QStringLiteral(" TransDetails.DebitAmount as [VAmt],")
                        + QStringLiteral(" TransDetails.AmtAdjusted,TransDetails.DebitAmount-TransDetails.AmtAdjusted as [Bal]")
                        + QStringLiteral(" From TransDetails")
                        + QStringLiteral(" Inner Join Trans On Trans.TransID=TransDetails.TransID")
                        + QStringLiteral(" Where Trans.CancelStatus = 0")
                        + QStringLiteral(" and Trans.CompanyID=") + QString::number(m_compID)
                        + QStringLiteral(" and TransDetails.AccountID=") + QString::number(m_accID)
                        + QStringLiteral(" and (") + QStringLiteral(" (TransDetails.DebitAmount-TransDetails.AmtAdjusted > 0)")
                        + refFilter + QStringLiteral(")") + QStringLiteral(" Order By Trans.VoucherDate asc");
    // In developer mode the query text is shown before it runs.
    if (IsDevMode) { vb::MsgBox(sql); }
    QeRecordsetPtr rs = cSQL->GetRecordset(sql, true, 3);

    // Nine columns in the order of the GridColumn values; the id columns are hidden but keep the
    // values CheckSettlement writes back into the string.
    fg->setFormatString(QStringLiteral("SrNo|VID|VTID|VType|VNo|VDate|VAmt|BalAmt|AmtToAdj"));
    fg->setColHidden(colVID, true);
    fg->setColHidden(colVTID, true);
    // The serial numbers and amounts are figures, shown whole.
    for (int c : {int(colSrNo), int(colVID), int(colVTID)}) { fg->setColDataType(c, QeFlexGrid::flexDTLong); }
    for (int c : {int(colVAmt), int(colBalAmt), int(colAmtToAdj)}) { fg->setColDataType(c, QeFlexGrid::flexDTCurrency); }

    // A query that does not open leaves the list of bills empty.
    if (rs->IsOpen()) {
        while (!rs->IsEOF()) {
            const int r = basQeFlexGrid::AddGridRow(fg, true, false, -1);
            // A stored id that no 32-bit id can be reads as none (0), never as another bill's.
            const int vid = Currency::fromVariant(rs->Value(QStringLiteral("VoucherID"))).toIntHalfEven().value_or(0);
            const int vtid = Currency::fromVariant(rs->Value(QStringLiteral("VoucherTypeID"))).toIntHalfEven().value_or(0);
            const Currency bal = Currency::fromVariant(rs->Value(QStringLiteral("Bal")));
            fg->setTextMatrix(r, colVID, QString::number(vid));
            fg->setTextMatrix(r, colVTID, QString::number(vtid));
            fg->setTextMatrix(r, colVType, ThisApp::GetVoucherTypeName(vtid));
            fg->setTextMatrix(r, colVNo, rs->Text(QStringLiteral("VoucherNoString")));
            fg->setTextMatrix(r, colVDate, basQeGlobal::FormatDate(rs->Value(QStringLiteral("VoucherDate")).toDateTime(), false));
            fg->setTextMatrix(r, colVAmt, basQeGlobal::FormatMoney(Currency::fromVariant(rs->Value(QStringLiteral("VAmt"))), true, false));
            fg->setTextMatrix(r, colBalAmt, basQeGlobal::FormatMoney(bal, true, false));
            // Outside mode 2 every bill starts with nothing to adjust. In mode 2 a bill named in
            // the string starts with its amount, and its shown balance has that amount added back:
            // Bal 200 with an entry of 300 shows 500, which is also the most fg_AfterEdit lets the
            // row take. A bill with no entry keeps an empty cell, which CellMoney counts as zero.
            if (m_mode != 2) {
                fg->setTextMatrix(r, colAmtToAdj, QStringLiteral("0"));
            } else if (!entries.empty()) {
                for (const RefEntry &e : entries) {
                    if (e.voucherID == vid && e.voucherTypeID == vtid) {
                        fg->setTextMatrix(r, colAmtToAdj, e.amount.toPlainText());
                        fg->setTextMatrix(r, colBalAmt, basQeGlobal::FormatMoney(bal + e.amount, true, false));
                        break;
                    }
                }
            }
            rs->MoveNext();
        }
    }
    // The recordset is handed back whether or not it opened.
    cSQL->DisconnectRecordset(rs);

    basQeFlexGrid::FormatHeaderRow(fg);
    fg->setColWidth(colSrNo, 500);
    fg->setColWidth(colVType, 1500);
    fg->setColWidth(colVNo, 2500);
    for (int c : {int(colVDate), int(colVAmt), int(colBalAmt), int(colAmtToAdj)}) { fg->setColWidth(c, 1000); }
    for (int c : {int(colVAmt), int(colBalAmt), int(colAmtToAdj)}) { fg->setColAlignment(c, QeFlexGrid::flexAlignRightTop); }
    // The whole grid is set editable, but fg_BeforeEdit refuses every column except the amount to
    // adjust.
    fg->setEditable(QeFlexGrid::flexEDKbdMouse);
}

// Sums the advance and every row's amount to adjust, keeps the sum for TotalAdjusted, and shows
// the amount to settle minus it as the balance to adjust. Example: to settle 1000 with an advance
// of 100 and rows of 300 and 200 gives a total of 600 and a balance of 400.
void frmAddEdit_AgainstRef::RefreshTotals()
{
    // Clearing the flag for the duration makes any call that arrives while the totals are being
    // written return at once.
    if (!m_recalc) { return; }
    m_recalc = false;
    Currency total = QeFigure::ValueOf(txtAdvance->text());
    for (int r = 1; r < fg->Rows(); ++r) { total += CellMoney(fg, r, colAmtToAdj); }
    m_totalAdjusted = total;
    lbTotalAdjusted->setText(basQeGlobal::FormatMoney(total, true, false));
    // The balance is worked from the label's text, read back with vb::ValCur, not from m_amt.
    lbBalToAdj->setText((vb::ValCur(lbAmtToSettle->text()) - total).toPlainText());
    m_recalc = true;
}

// Returns true, leaving ActiveAGRefStr holding the new settlement, only when every figure is in
// range and the parts equal the amount to settle; on any failure the string is empty and
// IsSaveCancelled is true. A sum that does not match shows no message of its own.
bool frmAddEdit_AgainstRef::CheckSettlement()
{
    // The settlement as the rows and the advance box hold it: one entry per bill with an
    // amount to adjust (type 1), then the advance (type 2).
    ActiveAGRefStr.clear();
    if (!FiguresInRange()) {
        IsSaveCancelled = true;
        return false;
    }
    QStringList entries;
    for (int r = 1; r < fg->Rows(); ++r) {
        const Currency amount = CellMoney(fg, r, colAmtToAdj);
        // Rows with an empty, zero or negative amount are left out of the string.
        if (amount <= Currency()) { continue; }
        // The ids come from the hidden columns; a cell that does not read as a 32-bit int writes
        // 0. Example entry: "1``12``3``300".
        entries << QStringLiteral("1``") + QString::number(vb::ToInt32(fg->ValueMatrix(r, colVID)).value_or(0))
                       + QStringLiteral("``") + QString::number(vb::ToInt32(fg->ValueMatrix(r, colVTID)).value_or(0))
                       + QStringLiteral("``") + amount.toPlainText();
    }
    const Currency advance = QeFigure::ValueOf(txtAdvance->text());
    // The advance entry comes after every bill entry and carries zero ids: an advance of 100 gives
    // "2``0``0``100".
    if (advance > Currency()) { entries << QStringLiteral("2``0``0``") + advance.toPlainText(); }
    ActiveAGRefStr = entries.join(QStringLiteral("!~"));

    // The parts must make up the amount exactly (compared unrounded).
    Currency total = advance;
    for (int r = 1; r < fg->Rows(); ++r) { total += CellMoney(fg, r, colAmtToAdj); }
    // Example: an amount of 1000 with rows of 300 and 500 and an advance of 150 makes 950, so the
    // check fails and the string is cleared.
    if (total != vb::ValCur(lbAmtToSettle->text())) {
        ActiveAGRefStr.clear();
        IsSaveCancelled = true;
        return false;
    }
    if (IsDevMode) { vb::MsgBox(ActiveAGRefStr); }
    IsSaveCancelled = false;
    return true;
}

bool frmAddEdit_AgainstRef::FiguresInRange()
{
    const Currency advance = QeFigure::ValueOf(txtAdvance->text());
    if (advance.isOverflow()) {
        vb::MsgBox(QStringLiteral("Advance Too Large"));
        return false;
    }
    Currency total = advance;
    for (int r = 1; r < fg->Rows(); ++r) {
        const Currency amount = CellMoney(fg, r, colAmtToAdj);
        if (amount.isOverflow()) {
            vb::MsgBox(QStringLiteral("Amount Too Large In Row ") + QString::number(r));
            return false;
        }
        // Checked after each addition, so the message names the first row at which the running
        // total leaves the range even when each single amount lies within it.
        total += amount;
        if (total.isOverflow()) {
            vb::MsgBox(QStringLiteral("Total Too Large At Row ") + QString::number(r));
            return false;
        }
    }
    return true;
}

void frmAddEdit_AgainstRef::cmdDone_Click()
{
    // A figure typed out of its box's range is refused before anything is written.
    if (QeEntryHabits::RefuseFigures(this)) { return; }
    // Only a settlement that CheckSettlement accepts closes the window; otherwise it stays open
    // with the string cleared.
    if (CheckSettlement()) { done(QDialog::Accepted); }
}

// Leaves the caller an empty string and IsSaveCancelled set, the same result a failed check gives.
void frmAddEdit_AgainstRef::cmdCancel_Click()
{
    IsSaveCancelled = true;
    ActiveAGRefStr.clear();
    done(QDialog::Rejected);
}

// Routing Esc and the frame's close button, which QDialog turns into reject, through
// cmdCancel_Click gives the caller the same results whichever way the window is dismissed.
void frmAddEdit_AgainstRef::reject() { cmdCancel_Click(); }

// Throws away the incoming references: with the string cleared LoadBills sets the advance to 0 and
// lists only bills with a positive balance, none with a starting amount. Recalculation is off
// while it reloads.
void frmAddEdit_AgainstRef::cmdCleanRef_Click()
{
    m_recalc = false;
    ActiveAGRefStr.clear();
    ResetForm();
    LoadBills();
    m_recalc = true;
    RefreshTotals();
}

// ---- the bill grid ----------------------------------------------------------------------------

void frmAddEdit_AgainstRef::fg_BeforeEdit(int, int col, bool *cancel)
{
    // Only the amount-to-adjust column can be edited; every other column is refused.
    if (col != colAmtToAdj) {
        *cancel = true;
        return;
    }
    // The amount to adjust is an amount, as in every amount box: keys, pastes and drops alike.
    fg->setEditFigure(QeFigure::Amount(QStringLiteral("Amount to adjust")));
}

void frmAddEdit_AgainstRef::fg_AfterEdit(int row, int)
{
    // Row 0 is the header; for it, or a row outside the grid, only the totals are refreshed.
    if (row >= 1 && row < fg->Rows()) {
        // Example: 700 typed against a bill whose balance reads 500 is cut back to 500.
        const Currency amount = CellMoney(fg, row, colAmtToAdj);
        const Currency balance = CellMoney(fg, row, colBalAmt);
        // The cell holds a figure (its edit rule), never below zero; no more than the bill's
        // balance is settled against it.
        if (amount > balance) { fg->setTextMatrix(row, colAmtToAdj, balance.toPlainText()); }
    }
    RefreshTotals();
}

// F5 on a data row fills it with what is still to adjust; the header row is left alone.
void frmAddEdit_AgainstRef::fg_KeyDown(int *keyCode, int)
{
    if (*keyCode == kF5 && fg->Row() >= 1 && fg->Row() < fg->Rows()) {
        *keyCode = 0;
        FillRestIntoBill(fg->Row());
    }
}

// Works out what is left to adjust without this row's own amount: the cell is zeroed, the totals
// refreshed and the balance label read. The row then gets the rest, capped by its bill balance;
// when nothing is left its former text comes back. Example: to settle 1000 with other parts of
// 700, the rest is 300; a bill with balance 200 gets 200, one with 500 gets 300.
void frmAddEdit_AgainstRef::FillRestIntoBill(int row)
{
    if (row < 1 || row >= fg->Rows()) { return; }
    const QString remembered = fg->TextMatrix(row, colAmtToAdj);
    fg->setTextMatrix(row, colAmtToAdj, QStringLiteral("0"));
    // Pending events are run before the totals are worked out and read back from the labels.
    QCoreApplication::processEvents();
    RefreshTotals();
    const Currency rest = vb::ValCur(lbBalToAdj->text());
    const Currency balance = CellMoney(fg, row, colBalAmt);
    if (rest <= Currency()) {
        fg->setTextMatrix(row, colAmtToAdj, remembered);
    } else if (rest <= balance) {
        fg->setTextMatrix(row, colAmtToAdj, rest.toPlainText());
    } else {
        fg->setTextMatrix(row, colAmtToAdj, balance.toPlainText());
    }
    RefreshTotals();
}

// The same for the advance box, with no cap: it takes the whole rest, or keeps its former value
// when nothing is left. Setting its text fires textChanged, and that signal refreshes the totals.
void frmAddEdit_AgainstRef::FillRestIntoAdvance()
{
    const Currency remembered = QeFigure::ValueOf(txtAdvance->text());
    txtAdvance->setText(QStringLiteral("0"));
    QCoreApplication::processEvents();
    RefreshTotals();
    const Currency rest = vb::ValCur(lbBalToAdj->text());
    txtAdvance->setText(rest > Currency() ? rest.toPlainText() : remembered.toPlainText());
}

// On entry the cursor is put on the first row shown if it sits on the header, and moved off the
// serial and hidden id columns onto the amount column. Exceptions are swallowed; only developer
// mode shows them.
void frmAddEdit_AgainstRef::fg_GotFocus()
{
    try {
        fg->ShowGridFocus(true);
        if (fg->Rows() > 1 && fg->Row() < 1) {
            int top = fg->TopRow();
            if (top < 1) { top = 1; }
            fg->setRow(top);
        }
        // SrNo and the hidden ids are no place to stand.
        if (fg->Col() < colVType) { fg->setCol(colAmtToAdj); }
    } catch (const std::exception &e) {
        if (IsDevMode) {
            vb::MsgBox(QStringLiteral("Error 0 (") + QString::fromUtf8(e.what())
                       + QStringLiteral(") in procedure fg_GotFocus of Form frmAddEdit_AgainstRef"));
        }
    }
}

void frmAddEdit_AgainstRef::fg_LostFocus() { fg->ShowGridFocus(false); }

// F5 in the advance box is consumed here and never reaches the box; every other event goes on as
// usual.
bool frmAddEdit_AgainstRef::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtAdvance && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F5) {
        FillRestIntoAdvance();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
