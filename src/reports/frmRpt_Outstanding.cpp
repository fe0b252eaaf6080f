/*
 * Lists, for one account group and every group beneath it, each enabled account's debit total,
 * credit total and balance, with a grand-total row. Nothing is read when the window opens: Refresh
 * runs FillOutstanding under a busy scope. FillOutstanding picks one of two SQL forms through
 * GroupHoldsManyLines, builds the query through OutstandingSQL, and hands it to a
 * clsQeFillDataInGrid that fills fg and drives the progress bar. Both query builders expand the
 * group through GroupWithSubGroups. A double-click passes the row's account id to the quick
 * ledger, and sorting renumbers the serial column.
 */
#include "reports/frmRpt_Outstanding.h"

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "lists/basQeFlexGrid.h"
#include "lists/clsQeFillDataInGrid.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMultiHash>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace {

constexpr quint32 BandBack = 0xC0FFC0;     // RGB(192, 255, 192)
constexpr quint32 HintBack = 0xC0E0FF;     // RGB(255, 224, 192)
constexpr int DefaultGroup = 27;

using QeControls::PaintBack;

// The 9.75-point font shared by the band's label, combo box and check box and by the hint label
// under the grid.
QFont sansSerif()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(9.75);
    return f;
}

} // namespace

// Builds the band, progress bar, grid and hint label and wires the buttons and grid events. Then
// it does the load work: it centres the window, empties the grid and fills the group list.
frmRpt_Outstanding::frmRpt_Outstanding(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRpt_Outstanding"));
    setWindowTitle(QStringLiteral("OutStanding"));
    QeControls::FixedDialogFrame(this);
    basQeGlobal::RegisterForm(this);

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::NoFrame);
    PaintBack(Shape1, BandBack);
    Shape1->setFixedHeight(vb::TwipsToPixels(975));

    Label1_0 = new QLabel(QStringLiteral("Select Group"), Shape1);
    Label1_0->setObjectName(QStringLiteral("Label1_0"));
    Label1_0->setFont(sansSerif());
    cboAccGroup = QeControls::MakeChoiceBox(Shape1);
    cboAccGroup->setObjectName(QStringLiteral("cboAccGroup"));
    cboAccGroup->setFont(sansSerif());
    cboAccGroup->setFixedWidth(vb::TwipsToPixels(3975));
    Label1_0->setBuddy(cboAccGroup);
    chkDontShowZero = new QCheckBox(QStringLiteral("Dont Show 0 Bal"), Shape1);
    chkDontShowZero->setObjectName(QStringLiteral("chkDontShowZero"));
    chkDontShowZero->setFont(sansSerif());
    PaintBack(chkDontShowZero, BandBack);

    const char *captions[4] = {"&Close", "&Print", "&Refresh", "&Export"};
    for (int i = 0; i < 4; ++i) {
        cmdDo[i] = QeControls::MakeButton(Shape1, QStringLiteral("cmdDo_%1").arg(i), QString::fromLatin1(captions[i]));
        QFont f(QStringLiteral("Verdana"));
        f.setPointSizeF(8.25);
        cmdDo[i]->setFont(f);
        cmdDo[i]->setFixedSize(vb::TwipsToPixels(960), vb::TwipsToPixels(495));
        // The lambda captures i by value, so each button passes its own array index to
        // cmdDo_Click; reordering the captions would change what each button does.
        connect(cmdDo[i], &QPushButton::clicked, this, [this, i] { cmdDo_Click(i); });
    }
    QeWindowActs::SetButtonKind(cmdDo[0], QeWindowActs::ButtonKind::DropsTyping);   // "&Close"

    auto *band = new QGridLayout(Shape1);
    band->setContentsMargins(8, 6, 8, 6);
    band->addWidget(Label1_0, 0, 0);
    band->addWidget(cboAccGroup, 1, 0);
    band->setColumnStretch(1, 1);
    band->addWidget(chkDontShowZero, 1, 2, Qt::AlignBottom);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // The buttons are laid out as Refresh, Print, Export, Close, the same order the tab sequence
    // below uses.
    for (int i : {2, 1, 3, 0})
        buttons->addWidget(cmdDo[i]);
    band->addLayout(buttons, 0, 3, 2, 1, Qt::AlignVCenter);

    pBAr = new QProgressBar(this);
    pBAr->setObjectName(QStringLiteral("pBAr"));
    pBAr->setRange(0, 100);
    pBAr->setValue(0);
    pBAr->setTextVisible(false);
    pBAr->setFixedHeight(vb::TwipsToPixels(255));

    fg = new QeFlexGrid(this);
    fg->setObjectName(QStringLiteral("fg"));

    Label2 = new QLabel(QStringLiteral("Dbl Click On A Row To View Ledger Of That Account "), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFont(sansSerif());
    PaintBack(Label2, HintBack);
    Label2->setFixedHeight(vb::TwipsToPixels(495));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(Shape1);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 6);
    body->setSpacing(6);
    body->addWidget(pBAr);
    body->addWidget(fg, 1);
    outer->addLayout(body, 1);
    outer->addWidget(Label2);

    QeControls::SetTabOrder({cboAccGroup, chkDontShowZero, cmdDo[2], cmdDo[1], cmdDo[3], cmdDo[0], fg});

    connect(fg, &QeFlexGrid::DblClick, this, [this] { fg_DblClick(); });
    connect(fg, &QeFlexGrid::AfterSort, this, [this](int col, int order) { fg_AfterSort(col, order); });

    setFixedSize(vb::TwipsToPixels(13695), vb::TwipsToPixels(10020));

    // Form_Load
    basQeGlobal::CenterForm(this);
    ClearOutstandingGrid();
    ThisApp::FillAccountGroupCombo(cboAccGroup, QString(), false, DefaultGroup);
}

