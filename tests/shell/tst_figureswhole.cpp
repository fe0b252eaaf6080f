// Figures on screen are shown whole: the cells and boxes of the invoice, the journal, a list and
// the quick ledger, with figures of a lakh, ten lakh and the largest amount the books keep,
// checked in what the windows paint. A figure column gives its room back when the figure goes;
// a column of words gives room down to its header and the grid scrolls past that, its fixed
// columns standing at the left edge, a figure at the view's edge or under the fixed columns
// showing whole or as "#" within its cell; a figure being typed shows whole. A column the user
// narrowed shows "#", as many as fit, never some of a figure's digits, and the whole figure is
// its tool tip.
//
// How the painting is read: each window is rendered onto a paint device of the test's own whose
// engine records every text drawn (QWidget::render, the path the screen takes: the grid's
// delegate and the style draw the text), with where its ink lies and the clip it was drawn in,
// in the window's coordinates. A figure is shown whole when the cell or box draws exactly its
// text and the ink lies inside both the clip and the cell. This reads the very text and place
// the toolkit was given, so it does not depend on the antialiasing of glyphs.
#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "invoice/frmAddEdit_Invoice.h"
#include "lists/ThisApp.h"
#include "lists/basQeFlexGrid.h"
#include "platform/QeFigure.h"
#include "platform/QeFigureBoxes.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "reports/frmRpt_QuickLedger.h"
#include "shell/frmChild_Master.h"
#include "stock/frmAE_StkJornal.h"
#include "vouchers/frmAddEdit_MultiV.h"

#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

#include <climits>
#include <memory>

using Inv = frmAddEdit_Invoice;
using Jrnl = frmAddEdit_MultiV;

namespace {

// ---- reading what is painted -----------------------------------------------------------------

struct Drawn {
    QString text;
    QRectF ink;    // where the text's advance lies, ascent to descent
    QRectF clip;   // the clip it was drawn in (the whole device when none)
};

class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath &) override {}
    void drawRects(const QRectF *, int) override {}
    void drawRects(const QRect *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawLines(const QLine *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawPoints(const QPointF *, int) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        const QPainter *painter = this->painter();
        const QTransform t = painter->deviceTransform();
        Drawn d;
        d.text = item.text();
        d.ink = t.mapRect(QRectF(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
        d.clip = painter->hasClipping() ? t.map(painter->clipPath()).boundingRect() : QRectF(-1e6, -1e6, 2e6, 2e6);
        drawn.append(d);
    }
    Type type() const override { return QPaintEngine::User; }
    QList<Drawn> drawn;
};

class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size) : m_size(size) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }
    QList<Drawn> drawn() const { return m_engine.drawn; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    mutable RecordingEngine m_engine;
    QSize m_size;
};

// Every text the window paints now.
QList<Drawn> painted(QWidget *window)
{
    QCoreApplication::processEvents();
    RecordingDevice device(window->size());
    window->render(&device);
    return device.drawn();
}

QString describe(const QList<Drawn> &items)
{
    QStringList out;
    for (const Drawn &d : items) {
        out << QStringLiteral("\"%1\" ink %2..%3 clip %4..%5").arg(d.text).arg(d.ink.left()).arg(d.ink.right())
                   .arg(d.clip.left()).arg(d.clip.right());
    }
    return out.isEmpty() ? QStringLiteral("nothing") : out.join(QStringLiteral("; "));
}

// What is painted inside the rectangle (window coordinates): the texts whose ink, as far as their
// clip lets it be seen, starts or ends there or covers it.
QList<Drawn> paintedIn(QWidget *window, const QRect &area)
{
    QList<Drawn> in;
    for (const Drawn &d : painted(window)) {
        const QRectF ink = d.ink & d.clip;
        if (ink.isEmpty()) { continue; }
        if (ink.center().y() < area.top() || ink.center().y() > area.bottom() + 1) { continue; }
        if (ink.right() <= area.left() || ink.left() >= area.right() + 1) { continue; }
        in << d;
    }
    return in;
}

// Empty when the area shows exactly `whole`, all of it: one text, that text, its ink inside the
// clip it was drawn in and inside the area. Otherwise what was painted there.
QString shownWhole(QWidget *window, const QRect &area, const QString &whole)
{
    const QList<Drawn> in = paintedIn(window, area);
    const QRectF room = QRectF(area).adjusted(-0.5, -0.5, 1.5, 1.5);
    if (in.size() == 1 && in[0].text == whole && in[0].clip.adjusted(-0.5, -0.5, 0.5, 0.5).contains(in[0].ink)
        && room.left() <= in[0].ink.left() && in[0].ink.right() <= room.right()) {
        return QString();
    }
    return QStringLiteral("\"%1\" is not shown whole in %2,%3 %4x%5: %6")
        .arg(whole).arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height()).arg(describe(in));
}

