// Files written whole: the permissions and group a replaced file keeps, and only from the user's
// own file, a write stopped at each of its steps (a child process that ends itself there), two
// writes to one file at once, failed writes and failed syncs, paths read as the system reads
// them, the file and the folder synced, a folder the user may not read, part folders of any name
// and what the next write removes of them (and of working folders), and links planted by another
// user in a folder every user may write to, once and in a race against thousands of writes; each
// through the plain write and through a part file a writer fills by name.
#include "platform/QeSafeWrite.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <QDirIterator>
#include <QMap>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using QeSafeWrite::Step;

namespace {

enum class Way { Bytes, Device, ThroughFile };

// What a row does to a folder a stopped write left (or puts at a part name in its place).
enum class Leftover {
    AsLeft,            // nothing: as the stopped write left it
    Held,              // a running write holds it
    ForAnotherTarget,  // a stopped write of another target with the same part names left it
    FileAdded,         // the user's file put in it too
    MarkLinked,        // its mark given a second name
    FileLinked,        // the new file in it given a second name
    OpenToOthers,      // others may write in it
    OpenToGroup,       // its group may write in it (0770), every user nothing
    Renamed,           // given another name of a part name's look
    OthersOwn,         // another user's
    UsersFolder,       // a folder of the user's files at a part name
    UsersFile,         // a file of the user's at a part name
    HardLink,          // a second name of the user's 0666 file at a part name
    // Working folders only:
    LinkInside,        // a link in it to the user's own file
    FolderInside,      // a folder in it, holding a file
    ReadableByOthers,  // others may read and enter it (0755)
    ReadableByGroup,   // its group may read and enter it (0750), every user nothing
    LinkAtName,        // moved away, and a link to it at its name
};


// A sync a write asked for: of what, the object synced as it was then, and the steps the write
// had reached by then.
struct SyncSeen {
    QeSafeWrite::Sync what;
    struct stat object;
    std::vector<Step> after;
};

// Records every sync and every step of the writes made while it lives, syncing as the system
// does unless told to fail one kind with an error.
class SyncRecorder {
public:
    explicit SyncRecorder(std::optional<QeSafeWrite::Sync> failing = {}, int error = 0)
    {
        QeSafeWrite::SetStepHook([this](Step s) { steps.push_back(s); });
        QeSafeWrite::SetSyncCall([this, failing, error](QeSafeWrite::Sync what, int fd) {
            SyncSeen seen{what, {}, steps};
            ::fstat(fd, &seen.object);
            syncs.push_back(seen);
            if (failing == what) {
                errno = error;
                return -1;
            }
            return what == QeSafeWrite::Sync::Disk ? ::syncfs(fd) : ::fsync(fd);
        });
    }
    ~SyncRecorder()
    {
        QeSafeWrite::SetStepHook({});
        QeSafeWrite::SetSyncCall({});
    }
    // The syncs of `what` of the object at `path` (for Disk: of any object on its disk).
    std::vector<SyncSeen> of(QeSafeWrite::Sync what, const QString &path) const
    {
        std::vector<SyncSeen> found;
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return found;
        for (const SyncSeen &s : syncs) {
            if (s.what == what && s.object.st_dev == st.st_dev && (what == QeSafeWrite::Sync::Disk || s.object.st_ino == st.st_ino))
                found.push_back(s);
        }
        return found;
    }
    std::vector<Step> steps;
    std::vector<SyncSeen> syncs;
};

bool reached(const std::vector<Step> &steps, Step step) { return std::find(steps.begin(), steps.end(), step) != steps.end(); }

const char *wayName(Way way)
{
    return way == Way::Bytes ? "bytes" : way == Way::Device ? "device" : "through a part file";
}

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

// Writes the bytes the given way: the device way in small blocks, as a document writer does;
// the part-file way by name, as a library would, saying what the system said where it fails.
QeSafeWrite::Outcome write(Way way, const QString &path, const QByteArray &bytes, const QeSafeWrite::Options &options = {})
{
    if (way == Way::Bytes)
        return QeSafeWrite::WriteBytes(path, bytes, options);
    if (way == Way::Device) {
        return QeSafeWrite::WriteDevice(
            path,
            [&bytes](QIODevice &out) {
                for (qsizetype at = 0; at < bytes.size(); at += 4096) {
                    const QByteArray block = bytes.mid(at, 4096);
                    if (out.write(block) != block.size())
                        return out.errorString();
                }
                return QString();
            },
            options);
    }
    return QeSafeWrite::WriteThroughFile(
        path,
        [&bytes](const QString &part) {
            FILE *f = std::fopen(QFile::encodeName(part).constData(), "wb");
            if (!f)
                return QString::fromLocal8Bit(std::strerror(errno));
            const bool ok = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) == size_t(bytes.size());
            const int error = errno;
            if (std::fclose(f) != 0 || !ok)
                return QString::fromLocal8Bit(std::strerror(ok ? errno : error));
            return QString();
        },
        options);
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

// Ids that no user and no group of this machine has, for throw-away users of a test.
std::vector<uid_t> unusedIds(int count)
{
    std::vector<uid_t> ids;
    for (uid_t id = 61000; id < 65000 && int(ids.size()) < count; ++id) {
        if (!::getpwuid(id) && !::getgrgid(id))
            ids.push_back(id);
    }
    return ids;
}

// Turns the process into the user `uid` with the group `gid` and the further groups given.
bool becomeUser(uid_t uid, gid_t gid, const std::vector<gid_t> &groups = {})
{
    return ::setgroups(groups.size(), groups.data()) == 0 && ::setresgid(gid, gid, gid) == 0
        && ::setresuid(uid, uid, uid) == 0;
}

bool giveTo(const QString &path, uid_t uid, gid_t gid, int mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::lchown(name.constData(), uid, gid) == 0 && ::chmod(name.constData(), mode_t(mode)) == 0;
}

// The folders this process holds open now, by the path each is at.
std::set<QString> openFolders()
{
    std::set<QString> folders;
    for (const QFileInfo &fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::AllEntries | QDir::System)) {
        const QString target = fd.symLinkTarget();
        if (QFileInfo(target).isDir())
            folders.insert(target);
    }
    return folders;
}

// Writes the whole text to the pipe `fd` (a child's report); false where it could not.
bool report(int fd, const QByteArray &text)
{
    for (qsizetype at = 0; at < text.size();) {
        const ssize_t n = ::write(fd, text.constData() + at, size_t(text.size() - at));
        if (n <= 0)
            return false;
        at += n;
    }
    return true;
}

// Reads the pipe `fd` to its end (a child's report) and closes it.
QByteArray reportOf(int fd)
{
    QByteArray said;
    char block[4096];
    for (ssize_t n; (n = ::read(fd, block, sizeof block)) != 0;) {
        if (n > 0)
            said.append(block, n);
        else if (errno != EINTR)
            break;
    }
    ::close(fd);
    return said;
}

// Runs `action` in a child process that has become the user `uid` (group `gid`, further groups
// `groups`) and keeps root only as its saved id, so that AsRoot can act for another user in
// the middle of the action (root only). Gives the text the action gave, or why it gave none.
QString runAsUser(uid_t uid, gid_t gid, const std::vector<gid_t> &groups, const std::function<QString()> &action)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = ::fork();
    if (child < 0)
        return QStringLiteral("no child");
    if (child == 0) {
        ::close(pipe[0]);
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(gid, gid, gid) != 0
            || ::setresuid(uid, uid, 0) != 0)
            ::_exit(2);
        ::umask(022);
        ::_exit(report(pipe[1], action().toUtf8()) ? 0 : 3);
    }
    ::close(pipe[1]);
    const QByteArray said = reportOf(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("the child ended with %1").arg(status);
    return QString::fromUtf8(said);
}

// In a child of runAsUser: acts as root for a moment, as another user (or the system) would.
void asRoot(const std::function<void()> &action)
{
    const uid_t user = ::geteuid();
    if (::seteuid(0) != 0)
        return;
    action();
    (void)::seteuid(user);
}

// Puts a file of `owner` and `group` with `mode` and `bytes` at `path`, in one rename.
bool placeFile(const QString &path, uid_t owner, gid_t group, int mode, const QByteArray &bytes)
{
    const QString made = path + QStringLiteral(".placed");
    QFile f(made);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    const QByteArray native = QFile::encodeName(made);
    return ::chown(native.constData(), owner, group) == 0 && ::chmod(native.constData(), mode_t(mode)) == 0
        && ::rename(native.constData(), QFile::encodeName(path).constData()) == 0;
}

// Gives the folder at `path` an access list that lets the user `uid` read, enter and write in it,
// keeping what its mode gives its owner, group and every user (the list's mask lets all of
// that through). Written as the system keeps the list, so no tool is needed; gives 0 or errno.
int allowToWrite(const QString &path, uid_t uid)
{
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) != 0)
        return errno;
    // The layout of "system.posix_acl_access": a version, then entries of a tag, permissions and
    // an id, in the order of their tags.
    struct Entry {
        quint16 tag, perm;
        quint32 id;
    };
    constexpr quint16 userObj = 0x01, user = 0x02, groupObj = 0x04, mask = 0x10, other = 0x20;
    constexpr quint32 noId = 0xffffffff;
    const Entry entries[] = {
        {userObj, quint16((st.st_mode >> 6) & 7), noId}, {user, 7, quint32(uid)},
        {groupObj, quint16((st.st_mode >> 3) & 7), noId}, {mask, 7, noId},
        {other, quint16(st.st_mode & 7), noId},
    };
    QByteArray list;
    const quint32 version = 2;
    list.append(reinterpret_cast<const char *>(&version), sizeof version);
    for (const Entry &e : entries) {
        list.append(reinterpret_cast<const char *>(&e.tag), 2);
        list.append(reinterpret_cast<const char *>(&e.perm), 2);
        list.append(reinterpret_cast<const char *>(&e.id), 4);
    }
    return ::setxattr(native.constData(), "system.posix_acl_access", list.constData(), size_t(list.size()), 0) == 0
             ? 0
             : errno;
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
Q_DECLARE_METATYPE(Leftover)

