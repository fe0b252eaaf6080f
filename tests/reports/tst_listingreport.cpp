// The listing report: the stock listing against its saved query, the four item registers, the
// cash book and unknown kinds, filter, print and export, the double-click to the invoice print
// window, the B2B tax summary, the day's sales summary, and the openers that show the window.
#include "core/QeCDlg.h"
#include "core/QeConnection.h"
#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "lists/basQeFlexGrid.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "reports/QeStockOverAll.h"
#include "reports/frmRpt_Listing.h"
#include "shell/QeMainMDI.h"

#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <algorithm>

namespace {

// Shifts today by offset days and gives SQL date text, so the seeded invoices move with the run
// date and the headings can be checked against todayText().
QString day(int offset) { return vb::SqlDateText(vb::AddDays(vb::Today(), offset)); }

// Steel Rod opens at 100 and gains 5 from journal 1; journal 2 carries CancelStatus -1, so its 100
// must stay out of the stock. Old Cash has IsDisabled -1 and must not appear among the cash book's
// accounts. Repair Service has IsService -1 and must not appear in the stock listing.
const char *const Masters[] = {
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, GSTNo, PANNo, StateID, CreatedByID) "
    "Values (100, 'Asha Traders', 27, 27, '27AAAPA1234A1Z5', 'AAAPA1234A', 27, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, GSTNo, StateID, CreatedByID) "
    "Values (110, 'Chirag Supplies', 26, 26, '24AAACC1111C1Z1', 24, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, StateID, CreatedByID) Values (111, 'Walk-in Party', 27, 27, 27, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, GSTNo, StateID, CreatedByID) "
    "Values (112, 'Gujarat Consignee', 27, 27, '24BBBBB2222B1Z2', 24, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, CreatedByID) Values (130, 'Fincorp Ltd', 32, 32, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, CreatedByID) Values (120, 'HDFC Bank', 16, 16, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, CreatedByID) Values (121, 'Petty Cash', 18, 18, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, IsDisabled, CreatedByID) Values (122, 'Old Cash', 18, 18, -1, 1)",
    "Insert Into Products (ProductID, ProductCode, ProductName, HSNCode, IsService, ProdUnitID, AltUnitID, OpeningStock, CreatedByID) "
    "Values (4, 'SR', 'Steel Rod', '7214', 0, 1, 1, 100, 1)",
    "Insert Into Products (ProductID, ProductCode, ProductName, HSNCode, IsService, ProdUnitID, AltUnitID, OpeningStock, CreatedByID) "
    "Values (5, 'CW', 'Copper Wire', '7408', 0, 3, 3, 20, 1)",
    "Insert Into Products (ProductID, ProductCode, ProductName, HSNCode, IsService, ProdUnitID, AltUnitID, CreatedByID) "
    "Values (6, 'RS', 'Repair Service', '9987', -1, 1, 1, 1)",
    "Insert Into Products (ProductID, ProductCode, ProductName, IsService, ProdUnitID, AltUnitID, CreatedByID) "
    "Values (7, 'UG', 'Unused Goods', 0, 1, 1, 1)",
    "Insert Into StkJornal (StkJornalID, StkJornalDate, GodownID, CreatedByID, LastAlteredByID) Values (1, '2024-06-01 00:00:00', 1, 1, 1)",
    "Insert Into StkJornal (StkJornalID, StkJornalDate, GodownID, CancelStatus, CreatedByID, LastAlteredByID) Values (2, '2024-06-01 00:00:00', 1, -1, 1, 1)",
    "Insert Into StkJornalDetails (StkJornalID, ProductID, ProdUnitID, Qty) Values (1, 4, 1, 5)",
    "Insert Into StkJornalDetails (StkJornalID, ProductID, ProdUnitID, Qty) Values (2, 4, 1, 100)",
};

// One Vouchers row; seedSql pastes each field into the insert, and id serves as both VoucherID and
// VoucherNo.
struct Invoice {
    int id, type;
    const char *number;
    int dayOffset;         // days from today; < -300 is last year
    // party goes to AccountID and consignee to ConsigneeID (0 for none), financeCompany to
    // FinThrAccID; cancelled, finance and interstate are -1 when set, as the cancelled row below
    // shows.
    int party, consignee, payMode, finance, financeCompany, cancelled, interstate;
    // Kept as text so the amount goes into the SQL exactly as written.
    const char *net;
};

// Two invoices are numbered SL/0001: id 1 dated 370 days back and id 20 dated today. Only id 20 is
// inside the default range. Invoice 24 is dated yesterday and appears only once registerRange
// widens the range.
const Invoice Invoices[] = {
    {1, 7, "SL/0001", -370, 112, 0, 2, 0, -1, 0, -1, "118"},     // last year's SL/0001
    {20, 7, "SL/0001", 0, 100, 0, 2, 0, -1, 0, 0, "1385"},
    {21, 7, "SL/0002", 0, 100, 0, 2, 0, -1, -1, 0, "826"},       // cancelled
    {22, 7, "SL/0003", 0, 111, 0, 2, 0, -1, 0, 0, "354"},        // party without GSTIN
    {23, 7, "SL/0004", 0, 100, 112, 2, 0, -1, 0, -1, "236"},     // consignee in Gujarat
    {12, 6, "PUR/0001", 0, 110, 0, 2, 0, -1, 0, 0, "5900"},
    {13, 9, "SRtn/0001", 0, 100, 0, 2, 0, -1, 0, 0, "354"},
    {14, 8, "PRtn/0001", 0, 110, 0, 2, 0, -1, 0, 0, "472"},
    {24, 7, "SL/0005", -1, 100, 0, 2, 0, -1, 0, 0, "118"},
};

