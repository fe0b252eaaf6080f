// The data-access object over an encrypted database file.
#include "core/QeConnection.h"
#include "core/QeGlobals.h"
#include "core/clsQeSQLServer.h"
#include "platform/QeText.h"
#include "platform/VB.h"

#include "TestSupport.h"

#include <QComboBox>
#include <QListWidget>
#include <QtTest>

#include <sqlite3.h>

namespace {
// The key holds a single quote and a semicolon, so the successful connect in init shows that
// BuildConnectString carries such characters through to the encrypted file unchanged.
const QString Key = QStringLiteral("test-key-'x;y");

// Statements run in order on each new file. The three Items rows get ItemIDs 1, 2 and 3, and their
// rates add to 12.85. Item 1 alone has a NULL Note. Lines checks its key against Heads only at
// commit, and transactions relies on that.
const QStringList Schema = {
    QStringLiteral("CREATE TABLE Users (UserID INTEGER PRIMARY KEY, UserName TEXT COLLATE NOCASE, IsDisabled INTEGER DEFAULT 0)"),
    QStringLiteral("CREATE TABLE Items (ItemID INTEGER PRIMARY KEY AUTOINCREMENT, ItemName TEXT COLLATE NOCASE, Rate REAL, "
                   "Qty INTEGER, AddedOn DATETIME, Note TEXT COLLATE NOCASE)"),
    QStringLiteral("CREATE TABLE Heads (HeadID INTEGER PRIMARY KEY)"),
    QStringLiteral("CREATE TABLE Lines (LineID INTEGER PRIMARY KEY, HeadID INTEGER REFERENCES Heads(HeadID) DEFERRABLE INITIALLY DEFERRED)"),
    QStringLiteral("INSERT INTO Items (ItemName, Rate, Qty, AddedOn, Note) VALUES ('Cash', 10.5, 3, '2024-04-01 00:00:00', NULL)"),
    QStringLiteral("INSERT INTO Items (ItemName, Rate, Qty, AddedOn, Note) VALUES ('Bank', 0.1, 7, '2024-05-02 10:30:00', 'b')"),
    QStringLiteral("INSERT INTO Items (ItemName, Rate, Qty, AddedOn, Note) VALUES ('card', 2.25, 9, '2023-12-31 00:00:00', 'c')"),
};
} // namespace

// Qt Test calls init before every slot and cleanup after it, so each test starts on a freshly
// created database file with a new connection and developer mode off.
class TestClsQeSQLServer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void connectFailures();
    void executeQuery();
    void singleValues();
    void wholeNumbersAt32Bits_data();
    void wholeNumbersAt32Bits();
    void recordsets();
    void fieldTypesAndValues();
    void textsRoundTrip_data();
    void textsRoundTrip();
    void strayUnitsDropped_data();
    void strayUnitsDropped();
    void rowReader_data();
    void rowReader();
    void filter_data();
    void filter();
    void editableSet();
    void transactions();
    void secondStatementRefused();
    void sqlFunctions();
    void sumsKeepEveryFigure_data();
    void sumsKeepEveryFigure();
    void aggregatesAsTheBooksAdd_data();
    void aggregatesAsTheBooksAdd();
    void fillListCombo();
    void gridLists();
    void recordsInString();
    void toolbox();
    void scriptNotThroughAnotherUsersLink();

private:
    // Created once for the whole run. Each init adds another randomly named database file to it,
    // and the folder goes away with the test object.
    QTemporaryDir m_dir;
    QString m_path;
    // Owned here and dropped in cleanup. recordsets calls init again partway through, which
    // replaces it with a connection to a new file.
    std::unique_ptr<clsQeSQLServer> m_sql;
};

// Each failing check here returns from init, and Qt Test then reports the test as failed without
// running its body.
void TestClsQeSQLServer::init()
{
    // Message boxes appear only in developer mode. Several tests switch it on, so every test must
    // begin with it off.
    IsDevMode = false;
    // A random name keeps a second init within one test from reopening a file that the test has
    // already emptied.
    m_path = m_dir.filePath(QStringLiteral("t%1.db").arg(QRandomGenerator::global()->generate()));
    const QString err = createTestDatabase(m_path, Key, Schema);
    QVERIFY2(err.isEmpty(), qPrintable(err));
    m_sql = std::make_unique<clsQeSQLServer>();
    m_sql->BuildConnectString(m_path, Key);
    QCOMPARE(m_sql->ConnectDatabase(), QStringLiteral("success"));
    QVERIFY(m_sql->IsConnected());
}

void TestClsQeSQLServer::cleanup()
{
    // Closes the connection and any state it holds before the next test opens its own file.
    m_sql.reset();
    IsDevMode = false;
}

// Each case uses its own object, so no connect string or error text carries over from one case to
// the next.
void TestClsQeSQLServer::connectFailures()
{
    clsQeSQLServer none;
    // With no connect string at all, ConnectDatabase returns this fixed text instead of trying to
    // open anything.
    QCOMPARE(none.ConnectDatabase(), QStringLiteral("Missing Connect String"));
    QVERIFY(!none.IsConnected());

    clsQeSQLServer wrong;
    // A wrong key fails with SQLite's "not a database" error, and LastError keeps the exact text
    // that ConnectDatabase returned.
    wrong.BuildConnectString(m_path, QStringLiteral("not the key"));
    const QString r = wrong.ConnectDatabase();
    QVERIFY(r != QStringLiteral("success"));
    QVERIFY2(r.contains(QLatin1String("not a database")), qPrintable(r));
    QVERIFY(!wrong.IsConnected());
    QCOMPARE(wrong.LastError(), r);

    clsQeSQLServer noKey;
    noKey.BuildConnectString(m_path, QString());
    QVERIFY(noKey.ConnectDatabase() != QStringLiteral("success"));

    clsQeSQLServer missing;
    // Connecting must not create a database: the missing file is still absent afterwards.
    missing.BuildConnectString(m_dir.filePath(QStringLiteral("none.db")), Key);
    QVERIFY(missing.ConnectDatabase() != QStringLiteral("success"));
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("none.db"))));

    clsQeSQLServer odbc;
    // A driver-style string that names no usable driver fails without leaving the object
    // connected.
    odbc.setConnectString(QStringLiteral("DRIVER=No Such Driver;SERVER=(local);PORT=9000;"));
    QVERIFY(odbc.ConnectDatabase() != QStringLiteral("success"));
    QVERIFY(!odbc.IsConnected());

    // The mdb-style string with a trailing ";" connects too.
    clsQeSQLServer mdb;
    mdb.GetConnectString_MDB(m_path, Key);
    QCOMPARE(mdb.ConnectDatabase(), QStringLiteral("success"));
    // After Close_Connection, IsConnected reports false.
    mdb.Close_Connection();
    QVERIFY(!mdb.IsConnected());
}

// ExecuteQuery returns the number of rows changed, or -1 when the statement fails.
void TestClsQeSQLServer::executeQuery()
{
    // ScriptedBoxes records each message box instead of showing it, so the test can count prompts
    // and read their titles.
    ScriptedBoxes boxes;
    QCOMPARE(m_sql->ExecuteQuery(QStringLiteral("Update Items Set Qty = 1 Where ItemID = 999")), 0);
    // Only the rows with Qty 7 and Qty 9 exceed 3; the row with Qty 3 is left alone, so the count
    // is 2.
    QCOMPARE(m_sql->ExecuteQuery(QStringLiteral("Update Items Set Qty = Qty + 1 Where Qty > 3")), 2);
    QCOMPARE(m_sql->ExecuteQuery(QStringLiteral("Updat Items")), -1);
    QVERIFY(boxes.calls.isEmpty());
    // The same failure that was silent before now produces exactly one box.
    IsDevMode = true;
    QCOMPARE(m_sql->ExecuteQuery(QStringLiteral("Updat Items")), -1);
    QCOMPARE(boxes.calls.size(), 1);
    QCOMPARE(boxes.calls[0].title, QStringLiteral("Ornivex"));
}

