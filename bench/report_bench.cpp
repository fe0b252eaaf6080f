// Times the heavy reports the way a user opens them, offscreen: the quick ledger of the party
// with the most ledger lines over five years (from a date, and the whole ledger), the
// outstanding report of the customers and of every current asset, the stock listing and a
// year's sales register; on the opened quick ledger, a column's width change, a step of a
// header's drag, its print (the Print button's road, laid out on the print engine's pages
// without a printer, then written as a PDF: the two timed apart too), the same print again (laid
// out only) and its Excel export (written to a temporary file).
// Prints the time, the time of the report's own queries run bare on the
// same connection and the ratio of the two, the grid rows and the process memory; then the
// program's Sum, Total and Avg over every ledger line beside the engine's own on a second
// connection where nothing replaces them. Asserts nothing.
//
//   ornivex-reportbench <db> [runs] [name] [--digest [expected-file]] [--paper A5] [--landscape]
//
// With a name, only the reports whose name contains it run. The prints are laid out on the
// paper --paper names (A3, A4, A5, A6, Letter or Legal), as the print dialog hands it over when it is
// chosen there, in landscape with --landscape; without --paper on the preview's own paper (A4).
// The print's lines tell the paper, its pages, how many of the ledger's voucher numbers its
// pages do not show whole (a number broken over lines or cut), and, for the quick ledger and a
// month's sales register, how many words of the grid's body its pages do not show whole, how many
// pairs of texts are drawn over each other, the smallest and largest body size, and how the grid
// sits on its sheets (sheets, bands of columns, body rows a page, lines a row), all read from the
// engine's own page texts. With --digest each report opens once and a digest of what its grid shows is printed
// instead of times; with a file of expected digests (lines saved from such a run) each is
// compared with it, and the exit status tells whether all were the same. Dates come from the
// books themselves, so the digests do not depend on the day they are taken. The pages of the
// five years' quick ledger's print are digested too, in a "pages" line that no list holds: on
// the books of expected-digests.txt, on the preview's paper, they read
// 49f583f5d367a95c85adc69f2c507fe6207971aa6a50aec87eaa4887e8ce86a2 (994 pages).
// <db> is a database made by the data generator (ornivex-gendata). When the file does not
// exist, the generator makes it here first: five years ending today.

#include "BenchData.h"
#include "BenchRun.h"
#include "core/QeConfig.h"
#include "core/QeConnection.h"
#include "core/QeGlobals.h"
#include "core/QeServer.h"
#include "core/clsQeSQLServer.h"
#include "lists/QeOpeners.h"
#include "lists/basQeFlexGrid.h"
#include "platform/QeHeap.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "platform/grid/QeGridOut.h"
#include "platform/print/QeVSPrinter.h"
#include "print/frmPrint_Grid.h"
#include "reports/QeCheckDateEdit.h"
#include "reports/frmRpt_Listing.h"
#include "reports/frmRpt_Outstanding.h"
#include "reports/frmRpt_QuickLedger.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPageSize>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace {

QString g_only;

// The paper and orientation the prints are laid out on (--paper, --landscape): the preview's
// own paper (A4) until a paper is named.
std::optional<QPageSize::PageSizeId> g_paper;
bool g_landscape = false;

// The paper's name and the orientation.
QString paperName()
{
    return QPageSize::name(g_paper.value_or(QPageSize::A4)) + (g_landscape ? QStringLiteral(" landscape") : QStringLiteral(" portrait"));
}

// Takes "--paper NAME" and "--landscape" out of the arguments; false (with the reason printed)
// for a paper it does not know.
bool takePaperOptions(QStringList &args)
{
    g_landscape = args.removeAll(QStringLiteral("--landscape")) > 0;
    const qsizetype at = args.indexOf(QStringLiteral("--paper"));
    if (at < 0)
        return true;
    const QString name = at + 1 < args.size() ? args.at(at + 1) : QString();
    args.remove(at, std::min<qsizetype>(2, args.size() - at));
    static const QHash<QString, QPageSize::PageSizeId> papers = {
        {QStringLiteral("a3"), QPageSize::A3},         {QStringLiteral("a4"), QPageSize::A4},
        {QStringLiteral("a5"), QPageSize::A5},         {QStringLiteral("a6"), QPageSize::A6},         {QStringLiteral("letter"), QPageSize::Letter},
        {QStringLiteral("legal"), QPageSize::Legal},
    };
    if (!papers.contains(name.toLower())) {
        std::fprintf(stderr, "unknown paper \"%s\": A3, A4, A5, A6, Letter or Legal\n", qPrintable(name));
        return false;
    }
    g_paper = papers.value(name.toLower());
    return true;
}

