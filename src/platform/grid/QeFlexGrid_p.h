#pragma once
// Internal to QeFlexGrid: what more than one of its source files needs. The model the view reads
// and the strip that draws the fixed rows (set up in QeFlexGrid.cpp, reached from the other files
// through m_model and m_header), and the reading of a cell's text as a number. Only the
// QeFlexGrid*.cpp files include this.

#include "platform/QeCharWidths.h"
#include "platform/grid/QeFlexGrid.h"

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

#include <QHash>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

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

// ---- rows kept fitted to their texts ---------------------------------------------------------

// What the rows are fitted at: the columns, the twips added, each column's room for its text (in
// a body cell and in a fixed row, -1 for a hidden column), the font, the wrapping and the grid's
// least row height. A row fitted at `generation` is fitted at all of these as they stand; any
// change of them starts a new generation. A text that may wrap is measured once per column and
// room, a few thousand of them kept: a ledger repeats the same few account names thousands of
// times, while a narration of its own on every row is measured as its row is.
struct QeFlexGrid::RowFitState {
    int col1 = 0;
    int col2 = -1;
    int extraTwips = 0;
    // The fit every grid keeps outside row-height mode: each row at the grid's own height is as
    // high as the line its texts take, over every column, unwrapped, in the fonts that draw them.
    bool linesOnly = false;
    uint32_t generation = 0;                    // 0: not yet settled
    bool anew = false;                          // what every row draws changed since
    std::vector<int> bodyRoom;
    std::vector<int> fixedRoom;
    QFont font;
    bool wordWrap = false;
    int rowHeightMin = 0;
    int lineH = 0;                              // the font's line height
    bool oneLineKeepsHeight = false;            // a line of figures is no taller than that
    std::optional<QFontMetrics> metrics;        // the font's, as the rows are measured in it
    // A text's height in pixels, and how far its ink stands past that above and below (QeInk).
    struct TextHeight {
        int height = 0;
        int above = 0;
        int below = 0;
    };
    std::vector<QHash<QString, TextHeight>> heights;   // per column: a text's height at bodyRoom
    std::optional<QeCharWidths> chars;          // the font's widths: a text's one line or wrapped lines
};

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
            const QRect seen = m_grid->seenPart(m_grid->visualRect(index), col);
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
    void paintEvent(QPaintEvent *event) override
    {
        QHeaderView::paintEvent(event);
        // The fixed columns' headers stand at the left edge while the rest scrolls.
        const int frozen = m_grid->frozenPx();
        if (frozen <= 0 || offset() <= 0)
            return;
        const QRect area = QRect(0, 0, frozen, viewport()->height()) & event->rect();
        if (area.isEmpty())
            return;
        QPainter painter(viewport());
        painter.setClipRect(area);
        painter.fillRect(area, palette().brush(QPalette::Button));
        for (int c = 0; c < m_grid->m_fixedCols && c < count(); ++c) {
            if (isSectionHidden(c))
                continue;
            painter.save();
            paintSection(&painter, QRect(sectionPosition(c), 0, sectionSize(c), viewport()->height()), c);
            painter.restore();
        }
    }
    void paintSection(QPainter *painter, const QRect &rect, int logical) const override
    {
        // As in the body: a fixed column's header where it stands, a scrolled one's right of it.
        const int frozen = m_grid->frozenPx();
        bool clipped = false;
        if (frozen > 0 && offset() > 0) {
            if (logical < m_grid->m_fixedCols ? rect.left() != sectionPosition(logical) : rect.right() < frozen)
                return;
            clipped = logical >= m_grid->m_fixedCols && rect.left() < frozen;
            if (clipped) {
                painter->save();
                painter->setClipRect(QRect(QPoint(frozen, rect.top()), rect.bottomRight()), Qt::IntersectClip);
            }
        }
        int y = rect.top();
        for (int r = 0; r < m_grid->m_fixedRows && r < m_grid->Rows(); ++r) {
            const int h = m_grid->rowHeightPx(r);
            m_grid->paintFixedCell(painter, QRect(rect.left(), y, rect.width(), h), r, logical);
            y += h;
        }
        if (clipped)
            painter->restore();
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // What the columns showed when a drag of a header's edge may begin.
        m_grid->m_widthsAtPress.resize(std::size_t(count()));
        for (int c = 0; c < count(); ++c)
            m_grid->m_widthsAtPress[std::size_t(c)] = sectionSize(c);
        m_pressedOnFixed = onFixed(event->position().toPoint());
        QMouseEvent e = placed(event, m_pressedOnFixed);
        m_pressRow = rowAtY(e.position().toPoint().y());
        bool cancel = false;
        m_grid->headerPressed(m_pressRow, logicalIndexAt(e.position().toPoint()), event, &cancel);
        if (cancel) {
            event->accept();
            return;
        }
        QHeaderView::mousePressEvent(&e);
        event->setAccepted(e.isAccepted());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QMouseEvent e = placed(event, m_pressedOnFixed);
        m_pressedOnFixed = false;
        QHeaderView::mouseReleaseEvent(&e);
        event->setAccepted(e.isAccepted());
        m_grid->m_widthsAtPress.clear();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        QMouseEvent e = placed(event, event->buttons() != Qt::NoButton ? m_pressedOnFixed : onFixed(event->position().toPoint()));
        m_grid->m_mouseRow = rowAtY(e.position().toPoint().y());
        m_grid->m_mouseCol = logicalIndexAt(e.position().toPoint());
        QHeaderView::mouseMoveEvent(&e);
        event->setAccepted(e.isAccepted());
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        QMouseEvent e = placed(event, onFixed(event->position().toPoint()));
        QHeaderView::mouseDoubleClickEvent(&e);
        event->setAccepted(e.isAccepted());
    }

private:
    // Whether a place of the strip is on the fixed columns standing at its left edge.
    bool onFixed(const QPoint &at) const
    {
        return offset() > 0 && at.x() >= 0 && at.x() < m_grid->frozenPx();
    }
    // The event at the place the strip's sections have it: a place on the fixed columns is
    // where they would stand scrolled (a press there, and the drag it begins, go to them).
    QMouseEvent placed(const QMouseEvent *event, bool onFixedColumns) const
    {
        const QPointF shift(onFixedColumns ? -offset() : 0, 0);
        return QMouseEvent(event->type(), event->position() + shift, event->scenePosition() + shift,
                           event->globalPosition(), event->button(), event->buttons(), event->modifiers(),
                           event->pointingDevice());
    }

    QeFlexGrid *m_grid;
    int m_pressRow = -1;
    bool m_pressedOnFixed = false;
};
