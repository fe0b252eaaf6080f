// Tables of the print engine: building them cell by cell, and measuring them for the page (the
// columns' widths with the word and figure rules, the lines of every cell, the rows' heights).
// Laying a measured table out across pages is QePrintEngine_layout.cpp's.

#include "platform/print/QePrintEngine.h"
#include "platform/print/QePrintEngine_p.h"

#include "platform/VB.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double Eps = 0.01;

QRgb rgbOf(qint64 vbColor) { return vb::ToQColor(quint32(vbColor)).rgba(); }

} // namespace

void QePrintEngine::Impl::Table::resize(int newRows, int newCols)
{
    newRows = std::max(0, newRows);
    newCols = std::max(0, newCols);
    if (newRows == rows && newCols == cols) return;
    std::vector<Cell> next(size_t(newRows) * size_t(newCols));
    for (int r = 1; r <= std::min(rows, newRows); ++r)
        for (int c = 1; c <= std::min(cols, newCols); ++c)
            next[size_t((r - 1) * newCols + (c - 1))] = std::move(at(r, c));
    cells = std::move(next);
    colW.resize(size_t(newCols) + 1, 0);
    colAlign.resize(size_t(newCols) + 1, -1);
    colFormat.resize(size_t(newCols) + 1);
    colKind.resize(size_t(newCols) + 1, ColKind::Undecided);
    namesRow.resize(size_t(newCols) + 1, 0);
    rowH.resize(size_t(newRows) + 1, 0);
    rowMin.resize(size_t(newRows) + 1, 0);
    rule.resize(size_t(newRows) + 1, 0);
    rows = newRows;
    cols = newCols;
}

// ---- building ----------------------------------------------------------------------------------

void QePrintEngine::StartTable()
{
    d->ensureDoc(this);
    if (d->table) EndTable();
    d->table = std::make_unique<Impl::Table>();
    d->table->resize(0, 0);
}

void QePrintEngine::EndTable()
{
    if (!d->table) return;
    std::unique_ptr<Impl::Table> t = std::move(d->table);
    d->layoutTable(this, *t);
    documentChanged();
}

bool QePrintEngine::InTable() const { return bool(d->table); }
int QePrintEngine::TableBorder() const { return d->tableBorder; }
void QePrintEngine::setTableBorder(int code) { d->tableBorder = std::clamp(code, 0, 9); }
quint32 QePrintEngine::TableBorderColor() const { return d->tableBorderColor; }
void QePrintEngine::setTableBorderColor(quint32 color) { d->tableBorderColor = color; }
double QePrintEngine::TableBorderWidth() const { return d->tableBorderWidth; }
void QePrintEngine::setTableBorderWidth(double t) { d->tableBorderWidth = std::max(0.0, t); }
int QePrintEngine::TableRows() const { return d->table ? d->table->rows : 0; }
void QePrintEngine::setTableRows(int rows) { if (d->table) d->table->resize(rows, d->table->cols); }
int QePrintEngine::TableCols() const { return d->table ? d->table->cols : 0; }
void QePrintEngine::setTableCols(int cols) { if (d->table) d->table->resize(d->table->rows, cols); }

double QePrintEngine::ColWidth(int col) const
{
    return (d->table && col >= 1 && col <= d->table->cols) ? d->table->colW[size_t(col)] : 0;
}
void QePrintEngine::setColWidth(int col, double twips)
{
    if (d->table && col >= 1 && col <= d->table->cols) d->table->colW[size_t(col)] = std::max(0.0, twips);
}
double QePrintEngine::RowHeight(int row) const
{
    return (d->table && row >= 1 && row <= d->table->rows) ? d->table->rowH[size_t(row)] : 0;
}
void QePrintEngine::setRowHeight(int row, double twips)
{
    if (d->table && row >= 1 && row <= d->table->rows) d->table->rowH[size_t(row)] = std::max(0.0, twips);
}
void QePrintEngine::setRowHeightMin(int row, double twips)
{
    if (d->table && row >= 1 && row <= d->table->rows) d->table->rowMin[size_t(row)] = std::max(0.0, twips);
}
void QePrintEngine::setTableMaxRowHeight(double twips) { if (d->table) d->table->maxRowH = std::max(0.0, twips); }
void QePrintEngine::setTableHeaderRows(int rows) { if (d->table) d->table->headerRows = std::max(0, rows); }
void QePrintEngine::setTableWordWrap(bool on) { if (d->table) d->table->wrap = on; }