// The grid print window laid out for a grid as the Print button asks, on the paper and in the
// orientation the options give (the window's own orientation when not landscape).
std::unique_ptr<frmPrint_Grid> layOutPrint(QeFlexGrid *grid, const QString &heading, int orientation, int mail, int company)
{
    auto form = std::make_unique<frmPrint_Grid>();
    if (g_paper) {
        // The paper in whole twips, as the print dialog hands it over.
        const QRectF inches = QPageLayout(QPageSize(*g_paper), QPageLayout::Portrait, QMarginsF()).fullRect(QPageLayout::Inch);
        form->vp->setPaperSize(std::round(inches.width() * 1440), std::round(inches.height() * 1440));
    }
    form->Connect_Print_Grid(1, grid, heading, g_landscape ? 1 : orientation, mail, company);
    return form;
}

// The voucher numbers of the quick ledger's grid that its print does not show whole: each body
// row's number against the texts the engine drew in that row's voucher-number cell, which hold
// it whole when they are that one text. `numbers` receives how many there are.
int notWholeVoucherNumbers(const QeFlexGrid &grid, const QePrintEngine &e, int *numbers)
{
    // The grid's table is the last the document holds; its column of the voucher numbers counts
    // the columns that go out before it.
    int table = 0, col = 1;
    for (const QePrintEngine::Page &page : e.Pages())
        for (const QePrintEngine::PageOp &op : page.ops)
            table = std::max(table, op.table);
    for (int c = 0; c < frmRpt_QuickLedger::ColVouNo; ++c)
        if (QeGridOut::ColumnGoesOut(grid, c))
            ++col;
    std::vector<QStringList> drawn(size_t(grid.Rows()) + 1);
    for (const QePrintEngine::Page &page : e.Pages())
        for (const QePrintEngine::PageOp &op : page.ops)
            if (op.kind == QePrintEngine::PageOp::Text && op.table == table && op.col == col && !op.repeated
                && op.row >= 1 && op.row <= grid.Rows())
                drawn[size_t(op.row)] << op.text;
    int count = 0, broken = 0;
    for (int r = grid.FixedRows(); r < grid.Rows(); ++r) {
        const QString number = grid.TextMatrix(r, frmRpt_QuickLedger::ColVouNo);
        if (number.isEmpty())
            continue;
        ++count;
        if (drawn[size_t(r) + 1] != QStringList{number})
            ++broken;
    }
    *numbers = count;
    return broken;
}