// Readers that trap errors return a fixed fallback instead of raising. GetValue_Long gives 0 for a
// count over an empty table and -1 both for no row and for a bad column.
void TestClsQeSQLServer::singleValues()
{
    ScriptedBoxes boxes;
    QCOMPARE(m_sql->GetValue_Long(QStringLiteral("Select Count(*) From Users")), 0);
    QCOMPARE(m_sql->GetValue_Long(QStringLiteral("Select ItemID From Items Where ItemID = 99")), -1);
    QCOMPARE(m_sql->GetValue_Long(QStringLiteral("Select Rate From Items Where ItemID = 1")), 10);   // 10.5 to even
    QCOMPARE(m_sql->GetValue_Long(QStringLiteral("Select Nothing From Items")), -1);
    QCOMPARE(m_sql->GetValue(QStringLiteral("Select ItemName From Items Where ItemID = 99")), QString());
    QCOMPARE(m_sql->GetValue(QStringLiteral("Select Rate From Items Where ItemID = 2")), QStringLiteral("0.1"));
    // Max over an empty table is NULL, so the next ID is 1. After a row with UserID 7 is added it
    // becomes 8.
    QCOMPARE(m_sql->GetNextID(QStringLiteral("Select Max(UserID) From Users")), 1);
    QCOMPARE(m_sql->ExecuteQuery(QStringLiteral("Insert Into Users (UserID, UserName) Values (7, 'a')")), 1);
    QCOMPARE(m_sql->GetNextID(QStringLiteral("Select Max(UserID) From Users")), 8);
    const QString none = QStringLiteral("Select Rate From Items Where ItemID = 99");
    // When no row comes back, GetValue_Currency gives a default Currency, while GetValue_Currency2
    // and GetValue2 give -1.
    QCOMPARE(m_sql->GetValue_Currency(none), Currency());
    QCOMPARE(m_sql->GetValue_Currency2(none), Currency(-1));
    QCOMPARE(m_sql->GetValue2(none), Currency(-1));
    // The rates 10.5 + 0.1 + 2.25 add to exactly 12.85 as Currency, with no binary-fraction
    // remainder.
    QCOMPARE(m_sql->GetValue_Currency(QStringLiteral("Select Sum(Rate) From Items")), Currency::fromText(QStringLiteral("12.85")));
    QCOMPARE(m_sql->GetText(QStringLiteral("Select Note From Items Where ItemID = 1")), QString());
    QCOMPARE(m_sql->GetText(QStringLiteral("Select ItemName From Items Where ItemID = 3")), QStringLiteral("card"));
    QCOMPARE(m_sql->GetValue_Date(QStringLiteral("Select AddedOn From Items Where ItemID = 2")), vb::MakeDateTime(2024, 5, 2, 10, 30, 0));
    // A date query that finds no row gives vb::NoDate(), not an exception.
    QCOMPARE(m_sql->GetValue_Date(none), vb::NoDate());
    // A literal 2.345 comes back from ADO_GetValue as 2.35.
    QCOMPARE(m_sql->ADO_GetValue(QStringLiteral("Select 2.345")), 2.35);
    // The readers that do not trap raise the provider's error.
    QVERIFY_THROWS_EXCEPTION(QeSqlError, m_sql->GetValue(QStringLiteral("Select Nothing From Items")));
    QVERIFY_THROWS_EXCEPTION(QeSqlError, m_sql->GetNextID(QStringLiteral("Select Max(X) From Nowhere")));
    QVERIFY_THROWS_EXCEPTION(QeSqlError, m_sql->GetValue_Date(QStringLiteral("Select ItemName From Items")));
    QVERIFY(boxes.calls.isEmpty());   // nothing shown outside developer mode

    // GetText on a closed connection says so in every mode.
    clsQeSQLServer closed;
    // This object was never connected. GetText prompts "Connection Closed" even though developer
    // mode is off, and it also stores that text as LastError.
    QCOMPARE(closed.GetText(QStringLiteral("Select 1")), QString());
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Connection Closed")});
    QCOMPARE(closed.LastError(), QStringLiteral("Connection Closed"));
}

// The 32-bit readers never wrap a value round: beyond 32 bits GetValue_Long gives its error
// result and GetNextID raises an error, also at the largest key, where no next key exists.
void TestClsQeSQLServer::wholeNumbersAt32Bits_data()
{
    // Each value is an SQL literal appended to "Select ". longResult is GetValue_Long's answer,
    // with -1 as its error result. nextID is value + 1 and is checked only when GetNextID should
    // not raise.
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("longResult");
    QTest::addColumn<bool>("nextRaises");
    QTest::addColumn<int>("nextID");
    QTest::newRow("below the largest key") << "2147483646" << 2147483646 << false << 2147483647;
    // The largest 32-bit value reads back as it is, but its successor does not fit, so GetNextID
    // must raise.
    QTest::newRow("the largest key") << "2147483647" << 2147483647 << true << 0;
    QTest::newRow("one past 32 bits") << "2147483648" << -1 << true << 0;
    // 4294967297 is 2^32 + 1, so cutting it to its low 32 bits would yield 1. The expected -1
    // shows the value is refused, not truncated.
    QTest::newRow("33 bits, once wrapped to 1") << "4294967297" << -1 << true << 0;
    QTest::newRow("rounds past 32 bits") << "2147483647.5" << -1 << true << 0;
    // -2147483647 - 1 keeps the smallest int an int expression. The literal 2147483648 does not
    // fit in an int, so negating it would not give an int.
    QTest::newRow("the smallest") << "-2147483648" << -2147483647 - 1 << false << -2147483647;
    QTest::newRow("below the smallest") << "-2147483649" << -1 << true << 0;
    QTest::newRow("a REAL past money") << "1e30" << -1 << true << 0;
    // The quoted literal is a text, not a number, and its twenty digits are still too large to
    // convert.
    QTest::newRow("a text of twenty digits") << "'99999999999999999999'" << -1 << true << 0;
}

void TestClsQeSQLServer::wholeNumbersAt32Bits()
{
    QFETCH(QString, value);
    QFETCH(int, longResult);
    QFETCH(bool, nextRaises);
    QFETCH(int, nextID);
    ScriptedBoxes boxes;
    // The query needs no FROM clause, since it selects only a literal.
    const QString sql = QStringLiteral("Select ") + value;
    QCOMPARE(m_sql->GetValue_Long(sql), longResult);
    if (nextRaises) {
        QVERIFY_THROWS_EXCEPTION(QeSqlError, m_sql->GetNextID(sql));
    } else {
        QCOMPARE(m_sql->GetNextID(sql), nextID);
    }
    QVERIFY(boxes.calls.isEmpty());
    // In developer mode the trapped overflow is reported like any trapped error.
    if (longResult == -1) {
        // Only the rows that overflow are read again in developer mode, and each must produce
        // exactly one prompt with this wording.
        IsDevMode = true;
        QCOMPARE(m_sql->GetValue_Long(sql), -1);
        QCOMPARE(boxes.prompts(),
                 QStringList{"Error 6 (Overflow) in procedure GetValue_Long of Class Module clsQeSQLServer"});
    }
}

