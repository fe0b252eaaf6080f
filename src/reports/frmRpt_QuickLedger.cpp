#include "reports/frmRpt_QuickLedger.h"

#include "core/QeConnection.h"
#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/QeSheetCells.h"
#include "lists/ThisApp.h"
#include "lists/basQeFlexGrid.h"
#include "platform/QeControls.h"
#include "platform/QeDateTyping.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "reports/QeCheckDateEdit.h"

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

#include <charconv>
#include <deque>
#include <limits>
#include <string>
#include <string_view>

namespace {

constexpr quint32 AlternateBack = 0xFAFADC;   // RGB(220, 250, 250)
constexpr quint32 HeadingBack = 0xC0E0FF;     // RGB(255, 224, 192)
constexpr quint32 FooterBack = 0x808080;      // RGB(128, 128, 128)
constexpr quint32 Blue = 0xFF0000;
constexpr quint32 Red = 0x0000FF;
constexpr int F7 = 118;

const char *const NoAccountText = "Press F7 To Select Account";
const QString AddedRowData = QStringLiteral("-1");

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

// A whole-number field read as Val reads its text (an integer column is read as it is); a
// number past 32 bits reads as none.
int wholeNumber(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::LongLong)
        return vb::ToInt32(double(v.toLongLong())).value_or(0);
    return vb::ValInt(vb::CStr(v));
}

