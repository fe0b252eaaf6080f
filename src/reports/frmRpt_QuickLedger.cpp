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
    // The voucher's date and number are each read as one: on paper they print whole. A type of
    // two words ("Sales Return") may wrap at its blank.
    for (int c : {ColVouDate, ColVouNo}) { fl->setColReadAsOne(c, true); }
    // With the line's serial they name the ledger's lines (the opening balance, and each line of
    // a voucher that posts to the account twice, among them): a print that continues the columns
    // leads every band with them.
    for (int c : {ColSrNo, ColVouDate, ColVouNo}) { fl->setColNamesRow(c, true); }
    fl->setWordWrap(true);
    fl->setBackColorAlternate(AlternateBack);
    basQeFlexGrid::FormatHeaderRow(fl);
    // What the columns hold, for the spreadsheet export: the general date and amounts.
    using Kind = QeSheetCells::ColumnKind;
    QeSheetCells::NoteColumn(fl, ColVouDate, {Kind::Date, QString()});
    for (int c : {ColDebit, ColCredit, ColRngSum})
        QeSheetCells::NoteColumn(fl, c, {Kind::Figure, QStringLiteral("#.00")});
}

// ---- the ledger's steps: its dates, its query, its lines read ahead, its rows ----

namespace {

// The dates a ledger is shown for: with a from-date (on), the lines before it make the opening
// balance and those up to the to-date follow; overdue days count to the to-date, or to today
// when the whole ledger is shown.
struct LedgerRange {
    bool on = false;
    QDateTime from, to, end;
};

// The texts a line keeps, and the overdue days of a line that has none or is cleared.
enum LineText { TextVType, TextVouDate, TextVouNo, TextRemarks, LineTexts };
enum { NoOD = std::numeric_limits<int>::min(), Clear = NoOD + 1 };

struct LedgerLine {
    Currency debit, credit;
    int cross;
    int od;                       // overdue days; NoOD or Clear
    quint32 block;                // the text block that holds its texts,
    quint32 text;                 // where they start there,
    quint32 length[LineTexts];    // and their lengths, in LineText order
};

// The lines are read ahead, compactly: with a from-date, those before it make the opening
// balance (a negative sum is an opening credit); the others are kept, their texts in blocks
// of about 64 KB. The grid is then made in one step, as long as the ledger, and filled: no
// store grows by copying what it holds, and no copy of the query's rows is kept.
struct LedgerLines {
    std::deque<LedgerLine> lines;
    std::deque<std::string> textBlocks;
    Currency opening;
};

// The fields of the ledger's query, in the order selected.
enum { fVType, fDated, fVouNo, fCross, fRemarks, fDebit, fCredit, fAdjusted, fVTypeID, fChkDate };

// Whether a line's voucher type is a bill whose overdue days the ledger shows: a sale (7) or a
// purchase (6).
bool isBill(int vTypeID) { return vTypeID == 7 || vTypeID == 6; }

// The overdue days of a bill's line: Clear when its amount (the debit of a sale, the credit of
// a purchase) is wholly adjusted, else the days from its date to the end date.
int overdueDays(bool sale, Currency debit, Currency credit, Currency adjusted, const QDateTime &dated, const QDateTime &end)
{
    const Currency open = (sale ? debit : credit) - adjusted;
    return open.isZero() ? Clear : int(vb::DaysBetween(dated, end));
}

// An opening balance as its debit and its credit: a negative balance is an opening credit.
std::pair<Currency, Currency> openingSides(Currency opening)
{
    if (opening < Currency())
        return {Currency(), opening.abs()};
    return {opening, Currency()};
}

// One pass over the account's lines: with a from-date, the lines before it make the opening
// balance (the query's opening-balance rows among them) and the lines of the range follow;
// both come from the same query, so the account's rows are read only once. Only the columns
// the ledger shows or reckons with are read: the ledger index holds them all.
QString ledgerSql(int accountId, const LedgerRange &range)
{
    const QString account = QStringLiteral(" where (AccountId=") + QString::number(accountId) + QStringLiteral(")");
    QString sql = QStringLiteral("select VType,Dated,VoucherNo,CrossAccID,Remarks,Debit,Credit,AmtAdjusted,"
                                 "VoucherTypeID,ChkDate")
                  + QStringLiteral(" from qry_QLedger") + account;
    if (range.on) {
        sql += QStringLiteral(" and ((ChkDate < ") + vb::SqlDate(range.from) + QStringLiteral(") or ((ChkDate between ")
               + vb::SqlDate(range.from) + QStringLiteral(" and ") + vb::SqlDate(range.to)
               + QStringLiteral(") and (VType <> 'OBal')))");
    }
    sql += QStringLiteral(" Order By ChkDate Asc");
    return sql;
}

// Appends the texts a line keeps to the block and notes their lengths in the line: the type,
// the date (none for an opening line), the number and the remarks (none for an opening line).
void keepLineTexts(const QeRowReader &row, std::string &texts, LedgerLine &line)
{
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
}

// Reads the ledger's lines ahead into `out`; false when the query could not be read.
bool readLedgerLines(const QString &sql, const LedgerRange &range, LedgerLines &out)
{
    return cSQL->ReadRows(sql, [&](const QeRowReader &row) {
        const Currency debit = Currency::fromVariant(row.value(fDebit));
        const Currency credit = Currency::fromVariant(row.value(fCredit));
        if (range.on && out.lines.empty() && row.value(fChkDate).toDateTime() < range.from) {
            out.opening += debit - credit;
            return;
        }
        auto &blocks = out.textBlocks;
        if (blocks.empty() || blocks.back().size() + 4096 > blocks.back().capacity())
            blocks.emplace_back().reserve(64000);
        std::string &texts = blocks.back();
        LedgerLine line{debit, credit, wholeNumber(row.value(fCross)), NoOD, quint32(blocks.size() - 1), quint32(texts.size()), {}};
        keepLineTexts(row, texts, line);
        if (const int vTypeID = wholeNumber(row.value(fVTypeID)); isBill(vTypeID)) {
            line.od = overdueDays(vTypeID == 7, debit, credit, Currency::fromVariant(row.value(fAdjusted)),
                                  row.value(fChkDate).toDateTime(), range.end);
        }
        out.lines.push_back(line);
    });
}

// Writes the ledger's rows into a grid made as long as they are: the opening row, one row per
// line with its running balance, the totals and the clear balance. The opening and closing
// rows carry the row data of rows added one by one (AddGridRow's -1); the totals add what the
// cells show.
class LedgerRows {
public:
    explicit LedgerRows(QeFlexGrid *grid) : fl(grid) {}
    void opening(int r, Currency balance);
    void lines(int first, const LedgerLines &read);
    void closing(int t);

private:
    void money(int row, int col, Currency amount, Currency *sum);
    void text(int row, int col, std::string_view text);
    void number(int row, int col, int number);

