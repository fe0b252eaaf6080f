// What stopped writes and runs leave, and what the next one removes: part files of any name, part
// folders a write removes only when they are a stopped write's of the same target, and working
// folders, the user's alone, whose files are written and removed by the folder's handle.
#include "platform/QeSafeWrite.h"

#include "SafeWriteTestHelpers.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include <fcntl.h>
#include <sys/file.h>

using namespace safewritetest;

namespace {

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

} // namespace

Q_DECLARE_METATYPE(Leftover)

class TestSafeWriteLeftovers : public QObject {
    Q_OBJECT
private slots:
    void partFileOfAnyName_data();
    void partFileOfAnyName();
    void removesOnlyItsOwnLeftovers_data();
    void removesOnlyItsOwnLeftovers();
    void workFolders_data();
    void workFolders();
    void workFolderFilesByHandle();
};

void TestSafeWriteLeftovers::partFileOfAnyName_data()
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
void TestSafeWriteLeftovers::partFileOfAnyName()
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
    QCOMPARE(fileBytes(path), QByteArray("next"));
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

void TestSafeWriteLeftovers::removesOnlyItsOwnLeftovers_data()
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
void TestSafeWriteLeftovers::removesOnlyItsOwnLeftovers()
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
    QCOMPARE(fileBytes(target), QByteArray("new"));
    expected[QStringLiteral("books/") + name] = everythingIn(root).value(QStringLiteral("books/") + name);
    if (removed) {
        for (auto it = expected.begin(); it != expected.end();)
            it = it.key().startsWith(QStringLiteral("books/") + left) ? expected.erase(it) : std::next(it);
    }
    QCOMPARE(everythingIn(root), expected);
}

void TestSafeWriteLeftovers::workFolders_data()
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
void TestSafeWriteLeftovers::workFolders()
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
void TestSafeWriteLeftovers::workFolderFilesByHandle()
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
    QCOMPARE(fileBytes(work.filePath(QStringLiteral("a.pdf"))), QByteArray("second"));
    QCOMPARE(fileBytes(moved + QStringLiteral("/a.pdf")), QByteArray("second"));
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
    QCOMPARE(fileBytes(dir.filePath(QStringLiteral("home/a.pdf"))), QByteArray("the user's own"));
    QCOMPARE(entriesIn(dir.filePath(QStringLiteral("home"))), QStringList{QStringLiteral("a.pdf")});
}

QTEST_GUILESS_MAIN(TestSafeWriteLeftovers)
#include "tst_safewriteleftovers.moc"