// One VoucherDetails row; the text fields go into the SQL unquoted, so they must be plain numbers.
struct InvoiceLine {
    int voucher, product, unit, service;
    const char *qty, *rate, *sgstRate, *cgstRate, *sgst, *cgst, *igst, *igstRate, *amount;
};

// Invoice 20 has three lines, so SL/0001 appears three times in today's sales register. Two lines
// carry tax, at 18% (10 x 100 = 1000, tax 90 + 90) and at 5% (2 x 50 = 100, tax 2.5 + 2.5). The
// service line has zero tax and gives no B2B row. Invoice 23 is taxed only by IGST (36), so its
// B2B row shows CGST and SGST as 0.
const InvoiceLine InvoiceLines[] = {
    {1, 4, 1, 0, "1", "100", "0", "0", "0", "0", "18", "18", "118"},
    {20, 4, 1, 0, "10", "100", "9", "9", "90", "90", "180", "18", "1180"},
    {20, 5, 3, 0, "2", "50", "2.5", "2.5", "2.5", "2.5", "5", "5", "105"},
    {20, 6, 1, -1, "1", "100", "0", "0", "0", "0", "0", "0", "100"},
    {21, 4, 1, 0, "7", "100", "9", "9", "63", "63", "126", "18", "826"},
    {22, 4, 1, 0, "3", "100", "9", "9", "27", "27", "54", "18", "354"},
    {23, 5, 3, 0, "1", "200", "0", "0", "0", "0", "36", "18", "236"},
    {12, 4, 1, 0, "50", "100", "9", "9", "450", "450", "900", "18", "5900"},
    {13, 4, 1, 0, "3", "100", "9", "9", "27", "27", "54", "18", "354"},
    {14, 4, 1, 0, "4", "100", "9", "9", "36", "36", "72", "18", "472"},
    {24, 4, 1, 0, "1", "100", "9", "9", "9", "9", "18", "18", "118"},
};

// The sales of 10 June 2024 for the sales summary: a cash sale paid in cash and by bank, a
// credit sale, a financed sale and a cancelled cash sale.
const char *const SummarySales[] = {
    "Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, InvAccID, PayModeID, CashPartyName, NetAmount, CreatedByID) "
    "Values (30, 7, 10, 'SL/0010', '2024-06-10 00:00:00', 1, 2, 1, 'Walk-in Ramesh', 800, 1)",
    "Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, InvAccID, PayModeID, NetAmount, CreatedByID) "
    "Values (31, 7, 11, 'SL/0011', '2024-06-10 00:00:00', 100, 2, 2, 1180, 1)",
    "Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, InvAccID, PayModeID, isFinance, FinThrAccID, NetAmount, CreatedByID) "
    "Values (32, 7, 12, 'SL/0012', '2024-06-10 00:00:00', 100, 2, 2, -1, 130, 2000, 1)",
    "Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, InvAccID, PayModeID, CashPartyName, NetAmount, CancelStatus, CreatedByID) "
    "Values (33, 7, 13, 'SL/0013', '2024-06-10 00:00:00', 1, 2, 1, 'Cancelled Buyer', 99, -1, 1)",
    "Insert Into Trans (TransID, VoucherTypeID, VoucherID, VoucherDate, CreatedByID) Values (30, 7, 30, '2024-06-10 00:00:00', 1)",
    "Insert Into Trans (TransID, VoucherTypeID, VoucherID, VoucherDate, CreatedByID) Values (31, 7, 31, '2024-06-10 00:00:00', 1)",
    "Insert Into Trans (TransID, VoucherTypeID, VoucherID, VoucherDate, CreatedByID) Values (32, 7, 32, '2024-06-10 00:00:00', 1)",
    "Insert Into TransDetails (TransID, VoucherID, VoucherTypeID, AccountID, DebitAmount) Values (30, 30, 7, 1, 500)",
    "Insert Into TransDetails (TransID, VoucherID, VoucherTypeID, AccountID, DebitAmount) Values (30, 30, 7, 120, 300)",
    "Insert Into TransDetails (TransID, VoucherID, VoucherTypeID, AccountID, CreditAmount, DrCrID) Values (30, 30, 7, 2, 800, 2)",
    "Insert Into TransDetails (TransID, VoucherID, VoucherTypeID, AccountID, DebitAmount) Values (31, 31, 7, 100, 1180)",
    "Insert Into TransDetails (TransID, VoucherID, VoucherTypeID, AccountID, CreditAmount, DrCrID) Values (31, 31, 7, 2, 1180, 2)",
    "Insert Into TransDetails (TransID, VoucherID, VoucherTypeID, AccountID, DebitAmount) Values (32, 32, 7, 100, 2000)",
    "Insert Into TransDetails (TransID, VoucherID, VoucherTypeID, AccountID, CreditAmount, DrCrID) Values (32, 32, 7, 2, 2000, 2)",
};

