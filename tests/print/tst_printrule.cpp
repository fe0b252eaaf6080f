// The rule that sets a grid on its sheets: of every way to print it (a size from 7 points up to
// the grid's own, the columns in bands, the room shared), those within a tenth of the fewest
// sheets; of those the fewest bands, then the largest size, then the fewest sheets. Checked
// against a plain exhaustive search of its own over every split of the columns into bands at
// every size, on random grids shaped like the program's, and on paper: the sheets counted are
// the pages printed, and the first band keeps the grid's column order.
#include "platform/grid/QeFlexGrid.h"
#include "platform/print/QePrintEngine.h"

#include "PrintTestHelpers.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <tuple>
#include <vector>

using namespace printtest;

class TestPrintRule : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void choiceIsTheExhaustiveSearchs_data();
    void choiceIsTheExhaustiveSearchs();
    void firstBandKeepsTheGridsOrder();

private:
    int m_otherShare = 0;
};

namespace {

using Ways = QePrintEngine::GridWays;

// A grid shaped like the program's lists: naming columns (a serial, a voucher number, a date),
// then up to ten others of figures, codes, names and remarks in a random order, each row's texts
// drawn at random; in Arial of 8 to 10 points.
std::unique_ptr<QeFlexGrid> randomGrid(QRandomGenerator &rng)
{
    static const QStringList words = {
        QStringLiteral("Being"),    QStringLiteral("amount"),  QStringLiteral("received"), QStringLiteral("against"),
        QStringLiteral("bills"),    QStringLiteral("of"),      QStringLiteral("March"),    QStringLiteral("freight"),
        QStringLiteral("paid"),     QStringLiteral("by"),      QStringLiteral("us"),       QStringLiteral("Shah"),
        QStringLiteral("Pharma"),   QStringLiteral("Traders"), QStringLiteral("Mumbai"),   QStringLiteral("deposited"),
        QStringLiteral("ICICI"),    QStringLiteral("Bank"),    QStringLiteral("Venkateswara"), QStringLiteral("order")};
    const auto phrase = [&](int least, int most) {
        QStringList out;
        for (int i = least + int(rng.bounded(most - least + 1)); i > 0; --i) out << words[int(rng.bounded(words.size()))];
        return out.join(QLatin1Char(' '));
    };
    auto g = std::make_unique<QeFlexGrid>();
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8 + rng.bounded(3));
    g->setFont(font);
    const int naming = 1 + int(rng.bounded(3));
    const int others = 1 + int(rng.bounded(10));
    const int rows = 3 + int(rng.bounded(38));
    g->setCols(naming + others);
    g->setRows(rows + 1);
    g->setFixedRows(1);
    g->setFixedCols(0);
    // Kinds: 0 figures, 1 codes, 2 names, 3 remarks.
    std::vector<int> kinds;
    for (int c = 0; c < others; ++c) kinds.push_back(int(rng.bounded(4)));
    for (int c = 0; c < naming + others; ++c) {
        const int kind = c < naming ? -1 - c : kinds[size_t(c - naming)];
        static const QStringList named = {QStringLiteral("SrNo"), QStringLiteral("VouNo"), QStringLiteral("Dated")};
        g->setTextMatrix(0, c, c < naming ? named[c] : kind == 0 ? QStringLiteral("Amount %1").arg(c) : phrase(1, 3));
        if (c < naming) g->setColNamesRow(c, true);
        if (kind == 0) {
            g->setColDataType(c, QeFlexGrid::flexDTCurrency);
            g->setColAlignment(c, QeFlexGrid::flexAlignRightCenter);
        }
        if (kind == 1 || c < naming) g->setColReadAsOne(c, true);
        for (int r = 1; r <= rows; ++r) {
            QString text;
            switch (kind) {
            case -1: text = QString::number(r); break;
            case -2: text = QStringLiteral("SL/%1/26-27").arg(r * 7, 5, 10, QLatin1Char('0')); break;
            case -3: text = QStringLiteral("%1-Nov-2026").arg(1 + r % 28); break;
            case 0: text = QStringLiteral("%1.%2").arg(rng.bounded(10000000)).arg(rng.bounded(90) + 10); break;
            case 1: text = QStringLiteral("BR%1-%2").arg(c).arg(rng.bounded(100000)); break;
            case 2: text = phrase(1, 4); break;
            default: text = phrase(0, 16); break;
            }
            g->setTextMatrix(r, c, text);
        }
    }
    return g;
}

// The pages rows of `lines` each (header rows first) take, a row `lineHeight` a line and `pad`
// more high, the captions on every page: each row on the page while it fits, else on the next.
int pagesOf(const std::vector<quint16> &lines, const Ways &w, double lineHeight)
{
    double head = 0;
    for (int h = 0; h < w.headerRows; ++h) head += lines[size_t(h)] * lineHeight + w.pad;
    const double room = w.page - head;
    int pages = 1;
    double y = 0;
    for (size_t r = size_t(w.headerRows); r < lines.size(); ++r) {
        const double high = lines[r] * lineHeight + w.pad;
        if (high > room) return -1;     // a row taller than a page: no such grid here
        if (y > 0 && y + high > room + 0.01) {
            ++pages;
            y = 0;
        }
        y += high;
    }
    return pages;
}