// A failed GetRecordset still returns an object, so callers can test IsOpen instead of checking
// for null. Reading that closed set raises an error.
void TestClsQeSQLServer::recordsets()
{
    ScriptedBoxes boxes;
    QeRecordsetPtr bad = m_sql->GetRecordset(QStringLiteral("Select Nothing From Items"));
    QVERIFY(!bad->IsOpen());
    // LastError carries the provider's message, which names the unknown column.
    QVERIFY(m_sql->LastError().contains(QLatin1String("Nothing")));
    QVERIFY_THROWS_EXCEPTION(QeSqlError, bad->IsEOF());
    QVERIFY(boxes.calls.isEmpty());
    IsDevMode = true;
    m_sql->GetRecordset(QStringLiteral("Select Nothing From Items"));
    QCOMPARE(boxes.calls.size(), 1);
    IsDevMode = false;

    QeRecordsetPtr rs = m_sql->GetRecordset(QStringLiteral("Select * From Items Order By ItemID"));
    QCOMPARE(rs->RecordCount(), 3);
    rs->MoveLast();
    // Fields are looked up by name regardless of case.
    QCOMPARE(rs->Text(QStringLiteral("itemname")), QStringLiteral("card"));
    rs->MoveFirst();
    QCOMPARE(rs->Text(QStringLiteral("ItemName")), QStringLiteral("Cash"));
    // Three moves from the first of three rows step past the last row, so EOF is set and every
    // field read raises.
    rs->MoveNext(); rs->MoveNext(); rs->MoveNext();
    QVERIFY(rs->IsEOF());
    QVERIFY_THROWS_EXCEPTION(QeSqlError, rs->Value(0));
    QVERIFY_THROWS_EXCEPTION(QeSqlError, rs->Value(QStringLiteral("NoSuchField")));

    // A detached set stays readable while the connection works on, and after it closes.
    QeRecordsetPtr detached = m_sql->GetRecordset(QStringLiteral("Select ItemName From Items Order By ItemID"), true, 3, 3, 3, true);
    QVERIFY(detached->IsDetached());
    // The delete removes all three rows from the table, yet the detached set still counts 3,
    // because it no longer reads from the connection.
    QCOMPARE(m_sql->ExecuteQuery(QStringLiteral("Delete From Items")), 3);
    QCOMPARE(detached->RecordCount(), 3);
    m_sql->Close_Connection();
    detached->MoveLast();
    QCOMPARE(detached->Text(0), QStringLiteral("card"));

    // DisconnectRecordset closes the set and reports true. It still reports true for a set that is
    // already closed and for an empty pointer.
    QVERIFY(m_sql->DisconnectRecordset(detached));
    QVERIFY(!detached->IsOpen());
    QVERIFY(m_sql->DisconnectRecordset(detached));
    QeRecordsetPtr nothing;
    QVERIFY(m_sql->DisconnectRecordset(nothing));

    // SQL_GetRows: [field][row] from a start position.
    init();
    // With 2 and 2, two rows come back and the first of them is the second item, Bank. The outer
    // index is the field, so rows[1] holds the ItemName values.
    const auto rows = m_sql->SQL_GetRows(QStringLiteral("Select ItemID, ItemName From Items Order By ItemID"), 2, 2);
    QCOMPARE(rows.size(), size_t(2));
    QCOMPARE(rows[1].size(), size_t(2));
    QCOMPARE(rows[1][0].toString(), QStringLiteral("Bank"));
}

// Field types follow the declared column types: INTEGER becomes adInteger, TEXT becomes
// adVarWChar, REAL becomes adCurrency and DATETIME becomes adDBTimeStamp. Aggregates keep their
// argument's type, and Count is an integer.
void TestClsQeSQLServer::fieldTypesAndValues()
{
    QeRecordsetPtr rs = m_sql->GetRecordset(QStringLiteral(
        "Select ItemID, ItemName, Rate, AddedOn, Sum(Rate) As Total, Max(AddedOn) As Latest, Count(*) As N, Note "
        "From Items Where ItemID = 1"));
    QCOMPARE(rs->FieldType(0), int(adInteger));
    QCOMPARE(rs->FieldType(1), int(adVarWChar));
    QCOMPARE(rs->FieldType(2), int(adCurrency));
    QCOMPARE(rs->FieldType(3), int(adDBTimeStamp));
    QCOMPARE(rs->FieldType(QStringLiteral("Total")), int(adCurrency));
    QCOMPARE(rs->FieldType(QStringLiteral("Latest")), int(adDBTimeStamp));
    QCOMPARE(rs->FieldType(QStringLiteral("N")), int(adInteger));
    QCOMPARE(rs->Value(2).value<Currency>(), Currency::fromText(QStringLiteral("10.5")));
    // A stored midnight time reads back equal to the plain date.
    QCOMPARE(rs->Value(3).toDateTime(), vb::MakeDate(2024, 4, 1));
    // A NULL field reports IsNull, and Text turns it into an empty string.
    QVERIFY(rs->IsNull(QStringLiteral("Note")));
    QCOMPARE(rs->Text(QStringLiteral("Note")), QString());
    // A join in parentheses may name its columns "Table.Column": the column's own name finds them.
    QeRecordsetPtr joined = m_sql->GetRecordset(QStringLiteral("Select ItemName As [Items.ItemName] From Items Where ItemID = 3"));
    QCOMPARE(joined->Text(QStringLiteral("ItemName")), QStringLiteral("card"));
    // "Name" is only the end of "ItemName", so it matches no field. Lookup compares whole names,
    // or the part after a dot.
    QCOMPARE(joined->FieldIndex(QStringLiteral("Name")), -1);
    // Text columns compare ignoring case, as the books always have.
    QCOMPARE(m_sql->GetValue_Long(QStringLiteral("Select Count(*) From Items Where ItemName = 'CASH'")), 1);
    QCOMPARE(m_sql->GetText(QStringLiteral("Select ItemName From Items Order By ItemName Limit 1")), QStringLiteral("Bank"));
}

void TestClsQeSQLServer::textsRoundTrip_data()
{
    QTest::addColumn<QString>("stored");
    // U+FEFF is the byte-order-mark character, so a reader that strips a leading mark would lose
    // stored data in these rows.
    const QChar bom(0xFEFF);
    QTest::newRow("leading U+FEFF") << QString(bom) + QStringLiteral("Tea");
    QTest::newRow("two leading U+FEFF") << QString(2, bom) + QStringLiteral("Tea");
    QTest::newRow("only U+FEFF") << QString(bom);
    QTest::newRow("U+FEFF inside and at the end") << QStringLiteral("Te") + bom + QStringLiteral("a") + bom;
    // The first character lies outside the Basic Multilingual Plane and needs a surrogate pair in
    // a QString. The Devanagari characters take three UTF-8 bytes each.
    QTest::newRow("emoji and Devanagari") << QString::fromUcs4(U"\U0001F600 चाय");
    QTest::newRow("plain") << QStringLiteral("Tea");
}

// A stored text reads back exactly through every reader, and an edit that writes back what it
// read changes nothing.
void TestClsQeSQLServer::textsRoundTrip()
{
    QFETCH(QString, stored);
    // SQLite's hex() prints the stored bytes in upper case, so this UTF-8 hex is exactly what an
    // unaltered store should give.
    const QString hex = QString::fromLatin1(stored.toUtf8().toHex().toUpper());
    // The test texts contain no quote, so they can go straight into the SQL literal.
    QCOMPARE(m_sql->ExecuteQuery(QStringLiteral("Update Items Set Note = '") + stored + QStringLiteral("' Where ItemID = 2")), 1);
    // Checking the bytes first shows the write kept every unit before any reader gets a chance to
    // change them.
    QCOMPARE(m_sql->GetText(QStringLiteral("Select hex(Note) From Items Where ItemID = 2")), hex);

    QCOMPARE(m_sql->GetText(QStringLiteral("Select Note From Items Where ItemID = 2")), stored);
    QCOMPARE(m_sql->GetValue(QStringLiteral("Select Note From Items Where ItemID = 2")), stored);
    QeRecordsetPtr rs = m_sql->GetRecordset(QStringLiteral("Select Note, ucase(Note) As Upper From Items Where ItemID = 2"));
    QCOMPARE(rs->Text(QStringLiteral("Note")), stored);
    // Through an SQL function of the program's too.
    QCOMPARE(rs->Text(QStringLiteral("Upper")), stored.toUpper());
    const QString read = rs->Text(QStringLiteral("Note"));
    m_sql->DisconnectRecordset(rs);

    // Writing back the text that was read must leave the stored bytes identical, so a read that
    // dropped or added a mark would show up here.
    QCOMPARE(m_sql->ExecuteQuery(QStringLiteral("Update Items Set Note = '") + read + QStringLiteral("' Where ItemID = 2")), 1);
    QCOMPARE(m_sql->GetText(QStringLiteral("Select hex(Note) From Items Where ItemID = 2")), hex);
}

