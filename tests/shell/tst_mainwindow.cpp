// The main window: menus and shortcuts, toolbar, backup, welcome and About windows.
#include "core/QeCDlg.h"
#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "platform/QeControls.h"
#include "platform/Settings.h"
#include "platform/VB.h"
#include "shell/QeAppIcon.h"
#include "shell/QeMainMDI.h"
#include "shell/QeWindowArrange.h"
#include "shell/frmChild_Master.h"
#include "shell/frmOneShow.h"
#include "shell/frmSplash.h"

#include "Deferred.h"
#include "TestSupport.h"
#include "TextBoxActs.h"
#include "platform/QeDateTyping.h"
#include "platform/QeFigure.h"
#include "platform/grid/QeFlexGrid.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtTest>

#include <sys/stat.h>

// Qt Test runs initTestCase first, then each private slot in the order declared, calling cleanup
// after every test function; the message box test comes right after initTestCase so that its box
// is the first one shown in the run.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // First: a box shown for real, before anything else has shown one under the test runner.
    void messageBoxFitsTitle_data();
    void messageBoxFitsTitle();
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
    void arrangeRules_data();
    void arrangeRules();
    void arrangeListWindows_data();
    void arrangeListWindows();
    void windowIcons();
    void halfDateWaitsInItsList();
    void mainWindowKeysOverHalfTyping_data();
    void mainWindowKeysOverHalfTyping();
    void halfDateKeepsItsOwnKeys();

private:
    // Created in initTestCase and kept for the whole run, so the tests below work against the same
    // test database that cSQL and DBFilePath reach.
    std::unique_ptr<TestDatabase> m_db;
};

void TestMainWindow::initTestCase()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // Replaces the program's end action with an empty one, so reaching an exit entry or key cannot
    // end the test runner; halfDateKeepsItsOwnKeys swaps in its own hook and puts this empty one
    // back.
    basQeGlobal::SetEndHook([] {});
}

void TestMainWindow::cleanup()
{
    // Undoes what single tests set up: welcomeWindow and windowIcons push modal drivers, backup
    // installs a file dialog driver and welcomeWindow turns developer mode on. Without this, a
    // leftover driver would answer the next test's dialogs.
    ThisApp::ClearModalDrivers();
    QeCDlg::SetFileDialogDriver({});
    IsDevMode = false;
}

void TestMainWindow::menus_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("shortcut");
    // Each row is menu, entry and the expected shortcut in portable text; an empty shortcut means
    // the entry has none.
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
        // Row names join menu and entry, e.g. "Setup/Users", so a failing row names the entry it
        // is about.
        QTest::newRow((QByteArray(r[0]) + "/" + r[1]).constData()) << r[0] << r[1] << r[2];
    }
}

void TestMainWindow::menus()
{
    QFETCH(QString, menu);
    QFETCH(QString, entry);
    QFETCH(QString, shortcut);
    QeMainMDI w;
    // A null action means no such entry; the message then names the menu and entry that were
    // looked for.
    QAction *a = w.menuAction(menu, entry);
    QVERIFY2(a, qPrintable(menu + QLatin1Char('/') + entry));
    QVERIFY(a->isVisible());
    // PortableText gives the same spelling, e.g. "Ctrl+F7", on every platform, and an empty string
    // when there is no shortcut.
    QCOMPARE(a->shortcut().toString(QKeySequence::PortableText), shortcut);
    QCOMPARE(w.windowTitle(), QStringLiteral("Ornivex"));
}

void TestMainWindow::hiddenEntries()
{
    QeMainMDI w;
    // An entry with the same text as its own menu exists but stays hidden and has no shortcut.
    QAction *hidden = w.menuAction(QStringLiteral("Accounts"), QStringLiteral("Accounts"));
    QVERIFY(hidden);
    QVERIFY(!hidden->isVisible());
    QVERIFY(hidden->shortcut().isEmpty());
    QVERIFY(!w.menuAction(QStringLiteral("Books"), QStringLiteral("Sales Register"))->isVisible());
    QStringList keys;
    // Separators have no object name and are skipped, so the list holds the button keys in toolbar
    // order.
    for (QAction *a : w.TBar->actions()) {
        if (!a->isSeparator()) { keys << a->objectName(); }
    }
    QCOMPARE(keys, (QStringList{"acc", "cust", "supp", "prod", "sales", "pur", "lgr", "stk", "reg", "arrange", "exit"}));
    QVERIFY(w.sBarPanel1->text().startsWith(QLatin1String("Ornivex : ")));
    QVERIFY(w.sBarPanel1->text().endsWith(QLatin1String(" Version 1.0")));
}

