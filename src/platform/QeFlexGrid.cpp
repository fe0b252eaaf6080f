/*
 * A spreadsheet-like grid control built over QTableView. QeFlexGrid keeps every row's and column's
 * text, format and flags in m_store. QeFlexGridViewModel shows only the body rows listed in
 * m_visibleRows, QeFlexGridHeader paints the fixed rows stacked in the horizontal header, and
 * QeFlexGridDelegate paints body cells and builds editors. Setters only mark dirty bits through
 * touch; syncView, run from a zero-delay timer or ensureSynced, brings the view's rows, sizes,
 * cursor and selection into step, with m_syncing set so the view's own signals do not feed back.
 * Edits pass through beginEdit, openEditor, the delegate's editor, commitFromEditor or
 * FinishEditing, and applyEdit.
 */
#include "platform/QeFlexGrid.h"

#include "platform/Currency.h"
#include "platform/VB.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <charconv>
#include <cmath>

using qeflex::CellFormat;
using qeflex::ColInfo;
using qeflex::ComboEntry;
using qeflex::RowInfo;

namespace {

// A cell's text read as a number. Plain decimals with at most four decimals are kept exact
// (ten-thousandths), anything else as a double. Blanks around the number and digit-grouping
// commas are allowed.
struct CellNumber {
    // value is filled whenever ok is set; raw only when exact, and sums add raw in that case so
    // plain decimals gather no double rounding.
    bool ok = false;
    bool exact = false;
    int64_t raw = 0;     // ten-thousandths when exact
    double value = 0;
};

// Texts longer than 60 characters are refused before copying, and each kept character adds at most
// one byte to buf, so its 64 bytes always suffice. Example: "  -1,234.5 " trims to "-1,234.5",
// copies "1234.5" into buf, and gives value -1234.5 and raw -12345000.
CellNumber parseCellNumber(std::string_view s)
{
    CellNumber out;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    if (s.empty() || s.size() > 60)
        return out;
    char buf[64];
    std::size_t n = 0;
    bool neg = false;
    std::size_t i = 0;
    // The sign is not copied into buf; it is applied afterwards to both value and raw.
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        i = 1;
    }
    // decimals stays -1 until a point is seen, then counts the digits after it, but not those of
    // an exponent.
    int digits = 0, decimals = -1;
    bool exponent = false;
    for (; i < s.size(); ++i) {
        const char ch = s[i];
        if (ch >= '0' && ch <= '9') {
            buf[n++] = ch;
            ++digits;
            if (decimals >= 0 && !exponent)
                ++decimals;
        } else if (ch == ',' && decimals < 0 && !exponent && digits > 0) {
            continue; // digit grouping
        } else if (ch == '.' && decimals < 0 && !exponent) {
            buf[n++] = ch;
            decimals = 0;
        } else if ((ch == 'e' || ch == 'E') && !exponent && digits > 0) {
            buf[n++] = 'e';
            exponent = true;
            if (i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-'))
                buf[n++] = s[++i];
            if (i + 1 >= s.size())
                return out;
        } else {
            return out;
        }
    }
    // Texts with a sign or point but no digit, such as "-" or ".", are not numbers.
    if (digits == 0)
        return out;
    double v = 0;
    // from_chars must use the whole buffer; it yields only the double, and the exact form is built
    // separately below.
    const auto res = std::from_chars(buf, buf + n, v);
    if (res.ec != std::errc() || res.ptr != buf + n)
        return out;
    out.ok = true;
    out.value = neg ? -v : v;
    // The exact form is skipped for exponents, for more than four decimals and from 9e13 up, a
    // bound under which whole times 10000 stays well inside int64. Example: "12.5" gives whole 12
    // and frac 5, padded to 5000, so raw is 125000.
    if (!exponent && decimals <= 4 && std::fabs(v) < 9e13) {
        int64_t whole = 0, frac = 0;
        int fracDigits = 0;
        bool inFrac = false;
        for (std::size_t k = 0; k < n; ++k) {
            if (buf[k] == '.') { inFrac = true; continue; }
            if (inFrac) { frac = frac * 10 + (buf[k] - '0'); ++fracDigits; }
            else whole = whole * 10 + (buf[k] - '0');
        }
        while (fracDigits < 4) { frac *= 10; ++fracDigits; }
        out.raw = whole * 10000 + frac;
        if (neg)
            out.raw = -out.raw;
        out.exact = true;
    }
    return out;
}

// Running total of cell numbers: exact while every value is exact.
struct NumberSum {
    // raw sums the exact values in ten-thousandths and inexact sums the rest as doubles; count
    // counts every added value of either kind.
    int64_t raw = 0;
    double inexact = 0;
    bool anyInexact = false;
    int count = 0;
    void add(const CellNumber &n)
    {
        ++count;
        if (n.exact) raw += n.raw;
        else { inexact += n.value; anyInexact = true; }
    }
    // Folds both parts back into one double for averages, percentages and variances.
    double value() const { return double(raw) / 10000.0 + inexact; }
    QString text(const QString &format) const
    {
        // While every value was exact, the sum is handed to Currency::fromRaw as it stands, so
        // three times 0.1 sums exactly to raw 3000. One inexact value turns the total into a
        // double, printed to 15 significant digits.
        if (!anyInexact) {
            const Currency c = Currency::fromRaw(raw);
            return format.isEmpty() ? c.toPlainText() : vb::Format(c, format);
        }
        const double v = value();
        return format.isEmpty() ? QString::number(v, 'g', 15) : vb::Format(v, format);
    }
};

Qt::Alignment qtAlignment(int code)
{
    // Codes 0 to 8 pack both placements: code / 3 picks left, centre or right, and code % 3 picks
    // top, centre or bottom, so 7 is right and centre. Codes above 8 fall back to left and centre.
    Qt::Alignment h = Qt::AlignLeft;
    if (code >= 3 && code <= 5) h = Qt::AlignHCenter;
    else if (code >= 6 && code <= 8) h = Qt::AlignRight;
    Qt::Alignment v = Qt::AlignVCenter;
    const int m = code % 3;
    if (code <= 8) v = m == 0 ? Qt::AlignTop : (m == 1 ? Qt::AlignVCenter : Qt::AlignBottom);
    return h | v;
}

// "#" becomes Qt's mask character for a required digit. Every other character that Qt's input
// masks treat as special is escaped with a backslash so it stands as a literal. Example: "(###)"
// becomes "(999)".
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
    // The grid-line colour is asked for on each paint, so a new GridColor shows at the next
    // repaint without the style being set again; other hints go to the base style.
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

// ---- the model the view reads: the shown body rows ------------------------------------------

class QeFlexGridViewModel : public QAbstractTableModel {
public:
    // Rows are positions in m_visibleRows, not grid rows. The column count is the cached m_cols,
    // changed only through endReset, so the view sees a new count only inside a model reset.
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
        // Each view row is mapped to its grid row first. The display role gives the formatted text
        // and the edit role the stored text.
        const int row = m_grid->gridRowOf(index.row());
        const int col = index.column();
        if (!m_grid->validCell(row, col))
            return QVariant();
        if (role == Qt::DisplayRole)
            return m_grid->displayText(row, col);
        if (role == Qt::EditRole)
            return m_grid->TextMatrix(row, col);
        return QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled;
        // Fixed columns are shown but can be neither selected nor edited.
        if (index.column() >= m_grid->m_fixedCols)
            f |= Qt::ItemIsSelectable | Qt::ItemIsEditable;
        return f;
    }
    // The model has no headers: fixed rows are painted by QeFlexGridHeader and the vertical header
    // is hidden.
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
    // The one horizontal header is made as tall as all fixed rows together (syncView sets its
    // height), and each section paints every fixed row of its column, one under another.
    explicit QeFlexGridHeader(QeFlexGrid *grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
        setMinimumSectionSize(0);
        // Sizes stay fixed until applyViewLooks makes them interactive for AllowUserResizing.
        setSectionResizeMode(QHeaderView::Fixed);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // sectionClicked names only the column; the fixed row comes from the press that began the
        // click.
        connect(this, &QHeaderView::sectionClicked, this, [this](int logical) {
            m_grid->headerClicked(m_pressRow, logical);
        });
    }

    // Sums fixed-row heights from the top; a point below the last fixed row gives -1.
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
        // BeforeMouseDown may cancel, and the header's own press handling, with its clicks, moves
        // and resizes, is then skipped.
        m_pressRow = rowAtY(event->position().toPoint().y());
        bool cancel = false;
        m_grid->headerPressed(m_pressRow, logicalIndexAt(event->position().toPoint()), event, &cancel);
        if (cancel) {
            event->accept();
            return;
        }
        QHeaderView::mousePressEvent(event);
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // Keeps the grid's mouse cell current, with fixed-row numbers, while the pointer is over
        // the fixed rows.
        m_grid->m_mouseRow = rowAtY(event->position().toPoint().y());
        m_grid->m_mouseCol = logicalIndexAt(event->position().toPoint());
        QHeaderView::mouseMoveEvent(event);
    }

private:
    QeFlexGrid *m_grid;
    int m_pressRow = -1;
};

// ---- painting and editing of body cells --------------------------------------------------------

class QeFlexGridDelegate : public QStyledItemDelegate {
public:
    explicit QeFlexGridDelegate(QeFlexGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Painting is driven by look: text, colours, font, alignment, check state and borders all
        // come from the grid rather than from the model.
        const int row = m_grid->gridRowOf(index.row());
        const int col = index.column();
        if (!m_grid->validCell(row, col))
            return;
        // Stripes follow the parity of the shown row, so hidden and folded rows do not break the
        // alternation.
        const QeFlexGrid::CellLook lk = m_grid->look(row, col, index.row() % 2 == 1);
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        o.text = lk.text;
        o.font = lk.font;
        o.fontMetrics = QFontMetrics(lk.font);
        o.displayAlignment = qtAlignment(lk.alignment);
        o.backgroundBrush = QBrush(lk.back);
        o.palette.setColor(QPalette::Text, lk.fore);
        o.palette.setColor(QPalette::WindowText, lk.fore);
        // The item's own check indicator and alternate flag are removed, so only what look decides
        // is drawn.
        o.features &= ~(QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::Alternate);
        if (m_grid->m_wordWrap)
            o.features |= QStyleOptionViewItem::WrapText;
        else
            o.features &= ~QStyleOptionViewItem::WrapText;
        // Selection colours show only for body cells, and as HighLight says: never, or only while
        // the grid has focus.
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
        // A check cell with no text draws just the box, centred or 3 pixels from the edge as the
        // cell is aligned. A check cell with text uses the view item's own indicator beside the
        // text.
        const bool checkOnly = lk.checked != QeFlexGrid::flexNoCheckbox && lk.text.isEmpty();
        if (lk.checked != QeFlexGrid::flexNoCheckbox && !checkOnly) {
            o.features |= QStyleOptionViewItem::HasCheckIndicator;
            o.checkState = lk.checked == QeFlexGrid::flexChecked ? Qt::Checked : Qt::Unchecked;
        }
        // Outline nodes show their open or folded state in the outline column.
        const RowInfo &ri = m_grid->m_store.row(row);
        // Only sum rows in the outline column carry the mark, and only while an outline bar is
        // set; the mark is added to the drawn text, not stored.
        if (m_grid->m_outlineBar != QeFlexGrid::flexOutlineBarNone && ri.subtotal && col == m_grid->m_outlineCol)
            o.text = (ri.collapsed ? QStringLiteral("[+] ") : QStringLiteral("[-] ")) + o.text;
        style->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget);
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
        // Bits 1, 2, 4 and 8 are the left, top, right and bottom edges, as CellBorder sets them.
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
        // The editor follows the edit beginEdit opened (m_editRow, m_editCol, m_editListKind,
        // m_editCombo), not the index. Kind 1 is a drop-down list, 2 an editable combo, 3 a line
        // edit with a "..." button, and 0 a plain line edit.
        QeFlexGrid *g = m_grid;
        const int row = g->m_editRow, col = g->m_editCol;
        QWidget *editor = nullptr;
        if (g->m_editListKind == 1 || g->m_editListKind == 2) {
            auto *combo = new QComboBox(parent);
            combo->setEditable(g->m_editListKind == 2);
            for (const ComboEntry &e : g->m_editCombo)
                combo->addItem(e.text, e.id);
            // Choosing an entry commits at once, unless the editor is already done (qeDone) after
            // a commit or cancel.
            QObject::connect(combo, qOverload<int>(&QComboBox::activated), g, [this, combo](int) {
                if (!combo->property("qeDone").toBool())
                    m_grid->commitFromEditor(combo);
            });
            // qeFilling is set while code fills the combo (setEditorData, setEditText), so
            // ChangeEdit fires only for the user's changes.
            QObject::connect(combo, &QComboBox::currentTextChanged, g, [g, combo](const QString &) {
                if (combo->property("qeFilling").toBool())
                    return;
                g->m_editText = g->editorValue(combo);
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
                // The button takes no focus, so clicking it does not take focus from the line edit
                // and close the edit.
                button->setFocusPolicy(Qt::NoFocus);
                lay->addWidget(line, 1);
                lay->addWidget(button);
                host->setFocusProxy(line);
                // CellButtonClick carries the row and column the editor was made for.
                QObject::connect(button, &QToolButton::clicked, g, [g, row, col]() { emit g->CellButtonClick(row, col); });
                // The view filters the editor it is given, which is the host, but keys go to the
                // focused line edit inside, so the delegate filters that as well.
                line->installEventFilter(const_cast<QeFlexGridDelegate *>(this));
            } else {
                line = new QLineEdit(parent);
            }
            // eventFilter finds the host of a button editor through this name.
            line->setObjectName(QStringLiteral("qeGridLineEditor"));
            line->setFrame(false);
            // Zero or less leaves the line edit's own maximum.
            if (g->m_editMaxLength > 0)
                line->setMaxLength(g->m_editMaxLength);
            const QString mask = g->ColEditMask(col);
            if (!mask.isEmpty())
                line->setInputMask(toEditMask(mask));
            // textEdited, unlike textChanged, does not fire for setText, so only typing raises
            // ChangeEdit.
            QObject::connect(line, &QLineEdit::textEdited, g, [g](const QString &t) {
                g->m_editText = t;
                emit g->ChangeEdit();
            });
            editor = host ? host : line;
        }
        // m_editor lets FinishEditing, setEditText and openEditor reach the open editor.
        g->m_editor = editor;
        // If the editor is destroyed while its own edit is still open, the edit is cancelled. A
        // later edit has a new serial, so an old editor that goes late cannot cancel it.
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
        // A combo selects the entry whose id equals the pending text; an editable one shows text
        // that matches no id as typed. When the mouse opened the edit, the list drops down one
        // event-loop turn later, once the combo is on screen.
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            combo->setProperty("qeFilling", true);
            int idx = -1;
            for (int i = 0; i < int(g->m_editCombo.size()); ++i)
                if (g->m_editCombo[std::size_t(i)].id == g->m_editText) { idx = i; break; }
            combo->setCurrentIndex(idx);
            if (idx < 0 && combo->isEditable())
                combo->setEditText(g->m_editText);
            combo->setProperty("qeFilling", false);
            if (g->m_editStartedByMouse)
                QTimer::singleShot(0, combo, [combo]() { if (combo->isVisible()) combo->showPopup(); });
            return;
        }
        QLineEdit *line = qobject_cast<QLineEdit *>(editor);
        if (!line)
            line = editor->findChild<QLineEdit *>();
        if (!line)
            return;
        // Line-edit and button editors get the pending text, which is the typed key when a key
        // opened the edit.
        line->setText(g->m_editText);
    }

    // The model is never written: applyEdit puts the text into the grid's store.
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}

    bool editorEvent(QEvent *, QAbstractItemModel *, const QStyleOptionViewItem &, const QModelIndex &) override
    {
        return false; // check boxes and clicks are the grid's business
    }

