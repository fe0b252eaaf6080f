/*
 * Lists the database's uncancelled vouchers that have an amount above zero and are not yet marked
 * as sent, connects to a Tally server, sends the ticked ones and marks each one that Tally took.
 * Only one window exists at a time, held in g_instance, and every send uses the client in
 * g_client, which each Connect replaces; Synchronise refuses to run until that client reports a
 * connection. Sending goes row by row, inventory types by VoucherID and the rest by TransID, and
 * it stops at a cancel, a refused reply or a lost Tally. Reset clears the marks so the chosen
 * vouchers are listed again.
 */
#include "tally/frmChild_Tally.h"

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
#include "platform/QeElidedLabel.h"
#include "platform/QeDateTyping.h"
#include "platform/QeText.h"
#include "platform/QeWaitNote.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "tally/QeTally.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The one window; the QPointer turns null once the window is deleted, so ShowTallyWindow then
// builds a new one.
QPointer<frmChild_Tally> g_instance;
// The client from the last Connect, shared with the rest of the program through TallyClient; it is
// empty until a Connect and after ResetTallyClient.
std::shared_ptr<QeTally> g_client;

using QeControls::DateOf;
using QeControls::MakeButton;
using QeControls::MakeLabel;
using QeControls::px;

// An icon-only button with the play icon; its text stays empty, so the tooltip is all it says.
QPushButton *makeHelpButton(QWidget *parent, const char *name, const QString &tip)
{
    auto *b = MakeButton(parent, QLatin1String(name), QString());
    QeWindowActs::SetButtonKind(b, QeWindowActs::ButtonKind::TakesNothing);
    b->setIcon(parent->style()->standardIcon(QStyle::SP_MediaPlay));
    b->setToolTip(tip);
    return b;
}

// While it lives, the client's requests show a note with a Cancel that ends them, and a
// refused reply's message waits for the note to go (the window shows it).
class WaitingForTally {
public:
    // The cancel flag is cleared first so that a cancel left over from an earlier wait cannot end
    // these requests; the client then asks the note, through the callback, whether to keep
    // waiting.
    WaitingForTally(QWidget *window, QeTally &client, const QString &text) : m_client(client), m_note(window, text)
    {
        m_client.ClearCancelled();
        m_client.setKeepWaiting([this] { return m_note.KeepWaiting(); });
    }
    // The callback captures this and reads the note, both of which die here, so it is removed
    // before the client could call into them.
    ~WaitingForTally() { m_client.setKeepWaiting(nullptr); }

private:
    QeTally &m_client;
    QeWaitNote m_note;
};

// A plain fixed-width container for one group of the right panel's controls.
QWidget *borderlessGroup(QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setFixedWidth(px(4215));
    return w;
}

} // namespace

