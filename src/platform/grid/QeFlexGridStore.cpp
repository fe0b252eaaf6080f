/*
 * Holds grid cell text in a compact cell type: up to 15 bytes of UTF-8 sit inline, and longer text
 * lives either in a malloc'd buffer the cell owns or inside a block of a shared TextPool. Store
 * keeps the cells row-major in one vector of rows times columns. Each row has a RowInfo whose
 * optional list of (column, format) pairs stays sorted by column, and each column has column info.
 * Row and column edits keep these three sequences aligned. Pooled cells point into blocks held in
 * m_pools, so keepPool gives those cells their own copies before it drops an older pool.
 */
#include "platform/grid/QeFlexGridStore.h"

#include "platform/QeText.h"

#include <algorithm>
#include <iterator>
#include <cstdlib>
#include <new>

namespace qeflex {

// ---- CellText --------------------------------------------------------------------------------

void CellText::release()
{
    // Only heap-owned text is freed. Pooled text belongs to its pool, and inline text has nothing
    // to free.
    if (isHeap()) {
        char *p;
        // The pointer is stored as raw bytes at the start of m_b, so memcpy reads it back out
        // rather than casting.
        std::memcpy(&p, m_b, sizeof p);
        std::free(p);
    }
}

// Out-of-line layout: the pointer in the first bytes, a 32-bit length at byte 8, and a mark in
// byte 15 that sets this text apart from inline text.
void CellText::pointAt(const char *p, std::size_t n, unsigned char mark)
{
    std::memcpy(m_b, &p, sizeof p);
    const uint32_t size = static_cast<uint32_t>(n);
    std::memcpy(m_b + 8, &size, 4);
    m_b[15] = mark;
}

void CellText::assign(std::string_view utf8)
{
    release();
    std::memset(m_b, 0, sizeof m_b);
    // Inline layout: a 5-byte text fills bytes 0 to 4, and byte 15 holds 5.
    if (utf8.size() <= 15) {
        std::memcpy(m_b, utf8.data(), utf8.size());
        m_b[15] = static_cast<unsigned char>(utf8.size());
        return;
    }
    // Exactly size bytes are copied, with no terminator, because readers rely on the stored
    // length.
    char *p = static_cast<char *>(std::malloc(utf8.size()));
    if (!p)
        throw std::bad_alloc();
    std::memcpy(p, utf8.data(), utf8.size());
    pointAt(p, utf8.size(), HeapMark);
}

void CellText::assign(std::string_view utf8, TextPool &pool)
{
    if (utf8.size() <= 15) {
        assign(utf8);
        return;
    }
    // The text is copied into the pool before release(), so the source stays valid even if it
    // views this cell's own heap buffer.
    const std::string_view kept = pool.keep(utf8);
    release();
    std::memset(m_b, 0, sizeof m_b);
    pointAt(kept.data(), kept.size(), PoolMark);
}

// ---- TextPool --------------------------------------------------------------------------------

std::string_view TextPool::keep(std::string_view utf8)
{
    // A new block is started when the current one lacks room, and the old block's unused tail is
    // abandoned. Older blocks stay alive, so views already handed out stay valid.
    if (utf8.size() > m_room - m_used) {
        // A text longer than a block has a block of its own.
        const std::size_t room = std::max(BlockSize, utf8.size());
        // The block is left uninitialised, because every byte is written before its view is
        // returned.
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(room));
        m_used = 0;
        m_room = room;
    }
    char *at = m_blocks.back().get() + m_used;
    std::memcpy(at, utf8.data(), utf8.size());
    m_used += utf8.size();
    return {at, utf8.size()};
}

void CellText::set(const QString &text)
{
    const qsizetype n = text.size();
    if (n == 0) {
        clear();
        return;
    }
    // Short plain-ASCII texts (numbers, dates, codes) go straight in without a conversion buffer.
    if (n <= 15) {
        const QChar *s = text.constData();
        bool ascii = true;
        // A UTF-16 unit below 0x80 maps to exactly one UTF-8 byte, so n ASCII units become n
        // inline bytes.
        for (qsizetype i = 0; i < n; ++i)
            if (s[i].unicode() >= 0x80) { ascii = false; break; }
        if (ascii) {
            release();
            std::memset(m_b, 0, sizeof m_b);
            for (qsizetype i = 0; i < n; ++i)
                m_b[i] = static_cast<unsigned char>(s[i].unicode());
            m_b[15] = static_cast<unsigned char>(n);
            return;
        }
    }
    // This path takes longer or non-ASCII text. assign still stores it inline if the UTF-8 form is
    // 15 bytes or fewer.
    const QByteArray u = text.toUtf8();
    assign(std::string_view(u.constData(), std::size_t(u.size())));
}

QString CellText::text() const
{
    const std::string_view v = view();
    if (v.empty())
        return QString();
    // A cell keeps a U+FEFF at its start like any other character.
    return QeText::FromUtf8Exact(v.data(), qsizetype(v.size()));
}

