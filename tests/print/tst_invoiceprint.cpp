// The invoice and voucher print window: its controls and remembered settings, the invoice
// document (letter block, title, party block, item table, totals, tax summary, amount in words,
// statutory block, signature and created-by line), the voucher document, copies, other types,
// letter-head pictures, printing with the printer dialog's Cancel, PDF export read back with
// pdftotext, Mail It with its private temporary file, and the opener.
#include "print/frmPrint_InvFormat.h"
#include "print/frmMailIt.h"

#include "core/QeCDlg.h"
#include "core/QeGlobals.h"
#include "core/QeServer.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "platform/Settings.h"
#include "platform/print/QeVSPrinter.h"
#include "records/masters/Companies_class.h"

#include "PrintTestHelpers.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

using namespace printtest;

namespace {

// Ids of the documents the fixture stores.
enum : int {
    // Values below 2000 are rows of Vouchers with their lines in VoucherDetails; Payment and
    // Journal are rows of Trans with their lines in TransDetails. The tests pass each id to
    // Connect_PrintInvFormat together with a voucher type, and look that type up in the matching
    // table.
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
    // Payment and Journal are TransID values, not VoucherID values. This is why voucherCells reads
    // their type from Trans rather than from Vouchers.
    Payment = 2001,
    Journal = 2002,
};

// Tables of the invoice document, numbered per document; with the letter block left out
// every number is one less.
enum : int { tBlock = 1, tTitle = 2, tParty = 3, tItems = 4, tSign = 5, tCreated = 6 };
// Tables of the voucher document.
enum : int { vTitle = 2, vLines = 4, vWords = 5, vSign = 7, vCreated = 8 };

// Runs one statement on the shared cSQL connection. A result of zero or less from ExecuteQuery
// counts as failure and is logged with the statement's text. Wrapping a call in QVERIFY therefore
// stops the slot when a fixture row or an update did not go in.
bool exec(const QString &sql)
{
    const int n = cSQL->ExecuteQuery(sql);
    if (n <= 0) qWarning("failed: %s", qPrintable(sql));
    return n > 0;
}

// One VoucherDetails row, filled by positional brace initialisers in field order: product, unit,
// service flag, the fourteen figures from quantity to amount, then the HSN code last. The figures
// are kept as strings, so they reach the SQL exactly as written, such as "1.5" or "9999999999.99",
// with no floating-point formatting in between.
struct Line {
    int product;
    int unit;
    bool service;
    QString qty, mrp, discRate, disc, taxable, sgstRate, sgst, cgstRate, cgst, igstRate, igst, cessRate, cess, amount;
    QString hsn;
};

// Chained arg calls fill the lowest-numbered markers left. The five single-value calls fill %1 to
// %5, the nine-string call fills %6 to %14 and the five-string call fills %15 to %19. Only the HSN
// code is quoted, so every figure must be a valid numeric literal. The service flag is stored as
// -1 or 0.
bool addLine(int voucherId, const Line &l)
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

// A Vouchers row whose defaults describe an on-account sale: pay mode 2, party account 901, not
// interstate, every amount zero. Brace initialisation such as Invoice sale{SaleInState, 7} sets
// only the id and the type. initTestCase assigns the other fields one by one before calling
// addInvoice.
struct Invoice {
    int id;
    int type;
    // The cash documents set this to 1 together with account 1. Their buyer details then go in
    // through extra and extraValues instead of an account.
    int payMode = 2;
    int account = 901;
    // Written directly into IsInterstate as 0 or -1. SaleOutOfState sets -1, and this flag alone
    // decides whether the document prints SGST and CGST or IGST.
    int interstate = 0;
    QString number;
    QString extra;          // further "Column = value" pairs: ", Col1, Col2" / ", v1, v2"
    // Must start with a comma and hold one SQL value per column named in extra, in the same order
    // and already quoted. When both strings are empty, the statement gets no extra columns.
    QString extraValues;
    QString total = QStringLiteral("0"), discount = QStringLiteral("0"), roundup = QStringLiteral("0"),
            net = QStringLiteral("0");
};

// The %1 marker splices the extra column names in after NetAmount, and %12 adds their values at
// the end. The single-value calls fill %2 to %6 in order, and the six-string call fills %7 to %12.
// InvAccID, CreatedByID, the voucher date and the creation time are the same for every invoice,
// and the date and time cells in invoiceCells rely on that.
bool addInvoice(const Invoice &v)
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
QString cell(const QePrintEngine &e, int table, int row, int col)
{
    // Scans every page, because the item table of a long document is split across pages. Ops with
    // the repeated flag set are skipped, so the tests read each piece of text once. The result is
    // empty for a cell that has no text.
    QStringList lines;
    for (int p = 1; p <= e.PageCount(); ++p)
        for (const Op *op : cellTexts(e, p, table, row, col))
            if (!op->repeated) lines << op->text;
    // A cell drawn as several lines comes back joined, for example a rate over an amount as "9
    // %\n81.00".
    return lines.join(QLatin1Char('\n'));
}

// The row of the first cell of a table whose text starts with the given text; 0 when none.
int rowOf(const QePrintEngine &e, int table, const QString &text)
{
    // Pages and their ops are scanned in order and the first match wins, so on a multi-page
    // document this is the earliest occurrence. Rows are numbered from 1, so 0 can only mean that
    // nothing matched. The tests use this to find the totals block: "Net Amount" sits five rows
    // below the last padded item row.
    for (int p = 1; p <= e.PageCount(); ++p)
        for (const Op *op : ops(e, p, Op::Text))
            if (op->table == table && op->text.startsWith(text)) return op->row;
    return 0;
}

int tableCount(const QePrintEngine &e)
{
    // The highest table number found on any page. Pages() is indexed from 0 while page numbers
    // start at 1, hence p - 1. A document with no ops gives 0.
    int most = 0;
    for (int p = 1; p <= e.PageCount(); ++p)
        for (const Op &op : e.Pages()[size_t(p - 1)].ops) most = std::max(most, op.table);
    return most;
}

int textCount(const QePrintEngine &e)
{
    // voucherNotFound and typesWithoutDocument expect 0 here while PageCount is still 1 or more:
    // the pages exist but have no text on them.
    int n = 0;
    for (int p = 1; p <= e.PageCount(); ++p) n += int(ops(e, p, Op::Text).size());
    return n;
}

// Folds each run of spaces and tabs into a single space but keeps line ends. Cell text and PDF
// text then compare by words and line breaks only, since the PDF text pads columns with blanks.
// For example, "a \t b" becomes "a b". The argument is taken by value so that replace can work on
// the copy.
QString collapse(QString s)
{
    // Compiled once on the first call and reused by every later call.
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    return s.replace(blanks, QStringLiteral(" "));
}

// Sets every figure of the big-figures invoice to one amount: its line, its taxes, its totals.
bool setFigures(const QString &amount, bool interstate)
{
    // Two UPDATEs joined by &&, so the header is changed only when the line update succeeded. Each
    // amount becomes the given figure, while the stored rates (10, 9, 9, 18 and 1) stay as they
    // are. The printed discount cell then reads "10 %" over the figure. The IsInterstate value
    // switches the same row between the SGST/CGST columns and IGST. The change stays in the
    // database for the slots that follow.
    return exec(QStringLiteral("UPDATE VoucherDetails SET MRP_Selected=%1, ProdDiscount=%1, TaxableAmount=%1, SGST=%1,"
                               " CGST=%1, IGST=%1, Cess=%1, Amount=%1 WHERE VoucherID=%2")
                    .arg(amount).arg(int(BigFigures))) &&
           exec(QStringLiteral("UPDATE Vouchers SET TotalAmount=%1, Discount=%1, Roundup=%1, NetAmount=%1,"
                               " IsInterstate=%2 WHERE VoucherID=%3")
                    .arg(amount).arg(interstate ? -1 : 0).arg(int(BigFigures)));
}

// Every drawing stays between the margins of its page and every text inside the box it was laid
// out in: nothing runs into the next cell or past the paper.
void checkOnPaper(const QePrintEngine &e)
{
    // A separate engine is used only to measure text widths in each op's font, so the engine under
    // test is not changed. QVERIFY2 in this helper returns from the helper only. That is why the
    // callers check QTest::currentTestFailed() straight after calling it.
    QePrintEngine measure;
    for (int p = 1; p <= e.PageCount(); ++p) {
        const QePrintEngine::Page &page = e.Pages()[size_t(p - 1)];
        const double left = e.MarginLeft();
        // The left edge comes from the engine's margin, but the right edge uses each page's own
        // stored width less the right margin.
        const double right = page.width - e.MarginRight();
        for (const Op &op : page.ops) {
            // Pictures are exempt from both checks. Lines and boxes only have to lie within the
            // margins.
            if (op.kind == Op::Picture) continue;
            const QString what = QStringLiteral("page %1 table %2 row %3 col %4 \"%5\" %6..%7")
                                     .arg(p).arg(op.table).arg(op.row).arg(op.col).arg(op.text)
                                     .arg(op.rect.left()).arg(op.rect.right());
            // Taking the min and max of left and right lets the check hold whichever way round a
            // rect's edges are stored. Half a unit of slack absorbs rounding in the layout.
            QVERIFY2(std::min(op.rect.left(), op.rect.right()) >= left - 0.5, qPrintable(what));
            QVERIFY2(std::max(op.rect.left(), op.rect.right()) <= right + 0.5, qPrintable(what));
            if (op.kind != Op::Text) continue;
            measure.setFont(e.Fonts()[size_t(op.font)]);
            // Each text must fit inside its own rect when measured in the font it was drawn with.
            // A text that fails this runs into the next cell even when it stays on the page.
            QVERIFY2(measure.TextWidth(op.text) <= op.rect.width() + 0.5, qPrintable(what));
        }
    }
}

// Whether a text stands in a page's text as a whole, with blanks or line ends on both sides.
bool standsWhole(const QString &page, const QString &text)
{
    // The text is escaped, so the dots in figures like "1498.50" match literally. The anchors,
    // together with MultilineOption, allow the text to start or end a line. As a result "98.50"
    // inside "1498.50" does not count. The tests use this to show that a word or figure was
    // neither split nor run into its neighbour.
    const QRegularExpression whole(QStringLiteral("(^|\\s)") + QRegularExpression::escape(text) +
                                   QStringLiteral("($|\\s)"), QRegularExpression::MultilineOption);
    return whole.match(page).hasMatch();
}

// The headings of item columns 1 to 12, in order. documentsFitThePaper joins each heading cell's
// drawn lines with a space and compares the result with these. A heading wrapped between words,
// with "HSN" over "Code", still passes, but one broken inside a word fails.
const QStringList ItemHeadings = {QStringLiteral("SN"),      QStringLiteral("Description"), QStringLiteral("HSN Code"),
                                  QStringLiteral("Qty"),     QStringLiteral("Rate"),        QStringLiteral("Discount"),
                                  QStringLiteral("Taxable"), QStringLiteral("SGST"),        QStringLiteral("CGST"),
                                  QStringLiteral("IGST"),    QStringLiteral("Cess"),        QStringLiteral("Amount")};

void storeSetting(const char *control, int value)
{
    // Stores the value under the section named after the window, keyed by the control's object
    // name. rememberedSettings shows that a window loaded afterwards starts from it and brings
    // values outside the control's range into range.
    vb::SaveSetting(vb::AppName(), QString::fromLatin1(control), QStringLiteral("frmPrint_InvFormat"),
                    QString::number(value));
}

void clearSettings()
{
    // Deletes the four remembered values, so the next window falls back to its defaults: 1440
    // margins, width 11906 and 40 rows. Copies and the two check boxes are not remembered, so
    // there is nothing to delete for them.
    for (const char *c : {"udLM", "udTM", "udPW", "hsICount"})
        vb::DeleteSetting(vb::AppName(), QString::fromLatin1(c), QStringLiteral("frmPrint_InvFormat"));
}

} // namespace

// Each slot builds its own window over one database filled once. init resets the remembered margin
// and rows before every slot. cleanup removes the dialog drivers, dev mode and letter-head
// pictures a slot may have set, so the slots do not depend on their order.
class TestInvoicePrint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowLayout();
    void rememberedSettings();
    void optionsWaitForRefresh();
    // Each *_data slot fills the table that its namesake reads with QFETCH. The namesake runs once
    // per row, and the row's name appears in any failure.
    void invoiceCells_data();
    void invoiceCells();
    void rowsPerPage_data();
    void rowsPerPage();
    void descriptionColumnWidth();
    void manyLinesRunOverPages();
    void longRemarksRunOverPages_data();
    void longRemarksRunOverPages();
    void pageHoldsRowsPerPage_data();
    void pageHoldsRowsPerPage();
    void moreLinesThanRowsRunOn();
    void documentsFitThePaper_data();
    void documentsFitThePaper();
    void figuresWhole_data();
    void figuresWhole();
    void figuresReadableOnPaper_data();
    void figuresReadableOnPaper();
    void invoiceWithoutLines();
    void invoiceNotFound();
    void invoicePdf_data();
    void invoicePdf();
    void voucherCells_data();
    void voucherCells();
    void voucherNotFound();
    void typesWithoutDocument();
    void copiesStartNewPages();
    void letterHeadPictures_data();
    void letterHeadPictures();
    void hideHeaderText();
    void printDialog();
    void exportPdfDialog();
    void mailIt_data();
    void mailIt();
    void mailPdfStaysInItsFolder_data();
    void mailPdfStaysInItsFolder();
    void mailItWithoutInvoiceDoesNothing();
    void openerShowsModalWindow();
    void devModeCaption();
    void offeredOperations();