// Builds the controls and layouts, wires the commands and only then calls InitWindow, which fills
// the built controls from the remembered settings.
frmChild_Tally::frmChild_Tally(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmChild_Tally"));
    setWindowTitle(QStringLiteral("Tally Synch"));
    QFont f(QStringLiteral("Calibri"));
    f.setPointSizeF(11.25);
    setFont(f);
    basQeGlobal::RegisterForm(this);

    // ---- top bar ----
    auto *topBar = new QWidget(this);
    topBar->setObjectName(QStringLiteral("picTop"));
    topBar->setFixedHeight(px(975));
    cmdRefresh = MakeButton(topBar, "cmdRefresh", QStringLiteral("&Refresh"));
    cmdFilter = MakeButton(topBar, "cmdFilter", QStringLiteral("&Filter"));
    cmdPrintList = MakeButton(topBar, "cmdPrintList", QStringLiteral("Print List"));
    cmdExpList = MakeButton(topBar, "cmdExpList", QStringLiteral("Expor&t Excel"));
    for (QPushButton *b : {cmdRefresh, cmdFilter, cmdPrintList, cmdExpList}) { b->setFixedSize(px(1455), px(615)); }
    const QString videoTip = QStringLiteral("Help Video In You Tube (Will Open In Your Default Browser)");
    cmdHelp = makeHelpButton(topBar, "cmdHelp", videoTip);
    cmdHelp->setFixedSize(px(615), px(615));
    cmdClose = MakeButton(topBar, "cmdClose", QStringLiteral("&Close"));
    QeWindowActs::SetButtonKind(cmdClose, QeWindowActs::ButtonKind::DropsTyping);
    cmdClose->setFixedSize(px(1455), px(615));
    auto *top = new QHBoxLayout(topBar);
    top->setContentsMargins(px(120), px(120), px(120), px(240));
    top->setSpacing(px(105));
    for (QPushButton *b : {cmdRefresh, cmdFilter, cmdPrintList, cmdExpList, cmdHelp}) { top->addWidget(b); }
    top->addStretch();
    top->addWidget(cmdClose);

    // ---- right panel ----
    auto *right = new QWidget(this);
    right->setObjectName(QStringLiteral("picRight"));
    right->setFixedWidth(px(4575));

    auto *grpConnect = borderlessGroup(right);
    lblServer = MakeLabel(grpConnect, "lblServer", QStringLiteral("Tally Server"));
    // A first value only; InitWindow puts the remembered server, or this same default, in its
    // place.
    txtServer = new QLineEdit(QStringLiteral("http://") + QeTally::LocalHostName(), grpConnect);
    txtServer->setObjectName(QStringLiteral("txtServer"));
    lblPort = MakeLabel(grpConnect, "lblPort", QStringLiteral("Port"));
    txtPort = new QLineEdit(QStringLiteral("9000"), grpConnect);
    txtPort->setObjectName(QStringLiteral("txtPort"));
    // Five characters fit 65535; ReadServerAddress still checks that the text is all digits and
    // within range.
    txtPort->setMaxLength(5);
    cmdConnectTally = MakeButton(grpConnect, "cmdConnectTally", QStringLiteral("Connect To Tally"));
    lblActiveCompany = MakeLabel(grpConnect, "lblActiveCompany", QStringLiteral("Current Active Company In Tally"));
    lblActiveCompany->setAlignment(Qt::AlignCenter);
    lblActiveCompany->setAutoFillBackground(true);
    lblActiveCompany->setStyleSheet(QStringLiteral("QLabel { background-color: #808080; color: white; font-weight: bold; }"));
    // Tally's name for its company, whose start shows where the whole does not fit.
    lbCompanyName = new QeElidedLabel(grpConnect);
    lbCompanyName->setObjectName(QStringLiteral("lbCompanyName"));
    lbCompanyName->setAlignment(Qt::AlignCenter);
    lbCompanyName->setFixedHeight(px(495));
    lbCompanyName->setStyleSheet(QStringLiteral("QLabel { background-color: rgb(192, 192, 255); font-weight: bold; }"));
    {
        auto *g = new QGridLayout(grpConnect);
        g->setContentsMargins(0, 0, 0, 0);
        g->addWidget(lblServer, 0, 0);
        g->addWidget(txtServer, 0, 1);
        g->addWidget(lblPort, 1, 0);
        g->addWidget(txtPort, 1, 1);
        g->addWidget(cmdConnectTally, 2, 0, 1, 2);
        g->addWidget(lblActiveCompany, 3, 0, 1, 2);
        g->addWidget(lbCompanyName, 4, 0, 1, 2);
    }

    auto *grpRange = borderlessGroup(right);
    txtDT1 = QeControls::MakeDateEdit(grpRange, QStringLiteral("txtDT1"), QStringLiteral("dd-MM-yyyy"));
    lblTo = MakeLabel(grpRange, "lblTo", QStringLiteral("To"));
    lblTo->setAlignment(Qt::AlignCenter);
    txtDT2 = QeControls::MakeDateEdit(grpRange, QStringLiteral("txtDT2"), QStringLiteral("dd-MM-yyyy"));
    lblVType = MakeLabel(grpRange, "lblVType", QStringLiteral("Vou/Type"));
    // Each item carries a VoucherTypeID as its data; the list and the reset read that id.
    cboVType = QeControls::MakeChoiceBox(grpRange);
    cboVType->setObjectName(QStringLiteral("cboVType"));
    // Clears the type choice and relists; see the handler below.
    cmdX_VType = MakeButton(grpRange, "cmdX_VType", QStringLiteral("x"));
    cmdX_VType->setFixedWidth(px(375));
    {
        auto *g = new QGridLayout(grpRange);
        g->setContentsMargins(0, 0, 0, 0);
        g->addWidget(txtDT1, 0, 0, 1, 2);
        g->addWidget(lblTo, 0, 2);
        g->addWidget(txtDT2, 0, 3, 1, 2);
        g->addWidget(lblVType, 1, 0);
        g->addWidget(cboVType, 1, 1, 1, 3);
        g->addWidget(cmdX_VType, 1, 4);
    }

    auto *grpSend = borderlessGroup(right);
    cmdList = MakeButton(grpSend, "cmdList", QStringLiteral("List Vouchers"));
    cmdSelAll = MakeButton(grpSend, "cmdSelAll", QStringLiteral("Sel All"));
    QeWindowActs::SetButtonKind(cmdSelAll, QeWindowActs::ButtonKind::TakesNothing);
    cmdUnSelAll = MakeButton(grpSend, "cmdUnSelAll", QStringLiteral("Unsel All"));
    QeWindowActs::SetButtonKind(cmdUnSelAll, QeWindowActs::ButtonKind::TakesNothing);
    for (QPushButton *b : {cmdSelAll, cmdUnSelAll}) {
        QFont small(QStringLiteral("Calibri"));
        small.setPointSizeF(8.25);
        b->setFont(small);
    }
    cmdSynch = MakeButton(grpSend, "cmdSynch", QStringLiteral("Synchronise"));
    cmdHelp1 = makeHelpButton(grpSend, "cmdHelp1", videoTip);
    {
        auto *g = new QGridLayout(grpSend);
        g->setContentsMargins(0, 0, 0, 0);
        g->addWidget(cmdList, 0, 0);
        g->addWidget(cmdSelAll, 0, 1);
        g->addWidget(cmdUnSelAll, 0, 2);
        g->addWidget(cmdSynch, 1, 0, 1, 2);
        g->addWidget(cmdHelp1, 1, 2);
    }

    auto *grpReset = borderlessGroup(right);
    chkDateRange = new QCheckBox(QStringLiteral("Use Selected Date Range"), grpReset);
    chkDateRange->setObjectName(QStringLiteral("chkDateRange"));
    chkDateRange->setChecked(true);
    chkVoucherType = new QCheckBox(QStringLiteral("Use Selected Voucher Only"), grpReset);
    chkVoucherType->setObjectName(QStringLiteral("chkVoucherType"));
    chkVoucherType->setChecked(true);
    cmdResetVTSts = MakeButton(grpReset, "cmdResetVTSts", QStringLiteral("Reset Vouchers"));
    cmdHelp_Small = makeHelpButton(grpReset, "cmdHelp_Small", QStringLiteral("View Video : How To Reset"));
    cmdHelp_Small->setFixedSize(px(375), px(375));
    {
        auto *g = new QGridLayout(grpReset);
        g->setContentsMargins(0, 0, 0, 0);
        g->addWidget(chkDateRange, 0, 0, 1, 2);
        g->addWidget(chkVoucherType, 1, 0, 1, 2);
        g->addWidget(cmdResetVTSts, 2, 0);
        g->addWidget(cmdHelp_Small, 2, 1);
    }

    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(px(120), 0, px(240), 0);
    rightLayout->setSpacing(px(240));
    for (QWidget *g : {grpConnect, grpRange, grpSend, grpReset}) { rightLayout->addWidget(g); }
    rightLayout->addStretch();

    // ---- header, progress and list ----
    lbHdr = MakeLabel(this, "lbHdr", QString());
    QFont hdr(QStringLiteral("Calibri"));
    hdr.setPointSizeF(14.25);
    lbHdr->setFont(hdr);
    lbHdr->setFixedHeight(px(495));
    pBar = new QProgressBar(this);
    pBar->setObjectName(QStringLiteral("pBar"));
    pBar->setTextVisible(false);
    pBar->setFixedSize(px(2415), px(195));
    fg = new QeFlexGrid(this);
    fg->setObjectName(QStringLiteral("fg"));

    auto *header = new QHBoxLayout;
    header->addWidget(lbHdr, 1);
    header->addWidget(pBar, 0, Qt::AlignBottom);
    auto *left = new QVBoxLayout;
    left->setContentsMargins(px(60), px(60), px(60), 0);
    left->setSpacing(0);
    left->addLayout(header);
    left->addWidget(fg, 1);

    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->addLayout(left, 1);
    middle->addWidget(right);

    auto *bottomBar = new QWidget(this);
    bottomBar->setObjectName(QStringLiteral("picBottom"));
    bottomBar->setFixedHeight(px(615));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(topBar);
    outer->addLayout(middle, 1);
    outer->addWidget(bottomBar);

    // ---- commands ----
    // What reads the date range waits for a date still being typed to be finished.
    const auto datesWhole = [this] { return !QeDateTyping::RefuseUnfinished(this); };
    // Refresh goes through RefreshList, which keeps the window busy, while List Vouchers below
    // loads directly.
    connect(cmdRefresh, &QPushButton::clicked, this, [this, datesWhole] {
        if (datesWhole()) { RefreshList(); }
    });
    connect(cmdFilter, &QPushButton::clicked, this, [this] { basQeFlexGrid::FilterGridRows(fg, true); });
    // The list prints and exports through the shared grid print and spreadsheet services.
    connect(cmdPrintList, &QPushButton::clicked, this, [this] { basQeFlexGrid::PrintGrid(fg, lbHdr->text(), 330, 0, false, 0, 0); });
    connect(cmdExpList, &QPushButton::clicked, this, [this] { basQeFlexGrid::ExportGridToCSV(fg, QString(), true); });
    connect(cmdClose, &QPushButton::clicked, this, &frmChild_Tally::CloseWindow);
    // Each help button opens its own address: 0 for the top bar, 1 and 2 for the panel buttons.
    connect(cmdHelp, &QPushButton::clicked, this, [] { basQeFSO::ShellOpen(HelpVideoAddress(0)); });
    connect(cmdHelp1, &QPushButton::clicked, this, [] { basQeFSO::ShellOpen(HelpVideoAddress(1)); });
    connect(cmdHelp_Small, &QPushButton::clicked, this, [] { basQeFSO::ShellOpen(HelpVideoAddress(2)); });
    connect(cmdConnectTally, &QPushButton::clicked, this, &frmChild_Tally::ConnectToTally);
    connect(cmdX_VType, &QPushButton::clicked, this, [this, datesWhole] {
        if (!datesWhole()) { return; }
        // LoadVoucherList adds a type filter only for an id above zero, so the cleared choice
        // lists every type as long as no id above zero is read for it.
        cboVType->setCurrentIndex(-1);
        RefreshList();
    });
    connect(cmdList, &QPushButton::clicked, this, [this, datesWhole] {
        if (datesWhole()) { LoadVoucherList(); }
    });
    // -1 is the ticked value that cmdSynch_Click tests; 0 unticks.
    connect(cmdSelAll, &QPushButton::clicked, this, [this] { basQeFlexGrid::SetColumnValue(fg, 2, -1); });
    connect(cmdUnSelAll, &QPushButton::clicked, this, [this] { basQeFlexGrid::SetColumnValue(fg, 2, 0); });
    connect(cmdSynch, &QPushButton::clicked, this, &frmChild_Tally::cmdSynch_Click);
    connect(cmdResetVTSts, &QPushButton::clicked, this, [this, datesWhole] {
        if (datesWhole()) { cmdResetVTSts_Click(); }
    });

    // Only the tick boxes can be changed.
    connect(fg, &QeFlexGrid::BeforeEdit, this, [](int, int col, bool *cancel) {
        if (col != 2) { *cancel = true; }
    });
    // Sorting moves the rows, so the serial numbers are written again in the new order.
    connect(fg, &QeFlexGrid::AfterSort, this, [this](int, int) { basQeFlexGrid::RenumberSerialColumn(fg, true); });

    InitWindow();
}

