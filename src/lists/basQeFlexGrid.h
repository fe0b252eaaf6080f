#pragma once
// Helpers that list, entry and report windows call on their grids: serial numbers, adding
// rows, moving on after an edit, the looks of cell ranges and of the header row, totals rows,
// the chosen row's id, resetting and copying grids, filling a grid from a SQL text, filtering
// its rows, saving it as a spreadsheet workbook and printing it.
//
// Every helper takes the grid first, works through the grid's own members and keeps nothing
// between calls. Rows and columns count from 0; row 0 is the header row, column 0 the serial
// number ("SN") in list and report grids, column 1 the record's id in list grids.

#include <QList>
#include <QString>
#include <QVariant>

#include <initializer_list>

class QeFlexGrid;

namespace basQeFlexGrid {

// ---- rows, cells and totals ----

// Writes the serial numbers into column 0: with allRows every row gets its own index; without
// it only the rows that are not hidden are counted 1, 2, 3... Column 0 becomes 500 twips
// wide. Nothing happens unless the grid has more than one row and at least two columns.
void RenumberSerialColumn(QeFlexGrid *fg, bool allRows);

// Tests the grid's shape: 1 fixed columns > 0; 2 fixed rows > 0; 4 columns > 1; 8 rows > 1;
// 9 rows > 1 and fixed columns >= 1; any other kind rows > 1 and columns >= 2.
bool GridHasData(QeFlexGrid *fg, int kind);

// Moves the cursor on from the cell just edited: to the next column, or from the last column
// to the first non-fixed column of the next row (the last row keeps its row).
void MoveToNextCell(QeFlexGrid *fg, int row, int col);

// Adds one row (appended when position < 0, else inserted before that row). Numbered: column 0
// gets the row count before the addition. The row's data becomes rowData as text. Select:
// the new row becomes current (and column 1 when there is a non-fixed column). Returns the
// new row's index.
int AddGridRow(QeFlexGrid *fg, bool numbered = false, bool select = false,
               const QVariant &rowData = QVariant(-1), int position = -1);

// Sets text and looks over the range row1..row2 by col1..col2 (row2/col2 -1: the first
// row/column). Colours -1, an empty font name, a size of 5 or less, an invalid cell data and an
// empty format leave that look alone; bold and the alignment are always written; border draws
// a black frame around and inside the range.
void SetCellFormat(QeFlexGrid *fg, int row1, int col1, const QString &text, int row2 = -1,
                   int col2 = -1, qint64 backColor = -1, qint64 foreColor = -1,
                   const QString &fontName = QString(), double fontSize = 0, bool bold = false,
                   const QVariant &cellData = QVariant(), int alignment = 1,
                   const QString &displayFormat = QString(), bool border = false,
                   bool underline = false);

// The number in `col` of the current row rounded to a whole number; -100 when no data row is
// current (after "Please Select Row In List." when showMessage is set) or the column does not
// exist.
int GetSelectedRowValue(QeFlexGrid *fg, int col = 1, bool showMessage = true);

// Fits the row heights to the texts of col1..col2 (-1: first/last column), word wrap on.
void AutoSizeRowHeights(QeFlexGrid *fg, int col1 = -1, int col2 = -1);

// Centre-top alignment on every cell of the row.
void AlignGridRow(QeFlexGrid *fg, int row);

// Centre-top alignment on the header row, then its font name (when not empty) and size (> 0).
void FormatHeaderRow(QeFlexGrid *fg, const QString &fontName = QString(), int fontSize = 0);

// Writes the value into the column of every visible data row.
void SetColumnValue(QeFlexGrid *fg, int col, int value);

// Empties the grid down to one row and one column; sets the font when given.
void ResetGrid(QeFlexGrid *fg, const QString &fontName = QString(), int fontSize = 0);

// One grand-total row (the grid's own sum rows, below the data) summing each listed column:
// light grey, black bold, "#.00" with decimals else "#"; "Total" in captionCol when >= 0; all
// columns autosized. subtotalSetting is accepted for the callers' sake and changes nothing.
void AddSubtotals(QeFlexGrid *fg, const QList<int> &cols, int captionCol = -1,
                  int subtotalSetting = 1, bool decimals = false);

// Appends a red row with white bold text holding the sums of the columns named in `cols`
// ("3|5|7"); column 0 and numbers outside the grid are skipped.
void AddTotalsRow(QeFlexGrid *fg, const QString &cols, bool autoSize = false, int fontSize = 0);

// The same for the columns col1..col2 (col2 0: col1 alone).
void AddTotalsRowForRange(QeFlexGrid *fg, int col1, int col2 = 0, bool autoSize = false);

// Every column's key becomes its header text.
void SetColKeysFromHeader(QeFlexGrid *fg);

// Marks the columns whose key, or caption in the first row, is one of `names` (ignoring case) as
// the ones that name a row (QeFlexGrid::setColNamesRow), and no other: where a print continues
// the columns on further pages, they lead every band, as a spreadsheet repeats its chosen
// columns at the left of every page. A window calls it once its grid is filled.
void NameRowsBy(QeFlexGrid *fg, const QStringList &names);
// The same by the columns' places: those in `cols` name a row, and no other.
void NameRowsAt(QeFlexGrid *fg, std::initializer_list<int> cols);

// Copies the visible rows (sum rows left out, the header kept) and the visible non-fixed
// columns of source into target as plain texts, with the marks of the columns that name a row;
// a visible fixed column that names a row (a line's serial) comes too, in its place.
// False when the source has fewer than two rows or columns.
bool CopyVisibleCells(QeFlexGrid *source, QeFlexGrid *target);

// ---- fill, filter, export and print ----

// The text a record-set value shows in a grid cell: null gives "", numbers their plain
// decimal text, dates the program's short date (with the time when there is one).
QString CellText(const QVariant &value);

// Fills the grid from a SQL text: "SN" column, one column per field headed and keyed by its
// name, formats by field type, rows red where the negative-test field is below 0. Each column's
// kind is noted for the spreadsheet export.
void FillGridFromQuery(QeFlexGrid *fg, const QString &sql, bool hideFirstField = false,
                       int selectionStyle = 0, int autoSearch = 1, int colSort = 5,
                       bool tallHeader = false, const QString &negativeTestField = QString(),
                       bool timeFlag = false);

// Asks for a text and hides the rows whose cell in the current column (column 1 when the
// current column is 0) does not contain it, ignoring case; an empty answer shows every row.
void FilterGridRows(QeFlexGrid *fg, bool renumber = true);

// Saves the grid as an .xlsx workbook (with the header row and serial column when fixedCells
// is set), each cell as the grid shows it (QeSheetCells). Asks for the file unless the name
// already ends in ".xlsx" or ".xls". A name, given or chosen, that ends in ".xls" is written as
// ".xlsx", one with neither gets ".xlsx" added.
// Returns the file written, or an empty text when the dialog was cancelled or the file could
// not be written (the user is told).
QString ExportGridToCSV(QeFlexGrid *fg, const QString &fileName = QString(), bool fixedCells = true);

// Shows the grid in the grid print window with the heading, opened through the openers' table
// (QeOpeners); with plainLooks the grid wears white, borderless print looks while the window is
// open and gets its own looks back after.
void PrintGrid(QeFlexGrid *fg, const QString &heading, int unused = 330, int orientation = 0,
               bool plainLooks = true, int companyId = 0, int mailAccountId = 0);

} // namespace basQeFlexGrid