protected:
    // While an edit is open, KeyDownEdit and then KeyPressEdit see each key and may swallow it by
    // zeroing it. Enter, Return, Tab and Backtab commit through commitFromEditor, which keeps the
    // editor open when ValidateEdit refuses. Escape marks the editor done, drops the edit and
    // closes the editor unchanged.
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
            // Only characters from space up are offered to KeyPressEdit.
            if (!ke->text().isEmpty() && ke->text().at(0).unicode() >= 32) {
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
                // While a combo's list is open the key is left to the list, so Enter picks the
                // entry.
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
        // Focus leaving the inner line edit is handled as focus leaving the host, so the base
        // filter commits and closes the whole editor through commitData.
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
    // The view opens no editor by itself: openEditor is the only way in, and edit() is also gated
    // by m_openingEditor.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab does not move between cells; inside an editor the delegate takes it as a commit.
    setTabKeyNavigation(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Whole-row vertical scrolling makes the scroll bar's value a view row index, which setTopRow
    // relies on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setCornerButtonEnabled(false);
    QTableView::setWordWrap(false);
    // Text too wide for a cell is cut, not ended with an ellipsis.
    setTextElideMode(Qt::ElideNone);
    // The proxy style is parented to the grid so it goes with the grid; the destructor detaches it
    // first.
    auto *gridStyle = new GridLineStyle(this);
    gridStyle->setParent(this);
    setStyle(gridStyle);

    // Many setter calls in one turn of the event loop cost one syncView: touch starts this
    // zero-delay timer, and the timer syncs only while Redraw is on.
    m_syncTimer = new QTimer(this);
    m_syncTimer->setSingleShot(true);
    m_syncTimer->setInterval(0);
    connect(m_syncTimer, &QTimer::timeout, this, [this]() {
        if (m_redraw != flexRDNone)
            syncView();
    });
    // Only user resizes are recorded, since m_syncing is on while syncView sets widths. The width
    // is kept in twips, and AfterUserResize gets -1 as the row.
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int newSize) {
        if (m_syncing || logical < 0 || logical >= Cols())
            return;
        m_store.col(logical).widthTwips = vb::PixelsToTwips(newSize);
        emit AfterUserResize(-1, logical);
    });
    connect(m_header, &QHeaderView::sectionMoved, this, &QeFlexGrid::headerSectionMoved);
    // Focus changes anywhere in the application are watched, so that moving between the grid and
    // its own editor raises neither GotFocus nor LostFocus.
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this,
                                [this](QWidget *old, QWidget *now) { handleFocusChange(old, now); });

    // The control's defaults: 50 rows and 10 columns, one fixed row and one fixed column.
    m_store.setCols(10);
    m_store.setRows(50);
    // m_mergeColFlags holds one flag per column; setCols and setColPosition keep it that way.
    m_mergeColFlags.assign(10, false);
    setSelectionMode(flexSelectionFree);
    applyViewLooks();
    m_syncing = false;
    // The first sync is left to the timer, like every later change.
    touch(DirtyStructure);
}

QeFlexGrid::~QeFlexGrid()
{
    // Focus moves while child widgets go; this grid no longer listens by then.
    disconnect(m_focusConnection);
    // Editors still waiting for their deferred delete go with this widget's children.
    const auto children = findChildren<QObject *>();
    // The children are deleted by QWidget's destructor after this body has run. Their connections
    // to the grid, such as an editor's destroyed handler that calls cancelEdit, and the delegate's
    // filter are cut first.
    for (QObject *child : children) {
        disconnect(child, nullptr, this, nullptr);
        child->removeEventFilter(m_delegate);
    }
    // Stopped so that no sync is queued while the grid goes.
    m_syncTimer->stop();
    // The grid-line style belongs to this widget; detach it before it goes.
    setStyle(nullptr);
}

// ---- keeping the view in step ------------------------------------------------------------------

void QeFlexGrid::touch(unsigned what)
{
    // Flags gather until the next sync. A touch made during syncView sets its flag but starts no
    // timer, and waits for the next touch or ensureSynced.
    m_dirty |= what;
    if (m_redraw != flexRDNone && !m_syncing && !m_syncTimer->isActive())
        m_syncTimer->start();
}

void QeFlexGrid::ensureSynced()
{
    // Called before reading the view's geometry or rows (ColPos, TopRow, AutoSearchFor), so the
    // answer reflects changes still waiting for the timer.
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
    // m_visibleRows lists, in ascending order, the body rows that are neither hidden nor folded.
    // viewRowOf, syncView and setTopRow binary-search it, so it must stay sorted.
    m_visibleRows.clear();
    const int n = Rows();
    const int first = std::min(m_fixedRows, n);
    bool anyCollapsed = false;
    // With no collapsed sum row nothing can be folded, and the quick pass suffices.
    for (int r = first; r < n && !anyCollapsed; ++r) {
        const RowInfo &ri = m_store.row(r);
        anyCollapsed = ri.subtotal && ri.collapsed;
    }
    m_visibleRows.reserve(std::size_t(n - first));
    if (!anyCollapsed) {
        for (int r = first; r < n; ++r)
            if (!m_store.row(r).hidden)
                m_visibleRows.push_back(r);
        return;
    }
    // Rows folded under a collapsed outline node stay out. With the sum rows above their
    // groups a node covers the rows after it; below, the rows before it.
    std::vector<char> folded(std::size_t(n - first), 0);
    std::vector<int> open; // levels of collapsed nodes whose scope is running
    // A sum row first closes every running node at its level or deeper, since it starts a new
    // scope of that level; it is folded if an outer collapsed node is still running. Example with
    // sums above: a collapsed level-0 node at row 2, data rows 3 and 4, and a level-0 node at row
    // 5 show rows 2 and 5 only.
    auto visit = [&](int r) {
        const RowInfo &ri = m_store.row(r);
        if (ri.subtotal) {
            while (!open.empty() && open.back() >= ri.outlineLevel)
                open.pop_back();
            folded[std::size_t(r - first)] = !open.empty();
            if (ri.collapsed)
                open.push_back(ri.outlineLevel);
        } else {
            folded[std::size_t(r - first)] = !open.empty();
        }
    };
    // When sums are below, the walk runs bottom up, so each node's scope is the rows met after it
    // in the walk.
    if (m_subtotalPosition == flexSTAbove)
        for (int r = first; r < n; ++r) visit(r);
    else
        for (int r = n - 1; r >= first; --r) visit(r);
    for (int r = first; r < n; ++r)
        if (!m_store.row(r).hidden && !folded[std::size_t(r - first)])
            m_visibleRows.push_back(r);
}

int QeFlexGrid::viewRowOf(int gridRow) const
{
    // Hidden, folded and fixed rows are not found and give -1.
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
    // Font height plus 4 pixels, raised to RowHeightMin.
    return std::max(fontMetrics().height() + 4, vb::TwipsToPixels(m_rowHeightMin));
}

// Columns with no width of their own (-1) take this many twips.
int QeFlexGrid::defaultColWidthTwips() const { return 960; }

int QeFlexGrid::rowHeightPx(int row) const
{
    if (row < 0 || row >= Rows())
        return 0;
    const int t = m_store.row(row).heightTwips;
    // -1 stands for the default height; a stored height is never drawn below RowHeightMin.
    if (t < 0)
        return defaultRowHeightPx();
    return std::max(vb::TwipsToPixels(t), vb::TwipsToPixels(m_rowHeightMin));
}

int QeFlexGrid::fixedAreaHeightPx() const
{
    int h = 0;
    // Hidden fixed rows take no height in the header strip.
    for (int r = 0; r < m_fixedRows && r < Rows(); ++r)
        if (!m_store.row(r).hidden)
            h += rowHeightPx(r);
    return h;
}

void QeFlexGrid::syncView()
{
    // m_dirty is read and cleared before any work, and m_syncing is held throughout. So
    // currentChanged, selectionChanged and the header handlers ignore the view's own signals, and
    // touches made meanwhile only set flags.
    if (m_syncing)
        return;
    m_syncTimer->stop();
    const unsigned d = m_dirty;
    m_dirty = 0;
    m_syncing = true;
    if (d & DirtyStructure) {
        // A model reset destroys the open editor's index, so the edit is dropped without saving.
        if (m_editing && m_editor)
            cancelEdit();
        m_model->beginReset();
        rebuildVisibleRows();
        m_model->endReset(Cols());
        // After a reset, the list of view rows given their own height no longer matches the view's
        // rows, so it is emptied.
        m_sizedViewRows.clear();
    }
    if (d & (DirtyStructure | DirtyGeometry)) {
        const int defH = defaultRowHeightPx();
        verticalHeader()->setDefaultSectionSize(defH);
        // Rows sized on the last pass go back to the default first, since their view row numbers
        // may now belong to other grid rows. Then every row with a height of its own is sized and
        // listed again.
        for (int vr : m_sizedViewRows)
            if (vr < int(m_visibleRows.size()))
                verticalHeader()->resizeSection(vr, defH);
        m_sizedViewRows.clear();
        for (int vr = 0; vr < int(m_visibleRows.size()); ++vr) {
            if (m_store.row(m_visibleRows[std::size_t(vr)]).heightTwips >= 0) {
                verticalHeader()->resizeSection(vr, rowHeightPx(m_visibleRows[std::size_t(vr)]));
                m_sizedViewRows.push_back(vr);
            }
        }
        for (int c = 0; c < Cols(); ++c) {
            const ColInfo &ci = m_store.col(c);
            // Widths are stored in twips and turned into pixels here; a section is resized only
            // when its size differs, or when the column is hidden.
            const int w = vb::TwipsToPixels(ci.widthTwips < 0 ? defaultColWidthTwips() : ci.widthTwips);
            if (m_header->sectionSize(c) != w || ci.hidden)
                m_header->resizeSection(c, w);
            if (isColumnHidden(c) != ci.hidden)
                setColumnHidden(c, ci.hidden);
        }
        // The header strip is exactly as tall as the shown fixed rows and disappears when there
        // are none.
        const int fh = fixedAreaHeightPx();
        m_header->setFixedHeight(std::max(fh, 0));
        m_header->setVisible(fh > 0);
        updateGeometries();
    }
    if (d & (DirtyStructure | DirtyCurrent)) {
        // The current index is set with NoUpdate, so only the explicit select below decides the
        // selection.
        const QModelIndex cur = viewIndex(m_row, m_col);
        if (cur.isValid())
            selectionModel()->setCurrentIndex(cur, QItemSelectionModel::NoUpdate);
        else
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        // Selection: the rectangle Row..RowSel by Col..ColSel, over the rows shown.
        QItemSelection sel;
        if (cur.isValid()) {
            const int r1 = std::min(m_row, m_rowSel), r2 = std::max(m_row, m_rowSel);
            // Columns are clamped to the grid; a Col or ColSel of -1 is raised to 0.
            const int c1 = std::max(std::min(m_col, m_colSel), 0), c2 = std::min(std::max(m_col, m_colSel), Cols() - 1);
            // Rows are bound over m_visibleRows, so a range whose ends are hidden still selects
            // the shown rows between them. Example: Row 3 to RowSel 7 with row 7 folded selects
            // the shown rows from 3 to 6.
            auto lo = std::lower_bound(m_visibleRows.begin(), m_visibleRows.end(), r1);
            auto hi = std::upper_bound(m_visibleRows.begin(), m_visibleRows.end(), r2);
            if (lo < hi && c1 <= c2)
                sel.select(m_model->index(int(lo - m_visibleRows.begin()), c1),
                           m_model->index(int(hi - m_visibleRows.begin()) - 1, c2));
        }
        QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
        // The by-row modes extend the selection to whole rows.
        if (m_selectionMode == flexSelectionByRow || m_selectionMode == flexSelectionListBox)
            flags |= QItemSelectionModel::Rows;
        selectionModel()->select(sel, flags);
        // The view scrolls only for a move that asked for it, and the request is used up either
        // way.
        if (cur.isValid() && m_scrollToCurrent)
            scrollTo(cur);
        m_scrollToCurrent = false;
    }
    if (d & DirtyPaint) {
        viewport()->update();
        m_header->viewport()->update();
    }
    m_syncing = false;
}

void QeFlexGrid::updateGeometries()
{
    QTableView::updateGeometries();
}

