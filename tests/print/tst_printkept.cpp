// A grid printed again, unchanged, on the same page set-up takes the pages it was laid out on
// before: nothing is measured again. Anything the layout was made from that changes (a text, a
// look, a row or column shown, the grid's font, the heading's lines, orientation, margin, the
// paper the print dialog chose) lays it out anew, and the pages are always those a fresh layout
// of the grid as it stands gives.
#include "print/frmPrint_Grid.h"

#include "core/QeGlobals.h"
#include "platform/grid/QeFlexGrid.h"
#include "platform/print/QePrintEngine.h"
#include "platform/print/QeVSPrinter.h"
#include "records/masters/Companies_class.h"

#include "PrintTestHelpers.h"
#include "TestSupport.h"

#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace printtest;

class TestPrintKept : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void secondPrintLaysNothingOut_data();
    void secondPrintLaysNothingOut();
    void printDialogPaperKept();

private:
    std::unique_ptr<TestDatabase> m_db;
};

namespace {

// What the print window is asked for besides the grid.
struct Asked {
    QString heading = QStringLiteral("Shah Pharma\r\nPrinted On 12/Dec/2026 10:31");
    int orientation = 0;
    int margin = 200;
};

// Every page of a document as text: its size and each drawing with its place, text, font (by
// name, size and style), colour and the table cell it belongs to.
QStringList pagesOf(const QePrintEngine &e)
{
    QStringList out;
    for (const QePrintEngine::Page &page : e.Pages()) {
        out << QStringLiteral("page %1 x %2").arg(page.width).arg(page.height);
        for (const QePrintEngine::PageOp &op : page.ops) {
            QString font;
            if (op.font >= 0) {
                const QePrintEngine::PrintFont &f = e.Fonts()[size_t(op.font)];
                font = QStringLiteral("%1 %2 %3%4%5").arg(f.name).arg(f.size).arg(f.bold).arg(f.italic).arg(f.underline);
            }
            out << QStringLiteral("%1 %2 %3,%4 %5x%6 [%7] %8 #%9 t%10 r%11 c%12 %13 %14")
                       .arg(op.kind)
                       .arg(op.align)
                       .arg(op.rect.left(), 0, 'g', 17)
                       .arg(op.rect.top(), 0, 'g', 17)
                       .arg(op.rect.width(), 0, 'g', 17)
                       .arg(op.rect.height(), 0, 'g', 17)
                       .arg(op.text, font)
                       .arg(op.color, 0, 16)
                       .arg(op.table)
                       .arg(op.row)
                       .arg(op.col)
                       .arg(op.repeated)
                       .arg(op.penWidth);
        }
    }
    return out;
}

// The print window's preview of the grid, as the Print button opens it afresh each time (no grid:
// the company's letter block and the heading alone).
QStringList preview(QeFlexGrid *grid, const Asked &asked)
{
    frmPrint_Grid f;
    f.hs_lm->setValue(asked.margin);
    f.Connect_Print_Grid(1, grid, asked.heading, asked.orientation, 0, 0);
    return pagesOf(*f.vp);
}

// Changes between a grid's first print and its second, and whether the second takes the first's
// layout.
struct Change {
    const char *name;
    std::function<void(QeFlexGrid &, Asked &)> apply;
    bool kept;
};

const std::vector<Change> &changes()
{
    static const std::vector<Change> all = {
        {"unchanged", [](QeFlexGrid &, Asked &) {}, true},
        {"heading of as many lines", [](QeFlexGrid &, Asked &a) { a.heading.replace(QStringLiteral("10:31"), QStringLiteral("10:32")); }, true},
        {"cell text", [](QeFlexGrid &g, Asked &) { g.setTextMatrix(90, 4, QStringLiteral("Paid by cheque 004512 drawn on HDFC Bank")); }, false},
        {"figure longer", [](QeFlexGrid &g, Asked &) { g.setTextMatrix(70, 5, QStringLiteral("123456789.50")); }, false},
        {"cell bold", [](QeFlexGrid &g, Asked &) { g.setCell(QeFlexGrid::flexcpFontBold, 40, 3, true); }, false},
        {"cell colour", [](QeFlexGrid &g, Asked &) { g.setCell(QeFlexGrid::flexcpForeColor, 40, 3, 255); }, false},
        {"row hidden", [](QeFlexGrid &g, Asked &) { g.setRowHidden(12, true); }, false},
        {"column hidden", [](QeFlexGrid &g, Asked &) { g.setColHidden(1, true); }, false},
        {"column read as one", [](QeFlexGrid &g, Asked &) { g.setColReadAsOne(4, true); }, false},
        {"column gives room", [](QeFlexGrid &g, Asked &) { g.setColGivesRoom(4, true); }, false},
        {"grid font", [](QeFlexGrid &g, Asked &) {
             QFont font = g.font();
             font.setPointSizeF(9);
             g.setFont(font);
         }, false},
        {"grid lines' colour", [](QeFlexGrid &g, Asked &) { g.setGridColor(0x808080); }, false},
        {"heading a line longer", [](QeFlexGrid &, Asked &a) { a.heading += QStringLiteral("\r\nFrom 1/4/2026"); }, false},
        {"landscape", [](QeFlexGrid &, Asked &a) { a.orientation = 1; }, false},
        {"left margin", [](QeFlexGrid &, Asked &a) { a.margin = 1200; }, false},
    };
    return all;
}

// The tables a preview of no grid measures: those of the company's letter block, which every
// print lays out anew from the company's record.
qint64 letterBlockTables()
{
    const qint64 before = QePrintEngine::LayoutWork().tablesMeasured;
    preview(nullptr, Asked());
    return QePrintEngine::LayoutWork().tablesMeasured - before;
}

} // namespace

