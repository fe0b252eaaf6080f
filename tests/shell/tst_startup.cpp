// Start-up, the login window and the shut-down path.
#include "core/QeConfig.h"
#include "core/QeDbFile.h"
#include "core/QeGlobals.h"
#include "core/QePassword.h"
#include "core/QeServer.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "masters/frmAddEdit_USers.h"
#include "platform/QeSafeWrite.h"
#include "platform/Settings.h"
#include "platform/VB.h"
#include "records/masters/Companies_class.h"
#include "records/masters/Users_class.h"
#include "shell/QeMain.h"
#include "shell/QeMainMDI.h"
#include "shell/frmLogin.h"

#include "TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QtTest>

#include <atomic>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void developerNames_data();
    void developerNames();
    void folderCheck();
    void pipeAtTheSettingsFile();
    void killedRunsWorkFolderGoes_data();
    void killedRunsWorkFolderGoes();
    void temporaryFolderJudgedBeforeTheApplication();
    void noTemporaryFolderSaidOnce();
    void pictureNames();
    void login_data();
    void login();
    void failedLoginKeepsConnection();
    void unknownNameTakesAsLong();
    void userFormUsersLogIn_data();
    void userFormUsersLogIn();
    void databaseFileFaults_data();
    void databaseFileFaults();
    void loginHint();
    void developerLoginPrefilled();
    void enterMovesOn();
    void mainRunsToMainWindow();
    void cancelledLoginEnds();
    void missingCompanyEnds();

private:
    std::unique_ptr<TestDatabase> m_db;
    int m_ended = 0;
};

void TestStartup::initTestCase()
{
    basQeGlobal::SetEndHook([this] { ++m_ended; });
}

void TestStartup::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    const QStringList users = {
        QStringLiteral("Insert Into Users (UserID, UserName, Password, IsAdmin, IsDisabled) Values (2, 'Clerk', '%1', 0, 0)")
            .arg(HashPassword(QStringLiteral("clerk1"))),
        QStringLiteral("Insert Into Users (UserID, UserName, Password, IsAdmin, IsDisabled) Values (3, 'Gone', '%1', 0, -1)")
            .arg(HashPassword(QStringLiteral("gone1"))),
        QStringLiteral("Insert Into Users (UserID, UserName, Password, IsAdmin, IsDisabled) Values (4, 'O''Brien', '%1', 0, 0)")
            .arg(HashPassword(QStringLiteral("p'q"))),
    };
    QVERIFY(cSQL->Execute_TransactionQueries(users));
    IsDevMode = false;
    m_ended = 0;
    basQeGlobal::ResetProgramEnded();
}

void TestStartup::cleanup()
{
    ThisApp::ClearModalDrivers();
    if (QeMainMDI *w = QeMain::MainWindow()) { delete w; }
    m_db.reset();
    IsDevMode = false;
}

void TestStartup::developerNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("dev");
    QTest::newRow("plain") << "/any/where/qe_ornivex" << true;
    QTest::newRow("upper case") << "/x/QE_ORNIVEX" << true;
    QTest::newRow("blanks around") << "/x/ qe_ornivex " << true;
    QTest::newRow("with extension") << "/x/qe_ornivex.exe" << true;
    QTest::newRow("the program") << "/opt/ornivex/ornivex" << false;
    QTest::newRow("similar") << "/x/qe_ornivex2" << false;
}

void TestStartup::developerNames()
{
    QFETCH(QString, path);
    QFETCH(bool, dev);
    QCOMPARE(QeMain::IsDeveloperExecutable(path), dev);
}

