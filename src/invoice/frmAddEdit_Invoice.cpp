// The invoice window: controls and their layout, opening, the party, pay-mode and finance
// panels, the header keys and focus colours, Save, Close and the remembered invoice date.
#include "platform/QeWindowActs.h"
#include "platform/QeFigure.h"
#include "invoice/frmAddEdit_Invoice.h"

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "lists/ThisApp.h"
#include "lists/basQeFlexGrid.h"
#include "platform/QeControls.h"
#include "platform/QeDateTyping.h"
#include "platform/QeEntryHabits.h"
#include "platform/QeFigureBoxes.h"
#include "platform/QeText.h"
#include "platform/QeWindowFocus.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "records/documents/InvoiceCompute.h"
#include "records/masters/Accounts_class.h"
#include "records/masters/Companies_class.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

using QeControls::BuddyLabel;
using QeControls::MakeComboBox;
using QeControls::MakeLineEdit;
using QeControls::px;

constexpr quint32 kFrameBack = 0xC0FFFF;   // red 255, green 255, blue 192

// Gives one colour to the window-text, button-text and text roles alike, so the same call
// recolours a check box's caption whichever of these roles its style draws with.
void setFore(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    p.setColor(QPalette::Text, c);
    w->setPalette(p);
}

// Most of the window's horizontal strips are one of these: the header, the panels, the items
// heading and the grids strip. The footer is a plain widget instead.
QWidget *band(QWidget *parent, quint32 back)
{
    auto *w = new QWidget(parent);
    QeControls::PaintBack(w, back);
    return w;
}

// Every panel is a captioned group box in the frame colour. The two party panels share the name
// frAcc and are told apart by their Index property.
QGroupBox *frame(QWidget *parent, const QString &name, const QString &caption)
{
    auto *g = new QGroupBox(caption, parent);
    g->setObjectName(name);
    QeControls::PaintBack(g, kFrameBack);
    return g;
}

// Every date picker starts at today and cannot go below 1 January 1753. Connect_Invoice then sets
// the bilty, challan, way-bill and supplier dates from the invoice date.
QDateEdit *datePicker(QWidget *parent, const QString &name, const QString &format)
{
    QDateEdit *d = QeControls::MakeDateEdit(parent, name, format);
    d->setMinimumDate(QDate(1753, 1, 1));
    d->setDate(QDate::currentDate());
    return d;
}

// A panel's rows of captions and boxes close together, so that the rows the panel holds
// fit its height whole.
void compactForm(QFormLayout *form)
{
    form->setContentsMargins(px(120), 2, px(120), 2);
    form->setVerticalSpacing(1);
}

// A framed label of an amount: wide enough for the largest amount the books keep, and for a
// larger total.
QLabel *amountLabel(QWidget *parent, const QString &name)
{
    return QeFigureBoxes::MakeFigureLabel(parent, name, QeFigure::Amount(name), px(1815));
}

} // namespace

// Builds the widgets first, because the tab chain, the start focus and the event wiring all refer
// to them. It then fixes the size and centres the window last, so that centring uses the final
// size.
frmAddEdit_Invoice::frmAddEdit_Invoice(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddEdit_Invoice"));
    setWindowTitle(QStringLiteral("Sales Invoice"));
    QeControls::FixedDialogFrame(this);
    QFont f(QStringLiteral("Calibri"));
    f.setPointSizeF(9.75);
    setFont(f);
    // Registers the window with the global list before any control exists.
    basQeGlobal::RegisterForm(this);

    // The tab order is set here, once; what Tab skips is then decided by visibility and by the
    // pay-mode focus policies, not by rebuilding the chain.
    buildControls();
    setTabOrderChain();
    // Hidden controls are passed over, so every invoice starts in its date.
    QeWindowFocus::StartIn(this, txtVDate);
    connectEvents();
    layOutGrids();

    // Load: the credit-party panel shares the cash-party panel's place and the supplier-invoice
    // panel the finance panel's (the layout puts each pair in one place), then centre.
    setFixedSize(px(15210), px(9270));
    // Centring comes after setFixedSize; centring first would place the window by its unfixed
    // size.
    basQeGlobal::CenterForm(this);
}

frmAddEdit_Invoice::~frmAddEdit_Invoice() { QeControls::DetachControls(this); }

