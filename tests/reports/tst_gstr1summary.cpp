// The GSTR-1 summary window: its fifteen rows and the figures of the B2B, B2C, return and export
// rows over a month of invoices (registered parties in and out of the state, consumers with an
// empty or no GSTIN, cash sales, zero-rated and service lines, SEZ parties, returns, cancelled
// and out-of-month invoices, other voucher kinds), sums near the largest figures kept to the paisa,
// the month range and the remembered from-date, the B2B invoice list, the commands, and the main
// window's menu entry with its single instance.
#include "core/QeCDlg.h"
#include "core/QeGlobals.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "lists/basQeFlexGrid.h"
#include "platform/MsgBox.h"
#include "platform/Settings.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "platform/print/QeVSPrinter.h"
#include "print/frmPrint_Grid.h"
#include "reports/frmChild_Reports.h"
#include "shell/QeMainMDI.h"

#include "../print/PrintTestHelpers.h"
#include "SheetReaders.h"
#include "TestSupport.h"

#include <QAction>
#include <QDateEdit>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// Parties: 200 registered within the state, 201 registered out of state, 202 unregistered with an
// empty GSTIN, 203 a consumer without GSTIN (Null), 204 an SEZ unit with a GSTIN, 205 an SEZ
// developer without one; account 1 is the cash ledger (no GSTIN).
const char *const SeedSql[] = {
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, GSTNo, RegTypeID, StateID, CreatedByID) Values (200, 'Asha Traders', 27, 27, '27AAAPA1234A1Z5', 2, 21, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, GSTNo, RegTypeID, StateID, CreatedByID) Values (201, 'Delhi Distributors', 27, 27, '07AABCD1234E1Z2', 2, 7, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, GSTNo, RegTypeID, CreatedByID) Values (202, 'Chetan Unregistered', 27, 27, '', 1, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, GSTNo, RegTypeID, CreatedByID) Values (203, 'Deepa Consumer', 27, 27, NULL, 5, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, GSTNo, RegTypeID, CreatedByID) Values (204, 'Seaport SEZ Unit', 27, 27, '27AAECS5678F1Z9', 3, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, GSTNo, RegTypeID, CreatedByID) Values (205, 'Zone Developer', 27, 27, '', 4, 1)",
    "Insert Into Products (ProductID, ProductCode, ProductName, HSNCode, IsService, ProdUnitID, AltUnitID, CreatedByID) Values (10, 'SR', 'Steel Rod', '7214', 0, 1, 1, 1)",
    "Insert Into Products (ProductID, ProductCode, ProductName, HSNCode, IsService, ProdUnitID, AltUnitID, CreatedByID) Values (11, 'AMC', 'Maintenance Service', '9987', -1, 1, 1, 1)",
};

struct Inv {
    int id;
    int type;
    int no;
    const char *date;
    int account;
    int interstate;
    int cancel;
    const char *net;
};

// March 2024 unless said otherwise.
const Inv Invoices[] = {
    {1, 7, 1, "2024-03-01 00:00:00", 200, 0, 0, "1740"},       // B2B within the state, first day, with cess
    {2, 7, 2, "2024-03-15 00:00:00", 201, -1, 0, "2360"},      // B2B out of state
    {3, 7, 3, "2024-03-16 00:00:00", 202, 0, 0, "354000"},     // large sale, no GSTIN: still B2C small
    {4, 7, 4, "2024-03-17 00:00:00", 203, 0, 0, "105"},        // GSTIN Null
    {5, 7, 5, "2024-03-18 00:00:00", 1, 0, 0, "200"},          // cash sale, zero-rated line
    {6, 7, 6, "2024-03-19 00:00:00", 204, -1, 0, "5900"},      // export (SEZ with GSTIN)
    {7, 7, 7, "2024-03-20 00:00:00", 205, -1, 0, "1000"},      // SEZ without GSTIN: in no row
    {8, 7, 8, "2024-03-21 00:00:00", 200, 0, -1, "99999"},     // cancelled
    {9, 7, 9, "2024-03-31 00:00:00", 200, 0, 0, "1180"},       // service, last day of the month
    {10, 7, 10, "2024-04-01 00:00:00", 200, 0, 0, "7777"},     // first day of the next month
    {11, 7, 11, "2024-02-29 00:00:00", 200, 0, 0, "8888"},     // the month before
    {12, 9, 1, "2024-03-20 00:00:00", 200, 0, 0, "118"},       // sales return within the state
    {13, 9, 2, "2024-03-21 00:00:00", 201, -1, 0, "236"},      // sales return out of state
    {14, 9, 3, "2024-03-22 00:00:00", 200, 0, -1, "5555"},     // cancelled sales return
    {15, 6, 1, "2024-03-10 00:00:00", 200, 0, 0, "4444"},      // purchase
    {16, 8, 1, "2024-03-11 00:00:00", 200, 0, 0, "3333"},      // purchase return
    {17, 12, 1, "2024-03-12 00:00:00", 200, 0, 0, "2222"},     // credit note kept as a document
    {18, 7, 12, "2024-03-25 00:00:00", 200, 0, 0, "500"},      // B2B sale without lines
};