// A grid cell's rectangle in the window, brought into view first.
QRect cellArea(QWidget *window, QeFlexGrid *g, int row, int col)
{
    g->ShowCell(row, col);
    g->Refresh();
    QCoreApplication::processEvents();
    int viewRow = 0;
    for (int r = g->FixedRows(); r < row; ++r) {
        if (!g->RowHidden(r)) { ++viewRow; }
    }
    const QRect cell = g->visualRect(g->model()->index(viewRow, col));
    return QRect(g->viewport()->mapTo(window, cell.topLeft()), cell.size());
}

QRect boxArea(QWidget *window, QWidget *box) { return QRect(box->mapTo(window, QPoint(0, 0)), box->size()); }

// A header cell's rectangle in the window.
QRect headerArea(QWidget *window, QeFlexGrid *g, int col)
{
    g->Refresh();
    QHeaderView *h = g->horizontalHeader();
    const QRect cell(h->sectionViewportPosition(col), 0, h->sectionSize(col), h->height());
    return QRect(h->viewport()->mapTo(window, cell.topLeft()), cell.size());
}

bool isFigureText(const QString &t)
{
    static const QRegularExpression figure(QStringLiteral("^-?[0-9][0-9,]*(\\.[0-9]*)?$|^-?\\.[0-9]+$"));
    return figure.match(t).hasMatch();
}

bool isHashRun(const QString &t) { return !t.isEmpty() && t == QString(t.size(), QLatin1Char('#')); }

// Where the fixed columns end in the window, which stand at the view's left edge.
qreal fixedEdgeIn(QWidget *window, QeFlexGrid *g)
{
    int edge = 0;
    for (int c = 0; c < g->FixedCols(); ++c) { edge += g->ColHidden(c) ? 0 : g->horizontalHeader()->sectionSize(c); }
    return g->viewport()->mapTo(window, QPoint(edge < g->viewport()->width() ? edge : 0, 0)).x();
}

// Empty when every figure the grid's rows paint lies whole inside the view (a figure at the
// view's edge shows whole within it or as "#"), and so does every "#" shown for one: inside the
// clip it is drawn in, and either in the fixed columns or clear of them. Otherwise the cut ones.
QString figuresWholeInView(QWidget *window, QeFlexGrid *g)
{
    g->Refresh();
    QCoreApplication::processEvents();
    const QRect view(g->viewport()->mapTo(window, QPoint(0, 0)), g->viewport()->size());
    const QRectF room = QRectF(view).adjusted(-0.5, -0.5, 1.5, 1.5);
    const qreal edge = fixedEdgeIn(window, g);
    QList<Drawn> cut;
    for (const Drawn &d : painted(window)) {
        // Texts of the rows: inside the view from top to bottom, and reaching into it across.
        const bool inRows = d.ink.center().y() >= view.top() && d.ink.center().y() <= view.bottom();
        if (!inRows || d.ink.right() <= view.left() || d.ink.left() >= view.right() + 1 || !(isFigureText(d.text) || isHashRun(d.text)))
            continue;
        const bool inClip = d.clip.adjusted(-0.5, -0.5, 0.5, 0.5).contains(d.ink);
        const bool clearOfFixed = d.ink.right() <= edge + 0.5 || d.ink.left() >= edge - 0.5;
        if (!inClip || !clearOfFixed || d.ink.left() < room.left() || d.ink.right() > room.right())
            cut << d;
    }
    return cut.isEmpty() ? QString() : describe(cut);
}

// Where a fixed column's header (row -1) or cell of a shown row stands, in the window: at the
// view's left edge, wherever the rest is scrolled.
QRect standingArea(QWidget *window, QeFlexGrid *g, int row, int col)
{
    g->Refresh();
    QHeaderView *h = g->horizontalHeader();
    if (row < 0)
        return QRect(h->viewport()->mapTo(window, QPoint(h->sectionPosition(col), 0)), QSize(h->sectionSize(col), h->height()));
    int viewRow = 0;
    for (int r = g->FixedRows(); r < row; ++r) {
        if (!g->RowHidden(r)) { ++viewRow; }
    }
    const QPoint at(h->sectionPosition(col), g->rowViewportPosition(viewRow));
    return QRect(g->viewport()->mapTo(window, at), QSize(h->sectionSize(col) - 1, g->rowHeight(viewRow) - 1));
}

