/*
 * Builds and runs a three-row voucher window for payment, receipt, contra and two more kinds. Each
 * row picks an account from a combo and has an amount, a hidden stored line id and a cheque strip
 * that shows only for bank accounts. Connect_AddEditAdvVoucher is the entry point: it records
 * type, id and mode, clears the boxes, lets SetVoucherType fill captions, sides and account lists
 * from kTypes, loads a stored voucher in modes 2 and 3, and then numbers and totals it. The
 * amounts are tied together: row 2 is row 1 less row 3, and the total is row 2 plus row 3, with
 * m_ready stopping these sums from re-entering. Focus leaving a combo or an amount box, caught in
 * eventFilter, drives the sums and the balance labels.
 */
#include "platform/QeWindowActs.h"
#include "platform/QeFigure.h"
#include "vouchers/frmAddEdit_Voucher.h"

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/QeDateTyping.h"
#include "platform/QeEntryHabits.h"
#include "platform/QeFigureBoxes.h"
#include "platform/VB.h"
#include "records/documents/Trans_class.h"
#include "vouchers/QeVoucherCommon.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace QeVoucherCommon;

namespace {

using QeControls::DateOf;
using QeControls::MakeLabel;
using QeControls::PaintBack;
using QeControls::px;
using QeControls::SetDate;

// Makes a named line edit limited to maxLength characters, with a fixed width given in twips and
// converted to pixels by px.
QLineEdit *box(QWidget *parent, const QString &name, int maxLength, double widthTwips)
{
    QLineEdit *e = QeControls::MakeLineEdit(parent, name, maxLength);
    QeControls::FixWidth(e, px(widthTwips));
    return e;
}

// The per-type set-up: captions, sides, account groups and the line order.
struct RowSetup {
    // The caption shows beside the row's combo. The side is the text SetVoucherType stores in the
    // combo's Tag property, and an empty side leaves that row with no account list.
    const char *caption;
    const char *side;
    const char *groups;   // "27,26,2,30,32"; empty for every account
};
// One voucher type's set-up: its colour for the header and the first cheque strip, its three rows
// in row order 1 to 3, and whether stored lines load with DrCrID descending.
struct TypeSetup {
    int type;
    quint32 colour;
    RowSetup rows[3];
    bool descending;
};

// Only these five type ids are set up. For any other type setupOf gives null, and the rows get no
// captions, sides or lists. Type 10 leaves row 3 empty, and SetVoucherType hides that row. Each
// group list goes into the account query as it stands.
constexpr TypeSetup kTypes[] = {
    {2, 0xFFFFC0, {{"Pay To", "Debit", "27,26,2,30,32"}, {"Pay From", "Credit", "18,16,17"},
                   {"Discount/Etc (Cr)", "Credit", "5,8,18,16,17"}}, false},
    {3, 0xC0E0FF, {{"Receive From", "Credit", "27,26,2,32"}, {"Receive At", "Debit", "18,16,17"},
                   {"Discount/Etc (Dr)", "Debit", "5,8,18,16,17"}}, true},
    {10, 0xC0FFFF, {{"Dr", "Debit", "18,16,17"}, {"Cr", "Credit", "18,16,17"}, {"", "", ""}}, false},
    {11, 0xC0E0FF, {{"Dr", "Debit", "26,27"}, {"Cr", "Credit", "5,8,9"}, {"Cr", "Credit", "5,8,9"}}, false},
    {12, 0xC0E0FF, {{"Dr", "Debit", ""}, {"Cr", "Credit", ""}, {"Cr", "Credit", ""}}, false},
};

// Linear search by type id; null when the type is not in kTypes.
const TypeSetup *setupOf(int type)
{
    for (const TypeSetup &t : kTypes) {
        if (t.type == type) { return &t; }
    }
    return nullptr;
}

// Builds one row's account list query. For type 11, row 1 always lists base groups 26 and 27
// whatever groups holds. Type 12 lists every enabled account and ignores groups. Every other type
// lists the row's own groups. SetVoucherType calls this only for rows that have a side.
QString listTextFor(int type, int row, const char *groups)
{
    const QString g = QLatin1String(groups);
    if (type == 11) {
        if (row == 1) {
            return QStringLiteral("Select AccountID,AccountName From Accounts Where (IsDisabled = 0) and (BaseGroupID in (26,27)) Order By AccountName");
        }
        return QStringLiteral("Select AccountID,AccountName From Accounts Where (IsDisabled = 0) and (BaseGroupID in (")
               + g + QStringLiteral(")) Order By AccountName");
    }
    if (type == 12) {
        return QStringLiteral("Select AccountID,AccountName From Accounts Where (IsDisabled = 0) Order By AccountName");
    }
    return QStringLiteral("Select AccountID,AccountName From Accounts Where (IsDisabled = 0) and  BaseGroupID ")
           + QStringLiteral(" in (") + g + QStringLiteral(")") + QStringLiteral(" Order By AccountName");
}

} // namespace

// buildWindow must run before the help text is set, because lbHelp exists only after it. Centring
// comes last, so it uses the fixed size that buildWindow sets.
frmAddEdit_Voucher::frmAddEdit_Voucher(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddEdit_Voucher"));
    setWindowTitle(QStringLiteral("Voucher (Adv)"));
    QeControls::FixedDialogFrame(this);
    setFont(QFont(QStringLiteral("Calibri"), 10));
    basQeGlobal::RegisterForm(this);
    buildWindow();

    // Form_Load
    lbHelp->setText(QStringLiteral("Help") + QLatin1Char('\n')
                    + QStringLiteral("Ctrl+A : Create New Ledger (In Dropdown Box)") + QLatin1Char('\n')
                    + QStringLiteral("Ctrl+E : Edit Selected Ledger(In Dropdown Box)") + QLatin1Char('\n')
                    + QStringLiteral("Alt+S  : Save Voucher") + QLatin1Char('\n')
                    + QStringLiteral("Alt+C  : Close Voucher") + QLatin1Char('\n')
                    + QStringLiteral("F7     : On DropDown Box To Quick Search"));
    basQeGlobal::CenterForm(this);
}