void frmAddEdit_Invoice::buildControls()
{
    // No margins or spacing, so the coloured strips meet edge to edge.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // ---- header band ----
    QWidget *head = band(this, 0xC0C0FF);   // red 255, green 192, blue 192
    head->setFixedHeight(px(855));
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(px(120), px(60), px(120), px(60));
    // The state choice is filled and locked in Connect_Invoice. After that the user cannot change
    // it, and only UpdatePartyInfo and ShowPayModePanels set it, by item data 0 or -1.
    cboInterstate = MakeComboBox(head, QStringLiteral("cboInterstate"));
    cboInterstate->setFixedWidth(px(2175));
    auto *lbInvType = BuddyLabel(head, QStringLiteral("Inv Type"), cboInterstate);
    cboGodown = MakeComboBox(head, QStringLiteral("cboGodown"));
    lbGodown = BuddyLabel(head, QStringLiteral("Godown"), cboGodown);
    lbGodown->setObjectName(QStringLiteral("lbGodown"));
    // The godown label and combo stay hidden. They keep their place in the tab chain, but a hidden
    // control is passed over by Tab.
    lbGodown->hide();
    cboGodown->hide();
    lbHeader = new QLabel(head);
    lbHeader->setObjectName(QStringLiteral("lbHeader"));
    lbHeader->setAlignment(Qt::AlignCenter);
    QFont hf(QStringLiteral("Calibri"));
    hf.setPointSizeF(14.25);
    lbHeader->setFont(hf);
    cmdSave = QeControls::MakeButton(head, "cmdSave", QStringLiteral("&Save"));
    cmdSave->setFixedSize(px(1200), px(615));
    cmdClose = QeControls::MakeButton(head, "cmdClose", QStringLiteral("&Close"));
    QeWindowActs::SetButtonKind(cmdClose, QeWindowActs::ButtonKind::DropsTyping);
    cmdClose->setFixedSize(px(1200), px(615));
    headRow->addWidget(lbInvType);
    headRow->addWidget(cboInterstate);
    headRow->addWidget(lbGodown);
    headRow->addWidget(cboGodown);
    // The heading takes the stretch, which pushes Save and Close to the right end of the strip.
    headRow->addWidget(lbHeader, 1);
    headRow->addWidget(cmdSave);
    headRow->addWidget(cmdClose);
    outer->addWidget(head);

    // ---- header panels ----
    QWidget *panels = band(this, kFrameBack);
    panels->setFixedHeight(px(2055));
    auto *panelRow = new QHBoxLayout(panels);
    panelRow->setContentsMargins(px(120), px(60), px(120), px(60));
    panelRow->setSpacing(px(105));

    frPayMode = frame(panels, QStringLiteral("frPayMode"), QStringLiteral("PayMode"));
    frPayMode->setFixedWidth(px(1215));
    auto *payCol = new QVBoxLayout(frPayMode);
    // Both buttons share the object name optPayMode and are told apart by the Index property, 0
    // for Cash and 1 for Credit.
    for (int i = 0; i < 2; ++i) {
        optPayMode[i] = new QRadioButton(i == 0 ? QStringLiteral("Cash") : QStringLiteral("Credit"), frPayMode);
        optPayMode[i]->setObjectName(QStringLiteral("optPayMode"));
        optPayMode[i]->setProperty("Index", i);
        optPayMode[i]->setMinimumHeight(px(495));
        payCol->addWidget(optPayMode[i]);
    }
    // Credit starts checked, so a new window shows the credit party panel and hides the cash one
    // until Cash is chosen.
    optPayMode[1]->setChecked(true);
    panelRow->addWidget(frPayMode);

    frAcc[0] = frame(panels, QStringLiteral("frAcc"), QStringLiteral("Cash Party &Name"));
    frAcc[0]->setProperty("Index", 0);
    frAcc[0]->setFixedWidth(px(4215));
    // The cash panel's five rows (ledger, name, address, mobile, email) rely on compactForm to fit
    // in the panel strip's fixed height.
    auto *cashForm = new QFormLayout(frAcc[0]);
    compactForm(cashForm);
    cboCashLgr = MakeComboBox(frAcc[0], QStringLiteral("cboCashLgr"));
    txtWCName = MakeLineEdit(frAcc[0], QStringLiteral("txtWCName"), 50);
    txtWCAdd = MakeLineEdit(frAcc[0], QStringLiteral("txtWCAdd"), 100);
    txtWCMobile = MakeLineEdit(frAcc[0], QStringLiteral("txtWCMobile"), 10);
    txtWCEmail = MakeLineEdit(frAcc[0], QStringLiteral("txtWCEmail"), 50);
    QeControls::FitToText(txtWCMobile, QString::fromLatin1(QeControls::Widest::Mobile));
    QeControls::FitToText(txtWCEmail, QString::fromLatin1(QeControls::Widest::Email));
    cashForm->addRow(BuddyLabel(frAcc[0], QStringLiteral("Cash Lgr"), cboCashLgr), cboCashLgr);
    cashForm->addRow(BuddyLabel(frAcc[0], QStringLiteral("Name"), txtWCName), txtWCName);
    cashForm->addRow(BuddyLabel(frAcc[0], QStringLiteral("Address"), txtWCAdd), txtWCAdd);
    cashForm->addRow(BuddyLabel(frAcc[0], QStringLiteral("Mobile"), txtWCMobile), txtWCMobile);
    cashForm->addRow(BuddyLabel(frAcc[0], QStringLiteral("Email"), txtWCEmail), txtWCEmail);

    frAcc[1] = frame(panels, QStringLiteral("frAcc"), QStringLiteral("Party Name &Address"));
    frAcc[1]->setProperty("Index", 1);
    frAcc[1]->setFixedWidth(px(4215));
    auto *partyCol = new QVBoxLayout(frAcc[1]);
    cboPartyName = MakeComboBox(frAcc[1], QStringLiteral("cboPartyName"));
    QeControls::FitToText(cboPartyName, QString::fromLatin1(QeControls::Widest::AccountName));
    lbAdd1 = new QLabel(frAcc[1]);
    lbAdd1->setObjectName(QStringLiteral("lbAdd1"));
    // Without autoFillBackground the white Window colour set below would not be painted behind the
    // address text.
    lbAdd1->setAutoFillBackground(true);
    lbAdd1->setWordWrap(true);
    lbAdd1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    {
        QPalette p = lbAdd1->palette();
        p.setColor(QPalette::Window, Qt::white);
        lbAdd1->setPalette(p);
    }
    // A fixed height keeps a long wrapped address from growing the panel. Text beyond this height
    // is cut off.
    lbAdd1->setFixedHeight(px(855));
    partyCol->addWidget(cboPartyName);
    partyCol->addWidget(lbAdd1);
    partyCol->addStretch();
    // The cash party's panel and the credit party's take turns at one place.
    auto *partyPlace = new QGridLayout;
    partyPlace->setContentsMargins(0, 0, 0, 0);
    partyPlace->addWidget(frAcc[0], 0, 0);
    // Both panels go into cell 0,0 of one grid. Only one is visible at a time (see
    // ShowPayModePanels), so the visible one fills the shared place.
    partyPlace->addWidget(frAcc[1], 0, 0);
    panelRow->addLayout(partyPlace);

    frConsignee = frame(panels, QStringLiteral("frConsignee"), QStringLiteral("Consignee"));
    auto *consCol = new QGridLayout(frConsignee);
    cboConsignee = MakeComboBox(frConsignee, QStringLiteral("cboConsignee"));
    txtShippingAdd = new QPlainTextEdit(frConsignee);
    txtShippingAdd->setObjectName(QStringLiteral("txtShippingAdd"));
    txtShippingAdd->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the shipping address instead of typing a tab character into it. Enter still types
    // a new line, because connectEvents leaves this box out of EnterMovesOn.
    txtShippingAdd->setTabChangesFocus(true);
    cmdX = QeControls::MakeButton(frConsignee, "cmdX", QStringLiteral("x"));
    QeWindowActs::SetButtonKind(cmdX, QeWindowActs::ButtonKind::TakesNothing);
    consCol->addWidget(cboConsignee, 0, 0);
    consCol->addWidget(cmdX, 0, 1);
    consCol->addWidget(txtShippingAdd, 1, 0, 1, 2);
    // Hidden here, and hidden again for every voucher type by Connect_Invoice.
    frConsignee->hide();
    panelRow->addWidget(frConsignee);

    frFinance = frame(panels, QStringLiteral("frFinance"), QStringLiteral("Finance Details"));
    frFinance->setMinimumWidth(px(2415));
    auto *finCol = new QVBoxLayout(frFinance);
    chkIsFinance = new QCheckBox(QStringLiteral("Is Financed Sale ?"), frFinance);
    chkIsFinance->setObjectName(QStringLiteral("chkIsFinance"));
    {
        QFont cf(QStringLiteral("Calibri"));
        cf.setPointSizeF(12);
        cf.setBold(true);
        chkIsFinance->setFont(cf);
        setFore(chkIsFinance, QColor(255, 0, 0));
    }
    cboFinComp = MakeComboBox(frFinance, QStringLiteral("cboFinComp"));
    QeControls::FitToText(cboFinComp, QString::fromLatin1(QeControls::Widest::AccountName));
    lbFin = BuddyLabel(frFinance, QStringLiteral("Name of Finance Comp"), cboFinComp);
    lbFin->setObjectName(QStringLiteral("lbFin"));
    finCol->addWidget(chkIsFinance);
    finCol->addWidget(lbFin);
    finCol->addWidget(cboFinComp);
    finCol->addStretch();
    // The finance company caption and combo appear only while the financed-sale box is ticked (see
    // ShowFinanceCompany).
    QeControls::ShowByChoice({lbFin, cboFinComp}, false);
    panelRow->addWidget(frFinance);

    frPurchase = frame(panels, QStringLiteral("frPurchase"), QStringLiteral("Supplier Invoice"));
    // At least as wide as the finance panel it stands in for, wider where its captions and
    // boxes need it.
    frPurchase->setMinimumWidth(px(2415));
    auto *purForm = new QFormLayout(frPurchase);
    compactForm(purForm);
    txtPInvNo = MakeLineEdit(frPurchase, QStringLiteral("txtPInvNo"), 50);
    // A GST invoice number has at most 16 characters.
    QeControls::FitToText(txtPInvNo, QStringLiteral("GST/2026-27/0123"));
    txtPInvDate = datePicker(frPurchase, QStringLiteral("txtPInvDate"), QStringLiteral("dd/MMM/yyyy"));
    purForm->addRow(BuddyLabel(frPurchase, QStringLiteral("Pur Inv No"), txtPInvNo), txtPInvNo);
    purForm->addRow(BuddyLabel(frPurchase, QStringLiteral("Pur Inv Date"), txtPInvDate), txtPInvDate);
    panelRow->addWidget(frPurchase);

    // The stretch sits between the left-hand panels and the invoice panel, which keeps the invoice
    // panel at the right edge whichever middle panels are shown.
    panelRow->addStretch(1);

    frInvoice = frame(panels, QStringLiteral("frInvoice"), QStringLiteral("Invoice"));
    frInvoice->setFixedWidth(px(3375));
    auto *invForm = new QFormLayout(frInvoice);
    compactForm(invForm);
    txtVNo = MakeLineEdit(frInvoice, QStringLiteral("txtVNo"));
    // The number is not typed. It comes from SetNextInvoiceNo when the invoice date is accepted,
    // and from the entry's own setup.
    txtVNo->setReadOnly(true);
    txtVDate = datePicker(frInvoice, QStringLiteral("txtVDate"), QStringLiteral("dd/MMM/yyyy"));
    txtChalanNo = MakeLineEdit(frInvoice, QStringLiteral("txtChalanNo"), 50);
    // This picker alone uses a numeric month; the other date pickers show the month as a short
    // name.
    txtChalanDt = datePicker(frInvoice, QStringLiteral("txtChalanDt"), QStringLiteral("dd/MM/yyyy"));
    invForm->addRow(BuddyLabel(frInvoice, QStringLiteral("No"), txtVNo), txtVNo);
    invForm->addRow(BuddyLabel(frInvoice, QStringLiteral("Date"), txtVDate), txtVDate);
    invForm->addRow(BuddyLabel(frInvoice, QStringLiteral("Ch No"), txtChalanNo), txtChalanNo);
    invForm->addRow(BuddyLabel(frInvoice, QStringLiteral("Dt"), txtChalanDt), txtChalanDt);
    panelRow->addWidget(frInvoice);
    outer->addWidget(panels);

    // ---- items ----
    QWidget *itemsHead = band(this, 0xFFFFC0);   // red 192, green 255, blue 255
    itemsHead->setFixedHeight(px(360));
    auto *itemsRow = new QHBoxLayout(itemsHead);
    itemsRow->setContentsMargins(px(120), 0, px(120), 0);
    auto *lbItems = new QLabel(QStringLiteral("&List of Items"), itemsHead);
    // An icon-only button. Its caption is empty, so the tooltip is its only text.
    cmdDelRow = QeControls::MakeButton(itemsHead, "cmdDelRow", QString());
    QeWindowActs::SetButtonKind(cmdDelRow, QeWindowActs::ButtonKind::TakesNothing);
    cmdDelRow->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    cmdDelRow->setToolTip(QStringLiteral("Delete Selected Row"));
    cmdDelRow->setFixedSize(px(375), px(330));
    itemsRow->addWidget(lbItems);
    itemsRow->addStretch(1);
    itemsRow->addWidget(cmdDelRow);
    outer->addWidget(itemsHead);

    QWidget *gridsBand = band(this, 0xFFC0C0);   // red 192, green 192, blue 255
    auto *gridsCol = new QVBoxLayout(gridsBand);
    gridsCol->setContentsMargins(px(60), 0, px(60), 0);
    gridsCol->setSpacing(0);
    fp = new QeFlexGrid(gridsBand);
    fp->setObjectName(QStringLiteral("fp"));
    fp->setFixedSize(px(15075), px(1935));
    fg = new QeFlexGrid(gridsBand);
    fg->setObjectName(QStringLiteral("fg"));
    fg->setFixedSize(px(15075), px(1335));
    // The Alt+L mnemonic of "&List of Items" moves focus to fp.
    lbItems->setBuddy(fp);
    gridsCol->addWidget(fp);
    gridsCol->addWidget(fg);
    outer->addWidget(gridsBand);

    // ---- footer ----
    auto *footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("frFooter"));
    auto *footRow = new QHBoxLayout(footer);
    footRow->setContentsMargins(px(120), px(60), px(120), px(60));
    fs = new QeFlexGrid(footer);
    fs->setObjectName(QStringLiteral("fs"));
    fs->setFixedSize(px(2955), px(2175));
    footRow->addWidget(fs);

    auto *mid = new QGridLayout;
    mid->setVerticalSpacing(2);
    cboTransporter = MakeComboBox(footer, QStringLiteral("cboTransporter"));
    txtVehNo = MakeLineEdit(footer, QStringLiteral("txtVehNo"), 15);
    txtBiltyDate = datePicker(footer, QStringLiteral("txtBiltyDate"), QStringLiteral("dd/MMM/yyyy"));
    txtBiltyNo = MakeLineEdit(footer, QStringLiteral("txtBiltyNo"), 25);
    txtWBillRefNo = MakeLineEdit(footer, QStringLiteral("txtWBillRefNo"), 25);
    txtWBillRefDt = datePicker(footer, QStringLiteral("txtWBillRefDt"), QStringLiteral("dd/MMM/yyyy"));
    txtRemark = MakeLineEdit(footer, QStringLiteral("txtRemark"), 200);
    txtNPRemarks = MakeLineEdit(footer, QStringLiteral("txtNPRemarks"), 200);
    lbNPRemarks = BuddyLabel(footer, QStringLiteral("NP Remark"), txtNPRemarks);
    lbNPRemarks->setObjectName(QStringLiteral("lbNPRemarks"));
    txtPkgs = MakeLineEdit(footer, QStringLiteral("txtPkgs"), 3);
    txtCreditDays = MakeLineEdit(footer, QStringLiteral("txtCreditDays"), 3);
    txtCreditDays->setAlignment(Qt::AlignCenter);
    txtPkgs->setFixedWidth(px(735));
    txtCreditDays->setFixedWidth(px(735));
    // Column 0 holds captions, and columns 1 and 2 hold boxes. Rows with a date put the number in
    // column 1 and the date in column 2; the other rows span both columns.
    mid->addWidget(BuddyLabel(footer, QStringLiteral("Transporter"), cboTransporter), 0, 0);
    mid->addWidget(cboTransporter, 0, 1, 1, 2);
    mid->addWidget(BuddyLabel(footer, QStringLiteral("Vehicle No"), txtVehNo), 1, 0);
    mid->addWidget(txtVehNo, 1, 1);
    mid->addWidget(txtBiltyDate, 1, 2);
    mid->addWidget(BuddyLabel(footer, QStringLiteral("Bilty No /Dt"), txtBiltyNo), 2, 0);
    mid->addWidget(txtBiltyNo, 2, 1, 1, 2);
    mid->addWidget(BuddyLabel(footer, QStringLiteral("Way Bill /Dt"), txtWBillRefNo), 3, 0);
    mid->addWidget(txtWBillRefNo, 3, 1);
    mid->addWidget(txtWBillRefDt, 3, 2);
    mid->addWidget(BuddyLabel(footer, QStringLiteral("&Remarks"), txtRemark), 4, 0);
    mid->addWidget(txtRemark, 4, 1, 1, 2);
    mid->addWidget(lbNPRemarks, 5, 0);
    mid->addWidget(txtNPRemarks, 5, 1, 1, 2);
    auto *pkgRow = new QHBoxLayout;
    pkgRow->addWidget(BuddyLabel(footer, QStringLiteral("No of Pkgs"), txtPkgs));
    pkgRow->addWidget(txtPkgs);
    pkgRow->addWidget(BuddyLabel(footer, QStringLiteral("Credi&t Days"), txtCreditDays));
    pkgRow->addWidget(txtCreditDays);
    pkgRow->addStretch(1);
    mid->addLayout(pkgRow, 6, 0, 1, 3);
    // The NP remark row stays hidden, and so Tab passes it over even though it is in the chain.
    lbNPRemarks->hide();
    txtNPRemarks->hide();
    footRow->addLayout(mid, 1);

    auto *totals = new QGridLayout;
    lbTotalAmt = amountLabel(footer, QStringLiteral("lbTotalAmt"));
    txtDiscount = MakeLineEdit(footer, QStringLiteral("txtDiscount"), 10);
    txtDiscount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // KeepFigure ties the discount box to the Amount figure rules for "Discount"; cmdSave_Click
    // refuses to save while a figure is out of range.
    QeEntryHabits::KeepFigure(txtDiscount, QeFigure::Amount(QStringLiteral("Discount")));
    lbRoundup = amountLabel(footer, QStringLiteral("lbRoundup"));
    lbNetAmt = amountLabel(footer, QStringLiteral("lbNetAmt"));
    lbCreateBy = new QLabel(footer);
    lbCreateBy->setObjectName(QStringLiteral("lbCreateBy"));
    lbLastAlter = new QLabel(footer);
    lbLastAlter->setObjectName(QStringLiteral("lbLastAlter"));
    totals->addWidget(BuddyLabel(footer, QStringLiteral("Total Amount")), 0, 0);
    totals->addWidget(lbTotalAmt, 0, 1);
    totals->addWidget(BuddyLabel(footer, QStringLiteral("&Discount"), txtDiscount), 1, 0);
    totals->addWidget(txtDiscount, 1, 1);
    totals->addWidget(BuddyLabel(footer, QStringLiteral("Roundup")), 2, 0);
    totals->addWidget(lbRoundup, 2, 1);
    totals->addWidget(BuddyLabel(footer, QStringLiteral("Net Amount")), 3, 0);
    totals->addWidget(lbNetAmt, 3, 1);
    totals->addWidget(BuddyLabel(footer, QStringLiteral("CrtdBy")), 4, 0);
    totals->addWidget(lbCreateBy, 4, 1);
    totals->addWidget(BuddyLabel(footer, QStringLiteral("AltdBy")), 5, 0);
    totals->addWidget(lbLastAlter, 5, 1);
    // The empty stretching row 6 keeps the six totals rows packed at the top of the column.
    totals->setRowStretch(6, 1);
    footRow->addLayout(totals);
    // The footer takes the stretch, so any height left over after the fixed strips goes to it.
    outer->addWidget(footer, 1);
}

