// Whether a way to a file is one no one else may change: which folder on the way is named as
// the first whose entries others may rename, a sticky folder among them; and who else may write
// in a folder, by its mode, its group and its access list.
#include "platform/QeSafeWay.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <list>
#include <vector>

#include <nss.h>
#include <pwd.h>
#include <dlfcn.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t nobody = 65534;

bool giveTo(const QString &path, uid_t uid, gid_t gid, int mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::lchown(name.constData(), uid, gid) == 0 && ::chmod(name.constData(), mode_t(mode)) == 0;
}

// A group made for the test (as root, the only member none), removed at the end, and a settings
// file's name in a folder of root's that the group may write in. `missing` says which of the
// system's tools it lacks; else the test fails where the group or the folder could not be made.
class MadeGroup {
public:
    MadeGroup()
    {
        const QString groupadd = QStandardPaths::findExecutable(QStringLiteral("groupadd"), {"/usr/sbin", "/sbin"});
        m_groupdel = QStandardPaths::findExecutable(QStringLiteral("groupdel"), {"/usr/sbin", "/sbin"});
        if (groupadd.isEmpty() || m_groupdel.isEmpty()) {
            missing = QStringLiteral("no groupadd and groupdel here");
            return;
        }
        const QString made = QStringLiteral("ornivex-t%1").arg(::getpid());
        if (QProcess::execute(groupadd, {QStringLiteral("-U"), QStringLiteral("root"), made}) != 0)
            return;
        name = made;
        const struct group *entry = ::getgrnam(QFile::encodeName(name).constData());
        QDir dir(m_base.path());
        if (!entry || !dir.mkdir(QStringLiteral("folder")))
            return;
        gid = entry->gr_gid;
        const QString folder = dir.filePath(QStringLiteral("folder"));
        if (giveTo(folder, 0, gid, 02775))
            file = folder + QStringLiteral("/settings.ini");
    }
    ~MadeGroup()
    {
        if (!name.isEmpty())
            QProcess::execute(m_groupdel, {name});
    }
    MadeGroup(const MadeGroup &) = delete;
    MadeGroup &operator=(const MadeGroup &) = delete;
    bool ok() const { return !file.isEmpty(); }

    QString missing;
    QString name;
    gid_t gid = 0;
    QString file; // empty where something could not be made

private:
    QString m_groupdel;
    QTemporaryDir m_base;
};

// A book of entries given as texts, read one call at a time as the system's walks read theirs:
// "gid:name,name" a group (its member list), "gid:name,name:password" one with a password,
// "uid:gid" an account, "big ..." such an entry that needs a buffer of 128 KiB, "huge" one
// larger than any buffer, "EIO" a source's error. Past the last entry a walk ends with ENOENT, or
// with no entry and no error where `endsQuietly`. An entry that does not fit is given again at
// the next call, as the files give it, or passed over where `passesOver`, as systemd's user
// database does; a walk started again starts from the first entry.
struct FakeBook {
    QStringList entries;
    bool endsQuietly = false;
    bool passesOver = false;
    int at = 0;
    int calls = 0;     // every call for an entry
    int hugeAsked = 0; // the calls that met an entry larger than any buffer

    void restart() { at = 0; }

    // Lays out the strings in the buffer; false where they do not fit.
    static bool place(char *buffer, std::size_t size, const QList<QByteArray> &texts, std::size_t needed,
                      QList<char *> &placed)
    {
        std::size_t used = 0;
        for (const QByteArray &t : texts)
            used += std::size_t(t.size()) + 1;
        if (std::max(used, needed) > size)
            return false;
        char *p = buffer;
        for (const QByteArray &t : texts) {
            std::memcpy(p, t.constData(), std::size_t(t.size()) + 1);
            placed << p;
            p += t.size() + 1;
        }
        return true;
    }

    // The next entry's text, or an error number to give: 0 with an entry, else ERANGE, EIO or
    // the end.
    int next(std::size_t size, QString &entry, std::size_t &needed)
    {
        ++calls;
        if (at >= entries.size())
            return endsQuietly ? -1 : ENOENT;
        entry = entries.at(at);
        needed = 0;
        if (entry == QLatin1String("huge")) {
            ++hugeAsked;
            return ERANGE;
        }
        if (entry == QLatin1String("EIO"))
            return EIO;
        if (entry.startsWith(QLatin1String("big "))) {
            entry = entry.mid(4);
            needed = 128 * 1024;
        }
        if (needed > size) {
            if (passesOver)
                ++at;
            return ERANGE;
        }
        return 0;
    }