struct Line {
    int voucher;
    int product;
    const char *taxable;
    const char *cgst;
    const char *sgst;
    const char *igst;   // the line's whole GST, within or out of the state
    const char *cess;
};

const Line Lines[] = {
    {1, 10, "1000", "90", "90", "180", "0"},
    {1, 10, "500", "25", "25", "50", "10"},
    {2, 10, "2000", "180", "180", "360", "0"},
    {3, 10, "300000", "27000", "27000", "54000", "0"},
    {4, 10, "100", "2.5", "2.5", "5", "0"},
    {5, 10, "200", "0", "0", "0", "0"},
    {6, 10, "5000", "450", "450", "900", "0"},
    {7, 10, "1000", "0", "0", "0", "0"},
    {8, 10, "90000", "4500", "4500", "9000", "0"},
    {9, 11, "1000", "90", "90", "180", "0"},
    {10, 10, "7000", "350", "350", "700", "0"},
    {11, 10, "8000", "400", "400", "800", "0"},
    {12, 10, "100", "9", "9", "18", "0"},
    {13, 10, "200", "18", "18", "36", "0"},
    {14, 10, "5000", "250", "250", "500", "0"},
    {15, 10, "4000", "200", "200", "400", "0"},
    {16, 10, "3000", "150", "150", "300", "0"},
    {17, 10, "2000", "100", "100", "200", "0"},
};

void seed()
{
    for (const char *sql : SeedSql)
        QVERIFY2(cSQL->ExecuteQuery(QString::fromLatin1(sql)) >= 0, qPrintable(cSQL->LastError()));
    for (const Inv &v : Invoices) {
        const int invAcc = v.type == 7 ? 2 : v.type == 6 ? 3 : v.type == 9 ? 4 : 5;
        const QString sql = QStringLiteral("Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, InvAccID, "
                                           "IsInterstate, CancelStatus, NetAmount, PayModeID, CreatedByID, FinYear) Values (%1, %2, %3, 'N/%3', '%4', %5, %6, %7, %8, %9, %10, 1, '23-24')")
                                .arg(v.id).arg(v.type).arg(v.no).arg(QString::fromLatin1(v.date)).arg(v.account).arg(invAcc)
                                .arg(v.interstate).arg(v.cancel).arg(QString::fromLatin1(v.net)).arg(v.account == 1 ? 1 : 2);
        QVERIFY2(cSQL->ExecuteQuery(sql) >= 0, qPrintable(cSQL->LastError()));
    }
    for (const Line &l : Lines) {
        const QString sql = QStringLiteral("Insert Into VoucherDetails (VoucherID, ProductID, TaxableAmount, CGST, SGST, IGST, Cess, IsService) "
                                           "Values (%1, %2, %3, %4, %5, %6, %7, %8)")
                                .arg(l.voucher).arg(l.product).arg(QString::fromLatin1(l.taxable)).arg(QString::fromLatin1(l.cgst))
                                .arg(QString::fromLatin1(l.sgst)).arg(QString::fromLatin1(l.igst)).arg(QString::fromLatin1(l.cess))
                                .arg(l.product == 11 ? -1 : 0);
        QVERIFY2(cSQL->ExecuteQuery(sql) >= 0, qPrintable(cSQL->LastError()));
    }
}

QStringList rowTexts(const QeFlexGrid *g, int row, int from = 0, int to = -1)
{
    QStringList out;
    if (to < 0)
        to = g->Cols() - 1;
    for (int c = from; c <= to; ++c)
        out << g->TextMatrix(row, c);
    return out;
}

int rowOfCaption(const QeFlexGrid *g, const QString &caption)
{
    for (int r = 0; r < g->Rows(); ++r)
        if (g->TextMatrix(r, 0) == caption)
            return r;
    return -1;
}

const QString RememberedKey = QStringLiteral("frmChild_Reports21");

} // namespace

class TestGstr1Summary : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sheetLayout();
    void figureRows_data();
    void figureRows();
    void emptyMonth();
    void sumsKeepEveryPaisa();
    void rebuildKeepsNothing();
    void monthRange_data();
    void monthRange();
    void rememberedFromDate();
    void invalidKind();
    void unreadableFigures();

    void b2bDetail();
    void b2bDetailEmpty();

    void filter();
    void printList();
    void exportExcel();
    void captionsGoOutWhole();
    void doubleClick();
    void rightPanel();

    void menuEntrySingleInstance();