private:
    // Owns the test database. It is created in initTestCase and kept for the whole run, so the
    // rows inserted there serve every slot.
    std::unique_ptr<TestDatabase> m_db;
};

void TestInvoicePrint::initTestCase()
{
    // Created first because every statement below runs on the connection it opens. A failure in
    // initTestCase stops the whole run and shows the database's error.
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));

    // Gives company 1 known details, so the letter block, statutory block, bank line, signature
    // and mail subject all have text to compare.
    QVERIFY(exec(QStringLiteral(
        "UPDATE Companies SET CompanyName='Shree Ganesh Traders', AddressLine1='12 Market Road', AddressLine2='',"
        " City='Pune', PinCode='411002', StateID=27, Phone1='02024401234', Phone2='', Email='sales@ganesh.in',"
        " GSTNo='27AABCS1234F1Z5', PANNo='AABCS1234F', BankName='Bank of Baroda', BankBranch='Camp',"
        " BankAccNo='30012345678', IFSC='SBIN0000454' WHERE CompanyID=1")));
    // Reloads the global company record, so cCompany holds the values just written rather than
    // those loaded before the UPDATE.
    QVERIFY(cCompany->GetRec(QStringLiteral("CompanyID=1")));

    // Provides an in-state party, an out-of-state party (state 29), a purchase party with an empty
    // e-mail, and a transporter with no contact details that the sale references as TransporterID
    // 904. It also provides a bank account that takes the payment's credit line. mailIt expects
    // the empty e-mail to leave the To field empty.
    QVERIFY(exec(QStringLiteral(
        "INSERT INTO Accounts (AccountID, AccountGroupID, AccountName, BaseGroupID, CreatedByID, AddressLine1, MobileNo,"
        " EmailID, GSTNo, StateID) VALUES"
        " (901, 27, 'Kaveri Sarees', 27, 1, '45 Gangapur Road Nashik', '9876543210', 'kaveri@textiles.in', '27AAACK1234F1Z5', 27),"
        " (902, 27, 'Bharat Silk House', 27, 1, 'MG Road Bengaluru', '9900011111', 'bharat@silk.in', '29AAACB1111C1Z2', 29),"
        " (903, 26, 'Surat Fabrics', 26, 1, 'Ring Road Surat', '9824000000', '', '24AAACS2222D1Z3', 24),"
        " (904, 29, 'Speed Roadways', 29, 1, '', '', '', '', 27),"
        " (905, 16, 'HDFC Bank', 16, 1, '', '', '', '', 27)")));
    // Product 901 has a code and no print name, so it prints as name(code). Product 902 has a
    // print name and no code, so only the print name is printed. Product 903 is a service
    // (IsService -1) without units, and its quantity and rate cells stay empty.
    QVERIFY(exec(QStringLiteral(
        "INSERT INTO Products (ProductID, ProductCode, ProductName, PrintName, HSNCode, IsService, ProdUnitID, AltUnitID,"
        " CreatedByID) VALUES"
        " (901, 'CS01', 'Banarasi Saree', '', '5208', 0, 2, 2, 1),"
        " (902, '', 'Silk Odhni', 'Silk Odhni Royal', '5007', 0, 2, 2, 1),"
        " (903, 'SV1', 'Packing Charges', '', '998821', -1, 0, 0, 1)")));

    // A sale within the state: goods, a service and goods again.
    Invoice sale{SaleInState, 7};
    sale.number = QStringLiteral("SL/1001");
    // Only this sale fills the challan, way bill, transport, bilty, vehicle, package and remarks
    // columns. They feed rows 2, 3 and 5 of the party block and the remarks cell.
    sale.extra = QStringLiteral(", ChallanNo, ChallanDate, WayBillRefNo, WayBillRefDate, TransporterID, BiltyNo,"
                                " BiltyDate, Vehicleno, Pkg, Remarks");
    sale.extraValues = QStringLiteral(", 'CH-77', '2024-07-14 00:00:00', 'WB-5', '2024-07-15 00:00:00', 904, 'BL-9',"
                                      " '2024-07-16 00:00:00', 'MH15AB1234', 3, 'Deliver before Diwali'");
    // The total of 1498 is the sum of the line amounts 1062 + 118 + 318. The 0.5 round-up makes
    // the net 1498.5. It is expected as "1498.50", as ".50" in the round-up cell, and in words
    // ending "and Fifty Only".
    sale.total = QStringLiteral("1498");
    sale.roundup = QStringLiteral("0.5");
    sale.net = QStringLiteral("1498.5");
    QVERIFY(addInvoice(sale));
    QVERIFY(addLine(SaleInState, {901, 2, false, "2", "500", "10", "100", "900", "9", "81", "9", "81", "18", "162", "0",
                                  "0", "1062", "5208"}));
    // The service is inserted second but is expected in row 4, after both goods lines. Its 100
    // plus 9 and 9 gives 118.
    QVERIFY(addLine(SaleInState, {903, 0, true, "1", "100", "0", "0", "100", "9", "9", "9", "9", "18", "18", "0", "0",
                                  "118", "998821"}));
    // Quantity 1.5 at 200 gives 300 taxable, with 2.5 % SGST and CGST of 7.50 each and 1 % cess of
    // 3, so 318 in all. This gives the expected totals: CGST 81 + 9 + 7.50 = 97.50, taxable 900 +
    // 100 + 300 = 1300, and taxable with cess 300, since only this line has cess.
    QVERIFY(addLine(SaleInState, {902, 2, false, "1.5", "200", "0", "0", "300", "2.5", "7.5", "2.5", "7.5", "5", "15",
                                  "1", "3", "318", "5007"}));

    // An interstate sale to the state-29 party: 180 at 500 gives 90000 taxable, plus 18 % IGST of
    // 16200, for 106200. The words row is expected to spell this with a lakh. It has no challan or
    // way bill, so row 2 of the party block stays empty.
    Invoice out{SaleOutOfState, 7};
    out.account = 902;
    out.interstate = -1;
    out.number = QStringLiteral("SL/1002");
    out.total = out.net = QStringLiteral("106200");
    QVERIFY(addInvoice(out));
    QVERIFY(addLine(SaleOutOfState, {901, 2, false, "180", "500", "0", "0", "90000", "0", "0", "0", "0", "18", "16200",
                                     "0", "0", "106200", "5208"}));

    // Pay mode 1 on account 1, with the buyer's name, address, mobile and e-mail held in the
    // cash-party columns. The party block is expected to show them once and to leave the GSTIN and
    // state empty.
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

    // A purchase that gives the supplier's bill number and date. Row 2 of the party block is
    // expected to show these, and invoicePdf expects the challan stored with it to be absent.
    Invoice pur{PurchaseWithBill, 6};
    pur.account = 903;
    pur.number = QStringLiteral("PU/1004");
    pur.extra = QStringLiteral(", PInvNo, PInvDate, ChallanNo, ChallanDate");
    pur.extraValues = QStringLiteral(", 'SF/889', '2024-07-10 00:00:00', 'CH-1', '2024-07-09 00:00:00'");
    pur.total = pur.net = QStringLiteral("100");
    QVERIFY(addInvoice(pur));
    QVERIFY(addLine(PurchaseWithBill, {901, 2, false, "1", "100", "0", "0", "100", "0", "0", "0", "0", "0", "0", "0", "0",
                                       "100", "5208"}));

    // A purchase with only a challan. invoiceCells expects row 2 of the party block to be empty,
    // so a purchase's challan is never printed.
    Invoice pur2{PurchaseChallanOnly, 6};
    pur2.account = 903;
    pur2.number = QStringLiteral("PU/1005");
    pur2.extra = QStringLiteral(", ChallanNo, ChallanDate");
    pur2.extraValues = QStringLiteral(", 'CH-2', '2024-07-09 00:00:00'");
    QVERIFY(addInvoice(pur2));
    QVERIFY(addLine(PurchaseChallanOnly, {901, 2, false, "1", "100", "0", "0", "100", "0", "0", "0", "0", "0", "0", "0",
                                          "0", "100", "5208"}));

    // Type 9 with no VoucherDetails rows. invoiceWithoutLines expects a "No Rec Found" box and no
    // item table.
    Invoice ret{ReturnWithoutLines, 9};
    ret.number = QStringLiteral("SR/1006");
    QVERIFY(addInvoice(ret));

    // Sixty lines with quantities 1 to 60 and HSN codes H001 to H060 (three digits, zero-padded).
    // The PDF tests can then find every line and check its order. Each line's amount is 100, so
    // the total is 6000.
    Invoice longSale{LongSale, 7};
    longSale.number = QStringLiteral("SL/1007");
    longSale.total = longSale.net = QStringLiteral("6000");
    QVERIFY(addInvoice(longSale));
    for (int i = 1; i <= 60; ++i)
        QVERIFY(addLine(LongSale, {901, 2, false, QString::number(i), "100", "0", "0", "100", "0", "0", "0", "0", "0", "0",
                                   "0", "0", "100", QStringLiteral("H%1").arg(i, 3, 10, QLatin1Char('0'))}));

    // A cash purchase with no lines, used only for its title cell.
    Invoice cashPur{CashPurchase, 6};
    cashPur.payMode = 1;
    cashPur.account = 1;
    cashPur.number = QStringLiteral("PU/1008");
    QVERIFY(addInvoice(cashPur));

    // Product 901 in two units, 2 of unit 2 and 1.5 of unit 10. offeredOperations expects
    // GetItemQtyByUnit to join these into one quantity text.
    Invoice units{TwoUnits, 7};
    units.number = QStringLiteral("SL/1009");
    QVERIFY(addInvoice(units));
    QVERIFY(addLine(TwoUnits, {901, 2, false, "2", "500", "0", "0", "1000", "0", "0", "0", "0", "0", "0", "0", "0", "1000",
                               "5208"}));
    QVERIFY(addLine(TwoUnits, {901, 10, false, "1.5", "5000", "0", "0", "7500", "0", "0", "0", "0", "0", "0", "0", "0",
                               "7500", "5208"}));

    // One line more than the default 40 rows per page. The codes F001 to F041 let
    // moreLinesThanRowsRunOn check the split across the page break.
    Invoice fortyOne{FortyOneLines, 7};
    fortyOne.number = QStringLiteral("SL/1010");
    fortyOne.total = fortyOne.net = QStringLiteral("4100");
    QVERIFY(addInvoice(fortyOne));
    for (int i = 1; i <= 41; ++i)
        QVERIFY(addLine(FortyOneLines, {901, 2, false, "1", "100", "0", "0", "100", "0", "0", "0", "0", "0", "0", "0", "0",
                                        "100", QStringLiteral("F%1").arg(i, 3, 10, QLatin1Char('0'))}));

    // One line with rates 10, 9, 9, 18 and 1 and every amount 1, until setFigures replaces the
    // amounts. Its remark gives the remarks row text that has to wrap.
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
    // The payment debits the transporter and credits the bank 2500000.5, which is expected as
    // "2500000.50" and in words in millions. The journal has three lines: a 0.5 credit to account
    // 901, a 0.5 debit to account 2, and a zero line whose amount cells stay empty. voucherCells
    // expects them in the order inserted here. Both Trans rows carry the type (2 or 1) that the
    // tests pass.
    QVERIFY(exec(QStringLiteral(
        "INSERT INTO TransDetails (TransID, VoucherTypeID, DrCrID, AccountID, DebitAmount, CreditAmount) VALUES"
        " (2001, 2, 1, 904, 2500000.5, 0), (2001, 2, 2, 905, 0, 2500000.5),"
        " (2002, 1, 2, 901, 0, 0.5), (2002, 1, 1, 2, 0.5, 0), (2002, 1, 1, 903, 0, 0)")));
}

void TestInvoicePrint::init()
{
    // Starts each slot with nothing remembered, then stores a left margin of 400 and ten rows per
    // page. Slots that need other values store them again before building their window.
    clearSettings();
    // A left margin that leaves the description column room for whole names, and a page's
    // worth of rows for the documents below.
    storeSetting("udLM", 400);
    // With ten rows, the three-line sale's item table has a heading in row 1, lines in rows 2 to
    // 4, padding to row 11 and totals in rows 12 to 15. This is why "Net Amount" is expected in
    // row 15.
    storeSetting("hsICount", 10);
}