void QeFlexGrid::applyViewLooks()
{
    // GridLines none hides the body lines; the line colour itself comes from GridLineStyle.
    setShowGrid(m_gridLines != flexGridNone);
    setGridStyle(Qt::SolidLine);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, vb::ToQColor(m_backColor));
    pal.setColor(QPalette::Text, vb::ToQColor(m_foreColor));
    setPalette(pal);
    // BorderStyle 0 means no frame; otherwise Appearance picks a flat box or the styled panel.
    if (m_borderStyle == 0)
        setFrameShape(QFrame::NoFrame);
    else
        setFrameShape(m_appearance == flexFlat ? QFrame::Box : QFrame::StyledPanel);
    // Columns can be dragged wider only when AllowUserResizing includes columns.
    m_header->setSectionResizeMode((m_allowUserResizing & flexResizeColumns) ? QHeaderView::Interactive : QHeaderView::Fixed);
    touch(DirtyPaint);
}

// ---- shape -----------------------------------------------------------------------------------

void QeFlexGrid::setRows(int rows)
{
    rows = std::max(0, rows);
    if (rows == Rows())
        return;
    // An edit on a row about to go is dropped, not saved.
    if (m_editing && m_editRow >= rows)
        FinishEditing(false);
    m_store.setRows(rows);
    if (m_fixedRows > rows)
        m_fixedRows = rows;
    // A cursor past the new end moves to the last row if that is a body row, and to -1 otherwise.
    // Example: with one fixed row, cutting 10 rows to 5 moves Row 8 to 4; cutting them to 1 leaves
    // no cursor.
    auto clampRow = [rows, this](int r) {
        if (r < rows)
            return r;
        return rows - 1 >= m_fixedRows ? rows - 1 : -1;
    };
    m_row = clampRow(m_row);
    // RowSel becomes -1 too when there is no cursor.
    m_rowSel = m_row < 0 ? -1 : clampRow(m_rowSel);
    touch(DirtyStructure);
}

void QeFlexGrid::setCols(int cols)
{
    cols = std::max(0, cols);
    if (cols == Cols())
        return;
    if (m_editing && m_editCol >= cols)
        FinishEditing(false);
    m_store.setCols(cols);
    m_mergeColFlags.resize(std::size_t(cols), false);
    if (m_fixedCols > cols)
        m_fixedCols = cols;
    auto clampCol = [cols, this](int c) {
        if (c < cols)
            return c;
        return cols - 1 >= m_fixedCols ? cols - 1 : -1;
    };
    m_col = clampCol(m_col);
    m_colSel = m_col < 0 ? -1 : clampCol(m_colSel);
    // A sort column that no longer exists is forgotten.
    if (m_sortCol >= cols)
        m_sortCol = -1;
    touch(DirtyStructure);
}

void QeFlexGrid::setFixedRows(int rows)
{
    rows = std::max(0, rows);
    // Asking for more fixed rows than there are rows adds rows.
    if (rows > Rows())
        setRows(rows);
    m_fixedRows = rows;
    // A cursor left inside the fixed rows moves to the first body row, or to -1 when there is
    // none, and RowSel goes with it.
    if (m_row >= 0 && m_row < m_fixedRows)
        m_row = m_rowSel = Rows() > m_fixedRows ? m_fixedRows : -1;
    touch(DirtyStructure);
}

void QeFlexGrid::setFixedCols(int cols)
{
    cols = std::max(0, cols);
    if (cols > Cols())
        setCols(cols);
    m_fixedCols = cols;
    if (m_col >= 0 && m_col < m_fixedCols)
        m_col = m_colSel = Cols() > m_fixedCols ? m_fixedCols : -1;
    touch(DirtyStructure);
}

void QeFlexGrid::setFormatString(const QString &format)
{
    // Parses "captions;row captions". Each "|"-separated column item counts toward the column
    // count, may start with "<", "^" or ">" for left, centre or right, fills row 0, and sizes its
    // column to the caption plus 10 pixels. Each row item fills column 0 from row 1 down. Example:
    // "<Name|>Amount;A|B" gives two columns, Name left and Amount right, with "A" and "B" in rows
    // 1 and 2 and at least 3 rows.
    m_formatString = format;
    QString colPart = format, rowPart;
    const int semi = int(format.indexOf(QLatin1Char(';')));
    if (semi >= 0) {
        colPart = format.left(semi);
        rowPart = format.mid(semi + 1);
    }
    const QStringList items = colPart.split(QLatin1Char('|'));
    setCols(int(items.size()));
    // The captions need row 0.
    if (Rows() < 1)
        setRows(1);
    const QFontMetrics fm(font());
    for (int c = 0; c < int(items.size()); ++c) {
        QString t = items[c];
        int align = -1;
        if (t.startsWith(QLatin1Char('<'))) { align = flexAlignLeftCenter; t.remove(0, 1); }
        else if (t.startsWith(QLatin1Char('^'))) { align = flexAlignCenterCenter; t.remove(0, 1); }
        else if (t.startsWith(QLatin1Char('>'))) { align = flexAlignRightCenter; t.remove(0, 1); }
        if (align >= 0)
            m_store.col(c).alignment = align;
        m_store.cell(0, c).set(t);
        m_store.col(c).widthTwips = vb::PixelsToTwips(fm.horizontalAdvance(t) + 10);
    }
    if (!rowPart.isEmpty() && Cols() > 0) {
        const QStringList rowsText = rowPart.split(QLatin1Char('|'));
        if (Rows() < int(rowsText.size()) + 1)
            setRows(int(rowsText.size()) + 1);
        for (int i = 0; i < int(rowsText.size()); ++i)
            m_store.cell(i + 1, 0).set(rowsText[i]);
    }
    touch(DirtyGeometry | DirtyPaint);
}

// ---- cells -----------------------------------------------------------------------------------

QString QeFlexGrid::TextMatrix(int row, int col) const
{
    if (!validCell(row, col))
        return QString();
    return m_store.cell(row, col).text();
}

void QeFlexGrid::setTextMatrix(int row, int col, const QString &text)
{
    // Writes outside the grid are refused with a warning; the grid does not grow to take them.
    if (!validCell(row, col)) {
        qWarning("QeFlexGrid: TextMatrix(%d, %d) is outside the grid (%d x %d)", row, col, Rows(), Cols());
        return;
    }
    m_store.cell(row, col).set(text);
    // One paint touch covers however many cells change before the sync.
    if (!(m_dirty & DirtyPaint))
        touch(DirtyPaint);
}

double QeFlexGrid::ValueMatrix(int row, int col) const
{
    if (!validCell(row, col))
        return 0;
    // A readable number gives its double, "True" in any case gives -1, and anything else, empty
    // text included, gives 0.
    const CellNumber n = parseCellNumber(m_store.cell(row, col).view());
    if (n.ok)
        return n.value;
    const QString t = m_store.cell(row, col).text().trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return -1;
    return 0;
}

QString QeFlexGrid::Text() const { return TextMatrix(m_row, m_col); }
void QeFlexGrid::setText(const QString &text) { setTextMatrix(m_row, m_col, text); }

bool QeFlexGrid::isBooleanCol(int col) const
{
    return col >= 0 && col < Cols() && m_store.col(col).dataType == flexDTBoolean;
}

bool QeFlexGrid::isCheckCell(int row, int col) const
{
    if (!validCell(row, col) || isFixedCell(row, col))
        return false;
    // A boolean column makes every body cell a check box except on sum rows; any other cell is one
    // only through a checked setting in its own format.
    if (isBooleanCol(col) && !m_store.row(row).subtotal)
        return true;
    const CellFormat *f = m_store.format(row, col);
    return f && (f->has & CellFormat::HasChecked) && f->checked != flexNoCheckbox;
}

int QeFlexGrid::CellCheckedAt(int row, int col) const
{
    if (!validCell(row, col))
        return flexNoCheckbox;
    // In a boolean column the state is the cell's value: any non-zero number, or "True", is
    // checked.
    if (isBooleanCol(col) && !isFixedCell(row, col) && !m_store.row(row).subtotal)
        return ValueMatrix(row, col) != 0 ? flexChecked : flexUnchecked;
    const CellFormat *f = m_store.format(row, col);
    return f && (f->has & CellFormat::HasChecked) ? int(f->checked) : int(flexNoCheckbox);
}

void QeFlexGrid::setCellCheckedAt(int row, int col, int state)
{
    if (!validCell(row, col))
        return;
    if (isBooleanCol(col) && !isFixedCell(row, col) && !m_store.row(row).subtotal) {
        // Boolean cells store the state as text, -1 for checked and 0 for unchecked, which
        // ValueMatrix reads back.
        setTextMatrix(row, col, state == flexChecked ? QStringLiteral("-1") : QStringLiteral("0"));
        return;
    }
    CellFormat &f = m_store.formatForWrite(row, col);
    // Removing the check box clears the setting from the cell's format.
    if (state == flexNoCheckbox) {
        f.has &= ~CellFormat::HasChecked;
        f.checked = 0;
        m_store.pruneFormat(row, col);
    } else {
        f.has |= CellFormat::HasChecked;
        f.checked = int8_t(state);
    }
    touch(DirtyPaint);
}

void QeFlexGrid::parseComboList(const QString &list, std::vector<ComboEntry> &out, bool &hasIds)
{
    // An item starting with "#" gives an id before ";" and shown text after it, with any text
    // after a tab dropped: "#1;Cash|#2;Bank" gives ids "1" and "2" with texts "Cash" and "Bank".
    // Other items are their own id. "..." and an empty list give no entries. A leading "|" is
    // skipped here, and beginEdit decides what it means.
    out.clear();
    hasIds = false;
    QString body = list;
    if (body.isEmpty() || body == QLatin1String("..."))
        return;
    if (body.startsWith(QLatin1Char('|')))
        body.remove(0, 1);
    const QStringList items = body.split(QLatin1Char('|'));
    for (const QString &item : items) {
        ComboEntry e;
        if (item.startsWith(QLatin1Char('#'))) {
            const int semi = int(item.indexOf(QLatin1Char(';')));
            if (semi > 0) {
                e.id = item.mid(1, semi - 1);
                e.text = item.mid(semi + 1);
            } else {
                // Without ";" the id doubles as the text.
                e.id = item.mid(1);
                e.text = e.id;
            }
            const int tab = int(e.text.indexOf(QLatin1Char('\t')));
            if (tab >= 0)
                e.text = e.text.left(tab);
            hasIds = true;
        } else {
            e.id = item;
            e.text = item;
        }
        out.push_back(std::move(e));
    }
}

QString QeFlexGrid::comboTextFor(int col, const QString &value) const
{
    const ColInfo &ci = m_store.col(col);
    for (const ComboEntry &e : ci.combo)
        if (e.id == value)
            return e.text;
    // A value that matches no id is shown as it stands.
    return value;
}

QString QeFlexGrid::displayText(int row, int col) const
{
    const qeflex::CellText &ct = m_store.cell(row, col);
    // Fixed rows always show their stored text.
    if (row < m_fixedRows)
        return ct.text();
    const ColInfo &ci = m_store.col(col);
    const RowInfo &ri = m_store.row(row);
    // In data cells outside sum rows, boolean ones show no text (the box is drawn instead), and
    // columns whose list has ids show the text of the stored id.
    if (col >= m_fixedCols && !ri.subtotal) {
        if (ci.dataType == flexDTBoolean)
            return QString();
        if (ci.comboHasIds && !ct.isEmpty())
            return comboTextFor(col, ct.text());
    }
    if (ct.isEmpty())
        return QString();
    const CellFormat *f = m_store.format(row, col);
    // A cell's own format wins over its column's, and either applies only outside fixed columns.
    const QString &fmt = (f && (f->has & CellFormat::HasFormat)) ? f->format : ci.format;
    if (!fmt.isEmpty() && col >= m_fixedCols)
        return vb::FormatVariant(ct.text(), fmt);
    return ct.text();
}

QString QeFlexGrid::TextDisplay(int row, int col) const
{
    if (!validCell(row, col))
        return QString();
    return displayText(row, col);
}

int QeFlexGrid::resolvedAlignment(int row, int col, const QString &shown) const
{
    // Precedence: the cell's own alignment, then the column's FixedAlignment for fixed rows, then
    // the column's alignment. Any value outside 0 to 8 is general: body text that reads as a
    // number goes right and everything else left, so "1,234.50" lines up right and "Cash" left.
    const CellFormat *f = m_store.format(row, col);
    int a = -1;
    if (f && (f->has & CellFormat::HasAlign))
        a = f->align;
    else if (row < m_fixedRows && m_store.col(col).fixedAlignment >= 0)
        a = m_store.col(col).fixedAlignment;
    else
        a = m_store.col(col).alignment;
    if (a < 0 || a > 8) {
        // General: numbers to the right, text to the left.
        const bool numeric = !shown.isEmpty() && row >= m_fixedRows && parseCellNumber(shown.toUtf8().constData()).ok;
        a = numeric ? flexAlignRightCenter : flexAlignLeftCenter;
    }
    return a;
}

QeFlexGrid::CellLook QeFlexGrid::look(int row, int col, bool alternateRow) const
{
    CellLook lk;
    if (!validCell(row, col))
        return lk;
    lk.fixed = isFixedCell(row, col);
    lk.text = displayText(row, col);
    lk.alignment = resolvedAlignment(row, col, lk.text);
    const CellFormat *f = m_store.format(row, col);
    if (lk.fixed) {
        lk.back = vb::ToQColor(m_backColorFixed);
        lk.fore = vb::ToQColor(m_foreColorFixed);
    } else {
        // Alternate stripes count only when their colour differs from the back colour.
        const bool alt = alternateRow && m_backColorAlternate != m_backColor;
        lk.back = vb::ToQColor(alt ? m_backColorAlternate : m_backColor);
        lk.fore = vb::ToQColor(m_foreColor);
    }
    lk.font = font();
    // Each setting held in the cell's format overrides the grid's default, one setting at a time.
    if (f) {
        if (f->has & CellFormat::HasBack) lk.back = vb::ToQColor(f->back);
        if (f->has & CellFormat::HasFore) lk.fore = vb::ToQColor(f->fore);
        if (f->has & CellFormat::HasBold) lk.font.setBold(f->bold);
        if (f->has & CellFormat::HasItalic) lk.font.setItalic(f->italic);
        if (f->has & CellFormat::HasUnderline) lk.font.setUnderline(f->underline);
        if (f->has & CellFormat::HasStrike) lk.font.setStrikeOut(f->strike);
        if (f->has & CellFormat::HasFontName) lk.font.setFamily(f->fontName);
        if (f->has & CellFormat::HasFontSize) lk.font.setPointSizeF(f->fontSize);
        if (f->has & CellFormat::HasBorder) {
            lk.borders = f->border;
            lk.borderColor = vb::ToQColor(f->borderColor);
        }
    }
    lk.checked = CellCheckedAt(row, col);
    return lk;
}

