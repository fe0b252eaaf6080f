// QeFlexGrid fitted to what it holds: the figure columns' tallies and the widths their figures
// need, a figure cut to its cell, columns sized to their texts (AutoSize) and rows kept fitted
// to their texts.

#include "platform/QeFigureBoxes.h"
#include "platform/QeInk.h"
#include "platform/grid/QeFlexGrid.h"
#include "platform/grid/QeFlexGrid_p.h"
#include "platform/grid/QeWidestText.h"

#include "platform/VB.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <array>
#include <cmath>

using qeflex::CellFormat;
using qeflex::ColInfo;
using qeflex::RowInfo;
using qeflex::internal::parseCellNumber;

// ---- figures -----------------------------------------------------------------------------

namespace {

// The data types of numbers (short, long, single, double, currency, decimal, 64-bit long).
bool isNumberType(int type)
{
    switch (type) {
    case QeFlexGrid::flexDTShort: case QeFlexGrid::flexDTLong: case QeFlexGrid::flexDTSingle:
    case QeFlexGrid::flexDTDouble: case QeFlexGrid::flexDTCurrency: case QeFlexGrid::flexDTDecimal:
    case QeFlexGrid::flexDTLong8:
        return true;
    default:
        return false;
    }
}

// A number format ("#.00", "##,##,###.00", "0.00"): digit places and no letters, which only
// date and text formats have.
bool isNumberFormat(const QString &format)
{
    bool digits = false;
    for (const QChar ch : format) {
        if (ch == QLatin1Char('#') || ch == QLatin1Char('0'))
            digits = true;
        else if (ch.isLetter())
            return false;
    }
    return digits;
}

// The shape of a plain decimal figure as cells keep it ("-1234.5"): its sign, whole digits and
// decimals. Anything else is not plain.
struct FigureShape {
    bool plain = false;
    bool negative = false;
    int whole = 0;
    int decimals = 0;
};

inline FigureShape shapeOf(std::string_view s)
{
    FigureShape f;
    const char *p = s.data(), *const end = p + s.size();
    if (p < end && *p == '-') {
        f.negative = true;
        ++p;
    }
    // The whole digits, then a point and the decimals: one test a character.
    const char *q = p;
    while (q < end && static_cast<unsigned char>(*q - '0') < 10)
        ++q;
    f.whole = int(q - p);
    if (q < end) {
        if (*q != '.')
            return f;
        const char *d = ++q;
        while (q < end && static_cast<unsigned char>(*q - '0') < 10)
            ++q;
        if (q < end)
            return f;
        f.decimals = int(q - d);
    }
    f.plain = f.whole + f.decimals > 0 && f.whole < 100 && f.decimals < 100;
    return f;
}

// The font's widest digit, and the width of a text of figures with every digit drawn as it.
QChar widestDigit(const QFontMetrics &fm)
{
    QChar widest = QLatin1Char('0');
    for (char d = '1'; d <= '9'; ++d)
        if (fm.horizontalAdvance(QLatin1Char(d)) > fm.horizontalAdvance(widest))
            widest = QLatin1Char(d);
    return widest;
}

int widestDigitsWidth(const QFontMetrics &fm, QChar widest, QString text)
{
    for (QChar &ch : text)
        if (ch.isDigit())
            ch = widest;
    return fm.horizontalAdvance(text);
}

constexpr uint32_t OwnLooks = CellFormat::HasBold | CellFormat::HasItalic | CellFormat::HasFontName
                              | CellFormat::HasFontSize | CellFormat::HasFormat;

// A plain figure's shape as a tally key: sign, whole digits, decimals.
uint32_t shapeKey(const FigureShape &f)
{
    return (uint32_t(f.negative) << 16) | (uint32_t(f.whole) << 8) | uint32_t(f.decimals);
}
bool keyNegative(uint32_t key) { return (key >> 16) != 0; }
int keyWhole(uint32_t key) { return int((key >> 8) & 0xFF); }
int keyDecimals(uint32_t key) { return int(key & 0xFF); }

} // namespace

bool QeFlexGrid::ColHoldsFigures(int col) const { return col >= 0 && col < Cols() && m_store.col(col).figures; }

void QeFlexGrid::setColFigureRule(int col, const QeFigure::Rule &rule)
{
    if (col < 0 || col >= Cols())
        return;
    ColInfo &ci = m_store.col(col);
    ci.figLargest = (rule.minimum < Currency() ? QStringLiteral("-") : QString()) + rule.maximum.toFixed(rule.decimals);
    if (!isNumberType(ci.dataType))
        setColDataType(col, flexDTCurrency);
    ci.figStale = true;
    touch(DirtyColumns);
}

void QeFlexGrid::updateFigureKind(int col)
{
    ColInfo &ci = m_store.col(col);
    const bool figures = isNumberType(ci.dataType) || isNumberFormat(ci.format);
    if (figures != ci.figures) {
        ci.figures = figures;
        ci.tally.clear();
        // Cells set before the column was made a figure column are counted once, now.
        if (figures)
            recountFigures(col);
    } else if (!ci.tally.measured.empty()) {
        // The format shapes how the figures show: cells measured one by one are measured again.
        ci.tally.broken = true;
    }
    ci.figStale = true;
    touch(DirtyColumns);
}

QeFlexGrid::FigureCount QeFlexGrid::figureCountOf(int row, int col, bool measure) const
{
    FigureCount out;
    const ColInfo &ci = m_store.col(col);
    if (!ci.figures || row < m_fixedRows)
        return out;
    const RowInfo &ri = m_store.row(row);
    const qeflex::CellText &ct = m_store.cell(row, col);
    if (ri.hidden || ri.folded || ct.isEmpty())
        return out;
    const FigureShape f = shapeOf(ct.view());
    const CellFormat *fmt = m_store.format(row, col);
    const bool ownLooks = ri.subtotal || (fmt && (fmt->has & OwnLooks));
    if (f.plain && !ownLooks) {
        out.kind = FigureCount::Shape;
        out.key = shapeKey(f);
        return out;
    }
    // Measured as it shows. Only a figure sizes the column; a word in it (a caption,
    // "Overflow") does not.
    const QString shown = displayText(row, col);
    if (!parseCellNumber(shown.toUtf8().constData()).ok)
        return out;
    out.kind = FigureCount::Measured;
    if (!measure)
        return out;
    ++m_figureWork.widthsMeasured;
    const QFont font = ownLooks ? look(row, col).font : this->font();
    out.key = uint32_t(std::max(0, QFontMetrics(font).horizontalAdvance(shown)));
    return out;
}