    QeFlexGrid *fl;
    Currency running, totalDr, totalCr;
};

void LedgerRows::money(int row, int col, Currency amount, Currency *sum)
{
    const QString text = basQeGlobal::FormatMoney(amount, true, false);
    if (text.isEmpty())
        return;
    fl->setTextMatrix(row, col, text);
    if (sum)
        *sum += shownFigure(text);
}

void LedgerRows::text(int row, int col, std::string_view text)
{
    if (text.empty())
        return;
    fl->setTextMatrixUtf8(row, col, text);
}

void LedgerRows::number(int row, int col, int number)
{
    char digits[16];
    text(row, col, std::string_view(digits, std::size_t(std::to_chars(digits, digits + sizeof digits, number).ptr - digits)));
}

void LedgerRows::opening(int r, Currency balance)
{
    const auto [openDr, openCr] = openingSides(balance);
    fl->setRowData(r, AddedRowData);
    number(r, frmRpt_QuickLedger::ColSrNo, r);
    text(r, frmRpt_QuickLedger::ColVType, "OBal");
    money(r, frmRpt_QuickLedger::ColDebit, openDr, &totalDr);
    money(r, frmRpt_QuickLedger::ColCredit, openCr, &totalCr);
    running = openDr - openCr;
    money(r, frmRpt_QuickLedger::ColRngSum, running, nullptr);
}

// Each line fills its own numbered row.
void LedgerRows::lines(int first, const LedgerLines &read)
{
    using Q = frmRpt_QuickLedger;
    static constexpr int column[LineTexts] = {Q::ColVType, Q::ColVouDate, Q::ColVouNo, Q::ColRemarks};
    QHash<int, QString> crossNames;
    int r = first;
    for (const LedgerLine &line : read.lines) {
        number(r, Q::ColSrNo, r);
        std::size_t at = line.text;
        for (LineText t : {TextVType, TextVouDate, TextVouNo, TextRemarks}) {
            text(r, column[t], std::string_view(read.textBlocks[line.block]).substr(at, line.length[t]));
            at += line.length[t];
        }
        if (line.cross > 0) {
            auto it = crossNames.find(line.cross);
            if (it == crossNames.end())
                it = crossNames.insert(line.cross, ThisApp::GetAccountName(line.cross));
            if (!it.value().isEmpty())
                fl->setTextMatrix(r, Q::ColWithAcc, it.value());
        }
        running += line.debit - line.credit;
        money(r, Q::ColDebit, line.debit, &totalDr);
        money(r, Q::ColCredit, line.credit, &totalCr);
        money(r, Q::ColRngSum, running, nullptr);
        if (line.od == Clear) {
            text(r, Q::ColOD, "CLR");
        } else if (line.od != NoOD) {
            number(r, Q::ColOD, line.od);
            fl->setCell(QeFlexGrid::flexcpForeColor, r, Q::ColOD, Red);
        }
        ++r;
    }
}

// The totals row at t and the clear balance below it, on the side it falls.
void LedgerRows::closing(int t)
{
    using Q = frmRpt_QuickLedger;
    const int lastCol = fl->Cols() - 1;
    fl->setRowData(t, AddedRowData);
    fl->setTextMatrix(t, Q::ColRemarks, QStringLiteral("Total"));
    money(t, Q::ColDebit, totalDr, nullptr);
    money(t, Q::ColCredit, totalCr, nullptr);
    money(t, Q::ColRngSum, running, nullptr);
    fl->setCell(QeFlexGrid::flexcpFontBold, t, 1, t, lastCol, true);
    fl->setCell(QeFlexGrid::flexcpForeColor, t, 1, t, lastCol, Blue);

    const Currency clear = totalDr - totalCr;
    fl->setRowData(t + 1, AddedRowData);
    fl->setTextMatrix(t + 1, Q::ColRemarks, QStringLiteral("Clear Balance"));
    if (clear < Currency())
        money(t + 1, Q::ColCredit, clear.abs(), nullptr);
    else
        money(t + 1, Q::ColDebit, clear, nullptr);
    fl->setCell(QeFlexGrid::flexcpFontBold, t + 1, 1, t + 1, lastCol, true);
    fl->setCell(QeFlexGrid::flexcpForeColor, t + 1, 1, t + 1, lastCol, Red);
}

// Every row fitted to its texts over all columns, with 30 twips to spare; rows of one line
// share the grid's least height. The grid keeps them fitted as the columns' widths settle
// (the figure columns as wide as their figures, the words giving them room on the screen).
void fitLedgerRows(QeFlexGrid *fl)
{
    fl->setRowHeightMin(vb::PixelsToTwips(QFontMetrics(fl->font()).height() + 4) + 30);
    const int sizing = fl->AutoSizeMode();
    fl->setAutoSizeMode(QeFlexGrid::flexAutoSizeRowHeight);
    fl->AutoSize(0, fl->Cols() - 1, false, 30);
    fl->setAutoSizeMode(sizing);
}

} // namespace

