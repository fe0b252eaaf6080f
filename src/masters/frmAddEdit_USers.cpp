/*
 * Edits one row of the users table through a dialog: the constructor builds and lays out the
 * boxes, Connect_Users sets the mode and loads the row, and Save validates, hashes and writes it.
 * Connect_Users must run before Save is pressed, because SaveUser reads the mode and id it stores,
 * and LoadUser reads that same id. A save goes through Users_class: an edit first loads the stored
 * row so that fields left untouched go back unchanged, while an add takes the next free id. The
 * record's single insert or update query runs as a transaction.
 */
#include "masters/frmAddEdit_USers.h"

#include "core/QeGlobals.h"
#include "core/QePassword.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/QeEntryHabits.h"
#include "platform/QeWindowFocus.h"
#include "platform/VB.h"
#include "records/masters/Users_class.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// Makes a text box with a length limit that takes the form's entry habit, so Enter moves to the
// next control.
QLineEdit *box(QWidget *parent, const char *name, int maxLength)
{
    QLineEdit *e = QeControls::MakeLineEdit(parent, QLatin1String(name), maxLength, QeEntryHabits::EnterMovesOn);
    e->setFont(QFont(QStringLiteral("MS Sans Serif"), 10));
    return e;
}

using QeControls::MakeButton;

} // namespace

frmAddEdit_USers::frmAddEdit_USers(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddEdit_USers"));
    setWindowTitle(QStringLiteral("Add/Edit USers"));
    QeControls::FixedDialogFrame(this);
    QFont f(QStringLiteral("Calibri"), 10);
    f.setBold(true);
    setFont(f);
    basQeGlobal::RegisterForm(this);

    LBHdr = QeControls::MakeHeaderLabel(this, "LBHdr", 0xC0FFFF);   // red 255, green 255, blue 192

    // Each limit passed here is the longest text the box accepts; for example, a user name stops
    // at 25 characters.
    txtUser = box(this, "txtUser", 25);
    txtPW = box(this, "txtPW", 12);
    txtPW->setEchoMode(QLineEdit::Password);
    txtSplPW = box(this, "txtSplPW", 12);
    txtSplPW->setEchoMode(QLineEdit::Password);
    chkIsAdmin = new QCheckBox(QStringLiteral("Is Admin"), this);
    chkIsAdmin->setObjectName(QStringLiteral("chkIsAdmin"));
    chkIsAdmin->setLayoutDirection(Qt::RightToLeft);
    chkIsAdmin->setStyleSheet(QStringLiteral("QCheckBox { color: rgb(255, 0, 0); }"));
    chkIsDisabled = new QCheckBox(QStringLiteral("Is Disabled"), this);
    chkIsDisabled->setObjectName(QStringLiteral("chkIsDisabled"));
    chkIsDisabled->setLayoutDirection(Qt::RightToLeft);
    chkIsDisabled->setStyleSheet(QStringLiteral("QCheckBox { color: rgb(0, 0, 255); }"));
    QeEntryHabits::Apply(chkIsAdmin, QeEntryHabits::EnterMovesOn);
    QeEntryHabits::Apply(chkIsDisabled, QeEntryHabits::EnterMovesOn);

    fraEmail = new QGroupBox(QStringLiteral("Email Details"), this);
    fraEmail->setObjectName(QStringLiteral("fraEmail"));
    txtEmailID = box(fraEmail, "txtEmailID", 50);
    txtEmailPW = box(fraEmail, "txtEmailPW", 30);
    // Kept so that mail can be sent, never shown.
    txtEmailPW->setEchoMode(QLineEdit::Password);
    txtSMTP = box(fraEmail, "txtSMTP", 30);
    txtPort = box(fraEmail, "txtPort", 5);
    // These boxes are widened to fit a long sample of what they hold, so typical entries show in
    // full.
    QeControls::FitToText(txtEmailID, QString::fromLatin1(QeControls::Widest::Email));
    QeControls::FitToText(txtUser, QStringLiteral("Rajesh Kulkarni"));
    QeControls::FitToText(txtSMTP, QString::fromLatin1(QeControls::Widest::SmtpServer));

    cmdShowPW = MakeButton(this, "cmdShowPW", QStringLiteral("Show PW"));
    QeWindowActs::SetButtonKind(cmdShowPW, QeWindowActs::ButtonKind::TakesNothing);
    cmdSave = MakeButton(this, "cmdSave", QStringLiteral("&Save"));
    cmdClose = MakeButton(this, "cmdClose", QStringLiteral("&Close"));
    QeWindowActs::SetButtonKind(cmdClose, QeWindowActs::ButtonKind::DropsTyping);
    connect(cmdSave, &QPushButton::clicked, this, &frmAddEdit_USers::cmdSave_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdShowPW, &QPushButton::clicked, this, &frmAddEdit_USers::cmdShowPW_Click);

    // ---- layout ----
    // A row of a grid: the box's caption, then the box.
    auto addRow = [](QGridLayout *grid, int r, const QString &text, QWidget *w) {
        grid->addWidget(QeControls::BuddyLabel(w->parentWidget(), text, w), r, 0);
        grid->addWidget(w, r, 1);
    };
    auto *left = new QGridLayout;
    addRow(left, 0, QStringLiteral("User Name"), txtUser);
    addRow(left, 1, QStringLiteral("Password"), txtPW);
    addRow(left, 2, QStringLiteral("Re Password"), txtSplPW);
    // The two flags span both grid columns, and the stretch on row 5 keeps the rows packed at the
    // top when the mail frame is taller.
    left->addWidget(chkIsAdmin, 3, 0, 1, 2, Qt::AlignLeft);
    left->addWidget(chkIsDisabled, 4, 0, 1, 2, Qt::AlignLeft);
    left->setRowStretch(5, 1);

    auto *mail = new QGridLayout(fraEmail);
    addRow(mail, 0, QStringLiteral("ID"), txtEmailID);
    addRow(mail, 1, QStringLiteral("Password"), txtEmailPW);
    addRow(mail, 2, QStringLiteral("SMTP Server"), txtSMTP);
    addRow(mail, 3, QStringLiteral("Port"), txtPort);

    auto *middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addWidget(fraEmail);
    QHBoxLayout *buttons = QeControls::ButtonRow({cmdSave, cmdClose});
    // Show PW goes in front of Save and Close in the button row, yet comes last in the tab order
    // below.
    buttons->insertWidget(0, cmdShowPW);
    QVBoxLayout *body = QeControls::BodyBelowHeader(this, LBHdr, QMargins(10, 4, 10, 0));
    body->addLayout(middle);
    body->addLayout(buttons);

    QeControls::SetTabOrder({txtUser, txtPW, txtSplPW, txtEmailID, txtEmailPW, txtSMTP, txtPort, chkIsAdmin,
                             chkIsDisabled, cmdSave, cmdClose, cmdShowPW});
    QeWindowFocus::StartIn(this, txtUser);

    // Load
    QeControls::KeepFixedSize(this, QSize(vb::TwipsToPixels(7575), vb::TwipsToPixels(5250)));
    basQeGlobal::CenterForm(this);
}