CellFormat *QeFlexGrid::writableFormat(int row, int col)
{
    if (!validCell(row, col))
        return nullptr;
    return &m_store.formatForWrite(row, col);
}

QVariant QeFlexGrid::Cell(int setting, int row, int col) const
{
    // Reads one setting of a cell: the cell's own value where its format holds one, otherwise the
    // grid's or the column's.
    if (!validCell(row, col))
        return QVariant();
    const CellFormat *f = m_store.format(row, col);
    const bool fixed = isFixedCell(row, col);
    switch (setting) {
    case flexcpText: return TextMatrix(row, col);
    case flexcpTextDisplay: return displayText(row, col);
    case flexcpValue: return ValueMatrix(row, col);
    case flexcpAlignment:
        return (f && (f->has & CellFormat::HasAlign)) ? int(f->align) : ColAlignment(col);
    case flexcpChecked: return CellCheckedAt(row, col);
    case flexcpBackColor:
        return (f && (f->has & CellFormat::HasBack)) ? f->back : (fixed ? m_backColorFixed : m_backColor);
    case flexcpForeColor:
        return (f && (f->has & CellFormat::HasFore)) ? f->fore : (fixed ? m_foreColorFixed : m_foreColor);
    case flexcpFont: return look(row, col).font;
    case flexcpFontName: return (f && (f->has & CellFormat::HasFontName)) ? f->fontName : font().family();
    case flexcpFontSize:
        return (f && (f->has & CellFormat::HasFontSize)) ? double(f->fontSize) : font().pointSizeF();
    case flexcpFontBold: return (f && (f->has & CellFormat::HasBold)) ? f->bold : font().bold();
    case flexcpFontItalic: return (f && (f->has & CellFormat::HasItalic)) ? f->italic : font().italic();
    case flexcpFontUnderline: return (f && (f->has & CellFormat::HasUnderline)) ? f->underline : font().underline();
    case flexcpFontStrikethru: return (f && (f->has & CellFormat::HasStrike)) ? f->strike : font().strikeOut();
    case flexcpData: return (f && (f->has & CellFormat::HasData)) ? f->data : QVariant();
    case flexcpCustomFormat: return (f && (f->has & CellFormat::HasFormat)) ? f->format : QString();
    // ColPos and RowPos may sync the view first, hence the const cast.
    case flexcpLeft: return const_cast<QeFlexGrid *>(this)->ColPos(col);
    case flexcpTop: return const_cast<QeFlexGrid *>(this)->RowPos(row);
    case flexcpWidth: return ColWidth(col);
    case flexcpHeight: return RowHeight(row);
    default: return QVariant();
    }
}

void QeFlexGrid::setCell(int setting, int row1, int col1, int row2, int col2, const QVariant &value)
{
    // A negative second corner means the single cell. The rectangle is put in order, and both
    // corners must lie in the grid.
    if (row2 < 0) row2 = row1;
    if (col2 < 0) col2 = col1;
    if (row1 > row2) std::swap(row1, row2);
    if (col1 > col2) std::swap(col1, col2);
    if (!validCell(row1, col1) || !validCell(row2, col2)) {
        qWarning("QeFlexGrid: Cell(%d, %d, %d, %d) is outside the grid (%d x %d)", row1, col1, row2, col2, Rows(), Cols());
        return;
    }
    const QString text = value.toString();
    for (int r = row1; r <= row2; ++r) {
        for (int c = col1; c <= col2; ++c) {
            switch (setting) {
            case flexcpText:
                // Text goes straight into the store; the one paint touch at the end covers the
                // whole range.
                m_store.cell(r, c).set(text);
                continue;
            case flexcpChecked:
                setCellCheckedAt(r, c, value.toInt());
                continue;
            case flexcpTextDisplay:
            case flexcpValue:
            case flexcpLeft:
            case flexcpTop:
            case flexcpWidth:
            case flexcpHeight:
                continue; // read-only
            default:
                break;
            }
            // Every other setting writes the cell's format, made on demand, and its has-flag
            // records that the setting belongs to the cell.
            CellFormat &f = m_store.formatForWrite(r, c);
            switch (setting) {
            case flexcpAlignment:
                f.align = int8_t(value.toInt());
                f.has |= CellFormat::HasAlign;
                break;
            case flexcpBackColor:
                // Colours arrive as integers and keep their low 32 bits.
                f.back = quint32(value.toLongLong());
                f.has |= CellFormat::HasBack;
                break;
            case flexcpForeColor:
                f.fore = quint32(value.toLongLong());
                f.has |= CellFormat::HasFore;
                break;
            case flexcpFont: {
                // A whole font sets all six font settings at once.
                const QFont qf = value.value<QFont>();
                f.fontName = qf.family();
                f.fontSize = float(qf.pointSizeF());
                f.bold = qf.bold();
                f.italic = qf.italic();
                f.underline = qf.underline();
                f.strike = qf.strikeOut();
                f.has |= CellFormat::HasFontName | CellFormat::HasFontSize | CellFormat::HasBold
                    | CellFormat::HasItalic | CellFormat::HasUnderline | CellFormat::HasStrike;
                break;
            }
            case flexcpFontName:
                f.fontName = text;
                f.has |= CellFormat::HasFontName;
                break;
            case flexcpFontSize:
                f.fontSize = float(value.toDouble());
                f.has |= CellFormat::HasFontSize;
                break;
            case flexcpFontBold:
                f.bold = value.toBool();
                f.has |= CellFormat::HasBold;
                break;
            case flexcpFontItalic:
                f.italic = value.toBool();
                f.has |= CellFormat::HasItalic;
                break;
            case flexcpFontUnderline:
                f.underline = value.toBool();
                f.has |= CellFormat::HasUnderline;
                break;
            case flexcpFontStrikethru:
                f.strike = value.toBool();
                f.has |= CellFormat::HasStrike;
                break;
            case flexcpData:
                f.data = value;
                if (value.isValid()) f.has |= CellFormat::HasData;
                else f.has &= ~CellFormat::HasData;
                break;
            case flexcpCustomFormat:
                f.format = text;
                if (text.isEmpty()) f.has &= ~CellFormat::HasFormat;
                else f.has |= CellFormat::HasFormat;
                break;
            default:
                break; // pictures, flood and text styles are not kept
            }
            m_store.pruneFormat(r, c);
        }
    }
    touch(DirtyPaint);
}

quint32 QeFlexGrid::CellBackColor() const { return Cell(flexcpBackColor).toUInt(); }
void QeFlexGrid::setCellBackColor(quint32 color) { setCell(flexcpBackColor, qint64(color)); }
quint32 QeFlexGrid::CellForeColor() const { return Cell(flexcpForeColor).toUInt(); }
void QeFlexGrid::setCellForeColor(quint32 color) { setCell(flexcpForeColor, qint64(color)); }
bool QeFlexGrid::CellFontBold() const { return Cell(flexcpFontBold).toBool(); }
void QeFlexGrid::setCellFontBold(bool on) { setCell(flexcpFontBold, on); }
bool QeFlexGrid::CellFontStrikethru() const { return Cell(flexcpFontStrikethru).toBool(); }
void QeFlexGrid::setCellFontStrikethru(bool on) { setCell(flexcpFontStrikethru, on); }
int QeFlexGrid::CellAlignment() const { return Cell(flexcpAlignment).toInt(); }
void QeFlexGrid::setCellAlignment(int alignment) { setCell(flexcpAlignment, alignment); }
int QeFlexGrid::CellChecked() const { return CellCheckedAt(m_row, m_col); }
void QeFlexGrid::setCellChecked(int state) { setCellCheckedAt(m_row, m_col, state); }

void QeFlexGrid::CellBorder(qint64 color, int left, int top, int right, int bottom, int vertical, int horizontal)
{
    // Applies to the rectangle between the cursor and RowSel/ColSel. Outside edges take left, top,
    // right and bottom, inner edges take vertical and horizontal, and any value above 0 draws a
    // line. Example: on a 2 by 2 selection with left 1 and vertical 0, only the two left cells get
    // bit 1.
    const int r1 = std::min(m_row, m_rowSel), r2 = std::max(m_row, m_rowSel);
    const int c1 = std::min(m_col, m_colSel), c2 = std::max(m_col, m_colSel);
    if (!validCell(r1, c1) || !validCell(r2, c2))
        return;
    for (int r = r1; r <= r2; ++r) {
        for (int c = c1; c <= c2; ++c) {
            uint8_t bits = 0;
            if ((c == c1 ? left : vertical) > 0) bits |= 1;
            if ((r == r1 ? top : horizontal) > 0) bits |= 2;
            if ((c == c2 ? right : vertical) > 0) bits |= 4;
            if ((r == r2 ? bottom : horizontal) > 0) bits |= 8;
            CellFormat &f = m_store.formatForWrite(r, c);
            f.border = bits;
            // A negative colour is stored as 0.
            f.borderColor = color < 0 ? 0u : quint32(color);
            // When no edge bit is left, the border setting is removed.
            if (bits) f.has |= CellFormat::HasBorder;
            else f.has &= ~CellFormat::HasBorder;
            m_store.pruneFormat(r, c);
        }
    }
    touch(DirtyPaint);
}

void QeFlexGrid::Clear(int where, int what)
{
    // where picks the rectangle: all cells, all but the fixed rows and columns, or the selection.
    // what picks text, formats, data or everything. An empty or missing selection clears nothing.
    int r1 = 0, c1 = 0, r2 = Rows() - 1, c2 = Cols() - 1;
    if (where == flexClearScrollable) {
        r1 = m_fixedRows;
        c1 = m_fixedCols;
    } else if (where == flexClearSelection) {
        r1 = std::min(m_row, m_rowSel);
        r2 = std::max(m_row, m_rowSel);
        c1 = std::min(m_col, m_colSel);
        c2 = std::max(m_col, m_colSel);
    }
    if (r1 < 0 || c1 < 0 || r1 > r2 || c1 > c2)
        return;
    if (what == flexClearEverything || what == flexClearText)
        m_store.clearTexts(r1, c1, r2, c2);
    if (what == flexClearEverything || what == flexClearFormatting) {
        for (int r = r1; r <= r2; ++r) {
            for (int c = c1; c <= c2; ++c) {
                const CellFormat *f = m_store.format(r, c);
                if (!f)
                    continue;
                // Clearing formats alone keeps the cell's data.
                if (what == flexClearFormatting && (f->has & CellFormat::HasData)) {
                    CellFormat keep;
                    keep.has = CellFormat::HasData;
                    keep.data = f->data;
                    m_store.formatForWrite(r, c) = keep;
                } else {
                    m_store.clearFormat(r, c);
                }
            }
        }
    }
    if (what == flexClearData) {
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c)
                if (const CellFormat *f = m_store.format(r, c); f && (f->has & CellFormat::HasData)) {
                    CellFormat &w = m_store.formatForWrite(r, c);
                    w.has &= ~CellFormat::HasData;
                    w.data = QVariant();
                    m_store.pruneFormat(r, c);
                }
    }
    // Clearing everything everywhere also resets each row's data and outline state and forgets the
    // sort, which changes which rows show.
    if (what == flexClearEverything && where == flexClearEverywhere) {
        for (int r = 0; r < Rows(); ++r) {
            RowInfo &ri = m_store.row(r);
            ri.data = QVariant();
            ri.subtotal = false;
            ri.collapsed = false;
            ri.outlineLevel = 0;
        }
        m_sortCol = -1;
        m_sortOrder = flexSortNone;
        touch(DirtyStructure);
    }
    touch(DirtyPaint);
}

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

void QeFlexGrid::setRowHidden(int row, bool hidden)
{
    if (row < 0 || row >= Rows() || m_store.row(row).hidden == hidden)
        return;
    m_store.row(row).hidden = hidden;
    touch(DirtyStructure);
}

int QeFlexGrid::RowHeight(int row) const
{
    if (row < 0 || row >= Rows())
        return 0;
    const int t = m_store.row(row).heightTwips;
    // In twips: a stored height raised to RowHeightMin, or the default row height converted from
    // pixels.
    return t >= 0 ? std::max(t, m_rowHeightMin) : vb::PixelsToTwips(defaultRowHeightPx());
}

void QeFlexGrid::setRowHeight(int row, int twips)
{
    if (row < 0 || row >= Rows())
        return;
    // Any negative height means the default.
    m_store.row(row).heightTwips = twips < 0 ? -1 : twips;
    touch(DirtyGeometry);
}

void QeFlexGrid::setRowHeightMin(int twips)
{
    m_rowHeightMin = std::max(0, twips);
    touch(DirtyGeometry);
}

bool QeFlexGrid::IsSubtotal(int row) const
{
    return row >= 0 && row < Rows() && m_store.row(row).subtotal;
}

void QeFlexGrid::setIsSubtotal(int row, bool on)
{
    if (row < 0 || row >= Rows())
        return;
    // Sum-row flags and levels change folding, so they need a structure sync.
    m_store.row(row).subtotal = on;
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
    // AfterCollapse fires only for a real change.
    if (m_store.row(row).collapsed == collapsed)
        return;
    m_store.row(row).collapsed = collapsed;
    touch(DirtyStructure);
    emit AfterCollapse(row, state);
}

