// The VAT/CST register: the sales and purchase layouts, the invoices of the range and company
// with the walk-in name and bill number rules, the VAT split and the round-off, grand totals,
// the company check, and print, export and close. The invoice tables keep no VAT, CST or
// charges: the register reads them as 0, CashPartyName as the walk-in name and VoucherNoString
// as the bill number text.
#include "core/QeCDlg.h"
#include "core/QeGlobals.h"
#include "core/clsQeSQLServer.h"
#include "lists/basQeFlexGrid.h"
#include "platform/MsgBox.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "reports/frmRpt_VATCST.h"

#include "SheetReaders.h"
#include "TestSupport.h"

#include <QDateEdit>
#include <QFileDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QtTest>

#include <memory>

// Registers Invoice and VATSplit with Qt's meta-type system, which QTest::addColumn and QFETCH
// need before salesRow_data can carry a VATSplit in its rows.
Q_DECLARE_METATYPE(frmRpt_VATCST::Invoice)
Q_DECLARE_METATYPE(frmRpt_VATCST::VATSplit)

namespace {

// Runs again for every test in init, on a new database. Account 400 is under group 27 and 401
// under group 26. Voucher types: 7 is a sale, 9 a sales return, 6 a purchase and 8 a purchase
// return. Voucher 5 is dated 20 May, so the April range leaves it out. The two VoucherDetails rows
// carry IGST, but the register still shows zero VAT for them.
const char *const SeedSql[] = {
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, CreatedByID) Values (400, 'Asha Traders', 27, 27, 1)",
    "Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, CreatedByID) Values (401, 'Chirag Supplies', 26, 26, 1)",
    // Sales: a cash sale with a walk-in name, a credit sale with a stored walk-in name and no
    // number text, a cash sale without a name, a cancelled one and one after the range.
    "Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, InvAccID, PayModeID, CashPartyName, TotalAmount, NetAmount, CreatedByID) "
    "Values (1, 7, 1, 'SL/1', '2017-04-05 00:00:00', 1, 2, 1, 'Ramesh Walk-in', 1000, 1180, 1)",
    "Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, InvAccID, PayModeID, CashPartyName, TotalAmount, NetAmount, CreatedByID) "
    "Values (2, 7, 2, '', '2017-04-06 00:00:00', 400, 2, 2, 'Stored Name', 500, 590, 1)",
    "Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, InvAccID, PayModeID, CashPartyName, TotalAmount, NetAmount, CreatedByID) "
    "Values (3, 7, 3, 'SL/3', '2017-04-30 00:00:00', 1, 2, 1, '', 200, 200, 1)",
    "Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, InvAccID, PayModeID, CancelStatus, TotalAmount, NetAmount, CreatedByID) "
    "Values (4, 7, 4, 'SL/4', '2017-04-07 00:00:00', 400, 2, 2, -1, 900, 900, 1)",
    "Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, InvAccID, PayModeID, TotalAmount, NetAmount, CreatedByID) "
    "Values (5, 7, 5, 'SL/5', '2017-05-20 00:00:00', 400, 2, 2, 800, 800, 1)",
    "Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, InvAccID, PayModeID, TotalAmount, NetAmount, CreatedByID) "
    "Values (6, 9, 1, 'SRtn/1', '2017-04-10 00:00:00', 400, 4, 2, 100, 118, 1)",
    // Purchases: with and without a supplier's bill number, and a purchase return.
    "Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, InvAccID, PayModeID, PInvNo, PInvDate, TotalAmount, NetAmount, CreatedByID) "
    "Values (7, 6, 1, 'PUR/1', '2017-04-08 00:00:00', 401, 3, 2, 'INV-77', '2017-04-01 00:00:00', 3000, 3540, 1)",
    "Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, InvAccID, PayModeID, PInvNo, TotalAmount, NetAmount, CreatedByID) "
    "Values (8, 6, 2, 'PUR/2', '2017-04-09 00:00:00', 401, 3, 2, '   ', 400, 400, 1)",
    "Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, AccountID, InvAccID, PayModeID, TotalAmount, NetAmount, CreatedByID) "
    "Values (9, 8, 1, 'PRtn/1', '2017-04-12 00:00:00', 401, 5, 2, 50, 59, 1)",
    "Insert Into VoucherDetails (VoucherID, ProductID, Amount, TaxableAmount, IGST, IGSTRate) Values (1, 1, 1180, 1000, 180, 18)",
    "Insert Into VoucherDetails (VoucherID, ProductID, Amount, TaxableAmount, IGST, IGSTRate) Values (7, 1, 3540, 3000, 540, 18)",
};

