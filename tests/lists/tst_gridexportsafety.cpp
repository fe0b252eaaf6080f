// How the spreadsheet export writes its file: leftovers of stopped exports removed, failures
// told, the user's file mode kept, a full disk or working folder, and another user's link.
#include "lists/QeSheetCells.h"
#include "lists/basQeFlexGrid.h"
#include "platform/QeSafeWrite.h"
#include "platform/Settings.h"
#include "platform/grid/QeFlexGrid.h"

#include "GridHelpersFixture.h"
#include "SheetReaders.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace basQeFlexGrid;
using namespace gridtest;

namespace {

// A grid of a few thousand cells of random letters, which a workbook cannot squeeze much.
void randomGrid(QeFlexGrid &g, int rows = 1500)
{
    shape(g, rows, 4);
    QRandomGenerator random(7);
    for (int r = 1; r < g.Rows(); ++r)
        for (int c = 0; c < g.Cols(); ++c)
            g.setTextMatrix(r, c, QString::number(random.generate64(), 36) + QString::number(random.generate64(), 36));
}

// A grid whose rows all look alike, as the rows of a list do: "cell <row>.<col> abcdefgh".
void repeatedGrid(QeFlexGrid &g, int rows)
{
    shape(g, rows, 4);
    for (int r = 0; r < g.Rows(); ++r)
        for (int c = 0; c < g.Cols(); ++c)
            g.setTextMatrix(r, c, QStringLiteral("cell %1.%2 abcdefgh").arg(r).arg(c));
}

} // namespace

class TestGridExportSafety : public GridHelpersFixture {
    Q_OBJECT
private slots:
    void exportRemovesLeftovers_data();
    void exportRemovesLeftovers();
    void exportRemovesStoppedWorkFolders();
    void exportFailureIsTold();
    void exportKeepsUserFileMode_data();
    void exportKeepsUserFileMode();
    void exportToFullDisk_data();
    void exportToFullDisk();
    void exportRefusesAnotherUsersLink_data();
    void exportRefusesAnotherUsersLink();
    void exportWithFullWorkFolder_data();
    void exportWithFullWorkFolder();
    void exportWhereNoTemporaryFolderIsUsable();
};

// Where no temporary folder is usable (TMPDIR and the last folder tried one anyone may write in,
// no runtime folder), the export makes no working folder, and its refusal names the temporary
// folder the environment gave and why it is not used, not the name TMPDIR then leads to.
void TestGridExportSafety::exportWhereNoTemporaryFolderIsUsable()
{
    QTemporaryDir dir;
    const NoUsableTempFolder noFolder;
    QVERIFY(noFolder.ok());
    const QString open = noFolder.open();
    ScriptedBoxes boxes;
    vb::GuardTempFolder();
    QCoreApplication::processEvents();
    boxes.clear();
    QeFlexGrid g;
    shape(g, 3, 3);
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString result = ExportGridToCSV(&g, QStringLiteral("list.xlsx"), true);
    QDir::setCurrent(cwd);
    QCOMPARE(result, QString());
    QCOMPARE(boxes.prompts(),
             QStringList{QStringLiteral("Could not export the list to list.xlsx: no working folder could be made in %1: "
                                        "the temporary folder %1 is a folder where others may remove or replace the "
                                        "files made in it, and no other temporary folder is usable")
                             .arg(open)});
    QCOMPARE(entriesIn(open), QStringList());
    QCOMPARE(entriesIn(dir.path()), QStringList());
}