class TestQeSafeWrite : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        QeSafeWrite::SetStepHook({});
        QeSafeWrite::SetSyncCall({});
    }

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
    void linksOnAWayOthersMayChange_data();
    void linksOnAWayOthersMayChange();
    void replacedFileKeepsGroup_data();
    void replacedFileKeepsGroup();
    void takesNothingOfAnotherUsersFile_data();
    void takesNothingOfAnotherUsersFile();
    void pathsAsTheSystemReadsThem_data();
    void pathsAsTheSystemReadsThem();
    void syncsTheFolderWrittenTo_data();
    void syncsTheFolderWrittenTo();
    void syncsTheFileAndTheFolder_data();
    void syncsTheFileAndTheFolder();
    void folderTheUserMayNotRead_data();
    void folderTheUserMayNotRead();
    void partFileOfAnyName_data();
    void partFileOfAnyName();
    void removesOnlyItsOwnLeftovers_data();
    void removesOnlyItsOwnLeftovers();
    void workFolders_data();
    void workFolders();
    void workFolderFilesByHandle();
    void raceWithPlantedLinks_data();
    void raceWithPlantedLinks();
    void appendsOnlyToOwnFileInOwnFolder_data();
    void appendsOnlyToOwnFileInOwnFolder();
    void writesIntoTheFolderItWalked();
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
    QCOMPARE(entriesIn(dir.path()), QStringList{QStringLiteral("book.xlsx")});
}

