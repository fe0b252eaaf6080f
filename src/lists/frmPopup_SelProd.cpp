/*
 * A modal dialog for one product line: a product, a quantity with its unit, and a description,
 * with the quantity worked out in the product's master and alternate units. Connect_SelProd stores
 * the caller's values in the popup_* fields, fills the product and unit lists, and puts the given
 * values back into the controls. Leaving the product box reloads its units and description through
 * FillUnits. Done runs IsValidLine, which reads the product's units and relation and converts the
 * quantity with ConvertQty. The popup_* fields and popup_IsDataSaved are what the caller reads
 * afterwards.
 */
#include "lists/frmPopup_SelProd.h"
#include "platform/QeFigure.h"
#include "platform/QeWindowActs.h"

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/QeEntryHabits.h"
#include "platform/QeWindowFocus.h"
#include "platform/VB.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using QeControls::px;

} // namespace

frmPopup_SelProd::frmPopup_SelProd(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPopup_SelProd"));
    setWindowTitle(QStringLiteral("Select Product"));
    // A fixed-size dialog with a title bar and only a close box.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("Calibri"));
    f.setPointSizeF(9.75);
    setFont(f);

    Label1_0 = new QLabel(QStringLiteral("&Product"), this);
    Label1_0->setObjectName(QStringLiteral("Label1_0"));
    cboProduct = QeControls::MakeComboBox(this, "cboProduct");
    Label1_0->setBuddy(cboProduct);

    Label1_3 = new QLabel(QStringLiteral("&Qty"), this);
    Label1_3->setObjectName(QStringLiteral("Label1_3"));
    txtQty = QeControls::MakeLineEdit(this, "txtQty", 20);
    Label1_3->setBuddy(txtQty);
    cboUnit = QeControls::MakeComboBox(this, "cboUnit");

    Label1_9 = new QLabel(QStringLiteral("Descrip&tion"), this);
    Label1_9->setObjectName(QStringLiteral("Label1_9"));
    txtDesc = QeControls::MakeLineEdit(this, "txtDesc", 60);
    Label1_9->setBuddy(txtDesc);

    lbHelp = new QLabel(this);
    lbHelp->setObjectName(QStringLiteral("lbHelp"));
    lbHelp->setFont(QFont(QStringLiteral("Courier New"), 8));
    QPalette hp = lbHelp->palette();
    hp.setColor(QPalette::WindowText, QColor(0, 0, 255));
    lbHelp->setPalette(hp);
    lbHelp->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    QFont bf(QStringLiteral("MS Sans Serif"));
    bf.setPointSizeF(9.75);
    cmdDone = QeControls::MakeButton(this, "cmdDone", QStringLiteral("&Done"));
    cmdDone->setFont(bf);
    cmdDone->setFixedSize(px(1215), px(615));
    cmdClose = QeControls::MakeButton(this, "cmdClose", QStringLiteral("Cance&l"));
    QeWindowActs::SetButtonKind(cmdClose, QeWindowActs::ButtonKind::DropsTyping);
    cmdClose->setFont(bf);
    cmdClose->setFixedSize(px(1215), px(615));

    auto *grid = new QGridLayout;
    // The first column holds the labels and keeps at least 1440 twips, so the entry controls line
    // up.
    grid->setColumnMinimumWidth(0, px(1440));
    grid->addWidget(Label1_0, 0, 0);
    grid->addWidget(cboProduct, 0, 1, 1, 2);
    grid->addWidget(Label1_3, 1, 0);
    grid->addWidget(txtQty, 1, 1);
    grid->addWidget(cboUnit, 1, 2);
    grid->addWidget(Label1_9, 2, 0);
    grid->addWidget(txtDesc, 2, 1, 1, 2);
    txtQty->setFixedWidth(px(1215));
    QHBoxLayout *buttons = QeControls::ButtonRow({cmdDone, cmdClose});
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(px(120), px(120), px(120), px(120));
    outer->addLayout(grid);
    outer->addWidget(lbHelp, 1);
    outer->addLayout(buttons);

    // Tab order: quantity, unit, description, Done, Cancel, and the product last.
    QeControls::SetTabOrder({txtQty, cboUnit, txtDesc, cmdDone, cmdClose, cboProduct});
    // The first control to focus is chosen each time by activationControl, which depends on
    // HasProduct and on whether the product box is enabled.
    QeWindowFocus::StartIn(this, [this] { return activationControl(); });

    for (QWidget *w : {static_cast<QWidget *>(cboProduct), static_cast<QWidget *>(txtQty),
                       static_cast<QWidget *>(cboUnit), static_cast<QWidget *>(txtDesc)}) {
        // Each entry control's key presses and focus changes reach eventFilter.
        w->installEventFilter(this);
        // The quantity is a figure, as in every amount box.
        QeEntryHabits::Apply(w, QeEntryHabits::EnterMovesOn | (w == txtQty ? QeEntryHabits::DigitsAndPoint : 0));
    }
    QeEntryHabits::KeepFigure(txtQty, QeFigure::Rate(QStringLiteral("Qty")));
    connect(cmdDone, &QPushButton::clicked, this, &frmPopup_SelProd::cmdDone_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmPopup_SelProd::cmdClose_Click);

    // Load
    setFixedSize(px(6375), px(3960));
    basQeGlobal::RegisterForm(this);
    basQeGlobal::CenterForm(this);
    // The help lines are joined with CR LF and shown in a fixed-pitch font, so the colons line up.
    lbHelp->setText(QStringList{
        QStringLiteral("Help"),
        QStringLiteral("Ctrl+A : Create New Product (In Dropdown Box)"),
        QStringLiteral("Ctrl+E : Edit Selected Product(In Dropdown Box)"),
        QStringLiteral("F7     : On DropDown Box To Search By Product Name"),
        QStringLiteral("F8     : On DropDown Box To Search By Product Code"),
    }.join(QStringLiteral("\r\n")));
}