    int group(struct group *g, char *buffer, std::size_t size, struct group **found)
    {
        *found = nullptr;
        QString entry;
        std::size_t needed = 0;
        const int error = next(size, entry, needed);
        if (error != 0)
            return error < 0 ? 0 : error;
        const QStringList parts = entry.split(QLatin1Char(':'));
        QList<QByteArray> texts{"g" + parts.at(0).toLatin1(), parts.size() > 2 ? parts.at(2).toLatin1() : "x"};
        for (const QString &name : parts.at(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            texts << name.toLatin1();
        // The member list's pointers, and a null after them, go first.
        const std::size_t list = (std::size_t(texts.size()) - 1) * sizeof(char *);
        QList<char *> placed;
        if (size < list || !place(buffer + list, size - list, texts, needed, placed))
            return ERANGE;
        auto **members = reinterpret_cast<char **>(buffer);
        for (qsizetype i = 2; i < placed.size(); ++i)
            members[i - 2] = placed.at(i);
        members[placed.size() - 2] = nullptr;
        *g = {placed.at(0), placed.at(1), gid_t(parts.at(0).toUInt()), members};
        ++at;
        *found = g;
        return 0;
    }

    int account(struct passwd *a, char *buffer, std::size_t size, struct passwd **found)
    {
        *found = nullptr;
        QString entry;
        std::size_t needed = 0;
        const int error = next(size, entry, needed);
        if (error != 0)
            return error < 0 ? 0 : error;
        const QStringList parts = entry.split(QLatin1Char(':'));
        QList<char *> placed;
        if (!place(buffer, size, {"u" + parts.at(0).toLatin1(), "x", "", "/", "/bin/sh"}, needed, placed))
            return ERANGE;
        *a = {placed.at(0), placed.at(1), uid_t(parts.at(0).toUInt()), gid_t(parts.at(1).toUInt()), placed.at(2),
              placed.at(3), placed.at(4)};
        ++at;
        *found = a;
        return 0;
    }
};

} // namespace

class TestQeSafeWay : public QObject {
    Q_OBJECT
private slots:
    void wayNamesTheFolderOthersMayChange_data();
    void wayNamesTheFolderOthersMayChange();
    void groupIsUsersAlone_data();
    void groupIsUsersAlone();
    void closedToOthers_data();
    void closedToOthers();
    void groupGainingAMember();
    void groupSharingItsId();
    void membershipRecordOfUsersDatabase();
    void membersFromEveryEntry_data();
    void membersFromEveryEntry();
    void entryLargerThanAnyBufferAskedTwice_data();
    void entryLargerThanAnyBufferAskedTwice();
    void noCallOnceTimeIsUp_data();
    void noCallOnceTimeIsUp();
    void sourceThatDoesNotAnswerIsLeftBehind();
    void hugeGroupOfUsersDatabaseJudgedInTime();
    void keptAnswerGoes_data();
    void keptAnswerGoes();
    void linkWhereWritersAreNotKnown();
};

void TestQeSafeWay::wayNamesTheFolderOthersMayChange_data()
{
    QTest::addColumn<int>("sharedMode");      // of "shared", a sticky folder
    QTest::addColumn<QString>("sharedOwner"); // "user", "root" or "other"
    QTest::addColumn<QString>("entryOwner");  // of "shared/entry", a folder (0755)
    QTest::addColumn<bool>("kept");           // else "shared" is the first folder others may change
    QTest::newRow("root's sticky folder, the user's folder in it") << 01777 << "root" << "user" << true;
    QTest::newRow("root's sticky folder, root's folder in it") << 01777 << "root" << "root" << true;
    QTest::newRow("the user's sticky folder, the user's folder in it") << 01777 << "user" << "user" << true;
    // The owner of the entry may rename it and put another folder at its name.
    QTest::newRow("root's sticky folder, another user's folder in it") << 01777 << "root" << "other" << false;
    QTest::newRow("the user's sticky folder, another user's folder in it") << 01777 << "user" << "other" << false;
    QTest::newRow("another user's sticky folder, the user's folder in it") << 01777 << "other" << "user" << false;
    QTest::newRow("root's sticky folder a shared group may write in, another user's folder in it")
        << 01775 << "root" << "other" << false;
}

// A sticky folder keeps from others only the entries of the user's and root's: where the next
// entry on the way is another user's, the way is open at the sticky folder itself (whoever owns
// the folder below it), and that is the folder named; the walk ends in "entry" either way.
void TestQeSafeWay::wayNamesTheFolderOthersMayChange()
{
    QFETCH(int, sharedMode);
    QFETCH(QString, sharedOwner);
    QFETCH(QString, entryOwner);
    QFETCH(bool, kept);
    const uid_t other = nobody;
    if ((sharedOwner == QLatin1String("other") || entryOwner == QLatin1String("other")) && ::geteuid() != 0)
        QSKIP("giving a folder to another user needs root");
    const auto owner = [other](const QString &who) {
        return who == QLatin1String("other") ? other : who == QLatin1String("root") ? 0 : ::geteuid();
    };
    QTemporaryDir base;
    QDir dir(base.path());
    QVERIFY(dir.mkpath(QStringLiteral("shared/entry")));
    const QString shared = dir.filePath(QStringLiteral("shared"));
    const QString entry = dir.filePath(QStringLiteral("shared/entry"));
    if (::geteuid() == 0) {
        QVERIFY(giveTo(entry, owner(entryOwner), 0, 0755));
        QVERIFY(giveTo(shared, owner(sharedOwner), SharedGroup, sharedMode));
    } else {
        if (sharedOwner == QLatin1String("root") || entryOwner == QLatin1String("root"))
            QSKIP("giving a folder to root needs root");
        QVERIFY(::chmod(QFile::encodeName(entry).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), mode_t(sharedMode)) == 0);
    }

    const QeSafeWay::Landing way = QeSafeWay::Walk(entry + QStringLiteral("/settings.ini"));
    QCOMPARE(way.error, QString());
    QCOMPARE(way.folderPath, QFile::encodeName(entry));
    QCOMPARE(way.openWay, kept ? QByteArray() : QFile::encodeName(shared));
    QCOMPARE(way.openTo(), kept ? QByteArray() : QFile::encodeName(shared));
    QCOMPARE(way.keptAndClosed(), kept);
}

void TestQeSafeWay::groupIsUsersAlone_data()
{
    using Uids = QList<uid_t>;
    using Names = QList<QByteArray>;
    QTest::addColumn<bool>("found");
    QTest::addColumn<Names>("listed");
    QTest::addColumn<Uids>("primaryOf");
    QTest::addColumn<bool>("alone");
    // The user is "asha", user 1000.
    QTest::newRow("the user's primary group, no one listed") << true << Names{} << Uids{1000} << true;
    QTest::newRow("the user's primary group, the user listed too") << true << Names{"asha"} << Uids{1000} << true;
    QTest::newRow("a group that lists only the user") << true << Names{"asha"} << Uids{} << true;
    QTest::newRow("a second account of the same user has it as its primary group")
        << true << Names{} << Uids{1000, 1000} << true;
    QTest::newRow("another name in its list") << true << Names{"asha", "ravi"} << Uids{1000} << false;
    QTest::newRow("another account's primary group too") << true << Names{} << Uids{1000, 1001} << false;
    QTest::newRow("another account's primary group, the user listed") << true << Names{"asha"} << Uids{1001} << false;
    // Only a program of that group (a setgid one) writes with it: it is not the user's.
    QTest::newRow("no member at all") << true << Names{} << Uids{} << false;
    QTest::newRow("a group no book knows") << false << Names{} << Uids{} << false;
}

