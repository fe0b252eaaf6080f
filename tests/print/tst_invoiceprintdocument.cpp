// The invoice document the print window lays out: its cells, rows per page, the description
// column, long invoices and remarks over pages, the paper it fits, figures kept whole and
// readable, missing invoices, the PDF read back, letter-head pictures and the hidden header.
#include "print/frmPrint_InvFormat.h"

#include "platform/print/QeVSPrinter.h"

#include "InvoicePrintFixture.h"
#include "PrintTestHelpers.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSpinBox>
#include <QtTest>

using namespace invoiceprinttest;

namespace {

// Sets every figure of the big-figures invoice to one amount: its line, its taxes, its totals.
bool setFigures(const QString &amount, bool interstate)
{
    // Both statements must succeed, and && skips the Vouchers update when the VoucherDetails one
    // fails. The amount goes in unquoted, and an interstate invoice stores -1 in IsInterstate
    // while any other stores 0.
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
    // A second engine is used only for measuring, so each op's font is set on it and not on e.
    QePrintEngine measure;
    for (int p = 1; p <= e.PageCount(); ++p) {
        // Pages() is indexed from zero, while page numbers here run from 1.
        const QePrintEngine::Page &page = e.Pages()[size_t(p - 1)];
        const double left = e.MarginLeft();
        // The right bound comes from each page's own width, so each page is held to its own edge.
        const double right = page.width - e.MarginRight();
        for (const Op &op : page.ops) {
            // Pictures are skipped here; letterHeadPictures checks their boxes itself.
            if (op.kind == Op::Picture) continue;
            // The message names the page, table, row, column, text and horizontal extent, so a
            // failure shows which op strayed.
            const QString what = QStringLiteral("page %1 table %2 row %3 col %4 \"%5\" %6..%7")
                                     .arg(p).arg(op.table).arg(op.row).arg(op.col).arg(op.text)
                                     .arg(op.rect.left()).arg(op.rect.right());
            // min and max keep the check right even for a rect whose right lies left of its left.
            // Half a unit of slack absorbs rounding of positions.
            QVERIFY2(std::min(op.rect.left(), op.rect.right()) >= left - 0.5, qPrintable(what));
            QVERIFY2(std::max(op.rect.left(), op.rect.right()) <= right + 0.5, qPrintable(what));
            // Only text has a width to measure against its box; lines need just the two margin
            // checks above.
            if (op.kind != Op::Text) continue;
            measure.setFont(e.Fonts()[size_t(op.font)]);
            // The text is measured in the very font the op records and must fit its laid-out box
            // within half a unit. A wider text would run into the next cell.
            QVERIFY2(measure.TextWidth(op.text) <= op.rect.width() + 0.5, qPrintable(what));
        }
    }
}

// Whether a text stands in a page's text as a whole, with blanks or line ends on both sides.
bool standsWhole(const QString &page, const QString &text)
{
    // The text is escaped so a dot in a figure matches only a dot, and MultilineOption lets ^ and
    // $ match at each line end. For example, "1498.50" is found in "Net 1498.50" but not in
    // "11498.50", where a digit stands before it.
    const QRegularExpression whole(QStringLiteral("(^|\\s)") + QRegularExpression::escape(text) +
                                   QStringLiteral("($|\\s)"), QRegularExpression::MultilineOption);
    return whole.match(page).hasMatch();
}

// These are the twelve item-table headings in column order, at index c-1 for column c, as
// documentsFitThePaper compares each heading cell joined back into one line.
const QStringList ItemHeadings = {QStringLiteral("SN"),      QStringLiteral("Description"), QStringLiteral("HSN Code"),
                                  QStringLiteral("Qty"),     QStringLiteral("Rate"),        QStringLiteral("Discount"),
                                  QStringLiteral("Taxable"), QStringLiteral("SGST"),        QStringLiteral("CGST"),
                                  QStringLiteral("IGST"),    QStringLiteral("Cess"),        QStringLiteral("Amount")};

} // namespace

// A Qt Test suite: each private slot is a test, and each *_data slot feeds rows to the test of the
// same name. The invoices such as SaleInState, the table indexes such as tItems and helpers such
// as storeSetting come from the fixture and the included helpers.
class TestInvoicePrintDocument : public InvoicePrintFixture {
    Q_OBJECT
private slots:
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
    void letterHeadPictures_data();
    void letterHeadPictures();
    void hideHeaderText();
};

