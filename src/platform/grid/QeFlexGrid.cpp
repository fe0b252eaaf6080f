// QeFlexGrid, the view and its painting: the delegate that paints and edits body cells, the
// constructor, keeping the view in step with the store, the fixed columns standing still, the
// editor kept on its cell, and looks. The grid's other sections live in QeFlexGrid_cells.cpp
// (cells, formats, columns), QeFlexGrid_rows.cpp, QeFlexGrid_cursor.cpp, QeFlexGrid_fit.cpp
// (figure widths, columns and rows fitted to their texts), QeFlexGrid_edit.cpp,
// QeFlexGrid_commit.cpp (an open edit before its window acts) and QeFlexGrid_search.cpp.

#include "platform/QeControls.h"
#include "platform/QeInk.h"
#include "platform/QeText.h"
#include "platform/QeWindowActs.h"
#include "platform/grid/QeFlexGrid.h"
#include "platform/grid/QeFlexGrid_p.h"
#include "platform/grid/QeItemDraw.h"

#include "platform/VB.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <array>

using qeflex::CellFormat;
using qeflex::ColInfo;
using qeflex::ComboEntry;
using qeflex::RowInfo;
using qeflex::internal::parseCellNumber;

namespace {

Qt::Alignment qtAlignment(int code)
{
    Qt::Alignment h = Qt::AlignLeft;
    if (code >= 3 && code <= 5) h = Qt::AlignHCenter;
    else if (code >= 6 && code <= 8) h = Qt::AlignRight;
    Qt::Alignment v = Qt::AlignVCenter;
    const int m = code % 3;
    if (code <= 8) v = m == 0 ? Qt::AlignTop : (m == 1 ? Qt::AlignVCenter : Qt::AlignBottom);
    return h | v;
}

QString toEditMask(const QString &mask)
{
    // "#" is a digit the user types; everything else stands as it is.
    QString out;
    for (const QChar ch : mask) {
        if (ch == QLatin1Char('#')) {
            out += QLatin1Char('9');
        } else {
            if (QStringLiteral("AaNnXx90Dd#HhBb><!;[]{}\\").contains(ch))
                out += QLatin1Char('\\');
            out += ch;
        }
    }
    return out;
}

// Lets the grid choose the colour of its grid lines.
class GridLineStyle : public QProxyStyle {
public:
    explicit GridLineStyle(QeFlexGrid *grid) : m_grid(grid) {}
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *ret) const override
    {
        if (hint == SH_Table_GridLineColor)
            return int(vb::ToQColor(m_grid->GridColor()).rgba());
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }

private:
    QeFlexGrid *m_grid;
};

} // namespace

// ---- painting and editing of body cells --------------------------------------------------------

class QeFlexGridDelegate : public QStyledItemDelegate {
public:
    explicit QeFlexGridDelegate(QeFlexGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int col = index.column();
        const int frozen = m_grid->frozenPx();
        if (frozen <= 0) {
            paintCell(painter, option, index);
            return;
        }
        // A fixed cell is drawn where it stands, not where the strip of columns scrolled it to;
        // a scrolled cell only right of the fixed columns.
        if (col < m_grid->m_fixedCols) {
            if (option.rect.left() == m_grid->m_header->sectionPosition(col))
                paintCell(painter, option, index);
            return;
        }
        if (option.rect.right() < frozen)
            return;
        if (option.rect.left() >= frozen) {
            paintCell(painter, option, index);
            return;
        }
        painter->save();
        painter->setClipRect(QRect(QPoint(frozen, option.rect.top()), option.rect.bottomRight()), Qt::IntersectClip);
        paintCell(painter, option, index);
        painter->restore();
    }

