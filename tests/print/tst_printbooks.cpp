// Grids printed from books as the data generator makes them, on the paper chosen in the print
// dialog, each through its Print button: the busiest party's quick ledger, the sales list, a
// month's sales register (the widest grid) and the stock listing. On every paper every word is
// whole (a voucher number, date, code, GSTIN, unit, figure: each text of a column read as one on
// one line), the body at one size of 7 points or more with the captions no smaller, every cell
// keeps its padding, no two texts overlap, and each row is printed once; where the columns cannot
// stand side by side they continue on further pages, the columns that name a row leading each.
#include "print/frmPrint_Grid.h"

#include "BenchData.h"
#include "core/QeGlobals.h"
#include "platform/grid/QeFlexGrid.h"
#include "platform/grid/QeGridOut.h"
#include "platform/print/QeVSPrinter.h"
#include "reports/QeCheckDateEdit.h"
#include "reports/frmRpt_Listing.h"
#include "reports/frmRpt_QuickLedger.h"
#include "shell/frmChild_Master.h"

#include "PrintTestHelpers.h"
#include "TestSupport.h"

#include <QDateEdit>
#include <QHash>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

#include <sqlite3.h>

#include <memory>
#include <set>

using namespace printtest;

class TestPrintBooks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void everyWordWholeOnThePaperChosen_data();
    void everyWordWholeOnThePaperChosen();
    void everyPageNamesItsRowsOnTheSheetsTheRuleCounts_data();
    void everyPageNamesItsRowsOnTheSheetsTheRuleCounts();
    void firstPageCarriesRows_data();
    void firstPageCarriesRows();

private:
    struct Printed;
    void print(int grid, int paper, bool landscape, Printed &out);
    std::unique_ptr<TestDatabase> m_db;
    BenchData::Summary m_books;
    // The pages of the prints made so far, by the name of their row.
    std::map<QString, int> m_pages;
};

void TestPrintBooks::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // A year of books, small enough for the sanitizers, its busiest party with some nine hundred
    // ledger lines.
    BenchData::Options o;
    o.seed = 1;
    o.years = 1;
    o.endDate = QDate(2026, 3, 31);
    o.parties = 60;
    o.products = 40;
    o.invoices = 2000;
    QString error;
    sqlite3 *db = BenchData::OpenDatabase(m_db->path(), &error);
    QVERIFY2(db, qPrintable(error));
    const bool filled = BenchData::Fill(db, o, &m_books, &error);
    // A few of the busiest party's vouchers numbered as a user may type a number, with a blank:
    // the quick ledger's voucher numbers are read as one, so they too print on one line.
    const QByteArray typed = QStringLiteral("UPDATE Trans SET VoucherNoString = 'CHQ ' || VoucherNoString WHERE TransID IN "
                                            "(SELECT TransID FROM TransDetails WHERE AccountID = %1 ORDER BY TransID LIMIT 5)")
                                 .arg(m_books.busiestPartyID)
                                 .toUtf8();
    const bool numbered = filled && sqlite3_exec(db, typed.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close_v2(db);
    QVERIFY2(filled, qPrintable(error));
    QVERIFY(numbered);
    QVERIFY(m_books.busiestPartyID > 0);
}

void TestPrintBooks::cleanup() { QePrintEngine::SetPrintDialogDriver({}); }

void TestPrintBooks::everyWordWholeOnThePaperChosen_data()
{
    QTest::addColumn<int>("grid");                // 0 quick ledger, 1 sales list, 2 sales register, 3 stock listing
    QTest::addColumn<int>("paper");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<bool>("continued");          // its columns continue on further pages
    QTest::newRow("quick ledger, A6 portrait") << 0 << int(QPageSize::A6) << false << true;
    QTest::newRow("quick ledger, A5 portrait") << 0 << int(QPageSize::A5) << false << true;
    QTest::newRow("quick ledger, A4 landscape") << 0 << int(QPageSize::A4) << true << false;
    QTest::newRow("sales list, A5 portrait") << 1 << int(QPageSize::A5) << false << false;
    QTest::newRow("sales register, A4 portrait") << 2 << int(QPageSize::A4) << false << true;
    QTest::newRow("sales register, A5 portrait") << 2 << int(QPageSize::A5) << false << true;
    QTest::newRow("stock listing, A5 portrait") << 3 << int(QPageSize::A5) << false << true;
}