frmAddEdit_Voucher::~frmAddEdit_Voucher() { QeControls::DetachControls(this); }

void frmAddEdit_Voucher::buildWindow()
{
    using namespace QeEntryHabits;
    // Sizes in this window are given in twips and turned into pixels by px; the window cannot be
    // resized.
    setFixedSize(px(10305), px(8835));

    lbHdr = MakeLabel(this, "lbHdr", QString());
    lbHdr->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbHdr->setFixedHeight(px(735));
    lbHdr->setContentsMargins(0, 0, px(240), 0);
    PaintBack(lbHdr, 0xFF8080);
    {
        QPalette p = lbHdr->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        lbHdr->setPalette(p);
        QFont f(QStringLiteral("MS Sans Serif"), 18);
        f.setBold(true);
        lbHdr->setFont(f);
    }

    // Header band: key help on the left, number and date on the right.
    shpHeader = new QFrame(this);
    shpHeader->setObjectName(QStringLiteral("shpHeader"));
    shpHeader->setFixedHeight(px(1455));
    lbHelp = MakeLabel(shpHeader, "lbHelp", QString());
    lbHelp->setFont(QFont(QStringLiteral("Courier New"), 8));
    lbHelp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txtVNo = box(shpHeader, QStringLiteral("txtVNo"), 0, 1935);
    txtVNo->setReadOnly(true);
    txtVDate = MakeDatePicker(shpHeader, QStringLiteral("txtVDate"), QStringLiteral("dd/MMM/yyyy"));
    QeControls::FixWidth(txtVDate, px(1935));
    auto *numberGrid = new QGridLayout;
    auto *lVNo = new QLabel(QStringLiteral("Voucher No"), shpHeader);
    lVNo->setBuddy(txtVNo);
    auto *lVDate = new QLabel(QStringLiteral("Voucher Date"), shpHeader);
    lVDate->setBuddy(txtVDate);
    numberGrid->addWidget(lVNo, 0, 0);
    numberGrid->addWidget(txtVNo, 0, 1);
    numberGrid->addWidget(lVDate, 1, 0);
    numberGrid->addWidget(txtVDate, 1, 1);
    auto *headerRow = new QHBoxLayout(shpHeader);
    headerRow->setContentsMargins(px(120), px(30), px(90), px(30));
    headerRow->addWidget(lbHelp, 1);
    headerRow->addLayout(numberGrid);

    // Body: the three account rows with their cheque strips, the remark and the total.
    shpBody = new QFrame(this);
    shpBody->setObjectName(QStringLiteral("shpBody"));
    PaintBack(shpBody, 0xFFFFFF);

    lb1 = MakeLabel(shpBody, "lb1", QString());
    lb2 = MakeLabel(shpBody, "lb2", QString());
    lb3 = MakeLabel(shpBody, "lb3", QString());
    // Pointers to the member pointers, so the loop can create each combo and store it straight
    // into cbo1, cbo2 or cbo3.
    QComboBox **combos[3] = {&cbo1, &cbo2, &cbo3};
    const char *comboNames[3] = {"cbo1", "cbo2", "cbo3"};
    for (int i = 0; i < 3; ++i) {
        auto *c = QeControls::MakeChoiceBox(shpBody);
        c->setObjectName(QLatin1String(comboNames[i]));
        c->setEditable(false);
        QeControls::FitToText(c, QString::fromLatin1(QeControls::Widest::AccountName));
        // Row 3's combo is narrower to leave room for the x button and the percentage box beside
        // it in the same grid row.
        QeControls::FixWidth(c, px(i == 2 ? 2415 : 2895));
        Apply(c, EnterMovesOn | FocusColour);
        // The window filters each combo's focus and key events: eventFilter shows the balance on
        // leaving and handles F7, Ctrl+A and Ctrl+E.
        c->installEventFilter(this);
        *combos[i] = c;
    }
    // lbCurBal is indexed by row number 1 to 3; slot 0 stays null and unused.
    lbCurBal[0] = nullptr;
    for (int r = 1; r <= 3; ++r) {
        // A balance: a figure, shown whole, below zero too.
        QeFigure::Rule balance = QeFigure::Amount(QStringLiteral("Balance"));
        // Lets a balance go below zero, down to the negated amount maximum.
        balance.minimum = -balance.maximum;
        auto *l = new QeFigureBoxes::FigureLabel(shpBody, balance, px(1155));
        l->setObjectName(QStringLiteral("lbCurBal(%1)").arg(r));
        l->setFixedHeight(px(375));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFont(QFont(QStringLiteral("Calibri"), 8));
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, vb::ToQColor(0xFF0000));
        l->setPalette(p);
        lbCurBal[r] = l;
    }
    txtAmt1 = box(shpBody, QStringLiteral("txtAmt1"), 10, 1455);
    txtAmt2 = box(shpBody, QStringLiteral("txtAmt2"), 10, 1455);
    txtAmt3 = box(shpBody, QStringLiteral("txtAmt3"), 10, 1455);
    for (QLineEdit *a : {txtAmt1, txtAmt2, txtAmt3}) {
        a->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The amount boxes' focus-out is caught in eventFilter, which recomputes row 2 and the
        // total.
        a->installEventFilter(this);
    }
    // Rows 2 and 3 take the focus colour, and their lost-focus handlers clear it again; row 1
    // neither takes nor clears it.
    Apply(txtAmt1, EnterMovesOn | DigitsAndPoint);
    Apply(txtAmt2, EnterMovesOn | DigitsAndPoint | FocusColour);
    Apply(txtAmt3, EnterMovesOn | DigitsAndPoint | FocusColour);
    for (QLineEdit *a : {txtAmt1, txtAmt2, txtAmt3}) { QeEntryHabits::KeepFigure(a, QeFigure::Amount(QStringLiteral("Amount"))); }
    // Hidden labels hold each row's stored TransDetailID, with 0 for a line not stored yet;
    // LoadVoucher sets them from the stored lines.
    lbTDtlID1 = MakeLabel(shpBody, "lbTDtlID1", QStringLiteral("0"));
    lbTDtlID2 = MakeLabel(shpBody, "lbTDtlID2", QStringLiteral("0"));
    lbTDtlID3 = MakeLabel(shpBody, "lbTDtlID3", QStringLiteral("0"));

    // Strip i belongs to row i + 1, which is the same indexing that ShowBankFrame and LoadVoucher
    // use.
    for (int i = 0; i < 3; ++i) {
        auto *f = new QFrame(shpBody);
        f->setObjectName(QStringLiteral("frBank(%1)").arg(i));
        f->setFrameShape(QFrame::NoFrame);
        f->setFixedSize(px(7215), px(375));
        txtChqNo[i] = box(f, QStringLiteral("txtChqNo(%1)").arg(i), 15, 1215);
        txtChqDt[i] = MakeDatePicker(f, QStringLiteral("txtChqDt(%1)").arg(i), QStringLiteral("dd/MMM/yyyy"));
        QeControls::FixWidth(txtChqDt[i], px(1575));
        txtBankName[i] = box(f, QStringLiteral("txtBankName(%1)").arg(i), 30, 2175);
        QeControls::FitToText(txtBankName[i], QString::fromLatin1(QeControls::Widest::BankName));
        Apply(txtChqNo[i], EnterMovesOn);
        Apply(txtChqDt[i], EnterMovesOn);
        Apply(txtBankName[i], EnterMovesOn);
        auto *row = new QHBoxLayout(f);
        row->setContentsMargins(0, 0, 0, 0);
        auto *lNo = new QLabel(QStringLiteral("Inst No"), f);
        lNo->setBuddy(txtChqNo[i]);
        auto *lDt = new QLabel(QStringLiteral("Inst Dt"), f);
        lDt->setBuddy(txtChqDt[i]);
        auto *lBank = new QLabel(QStringLiteral("Bank"), f);
        lBank->setBuddy(txtBankName[i]);
        row->addWidget(lNo);
        row->addWidget(txtChqNo[i]);
        row->addWidget(lDt);
        row->addWidget(txtChqDt[i]);
        row->addWidget(lBank);
        row->addWidget(txtBankName[i]);
        row->addStretch();
        frBank[i] = f;
        // The strip shows under its row for a bank account only; the rows below stay put.
        QeControls::ShowByChoice({f}, false);
    }

    // The x button clears row 3. It takes focus only on a click, so Tab and Enter skip it.
    cmdX = QeControls::MakeButton(shpBody, "cmdX", QStringLiteral("x"));
    cmdX->setFixedSize(px(255), px(330));
    cmdX->setFocusPolicy(Qt::ClickFocus);
    QeWindowActs::SetButtonKind(cmdX, QeWindowActs::ButtonKind::TakesNothing);
    txtPerc = box(shpBody, QStringLiteral("txtPerc"), 5, 375);
    txtPerc->hide();
    Apply(txtPerc, DigitsAndPoint);
    QeEntryHabits::KeepFigure(txtPerc, QeFigure::Percent(QStringLiteral("Discount %")));
    {
        // The percentage box is hidden but keeps its grid space, so hiding it does not shift row
        // 3's balance and amount.
        QSizePolicy sp = txtPerc->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        txtPerc->setSizePolicy(sp);
    }

    txtRemark = QeControls::MakeLineEdit(shpBody, "txtRemark", 200);
    txtRemark->setFixedWidth(px(7575));
    Apply(txtRemark, EnterMovesOn | FocusColour);
    Apply(txtVNo, EnterMovesOn | FocusColour);
    Apply(txtVDate, EnterMovesOn);
    // Renumbering follows a date left whole; an unfinished one is the date box's to refuse.
    connect(QeDateTyping::NotifierOf(txtVDate), &QeDateTyping::Notifier::Accepted, this,
            [this] { txtVDate_LostFocus(); });

    lbTotal = new QeFigureBoxes::FigureLabel(shpBody, QeFigure::Amount(QStringLiteral("Total")), px(1455));
    lbTotal->setObjectName(QStringLiteral("lbTotal"));
    lbTotal->setFixedHeight(px(375));
    lbTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbTotal->setFrameShape(QFrame::Box);
    lbTotal->setAutoFillBackground(true);
    {
        QPalette p = lbTotal->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        p.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
        lbTotal->setPalette(p);
    }

    // Columns: caption, combo (with x and the hidden percentage on row 3), balance, amount.
    auto *grid = new QGridLayout(shpBody);
    grid->setContentsMargins(px(240), 0, px(240), px(120));
    grid->setHorizontalSpacing(px(100));
    grid->setVerticalSpacing(px(60));
    for (QLabel *l : {lb1, lb2, lb3}) { l->setFixedWidth(px(1575)); }
    auto *amountHead = new QLabel(QStringLiteral("Amount"), shpBody);
    grid->addWidget(amountHead, 0, 5);
    // Rows are placed 1, 3, 2 from the top, each with its cheque strip in the grid row just below.
    grid->addWidget(lb1, 1, 0);
    grid->addWidget(cbo1, 1, 1, 1, 3);
    grid->addWidget(lbCurBal[1], 1, 4);
    grid->addWidget(txtAmt1, 1, 5);
    grid->addWidget(lbTDtlID1, 1, 6);
    grid->addWidget(frBank[0], 2, 0, 1, 6);
    grid->addWidget(lb3, 3, 0);
    grid->addWidget(cbo3, 3, 1);
    grid->addWidget(cmdX, 3, 2);
    grid->addWidget(txtPerc, 3, 3);
    grid->addWidget(lbCurBal[3], 3, 4);
    grid->addWidget(txtAmt3, 3, 5);
    grid->addWidget(lbTDtlID3, 3, 6);
    grid->addWidget(frBank[2], 4, 0, 1, 6);
    grid->addWidget(lb2, 5, 0);
    grid->addWidget(cbo2, 5, 1, 1, 3);
    grid->addWidget(lbCurBal[2], 5, 4);
    grid->addWidget(txtAmt2, 5, 5);
    grid->addWidget(lbTDtlID2, 5, 6);
    grid->addWidget(frBank[1], 6, 0, 1, 6);
    auto *remarkHead = new QHBoxLayout;
    auto *lRemark = new QLabel(QStringLiteral("Remarks"), shpBody);
    lRemark->setBuddy(txtRemark);
    remarkHead->addWidget(lRemark);
    remarkHead->addStretch();
    remarkHead->addWidget(new QLabel(QStringLiteral("Total"), shpBody));
    remarkHead->addWidget(lbTotal);
    grid->addLayout(remarkHead, 7, 0, 1, 6);
    grid->addWidget(txtRemark, 8, 0, 1, 6);
    // Column 6 holds the hidden line id labels; its stretch and row 9's stretch take up the spare
    // space.
    grid->setColumnStretch(6, 1);
    grid->setRowStretch(9, 1);
    // Hidden but keeping their size, so column 6 keeps its width and the layout does not move.
    for (QLabel *l : {lbTDtlID1, lbTDtlID2, lbTDtlID3}) {
        QSizePolicy sp = l->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        l->setSizePolicy(sp);
        l->hide();
    }

    // Footer band: who made and changed the voucher, Save and Close.
    shpFooter = new QFrame(this);
    shpFooter->setObjectName(QStringLiteral("shpFooter"));
    shpFooter->setFixedHeight(px(1335));
    PaintBack(shpFooter, 0x808080);
    lbCreateBy = MakeLabel(shpFooter, "lbCreateBy", QString());
    lbCreateBy->setFixedSize(px(1815), px(375));
    lbLastAlter = MakeLabel(shpFooter, "lbLastAlter", QString());
    lbLastAlter->setFixedSize(px(3735), px(375));
    cmdSave = QeControls::MakeButton(shpFooter, "cmdSave", QStringLiteral("&Save"));
    cmdClose = QeControls::MakeButton(shpFooter, "cmdClose", QStringLiteral("&Close"));
    QeWindowActs::SetButtonKind(cmdClose, QeWindowActs::ButtonKind::DropsTyping);
    for (QPushButton *b : {cmdSave, cmdClose}) { b->setFixedSize(px(1815), px(975)); }
    auto *footer = new QGridLayout(shpFooter);
    footer->setContentsMargins(px(120), px(120), px(120), px(120));
    footer->addWidget(new QLabel(QStringLiteral("Created By"), shpFooter), 0, 0);
    footer->addWidget(lbCreateBy, 1, 0);
    footer->addWidget(new QLabel(QStringLiteral("Last Alter"), shpFooter), 0, 1);
    footer->addWidget(lbLastAlter, 1, 1);
    footer->setColumnStretch(2, 1);
    footer->addWidget(cmdSave, 0, 3, 2, 1);
    footer->addWidget(cmdClose, 0, 4, 2, 1);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(lbHdr);
    outer->addWidget(shpHeader);
    outer->addWidget(shpBody, 1);
    outer->addWidget(shpFooter);

    // Tab follows the on-screen order 1, 3, 2, each combo and amount followed by its cheque strip,
    // and ends on the date and number in the header.
    QeControls::SetTabOrder({cbo1, txtAmt1, txtChqNo[0], txtChqDt[0], txtBankName[0], cbo3, txtAmt3, txtChqNo[2],
                             txtChqDt[2], txtBankName[2], cbo2, txtAmt2, txtChqNo[1], txtChqDt[1], txtBankName[1],
                             txtRemark, cmdSave, cmdClose, txtVDate, txtVNo});

    // A changed account shows or hides its row's cheque strip at once. The balance waits until the
    // combo loses focus.
    connect(cbo1, &QComboBox::currentIndexChanged, this, [this] { ShowBankFrame(0); });
    connect(cbo2, &QComboBox::currentIndexChanged, this, [this] { ShowBankFrame(1); });
    connect(cbo3, &QComboBox::currentIndexChanged, this, [this] { ShowBankFrame(2); });
    connect(txtPerc, &QLineEdit::textChanged, this, &frmAddEdit_Voucher::txtPerc_Change);
    connect(cmdX, &QPushButton::clicked, this, &frmAddEdit_Voucher::cmdX_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmAddEdit_Voucher::cmdSave_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmAddEdit_Voucher::cmdClose_Click);
}