// Masters come first because each detail insert selects its HSNCode from Products. Vouchers come
// next, then their lines, then the sales-summary sales; initTestCase runs the whole list as one
// transaction.
QStringList seedSql()
{
    QStringList sql;
    for (const char *s : Masters)
        sql << QString::fromLatin1(s);
    for (const Invoice &v : Invoices) {
        // The two %1 markers both take v.id. Each chained arg fills the lowest marker still left,
        // so the two-argument calls fill %3/%4 and %5 onward in order.
        sql << QStringLiteral("Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, "
                              "ConsigneeID, InvAccID, PayModeID, isFinance, FinThrAccID, CancelStatus, IsInterstate, NetAmount, CreatedByID) "
                              "Values (%1, %2, %1, '%3', '%4', %5, %6, 2, %7, %8, %9, %10, %11, %12, 1)")
                   .arg(v.id).arg(v.type).arg(QString::fromLatin1(v.number), day(v.dayOffset))
                   .arg(v.party).arg(v.consignee).arg(v.payMode).arg(v.finance).arg(v.financeCompany)
                   .arg(v.cancelled).arg(v.interstate).arg(QString::fromLatin1(v.net));
    }
    for (const InvoiceLine &l : InvoiceLines) {
        // Insert...Select takes HSNCode from the product row, so a line whose ProductID has no
        // product inserts nothing. TaxableAmount is computed by SQL as qty times rate, e.g. 10 *
        // 100 = 1000 for invoice 20's Steel Rod line. One unit id fills the selected, master and
        // alt units, and one qty fills both quantity columns.
        sql << QStringLiteral("Insert Into VoucherDetails (VoucherID, ProductID, SelectedUnitID, MasterUnitID, AltUnitID, IsService, "
                              "HSNCode, Qty_Selected, Qty_MasterUnit, MRP_Selected, NetRate_Selected, SGSTRate, CGSTRate, SGST, CGST, "
                              "IGST, IGSTRate, TaxableAmount, Amount) "
                              "Select %1, %2, %3, %3, %3, %4, HSNCode, %5, %5, %6, %6, %7, %8, %9, %10, %11, %12, %5 * %6, %13 "
                              "From Products Where ProductID = %2")
                   .arg(l.voucher).arg(l.product).arg(l.unit).arg(l.service)
                   .arg(QString::fromLatin1(l.qty), QString::fromLatin1(l.rate), QString::fromLatin1(l.sgstRate),
                        QString::fromLatin1(l.cgstRate), QString::fromLatin1(l.sgst), QString::fromLatin1(l.cgst),
                        QString::fromLatin1(l.igst), QString::fromLatin1(l.igstRate), QString::fromLatin1(l.amount));
    }
    // Sales 30 to 32 get Trans rows; cancelled sale 33 gets none. Sale 30 debits 500 to account 1
    // and 300 to HDFC Bank, which salesSummary expects as two receipt rows.
    for (const char *s : SummarySales)
        sql << QString::fromLatin1(s);
    return sql;
}

// Collects one column's text below the fixed rows, found by header key. An unknown key gives "?"
// for every row, so a comparison fails with a readable list instead of indexing column -1. Sorting
// lets tests compare against lists whose row order is not fixed.
QStringList column(const QeFlexGrid *g, const QString &key, bool sorted = false)
{
    QStringList out;
    const int c = g->ColIndex(key);
    for (int r = g->FixedRows(); r < g->Rows(); ++r)
        out << (c >= 0 ? g->TextMatrix(r, c) : QStringLiteral("?"));
    if (sorted)
        std::sort(out.begin(), out.end());
    return out;
}

// Dates are formatted the same way the report writes them into its headings.
QString todayText() { return basQeGlobal::FormatDate(vb::Today()); }

} // namespace

// All tests share the data seeded once in initTestCase. A test that changes rows puts them back
// (registers) or rolls them back (stockRowsAreTheQuerys), so later tests still see the seed.
class TestListingReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stockListing();
    void stockRowsAreTheQuerys_data();
    void stockRowsAreTheQuerys();
    void registers_data();
    void registers();
    void registerColumns();
    void registerRange();
    void cashBookAndUnknownKinds_data();
    void cashBookAndUnknownKinds();
    void doubleClick();
    void filterPrintExport();
    void b2bSummary();
    void b2bWithoutQuery();
    void salesSummary();
    void salesSummaryEmptyDay();
    void openers_data();
    void openers();

private:
    // Held for the whole run so the seeded data stays in place between tests.
    std::unique_ptr<TestDatabase> m_db;
    // Rebuilt in init, so its recorded calls start empty for each test. An empty list proves that
    // no message box appeared.
    std::unique_ptr<ScriptedBoxes> m_boxes;
};

void TestListingReport::initTestCase()
{
    // Settings are isolated before the database opens.
    isolateSettings();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // On failure, the driver's last error is shown as the test message.
    QVERIFY2(cSQL->Execute_TransactionQueries(seedSql()), qPrintable(cSQL->LastError()));
    // Installs an end hook that does nothing.
    basQeGlobal::SetEndHook([] {});
}

void TestListingReport::init()
{
    m_boxes = std::make_unique<ScriptedBoxes>();
    IsDevMode = false;
}

// Clears every hook a test may install. These lambdas capture the test's locals by reference and
// must not be called after those locals are gone.
void TestListingReport::cleanup()
{
    ThisApp::ClearModalDrivers();
    frmRpt_Listing::SetInvoicePrintProbe({});
    QeCDlg::SetFileDialogDriver({});
    m_boxes.reset();
    IsDevMode = false;
}

