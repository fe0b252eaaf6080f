/*
 * Builds the GSTR-1 summary window and its report: the constructor lays out the top button bar,
 * the right panel of option frames, the header label, the grid and the progress bar, and connects
 * the buttons to the command handlers. ShowInstance keeps a single window in g_instance; a new
 * window runs Form_Load, which goes through SetupReport for kind 21, restores the remembered
 * from-date and calls RefreshReport. RefreshReport widens the from-date to its calendar month, and
 * BuildGSTR1Summary fills the grid with one SQL aggregate query per figure row. Closing saves the
 * from-date under the report kind, once per window, so the next set-up of that kind starts from
 * it.
 */
#include "reports/frmChild_Reports.h"

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/QeChildWindow.h"
#include "lists/QeSheetCells.h"
#include "lists/ThisApp.h"
#include "lists/basQeFlexGrid.h"
#include "platform/Currency.h"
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
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace {

// A QPointer reads null again once the window is destroyed, and ShowInstance sets
// WA_DeleteOnClose, so after a close the next ShowInstance makes and loads a new window.
QPointer<frmChild_Reports> g_instance;

using QeControls::DateOf;
using QeControls::MakeButton;
using QeControls::PaintBack;
using QeControls::px;
using QeControls::TwipsRect;

// Colours as stored values (0x00BBGGRR).
constexpr quint32 CaptionRed = 0x0000FF;        // red 255, green 0, blue 0
// The background of the column-caption row of the summary.
constexpr quint32 CaptionRowBack = 0xFAFADC;    // red 220, green 250, blue 250

// Design heights of the right panel's frames, in their stacking order.
constexpr double FrameHeights[] = {1215, 855, 855, 855, 1215, 1815};

// The fifteen rows of the summary after the fixed row: caption and whether it has figures.
struct SummaryRow {
    // The text of column 0, and also the key that FigureQuery matches exactly, so renaming a row
    // here means renaming it there too.
    const char *caption;
    // Rows with false are only appended with their caption, and no query runs for them.
    bool figures;
};
// The grid shows these rows in this order, below the column-caption row.
const SummaryRow FigureRows[] = {
    {"B2B Invoices", true},
    {"B2C (Large) Invoices", false},
    {"B2C (Small) Invoices", true},
    {"Credit/Debit Notes", true},
    {"Nil Related Invoices", false},
    {"Export Invoices", true},
    {"Tax Liability On Invoices", false},
    {"Set off Of Tax Paid Against Advances", false},
};

// Gives one caption per grid column; BuildGSTR1Summary sets 9 columns and writes all nine captions
// into the caption row.
const char *const ColumnCaptions[] = {
    "Particulars", "Count", "Taxable Value", "Integrated Tax Amount", "Central Tax Amount",
    "State Tax Amount", "Cess Amount", "Tax Amount", "Invoice Amount",
};

// Result fields written into columns 2 to 8 of a figure row, in column order.
const char *const FigureFields[] = {
    "sTaxableAmt", "sIGST", "sCGST", "sSGST", "sCessAmt", "sTaxAmt", "sNetAmount",
};

const char *const B2BHeader =
    "GSTIN/UIN|Invoice Number|Invoice date|Total Invoice Value|Place Of Supply|Reverse Charge|"
    "Provisional Assessment|E-Commerce GSTIN |Category|HSN/SAC of Supply|Total Taxable Value| IGST Rate|"
    "IGST Amount|CGST Rate|CGST Amount|SGST Rate|SGST Amount|CESS Rate|CESS Amount";

// The range's bounds: the from-day at 00:00 and the to-day at 23:59.
QDateTime lowerBound(const QDateEdit *e) { return DateOf(e); }
// Adds 23 h 59 min to the to-day's midnight, so a voucher that has a time of day on the last day
// still falls inside the query's Between.
QDateTime upperBound(const QDateEdit *e) { return DateOf(e).addSecs(23 * 3600 + 59 * 60); }

// A summed value as the summary shows it: plain number text, no grouping, no trailing zeros,
// 0 for nothing.
QString figureText(const QVariant &v)
{
    return vb::ValCur(basQeGlobal::NullToText(v)).toPlainText();
}

} // namespace

