/*
 * Builds the support request window: name, e-mail, mobile number, a title chosen from a fixed
 * list, and a message. QeVendorRequest lays these out in label and field pairs above the Submit
 * button. Submit hands SendSupportRequest to QeVendorRequest::Submit. SendSupportRequest first
 * checks the entry through ReadContact, then adds the title and message to the contact fields and
 * posts them to the support page under WebAPIBase. It returns true only when the post is accepted;
 * a failed post shows a message, and a cancelled one shows nothing.
 */
#include "shell/frmSupport.h"

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/QeEntryHabits.h"
#include "platform/QeWindowFocus.h"
#include "platform/VB.h"
#include "shell/QeVendorRequest.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

QStringList frmSupport::SupportTitles()
{
    // The combo box shows these texts in this order, and the request carries the chosen text
    // itself, not its position in the list.
    return {QStringLiteral("Sales"), QStringLiteral("Prchase"), QStringLiteral("Vochers"), QStringLiteral("Reports"),
            QStringLiteral("Tally Transfer"), QStringLiteral("Tally Import"), QStringLiteral("Ledgers"),
            QStringLiteral("Products"), QStringLiteral("Others")};
}

frmSupport::frmSupport(QWidget *parent) : QDialog(parent)
{
    using namespace QeEntryHabits;
    using QeControls::MakeLabel;
    using QeControls::px;
    setObjectName(QStringLiteral("frmSupport"));
    setWindowTitle(QStringLiteral("Spport"));
    QeControls::FixedDialogFrame(this);
    setFont(QFont(QStringLiteral("Calibri"), 10));
    basQeGlobal::RegisterForm(this);

    Label1 = MakeLabel(this, "Label1", QStringLiteral("Name"));
    txtName = QeControls::MakeLineEdit(this, "txtName", 50, EnterMovesOn | FocusColour);
    Label2 = MakeLabel(this, "Label2", QStringLiteral("Email"));
    txtEmail = QeControls::MakeLineEdit(this, "txtEmail", 50, EnterMovesOn | FocusColour);
    Label3[0] = MakeLabel(this, "Label3(0)", QStringLiteral("Mobile"));
    // The mobile number is capped at 10 characters and takes the Digits habit, on top of the Enter
    // and focus colour behaviour the other two boxes have.
    txtMobile = QeControls::MakeLineEdit(this, "txtMobile", 10, EnterMovesOn | FocusColour | Digits);
    // The widths come from the widest sample text expected in each box, not from the length caps.
    QeControls::FitToText(txtEmail, QString::fromLatin1(QeControls::Widest::Email));
    QeControls::FitToText(txtMobile, QString::fromLatin1(QeControls::Widest::Mobile));
    Label3[1] = MakeLabel(this, "Label3(1)", QStringLiteral("Title"));
    cboTitle = QeControls::MakeComboBox(this, "cboTitle");
    Label4 = MakeLabel(this, "Label4", QStringLiteral("Meesaage"));
    txtFeedback = QeVendorRequest::MakeMessageBox(this);
    cmdSubmit = QeControls::MakeButton(this, "cmdSubmit", QStringLiteral("Submit"));
    cmdSubmit->setFixedSize(px(1695), px(615));
    connect(cmdSubmit, &QPushButton::clicked, this, &frmSupport::cmdSubmit_Click);

    QeVendorRequest::LayOut(this,
                            {{Label1, txtName}, {Label2, txtEmail}, {Label3[0], txtMobile}, {Label3[1], cboTitle},
                             {Label4, txtFeedback}},
                            cmdSubmit, QMargins(px(120), px(120), px(360), px(240)));

    // Load
    cboTitle->addItems(SupportTitles());
    // The first title is selected from the start, so every request carries a title even if the
    // user never opens the list.
    cboTitle->setCurrentIndex(0);
    // The size is fixed once the layout exists, so the layout cannot grow the window.
    setFixedSize(px(5490), px(5580));
    basQeGlobal::CenterForm(this);
    QeWindowFocus::StartIn(this, txtName);
}

bool frmSupport::SendSupportRequest()
{
    QeVendorRequest::Contact contact;
    // When ReadContact refuses the entry, nothing is posted. The messages for this case are
    // ReadContact's own.
    if (!QeVendorRequest::ReadContact(txtName, txtEmail, txtMobile, txtFeedback, &contact)) { return false; }
    QList<QPair<QString, QString>> fields = QeVendorRequest::ContactFields(contact);
    // The title and message come after the contact fields, under the keys "title" and "msg".
    fields.append({QStringLiteral("title"), cboTitle->currentText()});
    fields.append({QStringLiteral("msg"), contact.message});
    const QeVendorRequest::Outcome outcome
        = QeVendorRequest::Post(this, QStringLiteral("Sending the support request..."), WebAPIBase + QStringLiteral("qe_sup.asp"), fields);
    if (outcome == QeVendorRequest::Outcome::Accepted) { return true; }
    // A post the user cancelled needs no word: the window stays as it was.
    if (outcome == QeVendorRequest::Outcome::Failed) { vb::MsgBox(QStringLiteral("Error While Connecting Support Server")); }
    return false;
}

void frmSupport::cmdSubmit_Click()
{
    // The lambda lets Submit run the send and see whether it succeeded.
    QeVendorRequest::Submit(this, [this] { return SendSupportRequest(); });
}