// Scrolls the grid across its whole width a few pixels at a time. Empty when, wherever it
// stands, its fixed columns' headers and first row show whole where they stand and every figure
// or "#" it paints is whole (figuresWholeInView); otherwise what was wrong where.
QString scrolledAcross(QWidget *window, QeFlexGrid *g)
{
    QScrollBar *bar = g->horizontalScrollBar();
    if (bar->maximum() <= bar->minimum())
        return QStringLiteral("nothing to scroll");
    QStringList wrong;
    for (int v = bar->minimum();; v = std::min(v + 3, bar->maximum())) {
        bar->setValue(v);
        for (int c = 0; c < g->FixedCols(); ++c) {
            for (const int row : {-1, g->FixedRows()}) {
                const QString text = row < 0 ? g->TextMatrix(0, c) : g->TextDisplay(row, c);
                const QString problem = shownWhole(window, standingArea(window, g, row, c), text);
                if (!problem.isEmpty()) { wrong << QStringLiteral("at %1: %2").arg(v).arg(problem); }
            }
        }
        const QString cut = figuresWholeInView(window, g);
        if (!cut.isEmpty()) { wrong << QStringLiteral("at %1: %2").arg(v).arg(cut); }
        if (v >= bar->maximum()) { break; }
    }
    return wrong.join(QStringLiteral("; "));
}

// The cell shows the figure whole, and the text it shows is that figure.
void checkCell(QWidget *window, QeFlexGrid *g, int row, int col, Currency figure, const char *what)
{
    const QString shown = g->TextDisplay(row, col);
    QVERIFY2(QeFigure::Read(shown) == figure,
             qPrintable(QStringLiteral("%1 shows \"%2\" for %3").arg(QLatin1String(what), shown, figure.toPlainText())));
    const QString problem = shownWhole(window, cellArea(window, g, row, col), shown);
    QVERIFY2(problem.isEmpty(), qPrintable(QLatin1String(what) + QStringLiteral(": ") + problem));
}

void checkLabel(QWidget *window, QLabel *label, Currency figure, const char *what)
{
    QVERIFY2(QeFigure::Read(label->text()) == figure,
             qPrintable(QStringLiteral("%1 shows \"%2\" for %3").arg(QLatin1String(what), label->text(), figure.toPlainText())));
    const QString problem = shownWhole(window, boxArea(window, label), label->text());
    QVERIFY2(problem.isEmpty(), qPrintable(QLatin1String(what) + QStringLiteral(": ") + problem));
}

Currency C(const char *text) { return *QeFigure::Read(QString::fromLatin1(text)); }

// The figures of the issue: a lakh, ten lakh and fifty paise, the largest amount the books keep.
void figureRows()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("lakh") << QStringLiteral("1,00,000.00");
    QTest::newRow("ten lakh") << QStringLiteral("10,00,000.50");
    QTest::newRow("largest") << QStringLiteral("99,99,99,99,999.99");
}

const QStringList kSeed = {
    QStringLiteral("Update Companies Set StateID = 27 Where CompanyID = 1"),
    QStringLiteral("Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, StateID, RegTypeID, GSTNo, IsECom, "
                   "AddressLine1, City, TransporterID, CreatedByID) Values "
                   "(100, 'Alpha Traders', 27, 27, 27, 2, '27AAACA1111A1Z1', 0, 'MG Road', 'Pune', 0, 1),"
                   "(110, 'Omega Supplies', 26, 26, 27, 2, '27AAACO5555O1Z5', 0, 'Bhosari', 'Pune', 0, 1)"),
    // A product without GST, so that a line's amount is its rate.
    QStringLiteral("Insert Into Products (ProductID, ProductCode, ProductName, Description, HSNCode, IsService, IsDisabled, GSTGroupID, "
                   "ProdUnitID, AltUnitID, UnitRelation, MRP, PurRate, CessRate, CreatedByID) Values "
                   "(10, 'PLANT', 'Boiler Plant', 'Complete', '8402', 0, 0, 0, 1, 1, 1, 0, 0, 0, 1)"),
};

} // namespace

class TestFiguresWhole : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void invoice_data() { figureRows(); }
    void invoice();
    void invoiceFigureGoes_data();
    void invoiceFigureGoes();
    void invoiceTooWideForItsWindow();
    void stockJournalTooWideForItsWindow();
    void journal_data() { figureRows(); }
    void journal();
    void journalFigureTypedAndPutRight();
    void quickLedgerKeepsItsLastColumn();
    void list();
    void narrowedListColumn();
    void narrowestListColumn_data();
    void narrowestListColumn();
    void figureLabelTooNarrow_data();
    void figureLabelTooNarrow();
    void hashesInsideTheirCells_data();
    void hashesInsideTheirCells();

private:
    void exec(const QStringList &sql) { QVERIFY2(cSQL->Execute_TransactionQueries(sql), qPrintable(cSQL->LastError())); }
    // The journal list with one journal of 10,00,000.50, shown.
    std::unique_ptr<frmChild_Master> openListOfOne();
    std::unique_ptr<TestDatabase> m_db;
};

void TestFiguresWhole::initTestCase() { isolateSettings(); }

void TestFiguresWhole::init()
{
    IsDevMode = false;
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    exec(kSeed);
}

void TestFiguresWhole::cleanup()
{
    ThisApp::ClearModalDrivers();
    m_db.reset();
}

