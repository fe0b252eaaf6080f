// The invoice window's grids: clearing the entry and laying out the goods, service and summary
// grids, taking a goods line from the product-line pop-up and filling it from the product,
// service lines, cell edits and the cursor's way through them, deleting a goods line, the
// tax columns of a within-state or out-of-state invoice and the grids' focus colours.
#include "invoice/frmAddEdit_Invoice.h"

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "lists/basQeFlexGrid.h"
#include "lists/frmPopup_SelProd.h"
#include "platform/QeControls.h"
#include "platform/QeEntryHabits.h"
#include "platform/QeFigure.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "records/documents/InvoiceCompute.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>

#include <memory>

namespace {

const QString kGoodsFormat = QStringLiteral(
    "SrNo|Product Name|Description|HSNCode|Qty|Unit|Rate|Dis%|TaxableAmt|SGST%|CGST%|IGST%|Cess%|NetRate|"
    "Amount|DetailID|ProdID|MQty|MUnitID|AQty|AUnitID|SelUnitID|UR|Discount|SGST|CGST|IGST|Cess");
const QString kServiceFormat = QStringLiteral(
    "SrNo|Service Head|Description|HSNCode|TaxableService|SGST%|CGST%|IGST%|Cess%|Amount|SGST|CGST|IGST|Cess");

constexpr quint32 kAlternateRow = 0xC0FFFF;          // red 255, green 255, blue 192

// Designed widths in twips of the shown goods and service columns up to Amount; the Description
// takes what the grid's width leaves (0 here).
constexpr int kGoodsWidths[] = {500, 2000, 0, 1000, 700, 1000, 800, 700, 1000, 700, 700, 700, 700, 1000, 1200};
constexpr int kServiceWidths[] = {500, 2000, 0, 2700, 2500, 700, 700, 700, 700, 2200};
constexpr int kGoodsOthersTwips = 12900;             // the Description is the grid's width less this

QString n(int v) { return QString::number(v); }

} // namespace

// ---- cells ----

Currency frmAddEdit_Invoice::cellCur(const QeFlexGrid *grid, int row, int col)
{
    // Parses the cell's shown text with Currency::fromText, so a value reads back as the grid
    // displays it, not as it was computed.
    return Currency::fromText(grid->TextMatrix(row, col));
}

// Callers test the result with ">= 1", as EditGoodsLine does with the product id, so the 0 from an
// empty toIntHalfEven result makes a row count as having no product.
int frmAddEdit_Invoice::cellInt(const QeFlexGrid *grid, int row, int col)
{
    // The id columns hold ids the window put there; one that no 32-bit id can be is none.
    return cellCur(grid, row, col).toIntHalfEven().value_or(0);
}

// Writes the value as toPlainText, the form cellCur parses, so figures stored in hidden columns
// can be read back with cellCur.
void frmAddEdit_Invoice::setCellCur(QeFlexGrid *grid, int row, int col, Currency value)
{
    grid->setTextMatrix(row, col, value.toPlainText());
}

// ---- clearing and layout ----

void frmAddEdit_Invoice::ClearInvoice()
{
    // Resets the header controls: each combo goes to index -1, Qt's no-selection state, rather
    // than to its first item.
    txtPInvNo->clear();
    cboPartyName->setCurrentIndex(-1);
    cboFinComp->setCurrentIndex(-1);
    chkIsFinance->setChecked(false);
    txtWCName->clear();
    txtWCAdd->clear();
    txtWCMobile->clear();
    txtWCEmail->clear();
    cboCashLgr->setCurrentIndex(-1);
    txtCreditDays->clear();
    txtPkgs->clear();
    txtWBillRefNo->clear();
    cboTransporter->setCurrentIndex(-1);
    txtDiscount->clear();
    txtRemark->clear();
    txtNPRemarks->clear();
    txtBiltyNo->clear();
    txtVehNo->clear();
    txtChalanNo->clear();
    cboConsignee->setCurrentIndex(-1);
    txtShippingAdd->clear();
    cboGodown->setCurrentIndex(-1);
    // The creator label is set to CurUserName instead of being cleared, while the last-alteration
    // label is emptied.
    lbCreateBy->setText(CurUserName);
    lbLastAlter->clear();
    lbRoundup->clear();
    lbNetAmt->clear();
    lbTotalAmt->clear();
    lbAdd1->clear();

    // Only when ThisDataMode is 1 is a new invoice number fetched; in other modes txtVNo keeps its
    // text.
    if (ThisDataMode == 1) { SetNextInvoiceNo(); }
    // Rebuilding the grids drops every goods and service line and reads the service list from the
    // database again.
    layOutGrids();
}

