#pragma once
// QeGroupGrid: a grid with a group bar above it. Dragging a column header into the bar makes the
// column a group: the rows are sorted by the grouped columns, the grouped columns are hidden and
// the grid gets outline rows, one level per group, each level in its own back colour; the last
// 0 to 5 columns can be summed on every outline row. Group boxes in the bar are reordered by
// dragging them sideways, dropped back on the grid to ungroup, and clicked to reverse their sort
// order. The host fills, prints and exports the inner grid (vsFlexGrid) and regroups (Update).
// While grouped, the column the outline captions stand in names the rows (ColNamesRow) beside
// the columns the host marked, so a print's further pages say whose sums a row holds.
//
// Positions and sizes are twips (15 twips = 1 pixel). Pointer positions handed to the box
// handlers are twips inside the box, as the box's own mouse events report them.

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QComboBox;
class QPushButton;
class QeFlexGrid;
class QeGroupGrid;

// One group box of the bar (an element of the picGroup control array).
class QeGroupBox : public QWidget {
    Q_OBJECT
public:
    QeGroupBox(QeGroupGrid *owner, int index);

    int Index() const { return m_index; }
    // The box's place in the group list, as recorded at the last arrangement.
    int ListPosition() const { return m_position; }
    void setListPosition(int position) { m_position = position; }

    // Geometry in twips inside the control.
    double Left() const { return m_left; }
    double Top() const { return m_top; }
    double WidthTwips() const { return m_width; }
    double HeightTwips() const { return m_height; }
    void moveTo(double left, double top);
    void resizeTo(double width, double height);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QeGroupGrid *m_owner;
    int m_index;
    int m_position = 0;
    double m_left = 0, m_top = 0, m_width = 0, m_height = 0;
};

class QeGroupGrid : public QWidget {
    Q_OBJECT
public:
    explicit QeGroupGrid(QWidget *parent = nullptr);
    ~QeGroupGrid() override;

    // ---- public members ----
    // The inner grid.
    QeFlexGrid *vsFlexGrid() const { return fg; }
    // Arranges the bar and regroups the grid.
    void Update();
    // How many of the grid's last columns are summed on outline rows (0 to 5).
    int SumCols() const;
    void setSumCols(int value);
    // Shown in the bar while it holds no group.
    QString HeaderText() const { return m_headerText; }
    void setHeaderText(const QString &text);

    // ---- state, for the host and for checks ----
    int GroupCount() const { return int(m_groups.size()); }
    QString GroupHeader(int position) const;
    QeGroupBox *GroupBoxAt(int position) const;
    QeGroupBox *TemplateBox() const { return m_template; }
    // The grid's top edge inside the control and the bar's height, in twips.
    double GridTop() const { return m_gridTop; }
    double BarHeight() const { return m_barHeight; }
    // True when the last arrangement printed HeaderText (the bar held no group).
    bool HeaderShown() const { return m_headerShown; }
    bool IsTracking() const { return m_tracking; }
    bool IsDragging() const { return m_dragging; }
    // Where the pointer holds the pressed box, in twips inside it.
    double GrabX() const { return m_grabX; }
    double GrabY() const { return m_grabY; }
    // The bar's persistent drawing.
    const QImage &BarImage() const { return m_bar; }

    // Colour (0x00BBGGRR) of an outline level, counted from 0.
    static quint32 GetLevelColor(int level);
    // The first column whose header, as displayed, equals the text exactly; -1 when none does.
    int FindColumnByHeader(const QString &text) const;
    void RemoveGroupBox(QeGroupBox *box);
    void ArrangeGroupBar(bool regroup);
    void ApplyGrouping();

    // ---- event handlers ----
    // A press on the grid: a left press on a header makes a group and goes on as its drag.
    void fg_BeforeMouseDown(int button, int shift, double x, double y, bool *cancel);
    void picGroup_MouseDown(QeGroupBox *box, int button, int shift, double x, double y);
    void picGroup_MouseMove(QeGroupBox *box, int button, int shift, double x, double y);
    void picGroup_MouseUp(QeGroupBox *box, int button, int shift, double x, double y);
    void picGroup_Click(QeGroupBox *box);
    void picGroup_KeyPress(QeGroupBox *box, int keyAscii);
    void cmdExpand_Click();
    void cmdCollapse_Click();

    // Paints a group box: button face, header text and, for a hidden or zero-width grouped
    // column, its sort triangle.
    void DrawGroupBox(QeGroupBox *box, QPainter &painter) const;

    QComboBox *cboSumCol = nullptr;
    QPushButton *cmdExpand = nullptr;
    QPushButton *cmdCollapse = nullptr;
    QeFlexGrid *fg = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // While a box made from a header is dragged, the grid's header (which holds the press)
    // hands the pointer's moves and the button up on to the box.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct GroupEntry {
        QPointer<QeGroupBox> box;
        QString header;
    };

    int indexOfBox(const QeGroupBox *box) const;
    // The grid column under a point of the control (twips); -1 outside every shown column.
    int gridColumnAt(double x) const;
    double textWidthTwips(const QFont &font, const QString &text) const;
    void releaseCapture(QeGroupBox *box);
    void setCapture(QeGroupBox *box);

    QList<GroupEntry> m_groups;
    QeGroupBox *m_template = nullptr;
    int m_boxCounter = 0;
    bool m_tracking = false;
    bool m_dragging = false;
    double m_grabX = 0, m_grabY = 0;
    double m_startLeft = -1, m_startTop = -1;
    QString m_headerText;
    double m_gridTop = 0;
    double m_barHeight = 0;
    bool m_headerShown = false;
    QImage m_bar;
    QPointer<QeGroupBox> m_capture;   // the box the pointer is captured to
    // The header of the column the outline captions stand in, while grouping made it one that
    // names a row (QeFlexGrid::ColNamesRow); empty when the grid's own marks stand.
    QString m_captionsNameRows;
};