// Builds an invoice in memory without the database: voucher id 1, account "Asha Traders", dated 5
// April 2017. That date is why the row tests expect "05/04/2017.". Fields that are not set keep
// their defaults, so freight, CST and the supplier fields start empty.
frmRpt_VATCST::Invoice invoice(const QString &walkIn, int payMode, const QString &noStr, int no)
{
    frmRpt_VATCST::Invoice inv;
    inv.voucherId = 1;
    inv.payModeId = payMode;
    inv.walkInName = walkIn;
    inv.accountName = QStringLiteral("Asha Traders");
    inv.voucherNo = no;
    inv.voucherNoStr = noStr;
    inv.voucherDate = vb::MakeDate(2017, 4, 5);
    return inv;
}

// Builds the split from decimal text through Currency::fromText, so data rows can give exact paise
// such as "100.4" or "5.02" without a floating-point step.
frmRpt_VATCST::VATSplit split(const char *ass5, const char *vat5, const char *ass14, const char *vat14)
{
    frmRpt_VATCST::VATSplit s;
    s.ass5 = Currency::fromText(QString::fromLatin1(ass5));
    s.vat5 = Currency::fromText(QString::fromLatin1(vat5));
    s.ass14 = Currency::fromText(QString::fromLatin1(ass14));
    s.vat14 = Currency::fromText(QString::fromLatin1(vat14));
    return s;
}

} // namespace

// Has two groups of tests. Some drive the whole window against a seeded database. The others call
// the static helpers and the row writers directly on hand-built invoices.
class TestVatCstRegister : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadState();
    void salesRegister();
    void purchaseRegister();
    void returnsAndEmptyRange();
    void companyCheck();

    void splitVAT();
    void partyName_data();
    void partyName();
    void salesRow_data();
    void salesRow();
    void purchaseRow_data();
    void purchaseRow();

    void printExportClose();

private:
    // Sets the range to 1 to 30 April 2017. That covers vouchers 1 to 4 and 6 to 9 but not voucher
    // 5. Callers still have to load the grid, through Refresh, an option click or RefreshReport.
    std::unique_ptr<frmRpt_VATCST> openApril();

    std::unique_ptr<TestDatabase> m_db;
    // Records each message box the window raises; tests compare its calls or prompts, so an
    // unexpected message fails them.
    std::unique_ptr<ScriptedBoxes> m_boxes;
};

void TestVatCstRegister::initTestCase() { isolateSettings(); }

// Builds a new database for each test, so rows and company changes from one test cannot reach the
// next. A failed insert stops init and reports the server's last error.
void TestVatCstRegister::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    for (const char *sql : SeedSql)
        QVERIFY2(cSQL->ExecuteQuery(QString::fromLatin1(sql)) >= 0, qPrintable(cSQL->LastError()));
    m_boxes = std::make_unique<ScriptedBoxes>();
}

// Clears the save-dialog driver that printExportClose installs, so a later dialog is not answered
// by a stale lambda that points at a temporary directory already gone.
void TestVatCstRegister::cleanup()
{
    QeCDlg::SetFileDialogDriver({});
    m_boxes.reset();
}

