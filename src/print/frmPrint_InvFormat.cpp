/*
 * The invoice and voucher print window: it lays out one document per copy in a preview, sized by
 * remembered margins, page width and copy count, with an optional letter head drawn on every page.
 * Connect_PrintInvFormat must run first; it stores the ids, restores the saved settings, picks the
 * print kind and builds the first preview. After that the up-down controls only update the value
 * labels beside them, and Refresh, from the button or either check box, rebuilds the document with
 * the new values. Printing makes the print dialog's paper the preview's own. Mailing writes the
 * preview as a PDF through a working folder's handle, and the margins, width and rows per page are
 * saved whenever the dialog ends.
 */
#include "print/frmPrint_InvFormat.h"

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "lists/ThisApp.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/QeSafeWrite.h"
#include "platform/VB.h"
#include "platform/print/QeVSPrinter.h"
#include "print/QePreviewActions.h"
#include "print/basVP.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using QeControls::px;

// The PDF for the mail window, in the window's working folder.
const QString MailFileName = QStringLiteral("ov_invoice.pdf");

// A white, boxed, centred label of fixed size that shows the current value of the control beside
// it.
QLabel *valueBox(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::Box);
    l->setAlignment(Qt::AlignCenter);
    QeControls::PaintBack(l, 0xFFFFFF);
    l->setFixedSize(px(705), px(285));
    return l;
}

// An up-down control: the two arrows alone; the label beside it shows the value.
class UpDown : public QSpinBox {
public:
    // The text field is hidden, so only the arrows show; the value is still read through value()
    // and valueChanged and is copied into the label next to the control.
    explicit UpDown(QWidget *parent) : QSpinBox(parent)
    {
        lineEdit()->hide();
        setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    }
};

// One up-down with its range and step. For example udLM runs from 200 to 5000 in steps of 100, so
// one click up from 200 gives 300. QSpinBox clamps setValue to the range, so a restored value
// outside it is pulled to the nearer end.
QSpinBox *upDown(const QString &name, int min, int max, int step, QWidget *parent)
{
    auto *u = new UpDown(parent);
    u->setObjectName(name);
    u->setRange(min, max);
    u->setSingleStep(step);
    u->setFixedSize(px(360), px(285));
    return u;
}

} // namespace

