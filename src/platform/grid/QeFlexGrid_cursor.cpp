// QeFlexGrid's current cell and selection: moving the cursor from code and from the view, the
// rows at the view's edges, and where the keys move the cursor.

#include "platform/grid/QeFlexGrid.h"
#include "platform/grid/QeFlexGrid_p.h"

#include <QItemSelection>
#include <QScrollBar>

#include <algorithm>

// ---- cursor and selection --------------------------------------------------------------------

void QeFlexGrid::moveCursorTo(int row, int col, bool fromView, bool scroll)
{
    // The old cell is kept before the fields change so that AfterRowColChange reports both cells:
    // a move from (2,1) to (5,1) emits (2,1,5,1).
    const int oldRow = m_row, oldCol = m_col;
    // Making the same cell current again emits no LeaveCell, EnterCell or AfterRowColChange; a
    // call from the view changes nothing here.
    if (row == m_row && col == m_col) {
        // The cell made current again from code is brought into view as a move brings it.
        if (!fromView && (scroll || m_rowSel != row || m_colSel != col)) {
            m_rowSel = row;
            m_colSel = col;
            // A pending request to scroll is kept: a later call with scroll false never clears it.
            m_scrollToCurrent = m_scrollToCurrent || scroll;
            touch(DirtyCurrent);
        }
        return;
    }
    // LeaveCell fires while m_row and m_col still hold the old cell, so its handlers read the cell
    // being left.
    emit LeaveCell();
    // Each move collapses the selection to the new cell, because the selection's other end is set
    // to the cursor too.
    m_row = m_rowSel = row;
    m_col = m_colSel = col;
    // When the view made the move, it already shows the new current cell, so only moves made from
    // code mark it dirty.
    if (!fromView) {
        m_scrollToCurrent = m_scrollToCurrent || scroll;
        touch(DirtyCurrent);
    }
    // EnterCell and AfterRowColChange fire only after the fields hold the new cell.
    emit EnterCell();
    emit AfterRowColChange(oldRow, oldCol, row, col);
}

void QeFlexGrid::setRow(int row)
{
    // -1 is accepted as no row; values out of range are ignored and emit nothing.
    if (row < -1 || row >= Rows())
        return;
    moveCursorTo(row, m_col, false);
}

void QeFlexGrid::setCol(int col)
{
    if (col < -1 || col >= Cols())
        return;
    moveCursorTo(m_row, col, false);
}

// Only the selection's other end moves; the cursor stays, so no cell signals fire, only SelChange.
void QeFlexGrid::setRowSel(int row)
{
    if (row < -1 || row >= Rows())
        return;
    m_rowSel = row;
    touch(DirtyCurrent);
    emit SelChange();
}

void QeFlexGrid::setColSel(int col)
{
    if (col < -1 || col >= Cols())
        return;
    m_colSel = col;
    touch(DirtyCurrent);
    emit SelChange();
}

void QeFlexGrid::Select(int row1, int col1, int row2, int col2)
{
    // A negative second corner selects a single cell: Select(3,2) selects (3,2) to (3,2).
    if (row2 < 0) row2 = row1;
    if (col2 < 0) col2 = col1;
    if (!validCell(row1, col1) || !validCell(row2, col2))
        return;
    // The cursor moves first because moveCursorTo resets the selection end; setting the end
    // afterwards is what keeps the second corner.
    moveCursorTo(row1, col1, false);
    m_rowSel = row2;
    m_colSel = col2;
    touch(DirtyCurrent);
    emit SelChange();
}

void QeFlexGrid::setSelectionMode(int mode)
{
    m_selectionMode = mode;
    switch (mode) {
    case flexSelectionByRow:
        setSelectionBehavior(QAbstractItemView::SelectRows);
        QTableView::setSelectionMode(QAbstractItemView::ContiguousSelection);
        break;
    case flexSelectionByColumn:
        setSelectionBehavior(QAbstractItemView::SelectColumns);
        QTableView::setSelectionMode(QAbstractItemView::ContiguousSelection);
        break;
    case flexSelectionListBox:
        setSelectionBehavior(QAbstractItemView::SelectRows);
        QTableView::setSelectionMode(QAbstractItemView::ExtendedSelection);
        break;
    // Any other mode value falls here and selects single cells in a contiguous block.
    default:
        setSelectionBehavior(QAbstractItemView::SelectItems);
        QTableView::setSelectionMode(QAbstractItemView::ContiguousSelection);
        break;
    }
    touch(DirtyCurrent);
}

int QeFlexGrid::TopRow()
{
    ensureSynced();
    // rowAt(0) is the view row at the viewport's top, -1 on an empty view; when no grid row maps,
    // the first non-fixed row is reported.
    const int vr = rowAt(0);
    const int r = gridRowOf(vr < 0 ? 0 : vr);
    return r < 0 ? m_fixedRows : r;
}