std::unique_ptr<frmRpt_VATCST> TestVatCstRegister::openApril()
{
    auto w = std::make_unique<frmRpt_VATCST>();
    w->txtDT1->setDate(QDate(2017, 4, 1));
    w->txtDt2->setDate(QDate(2017, 4, 30));
    return w;
}

// Checks the state of a window before any refresh: a thirty-day range ending today, a 1×1 grid,
// Sales chosen and company 1.
void TestVatCstRegister::loadState()
{
    frmRpt_VATCST w;
    QCOMPARE(w.windowTitle(), QStringLiteral("VAT CST"));
    QCOMPARE(w.txtDT1->date(), vb::Today().date().addDays(-30));
    QCOMPARE(w.txtDt2->date(), vb::Today().date());
    QCOMPARE(w.txtDT1->displayFormat(), QStringLiteral("dd/MMM/yyyy"));
    QCOMPARE(w.fg->Rows(), 1);
    QCOMPARE(w.fg->Cols(), 1);
    QVERIFY(w.Option1[0]->isChecked());
    QCOMPARE(w.Frame1[1]->title(), QStringLiteral("Date Range"));
    QCOMPARE(w.Frame1[2]->title(), QStringLiteral("Voucher Type"));
    QCOMPARE((QStringList{w.Option1[0]->text(), w.Option1[1]->text(), w.Option1[2]->text(), w.Option1[3]->text()}),
             (QStringList{"Sales", "Purchase", "Sales Rtn", "Pur Rtn"}));
    QCOMPARE((QStringList{w.cmdDo[0]->text(), w.cmdDo[1]->text(), w.cmdDo[2]->text(), w.cmdDo[3]->text()}),
             (QStringList{"&Close", "&Print", "&Refresh", "&Export"}));
    QCOMPARE(w.CompanyID(), 1);
}

// The Refresh button is cmdDo[2]. The grid holds the header, sales 1 to 3, and a totals row.
// Voucher 4 is cancelled and voucher 5 falls outside the range, so both are left out. SrNo and Tin
// stay blank, and the VAT cells are empty while the assessable cells show "0".
void TestVatCstRegister::salesRegister()
{
    auto w = openApril();
    w->cmdDo[2]->click();
    QeFlexGrid *g = w->fg;
    QCOMPARE(gridRow(g, 0), (QStringList{"SrNo", "PartyName", "Tin No", "Bill No", "Inv Date", "AssValue(5)", "AssValue(14)",
                                         "VAT5%", "VAT14%", "CST", "Freight", "RoundOff ", "Total"}));
    // Three live sales of the range and company, then the grand totals row.
    QCOMPARE(g->Rows(), 5);
    // The cash sale lists its walk-in name; the credit sale its account, not the stored name,
    // and its number for the empty number text; a cash sale without a name its account.
    QCOMPARE(gridRow(g, 1), (QStringList{"", "Ramesh Walk-in", "", "SL/1", "05/04/2017.", "0", "0", "", "", "", "", "", "0"}));
    // Voucher 2 is pay mode 2 and its VoucherNoString is '', so the row shows its account and its
    // VoucherNo of 2.
    QCOMPARE(gridRow(g, 2), (QStringList{"", "Asha Traders", "", "2", "06/04/2017.", "0", "0", "", "", "", "", "", "0"}));
    // Voucher 3 has an empty walk-in name, so the row falls back to the name of account 1, which
    // shows as "Cash".
    QCOMPARE(gridRow(g, 3), (QStringList{"", "Cash", "", "SL/3", "30/04/2017.", "0", "0", "", "", "", "", "", "0"}));
    // The last row is a subtotal row, in grey (0xDFDFDF) with a bold font. With no VAT stored,
    // every total reads 0.
    QVERIFY(g->IsSubtotal(4));
    QCOMPARE(g->Cell(QeFlexGrid::flexcpBackColor, 4, 5).toUInt(), 0xDFDFDFu);
    QVERIFY(g->Cell(QeFlexGrid::flexcpFontBold, 4, 12).toBool());
    for (int c : {5, 7, 8, 9, 10, 11, 12})
        QCOMPARE(g->ColFormat(c), QStringLiteral("#.00"));
    // Only AssValue(14) gets no two-decimal format.
    QCOMPARE(g->ColFormat(6), QString());
    for (int c : {0, 1, 2, 3, 4})
        QCOMPARE(g->ColAlignment(c), int(QeFlexGrid::flexAlignLeftCenter));
    QCOMPARE(g->Redraw(), int(QeFlexGrid::flexRDBuffered));
    QVERIFY(m_boxes->calls.isEmpty());
}