void QeFlexGrid::AddItem(const QString &item, int position)
{
    // A negative position, or one past the end, appends the row.
    const int at = (position < 0 || position > Rows()) ? Rows() : position;
    m_store.insertRows(at, 1);
    // Parts are tab-separated, one per column from column 0; parts beyond the last column are
    // dropped.
    const QStringList parts = item.split(QLatin1Char('\t'));
    for (int c = 0; c < int(parts.size()) && c < Cols(); ++c)
        m_store.cell(at, c).set(parts[c]);
    touch(DirtyStructure);
}

void QeFlexGrid::RemoveItem(int row)
{
    // A negative row means the cursor's row.
    if (row < 0)
        row = m_row;
    if (row < 0 || row >= Rows())
        return;
    // An edit on the removed row is dropped.
    if (m_editing && m_editRow == row)
        FinishEditing(false);
    m_store.removeRows(row, 1);
    if (m_fixedRows > Rows())
        m_fixedRows = Rows();
    // Rows below the removed one move up by one. A cursor on a removed last row moves to the new
    // last body row, or to -1.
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
    // A negative start begins at the first body row. A negative column searches each row's RowData
    // and passes rows without data; a column past the last gives -1. fullMatch compares whole
    // strings; otherwise the item must start the text.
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

// ---- columns ---------------------------------------------------------------------------------

QString QeFlexGrid::ColKey(int col) const { return col >= 0 && col < Cols() ? m_store.col(col).key : QString(); }

void QeFlexGrid::setColKey(int col, const QString &key)
{
    if (col >= 0 && col < Cols())
        m_store.col(col).key = key;
}

int QeFlexGrid::ColIndex(const QString &key) const
{
    // An exact key wins over one that matches only without regard to case.
    for (int c = 0; c < Cols(); ++c)
        if (m_store.col(c).key == key)
            return c;
    for (int c = 0; c < Cols(); ++c)
        if (m_store.col(c).key.compare(key, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

bool QeFlexGrid::ColHidden(int col) const { return col >= 0 && col < Cols() && m_store.col(col).hidden; }

void QeFlexGrid::setColHidden(int col, bool hidden)
{
    if (col < 0 || col >= Cols() || m_store.col(col).hidden == hidden)
        return;
    m_store.col(col).hidden = hidden;
    touch(DirtyGeometry);
}

int QeFlexGrid::ColWidth(int col) const
{
    if (col < 0 || col >= Cols())
        return 0;
    const int w = m_store.col(col).widthTwips;
    // A width of -1 is reported as the default in twips.
    return w < 0 ? defaultColWidthTwips() : w;
}

void QeFlexGrid::setColWidth(int col, int twips)
{
    if (col < 0 || col >= Cols())
        return;
    // Any negative width means the default.
    m_store.col(col).widthTwips = twips < 0 ? -1 : twips;
    touch(DirtyGeometry);
}

int QeFlexGrid::ColAlignment(int col) const { return col >= 0 && col < Cols() ? m_store.col(col).alignment : flexAlignGeneral; }

void QeFlexGrid::setColAlignment(int col, int alignment)
{
    if (col < 0 || col >= Cols())
        return;
    m_store.col(col).alignment = alignment;
    touch(DirtyPaint);
}

int QeFlexGrid::FixedAlignment(int col) const
{
    if (col < 0 || col >= Cols())
        return flexAlignGeneral;
    const int a = m_store.col(col).fixedAlignment;
    // A column with no fixed alignment of its own reports its body alignment.
    return a >= 0 ? a : m_store.col(col).alignment;
}

void QeFlexGrid::setFixedAlignment(int col, int alignment)
{
    if (col < 0 || col >= Cols())
        return;
    m_store.col(col).fixedAlignment = alignment;
    touch(DirtyPaint);
}

QString QeFlexGrid::ColFormat(int col) const { return col >= 0 && col < Cols() ? m_store.col(col).format : QString(); }

void QeFlexGrid::setColFormat(int col, const QString &format)
{
    if (col < 0 || col >= Cols())
        return;
    m_store.col(col).format = format;
    touch(DirtyPaint);
}

int QeFlexGrid::ColDataType(int col) const { return col >= 0 && col < Cols() ? m_store.col(col).dataType : flexDTEmpty; }

void QeFlexGrid::setColDataType(int col, int type)
{
    if (col < 0 || col >= Cols())
        return;
    m_store.col(col).dataType = type;
    touch(DirtyPaint);
}

QString QeFlexGrid::ColComboList(int col) const { return col >= 0 && col < Cols() ? m_store.col(col).comboList : QString(); }

void QeFlexGrid::setColComboList(int col, const QString &list)
{
    if (col < 0 || col >= Cols())
        return;
    ColInfo &ci = m_store.col(col);
    ci.comboList = list;
    // The list is parsed once here, and displayText and comboTextFor use the parsed entries.
    parseComboList(list, ci.combo, ci.comboHasIds);
    touch(DirtyPaint);
}

QString QeFlexGrid::ColEditMask(int col) const { return col >= 0 && col < Cols() ? m_store.col(col).editMask : QString(); }

void QeFlexGrid::setColEditMask(int col, const QString &mask)
{
    // The mask takes effect at the next editor; an editor already open keeps its own.
    if (col >= 0 && col < Cols())
        m_store.col(col).editMask = mask;
}

QVariant QeFlexGrid::ColData(int col) const { return col >= 0 && col < Cols() ? m_store.col(col).data : QVariant(); }

void QeFlexGrid::setColData(int col, const QVariant &data)
{
    if (col >= 0 && col < Cols())
        m_store.col(col).data = data;
}

int QeFlexGrid::ColSort(int col) const { return col >= 0 && col < Cols() ? m_store.col(col).sort : flexSortNone; }

void QeFlexGrid::setColSort(int col, int order)
{
    if (col >= 0 && col < Cols())
        m_store.col(col).sort = order;
}

void QeFlexGrid::setColPosition(int col, int position)
{
    // Moves a column to a new position and shifts the ones between. Example: moving column 1 to
    // position 3 makes old columns 2 and 3 into 1 and 2, and the sort column and merge flags
    // follow the same map. An open edit is dropped first.
    if (col < 0 || col >= Cols() || position < 0 || position >= Cols() || col == position)
        return;
    if (m_editing)
        FinishEditing(false);
    m_store.moveColumn(col, position);
    auto remap = [col, position](int c) {
        if (c == col) return position;
        if (col < position && c > col && c <= position) return c - 1;
        if (col > position && c >= position && c < col) return c + 1;
        return c;
    };
    if (m_sortCol >= 0)
        m_sortCol = remap(m_sortCol);
    const bool flag = m_mergeColFlags[std::size_t(col)];
    m_mergeColFlags.erase(m_mergeColFlags.begin() + col);
    m_mergeColFlags.insert(m_mergeColFlags.begin() + position, flag);
    touch(DirtyStructure);
}

int QeFlexGrid::ColPos(int col)
{
    if (col < 0 || col >= Cols())
        return 0;
    ensureSynced();
    // Twips from the grid's left edge: the section's place in the viewport plus the viewport's own
    // offset inside the frame.
    return vb::PixelsToTwips(m_header->sectionViewportPosition(col) + viewport()->x());
}

int QeFlexGrid::RowPos(int row)
{
    if (row < 0 || row >= Rows())
        return 0;
    ensureSynced();
    // A fixed row is placed below the header's top edge by adding the heights of the rows above
    // it; hidden or folded body rows give 0.
    if (row < m_fixedRows) {
        int y = m_header->y();
        for (int r = 0; r < row; ++r)
            y += rowHeightPx(r);
        return vb::PixelsToTwips(y);
    }
    const int vr = viewRowOf(row);
    if (vr < 0)
        return 0;
    return vb::PixelsToTwips(rowViewportPosition(vr) + viewport()->y());
}

bool QeFlexGrid::MergeCol(int col) const { return col >= 0 && col < Cols() && m_mergeColFlags[std::size_t(col)]; }

void QeFlexGrid::setMergeCol(int col, bool on)
{
    if (col >= 0 && col < Cols())
        m_mergeColFlags[std::size_t(col)] = on;
}

bool QeFlexGrid::MergeRow(int row) const
{
    return std::find(m_mergeRows.begin(), m_mergeRows.end(), row) != m_mergeRows.end();
}

void QeFlexGrid::setMergeRow(int row, bool on)
{
    auto it = std::find(m_mergeRows.begin(), m_mergeRows.end(), row);
    if (on && it == m_mergeRows.end())
        m_mergeRows.push_back(row);
    else if (!on && it != m_mergeRows.end())
        m_mergeRows.erase(it);
}

// ---- cursor and selection --------------------------------------------------------------------

void QeFlexGrid::moveCursorTo(int row, int col, bool fromView, bool scroll)
{
    const int oldRow = m_row, oldCol = m_col;
    // Moving to the cursor's own cell only collapses the selection onto it, and only for moves
    // made by code. A real move raises LeaveCell before it and EnterCell and AfterRowColChange
    // after it, and collapses the selection. fromView means the view already shows the move, so no
    // cursor sync is asked for.
    if (row == m_row && col == m_col) {
        if (!fromView && (m_rowSel != row || m_colSel != col)) {
            m_rowSel = row;
            m_colSel = col;
            touch(DirtyCurrent);
        }
        return;
    }
    emit LeaveCell();
    m_row = m_rowSel = row;
    m_col = m_colSel = col;
    if (!fromView) {
        // A pending scroll request is kept until the next sync uses it.
        m_scrollToCurrent = m_scrollToCurrent || scroll;
        touch(DirtyCurrent);
    }
    emit EnterCell();
    emit AfterRowColChange(oldRow, oldCol, row, col);
}

void QeFlexGrid::setRow(int row)
{
    // -1 is allowed and leaves no cursor row.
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

void QeFlexGrid::setRowSel(int row)
{
    if (row < -1 || row >= Rows())
        return;
    // RowSel is the far corner of the selection; the cursor is the near one.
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
    if (row2 < 0) row2 = row1;
    if (col2 < 0) col2 = col1;
    if (!validCell(row1, col1) || !validCell(row2, col2))
        return;
    // The cursor goes to the first corner, which may raise the cell signals, and then the
    // selection's far corner is set.
    moveCursorTo(row1, col1, false);
    m_rowSel = row2;
    m_colSel = col2;
    touch(DirtyCurrent);
    emit SelChange();
}

void QeFlexGrid::setSelectionMode(int mode)
{
    m_selectionMode = mode;
    // Free selection selects cells, by row and by column select whole lines, and list-box allows
    // several separate row ranges.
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
    // rowAt gives the view row at the viewport's top, -1 when none is there. The answer is a grid
    // row, or the first body row number when no rows are shown.
    const int vr = rowAt(0);
    const int r = gridRowOf(vr < 0 ? 0 : vr);
    return r < 0 ? m_fixedRows : r;
}

void QeFlexGrid::setTopRow(int row)
{
    ensureSynced();
    // The first shown row at or after the asked-for row goes to the top; a row past every shown
    // one changes nothing.
    auto it = std::lower_bound(m_visibleRows.begin(), m_visibleRows.end(), row);
    if (it == m_visibleRows.end())
        return;
    const int vr = int(it - m_visibleRows.begin());
    verticalScrollBar()->setValue(vr);
}

int QeFlexGrid::BottomRow()
{
    ensureSynced();
    // When the rows end above the viewport's bottom, the last shown row is the answer.
    int vr = rowAt(viewport()->height() - 1);
    if (vr < 0)
        vr = int(m_visibleRows.size()) - 1;
    const int r = gridRowOf(vr);
    return r < 0 ? m_fixedRows : r;
}

void QeFlexGrid::ShowCell(int row, int col)
{
    ensureSynced();
    // A negative column scrolls using column 0.
    const QModelIndex idx = viewIndex(row, std::max(col, 0));
    if (idx.isValid())
        scrollTo(idx);
}

void QeFlexGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Only moves the user makes in the view reach the grid; moves made by syncView are ignored.
    if (m_syncing)
        return;
    int r = current.isValid() ? gridRowOf(current.row()) : -1;
    int c = current.isValid() ? current.column() : -1;
    // A cursor landing in a fixed column is pushed to the first body column.
    if (c >= 0 && c < m_fixedCols && Cols() > m_fixedCols) {
        c = m_fixedCols;
        touch(DirtyCurrent);
    }
    if (r == m_row && c == m_col)
        return;
    bool cancel = false;
    emit BeforeRowColChange(m_row, m_col, r, c, &cancel);
    // BeforeRowColChange may refuse the move, and a cursor sync then puts the view back on the
    // grid's cell. Each accepted move also empties the type-to-search text.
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
    for (const QItemSelectionRange &range : sel) {
        if (!range.contains(cur))
            continue;
        // The cursor is one corner of the range that holds it, and the opposite corner becomes
        // RowSel and ColSel. Example: for a range over view rows 2 to 6 with the cursor on 2, the
        // grid row of view row 6 becomes RowSel.
        const int otherRow = range.top() == cur.row() ? range.bottom() : range.top();
        const int otherCol = range.left() == cur.column() ? range.right() : range.left();
        m_rowSel = gridRowOf(otherRow);
        m_colSel = otherCol;
        emit SelChange();
        return;
    }
}

QModelIndex QeFlexGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    QModelIndex idx = QTableView::moveCursor(action, modifiers);
    // Keyboard moves never stop in a fixed column: moving left, home or back keeps the cursor
    // where it is, and other moves land on the first body column.
    if (idx.isValid() && idx.column() < m_fixedCols && Cols() > m_fixedCols) {
        if (action == MoveLeft || action == MoveHome || action == MovePrevious)
            return currentIndex().isValid() ? currentIndex() : m_model->index(idx.row(), m_fixedCols);
        return m_model->index(idx.row(), m_fixedCols);
    }
    return idx;
}

// ---- editing ---------------------------------------------------------------------------------

QString QeFlexGrid::effectiveComboList(int row, int col) const
{
    // A grid-wide ComboList, once set, wins over every column's list.
    if (!m_comboList.isEmpty())
        return m_comboList;
    return ColComboList(col);
}

void QeFlexGrid::setComboList(const QString &list)
{
    m_comboList = list;
}

int QeFlexGrid::ComboCount() const { return int(m_editCombo.size()); }

QString QeFlexGrid::ComboItem(int index) const
{
    return index >= 0 && index < ComboCount() ? m_editCombo[std::size_t(index)].text : QString();
}

QString QeFlexGrid::ComboData(int index) const
{
    return index >= 0 && index < ComboCount() ? m_editCombo[std::size_t(index)].id : QString();
}

int QeFlexGrid::ComboIndex() const
{
    // Matched by id against the pending text; -1 when none matches.
    for (int i = 0; i < ComboCount(); ++i)
        if (m_editCombo[std::size_t(i)].id == m_editText)
            return i;
    return -1;
}

void QeFlexGrid::setEditText(const QString &text)
{
    // Writes the pending text into the open editor without raising ChangeEdit: combos under
    // qeFilling, line edits through setText.
    m_editText = text;
    if (!m_editor)
        return;
    if (auto *combo = qobject_cast<QComboBox *>(m_editor.data())) {
        combo->setProperty("qeFilling", true);
        int idx = -1;
        for (int i = 0; i < ComboCount(); ++i)
            if (m_editCombo[std::size_t(i)].id == text) { idx = i; break; }
        combo->setCurrentIndex(idx);
        if (idx < 0 && combo->isEditable())
            combo->setEditText(text);
        combo->setProperty("qeFilling", false);
    } else if (auto *line = qobject_cast<QLineEdit *>(m_editor.data())) {
        line->setText(text);
    } else if (auto *inner = m_editor->findChild<QLineEdit *>()) {
        inner->setText(text);
    }
}

QString QeFlexGrid::resolveListValue(int row, int col, const QString &text) const
{
    Q_UNUSED(row);
    Q_UNUSED(col);
    // Turns typed text into a stored value: an id is kept, a shown text becomes its id, and free
    // text stays. Example with "#1;Cash": "Cash" gives "1", "1" stays "1", and "Petty" stays
    // "Petty".
    if (m_editCombo.empty())
        return text;
    for (const ComboEntry &e : m_editCombo)
        if (e.id == text)
            return text;
    for (const ComboEntry &e : m_editCombo)
        if (e.text == text)
            return e.id;
    return text;
}

bool QeFlexGrid::beginEdit(int row, int col)
{
    // A second edit and fixed cells are refused before BeforeEdit is raised. After it the cell is
    // checked again, as the handler may reshape the grid.
    if (m_editing || !validCell(row, col) || isFixedCell(row, col))
        return false;
    bool cancel = false;
    emit BeforeEdit(row, col, &cancel);
    if (cancel || !validCell(row, col))
        return false;
    const QString list = effectiveComboList(row, col);
    bool hasIds = false;
    parseComboList(list, m_editCombo, hasIds);
    // "..." means a button editor (3), an empty list a plain line edit (0), a list starting with
    // "|" an editable combo (2), and any other list a drop-down list (1).
    m_editListKind = list == QLatin1String("...") ? 3 : (list.isEmpty() ? 0 : (list.startsWith(QLatin1Char('|')) ? 2 : 1));
    m_editing = true;
    // Each edit gets a new serial, which createEditor's destroyed handler compares.
    ++m_editSerial;
    m_editRow = row;
    m_editCol = col;
    m_editText = TextMatrix(row, col);
    cancel = false;
    emit StartEdit(row, col, &cancel);
    // StartEdit may still refuse, and the state set above is then dropped.
    if (cancel) {
        cancelEdit();
        return false;
    }
    return true;
}

bool QeFlexGrid::validateEdit(const QString &text)
{
    if (!m_editing)
        return false;
    // The value under test is stored before ValidateEdit, so the pending text a handler reads is
    // the one that would be saved.
    m_editText = text;
    bool cancel = false;
    emit ValidateEdit(m_editRow, m_editCol, &cancel);
    return !cancel;
}

void QeFlexGrid::applyEdit()
{
    if (!m_editing)
        return;
    const int row = m_editRow, col = m_editCol;
    // The edit is marked over before the text is written and AfterEdit is raised, so an AfterEdit
    // handler may begin another edit.
    m_editing = false;
    m_editor = nullptr;
    if (validCell(row, col))
        setTextMatrix(row, col, m_editText);
    emit AfterEdit(row, col);
}

void QeFlexGrid::cancelEdit()
{
    // Only the grid's state is dropped; closing the widget is left to the caller.
    m_editing = false;
    m_editor = nullptr;
}

QString QeFlexGrid::editorValue(QWidget *editor) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const int idx = combo->currentIndex();
        // A combo whose text still equals its selected entry's text gives that entry's id; typed
        // text is resolved through the list.
        if (idx >= 0 && idx < int(m_editCombo.size()) && combo->currentText() == m_editCombo[std::size_t(idx)].text)
            return m_editCombo[std::size_t(idx)].id;
        return resolveListValue(m_editRow, m_editCol, combo->currentText());
    }
    // A button editor's value is its inner line edit's text; with no editor the pending text
    // stands.
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        return line->text();
    if (editor)
        if (auto *inner = editor->findChild<QLineEdit *>())
            return inner->text();
    return m_editText;
}

bool QeFlexGrid::commitFromEditor(QWidget *editor)
{
    // qeDone marks an editor already committed or cancelled, so neither the activated signal nor
    // the focus-out commitData that follow its closing can save it twice. A refused value leaves
    // the editor open.
    if (!editor || editor->property("qeDone").toBool() || !m_editing)
        return false;
    if (!validateEdit(editorValue(editor)))
        return false;
    // The editor closes before AfterEdit runs, so that a handler may move on or edit again.
    editor->setProperty("qeDone", true);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    applyEdit();
    return true;
}

void QeFlexGrid::commitData(QWidget *editor)
{
    // Reached through the delegate's commitData signal, as when the editor loses focus. Unlike
    // Enter, a refused value cannot keep the editor, so the edit is dropped instead.
    if (!editor || editor->property("qeDone").toBool() || !m_editing)
        return;
    editor->setProperty("qeDone", true);
    if (validateEdit(editorValue(editor)))
        applyEdit();
    else
        cancelEdit();
}

bool QeFlexGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Keeps QTableView from opening editors on its own triggers; only openEditor sets the flag.
    if (!m_openingEditor)
        return false;
    return QTableView::edit(index, trigger, event);
}

