#pragma once
// What the tests of the invoice and voucher print window share: a test database holding the
// company, parties, products and the documents the tests print, the settings the window
// remembers, and reading a cell, a row or a blank-folded text of the document it laid out.

#include "core/QeCDlg.h"
#include "core/QeGlobals.h"
#include "core/QeServer.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "platform/Settings.h"
#include "records/masters/Companies_class.h"

#include "PrintTestHelpers.h"
#include "TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

namespace invoiceprinttest {

using namespace printtest;

// Ids of the documents the fixture stores.
enum : int {
    SaleInState = 1001,     // on account, three lines (goods, service, goods), challan, transport
    SaleOutOfState = 1002,  // IGST
    CashSale = 1003,
    PurchaseWithBill = 1004,
    PurchaseChallanOnly = 1005,
    ReturnWithoutLines = 1006,
    LongSale = 1007,        // sixty lines
    CashPurchase = 1008,
    TwoUnits = 1009,        // one product in two units
    FortyOneLines = 1010,   // one line more than the default rows per page
    BigFigures = 1011,      // one line whose every figure the figure tests set
    Payment = 2001,
    Journal = 2002,
};

// Tables of the invoice document, numbered per document; with the letter block left out
// every number is one less.
enum : int { tBlock = 1, tTitle = 2, tParty = 3, tItems = 4, tSign = 5, tCreated = 6 };
// Tables of the voucher document.
enum : int { vTitle = 2, vLines = 4, vWords = 5, vSign = 7, vCreated = 8 };

inline bool exec(const QString &sql)
{
    const int n = cSQL->ExecuteQuery(sql);
    if (n <= 0) qWarning("failed: %s", qPrintable(sql));
    return n > 0;
}

struct Line {
    int product;
    int unit;
    bool service;
    QString qty, mrp, discRate, disc, taxable, sgstRate, sgst, cgstRate, cgst, igstRate, igst, cessRate, cess, amount;
    QString hsn;
};

inline bool addLine(int voucherId, const Line &l)
{
    return exec(QStringLiteral(
                    "INSERT INTO VoucherDetails (VoucherID, ProductID, SelectedUnitID, IsService, HSNCode, Qty_Selected,"
                    " MRP_Selected, ProdDiscRate, ProdDiscount, TaxableAmount, SGSTRate, SGST, CGSTRate, CGST, IGSTRate,"
                    " IGST, CessRate, Cess, Amount) VALUES (%1, %2, %3, %4, '%5', %6, %7, %8, %9, %10, %11, %12, %13, %14,"
                    " %15, %16, %17, %18, %19)")
                    .arg(voucherId).arg(l.product).arg(l.unit).arg(l.service ? -1 : 0).arg(l.hsn)
                    .arg(l.qty, l.mrp, l.discRate, l.disc, l.taxable, l.sgstRate, l.sgst, l.cgstRate, l.cgst)
                    .arg(l.igstRate, l.igst, l.cessRate, l.cess, l.amount));
}

struct Invoice {
    int id;
    int type;
    int payMode = 2;
    int account = 901;
    int interstate = 0;
    QString number;
    QString extra;          // further "Column = value" pairs: ", Col1, Col2" / ", v1, v2"
    QString extraValues;
    QString total = QStringLiteral("0"), discount = QStringLiteral("0"), roundup = QStringLiteral("0"),
            net = QStringLiteral("0");
};

inline bool addInvoice(const Invoice &v)
{
    return exec(QStringLiteral(
                    "INSERT INTO Vouchers (VoucherID, VoucherTypeID, PayModeID, AccountID, InvAccID, IsInterstate,"
                    " VoucherNoString, VoucherDate, CreatedByID, CreatedOn, TotalAmount, Discount, Roundup, NetAmount%1)"
                    " VALUES (%2, %3, %4, %5, 2, %6, '%7', '2024-07-15 00:00:00', 1, '2024-07-15 10:35:00', %8, %9, %10, %11%12)")
                    .arg(v.extra)
                    .arg(v.id).arg(v.type).arg(v.payMode).arg(v.account).arg(v.interstate)
                    .arg(v.number, v.total, v.discount, v.roundup, v.net, v.extraValues));
}

// The text of one table cell of the document, its drawn lines joined by "\n", over all pages.
inline QString cell(const QePrintEngine &e, int table, int row, int col)
{
    QStringList lines;
    for (int p = 1; p <= e.PageCount(); ++p)
        for (const Op *op : cellTexts(e, p, table, row, col))
            if (!op->repeated) lines << op->text;
    return lines.join(QLatin1Char('\n'));
}

// The row of the first cell of a table whose text starts with the given text; 0 when none.
inline int rowOf(const QePrintEngine &e, int table, const QString &text)
{
    for (int p = 1; p <= e.PageCount(); ++p)
        for (const Op *op : ops(e, p, Op::Text))
            if (op->table == table && op->text.startsWith(text)) return op->row;
    return 0;
}

inline QString collapse(QString s)
{
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    return s.replace(blanks, QStringLiteral(" "));
}

inline void storeSetting(const char *control, int value)
{
    vb::SaveSetting(vb::AppName(), QString::fromLatin1(control), QStringLiteral("frmPrint_InvFormat"),
                    QString::number(value));
}

inline void clearSettings()
{
    for (const char *c : {"udLM", "udTM", "udPW", "hsICount"})
        vb::DeleteSetting(vb::AppName(), QString::fromLatin1(c), QStringLiteral("frmPrint_InvFormat"));
}

// The window's test classes derive from this: its slots store the documents the tests print in
// one test database, start each test from the window's settings below, and leave no dialog
// answerer, modal driver, developer mode or letter-head picture behind.
// A test file that derives from it includes moc_InvoicePrintFixture.cpp, which makes this
// class's meta-object in its own build.
class InvoicePrintFixture : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

private:
    std::unique_ptr<TestDatabase> m_db;
};

