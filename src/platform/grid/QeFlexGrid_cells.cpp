// QeFlexGrid's data: the grid's shape, cells and their formats, and the columns' settings. Rows
// are in QeFlexGrid_rows.cpp, the cursor in QeFlexGrid_cursor.cpp, what is fitted to the texts
// and figures in QeFlexGrid_fit.cpp; the view that shows them is in QeFlexGrid.cpp.

#include "platform/grid/QeFlexGrid.h"
#include "platform/grid/QeFlexGrid_p.h"

#include "platform/VB.h"

#include <QFontMetrics>

#include <algorithm>
#include <charconv>
#include <cmath>

using qeflex::CellFormat;
using qeflex::ColInfo;
using qeflex::ComboEntry;
using qeflex::RowInfo;
using qeflex::internal::CellNumber;
using qeflex::internal::parseCellNumber;

// ---- a cell's text read as a number --------------------------------------------------------

namespace qeflex::internal {

// Reads a cell's text as a number. Spaces and tabs around it are ignored, and one leading sign is
// taken. Commas after the first digit are taken as grouping, along with one decimal point and an
// exponent. Any other byte rejects the text, and out is returned as it was made. Example:
// "-1,234.5" gives value -1234.5 and, being exact, raw -12345000.
CellNumber parseCellNumber(std::string_view s)
{
    CellNumber out;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    // Texts over 60 bytes are rejected; buf gets at most one byte per input byte, so this keeps
    // every write within its 64.
    if (s.empty() || s.size() > 60)
        return out;
    char buf[64];
    std::size_t n = 0;
    bool neg = false;
    std::size_t i = 0;
    // The sign is kept aside and never put in buf, so from_chars sees no sign; it is applied to
    // value and raw at the end.
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        i = 1;
    }
    // digits counts every digit, those of an exponent too; decimals stays -1 until a point is
    // seen, then counts the digits after it up to any exponent.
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
            // Commas are skipped wherever they fall after the first digit and before a point or
            // exponent, with no check of the groups: "1,2,3" reads as 123, while a leading comma
            // rejects.
            continue; // digit grouping
        } else if (ch == '.' && decimals < 0 && !exponent) {
            buf[n++] = ch;
            decimals = 0;
        } else if ((ch == 'e' || ch == 'E') && !exponent && digits > 0) {
            // An exponent needs a digit before it, is written as 'e' whatever its case, and may
            // carry a sign of its own.
            buf[n++] = 'e';
            exponent = true;
            if (i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-'))
                buf[n++] = s[++i];
            // An exponent with nothing after it, as in "5e" or "5e-", rejects the text.
            if (i + 1 >= s.size())
                return out;
        } else {
            return out;
        }
    }
    // A sign or point alone, such as "+" or ".", holds no digit and is no number.
    if (digits == 0)
        return out;
    double v = 0;
    // Any parse error, out of range included, or a byte left unconsumed rejects the text.
    const auto res = std::from_chars(buf, buf + n, v);
    if (res.ec != std::errc() || res.ptr != buf + n)
        return out;
    out.ok = true;
    out.value = neg ? -v : v;
    // The exact form is given only where no digit can be lost: no exponent, at most four decimals
    // (a text without a point has decimals -1), and a magnitude under 9e13, so whole * 10000 stays
    // well inside int64.
    if (!exponent && decimals <= 4 && std::fabs(v) < 9e13) {
        int64_t whole = 0, frac = 0;
        int fracDigits = 0;
        bool inFrac = false;
        // whole and frac are rebuilt from the digits in buf rather than from the double, so "0.1"
        // gives exactly 1000 instead of a rounded binary value.
        for (std::size_t k = 0; k < n; ++k) {
            if (buf[k] == '.') { inFrac = true; continue; }
            if (inFrac) { frac = frac * 10 + (buf[k] - '0'); ++fracDigits; }
            else whole = whole * 10 + (buf[k] - '0');
        }
        // The fraction is padded to four digits: "2.5" has frac 5, padded to 5000, so raw is
        // 25000.
        while (fracDigits < 4) { frac *= 10; ++fracDigits; }
        out.raw = whole * 10000 + frac;
        if (neg)
            out.raw = -out.raw;
        out.exact = true;
    }
    return out;
}

} // namespace qeflex::internal

// ---- shape -----------------------------------------------------------------------------------

void QeFlexGrid::setRows(int rows)
{
    // A negative count becomes zero; an unchanged count returns before anything is touched.
    rows = std::max(0, rows);
    if (rows == Rows())
        return;
    // An edit in a row that is about to go is finished first.
    if (m_editing && m_editRow >= rows)
        FinishEditing(false);
    // The figures of the rows that go go with them.
    if (rows <= m_fixedRows)
        forgetFigures(0, Cols() - 1);
    else
        countFigures(rows, 0, Rows() - 1, Cols() - 1, -1);
    // The figures of the rows that go are taken out of the tallies while those cells still exist;
    // only then is the store resized.
    m_store.setRows(rows);
    // There can't be more fixed rows than rows.
    if (m_fixedRows > rows)
        m_fixedRows = rows;
    // A row past the new end moves to the last row when that is a data row, else to -1. Example: 5
    // rows cut to 3 with 1 fixed moves row 4 to 2; cut to 1 with 1 fixed gives -1.
    auto clampRow = [rows, this](int r) {
        if (r < rows)
            return r;
        return rows - 1 >= m_fixedRows ? rows - 1 : -1;
    };
    m_row = clampRow(m_row);
    // The selection's end follows the cursor row and is -1 when there is no cursor row.
    m_rowSel = m_row < 0 ? -1 : clampRow(m_rowSel);
    touch(DirtyStructure);
}