void QeFlexGrid::openEditor(int row, int col, const QString *typed, bool byMouse)
{
    if (m_editing || m_editable == flexEDNone)
        return;
    if (!beginEdit(row, col))
        return;
    // A key that opened the edit replaces the cell's text as the starting value.
    if (typed)
        m_editText = *typed;
    m_editStartedByTyping = typed != nullptr;
    m_editStartedByMouse = byMouse;
    ensureSynced();
    const QModelIndex idx = viewIndex(row, col);
    // An edit whose cell is not shown (hidden or folded) is dropped.
    if (!idx.isValid() || !m_editing) {
        cancelEdit();
        return;
    }
    if (currentIndex() != idx) {
        // The view's cursor is moved under m_syncing, so currentChanged does not take it for a
        // user move.
        m_syncing = true;
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
        m_syncing = false;
    }
    m_openingEditor = true;
    // AllEditTriggers makes the view open the editor whatever its own edit triggers are.
    const bool ok = QTableView::edit(idx, QAbstractItemView::AllEditTriggers, nullptr);
    m_openingEditor = false;
    if (!ok) {
        cancelEdit();
        return;
    }
    // The view selects a new editor's text; a typed key carries on after what it wrote.
    if (m_editStartedByTyping && m_editor) {
        QLineEdit *line = qobject_cast<QLineEdit *>(m_editor.data());
        if (!line)
            line = m_editor->findChild<QLineEdit *>();
        if (line) {
            line->deselect();
            line->setCursorPosition(int(line->text().size()));
        }
    }
}

void QeFlexGrid::EditCell()
{
    openEditor(m_row, m_col, nullptr, false);
}

bool QeFlexGrid::EditCellText(int row, int col, const QString &text)
{
    // Sets a cell's text through the whole edit chain (BeforeEdit, StartEdit, ValidateEdit,
    // AfterEdit) without an editor, with list text resolved to its id. An open edit is committed
    // first, and a refusal there stops the call.
    if (m_editing && !FinishEditing(true))
        return false;
    if (!beginEdit(row, col))
        return false;
    if (!validateEdit(resolveListValue(row, col, text))) {
        cancelEdit();
        return false;
    }
    applyEdit();
    return true;
}

bool QeFlexGrid::ToggleCheck(int row, int col)
{
    // A check toggle raises the edit signals without an editor: BeforeEdit, then ValidateEdit with
    // m_editing held true only around it, then AfterEdit.
    if (m_editing || !isCheckCell(row, col))
        return false;
    bool cancel = false;
    emit BeforeEdit(row, col, &cancel);
    if (cancel || !isCheckCell(row, col))
        return false;
    const bool boolean = isBooleanCol(col) && !m_store.row(row).subtotal;
    const bool tick = CellCheckedAt(row, col) != flexChecked;
    m_editing = true;
    ++m_editSerial;
    m_editRow = row;
    m_editCol = col;
    m_editCombo.clear();
    // In a boolean column the pending text is the new state, "-1" or "0"; for a check kept in the
    // format, the text is the cell's own and only the check state flips.
    m_editText = boolean ? (tick ? QStringLiteral("-1") : QStringLiteral("0")) : TextMatrix(row, col);
    cancel = false;
    emit ValidateEdit(row, col, &cancel);
    m_editing = false;
    if (cancel)
        return false;
    if (boolean)
        setTextMatrix(row, col, m_editText);
    else
        setCellCheckedAt(row, col, tick ? flexChecked : flexUnchecked);
    emit AfterEdit(row, col);
    return true;
}

bool QeFlexGrid::FinishEditing(bool commit)
{
    // With no edit open there is nothing to finish, and the result is true. commit false drops the
    // edit and closes the editor unchanged. commit true saves through ValidateEdit, and returns
    // false with the editor kept open when it refuses.
    if (!m_editing)
        return true;
    QWidget *editor = m_editor.data();
    if (!commit) {
        if (editor) {
            editor->setProperty("qeDone", true);
            cancelEdit();
            closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        } else {
            cancelEdit();
        }
        return true;
    }
    const QString value = editor ? editorValue(editor) : m_editText;
    if (!validateEdit(value))
        return false;
    if (editor) {
        editor->setProperty("qeDone", true);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    applyEdit();
    return true;
}

// ---- keys and mouse ----------------------------------------------------------------------------

int QeFlexGrid::ShiftOf(Qt::KeyboardModifiers modifiers)
{
    // Modifier bits as the key and mouse signals take them: Shift 1, Ctrl 2 and Alt 4, added
    // together, so Ctrl+Shift gives 3.
    int s = 0;
    if (modifiers & Qt::ShiftModifier) s |= 1;
    if (modifiers & Qt::ControlModifier) s |= 2;
    if (modifiers & Qt::AltModifier) s |= 4;
    return s;
}

int QeFlexGrid::KeyCodeOf(const QKeyEvent *event)
{
    // Gives the key number that KeyDown and KeyDownEdit carry, and 0 for keys without one. Letters
    // and digits keep Qt's codes, keypad digits move to 96 and up, and function keys to 112 and
    // up: keypad 5 gives 101 and F2 gives 113. Keys that have keypad twins tell them apart by the
    // keypad modifier.
    const int k = event->key();
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return k; // 65..90
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return (event->modifiers() & Qt::KeypadModifier) ? 96 + (k - Qt::Key_0) : k;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Asterisk: return 106;
    case Qt::Key_Plus: return (event->modifiers() & Qt::KeypadModifier) ? 107 : 187;
    case Qt::Key_Minus: return (event->modifiers() & Qt::KeypadModifier) ? 109 : 189;
    case Qt::Key_Period: return (event->modifiers() & Qt::KeypadModifier) ? 110 : 190;
    case Qt::Key_Slash: return (event->modifiers() & Qt::KeypadModifier) ? 111 : 191;
    case Qt::Key_Semicolon: return 186;
    case Qt::Key_Comma: return 188;
    default: return 0;
    }
}

void QeFlexGrid::keyPressEvent(QKeyEvent *event)
{
    int code = KeyCodeOf(event);
    if (code) {
        // KeyDown may swallow the key by setting the code to 0.
        emit KeyDown(&code, ShiftOf(event->modifiers()));
        if (code == 0) {
            event->accept();
            return;
        }
    }
    const QString text = event->text();
    // Printable means a character from space up, not Delete, with neither Ctrl nor Alt held.
    const bool printable = !text.isEmpty() && text.at(0).unicode() >= 32 && text.at(0).unicode() != 127
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // KeyPress sees printable characters and Enter, Backspace and Escape, and may swallow them the
    // same way.
    if (!text.isEmpty() && (printable || code == 13 || code == 8 || code == 27)) {
        int ascii = text.at(0).unicode();
        emit KeyPress(&ascii);
        if (ascii == 0) {
            event->accept();
            return;
        }
        if (printable) {
            const QChar ch(ascii);
            const bool dataCell = validCell(m_row, m_col) && !isFixedCell(m_row, m_col);
            if (m_editable != flexEDNone && dataCell) {
                // In an editable grid, space ticks a check cell, and any other character opens the
                // editor starting with that character.
                if (ch == QLatin1Char(' ') && isCheckCell(m_row, m_col)) {
                    ToggleCheck(m_row, m_col);
                    event->accept();
                    return;
                }
                if (!isCheckCell(m_row, m_col)) {
                    const QString typed(ch);
                    openEditor(m_row, m_col, &typed, false);
                    if (m_editing) {
                        event->accept();
                        return;
                    }
                }
            }
            // Otherwise the character extends the type-to-search text if it came within a second
            // of the last one. A longer text that matches no row is not kept, so the next key
            // extends the text that did match.
            if (m_autoSearch != flexSearchNone) {
                if (!m_searchClock.isValid() || m_searchClock.elapsed() > 1000)
                    m_searchTyped.clear();
                m_searchClock.restart();
                const QString attempt = m_searchTyped + ch;
                if (AutoSearchFor(attempt))
                    m_searchTyped = attempt;
                event->accept();
                return;
            }
            // Printable characters never reach the view.
            event->accept();
            return;
        }
    }
    // F2 (code 113) and Enter open the editor on the current cell with its stored text.
    if ((code == 113 || code == 13) && m_editable != flexEDNone && validCell(m_row, m_col)
        && !isFixedCell(m_row, m_col) && !isCheckCell(m_row, m_col)) {
        openEditor(m_row, m_col, nullptr, false);
        if (m_editing) {
            event->accept();
            return;
        }
    }
    // Enter and Esc the grid has no use for go on to the window (default and cancel buttons).
    QTableView::keyPressEvent(event);
}