void TestInvoicePrint::cleanup()
{
    // A driver left set would answer the next slot's dialogs, so all three kinds are cleared. Dev
    // mode changes the window title. The header and footer pictures that letterHeadPictures saves
    // are deleted, so later slots find none.
    QeCDlg::SetFileDialogDriver({});
    QePrintEngine::SetPrintDialogDriver({});
    ThisApp::ClearModalDrivers();
    IsDevMode = false;
    QFile::remove(QeServer::GetPictureFileName(202, 1, 0));
    QFile::remove(QeServer::GetPictureFileName(202, 1, 1));
}

void TestInvoicePrint::windowLayout()
{
    frmPrint_InvFormat f;
    QCOMPARE(f.objectName(), QStringLiteral("frmPrint_InvFormat"));
    QCOMPARE(f.windowTitle(), QStringLiteral("Print"));
    QCOMPARE(f.vp->objectName(), QStringLiteral("vp"));
    // Each spin box with its range, step and caption label, checked in one loop.
    struct Range { QSpinBox *box; int min, max, step; const char *caption; QLabel *cap; };
    const QList<Range> ranges{{f.udLM, 200, 5000, 100, "Left Margin", f.lbLMCaption},
                              {f.udTM, 100, 5000, 50, "Top Margin", f.lbTMCaption},
                              {f.udPW, 5000, 15000, 100, "Page Width", f.lbPWCaption},
                              {f.udCopies, 1, 10, 1, "No Of Copies", f.lbCopiesCaption}};
    for (const Range &r : ranges) {
        QCOMPARE(r.box->minimum(), r.min);
        QCOMPARE(r.box->maximum(), r.max);
        QCOMPARE(r.box->singleStep(), r.step);
        QCOMPARE(r.cap->text(), QString::fromLatin1(r.caption));
    }
    QCOMPARE(f.udCopies->value(), 1);
    QCOMPARE(f.lbCopies->text(), QStringLiteral("1"));
    QCOMPARE(f.lbICountCaption->text(), QStringLiteral("Rows/Pg"));
    QCOMPARE(f.hsICount->minimum(), 10);
    QCOMPARE(f.hsICount->maximum(), 45);
    QCOMPARE(f.hsICount->pageStep(), 4);
    QCOMPARE(f.chkLetterHead->text(), QStringLiteral("Use Pre Printed Letter Head"));
    QCOMPARE(f.chkHideHEader->text(), QStringLiteral("Hide Header Text"));
    QVERIFY(!f.chkLetterHead->isChecked());
    QVERIFY(!f.chkHideHEader->isChecked());
    QCOMPARE(f.cmdRefresh->text(), QStringLiteral("&Refresh"));
    QCOMPARE(f.cmdPrint->text(), QStringLiteral("&Print"));
    QCOMPARE(f.cmdMailIt->text(), QStringLiteral("Mail It"));
    QCOMPARE(f.cmdExportPDF->text(), QStringLiteral("Export PDF"));
    QCOMPARE(f.cmdClose->text(), QStringLiteral("&Close"));
    // All five buttons share the same fixed size.
    for (QPushButton *b : {f.cmdRefresh, f.cmdPrint, f.cmdMailIt, f.cmdExportPDF, f.cmdClose})
        QCOMPARE(b->size(), QSize(185, 25));
    // The value labels follow their controls.
    f.udTM->setValue(750);
    QCOMPARE(f.lbTM->text(), QStringLiteral("750"));
    f.udCopies->setValue(3);
    QCOMPARE(f.lbCopies->text(), QStringLiteral("3"));
    f.hsICount->setValue(22);
    QCOMPARE(f.lbICount->text(), QStringLiteral("22"));
}

void TestInvoicePrint::rememberedSettings()
{
    // Removes the margin and rows that init stored, so the first window shows the defaults.
    clearSettings();
    {
        // Nothing stored: the preview's own margins and page, and forty rows.
        frmPrint_InvFormat f;
        f.Connect_PrintInvFormat(SaleInState, 7);
        QCOMPARE(f.udLM->value(), 1440);
        QCOMPARE(f.udTM->value(), 1440);
        QCOMPARE(f.udPW->value(), 11906);
        QCOMPARE(f.hsICount->value(), 40);
        QCOMPARE(f.lbLM->text(), QStringLiteral("1440"));
        QCOMPARE(f.lbICount->text(), QStringLiteral("40"));
        // New values for every option, including copies and Hide Header Text. Of these, only the
        // margins, width and rows are expected back in the next window.
        f.udLM->setValue(600);
        f.udTM->setValue(900);
        f.udPW->setValue(12000);
        f.hsICount->setValue(25);
        f.udCopies->setValue(4);
        f.chkHideHEader->setChecked(true);
        // Stored when the window closes, even with no print made.
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.cmdClose->click();
        QVERIFY(!f.isVisible());
    }
    // A second window loads the values the first one stored when it closed.
    frmPrint_InvFormat g;
    g.Connect_PrintInvFormat(SaleInState, 7);
    QCOMPARE(g.udLM->value(), 600);
    QCOMPARE(g.udTM->value(), 900);
    QCOMPARE(g.udPW->value(), 12000);
    QCOMPARE(g.hsICount->value(), 25);
    // Copies and the two boxes start afresh.
    QCOMPARE(g.udCopies->value(), 1);
    QVERIFY(!g.chkHideHEader->isChecked());
    // The remembered values shape the document: left margin and page width.
    QCOMPARE(g.vp->MarginLeft(), 600.0);
    // Both top and bottom follow the one Top Margin value, and the right margin stays at 400.
    QCOMPARE(g.vp->MarginTop(), 900.0);
    QCOMPARE(g.vp->MarginBottom(), 900.0);
    QCOMPARE(g.vp->MarginRight(), 400.0);
    QCOMPARE(g.vp->PageWidth(), 12000.0);
    // The printable width is the page width less both side margins: 12000 - 600 - 400 = 11000.
    QCOMPARE(g.PrintWidth, 12000 - 600 - 400);
    // With 25 rows per page, the three-line sale puts "Net Amount" in row 25 + 5 = 30.
    QCOMPARE(rowOf(*g.vp, tItems, QStringLiteral("Net Amount")), 25 + 5);
    // A stored value outside a control's range is brought into it.
    clearSettings();
    // Out-of-range stored values: 99999 is expected to become the margin maximum of 5000, and 3
    // rows the minimum of 10.
    storeSetting("udLM", 99999);
    storeSetting("hsICount", 3);
    frmPrint_InvFormat h;
    h.Connect_PrintInvFormat(SaleInState, 7);
    QCOMPARE(h.udLM->value(), 5000);
    QCOMPARE(h.hsICount->value(), 10);
}

void TestInvoicePrint::optionsWaitForRefresh()
{
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(SaleInState, 7);
    // The 400 stored by init.
    QCOMPARE(f.vp->MarginLeft(), 400.0);
    // Changing the spin boxes and slider does not rebuild the preview. Margin, page count and net
    // row stay as first built until Refresh.
    f.udLM->setValue(1000);
    f.hsICount->setValue(12);
    f.udCopies->setValue(2);
    QCOMPARE(f.vp->MarginLeft(), 400.0);
    QCOMPARE(f.vp->PageCount(), 1);
    QCOMPARE(rowOf(*f.vp, tItems, QStringLiteral("Net Amount")), 15);
    // Refresh rebuilds with the new values: margin 1000, two copies giving two pages, and 12 rows
    // giving "Net Amount" in row 12 + 5 = 17.
    f.cmdRefresh->click();
    QCOMPARE(f.vp->MarginLeft(), 1000.0);
    QCOMPARE(f.vp->PageCount(), 2);
    QCOMPARE(rowOf(*f.vp, tItems, QStringLiteral("Net Amount")), 17);
    // The two boxes rebuild at once.
    f.chkLetterHead->setChecked(true);
    // The letter-head paper uses a top margin of 2800 and a bottom margin of 1000. Unticking
    // restores the default top of 1440, because init stores no top margin.
    QCOMPARE(f.vp->MarginTop(), 2800.0);
    QCOMPARE(f.vp->MarginBottom(), 1000.0);
    f.chkLetterHead->setChecked(false);
    QCOMPARE(f.vp->MarginTop(), 1440.0);
}