void TestStartup::folderCheck()
{
    ScriptedBoxes boxes;
    IsDevMode = false;
    const QString elsewhere = m_db->folder() + QStringLiteral("/bin/ornivex");
    QVERIFY(!QeMain::PrepareEnvironment(elsewhere));
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Your Current Application Path is ") + m_db->folder()
                                          + QStringLiteral("/bin/\r\n\r\nPlease Save/Copy 'ornivex' File in [/opt/ornivex] Folder")});
    boxes.clear();

    // Developer mode runs from anywhere, makes the picture folder and sets the paths.
    IsDevMode = true;
    CurUserID = 9;
    QDir(m_db->folder()).rmdir(QStringLiteral("qe_pics"));
    QVERIFY(QeMain::PrepareEnvironment(m_db->folder() + QStringLiteral("/qe_ornivex")));
    QVERIFY(boxes.calls.isEmpty());
    QCOMPARE(AppFolder, m_db->folder() + QLatin1Char('/'));
    QCOMPARE(DBFilePath, AppFolder + QStringLiteral("qedb.db"));
    QCOMPARE(PicsFolder, AppFolder + QStringLiteral("qe_pics"));
    QVERIFY(QFileInfo(PicsFolder).isDir());
    QCOMPARE(CurUserID, 0);
    QCOMPARE(vb::ShortDateFormat(), QStringLiteral("M/d/yyyy"));
    QVERIFY(WebAPIBase.endsWith(QLatin1String("/api/")));

    // A picture folder that cannot be made is reported and start-up goes on.
    QFile blocker(AppFolder + QStringLiteral("qe_pics_block"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QDir(AppFolder).rmdir(QStringLiteral("qe_pics"));
    QVERIFY(QFile::rename(blocker.fileName(), AppFolder + QStringLiteral("qe_pics")));
    QVERIFY(QeMain::PrepareEnvironment(m_db->folder() + QStringLiteral("/qe_ornivex")));
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Err While Locating Image Path")});
}

// Another member of the group puts a pipe at the program's settings file, in a settings folder
// the group may write in. Start-up reads its settings (the web service's address, the database
// key, the administrator's first password) at once, with their defaults, and says once which
// folder others may write in. The reads run on a thread of their own only so that a read that
// waited on the pipe could be let go (by opening the pipe for writing) and the test end.
void TestStartup::pipeAtTheSettingsFile()
{
    const QString ornivex = QString::fromLatin1(QeConfig::SettingsApp);
    const QString isolated = QFileInfo(QSettings(QSettings::IniFormat, QSettings::UserScope, ornivex, ornivex).fileName())
                                 .dir()
                                 .absolutePath();
    const auto isolatedBack = qScopeGuard([&isolated] {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QFileInfo(isolated).path());
    });
    QTemporaryDir base;
    QDir dir(base.path());
    QVERIFY(dir.mkpath(QStringLiteral("config/Ornivex")));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
    const QString folder = dir.filePath(QStringLiteral("config/Ornivex"));
    const QString pipe = folder + QStringLiteral("/Ornivex.ini");
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0644) == 0);
    // A folder of a group the pipe's owner is in too (only root may give it that group; another
    // user's test gives every user the right to write there instead).
    const bool shared = ::geteuid() == 0 && ::chown(QFile::encodeName(pipe).constData(), 65534, 65534) == 0
                     && ::chown(QFile::encodeName(folder).constData(), uid_t(-1), SharedGroup) == 0;
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), shared ? 02775 : 02777) == 0);
    ScriptedBoxes boxes;

    QStringList read;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        read << QeConfig::WebApiBase() << QeConfig::DatabaseKey() << QeConfig::DefaultAdminPassword();
        done = true;
    });
    // A guard against a hang only: the reads wait on nothing.
    const bool returned = QTest::qWaitFor([&] { return done.load(); }, 180000);
    if (!returned) {
        const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0) { ::close(writer); }
    }
    QTest::qWaitFor([&] { return done.load(); }, 180000) ? reader.join() : reader.detach();
    QVERIFY2(returned, "a settings read waited on the pipe");
    QCOMPARE(read, (QStringList{QStringLiteral("http://www.ornivex.in/api/"), QStringLiteral("Brimlo_Vextarq"),
                                QStringLiteral("80716")}));

    IsDevMode = true;
    QVERIFY(QeMain::PrepareEnvironment(m_db->folder() + QStringLiteral("/qe_ornivex")));
    QCOMPARE(WebAPIBase, QStringLiteral("http://www.ornivex.in/api/"));
    QTRY_COMPARE(boxes.prompts(),
                 QStringList{QStringLiteral("Others may write in the folder %1, on the way to this program's settings; "
                                            "settings are not read from there, and changes to them are not kept.")
                                 .arg(folder)});
    QVERIFY(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
}

void TestStartup::killedRunsWorkFolderGoes_data()
{
    QTest::addColumn<QStringList>("files");  // what the killed run had written in it
    QTest::addColumn<int>("tempMode");       // of the temporary folder
    const QStringList pdf{QStringLiteral("ov_invoice.pdf")};
    QTest::newRow("killed while exporting a list") << QStringList() << 0700;
    QTest::newRow("killed while the mail window was open") << pdf << 0700;
    // Folders made in a setgid folder are setgid too.
    QTest::newRow("killed while the mail window was open, in a setgid temporary folder") << pdf << 02770;
}

