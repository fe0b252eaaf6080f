// Grids printed from books as the data generator makes them, on the paper chosen in the print
// dialog: the busiest party's quick ledger and the sales list, each through its Print button.
// Every voucher number, date and figure prints whole, at one size, every cell keeps its padding,
// and no column keeps room it does not use while a word of another column is cut.
#include "print/frmPrint_Grid.h"

#include "BenchData.h"
#include "core/QeGlobals.h"
#include "platform/grid/QeFlexGrid.h"
#include "platform/grid/QeGridOut.h"
#include "platform/print/QeVSPrinter.h"
#include "reports/QeCheckDateEdit.h"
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
    void codesDatesAndFiguresWholeOnThePaperChosen_data();
    void codesDatesAndFiguresWholeOnThePaperChosen();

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

void TestPrintBooks::codesDatesAndFiguresWholeOnThePaperChosen_data()
{
    QTest::addColumn<bool>("ledger");             // the quick ledger, else the sales list
    QTest::addColumn<int>("paper");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QStringList>("whole");       // the captions of the columns read as one
    const QStringList ledger = {"SrNo", "VType", "VouDate", "VouNo", "Debit", "Credit", "RngSum", "OD"};
    const QStringList sales = {"VNo", "Dated", "NetAmount"};
    QTest::newRow("quick ledger, A5 portrait") << true << int(QPageSize::A5) << false << ledger;
    QTest::newRow("quick ledger, A4 landscape") << true << int(QPageSize::A4) << true << ledger;
    QTest::newRow("sales list, A5 portrait") << false << int(QPageSize::A5) << false << sales;
}

// The window opened and filled as a user does, its Print button pressed, and the grid print
// window's Print answered in the print dialog with the paper and orientation (Print to File). The
// PDF has the pages the engine lays the document out in for that paper; on them every text read
// as one (voucher number, type, date, figure) is drawn whole, at one size not below 7 points,
// every cell keeps its padding, and where a word is cut no other column keeps room unused.
void TestPrintBooks::codesDatesAndFiguresWholeOnThePaperChosen()
{
    QFETCH(bool, ledger);
    QFETCH(int, paper);
    QFETCH(bool, landscape);
    QFETCH(QStringList, whole);
    std::unique_ptr<frmRpt_QuickLedger> quick;
    std::unique_ptr<frmChild_Master> list;
    QeFlexGrid *grid = nullptr;
    QAbstractButton *print = nullptr;
    if (ledger) {
        quick = std::make_unique<frmRpt_QuickLedger>();
        quick->txtDT1->setHasValue(false);
        quick->Connect_QuickLedger(m_books.busiestPartyID, 0);
        grid = quick->fl;
        print = quick->cmdPrint;
    } else {
        list = std::make_unique<frmChild_Master>();
        list->Connect_Child(41);
        list->txtDT1->setDate(m_books.lastDate.addMonths(-3));
        list->txtDT2->setDate(m_books.lastDate);
        list->cmdRefresh_Click();
        grid = list->fg;
        print = list->cmdPrintList;
    }
    QVERIFY2(grid->Rows() > 100, qPrintable(QString::number(grid->Rows())));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("print.pdf"));
    std::unique_ptr<frmPrint_Grid> laidOut;
    {
        ScriptedBoxes boxes;
        const GridPrintOpener opener([&](QeFlexGrid *g, const QString &heading, int orientation, int mail, int company) {
            frmPrint_Grid f;
            f.Connect_Print_Grid(1, g, heading, orientation, mail, company);
            printOnPaper(path, QPageSize::PageSizeId(paper), landscape);
            f.cmdPrint->click();
            // The same document on that paper, as the dialog lays it out, for the engine's own texts.
            laidOut = std::make_unique<frmPrint_Grid>();
            const QSizeF chosen = paperAsChosen(QPageSize::PageSizeId(paper), landscape);
            laidOut->vp->setPaperSize(chosen.width(), chosen.height());
            laidOut->Connect_Print_Grid(1, g, heading, landscape ? 1 : orientation, mail, company);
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
    for (int r = 0; r < grid->Rows(); ++r)
        if (!grid->RowHidden(r) && (r < grid->FixedRows() || !grid->RowFolded(r))) rows.push_back(r);
    for (int c = 0; c < grid->Cols(); ++c)
        if (QeGridOut::ColumnGoesOut(*grid, c)) cols.push_back(c);
    const int headerRows = grid->FixedRows();
    const DrawnTable t = drawnTable(e);
    QCOMPARE(int(t.edges.size()), int(cols.size()) + 1);
    auto text = [&](int row, int col) { return grid->look(rows[size_t(row - 1)], cols[size_t(col - 1)]).text; };

    QHash<QString, int> held;         // the texts read as one of one word, as often as the grid holds them
    std::set<double> sizes;
    int checked = 0;
    QStringList notWhole;             // per column: how many, and the first
    for (size_t j = 0; j < cols.size(); ++j) {
        const QString caption = grid->TextMatrix(0, cols[j]);
        if (!whole.contains(caption)) continue;
        const int col = int(j) + 1;
        int texts = 0, broken = 0;
        QString first;
        for (int row = headerRows + 1; row <= int(rows.size()); ++row) {
            const QString shown = text(row, col);
            if (shown.isEmpty()) continue;
            ++texts;
            if (t.texts(row, col) != QStringList{shown} && broken++ == 0)
                first = QStringLiteral("\"%1\" drawn as \"%2\"").arg(shown, t.texts(row, col).join(QStringLiteral("\" / \"")));
            if (!t.lines(row, col).empty()) sizes.insert(e.Fonts()[size_t(t.lines(row, col).front()->font)].size);
            if (!shown.contains(QLatin1Char(' '))) ++held[shown];
        }
        checked += texts;
        if (broken > 0) notWhole << QStringLiteral("%1: %2 of %3 not whole, %4").arg(caption).arg(broken).arg(texts).arg(first);
    }
    QVERIFY2(notWhole.isEmpty(), qPrintable(notWhole.join(QStringLiteral("; "))));
    QVERIFY(checked > 300);
    QCOMPARE(int(sizes.size()), 1);
    QVERIFY2(*sizes.begin() >= 7, qPrintable(QString::number(*sizes.begin())));

    const QString padding = paddingLost(e, t);
    QVERIFY2(padding.isEmpty(), qPrintable(padding));
    const QString unused = roomLeftWhileCut(e, t, headerRows, text);
    QVERIFY2(unused.isEmpty(), qPrintable(unused));

    // On paper: each of them a word of its own.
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
}

QTEST_MAIN(TestPrintBooks)
#include "tst_printbooks.moc"