    void paintCell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        const int row = m_grid->gridRowOf(index.row());
        const int col = index.column();
        if (!m_grid->validCell(row, col))
            return;
        const QeFlexGrid::CellLook lk = m_grid->look(row, col, index.row() % 2 == 1);
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        // A figure shows whole in the part of its cell that can be seen (the cell may stand at
        // the edge of the view, or partly under the fixed columns), or as "#" where that is too
        // narrow for it.
        const QRect seen = m_grid->seenPart(option.rect, col);
        QeFlexGrid::FigureFit fit = m_grid->figureFitted(row, col, lk.text, lk.font, seen.width());
        if (m_grid->isFigureText(row, col, lk.text))
            o.rect = seen;
        o.text = fit.ownRoom ? QString() : fit.text;
        o.font = lk.font;
        o.fontMetrics = QFontMetrics(lk.font);
        o.displayAlignment = qtAlignment(lk.alignment);
        o.backgroundBrush = QBrush(lk.back);
        o.palette.setColor(QPalette::Text, lk.fore);
        o.palette.setColor(QPalette::WindowText, lk.fore);
        o.features &= ~(QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::Alternate);
        if (m_grid->m_wordWrap)
            o.features |= QStyleOptionViewItem::WrapText;
        else
            o.features &= ~QStyleOptionViewItem::WrapText;
        const bool noHighlight = lk.fixed || m_grid->m_highLight == QeFlexGrid::flexHighlightNever
            || (m_grid->m_highLight == QeFlexGrid::flexHighlightWithFocus && !m_grid->hasFocus());
        if (noHighlight)
            o.state &= ~QStyle::State_Selected;
        o.palette.setColor(QPalette::Active, QPalette::Highlight, vb::ToQColor(m_grid->m_backColorSel));
        o.palette.setColor(QPalette::Inactive, QPalette::Highlight, vb::ToQColor(m_grid->m_backColorSel));
        o.palette.setColor(QPalette::Active, QPalette::HighlightedText, vb::ToQColor(m_grid->m_foreColorSel));
        o.palette.setColor(QPalette::Inactive, QPalette::HighlightedText, vb::ToQColor(m_grid->m_foreColorSel));
        if (m_grid->m_focusRect == QeFlexGrid::flexFocusNone)
            o.state &= ~QStyle::State_HasFocus;
        QStyle *style = m_grid->style();
        const bool checkOnly = lk.checked != QeFlexGrid::flexNoCheckbox && lk.text.isEmpty();
        if (lk.checked != QeFlexGrid::flexNoCheckbox && !checkOnly) {
            o.features |= QStyleOptionViewItem::HasCheckIndicator;
            o.checkState = lk.checked == QeFlexGrid::flexChecked ? Qt::Checked : Qt::Unchecked;
        }
        // Outline nodes show their open or folded state in the outline column.
        const RowInfo &ri = m_grid->m_store.row(row);
        if (m_grid->m_outlineBar != QeFlexGrid::flexOutlineBarNone && ri.subtotal && col == m_grid->m_outlineCol)
            o.text = (ri.collapsed ? QStringLiteral("[+] ") : QStringLiteral("[-] ")) + o.text;
        // Most cells show a line of text whole: drawn as the style draws them, laid out once. In
        // a row whose texts' ink stands past their line (the row is as tall as that ink), every
        // cell's text stands that far inside, alike; a text with signs stands where a line of
        // its font's own glyphs would, whatever the line of the face that draws its letters.
        const QMargins past = m_grid->rowInk(row, o.font, o.text);
        // A text wrapped to more lines breaks at its blanks only, as print breaks it.
        if (!past.isNull() || QeInk::HasSigns(o.text))
            QeItemDraw::DrawInked(style, o, painter, o.widget, past);
        else if (!QeItemDraw::DrawPlain(style, o, painter, o.widget)) {
            if (o.features & QStyleOptionViewItem::WrapText)
                QeItemDraw::DrawInked(style, o, painter, o.widget, past);
            else
                style->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget);
        }
        if (fit.ownRoom) {
            // "#" the text margins leave no room for, across the cell.
            painter->save();
            painter->setClipRect(o.rect, Qt::IntersectClip);
            painter->setFont(lk.font);
            painter->setPen((o.state & QStyle::State_Selected) ? o.palette.color(QPalette::HighlightedText) : lk.fore);
            painter->drawText(o.rect, Qt::AlignCenter, fit.text);
            painter->restore();
        }
        if (checkOnly) {
            QStyleOptionViewItem c = o;
            c.features |= QStyleOptionViewItem::HasCheckIndicator;
            const int iw = style->pixelMetric(QStyle::PM_IndicatorWidth, &c, o.widget);
            const int ih = style->pixelMetric(QStyle::PM_IndicatorHeight, &c, o.widget);
            const Qt::Alignment a = qtAlignment(lk.alignment);
            QRect r(0, 0, iw, ih);
            r.moveTop(o.rect.top() + (o.rect.height() - ih) / 2);
            if (a & Qt::AlignHCenter) r.moveLeft(o.rect.left() + (o.rect.width() - iw) / 2);
            else if (a & Qt::AlignRight) r.moveRight(o.rect.right() - 3);
            else r.moveLeft(o.rect.left() + 3);
            c.rect = r;
            c.state = (c.state & ~(QStyle::State_HasFocus | QStyle::State_Selected)) | QStyle::State_Enabled;
            c.state |= lk.checked == QeFlexGrid::flexChecked ? QStyle::State_On : QStyle::State_Off;
            style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &c, painter, o.widget);
        }
        if (lk.borders) {
            painter->save();
            painter->setPen(QPen(lk.borderColor, 1));
            const QRect r = option.rect;
            if (lk.borders & 1) painter->drawLine(r.topLeft(), r.bottomLeft());
            if (lk.borders & 2) painter->drawLine(r.topLeft(), r.topRight());
            if (lk.borders & 4) painter->drawLine(r.topRight(), r.bottomRight());
            if (lk.borders & 8) painter->drawLine(r.bottomLeft(), r.bottomRight());
            painter->restore();
        }
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        QeFlexGrid *g = m_grid;
        const int row = g->m_editRow, col = g->m_editCol;
        QWidget *editor = nullptr;
        if (g->m_editListKind == 1 || g->m_editListKind == 2) {
            // Its open list shows each choice whole, however narrow the column.
            QComboBox *combo = QeControls::MakeChoiceBox(parent);
            combo->setEditable(g->m_editListKind == 2);
            for (const ComboEntry &e : g->m_editCombo)
                combo->addItem(e.text, e.id);
            QObject::connect(combo, qOverload<int>(&QComboBox::activated), g, [this, combo](int) {
                if (!combo->property("qeDone").toBool())
                    m_grid->commitFromEditor(combo);
            });
            QObject::connect(combo, &QComboBox::currentTextChanged, g, [g, combo](const QString &) {
                if (combo->property("qeFilling").toBool())
                    return;
                g->m_editText = g->editorValue(combo);
                g->fitEditor(combo);
                g->keepEditorClear();
                g->showEditedCell();
                emit g->ChangeEdit();
            });
            editor = combo;
        } else {
            QWidget *host = nullptr;
            QLineEdit *line = nullptr;
            if (g->m_editListKind == 3) {
                host = new QWidget(parent);
                auto *lay = new QHBoxLayout(host);
                lay->setContentsMargins(0, 0, 0, 0);
                lay->setSpacing(0);
                line = new QLineEdit(host);
                auto *button = new QToolButton(host);
                button->setText(QStringLiteral("..."));
                button->setFocusPolicy(Qt::NoFocus);
                lay->addWidget(line, 1);
                lay->addWidget(button);
                host->setFocusProxy(line);
                QObject::connect(button, &QToolButton::clicked, g, [g, row, col]() { emit g->CellButtonClick(row, col); });
                line->installEventFilter(const_cast<QeFlexGridDelegate *>(this));
            } else {
                line = new QLineEdit(parent);
            }
            line->setObjectName(QStringLiteral("qeGridLineEditor"));
            line->setFrame(false);
            const QString mask = g->ColEditMask(col);
            if (g->m_editMaxLength > 0) {
                line->setMaxLength(g->m_editMaxLength);
                // The limit counts UTF-16 units: it must not leave part of a character in the cell.
                if (mask.isEmpty())
                    QeControls::KeepWholeCharacters(line);
            }
            if (!mask.isEmpty())
                line->setInputMask(toEditMask(mask));
            g->keepEditRule(line);
            QObject::connect(line, &QLineEdit::textEdited, g, [g](const QString &t) {
                g->m_editText = t;
                g->showEditedCell();
                emit g->ChangeEdit();
            });
            // The editor keeps the room its figure needs as it is typed.
            QObject::connect(line, &QLineEdit::textChanged, g, [g, line]() {
                g->fitEditor(line);
                g->keepEditorClear();
            });
            editor = host ? host : line;
        }
        g->m_editor = editor;
        const unsigned serial = g->m_editSerial;
        QObject::connect(editor, &QObject::destroyed, g, [g, serial]() {
            if (g->m_editing && g->m_editSerial == serial)
                g->cancelEdit();
        });
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &) const override
    {
        QeFlexGrid *g = m_grid;
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            combo->setProperty("qeFilling", true);
            int idx = -1;
            for (int i = 0; i < int(g->m_editCombo.size()); ++i)
                if (g->m_editCombo[std::size_t(i)].id == g->m_editText) { idx = i; break; }
            combo->setCurrentIndex(idx);
            if (idx < 0 && combo->isEditable())
                combo->setEditText(g->m_editText);
            combo->setProperty("qeFilling", false);
            g->fitEditor(combo);
            if (g->m_editStartedByMouse)
                QTimer::singleShot(0, combo, [combo]() { if (combo->isVisible()) combo->showPopup(); });
            return;
        }
        QLineEdit *line = qobject_cast<QLineEdit *>(editor);
        if (!line)
            line = editor->findChild<QLineEdit *>();
        if (!line)
            return;
        // The box would cut a longer cell at its limit, inside a character if it fell there.
        line->setText(g->m_editMaxLength > 0 ? QeText::LeftWhole(g->m_editText, g->m_editMaxLength) : g->m_editText);
        g->fitEditor(line);
    }

    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        m_grid->fitEditor(editor);
        m_grid->keepEditorClear();
    }

    bool editorEvent(QEvent *, QAbstractItemModel *, const QStyleOptionViewItem &, const QModelIndex &) override
    {
        return false; // check boxes and clicks are the grid's business
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        QWidget *w = qobject_cast<QWidget *>(object);
        QWidget *editor = w;
        if (w && w->objectName() == QLatin1String("qeGridLineEditor") && w->parentWidget()
            && w->parentWidget() != m_grid->viewport())
            editor = w->parentWidget(); // the line inside a box with a button
        if (event->type() == QEvent::KeyPress && editor && m_grid->m_editing) {
            auto *ke = static_cast<QKeyEvent *>(event);
            int code = QeFlexGrid::KeyCodeOf(ke);
            if (code) {
                emit m_grid->KeyDownEdit(m_grid->m_editRow, m_grid->m_editCol, &code, QeFlexGrid::ShiftOf(ke->modifiers()));
                if (code == 0)
                    return true;
            }
            // Delete carries U+007F: it edits, it types nothing.
            if (!ke->text().isEmpty() && ke->text().at(0).category() != QChar::Other_Control) {
                int ascii = ke->text().at(0).unicode();
                emit m_grid->KeyPressEdit(m_grid->m_editRow, m_grid->m_editCol, &ascii);
                if (ascii == 0)
                    return true;
            }
            switch (ke->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                if (auto *combo = qobject_cast<QComboBox *>(editor); combo && combo->view()->isVisible())
                    break;
                m_grid->commitFromEditor(editor);
                return true;
            case Qt::Key_Escape:
                editor->setProperty("qeDone", true);
                m_grid->cancelEdit();
                emit closeEditor(editor, RevertModelCache);
                return true;
            default:
                break;
            }
        }
        // Only a move to another control of the window ends the edit: switching to another
        // application or window leaves the cell being typed, to be finished on coming back.
        if (event->type() == QEvent::FocusOut && editor
            && !QeWindowActs::LeavesWithinForm(editor, static_cast<QFocusEvent *>(event)))
            return false;
        if (editor != w && event->type() == QEvent::FocusOut)
            return QStyledItemDelegate::eventFilter(editor, event);
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    QeFlexGrid *m_grid;
};