// A group is the user's alone where the user is in it and no one else is: no other name in its
// member list, no other account with it as its primary group, and the books read whole.
void TestQeSafeWay::groupIsUsersAlone()
{
    QFETCH(bool, found);
    QFETCH(QList<QByteArray>, listed);
    QFETCH(QList<uid_t>, primaryOf);
    QFETCH(bool, alone);
    QeSafeWay::GroupMembers group;
    group.found = found;
    group.listed = listed;
    group.primaryOf = primaryOf;
    QCOMPARE(QeSafeWay::GroupIsUsersAlone(group, 1000, "asha"), alone);
    // A user no book names has no group of its own.
    QVERIFY(!QeSafeWay::GroupIsUsersAlone(group, 1000, QByteArray()));
    // Nor is a group the user's alone where its books could not be read to their end: it is not
    // known to be, where nothing read says it is another's.
    group.complete = false;
    QVERIFY(!QeSafeWay::GroupIsUsersAlone(group, 1000, "asha"));
    if (alone)
        QCOMPARE(QeSafeWay::JudgeGroup(group, 1000, "asha"), QeSafeWay::GroupIs::Unread);
}

void TestQeSafeWay::closedToOthers_data()
{
    QTest::addColumn<int>("mode");       // of "folder", root's, on a way closed to others
    QTest::addColumn<bool>("ownGroup");  // its group is root's own, else one shared with "nobody"
    QTest::addColumn<QString>("list");   // its access list, where it has one
    QTest::addColumn<bool>("closed");
    QTest::newRow("0775, the user's own group") << 0775 << true << "" << true;
    QTest::newRow("02775, the user's own group") << 02775 << true << "" << true;
    QTest::newRow("0775, a group shared with another account") << 0775 << false << "" << false;
    QTest::newRow("0757, every user may write") << 0757 << true << "" << false;
    QTest::newRow("another user's entry the mask lets write")
        << 0775 << true << "u::rwx,u:65534:rwx,g::rwx,m::rwx,o::r-x" << false;
    QTest::newRow("another user's entry the mask holds back")
        << 0755 << false << "u::rwx,u:65534:rwx,g::rwx,m::r-x,o::r-x" << true;
    QTest::newRow("a shared group's entry the mask lets write")
        << 0775 << true << "u::rwx,g::rwx,g:65534:rwx,m::rwx,o::r-x" << false;
    QTest::newRow("the user's own group named, a shared owning group held back")
        << 0775 << false << "u::rwx,g::r-x,g:0:rwx,m::rwx,o::r-x" << true;
    QTest::newRow("the user's own entry and the owning group, the user's own")
        << 0775 << true << "u::rwx,u:0:rwx,g::rwx,m::rwx,o::r-x" << true;
}

// No one else may write in a folder where every user may not, and its group may not or is the
// user's alone (root's group, which no other account has: the test runs as root); with an access
// list, where no entry but the owner's lets anyone else write through the mask. A walk to a file
// in the folder ends closed there, or not.
void TestQeSafeWay::closedToOthers()
{
    QFETCH(int, mode);
    QFETCH(bool, ownGroup);
    QFETCH(QString, list);
    QFETCH(bool, closed);
    if (::geteuid() != 0)
        QSKIP("giving a folder to a group of another account's needs root");
    if (!QeSafeWay::GroupIsUsersAlone(QeSafeWay::MembersOf(0), 0, "root"))
        QSKIP("root's group has other members here");
    QTemporaryDir base;
    QDir dir(base.path());
    QVERIFY(dir.mkdir(QStringLiteral("folder")));
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QVERIFY(giveTo(folder, 0, ownGroup ? 0 : SharedGroup, mode));
    if (!list.isEmpty()) {
        if (const int error = setAccessList(folder, accessEntries(list)); error != 0)
            QSKIP(qPrintable(QStringLiteral("no access lists here: %1").arg(QString::fromLocal8Bit(std::strerror(error)))));
    }

    const QeSafeWay::Landing way = QeSafeWay::Walk(folder + QStringLiteral("/settings.ini"));
    QCOMPARE(way.error, QString());
    QCOMPARE(way.openWay, QByteArray());
    QCOMPARE(way.closed, closed);
}

// A group whose member list names only the user is the user's alone, and a folder of that group
// its group may write in is closed to others; once another account is listed in it (the group
// book changed), the same folder is open to others at the next walk. The group is a real one,
// made for the test and removed after.
void TestQeSafeWay::groupGainingAMember()
{
    if (::geteuid() != 0)
        QSKIP("making a group needs root");
    const QString gpasswd = QStandardPaths::findExecutable(QStringLiteral("gpasswd"), {"/usr/bin", "/usr/sbin"});
    if (gpasswd.isEmpty())
        QSKIP("no gpasswd here");
    const MadeGroup group;
    if (!group.missing.isEmpty())
        QSKIP(qPrintable(group.missing));
    QVERIFY(group.ok());

    QCOMPARE(QeSafeWay::Walk(group.file).closed, true);
    QCOMPARE(QProcess::execute(gpasswd, {QStringLiteral("-a"), QStringLiteral("nobody"), group.name}), 0);
    QCOMPARE(QeSafeWay::Walk(group.file).closed, false);
}

