#include "platform/QeGridOut.h"

#include "platform/QeCharWidths.h"
#include "platform/QeFlexGrid.h"
#include "platform/VB.h"

#include <QFont>
#include <QFontMetrics>
#include <QSet>
#include <QStringView>

#include <algorithm>
#include <cmath>
#include <memory>

namespace QeGridOut {

namespace {

// The room a cell keeps around its text, and a check box beside it, as the grid leaves them when
// it fits a column to its texts (QeFlexGrid::AutoSize): a list fitted on screen goes out at the
// width it shows there.
constexpr int MarginPx = 10;
constexpr int CheckBoxPx = 20;

// The most texts of plain characters a column lays out to find its widest (see ColumnWidths).
constexpr qsizetype MostLaidOut = 1000;

// Texts of one font, measured as they are laid out, or estimated by the sum of their characters'
// widths.
class FontWidths {
public:
    explicit FontWidths(const QFont &font) : font(font), chars(font), m_exact(font) {}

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
            w = std::max(w, m_exact.horizontalAdvance(text.mid(from, end - from).toString()));
            from = end + 1;
        }
        return w;
    }

private:
    QFontMetrics m_exact;
};

} // namespace

bool ColumnGoesOut(const QeFlexGrid &grid, int col)
{
    return col >= 0 && col < grid.Cols() && !grid.ColHidden(col) && grid.ColNaturalWidth(col) > 0;
}

std::vector<int> ColumnWidths(const QeFlexGrid &grid, const std::vector<int> &rows, const std::vector<int> &cols)
{
    std::vector<int> out;
    out.reserve(cols.size());
    // The fonts the cells show their texts in: the grid's own, and those of cells (headers, sums,
    // marked rows) with looks of their own.
    std::vector<std::unique_ptr<FontWidths>> fonts;
    auto widthsOf = [&fonts](const QFont &font) -> FontWidths & {
        for (const auto &f : fonts)
            if (f->font == font)
                return *f;
        fonts.push_back(std::make_unique<FontWidths>(font));
        return *fonts.back();
    };
    FontWidths &plainFont = widthsOf(grid.font());
    std::vector<std::pair<qreal, int>> plain;
    QSet<QString> laidOut;
    for (const int col : cols) {
        if (col < 0 || col >= grid.Cols()) {
            out.push_back(0);
            continue;
        }
        // A column of figures: its figures from the tally, and measured here whatever the tally
        // leaves out: its header, its words (captions in a data row, "Overflow") and the figures
        // of rows out of sight that go out with the rest (a workbook holds them as hidden rows).
        const bool figures = grid.ColHoldsFigures(col);
        int px = 0;
        // One-line texts of plain characters in the grid's font, by the sum of their characters'
        // widths; any other text is laid out at once.
        plain.clear();
        for (const int row : rows) {
            if (row < 0 || row >= grid.Rows())
                continue;
            // In a column of figures the tally has the figures of the shown rows, and an empty
            // cell without a check box holds nothing: neither is looked at further.
            if (figures && (grid.CellFigureCounted(row, col)
                            || (grid.TextMatrix(row, col).isEmpty() && grid.CellCheckedAt(row, col) == QeFlexGrid::flexNoCheckbox)))
                continue;
            // The text as the cell shows it, in the font it shows it in.
            const QeFlexGrid::CellLook look = grid.look(row, col);
            if (look.text.isEmpty() && look.checked == QeFlexGrid::flexNoCheckbox)
                continue;
            if (look.checked != QeFlexGrid::flexNoCheckbox) {
                px = std::max(px, widthsOf(look.font).widestLine(look.text) + CheckBoxPx);
                continue;
            }
            if (look.font == plainFont.font) {
                if (const qreal e = plainFont.chars.drawnAtMost(look.text); e >= 0) {
                    plain.emplace_back(e, row);
                    continue;
                }
            }
            px = std::max(px, widthsOf(look.font).widestLine(look.text));
        }
        // Widest first, each text laid out once while one could still be the widest (by the most
        // it can take drawn): a column of thousands of texts lays out a handful. Past the most it
        // lays out (a column of codes all alike), a text counts at its sum.
        std::make_heap(plain.begin(), plain.end());
        laidOut.clear();
        while (!plain.empty()) {
            std::pop_heap(plain.begin(), plain.end());
            const auto [e, row] = plain.back();
            plain.pop_back();
            if (e < px)
                break;
            if (laidOut.size() == MostLaidOut) {
                px = std::max(px, int(std::ceil(plainFont.chars.sum(grid.TextDisplay(row, col)))));
                break;
            }
            const QString text = grid.TextDisplay(row, col);
            if (laidOut.contains(text))
                continue;
            laidOut.insert(text);
            px = std::max(px, plainFont.widestLine(text));
        }
        const int texts = vb::PixelsToTwips(px + MarginPx);
        out.push_back(figures ? std::max(texts, grid.ColFigureWidth(col)) : texts);
    }
    return out;
}

} // namespace QeGridOut
