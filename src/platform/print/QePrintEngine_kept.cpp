// Grid layouts kept: a grid printed again, unchanged, at the same place of the same page set-up
// takes the pages it was laid out on before, so a second print (or the print dialog's paper
// chosen again) measures and lays out nothing. What a layout was made from is kept as bytes
// beside it, and a layout is taken only where those bytes are the same: any change to what it
// was measured from (a text, a look, a font, a column shown or hidden, the paper, orientation or
// margins, the heading above the table) makes other bytes and so a layout of its own.
// Building the grid's table is QePrintEngine_grid.cpp's; laying it out QePrintEngine_layout.cpp's.

#include "platform/print/QePrintEngine.h"
#include "platform/print/QePrintEngine_p.h"

#include "platform/grid/QeFlexGrid.h"

#include <QObject>

#include <algorithm>
#include <deque>
#include <string>
#include <unordered_map>

namespace {

using PageOp = QePrintEngine::PageOp;
using PrintFont = QePrintEngine::PrintFont;

// A grid's table as it was laid out: the operations it drew on the page it started on and on each
// further page (without what the page events drew there), the fonts they name, where the table
// ended on its last page, and what the paper could not hold of it (a layout refused is taken
// with its reason, never as a print without the grid).
struct KeptLayout {
    std::string key;
    std::vector<std::vector<PageOp>> parts;
    std::vector<PrintFont> fonts;
    double endY = 0;
    QString problem;
    std::vector<std::pair<int, int>> bands;     // per part: the band of columns its page holds
};

// The layouts kept per grid, the latest first; a grid's go with it. Two, so that the preview's
// paper and the paper of a print laid out again for the printer are both kept.
constexpr size_t KeptPerGrid = 2;

std::unordered_map<const QeFlexGrid *, std::deque<KeptLayout>> &keptLayouts()
{
    static std::unordered_map<const QeFlexGrid *, std::deque<KeptLayout>> kept;
    return kept;
}

// Bytes that stand for values, each of its own width, texts with their lengths first.
class KeyBytes {
public:
    void number(double v) { raw(&v, sizeof v); }
    void integer(qint64 v) { raw(&v, sizeof v); }
    void text(const QString &t)
    {
        integer(t.size());
        raw(t.utf16(), size_t(t.size()) * sizeof(char16_t));
    }
    void font(const PrintFont &f)
    {
        text(f.name);
        number(f.size);
        integer(f.bold * 4 + f.italic * 2 + f.underline);
    }
    std::string bytes;

private:
    void raw(const void *data, size_t size) { bytes.append(static_cast<const char *>(data), size); }
};

// What of the page set-up a table's layout reads, but for where it starts: a page event that
// changed it would make a layout taken over other pages wrong.
struct SetUp {
    double pageW, pageH, ml, mr, mt, mb;
    PrintFont font;
    quint32 textColor;
    int border;
    quint32 borderColor;
    double borderWidth;
    bool operator==(const SetUp &) const = default;
};

SetUp setUpOf(const QePrintEngine &q)
{
    return {q.PageWidth(),   q.PageHeight(),  q.MarginLeft(),       q.MarginRight(),        q.MarginTop(),
            q.MarginBottom(), q.Font(),       q.TextColor(),        q.TableBorder(),        q.TableBorderColor(),
            q.TableBorderWidth()};
}

// A cell's looks, every setting of it but its text: the cells of a column mostly share one.
struct CellLooks {
    QString fontName;
    double fontSize;
    qint64 fore, back;
    int colSpan, rowSpan;
    qint8 align, bold, italic, underline, checked;
    bool operator==(const CellLooks &) const = default;
};

} // namespace

QePrintEngine::LayoutCost QePrintEngine::LayoutWork() { return Impl::work; }