void TestGridExportSafety::exportRemovesLeftovers_data()
{
    QTest::addColumn<QString>("stopped");   // the list a stopped export wrote, beside "list.xlsx";
                                            // empty: a folder of the user's files
    QTest::addColumn<QString>("name");      // the name what it left then has; empty: as left
    QTest::addColumn<bool>("locked");       // an export is still writing it
    QTest::addColumn<bool>("kept");
    const QString list = QStringLiteral("list.xlsx");
    QTest::newRow("own leftover") << list << QString() << false << false;
    QTest::newRow("own part file still being written") << list << QString() << true << true;
    QTest::newRow("another target's") << "other.xlsx" << QString() << false << true;
    QTest::newRow("a target whose name starts the same") << "list.xlsx.bak" << QString() << false << true;
    QTest::newRow("not hidden") << list << "list.xlsx.0123abcd.part" << false << true;
    QTest::newRow("upper-case hex") << list << ".list.xlsx.0123ABCD.part" << false << true;
    QTest::newRow("seven hex digits") << list << ".list.xlsx.0123abc.part" << false << true;
    QTest::newRow("something after") << list << ".list.xlsx.0123abcd.part~" << false << true;
    QTest::newRow("a folder of the user's files at a part name") << QString() << ".list.xlsx.0123abcd.part" << false
                                                                 << true;
}