void frmAddEdit_USers::Connect_Users(int DataID, int enmMode)
{
    m_dataID = DataID;
    m_mode = enmMode;
    QString header;
    // Any mode other than 1 to 3 leaves Save disabled and the header empty.
    switch (enmMode) {
    case 1:
        cmdSave->setEnabled(true);
        header = QStringLiteral("Add New User");
        break;
    case 2:
        LoadUser();
        cmdSave->setEnabled(true);
        header = QStringLiteral("Edit User");
        // The stored password is never shown: empty boxes keep it.
        txtPW->setPlaceholderText(QStringLiteral("(unchanged)"));
        txtSplPW->setPlaceholderText(QStringLiteral("(unchanged)"));
        break;
    case 3:
        LoadUser();
        cmdSave->setEnabled(false);
        header = QStringLiteral("View User");
        break;
    default:
        cmdSave->setEnabled(false);
        break;
    }
    // Non-administrators cannot see the flags or rename the user. SaveUser still writes the flags
    // from the boxes, so on an edit they keep the loaded values, and on an add they stay 0.
    chkIsDisabled->setVisible(CurUserIsAdmin);
    chkIsAdmin->setVisible(CurUserIsAdmin);
    txtUser->setReadOnly(!CurUserIsAdmin);
    LBHdr->setText(header);
}

void frmAddEdit_USers::LoadUser()
{
    Users_class rs;
    // If the row is missing, the message is shown and every box keeps whatever it held before.
    if (!rs.GetRec(QStringLiteral("UserID=") + QString::number(m_dataID))) {
        vb::MsgBox(QStringLiteral("No Such User Found"));
        return;
    }
    txtUser->setText(rs.UserName());
    // The password boxes stay empty: the row holds only a hash, and it is never shown.
    txtPW->clear();
    txtSplPW->clear();
    txtEmailID->setText(rs.EmailID());
    txtEmailPW->setText(rs.EmailPassword());
    txtSMTP->setText(rs.SMTP());
    txtPort->setText(QString::number(rs.SMTPPort()));
    chkIsDisabled->setChecked(rs.IsDisabled() != 0);
    chkIsAdmin->setChecked(rs.IsAdmin() != 0);
}

void frmAddEdit_USers::ClearUser()
{
    txtPort->clear();
    txtSMTP->clear();
    txtEmailPW->clear();
    txtEmailID->clear();
    txtSplPW->clear();
    txtUser->clear();
    txtPW->clear();
}

