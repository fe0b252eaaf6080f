#pragma once
// The account-group form: one group of the tree of account groups, with its parent; a new
// group takes its level and base group from the parent. Opened by
// ThisApp::OpenAccountGroupForm in add (1), edit (2) or view (3) mode. A group can become
// neither its own parent nor a sub-group of one of its own sub-groups, and a built-in group
// keeps its name and its place in the tree.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmAddEdit_AccountGroups : public QDialog {
    Q_OBJECT
public:
    explicit frmAddEdit_AccountGroups(QWidget *parent = nullptr);

    void Connect_AccGrp(int DataID, int enmMode);

    int ThisDataID() const { return m_dataID; }
    int ThisDataMode() const { return m_mode; }

    // True when group candidate is group groupID itself or lies below it in the tree.
    static bool IsSelfOrDescendant(int candidate, int groupID);

    QLabel *LBHdr;
    QLineEdit *txtName;
    QComboBox *cboAccGroup;
    QPushButton *cmdSave;
    QPushButton *cmdClose;

private:
    void ClearAccountGroup();
    void LoadAccountGroup();
    bool SaveAccountGroup();
    void cmdSave_Click();

    int m_dataID = 0;
    int m_mode = 0;
};