void frmAddEdit_Invoice::setTabOrderChain()
{
    // Tab follows this list, skipping any hidden control. cmdX, cmdDelRow, the read-only number
    // and the state choice come last, after Close. Both pay-mode buttons are listed, but
    // payModeTabStops lets only the chosen one take Tab.
    QeControls::SetTabOrder({txtVDate, cboGodown, optPayMode[0], optPayMode[1], cboCashLgr, txtWCName, txtWCAdd,
                             txtWCMobile, txtWCEmail, cboPartyName, cboConsignee, txtShippingAdd, chkIsFinance,
                             cboFinComp, txtPInvNo, txtPInvDate, txtChalanNo, txtChalanDt, fp, fg, fs, cboTransporter,
                             txtVehNo, txtBiltyDate, txtBiltyNo, txtWBillRefNo, txtWBillRefDt, txtRemark, txtNPRemarks,
                             txtPkgs, txtCreditDays, txtDiscount, cmdSave, cmdClose, cmdX, cmdDelRow, txtVNo,
                             cboInterstate});
    // Run once after the chain is set, so that the stop matches the default Credit choice before
    // any toggle happens.
    payModeTabStops();
}

void frmAddEdit_Invoice::payModeTabStops()
{
    // Like any group of option buttons, the pay mode is one stop for Tab and Enter: the chosen
    // button; the arrow keys move between the two.
    for (QRadioButton *o : optPayMode) { o->setFocusPolicy(o->isChecked() ? Qt::StrongFocus : Qt::ClickFocus); }
}

