#pragma once
// The product-line pop-up: one goods line (product, quantity, the unit it is given in, a
// description). Done checks the entry, reads the product's master unit, alternate unit and
// unit relation and works the quantity out in both units; the caller reads the popup_
// results after the dialog has hidden and then destroys it.
//
// Use:
//   frmPopup_SelProd pop;
//   pop.Connect_SelProd(voucherType, dataMode, productId, qty, unitId, description);
//   ThisApp::ShowModal(&pop);
//   if (pop.popup_IsDataSaved) { ... read popup_ProdID, popup_Qty_SelectedUnit, ... }
//
// popup_Description comes back as the user typed it (trimmed, tabs and line breaks taken
// out), NOT escaped for SQL: the saving window passes it through GetCleanText once.

#include "platform/Currency.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmPopup_SelProd : public QDialog {
    Q_OBJECT
public:
    explicit frmPopup_SelProd(QWidget *parent = nullptr);

    // VTypeID is kept only; nMode 5 locks the product; nProdID 0 (or less) for a new line.
    void Connect_SelProd(int VTypeID, int nMode, int nProdID, Currency nQty_SelectedUnit, int nSelUnitID,
                         const QString &nDesc);

    // ---- results ----
    bool popup_IsDataSaved = false;      // true only after Done with a valid entry
    int popup_ProdID = 0;                // ProductID
    Currency popup_Qty_SelectedUnit;     // quantity as entered, in popup_SelUnitID
    int popup_SelUnitID = 0;             // the unit the quantity was entered in
    Currency popup_Qty_MasterUnit;       // quantity in the product's master unit
    int popup_MasterUnitID = 0;          // Products.ProdUnitID
    Currency popup_Qty_AltUnit;          // quantity in the product's alternate unit
    int popup_AltUnitID = 0;             // Products.AltUnitID; the master unit when it has none
    Currency popup_Reln = Currency(1);   // master units in one alternate unit; 1 when stored as 0
    QString popup_Description;           // unescaped line description

    // ---- state ----
    bool HasProduct = false;
    int ThisMode = 0;
    int ThisVTypeID = 0;

    // ---- procedures ----
    void ClearLine();
    void FillProducts(int prodID);
    void FillUnits();
    bool IsValidLine();
    void SearchByName();
    void SearchByCode();

    // The unit ids a product is offered in, from its stored "ProdUnitID,AltUnitID": each unit
    // once, and never unit 0, which a product without an alternate unit stores as its
    // alternate ("3,0" gives "3", "2,10" gives "2,10").
    static QString OfferedUnitIds(const QString &storedIds);

    // The quantities of a line: q entered in selUnit, for a product with masterUnit,
    // altUnit (0: none) and relation reln (0: 1). False when selUnit is neither unit.
    static bool ConvertQty(Currency q, int selUnit, int masterUnit, int altUnit, Currency reln,
                           Currency &qtyMaster, Currency &qtyAlt);
    // The entered quantity and both converted ones lie inside the range of money values.
    static bool QtyInRange(Currency qty, Currency qtyMaster, Currency qtyAlt);

    // ---- controls ----
    QLabel *Label1_0;
    QComboBox *cboProduct;
    QLabel *Label1_3;
    QLineEdit *txtQty;
    QComboBox *cboUnit;
    QLabel *Label1_9;
    QLineEdit *txtDesc;
    QLabel *lbHelp;
    QPushButton *cmdDone;
    QPushButton *cmdClose;

    // Esc and the close box: as Cancel.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cmdDone_Click();
    void cmdClose_Click();
    // Where the focus starts whenever the dialog shows or our pick list or product form
    // returns to it (message boxes leave the focus where it was).
    void Form_Activate();
    // The product box in or out of the tab order by whether a product was given, and the
    // control the focus starts in.
    QWidget *activationControl();
    void productKeyDown(QKeyEvent *event, bool *handled);
    void openProductForm(int id, int mode);
    void search(int kind);
};
