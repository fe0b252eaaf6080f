// Fills the grid the way the list windows do: Redraw off, Rows set once, then TextMatrix per
// cell, Redraw back on. Prints the time of each step and the process memory (VmRSS, VmHWM).
//
//   grid_fill [rows] [cols]      (default 100000 x 12)

#include "BenchRun.h"
#include "platform/QeHeap.h"
#include "platform/grid/QeFlexGrid.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

void report(const char *step, qint64 ms)
{
    std::printf("%-34s %8lld ms   VmRSS %7.1f MB   VmHWM %7.1f MB\n", step, static_cast<long long>(ms),
                BenchRun::StatusKb("VmRSS") / 1024.0, BenchRun::StatusKb("VmHWM") / 1024.0);
    std::fflush(stdout);
}

const char *const Names[] = {
    "Sharma Traders", "Gupta Enterprises Pvt Ltd", "Kumar & Sons", "Shree Ganesh Steel",
    "Patel Agencies", "Mehta Textiles", "Singh Transport Co", "Reddy Pharma Distributors",
    "Iyer Electricals", "Bansal Hardware Stores", "Cash", "Joshi Brothers",
};

QString cellText(int r, int c)
{
    switch (c % 6) {
    case 0: return QString::number(r);
    case 1: return QStringLiteral("%1/%2/20%3").arg(1 + r % 28).arg(1 + r % 12).arg(19 + r % 5);
    case 2: return QStringLiteral("SL-%1").arg(r, 6, 10, QLatin1Char('0'));
    case 3: return QString::fromLatin1(Names[r % 12]);
    case 4: return QString::number((r * 7919) % 1000000 / 100.0, 'f', 2);
    default: return QString::number(r % 3 == 0 ? -1 : 0);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QeHeap::Install();   // the heap as the program sets it
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int cols = argc > 2 ? std::atoi(argv[2]) : 12;

    QeFlexGrid grid;
    grid.resize(1200, 800);
    grid.show();
    QApplication::processEvents();
    report("start (window shown)", 0);

    // The cost of making the texts alone, for comparison with the fill below.
    QElapsedTimer t;
    t.start();
    qsizetype chars = 0;
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c < cols; ++c)
            chars += cellText(r, c).size();
    report("making the texts alone", t.elapsed());

    t.restart();
    grid.setRedraw(false);
    grid.Clear();
    grid.setCols(1);
    grid.setRows(1);
    grid.setCols(cols);
    grid.setRows(rows + 1);
    for (int c = 0; c < cols; ++c) {
        grid.setTextMatrix(0, c, QStringLiteral("Field%1").arg(c));
        grid.setColKey(c, QStringLiteral("Field%1").arg(c));
    }
    grid.setColFormat(6 % cols, QStringLiteral("##,##,###.00"));
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c < cols; ++c)
            grid.setTextMatrix(r, c, cellText(r, c));
    report("fill (Redraw off, TextMatrix)", t.elapsed());
    t.restart();
    grid.setRedraw(true);
    QApplication::processEvents();
    report("Redraw on and first paint", t.elapsed());

    // The same amounts set again into a column of texts and into a column of figures: what
    // keeping a figure column as wide as its figures costs beside setting its cells.
    const int textCol = 4 % cols, figureCol = 6 % cols;
    grid.setRedraw(false);
    t.restart();
    for (int r = 1; r <= rows; ++r)
        grid.setTextMatrix(r, textCol, cellText(r, 4));
    report("amounts set again, text column", t.elapsed());
    t.restart();
    for (int r = 1; r <= rows; ++r)
        grid.setTextMatrix(r, figureCol, cellText(r, 4));
    report("amounts set again, figure column", t.elapsed());
    t.restart();
    grid.setTextMatrix(rows / 2, figureCol, QStringLiteral("98765432101.25"));
    grid.setTextMatrix(rows / 2, figureCol, QStringLiteral("1.25"));
    grid.setRedraw(true);
    QApplication::processEvents();
    report("widest figure set and put right", t.elapsed());

    t.restart();
    grid.AutoSize(0, cols - 1);
    grid.Refresh();
    report("AutoSize all columns", t.elapsed());

    t.restart();
    grid.SortByColumn(4 % cols, QeFlexGrid::flexSortGenericDescending);
    grid.Refresh();
    report("header sort on an amount column", t.elapsed());

    t.restart();
    for (int r = 1; r <= rows; r += 3)
        grid.setRowHidden(r, true);
    grid.Refresh();
    report("hide every third row", t.elapsed());

    t.restart();
    grid.Subtotal(QeFlexGrid::flexSTSum, -1, 4 % cols, QStringLiteral("#.00"), 0xDFDFDF, 0, true);
    grid.Refresh();
    report("grand total row", t.elapsed());
    std::printf("total of column %d: %s (%lld characters written)\n", 4 % cols,
                qPrintable(grid.TextMatrix(grid.Rows() - 1, 4 % cols)), static_cast<long long>(chars));
    const QeFlexGrid::FigureCost work = grid.FigureWork();
    std::printf("figure widths: %lld rows walked, %lld widths measured\n", static_cast<long long>(work.rowsWalked),
                static_cast<long long>(work.widthsMeasured));
    return 0;
}
