// The settings store: its file judged before anything opens it (a pipe, a file others may write
// by its mode or its access list, another user's file, an oversized one, a folder others may
// write in), each refused at once with the default, nothing written, and said once, while a
// group that is the user's alone and an access list's entry the mask holds back are no others;
// a file an older run wrote through QSettings read and kept as it was, for the user alone; what
// QSettings writes read as QSettings reads it, and what the store writes read there the same; a
// file saved where the folder's default access list names others read back; and a folder the
// user may not enter, read quietly and a save refused aloud.
#include "platform/QeSafeWay.h"
#include "platform/Settings.h"

#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRect>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include <climits>

#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t nobody = 65534;

// Everything in a folder, by name: what it is, its mode and owner, and a file's bytes.
QMap<QString, QString> everythingIn(const QString &folder)
{
    QMap<QString, QString> all;
    for (const QString &name : entriesIn(folder)) {
        struct stat st;
        if (::lstat(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), &st) != 0)
            continue;
        QString what = QStringLiteral("%1 %2 %3").arg(st.st_mode, 0, 8).arg(st.st_uid).arg(st.st_size);
        if (S_ISREG(st.st_mode))
            what += QLatin1Char(' ') + QString::fromLatin1(fileBytes(folder + QLatin1Char('/') + name).left(64));
        all[name] = what;
    }
    return all;
}

// How many bytes this process has read so far, as the system counts them.
qint64 bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// Runs `call` on a thread of its own and waits for it to return; true when it did. It should
// not wait on anything: where it has not returned after minutes (no more than a guard against a
// hang), whatever waits to read the pipe `pipe` is let go, by opening it for writing.
bool returns(const std::function<void()> &call, const QString &pipe)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        call();
        done = true;
    });
    const bool returned = QTest::qWaitFor([&] { return done.load(); }, 180000);
    if (!returned) {
        const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
    }
    if (done || QTest::qWaitFor([&] { return done.load(); }, 180000))
        worker.join();
    else
        worker.detach();
    return returned;
}

// Points QSettings' folder of a user's INI files at "config" in `base` and makes the store's
// folder, "config/Ornivex", in it; gives that folder.
QString storeFolderIn(const QTemporaryDir &base)
{
    QDir dir(base.path());
    if (!dir.mkpath(QStringLiteral("config/Ornivex")))
        return QString();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
    return dir.filePath(QStringLiteral("config/Ornivex"));
}

// The keys QSettings reads in the file and the store can name: a section and a key in it.
QStringList keysOfASection(const QSettings &s)
{
    QStringList keys;
    for (const QString &key : s.allKeys()) {
        if (key.count(QLatin1Char('/')) == 1)
            keys << key;
    }
    return keys;
}

// The bytes QSettings writes for the values.
QByteArray writtenByQt(const QMap<QString, QVariant> &values)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qt.ini"));
    {
        QSettings s(path, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            s.setValue(it.key(), it.value());
    }
    return fileBytes(path);
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void fileJudgedBeforeItIsOpened_data();
    void fileJudgedBeforeItIsOpened();
    void olderRunsFileReadAndKept();
    void readsAsQSettingsReads_data();
    void readsAsQSettingsReads();
    void textsBothWays_data();
    void textsBothWays();
    void savedWhereTheFolderHasADefaultList();
    void folderTheUserMayNotEnter();
    void temporaryFolderJudgedForLibraries_data();
    void temporaryFolderJudgedForLibraries();
    void onlyAFailedWriteSaysSo_data();
    void onlyAFailedWriteSaysSo();
    void saveThatWouldPassTheBound_data();
    void saveThatWouldPassTheBound();
    void refusalSaysOnlyWhatIsKnown();
    void nothingLandsWhereNoFolderIsUsable();
    void groupsNotReadWhole_data();
    void groupsNotReadWhole();
};

void TestSettings::fileJudgedBeforeItIsOpened_data()
{
    QTest::addColumn<int>("folderMode");  // of "config/Ornivex", the settings folder
    QTest::addColumn<QString>("planted"); // at the file's name: "pipe", "file", "large"
    QTest::addColumn<int>("mode");        // of the file
    QTest::addColumn<QString>("list");    // the file's access list, where it has one
    QTest::addColumn<QString>("shared");  // "folder", "file": given a group shared with another account
                                          // (else its group is the user's alone: root's)
    QTest::addColumn<bool>("others");     // the file is another user's
    QTest::addColumn<QString>("why");     // what is said of the file; "folder": of the folder; empty: read
    QTest::newRow("a pipe in the user's own folder") << 0700 << "pipe" << 0600 << "" << "" << false
                                                     << "is not a plain file";
    QTest::newRow("another member's pipe in a folder its group may write in")
        << 02775 << "pipe" << 0644 << "" << "folder" << true << "folder";
    QTest::newRow("the user's file every user may write") << 0700 << "file" << 0666 << "" << "" << false
                                                          << "may be written by others";
    QTest::newRow("the user's file a shared group may write") << 0755 << "file" << 0620 << "" << "file" << false
                                                              << "may be written by others";
    QTest::newRow("the user's file with an access list entry letting another user write through the mask")
        << 0700 << "file" << 0600 << "u::rw,u:65534:rw,g::,m::rw,o::" << "" << false << "may be written by others";
    QTest::newRow("the user's file with an access list entry letting a shared group write")
        << 0700 << "file" << 0600 << "u::rw,g::r,g:65534:rw,m::rw,o::" << "" << false << "may be written by others";
    QTest::newRow("another user's file") << 0755 << "file" << 0644 << "" << "" << true << "is another user's";
    QTest::newRow("a file larger than a settings file can be")
        << 0700 << "large" << 0600 << "" << "" << false
        << QStringLiteral("is larger than a settings file can be (%1 bytes)").arg(vb::SettingsFileLimit + 25);
    QTest::newRow("the user's own file others may read") << 0755 << "file" << 0644 << "" << "" << false << "";
    // A group whose only member is the user (a user private group) is no one else.
    QTest::newRow("the user's file its own group may write") << 0755 << "file" << 0660 << "" << "" << false << "";
    QTest::newRow("a folder its own group may write in") << 0775 << "file" << 0600 << "" << "" << false << "";
    QTest::newRow("a setgid folder its own group may write in") << 02775 << "file" << 0600 << "" << "" << false << "";
    // An entry's write counts only through the mask.
    QTest::newRow("the user's file with another user's entry the mask holds back")
        << 0700 << "file" << 0600 << "u::rw,u:65534:rw,g::r,m::r,o::" << "" << false << "";
}

