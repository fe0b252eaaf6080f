// Laying a measured table out across pages: rows kept together where spans join them, header
// rows repeated on every further page, rows taller than a page split line by line, and the
// table's lines drawn for each page's part of it. Measuring the table (column widths, the
// lines of every cell, row heights) is QePrintEngine_table.cpp's.

#include "platform/print/QePrintEngine.h"
#include "platform/print/QePrintEngine_p.h"

#include "platform/VB.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr double Eps = 0.01;
// Far beyond any page: the stretch of a row drawn whole.
constexpr double Unbounded = 1e300;
// The least room a page must leave for a block to be split over it. Header rows are repeated on
// further pages only where they leave at least this much (and a whole line of the body) below
// them.
constexpr double MinSplitRoom = 720;

QRgb rgbOf(qint64 vbColor) { return vb::ToQColor(quint32(vbColor)).rgba(); }

} // namespace

// One table on its way onto the pages: what was measured, the row heights as the pages make
// them, where the layout stands, and the lines of the page's part of the table not yet drawn.
struct QePrintEngine::Impl::TablePages {
    TablePages(Impl &engine, QePrintEngine *q, const Table &t, int tableId);

    // Whether a page holds the header rows and one line of the body below them.
    bool paperHoldsALine() const;
    // Steps, in the order the layout takes them.
    void findBlocks();
    void chooseHeaderRows();
    void keepHeaderWithBody();
    void placeBlocks();

    // A row (or a block split across pages) on the page.
    double blockHeight(const std::pair<int, int> &b) const;
    double anchorHeight(const Anchor &a) const;
    double textTop(const Anchor &a, const QRectF &rect, bool split) const;
    size_t shownLines(const Anchor &a, double ty, const QRectF &rect) const;
    void drawRow(int r, double top, bool repeated, double clipTop = -Unbounded, double clipBottom = Unbounded,
                 bool split = false);
    void drawCell(size_t i, double top, bool repeated, double clipTop, double clipBottom, bool split);
    void newPageWithHeader();

    // Rows taller than a page.
    struct SplitPlan {
        std::vector<double> top, height;    // per row of the block, from the block's top
        double total = 0;
        bool lineOnFirst = false;           // some line stands whole in the first part
    };
    SplitPlan planSplit(const std::pair<int, int> &b, double firstRoom);
    void splitBlock(const std::pair<int, int> &b);
    bool splits(const std::pair<int, int> &b) const;

    // The table's lines on the page.
    void line(double ax, double ay, double bx, double by);
    void flushLines();
    void closeSegment();
    void drawLines();

    // Columns that continue on further pages: the page of each further band of columns repeats
    // what the page of the first band holds, on a page of its own, laid out alike (each row where
    // it stands on the first band's page).
    void useBand(size_t band);
    void printOtherBands();
    struct Call { int r; double top; bool repeated; double clipTop, clipBottom; bool split; };

    Impl &d;
    QePrintEngine *q;
    const Table &t;
    const int tableId;
    const int rows;
    const int cols;
    const int border;
    const QRgb lineColor;
    const double lineWidth;
    const Measured m;
    // The edges of the columns of the band being printed (all columns where there is one band),
    // which of them it shows, and its last.
    std::vector<double> left, right;
    std::vector<char> shown;
    size_t band = 0;
    int lastCol = 0;
    double leftOf(const Anchor &a) const { return left[size_t(a.c)]; }
    double rightOf(const Anchor &a) const { return right[size_t(a.c + a.cs - 1)]; }
    const std::vector<Anchor> &anchors;
    const std::vector<int> &firstAnchor;
    // Row heights; the rows of a block split across pages grow by the room its cells leave at the
    // foot of each page.
    std::vector<double> h;
    double x0 = 0;
    double x1 = 0;
    // What the first band's page of the table holds, and where its part began.
    std::vector<Call> calls;
    double segTop = 0;

    // Rows joined by row spans, which stay together on one page.
    std::vector<std::pair<int, int>> blocks;
    int headerRows = 0;
    double headerH = 0;
    // The room a page holds below the header rows.
    double pageRoom = 0;

    // A row is placed at y on its page; only its part from `from` to `to` is on the page (all of
    // it unless the row is split across pages).
    struct Placed { int r; double y; bool repeated; double from, to; };
    std::vector<Placed> placed;
    double y;

    // Where the lines of the cells of a block split across pages stand, per anchor: from the top
    // of its cell, each line on the page part it is printed on. Empty for the other anchors.
    std::vector<std::vector<double>> splitLines;