void TestPrintKept::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    cCompany->setCompanyName(QStringLiteral("Shree Ganesh Traders"));
}

void TestPrintKept::cleanup() { QePrintEngine::SetPrintDialogDriver({}); }

// The second print measures no table where nothing the layout was made from changed, and lays
// the grid out again where anything did; either way its pages are those of a grid printed for
// the first time as it stands now.
void TestPrintKept::secondPrintLaysNothingOut_data()
{
    QTest::addColumn<int>("change");
    for (size_t i = 0; i < changes().size(); ++i) QTest::newRow(changes()[i].name) << int(i);
}

void TestPrintKept::secondPrintLaysNothingOut()
{
    QFETCH(int, change);
    const Change &c = changes()[size_t(change)];
    auto grid = makeLedgerGrid();
    Asked asked;
    const QStringList first = preview(grid.get(), asked);
    QVERIFY(first.count(QStringLiteral("page 11906 x 16838")) >= 3);
    c.apply(*grid, asked);
    const QePrintEngine::LayoutCost before = QePrintEngine::LayoutWork();
    const QStringList again = preview(grid.get(), asked);
    const QePrintEngine::LayoutCost after = QePrintEngine::LayoutWork();
    QCOMPARE(after.gridsReused - before.gridsReused, c.kept ? 1 : 0);
    QCOMPARE(after.tablesMeasured - before.tablesMeasured, letterBlockTables() + (c.kept ? 0 : 1));

    // The same grid made afresh, with the change, printed once.
    auto fresh = makeLedgerGrid();
    Asked freshAsked;
    c.apply(*fresh, freshAsked);
    const QStringList expected = preview(fresh.get(), freshAsked);
    QCOMPARE(again.size(), expected.size());
    for (qsizetype i = 0; i < again.size(); ++i) QCOMPARE(again[i], expected[i]);
}

// A paper chosen in the print dialog lays the document out again for it once: the preview takes
// that layout, so that printed again on that paper, from the same window or a new one (which
// opens on that paper), nothing is laid out again.
void TestPrintKept::printDialogPaperKept()
{
    auto grid = makeLedgerGrid();
    QTemporaryDir dir;
    const Asked asked;
    QStringList printed[3];
    qint64 measured[3] = {};
    std::unique_ptr<frmPrint_Grid> f;
    for (int i = 0; i < 3; ++i) {
        // The third print comes from a new print window, as the Print button opens it.
        if (i != 1) {
            f = std::make_unique<frmPrint_Grid>();
            f->Connect_Print_Grid(1, grid.get(), asked.heading, asked.orientation, 0, 0);
        }
        const QString path = dir.filePath(QStringLiteral("ledger%1.pdf").arg(i));
        printOnPaper(path, QPageSize::A5);
        const qint64 before = QePrintEngine::LayoutWork().tablesMeasured;
        f->cmdPrint->click();
        measured[i] = QePrintEngine::LayoutWork().tablesMeasured - before;
        printed[i] = pdfPages(path);
    }
    const qint64 block = letterBlockTables();
    QCOMPARE(measured[0], block + 1);
    QCOMPARE(measured[1], 0);
    QCOMPARE(measured[2], 0);
    QVERIFY(printed[0].size() > 3);
    QCOMPARE(printed[1], printed[0]);
    QCOMPARE(printed[2], printed[0]);
}

ORNIVEX_TEST_MAIN(TestPrintKept)
#include "tst_printkept.moc"
