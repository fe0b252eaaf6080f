// Files written whole: the permissions and group a replaced file keeps, a write stopped at each
// of its steps (a child process that ends itself there), two writes to one file at once, failed
// writes, and links planted by another user in a folder every user may write to, each through
// the plain write and through a part file a writer fills by name.
#include "platform/QeSafeWrite.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <QDirIterator>
#include <QMap>

#include <cerrno>
#include <cstring>
#include <thread>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using QeSafeWrite::Step;

namespace {

enum class Way { Bytes, ThroughFile };

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

void putFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Writes the bytes the given way; the part-file way writes them by name, as a library would.
QeSafeWrite::Outcome write(Way way, const QString &path, const QByteArray &bytes, const QeSafeWrite::Options &options = {})
{
    if (way == Way::Bytes)
        return QeSafeWrite::WriteBytes(path, bytes, options);
    return QeSafeWrite::WriteThroughFile(
        path,
        [&bytes](const QString &part) {
            FILE *f = std::fopen(QFile::encodeName(part).constData(), "wb");
            if (!f)
                return QStringLiteral("cannot open the part file");
            const bool ok = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) == size_t(bytes.size());
            return std::fclose(f) == 0 && ok ? QString() : QStringLiteral("cannot write the part file");
        },
        options);
}

QStringList filesIn(const QString &folder)
{
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    files.sort();
    return files;
}

constexpr uid_t nobody = 65534;

// Everything under a folder, by path below it: a link's owner and target, a file's mode, group
// and bytes, a folder's mode and owner.
QMap<QString, QString> everythingIn(const QString &folder)
{
    QMap<QString, QString> all;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        QString what = QString::number(st.st_mode & 07777, 8) + QLatin1Char(' ') + QString::number(st.st_uid)
                     + QLatin1Char(':') + QString::number(st.st_gid);
        if (S_ISLNK(st.st_mode))
            what = QStringLiteral("link of %1 to %2").arg(st.st_uid).arg(QFileInfo(path).symLinkTarget());
        else if (S_ISREG(st.st_mode))
            what += QStringLiteral(" file ") + QString::fromLatin1(contents(path));
        all[path.mid(folder.size() + 1)] = what;
    }
    return all;
}

// A link at `link` to `target`, owned by `owner`.
bool plantLink(const QString &target, const QString &link, uid_t owner)
{
    const QByteArray name = QFile::encodeName(link);
    return ::symlink(QFile::encodeName(target).constData(), name.constData()) == 0
        && ::lchown(name.constData(), owner, gid_t(-1)) == 0;
}

} // namespace

Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(Step)

class TestQeSafeWrite : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QeSafeWrite::SetStepHook({}); }

    void permissions_data();
    void permissions();
    void stoppedAtEachStep_data();
    void stoppedAtEachStep();
    void twoWritersAtOnce_data();
    void twoWritersAtOnce();
    void partFileTakenByAnotherWrite();
    void failedWrite_data();
    void failedWrite();
    void fullDisk_data();
    void fullDisk();
    void linksInSharedFolder_data();
    void linksInSharedFolder();
    void replacedFileKeepsGroup_data();
    void replacedFileKeepsGroup();
};

void TestQeSafeWrite::permissions_data()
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
void TestQeSafeWrite::permissions()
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
    QCOMPARE(contents(path), QByteArray("new"));
    QCOMPARE(fileMode(path), mode);
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("book.xlsx")});
}

