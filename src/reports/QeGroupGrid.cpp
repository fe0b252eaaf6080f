/*
 * Builds a flex grid with a group bar above it and keeps the two in step. A left press on a grid
 * header (fg_BeforeMouseDown) makes a QeGroupBox, records it with its header in m_groups and
 * captures the pointer to it. From then on, the box's own mouse events, or the event filter while
 * captured, convert pixels to twips and call the picGroup_ handlers. Those handlers track a press,
 * turn it into a drag past 100 twips, and on the drop either reorder the groups, ungroup one or
 * reverse a sort. ArrangeGroupBar orders m_groups by each box's left edge, lays the boxes out as a
 * staircase drawn into m_bar (which paintEvent shows) and, when asked, calls ApplyGrouping to
 * move, hide and subtotal the grouped columns.
 */
#include "reports/QeGroupGrid.h"

#include "platform/QeControls.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

namespace {

using QeControls::px;
using QeControls::TwipsRect;
// Fixed 15 twips per pixel, matching the header's unit, with no screen scaling; for example, a
// 4-pixel offset becomes 60 twips.
double tw(double pixels) { return pixels * 15.0; }

// System colours by their index.
constexpr quint32 ColorBtnShadow = 0x80000010;
constexpr quint32 ColorHighlightText = 0x8000000E;
constexpr quint32 Color3DHighlight = 0x80000014;

// Taken off a rectangle's far edges so the outline drawn round a box ends on its last pixel rather
// than one past it.
constexpr double OnePixel = 15;    // twips

// Maps the released or pressed button to the codes 1, 2 and 4 that the handlers test; every
// handler acts only on 1 (left), and any other button gives 0.
int buttonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

// The held buttons as bit flags for moves; for example, left and right held together give 3.
int buttonsOf(Qt::MouseButtons b)
{
    int n = 0;
    if (b & Qt::LeftButton) n |= 1;
    if (b & Qt::RightButton) n |= 2;
    if (b & Qt::MiddleButton) n |= 4;
    return n;
}

} // namespace

// ---- the group box -------------------------------------------------------------------------------

QeGroupBox::QeGroupBox(QeGroupGrid *owner, int index) : QWidget(owner), m_owner(owner), m_index(index)
{
    // Carries the index in the name: the template is picGroup_0, and boxes made from headers count
    // up from 1 via m_boxCounter.
    setObjectName(QStringLiteral("picGroup_%1").arg(index));
    // Strong focus lets fg_BeforeMouseDown give the new box focus, so that Escape reaches
    // keyPressEvent during the drag.
    setFocusPolicy(Qt::StrongFocus);
    // Starts hidden; in this file, only a box made from a header is shown, by fg_BeforeMouseDown.
    setVisible(false);
}

// The exact twips are kept, and Left/Top return them, while the widget itself sits at px() of
// them; layout arithmetic therefore works on the stored values.
void QeGroupBox::moveTo(double left, double top)
{
    m_left = left;
    m_top = top;
    move(px(left), px(top));
}

void QeGroupBox::resizeTo(double width, double height)
{
    m_width = width;
    m_height = height;
    // At least one pixel each way, so a zero or tiny size still gives a real widget; the stored
    // twips keep the requested size.
    resize(std::max(1, px(width)), std::max(1, px(height)));
}

void QeGroupBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Painting is left to the owner, because the header text and sort state live in its group list
    // and grid.
    m_owner->DrawGroupBox(this, p);
}

void QeGroupBox::mousePressEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    m_owner->picGroup_MouseDown(this, buttonOf(event->button()), QeFlexGrid::ShiftOf(event->modifiers()), tw(pos.x()),
                                tw(pos.y()));
    event->accept();
}

void QeGroupBox::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    m_owner->picGroup_MouseMove(this, buttonsOf(event->buttons()), QeFlexGrid::ShiftOf(event->modifiers()),
                                tw(pos.x()), tw(pos.y()));
    event->accept();
}

