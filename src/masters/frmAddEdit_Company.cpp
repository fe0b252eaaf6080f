/*
 * Runs the company dialog: one Companies row with its address, tax numbers, mail settings, bank
 * details and portal texts, plus a header and a footer picture. Connect_Company refills the state
 * list and, in edit or view mode, loads the row and the pictures. Save validates state, name and
 * port, builds the row and writes it in one transaction. It then writes each picture the user
 * chose in this session, marked by the non-empty tag that cmdGetImage_Click sets. In add mode a
 * successful save clears the form for another company; in edit mode the dialog accepts.
 */
#include "masters/frmAddEdit_Company.h"

#include "core/QeGlobals.h"
#include "core/QeServer.h"
#include "core/basQeFSO.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "masters/basQe_Pictures.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/QeEntryHabits.h"
#include "platform/QeWindowFocus.h"
#include "platform/VB.h"
#include "records/masters/Companies_class.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

using namespace QeEntryHabits;

// Shared habits: Enter moves to the next box and the box in focus is coloured; the two portal
// boxes and the state list are built without them.
constexpr int kHabits = EnterMovesOn | FocusColour;

using QeControls::BuddyLabel;
using QeControls::MakeLineEdit;
using QeControls::px;

} // namespace

frmAddEdit_Company::frmAddEdit_Company(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddEdit_Company"));
    setWindowTitle(QStringLiteral("Company"));
    QeControls::FixedDialogFrame(this);
    setFont(QFont(QStringLiteral("Trebuchet MS"), 10));
    basQeGlobal::RegisterForm(this);

    txtCompanyName = MakeLineEdit(this, "txtCompanyName", 50, kHabits);
    // The short code is limited to 3 characters; it and its caption are hidden below, yet its text
    // is still loaded and saved.
    txtShortCode = MakeLineEdit(this, "txtShortCode", 3, kHabits);
    txtAddressLine1 = MakeLineEdit(this, "txtAddressLine1", 100, kHabits);
    txtAddressLine2 = MakeLineEdit(this, "txtAddressLine2", 100, kHabits);
    txtCity = MakeLineEdit(this, "txtCity", 25, kHabits);
    // The pin, phone, port and account-number boxes accept digits and a point only.
    txtPin = MakeLineEdit(this, "txtPin", 8, kHabits | DigitsAndPoint);
    cboState = QeControls::MakeComboBox(this, "cboState");
    txtPhone1 = MakeLineEdit(this, "txtPhone1", 12, kHabits | DigitsAndPoint);
    txtPhone2 = MakeLineEdit(this, "txtPhone2", 12, kHabits | DigitsAndPoint);
    txtGST = MakeLineEdit(this, "txtGST", 30, kHabits);
    txtEmail = MakeLineEdit(this, "txtEmail", 50, kHabits);
    txtPAN = MakeLineEdit(this, "txtPAN", 20, kHabits);
    txtEmailPW = MakeLineEdit(this, "txtEmailPW", 20, kHabits);
    // The mail password is kept so that mail can be sent, but never shown.
    txtEmailPW->setEchoMode(QLineEdit::Password);
    txtTIN = MakeLineEdit(this, "txtTIN", 30, kHabits);
    txtECC = MakeLineEdit(this, "txtECC", 39, kHabits);
    txtSMTP = MakeLineEdit(this, "txtSMTP", 30, kHabits);
    txtPort = MakeLineEdit(this, "txtPort", 0, kHabits | DigitsAndPoint);
    txtCIN = MakeLineEdit(this, "txtCIN", 30, kHabits);
    txtServTax = MakeLineEdit(this, "txtServTax", 30, kHabits);
    txtWebSite = MakeLineEdit(this, "txtWebSite", 50, kHabits);
    txtCST = MakeLineEdit(this, "txtCST", 30, kHabits);
    txtTANNo = MakeLineEdit(this, "txtTANNo", 30, kHabits);
    txtBankName = MakeLineEdit(this, "txtBankName", 25, kHabits);
    txtBranch = MakeLineEdit(this, "txtBranch", 25, kHabits);
    txtACcNo = MakeLineEdit(this, "txtACcNo", 25, kHabits | DigitsAndPoint);
    txtIFSC = MakeLineEdit(this, "txtIFSC", 25, kHabits);
    // The portal boxes get a length limit only, without the shared habits.
    txtAPIKey = MakeLineEdit(this, "txtAPIKey", 200);
    txtAccessCode = MakeLineEdit(this, "txtAccessCode", 100);

    // Each caption gives the pixel size its picture is meant to have; the heights below are in the
    // units px converts, the same as the width.
    static const char *const labels[2] = {"Header Image  (740 x 120) Pixel", "Footer Image (740 x 40) Pixel"};
    static const int heights[2] = {1695, 615};
    for (int i = 0; i < 2; ++i) {
        picImage[i] = new QePictureBox(this);
        // Object names follow an indexed pattern, picImage(0) and picImage(1).
        picImage[i]->setObjectName(QStringLiteral("picImage(%1)").arg(i));
        picImage[i]->setFixedSize(px(11055), px(heights[i]));
        cmdGetImage[i] = QeControls::MakeButton(this, QStringLiteral("cmdGetImage(%1)").arg(i), QStringLiteral("..."));
        QeWindowActs::SetButtonKind(cmdGetImage[i], QeWindowActs::ButtonKind::TakesNothing);
        cmdGetImage[i]->setFixedWidth(px(495));
        // Each button captures its own index, so one handler serves both pictures.
        connect(cmdGetImage[i], &QPushButton::clicked, this, [this, i] { cmdGetImage_Click(i); });
        // The caption is kept as a property and read back when the layout builds the label above
        // each picture.
        picImage[i]->setProperty("caption", QLatin1String(labels[i]));
    }

    cmdSave = QeControls::MakeButton(this, "cmdSave", QStringLiteral("&Save"));
    cmdClose = QeControls::MakeButton(this, "cmdClose", QStringLiteral("&Close"));
    QeWindowActs::SetButtonKind(cmdClose, QeWindowActs::ButtonKind::DropsTyping);
    connect(cmdSave, &QPushButton::clicked, this, &frmAddEdit_Company::cmdSave_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    // Boxes that hold codes, numbers and addresses show the widest of them whole.
    using namespace QeControls::Widest;
    // Sample texts set each box's width; the Widest constants hold samples for the longer fields.
    QeControls::FitToText(txtPin, QStringLiteral("411037"));
    QeControls::FitToText(txtPhone1, QStringLiteral("020-24260011"));
    QeControls::FitToText(txtPhone2, QStringLiteral("020-24260011"));
    QeControls::FitToText(txtGST, QString::fromLatin1(GSTIN));
    QeControls::FitToText(txtEmail, QString::fromLatin1(Email));
    QeControls::FitToText(txtPAN, QString::fromLatin1(PAN));
    QeControls::FitToText(txtWebSite, QString::fromLatin1(Website));
    QeControls::FitToText(txtSMTP, QString::fromLatin1(SmtpServer));
    QeControls::FitToText(txtBankName, QString::fromLatin1(BankName));
    QeControls::FitToText(txtBranch, QString::fromLatin1(BankBranch));
    QeControls::FitToText(txtACcNo, QString::fromLatin1(BankAccNo));
    QeControls::FitToText(txtIFSC, QString::fromLatin1(IFSC));

    // ---- layout: rows from the top, the first caption of each row in one column and the
    // rest of the row, captions before their boxes, sharing the width; a null caption: none ----
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    int r = 0;
    // row puts the first cell's caption in column 0. Later captions and every box, each box with
    // stretch 1, go into one horizontal layout in column 1, then the next row begins. Example: the
    // City row puts City in column 0 and txtCity, Pin, txtPin, State and cboState across column 1.
    auto row = [&](std::initializer_list<std::pair<QString, QWidget *>> cells) {
        auto *rest = new QHBoxLayout;
        rest->setSpacing(6);
        bool first = true;
        for (const auto &cell : cells) {
            if (first) {
                // A null caption, as on the second address line, leaves column 0 empty for that
                // row.
                if (!cell.first.isNull()) { grid->addWidget(BuddyLabel(this, cell.first, cell.second), r, 0); }
                first = false;
            } else if (!cell.first.isNull()) {
                rest->addWidget(BuddyLabel(this, cell.first, cell.second));
            }
            rest->addWidget(cell.second, 1);
        }
        grid->addLayout(rest, r, 1);
        ++r;
    };
    // Made but placed in no row; hidden, so it takes no room while its text still flows through
    // load and save.
    lblShortCode = BuddyLabel(this, QStringLiteral("Short Code"), txtShortCode);
    lblShortCode->setVisible(false);
    txtShortCode->setVisible(false);
    row({{QStringLiteral("Company Name"), txtCompanyName}});
    row({{QStringLiteral("Address"), txtAddressLine1}});
    row({{QString(), txtAddressLine2}});
    row({{QStringLiteral("City"), txtCity}, {QStringLiteral("Pin"), txtPin}, {QStringLiteral("State"), cboState}});
    row({{QStringLiteral("Phone Nos"), txtPhone1}, {QString(), txtPhone2}, {QStringLiteral("GST No"), txtGST}});
    row({{QStringLiteral("Email"), txtEmail}, {QStringLiteral("PAN No"), txtPAN}});
    row({{QStringLiteral("Email Password"), txtEmailPW}, {QStringLiteral("TIN No"), txtTIN}, {QStringLiteral("ECC No"), txtECC}});
    row({{QStringLiteral("SMTP Server"), txtSMTP}, {QStringLiteral("Port"), txtPort}, {QStringLiteral("CIN No"), txtCIN},
         {QStringLiteral("Srv Tax No"), txtServTax}});
    row({{QStringLiteral("Website"), txtWebSite}, {QStringLiteral("CST No"), txtCST}, {QStringLiteral("TAN no"), txtTANNo}});
    row({{QStringLiteral("Bank Name"), txtBankName}, {QStringLiteral("Branch"), txtBranch}, {QStringLiteral("Acc No"), txtACcNo},
         {QStringLiteral("IFSCode"), txtIFSC}});
    row({{QStringLiteral("GST Portal Key"), txtAPIKey}, {QStringLiteral("GST Access Code"), txtAccessCode}});

    // The outer layout is set on the dialog itself. The field grid comes first, then for each
    // picture a caption-and-button line above the picture, then the Save and Close row.
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    for (int i = 0; i < 2; ++i) {
        auto *h = new QHBoxLayout;
        h->addWidget(new QLabel(picImage[i]->property("caption").toString(), this));
        h->addStretch();
        h->addWidget(cmdGetImage[i]);
        outer->addLayout(h);
        outer->addWidget(picImage[i]);
    }
    outer->addLayout(QeControls::ButtonRow({cmdSave, cmdClose}));

    // Tab order, which Enter follows; the state list comes last of all.
    QeControls::SetTabOrder({txtCompanyName, txtShortCode, txtAddressLine1, txtAddressLine2, txtCity, txtPin, txtPhone1,
                             txtPhone2, txtEmail, txtEmailPW, txtSMTP, txtPort, txtWebSite, txtBankName, txtBranch,
                             txtPAN, txtECC, txtTIN, txtGST, txtCIN, txtServTax, txtCST, txtTANNo, txtACcNo, txtIFSC,
                             txtAPIKey, txtAccessCode, cmdGetImage[0], cmdGetImage[1], cmdSave, cmdClose, cboState});
    QeWindowFocus::StartIn(this, txtCompanyName);

    // Load
    QeControls::KeepFixedSize(this, QSize(px(11580), px(10275)));
    basQeGlobal::CenterForm(this);
}

void frmAddEdit_Company::Connect_Company(int DataID, int enmMode)
{
    m_dataID = DataID;
    m_mode = enmMode;
    // States are refilled on every connect, and the list is widened to fit its longest item.
    ThisApp::FillStateCombo(cboState, QString(), false, -1);
    QeControls::FitToItems(cboState);
    // Add mode loads nothing; Save is enabled for add and edit only.
    switch (enmMode) {
    case 1:
        cmdSave->setEnabled(true);
        break;
    case 2:
        LoadCompany();
        cmdSave->setEnabled(true);
        break;
    case 3:
        LoadCompany();
        cmdSave->setEnabled(false);
        break;
    default:
        cmdSave->setEnabled(false);
        break;
    }
}

void frmAddEdit_Company::LoadCompany()
{
    Companies_class rs;
    // A missing row leaves the boxes unchanged and loads no picture.
    if (!rs.GetRec(QStringLiteral("CompanyID=") + QString::number(m_dataID))) { return; }
    txtCompanyName->setText(rs.CompanyName());
    txtShortCode->setText(rs.ShortCode());
    txtAddressLine1->setText(rs.AddressLine1());
    txtAddressLine2->setText(rs.AddressLine2());
    txtCity->setText(rs.City());
    txtPin->setText(rs.PinCode());
    basQeGlobal::SelectComboByItemData(cboState, rs.StateID());
    txtPhone1->setText(rs.Phone1());
    txtPhone2->setText(rs.Phone2());
    txtGST->setText(rs.GSTNo());
    txtEmail->setText(rs.Email());
    txtPAN->setText(rs.PANNo());
    txtEmailPW->setText(rs.EmailPassword());
    txtTIN->setText(rs.TINNo());
    txtECC->setText(rs.ECCNo());
    txtSMTP->setText(rs.SMTPServer());
    // The port is shown as a number and read back with vb::Val on save.
    txtPort->setText(QString::number(rs.SMTPPort()));
    txtCIN->setText(rs.CINNo());
    txtServTax->setText(rs.ServiceTaxNo());
    txtWebSite->setText(rs.WEB());
    txtCST->setText(rs.CSTNo());
    txtTANNo->setText(rs.TANNo());
    txtBankName->setText(rs.BankName());
    txtBranch->setText(rs.BankBranch());
    txtACcNo->setText(rs.BankAccNo());
    txtIFSC->setText(rs.IFSC());
    // The two portal texts sit crosswise in their columns, the same way on load and on save.
    txtAPIKey->setText(rs.GSTAccessCode());
    txtAccessCode->setText(rs.GSTAPI());
    // The pictures shown are always those of company 1.
    for (int i = 0; i < 2; ++i) {
        // QeServer builds the file name from the fixed 202, the company and the picture index; an
        // absent file leaves the box as it was.
        const QString file = QeServer::GetPictureFileName(202, 1, i);
        if (basQeFSO::FileExists(file)) { picImage[i]->LoadPicture(file); }
    }
}

void frmAddEdit_Company::ClearCompany()
{
    // Clears every QLineEdit below the dialog, the hidden short code and the password box
    // included.
    for (QLineEdit *e : findChildren<QLineEdit *>()) { e->clear(); }
    // Only the tags are reset, so no picture is written again on the next save unless a new one is
    // chosen; the pictures stay shown.
    for (QePictureBox *p : picImage) { p->setTag(QString()); }
}

bool frmAddEdit_Company::SaveCompany()
{
    if (m_mode != 1 && m_mode != 2) { return false; }
    auto clean = [](QLineEdit *e) { return basQeGlobal::GetCleanText(e->text(), 0, true, false); };
    const QString shortCode = clean(txtShortCode), name = clean(txtCompanyName), add1 = clean(txtAddressLine1),
                  add2 = clean(txtAddressLine2), city = clean(txtCity), pin = clean(txtPin),
                  phone1 = clean(txtPhone1), phone2 = clean(txtPhone2), gst = clean(txtGST), email = clean(txtEmail),
                  pan = clean(txtPAN), emailPW = clean(txtEmailPW), tin = clean(txtTIN), ecc = clean(txtECC),
                  smtp = clean(txtSMTP), cin = clean(txtCIN), servTax = clean(txtServTax), web = clean(txtWebSite),
                  cst = clean(txtCST), tan = clean(txtTANNo), bank = clean(txtBankName), branch = clean(txtBranch),
                  accNo = clean(txtACcNo), ifsc = clean(txtIFSC), apiKey = clean(txtAPIKey),
                  accessCode = clean(txtAccessCode);
    const int stateID = basQeGlobal::GetComboItemData(cboState);
    // The number at the start of the port text, halves to even.
    const double port = std::nearbyint(vb::Val(txtPort->text()));

    // The state is checked first; item data of 0 or less counts as no state.
    if (stateID <= 0) {
        vb::MsgBox(QStringLiteral("Select State"));
        return false;
    }
    if (name.isEmpty()) {
        vb::MsgBox(QStringLiteral("Invalid Company Name"));
        txtCompanyName->setFocus();
        return false;
    }
    // Written as a negated in-range test, so a NaN also fails. A port past int range, such as
    // 3000000000, is refused before the int conversion below.
    if (!(port >= double(std::numeric_limits<int>::min()) && port <= double(std::numeric_limits<int>::max()))) {
        vb::MsgBox(QStringLiteral("Invalid Port"));
        txtPort->setFocus();
        return false;
    }

    Companies_class rs;
    // Edit mode writes to the passed ID; add mode replaces it with a fresh one.
    int id = m_dataID;
    QStringList queries;
    try {
        if (m_mode == 1) {
            id = rs.NextAvailableID();
        } else {
            // Every column the window does not show keeps its stored value.
            rs.GetRec(QStringLiteral("CompanyID=") + QString::number(id));
        }
    } catch (const std::exception &e) {
        vb::MsgBox(basQeGlobal::SaveFailureText(QStringLiteral("Duplicate Data.Cant Save"), e));
        return false;
    }
    // Every shown field is set in both modes, the hidden short code too; setting the ID also
    // places the fresh ID on a new row.
    rs.setCompanyID(id);
    rs.setShortCode(shortCode);
    rs.setCompanyName(name);
    rs.setAddressLine1(add1);
    rs.setAddressLine2(add2);
    rs.setCity(city);
    rs.setStateID(stateID);
    rs.setPinCode(pin);
    rs.setEmail(email);
    rs.setPhone1(phone1);
    rs.setPhone2(phone2);
    rs.setWEB(web);
    rs.setSMTPPort(int(port));
    rs.setSMTPServer(smtp);
    rs.setEmailPassword(emailPW);
    rs.setPANNo(pan);
    rs.setTINNo(tin);
    rs.setCINNo(cin);
    rs.setCSTNo(cst);
    rs.setECCNo(ecc);
    rs.setGSTNo(gst);
    rs.setServiceTaxNo(servTax);
    rs.setTANNo(tan);
    rs.setBankName(bank);
    rs.setBankAccNo(accNo);
    rs.setBankBranch(branch);
    rs.setIFSC(ifsc);
    rs.setGSTAccessCode(apiKey);
    rs.setGSTAPI(accessCode);
    // One insert, or one update of the row matching CompanyID, run as a transaction.
    queries << (m_mode == 1 ? rs.GetInsertQry() : rs.GetUpdateQry(QStringLiteral("CompanyID=") + QString::number(id)));

    if (!cSQL->Execute_TransactionQueries(queries)) {
        vb::MsgBox(basQeGlobal::SaveFailureText(QStringLiteral("Duplicate Data.Cant Save")));
        return false;
    }
    // The record is stored; now the pictures chosen in this window. A picture that could not be
    // written is said, with why, in every mode (in developer mode the saver has said it): the
    // record stays saved.
    QStringList notSaved;
    // Only pictures with a non-empty tag are written, to files named for the saved ID; each failed
    // write adds its reason to the list.
    for (int i = 0; i < 2; ++i) {
        if (!picImage[i]->Tag().isEmpty()) {
            QString why;
            if (!basQe_Pictures::SaveImageAsJPEG_FromPictureBox(QeServer::GetPictureFileName(202, id, i), picImage[i], true,
                                                                90, &why)) {
                notSaved << why;
            }
        }
    }
    // All pictures are tried first, then every reason is shown in one warning.
    if (!notSaved.isEmpty() && !IsDevMode) {
        vb::MsgBox(QStringLiteral("The company is saved, but a picture could not be saved.") + QStringLiteral("\r\n")
                       + notSaved.join(QStringLiteral("\r\n")),
                   vb::vbExclamation);
    }
    return true;
}

void frmAddEdit_Company::cmdGetImage_Click(int Index)
{
    // An empty file name from the dialog means nothing was chosen.
    const QString file = basQeGlobal::ShowOpenDialog(4);
    if (file.isEmpty()) { return; }
    if (!picImage[Index]->LoadPicture(file)) {
        // The box keeps the picture it had.
        vb::MsgBox(QStringLiteral("Invalid Picture File"));
        return;
    }
    QCoreApplication::processEvents();
    // The non-empty tag marks the picture as changed, so SaveCompany writes it.
    picImage[Index]->setTag(QStringLiteral("c"));
}

void frmAddEdit_Company::cmdSave_Click()
{
    if (!SaveCompany()) { return; }
    // After an add the boxes are cleared and the tags reset for the next company, and the dialog
    // stays open; after an edit it closes with accept.
    if (m_mode == 1) {
        ClearCompany();
        txtCompanyName->setFocus();
        return;
    }
    accept();
}