QString QePrintEngine::CellText(int row, int col) const
{
    return (d->table && d->table->valid(row, col)) ? d->table->at(row, col).text : QString();
}

#define QE_CELL(row, col)                                    \
    if (!d->table || !d->table->valid(row, col)) return;     \
    Impl::Cell &cell = d->table->at(row, col)

void QePrintEngine::setCellText(int row, int col, const QString &text) { QE_CELL(row, col); cell.text = text; }
void QePrintEngine::setCellAlign(int row, int col, int code) { QE_CELL(row, col); cell.align = qint8(std::clamp(code, 0, 8)); }
void QePrintEngine::setCellFontName(int row, int col, const QString &name) { QE_CELL(row, col); cell.fontName = name; }
void QePrintEngine::setCellFontSize(int row, int col, double points) { QE_CELL(row, col); cell.fontSize = std::max(0.0, points); }
void QePrintEngine::setCellFontBold(int row, int col, bool on) { QE_CELL(row, col); cell.bold = on; }
void QePrintEngine::setCellFontItalic(int row, int col, bool on) { QE_CELL(row, col); cell.italic = on; }
void QePrintEngine::setCellFontUnderline(int row, int col, bool on) { QE_CELL(row, col); cell.underline = on; }
void QePrintEngine::setCellForeColor(int row, int col, quint32 color) { QE_CELL(row, col); cell.fore = color; }
void QePrintEngine::setCellBackColor(int row, int col, qint64 color) { QE_CELL(row, col); cell.back = color < 0 ? -1 : color; }
void QePrintEngine::setCellChecked(int row, int col, int state) { QE_CELL(row, col); cell.checked = qint8(std::clamp(state, 0, 2)); }
void QePrintEngine::setCellColSpan(int row, int col, int span) { QE_CELL(row, col); cell.colSpan = std::max(1, span); }
void QePrintEngine::setCellRowSpan(int row, int col, int span) { QE_CELL(row, col); cell.rowSpan = std::max(1, span); }

#undef QE_CELL

void QePrintEngine::setRowRule(int row, bool on)
{
    if (d->table && row >= 1 && row <= d->table->rows) d->table->rule[size_t(row)] = on;
}
void QePrintEngine::setColAlign(int col, int code)
{
    if (d->table && col >= 1 && col <= d->table->cols) d->table->colAlign[size_t(col)] = qint8(std::clamp(code, 0, 8));
}
void QePrintEngine::setColFormat(int col, const QString &format)
{
    if (d->table && col >= 1 && col <= d->table->cols) d->table->colFormat[size_t(col)] = format;
}

QVariant QePrintEngine::TableCell(int setting, int row, int col) const
{
    if (!d->table) return QVariant();
    const Impl::Table &t = *d->table;
    switch (setting) {
    case tcRows: return t.rows;
    case tcCols: return t.cols;
    case tcColWidth: return ColWidth(col);
    case tcRowHeight: return RowHeight(row);
    case tcHeaderRows: return t.headerRows;
    case tcRowRule: return (row >= 1 && row <= t.rows) ? QVariant(bool(t.rule[size_t(row)])) : QVariant();
    case tcColAlign: return (col >= 1 && col <= t.cols) ? QVariant(int(t.colAlign[size_t(col)])) : QVariant();
    case tcColFormat: return (col >= 1 && col <= t.cols) ? QVariant(t.colFormat[size_t(col)]) : QVariant();
    default: break;
    }
    if (!t.valid(row, col)) return QVariant();
    const Impl::Cell &c = t.at(row, col);
    switch (setting) {
    case tcText: return c.text;
    case tcAlign: return int(c.align);
    case tcFontName: return c.fontName;
    case tcFontSize: return c.fontSize;
    case tcFontBold: return int(c.bold);
    case tcFontItalic: return int(c.italic);
    case tcFontUnderline: return int(c.underline);
    case tcForeColor: return c.fore;
    case tcBackColor: return c.back;
    case tcColSpan: return c.colSpan;
    case tcRowSpan: return c.rowSpan;
    case tcChecked: return int(c.checked);
    default: return QVariant();
    }
}