// A grid printed as a user prints it: its window opened and filled, its Print button pressed, and
// the grid print window's Print answered in the print dialog with the paper and orientation
// (Print to File); with the same document laid out on that paper as the dialog lays it out, for
// the engine's own texts.
struct TestPrintBooks::Printed {
    std::unique_ptr<frmRpt_QuickLedger> quick;
    std::unique_ptr<frmChild_Master> list;
    std::unique_ptr<frmRpt_Listing> listing;
    std::unique_ptr<frmPrint_Grid> laidOut;
    QeFlexGrid *g = nullptr;
    std::unique_ptr<QTemporaryDir> dir;
    QString pdf;
};

void TestPrintBooks::print(int grid, int paper, bool landscape, Printed &out)
{
    QAbstractButton *button = nullptr;
    if (grid == 0) {
        out.quick = std::make_unique<frmRpt_QuickLedger>();
        out.quick->txtDT1->setHasValue(false);
        out.quick->Connect_QuickLedger(m_books.busiestPartyID, 0);
        out.g = out.quick->fl;
        button = out.quick->cmdPrint;
    } else if (grid == 1) {
        out.list = std::make_unique<frmChild_Master>();
        out.list->Connect_Child(41);
        out.list->txtDT1->setDate(m_books.lastDate.addMonths(-3));
        out.list->txtDT2->setDate(m_books.lastDate);
        out.list->cmdRefresh_Click();
        out.g = out.list->fg;
        button = out.list->cmdPrintList;
    } else {
        out.listing = std::make_unique<frmRpt_Listing>();
        out.listing->Connect_ListingRpt(grid == 2 ? 6 : 1);
        if (grid == 2) {
            out.listing->txtDT1->setDate(m_books.lastDate.addMonths(-1).addDays(1));
            out.listing->txtDT2->setDate(m_books.lastDate);
            out.listing->ShowReport();
        }
        out.g = out.listing->fg;
        button = out.listing->cmdPrint;
    }
    QVERIFY2(out.g->Rows() > 20, qPrintable(QString::number(out.g->Rows())));
    out.dir = std::make_unique<QTemporaryDir>();
    out.pdf = out.dir->filePath(QStringLiteral("print.pdf"));
    ScriptedBoxes boxes;
    const GridPrintOpener opener([&](QeFlexGrid *pg, const QString &heading, int orientation, int mail, int company) {
        frmPrint_Grid f;
        f.Connect_Print_Grid(1, pg, heading, orientation, mail, company);
        printOnPaper(out.pdf, QPageSize::PageSizeId(paper), landscape);
        f.cmdPrint->click();
        out.laidOut = std::make_unique<frmPrint_Grid>();
        const QSizeF chosen = paperAsChosen(QPageSize::PageSizeId(paper), landscape);
        out.laidOut->vp->setPaperSize(chosen.width(), chosen.height());
        out.laidOut->Connect_Print_Grid(1, pg, heading, landscape ? 1 : orientation, mail, company);
    });
    button->click();
    QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.calls.value(0).prompt));
    QVERIFY(out.laidOut);
}

