/*
 * Shows a list of one kind of record in a child window and lets the user add, edit, view, cancel
 * or delete, and print the selected row. The kind is a number given to Connect_Child, which stores
 * it, shows only the panel frames that kind needs, restores that kind's remembered from-date and
 * then refreshes. A refresh goes from cmdRefresh_Click to BuildListQuery, which builds the SQL
 * from the kind, the date range and the cancel-status option and keeps it, and then to FillList,
 * which runs it into the grid. The record commands read the id of the selected row, open the
 * matching entry form through openEntry and then refresh the list. Every command switches on the
 * stored kind, so Connect_Child must run before any of them. The from-date is saved for the kind
 * once, when the window closes.
 */
#include "shell/frmChild_Master.h"

#include "core/QeGlobals.h"
#include "core/basQeFSO.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/QeChildWindow.h"
#include "lists/ThisApp.h"
#include "lists/basQeFlexGrid.h"
#include "lists/clsQeFillDataInGrid.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/QeDateTyping.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Optional callback set through SetOpenerProbe. It lives at file scope, so it is shared by every
// window of this class; when it is set, probe() reports each opener's name and arguments just
// before the real ThisApp call.
frmChild_Master::OpenerProbe g_openerProbe;

using QeControls::DateOf;
using QeControls::MakeButton;
using QeControls::PaintBack;
using QeControls::px;
using QeControls::SetDate;
using QeControls::TwipsRect;

// What each list kind shows: window caption, header text and the frames of its panel.
struct KindInfo {
    // The number Connect_Child receives; it also keys the remembered from-date setting.
    int kind;
    // Becomes the window title in Connect_Child.
    const char *caption;
    // Shown in lbHdr once a list is built; the '&' gives a mnemonic that moves focus to the grid,
    // because the grid is the label's buddy.
    const char *header;
    bool document;      // Date and Cancel Status frames
    bool tools;         // the Tools frame (second Refresh button)
};

// Searched in a straight line by kindInfo. A kind missing from this table gets "Invalid Request"
// in both Connect_Child and BuildListQuery, and only kind 41 shows the Tools frame.
const KindInfo Kinds[] = {
    {1, "Companies", "&List Of Companies", false, false},
    {2, "Users", "&List of Users", false, false},
    {11, "AccountGroups", "&List Of AccountGroups", false, false},
    {12, "Accounts", "&List Of Accounts", false, false},
    {13, "Customers", "&List Of Customers", false, false},
    {14, "Suppliers", "&List Of Suppliers", false, false},
    {15, "Transporters", "&List Of Transporters", false, false},
    {16, "Finance Company", "&List Of Fin Companies", false, false},
    {27, "Products (Goods)", "&List Of Products (Goods)", false, false},
    {28, "Products (Services)", "&List Of Products (Services)", false, false},
    {41, "Sales Invoices", "&List Of Sales Invoices", true, true},
    {42, "Purchase Invoices", "&List Of Purchase Invoices", true, false},
    {43, "Sales Return Invoices", "&List Of Sales Return Invoices", true, false},
    {44, "Purchase Return Invoices", "&List Of Purchase Return Invoices", true, false},
    {51, "Stock Journal", "Stock Journal", true, false},
    {52, "Stock Transfer", "Stock/Godown Transfer", true, false},
    {61, "Journal", "&List Of Journal", true, false},
    {62, "Contra", "&List Of Contra", true, false},
    {63, "Receipt", "&List Of Receipts", true, false},
    {64, "Payment", "&List Of Payments", true, false},
    {65, "Debit Note", "&List Of Debit Note", true, false},
    {66, "Credit Note", "&List Of Credit Note", true, false},
};