void TestMainWindow::messages()
{
    // boxes collects the prompt of each message box raised while it lives, for the checks below.
    ScriptedBoxes boxes;
    QeMainMDI w;
    for (const char *f : {"GSTR-1", "GSTR-2", "GSTR-3"}) {
        w.menuAction(QStringLiteral("GST"), QString::fromLatin1(f))->trigger();
    }
    // One identical prompt per GSTR entry, in the order they were triggered.
    QCOMPARE(boxes.prompts(), QStringList(3, QStringLiteral("Will Be Available In Next Updates, As Per Govt Notification When Approved")));
    boxes.clear();
    // Entries without an action do nothing.
    w.menuAction(QStringLiteral("Books"), QStringLiteral("Cash Book"))->trigger();
    w.menuAction(QStringLiteral("GST"), QStringLiteral("Input/Output"))->trigger();
    w.menuAction(QStringLiteral("Tools"), QStringLiteral("Create Support Ticket"))->trigger();
    QVERIFY(boxes.calls.isEmpty());
    // Calling the toolbar handler with the registers key directly; that button's own click only
    // tells the user to use its drop-down arrow.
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
    // The registers button must carry a drop-down menu; its entries are checked by object name, in
    // order.
    QVERIFY(reg && reg->menu());
    QStringList entries;
    for (QAction *a : reg->menu()->actions()) { entries << a->objectName(); }
    QCOMPARE(entries, (QStringList{"reg_sales", "reg_pur", "reg_salesrtn", "reg_purrtn"}));
}

void TestMainWindow::backupName()
{
    // The name is the fixed prefix, then two-digit day, two-digit month, four-digit year and
    // zero-padded hour, minute and second, then ".bak".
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

    // This driver opens the dialog in the temporary folder, selects that folder itself and
    // accepts.
    QeCDlg::SetFileDialogDriver([&](QFileDialog &d) {
        d.setDirectory(target.path());
        d.selectFile(target.path());
        return true;
    });
    // A write to the database just before the copy; the byte comparison below must still hold
    // afterwards.
    cSQL->ExecuteQuery(QStringLiteral("Update Companies Set CompanyName = 'Backed Up' Where CompanyID = 1"));
    // The copy is its owner's alone, whatever the umask and the database file's own permissions.
    QVERIFY(QFile::setPermissions(DBFilePath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    const mode_t oldMask = ::umask(0);
    w.BackupDatabase(true);
    ::umask(oldMask);
    const QStringList files = QDir(target.path()).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    QVERIFY(files[0].startsWith(QLatin1String("qe_ornivex_")) && files[0].endsWith(QLatin1String(".bak")));
    // The prompt names the full path: chosen folder, a slash, then the generated file name.
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Backp Created at : ") + target.path() + QLatin1Char('/') + files[0]});
    QFile a(DBFilePath), b(target.filePath(files[0]));
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), a.readAll());   // byte for byte, still encrypted with the same key
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(b.fileName()).constData(), &st), 0);
    // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits from
    // st_mode.
    QCOMPARE(int(st.st_mode & 07777), 0600);

    // A folder that cannot take the file.
    boxes.clear();
    // Selects a path inside the folder that does not exist, so the copy has nowhere to go.
    QeCDlg::SetFileDialogDriver([&](QFileDialog &d) {
        d.setDirectory(target.path());
        d.selectFile(target.filePath(QStringLiteral("missing")));
        return true;
    });
    w.BackupDatabase(true);
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Err While Creating Backup. Please Make Sure That [d:\\qe_backups\\] Folder Exists.")});

    // A folder that is there but refuses the copy (reached through a link in a folder anyone
    // may write in): the copy's own reason is said, naming the file, and nothing is written.
    boxes.clear();
    // team is made writable by anyone (0777) and holds a link named backups that points at own;
    // the backup is aimed at the link.
    const QString team = target.filePath(QStringLiteral("team"));
    const QString own = target.filePath(QStringLiteral("own"));
    QVERIFY(QDir().mkpath(team) && QDir().mkpath(own));
    QVERIFY(::chmod(QFile::encodeName(team).constData(), 0777) == 0);
    QVERIFY(QFile::link(own, team + QStringLiteral("/backups")));
    QeCDlg::SetFileDialogDriver([&](QFileDialog &d) {
        d.setDirectory(team);
        d.selectFile(team + QStringLiteral("/backups"));
        return true;
    });
    w.BackupDatabase(true);
    // Exactly one box is shown for the refused copy.
    QCOMPARE(boxes.calls.size(), 1);
    const QString said = boxes.prompts().value(0);
    QVERIFY2(said.startsWith(QStringLiteral("Err While Creating Backup.")), qPrintable(said));
    QVERIFY2(said.contains(team + QStringLiteral("/backups")), qPrintable(said));
    // Nothing reached own through the link.
    QVERIFY(QDir(own).isEmpty());
}