// How a print reads: of the words of the grid's body (its texts split at blanks), how many its
// pages do not show whole in their cells; how many pairs of texts are drawn over each other on a
// page; the smallest and largest size of the body; and the pages.
struct PrintReading {
    int words = 0, notWhole = 0, overlapping = 0, pages = 0;
    double smallest = 0, largest = 0;
    // How the grid sits on its sheets: the bands of columns (the most pages any body row is
    // printed on), the body rows a page holds (on average, and the fewest on a page that does not
    // hold the last row), and the lines a body row takes (the most lines of any of its cells, on
    // average).
    int bands = 0, fewestRows = 0;
    double rowsAPage = 0, linesARow = 0;
};
PrintReading readPrint(const QeFlexGrid &grid, const QePrintEngine &e)
{
    PrintReading out;
    out.pages = e.PageCount();
    int table = 0;
    for (const QePrintEngine::Page &page : e.Pages())
        for (const QePrintEngine::PageOp &op : page.ops)
            table = std::max(table, op.table);
    std::vector<int> rows, cols;
    for (int r = 0; r < grid.Rows(); ++r)
        if (!grid.RowHidden(r) && (r < grid.FixedRows() || !grid.RowFolded(r)))
            rows.push_back(r);
    for (int c = 0; c < grid.Cols(); ++c)
        if (QeGridOut::ColumnGoesOut(grid, c))
            cols.push_back(c);
    const int header = grid.FixedRows();
    std::vector<QStringList> drawn(rows.size() * cols.size());
    QePrintEngine measure;
    out.smallest = 1e9;
    std::vector<int> pagesOfRow(rows.size() + 1, 0), lastPageOfRow(rows.size() + 1, -1);
    std::vector<int> linesOfCell(rows.size() * cols.size(), 0);
    int bodyPages = 0, bodyRowsOnPages = 0, fewest = std::numeric_limits<int>::max();
    for (size_t p = 0; p < e.Pages().size(); ++p) {
        const QePrintEngine::Page &page = e.Pages()[p];
        std::set<int> bodyRows;
        for (const QePrintEngine::PageOp &op : page.ops)
            if (op.kind == QePrintEngine::PageOp::Text && op.table == table && !op.repeated && op.row > header
                && op.row <= int(rows.size()) && op.col >= 1 && op.col <= int(cols.size())) {
                bodyRows.insert(op.row);
                ++linesOfCell[size_t(op.row - 1) * cols.size() + size_t(op.col - 1)];
            }
        for (const int r : bodyRows)
            if (lastPageOfRow[size_t(r)] != int(p)) {
                lastPageOfRow[size_t(r)] = int(p);
                ++pagesOfRow[size_t(r)];
            }
        if (bodyRows.empty())
            continue;
        ++bodyPages;
        bodyRowsOnPages += int(bodyRows.size());
        if (!bodyRows.count(int(rows.size())))
            fewest = std::min(fewest, int(bodyRows.size()));
    }
    double lines = 0;
    for (size_t r = size_t(header); r < rows.size(); ++r) {
        out.bands = std::max(out.bands, pagesOfRow[r + 1]);
        int most = 1;
        for (size_t c = 0; c < cols.size(); ++c)
            most = std::max(most, linesOfCell[r * cols.size() + c]);
        lines += most;
    }
    out.linesARow = rows.size() > size_t(header) ? lines / double(rows.size() - size_t(header)) : 0;
    out.rowsAPage = bodyPages > 0 ? double(bodyRowsOnPages) / bodyPages : 0;
    out.fewestRows = fewest == std::numeric_limits<int>::max() ? 0 : fewest;
    for (const QePrintEngine::Page &page : e.Pages()) {
        std::vector<QRectF> boxes;
        for (const QePrintEngine::PageOp &op : page.ops) {
            if (op.kind != QePrintEngine::PageOp::Text || op.text.trimmed().isEmpty())
                continue;
            measure.setFont(e.Fonts()[size_t(op.font)]);
            const double w = measure.TextWidth(op.text);
            const int align = op.align % 3;
            const double left = align == 0 ? op.rect.left() : align == 1 ? op.rect.center().x() - w / 2 : op.rect.right() - w;
            boxes.emplace_back(left + 0.5, op.rect.top() + 0.5, w - 1, measure.TextHeight(QStringLiteral("X")) - 1);
            if (op.table != table || op.repeated || op.row < 1 || op.col < 1 || op.row > int(rows.size())
                || op.col > int(cols.size()))
                continue;
            drawn[size_t(op.row - 1) * cols.size() + size_t(op.col - 1)] << op.text;
            if (op.row > header) {
                out.smallest = std::min(out.smallest, e.Fonts()[size_t(op.font)].size);
                out.largest = std::max(out.largest, e.Fonts()[size_t(op.font)].size);
            }
        }
        std::sort(boxes.begin(), boxes.end(), [](const QRectF &a, const QRectF &b) { return a.top() < b.top(); });
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size() && boxes[j].top() < boxes[i].bottom(); ++j)
                if (boxes[i].intersects(boxes[j]))
                    ++out.overlapping;
    }
    for (size_t i = size_t(header); i < rows.size(); ++i)
        for (size_t j = 0; j < cols.size(); ++j) {
            const QStringList shown = drawn[i * cols.size() + j].join(QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (const QString &word : grid.look(rows[i], cols[j]).text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                ++out.words;
                if (!shown.contains(word))
                    ++out.notWhole;
            }
        }
    if (out.smallest > out.largest)
        out.smallest = 0;
    return out;
}

// Set in digest mode: every report opens once and its grid is digested.
BenchRun::DigestBook *g_digests = nullptr;

// Opens a report window, fills it, hands its grid to `inspect` (may be empty) before the
// window goes, and returns the grid's data rows.
using Opener = std::function<int(const std::function<void(QeFlexGrid *)> &inspect)>;