void TestListingReport::stockListing()
{
    frmRpt_Listing w;
    // Kind 1 is the stock listing. It has no dates and no company choice, so all those controls
    // stay hidden.
    w.Connect_ListingRpt(1);
    QCOMPARE(w.windowTitle(), QStringLiteral("Stock"));
    QCOMPARE(w.lbHdr->text(), QStringLiteral("Stock"));
    QCOMPARE(w.ReportSQL(), QStringLiteral("Select * from qry_Stock_OverAll"));
    QVERIFY(w.txtDT1->isHidden());
    QVERIFY(w.txtDT2->isHidden());
    QVERIFY(w.lbDT->isHidden());
    QVERIFY(w.cbo1->isHidden());
    QVERIFY(w.lb1->isHidden());

    // The grid shows the saved query as it is: its columns, the first visible, row by row.
    QeRecordsetPtr rs = cSQL->GetRecordset(QStringLiteral("Select * from qry_Stock_OverAll"));
    QVERIFY(rs && rs->IsOpen());
    const QeFlexGrid *g = w.fg;
    // Column 0 is the SN column, so query field f sits in grid column f + 1. The column count is
    // therefore FieldCount + 1.
    QCOMPARE(g->TextMatrix(0, 0), QStringLiteral("SN"));
    QCOMPARE(g->Cols(), rs->FieldCount() + 1);
    QVERIFY(!g->ColHidden(1));
    for (int f = 0; f < rs->FieldCount(); ++f)
        QCOMPARE(g->TextMatrix(0, f + 1), rs->FieldName(f));
    QCOMPARE(g->Rows() - 1, rs->RecordCount());
    for (int r = 1; !rs->IsEOF(); rs->MoveNext(), ++r) {
        for (int f = 0; f < rs->FieldCount(); ++f) {
            const QVariant v = rs->Value(f);
            // Currency values are compared by their plain text; every other value is compared by
            // the recordset's own text.
            const QString expected = v.metaType() == QMetaType::fromType<Currency>() ? v.value<Currency>().toPlainText() : rs->Text(f);
            QCOMPARE(g->TextMatrix(r, f + 1), expected);
        }
    }
    // Steel Rod: 100 opening + 50 bought + 3 returned - 15 sold (the cancelled sale left out)
    // - 4 returned to the supplier + 5 by the live stock journal.
    const int row = column(g, QStringLiteral("ProductName")).indexOf(QStringLiteral("Steel Rod")) + 1;
    QVERIFY(row > 0);
    QCOMPARE(g->TextDisplay(row, g->ColIndex(QStringLiteral("ClosingStock"))), QStringLiteral("139.00"));
    // Services are not stock, so Repair Service has no row.
    QVERIFY(!column(g, QStringLiteral("ProductName")).contains(QStringLiteral("Repair Service")));
}

void TestListingReport::stockRowsAreTheQuerys_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::newRow("the books as they are") << QStringList();
    // Covers a voucher id far above the others, fractional quantities 2.5 and 0.3333, a line on
    // voucher type 11, and a product whose only sale is cancelled and whose opening is 1.25.
    QTest::newRow("far invoice ids, fractions, other kinds, cancelled only")
        << QStringList{
               QStringLiteral("Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, "
                              "InvAccID, CreatedByID) Values (300000000, 6, 9, 'PU/9', '2024-06-20 00:00:00', 110, 3, 1)"),
               QStringLiteral("Insert Into VoucherDetails (VoucherID, ProductID, Qty_MasterUnit) Values (300000000, 5, 2.5)"),
               QStringLiteral("Insert Into VoucherDetails (VoucherID, ProductID, Qty_MasterUnit) Values (300000000, 5, 0.3333)"),
               QStringLiteral("Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, "
                              "InvAccID, CreatedByID) Values (90, 11, 1, 'DN/1', '2024-06-20 00:00:00', 100, 2, 1)"),
               QStringLiteral("Insert Into VoucherDetails (VoucherID, ProductID, Qty_MasterUnit) Values (90, 7, 4)"),
               QStringLiteral("Insert Into Products (ProductID, ProductCode, ProductName, IsService, ProdUnitID, AltUnitID, "
                              "OpeningStock, CreatedByID) Values (8, 'CO', 'Cancelled Only', 0, 1, 1, 1.25, 1)"),
               QStringLiteral("Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, "
                              "InvAccID, CancelStatus, CreatedByID) Values (91, 7, 91, 'SL/91', '2024-06-20 00:00:00', 100, 2, -1, 1)"),
               QStringLiteral("Insert Into VoucherDetails (VoucherID, ProductID, Qty_MasterUnit) Values (91, 8, 6)"),
           };
    // Every product becomes a service, the case the listing leaves out.
    QTest::newRow("no goods") << QStringList{QStringLiteral("Update Products Set IsService = -1")};
}

// The stock listing's rows, made in one pass over the goods lines, are the saved query's: the
// same values, texts and field types, row by row.
void TestListingReport::stockRowsAreTheQuerys()
{
    QFETCH(QStringList, changes);
    // The changes last for this test only.
    cSQL->Begin_Transaction();
    struct Undo {
        ~Undo() { cSQL->Rollback_Transaction(); }
    } undo;
    for (const QString &sql : changes)
        QVERIFY2(cSQL->ExecuteQuery(sql) >= 0, qPrintable(sql));
    QeRecordsetPtr rs = cSQL->GetRecordset(QStringLiteral("Select * from qry_Stock_OverAll"));
    QVERIFY(rs && rs->IsOpen());
    int rows = 0;
    std::vector<QeField> fields;
    // Read calls the lambda once per row. The lambda steps the recordset in lockstep, so each row
    // is compared with the query row at the same position. The check that the recordset is not at
    // EOF catches Read giving more rows than the query.
    const bool read = QeStockOverAll::Read(*cSQL, [&](const QeRowReader &row) {
        QVERIFY(!rs->IsEOF());
        QCOMPARE(int(row.fields().size()), rs->FieldCount());
        for (int f = 0; f < rs->FieldCount(); ++f) {
            QCOMPARE(row.fields()[size_t(f)].name, rs->FieldName(f));
            QCOMPARE(row.value(f).metaType(), rs->Value(f).metaType());
            QCOMPARE(vb::CStr(row.value(f)), rs->Text(f));
            std::string text;
            // appendText must give the same text as CStr on the value and as the recordset.
            row.appendText(f, text);
            QCOMPARE(QString::fromStdString(text), rs->Text(f));
        }
        rs->MoveNext();
        ++rows;
    }, &fields);
    // Being at EOF after Read shows Read gave no fewer rows than the query.
    const bool atEnd = rs->IsEOF();
    const int expectedRows = rs->RecordCount();
    QVERIFY(read);
    QVERIFY(atEnd);
    QCOMPARE(rows, expectedRows);
    // The field list Read fills must match the query's field types one by one.
    QCOMPARE(int(fields.size()), rs->FieldCount());
    for (int f = 0; f < rs->FieldCount(); ++f)
        QCOMPARE(fields[size_t(f)].type, rs->FieldType(f));
}