void TestMainWindow::welcomeWindow()
{
    // Removing the setting makes ShouldShow start out true.
    vb::DeleteSetting(vb::AppName(), QStringLiteral("QESplash"));
    QVERIFY(frmOneShow::ShouldShow());
    int shown = 0;
    QRect welcomePlace;
    // Each call queues one modal driver that, in place of the user, records where the welcome
    // window sits, counts the showing, sets its tick box to tick and closes it.
    auto showOnce = [&](bool tick) {
        ThisApp::PushModalDriver([&shown, &welcomePlace, tick](QDialog *d) {
            auto *w = qobject_cast<frmOneShow *>(d);
            QVERIFY(w);
            welcomePlace = w->frameGeometry();
            ++shown;
            w->Check1->setChecked(tick);
            w->close();
        });
    };
    showOnce(false);
    {
        QeMainMDI w;
        w.show();
        // The welcome window comes after show returns, so the count is polled until it appears.
        QTRY_COMPARE(shown, 1);
        // Centred on the main window; without a frame yet, under room for a title bar.
        const QRect room = w.screen()->availableGeometry();
        // How far the window sits below a vertically centred place in the screen's free area: with
        // a free area from 0 to 1000 and a window 400 high the centred top is 300, so a top of 320
        // gives 20.
        const int title = welcomePlace.top() - (room.top() + (room.height() - welcomePlace.height()) / 2);
        // Allows one pixel for rounding when the widths are odd.
        QVERIFY(qAbs(welcomePlace.center().x() - room.center().x()) <= 1);
        QVERIFY2(title >= 0 && title <= 40, qPrintable(QString::number(title)));
        // Later activations do nothing.
        w.activateWindow();
        // Lets any queued work from the activation run before the count is checked again.
        QVERIFY(deliverDeferred());
        QCOMPARE(shown, 1);
    }
    // With the box left unticked the stored value is "0", and the window shows again on the next
    // main window.
    QCOMPARE(vb::GetSetting(vb::AppName(), QStringLiteral("QESplash"), QStringLiteral("Show")), QStringLiteral("0"));
    showOnce(true);
    {
        QeMainMDI w;
        w.show();
        QTRY_COMPARE(shown, 2);
    }
    // With the box ticked the stored value becomes "1" and ShouldShow turns false.
    QCOMPARE(vb::GetSetting(vb::AppName(), QStringLiteral("QESplash"), QStringLiteral("Show")), QStringLiteral("1"));
    QVERIFY(!frmOneShow::ShouldShow());
    ThisApp::ClearModalDrivers();
    // Never in developer mode.
    vb::SaveSetting(vb::AppName(), QStringLiteral("QESplash"), QStringLiteral("Show"), QStringLiteral("0"));
    // The stored "0" would show the window, but developer mode is on; the driver pushed next would
    // raise the count to 3 if it did.
    IsDevMode = true;
    showOnce(false);
    {
        QeMainMDI w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Queued work gets its chance to run before the final count is read.
        QVERIFY(deliverDeferred());
    }
    QCOMPARE(shown, 2);
}

void TestMainWindow::aboutWindow()
{
    // VersionText joins the three numbers with dots after "Version ".
    QCOMPARE(frmSplash::VersionText(2, 3, 45), QStringLiteral("Version 2.3.45"));
    frmSplash about;
    QCOMPARE(about.lblVersion->text(), QStringLiteral("Version 1.0.0"));
    QCOMPARE(about.lblProductName->text(), QStringLiteral("Ornivex"));
    about.show();
    QTest::keyClick(&about, Qt::Key_Escape);
    // Escape leaves the window open since there is no cancel button; only cmdClose closes it.
    QVERIFY(about.isVisible());      // no cancel button
    QTest::mouseClick(about.cmdClose, Qt::LeftButton);
    QVERIFY(!about.isVisible());
}

