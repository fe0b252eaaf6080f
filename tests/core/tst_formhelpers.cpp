// Combo helpers, busy state, remembered values, the logs and the form post.
#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "platform/HttpClient.h"
#include "platform/VB.h"

#include "LoopbackHttpServer.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace basQeGlobal;

// Each private slot is a Qt Test function, and they run in declaration order between initTestCase
// and cleanupTestCase. The slots share global program state: cSQL, AppFolder, IsDevMode,
// SQLLogFile and CurUserID. The slots that turn IsDevMode on or move AppFolder set them back, so
// later slots start from the state initTestCase left.
class TestFormHelpers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void comboByItemData();
    void fillComboFromSql();
    void busyState();
    void controlSettings();
    void centre();
    void sqlLog();
    void logsOwnerOnly_data();
    void logsOwnerOnly();
    void sqlLogOnlyIntoItsOwnFile_data();
    void sqlLogOnlyIntoItsOwnFile();
    void sqlLogRefusalNamesTheFile();
    void editLog();
    void formPost();
    void unloadAllAndEnd();

private:
    // Holds the test database and the logs written under AppFolder as initTestCase sets it;
    // everything in it goes when the test object is destroyed.
    QTemporaryDir m_dir;
};

// Runs once before any test function. It must finish before fillComboFromSql and editLog, which
// read the G and EDLogs tables through the global connection.
void TestFormHelpers::initTestCase()
{
    isolateSettings();
    const QString path = m_dir.filePath(QStringLiteral("h.db"));
    // An empty returned text means the database was built. The three G rows (4, 12, 20) are the
    // items fillComboFromSql loads.
    QCOMPARE(createTestDatabase(path, QStringLiteral("k"), {
        QStringLiteral("CREATE TABLE EDLogs (EDLogID INTEGER PRIMARY KEY, VoucherTypeID INTEGER, VoucherID INTEGER, "
                       "EDLogTypeID INTEGER, Reason TEXT, UserID INTEGER, EntryDateTime DATETIME)"),
        QStringLiteral("CREATE TABLE G (ID INTEGER, T TEXT)"),
        QStringLiteral("INSERT INTO G VALUES (4, 'Four'), (12, 'Twelve'), (20, 'Twenty')"),
    }), QString());
    // cSQL is the global connection that the helpers under test (FillComboFromSQL,
    // AddEditDeleteLog) and the checks in editLog all use.
    cSQL = std::make_shared<clsQeSQLServer>();
    cSQL->BuildConnectString(path, QStringLiteral("k"));
    QCOMPARE(cSQL->ConnectDatabase(), QStringLiteral("success"));
    // The trailing slash matters because the slots build file paths by appending bare names to
    // AppFolder, as in AppFolder + "qe_sql_log.txt".
    AppFolder = m_dir.path() + QLatin1Char('/');
}

// Dropping the shared pointer releases the connection before the temporary folder holding the
// database is removed.
void TestFormHelpers::cleanupTestCase() { cSQL.reset(); }

// Four items are added with data 5, 7, 7 and 0. The duplicate 7 checks that the first match wins,
// and the 0 checks that zero is a real value, unlike -1, which stands for no selection.
void TestFormHelpers::comboByItemData()
{
    QComboBox c;
    AddComboItem(&c, QStringLiteral("a"), 5);
    AddComboItem(&c, QStringLiteral("b"), 7);
    AddComboItem(&c, QStringLiteral("c"), 7);
    AddComboItem(&c, QStringLiteral("zero"), 0);
    // Items "b" and "c" both carry 7; selection stops at index 1, the first one.
    SelectComboByItemData(&c, 7);
    QCOMPARE(c.currentIndex(), 1);
    // Data that no item has clears the selection instead of keeping the old one, so
    // GetComboItemData then reports -1.
    SelectComboByItemData(&c, 9);
    QCOMPARE(c.currentIndex(), -1);
    QCOMPARE(GetComboItemData(&c), -1);
    // Selecting by 0 must pick "zero"; GetComboItemData returning 0 shows that zero is not
    // confused with "nothing selected".
    SelectComboByItemData(&c, 0);
    QCOMPARE(GetComboItemData(&c), 0);
    QComboBox empty;
    SelectComboByItemData(&empty, 3);
    QCOMPARE(empty.currentIndex(), -1);
    // ClearComboSelection leaves the items in place and only removes the selection.
    basDBCombo::ClearComboSelection(&c);
    QCOMPARE(c.currentIndex(), -1);
    QVERIFY(!IsDataBoundList(&c));
}