// Each row names an invoice, a table, a 1-based row and column in that table, and the text the
// cell must hold; an empty text means the cell must be empty.
void TestInvoicePrintDocument::invoiceCells_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");

    QTest::newRow("letter block name") << int(SaleInState) << int(tBlock) << 1 << 1 << "Shree Ganesh Traders";
    QTest::newRow("letter block address") << int(SaleInState) << int(tBlock) << 2 << 1
                                          << "12 Market Road  Pune  411002 Maharashtra";
    // Title.
    QTest::newRow("title on account") << int(SaleInState) << int(tTitle) << 1 << 1 << "Sales";
    // The title follows the voucher: the same cell reads Sales, Cash Sales, Cash Purchase or Sales
    // Return depending on the invoice.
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
    // With empty expected text, a purchase with only a challan and a sale with none both print
    // nothing in the challan cell of row 2.
    QTest::newRow("purchase challan not shown") << int(PurchaseChallanOnly) << int(tParty) << 2 << 2 << "";
    QTest::newRow("no challan, no row 2") << int(SaleOutOfState) << int(tParty) << 2 << 2 << "";
    QTest::newRow("way bill") << int(SaleInState) << int(tParty) << 3 << 2 << "WayBill Ref No :WB-5";
    QTest::newRow("way bill date") << int(SaleInState) << int(tParty) << 3 << 3 << "Way Bill ref Dt :15/07/2024";
    // The sale with no way bill date gets only the caption, with no placeholder date after it.
    QTest::newRow("no way bill date printed as 1900") << int(SaleOutOfState) << int(tParty) << 3 << 3
                                                      << "Way Bill ref Dt :";
    QTest::newRow("party GSTIN") << int(SaleInState) << int(tParty) << 4 << 2 << "Party GST No :27AAACK1234F1Z5";
    QTest::newRow("party state") << int(SaleInState) << int(tParty) << 4 << 3 << "Party State Code :27(Maharashtra)";
    // A cash sale has no party GSTIN or state, so the captions stand alone and the state code
    // keeps its empty brackets.
    QTest::newRow("cash GSTIN empty") << int(CashSale) << int(tParty) << 4 << 2 << "Party GST No :";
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
    // Goods lines come before the service line. The first goods line shows its name with the code
    // in brackets; the second shows its print name.
    QTest::newRow("goods first: name and code") << int(SaleInState) << int(tItems) << 2 << 2 << "Banarasi Saree(CS01)";
    QTest::newRow("goods second: print name") << int(SaleInState) << int(tItems) << 3 << 2 << "Silk Odhni Royal";
    QTest::newRow("service last") << int(SaleInState) << int(tItems) << 4 << 2 << "Packing Charges(SV1)";
    QTest::newRow("HSN") << int(SaleInState) << int(tItems) << 2 << 3 << "5208";
    QTest::newRow("qty and unit") << int(SaleInState) << int(tItems) << 2 << 4 << "2 Pcs";
    QTest::newRow("fractional qty") << int(SaleInState) << int(tItems) << 3 << 4 << "1.5 Pcs";
    QTest::newRow("rate") << int(SaleInState) << int(tItems) << 2 << 5 << "500";
    // Worked: 2 Pcs at 500 is 1000, and 10 % off is 100.00, leaving taxable 900.00. SGST at 9 % is
    // 81.00, and with CGST at the same rate the line comes to 900 + 81 + 81 = 1062.00.
    QTest::newRow("discount") << int(SaleInState) << int(tItems) << 2 << 6 << "10 %\n100.00";
    QTest::newRow("no discount") << int(SaleInState) << int(tItems) << 3 << 6 << "";
    QTest::newRow("service no qty") << int(SaleInState) << int(tItems) << 4 << 4 << "";
    QTest::newRow("service no rate") << int(SaleInState) << int(tItems) << 4 << 5 << "";
    QTest::newRow("service taxable") << int(SaleInState) << int(tItems) << 4 << 7 << "100.00";
    QTest::newRow("taxable") << int(SaleInState) << int(tItems) << 2 << 7 << "900.00";
    QTest::newRow("SGST") << int(SaleInState) << int(tItems) << 2 << 8 << "9 %\n81.00";
    // The 1.5 Pcs line is taxable at 300 (the taxable-with-cess total). 2.5 % of 300 is 7.50 and 1
    // % cess is 3.00.
    QTest::newRow("CGST") << int(SaleInState) << int(tItems) << 3 << 9 << "2.5 %\n7.50";
    QTest::newRow("no IGST within state") << int(SaleInState) << int(tItems) << 2 << 10 << "";
    QTest::newRow("cess") << int(SaleInState) << int(tItems) << 3 << 11 << "1 %\n3.00";
    QTest::newRow("line amount") << int(SaleInState) << int(tItems) << 2 << 12 << "1062.00";
    // Row 41 lies between the last line (row 4) and the totals at 42, so it is padding and must be
    // empty.
    QTest::newRow("padding rows empty") << int(SaleInState) << int(tItems) << 41 << 2 << "";
    // Totals block with forty rows per page: rows 42 to 45.
    QTest::newRow("remarks") << int(SaleInState) << int(tItems) << 42 << 1 << "Remarks/Narration :\nDeliver before Diwali";
    QTest::newRow("summary total") << int(SaleInState) << int(tItems) << 42 << 4 << "Total";
    QTest::newRow("summary cess") << int(SaleInState) << int(tItems) << 42 << 5 << "Cess";
    QTest::newRow("summary no IGST label") << int(SaleInState) << int(tItems) << 42 << 6 << "";
    QTest::newRow("summary CGST") << int(SaleInState) << int(tItems) << 42 << 7 << "CGST";
    QTest::newRow("summary SGST") << int(SaleInState) << int(tItems) << 42 << 8 << "SGST";
    QTest::newRow("tax value label") << int(SaleInState) << int(tItems) << 43 << 3 << "Tax Value";
    // Worked: CGST 97.50 + SGST 97.50 + cess 3.00 = 198.00, and taxable 1300.00 + 198.00 = 1498.00
    // total. A roundup of .50 then gives the net of 1498.50.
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
    // A zero discount leaves its cell empty.
    QTest::newRow("zero discount empty") << int(SaleInState) << int(tItems) << 43 << 12 << "";
    QTest::newRow("roundup label") << int(SaleInState) << int(tItems) << 44 << 10 << "Roundup";
    // The roundup is printed without a leading zero, as .50.
    QTest::newRow("half a rupee") << int(SaleInState) << int(tItems) << 44 << 12 << ".50";
    // The words spell the net 1498.50, with the fifty after "and".
    QTest::newRow("amount in words, Indian") << int(SaleInState) << int(tItems) << 45 << 1
                                             << "Amount Chargeable : One Thousand Four Hundred Ninety Eight and Fifty Only";
    QTest::newRow("net label") << int(SaleInState) << int(tItems) << 45 << 10 << "Net Amount";
    QTest::newRow("net amount") << int(SaleInState) << int(tItems) << 45 << 12 << "1498.50";
    // Out of the state: IGST only.
    QTest::newRow("out of state SGST empty") << int(SaleOutOfState) << int(tItems) << 2 << 8 << "";
    // Out of the state only IGST is filled: 18 % of taxable 90000.00 is 16200.00.
    QTest::newRow("out of state IGST") << int(SaleOutOfState) << int(tItems) << 2 << 10 << "18 %\n16200.00";
    QTest::newRow("out of state IGST label") << int(SaleOutOfState) << int(tItems) << 42 << 6 << "IGST";
    QTest::newRow("out of state no CGST label") << int(SaleOutOfState) << int(tItems) << 42 << 7 << "";
    QTest::newRow("out of state IGST tax") << int(SaleOutOfState) << int(tItems) << 43 << 6 << "16200.00";
    QTest::newRow("out of state taxable") << int(SaleOutOfState) << int(tItems) << 44 << 6 << "90000.00";
    // 90000 + 16200 = 106200, read in the Indian system as One Lakh Six Thousand Two Hundred.
    QTest::newRow("lakh in words") << int(SaleOutOfState) << int(tItems) << 45 << 1
                                   << "Amount Chargeable : One Lakh Six Thousand Two Hundred Only";
    // Footer.
    QTest::newRow("signature company") << int(SaleInState) << int(tSign) << 1 << 2 << "For,Shree Ganesh Traders";
    QTest::newRow("signatory") << int(SaleInState) << int(tSign) << 2 << 2 << "Authorised Signatory";
    QTest::newRow("created by") << int(SaleInState) << int(tCreated) << 1 << 1 << "Created By :Admin";
    // The issued-at cell holds the time only, with no date.
    QTest::newRow("issued at: time only") << int(SaleInState) << int(tCreated) << 1 << 2 << "Issued At : 10:35";
}

