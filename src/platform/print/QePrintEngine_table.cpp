// Tables of the print engine: building them cell by cell and laying them out across pages.

#include "platform/print/QePrintEngine.h"
#include "platform/print/QePrintEngine_p.h"

#include "platform/VB.h"

#include <algorithm>
#include <cmath>
#include <functional>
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

// The lines a cell text is made of ("\r\n", "\n" or "\r" between them).
QStringList paragraphs(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text.split(QLatin1Char('\n'));
}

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

// ---- layout ----------------------------------------------------------------------------------

void QePrintEngine::Impl::keepFiguresReadable(const Table &t, const std::vector<Anchor> &anchors,
                                              const std::vector<QString> &texts, std::vector<double> &w)
{
    const size_t n = w.size();
    // The words and figures of a cell as its lines break: at blanks where the cell wraps, else
    // each line whole; with each one's width at its own size and at the readable size (where it
    // may be printed smaller) and the padding a cell keeps round it when the text needs the room.
    struct Piece { double wide, atReadable; };
    auto piecesOf = [&](size_t i, bool figuresOnly, const std::function<void(const Piece &)> &each) {
        const Anchor &a = anchors[i];
        const int full = twipSize(fonts[size_t(a.font)]);
        const int readable = std::min(full, int(std::lround(ReadableFigureSize * 20)));
        const Shrink shrink = a.r <= t.headerRows ? Shrink::Words : t.shrink;
        int smallFont = -1;
        for (const QString &para : paragraphs(texts[i])) {
            const QStringList pieces = t.wrap ? para.split(QLatin1Char(' '), Qt::SkipEmptyParts) : QStringList{para};
            for (const QString &piece : pieces) {
                if (piece.trimmed().isEmpty()) continue;
                const bool figure = isFigure(piece.trimmed());
                if (figuresOnly && !figure) continue;
                Piece p{advance(a.font, piece), 0};
                p.atReadable = p.wide;
                if ((shrink == Shrink::Words || (shrink == Shrink::Figures && figure)) && full > readable) {
                    if (smallFont < 0) {
                        PrintFont f = fonts[size_t(a.font)];
                        f.size = readable / 20.0;
                        smallFont = fontIndex(f);
                    }
                    // A piece too wide is fitted by trying sizes down from the share of the room
                    // it takes; at this width that share leads to the readable size, not below.
                    p.atReadable = std::max(advance(smallFont, piece), p.wide * readable / full) + Eps;
                }
                each(p);
            }
        }
    };
    auto tightPads = [](const Anchor &a) { return a.align % 3 == 1 ? 2 * MinPadX : PadX + MinPadX; };

    // The width the figures of each column need at the readable size, from the cells of that
    // column alone that are too wide for it as they are.
    std::vector<double> want(n, 0);
    for (size_t i = 0; i < anchors.size(); ++i) {
        const Anchor &a = anchors[i];
        const size_t c = size_t(a.c);
        if (a.cs != 1 || a.widest + tightPads(a) <= w[c] + Eps) continue;
        piecesOf(i, true, [&](const Piece &p) { want[c] = std::max(want[c], p.atReadable + tightPads(a)); });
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
        piecesOf(i, false, [&](const Piece &p) {
            cellOwn = std::max(cellOwn, p.wide + 2 * PadX);
            cellLeast = std::max(cellLeast, p.atReadable + tightPads(a));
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

void QePrintEngine::Impl::keepWordsWhole(const Table &t, const std::vector<Anchor> &anchors,
                                         const std::vector<QString> &texts, std::vector<double> &w)
{
    // Every word of a document's cell may be printed smaller: none is cut.
    if (t.shrink == Shrink::Words) return;
    const size_t n = w.size();
    auto tightPads = [](const Anchor &a) { return a.align % 3 == 1 ? 2 * MinPadX : PadX + MinPadX; };
    // The words and figures of a cell as its lines break: at blanks where the table wraps; else
    // each line whole, and only a line of one word is cut (a line of words is printed smaller).
    auto piecesOf = [&](size_t i, const std::function<void(double wide, bool cut)> &each) {
        const Anchor &a = anchors[i];
        const Shrink shrink = a.r <= t.headerRows ? Shrink::Words : t.shrink;
        for (const QString &para : paragraphs(texts[i])) {
            const QStringList pieces = t.wrap ? para.split(QLatin1Char(' '), Qt::SkipEmptyParts) : QStringList{para};
            for (const QString &piece : pieces) {
                const QString word = piece.trimmed();
                if (word.isEmpty()) continue;
                each(advance(a.font, piece), !word.contains(QLatin1Char(' '))
                                                 && (shrink == Shrink::None
                                                     || (shrink == Shrink::Figures && !isFigure(word))));
            }
        }
    };

    // The width each column's widest word to be cut wants, with the padding given way, from the
    // cells too wide for their column alone: the word as it is drawn, and a hair more, so that
    // the room its line is laid out in, the column's edges less its padding, is never short of
    // it by the rounding of those edges (a word given its width exactly lost its last letter to
    // the next line as often as not).
    std::vector<double> want(n, 0);
    auto wants = [&](const Anchor &a, double wide) { return wide + tightPads(a) + Eps; };
    for (size_t i = 0; i < anchors.size(); ++i) {
        const Anchor &a = anchors[i];
        const size_t c = size_t(a.c);
        if (a.cs != 1 || texts[i].isEmpty() || wants(a, a.widest) <= w[c]) continue;
        piecesOf(i, [&](double wide, bool cut) {
            if (cut && wants(a, wide) > w[c]) want[c] = std::max(want[c], wants(a, wide));
        });
    }
    double lack = 0;
    for (size_t c = 1; c < n; ++c)
        if (want[c] > w[c]) lack += want[c] - w[c];
    if (lack <= 0) return;

    // What the other columns can give: down to their widest word or figure with the usual
    // padding. A column a cell spans with others gives nothing.
    std::vector<double> own(n, 2 * PadX);
    std::vector<char> spanned(n, 0);
    for (size_t i = 0; i < anchors.size(); ++i) {
        const Anchor &a = anchors[i];
        if (texts[i].isEmpty()) continue;
        if (a.cs != 1) {
            for (int c = a.c; c < a.c + a.cs; ++c) spanned[size_t(c)] = 1;
            continue;
        }
        const size_t c = size_t(a.c);
        // No piece is wider than the cell's widest line.
        if (want[c] > w[c] || a.widest + 2 * PadX <= own[c]) continue;
        piecesOf(i, [&](double wide, bool) { own[c] = std::max(own[c], wide + 2 * PadX); });
    }
    std::vector<double> spare(n, 0);
    double room = 0;
    for (size_t c = 1; c < n; ++c) {
        if (want[c] > w[c] || spanned[c]) continue;
        spare[c] = std::max(0.0, w[c] - own[c]);
        room += spare[c];
    }
    if (room < lack) return;
    for (size_t c = 1; c < n; ++c) {
        if (want[c] > w[c]) w[c] = want[c];
        else w[c] -= spare[c] * lack / room;
    }
}

QePrintEngine::Impl::Measured QePrintEngine::Impl::measureTable(QePrintEngine *q, const Table &t)
{
    Measured m;
    const int rows = t.rows;
    const int cols = t.cols;
    if (rows <= 0 || cols <= 0) return m;
    const int baseFont = fontIndex(font);
    const QRgb baseColor = rgbOf(textColor);

    // Column edges. Columns wider together than the printable width are scaled down to it, so
    // that no table runs past the paper; columns that fit keep their widths. Then a column too
    // narrow for a word it may not cut, or for its figures at a readable size, takes the room
    // from the others.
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
    const double scale = (printable > 0 && total > printable + Eps) ? printable / total : 1.0;
    for (int c = 1; c <= cols; ++c) w[size_t(c)] *= scale;

    // Cells that stand for themselves (anchors) and the cells their spans cover.
    std::vector<Anchor> &anchors = m.anchors;
    std::vector<QString> texts;     // per anchor, as it is printed
    m.firstAnchor.assign(size_t(rows) + 2, 0);
    std::vector<char> covered(size_t(rows) * size_t(cols), 0);
    auto isCovered = [&](int r, int c) -> char & { return covered[size_t((r - 1) * cols + (c - 1))]; };
    for (int r = 1; r <= rows; ++r) {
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
            a.font = (fs == font) ? baseFont : fontIndex(fs);
            a.align = cell.align >= 0 ? int(cell.align) : (t.colAlign[size_t(c)] >= 0 ? int(t.colAlign[size_t(c)]) : int(alLeftTop));
            a.fore = cell.fore >= 0 ? rgbOf(cell.fore) : baseColor;
            a.back = cell.back;
            a.checked = cell.checked;
            a.padLeft = PadX;
            a.padRight = PadX;
            QString text = cell.text;
            if (!text.isEmpty() && !t.colFormat[size_t(c)].isEmpty())
                text = vb::FormatVariant(text, t.colFormat[size_t(c)]);
            if (!text.isEmpty())
                for (const QString &para : paragraphs(text)) a.widest = std::max(a.widest, advance(a.font, para));
            texts.push_back(std::move(text));
            anchors.push_back(std::move(a));
        }
    }
    m.firstAnchor[size_t(rows) + 1] = int(anchors.size());

    keepWordsWhole(t, anchors, texts, w);
    keepFiguresReadable(t, anchors, texts, w);
    m.x.assign(size_t(cols) + 2, ml);
    for (int c = 1; c <= cols; ++c) m.x[size_t(c) + 1] = m.x[size_t(c)] + w[size_t(c)];
    const std::vector<double> &x = m.x;

    // The lines of every cell at its column's width.
    for (size_t i = 0; i < anchors.size(); ++i) {
        Anchor &a = anchors[i];
        const QString &text = texts[i];
        const double cellW = x[size_t(a.c + a.cs)] - x[size_t(a.c)];
        if (!text.isEmpty()) {
            // A text that needs more room than the padding leaves takes the padding on the
            // side it is not aligned to, so a column's aligned edge stays in line.
            if (a.widest > cellW - 2 * PadX) {
                const int h = a.align % 3;
                if (h != 0) a.padLeft = MinPadX;
                if (h != 2) a.padRight = MinPadX;
                a.lines = cellLines(text, a.font, cellW - a.padLeft - a.padRight, t.wrap,
                                    a.r <= t.headerRows ? Shrink::Words : t.shrink);
            } else {
                for (const QString &para : paragraphs(text)) a.lines.push_back({para, a.font});
            }
        }
        const double lh = lineHeight(a.font);
        a.textH = lh * double(a.lines.size());
        if (a.checked) a.textH = std::max(a.textH, lh);
    }

    // Row heights: as set, or as high as their texts; a row of a set height still grows to show
    // all of a text that needs more (a caption wrapped on a narrow page), and only a largest
    // row height cuts texts.
    const double emptyH = lineHeight(baseFont) + 2 * PadY;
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
    return m;
}

std::vector<double> QePrintEngine::TableRowHeights()
{
    if (!d->table) return {};
    return d->measureTable(this, *d->table).h;
}

void QePrintEngine::Impl::layoutTable(QePrintEngine *q, const Table &t)
{
    const int tableId = ++tableSerial;
    curX = ml;
    if (t.rows <= 0 || t.cols <= 0) return;
    const int rows = t.rows;
    const int cols = t.cols;
    const int border = tableBorder;
    const QRgb lineColor = rgbOf(tableBorderColor);
    const double lineWidth = tableBorderWidth;

    const Measured m = measureTable(q, t);
    const std::vector<double> &x = m.x;
    const std::vector<Anchor> &anchors = m.anchors;
    const std::vector<int> &firstAnchor = m.firstAnchor;
    // Row heights; the rows of a block split across pages grow by the room its cells leave at the
    // foot of each page.
    std::vector<double> h = m.h;
    const double x0 = x[1];
    const double x1 = x[size_t(cols) + 1];

    // Rows joined by row spans stay together on one page.
    std::vector<int> reach(size_t(rows) + 1);
    for (int r = 1; r <= rows; ++r) reach[size_t(r)] = r;
    for (const Anchor &a : anchors) reach[size_t(a.r)] = std::max(reach[size_t(a.r)], a.r + a.rs - 1);
    std::vector<std::pair<int, int>> blocks;
    for (int i = 1; i <= rows;) {
        int end = reach[size_t(i)];
        for (int k = i; k <= end; ++k) end = std::max(end, reach[size_t(k)]);
        blocks.emplace_back(i, end);
        i = end + 1;
    }
    int headerRows = std::clamp(t.headerRows, 0, rows);
    for (const auto &b : blocks)
        if (b.first <= headerRows && b.second > headerRows) headerRows = b.second;
    if (headerRows >= rows) headerRows = 0;     // nothing but header: no repeating
    if (headerRows > 0) {
        // Header rows that leave too little room below them for the body (nearly a page high, or
        // taller) are not repeated: they are printed once, as the table's first rows, split over
        // pages like any other row when they need it, and the body goes on under them.
        double headerH = 0;
        double bodyLine = 0;
        for (int r = 1; r <= headerRows; ++r) headerH += m.h[size_t(r)];
        for (size_t i = size_t(firstAnchor[size_t(headerRows) + 1]); i < anchors.size(); ++i)
            if (!anchors[i].lines.empty() || anchors[i].checked)
                bodyLine = std::max(bodyLine, lineHeight(anchors[i].font));
        if (pageBottom() - mt - headerH < std::max(MinSplitRoom, bodyLine + 2 * PadY) - Eps) headerRows = 0;
    }
    auto blockHeight = [&](const std::pair<int, int> &b) {
        double s = 0;
        for (int r = b.first; r <= b.second; ++r) s += h[size_t(r)];
        return s;
    };

    // A row is placed at y on its page; only its part from `from` to `to` is on the page (all of
    // it unless the row is split across pages).
    struct Placed { int r; double y; bool repeated; double from, to; };
    std::vector<Placed> placed;
    double y = curY;

    // Where the first line of a cell's text stands in its box. In a row split across pages every
    // text starts at the top of its cell: a middle or bottom alignment would carry a short text
    // pages away from the start of its row.
    auto textTop = [&](const Anchor &a, const QRectF &rect, bool split) {
        const QRectF inner = rect.adjusted(a.padLeft, PadY, -a.padRight, -PadY);
        const int v = split ? 0 : a.align / 3;
        if (a.textH <= inner.height()) {
            if (v == 1) return inner.top() + (inner.height() - a.textH) / 2;
            if (v == 2) return inner.bottom() - a.textH;
            return inner.top();
        }
        // Too little room for the padding: the text takes the room there is.
        return rect.top() + std::max(0.0, (rect.height() - std::min(a.textH, rect.height())) / 2);
    };
    auto anchorHeight = [&](const Anchor &a) {
        double ah = 0;
        for (int rr = a.r; rr < a.r + a.rs; ++rr) ah += h[size_t(rr)];
        return ah;
    };
    // The lines of a cell that are printed: all of them, but for those a largest row height cuts.
    auto shownLines = [&](const Anchor &a, double ty, const QRectF &rect) {
        const double lh = lineHeight(a.font);
        size_t n = a.lines.size();
        for (size_t k = 1; k < n; ++k)
            if (ty + double(k) * lh + lh > rect.bottom() + Eps) { n = k; break; }
        return n;
    };

    // Where the lines of the cells of a block split across pages stand, per anchor: from the top
    // of its cell, each line on the page part it is printed on. Empty for the other anchors.
    std::vector<std::vector<double>> splitLines(anchors.size());

    // Draws a row with its top at `top`. Only what starts between clipTop and clipBottom is
    // drawn (a part of a row split across pages, whose lines stand where splitLines puts them);
    // fills are cut to that stretch.
    auto drawRow = [&](int r, double top, bool repeated, double clipTop = -Unbounded,
                       double clipBottom = Unbounded, bool split = false) {
        for (int i = firstAnchor[size_t(r)]; i < firstAnchor[size_t(r) + 1]; ++i) {
            const Anchor &a = anchors[size_t(i)];
            const QRectF rect(x[size_t(a.c)], top, x[size_t(a.c + a.cs)] - x[size_t(a.c)], anchorHeight(a));
            if (a.back >= 0) {
                const double fillTop = std::max(rect.top(), clipTop);
                const double fillBottom = std::min(rect.bottom(), clipBottom);
                if (fillBottom > fillTop + Eps) {
                    PageOp &op = addOp(PageOp::Fill, QRectF(rect.left(), fillTop, rect.width(), fillBottom - fillTop));
                    op.color = rgbOf(a.back);
                    op.table = tableId;
                    op.row = a.r;
                    op.col = a.c;
                    op.repeated = repeated;
                }
            }
            const QRectF inner = rect.adjusted(a.padLeft, PadY, -a.padRight, -PadY);
            const double lh = lineHeight(a.font);
            const double ascent = metrics(a.font).ascent();
            auto drawLine = [&](size_t k, double ly) {
                const CellLine &line = a.lines[k];
                if (line.text.isEmpty()) return;
                // A line printed smaller stands on the same baseline as the cell's own lines.
                const double drop = line.font == a.font ? 0.0 : ascent - metrics(line.font).ascent();
                addTextOp(QRectF(inner.left(), ly + drop, std::max(0.0, inner.width()), lineHeight(line.font)),
                          line.text, line.font, a.fore, a.align % 3);
                PageOp &op = pages.back().ops.back();
                op.table = tableId;
                op.row = a.r;
                op.col = a.c;
                op.repeated = repeated;
            };
            double ty = 0;
            if (split) {
                const std::vector<double> &at = splitLines[size_t(i)];
                ty = at.empty() ? textTop(a, rect, true) : top + at.front();
                auto k = std::lower_bound(at.begin(), at.end(), clipTop - top - Eps);
                for (; k != at.end() && top + *k < clipBottom - Eps; ++k)
                    drawLine(size_t(k - at.begin()), top + *k);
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
                PageOp &box = addOp(PageOp::Box, QRectF(bx, by, s, s));
                box.penWidth = 8;
                box.color = a.fore;
                box.table = tableId;
                box.row = a.r;
                box.col = a.c;
                box.repeated = repeated;
                if (a.checked == 1) {
                    addLineOp(bx + s * 0.2, by + s * 0.55, bx + s * 0.42, by + s * 0.78, 12, a.fore);
                    addLineOp(bx + s * 0.42, by + s * 0.78, bx + s * 0.82, by + s * 0.22, 12, a.fore);
                }
            }
        }
        placed.push_back({r, top, repeated, std::max(top, clipTop), std::min(top + h[size_t(r)], clipBottom)});
    };

    // Lines of a page's part of the table, gathered so that pieces on one line join into one
    // stroke (no seams where the cells of a column meet).
    std::map<qint64, std::pair<double, std::vector<std::pair<double, double>>>> hLines, vLines;
    auto key = [](double v) { return qint64(std::llround(v * 100.0)); };
    auto line = [&](double ax, double ay, double bx, double by) {
        auto &slot = std::abs(ay - by) < Eps ? hLines[key(ay)] : vLines[key(ax)];
        if (slot.second.empty()) slot.first = std::abs(ay - by) < Eps ? ay : ax;
        if (std::abs(ay - by) < Eps) slot.second.emplace_back(std::min(ax, bx), std::max(ax, bx));
        else slot.second.emplace_back(std::min(ay, by), std::max(ay, by));
    };
    auto flushLines = [&]() {
        auto flushOne = [&](auto &lines, bool horizontal) {
            for (auto &[k, slot] : lines) {
                auto &pieces = slot.second;
                std::sort(pieces.begin(), pieces.end());
                const double at = slot.first;
                double from = pieces.front().first;
                double to = pieces.front().second;
                auto out = [&] {
                    if (horizontal) addLineOp(from, at, to, at, lineWidth, lineColor);
                    else addLineOp(at, from, at, to, lineWidth, lineColor);
                    pages.back().ops.back().table = tableId;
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
    };

    auto closeSegment = [&]() {
        if (placed.empty()) return;
        // The stretch of the page the table's part takes; lines of a split row stop at its ends.
        double top = placed.front().from;
        double bottom = placed.back().to;
        for (const Placed &p : placed) {
            top = std::min(top, p.from);
            bottom = std::max(bottom, p.to);
        }
        const bool frameTop = border == tbTop || border == tbTopBottom || border == tbBox ||
                              border == tbBoxRows || border == tbAll || border == tbBoxColumns;
        const bool frameBottom = border == tbBottom || border == tbTopBottom || border == tbBox ||
                                 border == tbBoxRows || border == tbAll || border == tbBoxColumns;
        const bool sides = border == tbBox || border == tbBoxRows || border == tbAll || border == tbBoxColumns;
        const bool rowLines = border == tbBoxRows || border == tbInner || border == tbAll;
        const bool colLines = border == tbInner || border == tbAll || border == tbColumns || border == tbBoxColumns;
        const int lastRow = placed.back().r;
        for (const Placed &p : placed) {
            if (t.rule[size_t(p.r)] && p.y >= top - Eps && p.y < bottom - Eps) line(x0, p.y, x1, p.y);
            if (!rowLines && !colLines) continue;
            for (int i = firstAnchor[size_t(p.r)]; i < firstAnchor[size_t(p.r) + 1]; ++i) {
                const Anchor &a = anchors[size_t(i)];
                const double ah = anchorHeight(a);
                const double right = x[size_t(a.c + a.cs)];
                const double from = std::max(p.y, top);
                const double to = std::min(p.y + ah, bottom);
                if (colLines && a.c + a.cs - 1 < cols && to > from + Eps) line(right, from, right, to);
                if (rowLines && a.r + a.rs - 1 < lastRow && p.y + ah >= top - Eps && p.y + ah <= bottom + Eps)
                    line(x[size_t(a.c)], p.y + ah, right, p.y + ah);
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
    };

    double headerH = 0;
    for (int r = 1; r <= headerRows; ++r) headerH += h[size_t(r)];
    auto newPageWithHeader = [&]() {
        closeSegment();
        q->NewPage();
        y = curY;
        for (int r = 1; r <= headerRows; ++r) {
            drawRow(r, y, true);
            y += h[size_t(r)];
        }
    };

    // A block taller than a page is laid out part by part: the first part takes the room left on
    // the page it starts on, every further part a page below the header rows. Each cell's text
    // starts at the top of its cell and runs on line by line; a line that the part would cut in
    // half goes to the top of the next part instead, so every part ends, in every cell, below a
    // whole line of that cell's own size. The rows grow by what the cells leave at the foot of
    // a part. The plan puts the lines into splitLines and the block's row heights into h.
    const double pageRoom = pageBottom() - mt - headerH;
    struct SplitPlan {
        std::vector<double> top, height;    // per row of the block, from the block's top
        double total = 0;
        bool lineOnFirst = false;           // some line stands whole in the first part
    };
    auto planSplit = [&](const std::pair<int, int> &b, double firstRoom) {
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
                const QRectF rect(x[size_t(a.c)], 0, x[size_t(a.c + a.cs)] - x[size_t(a.c)], anchorHeight(a));
                const double first = textTop(a, rect, true);
                const size_t shown = shownLines(a, first, rect);
                const double lh = lineHeight(a.font);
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
    };

    auto splitBlock = [&](const std::pair<int, int> &b) {
        SplitPlan plan = planSplit(b, pageBottom() - y);
        if (!plan.lineOnFirst && y > mt + headerH + Eps) {
            // Not one line fits below what the page already holds.
            newPageWithHeader();
            plan = planSplit(b, pageBottom() - y);
        }
        for (int r = b.first; r <= b.second; ++r) h[size_t(r)] = plan.height[size_t(r - b.first)];
        double start = 0;
        for (;;) {
            const double end = std::min(plan.total, start + pageBottom() - y);
            for (int r = b.first; r <= b.second; ++r)
                drawRow(r, y - start + plan.top[size_t(r - b.first)], false, y, y + (end - start), true);
            y += end - start;
            if (end >= plan.total - Eps) break;
            start = end;
            newPageWithHeader();
        }
    };
    // A block is split only where a page below the header rows leaves room for it.
    auto splits = [&](const std::pair<int, int> &b) {
        return blockHeight(b) > pageRoom + Eps && pageRoom >= MinSplitRoom;
    };

    // Keep the header with the first rows below it; a first block that is split anyway starts
    // here when a line of it fits below the header.
    const std::pair<int, int> *firstBody = nullptr;
    for (const auto &b : blocks)
        if (b.first > headerRows) { firstBody = &b; break; }
    const double firstChunk = headerH + (firstBody ? blockHeight(*firstBody) : 0);
    if (y + firstChunk > pageBottom() + Eps && y > mt + Eps) {
        bool stay = false;
        if (firstBody && splits(*firstBody)) {
            stay = planSplit(*firstBody, pageBottom() - y - headerH).lineOnFirst;
            for (std::vector<double> &at : splitLines) at.clear();
        }
        if (!stay) {
            q->NewPage();
            y = curY;
        }
    }

    bool bodyOnPage = false;
    for (const auto &b : blocks) {
        const bool headerBlock = b.first <= headerRows;
        const double height = blockHeight(b);
        if (!headerBlock && y + height > pageBottom() + Eps) {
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
    curY = y;
    curX = ml;
}
