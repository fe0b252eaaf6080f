// QeFlexGrid's row arithmetic: type-to-search, sorting, subtotal rows and the outline that
// folds them. Numbers in cells are read with parseCellNumber (QeFlexGrid_cells.cpp).

#include "platform/grid/QeFlexGrid.h"
#include "platform/grid/QeFlexGrid_p.h"

#include "platform/Currency.h"
#include "platform/VB.h"

#include <algorithm>
#include <cmath>

using qeflex::CellFormat;
using qeflex::RowInfo;
using qeflex::internal::CellNumber;
using qeflex::internal::parseCellNumber;

namespace {

// Running total of cell numbers: exact while every value is exact and the total stays inside
// the range of money values; past it the total goes on as a double, never wrapped round.
struct NumberSum {
    int64_t raw = 0;
    double inexact = 0;
    bool anyInexact = false;
    int count = 0;
    void add(const CellNumber &n)
    {
        ++count;
        int64_t sum = 0;
        // A value joins the exact total only while adding it neither overflows 64 bits nor leaves
        // the money range that Currency::fromRaw checks; otherwise its double goes into the
        // inexact part, so a sum past the range keeps growing as a double rather than wrapping.
        if (n.exact && !__builtin_add_overflow(raw, n.raw, &sum) && !Currency::fromRaw(sum).isOverflow()) raw = sum;
        else { inexact += n.value; anyInexact = true; }
    }
    // raw is in ten-thousandths, so a raw total of 35000 with no inexact part gives 3.5.
    double value() const { return double(raw) / 10000.0 + inexact; }
    // Sample variance of the values added through addCell (0 for fewer than two).
    double variance() const
    {
        // With fewer than two values the sample variance has no divisor, so 0 stands for it.
        if (count < 2) return 0;
        const double mean = value() / count;
        // Sum of squares less count times mean squared, over count minus one. For 1, 2 and 3 that
        // is 14 minus 3 times 4, over 2, which gives 1. Rounding can push a near-zero result below
        // zero, so it is floored at 0.
        return std::max(0.0, (sumSq - count * mean * mean) / (count - 1));
    }
    // A cell's number, a text that is no number counting as 0, also kept for the smallest,
    // largest and the variance.
    void addCell(const CellNumber &num)
    {
        // A non-number still counts: "1.5", "abc" and "2" give a count of 3, a sum of 3.5 and a
        // mean of about 1.1667.
        const double v = num.ok ? num.value : 0.0;
        add(num.ok ? num : CellNumber{true, true, 0, 0});
        sumSq += v * v;
        // The first value replaces the 0 that minV and maxV start at, so values 5 and 7 give a
        // smallest of 5, not 0.
        if (count == 1) { minV = maxV = v; }
        minV = std::min(minV, v);
        maxV = std::max(maxV, v);
    }
    double minV = 0, maxV = 0, sumSq = 0;
    QString text(const QString &format) const
    {
        // A total that stayed exact is written as a money value; one that went past it is written
        // as a double with 15 significant digits.
        if (!anyInexact) {
            const Currency c = Currency::fromRaw(raw);
            return format.isEmpty() ? c.toPlainText() : vb::Format(c, format);
        }
        const double v = value();
        return format.isEmpty() ? QString::number(v, 'g', 15) : vb::Format(v, format);
    }
};

} // namespace

// ---- type-to-search and sorting ---------------------------------------------------------------

bool QeFlexGrid::AutoSearchFor(const QString &typed)
{
    // Only a non-empty text typed while the cursor is on an existing column searches.
    if (typed.isEmpty() || m_col < 0 || m_col >= Cols())
        return false;
    // The shown rows are brought up to date first, as the search walks m_visibleRows.
    ensureSynced();
    auto matches = [&](int r) { return displayText(r, m_col).startsWith(typed, Qt::CaseInsensitive); };
    auto hit = [&](int r) {
        moveCursorTo(r, m_col, false);
        ShowCell(r, m_col);
        return true;
    };
    // From the cursor the search wraps round: rows from the cursor's row to the end come first,
    // then rows from the top up to it. lower_bound needs m_visibleRows in ascending row order, and
    // finds the cursor's row or the next shown one after it.
    if (m_autoSearch == flexSearchFromCursor && m_row >= m_fixedRows) {
        auto it = std::lower_bound(m_visibleRows.begin(), m_visibleRows.end(), m_row);
        for (auto i = it; i != m_visibleRows.end(); ++i)
            if (matches(*i)) return hit(*i);
        for (auto i = m_visibleRows.begin(); i != it; ++i)
            if (matches(*i)) return hit(*i);
        return false;
    }
    // Otherwise, or when the cursor is in the fixed rows, the first shown row whose displayed text
    // starts with the typed text, in any case, wins.
    for (int r : m_visibleRows)
        if (matches(r))
            return hit(r);
    return false;
}