void TestClsQeSQLServer::strayUnitsDropped_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("stored");
    // 0xD83D and 0xDE00 fall in the high and low UTF-16 surrogate ranges and are invalid on their
    // own. nul is a U+0000 unit.
    const QChar high(0xD83D), low(0xDE00), nul(0);
    QTest::newRow("lone high half at the end") << QStringLiteral("Tea") + high << QStringLiteral("Tea");
    QTest::newRow("lone low half inside") << QStringLiteral("Te") + low + QStringLiteral("a") << QStringLiteral("Tea");
    QTest::newRow("halves the wrong way round") << QString(low) + high + QStringLiteral("Tea") << QStringLiteral("Tea");
    QTest::newRow("NUL inside") << QStringLiteral("Te") + nul + QStringLiteral("a") << QStringLiteral("Tea");
    // The first high half has no partner and is dropped. The following high and low form a valid
    // pair and stay.
    QTest::newRow("whole pair kept beside a half")
        << QString(high) + high + low + QStringLiteral(" Tea") << QString(high) + low + QStringLiteral(" Tea");
}

// Texts that reach the database without the windows' cleaning (an import's names) lose their
// NULs and stray surrogate halves on the way in, as the windows' texts do, whether they come
// in an SQL text or as a bound value: nothing is stored as "?" and nothing after a NUL is lost.
void TestClsQeSQLServer::strayUnitsDropped()
{
    QFETCH(QString, given);
    QFETCH(QString, stored);
    // The expected bytes come from the cleaned text, so a "?" in place of a half, or text cut off
    // at a NUL, would give different hex.
    const QString hex = QString::fromLatin1(stored.toUtf8().toHex().toUpper());

    // The first path sends the text inside an SQL literal.
    QCOMPARE(m_sql->ExecuteQuery(QStringLiteral("Update Items Set Note = '") + given + QStringLiteral("' Where ItemID = 2")), 1);
    QCOMPARE(m_sql->GetText(QStringLiteral("Select hex(Note) From Items Where ItemID = 2")), hex);

    // The second path binds the text as a value through an editable record set (the false
    // argument) on item 3.
    QeRecordsetPtr rs = m_sql->GetRecordset(QStringLiteral("Select * From Items Where ItemID = 3"), false);
    rs->SetValue(QStringLiteral("Note"), given);
    rs->Update();
    m_sql->DisconnectRecordset(rs);
    QCOMPARE(m_sql->GetText(QStringLiteral("Select hex(Note) From Items Where ItemID = 3")), hex);
    QCOMPARE(m_sql->GetText(QStringLiteral("Select Note From Items Where ItemID = 3")), stored);
}

// Each row is a column list run over all three items. The lists cover computed money, integers
// beyond 32 bits, date texts including one for a day that does not exist, program SQL functions, a
// blob, NULL, an empty text and a text with leading spaces.
void TestClsQeSQLServer::rowReader_data()
{
    QTest::addColumn<QString>("columns");
    QTest::newRow("table columns") << "ItemID, ItemName, Rate, Qty, AddedOn, Note";
    QTest::newRow("money reckoned") << "Rate * 3, -Rate, Rate - 10.75, 1.0 / 3, Rate * 1000000000, Qty * 1.0, Rate * 1e300";
    QTest::newRow("whole numbers") << "Qty - 8, 12345678901, -42, (Select Count(*) From Items), 0";
    QTest::newRow("dates") << "'2024-02-29 10:05:00', '2023-02-30 00:00:00', '2024-02-29', (Select Max(AddedOn) From Items)";
    // The first row gives NULL or a text that is no date, and later rows give real values, so the
    // reader must settle on field types as the record set does and not from the first row alone.
    QTest::newRow("typed by a later row")
        << "Case When ItemID = 1 Then Null Else Rate End, "
           "Case When ItemID = 1 Then '2023-02-30 00:00:00' Else AddedOn End, "
           "Case When ItemID = 2 Then 'x' Else AddedOn End";
    QTest::newRow("functions") << "Format(AddedOn, 'dd-MMM-yyyy.'), Format(Rate, '#.00'), iif(Qty > 5, ItemName, Note), "
                                  "Format(Note, 'dd'), ucase(Note)";
    QTest::newRow("other texts") << "char(65279) || ItemName, x'41fe', Null, '', ' 007'";
}

// Reading a query row by row gives exactly what a record set of it gives: the same values, the
// same texts, the same field types.
void TestClsQeSQLServer::rowReader()
{
    // The callback walks the record set in step with the reader and checks, field by field, the
    // value's type, its CStr text and the UTF-8 text written by appendText.
    QFETCH(QString, columns);
    const QString sql = QStringLiteral("Select ") + columns + QStringLiteral(" From Items Order By ItemID");
    QeRecordsetPtr rs = m_sql->GetRecordset(sql);
    QVERIFY2(rs->IsOpen(), qPrintable(m_sql->LastError()));
    int rows = 0;
    std::vector<QeField> fields;
    // A failing check inside the callback returns only from that call, but Qt Test still records
    // the failure.
    QVERIFY(m_sql->ReadRows(sql, [&](const QeRowReader &row) {
        QVERIFY(!rs->IsEOF());
        for (int f = 0; f < rs->FieldCount(); ++f) {
            const QVariant expected = rs->Value(f);
            const QVariant got = row.value(f);
            QCOMPARE(got.metaType(), expected.metaType());
            QCOMPARE(vb::CStr(got), vb::CStr(expected));
            std::string text;
            row.appendText(f, text);
            QCOMPARE(QeText::FromUtf8Exact(text.data(), qsizetype(text.size())), rs->Text(f));
        }
        rs->MoveNext();
        ++rows;
    }, &fields));
    QVERIFY(rs->IsEOF());
    QCOMPARE(rows, 3);
    // The optional fields output must list the same names and types as the record set, in the same
    // order.
    QCOMPARE(int(fields.size()), rs->FieldCount());
    for (int f = 0; f < rs->FieldCount(); ++f) {
        QCOMPARE(fields[size_t(f)].name, rs->FieldName(f));
        QCOMPARE(fields[size_t(f)].type, rs->FieldType(f));
    }
    // A query that cannot run hands over nothing.
    int calls = 0;
    // When a query cannot run, ReadRows returns false, never calls the callback and leaves an
    // error in LastError.
    QVERIFY(!m_sql->ReadRows(QStringLiteral("Select Nothing From Nowhere"), [&](const QeRowReader &) { ++calls; }));
    QCOMPARE(calls, 0);
    QVERIFY(!m_sql->LastError().isEmpty());
}

// The filter syntax accepts * as well as % for LIKE, dates between # signs, "= NULL" for NULL
// fields, doubled quotes inside texts, and bracketed field names.
void TestClsQeSQLServer::filter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("none") << "" << QStringList{"Cash", "Bank", "card"};
    QTest::newRow("text ignores case") << "ItemName = 'CASH'" << QStringList{"Cash"};
    QTest::newRow("number") << "Qty > 3" << QStringList{"Bank", "card"};
    // Cash at 10.5 and card at 2.25 pass; Bank at 0.1 does not.
    QTest::newRow("decimal") << "Rate >= 2.25" << QStringList{"Cash", "card"};
    // Qty 3 or 9 selects Cash and card. <> 'cash' also ignores case, so it removes Cash and leaves
    // card.
    QTest::newRow("and or parentheses") << "(Qty = 3 OR Qty = 9) AND ItemName <> 'cash'" << QStringList{"card"};
    QTest::newRow("like") << "ItemName LIKE 'ca*'" << QStringList{"Cash", "card"};
    QTest::newRow("like percent") << "ItemName like '%an%'" << QStringList{"Bank"};
    QTest::newRow("date") << "AddedOn >= #4/1/2024#" << QStringList{"Cash", "Bank"};
    // Only item 1 has a NULL Note.
    QTest::newRow("null") << "Note = NULL" << QStringList{"Cash"};
    QTest::newRow("quote in text") << "ItemName = 'O''Neil'" << QStringList{};
    QTest::newRow("bracketed field") << "[ItemName] = 'Bank'" << QStringList{"Bank"};
}

