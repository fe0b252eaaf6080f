// File helpers and the open, save and folder dialogs, and where the toolkit's own dialogs keep
// their state.
#include "core/QeCDlg.h"
#include "core/basQeFSO.h"
#include "core/basQeGlobal.h"
#include "platform/QeSafeWrite.h"
#include "platform/print/QePrintEngine.h"

#include "TestSupport.h"

#include <QFileDialog>
#include <QProcess>
#include <QScopeGuard>
#include <QTextStream>
#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {
QStringList g_opened;
void recordOpen(const QString &t) { g_opened << t; }

// Where another member of the group of the temporary folder aims a link: the user's own file.
QString g_aimedAt;
// As such a member could, once the temporary file is made: moves it away (to "moved" beside it)
// and puts a link to the user's own file at its name.
void swapInLink(const QString &path)
{
    const QString moved = QFileInfo(path).path() + QStringLiteral("/moved");
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(moved).constData()) != 0
        || ::symlink(QFile::encodeName(g_aimedAt).constData(), QFile::encodeName(path).constData()) != 0)
        qFatal("could not swap a link in");
}
// Run as a program of its own (ORNIVEX_DIALOG_RUN names the dialog), this test program does no
// more than the program does with that dialog, as a run of its own would (the toolkit looks for
// its settings folder once in a run), and writes the boxes it showed, one a line.
int runDialogAlone()
{
    ScriptedBoxes boxes;
    const QByteArray dialog = qgetenv("ORNIVEX_DIALOG_RUN");
    if (dialog == "save") {
        // Customers > Export Excel's dialog, left with Escape.
        QeCDlg::SetFileDialogDriver([](QFileDialog &) { return false; });
        basQeGlobal::ShowSaveDialog(19);
    } else if (dialog == "colour") {
        QeCDlg c;
        c.SetCustomColor(0, QColor(0x12, 0x34, 0x56));
        QColor colour(Qt::red);
        c.VBChooseColor(colour, true, false, false, nullptr);
    } else if (dialog == "print") {
        // The print dialog, whose Print to File chooser is a file dialog of the toolkit's: one is
        // made and closed (it keeps its state as it goes).
        QePrintEngine e;
        e.BuildDoc([](QePrintEngine &doc) {
            doc.StartDoc();
            doc.Paragraph(QStringLiteral("Ledger"));
            doc.EndDoc();
        });
        QePrintEngine::SetPrintDialogDriver([](QPrinter &, int) {
            QFileDialog chooser;
            chooser.setOption(QFileDialog::DontUseNativeDialog, true);
            return false;
        });
        e.PrintDoc(nullptr, 1, QStringLiteral("Ledger"));
    } else {
        return 2;
    }
    QCoreApplication::processEvents();
    QTextStream out(stdout);
    for (const QString &prompt : boxes.prompts())
        out << prompt << '\n';
    return 0;
}

// Every name in a folder with what it is: its mode and owner, a link's target.
QStringList describedIn(const QString &folder)
{
    QStringList all;
    for (const QString &name : entriesIn(folder)) {
        const QString path = folder + QLatin1Char('/') + name;
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        all << QStringLiteral("%1 %2 %3 %4").arg(name).arg(st.st_mode, 0, 8).arg(st.st_uid).arg(QFileInfo(path).symLinkTarget());
    }
    return all;
}
} // namespace

class TestBasQeFSO : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { basQeFSO::SetOpenHook(recordOpen); }
    void fileExists();
    void ensureFolder();
    void deleteFile();
    void tempFile();
    void textInViewer();
    void textThroughTheHandleThatMadeIt();
    void textInFolderOnlyTheUserEnters_data();
    void textInFolderOnlyTheUserEnters();
    void temporaryFolderAsGiven_data();
    void temporaryFolderAsGiven();
    void presets_data();
    void presets();
    void filterParsing();
    void saveDialogAddsExtension();
    void openDialogRefusesMissingFile();
    void cancelGivesEmpty();
    void dialogsStartInDocumentsOrLastFolder();
    void dialogStateOnlyWhereTheUsersAlone_data();
    void dialogStateOnlyWhereTheUsersAlone();
};

