#pragma once
// The list window of every master and document kind: companies, users, account groups,
// accounts, parties, products, the four invoice kinds, stock journals and transfers and the six
// voucher kinds. An MDI child; every opening makes a new window. The right-hand panel holds the
// date range, the Cancel Status choice and the Add / Edit / Delete / Print commands; the top bar
// Refresh, Filter, Print List, Export Excel, Help and Close.

#include <QString>
#include <QWidget>

#include <functional>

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

class frmChild_Master : public QWidget {
    Q_OBJECT
public:
    explicit frmChild_Master(QWidget *parent = nullptr);
    ~frmChild_Master() override;
    // Arranging or resizing the window never takes it below the size its bars and panel need.
    QSize minimumSizeHint() const override;

    // Sets the window up for a list kind and fills the list.
    void Connect_Child(int nChildID);

    int ListKind() const { return m_listKind; }
    QString ListSQL() const { return m_listSQL; }
    // The ordering of the current kind's list ("" when it has none).
    QString ListOrder() const { return m_listOrder; }

    // Builds the kind's SQL text from the date range and Cancel Status choice and fills the grid.
    void BuildListQuery();
    void FillList(const QString &order);
    void ArrangePanel();
    void ClearList();
    void ArrangeControls();

    // ---- commands ----
    void cmdRefresh_Click();
    void AddRecord();
    void EditRecord();
    void ViewRecord();
    void DeleteRecord();
    void PrintRecord();
    void cmdPrintList_Click();
    void cmdExpList_Click();
    void cmdFilter_Click();
    void cmdHelp_Click();
    void cmdClose_Click();

    // The help-video address of a list kind; empty when the kind has none.
    static QString HelpVideoAddress(int kind);

    // Tests watch which opener a command calls and with what: the opener's name
    // ("OpenSalesInvoice", ...) and its arguments in order. The opener still runs.
    using OpenerProbe = std::function<void(const QString &opener, const QList<int> &args)>;
    static void SetOpenerProbe(OpenerProbe probe);

    // ---- controls ----
    QFrame *picTBar = nullptr;
    QPushButton *cmdRefresh = nullptr;
    QPushButton *cmdFilter = nullptr;
    QPushButton *cmdPrintList = nullptr;
    QPushButton *cmdExpList = nullptr;
    QPushButton *cmdHelp = nullptr;
    QPushButton *cmdClose = nullptr;
    QLabel *lbHdr = nullptr;
    QProgressBar *pBar = nullptr;
    QeFlexGrid *fg = nullptr;
    QFrame *picSBar = nullptr;
    QFrame *picRBar = nullptr;
    QGroupBox *frDate = nullptr;
    QDateEdit *txtDT1 = nullptr;
    QDateEdit *txtDT2 = nullptr;
    QLabel *lblTo = nullptr;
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

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum Frame { FrDate, FrOpt1, FrOpt2, FrChk, FrAction, FrTools, FrameCount };

    void buildControls();
    void layoutBars();
    int cancelOption() const;
    // The id in column 1 of the current row; 0 or less when there is no usable row.
    int selectedId();
    void openEntry(int id, int mode);
    QString cancelCondition(const QString &active, const QString &cancelled) const;

    int m_listKind = 0;
    QString m_listSQL;
    QString m_listOrder;
    bool m_show[FrameCount] = {};
    QString m_caption[FrameCount];
    bool m_settingSaved = false;
};