void TestInvoicePrintDocument::invoiceCells()
{
    QFETCH(int, id);
    QFETCH(int, table);
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(QString, text);
    // The voucher type is read from Vouchers, so each row prints under its own type, since the
    // print call takes both.
    const int type = cSQL->GetValue_Long(QStringLiteral("Select VoucherTypeID From Vouchers Where VoucherID=") +
                                         QString::number(id));
    // Forty rows per page fixes where the totals rows fall, and the row numbers in the data rely
    // on that: the remarks row is at 42 and Net Amount at 45.
    storeSetting("hsICount", 40);
    // boxes stays alive across the print call to take any message box the form raises.
    ScriptedBoxes boxes;
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(id, type);
    // Blanks are compared loosely: a cell's lines may lose trailing blanks when they are drawn.
    QCOMPARE(collapse(cell(*f.vp, table, row, col)).replace(QStringLiteral(" \n"), QStringLiteral("\n")).trimmed(),
             collapse(text));
}

// netRow is where Net Amount stands: rows per page + 5 when the lines fit, else lines + 5. So 3
// lines with 10 rows give 15, and 60 lines with either 40 or 45 rows give 65.
void TestInvoicePrintDocument::rowsPerPage_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("rowsPerPage");
    QTest::addColumn<int>("netRow");
    QTest::newRow("3 lines, 40 rows: 45 rows") << int(SaleInState) << 40 << 45;
    QTest::newRow("3 lines, 10 rows: 15 rows") << int(SaleInState) << 10 << 15;
    QTest::newRow("60 lines, 40 rows: 65 rows") << int(LongSale) << 40 << 65;
    QTest::newRow("60 lines, 45 rows: 65 rows") << int(LongSale) << 45 << 65;
}

void TestInvoicePrintDocument::rowsPerPage()
{
    QFETCH(int, id);
    QFETCH(int, rowsPerPage);
    QFETCH(int, netRow);
    storeSetting("hsICount", rowsPerPage);
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(id, 7);
    // Remarks stand three rows above Net Amount in every case.
    QCOMPARE(rowOf(*f.vp, tItems, QStringLiteral("Net Amount")), netRow);
    QCOMPARE(rowOf(*f.vp, tItems, QStringLiteral("Remarks/Narration")), netRow - 3);
    // No line text stands in the padding rows.
    const int lines = id == LongSale ? 60 : 3;
    // Padding runs from the row after the last line (the heading is row 1 and lines start at row
    // 2) to the row before the remarks. With 3 lines and 40 rows that is rows 5 to 41; with 60
    // lines the range is empty.
    for (int r = lines + 2; r <= netRow - 4; ++r)
        for (int c = 1; c <= 12; ++c) QVERIFY2(cell(*f.vp, tItems, r, c).isEmpty(), qPrintable(QString::number(r)));
    // The last line's description, at row lines + 1, must be present, so the padding checked above
    // begins right after real content.
    QVERIFY(!cell(*f.vp, tItems, lines + 1, 2).isEmpty());
}

void TestInvoicePrintDocument::descriptionColumnWidth()
{
    // Column widths of the item table from its column lines; left to right, as a ratio of the
    // widths the table was given when it is scaled to the page.
    auto widths = [](const QePrintEngine &e, double *left, double *right) {
        std::vector<double> xs;
        for (const Op *op : ops(e, 1, Op::Line))
            if (op->table == tItems && !isHorizontal(op)) xs.push_back(op->rect.left());
        std::sort(xs.begin(), xs.end());
        // Rules drawn once per row share an x position; unique with a half-unit tolerance keeps
        // one edge per column boundary.
        xs.erase(std::unique(xs.begin(), xs.end(), [](double a, double b) { return std::abs(a - b) < 0.5; }), xs.end());
        *left = xs.front();
        *right = xs.back();
        QList<int> w;
        for (size_t i = 1; i < xs.size(); ++i) w << qRound(xs[i] - xs[i - 1]);
        return w;
    };
    // Each expected width is multiplied by the factor and rounded, matching how widths are read
    // back from the rules.
    auto scaled = [](QList<int> w, double factor) {
        for (int &x : w) x = qRound(x * factor);
        return w;
    };
    // These are the ten figure column widths after SN and Description, summing to 1300 + 8 × 800 +
    // 1000 = 8700. With SN's 500 and a description of 800 the table asks for 10000.
    const QList<int> figures{1300, 800, 800, 800, 800, 800, 800, 800, 800, 1000};
    double left = 0, right = 0;
    // Left margin 1440 on A4: a printable width of 10066, above 10000: the widths as given,
    // filling the printable width exactly.
    storeSetting("udLM", 1440);
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(SaleInState, 7);
    // 11906 wide A4 less the 1440 margin and a further 400 leaves 10066.
    QCOMPARE(f.PrintWidth, 10066);
    // 9200 is SN's 500 plus the figure columns' 8700, so the description takes 10066 − 9200 = 866.
    QCOMPARE(widths(*f.vp, &left, &right), QList<int>({500, 10066 - 9200}) + figures);
    QCOMPARE(left, 1440.0);
    QCOMPARE(right, 1440.0 + 10066);
    // With 10000 or less the description keeps the width of a figure column and the whole table
    // is scaled down to the printable width.
    f.udLM->setValue(1600);
    f.cmdRefresh->click();
    // 11906 − 1600 − 400 = 9906, which is under 10000, so each asked width becomes width × 9906 /
    // 10000.
    QCOMPARE(f.PrintWidth, 9906);
    QCOMPARE(widths(*f.vp, &left, &right), scaled(QList<int>({500, 800}) + figures, 9906.0 / 10000));
    QCOMPARE(qRound(right), 1600 + 9906);
    // A very narrow page likewise.
    f.udPW->setValue(9000);
    f.cmdRefresh->click();
    QCOMPARE(f.PrintWidth, 7000);
    QCOMPARE(widths(*f.vp, &left, &right), scaled(QList<int>({500, 800}) + figures, 7000.0 / 10000));
    QCOMPARE(qRound(right), 1600 + 7000);
    // Even at 7000 the first line's description is still printed.
    QVERIFY(!cell(*f.vp, tItems, 2, 2).isEmpty());
    QCOMPARE(rowOf(*f.vp, tItems, QStringLiteral("Net Amount")), 15);
}