// A second group entry with the same id (a second line of the group file) lists another account:
// the group is not the user's alone, whichever entry the look-up by id finds first. The groups
// are real ones, made for the test and removed after.
void TestQeSafeWay::groupSharingItsId()
{
    if (::geteuid() != 0)
        QSKIP("making a group needs root");
    const QString groupadd = QStandardPaths::findExecutable(QStringLiteral("groupadd"), {"/usr/sbin", "/sbin"});
    const QString groupdel = QStandardPaths::findExecutable(QStringLiteral("groupdel"), {"/usr/sbin", "/sbin"});
    if (groupadd.isEmpty() || groupdel.isEmpty())
        QSKIP("no groupadd and groupdel here");
    const QString name = QStringLiteral("ornivex-t%1").arg(::getpid());
    const QString second = name + QStringLiteral("b");
    QCOMPARE(QProcess::execute(groupadd, {QStringLiteral("-U"), QStringLiteral("root"), name}), 0);
    const auto removeGroup = qScopeGuard([&] { QProcess::execute(groupdel, {name}); });
    const struct group *made = ::getgrnam(QFile::encodeName(name).constData());
    QVERIFY(made);
    const gid_t gid = made->gr_gid;
    QCOMPARE(QProcess::execute(groupadd, {QStringLiteral("-o"), QStringLiteral("-g"), QString::number(gid),
                                          QStringLiteral("-U"), QStringLiteral("nobody"), second}),
             0);
    const auto removeSecond = qScopeGuard([&] { QProcess::execute(groupdel, {second}); });
    QTemporaryDir base;
    QDir dir(base.path());
    QVERIFY(dir.mkdir(QStringLiteral("folder")));
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QVERIFY(giveTo(folder, 0, gid, 02775));

    const QeSafeWay::GroupMembers members = QeSafeWay::MembersOf(gid);
    QVERIFY(members.listed.contains("nobody"));
    QCOMPARE(QeSafeWay::Walk(folder + QStringLiteral("/settings.ini")).closed, false);
}

// A membership record of systemd's user database (a file in /run/userdb) gives another account
// a group the files define, and no member list says so: the group is not the user's alone, and a
// folder its group may write in is open to others. The group and the record are made for the
// test and removed after; where the system does not grant the group by such a record at login
// (no systemd module asked for groups), there is nothing to find.
void TestQeSafeWay::membershipRecordOfUsersDatabase()
{
    if (::geteuid() != 0)
        QSKIP("making a group and a record of the user database needs root");
    const MadeGroup group;
    if (!group.missing.isEmpty())
        QSKIP(qPrintable(group.missing));
    QVERIFY(group.ok());
    const QString &name = group.name;
    const gid_t gid = group.gid;
    const QString &file = group.file;
    QeSafeWay::SetKeepingForTest({});
    QCOMPARE(QeSafeWay::Walk(file).closed, true);

    const bool hadFolder = QFileInfo(QStringLiteral("/run/userdb")).isDir();
    QVERIFY(hadFolder || QDir().mkpath(QStringLiteral("/run/userdb")));
    const QString record = QStringLiteral("/run/userdb/daemon:%1.membership").arg(name);
    // An empty record masks one of its name: a record holds something.
    QVERIFY(putBytes(record, "{}\n"));
    const auto removeRecord = qScopeGuard([&] {
        QFile::remove(record);
        if (!hadFolder)
            QDir().rmdir(QStringLiteral("/run/userdb"));
    });
    const struct passwd *daemon = ::getpwnam("daemon");
    QVERIFY(daemon);
    std::vector<gid_t> granted(256);
    int count = int(granted.size());
    QVERIFY(::getgrouplist("daemon", daemon->pw_gid, granted.data(), &count) >= 0);
    if (std::find(granted.begin(), granted.begin() + count, gid) == granted.begin() + count)
        QSKIP("the system does not grant groups by records of systemd's user database here");

    QVERIFY(QeSafeWay::MembersOf(gid).listed.contains("daemon"));
    QeSafeWay::SetKeepingForTest({});
    QCOMPARE(QeSafeWay::Walk(file).closed, false);
}

