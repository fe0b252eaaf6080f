// The columns that name a row, in every window that prints a grid, filled from books as the data
// generator makes them: where a print continues the columns on further pages those columns lead
// each band, and a page of figures is read by them alone, so no two rows may show the same texts
// in them. A register of invoice lines names each line with its serial beside the invoice's
// number and date; the grouped-grid report names its rows as the grid it copied did, and by the
// groups' captions once grouped.
#include "BenchData.h"
#include "core/QeGlobals.h"
#include "lists/ThisApp.h"
#include "lists/basQeFlexGrid.h"
#include "platform/grid/QeFlexGrid.h"
#include "platform/grid/QeGridOut.h"
#include "reports/QeCheckDateEdit.h"
#include "reports/QeGroupGrid.h"
#include "reports/frmChild_Reports.h"
#include "reports/frmRpt_Listing.h"
#include "reports/frmRpt_Outstanding.h"
#include "reports/frmRpt_QuickLedger.h"
#include "reports/frmRpt_Tree.h"
#include "reports/frmRpt_VATCST.h"
#include "shell/frmChild_Master.h"
#include "tally/frmChild_Tally.h"

#include "TestSupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHash>
#include <QHeaderView>
#include <QPushButton>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

class TestRowNames : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void namingColumnsNameARowOnTheirOwn_data();
    void namingColumnsNameARowOnTheirOwn();

private:
    std::unique_ptr<TestDatabase> m_db;
    BenchData::Summary m_books;
};

namespace {

// The windows a row of the table fills.
enum Window {
    QuickLedger,
    MasterList,          // frmChild_Master, its list kind given
    Listing,             // frmRpt_Listing, its report kind given
    GstB2BDetail,
    GstSummary,
    TallyVouchers,       // the vouchers the Tally window lists to send
    VatSalesRegister,
    VatPurchaseRegister,
    Outstanding,
    GroupedRegister,     // the grouped-grid report over the sales register, grouped by a column
};

// A window filled, and the grid it prints.
struct Filled {
    std::unique_ptr<QWidget> window;
    std::unique_ptr<frmRpt_Listing> source;   // the grouped-grid report's source
    QeFlexGrid *grid = nullptr;
};

// What is wrong with the names of a grid's rows as printed (shown, not folded, group captions
// included): a row whose texts in the columns that name a row another row shows too, or none
// but the totals below the lines (a grand total, a ledger's clear balance); empty when nothing is.
QString unnamedRow(const QeFlexGrid &g)
{
    std::vector<int> naming;
    for (int c = 0; c < g.Cols(); ++c)
        if (g.ColNamesRow(c) && QeGridOut::ColumnGoesOut(g, c)) naming.push_back(c);
    if (naming.empty()) return QStringLiteral("no column that goes out names a row");
    int rows = 0, blank = 0;
    QHash<QString, int> seen;
    for (int r = g.FixedRows(); r < g.Rows(); ++r) {
        if (g.RowHidden(r) || g.RowFolded(r)) continue;
        ++rows;
        QStringList texts;
        bool named = false;
        for (const int c : naming) {
            texts << g.TextMatrix(r, c);
            named = named || !texts.last().trimmed().isEmpty();
        }
        if (!named) {
            ++blank;
            continue;
        }
        if (blank > 0) return QStringLiteral("row %1 named, an unnamed one above it").arg(r);
        const QString name = texts.join(QStringLiteral(" | "));
        const int before = seen.value(name, -1);
        if (before >= 0) return QStringLiteral("rows %1 and %2 both named \"%3\"").arg(before).arg(r).arg(name);
        seen.insert(name, r);
    }
    if (blank > 2) return QStringLiteral("%1 rows named by nothing").arg(blank);
    // Enough rows to tell.
    if (rows < 8) return QStringLiteral("only %1 rows").arg(rows);
    return QString();
}

} // namespace

void TestRowNames::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // Half a year of books, small enough for the sanitizers; invoices of several lines and
    // parties with many vouchers.
    BenchData::Options o;
    o.seed = 1;
    o.years = 1;
    o.endDate = QDate(2026, 3, 31);
    o.parties = 40;
    o.products = 30;
    o.invoices = 600;
    QString error;
    sqlite3 *db = BenchData::OpenDatabase(m_db->path(), &error);
    QVERIFY2(db, qPrintable(error));
    const bool filled = BenchData::Fill(db, o, &m_books, &error);
    sqlite3_close_v2(db);
    QVERIFY2(filled, qPrintable(error));
    QVERIFY(m_books.busiestPartyID > 0);
}

void TestRowNames::cleanup() { ThisApp::ClearModalDrivers(); }

void TestRowNames::namingColumnsNameARowOnTheirOwn_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("kind");
    QTest::newRow("quick ledger") << int(QuickLedger) << 0;
    QTest::newRow("accounts") << int(MasterList) << 12;
    QTest::newRow("customers") << int(MasterList) << 13;
    QTest::newRow("products (goods)") << int(MasterList) << 27;
    QTest::newRow("sales invoices") << int(MasterList) << 41;
    QTest::newRow("purchase invoices") << int(MasterList) << 42;
    QTest::newRow("receipts") << int(MasterList) << 63;
    QTest::newRow("journal") << int(MasterList) << 61;
    QTest::newRow("stock listing") << int(Listing) << 1;
    QTest::newRow("sales register") << int(Listing) << 6;
    QTest::newRow("purchase register") << int(Listing) << 7;
    QTest::newRow("B2B summary") << int(Listing) << 21;
    QTest::newRow("GSTR-1 B2B invoices") << int(GstB2BDetail) << 0;
    QTest::newRow("GSTR-1 summary") << int(GstSummary) << 0;
    QTest::newRow("vouchers for Tally") << int(TallyVouchers) << 0;
    QTest::newRow("VAT sales register") << int(VatSalesRegister) << 0;
    QTest::newRow("VAT purchase register") << int(VatPurchaseRegister) << 0;
    QTest::newRow("outstanding") << int(Outstanding) << 27;
    QTest::newRow("register grouped by party") << int(GroupedRegister) << 0;
}