// buildControls must run before resize, because the layout methods called on resize place picTBar,
// the grid and the other controls and use them without null checks.
frmChild_Reports::frmChild_Reports(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmChild_Reports"));
    setWindowTitle(QStringLiteral("Reports"));
    QFont f(QStringLiteral("Calibri"));
    f.setPointSizeF(11.25);
    setFont(f);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    buildControls();
    resize(px(9870), px(8820));
    // Registered last, once every control exists.
    basQeGlobal::RegisterForm(this);
}

frmChild_Reports::~frmChild_Reports() = default;

frmChild_Reports *frmChild_Reports::Instance() { return g_instance.data(); }

frmChild_Reports *frmChild_Reports::ShowInstance()
{
    if (frmChild_Reports *w = g_instance.data()) {
        // Already loaded: only brought to the front, nothing is set up or rebuilt again.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget())) {
            if (QMdiArea *area = sub->mdiArea())
                area->setActiveSubWindow(sub);
            sub->raise();
        } else {
            w->raise();
            w->activateWindow();
        }
        w->setFocus();
        return w;
    }
    auto *w = new frmChild_Reports();
    // Deleting the window on close also clears g_instance.
    w->setAttribute(Qt::WA_DeleteOnClose);
    // Set before Form_Load, so Instance() already returns this window while the set-up and the
    // first queries run.
    g_instance = w;
    // The window has no parent yet, so SetupReport's show() calls are skipped and the summary is
    // built while it is hidden; ShowMdiChild then shows it for the first time.
    w->Form_Load();
    ThisApp::ShowMdiChild(w);
    // Maximised only when ShowMdiChild placed it in an MDI sub-window.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        sub->showMaximized();
    w->setFocus();
    return w;
}