// ---- opening ---------------------------------------------------------------------------------

void frmAddEdit_Voucher::Connect_AddEditAdvVoucher(int VTypeID, int VID, int VMode, int PDCID, int MobAppMemoID)
{
    const basQeGlobal::WaitCursor wait;
    // m_ready stays false through the set-up, so the amounts written by ClearEntry and LoadVoucher
    // do not start the derived sums. It is set true at the end, and ShowTotal then runs once.
    m_ready = false;
    lbTDtlID1->hide();
    lbTDtlID2->hide();
    lbTDtlID3->hide();
    // The mode must be stored before ClearEntry runs, because its SetNextVoucherNo numbers the
    // voucher only in mode 1.
    m_vTypeID = VTypeID;
    m_vID = VID;
    m_vMode = VMode;
    m_pdcID = PDCID;
    m_mobAppMemoID = MobAppMemoID;

    for (int i = 0; i < 3; ++i) {
        frBank[i]->setFrameShape(QFrame::NoFrame);
        SetDate(txtChqDt[i], vb::Today());
    }
    // The date is set to today before ClearEntry numbers the voucher, since the next number is
    // looked up by date.
    SetDate(txtVDate, vb::Today());

    ClearEntry();
    QCoreApplication::processEvents();
    txtPerc->hide();

    SetVoucherType();
    QCoreApplication::processEvents();

    // Save shows only in add and edit modes; in view mode it stays hidden.
    cmdSave->setVisible(VMode == 1 || VMode == 2);
    cmdSave->setEnabled(true);
    m_loadedForEdit = false;
    // An edit or view can save only when the voucher loaded whole. m_loadedForEdit keeps that
    // result for SaveVoucher.
    if (VMode == 2 || VMode == 3) {
        const bool loaded = LoadVoucher();
        cmdSave->setEnabled(loaded);
        m_loadedForEdit = loaded;
    }

    // Developer mode puts the TransID in the title and enables Save even after a failed load.
    if (IsDevMode) {
        setWindowTitle(QString::number(VID));
        cmdSave->setEnabled(true);
    }

    // The strips follow whatever accounts the clear or the load left in the combos.
    ShowBankFrame(0);
    ShowBankFrame(1);
    ShowBankFrame(2);
    // In add mode this renumbers from the date now in the box; in other modes it returns at once.
    SetNextVoucherNo();

    m_ready = true;
    ShowTotal();
}