// Each fill reloads the same three rows from G; the final count of 3 shows that a fill replaces
// the items rather than appending to them.
void TestFormHelpers::fillComboFromSql()
{
    QComboBox c;
    const QString q = QStringLiteral("Select ID, T From G Order By ID");
    // With the third argument true, the row whose ID is 12 becomes current, so the shown text is
    // "Twelve".
    FillComboFromSQL(&c, q, true, 12);
    QCOMPARE(c.currentText(), QStringLiteral("Twelve"));
    // 13 matches no ID, and with the third argument true the first item (index 0) is selected
    // instead.
    FillComboFromSQL(&c, q, true, 13);
    QCOMPARE(c.currentIndex(), 0);
    // With false and -1 the list is filled but nothing is selected.
    FillComboFromSQL(&c, q, false, -1);
    QCOMPARE(c.currentIndex(), -1);
    QCOMPARE(c.count(), 3);
}

// SetBusy(true) disables the buttons and sets an override cursor; SetBusy(false) enables every
// button except those whose Tag property is "x", and restores the cursor. The calls must come in
// pairs, or an override cursor stays on.
void TestFormHelpers::busyState()
{
    QDialog form;
    form.setObjectName(QStringLiteral("frmTest"));
    auto *save = new QPushButton(&form);
    auto *kept = new QPushButton(&form);
    // The "x" tag is the only thing that keeps a button out of the re-enable step.
    kept->setProperty("Tag", QStringLiteral("x"));
    save->setEnabled(false);
    kept->setEnabled(false);
    // save starts out disabled, so afterwards it is the busy spell that enabled it, not its
    // earlier state.
    SetBusy(&form, true);
    QVERIFY(!save->isEnabled());
    QVERIFY(QApplication::overrideCursor());
    // After this the override cursor stack must be empty; one SetBusy(true) is undone by one
    // SetBusy(false).
    SetBusy(&form, false);
    QVERIFY(save->isEnabled());            // enabled after the busy spell, even if it was not before
    QVERIFY(!kept->isEnabled());           // "x" buttons are left alone
    QVERIFY(!QApplication::overrideCursor());
}