// A killed run left its working folder in the temporary folder (with the PDF for the mail
// window, where that was open); the next run removes it, and its files, as it starts.
void TestStartup::killedRunsWorkFolderGoes()
{
    QFETCH(QStringList, files);
    QFETCH(int, tempMode);
    QTemporaryDir temp;
    QVERIFY(::chmod(QFile::encodeName(temp.path()).constData(), mode_t(tempMode)) == 0);
    const TempPathAt tempAt(temp.path());
    const QString left = leftByChild(temp.path(), [&files] {
        const QeSafeWrite::WorkFolder work;
        for (const QString &name : files) {
            QFile pdf(work.location() + QLatin1Char('/') + name);
            if (!pdf.open(QIODevice::WriteOnly) || pdf.write(QByteArray(32 * 1024, 'p')) != 32 * 1024 || !pdf.flush())
                ::_exit(1);
        }
        ::_exit(work.isValid() ? 0 : 1);
    });
    QVERIFY(!left.isEmpty());
    QCOMPARE(entriesIn(temp.path() + QLatin1Char('/') + left).size(), files.size() + 1);

    IsDevMode = true;
    QVERIFY(QeMain::PrepareEnvironment(m_db->folder() + QStringLiteral("/qe_ornivex")));
    QCOMPARE(entriesIn(temp.path()), QStringList());
}

// The program started with TMPDIR a folder anyone may write in (and no runtime folder named)
// leaves nothing there: the temporary folder is judged before the application is made, which
// makes the toolkit's runtime folder in it. The program runs from its build folder, so it says
// where it must be installed and ends by itself.
void TestStartup::temporaryFolderJudgedBeforeTheApplication()
{
    const QString program = QStringLiteral(ORNIVEX_BINARY_DIR "/ornivex");
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
    QTemporaryDir base;
    QDir dir(base.path());
    QVERIFY(dir.mkdir(QStringLiteral("open")) && dir.mkdir(QStringLiteral("config")));
    const QString open = dir.filePath(QStringLiteral("open"));
    QVERIFY(::chmod(QFile::encodeName(open).constData(), 0777) == 0);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("TMPDIR"), open);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("ORNIVEX_TEST"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(program, {});
    QVERIFY(run.waitForFinished(600000));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(entriesIn(open), QStringList());
}

// Where no temporary folder is usable (TMPDIR and the last folder tried one anyone may write in,
// no runtime folder), start-up judges the temporary folder once, as main() does before the
// application is made, and says so once: PrepareEnvironment finds TMPDIR where that led it and
// judges nothing again, least of all the name that leads nowhere.
void TestStartup::noTemporaryFolderSaidOnce()
{
    const NoUsableTempFolder noFolder;
    QVERIFY(noFolder.ok());
    const QString open = noFolder.open();
    ScriptedBoxes boxes;

    vb::GuardTempFolder();
    IsDevMode = true;
    QVERIFY(QeMain::PrepareEnvironment(m_db->folder() + QStringLiteral("/qe_ornivex")));
    QCoreApplication::processEvents();
    QCOMPARE(boxes.prompts(),
             QStringList{QStringLiteral("The temporary folder %1 is a folder where others may remove or replace the files "
                                        "made in it; no temporary files are made.")
                             .arg(open)});
}

void TestStartup::pictureNames()
{
    PicsFolder = QStringLiteral("/opt/ornivex/qe_pics");
    QCOMPARE(QeServer::GetPictureFileName(202, 1, 1), QStringLiteral("/opt/ornivex/qe_pics/qe_202_1_1.jpg"));
    QCOMPARE(QeServer::GetPictureFileName(202, 1, 0), QStringLiteral("/opt/ornivex/qe_pics/qe_202_1_0.jpg"));
}