void frmAddEdit_Invoice::layOutGrids()
{
    // Summary
    fs->Clear();
    // One header row plus the seven caption rows filled by the loop below, which reads captions[r
    // - 1] for rows 1 to 7.
    fs->setRows(8);
    fs->setCols(2);
    fs->setFixedCols(0);
    fs->setFixedRows(1);
    fs->setFormatString(QStringLiteral("Description|Value"));
    fs->setColWidth(0, 1500);
    fs->setColWidth(1, 1300);
    // The values are figures, as wide as the largest amount the books keep, wider for a larger
    // total; the box takes the width of its columns.
    fs->setColFigureRule(1, QeFigure::Amount(QStringLiteral("Value")));
    basQeFlexGrid::FormatHeaderRow(fs);
    fs->setEditable(QeFlexGrid::flexEDNone);
    const QStringList captions = {QStringLiteral("Total Qty"), QStringLiteral("Total Disc"),
                                  QStringLiteral("Taxable Value"), QStringLiteral("CGST"), QStringLiteral("SGST"),
                                  QStringLiteral("IGST"), QStringLiteral("Cess")};
    // Each row is unhidden here, so after a layout the CGST, SGST and IGST rows are all shown
    // until ShowTaxColumns runs again.
    for (int r = 1; r <= 7; ++r) {
        fs->setTextMatrix(r, 0, captions[r - 1]);
        fs->setTextMatrix(r, 1, QString());
        fs->setRowHidden(r, false);
        // Only the total-quantity value is centred; the money rows are right-aligned.
        fs->setCell(QeFlexGrid::flexcpAlignment, r, 1,
                    r == sumTotalQty ? QeFlexGrid::flexAlignCenterCenter : QeFlexGrid::flexAlignRightCenter);
    }

    // Goods
    fp->Clear();
    fp->setRows(1);
    fp->setCols(1);
    // The width and data-type loops below address columns by the g-prefixed indices, and
    // kGoodsWidths is read by index up to gAmount, so both must follow this caption order.
    fp->setFormatString(kGoodsFormat);
    fp->setEditable(QeFlexGrid::flexEDKbdMouse);
    // The columns from DetailID to Cess (ids, master and alternate quantities, unit relation and
    // per-line tax amounts) stay hidden unless IsDevMode is set.
    for (int c = gDetailID; c < GoodsColCount; ++c) { fp->setColHidden(c, !IsDevMode); }
    for (int c = 0; c <= gAmount; ++c) {
        if (c != gDescription) { fp->setColWidth(c, kGoodsWidths[c]); }
    }
    // The shown goods columns other than Description come to 12700 twips in kGoodsWidths; for
    // example, if PixelsToTwips gives 18000 for the grid, Description gets 18000 - 12900 = 5100
    // twips.
    const int descWidth = vb::PixelsToTwips(fp->width()) - kGoodsOthersTwips;
    fp->setColWidth(gDescription, descWidth);
    // The Description gives the figure columns what they need beyond their widths, down to its
    // header; past that the grid scrolls.
    fp->setColGivesRoom(gDescription, true);
    basQeFlexGrid::FormatHeaderRow(fp);
    fp->setColFormat(gAmount, QStringLiteral("#.00"));
    // Quantities, rates, percentages and amounts are figures, the ids whole numbers.
    for (int c : {gQty, gRate, gDisPct, gTaxableAmt, gSGSTPct, gCGSTPct, gIGSTPct, gCessPct, gNetRate, gAmount,
                  gMQty, gAQty, gUR, gDiscount, gSGST, gCGST, gIGST, gCess}) {
        // The figure columns are typed as currency and the id columns as long, matching the
        // cellCur and cellInt reads done on them.
        fp->setColDataType(c, QeFlexGrid::flexDTCurrency);
    }
    for (int c : {gDetailID, gProdID, gMUnitID, gAUnitID, gSelUnitID}) { fp->setColDataType(c, QeFlexGrid::flexDTLong); }
    for (int c : {gSrNo, gProductName, gHSNCode}) { fp->setColAlignment(c, QeFlexGrid::flexAlignLeftCenter); }
    // Alternate rows take the colour defined by kAlternateRow.
    fp->setBackColorAlternate(kAlternateRow);

    // Services
    fg->Clear();
    fg->setRows(1);
    fg->setCols(1);
    fg->setFormatString(kServiceFormat);
    basQeFlexGrid::FormatHeaderRow(fg);
    for (int c = 0; c <= sAmount; ++c) {
        if (c != sDescription) { fg->setColWidth(c, kServiceWidths[c]); }
    }
    // The service grid reuses the goods grid's Description width; its other shown columns in
    // kServiceWidths also total 12700 twips, so the same width fits both grids.
    fg->setColWidth(sDescription, descWidth);
    fg->setColGivesRoom(sDescription, true);
    // The service tax-amount columns from SGST on are hidden unless IsDevMode is set.
    for (int c = sSGST; c < ServiceColCount; ++c) { fg->setColHidden(c, !IsDevMode); }
    // While this list is empty, fg_BeforeEdit refuses every service cell, so with no enabled
    // service products the service grid cannot be edited.
    m_serviceList = cSQL->GetString(
        QStringLiteral("Select ProductID,ProductName From Products Where IsDisabled=0 and IsService <> 0 Order By ProductName"),
        false);
    // The Service Head cell holds the product id from this list: fg_AfterEdit reads it with
    // cellInt, and LoadInvoice writes ProductID into it.
    fg->setColComboList(sServiceHead, m_serviceList);
    fg->setColAlignment(sServiceHead, QeFlexGrid::flexAlignLeftCenter);
    fg->setColAlignment(sHSNCode, QeFlexGrid::flexAlignLeftCenter);
    fg->setColAlignment(sTaxableService, QeFlexGrid::flexAlignRightCenter);
    fg->setColAlignment(sSGSTPct, QeFlexGrid::flexAlignCenterCenter);
    fg->setColAlignment(sCGSTPct, QeFlexGrid::flexAlignCenterCenter);
    fg->setColAlignment(sAmount, QeFlexGrid::flexAlignRightCenter);
    fg->setColAlignment(sSGST, QeFlexGrid::flexAlignRightCenter);
    fg->setColAlignment(sCGST, QeFlexGrid::flexAlignRightCenter);
    for (int c = sTaxableService; c < ServiceColCount; ++c) { fg->setColDataType(c, QeFlexGrid::flexDTCurrency); }
    fg->setEditable(QeFlexGrid::flexEDKbdMouse);
    // Run last, after the value column's figure rule is set, because the summary box's width is
    // computed from that column's width.
    fitToFigures();
}