frmChild_Tally::~frmChild_Tally() = default;

// Any value other than 1 or 2 gives the top bar's address.
QString frmChild_Tally::HelpVideoAddress(int which)
{
    switch (which) {
    case 1: return QStringLiteral("https://www.youtube.com/results?search_query=Ornivex+Synchronise+Vouchers+With+Tally");
    case 2: return QStringLiteral("https://www.youtube.com/results?search_query=Ornivex+Reset+Tally+Vouchers");
    default: return QStringLiteral("https://www.youtube.com/results?search_query=Ornivex+Transfer+To+Tally");
    }
}

// Null when no window is open.
frmChild_Tally *frmChild_Tally::Instance() { return g_instance.data(); }

// Builds the window only on the first call or after the old one was deleted; on later calls it
// only brings the existing window forward.
frmChild_Tally *frmChild_Tally::ShowTallyWindow()
{
    if (!g_instance) {
        auto *frm = new frmChild_Tally;
        g_instance = frm;
        ThisApp::ShowMdiChild(frm);
        // Shown on its own (no main window around it), the window goes away when closed.
        if (!frm->parentWidget()) { frm->setAttribute(Qt::WA_DeleteOnClose); }
    }
    frmChild_Tally *frm = g_instance.data();
    // Inside an MDI area the sub-window is activated and maximised; a top-level window is
    // maximised and activated itself.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(frm->parentWidget())) {
        if (QMdiArea *area = sub->mdiArea()) { area->setActiveSubWindow(sub); }
        sub->showMaximized();
        sub->raise();
    } else {
        frm->showMaximized();
        frm->raise();
        frm->activateWindow();
    }
    frm->setFocus();
    return frm;
}