void TestStartup::login_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("userId");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("status");
    QTest::newRow("admin, blanks around") << "  Admin " << " 80716 " << true << 1 << true << "Connecting Data Server";
    QTest::newRow("name in other case") << "admin" << "80716" << true << 1 << true << "Connecting Data Server";
    QTest::newRow("ordinary user") << "Clerk" << "clerk1" << true << 2 << false << "Connecting Data Server";
    QTest::newRow("apostrophe in the name") << "O'Brien" << "p'q" << true << 4 << false << "Connecting Data Server";
    QTest::newRow("wrong password") << "Admin" << "80717" << false << 0 << false << "Invalid UserID/Password";
    QTest::newRow("password in other case") << "Clerk" << "CLERK1" << false << 0 << false << "Invalid UserID/Password";
    QTest::newRow("disabled user") << "Gone" << "gone1" << false << 0 << false << "Invalid UserID/Password";
    QTest::newRow("unknown name") << "Nobody" << "80716" << false << 0 << false << "Invalid UserID/Password";
    QTest::newRow("empty password") << "Admin" << "" << false << 0 << false << "Invalid UserID/Password";
    QTest::newRow("empty name") << "" << "80716" << false << 0 << false << "Invalid UserID/Password";
    QTest::newRow("blank inside the name") << "Ad min" << "80716" << false << 0 << false << "Invalid UserID/Password";
    QTest::newRow("blank inside the password") << "Admin" << "807 16" << false << 0 << false << "Invalid UserID/Password";
    QTest::newRow("injection in the name") << "x'or'1'='1" << "x" << false << 0 << false << "Invalid UserID/Password";
    QTest::newRow("injection in both") << "'or''='" << "'or''='" << false << 0 << false << "Invalid UserID/Password";
    QTest::newRow("injection after a real name") << "Admin'--" << "x" << false << 0 << false << "Invalid UserID/Password";
}

void TestStartup::login()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, ok);
    QFETCH(int, userId);
    QFETCH(bool, admin);
    QFETCH(QString, status);
    ScriptedBoxes boxes;
    CurUserID = 0;
    CurUserIsAdmin = false;
    cCurUser.reset();
    frmLogin login;
    login.txtUserName->setText(name);
    login.txtPassword->setText(password);
    login.cmdOK->click();
    QCOMPARE(login.LoginSucceeded, ok);
    QCOMPARE(login.lbStatus->text(), status);
    if (ok) {
        QVERIFY(boxes.calls.isEmpty());
        QCOMPARE(CurUserID, userId);
        QCOMPARE(CurUserIsAdmin, admin);
        QVERIFY(cCurUser);
        QCOMPARE(CurUserName, cCurUser->UserName());
    } else {
        QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Invalid Password. Try Again!")});
        QCOMPARE(boxes.calls[0].title, QStringLiteral("Login"));
        QVERIFY(!cCurUser);
        QCOMPARE(login.txtUserName->text(), name);   // the boxes stay as typed
    }
    // Nothing the user typed changed the data.
    QCOMPARE(cSQL->GetValue_Long(QStringLiteral("Select Count(*) From Users")), 4);
}

// Every user the user form stores can log in: the login's boxes take as much as the form's
// (each typed key by key, so each box's own limit applies).
void TestStartup::userFormUsersLogIn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::newRow("twenty-five characters, the form's longest") << "Abcdefghijklmnopqrstuvwxy" << "Secret123456";
    QTest::newRow("twenty-one characters") << "Abcdefghijklmnopqrstu" << "pw";
    QTest::newRow("the longest name and password with blanks around") << "  Abcdefghijklmnopqrstuvw" << " Secret1234 ";
}

void TestStartup::userFormUsersLogIn()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    ScriptedBoxes boxes;
    CurUserIsAdmin = true;
    {
        frmAddEdit_USers form;
        form.Connect_Users(-1, 1);
        QTest::keyClicks(form.txtUser, name);
        QTest::keyClicks(form.txtPW, password);
        QTest::keyClicks(form.txtSplPW, password);
        QCOMPARE(form.txtUser->text(), name);
        form.cmdSave->click();
        QVERIFY(boxes.calls.isEmpty());
    }
    QCOMPARE(cSQL->GetText(QStringLiteral("Select UserName From Users Where UserID=5")), name.trimmed());
    CurUserIsAdmin = false;
    frmLogin login;
    QTest::keyClicks(login.txtUserName, name);
    QTest::keyClicks(login.txtPassword, password);
    login.cmdOK->click();
    QVERIFY(boxes.calls.isEmpty());
    QVERIFY(login.LoginSucceeded);
    QCOMPARE(CurUserID, 5);
    QCOMPARE(CurUserName, name.trimmed());
}