// The PDF has the pages the engine lays the document out in for that paper; those pages are read
// as the engine drew them and as pdftotext reads them.
void TestPrintBooks::everyWordWholeOnThePaperChosen()
{
    QFETCH(int, grid);
    QFETCH(int, paper);
    QFETCH(bool, landscape);
    QFETCH(bool, continued);
    Printed job;
    print(grid, paper, landscape, job);
    if (QTest::currentTestFailed()) return;
    QeFlexGrid *g = job.g;
    const QePrintEngine &e = *job.laidOut->vp;
    const std::vector<PdfPage> pdf = pdfWords(job.pdf);
    QCOMPARE(int(pdf.size()), e.PageCount());

    // The table's rows and columns are the grid's shown ones, in order.
    std::vector<int> rows, cols;
    for (int r = 0; r < g->Rows(); ++r)
        if (!g->RowHidden(r) && (r < g->FixedRows() || !g->RowFolded(r))) rows.push_back(r);
    for (int c = 0; c < g->Cols(); ++c)
        if (QeGridOut::ColumnGoesOut(*g, c)) cols.push_back(c);
    const int headerRows = g->FixedRows();
    const DrawnTable t = drawnTable(e);
    QCOMPARE(int(t.columns.size()), int(cols.size()));
    auto text = [&](int row, int col) { return g->look(rows[size_t(row - 1)], cols[size_t(col - 1)]).text; };

    // Columns continue on further pages where they cannot stand side by side: each page of the
    // table shows the columns that name a row.
    int pagesOfTable = 0, pagesWithAll = 0;
    for (int p = 1; p <= e.PageCount(); ++p) {
        std::set<int> shown;
        for (const Op &op : e.Pages()[size_t(p - 1)].ops)
            if (op.table == t.table && op.kind == Op::Text) shown.insert(op.col);
        if (shown.empty()) continue;
        ++pagesOfTable;
        for (size_t j = 0; j < cols.size(); ++j)
            QVERIFY2(!g->ColNamesRow(cols[j]) || shown.count(int(j) + 1),
                     qPrintable(QStringLiteral("page %1 without column %2").arg(p).arg(g->TextMatrix(0, cols[j]))));
        if (int(shown.size()) == int(cols.size())) ++pagesWithAll;
    }

    // Every word whole; every text of a column read as one on one line, once.
    std::vector<char> asOne(cols.size() + 1, 0);
    for (size_t j = 0; j < cols.size(); ++j) {
        const int c = cols[j];
        bool oneWords = true;
        for (int row = headerRows + 1; row <= int(rows.size()) && oneWords; ++row) {
            const QString shown = text(row, int(j) + 1);
            oneWords = !shown.contains(QLatin1Char(' '));
        }
        // The ledger's voucher numbers are read as one, a number typed with a blank too.
        const bool number = grid == 0 && g->TextMatrix(0, c) == QLatin1String("VouNo");
        asOne[j + 1] = g->ColHoldsFigures(c) || g->ColReadAsOne(c) || g->ColDataType(c) == QeFlexGrid::flexDTDate || oneWords
                       || number;
    }
    const std::map<int, QString> cut = cutWords(e, t, headerRows, text);
    QVERIFY2(cut.empty(), qPrintable(cut.empty() ? QString() : cut.begin()->second));
    std::set<double> sizes;
    double smallestCaption = 1e9;
    QHash<QString, int> held;         // the words of the body, as often as the grid holds them
    QStringList notOneLine;
    for (int row = 1; row <= int(rows.size()); ++row) {
        for (int col = 1; col <= int(cols.size()); ++col) {
            const QString shown = text(row, col);
            for (const Op *op : t.lines(row, col))
                (row <= headerRows ? smallestCaption = std::min(smallestCaption, e.Fonts()[size_t(op->font)].size)
                                   : (sizes.insert(e.Fonts()[size_t(op->font)].size), 0.0));
            if (row <= headerRows || shown.isEmpty()) continue;
            if (asOne[size_t(col)] && t.texts(row, col) != QStringList{shown} && notOneLine.size() < 3)
                notOneLine << QStringLiteral("\"%1\" drawn as \"%2\"").arg(shown, t.texts(row, col).join(QStringLiteral("\" / \"")));
            for (const QString &word : shown.split(QLatin1Char(' '), Qt::SkipEmptyParts)) ++held[word];
        }
    }
    QVERIFY2(notOneLine.isEmpty(), qPrintable(notOneLine.join(QStringLiteral("; "))));
    QCOMPARE(int(sizes.size()), 1);
    QVERIFY2(*sizes.begin() >= 7, qPrintable(QString::number(*sizes.begin())));
    QVERIFY2(smallestCaption >= *sizes.begin(), qPrintable(QString::number(smallestCaption)));
    QCOMPARE(pagesWithAll < pagesOfTable, continued);

    const QString padding = paddingLost(e, t);
    QVERIFY2(padding.isEmpty(), qPrintable(padding));
    const QString overlap = textsOverlapping(e);
    QVERIFY2(overlap.isEmpty(), qPrintable(overlap));

    // On paper: each word of its own, and none of them overlapping another.
    QHash<QString, int> printed;
    for (const PdfPage &page : pdf)
        for (const PdfWord &word : page.words) ++printed[word.text];
    int broken = 0;
    QString first;
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        if (printed.value(it.key()) >= it.value()) continue;
        broken += it.value() - printed.value(it.key());
        if (first.isEmpty()) first = it.key();
    }
    QVERIFY2(broken == 0, qPrintable(QStringLiteral("%1 not whole on paper, \"%2\" among them").arg(broken).arg(first)));
    const QString onPaper = pdfWordsOverlapping(pdf);
    QVERIFY2(onPaper.isEmpty(), qPrintable(onPaper));
}