void TestMainWindow::arrange()
{
    QeMainMDI w;
    // A fixed size gives the arrangement a known area to share.
    w.resize(800, 600);
    w.show();
    auto *a = new QWidget;
    auto *b = new QWidget;
    // Both widgets are placed in the main window's area, as the count of two sub-windows shows.
    ThisApp::ShowMdiChild(a);
    ThisApp::ShowMdiChild(b);
    QCOMPARE(w.mdiArea()->subWindowList().size(), 2);
    // The arrange button tiles the two windows one above the other at equal widths, and
    // ArrangeWindows(2) then puts them side by side.
    w.TBar_ButtonClick(QStringLiteral("arrange"));
    const auto subs = w.mdiArea()->subWindowList();
    QCOMPARE(subs[0]->width(), subs[1]->width());
    QVERIFY(subs[0]->y() != subs[1]->y());    // one above the other
    w.ArrangeWindows(2);
    QVERIFY(subs[0]->x() != subs[1]->x());    // side by side
}

namespace {

bool isOurIcon(const QIcon &icon)
{
    // QIcon has no content equality, so both icons are drawn at 32 pixels and their images
    // compared; a null icon fails before drawing.
    return !icon.isNull() && icon.pixmap(32).toImage() == QeAppIcon::Icon().pixmap(32).toImage();
}

// Room for a title shown whole in a bold title font beside the window's icon, three frame buttons
// and the padding around them.
int titleRoom(const QString &title)
{
    // The width of a bold title plus six line heights for the icon, three frame buttons and
    // padding: a title 200 pixels wide in a 16-pixel font needs 296.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    return fm.horizontalAdvance(title) + 6 * fm.height();
}

} // namespace

void TestMainWindow::messageBoxFitsTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("prompt");
    // An empty title means the box falls back to the program's own title, checked after it closes.
    QTest::newRow("program title over a short text") << QString() << QStringLiteral("Select Account");
    QTest::newRow("long title") << QStringLiteral("Outstanding Balances Of All Customers") << QStringLiteral("Done");
    // Sixty characters make the text, not the title, the widest part of the box.
    QTest::newRow("text wider than title") << QString() << QString(60, QLatin1Char('x'));
}

void TestMainWindow::messageBoxFitsTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, prompt);
    // The real box: no answerer, and not left unanswered as under the runner.
    const QByteArray runner = qgetenv("ORNIVEX_TEST");
    // Without the variable MsgBox shows a real box; it is restored right after the box closes,
    // before any check can return early and leave it unset.
    qunsetenv("ORNIVEX_TEST");
    int width = 0, textWidth = 0;
    QString shownTitle;
    QIcon icon;
    // A zero timer fires inside the box's own modal event loop, reads the box's width, title, icon
    // and text width with the box's font, then presses Return to answer it.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        width = box->width();
        shownTitle = box->windowTitle();
        icon = box->windowIcon();
        textWidth = box->fontMetrics().horizontalAdvance(prompt);
        QTest::keyClick(box, Qt::Key_Return);
    });
    // Blocks until the timer's Return closes the box.
    const int answer = vb::MsgBox(prompt, vb::vbOKOnly, title);
    qputenv("ORNIVEX_TEST", runner);
    QCOMPARE(answer, int(vb::vbOK));
    QCOMPARE(shownTitle, title.isEmpty() ? QStringLiteral("Ornivex") : title);
    QVERIFY2(width >= titleRoom(shownTitle), qPrintable(QStringLiteral("%1 < %2").arg(width).arg(titleRoom(shownTitle))));
    QVERIFY(width >= textWidth);
    QVERIFY(isOurIcon(icon));
}

