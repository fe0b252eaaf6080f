#include "reports/frmRpt_QuickLedger.h"

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "platform/QeControls.h"
#include "platform/QeDateTyping.h"
#include "platform/QeFlexGrid.h"
#include "platform/VB.h"
#include "reports/QeCheckDateEdit.h"
#include "shell/ThisApp.h"
#include "shell/QeSheetCells.h"
#include "shell/basQeFlexGrid.h"

#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

constexpr quint32 AlternateBack = 0xFAFADC;   // RGB(220, 250, 250)
constexpr quint32 HeadingBack = 0xC0E0FF;     // RGB(255, 224, 192)
constexpr quint32 FooterBack = 0x808080;      // RGB(128, 128, 128)
constexpr quint32 Blue = 0xFF0000;
constexpr quint32 Red = 0x0000FF;
constexpr int F7 = 118;

const char *const NoAccountText = "Press F7 To Select Account";

QPushButton *button(QWidget *parent, const char *name, const QString &text, const QString &font, double size,
                    double widthTwips, double heightTwips)
{
    QPushButton *b = QeControls::MakeButton(parent, QString::fromLatin1(name), text);
    QFont f(font);
    f.setPointSizeF(size);
    b->setFont(f);
    b->setFixedSize(vb::TwipsToPixels(widthTwips), vb::TwipsToPixels(heightTwips));
    return b;
}

void paint(QLabel *l, quint32 back, quint32 fore)
{
    QPalette p = l->palette();
    p.setColor(QPalette::Window, vb::ToQColor(back));
    p.setColor(QPalette::WindowText, vb::ToQColor(fore));
    l->setPalette(p);
    l->setAutoFillBackground(true);
}

Currency money(const QeRecordset &rs, int field)
{
    return Currency::fromVariant(rs.Value(field));
}

// A whole-number field read as Val reads its text (an integer column is read as it is); a
// number past 32 bits reads as none.
int wholeNumber(const QeRecordset &rs, int field)
{
    const QVariant v = rs.Value(field);
    if (v.metaType().id() == QMetaType::LongLong)
        return vb::ToInt32(double(v.toLongLong())).value_or(0);
    return vb::ValInt(vb::CStr(v));
}

} // namespace