void TestInvoicePrint::invoiceCells_data()
{
    // Each row names one cell by document id, table, row and column, together with the text
    // expected there. A multi-line cell's lines are joined by \n. invoiceCells builds every
    // document with 40 rows per page, so after three lines the padding ends at row 41 and the
    // totals take rows 42 to 45.
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");

    QTest::newRow("letter block name") << int(SaleInState) << int(tBlock) << 1 << 1 << "Shree Ganesh Traders";
    // The address parts are separated by runs of blanks, which collapse folds on both sides of the
    // comparison.
    QTest::newRow("letter block address") << int(SaleInState) << int(tBlock) << 2 << 1
                                          << "12 Market Road  Pune  411002 Maharashtra";
    // Title.
    QTest::newRow("title on account") << int(SaleInState) << int(tTitle) << 1 << 1 << "Sales";
    QTest::newRow("title cash sale") << int(CashSale) << int(tTitle) << 1 << 1 << "Cash Sales";
    QTest::newRow("title cash purchase") << int(CashPurchase) << int(tTitle) << 1 << 1 << "Cash Purchase";
    QTest::newRow("title sales return") << int(ReturnWithoutLines) << int(tTitle) << 1 << 1 << "Sales Return";
    // Party block.
    QTest::newRow("party") << int(SaleInState) << int(tParty) << 1 << 1 << "Party :\nKaveri Sarees";
    QTest::newRow("party address") << int(SaleInState) << int(tParty) << 5 << 1 << "45 Gangapur Road Nashik\n9876543210";
    QTest::newRow("cash party once") << int(CashSale) << int(tParty) << 1 << 1 << "Party :\nRamesh Pawar";
    QTest::newRow("cash party address") << int(CashSale) << int(tParty) << 5 << 1
                                        << "Kothrud Pune\nMobile :9822000001\nEmail :ramesh@mail.in";
    QTest::newRow("invoice number") << int(SaleInState) << int(tParty) << 1 << 2 << "Inv No :SL/1001";
    QTest::newRow("invoice date") << int(SaleInState) << int(tParty) << 1 << 3 << "Inv DT:15/07/2024";
    QTest::newRow("challan") << int(SaleInState) << int(tParty) << 2 << 2 << "Chalan No :CH-77";
    QTest::newRow("challan date") << int(SaleInState) << int(tParty) << 2 << 3 << "Chalan Dated :14/07/2024";
    QTest::newRow("supplier bill") << int(PurchaseWithBill) << int(tParty) << 2 << 2 << "Pur Inv No :SF/889";
    QTest::newRow("supplier bill date") << int(PurchaseWithBill) << int(tParty) << 2 << 3 << "Pur Inv Dated :10/07/2024";
    // An empty expectation: the challan stored on this purchase is not printed.
    QTest::newRow("purchase challan not shown") << int(PurchaseChallanOnly) << int(tParty) << 2 << 2 << "";
    QTest::newRow("no challan, no row 2") << int(SaleOutOfState) << int(tParty) << 2 << 2 << "";
    QTest::newRow("way bill") << int(SaleInState) << int(tParty) << 3 << 2 << "WayBill Ref No :WB-5";
    QTest::newRow("way bill date") << int(SaleInState) << int(tParty) << 3 << 3 << "Way Bill ref Dt :15/07/2024";
    // A document with no way-bill date prints the label with nothing after it.
    QTest::newRow("no way bill date printed as 1900") << int(SaleOutOfState) << int(tParty) << 3 << 3
                                                      << "Way Bill ref Dt :";
    QTest::newRow("party GSTIN") << int(SaleInState) << int(tParty) << 4 << 2 << "Party GST No :27AAACK1234F1Z5";
    QTest::newRow("party state") << int(SaleInState) << int(tParty) << 4 << 3 << "Party State Code :27(Maharashtra)";
    QTest::newRow("cash GSTIN empty") << int(CashSale) << int(tParty) << 4 << 2 << "Party GST No :";
    // A cash party has no state, which leaves only the empty parentheses.
    QTest::newRow("cash state empty") << int(CashSale) << int(tParty) << 4 << 3 << "Party State Code :()";
    QTest::newRow("transport") << int(SaleInState) << int(tParty) << 5 << 2
                               << "Transport Details\nTransport :Speed Roadways\nBilty No :BL-9\n"
                                  "Bilty Date :16/07/2024\nVehice No :MH15AB1234\nPkgs :3";
    QTest::newRow("statutory block") << int(SaleInState) << int(tParty) << 5 << 3
                                     << "Our Statutory Information.\nGST No : 27AABCS1234F1Z5\nPAN No : AABCS1234F\n"
                                        "State Code : 27\nBank Name : Bank of Baroda\nBank Branch : Camp\n"
                                        "Acc No : 30012345678\nIFSC : SBIN0000454";
    // Item table.
    QTest::newRow("heading SN") << int(SaleInState) << int(tItems) << 1 << 1 << "SN";
    QTest::newRow("heading HSN") << int(SaleInState) << int(tItems) << 1 << 3 << "HSN Code";
    QTest::newRow("heading amount") << int(SaleInState) << int(tItems) << 1 << 12 << "Amount";
    QTest::newRow("line 1 number") << int(SaleInState) << int(tItems) << 2 << 1 << "1";
    // Goods come first in entry order and the service last, whatever order the lines were inserted
    // in.
    QTest::newRow("goods first: name and code") << int(SaleInState) << int(tItems) << 2 << 2 << "Banarasi Saree(CS01)";
    QTest::newRow("goods second: print name") << int(SaleInState) << int(tItems) << 3 << 2 << "Silk Odhni Royal";
    QTest::newRow("service last") << int(SaleInState) << int(tItems) << 4 << 2 << "Packing Charges(SV1)";
    QTest::newRow("HSN") << int(SaleInState) << int(tItems) << 2 << 3 << "5208";
    QTest::newRow("qty and unit") << int(SaleInState) << int(tItems) << 2 << 4 << "2 Pcs";
    QTest::newRow("fractional qty") << int(SaleInState) << int(tItems) << 3 << 4 << "1.5 Pcs";
    QTest::newRow("rate") << int(SaleInState) << int(tItems) << 2 << 5 << "500";
    // The discount cell is the rate on one line and the amount on the next.
    QTest::newRow("discount") << int(SaleInState) << int(tItems) << 2 << 6 << "10 %\n100.00";
    // A zero discount prints nothing rather than 0.00. The same holds for an empty tax column, as
    // the next rows check.
    QTest::newRow("no discount") << int(SaleInState) << int(tItems) << 3 << 6 << "";
    QTest::newRow("service no qty") << int(SaleInState) << int(tItems) << 4 << 4 << "";
    QTest::newRow("service no rate") << int(SaleInState) << int(tItems) << 4 << 5 << "";
    QTest::newRow("service taxable") << int(SaleInState) << int(tItems) << 4 << 7 << "100.00";
    QTest::newRow("taxable") << int(SaleInState) << int(tItems) << 2 << 7 << "900.00";
    QTest::newRow("SGST") << int(SaleInState) << int(tItems) << 2 << 8 << "9 %\n81.00";
    QTest::newRow("CGST") << int(SaleInState) << int(tItems) << 3 << 9 << "2.5 %\n7.50";
    QTest::newRow("no IGST within state") << int(SaleInState) << int(tItems) << 2 << 10 << "";
    QTest::newRow("cess") << int(SaleInState) << int(tItems) << 3 << 11 << "1 %\n3.00";
    QTest::newRow("line amount") << int(SaleInState) << int(tItems) << 2 << 12 << "1062.00";
    // Row 41 is the last of the padding rows that follow the three lines in rows 2 to 4.
    QTest::newRow("padding rows empty") << int(SaleInState) << int(tItems) << 41 << 2 << "";
    // Totals block with forty rows per page: rows 42 to 45.
    QTest::newRow("remarks") << int(SaleInState) << int(tItems) << 42 << 1 << "Remarks/Narration :\nDeliver before Diwali";
    QTest::newRow("summary total") << int(SaleInState) << int(tItems) << 42 << 4 << "Total";
    QTest::newRow("summary cess") << int(SaleInState) << int(tItems) << 42 << 5 << "Cess";
    // Within the state, the IGST summary column has no label.
    QTest::newRow("summary no IGST label") << int(SaleInState) << int(tItems) << 42 << 6 << "";
    QTest::newRow("summary CGST") << int(SaleInState) << int(tItems) << 42 << 7 << "CGST";
    QTest::newRow("summary SGST") << int(SaleInState) << int(tItems) << 42 << 8 << "SGST";
    QTest::newRow("tax value label") << int(SaleInState) << int(tItems) << 43 << 3 << "Tax Value";
    // The whole tax 198.00 is CGST 97.50 plus SGST 97.50 plus cess 3.00.
    QTest::newRow("whole tax") << int(SaleInState) << int(tItems) << 43 << 4 << "198.00";
    QTest::newRow("cess tax") << int(SaleInState) << int(tItems) << 43 << 5 << "3.00";
    QTest::newRow("CGST tax") << int(SaleInState) << int(tItems) << 43 << 7 << "97.50";
    QTest::newRow("SGST tax") << int(SaleInState) << int(tItems) << 43 << 8 << "97.50";
    QTest::newRow("taxable label") << int(SaleInState) << int(tItems) << 44 << 3 << "Taxable Value";
    QTest::newRow("taxable all") << int(SaleInState) << int(tItems) << 44 << 4 << "1300.00";
    QTest::newRow("taxable with cess") << int(SaleInState) << int(tItems) << 44 << 5 << "300.00";
    QTest::newRow("taxable with CGST") << int(SaleInState) << int(tItems) << 44 << 7 << "1300.00";
    QTest::newRow("total label") << int(SaleInState) << int(tItems) << 42 << 10 << "Total";
    QTest::newRow("total") << int(SaleInState) << int(tItems) << 42 << 12 << "1498.00";
    QTest::newRow("discount label") << int(SaleInState) << int(tItems) << 43 << 10 << "Discount";
    QTest::newRow("zero discount empty") << int(SaleInState) << int(tItems) << 43 << 12 << "";
    QTest::newRow("roundup label") << int(SaleInState) << int(tItems) << 44 << 10 << "Roundup";
    // The 0.5 round-up is printed with no leading zero.
    QTest::newRow("half a rupee") << int(SaleInState) << int(tItems) << 44 << 12 << ".50";
    // Invoices spell amounts in the Indian system: hundreds, thousands, then lakhs, as the
    // out-of-state row shows.
    QTest::newRow("amount in words, Indian") << int(SaleInState) << int(tItems) << 45 << 1
                                             << "Amount Chargeable : One Thousand Four Hundred Ninety Eight and Fifty Only";
    QTest::newRow("net label") << int(SaleInState) << int(tItems) << 45 << 10 << "Net Amount";
    QTest::newRow("net amount") << int(SaleInState) << int(tItems) << 45 << 12 << "1498.50";
    // Out of the state: IGST only.
    QTest::newRow("out of state SGST empty") << int(SaleOutOfState) << int(tItems) << 2 << 8 << "";
    QTest::newRow("out of state IGST") << int(SaleOutOfState) << int(tItems) << 2 << 10 << "18 %\n16200.00";
    QTest::newRow("out of state IGST label") << int(SaleOutOfState) << int(tItems) << 42 << 6 << "IGST";
    QTest::newRow("out of state no CGST label") << int(SaleOutOfState) << int(tItems) << 42 << 7 << "";
    QTest::newRow("out of state IGST tax") << int(SaleOutOfState) << int(tItems) << 43 << 6 << "16200.00";
    QTest::newRow("out of state taxable") << int(SaleOutOfState) << int(tItems) << 44 << 6 << "90000.00";
    QTest::newRow("lakh in words") << int(SaleOutOfState) << int(tItems) << 45 << 1
                                   << "Amount Chargeable : One Lakh Six Thousand Two Hundred Only";
    // Footer.
    QTest::newRow("signature company") << int(SaleInState) << int(tSign) << 1 << 2 << "For,Shree Ganesh Traders";
    QTest::newRow("signatory") << int(SaleInState) << int(tSign) << 2 << 2 << "Authorised Signatory";
    QTest::newRow("created by") << int(SaleInState) << int(tCreated) << 1 << 1 << "Created By :Admin";
    // Only the time of the creation stamp is printed, not its date.
    QTest::newRow("issued at: time only") << int(SaleInState) << int(tCreated) << 1 << 2 << "Issued At : 10:35";
}

void TestInvoicePrint::invoiceCells()
{
    QFETCH(int, id);
    QFETCH(int, table);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, text);
    // The type is read from the stored row, so a data row only needs to name the document id.
    const int type = cSQL->GetValue_Long(QStringLiteral("Select VoucherTypeID From Vouchers Where VoucherID=") +
                                         QString::number(id));
    // Overrides init's ten rows, because the data rows are numbered for forty.
    storeSetting("hsICount", 40);
    // Takes any message box that the load raises, such as the "No Rec Found" of the cash purchase,
    // which has no lines.
    ScriptedBoxes boxes;
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(id, type);
    // Blanks are compared loosely: a cell's lines may lose trailing blanks when they are drawn.
    QCOMPARE(collapse(cell(*f.vp, table, row, col)).replace(QStringLiteral(" \n"), QStringLiteral("\n")).trimmed(),
             collapse(text));
}

void TestInvoicePrint::rowsPerPage_data()
{
    // netRow is the larger of the rows per page and the line count, plus five. Sixty lines at 40
    // or 45 rows leave no padding, so both give 65.
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("rowsPerPage");
    QTest::addColumn<int>("netRow");
    QTest::newRow("3 lines, 40 rows: 45 rows") << int(SaleInState) << 40 << 45;
    QTest::newRow("3 lines, 10 rows: 15 rows") << int(SaleInState) << 10 << 15;
    QTest::newRow("60 lines, 40 rows: 65 rows") << int(LongSale) << 40 << 65;
    QTest::newRow("60 lines, 45 rows: 65 rows") << int(LongSale) << 45 << 65;
}

void TestInvoicePrint::rowsPerPage()
{
    QFETCH(int, id);
    QFETCH(int, rowsPerPage);
    QFETCH(int, netRow);
    storeSetting("hsICount", rowsPerPage);
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(id, 7);
    QCOMPARE(rowOf(*f.vp, tItems, QStringLiteral("Net Amount")), netRow);
    // The remarks row opens the totals block, three rows above "Net Amount".
    QCOMPARE(rowOf(*f.vp, tItems, QStringLiteral("Remarks/Narration")), netRow - 3);
    // No line text stands in the padding rows.
    const int lines = id == LongSale ? 60 : 3;
    // The padding runs from the row after the last line (lines + 2) to the row before remarks
    // (netRow - 4). For 3 lines at 10 rows, that is rows 5 to 11. For 60 lines, the loop does not
    // run.
    for (int r = lines + 2; r <= netRow - 4; ++r)
        for (int c = 1; c <= 12; ++c) QVERIFY2(cell(*f.vp, tItems, r, c).isEmpty(), qPrintable(QString::number(r)));
    // The last line's row still has a description, so the padding did not overwrite it.
    QVERIFY(!cell(*f.vp, tItems, lines + 1, 2).isEmpty());
}

void TestInvoicePrint::descriptionColumnWidth()
{
    // Column widths of the item table from its column lines; left to right, as a ratio of the
    // widths the table was given when it is scaled to the page.
    auto widths = [](const QePrintEngine &e, double *left, double *right) {
        std::vector<double> xs;
        for (const Op *op : ops(e, 1, Op::Line))
            if (op->table == tItems && !isHorizontal(op)) xs.push_back(op->rect.left());
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end(), [](double a, double b) { return std::abs(a - b) < 0.5; }), xs.end());
        *left = xs.front();
        *right = xs.back();
        QList<int> w;
        for (size_t i = 1; i < xs.size(); ++i) w << qRound(xs[i] - xs[i - 1]);
        return w;
    };
    auto scaled = [](QList<int> w, double factor) {
        // Rounds each width after multiplying by the factor, matching how the layout is expected
        // to scale widths to the page.
        for (int &x : w) x = qRound(x * factor);
        return w;
    };
    // The widths of columns 3 to 12, from HSN Code to Amount. Together with SN's 500 they total
    // 9200, which is everything except the description.
    const QList<int> figures{1300, 800, 800, 800, 800, 800, 800, 800, 800, 1000};
    double left = 0, right = 0;
    // Left margin 1440 on A4: a printable width of 10066, above 10000: the widths as given,
    // filling the printable width exactly.
    storeSetting("udLM", 1440);
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(SaleInState, 7);
    QCOMPARE(f.PrintWidth, 10066);
    // The description takes what is left of the printable width: 10066 - 9200 = 866. The outer
    // edges are the left margin and the left margin plus 10066.
    QCOMPARE(widths(*f.vp, &left, &right), QList<int>({500, 10066 - 9200}) + figures);
    QCOMPARE(left, 1440.0);
    QCOMPARE(right, 1440.0 + 10066);
    // With 10000 or less the description keeps the width of a figure column and the whole table
    // is scaled down to the printable width.
    f.udLM->setValue(1600);
    f.cmdRefresh->click();
    // 11906 - 1600 - 400 = 9906. With the description at 800, the table asks for exactly 10000, so
    // every width is scaled by 0.9906. The 1300 column becomes 1288.
    QCOMPARE(f.PrintWidth, 9906);
    QCOMPARE(widths(*f.vp, &left, &right), scaled(QList<int>({500, 800}) + figures, 9906.0 / 10000));
    QCOMPARE(qRound(right), 1600 + 9906);
    // A very narrow page likewise.
    f.udPW->setValue(9000);
    f.cmdRefresh->click();
    // 9000 - 1600 - 400 = 7000, so the scale is 0.7 and the 1300 column becomes 910.
    QCOMPARE(f.PrintWidth, 7000);
    QCOMPARE(widths(*f.vp, &left, &right), scaled(QList<int>({500, 800}) + figures, 7000.0 / 10000));
    QCOMPARE(qRound(right), 1600 + 7000);
    // The width changes do not affect the rows: there is still a description, and "Net Amount"
    // stays in row 15 at ten rows per page.
    QVERIFY(!cell(*f.vp, tItems, 2, 2).isEmpty());
    QCOMPARE(rowOf(*f.vp, tItems, QStringLiteral("Net Amount")), 15);
}

