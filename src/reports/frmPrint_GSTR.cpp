/*
 * Lays out the GSTR-1 print page in a print-preview control owned by the dialog. Connect_PrintGSTR
 * builds the page between StartDoc and EndDoc: four title lines, then a borderless table whose
 * first column takes what the two fixed columns leave of the printable width. The printable width
 * and the column widths read back from the control are kept, so they can be queried after the
 * build.
 */
#include "reports/frmPrint_GSTR.h"

#include "core/basQeGlobal.h"
#include "platform/QeControls.h"
#include "platform/VB.h"
#include "platform/print/QeVSPrinter.h"
#include "print/basVP.h"

#include <algorithm>

namespace {
using QeControls::px;

constexpr quint32 Black = 0x000000;
// The title font of the smaller lines: the page's heading font, at their own size.
const char *const LineFont = "Calibri";
} // namespace

frmPrint_GSTR::frmPrint_GSTR(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrint_GSTR"));
    setWindowTitle(QStringLiteral("GSTR Forms"));
    QeControls::FixedDialogFrame(this);
    setFixedSize(px(13560), px(10290));
    vp = new QeVSPrinter(this);
    vp->setObjectName(QStringLiteral("vp"));
    vp->setGeometry(0, 0, px(13575), px(10215));
    basQeGlobal::RegisterForm(this);
}

frmPrint_GSTR::~frmPrint_GSTR() = default;

// Centering runs only on the first show; later shows leave the window where it is.
void frmPrint_GSTR::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_loaded) {
        m_loaded = true;
        basQeGlobal::CenterForm(this);
    }
}

void frmPrint_GSTR::Connect_PrintGSTR(int FormID)
{
    Q_UNUSED(FormID);
    BuildGSTRPage();
}

void frmPrint_GSTR::BuildGSTRPage()
{
    vp->StartDoc();
    // Page width less both margins: a 12240 page with 720 margins gives 10800, and column 1 below
    // then gets 10800 - 3000 = 7800.
    m_printWidth = vp->PageWidth() - vp->MarginLeft() - vp->MarginRight();
    const QString font = QString::fromLatin1(LineFont);
    basVP::PrintStyledText(vp, QStringLiteral("Forms GSTR-1"), 7, font, 14, Black, false, false, false);
    basVP::PrintStyledText(vp, QStringLiteral("[See Rule ....]"), 7, font, 8, Black, false, false, false);
    basVP::PrintStyledText(vp, QString(), 0, font, 8, Black, false, false, false);
    basVP::PrintStyledText(vp, QStringLiteral("Details of Outward supplies of goods or services"), 7, font, 8, Black,
                           false, false, false);
    basVP::StartTable(vp, 2, 3);
    vp->setTableBorder(0);
    // On a page narrower than the two fixed columns the first column has no room of its own.
    vp->setColWidth(1, std::max(0.0, m_printWidth - 3000));
    vp->setColWidth(2, 1000);
    vp->setColWidth(3, 2000);
    // Read back from the control rather than taken from the values set, so TableColWidths reports
    // what the control holds.
    m_colWidths = {vp->ColWidth(1), vp->ColWidth(2), vp->ColWidth(3)};
    vp->EndTable();
    vp->EndDoc();
}