void TestQeSafeWay::membersFromEveryEntry_data()
{
    QTest::addColumn<QStringList>("groups");   // the group book, walked (FakeBook)
    QTest::addColumn<QStringList>("accounts"); // the password book, walked
    QTest::addColumn<QString>("byId");         // what the look-up of group 1003 finds: "walked" (its first entry
                                               // walked), "none", "EIO", or an entry of its own
    QTest::addColumn<QStringList>("sources");  // what each source beyond the files gives for 1003 asked alone:
                                               // an entry, "none", "EIO" or "unavailable" (as its module says)
    QTest::addColumn<bool>("endsQuietly");     // the walks end with no entry and no error, not ENOENT
    QTest::addColumn<bool>("passesOver");      // an entry that does not fit is not given again
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("alone");           // group 1003 is "asha"'s (user 1000) alone
    const QStringList asha{"1000:1003"};
    const QStringList none;
    QTest::newRow("the user's group, ended by ENOENT")
        << QStringList{"1003:asha"} << asha << "walked" << none << false << false << true << true;
    QTest::newRow("the user's group, ended with no entry")
        << QStringList{"1003:asha"} << asha << "walked" << none << true << false << true << true;
    QTest::newRow("a second entry with its id lists another name")
        << QStringList{"1003:asha", "1004:ravi", "1003:ravi"} << asha << "walked" << none << false << false << true << false;
    QTest::newRow("a second entry with its id lists the user again")
        << QStringList{"1003:asha", "1003:asha"} << asha << "walked" << none << false << false << true << true;
    QTest::newRow("another group's entry needs a larger buffer")
        << QStringList{"1003:asha", "big 1004:ravi"} << QStringList{"1000:1003", "big 1001:1004"} << "walked" << none
        << false << false << true << true;
    // systemd's user database passes over an entry that did not fit: the walk starts again.
    QTest::newRow("an entry with its id larger than the first buffer, passed over by its source")
        << QStringList{"1003:asha", "big 1003:ravi"} << asha << "walked" << none << false << true << true << false;
    QTest::newRow("an account with it as primary group larger than the first buffer, passed over")
        << QStringList{"1003:asha"} << QStringList{"1000:1003", "big 1001:1003"} << "walked" << none << false << true
        << true << false;
    QTest::newRow("a group entry larger than any buffer")
        << QStringList{"1003:asha", "huge", "1003:ravi"} << asha << "walked" << none << false << false << false << false;
    QTest::newRow("a source's error in the group walk")
        << QStringList{"1003:asha", "EIO", "1003:ravi"} << asha << "walked" << none << false << false << false << false;
    QTest::newRow("an account larger than any buffer")
        << QStringList{"1003:asha"} << QStringList{"1000:1003", "huge", "1001:1003"} << "walked" << none << false << false
        << false << false;
    QTest::newRow("a source's error in the account walk")
        << QStringList{"1003:asha"} << QStringList{"1000:1003", "EIO", "1001:1003"} << "walked" << none << false << false
        << false << false;
    QTest::newRow("another account's primary group")
        << QStringList{"1003:"} << QStringList{"1000:1003", "1001:1003"} << "walked" << none << false << false << true
        << false;
    QTest::newRow("found by its id, never met by the walk")
        << QStringList{"1004:ravi"} << asha << "1003:asha" << none << false << false << false << false;
    QTest::newRow("its look-up by id fails")
        << QStringList{"1003:asha"} << asha << "EIO" << none << false << false << false << false;
    QTest::newRow("no book knows it") << QStringList{"1004:asha"} << asha << "none" << none << false << false << true << false;
    // A membership record of systemd's user database: the files define the group, and only that
    // source, asked alone, names the other account.
    QTest::newRow("a later source adds another account")
        << QStringList{"1003:"} << asha << "walked" << QStringList{"none", "1003:ravi"} << false << false << true << false;
    QTest::newRow("a later source adds the user again")
        << QStringList{"1003:"} << asha << "walked" << QStringList{"1003:asha"} << false << false << true << true;
    QTest::newRow("a later source knows it not")
        << QStringList{"1003:asha"} << asha << "walked" << QStringList{"none"} << false << false << true << true;
    QTest::newRow("a later source cannot be asked")
        << QStringList{"1003:asha"} << asha << "walked" << QStringList{"EIO"} << false << false << false << false;
    // A directory service named but not answering (its daemon not running) says it is
    // unavailable, with ENOENT: what it grants is not known.
    QTest::newRow("a later source that does not answer")
        << QStringList{"1003:asha"} << asha << "walked" << QStringList{"unavailable"} << false << false << false << false;
    QTest::newRow("a later source that does not answer, after one that knows it not")
        << QStringList{"1003:asha"} << asha << "walked" << QStringList{"none", "unavailable"} << false << false << false
        << false;
    QTest::newRow("a later source gives a group the walks never met")
        << QStringList{"1004:ravi"} << asha << "none" << QStringList{"1003:asha"} << false << false << false << false;
    // Anyone who knows a group's password may join it; "x" keeps it in the shadow file, and "!"
    // or "*" before it lock it.
    QTest::newRow("a group password") << QStringList{"1003:asha:$6$salt$hash"} << asha << "walked" << none << false
                                      << false << true << false;
    QTest::newRow("a group password another source gives")
        << QStringList{"1003:asha"} << asha << "walked" << QStringList{"1003::secret"} << false << false << true << false;
    for (const char *locked : {"x", "!", "*", "", "!$6$salt$hash", "*locked"}) {
        QTest::addRow("no group password: \"%s\"", locked)
            << QStringList{QStringLiteral("1003:asha:") + QLatin1String(locked)} << asha << "walked" << none << false
            << false << true << true;
    }
}

// What the books say of a group is every entry with its id (each name once), every account with
// it as primary group and what each later source gives for its id, and where a walk could not be
// read to its end (an entry too large for any buffer, a source's error), a source could not be
// asked or does not list its groups, the answer is incomplete: not known to be the user's alone.
// An entry that does not fit is read again from the walk's start, whatever its source does.
void TestQeSafeWay::membersFromEveryEntry()
{
    QFETCH(QStringList, groups);
    QFETCH(QStringList, accounts);
    QFETCH(QString, byId);
    QFETCH(QStringList, sources);
    QFETCH(bool, endsQuietly);
    QFETCH(bool, passesOver);
    QFETCH(bool, complete);
    QFETCH(bool, alone);
    FakeBook groupBook{groups, endsQuietly, passesOver}, accountBook{accounts, endsQuietly, passesOver};
    FakeBook idBook{{byId == QLatin1String("walked") ? groups.constFirst() : byId}, endsQuietly};
    const auto lookUp = [](FakeBook &book, const QString &found) {
        return [&book, found](gid_t, struct group *g, char *b, std::size_t n, struct group **r) {
            *r = nullptr;
            if (found == QLatin1String("none"))
                return QeSafeWay::SourceAnswer(NSS_STATUS_NOTFOUND, 0);
            if (found == QLatin1String("unavailable"))
                return QeSafeWay::SourceAnswer(NSS_STATUS_UNAVAIL, ENOENT);
            book.at = 0;
            return book.group(g, b, n, r);
        };
    };
    QeSafeWay::Books books{[&] { groupBook.restart(); },
                           [&] { accountBook.restart(); },
                           [&](struct group *g, char *b, std::size_t n, struct group **r) { return groupBook.group(g, b, n, r); },
                           [&](struct passwd *a, char *b, std::size_t n, struct passwd **r) {
                               return accountBook.account(a, b, n, r);
                           },
                           lookUp(idBook, byId),
                           {}};
    std::list<FakeBook> sourceBooks;
    for (const QString &source : sources) {
        sourceBooks.push_back(FakeBook{{source}});
        books.sourcesById << lookUp(sourceBooks.back(), source);
    }

    const QeSafeWay::GroupMembers members = QeSafeWay::MembersIn(1003, books);
    QCOMPARE(members.complete, complete);
    QCOMPARE(QeSafeWay::GroupIsUsersAlone(members, 1000, "asha"), alone);
    QCOMPARE(QSet<QByteArray>(members.listed.cbegin(), members.listed.cend()).size(), members.listed.size());
}

void TestQeSafeWay::entryLargerThanAnyBufferAskedTwice_data()
{
    QTest::addColumn<QString>("where"); // the book that holds the entry: "groups", "accounts", "byId", "source"
    QTest::newRow("in the walk of the groups") << "groups";
    QTest::newRow("in the walk of the accounts") << "accounts";
    QTest::newRow("found by the look-up by id") << "byId";
    QTest::newRow("found by a later source asked alone") << "source";
}