// A sales line at the rate: its rate, taxable amount, net rate and amount cells, the summary's
// taxable value and the total and net amount boxes.
namespace {

// A new sales invoice to a party in the state, with one line of the plant (no GST) in `qty`.
std::unique_ptr<Inv> salesInvoice(int qty = 1)
{
    auto f = std::make_unique<Inv>();
    f->Connect_Invoice(7, -1, 1);
    f->optPayMode[1]->setChecked(true);
    basQeGlobal::SelectComboByItemData(f->cboPartyName, 100);
    f->UpdatePartyInfo();
    Inv::GoodsLinePick pick;
    pick.ProdID = 10;
    pick.Qty_SelectedUnit = Currency(qty);
    pick.SelUnitID = 1;
    pick.Qty_MasterUnit = Currency(qty);
    pick.MasterUnitID = 1;
    pick.Qty_AltUnit = Currency(qty);
    pick.AltUnitID = 1;
    pick.Reln = Currency(1);
    pick.Description = QStringLiteral("Complete");
    f->TakeGoodsLine(1, pick);
    return f;
}

} // namespace

void TestFiguresWhole::invoice()
{
    QFETCH(QString, typed);
    const Currency figure = *QeFigure::Read(typed);
    auto f = salesInvoice();
    QVERIFY(f->fp->EditCellText(1, Inv::gRate, typed));
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));

    checkCell(f.get(), f->fp, 1, Inv::gRate, figure, "Rate");
    checkCell(f.get(), f->fp, 1, Inv::gTaxableAmt, figure, "TaxableAmt");
    checkCell(f.get(), f->fp, 1, Inv::gNetRate, figure, "NetRate");
    checkCell(f.get(), f->fp, 1, Inv::gAmount, figure, "Amount");
    checkCell(f.get(), f->fs, Inv::sumTaxable, 1, figure, "Taxable Value");
    checkLabel(f.get(), f->lbTotalAmt, figure, "Total Amount");
    checkLabel(f.get(), f->lbNetAmt, figure.roundHalfEven(0), "Net Amount");
    // The grids keep to their width: the Description gave up what the figures needed.
    QVERIFY(!f->fp->horizontalScrollBar()->isVisible() || typed.startsWith(QLatin1String("99")));
    // The summary box shows its captions beside their figures, and the scroll bar its rows need
    // beside them (larger letters make its rows more than its height shows): it never scrolls
    // sideways, cutting the captions.
    for (int r = 0; r < f->fs->Rows(); ++r) { f->fs->setRowHeight(r, 600); }
    QTRY_VERIFY(f->fs->verticalScrollBar()->isVisible());
    QVERIFY(!f->fs->horizontalScrollBar()->isVisible());
}

// The largest figure goes from a line, put right or with the line: the figure columns are as
// wide as they were for the figures left (as if the largest had never been typed), the
// Description has its room again and the grid needs no scroll bar; the figure put right shows
// whole.
void TestFiguresWhole::invoiceFigureGoes_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::newRow("put right") << false;
    QTest::newRow("line deleted") << true;
}

void TestFiguresWhole::invoiceFigureGoes()
{
    QFETCH(bool, deleted);
    auto f = salesInvoice();
    const QString rightFigure = QStringLiteral("1,23,456.78");
    QVERIFY(f->fp->EditCellText(1, Inv::gRate, deleted ? QStringLiteral("1.00") : rightFigure));
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    QeFlexGrid *fp = f->fp;
    const int cols[] = {Inv::gDescription, Inv::gRate, Inv::gTaxableAmt, Inv::gNetRate, Inv::gAmount};
    QList<int> widths;
    for (int c : cols) { widths << fp->ColWidth(c); }

    QVERIFY(fp->EditCellText(1, Inv::gRate, QStringLiteral("99,99,99,99,999.99")));
    QVERIFY(fp->ColWidth(Inv::gRate) > widths[1]);
    QVERIFY(fp->ColWidth(Inv::gDescription) < widths[0]);
    if (deleted) {
        fp->setRow(1);
        f->DeleteGoodsRow();
        QVERIFY(fp->RowHidden(1));
    } else {
        QVERIFY(fp->EditCellText(1, Inv::gRate, rightFigure));
    }
    for (int i = 0; i < int(std::size(cols)); ++i) {
        QVERIFY2(fp->ColWidth(cols[i]) == widths[i], qPrintable(QStringLiteral("column %1: %2 twips, %3 before")
                                                                     .arg(cols[i]).arg(fp->ColWidth(cols[i])).arg(widths[i])));
    }
    QTRY_VERIFY(!fp->horizontalScrollBar()->isVisible());
    if (!deleted) {
        checkCell(f.get(), fp, 1, Inv::gAmount, C("123456.78"), "Amount");
        checkCell(f.get(), fp, 1, Inv::gRate, C("123456.78"), "Rate");
    }
}

