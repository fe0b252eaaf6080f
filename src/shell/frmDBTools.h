#pragma once
// A maintenance console on the open database: the tables with their row counts, the rows of
// a chosen table, any statement typed in, deleting a table's rows by a typed condition and
// resetting the key counters of one table or of all. Nothing in the program opens it.
// The connect text is shown with its password masked, and password columns are masked in
// the rows grid.

#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QeFlexGrid;

class frmDBTools : public QDialog {
    Q_OBJECT
public:
    explicit frmDBTools(QWidget *parent = nullptr);

    // The connect text with the value of every password or key part replaced by asterisks.
    static QString MaskConnectString(const QString &connectString);

    QLabel *lbConnStr;
    QGroupBox *frSQL;
    QPlainTextEdit *txtSQL;
    QPushButton *cmdClear;
    QPushButton *cmdExecuteSQL;
    QLabel *Label1;
    QPushButton *cmdListTables;
    QCheckBox *chkTop100;
    QeFlexGrid *ft;
    QeFlexGrid *fg;
    QPushButton *cmdResetAutoIncrSeed;
    QPushButton *cmdDelRec;

    // Shows the rows of the table (at most 100 with chkTop100 ticked).
    void ShowTableRows(const QString &table);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void cmdListTables_Click();
    void cmdExecuteSQL_Click();
    void cmdClear_Click();
    void cmdDelRec_Click();
    void cmdResetAutoIncrSeed_Click();
    void ft_KeyDown(int *keyCode, int shift);
};