// The store's file is judged before it is opened, and opened only by its folder's handle without
// waiting on a pipe: a read of a file that is not the user's alone, or not a plain file of a
// settings file's size, or in a folder others may write in, gives the default at once, reads
// nothing of it (the bytes this process reads are counted), and a save or delete changes nothing
// there; the program says why once, however often it is asked. The user's own file is read.
void TestSettings::fileJudgedBeforeItIsOpened()
{
    QFETCH(int, folderMode);
    QFETCH(QString, planted);
    QFETCH(int, mode);
    QFETCH(QString, list);
    QFETCH(QString, shared);
    QFETCH(bool, others);
    QFETCH(QString, why);
    if ((others || !shared.isEmpty()) && ::geteuid() != 0)
        QSKIP("giving a file to another user or group needs root");
    // The file's and the folder's group is the user's primary group: root's has no other member,
    // and a user private group none either (another user's group may have).
    const struct passwd *me = ::getpwuid(::geteuid());
    QVERIFY(me);
    if (why.isEmpty() && ((mode | folderMode) & 020)
        && !QeSafeWay::GroupIsUsersAlone(QeSafeWay::MembersOf(::getegid()), ::geteuid(), me->pw_name))
        QSKIP("the user's primary group has other members here");
    QTemporaryDir base;
    QDir dir(base.path());
    QVERIFY(dir.mkpath(QStringLiteral("config/Ornivex")));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
    const QString folder = dir.filePath(QStringLiteral("config/Ornivex"));
    const QString file = folder + QStringLiteral("/Probe.ini");
    const QByteArray native = QFile::encodeName(file);
    const QByteArray planting("[Database]\nKey=planted\n");
    if (planted == QLatin1String("pipe")) {
        QVERIFY(::mkfifo(native.constData(), mode_t(mode)) == 0);
    } else if (planted == QLatin1String("large")) {
        QVERIFY(putBytes(file, planting + ';' + QByteArray(vb::SettingsFileLimit, 'x') + '\n'));
    } else {
        QVERIFY(putBytes(file, planting));
    }
    QVERIFY(::chmod(native.constData(), mode_t(mode)) == 0);
    if (!list.isEmpty()) {
        if (const int error = setAccessList(file, accessEntries(list)); error != 0)
            QSKIP(qPrintable(QStringLiteral("no access lists here: %1").arg(QString::fromLocal8Bit(std::strerror(error)))));
    }
    if (others)
        QVERIFY(::chown(native.constData(), nobody, nobody) == 0);
    if (shared == QLatin1String("file"))
        QVERIFY(::chown(native.constData(), uid_t(-1), SharedGroup) == 0);
    if (shared == QLatin1String("folder"))
        QVERIFY(::chown(QFile::encodeName(folder).constData(), uid_t(-1), SharedGroup) == 0);
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)) == 0);
    const QMap<QString, QString> before = everythingIn(folder);
    ScriptedBoxes boxes;

    const qint64 readBefore = bytesRead();
    QStringList keys;
    QVERIFY(returns(
        [&] {
            for (int i = 0; i < 2; ++i)
                keys << vb::GetSetting(QStringLiteral("Probe"), QStringLiteral("Database"), QStringLiteral("Key"),
                                       QStringLiteral("default"));
        },
        file));
    if (why.isEmpty()) {
        QCOMPARE(keys, QStringList(2, QStringLiteral("planted")));
        QCoreApplication::processEvents();
        QCOMPARE(boxes.prompts(), QStringList());
        return;
    }
    QCOMPARE(keys, QStringList(2, QStringLiteral("default")));
    QVERIFY2(bytesRead() - readBefore < vb::SettingsFileLimit, qPrintable(QString::number(bytesRead() - readBefore)));
    QVERIFY(returns(
        [] {
            vb::SaveSetting(QStringLiteral("Probe"), QStringLiteral("Database"), QStringLiteral("Key"), QStringLiteral("mine"));
            vb::DeleteSetting(QStringLiteral("Probe"), QStringLiteral("Database"), QStringLiteral("Key"));
            vb::DeleteSetting(QStringLiteral("Probe"), QStringLiteral("Database"));
        },
        file));
    QCOMPARE(everythingIn(folder), before);
    const QString told = why == QLatin1String("folder")
                           ? QStringLiteral("Others may write in the folder %1, on the way to this program's settings; "
                                            "settings are not read from there, and changes to them are not kept.")
                                 .arg(folder)
                           : QStringLiteral("The settings file %1 %2; settings are not read from it, and changes to them "
                                            "are not kept.")
                                 .arg(file, why);
    QTRY_COMPARE(boxes.prompts(), QStringList{told});
}