    // Lines of a page's part of the table, gathered so that pieces on one line join into one
    // stroke (no seams where the cells of a column meet).
    std::map<qint64, std::pair<double, std::vector<std::pair<double, double>>>> hLines, vLines;
};

QePrintEngine::Impl::TablePages::TablePages(Impl &engine, QePrintEngine *q, const Table &t, int tableId)
    : d(engine), q(q), t(t), tableId(tableId), rows(t.rows), cols(t.cols), border(engine.tableBorder),
      lineColor(rgbOf(engine.tableBorderColor)), lineWidth(engine.tableBorderWidth), m(engine.measureTable(q, t)),
      anchors(m.anchors), firstAnchor(m.firstAnchor), h(m.h), segTop(engine.curY), y(engine.curY),
      splitLines(m.anchors.size())
{
}

void QePrintEngine::Impl::TablePages::useBand(size_t b)
{
    band = b;
    left.assign(size_t(cols) + 2, m.x[1]);
    right.assign(size_t(cols) + 2, m.x[1]);
    if (m.bands.empty()) {
        for (int c = 1; c <= cols; ++c) {
            left[size_t(c)] = m.x[size_t(c)];
            right[size_t(c)] = m.x[size_t(c) + 1];
        }
        shown.assign(size_t(cols) + 2, 1);
        lastCol = cols;
    } else {
        // The band's columns side by side in its order, the naming columns first.
        shown.assign(size_t(cols) + 2, 0);
        double at = m.x[1];
        for (const int c : m.bands[b]) {
            left[size_t(c)] = at;
            at += m.x[size_t(c) + 1] - m.x[size_t(c)];
            right[size_t(c)] = at;
            shown[size_t(c)] = 1;
        }
        lastCol = m.bands[b].back();
    }
    x0 = m.x[1];
    x1 = right[size_t(lastCol)];
}

void QePrintEngine::Impl::TablePages::printOtherBands()
{
    for (size_t b = 1; b < m.bands.size(); ++b) {
        q->NewPage();
        useBand(b);
        for (const Call &c : calls) drawRow(c.r, c.top, c.repeated, c.clipTop, c.clipBottom, c.split);
        drawLines();
    }
    calls.clear();
    useBand(0);
}

void QePrintEngine::Impl::layoutTable(QePrintEngine *q, const Table &t)
{
    const int tableId = ++tableSerial;
    curX = ml;
    tableProblem.clear();
    if (t.rows <= 0 || t.cols <= 0) return;
    TablePages pages(*this, q, t, tableId);
    if (t.grid && pages.m.problem.isEmpty() && !pages.paperHoldsALine())
        tableProblem = QStringLiteral("The paper %1 is too short for this list: between its margins it holds not even "
                                      "the captions and one line. Choose a taller paper or smaller top and bottom "
                                      "margins.")
                           .arg(paperText(q));
    else
        tableProblem = pages.m.problem;
    if (!tableProblem.isEmpty()) {
        if (layoutProblem.isEmpty()) layoutProblem = tableProblem;
        return;
    }
    pages.useBand(0);
    pages.findBlocks();
    pages.chooseHeaderRows();
    pages.keepHeaderWithBody();
    pages.placeBlocks();
    curY = pages.y;
    curX = ml;
}

bool QePrintEngine::Impl::TablePages::paperHoldsALine() const
{
    double need = 0, line = 0;
    for (int r = 1; r <= std::min(t.headerRows, rows); ++r) need += m.h[size_t(r)];
    for (size_t i = size_t(firstAnchor[size_t(std::min(t.headerRows, rows)) + 1]); i < anchors.size(); ++i)
        line = std::max(line, anchors[i].lineH);
    return need + line + 2 * PadY <= d.pageBottom() - d.mt + Eps;
}

void QePrintEngine::Impl::TablePages::findBlocks()
{
    std::vector<int> reach(size_t(rows) + 1);
    for (int r = 1; r <= rows; ++r) reach[size_t(r)] = r;
    for (const Anchor &a : anchors) reach[size_t(a.r)] = std::max(reach[size_t(a.r)], a.r + a.rs - 1);
    for (int i = 1; i <= rows;) {
        int end = reach[size_t(i)];
        for (int k = i; k <= end; ++k) end = std::max(end, reach[size_t(k)]);
        blocks.emplace_back(i, end);
        i = end + 1;
    }
}