// A source may parse a whole record at every call (systemd's user database does): an entry
// larger than any buffer is asked for at most twice, in the first buffer and in the largest,
// however the buffer grows, and leaves the answer incomplete.
void TestQeSafeWay::entryLargerThanAnyBufferAskedTwice()
{
    QFETCH(QString, where);
    const auto holding = [&where](const QString &book, const QStringList &entries) {
        QStringList held = entries;
        if (where == book)
            held.insert(held.size() - 1, QStringLiteral("huge"));
        return held;
    };
    FakeBook groups{holding(QStringLiteral("groups"), {"1003:asha", "1004:ravi"})};
    FakeBook accounts{holding(QStringLiteral("accounts"), {"1000:1003", "1001:1004"})};
    FakeBook byId{{where == QLatin1String("byId") ? QStringLiteral("huge") : QStringLiteral("1003:asha")}};
    FakeBook source{{where == QLatin1String("source") ? QStringLiteral("huge") : QStringLiteral("1003:asha")}};
    const auto lookUp = [](FakeBook &book) {
        return [&book](gid_t, struct group *g, char *b, std::size_t n, struct group **r) {
            book.at = 0;
            return book.group(g, b, n, r);
        };
    };
    QeSafeWay::Books books{[&] { groups.restart(); },
                           [&] { accounts.restart(); },
                           [&](struct group *g, char *b, std::size_t n, struct group **r) { return groups.group(g, b, n, r); },
                           [&](struct passwd *a, char *b, std::size_t n, struct passwd **r) {
                               return accounts.account(a, b, n, r);
                           },
                           lookUp(byId),
                           {lookUp(source)}};

    const QeSafeWay::GroupMembers members = QeSafeWay::MembersIn(1003, books);
    QCOMPARE(members.complete, false);
    QCOMPARE(groups.hugeAsked + accounts.hugeAsked + byId.hugeAsked + source.hugeAsked, 2);
}

void TestQeSafeWay::noCallOnceTimeIsUp_data()
{
    QTest::addColumn<int>("calls"); // the calls to the books the judgement has time for
    // The books: two groups and an end, the look-up by id, one later source, two accounts and an end.
    for (int calls = 0; calls < 8; ++calls)
        QTest::addRow("time for %d calls", calls) << calls;
}

// The judgement asks before every call to the books whether it has time for it: once it has
// not, no call is made, and what was read is not all (not read whole). The time is counted in
// calls here.
void TestQeSafeWay::noCallOnceTimeIsUp()
{
    QFETCH(int, calls);
    FakeBook groups{{"1003:asha", "1004:ravi"}}, accounts{{"1000:1003", "1001:1004"}};
    FakeBook byId{{"1003:asha"}}, source{{"1003:asha"}};
    const auto lookUp = [](FakeBook &book) {
        return [&book](gid_t, struct group *g, char *b, std::size_t n, struct group **r) {
            book.at = 0;
            return book.group(g, b, n, r);
        };
    };
    const auto made = [&] { return groups.calls + accounts.calls + byId.calls + source.calls; };
    int askedAfterTimeUp = 0;
    QeSafeWay::Books books{[&] { groups.restart(); },
                           [&] { accounts.restart(); },
                           [&](struct group *g, char *b, std::size_t n, struct group **r) { return groups.group(g, b, n, r); },
                           [&](struct passwd *a, char *b, std::size_t n, struct passwd **r) {
                               return accounts.account(a, b, n, r);
                           },
                           lookUp(byId),
                           {lookUp(source)},
                           [&] {
                               if (made() < calls)
                                   return true;
                               ++askedAfterTimeUp;
                               return false;
                           }};

    const QeSafeWay::GroupMembers members = QeSafeWay::MembersIn(1003, books);
    QCOMPARE(made(), calls);
    QCOMPARE(members.complete, false);
    QVERIFY(askedAfterTimeUp > 0);
    QVERIFY(!QeSafeWay::GroupIsUsersAlone(members, 1000, "asha"));
}

// A source that does not answer in the judgement's time is left behind: the answer comes without
// it, incomplete, while the source's call is still under way. Until that call ends, a judgement
// asks the books nothing and answers at once, incomplete; the walk then stops at its next call,
// and a judgement after it walks the books again.
void TestQeSafeWay::sourceThatDoesNotAnswerIsLeftBehind()
{
    QSemaphore answer, walksEnded;
    std::atomic<bool> answered{false};
    FakeBook groups{{"1003:asha"}}, accounts{{"1000:1003"}};
    const auto books = [&](bool silent) {
        return QeSafeWay::Books{[&, silent] {
                                    groups.restart();
                                    // The walk's start: the source answers once the judgement
                                    // has come back without it.
                                    if (silent) {
                                        (void)answer.tryAcquire(1, 10 * 60 * 1000);
                                        answered = true;
                                    }
                                },
                                [&] { accounts.restart(); },
                                [&](struct group *g, char *b, std::size_t n, struct group **r) { return groups.group(g, b, n, r); },
                                [&](struct passwd *a, char *b, std::size_t n, struct passwd **r) {
                                    return accounts.account(a, b, n, r);
                                },
                                {},
                                {},
                                {},
                                [&] { walksEnded.release(); }};
    };

    // The time-out itself is what is tested: a tenth of a second.
    const QeSafeWay::GroupMembers left = QeSafeWay::MembersWithin(1003, books(true), 100);
    QVERIFY(!answered);
    QCOMPARE(left.complete, false);
    QVERIFY(!QeSafeWay::GroupIsUsersAlone(left, 1000, "asha"));
    // Another judgement, with all the time it could want, while the source is still silent.
    QCOMPARE(QeSafeWay::MembersWithin(1003, books(false), 10 * 60 * 1000).complete, false);
    QVERIFY(!answered);
    QCOMPARE(groups.calls + accounts.calls, 0);
    answer.release();
    QVERIFY(walksEnded.tryAcquire(1, 10 * 60 * 1000));
    // Nothing after the call under way: the answer it brought is nobody's.
    QCOMPARE(groups.calls + accounts.calls, 0);

    QeSafeWay::GroupMembers read;
    QTRY_VERIFY_WITH_TIMEOUT((read = QeSafeWay::MembersWithin(1003, books(false), 10 * 60 * 1000)).complete,
                             10 * 60 * 1000);
    QVERIFY(QeSafeWay::GroupIsUsersAlone(read, 1000, "asha"));
}