// A file an older run wrote through QSettings (its permissions as the umask gave them) reads the
// same, texts with QSettings' escapes and quotes among them; a save and a delete keep every
// other value as QSettings reads it, values of other kinds included, and leave the file the
// user's alone.
void TestSettings::olderRunsFileReadAndKept()
{
    QTemporaryDir base;
    QDir dir(base.path());
    QVERIFY(dir.mkpath(QStringLiteral("config/Ornivex")));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
    const QString file = dir.filePath(QStringLiteral("config/Ornivex/Older.ini"));
    const QMap<QString, QVariant> older{
        {QStringLiteral("Database/Key"), QStringLiteral("Brimlo_Vextarq")},
        {QStringLiteral("txtNarration/frmAddEdit_Voucher_Text"), QStringLiteral("Paid ₹ 1,00,000.00; \"cash\"  ")},
        {QStringLiteral("General/LastUser"), QStringLiteral("@admin")},
        {QStringLiteral("Other/List"), QStringList{QStringLiteral("a"), QStringLiteral("b, c")}},
        {QStringLiteral("Other/Number"), 7},
        {QStringLiteral("Other/Bytes"), QByteArray("\x00\x01\xFF", 3)},
        {QStringLiteral("Other/Rect"), QRect(1, 2, 3, 4)},
        {QStringLiteral("Other/When"), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC)},
    };
    {
        QSettings s(file, QSettings::IniFormat);
        for (auto it = older.cbegin(); it != older.cend(); ++it)
            s.setValue(it.key(), it.value());
        s.setValue(QStringLiteral("Login/LastUser"), QStringLiteral("gone"));
        s.setValue(QStringLiteral("Login/Recent"), QStringLiteral("gone"));
    }
    QVERIFY(::chmod(QFile::encodeName(file).constData(), 0644) == 0);
    ScriptedBoxes boxes;
    const QString app = QStringLiteral("Older");

    QCOMPARE(vb::GetSetting(app, QStringLiteral("Database"), QStringLiteral("Key")), QStringLiteral("Brimlo_Vextarq"));
    QCOMPARE(vb::GetSetting(app, QStringLiteral("txtNarration"), QStringLiteral("frmAddEdit_Voucher_Text")),
             QStringLiteral("Paid ₹ 1,00,000.00; \"cash\"  "));
    QCOMPARE(vb::GetSetting(app, QStringLiteral("General"), QStringLiteral("LastUser")), QStringLiteral("@admin"));
    QCOMPARE(vb::GetSetting(app, QStringLiteral("General"), QStringLiteral("None"), QStringLiteral("default")),
             QStringLiteral("default"));

    vb::SaveSetting(app, QStringLiteral("General"), QStringLiteral("LastUser"), QStringLiteral("Clerk"));
    vb::DeleteSetting(app, QStringLiteral("Database"), QStringLiteral("Key"));
    vb::DeleteSetting(app, QStringLiteral("Login"));
    QCOMPARE(fileMode(file), 0600);
    // Read by QSettings from a copy, as another run would read the file.
    const QString copy = dir.filePath(QStringLiteral("copy.ini"));
    QVERIFY(putBytes(copy, fileBytes(file)));
    QMap<QString, QVariant> expected = older;
    expected.remove(QStringLiteral("Database/Key"));
    expected[QStringLiteral("General/LastUser")] = QStringLiteral("Clerk");
    const QSettings s(copy, QSettings::IniFormat);
    QMap<QString, QVariant> read;
    for (const QString &key : s.allKeys())
        read[key] = s.value(key);
    QCOMPARE(read, expected);
    QCoreApplication::processEvents();
    QCOMPARE(boxes.prompts(), QStringList());
}

void TestSettings::readsAsQSettingsReads_data()
{
    QTest::addColumn<QByteArray>("text");
    // Values of other kinds than text, as QSettings writes them: it reads each as that kind, and
    // the store gives the text QSettings gives for it.
    QTest::newRow("a date and time") << writtenByQt({{QStringLiteral("a/k"), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))}});
    QTest::newRow("a date and time in UTC")
        << writtenByQt({{QStringLiteral("a/k"), QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC)}});
    QTest::newRow("a date") << writtenByQt({{QStringLiteral("a/k"), QDate(2024, 3, 5)}});
    QTest::newRow("a time") << writtenByQt({{QStringLiteral("a/k"), QTime(23, 59, 58)}});
    QTest::newRow("a character") << writtenByQt({{QStringLiteral("a/k"), QChar(0x20B9)}});
    QTest::newRow("a rectangle, a number and a list")
        << writtenByQt({{QStringLiteral("a/rect"), QRect(1, 2, 3, 4)},
                        {QStringLiteral("a/number"), 42},
                        {QStringLiteral("a/list"), QStringList{QStringLiteral("x"), QStringLiteral("y")}}});
    QTest::newRow("a rectangle cut short") << QByteArray("[a]\nk=@Rect(1 2)\n");
    QTest::newRow("a size, a point and a date and time cut short")
        << QByteArray("[a]\nsize=@Size(4)\npoint=@Point(1 2 3)\nwhen=@DateTime(\\0\\0)\n");
    // Texts written by hand, or by another program.
    QTest::newRow("comments and blank lines")
        << QByteArray("; settings\n\n[Database]\n; the key\nKey = planted ; not part of it\n\n");
    QTest::newRow("a value continued on the next line") << QByteArray("[a]\nk=one \\\n two\nnext=1\n");
    QTest::newRow("quotes across a line break") << QByteArray("[a]\nk=\"one\ntwo; three\"  \nnext=1\n");
    QTest::newRow("the General section, named and escaped") << QByteArray("top=1\n[General]\ng=2\n[%General]\nx=3\n");
    QTest::newRow("a section and a key given twice") << QByteArray("[a]\nk=1\n[b]\nj=2\n[a]\nk=3\nl=4\n");
    QTest::newRow("a key of a section given before it, escaped") << QByteArray("a\\k=1\n[a]\nk=2\n");
    QTest::newRow("a byte order mark and CR LF") << QByteArray("\xEF\xBB\xBF" "k0=0\r\n[a]\r\nk=1\r\n\r\nj=\"2\"\r\n");
    QTest::newRow("byte order marks before a key") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "k=1\n[a]\nj=2\n");
    QTest::newRow("lists and other kinds")
        << QByteArray("[a]\nlist=x, y\nrect=@Rect(1 2 3 4)\nbytes=@ByteArray(abc)\nnone=@Invalid()\nat=@@x\n"
                      "str=@String(s)\nodd=@Unknown(z)\n");
    QTest::newRow("escaped keys") << QByteArray("[My%20Section]\nkey%U20B9=1\nsub\\key=2\n%zz=3\n%U12=4\n");
    QTest::newRow("hex and octal codes, and unknown escapes") << QByteArray("[a]\nk=\\x41\\101\\x\\q\\0z\nj=\\x1F6\n");
    QTest::newRow("blanks kept by quotes and escapes")
        << QByteArray("[a]\nq=\" x \"  \nt=x \\t \ne=x  \\\nn=\"a\" b  \n");
    QTest::newRow("a line with no equals sign") << QByteArray("[a]\nnonsense\nk=1\n");
    QTest::newRow("a header with no closing bracket") << QByteArray("[a\nk=1\n");
    QTest::newRow("a text the file ends in the middle of a quote") << QByteArray("[a]\nk=\"open\nj=1");
    QTest::newRow("a text the file ends with a backslash") << QByteArray("[a]\nk=abc  \\");
    QTest::newRow("a text the file ends with an escaped carriage return") << QByteArray("[a]\nk=abc \\\r");
    QTest::newRow("bytes that are no UTF-8") << QByteArray("[a]\nk=caf\xC3\nj=\xFF\xFE x\n");
}

