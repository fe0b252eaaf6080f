// QeFlexGrid's rows: their data, hidden and folded marks, heights, sum-row and outline marks,
// rows added, removed and found. Rows fitted to their texts are fitted in QeFlexGrid_fit.cpp.

#include "platform/grid/QeFlexGrid.h"
#include "platform/grid/QeFlexGrid_p.h"

#include "platform/VB.h"

#include <algorithm>

using qeflex::RowInfo;

// ---- rows ------------------------------------------------------------------------------------

QVariant QeFlexGrid::RowData(int row) const
{
    return row >= 0 && row < Rows() ? m_store.row(row).data : QVariant();
}

void QeFlexGrid::setRowData(int row, const QVariant &data)
{
    if (row >= 0 && row < Rows())
        m_store.row(row).data = data;
}

bool QeFlexGrid::RowHidden(int row) const
{
    return row >= 0 && row < Rows() && m_store.row(row).hidden;
}

bool QeFlexGrid::RowFolded(int row) const
{
    if (row < 0 || row >= Rows())
        return false;
    if (m_foldsStale)
        const_cast<QeFlexGrid *>(this)->settleFolds();
    return m_store.row(row).folded;
}

void QeFlexGrid::setRowHidden(int row, bool hidden)
{
    if (row < 0 || row >= Rows() || m_store.row(row).hidden == hidden)
        return;
    // A row put out of sight goes with what is being typed into it, as a removed row does.
    if (hidden && m_editing && m_editRow == row)
        FinishEditing(false);
    // A hidden row's figures size nothing; shown again, they count again.
    countRowFigures(row, -1);
    m_store.row(row).hidden = hidden;
    countRowFigures(row, +1);
    touch(DirtyStructure);
}

int QeFlexGrid::RowHeight(int row) const
{
    if (row < 0 || row >= Rows())
        return 0;
    // A row kept fitted to its texts that has not been fitted since the fit last changed is
    // fitted now, and keeps its height for the fit's generation: a print or an export asks for
    // every row, and a second one measures nothing again. Its section takes the height when the
    // row comes into sight.
    if (m_rowFit || m_store.row(row).heightTwips < 0) {
        settleRowFit();
        if (!rowFitCurrent(row))
            const_cast<QeFlexGrid *>(this)->fitRow(row);
    }
    const int t = m_store.row(row).heightTwips;
    return t >= 0 ? std::max(t, m_rowHeightMin) : vb::PixelsToTwips(rowHeightPx(row));
}

void QeFlexGrid::setRowHeight(int row, int twips)
{
    if (row < 0 || row >= Rows())
        return;
    // A height set stands: the rows are no longer kept fitted to their texts, and keep the
    // heights their texts give them now, those not yet seen too.
    if (m_rowFit) {
        settleRowFit();
        for (int r = 0; r < Rows(); ++r)
            if (!rowFitCurrent(r))
                fitRow(r);
        m_rowFit.reset();
    }
    m_store.row(row).heightTwips = twips < 0 ? -1 : twips;
    m_rowHeightsSet = true;
    touch(DirtyGeometry);
}

void QeFlexGrid::setRowHeightMin(int twips)
{
    m_rowHeightMin = std::max(0, twips);
    m_rowHeightsSet = true;
    touch(DirtyGeometry);
}

bool QeFlexGrid::IsSubtotal(int row) const
{
    return row >= 0 && row < Rows() && m_store.row(row).subtotal;
}

void QeFlexGrid::setIsSubtotal(int row, bool on)
{
    if (row < 0 || row >= Rows() || m_store.row(row).subtotal == on)
        return;
    countRowFigures(row, -1);
    m_store.row(row).subtotal = on;
    countRowFigures(row, +1);
    // A sum row shows no list's text.
    rowDrawsAnew(row);
    touch(DirtyStructure);
}

int QeFlexGrid::RowOutlineLevel(int row) const
{
    return row >= 0 && row < Rows() ? m_store.row(row).outlineLevel : 0;
}

void QeFlexGrid::setRowOutlineLevel(int row, int level)
{
    if (row < 0 || row >= Rows())
        return;
    m_store.row(row).outlineLevel = int16_t(level);
    touch(DirtyStructure);
}

int QeFlexGrid::IsCollapsed(int row) const
{
    if (row < 0 || row >= Rows())
        return flexOutlineExpanded;
    return m_store.row(row).collapsed ? flexOutlineCollapsed : flexOutlineExpanded;
}

void QeFlexGrid::setIsCollapsed(int row, int state)
{
    if (row < 0 || row >= Rows())
        return;
    const bool collapsed = state == flexOutlineCollapsed;
    if (m_store.row(row).collapsed == collapsed)
        return;
    m_store.row(row).collapsed = collapsed;
    m_mayFold = true;
    touch(DirtyStructure);
    emit AfterCollapse(row, state);
}

void QeFlexGrid::AddItem(const QString &item, int position)
{
    const int at = (position < 0 || position > Rows()) ? Rows() : position;
    m_store.insertRows(at, 1);
    const QStringList parts = item.split(QLatin1Char('\t'));
    for (int c = 0; c < int(parts.size()) && c < Cols(); ++c)
        putText(at, c, parts[c]);
    touch(DirtyStructure);
}

void QeFlexGrid::RemoveItem(int row)
{
    if (row < 0)
        row = m_row;
    if (row < 0 || row >= Rows())
        return;
    if (m_editing && m_editRow == row)
        FinishEditing(false);
    countRowFigures(row, -1);
    m_store.removeRows(row, 1);
    if (m_fixedRows > Rows())
        m_fixedRows = Rows();
    auto adjust = [this, row](int r) {
        if (r > row)
            return r - 1;
        if (r == row && r >= Rows())
            return Rows() - 1 >= m_fixedRows ? Rows() - 1 : -1;
        return r;
    };
    m_row = adjust(m_row);
    m_rowSel = adjust(m_rowSel);
    touch(DirtyStructure);
}

int QeFlexGrid::FindRow(const QVariant &item, int startRow, int col, bool caseSensitive, bool fullMatch) const
{
    const int first = startRow < 0 ? m_fixedRows : startRow;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString wanted = item.toString();
    for (int r = std::max(0, first); r < Rows(); ++r) {
        QString have;
        if (col < 0) {
            const QVariant &d = m_store.row(r).data;
            if (!d.isValid())
                continue;
            have = d.toString();
        } else if (col < Cols()) {
            have = m_store.cell(r, col).text();
        } else {
            return -1;
        }
        if (fullMatch ? have.compare(wanted, cs) == 0 : have.startsWith(wanted, cs))
            return r;
    }
    return -1;
}
