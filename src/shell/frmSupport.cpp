#include "shell/frmSupport.h"

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/QeEntryHabits.h"
#include "platform/VB.h"
#include "shell/QeVendorRequest.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

QStringList frmSupport::SupportTitles()
{
    return {QStringLiteral("Sales"), QStringLiteral("Prchase"), QStringLiteral("Vochers"), QStringLiteral("Reports"),
            QStringLiteral("Tally Transfer"), QStringLiteral("Tally Import"), QStringLiteral("Ledgers"),
            QStringLiteral("Products"), QStringLiteral("Others")};
}

frmSupport::frmSupport(QWidget *parent) : QDialog(parent)
{
    using namespace QeEntryHabits;
    setObjectName(QStringLiteral("frmSupport"));
    setWindowTitle(QStringLiteral("Spport"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Calibri"), 10));
    basQeGlobal::RegisterForm(this);

    auto label = [this](const QString &text, const QString &name) {
        auto *l = new QLabel(text, this);
        l->setObjectName(name);
        l->setFixedWidth(vb::TwipsToPixels(1335));
        return l;
    };
    Label1 = label(QStringLiteral("Name"), QStringLiteral("Label1"));
    txtName = QeControls::MakeLineEdit(this, "txtName", 50, EnterMovesOn | FocusColour);
    Label2 = label(QStringLiteral("Email"), QStringLiteral("Label2"));
    txtEmail = QeControls::MakeLineEdit(this, "txtEmail", 50, EnterMovesOn | FocusColour);
    Label3[0] = label(QStringLiteral("Mobile"), QStringLiteral("Label3(0)"));
    txtMobile = QeControls::MakeLineEdit(this, "txtMobile", 10, EnterMovesOn | FocusColour | Digits);
    Label3[1] = label(QStringLiteral("Title"), QStringLiteral("Label3(1)"));
    cboTitle = QeControls::MakeComboBox(this, "cboTitle");
    Label4 = label(QStringLiteral("Meesaage"), QStringLiteral("Label4"));
    txtFeedback = new QPlainTextEdit(this);
    txtFeedback->setObjectName(QStringLiteral("txtFeedback"));
    txtFeedback->setTabChangesFocus(true);
    txtFeedback->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QeVendorRequest::LimitLength(txtFeedback, 200);
    Apply(txtFeedback, FocusColour);
    cmdSubmit = QeControls::MakeButton(this, "cmdSubmit", QStringLiteral("Submit"));
    cmdSubmit->setFixedSize(vb::TwipsToPixels(1695), vb::TwipsToPixels(615));
    connect(cmdSubmit, &QPushButton::clicked, this, &frmSupport::cmdSubmit_Click);

    Label1->setBuddy(txtName);
    Label2->setBuddy(txtEmail);
    Label3[0]->setBuddy(txtMobile);
    Label3[1]->setBuddy(cboTitle);
    Label4->setBuddy(txtFeedback);
    auto *grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(txtName, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(txtEmail, 1, 1);
    grid->addWidget(Label3[0], 2, 0);
    grid->addWidget(txtMobile, 2, 1);
    grid->addWidget(Label3[1], 3, 0);
    grid->addWidget(cboTitle, 3, 1);
    grid->addWidget(Label4, 4, 0, Qt::AlignTop);
    grid->addWidget(txtFeedback, 4, 1);
    grid->setRowStretch(4, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSubmit);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(vb::TwipsToPixels(120), vb::TwipsToPixels(120), vb::TwipsToPixels(360), vb::TwipsToPixels(240));
    outer->addLayout(grid);
    outer->addLayout(buttons);
    setTabOrder(txtName, txtEmail);
    setTabOrder(txtEmail, txtMobile);
    setTabOrder(txtMobile, cboTitle);
    setTabOrder(cboTitle, txtFeedback);
    setTabOrder(txtFeedback, cmdSubmit);

    // Load
    cboTitle->addItems(SupportTitles());
    cboTitle->setCurrentIndex(0);
    setFixedSize(vb::TwipsToPixels(5490), vb::TwipsToPixels(5580));
    basQeGlobal::CenterForm(this);
    txtName->setFocus();
}

bool frmSupport::SendSupportRequest()
{
    const QString name = basQeGlobal::GetCleanText(txtName->text(), 0, true, false);
    const QString email = basQeGlobal::GetCleanText(txtEmail->text(), 0, true, false);
    const QString mobile = basQeGlobal::GetCleanText(txtMobile->text(), 0, true, false);
    const QString message = basQeGlobal::GetCleanText(txtFeedback->toPlainText(), 0, true, false);
    const QString title = cboTitle->currentText();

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
    if (message.isEmpty()) {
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
        {QStringLiteral("title"), title},
        {QStringLiteral("msg"), message},
    };
    if (QeVendorRequest::Post(WebAPIBase + QStringLiteral("qe_sup.asp"), fields)) { return true; }
    vb::MsgBox(QStringLiteral("Error While Connecting Support Server"));
    return false;
}

void frmSupport::cmdSubmit_Click()
{
    basQeGlobal::SetBusy(this, true);
    const bool ok = SendSupportRequest();
    basQeGlobal::SetBusy(this, false);
    if (ok) { accept(); }
}