// ==== QeFlexGrid ===================================================================================

QeFlexGrid::QeFlexGrid(QWidget *parent) : QTableView(parent)
{
    m_syncing = true; // the view's own set-up moves its cursor; the grid's stays at (1, 1)
    m_model = new QeFlexGridViewModel(this);
    m_header = new QeFlexGridHeader(this);
    m_delegate = new QeFlexGridDelegate(this);
    setModel(m_model);
    setHorizontalHeader(m_header);
    setItemDelegate(m_delegate);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setCornerButtonEnabled(false);
    QTableView::setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    auto *gridStyle = new GridLineStyle(this);
    gridStyle->setParent(this);
    setStyle(gridStyle);

    m_syncTimer = new QTimer(this);
    m_syncTimer->setSingleShot(true);
    m_syncTimer->setInterval(0);
    connect(m_syncTimer, &QTimer::timeout, this, [this]() {
        if (m_redraw != flexRDNone)
            syncView();
    });
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int oldSize, int newSize) {
        if (m_syncing || logical < 0 || logical >= Cols())
            return;
        // The user's width stands. Narrower than the column showed when the drag began, it is
        // kept as it is (a figure too wide for it shows "#"); otherwise it is the least the
        // column has, and a wider figure widens it again.
        const int from = logical < int(m_widthsAtPress.size()) ? m_widthsAtPress[std::size_t(logical)] : oldSize;
        ColInfo &ci = m_store.col(logical);
        ci.widthTwips = vb::PixelsToTwips(newSize);
        ci.userWidth = true;
        ci.userNarrowed = newSize < from;
        touch(DirtyColumns);
        emit AfterUserResize(-1, logical);
    });
    connect(m_header, &QHeaderView::sectionMoved, this, &QeFlexGrid::headerSectionMoved);
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this,
                                [this](QWidget *old, QWidget *now) { handleFocusChange(old, now); });
    QeWindowActs::Install();

    // The control's defaults: 50 rows and 10 columns, one fixed row and one fixed column.
    m_store.setCols(10);
    m_store.setRows(50);
    m_mergeColFlags.assign(10, false);
    setSelectionMode(flexSelectionFree);
    applyViewLooks();
    m_syncing = false;
    touch(DirtyStructure);
}

QeFlexGrid::~QeFlexGrid()
{
    // Focus moves while child widgets go; this grid no longer listens by then.
    disconnect(m_focusConnection);
    // Editors still waiting for their deferred delete go with this widget's children.
    const auto children = findChildren<QObject *>();
    for (QObject *child : children) {
        disconnect(child, nullptr, this, nullptr);
        child->removeEventFilter(m_delegate);
    }
    m_syncTimer->stop();
    // The grid-line style belongs to this widget; detach it before it goes.
    setStyle(nullptr);
}