void frmAddEdit_Invoice::fitToFigures()
{
    // The summary box is as wide as its columns, the value column being as wide as its figures,
    // and the scroll bar its rows need beside them (they are more than its height shows).
    const int scrollBar = fs->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                              ? 0
                              : fs->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, fs);
    // For example, with columns of 1500 + 1300 = 2800 twips, the box is the pixel width of 2800
    // twips, plus the frame on both sides, plus the scroll bar when the policy allows one.
    const int columns = vb::TwipsToPixels(fs->ColWidth(0) + fs->ColWidth(1)) + 2 * fs->frameWidth() + scrollBar;
    // std::max keeps the box from being narrower than QeControls::px(2955), however narrow its
    // columns are.
    fs->setFixedWidth(std::max(QeControls::px(2955), columns));
}

void frmAddEdit_Invoice::ShowTaxColumns()
{
    // In dev mode every tax column and summary row stays as layOutGrids left it.
    if (IsDevMode) { return; }
    // Any cboInterstate index other than 0 counts as out-of-state. The goods IGST% column is never
    // hidden here, and fp_AfterEdit relies on that when it looks for the next shown column.
    const bool out = cboInterstate->currentIndex() != 0;
    fp->setColHidden(gSGSTPct, out);
    fp->setColHidden(gCGSTPct, out);
    fg->setColHidden(sSGSTPct, out);
    fg->setColHidden(sCGSTPct, out);
    // Skips the summary rows until the summary grid has been laid out with its tax rows.
    if (fs->Rows() > sumCess) {
        fs->setRowHidden(sumCGST, out);
        fs->setRowHidden(sumSGST, out);
        // The IGST row shows where the CGST and SGST rows do not.
        fs->setRowHidden(sumIGST, !out);
    }
    fitToFigures();
}

