#pragma once
// QeFlexGrid: the grid control every list, entry and report window uses. It speaks the
// vocabulary of the VSFlexGrid control the windows were written against: rows and columns
// counted from 0 with the fixed (header) rows and columns first, TextMatrix, RowData, ColKey,
// hidden rows and columns, column formats, drop-down lists "#id;text|...", check boxes, edit
// events that can refuse, type-to-search, header sorting, subtotal rows, outlines and
// Redraw off for batch filling.
//
// Conventions of the C++ surface:
// - a read-write property P is P() and setP(value); an indexed one is P(i) and setP(i, value);
// - colours are the stored 0x00BBGGRR values (vb::ToQColor); system colours 0x800000nn work;
// - sizes are twips (15 twips = 1 pixel at 96 dpi);
// - events are signals named as the control's events; a Cancel argument is a bool* the
//   handler sets to true, a KeyCode/KeyAscii argument an int* the handler may change;
//   connect them directly (same thread), as the handlers must run inside the event.
//
// Storage: rows are stored flat (one compact text per cell), formatting only for the cells
// that have some, so 100,000 rows fill quickly. Changes reach the screen on the next pass of
// the event loop, or at once through Refresh(); with Redraw off nothing is drawn until Redraw
// is switched back on.

#include "platform/QeCellEdits.h"
#include "platform/QeFigure.h"
#include "platform/grid/QeFlexGridStore.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QPointer>
#include <QTableView>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QTimer;
class QeFlexGridViewModel;
class QeFlexGridHeader;
class QeFlexGridDelegate;

class QeFlexGrid : public QTableView, public QeCellEdits {
    Q_OBJECT
public:
    // ---- constants (the control's own names and values) ------------------------------------
    enum EditableSettings { flexEDNone = 0, flexEDKbd = 1, flexEDKbdMouse = 2 };
    enum AlignmentSettings {
        flexAlignLeftTop = 0, flexAlignLeftCenter = 1, flexAlignLeftBottom = 2,
        flexAlignCenterTop = 3, flexAlignCenterCenter = 4, flexAlignCenterBottom = 5,
        flexAlignRightTop = 6, flexAlignRightCenter = 7, flexAlignRightBottom = 8,
        flexAlignGeneral = 9,
    };
    enum DataTypeSettings {
        flexDTEmpty = 0, flexDTNull = 1, flexDTShort = 2, flexDTLong = 3, flexDTSingle = 4,
        flexDTDouble = 5, flexDTCurrency = 6, flexDTDate = 7, flexDTString = 8,
        flexDTDispatch = 9, flexDTError = 10, flexDTBoolean = 11, flexDTVariant = 12,
        flexDTDecimal = 14, flexDTLong8 = 20, flexDTStringC = 30, flexDTStringW = 31,
    };
    enum CellCheckedSettings { flexNoCheckbox = 0, flexChecked = 1, flexUnchecked = 2 };
    enum CellPropertySettings {
        flexcpText = 0, flexcpTextStyle = 1, flexcpAlignment = 2, flexcpPicture = 3,
        flexcpPictureAlignment = 4, flexcpChecked = 5, flexcpBackColor = 6, flexcpForeColor = 7,
        flexcpFloodPercent = 8, flexcpFloodColor = 9, flexcpFont = 10, flexcpFontName = 11,
        flexcpFontSize = 12, flexcpFontBold = 13, flexcpFontItalic = 14,
        flexcpFontUnderline = 15, flexcpFontStrikethru = 16, flexcpFontWidth = 17,
        flexcpTextDisplay = 18, flexcpValue = 19, flexcpSort = 20, flexcpData = 21,
        flexcpCustomFormat = 22, flexcpLeft = 23, flexcpTop = 24, flexcpWidth = 25,
        flexcpHeight = 26,
    };
    enum SubtotalSettings {
        flexSTNone = 0, flexSTClear = 1, flexSTSum = 2, flexSTPercent = 3, flexSTCount = 4,
        flexSTAverage = 5, flexSTMax = 6, flexSTMin = 7, flexSTStd = 8, flexSTVar = 9,
    };
    enum SubtotalPositionSettings { flexSTBelow = 0, flexSTAbove = 1 };
    enum SortSettings {
        flexSortNone = 0, flexSortGenericAscending = 1, flexSortGenericDescending = 2,
        flexSortNumericAscending = 3, flexSortNumericDescending = 4,
        flexSortStringNoCaseAscending = 5, flexSortStringNoCaseDescending = 6,
        flexSortStringAscending = 7, flexSortStringDescending = 8, flexSortCustom = 9,
        flexSortUseColSort = 10,
    };
    enum ExplorerBarSettings {
        flexExNone = 0, flexExSort = 1, flexExMove = 2, flexExSortAndMove = 3,
        flexExSortShow = 5, flexExSortShowAndMove = 7,
    };
    enum AutoSearchSettings { flexSearchNone = 0, flexSearchFromTop = 1, flexSearchFromCursor = 2 };
    enum SelModeSettings {
        flexSelectionFree = 0, flexSelectionByRow = 1, flexSelectionByColumn = 2,
        flexSelectionListBox = 3,
    };
    enum RedrawSettings { flexRDNone = 0, flexRDDirect = 1, flexRDBuffered = 2 };
    enum ClearWhereSettings { flexClearEverywhere = 0, flexClearScrollable = 1, flexClearSelection = 2 };
    enum ClearWhatSettings { flexClearEverything = 0, flexClearText = 1, flexClearFormatting = 2, flexClearData = 3 };
    enum AutoSizeSettings { flexAutoSizeColWidth = 0, flexAutoSizeRowHeight = 1 };
    enum CollapsedSettings { flexOutlineExpanded = 0, flexOutlineSubtotals = 1, flexOutlineCollapsed = 2 };
    enum OutlineBarSettings { flexOutlineBarNone = 0, flexOutlineBarComplete = 1, flexOutlineBarSimple = 2 };
    enum MergeSettings {
        flexMergeNever = 0, flexMergeFree = 1, flexMergeRestrictRows = 2,
        flexMergeRestrictColumns = 3, flexMergeRestrictAll = 4, flexMergeFixedOnly = 5,
        flexMergeSpill = 6, flexMergeOutline = 7,
    };
    enum GridStyleSettings { flexGridNone = 0, flexGridFlat = 1, flexGridInset = 2, flexGridRaised = 3 };
    enum HighLightSettings { flexHighlightNever = 0, flexHighlightAlways = 1, flexHighlightWithFocus = 2 };
    enum AllowUserResizeSettings { flexResizeNone = 0, flexResizeColumns = 1, flexResizeRows = 2, flexResizeBoth = 3 };
    enum FocusRectSettings { flexFocusNone = 0, flexFocusLight = 1, flexFocusHeavy = 2 };
    enum AppearanceSettings { flexFlat = 0, flex3D = 1 };