private:
    std::unique_ptr<frmChild_Reports> openMonth(const QDate &from);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedBoxes> m_boxes;
};

void TestGstr1Summary::initTestCase() { isolateSettings(); }

void TestGstr1Summary::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    seed();
    m_boxes = std::make_unique<ScriptedBoxes>();
    vb::DeleteSetting(vb::AppName(), QStringLiteral("txtDT1"), RememberedKey);
    IsDevMode = false;
}

void TestGstr1Summary::cleanup()
{
    QeCDlg::SetFileDialogDriver({});
    ThisApp::ClearModalDrivers();
    m_boxes.reset();
}

std::unique_ptr<frmChild_Reports> TestGstr1Summary::openMonth(const QDate &from)
{
    auto w = std::make_unique<frmChild_Reports>();
    w->Form_Load();
    w->txtDT1->setDate(from);
    w->RefreshReport();
    return w;
}

void TestGstr1Summary::sheetLayout()
{
    auto w = openMonth(QDate(2024, 3, 15));
    QeFlexGrid *g = w->fg;
    QCOMPARE(g->Rows(), 15);
    QCOMPARE(g->Cols(), 9);
    QCOMPARE(g->FixedRows(), 1);
    QCOMPARE(g->FixedCols(), 0);
    QCOMPARE(rowTexts(g, 0), QStringList(9, QString()));
    const QStringList captions = {
        "Return Summery", "Total No of Voucher in return", "Included in returns", "Not relevent for returns",
        "Incomplete/Mismatch Information To Resolved", "Particulars", "B2B Invoices", "B2C (Large) Invoices",
        "B2C (Small) Invoices", "Credit/Debit Notes", "Nil Related Invoices", "Export Invoices",
        "Tax Liability On Invoices", "Set off Of Tax Paid Against Advances",
    };
    for (int r = 1; r < 15; ++r)
        QCOMPARE(g->TextMatrix(r, 0), captions[r - 1]);
    QCOMPARE(g->ColWidth(0), 3600);
    QCOMPARE(g->ColWidth(1), 800);
    for (int c = 2; c < 9; ++c)
        QCOMPARE(g->ColWidth(c), 1035);
    QCOMPARE(g->FontName(), QStringLiteral("Calibri"));
    QCOMPARE(g->FontSize(), 9.0);
    QVERIFY(g->WordWrap());

    // The heading row: red, bold, size 11, left-centred; the four label rows plain.
    QCOMPARE(g->Cell(QeFlexGrid::flexcpForeColor, 1, 0).toUInt(), 0x0000FFu);
    QVERIFY(g->Cell(QeFlexGrid::flexcpFontBold, 1, 0).toBool());
    QCOMPARE(g->Cell(QeFlexGrid::flexcpFontSize, 1, 0).toDouble(), 11.0);
    QCOMPARE(g->Cell(QeFlexGrid::flexcpAlignment, 1, 0).toInt(), int(QeFlexGrid::flexAlignLeftCenter));
    for (int r = 2; r <= 5; ++r) {
        QVERIFY(!g->Cell(QeFlexGrid::flexcpFontBold, r, 0).toBool());
        QCOMPARE(g->Cell(QeFlexGrid::flexcpAlignment, r, 0).toInt(), int(QeFlexGrid::flexAlignLeftCenter));
        QCOMPARE(rowTexts(g, r, 1), QStringList(8, QString()));
    }
    // The caption row of the table.
    QCOMPARE(rowTexts(g, 6), (QStringList{"Particulars", "Count", "Taxable Value", "Integrated Tax Amount", "Central Tax Amount",
                                          "State Tax Amount", "Cess Amount", "Tax Amount", "Invoice Amount"}));
    QCOMPARE(g->RowHeight(6), 500);
    for (int c = 0; c < 9; ++c) {
        QCOMPARE(g->Cell(QeFlexGrid::flexcpAlignment, 6, c).toInt(), int(QeFlexGrid::flexAlignCenterCenter));
        QCOMPARE(g->Cell(QeFlexGrid::flexcpBackColor, 6, c).toUInt(), 0xFAFADCu);
        QVERIFY(!g->Cell(QeFlexGrid::flexcpFontBold, 6, c).toBool());
    }
    // Rows without figures carry their caption only.
    for (const char *c : {"B2C (Large) Invoices", "Nil Related Invoices", "Tax Liability On Invoices", "Set off Of Tax Paid Against Advances"})
        QCOMPARE(rowTexts(g, rowOfCaption(g, QString::fromLatin1(c)), 1), QStringList(8, QString()));
    QCOMPARE(w->lbHdr->text(), QStringLiteral("GSTR1"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Form"));
}

void TestGstr1Summary::figureRows_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("figures");   // Count, Taxable, IGST, CGST, SGST, Cess, Tax, Invoice
    // Sales 1, 2, 9 and 18: IGST only from the out-of-state sale, CGST and SGST only from the
    // ones within the state, the whole GST of all of them as tax; a sale without lines counts.
    QTest::newRow("B2B") << "B2B Invoices" << QStringList{"4", "4500", "360", "205", "205", "10", "770", "5780"};
    // Sales 3, 4 and 5: empty GSTIN, Null GSTIN and the cash ledger, whatever the amount.
    QTest::newRow("B2C small") << "B2C (Small) Invoices" << QStringList{"3", "300300", "0", "27002.5", "27002.5", "0", "54005", "354305"};
    // Live sales returns of any party; the credit-note document and the cancelled return are out.
    QTest::newRow("returns") << "Credit/Debit Notes" << QStringList{"2", "300", "36", "9", "9", "0", "54", "354"};
    // The SEZ unit with a GSTIN; the developer without one is in no row.
    QTest::newRow("exports") << "Export Invoices" << QStringList{"1", "5000", "900", "0", "0", "0", "900", "5900"};
}

void TestGstr1Summary::figureRows()
{
    QFETCH(QString, caption);
    QFETCH(QStringList, figures);
    auto w = openMonth(QDate(2024, 3, 9));
    const int r = rowOfCaption(w->fg, caption);
    QVERIFY(r > 6);
    QCOMPARE(rowTexts(w->fg, r, 1, 8), figures);
    QVERIFY(m_boxes->calls.isEmpty());
}

void TestGstr1Summary::emptyMonth()
{
    auto w = openMonth(QDate(2024, 1, 20));
    for (const char *c : {"B2B Invoices", "B2C (Small) Invoices", "Credit/Debit Notes", "Export Invoices"})
        QCOMPARE(rowTexts(w->fg, rowOfCaption(w->fg, QString::fromLatin1(c)), 1, 8), QStringList(8, QStringLiteral("0")));
    // The month before counts only its own sale (29 February).
    w->txtDT1->setDate(QDate(2024, 2, 10));
    w->RefreshReport();
    QCOMPARE(rowTexts(w->fg, rowOfCaption(w->fg, QStringLiteral("B2B Invoices")), 1, 8),
             (QStringList{"1", "8000", "0", "400", "400", "0", "800", "8888"}));
}

// Sums near the largest figures the books keep are added in the money type, every paisa kept:
// nine sales of 99,99,99,99,999.99 in every column and one of 0.03 make 8,99,99,99,99,999.94,
// never 899999999999.9401 (the digits a sum of floating point numbers gains).
void TestGstr1Summary::sumsKeepEveryPaisa()
{
    for (int i = 0; i < 10; ++i) {
        const int id = 100 + i;
        const QString v = i < 9 ? QStringLiteral("99999999999.99") : QStringLiteral("0.03");
        QVERIFY2(cSQL->ExecuteQuery(QStringLiteral("Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, "
                                                   "AccountID, InvAccID, IsInterstate, CancelStatus, NetAmount, PayModeID, CreatedByID, FinYear) "
                                                   "Values (%1, 7, %1, 'N/%1', '2024-05-10 00:00:00', 200, 2, 0, 0, %2, 2, 1, '24-25')")
                                        .arg(id).arg(v)) >= 0,
                 qPrintable(cSQL->LastError()));
        QVERIFY2(cSQL->ExecuteQuery(QStringLiteral("Insert Into VoucherDetails (VoucherID, ProductID, TaxableAmount, CGST, SGST, IGST, Cess, IsService) "
                                                   "Values (%1, 10, %2, %2, %2, %2, %2, 0)")
                                        .arg(id).arg(v)) >= 0,
                 qPrintable(cSQL->LastError()));
    }
    auto w = openMonth(QDate(2024, 5, 1));
    const QString sum = QStringLiteral("899999999999.94");
    QCOMPARE(rowTexts(w->fg, rowOfCaption(w->fg, QStringLiteral("B2B Invoices")), 1, 8),
             (QStringList{"10", sum, "0", sum, sum, sum, sum, sum}));
    QVERIFY(m_boxes->calls.isEmpty());
}

void TestGstr1Summary::rebuildKeepsNothing()
{
    auto w = openMonth(QDate(2024, 3, 1));
    const QStringList first = [&] {
        QStringList all;
        for (int r = 0; r < w->fg->Rows(); ++r)
            all << rowTexts(w->fg, r);
        return all;
    }();
    // Whatever the grid held before (the B2B list with its two header rows), a rebuild gives
    // the same sheet with an empty fixed row.
    w->BuildB2BDetail();
    w->fg->setTextMatrix(0, 3, QStringLiteral("left over"));
    w->cmdRefresh->click();
    QStringList again;
    for (int r = 0; r < w->fg->Rows(); ++r)
        again << rowTexts(w->fg, r);
    QCOMPARE(again, first);
    QCOMPARE(w->fg->FixedRows(), 1);
}

void TestGstr1Summary::monthRange_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::newRow("mid March") << QDate(2024, 3, 15) << QDate(2024, 3, 1) << QDate(2024, 3, 31);
    QTest::newRow("leap February") << QDate(2024, 2, 10) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
    QTest::newRow("February") << QDate(2023, 2, 28) << QDate(2023, 2, 1) << QDate(2023, 2, 28);
    QTest::newRow("April") << QDate(2024, 4, 30) << QDate(2024, 4, 1) << QDate(2024, 4, 30);
    QTest::newRow("December") << QDate(2023, 12, 31) << QDate(2023, 12, 1) << QDate(2023, 12, 31);
}