// ---- goods lines ----

void frmAddEdit_Invoice::fp_DblClick()
{
    // Only a double-click on the Product Name cell of a data row opens the product-line pop-up.
    if (fp->Row() > 0 && fp->Col() == gProductName) { EditGoodsLine(); }
}

void frmAddEdit_Invoice::fp_KeyDown(int *keyCode, int)
{
    const int k = *keyCode;
    if (fp->Row() > 0 && fp->Col() == gProductName && ((k >= 65 && k <= 90) || k == 13)) {
        *keyCode = 0;
        EditGoodsLine();
    }
}

void frmAddEdit_Invoice::EditGoodsLine()
{
    const int row = fp->Row();
    if (row < 1) { return; }
    // A new row has no product id, so the pop-up opens with a default quantity, unit 0 and an
    // empty description; an existing line seeds the pop-up with its own values.
    const int prodID = cellInt(fp, row, gProdID);
    Currency qty;
    int unitID = 0;
    QString desc;
    if (prodID >= 1) {
        qty = cellCur(fp, row, gQty);
        unitID = cellInt(fp, row, gSelUnitID);
        desc = fp->TextMatrix(row, gDescription);
    }
    // A fresh pop-up for every use, gone again afterwards.
    auto pop = std::make_unique<frmPopup_SelProd>(this);
    pop->Connect_SelProd(ThisVTypeID, ThisDataMode, prodID, qty, unitID, desc);
    ThisApp::ShowModal(pop.get());
    // When the pop-up closes without saving, the row is left unchanged.
    if (!pop->popup_IsDataSaved) { return; }
    // The pop-up's values are copied into pick before reset() destroys the pop-up, because they
    // cannot be read from it afterwards.
    GoodsLinePick pick;
    pick.ProdID = pop->popup_ProdID;
    pick.Qty_SelectedUnit = pop->popup_Qty_SelectedUnit;
    pick.SelUnitID = pop->popup_SelUnitID;
    pick.Qty_MasterUnit = pop->popup_Qty_MasterUnit;
    pick.MasterUnitID = pop->popup_MasterUnitID;
    pick.Qty_AltUnit = pop->popup_Qty_AltUnit;
    pick.AltUnitID = pop->popup_AltUnitID;
    pick.Reln = pop->popup_Reln;
    pick.Description = pop->popup_Description;
    pop.reset();
    TakeGoodsLine(row, pick);
}

void frmAddEdit_Invoice::TakeGoodsLine(int row, const GoodsLinePick &pick)
{
    // Returns without a change for a header row or an index past the grid.
    if (row < 1 || row >= fp->Rows()) { return; }
    // The quantities, unit ids and unit relation are written first, because FillGoodsLine reads
    // gSelUnitID and gUR from the row to choose the unit name and the rate.
    setCellCur(fp, row, gQty, pick.Qty_SelectedUnit);
    fp->setTextMatrix(row, gDescription, pick.Description);
    fp->setTextMatrix(row, gProdID, n(pick.ProdID));
    setCellCur(fp, row, gMQty, pick.Qty_MasterUnit);
    fp->setTextMatrix(row, gMUnitID, n(pick.MasterUnitID));
    setCellCur(fp, row, gAQty, pick.Qty_AltUnit);
    fp->setTextMatrix(row, gAUnitID, n(pick.AltUnitID));
    fp->setTextMatrix(row, gSelUnitID, n(pick.SelUnitID));
    setCellCur(fp, row, gUR, pick.Reln);
    FillGoodsLine(row, pick.ProdID);
    CalculateInvoice();
    // Unless ThisDataMode is 3, the cursor moves to the next row's Product Name, and a row is
    // added when this was the last one.
    if (ThisDataMode != 3) { moveToNextRow(fp, row, gProductName, true); }
}

