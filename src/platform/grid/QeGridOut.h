#pragma once
// The widths a grid's columns take when the grid leaves its window: on paper (the print engine's
// grid road) and in a workbook (the spreadsheet export). They follow what the columns hold, never
// the size of the window the grid happens to be shown in: a column of words that gives its room
// to wide figures in a narrow window goes out as wide as its texts, as it does from a wide one.
// How much of that a page or a sheet can give is left to each road (the print engine shares a
// page's width out among the widest columns; a sheet has a largest column width of its own).

#include <functional>
#include <vector>

class QFont;
class QeFlexGrid;

namespace QeGridOut {

// Whether a column goes out at all: it is not hidden and has a width of its own above 0 (a
// column set to width 0 is one the window never shows), whatever room it gives on screen.
bool ColumnGoesOut(const QeFlexGrid &grid, int col);

// The width in twips each column of `cols` takes out of the window, for the rows `rows` that go
// out with it (the header rows among them, and rows out of sight that go out as hidden rows): as
// wide as the widest of its header, its figures and its words in those rows, with the margins a
// cell keeps around its text. The width the column was given and the room it gives on screen
// play no part.
// - every text counts as its widest line, in the font its cell shows it in (and the room of a
//   check box): each is weighed, and only those that could be the widest are laid out
//   (QeWidestText);
// - but the figures of a column of figures (QeFlexGrid::ColHoldsFigures) in its shown rows are as
//   wide as the grid's tally of them says (QeFlexGrid::ColFigureWidth), never measured again;
//   its words (a caption in a data row, "Overflow") and the figures of rows out of sight, which
//   the tally leaves out, are measured as any text.
std::vector<int> ColumnWidths(const QeFlexGrid &grid, const std::vector<int> &rows, const std::vector<int> &cols);

// The font a workbook's readers draw its cells in: the sheet's default, Calibri 11 (Carlito, which
// has Calibri's widths, where Calibri is not installed).
QFont SheetFont();

// The width in pixels at 96 dpi of each column's widest text among `rows`, as a workbook's reader
// draws it: every text as the cell shows it, in SheetFont, bold where `bold` says the sheet writes
// the cell bold, whatever font the window shows the grid in. Figures are measured as any text (a
// sheet's font is not the grid's, so the grid's tally of them says nothing here). The room a
// sheet's cell keeps around its text is the sheet's own and is not counted.
std::vector<int> SheetTextWidths(const QeFlexGrid &grid, const std::vector<int> &rows, const std::vector<int> &cols,
                                 const std::function<bool(int row, int col)> &bold);

} // namespace QeGridOut
