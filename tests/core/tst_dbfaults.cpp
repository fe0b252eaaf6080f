// Database faults while the program runs, as the user meets them: a database file cut short
// ends no window (the error no window traps is shown once, naming the damaged file, and the
// program goes on), and a save the file refuses (read-only file or folder, the file replaced,
// removed or cut short) says that the file cannot be written, and where it is, while a true
// duplicate keeps the window's own message. An error thrown through a window's busy work leaves
// the window taking clicks.
#include "core/QeConfig.h"
#include "core/QeConnection.h"
#include "core/QeDbFile.h"
#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "invoice/frmAddEdit_Invoice.h"
#include "lists/ThisApp.h"
#include "masters/frmAddEdit_Party.h"
#include "platform/grid/QeFlexGrid.h"
#include "reports/frmRpt_QuickLedger.h"
#include "shell/QeMainMDI.h"
#include "shell/frmChild_Master.h"
#include "shell/frmSetup.h"
#include "vouchers/frmAddEdit_Voucher.h"

#include "Deferred.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

#include <memory>
#include <new>
#include <optional>

#include <sys/stat.h>

namespace {

const QString DuplicateName = QStringLiteral("Cant Save Data. Possible Reason Invalid /Duplicate Account Name");

constexpr int Cash = 1;       // shipped, group 18
constexpr int Party = 10;     // a customer of the tests

// Runs the events waiting now and all they leave for after them (a report of an error waits for
// the event that raised it to end).
void settle() { QVERIFY(deliverDeferred()); }

int count(const QString &table) { return cSQL->GetValue_Long(QStringLiteral("Select Count(*) From ") + table); }

template <class T> bool formLoaded()
{
    for (QWidget *w : basQeGlobal::LoadedForms())
        if (qobject_cast<T *>(w)) return true;
    return false;
}

frmChild_Master *listWindow(QeMainMDI &w, const QString &menu, const QString &entry)
{
    w.menuAction(menu, entry)->trigger();
    QMdiSubWindow *sub = w.mdiArea()->activeSubWindow();
    return sub ? qobject_cast<frmChild_Master *>(sub->widget()) : nullptr;
}

// Cuts the database file short under the open connection.
bool cutShort(const QString &path) { return QFile::resize(path, 1000); }

// The window takes clicks again: no wait cursor is left and every command button it shows
// is enabled.
void takesClicks(QWidget *window)
{
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    for (QPushButton *b : window->findChildren<QPushButton *>()) {
        if (b->isVisibleTo(window)) { QVERIFY2(b->isEnabled(), qPrintable(b->objectName())); }
    }
}

// The next query the data layer runs that holds a text fails as memory running out does; the
// ones after it run.
class FailNextQuery {
public:
    explicit FailNextQuery(const QString &text)
    {
        SetQueryWatcher([this, text](const QString &sql) {
            if (m_armed && sql.contains(text, Qt::CaseInsensitive)) {
                m_armed = false;
                throw std::bad_alloc();
            }
        });
    }
    ~FailNextQuery() { SetQueryWatcher({}); }
    bool failed() const { return !m_armed; }

private:
    bool m_armed = true;
};

} // namespace

class TestDbFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cutShortWhileRunning_data();
    void cutShortWhileRunning();
    void cutShortUnderAnEntryWindow();
    void saveRefusedByTheFile_data();
    void saveRefusedByTheFile();
    void saveOnFileCutShort_data();
    void saveOnFileCutShort();
    void errorThroughBusyWork_data();
    void errorThroughBusyWork();
    void toolbarButtonAfterError();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void TestDbFaults::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    basQeGlobal::SetEndHook([] {});
}

void TestDbFaults::init()
{
    m_db->reset();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    IsDevMode = false;
    ThisApp::ClearModalDrivers();
    QVERIFY(cSQL->Execute_TransactionQueries({QStringLiteral(
        "INSERT INTO Accounts (AccountID, AccountGroupID, AccountName, BaseGroupID, CreatedByID, StateID) "
        "VALUES (%1, 27, 'Ramesh Traders', 27, 1, 27)").arg(Party)}));
}

