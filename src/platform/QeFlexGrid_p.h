#pragma once
// Internal to QeFlexGrid: what more than one of its source files needs. The model the view reads
// and the strip that draws the fixed rows (set up in QeFlexGrid.cpp, reached from the other files
// through m_model and m_header), and the reading of a cell's text as a number. Only the
// QeFlexGrid*.cpp files include this.

#include "platform/QeFlexGrid.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QMouseEvent>

#include <cstdint>
#include <string_view>

namespace qeflex::internal {

// A cell's text read as a number. Plain decimals with at most four decimals are kept exact
// (ten-thousandths), anything else as a double. Blanks around the number and digit-grouping
// commas are allowed.
struct CellNumber {
    bool ok = false;
    bool exact = false;
    int64_t raw = 0;     // ten-thousandths when exact
    double value = 0;
};

CellNumber parseCellNumber(std::string_view s);

} // namespace qeflex::internal

// ---- the model the view reads: the shown body rows ------------------------------------------

class QeFlexGridViewModel : public QAbstractTableModel {
public:
    explicit QeFlexGridViewModel(QeFlexGrid *grid) : QAbstractTableModel(grid), m_grid(grid) {}

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_grid->m_visibleRows.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_cols;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        const int row = m_grid->gridRowOf(index.row());
        const int col = index.column();
        if (!m_grid->validCell(row, col))
            return QVariant();
        if (role == Qt::DisplayRole)
            return m_grid->displayText(row, col);
        if (role == Qt::EditRole)
            return m_grid->TextMatrix(row, col);
        if (role == Qt::ToolTipRole) {
            // A figure its cell is too narrow for shows as "#": the whole figure is at hand.
            const QeFlexGrid::CellLook lk = m_grid->look(row, col);
            const QRect seen = m_grid->seenPart(m_grid->visualRect(index));
            if (m_grid->figureFitted(row, col, lk.text, lk.font, seen.width()).cut)
                return lk.text;
        }
        return QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled;
        if (index.column() >= m_grid->m_fixedCols)
            f |= Qt::ItemIsSelectable | Qt::ItemIsEditable;
        return f;
    }
    QVariant headerData(int, Qt::Orientation, int) const override { return QVariant(); }

    void beginReset() { beginResetModel(); }
    void endReset(int cols) { m_cols = cols; endResetModel(); }

private:
    QeFlexGrid *m_grid;
    int m_cols = 0;
};

// ---- the fixed rows, drawn in the strip above the body ---------------------------------------

class QeFlexGridHeader : public QHeaderView {
public:
    explicit QeFlexGridHeader(QeFlexGrid *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
        setMinimumSectionSize(0);
        setSectionResizeMode(QHeaderView::Fixed);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        connect(this, &QHeaderView::sectionClicked, this, [this](int logical) {
            m_grid->headerClicked(m_pressRow, logical);
        });
    }

    int rowAtY(int y) const
    {
        int top = 0;
        for (int r = 0; r < m_grid->m_fixedRows && r < m_grid->Rows(); ++r) {
            const int h = m_grid->rowHeightPx(r);
            if (y >= top && y < top + h)
                return r;
            top += h;
        }
        return -1;
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logical) const override
    {
        int y = rect.top();
        for (int r = 0; r < m_grid->m_fixedRows && r < m_grid->Rows(); ++r) {
            const int h = m_grid->rowHeightPx(r);
            m_grid->paintFixedCell(painter, QRect(rect.left(), y, rect.width(), h), r, logical);
            y += h;
        }
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // What the columns showed when a drag of a header's edge may begin.
        m_grid->m_widthsAtPress.resize(std::size_t(count()));
        for (int c = 0; c < count(); ++c)
            m_grid->m_widthsAtPress[std::size_t(c)] = sectionSize(c);
        m_pressRow = rowAtY(event->position().toPoint().y());
        bool cancel = false;
        m_grid->headerPressed(m_pressRow, logicalIndexAt(event->position().toPoint()), event, &cancel);
        if (cancel) {
            event->accept();
            return;
        }
        QHeaderView::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QHeaderView::mouseReleaseEvent(event);
        m_grid->m_widthsAtPress.clear();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        m_grid->m_mouseRow = rowAtY(event->position().toPoint().y());
        m_grid->m_mouseCol = logicalIndexAt(event->position().toPoint());
        QHeaderView::mouseMoveEvent(event);
    }

private:
    QeFlexGrid *m_grid;
    int m_pressRow = -1;
};
