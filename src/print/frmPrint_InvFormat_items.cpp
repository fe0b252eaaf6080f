// The middle of the invoice document: one 12-column table of the goods lines, then the service
// lines, padded with empty rows up to the rows-per-page setting, and the totals block with the
// tax summary, the net amount and the amount in words.
#include "print/frmPrint_InvFormat.h"

#include "core/QeGlobals.h"
#include "core/QeRecordset.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "platform/MsgBox.h"
#include "platform/print/QeVSPrinter.h"
#include "print/basNumToWord.h"
#include "print/basVP.h"
#include "records/documents/InvoiceCompute.h"
#include "records/documents/Vouchers_class.h"

#include <QScrollBar>

#include <algorithm>

namespace {

const QString CrLf = QStringLiteral("\r\n");
constexpr quint32 Red = 255;
constexpr quint32 Blue = 16711680;

QString money(Currency amount) { return basQeGlobal::FormatMoney(amount, true, false); }

// The columns of the lines by name (the record set also finds a join's "Table.Column" by the
// column's own name).
class LineFields {
public:
    explicit LineFields(const QeRecordset &rs) : m_rs(rs) {}
    QVariant value(const QString &name) const { return m_rs.Value(name); }
    QString text(const QString &name) const { return m_rs.Text(name); }
    Currency amount(const QString &name) const { return Currency::fromVariant(value(name)); }

private:
    const QeRecordset &m_rs;
};

} // namespace