void TestClsQeSQLServer::filter()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, names);
    // A detached set is used, so the filter is applied to the rows held in memory.
    QeRecordsetPtr rs = m_sql->GetRecordset(QStringLiteral("Select * From Items Order By ItemID"), true, 3, 3, 3, true);
    rs->SetFilter(filter);
    QStringList got;
    for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) { got << rs->Text(QStringLiteral("ItemName")); }
    QCOMPARE(got, names);
    // RecordCount counts only the rows that pass the filter.
    QCOMPARE(rs->RecordCount(), int(names.size()));
    QVERIFY_THROWS_EXCEPTION(QeSqlError, rs->SetFilter(QStringLiteral("NoField = 1")));
    QCOMPARE(rs->Filter(), filter);   // a bad filter leaves the old one
}

// Passing false opens an editable set, whose changes are written to the table on Update.
void TestClsQeSQLServer::editableSet()
{
    QeRecordsetPtr rs = m_sql->GetRecordset(QStringLiteral("Select * From Items Order By ItemID"), false);
    QVERIFY(rs->IsEditable());
    rs->AddNew();
    // The quote and ampersand must reach the table unchanged, whatever quoting Update uses.
    rs->SetValue(QStringLiteral("ItemName"), QStringLiteral("O'Neil & Sons"));
    // The rate has four decimals, and reading it back gives exactly the same Currency.
    rs->SetValue(QStringLiteral("Rate"), QVariant::fromValue(Currency::fromText(QStringLiteral("1.2345"))));
    rs->Update();
    QCOMPARE(rs->RecordCount(), 4);
    // Update loads the key assigned by AUTOINCREMENT into the new row, and that key is 4.
    QCOMPARE(rs->Value(QStringLiteral("ItemID")).toInt(), 4);     // the key the database gave
    QCOMPARE(m_sql->GetText(QStringLiteral("Select ItemName From Items Where ItemID = 4")), QStringLiteral("O'Neil & Sons"));
    QCOMPARE(m_sql->GetValue_Currency(QStringLiteral("Select Rate From Items Where ItemID = 4")), Currency::fromText(QStringLiteral("1.2345")));

    rs->MoveFirst();
    rs->SetValue(QStringLiteral("Qty"), 42);
    // CancelUpdate drops the pending change, so the field shows the stored 3 again.
    rs->CancelUpdate();
    QCOMPARE(rs->Value(QStringLiteral("Qty")).toInt(), 3);
    rs->SetValue(QStringLiteral("Qty"), 42);
    rs->Update();
    QCOMPARE(m_sql->GetValue_Long(QStringLiteral("Select Qty From Items Where ItemID = 1")), 42);

    // A failing update raises and keeps the row pending.
    m_sql->ExecuteQuery(QStringLiteral("Create Unique Index ux On Items(ItemName)"));
    rs->SetValue(QStringLiteral("ItemName"), QStringLiteral("bank"));
    QVERIFY_THROWS_EXCEPTION(QeSqlError, rs->Update());
    // After the refused write the edit stays pending, so the caller must cancel it or try again.
    QVERIFY(rs->EditPending());
    rs->CancelUpdate();

    m_sql->ExecuteQuery(QStringLiteral("Insert Into Items (ItemName) Values ('Later')"));
    // Requery reads the table again and picks up the row added outside the set, giving 5 rows.
    rs->Requery();
    QCOMPARE(rs->RecordCount(), 5);
    rs->MoveLast();
    rs->Delete();
    QCOMPARE(m_sql->GetValue_Long(QStringLiteral("Select Count(*) From Items")), 4);

    // With the default arguments the set is read-only, and AddNew on it raises.
    QeRecordsetPtr ro = m_sql->GetRecordset(QStringLiteral("Select * From Items"));
    QVERIFY_THROWS_EXCEPTION(QeSqlError, ro->AddNew());
}

void TestClsQeSQLServer::transactions()
{
    // An empty list counts as a failure.
    QVERIFY(!m_sql->Execute_TransactionQueries({}));
    const QStringList failing = {
        QStringLiteral("Insert Into Users (UserID, UserName) Values (1, 'a')"),
        QStringLiteral("Insert Into Userz (UserID) Values (2)"),
        QStringLiteral("Insert Into Users (UserID, UserName) Values (3, 'c')"),
    };
    // The second statement names a table that does not exist. The whole batch is rolled back, so
    // the first insert leaves no row behind either.
    QVERIFY(!m_sql->Execute_TransactionQueries(failing));
    QVERIFY(m_sql->LastError().contains(QLatin1String("Userz")));
    QCOMPARE(m_sql->GetValue_Long(QStringLiteral("Select Count(*) From Users")), 0);
    const QStringList good = {
        QStringLiteral("Insert Into Users (UserID, UserName) Values (1, 'a')"),
        QStringLiteral("Insert Into Users (UserID, UserName) Values (2, 'b')"),
        QStringLiteral("Update Users Set IsDisabled = -1 Where UserID = 2"),
    };
    QVERIFY(m_sql->Execute_TransactionQueries(good));
    // User 2 was marked -1, so only user 1 still has IsDisabled = 0.
    QCOMPARE(m_sql->GetValue_Long(QStringLiteral("Select Count(*) From Users Where IsDisabled = 0")), 1);
    // A commit the database refuses (a deferred key check) is a failure, and nothing stays.
    QVERIFY(!m_sql->Execute_TransactionQueries({QStringLiteral("Insert Into Lines (LineID, HeadID) Values (1, 77)")}));
    QCOMPARE(m_sql->GetValue_Long(QStringLiteral("Select Count(*) From Lines")), 0);
    // Here the head is added in the same transaction, so the check at commit succeeds whatever the
    // order of the statements.
    QVERIFY(m_sql->Execute_TransactionQueries({QStringLiteral("Insert Into Lines (LineID, HeadID) Values (1, 77)"),
                                               QStringLiteral("Insert Into Heads (HeadID) Values (77)")}));
    // The connection is usable after every outcome.
    QCOMPARE(m_sql->GetValue_Long(QStringLiteral("Select Count(*) From Lines")), 1);
}

void TestClsQeSQLServer::secondStatementRefused()
{
    // Each entry point must refuse the whole text, not run its first statement and drop the rest.
    const QString two = QStringLiteral("Update Items Set Qty = 0; Delete From Items");
    QCOMPARE(m_sql->ExecuteQuery(two), -1);
    QVERIFY(!m_sql->Execute_TransactionQueries({two}));
    QVERIFY(!m_sql->GetRecordset(QStringLiteral("Select 1; Delete From Items"))->IsOpen());
    // Neither half ran: no Qty was set to 0, and all three rows remain.
    QCOMPARE(m_sql->GetValue_Long(QStringLiteral("Select Count(*) From Items Where Qty = 0")), 0);
    QCOMPARE(m_sql->GetValue_Long(QStringLiteral("Select Count(*) From Items")), 3);
    // A trailing ";" or comment is not a second statement; a ";" inside a text is no end.
    QCOMPARE(m_sql->ExecuteQuery(QStringLiteral("Update Items Set Note = 'a;b' Where ItemID = 1; -- done")), 1);
}