struct Choice {
    int twips = 0, bands = 0, sheets = 0, fewest = 0;
};

// Every way at every size, every split of the other columns into bands in their order: the
// sheets each takes, and the one the rule takes with `tenth` as its share.
Choice exhaustive(const Ways &w, double tenth)
{
    struct Way { int twips, bands, sheets; };
    std::vector<Way> ways;
    const size_t m = w.others.size();
    for (const Ways::AtSize &at : w.sizes) {
        if (!at.oneBand.empty()) ways.push_back({at.twips, 1, pagesOf(at.oneBand, w, at.lineHeight)});
        if (at.band.empty()) continue;
        // Bit i of `cuts`: a band ends after the i-th other column.
        for (quint32 cuts = 1; cuts < (1u << (m - 1)); ++cuts) {
            std::vector<quint16> lines = at.leads;
            int bands = 0;
            bool stands = true;
            for (size_t from = 0; from < m && stands;) {
                size_t to = from;
                while (to + 1 < m && !(cuts & (1u << to))) ++to;
                const std::vector<quint16> &band = at.band[from][to];
                stands = !band.empty();
                for (size_t r = 0; stands && r < lines.size(); ++r) lines[r] = std::max(lines[r], band[r]);
                ++bands;
                from = to + 1;
            }
            if (stands) ways.push_back({at.twips, bands, bands * pagesOf(lines, w, at.lineHeight)});
        }
    }
    Choice c;
    if (ways.empty()) return c;
    c.fewest = std::min_element(ways.begin(), ways.end(), [](const Way &a, const Way &b) { return a.sheets < b.sheets; })->sheets;
    const Way *best = nullptr;
    for (const Way &way : ways)
        if (way.sheets <= c.fewest * (1 + tenth) + 1e-9
            && (!best || std::tuple(way.bands, -way.twips, way.sheets) < std::tuple(best->bands, -best->twips, best->sheets)))
            best = &way;
    c.twips = best->twips;
    c.bands = best->bands;
    c.sheets = best->sheets;
    return c;
}

} // namespace

void TestPrintRule::initTestCase() { QePrintEngine::KeepGridWays(true); }
void TestPrintRule::cleanupTestCase()
{
    QePrintEngine::KeepGridWays(false);
    // The grids are ones the share decides: some take another way with another share.
    QVERIFY2(m_otherShare > 0, "no grid where another share than a tenth takes another way");
}

// Random grids on A6 to A4, upright and turned: the engine takes the size, bands and sheets
// that an exhaustive search over every split at every size takes, by the rule with a tenth; its
// sheets are the pages it prints, at the size chosen. With a share of 30 % in place of the tenth,
// the search takes another way on some of these grids: the share is what decides.
void TestPrintRule::choiceIsTheExhaustiveSearchs_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<bool>("landscape");
    for (const auto &[paper, name] : {std::pair{QPageSize::A6, "A6"}, std::pair{QPageSize::A5, "A5"}, std::pair{QPageSize::A4, "A4"}})
        for (const bool landscape : {false, true})
            QTest::addRow("%s %s", name, landscape ? "landscape" : "portrait") << int(paper) << landscape;
}

void TestPrintRule::choiceIsTheExhaustiveSearchs()
{
    QFETCH(int, paper);
    QFETCH(bool, landscape);
    QRandomGenerator rng(quint32(paper * 2 + landscape + 1));
    int checked = 0, otherShare = 0;
    for (int grid = 0; grid < 40; ++grid) {
        auto g = randomGrid(rng);
        QePrintEngine e;
        e.setPaperSize(QPageSize::PageSizeId(paper));
        e.setOrientation(landscape ? 1 : 0);
        const double margin = 360 + 120 * rng.bounded(7);
        e.setMarginLeft(margin);
        e.setMarginRight(margin);
        e.setMarginTop(margin);
        e.setMarginBottom(margin);
        e.StartDoc();
        e.RenderControl(g.get());
        e.EndDoc();
        QVERIFY2(e.LayoutProblem().isEmpty(), qPrintable(e.LayoutProblem()));
        const Ways w = QePrintEngine::LastGridWays();
        if (w.sizes.empty()) continue;      // every text on one line side by side
        QCOMPARE(w.first, w.page);
        const Choice c = exhaustive(w, 0.10);
        const QString what = QStringLiteral("grid %1: engine %2 twips, %3 bands, %4 sheets (fewest %5); search %6, %7, %8 (%9)")
                                 .arg(grid).arg(w.twips).arg(w.bands).arg(w.sheets).arg(w.fewest)
                                 .arg(c.twips).arg(c.bands).arg(c.sheets).arg(c.fewest);
        QVERIFY2(c.sheets > 0, qPrintable(what));
        QVERIFY2(w.twips == c.twips && w.bands == c.bands && w.sheets == c.sheets && w.fewest == c.fewest, qPrintable(what));
        // As counted, so printed: the sheets are the pages, the body at the size chosen.
        QVERIFY2(e.PageCount() == w.sheets, qPrintable(QStringLiteral("%1 pages; %2").arg(e.PageCount()).arg(what)));
        const DrawnTable t = drawnTable(e);
        for (const auto &[cell, lines] : t.cells)
            if (cell.first > 1 && !lines.empty())
                QVERIFY2(std::lround(e.Fonts()[size_t(lines.front()->font)].size * 20) <= w.twips, qPrintable(what));
        const Choice wider = exhaustive(w, 0.30);
        otherShare += std::tie(wider.twips, wider.bands) != std::tie(c.twips, c.bands);
        ++checked;
    }
    QVERIFY2(checked >= 10, qPrintable(QString::number(checked)));
    m_otherShare += otherShare;
}