void QeFlexGrid::countFigure(int row, int col, int delta)
{
    ColInfo &ci = m_store.col(col);
    if (!ci.figures)
        return;
    qeflex::FigureTally &t = ci.tally;
    bool changed;
    // Most cells are plain figures of shown data rows without looks of their own (a list as it
    // is filled): counted by their shape at once.
    const RowInfo &ri = m_store.row(row);
    const FigureShape *plain = nullptr;
    FigureShape shape;
    if (row >= m_fixedRows && !ri.hidden && !ri.folded && !ri.subtotal && !ri.formats) {
        const qeflex::CellText &ct = m_store.cell(row, col);
        if (ct.isEmpty())
            return;
        shape = shapeOf(ct.view());
        if (shape.plain)
            plain = &shape;
    }
    if (plain) {
        const uint32_t key = shapeKey(shape);
        changed = delta > 0 ? qeflex::FigureTally::add(t.shapes, key) : t.take(t.shapes, key);
    } else {
        const FigureCount f = figureCountOf(row, col);
        if (f.kind == FigureCount::None)
            return;
        if (f.kind == FigureCount::Shape)
            changed = delta > 0 ? qeflex::FigureTally::add(t.shapes, f.key) : t.take(t.shapes, f.key);
        else
            changed = delta > 0 ? qeflex::FigureTally::add(t.measured, int32_t(f.key)) : t.take(t.measured, int32_t(f.key));
    }
    if (changed) {
        ci.figStale = true;
        touch(DirtyColumns);
    }
}

void QeFlexGrid::countRowFigures(int row, int delta)
{
    if (row < m_fixedRows || row >= Rows())
        return;
    for (int c = 0; c < Cols(); ++c)
        if (m_store.col(c).figures)
            countFigure(row, c, delta);
}

void QeFlexGrid::countFigures(int row1, int col1, int row2, int col2, int delta)
{
    row1 = std::max(row1, m_fixedRows);
    row2 = std::min(row2, Rows() - 1);
    for (int c = std::max(col1, 0); c <= col2 && c < Cols(); ++c) {
        if (!m_store.col(c).figures)
            continue;
        for (int r = row1; r <= row2; ++r)
            countFigure(r, c, delta);
    }
}

namespace {
// Whether a cell holds exactly `text` already (looked at only as far as plain ASCII goes).
bool holdsAlready(std::string_view held, const QString &text)
{
    if (held.size() != std::size_t(text.size()))
        return false;
    const QChar *t = text.constData();
    for (std::size_t i = 0; i < held.size(); ++i)
        if (t[i].unicode() >= 0x80 || char(t[i].unicode()) != held[i])
            return false;
    return true;
}
} // namespace

void QeFlexGrid::putText(int row, int col, const QString &text)
{
    const bool figures = m_store.col(col).figures;
    // A window that works its figures out again puts most of them back as they were: the
    // column's tally stays as it is.
    if (figures && holdsAlready(m_store.cell(row, col).view(), text))
        return;
    if (figures)
        countFigure(row, col, -1);
    m_store.cell(row, col).set(text);
    if (figures)
        countFigure(row, col, +1);
    rowDrawsAnew(row);
}

void QeFlexGrid::forgetFigures(int col1, int col2)
{
    for (int c = std::max(col1, 0); c <= col2 && c < Cols(); ++c) {
        ColInfo &ci = m_store.col(c);
        ci.tally.clear();
        ci.figStale = true;
    }
    touch(DirtyColumns);
}

void QeFlexGrid::recountFigures(int col) const
{
    const ColInfo &ci = m_store.col(col);
    qeflex::FigureTally &t = ci.tally;
    t.clear();
    for (int r = m_fixedRows; r < Rows(); ++r) {
        const FigureCount f = figureCountOf(r, col);
        if (f.kind == FigureCount::Shape)
            qeflex::FigureTally::add(t.shapes, f.key);
        else if (f.kind == FigureCount::Measured)
            qeflex::FigureTally::add(t.measured, int32_t(f.key));
    }
    m_figureWork.rowsWalked += std::max(0, Rows() - m_fixedRows);
    ci.figStale = true;
}

void QeFlexGrid::figuresStale()
{
    // Cells measured one by one were measured in the grid's font.
    for (int c = 0; c < Cols(); ++c) {
        ColInfo &ci = m_store.col(c);
        if (!ci.tally.measured.empty())
            ci.tally.broken = true;
        ci.figStale = true;
    }
    touch(DirtyColumns);
}

int QeFlexGrid::textRoomPx(int cellWidthPx) const
{
    // As the view draws a cell: its width less the grid line, then the style's text margin on
    // either side.
    const int gridLine = showGrid() ? 1 : 0;
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return cellWidthPx - gridLine - 2 * margin;
}

