// Whether a way to a file is one no one else may change: which folder on the way is named as
// the first whose entries others may rename, a sticky folder among them.
#include "platform/QeSafeWay.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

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
    QTest::newRow("root's sticky folder its group may write in, another user's folder in it") << 01775 << "root"
                                                                                               << "other" << false;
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
        QVERIFY(giveTo(shared, owner(sharedOwner), 0, sharedMode));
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

QTEST_GUILESS_MAIN(TestQeSafeWay)
#include "tst_qesafeway.moc"