void TestInvoicePrint::manyLinesRunOverPages()
{
    // The directory and the PDF in it are removed when the slot returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.pdf"));
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(LongSale, 7);
    // Sixty lines at init's ten rows per page cannot fit on one page.
    QVERIFY(f.vp->PageCount() >= 2);
    QVERIFY(f.vp->ExportPDF(path));
    // The PDF is read back page by page, and its page count must equal the preview's.
    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), f.vp->PageCount());
    QVERIFY(pages.first().contains(QStringLiteral("Inv No :SL/1007")));
    QVERIFY(pages.first().contains(QStringLiteral("H001")));
    // The first page holds the header and the first line but not the last line, which must come
    // after a page break.
    QVERIFY(!pages.first().contains(QStringLiteral("H060")));
    QVERIFY(pages.last().contains(QStringLiteral("H060")));
    QVERIFY(pages.last().contains(QStringLiteral("Net Amount")));
    QVERIFY(pages.last().contains(QStringLiteral("Six Thousand Only")));
    QVERIFY(pages.last().contains(QStringLiteral("Authorised Signatory")));
    // Every line is printed once, in order.
    const QString all = pages.join(QStringLiteral("\n"));
    int at = 0;
    for (int i = 1; i <= 60; ++i) {
        const QString code = QStringLiteral("H%1").arg(i, 3, 10, QLatin1Char('0'));
        QCOMPARE(all.count(code), 1);
        const int next = all.indexOf(code);
        QVERIFY2(next > at, qPrintable(code));
        at = next;
    }
}

void TestInvoicePrint::longRemarksRunOverPages_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("store");       // the statement that stores the text ("%1")
    QTest::addColumn<QString>("restore");
    QTest::addColumn<int>("letters");
    // The invoice remark goes on the big-figures sale and the narration on the payment. Each row
    // also gives the statement that puts the fixture text back.
    QTest::newRow("invoice remark of 2,000 letters")
        << int(BigFigures) << 7 << QStringLiteral("UPDATE Vouchers SET Remarks = '%1' WHERE VoucherID = 1011")
        << QStringLiteral("UPDATE Vouchers SET Remarks = 'Deliver before Diwali' WHERE VoucherID = 1011") << 2000;
    QTest::newRow("voucher narration of 200,000 letters")
        << int(Payment) << 2 << QStringLiteral("UPDATE Trans SET Narration = '%1' WHERE TransID = 2001")
        << QStringLiteral("UPDATE Trans SET Narration = 'Freight for July' WHERE TransID = 2001") << 200000;
}

void TestInvoicePrint::longRemarksRunOverPages()
{
    // A remark or narration longer than a page goes on over the next pages: every word of it is
    // on paper, in order, nothing below the bottom margin, and the document ends as it always does.
    QFETCH(int, id);
    QFETCH(int, type);
    QFETCH(QString, store);
    QFETCH(QString, restore);
    QFETCH(int, letters);
    const QString text = numberedWords(letters);
    // The long text is stored before the window is built. It comes from numberedWords, and
    // firstMissing later checks it back against the PDF.
    QVERIFY(exec(store.arg(text)));
    // Runs the restore statement however the slot ends, including after a failed QVERIFY, so later
    // slots see the original remark or narration.
    const auto restored = qScopeGuard([&] { exec(restore); });
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(id, type);
    QVERIFY(f.vp->PageCount() >= 2);
    // An empty string means nothing was drawn outside the margins. Anything else is shown as the
    // failure message.
    const QString outside = outsideMargins(*f.vp);
    QVERIFY2(outside.isEmpty(), qPrintable(outside));
    checkOnPaper(*f.vp);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("remark.pdf"));
    QVERIFY(f.vp->ExportPDF(path));
    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), f.vp->PageCount());
    // Every word of the stored text must be found, in order, in the text of all pages joined
    // together.
    const QString missing = firstMissing(pages.join(QLatin1Char('\n')), text);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    // The document still ends with its signature after the long text.
    QVERIFY(pages.last().contains(QStringLiteral("Authorised Signatory")));
    // On paper too every word stands between the margins, and no page is blank.
    const QString wrong = pdfOutsideMarginsOrBlank(pdfWords(path), *f.vp);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestInvoicePrint::pageHoldsRowsPerPage_data()
{
    QTest::addColumn<int>("rowsPerPage");      // 0: nothing stored, the default of 40
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("letterHead");
    QTest::addColumn<bool>("hideHeader");
    QTest::newRow("defaults: A4, 40 rows") << 0 << 1 << false << false;
    QTest::newRow("45 rows") << 45 << 1 << false << false;
    QTest::newRow("letter-head paper") << 40 << 1 << true << false;
    QTest::newRow("letter block hidden") << 40 << 1 << false << true;
    // Two copies must give exactly one page each.
    QTest::newRow("two copies, a page each") << 40 << 2 << false << false;
}

void TestInvoicePrint::pageHoldsRowsPerPage()
{
    // An invoice of no more lines than Rows/Pg is one page: its empty rows fill the page, and
    // the totals, amount in words and signature stand below them on it.
    QFETCH(int, rowsPerPage);
    QFETCH(int, copies);
    QFETCH(bool, letterHead);
    QFETCH(bool, hideHeader);
    // Clears init's ten rows, so that a rowsPerPage of 0 really uses the window's default of 40.
    clearSettings();
    if (rowsPerPage > 0) storeSetting("hsICount", rowsPerPage);
    frmPrint_InvFormat f;
    // Copies are set before the load, so the first build already makes one page per copy.
    f.udCopies->setValue(copies);
    f.Connect_PrintInvFormat(SaleInState, 7);
    // The boxes rebuild the preview at once.
    f.chkLetterHead->setChecked(letterHead);
    f.chkHideHEader->setChecked(hideHeader);
    // With no width stored, the page is A4 at 11906.
    QCOMPARE(f.vp->PageWidth(), 11906.0);
    QCOMPARE(f.vp->PageCount(), copies);
    const int n = rowsPerPage > 0 ? rowsPerPage : 40;
    // With the letter head, the letter block table is left out and the item table becomes table 3.
    QCOMPARE(rowOf(*f.vp, tItems - (letterHead ? 1 : 0), QStringLiteral("Net Amount")), n + 5);
    const double bottom = f.vp->PageHeight() - f.vp->MarginBottom();
    for (int p = 1; p <= copies; ++p) {
        const QStringList texts = f.vp->PageTexts(p);
        // PageTexts must contain these exact strings. "Net Amount " is drawn with a trailing
        // blank.
        for (const char *t : {"Banarasi", "Remarks/Narration :", "Net Amount ", "1498.50",
                              "Authorised Signatory", "Created By :Admin"})
            QVERIFY2(texts.contains(QString::fromLatin1(t)), t);
        // Filled exactly: the created-by line stands at the foot of the page.
        double lowest = 0;
        // The lowest bottom edge of any text on the page must fall within PadY + 5 above the
        // bottom margin without crossing it. This shows the padding rows filled the page exactly.
        for (const Op *op : ops(*f.vp, p, Op::Text)) lowest = std::max(lowest, op->rect.bottom());
        QVERIFY2(lowest <= bottom && lowest > bottom - PadY - 5, qPrintable(QString::number(bottom - lowest)));
    }
    checkOnPaper(*f.vp);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("one-page.pdf"));
    QVERIFY(f.vp->ExportPDF(path));
    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), copies);
    for (const QString &page : pages)
        for (const char *t : {"Net Amount", "1498.50", "One Thousand Four Hundred Ninety Eight and Fifty Only",
                              "Authorised Signatory", "Created By :Admin"})
            QVERIFY2(page.contains(QString::fromLatin1(t)), t);
}

void TestInvoicePrint::moreLinesThanRowsRunOn()
{
    // One line more than Rows/Pg: no empty rows, and the table runs on to a second page.
    clearSettings();
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(FortyOneLines, 7);
    QCOMPARE(f.hsICount->value(), 40);
    // With more lines than rows there is no padding, so "Net Amount" comes at 41 + 5 = 46.
    QCOMPARE(rowOf(*f.vp, tItems, QStringLiteral("Net Amount")), 41 + 5);
    QCOMPARE(f.vp->PageCount(), 2);
    // FindPage gives the page on which a text first appears. The 41st line and the whole totals
    // block move to page 2.
    QCOMPARE(f.vp->FindPage(QStringLiteral("F001")), 1);
    QCOMPARE(f.vp->FindPage(QStringLiteral("F041")), 2);
    QCOMPARE(f.vp->FindPage(QStringLiteral("Net Amount")), 2);
    QCOMPARE(f.vp->FindPage(QStringLiteral("Authorised Signatory")), 2);
    checkOnPaper(*f.vp);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("forty-one.pdf"));
    QVERIFY(f.vp->ExportPDF(path));
    const QString all = pdfPages(path).join(QStringLiteral("\n"));
    // Each of the 41 codes must appear exactly once and in order across the page break.
    int at = 0;
    for (int i = 1; i <= 41; ++i) {
        const QString code = QStringLiteral("F%1").arg(i, 3, 10, QLatin1Char('0'));
        QCOMPARE(all.count(code), 1);
        const int next = int(all.indexOf(code));
        QVERIFY2(next > at, qPrintable(code));
        at = next;
    }
}

void TestInvoicePrint::documentsFitThePaper_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("leftMargin");
    QTest::addColumn<int>("pageWidth");        // 0: A4
    QTest::addColumn<QStringList>("whole");    // texts the PDF shows whole
    // Texts each kind of document must show as whole words. big lists the largest figure and its
    // double, and payment lists the voucher's own headings and amount.
    const QStringList sale{"Description", "Discount", "Taxable", "HSN Code", "Remarks/Narration", "1062.00", "1498.50"};
    const QStringList big{"Description", "Discount", "9999999999.99", "19999999999.98"};
    const QStringList payment{"Account", "Debit", "Credit", "2500000.50"};
    // 0 is below the window's range: it takes 200, the smallest it allows.
    for (int margin : {0, 1440, 3000, 5000}) {
        // The margin is appended to each row's name, so a failure shows which margin it came from.
        const QByteArray at = " at left margin " + QByteArray::number(margin);
        QTest::newRow(("sale" + at).constData()) << int(SaleInState) << 7 << margin << 0 << sale;
        QTest::newRow(("sale out of state" + at).constData())
            << int(SaleOutOfState) << 7 << margin << 0 << QStringList{"Description", "IGST", "16200.00", "106200.00"};
        QTest::newRow(("largest figures" + at).constData()) << int(BigFigures) << 7 << margin << 0 << big;
        QTest::newRow(("payment" + at).constData()) << int(Payment) << 2 << margin << 0 << payment;
    }
    // The narrowest paper with the largest margin would leave nothing to print on.
    QTest::newRow("sale on narrow paper") << int(SaleInState) << 7 << 5000 << 5000 << QStringList{};
    QTest::newRow("payment on narrow paper") << int(Payment) << 2 << 5000 << 5000 << payment;
}