// A line of two at the largest rate, with the tax rates shown, needs more than the window: the
// Description gives its room down to its header, which shows whole, and the grid scrolls;
// wherever it is scrolled, its SrNo column stays at the left edge and every figure it paints is
// whole, a figure at the view's edge too.
void TestFiguresWhole::invoiceTooWideForItsWindow()
{
    auto f = salesInvoice(2);
    f->cboInterstate->setCurrentIndex(0);
    f->ShowTaxColumns();
    QVERIFY(!f->fp->ColHidden(Inv::gSGSTPct));
    QVERIFY(f->fp->EditCellText(1, Inv::gRate, QStringLiteral("99,99,99,99,999.99")));
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    for (QeFlexGrid *g : {f->fp, f->fg}) {
        const int description = g == f->fp ? int(Inv::gDescription) : int(Inv::sDescription);
        g->horizontalScrollBar()->setValue(0);
        QCOMPARE(shownWhole(f.get(), headerArea(f.get(), g, description), QStringLiteral("Description")), QString());
    }
    QeFlexGrid *fp = f->fp;
    QTRY_VERIFY(fp->horizontalScrollBar()->isVisible());
    QCOMPARE(fp->TextMatrix(0, Inv::gSrNo), QStringLiteral("SrNo"));
    QCOMPARE(scrolledAcross(f.get(), fp), QString());
}

// The stock journal's lines at the largest rate need more than its grid's width: scrolled
// across, its SrNo column stays at the left edge and every figure it paints is whole.
void TestFiguresWhole::stockJournalTooWideForItsWindow()
{
    auto w = std::make_unique<frmAE_StkJornal>();
    w->Connect_AddEditStkJournal(-1, 1);
    QeFlexGrid *fg = w->fg1;
    fg->setTextMatrix(1, frmAE_StkJornal::colPID, QStringLiteral("10"));
    fg->setTextMatrix(1, frmAE_StkJornal::colUID, QStringLiteral("1"));
    fg->setTextMatrix(1, frmAE_StkJornal::colProd, QStringLiteral("Boiler Plant"));
    fg->setTextMatrix(1, frmAE_StkJornal::colUnit, QStringLiteral("Nos"));
    fg->setTextMatrix(1, frmAE_StkJornal::colRate, QStringLiteral("99999999999.99"));
    QVERIFY(fg->EditCellText(1, frmAE_StkJornal::colQty, QStringLiteral("2")));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTRY_VERIFY(fg->horizontalScrollBar()->isVisible());
    QCOMPARE(fg->TextMatrix(0, frmAE_StkJornal::colSrNo), QStringLiteral("SrNo"));
    QCOMPARE(scrolledAcross(w.get(), fg), QString());
}

// A journal of one debit and one credit line of the figure: the lines and the totals strip.
void TestFiguresWhole::journal()
{
    QFETCH(QString, typed);
    const Currency figure = *QeFigure::Read(typed);
    auto j = std::make_unique<Jrnl>();
    j->Connect_MultiV(1, -1, 1);
    QeFlexGrid *fg = j->fg;
    basQeFlexGrid::AddGridRow(fg, true, false, -1);
    const struct { int row; const char *side; int account; const char *name; int amountCol; } lines[] = {
        {1, "1", 100, "Alpha Traders", Jrnl::colDebit},
        {2, "2", 110, "Omega Supplies", Jrnl::colCredit},
    };
    for (const auto &l : lines) {
        QVERIFY(fg->EditCellText(l.row, Jrnl::colDrCr, QString::fromLatin1(l.side)));
        fg->setTextMatrix(l.row, Jrnl::colAccID, QString::number(l.account));
        fg->setTextMatrix(l.row, Jrnl::colAccountName, QString::fromLatin1(l.name));
        QVERIFY(fg->EditCellText(l.row, l.amountCol, typed));
    }
    j->show();
    QVERIFY(QTest::qWaitForWindowExposed(j.get()));

    checkCell(j.get(), fg, 1, Jrnl::colDebit, figure, "Debit");
    checkCell(j.get(), fg, 2, Jrnl::colCredit, figure, "Credit");
    checkCell(j.get(), j->fs, 0, Jrnl::colDebit, figure, "Debit total");
    checkCell(j.get(), j->fs, 0, Jrnl::colCredit, figure, "Credit total");
    // The strip's figure columns stand under the grid's.
    for (int c : {int(Jrnl::colDebit), int(Jrnl::colCredit)}) { QCOMPARE(j->fs->ColWidth(c), fg->ColWidth(c)); }
    QVERIFY(!fg->horizontalScrollBar()->isVisible() || typed.startsWith(QLatin1String("99")));
}