// Every value of the store's file that a section and a key name reads as QSettings reads it: a
// value QSettings wrote with its kind, a value cut short, and a text written by hand alike.
void TestSettings::readsAsQSettingsReads()
{
    QFETCH(QByteArray, text);
    QTemporaryDir base;
    const QString folder = storeFolderIn(base);
    QVERIFY(!folder.isEmpty());
    const QString file = folder + QStringLiteral("/Typed.ini");
    QVERIFY(putBytes(file, text));
    QVERIFY(::chmod(QFile::encodeName(file).constData(), 0600) == 0);
    ScriptedBoxes boxes;
    // Read by QSettings from a copy, as another program would read the file.
    const QString copy = base.filePath(QStringLiteral("copy.ini"));
    QVERIFY(putBytes(copy, text));
    const QSettings s(copy, QSettings::IniFormat);
    const QStringList keys = keysOfASection(s);
    QVERIFY(!keys.isEmpty());
    for (const QString &key : keys) {
        QCOMPARE(vb::GetSetting(QStringLiteral("Typed"), key.section(QLatin1Char('/'), 0, 0),
                                key.section(QLatin1Char('/'), 1), QStringLiteral("<none>")),
                 s.value(key, QStringLiteral("<none>")).toString());
    }
    QCoreApplication::processEvents();
    QCOMPARE(boxes.prompts(), QStringList());
}

void TestSettings::textsBothWays_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    const struct {
        const char *row;
        QString value;
    } values[] = {
        {"a plain text", QStringLiteral("http://www.ornivex.in/api/")},
        {"empty", QString()},
        {"blanks around", QStringLiteral("  12.50 ")},
        {"a comma", QStringLiteral("1,00,000.00")},
        {"a semicolon and an equals sign", QStringLiteral("a;b=c")},
        {"quotes and backslashes", QStringLiteral("say \"\\\\server\\share\"")},
        {"line breaks and a tab", QStringLiteral("one\ntwo\r\nthree\tfour")},
        {"control characters, one before a hex digit", QStringLiteral("\x01" "A\x1f" "9\x7f")},
        {"rupees and Hindi", QStringLiteral("₹ १,२३४ रुपये")},
        {"a character outside the first plane", QStringLiteral("ok \U0001F600")},
        {"an at sign first", QStringLiteral("@home")},
        {"what reads as no value", QStringLiteral("@Invalid()")},
        {"what reads as bytes", QStringLiteral("@ByteArray(abc)")},
        {"what reads as a date and time", QStringLiteral("@DateTime(abc)")},
        {"a NUL inside", QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
        {"a section header and a comment", QStringLiteral("[General]\n; not a comment")},
        {"escape-like text", QStringLiteral("%41 %U20B9 \\x41")},
    };
    for (const auto &v : values)
        QTest::newRow(v.row) << QStringLiteral("txtRate") << QStringLiteral("frmAddEdit_Invoice_Text") << v.value;
    const struct {
        const char *row;
        QString section, key;
    } keys[] = {
        {"a key with blanks and signs", QStringLiteral("cbo Party"), QStringLiteral("frm Ledger (1) 100%_Text")},
        {"a key in Hindi", QStringLiteral("खाता"), QStringLiteral("नाम")},
        {"a section named General", QStringLiteral("General"), QStringLiteral("Key")},
    };
    for (const auto &k : keys)
        QTest::newRow(k.row) << k.section << k.key << QStringLiteral("value, with \"quotes\"");
}