// Clicking Purchase reloads the grid with the sixteen-column layout: the header, purchases 7 and
// 8, and totals. Purchase return 9 is left out.
void TestVatCstRegister::purchaseRegister()
{
    auto w = openApril();
    w->Option1[1]->click();
    QeFlexGrid *g = w->fg;
    QCOMPARE(gridRow(g, 0), (QStringList{"SrNo", "PartyName", "Tin No", "SuppInvNo", "SuppInvDt", "Bill No", "Inv Date", "AssCST", "AssVAT5",
                                         "AssVAT14", "CST", "VAT5", "VAT14", "Freight", "RoundOff ", "Total"}));
    QCOMPARE(g->ColKey(3), QStringLiteral("SuppInvNo"));
    QCOMPARE(g->Rows(), 4);
    // The supplier's bill number and date come from PInvNo and PInvDate. The assessable VAT cells,
    // freight, round-off and total show "0", while the CST and VAT cells are blank.
    QCOMPARE(gridRow(g, 1), (QStringList{"", "Chirag Supplies", "", "INV-77", "01/04/2017.", "PUR/1", "08/04/2017.", "", "0", "0", "",
                                         "", "", "0", "0", "0"}));
    // A blank supplier's bill number leaves both supplier columns empty.
    QCOMPARE(gridRow(g, 2).mid(3, 4), (QStringList{"", "", "PUR/2", "09/04/2017."}));
    QVERIFY(g->IsSubtotal(3));
    for (int c : {7, 10, 13, 14, 15})
        QCOMPARE(g->ColFormat(c), QStringLiteral("#.00"));
    // The supplier bill-number column is the one column aligned left-top.
    QCOMPARE(g->ColAlignment(3), int(QeFlexGrid::flexAlignLeftTop));
    for (int c : {0, 1, 2, 5, 6})
        QCOMPARE(g->ColAlignment(c), int(QeFlexGrid::flexAlignLeftCenter));
}

// The return options reuse the layouts: Sales Rtn keeps the 13 sales columns, with the bill number
// in column 3. Pur Rtn keeps the 16 purchase columns, with the bill number in column 5.
void TestVatCstRegister::returnsAndEmptyRange()
{
    auto w = openApril();
    w->Option1[2]->click();
    QCOMPARE(w->fg->Rows(), 3);
    QCOMPARE(w->fg->TextMatrix(1, 3), QStringLiteral("SRtn/1"));
    QCOMPARE(w->fg->Cols(), 13);
    w->Option1[3]->click();
    QCOMPARE(w->fg->Rows(), 3);
    QCOMPARE(w->fg->TextMatrix(1, 5), QStringLiteral("PRtn/1"));
    QCOMPARE(w->fg->Cols(), 16);
    // A range without invoices of the kind: the header row alone, no grand totals.
    w->txtDT1->setDate(QDate(2018, 1, 1));
    w->txtDt2->setDate(QDate(2018, 1, 31));
    w->Option1[0]->click();
    QCOMPARE(w->fg->Rows(), 1);
    QCOMPARE(w->fg->TextMatrix(0, 5), QStringLiteral("AssValue(5)"));
    // The last day counts until 23:59.
    w->txtDT1->setDate(QDate(2017, 4, 30));
    w->txtDt2->setDate(QDate(2017, 4, 30));
    w->RefreshReport();
    QCOMPARE(w->fg->Rows(), 3);
    QCOMPARE(w->fg->TextMatrix(1, 3), QStringLiteral("SL/3"));
}