void TestListingReport::registers_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("voucherType");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("numbers");

    // Kind 6 is the sales register and shows voucher type 7. The three SL/0001 entries are invoice
    // 20's three lines; cancelled SL/0002 and yesterday's SL/0005 are absent.
    QTest::newRow("sales") << 6 << 7 << "Sales Register Between "
                           << QStringList{"SL/0001", "SL/0001", "SL/0001", "SL/0003", "SL/0004"};
    QTest::newRow("purchase") << 7 << 6 << "Purchase Register Between " << QStringList{"PUR/0001"};
    QTest::newRow("sales return") << 8 << 9 << "Sales Rtn Register Between " << QStringList{"SRtn/0001"};
    QTest::newRow("purchase return") << 9 << 8 << "Purchase Rtn Register Between " << QStringList{"PRtn/0001"};
}

void TestListingReport::registers()
{
    QFETCH(int, kind);
    QFETCH(int, voucherType);
    QFETCH(QString, title);
    QFETCH(QStringList, numbers);
    frmRpt_Listing w;
    w.Connect_ListingRpt(kind);
    QCOMPARE(w.windowTitle(), QStringLiteral("Register"));
    // Both dates start at today, so the heading repeats today's date twice.
    QCOMPARE(w.txtDT1->date(), vb::Today().date());
    QCOMPARE(w.txtDT2->date(), vb::Today().date());
    QVERIFY(!w.txtDT1->isHidden());
    QVERIFY(!w.lbDT->isHidden());
    QVERIFY(w.cbo1->isHidden());
    QCOMPARE(w.lbHdr->text(), title + todayText() + QStringLiteral(" and ") + todayText());
    QCOMPARE(w.RegisterVoucherType(), voucherType);
    // Only live invoices of the register's own type, dated in the range.
    QCOMPARE(column(w.fg, QStringLiteral("VNo"), true), numbers);
    QVERIFY(m_boxes->calls.isEmpty());

    // An invoice cancelled after it was saved drops out at the next Refresh.
    const int first = int(vb::Val(w.fg->TextMatrix(1, 1)));
    QVERIFY(cSQL->ExecuteQuery(QStringLiteral("Update Vouchers Set CancelStatus=-1 Where VoucherID=") + QString::number(first)) >= 0);
    w.cmdRefresh->click();
    QVERIFY(!column(w.fg, QStringLiteral("VoucherID")).contains(QString::number(first)));
    // CancelStatus is set back to 0 so later tests see the seeded books.
    QVERIFY(cSQL->ExecuteQuery(QStringLiteral("Update Vouchers Set CancelStatus=0 Where VoucherID=") + QString::number(first)) >= 0);
    w.cmdRefresh->click();
    QCOMPARE(column(w.fg, QStringLiteral("VNo"), true), numbers);
}

void TestListingReport::registerColumns()
{
    frmRpt_Listing w;
    w.Connect_ListingRpt(6);
    const QeFlexGrid *g = w.fg;
    // 21 columns including SN; IGST is not among them.
    QCOMPARE(gridRow(g, 0), (QStringList{"SN", "VoucherID", "VNo", "Dated", "AccountName", "GSTNo", "PANNo", "ProductCode",
                                         "ProductName", "HSNCode", "Qty", "ProdUnit", "Rate/MRP", "Disc%", "Disc", "SGSTRate",
                                         "CGSTRate", "SGST", "CGST", "NetRate", "Amount"}));
    QVERIFY(!g->ColHidden(1));
    // Copper Wire is sold today on vouchers 20 and 23. indexOf takes the first, and the check
    // expects voucher 20, so the grid lists 20's line before 23's.
    const int row = column(g, QStringLiteral("ProductName")).indexOf(QStringLiteral("Copper Wire")) + 1;
    QVERIFY(row > 0);
    auto cell = [&](const char *key) { return g->TextDisplay(row, g->ColIndex(QString::fromLatin1(key))); };
    QCOMPARE(cell("VoucherID"), QStringLiteral("20"));
    // The date is shown with a trailing full stop.
    QCOMPARE(cell("Dated"), vb::Format(vb::Today(), QStringLiteral("dd-MMM-yyyy")) + QLatin1Char('.'));
    QCOMPARE(cell("AccountName"), QStringLiteral("Asha Traders"));
    QCOMPARE(cell("GSTNo"), QStringLiteral("27AAAPA1234A1Z5"));
    QCOMPARE(cell("PANNo"), QStringLiteral("AAAPA1234A"));
    QCOMPARE(cell("ProductCode"), QStringLiteral("CW"));
    QCOMPARE(cell("HSNCode"), QStringLiteral("7408"));
    // Quantities and amounts show two decimals.
    QCOMPARE(cell("Qty"), QStringLiteral("2.00"));
    // Unit 3 shows as Kg here.
    QCOMPARE(cell("ProdUnit"), QStringLiteral("Kg"));
    QCOMPARE(cell("Rate/MRP"), QStringLiteral("50.00"));
    QCOMPARE(cell("SGSTRate"), QStringLiteral("2.50"));
    QCOMPARE(cell("CGST"), QStringLiteral("2.50"));
    QCOMPARE(cell("Amount"), QStringLiteral("105.00"));
    // IGST is not among the register's columns.
    QCOMPARE(g->ColIndex(QStringLiteral("IGST")), -1);
}