// ---- Store -------------------------------------------------------------------------------------

void Store::setRows(int n)
{
    // Negative counts become zero. Since rows are contiguous, resizing adds or drops whole rows at
    // the end.
    n = std::max(0, n);
    if (n == m_rows)
        return;
    m_cells.resize(std::size_t(n) * std::size_t(m_cols));
    m_rowInfo.resize(std::size_t(n));
    m_rows = n;
}

void Store::setCols(int n)
{
    n = std::max(0, n);
    if (n == m_cols)
        return;
    // With no rows there are no cells to move, so only the column info changes.
    if (m_rows > 0) {
        // The row stride changes, so the cells are rebuilt. For example, going from 3 columns to 2
        // moves cell (1,0) from index 3 to index 2 and drops column 2.
        std::vector<CellText> cells(std::size_t(m_rows) * std::size_t(n));
        const int keep = std::min(n, m_cols);
        for (int r = 0; r < m_rows; ++r)
            for (int c = 0; c < keep; ++c)
                cells[std::size_t(r) * std::size_t(n) + std::size_t(c)] = std::move(cell(r, c));
        m_cells.swap(cells);
        if (n < m_cols) {
            // Formats at columns that no longer exist are dropped. A row whose list empties loses
            // the list entirely.
            for (RowInfo &ri : m_rowInfo) {
                if (!ri.formats)
                    continue;
                auto &f = *ri.formats;
                f.erase(std::remove_if(f.begin(), f.end(), [n](const auto &p) { return p.first >= n; }), f.end());
                if (f.empty())
                    ri.formats.reset();
            }
        }
    }
    m_colInfo.resize(std::size_t(n));
    m_cols = n;
}

