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

private:
    std::unique_ptr<TestDatabase> m_db;
    BenchData::Summary m_books;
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
    sqlite3_close_v2(db);
    QVERIFY2(filled, qPrintable(error));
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

// The window opened and filled as a user does, its Print button pressed, and the grid print
// window's Print answered in the print dialog with the paper and orientation (Print to File). The
// PDF has the pages the engine lays the document out in for that paper; those pages are read as
// the engine drew them and as pdftotext reads them.
void TestPrintBooks::everyWordWholeOnThePaperChosen()
{
    QFETCH(int, grid);
    QFETCH(int, paper);
    QFETCH(bool, landscape);
    QFETCH(bool, continued);
    std::unique_ptr<frmRpt_QuickLedger> quick;
    std::unique_ptr<frmChild_Master> list;
    std::unique_ptr<frmRpt_Listing> listing;
    QeFlexGrid *g = nullptr;
    QAbstractButton *print = nullptr;
    if (grid == 0) {
        quick = std::make_unique<frmRpt_QuickLedger>();
        quick->txtDT1->setHasValue(false);
        quick->Connect_QuickLedger(m_books.busiestPartyID, 0);
        g = quick->fl;
        print = quick->cmdPrint;
    } else if (grid == 1) {
        list = std::make_unique<frmChild_Master>();
        list->Connect_Child(41);
        list->txtDT1->setDate(m_books.lastDate.addMonths(-3));
        list->txtDT2->setDate(m_books.lastDate);
        list->cmdRefresh_Click();
        g = list->fg;
        print = list->cmdPrintList;
    } else {
        listing = std::make_unique<frmRpt_Listing>();
        listing->Connect_ListingRpt(grid == 2 ? 6 : 1);
        if (grid == 2) {
            listing->txtDT1->setDate(m_books.lastDate.addMonths(-1).addDays(1));
            listing->txtDT2->setDate(m_books.lastDate);
            listing->ShowReport();
        }
        g = listing->fg;
        print = listing->cmdPrint;
    }
    QVERIFY2(g->Rows() > 20, qPrintable(QString::number(g->Rows())));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("print.pdf"));
    std::unique_ptr<frmPrint_Grid> laidOut;
    {
        ScriptedBoxes boxes;
        const GridPrintOpener opener([&](QeFlexGrid *pg, const QString &heading, int orientation, int mail, int company) {
            frmPrint_Grid f;
            f.Connect_Print_Grid(1, pg, heading, orientation, mail, company);
            printOnPaper(path, QPageSize::PageSizeId(paper), landscape);
            f.cmdPrint->click();
            // The same document on that paper, as the dialog lays it out, for the engine's own texts.
            laidOut = std::make_unique<frmPrint_Grid>();
            const QSizeF chosen = paperAsChosen(QPageSize::PageSizeId(paper), landscape);
            laidOut->vp->setPaperSize(chosen.width(), chosen.height());
            laidOut->Connect_Print_Grid(1, pg, heading, landscape ? 1 : orientation, mail, company);
        });
        print->click();
        QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.calls.value(0).prompt));
    }
    QVERIFY(laidOut);
    const QePrintEngine &e = *laidOut->vp;
    const std::vector<PdfPage> pdf = pdfWords(path);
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
    // table shows the first column.
    int pagesOfTable = 0, pagesWithAll = 0;
    for (int p = 1; p <= e.PageCount(); ++p) {
        std::set<int> shown;
        for (const Op &op : e.Pages()[size_t(p - 1)].ops)
            if (op.table == t.table && op.kind == Op::Text) shown.insert(op.col);
        if (shown.empty()) continue;
        ++pagesOfTable;
        QVERIFY2(shown.count(1), qPrintable(QStringLiteral("page %1 without the first column").arg(p)));
        if (int(shown.size()) == int(cols.size())) ++pagesWithAll;
    }

    // Every word whole; every text of a column read as one on one line, once.
    std::vector<char> asOne(cols.size() + 1, 0);
    for (size_t j = 0; j < cols.size(); ++j) {
        const int c = cols[j];
        bool oneWords = true;
        for (int row = headerRows + 1; row <= int(rows.size()) && oneWords; ++row) {
            const QString shown = text(row, int(j) + 1);
            oneWords = shown.size() <= 24 && !shown.contains(QLatin1Char(' '));
        }
        asOne[j + 1] = g->ColHoldsFigures(c) || g->ColReadAsOne(c) || g->ColDataType(c) == QeFlexGrid::flexDTDate || oneWords;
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

QTEST_MAIN(TestPrintBooks)
#include "tst_printbooks.moc"