void TestInvoicePrintDocument::manyLinesRunOverPages()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.pdf"));
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(LongSale, 7);
    // Sixty lines cannot fit one page.
    QVERIFY(f.vp->PageCount() >= 2);
    QVERIFY(f.vp->ExportPDF(path));
    const QStringList pages = pdfPages(path);
    // pdfPages yields one string per page, and their number must match the engine's page count.
    QCOMPARE(pages.size(), f.vp->PageCount());
    QVERIFY(pages.first().contains(QStringLiteral("Inv No :SL/1007")));
    // H001 on page one but H060 only on the last page, together with the totals, the words and the
    // signature, shows that the totals follow the final line.
    QVERIFY(pages.first().contains(QStringLiteral("H001")));
    QVERIFY(!pages.first().contains(QStringLiteral("H060")));
    QVERIFY(pages.last().contains(QStringLiteral("H060")));
    QVERIFY(pages.last().contains(QStringLiteral("Net Amount")));
    QVERIFY(pages.last().contains(QStringLiteral("Six Thousand Only")));
    QVERIFY(pages.last().contains(QStringLiteral("Authorised Signatory")));
    // Every line is printed once, in order.
    const QString all = pages.join(QStringLiteral("\n"));
    // Each line code must appear exactly once, so a line repeated at a page break fails. Each
    // position must also lie past the one before, which proves order.
    int at = 0;
    for (int i = 1; i <= 60; ++i) {
        const QString code = QStringLiteral("H%1").arg(i, 3, 10, QLatin1Char('0'));
        QCOMPARE(all.count(code), 1);
        const int next = all.indexOf(code);
        QVERIFY2(next > at, qPrintable(code));
        at = next;
    }
}

// Each row holds the voucher, its type, an UPDATE with %1 for the long text, the UPDATE that puts
// the usual text back, and the text's length in letters.
void TestInvoicePrintDocument::longRemarksRunOverPages_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("store");       // the statement that stores the text ("%1")
    QTest::addColumn<QString>("restore");
    QTest::addColumn<int>("letters");
    QTest::newRow("invoice remark of 2,000 letters")
        << int(BigFigures) << 7 << QStringLiteral("UPDATE Vouchers SET Remarks = '%1' WHERE VoucherID = 1011")
        << QStringLiteral("UPDATE Vouchers SET Remarks = 'Deliver before Diwali' WHERE VoucherID = 1011") << 2000;
    // Type 2 takes the voucher layout with its vLines table, as documentsFitThePaper shows, so
    // both layouts are tried here.
    QTest::newRow("voucher narration of 200,000 letters")
        << int(Payment) << 2 << QStringLiteral("UPDATE Trans SET Narration = '%1' WHERE TransID = 2001")
        << QStringLiteral("UPDATE Trans SET Narration = 'Freight for July' WHERE TransID = 2001") << 200000;
}

void TestInvoicePrintDocument::longRemarksRunOverPages()
{
    // A remark or narration longer than a page goes on over the next pages: every word of it is
    // on paper, in order, nothing below the bottom margin, and the document ends as it always does.
    QFETCH(int, id);
    QFETCH(int, type);
    QFETCH(QString, store);
    QFETCH(QString, restore);
    QFETCH(int, letters);
    const QString text = numberedWords(letters);
    QVERIFY(exec(store.arg(text)));
    // The guard runs restore however the test leaves, including the early return of a failed
    // QVERIFY, so later tests see the usual text again.
    const auto restored = qScopeGuard([&] { exec(restore); });
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(id, type);
    QVERIFY(f.vp->PageCount() >= 2);
    // outsideMargins returns a description of anything that strays and is empty when nothing does;
    // that description is printed on failure.
    const QString outside = outsideMargins(*f.vp);
    QVERIFY2(outside.isEmpty(), qPrintable(outside));
    checkOnPaper(*f.vp);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("remark.pdf"));
    QVERIFY(f.vp->ExportPDF(path));
    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), f.vp->PageCount());
    // An empty result means that no part of the text is missing from the joined pages.
    const QString missing = firstMissing(pages.join(QLatin1Char('\n')), text);
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
    QVERIFY(pages.last().contains(QStringLiteral("Authorised Signatory")));
    // On paper too every word stands between the margins, and no page is blank.
    const QString wrong = pdfOutsideMarginsOrBlank(pdfWords(path), *f.vp);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void TestInvoicePrintDocument::pageHoldsRowsPerPage_data()
{
    QTest::addColumn<int>("rowsPerPage");      // 0: nothing stored, the default of 40
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("letterHead");
    QTest::addColumn<bool>("hideHeader");
    QTest::newRow("defaults: A4, 40 rows") << 0 << 1 << false << false;
    QTest::newRow("45 rows") << 45 << 1 << false << false;
    QTest::newRow("letter-head paper") << 40 << 1 << true << false;
    QTest::newRow("letter block hidden") << 40 << 1 << false << true;
    // Two copies print the same one-page invoice twice, so the page count must equal copies.
    QTest::newRow("two copies, a page each") << 40 << 2 << false << false;
}