void frmAddEdit_Invoice::FillGoodsLine(int row, int prodID)
{
    const QString sql = QStringLiteral(
        "SELECT Products.CessRate,Products.ProductName,Products.ProdUnitID, Products.HSNCode, GSTGroups.SGST,GSTGroups.CGST, "
        "Products.MRP,Products.PurRate  FROM GSTGroups INNER JOIN Products ON GSTGroups.GSTGroupID = Products.GSTGroupID"
        " Where Products.ProductId=") + n(prodID);
    QeRecordsetPtr rs = cSQL->GetRecordset(sql);
    try {
        if (rs && rs->IsOpen() && !rs->IsEOF()) {
            fp->setTextMatrix(row, gProductName, rs->Text(QStringLiteral("ProductName")));
            fp->setTextMatrix(row, gUnit, ThisApp::GetProdUnitName(cellInt(fp, row, gSelUnitID)));
            setCellCur(fp, row, gSGSTPct, Currency::fromVariant(rs->Value(QStringLiteral("SGST"))));
            setCellCur(fp, row, gCGSTPct, Currency::fromVariant(rs->Value(QStringLiteral("CGST"))));
            fp->setTextMatrix(row, gHSNCode, rs->Text(QStringLiteral("HSNCode")));
            setCellCur(fp, row, gCessPct, Currency::fromVariant(rs->Value(QStringLiteral("CessRate"))));
            Currency base;
            // Voucher types 7 and 9 price from MRP and types 6 and 8 from PurRate; any other type
            // leaves base default-constructed.
            if (ThisVTypeID == 7 || ThisVTypeID == 9) {
                base = Currency::fromVariant(rs->Value(QStringLiteral("MRP")));
            } else if (ThisVTypeID == 6 || ThisVTypeID == 8) {
                base = Currency::fromVariant(rs->Value(QStringLiteral("PurRate")));
            }
            const int masterUnit = Currency::fromVariant(rs->Value(QStringLiteral("ProdUnitID"))).toIntHalfEven().value_or(0);
            // A line in the product's master unit takes base unchanged; in any other unit,
            // AlternateUnitRate derives the rate from base and the line's unit relation.
            const Currency rate = cellInt(fp, row, gSelUnitID) == masterUnit
                                      ? base
                                      : InvoiceCompute::AlternateUnitRate(base, cellCur(fp, row, gUR));
            setCellCur(fp, row, gRate, rate);
        }
    } catch (const QeSqlError &) {
        // A product that cannot be read leaves the row as the pop-up filled it.
    }
    // Runs after both the normal path and a caught error, since the catch swallows the exception.
    cSQL->DisconnectRecordset(rs);
}

void frmAddEdit_Invoice::DeleteGoodsRow()
{
    const int row = fp->Row();
    // The last row cannot be deleted: with Rows() = 4, only rows 1 and 2 qualify, and row 3 does
    // not.
    if (fp->Rows() < 2 || row < 1 || row >= fp->Rows() - 1) { return; }
    // The row is hidden, not removed, so later row indices do not shift; the totals and
    // CheckFiguresInRange skip hidden rows.
    fp->setRowHidden(row, true);
    CalculateInvoice();
    // Every row keeps its own index as its number, so the others keep theirs.
    basQeFlexGrid::RenumberSerialColumn(fp, true);
}

bool frmAddEdit_Invoice::goodsColShown(int col) const { return !fp->ColHidden(col); }

