// The main window: menus and shortcuts, toolbar, backup, welcome and About windows.
#include "core/QeCDlg.h"
#include "core/QeGlobals.h"
#include "core/clsQeSQLServer.h"
#include "core/basQeGlobal.h"
#include "platform/Settings.h"
#include "platform/VB.h"
#include "shell/QeMainMDI.h"
#include "shell/ThisApp.h"
#include "shell/frmOneShow.h"
#include "shell/frmSplash.h"

#include "TestSupport.h"

#include <QCheckBox>
#include <QPushButton>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QtTest>

#include <sys/stat.h>

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void menus_data();
    void menus();
    void hiddenEntries();
    void messages();
    void registersMenu();
    void backupName();
    void backup();
    void welcomeWindow();
    void aboutWindow();
    void arrange();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void TestMainWindow::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    basQeGlobal::SetEndHook([] {});
}

void TestMainWindow::cleanup()
{
    ThisApp::ClearModalDrivers();
    QeCDlg::SetFileDialogDriver({});
    IsDevMode = false;
}

void TestMainWindow::menus_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("shortcut");
    const char *rows[][3] = {
        {"Setup", "GST Groups", ""}, {"Setup", "Users", "Ctrl+U"}, {"Setup", "Company", "Ctrl+Y"}, {"Setup", "Exit", "Ctrl+X"},
        {"Accounts", "Customers", "Ctrl+C"}, {"Accounts", "Suppliers", "Ctrl+S"}, {"Accounts", "Transporters", "Ctrl+T"},
        {"Accounts", "Finance Companies", ""}, {"Accounts", "Account Groups", ""},
        {"Products", "Products (Goods)", "Ctrl+P"}, {"Products", "Products (Services)", ""},
        {"Products", "Product Groups", "Ctrl+G"}, {"Products", "Product Categories", ""}, {"Products", "Product Units", ""},
        {"Vouchers", "Journal", "Ctrl+F7"}, {"Vouchers", "Contra", "Ctrl+F4"}, {"Vouchers", "Payment", "F5"},
        {"Vouchers", "Receipt", "F6"}, {"Vouchers", "Debit Note", "Ctrl+F9"}, {"Vouchers", "Credit Note", "Ctrl+F8"},
        {"Invoice", "Sales Invoice", "F8"}, {"Invoice", "Purchase Invoice", "F9"}, {"Invoice", "Sales Return", "Shift+F8"},
        {"Invoice", "Purchase return", "Shift+F9"}, {"Books", "Cash Book", ""}, {"Reports", "Ledger", "Ctrl+L"},
        {"Reports", "Stock", ""}, {"Reports", "Outstanding", ""}, {"GST", "Input/Output", ""}, {"GST", "GSTR-1", ""},
        {"GST", "GSTR-2", ""}, {"GST", "GSTR-3", ""}, {"GST", "GST Suvidha Provider Updates/Exports", ""},
        {"Tools", "Transfer To Tally", ""}, {"Tools", "Import From Tally", ""}, {"Tools", "&Backup", ""},
        {"Tools", "Create Support Ticket", ""}, {"Tools", "Send Feedback", ""}, {"Tools", "Ask Support", ""},
        {"Windows", "Cascade", ""}, {"Windows", "Tile H", ""}, {"Windows", "TilesV", ""}, {"Windows", "About", ""},
    };
    for (const auto &r : rows) {
        QTest::newRow((QByteArray(r[0]) + "/" + r[1]).constData()) << r[0] << r[1] << r[2];
    }
}

void TestMainWindow::menus()
{
    QFETCH(QString, menu);
    QFETCH(QString, entry);
    QFETCH(QString, shortcut);
    QeMainMDI w;
    QAction *a = w.menuAction(menu, entry);
    QVERIFY2(a, qPrintable(menu + QLatin1Char('/') + entry));
    QVERIFY(a->isVisible());
    QCOMPARE(a->shortcut().toString(QKeySequence::PortableText), shortcut);
    QCOMPARE(w.windowTitle(), QStringLiteral("Ornivex"));
}

