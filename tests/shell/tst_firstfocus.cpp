// Where each entry window starts: every window is opened as the user opens it (through its
// opener, modally), the control holding the focus once it is up is checked, and keys sent to
// the window as the window system sends them must land in that control.
#include "core/QeGlobals.h"
#include "core/QeMain.h"
#include "core/clsQeSQLServer.h"
#include "invoice/frmAddEdit_Invoice.h"
#include "platform/QeFlexGrid.h"
#include "shell/QeMainMDI.h"
#include "shell/ThisApp.h"

#include "TestSupport.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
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
    explicit KeyCounter(QWidget *control) : m_control(control)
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

private:
    QPointer<QWidget> m_control;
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
    // A saved sales invoice with one goods line and a saved stock transfer, for the edit and
    // view openings.
    exec({QStringLiteral("Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, StateID, RegTypeID, CreatedByID) "
                         "Values (100, 'Alpha Traders', 27, 27, 27, 2, 1)"),
          QStringLiteral("Insert Into Vouchers (VoucherID, VoucherTypeID, VoucherNo, VoucherNoString, VoucherDate, FinYear, AccountID, "
                         "InvAccID, PayModeID, CreatedByID) Values (1, 7, 1, 'SL/0001', '2024-06-10 00:00:00', '24-25', 100, 2, 1, 1)"),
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

void TestFirstFocus::startsIn_data()
{
    using Open = std::function<void()>;
    QTest::addColumn<Open>("open");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("keys");

    auto invoice = [](int type, int id, int mode) { return Open([=] { ThisApp::OpenInvoiceForm(type, id, mode); }); };
    const QString day = otherDay();
    QTest::newRow("sales invoice, add") << invoice(7, -1, 1) << "frmAddEdit_Invoice" << "txtVDate" << day;
    QTest::newRow("purchase invoice, add") << invoice(6, -1, 1) << "frmAddEdit_Invoice" << "txtVDate" << day;
    QTest::newRow("sales return, add") << invoice(9, -1, 1) << "frmAddEdit_Invoice" << "txtVDate" << day;
    QTest::newRow("purchase return, add") << invoice(8, -1, 1) << "frmAddEdit_Invoice" << "txtVDate" << day;
    QTest::newRow("sales invoice, edit") << invoice(7, 1, 2) << "frmAddEdit_Invoice" << "txtVDate" << day;
    QTest::newRow("sales invoice, view") << invoice(7, 1, 3) << "frmAddEdit_Invoice" << "txtVDate" << day;

    QTest::newRow("stock transfer, add") << Open([] { ThisApp::OpenStockTransferForm(-1, 1); }) << "frmAE_StkTransfer"
                                         << "txtVDate" << day;
    QTest::newRow("stock transfer, edit") << Open([] { ThisApp::OpenStockTransferForm(1, 2); }) << "frmAE_StkTransfer"
                                          << "cboFromGodown" << "B";
    QTest::newRow("stock transfer, view") << Open([] { ThisApp::OpenStockTransferForm(1, 3); }) << "frmAE_StkTransfer"
                                          << "cboFromGodown" << "B";

    QTest::newRow("company, edit") << Open([] { ThisApp::OpenCompanyForm(1, 2); }) << "frmAddEdit_Company"
                                   << "txtCompanyName" << "Co";
    QTest::newRow("user, add") << Open([] { ThisApp::OpenUserForm(-1, 1); }) << "frmAddEdit_USers" << "txtUser" << "ravi";
    QTest::newRow("user, edit") << Open([] { ThisApp::OpenUserForm(1, 2); }) << "frmAddEdit_USers" << "txtUser" << "x";

    QTest::newRow("pick list") << Open([] {
        int id = -1;
        QString name;
        ThisApp::PickFromPopup(5, id, name);
    }) << "frmPopup_New" << "txtName" << "AL";

    QTest::newRow("login") << Open([] { QeMain::DoLogin(); }) << "frmLogin" << "txtUserName" << "Admin";
    QTest::newRow("login, developer mode") << Open([] {
        IsDevMode = true;
        QeMain::DoLogin();
    }) << "frmLogin" << "cmdOK" << "x";

    auto fromMenu = [](const char *menu, const char *entry) {
        return Open([=] {
            QeMainMDI w;
            QAction *a = w.menuAction(QString::fromLatin1(menu), QString::fromLatin1(entry));
            QVERIFY(a);
            a->trigger();
        });
    };
    QTest::newRow("feedback") << fromMenu("Tools", "Send Feedback") << "frmFeedback" << "txtName" << "Ravi";
    QTest::newRow("support") << fromMenu("Tools", "Ask Support") << "frmSupport" << "txtName" << "Ravi";
}

void TestFirstFocus::startsIn()
{
    using Open = std::function<void()>;
    QFETCH(Open, open);
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, keys);

    QString opened, focused, before, after;
    int presses = -1;
    ThisApp::PushModalDriver([&](QDialog *d) {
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
    open();
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    QCOMPARE(opened, window);
    QCOMPARE(focused, control);
    QCOMPARE(presses, int(keys.size()));
    // A box shows what was typed into it.
    if (!before.isNull()) { QVERIFY2(after != before, qPrintable(before + QLatin1String(" stayed"))); }
}

QTEST_MAIN(TestFirstFocus)
#include "tst_firstfocus.moc"