// systemd's user database gives a group of 300,000 members (a record of a few MiB in
// /run/userdb) at a cost that grows faster than the record: one call for it takes minutes. The
// judgement of that group ends all the same, in its own time, with the group not read whole.
// The record lies in a private /run, with a name service configuration asking systemd for
// groups, in a view of the mounts of a process of its own: this test run again there.
void TestQeSafeWay::hugeGroupOfUsersDatabaseJudgedInTime()
{
    constexpr gid_t huge = 60999;
    if (qEnvironmentVariableIsSet("ORNIVEX_HUGE_USERDB_GROUP")) {
        const QeSafeWay::GroupMembers members = QeSafeWay::MembersOf(huge);
        QCOMPARE(members.complete, false);
        QVERIFY(!QeSafeWay::GroupIsUsersAlone(members, ::geteuid(), "root"));
        return;
    }
    if (::geteuid() != 0)
        QSKIP("a private /run needs root");
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        QSKIP("no unshare here");
    void *module = ::dlopen("libnss_systemd.so.2", RTLD_LAZY);
    if (!module)
        QSKIP("no systemd module of the name service here");
    ::dlclose(module);
    QTemporaryDir base;
    QByteArray record = "{\"groupName\":\"ornivexmany\",\"gid\":" + QByteArray::number(huge) + ",\"members\":[";
    for (int i = 0; i < 300000; ++i)
        record += (i ? ",\"m" : "\"m") + QByteArray::number(i).rightJustified(6, '0') + '"';
    record += "]}\n";
    QVERIFY(putBytes(base.filePath(QStringLiteral("ornivexmany.group")), record));
    QVERIFY(putBytes(base.filePath(QStringLiteral("nsswitch.conf")), "passwd: files systemd\ngroup: files systemd\n"));
    const QString script = QStringLiteral(
        "mount -t tmpfs tmpfs /run && mkdir /run/userdb && cp \"$1/ornivexmany.group\" /run/userdb/ && "
        "ln -s ornivexmany.group /run/userdb/%1.group && mount --bind \"$1/nsswitch.conf\" /etc/nsswitch.conf && "
        "exec \"$2\" hugeGroupOfUsersDatabaseJudgedInTime").arg(huge);
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORNIVEX_HUGE_USERDB_GROUP"), QStringLiteral("1"));
    probe.setProcessEnvironment(environment);
    probe.setProcessChannelMode(QProcess::ForwardedChannels);
    probe.start(unshare, {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
                          base.path(), QCoreApplication::applicationFilePath()});
    QVERIFY(probe.waitForStarted());
    QVERIFY2(probe.waitForFinished(10 * 60 * 1000), "the judgement of the group did not end");
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 0);
}

void TestQeSafeWay::keptAnswerGoes_data()
{
    QTest::addColumn<QByteArray>("sources"); // the name service's configuration; "-" for none
    QTest::addColumn<bool>("another");       // it names a source other than the files
    QTest::addColumn<QByteArrayList>("askedAlone"); // the sources beyond the files asked for a group alone
    const QByteArrayList none;
    QTest::newRow("the files alone") << QByteArray("passwd: files\ngroup: files\nhosts: files dns\n") << false << none;
    QTest::newRow("actions, and a line that is a comment")
        << QByteArray("# ldap\npasswd:\tfiles [NOTFOUND=return]\ngroup:files\n") << false << none;
    QTest::newRow("no configuration: the files") << QByteArray("-") << false << none;
    QTest::newRow("systemd's users for groups")
        << QByteArray("passwd: files\ngroup: files systemd\n") << true << QByteArrayList{"systemd"};
    QTest::newRow("a directory service for accounts") << QByteArray("passwd: files ldap\ngroup: files\n") << true << none;
    QTest::newRow("after an action")
        << QByteArray("passwd: files\ngroup: files [NOTFOUND=continue] sss\n") << true << QByteArrayList{"sss"};
    QTest::newRow("the files read as compat")
        << QByteArray("passwd: compat\ngroup: compat\n") << true << QByteArrayList{"compat"};
    // As the C library reads the file: a line that starts with blanks is a line of its own.
    QTest::newRow("a source on a line of its own after blanks")
        << QByteArray("passwd: files\ngroup: files\n  nis\n") << false << none;
    QTest::newRow("a book's line after blanks")
        << QByteArray("passwd: files\n  group: files ldap\n") << true << QByteArrayList{"ldap"};
    QTest::newRow("a \"#\" after a source begins another source's name")
        << QByteArray("passwd: files # sss\ngroup: files\n") << true << none;
    QTest::newRow("a book's name in capitals names no book")
        << QByteArray("passwd: files\nGroup: files ldap\n") << false << none;
    QTest::newRow("the last line for a book holds")
        << QByteArray("passwd: files\ngroup: files ldap\ngroup: files\n") << false << none;
    QTest::newRow("no colon after the book's name")
        << QByteArray("passwd: files\ngroup files ldap\n") << true << QByteArrayList{"ldap"};
    QTest::newRow("the groups granted at login from another source")
        << QByteArray("passwd: files\ngroup: files systemd\ninitgroups: files ldap\n") << true
        << QByteArrayList{"systemd", "ldap"};
    QTest::newRow("an action that cannot be parsed") << QByteArray("passwd: files [BOGUS=return]\ngroup: files\n")
                                                     << true << none;
    // The C library reads no last line that has no line break after it: the line before holds.
    QTest::newRow("a last line with no line break after it")
        << QByteArray("passwd: files\ngroup: files systemd\ngroup: files") << true << QByteArrayList{"systemd"};
    QTest::newRow("a last line with no line break naming another source")
        << QByteArray("passwd: files\ngroup: files\ngroup: files ldap") << false << none;
    QTest::newRow("a last line with no line break, an action that cannot be parsed")
        << QByteArray("passwd: files\ngroup: files [BOGUS=return]") << false << none;
    // A NUL byte ends a line as the C library reads it.
    QTest::newRow("a NUL byte ends the line") << QByteArrayLiteral("passwd: files\ngroup: files\0 ldap\n") << false
                                              << none;
    QTest::newRow("a NUL byte before the colon") << QByteArrayLiteral("passwd: files\ngroup\0: files ldap\n") << false
                                                 << none;
}