void frmAddEdit_Invoice::connectEvents()
{
    connect(cmdSave, &QPushButton::clicked, this, &frmAddEdit_Invoice::cmdSave_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmAddEdit_Invoice::cmdClose_Click);
    connect(cmdX, &QPushButton::clicked, this, &frmAddEdit_Invoice::cmdX_Click);
    // Deletes the row through DeleteGoodsRow, which decides which grid and row.
    connect(cmdDelRow, &QPushButton::clicked, this, &frmAddEdit_Invoice::DeleteGoodsRow);
    for (QRadioButton *o : optPayMode) {
        // Every change fires toggled twice, once off for the old button and once on for the new
        // one. Both calls redo the tab stops, but the panels are redrawn only on the on call, so
        // they are redrawn once per change.
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            payModeTabStops();
            if (on) { ShowPayModePanels(); }
        });
    }
    connect(chkIsFinance, &QCheckBox::toggled, this, [this] { ShowFinanceCompany(); });
    // The net amount is recalculated on every keystroke in the discount box, not only when it is
    // left.
    connect(txtDiscount, &QLineEdit::textChanged, this, [this] { CalculateNetAmount(); });
    // held carries the last text that fit within 150 characters from one change to the next. The
    // lambda is mutable so that it can update that text.
    connect(txtShippingAdd, &QPlainTextEdit::textChanged, this, [this, held = QString()]() mutable {
        // The box holds at most 150 characters. A mark typed after a full box is refused rather
        // than taking the letter it would have joined away with it.
        const QString t = txtShippingAdd->toPlainText();
        // A text of 150 characters or fewer is accepted as it stands and becomes the new fallback.
        if (t.size() <= 150) {
            held = t;
            return;
        }
        // For example, held is 150 characters and a mark is typed at its end, giving 151. If
        // LeftWhole's whole-character cut comes out at 149, kept is shorter than held and the text
        // still begins with held, so the 150 held characters are put back. setPlainText fires this
        // handler again, and that pass takes the short-text branch.
        QString kept = QeText::LeftWhole(t, 150);
        if (kept.size() < held.size() && t.startsWith(held)) { kept = held; }
        txtShippingAdd->setPlainText(kept);
    });

    connect(fp, &QeFlexGrid::DblClick, this, &frmAddEdit_Invoice::fp_DblClick);
    connect(fp, &QeFlexGrid::KeyDown, this, &frmAddEdit_Invoice::fp_KeyDown);
    connect(fp, &QeFlexGrid::BeforeEdit, this, &frmAddEdit_Invoice::fp_BeforeEdit);
    connect(fp, &QeFlexGrid::AfterEdit, this, &frmAddEdit_Invoice::fp_AfterEdit);
    connect(fg, &QeFlexGrid::BeforeEdit, this, &frmAddEdit_Invoice::fg_BeforeEdit);
    connect(fg, &QeFlexGrid::AfterEdit, this, &frmAddEdit_Invoice::fg_AfterEdit);
    // One focus handler per grid. Each lambda captures its own grid, so grid_GotFocus and
    // grid_LostFocus know which of fp, fg and fs changed focus.
    for (QeFlexGrid *g : {fp, fg, fs}) {
        connect(g, &QeFlexGrid::GotFocus, this, [this, g] { grid_GotFocus(g); });
        connect(g, &QeFlexGrid::LostFocus, this, [this, g] { grid_LostFocus(g); });
    }

    // Header fields: Enter moves on, focus colours, party keys, renumbering on the date.
    const QList<QWidget *> watched = {
        cboInterstate, cboPartyName, cboFinComp, cboCashLgr, cboTransporter, cboConsignee, cboGodown,
        txtPInvNo, txtWCName, txtWCAdd, txtWCMobile, txtWCEmail, txtCreditDays, txtPkgs,
        txtWBillRefNo, txtDiscount, txtRemark, txtNPRemarks, txtBiltyNo, txtVehNo, txtChalanNo,
        txtVNo, txtShippingAdd, chkIsFinance, txtVDate, txtPInvDate, txtBiltyDate, txtWBillRefDt,
        txtChalanDt, optPayMode[0], optPayMode[1],
    };
    // A date left whole renumbers the invoice; one left unfinished is the date box's to refuse.
    connect(QeDateTyping::NotifierOf(txtVDate), &QeDateTyping::Notifier::Accepted, this,
            [this] { SetNextInvoiceNo(); });
    // The window's filter is installed before EnterMovesOn. Qt runs the filter installed last
    // first, so that order decides which filter sees a key first, as the comment below requires.
    for (QWidget *w : watched) {
        w->installEventFilter(this);
        // After this window's own filter, so that Enter moves on before a locked box refuses keys.
        if (w != txtShippingAdd) { QeEntryHabits::Apply(w, QeEntryHabits::EnterMovesOn); }
    }
}