void TestClsQeSQLServer::sqlFunctions()
{
    // Item 1 has Qty 3, so iif takes its false branch.
    QCOMPARE(m_sql->GetText(QStringLiteral("Select iif(Qty > 5, 'big', 'small') From Items Where ItemID = 1")), QStringLiteral("small"));
    QCOMPARE(m_sql->GetText(QStringLiteral("Select ucase(ItemName) From Items Where ItemID = 3")), QStringLiteral("CARD"));
    QCOMPARE(m_sql->GetText(QStringLiteral("Select Format(AddedOn, 'dd/MMM/yyyy') From Items Where ItemID = 2")), QStringLiteral("02/May/2024"));
    // '#' prints no leading zero, so 0.1 becomes ".10".
    QCOMPARE(m_sql->GetText(QStringLiteral("Select Format(Rate, '#.00') From Items Where ItemID = 2")), QStringLiteral(".10"));
    // The grouping follows the commas in the pattern: three digits at the right, then two at a
    // time.
    QCOMPARE(m_sql->GetText(QStringLiteral("Select Format(1234567.5, '##,##,###.00')")), QStringLiteral("12,34,567.50"));
}

// SQL's Sum adds figures as the books keep them, to the ten-thousandth: large sums never gain
// digits past the paisa, integers stay integers, and nothing to add gives NULL.
void TestClsQeSQLServer::sumsKeepEveryFigure_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("sum");
    // Nine times this value is 899999999999.91, and adding 0.03 gives the expected .94.
    const QString largest = QStringLiteral("99999999999.99");
    QStringList nine;
    for (int i = 0; i < 9; ++i) { nine << largest; }
    QTest::newRow("nine of the largest and 0.03") << (nine.join(QLatin1Char(',')) + QStringLiteral(",0.03")) << "real" << "899999999999.94";
    // A plain double sum of ten 0.1 values misses 1 by one unit in the last place; the books' Sum
    // must give exactly 1.
    QTest::newRow("tenths ten times") << "0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1" << "real" << "1";
    // 0.0001 + 1234567.8912 - 0.0002 = 1234567.8911, exact to the ten-thousandth.
    QTest::newRow("four decimals") << "0.0001,1234567.8912,-0.0002" << "real" << "1234567.8911";
    QTest::newRow("back to zero") << "-0.01,0.01" << "real" << "0";
    QTest::newRow("integers") << "1,2,3" << "integer" << "6";
    QTest::newRow("integer and figure") << "1,0.5" << "real" << "1.5";
    // Sum over nothing but NULLs is NULL, so only its type is checked.
    QTest::newRow("nulls only") << "NULL,NULL" << "null" << "";
}

void TestClsQeSQLServer::sumsKeepEveryFigure()
{
    QFETCH(QString, values);
    QFETCH(QString, type);
    QFETCH(QString, sum);
    QStringList rows;
    // Each value becomes a one-row Select, and Union All keeps duplicates so that every term is
    // added.
    for (const QString &v : values.split(QLatin1Char(','))) { rows << QStringLiteral("Select %1 As x").arg(v); }
    const QString from = QStringLiteral(" From (") + rows.join(QStringLiteral(" Union All ")) + QStringLiteral(")");
    QCOMPARE(m_sql->GetText(QStringLiteral("Select typeof(Sum(x))") + from), type);
    if (!sum.isEmpty()) {
        // The Currency's plain text must match the exact figure with no extra digits.
        QCOMPARE(m_sql->GetValue_Currency(QStringLiteral("Select Sum(x)") + from).toPlainText(), sum);
    }
}

// Sum, Total and Avg take each term for what it is. Terms that are all figures of at most four
// decimals add exactly, whatever their size (a double past 10^11 stands for its shortest
// decimal text, not for its scaled value); the result is the double nearest the exact figure.
// A term that is no such figure makes each aggregate SQL's own, bit for bit: compared here with
// the engine's built-in aggregates on a connection of its own.
void TestClsQeSQLServer::aggregatesAsTheBooksAdd_data()
{
    QTest::addColumn<QString>("terms");   // a query giving the column x
    QTest::addColumn<QString>("type");    // of Sum(x)
    QTest::addColumn<QString>("sum");     // the exact figure; empty: SQL's own sum, total and avg
    QTest::addColumn<QString>("avg");
    // of builds one single-row Select per value, joined with Union All.
    const auto of = [](const QStringList &values) {
        QStringList rows;
        for (const QString &v : values) { rows << QStringLiteral("Select %1 As x").arg(v); }
        return rows.join(QStringLiteral(" Union All "));
    };
    // times repeats one value n times through a recursive counter, so large counts need no long
    // query text.
    const auto times = [](int n, const QString &value) {
        return QStringLiteral("With Recursive N(i) As (Select 1 Union All Select i + 1 From N Where i < %1) "
                              "Select %2 As x From N").arg(n).arg(value);
    };
    QTest::newRow("tenths ten times") << times(10, QStringLiteral("0.1")) << "real" << "1" << "0.1";
    QTest::newRow("a tenth and two") << of({"0.1", "0.2"}) << "real" << "0.3" << "0.15";
    // Each of the first two lies a ten-thousandth off its figure when multiplied out.
    QTest::newRow("past 10^11") << of({"313494923227.9805", "311323488071.6713", "-313494923227", "-311323488071"})
                                << "real" << "1.6518" << "0.41295";
    // 99999999999.99 × 2 - 199999999999.97 = 0.01, and 0.01 / 3 is the average shown.
    QTest::newRow("the largest, up and down") << of({"99999999999.99", "99999999999.99", "-199999999999.97"})
                                              << "real" << "0.01" << "0.0033333333333333335";
    QTest::newRow("integers") << of({"1", "2", "4"}) << "integer" << "7" << "2.3333333333333335";
    QTest::newRow("integer and figure") << of({"1", "0.5"}) << "real" << "1.5" << "0.75";
    // A third is no figure of four decimals, so SQL's own results are expected from here on.
    QTest::newRow("thirds") << times(3, QStringLiteral("1.0 / 3")) << "real" << "" << "";
    // Each term has five decimals, one more than the books keep.
    QTest::newRow("twentieths of a ten-thousandth") << times(10000, QStringLiteral("0.00005")) << "real" << "" << "";
    QTest::newRow("a figure and a third") << of({"0.1", "0.2", "1.0 / 3"}) << "real" << "" << "";
    // The same terms as the row above in another order: the choice must not depend on where the
    // third appears.
    QTest::newRow("a third first") << of({"1.0 / 3", "0.1", "0.2"}) << "real" << "" << "";
    QTest::newRow("past the money range") << of({"1e16", "0.5", "0.25"}) << "real" << "" << "";
    // 0.3 - 0.1 evaluates to a double just below 0.2, which is not a four-decimal figure.
    QTest::newRow("a difference that is no figure") << of({"0.3 - 0.1", "0.2"}) << "real" << "" << "";
    QTest::newRow("nothing") << QStringLiteral("Select NULL As x") << "null" << "" << "";
}

