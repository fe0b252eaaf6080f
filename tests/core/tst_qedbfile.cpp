// Which fault the database file's facts show: a failed open is explained by the file before the
// engine's code, an opened file by its own write access before its folder's; a refused write is
// the file's fault only for the engine's file codes, and then explained by the file first. The
// login and database-fault tests meet the faults on real files; these rows hold the orders they
// cannot arrange.
#include "core/QeDbFile.h"

#include <QtTest>

#include <sqlite3.h>

// Lets QTest::addColumn and QFETCH carry a Facts value from the data rows into the test functions.
Q_DECLARE_METATYPE(QeDbFile::Facts)

class TestQeDbFile : public QObject {
    Q_OBJECT
private slots:
    void judge_data();
    void judge();
    void judgeWrite_data();
    void judgeWrite();
};

namespace {
// Builds one set of facts with the arguments in this order. reachable and sameFile default to true
// and damaged to false, so most rows change only the open code and the access bits. For example,
// facts(SQLITE_CANTOPEN, false, false, false, true, false) describes a file that was not found, in
// a writable folder, that could not be reached.
QeDbFile::Facts facts(int openCode, bool found, bool readable, bool fileWritable, bool folderWritable,
                      bool reachable = true, bool sameFile = true, bool damaged = false)
{
    QeDbFile::Facts f;
    f.sameFile = sameFile;
    f.damaged = damaged;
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
    // When both the file and its folder are read-only, the file's write access is judged first, so
    // the file is named.
    QTest::newRow("opened, file and folder read-only: the file is named")
        << facts(SQLITE_OK, true, true, false, false) << F::ReadOnlyFile;
    QTest::newRow("opened, folder read-only") << facts(SQLITE_OK, true, true, true, false) << F::ReadOnlyFolder;
    QTest::newRow("missing in a read-only folder") << facts(SQLITE_CANTOPEN, false, false, false, false) << F::Missing;
    // Compared with the row above, the folder here is writable but the file cannot be reached, and
    // the expected fault changes from Missing to Unreadable.
    QTest::newRow("folder on the way refused") << facts(SQLITE_CANTOPEN, false, false, false, true, false) << F::Unreadable;
    QTest::newRow("unreadable file the engine calls no database")
        << facts(SQLITE_NOTADB, true, false, false, true) << F::Unreadable;
    QTest::newRow("malformed pages") << facts(SQLITE_CORRUPT, true, true, true, true) << F::NotADatabase;
    // An extended code whose low byte is SQLITE_CORRUPT is expected to give the same fault as the
    // plain code.
    QTest::newRow("extended code of a damaged file")
        << facts(SQLITE_CORRUPT | (1 << 8), true, true, true, true) << F::NotADatabase;
    // All the file facts are healthy here, so a busy or input/output code falls back to
    // OpenFailed.
    QTest::newRow("locked by another program") << facts(SQLITE_BUSY, true, true, true, true) << F::OpenFailed;
    QTest::newRow("input/output error") << facts(SQLITE_IOERR_READ, true, true, true, true) << F::OpenFailed;
}

void TestQeDbFile::judge()
{
    QFETCH(QeDbFile::Facts, facts);
    QFETCH(QeDbFile::Fault, fault);
    QCOMPARE(QeDbFile::Judge(facts), fault);
}

void TestQeDbFile::judgeWrite_data()
{
    using F = QeDbFile::Fault;
    QTest::addColumn<int>("code");
    QTest::addColumn<QeDbFile::Facts>("facts");
    QTest::addColumn<F>("fault");
    const QeDbFile::Facts healthy = facts(SQLITE_OK, true, true, true, true);
    // A constraint code, or a number that is not an engine file code (3704, 6), gives None even
    // when the file has since become read-only.
    QTest::newRow("duplicate name: the window's message") << SQLITE_CONSTRAINT << healthy << F::None;
    QTest::newRow("duplicate name, file read-only since: the statement said so")
        << SQLITE_CONSTRAINT << facts(SQLITE_OK, true, true, false, false) << F::None;
    QTest::newRow("connection closed") << 3704 << healthy << F::None;
    QTest::newRow("overflow of a figure") << 6 << healthy << F::None;
    QTest::newRow("opened read-only, file and folder read-only: the file is named")
        << SQLITE_READONLY << facts(SQLITE_OK, true, true, false, false) << F::ReadOnlyFile;
    // SQLITE_READONLY names the file even when the facts now say it is writable.
    QTest::newRow("opened read-only, writable by now") << SQLITE_READONLY << healthy << F::ReadOnlyFile;
    QTest::newRow("no journal beside it") << SQLITE_CANTOPEN << facts(SQLITE_OK, true, true, true, false) << F::ReadOnlyFolder;
    // sameFile is false here. That rule is also expected to win over disk full and over damage in
    // the later rows.
    QTest::newRow("moved since it was opened (extended code)")
        << (SQLITE_READONLY | (4 << 8)) << facts(SQLITE_OK, true, true, true, true, true, false) << F::Replaced;
    QTest::newRow("removed, read-only folder") << SQLITE_READONLY << facts(SQLITE_OK, false, false, false, false) << F::Replaced;
    QTest::newRow("disk full") << SQLITE_FULL << healthy << F::DiskFull;
    QTest::newRow("disk full, file replaced meanwhile")
        << SQLITE_FULL << facts(SQLITE_OK, true, true, true, true, true, false) << F::Replaced;
    QTest::newRow("damaged pages met while writing") << SQLITE_CORRUPT << healthy << F::NotADatabase;
    QTest::newRow("write error (extended code)") << SQLITE_IOERR_WRITE << healthy << F::WriteFailed;
    QTest::newRow("write error, file read-only") << SQLITE_IOERR << facts(SQLITE_OK, true, true, false, true) << F::ReadOnlyFile;
    // These facts say the file is damaged and read-only. An I/O code is expected to name the
    // damage, while a constraint code still gives None.
    const QeDbFile::Facts damaged = facts(SQLITE_OK, true, true, false, true, true, true, true);
    QTest::newRow("read error on a file found damaged, read-only too: the damage is named")
        << SQLITE_IOERR_SHORT_READ << damaged << F::NotADatabase;
    QTest::newRow("duplicate name in a file found damaged: the window's message") << SQLITE_CONSTRAINT << damaged << F::None;
    QTest::newRow("file found damaged, then replaced")
        << SQLITE_NOTADB << facts(SQLITE_OK, true, true, true, true, true, false, true) << F::Replaced;
}

void TestQeDbFile::judgeWrite()
{
    QFETCH(int, code);
    QFETCH(QeDbFile::Facts, facts);
    QFETCH(QeDbFile::Fault, fault);
    // The write code is passed apart from facts.openCode, which every row leaves at SQLITE_OK.
    QCOMPARE(QeDbFile::JudgeWrite(code, facts), fault);
}

QTEST_GUILESS_MAIN(TestQeDbFile)
#include "tst_qedbfile.moc"