void frmRpt_QuickLedger::ShowLedger(int accountId)
{
    // The account stays chosen: Show Ledger can be pressed again for another date range.
    ClearLedger(true);
    if (accountId < 1)
        return;
    if (IsDevMode)
        setWindowTitle(QString::number(accountId));

    LedgerRange range;
    const QDate to = txtDT2->date();
    range.to = vb::MakeDateTime(to.year(), to.month(), to.day(), 23, 59, 59);
    range.on = txtDT1->HasValue();
    range.from = range.on ? txtDT1->DateValue() : QDateTime();
    range.end = range.on ? range.to : vb::Today();

    lbAccName->setText(ThisApp::GetAccountName(accountId));
    const QString sql = ledgerSql(accountId, range);
    const QeRedrawOff redrawOff(fl);
    setupGrid();
    LedgerLines read;
    if (!readLedgerLines(sql, range, read)) {
        // Nothing to show: the grid keeps its header row.
        return;
    }

    // The rows in one step: the opening row, one row per line, the totals and the clear balance.
    const int first = fl->Rows() + (range.on ? 1 : 0);
    const int last = first + int(read.lines.size());
    const bool closing = last > 1;
    fl->setRows(last + (closing ? 2 : 0));
    LedgerRows rows(fl);
    if (range.on)
        rows.opening(first - 1, read.opening);
    rows.lines(first, read);
    read = LedgerLines();
    if (closing)
        rows.closing(last);
    fitLedgerRows(fl);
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