void TestDbFaults::cleanup()
{
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);
    ThisApp::ClearModalDrivers();
}

// Customers > Add or Vouchers > Payment > Add on a file cut short: the entry window's set-up
// fails where nothing traps it. One message says that the file is damaged and names it; the
// main window and its list windows go on and take clicks (no wait cursor is left, also once the
// list is closed), and the same act later says it again.
void TestDbFaults::cutShortWhileRunning_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("entry");
    QTest::newRow("Customers") << "Accounts" << "Customers";
    QTest::newRow("Payment") << "Vouchers" << "Payment";
}

void TestDbFaults::cutShortWhileRunning()
{
    QFETCH(QString, menu);
    QFETCH(QString, entry);
    ScriptedBoxes boxes;
    QeMainMDI w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    frmChild_Master *list = listWindow(w, menu, entry);
    QVERIFY(list);
    QVERIFY(listWindow(w, QStringLiteral("Accounts"), QStringLiteral("Suppliers")));
    w.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(list->parentWidget()));
    QCOMPARE(boxes.prompts(), QStringList());

    QVERIFY(cutShort(m_db->path()));
    const QString damaged = QeDbFile::DamagedMessage(m_db->path());
    QTest::mouseClick(list->cmdAdd, Qt::LeftButton);
    settle();
    QCOMPARE(boxes.prompts(), QStringList{damaged});
    QVERIFY(!formLoaded<frmAddEdit_Party>() && !formLoaded<frmAddEdit_Voucher>());
    QVERIFY(w.isVisible());
    QCOMPARE(w.mdiArea()->subWindowList().size(), 2);
    QVERIFY(list->isVisible());
    takesClicks(list);

    QTest::mouseClick(list->cmdAdd, Qt::LeftButton);
    settle();
    QCOMPARE(boxes.prompts(), QStringList(2, damaged));
    QCOMPARE(w.mdiArea()->subWindowList().size(), 2);
    takesClicks(list);
    QTest::mouseClick(list->cmdClose, Qt::LeftButton);
    settle();
    QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// A new customer asked for from an invoice being entered (Ctrl+A in its party box), on a file
// cut short: the invoice window stays open with everything typed in it.
void TestDbFaults::cutShortUnderAnEntryWindow()
{
    ScriptedBoxes boxes;
    auto f = std::make_unique<frmAddEdit_Invoice>();
    f->Connect_Invoice(7, -1, 1);
    f->show();
    QVERIFY(QTest::qWaitForWindowActive(f.get()));
    f->txtRemark->setFocus();
    QTest::keyClicks(f->txtRemark, QStringLiteral("Deliver by Friday"));
    boxes.clear();

    QVERIFY(cutShort(m_db->path()));
    f->cboPartyName->setFocus();
    QTest::keyClick(f->cboPartyName, Qt::Key_A, Qt::ControlModifier);
    settle();
    QCOMPARE(boxes.prompts(), QStringList{QeDbFile::DamagedMessage(m_db->path())});
    QVERIFY(!formLoaded<frmAddEdit_Party>());
    QVERIFY(f->isVisible());
    QCOMPARE(f->txtRemark->text(), QStringLiteral("Deliver by Friday"));
}

// A save in the party window, a payment's save and a new row of a setup list, on a file that
// cannot be written: the message says so and names the file, and the database holds nothing new. The file's fault
// comes before the entry's: a duplicate name in a read-only file is the file's message.
void TestDbFaults::saveRefusedByTheFile_data()
{
    using F = QeDbFile::Fault;
    QTest::addColumn<int>("fileMode");     // -1: as copied (0644)
    QTest::addColumn<int>("folderMode");   // -1: as made (0755)
    QTest::addColumn<QString>("meanwhile"); // what happens to the file once it is open
    QTest::addColumn<QString>("name");     // the new party's name
    QTest::addColumn<int>("fault");        // None: the window's own message
    QTest::newRow("read-only file") << 0444 << -1 << "" << "Sharma Stores" << int(F::ReadOnlyFile);
    QTest::newRow("read-only folder") << 0666 << 0555 << "" << "Sharma Stores" << int(F::ReadOnlyFolder);
    QTest::newRow("replaced while open") << -1 << -1 << "replace" << "Sharma Stores" << int(F::Replaced);
    QTest::newRow("removed while open") << -1 << -1 << "remove" << "Sharma Stores" << int(F::Replaced);
    QTest::newRow("duplicate name in a read-only file") << 0444 << -1 << "" << "Ramesh Traders" << int(F::ReadOnlyFile);
    QTest::newRow("duplicate name") << -1 << -1 << "" << "Ramesh Traders" << int(F::None);
}

