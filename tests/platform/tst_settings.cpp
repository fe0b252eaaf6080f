// The settings store: its file judged before anything opens it (a pipe, a file others may write
// by its mode or its access list, another user's file, an oversized one, a folder others may
// write in), each refused at once with the default, nothing written, and said once; a file an
// older run wrote through QSettings read and kept as it was, for the user alone; and a folder
// the user may not enter, read quietly and a save refused aloud.
#include "platform/Settings.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>

#include <fcntl.h>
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

// Gives the file an access list that lets the user `uid` read and write it, with a mask that
// lets nothing through beyond the owner: its mode stays 0600. Gives 0 or errno.
int allowToWriteMasked(const QString &path, uid_t uid)
{
    using E = AccessEntry;
    return setAccessList(path, {{E::UserObj, 6, E::NoId}, {E::User, 6, quint32(uid)}, {E::GroupObj, 0, E::NoId},
                                {E::Mask, 0, E::NoId}, {E::Other, 0, E::NoId}});
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void fileJudgedBeforeItIsOpened_data();
    void fileJudgedBeforeItIsOpened();
    void olderRunsFileReadAndKept();
    void folderTheUserMayNotEnter();
};

void TestSettings::fileJudgedBeforeItIsOpened_data()
{
    QTest::addColumn<int>("folderMode");  // of "config/Ornivex", the settings folder
    QTest::addColumn<QString>("planted"); // at the file's name: "pipe", "file", "access list", "large"
    QTest::addColumn<int>("mode");       // of the file
    QTest::addColumn<bool>("others");     // the file is another user's
    QTest::addColumn<QString>("why");     // what is said of the file; "folder": of the folder; empty: read
    QTest::newRow("a pipe in the user's own folder") << 0700 << "pipe" << 0600 << false << "is not a plain file";
    QTest::newRow("another member's pipe in a folder its group may write in") << 02775 << "pipe" << 0644 << true << "folder";
    QTest::newRow("the user's file every user may write") << 0700 << "file" << 0666 << false << "may be written by others";
    QTest::newRow("the user's file its group may write") << 0755 << "file" << 0620 << false << "may be written by others";
    QTest::newRow("the user's file 0600 with an access list entry letting another user write")
        << 0700 << "access list" << 0600 << false << "may be written by others";
    QTest::newRow("another user's file") << 0755 << "file" << 0644 << true << "is another user's";
    QTest::newRow("a file larger than a settings file can be")
        << 0700 << "large" << 0600 << false
        << QStringLiteral("is larger than a settings file can be (%1 bytes)").arg(vb::SettingsFileLimit + 25);
    QTest::newRow("the user's own file others may read") << 0755 << "file" << 0644 << false << "";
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
    QFETCH(bool, others);
    QFETCH(QString, why);
    if (others && ::geteuid() != 0)
        QSKIP("giving a file to another user needs root");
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
    if (planted == QLatin1String("access list")) {
        if (const int error = allowToWriteMasked(file, nobody); error != 0)
            QSKIP(qPrintable(QStringLiteral("no access lists here: %1").arg(QString::fromLocal8Bit(std::strerror(error)))));
        QCOMPARE(fileMode(file), 0600);
    }
    if (others)
        QVERIFY(::chown(native.constData(), nobody, nobody) == 0);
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
        {QStringLiteral("Other/List"), QStringList{QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("Other/Number"), 7},
    };
    {
        QSettings s(file, QSettings::IniFormat);
        for (auto it = older.cbegin(); it != older.cend(); ++it)
            s.setValue(it.key(), it.value());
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
    QCOMPARE(fileMode(file), 0600);
    // Read by QSettings from a copy: its cache knows the older file by its name.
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

// A settings folder the user may not enter (left by a run as root) holds nothing the user can
// have stored: a read gives the default without a word; a save, which cannot be kept, says so
// once, and writes nothing.
void TestSettings::folderTheUserMayNotEnter()
{
    if (::geteuid() != 0)
        QSKIP("a folder the user may not enter is made by root");
    QTemporaryDir base;
    QDir dir(base.path());
    QVERIFY(dir.mkpath(QStringLiteral("config/Ornivex")));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("config")));
    const QString folder = dir.filePath(QStringLiteral("config/Ornivex"));
    const QString file = folder + QStringLiteral("/Shut.ini");
    QVERIFY(putBytes(file, "[Database]\nKey=root's\n"));
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0700) == 0);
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
    QCOMPARE(fileBytes(file), QByteArray("[Database]\nKey=root's\n"));
    QTRY_COMPARE(boxes.prompts(), QStringList{QStringLiteral("The settings file %1 cannot be reached (%2); settings are "
                                                             "not read from it, and changes to them are not kept.")
                                                  .arg(file, QString::fromLocal8Bit(std::strerror(EACCES)))});
}

ORNIVEX_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