// The Debit typed into its cell shows whole as it is typed, though the column is narrower than
// the figure; committed, the column is as wide as it; put right, the column and the totals strip
// are back at their width.
void TestFiguresWhole::journalFigureTypedAndPutRight()
{
    auto j = std::make_unique<Jrnl>();
    j->Connect_MultiV(1, -1, 1);
    QeFlexGrid *fg = j->fg;
    QVERIFY(fg->EditCellText(1, Jrnl::colDrCr, QStringLiteral("1")));
    fg->setTextMatrix(1, Jrnl::colAccID, QStringLiteral("100"));
    fg->setTextMatrix(1, Jrnl::colAccountName, QStringLiteral("Alpha Traders"));
    j->show();
    QVERIFY(QTest::qWaitForWindowExposed(j.get()));
    const int designed = fg->ColWidth(Jrnl::colDebit);
    fg->setFocus();
    fg->Select(1, Jrnl::colDebit);
    const QString typed = QStringLiteral("9,99,99,99,999.99");
    QTest::keyClick(fg, Qt::Key_9);
    auto *line = [&]() -> QLineEdit * {
        for (QLineEdit *l : fg->findChildren<QLineEdit *>()) {
            if (l->isVisible()) { return l; }
        }
        return nullptr;
    }();
    QVERIFY(line);
    QTest::keyClicks(line, typed.mid(1));
    QCOMPARE(line->text(), typed);
    QCOMPARE(shownWhole(j.get(), boxArea(j.get(), line), typed), QString());
    QTest::keyClick(line, Qt::Key_Return);
    QVERIFY(!fg->IsEditing());
    QVERIFY(fg->ColWidth(Jrnl::colDebit) > designed);
    checkCell(j.get(), fg, 1, Jrnl::colDebit, C("9999999999.99"), "Debit");

    QVERIFY(fg->EditCellText(1, Jrnl::colDebit, QStringLiteral("1,000.00")));
    QCOMPARE(fg->ColWidth(Jrnl::colDebit), designed);
    QCOMPARE(j->fs->ColWidth(Jrnl::colDebit), designed);
    QTRY_VERIFY(!fg->horizontalScrollBar()->isVisible());
}

// The sales ledger beside a sale of 99,99,99,99,999.49, in its window of fixed size: the remarks
// and account names give the figures room, so the overdue column stays in view with its header,
// and every figure shows whole. Another account shown afterwards has the columns' widths again.
void TestFiguresWhole::quickLedgerKeepsItsLastColumn()
{
    const QString today = vb::Today().toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    QStringList sql = {
        QStringLiteral("Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, CreatedByID) "
                       "Values (101, 'Beta Stores', 27, 27, 1)"),
    };
    const struct { int trans; int party; const char *amount; } sales[] = {{1, 100, "99999999999.49"}, {2, 101, "500"}};
    for (const auto &v : sales) {
        sql << QStringLiteral("Insert Into Trans (TransID, VoucherTypeID, VoucherID, VoucherNoString, VoucherDate, CancelStatus, "
                              "Narration, CreatedByID) Values (%1, 7, %1, 'SL/000%1', '%2', 0, 'sale', 1)").arg(v.trans).arg(today);
        for (const bool party : {true, false}) {
            sql << QStringLiteral("Insert Into TransDetails (TransID, VoucherID, VoucherTypeID, AccountID, RevAccID, DebitAmount, "
                                  "CreditAmount, AmtAdjusted, Remarks, HideTransaction, DrCrID) Values (%1, %1, 7, %2, %3, %4, %5, 0, "
                                  "'goods sold on credit to the party', 0, %6)")
                       .arg(v.trans).arg(party ? v.party : 2).arg(party ? 2 : v.party)
                       .arg(QLatin1String(party ? v.amount : "0"), QLatin1String(party ? "0" : v.amount)).arg(party ? 1 : 2);
        }
    }
    exec(sql);
    auto w = std::make_unique<frmRpt_QuickLedger>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->Connect_QuickLedger(2, 0);
    QeFlexGrid *fl = w->fl;
    using Col = frmRpt_QuickLedger::Col;
    // The opening row, then the sale.
    QCOMPARE(fl->TextMatrix(1, Col::ColVType), QStringLiteral("OBal"));
    const int sale = 2;
    QCOMPARE(fl->TextMatrix(sale, Col::ColOD), QStringLiteral("CLR"));
    QTRY_VERIFY(!fl->horizontalScrollBar()->isVisible());
    QCOMPARE(shownWhole(w.get(), headerArea(w.get(), fl, Col::ColOD), QStringLiteral("OD")), QString());
    QCOMPARE(shownWhole(w.get(), cellArea(w.get(), fl, sale, Col::ColOD), QStringLiteral("CLR")), QString());
    for (int c : {int(Col::ColWithAcc), int(Col::ColRemarks)}) {
        QCOMPARE(shownWhole(w.get(), headerArea(w.get(), fl, c), fl->TextMatrix(0, c)), QString());
    }
    const int total = fl->Rows() - 2;
    QCOMPARE(fl->TextMatrix(total, Col::ColRemarks), QStringLiteral("Total"));
    checkCell(w.get(), fl, sale, Col::ColCredit, C("99999999999.49"), "Credit");
    checkCell(w.get(), fl, total, Col::ColCredit, C("100000000499.49"), "Credit total");
    checkCell(w.get(), fl, total, Col::ColRngSum, C("-100000000499.49"), "Balance");
    QCOMPARE(figuresWholeInView(w.get(), fl), QString());

    w->Connect_QuickLedger(101, 0);
    for (int c : {int(Col::ColWithAcc), int(Col::ColRemarks)}) { QCOMPARE(fl->ColWidth(c), 2000); }
    for (int c : {int(Col::ColDebit), int(Col::ColCredit), int(Col::ColRngSum)}) { QCOMPARE(fl->ColWidth(c), 1300); }
}