// The grid print window as the openers' table opens it while a print is measured: what the
// bench puts there (the window laid out and shown nowhere); nothing else opens a window.
using PrintOpener = std::function<void(QeFlexGrid *grid, const QString &heading, int orientation, int mail, int company)>;
PrintOpener g_printOpener;

void openPrint(QeFlexGrid *grid, const QString &heading, int orientation, int mail, int company)
{
    if (g_printOpener)
        g_printOpener(grid, heading, orientation, mail, company);
}

void setPrintOpener(PrintOpener opener)
{
    g_printOpener = std::move(opener);
    QeOpeners::Table table;
    table.gridPrintWindow = openPrint;
    QeOpeners::Install(table);
}

// Runs one report `runs` times and prints the best and the median time, the median time of
// the same queries run bare, the rows and memory.
void measure(const char *name, int runs, const Opener &openWith, const BenchRun::CellAdjust &adjust = {})
{
    if (!g_only.isEmpty() && !QString::fromLatin1(name).contains(g_only, Qt::CaseInsensitive))
        return;
    if (g_digests) {
        QByteArray digest;
        const int rows = openWith([&](QeFlexGrid *grid) { digest = BenchRun::GridDigest(grid, adjust); });
        g_digests->Report(QString::fromLatin1(name), rows, digest);
        return;
    }
    const auto open = [&] { return openWith({}); };
    std::vector<double> times;
    int rows = 0;
    QStringList queries;
    const long rssBefore = BenchRun::StatusKb("VmRSS");
    BenchRun::ResetPeak();
    for (int i = 0; i < runs; ++i) {
        BenchRun::SqlCapture capture;
        BenchRun::Stopwatch t;
        rows = open();
        times.push_back(t.ms());
        queries = capture.Texts();
        QCoreApplication::processEvents();
    }
    const long hwm = BenchRun::StatusKb("VmHWM");
    // The same queries, run bare on the same connection.
    const double bare = BenchRun::BareMs(queries, runs);
    const double median = BenchRun::Median(times);
    std::printf("%-34s %8d %9.1f %9.1f %s %11.1f\n", name, rows, *std::min_element(times.begin(), times.end()), median,
                qPrintable(BenchRun::BareColumns(median, bare)), (hwm - rssBefore) / 1024.0);
    std::fflush(stdout);
}

// Steps on an opened window's grid, each brought to the screen: a column's width set 60 twips
// wider, and a header's edge dragged 4 pixels wider (the user may drag in the window for it).
// Prints the median step beside the window's own queries run bare.
void measureSteps(const char *name, int runs, int column, const Opener &openWith)
{
    if (g_digests || (!g_only.isEmpty() && !QString::fromLatin1(name).contains(g_only, Qt::CaseInsensitive)))
        return;
    const int steps = std::max(runs, 10);
    std::vector<double> widen, drag;
    QStringList queries;
    int rows = 0;
    {
        BenchRun::SqlCapture capture;
        rows = openWith([&](QeFlexGrid *g) {
            queries = capture.Texts();
            for (int i = 0; i < steps; ++i) {
                BenchRun::Stopwatch t;
                g->setColWidth(column, g->ColWidth(column) + 60);
                g->Refresh();
                QCoreApplication::processEvents();
                widen.push_back(t.ms());
            }
            g->setAllowUserResizing(QeFlexGrid::flexResizeColumns);
            g->Refresh();
            QCoreApplication::processEvents();
            QHeaderView *header = g->horizontalHeader();
            QWidget *strip = header->viewport();
            const int y = header->height() / 2;
            int x = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
            auto send = [strip](QEvent::Type type, const QPoint &at, Qt::MouseButton button, Qt::MouseButtons buttons) {
                QMouseEvent e(type, at, strip->mapToGlobal(at), button, buttons, Qt::NoModifier);
                QApplication::sendEvent(strip, &e);
            };
            send(QEvent::MouseButtonPress, QPoint(x, y), Qt::LeftButton, Qt::LeftButton);
            for (int i = 0; i < steps; ++i) {
                x += 4;
                BenchRun::Stopwatch t;
                send(QEvent::MouseMove, QPoint(x, y), Qt::NoButton, Qt::LeftButton);
                g->Refresh();
                QCoreApplication::processEvents();
                drag.push_back(t.ms());
            }
            send(QEvent::MouseButtonRelease, QPoint(x, y), Qt::LeftButton, Qt::NoButton);
        });
    }
    const double bare = BenchRun::BareMs(queries, runs);
    const QString widenName = QString::fromLatin1(name) + QStringLiteral(", width +60 twips");
    const QString dragName = QString::fromLatin1(name) + QStringLiteral(", header drag 4 px");
    for (const auto &[label, times] : {std::pair{widenName, &widen}, std::pair{dragName, &drag}}) {
        const double median = BenchRun::Median(*times);
        std::printf("%-34s %8d %9.1f %9.1f %s %11s\n", qPrintable(label), rows, *std::min_element(times->begin(), times->end()),
                    median, qPrintable(BenchRun::BareColumns(median, bare)), "-");
    }
    std::fflush(stdout);
}