void QeFlexGrid::updateMouseCell(const QPoint &pos)
{
    const int vr = rowAt(pos.y());
    const int c = columnAt(pos.x());
    // The mouse cell is given in grid rows, and is -1 off the shown rows or columns.
    m_mouseRow = vr < 0 ? -1 : gridRowOf(vr);
    m_mouseCol = c;
}

void QeFlexGrid::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    updateMouseCell(pos);
    int button = 0;
    if (event->button() == Qt::LeftButton) button = 1;
    else if (event->button() == Qt::RightButton) button = 2;
    else if (event->button() == Qt::MiddleButton) button = 4;
    bool cancel = false;
    // Coordinates are handed out in twips from the grid's corner, with the viewport's offset
    // added.
    const QPoint inGrid = pos + viewport()->pos();
    emit BeforeMouseDown(button, ShiftOf(event->modifiers()), vb::PixelsToTwips(inGrid.x()),
                         vb::PixelsToTwips(inGrid.y()), &cancel);
    if (cancel) {
        event->accept();
        return;
    }
    // A click at the start of an outline node's caption cell folds or opens it.
    if (button == 1 && m_outlineBar != flexOutlineBarNone && IsSubtotal(m_mouseRow) && m_mouseCol == m_outlineCol
        && pos.x() - columnViewportPosition(m_mouseCol) < 24) {
        setIsCollapsed(m_mouseRow, IsCollapsed(m_mouseRow) == flexOutlineCollapsed ? flexOutlineExpanded : flexOutlineCollapsed);
        event->accept();
        return;
    }
    // The cell is taken before the view's press moves the cursor. Afterwards, a left click in a
    // mouse-editable grid whose clicked cell became or stayed current (BeforeRowColChange did not
    // refuse) toggles a check cell or opens its editor.
    const int clickRow = m_mouseRow, clickCol = m_mouseCol;
    QTableView::mousePressEvent(event);
    if (button == 1 && m_editable == flexEDKbdMouse && !m_editing && clickRow == m_row && clickCol == m_col
        && validCell(clickRow, clickCol) && !isFixedCell(clickRow, clickCol)) {
        if (isCheckCell(clickRow, clickCol))
            ToggleCheck(clickRow, clickCol);
        else
            openEditor(clickRow, clickCol, nullptr, true);
    }
}

void QeFlexGrid::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    // Click follows every left release, after the view has handled it.
    if (event->button() == Qt::LeftButton)
        emit Click();
}

void QeFlexGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    updateMouseCell(event->position().toPoint());
    // The view never sees double clicks, so it cannot act on them; the grid only raises DblClick.
    event->accept();
    emit DblClick();
}

void QeFlexGrid::mouseMoveEvent(QMouseEvent *event)
{
    updateMouseCell(event->position().toPoint());
    QTableView::mouseMoveEvent(event);
}

void QeFlexGrid::headerPressed(int fixedRow, int col, QMouseEvent *event, bool *cancel)
{
    m_mouseRow = fixedRow;
    m_mouseCol = col;
    int button = 0;
    if (event->button() == Qt::LeftButton) button = 1;
    else if (event->button() == Qt::RightButton) button = 2;
    else if (event->button() == Qt::MiddleButton) button = 4;
    // Header coordinates are moved into the grid's own by the header's position.
    const QPoint inGrid = event->position().toPoint() + m_header->pos();
    emit BeforeMouseDown(button, ShiftOf(event->modifiers()), vb::PixelsToTwips(inGrid.x()),
                         vb::PixelsToTwips(inGrid.y()), cancel);
}

void QeFlexGrid::headerClicked(int fixedRow, int col)
{
    // Header clicks sort only with the sort bit of ExplorerBar, and an open edit that fails
    // validation stops the sort.
    if (fixedRow < 0 || col < 0 || col >= Cols() || !(m_explorerBar & flexExSort))
        return;
    if (m_editing && !FinishEditing(true))
        return;
    // The first click sorts ascending, and another click on the same ascending column sorts
    // descending. BeforeSort may change the order, or cancel by setting none.
    int order = (m_sortCol == col && m_sortOrder == flexSortGenericAscending) ? flexSortGenericDescending
                                                                              : flexSortGenericAscending;
    emit BeforeSort(col, &order);
    if (order == flexSortNone)
        return;
    SortByColumn(col, order);
    emit AfterSort(col, order);
}

void QeFlexGrid::handleFocusChange(QWidget *old, QWidget *now)
{
    // Focus counts as the grid's while it is on the grid or any child, its editors included.
    // GotFocus and LostFocus fire only when that changes, and the repaint keeps the
    // focus-dependent highlight right.
    auto inside = [this](QWidget *w) { return w && (w == this || isAncestorOf(w)); };
    const bool was = inside(old), is = inside(now);
    if (!was && is && !m_logicalFocus) {
        m_logicalFocus = true;
        emit GotFocus();
    } else if (was && !is && m_logicalFocus) {
        m_logicalFocus = false;
        emit LostFocus();
    }
    if (was != is)
        touch(DirtyPaint);
}

// ---- type-to-search and sorting ---------------------------------------------------------------

bool QeFlexGrid::AutoSearchFor(const QString &typed)
{
    // A match is a displayed text that starts with the typed text, case aside, in the cursor's
    // column over the shown rows. From-cursor search starts at the cursor row itself and wraps to
    // the top; otherwise it starts at the top. The found row becomes the cursor and is scrolled
    // into view.
    if (typed.isEmpty() || m_col < 0 || m_col >= Cols())
        return false;
    ensureSynced();
    auto matches = [&](int r) { return displayText(r, m_col).startsWith(typed, Qt::CaseInsensitive); };
    auto hit = [&](int r) {
        moveCursorTo(r, m_col, false);
        ShowCell(r, m_col);
        return true;
    };
    if (m_autoSearch == flexSearchFromCursor && m_row >= m_fixedRows) {
        auto it = std::lower_bound(m_visibleRows.begin(), m_visibleRows.end(), m_row);
        for (auto i = it; i != m_visibleRows.end(); ++i)
            if (matches(*i)) return hit(*i);
        for (auto i = m_visibleRows.begin(); i != it; ++i)
            if (matches(*i)) return hit(*i);
        return false;
    }
    for (int r : m_visibleRows)
        if (matches(r))
            return hit(r);
    return false;
}

void QeFlexGrid::setExplorerBar(int mode)
{
    m_explorerBar = mode;
    // Columns can be dragged in the header only with the move bit.
    m_header->setSectionsMovable((mode & flexExMove) != 0);
    touch(DirtyPaint);
}

void QeFlexGrid::headerSectionMoved(int logical, int oldVisual, int newVisual)
{
    if (m_syncing)
        return;
    // The header only shows the move; the grid moves the column itself, so that column
    // numbers stay the positions on screen.
    m_syncing = true;
    // The header's own move is undone at once so visual and logical columns stay equal, and the
    // column is then moved in the store. A move that touches the fixed columns is only undone.
    m_header->moveSection(newVisual, oldVisual);
    m_syncing = false;
    if (logical < m_fixedCols || newVisual < m_fixedCols) {
        touch(DirtyStructure);
        return;
    }
    setColPosition(logical, newVisual);
    // AfterMoveColumn gets the new position and the column's old number.
    emit AfterMoveColumn(newVisual, logical);
}

namespace {
struct SortKey {
    // number marks a key compared by value: a number, a date as days, or 0 for text in numeric
    // orders. text is kept only when an order compares text.
    bool number = false;
    double value = 0;
    QString text;
};
} // namespace

void QeFlexGrid::sortRows(int firstRow, int lastRow, const std::vector<std::pair<int, int>> &keys)
{
    // Needs at least two rows inside the grid, and an open edit is dropped.
    if (firstRow < 0 || lastRow >= Rows() || firstRow >= lastRow || keys.empty())
        return;
    if (m_editing)
        FinishEditing(false);
    const int n = lastRow - firstRow + 1;
    const int k = int(keys.size());
    // Keys are worked out once into an n by k table, row-major, so the comparisons never parse a
    // cell.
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
            if (num.ok) {
                key.number = true;
                key.value = num.value;
                if (textOrder)
                    key.text = ct.text();
                continue;
            }
            key.text = ct.text();
            // A date column turns each date into days from vb::DayZero plus the fraction of its
            // day, so dates sort by time.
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
        default: // generic: numbers (and dates) by value, everything else as text
            if (a.number && b.number)
                res = (a.value < b.value) ? -1 : (a.value > b.value ? 1 : 0);
            else
                res = textOf(a).compare(textOf(b), Qt::CaseInsensitive);
            break;
        }
        const bool descending = order == flexSortGenericDescending || order == flexSortNumericDescending
            || order == flexSortStringDescending || order == flexSortStringNoCaseDescending;
        return descending ? -res : res;
    };
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        order[std::size_t(i)] = i;
    // The stable sort keeps rows that tie on every key in their old order, and keys with no order
    // are passed over. order ends as the old row indexes in their new sequence, then shifted to
    // grid rows for permuteRows.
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
    for (int &o : order)
        o += firstRow;
    m_store.permuteRows(firstRow, order);
    touch(DirtyStructure);
}

void QeFlexGrid::SortByColumn(int col, int order)
{
    if (col < 0 || col >= Cols())
        return;
    // The sort column and order are kept for the header's sort mark and the next header click.
    m_sortCol = col;
    m_sortOrder = order;
    sortRows(m_fixedRows, Rows() - 1, {{col, order}});
    touch(DirtyPaint);
}

void QeFlexGrid::setSort(int order)
{
    if (order == flexSortNone || Cols() == 0)
        return;
    // Sorts the selected rows when they span more than one body row, and all body rows otherwise,
    // with one key per selected column from left to right; UseColSort takes each column's own
    // ColSort.
    int r1 = std::min(m_row, m_rowSel), r2 = std::max(m_row, m_rowSel);
    if (r1 == r2 || r1 < m_fixedRows) {
        r1 = m_fixedRows;
        r2 = Rows() - 1;
    }
    const int c1 = std::max(0, std::min(m_col, m_colSel));
    const int c2 = std::min(Cols() - 1, std::max(m_col, m_colSel));
    std::vector<std::pair<int, int>> keys;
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
    // Nothing is done when no body row is a sum row; otherwise any open edit is dropped first.
    bool any = false;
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
        m_store.removeRows(first, r - first + 1);
        r = first - 1;
    }
    // A cursor past the new end moves to the last body row or to -1, and RowSel follows it.
    if (m_row >= Rows()) m_row = Rows() - 1 >= m_fixedRows ? Rows() - 1 : -1;
    if (m_rowSel >= Rows()) m_rowSel = m_row;
    touch(DirtyStructure);
}