void TestInvoicePrint::documentsFitThePaper()
{
    QFETCH(int, id);
    QFETCH(int, type);
    QFETCH(int, leftMargin);
    QFETCH(int, pageWidth);
    QFETCH(QStringList, whole);
    // For the big-figures rows, every amount becomes the twelve-digit figure within the state.
    if (id == BigFigures) QVERIFY(setFigures(QStringLiteral("9999999999.99"), false));
    storeSetting("udLM", leftMargin);
    if (pageWidth > 0) storeSetting("udPW", pageWidth);
    // No message box is expected for any of these settings.
    ScriptedBoxes boxes;
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(id, type);
    QVERIFY(boxes.calls.isEmpty());
    // The expected margin is the stored value raised to at least 200. When the narrow width is
    // stored, it is half the page width less 400 instead, 5000 / 2 - 400 = 2100 on a 5000 page, so
    // the 5000 margin gives way.
    QCOMPARE(f.vp->MarginLeft(), pageWidth > 0 ? f.vp->PageWidth() / 2 - 400 : std::max(leftMargin, 200));
    checkOnPaper(*f.vp);
    // checkOnPaper's QVERIFY only left the helper, so the slot stops here once a failure is
    // recorded.
    if (QTest::currentTestFailed()) return;

    // Captions are never cut inside a word: the heading cells hold their words whole.
    if (type == 7) {
        // Each heading cell's lines, joined with a space, must equal the heading, so a break can
        // only fall between words.
        for (int c = 1; c <= 12; ++c) {
            QStringList words = cell(*f.vp, tItems, 1, c).split(QLatin1Char('\n'));
            QCOMPARE(words.join(QLatin1Char(' ')), ItemHeadings[c - 1]);
        }
        const int remarks = rowOf(*f.vp, tItems, QStringLiteral("Remarks/Narration"));
        QVERIFY(remarks > 0);
        // The out-of-state sale has no remark, so only the label is expected.
        const QString remark = id == SaleOutOfState ? QString() : QStringLiteral(" Deliver before Diwali");
        QCOMPARE(collapse(cell(*f.vp, tItems, remarks, 1).replace(QLatin1Char('\n'), QLatin1Char(' '))),
                 QStringLiteral("Remarks/Narration :") + remark);
    } else {
        // The payment's heading and both amounts, each expected whole in a single cell.
        QCOMPARE(cell(*f.vp, vLines, 1, 1), QStringLiteral("Account"));
        QCOMPARE(cell(*f.vp, vLines, 2, 2), QStringLiteral("2500000.50"));
        QCOMPARE(cell(*f.vp, vLines, 3, 3), QStringLiteral("2500000.50"));
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fit.pdf"));
    QVERIFY(f.vp->ExportPDF(path));
    const QString text = pdfPages(path).join(QStringLiteral("\n"));
    QVERIFY(!text.isEmpty());
    // Each expected text must stand whole in the exported text, and the failure shows the whole
    // PDF text.
    for (const QString &w : whole) QVERIFY2(standsWhole(text, w), qPrintable(w + QStringLiteral("\n") + text));
}

void TestInvoicePrint::figuresWhole_data()
{
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QString>("twice");
    QTest::addColumn<bool>("interstate");
    // Each figure with its double, from one lakh up to twelve digits with the decimals. Every pair
    // runs once within the state and once out of it.
    const QList<QPair<const char *, const char *>> figures = {
        {"100000.00", "200000.00"},         {"120500.00", "241000.00"},         {"999999.99", "1999999.98"},
        {"1000000.00", "2000000.00"},       {"1498231.00", "2996462.00"},       {"9999999.99", "19999999.98"},
        {"10000000.00", "20000000.00"},     {"99999999.99", "199999999.98"},    {"999999999.99", "1999999999.98"},
        {"9999999999.99", "19999999999.98"}};
    for (const auto &[one, two] : figures) {
        QTest::newRow((QByteArray(one) + " within the state").constData()) << one << two << false;
        QTest::newRow((QByteArray(one) + " out of the state").constData()) << one << two << true;
    }
}

void TestInvoicePrint::figuresWhole()
{
    // At the widths the document gives its columns (left margin 1440 on A4), every amount stands
    // whole on one line of its cell, in a smaller size where its column is too narrow for it.
    QFETCH(QString, figure);
    QFETCH(QString, twice);
    QFETCH(bool, interstate);
    // Every amount of the big-figures line and header becomes the figure, and IsInterstate is set
    // for the row.
    QVERIFY(setFigures(figure, interstate));
    storeSetting("udLM", 1440);
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(BigFigures, 7);
    // 11906 - 1440 - 400 = 10066, the same width descriptionColumnWidth checks.
    QCOMPARE(f.PrintWidth, 10066);
    QCOMPARE(f.vp->PageCount(), 1);
    checkOnPaper(*f.vp);
    if (QTest::currentTestFailed()) return;

    // The first totals row. One line at init's ten rows per page puts the heading in row 1, the
    // line in row 2 and padding to row 11, so the totals start at row 12.
    const int e = 10 + 2;
    struct Want { int row, col; QString text; };
    // The line's discount, taxable, cess and amount cells. The tax value and taxable value rows
    // under Total and Cess, with the double under Total in the tax row. Column 12 of all four
    // totals rows: total, discount, round-up and net.
    QList<Want> cells = {{2, 6, QStringLiteral("10 %\n") + figure}, {2, 7, figure}, {2, 11, QStringLiteral("1 %\n") + figure},
                         {2, 12, figure}, {e + 1, 4, twice}, {e + 1, 5, figure}, {e + 2, 4, figure},
                         {e + 2, 5, figure}, {e, 12, figure}, {e + 1, 12, figure}, {e + 2, 12, figure},
                         {e + 3, 12, figure}};
    // Out of the state, the IGST cells in the line and the summary are expected. Within it, the
    // SGST and CGST cells are expected.
    if (interstate) {
        cells += {{2, 10, QStringLiteral("18 %\n") + figure}, {e + 1, 6, figure}, {e + 2, 6, figure}};
    } else {
        cells += {{2, 8, QStringLiteral("9 %\n") + figure}, {2, 9, QStringLiteral("9 %\n") + figure}, {e + 1, 7, figure},
                  {e + 1, 8, figure}, {e + 2, 7, figure}, {e + 2, 8, figure}};
    }
    // Each cell must hold exactly its text, which means the figure stands on a single line with
    // nothing cut off.
    for (const Want &w : cells)
        QVERIFY2(cell(*f.vp, tItems, w.row, w.col) == w.text,
                 qPrintable(QStringLiteral("row %1 col %2: %3").arg(w.row).arg(w.col).arg(cell(*f.vp, tItems, w.row, w.col))));
    // A figure too wide for its column at the size asked is printed smaller, never larger, and
    // never below 7 points.
    for (const Op *op : ops(*f.vp, 1, Op::Text)) {
        // Only the figure and its double in the item table are checked.
        if (op->table != tItems || (op->text != figure && op->text != twice)) continue;
        const double size = f.vp->Fonts()[size_t(op->font)].size;
        // The Amount column asks for 9 points and the other columns for 8, and a figure never gets
        // more than its column asks for.
        QVERIFY(size <= (op->col == 12 ? 9 : 8));
        QVERIFY2(size >= 7, qPrintable(QStringLiteral("row %1 col %2: %3").arg(op->row).arg(op->col).arg(size)));
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("figures.pdf"));
    QVERIFY(f.vp->ExportPDF(path));
    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), 1);
    for (const QString &w : {figure, twice, QStringLiteral("Description"), QStringLiteral("Discount"),
                             QStringLiteral("Remarks/Narration"), QStringLiteral("Net Amount")})
        QVERIFY2(standsWhole(pages.first(), w), qPrintable(w + QStringLiteral("\n") + pages.first()));
    // The figure must appear in at least ten places on the page, whole each time.
    QVERIFY(pages.first().count(figure) >= 10);
}

void TestInvoicePrint::figuresReadableOnPaper_data()
{
    QTest::addColumn<int>("leftMargin");
    QTest::addColumn<bool>("interstate");
    // The widest paper's room, the window's own margin, and a margin that leaves the table less
    // than its columns ask for.
    for (const int margin : {200, 1440, 2000}) {
        QTest::addRow("left margin %d, within the state", margin) << margin << false;
        QTest::addRow("left margin %d, out of the state", margin) << margin << true;
    }
}

void TestInvoicePrint::figuresReadableOnPaper()
{
    // Twelve-digit figures in every figure column of the invoice: on paper every one of them is
    // printed at 7 points or more. The other columns give up the room; the description wraps,
    // and every word of it is printed.
    QFETCH(int, leftMargin);
    QFETCH(bool, interstate);
    const QString figure = QStringLiteral("9999999999.99");
    const QString twice = QStringLiteral("19999999999.98");
    QVERIFY(setFigures(figure, interstate));
    // A long print name that cannot fit a narrowed description column, so it has to wrap.
    const QString name = QStringLiteral("Handloom Banarasi Silk Saree with Zari Border and Blouse Piece");
    QVERIFY(exec(QStringLiteral("UPDATE Products SET PrintName='%1' WHERE ProductID=901").arg(name)));
    // Restores the empty print name, however the slot ends.
    const auto restored = qScopeGuard([] { exec(QStringLiteral("UPDATE Products SET PrintName='' WHERE ProductID=901")); });
    storeSetting("udLM", leftMargin);
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(BigFigures, 7);
    checkOnPaper(*f.vp);
    if (QTest::currentTestFailed()) return;
    // Two words whose size the document sets and prints as asked, regular and bold: the glyph
    // height a point takes on paper.
    double regular = 0, bold = 0;
    for (const Op *op : ops(*f.vp, 1, Op::Text)) {
        const QePrintEngine::PrintFont font = f.vp->Fonts()[size_t(op->font)];
        if (op->table != tItems) continue;
        // "Tax" is the first word of the "Tax Value" label. "Net Amount " counts only when drawn
        // in bold, otherwise bold stays 0.
        if (op->text.split(QLatin1Char(' ')).first() == QLatin1String("Tax")) regular = font.size;
        if (op->text == QLatin1String("Net Amount ")) bold = font.bold ? font.size : 0;
    }
    // The sizes the document asked for. Read back from the PDF, they convert glyph heights into
    // points.
    QCOMPARE(regular, 8.0);
    QCOMPARE(bold, 9.0);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("readable.pdf"));
    QVERIFY(f.vp->ExportPDF(path));
    const std::vector<PdfPage> pages = pdfWords(path);
    QCOMPARE(int(pages.size()), 1);
    // The height of the first PDF word equal to the given text, or 0 when there is none.
    auto heightOf = [&](const QString &word) {
        for (const PdfWord &w : pages.front().words)
            if (w.text == word) return w.box.height();
        return 0.0;
    };
    // The larger of the two: a size read with it is never more than the size printed.
    const double perPoint = std::max(heightOf(QStringLiteral("Tax")) / regular, heightOf(QStringLiteral("Net")) / bold);
    // At least one of the two words must be found, otherwise every size below would be
    // meaningless.
    QVERIFY(perPoint > 0);
    int figures = 0;
    for (const PdfWord &w : pages.front().words) {
        if (w.text != figure && w.text != twice) continue;
        ++figures;
        // A figure's height divided by the height per point gives its printed size, which must be
        // at least 7 points, with a little slack for rounding.
        const double size = w.box.height() / perPoint;
        QVERIFY2(size >= 7 - 0.01, qPrintable(QStringLiteral("%1 at %2,%3: %4 points").arg(w.text)
                                                  .arg(w.box.left()).arg(w.box.top()).arg(size)));
    }
    // At least fifteen figures must be found as single PDF words, so most of them were not split.
    QVERIFY2(figures >= 15, qPrintable(QString::number(figures)));
    const QString text = pdfPages(path).join(QLatin1Char('\n'));
    const QString description = name + QStringLiteral("(CS01)");
    // The description with the product code must appear, in order, in the text of the whole PDF,
    // and each of its words must also stand whole.
    const QString missing = firstMissing(text, description);
    QVERIFY2(missing.isEmpty(), qPrintable(missing + QStringLiteral("\n") + text));
    for (const QString &word : description.split(QLatin1Char(' ')))
        QVERIFY2(standsWhole(text, word), qPrintable(word + QStringLiteral("\n") + text));
    // The description wraps: it is more than one line.
    int descriptionLines = 0;
    // Counts the text ops of the description cell. More than one means the name was wrapped.
    for (const Op *op : ops(*f.vp, 1, Op::Text))
        if (op->table == tItems && op->row == 2 && op->col == 2) ++descriptionLines;
    QVERIFY(descriptionLines > 1);
}

void TestInvoicePrint::invoiceWithoutLines()
{
    ScriptedBoxes boxes;
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(ReturnWithoutLines, 9);
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("No Rec Found")});
    // The low three bits of the style hold the button set, and only OK is expected.
    QCOMPARE(boxes.calls.first().style & 0x7, int(vb::vbOKOnly));
    // No "SN" heading means the item table was left out.
    QVERIFY(rowOf(*f.vp, tItems, QStringLiteral("SN")) == 0);
    // Header and footer still print: the footer tables move up by one.
    QCOMPARE(cell(*f.vp, tParty, 1, 2), QStringLiteral("Inv No :SR/1006"));
    // With no item table, table 4 is the signature table and table 5 the created-by line.
    QCOMPARE(cell(*f.vp, tItems, 2, 2), QStringLiteral("Authorised Signatory"));
    QVERIFY(cell(*f.vp, tItems + 1, 1, 1).startsWith(QStringLiteral("Created By :")));
}

void TestInvoicePrint::invoiceNotFound()
{
    ScriptedBoxes boxes;
    frmPrint_InvFormat f;
    // An id with no row. A box is expected, yet the header is still drawn with empty values.
    f.Connect_PrintInvFormat(99999, 7);
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("No Rec Found")});
    QCOMPARE(cell(*f.vp, tParty, 1, 2), QStringLiteral("Inv No :"));
    QCOMPARE(cell(*f.vp, tParty, 1, 3), QStringLiteral("Inv DT:"));
    QCOMPARE(cell(*f.vp, tParty, 1, 1), QStringLiteral("Party :"));
    // Table 4 opens with the signature company, so no item table was drawn here either.
    QVERIFY(cell(*f.vp, tItems, 1, 2).startsWith(QStringLiteral("For,")));
}

