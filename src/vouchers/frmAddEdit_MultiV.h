#pragma once
// The journal window: a multi-line accounting voucher typed into one grid, any number of debit
// and credit lines each against one account, stored as one Trans row with one TransDetails row
// per line once its debits equal its credits.
//
// Opened by ThisApp::OpenVoucherForm for voucher type 1: Connect_MultiV(type, TransID or -1,
// mode), then shown modally. Modes: 1 add (the window stays open for the next voucher after
// each save), 2 edit (a save closes it), 3 view (Save hidden). A locked voucher opened for a
// change is shown to view unless an administrator works in developer mode.
//
// The save (frmAddEdit_MultiV_save.cpp) checks the balance over the lines it writes and runs
// every text in one transaction.

#include "platform/Currency.h"

#include <QDialog>
#include <QStringList>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QeFlexGrid;

class frmAddEdit_MultiV : public QDialog {
    Q_OBJECT
public:
    // Columns of the line grid.
    enum GridColumn {
        colSrNo = 0, colTDtlID = 1, colAccID = 2, colDrCr = 3, colAccountName = 4, colDebit = 5,
        colCredit = 6, colRemarks = 7, colBaseGrpID = 8, colAgRefType = 9, colAgRefStr = 10,
    };

    explicit frmAddEdit_MultiV(QWidget *parent = nullptr);
    ~frmAddEdit_MultiV() override;

    void Connect_MultiV(int nVTypeID, int nVID, int nMode);

    int VTypeID() const { return m_vTypeID; }
    int VID() const { return m_vID; }
    int DataMode() const { return m_mode; }
    bool IsSaving() const { return m_saving; }
    // The numeric voucher number that txtVNo's tag holds.
    int VoucherNoTag() const;

    // ---- controls ----
    QLabel *lbVType;
    QDateEdit *txtDT;
    QLineEdit *txtVNo;
    QeFlexGrid *fg;
    QeFlexGrid *fs;
    QPushButton *cmdDelselRow;
    QLineEdit *txtNarration;
    QPushButton *cmdSave;
    QPushButton *cmdClose;

    // ---- procedures ----
    void ResetForm();
    void ShowNextVoucherNo();
    bool LoadVoucher();
    void RefreshTotals();
    bool SaveVoucher();

    // ---- event handlers ----
    void cmdSave_Click();
    void cmdDelselRow_Click();
    void fg_BeforeEdit(int row, int col, bool *cancel);
    void fg_AfterEdit(int row, int col);
    void fg_KeyDown(int *keyCode, int shift);
    void fg_GotFocus();
    void fg_LostFocus();
    // Enter on AccountName: the pick list for the current row.
    void PickAccount(int row);

protected:
    // Esc does not close the window: only Close does, so typed entries are not lost by a key.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fitFigureColumns();
    int sideOf(int row) const;
    bool hasAccount(int row) const;
    int pickKind(int side) const;
    void appendEmptyRow(bool select);
    // Makes the cell current: the cursor moves within the row being edited.
    void moveTo(int row, int col);

    int m_vTypeID = 0;
    int m_vID = -1;
    int m_mode = 0;
    bool m_saving = false;
    bool m_loadedForEdit = false;   // an edit whose stored journal loaded whole
};