void QePrintEngine::Impl::TablePages::chooseHeaderRows()
{
    headerRows = std::clamp(t.headerRows, 0, rows);
    for (const auto &b : blocks)
        if (b.first <= headerRows && b.second > headerRows) headerRows = b.second;
    if (headerRows >= rows) headerRows = 0;     // nothing but header: no repeating
    if (headerRows > 0) {
        // Header rows that leave too little room below them for the body (nearly a page high, or
        // taller) are not repeated: they are printed once, as the table's first rows, split over
        // pages like any other row when they need it, and the body goes on under them.
        double high = 0;
        double bodyLine = 0;
        for (int r = 1; r <= headerRows; ++r) high += m.h[size_t(r)];
        for (size_t i = size_t(firstAnchor[size_t(headerRows) + 1]); i < anchors.size(); ++i)
            if (!anchors[i].lines.empty() || anchors[i].checked)
                bodyLine = std::max(bodyLine, anchors[i].lineH);
        if (d.pageBottom() - d.mt - high < std::max(MinSplitRoom, bodyLine + 2 * PadY) - Eps) headerRows = 0;
    }
    headerH = 0;
    for (int r = 1; r <= headerRows; ++r) headerH += h[size_t(r)];
    pageRoom = d.pageBottom() - d.mt - headerH;
}

double QePrintEngine::Impl::TablePages::blockHeight(const std::pair<int, int> &b) const
{
    double s = 0;
    for (int r = b.first; r <= b.second; ++r) s += h[size_t(r)];
    return s;
}

double QePrintEngine::Impl::TablePages::anchorHeight(const Anchor &a) const
{
    double ah = 0;
    for (int rr = a.r; rr < a.r + a.rs; ++rr) ah += h[size_t(rr)];
    return ah;
}

// Where the first line of a cell's text stands in its box. In a row split across pages every
// text starts at the top of its cell: a middle or bottom alignment would carry a short text
// pages away from the start of its row.
double QePrintEngine::Impl::TablePages::textTop(const Anchor &a, const QRectF &rect, bool split) const
{
    const QRectF inner = rect.adjusted(a.padLeft, PadY, -a.padRight, -PadY);
    const int v = split ? 0 : a.align / 3;
    if (a.textH <= inner.height()) {
        if (v == 1) return inner.top() + (inner.height() - a.textH) / 2;
        if (v == 2) return inner.bottom() - a.textH;
        return inner.top();
    }
    // Too little room for the padding: the text takes the room there is.
    return rect.top() + std::max(0.0, (rect.height() - std::min(a.textH, rect.height())) / 2);
}

// The lines of a cell that are printed: all of them, but for those a largest row height cuts.
size_t QePrintEngine::Impl::TablePages::shownLines(const Anchor &a, double ty, const QRectF &rect) const
{
    const double lh = a.lineH;
    size_t n = a.lines.size();
    for (size_t k = 1; k < n; ++k)
        if (ty + double(k) * lh + lh > rect.bottom() + Eps) { n = k; break; }
    return n;
}

// Draws a row with its top at `top`. Only what starts between clipTop and clipBottom is drawn (a
// part of a row split across pages, whose lines stand where splitLines puts them); fills are cut
// to that stretch.
void QePrintEngine::Impl::TablePages::drawRow(int r, double top, bool repeated, double clipTop, double clipBottom,
                                              bool split)
{
    if (band == 0 && m.bands.size() > 1) calls.push_back({r, top, repeated, clipTop, clipBottom, split});
    if (m.bands.size() > 1) d.markBand(int(band) + 1, int(m.bands.size()));
    for (int i = firstAnchor[size_t(r)]; i < firstAnchor[size_t(r) + 1]; ++i)
        if (shown[size_t(anchors[size_t(i)].c)]) drawCell(size_t(i), top, repeated, clipTop, clipBottom, split);
    placed.push_back({r, top, repeated, std::max(top, clipTop), std::min(top + h[size_t(r)], clipBottom)});
}