void TestInvoicePrintDocument::pageHoldsRowsPerPage()
{
    // An invoice of no more lines than Rows/Pg is one page: its empty rows fill the page, and
    // the totals, amount in words and signature stand below them on it.
    QFETCH(int, rowsPerPage);
    QFETCH(int, copies);
    QFETCH(bool, letterHead);
    QFETCH(bool, hideHeader);
    // Settings are cleared first, so the row with 0 really finds nothing stored and the default
    // applies.
    clearSettings();
    if (rowsPerPage > 0) storeSetting("hsICount", rowsPerPage);
    frmPrint_InvFormat f;
    // Copies are set before the print call builds the document.
    f.udCopies->setValue(copies);
    f.Connect_PrintInvFormat(SaleInState, 7);
    // The boxes rebuild the preview at once.
    f.chkLetterHead->setChecked(letterHead);
    f.chkHideHEader->setChecked(hideHeader);
    // 11906 is the A4 width that every row expects.
    QCOMPARE(f.vp->PageWidth(), 11906.0);
    QCOMPARE(f.vp->PageCount(), copies);
    const int n = rowsPerPage > 0 ? rowsPerPage : 40;
    // With letter-head paper the letter block table is not laid out, so the item table's index is
    // one lower. Worked: 40 rows put Net Amount at 45.
    QCOMPARE(rowOf(*f.vp, tItems - (letterHead ? 1 : 0), QStringLiteral("Net Amount")), n + 5);
    // The lowest text must sit above the bottom margin yet within PadY + 5 of it, which shows the
    // padding rows fill the page exactly.
    const double bottom = f.vp->PageHeight() - f.vp->MarginBottom();
    for (int p = 1; p <= copies; ++p) {
        const QStringList texts = f.vp->PageTexts(p);
        // Each text is compared whole with a PageTexts entry; "Net Amount " keeps the trailing
        // blank its cell holds.
        for (const char *t : {"Banarasi", "Remarks/Narration :", "Net Amount ", "1498.50",
                              "Authorised Signatory", "Created By :Admin"})
            QVERIFY2(texts.contains(QString::fromLatin1(t)), t);
        // Filled exactly: the created-by line stands at the foot of the page.
        double lowest = 0;
        for (const Op *op : ops(*f.vp, p, Op::Text)) lowest = std::max(lowest, op->rect.bottom());
        QVERIFY2(lowest <= bottom && lowest > bottom - PadY - 5, qPrintable(QString::number(bottom - lowest)));
    }
    checkOnPaper(*f.vp);

    QTemporaryDir dir;
    // On paper every copy's page must also read the net, the amount in words and the signature.
    const QString path = dir.filePath(QStringLiteral("one-page.pdf"));
    QVERIFY(f.vp->ExportPDF(path));
    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), copies);
    for (const QString &page : pages)
        for (const char *t : {"Net Amount", "1498.50", "One Thousand Four Hundred Ninety Eight and Fifty Only",
                              "Authorised Signatory", "Created By :Admin"})
            QVERIFY2(page.contains(QString::fromLatin1(t)), t);
}

void TestInvoicePrintDocument::moreLinesThanRowsRunOn()
{
    // One line more than Rows/Pg: no empty rows, and the table runs on to a second page.
    clearSettings();
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(FortyOneLines, 7);
    // With settings cleared, the rows box reads its default of 40.
    QCOMPARE(f.hsICount->value(), 40);
    // 41 lines leave no room for padding, so Net Amount falls at lines + 5 = 46.
    QCOMPARE(rowOf(*f.vp, tItems, QStringLiteral("Net Amount")), 41 + 5);
    QCOMPARE(f.vp->PageCount(), 2);
    // The first line is on page 1; the 41st line, the totals and the signature are on page 2.
    QCOMPARE(f.vp->FindPage(QStringLiteral("F001")), 1);
    QCOMPARE(f.vp->FindPage(QStringLiteral("F041")), 2);
    QCOMPARE(f.vp->FindPage(QStringLiteral("Net Amount")), 2);
    QCOMPARE(f.vp->FindPage(QStringLiteral("Authorised Signatory")), 2);
    checkOnPaper(*f.vp);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("forty-one.pdf"));
    QVERIFY(f.vp->ExportPDF(path));
    const QString all = pdfPages(path).join(QStringLiteral("\n"));
    // The same once-and-in-order check as for the sixty-line invoice.
    int at = 0;
    for (int i = 1; i <= 41; ++i) {
        const QString code = QStringLiteral("F%1").arg(i, 3, 10, QLatin1Char('0'));
        QCOMPARE(all.count(code), 1);
        const int next = int(all.indexOf(code));
        QVERIFY2(next > at, qPrintable(code));
        at = next;
    }
}