void QeFlexGrid::setTopRow(int row)
{
    ensureSynced();
    // m_visibleRows must be ascending; a hidden row resolves to the next visible row below it, and
    // a row past the last visible one leaves the scroll as it is.
    auto it = std::lower_bound(m_visibleRows.begin(), m_visibleRows.end(), row);
    if (it == m_visibleRows.end())
        return;
    const int vr = int(it - m_visibleRows.begin());
    verticalScrollBar()->setValue(vr);
}

int QeFlexGrid::BottomRow()
{
    ensureSynced();
    // The viewport's last pixel row; below the last row rowAt gives -1 and the last visible row
    // stands in.
    int vr = rowAt(viewport()->height() - 1);
    if (vr < 0)
        vr = int(m_visibleRows.size()) - 1;
    const int r = gridRowOf(vr);
    return r < 0 ? m_fixedRows : r;
}

void QeFlexGrid::ShowCell(int row, int col)
{
    ensureSynced();
    // A negative column uses column 0.
    const QModelIndex idx = viewIndex(row, std::max(col, 0));
    if (idx.isValid())
        scrollTo(idx);
}

void QeFlexGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // While m_syncing is set the grid is pushing its own state into the view, so those changes do
    // not come back as moves.
    if (m_syncing)
        return;
    int r = current.isValid() ? gridRowOf(current.row()) : -1;
    int c = current.isValid() ? current.column() : -1;
    // With 1 fixed column, a click on column 0 lands on column 1; the view is marked to show the
    // changed cell.
    if (c >= 0 && c < m_fixedCols && Cols() > m_fixedCols) {
        c = m_fixedCols;
        touch(DirtyCurrent);
    }
    if (r == m_row && c == m_col)
        return;
    bool cancel = false;
    // A handler that sets cancel keeps the grid's cell, and the view is marked to return to it.
    emit BeforeRowColChange(m_row, m_col, r, c, &cancel);
    if (cancel) {
        touch(DirtyCurrent);
        return;
    }
    m_searchTyped.clear();
    moveCursorTo(r, c, true);
}

void QeFlexGrid::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTableView::selectionChanged(selected, deselected);
    if (m_syncing)
        return;
    const QModelIndex cur = currentIndex();
    if (!cur.isValid())
        return;
    const QItemSelection sel = selectionModel()->selection();
    // The range holding the current cell gives its opposite corner as the selection end: rows 2 to
    // 5 with the cursor on row 2 give RowSel 5.
    for (const QItemSelectionRange &range : sel) {
        if (!range.contains(cur))
            continue;
        const int otherRow = range.top() == cur.row() ? range.bottom() : range.top();
        const int otherCol = range.left() == cur.column() ? range.right() : range.left();
        m_rowSel = gridRowOf(otherRow);
        m_colSel = otherCol;
        emit SelChange();
        return;
    }
}

int QeFlexGrid::firstScrollableCol() const
{
    for (int c = m_fixedCols; c < Cols(); ++c)
        if (!isColumnHidden(c))
            return c;
    // When every non-fixed column is hidden, the first non-fixed column is still returned.
    return m_fixedCols;
}

QModelIndex QeFlexGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // On a hidden column (an id column outside developer mode) the view finds no cell to go
    // to up or down, the column having no place on the screen: the cursor goes from row to
    // row in its own column, a page as far as a shown cell of its row would.
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && isColumnHidden(cur.column())) {
        const int last = m_model->rowCount() - 1;
        const int top = rowViewportPosition(cur.row());
        int vr = -1;
        switch (action) {
        case MoveUp:
            vr = std::max(cur.row() - 1, 0);
            break;
        case MoveDown:
            vr = std::min(cur.row() + 1, last);
            break;
        case MovePageUp:
            // One viewport height above the current row's top; past the first row this gives row
            // 0.
            vr = rowAt(top - viewport()->height());
            if (vr < 0)
                vr = 0;
            break;
        case MovePageDown:
            // One viewport height below the current row's bottom pixel; past the end this gives
            // the last row.
            vr = rowAt(top + rowHeight(cur.row()) - 1 + viewport()->height());
            if (vr < 0)
                vr = last;
            break;
        default:
            break;
        }
        if (vr >= 0)
            return m_model->index(vr, cur.column());
    }
    QModelIndex idx = QTableView::moveCursor(action, modifiers);
    // A move the view resolves into a fixed column is turned back, but only when non-fixed columns
    // exist.
    if (idx.isValid() && idx.column() < m_fixedCols && Cols() > m_fixedCols) {
        // Home goes to the first column the cursor may stand on; Left stays at the edge.
        if (action == MoveHome)
            return m_model->index(idx.row(), firstScrollableCol());
        if (action == MoveLeft || action == MovePrevious)
            return currentIndex().isValid() ? currentIndex() : m_model->index(idx.row(), m_fixedCols);
        // Any other move into the fixed columns lands on the first non-fixed column.
        return m_model->index(idx.row(), m_fixedCols);
    }
    return idx;
}