void TestDbFaults::saveRefusedByTheFile()
{
    QFETCH(int, fileMode);
    QFETCH(int, folderMode);
    QFETCH(QString, meanwhile);
    QFETCH(QString, name);
    QFETCH(int, fault);
    const auto expected = QeDbFile::Fault(fault);

    // The books in a folder of their own that another user may reach.
    const QString folder = m_db->folder() + QStringLiteral("/books");
    const QString path = folder + QStringLiteral("/qedb.db");
    QVERIFY(QDir().mkpath(folder));
    QCOMPARE(::chmod(QFile::encodeName(m_db->folder()).constData(), 0711), 0);
    QFile::remove(path);
    QVERIFY(QFile::copy(m_db->path(), path));
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(fileMode >= 0 ? fileMode : 0644)), 0);
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode >= 0 ? folderMode : 0755)), 0);
    const auto back = qScopeGuard([&] {
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        ::chmod(QFile::encodeName(path).constData(), 0644);
    });
    const int accounts = count(QStringLiteral("Accounts"));
    const int trans = count(QStringLiteral("Trans"));
    const int units0 = count(QStringLiteral("ProdUnits"));

    std::optional<BoundByPermissions> bound;
    if (fileMode >= 0 || folderMode >= 0) {
        bound.emplace();
        if (!bound->ok()) { QSKIP("the test runs as root and cannot act as another user"); }
    }
    cSQL = std::make_shared<clsQeSQLServer>();
    cSQL->BuildConnectString(path, QeConfig::DatabaseKey());
    QCOMPARE(cSQL->ConnectDatabase(), QStringLiteral("success"));
    DBFilePath = path;
    if (meanwhile == QLatin1String("replace")) {
        QVERIFY(QFile::copy(m_db->path(), path + QStringLiteral(".new")));
        QCOMPARE(::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(), QFile::encodeName(path).constData()), 0);
    } else if (meanwhile == QLatin1String("remove")) {
        QVERIFY(QFile::remove(path));
    }
    const QString message = expected == QeDbFile::Fault::None ? DuplicateName : QeDbFile::SaveMessage(expected, path);
    if (expected != QeDbFile::Fault::None) {
        QVERIFY2(message.contains(QLatin1String("cannot be written")) && message.contains(path), qPrintable(message));
    }

    ScriptedBoxes boxes;
    ThisApp::PushModalDriver([&](QDialog *d) {
        auto *party = qobject_cast<frmAddEdit_Party *>(d);
        QVERIFY(party);
        QVERIFY(QTest::qWaitForWindowActive(party));
        party->txtAccName->setFocus();
        QTest::keyClicks(party->txtAccName, name);
        basQeGlobal::SelectComboByItemData(party->cboState, 27);
        QTest::mouseClick(party->cmdSave, Qt::LeftButton);
        QVERIFY(party->isVisible());   // the window stays for another try
        party->reject();
    });
    QCOMPARE(ThisApp::OpenCustomerForm(-1, 1), -1);
    QCOMPARE(boxes.prompts(), QStringList{message});
    QCOMPARE(count(QStringLiteral("Accounts")), accounts);

    if (expected != QeDbFile::Fault::None) {
        boxes.clear();
        frmAddEdit_Voucher payment;
        payment.Connect_AddEditAdvVoucher(2, -1, 1, -1, -1);
        basDBCombo::SelectBoundItem(payment.cbo1, Party);
        basDBCombo::SelectBoundItem(payment.cbo2, Cash);
        payment.txtAmt1->setText(QStringLiteral("1500"));
        payment.txtAmt1_LostFocus();
        payment.show();
        QVERIFY(QTest::qWaitForWindowActive(&payment));
        QTest::mouseClick(payment.cmdSave, Qt::LeftButton);
        QCOMPARE(boxes.prompts(), QStringList{message});
        QVERIFY(payment.isVisible());
        QCOMPARE(count(QStringLiteral("Trans")), trans);
        QCOMPARE(count(QStringLiteral("TransDetails")), 0);

        boxes.clear();
        frmSetup units;
        frmSetup::Kind kind;
        QVERIFY(frmSetup::SetupKind(26, kind));
        units.Connect(kind.table, kind.keyColumn, kind.sql, kind.caption, kind.deleteAfter, kind.editAfter);
        units.show();
        QVERIFY(QTest::qWaitForWindowActive(&units));
        const int rows = units.fl->Rows();
        QTest::mouseClick(units.cmdAdd, Qt::LeftButton);
        QVERIFY(units.fl->EditCellText(rows, 2, QStringLiteral("Gross Bag")));
        QTest::mouseClick(units.cmdSave, Qt::LeftButton);
        QCOMPARE(boxes.prompts(), QStringList{message});
        QCOMPARE(count(QStringLiteral("ProdUnits")), units0);
    }
    bound.reset();

    // The file now at the path holds nothing new either.
    if (QFileInfo::exists(path)) {
        cSQL = std::make_shared<clsQeSQLServer>();
        cSQL->BuildConnectString(path, QeConfig::DatabaseKey());
        QCOMPARE(cSQL->ConnectDatabase(), QStringLiteral("success"));
        QCOMPARE(count(QStringLiteral("Accounts")), accounts);
        QCOMPARE(count(QStringLiteral("Trans")), trans);
        QCOMPARE(count(QStringLiteral("ProdUnits")), units0);
    }
    cSQL.reset();
}