void TestInvoicePrintDocument::documentsFitThePaper_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("leftMargin");
    QTest::addColumn<int>("pageWidth");        // 0: A4
    QTest::addColumn<QStringList>("whole");    // texts the PDF shows whole
    const QStringList sale{"Description", "Discount", "Taxable", "HSN Code", "Remarks/Narration", "1062.00", "1498.50"};
    const QStringList big{"Description", "Discount", "9999999999.99", "19999999999.98"};
    const QStringList payment{"Account", "Debit", "Credit", "2500000.50"};
    // 0 is below the window's range: it takes 200, the smallest it allows.
    for (int margin : {0, 1440, 3000, 5000}) {
        // The margin goes into each row name, so each margin gives four distinct rows.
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

void TestInvoicePrintDocument::documentsFitThePaper()
{
    QFETCH(int, id);
    QFETCH(int, type);
    QFETCH(int, leftMargin);
    QFETCH(int, pageWidth);
    QFETCH(QStringList, whole);
    // Only BigFigures gets the largest figure, within the state, before the form is built.
    if (id == BigFigures) QVERIFY(setFigures(QStringLiteral("9999999999.99"), false));
    storeSetting("udLM", leftMargin);
    if (pageWidth > 0) storeSetting("udPW", pageWidth);
    // No message box may appear at any margin or paper width; the empty boxes.calls check below
    // enforces this.
    ScriptedBoxes boxes;
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(id, type);
    QVERIFY(boxes.calls.isEmpty());
    // Worked: a stored margin of 0 gives max(0, 200) = 200. On paper 5000 wide the margin becomes
    // 5000 / 2 − 400 = 2100, whatever margin is stored.
    QCOMPARE(f.vp->MarginLeft(), pageWidth > 0 ? f.vp->PageWidth() / 2 - 400 : std::max(leftMargin, 200));
    checkOnPaper(*f.vp);
    // checkOnPaper's QVERIFYs return only from checkOnPaper itself, so the test stops here if one
    // of them failed.
    if (QTest::currentTestFailed()) return;

    // Captions are never cut inside a word: the heading cells hold their words whole.
    if (type == 7) {
        for (int c = 1; c <= 12; ++c) {
            // A heading may wrap over lines. Rejoined with blanks it must equal the heading, so no
            // word was broken.
            QStringList words = cell(*f.vp, tItems, 1, c).split(QLatin1Char('\n'));
            QCOMPARE(words.join(QLatin1Char(' ')), ItemHeadings[c - 1]);
        }
        const int remarks = rowOf(*f.vp, tItems, QStringLiteral("Remarks/Narration"));
        QVERIFY(remarks > 0);
        // The out-of-state sale has no remark; the other invoices here carry "Deliver before
        // Diwali".
        const QString remark = id == SaleOutOfState ? QString() : QStringLiteral(" Deliver before Diwali");
        QCOMPARE(collapse(cell(*f.vp, tItems, remarks, 1).replace(QLatin1Char('\n'), QLatin1Char(' '))),
                 QStringLiteral("Remarks/Narration :") + remark);
    } else {
        // In the payment voucher, 2500000.50 must stand in both the debit and the credit cells.
        QCOMPARE(cell(*f.vp, vLines, 1, 1), QStringLiteral("Account"));
        QCOMPARE(cell(*f.vp, vLines, 2, 2), QStringLiteral("2500000.50"));
        QCOMPARE(cell(*f.vp, vLines, 3, 3), QStringLiteral("2500000.50"));
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fit.pdf"));
    QVERIFY(f.vp->ExportPDF(path));
    const QString text = pdfPages(path).join(QStringLiteral("\n"));
    QVERIFY(!text.isEmpty());
    // standsWhole fails a figure that is split over lines or joined to its neighbour; the whole
    // PDF text is printed on failure.
    for (const QString &w : whole) QVERIFY2(standsWhole(text, w), qPrintable(w + QStringLiteral("\n") + text));
}

void TestInvoicePrintDocument::figuresWhole_data()
{
    QTest::addColumn<QString>("figure");
    QTest::addColumn<QString>("twice");
    QTest::addColumn<bool>("interstate");
    // Each figure is paired with its double; the double is expected in the whole-tax cell of the
    // totals.
    const QList<QPair<const char *, const char *>> figures = {
        {"100000.00", "200000.00"},         {"120500.00", "241000.00"},         {"999999.99", "1999999.98"},
        {"1000000.00", "2000000.00"},       {"1498231.00", "2996462.00"},       {"9999999.99", "19999999.98"},
        {"10000000.00", "20000000.00"},     {"99999999.99", "199999999.98"},    {"999999999.99", "1999999999.98"},
        {"9999999999.99", "19999999999.98"}};
    // Each pair gives two rows, within and out of the state, so both tax layouts are tried.
    for (const auto &[one, two] : figures) {
        QTest::newRow((QByteArray(one) + " within the state").constData()) << one << two << false;
        QTest::newRow((QByteArray(one) + " out of the state").constData()) << one << two << true;
    }
}

void TestInvoicePrintDocument::figuresWhole()
{
    // At the widths the document gives its columns (left margin 1440 on A4), every amount stands
    // whole on one line of its cell, in a smaller size where its column is too narrow for it.
    QFETCH(QString, figure);
    QFETCH(QString, twice);
    QFETCH(bool, interstate);
    // setFigures puts the figure into every money column of BigFigures.
    QVERIFY(setFigures(figure, interstate));
    storeSetting("udLM", 1440);
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(BigFigures, 7);
    // This is the same width as in descriptionColumnWidth, so the columns get the widths the
    // document gives them.
    QCOMPARE(f.PrintWidth, 10066);
    QCOMPARE(f.vp->PageCount(), 1);
    checkOnPaper(*f.vp);
    if (QTest::currentTestFailed()) return;

    // e is the first totals row, 10 + 2: two past ten rows, just as forty rows put it at 42 in
    // invoiceCells.
    const int e = 10 + 2;
    struct Want { int row, col; QString text; };
    // Each listed cell must hold exactly this text. Discount and cess carry their rate on the line
    // above; in the totals the whole tax holds twice and every other cell holds the figure.
    QList<Want> cells = {{2, 6, QStringLiteral("10 %\n") + figure}, {2, 7, figure}, {2, 11, QStringLiteral("1 %\n") + figure},
                         {2, 12, figure}, {e + 1, 4, twice}, {e + 1, 5, figure}, {e + 2, 4, figure},
                         {e + 2, 5, figure}, {e, 12, figure}, {e + 1, 12, figure}, {e + 2, 12, figure},
                         {e + 3, 12, figure}};
    // Out of the state, IGST at 18 % fills line column 10 and totals column 6. Within the state,
    // SGST and CGST at 9 % fill line columns 8 and 9 and totals columns 7 and 8.
    if (interstate) {
        cells += {{2, 10, QStringLiteral("18 %\n") + figure}, {e + 1, 6, figure}, {e + 2, 6, figure}};
    } else {
        cells += {{2, 8, QStringLiteral("9 %\n") + figure}, {2, 9, QStringLiteral("9 %\n") + figure}, {e + 1, 7, figure},
                  {e + 1, 8, figure}, {e + 2, 7, figure}, {e + 2, 8, figure}};
    }
    for (const Want &w : cells)
        QVERIFY2(cell(*f.vp, tItems, w.row, w.col) == w.text,
                 qPrintable(QStringLiteral("row %1 col %2: %3").arg(w.row).arg(w.col).arg(cell(*f.vp, tItems, w.row, w.col))));
    // A figure too wide for its column at the size asked is printed smaller, never larger, and
    // never below 7 points.
    for (const Op *op : ops(*f.vp, 1, Op::Text)) {
        if (op->table != tItems || (op->text != figure && op->text != twice)) continue;
        const double size = f.vp->Fonts()[size_t(op->font)].size;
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
    // The figure fills at least ten cells of the page.
    QVERIFY(pages.first().count(figure) >= 10);
}

void TestInvoicePrintDocument::figuresReadableOnPaper_data()
{
    QTest::addColumn<int>("leftMargin");
    QTest::addColumn<bool>("interstate");
    // The widest paper's room, the window's own margin, and a margin that leaves the table less
    // than its columns ask for.
    for (const int margin : {200, 1440, 2000}) {
        // addRow formats the row name with the margin.
        QTest::addRow("left margin %d, within the state", margin) << margin << false;
        QTest::addRow("left margin %d, out of the state", margin) << margin << true;
    }
}

void TestInvoicePrintDocument::figuresReadableOnPaper()
{
    // Twelve-digit figures in every figure column of the invoice: on paper every one of them is
    // printed at 7 points or more. The other columns give up the room; the description wraps,
    // and every word of it is printed.
    QFETCH(int, leftMargin);
    QFETCH(bool, interstate);
    const QString figure = QStringLiteral("9999999999.99");
    const QString twice = QStringLiteral("19999999999.98");
    QVERIFY(setFigures(figure, interstate));
    const QString name = QStringLiteral("Handloom Banarasi Silk Saree with Zari Border and Blouse Piece");
    // A long print name for product 901 makes the description wrap; the guard clears PrintName
    // again however the test ends.
    QVERIFY(exec(QStringLiteral("UPDATE Products SET PrintName='%1' WHERE ProductID=901").arg(name)));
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
        // Splitting on blanks matches "Tax Value" but not "Taxable Value", whose first word is
        // Taxable.
        if (op->text.split(QLatin1Char(' ')).first() == QLatin1String("Tax")) regular = font.size;
        // bold stays 0 unless the font is bold, so a regular Net Amount fails the comparison with
        // 9.
        if (op->text == QLatin1String("Net Amount ")) bold = font.bold ? font.size : 0;
    }
    // Known sizes also keep the divisions below away from dividing by zero.
    QCOMPARE(regular, 8.0);
    QCOMPARE(bold, 9.0);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("readable.pdf"));
    QVERIFY(f.vp->ExportPDF(path));
    const std::vector<PdfPage> pages = pdfWords(path);
    QCOMPARE(int(pages.size()), 1);
    // heightOf gives the box height of the first PDF word with that text, or 0 when there is none,
    // which then fails the perPoint > 0 check.
    auto heightOf = [&](const QString &word) {
        for (const PdfWord &w : pages.front().words)
            if (w.text == word) return w.box.height();
        return 0.0;
    };
    // The larger of the two: a size read with it is never more than the size printed.
    const double perPoint = std::max(heightOf(QStringLiteral("Tax")) / regular, heightOf(QStringLiteral("Net")) / bold);
    QVERIFY(perPoint > 0);
    int figures = 0;
    for (const PdfWord &w : pages.front().words) {
        if (w.text != figure && w.text != twice) continue;
        ++figures;
        // Worked: a figure 14 units high at 2 units per point reads as 7 points; 0.01 of slack
        // absorbs rounding.
        const double size = w.box.height() / perPoint;
        QVERIFY2(size >= 7 - 0.01, qPrintable(QStringLiteral("%1 at %2,%3: %4 points").arg(w.text)
                                                  .arg(w.box.left()).arg(w.box.top()).arg(size)));
    }
    // At least fifteen full figures must be read off the page.
    QVERIFY2(figures >= 15, qPrintable(QString::number(figures)));
    const QString text = pdfPages(path).join(QLatin1Char('\n'));
    // The printed description is the print name followed by the code in brackets, as in
    // invoiceCells.
    const QString description = name + QStringLiteral("(CS01)");
    const QString missing = firstMissing(text, description);
    QVERIFY2(missing.isEmpty(), qPrintable(missing + QStringLiteral("\n") + text));
    for (const QString &word : description.split(QLatin1Char(' ')))
        QVERIFY2(standsWhole(text, word), qPrintable(word + QStringLiteral("\n") + text));
    // The description wraps: it is more than one line.
    int descriptionLines = 0;
    // Each wrapped line of the description is its own text op in row 2, column 2.
    for (const Op *op : ops(*f.vp, 1, Op::Text))
        if (op->table == tItems && op->row == 2 && op->col == 2) ++descriptionLines;
    QVERIFY(descriptionLines > 1);
}

void TestInvoicePrintDocument::invoiceWithoutLines()
{
    ScriptedBoxes boxes;
    frmPrint_InvFormat f;
    // ReturnWithoutLines is printed with type 9; it has no item lines.
    f.Connect_PrintInvFormat(ReturnWithoutLines, 9);
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("No Rec Found")});
    // Only the low three bits of the style are compared with vbOKOnly.
    QCOMPARE(boxes.calls.first().style & 0x7, int(vb::vbOKOnly));
    // With no lines there is no heading row, so rowOf finds SN nowhere and gives 0.
    QVERIFY(rowOf(*f.vp, tItems, QStringLiteral("SN")) == 0);
    // Header and footer still print: the footer tables move up by one.
    QCOMPARE(cell(*f.vp, tParty, 1, 2), QStringLiteral("Inv No :SR/1006"));
    // The signature table takes the item table's index, with the signatory at row 2, column 2.
    QCOMPARE(cell(*f.vp, tItems, 2, 2), QStringLiteral("Authorised Signatory"));
    QVERIFY(cell(*f.vp, tItems + 1, 1, 1).startsWith(QStringLiteral("Created By :")));
}

