#include "platform/grid/QeGridOut.h"

#include "platform/QeCharWidths.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QSet>
#include <QStringView>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>

namespace QeGridOut {

namespace {

// The room a cell keeps around its text, and a check box beside it, as the grid leaves them when
// it fits a column to its texts (QeFlexGrid::AutoSize): a list fitted on screen goes out at the
// width it shows there.
constexpr int MarginPx = 10;
constexpr int CheckBoxPx = 20;

// The most texts of plain characters a column lays out to find its widest (see widestTexts).
constexpr qsizetype MostLaidOut = 1000;

// Texts of one font, measured as they are laid out, or estimated by the sum of their characters'
// widths: on the screen in whole pixels, or on a device of its own (a sheet at 96 dpi) in
// fractions of one, each text's width rounded up.
class FontWidths {
public:
    FontWidths(const QFont &font, const QPaintDevice *device)
        : font(font), chars(font, device), m_whole(font), m_exact(font, device), m_onDevice(device != nullptr)
    {
    }

    const QFont font;
    QeCharWidths chars;

    // The widest line of a text, laid out.
    int widestLine(QStringView text)
    {
        int w = 0;
        for (qsizetype from = 0; from <= text.size();) {
            qsizetype end = text.indexOf(QLatin1Char('\n'), from);
            if (end < 0)
                end = text.size();
            const QString line = text.mid(from, end - from).toString();
            w = std::max(w, m_onDevice ? int(std::ceil(m_exact.horizontalAdvance(line))) : m_whole.horizontalAdvance(line));
            from = end + 1;
        }
        return w;
    }

private:
    QFontMetrics m_whole;
    QFontMetricsF m_exact;
    const bool m_onDevice;
};

// How the texts of a column go out: in the fonts the grid shows them in (paper), or all in one
// font, bold where the sheet writes them bold (a workbook).
struct Reader {
    const QFont *font = nullptr;                       // null: each cell's own font
    const std::function<bool(int, int)> *bold = nullptr;
    const QPaintDevice *device = nullptr;              // null: the screen's
};

// The widest text in pixels of each column of `cols` among `rows`, as `reader` draws it; on paper
// the figures the grid's tally counts are left to it (see ColumnWidths).
std::vector<int> widestTexts(const QeFlexGrid &grid, const std::vector<int> &rows, const std::vector<int> &cols,
                             const Reader &reader)
{
    std::vector<int> out;
    out.reserve(cols.size());
    // The fonts the cells are drawn in: on paper the grid's own and those of cells (headers, sums,
    // marked rows) with looks of their own; in a sheet its font, plain and bold.
    std::vector<std::unique_ptr<FontWidths>> fonts;
    auto fontIndex = [&](const QFont &font) -> int {
        for (size_t i = 0; i < fonts.size(); ++i)
            if (fonts[i]->font == font)
                return int(i);
        fonts.push_back(std::make_unique<FontWidths>(font, reader.device));
        return int(fonts.size() - 1);
    };
    QFont sheetBold;
    if (reader.font) {
        sheetBold = *reader.font;
        sheetBold.setBold(true);
    }
    // Plain texts by the most each can take drawn, its row and its font.
    struct Plain {
        qreal most;
        int row, font;
        bool operator<(const Plain &o) const { return std::tie(most, row, font) < std::tie(o.most, o.row, o.font); }
    };
    std::vector<Plain> plain;
    QSet<std::pair<int, QString>> laidOut;
    for (const int col : cols) {
        if (col < 0 || col >= grid.Cols()) {
            out.push_back(0);
            continue;
        }
        // On paper, a column of figures has the figures of its shown rows from the tally: only its
        // header, its words (captions in a data row, "Overflow") and the figures of rows out of
        // sight that go out with the rest (a workbook holds them as hidden rows) are measured.
        const bool tally = !reader.font && grid.ColHoldsFigures(col);
        int px = 0;
        // One-line texts of plain characters are weighed by the sum of their characters' widths;
        // any other text is laid out at once.
        plain.clear();
        for (const int row : rows) {
            if (row < 0 || row >= grid.Rows())
                continue;
            // An empty cell without a check box holds nothing.
            if (tally && (grid.CellFigureCounted(row, col)
                          || (grid.TextMatrix(row, col).isEmpty() && grid.CellCheckedAt(row, col) == QeFlexGrid::flexNoCheckbox)))
                continue;
            QString text;
            int font = 0;
            if (reader.font) {
                // A sheet holds the text the cell shows, never a check box.
                text = grid.TextDisplay(row, col);
                if (text.isEmpty())
                    continue;
                font = fontIndex((*reader.bold)(row, col) ? sheetBold : *reader.font);
            } else {
                // The text as the cell shows it, in the font it shows it in.
                const QeFlexGrid::CellLook look = grid.look(row, col);
                if (look.text.isEmpty() && look.checked == QeFlexGrid::flexNoCheckbox)
                    continue;
                font = fontIndex(look.font);
                if (look.checked != QeFlexGrid::flexNoCheckbox) {
                    px = std::max(px, fonts[size_t(font)]->widestLine(look.text) + CheckBoxPx);
                    continue;
                }
                text = look.text;
            }
            if (const qreal e = fonts[size_t(font)]->chars.drawnAtMost(text); e >= 0) {
                plain.push_back({e, row, font});
                continue;
            }
            px = std::max(px, fonts[size_t(font)]->widestLine(text));
        }
        // Widest first, each text laid out once while one could still be the widest (by the most
        // it can take drawn): a column of thousands of texts lays out a handful. Past the most it
        // lays out (a column of codes all alike), a text counts at its sum.
        std::make_heap(plain.begin(), plain.end());
        laidOut.clear();
        while (!plain.empty()) {
            std::pop_heap(plain.begin(), plain.end());
            const Plain p = plain.back();
            plain.pop_back();
            if (p.most < px)
                break;
            FontWidths &fw = *fonts[size_t(p.font)];
            const QString text = grid.TextDisplay(p.row, col);
            if (laidOut.size() == MostLaidOut) {
                px = std::max(px, int(std::ceil(fw.chars.sum(text))));
                break;
            }
            if (laidOut.contains({p.font, text}))
                continue;
            laidOut.insert({p.font, text});
            px = std::max(px, fw.widestLine(text));
        }
        out.push_back(px);
    }
    return out;
}

} // namespace

bool ColumnGoesOut(const QeFlexGrid &grid, int col)
{
    return col >= 0 && col < grid.Cols() && !grid.ColHidden(col) && grid.ColNaturalWidth(col) > 0;
}

std::vector<int> ColumnWidths(const QeFlexGrid &grid, const std::vector<int> &rows, const std::vector<int> &cols)
{
    const std::vector<int> px = widestTexts(grid, rows, cols, Reader{});
    std::vector<int> out;
    out.reserve(cols.size());
    for (size_t i = 0; i < cols.size(); ++i) {
        const int col = cols[i];
        const int texts = vb::PixelsToTwips(px[i] + MarginPx);
        const bool figures = col >= 0 && col < grid.Cols() && grid.ColHoldsFigures(col);
        out.push_back(col < 0 || col >= grid.Cols() ? 0 : figures ? std::max(texts, grid.ColFigureWidth(col)) : texts);
    }
    return out;
}

QFont SheetFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Calibri"), QStringLiteral("Carlito")});
    font.setPointSizeF(11);
    return font;
}

std::vector<int> SheetTextWidths(const QeFlexGrid &grid, const std::vector<int> &rows, const std::vector<int> &cols,
                                 const std::function<bool(int row, int col)> &bold)
{
    // A sheet's pixels are those of a screen of 96 dpi, whatever screen this one is: Calibri 11
    // is 14⅔ pixels high there, and its widest digit 7 pixels wide.
    QImage sheet(1, 1, QImage::Format_RGB32);
    sheet.setDotsPerMeterX(3780);
    sheet.setDotsPerMeterY(3780);
    const QFont font = SheetFont();
    return widestTexts(grid, rows, cols, Reader{&font, &bold, &sheet});
}

} // namespace QeGridOut
