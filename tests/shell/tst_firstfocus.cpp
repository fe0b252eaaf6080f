// Where each entry window starts: every window is opened as the user opens it (through its
// opener, modally), the control holding the focus once it is up is checked, and keys sent to
// the window as the window system sends them must land in that control.
#include "core/QeGlobals.h"
#include "core/clsQeSQLServer.h"
#include "invoice/frmAddEdit_Invoice.h"
#include "lists/ThisApp.h"
#include "platform/Currency.h"
#include "platform/grid/QeFlexGrid.h"
#include "shell/QeMain.h"
#include "shell/QeMainMDI.h"

#include "TestSupport.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QScopeGuard>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The named control that holds the focus: the focused widget itself, or the control it is
// part of (the edit line inside a date box or a combo has no name of ours).
QWidget *focusedControl()
{
    QWidget *w = QApplication::focusWidget();
    while (w && (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))) {
        w = w->parentWidget();
    }
    return w;
}

// Counts the key presses that reach a control or any part of it.
class KeyCounter : public QObject {
public:
    explicit KeyCounter(QWidget *control)
    {
        control->installEventFilter(this);
        for (QWidget *child : control->findChildren<QWidget *>()) { child->installEventFilter(this); }
    }
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) { ++presses; }
        return false;
    }
};

// What a control shows, to see that typing changed it.
QString shownText(QWidget *w)
{
    if (auto *box = qobject_cast<QLineEdit *>(w)) { return box->text(); }
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(w)) { return spin->text(); }
    return QString();
}

// Two digits for the day that differ from today's day, so that typing them changes the date.
QString otherDay() { return QDate::currentDate().day() == 11 ? QStringLiteral("12") : QStringLiteral("11"); }

} // namespace

class TestFirstFocus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startsIn_data();
    void startsIn();

private:
    void exec(const QStringList &sql) { QVERIFY2(cSQL->Execute_TransactionQueries(sql), qPrintable(cSQL->LastError())); }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedBoxes> m_boxes;
};

void TestFirstFocus::initTestCase() { isolateSettings(); }

void TestFirstFocus::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_boxes = std::make_unique<ScriptedBoxes>();
    ThisApp::ClearModalDrivers();
    IsDevMode = false;
    // A saved sales invoice and a saved stock transfer for the edit and view openings, and a
    // product for the goods lines.
    exec({QStringLiteral("Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, StateID, RegTypeID, CreatedByID) "
                         "Values (100, 'Alpha Traders', 27, 27, 27, 2, 1)"),
          QStringLiteral("Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, FinYear, AccountID, "
                         "InvAccID, PayModeID, CreatedByID) Values (1, 7, 1, 'SL/0001', '2024-06-10 00:00:00', '24-25', 100, 2, 1, 1)"),
          QStringLiteral("Insert Into Products (ProductID, ProductCode, ProductName, Description, HSNCode, IsService, IsDisabled, "
                         "GSTGroupID, ProdUnitID, AltUnitID, UnitRelation, MRP, PurRate, CessRate, CreatedByID) Values "
                         "(10, 'BOLT', 'Steel Bolt', 'M8 zinc', '7318', 0, 0, 7, 2, 2, 1, 10, 8, 0, 1)"),
          QStringLiteral("Insert Into Godowns (GodownID, Godown) Values (2, 'Back Store')"),
          QStringLiteral("Insert Into StkTransfer (StkTransferID, StkTransferNo, StkTransferNoString, StkTransferDate, FinYear, "
                         "CompanyID, FromGodownID, ToGodownID, Pkgs, CancelStatus, RcvdByID, ExecutionStatusID, CreatedByID, "
                         "LastAlteredByID, VoucherTypeID) Values (1, 1, 'ST-1', '2024-06-10 00:00:00', '24-25', 1, 1, 2, 4, 0, 0, 0, "
                         "1, 1, 52)")});
}

void TestFirstFocus::cleanup()
{
    ThisApp::ClearModalDrivers();
    IsDevMode = false;
    m_boxes.reset();
    m_db.reset();
}

namespace {

// Opens a window as the user does; the check is the driver for the window under test.
using Open = std::function<void(const ThisApp::ModalDriver &check)>;

// The window the action opens is the one checked.
Open opens(const std::function<void()> &action)
{
    return [action](const ThisApp::ModalDriver &check) {
        ThisApp::PushModalDriver(check);
        action();
    };
}

// The product-line pop-up, opened by Enter on the product cell of a new sales invoice's first
// goods row: an empty row, or a row that already holds a line.
Open productLine(bool existingLine)
{
    return [existingLine](const ThisApp::ModalDriver &check) {
        ThisApp::PushModalDriver([existingLine, check](QDialog *d) {
            const auto close = qScopeGuard([d] { d->reject(); });
            auto *inv = qobject_cast<frmAddEdit_Invoice *>(d);
            QVERIFY(inv);
            QTRY_VERIFY(inv->isActiveWindow());
            if (existingLine) {
                frmAddEdit_Invoice::GoodsLinePick pick;
                pick.ProdID = 10;
                pick.Qty_SelectedUnit = pick.Qty_MasterUnit = pick.Qty_AltUnit = Currency(2);
                pick.SelUnitID = pick.MasterUnitID = pick.AltUnitID = 2;
                pick.Reln = Currency(1);
                inv->TakeGoodsLine(1, pick);
            }
            inv->fp->setFocus();
            inv->fp->setRow(1);
            inv->fp->setCol(frmAddEdit_Invoice::gProductName);
            ThisApp::PushModalDriver(check);
            QTest::keyClick(d->windowHandle(), Qt::Key_Return);
            // Back in the invoice (activated again, as the window manager does), the focus stays
            // on the goods grid: only the first activation after showing puts it in the date.
            inv->activateWindow();
            QTRY_VERIFY(inv->isActiveWindow());
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(inv->fp));
        });
        ThisApp::OpenInvoiceForm(7, -1, 1);
    };
}