// ---- keeping the view in step ------------------------------------------------------------------

void QeFlexGrid::touch(unsigned what)
{
    // A change of looks alone is drawn by the next paint, which gathers whatever was asked
    // before it: the view is not brought up to date for it, which would ask for a paint of its
    // own after one already on its way (a list filled, then shaded by its window).
    if (what == DirtyPaint && m_redraw != flexRDNone && !m_syncing) {
        if (!m_paintAsked) {
            m_paintAsked = true;
            viewport()->update();
            m_header->viewport()->update();
        }
        return;
    }
    m_dirty |= what;
    if (what & (DirtyGeometry | DirtyStructure | DirtyColumns))
        m_roomStale = true;
    // Rows moved, added, gone or made nodes may be folded otherwise now.
    if ((what & DirtyStructure) && m_mayFold)
        m_foldsStale = true;
    if (m_redraw != flexRDNone && !m_syncing && !m_syncTimer->isActive())
        m_syncTimer->start();
}

void QeFlexGrid::ensureSynced()
{
    if (m_dirty && !m_syncing)
        syncView();
}

void QeFlexGrid::Refresh()
{
    ensureSynced();
    viewport()->update();
    m_header->viewport()->update();
}

void QeFlexGrid::rebuildVisibleRows()
{
    settleFolds();
    m_visibleRows.clear();
    const int n = Rows();
    const int first = std::min(m_fixedRows, n);
    m_visibleRows.reserve(std::size_t(n - first));
    for (int r = first; r < n; ++r) {
        const RowInfo &ri = m_store.row(r);
        if (!ri.hidden && !ri.folded)
            m_visibleRows.push_back(r);
    }
}

void QeFlexGrid::settleFolds()
{
    if (!m_foldsStale)
        return;
    m_foldsStale = false;
    const int n = Rows();
    const int first = std::min(m_fixedRows, n);
    bool any = false;
    // Rows folded under a collapsed outline node stay out of sight. With the sum rows above their
    // groups a node covers the rows after it; below, the rows before it. A row whose mark changes
    // leaves its figure columns' tallies or comes back to them, as a hidden row does.
    std::vector<int> open; // levels of collapsed nodes whose scope is running
    auto visit = [&](int r) {
        RowInfo &ri = m_store.row(r);
        bool folded = false;
        if (r >= first) {
            if (ri.subtotal) {
                while (!open.empty() && open.back() >= ri.outlineLevel)
                    open.pop_back();
                folded = !open.empty();
                if (ri.collapsed)
                    open.push_back(ri.outlineLevel);
            } else {
                folded = !open.empty();
            }
        }
        if (folded != ri.folded) {
            countRowFigures(r, -1);
            ri.folded = folded;
            countRowFigures(r, +1);
        }
        any = any || folded || (r >= first && ri.subtotal && ri.collapsed);
    };
    if (m_subtotalPosition == flexSTAbove)
        for (int r = 0; r < n; ++r) visit(r);
    else
        for (int r = n - 1; r >= 0; --r) visit(r);
    m_mayFold = any;
}

int QeFlexGrid::viewRowOf(int gridRow) const
{
    auto it = std::lower_bound(m_visibleRows.begin(), m_visibleRows.end(), gridRow);
    if (it == m_visibleRows.end() || *it != gridRow)
        return -1;
    return int(it - m_visibleRows.begin());
}

int QeFlexGrid::gridRowOf(int viewRow) const
{
    if (viewRow < 0 || viewRow >= int(m_visibleRows.size()))
        return -1;
    return m_visibleRows[std::size_t(viewRow)];
}

QModelIndex QeFlexGrid::viewIndex(int row, int col) const
{
    const int vr = viewRowOf(row);
    if (vr < 0 || col < 0 || col >= m_model->columnCount())
        return QModelIndex();
    return m_model->index(vr, col);
}

int QeFlexGrid::defaultRowHeightPx() const
{
    return std::max(fontMetrics().height() + 4, vb::TwipsToPixels(m_rowHeightMin));
}

int QeFlexGrid::defaultColWidthTwips() const { return 960; }

int QeFlexGrid::rowHeightPx(int row) const
{
    if (row < 0 || row >= Rows())
        return 0;
    const RowInfo &ri = m_store.row(row);
    const int t = ri.heightTwips;
    // A row at the grid's own height is as high as its texts' line where that was measured
    // taller at the lines' fit as it stands.
    if (t < 0 && !m_rowFit && ri.lineTwips >= 0 && m_lineFit && ri.fitGeneration == m_lineFit->generation)
        return std::max(vb::TwipsToPixels(ri.lineTwips), defaultRowHeightPx());
    if (t < 0)
        return defaultRowHeightPx();
    return std::max(vb::TwipsToPixels(t), vb::TwipsToPixels(m_rowHeightMin));
}

int QeFlexGrid::fixedAreaHeightPx() const
{
    int h = 0;
    for (int r = 0; r < m_fixedRows && r < Rows(); ++r)
        if (!m_store.row(r).hidden)
            h += rowHeightPx(r);
    return h;
}