void TestQeSafeWrite::stoppedAtEachStep_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<bool>("hadOld");
    QTest::addColumn<int>("stop");      // a Step, or -1: halfway through the bytes
    QTest::addColumn<bool>("newInPlace");
    const struct { int stop; const char *name; bool newInPlace; } stops[] = {
        {-1, "halfway through the bytes", false},
        {int(Step::FolderMade), "part folder made, not yet marked", false},
        {int(Step::PartCreated), "part file made", false},
        {int(Step::PartWritten), "part file written", false},
        {int(Step::Written), "written", false},
        {int(Step::Synced), "synced", false},
        {int(Step::Renamed), "renamed", true},
        {int(Step::FolderSynced), "folder synced", true},
        {int(Step::FolderEmptied), "part folder emptied, not yet removed", true},
    };
    for (const Way way : {Way::Bytes, Way::ThroughFile}) {
        for (const bool hadOld : {true, false}) {
            for (const auto &s : stops) {
                if (way == Way::Bytes && s.stop == int(Step::PartWritten))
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
// the next write removes the part folder the stopped one left, an empty one too (stopped before
// its mark was written, or after it was removed).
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
    QCOMPARE(entriesIn(dir.path()), QStringList{QStringLiteral("book.xlsx")});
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
    QCOMPARE(entriesIn(dir.path()), QStringList{QStringLiteral("book.xlsx")});
}

// Another write's clean-up removes this write's part folder between its making and its locking
// (empty, it is taken for a stopped write's), and yet another runs while it is being written:
// the write notices the first and makes another part folder, which the second leaves alone; the
// file is this write's, whole.
void TestQeSafeWrite::partFileTakenByAnotherWrite()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    int depth = 0;
    int partsMade = 0;
    QStringList others;
    QeSafeWrite::SetStepHook([&](Step s) {
        if (depth > 0 || (s != Step::FolderMade && s != Step::PartWritten))
            return;
        if (s == Step::FolderMade && ++partsMade > 1)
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
    QCOMPARE(entriesIn(dir.path()), QStringList{QStringLiteral("book.xlsx")});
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
    QCOMPARE(entriesIn(dir.path()), (QStringList{QStringLiteral("book.xlsx"), QStringLiteral("folder")}));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
}

void TestQeSafeWrite::fullDisk_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<int>("room");   // the space left on the disk, in quarters of the file
    QTest::addColumn<bool>("fits");
    QTest::newRow("bytes: a full disk") << Way::Bytes << 0 << false;
    QTest::newRow("bytes: room for half the file") << Way::Bytes << 2 << false;
    QTest::newRow("through a part file: room for half the file") << Way::ThroughFile << 2 << false;
    QTest::newRow("through a part file: room for the file once, not for a copy") << Way::ThroughFile << 6 << true;
}

// A write to a disk that fills up says what the system says, as a failed write, whether the disk
// is full at the start or fills during a write, and leaves the earlier file as it was and nothing
// of its own. The part file a writer fills goes into place as it is: it needs room for itself
// once.
void TestQeSafeWrite::fullDisk()
{
    QFETCH(Way, way);
    QFETCH(int, room);
    QFETCH(bool, fits);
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
    if (fits) {
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        QCOMPARE(contents(path), bytes);
        QCOMPARE(entriesIn(disk.path()), (QStringList{QStringLiteral("book.xlsx"), QStringLiteral("filler")}));
        return;
    }
    QVERIFY(!outcome.ok());
    QCOMPARE(int(outcome.step), int(QeSafeWrite::Outcome::Write));
    QCOMPARE(outcome.error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    QCOMPARE(contents(path), QByteArray("the earlier file"));
    QCOMPARE(entriesIn(disk.path()), (QStringList{QStringLiteral("book.xlsx"), QStringLiteral("filler")}));
}

void TestQeSafeWrite::linksInSharedFolder_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<int>("folderMode");      // of "shared", the folder the user writes to
    QTest::addColumn<QString>("folderOwner"); // of "shared": "user", "root", "other" or "third"
    QTest::addColumn<QStringList>("links");   // "owner link target": the link below the test's
                                              // folder; a target starting with "/" as well; the
                                              // owner "user2": the user's, with a second name
    QTest::addColumn<QString>("name");        // the file written, below the test's folder
    QTest::addColumn<QString>("refused");     // the link refused; empty: the write goes through
    QTest::addColumn<QString>("written");     // the file that gets the bytes, where one does
    QTest::addColumn<bool>("othersByList");   // an access list of "shared" lets "other" write in it
    const QString book = QStringLiteral("shared/book.xlsx");
    const QString profile = QStringLiteral("home/profile");
    const QStringList othersToProfile{QStringLiteral("other shared/book.xlsx /home/profile")};
    // The user's own shortcut to the user's private books, moved to the name by another member
    // of the group (or the folder's owner), who may rename entries there.
    const QStringList ownToBooks{QStringLiteral("user shared/book.xlsx /home/books.db")};
    const QStringList rootsToProfile{QStringLiteral("root shared/book.xlsx /home/profile")};
    const QStringList ownFolderOnTheWay{QStringLiteral("user shared/dir /home")};
    const QString inDir = QStringLiteral("shared/dir/books.db");
    const QString dir = QStringLiteral("shared/dir");
    struct Case {
        const char *name;
        int folderMode;
        const char *folderOwner;
        QStringList links;
        QString write, refused, written;
        bool othersByList = false; // another user may write in "shared" by its access list
    };
    const Case cases[] = {
        // Another user's link in a sticky folder every user may write to.
        {"to a file of the user", 01777, "root", othersToProfile, book, book, {}},
        {"written as a relative target", 01777, "root", {QStringLiteral("other shared/book.xlsx ../home/profile")}, book,
         book, {}},
        {"dangling", 01777, "root", {QStringLiteral("other shared/book.xlsx /home/new.xlsx")}, book, book, {}},
        {"into another user's open folder", 01777, "root", {QStringLiteral("other shared/book.xlsx /theirs/book.xlsx")},
         book, book, {}},
        {"reached through the user's own link (the first on the way is refused)", 01777, "root",
         {QStringLiteral("user shared/book.xlsx hop"), QStringLiteral("other shared/hop /home/profile")}, book, book, {}},
        {"a folder on the way", 01777, "root", {QStringLiteral("other shared/dir /home")}, QStringLiteral("shared/dir/profile"),
         dir, {}},
        {"owned by neither the user nor the folder's owner", 01777, "third", othersToProfile, book, book, {}},
        {"a link of the folder's owner", 01777, "other", othersToProfile, book, book, {}},
        // Another user's link in any other folder that anyone but the user may write in.
        {"a folder every user may write in, not sticky", 0777, "root", othersToProfile, book, book, {}},
        {"a sticky folder its group may write in", 01775, "root", othersToProfile, book, book, {}},
        {"a setgid folder of the group, to the user's private books", 02775, "other",
         {QStringLiteral("other shared/book.xlsx /home/books.db")}, book, book, {}},
        {"the user's own setgid folder of the group", 02775, "user", othersToProfile, book, book, {}},
        {"another user's sticky drop folder", 01733, "other", othersToProfile, book, book, {}},
        {"another user's drop folder", 0733, "other", othersToProfile, book, book, {}},
        {"another user's folder only he may write in", 0755, "other", othersToProfile, book, book, {}},
        // The user's own link, or root's, where someone else may have moved it to the name.
        {"the user's own link in the user's own setgid folder of the group", 02775, "user", ownToBooks, book, book, {}},
        {"the user's own link in the group's setgid folder", 02775, "other", ownToBooks, book, book, {}},
        {"the user's own link in the group's sticky setgid folder", 03775, "other", ownToBooks, book, book, {}},
        {"the user's own link in a folder every user may write in, not sticky", 0777, "root", ownToBooks, book, book, {}},
        {"the user's own link in another user's sticky folder every user may write in", 01777, "other", ownToBooks, book,
         book, {}},
        {"the user's own link in another user's sticky drop folder", 01733, "other", ownToBooks, book, book, {}},
        {"the user's own link in another user's drop folder", 0733, "other", ownToBooks, book, book, {}},
        {"the user's own link with a second name in a sticky folder every user may write in", 01777, "root",
         {QStringLiteral("user2 shared/book.xlsx /home/books.db")}, book, book, {}},
        {"the user's own link as a folder on the way, in the user's own setgid folder", 02775, "user", ownFolderOnTheWay,
         inDir, dir, {}},
        {"the user's own link as a folder on the way, in the group's setgid folder", 02775, "other", ownFolderOnTheWay,
         inDir, dir, {}},
        {"the user's own link as a folder on the way, in another user's sticky folder", 01777, "other", ownFolderOnTheWay,
         inDir, dir, {}},
        {"root's link in a setgid folder of the group", 02775, "other", rootsToProfile, book, book, {}},
        {"root's link in a folder every user may write in, not sticky", 0777, "root", rootsToProfile, book, book, {}},
        // A sticky folder others may write in follows no link either: anyone who may write in it
        // may move an entry into it, and a moved link keeps its owner and its one name.
        {"the user's own link in root's sticky folder every user may write in", 01777, "root",
         {QStringLiteral("user shared/book.xlsx /home/profile")}, book, book, {}},
        {"the user's own dangling link in root's sticky folder every user may write in", 01777, "root",
         {QStringLiteral("user shared/book.xlsx /home/new.xlsx")}, book, book, {}},
        {"root's link in root's sticky folder every user may write in", 01777, "root", rootsToProfile, book, book, {}},
        {"a chain of the user's links in root's sticky folder every user may write in", 01777, "root",
         {QStringLiteral("user shared/book.xlsx hop"), QStringLiteral("user shared/hop ../home/profile")}, book, book, {}},
        {"the user's own link as a folder on the way, in root's sticky folder every user may write in", 01777, "root",
         ownFolderOnTheWay, QStringLiteral("shared/dir/profile"), dir, {}},
        {"the user's own link before \"..\", in root's sticky folder every user may write in", 01777, "root",
         ownFolderOnTheWay, QStringLiteral("shared/dir/../shared/book.xlsx"), dir, {}},
        {"the user's own link in the user's own sticky folder every user may write in", 01777, "user",
         {QStringLiteral("user shared/book.xlsx /home/profile")}, book, book, {}},
        {"the user's own link in a sticky folder of root's its group may write in", 01775, "root",
         {QStringLiteral("user shared/book.xlsx /home/profile")}, book, book, {}},
        {"the user's own link in root's sticky setgid folder of the group", 03775, "root", ownToBooks, book, book, {}},
        {"root's link in the user's own sticky setgid folder of the group", 03775, "user", rootsToProfile, book, book, {}},
        {"the user's own link in root's setgid folder of the group", 02775, "root", ownToBooks, book, book, {}},
        // A folder whose mode lets only its owner write, but whose access list lets another user
        // write: the list's mask shows in the group bits.
        {"the user's own link in the user's own sticky folder another user may write in by its access list", 01755,
         "user", ownToBooks, book, book, {}, true},
        {"root's link in root's folder another user may write in by its access list", 01755, "root", rootsToProfile, book,
         book, {}, true},
        // Links the rule follows: where no one but the user and root can have put them.
        {"the user's own dangling link in the user's own folder", 0755, "user",
         {QStringLiteral("user shared/book.xlsx /home/new.xlsx")}, book, {}, QStringLiteral("home/new.xlsx")},
        {"a chain of the user's links in the user's own folder", 0755, "user",
         {QStringLiteral("user shared/book.xlsx hop"), QStringLiteral("user shared/hop ../home/profile")}, book, {}, profile},
        {"the user's own link before \"..\", in the user's private folder", 0700, "user", ownFolderOnTheWay,
         QStringLiteral("shared/dir/../home/profile"), {}, profile},
        {"root's link in the user's own sticky folder only the user may write in", 01755, "user", rootsToProfile, book, {},
         profile},
        {"the user's own link in the user's private folder", 0700, "user",
         {QStringLiteral("user shared/book.xlsx /home/profile")}, book, {}, profile},
        {"the user's own link in the user's own folder", 0755, "user", {QStringLiteral("user shared/book.xlsx /home/profile")},
         book, {}, profile},
        {"a folder of the user's on the way, in the user's private folder", 0700, "user", {QStringLiteral("user shared/dir /home")},
         QStringLiteral("shared/dir/profile"), {}, profile},
        {"another user's link in the user's own folder", 0755, "user", othersToProfile, book, {}, profile},
        {"another user's link in a folder only root may write in", 0755, "root", othersToProfile, book, {}, profile},
        {"root's link in a folder only root may write in", 0755, "root", rootsToProfile, book, {}, profile},
    };
    for (const Way way : {Way::Bytes, Way::ThroughFile}) {
        for (const Case &c : cases) {
            QTest::addRow("%s: %s", wayName(way), c.name) << way << c.folderMode << QString::fromLatin1(c.folderOwner)
                                                          << c.links << c.write << c.refused << c.written
                                                          << c.othersByList;
        }
    }
}

// A link, at the file's name or as a folder on the way (before a ".." too), is followed only
// where no one but the user and root can have put it at that name: in a folder of the user's or
// root's that no one else may write in, by its mode or by its access list. Anywhere else the
// link is refused with its name, whoever owns it and sticky or not (another member of the group,
// or anyone in a folder every user may write in, may have moved the user's own link there), and
// nothing anywhere is written, made or changed. A link the rule follows is followed as before:
// the file it leads to gets the bytes and the link stays. The user is a throw-away user, a
// member of the group of "other", the user who plants most links.
void TestQeSafeWrite::linksInSharedFolder()
{
    if (::geteuid() != 0)
        QSKIP("planting another user's link and taking the ids of throw-away users needs root");
    QFETCH(Way, way);
    QFETCH(int, folderMode);
    QFETCH(QString, folderOwner);
    QFETCH(QStringList, links);
    QFETCH(QString, name);
    QFETCH(QString, refused);
    QFETCH(QString, written);
    QFETCH(bool, othersByList);
    const std::vector<uid_t> ids = unusedIds(4);
    QCOMPARE(int(ids.size()), 4);
    const uid_t user = ids[0];
    const gid_t group = ids[3];
    const QMap<QString, uid_t> owners{{QStringLiteral("user"), user},
                                      {QStringLiteral("root"), 0},
                                      {QStringLiteral("other"), ids[1]},
                                      {QStringLiteral("third"), ids[2]}};
    QTemporaryDir base;
    const QString root = base.path();
    QDir dir(root);
    QVERIFY(giveTo(root, 0, 0, 0755));
    for (const char *folder : {"shared", "home", "theirs"})
        QVERIFY(dir.mkdir(QLatin1String(folder)));
    // The user's private folder, and another user's folder that every user may write to.
    QVERIFY(placeFile(dir.filePath(QStringLiteral("home/profile")), user, user, 0644, "the user's own file"));
    QVERIFY(placeFile(dir.filePath(QStringLiteral("home/books.db")), user, user, 0600, "the user's books"));
    QVERIFY(giveTo(dir.filePath(QStringLiteral("home")), user, user, 0700));
    QVERIFY(giveTo(dir.filePath(QStringLiteral("theirs")), owners[QStringLiteral("other")], owners[QStringLiteral("other")],
                   0777));
    for (const QString &link : links) {
        const QStringList parts = link.split(QLatin1Char(' '));
        const QString target = parts[2].startsWith(QLatin1Char('/')) ? root + parts[2] : parts[2];
        const bool second = parts[0] == QStringLiteral("user2");
        QVERIFY(plantLink(target, dir.filePath(parts[1]), owners.value(second ? QStringLiteral("user") : parts[0])));
        // A second name of the link itself, in another user's folder.
        if (second) {
            QVERIFY(::linkat(AT_FDCWD, QFile::encodeName(dir.filePath(parts[1])).constData(), AT_FDCWD,
                             QFile::encodeName(dir.filePath(QStringLiteral("theirs/second"))).constData(), 0)
                    == 0);
        }
    }
    QVERIFY(giveTo(dir.filePath(QStringLiteral("shared")), owners.value(folderOwner), group, folderMode));
    if (othersByList) {
        const int error = allowToWrite(dir.filePath(QStringLiteral("shared")), owners[QStringLiteral("other")]);
        if (error == ENOTSUP)
            QSKIP("this file system keeps no access lists");
        QCOMPARE(error, 0);
        // The list's mask is what the group bits now say.
        QVERIFY(fileMode(dir.filePath(QStringLiteral("shared"))) & S_IWGRP);
    }
    const QMap<QString, QString> before = everythingIn(root);

    const QString said = runAsUser(user, user, {group}, [&] {
        const QeSafeWrite::Outcome o = write(way, dir.filePath(name), "new");
        return o.ok() ? QStringLiteral("done") : QStringLiteral("step %1: %2").arg(int(o.step)).arg(o.error);
    });

    QMap<QString, QString> expected = before;
    if (refused.isEmpty()) {
        QCOMPARE(said, QStringLiteral("done"));
        expected[written] = QStringLiteral("644 %1:%1 file new").arg(user);
    } else {
        QCOMPARE(said, QStringLiteral("step %1: %2 is a link in a folder where others may put or move links; such a link "
                                      "is not followed")
                           .arg(int(QeSafeWrite::Outcome::Open))
                           .arg(dir.filePath(refused)));
    }
    QCOMPARE(everythingIn(root), expected);
}

void TestQeSafeWrite::linksOnAWayOthersMayChange_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<int>("teamMode");         // of "team", the folder above the user's folder
    QTest::addColumn<QString>("teamOwner");    // "user", "root" or "other"
    QTest::addColumn<QString>("name");         // the file written, below "team/reports"
    QTest::addColumn<QString>("refused");      // the link refused, below "team/reports"; empty: followed
    const struct {
        const char *row;
        int teamMode;
        const char *teamOwner;
        QString name, refused;
    } cases[] = {
        // Another member may rename "reports" aside and another folder of the user's, links and
        // all, to its name: the link is not followed, though its own folder is the user's alone.
        {"a team folder every user may write in", 0777, "root", QStringLiteral("out.pdf"),
         QStringLiteral("out.pdf")},
        {"a setgid team folder of the group", 02775, "other", QStringLiteral("out.pdf"), QStringLiteral("out.pdf")},
        {"another user's sticky folder, whose owner may rename anything in it", 01777, "other", QStringLiteral("out.pdf"),
         QStringLiteral("out.pdf")},
        {"a team folder every user may write in, the link a folder on the way", 0777, "root",
         QStringLiteral("dir/profile"), QStringLiteral("dir")},
        // Followed: no one but the user and root can rename anything on the way.
        {"root's sticky folder holding the user's folder", 01777, "root", QStringLiteral("out.pdf"), {}},
        {"the user's own folder", 0755, "user", QStringLiteral("out.pdf"), {}},
        {"the user's own folder, the link a folder on the way", 0755, "user", QStringLiteral("dir/profile"), {}},
    };
    for (const Way way : {Way::Bytes, Way::ThroughFile}) {
        for (const auto &c : cases) {
            QTest::addRow("%s: %s", wayName(way), c.row) << way << c.teamMode << QString::fromLatin1(c.teamOwner)
                                                         << c.name << c.refused;
        }
    }
}

// A link is followed only where every folder on the way from "/" to it keeps its entries from
// others: the user's link in the user's own folder "reports" (0755) is refused, named, and
// nothing anywhere changes, where "reports" is in a folder others may write in or in another
// user's sticky folder; in root's sticky folder, or the user's own, it leads the write to the
// user's file as before. The user is a throw-away user, a member of the group of "other".
void TestQeSafeWrite::linksOnAWayOthersMayChange()
{
    if (::geteuid() != 0)
        QSKIP("taking the ids of throw-away users needs root");
    QFETCH(Way, way);
    QFETCH(int, teamMode);
    QFETCH(QString, teamOwner);
    QFETCH(QString, name);
    QFETCH(QString, refused);
    const std::vector<uid_t> ids = unusedIds(3);
    QCOMPARE(int(ids.size()), 3);
    const uid_t user = ids[0];
    const gid_t group = ids[2];
    const QMap<QString, uid_t> owners{{QStringLiteral("user"), user}, {QStringLiteral("root"), 0}, {QStringLiteral("other"), ids[1]}};
    QTemporaryDir base;
    const QString root = base.path();
    QDir dir(root);
    QVERIFY(giveTo(root, 0, 0, 0755));
    QVERIFY(dir.mkpath(QStringLiteral("team/reports")) && dir.mkdir(QStringLiteral("home")));
    QVERIFY(placeFile(dir.filePath(QStringLiteral("home/profile")), user, user, 0600, "the user's private file"));
    QVERIFY(giveTo(dir.filePath(QStringLiteral("home")), user, user, 0700));
    QVERIFY(plantLink(dir.filePath(QStringLiteral("home/profile")), dir.filePath(QStringLiteral("team/reports/out.pdf")), user));
    QVERIFY(plantLink(dir.filePath(QStringLiteral("home")), dir.filePath(QStringLiteral("team/reports/dir")), user));
    QVERIFY(giveTo(dir.filePath(QStringLiteral("team/reports")), user, user, 0755));
    QVERIFY(giveTo(dir.filePath(QStringLiteral("team")), owners.value(teamOwner), group, teamMode));
    const QMap<QString, QString> before = everythingIn(root);

    const QString said = runAsUser(user, user, {group}, [&] {
        const QeSafeWrite::Outcome o = write(way, dir.filePath(QStringLiteral("team/reports/") + name), "new");
        return o.ok() ? QStringLiteral("done") : QStringLiteral("step %1: %2").arg(int(o.step)).arg(o.error);
    });

    QMap<QString, QString> expected = before;
    if (refused.isEmpty()) {
        QCOMPARE(said, QStringLiteral("done"));
        expected[QStringLiteral("home/profile")] = QStringLiteral("600 %1:%1 file new").arg(user);
    } else {
        QCOMPARE(said, QStringLiteral("step %1: %2 is a link reached through %3, a folder where others may rename or "
                                      "move what is in it; such a link is not followed")
                           .arg(int(QeSafeWrite::Outcome::Open))
                           .arg(dir.filePath(QStringLiteral("team/reports/") + refused), dir.filePath(QStringLiteral("team"))));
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
    QCOMPARE(contents(path), QByteArray("new"));
    QCOMPARE(int(st.st_mode & 07777), 0640);
    QCOMPARE(st.st_gid, kept ? shared : own);
    QCOMPARE(entriesIn(folder), QStringList{QStringLiteral("book.xlsx")});
}

void TestQeSafeWrite::takesNothingOfAnotherUsersFile_data()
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
void TestQeSafeWrite::takesNothingOfAnotherUsersFile()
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
    QCOMPARE(contents(target), QByteArray("new"));
    QCOMPARE(st.st_uid, user);
    QCOMPARE(int(st.st_mode & 07777), mode);
    QCOMPARE(st.st_gid, sharedGroup ? shared : user);
    QCOMPARE(entriesIn(root + QStringLiteral("/books")), QStringList{QStringLiteral("Sales.xlsx")});
    // The second name is the old file as it was.
    if (before.contains(QStringLiteral("linked"))) {
        QCOMPARE(contents(secondName), QByteArray("theirs"));
        QCOMPARE(fileMode(secondName), before.split(QLatin1Char(' '))[1].toInt(nullptr, 8));
    }
}

void TestQeSafeWrite::pathsAsTheSystemReadsThem_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<QString>("name");      // below the test's folder
    QTest::addColumn<int>("error");         // what the system says of the name; 0: written
    QTest::addColumn<QString>("written");   // the file that gets the bytes
    const QString longName = QString(250, QLatin1Char('a'));
    const struct {
        const char *row;
        QString name;
        int error;
        QString written;
    } cases[] = {
        {"a file then \"/.\"", QStringLiteral("f/."), ENOTDIR, {}},
        {"a file then \"/..\"", QStringLiteral("f/.."), ENOTDIR, {}},
        {"no file then \"/.\"", QStringLiteral("nofile/."), ENOENT, {}},
        {"a file then \"/\"", QStringLiteral("f/"), EISDIR, {}},
        {"no file then \"/\"", QStringLiteral("nofile/"), EISDIR, {}},
        {"a folder then \"/..\"", QStringLiteral("d/.."), EISDIR, {}},
        {"the user's own link then \"..\"", QStringLiteral("hop/../book.xlsx"), 0, QStringLiteral("d/book.xlsx")},
        {"the user's own link then \"..\" and a folder beside the link's", QStringLiteral("hop/../sub2/book.xlsx"), 0,
         QStringLiteral("d/sub2/book.xlsx")},
        {"\".\" and \"//\" on the way", QStringLiteral(".//d/./sub//book.xlsx"), 0, QStringLiteral("d/sub/book.xlsx")},
        {"a name as long as a part file's name may be", longName, 0, longName},
    };
    for (const Way way : {Way::Bytes, Way::ThroughFile}) {
        for (const auto &c : cases)
            QTest::addRow("%s: %s", wayName(way), c.row) << way << c.name << c.error << c.written;
    }
}