// In the type list InitWindow fills, ids 6 to 9 are Purchase, Sales, Purchase Return and Sales
// Return, which are sent as invoices by VoucherID.
bool frmChild_Tally::IsThisInventoryVoucher(int VTid) { return VTid >= 6 && VTid <= 9; }

std::shared_ptr<QeTally> frmChild_Tally::TallyClient() { return g_client; }

void frmChild_Tally::ResetTallyClient() { g_client.reset(); }

// ---- load and close --------------------------------------------------------------------------

void frmChild_Tally::InitWindow()
{
    using namespace basQeGlobal;
    // The grid starts empty, with the prompt to click Refresh.
    ClearVoucherList();
    txtServer->setText(GetControlSetting(txtServer, QStringLiteral("http://") + QeTally::LocalHostName()));
    txtPort->setText(GetControlSetting(txtPort, QStringLiteral("9000")));
    auto rememberedDate = [](QDateEdit *edit, const QDateTime &fallback) {
        // A remembered text that is no date, or no setting at all, gives the fallback date.
        QDateTime d = vb::CDate(GetControlSetting(edit, fallback));
        if (!d.isValid()) { d = fallback; }
        edit->setDate(d.date());
    };
    rememberedDate(txtDT1, vb::MakeDate(2016, 4, 1));
    rememberedDate(txtDT2, vb::MakeDate(2016, 4, 30));

    cboVType->clear();
    // The second value is the VoucherTypeID that Trans is filtered on; the order of the array is
    // the order the list shows.
    const std::pair<const char *, int> types[] = {
        {"Sales", 7}, {"Purchase", 6}, {"Sales Return", 9}, {"Purchase Return", 8}, {"Journal", 1},
        {"Receipt", 3}, {"Payment", 2}, {"Contra", 10}, {"Debit Note", 11}, {"Credit Note", 12},
    };
    for (const auto &t : types) { AddComboItem(cboVType, QString::fromLatin1(t.first), t.second); }
    // A remembered type that is no 32-bit number falls back to Sales, the first opening's.
    SelectComboByItemData(cboVType, vb::ValInt(GetControlSetting(cboVType, 7), 7));
    lbCompanyName->clear();
}

