// QeFlexGrid's data: the grid's shape, cells and their formats, rows, columns, and the cursor
// and selection. The view that shows them is in QeFlexGrid.cpp.

#include "platform/QeFigureBoxes.h"
#include "platform/grid/QeFlexGrid.h"
#include "platform/grid/QeFlexGrid_p.h"

#include "platform/VB.h"

#include <QFontMetrics>
#include <QItemSelection>
#include <QStyle>
#include <QScrollBar>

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
    if (s[0] == '+' || s[0] == '-') {
        neg = s[0] == '-';
        i = 1;
    }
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
    if (digits == 0)
        return out;
    double v = 0;
    const auto res = std::from_chars(buf, buf + n, v);
    if (res.ec != std::errc() || res.ptr != buf + n)
        return out;
    out.ok = true;
    out.value = neg ? -v : v;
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

} // namespace qeflex::internal

// ---- shape -----------------------------------------------------------------------------------

void QeFlexGrid::setRows(int rows)
{
    rows = std::max(0, rows);
    if (rows == Rows())
        return;
    if (m_editing && m_editRow >= rows)
        FinishEditing(false);
    // The figures of the rows that go go with them.
    if (rows <= m_fixedRows)
        forgetFigures(0, Cols() - 1);
    else
        countFigures(rows, 0, Rows() - 1, Cols() - 1, -1);
    m_store.setRows(rows);
    if (m_fixedRows > rows)
        m_fixedRows = rows;
    auto clampRow = [rows, this](int r) {
        if (r < rows)
            return r;
        return rows - 1 >= m_fixedRows ? rows - 1 : -1;
    };
    m_row = clampRow(m_row);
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
    // Columns made anew: rows fitted to the old ones are not kept so.
    m_rowFit.reset();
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
    if (m_sortCol >= cols)
        m_sortCol = -1;
    touch(DirtyStructure);
}

void QeFlexGrid::setFixedRows(int rows)
{
    rows = std::max(0, rows);
    if (rows > Rows())
        setRows(rows);
    if (rows != m_fixedRows) {
        // Rows became data rows or stopped being ones: the figures are counted again.
        for (int c = 0; c < Cols(); ++c)
            m_store.col(c).tally.broken = true;
        figuresStale();
    }
    m_fixedRows = rows;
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
    m_formatString = format;
    QString colPart = format, rowPart;
    const int semi = int(format.indexOf(QLatin1Char(';')));
    if (semi >= 0) {
        colPart = format.left(semi);
        rowPart = format.mid(semi + 1);
    }
    const QStringList items = colPart.split(QLatin1Char('|'));
    setCols(int(items.size()));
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
        m_store.col(c).userWidth = false;
        m_store.col(c).userNarrowed = false;
    }
    if (!rowPart.isEmpty() && Cols() > 0) {
        const QStringList rowsText = rowPart.split(QLatin1Char('|'));
        if (Rows() < int(rowsText.size()) + 1)
            setRows(int(rowsText.size()) + 1);
        for (int i = 0; i < int(rowsText.size()); ++i)
            putText(i + 1, 0, rowsText[i]);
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
    if (!validCell(row, col)) {
        qWarning("QeFlexGrid: TextMatrix(%d, %d) is outside the grid (%d x %d)", row, col, Rows(), Cols());
        return;
    }
    putText(row, col, text);
    if (!(m_dirty & DirtyPaint))
        touch(DirtyPaint);
}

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
    if (!(m_dirty & DirtyPaint))
        touch(DirtyPaint);
}

void QeFlexGrid::setText(const QString &text) { setTextMatrix(m_row, m_col, text); }

bool QeFlexGrid::isBooleanCol(int col) const
{
    return col >= 0 && col < Cols() && m_store.col(col).dataType == flexDTBoolean;
}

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
        setTextMatrix(row, col, state == flexChecked ? QStringLiteral("-1") : QStringLiteral("0"));
        return;
    }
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

