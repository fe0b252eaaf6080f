// Printing a grid through the print engine: the grid becomes a table with its shown rows and
// columns, each column as wide as what it holds (platform/QeGridOut.h), laid out across as many
// pages as it needs, its fixed rows on top of every page.

#include "platform/print/QePrintEngine.h"
#include "platform/print/QePrintEngine_p.h"

#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "platform/grid/QeGridOut.h"

#include <algorithm>

namespace {

// The rows the grid shows, in order: fixed rows, then the data rows that are neither hidden
// nor folded under a collapsed outline node.
std::vector<int> shownRows(const QeFlexGrid &g, int *fixedShown)
{
    std::vector<int> out;
    const int n = g.Rows();
    const int first = std::min(g.FixedRows(), n);
    for (int r = 0; r < first; ++r)
        if (!g.RowHidden(r)) out.push_back(r);
    *fixedShown = int(out.size());
    for (int r = first; r < n; ++r)
        if (!g.RowHidden(r) && !g.RowFolded(r)) out.push_back(r);
    return out;
}

// The grid's alignment (vertical position fastest) as the engine's code (horizontal fastest).
int engineAlign(int flexAlign)
{
    if (flexAlign < 0 || flexAlign > 8) return QePrintEngine::alLeftMiddle;
    const int horizontal = flexAlign / 3;
    const int vertical = flexAlign % 3;
    return vertical * 3 + horizontal;
}

} // namespace

std::vector<double> QePrintEngine::FitColumns(const std::vector<double> &widths, double room)
{
    double total = 0;
    for (double w : widths) total += std::max(0.0, w);
    if (total <= room || room <= 0) return widths;
    // From the narrowest up: a column no wider than an even share of the room still left keeps
    // its width; once one is wider, it and all wider ones share that room evenly.
    std::vector<size_t> order(widths.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return widths[a] < widths[b]; });
    std::vector<double> out = widths;
    double left = room;
    for (size_t k = 0; k < order.size(); ++k) {
        const double share = left / double(order.size() - k);
        if (std::max(0.0, widths[order[k]]) <= share) {
            left -= std::max(0.0, widths[order[k]]);
            continue;
        }
        for (size_t m = k; m < order.size(); ++m) out[order[m]] = share;
        break;
    }
    return out;
}

void QePrintEngine::RenderControl(const QeFlexGrid *grid)
{
    if (!grid) return;
    d->ensureDoc(this);
    std::vector<int> cols;
    for (int c = 0; c < grid->Cols(); ++c)
        if (QeGridOut::ColumnGoesOut(*grid, c)) cols.push_back(c);
    int fixedShown = 0;
    const std::vector<int> rows = shownRows(*grid, &fixedShown);
    if (cols.empty() || rows.empty()) return;

    // The columns are as wide on paper as what the printed rows hold, whatever room the window
    // gives them on screen. A grid wider than the page keeps its size: its widest columns are
    // narrowed to their share of the printable width and their texts go on over lines.
    std::vector<double> widths;
    for (const int w : QeGridOut::ColumnWidths(*grid, rows, cols)) widths.push_back(w);
    widths = FitColumns(widths, std::max(1.0, PageWidth() - d->ml - d->mr));

    const int savedBorder = d->tableBorder;
    const quint32 savedColor = d->tableBorderColor;
    StartTable();
    setTableCols(int(cols.size()));
    setTableRows(int(rows.size()));
    setTableHeaderRows(fixedShown);
    // On paper a text wider than its column goes on over lines at the grid's size, whether or
    // not the grid wraps on screen: a text cut at the column's edge would lose what it says. A
    // word wider than its column takes the room the other columns' texts leave when they wrap,
    // else is cut at the column's width; only a figure or a caption of the fixed rows stands
    // whole, smaller.
    setTableWordWrap(true);
    d->table->shrink = Impl::Shrink::Figures;
    if (grid->GridLines() != QeFlexGrid::flexGridNone) {
        d->tableBorder = tbAll;
        d->tableBorderColor = vb::FromQColor(vb::ToQColor(grid->GridColor()));
    } else {
        d->tableBorder = tbNone;
    }
    for (size_t i = 0; i < cols.size(); ++i) setColWidth(int(i) + 1, widths[i]);

    const QRgb white = QColor(Qt::white).rgba();
    int bodyIndex = 0;
    for (size_t j = 0; j < rows.size(); ++j) {
        const int r = rows[j];
        const int tr = int(j) + 1;
        const bool fixedRow = int(j) < fixedShown;
        const bool alternate = !fixedRow && (bodyIndex++ % 2 == 1);
        setRowHeightMin(tr, grid->RowHeight(r));
        for (size_t i = 0; i < cols.size(); ++i) {
            const int tc = int(i) + 1;
            const QeFlexGrid::CellLook lk = grid->look(r, cols[i], alternate);
            setCellText(tr, tc, lk.text);
            setCellAlign(tr, tc, engineAlign(lk.alignment));
            setCellFontName(tr, tc, lk.font.family());
            double pts = lk.font.pointSizeF();
            if (pts <= 0 && lk.font.pixelSize() > 0) pts = lk.font.pixelSize() * 0.75;
            if (pts <= 0) pts = 8;
            setCellFontSize(tr, tc, pts);
            setCellFontBold(tr, tc, lk.font.bold());
            setCellFontItalic(tr, tc, lk.font.italic());
            setCellFontUnderline(tr, tc, lk.font.underline());
            setCellForeColor(tr, tc, vb::FromQColor(lk.fore));
            if (lk.back.isValid() && lk.back.alpha() > 0 && lk.back.rgba() != white)
                setCellBackColor(tr, tc, vb::FromQColor(lk.back));
            if (lk.checked == QeFlexGrid::flexChecked) setCellChecked(tr, tc, 1);
            else if (lk.checked == QeFlexGrid::flexUnchecked) setCellChecked(tr, tc, 2);
        }
    }
    EndTable();
    d->tableBorder = savedBorder;
    d->tableBorderColor = savedColor;
}
