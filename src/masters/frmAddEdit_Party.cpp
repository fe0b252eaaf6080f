/*
 * Builds and drives the party dialog. The constructor makes the boxes, lays them out and wires the
 * buttons. Connect_Accounts then readies the window for one account in add (1), edit (2) or view
 * (3) mode, and cmdSave_Click checks and writes it. Connect_Accounts clears the boxes and fills
 * the state, registration-type and status lists. Only for customers (27) and suppliers (26) does
 * it show and fill the transporter list, and it does all this before LoadParty selects the stored
 * values. SaveParty checks the name, state and GST number, builds an insert or an update of one
 * Accounts row and runs it, setting ThisFormReturnID only on success. The registration type's
 * focus-out, caught by eventFilter, shows or hides the GST box.
 */
#include "platform/QeWindowActs.h"
#include "platform/QeFigure.h"
#include "masters/frmAddEdit_Party.h"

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

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using namespace QeEntryHabits;

using QeControls::BuddyLabel;
using QeControls::MakeButton;
using QeControls::MakeComboBox;
using QeControls::MakeLineEdit;

using QeControls::px;

// Turns a party group ID into the word the header shows after the mode word; any other group gives
// an empty string, so the header then reads only, for example, "Edit ".
QString groupWord(int group)
{
    switch (group) {
    case 27: return QStringLiteral("Customers");
    case 26: return QStringLiteral("Suppliers");
    case 29: return QStringLiteral("Transporters");
    case 32: return QStringLiteral("Finance Company");
    default: return QString();
    }
}

} // namespace

