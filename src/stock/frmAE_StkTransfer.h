#pragma once
// The stock transfer window: goods leave one godown for another (voucher type 52, company 1),
// with the challan, way bill, transport and packing details of the consignment and one line
// per product. Opened only by ThisApp::OpenStockTransferForm in add (1), edit (2) or view (3)
// mode, shown modally and destroyed when it closes.
//
// Lines change only through the product-line pop-up (double-click or Enter on a line) and the
// "x" button; each holds its quantity in the unit it was entered in, in the product's master
// unit and in its alternate unit. A save writes the header and all lines in one transaction;
// an edit deletes the stored lines and inserts the grid's lines anew. A transfer that has been
// received (RcvdByID 1 or more) or executed (ExecutionStatusID 2 or more) is shown without
// Save.
//
// Grid columns: 0 SrNo, 1 Product Name, 2 Qty, 3 Unit, 4 Desc, 5 DetailID, 6 ProdID, 7 MQty,
// 8 MUnitID, 9 AQty, 10 AUnitID, 11 SelUnitID, 12 UR (5 to 12 shown in developer mode only).
// Descriptions stand in the grid as typed; they are cleaned for the SQL text at the save.

#include <QDialog>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QeFlexGrid;

class frmAE_StkTransfer : public QDialog {
    Q_OBJECT
public:
    explicit frmAE_StkTransfer(QWidget *parent = nullptr);
    ~frmAE_StkTransfer() override;

    // Prepares the window for the transfer nID (-1 for a new one) in mode nMode.
    void Connect_StkTransfer(int nID, int nMode);

    int ThisDataID() const { return m_dataID; }
    int ThisDataMode() const { return m_mode; }
    // The plain transfer number held in the Tag of txtVNo.
    int VNoTag() const;

    enum Col {
        colSrNo = 0, colProd, colQty, colUnit, colDesc, colDetailID, colProdID, colMQty, colMUnitID,
        colAQty, colAUnitID, colSelUnitID, colUR, ColCount
    };

    // ---- controls ----
    QFrame *picTop;
    QFrame *picLines;
    QFrame *picTransport;
    QFrame *picButtons;
    QLineEdit *txtVNo;
    QDateEdit *txtVDate;
    QComboBox *cboFromGodown;
    QComboBox *cboToGodown;
    QLineEdit *txtChalanNo;
    QLineEdit *txtWBillRefNo;
    QDateEdit *txtWBillRefDt;
    QLabel *lblGrid;
    QPushButton *cmdX;
    QeFlexGrid *fs;
    QComboBox *cboTransp;
    QPushButton *cmdX_Transp;
    QLineEdit *txtVehNo;
    QLineEdit *txtPkgs;
    QLineEdit *txtBiltyNo;
    QLineEdit *txtCourier;
    QDateEdit *txtBiltyDt;
    QLineEdit *txtNPRmk;
    QLineEdit *txtRmk;
    QPushButton *cmdSave;
    QPushButton *cmdClose;

    // The line of the grid's current row through the product-line pop-up.
    void EditStkTransferLine();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FillGodownCombos();
    void SetNextStkTransferNo();
    void ClearStkTransferForm();
    void LoadStkTransfer();
    bool SaveStkTransfer();
    // The quantities and the relation of every line with a product lie inside the range of
    // money values; otherwise a message names the row and the result is false.
    bool LinesInRange();
    void cmdSave_Click();
    void cmdX_Click();
    void fs_GotFocus();
    void fs_LostFocus();
    void fs_KeyDown(int *keyCode);
    bool lastRowIsEmpty() const;

    int m_dataID = -1;
    int m_mode = 0;
    bool m_editable = true;    // false for a transfer not found, received or executed
};
