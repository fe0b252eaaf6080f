// Printing a grid through the print engine: the grid becomes a table with its shown rows and
// columns, each column as wide as what it holds (platform/QeGridOut.h), laid out across as many
// pages as it needs, its fixed rows on top of every page.

#include "platform/print/QePrintEngine.h"
#include "platform/print/QePrintEngine_p.h"

#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "platform/grid/QeGridOut.h"

#include <QScopeGuard>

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

// Marks (index 0 unused, per printed column) the columns of a grid that name its rows: those its
// window marks (ColNamesRow); where it marks none, its fixed columns and the first column of codes
// (dates, texts read as one, or texts of one word each with a figure in it: voucher numbers, GST
// numbers, codes), else the first column where it has no fixed ones.
void setNamingColumns(const QeFlexGrid &g, const std::vector<int> &cols, const std::vector<int> &rows, int fixedShown,
                      std::vector<char> &names)
{
    bool marked = false;
    for (size_t i = 0; i < cols.size(); ++i) {
        names[i + 1] = g.ColNamesRow(cols[i]);
        marked = marked || names[i + 1];
    }
    if (marked) return;
    for (size_t i = 0; i < cols.size(); ++i) names[i + 1] = cols[i] < g.FixedCols();
    auto code = [&](int c) {
        if (g.ColHoldsFigures(c) || g.ColDataType(c) == QeFlexGrid::flexDTBoolean) return false;
        if (g.ColReadAsOne(c) || g.ColDataType(c) == QeFlexGrid::flexDTDate) return true;
        bool any = false;
        for (size_t j = size_t(fixedShown); j < rows.size(); ++j) {
            const QString text = g.TextMatrix(rows[j], c);
            if (text.isEmpty()) continue;
            if (text.contains(QLatin1Char(' ')) || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
                return false;
            any = any || std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.isDigit(); });
        }
        return any;
    };
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i] >= g.FixedCols() && code(cols[i])) {
            names[i + 1] = 1;
            return;
        }
    if (std::none_of(names.begin(), names.end(), [](char on) { return on; })) names[1] = 1;
}

} // namespace

std::vector<double> QePrintEngine::FitColumns(const std::vector<double> &widths, double room,
                                              const std::vector<double> &floors)
{
    const size_t n = widths.size();
    if (room <= 0) return widths;
    // Each column lies between its least width (its floor) and its most (its width, or its floor
    // when that is more); floors that do not fit the room together are dropped. Floors that fill
    // it but for the rounding of their sum (a hair of a twip) fit it.
    constexpr double Hair = 0.01;
    std::vector<double> least(n, 0), most(n, 0);
    double leastSum = 0, mostSum = 0;
    for (size_t i = 0; i < n; ++i) {
        least[i] = i < floors.size() ? std::max(0.0, floors[i]) : 0.0;
        leastSum += least[i];
    }
    if (leastSum > room + Hair) {
        std::fill(least.begin(), least.end(), 0.0);
        leastSum = 0;
    }
    for (size_t i = 0; i < n; ++i) {
        most[i] = std::max(least[i], std::max(0.0, widths[i]));
        mostSum += most[i];
    }
    if (mostSum <= room) return leastSum > 0 ? most : widths;
    // Every column is as wide as one level, within its least and most width: the level is the
    // one at which they take the room together. Between two of the widths where a column stops
    // or starts following the level, the columns' sum grows evenly with it.
    auto sumAt = [&](double level) {
        double sum = 0;
        for (size_t i = 0; i < n; ++i) sum += std::clamp(level, least[i], most[i]);
        return sum;
    };
    std::vector<double> steps;
    for (size_t i = 0; i < n; ++i) {
        steps.push_back(least[i]);
        steps.push_back(most[i]);
    }
    std::sort(steps.begin(), steps.end());
    double level = 0, below = 0;
    for (const double step : steps) {
        const double sum = sumAt(step);
        if (sum < room) {
            below = step;
            continue;
        }
        int following = 0;
        for (size_t i = 0; i < n; ++i)
            if (least[i] <= below && most[i] >= step) ++following;
        level = following > 0 && step > below ? below + (room - sumAt(below)) / following : step;
        break;
    }
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = std::clamp(level, least[i], most[i]);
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

    const int savedBorder = d->tableBorder;
    const quint32 savedColor = d->tableBorderColor;
    const auto restore = qScopeGuard([&] {
        d->tableBorder = savedBorder;
        d->tableBorderColor = savedColor;
    });
    StartTable();
    setTableCols(int(cols.size()));
    setTableRows(int(rows.size()));
    setTableHeaderRows(fixedShown);
    // On paper a text of words wider than its column goes on over lines at its blanks, whether or
    // not the grid wraps on screen: a text cut at the column's edge would lose what it says. Only
    // a word no column can hold breaks, between its letters, over lines of its cell.
    setTableWordWrap(true);
    d->table->shrink = Impl::Shrink::Figures;
    d->table->grid = true;
    d->gridPages = true;
    // The columns that name a row: those the window says name it (a voucher number and date, a
    // name), else the fixed ones the print shows and the first column of codes.
    setNamingColumns(*grid, cols, rows, fixedShown, d->table->namesRow);
    if (grid->GridLines() != QeFlexGrid::flexGridNone) {
        d->tableBorder = tbAll;
        d->tableBorderColor = vb::FromQColor(vb::ToQColor(grid->GridColor()));
    } else {
        d->tableBorder = tbNone;
    }
    for (size_t i = 0; i < cols.size(); ++i) {
        // A column's texts are read as one each where the grid knows them as figures, dates or
        // texts its maker said are (voucher numbers, types); its words wrap where it gives room.
        const int c = cols[i];
        using Kind = Impl::Table::ColKind;
        Kind &kind = d->table->colKind[i + 1];
        if (grid->ColHoldsFigures(c) || grid->ColReadAsOne(c) || grid->ColDataType(c) == QeFlexGrid::flexDTDate
            || grid->ColDataType(c) == QeFlexGrid::flexDTBoolean)
            kind = Kind::Whole;
        else if (grid->ColGivesRoom(c))
            kind = Kind::Words;
    }

    const QRgb white = QColor(Qt::white).rgba();
    int bodyIndex = 0;
    for (size_t j = 0; j < rows.size(); ++j) {
        d->tableStep(0, qint64(j), qint64(rows.size()));
        const int r = rows[j];
        const int tr = int(j) + 1;
        const bool fixedRow = int(j) < fixedShown;
        const bool alternate = !fixedRow && (bodyIndex++ % 2 == 1);
        // A printed row is as high as its texts at the printed widths: the height the row has on
        // screen, where its columns may be narrower, plays no part.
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

    // The same grid laid out before at this place of this page set-up takes the pages it took then.
    const std::string key = d->gridTableKey(*d->table, *grid, cols);
    if (d->takeKeptLayout(this, grid, key)) return;
    // The columns are as wide on paper as what the printed rows hold, whatever room the window
    // gives them on screen. A grid wider than the page shares the printable width out among its
    // columns (Impl::shareWidth): each at least its widest word or text read as one, at one size
    // for the whole body, and continued on further pages where even 7 points cannot hold them.
    const std::vector<int> widths = QeGridOut::ColumnWidths(*grid, rows, cols);
    for (size_t i = 0; i < cols.size(); ++i) setColWidth(int(i) + 1, widths[i]);
    d->layOutAndKeep(this, grid, key);
}