void QeFlexGrid::syncView()
{
    if (m_syncing)
        return;
    m_syncTimer->stop();
    unsigned d = m_dirty;
    m_dirty = 0;
    m_syncing = true;
    // The row at the top edge before a change of what the rows are fitted at (widths, font,
    // wrapping, least height) stays the top row, unless the rows' new heights leave the view no
    // place with it at the top: then the view stands at its last place, the least move. The
    // sections take the default height on the way and the scroll bar's range shrinks to fit
    // them, so the row is kept here rather than read back from the bar.
    int keepTop = m_rowFit && (d & (DirtyGeometry | DirtyColumns | DirtyFit)) && !(d & DirtyStructure) ? verticalScrollBar()->value() : -1;
    if (d & DirtyStructure) {
        if (m_editing && m_editor)
            cancelEdit();
        m_model->beginReset();
        rebuildVisibleRows();
        // The new rows' sections are made at the header's default height: set it before they
        // come, as setting it after resizes every section one by one.
        if (verticalHeader()->defaultSectionSize() != defaultRowHeightPx())
            verticalHeader()->setDefaultSectionSize(defaultRowHeightPx());
        m_model->endReset(Cols());
    }
    if (d & (DirtyStructure | DirtyGeometry | DirtyColumns)) {
        const int defH = defaultRowHeightPx();
        QHeaderView *rowHeader = verticalHeader();
        const bool defaultMoved = rowHeader->defaultSectionSize() != defH;
        if (defaultMoved)
            rowHeader->setDefaultSectionSize(defH);   // every section takes it
        // Each row's section takes the row's height when the rows were made anew (the view keeps
        // the sections' old sizes), a height was set by hand, or the default height moved. Rows
        // fitted to their texts are sized as they come into sight (below); a row not seen keeps
        // the height its section has until it is.
        if ((d & DirtyStructure) || m_rowHeightsSet || (defaultMoved && !m_rowFit)) {
            // Sized with the header's drawing off: a header that draws finds each section's
            // place on the screen at every resize, which over thousands of rows costs more than
            // all the rest of the filling. Its drawing comes back as it was: switched off only
            // while the grid's is (Redraw off), it follows the grid's again.
            const bool headerHeldOff = rowHeader->testAttribute(Qt::WA_ForceUpdatesDisabled);
            rowHeader->setUpdatesEnabled(false);
            for (int vr = 0; vr < int(m_visibleRows.size()); ++vr) {
                const int px = rowHeightPx(m_visibleRows[std::size_t(vr)]);
                if (rowHeader->sectionSize(vr) != px)
                    rowHeader->resizeSection(vr, px);
            }
            if (!headerHeldOff)
                rowHeader->setUpdatesEnabled(true);
        }
        m_rowHeightsSet = false;
    }
    if (d & (DirtyStructure | DirtyGeometry | DirtyColumns)) {
        // The view is told of the columns' new widths at once, below, and drawn again once: the
        // table view, told of each width as it changes, would draw the columns again after the
        // paint already asked.
        bool resized = false;
        {
            const QSignalBlocker quiet(m_header);
            for (int c = 0; c < Cols(); ++c) {
                const ColInfo &ci = m_store.col(c);
                const int w = vb::TwipsToPixels(ColWidth(c));
                if (m_header->sectionSize(c) != w || ci.hidden) {
                    resized = resized || m_header->sectionSize(c) != w;
                    m_header->resizeSection(c, w);
                }
                if (isColumnHidden(c) != ci.hidden) {
                    resized = true;
                    setColumnHidden(c, ci.hidden);
                }
            }
        }
        if (resized)
            viewport()->update();
        const int fh = fixedAreaHeightPx();
        m_header->setFixedHeight(std::max(fh, 0));
        m_header->setVisible(fh > 0);
        updateGeometries();
    }
    if (d & (DirtyStructure | DirtyCurrent)) {
        const QModelIndex cur = viewIndex(m_row, m_col);
        if (cur.isValid())
            selectionModel()->setCurrentIndex(cur, QItemSelectionModel::NoUpdate);
        else
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        // Selection: the rectangle Row..RowSel by Col..ColSel, over the rows shown.
        QItemSelection sel;
        if (cur.isValid()) {
            const int r1 = std::min(m_row, m_rowSel), r2 = std::max(m_row, m_rowSel);
            const int c1 = std::max(std::min(m_col, m_colSel), 0), c2 = std::min(std::max(m_col, m_colSel), Cols() - 1);
            auto lo = std::lower_bound(m_visibleRows.begin(), m_visibleRows.end(), r1);
            auto hi = std::upper_bound(m_visibleRows.begin(), m_visibleRows.end(), r2);
            if (lo < hi && c1 <= c2)
                sel.select(m_model->index(int(lo - m_visibleRows.begin()), c1),
                           m_model->index(int(hi - m_visibleRows.begin()) - 1, c2));
        }
        QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
        if (m_selectionMode == flexSelectionByRow || m_selectionMode == flexSelectionListBox)
            flags |= QItemSelectionModel::Rows;
        selectionModel()->select(sel, flags);
        // A grid not shown yet has no size of its own: scrolling now would measure the cell
        // against a made-up width and leave the view part-way across, so the cell is brought
        // into view once the grid shows.
        if (!cur.isValid())
            m_scrollToCurrent = false;
        else if (m_scrollToCurrent && isVisible()) {
            scrollTo(cur);
            m_scrollToCurrent = false;
            keepTop = -1;   // the current cell decides where the view stands
        }
    }
    if (d & DirtyPaint) {
        viewport()->update();
        m_header->viewport()->update();
    }
    m_syncing = false;
    followScrollBars();
    // Rows kept fitted to their texts: those in sight now, at the widths their columns have now.
    if (d & (DirtyStructure | DirtyGeometry | DirtyColumns | DirtyCurrent | DirtyFit))
        fitRowsInSight();
    if (keepTop >= 0 && m_rowFit) {
        // The range is known once the last page is fitted; the rows coming into sight with the
        // move are fitted as the view scrolls.
        QScrollBar *bar = verticalScrollBar();
        const int top = std::min(keepTop, bar->maximum());
        if (bar->value() != top)
            bar->setValue(top);
    }
    // What changed while the view was brought up to date (a scroll bar that came or went changes
    // the room columns giving room leave) is brought up to date next.
    if (m_dirty && m_redraw != flexRDNone)
        m_syncTimer->start();
}

namespace {

// The view scrolls by rows: its scroll bar's value is the top row, and its last place (the
// bar's maximum, the first row from which the rest fit the view) starts with that row whole at
// the top edge, leaving room below the last row if need be. The table view would instead put
// the last row's bottom at the view's bottom edge there, cutting the top row. Returns whether
// the rows moved.
bool startWithWholeRow(QTableView *view)
{
    const QScrollBar *bar = view->verticalScrollBar();
    QHeaderView *rows = view->verticalHeader();
    const int top = bar->value();
    if (bar->maximum() <= 0 || top != bar->maximum() || top >= rows->count())
        return false;
    const int want = rows->sectionPosition(rows->logicalIndex(top));
    const int was = rows->offset();
    if (was == want)
        return false;
    rows->setOffset(want);
    // An open editor moves with its cell.
    view->viewport()->scroll(0, was - want);
    view->viewport()->update();
    return true;
}

} // namespace

