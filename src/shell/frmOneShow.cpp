#include "shell/frmOneShow.h"

#include "core/QeVersion.h"
#include "platform/QeControls.h"
#include "platform/Settings.h"
#include "platform/VB.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLinearGradient>
#include <QPainter>

// Draws a welcome screen and remembers whether the user ticked Check1 to stop seeing it. The tick
// is written as "1" or "0" under the QESplash section's Show key the first time the window is done
// or closed. ShouldShow reads that key back at start, so the screen keeps appearing until a close
// with the box ticked.
frmOneShow::frmOneShow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOneShow"));
    QeControls::FixedDialogFrame(this);
    setWindowTitle(QString());
    setFixedSize(vb::TwipsToPixels(11085), vb::TwipsToPixels(7830));
    Check1 = new QCheckBox(QStringLiteral("Dont Show This Screen In Future"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(QeControls::TwipsRect(600, 6840, 4215, 375));
    Check1->setAutoFillBackground(true);
    Check1->setStyleSheet(QStringLiteral("QCheckBox { background: white; font-weight: bold; }"));
    // The box starts unticked, so a close without touching it stores "0" and the screen shows
    // again next time.
    Check1->setChecked(false);
}

bool frmOneShow::ShouldShow()
{
    // With nothing stored, the default "0" is read, so the first start shows the screen.
    return vb::Val(vb::GetSetting(vb::AppName(), QStringLiteral("QESplash"), QStringLiteral("Show"), QStringLiteral("0"))) == 0;
}

void frmOneShow::paintEvent(QPaintEvent *)
{
    // The welcome picture.
    QPainter p(this);
    // The gradient runs corner to corner, from the top-left to the bottom-right.
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(0, 70, 140));
    g.setColorAt(1, QColor(0, 150, 136));
    p.fillRect(rect(), g);
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("Arial"), 40, QFont::Bold));
    p.drawText(QRect(0, height() / 5, width(), 80), Qt::AlignCenter, QStringLiteral("Welcome to ") + QString::fromLatin1(QeVersion::Title));
    p.setFont(QFont(QStringLiteral("Arial"), 16));
    p.drawText(QRect(0, height() / 5 + 90, width(), 40), Qt::AlignCenter,
               QStringLiteral("Accounting Cum Invoicing Software"));
    p.setFont(QFont(QStringLiteral("Arial"), 12));
    p.drawText(QRect(40, height() / 2, width() - 80, 120), Qt::AlignCenter | Qt::TextWordWrap,
               QStringLiteral("GST invoices, vouchers, ledgers, outstanding balances, stock and the GSTR-1 summary, "
                              "in one place."));
}

void frmOneShow::storeChoice()
{
    // Both done and closeEvent call this; the flag lets only the first call for this window write
    // the setting.
    if (m_stored) { return; }
    m_stored = true;
    vb::SaveSetting(vb::AppName(), QStringLiteral("QESplash"), QStringLiteral("Show"),
                    Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmOneShow::done(int result)
{
    storeChoice();
    QDialog::done(result);
}

void frmOneShow::closeEvent(QCloseEvent *event)
{
    storeChoice();
    QDialog::closeEvent(event);
}
