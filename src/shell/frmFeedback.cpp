#include "shell/frmFeedback.h"

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/QeEntryHabits.h"
#include "platform/VB.h"
#include "shell/QeVendorRequest.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmFeedback::frmFeedback(QWidget *parent) : QDialog(parent)
{
    using namespace QeEntryHabits;
    setObjectName(QStringLiteral("frmFeedback"));
    setWindowTitle(QStringLiteral("Feedback"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Calibri"), 10));
    basQeGlobal::RegisterForm(this);

    auto label = [this](const QString &text, const char *name) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    Label1 = label(QStringLiteral("Name"), "Label1");
    txtName = QeControls::MakeLineEdit(this, "txtName", 50, EnterMovesOn | FocusColour);
    Label2 = label(QStringLiteral("Email"), "Label2");
    txtEmail = QeControls::MakeLineEdit(this, "txtEmail", 50, EnterMovesOn | FocusColour);
    Label3 = label(QStringLiteral("Mobile"), "Label3");
    txtMobile = QeControls::MakeLineEdit(this, "txtMobile", 10, EnterMovesOn | FocusColour | Digits);
    Label4 = label(QStringLiteral("Feedback"), "Label4");
    txtFeedback = new QPlainTextEdit(this);
    txtFeedback->setObjectName(QStringLiteral("txtFeedback"));
    txtFeedback->setTabChangesFocus(true);
    txtFeedback->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QeVendorRequest::LimitLength(txtFeedback, 200);
    Apply(txtFeedback, FocusColour);
    cmdSubmit = QeControls::MakeButton(this, "cmdSubmit", QStringLiteral("Submit"));
    cmdSubmit->setFixedSize(vb::TwipsToPixels(1695), vb::TwipsToPixels(615));
    connect(cmdSubmit, &QPushButton::clicked, this, &frmFeedback::cmdSubmit_Click);

    for (QLabel *l : {Label1, Label2, Label3, Label4}) { l->setFixedWidth(vb::TwipsToPixels(1335)); }
    Label1->setBuddy(txtName);
    Label2->setBuddy(txtEmail);
    Label3->setBuddy(txtMobile);
    Label4->setBuddy(txtFeedback);
    auto *grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(txtName, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(txtEmail, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(txtMobile, 2, 1);
    grid->addWidget(Label4, 3, 0, Qt::AlignTop);
    grid->addWidget(txtFeedback, 3, 1);
    grid->setRowStretch(3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSubmit);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(vb::TwipsToPixels(240), vb::TwipsToPixels(240), vb::TwipsToPixels(600), vb::TwipsToPixels(240));
    outer->addLayout(grid);
    outer->addLayout(buttons);
    setTabOrder(txtName, txtEmail);
    setTabOrder(txtEmail, txtMobile);
    setTabOrder(txtMobile, txtFeedback);
    setTabOrder(txtFeedback, cmdSubmit);

    // Load
    setFixedSize(vb::TwipsToPixels(5865), vb::TwipsToPixels(5805));
    basQeGlobal::CenterForm(this);
    txtName->setFocus();
}

bool frmFeedback::SendFeedback()
{
    const QString name = basQeGlobal::GetCleanText(txtName->text(), 0, true, false);
    const QString email = basQeGlobal::GetCleanText(txtEmail->text(), 0, true, false);
    const QString mobile = basQeGlobal::GetCleanText(txtMobile->text(), 0, true, false);
    const QString feedback = basQeGlobal::GetCleanText(txtFeedback->toPlainText(), 0, true, false);

    if (name.isEmpty()) {
        vb::MsgBox(QStringLiteral("Invalid Name"));
        txtName->setFocus();
        return false;
    }
    if (!basQeGlobal::IsValidEmail(email)) {
        vb::MsgBox(QStringLiteral("Invalid Email ID"));
        txtEmail->setFocus();
        return false;
    }
    if (!basQeGlobal::IsValidMobile(mobile)) {
        vb::MsgBox(QStringLiteral("Invalid Mobile No"));
        txtMobile->setFocus();
        return false;
    }
    if (feedback.isEmpty()) {
        vb::MsgBox(QStringLiteral("Invalid/Missing Feedback"));
        txtFeedback->setFocus();
        return false;
    }

    const QList<QPair<QString, QString>> fields = {
        {QStringLiteral("machine"), QeVendorRequest::MachineText()},
        {QStringLiteral("pcode"), QeVendorRequest::ProductCodeText()},
        {QStringLiteral("email"), email},
        {QStringLiteral("mobile"), mobile},
        {QStringLiteral("name"), name},
        {QStringLiteral("feed"), feedback},
    };
    if (QeVendorRequest::Post(WebAPIBase + QStringLiteral("qe_feed.asp"), fields)) { return true; }
    vb::MsgBox(QStringLiteral("Error While Connecting Feedback Server"));
    return false;
}

void frmFeedback::cmdSubmit_Click()
{
    basQeGlobal::SetBusy(this, true);
    const bool ok = SendFeedback();
    basQeGlobal::SetBusy(this, false);
    if (ok) { accept(); }
}