std::string QePrintEngine::Impl::gridTableKey(const Table &t, const QeFlexGrid &grid, const std::vector<int> &cols) const
{
    KeyBytes k;
    k.bytes.reserve(size_t(t.rows) * size_t(t.cols) * 48 + 1024);
    // The page set-up (the body's bottom too, which the page number's line may raise) and where
    // on the page the table starts.
    const bool portrait = orientation == QePrintEngine::orPortrait;
    for (const double v : {portrait ? paperW : paperH, portrait ? paperH : paperW, ml, mr, mt, mb, pageBottom(), curY,
                           tableBorderWidth})
        k.number(v);
    k.font(font);
    for (const qint64 v : {qint64(textColor), qint64(tableBorder), qint64(tableBorderColor)}) k.integer(v);

    // What of the grid decides its columns' widths beyond its cells: the font its cells' fonts
    // derive from, and the widths its figure columns' tallies give.
    k.text(grid.font().toString());
    for (const int c : cols) {
        k.integer(grid.ColHoldsFigures(c));
        k.integer(grid.ColFigureWidth(c));
    }

    // The table: its settings, its rows' and columns' settings, and every cell.
    for (const qint64 v : {qint64(t.rows), qint64(t.cols), qint64(t.headerRows), qint64(t.wrap), qint64(t.shrink),
                           qint64(t.grid)})
        k.integer(v);
    k.number(t.maxRowH);
    for (int r = 1; r <= t.rows; ++r) {
        k.number(t.rowH[size_t(r)]);
        k.number(t.rowMin[size_t(r)]);
        k.integer(t.rule[size_t(r)]);
    }
    for (int c = 1; c <= t.cols; ++c) {
        k.integer(t.namesRow[size_t(c)]);
        k.integer(t.colAlign[size_t(c)]);
        k.integer(qint64(t.colKind[size_t(c)]));
        k.text(t.colFormat[size_t(c)]);
    }
    // Each cell's text and the number of its looks among those met so far, the looks last.
    std::vector<CellLooks> looks;
    std::vector<int> lastOfColumn(size_t(t.cols) + 1, -1);
    for (int r = 1; r <= t.rows; ++r) {
        for (int c = 1; c <= t.cols; ++c) {
            const Cell &cell = t.at(r, c);
            const CellLooks l{cell.fontName, cell.fontSize, cell.fore,   cell.back,      cell.colSpan, cell.rowSpan,
                              cell.align,    cell.bold,     cell.italic, cell.underline, cell.checked};
            int &index = lastOfColumn[size_t(c)];
            if (index < 0 || !(looks[size_t(index)] == l)) {
                index = -1;
                for (size_t i = 0; i < looks.size() && index < 0; ++i)
                    if (looks[i] == l) index = int(i);
                if (index < 0) {
                    looks.push_back(l);
                    index = int(looks.size() - 1);
                }
            }
            k.integer(index);
            k.text(cell.text);
        }
    }
    for (const CellLooks &l : looks) {
        k.text(l.fontName);
        k.number(l.fontSize);
        for (const qint64 v : {l.fore, l.back, qint64(l.colSpan), qint64(l.rowSpan), qint64(l.align), qint64(l.bold),
                               qint64(l.italic), qint64(l.underline), qint64(l.checked)})
            k.integer(v);
    }
    return std::move(k.bytes);
}

bool QePrintEngine::Impl::takeKeptLayout(QePrintEngine *q, const QeFlexGrid *grid, const std::string &key)
{
    auto found = keptLayouts().find(grid);
    if (found == keptLayouts().end()) return false;
    std::deque<KeptLayout> &layouts = found->second;
    auto kept = std::find_if(layouts.begin(), layouts.end(), [&](const KeptLayout &l) { return l.key == key; });
    if (kept == layouts.end()) return false;

    const size_t startPage = pages.size();
    const size_t startOps = pages.back().ops.size();
    const double startY = curY;
    const SetUp setUp = setUpOf(*q);
    const int tableId = ++tableSerial;
    std::vector<int> fontOf(kept->fonts.size(), -1);
    auto put = [&](const std::vector<PageOp> &part) {
        std::vector<PageOp> &ops = pages.back().ops;
        ops.reserve(ops.size() + part.size());
        for (PageOp op : part) {
            if (op.font >= 0) {
                int &f = fontOf[size_t(op.font)];
                if (f < 0) f = fontIndex(kept->fonts[size_t(op.font)]);
                op.font = f;
            }
            op.table = tableId;
            ops.push_back(std::move(op));
        }
    };
    auto markBand = [&](size_t part) {
        if (kept->bands[part].second > 0) pageBands.back() = kept->bands[part];
    };
    put(kept->parts.front());
    markBand(0);
    for (size_t i = 1; i < kept->parts.size(); ++i) {
        q->NewPage();
        if (!(setUpOf(*q) == setUp)) {
            // A page event changed the set-up: the table is laid out as it stands now.
            pages.resize(startPage);
            eventOps.resize(startPage);
            pageBands.resize(startPage);
            pages.back().ops.resize(startOps);
            --tableSerial;
            curY = startY;
            curX = ml;
            return false;
        }
        put(kept->parts[i]);
        markBand(i);
    }
    curY = kept->endY;
    curX = ml;
    if (layoutProblem.isEmpty()) layoutProblem = kept->problem;
    ++work.gridsReused;
    if (kept != layouts.begin()) std::rotate(layouts.begin(), kept, kept + 1);
    table.reset();
    q->documentChanged();
    return true;
}

void QePrintEngine::Impl::layOutAndKeep(QePrintEngine *q, const QeFlexGrid *grid, const std::string &key)
{
    const size_t startPage = pages.size();
    const size_t startOps = pages.back().ops.size();
    const SetUp setUp = setUpOf(*q);
    q->EndTable();
    // A layout is kept only where the set-up stayed as it was on every page it took.
    if (!(setUpOf(*q) == setUp)) return;
    for (size_t p = startPage; p < pages.size(); ++p)
        if (pages[p].width != setUp.pageW || pages[p].height != setUp.pageH) return;

    KeptLayout kept;
    kept.key = key;
    const std::vector<PageOp> &first = pages[startPage - 1].ops;
    kept.parts.emplace_back(first.begin() + qsizetype(startOps), first.end());
    for (size_t p = startPage; p < pages.size(); ++p)
        kept.parts.emplace_back(pages[p].ops.begin() + qsizetype(eventOps[p]), pages[p].ops.end());
    kept.bands.assign(pageBands.begin() + qsizetype(startPage - 1), pageBands.end());
    kept.fonts = fonts;
    kept.endY = curY;
    kept.problem = tableProblem;

    auto [at, made] = keptLayouts().try_emplace(grid);
    if (made) QObject::connect(grid, &QObject::destroyed, [grid] { keptLayouts().erase(grid); });
    at->second.push_front(std::move(kept));
    while (at->second.size() > KeptPerGrid) at->second.pop_back();
}