// A path is read as the system reads it: a name the system refuses to make a file of is refused
// with the system's words, and nothing is made or changed; ".." after a link leads out of the
// folder the link leads to, and the write there says done.
void TestQeSafeWrite::pathsAsTheSystemReadsThem()
{
    QFETCH(Way, way);
    QFETCH(QString, name);
    QFETCH(int, error);
    QFETCH(QString, written);
    QTemporaryDir base;
    const QString root = base.path();
    putFile(root + QStringLiteral("/f"), "the old file");
    QVERIFY(QDir(root).mkpath(QStringLiteral("d/sub")) && QDir(root).mkpath(QStringLiteral("d/sub2")));
    QVERIFY(QFile::link(root + QStringLiteral("/d/sub"), root + QStringLiteral("/hop")));
    QMap<QString, QString> expected = everythingIn(root);

    const QeSafeWrite::Outcome outcome = write(way, root + QLatin1Char('/') + name, "new");
    if (error != 0) {
        QVERIFY(!outcome.ok());
        QCOMPARE(int(outcome.step), int(QeSafeWrite::Outcome::Open));
        QCOMPARE(outcome.error, QString::fromLocal8Bit(std::strerror(error)));
    } else {
        QVERIFY2(outcome.ok(), qPrintable(outcome.error));
        QCOMPARE(contents(root + QLatin1Char('/') + written), QByteArray("new"));
        expected[written] = everythingIn(root).value(written);
    }
    QCOMPARE(everythingIn(root), expected);
}

void TestQeSafeWrite::syncsTheFolderWrittenTo_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<QString>("name");      // below the test's folder
    QTest::addColumn<QString>("landed");    // the folder the file lands in
    for (const Way way : {Way::Bytes, Way::ThroughFile}) {
        QTest::addRow("%s: through the user's own link", wayName(way))
            << way << QStringLiteral("links/book.xlsx") << QStringLiteral("files");
        QTest::addRow("%s: through a link and then \"..\"", wayName(way))
            << way << QStringLiteral("links/hop/../sub2/book.xlsx") << QStringLiteral("d/sub2");
    }
}