void TestQeSafeWrite::stoppedAtEachStep_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("hadOld");
    QTest::addColumn<int>("stop");      // a Step, or -1: halfway through the bytes
    QTest::addColumn<bool>("newInPlace");
    const struct { int stop; const char *name; bool newInPlace; } stops[] = {
        {-1, "halfway through the bytes", false},
        {int(Step::PartCreated), "part file made", false},
        {int(Step::PartWritten), "part file written", false},
        {int(Step::Written), "written", false},
        {int(Step::Synced), "synced", false},
        {int(Step::Renamed), "renamed", true},
        {int(Step::FolderSynced), "folder synced", true},
    };
    for (const Way way : {Way::Bytes, Way::ThroughFile}) {
        for (const bool hadOld : {true, false}) {
            for (const auto &s : stops) {
                if (way == Way::Bytes && (s.stop == int(Step::PartCreated) || s.stop == int(Step::PartWritten)))
                    continue;
                QTest::addRow("%s, %s: %s", way == Way::Bytes ? "bytes" : "through a part file",
                              hadOld ? "over a file" : "new", s.name)
                    << way << hadOld << s.stop << s.newInPlace;
            }
        }
    }
}

// A child process writes the file and ends itself at one step, as a kill would end it: the
// target is then the old file (or none) or the whole new one, never an empty or partial file;
// the next write removes a part file the stopped one left.
void TestQeSafeWrite::stoppedAtEachStep()
{
    QFETCH(Way, way);
    QFETCH(bool, hadOld);
    QFETCH(int, stop);
    QFETCH(bool, newInPlace);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    const QByteArray old("the old file"), fresh(1 << 20, 'n');
    if (hadOld)
        putFile(path, old);

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        if (stop < 0) {
            // Ends the process with half the bytes written.
            const auto halfway = [&fresh](QIODevice &out) {
                out.write(fresh.left(fresh.size() / 2));
                static_cast<QFileDevice &>(out).flush();
                ::_exit(0);
                return QString();
            };
            if (way == Way::Bytes) {
                QeSafeWrite::WriteDevice(path, halfway);
            } else {
                QeSafeWrite::WriteThroughFile(path, [&](const QString &part) {
                    QFile f(part);
                    if (f.open(QIODevice::WriteOnly))
                        halfway(f);
                    return QString();
                });
            }
        } else {
            QeSafeWrite::SetStepHook([stop](Step s) {
                if (int(s) == stop)
                    ::_exit(0);
            });
            write(way, path, fresh);
        }
        ::_exit(1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "the write did not reach the step");

    if (newInPlace)
        QCOMPARE(contents(path), fresh);
    else
        QCOMPARE(contents(path), hadOld ? old : QByteArray("<none>"));

    const QeSafeWrite::Outcome next = write(Way::ThroughFile, path, "next");
    QVERIFY2(next.ok(), qPrintable(next.error));
    QCOMPARE(contents(path), QByteArray("next"));
    for (const QString &name : filesIn(dir.path()))
        QVERIFY2(!name.endsWith(QLatin1String(".part")), qPrintable(name));
}

void TestQeSafeWrite::twoWritersAtOnce_data()
{
    QTest::addColumn<Way>("way");
    QTest::newRow("bytes") << Way::Bytes;
    QTest::newRow("through a part file") << Way::ThroughFile;
}

// Two writers write one file at the same time, again and again: each write succeeds, and the
// file is always one writer's whole file.
void TestQeSafeWrite::twoWritersAtOnce()
{
    QFETCH(Way, way);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    const QByteArray a(2 << 20, 'a'), b(3 << 20, 'b');
    QStringList errors[2];
    auto run = [&](int who) {
        for (int i = 0; i < 10; ++i) {
            const QeSafeWrite::Outcome o = write(way, path, who == 0 ? a : b);
            if (!o.ok())
                errors[who] << o.error;
        }
    };
    std::thread first(run, 0), second(run, 1);
    first.join();
    second.join();
    QCOMPARE(errors[0], QStringList());
    QCOMPARE(errors[1], QStringList());
    const QByteArray now = contents(path);
    QVERIFY(now == a || now == b);
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("book.xlsx")});
}

