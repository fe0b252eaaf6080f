/*
 * Shows any query's rows in a grid beneath a heading, with Export, Print and Close. A caller fills
 * it in one of two ways. Connect_QBReports hands the SQL text to the shared grid filler and may
 * add a totals row. ShowStockTransactions reads a recordset field by field into a fixed
 * eleven-column layout and totals the quantity. Both put a message in the footer label when the
 * query cannot be read. The window centres itself on its first show only.
 */
#include "reports/frmRpt_QueryBased.h"

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/QeSheetCells.h"
#include "lists/basQeFlexGrid.h"
#include "platform/QeControls.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>

namespace {
using QeControls::px;
using QeControls::TwipsRect;

// Makes a command button 960 by 615 twips on the top row, 120 twips down, at the given left edge.
QPushButton *button(QWidget *parent, const char *name, const QString &text, double left)
{
    QPushButton *b = QeControls::MakeButton(parent, QString::fromLatin1(name), text);
    QFont f(QStringLiteral("Verdana"));
    f.setPointSizeF(8.25);
    b->setFont(f);
    b->setGeometry(TwipsRect(left, 120, 960, 615));
    return b;
}

// The recordset fields read for each row, in the grid's column order from column 1; index 5 is the
// date, which is formatted before it is shown.
const char *const StockFields[] = {
    "CompCode", "Godown", "TransWith", "VoucherType", "VNo", "VoucherDate", "ProductName", "ProdUnit", "TransQty", "Remarks",
};
} // namespace

frmRpt_QueryBased::frmRpt_QueryBased(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRpt_QueryBased"));
    setWindowTitle(QStringLiteral("QBReports"));
    QeControls::FixedDialogFrame(this);
    QFont f(QStringLiteral("Calibri"));
    f.setPointSizeF(9.75);
    setFont(f);
    setFixedSize(px(13890), px(9885));

    lbHdr = new QLabel(QStringLiteral("lbHdr"), this);
    lbHdr->setObjectName(QStringLiteral("lbHdr"));
    lbHdr->setGeometry(TwipsRect(120, 120, 10335, 615));
    cmdExport = button(this, "cmdExport", QStringLiteral("&Export"), 10560);
    cmdPrint = button(this, "cmdPrint", QStringLiteral("&Print"), 11640);
    cmdClose = button(this, "cmdClose", QStringLiteral("&Close"), 12720);
    QeWindowActs::SetButtonKind(cmdClose, QeWindowActs::ButtonKind::DropsTyping);
    fg = new QeFlexGrid(this);
    fg->setObjectName(QStringLiteral("fg"));
    fg->setGeometry(TwipsRect(120, 960, 13455, 8535));
    lbFooter = new QLabel(QStringLiteral("lbFooter"), this);
    lbFooter->setObjectName(QStringLiteral("lbFooter"));
    lbFooter->setGeometry(TwipsRect(120, 9600, 13455, 255));

    connect(cmdExport, &QPushButton::clicked, this, [this] { cmdExport_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(fg, &QeFlexGrid::DblClick, this, [this] { fg_DblClick(); });
    basQeGlobal::RegisterForm(this);
}

frmRpt_QueryBased::~frmRpt_QueryBased() = default;

// m_loaded limits the centring to the first show, so a window that is moved and shown again keeps
// its place.
void frmRpt_QueryBased::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        basQeGlobal::CenterForm(this);
    }
}