void QePrintEngine::setTableCell(int setting, int row, int col, const QVariant &value)
{
    switch (setting) {
    case tcRows: setTableRows(value.toInt()); break;
    case tcCols: setTableCols(value.toInt()); break;
    case tcText: setCellText(row, col, vb::CStr(value)); break;
    case tcAlign: setCellAlign(row, col, value.toInt()); break;
    case tcColWidth: setColWidth(col, value.toDouble()); break;
    case tcRowHeight: setRowHeight(row, value.toDouble()); break;
    case tcRowHeightMin: setRowHeightMin(row, value.toDouble()); break;
    case tcFontName: setCellFontName(row, col, value.toString()); break;
    case tcFontSize: setCellFontSize(row, col, value.toDouble()); break;
    case tcFontBold: setCellFontBold(row, col, value.toBool()); break;
    case tcFontItalic: setCellFontItalic(row, col, value.toBool()); break;
    case tcFontUnderline: setCellFontUnderline(row, col, value.toBool()); break;
    case tcForeColor: setCellForeColor(row, col, quint32(value.toLongLong())); break;
    case tcBackColor: setCellBackColor(row, col, value.toLongLong()); break;
    case tcColSpan: setCellColSpan(row, col, value.toInt()); break;
    case tcRowSpan: setCellRowSpan(row, col, value.toInt()); break;
    case tcRowRule: setRowRule(row, value.toBool()); break;
    case tcColAlign: setColAlign(col, value.toInt()); break;
    case tcColFormat: setColFormat(col, value.toString()); break;
    case tcChecked: setCellChecked(row, col, value.toInt()); break;
    case tcHeaderRows: setTableHeaderRows(value.toInt()); break;
    default: break;
    }
}

// ---- measuring ---------------------------------------------------------------------------------

double QePrintEngine::Impl::tightPads(const Anchor &a)
{
    return a.align % 3 == 1 ? 2 * MinPadX : PadX + MinPadX;
}

QePrintEngine::Impl::Shrink QePrintEngine::Impl::shrinkOf(const Table &t, const Anchor &a)
{
    if (a.r > t.headerRows) return t.shrink;
    // A grid's caption word wider than its column breaks between its letters like the body's
    // words, in the size of the body's or larger.
    return t.grid ? Shrink::Figures : Shrink::Words;
}

