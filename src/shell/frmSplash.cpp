/*
 * Builds the fixed-size About dialog. It holds a status line and a progress bar along the top, and
 * a boxed frame with the name, a one-line description, the version and a company line, plus a
 * Close button that accepts the dialog. The name and version texts come from QeVersion when the
 * dialog is built. The version label is first sized to its text and then moved so that its right
 * edge stays at one fixed point. Esc is swallowed, so Close is the only button that ends the
 * dialog.
 */
#include "shell/frmSplash.h"

#include "core/QeVersion.h"
#include "core/basQeGlobal.h"
#include "platform/QeControls.h"
#include "platform/VB.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {
using QeControls::TwipsRect;
} // namespace

frmSplash::frmSplash(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSplash"));
    QeControls::FixedDialogFrame(this, false);
    // The size is given in twips and converted to pixels, as every geometry in this window is, so
    // the layout keeps its proportions on any screen.
    setFixedSize(vb::TwipsToPixels(7290), vb::TwipsToPixels(5550));
    setFont(QFont(QStringLiteral("Calibri"), 11));
    setStyleSheet(QStringLiteral("frmSplash { border: 1px solid #808080; }"));

    lbStataus = new QLabel(QStringLiteral("Loading ...."), this);
    lbStataus->setObjectName(QStringLiteral("lbStataus"));
    lbStataus->setGeometry(TwipsRect(120, 0, 2775, 345));   // a line of its font, above the bar
    pBar = new QProgressBar(this);
    pBar->setObjectName(QStringLiteral("pBar"));
    pBar->setGeometry(TwipsRect(120, 360, 7095, 375));
    // The bar starts empty and its percentage text is hidden; this file never changes its value.
    pBar->setValue(0);
    pBar->setTextVisible(false);
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::Box);
    frame->setGeometry(TwipsRect(120, 720, 7080, 4050));

    lblProductName = new QLabel(QStringLiteral("Ornivex"), frame);
    lblProductName->setObjectName(QStringLiteral("lblProductName"));
    lblProductName->setFont(QFont(QStringLiteral("Arial"), 32, QFont::Bold));
    lblProductName->move(vb::TwipsToPixels(2520), vb::TwipsToPixels(1140));
    lblPlatform = new QLabel(QStringLiteral("Accounting Cum Invoicing Software"), frame);
    lblPlatform->setObjectName(QStringLiteral("lblPlatform"));
    lblPlatform->setFont(QFont(QStringLiteral("Arial"), 15, QFont::Bold));
    lblPlatform->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblPlatform->setGeometry(TwipsRect(1440, 2820, 5415, 360));
    lblVersion = new QLabel(QStringLiteral("Version"), frame);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setFont(QFont(QStringLiteral("Arial"), 12, QFont::Bold));
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblCompany = new QLabel(QStringLiteral("Ornivex (India)"), frame);
    lblCompany->setObjectName(QStringLiteral("lblCompany"));
    lblCompany->setFont(QFont(QStringLiteral("Arial"), 8));
    lblCompany->setGeometry(TwipsRect(4560, 3750, 2415, 255));
    cmdClose = QeControls::MakeButton(this, "cmdClose", QStringLiteral("&Close"));
    QeWindowActs::SetButtonKind(cmdClose, QeWindowActs::ButtonKind::DropsTyping);
    cmdClose->setGeometry(TwipsRect(5880, 4920, 1335, 495));
    // Close accepts rather than rejects, so a caller that checks the result sees the dialog as
    // accepted.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);

    // Load
    basQeGlobal::CenterForm(this);
    lblVersion->setText(VersionText(QeVersion::Major, QeVersion::Minor, QeVersion::Revision));
    // The label's constructor text is only a placeholder; the title from QeVersion replaces it
    // here, and adjustSize then fits the label to that title.
    lblProductName->setText(QString::fromLatin1(QeVersion::Title));
    lblProductName->adjustSize();
    // Right-aligned and sized to its text: the right edge stays where the layout puts it.
    lblVersion->adjustSize();
    // The right edge is at 5970 + 885 = 6855 twips. A version label 100 pixels wide is therefore
    // placed with its left edge 100 pixels before that point.
    const int right = vb::TwipsToPixels(5970 + 885);
    lblVersion->move(right - lblVersion->width(), vb::TwipsToPixels(3180));
}

QString frmSplash::VersionText(int major, int minor, int revision)
{
    // For example, 2, 5 and 13 give "Version 2.5.13". Each part is the plain decimal number with
    // no padding.
    return QStringLiteral("Version %1.%2.%3").arg(major).arg(minor).arg(revision);
}

void frmSplash::keyPressEvent(QKeyEvent *event)
{
    // No cancel button: Esc does nothing.
    if (event->key() == Qt::Key_Escape) {
        // Returning here skips QDialog's own handler, which would reject the dialog on Esc.
        event->ignore();
        return;
    }
    // Every other key gets the standard dialog handling.
    QDialog::keyPressEvent(event);
}