    // Everything that decides how one cell looks, resolved from cell, column, row kind and
    // grid settings. The widget paints from it; print and export read it too.
    struct CellLook {
        QString text;            // the text as shown (formats, list texts applied)
        QColor back;
        QColor fore;
        QFont font;
        int alignment = flexAlignLeftCenter;   // never flexAlignGeneral
        int checked = flexNoCheckbox;
        bool fixed = false;
        uint8_t borders = 0;     // 1 left, 2 top, 4 right, 8 bottom
        QColor borderColor;
    };

    explicit QeFlexGrid(QWidget *parent = nullptr);
    ~QeFlexGrid() override;

    // ---- shape ---------------------------------------------------------------------------
    int Rows() const { return m_store.rows(); }
    void setRows(int rows);
    int Cols() const { return m_store.cols(); }
    void setCols(int cols);
    int FixedRows() const { return m_fixedRows; }
    void setFixedRows(int rows);
    int FixedCols() const { return m_fixedCols; }
    void setFixedCols(int cols);
    // "SrNo|Product Name|..." sets the column count and the header texts of row 0; a leading
    // "<", "^" or ">" aligns the column left, centre or right; text after ";" goes down column 0.
    QString FormatString() const { return m_formatString; }
    void setFormatString(const QString &format);

    // ---- cells ---------------------------------------------------------------------------
    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);
    // The same with the text in UTF-8, kept as it comes (a list filled from the database).
    void setTextMatrixUtf8(int row, int col, std::string_view utf8);
    // Texts made ready beforehand put into `count` cells of a row from column `col` on, each
    // taken over as it is (left empty): a long list's rows without copying their texts again.
    // Texts kept in a pool come after their pool (keepTextPool).
    void takeRowTexts(int row, int col, qeflex::CellText *texts, int count);
    // The pool that texts taken next point into, kept while the grid may show them.
    void keepTextPool(std::unique_ptr<qeflex::TextPool> pool);
    // The text of a cell read as a number; 0 when it is not one.
    double ValueMatrix(int row, int col) const;
    // The text as the cell shows it.
    QString TextDisplay(int row, int col) const;
    QString Text() const;                        // current cell
    void setText(const QString &text);
    QVariant Cell(int setting, int row1, int col1) const;
    QVariant Cell(int setting) const { return Cell(setting, m_row, m_col); }
    void setCell(int setting, int row1, int col1, int row2, int col2, const QVariant &value);
    void setCell(int setting, int row1, int col1, const QVariant &value) { setCell(setting, row1, col1, row1, col1, value); }
    void setCell(int setting, const QVariant &value) { setCell(setting, m_row, m_col, m_row, m_col, value); }
    CellLook look(int row, int col, bool alternateRow = false) const;

    // Current-cell properties of the control (they act on Row, Col).
    quint32 CellBackColor() const;
    void setCellBackColor(quint32 color);
    quint32 CellForeColor() const;
    void setCellForeColor(quint32 color);
    bool CellFontBold() const;
    void setCellFontBold(bool on);
    bool CellFontStrikethru() const;
    void setCellFontStrikethru(bool on);
    int CellAlignment() const;
    void setCellAlignment(int alignment);
    int CellChecked() const;
    void setCellChecked(int state);
    // Check state of any cell: flexChecked / flexUnchecked / flexNoCheckbox. In a boolean
    // column the state is the cell's value ("-1" ticked, "0" not).
    int CellCheckedAt(int row, int col) const;
    void setCellCheckedAt(int row, int col, int state);

    // ---- rows ----------------------------------------------------------------------------
    QVariant RowData(int row) const;
    void setRowData(int row, const QVariant &data);
    bool RowHidden(int row) const;
    void setRowHidden(int row, bool hidden);   // hiding a row drops its open edit, as RemoveItem does
    // Whether the row is out of sight under a collapsed outline node (a hidden row may be too).
    bool RowFolded(int row) const;
    int RowHeight(int row) const;               // twips
    void setRowHeight(int row, int twips);      // -1: default height
    int RowHeightMin() const { return m_rowHeightMin; }
    void setRowHeightMin(int twips);
    bool IsSubtotal(int row) const;
    void setIsSubtotal(int row, bool on);
    int RowOutlineLevel(int row) const;
    void setRowOutlineLevel(int row, int level);
    int IsCollapsed(int row) const;
    void setIsCollapsed(int row, int state);
    // Appends a row, or inserts it before `position`; tabs in `item` separate the columns.
    void AddItem(const QString &item, int position = -1);
    void RemoveItem(int row = -1);
    // First row at or after `startRow` whose cell in `col` (or whose RowData when col < 0)
    // equals `item`; -1 when none does.
    int FindRow(const QVariant &item, int startRow = -1, int col = -1, bool caseSensitive = false,
                bool fullMatch = true) const;

    // ---- columns -------------------------------------------------------------------------
    QString ColKey(int col) const;
    void setColKey(int col, const QString &key);
    int ColIndex(const QString &key) const;      // -1 when no column has that key
    bool ColHidden(int col) const;
    void setColHidden(int col, bool hidden);
    // The width the column shows at, in twips: the width set (or the default), or the width
    // its widest figure needs when that is more (see ColHoldsFigures); less for a column that
    // gives room (see setColGivesRoom).
    int ColWidth(int col) const;
    void setColWidth(int col, int twips);        // -1: default width
    int ColAlignment(int col) const;
    void setColAlignment(int col, int alignment);
    int FixedAlignment(int col) const;
    void setFixedAlignment(int col, int alignment);
    QString ColFormat(int col) const;
    void setColFormat(int col, const QString &format);
    int ColDataType(int col) const;
    void setColDataType(int col, int type);
    // Whether the column holds figures: it is made with a number data type (flexDTCurrency for
    // money, rates and quantities, flexDTLong for whole numbers...) or a number format ("#.00",
    // "##,##,###.00"). A figure is shown whole: such a column is as wide as the widest figure
    // its shown rows hold now, growing past the width it was given and coming back to it when
    // that figure goes (put right, its row hidden or removed, the rows emptied). The figures
    // are counted as cells are set, never measured by walking the rows. A column the user
    // widened grows as any other; only one the user narrowed keeps the user's width. A figure
    // that cannot fit its cell (the user narrowed the column, or the cell stands at the edge
    // of the grid's view) shows whole in the part that can be seen, or as as many "#" as fit
    // there, as a spreadsheet shows it, never as some of its digits; the whole figure is the
    // cell's tool tip. Text is never taken for a figure by its looks: a column holds figures
    // only when it is made so, and a word in such a column (a caption, "Overflow") neither
    // sizes it nor turns into "#".
    bool ColHoldsFigures(int col) const;
    // Makes the column a column of figures (money unless its data type says another number)
    // that is never narrower than the largest figure the rule takes, as the column shows it: a
    // box of totals whose width must not follow each figure.
    void setColFigureRule(int col, const QeFigure::Rule &rule);
    // A column of words that gives its room to the others: while the grid is shown and its
    // columns need more than its view, the column narrows by what is missing, never below its
    // header's text; the grid scrolls only for what is still missing then. Where there is room
    // it has the width set. A width the user drags it to stands.
    bool ColGivesRoom(int col) const;
    void setColGivesRoom(int col, bool on);
    // A column each of whose texts a reader reads as one (a voucher number, a code, a date, a
    // type of voucher, though it has a blank): on paper each stands whole on one line, as a
    // figure does, before any word of a column that wraps is given room (QePrintEngine's
    // RenderControl). The window that fills the column says so; nothing on screen changes.
    bool ColReadAsOne(int col) const;
    void setColReadAsOne(int col, bool on);
    // A column that names its row for a reader (a voucher number, a date, a party's or product's
    // name), as a spreadsheet's columns to repeat at left: where a print continues the columns on
    // further pages, these lead every band. The window that fills the grid says which; nothing on
    // screen changes.
    bool ColNamesRow(int col) const;
    void setColNamesRow(int col, bool on);
    // The width the column has where there is room: ColWidth before a column that gives room
    // gives any, whatever the size of the view.
    int ColNaturalWidth(int col) const;
    // The width the figures of the column's shown rows need (its figure rule's largest among
    // them), from its tally; 0 for a column of words and one without figures.
    int ColFigureWidth(int col) const;
    // Whether the cell is one of the figures ColFigureWidth counts: a figure in a shown data row
    // of a figure column. A word there (a caption, "Overflow"), a header and a figure of a row
    // out of sight are not; a print or an export that takes them out measures them itself.
    bool CellFigureCounted(int row, int col) const;
    // What keeping the figure columns' widths has cost since the grid was made: cells looked
    // at again on a walk down a column, and figure widths measured (a shape of figure, or a
    // cell of its own looks). Setting, hiding or removing rows walks none.
    struct FigureCost {
        qint64 rowsWalked = 0;
        qint64 widthsMeasured = 0;
    };
    FigureCost FigureWork() const { return m_figureWork; }
    // What keeping rows fitted to their texts has cost since the grid was made: rows fitted
    // (their cells looked at), and texts laid out to find their height.
    struct RowFitCost {
        qint64 rowsFitted = 0;
        qint64 textsMeasured = 0;
    };
    RowFitCost RowFitWork() const { return m_rowFitWork; }
    QString ColComboList(int col) const;
    void setColComboList(int col, const QString &list);
    QString ColEditMask(int col) const;
    void setColEditMask(int col, const QString &mask);
    QVariant ColData(int col) const;
    void setColData(int col, const QVariant &data);
    // What the column's cells hold, as the fill that wrote them noted it, for the spreadsheet
    // export (empty: nothing noted). The grid itself does not read it.
    QString ColSheetKind(int col) const;
    void setColSheetKind(int col, const QString &kind);
    int ColSort(int col) const;
    void setColSort(int col, int order);
    // Moves column `col` to position `position` with its cells and settings.
    void setColPosition(int col, int position);
    int ColPos(int col);                         // left edge in twips, in the grid's area
    int RowPos(int row);                         // top edge in twips

    // ---- cursor and selection ------------------------------------------------------------
    int Row() const { return m_row; }
    void setRow(int row);
    int Col() const { return m_col; }
    void setCol(int col);
    int RowSel() const { return m_rowSel; }
    void setRowSel(int row);
    int ColSel() const { return m_colSel; }
    void setColSel(int col);
    void Select(int row1, int col1, int row2 = -1, int col2 = -1);
    int SelectionMode() const { return m_selectionMode; }
    void setSelectionMode(int mode);
    int TopRow();
    void setTopRow(int row);
    int BottomRow();
    void ShowCell(int row, int col);
    int MouseRow() const { return m_mouseRow; }
    int MouseCol() const { return m_mouseCol; }

    // ---- editing -------------------------------------------------------------------------
    int Editable() const { return m_editable; }
    void setEditable(int mode);
    // Drop-down list for the cell about to be edited; overrides ColComboList while not empty.
    QString ComboList() const { return m_comboList; }
    void setComboList(const QString &list);
    int ComboCount() const;                      // items of the list of the cell being edited
    QString ComboItem(int index) const;
    QString ComboData(int index) const;
    int ComboIndex() const;
    // The text being edited (the value the cell will keep); valid in StartEdit..AfterEdit.
    QString EditText() const { return m_editText; }
    void setEditText(const QString &text);
    int EditMaxLength() const { return m_editMaxLength; }
    void setEditMaxLength(int length) { m_editMaxLength = length; }
    // A rule the text of the cell being edited keeps: a change of the editor's text that would
    // break it (a typed key, a paste, a drop, a deletion) is silently refused, and so are a key
    // that would start the edit with such a text and such a text given to EditCellText. Set in
    // BeforeEdit or StartEdit for the edit about to begin; every edit starts without one.
    void setEditRule(std::function<bool(const QString &)> rule) { m_editRule = std::move(rule); }
    // A figure rule for the edit about to begin (set as setEditRule is): while the cell is typed
    // a key or paste that leaves a text no figure can have is refused with a beep; an unfinished
    // or out-of-range figure stands until the edit is committed, when it is refused with a
    // message naming the limit and the cell's earlier figure comes back (the commit fails). A
    // grouped figure ("1,00,000.00") is kept as plain decimal text.
    void setEditFigure(const QeFigure::Rule &rule);
    // Says the refusal of a figure whose cell was left by a change of focus, when it has not
    // been said yet (a save the leaving led to says it first); false when none waits.
    bool ShowPendingRefusal() override;
    bool IsEditing() const override { return m_editing; }
    int EditRow() const { return m_editRow; }
    int EditCol() const { return m_editCol; }
    // Opens the editor on the current cell, as F2 does (BeforeEdit and StartEdit may refuse).
    void EditCell();
    // Edits one cell the way the user does and commits `text`: BeforeEdit, StartEdit,
    // ValidateEdit, then the text is stored and AfterEdit follows. For a list cell `text` is
    // the id to keep (or an item's text, which stands for its id). False when refused.
    bool EditCellText(int row, int col, const QString &text);
    // Ticks or unticks a check-box cell as a click does (BeforeEdit, ValidateEdit, AfterEdit).
    bool ToggleCheck(int row, int col);
    // Ends an open edit: commit (ValidateEdit may refuse) or drop it.
    bool FinishEditing(bool commit = true) override;
    // Finishes an open edit as Enter would (the window acts ask it through QeCellEdits).
    bool FinishAsEnter() override { return finishAsEnter(); }
    QWidget *EditorHost() const override { return viewport(); }
    // Finishes, as Enter would, the open edit of every grid in the window of `widget` (or in its
    // form, inside an MDI window). False when a cell refuses its text: the refusal has been
    // shown, and that cell's editor stays open with the text and the focus. Every button and
    // shortcut of a window does this before it acts, but for the buttons whose kind says
    // otherwise (QeWindowActs::ButtonKind): close and cancel buttons drop the open edits, and a
    // button that takes nothing typed leaves them open. Nothing else needs to call it.
    static bool FinishEditsOf(QWidget *widget);

    // ---- searching and sorting -----------------------------------------------------------
    int AutoSearch() const { return m_autoSearch; }
    void setAutoSearch(int mode) { m_autoSearch = mode; }
    // Type-to-search with the text typed so far: moves to the matching row; false when none.
    bool AutoSearchFor(const QString &typed);
    int ExplorerBar() const { return m_explorerBar; }
    void setExplorerBar(int mode);
    // Sorts the rows Row..RowSel (all data rows when one row is selected) on the columns
    // Col..ColSel with the given order (flexSortUseColSort: each column by its ColSort).
    void setSort(int order);
    // Sorts all data rows by one column, as a header click does.
    void SortByColumn(int col, int order);
    int SortColumn() const { return m_sortCol; }
    int SortOrder() const { return m_sortOrder; }

    // ---- totals and outline --------------------------------------------------------------
    // Adds sum rows: for each group of consecutive rows equal in columns matchFrom..groupOn
    // (groupOn -1: one grand total) a row with `function` of column totalOn, formatted with
    // `format`. A second call for the same groupOn fills another column of the same rows.
    // The caption (default: the group's text, "Grand Total" for -1; "%s" stands for the
    // group's text) goes into column OutlineCol. flexSTClear removes all sum rows.
    void Subtotal(int function, int groupOn = -1, int totalOn = -1, const QString &format = QString(),
                  qint64 backColor = -1, qint64 foreColor = -1, bool fontBold = false,
                  const std::optional<QString> &caption = std::nullopt, int matchFrom = 0,
                  bool totalOnly = false);
    int SubtotalPosition() const { return m_subtotalPosition; }
    void setSubtotalPosition(int position) { m_subtotalPosition = position; }
    // Aggregate over a range (sum rows left out); function as Subtotal's.
    double Aggregate(int function, int row1, int col1, int row2, int col2) const;
    // Shows the outline down to `level`: nodes of a lower level open, the rest folded;
    // -1 opens everything.
    void Outline(int level);
    int OutlineCol() const { return m_outlineCol; }
    void setOutlineCol(int col);
    int OutlineBar() const { return m_outlineBar; }
    void setOutlineBar(int mode);

    // ---- sizes, looks and drawing --------------------------------------------------------
    // In row-height mode (AutoSizeMode) the rows are fitted to their texts in columns col1..col2,
    // wrapped at the columns' widths, `extraTwips` added, and kept so: when those widths change
    // (a figure column grows, a column gives room, the view is resized) or the font or the
    // wrapping does, they are fitted again, until the columns are made anew or a row's height is
    // set. Only the rows in sight are fitted, and further rows as they come into sight (a scroll,
    // a jump, a resize): a row not seen since the last change keeps the height it had until it
    // is seen, the top row in sight staying where it stands; RowHeight of such a row fits it. A
    // change of what a row draws (a cell's text, font or format; its column's format, data type
    // or list; the fixed rows) fits that row again: at once in sight, when asked for otherwise.
    void AutoSize(int col1, int col2 = -1, bool equal = false, int extraTwips = 0);
    int AutoSizeMode() const { return m_autoSizeMode; }
    void setAutoSizeMode(int mode) { m_autoSizeMode = mode; }
    // The texts laid out to size columns to their texts (AutoSize outside row-height mode) since
    // the grid was made.
    qint64 AutoSizeTextsMeasured() const { return m_autoSizeMeasured; }
    bool WordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);
    QString FontName() const;
    void setFontName(const QString &name);
    double FontSize() const;
    void setFontSize(double points);
    int Redraw() const { return m_redraw; }
    void setRedraw(int mode);                   // 0 off; any other value on
    void setRedraw(bool on) { setRedraw(on ? int(flexRDBuffered) : int(flexRDNone)); }
    // Brings the screen up to date at once (normally done on the next event-loop pass).
    void Refresh();
    // Empties cells (text, formatting, cell data or all of it); rows, columns and column
    // settings stay.
    void Clear(int where = flexClearEverywhere, int what = flexClearEverything);
    void CellBorder(qint64 color, int left, int top, int right, int bottom, int vertical, int horizontal);

    quint32 BackColor() const { return m_backColor; }
    void setBackColor(quint32 c);
    quint32 ForeColor() const { return m_foreColor; }
    void setForeColor(quint32 c);
    quint32 BackColorAlternate() const { return m_backColorAlternate; }
    void setBackColorAlternate(quint32 c);
    quint32 BackColorFixed() const { return m_backColorFixed; }
    void setBackColorFixed(quint32 c);
    // The fixed cells of an entry grid show that it has the focus: red 192, green 192, blue 0
    // while it has it, the button face again when it loses it.
    void ShowGridFocus(bool focused);
    quint32 ForeColorFixed() const { return m_foreColorFixed; }
    void setForeColorFixed(quint32 c);
    quint32 BackColorSel() const { return m_backColorSel; }
    void setBackColorSel(quint32 c);
    quint32 ForeColorSel() const { return m_foreColorSel; }
    void setForeColorSel(quint32 c);
    quint32 GridColor() const { return m_gridColor; }
    void setGridColor(quint32 c);
    quint32 GridColorFixed() const { return m_gridColorFixed; }
    void setGridColorFixed(quint32 c);
    int GridLines() const { return m_gridLines; }
    void setGridLines(int style);
    int GridLinesFixed() const { return m_gridLinesFixed; }
    void setGridLinesFixed(int style);
    int GridLineWidth() const { return m_gridLineWidth; }
    void setGridLineWidth(int width);
    int FocusRect() const { return m_focusRect; }
    void setFocusRect(int mode);
    int HighLight() const { return m_highLight; }
    void setHighLight(int mode);
    int Appearance() const { return m_appearance; }
    void setAppearance(int mode);
    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style);
    int AllowUserResizing() const { return m_allowUserResizing; }
    void setAllowUserResizing(int mode);
    int MergeCells() const { return m_mergeCells; }
    void setMergeCells(int mode) { m_mergeCells = mode; }
    bool MergeCol(int col) const;
    void setMergeCol(int col, bool on);
    bool MergeRow(int row) const;
    void setMergeRow(int row, bool on);
    QString Tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }

    // Places in the view, the fixed columns standing at its left edge while the rest scrolls
    // under them; a cell scrolled to is brought clear of them.
    QModelIndex indexAt(const QPoint &point) const override;
    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

    // Windows virtual-key code of a key event (Enter 13, A..Z 65..90, F7 118, Down 40 ...),
    // and the shift mask (1 Shift, 2 Ctrl, 4 Alt), as the KeyDown event reports them.
    static int KeyCodeOf(const QKeyEvent *event);
    static int ShiftOf(Qt::KeyboardModifiers modifiers);