void QeFlexGrid::updateGeometries()
{
    QTableView::updateGeometries();
    startWithWholeRow(this);
    followScrollBars();
}

void QeFlexGrid::followScrollBars()
{
    // The columns stand where the horizontal scroll bar says. The view moves its columns only
    // when the bar's value changes, so a column strip moved on its own (a refill, new column
    // widths or a new size while the value stayed) would leave the handle in one place and the
    // cells in another, and the next drag would jump the cells back to the handle.
    const int x = horizontalScrollBar()->value();
    if (m_header->offset() == x)
        return;
    m_header->setOffset(x);
    viewport()->update();
    m_header->viewport()->update();
}

void QeFlexGrid::showEvent(QShowEvent *event)
{
    QTableView::showEvent(event);
    // Columns that give room give it only while the grid is on the screen.
    touchIfGivingRoom();
    // The layout has given the grid its size by now.
    if (m_scrollToCurrent) {
        m_dirty |= DirtyCurrent;
        if (m_redraw != flexRDNone)
            syncView();
    }
    followScrollBars();
}

void QeFlexGrid::hideEvent(QHideEvent *event)
{
    QTableView::hideEvent(event);
    touchIfGivingRoom();
}

void QeFlexGrid::resizeEvent(QResizeEvent *event)
{
    // The view's own size (a scroll bar come or gone changes it too) decides the room that
    // columns giving room leave.
    QTableView::resizeEvent(event);
    touchIfGivingRoom();
    // A taller view shows more rows.
    if (!m_syncing)
        fitRowsInSight();
}

void QeFlexGrid::touchIfGivingRoom()
{
    for (int c = 0; c < Cols(); ++c) {
        if (m_store.col(c).givesRoom) {
            touch(DirtyColumns);
            return;
        }
    }
}

void QeFlexGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dy != 0)
        startWithWholeRow(this);
    // A figure at the view's edge is drawn to fit the part of its cell that shows: moved
    // sideways, the view is drawn afresh rather than shifted, so that no figure is left as part
    // of an earlier drawing beside a newly drawn part. The fixed columns stand where they were,
    // over an open editor the view moved under them with its cell.
    if (dx != 0) {
        keepEditorClear();
        viewport()->update();
        m_header->viewport()->update();
    }
    // Rows come into sight.
    if (dy != 0 && !m_syncing)
        fitRowsInSight();
}

// ---- fixed columns standing still -------------------------------------------------------------
// The view lays every column out in one strip that scrolls; the fixed columns are drawn again
// at the view's left edge over what scrolled under them, and their places (clicks, tool tips,
// repaints) are found there. One view keeps one set of rows, one selection and one editor; the
// editor, a child of the view, moves with its cell and shows only right of the fixed columns.

int QeFlexGrid::frozenPx() const
{
    if (m_fixedCols <= 0 || m_fixedCols >= m_header->count())
        return 0;
    int w = 0;
    for (int c = 0; c < m_fixedCols; ++c)
        if (!m_header->isSectionHidden(c))
            w += m_header->sectionSize(c);
    // Fixed columns as wide as the view scroll with the rest, or nothing else could be seen.
    return w < viewport()->width() ? w : 0;
}

int QeFlexGrid::colViewX(int col) const
{
    if (col >= 0 && col < m_fixedCols && frozenPx() > 0)
        return m_header->sectionPosition(col);
    return m_header->sectionViewportPosition(col);
}

int QeFlexGrid::viewColumnAt(int x) const
{
    if (x >= 0 && x < frozenPx()) {
        for (int c = 0; c < m_fixedCols; ++c) {
            if (m_header->isSectionHidden(c))
                continue;
            const int left = m_header->sectionPosition(c);
            if (x >= left && x < left + m_header->sectionSize(c))
                return c;
        }
    }
    return columnAt(x);
}

QModelIndex QeFlexGrid::indexAt(const QPoint &point) const
{
    const int c = viewColumnAt(point.x());
    if (c >= 0 && c < m_fixedCols && m_header->offset() > 0) {
        const int vr = rowAt(point.y());
        return vr < 0 ? QModelIndex() : m_model->index(vr, c);
    }
    return QTableView::indexAt(point);
}

QRect QeFlexGrid::visualRect(const QModelIndex &index) const
{
    QRect r = QTableView::visualRect(index);
    if (!r.isNull() && index.column() < m_fixedCols && frozenPx() > 0)
        r.moveLeft(m_header->sectionPosition(index.column()));
    return r;
}

void QeFlexGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // A cell of a hidden column has no place across: its row is brought into view as a shown
    // cell of the row would be, and the view stays where it stands across.
    if (index.isValid() && isColumnHidden(index.column())) {
        for (int c = 0; c < m_model->columnCount(); ++c) {
            if (isColumnHidden(c))
                continue;
            QScrollBar *bar = horizontalScrollBar();
            const int x = bar->value();
            scrollTo(m_model->index(index.row(), c), hint);
            bar->setValue(x);
            break;
        }
        return;
    }
    // Rows the scroll may bring into sight are placed at their fitted heights.
    if (index.isValid())
        fitRowsAbove(index.row());
    QScrollBar *bar = horizontalScrollBar();
    const int before = bar->value();
    QTableView::scrollTo(index, hint);
    const int frozen = frozenPx();
    if (!index.isValid() || frozen <= 0)
        return;
    const int col = index.column();
    // A fixed cell is in sight across wherever the view stands; a scrolled one stands clear of
    // the fixed columns, its left edge no further left than theirs.
    if (col < m_fixedCols) {
        bar->setValue(before);
        return;
    }
    const int left = m_header->sectionPosition(col);
    if (left - bar->value() < frozen)
        bar->setValue(left - frozen);
}