// A remembered value is keyed by the form's object name, the control's object name and the kind
// text ("41", "42" or empty). When nothing is stored, the given default comes back as text.
void TestFormHelpers::controlSettings()
{
    QDialog a, b;
    a.setObjectName(QStringLiteral("frmChild_Master"));
    b.setObjectName(QStringLiteral("frmOther"));
    auto *da = new QWidget(&a);
    auto *db = new QWidget(&b);
    da->setObjectName(QStringLiteral("txtDT1"));
    db->setObjectName(QStringLiteral("txtDT1"));
    // The date default is turned into text with the short date format, so the format must be set
    // before the first read: 2024-04-01 gives "4/1/2024".
    vb::SetShortDateFormat(QStringLiteral("M/d/yyyy"));
    // Nothing is stored yet, so the default date comes back formatted.
    QCOMPARE(GetControlSetting(da, QVariant(vb::MakeDate(2024, 4, 1)), QStringLiteral("41")), QStringLiteral("4/1/2024"));
    // After saving 2023-12-25 under kind "41", the same read ignores its default and gives
    // "12/25/2023".
    SaveControlSetting(da, QVariant(vb::MakeDate(2023, 12, 25)), QStringLiteral("41"));
    QCOMPARE(GetControlSetting(da, QVariant(vb::MakeDate(2024, 4, 1)), QStringLiteral("41")), QStringLiteral("12/25/2023"));
    // The kind and the window keep values apart.
    QCOMPARE(GetControlSetting(da, QStringLiteral("x"), QStringLiteral("42")), QStringLiteral("x"));
    // db has the same control name as da but sits on another form, so the value saved for da is
    // not seen here.
    QCOMPARE(GetControlSetting(db, QStringLiteral("y"), QStringLiteral("41")), QStringLiteral("y"));
    // An integer saved under an empty kind reads back as its text, "40", whatever default is
    // passed.
    SaveControlSetting(db, 40, QString());
    QCOMPARE(GetControlSetting(db, 0, QString()), QStringLiteral("40"));
    // A control without a name stores nothing and reads empty.
    QWidget anonymous(&a);
    // anonymous has no object name, so there is no key to save under; the read returns an empty
    // text, not the default 5.
    SaveControlSetting(&anonymous, 1, QString());
    QCOMPARE(GetControlSetting(&anonymous, 5, QString()), QString());
}

// CenterForm places the window so that its frame centre lies on the screen centre. Halving sizes
// in integers allows one pixel of difference.
void TestFormHelpers::centre()
{
    QDialog d;
    d.resize(200, 100);
    CenterForm(&d);
    const QRect s = d.screen()->geometry();
    // The frame width is used, not the client width, so window decorations are part of the
    // centring.
    QVERIFY(qAbs(d.x() + d.frameGeometry().width() / 2 - (s.x() + s.width() / 2)) <= 1);
    QVERIFY(qAbs(d.y() + d.frameGeometry().height() / 2 - (s.y() + s.height() / 2)) <= 1);
    // A window 400 pixels larger than the screen each way is centred too, which gives it negative
    // x and y; the position is not clamped to the screen.
    QDialog big;
    big.resize(s.width() + 400, s.height() + 400);
    CenterForm(&big);
    QVERIFY(big.x() < 0 && big.y() < 0);
}

