#pragma once
// The small set of operations every printed document builds its pages with: a spacer band, the
// start of a table, one styled paragraph, one styled table cell, the company's header and footer
// pictures on a page, and the company letter block. They write at the print control's current
// position and never start or end a document or a page. Lengths in twips, alignment codes 0..8
// and colours as QePrintEngine describes them.

#include <QString>

class QePrintEngine;

namespace basVP {

// An empty, borderless band of the given height (0 or less: one row of the default height).
void AddSpacer(QePrintEngine *vp, int height);
// Begins a table of rows x cols; the caller sets border, widths and cells and ends it.
void StartTable(QePrintEngine *vp, int rows, int cols);
// One paragraph in the given style; the control's font (name, size, bold, italic, underline)
// is put back afterwards, its text alignment and colour stay as set here.
void PrintStyledText(QePrintEngine *vp, const QString &text, int align, const QString &fontName,
                     int fontSize, quint32 textColor, bool bold, bool italic, bool underline);
// Text and style of one cell (1-based) of the table being built. An empty font name or a size of
// 5 or less keeps the table's own; a back colour below 0 leaves the cell unfilled.
void SetTableCell(QePrintEngine *vp, int row, int col, const QString &text, int align,
                  const QString &fontName, int fontSize, quint32 textColor, bool bold, bool italic,
                  bool underline, qint64 backColor);
// The company's header picture above the top margin and footer picture below the bottom margin
// of the current page (the width argument is not used: the boxes take the page's width).
void Print_HeaderImage(QePrintEngine *vp, int width, int companyId);
// The company letter block of the loaded company, or a blank band 2000 twips high in its place.
void PrintCompanyHeader(QePrintEngine *vp, const QString &text1, int blockWidth, const QString &text2,
                        int companyId, bool hideText);

} // namespace basVP
