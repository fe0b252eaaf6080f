/*
 * Builds and drives the product dialog. The constructor creates and lays out the boxes, with the
 * goods-only boxes inside fraGoods; Connect_Product readies it for one product in add (1), edit
 * (2) or view (3) mode, and cmdSave_Click checks and writes it. Two locks decide what can change.
 * m_nameLock keeps the code and name of rows with an ID below 4 fixed outside add mode, and
 * m_usedLock, set by LoadProduct for a product that is in use, keeps the tax and unit fields
 * fixed; SaveProduct honours both by not setting those columns in an edit. The Goods/Services
 * classification locks the goods fields and makes SaveProduct store fixed unit values for a
 * service.
 */
#include "platform/QeFigure.h"
#include "masters/frmAddEdit_Products.h"

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/QeEntryHabits.h"
#include "platform/VB.h"
#include "records/masters/Products_class.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using namespace QeEntryHabits;

using QeControls::MakeButton;
using QeControls::MakeComboBox;
using QeControls::MakeLineEdit;

// Makes a caption bound to buddy on the buddy's own parent, so captions of the goods boxes live
// inside fraGoods and hide with it; red paints the text red and is used for the code, name, print
// name and HSN code.
QLabel *caption(const QString &text, QWidget *buddy, bool red = false)
{
    QLabel *l = QeControls::BuddyLabel(buddy->parentWidget(), text, buddy);
    if (red) { l->setStyleSheet(QStringLiteral("QLabel { color: rgb(255, 0, 0); }")); }
    return l;
}

// A locked box can be read and focused but not changed; a locked list cannot be opened.
void lock(QWidget *w, bool locked)
{
    // Line edits become read-only, so their text can still be selected; every other widget,
    // including lists and check boxes, is disabled instead.
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setReadOnly(locked);
    } else {
        w->setEnabled(!locked);
    }
}

// Parses a box's text as a figure; SaveProduct reads every numeric box through it.
Currency boxValue(const QLineEdit *e) { return QeFigure::ValueOf(e->text()); }

} // namespace