void TestListingReport::registerRange()
{
    frmRpt_Listing w;
    w.Connect_ListingRpt(6);
    // Moving the first date back one day brings in invoice 24 (SL/0005), dated yesterday.
    w.txtDT1->setDate(vb::Today().date().addDays(-1));
    w.cmdRefresh->click();
    QCOMPARE(w.lbHdr->text(), QStringLiteral("Sales Register Between ") + basQeGlobal::FormatDate(vb::AddDays(vb::Today(), -1))
                                  + QStringLiteral(" and ") + todayText());
    QCOMPARE(column(w.fg, QStringLiteral("VNo"), true),
             (QStringList{"SL/0001", "SL/0001", "SL/0001", "SL/0003", "SL/0004", "SL/0005"}));
    // A first date after the second: the heading and the columns, no rows.
    w.txtDT1->setDate(vb::Today().date().addDays(1));
    // The second date stays today while the first is tomorrow, so no date falls in the range.
    w.cmdRefresh->click();
    QVERIFY(w.lbHdr->text().startsWith(QStringLiteral("Sales Register Between ")));
    QCOMPARE(w.fg->Rows(), 1);
    // The 21 header columns are still built even with no rows.
    QCOMPARE(w.fg->Cols(), 21);
    QVERIFY(m_boxes->calls.isEmpty());
}

void TestListingReport::cashBookAndUnknownKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("dates");
    QTest::addColumn<bool>("company");
    // Kind 11 shows dates and the cash-account choice but builds no grid. Kind 3 has no case of
    // its own, so it gets the generic caption and no controls.
    QTest::newRow("cash book") << 11 << "Cash Book" << true << true;
    QTest::newRow("unknown kind") << 3 << "Listing Report" << false << false;
}

void TestListingReport::cashBookAndUnknownKinds()
{
    QFETCH(int, kind);
    QFETCH(QString, caption);
    QFETCH(bool, dates);
    QFETCH(bool, company);
    frmRpt_Listing w;
    w.Connect_ListingRpt(kind);
    QCOMPARE(w.windowTitle(), caption);
    QCOMPARE(!w.txtDT1->isHidden(), dates);
    QCOMPARE(!w.txtDT2->isHidden(), dates);
    QCOMPARE(!w.lbDT->isHidden(), dates);
    QCOMPARE(!w.cbo1->isHidden(), company);
    QCOMPARE(!w.lb1->isHidden(), company);
    if (company) {
        // The active cash accounts, by name, the first chosen.
        QStringList items;
        for (int i = 0; i < w.cbo1->count(); ++i)
            items << w.cbo1->itemText(i);
        // The disabled Old Cash account is not offered.
        QCOMPARE(items, (QStringList{"Cash", "Petty Cash"}));
        QCOMPARE(w.cbo1->currentIndex(), 0);
        QCOMPARE(w.lb1->text(), QStringLiteral("Company"));
    }
    // Nothing is built, however often Refresh is pressed.
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(w.fg->Rows(), 1);
        QCOMPARE(w.fg->Cols(), 1);
        // The heading stays a single space because nothing is built.
        QCOMPARE(w.lbHdr->text(), QStringLiteral(" "));
        w.cmdRefresh->click();
    }
    QVERIFY(m_boxes->calls.isEmpty());
}

void TestListingReport::doubleClick()
{
    QList<QPair<int, int>> opened;
    // The probe records each (voucher id, voucher type) that the double-click would open, in place
    // of the print window.
    frmRpt_Listing::SetInvoicePrintProbe([&](int id, int type) { opened.append({id, type}); });

    // A purchase register line with voucher id 12 opens the print window of purchase 12.
    {
        frmRpt_Listing w;
        // Kind 7 is the purchase register, whose only row is voucher 12 of type 6.
        w.Connect_ListingRpt(7);
        w.fg->setRow(1);
        m_boxes->clear();
        emit w.fg->DblClick();
        QCOMPARE(opened, (QList<QPair<int, int>>{{12, 6}}));
        // Without a current row: the message and nothing else.
        w.fg->setRow(0);
        m_boxes->clear();
        emit w.fg->DblClick();
        QCOMPARE(m_boxes->prompts(), QStringList{QStringLiteral("Please Select Row In List.")});
        QCOMPARE(opened.size(), 1);
    }
    // The stock listing opens nothing.
    {
        frmRpt_Listing w;
        // A double-click on the stock listing records nothing, as the unchanged count of 1 shows.
        w.Connect_ListingRpt(1);
        w.fg->setRow(1);
        m_boxes->clear();
        emit w.fg->DblClick();
        QCOMPARE(opened.size(), 1);
    }
}

void TestListingReport::filterPrintExport()
{
    frmRpt_Listing w;
    w.Connect_ListingRpt(6);
    QeFlexGrid *g = w.fg;
    // Filter on the product column: the rows without the text are hidden, the rest numbered.
    g->setRow(1);
    // The filter works on the grid's current column, and the prompt names that column's key.
    g->setCol(g->ColIndex(QStringLiteral("ProductName")));
    // Lower-case "copper" still matches "Copper Wire". Both of today's Copper Wire lines (vouchers
    // 20 and 23) stay, so two rows are shown.
    m_boxes->queueText(QStringLiteral("copper"));
    w.cmdFilter->click();
    QCOMPARE(m_boxes->calls.last().prompt, QStringLiteral("Filter ProductName  Entry. "));
    int shown = 0;
    for (int r = 1; r < g->Rows(); ++r) {
        if (g->RowHidden(r))
            continue;
        ++shown;
        QCOMPARE(g->TextMatrix(r, g->ColIndex(QStringLiteral("ProductName"))), QStringLiteral("Copper Wire"));
        // The SN column is renumbered over the visible rows only, giving 1, 2.
        QCOMPARE(g->TextMatrix(r, 0), QString::number(shown));
    }
    QCOMPARE(shown, 2);

    QString heading;
    int orientation = -1;
    // The opener captures the print call's heading and orientation instead of printing.
    const GridPrintOpener printOpener([&](QeFlexGrid *, const QString &h, int o, int, int) {
        heading = h;
        orientation = o;
    });
    w.cmdPrint->click();
    // The printed heading is the on-screen heading followed by CRLF.
    QCOMPARE(heading, w.lbHdr->text() + QStringLiteral("\r\n"));
    QCOMPARE(orientation, 0);

    frmRpt_Listing stock;
    stock.Connect_ListingRpt(1);
    stock.cmdPrint->click();
    // The stock listing prints its title as the heading.
    QCOMPARE(heading, QStringLiteral("Stock\r\n"));

    QTemporaryDir dir;
    // The dialog driver picks a name without an extension. The exported file appears as
    // register.xlsx, so the export adds the extension. The temporary directory is removed when the
    // test ends.
    QeCDlg::SetFileDialogDriver([&](QFileDialog &dlg) {
        dlg.selectFile(dir.filePath(QStringLiteral("register")));
        return true;
    });
    m_boxes->clear();
    w.cmdExport->click();
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("register.xlsx"))).size() > 0);
    QVERIFY(m_boxes->calls.isEmpty());
}

