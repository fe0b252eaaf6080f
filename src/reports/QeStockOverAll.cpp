#include "reports/QeStockOverAll.h"

#include "core/QeConnection.h"
#include "core/clsQeSQLServer.h"
#include "platform/Currency.h"
#include "platform/VB.h"

#include <QHash>

#include <array>
#include <vector>

namespace QeStockOverAll {

namespace {

// The invoice figures of the saved query, in its column order, and the invoice type each
// takes its goods lines from.
enum Figure { Purchase, SalesReturn, Sales, PurchaseReturn, FigureCount };
const char *const FigureNames[FigureCount] = {"Purchase", "SalesReturn", "Sales", "PurchaseReturn"};

int figureOf(qint64 voucherType)
{
    switch (voucherType) {
    case 6: return Purchase;
    case 9: return SalesReturn;
    case 7: return Sales;
    case 8: return PurchaseReturn;
    default: return -1;
    }
}

using Sums = std::array<double, FigureCount>;

// The rest of the saved query as it stands: the goods products, their unit, opening stock and
// stock journals, in its order. The last column is the opening stock as the closing stock's
// sum reads it.
const char *const ProductsSql =
    "SELECT P.ProductID AS ProductID, P.ProductCode AS ProductCode, P.ProductName AS ProductName,"
    " ifnull(U.ProdUnit, '') AS Unit, P.OpeningStock AS OpeningStock,"
    " ifnull(J.StockJournal, 0.0) AS StockJournal, ifnull(P.OpeningStock, 0.0) + 0.0 AS OpeningSum"
    " FROM Products P"
    " LEFT JOIN ProdUnits U ON U.ProdUnitID = P.ProdUnitID"
    " LEFT JOIN (SELECT D.ProductID AS ProductID, total(D.Qty) AS StockJournal"
    " FROM StkJornalDetails D INNER JOIN StkJornal H ON H.StkJornalID = D.StkJornalID"
    " WHERE H.CancelStatus = 0 GROUP BY D.ProductID) J ON J.ProductID = P.ProductID"
    " WHERE P.IsService = 0"
    " ORDER BY P.ProductName";

// The query's columns: the products query's first five, the four figures, the stock journal,
// the closing stock.
constexpr int OutCount = 11;
constexpr int OutStockJournal = 9;
constexpr int OutClosing = 10;

// One row of the query over a row of the products query and the product's figures.
class StockRow final : public QeRowReader {
public:
    void set(const QeRowReader *product, const Sums *sums)
    {
        m_product = product;
        m_sums = sums;
        // The closing stock as the query sums it, left to right.
        const double zero = 0.0;
        const Sums &s = sums ? *sums : Sums{zero, zero, zero, zero};
        m_closing = product->number(6) + s[Purchase] + s[SalesReturn] - s[Sales] - s[PurchaseReturn] + product->number(5);
    }
    bool next() override { return false; }
    const std::vector<QeField> &fields() const override { return m_fields; }
    QVariant value(int field) const override
    {
        if (field < 5) { return m_product->value(field); }
        if (field == OutStockJournal) { return m_product->value(5); }
        return QVariant::fromValue(Currency::fromDouble(number(field)));
    }
    void appendText(int field, std::string &out) const override
    {
        if (field < 5) { m_product->appendText(field, out); return; }
        if (field == OutStockJournal) { m_product->appendText(5, out); return; }
        out += vb::CStr(value(field)).toStdString();
    }
    double number(int field) const override
    {
        if (field < 5) { return m_product->number(field); }
        if (field == OutStockJournal) { return m_product->number(5); }
        if (field == OutClosing) { return m_closing; }
        return m_sums ? (*m_sums)[std::size_t(field - 5)] : 0.0;
    }