void frmAddEdit_Voucher::SetVoucherType()
{
    const TypeSetup *t = setupOf(m_vTypeID);
    const bool contra = m_vTypeID == 10;
    // Contra (type 10) uses two rows, so row 3's caption, combo, amount, x button and balance are
    // hidden.
    for (QWidget *w : std::initializer_list<QWidget *>{lb3, cbo3, txtAmt3, cmdX, lbCurBal[3]}) { w->setVisible(!contra); }

    QLabel *captions[3] = {lb1, lb2, lb3};
    QComboBox *combos[3] = {cbo1, cbo2, cbo3};
    // Every row is reset first, so a type missing from kTypes, or a row with no side, keeps no
    // list, Tag or caption from an earlier type.
    for (int r = 1; r <= 3; ++r) {
        m_listText[r].clear();
        combos[r - 1]->setProperty("Tag", QString());
        captions[r - 1]->setText(QString());
    }
    // Default line order. Types marked descending reverse DrCrID, and this order decides which
    // stored line fills which row in LoadVoucher.
    m_lineOrder = QStringLiteral(" Order By DrCrID Asc ,TransDetailID Asc");
    if (t) {
        for (int r = 1; r <= 3; ++r) {
            const RowSetup &rs = t->rows[r - 1];
            if (QLatin1String(rs.side).isEmpty()) { continue; }
            m_listText[r] = listTextFor(t->type, r, rs.groups);
        }
        if (t->descending) { m_lineOrder = QStringLiteral(" Order By DrCrID Desc ,TransDetailID Asc"); }
        PaintBack(shpHeader, t->colour);
        PaintBack(frBank[0], t->colour);
    }
    // Strips 2 and 3 are always white; only strip 1 takes the type's colour.
    PaintBack(frBank[1], 0xFFFFFF);
    PaintBack(frBank[2], 0xFFFFFF);

    lbHdr->setText(ThisApp::GetVoucherTypeName(m_vTypeID) + QStringLiteral(" ."));

    for (int r = 1; r <= 3; ++r) {
        QComboBox *c = combos[r - 1];
        // A row with no list query has its combo emptied instead of filled.
        if (m_listText[r].isEmpty()) {
            c->clear();
        } else {
            basQeGlobal::FillComboFromSQL(c, m_listText[r], false, -1, false, 5000);
        }
    }
    // Captions and sides are set after the fill. Type 10's row 3 gets an empty caption and an
    // empty side.
    if (t) {
        for (int r = 1; r <= 3; ++r) {
            captions[r - 1]->setText(QLatin1String(t->rows[r - 1].caption));
            combos[r - 1]->setProperty("Tag", QString::fromLatin1(t->rows[r - 1].side));
        }
    }
}