// An answer is kept while the name service's configuration and the files of the books stay as
// they were, and goes at once where the configuration changes; where the configuration names
// another source (whose members change with no file changing here), no longer than a few
// seconds. The books' answer and the clock stand in for the system's.
void TestQeSafeWay::keptAnswerGoes()
{
    QFETCH(QByteArray, sources);
    QFETCH(bool, another);
    QFETCH(QByteArrayList, askedAlone);
    if (sources != "-")
        QCOMPARE(QeSafeWay::ReadNameSources(sources).groupSourcesBeyondFiles(), askedAlone);
    QTemporaryDir base;
    const QString config = base.filePath(QStringLiteral("nsswitch.conf"));
    const QString book = base.filePath(QStringLiteral("group"));
    if (sources != "-")
        QVERIFY(putBytes(config, sources));
    QVERIFY(putBytes(book, "g:x:4242:\n"));
    const struct passwd *me = ::getpwuid(::geteuid());
    QVERIFY(me);
    const QByteArray myName = me->pw_name;
    qint64 now = 1000;
    QList<QByteArray> members{myName};
    int asked = 0;
    QeSafeWay::SetKeepingForTest({QFile::encodeName(config), {QFile::encodeName(book)}, [&now] { return now; },
                                  [&](gid_t) {
                                      ++asked;
                                      QeSafeWay::GroupMembers m;
                                      m.found = true;
                                      m.listed = members;
                                      return m;
                                  }});
    const auto back = qScopeGuard([] { QeSafeWay::SetKeepingForTest({}); });

    QVERIFY(QeSafeWay::UsersOwnGroup(4242));
    // A directory service now lists another account in it.
    members << "ravi";
    now += QeSafeWay::KeptFromOtherSourcesMs - 1;
    QVERIFY(QeSafeWay::UsersOwnGroup(4242));
    QCOMPARE(asked, 1);
    now += 1;
    QCOMPARE(QeSafeWay::UsersOwnGroup(4242), !another);
    now += 24 * 3600 * 1000;
    QCOMPARE(QeSafeWay::UsersOwnGroup(4242), !another);
    // The configuration changes: the answer kept goes at once.
    QVERIFY(putBytes(config, sources == "-" ? QByteArray("passwd: files\n") : sources + '\n'));
    QVERIFY(!QeSafeWay::UsersOwnGroup(4242));
    // So it does where a book's file changes.
    members = {myName};
    QVERIFY(!QeSafeWay::UsersOwnGroup(4242));
    QVERIFY(putBytes(book, "g:x:4242:" + myName + '\n'));
    QVERIFY(QeSafeWay::UsersOwnGroup(4242));
}

// Where the system's accounts could not be read whole, who is in the group that may write in the
// folder holding a link, or in a folder on the way to it, is not known: the link is refused all the
// same, and what is said gives that reason, not that others may write there.
void TestQeSafeWay::linkWhereWritersAreNotKnown()
{
    const struct passwd *me = ::getpwuid(::geteuid());
    QVERIFY(me);
    const QByteArray myName = me->pw_name;
    QTemporaryDir base;
    QDir dir(base.path());
    QVERIFY(dir.mkpath(QStringLiteral("shared/own")));
    QVERIFY(dir.mkdir(QStringLiteral("books")));
    const QString shared = dir.filePath(QStringLiteral("shared"));
    const QString own = dir.filePath(QStringLiteral("shared/own"));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("books")), shared + QStringLiteral("/ledger")));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("books")), own + QStringLiteral("/ledger")));
    // "shared" its group (the user's own) may write in; "own" the user's alone.
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 0775) == 0);
    QVERIFY(::chmod(QFile::encodeName(own).constData(), 0755) == 0);
    const QString unread = QStringLiteral(" for all that is known (the system's accounts could not be read whole)");
    const QString inFolder = QStringLiteral("%1/ledger is a link in a folder where others may put or move links%2; "
                                            "such a link is not followed");
    const QString through = QStringLiteral("%1/ledger is a link reached through %2, a folder where others may rename "
                                           "or move what is in it%3; such a link is not followed");
    const auto walk = [](const QString &folder) {
        return QeSafeWay::Walk(folder + QStringLiteral("/ledger/book.xlsx")).error;
    };

    {
        const AccountsNotReadWhole accounts;
        QCOMPARE(walk(shared), inFolder.arg(shared, unread));
        QCOMPARE(walk(own), through.arg(own, shared, unread));
    }
    const auto back = qScopeGuard([] { QeSafeWay::SetKeepingForTest({}); });

    // Read whole, with another member in the group: others may.
    QeSafeWay::SetKeepingForTest({{}, {}, {}, [&myName](gid_t) {
                                      QeSafeWay::GroupMembers m;
                                      m.found = true;
                                      m.listed = {myName, "ravi"};
                                      return m;
                                  }});
    QCOMPARE(walk(shared), inFolder.arg(shared, QString()));
    QCOMPARE(walk(own), through.arg(own, shared, QString()));
}

QTEST_GUILESS_MAIN(TestQeSafeWay)
#include "tst_qesafeway.moc"