frmRpt_QuickLedger::frmRpt_QuickLedger(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRpt_QuickLedger"));
    setWindowTitle(QStringLiteral("Quick Ledger"));
    QeControls::FixedDialogFrame(this);
    basQeGlobal::RegisterForm(this);

    Label1_1 = QeControls::MakeLabel(this, "Label1_1", QStringLiteral("&Name"));
    txtAccName = new QLineEdit(this);
    txtAccName->setObjectName(QStringLiteral("txtAccName"));
    txtAccName->setFixedWidth(vb::TwipsToPixels(3615));
    Label1_1->setBuddy(txtAccName);
    cmdGetAcc = button(this, "cmdGetAcc", QString::fromLatin1(NoAccountText), QStringLiteral("Calibri"), 8.25, 2295, 285);
    cmdRefresh = button(this, "cmdRefresh", QStringLiteral("&Show Ledger"), QStringLiteral("Verdana"), 8.25, 1440, 615);
    cmdExport = button(this, "cmdExport", QStringLiteral("&Export"), QStringLiteral("Verdana"), 8.25, 960, 615);
    cmdPrint = button(this, "cmdPrint", QStringLiteral("&Print"), QStringLiteral("Verdana"), 8.25, 960, 615);
    cmdClose = button(this, "cmdClose", QStringLiteral("&Close"), QStringLiteral("Verdana"), 8.25, 960, 615);
    QeWindowActs::SetButtonKind(cmdClose, QeWindowActs::ButtonKind::DropsTyping);

    Label1_2 = QeControls::MakeLabel(this, "Label1_2", QStringLiteral("Dt Range"));
    txtDT1 = new QeCheckDateEdit(this);
    txtDT1->setObjectName(QStringLiteral("txtDT1"));
    txtDT1->setDisplayFormat(QStringLiteral("dd/MMM/yyyy"));
    QeControls::FixWidth(txtDT1, vb::TwipsToPixels(1695));
    Label1_2->setBuddy(txtDT1);
    Label1_3 = QeControls::MakeLabel(this, "Label1_3", QStringLiteral("To"));
    Label1_3->setAlignment(Qt::AlignCenter);
    Label1_3->setFixedWidth(vb::TwipsToPixels(495));
    txtDT2 = QeControls::MakeDateEdit(this, "txtDT2", QStringLiteral("dd/MMM/yyyy"));
    QeControls::FixWidth(txtDT2, vb::TwipsToPixels(1455));

    lbAccName = QeControls::MakeLabel(this, "lbAccName", QString());
    paint(lbAccName, HeadingBack, 0x000000);
    lbAccName->setFont(QFont(QStringLiteral("Calibri"), 12));
    lbAccName->setFixedHeight(vb::TwipsToPixels(495));

    fl = new QeFlexGrid(this);
    fl->setObjectName(QStringLiteral("fl"));

    lbFooter = QeControls::MakeLabel(this, "lbFooter", QString());
    paint(lbFooter, FooterBack, 0xFFFFFF);
    lbFooter->setAlignment(Qt::AlignCenter);
    QFont ff(QStringLiteral("Calibri"));
    ff.setPointSizeF(9.75);
    lbFooter->setFont(ff);
    lbFooter->setFixedHeight(vb::TwipsToPixels(255));

    // Top: the account row and the date row on the left, the commands on the right.
    auto *top = new QGridLayout;
    top->setHorizontalSpacing(6);
    top->setVerticalSpacing(4);
    top->addWidget(Label1_1, 0, 0);
    top->addWidget(txtAccName, 0, 1, 1, 3);
    top->addWidget(cmdGetAcc, 0, 4);
    top->addWidget(Label1_2, 1, 0);
    top->addWidget(txtDT1, 1, 1);
    top->addWidget(Label1_3, 1, 2);
    top->addWidget(txtDT2, 1, 3);
    top->setColumnStretch(5, 1);
    auto *commands = new QHBoxLayout;
    commands->setSpacing(8);
    for (QPushButton *b : {cmdRefresh, cmdExport, cmdPrint, cmdClose})
        commands->addWidget(b, 0, Qt::AlignTop);
    top->addLayout(commands, 0, 6, 2, 1, Qt::AlignTop);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    outer->setSpacing(6);
    outer->addLayout(top);
    outer->addWidget(lbAccName);
    outer->addWidget(fl, 1);
    outer->addWidget(lbFooter);

    QeControls::SetTabOrder({txtAccName, cmdGetAcc, txtDT1, txtDT2, cmdRefresh, cmdExport, cmdPrint, cmdClose, fl});

    connect(cmdGetAcc, &QPushButton::clicked, this, [this] { cmdGetAcc_Click(); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { cmdRefresh_Click(); });
    connect(cmdExport, &QPushButton::clicked, this, [this] { cmdExport_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(txtDT1, &QeCheckDateEdit::Click, this, [this] { txtDT1_Click(); });

    // Key preview: the window sees every key before the control that has the focus.
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);

    setFixedSize(vb::TwipsToPixels(14550), vb::TwipsToPixels(10290));

    // Form_Load: this financial year up to tomorrow, no account.
    txtDT1->setDateValue(basQeGlobal::GetFinYearStart());
    txtDT1->setHasValue(true);
    txtDT2->setDate(vb::AddDays(vb::Today(), 1).date());
    txtDT1_Click();
    ClearLedger();
    basQeGlobal::CenterForm(this);
}

frmRpt_QuickLedger::~frmRpt_QuickLedger() = default;

bool frmRpt_QuickLedger::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const int code = QeFlexGrid::KeyCodeOf(ke);
        if (code == F7) {
            Form_KeyDown(code, QeFlexGrid::ShiftOf(ke->modifiers()));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmRpt_QuickLedger::Form_KeyDown(int KeyCode, int)
{
    if (KeyCode == F7)
        PickLedgerAccount();
}

QString frmRpt_QuickLedger::AccountTag() const { return txtAccName->property("Tag").toString(); }

void frmRpt_QuickLedger::setAccount(const QString &name, const QString &tag)
{
    txtAccName->setText(name);
    txtAccName->setProperty("Tag", tag);
}

void frmRpt_QuickLedger::ClearLedger(bool keepAccount)
{
    QeRedrawOff redrawOff(fl);
    fl->setRows(1);
    fl->setCols(1);
    fl->Clear();
    redrawOff.End();
    if (!keepAccount)
        setAccount(QString(), QString());
    lbAccName->setText(QString::fromLatin1(NoAccountText));
}

void frmRpt_QuickLedger::Connect_QuickLedger(int AccID, int)
{
    ClearLedger();
    setAccount(ThisApp::GetAccountName(AccID), QString::number(AccID));
    cmdRefresh_Click();
}

void frmRpt_QuickLedger::cmdGetAcc_Click() { PickLedgerAccount(); }

void frmRpt_QuickLedger::PickLedgerAccount()
{
    int id = 0;
    QString name;
    if (!ThisApp::PickFromPopup(105, id, name))
        return;
    setAccount(name, QString::number(id));
    cmdRefresh_Click();
}

void frmRpt_QuickLedger::cmdRefresh_Click()
{
    // The ledger is shown for the dates the boxes show: a date still being typed is finished first.
    if (QeDateTyping::RefuseUnfinished(this)) { return; }
    const int id = vb::ValCur(AccountTag()).toIntHalfEven().value_or(0);
    if (id <= 0)
        return;
    const basQeGlobal::BusyScope busy(this);
    ShowLedger(id);
}

void frmRpt_QuickLedger::setupGrid()
{
    fl->setFormatString(QStringLiteral("SrNo|VType|VouDate|VouNo|With Acc|Remarks|Debit|Credit|RngSum|OD"));
    struct ColLook { int width; int align; };
    static const ColLook looks[ColCount] = {
        {600, QeFlexGrid::flexAlignCenterCenter},  {1500, QeFlexGrid::flexAlignCenterCenter},
        {1200, QeFlexGrid::flexAlignCenterCenter}, {1500, QeFlexGrid::flexAlignCenterCenter},
        {2000, QeFlexGrid::flexAlignLeftCenter},   {2000, QeFlexGrid::flexAlignLeftCenter},
        {1300, QeFlexGrid::flexAlignRightCenter},  {1300, QeFlexGrid::flexAlignRightCenter},
        {1300, QeFlexGrid::flexAlignRightCenter},  {500, QeFlexGrid::flexAlignCenterCenter},
    };
    for (int c = 0; c < ColCount; ++c) {
        fl->setColWidth(c, looks[c].width);
        fl->setColAlignment(c, looks[c].align);
    }
    // The serial numbers, amounts and overdue days are figures, shown whole.
    fl->setColDataType(0, QeFlexGrid::flexDTLong);
    for (int c : {ColDebit, ColCredit, ColRngSum}) { fl->setColDataType(c, QeFlexGrid::flexDTCurrency); }
    fl->setColDataType(ColCount - 1, QeFlexGrid::flexDTLong);
    // The account names and remarks give the figures the room they need, down to their headers.
    for (int c : {ColWithAcc, ColRemarks}) { fl->setColGivesRoom(c, true); }
    fl->setWordWrap(true);
    fl->setBackColorAlternate(AlternateBack);
    basQeFlexGrid::FormatHeaderRow(fl);
    // What the columns hold, for the spreadsheet export: the general date and amounts.
    using Kind = QeSheetCells::ColumnKind;
    QeSheetCells::NoteColumn(fl, ColVouDate, {Kind::Date, QString()});
    for (int c : {ColDebit, ColCredit, ColRngSum})
        QeSheetCells::NoteColumn(fl, c, {Kind::Figure, QStringLiteral("#.00")});
}

void frmRpt_QuickLedger::ShowLedger(int accountId)
{
    // The account stays chosen: Show Ledger can be pressed again for another date range.
    ClearLedger(true);
    if (accountId < 1)
        return;
    if (IsDevMode)
        setWindowTitle(QString::number(accountId));

    const QDate to = txtDT2->date();
    const QDateTime toDate = vb::MakeDateTime(to.year(), to.month(), to.day(), 23, 59, 59);
    const bool rangeOn = txtDT1->HasValue();
    const QDateTime fromDate = rangeOn ? txtDT1->DateValue() : QDateTime();
    // Overdue days count to the to-date, or to today when the whole ledger is shown.
    const QDateTime endDate = rangeOn ? toDate : vb::Today();

    lbAccName->setText(ThisApp::GetAccountName(accountId));

    // One pass over the account's lines: with a from-date, the lines before it make the
    // opening balance (the query's opening-balance rows among them) and the lines of the range
    // follow; both come from the same query, so the account's rows are read only once. Only
    // the columns the ledger shows or reckons with are read: the ledger index holds them all.
    const QString account = QStringLiteral(" where (AccountId=") + QString::number(accountId) + QStringLiteral(")");
    QString sql = QStringLiteral("select VType,Dated,VoucherNo,CrossAccID,Remarks,Debit,Credit,AmtAdjusted,"
                                 "VoucherTypeID,ChkDate")
                  + QStringLiteral(" from qry_QLedger") + account;
    if (rangeOn) {
        sql += QStringLiteral(" and ((ChkDate < ") + vb::SqlDate(fromDate) + QStringLiteral(") or ((ChkDate between ")
               + vb::SqlDate(fromDate) + QStringLiteral(" and ") + vb::SqlDate(toDate)
               + QStringLiteral(") and (VType <> 'OBal')))");
    }
    sql += QStringLiteral(" Order By ChkDate Asc");

    const QeRedrawOff redrawOff(fl);
    setupGrid();

    QeRecordsetPtr rs = cSQL->GetRecordset(sql, true, 3, 3, 3, false);
    if (!rs || !rs->IsOpen()) {
        // Nothing to show: the grid keeps its header row.
        return;
    }

    const int fVType = rs->FieldIndex(QStringLiteral("VType"));
    const int fDated = rs->FieldIndex(QStringLiteral("Dated"));
    const int fVouNo = rs->FieldIndex(QStringLiteral("VoucherNo"));
    const int fCross = rs->FieldIndex(QStringLiteral("CrossAccID"));
    const int fRemarks = rs->FieldIndex(QStringLiteral("Remarks"));
    const int fDebit = rs->FieldIndex(QStringLiteral("Debit"));
    const int fCredit = rs->FieldIndex(QStringLiteral("Credit"));
    const int fAdjusted = rs->FieldIndex(QStringLiteral("AmtAdjusted"));
    const int fVTypeID = rs->FieldIndex(QStringLiteral("VoucherTypeID"));
    const int fChkDate = rs->FieldIndex(QStringLiteral("ChkDate"));

    Currency running;
    Currency totalDr, totalCr;
    auto putMoney = [this](int row, int col, Currency amount, Currency *sum) {
        const QString text = basQeGlobal::FormatMoney(amount, true, false);
        if (!text.isEmpty())
            fl->setTextMatrix(row, col, text);
        // The totals add what the cells show.
        if (sum && !text.isEmpty())
            *sum += vb::ValCur(text);
    };

    int before = 0;
    if (rangeOn) {
        // Opening balance: every row of the account before the from-date (midnight). A
        // negative sum is an opening credit.
        Currency opening;
        for (; !rs->IsEOF() && rs->Value(fChkDate).toDateTime() < fromDate; rs->MoveNext(), ++before)
            opening += money(*rs, fDebit) - money(*rs, fCredit);
        const Currency openDr = opening < Currency() ? Currency() : opening;
        const Currency openCr = opening < Currency() ? opening.abs() : Currency();
        const int r = basQeFlexGrid::AddGridRow(fl, true, false);
        fl->setTextMatrix(r, ColVType, QStringLiteral("OBal"));
        putMoney(r, ColDebit, openDr, &totalDr);
        putMoney(r, ColCredit, openCr, &totalCr);
        running = openDr - openCr;
        putMoney(r, ColRngSum, running, nullptr);
    }

    // The rows are made in one step; each record then fills its own numbered row.
    const int first = fl->Rows();
    const int count = rs->RecordCount() - before;
    fl->setRows(first + count);
    QHash<int, QString> crossNames;
    int r = first;
    for (; !rs->IsEOF() && r < first + count; rs->MoveNext(), ++r) {
        fl->setTextMatrix(r, ColSrNo, QString::number(r));
        const Currency debit = money(*rs, fDebit);
        const Currency credit = money(*rs, fCredit);
        running += debit - credit;
        const QString vType = rs->Text(fVType);
        fl->setTextMatrix(r, ColVType, vType);
        if (vType != QLatin1String("OBal")) {
            fl->setTextMatrix(r, ColVouDate, vb::GeneralDateText(rs->Value(fDated).toDateTime()));
            fl->setTextMatrix(r, ColRemarks, rs->Text(fRemarks));
        }
        fl->setTextMatrix(r, ColVouNo, rs->Text(fVouNo));
        const int cross = wholeNumber(*rs, fCross);
        if (cross > 0) {
            auto it = crossNames.find(cross);
            if (it == crossNames.end())
                it = crossNames.insert(cross, ThisApp::GetAccountName(cross));
            fl->setTextMatrix(r, ColWithAcc, it.value());
        }
        putMoney(r, ColDebit, debit, &totalDr);
        putMoney(r, ColCredit, credit, &totalCr);
        putMoney(r, ColRngSum, running, nullptr);

        const int vTypeID = wholeNumber(*rs, fVTypeID);
        if (vTypeID == 7 || vTypeID == 6) {
            const Currency open = (vTypeID == 7 ? debit : credit) - money(*rs, fAdjusted);
            if (!open.isZero()) {
                const QDateTime chk = rs->Value(fChkDate).toDateTime();
                fl->setTextMatrix(r, ColOD, QString::number(vb::DaysBetween(chk, endDate)));
                fl->setCell(QeFlexGrid::flexcpForeColor, r, ColOD, Red);
            } else {
                fl->setTextMatrix(r, ColOD, QStringLiteral("CLR"));
            }
        }
    }
    if (r < first + count)
        fl->setRows(r);
    rs->Close();

    if (fl->Rows() > 1) {
        const int last = fl->Cols() - 1;
        int t = basQeFlexGrid::AddGridRow(fl, false, false);
        fl->setTextMatrix(t, ColRemarks, QStringLiteral("Total"));
        putMoney(t, ColDebit, totalDr, nullptr);
        putMoney(t, ColCredit, totalCr, nullptr);
        putMoney(t, ColRngSum, running, nullptr);
        fl->setCell(QeFlexGrid::flexcpFontBold, t, 1, t, last, true);
        fl->setCell(QeFlexGrid::flexcpForeColor, t, 1, t, last, Blue);

        const Currency clear = totalDr - totalCr;
        t = basQeFlexGrid::AddGridRow(fl, false, false);
        fl->setTextMatrix(t, ColRemarks, QStringLiteral("Clear Balance"));
        if (clear < Currency())
            putMoney(t, ColCredit, clear.abs(), nullptr);
        else
            putMoney(t, ColDebit, clear, nullptr);
        fl->setCell(QeFlexGrid::flexcpFontBold, t, 1, t, last, true);
        fl->setCell(QeFlexGrid::flexcpForeColor, t, 1, t, last, Red);
    }
    fitRowHeights();
}

void frmRpt_QuickLedger::fitRowHeights()
{
    // Every row is fitted to the texts of all its columns, wrapped at the column's width, with
    // 30 twips to spare. Most texts plainly fit their column, which the widths of their
    // characters tell at once; a ledger repeats the same few remarks and account names
    // thousands of times, so a text that may wrap is measured once per column. Rows of one
    // line share the grid's smallest row height instead of a height of their own each.
    fl->setWordWrap(true);
    fl->setRowHeightMin(0);
    const QFontMetrics fm(fl->font());
    const int lineH = fm.height();
    const int defaultPx = lineH + 4;
    const int lastCol = std::min(fl->Cols(), int(ColCount)) - 1;
    const int plainRows = fl->Rows() - (fl->Rows() > 1 ? 2 : 0);   // the totals rows are bold
    std::array<int, 128> advance;
    advance.fill(-1);
    // The width of a text as the sum of its characters' widths; -1 for other than ASCII.
    auto estimate = [&](const QString &t) {
        int sum = 0;
        for (const QChar ch : t) {
            const ushort u = ch.unicode();
            if (u >= 128 || u == '\n')
                return -1;
            if (advance[u] < 0)
                advance[u] = fm.horizontalAdvance(ch);
            sum += advance[u];
        }
        return sum;
    };
    // When one line is no taller than the grid's line, a text that turns out to take one line
    // cannot raise its row. Then a figure (digits, point, commas, a leading minus), which holds
    // no place to wrap, needs no measuring, and a text far wider than its column is wrapped
    // without measuring its one line first.
    const int oneLine = fm.boundingRect(QRect(0, 0, 1000, 1000000), Qt::TextWordWrap, QStringLiteral("0")).height();
    const bool oneLineKeepsHeight = std::max(oneLine, lineH) + 4 <= defaultPx;
    auto isFigure = [](const QString &t) {
        for (qsizetype i = 0; i < t.size(); ++i) {
            const char16_t u = t[i].unicode();
            if (!((u >= u'0' && u <= u'9') || u == u'.' || u == u',' || (u == u'-' && i == 0)))
                return false;
        }
        return true;
    };
    QHash<QString, int> wrapped[ColCount];    // text -> its height in pixels, 0 when it fits
    int widths[ColCount];
    for (int c = 0; c <= lastCol; ++c)
        widths[c] = std::max(1, vb::TwipsToPixels(fl->ColWidth(c)) - 6);

    for (int r = 0; r < fl->Rows(); ++r) {
        int rowPx = defaultPx;
        for (int c = 0; c <= lastCol; ++c) {
            if (fl->ColHidden(c))
                continue;
            const QString t = fl->TextMatrix(r, c);
            if (t.isEmpty())
                continue;
            const int w = widths[c];
            if (r > 0 && r < plainRows) {
                const int e = estimate(t);
                if (e >= 0 && e + e / 8 + 2 <= w)
                    continue;
                if (oneLineKeepsHeight && isFigure(t))
                    continue;
                auto it = wrapped[c].constFind(t);
                if (it == wrapped[c].cend()) {
                    const bool wide = oneLineKeepsHeight && e >= 0 && e - e / 8 - 2 > w;
                    const bool fits = !wide && !t.contains(QLatin1Char('\n')) && fm.horizontalAdvance(t) <= w;
                    it = wrapped[c].insert(t, fits ? 0 : fm.boundingRect(QRect(0, 0, w, 1000000), Qt::TextWordWrap, t).height());
                }
                if (it.value() > 0)
                    rowPx = std::max(rowPx, std::max(it.value(), lineH) + 4);
            } else {
                const QFontMetrics cfm(fl->look(r, c).font);
                if (!t.contains(QLatin1Char('\n')) && cfm.horizontalAdvance(t) <= w)
                    continue;
                const int th = cfm.boundingRect(QRect(0, 0, w, 1000000), Qt::TextWordWrap, t).height();
                rowPx = std::max(rowPx, std::max(th, lineH) + 4);
            }
        }
        fl->setRowHeight(r, rowPx > defaultPx ? vb::PixelsToTwips(rowPx) + 30 : -1);
    }
    fl->setRowHeightMin(vb::PixelsToTwips(defaultPx) + 30);
}

void frmRpt_QuickLedger::cmdPrint_Click()
{
    const QString heading = lbAccName->text() + QStringLiteral("\r\n") + QStringLiteral("Printed On ")
                            + basQeGlobal::FormatDateTimeText(vb::Now(), false) + QStringLiteral("\r\n");
    basQeFlexGrid::PrintGrid(fl, heading, 330, 0, true, 0, 0);
}

void frmRpt_QuickLedger::cmdExport_Click() { basQeFlexGrid::ExportGridToCSV(fl, QString(), true); }

void frmRpt_QuickLedger::cmdClose_Click() { reject(); }

void frmRpt_QuickLedger::txtDT1_Click() { txtDT2->setEnabled(txtDT1->HasValue()); }