void frmAddEdit_Voucher::ClearEntry()
{
    for (int r = 1; r <= 3; ++r) { lbCurBal[r]->clear(); }
    lbTotal->clear();
    QCoreApplication::processEvents();
    txtVNo->clear();
    // The tag is emptied before SetNextVoucherNo runs. Outside add mode that call does nothing, so
    // the tag stays empty until LoadVoucher sets it.
    setVoucherNoTag(QString());
    SetNextVoucherNo();
    // Each row goes back to 0, meaning a line that is not stored yet.
    lbTDtlID1->setText(QStringLiteral("0"));
    lbTDtlID2->setText(QStringLiteral("0"));
    lbTDtlID3->setText(QStringLiteral("0"));
    for (int i = 0; i < 3; ++i) {
        txtChqNo[i]->clear();
        txtBankName[i]->clear();
    }
    showAmount(txtAmt1, QString());
    showAmount(txtAmt3, QString());
    txtRemark->clear();
    showAmount(txtAmt2, QString());
    basDBCombo::ClearComboSelection(cbo1);
    basDBCombo::ClearComboSelection(cbo2);
    basDBCombo::ClearComboSelection(cbo3);
}

void frmAddEdit_Voucher::SetNextVoucherNo()
{
    // Only add mode takes a new number; an edit keeps the stored one.
    if (m_vMode != 1) { return; }
    const int n = ThisApp::GetNextVoucherNo(DateOf(txtVDate), m_vTypeID, 1);
    // The tag keeps the plain number for VoucherNoTag, while the box shows the text that
    // VoucherNoText makes of it.
    setVoucherNoTag(QString::number(n));
    txtVNo->setText(VoucherNoText(m_vTypeID, n));
}