void TestGstr1Summary::monthRange()
{
    QFETCH(QDate, from);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    auto w = openMonth(from);
    QCOMPARE(w->txtDT1->date(), first);
    QCOMPARE(w->txtDT2->date(), last);
    // Only the from-date's month decides: a changed to-date is put back.
    w->txtDT2->setDate(last.addDays(45));
    w->cmdRefresh2->click();
    QCOMPARE(w->txtDT1->date(), first);
    QCOMPARE(w->txtDT2->date(), last);
}

void TestGstr1Summary::rememberedFromDate()
{
    // Nothing remembered: the current month.
    {
        frmChild_Reports w;
        w.Form_Load();
        const QDate today = vb::Today().date();
        QCOMPARE(w.txtDT1->date(), QDate(today.year(), today.month(), 1));
        QCOMPARE(w.txtDT2->date(), QDate(today.year(), today.month(), 1).addMonths(1).addDays(-1));
        // A changed from-date is remembered on closing, without a refresh.
        w.txtDT1->setDate(QDate(2024, 3, 18));
        w.show();
        w.cmdClose->click();
    }
    QCOMPARE(vb::CDate(vb::GetSetting(vb::AppName(), QStringLiteral("txtDT1"), RememberedKey)).date(), QDate(2024, 3, 18));
    frmChild_Reports again;
    again.Form_Load();
    QCOMPARE(again.txtDT1->date(), QDate(2024, 3, 1));
    QCOMPARE(again.txtDT2->date(), QDate(2024, 3, 31));
    QCOMPARE(again.fg->TextMatrix(rowOfCaption(again.fg, QStringLiteral("B2B Invoices")), 1), QStringLiteral("4"));
}