void frmChild_Tally::SaveRemembered()
{
    using namespace basQeGlobal;
    // Read back by InitWindow at the next opening; the type is stored as its id, not its text.
    SaveControlSetting(txtServer, txtServer->text());
    SaveControlSetting(txtPort, txtPort->text());
    SaveControlSetting(txtDT1, DateOf(txtDT1));
    SaveControlSetting(txtDT2, DateOf(txtDT2));
    SaveControlSetting(cboVType, GetComboItemData(cboVType));
}

void frmChild_Tally::closeEvent(QCloseEvent *event)
{
    // m_saved keeps a second close event from saving the settings again.
    if (!m_saved) {
        SaveRemembered();
        m_saved = true;
    }
    event->accept();
}

void frmChild_Tally::CloseWindow() { QeChildWindow::Close(this); }

// ---- the list --------------------------------------------------------------------------------

void frmChild_Tally::ClearVoucherList()
{
    // Redrawing is held off while the grid shrinks to one empty cell, and End turns it back on
    // before the header changes.
    QeRedrawOff redrawOff(fg);
    fg->setRows(1);
    fg->setCols(1);
    fg->setTextMatrix(0, 0, QString());
    redrawOff.End();
    lbHdr->setText(QStringLiteral("Click Refresh Button"));
}

void frmChild_Tally::RefreshList()
{
    // The busy state lasts for the whole load; List Vouchers calls LoadVoucherList without it.
    const basQeGlobal::BusyScope busy(this);
    LoadVoucherList();
}