// The order of steps matters. FillUnits reads the product box, so FillProducts must select the
// product first. FillUnits also overwrites the description with the product's own, so the caller's
// description is set after it. Mode 5 locks the product box.
void frmPopup_SelProd::Connect_SelProd(int VTypeID, int nMode, int nProdID, Currency nQty_SelectedUnit,
                                       int nSelUnitID, const QString &nDesc)
{
    ThisVTypeID = VTypeID;
    HasProduct = nProdID > 0;
    ThisMode = nMode;
    popup_ProdID = nProdID;
    popup_Qty_SelectedUnit = nQty_SelectedUnit;
    popup_SelUnitID = nSelUnitID;
    popup_Description = nDesc;

    ClearLine();
    FillProducts(popup_ProdID);
    FillUnits();
    // A zero or negative quantity leaves the box empty rather than showing 0.
    if (popup_Qty_SelectedUnit > Currency()) { txtQty->setText(popup_Qty_SelectedUnit.toPlainText()); }
    // Without a given unit, the first unit chosen by FillUnits stays selected.
    if (popup_SelUnitID > 0) { basQeGlobal::SelectComboByItemData(cboUnit, popup_SelUnitID); }
    txtDesc->setText(popup_Description);
    cboProduct->setEnabled(ThisMode != 5);
}

void frmPopup_SelProd::ClearLine()
{
    // Index -1 shows no item in each box.
    cboUnit->setCurrentIndex(-1);
    cboProduct->setCurrentIndex(-1);
    txtQty->clear();
    txtDesc->clear();
}

void frmPopup_SelProd::FillProducts(int prodID)
{
    try {
        // Only products that are neither services nor disabled are listed, with prodID selected
        // when it is among them.
        cSQL->FillListCombo(cboProduct,
                            QStringLiteral("Select ProductID,ProductName From Products where IsService = 0 and IsDisabled = 0 Order By ProductName"),
                            prodID);
    } catch (const QeSqlError &) {
        // The data layer has reported it; the list stays empty.
    }
}