// ---- opening ----

void frmAddEdit_Invoice::Connect_Invoice(int nVTypeID, int nID, int nDataMode)
{
    // The id, mode and type are stored before anything else, because ClearInvoice, LoadInvoice and
    // SetNextInvoiceNo, all called later, may read them.
    ThisVID = nID;
    ThisDataMode = nDataMode;
    ThisVTypeID = nVTypeID;
    // The type's word and prefix are known before the entry is cleared, so that the number
    // a new invoice gets there carries its prefix.
    ThisVTypeName = InvoiceCompute::VoucherTypeWord(ThisVTypeID);
    ThisVPrefix = InvoiceCompute::VoucherPrefix(ThisVTypeID);
    // Only a new entry restores the date last used for this voucher type, under a setting keyed by
    // the type id. A missing setting falls back to today; a stored value that does not parse as a
    // date also gives today.
    if (ThisDataMode == 1) {
        const QString remembered = basQeGlobal::GetControlSetting(txtVDate, vb::Today(), QString::number(ThisVTypeID));
        const QDateTime d = vb::CDate(remembered);
        SetPickerDate(txtVDate, d.isValid() ? d : vb::Today());
    }
    const QDateTime vdate = PickerDate(txtVDate);
    // The bilty, challan, way-bill and supplier dates are reset to the invoice date. For a loaded
    // invoice they are set before LoadInvoice runs.
    for (QDateEdit *d : {txtBiltyDate, txtChalanDt, txtWBillRefDt, txtPInvDate}) { SetPickerDate(d, vdate); }

    // Whether the window is on the sales side decides two things: which popup F7 opens in
    // PickAccount, and the account group that Ctrl+A and Ctrl+E pass in partyComboKey.
    IsSalesSide = ThisVTypeID == 7 || ThisVTypeID == 9;
    // Lets pending events run before the entry is cleared and the combos are refilled.
    QCoreApplication::processEvents();
    ClearInvoice();

    cboInterstate->clear();
    basQeGlobal::AddComboItem(cboInterstate, QStringLiteral("Within State"), 0);
    // Item data 0 means within the state and -1 means out of it. UpdatePartyInfo and
    // ShowPayModePanels select by these values.
    basQeGlobal::AddComboItem(cboInterstate, QStringLiteral("Out of State"), -1);
    cboInterstate->setCurrentIndex(0);
    // Locked: eventFilter swallows clicks, the wheel and all keys but Tab and Backtab, so the
    // state follows the party and the pay mode, not the user.
    cboInterstate->setProperty("Locked", true);

    ThisApp::FillPartyCombo(cboPartyName, QString(), false, -1);
    ThisApp::FillCashLedgerCombo(cboCashLgr, QString(), false, -1);
    ThisApp::FillTransporterCombo(cboTransporter, QString(), false, -1);
    // Only the godown fill passes true as its third argument. The godown combo itself stays
    // hidden.
    ThisApp::FillGodownCombo(cboGodown, QString(), true, -1);

    IsLocked = false;
    if (IsDevMode) { setWindowTitle(QString::number(ThisVID)); }

    // All optional panels are hidden first, and each voucher type then shows its own. A type with
    // no case here shows neither the finance nor the supplier panel.
    frFinance->hide();
    frPurchase->hide();
    frConsignee->hide();
    switch (ThisVTypeID) {
    case 6:
        frPurchase->show();
        ThisApp::FillPartyCombo(cboConsignee, QString(), false, -1);
        break;
    case 7:
        frFinance->show();
        ThisApp::FillFinanceCompanyCombo(cboFinComp, QString(), false, -1);
        ThisApp::FillPartyCombo(cboConsignee, QString(), false, -1);
        break;
    default:
        break;
    }
    frConsignee->hide();

    // The heading's word follows the mode: 1 Add, 2 Edit, 3 View, 4 Delete, 5 Convert; any other
    // mode shows the type name alone.
    switch (ThisDataMode) {
    case 1: lbHeader->setText(QStringLiteral("Add ") + ThisVTypeName); break;
    case 2: lbHeader->setText(QStringLiteral("Edit ") + ThisVTypeName); break;
    case 3: lbHeader->setText(QStringLiteral("View ") + ThisVTypeName); break;
    case 4: lbHeader->setText(QStringLiteral("Delete ") + ThisVTypeName); break;
    case 5: lbHeader->setText(QStringLiteral("Convert ") + ThisVTypeName); break;
    default: lbHeader->setText(ThisVTypeName); break;
    }
    // View, Delete, Convert and any higher mode lock the entry, and the party and consignee combos
    // below take that lock.
    if (ThisDataMode >= 3) { IsLocked = true; }

    // Save shows only for Add and Edit. An Edit whose record fails to load loses Save as well, so
    // nothing can be written over it.
    cmdSave->setVisible(ThisDataMode == 1 || ThisDataMode == 2);
    // Convert, mode 5, does not load a record here.
    if (ThisDataMode == 2 || ThisDataMode == 3 || ThisDataMode == 4) {
        const bool loaded = LoadInvoice();
        // m_loadedForEdit is true only for an Edit whose load succeeded; every other mode and
        // every failed load leaves it false.
        m_loadedForEdit = ThisDataMode == 2 && loaded;
        if (ThisDataMode == 2) { cmdSave->setVisible(loaded); }
    }

    // The panels are redrawn after loading, so a loaded pay mode and finance tick decide what
    // shows, even if loading set them without firing their toggles.
    ShowPayModePanels();
    ShowFinanceCompany();
    cboPartyName->setProperty("Locked", IsLocked);
    cboConsignee->setProperty("Locked", IsLocked);

    CalculateInvoice();

    if ((ThisDataMode == 1 || ThisDataMode == 2) && !IsLocked) {
        // Only an entry that can still be typed into gets a blank row in each of fp and fg.
        for (QeFlexGrid *g : {fp, fg}) { basQeFlexGrid::AddGridRow(g, true, false); }
    }
    ShowTaxColumns();
}