void frmPrint_InvFormat::PrintInvoiceItems(Vouchers_class &invoice)
{
    const QString sql =
        QStringLiteral("SELECT VoucherDetails.ProductID, Products.ProductCode,Products.PrintName, Products.ProductName,") +
        QStringLiteral(" VoucherDetails.Description,VoucherDetails.Qty_Selected as [Qty], ProdUnits.ProdUnit,"
                       "VoucherDetails.MRP_Selected as [MRP], VoucherDetails.ProdDiscRate,") +
        QStringLiteral(" VoucherDetails.IsService,VoucherDetails.ProdDiscount, VoucherDetails.HSNCode, "
                       "VoucherDetails.SGSTRate, VoucherDetails.CGSTRate,") +
        QStringLiteral(" VoucherDetails.IGSTRate, VoucherDetails.SGST, VoucherDetails.CGST, VoucherDetails.IGST,"
                       "VoucherDetails.CessRate,VoucherDetails.Cess,VoucherDetails.TaxableAmount,") +
        QStringLiteral(" VoucherDetails.NetRate_Selected as [NetRate],VoucherDetails.Amount") +
        QStringLiteral(" FROM ProdUnits INNER JOIN (Products INNER JOIN VoucherDetails ON Products.ProductID = "
                       "VoucherDetails.ProductID) ON ProdUnits.ProdUnitID = VoucherDetails.SelectedUnitID") +
        QStringLiteral(" where VoucherDetails.VoucherId=") + QString::number(invoice.VoucherID()) +
        // Goods first, then services, each group in the order it was entered.
        QStringLiteral(" Order By VoucherDetails.IsService Desc, VoucherDetails.VoucherDetailID");

    QeRecordsetPtr rs = cSQL ? cSQL->GetRecordset(sql, true) : QeRecordsetPtr();
    if (!rs || !rs->IsOpen() || rs->RecordCount() == 0) {
        if (rs && rs->IsOpen()) rs->Close();
        vb::MsgBox(QStringLiteral("No Rec Found"), vb::vbOKOnly);
        return;
    }

    const bool interstate = invoice.IsInterstate() != 0;
    const int lines = rs->RecordCount();
    const int n = std::max(lines, hsICount->value());

    basVP::StartTable(vp, n + 5, 12);
    vp->setTableBorder(QePrintEngine::tbBoxColumns);
    vp->setColWidth(1, 500);
    // The description takes what the other columns leave. On a narrower page it keeps the width
    // of a figure column, and the print control scales the whole table down to the page.
    vp->setColWidth(2, std::max(PrintWidth - 9200, 800));
    vp->setColWidth(3, 1300);
    for (int c = 4; c <= 11; ++c) vp->setColWidth(c, 800);
    vp->setColWidth(12, 1000);

    vp->setRowHeight(1, 400);
    const QStringList headings = {QStringLiteral("SN"),      QStringLiteral("Description"), QStringLiteral("HSN Code"),
                                  QStringLiteral("Qty"),     QStringLiteral("Rate"),        QStringLiteral("Discount"),
                                  QStringLiteral("Taxable"), QStringLiteral("SGST"),        QStringLiteral("CGST"),
                                  QStringLiteral("IGST"),    QStringLiteral("Cess"),        QStringLiteral("Amount")};
    for (int c = 1; c <= 12; ++c)
        basVP::SetTableCell(vp, 1, c, headings[c - 1], QePrintEngine::alCenterBottom, QString(), 9, 0, true, false, false, -1);
    vp->setRowRule(2, true);

    auto cell = [this](int row, int col, const QString &text, int align, int size = 8, quint32 color = 0,
                       bool bold = false) {
        basVP::SetTableCell(vp, row, col, text, align, QString(), size, color, bold, false, false, -1);
    };
    const LineFields f(*rs);
    auto amount = [&f](const char *field) { return f.amount(QString::fromLatin1(field)); };
    auto rateAndAmount = [](Currency rate, Currency value) {
        return rate.toPlainText() + QStringLiteral(" %") + CrLf + money(value);
    };

    Currency sumTaxable, sumSGST, sumCGST, sumIGST, sumCess;
    Currency taxableWithCess, taxableWithIGST, taxableWithCGST, taxableWithSGST;
    int k = 0;
    while (!rs->IsEOF()) {
        ++k;
        const int row = k + 1;
        const bool service = f.value(QStringLiteral("IsService")).toInt() != 0;
        QString description = f.text(QStringLiteral("PrintName"));
        if (description.isEmpty()) description = f.text(QStringLiteral("ProductName"));
        const QString code = f.text(QStringLiteral("ProductCode"));
        if (!code.isEmpty()) description += QStringLiteral("(") + code + QStringLiteral(")");

        const Currency taxable = amount("TaxableAmount");
        const Currency sgst = amount("SGST");
        const Currency cgst = amount("CGST");
        const Currency igst = amount("IGST");
        const Currency cess = amount("Cess");
        const Currency sgstRate = amount("SGSTRate");
        const Currency cgstRate = amount("CGSTRate");
        const Currency igstRate = amount("IGSTRate");
        const Currency cessRate = amount("CessRate");
        const Currency discount = amount("ProdDiscount");

        cell(row, 1, QString::number(k), QePrintEngine::alLeftTop);
        cell(row, 2, description, QePrintEngine::alLeftTop);
        cell(row, 3, f.text(QStringLiteral("HSNCode")), QePrintEngine::alLeftTop);
        if (!service) {
            cell(row, 4, amount("Qty").toPlainText() + QStringLiteral(" ") + f.text(QStringLiteral("ProdUnit")),
                 QePrintEngine::alCenterTop);
            cell(row, 5, amount("MRP").toPlainText(), QePrintEngine::alRightTop);
            if (!discount.isZero())
                cell(row, 6, rateAndAmount(amount("ProdDiscRate"), discount), QePrintEngine::alCenterTop);
        }
        cell(row, 7, money(taxable), QePrintEngine::alRightTop);
        if (!interstate && !sgstRate.isZero()) cell(row, 8, rateAndAmount(sgstRate, sgst), QePrintEngine::alCenterTop);
        if (!interstate && !cgstRate.isZero()) cell(row, 9, rateAndAmount(cgstRate, cgst), QePrintEngine::alCenterTop);
        if (interstate && !igstRate.isZero()) cell(row, 10, rateAndAmount(igstRate, igst), QePrintEngine::alCenterTop);
        if (!cessRate.isZero()) cell(row, 11, rateAndAmount(cessRate, cess), QePrintEngine::alCenterTop);
        cell(row, 12, money(amount("Amount")), QePrintEngine::alRightTop);

        sumTaxable += taxable;
        sumSGST += sgst;
        sumCGST += cgst;
        sumIGST += igst;
        sumCess += cess;
        if (cess > Currency()) taxableWithCess += taxable;
        if (igst > Currency()) taxableWithIGST += taxable;
        if (cgst > Currency()) taxableWithCGST += taxable;
        if (sgst > Currency()) taxableWithSGST += taxable;
        rs->MoveNext();
    }

    // Totals block.
    const int e = n + 2;
    const int last = n + 5;
    for (int r = e; r <= last; ++r) {
        vp->setCellColSpan(r, 1, 2);
        vp->setCellColSpan(r, 10, 2);
    }
    vp->setCellRowSpan(e, 1, 3);
    cell(e, 1, QStringLiteral("Remarks/Narration :") + CrLf + invoice.Remarks(), QePrintEngine::alLeftTop, 8, Blue);
    vp->setRowRule(e, true);
    vp->setRowRule(e + 1, true);
    vp->setRowRule(last, true);

    cell(e, 4, QStringLiteral("Total"), QePrintEngine::alCenterTop);
    cell(e, 5, QStringLiteral("Cess"), QePrintEngine::alCenterTop);
    if (interstate) {
        cell(e, 6, QStringLiteral("IGST"), QePrintEngine::alCenterTop);
    } else {
        cell(e, 7, QStringLiteral("CGST"), QePrintEngine::alCenterTop);
        cell(e, 8, QStringLiteral("SGST"), QePrintEngine::alCenterTop);
    }

    cell(e + 1, 3, QStringLiteral("Tax Value"), QePrintEngine::alRightTop);
    // Every line keeps its whole GST in IGST, within the state as well: this is the whole tax.
    cell(e + 1, 4, money(sumIGST + sumCess), QePrintEngine::alRightTop);
    cell(e + 1, 5, money(sumCess), QePrintEngine::alRightTop);
    cell(e + 2, 3, QStringLiteral("Taxable Value"), QePrintEngine::alRightTop);
    cell(e + 2, 4, money(sumTaxable), QePrintEngine::alRightTop);
    cell(e + 2, 5, money(taxableWithCess), QePrintEngine::alRightTop);
    if (interstate) {
        cell(e + 1, 6, money(sumIGST), QePrintEngine::alRightTop);
        cell(e + 2, 6, money(taxableWithIGST), QePrintEngine::alRightTop);
    } else {
        cell(e + 1, 7, money(sumCGST), QePrintEngine::alRightTop);
        cell(e + 1, 8, money(sumSGST), QePrintEngine::alRightTop);
        cell(e + 2, 7, money(taxableWithCGST), QePrintEngine::alRightTop);
        cell(e + 2, 8, money(taxableWithSGST), QePrintEngine::alRightTop);
    }

    cell(e, 10, QStringLiteral("Total"), QePrintEngine::alRightTop);
    cell(e, 12, money(invoice.TotalAmount()), QePrintEngine::alRightTop, 9);
    cell(e + 1, 10, QStringLiteral("Discount"), QePrintEngine::alRightTop);
    // The discount the net amount took, to the paisa: a discount typed with more decimals
    // would print rounded another way and the totals would no longer add up.
    cell(e + 1, 12, money(InvoiceCompute::DiscountApplied(invoice.TotalAmount(), invoice.Discount())),
         QePrintEngine::alRightTop, 9);
    cell(e + 2, 10, QStringLiteral("Roundup"), QePrintEngine::alRightTop);
    cell(e + 2, 12, money(invoice.Roundup()), QePrintEngine::alRightTop, 9);

    vp->setCellColSpan(last, 1, 9);
    cell(last, 1,
         QStringLiteral("Amount Chargeable : ") +
             basNumToWord::AmountInWords(invoice.NetAmount().toPlainText(), true, QString(), QString(), QString(), false),
         QePrintEngine::alLeftTop);
    cell(last, 10, QStringLiteral("Net Amount "), QePrintEngine::alLeftTop, 9, Red, true);
    cell(last, 12, money(invoice.NetAmount()), QePrintEngine::alRightTop, 9, Red, true);

    if (n > lines) fitEmptyRows(lines + 2, n + 1, invoice);
    vp->EndTable();
    rs->Close();
}

void frmPrint_InvFormat::fitEmptyRows(int from, int to, Vouchers_class &invoice)
{
    // The empty rows carry the table down the page. At their own height they may not all fit
    // with the totals and the footer; they then share the room that is left, so that an invoice
    // of no more lines than Rows/Pg ends on the page it starts on.
    const std::vector<double> h = vp->TableRowHeights();
    double table = 0;
    double empty = 0;
    for (size_t r = 1; r < h.size(); ++r) {
        table += h[r];
        if (int(r) >= from && int(r) <= to) empty += h[r];
    }
    const double room = vp->PageHeight() - vp->MarginBottom() - vp->CurrentY() - invoiceFooterHeight(invoice);
    if (table <= room) return;
    const int count = to - from + 1;
    // A hair under the exact share keeps rounding from pushing the last row over.
    const double each = (room - (table - empty)) / count - 0.01;
    if (each < 1) return;    // the lines and totals alone do not fit: the table runs on
    for (int r = from; r <= to; ++r) vp->setRowHeight(r, each);
}