void frmPopup_SelProd::FillUnits()
{
    // Both are cleared first, so a box with no product selected leaves no units and no
    // description.
    cboUnit->clear();
    txtDesc->clear();
    const int id = basDBCombo::GetBoundValue(cboProduct);
    if (id <= 0) { return; }
    const QString idText = QString::number(id);
    txtDesc->setText(cSQL->GetText(QStringLiteral("Select Description From Products Where ProductId=") + idText));
    // The product's master and alternate unit ids come back as one comma-joined text, and
    // OfferedUnitIds cleans it before it goes into the IN list.
    const QString unitIds = OfferedUnitIds(cSQL->SQL_GetRecordsInString(
        QStringLiteral("Select ProdUnitID,AltUnitID from Products Where ProductID=") + idText,
        QStringLiteral(","), QStringLiteral(",")));
    // With no valid unit id the unit box stays empty, and IsValidLine will refuse the line.
    if (unitIds.isEmpty()) { return; }
    try {
        cSQL->FillListCombo(cboUnit,
                            QStringLiteral("select ProdUnitID,ProdUnit From ProdUnits Where ProdUnitID in (") + unitIds
                                + QStringLiteral(") Order By ProdUnitID"),
                            -1, false);
    } catch (const QeSqlError &) {
        return;
    }
    // The first unit, the lowest ProdUnitID, is preselected.
    if (cboUnit->count() > 0) { cboUnit->setCurrentIndex(0); }
}

// Keeps each trimmed piece that reads as a positive integer, once, in first-seen order. For
// example, "3, 5,3,0" gives "3,5". Pieces that do not parse read as 0 and are dropped.
QString frmPopup_SelProd::OfferedUnitIds(const QString &storedIds)
{
    QStringList ids;
    for (const QString &id : storedIds.split(QLatin1Char(','))) {
        const QString t = id.trimmed();
        if (t.toInt() > 0 && !ids.contains(t)) { ids << t; }
    }
    return ids.join(QLatin1Char(','));
}

// reln is how many master units one alternate unit holds. A zero relation counts as 1, and a
// missing alternate unit counts as the master. With reln 12 and q 2 in the alternate unit: master
// 24, alternate 2. With q 10 in the master unit: master 10, alternate 10/12 rounded to 0.83. A
// selected unit that is neither returns false and leaves both outputs untouched.
bool frmPopup_SelProd::ConvertQty(Currency q, int selUnit, int masterUnit, int altUnit, Currency reln,
                                  Currency &qtyMaster, Currency &qtyAlt)
{
    if (reln.isZero()) { reln = Currency(1); }
    if (altUnit == 0) { altUnit = masterUnit; }
    // When both units are one and the relation is 1, both quantities equal q and the selected unit
    // is not compared.
    if (reln == Currency(1) && altUnit == masterUnit) {
        qtyMaster = q;
        qtyAlt = q;
    } else if (selUnit == altUnit) {
        qtyMaster = q * reln;
        qtyAlt = q;
    } else if (selUnit == masterUnit) {
        qtyMaster = q;
        // One rounding of the exact quotient, half to even at two decimals.
        qtyAlt = Currency::mulDiv(q, Currency(1), reln, 2);
    } else {
        return false;
    }
    return true;
}