void TestStartup::failedLoginKeepsConnection()
{
    ScriptedBoxes boxes;
    frmLogin login;
    login.txtUserName->setText(QStringLiteral("Admin"));
    login.txtPassword->setText(QStringLiteral("nope"));
    login.cmdOK->click();
    QVERIFY(cSQL && cSQL->IsConnected());
    QVERIFY(!cCurUser);
    const auto *first = cSQL.get();
    login.txtPassword->setText(QStringLiteral("80716"));
    login.cmdOK->click();
    QVERIFY(login.LoginSucceeded);
    QVERIFY(cSQL.get() != first || cSQL->IsConnected());   // each OK connects afresh
    QVERIFY(cSQL->IsConnected());
}

// How long the login takes to refuse a name must not tell whether the name exists: an unknown
// name, a disabled user and a known name with a wrong password each cost one password check
// against a hash of the same cost (typed and sent with OK as a user does), and all give the
// same answer. The times themselves are ornivex-loginbench's.
void TestStartup::unknownNameTakesAsLong()
{
    ScriptedBoxes boxes;
    frmLogin login;
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    const QString stored = cSQL->GetText(QStringLiteral("Select Password From Users Where UserName = 'Clerk'"));
    const QString storedCost = stored.section(QLatin1Char('$'), 3, 3);
    QVERIFY2(storedCost.startsWith(QLatin1String("m=")), qPrintable(stored));
    for (const QString &name : {QStringLiteral("Clerk"), QStringLiteral("Nobody"), QStringLiteral("Gone")}) {
        for (int i = 0; i < 2; ++i) {
            login.txtUserName->clear();
            login.txtPassword->clear();
            QTest::keyClicks(login.txtUserName, name);
            QTest::keyClicks(login.txtPassword, QStringLiteral("wrong1"));
            const quint64 before = QePassword::HashChecksRun();
            QTest::mouseClick(login.cmdOK, Qt::LeftButton);
            QVERIFY2(QePassword::HashChecksRun() == before + 1, qPrintable(name));
            QCOMPARE(QePassword::LastCheckedCost(), storedCost);
        }
    }
    QVERIFY(!login.LoginSucceeded);
    QCOMPARE(boxes.prompts(), QStringList(6, QStringLiteral("Invalid Password. Try Again!")));
    QCOMPARE(login.lbStatus->text(), QStringLiteral("Invalid UserID/Password"));
}

// A database file the program cannot use is named at login, with its path, in place of the
// password message no password would answer. A file that opens but cannot be written is said
// as the user enters, and the login goes on for looking at the books. The modes are set for
// everyone and checked as an ordinary user meets them (a root test run takes the user nobody).
void TestStartup::databaseFileFaults_data()
{
    using F = QeDbFile::Fault;
    QTest::addColumn<QString>("file");     // what lies at the database path
    QTest::addColumn<int>("fileMode");     // -1: as made
    QTest::addColumn<int>("folderMode");   // -1: as made
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("fault");        // the message expected; None: the password message
    QTest::addColumn<bool>("ok");
    QTest::newRow("missing file") << "none" << -1 << -1 << "80716" << int(F::Missing) << false;
    QTest::newRow("a folder in its place") << "folder" << -1 << -1 << "80716" << int(F::Missing) << false;
    QTest::newRow("zero-length file") << "empty" << -1 << -1 << "80716" << int(F::NotADatabase) << false;
    QTest::newRow("first 1,000 bytes of a real one") << "cut" << -1 << -1 << "80716" << int(F::NotADatabase) << false;
    QTest::newRow("a text file") << "text" << -1 << -1 << "80716" << int(F::NotADatabase) << false;
    QTest::newRow("a plain SQLite database") << "plain" << -1 << -1 << "80716" << int(F::NotADatabase) << false;
    QTest::newRow("wrong key in the settings") << "wrong key" << -1 << -1 << "80716" << int(F::NotADatabase) << false;
    QTest::newRow("file the user may not read") << "copy" << 0000 << -1 << "80716" << int(F::Unreadable) << false;
    QTest::newRow("folder the user may not enter") << "copy" << 0644 << 0000 << "80716" << int(F::Unreadable) << false;
    QTest::newRow("read-only file") << "copy" << 0444 << -1 << "80716" << int(F::ReadOnlyFile) << true;
    QTest::newRow("read-only folder") << "copy" << 0666 << 0555 << "80716" << int(F::ReadOnlyFolder) << true;
    QTest::newRow("read-only file, wrong password") << "copy" << 0444 << -1 << "80717" << int(F::None) << false;
    QTest::newRow("good file, wrong password") << "copy" << -1 << -1 << "80717" << int(F::None) << false;
}

