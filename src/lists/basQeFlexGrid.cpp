/*
 * Helpers that work on a QeFlexGrid: numbering, selecting and formatting rows and cells; adding
 * total and subtotal rows; filling a grid from a query; filtering rows; copying the visible part
 * into another grid; writing a workbook; and printing. The grid itself is the only state they
 * share, and they lean on the layout FillGridFromQuery sets up: row 0 is the header, column 0
 * holds serial numbers, and query fields start at column 1 with their names as column keys. Totals
 * are summed over the rows above the new totals row and skip the grid's subtotal rows, so totals
 * and subtotals can be added in either order. Bulk changes run under QeRedrawOff so the grid
 * repaints once.
 */
#include "lists/basQeFlexGrid.h"

#include "core/QeCDlg.h"
#include "core/QeGlobals.h"
#include "core/clsQeSQLServer.h"
#include "lists/QeOpeners.h"
#include "lists/QeSheetCells.h"
#include "platform/Currency.h"
#include "platform/MsgBox.h"
#include "platform/QeWaitNote.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <vector>

namespace basQeFlexGrid {

namespace {

// Colours used for the totals row paint and the plain print looks; LightGrey backs the subtotal
// rows made by AddSubtotals.
constexpr quint32 White = 0xFFFFFF;
constexpr quint32 Red = 0x0000FF;
constexpr quint32 LightGrey = 0xDFDFDF;

// A cell's text read as money (0 when it holds no number).
Currency cellMoney(const QeFlexGrid *fg, int row, int col)
{
    return vb::ValCur(fg->TextMatrix(row, col));
}

// Sum of a column over rows 1..lastRow, left out the grid's own sum rows.
Currency columnSum(const QeFlexGrid *fg, int col, int lastRow)
{
    Currency sum;
    // Starting at 1 keeps the header row out, and lastRow is inclusive, so callers pass the row
    // just above the totals row they have added.
    for (int r = 1; r <= lastRow; ++r) {
        if (fg->IsSubtotal(r))
            continue;
        sum += cellMoney(fg, r, col);
    }
    return sum;
}

// Marks a totals row from column 1 to the last column, leaving the serial column 0 as it was; a
// grid with fewer than two columns has nothing to paint.
void paintTotalsRow(QeFlexGrid *fg, int row)
{
    if (fg->Cols() < 2)
        return;
    const int last = fg->Cols() - 1;
    fg->setCell(QeFlexGrid::flexcpBackColor, row, 1, row, last, Red);
    fg->setCell(QeFlexGrid::flexcpForeColor, row, 1, row, last, White);
    fg->setCell(QeFlexGrid::flexcpFontBold, row, 1, row, last, true);
}

// The nineteen looks the print view changes, in their order.
struct PrintLooks {
    // The field order must match the brace lists in of() and plain(), so a new look has to be
    // added at the same place in those two and in applyTo.
    quint32 gridColorFixed, gridColor;
    int gridLines, gridLinesFixed, appearance;
    quint32 backColor, backColorAlternate, backColorFixed, backColorSel;
    int borderStyle, focusRect;
    quint32 foreColor, foreColorFixed, foreColorSel;
    int gridLineWidth;