void TestGstr1Summary::invalidKind()
{
    frmChild_Reports w;
    w.SetupReport(5);
    QCOMPARE(m_boxes->prompts(), QStringList{QStringLiteral("Invalid Request")});
    QCOMPARE(w.lbHdr->text(), QStringLiteral("Select Action From Right Panel"));
    QCOMPARE(w.fg->Rows(), 1);
    QVERIFY(!w.frDate->isVisibleTo(&w));
    m_boxes->clear();
    w.RefreshReport();
    QCOMPARE(m_boxes->prompts(), QStringList{QStringLiteral("Invalid Request")});
    QCOMPARE(w.fg->Rows(), 1);
}

void TestGstr1Summary::unreadableFigures()
{
    auto w = openMonth(QDate(2024, 3, 1));
    // A database without the invoice lines: the figure rows stay empty rather than showing
    // zeros, the rest of the sheet is built, and the window says which rows were not read.
    QVERIFY(cSQL->ExecuteQuery(QStringLiteral("Alter Table VoucherDetails Rename To VoucherDetailsGone")) >= 0);
    m_boxes->clear();
    w->cmdRefresh->click();
    QCOMPARE(w->fg->Rows(), 15);
    for (const char *c : {"B2B Invoices", "B2C (Small) Invoices", "Credit/Debit Notes", "Export Invoices"})
        QCOMPARE(rowTexts(w->fg, rowOfCaption(w->fg, QString::fromLatin1(c)), 1, 8), QStringList(8, QString()));
    QCOMPARE(m_boxes->calls.size(), 1);
    QCOMPARE(m_boxes->calls[0].prompt,
             QStringLiteral("The figures of these rows could not be read: B2B Invoices, B2C (Small) Invoices, Credit/Debit Notes, Export Invoices"));
    QCOMPARE(w->lbHdr->text(), QStringLiteral("GSTR1"));
}