void QeFlexGrid::setCols(int cols)
{
    // A negative count becomes zero; an unchanged count returns at once.
    cols = std::max(0, cols);
    if (cols == Cols())
        return;
    if (m_editing && m_editCol >= cols)
        FinishEditing(false);
    // Columns made anew: rows fitted to the old ones are not kept so.
    m_rowFit.reset();
    m_store.setCols(cols);
    // The merge flags stay one per column, since MergeCol and setColPosition index them by column;
    // new columns start unmerged.
    m_mergeColFlags.resize(std::size_t(cols), false);
    if (m_fixedCols > cols)
        m_fixedCols = cols;
    // The same clamp as for rows: a column past the end moves to the last column if that is not
    // fixed, else to -1.
    auto clampCol = [cols, this](int c) {
        if (c < cols)
            return c;
        return cols - 1 >= m_fixedCols ? cols - 1 : -1;
    };
    m_col = clampCol(m_col);
    m_colSel = m_col < 0 ? -1 : clampCol(m_colSel);
    // A sort column that went is forgotten.
    if (m_sortCol >= cols)
        m_sortCol = -1;
    touch(DirtyStructure);
}

void QeFlexGrid::setFixedRows(int rows)
{
    rows = std::max(0, rows);
    // Asking for more fixed rows than there are rows first grows the grid to that many, all of
    // them then fixed.
    if (rows > Rows())
        setRows(rows);
    if (rows != m_fixedRows) {
        // Rows became data rows or stopped being ones: the figures are counted again, and the
        // rows are measured as what they are now.
        for (int c = 0; c < Cols(); ++c)
            m_store.col(c).tally.broken = true;
        figuresStale();
        rowsDrawAnew();
    }
    // The count changes only after the tallies are marked and the rows flagged.
    m_fixedRows = rows;
    // A cursor now inside the fixed rows moves, with its selection end, to the first data row, or
    // to -1 when every row is fixed.
    if (m_row >= 0 && m_row < m_fixedRows)
        m_row = m_rowSel = Rows() > m_fixedRows ? m_fixedRows : -1;
    touch(DirtyStructure);
}

void QeFlexGrid::setFixedCols(int cols)
{
    cols = std::max(0, cols);
    // Asking for more fixed columns than there are columns first grows the grid to that many.
    if (cols > Cols())
        setCols(cols);
    // Only the columns between the old and new counts change kind: going from 1 to 3 fixed passes
    // columns 1 and 2.
    if (cols != m_fixedCols)
        fixedColsDrawAnew(std::min(cols, m_fixedCols), std::max(cols, m_fixedCols));
    m_fixedCols = cols;
    // A cursor now inside the fixed columns moves, with its selection end, to the first body
    // column, or to -1 when there is none.
    if (m_col >= 0 && m_col < m_fixedCols)
        m_col = m_colSel = Cols() > m_fixedCols ? m_fixedCols : -1;
    touch(DirtyStructure);
}

// col2 is one past the last column checked, and is clamped to the grid.
void QeFlexGrid::fixedColsDrawAnew(int col1, int col2)
{
    // A body cell shows its text through its column's format or list, or as a check box; a cell
    // of a fixed column shows the text as kept. The rows that draw such cells of the columns
    // made fixed, or made body columns again, are measured as they draw now.
    col2 = std::min(col2, Cols());
    for (int c = col1; c < col2; ++c) {
        const ColInfo &ci = m_store.col(c);
        // One such column is enough to redraw every row, so the walk stops at the first.
        if (!ci.format.isEmpty() || ci.comboHasIds || ci.dataType == flexDTBoolean) {
            rowsDrawAnew();
            return;
        }
    }
    // Otherwise only a cell with a format of its own shows otherwise.
    for (int r = m_fixedRows; r < Rows(); ++r) {
        // Rows with no cell formatting at all are skipped without a lookup per column.
        if (!m_store.row(r).formats)
            continue;
        for (int c = col1; c < col2; ++c) {
            const CellFormat *f = m_store.format(r, c);
            if (f && (f->has & CellFormat::HasFormat)) {
                rowDrawsAnew(r);
                // One such cell is enough for its row.
                break;
            }
        }
    }
}