void TestInvoicePrintDocument::invoiceNotFound()
{
    ScriptedBoxes boxes;
    frmPrint_InvFormat f;
    // 99999 is a voucher id the tests expect to find nothing for.
    f.Connect_PrintInvFormat(99999, 7);
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("No Rec Found")});
    // The captions still print, with nothing after them.
    QCOMPARE(cell(*f.vp, tParty, 1, 2), QStringLiteral("Inv No :"));
    QCOMPARE(cell(*f.vp, tParty, 1, 3), QStringLiteral("Inv DT:"));
    QCOMPARE(cell(*f.vp, tParty, 1, 1), QStringLiteral("Party :"));
    // The signature block again takes the item table's index.
    QVERIFY(cell(*f.vp, tItems, 1, 2).startsWith(QStringLiteral("For,")));
}

void TestInvoicePrintDocument::invoicePdf_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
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

void TestInvoicePrintDocument::invoicePdf()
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
    // The driver selects path and accepts, so the export button writes there and no dialog shows
    // on screen.
    QeCDlg::SetFileDialogDriver([&](QFileDialog &d) {
        d.selectFile(path);
        return true;
    });
    ScriptedBoxes boxes;
    // Export goes through the window's button, and it must raise no message box.
    f.cmdExportPDF->click();
    QVERIFY(boxes.calls.isEmpty());
    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), 1);
    // Both sides are collapsed before comparing, so the blanks and line breaks of PDF text do not
    // decide the match.
    const QString text = collapse(pages.first());
    for (const QString &p : present) QVERIFY2(text.contains(collapse(p)), qPrintable(p + QStringLiteral("\n") + text));
    for (const QString &a : absent) QVERIFY2(!text.contains(collapse(a)), qPrintable(a));
    // A cash party's address is printed once.
    if (id == CashSale) QCOMPARE(text.count(QStringLiteral("Mobile :9822000001")), 1);
}