void frmChild_Tally::LoadVoucherList()
{
    ClearVoucherList();
    lbHdr->setText(QStringLiteral("List Of Vouchers"));
    const QDateTime from = DateOf(txtDT1);
    // The end date is moved to 23:59 of that day so vouchers timed after midnight of the last day
    // are kept; a To of the 30th at 00:00 becomes the 30th at 23:59.
    const QDateTime to = DateOf(txtDT2).addSecs(23 * 3600 + 59 * 60);
    // The column order matters: with the grid's own first column ahead of the query's, TransID
    // lands in column 1 and the Select tick in column 2, and VoucherTypeID and VoucherID are the
    // last two columns, which is how cmdSynch_Click reads them.
    QString qry = QStringLiteral("SELECT TransID,0 as [Select],VoucherTypes.VoucherType,VoucherNo,Format(VoucherDate,'dd/MM/yyyy') as [VDate],")
                + QStringLiteral(" Amount,Narration,CancelStatus,VoucherTypes.VoucherTypeID,VoucherID")
                + QStringLiteral(" From Trans")
                + QStringLiteral(" Inner Join VoucherTypes On VoucherTypes.VoucherTypeID=Trans.VoucherTypeID Where Trans.CancelStatus=0 ")
                + QStringLiteral(" and  (VoucherDate Between ") + vb::SqlDate(from) + QStringLiteral(" and ") + vb::SqlDate(to)
                + QLatin1Char(')');
    const int type = basQeGlobal::GetComboItemData(cboVType);
    // With no type chosen, every voucher type is listed.
    if (type > 0) { qry += QStringLiteral(" and (Trans.VoucherTypeID=") + QString::number(type) + QLatin1Char(')'); }
    qry += QStringLiteral(" and Amount > 0");
    // Only vouchers whose TallyStatusID1 is 0 are listed; a successful send sets it to -1, so sent
    // vouchers drop out at the next refresh.
    qry += QStringLiteral(" and (TallyStatusID1 = 0)");
    qry += QStringLiteral(" Order By ") + QStringLiteral(" VoucherTypes.OrderSerial");
    // The grid is made editable for the tick boxes; BeforeEdit refuses every other column.
    fg->setEditable(QeFlexGrid::flexEDKbdMouse);
    FillVoucherGrid(qry);
}

void frmChild_Tally::FillVoucherGrid(const QString &qry)
{
    pBar->setRange(0, 100);
    pBar->setValue(0);
    m_progress = 0;
    // The filler lives only for this call, and its progress connection goes with it.
    auto cData = std::make_unique<clsQeFillDataInGrid>();
    cData->setAutoSearchSetting(1);
    cData->setColSortSetting(1);
    cData->setDontAddSrNoCol(false);
    // The first column is shown only in developer mode.
    cData->setHideFirstCol(!IsDevMode);
    cData->setListSelectionStyle(0);
    cData->setUpdateRowColor(true);
    cData->setQry(qry);
    connect(cData.get(), &clsQeFillDataInGrid::CurProgress, this, &frmChild_Tally::cData_CurProgress);
    cData->SetDataInGrid(fg);
    basQeFlexGrid::NameRowsBy(fg, {QStringLiteral("VoucherNo"), QStringLiteral("VDate")});
    // An empty result can leave fewer columns, so hiding and the Boolean type are applied only
    // when a tick column exists; the last two, the type and voucher ids, show only in developer
    // mode.
    if (fg->Cols() >= 3) {
        fg->setColHidden(fg->Cols() - 1, !IsDevMode);
        fg->setColHidden(fg->Cols() - 2, !IsDevMode);
        fg->setColDataType(2, QeFlexGrid::flexDTBoolean);
    }
}

void frmChild_Tally::cData_CurProgress(int TotalRecords, int CurRecord)
{
    // Guards the division; for example 50 of 200 records sets the bar to 25.
    if (TotalRecords <= 0) { return; }
    m_progress = double(CurRecord) * 100.0 / double(TotalRecords);
    pBar->setValue(int(m_progress));
}

// ---- connect, send and reset -----------------------------------------------------------------