// A text the store saves reads back the same, and in QSettings the same; a text QSettings
// writes reads in the store the same.
void TestSettings::textsBothWays()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QTemporaryDir base;
    const QString folder = storeFolderIn(base);
    QVERIFY(!folder.isEmpty());
    ScriptedBoxes boxes;
    const QString app = QStringLiteral("Texts");
    vb::SaveSetting(app, section, key, value);
    QCOMPARE(vb::GetSetting(app, section, key, QStringLiteral("<none>")), value);
    const QString copy = base.filePath(QStringLiteral("copy.ini"));
    QVERIFY(putBytes(copy, fileBytes(folder + QStringLiteral("/Texts.ini"))));
    {
        const QSettings s(copy, QSettings::IniFormat);
        QCOMPARE(s.allKeys(), QStringList{section + QLatin1Char('/') + key});
        QCOMPARE(s.value(section + QLatin1Char('/') + key).toString(), value);
    }

    const QString byQt = folder + QStringLiteral("/ByQt.ini");
    {
        QSettings s(byQt, QSettings::IniFormat);
        s.setValue(section + QLatin1Char('/') + key, value);
    }
    QVERIFY(::chmod(QFile::encodeName(byQt).constData(), 0600) == 0);
    QCOMPARE(vb::GetSetting(QStringLiteral("ByQt"), section, key, QStringLiteral("<none>")), value);
    QCoreApplication::processEvents();
    QCOMPARE(boxes.prompts(), QStringList());
}

// Where the settings folder's folder has a default access list that lets another user write,
// what the store makes there starts from it: the folder it makes and the file it saves are made
// for the user alone all the same (the list's mask lets no entry through), so every value saved
// reads back, the second save's too, without a word.
void TestSettings::savedWhereTheFolderHasADefaultList()
{
    QTemporaryDir base;
    QDir dir(base.path());
    QVERIFY(dir.mkdir(QStringLiteral("config")));
    const QString config = dir.filePath(QStringLiteral("config"));
    QVERIFY(::chmod(QFile::encodeName(config).constData(), 0700) == 0);
    if (const int error = setAccessList(config, accessEntries(QStringLiteral("u::rwx,u:65534:rwx,g::rwx,m::rwx,o::")), true);
        error != 0)
        QSKIP(qPrintable(QStringLiteral("no access lists here: %1").arg(QString::fromLocal8Bit(std::strerror(error)))));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
    const QString file = config + QStringLiteral("/Ornivex/Listed.ini");
    ScriptedBoxes boxes;

    withUmask(0, [] {
        vb::SaveSetting(QStringLiteral("Listed"), QStringLiteral("Database"), QStringLiteral("Key"), QStringLiteral("first"));
    });
    QCOMPARE(vb::GetSetting(QStringLiteral("Listed"), QStringLiteral("Database"), QStringLiteral("Key")),
             QStringLiteral("first"));
    withUmask(0, [] {
        vb::SaveSetting(QStringLiteral("Listed"), QStringLiteral("Database"), QStringLiteral("Key"), QStringLiteral("second"));
    });
    QCOMPARE(vb::GetSetting(QStringLiteral("Listed"), QStringLiteral("Database"), QStringLiteral("Key")),
             QStringLiteral("second"));
    QCOMPARE(fileMode(config + QStringLiteral("/Ornivex")), 0700);
    QCOMPARE(fileMode(file), 0600);
    QCoreApplication::processEvents();
    QCOMPARE(boxes.prompts(), QStringList());
}

// A settings folder the user may not enter (left by a run as root, or shut by the user) holds
// nothing the user can have stored: a read gives the default without a word; a save, which cannot
// be kept, says so once, and writes nothing.
void TestSettings::folderTheUserMayNotEnter()
{
    QTemporaryDir base;
    QDir dir(base.path());
    QVERIFY(dir.mkpath(QStringLiteral("config/Ornivex")));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
    const QString folder = dir.filePath(QStringLiteral("config/Ornivex"));
    const QString file = folder + QStringLiteral("/Shut.ini");
    QVERIFY(putBytes(file, "[Database]\nKey=root's\n"));
    // No one may enter it: root as the user it acts as, any other user as its owner.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0) == 0);
    const auto enterable = qScopeGuard([&folder] { ::chmod(QFile::encodeName(folder).constData(), 0700); });
    QVERIFY(::chmod(QFile::encodeName(base.path()).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(dir.filePath(QStringLiteral("config"))).constData(), 0755) == 0);
    ScriptedBoxes boxes;
    {
        BoundByPermissions bound;
        if (!bound.ok())
            QSKIP("the test runs as root and cannot act as another user");
        QCOMPARE(vb::GetSetting(QStringLiteral("Shut"), QStringLiteral("Database"), QStringLiteral("Key"),
                                QStringLiteral("default")),
                 QStringLiteral("default"));
        QCoreApplication::processEvents();
        QCOMPARE(boxes.prompts(), QStringList());
        vb::SaveSetting(QStringLiteral("Shut"), QStringLiteral("Database"), QStringLiteral("Key"), QStringLiteral("mine"));
        vb::SaveSetting(QStringLiteral("Shut"), QStringLiteral("Database"), QStringLiteral("Key"), QStringLiteral("mine"));
    }
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0700) == 0);
    QCOMPARE(fileBytes(file), QByteArray("[Database]\nKey=root's\n"));
    QTRY_COMPARE(boxes.prompts(), QStringList{QStringLiteral("The settings file %1 cannot be reached (%2); settings are "
                                                             "not read from it, and changes to them are not kept.")
                                                  .arg(file, QString::fromLocal8Bit(std::strerror(EACCES)))});
}