void TestInvoicePrint::invoicePdf_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    // Texts that must be found in the collapsed PDF text, and texts that must not be. The sale's
    // absent list covers the IGST figure of the other invoice and the two dates an empty date
    // column could print as.
    QTest::newRow("sale within the state")
        << int(SaleInState)
        << QStringList{"Shree Ganesh Traders", "Phone No. 02024401234, Email : sales@ganesh.in", "Sales",
                       "Kaveri Sarees", "Inv No :SL/1001", "Inv DT:15/07/2024", "Chalan No :CH-77",
                       "Party GST No :27AAACK1234F1Z5", "Party State Code :27(Maharashtra)",
                       "Transport :Speed Roadways", "Our Statutory Information.", "GST No : 27AABCS1234F1Z5",
                       "IFSC : SBIN0000454", "Banarasi Saree(CS01)", "Silk Odhni Royal", "Packing Charges(SV1)",
                       "1062.00", "Tax Value", "198.00", "Taxable Value", "1300.00", "97.50", "Deliver before Diwali",
                       "Amount Chargeable : One Thousand Four Hundred Ninety Eight and", "Net Amount",
                       "1498.50", ".50", "For,Shree Ganesh Traders", "Authorised Signatory", "Created By :Admin",
                       "Issued At : 10:35"}
        << QStringList{"16200.00", "01/01/1900", "30/12/1899"};
    QTest::newRow("sale out of the state")
        << int(SaleOutOfState)
        << QStringList{"Bharat Silk House", "29(Karnataka)", "16200.00", "90000.00", "IGST",
                       "One Lakh Six Thousand Two Hundred Only", "106200.00"}
        << QStringList{"Chalan No", "Pur Inv No", "01/01/1900"};
    // A purchase with a supplier's bill prints the bill, not its challan, and its title has no
    // "Cash".
    QTest::newRow("purchase with the supplier's bill")
        << int(PurchaseWithBill)
        << QStringList{"Purchase", "Surat Fabrics", "Pur Inv No :SF/889", "Pur Inv Dated :10/07/2024",
                       "One Hundred Only"}
        << QStringList{"Chalan No :CH-1", "Cash Purchase"};
    QTest::newRow("cash sale")
        << int(CashSale)
        << QStringList{"Cash Sales", "Ramesh Pawar", "Kothrud Pune", "Mobile :9822000001", "Email :ramesh@mail.in",
                       "Five Hundred Only"}
        << QStringList{"Kaveri Sarees"};
}

void TestInvoicePrint::invoicePdf()
{
    QFETCH(int, id);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    const int type = cSQL->GetValue_Long(QStringLiteral("Select VoucherTypeID From Vouchers Where VoucherID=") +
                                         QString::number(id));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("invoice.pdf"));
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(id, type);
    // The driver chooses the path and accepts in place of a user.
    QeCDlg::SetFileDialogDriver([&](QFileDialog &d) {
        d.selectFile(path);
        return true;
    });
    ScriptedBoxes boxes;
    f.cmdExportPDF->click();
    // No box means the export reported no error.
    QVERIFY(boxes.calls.isEmpty());
    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), 1);
    // Both sides are collapsed, so the column padding in the PDF text does not matter.
    const QString text = collapse(pages.first());
    for (const QString &p : present) QVERIFY2(text.contains(collapse(p)), qPrintable(p + QStringLiteral("\n") + text));
    for (const QString &a : absent) QVERIFY2(!text.contains(collapse(a)), qPrintable(a));
    // A cash party's address is printed once.
    if (id == CashSale) QCOMPARE(text.count(QStringLiteral("Mobile :9822000001")), 1);
}

void TestInvoicePrint::voucherCells_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::newRow("letter block") << int(Payment) << int(tBlock) << 1 << 1 << "Shree Ganesh Traders";
    QTest::newRow("type") << int(Payment) << int(vTitle) << 1 << 1 << "Payment";
    QTest::newRow("number") << int(Payment) << int(vTitle) << 2 << 1 << "No : PY/7";
    QTest::newRow("date") << int(Payment) << int(vTitle) << 2 << 2 << "Dated : 03/08/2024";
    QTest::newRow("heading account") << int(Payment) << int(vLines) << 1 << 1 << "Account";
    QTest::newRow("heading debit") << int(Payment) << int(vLines) << 1 << 2 << "Debit";
    QTest::newRow("heading credit") << int(Payment) << int(vLines) << 1 << 3 << "Credit";
    QTest::newRow("debit line account") << int(Payment) << int(vLines) << 2 << 1 << "Speed Roadways";
    QTest::newRow("debit line amount") << int(Payment) << int(vLines) << 2 << 2 << "2500000.50";
    QTest::newRow("debit line no credit") << int(Payment) << int(vLines) << 2 << 3 << "";
    QTest::newRow("credit line account") << int(Payment) << int(vLines) << 3 << 1 << "HDFC Bank";
    QTest::newRow("credit line no debit") << int(Payment) << int(vLines) << 3 << 2 << "";
    QTest::newRow("credit line amount") << int(Payment) << int(vLines) << 3 << 3 << "2500000.50";
    // A voucher spells its amount in the international system, in millions and thousands, while an
    // invoice uses lakhs.
    QTest::newRow("words, international") << int(Payment) << int(vWords) << 1 << 1
                                          << "Amount In Words : Two Million Five Hundred Thousand and Fifty Only";
    QTest::newRow("narration") << int(Payment) << int(vWords) << 4 << 1 << "Remarks : Freight for July";
    QTest::newRow("signature company") << int(Payment) << int(vSign) << 1 << 2 << "For,Shree Ganesh Traders";
    QTest::newRow("signatory") << int(Payment) << int(vSign) << 2 << 2 << "Authorised Signatory";
    QTest::newRow("created by") << int(Payment) << int(vCreated) << 1 << 1 << "Created By :Admin";
    QTest::newRow("issued at") << int(Payment) << int(vCreated) << 1 << 2 << "Issued At : 16:05";
    QTest::newRow("journal type") << int(Journal) << int(vTitle) << 1 << 1 << "Journal";
    // The journal's lines appear in the order they were inserted, not grouped by debit and credit.
    QTest::newRow("journal lines in entered order") << int(Journal) << int(vLines) << 2 << 1 << "Kaveri Sarees";
    QTest::newRow("half a rupee") << int(Journal) << int(vLines) << 2 << 3 << ".50";
    QTest::newRow("second line") << int(Journal) << int(vLines) << 3 << 1 << "Sales";
    QTest::newRow("zero amount empty") << int(Journal) << int(vLines) << 4 << 2 << "";
    // An amount below one rupee is spelled from "and".
    QTest::newRow("small words") << int(Journal) << int(vWords) << 1 << 1 << "Amount In Words : and Fifty Only";
}

void TestInvoicePrint::voucherCells()
{
    QFETCH(int, id);
    QFETCH(int, table);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, text);
    // The type is read from Trans, because these ids are TransID values.
    const int type = cSQL->GetValue_Long(QStringLiteral("Select VoucherTypeID From Trans Where TransID=") +
                                         QString::number(id));
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(id, type);
    QCOMPARE(collapse(cell(*f.vp, table, row, col)).trimmed(), text);
    // Mail It has nothing to send for a voucher.
    QVERIFY(f.MailFile.isEmpty());
}

void TestInvoicePrint::voucherNotFound()
{
    ScriptedBoxes boxes;
    frmPrint_InvFormat f;
    // An unknown Trans id with type 3 gives the voucher's own not-found box.
    f.Connect_PrintInvFormat(99999, 3);
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("No Such Transaction Found")});
    QCOMPARE(boxes.calls.first().style & 0x7, int(vb::vbOKOnly));
    // One page with no text on it.
    QCOMPARE(f.vp->PageCount(), 1);
    QCOMPARE(textCount(*f.vp), 0);
}

void TestInvoicePrint::typesWithoutDocument()
{
    // Types that print neither document. The three copies still give three pages, but they are
    // blank and no box is shown.
    for (int type : {0, 4, 5, 13, 51, 52}) {
        ScriptedBoxes boxes;
        frmPrint_InvFormat f;
        f.udCopies->setValue(3);
        f.Connect_PrintInvFormat(SaleInState, type);
        QCOMPARE(f.vp->PageCount(), 3);
        QCOMPARE(textCount(*f.vp), 0);
        QVERIFY(boxes.calls.isEmpty());
    }
}

void TestInvoicePrint::copiesStartNewPages()
{
    // Both documents, each with three copies.
    for (int id : {int(SaleInState), int(Payment)}) {
        frmPrint_InvFormat f;
        f.udCopies->setValue(3);
        const int type = id == Payment ? 2 : 7;
        f.Connect_PrintInvFormat(id, type);
        QCOMPARE(f.vp->PageCount(), 3);
        // The document number must appear exactly once on each page, and each page must open with
        // the letter block and end with the signature. Every copy is then whole on a page of its
        // own.
        const QString mark = id == Payment ? QStringLiteral("No : PY/7") : QStringLiteral("Inv No :SL/1001");
        for (int p = 1; p <= 3; ++p) {
            const QStringList texts = f.vp->PageTexts(p);
            QCOMPARE(texts.count(mark), 1);
            QCOMPARE(texts.first(), QStringLiteral("Shree Ganesh Traders"));
            QVERIFY(texts.contains(QStringLiteral("Authorised Signatory")));
        }
    }
}

void TestInvoicePrint::letterHeadPictures_data()
{
    QTest::addColumn<bool>("header");
    QTest::addColumn<bool>("footer");
    QTest::newRow("both pictures") << true << true;
    QTest::newRow("footer only") << false << true;
    QTest::newRow("none stored") << false << false;
}

void TestInvoicePrint::letterHeadPictures()
{
    QFETCH(bool, header);
    QFETCH(bool, footer);
    // Solid-colour images saved as JPEG to the file names the window reads its header and footer
    // pictures from. cleanup deletes both files.
    QImage head(800, 200, QImage::Format_RGB32);
    head.fill(Qt::darkBlue);
    QImage foot(800, 100, QImage::Format_RGB32);
    foot.fill(Qt::darkGreen);
    if (header) QVERIFY(head.save(QeServer::GetPictureFileName(202, 1, 0), "JPG"));
    if (footer) QVERIFY(foot.save(QeServer::GetPictureFileName(202, 1, 1), "JPG"));

    ScriptedBoxes boxes;
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(LongSale, 7);
    // Unticked: no pictures, the letter block on top.
    for (int p = 1; p <= f.vp->PageCount(); ++p) QVERIFY(ops(*f.vp, p, Op::Picture).empty());
    QCOMPARE(f.vp->PageTexts(1).first(), QStringLiteral("Shree Ganesh Traders"));

    // Ticking rebuilds at once with the letter-head margins.
    f.chkLetterHead->setChecked(true);
    QCOMPARE(f.vp->MarginTop(), 2800.0);
    QCOMPARE(f.vp->MarginBottom(), 1000.0);
    QVERIFY(f.vp->PageCount() >= 2);
    // The pictures span the page, 400 in from each edge.
    const double width = f.vp->PageWidth() - 400 - 400;
    for (int p = 1; p <= f.vp->PageCount(); ++p) {
        const auto pics = ops(*f.vp, p, Op::Picture);
        // Each page carries one picture per stored file, and no page carries one for a file that
        // does not exist.
        QCOMPARE(int(pics.size()), int(header) + int(footer));
        for (const Op *pic : pics) {
            // A picture that starts above the 2800 top margin is the header.
            const bool isHeader = pic->rect.top() < 2800;
            // The header box runs from 300 down, 2500 tall, ending at the 2800 top margin. The
            // footer box is 700 tall and starts in the bottom 1000.
            const QRectF box = isHeader ? QRectF(400, 300, width, 2500)
                                        : QRectF(400, f.vp->PageHeight() - 1000, width, 700);
            // One unit of slack on each side for rounding.
            QVERIFY(box.adjusted(-1, -1, 1, 1).contains(pic->rect));
            QVERIFY(isHeader ? header : footer);
        }
        // No company letter block while the paper carries one.
        QVERIFY(!f.vp->PageTexts(p).contains(QStringLiteral("Shree Ganesh Traders")));
    }
    // With the letter block gone, the title is the first text on the page.
    QCOMPARE(f.vp->PageTexts(1).first(), QStringLiteral("Sales"));
    QVERIFY(boxes.calls.isEmpty());

    // Exported, the pictures are in the file: no page text moves into them.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letterhead.pdf"));
    QVERIFY(f.vp->ExportPDF(path));
    QVERIFY(!pdfPages(path).first().contains(QStringLiteral("Shree Ganesh Traders")));
}