// Another write's clean-up removes this write's part file between its making and its locking,
// and yet another runs while it is being written: the write notices the first and makes another
// part file, which the second leaves alone; the file is this write's, whole.
void TestQeSafeWrite::partFileTakenByAnotherWrite()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    int depth = 0;
    int partsMade = 0;
    QStringList others;
    QeSafeWrite::SetStepHook([&](Step s) {
        if (depth > 0 || (s != Step::PartCreated && s != Step::PartWritten))
            return;
        if (s == Step::PartCreated && ++partsMade > 1)
            return;
        ++depth;
        const QeSafeWrite::Outcome other = write(Way::ThroughFile, path, "another write");
        --depth;
        if (!other.ok())
            others << other.error;
    });
    const QeSafeWrite::Outcome outcome = write(Way::ThroughFile, path, "this write");
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    QCOMPARE(others, QStringList());
    QCOMPARE(partsMade, 2);
    QCOMPARE(contents(path), QByteArray("this write"));
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("book.xlsx")});
}

void TestQeSafeWrite::failedWrite_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<QString>("name");     // the target, in the test's folder
    QTest::addColumn<bool>("refuse");      // the writer refuses
    QTest::addColumn<int>("step");         // Outcome::Step; -1: any (where QSaveFile's unnamed file makes it)
    for (const Way way : {Way::Bytes, Way::ThroughFile}) {
        const char *w = way == Way::Bytes ? "bytes" : "through a part file";
        QTest::addRow("%s: the writer refuses", w) << way << "book.xlsx" << true << int(QeSafeWrite::Outcome::Write);
        QTest::addRow("%s: no such folder", w) << way << "none/book.xlsx" << false << int(QeSafeWrite::Outcome::Open);
        QTest::addRow("%s: name too long", w) << way << QString(300, QLatin1Char('a')) << false << -1;
        QTest::addRow("%s: a folder of that name", w) << way << "folder" << false << int(QeSafeWrite::Outcome::Open);
    }
}

// A failed write says so, at the step that failed, and leaves the earlier file as it was and
// nothing of its own.
void TestQeSafeWrite::failedWrite()
{
    QFETCH(Way, way);
    QFETCH(QString, name);
    QFETCH(bool, refuse);
    QFETCH(int, step);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QString earlier = dir.filePath(QStringLiteral("book.xlsx"));
    putFile(earlier, "the earlier file");
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QeSafeWrite::Outcome outcome;
    if (!refuse) {
        outcome = write(way, path, "new");
    } else if (way == Way::Bytes) {
        outcome = QeSafeWrite::WriteDevice(path, [](QIODevice &out) {
            out.write("half");
            return QStringLiteral("refused");
        });
    } else {
        outcome = QeSafeWrite::WriteThroughFile(path, [](const QString &part) {
            putFile(part, "half");
            return QStringLiteral("refused");
        });
    }
    QVERIFY(!outcome.ok());
    if (step >= 0)
        QCOMPARE(int(outcome.step), step);
    QVERIFY(!outcome.error.isEmpty());
    if (refuse)
        QCOMPARE(outcome.error, QStringLiteral("refused"));
    QCOMPARE(contents(earlier), QByteArray("the earlier file"));
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("book.xlsx")});
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
}

void TestQeSafeWrite::fullDisk_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<int>("room");   // the space left on the disk, in quarters of the file
    QTest::newRow("bytes: a full disk") << Way::Bytes << 0;
    QTest::newRow("bytes: room for half the file") << Way::Bytes << 2;
    QTest::newRow("through a part file: room for the part file, not for its copy") << Way::ThroughFile << 6;
}