// A SHA-256 (hex) of the pages a print laid out: each page's size and every drawing on it, with
// its place, text, font (by its name, size and style), colour, pen and the table cell it belongs to.
QByteArray PageDigest(const QePrintEngine &e)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    auto number = [&](double v) { hash.addData(QByteArray::number(v, 'g', 17) + ';'); };
    auto text = [&](const QString &t) { hash.addData(QByteArray::number(t.size()) + ':' + t.toUtf8()); };
    for (const QePrintEngine::Page &page : e.Pages()) {
        hash.addData("page;");
        number(page.width);
        number(page.height);
        for (const QePrintEngine::PageOp &op : page.ops) {
            number(op.kind);
            number(op.align);
            number(op.fields);
            number(op.rect.left());
            number(op.rect.top());
            number(op.rect.width());
            number(op.rect.height());
            text(op.text);
            if (op.font >= 0 && op.font < int(e.Fonts().size())) {
                const QePrintEngine::PrintFont &f = e.Fonts()[size_t(op.font)];
                text(f.name);
                number(f.size);
                number(f.bold * 4 + f.italic * 2 + f.underline);
            }
            number(op.color);
            number(op.penWidth);
            number(op.picture);
            number(op.table);
            number(op.row);
            number(op.col);
            number(op.repeated);
        }
    }
    return hash.result().toHex();
}

// With --digest: the pages of the opened window's print, as a digest of what they draw, printed
// beside the grids' digests (compared with no list: a build that lays the pages out otherwise
// shows another digest here). The heading's time of printing is left out.
void digestPrint(const char *name, const Opener &openWith)
{
    if (!g_digests || (!g_only.isEmpty() && !QString::fromLatin1(name).contains(g_only, Qt::CaseInsensitive)))
        return;
    QByteArray digest;
    int pages = 0;
    setPrintOpener([&](QeFlexGrid *grid, QString heading, int orientation, int mail, int company) {
        heading.replace(QRegularExpression(QStringLiteral("Printed On [^\r\n]*")), QStringLiteral("Printed On (time)"));
        const auto form = layOutPrint(grid, heading, orientation, mail, company);
        pages = form->vp->PageCount();
        digest = PageDigest(*form->vp);
    });
    openWith([&](QeFlexGrid *g) {
        if (auto *window = qobject_cast<frmRpt_QuickLedger *>(g->window()))
            window->cmdPrint_Click();
    });
    setPrintOpener({});
    std::printf("pages\t%s, print %s\t%d\t%s\n", name, qPrintable(paperName()), pages, digest.constData());
    std::fflush(stdout);
}