signals:
    void BeforeEdit(int row, int col, bool *cancel);
    void StartEdit(int row, int col, bool *cancel);
    void ValidateEdit(int row, int col, bool *cancel);
    void AfterEdit(int row, int col);
    void ChangeEdit();
    void KeyDown(int *keyCode, int shift);
    void KeyPress(int *keyAscii);
    void KeyDownEdit(int row, int col, int *keyCode, int shift);
    void KeyPressEdit(int row, int col, int *keyAscii);
    void BeforeRowColChange(int oldRow, int oldCol, int newRow, int newCol, bool *cancel);
    void AfterRowColChange(int oldRow, int oldCol, int newRow, int newCol);
    void LeaveCell();
    void EnterCell();
    void SelChange();
    void Click();
    void DblClick();
    void CellButtonClick(int row, int col);
    void BeforeSort(int col, int *order);
    void AfterSort(int col, int order);
    // Button 1 left, 2 right, 4 middle; x and y in twips within the grid.
    void BeforeMouseDown(int button, int shift, double x, double y, bool *cancel);
    void AfterUserResize(int row, int col);
    // A header dragged to another place (explorer bar with moving): the column now at `col`
    // came from `position`.
    void AfterMoveColumn(int col, int position);
    void AfterCollapse(int row, int state);
    void GotFocus();
    void LostFocus();