int QeFlexGrid::figureTwips(int col) const
{
    const ColInfo &ci = m_store.col(col);
    if (!ci.figures)
        return 0;
    // Which rows are folded is settled first: a row out of sight counts for nothing.
    if (m_foldsStale)
        const_cast<QeFlexGrid *>(this)->settleFolds();
    if (ci.tally.broken)
        recountFigures(col);
    if (!ci.figStale)
        return ci.figTwips;
    int need = 0;
    const QFontMetrics fm(font());
    const QChar widest = widestDigit(fm);
    const auto &shapes = ci.tally.shapes;
    for (const auto &[key, cells] : shapes) {
        // A shape another one held covers (no more whole digits, decimals or sign) is no wider.
        const bool covered = std::any_of(shapes.begin(), shapes.end(), [k = key](const auto &o) {
            return o.first != k && keyWhole(o.first) >= keyWhole(k) && keyDecimals(o.first) >= keyDecimals(k)
                   && keyNegative(o.first) >= keyNegative(k);
        });
        if (covered)
            continue;
        // The widest figure of the shape: nines (so a format that rounds shows its carry), in
        // the column's format, every digit as wide as the font's widest.
        QString figure = keyNegative(key) ? QStringLiteral("-") : QString();
        figure += QString(std::max(keyWhole(key), 1), QLatin1Char('9'));
        if (keyDecimals(key) > 0)
            figure += QLatin1Char('.') + QString(keyDecimals(key), QLatin1Char('9'));
        ++m_figureWork.widthsMeasured;
        if (ci.format.isEmpty()) {
            need = std::max(need, widestDigitsWidth(fm, widest, figure));
            continue;
        }
        need = std::max(need, widestDigitsWidth(fm, widest, vb::FormatVariant(figure, ci.format)));
        // A format may show a figure below zero otherwise ("(1.00)"): the positive one too.
        if (keyNegative(key))
            need = std::max(need, widestDigitsWidth(fm, widest, vb::FormatVariant(figure.mid(1), ci.format)));
    }
    for (const auto &[px, cells] : ci.tally.measured)
        need = std::max(need, int(px));
    if (!ci.figLargest.isEmpty()) {
        const QString shown = ci.format.isEmpty() ? ci.figLargest : vb::FormatVariant(ci.figLargest, ci.format);
        need = std::max(need, widestDigitsWidth(fm, widest, shown));
    }
    // The text's room in a cell, inverted: what the cell must be for the figure to fit, and a
    // pixel for the text's own rounding.
    ci.figTwips = need > 0 ? vb::PixelsToTwips(need + 1 - textRoomPx(0)) : 0;
    ci.figStale = false;
    return ci.figTwips;
}

QeFlexGrid::FigureFit QeFlexGrid::figureFitted(int row, int col, const QString &shown, const QFont &font, int cellPx) const
{
    FigureFit fit;
    fit.text = shown;
    if (shown.isEmpty() || row < m_fixedRows || !m_store.col(col).figures)
        return fit;
    // cellPx is the cell less its grid line, as the view hands a cell to paint.
    const int room = textRoomPx(cellPx + (showGrid() ? 1 : 0));
    const QFontMetrics fm(font);
    if (fm.horizontalAdvance(shown) <= room || !parseCellNumber(shown.toUtf8().constData()).ok)
        return fit;
    // As a spreadsheet shows a figure its cell is too narrow for: never some of its digits, but
    // as many "#" as fit, across the whole cell when the margins leave room for none.
    fit.text = QeFigureBoxes::HashesFitting(font, room);
    if (fit.text.isEmpty()) {
        fit.text = QeFigureBoxes::HashesFitting(font, cellPx);
        fit.ownRoom = !fit.text.isEmpty();
    }
    fit.cut = true;
    return fit;
}


// ---- sizes -------------------------------------------------------------------------------------

namespace {

// The fonts the texts of a column are drawn in: the grid's own first, then those of cells with a
// font of their own (sums, bold rows), each with its widths and its metrics.
struct ColumnFonts {
    struct Font {
        QFont font;
        QeCharWidths chars;
        QFontMetrics metrics;
        explicit Font(const QFont &f) : font(f), chars(f), metrics(f) {}
    };
    std::vector<std::unique_ptr<Font>> fonts;

    Font &of(const QFont &font)
    {
        for (const auto &f : fonts)
            if (f->font == font)
                return *f;
        fonts.push_back(std::make_unique<Font>(font));
        return *fonts.back();
    }
};

// The width of a text's widest line, laid out.
int widestLine(const QFontMetrics &fm, QStringView text)
{
    return QeCharWidths::widestLine(text, [&fm](QStringView line) { return fm.horizontalAdvance(line.toString()); });
}

// Whether a format shows every figure of one shape (sign, whole digits, decimals) as the same
// characters around its digits: a number format of one section.
bool formatKeepsShapes(const QString &format)
{
    return isNumberFormat(format) && !format.contains(QLatin1Char(';'));
}

} // namespace

// The search of widestTexts over the columns col1..col2: a column is as wide as the widest text
// it draws, each text in the font it is drawn in, a check box beside it: every row counts, however
// many. Texts are weighed (QeCharWidths) and the heaviest laid out while one could be wider
// (QeWidestText). A text the column shows as it keeps it is weighed as kept; a list's text or a
// formatted text once per text kept; a figure (as kept, or as a number format shows it) once per
// shape of figure, by the widest its digits can be there. The rows are walked once for all the
// columns, as they are stored.
class QeFlexGrid::TextWidths {
public:
    TextWidths(const QeFlexGrid &grid, int col1, int col2);
    void walkRows();
    // Each column's widest text in pixels, and whether a font was found to lay a text out wider
    // than it weighed while its column was searched (its texts are to be searched again).
    std::vector<int> widths();
    bool searchAgain(int i) const { return columns[std::size_t(i)].search->needsAgain(); }

private:
    static constexpr uint32_t OwnFont = CellFormat::HasBold | CellFormat::HasItalic | CellFormat::HasFontName | CellFormat::HasFontSize;
    static constexpr int CheckBoxPx = 20;
    // Figures of one shape in a column, all as wide as the shape's widest or narrower.
    struct Shape {
        uint32_t key = 0;
        bool formatted = false;
        int w64 = -1;
        int count = 0;
        std::array<int, 4> first{};             // its first rows
        void add(int r)
        {
            if (count < int(first.size()))
                first[std::size_t(count)] = r;
            ++count;
        }
    };
    struct Column {
        int c = 0;
        bool byShape = false;                   // its figures show through a number format
        bool asKept = false;                    // its body cells show their texts as kept
        std::string_view lastKept;              // the last plain text weighed, and its weight
        int lastW64 = -1;
        int lastShape = -1;                     // the shape the last figure was counted in
        ColumnFonts fonts;
        ColumnFonts::Font *plain = nullptr;
        std::vector<Shape> shapes;
        QHash<QString, int> shownWeights;       // texts kept that show as another, weighed once
        std::unique_ptr<QeWidestText> search;
    };