void QeFlexGrid::Subtotal(int function, int groupOn, int totalOn, const QString &format, qint64 backColor,
                          qint64 foreColor, bool fontBold, const std::optional<QString> &caption, int matchFrom,
                          bool totalOnly)
{
    Q_UNUSED(totalOnly);
    // flexSTClear removes every sum row instead of adding any.
    if (function == flexSTClear) {
        removeSubtotalRows();
        return;
    }
    if (Cols() == 0 || groupOn >= Cols())
        return;
    if (m_editing)
        FinishEditing(false);
    // Groups compare columns matchFrom to groupOn, so matchFrom is kept between 0 and groupOn. A
    // negative groupOn makes a grand total at level -1 over all rows.
    matchFrom = std::clamp(matchFrom, 0, std::max(groupOn, 0));
    const int level = groupOn < 0 ? -1 : groupOn;
    const bool above = m_subtotalPosition == flexSTAbove;

    // Groups of consecutive data rows; sum rows of this level or an outer one end a group,
    // deeper ones are passed over.
    struct Group { int first; int last; };
    std::vector<Group> groups;
    // Two rows share a group when their stored texts match in every compared column. Example:
    // groupOn 1 with matchFrom 0 compares columns 0 and 1, so rows holding East, Cash and East,
    // Bank start separate groups.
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
    // A grand total spans from the first group's start to the last group's end, taking in the
    // deeper sum rows between.
    if (level < 0)
        groups = {{groups.front().first, groups.back().last}};

    NumberSum grand;
    // Percent needs the total of every group first, over the same data rows.
    if (function == flexSTPercent && totalOn >= 0 && totalOn < Cols())
        for (const Group &g : groups)
            for (int r = g.first; r <= g.last; ++r)
                if (!m_store.row(r).subtotal)
                    grand.add(parseCellNumber(m_store.cell(r, totalOn).view()));

    // The caption goes in the outline column, kept inside the grid.
    const int capCol = std::clamp(m_outlineCol, 0, Cols() - 1);
    // Bottom-up, so inserted rows do not move the groups still to come.
    for (auto g = groups.rbegin(); g != groups.rend(); ++g) {
        int node = -1;
        // An existing sum row of this level next to the group is reused, and only its total is
        // rewritten. For a grand total that is any level -1 row; otherwise the run of sum rows
        // just above the group (sums above) or just below it is searched until a shallower level
        // ends it.
        if (level < 0) {
            for (int r = m_fixedRows; r < Rows(); ++r)
                if (m_store.row(r).subtotal && m_store.row(r).outlineLevel == -1) { node = r; break; }
        } else if (above) {
            for (int r = g->first - 1; r >= m_fixedRows && m_store.row(r).subtotal; --r) {
                if (m_store.row(r).outlineLevel == level) { node = r; break; }
                if (m_store.row(r).outlineLevel < level) break;
            }
        } else {
            for (int r = g->last + 1; r < Rows() && m_store.row(r).subtotal; ++r) {
                if (m_store.row(r).outlineLevel == level) { node = r; break; }
                if (m_store.row(r).outlineLevel < level) break;
            }
        }
        int first = g->first, last = g->last;
        if (node < 0) {
            int at;
            // Sums above go in at the group's first row and push the group down one; sums below go
            // after the group and past the deeper sum rows of its last inner group.
            if (above) {
                at = first;
            } else {
                at = last + 1;
                while (at < Rows() && m_store.row(at).subtotal && m_store.row(at).outlineLevel > level)
                    ++at; // deeper sums of the last inner group stay inside
            }
            m_store.insertRows(at, 1);
            if (at <= first) { ++first; ++last; }
            node = at;
            RowInfo &ri = m_store.row(node);
            ri.subtotal = true;
            ri.outlineLevel = int16_t(level);
            const QString groupText = level >= 0 ? m_store.cell(first, groupOn).text() : QString();
            // The caption defaults to the group's text, or "Grand Total". "%s" in a given caption
            // takes the group's text, so "Total %s" for group "East" gives "Total East".
            QString cap = caption.has_value() ? *caption : (level >= 0 ? groupText : QStringLiteral("Grand Total"));
            cap.replace(QLatin1String("%s"), groupText);
            m_store.cell(node, capCol).set(cap);
            // A new sum row's body cells get the given colours only when those are not negative,
            // and bold always, so fontBold false is recorded too.
            for (int c = m_fixedCols; c < Cols(); ++c) {
                CellFormat &f = m_store.formatForWrite(node, c);
                if (backColor >= 0) { f.back = quint32(backColor); f.has |= CellFormat::HasBack; }
                if (foreColor >= 0) { f.fore = quint32(foreColor); f.has |= CellFormat::HasFore; }
                f.bold = fontBold;
                f.has |= CellFormat::HasBold;
            }
        }
        // flexSTNone, or a total column outside the grid, adds captioned rows without totals.
        if (function == flexSTNone || totalOn < 0 || totalOn >= Cols())
            continue;
        NumberSum sum;
        double minV = 0, maxV = 0, sumSq = 0;
        bool firstValue = true;
        // Sum rows inside the group are skipped. Data cells that are not numbers count as 0 and
        // still count. Example: 10, "x" and 20 give sum 30, count 3 and average 10.
        for (int r = first; r <= last; ++r) {
            if (m_store.row(r).subtotal)
                continue;
            const CellNumber num = parseCellNumber(m_store.cell(r, totalOn).view());
            const double v = num.ok ? num.value : 0.0;
            sum.add(num.ok ? num : CellNumber{true, true, 0, 0});
            sumSq += v * v;
            if (firstValue) { minV = maxV = v; firstValue = false; }
            minV = std::min(minV, v);
            maxV = std::max(maxV, v);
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
        case flexSTMax: out = format.isEmpty() ? QString::number(maxV, 'g', 15) : vb::Format(maxV, format); break;
        case flexSTMin: out = format.isEmpty() ? QString::number(minV, 'g', 15) : vb::Format(minV, format); break;
        case flexSTPercent: {
            const double pct = grand.value() != 0 ? sum.value() / grand.value() * 100.0 : 0;
            out = format.isEmpty() ? QString::number(pct, 'g', 15) : vb::Format(pct, format);
            break;
        }
        case flexSTStd:
        case flexSTVar: {
            double var = 0;
            if (cnt > 1) {
                const double mean = sum.value() / cnt;
                // Sample variance from the sum of squares over count - 1, held at 0 or above
                // against rounding; fewer than two values give 0.
                var = std::max(0.0, (sumSq - cnt * mean * mean) / (cnt - 1));
            }
            const double v = function == flexSTStd ? std::sqrt(var) : var;
            out = format.isEmpty() ? QString::number(v, 'g', 15) : vb::Format(v, format);
            break;
        }
        default: break;
        }
        // The result replaces whatever the sum row held in the total column.
        m_store.cell(node, totalOn).set(out);
    }
    touch(DirtyStructure);
}

double QeFlexGrid::Aggregate(int function, int row1, int col1, int row2, int col2) const
{
    // The rectangle is put in order and clamped to the grid. Body sum rows are skipped, fixed rows
    // are not, and cells that are not numbers count as 0. An empty range gives 0 for every
    // function.
    if (row1 > row2) std::swap(row1, row2);
    if (col1 > col2) std::swap(col1, col2);
    row1 = std::max(row1, 0);
    col1 = std::max(col1, 0);
    row2 = std::min(row2, Rows() - 1);
    col2 = std::min(col2, Cols() - 1);
    NumberSum sum;
    double minV = 0, maxV = 0, sumSq = 0;
    bool firstValue = true;
    for (int r = row1; r <= row2; ++r) {
        if (m_store.row(r).subtotal && r >= m_fixedRows)
            continue;
        for (int c = col1; c <= col2; ++c) {
            const CellNumber num = parseCellNumber(m_store.cell(r, c).view());
            const double v = num.ok ? num.value : 0.0;
            sum.add(num.ok ? num : CellNumber{true, true, 0, 0});
            sumSq += v * v;
            if (firstValue) { minV = maxV = v; firstValue = false; }
            minV = std::min(minV, v);
            maxV = std::max(maxV, v);
        }
    }
    const int cnt = sum.count;
    switch (function) {
    case flexSTSum: return sum.value();
    case flexSTCount: return cnt;
    case flexSTAverage: return cnt ? sum.value() / cnt : 0;
    case flexSTMax: return maxV;
    case flexSTMin: return minV;
    case flexSTStd:
    case flexSTVar: {
        if (cnt < 2) return 0;
        const double mean = sum.value() / cnt;
        const double var = std::max(0.0, (sumSq - cnt * mean * mean) / (cnt - 1));
        return function == flexSTStd ? std::sqrt(var) : var;
    }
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
        // A negative level opens every node; otherwise each node at that level or deeper is
        // collapsed and the shallower ones opened. Example: Outline(1) leaves level-0 totals open
        // and folds level 1 and below.
        const bool collapse = level >= 0 && ri.outlineLevel >= level;
        if (ri.collapsed != collapse) {
            ri.collapsed = collapse;
            changed = true;
        }
    }
    if (changed)
        touch(DirtyStructure);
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

// ---- sizes -------------------------------------------------------------------------------------

void QeFlexGrid::AutoSize(int col1, int col2, bool equal, int extraTwips)
{
    // A negative last column means just the first; the range is then ordered and clamped.
    if (col2 < 0)
        col2 = col1;
    if (col1 > col2)
        std::swap(col1, col2);
    col1 = std::max(col1, 0);
    col2 = std::min(col2, Cols() - 1);
    if (col1 > col2 || Rows() == 0)
        return;
    const QFontMetrics fm(font());
    // Row-height mode sizes every row, fixed ones included, from the given columns only.
    if (m_autoSizeMode == flexAutoSizeRowHeight) {
        const int lineH = fm.height();
        const int avg = std::max(1, fm.averageCharWidth());
        for (int r = 0; r < Rows(); ++r) {
            int h = defaultRowHeightPx();
            for (int c = col1; c <= col2; ++c) {
                if (m_store.col(c).hidden || m_store.cell(r, c).isEmpty())
                    continue;
                const QString t = displayText(r, c);
                const int w = std::max(1, vb::TwipsToPixels(ColWidth(c)) - 6);
                // A one-line text is measured against the cell width less 6 pixels and skipped if
                // it fits. With word wrap, only short texts (twice their length in average
                // character widths under the width) take that shortcut; the rest are laid out in
                // full.
                if (!t.contains(QLatin1Char('\n')) && (!m_wordWrap || int(t.size()) * avg * 2 < w))
                    if (fm.horizontalAdvance(t) <= w)
                        continue;
                const QFont f = look(r, c).font;
                const QFontMetrics cfm(f);
                const int flags = m_wordWrap ? int(Qt::TextWordWrap) : 0;
                // Wrapped or multi-line text is laid out in the cell's own font to find its
                // height, and 4 pixels are added.
                const int th = cfm.boundingRect(QRect(0, 0, w, 1000000), flags, t).height();
                h = std::max(h, std::max(th, lineH) + 4);
            }
            const int twips = vb::PixelsToTwips(h) + extraTwips;
            // A row that needs only the default height and no extra is stored as -1, so it keeps
            // following the default.
            m_store.row(r).heightTwips = h == defaultRowHeightPx() && extraTwips == 0 ? -1 : twips;
        }
        touch(DirtyGeometry);
        return;
    }
    // Widths: every row is looked at when the grid is small; in a long list the fixed rows,
    // the longest texts and the longest formatted cells (sums, bold rows) decide.
    constexpr int SampleAll = 3000;
    constexpr std::size_t Longest = 64;
    std::vector<int> widths;
    for (int c = col1; c <= col2; ++c) {
        std::vector<int> candidates;
        if (Rows() <= SampleAll) {
            candidates.resize(std::size_t(Rows()));
            for (int r = 0; r < Rows(); ++r)
                candidates[std::size_t(r)] = r;
        } else {
            std::vector<std::pair<std::size_t, int>> plain, formatted;
            for (int r = m_fixedRows; r < Rows(); ++r) {
                // Longest is counted in stored characters, not shown width, and is taken
                // separately among cells with a format of their own and cells without.
                const std::size_t len = m_store.cell(r, c).size();
                (m_store.format(r, c) ? formatted : plain).emplace_back(len, r);
            }
            auto takeLongest = [&](std::vector<std::pair<std::size_t, int>> &v) {
                if (v.size() > Longest) {
                    std::nth_element(v.begin(), v.begin() + Longest, v.end(), std::greater<>());
                    v.resize(Longest);
                }
                for (const auto &p : v)
                    candidates.push_back(p.second);
            };
            for (int r = 0; r < m_fixedRows; ++r)
                candidates.push_back(r);
            takeLongest(plain);
            takeLongest(formatted);
        }
        int w = 0;
        for (int r : candidates) {
            const QString t = displayText(r, c);
            const CellFormat *f = m_store.format(r, c);
            int tw = 0;
            // Cells with their own font settings are measured in that font. Fixed-row captions
            // under word wrap count nothing on one line, and multi-line texts count their widest
            // line.
            if (f && (f->has & (CellFormat::HasBold | CellFormat::HasFontName | CellFormat::HasFontSize | CellFormat::HasItalic)))
                tw = QFontMetrics(look(r, c).font).horizontalAdvance(t);
            else if (r < m_fixedRows && m_wordWrap)
                tw = 0;
            else
                tw = fm.horizontalAdvance(t);
            if (!t.contains(QLatin1Char('\n')))
                w = std::max(w, tw);
            else
                for (const QString &line : t.split(QLatin1Char('\n')))
                    w = std::max(w, fm.horizontalAdvance(line));
            // A check box adds 20 pixels to its cell's text width.
            if (CellCheckedAt(r, c) != flexNoCheckbox)
                w = std::max(w, tw + 20);
        }
        // 10 pixels of padding per column.
        widths.push_back(w + 10);
    }
    if (equal) {
        // equal gives every column the widest width among them.
        const int m = *std::max_element(widths.begin(), widths.end());
        std::fill(widths.begin(), widths.end(), m);
    }
    for (int c = col1; c <= col2; ++c)
        m_store.col(c).widthTwips = vb::PixelsToTwips(widths[std::size_t(c - col1)]) + extraTwips;
    touch(DirtyGeometry);
}

void QeFlexGrid::setWordWrap(bool on)
{
    m_wordWrap = on;
    QTableView::setWordWrap(on);
    touch(DirtyPaint);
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
    // Turning redraw off stops painting and the sync timer, since touch checks the mode. Turning
    // it on syncs every pending change at once and repaints.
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
    // Turning editing off drops an open edit.
    m_editable = mode;
    if (mode == flexEDNone && m_editing)
        FinishEditing(false);
}

void QeFlexGrid::paintFixedCell(QPainter *painter, const QRect &rect, int row, int col) const
{
    // Paints one fixed cell into the header strip: background, text inset 3 by 1 pixels, the sort
    // mark, the fixed grid lines and the cell's borders. Hidden fixed rows draw nothing.
    if (!validCell(row, col) || m_store.row(row).hidden)
        return;
    const CellLook lk = look(row, col);
    painter->fillRect(rect, lk.back);
    const QRect textRect = rect.adjusted(3, 1, -3, -1);
    painter->setFont(lk.font);
    painter->setPen(lk.fore);
    int flags = int(qtAlignment(lk.alignment));
    if (m_wordWrap)
        flags |= Qt::TextWordWrap;
    painter->drawText(textRect, flags, lk.text);
    // The sort mark of a sorted column, in its last fixed row.
    if ((m_explorerBar & 4) && col == m_sortCol && row == m_fixedRows - 1 && m_sortOrder != flexSortNone) {
        // The mark is a small triangle 8 pixels in from the right, pointing up for ascending
        // orders and down for descending ones.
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
    // Only the right and bottom edges are drawn, so neighbouring cells never draw a shared line
    // twice.
    if (m_gridLinesFixed != flexGridNone) {
        painter->setPen(QPen(vb::ToQColor(m_gridColorFixed), std::max(1, m_gridLineWidth)));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    // Same edge bits as body cells.
    if (lk.borders) {
        painter->setPen(QPen(lk.borderColor, 1));
        if (lk.borders & 1) painter->drawLine(rect.topLeft(), rect.bottomLeft());
        if (lk.borders & 2) painter->drawLine(rect.topLeft(), rect.topRight());
        if (lk.borders & 4) painter->drawLine(rect.topRight(), rect.bottomRight());
        if (lk.borders & 8) painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }
}