// ---- party, pay mode and finance ----

void frmAddEdit_Invoice::UpdatePartyInfo()
{
    // No party chosen (id 0 or below), or no account record found, leaves the address, transporter
    // and state choice as they were.
    const int id = basQeGlobal::GetComboItemData(cboPartyName);
    if (id <= 0) { return; }
    Accounts_class acc;
    if (!acc.GetRec(QStringLiteral("AccountID=") + QString::number(id))) { return; }
    lbAdd1->setText(acc.AddressLine1() + QLatin1Char(' ') + acc.City());
    // The party's transporter replaces the current choice only when the account has one. Otherwise
    // the current transporter stays.
    if (acc.TransporterID() > 0) { basQeGlobal::SelectComboByItemData(cboTransporter, acc.TransporterID()); }
    // Without a company, its state counts as 0 in the out-of-state test.
    const int companyState = cCompany ? cCompany->StateID() : 0;
    const bool out = InvoiceCompute::WindowOutOfState(acc.StateID(), companyState, acc.RegTypeID());
    // Out of state selects item data -1 and within state selects 0, and the tax columns then
    // follow that choice.
    basQeGlobal::SelectComboByItemData(cboInterstate, out ? -1 : 0);
    ShowTaxColumns();
}

void frmAddEdit_Invoice::ShowPayModePanels()
{
    const bool cash = optPayMode[0]->isChecked();
    // Exactly one party panel shows when either option is checked. They share one place in the
    // layout, so the other panel's space is taken by the visible one.
    QeControls::ShowByChoice({frAcc[0]}, cash);
    QeControls::ShowByChoice({frAcc[1]}, !cash && optPayMode[1]->isChecked());
    // A cash sale is always within the state. Choosing Credit leaves the choice as it is until the
    // party is next left.
    if (cash) { basQeGlobal::SelectComboByItemData(cboInterstate, 0); }
}