void frmAddEdit_Invoice::moveToNextRow(QeFlexGrid *grid, int row, int col, bool numbered)
{
    // numbered is passed to AddGridRow: goods rows get a serial number, service rows do not.
    if (row >= grid->Rows() - 1) { basQeFlexGrid::AddGridRow(grid, numbered, false); }
    grid->setRow(row + 1);
    grid->setCol(col);
}

void frmAddEdit_Invoice::fp_BeforeEdit(int row, int col, bool *cancel)
{
    // The header row and every column not listed below are refused, so the product, quantity and
    // description change only through the pop-up.
    if (row < 1) {
        *cancel = true;
        return;
    }
    switch (col) {
    case gRate:
        // Each editable column gets a figure rule that limits what may be typed; the GST and cess
        // rules are named after the column's header caption.
        fp->setEditFigure(QeFigure::Rate(QStringLiteral("Rate")));
        break;
    case gSGSTPct: case gCGSTPct: case gIGSTPct:
        // As a GST group's rates: CGST % and SGST % up to 100, IGST % (their sum) up to 200.
        fp->setEditFigure(InvoiceCompute::LineGSTRate(fp->TextMatrix(0, col), col == gIGSTPct));
        break;
    case gCessPct:
        // A cess may exceed 100 per cent.
        fp->setEditFigure(QeFigure::Rate(fp->TextMatrix(0, col)));
        break;
    case gDisPct:
        // No more than the whole line.
        fp->setEditFigure(QeFigure::Percent(QStringLiteral("Dis%")));
        break;
    default: *cancel = true; break;
    }
}

void frmAddEdit_Invoice::fp_AfterEdit(int row, int col)
{
    // Returns the first of cols that is shown, or Cess% if none is. For out-of-state invoices
    // SGST% is hidden, so after Dis% the cursor goes to IGST%.
    auto firstShown = [this](std::initializer_list<int> cols) {
        for (int c : cols) {
            if (goodsColShown(c)) { return c; }
        }
        return int(gCessPct);
    };
    switch (col) {
    case gRate:
        fp->setCol(gDisPct);
        break;
    case gDisPct:
        fp->setCol(firstShown({gSGSTPct, gIGSTPct, gCessPct}));
        break;
    case gSGSTPct:
        fp->setCol(firstShown({gCGSTPct, gIGSTPct, gCessPct}));
        break;
    case gCGSTPct:
        // After CGST% the cursor skips IGST% and goes to Cess%.
        fp->setCol(gCessPct);
        break;
    case gIGSTPct: {
        const Currency igst = cellCur(fp, row, gIGSTPct);
        // An IGST% entry rewrites CGST% and SGST% as SplitIGSTRate divides it. An entry not above
        // Currency()'s default is put back to that default, and the cursor stays in the column.
        const InvoiceCompute::RateSplit s = InvoiceCompute::SplitIGSTRate(igst);
        setCellCur(fp, row, gCGSTPct, s.CGSTPct);
        setCellCur(fp, row, gSGSTPct, s.SGSTPct);
        if (igst <= Currency()) { setCellCur(fp, row, gIGSTPct, Currency()); }
        break;
    }
    case gCessPct:
        moveToNextRow(fp, row, gProductName, true);
        break;
    default:
        break;
    }
    // Runs after every edit, including columns that do not move the cursor, so the totals always
    // follow the cells.
    CalculateInvoice();
}

// ---- service lines ----

void frmAddEdit_Invoice::fg_BeforeEdit(int row, int col, bool *cancel)
{
    if (m_serviceList.isEmpty() || row < 1) {
        *cancel = true;
        return;
    }
    switch (col) {
    // Service Head and HSN Code are edited without a figure rule.
    case sServiceHead: case sHSNCode: break;
    case sTaxableService:
        fg->setEditFigure(QeFigure::Amount(QStringLiteral("Taxable Value")));
        break;
    case sSGSTPct: case sCGSTPct:
        fg->setEditFigure(InvoiceCompute::LineGSTRate(fg->TextMatrix(0, col), false));
        break;
    default: *cancel = true; break;
    }
}