namespace {

// The journal list of June 2024, shown.
std::unique_ptr<frmChild_Master> openJournalList()
{
    auto w = std::make_unique<frmChild_Master>();
    w->Connect_Child(61);
    w->txtDT1->setDate(QDate(2024, 6, 1));
    w->txtDT2->setDate(QDate(2024, 6, 30));
    w->opt1[0]->setChecked(true);
    w->cmdRefresh_Click();
    w->resize(1000, 600);
    w->show();
    return w;
}

} // namespace

// The journal list's Amount column, in the money format, with the three figures at once.
void TestFiguresWhole::list()
{
    QStringList sql;
    const char *const amounts[] = {"100000", "1000000.5", "99999999999.99"};
    for (int i = 0; i < 3; ++i) {
        sql << QStringLiteral("Insert Into Trans (TransID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, FirstTrans_AccountID, "
                              "Amount, Narration, CreatedByID) Values (%1, 1, %1, 'JRNL/000%1', '2024-06-05 00:00:00', 100, %2, 'n', 1)")
                   .arg(i + 1).arg(QLatin1String(amounts[i]));
    }
    exec(sql);
    auto w = openJournalList();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QeFlexGrid *g = w->fg;
    const int amount = g->ColIndex(QStringLiteral("Amount"));
    QVERIFY(amount > 0);
    QCOMPARE(g->Rows(), 4);
    const char *const shown[] = {"1,00,000.00", "10,00,000.50", "99,99,99,99,999.99"};
    for (int r = 1; r <= 3; ++r) {
        const QString problem = shownWhole(w.get(), cellArea(w.get(), g, r, amount), QString::fromLatin1(shown[r - 1]));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
}

std::unique_ptr<frmChild_Master> TestFiguresWhole::openListOfOne()
{
    exec({QStringLiteral("Insert Into Trans (TransID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, FirstTrans_AccountID, "
                         "Amount, Narration, CreatedByID) Values (1, 1, 1, 'JRNL/0001', '2024-06-05 00:00:00', 100, 1000000.5, 'n', 1)")});
    return openJournalList();
}

// The user narrows the Amount column below its figures: each shows as "#" alone (never a part
// of its digits) and the whole figure is the cell's tool tip; widened again, it shows.
void TestFiguresWhole::narrowedListColumn()
{
    auto w = openListOfOne();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QeFlexGrid *g = w->fg;
    const int amount = g->ColIndex(QStringLiteral("Amount"));
    const int wide = g->horizontalHeader()->sectionSize(amount);
    g->horizontalHeader()->resizeSection(amount, wide / 2);   // as a drag of the header's edge does
    QCOMPARE(g->horizontalHeader()->sectionSize(amount), wide / 2);

    const QRect area = cellArea(w.get(), g, 1, amount);
    const QList<Drawn> in = paintedIn(w.get(), area);
    QVERIFY2(in.size() == 1, qPrintable(describe(in)));
    QVERIFY2(!in[0].text.isEmpty() && in[0].text == QString(in[0].text.size(), QLatin1Char('#')), qPrintable(describe(in)));
    QVERIFY2(in[0].clip.adjusted(-0.5, -0.5, 0.5, 0.5).contains(in[0].ink), qPrintable(describe(in)));

    QHelpEvent tip(QEvent::ToolTip, area.center() - g->viewport()->mapTo(w.get(), QPoint(0, 0)),
                   g->viewport()->mapToGlobal(area.center() - g->viewport()->mapTo(w.get(), QPoint(0, 0))));
    QApplication::sendEvent(g->viewport(), &tip);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("10,00,000.50"));
    QToolTip::hideText();

    g->horizontalHeader()->resizeSection(amount, wide);
    QCOMPARE(shownWhole(w.get(), cellArea(w.get(), g, 1, amount), QStringLiteral("10,00,000.50")), QString());
}

// The user narrows the Amount column to a single "#" or less: as many "#" as fit are drawn
// across the cell (its margins leave no room), none where none fits.
void TestFiguresWhole::narrowestListColumn_data()
{
    QTest::addColumn<int>("spare");    // pixels the cell has beyond one "#"
    QTest::addColumn<QString>("shown");
    QTest::newRow("one fits") << 1 << QStringLiteral("#");
    QTest::newRow("none fits") << -2 << QString();
}