void QeFlexGrid::setExplorerBar(int mode)
{
    m_explorerBar = mode;
    // Header sections can be dragged only while the flexExMove bit is set.
    m_header->setSectionsMovable((mode & flexExMove) != 0);
    touch(DirtyPaint);
}

void QeFlexGrid::headerSectionMoved(int logical, int oldVisual, int newVisual)
{
    // moveSection below moves a section again, which can call back here; the flag keeps that inner
    // call from moving anything.
    if (m_syncing)
        return;
    // The header only shows the move; the grid moves the column itself, so that column
    // numbers stay the positions on screen.
    m_syncing = true;
    m_header->moveSection(newVisual, oldVisual);
    m_syncing = false;
    // A column may not leave the fixed columns or enter them: the header has already been put
    // back, and only a rebuild follows.
    if (logical < m_fixedCols || newVisual < m_fixedCols) {
        touch(DirtyStructure);
        return;
    }
    setColPosition(logical, newVisual);
    emit AfterMoveColumn(newVisual, logical);
}

namespace {
struct SortKey {
    bool number = false;
    double value = 0;
    QString text;
};
} // namespace

void QeFlexGrid::sortRows(int firstRow, int lastRow, const std::vector<std::pair<int, int>> &keys)
{
    if (firstRow < 0 || lastRow >= Rows() || firstRow >= lastRow || keys.empty())
        return;
    if (m_editing)
        FinishEditing(false);
    // The keys are read once into a table of n rows by k keys, row-major: row i's key ki sits at i
    // times k plus ki.
    const int n = lastRow - firstRow + 1;
    const int k = int(keys.size());
    std::vector<SortKey> table(std::size_t(n) * std::size_t(k));
    for (int ki = 0; ki < k; ++ki) {
        const int col = keys[std::size_t(ki)].first;
        const int order = keys[std::size_t(ki)].second;
        const bool dateCol = m_store.col(col).dataType == flexDTDate;
        const bool numeric = order == flexSortNumericAscending || order == flexSortNumericDescending;
        for (int i = 0; i < n; ++i) {
            SortKey &key = table[std::size_t(i) * std::size_t(k) + std::size_t(ki)];
            const qeflex::CellText &ct = m_store.cell(firstRow + i, col);
            const CellNumber num = parseCellNumber(ct.view());
            // Numbers compare by value; their text is only needed by the text orders.
            const bool textOrder = order >= flexSortStringNoCaseAscending && order <= flexSortStringDescending;
            // A cell that reads as a number sorts by its value whatever the column's type.
            if (num.ok) {
                key.number = true;
                key.value = num.value;
                if (textOrder)
                    key.text = ct.text();
                continue;
            }
            key.text = ct.text();
            // In a date column a text that reads as a date becomes days since vb::DayZero plus the
            // day's fraction, so 6:00 adds 0.25.
            if (dateCol && !ct.isEmpty()) {
                const QDateTime d = vb::CDate(key.text);
                if (d.isValid()) {
                    key.number = true;
                    key.value = double(vb::DaysBetween(vb::DayZero(), vb::DateOnly(d))) + d.time().msecsSinceStartOfDay() / 86400000.0;
                }
            } else if (numeric) {
                key.number = true;
                key.value = 0;
            }
        }
    }
    // A number met by a text (generic order) compares by its own text.
    auto textOf = [](const SortKey &k) { return k.number && k.text.isEmpty() ? QString::number(k.value, 'g', 15) : k.text; };
    auto compareKey = [&textOf](const SortKey &a, const SortKey &b, int order) {
        int res = 0;
        switch (order) {
        case flexSortNumericAscending:
        case flexSortNumericDescending:
            res = (a.value < b.value) ? -1 : (a.value > b.value ? 1 : 0);
            break;
        case flexSortStringAscending:
        case flexSortStringDescending:
            res = a.text.compare(b.text, Qt::CaseSensitive);
            break;
        case flexSortStringNoCaseAscending:
        case flexSortStringNoCaseDescending:
            res = a.text.compare(b.text, Qt::CaseInsensitive);
            break;
        // In the generic order, 3.5 against "abc" compares the text "3.5" with "abc".
        default: // generic: numbers (and dates) by value, everything else as text
            if (a.number && b.number)
                res = (a.value < b.value) ? -1 : (a.value > b.value ? 1 : 0);
            else
                res = textOf(a).compare(textOf(b), Qt::CaseInsensitive);
            break;
        }
        // Each order's descending form only flips the sign of the comparison, so ties stay ties.
        const bool descending = order == flexSortGenericDescending || order == flexSortNumericDescending
            || order == flexSortStringDescending || order == flexSortStringNoCaseDescending;
        return descending ? -res : res;
    };
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        order[std::size_t(i)] = i;
    // A stable sort keeps rows that tie on every key in the order they had. A key whose order is
    // flexSortNone is passed over, and the keys' order in the list is their priority.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (int ki = 0; ki < k; ++ki) {
            const int o = keys[std::size_t(ki)].second;
            if (o == flexSortNone)
                continue;
            const int res = compareKey(table[std::size_t(a) * std::size_t(k) + std::size_t(ki)],
                                       table[std::size_t(b) * std::size_t(k) + std::size_t(ki)], o);
            if (res != 0)
                return res < 0;
        }
        return false;
    });
    // The sort works on indexes from 0; permuteRows gets grid rows, so firstRow is added to each.
    for (int &o : order)
        o += firstRow;
    m_store.permuteRows(firstRow, order);
    touch(DirtyStructure);
}

