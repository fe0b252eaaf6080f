// Which fault the database file's facts show: a failed open is explained by the file before the
// engine's code, an opened file by its own write access before its folder's. The login test
// meets each fault on real files; these rows hold the orders it cannot arrange.
#include "core/QeDbFile.h"

#include <QtTest>

#include <sqlite3.h>

Q_DECLARE_METATYPE(QeDbFile::Facts)

class TestQeDbFile : public QObject {
    Q_OBJECT
private slots:
    void judge_data();
    void judge();
};

namespace {
QeDbFile::Facts facts(int openCode, bool found, bool readable, bool fileWritable, bool folderWritable,
                      bool reachable = true)
{
    QeDbFile::Facts f;
    f.openCode = openCode;
    f.found = found;
    f.readable = readable;
    f.fileWritable = fileWritable;
    f.folderWritable = folderWritable;
    f.reachable = reachable;
    return f;
}
} // namespace

void TestQeDbFile::judge_data()
{
    using F = QeDbFile::Fault;
    QTest::addColumn<QeDbFile::Facts>("facts");
    QTest::addColumn<F>("fault");
    QTest::newRow("opened, all writable") << facts(SQLITE_OK, true, true, true, true) << F::None;
    QTest::newRow("opened, file and folder read-only: the file is named")
        << facts(SQLITE_OK, true, true, false, false) << F::ReadOnlyFile;
    QTest::newRow("opened, folder read-only") << facts(SQLITE_OK, true, true, true, false) << F::ReadOnlyFolder;
    QTest::newRow("missing in a read-only folder") << facts(SQLITE_CANTOPEN, false, false, false, false) << F::Missing;
    QTest::newRow("folder on the way refused") << facts(SQLITE_CANTOPEN, false, false, false, true, false) << F::Unreadable;
    QTest::newRow("unreadable file the engine calls no database")
        << facts(SQLITE_NOTADB, true, false, false, true) << F::Unreadable;
    QTest::newRow("malformed pages") << facts(SQLITE_CORRUPT, true, true, true, true) << F::NotADatabase;
    QTest::newRow("extended code of a damaged file")
        << facts(SQLITE_CORRUPT | (1 << 8), true, true, true, true) << F::NotADatabase;
    QTest::newRow("locked by another program") << facts(SQLITE_BUSY, true, true, true, true) << F::OpenFailed;
    QTest::newRow("input/output error") << facts(SQLITE_IOERR_READ, true, true, true, true) << F::OpenFailed;
}

void TestQeDbFile::judge()
{
    QFETCH(QeDbFile::Facts, facts);
    QFETCH(QeDbFile::Fault, fault);
    QCOMPARE(QeDbFile::Judge(facts), fault);
}

QTEST_GUILESS_MAIN(TestQeDbFile)
#include "tst_qedbfile.moc"