void TestMainWindow::arrangeRules_data()
{
    using W = QeWindowArrange::Window;
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<W>>("windows");
    QTest::addColumn<QList<QRect>>("expected");
    // The widget size limit stands for no maximum.
    const QSize big(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const W small{QSize(300, 200), QSize(50, 50), big};
    const W wide{QSize(700, 100), QSize(50, 50), big};
    const W large{QSize(600, 500), QSize(100, 100), big};
    const W needy{QSize(300, 200), QSize(250, 300), big};
    const W fixed{QSize(150, 120), QSize(150, 120), QSize(150, 120)};
    // Area 800 x 600, title step 25.
    QTest::newRow("cascade keeps sizes, steps down and right")
        << 0 << QList<W>{small, small, large} << QList<QRect>{{0, 0, 300, 200}, {25, 25, 300, 200}, {50, 50, 600, 500}};
    // Large windows 500 high fit until the offset 100 (100 + 500 = 600); the sixth at offset 125
    // would end at 625, so it goes back to the top while x keeps stepping.
    QTest::newRow("cascade starts again at the top")
        << 0 << QList<W>{large, large, large, large, large, large}
        << QList<QRect>{{0, 0, 600, 500}, {25, 25, 600, 500}, {50, 50, 600, 500}, {75, 75, 600, 500},
                        {100, 100, 600, 500}, {125, 0, 600, 500}};
    // Windows 700 wide overflow sideways instead: at x 125 they would end at 825, so x goes back
    // to 0 while y keeps stepping.
    QTest::newRow("cascade starts again at the left")
        << 0 << QList<W>{wide, wide, wide, wide, wide, wide}
        << QList<QRect>{{0, 0, 700, 100}, {25, 25, 700, 100}, {50, 50, 700, 100}, {75, 75, 700, 100},
                        {100, 100, 700, 100}, {0, 125, 700, 100}};
    // The 200 height is raised to the 300 minimum; the width already meets its 250 minimum.
    QTest::newRow("cascade never below the minimum")
        << 0 << QList<W>{needy} << QList<QRect>{{0, 0, 300, 300}};
    // 600 split seven ways is 85 with 5 left over, so the first five get 86 and the last two 85: 5
    // × 86 + 2 × 85 = 600.
    QTest::newRow("tile H shares the height, every pixel")
        << 1 << QList<W>{small, small, small, small, small, small, small}
        << QList<QRect>{{0, 0, 800, 86}, {0, 86, 800, 86}, {0, 172, 800, 86}, {0, 258, 800, 86},
                        {0, 344, 800, 86}, {0, 430, 800, 85}, {0, 515, 800, 85}};
    // Each window keeps its 300 minimum height, so three of them reach 900 in a 600-high area.
    QTest::newRow("tile H below the minimum runs past the area")
        << 1 << QList<W>{needy, needy, needy} << QList<QRect>{{0, 0, 800, 300}, {0, 300, 800, 300}, {0, 600, 800, 300}};
    // The fixed window keeps 150 × 120; the other two share the remaining 650 as 325 each at the
    // full height.
    QTest::newRow("tile V: a fixed window keeps its size, the others share the rest")
        << 2 << QList<W>{small, fixed, small} << QList<QRect>{{0, 0, 325, 600}, {325, 0, 150, 120}, {475, 0, 325, 600}};
    // A single window would take the whole 800 × 600 but is held to its 200 × 400 maximum.
    QTest::newRow("tile V bounded by a maximum")
        << 2 << QList<W>{W{QSize(300, 200), QSize(100, 100), QSize(200, 400)}}
        << QList<QRect>{{0, 0, 200, 400}};
    // Any mode other than 0, 1 or 2 arranges nothing and returns an empty list.
    QTest::newRow("unknown arrangement") << 3 << QList<W>{small} << QList<QRect>{};
}

void TestMainWindow::arrangeRules()
{
    QFETCH(int, mode);
    QFETCH(QList<QeWindowArrange::Window>, windows);
    QFETCH(QList<QRect>, expected);
    // Every row uses an 800 × 600 area and a 25-pixel step for each window's title bar.
    QCOMPARE(QeWindowArrange::Arrange(mode, windows, QSize(800, 600), 25), expected);
}

void TestMainWindow::arrangeListWindows_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("entry");
    // Each arrangement is tried with few lists and with many; one fixed-size window is added to
    // each run.
    for (int count : {3, 12}) {
        for (const char *entry : {"Cascade", "Tile H", "TilesV"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 windows, %2").arg(count).arg(QLatin1String(entry)))) << count << QString::fromLatin1(entry);
        }
    }
}

void TestMainWindow::arrangeListWindows()
{
    QFETCH(int, count);
    QFETCH(QString, entry);
    QeMainMDI w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Twelve menu entries that each open a list window; the first count of them are opened.
    const QList<QPair<const char *, const char *>> lists = {
        {"Accounts", "Customers"}, {"Products", "Products (Goods)"}, {"Invoice", "Sales Invoice"}, {"Accounts", "Suppliers"},
        {"Vouchers", "Journal"}, {"Vouchers", "Payment"}, {"Invoice", "Purchase Invoice"}, {"Setup", "Users"},
        {"Accounts", "Transporters"}, {"Vouchers", "Receipt"}, {"Invoice", "Sales Return"}, {"Vouchers", "Contra"}};
    for (int i = 0; i < count; ++i) {
        w.menuAction(QString::fromLatin1(lists[i].first), QString::fromLatin1(lists[i].second))->trigger();
    }
    // A window of a fixed size among them.
    auto *fixedWindow = new QWidget;
    fixedWindow->setFixedSize(220, 140);
    ThisApp::ShowMdiChild(fixedWindow);
    QMdiArea *area = w.mdiArea();
    QCOMPARE(area->subWindowList().size(), count + 1);

    w.menuAction(QStringLiteral("Windows"), entry)->trigger();
    QVERIFY(deliverDeferred());   // the area sets its scroll range after the windows have moved

    // The size a list keeps for itself under Cascade.
    const QSize design(QeControls::px(14000), QeControls::px(8000));
    // Everything the user can scroll to: the viewport plus each scroll bar's maximum; each
    // sub-window must lie inside it.
    const QRect reach(0, 0, area->viewport()->width() + area->horizontalScrollBar()->maximum(),
                      area->viewport()->height() + area->verticalScrollBar()->maximum());
    QRect previous;
    for (QMdiSubWindow *sub : area->subWindowList()) {
        QVERIFY(!sub->isMaximized() && !sub->isMinimized());
        QVERIFY2(reach.contains(sub->geometry()), qPrintable(sub->windowTitle()));
        if (sub->widget() == fixedWindow) {
            QCOMPARE(fixedWindow->size(), QSize(220, 140));
            continue;
        }
        auto *list = qobject_cast<frmChild_Master *>(sub->widget());
        QVERIFY(list);
        // A list smaller than its minimum size hint would cut off controls, so each must at least
        // reach it.
        const QSize usable = list->minimumSizeHint();
        QVERIFY2(list->width() >= usable.width() && list->height() >= usable.height(),
                 qPrintable(QStringLiteral("%1: %2x%3").arg(sub->windowTitle()).arg(list->width()).arg(list->height())));
        // Every tool bar button stays whole, with Close clear of the others.
        QVERIFY(list->rect().contains(list->cmdClose->geometry().translated(list->picTBar->pos())));
        QVERIFY(list->cmdClose->x() > list->cmdHelp->geometry().right());
        if (entry == QLatin1String("Cascade")) {
            QCOMPARE(list->size(), design);   // its own size
            if (previous.isValid()) { QVERIFY(sub->pos() != previous.topLeft()); }
        } else if (entry == QLatin1String("Tile H")) {
            // Tile H gives each window the viewport's width, or its minimum if that is wider, and
            // each starts on the row after the previous one's bottom.
            QCOMPARE(sub->width(), std::max(area->viewport()->width(), sub->minimumSizeHint().width()));
            if (previous.isValid()) { QCOMPARE(sub->y(), previous.bottom() + 1); }
        } else {
            QCOMPARE(sub->height(), std::max(area->viewport()->height(), sub->minimumSizeHint().height()));
            if (previous.isValid()) { QCOMPARE(sub->x(), previous.right() + 1); }
        }
        // Neighbours are compared in subWindowList order.
        previous = sub->geometry();
    }
}

void TestMainWindow::windowIcons()
{
    QeMainMDI w;
    w.show();
    QVERIFY(isOurIcon(w.windowIcon()));
    w.menuAction(QStringLiteral("Invoice"), QStringLiteral("Sales Invoice"))->trigger();
    QMdiSubWindow *sub = w.mdiArea()->activeSubWindow();
    QVERIFY(sub);
    QVERIFY(isOurIcon(sub->windowIcon()));
    bool dialogChecked = false;
    // The driver checks the icon of the next modal dialog, which About opens, and rejects it so
    // the trigger returns; if no dialog appears the flag stays false.
    ThisApp::PushModalDriver([&](QDialog *d) {
        dialogChecked = isOurIcon(d->windowIcon());
        d->reject();
    });
    w.menuAction(QStringLiteral("Windows"), QStringLiteral("About"))->trigger();
    QVERIFY(dialogChecked);
}

// A list whose From date is half typed keeps it while the toolbar opens another list: opening
// another window does not leave the box, so nothing is said and the other list opens. Back in
// the first list the user finishes the date.
void TestMainWindow::halfDateWaitsInItsList()
{
    ScriptedBoxes boxes;
    QeMainMDI w;
    w.resize(1000, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.menuAction(QStringLiteral("Invoice"), QStringLiteral("Sales Invoice"))->trigger();
    QMdiArea *area = w.mdiArea();
    QTRY_COMPARE(area->subWindowList().size(), 1);
    QMdiSubWindow *sales = area->subWindowList().first();
    auto *list = qobject_cast<frmChild_Master *>(sales->widget());
    QVERIFY(list);
    QDateEdit *from = list->txtDT1;
    from->setFocus();
    QTRY_VERIFY(from->hasFocus());
    const QDate held = from->date();
    // Home moves to the first part of the date and Delete empties it, leaving the date unfinished.
    desktopKey(from, Qt::Key_Home);
    desktopKey(from, Qt::Key_Delete);
    QVERIFY(QeDateTyping::IsUnfinished(from));

    QAction *purchase = nullptr;
    for (QAction *a : w.TBar->actions()) {
        // The Purchase button is found by its text and clicked as a real widget, so focus leaves
        // the date the way a user's click would.
        if (a->text() == QLatin1String("Purchase")) { purchase = a; }
    }
    QVERIFY(purchase);
    QWidget *button = w.TBar->widgetForAction(purchase);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_COMPARE(area->subWindowList().size(), 2);
    // Lets queued work from the focus change and the new window run before checking that no box
    // was raised.
    QVERIFY(deliverDeferred());
    QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.prompts().join('/')));
    QVERIFY(QeDateTyping::IsUnfinished(from));

    area->setActiveSubWindow(sales);
    QTRY_VERIFY(from->hasFocus());
    // Typing the day as two digits (5 becomes "05") finishes the date.
    desktopKeys(from, QString::number(held.day()).rightJustified(2, QLatin1Char('0')));
    QVERIFY(!QeDateTyping::IsUnfinished(from));
    QCOMPARE(from->date(), held);
    QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.prompts().join('/')));
}