// A party's or a payment's Save on a file cut short after the window opened: the message says
// that the file is damaged and names it (the party's save as it names a file that cannot be
// written; the payment's number read, which its save does not trap, through the safety net);
// the window stays for another try and takes clicks.
void TestDbFaults::saveOnFileCutShort_data()
{
    QTest::addColumn<bool>("party");
    QTest::newRow("party") << true;
    QTest::newRow("payment") << false;
}

void TestDbFaults::saveOnFileCutShort()
{
    QFETCH(bool, party);
    const QString message = QeDbFile::SaveMessage(QeDbFile::Fault::NotADatabase, m_db->path());
    QVERIFY2(message.contains(QLatin1String("damaged")) && message.contains(m_db->path()), qPrintable(message));
    ScriptedBoxes boxes;
    if (party) {
        ThisApp::PushModalDriver([&](QDialog *d) {
            auto *f = qobject_cast<frmAddEdit_Party *>(d);
            QVERIFY(f);
            QVERIFY(QTest::qWaitForWindowActive(f));
            f->txtAccName->setFocus();
            QTest::keyClicks(f->txtAccName, QStringLiteral("Sharma Stores"));
            basQeGlobal::SelectComboByItemData(f->cboState, 27);
            QVERIFY(cutShort(m_db->path()));
            QTest::mouseClick(f->cmdSave, Qt::LeftButton);
            QCOMPARE(boxes.prompts(), QStringList{message});
            QVERIFY(f->isVisible());
            takesClicks(f);
            f->reject();
        });
        QCOMPARE(ThisApp::OpenCustomerForm(-1, 1), -1);
        QCOMPARE(boxes.calls.size(), 1);
        return;
    }
    frmAddEdit_Voucher payment;
    payment.Connect_AddEditAdvVoucher(2, -1, 1, -1, -1);
    basDBCombo::SelectBoundItem(payment.cbo1, Party);
    basDBCombo::SelectBoundItem(payment.cbo2, Cash);
    payment.txtAmt1->setText(QStringLiteral("1500"));
    payment.txtAmt1_LostFocus();
    payment.show();
    QVERIFY(QTest::qWaitForWindowActive(&payment));
    QVERIFY(cutShort(m_db->path()));
    QTest::mouseClick(payment.cmdSave, Qt::LeftButton);
    settle();
    QCOMPARE(boxes.prompts(), QStringList{QeDbFile::DamagedMessage(m_db->path())});
    QVERIFY(payment.isVisible());
    takesClicks(&payment);
}

