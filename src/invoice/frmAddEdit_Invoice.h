#pragma once
// The invoice window: one entry window for sales (voucher type 7), purchase (6), sales return
// (9) and purchase return (8) invoices, in add (1), edit (2) and view (3) mode. It holds the
// header (date and number, challan, pay mode with the cash- or credit-party panel, finance or
// supplier-invoice panel, transport, remarks, packages, credit days, invoice discount), the
// goods grid fp, the service grid fg and the summary grid fs, and saves the invoice with its
// lines and its books row in one transaction.
//
// The window is split over several files: this window's set-up, panels, keys and buttons
// (frmAddEdit_Invoice.cpp), the grids and line entry (_grids), the totals (_compute), the
// number, checks and posting (_save), the range check of its figures (_ranges) and the loading
// of a saved invoice (_load). The arithmetic itself lives in InvoiceCompute.

#include "platform/Currency.h"
#include "records/documents/InvoiceCompute.h"

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QeFlexGrid;
class Trans_class;
class Vouchers_class;

class frmAddEdit_Invoice : public QDialog {
    Q_OBJECT
public:
    // Columns of the goods grid fp.
    enum GoodsCol {
        gSrNo = 0, gProductName, gDescription, gHSNCode, gQty, gUnit, gRate, gDisPct, gTaxableAmt,
        gSGSTPct, gCGSTPct, gIGSTPct, gCessPct, gNetRate, gAmount, gDetailID, gProdID, gMQty,
        gMUnitID, gAQty, gAUnitID, gSelUnitID, gUR, gDiscount, gSGST, gCGST, gIGST, gCess,
        GoodsColCount
    };
    // Columns of the service grid fg.
    enum ServiceCol {
        sSrNo = 0, sServiceHead, sDescription, sHSNCode, sTaxableService, sSGSTPct, sCGSTPct,
        sIGSTPct, sCessPct, sAmount, sSGST, sCGST, sIGST, sCess, ServiceColCount
    };
    // Rows of the summary grid fs (column 1 holds the values).
    enum SummaryRow { sumTotalQty = 1, sumTotalDisc, sumTaxable, sumCGST, sumSGST, sumIGST, sumCess };

    // What the product-line pop-up hands back for one goods line.
    struct GoodsLinePick {
        int ProdID = 0;
        Currency Qty_SelectedUnit;
        int SelUnitID = 0;
        Currency Qty_MasterUnit;
        int MasterUnitID = 0;
        Currency Qty_AltUnit;
        int AltUnitID = 0;
        Currency Reln = Currency(1);
        QString Description;   // as typed: cleaned once, when the invoice is saved
    };

    explicit frmAddEdit_Invoice(QWidget *parent = nullptr);
    ~frmAddEdit_Invoice() override;

    // The only entry of the opener: voucher type, VoucherID (-1 for a new invoice), data mode.
    void Connect_Invoice(int nVTypeID, int nID, int nDataMode);
    // Address, transporter and within/out-of-state choice from the chosen party.
    void UpdatePartyInfo();

    // ---- window state ----
    int ThisVID = -1;
    int ThisDataMode = 1;
    int ThisVTypeID = 0;
    bool IsSalesSide = false;
    bool IsLocked = false;
    QString ThisVTypeName;
    QString ThisVPrefix;

    // ---- operations (the window's own procedures; public so the tests can drive them) ----
    void ShowPayModePanels();
    void ShowFinanceCompany();
    void PickAccount(int kind);
    void ClearInvoice();
    void ShowTaxColumns();
    // Takes the current goods row through the product-line pop-up.
    void EditGoodsLine();
    // Writes the pop-up's results into a goods row, fills it from the product, recomputes and
    // moves on to the next row: the path the pop-up's Done takes.
    void TakeGoodsLine(int row, const GoodsLinePick &pick);
    void FillGoodsLine(int row, int prodID);
    void DeleteGoodsRow();
    void CalculateInvoice();
    void CalculateNetAmount();
    void SetNextInvoiceNo();
    bool SaveInvoice();
    // Every counted line's figures, the invoice's totals and its net amount are figures the
    // books keep; otherwise a message names the first past the largest (a line's with its row)
    // and the result is false.
    bool CheckFiguresInRange();
    // The first service row that would count in the totals (a taxable value above 0) but has
    // no service head, so that the save could not store it; 0 when there is none.
    int ServiceRowWithoutHead() const;
    bool LoadInvoice();
    bool CheckGodownStock();

    // The date in a date picker as a date value (midnight), and back.
    static QDateTime PickerDate(const QDateEdit *picker);
    static void SetPickerDate(QDateEdit *picker, const QDateTime &date);

