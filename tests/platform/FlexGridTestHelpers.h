#pragma once
// Helpers the grid control's tests share: a grid shaped afresh, a column filled and read back,
// the rows the view shows, the editor the grid has open, rows numbered, and where the fixed
// columns end at the view's left edge.

#include "platform/grid/QeFlexGrid.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QList>
#include <QString>
#include <QStringList>

namespace gridtest {

// A grid with a header row, a serial column and `rows` data rows of `cols` columns.
inline void shape(QeFlexGrid &g, int rows, int cols)
{
    g.setRedraw(false);
    g.Clear();
    g.setCols(1);
    g.setRows(1);
    g.setCols(cols);
    g.setRows(rows + 1);
    g.setRedraw(true);
}

inline void fillColumn(QeFlexGrid &g, int col, const QStringList &values)
{
    for (int i = 0; i < values.size(); ++i)
        g.setTextMatrix(i + 1, col, values[i]);
}

inline QStringList column(QeFlexGrid &g, int col)
{
    QStringList out;
    for (int r = g.FixedRows(); r < g.Rows(); ++r)
        out << g.TextMatrix(r, col);
    return out;
}

// Grid rows the body of the view shows, in order.
inline QList<int> shownRows(QeFlexGrid &g)
{
    g.Refresh();
    QList<int> out;
    QAbstractItemModel *m = g.model();
    for (int vr = 0; vr < m->rowCount(); ++vr)
        out << m->data(m->index(vr, 0), Qt::DisplayRole).toString().toInt();
    return out;
}

// The editor the grid has open (closed ones linger hidden until their deferred delete).
template <typename T>
T *openEditor(QeFlexGrid &g)
{
    const auto all = g.findChildren<T *>();
    for (T *w : all)
        if (w->isVisible())
            return w;
    return nullptr;
}

inline void numberRows(QeFlexGrid &g)
{
    for (int r = g.FixedRows(); r < g.Rows(); ++r)
        g.setTextMatrix(r, 0, QString::number(r));
}

// Where the fixed columns end at the view's left edge, when they stand there (they leave the
// view room beside them).
inline int fixedEdge(QeFlexGrid &g)
{
    int edge = 0;
    for (int c = 0; c < g.FixedCols(); ++c)
        edge += g.ColHidden(c) ? 0 : g.horizontalHeader()->sectionSize(c);
    return edge < g.viewport()->width() ? edge : 0;
}

} // namespace gridtest