// Returns a pointer into the static table, so it stays valid for the program's life, or nullptr
// for an unknown kind.
const KindInfo *kindInfo(int kind)
{
    for (const KindInfo &k : Kinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

// Voucher type of the invoice kinds 41..44 and the voucher kinds 61..66; 0 for the others.
int voucherTypeOf(int kind)
{
    // These type ids go into the SQL filters, the cancel updates and the print and voucher
    // openers. PrintRecord treats 0 as "nothing to print".
    switch (kind) {
    case 41: return 7;
    case 42: return 6;
    case 43: return 9;
    case 44: return 8;
    case 61: return 1;
    case 62: return 10;
    case 63: return 3;
    case 64: return 2;
    case 65: return 11;
    case 66: return 12;
    default: return 0;
    }
}

// The columns that name a row of a list kind, as its query names them: a master's name, a
// document's number and date.
QStringList rowNames(int kind)
{
    // These names must match the column names or aliases the queries in BuildListQuery give. For
    // example, kind 52 aliases StkTransferNoString as [VoucherNo], and the invoices and vouchers
    // alias [VNo] and [Dated], which the default branch covers.
    switch (kind) {
    case 1: return {QStringLiteral("CompanyName")};
    case 2: return {QStringLiteral("UserName")};
    case 11: return {QStringLiteral("AccountGroup")};
    case 12: case 13: case 14: case 15: case 16: return {QStringLiteral("AccountName")};
    case 27: case 28: return {QStringLiteral("ProductName")};
    case 51: return {QStringLiteral("No"), QStringLiteral("Dated")};
    case 52: return {QStringLiteral("VoucherNo"), QStringLiteral("Dated")};
    default: return {QStringLiteral("VNo"), QStringLiteral("Dated")};
    }
}

// Exactly the ten master kinds of the table, all with document false; Connect_Child uses this test
// to hide the Print button.
bool isMasterKind(int kind)
{
    switch (kind) {
    case 1: case 2: case 11: case 12: case 13: case 14: case 15: case 16: case 27: case 28: return true;
    default: return false;
    }
}

// Does nothing when no probe is set; the opener name is converted from Latin-1.
void probe(const char *opener, const QList<int> &args)
{
    if (g_openerProbe)
        g_openerProbe(QString::fromLatin1(opener), args);
}

// Frame heights in twips, indexed by the frame constants. Their order must follow the frame list
// ArrangePanel passes to StackFrames: date, option 1, option 2, check, action, tools.
constexpr double FrameHeights[] = {975, 855, 855, 855, 1215, 1815};

} // namespace

frmChild_Master::frmChild_Master(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmChild_Master"));
    setWindowTitle(QStringLiteral("Master"));
    QFont f(QStringLiteral("Calibri"));
    f.setPointSizeF(11.25);
    setFont(f);
    // The controls are built before resize() because resizeEvent lays them out through their
    // pointers.
    buildControls();
    resize(px(14000), px(8000));
    basQeGlobal::RegisterForm(this);
}

frmChild_Master::~frmChild_Master() = default;

// Replaces the probe for all windows at once; an empty function switches reporting off.
void frmChild_Master::SetOpenerProbe(OpenerProbe p) { g_openerProbe = std::move(p); }

void frmChild_Master::buildControls()
{
    picTBar = new QFrame(this);
    picTBar->setObjectName(QStringLiteral("picTBar"));
    PaintBack(picTBar, 0xC0E0FF);
    // All geometry is given in twips and converted by TwipsRect.
    cmdRefresh = MakeButton(picTBar, "cmdRefresh", QStringLiteral("&Refresh"), TwipsRect(120, 120, 1455, 615));
    cmdFilter = MakeButton(picTBar, "cmdFilter", QStringLiteral("&Filter"), TwipsRect(1680, 120, 1455, 615));
    cmdPrintList = MakeButton(picTBar, "cmdPrintList", QStringLiteral("Print List"), TwipsRect(3360, 120, 1455, 615));
    cmdExpList = MakeButton(picTBar, "cmdExpList", QStringLiteral("Expor&t Excel"), TwipsRect(4920, 120, 1455, 615));
    cmdHelp = MakeButton(picTBar, "cmdHelp", QString(), TwipsRect(6480, 120, 735, 615));
    QeWindowActs::SetButtonKind(cmdHelp, QeWindowActs::ButtonKind::TakesNothing);
    cmdHelp->setIcon(QeControls::HelpPicture());
    cmdHelp->setToolTip(QStringLiteral("Help Video In You Tube (Will Open In Your Default Browser)"));
    cmdClose = MakeButton(picTBar, "cmdClose", QStringLiteral("&Close"), TwipsRect(7320, 120, 1455, 615));
    QeWindowActs::SetButtonKind(cmdClose, QeWindowActs::ButtonKind::DropsTyping);
    // Lets eventFilter re-run ArrangeControls whenever the toolbar is resized.
    picTBar->installEventFilter(this);

    lbHdr = new QLabel(this);
    lbHdr->setObjectName(QStringLiteral("lbHdr"));
    lbHdr->setGeometry(TwipsRect(120, 960, 2055, 615));
    QFont hf = lbHdr->font();
    hf.setBold(true);
    hf.setPointSizeF(14);
    lbHdr->setFont(hf);

    pBar = new QProgressBar(this);
    pBar->setObjectName(QStringLiteral("pBar"));
    pBar->setGeometry(TwipsRect(1800, 1320, 2175, 255));
    pBar->setTextVisible(false);
    pBar->setRange(0, 100);
    pBar->setValue(0);

    fg = new QeFlexGrid(this);
    fg->setObjectName(QStringLiteral("fg"));
    fg->setGeometry(TwipsRect(360, 2640, 3615, 1815));
    // The buddy makes the header's mnemonic put keyboard focus on the grid.
    lbHdr->setBuddy(fg);

    picSBar = new QFrame(this);
    picSBar->setObjectName(QStringLiteral("picSBar"));
    PaintBack(picSBar, 0x404080);

    picRBar = new QFrame(this);
    picRBar->setObjectName(QStringLiteral("picRBar"));
    PaintBack(picRBar, 0xC0FFC0);

    // Every frame is made at the same spot in the right bar and starts hidden; ArrangePanel later
    // stacks and shows only the frames flagged in m_show.
    auto frame = [this](const char *name, double height) {
        auto *g = new QGroupBox(picRBar);
        g->setObjectName(QString::fromLatin1(name));
        g->setGeometry(TwipsRect(120, 120, 4095, height));
        g->setVisible(false);
        return g;
    };
    frDate = frame("frDate", FrameHeights[FrDate]);
    txtDT1 = QeControls::MakeDateEdit(frDate, "txtDT1", QStringLiteral("dd/MMM/yyyy"));
    lblTo = new QLabel(QStringLiteral("To"), frDate);
    lblTo->setObjectName(QStringLiteral("lblTo"));
    txtDT2 = QeControls::MakeDateEdit(frDate, "txtDT2", QStringLiteral("dd/MMM/yyyy"));
    QeControls::PlaceRow({txtDT1, lblTo, txtDT2}, {TwipsRect(120, 360, 1695, 435), TwipsRect(1860, 400, 400, 375),
                                                   TwipsRect(2280, 360, 1695, 435)});

    frOpt1 = frame("frOpt1", FrameHeights[FrOpt1]);
    const char *optText[] = {"All", "Active", "Cancelled"};
    for (int i = 0; i < 3; ++i) {
        opt1[i] = new QRadioButton(QString::fromLatin1(optText[i]), frOpt1);
        opt1[i]->setObjectName(QStringLiteral("opt1_%1").arg(i));
        opt1[i]->setGeometry(TwipsRect(120 + i * 1320, 400, 1260, 375));
        // Picking a cancel-status option rebuilds the list at once, unless a date still being
        // typed refuses it.
        connect(opt1[i], &QRadioButton::clicked, this, [this] { if (!QeDateTyping::RefuseUnfinished(this)) { cmdRefresh_Click(); } });
    }
    // Active is the starting filter, so cancelled documents are hidden until the user asks for
    // them.
    opt1[1]->setChecked(true);

    frOpt2 = frame("frOpt2", FrameHeights[FrOpt2]);
    for (int i = 0; i < 3; ++i) {
        opt2[i] = new QRadioButton(frOpt2);
        opt2[i]->setObjectName(QStringLiteral("opt2_%1").arg(i));
        opt2[i]->setGeometry(TwipsRect(120 + i * 1320, 400, 1260, 375));
    }
    frChk = frame("frChk", FrameHeights[FrChk]);
    chk1 = new QCheckBox(frChk);
    chk1->setObjectName(QStringLiteral("chk1"));
    chk1->setGeometry(TwipsRect(120, 400, 3800, 375));

    frAction = frame("frAction", FrameHeights[FrAction]);
    cmdAdd = MakeButton(frAction, "cmdAdd", QStringLiteral("&Add"), TwipsRect(120, 360, 855, 735));
    cmdEdit = MakeButton(frAction, "cmdEdit", QStringLiteral("&Edit"), TwipsRect(1080, 360, 855, 735));
    cmdDelete = MakeButton(frAction, "cmdDelete", QStringLiteral("&Delete"), TwipsRect(2040, 360, 855, 735));
    cmdPrint = MakeButton(frAction, "cmdPrint", QStringLiteral("&Print"), TwipsRect(3000, 360, 855, 735));

    frTools = frame("frTools", FrameHeights[FrTools]);
    cmdRefresh2 = MakeButton(frTools, "cmdRefresh2", QStringLiteral("Refres&h"), TwipsRect(120, 360, 3855, 375));
    cmdDummy1 = MakeButton(frTools, "cmdDummy1", QString(), TwipsRect(120, 840, 3855, 375));
    cmdDummy2 = MakeButton(frTools, "cmdDummy2", QString(), TwipsRect(120, 1320, 3855, 375));
    cmdDummy1->setVisible(false);
    cmdDummy2->setVisible(false);

    // The list is made for the dates the boxes show: a date still being typed is finished first
    // (a list brought up to date after a change of its records keeps the dates last whole).
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { if (!QeDateTyping::RefuseUnfinished(this)) { cmdRefresh_Click(); } });
    connect(cmdRefresh2, &QPushButton::clicked, this, [this] { if (!QeDateTyping::RefuseUnfinished(this)) { cmdRefresh_Click(); } });
    connect(cmdFilter, &QPushButton::clicked, this, [this] { cmdFilter_Click(); });
    connect(cmdPrintList, &QPushButton::clicked, this, [this] { cmdPrintList_Click(); });
    connect(cmdExpList, &QPushButton::clicked, this, [this] { cmdExpList_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(cmdAdd, &QPushButton::clicked, this, [this] { AddRecord(); });
    connect(cmdEdit, &QPushButton::clicked, this, [this] { EditRecord(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { DeleteRecord(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { PrintRecord(); });
    // Double-clicking a row opens it in view mode through ViewRecord.
    connect(fg, &QeFlexGrid::DblClick, this, [this] { ViewRecord(); });
    // Places the three bars once, before the first resize.
    layoutBars();
}

// ---- set-up --------------------------------------------------------------------------------------

void frmChild_Master::Connect_Child(int nChildID)
{
    // Empties the grid first so rows of a kind shown earlier do not linger during setup.
    ClearList();
    m_listKind = nChildID;
    // Every frame flag and caption is cleared, so a window reused for another kind starts with no
    // frames shown.
    for (int i = 0; i < FrameCount; ++i) {
        m_show[i] = false;
        m_caption[i].clear();
    }
    // The from-date is remembered per kind, keyed by the kind's number and defaulting to today. A
    // stored value that does not parse falls back to today, and the to-date always starts as
    // today.
    const QString remembered = basQeGlobal::GetControlSetting(txtDT1, vb::Today(), QString::number(nChildID));
    const QDateTime from = vb::CDate(remembered);
    SetDate(txtDT1, from.isValid() ? from : vb::Today());
    SetDate(txtDT2, vb::Today());

    const KindInfo *info = kindInfo(nChildID);
    // For an unknown kind the window is still shown (when it has a parent) but no list is built;
    // the unknown number stays in m_listKind.
    if (!info) {
        vb::MsgBox(QStringLiteral("Invalid Request"));
        if (parentWidget())
            show();
        return;
    }
    // Every known kind gets the Action frame.
    m_show[FrAction] = true;
    m_caption[FrAction] = QStringLiteral("Action");
    // Masters have no Print. The company list (kind 1) also hides Add and Delete, and AddRecord
    // and DeleteRecord check kind 1 again. Nothing in this file makes these buttons visible again.
    if (isMasterKind(nChildID)) {
        cmdPrint->setVisible(false);
        if (nChildID == 1) {
            cmdAdd->setVisible(false);
            cmdDelete->setVisible(false);
        }
    }
    // Only document kinds filter by date and cancel status; the master queries ignore both.
    if (info->document) {
        m_show[FrDate] = true;
        m_caption[FrDate] = QStringLiteral("Select Date Range");
        m_show[FrOpt1] = true;
        m_caption[FrOpt1] = QStringLiteral("Cancel Status");
        opt1[0]->setText(QStringLiteral("All"));
        opt1[1]->setText(QStringLiteral("Active"));
        opt1[2]->setText(QStringLiteral("Cancelled"));
    }
    if (info->tools) {
        m_show[FrTools] = true;
        m_caption[FrTools] = QString();
    }
    // Runs after all flags are set, so that StackFrames sees the final set of frames.
    ArrangePanel();
    setWindowTitle(QString::fromLatin1(info->caption));
    // Lets the new layout and title paint before the first query runs.
    QCoreApplication::processEvents();
    if (parentWidget())
        show();
    cmdRefresh_Click();
}

void frmChild_Master::ArrangePanel()
{
    QeChildWindow::StackFrames({frDate, frOpt1, frOpt2, frChk, frAction, frTools}, m_show, m_caption, FrameHeights);
}

void frmChild_Master::ClearList()
{
    basQeFlexGrid::ResetGrid(fg, QString(), 0);
    lbHdr->setText(QStringLiteral("Select Action From Right Panel"));
}

// Returns 0 for All, 1 for Active and 2 for Cancelled, and 0 if no option is checked.
int frmChild_Master::cancelOption() const
{
    for (int i = 0; i < 3; ++i)
        if (opt1[i]->isChecked())
            return i;
    return 0;
}

// All gives an empty fragment, so no cancel-status condition is added to the query.
QString frmChild_Master::cancelCondition(const QString &active, const QString &cancelled) const
{
    switch (cancelOption()) {
    case 1: return active;
    case 2: return cancelled;
    default: return QString();
    }
}

void frmChild_Master::BuildListQuery()
{
    const KindInfo *info = kindInfo(m_listKind);
    if (!info) {
        vb::MsgBox(QStringLiteral("Invalid Request"));
        return;
    }
    // The range runs from the from-day's midnight up to 23:59 of the to-day.
    const QDateTime from = DateOf(txtDT1);
    // Example: from 05 and to 10 gives 05 at 00:00 through 10 at 23:59.
    QDateTime to = DateOf(txtDT2).addSecs(23 * 3600 + 59 * 60);
    // A to-day before the from-day is pushed up to the from-day. From 10 and to 05 becomes 10 at
    // 00:00 through 10 at 23:59, and the to box shows 10. The same day on both sides passes, since
    // 23:59 is not before 00:00.
    if (to < from) {
        SetDate(txtDT2, from);
        to = DateOf(txtDT2).addSecs(23 * 3600 + 59 * 60);
    }
    // The dates are formatted by vb::SqlDate and put straight into the SQL text.
    const QString dFrom = vb::SqlDate(from);
    const QString dTo = vb::SqlDate(to);
    QString sql;
    QString order;
    switch (m_listKind) {
    case 1:
        sql = QStringLiteral("Select CompanyID,ShortCode,CompanyName From Companies");
        order = QStringLiteral("CompanyName");
        break;
    case 2:
        // A user who is not an admin sees only their own row.
        sql = CurUserIsAdmin ? QStringLiteral("Select UserID,UserName from Users")
                             : QStringLiteral("Select UserID,UserName from Users Where UserID=") + QString::number(CurUserID);
        order = QStringLiteral("UserName");
        break;
    case 11:
        sql = QStringLiteral("Select AccountGroupID,AccountGroup From AccountGroups Where AccountGroupID > 32");
        order = QStringLiteral("AccountGroup");
        break;
    case 12:
        sql = QStringLiteral("Select Accounts.AccountID,Accounts.AccountName,AccountGroups.AccountGroup,Accounts.OpeningBalance,")
            + QStringLiteral("iif(Accounts.AccountStatusID=1,'Debit','Credit') as [Status] From Accounts")
            + QStringLiteral(" Inner Join AccountGroups On Accounts.AccountGroupID=AccountGroups.AccountGroupID")
            + QStringLiteral(" Where Accounts.IsDisabled=0 ");
        order = QStringLiteral("AccountName");
        break;
    case 13:
        sql = QStringLiteral("Select Accounts.AccountID,Accounts.AccountName,Accounts.GSTNo,RegTypes.RegType,Accounts.AddressLine1,")
            + QStringLiteral(" Accounts.MobileNo,Accounts.EmailID,Accounts.City From Accounts")
            + QStringLiteral(" Inner Join RegTypes On Accounts.RegTypeID=RegTypes.RegTypeID")
            + QStringLiteral(" Where Accounts.IsDisabled=0 and Accounts.BaseGroupID=") + QString::number(27);
        order = QStringLiteral("AccountName");
        break;
    case 14:
        sql = QStringLiteral("Select AccountID,AccountName,GSTNo,AddressLine1,MobileNo,EmailID,City From Accounts")
            + QStringLiteral(" Where IsDisabled=0 and BaseGroupID=") + QString::number(26);
        order = QStringLiteral("AccountName");
        break;
    case 15:
    case 16:
        sql = QStringLiteral("Select AccountID,AccountName,MobileNo,EmailID,City From Accounts")
            + QStringLiteral(" Where IsDisabled=0 and BaseGroupID=") + QString::number(m_listKind == 15 ? 29 : 32);
        order = QStringLiteral("AccountName");
        break;
    case 27:
        sql = QStringLiteral("Select ProductID, ProductCode,ProductName,HSNCode,IsDisabled as cancelstatus From products ")
            + QStringLiteral(" Where IsService=0");
        order = QStringLiteral("ProductName");
        break;
    case 28:
        sql = QStringLiteral("Select ProductID, ProductCode,ProductName,HSNCode,IsDisabled as cancelstatus From products")
            + QStringLiteral(" Where IsService <> 0");
        order = QStringLiteral("ProductName");
        break;
    case 41:
    case 42:
    case 43:
    case 44:
        // The Party column shows the cash party's name when PayModeID is 1, otherwise the joined
        // account's name.
        sql = QStringLiteral("SELECT Vouchers.VoucherID, Vouchers.VoucherNoString as [VNo], Format(Vouchers.VoucherDate,'dd-MMM-yy.') as [Dated], ")
            + QStringLiteral("iif(Vouchers.PayModeID=1,Vouchers.CashPartyName, Accounts.AccountName) as [Party],  Vouchers.NetAmount, Vouchers.Remarks,Vouchers.CancelStatus")
            + QStringLiteral(" FROM Vouchers INNER JOIN Accounts ON Accounts.AccountID = Vouchers.AccountID")
            + QStringLiteral(" where Vouchers.VoucherTypeID=") + QString::number(voucherTypeOf(m_listKind))
            + QStringLiteral(" and Vouchers.VoucherDate Between ") + dFrom + QStringLiteral(" and ") + dTo
            + cancelCondition(QStringLiteral(" and Vouchers.CancelStatus=0"), QStringLiteral(" and Vouchers.CancelStatus <> 0"));
        // Documents sort by date and then by id, so entries on the same day keep the order they
        // were entered in.
        order = QStringLiteral("Vouchers.VoucherDate,Vouchers.VoucherID");
        break;
    case 51:
        sql = QStringLiteral("SELECT StkJornal.StkJornalID,StkJornal.StkJornalNo as [No], Companies.ShortCode as [Comp], Godowns.Godown, ")
            + QStringLiteral(" Format(StkJornal.StkJornalDate,'dd-MMM-yy') as [Dated], StkJornal.Remarks,")
            + QStringLiteral(" Format(StkJornal.CreatedOn,'dd-MMM HH:mm') as [Created], Format(StkJornal.LastAlteredOn,'dd-MMM HH:mm') as [Altered]")
            + QStringLiteral(" From (StkJornal")
            + QStringLiteral(" INNER JOIN Companies ON StkJornal.CompanyID = Companies.CompanyID)")
            + QStringLiteral(" INNER JOIN Godowns ON StkJornal.GodownID = Godowns.GodownID")
            + QStringLiteral(" where (StkJornalDate between ") + dFrom + QStringLiteral(" and ") + dTo + QStringLiteral(")")
            + cancelCondition(QStringLiteral(" and (StkJornal.CancelStatus = 0)"), QStringLiteral(" and (StkJornal.CancelStatus <> 0)"));
        // Kind 51 leaves the order empty, so FillList adds no Order By.
        break;
    case 52:
        sql = QStringLiteral("SELECT StkTransfer.StkTransferID, Companies.ShortCode as [Comp], ")
            + QStringLiteral(" StkTransfer.ChalanNo,StkTransfer.StkTransferNoString as [VoucherNo],")
            + QStringLiteral(" Format(StkTransfer.StkTransferDate,'dd-MMM-yy') as [Dated],")
            + QStringLiteral("(Select Godown From Godowns Where GodownID=StkTransfer.FromGodownID) as [From],")
            + QStringLiteral("(Select Godown From Godowns Where GodownID=StkTransfer.ToGodownID) as [To],")
            + QStringLiteral(" StkTransfer.VehicleNo, StkTransfer.Pkgs,")
            + QStringLiteral(" iif(StkTransfer.RcvdByID>0 ,Format(RcvdOn,'dd-MM-yy'),'Pending') as  [Rcvd Status],")
            + QStringLiteral(" StkTransfer.Remarks,")
            + QStringLiteral(" StkTransfer.Cancelstatus")
            + QStringLiteral(" From StkTransfer")
            + QStringLiteral(" INNER JOIN Companies ON StkTransfer.CompanyID = Companies.CompanyID")
            + QStringLiteral(" where (StkTransferDate between ") + dFrom + QStringLiteral(" and ") + dTo + QStringLiteral(")")
            + cancelCondition(QStringLiteral(" and (StkTransfer.CancelStatus = 0)"), QStringLiteral(" and (StkTransfer.CancelStatus <> 0)"));
        order = QStringLiteral("StkTransferDate Asc");
        break;
    // Only kinds 61 to 66 can reach this branch, because unknown kinds already returned above; the
    // order is left empty.
    default: // 61..66
        sql = QStringLiteral("SELECT Trans.TransID, Trans.VoucherNoString as [VNo], Format(Trans.VoucherDate,'dd-MMM-yyyy.') as [Dated], Accounts.AccountName, Trans.Amount, Trans.Narration,Trans.CancelStatus")
            + QStringLiteral(" FROM Trans INNER JOIN Accounts ON Trans.FirstTrans_AccountID = Accounts.AccountID ")
            + QStringLiteral(" Where Trans.VoucherTypeID=") + QString::number(voucherTypeOf(m_listKind))
            + QStringLiteral(" and Trans.VoucherDate Between ") + dFrom + QStringLiteral(" and ") + dTo
            + cancelCondition(QStringLiteral(" and Trans.CancelStatus=0"), QStringLiteral(" and Trans.CancelStatus <> 0"));
        break;
    }
    // The query is kept without its Order By; FillList adds the order given to it.
    m_listSQL = sql;
    m_listOrder = order;
    lbHdr->setText(QString::fromLatin1(info->header));
    FillList(order);
}

void frmChild_Master::FillList(const QString &order)
{
    // With no query, the grid is left as it is.
    if (m_listSQL.isEmpty())
        return;
    QString qry = m_listSQL;
    if (!order.isEmpty())
        qry += QStringLiteral(" Order By ") + order;
    pBar->setRange(0, 100);
    pBar->setValue(0);
    {
        clsQeFillDataInGrid fill;
        fill.setAutoSearchSetting(1);
        fill.setColSortSetting(1);
        fill.setDontAddSrNoCol(false);
        // The first column is hidden unless the program runs in dev mode.
        fill.setHideFirstCol(!IsDevMode);
        fill.setListSelectionStyle(0);
        fill.setUpdateRowColor(true);
        fill.setQry(qry);
        fill.SetDataInGrid(fg);
    }
    // Uses the columns from rowNames, which must exist in the query just run.
    basQeFlexGrid::NameRowsBy(fg, rowNames(m_listKind));
    // Every second row lightly shaded, so long lists read easily across.
    fg->setBackColorAlternate(0xF5F5F5);
}

// ---- commands ------------------------------------------------------------------------------------

void frmChild_Master::cmdRefresh_Click()
{
    // The busy scope lasts for the whole rebuild. processEvents runs before and after so the busy
    // state and the new list both get painted.
    const basQeGlobal::BusyScope busy(this);
    QCoreApplication::processEvents();
    BuildListQuery();
    QCoreApplication::processEvents();
}

int frmChild_Master::selectedId()
{
    // Reads column 1 of the selected row. Every caller treats 0 or a negative value as "no row
    // selected".
    return basQeFlexGrid::GetSelectedRowValue(fg, 1, true);
}

void frmChild_Master::openEntry(int id, int mode)
{
    // The callers pass mode 1 with id -1 from Add, mode 2 from Edit and mode 3 from View. Each
    // probe mirrors the real call's arguments: products report the service flag as 0 or -1, and
    // vouchers put the voucher type first. Unknown kinds open nothing.
    switch (m_listKind) {
    case 1:
        probe("OpenCompanyForm", {id, mode});
        ThisApp::OpenCompanyForm(id, mode);
        break;
    case 2:
        probe("OpenUserForm", {id, mode});
        ThisApp::OpenUserForm(id, mode);
        break;
    case 11:
        probe("OpenAccountGroupForm", {id, mode});
        ThisApp::OpenAccountGroupForm(id, mode);
        break;
    case 12:
        probe("OpenAccountForm", {id, mode});
        ThisApp::OpenAccountForm(id, mode);
        break;
    case 13:
        probe("OpenCustomerForm", {id, mode});
        ThisApp::OpenCustomerForm(id, mode);
        break;
    case 14:
        probe("OpenSupplierForm", {id, mode});
        ThisApp::OpenSupplierForm(id, mode);
        break;
    case 15:
        probe("OpenTransporterForm", {id, mode});
        ThisApp::OpenTransporterForm(id, mode);
        break;
    case 16:
        probe("OpenFinanceCompanyForm", {id, mode});
        ThisApp::OpenFinanceCompanyForm(id, mode);
        break;
    case 27:
        probe("OpenProductForm", {id, mode, 0});
        ThisApp::OpenProductForm(id, mode, false);
        break;
    case 28:
        probe("OpenProductForm", {id, mode, -1});
        ThisApp::OpenProductForm(id, mode, true);
        break;
    case 41:
        probe("OpenSalesInvoice", {id, mode});
        ThisApp::OpenSalesInvoice(id, mode);
        break;
    case 42:
        probe("OpenPurchaseInvoice", {id, mode});
        ThisApp::OpenPurchaseInvoice(id, mode);
        break;
    case 43:
        probe("OpenSalesReturn", {id, mode});
        ThisApp::OpenSalesReturn(id, mode);
        break;
    case 44:
        probe("OpenPurchaseReturn", {id, mode});
        ThisApp::OpenPurchaseReturn(id, mode);
        break;
    case 51:
        probe("OpenStockJournalForm", {id, mode});
        ThisApp::OpenStockJournalForm(id, mode);
        break;
    case 52:
        probe("OpenStockTransferForm", {id, mode});
        ThisApp::OpenStockTransferForm(id, mode);
        break;
    case 61: case 62: case 63: case 64: case 65: case 66:
        probe("OpenVoucherForm", {voucherTypeOf(m_listKind), id, mode});
        ThisApp::OpenVoucherForm(voucherTypeOf(m_listKind), id, mode);
        break;
    default:
        break;
    }
}

void frmChild_Master::AddRecord()
{
    // Adding users needs an admin; this is refused before any form opens.
    if (m_listKind == 2 && !CurUserIsAdmin) {
        ThisApp::ShowNotAuthorised();
        return;
    }
    // The company list opens nothing but still refreshes.
    if (m_listKind != 1)
        openEntry(-1, 1);
    cmdRefresh_Click();
}

void frmChild_Master::EditRecord()
{
    const int id = selectedId();
    // Does nothing when no row is selected.
    if (id <= 0)
        return;
    openEntry(id, 2);
    cmdRefresh_Click();
}

void frmChild_Master::ViewRecord()
{
    const int id = selectedId();
    if (id <= 0)
        return;
    openEntry(id, 3);
    cmdRefresh_Click();
}

void frmChild_Master::DeleteRecord()
{
    if (m_listKind == 1)
        return;   // the company list has no Delete
    const int id = selectedId();
    if (id <= 0)
        return;
    // No is the default button, so pressing Enter does not delete.
    if (vb::MsgBox(QStringLiteral("Sure To Delete ?"), vb::vbYesNo | vb::vbDefaultButton2) != vb::vbYes)
        return;
    const QString sid = QString::number(id);
    QStringList c;
    // For a master, the table and key whose row must be gone after the delete.
    QString table, key;
    const int vType = voucherTypeOf(m_listKind);
    switch (m_listKind) {
    case 2:
        // The admin check comes after the confirmation, and a refusal returns without refreshing.
        if (!CurUserIsAdmin) {
            ThisApp::ShowNotAuthorised();
            return;
        }
        c << QStringLiteral("Delete From Users Where UserID=") + sid;
        table = QStringLiteral("Users");
        key = QStringLiteral("UserID");
        break;
    case 11:
        // Built-in rows (IsSystem not 0) are not matched, so the statement runs but removes
        // nothing; the count check below then reports the failure.
        c << QStringLiteral("Delete From AccountGroups Where IsSystem = 0 AND  AccountGroupID=") + sid;
        table = QStringLiteral("AccountGroups");
        key = QStringLiteral("AccountGroupID");
        break;
    case 12:
        c << QStringLiteral("Delete From Accounts Where IsSystem = 0 AND  AccountID=") + sid;
        table = QStringLiteral("Accounts");
        key = QStringLiteral("AccountID");
        break;
    case 13:
    case 14:
        c << QStringLiteral("Delete From Accounts Where AccountID=") + sid;
        table = QStringLiteral("Accounts");
        key = QStringLiteral("AccountID");
        break;
    case 15:
        // A transporter used by any voucher is refused. The statement list stays empty, so only
        // the refusal is shown before the refresh.
        if (cSQL->GetValue_Long(QStringLiteral("Select count(*) from Vouchers Where TransporterID =") + sid) > 0) {
            vb::MsgBox(QStringLiteral("Cant Delete This Transporter."));
        } else {
            c << QStringLiteral("Delete From Accounts Where AccountID=") + sid;
            table = QStringLiteral("Accounts");
            key = QStringLiteral("AccountID");
        }
        break;
    case 16:
        // A finance company named on any voucher is refused in the same way.
        if (cSQL->GetValue_Long(QStringLiteral("Select count(*) from Vouchers Where FinThrAccID =") + sid) >= 1) {
            vb::MsgBox(QStringLiteral("Cant Delete This Account."));
        } else {
            c << QStringLiteral("Delete From Accounts Where AccountID=") + sid;
            table = QStringLiteral("Accounts");
            key = QStringLiteral("AccountID");
        }
        break;
    case 27:
    case 28:
        // Product ids 1 to 3 are always refused, and the method returns without refreshing.
        if (id <= 3) {
            vb::MsgBox(QStringLiteral("Cant Delete Selected Record. "));
            return;
        }
        c << QStringLiteral("Delete From Products Where ProductID=") + sid;
        table = QStringLiteral("Products");
        key = QStringLiteral("ProductID");
        break;
    case 41: case 42: case 43: case 44:
        // Documents are never deleted: the invoice and its posting row are marked cancelled.
        c << QStringLiteral("Update Vouchers Set CancelStatus=-1 ") + QStringLiteral(" Where VoucherTypeID=")
                 + QString::number(vType) + QStringLiteral(" and VoucherID=") + sid;
        c << QStringLiteral("Update Trans Set CancelStatus=-1 ") + QStringLiteral(" Where VoucherTypeID=")
                 + QString::number(vType) + QStringLiteral(" and VoucherID=") + sid;
        break;
    case 51:
        // Stock documents and vouchers set no table, so no count check follows their update.
        c << QStringLiteral("Update StkJornal Set CancelStatus=-1 Where StkJornalID=") + sid;
        break;
    case 52:
        c << QStringLiteral("Update StkTransfer Set CancelStatus=-1 Where StkTransferID=") + sid;
        break;
    case 61: case 62: case 63: case 64: case 65: case 66:
        c << QStringLiteral("Update Trans  Set CancelStatus=-1 Where TransID=") + sid;
        break;
    default:
        break;
    }
    if (!c.isEmpty()) {
        // All statements in c run together as one transaction, so an invoice and its posting row
        // are cancelled together or not at all.
        bool done = cSQL->Execute_TransactionQueries(c);
        // A master delete that removed nothing (a built-in row, a row already gone) is no success.
        if (done && !table.isEmpty()) {
            // Example: deleting an account with IsSystem set runs without error but leaves its
            // row, so left is 1, done turns false and "Cant Delete Selected Record" is shown.
            const int left = cSQL->GetValue_Long(QStringLiteral("Select count(*) From ") + table
                                                 + QStringLiteral(" Where ") + key + QLatin1Char('=') + sid);
            done = left == 0;
        }
        vb::MsgBox(done ? QStringLiteral("Done") : QStringLiteral("Cant Delete Selected Record"));
    }
    // Also reached after the transporter and finance-company refusals, which leave the list
    // unchanged.
    cmdRefresh_Click();
}

void frmChild_Master::PrintRecord()
{
    const int id = selectedId();
    if (id <= 0)
        return;
    const int vType = voucherTypeOf(m_listKind);
    // Only the invoice kinds 41 to 44 and the voucher kinds 61 to 66 have a voucher type, so only
    // they can print.
    if (vType == 0)
        return;   // stock documents and masters print nothing from here
    probe("OpenInvoicePrint", {id, vType});
    ThisApp::OpenInvoicePrint(id, vType);
    cmdRefresh_Click();
}

void frmChild_Master::cmdPrintList_Click()
{
    // The printed list takes the header label's text as its title.
    basQeFlexGrid::PrintGrid(fg, lbHdr->text(), 330, 0, true, 0, 0);
}

void frmChild_Master::cmdExpList_Click()
{
    basQeFlexGrid::ExportGridToCSV(fg, QString(), true);
}

void frmChild_Master::cmdFilter_Click()
{
    basQeFlexGrid::FilterGridRows(fg, true);
}

QString frmChild_Master::HelpVideoAddress(int kind)
{
    // Only the company list and the sales invoice list have a help video; for every other kind the
    // Help button does nothing.
    switch (kind) {
    case 1: return QStringLiteral("https://www.youtube.com/results?search_query=Ornivex+company+setup");
    case 41: return QStringLiteral("https://www.youtube.com/results?search_query=Ornivex+GST+sales+invoice");
    default: return QString();
    }
}

void frmChild_Master::cmdHelp_Click()
{
    const QString address = HelpVideoAddress(m_listKind);
    if (!address.isEmpty())
        basQeFSO::ShellOpen(address);
}

void frmChild_Master::cmdClose_Click() { QeChildWindow::Close(this); }

// ---- window events -------------------------------------------------------------------------------

void frmChild_Master::closeEvent(QCloseEvent *event)
{
    // The from-date is saved once per window, keyed by the kind; m_settingSaved stops a second
    // close event from saving again. Nothing is saved while the kind is 0.
    if (m_listKind != 0 && !m_settingSaved) {
        basQeGlobal::SaveControlSetting(txtDT1, DateOf(txtDT1), QString::number(m_listKind));
        m_settingSaved = true;
    }
    // The close is always accepted; saving the setting never blocks it.
    event->accept();
}

void frmChild_Master::layoutBars() { QeChildWindow::PlaceBars(this, picTBar, picSBar, picRBar, 4335); }

void frmChild_Master::ArrangeControls()
{
    QeChildWindow::PlaceListArea(this, picTBar, picSBar, picRBar, cmdClose, lbHdr, fg);
    // Puts the progress bar at the bottom-right of the header label, with x clamped at 0. Example:
    // a label 200 px wide and a bar 150 px wide give x = 50.
    pBar->move(std::max(0, lbHdr->width() - pBar->width()), lbHdr->y() + lbHdr->height() - pBar->height());
}

QSize frmChild_Master::minimumSizeHint() const
{
    return QeChildWindow::UsableSize(picTBar, picSBar, picRBar, cmdClose, lbHdr);
}

void frmChild_Master::resizeEvent(QResizeEvent *event)
{
    // The bars are placed before the list area, which is fitted around them.
    QWidget::resizeEvent(event);
    layoutBars();
    ArrangeControls();
}

bool frmChild_Master::eventFilter(QObject *watched, QEvent *event)
{
    // A toolbar resize moves the bottom of the toolbar, so the header, progress bar and grid are
    // placed again.
    if (watched == picTBar && event->type() == QEvent::Resize)
        ArrangeControls();
    // The event is always passed on; this filter never consumes it.
    return QWidget::eventFilter(watched, event);
}