// The April sales rows come from company 1. Company 2 gets only the header.
void TestVatCstRegister::companyCheck()
{
    auto w = openApril();
    w->RefreshReport();
    QCOMPARE(w->fg->Rows(), 5);
    // Another company's invoices are not listed.
    w->setCompanyID(2);
    w->RefreshReport();
    QCOMPARE(w->fg->Rows(), 1);
    // No company: told so, and the grid keeps what it showed.
    w->setCompanyID(1);
    w->RefreshReport();
    w->setCompanyID(0);
    w->Option1[1]->click();
    QCOMPARE(m_boxes->prompts(), QStringList{QStringLiteral("Select Company")});
    QCOMPARE(w->fg->Rows(), 5);
    QCOMPARE(w->fg->TextMatrix(0, 3), QStringLiteral("Bill No"));
}

// Each line is given as rate, amount and VAT, and the assessable value is the amount less the VAT.
// At 5 %: 1050 − 50 = 1000 and 210.5 − 10.25 = 200.25, giving an assessable value of 1200.25 and
// VAT of 60.25. At 14 %: 114 − 14 = 100. The 12 % and 0 % lines count in neither rate.
void TestVatCstRegister::splitVAT()
{
    using L = frmRpt_VATCST::VATLine;
    const std::vector<L> lines = {
        {Currency(5), Currency(1050), Currency(50)},
        {Currency(14), Currency(114), Currency(14)},
        {Currency(12), Currency(100), Currency(12)},
        {Currency(5), Currency::fromText(QStringLiteral("210.5")), Currency::fromText(QStringLiteral("10.25"))},
        {Currency(0), Currency(300), Currency(0)},
    };
    const frmRpt_VATCST::VATSplit s = frmRpt_VATCST::SplitVAT(lines);
    QCOMPARE(s.vat5.toPlainText(), QStringLiteral("60.25"));
    QCOMPARE(s.ass5.toPlainText(), QStringLiteral("1200.25"));
    QCOMPARE(s.vat14.toPlainText(), QStringLiteral("14"));
    QCOMPARE(s.ass14.toPlainText(), QStringLiteral("100"));
    const frmRpt_VATCST::VATSplit none = frmRpt_VATCST::SplitVAT({});
    QVERIFY(none.vat5.isZero() && none.ass5.isZero() && none.vat14.isZero() && none.ass14.isZero());
}

// Pay mode 1 shows the walk-in name, but a name of spaces alone counts as blank and falls back to
// the account. Pay mode 2 ignores any stored walk-in name.
void TestVatCstRegister::partyName_data()
{
    QTest::addColumn<int>("payMode");
    QTest::addColumn<QString>("walkIn");
    QTest::addColumn<QString>("expected");
    QTest::newRow("cash with name") << 1 << "Ramesh" << "Ramesh";
    QTest::newRow("cash, blank name") << 1 << "   " << "Asha Traders";
    QTest::newRow("credit with stored name") << 2 << "Stored" << "Asha Traders";
}

void TestVatCstRegister::partyName()
{
    QFETCH(int, payMode);
    QFETCH(QString, walkIn);
    QFETCH(QString, expected);
    QCOMPARE(frmRpt_VATCST::PartyName(invoice(walkIn, payMode, QString(), 1)), expected);
    // The bill number uses the number text when there is one, and otherwise the voucher number.
    QCOMPARE(frmRpt_VATCST::BillNo(invoice(walkIn, payMode, QString(), 17)), QStringLiteral("17"));
    QCOMPARE(frmRpt_VATCST::BillNo(invoice(walkIn, payMode, QStringLiteral("SL/17"), 17)), QStringLiteral("SL/17"));
}