protected:
    // QTableView plumbing.
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void commitData(QWidget *editor) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void updateGeometries() override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyboardSearch(const QString &) override {}
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    friend class QeFlexGridViewModel;
    friend class QeFlexGridHeader;
    friend class QeFlexGridDelegate;

    // DirtyGeometry: row heights and column widths; DirtyColumns: column widths alone; DirtyFit:
    // rows kept fitted whose heights are unknown again (what they draw changed).
    enum Dirty : unsigned {
        DirtyPaint = 1, DirtyCurrent = 2, DirtyGeometry = 4, DirtyStructure = 8, DirtyColumns = 16, DirtyFit = 32,
    };

    bool validCell(int row, int col) const { return row >= 0 && col >= 0 && row < Rows() && col < Cols(); }
    bool isFixedCell(int row, int col) const { return row < m_fixedRows || col < m_fixedCols; }
    bool isCheckCell(int row, int col) const;
    bool isBooleanCol(int col) const;
    void touch(unsigned what);
    // Brings column widths up to date when a column gives room (the view's size decides it).
    void touchIfGivingRoom();
    void syncView();
    void followScrollBars();
    int firstScrollableCol() const;
    void ensureSynced();
    void rebuildVisibleRows();
    // Marks the rows folded under collapsed outline nodes, after a change that may move them
    // (rows folded count for nothing in a figure column, as hidden ones do).
    void settleFolds();
    int viewRowOf(int gridRow) const;
    int gridRowOf(int viewRow) const;
    QModelIndex viewIndex(int row, int col) const;
    int defaultRowHeightPx() const;
    int defaultColWidthTwips() const;
    int rowHeightPx(int row) const;
    int fixedAreaHeightPx() const;
    void applyViewLooks();
    void moveCursorTo(int row, int col, bool fromView, bool scroll = true);
    QString editorValue(QWidget *editor) const;
    // Gives a new cell editor the rule of the edit (setEditRule).
    void keepEditRule(QLineEdit *line) const;
    bool commitFromEditor(QWidget *editor);
    // Commits the open edit as Enter does; false when the cell refuses (the editor stays open).
    bool finishAsEnter();
    // Ends an edit whose figure was refused and says why (after the focus change, onLeave).
    void refuseFigure(QWidget *editor, bool onLeave);
    const std::vector<qeflex::ComboEntry> *activeCombo(int row, int col) const;
    QString effectiveComboList(int row, int col) const;
    static void parseComboList(const QString &list, std::vector<qeflex::ComboEntry> &out, bool &hasIds);
    QString comboTextFor(int col, const QString &value) const;
    QString resolveListValue(int row, int col, const QString &text) const;
    bool beginEdit(int row, int col);
    bool validateEdit(const QString &text);
    void applyEdit();
    void cancelEdit();
    // Ends the edit without its text, closing the editor when one is given.
    void dropEdit(QWidget *editor);
    void openEditor(int row, int col, const QString *typed, bool byMouse);
    void headerPressed(int fixedRow, int col, QMouseEvent *event, bool *cancel);
    void headerClicked(int fixedRow, int col);
    void headerSectionMoved(int logical, int oldVisual, int newVisual);
    void sortRows(int firstRow, int lastRow, const std::vector<std::pair<int, int>> &keys);
    void removeSubtotalRows();
    void paintFixedCell(QPainter *painter, const QRect &rect, int row, int col) const;
    void updateMouseCell(const QPoint &viewportPos);
    void handleFocusChange(QWidget *old, QWidget *now);
    QString displayText(int row, int col) const;
    int resolvedAlignment(int row, int col, const QString &shown) const;
    // Figures: the kind a column's data type and format give it; a cell counted in its column's
    // tally (+1) or taken out of it (-1), and a row's cells; the tallies emptied with the
    // cells, or counted again from the rows; the width the figures need.
    void updateFigureKind(int col);
    struct FigureCount {
        enum Kind { None, Shape, Measured } kind = None;
        uint32_t key = 0;           // the shape, or the pixels measured
    };
    // What a cell counts as in its column's tally; without `measure`, a figure that is counted
    // by its measured width is told as such, unmeasured.
    FigureCount figureCountOf(int row, int col, bool measure = true) const;
    void countFigure(int row, int col, int delta);
    void countRowFigures(int row, int delta);
    void countFigures(int row1, int col1, int row2, int col2, int delta);
    void forgetFigures(int col1, int col2);
    void recountFigures(int col) const;
    void figuresStale();
    // Sets one cell's text, keeping its column's tally.
    void putText(int row, int col, const QString &text);
    int figureTwips(int col) const;
    // The width the column asks for (set width, figures, the user's narrowing); ColWidth less
    // what it gives as room.
    int ownWidth(int col) const;
    int headerTwips(int col) const;
    // Works out what the columns that give room give, when anything that decides it changed.
    void shareRoom() const;
    // The pixels a cell's text has between the cell's edges at the given cell width.
    int textRoomPx(int cellWidthPx) const;
    // Rows fitted to their texts (AutoSize in row-height mode): the fit brought up to the
    // columns' widths, the font and the wrapping now (a change starts a new generation); whether
    // a row was fitted at it; a row's height fitted (twips, -1 for the grid's default); a row
    // fitted and its height kept (true when it moved); a body row fitted and its section sized
    // to it (its height in pixels; `sized` set when the section moved); the rows in sight
    // fitted, with the last page of rows (which sets the vertical scroll bar's range); the rows
    // a scroll to a view row may bring into sight fitted first.
    // The width in pixels of the widest text each column of col1..col2 draws (AutoSize), and
    // the search that finds it over the rows.
    std::vector<int> widestTexts(int col1, int col2) const;
    class TextWidths;
    struct RowFitState;
    // The fit the rows are kept at: row-height mode's, else the lines' fit every grid keeps (a
    // row at the grid's own height is as high as the line its texts take in the fonts that draw
    // them: a name in an Indian script stands about twice as tall as a Latin one).
    RowFitState &rowFit() const;
    void settleRowFit() const;
    bool rowFitCurrent(int row) const;
    // The height a row's texts give it (twips; -1 where the grid's own height gives what the fit
    // would), and in `past` how far their ink stands above and below the line of the grid's font.
    int fittedRowTwips(int row, QMargins *past) const;
    // How far the ink of a row's texts stands above and below the line of its cells' font, as
    // its fit measured it: the room every cell of the row leaves its text's block. Where the row
    // was never fitted, the ink of `text` alone in `font`.
    QMargins rowInk(int row, const QFont &font, const QString &text) const;
    bool fitRow(int row);
    // What a row draws changed (a text, a font, a format of a cell of its own): the height kept
    // for it is unknown again, so it is fitted anew when it is asked for or in sight. The same
    // for every row at once, one step whatever their number, when what all of them draw changed
    // (a column's format, data type or list, the fixed rows).
    void rowDrawsAnew(int row);
    void rowsDrawAnew();
    // Columns col1 .. col2 - 1 became fixed or stopped being so: the rows whose cells of them
    // show otherwise now draw anew.
    void fixedColsDrawAnew(int col1, int col2);
    int fitViewRow(int viewRow, bool *sized);
    void fitRowsInSight();
    void fitRowsAbove(int viewRow);
    // How a figure cell shows its text in the part of it that can be seen, `cellPx` wide (less
    // its grid line, as the view hands a cell to paint): the figure when it fits there, else as
    // many "#" as fit, inside the text margins where one fits there and across the cell where
    // only that leaves room for one.
    struct FigureFit {
        QString text;
        bool cut = false;           // the text is not the whole figure
        bool ownRoom = false;       // the "#" need the whole cell: drawn without the margins
    };
    FigureFit figureFitted(int row, int col, const QString &shown, const QFont &font, int cellPx) const;
    // Whether a cell's shown text is a figure of a figure column.
    bool isFigureText(int row, int col, const QString &shown) const;
    // The part of a cell of the column (viewport coordinates) inside the view, across: right of
    // the fixed columns for a cell that scrolls.
    QRect seenPart(const QRect &cell, int col) const;
    // The width the fixed columns stand in at the view's left edge (0 when there are none, or
    // they leave the view no room and scroll with the rest); the left edge of a column in the
    // view, and the column at a place across it.
    int frozenPx() const;
    int colViewX(int col) const;
    int viewColumnAt(int x) const;
    // Gives the editor of a figure the width its text needs, past its cell where it must.
    void fitEditor(QWidget *editor);
    // Hides the part of the open editor that the view moved under the fixed columns.
    void keepEditorClear();
    // Brings the cell being typed into sight, clear of the fixed columns.
    void showEditedCell();
    qeflex::CellFormat *writableFormat(int row, int col);

    qeflex::Store m_store;
    QeFlexGridViewModel *m_model = nullptr;
    QeFlexGridHeader *m_header = nullptr;
    QeFlexGridDelegate *m_delegate = nullptr;
    QTimer *m_syncTimer = nullptr;
    std::vector<int> m_widthsAtPress;            // header sections when a drag began (pixels)
    mutable std::vector<int> m_roomTwips;         // widths of columns that give room; -1: none
    mutable bool m_roomStale = true;
    mutable FigureCost m_figureWork;
    mutable qint64 m_autoSizeMeasured = 0;
    std::vector<int> m_visibleRows;              // grid rows shown in the body, in order
    bool m_mayFold = false;                      // a node is collapsed or a row folded
    bool m_foldsStale = false;                   // the rows' folded marks want settling
    unsigned m_dirty = DirtyStructure;
    bool m_syncing = false;
    bool m_paintAsked = false;    // the view was asked to paint what it shows, and has not yet
    bool m_openingEditor = false;

    int m_fixedRows = 1;
    int m_fixedCols = 1;
    QString m_formatString;
    int m_row = 1;
    int m_col = 1;
    int m_rowSel = 1;
    int m_colSel = 1;
    int m_mouseRow = -1;
    int m_mouseCol = -1;
    int m_selectionMode = flexSelectionFree;

    int m_editable = flexEDNone;
    QString m_comboList;
    bool m_editing = false;
    int m_editRow = -1;
    int m_editCol = -1;
    QString m_editText;
    int m_editMaxLength = 0;
    std::function<bool(const QString &)> m_editRule;
    std::optional<QeFigure::Rule> m_editFigure;
    QString m_figureRefusal;        // why the figure being committed was refused
    QString m_pendingRefusal;       // a refusal on leaving the cell, not yet said
    std::vector<qeflex::ComboEntry> m_editCombo;   // list of the cell being edited
    QPointer<QWidget> m_editor;

    int m_autoSearch = flexSearchNone;
    QString m_searchTyped;
    QElapsedTimer m_searchClock;
    int m_explorerBar = flexExNone;
    int m_sortCol = -1;
    int m_sortOrder = flexSortNone;

    int m_subtotalPosition = flexSTBelow;
    int m_outlineCol = 0;
    int m_outlineBar = flexOutlineBarNone;

    int m_autoSizeMode = flexAutoSizeColWidth;
    std::unique_ptr<RowFitState> m_rowFit;      // rows kept fitted to their texts; null: none
    mutable std::unique_ptr<RowFitState> m_lineFit;   // rows kept as high as their texts' line
    mutable uint32_t m_fitGeneration = 0;       // the last generation of row fits begun
    mutable RowFitCost m_rowFitWork;
    bool m_fittingRows = false;                 // rows in sight being fitted
    bool m_rowHeightsSet = false;               // heights set by hand since the last sync
    bool m_wordWrap = false;
    int m_redraw = flexRDBuffered;
    int m_rowHeightMin = 0;

    quint32 m_backColor = 0x80000005;            // window
    quint32 m_foreColor = 0x80000008;            // window text
    quint32 m_backColorAlternate = 0x80000005;
    quint32 m_backColorFixed = 0x8000000F;       // button face
    quint32 m_foreColorFixed = 0x80000012;       // button text
    quint32 m_backColorSel = 0x8000000D;         // highlight
    quint32 m_foreColorSel = 0x8000000E;         // highlight text
    quint32 m_gridColor = 0xC0C0C0;
    quint32 m_gridColorFixed = 0x808080;
    int m_gridLines = flexGridFlat;
    int m_gridLinesFixed = flexGridInset;
    int m_gridLineWidth = 1;
    int m_focusRect = flexFocusLight;
    int m_highLight = flexHighlightAlways;
    int m_appearance = flex3D;
    int m_borderStyle = 1;
    int m_allowUserResizing = flexResizeNone;
    int m_mergeCells = flexMergeNever;
    std::vector<bool> m_mergeColFlags;
    std::vector<int> m_mergeRows;
    int m_editListKind = 0;                     // 0 text, 1 list, 2 list with typing, 3 button
    unsigned m_editSerial = 0;
    bool m_editStartedByTyping = false;
    bool m_editStartedByMouse = false;
    bool m_scrollToCurrent = false;
    int m_headerPressRow = -1;
    QString m_tag;
    bool m_logicalFocus = false;
    QMetaObject::Connection m_focusConnection;
};

// A grid's drawing held off while the object lives (Redraw off for a batch of changes), and
// given back however the scope ends: an error passing through leaves the grid with the Redraw
// setting it had when the hold began; a normal end (the scope's, or End()) gives it `endMode`
// where one is named (work that always ends with the grid drawing, whatever it found) and
// otherwise that same setting, so a hold inside another leaves the outer one in force.
class QeRedrawOff {
public:
    explicit QeRedrawOff(QeFlexGrid *grid, std::optional<int> endMode = std::nullopt);
    // A normal end whose redraw fails raises that error; with an error already on its way the
    // grid gets its setting back and that error goes on alone.
    ~QeRedrawOff() noexcept(false);
    QeRedrawOff(const QeRedrawOff &) = delete;
    QeRedrawOff &operator=(const QeRedrawOff &) = delete;
    // Ends the hold before the scope does (work after it that the user may meet, such as a
    // message); the scope's end then does nothing.
    void End();

private:
    QPointer<QeFlexGrid> m_grid;
    int m_found = QeFlexGrid::flexRDBuffered;
    std::optional<int> m_endMode;
    int m_errorsBefore;
    bool m_held = true;
};