void QeFlexGrid::SortByColumn(int col, int order)
{
    if (col < 0 || col >= Cols())
        return;
    m_sortCol = col;
    m_sortOrder = order;
    // The whole body is sorted, every row under the fixed rows, by this one column.
    sortRows(m_fixedRows, Rows() - 1, {{col, order}});
    touch(DirtyPaint);
}

void QeFlexGrid::setSort(int order)
{
    if (order == flexSortNone || Cols() == 0)
        return;
    int r1 = std::min(m_row, m_rowSel), r2 = std::max(m_row, m_rowSel);
    // A selection of one row, or one reaching into the fixed rows, sorts the whole body instead.
    if (r1 == r2 || r1 < m_fixedRows) {
        r1 = m_fixedRows;
        r2 = Rows() - 1;
    }
    const int c1 = std::max(0, std::min(m_col, m_colSel));
    const int c2 = std::min(Cols() - 1, std::max(m_col, m_colSel));
    std::vector<std::pair<int, int>> keys;
    // Each selected column becomes a key, the leftmost deciding first; flexSortUseColSort takes
    // each column's own sort setting.
    for (int c = c1; c <= c2; ++c) {
        int o = order;
        if (order == flexSortUseColSort)
            o = m_store.col(c).sort;
        keys.emplace_back(c, o);
    }
    sortRows(r1, r2, keys);
}

// ---- totals and outline ------------------------------------------------------------------------

void QeFlexGrid::removeSubtotalRows()
{
    bool any = false;
    // A pass that stops at the first sum row, so a grid with none changes nothing and ends no
    // editing.
    for (int r = m_fixedRows; r < Rows() && !any; ++r)
        any = m_store.row(r).subtotal;
    if (!any)
        return;
    if (m_editing)
        FinishEditing(false);
    // Runs of sum rows go in one cut each, from the bottom up.
    for (int r = Rows() - 1; r >= m_fixedRows;) {
        if (!m_store.row(r).subtotal) {
            --r;
            continue;
        }
        int first = r;
        while (first - 1 >= m_fixedRows && m_store.row(first - 1).subtotal)
            --first;
        // The run's figures are uncounted before its rows go.
        countFigures(first, 0, r, Cols() - 1, -1);
        m_store.removeRows(first, r - first + 1);
        r = first - 1;
    }
    // A cursor left past the last row goes to the new last row, or to -1 when only fixed rows
    // remain.
    if (m_row >= Rows()) m_row = Rows() - 1 >= m_fixedRows ? Rows() - 1 : -1;
    if (m_rowSel >= Rows()) m_rowSel = m_row;
    touch(DirtyStructure);
}