bool frmChild_Tally::ReadServerAddress(QString &host, int &port)
{
    QString server = txtServer->text().trimmed();
    if (server.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) { server = server.mid(7); }
    while (server.endsWith(QLatin1Char('/'))) { server.chop(1); }
    // The address may hold only a host; a port, path, user, query or fragment is refused, so
    // "server1:9000" fails and the port must go in the Port box.
    const QUrl url(QStringLiteral("http://") + server, QUrl::StrictMode);
    if (server.isEmpty() || !url.isValid() || url.host().isEmpty() || url.port() != -1 || !url.path().isEmpty()
        || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) {
        vb::MsgBox(QStringLiteral("Invalid Tally Server"));
        txtServer->setFocus();
        return false;
    }
    const QString portText = txtPort->text().trimmed();
    // Only the characters 0 to 9 count, so a sign or any other character is refused before toInt
    // is used.
    bool digitsOnly = !portText.isEmpty();
    for (const QChar c : portText) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) { digitsOnly = false; }
    }
    const int value = digitsOnly ? portText.toInt() : 0;
    // "0" and "65536" are all digits but out of range and are refused with the port message.
    if (!digitsOnly || value < 1 || value > 65535) {
        vb::MsgBox(QStringLiteral("Tally Port Must Be From 1 To 65535"));
        txtPort->setFocus();
        return false;
    }
    host = url.host();
    port = value;
    return true;
}

void frmChild_Tally::ConnectToTally()
{
    lbCompanyName->clear();
    QString host;
    int port = 0;
    if (!ReadServerAddress(host, port)) { return; }
    basQeGlobal::BusyScope busy(this);
    // The old client is dropped first, so each Connect starts from a fresh client with no earlier
    // state.
    g_client.reset();
    g_client = std::make_shared<QeTally>();
    g_client->setHost(host);
    g_client->setPort(port);
    {
        // The scope ends the wait note and removes its callback as soon as ConnectTally returns,
        // before any message is shown.
        WaitingForTally waiting(this, *g_client, QStringLiteral("Connecting to Tally..."));
        g_client->ConnectTally();
    }
    // A company shows only while Tally is connected: a name read by a connection that failed
    // afterwards is not a company the vouchers can go to. The name is Tally's text, cut as every
    // peer's text is, so that no name can stretch the window.
    lbCompanyName->setText(g_client->IsConnected() ? QeText::PeerText(g_client->ActiveComp()) : QString());
    // Lets the company name paint before the busy state ends and a message box opens.
    QApplication::processEvents();
    busy.End();
    // Only one message is shown, checked in this order: cancel, refused reply, then the client's
    // own connect message.
    if (g_client->WasCancelled()) {
        vb::MsgBox(QStringLiteral("Connecting to Tally was cancelled. Press Connect To Tally again to connect."));
    } else if (g_client->WasRefused()) {
        // The reply was no Tally answer: its message says why, and nothing else is said.
        vb::MsgBox(g_client->RefusalText());
    } else if (!g_client->ConnectMessage().isEmpty()) {
        // What happened, in one message: no Tally, a failed status, a reply that did not come
        // whole or in time, masters not accepted, no company open.
        vb::MsgBox(g_client->ConnectMessage());
    }
}

