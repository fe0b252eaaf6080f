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

// The widest texts of a grid's columns as a reader draws them, column by column, the fonts met
// kept for all of them.
class WidestSearch {
public:
    WidestSearch(const QeFlexGrid &grid, const Reader &reader) : m_grid(grid), m_reader(reader)
    {
        if (reader.font) {
            m_sheetBold = *reader.font;
            m_sheetBold.setBold(true);
        }
    }

    // The widest text of the column among `rows`, in pixels. A font found to lay a text out
    // wider than it weighed (what its tables did not tell) weighed its texts too light: the
    // column is searched again, that font's texts laid out.
    int widestIn(int col, const std::vector<int> &rows)
    {
        if (col < 0 || col >= m_grid.Cols())
            return 0;
        int px = 0;
        for (bool again = true; again;) {
            m_texts.clear();
            QeWidestText widest(
                [&](int id) {
                    const Text &t = m_texts[std::size_t(id)];
                    return m_fonts[std::size_t(t.font)]->widestLine(textOf(t.row, col)) + t.extra;
                },
                m_reader.device != nullptr);
            for (const int row : rows)
                offer(widest, row, col);
            px = widest.widest();
            again = widest.needsAgain();
        }
        return px;
    }

private:
    // A text weighed in a column: its row, its font and the check box beside it.
    struct Text {
        int row, font, extra;
    };

    // The fonts the cells are drawn in: on paper the grid's own and those of cells (headers, sums,
    // marked rows) with looks of their own; in a sheet its font, plain and bold.
    int fontIndex(const QFont &font)
    {
        for (size_t i = 0; i < m_fonts.size(); ++i)
            if (m_fonts[i]->font == font)
                return int(i);
        m_fonts.push_back(std::make_unique<FontWidths>(font, m_reader.device));
        return int(m_fonts.size() - 1);
    }

    // The text of a row as it goes out.
    QString textOf(int row, int col) const
    {
        return m_reader.font ? m_grid.TextDisplay(row, col) : m_grid.look(row, col).text;
    }

    // Offers one cell's text to the search: weighed where its font can weigh it, else laid out.
    // On paper, a column of figures has the figures of its shown rows from the tally: only its
    // header, its words (captions in a data row, "Overflow") and the figures of rows out of sight
    // that go out with the rest (a workbook holds them as hidden rows) are measured.
    void offer(QeWidestText &widest, int row, int col)
    {
        if (row < 0 || row >= m_grid.Rows())
            return;
        const bool tally = !m_reader.font && m_grid.ColHoldsFigures(col);
        // An empty cell without a check box holds nothing.
        if (tally && (m_grid.CellFigureCounted(row, col)
                      || (m_grid.TextMatrix(row, col).isEmpty() && m_grid.CellCheckedAt(row, col) == QeFlexGrid::flexNoCheckbox)))
            return;
        QString text;
        int font = 0;
        int extra = 0;
        if (m_reader.font) {
            // A sheet holds the text the cell shows, never a check box.
            text = m_grid.TextDisplay(row, col);
            if (text.isEmpty())
                return;
            font = fontIndex((*m_reader.bold)(row, col) ? m_sheetBold : *m_reader.font);
        } else {
            // The text as the cell shows it, in the font it shows it in, a check box beside it.
            const QeFlexGrid::CellLook look = m_grid.look(row, col);
            if (look.text.isEmpty() && look.checked == QeFlexGrid::flexNoCheckbox)
                return;
            font = fontIndex(look.font);
            extra = look.checked != QeFlexGrid::flexNoCheckbox ? CheckBoxPx : 0;
            text = look.text;
        }
        FontWidths &fw = *m_fonts[size_t(font)];
        const int w64 = fw.weigh(text);
        if (w64 < 0) {
            widest.known(fw.widestLine(text) + extra);
            return;
        }
        m_texts.push_back({row, font, extra});
        widest.add(int(m_texts.size() - 1), w64, &fw.chars, extra);
    }

    const QeFlexGrid &m_grid;
    const Reader &m_reader;
    QFont m_sheetBold;
    std::vector<std::unique_ptr<FontWidths>> m_fonts;
    std::vector<Text> m_texts;
};

// The widest text in pixels of each column of `cols` among `rows`, as `reader` draws it; on paper
// the figures the grid's tally counts are left to it (see ColumnWidths).
std::vector<int> widestTexts(const QeFlexGrid &grid, const std::vector<int> &rows, const std::vector<int> &cols,
                             const Reader &reader)
{
    WidestSearch search(grid, reader);
    std::vector<int> out;
    out.reserve(cols.size());
    for (const int col : cols)
        out.push_back(search.widestIn(col, rows));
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