void TestSettings::temporaryFolderJudgedForLibraries_data()
{
    // Under a folder of the user's: "mine" (0700), "open" (0777, anyone may rename its entries)
    // holding "mine" again, "runtime" (0700), "shared" (01777, as /tmp), "seen" (0755); "link"
    // and "open/link" lead to "mine".
    QTest::addColumn<QString>("tmpdir");
    QTest::addColumn<QString>("runtime");     // XDG_RUNTIME_DIR
    QTest::addColumn<QString>("ledTo");       // where TMPDIR leads after
    QTest::addColumn<QString>("runtimeLed");  // where XDG_RUNTIME_DIR leads after ("-": it is named no more)
    QTest::addColumn<QString>("told");        // what is said of the temporary folder ("" for nothing)
    QTest::addColumn<QString>("toldRuntime"); // what is said of the runtime folder
    const QString runtimeOpen = QStringLiteral("The runtime folder %1/open/mine is on a way others may change (at %1/open); "
                                               "it is not used.");
    QTest::newRow("a folder of the user's") << "mine" << "runtime" << "mine" << "runtime" << "" << "";
    QTest::newRow("a link to it, resolved by the walk") << "link" << "runtime" << "mine" << "runtime" << "" << "";
    QTest::newRow("a link to it in a folder anyone may write in") << "open/link" << "runtime" << "runtime" << "runtime"
                                                                  << "The temporary folder %1/open/link cannot be reached (%1/open/link is a link "
                                                                     "in a folder where others may put or move links; such a link is not "
                                                                     "followed); temporary files go to %1/runtime instead."
                                                                  << "";
    QTest::newRow("a way others may change") << "open/mine" << "runtime" << "runtime" << "runtime"
                                             << "The temporary folder %1/open/mine is on a way others may change (at %1/open); "
                                                "temporary files go to %1/runtime instead."
                                             << "";
    QTest::newRow("the runtime folder on such a way too") << "open/mine" << "open/mine" << "/tmp" << "-"
                                                          << "The temporary folder %1/open/mine is on a way others may change "
                                                             "(at %1/open); temporary files go to /tmp instead."
                                                          << runtimeOpen;
    QTest::newRow("a sticky folder anyone may write in") << "shared" << "runtime" << "shared" << "runtime" << "" << "";
    QTest::newRow("a folder anyone may write in, not sticky") << "open" << "runtime" << "runtime" << "runtime"
                                                              << "The temporary folder %1/open is a folder where others may remove or "
                                                                 "replace the files made in it; temporary files go to %1/runtime instead."
                                                              << "";
    QTest::newRow("missing") << "gone" << "runtime" << "runtime" << "runtime"
                             << "The temporary folder %1/gone cannot be reached (%2); temporary files go to %1/runtime instead."
                             << "";
    // The toolkit keeps its runtime files in the runtime folder, whose own permissions it checks,
    // not the way to it: one of the user's alone in a folder others may rename is not the user's.
    QTest::newRow("a runtime folder of the user's in a folder others may rename")
        << "mine" << "open/mine" << "mine" << "-" << "" << runtimeOpen;
    QTest::newRow("a link to the runtime folder, resolved by the walk") << "shared" << "link" << "shared" << "mine" << ""
                                                                       << "";
    // The toolkit keeps a runtime folder only where it is the user's own with mode 0700 (else it
    // makes "runtime-" and the user's name in the temporary folder, where another user may have
    // made it first): a sticky folder such as /tmp is none.
    const QString notOwn = QStringLiteral("The runtime folder %1/%2 is not a folder of the user's own with mode 0700 (its "
                                          "owner's id is %3, its mode %4); it is not used.");
    QTest::newRow("a sticky folder anyone may write in as the runtime folder")
        << "mine" << "shared" << "mine" << "-" << ""
        << notOwn.arg(QStringLiteral("%1"), QStringLiteral("shared"), QString::number(::geteuid()), QStringLiteral("1777"));
    QTest::newRow("a runtime folder of the user's that others may enter")
        << "mine" << "seen" << "mine" << "-" << ""
        << notOwn.arg(QStringLiteral("%1"), QStringLiteral("seen"), QString::number(::geteuid()), QStringLiteral("0755"));
}

void TestSettings::temporaryFolderJudgedForLibraries()
{
    QFETCH(QString, tmpdir);
    QFETCH(QString, runtime);
    QFETCH(QString, ledTo);
    QFETCH(QString, runtimeLed);
    QFETCH(QString, told);
    QFETCH(QString, toldRuntime);
    QTemporaryDir made;
    const QString base = QFileInfo(made.path()).canonicalFilePath();
    QDir dir(base);
    for (const char *folder : {"mine", "open/mine", "runtime", "shared", "seen"}) QVERIFY(dir.mkpath(QString::fromLatin1(folder)));
    for (const char *folder : {"mine", "open/mine", "runtime"})
        QVERIFY(::chmod(QFile::encodeName(dir.filePath(QString::fromLatin1(folder))).constData(), 0700) == 0);
    QVERIFY(::chmod(QFile::encodeName(dir.filePath(QStringLiteral("open"))).constData(), 0777) == 0);
    QVERIFY(::chmod(QFile::encodeName(dir.filePath(QStringLiteral("shared"))).constData(), 01777) == 0);
    QVERIFY(::chmod(QFile::encodeName(dir.filePath(QStringLiteral("seen"))).constData(), 0755) == 0);
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("mine")), dir.filePath(QStringLiteral("link"))));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("mine")), dir.filePath(QStringLiteral("open/link"))));
    const QByteArray oldTmp = qgetenv("TMPDIR"), oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    const auto restore = qScopeGuard([&] {
        qputenv("TMPDIR", oldTmp);
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
    });
    qputenv("TMPDIR", QFile::encodeName(dir.filePath(tmpdir)));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath(runtime)));
    ScriptedBoxes boxes;
    const auto where = [&dir](const QString &name) { return name.startsWith(QLatin1Char('/')) ? name : dir.filePath(name); };
    vb::GuardTempFolder();
    QCOMPARE(QFile::decodeName(qgetenv("TMPDIR")), where(ledTo));
    QCOMPARE(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR") ? QFile::decodeName(qgetenv("XDG_RUNTIME_DIR")) : QStringLiteral("-"),
             runtimeLed == QLatin1String("-") ? runtimeLed : where(runtimeLed));
    // Led there once, it stays there, and nothing more is said.
    vb::GuardTempFolder();
    QCOMPARE(QFile::decodeName(qgetenv("TMPDIR")), where(ledTo));
    // Nor does the toolkit keep its runtime files in a folder others may change the way to.
    if (!ledTo.startsWith(QLatin1Char('/'))) {
        const QString toolkits = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        QVERIFY2(!toolkits.startsWith(dir.filePath(QStringLiteral("open"))), qPrintable(toolkits));
    }
    QCoreApplication::processEvents();
    QStringList expected;
    if (!told.isEmpty())
        expected << (told.contains(QLatin1String("%2")) ? told.arg(base, QString::fromLocal8Bit(std::strerror(ENOENT)))
                                                       : told.arg(base));
    if (!toldRuntime.isEmpty())
        expected << toldRuntime.arg(base);
    QCOMPARE(boxes.prompts(), expected);
}

