#pragma once
// The storage behind QeFlexGrid: every cell of every row in one flat array of compact texts,
// row and column settings beside it, and cell formatting kept only for the cells that have any.
// No Qt view code lives here; QeFlexGrid puts the widget, its events and its rules on top.

#include <QString>
#include <QVariant>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace qeflex {

// Long texts side by side in large blocks, for cells that point at them rather than own them: a
// long list's texts cost one allocation a block rather than one a text. A text stays where it was
// put while its pool lives; the pool lets its texts go all at once.
class TextPool {
public:
    // A copy of the text kept in the pool.
    std::string_view keep(std::string_view utf8);
    bool isEmpty() const { return m_blocks.empty(); }

private:
    static constexpr std::size_t BlockSize = std::size_t(1) << 18;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_used = 0;      // bytes used in the last block
    std::size_t m_room = 0;      // bytes in the last block
};

// One cell's text, held as UTF-8: up to 15 bytes inside the object itself, longer texts in one
// heap block of their own or in a text pool of the grid's. 16 bytes per cell keeps a list of
// 100,000 rows small.
class CellText {
public:
    CellText() noexcept { std::memset(m_b, 0, sizeof m_b); }
    ~CellText() { release(); }
    CellText(const CellText &o) { std::memset(m_b, 0, sizeof m_b); assign(o.view()); }
    CellText &operator=(const CellText &o)
    {
        if (this != &o) { std::string_view v = o.view(); CellText tmp; tmp.assign(v); swap(tmp); }
        return *this;
    }
    CellText(CellText &&o) noexcept { std::memcpy(m_b, o.m_b, sizeof m_b); std::memset(o.m_b, 0, sizeof o.m_b); }
    CellText &operator=(CellText &&o) noexcept
    {
        if (this != &o) { release(); std::memcpy(m_b, o.m_b, sizeof m_b); std::memset(o.m_b, 0, sizeof o.m_b); }
        return *this;
    }
    void swap(CellText &o) noexcept
    {
        unsigned char t[16];
        std::memcpy(t, m_b, 16); std::memcpy(m_b, o.m_b, 16); std::memcpy(o.m_b, t, 16);
    }

    void set(const QString &text);
    void assign(std::string_view utf8);
    // The text kept in `pool` when it is too long for the cell itself: the cell points at it
    // there, and is not to outlive the pool (a store keeps the pools of its cells).
    void assign(std::string_view utf8, TextPool &pool);
    // Whether the text is one kept in a pool.
    bool isPooled() const { return m_b[15] == PoolMark; }
    void clear() { release(); std::memset(m_b, 0, sizeof m_b); }
    QString text() const;
    bool isEmpty() const { return size() == 0; }
    std::size_t size() const
    {
        if (isOut()) { uint32_t n; std::memcpy(&n, m_b + 8, 4); return n; }
        return m_b[15];
    }
    std::string_view view() const
    {
        if (isOut()) { const char *p; std::memcpy(&p, m_b, sizeof p); return {p, size()}; }
        return {reinterpret_cast<const char *>(m_b), m_b[15]};
    }

private:
    static constexpr unsigned char HeapMark = 0xFF;
    static constexpr unsigned char PoolMark = 0xFE;
    bool isHeap() const { return m_b[15] == HeapMark; }
    bool isOut() const { return m_b[15] >= PoolMark; }   // held outside the object
    void pointAt(const char *p, std::size_t n, unsigned char mark);
    void release();
    alignas(8) unsigned char m_b[16];
};

// Formatting of one cell. Only the parts flagged in `has` are set; the rest fall back to the
// column, the row kind and the grid.
struct CellFormat {
    enum : uint32_t {
        HasBack = 1u << 0, HasFore = 1u << 1, HasBold = 1u << 2, HasItalic = 1u << 3,
        HasUnderline = 1u << 4, HasStrike = 1u << 5, HasFontName = 1u << 6, HasFontSize = 1u << 7,
        HasAlign = 1u << 8, HasChecked = 1u << 9, HasData = 1u << 10, HasFormat = 1u << 11,
        HasBorder = 1u << 12,
    };
    uint32_t has = 0;
    uint32_t back = 0, fore = 0, borderColor = 0;
    bool bold = false, italic = false, underline = false, strike = false;
    int8_t align = 0;
    int8_t checked = 0;
    uint8_t border = 0;          // bits: 1 left, 2 top, 4 right, 8 bottom
    float fontSize = 0;
    QString fontName;
    QString format;
    QVariant data;

    bool isEmpty() const { return has == 0; }
};

struct RowInfo {
    QVariant data;
    // Formatted cells of the row, sorted by column; absent when the row has none.
    std::unique_ptr<std::vector<std::pair<int, CellFormat>>> formats;
    int heightTwips = -1;        // -1: the grid's default height
    bool hidden = false;
    bool subtotal = false;       // a row made by Subtotal (or marked as an outline node)
    bool collapsed = false;      // an outline node whose rows are folded away
    bool folded = false;         // out of sight under a collapsed node (as the grid last settled it)
    int16_t outlineLevel = 0;
    // How far its texts' ink stands above the line of the grid's font and below it (pixels), as
    // measured at fitGeneration: every cell of the row stands that much further in. In the
    // padding the fields around leave.
    uint8_t inkAbove = 0;
    uint8_t inkBelow = 0;
    // The generation of the grid's row fit the height was fitted at (0: never); in the padding
    // the fields above leave, so a row takes no more room for it.
    uint32_t fitGeneration = 0;
    // Outside row-height mode: the height its texts' line takes (twips) where that is taller
    // than the grid's default, measured at fitGeneration; -1 when the default holds it.
    int lineTwips = -1;
};