// The opened window's print and Excel export: each run opens the window afresh, prints it
// through its Print button (the print window lays the grid out on the engine's pages, shown
// nowhere, and they are written as a PDF: the print's time, and its two parts apart), prints it
// again the same way (laid out only), and exports it as the Export button does to a
// workbook in a temporary folder. Prints the medians beside the window's own queries run bare,
// the paper and pages of a print, and how many voucher numbers a print shows not whole.
void measurePrintExport(const char *name, int runs, const Opener &openWith)
{
    if (g_digests || (!g_only.isEmpty() && !QString::fromLatin1(name).contains(g_only, Qt::CaseInsensitive)))
        return;
    QTemporaryDir folder;
    std::vector<double> first, again, exported, laidOut, written;
    QStringList queries;
    int rows = 0, pages = 0, numbers = 0, notWhole = -1;
    PrintReading reading;
    QSizeF paper;
    bool write = false;     // the first print of a run also writes its pages as a PDF
    bool count = false;     // the voucher numbers are counted on a print of their own, not timed
    // The print window lays the pages out; the first print of a run also writes them as a PDF
    // (as Export As PDF does), each timed apart.
    setPrintOpener([&](QeFlexGrid *grid, const QString &heading, int orientation, int mail, int company) {
        BenchRun::Stopwatch t;
        const auto form = layOutPrint(grid, heading, orientation, mail, company);
        pages = form->vp->PageCount();
        paper = QSizeF(form->vp->PageWidth(), form->vp->PageHeight());
        if (count) {
            if (qobject_cast<frmRpt_QuickLedger *>(grid->window()))
                notWhole = notWholeVoucherNumbers(*grid, *form->vp, &numbers);
            reading = readPrint(*grid, *form->vp);
        }
        if (!write)
            return;
        laidOut.push_back(t.ms());
        t.restart();
        form->vp->ExportPDF(folder.filePath(QStringLiteral("ledger.pdf")));
        written.push_back(t.ms());
    });
    for (int i = 0; i < runs; ++i) {
        BenchRun::SqlCapture capture;
        rows = openWith([&](QeFlexGrid *g) {
            queries = capture.Texts();
            auto *ledger = qobject_cast<frmRpt_QuickLedger *>(g->window());
            auto *listing = qobject_cast<frmRpt_Listing *>(g->window());
            if (!ledger && !listing)
                return;
            const auto print = [&] { ledger ? ledger->cmdPrint_Click() : listing->cmdPrint_Click(); };
            BenchRun::Stopwatch t;
            write = true;
            print();
            write = false;
            first.push_back(t.ms());
            t.restart();
            print();
            again.push_back(t.ms());
            t.restart();
            // The export takes a file's name (a path's slashes become dashes): it is written in
            // the current folder, the temporary one for the while.
            const QString here = QDir::currentPath();
            QDir::setCurrent(folder.path());
            basQeFlexGrid::ExportGridToCSV(g, QStringLiteral("ledger%1.xlsx").arg(i), true);
            exported.push_back(t.ms());
            QDir::setCurrent(here);
            if (i == runs - 1) {
                count = true;
                print();
                count = false;
            }
        });
    }
    setPrintOpener({});
    if (first.empty())
        return;
    const double bare = BenchRun::BareMs(queries, runs);
    const QString base = QString::fromLatin1(name);
    const QString printName = base + QStringLiteral(", print %1 (%2 pages)").arg(paperName()).arg(pages);
    const QString layoutName = base + QStringLiteral(", print: lay out");
    const QString writeName = base + QStringLiteral(", print: write PDF");
    const QString againName = base + QStringLiteral(", print again");
    const QString exportName = base + QStringLiteral(", export Excel");
    for (const auto &[label, times] : {std::pair{printName, &first}, std::pair{layoutName, &laidOut}, std::pair{writeName, &written},
                                       std::pair{againName, &again}, std::pair{exportName, &exported}}) {
        const double median = BenchRun::Median(*times);
        std::printf("%-34s %8d %9.1f %9.1f %s %11s\n", qPrintable(label), rows, *std::min_element(times->begin(), times->end()),
                    median, qPrintable(BenchRun::BareColumns(median, bare)), "-");
    }
    if (notWhole >= 0)
        std::printf("%-34s %d of %d voucher numbers not whole on its pages of %g x %g twips\n", qPrintable(printName), notWhole,
                    numbers, paper.width(), paper.height());
    std::printf("%-34s %d of %d words not whole, %d pairs of texts overlapping, body %g to %g pt, %d pages of %g x %g twips\n",
                qPrintable(printName), reading.notWhole, reading.words, reading.overlapping, reading.smallest, reading.largest,
                reading.pages, paper.width(), paper.height());
    // The rule's choice as the engine counted it: the sheets of the way taken, the fewest any way
    // takes, and the body's size (the last grid measured is this print's).
    const QePrintEngine::GridWays rule = QePrintEngine::LastGridWays();
    std::printf("%-34s %d sheets (the rule's way %d, the fewest any way %d), %d bands of columns, body %g pt, "
                "%.1f rows a page (fewest %d), %.2f lines a row\n",
                qPrintable(printName), reading.pages, rule.sheets, rule.fewest, reading.bands, rule.twips / 20.0,
                reading.rowsAPage, reading.fewestRows, reading.linesARow);
    std::fflush(stdout);
}