// The figure an amount's cell shows, as Val reads it: a text of the shape the ledger writes
// ("-1500.00", ".50") is read in place, any other through ValCur.
Currency shownFigure(const QString &text)
{
    const qsizetype n = text.size();
    qsizetype i = n > 0 && text[0] == u'-' ? 1 : 0;
    const bool negative = i == 1;
    qint64 hundredths = 0;
    const auto digit = [&](qsizetype at) { return at < n && text[at] >= u'0' && text[at] <= u'9'; };
    for (int whole = 0; digit(i); ++i, ++whole) {
        if (whole == 14)
            return vb::ValCur(text);
        hundredths = hundredths * 10 + (text[i].unicode() - u'0');
    }
    if (i + 3 != n || text[i] != u'.' || !digit(i + 1) || !digit(i + 2))
        return vb::ValCur(text);
    hundredths = hundredths * 100 + (text[i + 1].unicode() - u'0') * 10 + (text[i + 2].unicode() - u'0');
    return Currency::fromRaw((negative ? -hundredths : hundredths) * (Currency::Scale / 100));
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
    // The voucher's type, date and number are each read as one: on paper they print whole.
    for (int c : {ColVType, ColVouDate, ColVouNo}) { fl->setColReadAsOne(c, true); }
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
    // The fields in the order selected.
    enum { fVType, fDated, fVouNo, fCross, fRemarks, fDebit, fCredit, fAdjusted, fVTypeID, fChkDate };
    // The texts a line keeps, and the overdue days of a line that has none or is cleared.
    enum LineText { TextVType, TextVouDate, TextVouNo, TextRemarks, LineTexts };
    enum { NoOD = std::numeric_limits<int>::min(), Clear = NoOD + 1 };

    // The lines are read ahead, compactly: with a from-date, those before it make the opening
    // balance (a negative sum is an opening credit); the others are kept, their texts in blocks
    // of about 64 KB. The grid is then made in one step, as long as the ledger, and filled: no
    // store grows by copying what it holds, and no copy of the query's rows is kept.
    struct Line {
        Currency debit, credit;
        int cross;
        int od;                       // overdue days; NoOD or Clear
        quint32 block;                // the text block that holds its texts,
        quint32 text;                 // where they start there,
        quint32 length[LineTexts];    // and their lengths, in LineText order
    };
    const QeRedrawOff redrawOff(fl);
    setupGrid();
    std::deque<Line> lines;
    std::deque<std::string> textBlocks;
    Currency opening;
    const bool read = cSQL->ReadRows(sql, [&](const QeRowReader &row) {
        const Currency debit = Currency::fromVariant(row.value(fDebit));
        const Currency credit = Currency::fromVariant(row.value(fCredit));
        if (rangeOn && lines.empty() && row.value(fChkDate).toDateTime() < fromDate) {
            opening += debit - credit;
            return;
        }
        if (textBlocks.empty() || textBlocks.back().size() + 4096 > textBlocks.back().capacity())
            textBlocks.emplace_back().reserve(64000);
        std::string &texts = textBlocks.back();
        Line line{debit, credit, wholeNumber(row.value(fCross)), NoOD, quint32(textBlocks.size() - 1), quint32(texts.size()), {}};
        std::size_t at = texts.size();
        auto kept = [&](LineText t) {
            line.length[t] = quint32(texts.size() - at);
            at = texts.size();
        };
        row.appendText(fVType, texts);
        const bool openingLine = std::string_view(texts).substr(at) == "OBal";
        kept(TextVType);
        if (!openingLine)
            texts += vb::GeneralDateText(row.value(fDated).toDateTime()).toStdString();
        kept(TextVouDate);
        row.appendText(fVouNo, texts);
        kept(TextVouNo);
        if (!openingLine)
            row.appendText(fRemarks, texts);
        kept(TextRemarks);
        const int vTypeID = wholeNumber(row.value(fVTypeID));
        if (vTypeID == 7 || vTypeID == 6) {
            const Currency open = (vTypeID == 7 ? debit : credit) - Currency::fromVariant(row.value(fAdjusted));
            line.od = open.isZero() ? Clear : int(vb::DaysBetween(row.value(fChkDate).toDateTime(), endDate));
        }
        lines.push_back(line);
    });
    if (!read) {
        // Nothing to show: the grid keeps its header row.
        return;
    }

    Currency running;
    Currency totalDr, totalCr;
    auto putMoney = [this](int row, int col, Currency amount, Currency *sum) {
        const QString text = basQeGlobal::FormatMoney(amount, true, false);
        if (text.isEmpty())
            return;
        fl->setTextMatrix(row, col, text);
        // The totals add what the cells show.
        if (sum)
            *sum += shownFigure(text);
    };
    auto putText = [this](int row, int col, std::string_view text) {
        if (text.empty())
            return;
        fl->setTextMatrixUtf8(row, col, text);
    };
    auto putNumber = [&putText](int row, int col, int number) {
        char text[16];
        putText(row, col, std::string_view(text, std::size_t(std::to_chars(text, text + sizeof text, number).ptr - text)));
    };

    // The rows in one step: the opening row, one row per line, the totals and the clear balance.
    // The opening and closing rows carry the row data of rows added one by one (AddGridRow's -1).
    const int first = fl->Rows() + (rangeOn ? 1 : 0);
    const int last = first + int(lines.size());
    const bool closing = last > 1;
    fl->setRows(last + (closing ? 2 : 0));
    if (rangeOn) {
        const Currency openDr = opening < Currency() ? Currency() : opening;
        const Currency openCr = opening < Currency() ? opening.abs() : Currency();
        const int r = first - 1;
        fl->setRowData(r, AddedRowData);
        putNumber(r, ColSrNo, r);
        putText(r, ColVType, "OBal");
        putMoney(r, ColDebit, openDr, &totalDr);
        putMoney(r, ColCredit, openCr, &totalCr);
        running = openDr - openCr;
        putMoney(r, ColRngSum, running, nullptr);
    }

    // Each line fills its own numbered row.
    QHash<int, QString> crossNames;
    int r = first;
    for (const Line &line : lines) {
        putNumber(r, ColSrNo, r);
        std::size_t at = line.text;
        for (LineText t : {TextVType, TextVouDate, TextVouNo, TextRemarks}) {
            static constexpr int column[LineTexts] = {ColVType, ColVouDate, ColVouNo, ColRemarks};
            putText(r, column[t], std::string_view(textBlocks[line.block]).substr(at, line.length[t]));
            at += line.length[t];
        }
        if (line.cross > 0) {
            auto it = crossNames.find(line.cross);
            if (it == crossNames.end())
                it = crossNames.insert(line.cross, ThisApp::GetAccountName(line.cross));
            if (!it.value().isEmpty())
                fl->setTextMatrix(r, ColWithAcc, it.value());
        }
        running += line.debit - line.credit;
        putMoney(r, ColDebit, line.debit, &totalDr);
        putMoney(r, ColCredit, line.credit, &totalCr);
        putMoney(r, ColRngSum, running, nullptr);
        if (line.od == Clear) {
            putText(r, ColOD, "CLR");
        } else if (line.od != NoOD) {
            putNumber(r, ColOD, line.od);
            fl->setCell(QeFlexGrid::flexcpForeColor, r, ColOD, Red);
        }
        ++r;
    }
    lines.clear();
    textBlocks.clear();

    if (closing) {
        const int lastCol = fl->Cols() - 1;
        const int t = last;
        fl->setRowData(t, AddedRowData);
        fl->setTextMatrix(t, ColRemarks, QStringLiteral("Total"));
        putMoney(t, ColDebit, totalDr, nullptr);
        putMoney(t, ColCredit, totalCr, nullptr);
        putMoney(t, ColRngSum, running, nullptr);
        fl->setCell(QeFlexGrid::flexcpFontBold, t, 1, t, lastCol, true);
        fl->setCell(QeFlexGrid::flexcpForeColor, t, 1, t, lastCol, Blue);

        const Currency clear = totalDr - totalCr;
        fl->setRowData(t + 1, AddedRowData);
        fl->setTextMatrix(t + 1, ColRemarks, QStringLiteral("Clear Balance"));
        if (clear < Currency())
            putMoney(t + 1, ColCredit, clear.abs(), nullptr);
        else
            putMoney(t + 1, ColDebit, clear, nullptr);
        fl->setCell(QeFlexGrid::flexcpFontBold, t + 1, 1, t + 1, lastCol, true);
        fl->setCell(QeFlexGrid::flexcpForeColor, t + 1, 1, t + 1, lastCol, Red);
    }
    // Every row fitted to its texts over all columns, with 30 twips to spare; rows of one line
    // share the grid's least height. The grid keeps them fitted as the columns' widths settle
    // (the figure columns as wide as their figures, the words giving them room on the screen).
    fl->setRowHeightMin(vb::PixelsToTwips(QFontMetrics(fl->font()).height() + 4) + 30);
    const int sizing = fl->AutoSizeMode();
    fl->setAutoSizeMode(QeFlexGrid::flexAutoSizeRowHeight);
    fl->AutoSize(0, fl->Cols() - 1, false, 30);
    fl->setAutoSizeMode(sizing);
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