void frmChild_Reports::buildControls()
{
    picTBar = new QFrame(this);
    picTBar->setObjectName(QStringLiteral("picTBar"));
    PaintBack(picTBar, 0xC0E0FF);   // red 255, green 224, blue 192
    cmdRefresh = MakeButton(picTBar, "cmdRefresh", QStringLiteral("&Refresh"), TwipsRect(120, 120, 1455, 615));
    cmdFilter = MakeButton(picTBar, "cmdFilter", QStringLiteral("&Filter"), TwipsRect(1680, 120, 1455, 615));
    cmdPrintList = MakeButton(picTBar, "cmdPrintList", QStringLiteral("Print List"), TwipsRect(3360, 120, 1455, 615));
    cmdExpList = MakeButton(picTBar, "cmdExpList", QStringLiteral("Expor&t Excel"), TwipsRect(4920, 120, 1455, 615));
    cmdClose = MakeButton(picTBar, "cmdClose", QStringLiteral("&Close"), TwipsRect(6600, 120, 1455, 615));
    QeWindowActs::SetButtonKind(cmdClose, QeWindowActs::ButtonKind::DropsTyping);
    // eventFilter watches the top bar's resizes and runs ArrangeControls again for each one.
    picTBar->installEventFilter(this);

    picRBar = new QFrame(this);
    picRBar->setObjectName(QStringLiteral("picRBar"));
    PaintBack(picRBar, 0xC0FFC0);   // red 192, green 255, blue 192

    // Every frame is made at the same spot and hidden; ArrangeRightPanel later hands all of them
    // to StackFrames with m_show and m_caption.
    auto frame = [this](const char *name, const char *caption, double height) {
        auto *g = new QGroupBox(QString::fromLatin1(caption), picRBar);
        g->setObjectName(QString::fromLatin1(name));
        g->setGeometry(TwipsRect(120, 120, 4095, height));
        g->setVisible(false);
        return g;
    };
    // FrameHeights is indexed by the Frame enum, which lists the frames in the same order as the
    // table.
    frDate = frame("frDate", "Set Date Range", FrameHeights[FrDate]);
    txtDT1 = QeControls::MakeDateEdit(frDate, "txtDT1", QStringLiteral("dd/MMM/yyyy"));
    lblTo = new QLabel(QStringLiteral("To"), frDate);
    lblTo->setObjectName(QStringLiteral("lblTo"));
    lblTo->setAlignment(Qt::AlignCenter);
    txtDT2 = QeControls::MakeDateEdit(frDate, "txtDT2", QStringLiteral("dd/MMM/yyyy"));
    QeControls::PlaceRow({txtDT1, lblTo, txtDT2}, {TwipsRect(120, 360, 1575, 435), TwipsRect(1680, 360, 255, 375),
                                                   TwipsRect(2040, 360, 1575, 435)});

    frOpt1 = frame("frOpt1", "Opt1", FrameHeights[FrOpt1]);
    frOpt2 = frame("frOpt2", "Opt2", FrameHeights[FrOpt2]);
    for (int i = 0; i < 3; ++i) {
        opt1[i] = new QRadioButton(QStringLiteral("Option1"), frOpt1);
        opt1[i]->setObjectName(QStringLiteral("opt1_%1").arg(i));
        opt1[i]->setGeometry(TwipsRect(120 + i * 1320, 400, 1260, 375));
        opt2[i] = new QRadioButton(QStringLiteral("Option1"), frOpt2);
        opt2[i]->setObjectName(QStringLiteral("opt2_%1").arg(i));
        opt2[i]->setGeometry(TwipsRect(120 + i * 1320, 400, 1260, 375));
    }
    frChk = frame("frChk", "Chk1", FrameHeights[FrChk]);
    chk1 = new QCheckBox(frChk);
    chk1->setObjectName(QStringLiteral("chk1"));
    chk1->setGeometry(TwipsRect(120, 400, 3800, 375));

    frAction = frame("frAction", "Action", FrameHeights[FrAction]);
    cmdAdd = MakeButton(frAction, "cmdAdd", QStringLiteral("&Add"), TwipsRect(120, 360, 855, 735));
    cmdEdit = MakeButton(frAction, "cmdEdit", QStringLiteral("&Edit"), TwipsRect(1080, 360, 855, 735));
    cmdDelete = MakeButton(frAction, "cmdDelete", QStringLiteral("&Delete"), TwipsRect(2040, 360, 855, 735));
    cmdPrint = MakeButton(frAction, "cmdPrint", QStringLiteral("&Print"), TwipsRect(3000, 360, 855, 735));

    frTools = frame("frTools", "Tools", FrameHeights[FrTools]);
    cmdRefresh2 = MakeButton(frTools, "cmdRefresh2", QStringLiteral("Refres&h"), TwipsRect(120, 360, 3855, 375));
    cmdDummy1 = MakeButton(frTools, "cmdDummy1", QStringLiteral("Dummy 1"), TwipsRect(120, 840, 3855, 375));
    cmdDummy2 = MakeButton(frTools, "cmdDummy2", QStringLiteral("Dummy 2"), TwipsRect(120, 1320, 3855, 375));
    cmdDummy1->setVisible(false);
    cmdDummy2->setVisible(false);

    picSBar = new QFrame(this);
    picSBar->setObjectName(QStringLiteral("picSBar"));
    PaintBack(picSBar, 0x404080);   // red 128, green 64, blue 64

    lbHdr = new QLabel(QStringLiteral("Label2"), this);
    lbHdr->setObjectName(QStringLiteral("lbHdr"));
    lbHdr->setGeometry(TwipsRect(120, 960, 2055, 615));

    fg = new QeFlexGrid(this);
    fg->setObjectName(QStringLiteral("fg"));
    lbHdr->setBuddy(fg);

    pBar = new QProgressBar(this);
    pBar->setObjectName(QStringLiteral("pBar"));
    pBar->resize(px(2175), px(255));
    pBar->setTextVisible(false);
    pBar->setRange(0, 100);
    pBar->setValue(0);

    // The report is made for the dates the boxes show: a date still being typed is finished first.
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { if (!QeDateTyping::RefuseUnfinished(this)) { cmdRefresh_Click(); } });
    connect(cmdRefresh2, &QPushButton::clicked, this, [this] { if (!QeDateTyping::RefuseUnfinished(this)) { cmdRefresh_Click(); } });
    connect(cmdFilter, &QPushButton::clicked, this, [this] { cmdFilter_Click(); });
    connect(cmdPrintList, &QPushButton::clicked, this, [this] { cmdPrintList_Click(); });
    connect(cmdExpList, &QPushButton::clicked, this, [this] { cmdExpList_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    // The grid's double-click goes to fg_DblClick.
    connect(fg, &QeFlexGrid::DblClick, this, [this] { fg_DblClick(); });
    // Add, Edit, Delete and Print act only for the stock listing kind, which this window
    // never serves; the dummy buttons do nothing.
    layoutBars();
    // Run once here so the controls are already placed before the first resize event arrives.
    ArrangeControls();
}

// ---- set-up and refresh ------------------------------------------------------------------------

void frmChild_Reports::Form_Load() { SetupReport(GSTR1Summary); }

void frmChild_Reports::SetupReport(int nRptTypeID)
{
    // Hidden while the set-up changes the controls. It is shown again at the end only when it
    // already has a parent.
    if (isVisible())
        hide();
    // The grid is emptied before the kind is checked, so even a refused kind leaves no former
    // report on screen.
    ClearReport();
    m_rptTypeID = nRptTypeID;
    // Every frame is first marked hidden and uncaptioned, then the kind switches on only its own
    // frames, so nothing of a former kind stays marked.
    for (int i = 0; i < FrameCount; ++i) {
        m_show[i] = false;
        m_caption[i].clear();
    }
    // The setting is keyed by the kind's number and defaults to Today. A stored value that does
    // not convert to a valid date also falls back to Today.
    const QDateTime remembered =
        vb::CDate(basQeGlobal::GetControlSetting(txtDT1, vb::Today(), QString::number(nRptTypeID)));
    txtDT1->setDate((remembered.isValid() ? remembered : vb::Today()).date());
    // The to-date always starts at today; RefreshReport then replaces both dates with the month of
    // the from-date.
    txtDT2->setDate(vb::Today().date());

    // Any other number returns before the panel is arranged or the summary is built. m_rptTypeID
    // keeps the refused kind, so a later Refresh shows Invalid Request as well.
    if (nRptTypeID != GSTR1Summary) {
        vb::MsgBox(QStringLiteral("Invalid Request"));
        if (parentWidget())
            show();
        return;
    }
    m_show[FrDate] = true;
    m_caption[FrDate] = QStringLiteral("Select Date");
    ArrangeRightPanel();
    setWindowTitle(QStringLiteral("Form"));
    // Lets pending events, such as those from the panel's new arrangement, be handled before the
    // window shows and the queries start.
    QCoreApplication::processEvents();
    if (parentWidget())
        show();
    RefreshReport();
}

void frmChild_Reports::RefreshReport()
{
    if (m_rptTypeID != GSTR1Summary) {
        vb::MsgBox(QStringLiteral("Invalid Request"));
        return;
    }
    // Only the month of the from-date decides the range.
    const QDate d = txtDT1->date();
    // For example, a from-date on day 17 of a 30-day month gives day 1 to day 30. The end is found
    // as day 1 of the next month less one day, so month lengths and leap years need no table.
    const QDate first(d.year(), d.month(), 1);
    txtDT1->setDate(first);
    txtDT2->setDate(first.addMonths(1).addDays(-1));
    BuildGSTR1Summary();
    lbHdr->setText(QStringLiteral("GSTR1"));
}

void frmChild_Reports::ClearReport()
{
    basQeFlexGrid::ResetGrid(fg, QString(), 0);
    lbHdr->setText(QStringLiteral("Select Action From Right Panel"));
}

QDateTime frmChild_Reports::FromDate() const { return DateOf(txtDT1); }
QDateTime frmChild_Reports::ToDate() const { return DateOf(txtDT2); }

// ---- the summary --------------------------------------------------------------------------------

QString frmChild_Reports::FigureQuery(const QString &rowCaption, const QDateTime &from, const QDateTime &to)
{
    // Each tail closes two groups that head leaves open. The last parenthesis of its first part
    // ends the WHERE's outer group, and the tail's final parenthesis ends the derived table opened
    // by From (. A new row kind must close both.
    QString tail;
    // B2B, B2C (Small) and Export use the same voucher type and differ only by account. B2B needs
    // a GSTNo and a RegTypeID outside (3,4). B2C (Small) needs an empty or null GSTNo and a
    // RegTypeID outside (3,4). Export needs a GSTNo and a RegTypeID inside (3,4).
    if (rowCaption == QLatin1String("B2B Invoices")) {
        tail = QStringLiteral(" AND ((Vouchers.VoucherTypeID)=7))") + QStringLiteral(" and Accounts.RegTypeID not in (3,4)")
            + QStringLiteral(" and  Accounts.GSTNo<> '')");
    } else if (rowCaption == QLatin1String("B2C (Small) Invoices")) {
        tail = QStringLiteral(" AND ((Vouchers.VoucherTypeID)=7))") + QStringLiteral(" and Accounts.RegTypeID not in (3,4)")
            + QStringLiteral(" and  (Accounts.GSTNo = '' or Accounts.GSTNo IS NULL)") + QStringLiteral(")");
    } else if (rowCaption == QLatin1String("Credit/Debit Notes")) {
        tail = QStringLiteral(" AND ((Vouchers.VoucherTypeID)=9))") + QStringLiteral(")");
    } else if (rowCaption == QLatin1String("Export Invoices")) {
        tail = QStringLiteral(" AND ((Vouchers.VoucherTypeID)=7))") + QStringLiteral(" and Accounts.RegTypeID in (3,4)")
            + QStringLiteral(" and  Accounts.GSTNo<> '')");
    } else {
        // Any other caption, including every row shown without figures, gives empty text.
        return QString();
    }
    // The inner SELECT gives one line per live voucher of the range, with sums over its
    // VoucherDetails lines. SGST and CGST count only when IsInterstate is 0, and IGST only
    // otherwise. The outer SELECT counts those lines as TC and sums each column into a single row.
    const QString head = QStringLiteral(
        "Select Count(*) as [TC], Sum(NetAmount) as sNetAmount,Sum(TAxAmt) as sTaxAmt,Sum(TaxableAmt) as sTaxableAmt,"
        "sum(CessAmt) as sCessAmt,Sum(SGST) as sSGST,Sum(CGST) as sCGST,sum(IGST) as sIGST From (     "
        "SELECT Vouchers.VoucherID,Vouchers.NetAmount, "
        "(Select Sum(TaxableAmount) From VoucherDetails Where VoucherID=Vouchers.VoucherID) as [TaxableAmt], "
        "(Select Sum(IGST) From VoucherDetails Where VoucherID=Vouchers.VoucherID) as [TaxAmt], "
        "(Select Sum(Cess) From VoucherDetails Where VoucherID=Vouchers.VoucherID) as [CessAmt], "
        "iif(Vouchers.IsInterstate=0,(Select Sum(SGST) From VoucherDetails Where VoucherID=Vouchers.VoucherID),0) as [SGST], "
        "iif(Vouchers.IsInterstate=0,(Select Sum(CGST) From VoucherDetails Where VoucherID=Vouchers.VoucherID),0) as [CGST], "
        "iif(Vouchers.IsInterstate<>0,(Select Sum(IGST) From VoucherDetails Where VoucherID=Vouchers.VoucherID),0) as [IGST] "
        "FROM Accounts INNER JOIN Vouchers ON Accounts.AccountID = Vouchers.AccountID "
        "WHERE (((Vouchers.CancelStatus)=0) AND ((Vouchers.VoucherDate) Between ");
    return head + vb::SqlDate(from) + QStringLiteral(" And ") + vb::SqlDate(to) + QStringLiteral(")") + tail;
}

bool frmChild_Reports::addFigureRow(const QString &caption, const QDateTime &from, const QDateTime &to)
{
    // The row is appended and captioned before the query runs, so a failed read still leaves the
    // caption, with empty figure cells.
    const int r = basQeFlexGrid::AddGridRow(fg, false, false);
    fg->setTextMatrix(r, 0, caption);
    QeRecordsetPtr rs = cSQL->GetRecordset(FigureQuery(caption, from, to), true, 3, 0, 1, true);
    // A recordset that did not open counts as unread.
    if (!rs || !rs->IsOpen())
        return false;
    bool ok = true;
    try {
        // An aggregate without GROUP BY returns one row even when no voucher matches, with TC 0
        // and null sums; the EOF check only guards an empty result.
        if (!rs->IsEOF()) {
            fg->setTextMatrix(r, 1, rs->Text(QStringLiteral("TC")));
            // FigureFields is in column order from column 2: i = 0 puts sTaxableAmt in column 2,
            // and i = 6 puts sNetAmount in column 8.
            for (int i = 0; i < 7; ++i)
                fg->setTextMatrix(r, 2 + i, figureText(rs->Value(QString::fromLatin1(FigureFields[i]))));
        }
    } catch (const QeSqlError &) {
        // A field that fails to read ends the loop. Columns written before it keep their text, and
        // the later ones stay empty.
        ok = false;
    }
    // Once the recordset is open it is disconnected on both paths, after any caught error.
    cSQL->DisconnectRecordset(rs);
    return ok;
}

void frmChild_Reports::BuildGSTR1Summary()
{
    const QDateTime from = lowerBound(txtDT1);
    const QDateTime to = upperBound(txtDT2);

    // Redraw stays off until End below, so the many cell writes appear at once.
    QeRedrawOff redrawOff(fg);
    // Starts with only the fixed row; every other row is appended by AddGridRow.
    fg->setRows(1);
    fg->setFixedCols(0);
    fg->setFixedRows(1);
    fg->setCols(9);
    // Nothing of a former grid stays: the fixed row is empty.
    fg->Clear();
    // A little wider than a grid of the other platform needs: the cells keep 3 px of margin on
    // either side, and the captions ("Incomplete/Mismatch Information To Resolved", "Integrated
    // Tax Amount" on two lines) show whole.
    fg->setColWidth(0, 3600);
    fg->setColWidth(1, 800);
    for (int c = 2; c < 9; ++c)
        fg->setColWidth(c, 1035);
    // The particulars name each row; the counts and amounts are figures, shown whole.
    basQeFlexGrid::NameRowsAt(fg, {0});
    fg->setColDataType(0, QeFlexGrid::flexDTEmpty);
    fg->setColDataType(1, QeFlexGrid::flexDTLong);
    for (int c = 2; c < 9; ++c)
        fg->setColDataType(c, QeFlexGrid::flexDTCurrency);
    fg->setFontName(QStringLiteral("Calibri"));
    fg->setFontSize(9);

    const char *const labels[] = {
        "Return Summery", "Total No of Voucher in return", "Included in returns", "Not relevent for returns",
        "Incomplete/Mismatch Information To Resolved",
    };
    // Only the first of the five label rows gets CaptionRed and size 11. None of the label rows
    // gets figures.
    for (int i = 0; i < 5; ++i) {
        const int r = basQeFlexGrid::AddGridRow(fg, false, false);
        if (i == 0)
            basQeFlexGrid::SetCellFormat(fg, r, 0, QString::fromLatin1(labels[i]), -1, -1, -1, CaptionRed,
                                         QString(), 11, true, QVariant(), QeFlexGrid::flexAlignLeftCenter);
        else
            basQeFlexGrid::SetCellFormat(fg, r, 0, QString::fromLatin1(labels[i]), -1, -1, -1, -1, QString(), 0,
                                         false, QVariant(), QeFlexGrid::flexAlignLeftCenter);
    }

    // The column-caption row is taller, at 500, so that captions wrapped by setWordWrap at the end
    // fit on two lines.
    const int cap = basQeFlexGrid::AddGridRow(fg, false, false);
    fg->setRowHeight(cap, 500);
    for (int c = 0; c < 9; ++c)
        fg->setTextMatrix(cap, c, QString::fromLatin1(ColumnCaptions[c]));
    fg->setCell(QeFlexGrid::flexcpAlignment, cap, 0, cap, 8, int(QeFlexGrid::flexAlignCenterCenter));
    fg->setCell(QeFlexGrid::flexcpFontBold, cap, 0, cap, 8, false);
    fg->setCell(QeFlexGrid::flexcpBackColor, cap, 0, cap, 8, CaptionRowBack);

    QStringList unread;
    // Rows are appended in FigureRows order, so the grid reads: fixed row, five label rows, the
    // caption row, then the eight FigureRows.
    for (const SummaryRow &row : FigureRows) {
        const QString caption = QString::fromLatin1(row.caption);
        if (!row.figures) {
            const int r = basQeFlexGrid::AddGridRow(fg, false, false);
            fg->setTextMatrix(r, 0, caption);
            continue;
        }
        // A failed row does not stop the loop. Its caption is collected so that one message lists
        // all the failures at the end.
        if (!addFigureRow(caption, from, to))
            unread << caption;
    }

    fg->setWordWrap(true);
    // Redraw resumes before the message box, so the filled grid is visible while the message
    // waits.
    redrawOff.End();
    if (!unread.isEmpty()) {
        // A row whose figures could not be read stays empty rather than showing zeros.
        vb::MsgBox(QStringLiteral("The figures of these rows could not be read: ") + unread.join(QStringLiteral(", ")),
                   vb::vbExclamation);
    }
}

void frmChild_Reports::BuildB2BDetail()
{
    const QDateTime from = lowerBound(txtDT1);
    const QDateTime to = upperBound(txtDT2);

    const QeRedrawOff redrawOff(fg);
    fg->setRows(2);
    fg->setFixedCols(0);
    fg->setFixedRows(2);
    fg->Clear();
    fg->setFormatString(QString::fromLatin1(B2BHeader));
    for (int i = 0; i < fg->Cols(); ++i)
        fg->setTextMatrix(1, i, QString(QChar(65 + i)) + QStringLiteral(" - (") + QString::number(i + 1) + QStringLiteral(")"));
    // The invoice number and value are figures, shown whole; the other columns stay as they are
    // filled (a summary shown before has no say in them).
    for (int i = 0; i < fg->Cols(); ++i)
        fg->setColDataType(i, i == 1 ? QeFlexGrid::flexDTLong : i == 3 ? QeFlexGrid::flexDTCurrency : QeFlexGrid::flexDTEmpty);
    // The invoice's number and date name each line.
    basQeFlexGrid::NameRowsAt(fg, {1, 2});
    QeSheetCells::NoteColumn(fg, 2, {QeSheetCells::ColumnKind::Date, QStringLiteral("dd/MM/yyyy")});
    fg->setCell(QeFlexGrid::flexcpAlignment, 0, 0, 1, fg->Cols() - 1, int(QeFlexGrid::flexAlignCenterCenter));

    const QString sql = QStringLiteral("Select * from  Vouchers Where (Vouchers.CancelStatus=0) and (Vouchers.VoucherTypeID=7) and (Vouchers.VoucherDate between ")
        + vb::SqlDate(from) + QStringLiteral(" and ") + vb::SqlDate(to) + QStringLiteral(")")
        + QStringLiteral(" Order By Vouchers.VoucherNo");
    QeRecordsetPtr rs = cSQL->GetRecordset(sql, true, 3, 0, 1, false);
    if (rs && rs->IsOpen()) {
        try {
            while (!rs->IsEOF()) {
                const int r = basQeFlexGrid::AddGridRow(fg, false, false);
                fg->setTextMatrix(r, 1, rs->Text(QStringLiteral("VoucherNo")));
                fg->setTextMatrix(r, 2, basQeGlobal::FormatDate(vb::CDate(rs->Value(QStringLiteral("VoucherDate")))));
                fg->setTextMatrix(r, 3, basQeGlobal::FormatMoney(Currency::fromVariant(rs->Value(QStringLiteral("NetAmount"))), true, false));
                rs->MoveNext();
            }
        } catch (const QeSqlError &) {
        }
        cSQL->DisconnectRecordset(rs);
    }
    basQeFlexGrid::AddTotalsRow(fg, QStringLiteral("3"), false, 0);
    fg->AutoSize(0, 18);
}

// ---- commands -------------------------------------------------------------------------------------

void frmChild_Reports::cmdRefresh_Click() { RefreshReport(); }

void frmChild_Reports::cmdFilter_Click() { basQeFlexGrid::FilterGridRows(fg, false); }

void frmChild_Reports::cmdPrintList_Click()
{
    basQeFlexGrid::PrintGrid(fg, lbHdr->text(), 330, 0, true, 0, 0);
}

void frmChild_Reports::cmdExpList_Click() { basQeFlexGrid::ExportGridToCSV(fg, QString(), true); }

void frmChild_Reports::cmdClose_Click() { QeChildWindow::Close(this); }

void frmChild_Reports::fg_DblClick()
{
    // The row's value is only looked at: a double-click without a current row is told so.
    basQeFlexGrid::GetSelectedRowValue(fg, 1, true);
}

// ---- window events -------------------------------------------------------------------------------

void frmChild_Reports::Form_QueryUnload()
{
    // m_unloaded keeps a second close from saving again. Kind 0 means SetupReport never ran, so
    // there is no kind to key the date by.
    if (m_unloaded || m_rptTypeID == 0)
        return;
    // Saved from the from-box after RefreshReport moved it to the 1st, so the next set-up of this
    // kind starts in the same month.
    basQeGlobal::SaveControlSetting(txtDT1, DateOf(txtDT1), QString::number(m_rptTypeID));
    m_unloaded = true;
}

void frmChild_Reports::closeEvent(QCloseEvent *event)
{
    Form_QueryUnload();
    // The close is always accepted; with WA_DeleteOnClose from ShowInstance, the window is then
    // deleted.
    event->accept();
}

void frmChild_Reports::ArrangeRightPanel()
{
    // The frames are passed in Frame enum order, which matches m_show, m_caption and FrameHeights
    // index by index.
    QeChildWindow::StackFrames({frDate, frOpt1, frOpt2, frChk, frAction, frTools}, m_show, m_caption, FrameHeights);
}

// The panel is as wide as the list window's, so that its frames (4095 twips from 120) show whole.
void frmChild_Reports::layoutBars() { QeChildWindow::PlaceBars(this, picTBar, picSBar, picRBar, 4335); }

void frmChild_Reports::ArrangeControls()
{
    QeChildWindow::PlaceListArea(this, picTBar, picSBar, picRBar, cmdClose, lbHdr, fg);
    // Pins the progress bar to the header label's bottom-right corner. For example, a label 300
    // wide at y 64 and 41 high, with a bar 145 by 17, puts the bar at x 155, y 88. It must run
    // after PlaceListArea, which sets the label's geometry.
    pBar->move(lbHdr->width() - pBar->width(), lbHdr->y() + lbHdr->height() - pBar->height());
}

QSize frmChild_Reports::minimumSizeHint() const
{
    return QeChildWindow::UsableSize(picTBar, picSBar, picRBar, cmdClose, lbHdr);
}

void frmChild_Reports::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The bars are placed first, since ArrangeControls places the list area between them.
    layoutBars();
    // The grid follows the window's height too, not only the top bar's width.
    ArrangeControls();
}

bool frmChild_Reports::eventFilter(QObject *watched, QEvent *event)
{
    // The top bar can change size without the window itself resizing, so its own resize also
    // rearranges the controls. Returning the base result leaves the event unconsumed.
    if (watched == picTBar && event->type() == QEvent::Resize)
        ArrangeControls();
    return QWidget::eventFilter(watched, event);
}