// Builds the controls, puts the preview on the left and the settings bar on the right, wires the
// signals and registers the letter-head page handler; nothing is laid out until
// Connect_PrintInvFormat.
frmPrint_InvFormat::frmPrint_InvFormat(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrint_InvFormat"));
    setWindowTitle(QStringLiteral("Print"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    QFont formFont(QStringLiteral("Calibri"));
    formFont.setPointSizeF(9.75);
    setFont(formFont);
    resize(px(15060), px(10320));
    basQeGlobal::RegisterForm(this);

    vp = new QeVSPrinter(this);
    vp->setObjectName(QStringLiteral("vp"));
    vp->setMinimumSize(px(6000), px(6000));
    // The control takes the window's font, as a control placed on it does.
    QePrintEngine::PrintFont docFont;
    docFont.name = QStringLiteral("Calibri");
    docFont.size = 9.75;
    vp->setFont(docFont);

    picRBar = new QWidget(this);
    picRBar->setObjectName(QStringLiteral("picRBar"));
    picRBar->setFixedWidth(px(3255));

    frSetting = new QFrame(picRBar);
    frSetting->setObjectName(QStringLiteral("frSetting"));
    frSetting->setFrameShape(QFrame::NoFrame);

    lbLMCaption = QeControls::MakeLabel(frSetting, "lbLMCaption", QStringLiteral("Left Margin"));
    lbLM = valueBox(QStringLiteral("lbLM"), frSetting);
    udLM = upDown(QStringLiteral("udLM"), 200, 5000, 100, frSetting);
    lbTMCaption = QeControls::MakeLabel(frSetting, "lbTMCaption", QStringLiteral("Top Margin"));
    lbTM = valueBox(QStringLiteral("lbTM"), frSetting);
    udTM = upDown(QStringLiteral("udTM"), 100, 5000, 50, frSetting);
    lbPWCaption = QeControls::MakeLabel(frSetting, "lbPWCaption", QStringLiteral("Page Width"));
    lbPW = valueBox(QStringLiteral("lbPW"), frSetting);
    udPW = upDown(QStringLiteral("udPW"), 5000, 15000, 100, frSetting);
    lbCopiesCaption = QeControls::MakeLabel(frSetting, "lbCopiesCaption", QStringLiteral("No Of Copies"));
    lbCopies = valueBox(QStringLiteral("lbCopies"), frSetting);
    udCopies = upDown(QStringLiteral("udCopies"), 1, 10, 1, frSetting);
    // The label is set by hand because the valueChanged connections are made further down, and 1
    // is already the minimum, so no change would be signalled anyway.
    udCopies->setValue(1);
    lbCopies->setText(QStringLiteral("1"));
    lbICountCaption = QeControls::MakeLabel(frSetting, "lbICountCaption", QStringLiteral("Rows/Pg"));
    hsICount = new QScrollBar(Qt::Horizontal, frSetting);
    hsICount->setObjectName(QStringLiteral("hsICount"));
    hsICount->setRange(10, 45);
    hsICount->setSingleStep(1);
    hsICount->setPageStep(4);
    hsICount->setValue(10);
    hsICount->setFixedSize(px(1215), px(255));
    lbICount = valueBox(QStringLiteral("lbICount"), frSetting);
    lbICount->setText(QString::number(hsICount->value()));

    chkLetterHead = new QCheckBox(QStringLiteral("Use Pre Printed Letter Head"), frSetting);
    chkLetterHead->setObjectName(QStringLiteral("chkLetterHead"));
    chkHideHEader = new QCheckBox(QStringLiteral("Hide Header Text"), frSetting);
    chkHideHEader->setObjectName(QStringLiteral("chkHideHEader"));

    auto button = [this](const QString &name, const QString &text) {
        QPushButton *b = QeControls::MakeButton(frSetting, name, text);
        b->setFixedSize(px(2775), px(375));
        return b;
    };
    cmdRefresh = button(QStringLiteral("cmdRefresh"), QStringLiteral("&Refresh"));
    cmdPrint = button(QStringLiteral("cmdPrint"), QStringLiteral("&Print"));
    cmdMailIt = button(QStringLiteral("cmdMailIt"), QStringLiteral("Mail It"));
    cmdExportPDF = button(QStringLiteral("cmdExportPDF"), QStringLiteral("Export PDF"));
    cmdClose = button(QStringLiteral("cmdClose"), QStringLiteral("&Close"));
    QeWindowActs::SetButtonKind(cmdClose, QeWindowActs::ButtonKind::DropsTyping);

    auto *settings = new QGridLayout(frSetting);
    settings->setContentsMargins(0, 0, 0, 0);
    settings->setColumnStretch(0, 1);
    auto row = [settings](int r, QLabel *cap, QWidget *value, QWidget *control) {
        settings->addWidget(cap, r, 0);
        settings->addWidget(value, r, 1);
        settings->addWidget(control, r, 2);
    };
    row(0, lbLMCaption, lbLM, udLM);
    row(1, lbTMCaption, lbTM, udTM);
    row(2, lbPWCaption, lbPW, udPW);
    row(3, lbCopiesCaption, lbCopies, udCopies);
    auto *rows = new QHBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    // The caption is made narrower by the layout spacing, so the caption and the gap after it take
    // px(840) together.
    lbICountCaption->setFixedWidth(px(840) - rows->spacing());
    rows->addWidget(lbICountCaption);
    rows->addWidget(hsICount);
    rows->addWidget(lbICount);
    rows->addStretch(1);
    settings->addLayout(rows, 4, 0, 1, 3);
    settings->addWidget(chkLetterHead, 5, 0, 1, 3);
    settings->addWidget(chkHideHEader, 6, 0, 1, 3);
    int r = 7;
    for (QPushButton *b : {cmdRefresh, cmdPrint, cmdMailIt, cmdExportPDF, cmdClose})
        settings->addWidget(b, r++, 0, 1, 3);

    auto *bar = new QVBoxLayout(picRBar);
    bar->setContentsMargins(px(120), px(120), px(120), px(120));
    bar->addWidget(frSetting);
    bar->addStretch(1);

    auto *main = new QHBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(vp, 1);
    main->addWidget(picRBar);

    // The values beside the controls follow them; nothing is rebuilt until Refresh.
    connect(udLM, &QSpinBox::valueChanged, this, [this](int v) { lbLM->setText(QString::number(v)); });
    connect(udTM, &QSpinBox::valueChanged, this, [this](int v) { lbTM->setText(QString::number(v)); });
    // A Page Width set by hand takes over from the print dialog's paper at the next build.
    connect(udPW, &QSpinBox::valueChanged, this, [this](int v) {
        lbPW->setText(QString::number(v));
        m_paperFromDialog = false;
    });
    connect(udCopies, &QSpinBox::valueChanged, this, [this](int v) { lbCopies->setText(QString::number(v)); });
    connect(hsICount, &QScrollBar::valueChanged, this, [this](int v) { lbICount->setText(QString::number(v)); });
    connect(chkLetterHead, &QCheckBox::toggled, this, &frmPrint_InvFormat::chkLetterHead_Click);
    connect(chkHideHEader, &QCheckBox::toggled, this, &frmPrint_InvFormat::chkHideHEader_Click);
    connect(cmdRefresh, &QPushButton::clicked, this, &frmPrint_InvFormat::cmdRefresh_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmPrint_InvFormat::cmdPrint_Click);
    connect(cmdMailIt, &QPushButton::clicked, this, &frmPrint_InvFormat::cmdMailIt_Click);
    connect(cmdExportPDF, &QPushButton::clicked, this, &frmPrint_InvFormat::cmdExportPDF_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmPrint_InvFormat::cmdClose_Click);

    // The company's letter-head pictures on every page, while the box is ticked.
    m_pageHandler = vp->addPageHandler([this](QePrintEngine &engine, int) {
        if (chkLetterHead->isChecked()) basVP::Print_HeaderImage(&engine, PrintWidth, 1);
    });

    QeControls::SetTabOrder({udLM, udTM, udPW, udCopies, hsICount, chkLetterHead, chkHideHEader, cmdRefresh, cmdPrint,
                             cmdMailIt, cmdExportPDF, cmdClose});
}

frmPrint_InvFormat::~frmPrint_InvFormat()
{
    // The handler captures this and its check box, so it is removed before the members go; a
    // negative id means no handler was registered.
    if (m_pageHandler >= 0) vp->removePageHandler(m_pageHandler);
}

void frmPrint_InvFormat::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred only on the first show, so a window shown again stays where it was moved.
    if (!m_loaded) {
        m_loaded = true;
        basQeGlobal::CenterForm(this);
    }
}

// Stores the ids, restores the settings and picks the print kind before the first build. Type ids
// 6 to 9 count as invoices; every other id, including ones BuildPreview prints nothing for, counts
// as a voucher.
void frmPrint_InvFormat::Connect_PrintInvFormat(int id, int vTypeId)
{
    nID = id;
    nVTypeID = vTypeId;
    // The fallback is truncated to a whole number both as the default text and as ValInt's
    // default; for example a margin of 1440.7 gives "1440" and 1440.
    auto restore = [](QWidget *control, double fallback) {
        // A remembered value that is no 32-bit number gives the window's own value.
        const QString fallbackText = QString::number(qint64(fallback));
        return vb::ValInt(basQeGlobal::GetControlSetting(control, fallbackText), int(qint64(fallback)));
    };
    udLM->setValue(restore(udLM, vp->MarginLeft()));
    udTM->setValue(restore(udTM, vp->MarginTop()));
    udPW->setValue(restore(udPW, vp->PageWidth()));
    // Rows per page defaults to 40 when nothing is saved.
    hsICount->setValue(restore(hsICount, 40));
    // The labels are set again because setValue emits nothing when the restored value equals the
    // current one.
    lbLM->setText(QString::number(udLM->value()));
    lbTM->setText(QString::number(udTM->value()));
    lbPW->setText(QString::number(udPW->value()));
    lbICount->setText(QString::number(hsICount->value()));
    // Invoices and vouchers each keep the paper their print dialog was last accepted with; the
    // preview opens on it, before the Page Width setting.
    const bool invoice = vTypeId >= 6 && vTypeId <= 9;
    vp->setPrintKind(invoice ? QStringLiteral("invoice") : QStringLiteral("voucher"));
    // True only when a page was accepted earlier for this kind of print, so the preview opens on
    // that paper and not on udPW.
    m_paperFromDialog = QePrintEngine::ChosenPage(vp->PrintKind()).has_value();
    BuildPreview();
}

void frmPrint_InvFormat::Refresh()
{
    const basQeGlobal::BusyScope busy(this);
    // Lets pending events, such as the busy state, be handled before the long rebuild.
    QApplication::processEvents();
    BuildPreview();
}

void frmPrint_InvFormat::BuildPreview()
{
    vp->setMarginLeft(udLM->value());
    vp->setMarginRight(400);
    // With the letter head ticked, fixed margins of 2800 at the top and 1000 at the bottom leave
    // room for its pictures and the Top Margin setting is ignored; otherwise that setting is used
    // for both top and bottom.
    if (chkLetterHead->isChecked()) {
        vp->setMarginTop(2800);
        vp->setMarginBottom(1000);
    } else {
        vp->setMarginTop(udTM->value());
        vp->setMarginBottom(udTM->value());
    }
    // The Page Width setting is the paper's width; the paper keeps its height. A paper chosen in
    // the print dialog since Page Width was last set is the preview's whole.
    if (m_paperFromDialog) {
        vp->TakeChosenPage();
    } else {
        // In landscape the engine's page width is the paper's long side, so the paper height is
        // taken from it; the paper is then set to udPW wide by that height.
        const double paperHeight = vp->Orientation() == QePrintEngine::orPortrait ? vp->PageHeight() : vp->PageWidth();
        vp->setPaperSize(udPW->value(), paperHeight);
    }
    // On narrow paper the largest left margins would leave nothing to print on: the margin then
    // leaves half the paper's width.
    const double paperWidth = vp->PageWidth();
    // Example: paper 5000 wide, left margin 5000, right 400 leaves -400, which is less than 2500,
    // so the left margin becomes 2500 - 400 = 2100 and the printable width is 2500.
    if (paperWidth - vp->MarginLeft() - vp->MarginRight() < paperWidth / 2)
        vp->setMarginLeft(std::max(0.0, paperWidth / 2 - vp->MarginRight()));
    // Used as the full table width by the helpers below and by the letter-head handler.
    PrintWidth = int(vp->PageWidth() - vp->MarginLeft() - vp->MarginRight());
    vp->setSpaceBefore(0);
    vp->setSpaceAfter(0);

    vp->StartDoc();
    const int copies = udCopies->value();
    // Each copy is a whole document, with a new page between copies but none after the last; with
    // 2 copies that is document, NewPage, document.
    for (int copy = 1; copy <= copies; ++copy) {
        switch (nVTypeID) {
        case 1: case 2: case 3: case 10: case 11: case 12:
            PrintVoucherDocument();
            break;
        case 6: case 7: case 8: case 9:
            PrintInvoiceDocument();
            break;
        // Any other type id gives an empty document.
        default:
            break;
        }
        if (copy < copies) vp->NewPage();
    }
    vp->EndDoc();
    vp->setZoom(100);
    if (IsDevMode) setWindowTitle(QString::number(nID));
}

// A borderless one-row table of three equal columns; the integer division drops the remainder, so
// a width of 10000 gives three columns of 3333. The texts sit left, right at the bottom, and
// right.
void frmPrint_InvFormat::PrintThreeTexts(const QString &text1, const QString &text2, const QString &text3)
{
    basVP::StartTable(vp, 1, 3);
    vp->setTableBorder(QePrintEngine::tbNone);
    for (int c = 1; c <= 3; ++c) vp->setColWidth(c, PrintWidth / 3);
    vp->setCellText(1, 1, text1);
    vp->setCellAlign(1, 1, QePrintEngine::alLeftMiddle);
    vp->setCellText(1, 2, text2);
    vp->setCellAlign(1, 2, QePrintEngine::alRightBottom);
    vp->setCellText(1, 3, text3);
    vp->setCellAlign(1, 3, QePrintEngine::alRightMiddle);
    vp->EndTable();
}

QString frmPrint_InvFormat::printDate(const QDateTime &date)
{
    // An invalid date, or one on or before 1 January 1900, prints as an empty text.
    if (!date.isValid() || date.date() <= QDate(1900, 1, 1)) return QString();
    return basQeGlobal::FormatDate(date);
}

void frmPrint_InvFormat::printCreatedLine(QePrintEngine *to, int createdById, const QDateTime &createdOn)
{
    // The same three-column layout as PrintThreeTexts, at size 8, with the third cell left empty
    // and the time shown as hours and minutes.
    basVP::StartTable(to, 1, 3);
    to->setTableBorder(QePrintEngine::tbNone);
    for (int c = 1; c <= 3; ++c) to->setColWidth(c, PrintWidth / 3);
    basVP::SetTableCell(to, 1, 1, QStringLiteral("Created By :") + ThisApp::GetUserNameByID(createdById),
                        QePrintEngine::alLeftTop, QString(), 8, 0, false, false, false, -1);
    basVP::SetTableCell(to, 1, 2, QStringLiteral("Issued At : ") + vb::Format(createdOn, QStringLiteral("HH:nn")),
                        QePrintEngine::alCenterTop, QString(), 8, 0, false, false, false, -1);
    to->EndTable();
}

QString frmPrint_InvFormat::mailFolderFile()
{
    // The working folder is made once, on first need; a folder that is not valid sets
    // m_mailFolderFailed and returns an empty text in place of a path.
    if (!m_mailDir) m_mailDir = std::make_unique<QeSafeWrite::WorkFolder>();
    if (!m_mailDir->isValid()) {
        m_mailFolderFailed = true;
        return QString();
    }
    m_mailFolderFailed = false;
    return m_mailDir->filePath(MailFileName);
}

void frmPrint_InvFormat::cmdRefresh_Click() { Refresh(); }
// Ticking either box rebuilds the preview at once, unlike the up-down controls, which wait for
// Refresh.
void frmPrint_InvFormat::chkLetterHead_Click() { Refresh(); }
void frmPrint_InvFormat::chkHideHEader_Click() { Refresh(); }

void frmPrint_InvFormat::cmdPrint_Click()
{
    // Trimmed so that an empty type name does not leave a leading space; for example "" + " " +
    // "12" becomes "12".
    const QString docName = ThisApp::GetVoucherTypeName(nVTypeID) + QStringLiteral(" ") + QString::number(nID);
    // The paper chosen in the dialog is the preview's from now on, laid out on it at once, so that
    // what it shows, exports and mails is what was printed.
    const QePreviewActions::Printed printed = QePreviewActions::Print(vp, this, 1, docName.trimmed());
    if (printed.accepted) {
        m_paperFromDialog = true;
        // The layout is rebuilt only when the print reports that the preview must be laid out
        // again.
        if (printed.layOutAgain) Refresh();
    }
}

void frmPrint_InvFormat::cmdExportPDF_Click() { QePreviewActions::ExportPDF(vp); }

void frmPrint_InvFormat::cmdMailIt_Click()
{
    // Nothing to mail before an invoice is built.
    if (MailFile.isEmpty() && !m_mailFolderFailed) return;
    // Written, mailed and removed by the working folder's handle, never by its name, which
    // others may change; a failed write leaves no file. Where no folder could be made, the
    // write says where and why, as every road that needs one does.
    const bool written = QePreviewActions::WritePDF(
        this,
        [this](QString *why, const QePrintEngine::Progress &progress) {
            return vp->ExportPDF(*m_mailDir, MailFileName, why, progress);
        },
        QStringLiteral("The PDF file for the mail could not be written."));
    // Nothing is mailed when the PDF was not written.
    if (!written) return;
    QePreviewActions::MailPDF(*m_mailDir, MailFileName, MailTo, MailSubject, MailBody);
}

void frmPrint_InvFormat::cmdClose_Click() { close(); }

void frmPrint_InvFormat::Form_QueryUnload()
{
    // Only these four values are remembered; copies and both check boxes start from their defaults
    // in each new window.
    basQeGlobal::SaveControlSetting(udLM, udLM->value());
    basQeGlobal::SaveControlSetting(udTM, udTM->value());
    basQeGlobal::SaveControlSetting(udPW, udPW->value());
    basQeGlobal::SaveControlSetting(hsICount, hsICount->value());
}

void frmPrint_InvFormat::done(int result)
{
    // done runs for both accept and reject, so the settings are saved before the dialog ends.
    Form_QueryUnload();
    QDialog::done(result);
}