void TestPrintBooks::everyPageNamesItsRowsOnTheSheetsTheRuleCounts_data()
{
    QTest::addColumn<int>("grid");                // 0 quick ledger, 2 sales register
    QTest::addColumn<int>("paper");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("today");               // the sheets the print took before every page named its rows
    QTest::addColumn<double>("most");             // the share of those it may take now
    QTest::addColumn<QString>("upright");         // the row of the same print upright, where this one is turned
    // Upright on A4 the register took two bands at 7 points; now its body prints larger, as large
    // as its names wrap into no more lines there, on more sheets. Turned it took twice as many
    // sheets, its names squeezed into three and four lines; now fewer than upright. On A5 its
    // pages name their rows, on about as many. The ledger on A6: every band after the first is
    // led by the columns that name its rows; the first page of every band leaves the heading's
    // room blank, and the print rule's sheets (within a tenth of the fewest any way takes, checked
    // below) are what holds it, on about a quarter more than before.
    QTest::newRow("sales register, A4 portrait") << 2 << int(QPageSize::A4) << false << 20 << 1.5 << QString();
    QTest::newRow("sales register, A4 landscape") << 2 << int(QPageSize::A4) << true << 41 << 0.6
                                                  << QStringLiteral("sales register, A4 portrait");
    QTest::newRow("sales register, A5 portrait") << 2 << int(QPageSize::A5) << false << 56 << 1.15 << QString();
    QTest::newRow("quick ledger, A6 portrait") << 0 << int(QPageSize::A6) << false << 216 << 1.3 << QString();
}