    int layOutRow(Column &k, int r) const;
    int layOutShape(Column &k, const Shape &s);
    qint64 shapeKeyAt(const Column &k, int r) const;
    void weighShape(Column &k, const Shape &s);
    Shape &shapeFor(Column &k, const FigureShape &shape, bool formatted);
    // (Called for every cell of a column: kept within the walk over the rows.)
    Q_ALWAYS_INLINE void addKept(Column &k, int r, const qeflex::CellText &ct);
    Q_ALWAYS_INLINE void addCell(Column &k, int r, const RowInfo &ri, const qeflex::CellText &ct);
    void addShown(Column &k, int r, const RowInfo &ri, const CellFormat *f, const qeflex::CellText &ct);

    const QeFlexGrid &g;
    const QFont gridFont;
    std::vector<Column> columns;
};

QeFlexGrid::TextWidths::TextWidths(const QeFlexGrid &grid, int col1, int col2)
    : g(grid), gridFont(grid.font()), columns(std::size_t(col2 - col1 + 1))
{
    for (int i = 0; i < int(columns.size()); ++i) {
        Column &k = columns[std::size_t(i)];
        k.c = col1 + i;
        const ColInfo &ci = g.m_store.col(k.c);
        k.byShape = ci.figures && k.c >= g.m_fixedCols && formatKeepsShapes(ci.format);
        k.asKept = k.c < g.m_fixedCols || (ci.format.isEmpty() && !ci.comboHasIds && ci.dataType != flexDTBoolean);
        k.plain = &k.fonts.of(gridFont);
        k.search = std::make_unique<QeWidestText>([this, i](int id) {
            Column &col = columns[std::size_t(i)];
            return id >= 0 ? layOutRow(col, id) : layOutShape(col, col.shapes[std::size_t(-id - 1)]);
        });
    }
}

// A row's text laid out in its font: its widest line, and a check box beside it. A header that
// wraps in the grid's font takes no room of its own but for its lines.
int QeFlexGrid::TextWidths::layOutRow(Column &k, int r) const
{
    ++g.m_autoSizeMeasured;
    const int c = k.c;
    const QString t = g.displayText(r, c);
    const CellFormat *f = g.m_store.format(r, c);
    const bool ownFont = f && (f->has & OwnFont);
    int px = 0;
    if (ownFont || !(r < g.m_fixedRows && g.m_wordWrap) || t.contains(QLatin1Char('\n')))
        px = widestLine(ownFont ? k.fonts.of(g.look(r, c).font).metrics : k.plain->metrics, t);
    return px + (g.CellCheckedAt(r, c) != flexNoCheckbox ? CheckBoxPx : 0);
}

// A shape of figures: its figures laid out until one is as wide as the shape can be; past a few,
// the rest are weighed one by one as they show.
int QeFlexGrid::TextWidths::layOutShape(Column &k, const Shape &s)
{
    const int most = QeCharWidths::roundedPx(s.w64);
    int px = 0;
    for (int n = 0; n < std::min(s.count, int(s.first.size())) && px < most; ++n)
        px = std::max(px, layOutRow(k, s.first[std::size_t(n)]));
    if (px < most)
        weighShape(k, s);
    return px;
}

// The shape a row's text is counted in, when it is a figure counted by its shape: a data row's
// plain figure, with no font, format or check box of its own, not in a sum row, shown as kept or
// through a number format of the column's; -1 for any other.
qint64 QeFlexGrid::TextWidths::shapeKeyAt(const Column &k, int r) const
{
    const int c = k.c;
    const RowInfo &ri = g.m_store.row(r);
    const ColInfo &ci = g.m_store.col(c);
    if (r < g.m_fixedRows || c < g.m_fixedCols || ri.subtotal || ci.comboHasIds || ci.dataType == flexDTBoolean)
        return -1;
    const CellFormat *f = ri.formats ? g.m_store.format(r, c) : nullptr;
    if (f && ((f->has & (OwnFont | CellFormat::HasFormat)) || ((f->has & CellFormat::HasChecked) && f->checked != flexNoCheckbox)))
        return -1;
    const bool formatted = !ci.format.isEmpty();
    const std::string_view kept = g.m_store.cell(r, c).view();
    if ((formatted && !k.byShape) || kept.empty() || !(kept[0] == '-' || (kept[0] >= '0' && kept[0] <= '9')))
        return -1;
    const FigureShape shape = shapeOf(kept);
    return shape.plain ? qint64(shapeKey(shape) | (formatted ? 1u << 24 : 0u)) : -1;
}

// The figures of a shape, each weighed as it shows (a font whose figures differ).
void QeFlexGrid::TextWidths::weighShape(Column &k, const Shape &s)
{
    for (int r = g.m_fixedRows; r < g.Rows(); ++r)
        if (shapeKeyAt(k, r) == qint64(s.key))
            k.search->add(r, k.plain->chars.weighLines64(g.displayText(r, k.c)), &k.plain->chars);
}