// The main window's keys (its menus' shortcuts and F10) act over a list whose from-date has its
// day emptied, or over a window whose grid cell holds a figure its rule refuses ("150" in a
// Dis% cell), as a click on the toolbar does: the list or the menu bar opens, nothing is said,
// and the date or the cell stays as it was, for the user to finish on coming back.
void TestMainWindow::mainWindowKeysOverHalfTyping_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Each row's expected list kind is compared against ListKind of the window that opens.
    QTest::addColumn<int>("opens");   // the list kind that opens; 0: the menu bar takes the keys
    for (const char *what : {"date", "cell"}) {
        // F10 opens no window; the menu bar takes the keys.
        QTest::addRow("%s: F10", what) << what << int(Qt::Key_F10) << int(Qt::NoModifier) << 0;
        QTest::addRow("%s: F5", what) << what << int(Qt::Key_F5) << int(Qt::NoModifier) << 64;
        QTest::addRow("%s: Ctrl+Y", what) << what << int(Qt::Key_Y) << int(Qt::ControlModifier) << 1;
        QTest::addRow("%s: F8", what) << what << int(Qt::Key_F8) << int(Qt::NoModifier) << 41;
    }
}

void TestMainWindow::mainWindowKeysOverHalfTyping()
{
    QFETCH(QString, what);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, opens);
    // The stored "1" keeps the welcome window from opening and taking the activation.
    vb::SaveSetting(vb::AppName(), QStringLiteral("QESplash"), QStringLiteral("Show"), QStringLiteral("1"));
    ScriptedBoxes boxes;
    QeMainMDI w;
    w.resize(1000, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QMdiArea *area = w.mdiArea();
    QWidget *typing = nullptr;
    QeFlexGrid *grid = nullptr;
    if (what == QLatin1String("date")) {
        w.menuAction(QStringLiteral("Invoice"), QStringLiteral("Sales Invoice"))->trigger();
        QTRY_COMPARE(area->subWindowList().size(), 1);
        auto *list = qobject_cast<frmChild_Master *>(area->subWindowList().first()->widget());
        QVERIFY(list);
        list->txtDT1->setFocus();
        QTRY_VERIFY(list->txtDT1->hasFocus());
        desktopKey(list->txtDT1, Qt::Key_Home);
        desktopKey(list->txtDT1, Qt::Key_Delete);
        QVERIFY(QeDateTyping::IsUnfinished(list->txtDT1));
    } else {
        auto *child = new QWidget;
        grid = new QeFlexGrid(child);
        grid->setRows(2);
        grid->setCols(2);
        grid->setEditable(QeFlexGrid::flexEDKbdMouse);
        // Each edit start sets the Dis% percent figure on the editor, so the typed text is checked
        // by that rule.
        connect(grid, &QeFlexGrid::StartEdit, grid,
                [grid](int, int, bool *) { grid->setEditFigure(QeFigure::Percent(QStringLiteral("Dis%"))); });
        (new QVBoxLayout(child))->addWidget(grid);
        ThisApp::ShowMdiChild(child);
        QTRY_COMPARE(area->subWindowList().size(), 1);
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        grid->setRow(1);
        grid->setCol(1);
        // The first key starts an editor in cell 1,1; the next keys go to that editor, giving
        // "150".
        desktopKeys(grid, QStringLiteral("1"));
        QVERIFY(grid->IsEditing());
        desktopKeys(QApplication::focusWidget(), QStringLiteral("50"));
    }
    // The focused widget is the date box or the grid's editor, and the main window's key is sent
    // there.
    typing = QApplication::focusWidget();
    QVERIFY(typing);
    QMdiSubWindow *home = area->activeSubWindow();

    desktopKey(typing, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // A list-opening key must bring up a second sub-window of the expected kind; F10 must focus
    // the menu bar with an action active and open nothing.
    if (opens) {
        QTRY_COMPARE(area->subWindowList().size(), 2);
        auto *opened = qobject_cast<frmChild_Master *>(area->activeSubWindow()->widget());
        QVERIFY(opened);
        QCOMPARE(opened->ListKind(), opens);
    } else {
        QTRY_VERIFY(w.menuBar()->hasFocus());
        QVERIFY(w.menuBar()->activeAction());
        QCOMPARE(area->subWindowList().size(), 1);
    }
    // Queued work runs before checking that nothing was said.
    QVERIFY(deliverDeferred());
    QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.prompts().join('/')));

    // Back in the window, the date or the cell is as it was left.
    if (opens) {
        area->setActiveSubWindow(home);
    } else {
        // Escape leaves the menu bar; with a list open, activating the first window brings focus
        // back instead.
        desktopKey(QApplication::focusWidget(), Qt::Key_Escape);
    }
    // Focus must return to the very widget that held the half typing.
    QTRY_COMPARE(QApplication::focusWidget(), typing);
    if (grid) {
        QVERIFY(grid->IsEditing());
        // The refused text is still in the editor, still editing.
        QCOMPARE(qobject_cast<QLineEdit *>(typing)->text(), QStringLiteral("150"));
    } else {
        QVERIFY(QeDateTyping::IsUnfinished(qobject_cast<QDateEdit *>(typing)));
    }
    QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.prompts().join('/')));
}