// Each row of the grid as printed (shown, not folded, group captions included) shows texts in the
// columns that name a row that no other row shows; only the totals below the lines (a grand
// total, a ledger's clear balance) may show none.
void TestRowNames::namingColumnsNameARowOnTheirOwn()
{
    QFETCH(int, window);
    QFETCH(int, kind);
    ScriptedBoxes boxes;
    const QDate last = m_books.lastDate;
    const QDate monthStart(last.year(), last.month(), 1);
    Filled f;
    switch (Window(window)) {
    case QuickLedger: {
        auto w = std::make_unique<frmRpt_QuickLedger>();
        w->txtDT1->setHasValue(false);
        w->Connect_QuickLedger(m_books.busiestPartyID, 0);
        f.grid = w->fl;
        f.window = std::move(w);
        break;
    }
    case MasterList: {
        auto w = std::make_unique<frmChild_Master>();
        w->Connect_Child(kind);
        if (w->txtDT1) {
            w->txtDT1->setDate(last.addMonths(-3));
            w->txtDT2->setDate(last);
        }
        w->cmdRefresh_Click();
        f.grid = w->fg;
        f.window = std::move(w);
        break;
    }
    case Listing:
    case GroupedRegister: {
        auto w = std::make_unique<frmRpt_Listing>();
        w->Connect_ListingRpt(window == Listing ? kind : 6);
        if (kind != 1) {
            w->txtDT1->setDate(monthStart);
            w->txtDT2->setDate(last);
            w->ShowReport();
        }
        f.grid = w->fg;
        if (window == Listing) {
            f.window = std::move(w);
            break;
        }
        // The register copied into the grouped-grid report and grouped by its party.
        auto tree = std::make_unique<frmRpt_Tree>();
        tree->Connect_Grid(w->fg, QStringLiteral("Sales Register"));
        tree->resize(1200, 800);
        tree->show();
        QeFlexGrid *g = tree->fg;
        int party = -1;
        for (int c = 0; c < g->Cols() && party < 0; ++c)
            if (g->TextMatrix(0, c) == QLatin1String("AccountName")) party = c;
        QVERIFY(party >= 0);
        QeGroupGrid *gg = tree->gg;
        // A group made as the user makes it: a press on the header, the new box let go in the bar.
        g->Refresh();
        QHeaderView *h = g->horizontalHeader();
        QTest::mousePress(h->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(h->sectionViewportPosition(party) + 4, 4));
        QCOMPARE(gg->GroupCount(), 1);
        QeGroupBox *box = gg->GroupBoxAt(0);
        const double gx = gg->GrabX(), gy = gg->GrabY();
        gg->picGroup_MouseMove(box, 1, 0, gx + (300 - box->Left()), gy - box->Top());
        gg->picGroup_MouseUp(box, 1, 0, gx, gy);
        gg->picGroup_Click(box);
        QCOMPARE(gg->GroupCount(), 1);
        f.source = std::move(w);
        f.grid = g;
        f.window = std::move(tree);
        break;
    }
    case GstB2BDetail: {
        auto w = std::make_unique<frmChild_Reports>();
        w->Form_Load();
        w->txtDT1->setDate(monthStart.addMonths(-2));
        w->txtDT2->setDate(last);
        w->BuildB2BDetail();
        f.grid = w->fg;
        f.window = std::move(w);
        break;
    }
    case GstSummary: {
        auto w = std::make_unique<frmChild_Reports>();
        w->Form_Load();
        w->txtDT1->setDate(monthStart);
        w->RefreshReport();
        f.grid = w->fg;
        f.window = std::move(w);
        break;
    }
    case TallyVouchers: {
        auto w = std::make_unique<frmChild_Tally>();
        w->txtDT1->setDate(last.addMonths(-6));
        w->txtDT2->setDate(last);
        w->cmdList->click();
        f.grid = w->fg;
        f.window = std::move(w);
        break;
    }
    case VatSalesRegister:
    case VatPurchaseRegister: {
        auto w = std::make_unique<frmRpt_VATCST>();
        w->txtDT1->setDate(monthStart);
        w->txtDt2->setDate(last);
        w->Option1[window == VatSalesRegister ? 0 : 1]->click();
        f.grid = w->fg;
        f.window = std::move(w);
        break;
    }
    case Outstanding: {
        auto w = std::make_unique<frmRpt_Outstanding>();
        int at = -1;
        for (int i = 0; i < w->cboAccGroup->count() && at < 0; ++i)
            if (w->cboAccGroup->itemData(i).toInt() == kind) at = i;
        QVERIFY(at >= 0);
        w->cboAccGroup->setCurrentIndex(at);
        w->FillOutstanding();
        f.grid = w->fg;
        f.window = std::move(w);
        break;
    }
    }
    if (QTest::currentTestFailed()) return;
    QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.calls.value(0).prompt));
    const QString folded = unnamedRow(*f.grid);
    QVERIFY2(folded.isEmpty(), qPrintable(folded));
    // The grouped rows unfolded: the lines under each caption too.
    if (auto *tree = qobject_cast<frmRpt_Tree *>(f.window.get())) {
        tree->gg->cmdExpand_Click();
        const QString unfolded = unnamedRow(*f.grid);
        QVERIFY2(unfolded.isEmpty(), qPrintable(unfolded));
    }
}

ORNIVEX_TEST_MAIN(TestRowNames)
#include "tst_rownames.moc"