bool frmAddEdit_Voucher::LoadVoucher()
{
    Trans_class rs;
    // The voucher must have this window's type as well as the TransID; a voucher of another type
    // is reported as missing.
    if (!rs.GetRec(QStringLiteral("VoucherTypeID=") + QString::number(m_vTypeID) + QStringLiteral(" and TransID=")
                   + QString::number(m_vID))) {
        vb::MsgBox(QStringLiteral("No Such Voucher Exists"));
        cmdSave->hide();
        return false;
    }
    txtRemark->setText(rs.Narration());
    SetDate(txtVDate, rs.VoucherDate());
    setVoucherNoTag(QString::number(rs.VoucherNo()));
    txtVNo->setText(rs.VoucherNoString());
    lbCreateBy->setText(ThisApp::GetUserNameByID(rs.CreatedByID()));
    // Last Alter is filled only when the stored user id is above 0.
    if (rs.LastAlteredByID() > 0) {
        lbLastAlter->setText(ThisApp::GetUserNameByID(rs.LastAlteredByID()) + QStringLiteral(" On ")
                             + basQeGlobal::FormatDateTimeText(rs.LastAlteredOn(), false));
    }

    bool complete = true;
    // Lines come in m_lineOrder and fill rows 1, 2 and 3 in that order. Lines with equal DrCrID
    // values follow TransDetailID.
    QeRecordsetPtr lines = cSQL->GetRecordset(QStringLiteral("Select * From TransDetails Where TransID=")
                                                  + QString::number(m_vID) + QLatin1Char(' ') + m_lineOrder,
                                              true, 3);
    // No open recordset, or no lines at all, makes the load incomplete, but the header fields set
    // above still show.
    if (!lines->IsOpen() || lines->IsEOF()) {
        vb::MsgBox(QStringLiteral("Unable To Fetch Trans Details"));
        complete = false;
    } else {
        int row = 1;
        while (!lines->IsEOF()) {
            // A fourth line stops the loop with the first three already shown.
            if (row > 3) {
                // The window holds three lines; a voucher with more cannot be changed here.
                complete = false;
                break;
            }
            basDBCombo::SelectBoundItem(comboOf(row), lines->Value(QStringLiteral("AccountID")));
            lineIdOf(row)->setText(lines->Text(QStringLiteral("TransDetailID")));
            // Row 1's amount is not read here, because ShowTotal fills it with row 2 plus row 3
            // outside add mode. For example, stored lines of 1000, 950 and 50 show 950 and 50 in
            // rows 2 and 3, and row 1 then shows 1000.
            if (row > 1) {
                const Currency amount = Currency::fromVariant(lines->Value(QStringLiteral("DebitAmount")))
                                        + Currency::fromVariant(lines->Value(QStringLiteral("CreditAmount")));
                showAmount(amountOf(row), amount.toPlainText());
            }
            txtChqNo[row - 1]->setText(lines->Text(QStringLiteral("ChqNo")));
            txtBankName[row - 1]->setText(lines->Text(QStringLiteral("BankName")));
            const QVariant chqDate = lines->Value(QStringLiteral("ChqDate"));
            // A null or invalid cheque date leaves the box at today, as set by
            // Connect_AddEditAdvVoucher.
            if (chqDate.canConvert<QDateTime>() && chqDate.toDateTime().isValid()) {
                SetDate(txtChqDt[row - 1], chqDate.toDateTime());
            }
            ++row;
            lines->MoveNext();
        }
    }

    // A locked voucher opened for editing falls back to view mode unless MayChangeLockedVoucher
    // allows the change.
    if (rs.IsLocked() != 0 && m_vMode == 2 && !MayChangeLockedVoucher()) { m_vMode = 3; }

    // The recordset is released on every path past its opening, before the result is built.
    cSQL->DisconnectRecordset(lines);
    // A load counts as whole only when every line fitted and rows 1 and 2 hold accounts. Row 3 may
    // be empty.
    return complete && basDBCombo::GetBoundValue(cbo1) > 0 && basDBCombo::GetBoundValue(cbo2) > 0;
}