void TestSettings::onlyAFailedWriteSaysSo_data()
{
    QTest::addColumn<bool>("comment"); // the file, written by hand, holds a "#" comment line Qt does not take
    QTest::addColumn<bool>("full");    // its disk is full
    QTest::newRow("a comment line") << true << false;
    QTest::newRow("a full disk") << false << true;
    QTest::newRow("a comment line on a full disk") << true << true;
}

// A save is said not to be kept only where the file was not written: a line Qt's reader does not
// take (a "#" comment in a file written by hand) is no failed write, and hides none.
void TestSettings::onlyAFailedWriteSaysSo()
{
    QFETCH(bool, comment);
    QFETCH(bool, full);
    const SmallDisk disk("1m");
    if (full && !disk.mounted())
        QSKIP("a full disk of its own needs root");
    QTemporaryDir plain;
    QDir dir(disk.mounted() ? disk.path() : plain.path());
    QVERIFY(dir.mkpath(QStringLiteral("config/Ornivex")));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
    const QString file = dir.filePath(QStringLiteral("config/Ornivex/Hand.ini"));
    const QByteArray text = QByteArray(comment ? "# the key the database is opened with\n" : "") + "[Database]\nKey=old\n";
    QVERIFY(putBytes(file, text));
    QVERIFY(::chmod(QFile::encodeName(file).constData(), 0600) == 0);
    if (full)
        QVERIFY(disk.fillUpTo(QStringLiteral("filler"), 0));
    ScriptedBoxes boxes;

    vb::SaveSetting(QStringLiteral("Hand"), QStringLiteral("Database"), QStringLiteral("Key"), QStringLiteral("new"));
    // Read from the file itself: Qt's settings keep in the process what they could not write.
    QCOMPARE(fileBytes(file).contains("Key=new"), !full);
    QCoreApplication::processEvents();
    QCOMPARE(boxes.prompts(), full ? QStringList{QStringLiteral("Changes to this program's settings are not kept: the "
                                                                "settings file %1 could not be written.")
                                                     .arg(file)}
                                   : QStringList());
}

void TestSettings::saveThatWouldPassTheBound_data()
{
    QTest::addColumn<qint64>("room"); // how far below the bound the file is
    QTest::addColumn<QByteArray>("old"); // the text stored under the key before
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("saved");
    QTest::newRow("a short text well below the bound") << qint64(4096) << QByteArray("old") << QStringLiteral("new") << true;
    QTest::newRow("a text longer than the room left") << qint64(64) << QByteArray("old") << QString(100, QLatin1Char('n'))
                                                      << false;
    // Qt writes each as an escape of three bytes: 900 bytes in all.
    QTest::newRow("a text Qt writes longer than it is") << qint64(600) << QByteArray("old") << QString(300, QChar(1))
                                                        << false;
    // The file written is smaller than the one there: the bound is the file's, not the change's.
    QTest::newRow("a text in place of a longer one, near the bound")
        << qint64(64) << QByteArray(1000, 'o') << QString(100, QLatin1Char('n')) << true;
    QTest::newRow("a text in place of a shorter one it outgrows")
        << qint64(64) << QByteArray(40, 'o') << QString(100, QLatin1Char('n')) << false;
}

// A save that could take the file past the bound (counting what Qt writes for the text, its
// escapes included, less what the text it replaces surely took) leaves the file as it was and
// says so; one that leaves the file within it is saved, near the bound too. The file never grows
// past the bound.
void TestSettings::saveThatWouldPassTheBound()
{
    QFETCH(qint64, room);
    QFETCH(QByteArray, old);
    QFETCH(QString, value);
    QFETCH(bool, saved);
    QTemporaryDir base;
    const QString folder = storeFolderIn(base);
    QVERIFY(!folder.isEmpty());
    const QString file = folder + QStringLiteral("/Near.ini");
    const QByteArray head("[Database]\nKey=" + old + "\n[Filler]\nText=");
    QByteArray text = head + QByteArray(vb::SettingsFileLimit - room - head.size() - 1, 'f') + '\n';
    QCOMPARE(qint64(text.size()), vb::SettingsFileLimit - room);
    QVERIFY(putBytes(file, text));
    QVERIFY(::chmod(QFile::encodeName(file).constData(), 0600) == 0);
    ScriptedBoxes boxes;

    vb::SaveSetting(QStringLiteral("Near"), QStringLiteral("Database"), QStringLiteral("Key"), value);
    QVERIFY2(QFileInfo(file).size() <= vb::SettingsFileLimit, qPrintable(QString::number(QFileInfo(file).size())));
    QCoreApplication::processEvents();
    if (saved) {
        QCOMPARE(vb::GetSetting(QStringLiteral("Near"), QStringLiteral("Database"), QStringLiteral("Key")), value);
        QCOMPARE(boxes.prompts().join('|'), QString());
        return;
    }
    QCOMPARE(fileBytes(file), text);
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("The settings file %1 is %2 bytes, and this change could take "
                                                         "it past the most a settings file can be (%3 bytes); the change "
                                                         "is not saved, and the file is kept as it was.")
                                              .arg(file)
                                              .arg(text.size())
                                              .arg(vb::SettingsFileLimit)});
}