// Parses "columns;rows". Items are parted by '|', and a column item may begin with '<', '^' or '>'
// for its alignment. Example: "<Name|>Sum;a|b" makes 2 columns with headers Name (left) and Sum
// (right), and puts a and b into column 0 of rows 1 and 2.
void QeFlexGrid::setFormatString(const QString &format)
{
    m_formatString = format;
    QString colPart = format, rowPart;
    // Only the first ';' splits; any later one stays in the row part, inside a row's text.
    const int semi = int(format.indexOf(QLatin1Char(';')));
    if (semi >= 0) {
        colPart = format.left(semi);
        rowPart = format.mid(semi + 1);
    }
    const QStringList items = colPart.split(QLatin1Char('|'));
    // The column count is the number of items; an empty column part still splits into one empty
    // item, so one column.
    setCols(int(items.size()));
    // The headers need row 0 to exist.
    if (Rows() < 1)
        setRows(1);
    const QFontMetrics fm(font());
    for (int c = 0; c < int(items.size()); ++c) {
        QString t = items[c];
        int align = -1;
        // Only the first character is read as an alignment mark; without one the column keeps the
        // alignment it had.
        if (t.startsWith(QLatin1Char('<'))) { align = flexAlignLeftCenter; t.remove(0, 1); }
        else if (t.startsWith(QLatin1Char('^'))) { align = flexAlignCenterCenter; t.remove(0, 1); }
        else if (t.startsWith(QLatin1Char('>'))) { align = flexAlignRightCenter; t.remove(0, 1); }
        if (align >= 0)
            m_store.col(c).alignment = align;
        m_store.cell(0, c).set(t);
        rowDrawsAnew(0);
        // Each column is made as wide as its header text plus 10 pixels, in twips, and that width
        // counts as set by code rather than dragged.
        m_store.col(c).widthTwips = vb::PixelsToTwips(fm.horizontalAdvance(t) + 10);
        m_store.col(c).userWidth = false;
        m_store.col(c).userNarrowed = false;
    }
    if (!rowPart.isEmpty() && Cols() > 0) {
        const QStringList rowsText = rowPart.split(QLatin1Char('|'));
        // Rows grow to hold every row item below the header; they are never shrunk here.
        if (Rows() < int(rowsText.size()) + 1)
            setRows(int(rowsText.size()) + 1);
        // Row items fill column 0 only.
        for (int i = 0; i < int(rowsText.size()); ++i)
            putText(i + 1, 0, rowsText[i]);
    }
    touch(DirtyGeometry | DirtyPaint);
}

// ---- cells -----------------------------------------------------------------------------------

QString QeFlexGrid::TextMatrix(int row, int col) const
{
    // Outside the grid this reads as an empty string.
    if (!validCell(row, col))
        return QString();
    return m_store.cell(row, col).text();
}

void QeFlexGrid::setTextMatrix(int row, int col, const QString &text)
{
    // A write outside the grid only warns.
    if (!validCell(row, col)) {
        qWarning("QeFlexGrid: TextMatrix(%d, %d) is outside the grid (%d x %d)", row, col, Rows(), Cols());
        return;
    }
    putText(row, col, text);
    // The paint flag is touched only when it is not already set, so filling many cells doesn't
    // repeat the call.
    if (!(m_dirty & DirtyPaint))
        touch(DirtyPaint);
}

// The number is tried first; failing that, "True" in any case and with whitespace around it reads
// -1, and anything else reads 0. Examples: " 1,234.5 " gives 1234.5, "true" gives -1, "abc" gives
// 0.
double QeFlexGrid::ValueMatrix(int row, int col) const
{
    if (!validCell(row, col))
        return 0;
    const CellNumber n = parseCellNumber(m_store.cell(row, col).view());
    if (n.ok)
        return n.value;
    const QString t = m_store.cell(row, col).text().trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return -1;
    return 0;
}

QString QeFlexGrid::Text() const { return TextMatrix(m_row, m_col); }
// The UTF-8 text is copied into the cell without a pool. In a figures column the old text is taken
// out of the tally before the write and the new one counted after, since what a cell counts as
// depends on its text.
void QeFlexGrid::setTextMatrixUtf8(int row, int col, std::string_view utf8)
{
    if (!validCell(row, col)) {
        qWarning("QeFlexGrid: TextMatrix(%d, %d) is outside the grid (%d x %d)", row, col, Rows(), Cols());
        return;
    }
    const bool figures = m_store.col(col).figures;
    if (figures)
        countFigure(row, col, -1);
    m_store.cell(row, col).assign(utf8);
    if (figures)
        countFigure(row, col, +1);
    rowDrawsAnew(row);
    if (!(m_dirty & DirtyPaint))
        touch(DirtyPaint);
}

// Moves count prepared texts into cells col..col+count-1 of the row; CellText's move leaves each
// source empty. A pooled text keeps pointing into its pool, so that pool has to be handed over
// through keepTextPool.
void QeFlexGrid::takeRowTexts(int row, int col, qeflex::CellText *texts, int count)
{
    // count may be zero, and may not reach past the last column.
    if (!validCell(row, col) || count < 0 || count > Cols() - col) {
        qWarning("QeFlexGrid: %d texts at (%d, %d) are outside the grid (%d x %d)", count, row, col, Rows(), Cols());
        return;
    }
    for (int i = 0; i < count; ++i) {
        const int c = col + i;
        const bool figures = m_store.col(c).figures;
        if (figures && !m_store.cell(row, c).isEmpty())   // an empty cell is counted in no tally
            countFigure(row, c, -1);
        m_store.cell(row, c) = std::move(texts[i]);
        if (figures)
            countFigure(row, c, +1);
    }
    rowDrawsAnew(row);
    if (!(m_dirty & DirtyPaint))
        touch(DirtyPaint);
}