inline void InvoicePrintFixture::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));

    QVERIFY(exec(QStringLiteral(
        "UPDATE Companies SET CompanyName='Shree Ganesh Traders', AddressLine1='12 Market Road', AddressLine2='',"
        " City='Pune', PinCode='411002', StateID=27, Phone1='02024401234', Phone2='', Email='sales@ganesh.in',"
        " GSTNo='27AABCS1234F1Z5', PANNo='AABCS1234F', BankName='Bank of Baroda', BankBranch='Camp',"
        " BankAccNo='30012345678', IFSC='SBIN0000454' WHERE CompanyID=1")));
    QVERIFY(cCompany->GetRec(QStringLiteral("CompanyID=1")));

    QVERIFY(exec(QStringLiteral(
        "INSERT INTO Accounts (AccountID, AccountGroupID, AccountName, BaseGroupID, CreatedByID, AddressLine1, MobileNo,"
        " EmailID, GSTNo, StateID) VALUES"
        " (901, 27, 'Kaveri Sarees', 27, 1, '45 Gangapur Road Nashik', '9876543210', 'kaveri@textiles.in', '27AAACK1234F1Z5', 27),"
        " (902, 27, 'Bharat Silk House', 27, 1, 'MG Road Bengaluru', '9900011111', 'bharat@silk.in', '29AAACB1111C1Z2', 29),"
        " (903, 26, 'Surat Fabrics', 26, 1, 'Ring Road Surat', '9824000000', '', '24AAACS2222D1Z3', 24),"
        " (904, 29, 'Speed Roadways', 29, 1, '', '', '', '', 27),"
        " (905, 16, 'HDFC Bank', 16, 1, '', '', '', '', 27)")));
    QVERIFY(exec(QStringLiteral(
        "INSERT INTO Products (ProductID, ProductCode, ProductName, PrintName, HSNCode, IsService, ProdUnitID, AltUnitID,"
        " CreatedByID) VALUES"
        " (901, 'CS01', 'Banarasi Saree', '', '5208', 0, 2, 2, 1),"
        " (902, '', 'Silk Odhni', 'Silk Odhni Royal', '5007', 0, 2, 2, 1),"
        " (903, 'SV1', 'Packing Charges', '', '998821', -1, 0, 0, 1)")));

    // A sale within the state: goods, a service and goods again.
    Invoice sale{SaleInState, 7};
    sale.number = QStringLiteral("SL/1001");
    sale.extra = QStringLiteral(", ChallanNo, ChallanDate, WayBillRefNo, WayBillRefDate, TransporterID, BiltyNo,"
                                " BiltyDate, Vehicleno, Pkg, Remarks");
    sale.extraValues = QStringLiteral(", 'CH-77', '2024-07-14 00:00:00', 'WB-5', '2024-07-15 00:00:00', 904, 'BL-9',"
                                      " '2024-07-16 00:00:00', 'MH15AB1234', 3, 'Deliver before Diwali'");
    sale.total = QStringLiteral("1498");
    sale.roundup = QStringLiteral("0.5");
    sale.net = QStringLiteral("1498.5");
    QVERIFY(addInvoice(sale));
    QVERIFY(addLine(SaleInState, {901, 2, false, "2", "500", "10", "100", "900", "9", "81", "9", "81", "18", "162", "0",
                                  "0", "1062", "5208"}));
    QVERIFY(addLine(SaleInState, {903, 0, true, "1", "100", "0", "0", "100", "9", "9", "9", "9", "18", "18", "0", "0",
                                  "118", "998821"}));
    QVERIFY(addLine(SaleInState, {902, 2, false, "1.5", "200", "0", "0", "300", "2.5", "7.5", "2.5", "7.5", "5", "15",
                                  "1", "3", "318", "5007"}));

    Invoice out{SaleOutOfState, 7};
    out.account = 902;
    out.interstate = -1;
    out.number = QStringLiteral("SL/1002");
    out.total = out.net = QStringLiteral("106200");
    QVERIFY(addInvoice(out));
    QVERIFY(addLine(SaleOutOfState, {901, 2, false, "180", "500", "0", "0", "90000", "0", "0", "0", "0", "18", "16200",
                                     "0", "0", "106200", "5208"}));

    Invoice cash{CashSale, 7};
    cash.payMode = 1;
    cash.account = 1;
    cash.number = QStringLiteral("SL/1003");
    cash.extra = QStringLiteral(", CashPartyName, CashPartyAdd, CashPartyMobile, CashPartyEmail");
    cash.extraValues = QStringLiteral(", 'Ramesh Pawar', 'Kothrud Pune', '9822000001', 'ramesh@mail.in'");
    cash.total = cash.net = QStringLiteral("500");
    QVERIFY(addInvoice(cash));
    QVERIFY(addLine(CashSale, {901, 2, false, "1", "500", "0", "0", "500", "0", "0", "0", "0", "0", "0", "0", "0", "500",
                               "5208"}));

    Invoice pur{PurchaseWithBill, 6};
    pur.account = 903;
    pur.number = QStringLiteral("PU/1004");
    pur.extra = QStringLiteral(", PInvNo, PInvDate, ChallanNo, ChallanDate");
    pur.extraValues = QStringLiteral(", 'SF/889', '2024-07-10 00:00:00', 'CH-1', '2024-07-09 00:00:00'");
    pur.total = pur.net = QStringLiteral("100");
    QVERIFY(addInvoice(pur));
    QVERIFY(addLine(PurchaseWithBill, {901, 2, false, "1", "100", "0", "0", "100", "0", "0", "0", "0", "0", "0", "0", "0",
                                       "100", "5208"}));

    Invoice pur2{PurchaseChallanOnly, 6};
    pur2.account = 903;
    pur2.number = QStringLiteral("PU/1005");
    pur2.extra = QStringLiteral(", ChallanNo, ChallanDate");
    pur2.extraValues = QStringLiteral(", 'CH-2', '2024-07-09 00:00:00'");
    QVERIFY(addInvoice(pur2));
    QVERIFY(addLine(PurchaseChallanOnly, {901, 2, false, "1", "100", "0", "0", "100", "0", "0", "0", "0", "0", "0", "0",
                                          "0", "100", "5208"}));

    Invoice ret{ReturnWithoutLines, 9};
    ret.number = QStringLiteral("SR/1006");
    QVERIFY(addInvoice(ret));

    Invoice longSale{LongSale, 7};
    longSale.number = QStringLiteral("SL/1007");
    longSale.total = longSale.net = QStringLiteral("6000");
    QVERIFY(addInvoice(longSale));
    for (int i = 1; i <= 60; ++i)
        QVERIFY(addLine(LongSale, {901, 2, false, QString::number(i), "100", "0", "0", "100", "0", "0", "0", "0", "0", "0",
                                   "0", "0", "100", QStringLiteral("H%1").arg(i, 3, 10, QLatin1Char('0'))}));

    Invoice cashPur{CashPurchase, 6};
    cashPur.payMode = 1;
    cashPur.account = 1;
    cashPur.number = QStringLiteral("PU/1008");
    QVERIFY(addInvoice(cashPur));

    Invoice units{TwoUnits, 7};
    units.number = QStringLiteral("SL/1009");
    QVERIFY(addInvoice(units));
    QVERIFY(addLine(TwoUnits, {901, 2, false, "2", "500", "0", "0", "1000", "0", "0", "0", "0", "0", "0", "0", "0", "1000",
                               "5208"}));
    QVERIFY(addLine(TwoUnits, {901, 10, false, "1.5", "5000", "0", "0", "7500", "0", "0", "0", "0", "0", "0", "0", "0",
                               "7500", "5208"}));

    Invoice fortyOne{FortyOneLines, 7};
    fortyOne.number = QStringLiteral("SL/1010");
    fortyOne.total = fortyOne.net = QStringLiteral("4100");
    QVERIFY(addInvoice(fortyOne));
    for (int i = 1; i <= 41; ++i)
        QVERIFY(addLine(FortyOneLines, {901, 2, false, "1", "100", "0", "0", "100", "0", "0", "0", "0", "0", "0", "0", "0",
                                        "100", QStringLiteral("F%1").arg(i, 3, 10, QLatin1Char('0'))}));

    Invoice big{BigFigures, 7};
    big.number = QStringLiteral("SL/1011");
    big.extra = QStringLiteral(", Remarks");
    big.extraValues = QStringLiteral(", 'Deliver before Diwali'");
    QVERIFY(addInvoice(big));
    QVERIFY(addLine(BigFigures, {901, 2, false, "1", "1", "10", "1", "1", "9", "1", "9", "1", "18", "1", "1", "1", "1",
                                 "5208"}));

    // A payment: freight paid to the transporter from the bank, and a journal.
    QVERIFY(exec(QStringLiteral(
        "INSERT INTO Trans (TransID, VoucherTypeID, VoucherID, VoucherNo, VoucherNoString, FinYear, VoucherDate,"
        " Narration, Amount, CreatedByID, CreatedOn) VALUES"
        " (2001, 2, 7, 7, 'PY/7', '24-25', '2024-08-03 00:00:00', 'Freight for July', 2500000.5, 1, '2024-08-03 16:05:00'),"
        " (2002, 1, 3, 3, 'JV/3', '24-25', '2024-08-04 00:00:00', 'Rate difference', 0.5, 1, '2024-08-04 09:00:00')")));
    QVERIFY(exec(QStringLiteral(
        "INSERT INTO TransDetails (TransID, VoucherTypeID, DrCrID, AccountID, DebitAmount, CreditAmount) VALUES"
        " (2001, 2, 1, 904, 2500000.5, 0), (2001, 2, 2, 905, 0, 2500000.5),"
        " (2002, 1, 2, 901, 0, 0.5), (2002, 1, 1, 2, 0.5, 0), (2002, 1, 1, 903, 0, 0)")));
}

inline void InvoicePrintFixture::init()
{
    clearSettings();
    // A left margin that leaves the description column room for whole names, and a page's
    // worth of rows for the documents below.
    storeSetting("udLM", 400);
    storeSetting("hsICount", 10);
}

inline void InvoicePrintFixture::cleanup()
{
    QeCDlg::SetFileDialogDriver({});
    QePrintEngine::SetPrintDialogDriver({});
    ThisApp::ClearModalDrivers();
    IsDevMode = false;
    QFile::remove(QeServer::GetPictureFileName(202, 1, 0));
    QFile::remove(QeServer::GetPictureFileName(202, 1, 1));
}

} // namespace invoiceprinttest