bool frmPopup_SelProd::IsValidLine()
{
    // All inputs are copied into the popup_* fields before any check, so they hold what was typed
    // even when the line is refused.
    const Currency qty = QeFigure::ValueOf(txtQty->text());
    popup_Qty_SelectedUnit = qty;
    popup_ProdID = basDBCombo::GetBoundValue(cboProduct);
    popup_SelUnitID = basQeGlobal::GetComboItemData(cboUnit);
    // Cleaned as the other free texts (trimmed, tabs and line breaks out, "%" kept), but not
    // escaped: the window that saves the line escapes it once.
    QString desc = vb::Trim(txtDesc->text());
    desc.remove(QLatin1Char('\t')).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    popup_Description = desc;

    // Checks run in order: product, then unit, then a positive quantity. Only the first failure is
    // shown.
    if (popup_ProdID <= 0) {
        vb::MsgBox(QStringLiteral("Select Product"));
        return false;
    }
    if (popup_SelUnitID <= 0) {
        vb::MsgBox(QStringLiteral("Select Product Unit"));
        return false;
    }
    if (qty <= Currency()) {
        vb::MsgBox(QStringLiteral("Select Qty"));
        return false;
    }

    // The outputs are reset before the query, so a refusal below leaves no values from an earlier
    // line.
    popup_Qty_AltUnit = Currency();
    popup_AltUnitID = 0;
    popup_Reln = Currency(1);
    QeRecordsetPtr rs = cSQL->GetRecordset(
        QStringLiteral("Select ProdUnitID,AltUnitID,UnitRelation From Products Where ProductID=") + QString::number(popup_ProdID),
        true);
    bool found = false;
    int masterUnit = 0;
    int altUnit = 0;
    Currency reln;
    try {
        if (rs->IsOpen() && !rs->IsEOF()) {
            // Unit ids that no 32-bit id can be leave the product's units unreadable.
            const std::optional<int> master = Currency::fromVariant(rs->Value(QStringLiteral("ProdUnitID"))).toIntHalfEven();
            const std::optional<int> alt = Currency::fromVariant(rs->Value(QStringLiteral("AltUnitID"))).toIntHalfEven();
            masterUnit = master.value_or(0);
            altUnit = alt.value_or(0);
            reln = Currency::fromVariant(rs->Value(QStringLiteral("UnitRelation")));
            // Found only when both unit ids were read and fit in an int. A missing row or a read
            // error also counts as not found.
            found = master && alt;
        }
    } catch (const QeSqlError &) {
        found = false;
    }
    // The recordset is given back on every path through the read above.
    cSQL->DisconnectRecordset(rs);
    if (!found) {
        vb::MsgBox(QStringLiteral("Error While Extracting Info"));
        return false;
    }

    popup_AltUnitID = altUnit;
    popup_MasterUnitID = masterUnit;
    // These defaults match what ConvertQty applies, so the stored relation and alternate unit are
    // the ones used for the conversion.
    popup_Reln = reln.isZero() ? Currency(1) : reln;
    if (popup_AltUnitID == 0) { popup_AltUnitID = popup_MasterUnitID; }

    if (!ConvertQty(qty, popup_SelUnitID, popup_MasterUnitID, popup_AltUnitID, popup_Reln, popup_Qty_MasterUnit,
                    popup_Qty_AltUnit)) {
        vb::MsgBox(QStringLiteral("Something Wrong"));
        return false;
    }
    // Multiplying by the relation can overflow Currency, and so can the typed quantity itself; any
    // overflow refuses the line.
    if (!QtyInRange(qty, popup_Qty_MasterUnit, popup_Qty_AltUnit)) {
        vb::MsgBox(QStringLiteral("Qty Too Large"));
        return false;
    }
    return true;
}

bool frmPopup_SelProd::QtyInRange(Currency qty, Currency qtyMaster, Currency qtyAlt)
{
    return !qty.isOverflow() && !qtyMaster.isOverflow() && !qtyAlt.isOverflow();
}

void frmPopup_SelProd::search(int kind)
{
    // The current product and its text are offered to the pick list. Only when PickFromPopup
    // returns true is the returned id selected in the box.
    int id = basDBCombo::GetBoundValue(cboProduct);
    QString name = cboProduct->currentText();
    if (ThisApp::PickFromPopup(kind, id, name)) {
        basDBCombo::SelectBoundItem(cboProduct, id);
    }
    // Back from another window of ours: the dialog is active again.
    Form_Activate();
}