bool frmAddEdit_USers::SaveUser()
{
    // Only add and edit modes save; view mode also has its Save button disabled.
    if (m_mode != 1 && m_mode != 2) { return false; }
    // A checked box is stored as -1 and an unchecked one as 0.
    const int isAdmin = chkIsAdmin->isChecked() ? -1 : 0;
    const int isDisabled = chkIsDisabled->isChecked() ? -1 : 0;
    // Name and password are only trimmed, as the login trims them.
    const QString name = vb::Trim(txtUser->text());
    const QString password = vb::Trim(txtPW->text());
    const QString repeat = vb::Trim(txtSplPW->text());
    // The stored id decides whether this is an insert or an update; any id of 1 or more means the
    // row already exists.
    const bool editing = m_dataID >= 1;

    // The checks run in box order, and each failure puts focus on the box to mend and returns
    // false, so the dialog stays open.
    if (name.isEmpty()) {
        vb::MsgBox(QStringLiteral("Invalid User Name"));
        txtUser->setFocus();
        return false;
    }
    // The login refuses a name or password with a blank inside, so such a user could never
    // log in: refuse it here, where it can still be mended.
    if (name.contains(QLatin1Char(' '))) {
        vb::MsgBox(QStringLiteral("Invalid User Name. A User Name Can Not Contain Blank Spaces"));
        txtUser->setFocus();
        return false;
    }
    // Editing with empty password boxes keeps the stored password.
    if (password.isEmpty() && !editing) {
        vb::MsgBox(QStringLiteral("Invalid Password"));
        txtPW->setFocus();
        return false;
    }
    if (password.contains(QLatin1Char(' '))) {
        vb::MsgBox(QStringLiteral("Invalid Password. A Password Can Not Contain Blank Spaces"));
        txtPW->setFocus();
        return false;
    }
    // On an edit with both password boxes empty, "" equals "", so the check passes and the stored
    // hash is kept.
    if (repeat != password) {
        vb::MsgBox(QStringLiteral("Please Enter Proper Repeat Password"));
        txtSplPW->setFocus();
        return false;
    }
    // The port is rounded to a whole number and must fit in an int: 3000000000 is refused. The
    // check is written as a negated in-range test so that a result that is not a number also
    // fails.
    const double port = std::nearbyint(vb::Val(txtPort->text()));
    if (!(port >= double(std::numeric_limits<int>::min()) && port <= double(std::numeric_limits<int>::max()))) {
        vb::MsgBox(QStringLiteral("Invalid Port"));
        txtPort->setFocus();
        return false;
    }

    Users_class rs;
    int id = m_dataID;
    // Both fetching the stored row and choosing a new id can throw. Either way the failure is
    // reported with the exception's text and nothing is written.
    try {
        if (editing) {
            if (!rs.GetRec(QStringLiteral("UserID=") + QString::number(id))) {
                vb::MsgBox(QStringLiteral("No Such User Found"));
                return false;
            }
            // SMTPHost and, with empty boxes, the password hash travel back as stored.
            rs.QuoteStoredTexts();
        } else {
            // A new row takes the next free id, which is also what the update condition would use.
            id = rs.NextAvailableID();
            rs.setUserID(id);
        }
    } catch (const std::exception &e) {
        vb::MsgBox(basQeGlobal::SaveFailureText(QStringLiteral("Duplicate Data.Cant Save"), e));
        return false;
    }
    // The password is written only when one was typed. Otherwise an edit sends back the loaded
    // hash, as the call above prepares it.
    if (!password.isEmpty()) {
        const QString hash = QePassword::HashPassword(password);
        // An empty hash stops the save, so a user is never stored without a password.
        if (hash.isEmpty()) {
            vb::MsgBox(QStringLiteral("Duplicate Data.Cant Save"));
            return false;
        }
        rs.setPassword(basQeGlobal::GetCleanText(hash, 0, true, false));
    }
    rs.setUserName(basQeGlobal::GetCleanText(name, 0, true, false));
    rs.setIsDisabled(isDisabled);
    rs.setIsAdmin(isAdmin);
    rs.setEmailID(basQeGlobal::GetCleanText(txtEmailID->text(), 0, true, false));
    rs.setEmailPassword(basQeGlobal::GetCleanText(txtEmailPW->text(), 0, true, false));
    rs.setSMTP(basQeGlobal::GetCleanText(txtSMTP->text(), 0, true, false));
    rs.setSMTPPort(int(port));

    // The query list holds one query, either the update keyed on the user id or the insert.
    const QStringList queries = {editing ? rs.GetUpdateQry(QStringLiteral("UserID=") + QString::number(id))
                                         : rs.GetInsertQry()};
    if (!cSQL->Execute_TransactionQueries(queries)) {
        vb::MsgBox(basQeGlobal::SaveFailureText(QStringLiteral("Duplicate Data.Cant Save")));
        return false;
    }
    return true;
}

void frmAddEdit_USers::cmdSave_Click()
{
    // On a failed save, SaveUser has already shown the message and placed focus, so nothing more
    // is done.
    if (!SaveUser()) { return; }
    // With a negative id, the boxes are cleared and focus returns to the name for another entry.
    // Any other id closes the dialog as accepted.
    if (m_dataID < 0) {
        ClearUser();
        txtUser->setFocus();
        return;
    }
    accept();
}

void frmAddEdit_USers::cmdShowPW_Click()
{
    // Nothing in this form sets the echo back to Password, so both boxes stay readable until the
    // dialog closes.
    txtPW->setEchoMode(QLineEdit::Normal);
    txtSplPW->setEchoMode(QLineEdit::Normal);
}