void QePrintEngine::Impl::TablePages::drawCell(size_t i, double top, bool repeated, double clipTop, double clipBottom,
                                               bool split)
{
    const Anchor &a = anchors[i];
    const QRectF rect(leftOf(a), top, rightOf(a) - leftOf(a), anchorHeight(a));
    // The columns that name a row are printed again on the page of every further band.
    const bool again = repeated || (band > 0 && size_t(a.c) < m.leads.size() && m.leads[size_t(a.c)]);
    auto mark = [&](PageOp &op) {
        op.table = tableId;
        op.row = a.r;
        op.col = a.c;
        op.repeated = again;
    };
    if (a.back >= 0) {
        const double fillTop = std::max(rect.top(), clipTop);
        const double fillBottom = std::min(rect.bottom(), clipBottom);
        if (fillBottom > fillTop + Eps) {
            PageOp &op = d.addOp(PageOp::Fill, QRectF(rect.left(), fillTop, rect.width(), fillBottom - fillTop));
            op.color = rgbOf(a.back);
            mark(op);
        }
    }
    const QRectF inner = rect.adjusted(a.padLeft, PadY, -a.padRight, -PadY);
    const double lh = a.lineH;
    const double ascent = d.metrics(a.font).ascent();
    auto drawLine = [&](size_t k, double ly) {
        const CellLine &line = a.lines[k];
        if (line.text.isEmpty()) return;
        // A line printed smaller stands on the same baseline as the cell's own lines.
        const double drop = line.font == a.font ? 0.0 : ascent - d.metrics(line.font).ascent();
        const double height = line.font == a.font ? lh : d.lineHeight(line.font);
        d.addTextOp(QRectF(inner.left(), ly + drop, std::max(0.0, inner.width()), height), line.text,
                    line.font, a.fore, a.align % 3);
        mark(d.pages.back().ops.back());
    };
    double ty = 0;
    if (split) {
        const std::vector<double> &at = splitLines[i];
        ty = at.empty() ? textTop(a, rect, true) : top + at.front();
        auto k = std::lower_bound(at.begin(), at.end(), clipTop - top - Eps);
        for (; k != at.end() && top + *k < clipBottom - Eps; ++k) drawLine(size_t(k - at.begin()), top + *k);
    } else {
        ty = textTop(a, rect, false);
        const size_t shown = shownLines(a, ty, rect);
        for (size_t k = 0; k < shown; ++k) drawLine(k, ty + double(k) * lh);
    }
    if (a.checked && ty >= clipTop - Eps && ty < clipBottom - Eps) {
        const double s = std::min(lh * 0.75, 200.0);
        double bx = inner.left();
        if (a.align % 3 == 1) bx = inner.left() + (inner.width() - s) / 2;
        else if (a.align % 3 == 2) bx = inner.right() - s;
        const double by = ty + (lh - s) / 2;
        PageOp &box = d.addOp(PageOp::Box, QRectF(bx, by, s, s));
        box.penWidth = 8;
        box.color = a.fore;
        mark(box);
        if (a.checked == 1) {
            d.addLineOp(bx + s * 0.2, by + s * 0.55, bx + s * 0.42, by + s * 0.78, 12, a.fore);
            d.addLineOp(bx + s * 0.42, by + s * 0.78, bx + s * 0.82, by + s * 0.22, 12, a.fore);
        }
    }
}

void QePrintEngine::Impl::TablePages::line(double ax, double ay, double bx, double by)
{
    auto key = [](double v) { return qint64(std::llround(v * 100.0)); };
    auto &slot = std::abs(ay - by) < Eps ? hLines[key(ay)] : vLines[key(ax)];
    if (slot.second.empty()) slot.first = std::abs(ay - by) < Eps ? ay : ax;
    if (std::abs(ay - by) < Eps) slot.second.emplace_back(std::min(ax, bx), std::max(ax, bx));
    else slot.second.emplace_back(std::min(ay, by), std::max(ay, by));
}

void QePrintEngine::Impl::TablePages::flushLines()
{
    auto flushOne = [&](auto &lines, bool horizontal) {
        for (auto &[k, slot] : lines) {
            auto &pieces = slot.second;
            std::sort(pieces.begin(), pieces.end());
            const double at = slot.first;
            double from = pieces.front().first;
            double to = pieces.front().second;
            auto out = [&] {
                if (horizontal) d.addLineOp(from, at, to, at, lineWidth, lineColor);
                else d.addLineOp(at, from, at, to, lineWidth, lineColor);
                d.pages.back().ops.back().table = tableId;
            };
            for (size_t i = 1; i < pieces.size(); ++i) {
                if (pieces[i].first <= to + Eps) {
                    to = std::max(to, pieces[i].second);
                } else {
                    out();
                    from = pieces[i].first;
                    to = pieces[i].second;
                }
            }
            out();
        }
        lines.clear();
    };
    flushOne(hLines, true);
    flushOne(vLines, false);
}

void QePrintEngine::Impl::TablePages::closeSegment()
{
    if (placed.empty()) return;
    drawLines();
    if (m.bands.size() > 1) printOtherBands();
}