void TestGstr1Summary::b2bDetail()
{
    auto w = openMonth(QDate(2024, 3, 1));
    w->BuildB2BDetail();
    QeFlexGrid *g = w->fg;
    QCOMPARE(g->Cols(), 19);
    QCOMPARE(g->FixedRows(), 2);
    QCOMPARE(g->FixedCols(), 0);
    QCOMPARE(g->TextMatrix(0, 0), QStringLiteral("GSTIN/UIN"));
    QCOMPARE(g->TextMatrix(0, 7), QStringLiteral("E-Commerce GSTIN "));
    QCOMPARE(g->TextMatrix(0, 11), QStringLiteral(" IGST Rate"));
    QCOMPARE(g->TextMatrix(0, 18), QStringLiteral("CESS Amount"));
    QCOMPARE(g->TextMatrix(1, 0), QStringLiteral("A - (1)"));
    QCOMPARE(g->TextMatrix(1, 1), QStringLiteral("B - (2)"));
    QCOMPARE(g->TextMatrix(1, 18), QStringLiteral("S - (19)"));
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 19; ++c)
            QCOMPARE(g->Cell(QeFlexGrid::flexcpAlignment, r, c).toInt(), int(QeFlexGrid::flexAlignCenterCenter));
    // Live sales of March in number order, whatever their party; then the totals row.
    const QStringList numbers = {"1", "2", "3", "4", "5", "6", "7", "9", "12"};
    const QStringList dates = {"01/03/2024", "15/03/2024", "16/03/2024", "17/03/2024", "18/03/2024",
                               "19/03/2024", "20/03/2024", "31/03/2024", "25/03/2024"};
    const QStringList values = {"1740.00", "2360.00", "354000.00", "105.00", "200.00", "5900.00", "1000.00", "1180.00", "500.00"};
    QCOMPARE(g->Rows(), 2 + int(numbers.size()) + 1);
    for (int i = 0; i < numbers.size(); ++i) {
        QCOMPARE(g->TextMatrix(2 + i, 1), numbers[i]);
        QCOMPARE(g->TextMatrix(2 + i, 2), dates[i]);
        QCOMPARE(g->TextMatrix(2 + i, 3), values[i]);
        QCOMPARE(g->TextMatrix(2 + i, 0), QString());
        QCOMPARE(rowTexts(g, 2 + i, 4, 18), QStringList(15, QString()));
    }
    const int t = g->Rows() - 1;
    QCOMPARE(g->TextMatrix(t, 3), QStringLiteral("366985"));
    QCOMPARE(g->Cell(QeFlexGrid::flexcpBackColor, t, 3).toUInt(), 0x0000FFu);
    QCOMPARE(g->Cell(QeFlexGrid::flexcpForeColor, t, 3).toUInt(), 0xFFFFFFu);
    QVERIFY(g->Cell(QeFlexGrid::flexcpFontBold, t, 3).toBool());
}

void TestGstr1Summary::b2bDetailEmpty()
{
    auto w = openMonth(QDate(2023, 6, 1));
    w->BuildB2BDetail();
    QCOMPARE(w->fg->Rows(), 3);
    QCOMPARE(w->fg->TextMatrix(2, 3), QStringLiteral("0"));
    QCOMPARE(w->fg->Cell(QeFlexGrid::flexcpBackColor, 2, 3).toUInt(), 0x0000FFu);
}

void TestGstr1Summary::filter()
{
    auto w = openMonth(QDate(2024, 3, 1));
    QeFlexGrid *g = w->fg;
    g->setRow(7);
    g->setCol(0);
    // A text no row holds: every row but the fixed one is hidden.
    m_boxes->queueText(QStringLiteral("no such text"));
    w->cmdFilter->click();
    QCOMPARE(m_boxes->calls.last().title, QStringLiteral("QE"));
    QCOMPARE(m_boxes->calls.last().prompt, QStringLiteral("Filter   Entry. "));
    QVERIFY(!g->RowHidden(0));
    for (int r = 1; r < g->Rows(); ++r)
        QVERIFY(g->RowHidden(r));
    // Filtering on the count column (column 1 while column 0 is current): only the rows whose
    // count holds the text stay.
    m_boxes->queueText(QStringLiteral("4"));
    w->cmdFilter->click();
    for (int r = 1; r < g->Rows(); ++r)
        QCOMPARE(g->RowHidden(r), r != rowOfCaption(g, QStringLiteral("B2B Invoices")));
    // An empty answer shows every row again, with its caption unchanged.
    m_boxes->queueText(QString());
    w->cmdFilter->click();
    for (int r = 1; r < g->Rows(); ++r)
        QVERIFY(!g->RowHidden(r));
    QCOMPARE(g->TextMatrix(1, 0), QStringLiteral("Return Summery"));
    QCOMPARE(g->TextMatrix(14, 0), QStringLiteral("Set off Of Tax Paid Against Advances"));
    // A refresh shows all rows again after a filter.
    m_boxes->queueText(QStringLiteral("zzz"));
    w->cmdFilter->click();
    w->cmdRefresh->click();
    for (int r = 1; r < g->Rows(); ++r)
        QVERIFY(!g->RowHidden(r));
}