void TestClsQeSQLServer::aggregatesAsTheBooksAdd()
{
    QFETCH(QString, terms);
    QFETCH(QString, type);
    QFETCH(QString, sum);
    QFETCH(QString, avg);
    const QString sql = QStringLiteral("Select Sum(x), Total(x), Avg(x), typeof(Sum(x)), typeof(Avg(x)) From (") + terms + QStringLiteral(")");

    struct Row { double sum, total, avg; QString sumType, avgType; };
    // The program's own connection, where Sum, Total and Avg are the books' versions.
    const std::shared_ptr<QeConnection> conn = m_sql->GetActiveConnection();
    QVERIFY(conn);
    const std::unique_ptr<QeRowReader> reader = conn->reader(sql);
    QVERIFY(reader->next());
    // number reads each aggregate as a double. The types come from the query's own typeof columns.
    const Row ours{reader->number(0), reader->number(1), reader->number(2), reader->value(3).toString(), reader->value(4).toString()};
    QCOMPARE(ours.sumType, type);

    // The engine's own aggregates, on a connection where nothing is put in their place.
    sqlite3 *raw = nullptr;
    // A bare in-memory database has no replaced aggregates. The query uses only literals, so it
    // runs there unchanged.
    QCOMPARE(sqlite3_open(":memory:", &raw), SQLITE_OK);
    const auto closeRaw = qScopeGuard([raw] { sqlite3_close(raw); });
    sqlite3_stmt *st = nullptr;
    QCOMPARE(sqlite3_prepare_v2(raw, sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK);
    // Guards are destroyed in reverse order, so the statement is finalized before the database is
    // closed.
    const auto finish = qScopeGuard([st] { sqlite3_finalize(st); });
    QCOMPARE(sqlite3_step(st), SQLITE_ROW);
    const Row builtIn{sqlite3_column_double(st, 0), sqlite3_column_double(st, 1), sqlite3_column_double(st, 2),
                      QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3))),
                      QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 4)))};
    QCOMPARE(ours.sumType, builtIn.sumType);
    QCOMPARE(ours.avgType, builtIn.avgType);

    // Comparing the bits also separates 0.0 from -0.0 and catches differences that == would hide.
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // For NULL results, sqlite3_column_double and number both give 0, so the row with nothing in
    // it compares equal as well.
    if (sum.isEmpty()) {
        QVERIFY2(same(ours.sum, builtIn.sum), qPrintable(QString::number(ours.sum, 'g', 17) + " / " + QString::number(builtIn.sum, 'g', 17)));
        QVERIFY2(same(ours.total, builtIn.total), qPrintable(QString::number(ours.total, 'g', 17)));
        QVERIFY2(same(ours.avg, builtIn.avg), qPrintable(QString::number(ours.avg, 'g', 17)));
        return;
    }
    // The double nearest the exact figure, for the sum and the total alike.
    QVERIFY2(same(ours.sum, sum.toDouble()), qPrintable(QString::number(ours.sum, 'g', 17)));
    QVERIFY2(same(ours.total, sum.toDouble()), qPrintable(QString::number(ours.total, 'g', 17)));
    QVERIFY2(same(ours.avg, avg.toDouble()), qPrintable(QString::number(ours.avg, 'g', 17)));
    // The Currency read of the same sum must print the exact figure too.
    QCOMPARE(m_sql->GetValue_Currency(QStringLiteral("Select Sum(x) From (") + terms + QStringLiteral(")")).toPlainText(), sum);
}

void TestClsQeSQLServer::fillListCombo()
{
    m_sql->ExecuteQuery(QStringLiteral("Create Table L (ID INTEGER, T TEXT)"));
    // The padded text checks trimming. The empty text and the second row with ID 8 check skipping
    // and the choice of selection.
    m_sql->ExecuteQuery(QStringLiteral("Insert Into L Values (3, '  Cash  ')"));
    m_sql->ExecuteQuery(QStringLiteral("Insert Into L Values (5, '')"));
    m_sql->ExecuteQuery(QStringLiteral("Insert Into L Values (8, 'Bank')"));
    m_sql->ExecuteQuery(QStringLiteral("Insert Into L Values (8, 'Bank again')"));
    const QString q = QStringLiteral("Select ID, T From L Order By rowid");
    QComboBox combo;
    m_sql->FillListCombo(&combo, q, 8);
    // The row with the empty text is skipped and "  Cash  " is trimmed, which leaves three items.
    QCOMPARE(combo.count(), 3);
    QCOMPARE(combo.itemText(0), QStringLiteral("Cash"));
    QCOMPARE(combo.itemData(0).toInt(), 3);
    QCOMPARE(combo.itemData(1).toInt(), 8);
    // Selecting ID 8 picks the first row with that ID, the Bank row at index 1.
    QCOMPARE(combo.currentIndex(), 1);          // the first of two rows with the id
    m_sql->FillListCombo(&combo, q, -1, true);
    // With no ID to select, true picks the first item and false leaves nothing selected.
    QCOMPARE(combo.currentIndex(), 0);
    m_sql->FillListCombo(&combo, q, -1, false);
    QCOMPARE(combo.currentIndex(), -1);
    // A query with no rows still clears the old items.
    m_sql->FillListCombo(&combo, QStringLiteral("Select ID, T From L Where ID = 99"), -1, true);
    QCOMPARE(combo.count(), 0);
    QCOMPARE(combo.currentIndex(), -1);
    // A query that cannot open raises to the caller, after the list was cleared.
    m_sql->FillListCombo(&combo, q, -1, true);
    QVERIFY_THROWS_EXCEPTION(QeSqlError, m_sql->FillListCombo(&combo, QStringLiteral("Select Nope From L")));
    QCOMPARE(combo.count(), 0);

    QListWidget list;
    // On a list widget these arguments leave the row for ID 3 checked and current.
    m_sql->FillListCombo(&list, q, 3, false, true);
    QCOMPARE(list.count(), 3);
    QCOMPARE(list.item(0)->checkState(), Qt::Checked);
    QCOMPARE(list.currentRow(), 0);
    m_sql->FillListCombo_SingleFld(&list, QStringLiteral("Select T From L Order By rowid"));
    QCOMPARE(list.count(), 3);
    // A leading empty field adds no separator, while an empty field between values keeps its
    // comma.
    QCOMPARE(m_sql->SQL_GetSngRec_Delimated(QStringLiteral("Select '', 'A', '', 'B'")), QStringLiteral("A,,B"));
    QCOMPARE(m_sql->SQL_GetSngRec_Delimated(QStringLiteral("Select T From L Where 0")), QString());
}

void TestClsQeSQLServer::gridLists()
{
    m_sql->ExecuteQuery(QStringLiteral("Create Table S (ID INTEGER, T TEXT)"));
    m_sql->ExecuteQuery(QStringLiteral("Insert Into S Values (1, 'A')"));
    m_sql->ExecuteQuery(QStringLiteral("Insert Into S Values (2, 'B')"));
    const QString q = QStringLiteral("Select ID, T From S Order By ID");
    // Each row becomes "#ID;text", with rows joined by "|". True adds a leading "|".
    QCOMPARE(m_sql->GetString(q, false), QStringLiteral("#1;A|#2;B"));
    QCOMPARE(m_sql->GetString(q, true), QStringLiteral("|#1;A|#2;B"));
    // The third and fourth arguments add a row for 0 and one for -1 before the data, each with a
    // single space as its text.
    QCOMPARE(m_sql->GetString(q, false, true, true), QStringLiteral("#0; |#-1; |#1;A|#2;B"));
    QCOMPARE(m_sql->GetString(q, true, true, false), QStringLiteral("|#0; |#1;A|#2;B"));
    // A query with no rows gives an empty string even when the leading "|" was asked for, and a
    // failing query gives an empty string too.
    QCOMPARE(m_sql->GetString(QStringLiteral("Select ID, T From S Where 0"), true), QString());
    QCOMPARE(m_sql->GetString(QStringLiteral("Select Bad From S")), QString());

    QeRecordsetPtr d = m_sql->GetRecordset(q, true, 3, 3, 3, true);
    // GetString_dRS applies the filter and field list only for this call. Afterwards the set is
    // open, unfiltered and back to 2 rows.
    QCOMPARE(m_sql->GetString_dRS(d, QStringLiteral("ID > 1"), QStringLiteral("ID,T"), false), QStringLiteral("#2;B"));
    QVERIFY(d->IsOpen());
    QCOMPARE(d->Filter(), QString());
    QCOMPARE(d->RecordCount(), 2);
    // With an empty query and a record set passed in, GetString reads the set instead.
    QCOMPARE(m_sql->GetString(QString(), false, false, false, false, d), QStringLiteral("#1;A|#2;B"));

    QCOMPARE(m_sql->GetString_SingleFld(QStringLiteral("Select T From S Order By ID")), QStringLiteral("A|B"));
    QCOMPARE(m_sql->GetString_SingleFld(QStringLiteral("Select T From S Where 0")), QString());
    // A single NULL field gives an empty string.
    QCOMPARE(m_sql->GetString_SingleFld(QStringLiteral("Select NULL")), QString());
}