// The folder synced is the one the file landed in, held open from the walk: at the step before
// the sync the write holds that folder open and not the link's; and with the link's folder gone
// and the landing folder moved away by then, the sync still reaches it and the write says done.
void TestQeSafeWrite::syncsTheFolderWrittenTo()
{
    QFETCH(Way, way);
    QFETCH(QString, name);
    QFETCH(QString, landed);
    QTemporaryDir base;
    const QString root = QFileInfo(base.path()).canonicalFilePath();
    QDir dir(root);
    for (const char *folder : {"links", "files", "d/sub", "d/sub2"})
        QVERIFY(dir.mkpath(QLatin1String(folder)));
    putFile(root + QStringLiteral("/files/book.xlsx"), "old");
    QVERIFY(QFile::link(root + QStringLiteral("/files/book.xlsx"), root + QStringLiteral("/links/book.xlsx")));
    QVERIFY(QFile::link(root + QStringLiteral("/d/sub"), root + QStringLiteral("/links/hop")));
    const QString landing = root + QLatin1Char('/') + landed;
    const QString links = root + QStringLiteral("/links");
    const std::set<QString> before = openFolders();

    std::set<QString> held;
    QeSafeWrite::SetStepHook([&](Step s) {
        if (s != Step::Renamed)
            return;
        for (const QString &folder : openFolders()) {
            if (!before.count(folder))
                held.insert(folder);
        }
        for (const char *link : {"book.xlsx", "hop"})
            QFile::remove(links + QLatin1Char('/') + QLatin1String(link));
        dir.rmdir(QStringLiteral("links"));
        QDir().rename(landing, landing + QStringLiteral(".moved"));
    });
    const QeSafeWrite::Outcome outcome = write(way, root + QLatin1Char('/') + name, "new");
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    QVERIFY(held.count(landing));
    QVERIFY(!held.count(links));
    QVERIFY(!QFileInfo::exists(links));
    QCOMPARE(contents(landing + QStringLiteral(".moved/book.xlsx")), QByteArray("new"));
    QCOMPARE(entriesIn(landing + QStringLiteral(".moved")), QStringList{QStringLiteral("book.xlsx")});
}

void TestQeSafeWrite::syncsTheFileAndTheFolder_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<int>("failing");   // the Sync that fails; -1: none
    QTest::addColumn<int>("error");     // with this error
    QTest::addColumn<QString>("said");  // the write's error; empty: done
    QTest::addColumn<bool>("newInPlace");
    const QString io = QString::fromLocal8Bit(std::strerror(EIO));
    for (const Way way : {Way::Bytes, Way::ThroughFile}) {
        QTest::addRow("%s: every sync done", wayName(way)) << way << -1 << 0 << QString() << true;
        QTest::addRow("%s: the file's sync fails", wayName(way)) << way << int(QeSafeWrite::Sync::File) << EIO << io << false;
        QTest::addRow("%s: the folder's sync fails", wayName(way))
            << way << int(QeSafeWrite::Sync::Folder) << EIO
            << QStringLiteral("the file is written, but its folder could not be synced to disk (%1)").arg(io) << true;
        QTest::addRow("%s: a file system that cannot sync a folder", wayName(way))
            << way << int(QeSafeWrite::Sync::Folder) << EINVAL << QString() << true;
    }
}

// The new file is synced whole, with the permissions it keeps, before it takes the target's
// place, and the folder it lands in after; a sync that fails is a failed write (the old file
// stays where the file's sync failed), but for a folder the file system cannot sync.
void TestQeSafeWrite::syncsTheFileAndTheFolder()
{
    QFETCH(Way, way);
    QFETCH(int, failing);
    QFETCH(int, error);
    QFETCH(QString, said);
    QFETCH(bool, newInPlace);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    putFile(path, "old");
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
    const QByteArray fresh(100000, 'n');
    QeSafeWrite::Outcome outcome;
    {
        const SyncRecorder recorder(failing < 0 ? std::nullopt : std::optional(QeSafeWrite::Sync(failing)), error);
        outcome = write(way, path, fresh);
        if (said.isEmpty()) {
            QVERIFY2(outcome.ok(), qPrintable(outcome.error));
            const std::vector<SyncSeen> file = recorder.of(QeSafeWrite::Sync::File, path);
            QCOMPARE(int(file.size()), 1);
            QCOMPARE(file[0].object.st_size, fresh.size());
            QCOMPARE(int(file[0].object.st_mode & 07777), 0640);
            QVERIFY(!reached(file[0].after, Step::Renamed));
            const std::vector<SyncSeen> folder = recorder.of(QeSafeWrite::Sync::Folder, dir.path());
            QCOMPARE(int(folder.size()), 1);
            QVERIFY(reached(folder[0].after, Step::Renamed));
            QVERIFY(!reached(folder[0].after, Step::FolderSynced));
            QCOMPARE(int(recorder.syncs.size()), 2);
        }
    }
    if (!said.isEmpty()) {
        QVERIFY(!outcome.ok());
        QCOMPARE(int(outcome.step), int(QeSafeWrite::Outcome::Finish));
        QCOMPARE(outcome.error, said);
    }
    QCOMPARE(contents(path), newInPlace ? fresh : QByteArray("old"));
    QCOMPARE(fileMode(path), 0640);
    QCOMPARE(entriesIn(dir.path()), QStringList{QStringLiteral("book.xlsx")});
}

void TestQeSafeWrite::folderTheUserMayNotRead_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<int>("oldMode");   // of the user's own file there; -1: none
    QTest::addColumn<int>("mode");
    for (const Way way : {Way::Bytes, Way::ThroughFile}) {
        QTest::addRow("%s: a new file", wayName(way)) << way << -1 << 0644;
        QTest::addRow("%s: over the user's own file", wayName(way)) << way << 0640 << 0640;
    }
}

// A folder the user may write in but not read (0733, as a drop folder) takes the file: it is
// walked and written to by handles that need no reading, and, as the folder cannot be synced,
// the disk it is on is synced once the file has its name.
void TestQeSafeWrite::folderTheUserMayNotRead()
{
    if (::geteuid() != 0)
        QSKIP("taking the id of a throw-away user needs root");
    QFETCH(Way, way);
    QFETCH(int, oldMode);
    QFETCH(int, mode);
    const std::vector<uid_t> ids = unusedIds(1);
    QCOMPARE(int(ids.size()), 1);
    const uid_t user = ids[0];
    QTemporaryDir base;
    const QString folder = base.filePath(QStringLiteral("drop"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(giveTo(base.path(), 0, 0, 0755));
    const QString target = folder + QStringLiteral("/book.xlsx");
    if (oldMode >= 0)
        QVERIFY(placeFile(target, user, user, oldMode, "old"));
    QVERIFY(giveTo(folder, 0, 0, 0733));

    const QString said = runAsUser(user, user, {}, [&] {
        SyncRecorder recorder;
        const QeSafeWrite::Outcome o = write(way, target, "new");
        if (!o.ok())
            return o.error;
        const std::vector<SyncSeen> disk = recorder.of(QeSafeWrite::Sync::Disk, base.path());
        if (recorder.of(QeSafeWrite::Sync::File, target).size() != 1 || disk.size() != 1
            || !reached(disk[0].after, Step::Renamed) || reached(disk[0].after, Step::FolderSynced))
            return QStringLiteral("not synced as it should be");
        return QStringLiteral("done");
    });
    QCOMPARE(said, QStringLiteral("done"));
    QCOMPARE(contents(target), QByteArray("new"));
    QCOMPARE(fileMode(target), mode);
    QCOMPARE(entriesIn(folder), QStringList{QStringLiteral("book.xlsx")});
}

void TestQeSafeWrite::partFileOfAnyName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint32>("tag");
    QTest::addColumn<QString>("part");
    QTest::newRow("plain") << QStringLiteral("Sales.xlsx") << 0x1fu << QStringLiteral(".Sales.xlsx.0000001f.part");
    QTest::newRow("%2 in the name") << QStringLiteral("Sales%2.xlsx") << 0xbcb765a1u
                                    << QStringLiteral(".Sales%2.xlsx.bcb765a1.part");
    QTest::newRow("%1 in the name") << QStringLiteral("Q%1.xlsx") << 0xc016d9c7u << QStringLiteral(".Q%1.xlsx.c016d9c7.part");
    QTest::newRow("%1, %2 and %L1 in the name") << QStringLiteral("%1 %2 %L1.xlsx") << 7u
                                                << QStringLiteral(".%1 %2 %L1.xlsx.00000007.part");
}

// A part file is named after its target as the name stands, and what a stopped write of that
// target left (a part file, a part folder with the writer's file in it) is removed by the next
// write of the same target; a part file of another target stays.
void TestQeSafeWrite::partFileOfAnyName()
{
    QFETCH(QString, name);
    QFETCH(quint32, tag);
    QFETCH(QString, part);
    QCOMPARE(QeSafeWrite::PartFileName(name, tag), part);

    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QString another = QeSafeWrite::PartFileName(name + QStringLiteral(".bak"), 1);
    putFile(dir.filePath(another), "another target's");
    for (const Way way : {Way::Bytes, Way::ThroughFile}) {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            QeSafeWrite::SetStepHook([](Step s) {
                if (s == Step::Written)
                    ::_exit(0);
            });
            write(way, path, "stopped");
            ::_exit(1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // The other target's part file, and what this stopped write left (it removed what the
        // one before it left).
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
    }

    const QeSafeWrite::Outcome outcome = write(Way::Bytes, path, "next");
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    QCOMPARE(contents(path), QByteArray("next"));
    QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    QStringList expected{name, another};
    expected.sort();
    QCOMPARE(left, expected);
}

namespace {

// Writes `path` the given way in a child process that ends itself once every byte is written,
// as a kill would end it, and gives the name of the part folder it left beside the file (empty
// where none).
QString leftoverOf(Way way, const QString &path)
{
    return leftByChild(QFileInfo(path).path(), [&] {
        QeSafeWrite::SetStepHook([](Step s) {
            if (s == Step::Written)
                ::_exit(0);
        });
        write(way, path, "stopped");
    });
}

// Makes a working folder in a child process that then ends at once, as a killed export does, or
// (with `files`) once it has written those files there, 32 KiB each, as a run killed while its
// mail window was open; or that ends at the step `stop` of making or removing it. Gives the
// folder's name (empty where none was left).
QString stoppedWorkFolder(const QStringList &files = {}, std::optional<Step> stop = {})
{
    return leftByChild(QDir::tempPath(), [&files, stop] {
        if (stop) {
            QeSafeWrite::SetStepHook([stop](Step s) {
                if (s == *stop)
                    ::_exit(0);
            });
        }
        const QeSafeWrite::WorkFolder work;
        for (const QString &name : files) {
            QFile file(work.location() + QLatin1Char('/') + name);
            if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(32 * 1024, 'p')) != 32 * 1024 || !file.flush())
                ::_exit(1);
        }
        if (stop)
            return;
        ::_exit(work.isValid() ? 0 : 1);
    });
}

// Changes the folder a stopped write left at `at` as the row says: a running write's lock taken
// in `held`, a file put in, its mark or new file given the second name `secondName`, opened to
// others, renamed to `renamed` in its folder (`at` follows), or given to another user.
void changeLeftover(Leftover leftover, QString &at, const QString &secondName, const QString &renamed, int &held)
{
    const QByteArray native = QFile::encodeName(at);
    switch (leftover) {
    case Leftover::Held:
        held = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
        break;
    case Leftover::FileAdded:
        putFile(at + QStringLiteral("/notes"), "the user's own");
        break;
    case Leftover::MarkLinked:
    case Leftover::FileLinked: {
        const QString inside = at + (leftover == Leftover::MarkLinked ? QStringLiteral("/mark") : QStringLiteral("/part"));
        QVERIFY(::link(QFile::encodeName(inside).constData(), QFile::encodeName(secondName).constData()) == 0);
        break;
    }
    case Leftover::OpenToOthers:
        QVERIFY(::chmod(native.constData(), 0777) == 0);
        break;
    case Leftover::OpenToGroup:
        QVERIFY(::chmod(native.constData(), 0770) == 0);
        break;
    case Leftover::Renamed: {
        const QString to = QFileInfo(at).path() + QLatin1Char('/') + renamed;
        QVERIFY(::rename(native.constData(), QFile::encodeName(to).constData()) == 0);
        at = to;
        break;
    }
    case Leftover::OthersOwn:
        for (const QString &file : entriesIn(at))
            QVERIFY(::chown(QFile::encodeName(at + QLatin1Char('/') + file).constData(), nobody, nobody) == 0);
        QVERIFY(::chown(native.constData(), nobody, nobody) == 0);
        break;
    case Leftover::LinkInside:
        putFile(secondName, "the user's own");
        QVERIFY(::symlink(QFile::encodeName(secondName).constData(), QFile::encodeName(at + QStringLiteral("/profile")).constData())
                == 0);
        break;
    case Leftover::FolderInside:
        QVERIFY(QDir(at).mkdir(QStringLiteral("inner")));
        putFile(at + QStringLiteral("/inner/a.pdf"), "the user's own");
        break;
    case Leftover::ReadableByOthers:
        QVERIFY(::chmod(native.constData(), 0755) == 0);
        break;
    case Leftover::ReadableByGroup:
        QVERIFY(::chmod(native.constData(), 0750) == 0);
        break;
    case Leftover::LinkAtName: {
        const QString to = QFileInfo(at).path() + QStringLiteral("/moved");
        QVERIFY(::rename(native.constData(), QFile::encodeName(to).constData()) == 0);
        QVERIFY(::symlink(QFile::encodeName(to).constData(), native.constData()) == 0);
        break;
    }
    default:
        break;
    }
}

} // namespace