void TestFiguresWhole::narrowestListColumn()
{
    QFETCH(int, spare);
    QFETCH(QString, shown);
    auto w = openListOfOne();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QeFlexGrid *g = w->fg;
    const int amount = g->ColIndex(QStringLiteral("Amount"));
    const int hash = QFontMetrics(g->font()).horizontalAdvance(QLatin1Char('#'));
    // The cell is the section less its grid line.
    g->horizontalHeader()->resizeSection(amount, hash + spare + 1);
    const QList<Drawn> in = paintedIn(w.get(), cellArea(w.get(), g, 1, amount));
    QStringList texts;
    for (const Drawn &d : in) {
        if (!d.text.isEmpty()) { texts << d.text; }
        QVERIFY2(d.clip.adjusted(-0.5, -0.5, 0.5, 0.5).contains(d.ink), qPrintable(describe(in)));
    }
    QCOMPARE(texts.join(QString()), shown);
}

// A figure label its window cannot give room to paints "###", never some of the figure's
// digits; at its least width it paints the largest amount whole.
void TestFiguresWhole::figureLabelTooNarrow_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("figure");
    QTest::newRow("a few #") << 40 << QStringLiteral("1000000.50");
    QTest::newRow("a long run of #") << 100 << QStringLiteral("99999999999999.99");
}

void TestFiguresWhole::figureLabelTooNarrow()
{
    QFETCH(int, width);
    QFETCH(QString, figure);
    QWidget window;
    QFont font(QStringLiteral("Calibri"));   // the windows' font, whose advances are not whole pixels
    font.setPointSizeF(9.75);
    window.setFont(font);
    window.resize(300, 60);
    auto *label = QeFigureBoxes::MakeFigureLabel(&window, QStringLiteral("lbTotal"), QeFigure::Amount(QStringLiteral("Total")));
    label->setGeometry(10, 10, width, 24);   // narrower than its least width: no layout places it
    label->setText(figure);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect box = boxArea(&window, label);
    const QList<Drawn> in = paintedIn(&window, box);
    QVERIFY2(in.size() == 1 && isHashRun(in[0].text), qPrintable(describe(in)));
    // The run lies inside the label.
    QVERIFY2(QRectF(box).adjusted(-0.5, -0.5, 0.5, 0.5).contains(in[0].ink), qPrintable(describe(in)));
    // Given its least width, the largest amount the books keep fits it whole.
    label->setText(QStringLiteral("99999999999.99"));
    label->resize(label->minimumSizeHint().width(), 24);
    QCOMPARE(shownWhole(&window, boxArea(&window, label), QStringLiteral("99999999999.99")), QString());
}

// Figure cells cut by either edge of the view or passing under a fixed column, in the windows'
// font: scrolled a few pixels at a time, the figures show whole or as a run of "#" that lies
// inside the part of its cell that can be seen, never over the grid line at its left.
void TestFiguresWhole::hashesInsideTheirCells_data()
{
    QTest::addColumn<int>("fixed");
    QTest::newRow("no fixed column") << 0;
    QTest::newRow("a fixed column") << 1;
}

void TestFiguresWhole::hashesInsideTheirCells()
{
    QFETCH(int, fixed);
    QWidget window;
    QFont font(QStringLiteral("Calibri"));   // the windows' font, whose advances are not whole pixels
    font.setPointSizeF(9.75);
    window.setFont(font);
    auto *layout = new QVBoxLayout(&window);
    auto *g = new QeFlexGrid(&window);
    layout->addWidget(g);
    window.resize(320, 160);
    g->setCols(5);
    g->setRows(3);
    g->setFixedCols(fixed);
    const QStringList header = {QStringLiteral("SrNo"), QStringLiteral("Name"), QStringLiteral("Rate"),
                                QStringLiteral("Remarks"), QStringLiteral("Amount")};
    const int widths[] = {600, 2400, 900, 2400, 900};
    for (int c = 0; c < 5; ++c) {
        g->setTextMatrix(0, c, header[c]);
        g->setColWidth(c, widths[c]);
    }
    g->setColDataType(0, QeFlexGrid::flexDTLong);   // the serial numbers are figures too
    for (int c : {2, 4}) { g->setColDataType(c, QeFlexGrid::flexDTCurrency); }
    for (int r = 1; r <= 2; ++r) {
        g->setTextMatrix(r, 0, QString::number(r));
        g->setTextMatrix(r, 1, QStringLiteral("Boiler Plant"));
        g->setTextMatrix(r, 2, QStringLiteral("99999999999.99"));
        g->setTextMatrix(r, 3, QStringLiteral("complete with fittings"));
        g->setTextMatrix(r, 4, QStringLiteral("199999999999.98"));
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(scrolledAcross(&window, g), QString());
}

ORNIVEX_TEST_MAIN(TestFiguresWhole)
#include "tst_figureswhole.moc"