void TestGstr1Summary::printList()
{
    auto w = openMonth(QDate(2024, 3, 1));
    const PrintRequest request = printRequestOf([&] { w->cmdPrintList->click(); });
    QCOMPARE(request.heading, QStringLiteral("GSTR1"));
    QCOMPARE(request.orientation, 0);
    QCOMPARE(request.back, 0xFFFFFFu);

    // Through the grid print window: the sheet's rows are on the preview.
    int onPage = 0;
    int figures = 0;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *f = qobject_cast<frmPrint_Grid *>(d);
        QVERIFY(f);
        onPage = f->vp->FindPage(QStringLiteral("Return Summery"));
        figures = f->vp->FindPage(QStringLiteral("354305"));
        f->cmdClose->click();
    });
    w->cmdPrintList->click();
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    QCOMPARE(onPage, 1);
    QCOMPARE(figures, 1);
}

void TestGstr1Summary::exportExcel()
{
    auto w = openMonth(QDate(2024, 3, 1));
    QTemporaryDir dir;
    QeCDlg::SetFileDialogDriver([&](QFileDialog &dlg) {
        dlg.selectFile(dir.filePath(QStringLiteral("gstr1")));
        return true;
    });
    w->cmdExpList->click();
    const QString path = dir.filePath(QStringLiteral("gstr1.xlsx"));
    QVERIFY(QFileInfo::exists(path));
    // Calc shows every cell as the grid does, and the bold caption is bold in the workbook too.
    int compared = 0;
    const QString differences = differencesFromGrid(*w->fg, readSheetAsShown(path), &compared);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
    QCOMPARE(compared, w->fg->Rows() * w->fg->Cols());
    const QMap<QString, ReadCell> cells = readTypedSheet(path);
    for (int r = w->fg->FixedRows(); r < w->fg->Rows(); ++r) {
        const QString ref = QStringLiteral("A") + QString::number(r + 1);
        if (!w->fg->TextMatrix(r, 0).isEmpty())
            QCOMPARE(cells.value(ref).bold, w->fg->Cell(QeFlexGrid::flexcpFontBold, r, 0).toBool());
    }
    QVERIFY(cells.value(QStringLiteral("A") + QString::number(rowOfCaption(w->fg, QStringLiteral("Return Summery")) + 1)).bold);
    // Cancelled: nothing written, and no message either way.
    QeCDlg::SetFileDialogDriver([](QFileDialog &) { return false; });
    w->cmdExpList->click();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    QVERIFY(m_boxes->calls.isEmpty());
}

// The table's captions stand in a row of its figure columns, below their empty header: on paper
// every word of the sheet prints whole, as often as the sheet shows it, and in the workbook each
// column is as wide as its caption on one line.
void TestGstr1Summary::captionsGoOutWhole()
{
    auto w = openMonth(QDate(2024, 3, 1));
    QeFlexGrid *g = w->fg;
    const int captionRow = rowOfCaption(g, QStringLiteral("Particulars"));
    QVERIFY(captionRow >= g->FixedRows());
    QTemporaryDir dir;

    const QString pdf = dir.filePath(QStringLiteral("gstr1.pdf"));
    bool written = false;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *f = qobject_cast<frmPrint_Grid *>(d);
        QVERIFY(f);
        written = f->vp->ExportPDF(pdf);
        f->cmdClose->click();
    });
    w->cmdPrintList->click();
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    QVERIFY(written);
    const QString text = printtest::pdfPages(pdf).join(QLatin1Char('\n'));
    QMap<QString, int> shown;
    for (int r = 0; r < g->Rows(); ++r)
        for (int c = 0; c < g->Cols(); ++c)
            for (const QString &word : g->TextDisplay(r, c).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                ++shown[word];
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        const QRegularExpression whole(QStringLiteral("(^|\\s)") + QRegularExpression::escape(it.key()) + QStringLiteral("(?=\\s|$)"));
        QVERIFY2(text.count(whole) >= it.value(),
                 qPrintable(QStringLiteral("\"%1\" %2 times of %3 in\n%4").arg(it.key()).arg(text.count(whole)).arg(it.value()).arg(text)));
    }

    QeCDlg::SetFileDialogDriver([&](QFileDialog &dlg) {
        dlg.selectFile(dir.filePath(QStringLiteral("gstr1")));
        return true;
    });
    w->cmdExpList->click();
    QVERIFY(m_boxes->calls.isEmpty());
    const QList<double> widths = readColumnWidths(dir.filePath(QStringLiteral("gstr1.xlsx")));
    QCOMPARE(widths.size(), g->Cols());
    // A sheet's character is 7 pixels wide.
    const QFontMetrics fm(g->font());
    for (int c = 0; c < g->Cols(); ++c) {
        const QString caption = g->TextMatrix(captionRow, c);
        QVERIFY2(widths[c] >= fm.horizontalAdvance(caption) / 7.0,
                 qPrintable(QStringLiteral("\"%1\" in %2 characters").arg(caption).arg(widths[c])));
    }
}

