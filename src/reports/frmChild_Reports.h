#pragma once
// The GSTR-1 summary window: an MDI child with the frame of the list windows (top button bar,
// right panel of option frames, header label, grid, progress bar, bottom bar). It serves one
// report kind, 21: the monthly summary of outward supplies for the calendar month of its
// from-date, which it refreshes, filters, prints and exports. It also holds the B2B invoice
// list of the date range (BuildB2BDetail), which no command of the window calls.

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

class QCheckBox;
class QCloseEvent;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QeFlexGrid;

class frmChild_Reports : public QWidget {
    Q_OBJECT
public:
    // The report kind of the GSTR-1 summary.
    static constexpr int GSTR1Summary = 21;

    // Arranging or resizing the window never takes it below the size its bars and panel need.
    QSize minimumSizeHint() const override;

    explicit frmChild_Reports(QWidget *parent = nullptr);
    ~frmChild_Reports() override;

    // Shows the window's single instance in the main window and gives it the focus: loads it
    // (set-up and summary) when it is not open, else only brings it to the front.
    static frmChild_Reports *ShowInstance();
    // The open instance, or null.
    static frmChild_Reports *Instance();

    // Load: set-up for kind 21.
    void Form_Load();
    // Set-up for a report kind: the remembered from-date, the right panel, then the refresh.
    void SetupReport(int nRptTypeID);
    // The month of the from-date becomes the range; the summary is rebuilt.
    void RefreshReport();
    void ClearReport();
    void ArrangeRightPanel();
    void ArrangeControls();

    // The fifteen-row summary of the month between txtDT1 and txtDT2.
    void BuildGSTR1Summary();
    // Live sales invoices of the range under the GSTR-1 B2B table's column header.
    void BuildB2BDetail();

    int ReportKind() const { return m_rptTypeID; }
    QDateTime FromDate() const;
    QDateTime ToDate() const;

    // The SQL text of one figure row of the summary ("B2B Invoices", "B2C (Small) Invoices",
    // "Credit/Debit Notes", "Export Invoices") for a range; empty for a row without figures.
    static QString FigureQuery(const QString &rowCaption, const QDateTime &from, const QDateTime &to);

    // ---- commands ----
    void cmdRefresh_Click();
    void cmdFilter_Click();
    void cmdPrintList_Click();
    void cmdExpList_Click();
    void cmdClose_Click();
    void fg_DblClick();

    // ---- controls ----
    QFrame *picTBar = nullptr;
    QPushButton *cmdRefresh = nullptr;
    QPushButton *cmdFilter = nullptr;
    QPushButton *cmdPrintList = nullptr;
    QPushButton *cmdExpList = nullptr;
    QPushButton *cmdClose = nullptr;
    QFrame *picRBar = nullptr;
    QGroupBox *frDate = nullptr;
    QDateEdit *txtDT1 = nullptr;
    QLabel *lblTo = nullptr;
    QDateEdit *txtDT2 = nullptr;
    QGroupBox *frOpt1 = nullptr;
    QRadioButton *opt1[3] = {};
    QGroupBox *frOpt2 = nullptr;
    QRadioButton *opt2[3] = {};
    QGroupBox *frChk = nullptr;
    QCheckBox *chk1 = nullptr;
    QGroupBox *frAction = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdEdit = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdPrint = nullptr;
    QGroupBox *frTools = nullptr;
    QPushButton *cmdRefresh2 = nullptr;
    QPushButton *cmdDummy1 = nullptr;
    QPushButton *cmdDummy2 = nullptr;
    QFrame *picSBar = nullptr;
    QLabel *lbHdr = nullptr;
    QeFlexGrid *fg = nullptr;
    QProgressBar *pBar = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum Frame { FrDate, FrOpt1, FrOpt2, FrChk, FrAction, FrTools, FrameCount };

    void buildControls();
    void layoutBars();
    // One figure row: appended with its caption; its query fills columns 1 to 8. False when
    // the query could not be read (the figure cells stay empty then).
    bool addFigureRow(const QString &caption, const QDateTime &from, const QDateTime &to);
    void Form_QueryUnload();

    int m_rptTypeID = 0;
    bool m_show[FrameCount] = {};
    QString m_caption[FrameCount];
    bool m_unloaded = false;
};