// Where the columns continue on further pages, every page names its rows (each row it holds shows
// its voucher's number and date), says which page it is of how many and which band of the columns
// it holds; the pages of a band of rows hold the same rows; the sheets are those the print rule
// counts for its way, within a tenth of the fewest any way takes. A grid turned to landscape takes
// about as many sheets as upright (a tenth more at the most) or fewer. The sheets are counted
// against those the print took before.
void TestPrintBooks::everyPageNamesItsRowsOnTheSheetsTheRuleCounts()
{
    QFETCH(int, grid);
    QFETCH(int, paper);
    QFETCH(bool, landscape);
    QFETCH(int, today);
    QFETCH(double, most);
    QFETCH(QString, upright);
    Printed job;
    print(grid, paper, landscape, job);
    if (QTest::currentTestFailed()) return;
    QeFlexGrid *g = job.g;
    const QePrintEngine &e = *job.laidOut->vp;
    const std::vector<PdfPage> pdf = pdfWords(job.pdf);
    QCOMPARE(int(pdf.size()), e.PageCount());
    m_pages[QString::fromLatin1(QTest::currentDataTag())] = e.PageCount();

    // The columns that name a row: the voucher's number and date, and in the register (a row per
    // invoice line) the line's serial.
    const QStringList names = grid == 0 ? QStringList{QStringLiteral("VouDate"), QStringLiteral("VouNo")}
                                        : QStringList{QStringLiteral("SN"), QStringLiteral("VNo"), QStringLiteral("Dated")};
    std::vector<int> rows, cols, naming;
    for (int r = 0; r < g->Rows(); ++r)
        if (!g->RowHidden(r) && (r < g->FixedRows() || !g->RowFolded(r))) rows.push_back(r);
    for (int c = 0; c < g->Cols(); ++c)
        if (QeGridOut::ColumnGoesOut(*g, c)) {
            cols.push_back(c);
            if (names.contains(g->TextMatrix(0, c))) naming.push_back(int(cols.size()));
        }
    QCOMPARE(int(naming.size()), int(names.size()));
    const int header = g->FixedRows();
    const DrawnTable t = drawnTable(e);

    // Per page of the table: the body rows it holds, the lines each takes there, and its band of
    // columns (those it shows not repeated).
    struct PageOfTable {
        int page;
        std::map<int, int> lines;
        std::set<int> band;
    };
    std::vector<PageOfTable> pages;
    for (int p = 1; p <= e.PageCount(); ++p) {
        PageOfTable here{p, {}, {}};
        std::map<std::pair<int, int>, int> cellLines;
        std::map<std::pair<int, int>, QString> shown;
        for (const Op *op : ops(e, p, Op::Text)) {
            if (op->table != t.table || op->row <= header) continue;
            here.lines[op->row] = std::max(here.lines[op->row], ++cellLines[{op->row, op->col}]);
            shown[{op->row, op->col}] += op->text;
            if (!op->repeated) here.band.insert(op->col);
        }
        if (here.lines.empty()) continue;
        for (const auto &[row, lines] : here.lines) {
            // Every row it holds named by its voucher's number and date.
            for (const int c : naming) {
                const QString named = shown[std::make_pair(row, c)];
                QVERIFY2(named == g->look(rows[size_t(row - 1)], cols[size_t(c - 1)]).text,
                         qPrintable(QStringLiteral("page %1, row %2: \"%3\" in column %4").arg(p).arg(row).arg(named).arg(c)));
            }
        }
        pages.push_back(std::move(here));
    }
    // The bands of columns, in the order of the pages of the first band of rows: the columns
    // printed (not repeated) on one page are of one band (a page may leave some of them empty).
    std::map<int, int> bandOf;
    std::vector<int> pageBand;
    int bandCount = 0;
    for (const PageOfTable &page : pages) {
        int band = -1;
        for (const int c : page.band)
            if (bandOf.count(c)) band = bandOf[c];
        if (band < 0) band = bandCount++;
        for (const int c : page.band) bandOf[c] = band;
        pageBand.push_back(band);
    }
    const size_t bands = size_t(std::max(bandCount, 1));
    QCOMPARE(int(pages.size()) % int(bands), 0);
    std::map<int, size_t> groupOf;                       // per body row: its band of rows
    for (size_t i = 0; i < pages.size(); ++i) {
        const PageOfTable &page = pages[i];
        const size_t band = i % bands;
        QVERIFY2(pageBand[i] == int(band), qPrintable(QStringLiteral("page %1 out of its band's order").arg(page.page)));
        // The pages of a band of rows hold its rows, and no other band's.
        for (const auto &[row, lines] : page.lines) {
            const auto [at, made] = groupOf.try_emplace(row, i / bands);
            QVERIFY2(at->second == i / bands,
                     qPrintable(QStringLiteral("row %1 on page %2 and on a page of another band of rows").arg(row).arg(page.page)));
        }
    }
    // The print takes the sheets the print rule counted for the way it took, within a tenth of
    // the fewest any way takes.
    const QePrintEngine::GridWays rule = QePrintEngine::LastGridWays();
    QCOMPARE(e.PageCount(), rule.sheets);
    QVERIFY2(rule.sheets <= rule.fewest * 1.1, qPrintable(QStringLiteral("%1 sheets, the fewest %2").arg(rule.sheets).arg(rule.fewest)));

    // On paper, every page says which it is, of how many, and which band of the columns it holds.
    int ofTable = 0;
    for (size_t p = 0; p < pdf.size(); ++p) {
        QStringList words;
        for (const PdfWord &w : pdf[p].words) words << w.text;
        bool holdsRows = false;
        for (const PageOfTable &x : pages) holdsRows = holdsRows || x.page == int(p) + 1;
        const QString number = QStringLiteral("Page %1 of %2").arg(p + 1).arg(pdf.size())
                               + (holdsRows && bands > 1
                                      ? QStringLiteral(" (columns, part %1 of %2)").arg(ofTable++ % bands + 1).arg(bands)
                                      : QString());
        QVERIFY2(words.join(QLatin1Char(' ')).contains(number), qPrintable(QStringLiteral("page %1 without \"%2\"").arg(p + 1).arg(number)));
    }
    qInfo("%d sheets, %d before", e.PageCount(), today);
    QVERIFY2(e.PageCount() <= today * most, qPrintable(QStringLiteral("%1 sheets, %2 before").arg(e.PageCount()).arg(today)));
    if (!upright.isEmpty()) {
        QVERIFY(m_pages.count(upright));
        const int up = m_pages[upright];
        QVERIFY2(e.PageCount() <= up * 1.1, qPrintable(QStringLiteral("%1 sheets turned, %2 upright").arg(e.PageCount()).arg(up)));
    }
}