void QeFlexGrid::parseComboList(const QString &list, std::vector<ComboEntry> &out, bool &hasIds)
{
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
    return value;
}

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
    case flexcpLeft: return const_cast<QeFlexGrid *>(this)->ColPos(col);
    case flexcpTop: return const_cast<QeFlexGrid *>(this)->RowPos(row);
    case flexcpWidth: return ColWidth(col);
    case flexcpHeight: return RowHeight(row);
    default: return QVariant();
    }
}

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
            const bool recount = looks && m_store.col(c).figures;
            if (recount)
                countFigure(r, c, -1);
            CellFormat &f = m_store.formatForWrite(r, c);
            switch (setting) {
            case flexcpAlignment:
                f.align = int8_t(value.toInt());
                f.has |= CellFormat::HasAlign;
                break;
            case flexcpBackColor:
                f.back = quint32(value.toLongLong());
                f.has |= CellFormat::HasBack;
                break;
            case flexcpForeColor:
                f.fore = quint32(value.toLongLong());
                f.has |= CellFormat::HasFore;
                break;
            case flexcpFont: {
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
            if (recount)
                countFigure(r, c, +1);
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
            f.borderColor = color < 0 ? 0u : quint32(color);
            if (bits) f.has |= CellFormat::HasBorder;
            else f.has &= ~CellFormat::HasBorder;
            m_store.pruneFormat(r, c);
        }
    }
    touch(DirtyPaint);
}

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
    if (r1 < 0 || c1 < 0 || r1 > r2 || c1 > c2)
        return;
    // The figures of the cells emptied go; those whose looks go are counted again after.
    const bool textsGo = what == flexClearEverything || what == flexClearText;
    const bool looksGo = what == flexClearEverything || what == flexClearFormatting;
    const bool allRows = r1 <= m_fixedRows && r2 >= Rows() - 1;
    if (textsGo && allRows)
        forgetFigures(c1, c2);
    else if (textsGo || looksGo)
        countFigures(r1, c1, r2, c2, -1);
    if (textsGo)
        m_store.clearTexts(r1, c1, r2, c2);
    if (what == flexClearEverything || what == flexClearFormatting) {
        for (int r = r1; r <= r2; ++r) {
            for (int c = c1; c <= c2; ++c) {
                const CellFormat *f = m_store.format(r, c);
                if (!f)
                    continue;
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
    if (looksGo && !textsGo)
        countFigures(r1, c1, r2, c2, +1);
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

bool QeFlexGrid::RowFolded(int row) const
{
    if (row < 0 || row >= Rows())
        return false;
    if (m_foldsStale)
        const_cast<QeFlexGrid *>(this)->settleFolds();
    return m_store.row(row).folded;
}

void QeFlexGrid::setRowHidden(int row, bool hidden)
{
    if (row < 0 || row >= Rows() || m_store.row(row).hidden == hidden)
        return;
    // A row put out of sight goes with what is being typed into it, as a removed row does.
    if (hidden && m_editing && m_editRow == row)
        FinishEditing(false);
    // A hidden row's figures size nothing; shown again, they count again.
    countRowFigures(row, -1);
    m_store.row(row).hidden = hidden;
    countRowFigures(row, +1);
    touch(DirtyStructure);
}

int QeFlexGrid::RowHeight(int row) const
{
    if (row < 0 || row >= Rows())
        return 0;
    // A row kept fitted to its texts that has not been fitted since the fit last changed is
    // fitted now, and keeps its height for the fit's generation: a print or an export asks for
    // every row, and a second one measures nothing again. Its section takes the height when the
    // row comes into sight.
    if (m_rowFit) {
        settleRowFit();
        if (!rowFitCurrent(row))
            const_cast<QeFlexGrid *>(this)->fitRow(row);
    }
    const int t = m_store.row(row).heightTwips;
    return t >= 0 ? std::max(t, m_rowHeightMin) : vb::PixelsToTwips(defaultRowHeightPx());
}

void QeFlexGrid::setRowHeight(int row, int twips)
{
    if (row < 0 || row >= Rows())
        return;
    // A height set stands: the rows are no longer kept fitted to their texts, and keep the
    // heights their texts give them now, those not yet seen too.
    if (m_rowFit) {
        settleRowFit();
        for (int r = 0; r < Rows(); ++r)
            if (!rowFitCurrent(r))
                fitRow(r);
        m_rowFit.reset();
    }
    m_store.row(row).heightTwips = twips < 0 ? -1 : twips;
    m_rowHeightsSet = true;
    touch(DirtyGeometry);
}

void QeFlexGrid::setRowHeightMin(int twips)
{
    m_rowHeightMin = std::max(0, twips);
    m_rowHeightsSet = true;
    touch(DirtyGeometry);
}

bool QeFlexGrid::IsSubtotal(int row) const
{
    return row >= 0 && row < Rows() && m_store.row(row).subtotal;
}

void QeFlexGrid::setIsSubtotal(int row, bool on)
{
    if (row < 0 || row >= Rows() || m_store.row(row).subtotal == on)
        return;
    countRowFigures(row, -1);
    m_store.row(row).subtotal = on;
    countRowFigures(row, +1);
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
    if (m_store.row(row).collapsed == collapsed)
        return;
    m_store.row(row).collapsed = collapsed;
    m_mayFold = true;
    touch(DirtyStructure);
    emit AfterCollapse(row, state);
}

void QeFlexGrid::AddItem(const QString &item, int position)
{
    const int at = (position < 0 || position > Rows()) ? Rows() : position;
    m_store.insertRows(at, 1);
    const QStringList parts = item.split(QLatin1Char('\t'));
    for (int c = 0; c < int(parts.size()) && c < Cols(); ++c)
        putText(at, c, parts[c]);
    touch(DirtyStructure);
}

void QeFlexGrid::RemoveItem(int row)
{
    if (row < 0)
        row = m_row;
    if (row < 0 || row >= Rows())
        return;
    if (m_editing && m_editRow == row)
        FinishEditing(false);
    countRowFigures(row, -1);
    m_store.removeRows(row, 1);
    if (m_fixedRows > Rows())
        m_fixedRows = Rows();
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
    if (m_store.col(col).givesRoom) {
        if (m_roomStale)
            shareRoom();
        if (col < int(m_roomTwips.size()) && m_roomTwips[std::size_t(col)] >= 0)
            return m_roomTwips[std::size_t(col)];
    }
    return ownWidth(col);
}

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
        if (ci.givesRoom && !ci.userWidth) {
            const int least = std::min(px, vb::TwipsToPixels(headerTwips(c)));
            givers.push_back({c, px, px - least});
            spare += px - least;
        }
    }
    const int missing = total - viewport()->width();
    if (missing <= 0 || spare <= 0)
        return;
    // Each gives its share of what is missing, by what it can spare (the pixels the shares
    // leave over one each, in order); past that the grid scrolls.
    const int giving = std::min(missing, spare);
    std::vector<int> give(givers.size());
    int left = giving;
    for (std::size_t i = 0; i < givers.size(); ++i) {
        give[i] = int(qint64(giving) * givers[i].spare / spare);
        left -= give[i];
    }
    for (std::size_t i = 0; left > 0 && i < givers.size(); ++i) {
        const int more = std::min(left, givers[i].spare - give[i]);
        give[i] += more;
        left -= more;
    }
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
    updateFigureKind(col);
    touch(DirtyPaint);
}

int QeFlexGrid::ColDataType(int col) const { return col >= 0 && col < Cols() ? m_store.col(col).dataType : flexDTEmpty; }

void QeFlexGrid::setColDataType(int col, int type)
{
    if (col < 0 || col >= Cols())
        return;
    m_store.col(col).dataType = type;
    updateFigureKind(col);
    touch(DirtyPaint);
}

// ---- figures -----------------------------------------------------------------------------

namespace {

// The data types of numbers (short, long, single, double, currency, decimal, 64-bit long).
bool isNumberType(int type)
{
    switch (type) {
    case QeFlexGrid::flexDTShort: case QeFlexGrid::flexDTLong: case QeFlexGrid::flexDTSingle:
    case QeFlexGrid::flexDTDouble: case QeFlexGrid::flexDTCurrency: case QeFlexGrid::flexDTDecimal:
    case QeFlexGrid::flexDTLong8:
        return true;
    default:
        return false;
    }
}

// A number format ("#.00", "##,##,###.00", "0.00"): digit places and no letters, which only
// date and text formats have.
bool isNumberFormat(const QString &format)
{
    bool digits = false;
    for (const QChar ch : format) {
        if (ch == QLatin1Char('#') || ch == QLatin1Char('0'))
            digits = true;
        else if (ch.isLetter())
            return false;
    }
    return digits;
}

// The shape of a plain decimal figure as cells keep it ("-1234.5"): its sign, whole digits and
// decimals. Anything else is not plain.
struct FigureShape {
    bool plain = false;
    bool negative = false;
    int whole = 0;
    int decimals = 0;
};

FigureShape shapeOf(std::string_view s)
{
    FigureShape f;
    std::size_t i = 0;
    if (i < s.size() && s[i] == '-') {
        f.negative = true;
        ++i;
    }
    bool point = false;
    for (; i < s.size(); ++i) {
        const char ch = s[i];
        if (ch >= '0' && ch <= '9')
            ++(point ? f.decimals : f.whole);
        else if (ch == '.' && !point)
            point = true;
        else
            return f;
    }
    f.plain = f.whole + f.decimals > 0 && f.whole < 100 && f.decimals < 100;
    return f;
}

// The font's widest digit, and the width of a text of figures with every digit drawn as it.
QChar widestDigit(const QFontMetrics &fm)
{
    QChar widest = QLatin1Char('0');
    for (char d = '1'; d <= '9'; ++d)
        if (fm.horizontalAdvance(QLatin1Char(d)) > fm.horizontalAdvance(widest))
            widest = QLatin1Char(d);
    return widest;
}

int widestDigitsWidth(const QFontMetrics &fm, QChar widest, QString text)
{
    for (QChar &ch : text)
        if (ch.isDigit())
            ch = widest;
    return fm.horizontalAdvance(text);
}

constexpr uint32_t OwnLooks = CellFormat::HasBold | CellFormat::HasItalic | CellFormat::HasFontName
                              | CellFormat::HasFontSize | CellFormat::HasFormat;

// A plain figure's shape as a tally key: sign, whole digits, decimals.
uint32_t shapeKey(const FigureShape &f)
{
    return (uint32_t(f.negative) << 16) | (uint32_t(f.whole) << 8) | uint32_t(f.decimals);
}
bool keyNegative(uint32_t key) { return (key >> 16) != 0; }
int keyWhole(uint32_t key) { return int((key >> 8) & 0xFF); }
int keyDecimals(uint32_t key) { return int(key & 0xFF); }

} // namespace

bool QeFlexGrid::ColHoldsFigures(int col) const { return col >= 0 && col < Cols() && m_store.col(col).figures; }

void QeFlexGrid::setColFigureRule(int col, const QeFigure::Rule &rule)
{
    if (col < 0 || col >= Cols())
        return;
    ColInfo &ci = m_store.col(col);
    ci.figLargest = (rule.minimum < Currency() ? QStringLiteral("-") : QString()) + rule.maximum.toFixed(rule.decimals);
    if (!isNumberType(ci.dataType))
        setColDataType(col, flexDTCurrency);
    ci.figStale = true;
    touch(DirtyColumns);
}

void QeFlexGrid::updateFigureKind(int col)
{
    ColInfo &ci = m_store.col(col);
    const bool figures = isNumberType(ci.dataType) || isNumberFormat(ci.format);
    if (figures != ci.figures) {
        ci.figures = figures;
        ci.tally.clear();
        // Cells set before the column was made a figure column are counted once, now.
        if (figures)
            recountFigures(col);
    } else if (!ci.tally.measured.empty()) {
        // The format shapes how the figures show: cells measured one by one are measured again.
        ci.tally.broken = true;
    }
    ci.figStale = true;
    touch(DirtyColumns);
}

QeFlexGrid::FigureCount QeFlexGrid::figureCountOf(int row, int col, bool measure) const
{
    FigureCount out;
    const ColInfo &ci = m_store.col(col);
    if (!ci.figures || row < m_fixedRows)
        return out;
    const RowInfo &ri = m_store.row(row);
    const qeflex::CellText &ct = m_store.cell(row, col);
    if (ri.hidden || ri.folded || ct.isEmpty())
        return out;
    const FigureShape f = shapeOf(ct.view());
    const CellFormat *fmt = m_store.format(row, col);
    const bool ownLooks = ri.subtotal || (fmt && (fmt->has & OwnLooks));
    if (f.plain && !ownLooks) {
        out.kind = FigureCount::Shape;
        out.key = shapeKey(f);
        return out;
    }
    // Measured as it shows. Only a figure sizes the column; a word in it (a caption,
    // "Overflow") does not.
    const QString shown = displayText(row, col);
    if (!parseCellNumber(shown.toUtf8().constData()).ok)
        return out;
    out.kind = FigureCount::Measured;
    if (!measure)
        return out;
    ++m_figureWork.widthsMeasured;
    const QFont font = ownLooks ? look(row, col).font : this->font();
    out.key = uint32_t(std::max(0, QFontMetrics(font).horizontalAdvance(shown)));
    return out;
}

void QeFlexGrid::countFigure(int row, int col, int delta)
{
    ColInfo &ci = m_store.col(col);
    if (!ci.figures)
        return;
    const FigureCount f = figureCountOf(row, col);
    if (f.kind == FigureCount::None)
        return;
    qeflex::FigureTally &t = ci.tally;
    bool changed;
    if (f.kind == FigureCount::Shape)
        changed = delta > 0 ? qeflex::FigureTally::add(t.shapes, f.key) : t.take(t.shapes, f.key);
    else
        changed = delta > 0 ? qeflex::FigureTally::add(t.measured, int32_t(f.key)) : t.take(t.measured, int32_t(f.key));
    if (changed) {
        ci.figStale = true;
        touch(DirtyColumns);
    }
}

void QeFlexGrid::countRowFigures(int row, int delta)
{
    if (row < m_fixedRows || row >= Rows())
        return;
    for (int c = 0; c < Cols(); ++c)
        if (m_store.col(c).figures)
            countFigure(row, c, delta);
}

void QeFlexGrid::countFigures(int row1, int col1, int row2, int col2, int delta)
{
    row1 = std::max(row1, m_fixedRows);
    row2 = std::min(row2, Rows() - 1);
    for (int c = std::max(col1, 0); c <= col2 && c < Cols(); ++c) {
        if (!m_store.col(c).figures)
            continue;
        for (int r = row1; r <= row2; ++r)
            countFigure(r, c, delta);
    }
}

namespace {
// Whether a cell holds exactly `text` already (looked at only as far as plain ASCII goes).
bool holdsAlready(std::string_view held, const QString &text)
{
    if (held.size() != std::size_t(text.size()))
        return false;
    const QChar *t = text.constData();
    for (std::size_t i = 0; i < held.size(); ++i)
        if (t[i].unicode() >= 0x80 || char(t[i].unicode()) != held[i])
            return false;
    return true;
}
} // namespace

void QeFlexGrid::putText(int row, int col, const QString &text)
{
    const bool figures = m_store.col(col).figures;
    // A window that works its figures out again puts most of them back as they were: the
    // column's tally stays as it is.
    if (figures && holdsAlready(m_store.cell(row, col).view(), text))
        return;
    if (figures)
        countFigure(row, col, -1);
    m_store.cell(row, col).set(text);
    if (figures)
        countFigure(row, col, +1);
}

void QeFlexGrid::forgetFigures(int col1, int col2)
{
    for (int c = std::max(col1, 0); c <= col2 && c < Cols(); ++c) {
        ColInfo &ci = m_store.col(c);
        ci.tally.clear();
        ci.figStale = true;
    }
    touch(DirtyColumns);
}

void QeFlexGrid::recountFigures(int col) const
{
    const ColInfo &ci = m_store.col(col);
    qeflex::FigureTally &t = ci.tally;
    t.clear();
    for (int r = m_fixedRows; r < Rows(); ++r) {
        const FigureCount f = figureCountOf(r, col);
        if (f.kind == FigureCount::Shape)
            qeflex::FigureTally::add(t.shapes, f.key);
        else if (f.kind == FigureCount::Measured)
            qeflex::FigureTally::add(t.measured, int32_t(f.key));
    }
    m_figureWork.rowsWalked += std::max(0, Rows() - m_fixedRows);
    ci.figStale = true;
}

void QeFlexGrid::figuresStale()
{
    // Cells measured one by one were measured in the grid's font.
    for (int c = 0; c < Cols(); ++c) {
        ColInfo &ci = m_store.col(c);
        if (!ci.tally.measured.empty())
            ci.tally.broken = true;
        ci.figStale = true;
    }
    touch(DirtyColumns);
}

int QeFlexGrid::textRoomPx(int cellWidthPx) const
{
    // As the view draws a cell: its width less the grid line, then the style's text margin on
    // either side.
    const int gridLine = showGrid() ? 1 : 0;
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return cellWidthPx - gridLine - 2 * margin;
}

int QeFlexGrid::figureTwips(int col) const
{
    const ColInfo &ci = m_store.col(col);
    if (!ci.figures)
        return 0;
    // Which rows are folded is settled first: a row out of sight counts for nothing.
    if (m_foldsStale)
        const_cast<QeFlexGrid *>(this)->settleFolds();
    if (ci.tally.broken)
        recountFigures(col);
    if (!ci.figStale)
        return ci.figTwips;
    int need = 0;
    const QFontMetrics fm(font());
    const QChar widest = widestDigit(fm);
    const auto &shapes = ci.tally.shapes;
    for (const auto &[key, cells] : shapes) {
        // A shape another one held covers (no more whole digits, decimals or sign) is no wider.
        const bool covered = std::any_of(shapes.begin(), shapes.end(), [k = key](const auto &o) {
            return o.first != k && keyWhole(o.first) >= keyWhole(k) && keyDecimals(o.first) >= keyDecimals(k)
                   && keyNegative(o.first) >= keyNegative(k);
        });
        if (covered)
            continue;
        // The widest figure of the shape: nines (so a format that rounds shows its carry), in
        // the column's format, every digit as wide as the font's widest.
        QString figure = keyNegative(key) ? QStringLiteral("-") : QString();
        figure += QString(std::max(keyWhole(key), 1), QLatin1Char('9'));
        if (keyDecimals(key) > 0)
            figure += QLatin1Char('.') + QString(keyDecimals(key), QLatin1Char('9'));
        ++m_figureWork.widthsMeasured;
        if (ci.format.isEmpty()) {
            need = std::max(need, widestDigitsWidth(fm, widest, figure));
            continue;
        }
        need = std::max(need, widestDigitsWidth(fm, widest, vb::FormatVariant(figure, ci.format)));
        // A format may show a figure below zero otherwise ("(1.00)"): the positive one too.
        if (keyNegative(key))
            need = std::max(need, widestDigitsWidth(fm, widest, vb::FormatVariant(figure.mid(1), ci.format)));
    }
    for (const auto &[px, cells] : ci.tally.measured)
        need = std::max(need, int(px));
    if (!ci.figLargest.isEmpty()) {
        const QString shown = ci.format.isEmpty() ? ci.figLargest : vb::FormatVariant(ci.figLargest, ci.format);
        need = std::max(need, widestDigitsWidth(fm, widest, shown));
    }
    // The text's room in a cell, inverted: what the cell must be for the figure to fit, and a
    // pixel for the text's own rounding.
    ci.figTwips = need > 0 ? vb::PixelsToTwips(need + 1 - textRoomPx(0)) : 0;
    ci.figStale = false;
    return ci.figTwips;
}

QeFlexGrid::FigureFit QeFlexGrid::figureFitted(int row, int col, const QString &shown, const QFont &font, int cellPx) const
{
    FigureFit fit;
    fit.text = shown;
    if (shown.isEmpty() || row < m_fixedRows || !m_store.col(col).figures)
        return fit;
    // cellPx is the cell less its grid line, as the view hands a cell to paint.
    const int room = textRoomPx(cellPx + (showGrid() ? 1 : 0));
    const QFontMetrics fm(font);
    if (fm.horizontalAdvance(shown) <= room || !parseCellNumber(shown.toUtf8().constData()).ok)
        return fit;
    // As a spreadsheet shows a figure its cell is too narrow for: never some of its digits, but
    // as many "#" as fit, across the whole cell when the margins leave room for none.
    fit.text = QeFigureBoxes::HashesFitting(font, room);
    if (fit.text.isEmpty()) {
        fit.text = QeFigureBoxes::HashesFitting(font, cellPx);
        fit.ownRoom = !fit.text.isEmpty();
    }
    fit.cut = true;
    return fit;
}

QString QeFlexGrid::ColComboList(int col) const { return col >= 0 && col < Cols() ? m_store.col(col).comboList : QString(); }

void QeFlexGrid::setColComboList(int col, const QString &list)
{
    if (col < 0 || col >= Cols())
        return;
    ColInfo &ci = m_store.col(col);
    ci.comboList = list;
    parseComboList(list, ci.combo, ci.comboHasIds);
    touch(DirtyPaint);
}

QString QeFlexGrid::ColEditMask(int col) const { return col >= 0 && col < Cols() ? m_store.col(col).editMask : QString(); }

void QeFlexGrid::setColEditMask(int col, const QString &mask)
{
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

void QeFlexGrid::setColPosition(int col, int position)
{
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
    return vb::PixelsToTwips(colViewX(col) + viewport()->x());
}

int QeFlexGrid::RowPos(int row)
{
    if (row < 0 || row >= Rows())
        return 0;
    ensureSynced();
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
    if (row == m_row && col == m_col) {
        // The cell made current again from code is brought into view as a move brings it.
        if (!fromView && (scroll || m_rowSel != row || m_colSel != col)) {
            m_rowSel = row;
            m_colSel = col;
            m_scrollToCurrent = m_scrollToCurrent || scroll;
            touch(DirtyCurrent);
        }
        return;
    }
    emit LeaveCell();
    m_row = m_rowSel = row;
    m_col = m_colSel = col;
    if (!fromView) {
        m_scrollToCurrent = m_scrollToCurrent || scroll;
        touch(DirtyCurrent);
    }
    emit EnterCell();
    emit AfterRowColChange(oldRow, oldCol, row, col);
}

void QeFlexGrid::setRow(int row)
{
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
    moveCursorTo(row1, col1, false);
    m_rowSel = row2;
    m_colSel = col2;
    touch(DirtyCurrent);
    emit SelChange();
}

void QeFlexGrid::setSelectionMode(int mode)
{
    m_selectionMode = mode;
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
    const int vr = rowAt(0);
    const int r = gridRowOf(vr < 0 ? 0 : vr);
    return r < 0 ? m_fixedRows : r;
}

void QeFlexGrid::setTopRow(int row)
{
    ensureSynced();
    auto it = std::lower_bound(m_visibleRows.begin(), m_visibleRows.end(), row);
    if (it == m_visibleRows.end())
        return;
    const int vr = int(it - m_visibleRows.begin());
    verticalScrollBar()->setValue(vr);
}

int QeFlexGrid::BottomRow()
{
    ensureSynced();
    int vr = rowAt(viewport()->height() - 1);
    if (vr < 0)
        vr = int(m_visibleRows.size()) - 1;
    const int r = gridRowOf(vr);
    return r < 0 ? m_fixedRows : r;
}

void QeFlexGrid::ShowCell(int row, int col)
{
    ensureSynced();
    const QModelIndex idx = viewIndex(row, std::max(col, 0));
    if (idx.isValid())
        scrollTo(idx);
}

void QeFlexGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_syncing)
        return;
    int r = current.isValid() ? gridRowOf(current.row()) : -1;
    int c = current.isValid() ? current.column() : -1;
    if (c >= 0 && c < m_fixedCols && Cols() > m_fixedCols) {
        c = m_fixedCols;
        touch(DirtyCurrent);
    }
    if (r == m_row && c == m_col)
        return;
    bool cancel = false;
    emit BeforeRowColChange(m_row, m_col, r, c, &cancel);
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
        const int otherRow = range.top() == cur.row() ? range.bottom() : range.top();
        const int otherCol = range.left() == cur.column() ? range.right() : range.left();
        m_rowSel = gridRowOf(otherRow);
        m_colSel = otherCol;
        emit SelChange();
        return;
    }
}