frmAddEdit_Products::frmAddEdit_Products(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddEdit_Products"));
    setWindowTitle(QStringLiteral("Add/Edit Products"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Calibri"), 10));
    basQeGlobal::RegisterForm(this);

    // Three flag sets: text boxes and lists are coloured on focus, number boxes also accept only
    // digits and a point, and plainNumber drops the focus colour.
    const int text = EnterMovesOn | FocusColour;
    const int number = EnterMovesOn | FocusColour | DigitsAndPoint;
    const int plainNumber = EnterMovesOn | DigitsAndPoint;

    LBHdr = QeControls::MakeHeaderLabel(this, "LBHdr", 0xC0FFFF);   // red 255, green 255, blue 192
    QFont hf(QStringLiteral("Calibri"), 12);
    hf.setBold(true);
    LBHdr->setFont(hf);

    cmdSave = MakeButton(this, "cmdSave", QStringLiteral("&Save"));
    cmdClose = MakeButton(this, "cmdClose", QStringLiteral("&Close"));
    QeWindowActs::SetButtonKind(cmdClose, QeWindowActs::ButtonKind::DropsTyping);
    chkIsDisc = new QCheckBox(QStringLiteral("IsDiscontinued"), this);
    chkIsDisc->setObjectName(QStringLiteral("chkIsDisc"));
    {
        QFont bf = chkIsDisc->font();
        bf.setBold(true);
        chkIsDisc->setFont(bf);
        QPalette p = chkIsDisc->palette();
        p.setColor(QPalette::WindowText, QColor(255, 0, 0));
        chkIsDisc->setPalette(p);
    }
    QeEntryHabits::Apply(chkIsDisc, EnterMovesOn | CheckFocusColour);

    cboClassification = MakeComboBox(this, "cboClassification", EnterMovesOn);
    lblClassification = caption(QStringLiteral("Classification"), cboClassification);
    // The classification row is built but hidden; Connect_Product still fills and sets it, because
    // IsServiceSelected reads the service choice from it.
    cboClassification->setVisible(false);
    lblClassification->setVisible(false);

    txtProdCode = MakeLineEdit(this, "txtProdCode", 50, text);
    cmdGetAutoCode = MakeButton(this, "cmdGetAutoCode", QStringLiteral("..."));
    QeWindowActs::SetButtonKind(cmdGetAutoCode, QeWindowActs::ButtonKind::TakesNothing);
    cmdGetAutoCode->setToolTip(QStringLiteral("Automatically Generate Product Code"));
    txtProdName = MakeLineEdit(this, "txtProdName", 50, text);
    txtPrintName = MakeLineEdit(this, "txtPrintName", 50, text);
    txtHSNCode = MakeLineEdit(this, "txtHSNCode", 50, text);
    QeControls::FitToText(txtHSNCode, QStringLiteral("99999999"));   // eight digits at most
    txtDesc = MakeLineEdit(this, "txtDesc", 250, text);
    chkNoGST = new QCheckBox(QStringLiteral("GST Not Applicable"), this);
    chkNoGST->setObjectName(QStringLiteral("chkNoGST"));
    QeEntryHabits::Apply(chkNoGST, EnterMovesOn);
    cboGSTGroup = MakeComboBox(this, "cboGSTGroup", text);
    txtCess = MakeLineEdit(this, "txtCess", 5, plainNumber);

    // fraGoods holds every goods-only box, and Connect_Product hides the whole frame for a
    // service.
    fraGoods = new QFrame(this);
    fraGoods->setObjectName(QStringLiteral("fraGoods"));
    fraGoods->setFrameShape(QFrame::NoFrame);
    cboProdGroup = MakeComboBox(fraGoods, "cboProdGroup", text);
    cmdAdd_PGrp = MakeButton(fraGoods, "cmdAdd_PGrp", QStringLiteral("..."));
    QeWindowActs::SetButtonKind(cmdAdd_PGrp, QeWindowActs::ButtonKind::TakesNothing);
    cboProdCat = MakeComboBox(fraGoods, "cboProdCat", text);
    cmdAdd_PCat = MakeButton(fraGoods, "cmdAdd_PCat", QStringLiteral("..."));
    QeWindowActs::SetButtonKind(cmdAdd_PCat, QeWindowActs::ButtonKind::TakesNothing);
    cboUnits = MakeComboBox(fraGoods, "cboUnits", text);
    cboAltUnit = MakeComboBox(fraGoods, "cboAltUnit", text);
    txtUnitRelation = MakeLineEdit(fraGoods, "txtUnitRelation", 5, number);
    txtMRP = MakeLineEdit(fraGoods, "txtMRP", 10, number);
    txtPRate = MakeLineEdit(fraGoods, "txtPRate", 10, number);
    txtOpStk = MakeLineEdit(fraGoods, "txtOpStk", 10, plainNumber);
    txtOpValue = MakeLineEdit(fraGoods, "txtOpValue", 50, plainNumber);
    // Compensation cess runs past 100 per cent (160, 204, 290 on some goods): the rule of
    // the invoice's Cess% cell.
    QeEntryHabits::KeepFigure(txtCess, QeFigure::Rate(QStringLiteral("Cess %")));
    QeEntryHabits::KeepFigure(txtUnitRelation, QeFigure::Rate(QStringLiteral("Unit Relation")));
    QeEntryHabits::KeepFigure(txtMRP, QeFigure::Rate(QStringLiteral("Sales Rate")));
    QeEntryHabits::KeepFigure(txtPRate, QeFigure::Rate(QStringLiteral("Pur Rate")));
    QeEntryHabits::KeepFigure(txtOpStk, QeFigure::Rate(QStringLiteral("Opening Stk")));
    QeEntryHabits::KeepFigure(txtOpValue, QeFigure::Amount(QStringLiteral("Opening Value")));
    lblOpValue = caption(QStringLiteral("Opening Value"), txtOpValue);
    // The opening value stays hidden, yet LoadProduct fills it and SaveProduct stores whatever it
    // holds.
    txtOpValue->setVisible(false);
    lblOpValue->setVisible(false);

    for (QPushButton *b : {cmdGetAutoCode, cmdAdd_PGrp, cmdAdd_PCat}) { b->setFixedWidth(vb::TwipsToPixels(375)); }

    connect(cmdSave, &QPushButton::clicked, this, &frmAddEdit_Products::cmdSave_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdGetAutoCode, &QPushButton::clicked, this, &frmAddEdit_Products::FillAutoCode);
    connect(cmdAdd_PGrp, &QPushButton::clicked, this, &frmAddEdit_Products::cmdAdd_PGrp_Click);
    connect(cmdAdd_PCat, &QPushButton::clicked, this, &frmAddEdit_Products::cmdAdd_PCat_Click);
    // Choosing a classification re-applies the goods locks; Connect_Product disables the list, so
    // in practice the choice comes from the caller or from the stored row.
    connect(cboClassification, qOverload<int>(&QComboBox::activated), this, [this](int) { LockGoodsFields(); });

    // ---- layout ----
    auto *top = new QHBoxLayout;
    top->addWidget(chkIsDisc);
    top->addStretch();
    top->addWidget(lblClassification);
    top->addWidget(cboClassification);

    auto *grid = new QGridLayout;
    int r = 0;
    // Puts a caption in column 0 and the box in column 1 of row r; an optional button sits beside
    // the box without stretching, and each call moves r on by one.
    auto addRow = [&](QLabel *l, QWidget *w, QWidget *extra = nullptr) {
        grid->addWidget(l, r, 0);
        if (extra) {
            auto *h = new QHBoxLayout;
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(w, 1);
            h->addWidget(extra);
            grid->addLayout(h, r, 1);
        } else {
            grid->addWidget(w, r, 1);
        }
        ++r;
    };
    addRow(caption(QStringLiteral("Product Code (Alias)"), txtProdCode, true), txtProdCode, cmdGetAutoCode);
    addRow(caption(QStringLiteral("Product Name"), txtProdName, true), txtProdName);
    addRow(caption(QStringLiteral("Print Name"), txtPrintName, true), txtPrintName);
    addRow(caption(QStringLiteral("HSN/SAC Code"), txtHSNCode, true), txtHSNCode);
    addRow(caption(QStringLiteral("Description"), txtDesc), txtDesc);
    grid->addWidget(chkNoGST, r++, 1);
    addRow(caption(QStringLiteral("GST Group"), cboGSTGroup), cboGSTGroup);
    addRow(caption(QStringLiteral("Cess %"), txtCess), txtCess);

    auto *goods = new QGridLayout(fraGoods);
    goods->setContentsMargins(0, 0, 0, 0);
    int g = 0;
    // Same as addRow, but for the grid inside fraGoods, which counts its own rows in g.
    auto addGoods = [&](QLabel *l, QWidget *w, QWidget *extra = nullptr) {
        goods->addWidget(l, g, 0);
        if (extra) {
            auto *h = new QHBoxLayout;
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(w, 1);
            h->addWidget(extra);
            goods->addLayout(h, g, 1);
        } else {
            goods->addWidget(w, g, 1);
        }
        ++g;
    };
    addGoods(caption(QStringLiteral("Product Group"), cboProdGroup), cboProdGroup, cmdAdd_PGrp);
    addGoods(caption(QStringLiteral("Product Category"), cboProdCat), cboProdCat, cmdAdd_PCat);
    addGoods(caption(QStringLiteral("Master Unit"), cboUnits), cboUnits);
    addGoods(caption(QStringLiteral("Alternate Units"), cboAltUnit), cboAltUnit);
    addGoods(caption(QStringLiteral("Unit Relation"), txtUnitRelation), txtUnitRelation);
    // A grey hint showing how Unit Relation is read: one alternate unit equals that many master
    // units.
    auto *hint = new QLabel(QStringLiteral("1 Alt Unit = ???? Master Unit"), fraGoods);
    hint->setStyleSheet(QStringLiteral("QLabel { color: grey; }"));
    goods->addWidget(hint, g++, 1);
    addGoods(caption(QStringLiteral("Sales Rate"), txtMRP), txtMRP);
    addGoods(caption(QStringLiteral("Pur Rate"), txtPRate), txtPRate);
    addGoods(caption(QStringLiteral("Opening Stk"), txtOpStk), txtOpStk);
    addGoods(lblOpValue, txtOpValue);
    // The goods frame spans both columns of the main grid, and both grids get the same
    // first-column width so their captions line up.
    grid->addWidget(fraGoods, r++, 0, 1, 2);
    grid->setColumnMinimumWidth(0, vb::TwipsToPixels(1900));
    goods->setColumnMinimumWidth(0, vb::TwipsToPixels(1900));

    QVBoxLayout *body = QeControls::BodyBelowHeader(this, LBHdr, QMargins(10, 4, 10, 0));
    body->addLayout(top);
    body->addLayout(grid);
    body->addStretch();
    body->addLayout(QeControls::ButtonRow({cmdSave, cmdClose}));

    QeControls::SetTabOrder({chkIsDisc, cboClassification, txtProdCode, cmdGetAutoCode, txtProdName, txtPrintName,
                             txtHSNCode, txtDesc, chkNoGST, cboGSTGroup, txtCess, cboProdGroup, cmdAdd_PGrp, cboProdCat,
                             cmdAdd_PCat, cboUnits, cboAltUnit, txtUnitRelation, txtMRP, txtPRate, txtOpStk, txtOpValue,
                             cmdSave, cmdClose});

    // Load
    QeControls::KeepFixedSize(this, QSize(vb::TwipsToPixels(7200), vb::TwipsToPixels(8400)));
    basQeGlobal::CenterForm(this);
}

// Order matters here: the boxes are reset, the classification is set and the lists are filled
// before LoadProduct runs, since it picks list entries by stored ID; the name locks are applied
// last, so they also hold after a load.
void frmAddEdit_Products::Connect_Product(int DataID, int nMode, int IsService)
{
    for (QLineEdit *e : {txtProdCode, txtProdName, txtPrintName, txtDesc, txtHSNCode, txtUnitRelation, txtMRP, txtPRate}) {
        e->clear();
    }
    for (QComboBox *c : {cboProdGroup, cboProdCat, cboUnits, cboAltUnit}) { c->setCurrentIndex(-1); }
    chkIsDisc->setChecked(false);

    m_mode = nMode;
    m_dataID = DataID;
    if (IsDevMode) { setWindowTitle(QString::number(DataID)); }
    // Frame visibility follows the IsService argument, while the classification and its goods
    // locks may later follow the stored row in LoadProduct.
    fraGoods->setVisible(IsService == 0);

    cboClassification->clear();
    basQeGlobal::AddComboItem(cboClassification, QStringLiteral("Goods"), 0);
    basQeGlobal::AddComboItem(cboClassification, QStringLiteral("Services"), 1);
    SetClassification(IsService != 0);
    cboClassification->setEnabled(false);

    // Outside add mode, rows with an ID below 4 keep their code and name locked; editing product
    // 2, for example, shows both read-only, and SaveProduct leaves them as stored.
    m_nameLock = m_mode != 1 && m_dataID < 4;

    ThisApp::FillProdGroupCombo(cboProdGroup, QString(), false, -1);
    ThisApp::FillProdCatCombo(cboProdCat, QString(), false, -1);
    ThisApp::FillGSTGroupCombo(cboGSTGroup, QString(), false, -1);
    // Both unit lists offer only units with a positive ID.
    ThisApp::FillProdUnitCombo(cboUnits, QStringLiteral(" Where ProdUnitID > 0"), false, -1);
    ThisApp::FillProdUnitCombo(cboAltUnit, QStringLiteral(" Where ProdUnitID > 0"), false, -1);

    // The auto-code button appears only in add mode, where FillAutoCode also proposes a code
    // straight away.
    cmdGetAutoCode->setVisible(m_mode == 1);

    switch (m_mode) {
    case 1:
        cmdSave->setEnabled(true);
        FillAutoCode();
        LBHdr->setText(QStringLiteral("Add New Product"));
        break;
    case 2:
        LoadProduct();
        cmdSave->setEnabled(true);
        LBHdr->setText(QStringLiteral("Edit Product"));
        break;
    case 3:
        LoadProduct();
        cmdSave->setEnabled(false);
        LBHdr->setText(QStringLiteral("View Product"));
        break;
    // An unknown mode disables Save and leaves the header text unchanged.
    default:
        cmdSave->setEnabled(false);
        break;
    }
    lock(txtProdName, m_nameLock);
    lock(txtProdCode, m_nameLock);
}

// Selects Goods (index 0) or Services (index 1), matching the item data 0 and 1 that
// Connect_Product adds, then re-applies the goods locks.
void frmAddEdit_Products::SetClassification(bool isService)
{
    cboClassification->setCurrentIndex(isService ? 1 : 0);
    LockGoodsFields();
}

bool frmAddEdit_Products::IsServiceSelected() const
{
    // True only when the selected entry's data is 1, the Services entry.
    return basQeGlobal::GetComboItemData(cboClassification) == 1;
}

// For a service, the group, category, units, relation and rate boxes are locked; for goods they
// are unlocked. This would also unlock units that LoadProduct locked for a used product, which is
// why LoadProduct sets the classification before applying its own locks.
void frmAddEdit_Products::LockGoodsFields()
{
    const bool service = IsServiceSelected();
    for (QWidget *w : std::initializer_list<QWidget *>{cboProdGroup, cboProdCat, cboUnits, cboAltUnit, txtUnitRelation,
                                                       txtMRP, txtPRate}) {
        lock(w, service);
    }
}

// Copies the Products row for m_dataID into the boxes, with figures coming in through toPlainText;
// on a missing row it shows a message and leaves the boxes as Connect_Product reset them.
void frmAddEdit_Products::LoadProduct()
{
    Products_class rs;
    if (!rs.GetRec(QStringLiteral("ProductID=") + QString::number(m_dataID))) {
        vb::MsgBox(QStringLiteral("No Such Product Exists"));
        return;
    }
    txtProdCode->setText(rs.ProductCode());
    txtProdName->setText(rs.ProductName());
    txtPrintName->setText(rs.PrintName());
    txtDesc->setText(rs.Description());
    txtHSNCode->setText(rs.HSNCode());
    SetClassification(rs.IsService() != 0);
    basQeGlobal::SelectComboByItemData(cboProdGroup, rs.ProdGroupID());
    basQeGlobal::SelectComboByItemData(cboProdCat, rs.ProdCatID());
    basQeGlobal::SelectComboByItemData(cboGSTGroup, rs.GSTGroupID());
    basQeGlobal::SelectComboByItemData(cboUnits, rs.ProdUnitID());
    basQeGlobal::SelectComboByItemData(cboAltUnit, rs.AltUnitID());
    chkNoGST->setChecked(rs.IsNoGST() != 0);
    chkIsDisc->setChecked(rs.IsDisabled() != 0);
    txtUnitRelation->setText(rs.UnitRelation().toPlainText());
    txtMRP->setText(rs.MRP().toPlainText());
    txtPRate->setText(rs.PurRate().toPlainText());
    txtOpStk->setText(rs.OpeningStock().toPlainText());
    txtOpValue->setText(rs.OpeningValue().toPlainText());
    txtCess->setText(rs.CessRate().toPlainText());

    // A product on an invoice line keeps its tax and units: the invoices were computed with them.
    m_usedLock = ThisApp::IsProductUsed(rs.ProductID()) != 0;
    for (QWidget *w : std::initializer_list<QWidget *>{cboGSTGroup, cboUnits, cboAltUnit, txtUnitRelation, chkNoGST}) {
        lock(w, m_usedLock);
    }
}

// Proposes the code P followed by the number GetNextID returns for the highest ProductID, so 57
// gives P57; if the query throws or yields 0 or less, the box keeps its text.
void frmAddEdit_Products::FillAutoCode()
{
    int n = 0;
    try {
        n = cSQL->GetNextID(QStringLiteral("Select Max(ProductID) from Products"));
    } catch (const std::exception &) {
        n = 0;
    }
    if (n > 0) { txtProdCode->setText(QStringLiteral("P") + QString::number(n)); }
}

// Opens setup list 21, then refills the group list so that a group added there can be picked.
void frmAddEdit_Products::cmdAdd_PGrp_Click()
{
    ThisApp::OpenSetupList(21);
    ThisApp::FillProdGroupCombo(cboProdGroup, QString(), false, -1);
    cboProdGroup->setFocus();
}

// Opens setup list 22, then refills the category list so that a category added there can be
// picked.
void frmAddEdit_Products::cmdAdd_PCat_Click()
{
    ThisApp::OpenSetupList(22);
    ThisApp::FillProdCatCombo(cboProdCat, QString(), false, -1);
    cboProdCat->setFocus();
}

// Reads every box first, then checks in order the code, name, GST group and HSN code, master unit
// and unit relation; each refusal shows a message, focuses the box and returns false. A service
// takes fixed values: no group or category, unit 1 for both units, relation 1 and zero rates.
bool frmAddEdit_Products::SaveProduct()
{
    if (m_mode != 1 && m_mode != 2) { return false; }
    auto clean = [](QLineEdit *e) { return basQeGlobal::GetCleanText(e->text(), 0, true, false); };
    const bool service = IsServiceSelected();

    const QString code = clean(txtProdCode);
    const QString name = clean(txtProdName);
    QString printName = clean(txtPrintName);
    const QString desc = clean(txtDesc);
    QString hsn = clean(txtHSNCode);
    const int isNoGST = chkNoGST->isChecked() ? -1 : 0;
    int gstGroupID = basQeGlobal::GetComboItemData(cboGSTGroup);
    const Currency cess = boxValue(txtCess);
    const int isDisabled = chkIsDisc->isChecked() ? -1 : 0;
    int prodGroupID = service ? 0 : basQeGlobal::GetComboItemData(cboProdGroup);
    int prodCatID = service ? 0 : basQeGlobal::GetComboItemData(cboProdCat);
    const int prodUnitID = service ? 1 : basQeGlobal::GetComboItemData(cboUnits);
    int altUnitID = service ? 1 : basQeGlobal::GetComboItemData(cboAltUnit);
    Currency unitRelation = service ? Currency(1) : boxValue(txtUnitRelation);
    const Currency mrp = service ? Currency() : boxValue(txtMRP);
    const Currency purRate = service ? Currency() : boxValue(txtPRate);
    // Opening stock and value are read for goods and services alike.
    const Currency openingStock = boxValue(txtOpStk);
    const Currency openingValue = boxValue(txtOpValue);
    const QDateTime now = vb::Now();

    if (code.isEmpty()) {
        txtProdCode->setFocus();
        vb::MsgBox(QStringLiteral("Invalid / Missing Product Code"));
        return false;
    }
    if (name.isEmpty()) {
        txtProdName->setFocus();
        vb::MsgBox(QStringLiteral("Invalid / Missing Product Name"));
        return false;
    }
    // With GST not applicable, the HSN code is emptied and the GST group is stored as 0, so
    // neither is checked.
    if (isNoGST != 0) {
        hsn.clear();
        gstGroupID = 0;
    } else {
        if (gstGroupID < 0) {
            cboGSTGroup->setFocus();
            vb::MsgBox(QStringLiteral("Missing/Invalid GST Group"));
            return false;
        }
        if (hsn.isEmpty()) {
            // Only a warning: the product is stored without the code.
            txtHSNCode->setFocus();
            vb::MsgBox(QStringLiteral("Missing/Invalid HSN Code"));
        }
    }
    // A master unit of 0 or less is refused; a service always passes, with unit 1.
    if (prodUnitID <= 0) {
        cboUnits->setFocus();
        vb::MsgBox(QStringLiteral("Missing/Invalid Master Unit"));
        return false;
    }
    // An unselected group or category is stored as 0, and an empty print name takes the product
    // name.
    if (prodGroupID < 0) { prodGroupID = 0; }
    if (prodCatID < 0) { prodCatID = 0; }
    if (printName.isEmpty()) { printName = name; }
    // With no alternate unit the master unit stands in, and equal units force the relation to 1.
    // For example, master 5 with no alternate gives 5 and 5 with relation 1; master 5, alternate 7
    // and relation 0 is refused.
    if (altUnitID <= 0) { altUnitID = prodUnitID; }
    if (prodUnitID == altUnitID) {
        unitRelation = Currency(1);
    } else if (unitRelation <= Currency()) {
        txtUnitRelation->setFocus();
        vb::MsgBox(QStringLiteral("Enter Unit Relation"));
        return false;
    }

    Products_class rs;
    int id = 0;
    QString query;
    try {
        // Whether a row is inserted depends on m_dataID, not on the mode: 0 or less takes the next
        // free ProductID, and otherwise the stored row is read first.
        if (m_dataID <= 0) {
            id = rs.NextAvailableID();
            rs.setProductID(id);
            rs.setCreatedOn(now);
            rs.setCreatedByID(CurUserID);
        } else {
            if (!rs.GetRec(QStringLiteral("ProductID=") + QString::number(m_dataID))) {
                vb::MsgBox(QStringLiteral("Can Not Extract Record"));
                return false;
            }
            rs.QuoteStoredTexts();
            id = m_dataID;
        }
    } catch (const std::exception &e) {
        vb::MsgBox(basQeGlobal::SaveFailureText(QStringLiteral("Duplicate Data.Cant Save"), e));
        return false;
    }
    const bool editing = m_dataID > 0;
    // In an edit, locked names, and the tax and unit columns of a used product, are not set, so
    // the update writes back the values read from the row.
    if (!(editing && m_nameLock)) {
        rs.setProductCode(code);
        rs.setProductName(name);
    }
    rs.setPrintName(printName);
    rs.setDescription(desc);
    rs.setHSNCode(hsn);
    // Flags are stored as -1 for true and 0 for false.
    rs.setIsService(service ? -1 : 0);
    rs.setCessRate(cess);
    rs.setIsDisabled(isDisabled);
    rs.setProdGroupID(prodGroupID);
    rs.setProdCatID(prodCatID);
    rs.setMRP(mrp);
    rs.setPurRate(purRate);
    rs.setOpeningStock(openingStock);
    rs.setOpeningValue(openingValue);
    if (!(editing && m_usedLock)) {
        rs.setIsNoGST(isNoGST);
        rs.setGSTGroupID(gstGroupID);
        rs.setProdUnitID(prodUnitID);
        rs.setAltUnitID(altUnitID);
        rs.setUnitRelation(unitRelation);
    }
    // The update is limited to this product's row.
    query = editing ? rs.GetUpdateQry(QStringLiteral("ProductID=") + QString::number(m_dataID)) : rs.GetInsertQry();

    const QStringList queries = {query};
    const bool ok = cSQL->Execute_TransactionQueries(queries);
    // In dev mode the query is logged whether or not it succeeded.
    if (IsDevMode) {
        QString logName;
        basQeGlobal::WriteSQLLog(QString(), &queries, false, logName);
    }
    if (!ok) {
        vb::MsgBox(basQeGlobal::SaveFailureText(QStringLiteral("Duplicate Data.Cant Save")));
        return false;
    }
    if (IsDevMode) { vb::MsgBox(QStringLiteral("Product ID : ") + QString::number(id)); }
    // Set only after a successful write: the new ID for an insert, m_dataID for an edit.
    ThisFormReturnID = id;
    return true;
}

void frmAddEdit_Products::cmdSave_Click()
{
    // A figure typed out of its box's range is refused before anything is written.
    if (QeEntryHabits::RefuseFigures(this)) { return; }
    bool ok = false;
    {
        // The busy scope ends before accept closes the dialog; after a refusal the dialog stays
        // open with focus on the box at fault.
        const basQeGlobal::BusyScope busy(this);
        ok = SaveProduct();
    }
    if (ok) { accept(); }
}