// A write to a disk that fills up says what the system says, whether the disk is full at the
// start or fills during a write, and leaves the earlier file as it was and nothing of its own.
void TestQeSafeWrite::fullDisk()
{
    QFETCH(Way, way);
    QFETCH(int, room);
    if (::geteuid() != 0)
        QSKIP("mounting a small file system needs root");
    SmallDisk disk("1m");
    if (!disk.mounted())
        QSKIP("a small file system could not be mounted here");
    const QString path = disk.filePath(QStringLiteral("book.xlsx"));
    putFile(path, "the earlier file");
    const QByteArray bytes(256 * 1024, 'n');
    QVERIFY(disk.fillUpTo(QStringLiteral("filler"), bytes.size() * room / 4));
    const QeSafeWrite::Outcome outcome = write(way, path, bytes);
    QVERIFY(!outcome.ok());
    QCOMPARE(outcome.error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    QCOMPARE(contents(path), QByteArray("the earlier file"));
    QCOMPARE(filesIn(disk.path()), (QStringList{QStringLiteral("book.xlsx"), QStringLiteral("filler")}));
}

void TestQeSafeWrite::linksInSharedFolder_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<int>("folderMode");      // of "shared", the folder the user writes to
    QTest::addColumn<int>("folderOwner");
    QTest::addColumn<QStringList>("links");   // "owner link target": the link below the test's
                                              // folder; a target starting with "/" as well
    QTest::addColumn<QString>("name");        // the file written, below the test's folder
    QTest::addColumn<QString>("refused");     // the link refused; empty: the write goes through
    QTest::addColumn<QString>("written");     // the file that gets the bytes, where one does
    const QString other = QString::number(nobody);
    const QString mine = QStringLiteral("0");
    const QString book = QStringLiteral("shared/book.xlsx");
    struct Case {
        const char *name;
        int folderMode, folderOwner;
        QStringList links;
        QString write, refused, written;
    };
    const Case cases[] = {
        // Another user's link in a sticky folder every user may write to.
        {"to a file of the user", 01777, 0, {other + " shared/book.xlsx /home/profile"}, book, book, {}},
        {"written as a relative target", 01777, 0, {other + " shared/book.xlsx ../home/profile"}, book, book, {}},
        {"dangling", 01777, 0, {other + " shared/book.xlsx /home/new.xlsx"}, book, book, {}},
        {"into another user's open folder", 01777, 0, {other + " shared/book.xlsx /theirs/book.xlsx"}, book, book, {}},
        {"reached through the user's own link", 01777, 0,
         {mine + " shared/book.xlsx hop", other + " shared/hop /home/profile"}, book, QStringLiteral("shared/hop"), {}},
        {"a folder on the way", 01777, 0, {other + " shared/dir /home"}, QStringLiteral("shared/dir/profile"),
         QStringLiteral("shared/dir"), {}},
        {"owned by neither the user nor the folder's owner", 01777, int(nobody - 1),
         {other + " shared/book.xlsx /home/profile"}, book, book, {}},
        // Links the rule follows.
        {"the user's own link", 01777, 0, {mine + " shared/book.xlsx /home/profile"}, book, {}, QStringLiteral("home/profile")},
        {"the user's own dangling link", 01777, 0, {mine + " shared/book.xlsx /home/new.xlsx"}, book, {},
         QStringLiteral("home/new.xlsx")},
        {"a link of the folder's owner", 01777, int(nobody), {other + " shared/book.xlsx /home/profile"}, book, {},
         QStringLiteral("home/profile")},
        {"a folder not sticky", 0777, 0, {other + " shared/book.xlsx /home/profile"}, book, {}, QStringLiteral("home/profile")},
        {"a sticky folder not every user may write to", 01775, 0, {other + " shared/book.xlsx /home/profile"}, book, {},
         QStringLiteral("home/profile")},
        {"a chain of the user's links", 01777, 0,
         {mine + " shared/book.xlsx hop", mine + " shared/hop ../home/profile"}, book, {}, QStringLiteral("home/profile")},
        {"a folder of the user's on the way", 01777, 0, {mine + " shared/dir /home"}, QStringLiteral("shared/dir/profile"),
         {}, QStringLiteral("home/profile")},
    };
    for (const Way way : {Way::Bytes, Way::ThroughFile}) {
        for (const Case &c : cases) {
            QTest::addRow("%s: %s", way == Way::Bytes ? "bytes" : "through a part file", c.name)
                << way << c.folderMode << c.folderOwner << c.links << c.write << c.refused << c.written;
        }
    }
}