void TestPrintBooks::firstPageCarriesRows_data()
{
    QTest::addColumn<int>("grid");                // 0 quick ledger, 2 sales register
    QTest::addColumn<int>("paper");
    QTest::addColumn<bool>("landscape");
    QTest::newRow("sales register, A4 portrait") << 2 << int(QPageSize::A4) << false;
    QTest::newRow("sales register, A5 portrait") << 2 << int(QPageSize::A5) << false;
    QTest::newRow("sales register, A6 portrait") << 2 << int(QPageSize::A6) << false;
    QTest::newRow("sales register, A6 landscape") << 2 << int(QPageSize::A6) << true;
    QTest::newRow("quick ledger, A6 portrait") << 0 << int(QPageSize::A6) << false;
    QTest::newRow("quick ledger, A5 landscape") << 0 << int(QPageSize::A5) << true;
}

// The first page of a print carries rows below the company's name and the heading, on paper as
// the engine drew them; where the columns continue, the first page of every band of columns
// holds the same rows as the first (the heading's room left blank there).
void TestPrintBooks::firstPageCarriesRows()
{
    QFETCH(int, grid);
    QFETCH(int, paper);
    QFETCH(bool, landscape);
    Printed job;
    print(grid, paper, landscape, job);
    if (QTest::currentTestFailed()) return;
    QeFlexGrid *g = job.g;
    const QePrintEngine &e = *job.laidOut->vp;
    const int header = g->FixedRows();
    const DrawnTable t = drawnTable(e);
    auto rowsOn = [&](int page) {
        std::set<int> rows;
        for (const Op *op : ops(e, page, Op::Text))
            if (op->table == t.table && op->row > header) rows.insert(op->row);
        return rows;
    };
    const std::set<int> first = rowsOn(1);
    QVERIFY2(!first.empty(), qPrintable(QStringLiteral("page 1 of %1 without a row: %2").arg(e.PageCount())
                                            .arg(e.PageTexts(1).join(QStringLiteral(" | ")).left(300))));
    static const QRegularExpression part(QStringLiteral("\\(columns, part 1 of (\\d+)\\)"));
    const QRegularExpressionMatch bands = part.match(e.PageTexts(1).join(QLatin1Char(' ')));
    for (int p = 2; bands.hasMatch() && p <= bands.captured(1).toInt(); ++p)
        QVERIFY2(rowsOn(p) == first, qPrintable(QStringLiteral("page %1 holds other rows than page 1").arg(p)));

    // On paper: page 1 shows the first row its table holds, by the texts of its columns that
    // name it.
    std::vector<int> rows, cols;
    for (int r = 0; r < g->Rows(); ++r)
        if (!g->RowHidden(r) && (r < g->FixedRows() || !g->RowFolded(r))) rows.push_back(r);
    for (int c = 0; c < g->Cols(); ++c)
        if (QeGridOut::ColumnGoesOut(*g, c)) cols.push_back(c);
    const std::vector<PdfPage> pdf = pdfWords(job.pdf);
    QCOMPARE(int(pdf.size()), e.PageCount());
    QStringList words;
    for (const PdfWord &w : pdf.front().words) words << w.text;
    for (size_t j = 0; j < cols.size(); ++j) {
        if (!g->ColNamesRow(cols[j])) continue;
        const QString named = g->look(rows[size_t(*first.begin() - 1)], cols[j]).text;
        for (const QString &word : named.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            QVERIFY2(words.contains(word), qPrintable(QStringLiteral("\"%1\" not on page 1: %2").arg(word, words.join(QLatin1Char(' ')).left(300))));
    }
}

QTEST_MAIN(TestPrintBooks)
#include "tst_printbooks.moc"