void TestQeSafeWrite::removesOnlyItsOwnLeftovers_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<Leftover>("leftover");
    QTest::addColumn<bool>("longName");    // the target's name is longer than a part name holds
    QTest::addColumn<QString>("rename");   // Renamed: the name it gets
    QTest::addColumn<bool>("removed");
    const struct {
        const char *row;
        Leftover leftover;
        bool longName;
        QString rename;
        bool removed;
    } cases[] = {
        {"a stopped write's", Leftover::AsLeft, false, {}, true},
        {"a stopped write's, of a name longer than a part name holds", Leftover::AsLeft, true, {}, true},
        {"held by a running write", Leftover::Held, false, {}, false},
        {"of a target whose first 240 bytes are the same", Leftover::ForAnotherTarget, true, {}, false},
        {"with a file of the user's put in it", Leftover::FileAdded, false, {}, false},
        {"its mark with a second name", Leftover::MarkLinked, false, {}, false},
        {"its new file with a second name", Leftover::FileLinked, false, {}, false},
        {"open to others to write in", Leftover::OpenToOthers, false, {}, false},
        {"open to its group to write in", Leftover::OpenToGroup, false, {}, false},
        {"renamed with upper-case hex", Leftover::Renamed, false, QStringLiteral(".%1.0123ABCD.part"), false},
        {"renamed with letters that are no hex", Leftover::Renamed, false, QStringLiteral(".%1.zzzzzzzz.part"), false},
        {"renamed with seven hex digits", Leftover::Renamed, false, QStringLiteral(".%1.0123abc.part"), false},
        {"another user's", Leftover::OthersOwn, false, {}, false},
        {"a folder of the user's files at a part name", Leftover::UsersFolder, false, {}, false},
        {"a file of the user's at a part name", Leftover::UsersFile, false, {}, false},
        {"a second name of the user's 0666 file at a part name", Leftover::HardLink, false, {}, false},
    };
    for (const auto &c : cases) {
        for (const Way way : {Way::Bytes, Way::ThroughFile}) {
            // What is not a stopped write's does not depend on how the stopped write wrote.
            if (way == Way::ThroughFile && c.leftover >= Leftover::UsersFolder)
                continue;
            QTest::addRow("%s: %s", wayName(way), c.row) << way << c.leftover << c.longName << c.rename << c.removed;
        }
    }
}

// A write removes what a stopped write of the same target left, and nothing else: not what a
// running write holds, not what another target left, not a folder that holds anything more or
// that others may write in, not a mark with a second name, not another user's, not a name of
// another shape, and not the user's own files or folders planted at a part name (as another
// user who may write in the folder would rename them there).
void TestQeSafeWrite::removesOnlyItsOwnLeftovers()
{
    QFETCH(Way, way);
    QFETCH(Leftover, leftover);
    QFETCH(bool, longName);
    QFETCH(QString, rename);
    QFETCH(bool, removed);
    if (leftover == Leftover::OthersOwn && ::geteuid() != 0)
        QSKIP("giving a folder to another user needs root");
    QTemporaryDir base;
    const QString root = base.path();
    QVERIFY(QDir(root).mkdir(QStringLiteral("books")));
    const QString books = root + QStringLiteral("/books");
    // Names longer than a part name may hold are alike in their first 240 bytes.
    const QString name = longName ? QString(245, QLatin1Char('b')) + QStringLiteral(".xlsx") : QStringLiteral("book.xlsx");
    const QString target = books + QLatin1Char('/') + name;
    const QString partName = QeSafeWrite::PartFileName(name, 0);
    QString left;
    int held = -1;
    const auto release = qScopeGuard([&held] {
        if (held >= 0)
            ::close(held);
    });
    switch (leftover) {
    case Leftover::UsersFolder:
        left = partName;
        QVERIFY(QDir(books).mkdir(left));
        for (const char *file : {"a.xlsx", "b.xlsx", "c.xlsx"})
            putFile(books + QLatin1Char('/') + left + QLatin1Char('/') + QLatin1String(file), "the user's own");
        break;
    case Leftover::UsersFile:
        left = partName;
        putFile(books + QLatin1Char('/') + left, "the user's own");
        QVERIFY(::chmod(QFile::encodeName(books + QLatin1Char('/') + left).constData(), 0600) == 0);
        break;
    case Leftover::HardLink:
        left = partName;
        putFile(root + QStringLiteral("/shared"), "the user's own");
        QVERIFY(::chmod(QFile::encodeName(root + QStringLiteral("/shared")).constData(), 0666) == 0);
        QVERIFY(::link(QFile::encodeName(root + QStringLiteral("/shared")).constData(),
                       QFile::encodeName(books + QLatin1Char('/') + left).constData()) == 0);
        break;
    default: {
        const QString stopped = leftover == Leftover::ForAnotherTarget ? QString(245, QLatin1Char('b')) + QStringLiteral(".xls")
                                                                       : name;
        left = leftoverOf(way, books + QLatin1Char('/') + stopped);
        QVERIFY(!left.isEmpty());
        QString at = books + QLatin1Char('/') + left;
        changeLeftover(leftover, at, root + QStringLiteral("/second"), rename.isEmpty() ? rename : rename.arg(name), held);
        if (QTest::currentTestFailed())
            return;
        left = QFileInfo(at).fileName();
    }
    }
    QMap<QString, QString> expected = everythingIn(root);

    const QeSafeWrite::Outcome outcome = write(way, target, "new");
    QVERIFY2(outcome.ok(), qPrintable(outcome.error));
    QCOMPARE(contents(target), QByteArray("new"));
    expected[QStringLiteral("books/") + name] = everythingIn(root).value(QStringLiteral("books/") + name);
    if (removed) {
        for (auto it = expected.begin(); it != expected.end();)
            it = it.key().startsWith(QStringLiteral("books/") + left) ? expected.erase(it) : std::next(it);
    }
    QCOMPARE(everythingIn(root), expected);
}