// ---- rows, balances and amounts ---------------------------------------------------------------

void frmAddEdit_Voucher::ShowBankFrame(int index)
{
    // index is the strip's index, one less than its row number; any other value does nothing.
    if (index < 0 || index > 2) { return; }
    bool bank = false;
    const int id = basQeGlobal::GetComboItemData(comboOf(index + 1));
    if (id > 0) {
        const int baseGroup = ThisApp::GetAccountBaseGroupID(id);
        // Base groups 16 and 17 get the cheque strip. No account, or any other group, hides it.
        bank = baseGroup == 16 || baseGroup == 17;
    }
    QeControls::ShowByChoice({frBank[index]}, bank);
}

void frmAddEdit_Voucher::ShowCurBalance(QComboBox *cbo, int row)
{
    if (row < 1 || row > 3) { return; }
    lbCurBal[row]->clear();
    const int id = basQeGlobal::GetComboItemData(cbo);
    // The balance shows only for an account id of 1 or more; otherwise the label stays empty.
    if (id >= 1) { lbCurBal[row]->setText(ThisApp::GetAccountBalance(id, QString()).toPlainText()); }
}

void frmAddEdit_Voucher::QuickSearchAccount(int row)
{
    QComboBox *c = comboOf(row);
    if (!c) { return; }
    int id = basQeGlobal::GetComboItemData(c);
    QString name = c->currentText();
    // The popup uses the row's own query, so it offers only what the combo offers. An accepted
    // pick selects its id in the combo.
    if (ThisApp::PickFromPopup(0, id, name, QString(), m_listText[row], QStringLiteral("AccountID"),
                               QStringLiteral("AccountName"))) {
        basQeGlobal::SelectComboByItemData(c, id);
    }
}

void frmAddEdit_Voucher::ShowTotal()
{
    // m_ready doubles as a re-entry guard. It is cleared while the boxes are written, so nothing
    // those writes set off runs the sums again, and it is restored afterwards.
    if (!m_ready) { return; }
    m_ready = false;
    // The total is row 2 plus row 3. In add mode row 1 is what the user types; in other modes row
    // 1 is overwritten with this total.
    const Currency total = QeFigure::ValueOf(txtAmt2->text()) + QeFigure::ValueOf(txtAmt3->text());
    lbTotal->setText(basQeGlobal::FormatMoney(total, true, false));
    if (m_vMode != 1) { showAmount(txtAmt1, lbTotal->text()); }
    m_ready = true;
}

void frmAddEdit_Voucher::balanceSecondAmount()
{
    if (!m_ready) { return; }
    m_ready = false;
    // Row 2 becomes row 1 less row 3. For example, 1000 in row 1 and 50 in row 3 give 950 in row
    // 2, and ShowTotal then shows 1000. A row 3 larger than row 1 gives a negative row 2.
    showAmount(txtAmt2, (QeFigure::ValueOf(txtAmt1->text()) - QeFigure::ValueOf(txtAmt3->text())).toPlainText());
    m_ready = true;
}

void frmAddEdit_Voucher::showAmount(QLineEdit *box, const QString &text)
{
    // The amount boxes keep the figure rule, which sets no length: nothing is cut.
    box->setText(text);
}

void frmAddEdit_Voucher::txtAmt1_LostFocus()
{
    // The order matters here: row 2 is rebuilt before the total that adds it.
    balanceSecondAmount();
    ShowTotal();
}

void frmAddEdit_Voucher::txtAmt2_LostFocus()
{
    // Clears the focus colour that FocusColour gave the box when it got focus.
    QeEntryHabits::PaintFocused(txtAmt2, false);
    ShowTotal();
}

void frmAddEdit_Voucher::txtAmt3_LostFocus()
{
    QeEntryHabits::PaintFocused(txtAmt3, false);
    // Row 3 changes row 2, so row 2 is rebuilt before the total.
    balanceSecondAmount();
    ShowTotal();
}

void frmAddEdit_Voucher::txtPerc_Change()
{
    if (!m_ready) { return; }
    // Row 3 becomes the given percentage of row 1, to two places, but only when row 1 is above
    // zero; otherwise row 3 is left as it is.
    const Currency whole = QeFigure::ValueOf(txtAmt1->text());
    if (whole > Currency()) {
        showAmount(txtAmt3, whole.percent(QeFigure::ValueOf(txtPerc->text()), 2).toPlainText());
    }
}

// Runs when a date is accepted; only add mode renumbers.
void frmAddEdit_Voucher::txtVDate_LostFocus() { SetNextVoucherNo(); }

void frmAddEdit_Voucher::cmdX_Click()
{
    // Empties both row 3's account and its amount.
    basDBCombo::ClearComboSelection(cbo3);
    showAmount(txtAmt3, QString());
}

// Closing rejects the dialog without saving anything.
void frmAddEdit_Voucher::cmdClose_Click() { reject(); }

// An account in base group 18 counts as cash.
bool frmAddEdit_Voucher::IsCashLedger(int AID) const { return ThisApp::GetAccountBaseGroupID(AID) == 18; }

// A cash account in row 2 or 3 is short when its shown balance, read back from the label text,
// less that row's amount falls below zero. For example, a balance of 500 with 600 in the row is
// short. The first account and amount are never looked at.
bool frmAddEdit_Voucher::IsCashShort(int, int acc2, int acc3, Currency, Currency amt2, Currency amt3) const
{
    if (IsCashLedger(acc2) && vb::ValCur(lbCurBal[2]->text()) - amt2 < Currency()) { return true; }
    if (IsCashLedger(acc3) && vb::ValCur(lbCurBal[3]->text()) - amt3 < Currency()) { return true; }
    return false;
}

