// What a file written whole takes of the file it replaces: the permissions it keeps (or the
// umask's, or the caller's), the group where the user may give it, and nothing of another user's
// file; and a log appended to only as the user's own file in a folder no one else may write in.
#include "platform/QeSafeWrite.h"

#include "SafeWriteTestHelpers.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace safewritetest;

class TestSafeWriteOwners : public QObject {
    Q_OBJECT
private slots:
    void permissions_data();
    void permissions();
    void replacedFileKeepsGroup_data();
    void replacedFileKeepsGroup();
    void takesNothingOfAnotherUsersFile_data();
    void takesNothingOfAnotherUsersFile();
    void appendsOnlyToOwnFileInOwnFolder_data();
    void appendsOnlyToOwnFileInOwnFolder();
};

void TestSafeWriteOwners::permissions_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<int>("oldMode");   // -1: no earlier file
    QTest::addColumn<int>("umask");
    QTest::addColumn<bool>("ownerOnly"); // the caller asks for owner-only permissions
    QTest::addColumn<int>("mode");
    for (const Way way : {Way::Bytes, Way::ThroughFile}) {
        const char *w = way == Way::Bytes ? "bytes" : "through a part file";
        QTest::addRow("%s: replaced 0600", w) << way << 0600 << 0022 << false << 0600;
        QTest::addRow("%s: replaced 0640", w) << way << 0640 << 0022 << false << 0640;
        QTest::addRow("%s: replaced 0644 under umask 077", w) << way << 0644 << 0077 << false << 0644;
        QTest::addRow("%s: replaced 0666", w) << way << 0666 << 0022 << false << 0666;
        QTest::addRow("%s: new under umask 022", w) << way << -1 << 0022 << false << 0644;
        QTest::addRow("%s: new under umask 077", w) << way << -1 << 0077 << false << 0600;
        QTest::addRow("%s: owner only over 0644", w) << way << 0644 << 0022 << true << 0600;
        QTest::addRow("%s: owner only, new", w) << way << -1 << 0000 << true << 0600;
    }
}

// A replaced file keeps its permissions; a new one gets what the umask gives; a caller's own
// permissions hold either way.
void TestSafeWriteOwners::permissions()
{
    QFETCH(Way, way);
    QFETCH(int, oldMode);
    QFETCH(int, umask);
    QFETCH(bool, ownerOnly);
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    if (oldMode >= 0) {
        putFile(path, "old");
        QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(oldMode)) == 0);
    }
    QeSafeWrite::Options options;
    if (ownerOnly)
        options.permissions = QFile::ReadOwner | QFile::WriteOwner;
    QeSafeWrite::Outcome outcome;
    withUmask(umask, [&] { outcome = write(way, path, "new", options); });
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    QCOMPARE(fileBytes(path), QByteArray("new"));
    QCOMPARE(fileMode(path), mode);
    QCOMPARE(entriesIn(dir.path()), QStringList{QStringLiteral("book.xlsx")});
}

void TestSafeWriteOwners::replacedFileKeepsGroup_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("asRoot");   // else the user "nobody", who owns the file
    QTest::addColumn<bool>("member");   // the user is a member of the file's group
    QTest::addColumn<bool>("kept");
    for (const Way way : {Way::Bytes, Way::ThroughFile}) {
        const char *w = way == Way::Bytes ? "bytes" : "through a part file";
        QTest::addRow("%s: root", w) << way << true << false << true;
        QTest::addRow("%s: a member of the group", w) << way << false << true << true;
        QTest::addRow("%s: not a member", w) << way << false << false << false;
    }
}