// The shape a figure is counted in (made the first time one is met), with the widest figure of
// the shape: nines (a format that rounds shows its carry).
QeFlexGrid::TextWidths::Shape &QeFlexGrid::TextWidths::shapeFor(Column &k, const FigureShape &shape, bool formatted)
{
    const uint32_t key = shapeKey(shape) | (formatted ? 1u << 24 : 0u);
    for (Shape &s : k.shapes)
        if (s.key == key)
            return s;
    QString nines = shape.negative ? QStringLiteral("-") : QString();
    nines += QString(std::max(shape.whole, 1), QLatin1Char('9'));
    if (shape.decimals > 0)
        nines += QLatin1Char('.') + QString(shape.decimals, QLatin1Char('9'));
    Shape s;
    s.key = key;
    s.formatted = formatted;
    const QString &format = g.m_store.col(k.c).format;
    if (!formatted) {
        s.w64 = k.plain->chars.figureAtMost64(nines);
    } else {
        s.w64 = k.plain->chars.figureAtMost64(vb::FormatVariant(nines, format));
        if (shape.negative)
            s.w64 = std::max(s.w64, k.plain->chars.figureAtMost64(vb::FormatVariant(nines.mid(1), format)));
    }
    k.shapes.push_back(std::move(s));
    return k.shapes.back();
}

// A data row of no looks of its own, whose column shows its texts as kept, in the grid's font: a
// figure counted in its shape, any other text weighed.
void QeFlexGrid::TextWidths::addKept(Column &k, int r, const qeflex::CellText &ct)
{
    const std::string_view kept = ct.view();
    if (kept[0] == '-' || (kept[0] >= '0' && kept[0] <= '9')) {
        const FigureShape shape = shapeOf(kept);
        if (shape.plain) {
            // Rows in order mostly hold figures of the shape of the row before.
            const uint32_t key = shapeKey(shape);
            if (k.lastShape < 0 || k.shapes[std::size_t(k.lastShape)].key != key) {
                Shape &s = shapeFor(k, shape, false);
                k.lastShape = int(&s - k.shapes.data());
            }
            k.shapes[std::size_t(k.lastShape)].add(r);
            return;
        }
    }
    // A list in order often repeats the text of the row before (a day, a party).
    const int w64 = kept == k.lastKept ? k.lastW64 : k.plain->chars.weigh64(kept);
    k.lastKept = kept;
    k.lastW64 = w64;
    if (w64 >= 0)
        k.search->add(r, w64, &k.plain->chars);
    else if (const int lines = k.plain->chars.weighLines64(ct.text()); lines >= 0)
        k.search->add(r, lines, &k.plain->chars);
    else
        k.search->known(layOutRow(k, r));
}

// Any other cell: how the row shows its text decides how it is weighed (as kept, or through a
// list, a format or a check box).
void QeFlexGrid::TextWidths::addCell(Column &k, int r, const RowInfo &ri, const qeflex::CellText &ct)
{
    const int c = k.c;
    const CellFormat *f = ri.formats ? g.m_store.format(r, c) : nullptr;
    const ColInfo &ci = g.m_store.col(c);
    const bool fixedRow = r < g.m_fixedRows;
    const bool fixedCol = c < g.m_fixedCols;
    const bool checkBox = (f && (f->has & CellFormat::HasChecked) && f->checked != flexNoCheckbox)
                          || (!fixedRow && !fixedCol && !ri.subtotal && ci.dataType == flexDTBoolean);
    if (ct.isEmpty() && !checkBox)
        return;
    const bool ownFont = f && (f->has & OwnFont);
    const std::string_view kept = ct.view();
    const bool oneLine = kept.find('\n') == std::string_view::npos;
    const bool bodyCell = !fixedRow && !fixedCol;
    const bool listed = bodyCell && !ri.subtotal && (ci.comboHasIds || ci.dataType == flexDTBoolean);
    const bool formatted = bodyCell && ((f && (f->has & CellFormat::HasFormat)) || !ci.format.isEmpty());
    if (fixedRow && g.m_wordWrap && !ownFont && !checkBox && oneLine)
        return;     // a header that wraps
    // A figure: counted in its shape.
    if (bodyCell && !listed && !checkBox && !ownFont && !ri.subtotal && !(f && (f->has & CellFormat::HasFormat))
        && (!formatted || k.byShape) && !kept.empty() && (kept[0] == '-' || (kept[0] >= '0' && kept[0] <= '9'))) {
        const FigureShape shape = shapeOf(kept);
        if (shape.plain) {
            shapeFor(k, shape, formatted).add(r);
            return;
        }
    }
    if (!listed && !formatted) {
        ColumnFonts::Font &font = ownFont ? k.fonts.of(g.look(r, c).font) : *k.plain;
        const int w64 = oneLine ? font.chars.weigh64(kept) : font.chars.weighLines64(ct.text());
        if (w64 >= 0)
            k.search->add(r, w64, &font.chars, checkBox ? CheckBoxPx : 0);
        else
            k.search->known(layOutRow(k, r));
        return;
    }
    if (ownFont || checkBox) {
        ColumnFonts::Font &font = ownFont ? k.fonts.of(g.look(r, c).font) : *k.plain;
        const int w64 = font.chars.weighLines64(g.displayText(r, c));
        if (w64 >= 0)
            k.search->add(r, w64, &font.chars, checkBox ? CheckBoxPx : 0);
        else
            k.search->known(layOutRow(k, r));
        return;
    }
    addShown(k, r, ri, f, ct);
}

// A kept text that shows as another (through a list or a format) shows the same wherever it
// stands in the column, but in a sum row (no list) or through a format of its cell's own: it is
// weighed once.
void QeFlexGrid::TextWidths::addShown(Column &k, int r, const RowInfo &ri, const CellFormat *f, const qeflex::CellText &ct)
{
    QString key = ct.text();
    if (ri.subtotal)
        key.prepend(QChar(1));
    if (f && (f->has & CellFormat::HasFormat))
        key = QChar(2) + f->format + QChar(3) + key;
    auto it = k.shownWeights.constFind(key);
    if (it == k.shownWeights.cend()) {
        const int w64 = k.plain->chars.weighLines64(g.displayText(r, k.c));
        it = k.shownWeights.insert(key, w64 >= 0 ? w64 : -1 - layOutRow(k, r));
    }
    if (it.value() >= 0)
        k.search->add(r, it.value(), &k.plain->chars);
    else
        k.search->known(-1 - it.value());
}

