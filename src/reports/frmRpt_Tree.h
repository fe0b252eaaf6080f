#pragma once
// The grouped-grid report window: a copy of another window's grid in the group-by grid
// control, under a heading, to group, sum, print and export. Reached only through Connect_Grid
// and Connect_TreeReport.

#include <QDateTime>
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QeFlexGrid;
class QeGroupGrid;

class frmRpt_Tree : public QDialog {
    Q_OBJECT
public:
    explicit frmRpt_Tree(QWidget *parent = nullptr);
    ~frmRpt_Tree() override;

    // Copies the shown rows and columns of the source grid as texts; the heading is sHdr, or
    // "Can Not Extract Data (" + sHdr + ")" when the source cannot be copied.
    void Connect_Grid(QeFlexGrid *SrcGrid, const QString &sHdr);
    // Sets the grid's font to Calibri 11; the other arguments change nothing.
    void Connect_TreeReport(int RptTypeID, const QDateTime &DT1, const QDateTime &DT2, const QString &OtherCRT,
                            int IDVal = 0, const QString &QryToUse = QString(), int SumCols = 0,
                            const QString &ThisHdr = QString());

    void cmdPrint_Click();
    void cmdExport_Click();
    void cmdClose_Click();

    QLabel *lbHdr = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdExport = nullptr;
    QPushButton *cmdClose = nullptr;
    QeGroupGrid *gg = nullptr;
    // The inner grid of gg, taken again by each Connect_ member.
    QeFlexGrid *fg = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_loaded = false;
};