// A window of the main window's menu.
Open fromMenu(const char *menu, const char *entry)
{
    return opens([=] {
        QeMainMDI w;
        QAction *a = w.menuAction(QString::fromLatin1(menu), QString::fromLatin1(entry));
        QVERIFY(a);
        a->trigger();
    });
}

} // namespace

void TestFirstFocus::startsIn_data()
{
    QTest::addColumn<Open>("open");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("keys");

    auto invoice = [](int type, int id, int mode) { return opens([=] { ThisApp::OpenInvoiceForm(type, id, mode); }); };
    const QString day = otherDay();
    QTest::newRow("sales invoice, add") << invoice(7, -1, 1) << "frmAddEdit_Invoice" << "txtVDate" << day;
    QTest::newRow("purchase invoice, add") << invoice(6, -1, 1) << "frmAddEdit_Invoice" << "txtVDate" << day;
    QTest::newRow("sales return, add") << invoice(9, -1, 1) << "frmAddEdit_Invoice" << "txtVDate" << day;
    QTest::newRow("purchase return, add") << invoice(8, -1, 1) << "frmAddEdit_Invoice" << "txtVDate" << day;
    QTest::newRow("sales invoice, edit") << invoice(7, 1, 2) << "frmAddEdit_Invoice" << "txtVDate" << day;
    QTest::newRow("sales invoice, view") << invoice(7, 1, 3) << "frmAddEdit_Invoice" << "txtVDate" << day;

    QTest::newRow("stock transfer, add") << opens([] { ThisApp::OpenStockTransferForm(-1, 1); }) << "frmAE_StkTransfer"
                                         << "txtVDate" << day;
    QTest::newRow("stock transfer, edit") << opens([] { ThisApp::OpenStockTransferForm(1, 2); }) << "frmAE_StkTransfer"
                                          << "cboFromGodown" << "B";
    QTest::newRow("stock transfer, view") << opens([] { ThisApp::OpenStockTransferForm(1, 3); }) << "frmAE_StkTransfer"
                                          << "cboFromGodown" << "B";

    QTest::newRow("company, edit") << opens([] { ThisApp::OpenCompanyForm(1, 2); }) << "frmAddEdit_Company"
                                   << "txtCompanyName" << "Co";
    QTest::newRow("user, add") << opens([] { ThisApp::OpenUserForm(-1, 1); }) << "frmAddEdit_USers" << "txtUser" << "ravi";
    QTest::newRow("user, edit") << opens([] { ThisApp::OpenUserForm(1, 2); }) << "frmAddEdit_USers" << "txtUser" << "x";

    QTest::newRow("pick list") << opens([] {
        int id = -1;
        QString name;
        ThisApp::PickFromPopup(5, id, name);
    }) << "frmPopup_New" << "txtName" << "AL";
    QTest::newRow("product line, new") << productLine(false) << "frmPopup_SelProd" << "cboProduct" << "S";
    QTest::newRow("product line, existing") << productLine(true) << "frmPopup_SelProd" << "txtQty" << "5";

    QTest::newRow("login") << opens([] { QeMain::DoLogin(); }) << "frmLogin" << "txtUserName" << "Admin";
    QTest::newRow("login, developer mode") << opens([] {
        IsDevMode = true;
        QeMain::DoLogin();
    }) << "frmLogin" << "cmdOK" << "x";

    QTest::newRow("feedback") << fromMenu("Tools", "Send Feedback") << "frmFeedback" << "txtName" << "Ravi";
    QTest::newRow("support") << fromMenu("Tools", "Ask Support") << "frmSupport" << "txtName" << "Ravi";
}

void TestFirstFocus::startsIn()
{
    QFETCH(Open, open);
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, keys);

    QString opened, focused, before, after;
    int presses = -1;
    open([&](QDialog *d) {
        opened = d->objectName();
        const auto close = qScopeGuard([d] { d->reject(); });
        QTRY_VERIFY(d->isActiveWindow());
        QTRY_VERIFY(focusedControl() != nullptr);
        focused = focusedControl()->objectName();
        QWidget *target = d->findChild<QWidget *>(control);
        QVERIFY(target);
        before = shownText(target);
        KeyCounter counter(target);
        // Keys go to the window, which hands them to whatever holds its focus.
        for (QChar c : keys) { QTest::keyClick(d->windowHandle(), c.toLatin1()); }
        presses = counter.presses;
        after = shownText(target);
    });
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    // The saved documents load without a message.
    QCOMPARE(m_boxes->prompts(), QStringList());
    QCOMPARE(opened, window);
    QCOMPARE(focused, control);
    QCOMPARE(presses, int(keys.size()));
    // A box shows what was typed into it.
    if (!before.isNull()) { QVERIFY2(after != before, qPrintable(before + QLatin1String(" stayed"))); }
}

QTEST_MAIN(TestFirstFocus)
#include "tst_firstfocus.moc"