void Store::insertRows(int at, int count)
{
    if (count <= 0)
        return;
    // An out-of-range position is clamped, so at equal to m_rows appends.
    at = std::clamp(at, 0, m_rows);
    // Grow by a quarter rather than doubling: long lists stay small, appends stay cheap.
    const std::size_t needCells = m_cells.size() + std::size_t(count) * std::size_t(m_cols);
    if (needCells > m_cells.capacity())
        m_cells.reserve(std::max(needCells, m_cells.size() + m_cells.size() / 4));
    const std::size_t needRows = m_rowInfo.size() + std::size_t(count);
    if (needRows > m_rowInfo.capacity())
        m_rowInfo.reserve(std::max(needRows, m_rowInfo.size() + m_rowInfo.size() / 4));
    // Inserting count rows adds count*m_cols cells at at*m_cols. For example, m_cols=4, at=2 and
    // count=1 inserts 4 cells starting at index 8.
    const auto cellAt = m_cells.begin() + std::ptrdiff_t(std::size_t(at) * std::size_t(m_cols));
    m_cells.insert(cellAt, std::size_t(count) * std::size_t(m_cols), CellText());
    std::vector<RowInfo> fresh(static_cast<std::size_t>(count));
    // RowInfo owns its format list through a unique_ptr, so the new rows are moved in, not copied.
    m_rowInfo.insert(m_rowInfo.begin() + at, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    m_rows += count;
}

void Store::removeRows(int at, int count)
{
    if (at < 0 || at >= m_rows || count <= 0)
        return;
    // The count is clipped to the rows left from at.
    count = std::min(count, m_rows - at);
    const auto first = m_cells.begin() + std::ptrdiff_t(std::size_t(at) * std::size_t(m_cols));
    m_cells.erase(first, first + std::ptrdiff_t(std::size_t(count) * std::size_t(m_cols)));
    m_rowInfo.erase(m_rowInfo.begin() + at, m_rowInfo.begin() + at + count);
    m_rows -= count;
}

void Store::moveColumn(int from, int to)
{
    if (from < 0 || from >= m_cols || to < 0 || to >= m_cols || from == to)
        return;
    // New position of an old column index.
    auto remap = [from, to](int c) {
        if (c == from)
            return to;
        if (from < to && c > from && c <= to)
            return c - 1;
        if (from > to && c >= to && c < from)
            return c + 1;
        return c;
    };
    for (int r = 0; r < m_rows; ++r) {
        CellText *base = &cell(r, 0);
        if (from < to)
            std::rotate(base + from, base + from + 1, base + to + 1);
        else
            std::rotate(base + to, base + from, base + from + 1);
        RowInfo &ri = m_rowInfo[std::size_t(r)];
        if (ri.formats) {
            for (auto &p : *ri.formats)
                p.first = remap(p.first);
            // Re-sorting is needed because format lookups use lower_bound on the column.
            std::sort(ri.formats->begin(), ri.formats->end(),
                      [](const auto &a, const auto &b) { return a.first < b.first; });
        }
    }
    if (from < to)
        std::rotate(m_colInfo.begin() + from, m_colInfo.begin() + from + 1, m_colInfo.begin() + to + 1);
    else
        std::rotate(m_colInfo.begin() + to, m_colInfo.begin() + from, m_colInfo.begin() + from + 1);
}

// order[i] is the absolute row whose contents end up at row first+i. The result is only correct if
// order holds each row from first to first+n-1 exactly once.
void Store::permuteRows(int first, const std::vector<int> &order)
{
    const int n = int(order.size());
    if (n == 0 || first < 0 || first + n > m_rows)
        return;
    // Follow the permutation's cycles, carrying one row at a time: no second copy of the list.
    std::vector<bool> done(static_cast<std::size_t>(n), false);
    std::vector<CellText> carry(static_cast<std::size_t>(m_cols));
    for (int start = 0; start < n; ++start) {
        // A row that stays in place, or one already placed by an earlier cycle, is skipped.
        if (done[std::size_t(start)] || order[std::size_t(start)] - first == start) {
            done[std::size_t(start)] = true;
            continue;
        }
        for (int c = 0; c < m_cols; ++c)
            carry[std::size_t(c)] = std::move(cell(first + start, c));
        RowInfo carryInfo = std::move(m_rowInfo[std::size_t(first + start)]);
        int i = start;
        // Example: first=0 and order={2,0,1}. Row 0 is carried out, row 0 takes row 2, row 2 takes
        // row 1, and row 1 takes the carried row. That leaves old rows 2, 0, 1 in order.
        for (;;) {
            done[std::size_t(i)] = true;
            const int src = order[std::size_t(i)] - first;
            if (src == start) {
                for (int c = 0; c < m_cols; ++c)
                    cell(first + i, c) = std::move(carry[std::size_t(c)]);
                m_rowInfo[std::size_t(first + i)] = std::move(carryInfo);
                break;
            }
            for (int c = 0; c < m_cols; ++c)
                cell(first + i, c) = std::move(cell(first + src, c));
            m_rowInfo[std::size_t(first + i)] = std::move(m_rowInfo[std::size_t(first + src)]);
            i = src;
        }
    }
}

// r must be a valid row. The returned pointer points into the row's vector, so a later
// formatForWrite or clearFormat on that row can invalidate it.
const CellFormat *Store::format(int r, int c) const
{
    const RowInfo &ri = m_rowInfo[std::size_t(r)];
    if (!ri.formats)
        return nullptr;
    const auto &f = *ri.formats;
    auto it = std::lower_bound(f.begin(), f.end(), c, [](const auto &p, int col) { return p.first < col; });
    if (it != f.end() && it->first == c)
        return &it->second;
    return nullptr;
}

CellFormat &Store::formatForWrite(int r, int c)
{
    RowInfo &ri = m_rowInfo[std::size_t(r)];
    if (!ri.formats)
        ri.formats = std::make_unique<std::vector<std::pair<int, CellFormat>>>();
    auto &f = *ri.formats;
    auto it = std::lower_bound(f.begin(), f.end(), c, [](const auto &p, int col) { return p.first < col; });
    if (it != f.end() && it->first == c)
        return it->second;
    // Inserting at the lower_bound position keeps the list sorted by column.
    it = f.insert(it, {c, CellFormat()});
    return it->second;
}

void Store::clearFormat(int r, int c)
{
    RowInfo &ri = m_rowInfo[std::size_t(r)];
    if (!ri.formats)
        return;
    auto &f = *ri.formats;
    auto it = std::lower_bound(f.begin(), f.end(), c, [](const auto &p, int col) { return p.first < col; });
    if (it != f.end() && it->first == c)
        f.erase(it);
    // A null list means the row has no formats, which format() and the other callers rely on.
    if (f.empty())
        ri.formats.reset();
}

void Store::pruneFormat(int r, int c)
{
    const CellFormat *f = format(r, c);
    if (f && f->isEmpty())
        clearFormat(r, c);
}

void Store::clearTexts(int r1, int c1, int r2, int c2)
{
    // Both ranges are inclusive and are not checked against the grid size.
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            cell(r, c).clear();
}

void Store::keepPool(std::unique_ptr<TextPool> pool)
{
    // Clearing m_pools frees the blocks that pooled cells point into, so each such cell first gets
    // a heap copy. At most one pool is kept afterwards.
    if (!m_pools.empty()) {
        for (CellText &ct : m_cells)
            if (ct.isPooled())
                ct.assign(ct.view());   // a copy of its own, made while the pool is still there
        m_pools.clear();
    }
    // A null or empty pool is not kept.
    if (pool && !pool->isEmpty())
        m_pools.push_back(std::move(pool));
}

void Store::clearFormats(int r1, int c1, int r2, int c2)
{
    for (int r = r1; r <= r2; ++r) {
        RowInfo &ri = m_rowInfo[std::size_t(r)];
        if (!ri.formats)
            continue;
        auto &f = *ri.formats;
        // The column range c1..c2 is inclusive, and rows left with no formats drop their list.
        f.erase(std::remove_if(f.begin(), f.end(), [c1, c2](const auto &p) { return p.first >= c1 && p.first <= c2; }),
                f.end());
        if (f.empty())
            ri.formats.reset();
    }
}

} // namespace qeflex