// The date's own keys stay its own while its typed date is unfinished, whatever the main window
// gives them: Ctrl+C copies (no customers list) and Ctrl+X cuts (the program goes on), and the
// date is then finished by typing.
void TestMainWindow::halfDateKeepsItsOwnKeys()
{
    // The stored "1" keeps the welcome window away.
    vb::SaveSetting(vb::AppName(), QStringLiteral("QESplash"), QStringLiteral("Show"), QStringLiteral("1"));
    ScriptedBoxes boxes;
    bool ended = false;
    // The end hook records the end instead of ending; the scope guard puts the empty hook back
    // even if a check returns early.
    basQeGlobal::SetEndHook([&ended] { ended = true; });
    const auto endHookBack = qScopeGuard([] { basQeGlobal::SetEndHook([] {}); });
    QeMainMDI w;
    w.resize(1000, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.menuAction(QStringLiteral("Invoice"), QStringLiteral("Sales Invoice"))->trigger();
    QMdiArea *area = w.mdiArea();
    QTRY_COMPARE(area->subWindowList().size(), 1);
    auto *list = qobject_cast<frmChild_Master *>(area->subWindowList().first()->widget());
    QVERIFY(list);
    QDateEdit *from = list->txtDT1;
    from->setFocus();
    QTRY_VERIFY(from->hasFocus());
    const QDate held = from->date();
    desktopKey(from, Qt::Key_Home);
    desktopKey(from, Qt::Key_Delete);
    QVERIFY(QeDateTyping::IsUnfinished(from));
    // In the menus these are Customers (Ctrl+C) and Exit (Ctrl+X); each must stay with the date
    // box: no second window, no end, focus kept and the date still unfinished.
    for (const Qt::Key key : {Qt::Key_C, Qt::Key_X}) {
        desktopKey(from, key, Qt::ControlModifier);
        QVERIFY(deliverDeferred());
        QCOMPARE(area->subWindowList().size(), 1);
        QVERIFY(w.isVisible() && !ended);
        QVERIFY(from->hasFocus());
        QVERIFY(QeDateTyping::IsUnfinished(from));
    }
    QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.prompts().join('/')));
    desktopKeys(from, QString::number(held.day()).rightJustified(2, QLatin1Char('0')));
    QVERIFY(!QeDateTyping::IsUnfinished(from));
    QCOMPARE(from->date(), held);
}

// QTEST_MAIN creates the application and runs the slots; the moc include is needed because a
// Q_OBJECT class is declared in this file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