void frmAddEdit_Invoice::fg_AfterEdit(int row, int col)
{
    switch (col) {
    case sServiceHead: {
        // The chosen head's product supplies the rates, HSN code and description; IGST% is set to
        // SGST% + CGST%, for example 9 + 9 = 18.
        const int id = cellInt(fg, row, sServiceHead);
        bool found = false;
        if (id >= 1) {
            const QString sql = QStringLiteral(
                "SELECT Products.HSNCode,Products.Description,Products.CessRate, GSTGroups.SGST, GSTGroups.CGST FROM GSTGroups"
                " INNER JOIN Products ON GSTGroups.GSTGroupID = Products.GSTGroupID Where Products.ProductID=") + n(id);
            QeRecordsetPtr rs = cSQL->GetRecordset(sql);
            try {
                if (rs && rs->IsOpen() && !rs->IsEOF()) {
                    const Currency sgst = Currency::fromVariant(rs->Value(QStringLiteral("SGST")));
                    const Currency cgst = Currency::fromVariant(rs->Value(QStringLiteral("CGST")));
                    setCellCur(fg, row, sSGSTPct, sgst);
                    setCellCur(fg, row, sCGSTPct, cgst);
                    setCellCur(fg, row, sIGSTPct, sgst + cgst);
                    fg->setTextMatrix(row, sHSNCode, rs->Text(QStringLiteral("HSNCode")));
                    fg->setTextMatrix(row, sDescription, rs->Text(QStringLiteral("Description")));
                    setCellCur(fg, row, sCessPct, Currency::fromVariant(rs->Value(QStringLiteral("CessRate"))));
                    found = true;
                }
            } catch (const QeSqlError &) {
            }
            cSQL->DisconnectRecordset(rs);
        }
        // When the product was found, the cursor moves on to Taxable Service; when it was not, it
        // goes to column 0.
        fg->setCol(found ? int(sTaxableService) : 0);
        break;
    }
    case sHSNCode:
        fg->setCol(sSGSTPct);
        break;
    case sTaxableService: {
        // The value is money: it is taken to the paisa as it is typed (halves to even), so the
        // line, the invoice's total and what is stored and printed are one figure.
        const Currency typed = cellCur(fg, row, sTaxableService);
        // For example, 10.125 becomes 10.12 and 10.135 becomes 10.14.
        const Currency value = typed.roundHalfEven(2);
        if (value != typed) { setCellCur(fg, row, sTaxableService, value); }
        // Only a positive value moves the cursor to the next row's Service Head; otherwise the
        // cursor stays on the value.
        if (value > Currency()) { moveToNextRow(fg, row, sServiceHead, false); }
        else { fg->setCol(sTaxableService); }
        break;
    }
    case sSGSTPct:
        fg->setCol(sCGSTPct);
        break;
    case sCGSTPct:
        // After CGST% the cursor goes back to the same row's Service Head.
        fg->setCol(sServiceHead);
        break;
    default:
        break;
    }
    CalculateInvoice();
}

// ---- focus ----

void frmAddEdit_Invoice::grid_GotFocus(QeFlexGrid *grid)
{
    grid->ShowGridFocus(true);
    // A grid holding only its header row gets the focus colour and nothing else.
    if (grid->Rows() <= grid->FixedRows()) { return; }
    if (grid->Row() < grid->FixedRows()) {
        // A cursor still in the fixed rows moves to the first row not hidden, which passes over
        // deleted goods lines.
        for (int r = grid->FixedRows(); r < grid->Rows(); ++r) {
            if (!grid->RowHidden(r)) {
                grid->setRow(r);
                break;
            }
        }
    }
    if (grid->Col() < 1 || grid->Col() < grid->FixedCols()) {
        // Likewise, the cursor moves to the first column at or after FixedCols() that is not
        // hidden.
        for (int c = grid->FixedCols(); c < grid->Cols(); ++c) {
            if (!grid->ColHidden(c)) {
                grid->setCol(c);
                break;
            }
        }
    }
}

void frmAddEdit_Invoice::grid_LostFocus(QeFlexGrid *grid) { grid->ShowGridFocus(false); }