frmAddEdit_Party::frmAddEdit_Party(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddEdit_Party"));
    setWindowTitle(QStringLiteral("Party Accounts"));
    QeControls::FixedDialogFrame(this);
    setFont(QFont(QStringLiteral("Calibri"), 10));
    basQeGlobal::RegisterForm(this);

    // Flags most text boxes share: Enter moves on and the focused box is coloured; the
    // registration type, status and transporter lists, the opening balance and the check box take
    // EnterMovesOn without the focus colour.
    const int text = EnterMovesOn | FocusColour;

    lbHdr = QeControls::MakeHeaderLabel(this, "lbHdr", 0xFFFFC0);   // red 192, green 255, blue 255
    lbHdr->setFont(QFont(QStringLiteral("Calibri"), 14));
    lbHdr->setFixedHeight(px(495));

    txtAccName = MakeLineEdit(this, "txtAccName", 100, text);
    txtAddLine1 = MakeLineEdit(this, "txtAddLine1", 200, text);
    txtAddLine2 = MakeLineEdit(this, "txtAddLine2", 200, text);
    txtAddLine3 = MakeLineEdit(this, "txtAddLine3", 200, text);
    txtCity = MakeLineEdit(this, "txtCity", 50, text);
    cboState = MakeComboBox(this, "cboState", text);
    // Phone and mobile accept digits only; the GST and PAN boxes below accept letters and digits.
    txtPhone = MakeLineEdit(this, "txtPhone", 10, text | Digits);
    txtMobNo = MakeLineEdit(this, "txtMobNo", 10, text | Digits);
    txtEmailID = MakeLineEdit(this, "txtEmailID", 50, text);
    cboRegType = MakeComboBox(this, "cboRegType", EnterMovesOn);
    txtOBal = MakeLineEdit(this, "txtOBal", 10, EnterMovesOn | DigitsAndPoint);
    // The opening balance is kept as an amount figure, which cmdSave_Click checks through
    // RefuseFigures before SaveParty runs.
    QeEntryHabits::KeepFigure(txtOBal, QeFigure::Amount(QStringLiteral("Opening Balance")));
    cboAccStatus = MakeComboBox(this, "cboAccStatus", EnterMovesOn);
    txtGST = MakeLineEdit(this, "txtGST", 15, text | AlphaNumeric);
    lbGST = BuddyLabel(this, QStringLiteral("GST No"), txtGST);
    lbGST->setObjectName(QStringLiteral("lbGST"));
    txtPAN = MakeLineEdit(this, "txtPAN", 10, text | AlphaNumeric);
    cboTransp = MakeComboBox(this, "cboTransp", EnterMovesOn);
    lbTransp = BuddyLabel(this, QStringLiteral("Default Transporter"), cboTransp);
    lbTransp->setObjectName(QStringLiteral("lbTransp"));
    // cmdX empties the transporter choice through the connection below, so a party can be saved
    // without a default transporter; SaveParty stores 0 for any transporter ID that is not
    // positive.
    cmdX = MakeButton(this, "cmdX", QStringLiteral("x"));
    QeWindowActs::SetButtonKind(cmdX, QeWindowActs::ButtonKind::TakesNothing);
    cmdX->setFixedSize(px(375), px(315));
    chkIsEComm = new QCheckBox(QStringLiteral("Is ECommerce"), this);
    chkIsEComm->setObjectName(QStringLiteral("chkIsEComm"));
    chkIsEComm->setLayoutDirection(Qt::RightToLeft);
    QeEntryHabits::Apply(chkIsEComm, EnterMovesOn);
    cmdSave = MakeButton(this, "cmdSave", QStringLiteral("&Save"));
    cmdClose = MakeButton(this, "cmdClose", QStringLiteral("&Close"));
    QeWindowActs::SetButtonKind(cmdClose, QeWindowActs::ButtonKind::DropsTyping);
    for (QPushButton *b : {cmdSave, cmdClose}) { b->setFixedSize(px(1695), px(735)); }
    // The transporter row stays hidden until Connect_Accounts shows it for customers and
    // suppliers.
    lbTransp->setVisible(false);
    cboTransp->setVisible(false);
    cmdX->setVisible(false);

    connect(cmdSave, &QPushButton::clicked, this, &frmAddEdit_Party::cmdSave_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdX, &QPushButton::clicked, this, [this] { cboTransp->setCurrentIndex(-1); });
    // The filter lets eventFilter see cboRegType losing focus and toggle the GST box.
    cboRegType->installEventFilter(this);

    // Boxes that hold codes and numbers show the widest of them whole.
    QeControls::FitToText(txtPhone, QString::fromLatin1(QeControls::Widest::Mobile));
    QeControls::FitToText(txtMobNo, QString::fromLatin1(QeControls::Widest::Mobile));
    QeControls::FitToText(txtEmailID, QString::fromLatin1(QeControls::Widest::Email));
    QeControls::FitToText(txtGST, QString::fromLatin1(QeControls::Widest::GSTIN));
    QeControls::FitToText(txtPAN, QString::fromLatin1(QeControls::Widest::PAN));

    // ---- layout, as the boxes stand on the form: the captions at the left and, from "State"
    // on, a second column of captions; the registration type and the GSTIN reach under it, and
    // "Opening Balance" stands over the state's column ----
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setColumnMinimumWidth(0, px(1600));
    grid->addWidget(BuddyLabel(this, QStringLiteral("Name"), txtAccName), 0, 0);
    grid->addWidget(txtAccName, 0, 1, 1, 4);
    grid->addWidget(BuddyLabel(this, QStringLiteral("Mailing Addrees"), txtAddLine1), 1, 0);
    grid->addWidget(txtAddLine1, 1, 1, 1, 4);
    grid->addWidget(txtAddLine2, 2, 1, 1, 4);
    grid->addWidget(txtAddLine3, 3, 1, 1, 4);
    grid->addWidget(BuddyLabel(this, QStringLiteral("City"), txtCity), 4, 0);
    grid->addWidget(txtCity, 4, 1);
    grid->addWidget(BuddyLabel(this, QStringLiteral("State"), cboState), 4, 2);
    grid->addWidget(cboState, 4, 3, 1, 2);
    grid->addWidget(BuddyLabel(this, QStringLiteral("Phone No"), txtPhone), 5, 0);
    grid->addWidget(txtPhone, 5, 1);
    grid->addWidget(BuddyLabel(this, QStringLiteral("Mobile No"), txtMobNo), 5, 2);
    grid->addWidget(txtMobNo, 5, 3);
    grid->addWidget(BuddyLabel(this, QStringLiteral("EmailID"), txtEmailID), 6, 0);
    grid->addWidget(txtEmailID, 6, 1, 1, 3);
    grid->addWidget(BuddyLabel(this, QStringLiteral("Reg Type"), cboRegType), 7, 0);
    grid->addWidget(cboRegType, 7, 1, 1, 2);
    {
        auto *ob = new QHBoxLayout;
        ob->setContentsMargins(0, 0, 0, 0);
        ob->addWidget(txtOBal);
        ob->addWidget(cboAccStatus);
        grid->addWidget(BuddyLabel(this, QStringLiteral("Opening Balance"), txtOBal), 7, 3);
        grid->addLayout(ob, 7, 4);
    }
    grid->addWidget(lbGST, 8, 0);
    grid->addWidget(txtGST, 8, 1, 1, 2);
    grid->addWidget(BuddyLabel(this, QStringLiteral("PAN No"), txtPAN), 9, 0);
    grid->addWidget(txtPAN, 9, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(4, 1);

    auto *bottom = new QGridLayout;
    bottom->addWidget(lbTransp, 0, 0);
    bottom->addWidget(chkIsEComm, 0, 1);
    {
        auto *t = new QHBoxLayout;
        t->setContentsMargins(0, 0, 0, 0);
        t->addWidget(cboTransp, 1);
        t->addWidget(cmdX);
        bottom->addLayout(t, 1, 0, 1, 2);
    }
    bottom->addWidget(cmdSave, 0, 2, 2, 1);
    bottom->addWidget(cmdClose, 0, 3, 2, 1);
    bottom->setColumnStretch(0, 1);

    QVBoxLayout *body = QeControls::BodyBelowHeader(this, lbHdr, QMargins(px(240), 4, px(180), 0));
    body->addLayout(grid);
    body->addStretch();
    body->addLayout(bottom);

    QeControls::SetTabOrder({txtAccName, txtAddLine1, txtAddLine2, txtAddLine3, txtCity, cboState, txtPhone, txtMobNo,
                             txtEmailID, cboRegType, txtOBal, cboAccStatus, txtGST, txtPAN, chkIsEComm, cboTransp, cmdX,
                             cmdSave, cmdClose});

    // Load
    QeControls::KeepFixedSize(this, QSize(px(8955), px(6405)));
    basQeGlobal::CenterForm(this);
}

// Order matters here: the boxes are cleared and every list is filled before LoadParty runs, since
// LoadParty picks list entries by their stored IDs and would find nothing in an empty list.
void frmAddEdit_Party::Connect_Accounts(int nID, int nGrpID, int nMode)
{
    m_dataID = nID;
    m_mode = nMode;
    m_groupID = nGrpID;
    // Reset on each opening and set only when SaveParty succeeds, so -1 after the dialog closes
    // means nothing was written.
    ThisFormReturnID = -1;
    ClearParty();

    ThisApp::FillStateCombo(cboState, QString(), false, -1);
    ThisApp::FillRegTypeCombo(cboRegType, QString(), false, -1);
    ThisApp::FillAccountStatusCombo(cboAccStatus, true, -1);

    // Only customers (27) and suppliers (26) get the transporter list, its clear button and the
    // e-commerce mark; for other groups they stay hidden and cleared by ClearParty, so SaveParty
    // stores 0 for both.
    const bool withTransporter = nGrpID == 27 || nGrpID == 26;
    for (QWidget *w : std::initializer_list<QWidget *>{lbTransp, cboTransp, cmdX, chkIsEComm}) {
        w->setVisible(withTransporter);
    }
    if (withTransporter) {
        // The list offers only accounts of group 29, the transporters.
        ThisApp::FillAccountCombo(cboTransp, QStringLiteral(" and AccountGroupID=") + QString::number(29), false, -1);
    }

    // Save shows in add and edit modes; in edit it is hidden again below when the row cannot be
    // read, so a failed load cannot be saved over the stored row.
    cmdSave->setVisible(nMode == 1 || nMode == 2);
    QString modeWord;
    switch (nMode) {
    case 1: modeWord = QStringLiteral("Add New "); break;
    case 2: modeWord = QStringLiteral("Edit "); break;
    case 3: modeWord = QStringLiteral("View "); break;
    default: break;
    }
    lbHdr->setText(modeWord + groupWord(nGrpID));

    // View mode loads too, but a failed load there only shows LoadParty's message and leaves the
    // boxes empty.
    if (nMode == 2 || nMode == 3) {
        const bool loaded = LoadParty();
        if (nMode == 2) { cmdSave->setVisible(loaded); }
    }
    if (IsDevMode) { setWindowTitle(QString::number(nID)); }
}

// Empties every line edit found among the dialog's children, including the opening balance, and
// clears the state, transporter and e-commerce choices; the other lists are refilled by
// Connect_Accounts.
void frmAddEdit_Party::ClearParty()
{
    for (QLineEdit *e : findChildren<QLineEdit *>()) { e->clear(); }
    cboState->setCurrentIndex(-1);
    cboTransp->setCurrentIndex(-1);
    chkIsEComm->setChecked(false);
}

// Copies the Accounts row for m_dataID into the boxes and returns false after a message when no
// row matches. List entries are picked by stored ID; the transporter is picked only for a positive
// ID and otherwise stays cleared.
bool frmAddEdit_Party::LoadParty()
{
    Accounts_class rs;
    if (!rs.GetRec(QStringLiteral("AccountID=") + QString::number(m_dataID))) {
        vb::MsgBox(QStringLiteral("Unable To Extract Data"));
        return false;
    }
    txtAccName->setText(rs.AccountName());
    txtAddLine1->setText(rs.AddressLine1());
    txtAddLine2->setText(rs.AddressLine2());
    txtAddLine3->setText(rs.AddressLine3());
    txtCity->setText(rs.City());
    txtPhone->setText(rs.PhoneNo());
    txtMobNo->setText(rs.MobileNo());
    txtEmailID->setText(rs.EmailID());
    txtGST->setText(rs.GSTNo());
    txtPAN->setText(rs.PANNo());
    basQeGlobal::SelectComboByItemData(cboState, rs.StateID());
    basQeGlobal::SelectComboByItemData(cboRegType, rs.RegTypeID());
    chkIsEComm->setChecked(rs.IsECom() != 0);
    if (rs.TransporterID() > 0) { basQeGlobal::SelectComboByItemData(cboTransp, rs.TransporterID()); }
    txtOBal->setText(rs.OpeningBalance().toPlainText());
    basQeGlobal::SelectComboByItemData(cboAccStatus, rs.AccountStatusID());
    return true;
}

bool frmAddEdit_Party::eventFilter(QObject *watched, QEvent *event)
{
    // Only a focus-out of cboRegType whose focus stays within this form triggers the GST toggle;
    // every event still goes on to QDialog, so nothing is swallowed.
    if (watched == cboRegType && event->type() == QEvent::FocusOut
        && QeWindowActs::LeavesWithinForm(cboRegType, static_cast<QFocusEvent *>(event))) {
        cboRegType_LostFocus();
    }
    return QDialog::eventFilter(watched, event);
}

void frmAddEdit_Party::cboRegType_LostFocus()
{
    const int reg = basQeGlobal::GetComboItemData(cboRegType);
    // Registration types 0, 1 and 5 hide the GST number and its caption, and any other type shows
    // them; for example, choosing type 2 shows the box, which SaveParty then requires to be
    // filled.
    const bool show = !(reg == 0 || reg == 1 || reg == 5);
    QeControls::ShowByChoice({lbGST, txtGST}, show);
}

// Reads and cleans every box first, then checks the name, state and GST number, then builds the
// row and runs one query. Any refusal or failure shows a message and returns false; only success
// sets ThisFormReturnID.
bool frmAddEdit_Party::SaveParty()
{
    auto clean = [](QLineEdit *e) { return basQeGlobal::GetCleanText(e->text(), 0, true, false); };
    const QString name = clean(txtAccName), add1 = clean(txtAddLine1), add2 = clean(txtAddLine2),
                  add3 = clean(txtAddLine3), city = clean(txtCity), phone = clean(txtPhone), mobile = clean(txtMobNo),
                  email = clean(txtEmailID), gst = clean(txtGST), pan = clean(txtPAN);
    int stateID = basQeGlobal::GetComboItemData(cboState);
    int transporterID = basQeGlobal::GetComboItemData(cboTransp);
    // A cleared transporter is stored as 0, and an unselected registration type (-1) is also
    // stored as 0.
    if (transporterID <= 0) { transporterID = 0; }
    int regTypeID = basQeGlobal::GetComboItemData(cboRegType);
    if (regTypeID == -1) { regTypeID = 0; }
    // Stored as -1 for true and 0 for false; LoadParty reads any non-zero value back as checked.
    const int isECom = chkIsEComm->isChecked() ? -1 : 0;
    const Currency openingBalance = QeFigure::ValueOf(txtOBal->text());
    const int statusID = basQeGlobal::GetComboItemData(cboAccStatus);

    if (name.isEmpty()) {
        vb::MsgBox(QStringLiteral("Missing/Invalid  Account Name"));
        txtAccName->setFocus();
        return false;
    }
    if (stateID < 0) {
        vb::MsgBox(QStringLiteral("Select State"));
        cboState->setFocus();
        return false;
    }
    // A state ID of 0 passes the check above and, when a company is loaded, is replaced by that
    // company's state; only negative IDs are refused.
    if (stateID == 0 && cCompany) { stateID = cCompany->StateID(); }
    // Registration types 2, 3 and 4 need a GST number; type 3 with an empty GST box, for example,
    // is refused and focus goes to that box.
    if ((regTypeID == 2 || regTypeID == 3 || regTypeID == 4) && gst.isEmpty()) {
        vb::MsgBox(QStringLiteral("GSTNo Not Found. Enter GSTNo"));
        txtGST->setFocus();
        return false;
    }

    Accounts_class rs;
    QString criteria;
    try {
        // Add mode takes the next free AccountID and fills the columns the form does not show;
        // status 1 set here is overwritten below when the status list gives a positive ID.
        if (m_mode == 1) {
            rs.setAccountID(rs.NextAvailableID());
            rs.setCreatedByID(CurUserID);
            rs.setCreatedOn(vb::Now());
            // A new party: the columns the form does not show start with their defaults.
            rs.setCompanyID(1);
            rs.setBaseGroupID(m_groupID);
            rs.setAccountGroupID(m_groupID);
            rs.setIsSystem(0);
            rs.setPassword(QString());
            rs.setFCMID(QString());
            rs.setPLGID(0);
            rs.setIsDisabled(0);
            rs.setAccountStatusID(1);
        } else if (m_mode == 2) {
            // The same criteria string serves the read here and GetUpdateQry below, so the update
            // is limited to this row.
            criteria = QStringLiteral("AccountID=") + QString::number(m_dataID);
            if (!rs.GetRec(criteria)) {
                vb::MsgBox(QStringLiteral("Unable To Fetch Info"));
                return false;
            }
            // The columns the form does not show keep their stored values.
            rs.QuoteStoredTexts();
        } else {
            // Any other mode saves nothing.
            return false;
        }
    } catch (const std::exception &e) {
        vb::MsgBox(basQeGlobal::SaveFailureText(QStringLiteral("Cant Save Data. Possible Reason Invalid /Duplicate Account Name"), e));
        return false;
    }
    rs.setStateID(stateID);
    rs.setAccountName(name);
    rs.setMobileNo(mobile);
    rs.setEmailID(email);
    rs.setAddressLine1(add1);
    rs.setAddressLine2(add2);
    rs.setAddressLine3(add3);
    rs.setCity(city);
    rs.setGSTNo(gst);
    rs.setPANNo(pan);
    rs.setPhoneNo(phone);
    rs.setTransporterID(transporterID);
    rs.setRegTypeID(regTypeID);
    rs.setIsECom(isECom);
    rs.setOpeningBalance(openingBalance);
    // A status of 0 or less leaves the one already in rs: 1 for a new party, or the stored one for
    // an edit.
    if (statusID > 0) { rs.setAccountStatusID(statusID); }

    // Add mode inserts; edit mode updates the row matched by criteria.
    const QStringList queries = {m_mode == 1 ? rs.GetInsertQry() : rs.GetUpdateQry(criteria)};
    if (!cSQL->Execute_TransactionQueries(queries)) {
        vb::MsgBox(basQeGlobal::SaveFailureText(QStringLiteral("Cant Save Data. Possible Reason Invalid /Duplicate Account Name")));
        return false;
    }
    // For an edit this is the stored AccountID read back into rs by GetRec; for an add it is the
    // ID taken from NextAvailableID.
    ThisFormReturnID = rs.AccountID();
    if (IsDevMode) { vb::MsgBox(QString::number(ThisFormReturnID)); }
    return true;
}

void frmAddEdit_Party::cmdSave_Click()
{
    // A figure typed out of its box's range is refused before anything is written.
    if (QeEntryHabits::RefuseFigures(this)) { return; }
    bool ok = false;
    {
        // The busy scope ends before accept closes the dialog, and events queued during the save
        // are processed while it is still held; after a refusal the dialog stays open with focus
        // on the box at fault.
        const basQeGlobal::BusyScope busy(this);
        ok = SaveParty();
        QCoreApplication::processEvents();
    }
    if (ok) { accept(); }
}
