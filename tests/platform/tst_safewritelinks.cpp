// Links a write meets: followed only where no one but the user and root can have put them (else
// refused by name, nothing changed): in a folder others may write in, by mode or access list, or on
// a way others may change; and a race against another user planting links while writes run.
#include "platform/QeSafeWrite.h"

#include "SafeWriteTestHelpers.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <fcntl.h>
#include <sched.h>

using namespace safewritetest;

namespace {

// Gives the folder at `path` an access list that lets the user `uid` read, enter and write in it,
// keeping what its mode gives its owner, group and every user (the list's mask lets all of
// that through). Written as the system keeps the list, so no tool is needed; gives 0 or errno.
int allowToWrite(const QString &path, uid_t uid)
{
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &st) != 0)
        return errno;
    using E = AccessEntry;
    return setAccessList(path, {{E::UserObj, quint16((st.st_mode >> 6) & 7), E::NoId},
                                {E::User, 7, quint32(uid)},
                                {E::GroupObj, quint16((st.st_mode >> 3) & 7), E::NoId},
                                {E::Mask, 7, E::NoId},
                                {E::Other, quint16(st.st_mode & 7), E::NoId}});
}

// A link at `link` to `target`, owned by `owner`.
bool plantLink(const QString &target, const QString &link, uid_t owner)
{
    const QByteArray name = QFile::encodeName(link);
    return ::symlink(QFile::encodeName(target).constData(), name.constData()) == 0
        && ::lchown(name.constData(), owner, gid_t(-1)) == 0;
}

} // namespace

class TestSafeWriteLinks : public QObject {
    Q_OBJECT
private slots:
    void linksInSharedFolder_data();
    void linksInSharedFolder();
    void linksOnAWayOthersMayChange_data();
    void linksOnAWayOthersMayChange();
    void raceWithPlantedLinks_data();
    void raceWithPlantedLinks();
};

void TestSafeWriteLinks::linksInSharedFolder_data()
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
void TestSafeWriteLinks::linksInSharedFolder()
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

void TestSafeWriteLinks::linksOnAWayOthersMayChange_data()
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
void TestSafeWriteLinks::linksOnAWayOthersMayChange()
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

void TestSafeWriteLinks::raceWithPlantedLinks_data()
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
void TestSafeWriteLinks::raceWithPlantedLinks()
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

QTEST_GUILESS_MAIN(TestSafeWriteLinks)
#include "tst_safewritelinks.moc"