void QePrintEngine::Impl::TablePages::drawLines()
{
    if (placed.empty()) return;
    // The stretch of the page the table's part takes; lines of a split row stop at its ends.
    double top = placed.front().from;
    double bottom = placed.back().to;
    for (const Placed &p : placed) {
        top = std::min(top, p.from);
        bottom = std::max(bottom, p.to);
    }
    const bool frameTop = border == tbTop || border == tbTopBottom || border == tbBox || border == tbBoxRows ||
                          border == tbAll || border == tbBoxColumns;
    const bool frameBottom = border == tbBottom || border == tbTopBottom || border == tbBox || border == tbBoxRows ||
                             border == tbAll || border == tbBoxColumns;
    const bool sides = border == tbBox || border == tbBoxRows || border == tbAll || border == tbBoxColumns;
    const bool rowLines = border == tbBoxRows || border == tbInner || border == tbAll;
    const bool colLines = border == tbInner || border == tbAll || border == tbColumns || border == tbBoxColumns;
    const int lastRow = placed.back().r;
    for (const Placed &p : placed) {
        if (t.rule[size_t(p.r)] && p.y >= top - Eps && p.y < bottom - Eps) line(x0, p.y, x1, p.y);
        if (!rowLines && !colLines) continue;
        for (int i = firstAnchor[size_t(p.r)]; i < firstAnchor[size_t(p.r) + 1]; ++i) {
            const Anchor &a = anchors[size_t(i)];
            if (!shown[size_t(a.c)]) continue;
            const double ah = anchorHeight(a);
            const double right = rightOf(a);
            const double from = std::max(p.y, top);
            const double to = std::min(p.y + ah, bottom);
            if (colLines && a.c + a.cs - 1 != lastCol && to > from + Eps) line(right, from, right, to);
            if (rowLines && a.r + a.rs - 1 < lastRow && p.y + ah >= top - Eps && p.y + ah <= bottom + Eps)
                line(leftOf(a), p.y + ah, right, p.y + ah);
        }
    }
    if (frameTop) line(x0, top, x1, top);
    if (frameBottom) line(x0, bottom, x1, bottom);
    if (sides) {
        line(x0, top, x0, bottom);
        line(x1, top, x1, bottom);
    }
    flushLines();
    placed.clear();
}

void QePrintEngine::Impl::TablePages::newPageWithHeader()
{
    closeSegment();
    q->NewPage();
    y = d.curY;
    segTop = y;
    for (int r = 1; r <= headerRows; ++r) {
        drawRow(r, y, true);
        y += h[size_t(r)];
    }
}

// A block taller than a page is laid out part by part: the first part takes the room left on
// the page it starts on, every further part a page below the header rows. Each cell's text
// starts at the top of its cell and runs on line by line; a line that the part would cut in
// half goes to the top of the next part instead, so every part ends, in every cell, below a
// whole line of that cell's own size. The rows grow by what the cells leave at the foot of
// a part. The plan puts the lines into splitLines and the block's row heights into h.
QePrintEngine::Impl::TablePages::SplitPlan QePrintEngine::Impl::TablePages::planSplit(const std::pair<int, int> &b,
                                                                                        double firstRoom)
{
    // The end of the part that holds `pos`, as seen from the block's top.
    auto partEnd = [&](double pos) {
        if (pos < firstRoom - Eps) return firstRoom;
        return firstRoom + (std::floor((pos - firstRoom + Eps) / pageRoom) + 1) * pageRoom;
    };
    SplitPlan plan;
    double textEnd = 0;                 // the end of the block's lowest line
    const size_t n = size_t(b.second - b.first + 1);
    plan.top.assign(n, 0);
    plan.height.assign(n, 0);
    std::vector<double> reach(n, 0);    // the lowest end a cell asks of its last row
    for (int r = b.first; r <= b.second; ++r) {
        const size_t j = size_t(r - b.first);
        const double rowTop = j == 0 ? 0 : plan.top[j - 1] + plan.height[j - 1];
        plan.top[j] = rowTop;
        for (int i = firstAnchor[size_t(r)]; i < firstAnchor[size_t(r) + 1]; ++i) {
            const Anchor &a = anchors[size_t(i)];
            std::vector<double> &at = splitLines[size_t(i)];
            at.clear();
            const QRectF rect(leftOf(a), 0, rightOf(a) - leftOf(a), anchorHeight(a));
            const double first = textTop(a, rect, true);
            const size_t shown = shownLines(a, first, rect);
            const double lh = a.lineH;
            double pos = rowTop + first;
            for (size_t k = 0; k < shown; ++k) {
                const double end = partEnd(pos);
                // A line taller than a page stays where it is: no part would hold it.
                if (pos + lh > end + Eps && lh <= pageRoom + Eps) pos = end;
                if (pos + lh <= firstRoom + Eps) plan.lineOnFirst = true;
                at.push_back(pos - rowTop);
                pos += lh;
            }
            if (a.checked) textEnd = std::max(textEnd, rowTop + (at.empty() ? first : at.front()) + lh);
            if (shown > 0) {
                textEnd = std::max(textEnd, pos);
                const size_t last = std::min(n - 1, j + size_t(a.rs) - 1);
                reach[last] = std::max(reach[last], pos + PadY);
            }
        }
        plan.height[j] = std::max(h[size_t(r)], reach[j] - rowTop);
    }
    plan.total = plan.top.back() + plan.height.back();
    // The block ends on the page its texts end on: the room a set or smallest height asks for
    // beyond them (a grid's row as high as the screen measured its text) would only carry an
    // empty stretch of it onto further pages.
    const double foot = textEnd <= firstRoom + Eps
                            ? firstRoom
                            : firstRoom + std::ceil((textEnd - firstRoom - Eps) / pageRoom) * pageRoom;
    if (textEnd > 0 && plan.total > foot + Eps && foot > plan.top.back() + Eps) {
        plan.height.back() = foot - plan.top.back();
        plan.total = foot;
    }
    return plan;
}