    // Takes a snapshot of the grid's current looks so that PrintGrid can put them back afterwards.
    static PrintLooks of(const QeFlexGrid *fg)
    {
        return {fg->GridColorFixed(), fg->GridColor(), fg->GridLines(), fg->GridLinesFixed(),
                fg->Appearance(), fg->BackColor(), fg->BackColorAlternate(), fg->BackColorFixed(),
                fg->BackColorSel(), fg->BorderStyle(), fg->FocusRect(), fg->ForeColor(),
                fg->ForeColorFixed(), fg->ForeColorSel(), fg->GridLineWidth()};
    }
    // Flat grid lines, white backgrounds, zero for the line and text colours, no focus rectangle
    // and a line width of 1.
    static PrintLooks plain()
    {
        return {0, 0, QeFlexGrid::flexGridFlat, QeFlexGrid::flexGridFlat, QeFlexGrid::flexFlat,
                White, White, White, White, 0, QeFlexGrid::flexFocusNone, 0, 0, 0, 1};
    }
    // Writes every kept look back onto the grid, one setter per field.
    void applyTo(QeFlexGrid *fg) const
    {
        fg->setGridColorFixed(gridColorFixed);
        fg->setGridColor(gridColor);
        fg->setGridLines(gridLines);
        fg->setGridLinesFixed(gridLinesFixed);
        fg->setAppearance(appearance);
        fg->setBackColor(backColor);
        fg->setBackColorAlternate(backColorAlternate);
        fg->setBackColorFixed(backColorFixed);
        fg->setBackColorSel(backColorSel);
        fg->setBorderStyle(borderStyle);
        fg->setFocusRect(focusRect);
        fg->setForeColor(foreColor);
        fg->setForeColorFixed(foreColorFixed);
        fg->setForeColorSel(foreColorSel);
        fg->setGridLineWidth(gridLineWidth);
    }
};

} // namespace

// ---- rows, cells and totals -------------------------------------------------------------------

bool GridHasData(QeFlexGrid *fg, int kind)
{
    // Kind codes: 1 asks for fixed columns, 2 for fixed rows, 4 for more than one column, 8 for a
    // data row, and 9 for a data row plus a fixed column; any other code, such as the 3 used
    // below, needs a data row and at least two columns. A null grid never has data.
    if (!fg)
        return false;
    switch (kind) {
    case 1: return fg->FixedCols() > 0;
    case 2: return fg->FixedRows() > 0;
    case 4: return fg->Cols() > 1;
    case 8: return fg->Rows() > 1;
    case 9: return fg->Rows() > 1 && fg->FixedCols() >= 1;
    default: return fg->Rows() > 1 && fg->Cols() >= 2;
    }
}

void RenumberSerialColumn(QeFlexGrid *fg, bool allRows)
{
    // Code 3 falls to the default case, so a grid with no data row or a single column is left
    // alone.
    if (!GridHasData(fg, 3))
        return;
    // With allRows each row shows its own index; otherwise hidden rows are skipped and the count
    // starts at FixedRows, so with one fixed row and row 2 hidden, rows 1, 3 and 4 get 1, 2 and 3.
    if (allRows) {
        for (int r = fg->FixedRows(); r < fg->Rows(); ++r)
            fg->setTextMatrix(r, 0, QString::number(r));
    } else {
        int n = fg->FixedRows();
        for (int r = fg->FixedRows(); r < fg->Rows(); ++r) {
            if (fg->RowHidden(r))
                continue;
            fg->setTextMatrix(r, 0, QString::number(n));
            ++n;
        }
    }
    fg->setColWidth(0, 500);
}

void MoveToNextCell(QeFlexGrid *fg, int row, int col)
{
    if (!fg)
        return;
    // Steps one column right; from the last column it wraps to the first non-fixed column of the
    // next row, or of the same row when already on the last row; a column past the last does
    // nothing.
    if (col < fg->Cols() - 1) {
        fg->setCol(col + 1);
    } else if (col == fg->Cols() - 1) {
        if (row < fg->Rows() - 1)
            fg->setRow(row + 1);
        else
            fg->setRow(row);
        fg->setCol(fg->FixedCols());
    }
}

// When numbered, column 0 gets the old row count, which is the new row's number when it is
// appended below one header row (5 rows before gives "5"); an inserted row gets the same count,
// not its position. Returns the new row's index.
int AddGridRow(QeFlexGrid *fg, bool numbered, bool select, const QVariant &rowData, int position)
{
    const int before = fg->Rows();
    const QString first = numbered ? QString::number(before) : QString();
    int index;
    if (position < 0) {
        fg->AddItem(first);
        index = fg->Rows() - 1;
    } else {
        fg->AddItem(first, position);
        index = position;
    }
    // The row data is stored as text, whatever type the variant held.
    fg->setRowData(index, vb::CStr(rowData));
    if (select) {
        fg->setRow(index);
        // The cursor moves to column 1 only when the grid has a non-fixed column to land on.
        if (fg->Cols() > fg->FixedCols())
            fg->setCol(1);
    }
    return index;
}

// Formats one cell, or a range when row2 or col2 is given (-1 means the same as row1 or col1).
// Text, bold and alignment are always written; a colour of -1, an empty font name, a size of 5 or
// less, empty cell data and an empty display format leave that property as it was.
void SetCellFormat(QeFlexGrid *fg, int row1, int col1, const QString &text, int row2, int col2,
                   qint64 backColor, qint64 foreColor, const QString &fontName, double fontSize,
                   bool bold, const QVariant &cellData, int alignment, const QString &displayFormat,
                   bool border, bool underline)
{
    if (row2 == -1)
        row2 = row1;
    if (col2 == -1)
        col2 = col1;
    fg->setCell(QeFlexGrid::flexcpText, row1, col1, row2, col2, text);
    if (underline)
        fg->setCell(QeFlexGrid::flexcpFontUnderline, row1, col1, row2, col2, true);
    if (!fontName.isEmpty())
        fg->setCell(QeFlexGrid::flexcpFontName, row1, col1, row2, col2, fontName);
    if (fontSize > 5)
        fg->setCell(QeFlexGrid::flexcpFontSize, row1, col1, row2, col2, fontSize);
    fg->setCell(QeFlexGrid::flexcpFontBold, row1, col1, row2, col2, bold);
    if (backColor != -1)
        fg->setCell(QeFlexGrid::flexcpBackColor, row1, col1, row2, col2, quint32(backColor));
    if (foreColor != -1)
        fg->setCell(QeFlexGrid::flexcpForeColor, row1, col1, row2, col2, quint32(foreColor));
    if (cellData.isValid() && !cellData.toString().isEmpty())
        fg->setCell(QeFlexGrid::flexcpData, row1, col1, row2, col2, cellData);
    fg->setCell(QeFlexGrid::flexcpAlignment, row1, col1, row2, col2, alignment);
    if (!displayFormat.isEmpty())
        fg->setCell(QeFlexGrid::flexcpCustomFormat, row1, col1, row2, col2, displayFormat);
    // CellBorder works on the current selection, so the range is selected first; the grid's
    // selection is changed as a side effect.
    if (border) {
        fg->Select(row1, col1, row2, col2);
        fg->CellBorder(0, 1, 1, 1, 1, 1, 1);
    }
}

// Returns the selected row's value in the given column as an int, or -100 when there is no grid,
// only the header row is current, the column is out of range, or the value does not fit an int; a
// message is shown only for the no-row case.
int GetSelectedRowValue(QeFlexGrid *fg, int col, bool showMessage)
{
    if (!fg)
        return -100;
    if (fg->Row() > 0) {
        if (col < 0 || col >= fg->Cols())
            return -100;
        // Rounded half to even, as the whole-number conversion of the program always did.
        const double v = std::nearbyint(fg->ValueMatrix(fg->Row(), col));
        if (v > double(INT_MAX) || v < double(INT_MIN))
            return -100;
        return int(v);
    }
    if (showMessage)
        vb::MsgBox(QStringLiteral("Please Select Row In List."));
    return -100;
}

// Word wrap is switched on and stays on; the auto-size mode is changed to row heights only for
// this call and put back afterwards. Column -1 means the first or last column.
void AutoSizeRowHeights(QeFlexGrid *fg, int col1, int col2)
{
    fg->setWordWrap(true);
    if (col1 == -1)
        col1 = 0;
    if (col2 == -1)
        col2 = fg->Cols() - 1;
    const int mode = fg->AutoSizeMode();
    fg->setAutoSizeMode(QeFlexGrid::flexAutoSizeRowHeight);
    fg->AutoSize(col1, col2, false, 30);
    // Pending events are handled before the grid's own auto-size mode is restored.
    QCoreApplication::processEvents();
    fg->setAutoSizeMode(mode);
}

void AlignGridRow(QeFlexGrid *fg, int row)
{
    if (fg->Cols() < 1)
        return;
    // Centres and top-aligns every column of the one row, fixed column 0 included.
    fg->setCell(QeFlexGrid::flexcpAlignment, row, 0, row, fg->Cols() - 1, int(QeFlexGrid::flexAlignCenterTop));
}

void FormatHeaderRow(QeFlexGrid *fg, const QString &fontName, int fontSize)
{
    // Only row 0 is touched; the font name and size are skipped when empty or not positive.
    if (fg->Rows() < 1 || fg->Cols() < 1)
        return;
    const int last = fg->Cols() - 1;
    fg->setCell(QeFlexGrid::flexcpAlignment, 0, 0, 0, last, int(QeFlexGrid::flexAlignCenterTop));
    if (!fontName.isEmpty())
        fg->setCell(QeFlexGrid::flexcpFontName, 0, 0, 0, last, fontName);
    if (fontSize > 0)
        fg->setCell(QeFlexGrid::flexcpFontSize, 0, 0, 0, last, fontSize);
}

void SetColumnValue(QeFlexGrid *fg, int col, int value)
{
    const QString text = QString::number(value);
    // The header row and hidden rows are skipped, so rows filtered out keep their old values.
    for (int r = 1; r < fg->Rows(); ++r) {
        if (!fg->RowHidden(r))
            fg->setTextMatrix(r, col, text);
    }
}

void ResetGrid(QeFlexGrid *fg, const QString &fontName, int fontSize)
{
    // Redraw stays off until this function returns and the guard goes out of scope.
    const QeRedrawOff redrawOff(fg, QeFlexGrid::flexRDBuffered);
    // Shrinking first makes the clearing cheap on a long list; the result is the same.
    fg->setRows(1);
    fg->setCols(1);
    fg->Clear();
    if (!fontName.isEmpty())
        fg->setFontName(fontName);
    if (fontSize > 0)
        fg->setFontSize(double(float(fontSize)));
}

void AddSubtotals(QeFlexGrid *fg, const QList<int> &cols, int captionCol, int subtotalSetting, bool decimals)
{
    // The subtotal setting is ignored; each listed column is summed through the grid's own
    // Subtotal with the rows placed below.
    Q_UNUSED(subtotalSetting);
    if (fg->Rows() < 2)
        return;
    fg->setSubtotalPosition(QeFlexGrid::flexSTBelow);
    const QString format = decimals ? QStringLiteral("#.00") : QStringLiteral("#");
    for (int c : cols) {
        // Columns outside the grid are skipped instead of being passed to Subtotal.
        if (c < 0 || c >= fg->Cols())
            continue;
        fg->Subtotal(QeFlexGrid::flexSTSum, -1, c, format, LightGrey, 0, true, QString());
    }
    if (captionCol >= 0 && captionCol < fg->Cols()) {
        // Searches from the bottom, so only the last subtotal row found gets the "Total" caption.
        for (int r = fg->Rows() - 1; r >= 1; --r) {
            if (fg->IsSubtotal(r)) {
                fg->setTextMatrix(r, captionCol, QStringLiteral("Total"));
                break;
            }
        }
    }
    fg->AutoSize(0, fg->Cols() - 1);
}

void AddTotalsRow(QeFlexGrid *fg, const QString &cols, bool autoSize, int fontSize)
{
    if (fg->Rows() < 2)
        return;
    if (cols.isEmpty())
        return;
    // The columns come as a '|'-separated list of numbers, e.g. "3|5" sums columns 3 and 5.
    const QStringList items = cols.split(QLatin1Char('|'));
    fg->AddItem(QString());
    // The new row is the last one; sums stop at the row above it so that it does not count itself.
    const int t = fg->Rows() - 1;
    for (const QString &item : items) {
        const int c = vb::ValInt(item);
        // Items that read as 0 or less, or past the last column, are skipped, so the serial column
        // 0 can never be totalled.
        if (c <= 0 || c >= fg->Cols())
            continue;
        fg->setTextMatrix(t, c, columnSum(fg, c, t - 1).toPlainText());
    }
    if (fontSize > 0 && fg->Cols() > 1) {
        // The totals row gets the "Small Fonts" face only when a positive font size is given.
        fg->setCell(QeFlexGrid::flexcpFontName, t, 1, t, fg->Cols() - 1, QStringLiteral("Small Fonts"));
        fg->setCell(QeFlexGrid::flexcpFontSize, t, 1, t, fg->Cols() - 1, double(fontSize));
    }
    paintTotalsRow(fg, t);
    if (autoSize)
        fg->AutoSize(0, fg->Cols() - 1);
}

void AddTotalsRowForRange(QeFlexGrid *fg, int col1, int col2, bool autoSize)
{
    // A col2 of 0 totals col1 alone; columns outside the grid are skipped in the loop.
    if (col2 == 0)
        col2 = col1;
    // With no data row, no totals row is added.
    if (fg->Rows() < 2)
        return;
    fg->AddItem(QString());
    const int t = fg->Rows() - 1;
    for (int c = col1; c <= col2; ++c) {
        if (c < 0 || c >= fg->Cols())
            continue;
        fg->setTextMatrix(t, c, columnSum(fg, c, t - 1).toPlainText());
    }
    paintTotalsRow(fg, t);
    if (autoSize)
        fg->AutoSize(col1, col2, false, 20);
}

void SetColKeysFromHeader(QeFlexGrid *fg)
{
    if (fg->Cols() < 1 || fg->Rows() < 1)
        return;
    // Each column key becomes its header text, so later look-ups by key match what the header
    // shows.
    for (int c = 0; c < fg->Cols(); ++c)
        fg->setColKey(c, fg->TextMatrix(0, c));
}

void NameRowsBy(QeFlexGrid *fg, const QStringList &names)
{
    // A column is marked as naming the row when its key or its header text equals any of the
    // names, ignoring case; every other column has the mark cleared.
    for (int c = 0; c < fg->Cols(); ++c) {
        bool named = false;
        for (const QString &name : names)
            named = named || name.compare(fg->ColKey(c), Qt::CaseInsensitive) == 0
                    || (fg->Rows() > 0 && name.compare(fg->TextMatrix(0, c), Qt::CaseInsensitive) == 0);
        fg->setColNamesRow(c, named);
    }
}

void NameRowsAt(QeFlexGrid *fg, std::initializer_list<int> cols)
{
    // Same marking as NameRowsBy, chosen by column index; indexes outside the grid are simply
    // never matched.
    for (int c = 0; c < fg->Cols(); ++c)
        fg->setColNamesRow(c, std::find(cols.begin(), cols.end(), c) != cols.end());
}

bool CopyVisibleCells(QeFlexGrid *source, QeFlexGrid *target)
{
    // Returns false, leaving the target untouched, when either grid is missing or the source lacks
    // a data row or a second column.
    if (!source || !target)
        return false;
    if (source->Rows() < 2 || source->Cols() < 2)
        return false;
    QeRedrawOff redrawOff(target, QeFlexGrid::flexRDBuffered);
    // The target is emptied completely, fixed rows and columns included, before the copy is sized.
    target->setFixedCols(0);
    target->setFixedRows(0);
    target->setCols(0);
    target->setRows(0);
    target->Clear();
    std::vector<int> rows, cols;
    // Hidden rows and subtotal rows are left out; the header row comes across unless it is hidden.
    for (int r = 0; r < source->Rows(); ++r)
        if (!source->RowHidden(r) && !source->IsSubtotal(r))
            rows.push_back(r);
    // A fixed column that names a row (a line's serial) is part of each row's name: it comes too.
    for (int c = 0; c < source->Cols(); ++c)
        if (!source->ColHidden(c) && (c >= source->FixedCols() || source->ColNamesRow(c)))
            cols.push_back(c);
    target->setCols(int(cols.size()));
    target->setRows(int(rows.size()));
    // The target gets text only; formats, colours and row data are not copied.
    for (int i = 0; i < int(rows.size()); ++i)
        for (int j = 0; j < int(cols.size()); ++j)
            target->setTextMatrix(i, j, source->TextMatrix(rows[size_t(i)], cols[size_t(j)]));
    for (int j = 0; j < int(cols.size()); ++j)
        target->setColNamesRow(j, source->ColNamesRow(cols[size_t(j)]));
    redrawOff.End();
    QCoreApplication::processEvents();
    // Fixed rows are set last, after redraw resumes, and capped at the target's row count.
    target->setFixedRows(std::min(source->FixedRows(), target->Rows()));
    return true;
}

// ---- fill, filter, export and print -------------------------------------------------------------

QString CellText(const QVariant &v)
{
    // Null values show as empty; strings and integers are written as they are, Currency as its
    // plain text, and anything else goes through vb::CStr.
    if (QeRecordset::isNullValue(v))
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::QString: return v.toString();
    case QMetaType::LongLong: return QString::number(v.toLongLong());
    case QMetaType::Int: return QString::number(v.toInt());
    default: break;
    }
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().toPlainText();
    return vb::CStr(v);
}