// Total is the sum of both assessable values, both VATs and freight, rounded half to even;
// round-off is the total less that sum. For example, 1000 + 50 + 184.5 = 1234.5, which rounds to
// 1234 with −0.5, and 1235.5 rounds to 1236 with +0.5. CST is always blank, and a zero VAT,
// freight or round-off is blank too.
void TestVatCstRegister::salesRow_data()
{
    QTest::addColumn<frmRpt_VATCST::VATSplit>("vat");
    QTest::addColumn<QString>("freight");
    QTest::addColumn<QStringList>("cells");   // columns 5 to 12
    QTest::newRow("5% only") << split("1000", "50", "0", "0") << "0" << QStringList{"1000", "0", "50", "", "", "", "", "1050"};
    QTest::newRow("14% only") << split("0", "0", "100", "14") << "0" << QStringList{"0", "100", "", "14", "", "", "", "114"};
    QTest::newRow("round down to even") << split("1000", "50", "0", "0") << "184.5"
                                        << QStringList{"1000", "0", "50", "", "", "184.5", "-0.5", "1234"};
    QTest::newRow("round up to even") << split("1000", "50", "0", "0") << "185.5"
                                      << QStringList{"1000", "0", "50", "", "", "185.5", "0.5", "1236"};
    // 100.4 + 5.02 + 200 + 28 = 333.42, which rounds to 333, so the round-off is −0.42.
    QTest::newRow("both rates, cents") << split("100.4", "5.02", "200", "28") << "0"
                                       << QStringList{"100.4", "200", "5.02", "28", "", "", "-0.42", "333"};
}

void TestVatCstRegister::salesRow()
{
    QFETCH(frmRpt_VATCST::VATSplit, vat);
    QFETCH(QString, freight);
    QFETCH(QStringList, cells);
    frmRpt_VATCST w;
    w.SetSalesLayout();
    // Adds a data row under the header of the sales layout set above; the index it returns is the
    // row WriteSalesRow fills.
    const int r = basQeFlexGrid::AddGridRow(w.fg, false, false, -1);
    frmRpt_VATCST::Invoice inv = invoice(QStringLiteral("Ramesh"), 1, QStringLiteral("SL/9"), 9);
    inv.freight = Currency::fromText(freight);
    w.WriteSalesRow(r, inv, vat);
    QCOMPARE(gridRow(w.fg, r).mid(5), cells);
    QCOMPARE(gridRow(w.fg, r).mid(0, 5), (QStringList{"", "Ramesh", "", "SL/9", "05/04/2017."}));
}

// With CST, the total of 5000 goes to AssCST and the total is 5000 + 100 = 5100. Without CST, the
// split gives AssVAT5 1000 and VAT5 50. Unlike the sales row, freight and round-off show "0"
// rather than blank, and an empty supplier bill number also blanks its date.
void TestVatCstRegister::purchaseRow_data()
{
    QTest::addColumn<QString>("cst");
    QTest::addColumn<QString>("pInvNo");
    QTest::addColumn<QString>("freight");
    QTest::addColumn<QStringList>("cells");   // columns 3 to 15
    // With CST: the invoice's total as its assessable value and the CST; no VAT split.
    QTest::newRow("CST") << "100" << "INV-1" << "0"
                         << QStringList{"INV-1", "01/04/2017.", "P/1", "05/04/2017.", "5000", "", "", "100", "", "", "0", "0", "5100"};
    // Without CST: the VAT split; freight and a whole round-off always written.
    QTest::newRow("VAT") << "0" << "" << "0"
                         << QStringList{"", "", "P/1", "05/04/2017.", "", "1000", "0", "", "50", "", "0", "0", "1050"};
    // 1000 + 50 + 20.5 = 1070.5, which rounds half to even to 1070, so the round-off is −0.5.
    QTest::newRow("VAT, round-off") << "0" << "INV-2" << "20.5"
                                    << QStringList{"INV-2", "01/04/2017.", "P/1", "05/04/2017.", "", "1000", "0", "", "50", "", "20.5", "-0.5", "1070"};
}