void QeFlexGrid::Subtotal(int function, int groupOn, int totalOn, const QString &format, qint64 backColor,
                          qint64 foreColor, bool fontBold, const std::optional<QString> &caption, int matchFrom,
                          bool totalOnly)
{
    Q_UNUSED(totalOnly);
    if (function == flexSTClear) {
        removeSubtotalRows();
        return;
    }
    if (Cols() == 0 || groupOn >= Cols())
        return;
    if (m_editing)
        FinishEditing(false);
    // Rows match over columns matchFrom to groupOn, so matchFrom is kept between 0 and groupOn.
    matchFrom = std::clamp(matchFrom, 0, std::max(groupOn, 0));
    // A groupOn below 0 makes level -1: a single grand total over all the body's data rows.
    const int level = groupOn < 0 ? -1 : groupOn;
    const bool above = m_subtotalPosition == flexSTAbove;

    // Groups of consecutive data rows; sum rows of this level or an outer one end a group,
    // deeper ones are passed over.
    struct Group { int first; int last; };
    std::vector<Group> groups;
    auto sameGroup = [&](int a, int b) {
        for (int c = matchFrom; c <= groupOn; ++c)
            if (m_store.cell(a, c).view() != m_store.cell(b, c).view())
                return false;
        return true;
    };
    int start = -1, prev = -1;
    for (int r = m_fixedRows; r < Rows(); ++r) {
        const RowInfo &ri = m_store.row(r);
        if (ri.subtotal) {
            // Only under a real level does a sum row end a group. For level -1 sum rows are passed
            // over, and the groups are merged below in any case.
            if (ri.outlineLevel <= level && start >= 0 && level >= 0) {
                groups.push_back({start, prev});
                start = -1;
            }
            continue;
        }
        if (start < 0) {
            start = prev = r;
            continue;
        }
        if (level >= 0 && !sameGroup(start, r)) {
            groups.push_back({start, prev});
            start = r;
        }
        prev = r;
    }
    if (start >= 0)
        groups.push_back({start, prev});
    if (groups.empty())
        return;
    if (level < 0)
        groups = {{groups.front().first, groups.back().last}};

    NumberSum grand;
    // Percent needs the total over every group's data rows before any group is written.
    if (function == flexSTPercent && totalOn >= 0 && totalOn < Cols())
        for (const Group &g : groups)
            for (int r = g.first; r <= g.last; ++r)
                if (!m_store.row(r).subtotal)
                    grand.add(parseCellNumber(m_store.cell(r, totalOn).view()));

    // Captions go into the outline column, kept inside the grid's columns.
    const int capCol = std::clamp(m_outlineCol, 0, Cols() - 1);
    // Bottom-up, so inserted rows do not move the groups still to come.
    for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
        // A sum row already standing for this group and level is reused and not duplicated. For
        // level -1 that is the first sum row of level -1 anywhere.
        int node = -1;
        if (level < 0) {
            for (int r = m_fixedRows; r < Rows(); ++r)
                if (m_store.row(r).subtotal && m_store.row(r).outlineLevel == -1) { node = r; break; }
        } else if (above) {
            // Above: the search climbs through the sum rows directly over the group and stops at
            // an outer level.
            for (int r = g->first - 1; r >= m_fixedRows && m_store.row(r).subtotal; --r) {
                if (m_store.row(r).outlineLevel == level) { node = r; break; }
                if (m_store.row(r).outlineLevel < level) break;
            }
        } else {
            // Below: the same search runs down through the sum rows that follow the group.
            for (int r = g->last + 1; r < Rows() && m_store.row(r).subtotal; ++r) {
                if (m_store.row(r).outlineLevel == level) { node = r; break; }
                if (m_store.row(r).outlineLevel < level) break;
            }
        }
        int first = g->first, last = g->last;
        if (node < 0) {
            int at;
            if (above) {
                at = first;
            } else {
                // Inserted after the deeper sum rows that close the group's last inner group.
                at = last + 1;
                while (at < Rows() && m_store.row(at).subtotal && m_store.row(at).outlineLevel > level)
                    ++at; // deeper sums of the last inner group stay inside
            }
            m_store.insertRows(at, 1);
            // A row put in at or above the group moves the group's rows down by one.
            if (at <= first) { ++first; ++last; }
            node = at;
            RowInfo &ri = m_store.row(node);
            ri.subtotal = true;
            ri.outlineLevel = int16_t(level);
            // The looks first, so the row's figures are counted as they show.
            for (int c = m_fixedCols; c < Cols(); ++c) {
                CellFormat &f = m_store.formatForWrite(node, c);
                if (backColor >= 0) { f.back = quint32(backColor); f.has |= CellFormat::HasBack; }
                if (foreColor >= 0) { f.fore = quint32(foreColor); f.has |= CellFormat::HasFore; }
                f.bold = fontBold;
                f.has |= CellFormat::HasBold;
            }
            const QString groupText = level >= 0 ? m_store.cell(first, groupOn).text() : QString();
            // The caption defaults to the group's text, or "Grand Total". A given caption has "%s"
            // replaced by the group's text, so "Total %s" for group "Rent" reads "Total Rent".
            QString cap = caption.has_value() ? *caption : (level >= 0 ? groupText : QStringLiteral("Grand Total"));
            cap.replace(QLatin1String("%s"), groupText);
            putText(node, capCol, cap);
        }
        // A reused row keeps its caption; only the total below is written.
        if (function == flexSTNone || totalOn < 0 || totalOn >= Cols())
            continue;
        NumberSum sum;
        // Data rows only: deeper sum rows inside the group are skipped, so they are not counted
        // twice.
        for (int r = first; r <= last; ++r) {
            if (m_store.row(r).subtotal)
                continue;
            sum.addCell(parseCellNumber(m_store.cell(r, totalOn).view()));
        }
        QString out;
        const int cnt = sum.count;
        switch (function) {
        case flexSTSum: out = sum.text(format); break;
        case flexSTCount: out = format.isEmpty() ? QString::number(cnt) : vb::Format(double(cnt), format); break;
        case flexSTAverage: {
            const double avg = cnt ? sum.value() / cnt : 0;
            out = format.isEmpty() ? QString::number(avg, 'g', 15) : vb::Format(avg, format);
            break;
        }
        case flexSTMax: out = format.isEmpty() ? QString::number(sum.maxV, 'g', 15) : vb::Format(sum.maxV, format); break;
        case flexSTMin: out = format.isEmpty() ? QString::number(sum.minV, 'g', 15) : vb::Format(sum.minV, format); break;
        case flexSTPercent: {
            // For example, a group summing 25 out of a grand total of 200 shows 12.5; a grand
            // total of 0 shows 0.
            const double pct = grand.value() != 0 ? sum.value() / grand.value() * 100.0 : 0;
            out = format.isEmpty() ? QString::number(pct, 'g', 15) : vb::Format(pct, format);
            break;
        }
        case flexSTStd:
        case flexSTVar: {
            const double var = sum.variance();
            const double v = function == flexSTStd ? std::sqrt(var) : var;
            out = format.isEmpty() ? QString::number(v, 'g', 15) : vb::Format(v, format);
            break;
        }
        default: break;
        }
        putText(node, totalOn, out);
    }
    touch(DirtyStructure);
}