frmRpt_Outstanding::~frmRpt_Outstanding() = default;

// Shrinks the grid to a single cell with redraw held off until the function returns, so the
// emptied grid is painted once.
void frmRpt_Outstanding::ClearOutstandingGrid()
{
    const QeRedrawOff redrawOff(fg);
    fg->setRows(1);
    fg->setCols(1);
    fg->Clear();
}

// An index outside 0 to 3 does nothing. Print and Export title their output with the group's shown
// name.
void frmRpt_Outstanding::cmdDo_Click(int Index)
{
    switch (Index) {
    case 0:
        reject();
        break;
    case 1:
        basQeFlexGrid::PrintGrid(fg, QStringLiteral("OutStanding : ") + cboAccGroup->currentText(), 330, 0, true, 0, 0);
        break;
    case 2:
        RefreshOutstanding();
        break;
    case 3:
        basQeFlexGrid::ExportGridToCSV(fg, QStringLiteral("OutStanding  ") + cboAccGroup->currentText(), true);
        break;
    default:
        break;
    }
}

// The busy scope lasts for the whole fill; processEvents then lets events queued during the fill
// be handled before the click handler returns.
void frmRpt_Outstanding::RefreshOutstanding()
{
    const basQeGlobal::BusyScope busy(this);
    FillOutstanding();
    QCoreApplication::processEvents();
}

// Walks down the group tree breadth first from accountGroupId. Every parent link is read into a
// multimap, skipping rows whose group is its own parent. The seen set keeps each group once and
// stops a looping chain. Example: rows (5,5), (8,5), (9,8) give children 5→8 and 8→9, so a start
// at 5 yields 5, 8, 9. If the table cannot be read, only the given group comes back.
QList<int> frmRpt_Outstanding::GroupWithSubGroups(int accountGroupId)
{
    QMultiHash<int, int> children;
    QeRecordsetPtr rs = cSQL->GetRecordset(QStringLiteral("Select AccountGroupID, ParentGroupID From AccountGroups"));
    if (rs && rs->IsOpen()) {
        for (; !rs->IsEOF(); rs->MoveNext()) {
            const int id = vb::ValInt(rs->Text(0));
            const int parent = vb::ValInt(rs->Text(1));
            if (id != parent)
                children.insert(parent, id);
        }
        rs->Close();
    }
    QList<int> out{accountGroupId};
    QSet<int> seen{accountGroupId};
    // out grows while it is walked, so the index loop also visits the groups appended below.
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QList<int> below = children.values(out[i]);
        for (int c : below) {
            if (!seen.contains(c)) {
                seen.insert(c);
                out.append(c);
            }
        }
    }
    return out;
}