// Ownership passes to the store, which drops older pools once it has copied out the texts cells
// still use.
void QeFlexGrid::keepTextPool(std::unique_ptr<qeflex::TextPool> pool) { m_store.keepPool(std::move(pool)); }

// Writes the cursor cell.
void QeFlexGrid::setText(const QString &text) { setTextMatrix(m_row, m_col, text); }

bool QeFlexGrid::isBooleanCol(int col) const
{
    return col >= 0 && col < Cols() && m_store.col(col).dataType == flexDTBoolean;
}

// A fixed cell never has a box. A data cell of a boolean column has one unless its row is a
// subtotal. Any other cell has one only by its own checked flag, and not when that flag says no
// box.
bool QeFlexGrid::isCheckCell(int row, int col) const
{
    if (!validCell(row, col) || isFixedCell(row, col))
        return false;
    if (isBooleanCol(col) && !m_store.row(row).subtotal)
        return true;
    const CellFormat *f = m_store.format(row, col);
    return f && (f->has & CellFormat::HasChecked) && f->checked != flexNoCheckbox;
}

int QeFlexGrid::CellCheckedAt(int row, int col) const
{
    if (!validCell(row, col))
        return flexNoCheckbox;
    // In a boolean column the state is read from the value: any nonzero value, "-1" and "True"
    // alike, is checked.
    if (isBooleanCol(col) && !isFixedCell(row, col) && !m_store.row(row).subtotal)
        return ValueMatrix(row, col) != 0 ? flexChecked : flexUnchecked;
    const CellFormat *f = m_store.format(row, col);
    return f && (f->has & CellFormat::HasChecked) ? int(f->checked) : int(flexNoCheckbox);
}

void QeFlexGrid::setCellCheckedAt(int row, int col, int state)
{
    if (!validCell(row, col))
        return;
    // A boolean cell keeps its state as text: flexChecked writes "-1" and every other state "0",
    // so CellCheckedAt reads it back through ValueMatrix.
    if (isBooleanCol(col) && !isFixedCell(row, col) && !m_store.row(row).subtotal) {
        setTextMatrix(row, col, state == flexChecked ? QStringLiteral("-1") : QStringLiteral("0"));
        return;
    }
    // The format is made when missing; turning the box off on an otherwise unformatted cell leaves
    // no flag set, and pruneFormat then drops it again.
    CellFormat &f = m_store.formatForWrite(row, col);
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

// An item "#id;text" gives the value kept and the text shown; "#id" uses the id for both; a tab in
// the text cuts it there; a plain item shows what it keeps. Example: "#1;Red|#2;Green\tdark" gives
// (1, Red), (2, Green) and hasIds true.
void QeFlexGrid::parseComboList(const QString &list, std::vector<ComboEntry> &out, bool &hasIds)
{
    out.clear();
    hasIds = false;
    QString body = list;
    // An empty list or "..." gives no entries.
    if (body.isEmpty() || body == QLatin1String("..."))
        return;
    // One leading '|' is dropped, so it makes no empty first item.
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

// A linear, case-sensitive match of the cell's value against the ids; a value with no entry shows
// as it is.
QString QeFlexGrid::comboTextFor(int col, const QString &value) const
{
    const ColInfo &ci = m_store.col(col);
    for (const ComboEntry &e : ci.combo)
        if (e.id == value)
            return e.text;
    return value;
}

// Fixed rows show the raw text. A data cell of a body column outside subtotal rows shows nothing
// in a boolean column (its box is drawn instead), and the entry's text in a column with ids.
// Otherwise a format applies only outside the fixed columns.
QString QeFlexGrid::displayText(int row, int col) const
{
    const qeflex::CellText &ct = m_store.cell(row, col);
    if (row < m_fixedRows)
        return ct.text();
    const ColInfo &ci = m_store.col(col);
    const RowInfo &ri = m_store.row(row);
    if (col >= m_fixedCols && !ri.subtotal) {
        if (ci.dataType == flexDTBoolean)
            return QString();
        if (ci.comboHasIds && !ct.isEmpty())
            return comboTextFor(col, ct.text());
    }
    if (ct.isEmpty())
        return QString();
    const CellFormat *f = m_store.format(row, col);
    // The cell's own format takes precedence over the column's; with neither, the raw text shows.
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

// Precedence is the cell's own alignment, then the column's fixed alignment for fixed rows when it
// is set, then the column's alignment.
int QeFlexGrid::resolvedAlignment(int row, int col, const QString &shown) const
{
    const CellFormat *f = m_store.format(row, col);
    int a = -1;
    if (f && (f->has & CellFormat::HasAlign))
        a = f->align;
    else if (row < m_fixedRows && m_store.col(col).fixedAlignment >= 0)
        a = m_store.col(col).fixedAlignment;
    else
        a = m_store.col(col).alignment;
    // Anything outside 0..8, flexAlignGeneral among them, is decided by the shown text: data cells
    // whose text parses as a number go right, all else left, fixed rows always left. A format that
    // adds characters the parse rejects turns the cell left.
    if (a < 0 || a > 8) {
        // General: numbers to the right, text to the left.
        const bool numeric = !shown.isEmpty() && row >= m_fixedRows && parseCellNumber(shown.toUtf8().constData()).ok;
        a = numeric ? flexAlignRightCenter : flexAlignLeftCenter;
    }
    return a;
}

// Starts from the grid's colours (the fixed pair for fixed cells) and font; each part the cell's
// format flags then overrides them.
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
        // The alternate colour applies only to rows the caller marks alternate, and only when it
        // differs from the back colour.
        const bool alt = alternateRow && m_backColorAlternate != m_backColor;
        lk.back = vb::ToQColor(alt ? m_backColorAlternate : m_backColor);
        lk.fore = vb::ToQColor(m_foreColor);
    }
    lk.font = font();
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
    // The box state comes from CellCheckedAt, so a boolean column's box follows its text.
    lk.checked = CellCheckedAt(row, col);
    return lk;
}

// Null outside the grid. Inside, the cell gets a format when it has none; a format left with no
// flags stays until pruneFormat drops it.
CellFormat *QeFlexGrid::writableFormat(int row, int col)
{
    if (!validCell(row, col))
        return nullptr;
    return &m_store.formatForWrite(row, col);
}

// Reads one setting; a part the cell doesn't set falls back to the grid's value, or to the
// column's for alignment. The colour fallback takes no account of alternate rows.
QVariant QeFlexGrid::Cell(int setting, int row, int col) const
{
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
    // ColPos and RowPos bring the layout up to date first and so aren't const; the casts let this
    // const read call them.
    case flexcpLeft: return const_cast<QeFlexGrid *>(this)->ColPos(col);
    case flexcpTop: return const_cast<QeFlexGrid *>(this)->RowPos(row);
    case flexcpWidth: return ColWidth(col);
    case flexcpHeight: return RowHeight(row);
    default: return QVariant();
    }
}