void TestStartup::databaseFileFaults()
{
    QFETCH(QString, file);
    QFETCH(int, fileMode);
    QFETCH(int, folderMode);
    QFETCH(QString, password);
    QFETCH(int, fault);
    QFETCH(bool, ok);
    const auto expected = QeDbFile::Fault(fault);
    const QString folder = m_db->folder() + QStringLiteral("/books");
    const QString path = folder + QStringLiteral("/qedb.db");
    QVERIFY(QDir().mkpath(folder));
    QFile::setPermissions(m_db->folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    QByteArray real;
    {
        QFile f(m_db->path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        real = f.readAll();
    }
    auto write = [&](const QByteArray &bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    };
    if (file == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (file == QLatin1String("empty")) {
        write(QByteArray());
    } else if (file == QLatin1String("cut")) {
        write(real.left(1000));
    } else if (file == QLatin1String("text")) {
        write(QByteArray("Ledger;Debit;Credit\nCash;100.00;\nSales;;100.00\n").repeated(200));
    } else if (file == QLatin1String("plain")) {
        QCOMPARE(createTestDatabase(path, QString(), {QStringLiteral("CREATE TABLE Users (UserID INTEGER)")}), QString());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(15) == "SQLite format 3");
    } else if (file != QLatin1String("none")) {
        write(real);
        ::chmod(QFile::encodeName(path).constData(), 0644);
    }
    const auto keyBack = qScopeGuard([] { vb::DeleteSetting(QString::fromLatin1(QeConfig::SettingsApp), QStringLiteral("Database"), QStringLiteral("Key")); });
    if (file == QLatin1String("wrong key")) {
        vb::SaveSetting(QString::fromLatin1(QeConfig::SettingsApp), QStringLiteral("Database"), QStringLiteral("Key"), QStringLiteral("Not_The_Key"));
    }
    if (fileMode >= 0) { QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(fileMode)), 0); }
    if (folderMode >= 0) { QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0); }
    const auto folderBack = qScopeGuard([&] { ::chmod(QFile::encodeName(folder).constData(), 0755); });

    ScriptedBoxes boxes;
    cSQL.reset();
    cCurUser.reset();
    AppFolder = folder + QLatin1Char('/');
    frmLogin login;
    login.txtUserName->setText(QStringLiteral("Admin"));
    login.txtPassword->setText(password);
    {
        std::optional<BoundByPermissions> bound;
        if (fileMode >= 0 || folderMode >= 0) {
            bound.emplace();
            if (!bound->ok()) { QSKIP("the test runs as root and cannot act as another user"); }
        }
        login.cmdOK->click();
        if (ok) {
            // The notice is true: a save fails.
            QCOMPARE(cSQL->ExecuteQuery(QStringLiteral("Update Users Set IsAdmin = IsAdmin Where UserID = 1")), -1);
        }
    }
    QCOMPARE(login.LoginSucceeded, ok);
    const bool connected = expected == QeDbFile::Fault::None || QeDbFile::OpensReadOnly(expected);
    QCOMPARE(login.lbStatus->text(), ok ? QStringLiteral("Connecting Data Server")
                                        : connected ? QStringLiteral("Invalid UserID/Password")
                                                    : QStringLiteral("Can Not Connect Server..."));
    QCOMPARE(boxes.prompts(), QStringList{expected == QeDbFile::Fault::None ? QStringLiteral("Invalid Password. Try Again!")
                                                                            : QeDbFile::Message(expected, path)});
    QCOMPARE(boxes.calls[0].title, QStringLiteral("Login"));
    if (expected != QeDbFile::Fault::None) { QVERIFY2(boxes.calls[0].prompt.contains(path), qPrintable(boxes.calls[0].prompt)); }
    if (file == QLatin1String("none")) { QVERIFY(!QFileInfo::exists(path)); }   // never made empty
    cSQL.reset();
}