void QePrintEngine::Impl::keepFiguresReadable(const Table &t, const std::vector<Anchor> &anchors,
                                              const std::vector<QString> &texts, std::vector<double> &w)
{
    const size_t n = w.size();
    // Each word and figure of a cell with its width at its own size and at the readable size
    // (where it may be printed smaller).
    struct Sized { double wide, atReadable; };
    auto sizesOf = [&](size_t i, bool figuresOnly, auto &&each) {
        const Anchor &a = anchors[i];
        const int full = twipSize(fonts[size_t(a.font)]);
        const int readable = std::min(full, int(std::lround(ReadableFigureSize * 20)));
        const Shrink shrink = shrinkOf(t, a);
        int smallFont = -1;
        forEachPiece(t, texts[i], [&](const Piece &p) {
            if (figuresOnly && !p.figure) return;
            Sized s{advance(a.font, p.text), 0};
            s.atReadable = s.wide;
            if ((shrink == Shrink::Words || (shrink == Shrink::Figures && p.figure)) && full > readable) {
                if (smallFont < 0) {
                    PrintFont f = fonts[size_t(a.font)];
                    f.size = readable / 20.0;
                    smallFont = fontIndex(f);
                }
                // A piece too wide is fitted by trying sizes down from the share of the room
                // it takes; at this width that share leads to the readable size, not below.
                s.atReadable = std::max(advance(smallFont, p.text), s.wide * readable / full) + Eps;
            }
            each(s);
        });
    };

    // The width the figures of each column need at the readable size, from the cells of that
    // column alone that are too wide for it as they are.
    std::vector<double> want(n, 0);
    for (size_t i = 0; i < anchors.size(); ++i) {
        const Anchor &a = anchors[i];
        const size_t c = size_t(a.c);
        if (a.cs != 1 || a.widest + tightPads(a) <= w[c] + Eps) continue;
        sizesOf(i, true, [&](const Sized &s) { want[c] = std::max(want[c], s.atReadable + tightPads(a)); });
    }
    double lack = 0;
    for (size_t c = 1; c < n; ++c)
        if (want[c] > w[c] + Eps) lack += want[c] - w[c];
    if (lack <= Eps) return;

    // What the other columns hold: the width their widest word or figure needs at its own size
    // with the usual padding, and at the readable size with the padding given way. Cells that
    // span columns hold the columns they span together.
    std::vector<double> own(n, 2 * PadX), least(n, 2 * PadX);
    struct Span { size_t first, last; double own, least; };
    std::vector<Span> spans;
    for (size_t i = 0; i < anchors.size(); ++i) {
        const Anchor &a = anchors[i];
        if (texts[i].isEmpty()) continue;
        // No piece is wider than the cell's widest line: a cell no wider than what its column
        // already holds changes nothing.
        if (a.cs == 1 && a.widest + 2 * PadX <= std::min(own[size_t(a.c)], least[size_t(a.c)])) continue;
        double cellOwn = 0, cellLeast = 0;
        sizesOf(i, false, [&](const Sized &s) {
            cellOwn = std::max(cellOwn, s.wide + 2 * PadX);
            cellLeast = std::max(cellLeast, s.atReadable + tightPads(a));
        });
        if (a.cs == 1) {
            own[size_t(a.c)] = std::max(own[size_t(a.c)], cellOwn);
            least[size_t(a.c)] = std::max(least[size_t(a.c)], cellLeast);
        } else {
            spans.push_back({size_t(a.c), size_t(a.c + a.cs - 1), cellOwn, cellLeast});
        }
    }
    // What each can give: first what its texts leave at their own size (a column of words
    // wraps into more lines), then down to the readable size.
    std::vector<double> spare(n, 0), tighter(n, 0);
    for (size_t c = 1; c < n; ++c) {
        if (want[c] > w[c] + Eps) continue;
        spare[c] = std::max(0.0, w[c] - own[c]);
        tighter[c] = std::max(0.0, std::min(w[c], own[c]) - least[c]);
    }
    auto keepSpans = [&](std::vector<double> &room, bool atOwnSize) {
        for (const Span &sp : spans) {
            double width = 0, given = 0;
            for (size_t c = sp.first; c <= sp.last; ++c) {
                width += w[c];
                given += room[c];
            }
            const double may = std::max(0.0, width - (atOwnSize ? sp.own : sp.least));
            if (given <= may + Eps) continue;
            for (size_t c = sp.first; c <= sp.last; ++c) room[c] *= may / given;
        }
    };
    keepSpans(spare, true);
    keepSpans(tighter, false);
    auto take = [&](const std::vector<double> &room, double amount) {
        double sum = 0;
        for (size_t c = 1; c < n; ++c) sum += room[c];
        if (sum <= Eps || amount <= Eps) return 0.0;
        const double taken = std::min(amount, sum);
        for (size_t c = 1; c < n; ++c) w[c] -= room[c] * taken / sum;
        return taken;
    };
    double got = take(spare, lack);
    got += take(tighter, lack - got);
    // The figures' columns grow by what was given, each by its share of what they lack.
    for (size_t c = 1; c < n; ++c)
        if (want[c] > w[c] + Eps) w[c] += (want[c] - w[c]) * got / lack;
}

std::vector<double> QePrintEngine::Impl::columnWidths(QePrintEngine *q, const Table &t) const
{
    // Columns wider together than the printable width are scaled down to it, so that no table
    // runs past the paper; columns that fit keep their widths.
    const int cols = t.cols;
    const double printable = std::max(0.0, q->PageWidth() - ml - mr);
    double setSum = 0;
    int unset = 0;
    for (int c = 1; c <= cols; ++c) {
        if (t.colW[size_t(c)] > 0) setSum += t.colW[size_t(c)];
        else ++unset;
    }
    double dflt = 1440;
    if (unset > 0 && (printable - setSum) / unset >= 720) dflt = (printable - setSum) / unset;
    std::vector<double> w(size_t(cols) + 1, 0);
    double total = 0;
    for (int c = 1; c <= cols; ++c) {
        w[size_t(c)] = t.colW[size_t(c)] > 0 ? t.colW[size_t(c)] : dflt;
        total += w[size_t(c)];
    }
    const double scale = (!t.grid && printable > 0 && total > printable + Eps) ? printable / total : 1.0;
    for (int c = 1; c <= cols; ++c) w[size_t(c)] *= scale;
    return w;
}