void TestVatCstRegister::purchaseRow()
{
    QFETCH(QString, cst);
    QFETCH(QString, pInvNo);
    QFETCH(QString, freight);
    QFETCH(QStringList, cells);
    frmRpt_VATCST w;
    w.SetPurchaseLayout();
    const int r = basQeFlexGrid::AddGridRow(w.fg, false, false, -1);
    // Pay mode 2 with no walk-in name, so column 1 must show the account name.
    frmRpt_VATCST::Invoice inv = invoice(QString(), 2, QStringLiteral("P/1"), 1);
    inv.cst = Currency::fromText(cst);
    inv.totalAmount = Currency(5000);
    inv.pInvNo = pInvNo;
    inv.pInvDate = vb::MakeDate(2017, 4, 1);
    inv.freight = Currency::fromText(freight);
    // A split is passed only when the invoice has no CST; a CST invoice gets an empty split, as
    // the register gives it.
    w.WritePurchaseRow(r, inv, inv.cst.isZero() ? split("1000", "50", "0", "0") : frmRpt_VATCST::VATSplit{});
    QCOMPARE(gridRow(w.fg, r).mid(3), cells);
    QCOMPARE(w.fg->TextMatrix(r, 1), QStringLiteral("Asha Traders"));
}

void TestVatCstRegister::printExportClose()
{
    auto w = openApril();
    w->RefreshReport();
    // Print is cmdDo[1]. printRequestOf returns what the click asked to print: the window title as
    // heading, orientation 1 and a white background.
    const PrintRequest request = printRequestOf([&] { w->cmdDo[1]->click(); });
    QCOMPARE(request.heading, QStringLiteral("VAT CST"));
    QCOMPARE(request.orientation, 1);
    QCOMPARE(request.back, 0xFFFFFFu);

    QTemporaryDir dir;
    // Answers the save dialog with "vat" inside the temporary directory; the export adds the
    // ".xlsx" the check below expects.
    QeCDlg::SetFileDialogDriver([&](QFileDialog &dlg) {
        dlg.selectFile(dir.filePath(QStringLiteral("vat")));
        return true;
    });
    w->cmdDo[3]->click();
    const QString path = dir.filePath(QStringLiteral("vat.xlsx"));
    QVERIFY(QFileInfo::exists(path));
    // Calc shows every cell as the grid does; the day-first dates are the days they show.
    int compared = 0;
    // The count of compared cells must equal rows × cols, so a skipped cell cannot pass as a
    // match.
    const QString differences = differencesFromGrid(*w->fg, readSheetAsShown(path), &compared);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
    QCOMPARE(compared, w->fg->Rows() * w->fg->Cols());
    const QMap<QString, ReadCell> cells = readTypedSheet(path);
    int days = 0;
    // Row 0 is the header. Column 4 holds the invoice date in the grid's trailing-dot form; the
    // totals row has no date and fails to parse, so it is skipped. Grid row r is sheet row r + 1,
    // because sheet rows count from 1.
    for (int r = 1; r < w->fg->Rows(); ++r) {
        const QString shown = w->fg->TextMatrix(r, 4);
        const QDate day = QDate::fromString(shown, QStringLiteral("dd/MM/yyyy."));
        if (!day.isValid())
            continue;
        const ReadCell got = cells.value(QStringLiteral("E") + QString::number(r + 1));
        // The cell must be a real date cell, not text, and its ISO value must be the same day the
        // grid shows.
        QCOMPARE(got.type, QStringLiteral("d"));
        QCOMPARE(QDateTime::fromString(got.value, Qt::ISODate).date(), day);
        ++days;
    }
    QVERIFY(days > 0);

    // The window is shown first so that closing it through cmdDo[0] has a visible state to clear.
    w->show();
    w->cmdDo[0]->click();
    QVERIFY(!w->isVisible());
}

QTEST_MAIN(TestVatCstRegister)
#include "tst_vatcstregister.moc"
