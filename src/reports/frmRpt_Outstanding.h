#pragma once
// Outstanding balances: for every enabled account of the chosen account group (and of the
// groups under it) that has lines in the live books, the sum of its debits, of its credits and
// the balance, with a grand-total row. Accounts of balance zero can be left out; a double-click
// on a row opens that account's quick ledger. Modal; it reads the books and writes nothing.

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QeFlexGrid;
class clsQeFillDataInGrid;

class frmRpt_Outstanding : public QDialog {
    Q_OBJECT
public:
    explicit frmRpt_Outstanding(QWidget *parent = nullptr);
    ~frmRpt_Outstanding() override;

    // ---- handlers ----
    // 0 Close, 1 Print, 2 Refresh, 3 Export.
    void cmdDo_Click(int Index);
    void cDataFill_CurProgress(int TotalRecords, int CurRecord);
    void fg_DblClick();
    void fg_AfterSort(int col, int order);

    // ---- procedures ----
    void ClearOutstandingGrid();
    void RefreshOutstanding();
    void FillOutstanding();

    // The report's SQL text for an account group, with or without the zero balances; with
    // readAllLines the group's lines are summed straight from the ledger index and the lines
    // of cancelled documents left out by their document (quicker for a group that holds a
    // good part of the books), else each line's document is looked up.
    static QString OutstandingSQL(int accountGroupId, bool dontShowZero, bool readAllLines = false);
    // True when the group's enabled accounts hold more than a sixteenth of all ledger lines.
    static bool GroupHoldsManyLines(int accountGroupId);
    // The group and every group under it, by the groups' parent links.
    static QList<int> GroupWithSubGroups(int accountGroupId);

    // ---- controls ----
    QFrame *Shape1;
    QLabel *Label1_0;              // "Select Group"
    QComboBox *cboAccGroup;
    QCheckBox *chkDontShowZero;
    QPushButton *cmdDo[4];
    QProgressBar *pBAr;
    QeFlexGrid *fg;
    QLabel *Label2;

private:
    std::unique_ptr<clsQeFillDataInGrid> cDataFill;
};