void QeFlexGrid::TextWidths::walkRows()
{
    for (int r = 0; r < g.Rows(); ++r) {
        const RowInfo &ri = g.m_store.row(r);
        // A data row of no looks of its own: its texts as kept, in the grid's font.
        const bool plainRow = r >= g.m_fixedRows && !ri.formats && !ri.subtotal;
        for (Column &k : columns) {
            const qeflex::CellText &ct = g.m_store.cell(r, k.c);
            if (plainRow && k.asKept) {
                if (!ct.isEmpty())
                    addKept(k, r, ct);
            } else {
                addCell(k, r, ri, ct);
            }
        }
    }
}

std::vector<int> QeFlexGrid::TextWidths::widths()
{
    std::vector<int> widths;
    widths.reserve(columns.size());
    for (Column &k : columns) {
        for (int s = 0; s < int(k.shapes.size()); ++s) {
            if (k.shapes[std::size_t(s)].w64 >= 0)
                k.search->add(-s - 1, k.shapes[std::size_t(s)].w64, &k.plain->chars);
            else
                weighShape(k, k.shapes[std::size_t(s)]);
        }
        widths.push_back(k.search->widest());
    }
    return widths;
}

std::vector<int> QeFlexGrid::widestTexts(int col1, int col2) const
{
    TextWidths search(*this, col1, col2);
    search.walkRows();
    std::vector<int> widths = search.widths();
    // A font found to lay a text out wider than it weighed (what its tables did not tell) weighed
    // its texts too light: their columns are searched again, that font's texts laid out.
    for (int c = col1; c <= col2; ++c)
        if (search.searchAgain(c - col1))
            widths[std::size_t(c - col1)] = widestTexts(c, c).front();
    return widths;
}

void QeFlexGrid::AutoSize(int col1, int col2, bool equal, int extraTwips)
{
    if (col2 < 0)
        col2 = col1;
    if (col1 > col2)
        std::swap(col1, col2);
    col1 = std::max(col1, 0);
    col2 = std::min(col2, Cols() - 1);
    if (col1 > col2 || Rows() == 0)
        return;
    if (m_autoSizeMode == flexAutoSizeRowHeight) {
        m_rowFit = std::make_unique<RowFitState>();
        m_rowFit->col1 = col1;
        m_rowFit->col2 = col2;
        m_rowFit->extraTwips = extraTwips;
        // The rows in sight are fitted as the view is brought up to date.
        touch(DirtyGeometry);
        return;
    }
    std::vector<int> widths = widestTexts(col1, col2);
    for (int &w : widths)
        w += 10;
    if (equal) {
        const int m = *std::max_element(widths.begin(), widths.end());
        std::fill(widths.begin(), widths.end(), m);
    }
    for (int c = col1; c <= col2; ++c) {
        m_store.col(c).widthTwips = vb::PixelsToTwips(widths[std::size_t(c - col1)]) + extraTwips;
        m_store.col(c).userWidth = false;
        m_store.col(c).userNarrowed = false;
    }
    touch(DirtyGeometry);
}

// ---- rows fitted to their texts ----------------------------------------------------------------
// Only the rows in sight are fitted, and further rows as they come into sight; a row not seen
// since the fit last changed keeps the height it had (the grid's default at first) until it is
// seen. A change of the columns' widths, the font or the wrapping starts a new generation: the
// rows in sight are fitted again at once, every other row when it next comes into sight, so a
// width change costs what one screen costs, however many rows the grid has. A row is as tall as
// the ink its texts show in the faces that draw them: their lines, and where a text has signs
// (QeInk, the measure the print engine takes too: marks above or below a letter in any script,
// the letters of the Indian scripts, invisible marks that draw nothing) its block in the line of
// the grid's own face and the ink that stands past it, never the taller line of a face that
// draws its letters. Every cell of the row stands as far inside as the row's ink asks, so that
// its texts stand on one line.

namespace {
// The room a text has in the lines' fit: its one line, whatever the column's width.
constexpr int LineRoom = 1 << 20;
} // namespace

QeFlexGrid::RowFitState &QeFlexGrid::rowFit() const
{
    if (m_rowFit)
        return *m_rowFit;
    if (!m_lineFit) {
        m_lineFit = std::make_unique<RowFitState>();
        m_lineFit->linesOnly = true;
    }
    return *m_lineFit;
}

void QeFlexGrid::settleRowFit() const
{
    RowFitState &f = rowFit();
    // The lines' fit looks at every column, each text on one line whatever the room.
    f.col2 = f.linesOnly ? Cols() - 1 : std::min(f.col2, Cols() - 1);
    const bool wordWrap = m_wordWrap && !f.linesOnly;
    const int n = f.col2 >= f.col1 ? f.col2 - f.col1 + 1 : 0;
    // What the texts are measured at: the grid's font, wrapped or not, in the room each column
    // gives its text now (a body cell as the view draws it, a fixed row's cell as the grid does).
    bool moved = f.generation == 0 || f.anew || f.rowHeightMin != m_rowHeightMin;
    f.rowHeightMin = m_rowHeightMin;
    f.anew = false;
    if (!f.chars || f.font != font() || f.wordWrap != wordWrap || int(f.heights.size()) != n) {
        f.font = font();
        f.wordWrap = wordWrap;
        f.chars.emplace(f.font);
        f.metrics.emplace(f.font);
        f.lineH = f.metrics->height();
        // A figure holds no place to wrap: it takes one line, which is no taller than a row of
        // one line where the font's line says so.
        const int figureH = f.metrics->boundingRect(QRect(0, 0, 1000, 1000000), f.wordWrap ? int(Qt::TextWordWrap) : 0,
                                                    QStringLiteral("0")).height();
        f.oneLineKeepsHeight = std::max(figureH, f.lineH) <= f.lineH;
        f.heights.assign(std::size_t(n), {});
        f.bodyRoom.assign(std::size_t(n), -2);
        f.fixedRoom.assign(std::size_t(n), -2);
        moved = true;
    }
    for (int i = 0; i < n; ++i) {
        const int c = f.col1 + i;
        const int px = vb::TwipsToPixels(ColWidth(c));
        const bool hidden = m_store.col(c).hidden;
        const int room = hidden ? -1 : f.linesOnly ? LineRoom : textRoomPx(px);
        if (room != f.bodyRoom[std::size_t(i)]) {
            f.bodyRoom[std::size_t(i)] = room;
            f.heights[std::size_t(i)].clear();
            moved = true;
        }
        const int fixedRoom = hidden ? -1 : f.linesOnly ? LineRoom : px - 6;
        if (fixedRoom != f.fixedRoom[std::size_t(i)]) {
            f.fixedRoom[std::size_t(i)] = fixedRoom;
            moved = true;
        }
    }
    if (moved) {
        if (++m_fitGeneration == 0)
            ++m_fitGeneration;
        f.generation = m_fitGeneration;
    }
}