void TestBasQeFSO::fileExists()
{
    QTemporaryDir dir;
    QVERIFY(!basQeFSO::FileExists(dir.path()));           // a folder is not a file
    QVERIFY(!basQeFSO::FileExists(dir.filePath(QStringLiteral("none"))));
    QVERIFY(!basQeFSO::FileExists(QString()));
    QFile f(dir.filePath(QStringLiteral("a.txt")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(basQeFSO::FileExists(f.fileName()));
}

void TestBasQeFSO::ensureFolder()
{
    QTemporaryDir dir;
    QVERIFY(basQeFSO::EnsureFolder(dir.path()));
    const QString sub = dir.filePath(QStringLiteral("qe_pics"));
    QVERIFY(basQeFSO::EnsureFolder(sub));
    QVERIFY(QFileInfo(sub).isDir());
    // One level only: the parent must exist.
    QVERIFY(!basQeFSO::EnsureFolder(dir.filePath(QStringLiteral("x/y"))));
    QVERIFY(!QFileInfo(dir.filePath(QStringLiteral("x"))).exists());
}

void TestBasQeFSO::deleteFile()
{
    QTemporaryDir dir;
    QVERIFY(basQeFSO::DeleteFileIfExists(dir.filePath(QStringLiteral("none"))));
    const QString path = dir.filePath(QStringLiteral("ro.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    QVERIFY(f.setPermissions(QFileDevice::ReadOwner));
    QVERIFY(basQeFSO::DeleteFileIfExists(path));
    QVERIFY(!QFileInfo::exists(path));

    // A link goes; the read-only file it leads to stays as it was, its mode too.
    const QString target = dir.filePath(QStringLiteral("kept.txt"));
    QFile k(target);
    QVERIFY(k.open(QIODevice::WriteOnly) && k.write("kept") == 4);
    k.close();
    QVERIFY(::chmod(QFile::encodeName(target).constData(), 0400) == 0);
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    QVERIFY(QFile::link(target, link));
    QVERIFY(basQeFSO::DeleteFileIfExists(link));
    QVERIFY(!QFileInfo(link).isSymLink());
    struct stat st;
    QVERIFY(::stat(QFile::encodeName(target).constData(), &st) == 0);
    QCOMPARE(int(st.st_mode & 0777), 0400);
}

void TestBasQeFSO::tempFile()
{
    ScriptedBoxes boxes;
    QCOMPARE(basQeFSO::GetTempFileNameWithPrefix(QString()), QString());
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Define File Prefix")});

    const QString a = basQeFSO::GetTempFileNameWithPrefix(QStringLiteral("qe_"));
    const QString b = basQeFSO::GetTempFileNameWithPrefix(QStringLiteral("qe_"));
    QVERIFY(!a.isEmpty() && a != b);
    const QFileInfo fi(a);
    QVERIFY(fi.isFile());
    QCOMPARE(fi.size(), 0);
    QVERIFY(fi.fileName().startsWith(QLatin1String("qe_")));
    QCOMPARE(fi.suffix(), QStringLiteral("tmp"));
    QCOMPARE(fi.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    QFile::remove(a);
    QFile::remove(b);
}

void TestBasQeFSO::textInViewer()
{
    g_opened.clear();
    bool show = true;
    const QString text = QStringLiteral("line 1\r\nline 2\nदो");
    const QString a = basQeFSO::ShowTextInNotepad(text, show);
    const QString b = basQeFSO::ShowTextInNotepad(text, show);
    QVERIFY(a != b);
    QCOMPARE(g_opened, (QStringList{a, b}));
    for (const QString &p : {a, b}) {
        QFile f(p);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), text);
    }
    show = false;
    const QString c = basQeFSO::ShowTextInNotepad(QString(), show);
    QCOMPARE(g_opened.size(), 2);
    QCOMPARE(QFileInfo(c).size(), 0);
    for (const QString &p : {a, b, c}) { QFile::remove(p); }

    basQeFSO::ShellOpen(QStringLiteral("https://example.invalid/help"));
    QCOMPARE(g_opened.last(), QStringLiteral("https://example.invalid/help"));
    basQeFSO::ShellOpen(QString());
    QCOMPARE(g_opened.size(), 3);
}

// The text goes into the file the program made, through the handle that made it: a link put at
// its name in between (by the user, the only one who may enter its folder) leads nothing into
// the user's own file.
void TestBasQeFSO::textThroughTheHandleThatMadeIt()
{
    QTemporaryDir base;
    QDir dir(base.path());
    QVERIFY(dir.mkdir(QStringLiteral("tmp")) && dir.mkdir(QStringLiteral("home")));
    g_aimedAt = dir.filePath(QStringLiteral("home/secret.db"));
    QFile secret(g_aimedAt);
    QVERIFY(secret.open(QIODevice::WriteOnly) && secret.write("PRECIOUS") == 8);
    secret.close();
    const TempPathAt tempAt(dir.filePath(QStringLiteral("tmp")));
    basQeFSO::SetMadeHook(swapInLink);
    const auto unhook = qScopeGuard([] { basQeFSO::SetMadeHook(nullptr); });
    g_opened.clear();

    bool show = true;
    const QString path = basQeFSO::ShowTextInNotepad(QStringLiteral("DEV-TEXT"), show);
    QVERIFY(!path.isEmpty());
    QVERIFY(secret.open(QIODevice::ReadOnly));
    QCOMPARE(secret.readAll(), QByteArray("PRECIOUS"));
    QFile moved(QFileInfo(path).path() + QStringLiteral("/moved"));
    QVERIFY(moved.open(QIODevice::ReadOnly));
    QCOMPARE(moved.readAll(), QByteArray("DEV-TEXT"));
}

void TestBasQeFSO::textInFolderOnlyTheUserEnters_data()
{
    QTest::addColumn<int>("tempMode");   // of the temporary folder, root's
    QTest::addColumn<QString>("planted"); // at the fixed name in it: "", "folder" (another user's
                                          // 0777 folder), "open" (the user's own 0755 folder),
                                          // "link" (to a folder of the user's own)
    QTest::addColumn<bool>("inTemp");     // the text lies in the temporary folder, else in the
                                          // user's runtime folder
    QTest::newRow("a sticky temporary folder every user may write in") << 01777 << "" << true;
    QTest::newRow("the user's private temporary folder") << 0700 << "" << true;
    QTest::newRow("a setgid temporary folder of a shared group") << 02770 << "" << false;
    QTest::newRow("a temporary folder a shared group may write in") << 0770 << "" << false;
    QTest::newRow("another user's folder at the fixed name") << 01777 << "folder" << true;
    QTest::newRow("a folder of the user's others may enter at the fixed name") << 01777 << "open" << true;
    QTest::newRow("a link at the fixed name") << 01777 << "link" << true;
}

// A text handed to another program lies in a folder only the user may enter (the user's own, no
// permission of its group's or every user's), in a folder where no one else may move or replace
// it: in a temporary folder others may rename things in, it is made in the user's runtime folder
// instead, and nothing is left in the temporary folder. What another user put at the folder's
// fixed name, or a folder of the user's others may enter, or a link, is not used and stays as it
// is.
void TestBasQeFSO::textInFolderOnlyTheUserEnters()
{
    QFETCH(int, tempMode);
    QFETCH(QString, planted);
    QFETCH(bool, inTemp);
    if ((planted == QLatin1String("folder") || (tempMode & 020)) && ::geteuid() != 0)
        QSKIP("giving a folder to another user or group needs root");
    QTemporaryDir base, runtime;
    QDir dir(base.path());
    QVERIFY(dir.mkdir(QStringLiteral("tmp")) && dir.mkdir(QStringLiteral("mine")));
    const QString temp = dir.filePath(QStringLiteral("tmp"));
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const auto restore = qScopeGuard([&oldRuntime] { qputenv("XDG_RUNTIME_DIR", oldRuntime); });
    const QString fixed = temp + QStringLiteral("/Ornivex-texts-") + QString::number(::geteuid());
    if (planted == QLatin1String("folder") || planted == QLatin1String("open")) {
        QVERIFY(QDir().mkdir(fixed));
        const bool others = planted == QLatin1String("folder");
        QVERIFY(::chmod(QFile::encodeName(fixed).constData(), others ? 0777 : 0755) == 0);
        if (others)
            QVERIFY(::chown(QFile::encodeName(fixed).constData(), 65534, 65534) == 0);
    } else if (planted == QLatin1String("link")) {
        QVERIFY(::symlink(QFile::encodeName(dir.filePath(QStringLiteral("mine"))).constData(),
                          QFile::encodeName(fixed).constData()) == 0);
    }
    if (tempMode & 020)
        QVERIFY(::chown(QFile::encodeName(temp).constData(), uid_t(-1), SharedGroup) == 0);
    QVERIFY(::chmod(QFile::encodeName(temp).constData(), mode_t(tempMode)) == 0);
    const TempPathAt tempAt(temp);
    g_opened.clear();

    bool show = true;
    const QString path = basQeFSO::ShowTextInNotepad(QStringLiteral("TEXT"), show);
    QCOMPARE(g_opened, QStringList{path});
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("TEXT"));
    const QString folder = QFileInfo(path).path();
    struct stat st;
    QVERIFY(::lstat(QFile::encodeName(folder).constData(), &st) == 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(st.st_uid, ::geteuid());
    QCOMPARE(int(st.st_mode & 077), 0);
    QCOMPARE(QFileInfo(folder).path(), QFileInfo(inTemp ? temp : runtime.path()).canonicalFilePath());
    QVERIFY(::lstat(QFile::encodeName(path).constData(), &st) == 0);
    QVERIFY(S_ISREG(st.st_mode));
    QCOMPARE(int(st.st_mode & 0777), 0600);
    // Nothing is made where it would not stay the user's: a temporary folder others may rename
    // things in is left as it was.
    if (!inTemp)
        QCOMPARE(entriesIn(temp), QStringList());
    // What was planted stays as it was, and holds nothing new.
    if (!planted.isEmpty()) {
        QVERIFY(folder != fixed);
        QVERIFY(QDir(dir.filePath(QStringLiteral("mine"))).isEmpty());
        if (planted != QLatin1String("link"))
            QVERIFY(QDir(fixed).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    }
}

void TestBasQeFSO::temporaryFolderAsGiven_data()
{
    QTest::addColumn<QString>("maker"); // "text" for the editor, "file" (a temporary file), "work" (a working folder)
    QTest::addColumn<bool>("others");   // TMPDIR names a link another user put in a folder of root's every
                                        // user may write in; else the user's own link in a folder of the user's
    for (const char *maker : {"text", "file", "work"}) {
        QTest::addRow("%s: another user's link in root's folder every user may write in", maker)
            << QString::fromLatin1(maker) << true;
        QTest::addRow("%s: the user's own link in the user's own folder", maker) << QString::fromLatin1(maker) << false;
    }
}

// The temporary folder is the one TMPDIR names, walked as it is given before anything resolves
// its links: a link there that another user put in a folder every user may write in, aimed at a
// folder of the user's own (as ~/.ssh), leads nothing into that folder: the text for the editor
// goes to the user's runtime folder, and no temporary file or working folder is made, the
// working folder saying why. The user's own link in a folder only the user may write in is
// followed.
void TestBasQeFSO::temporaryFolderAsGiven()
{
    QFETCH(QString, maker);
    QFETCH(bool, others);
    if (others && ::geteuid() != 0)
        QSKIP("planting another user's link in a folder of root's needs root");
    QTemporaryDir base, runtime;
    QDir dir(base.path());
    QVERIFY(dir.mkdir(QStringLiteral("mine")) && dir.mkdir(QStringLiteral("open")));
    const QString mine = dir.filePath(QStringLiteral("mine"));
    QVERIFY(::chmod(QFile::encodeName(mine).constData(), 0700) == 0);
    QVERIFY(::chmod(QFile::encodeName(dir.filePath(QStringLiteral("open"))).constData(), 0777) == 0);
    const QString link = dir.filePath(others ? QStringLiteral("open/L") : QStringLiteral("L"));
    QVERIFY(::symlink(QFile::encodeName(mine).constData(), QFile::encodeName(link).constData()) == 0);
    if (others)
        QVERIFY(::lchown(QFile::encodeName(link).constData(), 65534, 65534) == 0);
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const auto restore = qScopeGuard([&oldRuntime] { qputenv("XDG_RUNTIME_DIR", oldRuntime); });
    const TempPathAt tempAt(link);

    // The folder the thing was made in; empty where none was made.
    QString madeIn;
    std::unique_ptr<QeSafeWrite::WorkFolder> work;
    if (maker == QLatin1String("text")) {
        bool show = false;
        const QString path = basQeFSO::ShowTextInNotepad(QStringLiteral("TEXT"), show);
        QCOMPARE(fileBytes(path), QByteArray("TEXT"));
        // The text lies in a folder of its own in the temporary folder.
        madeIn = QFileInfo(QFileInfo(path).path()).path();
    } else if (maker == QLatin1String("file")) {
        const QString path = basQeFSO::GetTempFileNameWithPrefix(QStringLiteral("qe_"));
        if (!path.isEmpty())
            madeIn = QFileInfo(path).path();
    } else {
        work = std::make_unique<QeSafeWrite::WorkFolder>();
        if (work->isValid())
            madeIn = QFileInfo(work->location()).path();
        else
            QCOMPARE(work->errorString(), QStringLiteral("no working folder could be made in %1: %1 is a link in a "
                                                         "folder where others may put or move links; such a link is "
                                                         "not followed")
                                              .arg(link));
    }
    if (!others) {
        QCOMPARE(madeIn, mine);
        return;
    }
    QCOMPARE(entriesIn(mine), QStringList());
    QCOMPARE(madeIn, maker == QLatin1String("text") ? runtime.path() : QString());
}

void TestBasQeFSO::presets_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("ext");
    QTest::newRow("1") << 1 << "Select File" << "All Files|*.*" << "";
    QTest::newRow("23") << 23 << "Select File" << "All Files|*.*" << "";
    QTest::newRow("4 pictures") << 4 << "Select Picture File " << "Picture Files (*.JPG;*.JPEG;*.BMP;*.GIF;)|*.JPG;*.JPEG;*.BMP;*.GIF;" << "JPG";
    QTest::newRow("16 pdf") << 16 << "Select PDF File" << "QePDF|*.PDF" << "PDF";
    QTest::newRow("19 spreadsheet") << 19 << "Select XLS File" << "Qe Excel|*.xlsx" << "xlsx";
    QTest::newRow("21 xml") << 21 << "Select XML File" << "Qe XML|*.xml" << "xml";
}

void TestBasQeFSO::presets()
{
    QFETCH(int, preset);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    QFETCH(QString, ext);
    const QeCDlg::Preset p = QeCDlg::GetDialogPreset(preset);
    QCOMPARE(p.title, title);
    QCOMPARE(p.filter, filter);
    QCOMPARE(p.defaultExt, ext);
}

void TestBasQeFSO::filterParsing()
{
    QCOMPARE(QeCDlg::FilterToNameFilters(QStringLiteral("Text|*.txt|All|*.*")),
             (QStringList{QStringLiteral("Text (*.txt)"), QStringLiteral("All (*.*)")}));
    QCOMPARE(QeCDlg::FilterToNameFilters(QStringLiteral("Text:*.txt")),
             QStringList{QStringLiteral("Text (*.txt)")});
    QCOMPARE(QeCDlg::FilterToNameFilters(QStringLiteral("QePDF|*.PDF")),
             QStringList{QStringLiteral("QePDF (*.PDF *.pdf)")});
}

void TestBasQeFSO::saveDialogAddsExtension()
{
    QTemporaryDir dir;
    QString seenTitle;
    QeCDlg::SetFileDialogDriver([&](QFileDialog &dlg) {
        seenTitle = dlg.windowTitle();
        dlg.setDirectory(dir.path());
        dlg.selectFile(dir.filePath(QStringLiteral("invoice")));
        return true;
    });
    const QString path = basQeGlobal::ShowSaveDialog(16);
    QeCDlg::SetFileDialogDriver({});
    QCOMPARE(seenTitle, QStringLiteral("Select PDF File"));
    QCOMPARE(path, dir.filePath(QStringLiteral("invoice.PDF")));
}

void TestBasQeFSO::openDialogRefusesMissingFile()
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("logo.jpg")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QString chosen = dir.filePath(QStringLiteral("missing.jpg"));
    QeCDlg::SetFileDialogDriver([&](QFileDialog &dlg) {
        dlg.setDirectory(dir.path());
        dlg.selectFile(chosen);
        return true;
    });
    QCOMPARE(basQeGlobal::ShowOpenDialog(4), QString());
    chosen = f.fileName();
    QCOMPARE(basQeGlobal::ShowOpenDialog(4), f.fileName());
    QeCDlg::SetFileDialogDriver({});
}

void TestBasQeFSO::cancelGivesEmpty()
{
    QeCDlg::SetFileDialogDriver([](QFileDialog &) { return false; });
    QCOMPARE(basQeGlobal::ShowOpenDialog(1), QString());
    QCOMPARE(basQeGlobal::ShowSaveDialog(19), QString());
    QCOMPARE(basQeGlobal::ShowFolderDialog(), QString());
    // The caller's own title and filter stand with preset 0.
    QString title;
    QeCDlg::SetFileDialogDriver([&](QFileDialog &dlg) { title = dlg.windowTitle(); return false; });
    QeCDlg c;
    QString fn, ft, filter = QStringLiteral("Mine|*.abc");
    int idx = 1;
    long flags = 0;
    QVERIFY(!c.VBGetSaveFileName(0, fn, ft, true, filter, idx, QString(), QStringLiteral("My Title"),
                                 QStringLiteral("abc"), nullptr, flags));
    QCOMPARE(title, QStringLiteral("My Title"));
    QCOMPARE(idx, 0);
    QeCDlg::SetFileDialogDriver({});
}

void TestBasQeFSO::dialogsStartInDocumentsOrLastFolder()
{
    // A dialog whose caller names no folder opens in the last folder a file was chosen in,
    // else in the documents folder, else at home: never in the program's working folder.
    QTemporaryDir home, work, chosen, picked;
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QString oldCwd = QDir::currentPath();
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    QDir::setCurrent(work.path());
    auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
        QDir::setCurrent(oldCwd);
        QeCDlg::SetFileDialogDriver({});
    });
    QString seen;
    const auto look = [&](QFileDialog &dlg) {
        seen = dlg.directory().absolutePath();
        return false;
    };
    QeCDlg::SetFileDialogDriver(look);
    basQeGlobal::ShowOpenDialog(4);
    QCOMPARE(seen, home.path());
    basQeGlobal::ShowFolderDialog();
    QCOMPARE(seen, home.path());
    const QString documents = home.filePath(QStringLiteral("Documents"));
    QVERIFY(QDir().mkpath(documents));
    basQeGlobal::ShowOpenDialog(4);
    QCOMPARE(seen, documents);
    basQeGlobal::ShowSaveDialog(16);
    QCOMPARE(seen, documents);
    basQeGlobal::ShowFolderDialog();
    QCOMPARE(seen, documents);

    // A file chosen: the next dialogs of either kind open in its folder.
    QeCDlg::SetFileDialogDriver([&](QFileDialog &dlg) {
        dlg.selectFile(chosen.filePath(QStringLiteral("march")));
        return true;
    });
    QCOMPARE(basQeGlobal::ShowSaveDialog(16), chosen.filePath(QStringLiteral("march.PDF")));
    QeCDlg::SetFileDialogDriver(look);
    basQeGlobal::ShowOpenDialog(21);
    QCOMPARE(seen, chosen.path());
    basQeGlobal::ShowSaveDialog(19);
    QCOMPARE(seen, chosen.path());
    // A cancelled dialog changes nothing; a folder the caller names stands.
    basQeGlobal::ShowOpenDialog(4, work.path());
    QCOMPARE(seen, work.path());
    basQeGlobal::ShowOpenDialog(4);
    QCOMPARE(seen, chosen.path());
    basQeGlobal::ShowFolderDialog();
    QCOMPARE(seen, chosen.path());
    // The remembered folder gone: the documents folder again.
    QVERIFY(chosen.remove());
    basQeGlobal::ShowOpenDialog(4);
    QCOMPARE(seen, documents);

    // A folder chosen in the folder dialog is the last folder used, for every dialog.
    QeCDlg::SetFileDialogDriver([&](QFileDialog &dlg) {
        dlg.selectFile(picked.path());
        return true;
    });
    QCOMPARE(basQeGlobal::ShowFolderDialog(), picked.path());
    QeCDlg::SetFileDialogDriver(look);
    basQeGlobal::ShowFolderDialog();
    QCOMPARE(seen, picked.path());
    basQeGlobal::ShowSaveDialog(16);
    QCOMPARE(seen, picked.path());
}