void FillGridFromQuery(QeFlexGrid *fg, const QString &sql, bool hideFirstField, int selectionStyle,
                       int autoSearch, int colSort, bool tallHeader, const QString &negativeTestField,
                       bool timeFlag)
{
    if (!fg || !cSQL)
        return;
    // If no open recordset comes back, the function returns before touching the grid.
    QeRecordsetPtr rs = cSQL->GetRecordset(sql, true, 3, 3, 3, false);
    if (!rs || !rs->IsOpen()) {
        // The data layer has told the developer why; the grid keeps what it showed.
        return;
    }
    const int n = rs->FieldCount();
    QeRedrawOff redrawOff(fg, QeFlexGrid::flexRDBuffered);
    fg->setRows(1);
    fg->setCols(1);
    fg->Clear();
    // Column 0 is the serial column; query field i goes to column i+1, named by the field name in
    // both header and key.
    fg->setCols(n + 1);
    fg->setAutoSearch(autoSearch);
    fg->setSelectionMode(selectionStyle);
    fg->setExplorerBar(colSort);
    fg->setGridLines(QeFlexGrid::flexGridFlat);
    fg->setGridLinesFixed(QeFlexGrid::flexGridFlat);
    fg->setAllowUserResizing(QeFlexGrid::flexResizeBoth);
    if (tallHeader) {
        fg->setRowHeight(0, 600);
        fg->setWordWrap(true);
    }
    fg->setTextMatrix(0, 0, QStringLiteral("SN"));
    fg->setColDataType(0, QeFlexGrid::flexDTLong);   // the serial numbers are figures
    const QHash<QString, QString> patterns = QeSheetCells::FormatPatternsOfQuery(sql);
    for (int i = 0; i < n; ++i) {
        const int c = i + 1;
        const QString name = rs->FieldName(i);
        fg->setTextMatrix(0, c, name);
        fg->setColKey(c, name);
        // The column's kind is noted from the field type and any format pattern the query gives
        // that field, looked up by the field's name in lower case.
        QeSheetCells::NoteColumn(fg, c, QeSheetCells::KindOfField(rs->FieldType(i), patterns.value(name.toLower())));
        switch (rs->FieldType(i)) {
        case adDate:
            fg->setColFormat(c, QStringLiteral("dd/MMM/yyyy"));
            fg->setColAlignment(c, QeFlexGrid::flexAlignRightTop);
            break;
        case adDBTimeStamp:
            fg->setColFormat(c, timeFlag ? QStringLiteral("dd/MMM/yyyy HH:mm.") : QStringLiteral("dd/MMM/yyyy. "));
            fg->setColAlignment(c, QeFlexGrid::flexAlignRightTop);
            break;
        case adCurrency:
            fg->setColFormat(c, QStringLiteral("##,##,###.00"));
            fg->setColDataType(c, QeFlexGrid::flexDTCurrency);
            fg->setColAlignment(c, QeFlexGrid::flexAlignRightTop);
            break;
        case adBoolean:
            fg->setColDataType(c, QeFlexGrid::flexDTBoolean);
            fg->setColAlignment(c, QeFlexGrid::flexAlignCenterTop);
            break;
        case adInteger:
        case adBigInt:
        case adDouble:
            // Figures, shown whole (see QeFlexGrid::ColHoldsFigures), to the left as any other.
            fg->setColDataType(c, rs->FieldType(i) == adDouble ? QeFlexGrid::flexDTDouble : QeFlexGrid::flexDTLong);
            fg->setColAlignment(c, QeFlexGrid::flexAlignLeftTop);
            break;
        default:
            fg->setColAlignment(c, QeFlexGrid::flexAlignLeftTop);
            break;
        }
    }
    // A named field that is not found gives its own index result from FieldIndex; an empty name
    // turns the red marking off.
    const int negField = negativeTestField.isEmpty() ? -1 : rs->FieldIndex(negativeTestField);
    // An empty set, at once at EOF and BOF, gets 0 rows without asking RecordCount.
    const int total = rs->IsEOF() && rs->IsBOF() ? 0 : rs->RecordCount();
    fg->setRows(1 + std::max(0, total));
    int r = 0;
    if (total > 0) {
        rs->MoveFirst();
        while (!rs->IsEOF() && r < total) {
            ++r;
            fg->setTextMatrix(r, 0, QString::number(r));
            for (int i = 0; i < n; ++i)
                fg->setTextMatrix(r, i + 1, CellText(rs->Value(i)));
            // A record whose named field reads below zero is painted red from column 1 to the last
            // column.
            if (negField >= 0 && vb::Val(CellText(rs->Value(negField))) < 0 && fg->Cols() > 1)
                fg->setCell(QeFlexGrid::flexcpForeColor, r, 1, r, fg->Cols() - 1, Red);
            // Row data is cleared to empty text for each filled row.
            fg->setRowData(r, QString());
            rs->MoveNext();
        }
    }
    // Rows are trimmed to those actually read, e.g. a RecordCount of 10 with only 8 read leaves 9
    // rows including the header.
    if (fg->Rows() != r + 1)
        fg->setRows(r + 1);
    // Hides column 1, the query's first field.
    if (hideFirstField && fg->Cols() > 1)
        fg->setColHidden(1, true);
    // The cursor is placed on the first data row and the second field column when they exist.
    if (fg->Rows() > 1)
        fg->setRow(1);
    if (fg->Cols() > 2)
        fg->setCol(2);
    fg->AutoSize(0, fg->Cols() - 1);
    fg->setCell(QeFlexGrid::flexcpAlignment, 0, 0, 0, fg->Cols() - 1, int(QeFlexGrid::flexAlignCenterCenter));
    redrawOff.End();
    rs->Close();
}