// WriteSQLLog writes only in dev mode. An empty name becomes "qe_sql_log.txt" in AppFolder, and a
// given name gets an underscore, a timestamp and ".txt" appended.
void TestFormHelpers::sqlLog()
{
    IsDevMode = false;
    QString name;
    const QStringList q = {QStringLiteral("Insert into A (x) Values ('1')"), QStringLiteral("Update B Set [y] = 2")};
    // A marker value shows that a refused write leaves SQLLogFile as it was.
    SQLLogFile = QStringLiteral("untouched");
    QVERIFY(!WriteSQLLog(QString(), &q, false, name));
    QCOMPARE(name, QString());
    QCOMPARE(SQLLogFile, QStringLiteral("untouched"));
    QVERIFY(!QFileInfo::exists(AppFolder + QStringLiteral("qe_sql_log.txt")));

    IsDevMode = true;
    // In dev mode the empty name is filled in, and SQLLogFile becomes the full path under
    // AppFolder.
    QVERIFY(WriteSQLLog(QString(), &q, false, name));
    QCOMPARE(name, QStringLiteral("qe_sql_log.txt"));
    QCOMPARE(SQLLogFile, AppFolder + QStringLiteral("qe_sql_log.txt"));
    QString run = QStringLiteral("run");
    // A null statement list with a heading still writes a file: a "Logged On" line, an empty line,
    // then the heading.
    QVERIFY(WriteSQLLog(QStringLiteral("Heading"), nullptr, true, run));
    QVERIFY(run.startsWith(QLatin1String("run_")) && run.endsWith(QLatin1String(".txt")));
    // Only the length is compared with a sample name, because the timestamp changes from run to
    // run.
    QCOMPARE(run.size(), QStringLiteral("run_05Mar2024140709.txt").size());

    QFile f(AppFolder + QStringLiteral("qe_sql_log.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Each statement is written as c.add followed by the statement in double quotes, and each line
    // ends with CRLF.
    QCOMPARE(QString::fromUtf8(f.readAll()),
             QStringLiteral("c.add \"Insert into A (x) Values ('1')\"\r\nc.add \"Update B Set [y] = 2\"\r\n"));
    // run now holds the generated file name, relative to AppFolder.
    QFile h(AppFolder + run);
    QVERIFY(h.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(h.readAll()).split(QStringLiteral("\r\n"));
    QVERIFY(lines[0].startsWith(QLatin1String("Logged On ")));
    QCOMPARE(lines[1], QString());
    QCOMPARE(lines[2], QStringLiteral("Heading"));

    // A password never reaches the log.
    const QStringList secret = {QStringLiteral(" Update Users Set [Password] = 'hunter2',[UserName] = 'a'  Where UserID=1")};
    QString again;
    // The statement has a leading space and other columns after the password; the check only
    // proves the password's value is absent from the file.
    QVERIFY(WriteSQLLog(QString(), &secret, true, again));
    // f is still open from the earlier read, so seeking to 0 reads the whole file again, including
    // the line just appended.
    f.seek(0);
    QVERIFY(!f.readAll().contains("hunter2"));
    // Restores the default for the slots that follow.
    IsDevMode = false;
}

// umask values are octal literals: 0000 lets new files be readable by all, 0022 removes write for
// group and others. An empty name selects the developer SQL log.
void TestFormHelpers::logsOwnerOnly_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<QString>("name");        // empty: the developer SQL log
    QTest::addColumn<bool>("existing");       // an older log, readable by all, is appended to
    QTest::newRow("SQL log, umask 000") << 0000 << "" << false;
    QTest::newRow("SQL log, umask 022") << 0022 << "" << false;
    QTest::newRow("named log, umask 000") << 0000 << "ItemSave" << false;
    QTest::newRow("named log, umask 022") << 0022 << "ItemSave" << false;
    QTest::newRow("older SQL log, umask 000") << 0000 << "" << true;
    QTest::newRow("older SQL log, umask 022") << 0022 << "" << true;
}

// Logs hold the statements' values: only their owner may read them, from the moment they
// exist, whatever the umask; an older log readable by all is narrowed and keeps its lines.
void TestFormHelpers::logsOwnerOnly()
{
    // Each data row runs with fresh values, but the log file itself persists between rows, which
    // is why it is removed below.
    QFETCH(int, umask);
    QFETCH(QString, name);
    QFETCH(bool, existing);
    IsDevMode = true;
    const QString sqlLog = AppFolder + QStringLiteral("qe_sql_log.txt");
    // Removing any earlier log makes the "existing" column the only source of an older file.
    QFile::remove(sqlLog);
    // The older log is created 0644, readable by all, so the test can show it is narrowed to 0600
    // while keeping its line.
    if (existing) {
        QFile old(sqlLog);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older line\r\n");
        old.close();
        // QFile permission flags map to 0644 here: read and write for the owner, read for group
        // and others.
        QVERIFY(old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        QCOMPARE(fileMode(sqlLog), 0644);
    }
    const QStringList q = {QStringLiteral("Update B Set [y] = 2")};
    QString fileName = name;
    bool written = false;
    // withUmask applies the row's umask only around the write, so the file's mode is checked under
    // both a permissive and a usual umask.
    withUmask(umask, [&] { written = WriteSQLLog(QString(), &q, true, fileName); });
    // Dev mode is reset before any check, so a failing QVERIFY that returns early does not leave
    // it on for later slots.
    IsDevMode = false;
    QVERIFY(written);
    const QString path = AppFolder + fileName;
    // 0600: read and write for the owner, nothing for anyone else, whatever umask was in force.
    QCOMPARE(fileMode(path), 0600);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // An older log keeps its line and gets the new statement appended after it.
    QCOMPARE(f.readAll(), QByteArray(existing ? "older line\r\nUpdate B Set [y] = 2\r\n" : "Update B Set [y] = 2\r\n"));
    f.close();
    // Removed so the next row sees no log unless it creates one.
    QFile::remove(path);
}

// folderMode is the mode of the program folder: 0775 group-writable, 0777 world-writable, 0755
// writable only by its owner. It combines with what sits at the log's name to pick acceptance or
// one of three refusals.
void TestFormHelpers::sqlLogOnlyIntoItsOwnFile_data()
{
    QTest::addColumn<int>("folderMode");  // of the program folder
    QTest::addColumn<bool>("hardLink");   // at the log's name: a second name of the user's file, else
                                          // the user's own link to it (or, with `moved`, the file)
    QTest::addColumn<bool>("moved");      // the user's file itself moved to the log's name
    QTest::addColumn<QString>("refusal"); // the message, after the log's path; empty: appended to
                                          // the file the link leads to
    const QString link = QStringLiteral(" is a link in a folder where others may put or move links; such a link is not "
                                        "followed");
    QTest::newRow("a link, in a program folder a shared group may write in") << 0775 << false << false << link;
    QTest::newRow("a link, in a program folder every user may write in") << 0777 << false << false << link;
    QTest::newRow("a second name of the user's file")
        << 0755 << true << false
        << QStringLiteral(" is not a plain file of the user's own with no other name; nothing is appended to it");
    QTest::newRow("the user's own file moved into a program folder a shared group may write in")
        << 0775 << false << true
        << QStringLiteral(" is in a folder others may write in or move files into; nothing is appended to it");
    QTest::newRow("a link, in the user's own program folder") << 0755 << false << false << QString();
}

// The log is appended to through the one handle that opens it, only as the user's own plain
// file and only in a folder no one else may write in: a link at its name is followed only where
// no one else could have put it there, a second name of another file of the user's is refused,
// and so is the user's own file another member may have moved to its name. Refused, the log says why, names the
// log's path, and the user's file stays as it was.
void TestFormHelpers::sqlLogOnlyIntoItsOwnFile()
{
    // The setup keeps a private file holding "PRECIOUS" with mode 0640. It then puts a symlink or
    // hard link to it at the log's name, or moves the file itself there, before calling
    // WriteSQLLog.
    QFETCH(int, folderMode);
    QFETCH(bool, hardLink);
    QFETCH(bool, moved);
    QFETCH(QString, refusal);
    // A separate temporary folder per row, so the modes and links here never touch m_dir.
    QTemporaryDir base;
    QDir dir(base.path());
    QVERIFY(dir.mkdir(QStringLiteral("program")) && dir.mkdir(QStringLiteral("private")));
    const QString secret = dir.filePath(QStringLiteral("private/secret.db"));
    QFile f(secret);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("PRECIOUS") == 8);
    f.close();
    QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // The trailing slash is needed because AppFolder is used as a plain prefix.
    const QString program = dir.filePath(QStringLiteral("program")) + QLatin1Char('/');
    const QByteArray log = QFile::encodeName(program + QStringLiteral("qe_sql_log.txt"));
    // Exactly one of the three is made: a rename when moved, a hard link when hardLink, otherwise
    // a symlink.
    if (moved) {
        QVERIFY(::rename(QFile::encodeName(secret).constData(), log.constData()) == 0);
        // After the rename the user's file lives at the log's name, so f must follow it for the
        // later checks.
        f.setFileName(QFile::decodeName(log));
    } else if (hardLink)
        QVERIFY(::link(QFile::encodeName(secret).constData(), log.constData()) == 0);
    else
        QVERIFY(::symlink(QFile::encodeName(secret).constData(), log.constData()) == 0);
    // 020 is the group-write bit; only group-writable rows need the folder handed to SharedGroup.
    if (folderMode & 020) {
        if (::geteuid() != 0)
            QSKIP("giving a folder to a group shared with another account needs root");
        // An owner of uid_t(-1) tells chown to leave the owner unchanged and change only the
        // group.
        QVERIFY(::chown(QFile::encodeName(program).constData(), uid_t(-1), SharedGroup) == 0);
    }
    // The mode is set explicitly after chown so it does not depend on the umask in force when
    // mkdir ran.
    QVERIFY(::chmod(QFile::encodeName(program).constData(), mode_t(folderMode)) == 0);
    // The scope guard restores AppFolder and dev mode on every exit, including a QSKIP or a failed
    // check.
    const QString appFolder = AppFolder;
    AppFolder = program;
    const auto restore = qScopeGuard([&appFolder] {
        AppFolder = appFolder;
        IsDevMode = false;
    });
    IsDevMode = true;
    // boxes records each message box the call would show, so a refusal's text can be compared
    // without any window appearing.
    ScriptedBoxes boxes;
    QString name;
    const QStringList q = {QStringLiteral("Update B Set [y] = 2")};

    const bool written = WriteSQLLog(QString(), &q, true, name);
    // f is reopened to read what the user's file holds after the call.
    QVERIFY(f.open(QIODevice::ReadOnly));
    // An empty refusal is the only accepted case: a symlink in a folder only its owner may write
    // in.
    if (refusal.isEmpty()) {
        QVERIFY(written);
        // The new line follows "PRECIOUS" directly because the file had no line break of its own.
        QCOMPARE(f.readAll(), QByteArray("PRECIOUSUpdate B Set [y] = 2\r\n"));
        QVERIFY(boxes.calls.isEmpty());
    } else {
        QVERIFY(!written);
        QCOMPARE(boxes.prompts(), QStringList{QFile::decodeName(log) + refusal});
        QCOMPARE(f.readAll(), QByteArray("PRECIOUS"));
        // The user's file keeps its 0640 mode; a refused write does not narrow it as it narrows
        // logs it creates.
        QCOMPARE(fileMode(f.fileName()), 0640);
    }
}

// A file at the log's name that the user may not open (root's, for root alone) is refused in the
// system's words with the log's path before them; the file stays as it was. The user is "nobody",
// in a child process.
void TestFormHelpers::sqlLogRefusalNamesTheFile()
{
    // Switching to another user id in the child needs root, so other runs skip.
    if (::geteuid() != 0)
        QSKIP("taking another user's id needs root");
    constexpr uid_t nobody = 65534;
    QTemporaryDir base;
    QDir dir(base.path());
    QVERIFY(dir.mkdir(QStringLiteral("program")));
    const QString program = dir.filePath(QStringLiteral("program")) + QLatin1Char('/');
    const QString log = program + QStringLiteral("qe_sql_log.txt");
    QFile f(log);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("root's own\n") == 11);
    f.close();
    QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    // The temporary base folder is opened to others so the unprivileged child can reach the
    // program folder inside it.
    QVERIFY(::chmod(QFile::encodeName(base.path()).constData(), 0755) == 0);
    // The folder belongs to the child's user, so the refusal comes from the root-only file, not
    // from the folder.
    QVERIFY(::chown(QFile::encodeName(program).constData(), nobody, nobody) == 0);

    // The pipe carries the child's outcome back to the parent, which does all the checking.
    int pipe[2];
    QVERIFY(::pipe(pipe) == 0);
    // fork gives a copy of the test process in which WriteSQLLog can run under another identity
    // while the parent stays root.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(pipe[0]);
        // Groups, then group ids, then user ids: once the user id is no longer root, the other two
        // calls would be refused. Exit code 2 marks a failed switch.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0
            || ::setresuid(nobody, nobody, nobody) != 0)
            ::_exit(2);
        ScriptedBoxes boxes;
        AppFolder = program;
        IsDevMode = true;
        QString name;
        const QStringList q = {QStringLiteral("Update B Set [y] = 2")};
        const bool written = WriteSQLLog(QString(), &q, true, name);
        // The child reports "written" on success, else every prompt joined by "|", and exits with
        // 0 only if the whole text went through the pipe. _exit skips the atexit handlers of the
        // copied process.
        const QByteArray said = (written ? QStringLiteral("written") : boxes.prompts().join(QLatin1Char('|'))).toUtf8();
        ::_exit(::write(pipe[1], said.constData(), size_t(said.size())) == said.size() ? 0 : 3);
    }
    ::close(pipe[1]);
    // The parent closed its write end first, so read returns 0 once the child has exited and the
    // loop ends.
    QByteArray said;
    char block[4096];
    // The loop appends blocks until read returns 0 at end of data or -1 on error.
    for (ssize_t n; (n = ::read(pipe[0], block, sizeof block)) > 0;)
        said.append(block, n);
    ::close(pipe[0]);
    int status = 0;
    // Waiting reaps the child; exit status 0 proves the switch worked and the report was written
    // whole.
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    // A single prompt is expected: the log's path followed by the system's text for the refused
    // open.
    QCOMPARE(QString::fromUtf8(said), log + QStringLiteral(": Permission denied"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("root's own\n"));
}