void frmAddEdit_Voucher::AddAccountFromCombo(int row)
{
    QComboBox *c = comboOf(row);
    if (!c) { return; }
    // Opens the account window to add an account. A returned id of 0 or more refills this row's
    // list and selects that id; a row with no query is left alone.
    const int id = ThisApp::OpenAccountForm(-1, 1);
    if (id >= 0 && !m_listText[row].isEmpty()) {
        basQeGlobal::FillComboFromSQL(c, m_listText[row], false, id, false, 5000);
        basQeGlobal::SelectComboByItemData(c, id);
    }
}

void frmAddEdit_Voucher::EditAccountFromCombo(int row)
{
    QComboBox *c = comboOf(row);
    if (!c) { return; }
    const int current = basQeGlobal::GetComboItemData(c);
    // Nothing is selected, so there is no account to edit.
    if (current <= 0) { return; }
    const int id = ThisApp::OpenAccountForm(current, 2);
    if (id >= 0 && !m_listText[row].isEmpty()) {
        basQeGlobal::FillComboFromSQL(c, m_listText[row], false, id, false, 5000);
        basQeGlobal::SelectComboByItemData(c, id);
    }
}

// ---- keys and focus ---------------------------------------------------------------------------

bool frmAddEdit_Voucher::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusOut) {
        // A combo's own list opening, or another window taking the focus, is no leaving.
        if (!QeWindowActs::LeavesWithinForm(static_cast<QWidget *>(watched), static_cast<QFocusEvent *>(event))) {
            return false;
        }
        // A combo that loses focus shows its account's balance. An amount box that loses focus
        // reruns its row's sums.
        if (const int row = rowOfCombo(watched)) {
            ShowCurBalance(comboOf(row), row);
        } else if (watched == txtAmt1) {
            txtAmt1_LostFocus();
        } else if (watched == txtAmt2) {
            txtAmt2_LostFocus();
        } else if (watched == txtAmt3) {
            txtAmt3_LostFocus();
        }
        // Returning false lets the focus change go on as usual.
        return false;
    }
    if (type == QEvent::KeyPress) {
        const int row = rowOfCombo(watched);
        if (!row) { return false; }
        auto *k = static_cast<QKeyEvent *>(event);
        // Ctrl without Alt, so keys typed with Ctrl+Alt are not read as shortcuts.
        const bool ctrl = (k->modifiers() & Qt::ControlModifier) && !(k->modifiers() & Qt::AltModifier);
        // F7 opens the quick search unless Ctrl alone is held. Returning true keeps the combo from
        // seeing the key.
        if (k->key() == Qt::Key_F7 && !ctrl) {
            QuickSearchAccount(row);
            return true;
        }
        if (ctrl && k->key() == Qt::Key_A) {
            AddAccountFromCombo(row);
            return true;
        }
        if (ctrl && k->key() == Qt::Key_E) {
            EditAccountFromCombo(row);
            return true;
        }
    }
    // Every other event, including keys on the amount boxes, goes through the dialog's usual
    // handling.
    return QDialog::eventFilter(watched, event);
}

// ---- small helpers ----------------------------------------------------------------------------

QString frmAddEdit_Voucher::AccountListText(int row) const
{
    // Rows outside 1 to 3 give an empty query.
    return row >= 1 && row <= 3 ? m_listText[row] : QString();
}

// Reads the tag through ValCur and rounds it half to even to an int.
int frmAddEdit_Voucher::VoucherNoTag() const
{
    // A number that no 32-bit number can be counts as none.
    return vb::ValCur(txtVNo->property("Tag").toString()).toIntHalfEven().value_or(0);
}

void frmAddEdit_Voucher::setVoucherNoTag(const QString &tag) { txtVNo->setProperty("Tag", tag); }

// Maps row number 1 to 3 to its control, and anything else to null. Callers either check for null
// or pass only 1 to 3, as do amountOf and lineIdOf below.
QComboBox *frmAddEdit_Voucher::comboOf(int row) const
{
    switch (row) {
    case 1: return cbo1;
    case 2: return cbo2;
    case 3: return cbo3;
    default: return nullptr;
    }
}

QLineEdit *frmAddEdit_Voucher::amountOf(int row) const
{
    switch (row) {
    case 1: return txtAmt1;
    case 2: return txtAmt2;
    case 3: return txtAmt3;
    default: return nullptr;
    }
}

QLabel *frmAddEdit_Voucher::lineIdOf(int row) const
{
    switch (row) {
    case 1: return lbTDtlID1;
    case 2: return lbTDtlID2;
    case 3: return lbTDtlID3;
    default: return nullptr;
    }
}

// The side is the text SetVoucherType stored in the combo's Tag. It is empty for an unknown row or
// a type with no set-up.
QString frmAddEdit_Voucher::sideOf(int row) const
{
    QComboBox *c = comboOf(row);
    return c ? c->property("Tag").toString() : QString();
}

// 0 means the object is not an account combo, which eventFilter reads as false.
int frmAddEdit_Voucher::rowOfCombo(const QObject *o) const
{
    if (o == cbo1) { return 1; }
    if (o == cbo2) { return 2; }
    if (o == cbo3) { return 3; }
    return 0;
}

void frmAddEdit_Voucher::keyPressEvent(QKeyEvent *event)
{
    // Esc is swallowed so it never closes the window; only Close does.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