void TestListingReport::b2bSummary()
{
    frmRpt_Listing w;
    // Kind 21 is the B2B tax summary. It shares the register caption and date controls.
    w.Connect_ListingRpt(21);
    QCOMPARE(w.windowTitle(), QStringLiteral("Register"));
    QVERIFY(!w.txtDT1->isHidden());
    QCOMPARE(w.lbHdr->text(), QStringLiteral(" "));      // the summary leaves the heading alone
    const QeFlexGrid *g = w.fg;
    // Two fixed rows hold the two-level header: the labels in row 0 span the columns whose
    // second-level labels are in row 1.
    QCOMPARE(g->FixedRows(), 2);
    QCOMPARE(g->Cols(), 12);
    QCOMPARE(gridRow(g, 0), (QStringList{"", "GSTIN/UIN", "InDtl", "", "", "Rate", "Taxable Value", "Amt", "", "", "", "Place Of Supply"}));
    QCOMPARE(gridRow(g, 1), (QStringList{"", "", "No", "Date", "Value", "", "", "Total Tax", "CGST", "SGST", "Cess", ""}));

    // Two rates on SL/0001 give two rows; the zero-rated line, the party without a GSTIN, the
    // cancelled sale and the other kinds of invoice give none. SL/0001 is today's invoice, not
    // last year's of the same number (its own date and its party's state).
    QStringList rows;
    for (int r = 2; r < g->Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < 12; ++c)
            cells << g->TextMatrix(r, c);
        rows << cells.join(QLatin1Char('|'));
        // Every data row carries -1 as its row data.
        QCOMPARE(g->RowData(r).toString(), QStringLiteral("-1"));
    }
    // Rows are compared as joined, sorted strings, so their order in the grid does not matter.
    std::sort(rows.begin(), rows.end());
    const QString today = todayText();
    QCOMPARE(rows, (QStringList{
                       "|27AAAPA1234A1Z5|SL/0001|" + today + "|105|5|100|5|2.5|2.5|0|Maharashtra",
                       "|27AAAPA1234A1Z5|SL/0001|" + today + "|1180|18|1000|180|90|90|0|Maharashtra",
                       // The consignee's state is the place of supply.
                       "|27AAAPA1234A1Z5|SL/0004|" + today + "|236|18|200|36|0|0|0|Gujarat",
                   }));
    // Refresh builds it again.
    w.cmdRefresh->click();
    // After Refresh there are 2 header rows plus the 3 data rows again, so Refresh rebuilds the
    // grid rather than adding to it.
    QCOMPARE(g->Rows(), 5);
    QVERIFY(m_boxes->calls.isEmpty());
}

void TestListingReport::b2bWithoutQuery()
{
    // The query runs on the B2B period only: an empty period gives the two header rows.
    frmRpt_Listing w;
    w.Connect_ListingRpt(21);
    w.txtDT1->setDate(QDate(2001, 1, 1));
    w.txtDT2->setDate(QDate(2001, 1, 31));
    w.cmdRefresh->click();
    QCOMPARE(w.fg->Rows(), 2);
    QCOMPARE(w.fg->TextMatrix(0, 1), QStringLiteral("GSTIN/UIN"));
    // B2BSummarySQL writes both ends of the period as dates at midnight in the between clause.
    QVERIFY(frmRpt_Listing::B2BSummarySQL(vb::MakeDate(2024, 6, 1), vb::MakeDate(2024, 6, 30))
                .contains(QStringLiteral("between '2024-06-01 00:00:00' and '2024-06-30 00:00:00'")));
}