// The heading, grid, print orientation and footer are all reset before the empty-query return, so
// nothing from an earlier report stays.
void frmRpt_QueryBased::Connect_QBReports(int nType, const QString &sQry, const QString &sFilter, const QString &sHdr,
                                          bool HideFirstCol, const QString &CommaSepColsToSum)
{
    Q_UNUSED(sFilter);
    m_type = nType;
    lbHdr->setText(sHdr);
    setWindowTitle(sHdr);
    basQeFlexGrid::ResetGrid(fg, QString(), 0);
    m_orientation = 0;
    lbFooter->setText(QString());
    if (sQry.isEmpty())
        return;
    basQeFlexGrid::FillGridFromQuery(fg, sQry, HideFirstCol && !IsDevMode, QeFlexGrid::flexSelectionListBox,
                                     QeFlexGrid::flexSearchFromTop, QeFlexGrid::flexExNone, false, QString(), false);
    if (fg->Cols() < 2) {
        // A filled grid has the serial column and at least one field: the query did not run.
        lbFooter->setText(QStringLiteral("The report could not be read from the database."));
        return;
    }
    if (!CommaSepColsToSum.isEmpty() && fg->Rows() > 1) {
        // Each element names one column by its number; an element that is no whole number
        // (a list written with commas, say) names none.
        QStringList cols;
        // Example: "3| 5|4,6" becomes "3|5|0". A blank element, a sign or any non-ASCII digit also
        // turns an element into 0.
        for (const QString &item : CommaSepColsToSum.split(QLatin1Char('|'))) {
            const QString t = item.trimmed();
            bool whole = !t.isEmpty();
            for (const QChar ch : t)
                whole = whole && ch.isDigit() && ch.unicode() < 128;
            cols << (whole ? t : QStringLiteral("0"));
        }
        basQeFlexGrid::AddTotalsRow(fg, cols.join(QLatin1Char('|')), true, 0);
    }
}

// Starts from the header row alone, with eleven columns: the serial column, then the ten
// StockFields. Redraw stays off until the function returns.
void frmRpt_QueryBased::ShowStockTransactions(const QString &strSQL, const QString &filter)
{
    const QeRedrawOff redrawOff(fg);
    fg->setRows(1);
    fg->setFormatString(QStringLiteral("SrNo|Comp|Godown|Trans With|VoucherType|VNo|Date|Product|Unit|TransQty|Remarks"));
    basQeFlexGrid::NameRowsBy(fg, {QStringLiteral("VNo"), QStringLiteral("Date")});
    fg->setColAlignment(5, QeFlexGrid::flexAlignLeftCenter);
    // The serial numbers and quantities are figures, shown whole; the rest is text.
    for (int c = 0; c < fg->Cols(); ++c)
        fg->setColDataType(c, c == 0 ? QeFlexGrid::flexDTLong : c == 9 ? QeFlexGrid::flexDTCurrency : QeFlexGrid::flexDTEmpty);
    // Column 6 is noted as a day/month/year date for the spreadsheet export.
    QeSheetCells::NoteColumn(fg, 6, {QeSheetCells::ColumnKind::Date, QStringLiteral("dd/MM/yyyy")});
    QeRecordsetPtr rs = cSQL->GetRecordset(strSQL, true);
    bool read = rs && rs->IsOpen();
    if (read) {
        try {
            if (!filter.isEmpty())
                rs->SetFilter(filter);
            // AddGridRow appends the row before its cells are written; each field goes to column i
            // + 1, after the serial column.
            while (!rs->IsEOF()) {
                const int r = basQeFlexGrid::AddGridRow(fg, true, false);
                for (int i = 0; i < 10; ++i) {
                    const QString field = QString::fromLatin1(StockFields[i]);
                    const QString text = i == 5 ? basQeGlobal::FormatDate(vb::CDate(rs->Value(field))) : rs->Text(field);
                    fg->setTextMatrix(r, i + 1, text);
                }
                rs->MoveNext();
            }
        } catch (const QeSqlError &) {
            // A query without the listing's fields (or a filter it cannot apply): no half rows.
            read = false;
            fg->setRows(1);
        }
        // The recordset is disconnected whether or not the loop threw.
        cSQL->DisconnectRecordset(rs);
    }
    lbFooter->setText(read ? QString() : QStringLiteral("The stock transactions could not be read from the database."));
    // The quantity column 9 is totalled only when there are data rows.
    if (fg->Rows() > 1)
        basQeFlexGrid::AddTotalsRowForRange(fg, 9, 9, false);
    fg->AutoSize(0, fg->Cols() - 1, false, 30);
}

// Prints with the heading text as the title and m_orientation, which Connect_QBReports sets to 0.
void frmRpt_QueryBased::cmdPrint_Click()
{
    basQeFlexGrid::PrintGrid(fg, lbHdr->text(), 330, m_orientation, true, 0, 0);
}

void frmRpt_QueryBased::cmdExport_Click() { basQeFlexGrid::ExportGridToCSV(fg, QString(), true); }

void frmRpt_QueryBased::cmdClose_Click() { close(); }

void frmRpt_QueryBased::fg_DblClick()
{
    // A report row opens nothing: the report kinds carry no document to open.
}