void frmChild_Tally::cmdSynch_Click()
{
    // A local copy keeps the client alive for the whole run even if g_client is reset or replaced
    // meanwhile.
    const std::shared_ptr<QeTally> client = g_client;
    if (!client || !client->IsConnected()) {
        vb::MsgBox(QStringLiteral("First You Need To Connect Tally"));
        return;
    }
    // A row is ticked when column 2 holds -1; with two columns or fewer no row is ticked.
    auto ticked = [this](int r) { return fg->Cols() > 2 && fg->ValueMatrix(r, 2) == -1; };
    bool any = false;
    // The search stops at the first ticked row.
    for (int r = 1; r < fg->Rows() && !any; ++r) { any = ticked(r); }
    if (!any) {
        vb::MsgBox(QStringLiteral("No Data Found To Transfer"));
        return;
    }
    // A run looks at no more rows than this, which bounds how long the window stays blocked.
    const int n = std::min(fg->Rows() - 1, IsDevMode ? 20000 : 2000);
    // The bar steps once per row looked at; with 3000 rows and no developer mode, only the first
    // 2000 are looked at and the rest stay listed.
    pBar->setRange(0, n);
    pBar->setValue(0);
    basQeGlobal::BusyScope busy(this);
    int successes = 0, failures = 0;
    // The voucher id sits in the last column and the type id just before it.
    const int lastCol = fg->Cols() - 1;
    bool cancelled = false;
    // Why the run stopped before its end: a refused reply, or no answer of Tally's.
    QString stoppedBy;
    {
        WaitingForTally waiting(this, *client, QStringLiteral("Sending the vouchers to Tally..."));
        for (int i = 1; i <= n; ++i) {
            pBar->setValue(i);
            if (ticked(i)) {
                // Ids the list read from the database; one that no 32-bit id can be is none, and
                // its document fails to go.
                const int transId = vb::ValInt(fg->TextMatrix(i, 1));
                const int voucherId = vb::ValInt(fg->TextMatrix(i, lastCol));
                const int typeId = vb::ValInt(fg->TextMatrix(i, lastCol - 1));
                // Inventory types go by VoucherID as invoices, every other type by TransID.
                const bool sent = IsThisInventoryVoucher(typeId) ? client->TransferInvoiceToTally(voucherId)
                                                                 : client->TransferVoucherToTally(transId);
                // The document being sent when the user cancelled, whose reply was refused, or
                // when Tally stopped answering or answered with a status other than success, is
                // neither sent nor failed: it stays unmarked and is listed again, and the run ends
                // there, with nothing more sent.
                if (client->WasCancelled()) {
                    cancelled = true;
                    break;
                }
                if (client->WasRefused() || client->LostTally()) {
                    stoppedBy = client->WasRefused() ? client->RefusalText() : client->LostText();
                    break;
                }
                // A document counts as sent only once its mark is written: an unmarked one is
                // listed again.
                if (sent && cSQL->ExecuteQuery(QStringLiteral("Update Trans Set TallyStatusID1=-1 Where TransID=")
                                               + QString::number(transId)) == 1) {
                    ++successes;
                } else {
                    ++failures;
                }
            }
            // Scrolls the grid so the row being sent stays in view.
            fg->setTopRow(i);
        }
    }
    // Clears the cancel once its outcome has been read, so requests made later outside a wait do
    // not see it.
    client->ClearCancelled();
    pBar->setValue(pBar->maximum());
    busy.End();
    if (cancelled) {
        vb::MsgBox(QStringLiteral("Sending to Tally was cancelled. Sent before the cancel: %1; failed: %2. "
                                  "The vouchers not sent stay in the list.")
                       .arg(successes)
                       .arg(failures));
    } else if (!stoppedBy.isEmpty()) {
        // One message: what Connect would say of it, and what the run did before.
        vb::MsgBox(stoppedBy + QStringLiteral("\r\nSending to Tally stopped there. Sent before it: %1; failed: %2. "
                                              "The vouchers not sent stay in the list.")
                                   .arg(successes)
                                   .arg(failures));
    } else {
        vb::MsgBox(QStringLiteral("Suceess = ") + QString::number(successes) + QStringLiteral("\r\n") + QStringLiteral("Failed:=")
                   + QString::number(failures));
    }
    // Rereads the list so the marked vouchers drop out and the rest stay for another try.
    RefreshList();
}

void frmChild_Tally::cmdResetVTSts_Click()
{
    QString dateCond;
    // Without the tick, vouchers of every date are reset.
    if (chkDateRange->isChecked()) {
        dateCond = QStringLiteral(" and VoucherDate Between ") + vb::SqlDate(DateOf(txtDT1)) + QStringLiteral(" and ")
                 + vb::SqlDate(DateOf(txtDT2));
    }
    QString typeCond;
    if (chkVoucherType->isChecked()) {
        const int id = basQeGlobal::GetComboItemData(cboVType);
        // A type must be chosen when the tick asks for it; nothing is reset otherwise.
        if (id <= 0) {
            vb::MsgBox(QStringLiteral("Select Voucher Type"));
            return;
        }
        typeCond = QStringLiteral(" and VoucherTypeID =") + QString::number(id);
    }
    // Nothing changes unless the user answers Yes.
    if (vb::MsgBox(QStringLiteral("Sure To Reset ?"), vb::vbYesNo | vb::vbDefaultButton1) != vb::vbYes) { return; }
    // Both Tally marks go back to 0 on the uncancelled vouchers that match, so they are listed
    // again; the returned count is shown as the number reset.
    const int count = cSQL->ExecuteQuery(QStringLiteral("Update Trans Set TallyStatusID1=0,TallyStatusID2=0") + QStringLiteral(" Where ")
                                         + QStringLiteral(" CancelStatus = 0 ") + dateCond + typeCond);
    vb::MsgBox(QStringLiteral("Total ") + QString::number(count) + QStringLiteral(" Vouchers Made Reset"));
    RefreshList();
}