// An error no one traps (memory running out) in a ledger's Show and in a payment's Save: it is
// shown once, and the window takes clicks again; the next click does the work.
void TestDbFaults::errorThroughBusyWork_data()
{
    QTest::addColumn<bool>("ledger");
    QTest::newRow("quick ledger") << true;
    QTest::newRow("payment save") << false;
}

void TestDbFaults::errorThroughBusyWork()
{
    QFETCH(bool, ledger);
    const QString outOfMemory = QStringLiteral("Run-time error '7':\r\n\r\nOut of memory");
    ScriptedBoxes boxes;
    QVERIFY(cSQL->Execute_TransactionQueries({QStringLiteral(
        "INSERT INTO Accounts (AccountID, AccountGroupID, AccountName, BaseGroupID, CreatedByID, StateID, OpeningBalance) "
        "VALUES (%1, 27, 'Sharma Stores', 27, 1, 27, 2500)").arg(Party + 1)}));
    if (ledger) {
        frmRpt_QuickLedger w;
        w.Connect_QuickLedger(Party + 1, 0);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const QStringList shown = gridColumn(w.fl, 0);
        QVERIFY(shown.size() > 1);
        {
            FailNextQuery fail(QStringLiteral("qry_QLedger"));
            QTest::mouseClick(w.cmdRefresh, Qt::LeftButton);
            settle();
            QVERIFY(fail.failed());
        }
        QCOMPARE(boxes.prompts(), QStringList{outOfMemory});
        takesClicks(&w);
        // The ledger's grid, emptied for the rows that never came, draws again.
        QCOMPARE(w.fl->Redraw(), int(QeFlexGrid::flexRDBuffered));
        QVERIFY(w.fl->updatesEnabled());
        QTest::mouseClick(w.cmdRefresh, Qt::LeftButton);
        settle();
        QCOMPARE(gridColumn(w.fl, 0), shown);
        QCOMPARE(boxes.calls.size(), 1);
        return;
    }
    const int trans = count(QStringLiteral("Trans"));
    frmAddEdit_Voucher payment;
    payment.Connect_AddEditAdvVoucher(2, -1, 1, -1, -1);
    basDBCombo::SelectBoundItem(payment.cbo1, Party);
    basDBCombo::SelectBoundItem(payment.cbo2, Cash);
    payment.txtAmt1->setText(QStringLiteral("1500"));
    payment.txtAmt1_LostFocus();
    payment.show();
    QVERIFY(QTest::qWaitForWindowActive(&payment));
    {
        FailNextQuery fail(QStringLiteral("Max(TransDetailID)"));
        QTest::mouseClick(payment.cmdSave, Qt::LeftButton);
        settle();
        QVERIFY(fail.failed());
    }
    QCOMPARE(boxes.prompts(), QStringList{outOfMemory});
    QCOMPARE(count(QStringLiteral("Trans")), trans);
    takesClicks(&payment);
    boxes.queueButton(vb::vbNo);   // no print
    QTest::mouseClick(payment.cmdSave, Qt::LeftButton);
    settle();
    QCOMPARE(count(QStringLiteral("Trans")), trans + 1);
}

// The toolbar's Ledger, whose window fails as it opens (memory running out): the error is shown
// once and the button works again.
void TestDbFaults::toolbarButtonAfterError()
{
    ScriptedBoxes boxes;
    QeMainMDI w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *bar = w.findChild<QToolBar *>(QStringLiteral("TBar"));
    auto *ledger = w.findChild<QAction *>(QStringLiteral("lgr"));
    QVERIFY(bar && ledger && bar->widgetForAction(ledger));
    {
        FailNextQuery fail(QStringLiteral("Select AccountName"));
        QTest::mouseClick(bar->widgetForAction(ledger), Qt::LeftButton);
        settle();
        QVERIFY(fail.failed());
    }
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Run-time error '7':\r\n\r\nOut of memory")});
    QVERIFY(ledger->isEnabled());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

ORNIVEX_TEST_MAIN(TestDbFaults)
#include "tst_dbfaults.moc"
