/*
 * Collects a name, e-mail, mobile number and feedback text and posts them to the vendor's web
 * service. The Submit button hands SendFeedback to QeVendorRequest::Submit, which receives its
 * true or false result. SendFeedback reads and checks the four boxes through
 * QeVendorRequest::ReadContact, turns the contact into the shared form fields, adds the text and
 * posts it to qe_feed.asp under WebAPIBase. Only an Accepted outcome counts as sent.
 */
#include "shell/frmFeedback.h"

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/QeEntryHabits.h"
#include "platform/QeWindowFocus.h"
#include "platform/VB.h"
#include "shell/QeVendorRequest.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

frmFeedback::frmFeedback(QWidget *parent) : QDialog(parent)
{
    using namespace QeEntryHabits;
    using QeControls::MakeLabel;
    using QeControls::px;
    setObjectName(QStringLiteral("frmFeedback"));
    setWindowTitle(QStringLiteral("Feedback"));
    QeControls::FixedDialogFrame(this);
    setFont(QFont(QStringLiteral("Calibri"), 10));
    basQeGlobal::RegisterForm(this);

    Label1 = MakeLabel(this, "Label1", QStringLiteral("Name"));
    txtName = QeControls::MakeLineEdit(this, "txtName", 50, EnterMovesOn | FocusColour);
    Label2 = MakeLabel(this, "Label2", QStringLiteral("Email"));
    txtEmail = QeControls::MakeLineEdit(this, "txtEmail", 50, EnterMovesOn | FocusColour);
    Label3 = MakeLabel(this, "Label3", QStringLiteral("Mobile"));
    txtMobile = QeControls::MakeLineEdit(this, "txtMobile", 10, EnterMovesOn | FocusColour | Digits);
    QeControls::FitToText(txtEmail, QString::fromLatin1(QeControls::Widest::Email));
    QeControls::FitToText(txtMobile, QString::fromLatin1(QeControls::Widest::Mobile));
    Label4 = MakeLabel(this, "Label4", QStringLiteral("Feedback"));
    txtFeedback = QeVendorRequest::MakeMessageBox(this);
    cmdSubmit = QeControls::MakeButton(this, "cmdSubmit", QStringLiteral("Submit"));
    cmdSubmit->setFixedSize(px(1695), px(615));
    connect(cmdSubmit, &QPushButton::clicked, this, &frmFeedback::cmdSubmit_Click);

    QeVendorRequest::LayOut(this, {{Label1, txtName}, {Label2, txtEmail}, {Label3, txtMobile}, {Label4, txtFeedback}},
                            cmdSubmit, QMargins(px(240), px(240), px(600), px(240)));

    // Load
    setFixedSize(px(5865), px(5805));
    basQeGlobal::CenterForm(this);
    QeWindowFocus::StartIn(this, txtName);
}

bool frmFeedback::SendFeedback()
{
    QeVendorRequest::Contact contact;
    // A refused entry ends here with false, before any post is made.
    if (!QeVendorRequest::ReadContact(txtName, txtEmail, txtMobile, txtFeedback, &contact)) { return false; }
    QList<QPair<QString, QString>> fields = QeVendorRequest::ContactFields(contact);
    // The feedback text is appended after the shared contact fields, under the "feed" key.
    fields.append({QStringLiteral("feed"), contact.message});
    const QeVendorRequest::Outcome outcome
        = QeVendorRequest::Post(this, QStringLiteral("Sending the feedback..."), WebAPIBase + QStringLiteral("qe_feed.asp"), fields);
    // Every outcome other than Accepted returns false, so Submit sees the feedback as not sent
    // whether the post failed or was cancelled.
    if (outcome == QeVendorRequest::Outcome::Accepted) { return true; }
    // A post the user cancelled needs no word: the window stays as it was.
    if (outcome == QeVendorRequest::Outcome::Failed) { vb::MsgBox(QStringLiteral("Error While Connecting Feedback Server")); }
    return false;
}

void frmFeedback::cmdSubmit_Click()
{
    // The lambda keeps SendFeedback as the one place that decides success; Submit runs it and acts
    // on what it returns.
    QeVendorRequest::Submit(this, [this] { return SendFeedback(); });
}