// The program's aggregates (Sum, Total and Avg as the books add) over every ledger line, beside
// the engine's own on a connection of its own to the same file where nothing replaces them.
void measureSums(const QString &path, int runs)
{
    const char *name = "sums over every ledger line";
    if (g_digests || (!g_only.isEmpty() && !QString::fromLatin1(name).contains(g_only, Qt::CaseInsensitive)))
        return;
    const QString sql = QStringLiteral("Select Sum(DebitAmount), Sum(CreditAmount), Total(AmtAdjusted), Avg(DebitAmount) "
                                       "From TransDetails");
    const std::shared_ptr<QeConnection> ours = cSQL ? cSQL->GetActiveConnection() : nullptr;
    sqlite3 *raw = nullptr;
    const QByteArray file = QFile::encodeName(path);
    const QByteArray key = QeConfig::DatabaseKey().toUtf8();
    if (!ours || sqlite3_open_v2(file.constData(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK
        || sqlite3_key(raw, key.constData(), key.size()) != SQLITE_OK
        || sqlite3_exec(raw, "PRAGMA cipher_page_size = 4096; PRAGMA cache_size = -65536", nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::printf("%-34s cannot open a second connection\n", name);
        sqlite3_close(raw);
        return;
    }
    const QByteArray text = sql.toUtf8();
    auto engine = [&] {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(raw, text.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            (void)sqlite3_column_double(st, 0);
        sqlite3_finalize(st);
    };
    auto program = [&] { ours->scan(sql); };
    // Both caches warm first; then the two alternate.
    engine();
    program();
    std::vector<double> withOurs, withEngine;
    for (int i = 0; i < runs; ++i) {
        BenchRun::Stopwatch t;
        program();
        withOurs.push_back(t.ms());
        t.restart();
        engine();
        withEngine.push_back(t.ms());
    }
    sqlite3_close(raw);
    const long lines = cSQL->GetValue_Long(QStringLiteral("Select Count(*) From TransDetails"));
    const double a = BenchRun::Median(withOurs), b = BenchRun::Median(withEngine);
    std::printf("%-34s %8ld lines, 4 aggregates: the program's %.1f ms, the engine's own %.1f ms (%.2fx)\n", name, lines, a, b,
                b > 0 ? a / b : 0.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settingsDir;
    qputenv("XDG_CONFIG_HOME", settingsDir.path().toLocal8Bit());
    QeHeap::Install();   // the heap as the program sets it
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    BenchRun::DigestBook digests;
    if (digests.TakeOption(args)) g_digests = &digests;
    if (!takePaperOptions(args))
        return 2;
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: %s <db> [runs] [name] [--digest [expected-file]] [--paper A5] [--landscape]\n", argv[0]);
        return 2;
    }
    const QString path = args.at(0);
    const int runs = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 5;
    g_only = args.size() > 2 ? args.at(2) : QString();
    vb::SetShortDateFormat(QStringLiteral("M/d/yyyy"));
    CurUserID = 1;
    CurUserIsAdmin = true;
    IsDevMode = false;

    int busiest = 0;
    if (!QFileInfo::exists(path)) {
        BenchData::Summary summary;
        QString error;
        if (!BenchData::Generate(path, BenchData::Options(), &summary, &error)) {
            std::fprintf(stderr, "cannot make %s: %s\n", qPrintable(path), qPrintable(error));
            return 1;
        }
        std::printf("%s\n", qPrintable(BenchData::SummaryText(summary)));
        busiest = summary.busiestPartyID;
    }
    // Opened as the program opens its database (which adds missing indexes).
    cSQL = std::make_shared<clsQeSQLServer>();
    DBFilePath = path;
    if (QeServer::ConnectServer() != QLatin1String("success")) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    if (busiest <= 0) {
        // The party (customer or supplier) with the most ledger lines.
        busiest = cSQL->GetValue_Long(QStringLiteral(
            "Select TD.AccountID From TransDetails TD Inner Join Accounts A On A.AccountID = TD.AccountID "
            "Where A.BaseGroupID In (26, 27) Group By TD.AccountID Order By Count(*) Desc LIMIT 1"));
    }
    const int lines = cSQL->GetValue_Long(QStringLiteral("Select Count(*) From qry_QLedger Where AccountId = ")
                                          + QString::number(busiest));
    const QDateTime last = cSQL->GetValue_Date(QStringLiteral("Select Max(VoucherDate) From Trans"));
    const QDateTime fiveYears = vb::AddDays(vb::AddMonths(vb::DateOnly(last), -60), 1);
    std::printf("busiest party: account %d (%s), %d ledger lines; books up to %s\n", busiest,
                qPrintable(cSQL->GetText(QStringLiteral("Select AccountName From Accounts Where AccountID = ")
                                         + QString::number(busiest))),
                lines, qPrintable(vb::Format(last, QStringLiteral("dd-MMM-yyyy"))));
    if (BenchRun::Stopwatch::CpuTime())
        std::printf("times are the CPU time of the program's thread (ORNIVEX_BENCH_CPU)\n");
    if (!g_digests) {
        std::printf("%-34s %8s %9s %9s %s %11s\n", "report", "rows", "best ms", "median ms",
                    qPrintable(BenchRun::BareHeadings()), "+peak MB");
        std::fflush(stdout);
    }

    // The quick ledger as the outstanding report's double-click opens it: made, connected
    // (which builds the ledger) and painted once.
    auto ledger = [&](bool fromDate) {
        return [&, fromDate](const std::function<void(QeFlexGrid *)> &inspect) {
            auto w = std::make_unique<frmRpt_QuickLedger>();
            w->txtDT1->setDateValue(fiveYears);
            w->txtDT1->setHasValue(fromDate);
            w->txtDT2->setDate(last.date());
            w->show();
            w->Connect_QuickLedger(busiest, 0);
            w->fl->Refresh();
            QCoreApplication::processEvents();
            if (inspect)
                inspect(w->fl);
            return w->fl->Rows() - 1;
        };
    };
    measure("quick ledger, five years", runs, ledger(true));
    digestPrint("quick ledger, five years", ledger(true));
    // The whole ledger counts overdue days to today: the digest counts them to the books' last
    // day instead, so that it is the same on any day.
    const qint64 sinceLast = vb::DaysBetween(vb::DateOnly(last), vb::Today());
    measure("quick ledger, whole (no from-date)", runs, ledger(false), [sinceLast](int row, int col, const QString &t) {
        bool number = false;
        const qint64 days = t.toLongLong(&number);
        return row > 0 && col == frmRpt_QuickLedger::ColOD && number ? QString::number(days - sinceLast) : t;
    });
    measureSteps("quick ledger", runs, frmRpt_QuickLedger::ColVouNo, ledger(true));
    measurePrintExport("quick ledger, whole", runs, ledger(false));

    auto outstanding = [&](int group) {
        return [&, group](const std::function<void(QeFlexGrid *)> &inspect) {
            auto w = std::make_unique<frmRpt_Outstanding>();
            w->show();
            for (int i = 0; i < w->cboAccGroup->count(); ++i)
                if (w->cboAccGroup->itemData(i).toInt() == group)
                    w->cboAccGroup->setCurrentIndex(i);
            w->FillOutstanding();
            w->fg->Refresh();
            QCoreApplication::processEvents();
            if (inspect)
                inspect(w->fg);
            return w->fg->Rows() - 1;
        };
    };
    measure("outstanding, Sundry Debtors", runs, outstanding(27));
    measure("outstanding, Current Assets", runs, outstanding(7));

    auto listing = [&](int kind, const QDateTime &from) {
        return [&, kind, from](const std::function<void(QeFlexGrid *)> &inspect) {
            auto w = std::make_unique<frmRpt_Listing>();
            w->show();
            w->Connect_ListingRpt(kind);
            if (from.isValid()) {
                w->txtDT1->setDate(from.date());
                w->txtDT2->setDate(last.date());
                w->ShowReport();
            }
            w->fg->Refresh();
            QCoreApplication::processEvents();
            if (inspect)
                inspect(w->fg);
            return w->fg->Rows() - 1;
        };
    };
    measure("stock listing", runs, listing(1, QDateTime()));
    measure("sales register, one year", runs, listing(6, vb::AddDays(vb::AddMonths(vb::DateOnly(last), -12), 1)));
    measurePrintExport("sales register, one month", runs, listing(6, vb::AddDays(vb::AddMonths(vb::DateOnly(last), -1), 1)));
    measure("B2B summary, one month", runs, listing(21, vb::AddDays(vb::AddMonths(vb::DateOnly(last), -1), 1)));
    measureSums(path, runs);
    if (g_digests)
        return digests.Finish() ? 0 : 1;
    std::printf("VmRSS at the end: %.1f MB\n", BenchRun::StatusKb("VmRSS") / 1024.0);
    return 0;
}
