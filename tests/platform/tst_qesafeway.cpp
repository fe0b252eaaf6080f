// Whether a way to a file is one no one else may change: which folder on the way is named as
// the first whose entries others may rename, a sticky folder among them; and who else may write
// in a folder, by its mode, its group and its access list.
#include "platform/QeSafeWay.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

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
// member list, no other account with it as its primary group.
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
    const QString groupadd = QStandardPaths::findExecutable(QStringLiteral("groupadd"), {"/usr/sbin", "/sbin"});
    const QString gpasswd = QStandardPaths::findExecutable(QStringLiteral("gpasswd"), {"/usr/bin", "/usr/sbin"});
    const QString groupdel = QStandardPaths::findExecutable(QStringLiteral("groupdel"), {"/usr/sbin", "/sbin"});
    if (groupadd.isEmpty() || gpasswd.isEmpty() || groupdel.isEmpty())
        QSKIP("no groupadd, gpasswd and groupdel here");
    const QString name = QStringLiteral("ornivex-t%1").arg(::getpid());
    QCOMPARE(QProcess::execute(groupadd, {QStringLiteral("-U"), QStringLiteral("root"), name}), 0);
    const auto removeGroup = qScopeGuard([&] { QProcess::execute(groupdel, {name}); });
    const struct group *made = ::getgrnam(QFile::encodeName(name).constData());
    QVERIFY(made);
    const gid_t gid = made->gr_gid;
    QTemporaryDir base;
    QDir dir(base.path());
    QVERIFY(dir.mkdir(QStringLiteral("folder")));
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QVERIFY(giveTo(folder, 0, gid, 02775));
    const QString file = folder + QStringLiteral("/settings.ini");

    QCOMPARE(QeSafeWay::Walk(file).closed, true);
    QCOMPARE(QProcess::execute(gpasswd, {QStringLiteral("-a"), QStringLiteral("nobody"), name}), 0);
    QCOMPARE(QeSafeWay::Walk(file).closed, false);
}

QTEST_GUILESS_MAIN(TestQeSafeWay)
#include "tst_qesafeway.moc"
