/*
 * Runs the account-group dialog. Connect_AccGrp resets the form, stores the ID and mode and, for
 * edit or view, fills the name and parent from the stored row. On Save, SaveAccountGroup checks
 * the name and parent and reads the parent row for its level and base group. It refuses a parent
 * that is the group itself or lies below it, then writes one insert or update inside a
 * transaction. m_mode and m_dataID, set by Connect_AccGrp, steer every later step: an add clears
 * the form for the next group, an edit closes the dialog with accept.
 */
#include "masters/frmAddEdit_AccountGroups.h"

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/QeEntryHabits.h"
#include "platform/VB.h"
#include "records/masters/AccountGroups_class.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

frmAddEdit_AccountGroups::frmAddEdit_AccountGroups(QWidget *parent) : QDialog(parent)
{
    using namespace QeEntryHabits;
    setObjectName(QStringLiteral("frmAddEdit_AccountGroups"));
    setWindowTitle(QStringLiteral("Account Groups"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Calibri"), 10));
    basQeGlobal::RegisterForm(this);

    LBHdr = QeControls::MakeHeaderLabel(this, "LBHdr", 0xC0FFFF);   // red 255, green 255, blue 192
    QFont hf = LBHdr->font();
    hf.setPointSize(12);
    hf.setBold(true);
    LBHdr->setFont(hf);

    txtName = QeControls::MakeLineEdit(this, "txtName", 0, EnterMovesOn);
    cboAccGroup = QeControls::MakeComboBox(this, "cboAccGroup", EnterMovesOn);
    cmdSave = QeControls::MakeButton(this, "cmdSave", QStringLiteral("&Save"));
    cmdClose = QeControls::MakeButton(this, "cmdClose", QStringLiteral("&Close"));
    QeWindowActs::SetButtonKind(cmdClose, QeWindowActs::ButtonKind::DropsTyping);
    connect(cmdSave, &QPushButton::clicked, this, &frmAddEdit_AccountGroups::cmdSave_Click);
    // The Close button ends the dialog through reject, so nothing typed is written.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout;
    auto *lName = QeControls::BuddyLabel(this, QStringLiteral("&Group Name"), txtName);
    auto *lParent = QeControls::BuddyLabel(this, QStringLiteral("&Parent"), cboAccGroup);
    grid->addWidget(lName, 0, 0);
    grid->addWidget(txtName, 0, 1);
    grid->addWidget(lParent, 1, 0);
    grid->addWidget(cboAccGroup, 1, 1);
    grid->setColumnStretch(1, 1);
    QVBoxLayout *body = QeControls::BodyBelowHeader(this, LBHdr, QMargins(10, 6, 10, 0));
    body->addLayout(grid);
    body->addStretch();
    body->addLayout(QeControls::ButtonRow({cmdSave, cmdClose}));
    QeControls::SetTabOrder({txtName, cboAccGroup, cmdSave, cmdClose});

    // Load
    QeControls::KeepFixedSize(this, QSize(vb::TwipsToPixels(6000), vb::TwipsToPixels(2800)));
    basQeGlobal::CenterForm(this);
}

void frmAddEdit_AccountGroups::ClearAccountGroup()
{
    // The parent list is rebuilt on each clear, so after an add it also lists the group just
    // saved.
    ThisApp::FillAccountGroupCombo(cboAccGroup, QString(), true, -1);
    txtName->clear();
}

void frmAddEdit_AccountGroups::Connect_AccGrp(int DataID, int enmMode)
{
    // Clearing first means a reused dialog shows no text from an earlier group, and add mode
    // starts from an empty form.
    ClearAccountGroup();
    m_dataID = DataID;
    m_mode = enmMode;
    // Modes are 1 add, 2 edit and 3 view; any other value loads nothing, leaves the header text as
    // it was and disables Save.
    switch (enmMode) {
    case 1: LBHdr->setText(QStringLiteral("Add New Account Group")); break;
    case 2:
        LoadAccountGroup();
        LBHdr->setText(QStringLiteral("Edit Account Group"));
        break;
    case 3:
        LoadAccountGroup();
        LBHdr->setText(QStringLiteral("View Account Group"));
        break;
    default: break;
    }
    // View mode loads the row like edit mode does, but only add and edit can write it.
    cmdSave->setEnabled(enmMode == 1 || enmMode == 2);
}

void frmAddEdit_AccountGroups::LoadAccountGroup()
{
    AccountGroups_class rs;
    // A missing row leaves the cleared form as it is, with no message.
    if (!rs.GetRec(QStringLiteral("AccountGroupID=") + QString::number(m_dataID))) { return; }
    txtName->setText(rs.AccountGroup());
    // The parent is selected by the ID kept as item data, not by its text.
    basQeGlobal::SelectComboByItemData(cboAccGroup, rs.ParentGroupID());
    // Any nonzero IsSystem marks a built-in group; its name and parent are locked here, and
    // SaveAccountGroup also leaves them unchanged.
    const bool builtIn = rs.IsSystem() != 0;
    txtName->setReadOnly(builtIn);
    cboAccGroup->setEnabled(!builtIn);
}

bool frmAddEdit_AccountGroups::IsSelfOrDescendant(int candidate, int groupID)
{
    // Walks up from the candidate through its parents; a damaged tree with a loop ends the
    // walk when a group comes round again.
    QSet<int> seen;
    int g = candidate;
    // The walk stops at a group ID of 0 or less. Example: with group 7 under 4 and 4 under 2,
    // IsSelfOrDescendant(7, 2) visits 7, then 4, then 2 and returns true. IsSelfOrDescendant(2, 7)
    // climbs from 2 upward, never meets 7 and returns false.
    while (g > 0 && !seen.contains(g)) {
        if (g == groupID) { return true; }
        seen.insert(g);
        g = cSQL->GetValue_Long(QStringLiteral("Select ParentGroupID From AccountGroups Where AccountGroupID=")
                                + QString::number(g));
    }
    return false;
}

bool frmAddEdit_AccountGroups::SaveAccountGroup()
{
    // View mode and unknown modes never save.
    if (m_mode != 1 && m_mode != 2) { return false; }
    const QString name = basQeGlobal::GetCleanText(txtName->text(), 0, true, false);
    const int parentID = basQeGlobal::GetComboItemData(cboAccGroup);

    if (name.isEmpty()) {
        vb::MsgBox(QStringLiteral("Invalid / Missing Account Group Name"));
        txtName->setFocus();
        return false;
    }
    // A parent item data of -1 is refused as no valid parent.
    if (parentID == -1) {
        vb::MsgBox(QStringLiteral("Invalid Parent Group"));
        cboAccGroup->setFocus();
        return false;
    }
    AccountGroups_class parent;
    // The parent row is read up front because the group's level and base group are taken from it.
    if (!parent.GetRec(QStringLiteral("AccountGroupID=") + QString::number(parentID))) {
        vb::MsgBox(QStringLiteral("Unable To Fetch Parent Group"));
        return false;
    }

    AccountGroups_class rs;
    int id = 0;
    const bool editing = m_mode == 2;
    // NextAvailableID and GetRec may throw; the exception text goes into the failure message and
    // nothing is written.
    try {
        if (editing) {
            id = m_dataID;
            if (!rs.GetRec(QStringLiteral("AccountGroupID=") + QString::number(id))) {
                vb::MsgBox(QStringLiteral("Can Not Extract Record."));
                return false;
            }
            rs.QuoteStoredTexts();
        } else {
            id = rs.NextAvailableID();
        }
    } catch (const std::exception &e) {
        vb::MsgBox(basQeGlobal::SaveFailureText(QStringLiteral("Duplicate Data.Cant Save"), e));
        return false;
    }
    // Checked once the ID is known, so both a new and an edited group are compared with their own
    // ID.
    if (parentID == id) {
        vb::MsgBox(QStringLiteral("Can Not Save To Same Group "));
        return false;
    }
    // A group placed below one of its own sub-groups would close a loop in the tree.
    if (editing && IsSelfOrDescendant(parentID, id)) {
        vb::MsgBox(QStringLiteral("Can Not Save Under Its Own Sub Group"));
        cboAccGroup->setFocus();
        return false;
    }

    if (!editing) {
        rs.setAccountGroupID(id);
        rs.setIsSystem(0);
    }
    // A built-in group keeps its name and its place in the tree: its level and base group are
    // its own, not its parent's.
    if (!(editing && rs.IsSystem() != 0)) {
        rs.setAccountGroup(name);
        rs.setParentGroupID(parentID);
        // Example: a parent at level 2 puts this group at level 3.
        rs.setLevelID(parent.LevelID() + 1);
        rs.setBaseGroupID(parent.BaseGroupID());
    }
    // Edit updates the one row matching the ID; add inserts the row built on the fresh ID.
    const QString query = editing ? rs.GetUpdateQry(QStringLiteral("AccountGroupID=") + QString::number(id))
                                  : rs.GetInsertQry();
    // In developer mode the ID about to be written is shown before the query runs.
    if (IsDevMode) { vb::MsgBox(QString::number(id)); }
    // A false result reports the failure and keeps the dialog open with its typed values.
    if (!cSQL->Execute_TransactionQueries({query})) {
        vb::MsgBox(basQeGlobal::SaveFailureText(QStringLiteral("Duplicate Data.Cant Save")));
        return false;
    }
    return true;
}

void frmAddEdit_AccountGroups::cmdSave_Click()
{
    if (!SaveAccountGroup()) { return; }
    // After an add the form is cleared and refilled for the next group and stays open; the caller
    // gets accept only after an edit.
    if (m_mode == 1) {
        ClearAccountGroup();
        txtName->setFocus();
        return;
    }
    accept();
}