void FilterGridRows(QeFlexGrid *fg, bool renumber)
{
    if (!fg || fg->Cols() <= 1)
        return;
    // The filter works on the current column; column 0, or no current column, becomes column 1.
    int col = fg->Col();
    if (col <= 0)
        col = 1;
    // The current cell's text is offered as the default answer.
    const QString current = (fg->Row() >= 0 && fg->Col() >= 0) ? fg->TextMatrix(fg->Row(), fg->Col()) : QString();
    const QString answer = vb::InputBox(QStringLiteral("Filter ") + fg->TextMatrix(0, col) + QStringLiteral("  Entry. "),
                                        QStringLiteral("QE"), current)
                               .toLower()
                               .trimmed();
    const int rows = fg->Rows();
    const QeRedrawOff redrawOff(fg);
    // Every row is shown again first, so a new filter replaces the previous one instead of
    // narrowing it, and an empty answer shows all rows.
    for (int r = 1; r < rows; ++r)
        fg->setRowHidden(r, false);
    int n = 0;
    for (int r = 1; r < rows; ++r) {
        // Matching ignores case and looks for the answer anywhere in the cell; "ab" keeps a row
        // reading "Slab".
        if (!answer.isEmpty() && !fg->TextMatrix(r, col).toLower().contains(answer)) {
            fg->setRowHidden(r, true);
            continue;
        }
        // With renumber, visible rows get 1, 2, 3 in column 0 while hidden rows keep their old
        // numbers.
        if (renumber)
            fg->setTextMatrix(r, 0, QString::number(++n));
    }
}