void QePrintEngine::Impl::TablePages::splitBlock(const std::pair<int, int> &b)
{
    SplitPlan plan = planSplit(b, d.pageBottom() - y);
    if (!plan.lineOnFirst && y > d.mt + headerH + Eps) {
        // Not one line fits below what the page already holds.
        newPageWithHeader();
        plan = planSplit(b, d.pageBottom() - y);
    }
    for (int r = b.first; r <= b.second; ++r) h[size_t(r)] = plan.height[size_t(r - b.first)];
    double start = 0;
    for (;;) {
        const double end = std::min(plan.total, start + d.pageBottom() - y);
        for (int r = b.first; r <= b.second; ++r)
            drawRow(r, y - start + plan.top[size_t(r - b.first)], false, y, y + (end - start), true);
        y += end - start;
        if (end >= plan.total - Eps) break;
        start = end;
        newPageWithHeader();
    }
}

// A block is split only where a page below the header rows leaves room for it.
bool QePrintEngine::Impl::TablePages::splits(const std::pair<int, int> &b) const
{
    return blockHeight(b) > pageRoom + Eps && pageRoom >= MinSplitRoom;
}

// Keeps the header with the first rows below it; a first block that is split anyway starts
// here when a line of it fits below the header.
void QePrintEngine::Impl::TablePages::keepHeaderWithBody()
{
    const std::pair<int, int> *firstBody = nullptr;
    for (const auto &b : blocks)
        if (b.first > headerRows) { firstBody = &b; break; }
    const double firstChunk = headerH + (firstBody ? blockHeight(*firstBody) : 0);
    if (y + firstChunk > d.pageBottom() + Eps && y > d.mt + Eps) {
        bool stay = false;
        if (firstBody && splits(*firstBody)) {
            stay = planSplit(*firstBody, d.pageBottom() - y - headerH).lineOnFirst;
            for (std::vector<double> &at : splitLines) at.clear();
        }
        if (!stay) {
            q->NewPage();
            y = d.curY;
            segTop = y;
        }
    }
}

void QePrintEngine::Impl::TablePages::placeBlocks()
{
    bool bodyOnPage = false;
    for (const auto &b : blocks) {
        d.tableStep(3, b.first, rows);
        const bool headerBlock = b.first <= headerRows;
        const double height = blockHeight(b);
        if (!headerBlock && y + height > d.pageBottom() + Eps) {
            // A block that a page of its own holds goes to the next page whole; a taller one is
            // split, starting where it stands.
            if (!splits(b)) {
                if (bodyOnPage) {
                    newPageWithHeader();
                    bodyOnPage = false;
                }
            } else {
                splitBlock(b);
                bodyOnPage = true;
                continue;
            }
        }
        for (int r = b.first; r <= b.second; ++r) {
            drawRow(r, y, false);
            y += h[size_t(r)];
        }
        if (!headerBlock) bodyOnPage = true;
    }
    closeSegment();
}