void QeFlexGrid::paintEvent(QPaintEvent *event)
{
    m_paintAsked = false;
    QTableView::paintEvent(event);
    const int frozen = frozenPx();
    if (frozen <= 0 || m_header->offset() <= 0 || m_model->rowCount() == 0)
        return;
    const QRect area = QRect(0, 0, frozen, viewport()->height()) & event->rect();
    if (area.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setClipRect(area);
    painter.fillRect(area, palette().brush(QPalette::Base));
    QStyleOptionViewItem base;
    initViewItemOption(&base);
    const int gridLine = showGrid() ? 1 : 0;
    const QPen gridPen(QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &base, this))), 1, gridStyle());
    const int first = std::max(rowAt(area.top()), 0);
    int last = rowAt(area.bottom());
    if (last < 0)
        last = m_model->rowCount() - 1;
    int bottom = area.top() - 1;
    for (int vr = first; vr <= last; ++vr) {
        if (isRowHidden(vr))
            continue;
        const int y = rowViewportPosition(vr);
        const int h = rowHeight(vr);
        for (int c = 0; c < m_fixedCols; ++c) {
            if (isColumnHidden(c))
                continue;
            QStyleOptionViewItem o = base;
            o.rect = QRect(m_header->sectionPosition(c), y, m_header->sectionSize(c) - gridLine, h - gridLine);
            m_delegate->paint(&painter, o, m_model->index(vr, c));
        }
        bottom = y + h - 1;
        if (gridLine) {
            painter.setPen(gridPen);
            painter.drawLine(0, bottom, frozen - 1, bottom);
        }
    }
    if (gridLine && bottom >= area.top()) {
        painter.setPen(gridPen);
        for (int c = 0; c < m_fixedCols; ++c) {
            if (isColumnHidden(c))
                continue;
            const int right = m_header->sectionPosition(c) + m_header->sectionSize(c) - 1;
            painter.drawLine(right, area.top(), right, bottom);
        }
    }
}

void QeFlexGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    // The width a column's figures need is measured in the grid's font and style.
    if (m_syncTimer && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        figuresStale();
}

void QeFlexGrid::applyViewLooks()
{
    // The room a cell gives its text follows its grid line: the figures' widths go with it.
    if (showGrid() != (m_gridLines != flexGridNone)) {
        setShowGrid(m_gridLines != flexGridNone);
        for (int c = 0; c < Cols(); ++c) m_store.col(c).figStale = true;
        touch(DirtyColumns);
    }
    setGridStyle(Qt::SolidLine);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, vb::ToQColor(m_backColor));
    pal.setColor(QPalette::Text, vb::ToQColor(m_foreColor));
    setPalette(pal);
    if (m_borderStyle == 0)
        setFrameShape(QFrame::NoFrame);
    else
        setFrameShape(m_appearance == flexFlat ? QFrame::Box : QFrame::StyledPanel);
    m_header->setSectionResizeMode((m_allowUserResizing & flexResizeColumns) ? QHeaderView::Interactive : QHeaderView::Fixed);
    touch(DirtyPaint);
}

void QeFlexGrid::fitEditor(QWidget *editor)
{
    // A figure being typed shows whole: its editor grows past the cell, as a spreadsheet's does,
    // to the right and then to the left as far as the view lets it, and comes back to the cell.
    // A drop-down grows the same way to show its text and each of its choices whole.
    auto *line = qobject_cast<QLineEdit *>(editor);
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!m_editing || !(combo || (line && (m_editFigure || ColHoldsFigures(m_editCol)))))
        return;
    const QModelIndex idx = viewIndex(m_editRow, m_editCol);
    if (!idx.isValid())
        return;
    const QRect cell = visualRect(idx);
    int need = 0;
    if (combo) {
        need = QeControls::WidthForChoices(combo);
    } else {
        const QMargins tm = line->textMargins(), cm = line->contentsMargins();
        // QLineEdit keeps 2 pixels either side of its text, and one for the cursor.
        need = line->fontMetrics().horizontalAdvance(line->text()) + 2 * 2 + 1 + tm.left() + tm.right()
               + cm.left() + cm.right();
    }
    if (need <= cell.width()) {
        if (editor->width() > cell.width())
            editor->setGeometry(cell);
        return;
    }
    QRect r(cell.topLeft(), QSize(need, cell.height()));
    const int viewRight = viewport()->width() - 1;
    if (r.right() > viewRight)
        r.moveRight(viewRight);
    // Leftwards as far as the fixed columns, which stay in sight.
    const int viewLeft = m_editCol >= m_fixedCols ? frozenPx() : 0;
    if (r.left() < viewLeft)
        r.setLeft(viewLeft);
    if (r.width() < cell.width())
        r = cell;
    editor->setGeometry(r);
}

void QeFlexGrid::keepEditorClear()
{
    // The editor stays on its cell as the view scrolls, and the fixed columns stand over the
    // part of it that went under them, as they stand over the cell: that part is masked off,
    // all of it where the editor is wholly left of their edge (a mask outside the widget; an
    // empty one would mean no mask).
    QWidget *editor = m_editor.data();
    if (!editor)
        return;
    const int frozen = m_editCol >= m_fixedCols ? frozenPx() : 0;
    const QRect r = editor->geometry();
    const int under = frozen - r.left();
    if (under <= 0) {
        if (!editor->mask().isEmpty())
            editor->clearMask();
        return;
    }
    editor->setMask(under < r.width() ? QRegion(under, 0, r.width() - under, r.height())
                                      : QRegion(r.width(), 0, 1, 1));
}

void QeFlexGrid::showEditedCell()
{
    // Typing into an editor the view scrolled away brings its cell back into sight, clear of
    // the fixed columns, as a spreadsheet does.
    const QModelIndex idx = viewIndex(m_editRow, m_editCol);
    if (m_editing && idx.isValid() && isVisible())
        scrollTo(idx);
}

QRect QeFlexGrid::seenPart(const QRect &cell, int col) const
{
    // The columns of a cell the view shows (its rows are the painter's business).
    const int left = std::max(cell.left(), col >= m_fixedCols ? frozenPx() : 0);
    const int right = std::min(cell.right(), viewport()->width() - 1);
    if (right < left)
        return cell;
    return QRect(QPoint(left, cell.top()), QPoint(right, cell.bottom()));
}

bool QeFlexGrid::isFigureText(int row, int col, const QString &shown) const
{
    return !shown.isEmpty() && row >= m_fixedRows && m_store.col(col).figures
           && parseCellNumber(shown.toUtf8().constData()).ok;
}

void QeFlexGrid::setWordWrap(bool on)
{
    m_wordWrap = on;
    QTableView::setWordWrap(on);
    touch(m_rowFit ? DirtyPaint | DirtyGeometry : DirtyPaint);
}