    // The query's fields from the products query's: the figures are numbers once a row has
    // shown them, text before (as a computed column of no rows is).
    void setFields(const std::vector<QeField> &product, bool anyRow)
    {
        m_fields.assign(OutCount, QeField());
        for (int i = 0; i < 5 && i < int(product.size()); ++i) { m_fields[std::size_t(i)] = product[std::size_t(i)]; }
        for (int f = 0; f < FigureCount; ++f) {
            m_fields[std::size_t(5 + f)].name = QString::fromLatin1(FigureNames[f]);
            m_fields[std::size_t(5 + f)].type = anyRow ? adCurrency : adVarWChar;
        }
        if (product.size() > 5) { m_fields[OutStockJournal] = product[5]; }
        m_fields[OutClosing].name = QStringLiteral("ClosingStock");
        m_fields[OutClosing].type = anyRow ? adCurrency : adVarWChar;
    }

private:
    const QeRowReader *m_product = nullptr;
    const Sums *m_sums = nullptr;
    double m_closing = 0;
    std::vector<QeField> m_fields;
};

} // namespace

bool Read(clsQeSQLServer &db, const std::function<void(const QeRowReader &)> &row, std::vector<QeField> *fields)
{
    // The figure each live invoice's goods lines go to, by invoice id: ids run from 1 up, so
    // mostly a table; an id far off goes to a hash.
    constexpr signed char NotLive = -2;
    constexpr double TableIds = 1e8;
    std::vector<signed char> figureOfInvoice;
    QHash<qint64, signed char> farInvoices;
    if (!db.ReadRows(QStringLiteral("Select VoucherID, VoucherTypeID From Vouchers Where CancelStatus = 0"),
                     [&](const QeRowReader &r) {
                         const double id = r.number(0);
                         const auto figure = static_cast<signed char>(figureOf(qint64(r.number(1))));
                         if (id < 0 || id >= TableIds) {
                             farInvoices.insert(qint64(id), figure);
                             return;
                         }
                         if (std::size_t(id) >= figureOfInvoice.size())
                             figureOfInvoice.resize(std::size_t(id) + 1 + figureOfInvoice.size() / 2, NotLive);
                         figureOfInvoice[std::size_t(id)] = figure;
                     })) {
        return false;
    }
    auto figureOfLine = [&](double invoice) -> int {
        if (invoice >= 0 && invoice < TableIds)
            return std::size_t(invoice) < figureOfInvoice.size() ? figureOfInvoice[std::size_t(invoice)] : NotLive;
        return farInvoices.value(qint64(invoice), NotLive);
    };
    // The goods lines of each product in the order the query sums them (the order of the
    // product index: by invoice, then quantity), each added to its invoice's figure as the
    // query's total() adds it. The "+" keeps the engine reading that index in its order rather
    // than sorting what it reads.
    QHash<qint64, Sums> sums;
    qint64 current = 0;
    Sums *at = nullptr;
    if (!db.ReadRows(QStringLiteral("Select ProductID, VoucherID, Qty_MasterUnit From VoucherDetails Where +IsService = 0"
                                    " Order By ProductID, VoucherID, IsService, Qty_MasterUnit, VoucherDetailID"),
                     [&](const QeRowReader &r) {
                         const int figure = figureOfLine(r.number(1));
                         if (figure == NotLive)
                             return;   // a cancelled invoice's line
                         const qint64 product = qint64(r.number(0));
                         if (!at || product != current) {
                             current = product;
                             at = &sums[product];
                             at->fill(0.0);
                         }
                         if (figure >= 0)
                             (*at)[std::size_t(figure)] += r.number(2);
                     })) {
        return false;
    }
    StockRow out;
    bool anyRow = false;
    std::vector<QeField> productFields;
    const bool ok = db.ReadRows(QString::fromLatin1(ProductsSql), [&](const QeRowReader &p) {
        if (!anyRow) {
            out.setFields(p.fields(), true);
            anyRow = true;
        }
        const auto found = sums.constFind(p.value(0).toLongLong());
        out.set(&p, found == sums.cend() ? nullptr : &found.value());
        row(out);
    }, &productFields);
    if (!ok)
        return false;
    out.setFields(productFields, anyRow);
    if (fields)
        *fields = out.fields();
    return true;
}

} // namespace QeStockOverAll