int QeFlexGrid::firstScrollableCol() const
{
    for (int c = m_fixedCols; c < Cols(); ++c)
        if (!isColumnHidden(c))
            return c;
    return m_fixedCols;
}

QModelIndex QeFlexGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // On a hidden column (an id column outside developer mode) the view finds no cell to go
    // to up or down, the column having no place on the screen: the cursor goes from row to
    // row in its own column, a page as far as a shown cell of its row would.
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && isColumnHidden(cur.column())) {
        const int last = m_model->rowCount() - 1;
        const int top = rowViewportPosition(cur.row());
        int vr = -1;
        switch (action) {
        case MoveUp:
            vr = std::max(cur.row() - 1, 0);
            break;
        case MoveDown:
            vr = std::min(cur.row() + 1, last);
            break;
        case MovePageUp:
            vr = rowAt(top - viewport()->height());
            if (vr < 0)
                vr = 0;
            break;
        case MovePageDown:
            vr = rowAt(top + rowHeight(cur.row()) - 1 + viewport()->height());
            if (vr < 0)
                vr = last;
            break;
        default:
            break;
        }
        if (vr >= 0)
            return m_model->index(vr, cur.column());
    }
    QModelIndex idx = QTableView::moveCursor(action, modifiers);
    if (idx.isValid() && idx.column() < m_fixedCols && Cols() > m_fixedCols) {
        // Home goes to the first column the cursor may stand on; Left stays at the edge.
        if (action == MoveHome)
            return m_model->index(idx.row(), firstScrollableCol());
        if (action == MoveLeft || action == MovePrevious)
            return currentIndex().isValid() ? currentIndex() : m_model->index(idx.row(), m_fixedCols);
        return m_model->index(idx.row(), m_fixedCols);
    }
    return idx;
}