void TestStartup::loginHint()
{
    {
        // The login window opens before the program has any connection of its own.
        cSQL.reset();
        frmLogin login;
        QCOMPARE(login.lbFoot->text(), QStringLiteral("Default Uer Name : Admin ; Password : 80716\r\n(Valid Until Changed)"));
        QVERIFY(login.txtUserName->text().isEmpty());
    }
    m_db->reset();
    QVERIFY(cSQL->Execute_TransactionQueries({QStringLiteral("Update Users Set Password = '%1' Where UserID = 1")
                                                  .arg(HashPassword(QStringLiteral("s3cret")))}));
    cSQL.reset();
    frmLogin changed;
    QCOMPARE(changed.lbFoot->text(), QString());
}

void TestStartup::developerLoginPrefilled()
{
    IsDevMode = true;
    frmLogin login;
    QCOMPARE(login.txtUserName->text(), QStringLiteral("Admin"));
    QCOMPARE(login.txtPassword->text(), QeConfig::DefaultAdminPassword());
    // OK comes first in the tab order, so it holds the focus and Enter presses it; it is no
    // default button that Enter in a box would press.
    QCOMPARE(login.cmdOK->nextInFocusChain(), static_cast<QWidget *>(login.txtUserName));
    QVERIFY(!login.cmdOK->isDefault());
}

void TestStartup::enterMovesOn()
{
    // Enter in the boxes moves on to the next control; it never presses OK.
    ScriptedBoxes boxes;
    frmLogin login;
    login.show();
    login.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&login));
    login.txtUserName->setFocus();
    QTRY_VERIFY(login.txtUserName->hasFocus());
    QTest::keyClicks(login.txtUserName, QStringLiteral("Admin"));
    QTest::keyClick(login.txtUserName, Qt::Key_Return);
    QTRY_VERIFY(login.txtPassword->hasFocus());
    QTest::keyClick(login.txtPassword, Qt::Key_Enter);
    QTRY_VERIFY(login.cmdOK->hasFocus());
    QVERIFY(!login.LoginSucceeded);
    QVERIFY(boxes.calls.isEmpty());
    QCOMPARE(login.txtUserName->text(), QStringLiteral("Admin"));
}

void TestStartup::mainRunsToMainWindow()
{
    ScriptedBoxes boxes;
    ThisApp::PushModalDriver([](QDialog *d) {
        auto *login = qobject_cast<frmLogin *>(d);
        QVERIFY(login);
        login->cmdOK->click();   // developer mode fills in the shipped login
    });
    cCompany.reset();
    QVERIFY(QeMain::Main(m_db->folder() + QStringLiteral("/qe_ornivex")));
    QVERIFY(IsDevMode);
    QVERIFY(QeMain::MainWindow());
    QVERIFY(QeMain::MainWindow()->isVisible());
    QVERIFY(cCompany);
    QCOMPARE(cCompany->CompanyID(), 1);
    QCOMPARE(CurUserID, 1);
    QCOMPARE(m_ended, 0);
    QVERIFY(boxes.calls.isEmpty());
    // Closing the main window ends the program.
    QeMain::MainWindow()->close();
    QCOMPARE(m_ended, 1);
}

void TestStartup::cancelledLoginEnds()
{
    ScriptedBoxes boxes;
    ThisApp::PushModalDriver([](QDialog *d) { qobject_cast<frmLogin *>(d)->cmdCancel->click(); });
    QVERIFY(!QeMain::Main(m_db->folder() + QStringLiteral("/qe_ornivex")));
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Exiting...")});
    QCOMPARE(m_ended, 1);
    QVERIFY(!QeMain::MainWindow());
}

void TestStartup::missingCompanyEnds()
{
    ScriptedBoxes boxes;
    // Company row 1 is still named by the shipped rows; take it out with the checks off.
    QVERIFY(cSQL->ExecuteQuery(QStringLiteral("PRAGMA foreign_keys = OFF")) >= 0);
    QCOMPARE(cSQL->ExecuteQuery(QStringLiteral("Delete From Companies Where CompanyID = 1")), 1);
    ThisApp::PushModalDriver([](QDialog *d) { qobject_cast<frmLogin *>(d)->cmdOK->click(); });
    QVERIFY(!QeMain::Main(m_db->folder() + QStringLiteral("/qe_ornivex")));
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Cant Update Company Info")});
    QCOMPARE(m_ended, 1);
    QVERIFY(!QeMain::MainWindow());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