void TestGstr1Summary::doubleClick()
{
    auto w = openMonth(QDate(2024, 3, 1));
    w->fg->setRow(7);
    w->fg_DblClick();
    QVERIFY(m_boxes->calls.isEmpty());
    w->ClearReport();
    w->fg_DblClick();
    QCOMPARE(m_boxes->prompts(), QStringList{QStringLiteral("Please Select Row In List.")});
}

void TestGstr1Summary::rightPanel()
{
    auto w = openMonth(QDate(2024, 3, 1));
    w->resize(1000, 700);
    QVERIFY(w->frDate->isVisibleTo(w.get()));
    QCOMPARE(w->frDate->title(), QStringLiteral("Select Date"));
    QCOMPARE(w->frDate->y(), vb::TwipsToPixels(120));
    for (QGroupBox *f : {w->frOpt1, w->frOpt2, w->frChk, w->frAction, w->frTools})
        QVERIFY(!f->isVisibleTo(w.get()));
    // Close at the right end of the top bar; the grid under the header label, left of the panel.
    QCOMPARE(w->cmdClose->x() + w->cmdClose->width(), w->picTBar->width() - vb::TwipsToPixels(120));
    QCOMPARE(w->fg->y(), w->lbHdr->y() + w->lbHdr->height() + vb::TwipsToPixels(60));
    QCOMPARE(w->fg->width(), w->lbHdr->width());
    QVERIFY(w->fg->x() + w->fg->width() <= w->picRBar->x());
    QCOMPARE(w->pBar->value(), 0);
    // The bars show their own colours on the window's white.
    const QImage shown = w->grab().toImage();
    auto colourIn = [&](QWidget *bar) { return QColor(shown.pixel(bar->geometry().center())); };
    QCOMPARE(colourIn(w->picTBar), QColor(255, 224, 192));
    QCOMPARE(colourIn(w->picRBar), QColor(192, 255, 192));
    QCOMPARE(colourIn(w->picSBar), QColor(128, 64, 64));
    QCOMPARE(QColor(shown.pixel(w->lbHdr->geometry().bottomLeft() + QPoint(0, 2))), QColor(Qt::white));
}

void TestGstr1Summary::menuEntrySingleInstance()
{
    vb::SaveSetting(vb::AppName(), QStringLiteral("txtDT1"), RememberedKey, QStringLiteral("3/20/2024"));
    QeMainMDI main;
    QAction *entry = main.menuAction(QStringLiteral("GST"), QStringLiteral("GST Suvidha Provider Updates/Exports"));
    QVERIFY(entry);
    entry->trigger();
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
    frmChild_Reports *w = frmChild_Reports::Instance();
    QVERIFY(w);
    QCOMPARE(main.mdiArea()->subWindowList().first()->widget(), w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Form"));
    QCOMPARE(w->txtDT1->date(), QDate(2024, 3, 1));
    QCOMPARE(w->fg->TextMatrix(rowOfCaption(w->fg, QStringLiteral("Export Invoices")), 8), QStringLiteral("5900"));
    QVERIFY(m_boxes->calls.isEmpty());

    // Chosen again while open: the same window, brought forward, not set up or rebuilt.
    w->txtDT2->setDate(QDate(2024, 5, 5));
    w->fg->setTextMatrix(9, 0, QStringLiteral("marker"));
    entry->trigger();
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
    QCOMPARE(frmChild_Reports::Instance(), w);
    QCOMPARE(w->txtDT2->date(), QDate(2024, 5, 5));
    QCOMPARE(w->fg->TextMatrix(9, 0), QStringLiteral("marker"));
    QCOMPARE(main.mdiArea()->activeSubWindow()->widget(), w);

    // Closed: the next choice loads a fresh window with the remembered date.
    w->txtDT1->setDate(QDate(2024, 2, 14));
    w->cmdClose->click();
    QTRY_VERIFY(!frmChild_Reports::Instance());
    QTRY_COMPARE(main.mdiArea()->subWindowList().size(), 0);
    entry->trigger();
    w = frmChild_Reports::Instance();
    QVERIFY(w);
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
    QCOMPARE(w->txtDT1->date(), QDate(2024, 2, 1));
    QCOMPARE(w->txtDT2->date(), QDate(2024, 2, 29));
    QCOMPARE(w->fg->TextMatrix(9, 0), QStringLiteral("B2C (Small) Invoices"));
    main.mdiArea()->closeAllSubWindows();
    QTRY_VERIFY(!frmChild_Reports::Instance());
}

QTEST_MAIN(TestGstr1Summary)
#include "tst_gstr1summary.moc"
