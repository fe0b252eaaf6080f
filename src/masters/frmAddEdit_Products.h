#pragma once
// The product and service form: one row of Products, goods (IsService 0) or a service
// (IsService -1). Opened by ThisApp::OpenProductForm in add (1), edit (2) or view (3) mode;
// ThisFormReturnID holds the ProductID of the last successful save, 0 when none.
//
// Products 1 to 3 keep their name and code, and a product named on an invoice line keeps its
// GST group, units and unit relation: the boxes are locked and a save writes the stored
// values back for them.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class frmAddEdit_Products : public QDialog {
    Q_OBJECT
public:
    explicit frmAddEdit_Products(QWidget *parent = nullptr);

    void Connect_Product(int DataID, int nMode, int IsService);

    int ThisFormReturnID = 0;
    int ThisDataID() const { return m_dataID; }
    int ThisDataMode() const { return m_mode; }
    bool NameLocked() const { return m_nameLock; }
    bool UsedLocked() const { return m_usedLock; }

    QLabel *LBHdr;
    QPushButton *cmdSave;
    QPushButton *cmdClose;
    QCheckBox *chkIsDisc;
    QLabel *lblClassification;
    QComboBox *cboClassification;
    QLineEdit *txtProdCode;
    QPushButton *cmdGetAutoCode;
    QLineEdit *txtProdName;
    QLineEdit *txtPrintName;
    QLineEdit *txtHSNCode;
    QLineEdit *txtDesc;
    QCheckBox *chkNoGST;
    QComboBox *cboGSTGroup;
    QLineEdit *txtCess;
    QFrame *fraGoods;
    QComboBox *cboProdGroup;
    QPushButton *cmdAdd_PGrp;
    QComboBox *cboProdCat;
    QPushButton *cmdAdd_PCat;
    QComboBox *cboUnits;
    QComboBox *cboAltUnit;
    QLineEdit *txtUnitRelation;
    QLineEdit *txtMRP;
    QLineEdit *txtPRate;
    QLineEdit *txtOpStk;
    QLabel *lblOpValue;
    QLineEdit *txtOpValue;

private:
    void LoadProduct();
    bool SaveProduct();
    void LockGoodsFields();
    void SetClassification(bool isService);
    bool IsServiceSelected() const;
    void FillAutoCode();
    void cmdSave_Click();
    void cmdAdd_PGrp_Click();
    void cmdAdd_PCat_Click();

    int m_dataID = 0;
    int m_mode = 0;
    bool m_nameLock = false;
    bool m_usedLock = false;
};
