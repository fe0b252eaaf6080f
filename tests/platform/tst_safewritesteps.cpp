// A file written whole, step by step: stopped at each step (a child that ends itself there), two
// writers at once, failed writes and a full disk, paths read as the system reads them, the file and
// its folder synced, a folder the user may not read, and a write into the folder a walk held open.
#include "platform/QeSafeWrite.h"

#include "SafeWriteTestHelpers.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <optional>
#include <set>
#include <thread>

using namespace safewritetest;

namespace {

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

} // namespace

class TestSafeWriteSteps : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        QeSafeWrite::SetStepHook({});
        QeSafeWrite::SetSyncCall({});
    }

    void stoppedAtEachStep_data();
    void stoppedAtEachStep();
    void twoWritersAtOnce_data();
    void twoWritersAtOnce();
    void partFileTakenByAnotherWrite();
    void failedWrite_data();
    void failedWrite();
    void fullDisk_data();
    void fullDisk();
    void pathsAsTheSystemReadsThem_data();
    void pathsAsTheSystemReadsThem();
    void syncsTheFolderWrittenTo_data();
    void syncsTheFolderWrittenTo();
    void syncsTheFileAndTheFolder_data();
    void syncsTheFileAndTheFolder();
    void folderTheUserMayNotRead_data();
    void folderTheUserMayNotRead();
    void writesIntoTheFolderItWalked();
};

void TestSafeWriteSteps::stoppedAtEachStep_data()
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
void TestSafeWriteSteps::stoppedAtEachStep()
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
        QCOMPARE(fileBytes(path), fresh);
    else
        QCOMPARE(fileBytes(path), hadOld ? old : QByteArray("<none>"));

    const QeSafeWrite::Outcome next = write(Way::ThroughFile, path, "next");
    QVERIFY2(next.ok(), qPrintable(next.error));
    QCOMPARE(fileBytes(path), QByteArray("next"));
    QCOMPARE(entriesIn(dir.path()), QStringList{QStringLiteral("book.xlsx")});
}

void TestSafeWriteSteps::twoWritersAtOnce_data()
{
    QTest::addColumn<Way>("way");
    QTest::newRow("bytes") << Way::Bytes;
    QTest::newRow("through a part file") << Way::ThroughFile;
}

// Two writers write one file at the same time, again and again: each write succeeds, and the
// file is always one writer's whole file.
void TestSafeWriteSteps::twoWritersAtOnce()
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
    const QByteArray now = fileBytes(path);
    QVERIFY(now == a || now == b);
    QCOMPARE(entriesIn(dir.path()), QStringList{QStringLiteral("book.xlsx")});
}

// Another write's clean-up removes this write's part folder between its making and its locking
// (empty, it is taken for a stopped write's), and yet another runs while it is being written:
// the write notices the first and makes another part folder, which the second leaves alone; the
// file is this write's, whole.
void TestSafeWriteSteps::partFileTakenByAnotherWrite()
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
    QCOMPARE(fileBytes(path), QByteArray("this write"));
    QCOMPARE(entriesIn(dir.path()), QStringList{QStringLiteral("book.xlsx")});
}

void TestSafeWriteSteps::failedWrite_data()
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
void TestSafeWriteSteps::failedWrite()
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
    QCOMPARE(fileBytes(earlier), QByteArray("the earlier file"));
    QCOMPARE(entriesIn(dir.path()), (QStringList{QStringLiteral("book.xlsx"), QStringLiteral("folder")}));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
}

void TestSafeWriteSteps::fullDisk_data()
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
void TestSafeWriteSteps::fullDisk()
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
        QCOMPARE(fileBytes(path), bytes);
        QCOMPARE(entriesIn(disk.path()), (QStringList{QStringLiteral("book.xlsx"), QStringLiteral("filler")}));
        return;
    }
    QVERIFY(!outcome.ok());
    QCOMPARE(int(outcome.step), int(QeSafeWrite::Outcome::Write));
    QCOMPARE(outcome.error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    QCOMPARE(fileBytes(path), QByteArray("the earlier file"));
    QCOMPARE(entriesIn(disk.path()), (QStringList{QStringLiteral("book.xlsx"), QStringLiteral("filler")}));
}

void TestSafeWriteSteps::pathsAsTheSystemReadsThem_data()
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
void TestSafeWriteSteps::pathsAsTheSystemReadsThem()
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
        QCOMPARE(fileBytes(root + QLatin1Char('/') + written), QByteArray("new"));
        expected[written] = everythingIn(root).value(written);
    }
    QCOMPARE(everythingIn(root), expected);
}

void TestSafeWriteSteps::syncsTheFolderWrittenTo_data()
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
void TestSafeWriteSteps::syncsTheFolderWrittenTo()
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
    QCOMPARE(fileBytes(landing + QStringLiteral(".moved/book.xlsx")), QByteArray("new"));
    QCOMPARE(entriesIn(landing + QStringLiteral(".moved")), QStringList{QStringLiteral("book.xlsx")});
}

void TestSafeWriteSteps::syncsTheFileAndTheFolder_data()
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
void TestSafeWriteSteps::syncsTheFileAndTheFolder()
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
    QCOMPARE(fileBytes(path), newInPlace ? fresh : QByteArray("old"));
    QCOMPARE(fileMode(path), 0640);
    QCOMPARE(entriesIn(dir.path()), QStringList{QStringLiteral("book.xlsx")});
}

void TestSafeWriteSteps::folderTheUserMayNotRead_data()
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
void TestSafeWriteSteps::folderTheUserMayNotRead()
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
    QCOMPARE(fileBytes(target), QByteArray("new"));
    QCOMPARE(fileMode(target), mode);
    QCOMPARE(entriesIn(folder), QStringList{QStringLiteral("book.xlsx")});
}

// A write into a walk's landing goes into the very folder the walk held open: a folder put at
// its name in between gets nothing.
void TestSafeWriteSteps::writesIntoTheFolderItWalked()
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
    QCOMPARE(fileBytes(dir.filePath(QStringLiteral("moved/settings.ini"))), QByteArray("new"));
    QCOMPARE(fileMode(dir.filePath(QStringLiteral("moved/settings.ini"))), 0600);
    QCOMPARE(entriesIn(dir.filePath(QStringLiteral("walked"))), QStringList());

    // A walk that stopped writes nothing, and says why.
    QeSafeWay::Landing stopped = QeSafeWay::Walk(dir.filePath(QStringLiteral("none/settings.ini")));
    QCOMPARE(stopped.errorNumber, ENOENT);
    const QeSafeWrite::Outcome refused = QeSafeWrite::WriteBytesAt(std::move(stopped), "new");
    QCOMPARE(refused.step, QeSafeWrite::Outcome::Open);
    QCOMPARE(refused.error, QString::fromLocal8Bit(std::strerror(ENOENT)));
}

QTEST_GUILESS_MAIN(TestSafeWriteSteps)
#include "tst_safewritesteps.moc"