void QeGroupBox::mouseReleaseEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    const int button = buttonOf(event->button());
    // picGroup_MouseUp can take the box out of the list and schedule its deletion; the guarded
    // pointers turn null if either object is destroyed before the click is sent.
    QPointer<QeGroupBox> self(this);
    QPointer<QeGroupGrid> owner(m_owner);
    owner->picGroup_MouseUp(this, button, QeFlexGrid::ShiftOf(event->modifiers()), tw(pos.x()), tw(pos.y()));
    // The click follows the button up, as long as the box is still there.
    if (button == 1 && self && owner)
        owner->picGroup_Click(this);
    event->accept();
}

void QeGroupBox::keyPressEvent(QKeyEvent *event)
{
    // Only Escape is passed on, as key code 27, where it cancels a drag; every other key gets the
    // default handling.
    if (event->key() == Qt::Key_Escape) {
        m_owner->picGroup_KeyPress(this, 27);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- the control -----------------------------------------------------------------------------------

QeGroupGrid::QeGroupGrid(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QeGroupGrid"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(8.25);
    setFont(f);
    resize(px(5340), px(5160));

    // The sum-column choice, the two outline buttons and the grid are placed in twips;
    // ArrangeGroupBar later moves them to fit the control's width.
    cboSumCol = QeControls::MakeChoiceBox(this);
    cboSumCol->setObjectName(QStringLiteral("cboSumCol"));
    cboSumCol->setEditable(false);
    cboSumCol->setGeometry(TwipsRect(4080, 840, 735, 315));
    cmdExpand = QeControls::MakeButton(this, "cmdExpand", QStringLiteral("+"));
    QeWindowActs::SetButtonKind(cmdExpand, QeWindowActs::ButtonKind::TakesNothing);
    cmdExpand->setToolTip(QStringLiteral("Expand The Node"));
    cmdExpand->setGeometry(TwipsRect(3480, 360, 375, 375));
    cmdCollapse = QeControls::MakeButton(this, "cmdCollapse", QStringLiteral("-"));
    QeWindowActs::SetButtonKind(cmdCollapse, QeWindowActs::ButtonKind::TakesNothing);
    cmdCollapse->setToolTip(QStringLiteral("Collapse All Node"));
    cmdCollapse->setGeometry(TwipsRect(3840, 360, 375, 375));
    fg = new QeFlexGrid(this);
    fg->setObjectName(QStringLiteral("fg"));
    fg->setGeometry(0, px(1545), px(5340), px(3615));
    // The template box is index 0 and is never added to m_groups; it serves only as a font and
    // size pattern.
    m_template = new QeGroupBox(this, 0);
    m_template->moveTo(540, 360);
    m_template->resizeTo(1260, 420);

    // Initialize.
    for (int i = 0; i <= 5; ++i)
        cboSumCol->addItem(QString::number(i));
    // Entry 0 has the text "0", so SumCols starts at 0 and no columns are summed.
    cboSumCol->setCurrentIndex(0);
    m_headerText = QStringLiteral(" Drag a column header here to group by that column. ");
    fg->setSelectionMode(QeFlexGrid::flexSelectionByRow);
    fg->setExplorerBar(QeFlexGrid::flexExSortAndMove);
    // Outline rows above their groups, with node buttons to fold them.
    fg->setSubtotalPosition(QeFlexGrid::flexSTAbove);
    fg->setOutlineBar(QeFlexGrid::flexOutlineBarComplete);
    QFont tf = m_template->font();
    tf.setFamily(fg->FontName());
    m_template->setFont(tf);
    // The template takes the grid's font family and the height of its header row.
    m_template->resizeTo(m_template->WidthTwips(), fg->RowHeight(0));
    m_template->setListPosition(0);

    // The cancel pointer lets the handler stop the grid's own handling of a header press that has
    // become a group.
    connect(fg, &QeFlexGrid::BeforeMouseDown, this,
            [this](int button, int shift, double x, double y, bool *cancel) { fg_BeforeMouseDown(button, shift, x, y, cancel); });
    // The header keeps receiving a press that created a box; these filters let eventFilter
    // redirect its moves and button-up to the captured box.
    fg->horizontalHeader()->viewport()->installEventFilter(this);
    fg->viewport()->installEventFilter(this);
    connect(cmdExpand, &QPushButton::clicked, this, [this] { cmdExpand_Click(); });
    connect(cmdCollapse, &QPushButton::clicked, this, [this] { cmdCollapse_Click(); });
    // Lays out the bar and the grid's geometry without regrouping, since the grid has no data yet.
    ArrangeGroupBar(false);
}

QeGroupGrid::~QeGroupGrid() = default;

// ---- public members ----

void QeGroupGrid::Update() { ArrangeGroupBar(true); }

// Reads the entry's text, "0" to "5", so the value equals the chosen index.
int QeGroupGrid::SumCols() const { return vb::ValInt(cboSumCol->currentText()); }

// Takes effect only at the next regroup, when ApplyGrouping reads SumCols.
void QeGroupGrid::setSumCols(int value)
{
    // Only the entries 0 to 5 exist; any other value leaves the choice as it is.
    if (value >= 0 && value < cboSumCol->count())
        cboSumCol->setCurrentIndex(value);
}

// Redraws the bar, where the text shows only while no group exists, without regrouping the grid.
void QeGroupGrid::setHeaderText(const QString &text)
{
    m_headerText = text;
    ArrangeGroupBar(false);
}

QString QeGroupGrid::GroupHeader(int position) const
{
    return position >= 0 && position < m_groups.size() ? m_groups[position].header : QString();
}

QeGroupBox *QeGroupGrid::GroupBoxAt(int position) const
{
    // Can be null if the box has already been destroyed, since the entry holds a guarded pointer.
    return position >= 0 && position < m_groups.size() ? m_groups[position].box.data() : nullptr;
}

// Only levels 0 to 5 have colours; a deeper or negative level gets white.
quint32 QeGroupGrid::GetLevelColor(int level)
{
    switch (level) {
    case 0: return 0x64FFFF;   // red 255, green 255, blue 100
    case 1: return 0xFFFFC8;   // red 200, green 255, blue 255
    case 2: return 0xFFC8FF;   // red 255, green 200, blue 255
    case 3: return 0xC8FFFF;   // red 255, green 255, blue 200
    case 4: return 0xFFFF64;   // red 100, green 255, blue 255
    case 5: return 0xFF64FF;   // red 255, green 100, blue 255
    default: return 0xFFFFFF;
    }
}

int QeGroupGrid::FindColumnByHeader(const QString &text) const
{
    // With no rows there is no header row, so no header can match.
    if (fg->Rows() < 1)
        return -1;
    for (int c = 0; c < fg->Cols(); ++c)
        if (fg->TextDisplay(0, c) == text)
            return c;
    return -1;
}

// A linear search by pointer; the template and removed boxes give -1.
int QeGroupGrid::indexOfBox(const QeGroupBox *box) const
{
    for (int i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].box == box)
            return i;
    return -1;
}

// x is in control twips; taking off the grid's left edge makes it grid-relative. Hidden columns
// are skipped, so a grouped, hidden column never matches. For example, with the grid at 0 and
// column 2 at ColPos 2400 with width 1200, an x of 3000 gives 2.
int QeGroupGrid::gridColumnAt(double x) const
{
    const double gx = x - tw(fg->x());
    for (int c = 0; c < fg->Cols(); ++c) {
        if (fg->ColHidden(c))
            continue;
        const double left = fg->ColPos(c);
        if (gx >= left && gx < left + fg->ColWidth(c))
            return c;
    }
    return -1;
}

double QeGroupGrid::textWidthTwips(const QFont &font, const QString &text) const
{
    return tw(QFontMetrics(font).horizontalAdvance(text));
}

// Capture here is only the remembered box that eventFilter redirects to; no Qt mouse grab is
// taken.
void QeGroupGrid::setCapture(QeGroupBox *box)
{
    m_capture = box;
}

void QeGroupGrid::releaseCapture(QeGroupBox *box)
{
    // Clears only when the same box releases, so a release from another box leaves the capture in
    // place.
    if (box && m_capture == box)
        m_capture = nullptr;
}

bool QeGroupGrid::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    // Acts only while a box is captured, and only on moves and button-ups; presses pass through
    // unchanged.
    if (m_capture && (t == QEvent::MouseMove || t == QEvent::MouseButtonRelease)) {
        auto *from = qobject_cast<QWidget *>(watched);
        auto *me = static_cast<QMouseEvent *>(event);
        if (from) {
            QPointer<QeGroupBox> box = m_capture;
            // Maps through global coordinates, because the event may come from either grid
            // viewport.
            const QPointF at = box->mapFromGlobal(from->mapToGlobal(me->position()));
            const int shift = QeFlexGrid::ShiftOf(me->modifiers());
            if (t == QEvent::MouseMove) {
                picGroup_MouseMove(box, buttonsOf(me->buttons()), shift, tw(at.x()), tw(at.y()));
            } else {
                const int button = buttonOf(me->button());
                picGroup_MouseUp(box, button, shift, tw(at.x()), tw(at.y()));
                // The click follows the button-up, as in QeGroupBox::mouseReleaseEvent; the
                // guarded pointer is null if the box has been destroyed.
                if (button == 1 && box)
                    picGroup_Click(box);
            }
            // Consumed, so the grid does not also act on the move or the button-up.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- making a group from a column header ----

void QeGroupGrid::fg_BeforeMouseDown(int button, int shift, double x, double y, bool *cancel)
{
    // Only a plain left press on header row 0 makes a group.
    if (fg->MouseRow() != 0 || button != 1 || shift != 0)
        return;
    // At most Cols() - 1 groups, so at least one column stays shown; for example, 4 columns allow
    // 3 groups.
    if (m_groups.size() >= fg->Cols() - 1)
        return;
    const int mouseCol = fg->MouseCol();
    if (mouseCol < 0 || mouseCol >= fg->Cols())
        return;
    const QString header = fg->TextDisplay(0, mouseCol);
    // A header already grouped is refused: the grid's handling is cancelled, a beep sounds and no
    // second box is made.
    for (const GroupEntry &e : m_groups) {
        if (e.header == header) {
            if (cancel)
                *cancel = true;
            QApplication::beep();
            return;
        }
    }
    // Box numbers only increase, so a name is never reused after a removal.
    ++m_boxCounter;
    auto *box = new QeGroupBox(this, m_boxCounter);
    m_groups.append({box, header});
    // Goes last for now; the next arrangement orders the list by left edge.
    box->setListPosition(int(m_groups.size()) - 1);
    const double g = fg->RowHeight(0);
    QFont f = font();
    f.setFamily(fg->FontName());
    box->setFont(f);
    // Width is the header text plus one row height, half on each side; height is 1.1 rows. For
    // example, 900 twips of text with g = 300 gives a box of 1500 by 330.
    box->resizeTo(textWidthTwips(f, header) + 2 * g, 1.1 * g);
    // Placed over the pressed column, level with the grid's top.
    box->moveTo(tw(fg->x()) + fg->ColPos(mouseCol), m_gridTop);
    box->raise();

    // Start at -1 marks a box made from a header: Escape then removes it, and picGroup_Click
    // ignores it.
    m_startLeft = -1;
    m_startTop = -1;
    // Dragging begins at once, with no 100-twip threshold, because the press itself is the drag.
    m_tracking = true;
    m_dragging = true;
    // Adding the grid's left edge and top turns the grid coordinates into control coordinates;
    // subtracting the box's position gives the grab point inside the box, which picGroup_MouseMove
    // keeps under the pointer.
    m_grabX = tw(fg->x()) + x - box->Left();
    m_grabY = m_gridTop + y - box->Top();

    box->update();
    // Cancelled, so the grid does not also sort or move the column on this press.
    if (cancel)
        *cancel = true;
    box->show();
    box->setFocus();
    // The same press goes on as a drag of the new box.
    setCapture(box);
}

// ---- pressing, dragging, dropping and clicking a box ----

void QeGroupGrid::picGroup_MouseDown(QeGroupBox *box, int button, int shift, double x, double y)
{
    Q_UNUSED(shift);
    if (!box || button != 1)
        return;
    // A plain press tracks the pointer without dragging yet; the saved start lets Escape put the
    // box back and lets a release count as a click.
    m_tracking = true;
    m_dragging = false;
    m_grabX = x;
    m_grabY = y;
    box->raise();
    m_startLeft = box->Left();
    m_startTop = box->Top();
}

void QeGroupGrid::picGroup_MouseMove(QeGroupBox *box, int button, int shift, double x, double y)
{
    Q_UNUSED(button);
    Q_UNUSED(shift);
    if (!box || !m_tracking)
        return;
    // The drag starts only once the pointer moves more than 100 twips along either axis, about 7
    // pixels.
    if (!m_dragging && (std::abs(x - m_grabX) > 100 || std::abs(y - m_grabY) > 100))
        m_dragging = true;
    if (!m_dragging)
        return;
    // The pointer's distance from the grab point is added to the box's position, so the box
    // follows the pointer.
    double left = x - m_grabX + box->Left();
    double top = y - m_grabY + box->Top();
    // The box is kept inside the control, and its top never goes below the grid's top edge, so it
    // cannot leave the bar area entirely.
    left = std::max(0.0, left);
    top = std::max(0.0, top);
    const double innerW = tw(width());
    const double innerH = tw(height());
    left = std::min(left, innerW - box->WidthTwips());
    top = std::min(top, innerH - box->HeightTwips());
    top = std::min(top, m_gridTop);
    box->moveTo(left, top);
}

void QeGroupGrid::picGroup_MouseUp(QeGroupBox *box, int button, int shift, double x, double y)
{
    Q_UNUSED(button);
    Q_UNUSED(shift);
    // Tracking ends on every button-up, including one that never became a drag.
    m_tracking = false;
    releaseCapture(box);
    if (!m_dragging || !box)
        return;
    // Where the pointer is over the grid, before the grid stops drawing.
    const bool onGrid = box->Top() + y > m_gridTop;
    // The column under the pointer, in control twips; -1 when the pointer is above the grid.
    const int m = onGrid ? gridColumnAt(box->Left() + x) : -1;
    // Declared as a local, so it holds off the grid's drawing until this handler returns.
    const QeRedrawOff redrawOff(fg);
    const int k = indexOfBox(box);
    if (onGrid && k >= 0 && m >= 0) {
        const int c = FindColumnByHeader(m_groups[k].header);
        // A drop on the group's own column toggles its sort between 1 and 2; a drop elsewhere
        // moves the column there. Either way the group is removed, which ungroups it.
        if (m == c)
            fg->setColSort(c, fg->ColSort(c) == 1 ? 2 : 1);
        else
            fg->setColPosition(c, m);
        RemoveGroupBox(box);
    }
    // A drop inside the bar only reorders: the arrangement sorts the groups by left edge and
    // regroups.
    ArrangeGroupBar(true);
}

void QeGroupGrid::picGroup_Click(QeGroupBox *box)
{
    // Counts only after a plain press (a start above -1) and without any drag.
    if (!box || !(m_startLeft > -1) || m_dragging)
        return;
    const int k = indexOfBox(box);
    if (k < 0)
        return;
    // The list position is the column, because ApplyGrouping moves group i to column i.
    const int position = box->ListPosition();
    // A sort of 2 becomes 1, and any other value becomes 2; for example, 0 gives 2.
    fg->setColSort(position, fg->ColSort(position) == 2 ? 1 : 2);
    ArrangeGroupBar(true);
}

void QeGroupGrid::picGroup_KeyPress(QeGroupBox *box, int keyAscii)
{
    // Escape matters only while a press is being tracked.
    if (!box || keyAscii != 27 || !m_tracking)
        return;
    if (m_dragging) {
        // Both starts at -1 mark a box made from a header, which is removed entirely; any other
        // box returns to where it was pressed.
        if (m_startLeft < 0 && m_startTop < 0) {
            releaseCapture(box);
            RemoveGroupBox(box);
        } else {
            box->moveTo(m_startLeft, m_startTop);
        }
    }
    m_tracking = false;
    // Left set so that the following button-up is not taken as a click.
    m_dragging = true;
}

void QeGroupGrid::RemoveGroupBox(QeGroupBox *box)
{
    if (!box)
        return;
    const int k = indexOfBox(box);
    if (k >= 0) {
        m_groups.removeAt(k);
        // When the last group goes, the grid's outline is set to level 1.
        if (m_groups.isEmpty())
            fg->Outline(1);
    }
    box->hide();
    // The template stays, only hidden; other boxes are deleted later, and the guarded pointers to
    // them become null.
    if (box != m_template) {
        releaseCapture(box);
        box->deleteLater();
    }
}

// ---- arranging the bar and regrouping ----

void QeGroupGrid::ArrangeGroupBar(bool regroup)
{
    const double g = fg->RowHeight(0);
    const int n = int(m_groups.size());
    // Two rows, plus half a row for each group after the first; for example, g = 300 and 3 groups
    // give 900 twips.
    m_barHeight = 2 * g + (n > 1 ? (n - 1) * g / 2 : 0);
    const double innerH = tw(height());
    const double innerW = tw(width());
    // The grid fills what the bar leaves; in a control shorter than the bar, the grid gets no
    // height and its top is the control's bottom.
    const double gridH = std::max(0.0, innerH - m_barHeight);
    m_gridTop = innerH - gridH;
    fg->setGeometry(0, px(m_gridTop), width(), px(gridH));

    // The bar's drawing starts again.
    m_bar = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    m_bar.fill(vb::ToQColor(ColorBtnShadow));
    QPainter p(&m_bar);
    p.setFont(font());
    m_headerShown = n == 0;
    if (n == 0) {
        p.setPen(vb::ToQColor(ColorHighlightText));
        const QFontMetrics fm(font());
        p.drawText(QPointF(px(g / 2), px(g / 2) + fm.ascent()), m_headerText);
    }

    // The groups in the order of their boxes' left edges.
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int i = 0; i + 1 < n; ++i) {
            if (m_groups[i].box->Left() > m_groups[i + 1].box->Left()) {
                m_groups.swapItemsAt(i, i + 1);
                swapped = true;
            }
        }
    }
    for (int i = 0; i < n; ++i)
        m_groups[i].box->setListPosition(i);

    // A staircase, one step per level, joined by connectors.
    p.setPen(QPen(Qt::black, 0));
    for (int i = 0; i < n; ++i) {
        QeGroupBox *box = m_groups[i].box;
        if (i == 0) {
            // For example, with g = 300, the first box sits at (150, 150); a next box after a
            // 1500-wide first one sits at (1750, 300).
            box->moveTo(g / 2, g / 2);
        } else {
            const QeGroupBox *prev = m_groups[i - 1].box;
            box->moveTo(prev->Left() + prev->WidthTwips() + g / 3, prev->Top() + g / 2);
            const double L = box->Left();
            const double T = box->Top();
            // Each connector runs left from the box's side by two thirds of a row, then up toward
            // the previous box.
            p.drawLine(QPointF(px(L), px(T + 2 * g / 3)), QPointF(px(L - 2 * g / 3), px(T + 2 * g / 3)));
            p.drawLine(QPointF(px(L - 2 * g / 3), px(T + 2 * g / 3)), QPointF(px(L - 2 * g / 3), px(T + g / 2 - OnePixel)));
        }
        // The outline is drawn into the image beneath the box widget.
        p.drawRect(QRectF(QPointF(px(box->Left()), px(box->Top())),
                          QPointF(px(box->Left() + box->WidthTwips() - OnePixel), px(box->Top() + box->HeightTwips() - OnePixel))));
        box->update();
    }
    p.end();

    const double wCollapse = tw(cmdCollapse->width());
    const double wExpand = tw(cmdExpand->width());
    const double wSum = tw(cboSumCol->width());
    // Right-aligned from the control's edge, with a 60-twip gap between controls and 60 twips from
    // the top.
    const double collapseLeft = innerW - wCollapse - 60;
    const double expandLeft = collapseLeft - wExpand - 60;
    cmdCollapse->move(px(collapseLeft), px(60));
    cmdExpand->move(px(expandLeft), px(60));
    cboSumCol->move(px(expandLeft - wSum - 60), px(60));

    update();
    // Resizing and header-text changes pass false, so they only re-lay out the bar; only an
    // explicit request regroups.
    if (regroup) {
        ApplyGrouping();
        for (const GroupEntry &e : m_groups)
            e.box->update();
    }
}

void QeGroupGrid::ApplyGrouping()
{
    const int n = int(m_groups.size());
    // The regroup ends with the grid drawing, also inside a drop that holds it off.
    const QeRedrawOff redrawOff(fg, QeFlexGrid::flexRDBuffered);
    // The captions' column named the outline rows only while they stood in it.
    if (!m_captionsNameRows.isEmpty()) {
        const int c = FindColumnByHeader(m_captionsNameRows);
        if (c >= 0)
            fg->setColNamesRow(c, false);
        m_captionsNameRows.clear();
    }
    // Group i goes to column i; working in list order builds the leading columns in group order.
    for (int i = 0; i < n; ++i) {
        const int c = FindColumnByHeader(m_groups[i].header);
        if (c >= 0)
            fg->setColPosition(c, i);
    }
    // Grouped columns are hidden, and any without a sort get ascending so every level sorts.
    for (int i = 0; i < n; ++i) {
        fg->setColHidden(i, true);
        if (fg->ColSort(i) == QeFlexGrid::flexSortNone)
            fg->setColSort(i, QeFlexGrid::flexSortGenericAscending);
    }
    // The remaining columns are shown, so an ungrouped column reappears.
    for (int i = n; i < fg->Cols(); ++i)
        fg->setColHidden(i, false);
    // With no columns or no rows, the hiding is done, but there is nothing to sort or subtotal.
    if (fg->Cols() < 1 || fg->Rows() < 1)
        return;
    // One row selected across every column: the whole grid sorts on all columns. The
    // current row may be folded away (no current row then); any valid row does.
    int row = fg->Row();
    if (row < 0 || row >= fg->Rows())
        row = fg->FixedRows() < fg->Rows() ? fg->FixedRows() : 0;
    fg->Select(row, 0, row, fg->Cols() - 1);
    fg->setSort(QeFlexGrid::flexSortUseColSort);
    // Earlier outline rows go before the new ones are built.
    fg->Subtotal(QeFlexGrid::flexSTClear);
    if (n > 0) {
        const int sums = SumCols();
        const int cols = fg->Cols();
        // Captions are written into column 0 and moved to the first shown column below.
        fg->setOutlineCol(0);
        for (int i = 0; i < n; ++i) {
            // One outline level per group, each coloured by GetLevelColor.
            fg->Subtotal(QeFlexGrid::flexSTNone, i, -1, QString(), GetLevelColor(i), -1, true, std::nullopt, 0, true);
            // Sums the last columns; for example, 8 columns and SumCols 2 sum columns 7 and 6 on
            // every level.
            for (int j = 1; j <= sums; ++j)
                fg->Subtotal(QeFlexGrid::flexSTSum, i, cols - j, QStringLiteral("#"));
        }
        fg->Outline(n - 1);
        // Column n is the first shown column, since columns 0 to n-1 are hidden.
        fg->setOutlineCol(n);
        fg->AutoSize(n);
        for (int j = 1; j <= sums; ++j)
            fg->AutoSize(cols - j);
        // Moves each outline row's caption from hidden column 0 to the shown column n; row 0, the
        // header row, is skipped.
        for (int r = 1; r < fg->Rows(); ++r) {
            if (!fg->IsSubtotal(r))
                continue;
            fg->setTextMatrix(r, n, fg->TextDisplay(r, 0));
            fg->setTextMatrix(r, 0, QString());
        }
        // The grid shows a caption within its own cell (it does not spill into the empty
        // cells beside it), so the caption column is made wide enough for the captions and
        // the node marker the outline bar puts before them.
        QFont bold = fg->font();
        bold.setBold(true);
        fg->AutoSize(n, n, false, int(tw(QFontMetrics(bold).horizontalAdvance(QStringLiteral("[+] ")))));
        // The captions name the outline rows: a print that continues the columns on further
        // pages leads them with this column, so that a page of sums says whose they are.
        if (n < cols && !fg->ColNamesRow(n)) {
            fg->setColNamesRow(n, true);
            // Remembered by header, not by index, because the next regroup may move the column;
            // ApplyGrouping clears the mark by name.
            m_captionsNameRows = fg->TextDisplay(0, n);
        }
    }
    fg->setMergeCells(QeFlexGrid::flexMergeSpill);
}

// ---- buttons ----

void QeGroupGrid::cmdExpand_Click()
{
    // Acts only when OutlineCol is above 0, which ApplyGrouping sets to the group count.
    if (fg->OutlineCol() > 0)
        fg->Outline(fg->OutlineCol());
}

void QeGroupGrid::cmdCollapse_Click() { fg->Outline(0); }

// ---- drawing ----

void QeGroupGrid::DrawGroupBox(QeGroupBox *box, QPainter &p) const
{
    const QRect r(0, 0, px(box->WidthTwips()), px(box->HeightTwips()));
    QStyleOptionButton opt;
    opt.initFrom(box);
    opt.rect = r;
    opt.state |= QStyle::State_Raised;
    box->style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &p, box);

    const QFontMetrics fm(box->font());
    // The text is indented by one blank's width, and its top is (height - text height) / 2.5 down;
    // for example, 330 and 195 give 54 twips.
    const double blankW = tw(fm.horizontalAdvance(QLatin1Char(' ')));
    const double blankH = tw(fm.height());
    p.setFont(box->font());
    p.setPen(box->palette().color(QPalette::ButtonText));
    const int k = indexOfBox(box);
    const QString text = k >= 0 ? m_groups[k].header : QString();
    p.drawText(QPointF(px(blankW), px((box->HeightTwips() - blankH) / 2.5) + fm.ascent()), text);

    // The list position serves as the column, as in picGroup_Click.
    const int col = box->ListPosition();
    if (k < 0 || col < 0 || col >= fg->Cols())
        return;
    // Grouped columns are hidden, so a hidden column counts as one without width.
    if (fg->ColWidth(col) != 0 && !fg->ColHidden(col))
        return;
    // The triangle is a third of the box's height, and its right corner is that far in from the
    // box's right edge.
    const double h = box->HeightTwips();
    const double s = h / 3;
    const double x = box->WidthTwips() - s;
    auto line = [&p](quint32 colour, double x1, double y1, double x2, double y2) {
        p.setPen(QPen(vb::ToQColor(colour), 0));
        p.drawLine(QPointF(px(x1), px(y1)), QPointF(px(x2), px(y2)));
    };
    // A sort of 2 draws the triangle point up; any other value draws it point down.
    if (fg->ColSort(col) == 2) {
        const double y = s + (h - s) / 2;
        line(Color3DHighlight, x, y, x - s, y);
        line(ColorBtnShadow, x - s, y, x - s / 2, y - s);
        line(Color3DHighlight, x - s / 2, y - s, x, y);
    } else {
        const double y = (h - s) / 2;
        line(ColorBtnShadow, x, y, x - s, y);
        line(ColorBtnShadow, x - s, y, x - s / 2, y + s);
        line(Color3DHighlight, x - s / 2, y + s, x, y);
    }
}

// ---- events ----

void QeGroupGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Re-lays out the bar and the grid to the new size without regrouping.
    ArrangeGroupBar(false);
}

void QeGroupGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Only the cached bar image is painted; the box widgets paint themselves on top of it.
    p.drawImage(0, 0, m_bar);
}