void QePrintEngine::Impl::findAnchors(const Table &t, Measured &m, std::vector<QString> &texts)
{
    const int rows = t.rows;
    const int cols = t.cols;
    const int baseFont = fontIndex(font);
    const QRgb baseColor = rgbOf(textColor);
    std::vector<Anchor> &anchors = m.anchors;
    anchors.reserve(size_t(rows) * size_t(cols));
    texts.reserve(size_t(rows) * size_t(cols));
    m.firstAnchor.assign(size_t(rows) + 2, 0);
    std::vector<char> covered(size_t(rows) * size_t(cols), 0);
    auto isCovered = [&](int r, int c) -> char & { return covered[size_t((r - 1) * cols + (c - 1))]; };
    // The last font a cell asked for: the cells of a column mostly share one.
    PrintFont lastFont = font;
    int lastIndex = baseFont;
    for (int r = 1; r <= rows; ++r) {
        tableStep(1, r, rows);
        m.firstAnchor[size_t(r)] = int(anchors.size());
        for (int c = 1; c <= cols; ++c) {
            if (isCovered(r, c)) continue;
            const Cell &cell = t.at(r, c);
            Anchor a;
            a.r = r;
            a.c = c;
            a.cs = std::clamp(cell.colSpan, 1, cols - c + 1);
            a.rs = std::clamp(cell.rowSpan, 1, rows - r + 1);
            for (int rr = r; rr < r + a.rs; ++rr)
                for (int cc = c; cc < c + a.cs; ++cc)
                    if (rr != r || cc != c) isCovered(rr, cc) = 1;
            PrintFont fs = font;
            if (!cell.fontName.isEmpty()) fs.name = cell.fontName;
            if (cell.fontSize > 0) fs.size = cell.fontSize;
            if (cell.bold >= 0) fs.bold = cell.bold;
            if (cell.italic >= 0) fs.italic = cell.italic;
            if (cell.underline >= 0) fs.underline = cell.underline;
            if (!(fs == lastFont)) {
                lastIndex = (fs == font) ? baseFont : fontIndex(fs);
                lastFont = fs;
            }
            a.font = lastIndex;
            a.align = cell.align >= 0 ? int(cell.align) : (t.colAlign[size_t(c)] >= 0 ? int(t.colAlign[size_t(c)]) : int(alLeftTop));
            a.fore = cell.fore >= 0 ? rgbOf(cell.fore) : baseColor;
            a.back = cell.back;
            a.checked = cell.checked;
            a.padLeft = PadX;
            a.padRight = PadX;
            a.textH = 0;
            QString text = cell.text;
            if (!text.isEmpty() && !t.colFormat[size_t(c)].isEmpty())
                text = vb::FormatVariant(text, t.colFormat[size_t(c)]);
            if (!text.isEmpty())
                forEachParagraph(text, [&](QStringView para) { a.widest = std::max(a.widest, advance(a.font, para)); });
            texts.push_back(std::move(text));
            anchors.push_back(std::move(a));
        }
    }
    m.firstAnchor[size_t(rows) + 1] = int(anchors.size());
}

void QePrintEngine::Impl::breakCells(const Table &t, Measured &m, const std::vector<QString> &texts)
{
    const std::vector<double> &x = m.x;
    for (size_t i = 0; i < m.anchors.size(); ++i) {
        Anchor &a = m.anchors[i];
        if (i == 0 || a.r != m.anchors[i - 1].r) tableStep(2, a.r, t.rows);
        const QString &text = texts[i];
        const double cellW = x[size_t(a.c + a.cs)] - x[size_t(a.c)];
        if (!text.isEmpty()) {
            // A text that needs more room than the padding leaves takes the padding on the
            // side it is not aligned to, so a column's aligned edge stays in line; a grid's cell
            // keeps its padding. A grid's text read as one keeps its lines.
            if (a.widest > cellW - 2 * PadX) {
                const int h = a.align % 3;
                if (h != 0 && !t.grid) a.padLeft = MinPadX;
                if (h != 2 && !t.grid) a.padRight = MinPadX;
                a.lines = cellLines(text, a.font, cellW - a.padLeft - a.padRight, t.wrap && !a.whole, shrinkOf(t, a));
            } else {
                for (const QString &para : paragraphs(text)) a.lines.push_back({para, a.font});
            }
        }
        const double lh = textLineHeight(a.font, text);
        a.lineH = lh;
        a.textH = lh * double(a.lines.size());
        if (a.checked) a.textH = std::max(a.textH, lh);
    }
}

