#pragma once
// The grid print window: any list or report grid below the company letter block and an optional
// heading in the print preview, with the left margin, orientation and heading to change, the
// preview to rebuild, printing, and saving the preview as a PDF file.

#include "platform/print/QePrintEngine.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
namespace QeSafeWrite {
class WorkFolder;
}
class QeFlexGrid;
class QeVSPrinter;

class frmPrint_Grid : public QDialog {
    Q_OBJECT
public:
    explicit frmPrint_Grid(QWidget *parent = nullptr);
    ~frmPrint_Grid() override;

    QLabel *Label1;
    QeVSPrinter *vp;
    QGroupBox *Frame1;              // "Settings"
    QLabel *Label3_1;               // Label3(1)
    QScrollBar *hs_lm;
    QLabel *Label2;
    QLineEdit *txtCopies;
    QLabel *Label4;
    QPlainTextEdit *txtPrintHeading;
    QGroupBox *frPgOri;
    QRadioButton *optPgOri[2];
    QPushButton *cmdPrint;
    QPushButton *cmdMailIt;
    QPushButton *cmdRefresh;
    QPushButton *cmdExportAsPDF;
    QPushButton *cmdClose;

    // Prepares the window for a grid: heading without its "&" marks, orientation (0 portrait,
    // any other value landscape), then builds the first preview. A grid window whose print
    // dialog was accepted before (its kind of print, QePrintEngine::PrintKind) opens on the
    // paper and orientation chosen there instead. enmPG, AccountIDForMail and
    // CompID do not change what the window does.
    void Connect_Print_Grid(int enmPG, QeFlexGrid *ThisGrid, const QString &sHeader, int PgO,
                            int AccountIDForMail, int CompID);
    // Rebuilds the preview from the grid and the window's settings.
    void BuildPreview();
    // Prints the rows of a SQL text as a table on a new document.
    void RenderRecordset(const QString &Qry, double MaxRowHeight = 0);
    // Writes the preview to a temporary PDF file for mailing, in a working folder of the
    // window's own, by the folder's handle; its name by that handle, or an empty text when it
    // could not be written (and then why, when `why` is given). `progress` as ExportPDF takes it.
    QString SaveTempPDF(QString *why = nullptr, const QePrintEngine::Progress &progress = {});

    // What the grid printing routine of the lists calls: makes the window for the grid, shows it
    // modally and unloads it when it closes.
    static void ShowPrintGrid(QeFlexGrid *grid, const QString &heading, int orientation,
                              int mailAccountId, int companyId);

public slots:
    void cmdRefresh_Click();
    void optPgOri_Click();
    void hs_lm_LostFocus();
    void cmdExportAsPDF_Click();
    void cmdPrint_Click();
    void cmdMailIt_Click();
    void cmdClose_Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitPreviewWidth();
    // The document on an engine, on the paper and in the orientation it has.
    void buildDocument(QePrintEngine &e, const QString &heading, int leftMargin);

    QPointer<QeFlexGrid> m_grid;
    std::unique_ptr<QeSafeWrite::WorkFolder> m_tempDir;
    bool m_loaded = false;
    // The preview is laid out on the paper chosen in the print dialog for this window's kind of
    // print (QePrintEngine::ChosenPage).
    bool m_paperFromDialog = false;
};