// An export stopped while writing leaves its hidden part folder beside the target; the next
// export to that target removes it, and only what an export of exactly that target left under
// exactly that name's shape, that no export is writing; the user's own files at such a name stay.
void TestGridExportSafety::exportRemovesLeftovers()
{
    QFETCH(QString, stopped);
    QFETCH(QString, name);
    QFETCH(bool, locked);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    QeFlexGrid g;
    shape(g, 3, 3);
    QString left = name;
    if (stopped.isEmpty()) {
        QVERIFY(QDir(dir.path()).mkdir(name));
        for (const char *file : {"a.xlsx", "b.xlsx", "c.xlsx"}) {
            QFile f(dir.filePath(name + QLatin1Char('/') + QLatin1String(file)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("the user's own");
        }
    } else {
        left = leftByChild(dir.path(), [&] {
            QeSafeWrite::SetStepHook([](QeSafeWrite::Step s) {
                if (s == QeSafeWrite::Step::Written)
                    ::_exit(0);
            });
            QeSheetCells::WriteWorkbook(&g, dir.filePath(stopped), true);
        });
        QVERIFY(!left.isEmpty());
        if (!name.isEmpty()) {
            QVERIFY(QDir(dir.path()).rename(left, name));
            left = name;
        }
    }
    const int leftover = ::open(QFile::encodeName(dir.filePath(left)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(leftover >= 0);
    const auto closeLeftover = qScopeGuard([leftover] { ::close(leftover); });
    if (locked)
        QCOMPARE(::flock(leftover, LOCK_EX | LOCK_NB), 0);
    const QStringList inside = entriesIn(dir.filePath(left));

    ScriptedBoxes boxes;
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString result = ExportGridToCSV(&g, QStringLiteral("list.xlsx"), true);
    QDir::setCurrent(cwd);
    QCOMPARE(result, QStringLiteral("list.xlsx"));
    QVERIFY(boxes.calls.isEmpty());
    QCOMPARE(readSheet(dir.filePath(result)).value(QStringLiteral("B1")), QStringLiteral("H1"));
    QStringList expected{QStringLiteral("list.xlsx")};
    if (kept)
        expected << left;
    expected.sort();
    QCOMPARE(entriesIn(dir.path()), expected);
    if (kept)
        QCOMPARE(entriesIn(dir.filePath(left)), inside);
}

// An export stopped while the workbook writer works leaves its working folder in the system's
// temporary folder; the next export removes it, and leaves nothing there of its own.
void TestGridExportSafety::exportRemovesStoppedWorkFolders()
{
    QTemporaryDir dir, temp;
    const QByteArray oldTemp = qgetenv("TMPDIR");
    const bool hadTemp = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const auto restore = qScopeGuard([&] {
        if (hadTemp)
            qputenv("TMPDIR", oldTemp);
        else
            qunsetenv("TMPDIR");
    });
    const QString left = leftByChild(temp.path(), [] {
        const QeSafeWrite::WorkFolder work;
        ::_exit(work.isValid() ? 0 : 1);
    });
    QVERIFY(left.startsWith(QStringLiteral("Ornivex-")));
    QeFlexGrid g;
    shape(g, 3, 3);
    QCOMPARE(QeSheetCells::WriteWorkbook(&g, dir.filePath(QStringLiteral("list.xlsx")), true), QString());
    QCOMPARE(readSheet(dir.filePath(QStringLiteral("list.xlsx"))).value(QStringLiteral("B1")), QStringLiteral("H1"));
    QCOMPARE(entriesIn(temp.path()), QStringList());
}

void TestGridExportSafety::exportFailureIsTold()
{
    QTemporaryDir dir;
    QeFlexGrid g;
    shape(g, 3, 3);
    ScriptedBoxes boxes;
    // A name longer than the file system takes cannot be written.
    const QString bad = QString(300, QLatin1Char('a')) + QStringLiteral(".xlsx");
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString result = ExportGridToCSV(&g, bad, true);
    QDir::setCurrent(cwd);
    QCOMPARE(result, QString());
    QCOMPARE(boxes.calls.size(), 1);
    QVERIFY(boxes.calls[0].prompt.startsWith(QStringLiteral("Could not export the list to ")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

void TestGridExportSafety::exportKeepsUserFileMode_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("oldMode");   // the mode of the file the export replaces; -1: a new file
    QTest::addColumn<int>("mode");
    QTest::newRow("umask 022") << 0022 << -1 << 0644;
    QTest::newRow("umask 077") << 0077 << -1 << 0600;
    QTest::newRow("umask 000") << 0000 << -1 << 0666;
    QTest::newRow("replaced 0600") << 0022 << 0600 << 0600;
    QTest::newRow("replaced 0640") << 0022 << 0640 << 0640;
    QTest::newRow("replaced 0644 under umask 077") << 0077 << 0644 << 0644;
}

// A spreadsheet the user exports is the user's document: a new one gets the mode the user's
// umask gives (the program narrows only its own logs and the books), and one written over keeps
// the mode it had.
void TestGridExportSafety::exportKeepsUserFileMode()
{
    QFETCH(int, umask);
    QFETCH(int, oldMode);
    QFETCH(int, mode);
    QTemporaryDir dir;
    if (oldMode >= 0) {
        QFile old(dir.filePath(QStringLiteral("list.xlsx")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        QVERIFY(::chmod(QFile::encodeName(old.fileName()).constData(), mode_t(oldMode)) == 0);
    }
    QeFlexGrid g;
    shape(g, 3, 3);
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QString path;
    withUmask(umask, [&] { path = ExportGridToCSV(&g, QStringLiteral("list.xlsx"), true); });
    QDir::setCurrent(cwd);
    QCOMPARE(path, QStringLiteral("list.xlsx"));
    QCOMPARE(fileMode(dir.filePath(path)), mode);
    QCOMPARE(readSheet(dir.filePath(path)).value("A1"), QStringLiteral("H0"));
}

void TestGridExportSafety::exportToFullDisk_data()
{
    QTest::addColumn<int>("room");   // the space left on the disk, in workbooks' sizes
    QTest::addColumn<int>("parts");  // ... of so many parts
    QTest::addColumn<bool>("fits");
    QTest::newRow("a full disk") << 0 << 1 << false;
    QTest::newRow("room for half the workbook") << 1 << 2 << false;
    QTest::newRow("room for the workbook once, not for a copy") << 3 << 2 << true;
}

// An export to a disk that fills up says what the system says, as the PDF does, and leaves
// the earlier file as it was and nothing of its own. The workbook the writer made goes into
// place as it is: it needs room for itself once.
void TestGridExportSafety::exportToFullDisk()
{
    QFETCH(int, room);
    QFETCH(int, parts);
    QFETCH(bool, fits);
    if (::geteuid() != 0)
        QSKIP("mounting a small file system needs root");
    SmallDisk disk("1m");
    if (!disk.mounted())
        QSKIP("a small file system could not be mounted here");
    QeFlexGrid g;
    randomGrid(g);
    ScriptedBoxes boxes;
    const QString cwd = QDir::currentPath();

    // The size of the workbook, written where there is room.
    QTemporaryDir roomy;
    QDir::setCurrent(roomy.path());
    const QString measured = ExportGridToCSV(&g, QStringLiteral("list.xlsx"), true);
    QDir::setCurrent(cwd);
    QCOMPARE(measured, QStringLiteral("list.xlsx"));
    const qint64 size = QFileInfo(roomy.filePath(QStringLiteral("list.xlsx"))).size();
    QVERIFY(size > 64 * 1024);

    QFile earlier(disk.filePath(QStringLiteral("list.xlsx")));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("the earlier file");
    earlier.close();
    QVERIFY(disk.fillUpTo(QStringLiteral("filler"), size * room / parts));
    QDir::setCurrent(disk.path());
    const QString result = ExportGridToCSV(&g, QStringLiteral("list.xlsx"), true);
    QDir::setCurrent(cwd);

    if (fits) {
        QCOMPARE(result, QStringLiteral("list.xlsx"));
        QCOMPARE(boxes.prompts(), QStringList());
        QCOMPARE(readSheet(disk.filePath(result)).value(QStringLiteral("A1")), QStringLiteral("H0"));
    } else {
        QCOMPARE(result, QString());
        QCOMPARE(boxes.prompts(),
                 QStringList{QStringLiteral("Could not export the list to list.xlsx: No space left on device")});
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("the earlier file"));
    }
    QStringList files = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    files.sort();
    QCOMPARE(files, (QStringList{QStringLiteral("filler"), QStringLiteral("list.xlsx")}));
}

void TestGridExportSafety::exportRefusesAnotherUsersLink_data()
{
    QTest::addColumn<int>("mode");       // of the folder exported to
    QTest::addColumn<bool>("theirs");    // the folder is another user's, else root's
    QTest::addColumn<bool>("usersOwn");  // the link is the user's own, moved there by another
                                         // user; else the other user's
    QTest::newRow("a sticky folder every user may write to") << 01777 << false << false;
    QTest::newRow("a setgid folder of a group") << 02775 << true << false;
    QTest::newRow("another user's sticky drop folder") << 01733 << true << false;
    QTest::newRow("another user's drop folder") << 0733 << true << false;
    QTest::newRow("the user's own link in a setgid folder of a group") << 02775 << true << true;
    QTest::newRow("the user's own link in another user's sticky folder every user may write to") << 01777 << true << true;
    QTest::newRow("the user's own link in root's sticky folder every user may write to") << 01777 << false << true;
}

// In a folder others may write in (every user, a group, or another user's drop folder), a list
// exported to the name of a link another user put there (his own, or the user's own moved to
// that name) is refused with the link named, and the file the link leads to, in a private folder
// of the user's, stays as it was.
void TestGridExportSafety::exportRefusesAnotherUsersLink()
{
    QFETCH(int, mode);
    QFETCH(bool, theirs);
    QFETCH(bool, usersOwn);
    if (::geteuid() != 0)
        QSKIP("planting another user's link needs root");
    QTemporaryDir base;
    QDir dir(base.path());
    QVERIFY(dir.mkdir(QStringLiteral("shared")) && dir.mkdir(QStringLiteral("private")));
    const QString shared = dir.filePath(QStringLiteral("shared"));
    const QString own = dir.filePath(QStringLiteral("private/books.db"));
    QFile books(own);
    QVERIFY(books.open(QIODevice::WriteOnly));
    books.write("the user's books");
    books.close();
    QVERIFY(::chmod(QFile::encodeName(dir.filePath(QStringLiteral("private"))).constData(), 0700) == 0);
    const QByteArray link = QFile::encodeName(shared + QStringLiteral("/list.xlsx"));
    QVERIFY(::symlink(QFile::encodeName(own).constData(), link.constData()) == 0);
    if (!usersOwn)
        QVERIFY(::lchown(link.constData(), 65534, 65534) == 0);
    if (theirs)
        QVERIFY(::chown(QFile::encodeName(shared).constData(), 65534, 65534) == 0);
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), mode_t(mode)) == 0);

    QeFlexGrid g;
    shape(g, 3, 3);
    ScriptedBoxes boxes;
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(shared);
    const QString result = ExportGridToCSV(&g, QStringLiteral("list.xlsx"), true);
    QDir::setCurrent(cwd);
    QCOMPARE(result, QString());
    QCOMPARE(boxes.prompts(),
             QStringList{QStringLiteral("Could not export the list to list.xlsx: %1/list.xlsx is a link in a folder where "
                                        "others may put or move links; such a link is not followed")
                             .arg(shared)});
    QVERIFY(books.open(QIODevice::ReadOnly));
    QCOMPARE(books.readAll(), QByteArray("the user's books"));
    QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("list.xlsx")});
    QVERIFY(QFileInfo(QFile::decodeName(link)).isSymLink());
}

void TestGridExportSafety::exportWithFullWorkFolder_data()
{
    QTest::addColumn<bool>("repeated");  // rows that look alike, else random letters
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("room");       // KiB left on the disk (the random list's sheet takes 449)
    QTest::addColumn<bool>("oneDisk");   // the list goes to the same disk as the working files
    QTest::newRow("a nearly full disk") << false << 1500 << 16 << false;
    QTest::newRow("room for half the cells") << false << 1500 << 224 << false;
    QTest::newRow("room for the cells, not for packing them") << false << 1500 << 640 << false;
    // Whole blocks of the sheet's working file are lost, and what is left still parses.
    QTest::newRow("room for the cells, not for packing them; the sheet parses") << true << 400 << 120 << false;
    QTest::newRow("one disk, room for the cells") << false << 1500 << 640 << true;
}

// The workbook writer keeps its working files in a folder of the export's own under the system's
// temporary folder (TMPDIR), and a disk that fills up there cuts them short without the writer
// noticing. The export reads the workbook back, refuses it with what the system said, and leaves
// the earlier file as it was and nothing of its own, beside the list or in the temporary folder.
void TestGridExportSafety::exportWithFullWorkFolder()
{
    QFETCH(bool, repeated);
    QFETCH(int, rows);
    QFETCH(int, room);
    QFETCH(bool, oneDisk);
    if (::geteuid() != 0)
        QSKIP("mounting a small file system needs root");
    SmallDisk disk("1m");
    if (!disk.mounted())
        QSKIP("a small file system could not be mounted here");
    QeFlexGrid g;
    if (repeated)
        repeatedGrid(g, rows);
    else
        randomGrid(g, rows);
    ScriptedBoxes boxes;

    QTemporaryDir roomy;
    const QString target = oneDisk ? disk.path() : roomy.path();
    QFile earlier(QDir(target).filePath(QStringLiteral("list.xlsx")));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("the earlier file");
    earlier.close();
    QVERIFY(disk.fillUpTo(QStringLiteral("filler"), qint64(room) * 1024));
    const QByteArray tmpdir = qgetenv("TMPDIR");
    const bool hadTmpdir = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(disk.path()));
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(target);
    const QString result = ExportGridToCSV(&g, QStringLiteral("list.xlsx"), true);
    QDir::setCurrent(cwd);
    if (hadTmpdir)
        qputenv("TMPDIR", tmpdir);
    else
        qunsetenv("TMPDIR");

    QCOMPARE(result, QString());
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Could not export the list to list.xlsx: the workbook could "
                                                         "not be written whole: No space left on device")});
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("the earlier file"));
    const auto entries = [](const QString &folder) {
        QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    };
    QStringList onDisk{QStringLiteral("filler")};
    if (oneDisk)
        onDisk << QStringLiteral("list.xlsx");
    QCOMPARE(entries(disk.path()), onDisk);
    QCOMPARE(entries(target), oneDisk ? onDisk : QStringList{QStringLiteral("list.xlsx")});
}

QTEST_MAIN(TestGridExportSafety)
#include "tst_gridexportsafety.moc"
#include "moc_GridHelpersFixture.cpp"