// Kinds 103 and 7 are the product lists KindQuery orders by name and by code.
void frmPopup_SelProd::SearchByName() { search(103); }
void frmPopup_SelProd::SearchByCode() { search(7); }

void frmPopup_SelProd::openProductForm(int id, int mode)
{
    // A positive result refills the product list with that product selected; otherwise the list
    // stays as it was.
    const int saved = ThisApp::OpenProductForm(id, mode, false);
    if (saved > 0) { FillProducts(saved); }
    Form_Activate();
}

void frmPopup_SelProd::cmdDone_Click()
{
    // A figure typed out of its box's range is refused before anything is written.
    if (QeEntryHabits::RefuseFigures(this)) { return; }
    if (IsValidLine()) {
        // The flag is set before the dialog closes, so the caller sees it together with the
        // accepted result.
        popup_IsDataSaved = true;
        done(QDialog::Accepted);
    }
}

void frmPopup_SelProd::cmdClose_Click()
{
    // Cancel, Esc and the close box all end here with the flag false and a rejected result.
    popup_IsDataSaved = false;
    done(QDialog::Rejected);
}

void frmPopup_SelProd::reject()
{
    // Esc and the window's close box cancel the line as Cancel does.
    cmdClose_Click();
}

QWidget *frmPopup_SelProd::activationControl()
{
    // With a product given, the product box can be reached only by a click, not by Tab, and the
    // quantity starts. Without one, Tab reaches the box again.
    if (HasProduct) {
        cboProduct->setFocusPolicy(Qt::ClickFocus);
        return txtQty;
    }
    cboProduct->setFocusPolicy(Qt::StrongFocus);
    // With the product locked and no product given, the quantity takes the focus.
    return cboProduct->isEnabled() ? static_cast<QWidget *>(cboProduct) : txtQty;
}

void frmPopup_SelProd::Form_Activate() { activationControl()->setFocus(); }

void frmPopup_SelProd::productKeyDown(QKeyEvent *event, bool *handled)
{
    const int key = event->key();
    // Only Shift, Ctrl and Alt are compared, so other modifier bits such as the keypad flag do not
    // stop a match.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    *handled = true;
    if (key == Qt::Key_F7 && mods == Qt::NoModifier) {
        SearchByName();
    } else if (key == Qt::Key_F8 && mods == Qt::NoModifier) {
        SearchByCode();
    } else if (key == Qt::Key_A && mods == Qt::ControlModifier) {
        // Ctrl+A opens the product form for a new product (id -1, mode 1). Ctrl+E opens the
        // selected one in mode 2, and is consumed even when no product is selected.
        openProductForm(-1, 1);
    } else if (key == Qt::Key_E && mods == Qt::ControlModifier) {
        const int id = basDBCombo::GetBoundValue(cboProduct);
        if (id > 0) { openProductForm(id, 2); }
    } else {
        *handled = false;
    }
}

bool frmPopup_SelProd::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (watched == cboProduct) {
            bool handled = false;
            productKeyDown(k, &handled);
            if (handled) { return true; }
        }
    } else if (event->type() == QEvent::FocusIn) {
        // Focus painting applies to the product, quantity and unit boxes, not to the description.
        if (watched == cboProduct || watched == txtQty || watched == cboUnit) {
            QeEntryHabits::PaintFocused(static_cast<QWidget *>(watched), true);
        }
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == cboProduct || watched == txtQty || watched == cboUnit) {
            QeEntryHabits::PaintFocused(static_cast<QWidget *>(watched), false);
        }
        // Leaving the product box reloads its units and description. Focus moving to another
        // window (the pick list, a message, the combo's own list) is not leaving it.
        if (watched == cboProduct && QeWindowActs::LeavesWithinForm(cboProduct, static_cast<QFocusEvent *>(event))) {
            FillUnits();
        }
    }
    return QDialog::eventFilter(watched, event);
}