void QePrintEngine::Impl::rowHeights(const Table &t, Measured &m)
{
    // As set, or as high as their texts; a row of a set height still grows to show all of a
    // text that needs more (a caption wrapped on a narrow page), and only a largest row height
    // cuts texts.
    const int rows = t.rows;
    const std::vector<Anchor> &anchors = m.anchors;
    const double emptyH = lineHeight(fontIndex(font)) + 2 * PadY;
    std::vector<double> &h = m.h;
    h.assign(size_t(rows) + 1, 0);
    for (int r = 1; r <= rows; ++r) {
        double need = 0;
        bool any = false;
        for (int i = m.firstAnchor[size_t(r)]; i < m.firstAnchor[size_t(r) + 1]; ++i) {
            const Anchor &a = anchors[size_t(i)];
            if (a.rs != 1 || a.textH <= 0) continue;
            need = std::max(need, a.textH + 2 * PadY);
            any = true;
        }
        if (t.rowH[size_t(r)] > 0) h[size_t(r)] = std::max(t.rowH[size_t(r)], need);
        else h[size_t(r)] = std::max(any ? need : emptyH, t.rowMin[size_t(r)]);
        if (t.maxRowH > 0) h[size_t(r)] = std::min(h[size_t(r)], t.maxRowH);
    }
    // A text spanning rows makes the last automatic row of its span (the last row when all are
    // set) taller when it needs room.
    for (const Anchor &a : anchors) {
        if (a.rs == 1 || a.textH <= 0) continue;
        double have = 0;
        int grow = a.r + a.rs - 1;
        for (int r = a.r; r < a.r + a.rs; ++r) have += h[size_t(r)];
        for (int r = a.r + a.rs - 1; r >= a.r; --r)
            if (t.rowH[size_t(r)] <= 0) { grow = r; break; }
        const double need = a.textH + 2 * PadY;
        if (need > have + Eps) {
            double grown = h[size_t(grow)] + need - have;
            if (t.maxRowH > 0) grown = std::min(grown, t.maxRowH);
            h[size_t(grow)] = std::max(h[size_t(grow)], grown);
        }
    }
}

QePrintEngine::Impl::Measured QePrintEngine::Impl::measureTable(QePrintEngine *q, const Table &t)
{
    Measured m;
    if (t.rows <= 0 || t.cols <= 0) return m;
    ++work.tablesMeasured;
    // Column edges: the widths set, scaled to the printable width where they are wider
    // together, a column too narrow for its figures at a readable size taking the room from the
    // others; a grid's shared out by what its texts need whole.
    std::vector<double> w = columnWidths(q, t);
    std::vector<QString> texts;     // per anchor, as it is printed
    findAnchors(t, m, texts);
    if (t.grid) {
        const PageRoom room{q->PageWidth() - ml - mr, pageBottom() - curY, pageBottom() - mt};
        shareWidth(q, t, m.anchors, texts, room, w, m);
        if (!m.problem.isEmpty()) return m;
    } else {
        keepFiguresReadable(t, m.anchors, texts, w);
    }
    tableStep(1, t.rows, t.rows);
    m.x.assign(size_t(t.cols) + 2, ml);
    for (int c = 1; c <= t.cols; ++c) m.x[size_t(c) + 1] = m.x[size_t(c)] + w[size_t(c)];
    breakCells(t, m, texts);
    rowHeights(t, m);
    return m;
}

std::vector<double> QePrintEngine::TableRowHeights()
{
    if (!d->table) return {};
    return d->measureTable(this, *d->table).h;
}
