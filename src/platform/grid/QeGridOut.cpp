#include "platform/grid/QeGridOut.h"

#include "platform/QeCharWidths.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "platform/grid/QeWidestText.h"

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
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

// Texts of one font, weighed by their characters' widths (QeCharWidths) and measured as they
// are laid out: on the screen in whole pixels, or on a device of its own (a sheet at 96 dpi) in
// fractions of one, each text's width rounded up.
class FontWidths {
public:
    FontWidths(const QFont &font, const QPaintDevice *device)
        : font(font), chars(font, device), m_whole(font), m_exact(font, device), m_onDevice(device != nullptr)
    {
    }

    const QFont font;
    QeCharWidths chars;

    // The weight of the text's widest line; -1 when a line cannot be weighed.
    int weigh(QStringView text) { return chars.weighLines64(text); }

    // The widest line of a text, laid out.
    int widestLine(QStringView text)
    {
        return QeCharWidths::widestLine(text, [this](QStringView view) {
            const QString line = view.toString();
            return m_onDevice ? int(std::ceil(m_exact.horizontalAdvance(line))) : m_whole.horizontalAdvance(line);
        });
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
    // A text weighed in a column: its row, its font and the check box beside it.
    struct Text {
        int row, font, extra;
    };
    std::vector<Text> texts;
    for (const int col : cols) {
        if (col < 0 || col >= grid.Cols()) {
            out.push_back(0);
            continue;
        }
        // On paper, a column of figures has the figures of its shown rows from the tally: only its
        // header, its words (captions in a data row, "Overflow") and the figures of rows out of
        // sight that go out with the rest (a workbook holds them as hidden rows) are measured.
        const bool tally = !reader.font && grid.ColHoldsFigures(col);
        // The text of a row as it goes out.
        auto textOf = [&](int row) { return reader.font ? grid.TextDisplay(row, col) : grid.look(row, col).text; };
        // A font found to lay a text out wider than it weighed (what its tables did not tell)
        // weighed its texts too light: the column is searched again, that font's texts laid out.
        int px = 0;
        for (bool again = true; again;) {
            texts.clear();
            QeWidestText widest(
                [&](int id) {
                    const Text &t = texts[std::size_t(id)];
                    return fonts[std::size_t(t.font)]->widestLine(textOf(t.row)) + t.extra;
                },
                reader.device != nullptr);
            for (const int row : rows) {
                if (row < 0 || row >= grid.Rows())
                    continue;
                // An empty cell without a check box holds nothing.
                if (tally && (grid.CellFigureCounted(row, col)
                              || (grid.TextMatrix(row, col).isEmpty()
                                  && grid.CellCheckedAt(row, col) == QeFlexGrid::flexNoCheckbox)))
                    continue;
                QString text;
                int font = 0;
                int extra = 0;
                if (reader.font) {
                    // A sheet holds the text the cell shows, never a check box.
                    text = grid.TextDisplay(row, col);
                    if (text.isEmpty())
                        continue;
                    font = fontIndex((*reader.bold)(row, col) ? sheetBold : *reader.font);
                } else {
                    // The text as the cell shows it, in the font it shows it in, a check box beside it.
                    const QeFlexGrid::CellLook look = grid.look(row, col);
                    if (look.text.isEmpty() && look.checked == QeFlexGrid::flexNoCheckbox)
                        continue;
                    font = fontIndex(look.font);
                    extra = look.checked != QeFlexGrid::flexNoCheckbox ? CheckBoxPx : 0;
                    text = look.text;
                }
                FontWidths &fw = *fonts[size_t(font)];
                const int w64 = fw.weigh(text);
                if (w64 < 0) {
                    widest.known(fw.widestLine(text) + extra);
                    continue;
                }
                texts.push_back({row, font, extra});
                widest.add(int(texts.size() - 1), w64, &fw.chars, extra);
            }
            px = widest.widest();
            again = widest.needsAgain();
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