// A 0640 file of a shared group, written over, keeps the group where the user may give it
// (root, or a member of the group); elsewhere the write still succeeds, and the file gets the
// user's own group.
void TestSafeWriteOwners::replacedFileKeepsGroup()
{
    if (::geteuid() != 0)
        QSKIP("giving a file another group and taking another user's id needs root");
    QFETCH(Way, way);
    QFETCH(bool, asRoot);
    QFETCH(bool, member);
    QFETCH(bool, kept);
    constexpr gid_t shared = 4242;
    const gid_t own = asRoot ? 0 : nobody;
    QTemporaryDir base;
    const QString folder = base.filePath(QStringLiteral("books"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/book.xlsx");
    putFile(path, "old");
    const QByteArray nativeFolder = QFile::encodeName(folder), native = QFile::encodeName(path);
    QVERIFY(::chmod(QFile::encodeName(base.path()).constData(), 0755) == 0);
    QVERIFY(::chown(nativeFolder.constData(), asRoot ? 0 : nobody, own) == 0);
    QVERIFY(::chown(native.constData(), asRoot ? 0 : nobody, shared) == 0);
    QVERIFY(::chmod(native.constData(), 0640) == 0);

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        if (!asRoot && !becomeUser(nobody, nobody, member ? std::vector<gid_t>{shared} : std::vector<gid_t>{}))
            ::_exit(2);
        ::_exit(write(way, path, "new").ok() ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    struct stat st;
    QVERIFY(::stat(native.constData(), &st) == 0);
    QCOMPARE(fileBytes(path), QByteArray("new"));
    QCOMPARE(int(st.st_mode & 07777), 0640);
    QCOMPARE(st.st_gid, kept ? shared : own);
    QCOMPARE(entriesIn(folder), QStringList{QStringLiteral("book.xlsx")});
}

void TestSafeWriteOwners::takesNothingOfAnotherUsersFile_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<int>("folderMode");    // of the folder, root's
    QTest::addColumn<QString>("before");    // the file at the name when the write starts
    QTest::addColumn<int>("step");          // the step at which the name then changes; -1: never
    QTest::addColumn<QString>("then");      // what is at the name from that step on
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("mode");          // of the new file
    QTest::addColumn<bool>("sharedGroup");  // the new file has the group the user shares with others
    // A file is "<owner> <mode> [shared]" (the user's own or another's; of the shared group), or
    // "gone"; "linked": another user made a second name of it in his own folder.
    const struct {
        const char *row;
        int folderMode;
        QString before;
        int step;
        QString then;
        bool refused;
        int mode;
        bool sharedGroup;
    } cases[] = {
        {"another user's 0666 file of the shared group, in a folder others may write to", 0777,
         QStringLiteral("other 0666 shared"), -1, {}, false, 0644, false},
        {"the user's own 0666 file with a second name another user made", 0777, QStringLiteral("own 0666 linked"), -1, {},
         false, 0644, false},
        {"another user's file in a sticky folder", 01777, QStringLiteral("other 0666 shared"), -1, {}, true, 0, false},
        {"another user's file in a sticky folder, removed once the part folder is there", 01777,
         QStringLiteral("other 0666 shared"), int(Step::PartCreated), QStringLiteral("gone"), false, 0644, false},
        {"another user's file when the write starts, the user's own at the rename", 0777,
         QStringLiteral("other 0666"), int(Step::Written), QStringLiteral("own 0640 shared"), false, 0640, true},
        {"the user's own file when the write starts, another user's at the rename", 0777, QStringLiteral("own 0600"),
         int(Step::Written), QStringLiteral("other 0666 shared"), false, 0644, false},
        {"the user's own 0640 file of the shared group", 0777, QStringLiteral("own 0640 shared"), -1, {}, false, 0640,
         true},
        // Whatever it takes, the new file gets no permission the file it replaces lacks.
        {"the user's own 0640 file with a second name another user made", 0777, QStringLiteral("own 0640 linked"), -1,
         {}, false, 0640, false},
        {"another user's 0600 file, in a folder others may write to", 0777, QStringLiteral("other 0600"), -1, {}, false,
         0600, false},
    };
    for (const Way way : {Way::Bytes, Way::ThroughFile}) {
        for (const auto &c : cases) {
            QTest::addRow("%s: %s", wayName(way), c.row)
                << way << c.folderMode << c.before << c.step << c.then << c.refused << c.mode << c.sharedGroup;
        }
    }
}

// The new file takes permissions and group only from the file the rename replaces, and only
// when that is the user's own plain file with no other name, as it is at the rename: another
// user's world-writable file, or the user's own with a second name another user made, gives
// it nothing (a new file's mode and the user's own group), and no file it replaces gives it a
// permission that file lacked; in a sticky folder another user's file is not replaced at all,
// and said so.
void TestSafeWriteOwners::takesNothingOfAnotherUsersFile()
{
    if (::geteuid() != 0)
        QSKIP("taking the ids of throw-away users needs root");
    QFETCH(Way, way);
    QFETCH(int, folderMode);
    QFETCH(QString, before);
    QFETCH(int, step);
    QFETCH(QString, then);
    QFETCH(bool, refused);
    QFETCH(int, mode);
    QFETCH(bool, sharedGroup);
    const std::vector<uid_t> ids = unusedIds(3);
    QCOMPARE(int(ids.size()), 3);
    const uid_t user = ids[0], other = ids[1];
    const gid_t shared = ids[2];
    QTemporaryDir base;
    const QString root = base.path();
    QVERIFY(QDir(root).mkdir(QStringLiteral("books")) && QDir(root).mkdir(QStringLiteral("theirs")));
    QVERIFY(giveTo(root, 0, 0, 0755));
    QVERIFY(giveTo(root + QStringLiteral("/books"), 0, 0, folderMode));
    QVERIFY(giveTo(root + QStringLiteral("/theirs"), other, other, 0755));
    const QString target = root + QStringLiteral("/books/Sales.xlsx");
    const QString secondName = root + QStringLiteral("/theirs/copy");
    // Puts the file a row names at the target.
    const auto put = [&](const QString &row) {
        const QStringList words = row.split(QLatin1Char(' '));
        if (words[0] == QLatin1String("gone"))
            return ::unlink(QFile::encodeName(target).constData()) == 0;
        const uid_t owner = words[0] == QLatin1String("own") ? user : other;
        const gid_t group = words.contains(QStringLiteral("shared")) ? shared : owner;
        if (!placeFile(target, owner, group, words[1].toInt(nullptr, 8), "theirs"))
            return false;
        return !words.contains(QStringLiteral("linked"))
            || ::link(QFile::encodeName(target).constData(), QFile::encodeName(secondName).constData()) == 0;
    };
    QVERIFY(put(before));
    const QMap<QString, QString> earlier = everythingIn(root);

    const QString said = runAsUser(user, user, {shared}, [&] {
        QeSafeWrite::SetStepHook([&](Step s) {
            if (int(s) == step)
                asRoot([&] { put(then); });
        });
        const QeSafeWrite::Outcome o = write(way, target, "new");
        return o.ok() ? QStringLiteral("done") : o.error;
    });

    if (refused) {
        QCOMPARE(said, QStringLiteral("%1 was another user's file or link when the new file was to take its place; in "
                                      "this folder only its owner may replace it")
                           .arg(target));
        QCOMPARE(everythingIn(root), earlier);
        return;
    }
    QCOMPARE(said, QStringLiteral("done"));
    struct stat st;
    QVERIFY(::lstat(QFile::encodeName(target).constData(), &st) == 0);
    QCOMPARE(fileBytes(target), QByteArray("new"));
    QCOMPARE(st.st_uid, user);
    QCOMPARE(int(st.st_mode & 07777), mode);
    QCOMPARE(st.st_gid, sharedGroup ? shared : user);
    QCOMPARE(entriesIn(root + QStringLiteral("/books")), QStringList{QStringLiteral("Sales.xlsx")});
    // The second name is the old file as it was.
    if (before.contains(QStringLiteral("linked"))) {
        QCOMPARE(fileBytes(secondName), QByteArray("theirs"));
        QCOMPARE(fileMode(secondName), before.split(QLatin1Char(' '))[1].toInt(nullptr, 8));
    }
}

void TestSafeWriteOwners::appendsOnlyToOwnFileInOwnFolder_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<QString>("folderOwner"); // "user", "root" or "other"
    QTest::addColumn<QString>("file");        // at the log's name: "none", "own" (the user's 0644
                                              // file), "own linked" (with a second name
                                              // elsewhere), "other" (another user's 0666 file)
    QTest::addColumn<QString>("refusal");     // after the log's path ("{base}": the test's folder);
                                              // empty: appended to
    QTest::addColumn<int>("baseMode");        // of the test's folder, root's, that holds "logs"
    const QString inOpenFolder = QStringLiteral(" is in a folder others may write in or move files into; nothing is "
                                                "appended to it");
    const QString notOwn = QStringLiteral(" is not a plain file of the user's own with no other name; nothing is "
                                          "appended to it");
    QTest::newRow("the user's own file in the user's own folder") << 0755 << "user" << "own" << QString() << 0755;
    QTest::newRow("no file yet, in the user's private folder") << 0700 << "user" << "none" << QString() << 0755;
    QTest::newRow("the user's own file in root's folder") << 0755 << "root" << "own" << QString() << 0755;
    QTest::newRow("another user's file open to all, in the user's own folder") << 0755 << "user" << "other" << notOwn << 0755;
    QTest::newRow("the user's own file with a second name") << 0755 << "user" << "own linked" << notOwn << 0755;
    // The user's own file, with its one name, that another member may have moved there.
    QTest::newRow("the user's own file in the user's own folder its group may write in")
        << 0775 << "user" << "own" << inOpenFolder << 0755;
    QTest::newRow("the user's own file in another member's setgid folder of the group")
        << 02770 << "other" << "own" << inOpenFolder << 0755;
    QTest::newRow("the user's own file in root's sticky folder every user may write in")
        << 01777 << "root" << "own" << inOpenFolder << 0755;
    QTest::newRow("the user's own file in another user's folder only he may write in")
        << 0755 << "other" << "own" << inOpenFolder << 0755;
    QTest::newRow("no file yet, in a folder its group may write in") << 0775 << "user" << "none" << inOpenFolder << 0755;
    // The user's own folder, in a folder where another user may rename it aside and move
    // another folder of the user's to its name.
    QTest::newRow("the user's own file in the user's own folder, in a folder every user may write in")
        << 0755 << "user" << "own"
        << QStringLiteral(" is reached through {base}, a folder where others may rename or move what is in it; nothing "
                          "is appended to it")
        << 0777;
}

// A log is appended to only as the user's own plain file with one name, and only in a folder no
// one else may write in: there no one else can have moved a file of the user's to its name.
// Anywhere else nothing is made, appended or changed (the file's mode neither), and the
// refusal names the file. A file appended to, or made, gets the caller's permissions.
void TestSafeWriteOwners::appendsOnlyToOwnFileInOwnFolder()
{
    if (::geteuid() != 0)
        QSKIP("taking the ids of throw-away users needs root");
    QFETCH(int, folderMode);
    QFETCH(QString, folderOwner);
    QFETCH(QString, file);
    QFETCH(QString, refusal);
    QFETCH(int, baseMode);
    const std::vector<uid_t> ids = unusedIds(3);
    QCOMPARE(int(ids.size()), 3);
    const uid_t user = ids[0], other = ids[1];
    const gid_t group = ids[2];
    const QMap<QString, uid_t> owners{{QStringLiteral("user"), user}, {QStringLiteral("root"), 0}, {QStringLiteral("other"), other}};
    QTemporaryDir base;
    const QString root = base.path();
    QVERIFY(QDir(root).mkdir(QStringLiteral("logs")) && QDir(root).mkdir(QStringLiteral("theirs")));
    QVERIFY(giveTo(root, 0, 0, 0755));
    const QString log = root + QStringLiteral("/logs/qe_sql_log.txt");
    if (file.startsWith(QLatin1String("own")))
        QVERIFY(placeFile(log, user, user, 0644, "older line\n"));
    else if (file == QLatin1String("other"))
        QVERIFY(placeFile(log, nobody, nobody, 0666, "another user's\n"));
    if (file == QLatin1String("own linked"))
        QVERIFY(::link(QFile::encodeName(log).constData(), QFile::encodeName(root + QStringLiteral("/theirs/copy")).constData()) == 0);
    QVERIFY(giveTo(root + QStringLiteral("/theirs"), other, other, 0755));
    QVERIFY(giveTo(root + QStringLiteral("/logs"), owners.value(folderOwner), group, folderMode));
    QVERIFY(giveTo(root, 0, 0, baseMode));
    const QMap<QString, QString> before = everythingIn(root);

    const QString said = runAsUser(user, user, {group}, [&] {
        QeSafeWrite::Options ownerOnly;
        ownerOnly.permissions = QFile::ReadOwner | QFile::WriteOwner;
        const QeSafeWrite::Outcome o = QeSafeWrite::AppendBytes(log, "a line\n", ownerOnly);
        return o.ok() ? QStringLiteral("done") : QStringLiteral("step %1: %2").arg(int(o.step)).arg(o.error);
    });

    QMap<QString, QString> expected = before;
    if (refusal.isEmpty()) {
        QCOMPARE(said, QStringLiteral("done"));
        expected[QStringLiteral("logs/qe_sql_log.txt")] =
            QStringLiteral("600 %1:%2 file %3a line\n").arg(user).arg(folderMode & S_ISGID ? group : user).arg(file == QLatin1String("none") ? "" : "older line\n");
    } else {
        QCOMPARE(said, QStringLiteral("step %1: %2%3")
                           .arg(int(QeSafeWrite::Outcome::Open))
                           .arg(log, QString(refusal).replace(QStringLiteral("{base}"), root)));
    }
    QCOMPARE(everythingIn(root), expected);
}

QTEST_GUILESS_MAIN(TestSafeWriteOwners)
#include "tst_safewriteowners.moc"