void TestInvoicePrintDocument::letterHeadPictures_data()
{
    QTest::addColumn<bool>("header");
    QTest::addColumn<bool>("footer");
    QTest::newRow("both pictures") << true << true;
    QTest::newRow("footer only") << false << true;
    QTest::newRow("none stored") << false << false;
}

void TestInvoicePrintDocument::letterHeadPictures()
{
    QFETCH(bool, header);
    QFETCH(bool, footer);
    // Solid images serve as the header and footer pictures; only those the row asks for are saved,
    // under the names GetPictureFileName gives.
    QImage head(800, 200, QImage::Format_RGB32);
    head.fill(Qt::darkBlue);
    QImage foot(800, 100, QImage::Format_RGB32);
    foot.fill(Qt::darkGreen);
    if (header) QVERIFY(head.save(QeServer::GetPictureFileName(202, 1, 0), "JPG"));
    if (footer) QVERIFY(foot.save(QeServer::GetPictureFileName(202, 1, 1), "JPG"));

    ScriptedBoxes boxes;
    frmPrint_InvFormat f;
    // LongSale is used so the pictures are checked on more than one page.
    f.Connect_PrintInvFormat(LongSale, 7);
    // Unticked: no pictures, the letter block on top.
    for (int p = 1; p <= f.vp->PageCount(); ++p) QVERIFY(ops(*f.vp, p, Op::Picture).empty());
    QCOMPARE(f.vp->PageTexts(1).first(), QStringLiteral("Shree Ganesh Traders"));

    // Ticking the box rebuilds the preview at once.
    f.chkLetterHead->setChecked(true);
    // The top margin of 2800 makes room for the header box (300 + 2500), and the bottom margin of
    // 1000 for the footer box.
    QCOMPARE(f.vp->MarginTop(), 2800.0);
    QCOMPARE(f.vp->MarginBottom(), 1000.0);
    QVERIFY(f.vp->PageCount() >= 2);
    // Pictures span the page width less 400 on each side.
    const double width = f.vp->PageWidth() - 400 - 400;
    for (int p = 1; p <= f.vp->PageCount(); ++p) {
        const auto pics = ops(*f.vp, p, Op::Picture);
        // Each page carries one picture per stored file: 2, 1 or 0.
        QCOMPARE(int(pics.size()), int(header) + int(footer));
        for (const Op *pic : pics) {
            // A picture that starts above the top margin is the header.
            const bool isHeader = pic->rect.top() < 2800;
            const QRectF box = isHeader ? QRectF(400, 300, width, 2500)
                                        : QRectF(400, f.vp->PageHeight() - 1000, width, 700);
            // One unit of slack on each side allows for rounding.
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
    // The company name must stay out of the exported text as well.
    QVERIFY(!pdfPages(path).first().contains(QStringLiteral("Shree Ganesh Traders")));
}

void TestInvoicePrintDocument::hideHeaderText()
{
    frmPrint_InvFormat f;
    f.Connect_PrintInvFormat(SaleInState, 7);
    // This is the top of the Inv No cell on page 1 before the header is hidden.
    const double partyTop = cellTexts(*f.vp, 1, tParty, 1, 2).front()->rect.top();
    f.chkHideHEader->setChecked(true);
    QVERIFY(!f.vp->PageTexts(1).contains(QStringLiteral("Shree Ganesh Traders")));
    QCOMPARE(f.vp->PageTexts(1).first(), QStringLiteral("Sales"));
    // The blank band keeps the party block about where it stood.
    const double hiddenTop = cellTexts(*f.vp, 1, tParty, 1, 2).front()->rect.top();
    // Hiding the text leaves a blank band, so the party block moves by less than 1200 and stays
    // below 2000.
    QVERIFY(qAbs(hiddenTop - partyTop) < 1200);
    QVERIFY(hiddenTop > 2000);
    // With the letter head ticked the band is left out too.
    f.chkLetterHead->setChecked(true);
    // With the letter head ticked the letter block table is gone, so the party table's index is
    // one lower and it stands higher than with the band.
    QVERIFY(cellTexts(*f.vp, 1, tParty - 1, 1, 2).front()->rect.top() < hiddenTop);
}

// QTEST_MAIN supplies main, which creates the application object and runs every test slot.
QTEST_MAIN(TestInvoicePrintDocument)
#include "tst_invoiceprintdocument.moc"
#include "moc_InvoicePrintFixture.cpp"