void TestBasQeFSO::dialogStateOnlyWhereTheUsersAlone_data()
{
    QTest::addColumn<QString>("dialog");  // "save", "colour" or "print"
    QTest::addColumn<int>("configMode");  // of ~/.config; -1: none yet (a fresh account)
    QTest::addColumn<QString>("planted"); // at ~/.config/QtProject.conf: "link" (another member's, to
                                          // the user's private file), "pipe", "open file" (the
                                          // user's, 0666)
    QTest::addColumn<QString>("why");     // what is said of the file; "folder": of the folder
    for (const char *dialog : {"save", "colour", "print"}) {
        const QString d = QString::fromLatin1(dialog);
        QTest::addRow("%s: a fresh account", dialog) << d << -1 << "" << "";
        QTest::addRow("%s: the user's own config folder", dialog) << d << 0755 << "" << "";
        QTest::addRow("%s: another member's link in a config folder a shared group may write in", dialog)
            << d << 02775 << "link" << "folder";
        QTest::addRow("%s: a pipe in the user's own config folder", dialog) << d << 0700 << "pipe"
                                                                             << "is not a plain file";
        QTest::addRow("%s: the user's file every user may write", dialog) << d << 0700 << "open file"
                                                                           << "may be written by others";
    }
}

// The file and colour dialogs keep their state in the toolkit's settings file for the user: where
// that file and the way to it are the user's alone, there (the config folder made for the user
// alone, the file too, whatever the umask); elsewhere nowhere, without waiting on a pipe: what is
// at the file's name (a link another member put there, the user's own file others may write)
// stays as it is, nothing leads into the user's private file, and the program says once why. Each
// run is a program of its own, as the toolkit finds its settings folder once in a run.
void TestBasQeFSO::dialogStateOnlyWhereTheUsersAlone()
{
    QFETCH(QString, dialog);
    QFETCH(int, configMode);
    QFETCH(QString, planted);
    QFETCH(QString, why);
    QTemporaryDir base;
    QDir dir(base.path());
    QVERIFY(dir.mkdir(QStringLiteral("home")) && dir.mkdir(QStringLiteral("home/vfiles")));
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString config = home + QStringLiteral("/.config");
    const QString precious = home + QStringLiteral("/vfiles/precious.txt");
    QFile file(precious);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("PRECIOUS") == 8);
    file.close();
    QVERIFY(::chmod(QFile::encodeName(precious).constData(), 0600) == 0);
    QVERIFY(::chmod(QFile::encodeName(home + QStringLiteral("/vfiles")).constData(), 0700) == 0);
    QVERIFY(::chmod(QFile::encodeName(home).constData(), 0700) == 0);
    if (configMode >= 0)
        QVERIFY(dir.mkdir(QStringLiteral("home/.config")));
    const QString statePath = config + QStringLiteral("/QtProject.conf");
    const QByteArray state = QFile::encodeName(statePath);
    if (planted == QLatin1String("link")) {
        QVERIFY(::symlink(QFile::encodeName(precious).constData(), state.constData()) == 0);
        if (::geteuid() == 0)
            QVERIFY(::lchown(state.constData(), 65534, 65534) == 0);
    } else if (planted == QLatin1String("pipe")) {
        QVERIFY(::mkfifo(state.constData(), 0600) == 0);
    } else if (planted == QLatin1String("open file")) {
        QFile open(statePath);
        QVERIFY(open.open(QIODevice::WriteOnly) && open.write("[FileDialog]\nhistory=planted\n") > 0);
        open.close();
        QVERIFY(::chmod(state.constData(), 0666) == 0);
    }
    if (configMode >= 0 && (configMode & 020)) {
        if (::geteuid() != 0)
            QSKIP("giving a folder to a group shared with another account needs root");
        QVERIFY(::chown(QFile::encodeName(config).constData(), uid_t(-1), SharedGroup) == 0);
    }
    if (configMode >= 0)
        QVERIFY(::chmod(QFile::encodeName(config).constData(), mode_t(configMode)) == 0);
    const QStringList before = describedIn(config);
    const QByteArray plantedBytes = planted == QLatin1String("open file") ? fileBytes(statePath) : QByteArray();

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.insert(QStringLiteral("ORNIVEX_DIALOG_RUN"), dialog);
    run.setProcessEnvironment(env);
    withUmask(022, [&] { run.start(QCoreApplication::applicationFilePath(), QStringList()); });
    // A guard against a hang only: the run waits on nothing.
    const bool finished = run.waitForFinished(180000);
    if (!finished) {
        run.kill();
        run.waitForFinished();
    }
    QVERIFY2(finished, "the dialog's run did not end");
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    const QStringList said = QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);

    QCOMPARE(fileBytes(precious), QByteArray("PRECIOUS"));
    if (!planted.isEmpty()) {
        QCOMPARE(describedIn(config), before);
        if (!plantedBytes.isEmpty())
            QCOMPARE(fileBytes(statePath), plantedBytes);
        const QString told = why == QLatin1String("folder")
                               ? QStringLiteral("Others may write in the folder %1, on the way to this program's "
                                                "settings; settings are not read from there, and changes to them are "
                                                "not kept.")
                                     .arg(config)
                               : QStringLiteral("The settings file %1 %2; the file and colour dialogs neither read it "
                                                "nor keep their state in it.")
                                     .arg(statePath, why);
        QCOMPARE(said, QStringList{told});
        return;
    }
    QCOMPARE(said, QStringList());
    QCOMPARE(fileMode(config), configMode >= 0 ? configMode : 0700);
    QCOMPARE(fileMode(statePath), 0600);
    const QByteArray kept = fileBytes(statePath);
    QVERIFY2(kept.contains(dialog == QLatin1String("colour") ? "customColors" : "[FileDialog]"), kept.constData());
}

QTEST_MAIN_WRAPPER(TestBasQeFSO, QTEST_MAIN_SETUP() if (qEnvironmentVariableIsSet("ORNIVEX_DIALOG_RUN")) return runDialogAlone();)
#include "tst_basqefso.moc"