void TestQeSafeWrite::workFolders_data()
{
    QTest::addColumn<Leftover>("leftover");
    QTest::addColumn<QStringList>("files");  // what the stopped run wrote in it
    QTest::addColumn<QString>("rename");     // Renamed: the name it gets
    QTest::addColumn<int>("fate");           // 0: it stays as it is; 1: it goes; 2: its plain files
                                             // and its mark go, and it stays with the rest
    QTest::addColumn<int>("tempMode");       // of the temporary folder
    QTest::addColumn<int>("stop");           // the Step the stopped run ended at; -1: none, it
                                             // ended with its folder made (and files written)
    const QStringList pdf{QStringLiteral("ov_invoice.pdf")};
    const int none = -1, made = int(Step::FolderMade), emptied = int(Step::FolderEmptied);
    QTest::newRow("a stopped run's") << Leftover::AsLeft << QStringList() << QString() << 1 << 0700 << none;
    QTest::newRow("a stopped run's, with the PDF it wrote") << Leftover::AsLeft << pdf << QString() << 1 << 0700 << none;
    QTest::newRow("a stopped run's, with two PDFs")
        << Leftover::AsLeft << QStringList{QStringLiteral("qe_grd_temp.pdf"), QStringLiteral("ov_invoice.pdf")} << QString()
        << 1 << 0700 << none;
    QTest::newRow("a run's stopped before it marked its folder") << Leftover::AsLeft << QStringList() << QString() << 1
                                                                 << 0700 << made;
    QTest::newRow("a run's stopped between removing its folder's mark and the folder")
        << Leftover::AsLeft << pdf << QString() << 1 << 0700 << emptied;
    QTest::newRow("a stopped run's, with the PDF it wrote, in a setgid temporary folder")
        << Leftover::AsLeft << pdf << QString() << 1 << 02770 << none;
    QTest::newRow("a run's stopped before it marked its folder, in a setgid temporary folder")
        << Leftover::AsLeft << QStringList() << QString() << 1 << 02770 << made;
    QTest::newRow("held by a running write") << Leftover::Held << pdf << QString() << 0 << 0700 << none;
    QTest::newRow("with a file of the user's put in it") << Leftover::FileAdded << QStringList() << QString() << 1 << 0700
                                                          << none;
    QTest::newRow("with a link in it to the user's file") << Leftover::LinkInside << pdf << QString() << 2 << 0700 << none;
    QTest::newRow("with a folder in it") << Leftover::FolderInside << pdf << QString() << 2 << 0700 << none;
    QTest::newRow("its mark with a second name") << Leftover::MarkLinked << pdf << QString() << 0 << 0700 << none;
    QTest::newRow("open to others to write in") << Leftover::OpenToOthers << pdf << QString() << 0 << 0700 << none;
    QTest::newRow("open to others to read") << Leftover::ReadableByOthers << pdf << QString() << 0 << 0700 << none;
    // Judged by its group's bits as well as every user's: its group alone may have put things in it.
    QTest::newRow("open to its group to write in") << Leftover::OpenToGroup << pdf << QString() << 0 << 0700 << none;
    QTest::newRow("open to its group to read") << Leftover::ReadableByGroup << pdf << QString() << 0 << 0700 << none;
    QTest::newRow("empty and open to its group to read, in a setgid temporary folder")
        << Leftover::ReadableByGroup << QStringList() << QString() << 0 << 02770 << made;
    QTest::newRow("open to others to read, in a setgid temporary folder")
        << Leftover::ReadableByOthers << pdf << QString() << 0 << 02770 << none;
    QTest::newRow("empty and open to others to read") << Leftover::ReadableByOthers << QStringList() << QString() << 0
                                                       << 0700 << made;
    QTest::newRow("another user's") << Leftover::OthersOwn << pdf << QString() << 0 << 0700 << none;
    QTest::newRow("empty and another user's") << Leftover::OthersOwn << QStringList() << QString() << 0 << 0700 << made;
    QTest::newRow("renamed with five letters") << Leftover::Renamed << pdf << QStringLiteral("Ornivex-abcde") << 0 << 0700
                                               << none;
    QTest::newRow("renamed with another program's name")
        << Leftover::Renamed << pdf << QStringLiteral("Ornivey-abcdef") << 0 << 0700 << none;
    QTest::newRow("empty, renamed with another program's name")
        << Leftover::Renamed << QStringList() << QStringLiteral("Ornivey-abcdef") << 0 << 0700 << made;
    QTest::newRow("a link at its name") << Leftover::LinkAtName << pdf << QString() << 0 << 0700 << none;
    QTest::newRow("a folder of the user's files at such a name") << Leftover::UsersFolder << QStringList() << QString() << 0
                                                                 << 0700 << none;
}

// A working folder is the user's alone and leads the writer to it by the object's handle, and
// it goes with the object. Making one removes a folder a stopped run left in the temporary
// folder, with the plain files in it (a PDF for the mail window), and nothing else: not one a
// running write holds, one that others may write in or read, a mark with a second name, another
// user's, a name of another shape, a link at such a name, or a folder of the user's files; a link
// or a folder in a stopped run's folder stays, and so does the folder then, without its files.
// A folder is judged by who may enter it, not by its exact mode (one made in a setgid temporary
// folder is setgid too), and an empty one a run left when it stopped before marking its folder,
// or between removing the mark and the folder, goes too.
void TestQeSafeWrite::workFolders()
{
    QFETCH(Leftover, leftover);
    QFETCH(QStringList, files);
    QFETCH(QString, rename);
    QFETCH(int, fate);
    QFETCH(int, tempMode);
    QFETCH(int, stop);
    if (leftover == Leftover::OthersOwn && ::geteuid() != 0)
        QSKIP("giving a folder to another user needs root");
    QTemporaryDir base;
    QVERIFY(QDir(base.path()).mkdir(QStringLiteral("tmp")));
    const QString temp = base.filePath(QStringLiteral("tmp"));
    QVERIFY(::chmod(QFile::encodeName(temp).constData(), mode_t(tempMode)) == 0);
    const TempPathAt tempAt(temp);

    QString left;
    int held = -1;
    const auto release = qScopeGuard([&held] {
        if (held >= 0)
            ::close(held);
    });
    if (leftover == Leftover::UsersFolder) {
        left = QStringLiteral("Ornivex-abcdef");
        QVERIFY(QDir(temp).mkdir(left));
        putFile(temp + QLatin1Char('/') + left + QStringLiteral("/a.xlsx"), "the user's own");
    } else {
        left = stoppedWorkFolder(files, stop < 0 ? std::optional<Step>() : Step(stop));
        QVERIFY(!left.isEmpty());
        // Its files and its mark; none where the run stopped before it marked it, or after it
        // removed them.
        QCOMPARE(entriesIn(temp + QLatin1Char('/') + left).size(), stop < 0 ? files.size() + 1 : 0);
        QString at = temp + QLatin1Char('/') + left;
        changeLeftover(leftover, at, base.filePath(QStringLiteral("second")), rename, held);
        if (QTest::currentTestFailed())
            return;
        left = QFileInfo(at).fileName();
    }
    QMap<QString, QString> expected = everythingIn(base.path());
    const QString inLeft = QStringLiteral("tmp/") + left + QLatin1Char('/');
    for (auto it = expected.begin(); it != expected.end();) {
        const bool inside = it.key().startsWith(inLeft);
        const bool plainInside = inside && !it.key().mid(inLeft.size()).contains(QLatin1Char('/'))
                              && it.value().contains(QStringLiteral(" file "));
        const bool goes = (fate == 1 && (inside || it.key() == QStringLiteral("tmp/") + left)) || (fate == 2 && plainInside);
        it = goes ? expected.erase(it) : std::next(it);
    }
    {
        const QeSafeWrite::WorkFolder work;
        QVERIFY2(work.isValid(), qPrintable(work.errorString()));
        QCOMPARE(QFileInfo(work.location()).path(), temp);
        QCOMPARE(QFileInfo(work.path()).canonicalFilePath(), QFileInfo(work.location()).canonicalFilePath());
        QCOMPARE(fileMode(work.location()) & 0777, 0700);
        QStringList now = entriesIn(temp);
        now.removeOne(QFileInfo(work.location()).fileName());
        QStringList kept = fate == 1 ? QStringList() : QStringList{left};
        if (leftover == Leftover::LinkAtName)
            kept = QStringList{left, QStringLiteral("moved")};
        kept.sort();
        QCOMPARE(now, kept);
    }
    QCOMPARE(everythingIn(base.path()), expected);
}

// A working folder's files are written, named and removed by the folder's handle: once someone
// who may rename things in the temporary folder has moved the folder away and put a link to the
// user's own folder at its name, they are still the folder's, and nothing the link leads to
// changes. A failed write leaves no file; a name that is not a plain name in the folder, or is
// the folder's mark, is refused.
void TestQeSafeWrite::workFolderFilesByHandle()
{
    QTemporaryDir base;
    QDir dir(base.path());
    QVERIFY(dir.mkdir(QStringLiteral("tmp")) && dir.mkdir(QStringLiteral("home")));
    const QString temp = dir.filePath(QStringLiteral("tmp"));
    QVERIFY(::chmod(QFile::encodeName(temp).constData(), 0777) == 0);
    putFile(dir.filePath(QStringLiteral("home/a.pdf")), "the user's own");
    const TempPathAt tempAt(temp);
    const auto bytes = [](const QByteArray &text) {
        return [text](QIODevice &out) { return out.write(text) == text.size() ? QString() : out.errorString(); };
    };

    const QeSafeWrite::WorkFolder work;
    QVERIFY2(work.isValid(), qPrintable(work.errorString()));
    QVERIFY(work.write(QStringLiteral("a.pdf"), bytes("first")).ok());
    const QString moved = dir.filePath(QStringLiteral("tmp/moved"));
    QVERIFY(::rename(QFile::encodeName(work.location()).constData(), QFile::encodeName(moved).constData()) == 0);
    QVERIFY(::symlink(QFile::encodeName(dir.filePath(QStringLiteral("home"))).constData(),
                      QFile::encodeName(work.location()).constData()) == 0);

    const QeSafeWrite::Outcome second = work.write(QStringLiteral("a.pdf"), bytes("second"));
    QVERIFY2(second.ok(), qPrintable(second.error));
    QCOMPARE(contents(work.filePath(QStringLiteral("a.pdf"))), QByteArray("second"));
    QCOMPARE(contents(moved + QStringLiteral("/a.pdf")), QByteArray("second"));
    QCOMPARE(fileMode(moved + QStringLiteral("/a.pdf")), 0600);

    const QeSafeWrite::Outcome refused = work.write(QStringLiteral("b.pdf"), [](QIODevice &out) {
        out.write("half");
        return QStringLiteral("the writer stopped");
    });
    QCOMPARE(int(refused.step), int(QeSafeWrite::Outcome::Write));
    QCOMPARE(refused.error, QStringLiteral("the writer stopped"));

    for (const char *name : {"", ".", "..", "../a.pdf", "home/a.pdf", "mark"}) {
        const QeSafeWrite::Outcome o = work.write(QLatin1String(name), bytes("stray"));
        QCOMPARE(int(o.step), int(QeSafeWrite::Outcome::Open));
        QVERIFY(!work.remove(QLatin1String(name)));
    }
    QCOMPARE(entriesIn(moved), (QStringList{QStringLiteral("a.pdf"), QStringLiteral("mark")}));

    QVERIFY(work.remove(QStringLiteral("a.pdf")));
    QVERIFY(work.remove(QStringLiteral("a.pdf")));
    QCOMPARE(entriesIn(moved), QStringList{QStringLiteral("mark")});
    QCOMPARE(contents(dir.filePath(QStringLiteral("home/a.pdf"))), QByteArray("the user's own"));
    QCOMPARE(entriesIn(dir.filePath(QStringLiteral("home"))), QStringList{QStringLiteral("a.pdf")});
}