// A row2 or col2 below zero means the single row1 or col1. Corners given in either order are
// sorted, and both must lie in the grid or nothing changes.
void QeFlexGrid::setCell(int setting, int row1, int col1, int row2, int col2, const QVariant &value)
{
    if (row2 < 0) row2 = row1;
    if (col2 < 0) col2 = col1;
    if (row1 > row2) std::swap(row1, row2);
    if (col1 > col2) std::swap(col1, col2);
    if (!validCell(row1, col1) || !validCell(row2, col2)) {
        qWarning("QeFlexGrid: Cell(%d, %d, %d, %d) is outside the grid (%d x %d)", row1, col1, row2, col2, Rows(), Cols());
        return;
    }
    const QString text = value.toString();
    // A font or format of a cell's own decides how wide its figure shows.
    bool looks = false;
    switch (setting) {
    case flexcpFont: case flexcpFontName: case flexcpFontSize: case flexcpFontBold:
    case flexcpFontItalic: case flexcpCustomFormat:
        looks = true;
        break;
    default:
        break;
    }
    for (int r = row1; r <= row2; ++r) {
        for (int c = col1; c <= col2; ++c) {
            // Text and check state go through their own setters, cell by cell; the positions,
            // sizes, value and shown text are computed and skipped.
            switch (setting) {
            case flexcpText:
                putText(r, c, text);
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
            // A cell of a figures column leaves its tally before its font or format changes and is
            // counted again after, with the new looks.
            const bool recount = looks && m_store.col(c).figures;
            if (recount)
                countFigure(r, c, -1);
            // Every other setting works on the cell's format, made when missing and pruned at the
            // end when it holds nothing, so an unknown setting leaves no format behind.
            CellFormat &f = m_store.formatForWrite(r, c);
            switch (setting) {
            case flexcpAlignment:
                f.align = int8_t(value.toInt());
                f.has |= CellFormat::HasAlign;
                break;
            case flexcpBackColor:
                // Colours go through toLongLong and are cut to 32 bits.
                f.back = quint32(value.toLongLong());
                f.has |= CellFormat::HasBack;
                break;
            case flexcpForeColor:
                f.fore = quint32(value.toLongLong());
                f.has |= CellFormat::HasFore;
                break;
            case flexcpFont: {
                // A whole font sets six parts at once, each flagged so it overrides the grid's
                // font.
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
                // Data is stored as given; an invalid QVariant clears the flag, so pruning can
                // drop the format.
                f.data = value;
                if (value.isValid()) f.has |= CellFormat::HasData;
                else f.has &= ~CellFormat::HasData;
                break;
            case flexcpCustomFormat:
                // An empty custom format clears the flag, and the cell falls back to the column's
                // format.
                f.format = text;
                if (text.isEmpty()) f.has &= ~CellFormat::HasFormat;
                else f.has |= CellFormat::HasFormat;
                break;
            default:
                break; // pictures, flood and text styles are not kept
            }
            m_store.pruneFormat(r, c);
            if (recount)
                countFigure(r, c, +1);
            // A font or format of the cell's own changes what its row draws.
            if (looks)
                rowDrawsAnew(r);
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
// The check state reads and writes the cursor cell.
int QeFlexGrid::CellChecked() const { return CellCheckedAt(m_row, m_col); }
void QeFlexGrid::setCellChecked(int state) { setCellCheckedAt(m_row, m_col, state); }

// Works on the range from the cursor to the selection's end. Outer edges follow left, top, right
// and bottom, inner edges vertical and horizontal, and any value above zero draws. Example: a 2x2
// range with left=1 and vertical=1 gives bits 1|4 = 5 to the top-left cell, whose right edge is
// inner, and 1 to the top-right.
void QeFlexGrid::CellBorder(qint64 color, int left, int top, int right, int bottom, int vertical, int horizontal)
{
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
            // Bits of zero clear the flag, so a range with every edge off loses its border
            // formats.
            if (bits) f.has |= CellFormat::HasBorder;
            else f.has &= ~CellFormat::HasBorder;
            m_store.pruneFormat(r, c);
        }
    }
    touch(DirtyPaint);
}

// where picks the range: the whole grid, the part from the fixed rows and columns on, or the
// cursor's range. what picks texts, formats, both, or cell data.
void QeFlexGrid::Clear(int where, int what)
{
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
    // No cursor (-1) or an empty range clears nothing.
    if (r1 < 0 || c1 < 0 || r1 > r2 || c1 > c2)
        return;
    // The figures of the cells emptied go; those whose looks go are counted again after.
    const bool textsGo = what == flexClearEverything || what == flexClearText;
    const bool looksGo = what == flexClearEverything || what == flexClearFormatting;
    // A range from the first data row or above down to the last row covers every data cell of its
    // columns, so their tallies are dropped whole rather than cell by cell.
    const bool allRows = r1 <= m_fixedRows && r2 >= Rows() - 1;
    if (textsGo && allRows)
        forgetFigures(c1, c2);
    else if (textsGo || looksGo)
        countFigures(r1, c1, r2, c2, -1);
    // The figures were taken out before the texts and formats change, since what a cell counts as
    // depends on both.
    if (textsGo)
        m_store.clearTexts(r1, c1, r2, c2);
    if (what == flexClearEverything || what == flexClearFormatting) {
        for (int r = r1; r <= r2; ++r) {
            for (int c = c1; c <= c2; ++c) {
                const CellFormat *f = m_store.format(r, c);
                if (!f)
                    continue;
                // Clearing formatting keeps the cell's data: the format is replaced by one that
                // holds only that.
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
    // Clearing data removes only the data part, dropping the format when nothing else remains in
    // it.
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
    // Cells whose looks went but whose texts stayed are counted again under their plain looks.
    if (looksGo && !textsGo)
        countFigures(r1, c1, r2, c2, +1);
    // The rows emptied draw otherwise now.
    if (textsGo || looksGo) {
        if (where == flexClearEverywhere)
            rowsDrawAnew();
        else
            for (int r = r1; r <= r2; ++r)
                rowDrawsAnew(r);
    }
    // Clearing everything across the whole grid also resets each row's data, subtotal mark and
    // outline, and the sort; row heights and hidden rows stay.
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

// ---- columns ---------------------------------------------------------------------------------

QString QeFlexGrid::ColKey(int col) const { return col >= 0 && col < Cols() ? m_store.col(col).key : QString(); }

void QeFlexGrid::setColKey(int col, const QString &key)
{
    if (col >= 0 && col < Cols())
        m_store.col(col).key = key;
}

// An exact key match wins, otherwise the first case-insensitive one, and -1 when none matches.
// Example: with keys "id" and "ID", asking "ID" gives column 1 and "Id" gives column 0.
int QeFlexGrid::ColIndex(const QString &key) const
{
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
    // An unchanged value returns without touching the geometry.
    if (col < 0 || col >= Cols() || m_store.col(col).hidden == hidden)
        return;
    m_store.col(col).hidden = hidden;
    touch(DirtyGeometry);
}

// A room-giving column shows the width shareRoom left it, worked out again when stale; -1 there
// (nothing taken, or the grid not shown) means its own width.
int QeFlexGrid::ColWidth(int col) const
{
    if (col < 0 || col >= Cols())
        return 0;
    if (m_store.col(col).givesRoom) {
        if (m_roomStale)
            shareRoom();
        if (col < int(m_roomTwips.size()) && m_roomTwips[std::size_t(col)] >= 0)
            return m_roomTwips[std::size_t(col)];
    }
    return ownWidth(col);
}

// The set width, or the default for -1. A figures column widens to what its widest figure needs
// unless the user narrowed it. Example: 1000 twips set with figures needing 1400 gives 1400.
int QeFlexGrid::ownWidth(int col) const
{
    const ColInfo &ci = m_store.col(col);
    const int w = ci.widthTwips < 0 ? defaultColWidthTwips() : ci.widthTwips;
    if (!ci.figures || ci.userNarrowed)
        return w;
    return std::max(w, figureTwips(col));
}

void QeFlexGrid::setColWidth(int col, int twips)
{
    if (col < 0 || col >= Cols())
        return;
    // Any negative width means the default. A width set here counts as not dragged, so the column
    // can give room again and widen for its figures.
    m_store.col(col).widthTwips = twips < 0 ? -1 : twips;
    m_store.col(col).userWidth = false;
    m_store.col(col).userNarrowed = false;
    touch(DirtyGeometry);
}

bool QeFlexGrid::ColGivesRoom(int col) const { return col >= 0 && col < Cols() && m_store.col(col).givesRoom; }

void QeFlexGrid::setColGivesRoom(int col, bool on)
{
    if (col < 0 || col >= Cols() || m_store.col(col).givesRoom == on)
        return;
    m_store.col(col).givesRoom = on;
    touch(DirtyColumns);
}

bool QeFlexGrid::ColReadAsOne(int col) const { return col >= 0 && col < Cols() && m_store.col(col).readAsOne; }

void QeFlexGrid::setColReadAsOne(int col, bool on)
{
    // These flags are only stored; nothing is redrawn for them.
    if (col >= 0 && col < Cols())
        m_store.col(col).readAsOne = on;
}

bool QeFlexGrid::ColNamesRow(int col) const { return col >= 0 && col < Cols() && m_store.col(col).namesRow; }

void QeFlexGrid::setColNamesRow(int col, bool on)
{
    if (col >= 0 && col < Cols())
        m_store.col(col).namesRow = on;
}

// The column's own width, before any room it gives.
int QeFlexGrid::ColNaturalWidth(int col) const { return col >= 0 && col < Cols() ? ownWidth(col) : 0; }

int QeFlexGrid::ColFigureWidth(int col) const { return col >= 0 && col < Cols() ? figureTwips(col) : 0; }

bool QeFlexGrid::CellFigureCounted(int row, int col) const
{
    if (!validCell(row, col))
        return false;
    // Which rows are out of sight is settled first, as for the tally itself.
    if (m_foldsStale)
        const_cast<QeFlexGrid *>(this)->settleFolds();
    return figureCountOf(row, col, false).kind != FigureCount::None;
}

int QeFlexGrid::headerTwips(int col) const
{
    // The header's widest line, with the margins the fixed cells draw their text in (3 pixels
    // either side), the grid line and a pixel for the text's own rounding.
    int px = 0;
    // Only fixed rows that are shown and not empty in this column are measured, each line in the
    // cell's own font; 0 when there are none. Example: a widest line of 80 pixels gives the twips
    // of 88.
    for (int r = 0; r < m_fixedRows && r < Rows(); ++r) {
        if (m_store.row(r).hidden || m_store.cell(r, col).isEmpty())
            continue;
        const CellLook lk = look(r, col);
        const QFontMetrics fm(lk.font);
        for (const QString &line : lk.text.split(QLatin1Char('\n')))
            px = std::max(px, fm.horizontalAdvance(line));
    }
    return px > 0 ? vb::PixelsToTwips(px + 6 + 2) : 0;
}

// Works out, into mutable cache members, how far each room-giving column narrows so that the shown
// columns fit the viewport. The cache is reset to -1 (own width) for every column before anything
// else.
void QeFlexGrid::shareRoom() const
{
    m_roomStale = false;
    m_roomTwips.assign(std::size_t(Cols()), -1);
    // The room is the view's: a grid not on the screen has none to share out yet.
    if (!isVisible())
        return;
    struct Giver { int col; int px; int spare; };
    std::vector<Giver> givers;
    int total = 0, spare = 0;
    for (int c = 0; c < Cols(); ++c) {
        const ColInfo &ci = m_store.col(c);
        if (ci.hidden)
            continue;
        const int px = vb::TwipsToPixels(ownWidth(c));
        total += px;
        // Only room-giving columns the user hasn't sized give. Each keeps at least its header's
        // width, or its own width when that is narrower.
        if (ci.givesRoom && !ci.userWidth) {
            const int least = std::min(px, vb::TwipsToPixels(headerTwips(c)));
            givers.push_back({c, px, px - least});
            spare += px - least;
        }
    }
    // Fixed and body columns alike count toward the total.
    const int missing = total - viewport()->width();
    // Nothing narrows when everything fits or no column can spare anything.
    if (missing <= 0 || spare <= 0)
        return;
    // Each gives its share of what is missing, by what it can spare (the pixels the shares
    // leave over one each, in order); past that the grid scrolls.
    const int giving = std::min(missing, spare);
    // Shares are floored. Two givers with 30 and 10 spare and 25 missing get 18 and 6, and the 1
    // left goes to the first giver, which still has spare, so 19 and 6.
    std::vector<int> give(givers.size());
    int left = giving;
    for (std::size_t i = 0; i < givers.size(); ++i) {
        give[i] = int(qint64(giving) * givers[i].spare / spare);
        left -= give[i];
    }
    // Whatever rounding left over goes to the givers in order, each taking up to its remaining
    // spare.
    for (std::size_t i = 0; left > 0 && i < givers.size(); ++i) {
        const int more = std::min(left, givers[i].spare - give[i]);
        give[i] += more;
        left -= more;
    }
    // Narrowed widths are turned back into twips; columns that don't give keep -1.
    for (std::size_t i = 0; i < givers.size(); ++i)
        m_roomTwips[std::size_t(givers[i].col)] = vb::PixelsToTwips(givers[i].px - give[i]);
}

int QeFlexGrid::ColAlignment(int col) const { return col >= 0 && col < Cols() ? m_store.col(col).alignment : flexAlignGeneral; }

void QeFlexGrid::setColAlignment(int col, int alignment)
{
    if (col < 0 || col >= Cols())
        return;
    m_store.col(col).alignment = alignment;
    touch(DirtyPaint);
}

// -1 means the column's alignment holds in the fixed rows too.
int QeFlexGrid::FixedAlignment(int col) const
{
    if (col < 0 || col >= Cols())
        return flexAlignGeneral;
    const int a = m_store.col(col).fixedAlignment;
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
    // updateFigureKind checks again whether the column holds figures, since a number format can
    // make it one; every row's shown text may change.
    updateFigureKind(col);
    rowsDrawAnew();
    touch(DirtyPaint);
}

int QeFlexGrid::ColDataType(int col) const { return col >= 0 && col < Cols() ? m_store.col(col).dataType : flexDTEmpty; }

void QeFlexGrid::setColDataType(int col, int type)
{
    if (col < 0 || col >= Cols())
        return;
    m_store.col(col).dataType = type;
    // A number data type can make the column a figures column, and a boolean one turns its data
    // cells into boxes, so every row draws anew.
    updateFigureKind(col);
    rowsDrawAnew();
    touch(DirtyPaint);
}

QString QeFlexGrid::ColComboList(int col) const { return col >= 0 && col < Cols() ? m_store.col(col).comboList : QString(); }

void QeFlexGrid::setColComboList(int col, const QString &list)
{
    if (col < 0 || col >= Cols())
        return;
    ColInfo &ci = m_store.col(col);
    ci.comboList = list;
    // The parsed entries replace the old ones; whether any item has an id decides whether cells
    // show entry texts.
    parseComboList(list, ci.combo, ci.comboHasIds);
    rowsDrawAnew();
    touch(DirtyPaint);
}

QString QeFlexGrid::ColEditMask(int col) const { return col >= 0 && col < Cols() ? m_store.col(col).editMask : QString(); }

void QeFlexGrid::setColEditMask(int col, const QString &mask)
{
    // The mask is only stored here.
    if (col >= 0 && col < Cols())
        m_store.col(col).editMask = mask;
}

QVariant QeFlexGrid::ColData(int col) const { return col >= 0 && col < Cols() ? m_store.col(col).data : QVariant(); }

void QeFlexGrid::setColData(int col, const QVariant &data)
{
    if (col >= 0 && col < Cols())
        m_store.col(col).data = data;
}

QString QeFlexGrid::ColSheetKind(int col) const { return col >= 0 && col < Cols() ? m_store.col(col).sheetKind : QString(); }

void QeFlexGrid::setColSheetKind(int col, const QString &kind)
{
    if (col >= 0 && col < Cols())
        m_store.col(col).sheetKind = kind;
}

int QeFlexGrid::ColSort(int col) const { return col >= 0 && col < Cols() ? m_store.col(col).sort : flexSortNone; }

void QeFlexGrid::setColSort(int col, int order)
{
    if (col >= 0 && col < Cols())
        m_store.col(col).sort = order;
}

// Moving a column shifts those in between: moving 1 to 3 takes 1 to 3, 2 to 1 and 3 to 2. The sort
// column and merge flags follow the same way.
void QeFlexGrid::setColPosition(int col, int position)
{
    if (col < 0 || col >= Cols() || position < 0 || position >= Cols() || col == position)
        return;
    // An edit in progress is finished before the columns move.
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
    // The layout is brought up to date first; the result is the column's x in the view plus the
    // viewport's offset, in twips.
    ensureSynced();
    return vb::PixelsToTwips(colViewX(col) + viewport()->x());
}

int QeFlexGrid::RowPos(int row)
{
    if (row < 0 || row >= Rows())
        return 0;
    ensureSynced();
    if (row < m_fixedRows) {
        // Fixed rows are stacked from the header's top, summing the heights of the rows above.
        int y = m_header->y();
        for (int r = 0; r < row; ++r)
            y += rowHeightPx(r);
        return vb::PixelsToTwips(y);
    }
    const int vr = viewRowOf(row);
    // A data row with no view row reads as 0.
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

// Merged rows are kept as a list of row numbers, searched linearly.
bool QeFlexGrid::MergeRow(int row) const
{
    return std::find(m_mergeRows.begin(), m_mergeRows.end(), row) != m_mergeRows.end();
}

void QeFlexGrid::setMergeRow(int row, bool on)
{
    // Turning a row on adds it only once; turning it off removes its one entry.
    auto it = std::find(m_mergeRows.begin(), m_mergeRows.end(), row);
    if (on && it == m_mergeRows.end())
        m_mergeRows.push_back(row);
    else if (!on && it != m_mergeRows.end())
        m_mergeRows.erase(it);
}
