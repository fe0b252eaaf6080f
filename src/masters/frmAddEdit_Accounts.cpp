/*
 * Runs the ledger-account dialog. Connect_AddEditAccount stores the ID and mode, refills the group
 * and status lists and, in edit or view, loads the stored row into the boxes. cmdSave_Click first
 * refuses out-of-range figures, then calls SaveAccount under a wait cursor with Save disabled.
 * SaveAccount builds an Accounts_class row, new with fixed defaults in add mode or the stored row
 * in edit mode. It sets the edited columns and writes one insert or update in a transaction. On
 * success the saved ID goes to ThisFormReturnID and the dialog accepts.
 */
#include "platform/QeFigure.h"
#include "masters/frmAddEdit_Accounts.h"

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/QeEntryHabits.h"
#include "platform/VB.h"
#include "records/masters/Accounts_class.h"
#include "records/masters/Companies_class.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

using QeControls::MakeButton;

frmAddEdit_Accounts::frmAddEdit_Accounts(QWidget *parent) : QDialog(parent)
{
    using namespace QeEntryHabits;
    setObjectName(QStringLiteral("frmAddEdit_Accounts"));
    setWindowTitle(QStringLiteral("Add Edit Accounts"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Calibri"), 10));
    basQeGlobal::RegisterForm(this);

    LBHdr = QeControls::MakeHeaderLabel(this, "LBHdr", 0xC0FFFF);   // red 255, green 255, blue 192
    QFont hf = LBHdr->font();
    hf.setPointSize(12);
    hf.setBold(true);
    LBHdr->setFont(hf);

    txtAccName = QeControls::MakeLineEdit(this, "txtAccName", 50, EnterMovesOn);
    cboAccGroup = QeControls::MakeComboBox(this, "cboAccGroup", EnterMovesOn);
    // The balance box takes digits and a point only; KeepFigure ties it to an amount rule that
    // RefuseFigures checks in cmdSave_Click before any save.
    txtOBal = QeControls::MakeLineEdit(this, "txtOBal", 10, EnterMovesOn | DigitsAndPoint);
    QeEntryHabits::KeepFigure(txtOBal, QeFigure::Amount(QStringLiteral("Opening Balance")));
    cboAccStatus = QeControls::MakeChoiceBox(this);
    cboAccStatus->setObjectName(QStringLiteral("cboAccStatus"));
    chkIsDisabled = new QCheckBox(QStringLiteral("IsDisabled"), this);
    chkIsDisabled->setObjectName(QStringLiteral("chkIsDisabled"));
    cmdSave = MakeButton(this, "cmdSave", QStringLiteral("&Save"));
    cmdClose = MakeButton(this, "cmdClose", QStringLiteral("&Close"));
    QeWindowActs::SetButtonKind(cmdClose, QeWindowActs::ButtonKind::DropsTyping);
    connect(cmdSave, &QPushButton::clicked, this, &frmAddEdit_Accounts::cmdSave_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout;
    auto *lName = QeControls::BuddyLabel(this, QStringLiteral("Account Name"), txtAccName);
    auto *lGroup = QeControls::BuddyLabel(this, QStringLiteral("Account Group"), cboAccGroup);
    auto *lBal = QeControls::BuddyLabel(this, QStringLiteral("Opening Balance"), txtOBal);
    grid->addWidget(lName, 0, 0);
    grid->addWidget(txtAccName, 0, 1, 1, 2);
    grid->addWidget(lGroup, 1, 0);
    grid->addWidget(cboAccGroup, 1, 1, 1, 2);
    grid->addWidget(lBal, 2, 0);
    grid->addWidget(txtOBal, 2, 1);
    grid->addWidget(cboAccStatus, 2, 2);
    grid->addWidget(chkIsDisabled, 3, 1);
    QVBoxLayout *body = QeControls::BodyBelowHeader(this, LBHdr, QMargins(10, 6, 10, 0));
    body->addLayout(grid);
    body->addStretch();
    body->addLayout(QeControls::ButtonRow({cmdSave, cmdClose}));

    QeControls::SetTabOrder({txtAccName, cboAccGroup, txtOBal, cboAccStatus, chkIsDisabled, cmdSave, cmdClose});

    // Load
    QeControls::KeepFixedSize(this, QSize(vb::TwipsToPixels(6600), vb::TwipsToPixels(3600)));
    basQeGlobal::CenterForm(this);
}

void frmAddEdit_Accounts::Connect_AddEditAccount(int DataID, int enmMode)
{
    m_dataID = DataID;
    m_mode = enmMode;
    // Reset on every connect, so a caller reading it after a cancel or a failed save sees -1.
    ThisFormReturnID = -1;
    // Both lists are rebuilt on every connect; the where clause limits the groups to IDs above -1.
    ThisApp::FillAccountGroupCombo(cboAccGroup, QStringLiteral(" Where AccountGroupID > -1"), false, 5);
    ThisApp::FillAccountStatusCombo(cboAccStatus, true, -1);
    switch (enmMode) {
    case 1:
        cmdSave->setEnabled(true);
        // Add mode drops the passed ID, so no later step treats it as an existing row.
        m_dataID = 0;
        LBHdr->setText(QStringLiteral("Add New Accounts"));
        break;
    case 2:
        cmdSave->setEnabled(true);
        LoadAccount();
        LBHdr->setText(QStringLiteral("Edit Accounts"));
        break;
    case 3:
        cmdSave->setEnabled(false);
        LoadAccount();
        LBHdr->setText(QStringLiteral("View Accounts"));
        break;
    default:
        cmdSave->setEnabled(false);
        break;
    }
    // The disabled box is shown only to administrators, but its checked state is written on every
    // save.
    chkIsDisabled->setVisible(CurUserIsAdmin);
}

void frmAddEdit_Accounts::LoadAccount()
{
    Accounts_class rs;
    if (!rs.GetRec(QStringLiteral("AccountID=") + QString::number(m_dataID))) { return; }
    txtAccName->setText(rs.AccountName());
    basQeGlobal::SelectComboByItemData(cboAccGroup, rs.AccountGroupID());
    // SaveAccount stores the flag as -1 or 0; any nonzero value checks the box.
    chkIsDisabled->setChecked(rs.IsDisabled() != 0);
    // The stored amount is shown as its plain text, the form QeFigure::ValueOf reads back on save.
    txtOBal->setText(rs.OpeningBalance().toPlainText());
    basQeGlobal::SelectComboByItemData(cboAccStatus, rs.AccountStatusID());
    // A built-in account keeps its name and group; its balance stays editable.
    m_isSystem = rs.IsSystem() != 0;
    txtAccName->setReadOnly(m_isSystem);
    cboAccGroup->setEnabled(!m_isSystem);
}

bool frmAddEdit_Accounts::SaveAccount()
{
    const QString name = basQeGlobal::GetCleanText(txtAccName->text(), 0, true, false);
    const int groupID = basQeGlobal::GetComboItemData(cboAccGroup);
    // All inputs are read before validation; the balance has already passed RefuseFigures in
    // cmdSave_Click.
    const Currency openingBalance = QeFigure::ValueOf(txtOBal->text());
    const int statusID = basQeGlobal::GetComboItemData(cboAccStatus);
    const int userID = CurUserID;
    const QDateTime now = vb::Now();
    // The current company's state, or 0 when no company is loaded; only a new account takes it.
    const int stateID = cCompany ? cCompany->StateID() : 0;
    // The base group is looked up from the chosen group, not typed; it is written only when name
    // and group are written.
    const int baseGroupID = ThisApp::GetGroupBaseGroupID(groupID);
    // -1 for checked matches the nonzero test in LoadAccount.
    const int isDisabled = chkIsDisabled->isChecked() ? -1 : 0;

    if (name.isEmpty()) {
        vb::MsgBox(QStringLiteral("Missing/Invalid  Account Name"));
        txtAccName->setFocus();
        return false;
    }

    Accounts_class rs;
    int id = 0;
    try {
        // A new account gets a fresh ID, the current user and time as creator, and fixed values
        // for company 1 and for the columns the form does not show.
        if (m_mode == 1) {
            id = rs.NextAvailableID();
            rs.setAccountID(id);
            rs.setCreatedByID(userID);
            rs.setCreatedOn(now);
            rs.setIsSystem(0);
            rs.setStateID(stateID);
            rs.setCompanyID(1);
            rs.setPLGID(0);
            rs.setRegTypeID(0);
            rs.setTransporterID(0);
            rs.setIsECom(0);
        } else if (m_mode == 2) {
            id = m_dataID;
            if (!rs.GetRec(QStringLiteral("AccountID=") + QString::number(id))) {
                vb::MsgBox(QStringLiteral("Unable To Fetch Info"));
                return false;
            }
            // Address, tax numbers and every other column keep their stored values.
            rs.QuoteStoredTexts();
        } else {
            // Any mode other than add or edit writes nothing.
            return false;
        }
    } catch (const std::exception &e) {
        vb::MsgBox(basQeGlobal::SaveFailureText(QStringLiteral("Cant Save Data. Possible Reason Invalid /Duplicate Account Name"), e));
        return false;
    }
    // Add mode always sets these three; edit mode sets them only when the stored IsSystem is zero.
    if (!(m_mode == 2 && rs.IsSystem() != 0)) {
        rs.setAccountName(name);
        rs.setBaseGroupID(baseGroupID);
        rs.setAccountGroupID(groupID);
    }
    rs.setOpeningBalance(openingBalance);
    rs.setAccountStatusID(statusID);
    rs.setIsDisabled(isDisabled);

    // One statement: an insert in add mode, or in edit mode an update of the row matching
    // AccountID.
    const QStringList queries = {m_mode == 1 ? rs.GetInsertQry()
                                             : rs.GetUpdateQry(QStringLiteral("AccountID=") + QString::number(id))};
    if (!cSQL->Execute_TransactionQueries(queries)) {
        vb::MsgBox(basQeGlobal::SaveFailureText(QStringLiteral("Cant Save Data. Possible Reason Invalid /Duplicate Account Name")));
        return false;
    }
    // Developer mode shows the saved ID only after a successful write.
    if (IsDevMode) { vb::MsgBox(QString::number(id)); }
    // Set only on success, so the -1 from connect remains after any failure.
    ThisFormReturnID = id;
    return true;
}

void frmAddEdit_Accounts::cmdSave_Click()
{
    // A figure typed out of its box's range is refused before anything is written.
    if (QeEntryHabits::RefuseFigures(this)) { return; }
    bool ok = false;
    {
        const basQeGlobal::WaitCursor wait;
        // Save is disabled while the save runs, so a second click cannot start another; the guard
        // below re-enables it on every exit, a thrown exception included.
        cmdSave->setEnabled(false);
        // Save comes back for another try, however this one ends.
        const auto enable = qScopeGuard([this] { cmdSave->setEnabled(true); });
        ok = SaveAccount();
    }
    // Only a successful save closes the dialog; a failure leaves it open with Save enabled.
    if (ok) { accept(); }
}