    // ---- controls ----
    QLabel *lbHeader = nullptr;
    QComboBox *cboInterstate = nullptr;
    QLabel *lbGodown = nullptr;
    QComboBox *cboGodown = nullptr;
    QGroupBox *frPayMode = nullptr;
    QRadioButton *optPayMode[2] = {nullptr, nullptr};
    QGroupBox *frAcc[2] = {nullptr, nullptr};
    QComboBox *cboCashLgr = nullptr;
    QLineEdit *txtWCName = nullptr;
    QLineEdit *txtWCAdd = nullptr;
    QLineEdit *txtWCMobile = nullptr;
    QLineEdit *txtWCEmail = nullptr;
    QComboBox *cboPartyName = nullptr;
    QLabel *lbAdd1 = nullptr;
    QGroupBox *frConsignee = nullptr;
    QComboBox *cboConsignee = nullptr;
    QPlainTextEdit *txtShippingAdd = nullptr;
    QPushButton *cmdX = nullptr;
    QGroupBox *frFinance = nullptr;
    QCheckBox *chkIsFinance = nullptr;
    QLabel *lbFin = nullptr;
    QComboBox *cboFinComp = nullptr;
    QGroupBox *frPurchase = nullptr;
    QLineEdit *txtPInvNo = nullptr;
    QDateEdit *txtPInvDate = nullptr;
    QGroupBox *frInvoice = nullptr;
    QLineEdit *txtVNo = nullptr;
    QDateEdit *txtVDate = nullptr;
    QLineEdit *txtChalanNo = nullptr;
    QDateEdit *txtChalanDt = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdClose = nullptr;
    QPushButton *cmdDelRow = nullptr;
    QeFlexGrid *fp = nullptr;
    QeFlexGrid *fg = nullptr;
    QeFlexGrid *fs = nullptr;
    QComboBox *cboTransporter = nullptr;
    QLineEdit *txtVehNo = nullptr;
    QDateEdit *txtBiltyDate = nullptr;
    QLineEdit *txtBiltyNo = nullptr;
    QLineEdit *txtWBillRefNo = nullptr;
    QDateEdit *txtWBillRefDt = nullptr;
    QLineEdit *txtRemark = nullptr;
    QLabel *lbNPRemarks = nullptr;
    QLineEdit *txtNPRemarks = nullptr;
    QLineEdit *txtPkgs = nullptr;
    QLineEdit *txtCreditDays = nullptr;
    QLabel *lbTotalAmt = nullptr;
    QLineEdit *txtDiscount = nullptr;
    QLabel *lbRoundup = nullptr;
    QLabel *lbNetAmt = nullptr;
    QLabel *lbCreateBy = nullptr;
    QLabel *lbLastAlter = nullptr;

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildControls();
    void setTabOrderChain();
    void payModeTabStops();
    void connectEvents();
    void layOutGrids();
    void fitToFigures();
    void cmdSave_Click();
    void cmdClose_Click();
    void cmdX_Click();
    void partyComboKey(QKeyEvent *event, bool *handled);

    // grid plumbing
    void fp_DblClick();
    void fp_KeyDown(int *keyCode, int shift);
    void fp_BeforeEdit(int row, int col, bool *cancel);
    void fp_AfterEdit(int row, int col);
    void fg_BeforeEdit(int row, int col, bool *cancel);
    void fg_AfterEdit(int row, int col);
    void grid_GotFocus(QeFlexGrid *grid);
    void grid_LostFocus(QeFlexGrid *grid);
    // Moves to column `col` of the row after `row`; on the last row a row is appended first
    // (numbered when asked).
    void moveToNextRow(QeFlexGrid *grid, int row, int col, bool numbered);
    bool goodsColShown(int col) const;

    // cell helpers
    static Currency cellCur(const QeFlexGrid *grid, int row, int col);
    static int cellInt(const QeFlexGrid *grid, int row, int col);
    static void setCellCur(QeFlexGrid *grid, int row, int col, Currency value);
    // What a goods or service row's cells give the line arithmetic.
    InvoiceCompute::GoodsLineIn GoodsLineAt(int row) const;
    InvoiceCompute::ServiceLineIn ServiceLineAt(int row) const;

    // The save's steps (_save): the checks and what the window shows, read in their order, then
    // the statements of the posting.
    struct SaveValues;
    bool CheckLinesToSave();
    bool ReadSaveHeader(SaveValues &s);
    void ReadSaveAmounts(SaveValues &s) const;
    bool ReadSaveParty(SaveValues &s);
    bool CheckSaveTotals(const SaveValues &s) const;
    bool OpenVoucherToSave(SaveValues &s, Vouchers_class &v);
    void SetVoucherParty(Vouchers_class &v, const SaveValues &s) const;
    void SetVoucherPapers(Vouchers_class &v, const SaveValues &s) const;
    void SetVoucherFigures(Vouchers_class &v, const SaveValues &s) const;
    void AddGoodsLines(const SaveValues &s, QStringList &queries) const;
    void AddServiceLines(const SaveValues &s, QStringList &queries) const;
    bool AddBooksRow(const SaveValues &s, QStringList &queries);
    void SetBooksRow(Trans_class &t, const SaveValues &s, int transID) const;
    void AddBooksLines(const SaveValues &s, int transID, QStringList &queries) const;

    bool m_dateStored = false;
    // Edit mode only: the invoice was loaded whole and is not cancelled, so it may be saved.
    bool m_loadedForEdit = false;
    QString m_serviceList;
};