struct ComboEntry {
    QString id;     // the value the cell keeps
    QString text;   // the text the list and the cell show
};

// The figures a column's shown data cells hold, counted by what decides their width: a plain
// figure by its shape (sign, whole digits, decimals), any other (a sum row, a cell with a font
// or format of its own) by the pixels it was measured at. A cell is counted when it is set and
// uncounted before it changes or goes, so the widest is known without a walk over the rows.
struct FigureTally {
    std::vector<std::pair<uint32_t, int32_t>> shapes;    // shape key, cells of that shape
    std::vector<std::pair<int32_t, int32_t>> measured;   // pixels, cells measured at them
    // A cell was uncounted that was never counted (what it was measured in changed): the
    // column is counted again from its rows before its width is next asked.
    bool broken = false;

    void clear()
    {
        shapes.clear();
        measured.clear();
        broken = false;
    }
    // Adds or takes one cell; true when that changes which keys are held.
    template <typename K>
    static bool add(std::vector<std::pair<K, int32_t>> &v, K key)
    {
        for (auto &e : v)
            if (e.first == key)
                return ++e.second, false;
        v.emplace_back(key, 1);
        return true;
    }
    template <typename K>
    bool take(std::vector<std::pair<K, int32_t>> &v, K key)
    {
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (v[i].first != key)
                continue;
            if (--v[i].second > 0)
                return false;
            v[i] = v.back();
            v.pop_back();
            return true;
        }
        broken = true;
        return true;
    }
};

struct ColInfo {
    QString key;
    int widthTwips = -1;          // -1: the grid's default width
    bool hidden = false;
    int alignment = 9;            // flexAlignGeneral
    int fixedAlignment = -1;      // -1: as alignment
    QString format;
    int dataType = 0;             // flexDTEmpty: text as typed
    QString comboList;
    std::vector<ComboEntry> combo;
    bool comboHasIds = false;
    int sort = 0;
    QVariant data;
    QString editMask;
    QString sheetKind;            // what the column's cells hold, as its fill noted it

    // Figures (a column made with a number data type or a number format): what its shown data
    // cells hold, counted by what decides their width (FigureTally), so that the width its
    // widest figure needs is known at once, also when that figure goes.
    bool figures = false;
    QString figLargest;           // the largest figure its rule takes, plain (empty: no rule)
    bool userWidth = false;       // the user dragged the width: the column gives no room
    bool userNarrowed = false;    // ...to less than it showed: it keeps that width, figures or not
    bool givesRoom = false;       // a column of words that narrows for the others (ColGivesRoom)
    bool readAsOne = false;       // each text is read as one: printed whole (ColReadAsOne)
    bool namesRow = false;        // leads every band of a print's columns (ColNamesRow)
    mutable FigureTally tally;    // a cache of the rows: counted again when broken
    mutable bool figStale = true; // figTwips needs working out again
    mutable int figTwips = 0;     // the width the figures held need, in twips (0: none)
};

class Store {
public:
    int rows() const { return m_rows; }
    int cols() const { return m_cols; }

    void setRows(int n);
    void setCols(int n);
    void insertRows(int at, int count);
    void removeRows(int at, int count);
    // Moves column `from` so that it becomes column `to`; the columns between shift over.
    void moveColumn(int from, int to);
    // Rows first..first+order.size()-1 are rearranged: new row first+i is old row order[i]
    // (order holds grid row numbers).
    void permuteRows(int first, const std::vector<int> &order);

    const CellText &cell(int r, int c) const { return m_cells[std::size_t(r) * std::size_t(m_cols) + std::size_t(c)]; }
    CellText &cell(int r, int c) { return m_cells[std::size_t(r) * std::size_t(m_cols) + std::size_t(c)]; }
    RowInfo &row(int r) { return m_rowInfo[std::size_t(r)]; }
    const RowInfo &row(int r) const { return m_rowInfo[std::size_t(r)]; }
    ColInfo &col(int c) { return m_colInfo[std::size_t(c)]; }
    const ColInfo &col(int c) const { return m_colInfo[std::size_t(c)]; }

    // The cell's formatting, or null when it has none.
    const CellFormat *format(int r, int c) const;
    // The cell's formatting, made when missing.
    CellFormat &formatForWrite(int r, int c);
    // Drops the formatting of one cell.
    void clearFormat(int r, int c);
    // Drops formatting the cell no longer needs (all flags cleared).
    void pruneFormat(int r, int c);

    void clearTexts(int r1, int c1, int r2, int c2);
    void clearFormats(int r1, int c1, int r2, int c2);

    // Keeps the pool of texts that cells are given next (CellText::assign with the pool), for as
    // long as the store lives or until the next pool comes: the pools before it go then, their
    // texts that cells still point at copied out to the cells first.
    void keepPool(std::unique_ptr<TextPool> pool);

private:
    int m_rows = 0;
    int m_cols = 0;
    std::vector<CellText> m_cells;
    std::vector<RowInfo> m_rowInfo;
    std::vector<ColInfo> m_colInfo;
    std::vector<std::unique_ptr<TextPool>> m_pools;
};

} // namespace qeflex