bool QeFlexGrid::rowFitCurrent(int row) const
{
    return m_store.row(row).fitGeneration == rowFit().generation;
}

namespace {

// The most texts whose heights a column keeps known.
constexpr qsizetype KnownHeightsKept = 4096;

// A text with signs (QeInk) laid out as its cell draws it, in `room` pixels, wrapped or not: the
// height of its block in the font's own line and how far its ink stands past that block.
QeInk::Block inkedBlock(const QFont &font, QString text, int room, bool wrap)
{
    QeInk::Block block;
    if (!wrap && !text.contains(QLatin1Char('\n'))) {
        block = QeInk::OnOneLine(font, text);
    } else {
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(text, font);
        QeInk::LayOut(layout, std::max(1, room), wrap);
        block = QeInk::BlockOf(font, layout);
    }
    return block;
}

bool isPlainFigure(std::string_view t)
{
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char ch = t[i];
        if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == ',' || (ch == '-' && i == 0)))
            return false;
    }
    return true;
}

} // namespace

int QeFlexGrid::fittedRowTwips(int r, QMargins *past) const
{
    RowFitState &f = rowFit();
    ++m_rowFitWork.rowsFitted;
    const int n = int(f.bodyRoom.size());
    const QFontMetrics &fm = *f.metrics;
    const int oneLine = f.lineH + 4;
    const int flags = f.wordWrap ? int(Qt::TextWordWrap) : 0;
    auto heightOf = [this, flags](const QFontMetrics &m, const QString &t, int room) {
        ++m_rowFitWork.textsMeasured;
        return m.boundingRect(QRect(0, 0, std::max(1, room), 1000000), flags, t).height();
    };
    // A text wrapped as its cell wraps it: at its blanks only, as print wraps it.
    auto wrappedHeightOf = [this](const QFont &font, QString t, int room) {
        ++m_rowFitWork.textsMeasured;
        t.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(t, font);
        QeInk::LayOut(layout, std::max(1, room), true);
        return QeInk::BlockOf(font, layout).height;
    };
    constexpr uint32_t OwnFont = CellFormat::HasBold | CellFormat::HasItalic | CellFormat::HasFontName | CellFormat::HasFontSize;
    int h = oneLine;
    // The ink that stands past the lines of the row's texts: every cell of the row leaves its
    // text that much more room above and below, so that the cells stand alike.
    int above = 0, below = 0;
    const bool fixedRow = r < m_fixedRows;
    for (int i = 0; i < n; ++i) {
        const int c = f.col1 + i;
        const int room = fixedRow ? f.fixedRoom[std::size_t(i)] : f.bodyRoom[std::size_t(i)];
        const qeflex::CellText &ct = m_store.cell(r, c);
        if (room < 0 || ct.isEmpty())
            continue;
        const ColInfo &ci = m_store.col(c);
        const CellFormat *cf = m_store.format(r, c);
        const bool ownFont = cf && (cf->has & OwnFont);
        // The text as it shows: only a format, a list's text or a check box makes it another.
        const bool asKept = fixedRow || (ci.format.isEmpty() && !ci.comboHasIds && ci.dataType != flexDTBoolean
                                         && !(cf && (cf->has & CellFormat::HasFormat)));
        if (asKept && !ownFont) {
            if (!fixedRow && ci.figures && f.oneLineKeepsHeight && isPlainFigure(ct.view()))
                continue;
            if (f.chars->plainlyFits(ct.view(), room))
                continue;
        }
        QString t = asKept ? ct.text() : displayText(r, c);
        // A line's height: the text's lines side by side.
        if (f.linesOnly)
            t.replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (t.isEmpty())
            continue;
        // A text whose ink may stand past its line, or whose letters a face of a taller line
        // draws, takes its block in the font's own line and the ink past it.
        const bool signs = QeInk::HasSigns(t);
        RowFitState::TextHeight th;
        if (ownFont || fixedRow) {
            const QFont cellFont = look(r, c).font;
            if (signs) {
                ++m_rowFitWork.textsMeasured;
                const QeInk::Block block = inkedBlock(cellFont, t, room, f.wordWrap);
                th = {block.height, block.past.top(), block.past.bottom()};
            } else {
                th.height = f.wordWrap ? wrappedHeightOf(cellFont, t, room) : heightOf(QFontMetrics(cellFont), t, room);
            }
        } else {
            QHash<QString, RowFitState::TextHeight> &known = f.heights[std::size_t(i)];
            auto it = known.constFind(t);
            if (it == known.cend()) {
                // Texts that come back (account names, set remarks) are few; a list of a
                // narration per row would otherwise keep every text scrolled past. A text's
                // lines are told from its words' widths where they leave no doubt, and the text
                // is laid out where they do.
                if (known.size() >= KnownHeightsKept)
                    known.clear();
                RowFitState::TextHeight height;
                if (signs) {
                    ++m_rowFitWork.textsMeasured;
                    const QeInk::Block block = inkedBlock(f.font, t, room, f.wordWrap);
                    height = {block.height, block.past.top(), block.past.bottom()};
                } else {
                    height.height = f.wordWrap ? f.chars->wrappedHeight(t, std::max(1, room), QeCharWidths::Breaks::AtBlanks) : -1;
                    if (height.height < 0)
                        height.height = f.wordWrap ? wrappedHeightOf(f.font, t, room) : heightOf(fm, t, room);
                }
                it = known.insert(t, height);
            }
            th = it.value();
        }
        h = std::max(h, std::max(th.height, f.lineH) + 4);
        above = std::max(above, th.above);
        below = std::max(below, th.below);
    }
    h += above + below;
    if (past)
        *past = QMargins(0, above, 0, below);
    // A row of one line has no height of its own where the grid's least height gives it what
    // the fit would.
    const int twips = vb::PixelsToTwips(h) + f.extraTwips;
    const bool plain = (h == oneLine && f.extraTwips == 0) || twips <= m_rowHeightMin;
    return plain ? -1 : twips;
}