void TestMainWindow::hiddenEntries()
{
    QeMainMDI w;
    QAction *hidden = w.menuAction(QStringLiteral("Accounts"), QStringLiteral("Accounts"));
    QVERIFY(hidden);
    QVERIFY(!hidden->isVisible());
    QVERIFY(hidden->shortcut().isEmpty());
    QVERIFY(!w.menuAction(QStringLiteral("Books"), QStringLiteral("Sales Register"))->isVisible());
    QStringList keys;
    for (QAction *a : w.TBar->actions()) {
        if (!a->isSeparator()) { keys << a->objectName(); }
    }
    QCOMPARE(keys, (QStringList{"acc", "cust", "supp", "prod", "sales", "pur", "lgr", "stk", "reg", "arrange", "exit"}));
    QVERIFY(w.sBarPanel1->text().startsWith(QLatin1String("Ornivex : ")));
    QVERIFY(w.sBarPanel1->text().endsWith(QLatin1String(" Version 1.0")));
}

void TestMainWindow::messages()
{
    ScriptedBoxes boxes;
    QeMainMDI w;
    for (const char *f : {"GSTR-1", "GSTR-2", "GSTR-3"}) {
        w.menuAction(QStringLiteral("GST"), QString::fromLatin1(f))->trigger();
    }
    QCOMPARE(boxes.prompts(), QStringList(3, QStringLiteral("Will Be Available In Next Updates, As Per Govt Notification When Approved")));
    boxes.clear();
    // Entries without an action do nothing.
    w.menuAction(QStringLiteral("Books"), QStringLiteral("Cash Book"))->trigger();
    w.menuAction(QStringLiteral("GST"), QStringLiteral("Input/Output"))->trigger();
    w.menuAction(QStringLiteral("Tools"), QStringLiteral("Create Support Ticket"))->trigger();
    QVERIFY(boxes.calls.isEmpty());
    w.TBar_ButtonClick(QStringLiteral("reg"));
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Click The Arrow Beside")});
}

void TestMainWindow::registersMenu()
{
    QeMainMDI w;
    QAction *reg = nullptr;
    for (QAction *a : w.TBar->actions()) {
        if (a->objectName() == QLatin1String("reg")) { reg = a; }
    }
    QVERIFY(reg && reg->menu());
    QStringList entries;
    for (QAction *a : reg->menu()->actions()) { entries << a->objectName(); }
    QCOMPARE(entries, (QStringList{"reg_sales", "reg_pur", "reg_salesrtn", "reg_purrtn"}));
}

void TestMainWindow::backupName()
{
    QCOMPARE(QeMainMDI::BackupFileName(vb::MakeDateTime(2026, 12, 11, 15, 30, 45)), QStringLiteral("qe_ornivex_11122026153045.bak"));
    QCOMPARE(QeMainMDI::BackupFileName(vb::MakeDateTime(2024, 3, 5, 4, 7, 9)), QStringLiteral("qe_ornivex_05032024040709.bak"));
}

void TestMainWindow::backup()
{
    ScriptedBoxes boxes;
    QeMainMDI w;
    QTemporaryDir target;
    // Cancelling the folder choice does nothing at all.
    QeCDlg::SetFileDialogDriver([](QFileDialog &) { return false; });
    w.BackupDatabase(true);
    QVERIFY(boxes.calls.isEmpty());
    QVERIFY(QDir(target.path()).isEmpty());

    QeCDlg::SetFileDialogDriver([&](QFileDialog &d) {
        d.setDirectory(target.path());
        d.selectFile(target.path());
        return true;
    });
    cSQL->ExecuteQuery(QStringLiteral("Update Companies Set CompanyName = 'Backed Up' Where CompanyID = 1"));
    // The copy is its owner's alone, whatever the umask and the database file's own permissions.
    QVERIFY(QFile::setPermissions(DBFilePath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    const mode_t oldMask = ::umask(0);
    w.BackupDatabase(true);
    ::umask(oldMask);
    const QStringList files = QDir(target.path()).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY(files[0].startsWith(QLatin1String("qe_ornivex_")) && files[0].endsWith(QLatin1String(".bak")));
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Backp Created at : ") + target.path() + QLatin1Char('/') + files[0]});
    QFile a(DBFilePath), b(target.filePath(files[0]));
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), a.readAll());   // byte for byte, still encrypted with the same key
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(b.fileName()).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), 0600);

    // A folder that cannot take the file.
    boxes.clear();
    QeCDlg::SetFileDialogDriver([&](QFileDialog &d) {
        d.setDirectory(target.path());
        d.selectFile(target.filePath(QStringLiteral("missing")));
        return true;
    });
    w.BackupDatabase(true);
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Err While Creating Backup. Please Make Sure That [d:\\qe_backups\\] Folder Exists.")});
}