// A link in a sticky folder every user may write to is followed only when the user or the
// folder's owner owns it, each link on the way: another's is refused with its name, and nothing
// anywhere is written, made or changed. A link the rule follows is followed as before: the file
// it leads to gets the bytes and the link stays.
void TestQeSafeWrite::linksInSharedFolder()
{
    if (::geteuid() != 0)
        QSKIP("planting another user's link needs root");
    QFETCH(Way, way);
    QFETCH(int, folderMode);
    QFETCH(int, folderOwner);
    QFETCH(QStringList, links);
    QFETCH(QString, name);
    QFETCH(QString, refused);
    QFETCH(QString, written);
    QTemporaryDir base;
    const QString root = base.path();
    QDir dir(root);
    for (const char *folder : {"shared", "home", "theirs"})
        QVERIFY(dir.mkdir(QLatin1String(folder)));
    putFile(dir.filePath(QStringLiteral("home/profile")), "the user's own file");
    // Another user's folder that every user may write to.
    const QByteArray theirs = QFile::encodeName(dir.filePath(QStringLiteral("theirs")));
    QVERIFY(::chown(theirs.constData(), nobody, nobody) == 0 && ::chmod(theirs.constData(), 0777) == 0);
    for (const QString &link : links) {
        const QStringList parts = link.split(QLatin1Char(' '));
        const QString target = parts[2].startsWith(QLatin1Char('/')) ? root + parts[2] : parts[2];
        QVERIFY(plantLink(target, dir.filePath(parts[1]), uid_t(parts[0].toUInt())));
    }
    const QByteArray shared = QFile::encodeName(dir.filePath(QStringLiteral("shared")));
    QVERIFY(::chown(shared.constData(), uid_t(folderOwner), gid_t(-1)) == 0);
    QVERIFY(::chmod(shared.constData(), mode_t(folderMode)) == 0);
    const QMap<QString, QString> before = everythingIn(root);

    QeSafeWrite::Outcome outcome;
    withUmask(0022, [&] { outcome = write(way, dir.filePath(name), "new"); });

    QMap<QString, QString> expected = before;
    if (refused.isEmpty()) {
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        expected[written] = QStringLiteral("644 0:0 file new");
    } else {
        QVERIFY(!outcome.ok());
        QCOMPARE(int(outcome.step), int(QeSafeWrite::Outcome::Open));
        QCOMPARE(outcome.error, QStringLiteral("%1 is a link owned by another user in a folder that every user may "
                                               "write to; such a link is not followed")
                                    .arg(dir.filePath(refused)));
    }
    QCOMPARE(everythingIn(root), expected);
}

void TestQeSafeWrite::replacedFileKeepsGroup_data()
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
void TestQeSafeWrite::replacedFileKeepsGroup()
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
        if (!asRoot) {
            const gid_t groups[] = {shared};
            if (::setgroups(member ? 1 : 0, groups) != 0 || ::setresgid(nobody, nobody, nobody) != 0
                || ::setresuid(nobody, nobody, nobody) != 0)
                ::_exit(2);
        }
        ::_exit(write(way, path, "new").ok() ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    struct stat st;
    QVERIFY(::stat(native.constData(), &st) == 0);
    QCOMPARE(contents(path), QByteArray("new"));
    QCOMPARE(int(st.st_mode & 07777), 0640);
    QCOMPARE(st.st_gid, kept ? shared : own);
    QCOMPARE(filesIn(folder), QStringList{QStringLiteral("book.xlsx")});
}

QTEST_GUILESS_MAIN(TestQeSafeWrite)
#include "tst_qesafewrite.moc"