// Each call reads the group tree again. The outer Select * over the derived table [P2] lets the
// zero filter use the Balance alias, and it sorts the rows by account name.
QString frmRpt_Outstanding::OutstandingSQL(int accountGroupId, bool dontShowZero, bool readAllLines)
{
    QStringList groups;
    for (int g : GroupWithSubGroups(accountGroupId))
        groups << QString::number(g);
    const QString accounts = QStringLiteral("(Select AccountID From Accounts Where IsDisabled=0 and AccountGroupID in (")
                             + groups.join(QLatin1Char(',')) + QStringLiteral("))");
    QString sql;
    if (readAllLines) {
        // When the group holds a good part of the books, its accounts' lines are summed straight
        // from the ledger index, account by account, without looking up each line's document:
        // the lines of the few cancelled documents are left out by their document id instead.
        sql = QStringLiteral(" Select * From (Select P.AccountID as [AccountID], Accounts.AccountName as [AccountName],"
                             " P.Dr as [Debit], P.Cr as [Credit], P.Dr-P.Cr as [Balance] From (")
              + QStringLiteral(" Select TransDetails.AccountID as AccountID, Sum(TransDetails.DebitAmount) as Dr,"
                               " Sum(TransDetails.CreditAmount) as Cr From TransDetails")
              + QStringLiteral(" Where TransDetails.AccountID in ") + accounts
              + QStringLiteral(" and TransDetails.TransID not in (Select TransID From Trans Where CancelStatus <> 0)")
              + QStringLiteral(" Group by TransDetails.AccountID) as [P]")
              + QStringLiteral(" Inner Join Accounts On Accounts.AccountID = P.AccountID) as [P2]");
    } else {
        // In this form, cancelled documents are dropped by joining each line to its Trans row and
        // keeping CancelStatus 0. Disabled accounts are dropped through the Accounts join.
        sql = QStringLiteral(" Select * From (Select AccountID,AccountName,Sum(Dr) as [Debit],Sum(Cr) as [Credit],"
                             "Sum(Dr)-Sum(Cr) as [Balance] From (")
              + QStringLiteral(" SELECT TransDetails.AccountID, Accounts.AccountName, TransDetails.DebitAmount AS Dr,")
              + QStringLiteral(" TransDetails.CreditAmount AS Cr")
              + QStringLiteral(" FROM (Trans INNER JOIN TransDetails ON Trans.TransID = TransDetails.TransID)")
              + QStringLiteral(" INNER JOIN Accounts ON TransDetails.AccountID = Accounts.AccountID")
              + QStringLiteral(" Where (Trans.Cancelstatus = 0)")
              + QStringLiteral(" and (Accounts.IsDisabled=0)")
              + QStringLiteral(" and (Accounts.AccountGroupID in (") + groups.join(QLatin1Char(','))
              + QStringLiteral(")) ) as [P]")
              + QStringLiteral(" Group by AccountID,AccountName) as [P2]");
    }
    // The filter is appended outside the derived table, so it tests each account's summed balance,
    // not single lines.
    if (dontShowZero)
        sql += QStringLiteral(" where (Balance <> 0)");
    sql += QStringLiteral(" Order by AccountName");
    return sql;
}