bool QeFlexGrid::fitRow(int row)
{
    RowInfo &ri = m_store.row(row);
    // A height set by hand stands, outside row-height mode.
    if (!m_rowFit && ri.heightTwips >= 0) {
        ri.fitGeneration = rowFit().generation;
        return false;
    }
    QMargins past;
    const int twips = fittedRowTwips(row, &past);
    ri.fitGeneration = rowFit().generation;
    ri.inkAbove = uint8_t(std::min(past.top(), 255));
    ri.inkBelow = uint8_t(std::min(past.bottom(), 255));
    int &kept = m_rowFit ? ri.heightTwips : ri.lineTwips;
    if (kept == twips)
        return false;
    kept = twips;
    return true;
}

QMargins QeFlexGrid::rowInk(int row, const QFont &font, const QString &text) const
{
    const RowInfo &ri = m_store.row(row);
    if (ri.fitGeneration == 0)
        return QeInk::PastTheLine(font, text);
    return QMargins(0, ri.inkAbove, 0, ri.inkBelow);
}

void QeFlexGrid::rowDrawsAnew(int row)
{
    m_store.row(row).fitGeneration = 0;
    if (!(m_dirty & DirtyFit))
        touch(DirtyFit);
}

void QeFlexGrid::rowsDrawAnew()
{
    rowFit().anew = true;
    if (!(m_dirty & DirtyFit))
        touch(DirtyFit);
}

int QeFlexGrid::fitViewRow(int viewRow, bool *sized)
{
    const int row = m_visibleRows[std::size_t(viewRow)];
    if (!rowFitCurrent(row))
        fitRow(row);
    const int px = rowHeightPx(row);
    QHeaderView *rowHeader = verticalHeader();
    if (rowHeader->sectionSize(viewRow) != px) {
        rowHeader->resizeSection(viewRow, px);
        *sized = true;
    }
    return px;
}

void QeFlexGrid::fitRowsInSight()
{
    // Rows being made anew are fitted once the view has them (the next sync).
    if (m_fittingRows || (m_dirty & DirtyStructure))
        return;
    m_fittingRows = true;
    const auto done = qScopeGuard([this] { m_fittingRows = false; });
    settleRowFit();
    // The fixed rows are always in sight; the strip above the body is as tall as they are.
    bool fixedMoved = false;
    for (int r = 0; r < m_fixedRows && r < Rows(); ++r)
        if (!rowFitCurrent(r))
            fixedMoved = fitRow(r) || fixedMoved;
    if (fixedMoved) {
        const int fh = fixedAreaHeightPx();
        m_header->setFixedHeight(std::max(fh, 0));
        m_header->setVisible(fh > 0);
        m_header->viewport()->update();
    }
    const int count = int(m_visibleRows.size());
    if (count == 0)
        return;
    QHeaderView *rowHeader = verticalHeader();
    bool sized = false;
    // Sections are sized with the header's drawing off (see syncView).
    const bool headerHeldOff = rowHeader->testAttribute(Qt::WA_ForceUpdatesDisabled);
    rowHeader->setUpdatesEnabled(false);
    // From the top row in sight down to the view's bottom edge, then the rows of the last page,
    // whose heights set how far the view scrolls. The view keeps its top row where it stands as
    // the rows below it change (it scrolls by rows); at the end of the rows it keeps the last
    // row at the bottom edge, which may bring more rows into sight: they are fitted in turn.
    for (int pass = 0; pass < 4; ++pass) {
        sized = false;
        const int viewH = viewport()->height();
        int vr = rowAt(0);
        if (vr < 0)
            vr = std::clamp(verticalScrollBar()->value(), 0, count - 1);
        for (int y = rowViewportPosition(vr); vr < count && y < viewH; ++vr)
            y += fitViewRow(vr, &sized);
        for (int y = 0, last = count - 1; last >= 0 && y <= viewH; --last)
            y += fitViewRow(last, &sized);
        if (!sized)
            break;
        updateGeometries();
        viewport()->update();
    }
    if (!headerHeldOff)
        rowHeader->setUpdatesEnabled(true);
}

void QeFlexGrid::fitRowsAbove(int viewRow)
{
    if (m_fittingRows || (m_dirty & DirtyStructure) || viewRow < 0 || viewRow >= int(m_visibleRows.size()))
        return;
    m_fittingRows = true;
    const auto done = qScopeGuard([this] { m_fittingRows = false; });
    settleRowFit();
    QHeaderView *rowHeader = verticalHeader();
    const bool headerHeldOff = rowHeader->testAttribute(Qt::WA_ForceUpdatesDisabled);
    rowHeader->setUpdatesEnabled(false);
    bool sized = false;
    // The view brings a row below its bottom edge up to that edge, with as many rows above it as
    // the view's height takes.
    const int viewH = viewport()->height();
    for (int vr = viewRow, y = 0; vr >= 0 && y <= viewH; --vr)
        y += fitViewRow(vr, &sized);
    if (!headerHeldOff)
        rowHeader->setUpdatesEnabled(true);
    if (sized)
        updateGeometries();
}