void TestClsQeSQLServer::recordsInString()
{
    m_sql->ExecuteQuery(QStringLiteral("Create Table P (A INTEGER, B INTEGER)"));
    m_sql->ExecuteQuery(QStringLiteral("Insert Into P Values (3, 5)"));
    m_sql->ExecuteQuery(QStringLiteral("Insert Into P Values (7, 9)"));
    // The third argument separates rows and the fourth separates fields. The defaults are "\r\n"
    // and " - ".
    QCOMPARE(m_sql->SQL_GetRecordsInString(QStringLiteral("Select A, B From P Order By A"), QStringLiteral("\r\n"), QStringLiteral(",")),
             QStringLiteral("3,5\r\n7,9"));
    QCOMPARE(m_sql->SQL_GetRecordsInString(QStringLiteral("Select A, B From P Order By A")), QStringLiteral("3 - 5\r\n7 - 9"));
    // A NULL field adds no text. In front it leaves no separator, but after a value the separator
    // stays, giving "3,".
    QCOMPARE(m_sql->SQL_GetRecordsInString(QStringLiteral("Select NULL, 5"), QStringLiteral("\r\n"), QStringLiteral(",")), QStringLiteral("5"));
    QCOMPARE(m_sql->SQL_GetRecordsInString(QStringLiteral("Select 3, NULL"), QStringLiteral("\r\n"), QStringLiteral(",")), QStringLiteral("3,"));
    // A row whose fields are all NULL adds nothing, not even a row separator.
    QCOMPARE(m_sql->SQL_GetRecordsInString(QStringLiteral("Select NULL, NULL Union All Select 1, 2"), QStringLiteral("\r\n"), QStringLiteral(",")),
             QStringLiteral("1,2"));
    QCOMPARE(m_sql->SQL_GetRecordsInString(QStringLiteral("Select A From P Where 0")), QString());
    QCOMPARE(m_sql->SQL_GetRecordsInString(QStringLiteral("Select Bad From P")), QString());
}

void TestClsQeSQLServer::toolbox()
{
    ScriptedBoxes boxes;
    // Tables with their row counts, by name.
    QeRecordsetPtr rs = m_sql->GetRecordset(m_sql->SQL_GetQry_TableWithRowCounts());
    QVERIFY(rs->IsOpen());
    QStringList names;
    for (; !rs->IsEOF(); rs->MoveNext()) {
        names << rs->Text(0);
        if (rs->Text(0) == QLatin1String("Items")) { QCOMPARE(rs->Value(1).toInt(), 3); }
    }
    // Only the four tables from Schema are listed.
    QCOMPARE(names, (QStringList{"Heads", "Items", "Lines", "Users"}));

    // Resetting the counter never lets a new key collide with a row that is there.
    m_sql->ExecuteQuery(QStringLiteral("Delete From Items Where ItemID = 3"));
    // After the delete, the highest key left is 2. Resetting this table's counter, then every
    // counter (no argument), makes the next insert take 3 and not 4.
    QVERIFY(m_sql->SQL_ResetAutoIncreamentSeed(QStringLiteral("Items")));
    QVERIFY(m_sql->SQL_ResetAutoIncreamentSeed());
    m_sql->ExecuteQuery(QStringLiteral("Insert Into Items (ItemName) Values ('new')"));
    QCOMPARE(m_sql->GetValue_Long(QStringLiteral("Select Max(ItemID) From Items")), 3);

    QStringList tables;
    QVERIFY(m_sql->GetListOfTables(tables));
    QVERIFY(tables.contains(QStringLiteral("Items")));
    QCOMPARE(m_sql->GetPrimaryKeyFieldName(QStringLiteral("Items")), QStringLiteral("ItemID"));
    // Columns come back in the order they were declared.
    QCOMPARE(m_sql->GetColumnsInTable(QStringLiteral("Users")), (QStringList{"UserID", "UserName", "IsDisabled"}));
    // Server-only statements are refused by this database and reported as failures.
    QVERIFY(m_sql->SQL_CreateUniqueIndex(QStringLiteral("Items"), QStringLiteral("ItemName")));   // -1 is not 0
    QCOMPARE(m_sql->SQL_GetID_InsertElseUpdate(QStringLiteral("Users"), QStringLiteral("UserID"), QStringLiteral("UserName"), QStringLiteral("x")), -1);
    // Pivot is server syntax. This only checks that the text is assembled exactly, spaces
    // included.
    QCOMPARE(m_sql->BuildPivotQry(QStringLiteral("Q"), QStringLiteral("Sum"), QStringLiteral("A"), QStringLiteral("M"), QStringLiteral("[1]")),
             QStringLiteral("Select *  from ( Q ) as PivotQry1  Pivot ( Sum(A) for M in ([1]) ) As PivotQry2 "));
    // One bracketed column per month, from the start date's month through the end date's month
    // inclusive, written month/year.
    QVERIFY(m_sql->SQL_GetPivotQry_MonthlyAnalysis(vb::MakeDate(2024, 1, 15), vb::MakeDate(2024, 3, 3), QStringLiteral("Q"), QStringLiteral("Sum(A)"))
                .contains(QLatin1String("[1/2024],[2/2024],[3/2024]")));
    const QString year = m_sql->SQL_GetPivotQry_MonthlyAnalysis(vb::MakeDate(2023, 4, 1), vb::MakeDate(2024, 3, 31), QStringLiteral("Q"), QStringLiteral("S"));
    // A span covering twelve months gives twelve columns.
    QCOMPARE(year.count(QLatin1Char('[')), 12);

    // The file name is appended directly to AppFolder, so it must end with a separator.
    AppFolder = m_dir.path() + QLatin1Char('/');
    m_sql->Generate_InsQry_Codes(QStringLiteral("Items"), QStringLiteral("ItemID < 3"), QStringLiteral("ins.sql"));
    QFile f(AppFolder + QStringLiteral("ins.sql"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Lines end in "\r\n"; empty lines are skipped before counting.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 7);
    // The third line is the insert for ItemID 1, with the columns in table order and texts quoted.
    QVERIFY(lines[2].startsWith(QLatin1String("Insert into Items(ItemID,ItemName,Rate,Qty,AddedOn,Note) Values (1,'Cash',")));
}

// The insert script goes through the safe write: at a name where another member of the group of
// the program folder may have moved a link, even the user's own, it is refused in the safe
// write's own words, naming the link, and the file the link leads to stays as it was.
void TestClsQeSQLServer::scriptNotThroughAnotherUsersLink()
{
    // Builds a program folder whose ins.sql is a symbolic link to a file outside it. The folder is
    // then made group-writable and shared through shareByGroup.
    QTemporaryDir base;
    QDir dir(base.path());
    QVERIFY(dir.mkdir(QStringLiteral("program")) && dir.mkdir(QStringLiteral("private")));
    const QString secret = dir.filePath(QStringLiteral("private/secret.db"));
    QFile f(secret);
    // Eight known bytes, so any write through the link would show up.
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("PRECIOUS") == 8);
    f.close();
    const QString program = dir.filePath(QStringLiteral("program"));
    QVERIFY(QFile::link(secret, program + QStringLiteral("/ins.sql")));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                               | QFile::WriteGroup | QFile::ExeGroup));
    QVERIFY(shareByGroup(program));
    AppFolder = program + QLatin1Char('/');
    QString said;
    // The refusal arrives as a QeSqlError with its own number and text.
    try {
        m_sql->Generate_InsQry_Codes(QStringLiteral("Items"), QString(), QStringLiteral("ins.sql"));
    } catch (const QeSqlError &e) {
        said = QString::number(e.number()) + QLatin1Char(' ') + e.description();
    }
    // The message names the link's path in the program folder, not the file it points to.
    QCOMPARE(said, QStringLiteral("75 %1/ins.sql is a link in a folder where others may put or move links; such a link is "
                                  "not followed")
                       .arg(program));
    // The target's bytes are unchanged, and the link itself was neither removed nor replaced.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("PRECIOUS"));
    QCOMPARE(QFileInfo(program + QStringLiteral("/ins.sql")).symLinkTarget(), secret);
}

// Builds main around the test object. Because widgets are used, a widget application has to exist
// for the combo and list tests. The moc include is needed because the Q_OBJECT class is defined in
// this file.
QTEST_MAIN(TestClsQeSQLServer)
#include "tst_clsqesqlserver.moc"