void TestListingReport::salesSummary()
{
    frmRpt_Listing w;
    // The summary reads the company from cbo1's current item and only the first date, so both are
    // set here by hand.
    w.cbo1->addItem(QStringLiteral("Company"), 1);
    w.cbo1->setCurrentIndex(0);
    w.txtDT1->setDate(QDate(2024, 6, 10));
    w.txtDT2->setDate(QDate(2001, 1, 1));      // not read
    // Sale 30 has PayModeID 1 and is a cash sale. Sale 31 has PayModeID 2 and is a credit sale.
    // Sale 32 also has PayModeID 2 but isFinance -1, and is shown as a finance sale. Sale 33 is
    // cancelled and left out.
    w.ShowSalesSummary();
    const QeFlexGrid *g = w.fg;
    QCOMPARE(gridRow(g, 0), (QStringList{"Type Of Sales", "Customer Name", "Sales Amount", "Rcpt/DP Amount", "Cash/Chq", "Sales Vou No"}));
    QCOMPARE(g->FixedCols(), 0);
    // The cash sale's party is its CashPartyName. Its receipts are the 500 and 300 debits of its
    // Trans rows, one row each, together 800. The grand total is 800 + 1180 + 2000 = 3980 in sales
    // and 800 in receipts.
    const QList<QStringList> expected = {
        {"CashSale", "", "", "", "", ""},
        {"", "Walk-in Ramesh", "800", "500", "Cash", "SL/0010"},
        {"", "", "", "300", "HDFC Bank", ""},
        {"", "Total", "800", "800", "", ""},
        {"CreditSale", "", "", "", "", ""},
        {"", "Asha Traders", "1180", "", "", "SL/0011"},
        {"", "Total", "1180", "0", "", ""},
        {"FinanceSale", "", "", "", "", ""},
        {"Fincorp Ltd", "Asha Traders", "2000", "", "", "SL/0012"},
        {"", "Total", "2000", "0", "", ""},
        {"", "Grand Total", "3980", "800", "", ""},
    };
    QCOMPARE(g->Rows(), int(expected.size()) + 1);
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(gridRow(g, i + 1), expected[i]);
    // A sale row holds its voucher id. Extra receipt rows and total rows hold -1. Group heading
    // rows hold nothing.
    const QStringList rowData = {"", "30", "-1", "-1", "", "31", "-1", "", "32", "-1", "-1"};
    for (int i = 0; i < rowData.size(); ++i)
        QCOMPARE(g->RowData(i + 1).toString(), rowData[i]);
    // Subtotal and grand-total rows: light grey, bold, 11 points.
    for (int r : {4, 7, 10, 11}) {
        QCOMPARE(g->Cell(QeFlexGrid::flexcpBackColor, r, 0).toUInt(), 0xF0F0F0u);
        QVERIFY(g->Cell(QeFlexGrid::flexcpFontBold, r, 5).toBool());
        QCOMPARE(g->Cell(QeFlexGrid::flexcpFontSize, r, 1).toDouble(), 11.0);
    }
    // The finance company: small, italic, right-aligned.
    QCOMPARE(g->Cell(QeFlexGrid::flexcpFontSize, 9, 0).toDouble(), 8.0);
    QVERIFY(g->Cell(QeFlexGrid::flexcpFontItalic, 9, 0).toBool());
    QCOMPARE(g->Cell(QeFlexGrid::flexcpAlignment, 9, 0).toInt(), int(QeFlexGrid::flexAlignRightCenter));

    // In developer mode the sale's id follows the party name.
    IsDevMode = true;
    w.ShowSalesSummary();
    QCOMPARE(g->TextMatrix(2, 1), QStringLiteral("Walk-in Ramesh - 30"));
}

void TestListingReport::salesSummaryEmptyDay()
{
    frmRpt_Listing w;
    w.cbo1->addItem(QStringLiteral("Company"), 1);
    w.cbo1->setCurrentIndex(0);
    // No sale is dated 11 June, so only the header row is built.
    w.txtDT1->setDate(QDate(2024, 6, 11));
    w.ShowSalesSummary();
    QCOMPARE(w.fg->Rows(), 1);
    QCOMPARE(w.fg->TextMatrix(0, 0), QStringLiteral("Type Of Sales"));
    // No company chosen: no sales either.
    w.cbo1->setCurrentIndex(-1);
    w.txtDT1->setDate(QDate(2024, 6, 10));
    w.ShowSalesSummary();
    QCOMPARE(w.fg->Rows(), 1);
    QVERIFY(m_boxes->calls.isEmpty());
}

void TestListingReport::openers_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::newRow("opener, stock") << "opener" << 1 << "Stock";
    QTest::newRow("opener, cash book") << "opener" << 11 << "Cash Book";
    QTest::newRow("menu Stock") << "menu" << 1 << "Stock";
    QTest::newRow("toolbar stk") << "stk" << 1 << "Stock";
    QTest::newRow("reg_sales") << "reg_sales" << 6 << "Register";
    QTest::newRow("reg_pur") << "reg_pur" << 7 << "Register";
    QTest::newRow("reg_salesrtn") << "reg_salesrtn" << 8 << "Register";
    QTest::newRow("reg_purrtn") << "reg_purrtn" << 9 << "Register";
}

void TestListingReport::openers()
{
    QFETCH(QString, way);
    QFETCH(int, kind);
    QFETCH(QString, caption);
    int seenKind = 0;
    QString seenCaption;
    bool modal = false;
    int rows = 0;
    // The driver runs in place of the modal loop. It records what the window shows, then closes it
    // through its Close button.
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *w = qobject_cast<frmRpt_Listing *>(d);
        QVERIFY(w);
        modal = w->isModal();
        seenKind = w->ReportKind();
        seenCaption = w->windowTitle();
        rows = w->fg->Rows();
        w->cmdClose->click();
    });
    if (way == QLatin1String("opener")) {
        // Direct opening by kind.
        ThisApp::OpenListingReport(kind);
    } else {
        // The main window is built only for the menu and toolbar routes: the Reports menu's Stock
        // item, the "stk" button, and the register items of the button menu.
        QeMainMDI main;
        if (way == QLatin1String("menu"))
            main.menuAction(QStringLiteral("Reports"), QStringLiteral("Stock"))->trigger();
        else if (way == QLatin1String("stk"))
            main.TBar_ButtonClick(way);
        else
            main.TBar_ButtonMenuClick(way);
    }
    // Zero drivers left shows the window did reach the modal step.
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    QVERIFY(modal);
    QCOMPARE(seenKind, kind);
    QCOMPARE(seenCaption, caption);
    // The cash book builds no rows, so only the other kinds must show data rows by the time they
    // are shown.
    QVERIFY(kind == 11 || rows > 1);          // built before it showed
    // Every opening makes a new window, gone once closed.
    for (QWidget *t : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<frmRpt_Listing *>(t));
}

QTEST_MAIN(TestListingReport)
#include "tst_listingreport.moc"
