/*
 * Builds a fixed-size report window with a heading, Print, Export and Close buttons and a group-by
 * grid. The grid is filled either by copying another window's grid or, in Connect_TreeReport, only
 * by setting its font. Both Connect_ members take the inner grid from gg again before using it, so
 * fg always names the grid that printing and exporting act on. The window is passed to
 * basQeGlobal::RegisterForm when built and centers itself on its first show.
 */
#include "reports/frmRpt_Tree.h"

#include "core/basQeGlobal.h"
#include "lists/basQeFlexGrid.h"
#include "platform/QeControls.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "reports/QeGroupGrid.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace {
using QeControls::px;
using QeControls::TwipsRect;

// Makes one of the top-row buttons. Each has the same top, width and height in twips and Calibri
// 9.75; only its left edge varies.
QPushButton *button(QWidget *parent, const char *name, const QString &text, double left)
{
    QPushButton *b = QeControls::MakeButton(parent, QString::fromLatin1(name), text);
    QFont f(QStringLiteral("Calibri"));
    f.setPointSizeF(9.75);
    b->setFont(f);
    b->setGeometry(TwipsRect(left, 120, 1455, 615));
    return b;
}
} // namespace

frmRpt_Tree::frmRpt_Tree(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRpt_Tree"));
    setWindowTitle(QStringLiteral("Tree Report"));
    QeControls::FixedDialogFrame(this);
    setFixedSize(px(15135), px(9945));
    move(px(240), px(810));

    // The heading starts as a single space, and Connect_Grid replaces it with the caller's heading
    // or a failure text.
    lbHdr = new QLabel(QStringLiteral(" "), this);
    lbHdr->setObjectName(QStringLiteral("lbHdr"));
    QFont hf(QStringLiteral("Calibri"));
    hf.setPointSizeF(12);
    hf.setBold(true);
    lbHdr->setFont(hf);
    lbHdr->setGeometry(TwipsRect(120, 120, 10095, 615));
    cmdPrint = button(this, "cmdPrint", QStringLiteral("&Print"), 10440);
    cmdExport = button(this, "cmdExport", QStringLiteral("&Export"), 12000);
    cmdClose = button(this, "cmdClose", QStringLiteral("&Close"), 13560);
    QeWindowActs::SetButtonKind(cmdClose, QeWindowActs::ButtonKind::DropsTyping);
    gg = new QeGroupGrid(this);
    gg->setObjectName(QStringLiteral("gg"));
    gg->setGeometry(TwipsRect(120, 960, 14655, 8775));
    fg = gg->vsFlexGrid();

    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdExport, &QPushButton::clicked, this, [this] { cmdExport_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    basQeGlobal::RegisterForm(this);
}

frmRpt_Tree::~frmRpt_Tree() = default;

void frmRpt_Tree::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centering happens on the first show only, so a window the user has moved is not pulled back
    // when it is shown again.
    if (!m_loaded) {
        m_loaded = true;
        basQeGlobal::CenterForm(this);
    }
}

void frmRpt_Tree::Connect_Grid(QeFlexGrid *SrcGrid, const QString &sHdr)
{
    fg = gg->vsFlexGrid();
    QCoreApplication::processEvents();
    // The copy takes only the source's visible cells. On success, if at least one row sits below
    // the header, the first of those rows becomes current. The heading is set only after the grid
    // is refreshed.
    if (basQeFlexGrid::CopyVisibleCells(SrcGrid, fg)) {
        if (fg->Rows() > 1)
            fg->setRow(1);
        QCoreApplication::processEvents();
        fg->Refresh();
        lbHdr->setText(sHdr);
    } else {
        // On failure the grid is not refreshed, and only the heading reports the failure.
        lbHdr->setText(QStringLiteral("Can Not Extract Data (") + sHdr + QStringLiteral(")"));
    }
}

void frmRpt_Tree::Connect_TreeReport(int RptTypeID, const QDateTime &DT1, const QDateTime &DT2, const QString &OtherCRT,
                                     int IDVal, const QString &QryToUse, int SumCols, const QString &ThisHdr)
{
    Q_UNUSED(RptTypeID);
    Q_UNUSED(DT1);
    Q_UNUSED(DT2);
    Q_UNUSED(OtherCRT);
    Q_UNUSED(IDVal);
    Q_UNUSED(QryToUse);
    Q_UNUSED(SumCols);
    Q_UNUSED(ThisHdr);
    fg = gg->vsFlexGrid();
    fg->setFontName(QStringLiteral("Calibri"));
    fg->setFontSize(11);
}

// Prints under whatever the heading currently reads.
void frmRpt_Tree::cmdPrint_Click() { basQeFlexGrid::PrintGrid(fg, lbHdr->text(), 330, 0, true, 0, 0); }

void frmRpt_Tree::cmdExport_Click() { basQeFlexGrid::ExportGridToCSV(fg, QString(), true); }

void frmRpt_Tree::cmdClose_Click() { close(); }
