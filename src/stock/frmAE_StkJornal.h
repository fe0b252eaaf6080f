#pragma once
// The stock journal window: one journal (voucher type 51) of one company and one godown, with
// the quantities it adds to the godown (fg1, IN) and the quantities it takes out of it for
// stock adjustment (fg2, OUT). Opened only by ThisApp::OpenStockJournalForm in add (1),
// edit (2) or view (3) mode, shown modally and destroyed when it closes.
//
// A save writes the header and every line in one transaction: new lines are inserted, stored
// lines are updated in place by their StkJornalDetailID, nothing is ever deleted. An OUT line
// is stored with its quantity and amount negated. Each line's amount (Qty x PRate, rounded
// half to even at four decimals) is worked out again just before the save, and a new journal
// takes the next free number of its company and financial year at that moment.
//
// Grid columns (both grids): 0 SrNo, 1 DID (StkJornalDetailID), 2 PID (ProductID),
// 3 UID (ProdUnitID), 4 ProdName/Code, 5 Qty, 6 Unit, 7 PRate, 8 Amount. Only Qty and PRate
// are edited in the cells; a double-click, or Enter on the product column, picks the product.

#include <QDialog>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QeFlexGrid;

class frmAE_StkJornal : public QDialog {
    Q_OBJECT
public:
    explicit frmAE_StkJornal(QWidget *parent = nullptr);
    ~frmAE_StkJornal() override;

    // Prepares the window for the journal nStkJornalID (-1 for a new one) in mode nMode.
    void Connect_AddEditStkJournal(int nStkJornalID, int nMode);

    int ThisDataID() const { return m_dataID; }
    int ThisDataMode() const { return m_mode; }

    // Grid columns.
    enum Col { colSrNo = 0, colDID, colPID, colUID, colProd, colQty, colUnit, colRate, colAmount, ColCount };

    // ---- controls ----
    QFrame *picHdr;
    QFrame *picIn;
    QFrame *picOut;
    QFrame *picFtr;
    QLabel *lblComp;
    QComboBox *cboComp;
    QLabel *lblGodown;
    QComboBox *cboGodown;
    QLabel *lblVNo;
    QLineEdit *txtVNo;
    QLabel *lblDT;
    QDateEdit *txtDT;
    QPushButton *cmdSave;
    QPushButton *cmdClose;
    QLabel *lblIn;
    QeFlexGrid *fg1;
    QLabel *lblOut;
    QeFlexGrid *fg2;
    QLabel *lblRemarks;
    QLineEdit *txtRemarks;

    // Qty x PRate of every line row of fg1, then of fg2, into the Amount column.
    void CalcStkJornalAmounts();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool LoadStkJornal();
    void SetNextStkJornalNo();
    void InitStkJornalGrids();
    void RefillGodownCombo();
    bool SaveStkJornal();
    void cmdSave_Click();

    void setUpGrid(QeFlexGrid *fg);
    void addBlankRows();
    void pickProduct(QeFlexGrid *fg);
    void grid_BeforeEdit(QeFlexGrid *fg, int col, bool *cancel);
    void grid_AfterEdit(QeFlexGrid *fg, int row, int col);
    void grid_KeyDown(QeFlexGrid *fg, int *keyCode);

    int m_dataID = -1;
    int m_mode = 0;
    bool m_loaded = false;     // edit mode: the journal was found and is live
};