void frmAddEdit_Invoice::ShowFinanceCompany()
{
    const bool on = chkIsFinance->isChecked();
    QeControls::ShowByChoice({lbFin, cboFinComp}, on);
    // Unticking also clears the company, so a hidden combo never holds a choice.
    if (!on) { cboFinComp->setCurrentIndex(-1); }
}

void frmAddEdit_Invoice::PickAccount(int kind)
{
    // Only kind 1, the party combo, is handled; any other kind returns with nothing picked.
    if (kind != 1) { return; }
    int id = basDBCombo::GetBoundValue(cboPartyName);
    QString name = cboPartyName->currentText();
    // The popup starts from the current id and name. A pick it reports selects the returned id in
    // the party combo, and a cancelled popup changes nothing.
    if (ThisApp::PickFromPopup(IsSalesSide ? 5 : 6, id, name)) {
        basDBCombo::SelectBoundItem(cboPartyName, id);
    }
}

// Runs before the lock test in eventFilter, so F7, Ctrl+A and Ctrl+E still act on a locked party
// combo.
void frmAddEdit_Invoice::partyComboKey(QKeyEvent *event, bool *handled)
{
    const int key = event->key();
    // Only Shift, Ctrl and Alt are compared, so a keypad or Meta flag does not stop a match.
    // Ctrl+Shift+A, for example, is not Ctrl+A.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int group = IsSalesSide ? 27 : 26;
    // F7 is taken with any modifiers held.
    if (key == Qt::Key_F7) {
        *handled = true;
        PickAccount(1);
    } else if (key == Qt::Key_A && mods == Qt::ControlModifier) {
        *handled = true;
        // Ctrl+A opens the party form with id -1 and mode 1. A result of 0 or more refills the
        // combo and selects that result; a negative result leaves the combo alone.
        const int r = ThisApp::OpenPartyForm(-1, group, 1);
        if (r >= 0) { ThisApp::FillPartyCombo(cboPartyName, QString(), false, r); }
    } else if (key == Qt::Key_E && mods == Qt::ControlModifier) {
        *handled = true;
        const int id = basDBCombo::GetBoundValue(cboPartyName);
        // Ctrl+E needs a chosen party (id above 0). Otherwise the key is still marked as handled
        // and does nothing.
        if (id > 0) {
            const int r = ThisApp::OpenPartyForm(id, group, 2);
            if (r >= 0) { ThisApp::FillPartyCombo(cboPartyName, QString(), false, r); }
        }
    }
}