void TestMainWindow::welcomeWindow()
{
    vb::DeleteSetting(vb::AppName(), QStringLiteral("QESplash"));
    QVERIFY(frmOneShow::ShouldShow());
    int shown = 0;
    auto showOnce = [&](bool tick) {
        ThisApp::PushModalDriver([&shown, tick](QDialog *d) {
            auto *w = qobject_cast<frmOneShow *>(d);
            QVERIFY(w);
            ++shown;
            w->Check1->setChecked(tick);
            w->close();
        });
    };
    showOnce(false);
    {
        QeMainMDI w;
        w.show();
        QTRY_COMPARE(shown, 1);
        // Later activations do nothing.
        w.activateWindow();
        QTest::qWait(50);
        QCOMPARE(shown, 1);
    }
    QCOMPARE(vb::GetSetting(vb::AppName(), QStringLiteral("QESplash"), QStringLiteral("Show")), QStringLiteral("0"));
    showOnce(true);
    {
        QeMainMDI w;
        w.show();
        QTRY_COMPARE(shown, 2);
    }
    QCOMPARE(vb::GetSetting(vb::AppName(), QStringLiteral("QESplash"), QStringLiteral("Show")), QStringLiteral("1"));
    QVERIFY(!frmOneShow::ShouldShow());
    ThisApp::ClearModalDrivers();
    // Never in developer mode.
    vb::SaveSetting(vb::AppName(), QStringLiteral("QESplash"), QStringLiteral("Show"), QStringLiteral("0"));
    IsDevMode = true;
    showOnce(false);
    {
        QeMainMDI w;
        w.show();
        QTest::qWait(100);
    }
    QCOMPARE(shown, 2);
}

void TestMainWindow::aboutWindow()
{
    QCOMPARE(frmSplash::VersionText(2, 3, 45), QStringLiteral("Version 2.3.45"));
    frmSplash about;
    QCOMPARE(about.lblVersion->text(), QStringLiteral("Version 1.0.0"));
    QCOMPARE(about.lblProductName->text(), QStringLiteral("Ornivex"));
    about.show();
    QTest::keyClick(&about, Qt::Key_Escape);
    QVERIFY(about.isVisible());      // no cancel button
    QTest::mouseClick(about.cmdClose, Qt::LeftButton);
    QVERIFY(!about.isVisible());
}

void TestMainWindow::arrange()
{
    QeMainMDI w;
    w.resize(800, 600);
    w.show();
    auto *a = new QWidget;
    auto *b = new QWidget;
    ThisApp::ShowMdiChild(a);
    ThisApp::ShowMdiChild(b);
    QCOMPARE(w.mdiArea()->subWindowList().size(), 2);
    w.TBar_ButtonClick(QStringLiteral("arrange"));
    const auto subs = w.mdiArea()->subWindowList();
    QCOMPARE(subs[0]->width(), subs[1]->width());
    QVERIFY(subs[0]->y() != subs[1]->y());    // one above the other
    w.ArrangeWindows(2);
    QVERIFY(subs[0]->x() != subs[1]->x());    // side by side
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