// A file near the bound that holds comments (Qt reads them and writes the file again without
// them): a change the bound cannot let through is refused, and the refusal says what is known,
// the file's size now and the bound, not that the file would grow past it, which here it would
// not: Qt writes the changed file well within the bound. Said once for the file at that size,
// however many changes it refuses.
void TestSettings::refusalSaysOnlyWhatIsKnown()
{
    QTemporaryDir base;
    const QString folder = storeFolderIn(base);
    QVERIFY(!folder.isEmpty());
    const QString file = folder + QStringLiteral("/Noted.ini");
    const QByteArray notes = QByteArray("; kept by hand, read by no one\n").repeated(256);
    const QByteArray head = notes + "[Database]\nKey=old\n[Filler]\nText=";
    const QByteArray text = head + QByteArray(vb::SettingsFileLimit - 64 - head.size() - 1, 'f') + '\n';
    QVERIFY(putBytes(file, text));
    QVERIFY(::chmod(QFile::encodeName(file).constData(), 0600) == 0);
    const QString value(100, QLatin1Char('n'));
    // What Qt writes with the change, in a copy of the file.
    const QString copy = base.filePath(QStringLiteral("copy.ini"));
    QVERIFY(putBytes(copy, text));
    {
        QSettings written(copy, QSettings::IniFormat);
        written.setValue(QStringLiteral("Database/Key"), value);
        written.sync();
        QCOMPARE(written.status(), QSettings::NoError);
    }
    QVERIFY2(QFileInfo(copy).size() < vb::SettingsFileLimit - qint64(notes.size()) / 2,
             qPrintable(QString::number(QFileInfo(copy).size())));
    ScriptedBoxes boxes;

    vb::SaveSetting(QStringLiteral("Noted"), QStringLiteral("Database"), QStringLiteral("Key"), value);
    vb::SaveSetting(QStringLiteral("Noted"), QStringLiteral("Database"), QStringLiteral("Other"), value + value);
    QCoreApplication::processEvents();
    QCOMPARE(fileBytes(file), text);
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("The settings file %1 is %2 bytes, and this change could take "
                                                         "it past the most a settings file can be (%3 bytes); the change "
                                                         "is not saved, and the file is kept as it was.")
                                              .arg(file)
                                              .arg(text.size())
                                              .arg(vb::SettingsFileLimit)});
}

// Where no temporary folder is usable (TMPDIR and the last folder tried one anyone may write in,
// no runtime folder), nothing this program or the toolkit makes goes into one: not while another
// program is started either, when the toolkit looks up its runtime folder (in the temporary
// folder, where no runtime folder is named). The program started inherits TMPDIR as this one
// holds it, naming no folder, not the folder that was refused.
void TestSettings::nothingLandsWhereNoFolderIsUsable()
{
    const NoUsableTempFolder noFolder;
    QVERIFY(noFolder.ok());
    const QString open = noFolder.open();
    ScriptedBoxes boxes;
    vb::GuardTempFolder();
    const QByteArray nowhere = qgetenv("TMPDIR");
    QVERIFY(nowhere.size() > PATH_MAX);

    QByteArray started;
    vb::StartingAnotherProgram([&started] {
        started = qgetenv("TMPDIR");
        (void)QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    });
    QCOMPARE(started, nowhere);
    QCOMPARE(qgetenv("TMPDIR"), nowhere);
    QCOMPARE(entriesIn(open), QStringList());
    QCoreApplication::processEvents();
    QCOMPARE(boxes.prompts(),
             QStringList{QStringLiteral("The temporary folder %1 is a folder where others may remove or replace the files "
                                        "made in it; no temporary files are made.")
                             .arg(open)});
}

void TestSettings::groupsNotReadWhole_data()
{
    QTest::addColumn<int>("folderMode"); // of "config/Ornivex", the settings folder
    QTest::addColumn<int>("mode");       // of the settings file
    QTest::addColumn<QString>("told");
    QTest::newRow("a folder its group may write in")
        << 02775 << 0600
        << "Who may write in the folder %1, on the way to this program's settings, is not known (the system's "
           "accounts could not be read whole); settings are not read from there, and changes to them are not kept.";
    QTest::newRow("a file its group may write")
        << 0700 << 0660
        << "The settings file %1 may be written by its group, whose members are not known (the system's accounts "
           "could not be read whole); settings are not read from it, and changes to them are not kept.";
}

// Where the system's accounts could not be read whole (an entry too large for any buffer, a
// source's error), who is in a group that may write in the settings folder or file is not known:
// the store refuses them all the same, and says that, not that others may write there. The
// books' answer stands in for the system's: the user alone in the group, the books unread.
void TestSettings::groupsNotReadWhole()
{
    QFETCH(int, folderMode);
    QFETCH(int, mode);
    QFETCH(QString, told);
    QVERIFY(::getpwuid(::geteuid()));
    const AccountsNotReadWhole unread;
    QTemporaryDir base;
    const QString folder = storeFolderIn(base);
    QVERIFY(!folder.isEmpty());
    const QString file = folder + QStringLiteral("/Unread.ini");
    QVERIFY(putBytes(file, "[Database]\nKey=planted\n"));
    QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(mode)) == 0);
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)) == 0);
    ScriptedBoxes boxes;

    QCOMPARE(vb::GetSetting(QStringLiteral("Unread"), QStringLiteral("Database"), QStringLiteral("Key"),
                            QStringLiteral("default")),
             QStringLiteral("default"));
    QTRY_COMPARE(boxes.prompts(), QStringList{told.arg((folderMode & 020) ? folder : file)});
}

ORNIVEX_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