// AddEditDeleteLog adds an INSERT into EDLogs to the list and returns the new row's ID, or 0 when
// nothing is added. An edit asks for a reason through an input box, and cancel or blanks add
// nothing.
void TestFormHelpers::editLog()
{
    ScriptedBoxes boxes;
    // CurUserID becomes the UserID column of each insert.
    CurUserID = 3;
    QStringList c;
    // Kind 0 with a reason given needs no prompt; the table is empty, so the ID is 1.
    QCOMPARE(AddEditDeleteLog(c, 55, 3, 0, QStringLiteral("New Voucher Created"), QString()), 1);
    QVERIFY(boxes.calls.isEmpty());
    QCOMPARE(c.size(), 1);
    QVERIFY(c[0].startsWith(QLatin1String("INSERT INTO EDLogs (EDLogID,VoucherTypeID,VoucherID,EDLogTypeID,Reason,UserID,EntryDateTime) "
                                          "Values (1,3,55,0,'New Voucher Created',3,'")));
    // Executing the insert puts row 1 in the table, so the next log gets ID 2.
    QVERIFY(cSQL->Execute_TransactionQueries(c));

    // An edit asks for the reason; cancel or blanks add nothing.
    boxes.queueCancel();
    // The prompt is "Enter Reason . " plus CRLF plus the last argument, here "Voucher 55".
    QCOMPARE(AddEditDeleteLog(c, 55, 3, 1, QString(), QStringLiteral("Voucher 55")), 0);
    QCOMPARE(boxes.calls.last().title, QStringLiteral("Edit/Delete Voucher"));
    QCOMPARE(boxes.calls.last().prompt, QStringLiteral("Enter Reason . \r\nVoucher 55"));
    // A reason made only of spaces counts as none: 0 is returned and the list stays at one
    // statement.
    boxes.queueText(QStringLiteral("   "));
    QCOMPARE(AddEditDeleteLog(c, 55, 3, 1, QString(), QString()), 0);
    QCOMPARE(c.size(), 1);

    // The CRLF is removed from the reason and the apostrophe doubled for SQL; the stored value
    // reads back as "Party's ratechanged".
    boxes.queueText(QStringLiteral("Party's rate\r\nchanged"));
    QCOMPARE(AddEditDeleteLog(c, 55, 3, 1, QString(), QString()), 2);
    // The 1 before the reason is the kind passed in, the EDLogTypeID column.
    QVERIFY(c.last().contains(QLatin1String(",1,'Party''s ratechanged',3,")));
    QVERIFY(cSQL->Execute_TransactionQueries({c.last()}));
    QCOMPARE(cSQL->GetText(QStringLiteral("Select Reason From EDLogs Where EDLogID = 2")), QStringLiteral("Party's ratechanged"));
}