void TestQeSafeWrite::raceWithPlantedLinks_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<int>("folderMode");  // of the folder written to
    QTest::addColumn<bool>("planters");   // the folder is the planter's, else root's
    const struct {
        const char *name;
        int mode;
        bool planters;
    } folders[] = {
        {"a sticky folder every user may write to", 01777, false},
        {"a setgid folder of the group", 02775, false},
        {"the planter's sticky drop folder", 01733, true},
        {"the planter's drop folder", 0733, true},
    };
    for (const auto &folder : folders) {
        for (const Way way : {Way::Bytes, Way::Device, Way::ThroughFile})
            QTest::addRow("%s: %s", folder.name, wayName(way)) << way << folder.mode << folder.planters;
    }
}

// A user writes a file in a folder others may write in, thousands of times, while another user
// (a member of the user's group, or the folder's owner) plants a link at its name and removes
// it again in a loop: to the user's own file, to a file of a third user of the user's group,
// into the planter's own folder. Nothing outside the target changes; every write that says done
// put its bytes in the target folder, as the user's file (which, where the planter may remove
// or replace it, may be gone or his link already); every refusal says why in words.
void TestQeSafeWrite::raceWithPlantedLinks()
{
    if (::geteuid() != 0)
        QSKIP("taking the ids of throw-away users needs root");
    QFETCH(Way, way);
    QFETCH(int, folderMode);
    QFETCH(bool, planters);
    constexpr int writes = 3000;
    const std::vector<uid_t> ids = unusedIds(4);
    QCOMPARE(int(ids.size()), 4);
    const uid_t user = ids[0], planter = ids[1], third = ids[2];
    const gid_t group = ids[3];

    // On a small disk of its own where one can be mounted: syncs there cost little.
    SmallDisk disk("16m");
    QTemporaryDir fallback;
    const QString root = (disk.mounted() ? disk.path() : fallback.path()) + QStringLiteral("/race");
    QDir dir;
    for (const char *folder : {"", "/shared", "/home", "/third", "/theirs"})
        QVERIFY(dir.mkdir(root + QLatin1String(folder)));
    putFile(root + QStringLiteral("/home/profile"), "the user's own file");
    putFile(root + QStringLiteral("/third/ledger"), "the third user's file");
    QVERIFY(giveTo(root, 0, 0, 0755));
    QVERIFY(giveTo(root + QStringLiteral("/shared"), planters ? planter : 0, group, folderMode));
    // Where the folder has no sticky bit, or is his, the planter may remove what is in it.
    const bool planterMayRemove = planters || (folderMode & S_ISVTX) == 0;
    QVERIFY(giveTo(root + QStringLiteral("/home"), user, user, 0755));
    QVERIFY(giveTo(root + QStringLiteral("/home/profile"), user, user, 0644));
    QVERIFY(giveTo(root + QStringLiteral("/third"), third, group, 0775));
    QVERIFY(giveTo(root + QStringLiteral("/third/ledger"), third, group, 0664));
    QVERIFY(giveTo(root + QStringLiteral("/theirs"), planter, planter, 0777));
    const QString target = root + QStringLiteral("/shared/book.xlsx");
    QMap<QString, QString> before = everythingIn(root);

    const pid_t planting = ::fork();
    QVERIFY(planting >= 0);
    if (planting == 0) {
        const QByteArray link = QFile::encodeName(target);
        const QByteArray targets[] = {QFile::encodeName(root + QStringLiteral("/home/profile")),
                                      QFile::encodeName(root + QStringLiteral("/third/ledger")),
                                      QByteArray("../third/ledger"),
                                      QFile::encodeName(root + QStringLiteral("/theirs/book.xlsx"))};
        if (!becomeUser(planter, planter, {group}))
            ::_exit(2);
        for (unsigned i = 0;; ++i) {
            // The link stays a while, and so does its absence.
            if (::symlink(targets[i % 4].constData(), link.constData()) == 0) {
                for (unsigned spin = i % 7; spin > 0; --spin)
                    ::sched_yield();
                ::unlink(link.constData());
            }
            for (unsigned spin = i % 5; spin > 0; --spin)
                ::sched_yield();
        }
    }
    const auto stopPlanting = qScopeGuard([planting] {
        ::kill(planting, SIGKILL);
        ::waitpid(planting, nullptr, 0);
    });

    int pipe[2];
    QVERIFY(::pipe(pipe) == 0);
    const pid_t writing = ::fork();
    QVERIFY(writing >= 0);
    if (writing == 0) {
        ::close(pipe[0]);
        QByteArray said;
        int done = 0, refused = 0, wrong = 0;
        const QString why[] = {
            QStringLiteral("%1 is a link in a folder where others may put or move links; such a link is not followed")
                .arg(target),
            QStringLiteral("%1 was another user's file or link when the new file was to take its place; in this folder "
                           "only its owner may replace it")
                .arg(target),
        };
        if (!becomeUser(user, user, {group}))
            ::_exit(2);
        ::umask(022);
        const QByteArray native = QFile::encodeName(target);
        for (int i = 0; i < writes; ++i) {
            const QByteArray bytes = "write " + QByteArray::number(i);
            const QeSafeWrite::Outcome o = write(way, target, bytes);
            QString fault;
            if (o.ok()) {
                ++done;
                // Read by the name without following a link: the planter's link may be there.
                const int file = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                const bool gone = file < 0 && (errno == ENOENT || errno == ELOOP);
                struct stat st;
                QByteArray there(bytes.size() + 1, '\0');
                const bool own = file >= 0 && ::fstat(file, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == user
                              && ::read(file, there.data(), size_t(there.size())) == bytes.size()
                              && there.left(bytes.size()) == bytes;
                if (file >= 0)
                    ::close(file);
                if (!own && !(gone && planterMayRemove))
                    fault = QStringLiteral("said done, but the file at the name is not its own");
                ::unlink(native.constData());
            } else {
                ++refused;
                if (o.error != why[0] && o.error != why[1])
                    fault = QStringLiteral("refused with \"%1\"").arg(o.error);
            }
            if (!fault.isEmpty() && ++wrong <= 10)
                said += "write " + QByteArray::number(i) + ": " + fault.toUtf8() + '\n';
        }
        said += QByteArray::number(done) + " done, " + QByteArray::number(refused) + " refused, "
              + QByteArray::number(wrong) + " wrong\n";
        if (!report(pipe[1], said))
            ::_exit(3);
        ::_exit(wrong == 0 ? 0 : 1);
    }
    ::close(pipe[1]);
    const QByteArray said = reportOf(pipe[0]);
    int status = 0;
    QCOMPARE(::waitpid(writing, &status, 0), writing);
    qInfo().noquote() << said.trimmed();
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, said.constData());

    QMap<QString, QString> after = everythingIn(root);
    after.remove(QStringLiteral("shared/book.xlsx"));
    before.remove(QStringLiteral("shared/book.xlsx"));
    QCOMPARE(after, before);
}

void TestQeSafeWrite::appendsOnlyToOwnFileInOwnFolder_data()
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
void TestQeSafeWrite::appendsOnlyToOwnFileInOwnFolder()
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

// A write into a walk's landing goes into the very folder the walk held open: a folder put at
// its name in between gets nothing.
void TestQeSafeWrite::writesIntoTheFolderItWalked()
{
    QTemporaryDir base;
    QDir dir(base.path());
    QVERIFY(dir.mkdir(QStringLiteral("walked")));
    QeSafeWay::Landing way = QeSafeWay::Walk(dir.filePath(QStringLiteral("walked/settings.ini")));
    QCOMPARE(way.error, QString());
    QVERIFY(dir.rename(QStringLiteral("walked"), QStringLiteral("moved")) && dir.mkdir(QStringLiteral("walked")));

    QeSafeWrite::Options options;
    options.permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QeSafeWrite::Outcome o = QeSafeWrite::WriteBytesAt(std::move(way), "new", options);
    QVERIFY2(o.ok(), qPrintable(o.error));
    QCOMPARE(contents(dir.filePath(QStringLiteral("moved/settings.ini"))), QByteArray("new"));
    QCOMPARE(fileMode(dir.filePath(QStringLiteral("moved/settings.ini"))), 0600);
    QCOMPARE(entriesIn(dir.filePath(QStringLiteral("walked"))), QStringList());

    // A walk that stopped writes nothing, and says why.
    QeSafeWay::Landing stopped = QeSafeWay::Walk(dir.filePath(QStringLiteral("none/settings.ini")));
    QCOMPARE(stopped.errorNumber, ENOENT);
    const QeSafeWrite::Outcome refused = QeSafeWrite::WriteBytesAt(std::move(stopped), "new");
    QCOMPARE(refused.step, QeSafeWrite::Outcome::Open);
    QCOMPARE(refused.error, QString::fromLocal8Bit(std::strerror(ENOENT)));
}

QTEST_GUILESS_MAIN(TestQeSafeWrite)
#include "tst_qesafewrite.moc"