// Runs two counting queries, and the product is taken in 64 bits so large counts cannot overflow.
// A group with no lines, or an empty ledger, gives false. Example: 1,000 of 10,000 lines gives
// 16,000 > 10,000, so true; 500 gives 8,000, so false.
bool frmRpt_Outstanding::GroupHoldsManyLines(int accountGroupId)
{
    QStringList groups;
    for (int g : GroupWithSubGroups(accountGroupId))
        groups << QString::number(g);
    // Both counts come from the account index alone.
    const int lines = cSQL->GetValue_Long(
        QStringLiteral("Select Count(*) From TransDetails Where AccountID In (Select AccountID From Accounts"
                       " Where IsDisabled=0 and AccountGroupID in (")
        + groups.join(QLatin1Char(',')) + QStringLiteral("))"));
    const int all = cSQL->GetValue_Long(QStringLiteral("Select Count(*) From TransDetails"));
    return lines > 0 && all > 0 && qint64(lines) * 16 > all;
}

// The grid is cleared first, so a missing group choice leaves it empty. The filler object lives
// for this fill only: it is created, connected to the progress bar, run on fg and destroyed, which
// also drops its connection.
void frmRpt_Outstanding::FillOutstanding()
{
    ClearOutstandingGrid();
    // -1 is what the combo gives when no group is chosen.
    const int group = basQeGlobal::GetComboItemData(cboAccGroup);
    if (group == -1) {
        vb::MsgBox(QStringLiteral("Select Acc Group"));
        return;
    }
    pBAr->setMaximum(100);

    cDataFill = std::make_unique<clsQeFillDataInGrid>();
    connect(cDataFill.get(), &clsQeFillDataInGrid::CurProgress, this,
            [this](int total, int current) { cDataFill_CurProgress(total, current); });
    // The line-count check runs before the report query, so each refresh adds two counting
    // queries.
    cDataFill->setQry(OutstandingSQL(group, chkDontShowZero->isChecked(), GroupHoldsManyLines(group)));
    cDataFill->setAutoSearchSetting(1);
    cDataFill->setColSortSetting(1);
    cDataFill->setHideFirstCol(true);
    cDataFill->setListSelectionStyle(0);
    cDataFill->SetDataInGrid(fg);
    cDataFill.reset();
    basQeFlexGrid::NameRowsBy(fg, {QStringLiteral("AccountName")});

    // Only the total columns the filled grid actually has are subtotalled; a name it lacks is
    // skipped.
    QList<int> totals;
    for (const char *key : {"Debit", "Credit", "Balance"}) {
        const int c = fg->ColIndex(QString::fromLatin1(key));
        if (c >= 0)
            totals << c;
    }
    basQeFlexGrid::AddSubtotals(fg, totals, -1, 1, false);
    // The grand total shows whole numbers, not in the columns' money format.
    for (int r = fg->Rows() - 1; r >= 1; --r) {
        if (!fg->IsSubtotal(r))
            continue;
        for (int c : totals)
            fg->setCell(QeFlexGrid::flexcpCustomFormat, r, c, QStringLiteral("#"));
        break;
    }
}

// The percentage is computed in 64 bits: 37 of 150 records gives 3700 / 150 = 24. A total of zero
// leaves the bar as it is rather than dividing by zero.
void frmRpt_Outstanding::cDataFill_CurProgress(int TotalRecords, int CurRecord)
{
    if (TotalRecords > 0)
        pBAr->setValue(int(qint64(CurRecord) * 100 / TotalRecords));
}

// Row 0 is the header, so it and a negative row do nothing. The account id is read from column 1,
// which holds the query's first field, AccountID; text that gives no whole number becomes 0.
void frmRpt_Outstanding::fg_DblClick()
{
    if (fg->Row() <= 0)
        return;
    const int id = vb::ValCur(fg->TextMatrix(fg->Row(), 1)).toIntHalfEven().value_or(0);
    ThisApp::OpenQuickLedger(id);
}

// Sorting moves the rows, so the serial column is renumbered to run from the top again.
void frmRpt_Outstanding::fg_AfterSort(int, int) { basQeFlexGrid::RenumberSerialColumn(fg, true); }