// Uses a local loopback server that records each request, so the exact method, path, headers and
// body can be checked.
void TestFormHelpers::formPost()
{
    LoopbackHttpServer server;
    server.setReply(200, "done: thanks");
    // FormEncode percent-encodes each name and value, and joins them with & and =.
    const QByteArray body = http::FormEncode({{QStringLiteral("name"), QStringLiteral("A & B = C")},
                                              {QStringLiteral("msg"), QStringLiteral("50% off ₹")}});
    // Spaces become %20, not +; &, = and % are escaped; ₹ becomes its three UTF-8 bytes,
    // %E2%82%B9.
    QCOMPARE(body, QByteArray("name=A%20%26%20B%20%3D%20C&msg=50%25%20off%20%E2%82%B9"));
    const QString reply = HttpPostForm(server.url(QStringLiteral("/api/qe_feed.asp")), body);
    QVERIFY(reply.startsWith(QLatin1String("done")));
    const auto reqs = server.requests();
    QCOMPARE(reqs.size(), 1);
    QCOMPARE(reqs[0].method, QByteArray("POST"));
    QCOMPARE(reqs[0].path, QByteArray("/api/qe_feed.asp"));
    // The form content type is set, and the body is sent as given.
    QCOMPARE(reqs[0].header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(reqs[0].body, body);
    // No Expect header, so the body goes out with the headers instead of waiting for a server
    // go-ahead.
    QVERIFY(reqs[0].header("Expect").isEmpty());

    // An error page comes back as its text; the caller's "done" rule decides.
    server.setReply(500, "Server Error");
    // A 500 status still returns the body text; HttpPostForm does not turn error statuses into an
    // empty result.
    QCOMPARE(HttpPostForm(server.url(), "a=1"), QStringLiteral("Server Error"));

    // Nothing listening, or no answer in time: the empty text.
    QCOMPARE(HttpPostForm(QStringLiteral("http://127.0.0.1:%1/").arg(LoopbackHttpServer::closedPort()), "a=1"), QString());
    // The server answers only after 3000 ms; with the last two arguments given here, http::Post
    // gives up, and ok is false with an error text.
    server.setReply(200, "done");
    server.setDelayMs(3000);
    const http::Result slow = http::Post(server.url(), "a=1", QStringLiteral("text/plain"), 2, 1);
    QVERIFY(!slow.ok);
    QVERIFY(!slow.error.isEmpty());
}

// UnloadAllAndEnd closes the registered forms in reverse order of registration, then runs the end
// hook once and marks the program as ended. The last lines reset that state.
void TestFormHelpers::unloadAllAndEnd()
{
    int ended = 0;
    SetEndHook([&] { ++ended; });
    QStringList closed;
    // Two top-level dialogs; only first deletes itself on close.
    auto *first = new QDialog;
    auto *second = new QDialog;
    // With WA_DeleteOnClose, first is deleted when UnloadAllAndEnd closes it.
    first->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(first, &QDialog::finished, [&] { closed << QStringLiteral("first"); });
    QObject::connect(second, &QDialog::finished, [&] { closed << QStringLiteral("second"); });
    first->show();
    second->show();
    // Registration order decides closing order: first then second, so second closes first.
    RegisterForm(first);
    RegisterForm(second);
    // The hook set above counts the calls, so ended shows it ran exactly once.
    UnloadAllAndEnd();
    // Each finished signal records a name, which gives the closing order.
    QCOMPARE(closed, (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
    QCOMPARE(ended, 1);
    QVERIFY(ProgramEnded());
    QVERIFY(LoadedForms().isEmpty());
    // Clears the ended flag and the hook, so global state is back to its start.
    ResetProgramEnded();
    SetEndHook({});
}

QTEST_MAIN(TestFormHelpers)
#include "tst_formhelpers.moc"