double QeFlexGrid::Aggregate(int function, int row1, int col1, int row2, int col2) const
{
    // The corners may come in any order and are clamped to the grid, so an empty range leaves a
    // count of 0 and every result 0.
    if (row1 > row2) std::swap(row1, row2);
    if (col1 > col2) std::swap(col1, col2);
    row1 = std::max(row1, 0);
    col1 = std::max(col1, 0);
    row2 = std::min(row2, Rows() - 1);
    col2 = std::min(col2, Cols() - 1);
    NumberSum sum;
    for (int r = row1; r <= row2; ++r) {
        // Sum rows in the body are skipped, but fixed rows are counted; a text that is no number
        // counts as 0.
        if (m_store.row(r).subtotal && r >= m_fixedRows)
            continue;
        for (int c = col1; c <= col2; ++c)
            sum.addCell(parseCellNumber(m_store.cell(r, c).view()));
    }
    const int cnt = sum.count;
    switch (function) {
    case flexSTSum: return sum.value();
    case flexSTCount: return cnt;
    case flexSTAverage: return cnt ? sum.value() / cnt : 0;
    case flexSTMax: return sum.maxV;
    case flexSTMin: return sum.minV;
    case flexSTStd: return std::sqrt(sum.variance());
    case flexSTVar: return sum.variance();
    default: return 0;
    }
}

void QeFlexGrid::Outline(int level)
{
    bool changed = false;
    for (int r = m_fixedRows; r < Rows(); ++r) {
        RowInfo &ri = m_store.row(r);
        if (!ri.subtotal)
            continue;
        // A level below 0 expands every sum row. Otherwise each sum row at that level or deeper is
        // collapsed and the outer ones expanded, so Outline(1) collapses levels 1 and 2 and leaves
        // level 0 open.
        const bool collapse = level >= 0 && ri.outlineLevel >= level;
        if (ri.collapsed != collapse) {
            ri.collapsed = collapse;
            changed = true;
        }
    }
    // Only a change marks the folds for settling, as setIsCollapsed does, and rebuilds.
    if (changed) {
        m_mayFold = true;
        touch(DirtyStructure);
    }
}

void QeFlexGrid::setOutlineCol(int col)
{
    m_outlineCol = std::max(0, col);
    touch(DirtyPaint);
}

void QeFlexGrid::setOutlineBar(int mode)
{
    m_outlineBar = mode;
    touch(DirtyPaint);
}