void TestInvoicePrint::hideHeaderText()
{
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(SaleInState, 7);
    // The top of the invoice-number cell while the letter block is shown.
    const double partyTop = cellTexts(*f.vp, 1, tParty, 1, 2).front()->rect.top();
    f.chkHideHEader->setChecked(true);
    QVERIFY(!f.vp->PageTexts(1).contains(QStringLiteral("Shree Ganesh Traders")));
    QCOMPARE(f.vp->PageTexts(1).first(), QStringLiteral("Sales"));
    // The blank band keeps the party block about where it stood.
    const double hiddenTop = cellTexts(*f.vp, 1, tParty, 1, 2).front()->rect.top();
    // With the letter block hidden, the party block must stay within 1200 units of where it was
    // and below 2000.
    QVERIFY(qAbs(hiddenTop - partyTop) < 1200);
    QVERIFY(hiddenTop > 2000);
    // With the letter head ticked the band is left out too.
    f.chkLetterHead->setChecked(true);
    // With the letter head as well, the tables renumber and the party block rises above where it
    // stood with the blank band.
    QVERIFY(cellTexts(*f.vp, 1, tParty - 1, 1, 2).front()->rect.top() < hiddenTop);
}

void TestInvoicePrint::printDialog()
{
    QTemporaryDir dir;
    frmPrint_InvFormat f;
    // Two copies, so the printed file must have two pages.
    f.udCopies->setValue(2);
    f.Connect_PrintInvFormat(SaleInState, 7);
    ScriptedBoxes boxes;
    int asked = 0;
    // The print dialog driver answers Cancel, so nothing may be printed and no box may appear.
    QePrintEngine::SetPrintDialogDriver([&](QPrinter &, int) { ++asked; return false; });
    f.cmdPrint->click();
    QCOMPARE(asked, 1);
    QVERIFY(boxes.calls.isEmpty());
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    const QString path = dir.filePath(QStringLiteral("printed.pdf"));
    int copies = 0;
    // copies receives the copy count that printInto reports from the print, which must go to the
    // PDF path.
    printInto(path, &copies);
    f.cmdPrint->click();
    QVERIFY(boxes.calls.isEmpty());
    // The copies are in the document already; the printer makes one of it.
    QCOMPARE(copies, 1);
    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), 2);
    // Both pages are copies of the invoice, with its party name on each.
    for (const QString &p : pages) QVERIFY(p.contains(QStringLiteral("Kaveri Sarees")));
}

void TestInvoicePrint::exportPdfDialog()
{
    QTemporaryDir dir;
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(Payment, 2);
    ScriptedBoxes boxes;
    // Cancelled: nothing.
    QString title;
    // Records the dialog's title and then cancels.
    QeCDlg::SetFileDialogDriver([&](QFileDialog &d) {
        title = d.windowTitle();
        return false;
    });
    f.cmdExportPDF->click();
    QCOMPARE(title, QStringLiteral("Select PDF File"));
    QVERIFY(boxes.calls.isEmpty());
    // A cancelled export writes no file and shows no box.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    // Written.
    const QString path = dir.filePath(QStringLiteral("payment.pdf"));
    QeCDlg::SetFileDialogDriver([&](QFileDialog &d) {
        d.selectFile(path);
        return true;
    });
    f.cmdExportPDF->click();
    QVERIFY(boxes.calls.isEmpty());
    const QString text = collapse(pdfPages(path).join(QStringLiteral("\n")));
    for (const char *s : {"Payment", "No : PY/7", "Dated : 03/08/2024", "Speed Roadways", "HDFC Bank", "2500000.50",
                          "Amount In Words : Two Million Five Hundred Thousand and Fifty Only",
                          "Remarks : Freight for July", "Created By :Admin"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), s);
    // A file that cannot be written is reported, not passed over.
    const QString bad = dir.filePath(QStringLiteral("no-such-folder/payment.pdf"));
    QeCDlg::SetFileDialogDriver([&](QFileDialog &d) {
        d.selectFile(bad);
        return true;
    });
    f.cmdExportPDF->click();
    // Exactly one box, and no file is left at the bad path.
    QCOMPARE(boxes.calls.size(), 1);
    QVERIFY(boxes.prompts().first().startsWith(QStringLiteral("The PDF file could not be written.")));
    QVERIFY(!QFileInfo::exists(bad));
}

void TestInvoicePrint::mailIt_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("to");
    // The To address expected for each document. The purchase party has none stored, so an empty
    // field is expected.
    QTest::newRow("party's address") << int(SaleInState) << "kaveri@textiles.in";
    QTest::newRow("cash party's address") << int(CashSale) << "ramesh@mail.in";
    QTest::newRow("party without address") << int(PurchaseWithBill) << "";
}

void TestInvoicePrint::mailIt()
{
    QFETCH(int, id);
    QFETCH(QString, to);
    const int type = cSQL->GetValue_Long(QStringLiteral("Select VoucherTypeID From Vouchers Where VoucherID=") +
                                         QString::number(id));
    // The window lives on the heap, so the slot can choose when it is destroyed and check that its
    // working folder goes with it.
    auto window = std::make_unique<frmPrint_InvFormat>();
    frmPrint_InvFormat &f = *window;
    f.Connect_PrintInvFormat(id, type);
    // For an invoice, a mail file name is set as soon as the document loads.
    QVERIFY(!f.MailFile.isEmpty());
    QString attachment, sendTo, subject, body, firstPage, folder;
    bool privateFolder = false;
    // The driver stands in for running the mail window. It reads the fields and the attachment
    // while the PDF still exists, records its folder and permissions, then closes the window.
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *m = qobject_cast<frmMailIt *>(d);
        QVERIFY(m);
        attachment = m->AttachmentFile();
        sendTo = m->txtsendTo->text();
        subject = m->txtSubject->text();
        body = m->txtBody->toPlainText();
        const QStringList pages = pdfPagesReadHere(attachment);
        firstPage = pages.value(0);
        const QFileInfo named(QFileInfo(attachment).absolutePath());
        folder = named.canonicalFilePath();
        // The folder's permissions must be exactly read, write and execute for the owner, with
        // nothing for the group or others.
        privateFolder = named.permissions() == (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        m->close();
    });
    f.cmdMailIt->click();
    // The driver was used, so the mail window really opened.
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    QCOMPARE(QFileInfo(attachment).fileName(), QStringLiteral("ov_invoice.pdf"));
    // Never a fixed name in a shared folder: a folder of its own, only for this user.
    QVERIFY(QFileInfo(attachment).absolutePath() + QLatin1Char('/') != AppFolder);
    QVERIFY(privateFolder);
    QVERIFY(firstPage.contains(QStringLiteral("Our Statutory Information.")));
    QCOMPARE(sendTo, to);
    QCOMPARE(subject, QStringLiteral("From Shree Ganesh Traders"));
    QCOMPARE(body, QStringLiteral("Dear Sir \nPlease find the attached \n\n\nRegards\n Team ,Shree Ganesh Traders"));
    // Deleted when the mail window closes, though nothing was sent.
    QVERIFY(!QFileInfo::exists(attachment));
    // The program's own working folder (one a killed run left is removed by the next), gone
    // with the print window.
    QVERIFY2(QFileInfo(folder).fileName().startsWith(QStringLiteral("Ornivex-")), qPrintable(folder));
    QVERIFY(QFileInfo::exists(folder));
    // Destroying the print window must remove the working folder.
    window.reset();
    QVERIFY(!QFileInfo::exists(folder));
}

void TestInvoicePrint::mailPdfStaysInItsFolder_data()
{
    QTest::addColumn<bool>("whileMailing");  // else before the PDF is written
    QTest::newRow("moved before the PDF is written") << false;
    QTest::newRow("moved while the mail window is open") << true;
}

// The temporary folder is a group's (setgid, no sticky bit), and another member renames the
// window's working folder and puts a link to a folder of the user's in its place. The PDF is
// written, mailed and removed in the working folder all the same, and the user's own file of
// that name stays as it was.
void TestInvoicePrint::mailPdfStaysInItsFolder()
{
    QFETCH(bool, whileMailing);
    // folders arranges the shared group folder and the user's file of the same name. ready reports
    // whether that setup worked.
    const GroupTempFolder folders(QStringLiteral("ov_invoice.pdf"));
    QVERIFY(folders.ready());

    auto window = std::make_unique<frmPrint_InvFormat>();
    window->Connect_PrintInvFormat(SaleInState, 7);
    // In the first row the folder is replaced before Mail It writes the PDF. In the second row it
    // is replaced from inside the mail window.
    if (!whileMailing) QVERIFY(folders.moveWorkFolderToHome());
    QString firstPage;
    bool inWorkFolder = false;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *m = qobject_cast<frmMailIt *>(d);
        QVERIFY(m);
        if (whileMailing) QVERIFY(folders.moveWorkFolderToHome());
        firstPage = pdfPagesReadHere(m->AttachmentFile()).value(0);
        // The PDF must be found in the renamed working folder while the mail window is open.
        inWorkFolder = folders.pdfInMovedFolder();
        m->close();
    });
    ScriptedBoxes boxes;
    window->cmdMailIt->click();
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    QVERIFY(boxes.calls.isEmpty());
    // The user's own file is as it was; the PDF was written, read and removed in the working folder.
    QCOMPARE(folders.homeChanged(), QString());
    QVERIFY(firstPage.contains(QStringLiteral("Our Statutory Information.")));
    QVERIFY(inWorkFolder);
    // After the mail window closes, the PDF is gone from the renamed folder as well.
    QVERIFY(!folders.pdfInMovedFolder());
}

void TestInvoicePrint::mailItWithoutInvoiceDoesNothing()
{
    // The payment loaded as a voucher, and as type 51, which prints no document. In both cases
    // there is no invoice PDF to mail.
    for (int type : {2, 51}) {
        frmPrint_InvFormat f;
        f.Connect_PrintInvFormat(Payment, type);
        bool opened = false;
        ThisApp::PushModalDriver([&](QDialog *d) {
            opened = true;
            d->close();
        });
        ScriptedBoxes boxes;
        f.cmdMailIt->click();
        QVERIFY(!opened);
        QVERIFY(boxes.calls.isEmpty());
        // Clears the unused driver, so it is not taken by the next loop's window or by a later
        // slot.
        ThisApp::ClearModalDrivers();
    }
}

void TestInvoicePrint::openerShowsModalWindow()
{
    QString title;
    bool modal = false;
    QString party;
    // The driver inspects the window that the opener shows modally, changes the top margin, and
    // closes it.
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *f = qobject_cast<frmPrint_InvFormat *>(d);
        QVERIFY(f);
        modal = f->isModal();
        title = f->windowTitle();
        party = cell(*f->vp, tParty, 1, 1);
        f->udTM->setValue(650);
        f->close();
    });
    ThisApp::OpenInvoicePrint(SaleInState, 7);
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    QVERIFY(modal);
    QCOMPARE(title, QStringLiteral("Print"));
    QCOMPARE(party, QStringLiteral("Party :\nKaveri Sarees"));
    // Closing the window stored the changed margin under the window's section.
    QCOMPARE(vb::GetSetting(vb::AppName(), QStringLiteral("udTM"), QStringLiteral("frmPrint_InvFormat")),
             QStringLiteral("650"));
}

void TestInvoicePrint::devModeCaption()
{
    // cleanup resets this, so later slots see the normal title.
    IsDevMode = true;
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(SaleInState, 7);
    // In dev mode, the title shows the document id instead of "Print".
    QCOMPARE(f.windowTitle(), QStringLiteral("1001"));
}

void TestInvoicePrint::offeredOperations()
{
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(SaleInState, 7);
    // Both units of the product are expected in one text. An invoice where the product has a
    // single unit gives an empty string.
    QCOMPARE(f.GetItemQtyByUnit(TwoUnits, 901), QStringLiteral("1.5 Box + 2 Pcs"));
    QCOMPARE(f.GetItemQtyByUnit(SaleInState, 901), QString());
    // StartDoc and EndDoc wrap the two direct calls. On the fresh document, the bank line becomes
    // table 1 and the three texts table 2.
    f.vp->StartDoc();
    f.PrintBankDetails(1);
    f.PrintThreeTexts(QStringLiteral("left"), QStringLiteral("middle"), QStringLiteral("right"));
    f.vp->EndDoc();
    QCOMPARE(cell(*f.vp, 1, 1, 1), QStringLiteral("Bank of Baroda, Acc No :30012345678, IFSC : SBIN0000454"));
    QCOMPARE(cell(*f.vp, 2, 1, 1), QStringLiteral("left"));
    QCOMPARE(cell(*f.vp, 2, 1, 3), QStringLiteral("right"));
    const auto three = ops(*f.vp, 1, Op::Text);
    // Left, right and right: the horizontal part of codes 3, 8 and 5.
    for (const Op *op : three)
        if (op->table == 2) QCOMPARE(int(op->align), op->col == 1 ? 0 : 2);
}

// Creates the application object that the widgets need and runs the private slots in the order
// they are declared, each *_data slot before its namesake.
QTEST_MAIN(TestInvoicePrint)
#include "tst_invoiceprint.moc"
