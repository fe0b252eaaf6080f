// A long list whose rows are fitted to their texts: every row a remark of its own, wrapped in
// its column, as a ledger of real books shows them. Times the first fit (AutoSize in row-height
// mode, brought to the screen), every row's height asked as a print asks for them (the rows out
// of sight fitted, with the texts that took a layout to tell their lines), a column's width set
// wider step by step, a header's edge dragged 4 pixels a step, and a jump to the last row; prints
// the median of each step and the process memory (VmRSS, VmHWM). Asserts nothing.
//
//   grid_rowfit [rows] [steps]      (default 100000 rows, 20 steps)

#include "BenchRun.h"
#include "platform/QeHeap.h"
#include "platform/grid/QeFlexGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMouseEvent>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void report(const char *step, double ms, const char *unit = "ms")
{
    std::printf("%-40s %9.1f %-8s VmRSS %7.1f MB   VmHWM %7.1f MB\n", step, ms, unit, BenchRun::StatusKb("VmRSS") / 1024.0,
                BenchRun::StatusKb("VmHWM") / 1024.0);
    std::fflush(stdout);
}

const char *const Parties[] = {
    "Sharma Traders", "Gupta Enterprises Pvt Ltd", "Kumar & Sons", "Shree Ganesh Steel",
    "Patel Agencies", "Mehta Textiles", "Singh Transport Co", "Reddy Pharma Distributors",
};

// A remark of its own on every row, of one to three lines at the column's width.
QString remark(int r)
{
    switch (r % 4) {
    case 0:
        return QStringLiteral("Being goods sold vide bill %1 to the party, freight paid by us, lot %2").arg(r).arg(r * 7919 % 100003);
    case 1:
        return QStringLiteral("Received from %1 against bill SL/%2").arg(QLatin1String(Parties[r % 8])).arg(r);
    case 2:
        return QStringLiteral("Cheque %1").arg(100000 + r);
    default:
        return QStringLiteral("Paid to %1 towards bills up to %2/%3, ref %4, TDS deducted at 1%")
            .arg(QLatin1String(Parties[(r / 3) % 8]))
            .arg(1 + r % 28)
            .arg(1 + r % 12)
            .arg(r * 31 % 999983);
    }
}

void send(QWidget *w, QEvent::Type type, const QPoint &at, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QeHeap::Install();   // the heap as the program sets it
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int steps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    enum { SrNo, Dated, Remarks, Amount, Cols };

    QeFlexGrid grid;
    grid.resize(1000, 700);
    grid.show();
    QApplication::processEvents();

    QElapsedTimer t;
    t.start();
    grid.setRedraw(false);
    grid.setCols(Cols);
    grid.setRows(rows + 1);
    grid.setFormatString(QStringLiteral("SrNo|Dated|Remarks|Amount"));
    grid.setColWidth(SrNo, 700);
    grid.setColWidth(Dated, 1300);
    grid.setColWidth(Remarks, 3000);
    grid.setColWidth(Amount, 1500);
    grid.setColDataType(Amount, QeFlexGrid::flexDTCurrency);
    grid.setColFormat(Amount, QStringLiteral("##,##,###.00"));
    grid.setAllowUserResizing(QeFlexGrid::flexResizeColumns);
    for (int r = 1; r <= rows; ++r) {
        grid.setTextMatrix(r, SrNo, QString::number(r));
        grid.setTextMatrix(r, Dated, QStringLiteral("%1/%2/2024").arg(1 + r % 28).arg(1 + r % 12));
        grid.setTextMatrix(r, Remarks, remark(r));
        grid.setTextMatrix(r, Amount, QString::number((r * 7919) % 1000000 / 100.0, 'f', 2));
    }
    grid.setRedraw(true);
    QApplication::processEvents();
    report("fill (Redraw off, TextMatrix)", double(t.elapsed()));

    t.restart();
    grid.setWordWrap(true);
    grid.setAutoSizeMode(QeFlexGrid::flexAutoSizeRowHeight);
    grid.AutoSize(0, Cols - 1);
    grid.setAutoSizeMode(QeFlexGrid::flexAutoSizeColWidth);
    grid.Refresh();
    QApplication::processEvents();
    report("first fit of the rows, painted", double(t.elapsed()));

    // Every row's height, as a print asks for it: the rows out of sight are fitted.
    {
        const QeFlexGrid::RowFitCost before = grid.RowFitWork();
        t.restart();
        qint64 twips = 0;
        for (int r = 0; r <= rows; ++r)
            twips += grid.RowHeight(r);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        const QeFlexGrid::RowFitCost after = grid.RowFitWork();
        report("every row's height asked (a print)", ms);
        std::printf("  %lld rows fitted, %lld texts laid out to tell their lines; %lld twips in all\n",
                    after.rowsFitted - before.rowsFitted, after.textsMeasured - before.textsMeasured, twips);
    }

    // The remarks' width set wider, one step at a time, each step brought to the screen.
    std::vector<double> each;
    for (int i = 0; i < steps; ++i) {
        t.restart();
        grid.setColWidth(Remarks, grid.ColWidth(Remarks) + 60);
        grid.Refresh();
        QApplication::processEvents();
        each.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    report("width change (median of steps)", BenchRun::Median(each), "ms/step");

    // The remarks' header edge dragged narrower, 4 pixels a step.
    QHeaderView *header = grid.horizontalHeader();
    QWidget *strip = header->viewport();
    const int y = header->height() / 2;
    int x = header->sectionViewportPosition(Remarks) + header->sectionSize(Remarks) - 1;
    send(strip, QEvent::MouseButtonPress, QPoint(x, y), Qt::LeftButton);
    each.clear();
    for (int i = 0; i < steps; ++i) {
        x -= 4;
        t.restart();
        send(strip, QEvent::MouseMove, QPoint(x, y), Qt::LeftButton);
        grid.Refresh();
        QApplication::processEvents();
        each.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    send(strip, QEvent::MouseButtonRelease, QPoint(x, y), Qt::NoButton);
    QApplication::processEvents();
    report("header drag (median of 4 px steps)", BenchRun::Median(each), "ms/step");

    t.restart();
    grid.setTopRow(rows);
    grid.Refresh();
    QApplication::processEvents();
    report("jump to the last row", double(t.nsecsElapsed()) / 1e6);
    std::printf("remarks column %d twips, row %d %d twips high, top row %d\n", grid.ColWidth(Remarks), rows,
                grid.RowHeight(rows), grid.TopRow());
    return 0;
}