QString QeFlexGrid::FontName() const { return font().family(); }

void QeFlexGrid::setFontName(const QString &name)
{
    QFont f = font();
    f.setFamily(name);
    setFont(f);
    touch(DirtyGeometry | DirtyPaint);
}

double QeFlexGrid::FontSize() const { return font().pointSizeF(); }

void QeFlexGrid::setFontSize(double points)
{
    if (points <= 0)
        return;
    QFont f = font();
    f.setPointSizeF(points);
    setFont(f);
    touch(DirtyGeometry | DirtyPaint);
}

void QeFlexGrid::setRedraw(int mode)
{
    const bool wasOn = m_redraw != flexRDNone;
    m_redraw = mode;
    if (mode == flexRDNone) {
        if (wasOn)
            setUpdatesEnabled(false);
        return;
    }
    if (!wasOn)
        setUpdatesEnabled(true);
    m_dirty |= DirtyPaint;
    syncView();
}

// ---- looks -------------------------------------------------------------------------------------

void QeFlexGrid::setBackColor(quint32 c) { m_backColor = c; applyViewLooks(); }
void QeFlexGrid::setForeColor(quint32 c) { m_foreColor = c; applyViewLooks(); }
void QeFlexGrid::setBackColorAlternate(quint32 c) { m_backColorAlternate = c; touch(DirtyPaint); }
void QeFlexGrid::setBackColorFixed(quint32 c) { m_backColorFixed = c; touch(DirtyPaint); }
void QeFlexGrid::ShowGridFocus(bool focused)
{
    constexpr quint32 FocusedFixed = 0x00C0C0;   // red 192, green 192, blue 0
    constexpr quint32 ButtonFace = 0x8000000F;
    setBackColorFixed(focused ? FocusedFixed : ButtonFace);
}
void QeFlexGrid::setForeColorFixed(quint32 c) { m_foreColorFixed = c; touch(DirtyPaint); }
void QeFlexGrid::setBackColorSel(quint32 c) { m_backColorSel = c; touch(DirtyPaint); }
void QeFlexGrid::setForeColorSel(quint32 c) { m_foreColorSel = c; touch(DirtyPaint); }
void QeFlexGrid::setGridColor(quint32 c) { m_gridColor = c; touch(DirtyPaint); }
void QeFlexGrid::setGridColorFixed(quint32 c) { m_gridColorFixed = c; touch(DirtyPaint); }
void QeFlexGrid::setGridLines(int style) { m_gridLines = style; applyViewLooks(); }
void QeFlexGrid::setGridLinesFixed(int style) { m_gridLinesFixed = style; touch(DirtyPaint); }
void QeFlexGrid::setGridLineWidth(int width) { m_gridLineWidth = std::max(0, width); touch(DirtyPaint); }
void QeFlexGrid::setFocusRect(int mode) { m_focusRect = mode; touch(DirtyPaint); }
void QeFlexGrid::setHighLight(int mode) { m_highLight = mode; touch(DirtyPaint); }
void QeFlexGrid::setAppearance(int mode) { m_appearance = mode; applyViewLooks(); }
void QeFlexGrid::setBorderStyle(int style) { m_borderStyle = style; applyViewLooks(); }
void QeFlexGrid::setAllowUserResizing(int mode) { m_allowUserResizing = mode; applyViewLooks(); }

void QeFlexGrid::setEditable(int mode)
{
    m_editable = mode;
    if (mode == flexEDNone && m_editing)
        FinishEditing(false);
}

void QeFlexGrid::paintFixedCell(QPainter *painter, const QRect &rect, int row, int col) const
{
    if (!validCell(row, col) || m_store.row(row).hidden)
        return;
    const CellLook lk = look(row, col);
    painter->fillRect(rect, lk.back);
    // In a row whose texts' ink stands past their line every cell's text stands that far
    // inside, alike, whole within the cell; a text with signs stands where a line of its font's
    // own glyphs would.
    const QMargins past = rowInk(row, lk.font, lk.text);
    const QRect textRect = rect.adjusted(3, 1 + past.top(), -3, -1 - past.bottom());
    painter->setFont(lk.font);
    painter->setPen(lk.fore);
    int flags = int(qtAlignment(lk.alignment));
    if (m_wordWrap)
        flags |= Qt::TextWordWrap;
    // A text wrapped to more lines breaks at its blanks only, as print breaks it.
    if (past.isNull() && !QeInk::HasSigns(lk.text) && !m_wordWrap) {
        painter->drawText(textRect, flags, lk.text);
    } else {
        painter->save();
        painter->setClipRect(rect, Qt::IntersectClip);
        QeItemDraw::DrawBlock(painter, lk.font, lk.text, textRect, qtAlignment(lk.alignment), m_wordWrap);
        painter->restore();
    }
    // The sort mark of a sorted column, in its last fixed row.
    if ((m_explorerBar & 4) && col == m_sortCol && row == m_fixedRows - 1 && m_sortOrder != flexSortNone) {
        const int s = 4;
        const QPoint c(rect.right() - 8, rect.center().y());
        QPolygon tri;
        const bool up = m_sortOrder % 2 == 1; // ascending orders are odd
        if (up) tri << QPoint(c.x() - s, c.y() + s / 2) << QPoint(c.x() + s, c.y() + s / 2) << QPoint(c.x(), c.y() - s / 2);
        else tri << QPoint(c.x() - s, c.y() - s / 2) << QPoint(c.x() + s, c.y() - s / 2) << QPoint(c.x(), c.y() + s / 2);
        painter->save();
        painter->setBrush(lk.fore);
        painter->setPen(Qt::NoPen);
        painter->drawPolygon(tri);
        painter->restore();
    }
    if (m_gridLinesFixed != flexGridNone) {
        painter->setPen(QPen(vb::ToQColor(m_gridColorFixed), std::max(1, m_gridLineWidth)));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    if (lk.borders) {
        painter->setPen(QPen(lk.borderColor, 1));
        if (lk.borders & 1) painter->drawLine(rect.topLeft(), rect.bottomLeft());
        if (lk.borders & 2) painter->drawLine(rect.topLeft(), rect.topRight());
        if (lk.borders & 4) painter->drawLine(rect.topRight(), rect.bottomRight());
        if (lk.borders & 8) painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }
}