// Where the columns continue on further pages, the first page shows its columns in the grid's
// order, the naming columns where the grid has them; every further band leads with them.
void TestPrintRule::firstBandKeepsTheGridsOrder()
{
    auto g = std::make_unique<QeFlexGrid>();
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8);
    g->setFont(font);
    const QStringList head = {QStringLiteral("SrNo"),  QStringLiteral("VType"),   QStringLiteral("VouDate"),
                              QStringLiteral("VouNo"), QStringLiteral("WithAcc"), QStringLiteral("Remarks"),
                              QStringLiteral("Debit"), QStringLiteral("Credit"),  QStringLiteral("RngSum")};
    g->setCols(int(head.size()));
    g->setRows(31);
    g->setFixedRows(1);
    g->setFixedCols(0);
    for (int c = 0; c < head.size(); ++c) g->setTextMatrix(0, c, head[c]);
    for (const int c : {0, 2, 3}) g->setColNamesRow(c, true);
    for (const int c : {6, 7, 8}) g->setColDataType(c, QeFlexGrid::flexDTCurrency);
    for (int r = 1; r <= 30; ++r) {
        g->setTextMatrix(r, 0, QString::number(r));
        g->setTextMatrix(r, 1, QStringLiteral("Receipt"));
        g->setTextMatrix(r, 2, QStringLiteral("14-Nov-2026"));
        g->setTextMatrix(r, 3, QStringLiteral("RCPT-%1").arg(r, 6, 10, QLatin1Char('0')));
        g->setTextMatrix(r, 4, QStringLiteral("Shree Venkateswara Pharmaceutical Distributors"));
        g->setTextMatrix(r, 5, QStringLiteral("Being amount received against bills of March, deposited in ICICI Bank"));
        for (const int c : {6, 7, 8}) g->setTextMatrix(r, c, QStringLiteral("%1.50").arg(1797630 + 1234 * r * c));
    }
    QePrintEngine e;
    e.setPaperSize(QPageSize::A6);
    for (const auto set : {&QePrintEngine::setMarginLeft, &QePrintEngine::setMarginRight, &QePrintEngine::setMarginTop,
                           &QePrintEngine::setMarginBottom})
        (e.*set)(500);
    e.StartDoc();
    e.RenderControl(g.get());
    e.EndDoc();
    QVERIFY2(e.LayoutProblem().isEmpty(), qPrintable(e.LayoutProblem()));
    const Ways w = QePrintEngine::LastGridWays();
    QVERIFY2(w.bands > 1, qPrintable(QString::number(w.bands)));
    const DrawnTable t = drawnTable(e);
    // The captions of each page from left to right, as the grid's columns (from 0).
    const auto order = [&](int page) {
        std::vector<std::pair<double, int>> at;
        for (const Op *op : ops(e, page, Op::Text))
            if (op->table == t.table && op->row == 1) at.emplace_back(op->rect.left(), op->col - 1);
        std::sort(at.begin(), at.end());
        QList<int> cols;
        for (const auto &[x, c] : at)
            if (cols.isEmpty() || cols.back() != c) cols << c;
        return cols;
    };
    const QList<int> first = order(1);
    QVERIFY2(std::is_sorted(first.begin(), first.end()), qPrintable(QStringLiteral("%1").arg(first.size())));
    for (const int c : {0, 2, 3}) QVERIFY(first.contains(c));
    for (int page = 2; page <= w.bands; ++page) {
        const QList<int> cols = order(page);
        QVERIFY(cols.size() > 3);
        QCOMPARE(cols.mid(0, 3), (QList<int>{0, 2, 3}));
    }
}

QTEST_MAIN(TestPrintRule)
#include "tst_printrule.moc"