bool frmAddEdit_Invoice::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    // Only widgets are filtered; any other watched object goes straight to the dialog's filter.
    if (!w) { return QDialog::eventFilter(watched, event); }
    // A locked combo keeps the focus and its keys but takes no choice from the user.
    const bool locked = w->property("Locked").toBool();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        // A locked control ignores presses, double clicks and the wheel, so its choice cannot
        // change with the mouse.
        if (locked) { return true; }
        break;
    case QEvent::KeyPress: {
        auto *k = static_cast<QKeyEvent *>(event);
        if (w == cboPartyName) {
            bool handled = false;
            partyComboKey(k, &handled);
            if (handled) { return true; }
        }
        // A locked control keeps Tab and Backtab, so focus can still leave it; every other key is
        // dropped.
        if (locked && k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab) { return true; }
        break;
    }
    case QEvent::FocusIn:
        if (w == chkIsFinance) {
            // The financed-sale box shows focus by its caption colour, magenta while focused and
            // black after leaving. The edit boxes and combos are painted by PaintFocused instead.
            setFore(chkIsFinance, QColor(255, 0, 255));
        } else if (qobject_cast<QComboBox *>(w) || qobject_cast<QLineEdit *>(w) || w == txtShippingAdd) {
            QeEntryHabits::PaintFocused(w, true);
        }
        break;
    case QEvent::FocusOut:
        if (w == chkIsFinance) {
            setFore(chkIsFinance, QColor(0, 0, 0));
        } else if (qobject_cast<QComboBox *>(w) || qobject_cast<QLineEdit *>(w) || w == txtShippingAdd) {
            QeEntryHabits::PaintFocused(w, false);
            // The party's address, transporter and state are refreshed only when focus moves to
            // another control of this window, as LeavesWithinForm judges; switching away to
            // another window does not refresh them.
            if (w == cboPartyName && QeWindowActs::LeavesWithinForm(w, static_cast<QFocusEvent *>(event))) {
                UpdatePartyInfo();
            }
        }
        break;
    default:
        break;
    }
    // Every event, swallowed or not by the cases above, that reaches here goes on to the dialog's
    // own filter.
    return QDialog::eventFilter(watched, event);
}

// ---- buttons and closing ----

void frmAddEdit_Invoice::cmdSave_Click()
{
    // A date still being typed is finished first; the invoice is saved with the dates it shows.
    if (QeDateTyping::RefuseUnfinished(this)) { return; }
    // A figure typed out of its box's range is refused before anything is written.
    if (QeEntryHabits::RefuseFigures(this)) { return; }
    // The busy scope lasts only through SaveInvoice, so it has ended before the window closes or
    // clears.
    bool saved = false;
    {
        const basQeGlobal::BusyScope busy(this);
        QCoreApplication::processEvents();
        saved = SaveInvoice();
    }
    if (!saved) { return; }
    // An edited invoice closes after a successful save. A new one clears and stays open for the
    // next entry.
    if (ThisDataMode == 2) {
        cmdClose_Click();
        return;
    }
    ClearInvoice();
    // The emptied entry shows its totals as a new window does ("Total Qty" 0).
    CalculateInvoice();
    // Focus returns to the invoice date, where the next invoice starts.
    txtVDate->setFocus();
    // Same as on opening an Add: a blank row in each of fp and fg.
    for (QeFlexGrid *g : {fp, fg}) { basQeFlexGrid::AddGridRow(g, true, false); }
    // The fresh grids follow the within/out-of-state choice that the entry keeps.
    ShowTaxColumns();
}

// Closes without a question; what is not saved is dropped.
void frmAddEdit_Invoice::cmdClose_Click() { reject(); }

void frmAddEdit_Invoice::cmdX_Click()
{
    // The x button empties both the consignee choice and the shipping address.
    cboConsignee->setCurrentIndex(-1);
    txtShippingAdd->clear();
}

void frmAddEdit_Invoice::done(int result)
{
    // Only a new entry stores its date, once per window, whether the window closes by accept or by
    // reject. A type id of 0 or below is not stored. m_dateStored stops a second call to done from
    // writing again.
    if (ThisDataMode == 1 && !m_dateStored && ThisVTypeID > 0) {
        m_dateStored = true;
        // Stored under the voucher type's id, the same key Connect_Invoice reads when it opens the
        // next new entry of that type.
        basQeGlobal::SaveControlSetting(txtVDate, PickerDate(txtVDate), QString::number(ThisVTypeID));
    }
    QDialog::done(result);
}

// The window has no cancel button: Esc leaves it open, wherever the focus is, so a half-made
// entry is never lost to a key. An open cell edit takes its own Esc before the window sees it.
void frmAddEdit_Invoice::keyPressEvent(QKeyEvent *event)
{
    // Esc is accepted here so it does not reach QDialog, which would reject and close the window.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- date pickers ----

QDateTime frmAddEdit_Invoice::PickerDate(const QDateEdit *picker) { return QeControls::DateOf(picker); }

// Setting a picker goes through QeControls, the same helper as PickerDate reads with.
void frmAddEdit_Invoice::SetPickerDate(QDateEdit *picker, const QDateTime &date) { QeControls::SetDate(picker, date); }