// Writes the grid to an .xlsx workbook and returns the path written, or an empty string when there
// is no grid, the user cancels or stops, or writing fails (which is reported).
QString ExportGridToCSV(QeFlexGrid *fg, const QString &fileName, bool fixedCells)
{
    if (!fg)
        return QString();
    QString name = fileName;
    // Path separators and colons are replaced, so "A/B:C" becomes "A-B C"; a given name therefore
    // never carries a folder.
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    name.replace(QLatin1Char('\\'), QLatin1Char('-'));
    name.replace(QLatin1Char(':'), QLatin1Char(' '));

    // The workbook is written in the current format, so it always gets its extension: ".xls"
    // becomes ".xlsx", and a name with neither gets ".xlsx" added.
    auto workbookPath = [](const QString &chosen) {
        const QString lower = chosen.toLower();
        if (lower.endsWith(QLatin1String(".xlsx"))) { return chosen; }
        // For example, "Ledger.XLS" becomes "Ledger.xlsx".
        if (lower.endsWith(QLatin1String(".xls"))) { return chosen.left(chosen.size() - 4) + QStringLiteral(".xlsx"); }
        return chosen + QStringLiteral(".xlsx");
    };

    QString path;
    const QString lower = name.toLower();
    // A name that already ends in .xls or .xlsx is used directly with no dialog; any other name is
    // only the dialog's starting suggestion.
    if (lower.endsWith(QLatin1String(".xlsx")) || lower.endsWith(QLatin1String(".xls"))) {
        path = workbookPath(name);
    } else {
        QeCDlg dlg;
        QString chosen = name, title, filter;
        int filterIndex = 1;
        long flags = 0;
        try {
            if (dlg.VBGetSaveFileName(19, chosen, title, true, filter, filterIndex, QString(), QString(),
                                      QString(), nullptr, flags)) {
                path = chosen;
            }
        } catch (const std::exception &) {
            path.clear();
        }
        // Both a cancelled dialog and one that throws end here with nothing written.
        if (path.isEmpty())
            return QString();
        path = workbookPath(path);
    }
    if (path.isEmpty())
        return QString();

    // A long grid shows how far its export is, with a Cancel: stopped, nothing is written (an
    // earlier file stays as it was) and, as the user chose it, nothing is said.
    QString failure;
    bool stopped = false;
    {
        // The note shows only if the work runs longer than QeWaitNote::LongWorkMs, and its
        // progress is fed by the writer.
        QeWaitNote note(fg, QStringLiteral("Writing the workbook..."), QeWaitNote::LongWorkMs);
        failure = QeSheetCells::WriteWorkbook(fg, path, fixedCells, note.Progress());
        stopped = note.Cancelled();
    }
    if (stopped)
        return QString();
    // The writer reports a failure as non-empty text, which is shown to the user with the path.
    if (!failure.isEmpty()) {
        vb::MsgBox(QStringLiteral("Could not export the list to ") + path + QStringLiteral(": ") + failure,
                   vb::vbExclamation);
        return QString();
    }
    return path;
}

void PrintGrid(QeFlexGrid *fg, const QString &heading, int unused, int orientation, bool plainLooks,
               int companyId, int mailAccountId)
{
    // The third argument is ignored.
    Q_UNUSED(unused);
    if (!fg)
        return;
    // Kept is value-initialised and is used only when plainLooks is set; every look it holds is
    // taken before the plain looks are applied.
    PrintLooks kept{};
    if (plainLooks) {
        kept = PrintLooks::of(fg);
        PrintLooks::plain().applyTo(fg);
    }
    // The print window is modal: the grid wears the print looks until it closes.
    QeOpeners::Get("PrintGrid").gridPrintWindow(fg, heading, orientation, mailAccountId, companyId);
    // Restores exactly the looks read before printing, including any the print window itself
    // changed.
    if (plainLooks)
        kept.applyTo(fg);
}

} // namespace basQeFlexGrid
