// The import from Tally: through Tally's ODBC server (a stand-in ODBC driver registered in a
// private odbcinst.ini, serving canned ledgers and stock items) and from a master file that
// Tally exported as XML. Names with apostrophes and other characters are stored intact; new
// product groups, categories and units are added once; existing names are skipped.
#include "core/QeApplication.h"
#include "core/QeCDlg.h"
#include "core/QeConfig.h"
#include "core/QeConnection.h"
#include "core/QeGlobals.h"
#include "core/clsQeSQLServer.h"
#include "tally/QeTallyMasterFile.h"
#include "tally/frmImportTally.h"

#include "LabelChecks.h"
#include "TallyTestData.h"
#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <new>

using namespace tallytest;

namespace {

// The stock-item statement the window must send word for word: odbcImport reads the driver's
// statements.log and compares each logged line with this text, so any change of spacing or column
// order here or in the window fails that comparison.
const QString kStockQuery = QStringLiteral(
    "Select $Name,$Parent,$Category,$BaseUnits,$AdditionalUnits,$Denominator,$Description,$Narration,$Conversion,"
    "$RateofVAT,$ReOrderRoundLimit,$OpeningBalance,$_ClosingBalance From StockItem");
// The ledger statement, compared just as exactly; the stray blanks in ", $BankBSRCode" and
// "$_Address5 ," are part of the expected text and must stay as the window writes them.
const QString kLedgerQuery = QStringLiteral(
    "Select $Name,$_PrimaryGroup,$PINCode,$Parent,$Narration,$BankDetails,$BankBranchName, $BankBSRCode,$LedgerPhone,"
    "$LedgerFax,$LedgerContact,$LedgerMobile,$OpeningBalance,$CreditLimit,$_ClosingBalance,$_Address1,$_Address2,"
    "$_Address3,$_Address4,$_Address5 ,$EMail,$StateName,$IncomeTaxNumber,$SalesTaxNumber,$InterStateSTNumber,"
    "$VATTINNumber,$PriceLevel From Ledger");

// Writes bytes to a path, replacing any earlier content; masters, served tables and the ODBC ini
// files all go through here.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failed open marks the running test failed and returns from this helper only, so the caller
    // goes on with a file that was never written.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A company served at a port: rows of "$Name\t$Parent\t$Category\t$BaseUnits" and of
// "$Name\t$_PrimaryGroup"; "\N" is a Null.
void serveCompany(const QString &root, int port, const QStringList &stockItems, const QStringList &ledgers)
{
    // One directory per port under the served root, so several companies can be served at once and
    // a connection picks one by its PORT value.
    const QString dir = root + QLatin1Char('/') + QString::number(port);
    QDir().mkpath(dir);
    // A header line naming the columns comes first; rows are joined with LF and end with one,
    // written as UTF-8. The stock table has five columns and the ledger table three, so every row
    // passed in must use that tab layout.
    writeFile(dir + QStringLiteral("/StockItem.tsv"),
              (QStringList{QStringLiteral("$Name\t$Parent\t$Category\t$BaseUnits\t$Denominator")} + stockItems).join('\n').toUtf8() + '\n');
    writeFile(dir + QStringLiteral("/Ledger.tsv"),
              (QStringList{QStringLiteral("$Name\t$_PrimaryGroup\t$Parent")} + ledgers).join('\n').toUtf8() + '\n');
}

// UTF-16LE with its byte-order mark: the form masterFile and most XML cases in this file use for a
// master file.
QByteArray utf16File(const QString &text)
{
    QStringEncoder encode(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encode(text);
}

// The first column of the first row as a whole number; used both for Count(*) and for looking up a
// single ID.
int count(const QString &sql) { return cSQL->GetValue_Long(sql); }

// A master file as Tally writes it: one TALLYMESSAGE per master, names escaped for XML.
QString escaped(const QString &text)
{
    // The ampersand is replaced first so that the "&quot;" put in for a quote is not escaped a
    // second time into "&amp;quot;".
    return QString(text).replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('"'), QLatin1String("&quot;"));
}
QString ledgerXml(const QString &name, const QString &parent)
{
    // One ledger master in CR LF lines with the UDF namespace attribute and an empty RESERVEDNAME;
    // an empty parent still writes an empty PARENT element.
    return QStringLiteral("  <TALLYMESSAGE xmlns:UDF=\"TallyUDF\">\r\n   <LEDGER NAME=\"%1\" RESERVEDNAME=\"\">\r\n"
                          "    <PARENT>%2</PARENT>\r\n   </LEDGER>\r\n  </TALLYMESSAGE>\r\n").arg(escaped(name), escaped(parent));
}
QString stockItemXml(const QString &name, const QString &parent, const QString &unit)
{
    // One stock-item master with a parent group and a base unit; an empty unit string still writes
    // an empty BASEUNITS element.
    return QStringLiteral("  <TALLYMESSAGE>\r\n   <STOCKITEM NAME=\"%1\">\r\n    <PARENT>%2</PARENT>\r\n"
                          "    <BASEUNITS>%3</BASEUNITS>\r\n   </STOCKITEM>\r\n  </TALLYMESSAGE>\r\n")
        .arg(escaped(name), escaped(parent), escaped(unit));
}
QString envelope(const QString &messages)
{
    // Wraps messages in ENVELOPE and BODY with no XML declaration, so the reader has only the
    // byte-order mark or its own detection to find the encoding.
    return QStringLiteral("<ENVELOPE>\r\n <BODY>\r\n") + messages + QStringLiteral(" </BODY>\r\n</ENVELOPE>\r\n");
}
// A whole master file from its messages, UTF-16LE with a mark.
QByteArray masterFile(const QString &messages) { return utf16File(envelope(messages)); }

// A text in an encoding, with or without its byte-order mark.
QByteArray encoded(const QString &text, QStringConverter::Encoding encoding, bool mark)
{
    // With Flag::Default the encoder writes no byte-order mark, which gives the rows that test
    // reading without a mark.
    QStringEncoder encode(encoding, mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encode(text);
}

// UTF-16LE with its mark, written unit by unit, so that a half of a surrogate pair can stand
// alone.
QByteArray rawUtf16(const QString &text)
{
    // Starts with the UTF-16LE mark, FF then FE.
    QByteArray out("\xFF\xFE", 2);
    // Each 16-bit unit goes out low byte first with no check that surrogate halves come in pairs,
    // so a lone half reaches the file as is; QStringEncoder would not let it through.
    for (QChar c : text) { out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8)); }
    return out;
}

// Every row's first column, in the order the query returns them.
QStringList column(const QString &sql)
{
    QStringList out;
    QeRecordsetPtr rs = cSQL->GetRecordset(sql);
    // Stops on EOF or when the recordset did not open, so a query that fails yields an empty list
    // rather than an error.
    for (; rs->IsOpen() && !rs->IsEOF(); rs->MoveNext()) { out << rs->Text(0); }
    return out;
}

// The first column of the first row as text; used with group_concat to read several names as one
// string.
QString text(const QString &sql) { return cSQL->GetValue(sql); }

// How many rows each table an import writes holds.
QList<int> importedTables()
{
    // The counts come back in a fixed order (Accounts, Products, ProdGroups, ProdCat, ProdUnits);
    // xmlErrorInBatch builds its expected list by position in that order.
    QList<int> out;
    for (const char *table : {"Accounts", "Products", "ProdGroups", "ProdCat", "ProdUnits"}) {
        out << count(QStringLiteral("Select Count(*) From %1").arg(QLatin1String(table)));
    }
    return out;
}

} // namespace

// QtTest runs these private slots in declaration order, each X_data row before X; init and cleanup
// run around every test function, and initTestCase once, before all of them.
class TestTallyImport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowOnLoad();
    void driverListWithoutTally();
    void odbcImport();
    void odbcImportTwice();
    void odbcLeftOut_data();
    void odbcLeftOut();
    void odbcPort_data();
    void odbcPort();
    void odbcRefusedConnection();
    void odbcRefusedQuery_data();
    void odbcRefusedQuery();
    void odbcTransactionFails();
    void odbcStraySurrogateHalves();
    void ensureIdExists_data();
    void ensureIdExists();

    void xmlImport();
    void xmlLeftOut_data();
    void xmlLeftOut();
    void xmlFileChoice();
    void xmlUnreadable_data();
    void xmlUnreadable();
    void xmlLeftOutWritesNothing_data();
    void xmlLeftOutWritesNothing();
    void xmlNestedIsLinear();
    void xmlDuplicatesAcrossBatches();
    void xmlReadOnlyDatabase();
    void xmlErrorInBatch();

private:
    frmImportTally *openWindow();
    // The database under test; init resets it before each test function, so the IDs and row counts
    // the checks compute start from the same books every time.
    std::unique_ptr<TestDatabase> m_db;
    QTemporaryDir m_odbc;      // odbcinst.ini
    QTemporaryDir m_tally;     // the served companies
    QTemporaryDir m_files;     // master files
    // The window under test; openWindow replaces it (destroying the previous one) and cleanup
    // destroys it, so a raw pointer from openWindow is valid only until the next of these.
    std::unique_ptr<frmImportTally> m_window;
};

// Registers the ODBC drivers, points the driver manager and the served data at temporary
// directories, opens the database and serves the default company at port 9000.
void TestTallyImport::initTestCase()
{
    // Every directory the tests write into must exist before anything is configured.
    QVERIFY(m_odbc.isValid() && m_tally.isValid() && m_files.isValid());
    const QString driver = QStringLiteral(QE_FAKE_TALLY_ODBC_DRIVER);
    // The driver library is set at build time through QE_FAKE_TALLY_ODBC_DRIVER; without it no
    // ODBC test could connect, so the whole run stops here.
    QVERIFY2(QFile::exists(driver), qPrintable(driver));
    // Four driver sections: one without "Tally" in its name, one with the exact name the window
    // picks first, one whose name holds "tally" only in lower case, and one more whose name holds
    // "Tally"; the last three point at the same library.
    const QByteArray ini = "[PostgreSQL Unicode]\nDescription=Not Tally\nDriver=/nonexistent/psqlodbcw.so\n\n"
                           "[Tally ODBC Driver64]\nDescription=Tally stand-in\nDriver=" + driver.toUtf8() + "\n\n"
                           "[tally lower case]\nDriver=" + driver.toUtf8() + "\n\n"
                           "[Old Tally ODBC]\nDriver=" + driver.toUtf8() + "\n";
    writeFile(m_odbc.filePath(QStringLiteral("odbcinst.ini")), ini);
    // An empty odbc.ini: no data sources are defined, so the window's connect string must name the
    // driver itself.
    writeFile(m_odbc.filePath(QStringLiteral("odbc.ini")), QByteArray());
    // ODBCSYSINI is the directory of the ini files and ODBCINSTINI the driver file's name within
    // it; both must be set before the first ODBC call, since the driver manager reads them once
    // per process.
    qputenv("ODBCSYSINI", QFile::encodeName(m_odbc.path()));
    qputenv("ODBCINSTINI", "odbcinst.ini");
    // QE_FAKE_TALLY_DIR points at the root serveCompany writes into and where the driver's
    // statements.log is read from.
    qputenv("QE_FAKE_TALLY_DIR", QFile::encodeName(m_tally.path()));

    // The database is opened after the environment is set and before any company is served.
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));

    // Nine stock items and seven ledgers: names with an apostrophe, padding blanks and non-ASCII
    // letters, a blank unit, "\N" (Null) names and groups, and group and unit names in another
    // letter case. odbcImport and odbcImportTwice check what becomes of each.
    serveCompany(m_tally.path(), 9000,
                 {"Steel Rod 8mm\tSteel\tLong Products\tKg\t1",
                  "O'Brien's Bolt\tHardware\tPrimary\tPcs\t1",
                  "freight charges\tServices\t\\N\tNos\t1",
                  "  Nuts  \tPrimary\t\\N\tBox\t1",
                  "Blank Unit Item\tPaints\tLiquid\t \t1",
                  "\\N\tHardware\t\\N\tNos\t1",
                  QString::fromUtf8("Tile हल्दी ₹\tHardware\t\tSq Ft\t1"),
                  "Hex Key\tprimary\t\tNos\t1",
                  "Grease\tHARDWARE\tlong products\tltr\t1"},
                 {"Sharma & Sons\tSundry Debtors\tBombay Debtors",
                  "D'Souza Traders\tsundry creditors\tGoa",
                  "Cash\tCash-in-Hand\t",
                  "Mystery\tUnknown Group\t",
                  "\tSundry Debtors\t",
                  "No Group\t\\N\t",
                  "\\N\tSundry Debtors\t"});
}

// Runs before each test function: developer mode off, the books reset, and the statements log
// removed so odbcImport reads only the statements of its own run.
void TestTallyImport::init()
{
    IsDevMode = false;
    m_db->reset();
    // The log is shared by all ports under the served root, so an earlier test's statements would
    // otherwise stay in it.
    QFile::remove(m_tally.filePath(QStringLiteral("statements.log")));
}

// The window is destroyed before the file dialog driver is cleared, so no window outlives the
// scripted dialog it may still use.
void TestTallyImport::cleanup()
{
    m_window.reset();
    // An empty function gives the real file dialog back for the next test.
    QeCDlg::SetFileDialogDriver({});
    IsDevMode = false;
}

// A new window for each call; the old one, if any, is destroyed as the unique_ptr is reassigned.
frmImportTally *TestTallyImport::openWindow()
{
    m_window = std::make_unique<frmImportTally>();
    return m_window.get();
}

// The window's state right after it is built: title, driver list, default port, labels and hidden
// buttons.
void TestTallyImport::windowOnLoad()
{
    frmImportTally *w = openWindow();
    QCOMPARE(w->windowTitle(), QStringLiteral("Import From Tally"));
    QStringList drivers;
    // Reads the combo box item by item because the order is part of what is checked.
    for (int i = 0; i < w->cboODBCDriver->count(); ++i) { drivers << w->cboODBCDriver->itemText(i); }
    // Names holding "Tally" in exactly that case, in the driver manager's order.
    QCOMPARE(drivers, (QStringList{"Tally ODBC Driver64", "Old Tally ODBC"}));
    // The first matching driver is chosen, so an import run without touching the combo uses the
    // first registered Tally driver.
    QCOMPARE(w->cboODBCDriver->currentIndex(), 0);
    QVERIFY(!w->frODBC->isHidden());
    // The port field defaults to 9000, the port initTestCase serves.
    QCOMPARE(w->txtPort->text(), QStringLiteral("9000"));
    QCOMPARE(w->Label2->text(), QStringLiteral("This Will Import Ledger And Stock Item Master from Tally.\r\n"
                                               "* Make Sure Tally Is Running  At ODBC Port As Specified Above *"));
    QCOMPARE(w->Label4->text(), QStringLiteral("If You Are Using Tally Then You Can Import Masters From Tally "));
    QCOMPARE(w->Label3->text(), QStringLiteral("Export All Master File From Tally In XML Format  And Select The Same Here"));
    // The help and Command1 buttons are present but hidden on load.
    QVERIFY(w->cmdHelp_Small->isHidden());
    QVERIFY(w->Command1->isHidden());
    // No file is chosen yet, which is why an early click of the XML import button in xmlFileChoice
    // does nothing.
    QVERIFY(w->lbFileName->text().isEmpty());
}

void TestTallyImport::driverListWithoutTally()
{
    // The driver manager reads where its odbcinst.ini lives once per process, so a system
    // without a Tally driver is looked at from a process of its own (see main below).
    QTemporaryDir other;
    // A driver file that lists only a driver whose name lacks "Tally".
    writeFile(other.filePath(QStringLiteral("odbcinst.ini")), "[PostgreSQL Unicode]\nDriver=/nonexistent/psqlodbcw.so\n");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only ODBCSYSINI changes; ODBCINSTINI is inherited from this process, so the child reads
    // odbcinst.ini from the other directory.
    env.insert(QStringLiteral("ODBCSYSINI"), other.path());
    // Tells main below to build the window, report and exit instead of running the tests.
    env.insert(QStringLiteral("QE_DRIVER_LIST_ONLY"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    // The same test executable starts again as the child, so the window code under check is the
    // very code this process tests.
    child.start(QCoreApplication::applicationFilePath(), {});
    // Sixty seconds for the child to build the window and exit; a hung child fails here rather
    // than blocking the run.
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // main returns the driver count times ten plus one if the ODBC frame is hidden: no driver and
    // a hidden frame give 0 * 10 + 1 = 1, while one driver and a visible frame would give 10.
    QCOMPARE(child.exitCode(), 1);   // no driver listed, the ODBC frame hidden
}

// The full ODBC import against the company at port 9000: the message, the window state, the
// statements sent, then each table row by row.
void TestTallyImport::odbcImport()
{
    ScriptedBoxes boxes;
    // Groups are counted before the window opens so the check below counts only the groups this
    // import adds.
    const int groupsBefore = count(QStringLiteral("Select Count(*) From ProdGroups"));
    frmImportTally *w = openWindow();
    // click() runs the import synchronously, so every table can be read right after it returns.
    w->cmdImport->click();
    // Left out: the stock item without a unit, the ledgers of a group the books lack and of
    // none, and the three masters without a name.
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("6 Of 14 New Ledgers And Stock Items Could Not Be Added")});
    // The style mask 0xF0 keeps only the icon bits of the message box style, so this checks an
    // exclamation icon whatever buttons are set.
    QCOMPARE(boxes.calls.first().style & 0xF0, int(vb::vbExclamation));
    QCOMPARE(w->windowTitle(), QStringLiteral("Tally Is Connected Now"));
    QVERIFY(w->TallyConnection() && w->TallyConnection()->IsConnected());
    // The connect string names the first listed driver, the local server and the port from the
    // field, each part ending in a semicolon.
    QCOMPARE(w->TallyConnection()->ConnectString(), QStringLiteral("DRIVER=Tally ODBC Driver64;SERVER=(local);PORT=9000;"));
    // The progress bar ends full once the import finishes.
    QCOMPARE(w->pBar->value(), w->pBar->maximum());
    // Every button is enabled again after the import, so none stays disabled past the run.
    for (QPushButton *b : w->findChildren<QPushButton *>()) { QVERIFY(b->isEnabled()); }

    // The two queries went to Tally exactly as written.
    QFile log(m_tally.filePath(QStringLiteral("statements.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // SkipEmptyParts drops the empty piece after the final newline, so the log must hold exactly
    // these two statements, stock items first.
    QCOMPARE(QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts), (QStringList{kStockQuery, kLedgerQuery}));

    // Groups, categories and units: each new one added once, existing ones (any letter case) used.
    const int steel = count(QStringLiteral("Select ProdGroupID From ProdGroups Where ProdGroup='Steel'"));
    const int hardware = count(QStringLiteral("Select ProdGroupID From ProdGroups Where ProdGroup='Hardware'"));
    QVERIFY(steel > 0 && hardware > 0);
    // Four new groups: Steel, Hardware, Paints and lower-case "primary"; "HARDWARE" matches
    // Hardware and the exact "Primary" means no group.
    QCOMPARE(count(QStringLiteral("Select Count(*) From ProdGroups")) - groupsBefore, 4);   // Steel, Hardware, Paints, primary
    QCOMPARE(count(QStringLiteral("Select Count(*) From ProdGroups Where ProdGroup='primary'")), 1);
    // Matching ignores case, so the upper-cased comparison also finds just one "primary" group.
    QCOMPARE(count(QStringLiteral("Select Count(*) From ProdGroups Where ucase(ProdGroup)='PRIMARY'")), 1);
    const int longProducts = count(QStringLiteral("Select ProdCatID From ProdCat Where ProdCat='Long Products'"));
    QVERIFY(longProducts > 0);
    // Two categories: Long Products and Liquid; "long products" matches the first and Null or
    // empty categories add none.
    QCOMPARE(count(QStringLiteral("Select Count(*) From ProdCat")), 2);                     // Long Products, Liquid
    QCOMPARE(count(QStringLiteral("Select Count(*) From ProdUnits Where ProdUnit='Kg'")), 1);
    const int sqFt = count(QStringLiteral("Select ProdUnitID From ProdUnits Where ProdUnit='Sq Ft'"));
    QVERIFY(sqFt > 0);

    // Products: the code counter starts at the largest ProductID + 1 and every new name
    // raises it before it is used, also one skipped for its blank unit.
    const QString products = QStringLiteral("Select ProductCode || '|' || ProductName || '|' || PrintName || '|' || ProdGroupID "
                                            "|| '|' || ProdCatID || '|' || (Select ProdUnit From ProdUnits Where ProdUnitID=Products.ProdUnitID) "
                                            "|| '|' || (AltUnitID=ProdUnitID) || '|' || UnitRelation || '|' || IsService || '|' || CreatedByID "
                                            "From Products Where ProductID > 3 Order By ProductID");
    // The rows of the new products, in ID order, each joined into one string by the query.
    QStringList rows;
    QeRecordsetPtr rs = cSQL->GetRecordset(products);
    for (; !rs->IsEOF(); rs->MoveNext()) { rows << rs->Text(0); }
    const QString g = QString::number(steel), h = QString::number(hardware), c = QString::number(longProducts);
    // The counter starts at the largest ProductID + 1 = 4 and is raised before use, so the first
    // code is P00005; the blank-unit item uses P00008 without a row, so the next item gets P00009.
    // "  Nuts  " is trimmed and, under "Primary", has group 0.
    QCOMPARE(rows, (QStringList{
                       "P00005|Steel Rod 8mm|Steel Rod 8mm|" + g + "|" + c + "|Kg|1|1.0|0|1",
                       "P00006|O'Brien's Bolt|O'Brien's Bolt|" + h + "|0|Pcs|1|1.0|0|1",
                       "P00007|Nuts|Nuts|0|0|Box|1|1.0|0|1",
                       QString::fromUtf8("P00009|Tile हल्दी ₹|Tile हल्दी ₹|") + h + "|0|Sq Ft|1|1.0|0|1",
                       "P00010|Hex Key|Hex Key|" + QString::number(count(QStringLiteral("Select ProdGroupID From ProdGroups Where ProdGroup='primary'"))) + "|0|Nos|1|1.0|0|1",
                       "P00011|Grease|Grease|" + h + "|" + c + "|Ltr|1|1.0|0|1",
                   }));
    // The blank-unit item added its group and category all the same.
    QCOMPARE(count(QStringLiteral("Select Count(*) From ProdGroups Where ProdGroup='Paints'")), 1);
    QCOMPARE(count(QStringLiteral("Select Count(*) From ProdCat Where ProdCat='Liquid'")), 1);

    // Accounts: by primary group, ignoring case; existing and group-less ledgers skipped.
    QStringList accounts;
    rs = cSQL->GetRecordset(QStringLiteral("Select AccountName || '|' || AccountGroupID || '|' || BaseGroupID || '|' || "
                                           "AccountStatusID || '|' || CompanyID || '|' || Password || '|' || IsSystem From Accounts "
                                           "Where AccountID > 5 Order By AccountID"));
    for (; !rs->IsEOF(); rs->MoveNext()) { accounts << rs->Text(0); }
    // The new ledgers take the program's default administrator password, so the expected rows read
    // it from QeConfig rather than repeating it.
    const QString pw = QeConfig::DefaultAdminPassword();
    // Only two ledgers are added: debtors go to group 27 and creditors, matched in lower case, to
    // group 26; the cash ledger and the ones left out add none.
    QCOMPARE(accounts, (QStringList{"Sharma & Sons|27|27|1|1|" + pw + "|0", "D'Souza Traders|26|26|1|1|" + pw + "|0"}));
}

// A second run adds nothing and names again the masters it cannot add.
void TestTallyImport::odbcImportTwice()
{
    // Both imports run against the company at port 9000 in one window.
    ScriptedBoxes boxes;
    frmImportTally *w = openWindow();
    w->cmdImport->click();
    const int groups = count(QStringLiteral("Select Count(*) From ProdGroups"));
    const int products = count(QStringLiteral("Select Count(*) From Products"));
    // The counts taken between the runs are what the second run must leave unchanged.
    w->cmdImport->click();
    // The eight masters added by the first run are now in the books and count neither way, so the
    // second message counts only the six that still cannot be added: 6 Of 6.
    QCOMPARE(boxes.prompts(), (QStringList{"6 Of 14 New Ledgers And Stock Items Could Not Be Added",
                                           "6 Of 6 New Ledgers And Stock Items Could Not Be Added"}));
    QCOMPARE(count(QStringLiteral("Select Count(*) From ProdGroups")), groups);
    QCOMPARE(count(QStringLiteral("Select Count(*) From Products")), products);
}

// Companies served to books that hold "Sharma Traders" and "Copper Wire": the message counts
// the new masters left out and of how many, as the master-file import counts them; the rows
// written are the masters added.
void TestTallyImport::odbcLeftOut_data()
{
    // Rows in the served tab layout; each new row serves the company at port 9700 afresh.
    QTest::addColumn<QStringList>("stockItems");   // $Name, $Parent, $Category, $BaseUnits, $Denominator
    QTest::addColumn<QStringList>("ledgers");      // $Name, $_PrimaryGroup, $Parent
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("accounts");     // name|group id
    QTest::addColumn<QStringList>("products");     // name|unit

    // Builds the message for n masters left out of "of" new masters.
    auto notAdded = [](int n, int of) { return QStringLiteral("%1 Of %2 New Ledgers And Stock Items Could Not Be Added").arg(n).arg(of); };
    // Names of exactly 100 letters, the longest each import keeps; one letter more is left out.
    const QString l100 = QStringLiteral("L").repeated(100), s100 = QStringLiteral("S").repeated(100);
    // One ledger's group is not in the books and the other is Sundry Debtors: 1 of 2 left out, the
    // other added to group 27.
    QTest::newRow("group the books lack")
        << QStringList{} << QStringList{"Nowhere Ledger\tNo Such Group\tSundry Debtors", "Verma Stores\tSundry Debtors\t"}
        << notAdded(1, 2) << QStringList{"Verma Stores|27"} << QStringList{};
    // A product code is a number here, so a name fills its column.
    QTest::newRow("names over 100")
        << QStringList{s100 + "x\tFasteners\t\tNos\t1", s100 + "\tFasteners\t\tNos\t1"}
        << QStringList{l100 + "x\tSundry Debtors\t", l100 + "\tSundry Debtors\t"}
        << notAdded(2, 4) << QStringList{l100 + "|27"} << QStringList{s100 + "|Nos"};
    // Six new masters, of which only "Bolt" has a name, a unit and no trouble with its group: 5 of
    // 6 left out.
    QTest::newRow("no name, no group, no unit")
        << QStringList{"\\N\tHardware\t\\N\tNos\t1", "Unitless\tPaints\tLiquid\t \t1", "Bolt\tFasteners\t\tNos\t1"}
        << QStringList{"\tSundry Debtors\t", "No Group\t\\N\t", "\\N\tSundry Debtors\t"}
        << notAdded(5, 6) << QStringList{} << QStringList{"Bolt|Nos"};
    // A stock item with an empty unit and a ledger of an unknown group: both of the two left out,
    // nothing written.
    QTest::newRow("only masters left out")
        << QStringList{"Unitless\tPaints\tLiquid\t\t1"} << QStringList{"Nowhere Ledger\tNo Such Group\t"}
        << notAdded(2, 2) << QStringList{} << QStringList{};
    // Both names match a master in the books in another letter case, so nothing is counted and the
    // window says "Nothing Found to import" rather than "0 Of 0".
    QTest::newRow("names in the books count neither way")
        << QStringList{"COPPER WIRE\tMetals\t\t\t1"} << QStringList{"sharma traders\tNo Such Group\t"}
        << "Nothing Found to import" << QStringList{} << QStringList{};
    // The ODBC route says "Done." with a full stop when nothing is left out; the XML route says
    // "Done" without one.
    QTest::newRow("nothing left out")
        << QStringList{"copper wire\t\t\t\t1", "Bolt\tFasteners\t\tNos\t1"}
        << QStringList{"Sharma Traders\t\t", "Verma Stores\tsundry debtors\t"}
        << "Done." << QStringList{"Verma Stores|27"} << QStringList{"Bolt|Nos"};
}

// Imports one served company into books holding one extra account and one extra product, and
// compares the message and the rows written.
void TestTallyImport::odbcLeftOut()
{
    QFETCH(QStringList, stockItems);
    QFETCH(QStringList, ledgers);
    QFETCH(QString, message);
    QFETCH(QStringList, accounts);
    QFETCH(QStringList, products);
    // addAccount and addProduct add the names that the rows above meet in another letter case.
    addAccount(QStringLiteral("Sharma Traders"), 27);
    addProduct(QStringLiteral("Copper Wire"), 1);
    // The first IDs the import may use, taken after those two additions, so the queries below see
    // only the rows this import writes.
    const int firstAccount = count(QStringLiteral("Select Max(AccountID) From Accounts")) + 1;
    const int firstProduct = count(QStringLiteral("Select Max(ProductID) From Products")) + 1;
    // Port 9700 is served anew for each data row, replacing the previous row's files.
    serveCompany(m_tally.path(), 9700, stockItems, ledgers);

    ScriptedBoxes boxes;
    frmImportTally *w = openWindow();
    w->show();
    // selectAll before keyClicks replaces the default 9000 rather than appending to it.
    w->txtPort->selectAll();
    QTest::keyClicks(w->txtPort, QStringLiteral("9700"));
    // A real mouse click on the shown window, unlike click(), goes through the widget's event
    // handling.
    QTest::mouseClick(w->cmdImport, Qt::LeftButton);
    // One message box exactly: the left-out count, "Done." or "Nothing Found to import".
    QCOMPARE(boxes.prompts(), QStringList{message});
    QCOMPARE(column(QStringLiteral("Select AccountName || '|' || AccountGroupID From Accounts Where AccountID >= %1 "
                                   "Order By AccountID").arg(firstAccount)),
             accounts);
    QCOMPARE(column(QStringLiteral("Select p.ProductName || '|' || u.ProdUnit From Products p "
                                   "Join ProdUnits u On u.ProdUnitID = p.ProdUnitID "
                                   "Where p.ProductID >= %1 Order By p.ProductID").arg(firstProduct)),
             products);
}

// What is typed in the port field against the port the connect string uses.
void TestTallyImport::odbcPort_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("used");
    // Empty, zero and text that is not a number all fall back to the default port 9000.
    QTest::newRow("empty") << "" << 9000;
    QTest::newRow("zero") << "0" << 9000;
    QTest::newRow("no number") << "abc" << 9000;
    // 9100.5 lies halfway between 9100 and 9101; rounding half to even gives 9100, the even one.
    QTest::newRow("half rounds to even") << "9100.5" << 9100;
    QTest::newRow("another port") << "9300" << 9300;
}

// Only the port in the connect string is checked, not the import's message.
void TestTallyImport::odbcPort()
{
    QFETCH(QString, port);
    QFETCH(int, used);
    // Empty companies at 9100 and 9300, so the connection succeeds for every row and
    // TallyConnection exists.
    serveCompany(m_tally.path(), 9100, {}, {});
    serveCompany(m_tally.path(), 9300, {}, {});
    ScriptedBoxes boxes;
    frmImportTally *w = openWindow();
    w->txtPort->setText(port);
    w->cmdImport->click();
    QVERIFY(w->TallyConnection());
    // The connect string ends ";PORT=<port>;" as built in odbcImport.
    QVERIFY(w->TallyConnection()->ConnectString().endsWith(QStringLiteral(";PORT=%1;").arg(used)));
}

// Three refusals in one window: nobody serving the port, no driver chosen, and a port too large.
void TestTallyImport::odbcRefusedConnection()
{
    ScriptedBoxes boxes;
    frmImportTally *w = openWindow();
    w->txtPort->setText(QStringLiteral("9555"));
    w->cmdImport->click();
    // A refused connection shows exactly one box, beginning "Error " and naming the port.
    QCOMPARE(boxes.calls.size(), 1);
    QVERIFY(boxes.prompts().first().startsWith(QLatin1String("Error ")));
    QVERIFY2(boxes.prompts().first().contains(QLatin1String("Tally is not running at port 9555")), qPrintable(boxes.prompts().first()));
    QCOMPARE(w->windowTitle(), QStringLiteral("Error While Connection"));
    // No connection object is kept after a failed connect.
    QVERIFY(!w->TallyConnection());
    // The books still hold their three products, so nothing was written.
    QCOMPARE(count(QStringLiteral("Select Count(*) From Products")), 3);

    // No driver chosen.
    boxes.clear();
    // Index -1 leaves the combo box with no driver chosen.
    w->cboODBCDriver->setCurrentIndex(-1);
    w->cmdImport->click();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("May Be Tally Is Not Running Or Its ODBC Interface is Not Configured")});

    // A port past 32 bits is refused, never taken as another port.
    boxes.clear();
    w->cboODBCDriver->setCurrentIndex(0);
    // The value is 2^32 + 9000; if it were cut to 32 bits it would become 9000, the port served,
    // and would connect, so "Invalid Port" shows the whole value is checked.
    w->txtPort->setText(QStringLiteral("4294976296"));
    w->cmdImport->click();
    // Only "Invalid Port" is shown: no connection is attempted.
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Invalid Port")});
    QVERIFY(!w->TallyConnection());
    QCOMPARE(count(QStringLiteral("Select Count(*) From Products")), 3);
}

// Which served table refuses its query, and whether developer mode is on.
void TestTallyImport::odbcRefusedQuery_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("devMode");
    QTest::newRow("stock items") << "StockItem" << false;
    QTest::newRow("ledgers") << "Ledger" << false;
    QTest::newRow("ledgers, developer mode") << "Ledger" << true;
}

// A query that the driver refuses leaves no product or account and shows one message, or in
// developer mode a longer one naming the procedure.
void TestTallyImport::odbcRefusedQuery()
{
    QFETCH(QString, table);
    QFETCH(bool, devMode);
    serveCompany(m_tally.path(), 9400, {"Refused Item\tRefused Group\t\tNos\t1"}, {"Refused Ledger\tSundry Debtors\t"});
    // A file named Refuse plus the table name in the port's directory; the test expects the query
    // on that table to fail.
    writeFile(m_tally.filePath(QStringLiteral("9400/Refuse") + table), "x");
    // Set after init cleared it; cleanup clears it again.
    IsDevMode = devMode;
    ScriptedBoxes boxes;
    frmImportTally *w = openWindow();
    w->txtPort->setText(QStringLiteral("9400"));
    w->cmdImport->click();
    // Nothing is saved but the look-up rows, and the user is told.
    QCOMPARE(count(QStringLiteral("Select Count(*) From Products Where ProductName='Refused Item'")), 0);
    QCOMPARE(count(QStringLiteral("Select Count(*) From Accounts Where AccountName='Refused Ledger'")), 0);
    // Nothing else holds for every row, so only a non-empty list is checked here.
    QVERIFY(!boxes.prompts().isEmpty());
    if (devMode) {
        // Developer mode ends its last message with the procedure and form names.
        QVERIFY(boxes.prompts().last().endsWith(QLatin1String(") in procedure Do_Import of Form frmImportTally")));
    } else {
        // Outside developer mode the message is just "Error !", once.
        QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Error !")});
    }
    // The buttons come back enabled after the error too.
    for (QPushButton *b : w->findChildren<QPushButton *>()) { QVERIFY(b->isEnabled()); }
}

void TestTallyImport::odbcTransactionFails()
{
    // Two stock items whose names differ only in letter case: the second insert breaks the
    // unique product name, and the whole list is rolled back.
    serveCompany(m_tally.path(), 9500, {"Widget\tGadgets\tFancy\tNos\t1", "WIDGET\tGadgets\tFancy\tNos\t1"},
                 {"New Party\tSundry Debtors\t"});
    // The two stock items differ only in case, so the second breaks the unique product name and
    // the test expects the whole transaction to go back.
    ScriptedBoxes boxes;
    frmImportTally *w = openWindow();
    w->txtPort->setText(QStringLiteral("9500"));
    w->cmdImport->click();
    // The failure is reported with the same "Error !" as a refused query.
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Error !")});
    // Neither spelling stays, and the ledger from the same run is gone too.
    QCOMPARE(count(QStringLiteral("Select Count(*) From Products Where ucase(ProductName)='WIDGET'")), 0);
    QCOMPARE(count(QStringLiteral("Select Count(*) From Accounts Where AccountName='New Party'")), 0);
    // The look-up rows added on the way stay.
    QCOMPARE(count(QStringLiteral("Select Count(*) From ProdGroups Where ProdGroup='Gadgets'")), 1);
    QCOMPARE(count(QStringLiteral("Select Count(*) From ProdCat Where ProdCat='Fancy'")), 1);
}

void TestTallyImport::odbcStraySurrogateHalves()
{
    // Tally hands over names holding halves of surrogate pairs that stand alone (the served
    // files carry them in the three-byte form the stand-in decodes to one UTF-16 unit). They
    // are dropped on the way into the books, never stored as "?", so the second item finds the
    // group, category and unit the first one added.
    const QByteArray high = "\xED\xA0\x80", low = "\xED\xB0\x80";
    // Written by hand instead of with serveCompany, since QString would not carry these byte
    // sequences unchanged into UTF-8.
    const QString dir = m_tally.filePath(QStringLiteral("9600"));
    QDir().mkpath(dir);
    // The first item's name, group, category and unit each carry a lone half; the second item
    // names the same group, category and unit without them.
    writeFile(dir + QStringLiteral("/StockItem.tsv"),
              "$Name\t$Parent\t$Category\t$BaseUnits\t$Denominator\n"
              "Bolt" + high + " M8\tFix" + low + "ings\tSteel" + high + " Bars\tBag" + high + "\t1\n"
              "Washer\tFixings\tSteel Bars\tBag\t1\n");
    writeFile(dir + QStringLiteral("/Ledger.tsv"),
              "$Name\t$_PrimaryGroup\t$Parent\n"
              "Ray" + low + " & Co\tSundry Debtors\t\n");
    ScriptedBoxes boxes;
    frmImportTally *w = openWindow();
    w->txtPort->setText(QStringLiteral("9600"));
    w->cmdImport->click();
    // No message about dropped characters: a plain "Done." is expected.
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Done.")});

    // Like 'Fix%' with group_concat collects every group so named, so a second spelling of the
    // group would show up as a second entry.
    QCOMPARE(text(QStringLiteral("Select group_concat(ProdGroup, '|') From ProdGroups Where ProdGroup Like 'Fix%'")),
             QStringLiteral("Fixings"));
    QCOMPARE(text(QStringLiteral("Select group_concat(ProdCat, '|') From ProdCat Where ProdCat Like 'Steel%'")),
             QStringLiteral("Steel Bars"));
    QCOMPARE(text(QStringLiteral("Select group_concat(ProdUnit, '|') From ProdUnits Where ProdUnit Like 'Bag%'")),
             QStringLiteral("Bag"));
    // Both products point at the same group, category and unit rows, and the first is stored as
    // "Bolt M8" with the half removed.
    QCOMPARE(text(QStringLiteral("Select group_concat(ProductName || '/' || ProdGroup || '/' || ProdCat || '/' || ProdUnit, '|') "
                                 "From Products Join ProdGroups Using (ProdGroupID) Join ProdCat Using (ProdCatID) "
                                 "Join ProdUnits Using (ProdUnitID) Where ProductID > 3")),
             QStringLiteral("Bolt M8/Fixings/Steel Bars/Bag|Washer/Fixings/Steel Bars/Bag"));
    // The ledger is stored under the name without its half.
    QCOMPARE(count(QStringLiteral("Select Count(*) From Accounts Where AccountName = 'Ray & Co'")), 1);

    // A second run finds everything in place.
    boxes.clear();
    // The second run finds all three masters already stored under the cleaned names.
    w->cmdImport->click();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Nothing Found to import")});
}

// Names passed to EnsureIDExists for the ProdGroups table, and what must be stored.
void TestTallyImport::ensureIdExists_data()
{
    QTest::addColumn<QString>("name");
    // An empty expected value means nothing is stored and the result is 0.
    QTest::addColumn<QString>("stored");     // empty: nothing stored, result 0
    // "Primary" exactly is taken as no group at all.
    QTest::newRow("Primary means none") << "Primary" << "";
    QTest::newRow("blank") << "   " << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("new") << "Fasteners" << "Fasteners";
    QTest::newRow("apostrophe") << "Men's Wear" << "Men's Wear";
    // Quotes, apostrophes and a percent sign must reach the table unchanged.
    QTest::newRow("quotes and percent") << "50% \"Off\" ''Sale''" << "50% \"Off\" ''Sale''";
    QTest::newRow("blanks trimmed") << "  Tools  " << "Tools";
    // Only "Primary" with that exact case means no group; lower case is a name like any other.
    QTest::newRow("lower-case primary is a name") << "primary" << "primary";
    QTest::newRow("non-ASCII") << QString::fromUtf8("मसाले") << QString::fromUtf8("मसाले");
}

// Calls EnsureIDExists directly: the ID it returns, the row it stores, and that a second call
// finds the same row.
void TestTallyImport::ensureIdExists()
{
    QFETCH(QString, name);
    QFETCH(QString, stored);
    frmImportTally *w = openWindow();
    const int before = count(QStringLiteral("Select Count(*) From ProdGroups"));
    // The table, ID column and name column are passed as strings.
    const int id = w->EnsureIDExists(QStringLiteral("ProdGroups"), QStringLiteral("ProdGroupID"), QStringLiteral("ProdGroup"), name);
    // Names that mean no group return 0 and leave the table as it was.
    if (stored.isEmpty()) {
        QCOMPARE(id, 0);
        QCOMPARE(count(QStringLiteral("Select Count(*) From ProdGroups")), before);
        return;
    }
    QVERIFY(id > 0);
    QCOMPARE(text(QStringLiteral("Select ProdGroup From ProdGroups Where ProdGroupID=%1").arg(id)), stored);
    // Found again, whatever the letter case; never added twice.
    QCOMPARE(w->EnsureIDExists(QStringLiteral("ProdGroups"), QStringLiteral("ProdGroupID"), QStringLiteral("ProdGroup"), name.toUpper()), id);
    QCOMPARE(w->EnsureIDExists(QStringLiteral("ProdGroups"), QStringLiteral("ProdGroupID"), QStringLiteral("ProdGroup"), name), id);
    // Three calls, one row added.
    QCOMPARE(count(QStringLiteral("Select Count(*) From ProdGroups")), before + 1);
}

// ---- the XML route ---------------------------------------------------------------------------

void TestTallyImport::xmlImport()
{
    // Ledgers and stock items covering entities, a control character reference, several PARENT
    // elements, a parent split across lines, missing names and units, letter-case matches and a
    // name too long for a code.
    const QString xml = QString::fromUtf8(
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
        "<ENVELOPE>\r\n"
        " <HEADER>\r\n  <TALLYREQUEST>Import Data</TALLYREQUEST>\r\n </HEADER>\r\n"
        " <BODY>\r\n  <IMPORTDATA>\r\n   <REQUESTDATA>\r\n\r\n"
        "    <TALLYMESSAGE xmlns:UDF=\"TallyUDF\">\r\n"
        "     <LEDGER NAME=\" O'Neil &amp; Sons \" RESERVEDNAME=\"\">\r\n"
        "      <ADDRESS.LIST TYPE=\"String\">\r\n       <ADDRESS>12 &#4; MG Road</ADDRESS>\r\n      </ADDRESS.LIST>\r\n"
        "      <PARENT>Bombay Debtors</PARENT>\r\n"
        "      <PARENT> Sundry Debtors </PARENT>\r\n"
        "      <UDF:GSTREGNO.LIST DESC=\"x\"><UDF:GSTREGNO>27AAAAA0000A1Z5</UDF:GSTREGNO></UDF:GSTREGNO.LIST>\r\n"
        "     </LEDGER>\r\n"
        "    </TALLYMESSAGE>\r\n"
        "    <TALLYMESSAGE><LEDGER NAME=\"Cash\"><PARENT>Cash-in-Hand</PARENT></LEDGER></TALLYMESSAGE>\r\n"
        "    <TALLYMESSAGE><LEDGER NAME=\"SALES\"><PARENT>Sales Accounts</PARENT></LEDGER></TALLYMESSAGE>\r\n"
        "    <TALLYMESSAGE><LEDGER NAME=\"purchase\"><PARENT>Purchase Accounts</PARENT></LEDGER></TALLYMESSAGE>\r\n"
        "    <TALLYMESSAGE><LEDGER NAME=\"Sales Commission\"><PARENT>Indirect Expenses</PARENT></LEDGER></TALLYMESSAGE>\r\n"
        "    <TALLYMESSAGE><LEDGER NAME=\"No Parent Ledger\"><OPENINGBALANCE>5</OPENINGBALANCE></LEDGER></TALLYMESSAGE>\r\n"
        "    <TALLYMESSAGE><LEDGER NAME=\"Unknown Group Ledger\"><PARENT>Nowhere</PARENT></LEDGER></TALLYMESSAGE>\r\n"
        "    <TALLYMESSAGE><LEDGER NAME=\"Split Parent\"><PARENT>Sundry Cred\r\n"
        "        itors</PARENT></LEDGER></TALLYMESSAGE>\r\n"
        "    <TALLYMESSAGE><LEDGER><PARENT>Sundry Debtors</PARENT></LEDGER></TALLYMESSAGE>\r\n"
        "    <TALLYMESSAGE>\r\n"
        "     <STOCKITEM NAME=\"Widget &quot;Pro&quot;\" RESERVEDNAME=\"\">\r\n"
        "      <PARENT>Gadgets</PARENT>\r\n      <CATEGORY>Premium</CATEGORY>\r\n      <BASEUNITS>Nos</BASEUNITS>\r\n"
        "     </STOCKITEM>\r\n"
        "    </TALLYMESSAGE>\r\n"
        "    <TALLYMESSAGE><STOCKITEM NAME=\"Gizmo\"><BASEUNITS>Kg</BASEUNITS></STOCKITEM></TALLYMESSAGE>\r\n"
        "    <TALLYMESSAGE><STOCKITEM NAME=\"Unitless\"><PARENT>Gadgets</PARENT></STOCKITEM></TALLYMESSAGE>\r\n"
        "    <TALLYMESSAGE><STOCKITEM NAME=\"Haldi हल्दी\"><PARENT>gadgets</PARENT><BASEUNITS>Pkt</BASEUNITS></STOCKITEM></TALLYMESSAGE>\r\n"
        "    <TALLYMESSAGE><STOCKITEM NAME=\"Chilli's\"><CATEGORY>premium</CATEGORY><BASEUNITS>PKT</BASEUNITS></STOCKITEM></TALLYMESSAGE>\r\n"
        "    <TALLYMESSAGE><STOCKITEM NAME=\"A stock item name that is longer than the fifty characters of a code\">"
        "<BASEUNITS>Nos</BASEUNITS></STOCKITEM></TALLYMESSAGE>\r\n"
        "    <TALLYMESSAGE><STOCKITEM NAME=\"Primary Item\"><PARENT>Primary</PARENT><BASEUNITS>Nos</BASEUNITS></STOCKITEM></TALLYMESSAGE>\r\n"
        "   </REQUESTDATA>\r\n  </IMPORTDATA>\r\n </BODY>\r\n</ENVELOPE>\r\n");
    const QString path = m_files.filePath(QStringLiteral("Master.xml"));
    // Written as UTF-16LE with a mark, which matches the file's own declaration.
    writeFile(path, utf16File(xml));
    const int groupsBefore = count(QStringLiteral("Select Count(*) From ProdGroups"));
    const int unitsBefore = count(QStringLiteral("Select Count(*) From ProdUnits"));

    ScriptedBoxes boxes;
    frmImportTally *w = openWindow();
    w->lbFileName->setText(path);
    // The path typed into the label is used as is; cmdImpFromExcel runs the XML import.
    w->cmdImpFromExcel->click();
    // Left out: two ledgers without a known parent group, the ledger without a name, the
    // stock item without a unit and the one whose name is too long for a code.
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("5 Of 13 New Ledgers And Stock Items Could Not Be Added")});
    for (QPushButton *b : w->findChildren<QPushButton *>()) { QVERIFY(b->isEnabled()); }

    QStringList accounts;
    QeRecordsetPtr rs = cSQL->GetRecordset(QStringLiteral("Select AccountName || '|' || AccountGroupID || '|' || BaseGroupID "
                                                          "From Accounts Where AccountID > 5 Order By AccountID"));
    for (; !rs->IsEOF(); rs->MoveNext()) { accounts << rs->Text(0); }
    // The immediate parent decides the group (the last PARENT counts); the apostrophe stays.
    QCOMPARE(accounts, (QStringList{"O'Neil & Sons|27|27", "Sales Commission|5|5", "Split Parent|26|26"}));

    const int gadgets = count(QStringLiteral("Select ProdGroupID From ProdGroups Where ProdGroup='Gadgets'"));
    const int premium = count(QStringLiteral("Select ProdCatID From ProdCat Where ProdCat='Premium'"));
    const int pkt = count(QStringLiteral("Select ProdUnitID From ProdUnits Where ProdUnit='Pkt'"));
    QVERIFY(gadgets > 0 && premium > 0 && pkt > 0);
    // One new group: "gadgets" matches "Gadgets", and "Primary" adds none.
    QCOMPARE(count(QStringLiteral("Select Count(*) From ProdGroups")), groupsBefore + 1);
    // One new unit: "PKT" matches "Pkt"; Nos and Kg are units the books hold, with IDs 1 and 3.
    QCOMPARE(count(QStringLiteral("Select Count(*) From ProdUnits")), unitsBefore + 1);
    QStringList products;
    rs = cSQL->GetRecordset(QStringLiteral("Select ProductCode || '|' || ProductName || '|' || ProdGroupID || '|' || ProdCatID "
                                           "|| '|' || ProdUnitID || '|' || AltUnitID From Products Where ProductID > 3 Order By ProductID"));
    for (; !rs->IsEOF(); rs->MoveNext()) { products << rs->Text(0); }
    const QString g = QString::number(gadgets), c = QString::number(premium), u = QString::number(pkt);
    // AltUnitID always equals ProdUnitID; Gizmo has no group or category (0), and Primary Item's
    // group 0 comes from "Primary".
    QCOMPARE(products, (QStringList{
                           "Widget \"Pro\"|Widget \"Pro\"|" + g + "|" + c + "|1|1",
                           "Gizmo|Gizmo|0|0|3|3",
                           QString::fromUtf8("Haldi हल्दी|Haldi हल्दी|") + g + "|0|" + u + "|" + u,
                           "Chilli's|Chilli's|0|" + c + "|" + u + "|" + u,
                           "Primary Item|Primary Item|0|0|1|1",
                       }));

    // The same file again adds nothing and names the same five left out.
    boxes.clear();
    w->cmdImpFromExcel->click();
    // The eight added masters now count neither way, so the same five left out remain: 5 Of 5.
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("5 Of 5 New Ledgers And Stock Items Could Not Be Added")});
    // The books started with 3 products and 5 accounts, so totals must be those plus what the
    // first run added.
    QCOMPARE(count(QStringLiteral("Select Count(*) From Products")), 3 + products.size());
    QCOMPARE(count(QStringLiteral("Select Count(*) From Accounts")), 5 + accounts.size());
    QCOMPARE(count(QStringLiteral("Select Count(*) From ProdGroups")), groupsBefore + 1);
}

// Small master files imported into books that hold "Sharma Traders" and "Copper Wire": the
// message names how many of the file's new masters were left out and of how many (a master
// the file names more than once counts once; masters already in the books, in any letter
// case, count neither way), and the rows written are exactly the masters added. Each encoding
// is read with or without its byte-order mark.
void TestTallyImport::xmlLeftOut_data()
{
    // The whole master file as bytes, so each row may choose its encoding and mark.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("accounts");   // name|group id, in the order added
    QTest::addColumn<QStringList>("products");   // name|unit

    // The XML route's message when nothing is left out, without a full stop.
    const QString done = QStringLiteral("Done");
    auto notAdded = [](int n, int of) { return QStringLiteral("%1 Of %2 New Ledgers And Stock Items Could Not Be Added").arg(n).arg(of); };
    const QString verma = ledgerXml(QStringLiteral("Verma Stores"), QStringLiteral("Sundry Debtors"));
    const QString bolt = stockItemXml(QStringLiteral("Bolt"), QStringLiteral("Fasteners"), QStringLiteral("Nos"));

    // The ledger of a group the books lack is left out; the other goes to group 27.
    QTest::newRow("parent group the books lack")
        << masterFile(ledgerXml(QStringLiteral("Nowhere Ledger"), QStringLiteral("No Such Group")) + verma)
        << notAdded(1, 2) << QStringList{"Verma Stores|27"} << QStringList{};
    // A ledger with no PARENT and one whose parent is a blank are both left out: 2 of 3.
    QTest::newRow("ledger without a parent group")
        << masterFile(QStringLiteral("<TALLYMESSAGE><LEDGER NAME=\"Orphan\"><OPENINGBALANCE>5</OPENINGBALANCE></LEDGER></TALLYMESSAGE>\r\n")
                      + ledgerXml(QStringLiteral("Blank Parent"), QStringLiteral(" ")) + verma)
        << notAdded(2, 3) << QStringList{"Verma Stores|27"} << QStringList{};
    const QString name100 = QStringLiteral("L").repeated(100), name50 = QStringLiteral("S").repeated(50);
    // Ledger names of 101 and 100 letters and stock-item names of 51 and 50: each longer one is
    // left out, each shorter one added, 2 of 4.
    QTest::newRow("names too long")
        << masterFile(ledgerXml(name100 + QLatin1Char('x'), QStringLiteral("Sundry Debtors"))
                      + ledgerXml(name100, QStringLiteral("Sundry Debtors"))
                      + stockItemXml(name50 + QLatin1Char('x'), QStringLiteral("Fasteners"), QStringLiteral("Nos"))
                      + stockItemXml(name50, QStringLiteral("Fasteners"), QStringLiteral("Nos")))
        << notAdded(2, 4) << QStringList{name100 + "|27"} << QStringList{name50 + "|Nos"};
    // A missing BASEUNITS, a blank one and the unit "Primary" all leave the item out: 3 of 4.
    QTest::newRow("stock items without a unit")
        << masterFile(QStringLiteral("<TALLYMESSAGE><STOCKITEM NAME=\"Unitless\"><PARENT>Fasteners</PARENT></STOCKITEM></TALLYMESSAGE>\r\n")
                      + stockItemXml(QStringLiteral("Blank Unit"), QStringLiteral("Fasteners"), QStringLiteral(" "))
                      + stockItemXml(QStringLiteral("Primary Unit"), QStringLiteral("Fasteners"), QStringLiteral("Primary")) + bolt)
        << notAdded(3, 4) << QStringList{} << QStringList{"Bolt|Nos"};
    // No NAME attribute, an empty NAME and a blank name each count as one master left out.
    QTest::newRow("masters without a name, each one")
        << masterFile(QStringLiteral("<TALLYMESSAGE><LEDGER><PARENT>Sundry Debtors</PARENT></LEDGER></TALLYMESSAGE>\r\n"
                                     "<TALLYMESSAGE><LEDGER NAME=\"\"><PARENT>Sundry Debtors</PARENT></LEDGER></TALLYMESSAGE>\r\n")
                      + stockItemXml(QStringLiteral("  "), QStringLiteral("Fasteners"), QStringLiteral("Nos")) + verma)
        << notAdded(3, 4) << QStringList{"Verma Stores|27"} << QStringList{};
    // Five masters are counted: "Kumar & Co" as a ledger once for its three spellings and left
    // out, the debtors ledger once, "Late Parent" once and added, "Bolt" once, and the stock item
    // named like the ledger: 1 of 5 left out.
    QTest::newRow("in-file duplicates count once")
        << masterFile(ledgerXml(QStringLiteral("Kumar & Co"), QStringLiteral("No Such Group"))
                      + ledgerXml(QStringLiteral("KUMAR & CO"), QStringLiteral("No Such Group"))
                      + ledgerXml(QStringLiteral("kumar & co"), QString())
                      + verma + ledgerXml(QStringLiteral("verma STORES"), QStringLiteral("Sundry Creditors"))
                      // Left out where it first stands, added where it comes again.
                      + ledgerXml(QStringLiteral("Late Parent"), QString())
                      + ledgerXml(QStringLiteral("Late Parent"), QStringLiteral("Sundry Creditors"))
                      + bolt + stockItemXml(QStringLiteral("BOLT"), QStringLiteral("Other"), QString())
                      // A ledger and a stock item of one name are two masters.
                      + stockItemXml(QStringLiteral("Kumar & Co"), QStringLiteral("Fasteners"), QStringLiteral("Nos")))
        << notAdded(1, 5) << QStringList{"Verma Stores|27", "Late Parent|26"}
        << QStringList{"Bolt|Nos", "Kumar & Co|Nos"};
    // Six ledgers and stock items whose names the books already hold in some case count neither
    // way; only "Ghost" is counted and left out: 1 of 1.
    QTest::newRow("already in the books, other letter cases")
        << masterFile(ledgerXml(QStringLiteral("SHARMA TRADERS"), QStringLiteral("No Such Group"))
                      + ledgerXml(QStringLiteral("sharma traders"), QString())
                      + ledgerXml(QStringLiteral("CASH"), QStringLiteral("No Such Group"))
                      + ledgerXml(QStringLiteral("Sales"), QStringLiteral("Sales Accounts"))
                      + stockItemXml(QStringLiteral("copper WIRE"), QStringLiteral("Metals"), QString())
                      + ledgerXml(QStringLiteral("Ghost"), QStringLiteral("No Such Group")))
        << notAdded(1, 1) << QStringList{} << QStringList{};
    // Nothing new at all gives "Done", not a left-out count.
    QTest::newRow("nothing new")
        << masterFile(ledgerXml(QStringLiteral("Sharma TRADERS"), QString())
                      + stockItemXml(QStringLiteral("COPPER WIRE"), QString(), QString()))
        << done << QStringList{} << QStringList{};

    // One small file in each encoding: a declaration, names beyond ASCII.
    const QString party = QString::fromUtf8("Café हल्दी ₹ Traders");
    // One ledger and one stock item with names beyond ASCII, written as each encoding row
    // requires.
    const QString body = envelope(ledgerXml(party, QStringLiteral("Sundry Debtors"))
                                  + stockItemXml(QString::fromUtf8("Jeera जीरा"), QStringLiteral("Spices"), QStringLiteral("Kg")));
    // Puts a declaration naming the encoding in front of the body.
    auto declared = [&body](const char *encoding) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\r\n").arg(QLatin1String(encoding)) + body;
    };
    const QStringList accounts{party + "|27"};
    const QStringList products{QString::fromUtf8("Jeera जीरा|Kg")};
    // Nine rows: three encodings, each with a mark and declaration, without a mark, and without
    // either.
    const struct {
        const char *name;
        QStringConverter::Encoding encoding;
        bool mark;
        QString text;
    } encodings[] = {
        {"UTF-16LE with a mark", QStringConverter::Utf16LE, true, declared("UTF-16")},
        {"UTF-16LE without a mark", QStringConverter::Utf16LE, false, declared("UTF-16")},
        {"UTF-16LE without a mark or declaration", QStringConverter::Utf16LE, false, QStringLiteral("\r\n") + body},
        {"UTF-16BE with a mark", QStringConverter::Utf16BE, true, declared("UTF-16")},
        {"UTF-16BE without a mark", QStringConverter::Utf16BE, false, declared("UTF-16")},
        {"UTF-16BE without a mark or declaration", QStringConverter::Utf16BE, false, body},
        {"UTF-8 with a mark", QStringConverter::Utf8, true, declared("UTF-8")},
        {"UTF-8 without a mark", QStringConverter::Utf8, false, declared("UTF-8")},
        {"UTF-8 without a mark or declaration", QStringConverter::Utf8, false, body},
    };
    // Each row expects the same single ledger and stock item to be added.
    for (const auto &e : encodings) {
        QTest::newRow(e.name) << encoded(e.text, e.encoding, e.mark) << done << accounts << products;
    }
    // Latin-1 bytes that the declaration names, holding letters outside ASCII.
    QTest::newRow("ISO-8859-1 declared")
        << encoded(QStringLiteral("<?xml version='1.0' encoding='ISO-8859-1'?>\n")
                       + envelope(ledgerXml(QString::fromUtf8("Crème Brûlée Café"), QStringLiteral("Sundry Debtors"))),
                   QStringConverter::Latin1, false)
        << done << QStringList{QString::fromUtf8("Crème Brûlée Café|27")} << QStringList{};
    // The text goes through toLatin1 and then the placeholder "EURO" becomes the single byte 0x80;
    // the expected name shows the character the reader must make of that byte under windows-1252.
    QTest::newRow("windows-1252 declared")
        << QString(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n")
                   + envelope(ledgerXml(QString::fromUtf8("Café EURO Traders"), QStringLiteral("Sundry Debtors"))))
               .toLatin1()
               .replace("EURO", "\x80")
        << done << QStringList{QString::fromUtf8("Café € Traders|27")} << QStringList{};
}

// Imports one small file into books holding one extra account and one extra product, and compares
// the message and the rows written.
void TestTallyImport::xmlLeftOut()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(QStringList, accounts);
    QFETCH(QStringList, products);
    // The same two names odbcLeftOut adds, met here in other letter cases.
    addAccount(QStringLiteral("Sharma Traders"), 27);
    addProduct(QStringLiteral("Copper Wire"), 1);
    // IDs taken after those additions, so only the import's own rows are read below.
    const int firstAccount = count(QStringLiteral("Select Max(AccountID) From Accounts")) + 1;
    const int firstProduct = count(QStringLiteral("Select Max(ProductID) From Products")) + 1;
    const QString path = m_files.filePath(QStringLiteral("Small.xml"));
    writeFile(path, bytes);

    ScriptedBoxes boxes;
    frmImportTally *w = openWindow();
    w->show();
    w->lbFileName->setText(path);
    QTest::mouseClick(w->cmdImpFromExcel, Qt::LeftButton);
    // Exactly one box with exactly the expected message.
    QCOMPARE(boxes.prompts(), QStringList{message});
    QCOMPARE(column(QStringLiteral("Select AccountName || '|' || AccountGroupID From Accounts Where AccountID >= %1 "
                                   "Order By AccountID").arg(firstAccount)),
             accounts);
    QCOMPARE(column(QStringLiteral("Select p.ProductName || '|' || u.ProdUnit From Products p "
                                   "Join ProdUnits u On u.ProdUnitID = p.ProdUnitID "
                                   "Where p.ProductID >= %1 Order By p.ProductID").arg(firstProduct)),
             products);
    // The join above drops products without a known unit, so a plain count also checks nothing
    // else was written.
    QCOMPARE(count(QStringLiteral("Select Count(*) From Products Where ProductID >= %1").arg(firstProduct)),
             int(products.size()));
}

// Choosing a file through a scripted dialog, cancelling it, a file removed after choosing it, and
// a path too long for its label.
void TestTallyImport::xmlFileChoice()
{
    ScriptedBoxes boxes;
    const QString path = m_files.filePath(QStringLiteral("Chosen.xml"));
    writeFile(path, utf16File(QStringLiteral("<ENVELOPE><LEDGER NAME=\"Chosen\"><PARENT>Sundry Debtors</PARENT></LEDGER></ENVELOPE>")));
    frmImportTally *w = openWindow();
    // Nothing chosen: the button does nothing.
    w->cmdImpFromExcel->click();
    QVERIFY(boxes.calls.isEmpty());
    QString title;
    // The dialog driver sees the QFileDialog in place of the user; returning true accepts the
    // chosen file.
    QeCDlg::SetFileDialogDriver([&](QFileDialog &dlg) {
        title = dlg.windowTitle();
        dlg.setDirectory(m_files.path());
        dlg.selectFile(path);
        return true;
    });
    w->cmdGetFile->click();
    QCOMPARE(title, QStringLiteral("Select XML File"));
    QCOMPARE(w->lbFileName->text(), path);
    // Returning false cancels the dialog.
    QeCDlg::SetFileDialogDriver([](QFileDialog &) { return false; });
    w->cmdGetFile->click();
    // A cancelled dialog empties the label instead of keeping the earlier path.
    QVERIFY(w->lbFileName->text().isEmpty());
    // A file deleted after it was chosen: nothing happens.
    w->lbFileName->setText(m_files.filePath(QStringLiteral("Gone.xml")));
    // A path to no file: nothing is shown and nothing is written.
    w->cmdImpFromExcel->click();
    QVERIFY(boxes.calls.isEmpty());
    w->lbFileName->setText(path);
    w->cmdImpFromExcel->click();
    // The chosen file imports its one ledger into group 27.
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Done")});
    QCOMPARE(count(QStringLiteral("Select AccountGroupID From Accounts Where AccountName='Chosen'")), 27);

    // A path longer than its label: the label shows the path's start and "…", the window keeps
    // its width, and the file read is the whole path.
    w->show();
    // The window must be shown and exposed before its width can be measured.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const int width = w->width();
    // A folder name long enough that the full path cannot fit in the label at the window's width.
    const QString folder = m_files.filePath(QStringLiteral("Tally masters of Shree Ganesh Traders, exported on the last day of March "
                                                           "2025 for the auditors"));
    QVERIFY(QDir().mkpath(folder));
    const QString longPath = folder + QStringLiteral("/Chosen again.xml");
    writeFile(longPath, utf16File(QStringLiteral("<ENVELOPE><LEDGER NAME=\"Chosen Again\"><PARENT>Sundry Debtors</PARENT></LEDGER>"
                                                 "</ENVELOPE>")));
    QeCDlg::SetFileDialogDriver([&](QFileDialog &dlg) {
        dlg.setDirectory(folder);
        dlg.selectFile(longPath);
        return true;
    });
    w->cmdGetFile->click();
    QCOMPARE(w->lbFileName->text(), longPath);
    // Layout requests are handled now, so a label that would widen the window has done so before
    // the width is compared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(w->width(), width);
    // checkDrawsItsStart from LabelChecks checks what the label draws; its own checks stop only
    // itself, so the failure is looked at next.
    checkDrawsItsStart(w->lbFileName, longPath);
    // Stops here when the label check failed, before another import runs.
    if (QTest::currentTestFailed()) { return; }
    boxes.clear();
    w->cmdImpFromExcel->click();
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Done")});
    QCOMPARE(count(QStringLiteral("Select AccountGroupID From Accounts Where AccountName='Chosen Again'")), 27);
}

// Bytes that cannot be read, whether developer mode is on, and every message expected in order.
void TestTallyImport::xmlUnreadable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("devMode");
    QTest::addColumn<QStringList>("messages");
    // In the first row the name becomes "Readable Café": counting from 1, "<ENVELOPE>" ends at
    // byte 10, the quote after NAME= at 24, "Readable " at 33, so the é, one byte 0xE9 in Latin-1,
    // is byte 37.
    const QString good = QStringLiteral("<ENVELOPE><LEDGER NAME=\"Readable\"><PARENT>Sundry Debtors</PARENT></LEDGER></ENVELOPE>");
    // The one-box message for a file whose bytes are not text, naming the reason.
    auto notText = [](const QString &why) { return QStringList{"The file could not be read: " + why + ", so nothing was imported."}; };
    // Bytes that are not text in their encoding are read as nothing else, and the message says
    // why: 8-bit text undeclared that is not UTF-8 (Windows-1252), a character cut short at the
    // end, an encoding declared that the bytes are not in or that is not read.
    QTest::newRow("8-bit text that is not UTF-8")
        << QString(good).replace(QLatin1String("Readable"), QString::fromUtf8("Readable Café")).toLatin1() << false
        << notText("byte 37 (0xE9) is no character of UTF-8");
    // Two bytes begin a three-byte UTF-8 character and the file ends there.
    QTest::newRow("UTF-8 ending inside a character")
        << QByteArray(envelope(ledgerXml(QStringLiteral("Cash E"), QStringLiteral("Cash-in-Hand"))).toUtf8() + "\xE2\x82") << false
        << notText("it ends inside a character of UTF-8 (its last bytes 0xE2 0x82)");
    // A declaration of UTF-16 on a file written in UTF-8.
    QTest::newRow("UTF-8 declared as UTF-16")
        << QString("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n" + good).toUtf8() << false
        << notText("it declares the encoding \"UTF-16\" but is not written in it");
    // A well-formed declaration naming an encoding the program does not read.
    QTest::newRow("an encoding not read") << QString("<?xml version=\"1.0\" encoding=\"x-tally-1\"?>\r\n" + good).toUtf8() << false
                                          << notText("it declares the encoding \"x-tally-1\", which the program does not read");
    // The declaration and CR LF fill 47 bytes, "<ENVELOPE><LEDGER NAME=\"" brings it to 71, and
    // "Ram" to 74, so the inserted 0x81 is byte 75.
    QTest::newRow("windows-1252 with a byte it assigns nothing to")
        << QString("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n" + good).toLatin1().replace("Readable", "Ram\x81" "esh") << false
        << notText("byte 75 (0x81) is no character of windows-1252");
    // The declaration alone decides: the file is refused for naming CESU-8, whatever the bytes
    // after it hold.
    QTest::newRow("an encoding Tally never writes")
        << QString("<?xml version=\"1.0\" encoding=\"CESU-8\"?>\r\n" + good).toLatin1().replace("Readable", "Ram\xED\xA0\x80") << false
        << notText("it declares the encoding \"CESU-8\", which the program does not read");
    // What the file holds is repeated by its first letters, however long.
    const QString letters(100000, QLatin1Char('a'));
    // The message quotes at most the first 200 letters and then an ellipsis, U+2026.
    const QString cut = letters.left(200) + QChar(0x2026);
    // The encoding name alone is 100,000 letters, but the message stays as short as above.
    QTest::newRow("an encoding of 100,000 letters")
        << QString("<?xml version=\"1.0\" encoding=\"" + letters + "\"?>\r\n" + good).toUtf8() << false
        << notText("it declares the encoding \"" + cut + "\", which the program does not read");
    // The encoding value opens with a double quote and closes with a single one, so the
    // declaration cannot be read; the message quotes it whole.
    QTest::newRow("an encoding in quotes that do not match")
        << QString("<?xml version=\"1.0\" encoding=\"8859_1'?>\r\n" + good).toLatin1().replace("Readable", "Caf\xe9") << false
        << notText("it begins with an XML declaration that could not be read (\"<?xml version=\"1.0\" encoding=\"8859_1'?>\"), so "
                   "the encoding it names is not known");
    // Developer mode first shows the faulty line, cut to 200 characters and an ellipsis, then
    // "Invalid XML Data".
    QTest::newRow("broken XML on a line of 100,000 letters, developer mode")
        << utf16File("<ENVELOPE><LEDGER NAME=\"" + letters + "\"><PARENT>x</LEDGER>") << true
        << QStringList{QString("<ENVELOPE><LEDGER NAME=\"" + letters).left(200) + QChar(0x2026), "Invalid XML Data"};
    // PARENT is closed by </LEDGER>, so the XML is not well formed; outside developer mode only
    // "Invalid XML Data".
    QTest::newRow("broken XML") << utf16File(QStringLiteral("<ENVELOPE><LEDGER NAME=\"Broken\"><PARENT>x</LEDGER>")) << false
                                << QStringList{"Invalid XML Data"};
    // Developer mode shows the faulty line's text first.
    QTest::newRow("broken XML, developer mode")
        << utf16File(QStringLiteral("<ENVELOPE><LEDGER NAME=\"Broken\"><PARENT>x</LEDGER>")) << true
        << QStringList{"<ENVELOPE><LEDGER NAME=\"Broken\"><PARENT>x</LEDGER>", "Invalid XML Data"};
    // Tally writes CR LF line ends: the message names the file's line the fault is on.
    QTest::newRow("broken XML with CR LF ends, developer mode")
        << utf16File(QStringLiteral("<ENVELOPE>\r\n <LEDGER NAME=\"Fine\"><PARENT>Sundry Debtors</PARENT></LEDGER>\r\n"
                                    " <LEDGER NAME=\"Broken\"><PARENT>x</LEDGER>\r\n</ENVELOPE>\r\n"))
        << true << QStringList{"<LEDGER NAME=\"Broken\"><PARENT>x</LEDGER>", "Invalid XML Data"};
    // An empty file gets the same message as broken XML.
    QTest::newRow("empty file") << QByteArray() << false << QStringList{"Invalid XML Data"};
    // UTF-16 that is not text: nothing of it is written, also what stands before the fault.
    auto masters = [](const QString &itemName) {
        // A ledger that could be imported comes before the stock item that carries the fault, so
        // the check that nothing at all is written means something.
        return envelope(ledgerXml(QStringLiteral("Verma Stores"), QStringLiteral("Sundry Debtors"))
                        + stockItemXml(itemName, QStringLiteral("Fasteners"), QStringLiteral("Keg")));
    };
    // The place of a half of a surrogate pair: the byte it begins at, counted from 1.
    auto halfAt = [](const QByteArray &bytes, const QByteArray &half) {
        // indexOf gives a position counted from 0, so one is added to count from 1.
        const qsizetype at = bytes.indexOf(half) + 1;
        return QStringLiteral("bytes %1 to %2 (0x%3 0x%4) are no character of UTF-16LE")
            .arg(at)
            .arg(at + 1)
            .arg(QString::fromLatin1(half.first(1).toHex().toUpper()), QString::fromLatin1(half.sliced(1).toHex().toUpper()));
    };
    // Written with rawUtf16 so that the lone high half reaches the file.
    const QByteArray highAlone = rawUtf16(masters(QStringLiteral("Bolt") + QChar(0xD800) + QStringLiteral(" M8")));
    // The half is looked for as its two bytes, low first, as rawUtf16 writes it.
    QTest::newRow("UTF-16 with a lone surrogate in a name") << highAlone << false << notText(halfAt(highAlone, QByteArray("\0\xD8", 2)));
    const QByteArray lowAlone = rawUtf16(masters(QStringLiteral("Bolt") + QChar(0xDC00)));
    QTest::newRow("UTF-16 with a lone surrogate, developer mode") << lowAlone << true
                                                                  << notText(halfAt(lowAlone, QByteArray("\0\xDC", 2)));
    // One byte more than whole 16-bit units: the message names that last byte.
    QTest::newRow("UTF-16 with an odd last byte") << QByteArray(rawUtf16(masters(QStringLiteral("Bolt"))) + '\n') << false
                                                  << notText("it ends inside a character of UTF-16LE (its last byte 0x0A)");
    // Past a bound of every Tally text: one message, naming the bound, and nothing written, also
    // what stands before it.
    const QString first = ledgerXml(QStringLiteral("Verma Stores"), QStringLiteral("Sundry Debtors"));
    // One element with 40,000 empty attributes a0 to a39999.
    QString wide = QStringLiteral("<X");
    for (int i = 0; i < 40000; ++i) { wide += QStringLiteral(" a%1=\"\"").arg(i); }
    wide += QStringLiteral("/>");
    // 300 nested elements, past the bound of 256; developer mode gives the same single message.
    const QString tooDeep = QStringLiteral("The file nests its elements more than 256 deep, far deeper than a Tally master file ever does, "
                                           "so it was not read.");
    // The first ledger stands before the deep nesting and must not be written either.
    QTest::newRow("nested too deep") << masterFile(first + QStringLiteral("<D>").repeated(300) + QStringLiteral("</D>").repeated(300))
                                     << false << QStringList{tooDeep};
    QTest::newRow("nested too deep, developer mode")
        << masterFile(first + QStringLiteral("<D>").repeated(300) + QStringLiteral("</D>").repeated(300)) << true << QStringList{tooDeep};
    // 40,000 attributes on one element, past the bound of 256.
    QTest::newRow("40,000 attributes on one element")
        << masterFile(first + wide) << false
        << QStringList{"The file has an element with more than 256 attributes, far more than a Tally master file ever has, "
                       "so it was not read."};
    // An internal DTD subset declaring an entity is refused before any master is read.
    QTest::newRow("entities of its own")
        << utf16File("<!DOCTYPE ENVELOPE [<!ENTITY g \"Sundry Debtors\">]>" + envelope(first + ledgerXml("Entity", "&g;"))) << false
        << QStringList{"The file has a document type declaration with an internal subset (\"[...]\"), the part where a text "
                       "declares entities and attributes of its own, which a Tally master file never has, so it was not read."};
    // A reference to what an outside definition would declare is neither kept in the name nor
    // dropped from it: the file is not read.
    QTest::newRow("an outside definition")
        << utf16File("<!DOCTYPE ENVELOPE SYSTEM \"file:///etc/shadow\">" + envelope(first + ledgerXml("Entity &xxe;", "Sundry &xxe;Debtors")))
        << false
        << QStringList{"The file names a document type definition outside itself (SYSTEM or PUBLIC), which a Tally master file never "
                       "does, so it was not read."};
}

// Each file must bring exactly the expected messages and change no table.
void TestTallyImport::xmlUnreadable()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, devMode);
    QFETCH(QStringList, messages);
    IsDevMode = devMode;
    const QString path = m_files.filePath(QStringLiteral("Other.xml"));
    writeFile(path, bytes);
    // The row counts before the import, compared with those after.
    const QList<int> before = importedTables();
    ScriptedBoxes boxes;
    frmImportTally *w = openWindow();
    w->lbFileName->setText(path);
    w->cmdImpFromExcel->click();
    // All messages in order, so developer mode rows check both the faulty line and the general
    // message.
    QCOMPARE(boxes.prompts(), messages);
    // Accounts above ID 5 would be ones an import wrote into the books after init reset them.
    QCOMPARE(count(QStringLiteral("Select Count(*) From Accounts Where AccountID > 5")), 0);
    // No table the import writes has changed in any count.
    QCOMPARE(importedTables(), before);
}

// A stock item is added with its group, category and unit, or none of them is written: one
// left out for its unit or its name, or refused by the database, adds no look-up row, and a
// later item that names the same ones adds them.
void TestTallyImport::xmlLeftOutWritesNothing_data()
{
    // The master messages of the file, before masterFile wraps them.
    QTest::addColumn<QString>("messages");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("products");   // name|group|category|unit
    // In the order the checks read them: groups, then categories, then units, each in ID order.
    QTest::addColumn<QStringList>("lookups");    // the look-up rows added: G:group, C:category, U:unit

    // Builds a stock item with parent and category; a null unit writes no BASEUNITS element.
    auto item = [](const QString &name, const QString &group, const QString &category, const QString &unit) {
        QString children = QStringLiteral("<PARENT>%1</PARENT><CATEGORY>%2</CATEGORY>").arg(group, category);
        // isNull, not isEmpty: the rows use QString() for no unit at all.
        if (!unit.isNull()) { children += QStringLiteral("<BASEUNITS>%1</BASEUNITS>").arg(unit); }
        return QStringLiteral("<TALLYMESSAGE><STOCKITEM NAME=\"%1\">%2</STOCKITEM></TALLYMESSAGE>\r\n").arg(name, children);
    };
    auto notAdded = [](int n, int of) { return QStringLiteral("%1 Of %2 New Ledgers And Stock Items Could Not Be Added").arg(n).arg(of); };
    // 51 letters, one more than a product code takes, so the item is left out.
    const QString code51 = QStringLiteral("C").repeated(51);
    // An item that can be added and whose look-ups are all new.
    const QString goodNut = item(QStringLiteral("Good Nut"), QStringLiteral("Fasteners"), QStringLiteral("Steel"), QStringLiteral("Keg"));
    const QStringList goodNutRows{"G:Fasteners", "C:Steel", "U:Keg"};

    // One item left out for its name and one for its unit: neither writes its group, category or
    // unit.
    QTest::newRow("a code over 50, no unit")
        << item(code51, QStringLiteral("Long Group"), QStringLiteral("Long Category"), QStringLiteral("Crate"))
               + item(QStringLiteral("Unitless"), QStringLiteral("Paints"), QStringLiteral("Liquid"), QString())
        << notAdded(2, 2) << QStringList{} << QStringList{};
    // The unit "Primary" leaves the item out, and its group and category are not written.
    QTest::newRow("unit Primary")
        << item(QStringLiteral("Rootless"), QStringLiteral("Paints"), QStringLiteral("Liquid"), QStringLiteral("Primary"))
        << notAdded(1, 1) << QStringList{} << QStringList{};
    // The trigger refuses this product, so its look-up rows must go too.
    QTest::newRow("refused by the database")
        << item(QStringLiteral("Refused Bolt"), QStringLiteral("Fasteners"), QStringLiteral("Steel"), QStringLiteral("Keg"))
        << notAdded(1, 1) << QStringList{} << QStringList{};
    // After a refusal the next item adds the same look-ups once, for itself.
    QTest::newRow("refused, then one with the same look-ups")
        << item(QStringLiteral("Refused Bolt"), QStringLiteral("Fasteners"), QStringLiteral("Steel"), QStringLiteral("Keg")) + goodNut
        << notAdded(1, 2) << QStringList{"Good Nut|Fasteners|Steel|Keg"} << goodNutRows;
    // After an item left out for its unit, the next item adds the look-ups they share.
    QTest::newRow("left out, then one with the same look-ups")
        << item(QStringLiteral("Unitless"), QStringLiteral("Fasteners"), QStringLiteral("Steel"), QString()) + goodNut
        << notAdded(1, 2) << QStringList{"Good Nut|Fasteners|Steel|Keg"} << goodNutRows;
}

// A temporary trigger makes the database refuse one product, then the import's products and new
// look-up rows are read back.
void TestTallyImport::xmlLeftOutWritesNothing()
{
    QFETCH(QString, messages);
    QFETCH(QString, message);
    QFETCH(QStringList, products);
    QFETCH(QStringList, lookups);
    // The database refuses one product's row, after its look-ups were written.
    cSQL->GetActiveConnection()->execute(QStringLiteral(
        "Create Temp Trigger RefuseBolt Before Insert On Products When New.ProductName = 'Refused Bolt' "
        "Begin Select Raise(Abort, 'refused'); End"));
    // The last IDs before the import, so only rows it adds are read below.
    const int firstProduct = count(QStringLiteral("Select Max(ProductID) From Products")) + 1;
    // ifnull gives 0 for an empty table, so every row counts as new.
    const int lastGroup = count(QStringLiteral("Select ifnull(Max(ProdGroupID), 0) From ProdGroups"));
    const int lastCategory = count(QStringLiteral("Select ifnull(Max(ProdCatID), 0) From ProdCat"));
    const int lastUnit = count(QStringLiteral("Select ifnull(Max(ProdUnitID), 0) From ProdUnits"));
    const QString path = m_files.filePath(QStringLiteral("LeftOut.xml"));
    // The messages go into one UTF-16LE master file with a mark.
    writeFile(path, masterFile(messages));

    ScriptedBoxes boxes;
    frmImportTally *w = openWindow();
    w->show();
    w->lbFileName->setText(path);
    QTest::mouseClick(w->cmdImpFromExcel, Qt::LeftButton);
    QCOMPARE(boxes.prompts(), QStringList{message});
    QCOMPARE(column(QStringLiteral("Select p.ProductName || '|' || g.ProdGroup || '|' || c.ProdCat || '|' || u.ProdUnit "
                                   "From Products p Join ProdGroups g On g.ProdGroupID = p.ProdGroupID "
                                   "Join ProdCat c On c.ProdCatID = p.ProdCatID Join ProdUnits u On u.ProdUnitID = p.ProdUnitID "
                                   "Where p.ProductID >= %1 Order By p.ProductID").arg(firstProduct)),
             products);
    QCOMPARE(count(QStringLiteral("Select Count(*) From Products Where ProductID >= %1").arg(firstProduct)), int(products.size()));
    // The look-ups from all three tables are joined into one list, so an extra row in any of them
    // fails the comparison.
    QCOMPARE(column(QStringLiteral("Select 'G:' || ProdGroup From ProdGroups Where ProdGroupID > %1").arg(lastGroup))
                 + column(QStringLiteral("Select 'C:' || ProdCat From ProdCat Where ProdCatID > %1").arg(lastCategory))
                 + column(QStringLiteral("Select 'U:' || ProdUnit From ProdUnits Where ProdUnitID > %1").arg(lastUnit)),
             lookups);
}

// Deeply nested elements cost no more than the same elements side by side: reading a nested
// file visits about as many tokens, characters and open elements as reading the flat one, and
// each further master adds the same number of visits however deep it stands (reading each open
// element's text again for every character made the nested file take minutes and gigabytes).
// The nested file stacks its ledgers 200 deep, tower after tower, as deep as a file may nest.
// Both files import the same. The times of the two imports are the benchmark's to show.
void TestTallyImport::xmlNestedIsLinear()
{
    // Builds n ledgers between an outermost and an innermost one, either side by side or stacked
    // 200 deep per tower; it shadows the file's masterFile helper inside this test.
    auto masterFile = [](int n, bool nested) {
        // 200 ledgers deep, plus the outermost ledger and the envelope, keeps the depth under the
        // 256 the reader takes.
        const int tower = 200;
        // The outer ledger's PARENT is padded with blanks and holds every other ledger, so its
        // group comes only from its own PARENT text.
        QString xml = QStringLiteral("<ENVELOPE>\r\n<LEDGER NAME=\"Outermost\"><PARENT> Sundry Creditors </PARENT>\r\n");
        int open = 0;
        for (int k = 0; k < n; ++k) {
            xml += QStringLiteral("<LEDGER NAME=\"Ledger %1\"><ADDRESS>Plot %1, MG Road, Pune</ADDRESS>").arg(k);
            if (!nested) {
                xml += QStringLiteral("</LEDGER>\r\n");
            } else if (++open == tower) {
                // All 200 closing tags of a tower go on one line.
                xml += QStringLiteral("\r\n") + QStringLiteral("</LEDGER>").repeated(open) + QStringLiteral("\r\n");
                open = 0;
            } else {
                xml += QStringLiteral("\r\n");
            }
        }
        // A value is all the text inside its element, nested elements' text included.
        xml += QStringLiteral("<LEDGER NAME=\"Innermost\"><PARENT>  Sundry <X>Debtors</X>  </PARENT></LEDGER>\r\n");
        // Closes a tower left open when n is not a multiple of 200.
        if (open > 0) { xml += QStringLiteral("</LEDGER>").repeated(open) + QStringLiteral("\r\n"); }
        xml += QStringLiteral("</LEDGER>\r\n</ENVELOPE>\r\n");
        return utf16File(xml);
    };
    // 10,000 ledgers, large enough that work growing faster than the file would show in the step
    // counts below.
    const int n = 10000;
    auto importFile = [this, n](const QString &name, const QByteArray &bytes) {
        const QString path = m_files.filePath(name);
        writeFile(path, bytes);
        // Removes the two ledgers the previous import added so the second file is counted from the
        // same state.
        run(QStringLiteral("Delete From Accounts Where AccountName In ('Outermost', 'Innermost')"));
        ScriptedBoxes boxes;
        frmImportTally *w = openWindow();
        w->lbFileName->setText(path);
        w->cmdImpFromExcel->click();
        // The ledgers between have no parent group of their own.
        QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("%1 Of %2 New Ledgers And Stock Items Could Not Be Added").arg(n).arg(n + 2)});
        // Only Outermost is in group 26: creditors, from its own padded PARENT.
        QCOMPARE(text(QStringLiteral("Select AccountName || '|' || AccountGroupID From Accounts Where AccountID > 5 "
                                     "Order By AccountID")),
                 QStringLiteral("Outermost|26"));
        // Innermost gets group 27: "Sundry " and "Debtors" from the nested X element are joined
        // into one name.
        QCOMPARE(count(QStringLiteral("Select AccountGroupID From Accounts Where AccountName = 'Innermost'")), 27);
        QCOMPARE(count(QStringLiteral("Select Count(*) From Accounts Where AccountID > 5")), 2);
    };
    // Stops after a failed import, so steps are measured only when both files import the same.
    importFile(QStringLiteral("Flat.xml"), masterFile(n, false));
    if (QTest::currentTestFailed()) { return; }
    importFile(QStringLiteral("Nested.xml"), masterFile(n, true));
    if (QTest::currentTestFailed()) { return; }

    // Reads a file without importing and returns the reader's steps, or -1 when the number of
    // masters is not n + 2.
    auto steps = [&masterFile](int masters, bool nested) {
        const QeTallyMasterFile file(masterFile(masters, nested));
        // Count must be the masters plus Outermost and Innermost.
        return file.Count() == masters + 2 ? file.Steps() : -1;
    };
    const qint64 flat = steps(n, false);
    const qint64 nested[] = {steps(n, true), steps(2 * n, true), steps(3 * n, true)};
    QVERIFY(flat > 0 && nested[0] > 0 && nested[1] > 0 && nested[2] > 0);
    const QString figures = QStringLiteral("flat %1, nested %2 / %3 / %4").arg(flat).arg(nested[0]).arg(nested[1]).arg(nested[2]);
    // The nested file may take at most a tenth more steps than the flat one: with 1,000,000 flat
    // steps, at most 1,100,000.
    QVERIFY2(nested[0] <= flat + flat / 10, qPrintable(figures));
    const qint64 first = nested[1] - nested[0], second = nested[2] - nested[1];
    // Each further 10,000 masters must add the same steps within 1%: if going from 10,000 to
    // 20,000 adds 500,000, going to 30,000 must add 495,000 to 505,000.
    QVERIFY2(qAbs(second - first) <= first / 100, qPrintable(figures));
}

// A file of more masters than one transaction takes, with names that are already in the books
// or earlier in the file in another letter case: each such name is skipped, whatever batch
// it falls in, and every other master is added once, in file order.
void TestTallyImport::xmlDuplicatesAcrossBatches()
{
    // Names in the books that the file meets again in other letter cases.
    addAccount(QStringLiteral("Sharma Traders"), 27);
    // Non-ASCII letters matched across case: the file's "Café Corner" must be skipped for this
    // account.
    addAccount(QString::fromUtf8("CAFÉ CORNER"), 27);
    addProduct(QStringLiteral("Copper Wire"), 1);
    const int firstAccount = count(QStringLiteral("Select Max(AccountID) From Accounts")) + 1;
    const int firstProduct = count(QStringLiteral("Select Max(ProductID) From Products")) + 1;
    const int unitsBefore = count(QStringLiteral("Select Count(*) From ProdUnits"));

    // 2,500 ledgers, more than one transaction takes, so the file spans several batches.
    const int parties = 2500;
    // The file opens with the two names the books hold, then one new ledger in two spellings; only
    // the first spelling is added, as a creditor.
    QString messages = ledgerXml(QStringLiteral("SHARMA TRADERS"), QStringLiteral("Sundry Debtors"))
                     + ledgerXml(QString::fromUtf8("Café Corner"), QStringLiteral("Sundry Debtors"))
                     + ledgerXml(QStringLiteral("O'Hara & Co"), QStringLiteral("Sundry Creditors"))
                     + ledgerXml(QStringLiteral("o'hara & CO"), QStringLiteral("Sundry Debtors"));
    // The expected ledgers, in the order added.
    QStringList expected{QStringLiteral("O'Hara & Co|26")};
    for (int i = 0; i < parties; ++i) {
        // Four digits padded with zeros, so the 8th party is "Party 0007".
        const QString name = QStringLiteral("Party %1").arg(i, 4, 10, QLatin1Char('0'));
        // Every third party, from the first, is a creditor in lower case and goes to group 26.
        const bool debtor = i % 3 != 0;
        messages += ledgerXml(name, debtor ? QStringLiteral("Sundry Debtors") : QStringLiteral("sundry creditors"));
        expected << name + (debtor ? QStringLiteral("|27") : QStringLiteral("|26"));
        // A name seen a batch earlier comes again in capitals.
        if (i == 1700) { messages += ledgerXml(QStringLiteral("PARTY 0007"), QStringLiteral("Sundry Debtors")); }
    }
    // An existing name, a new one, its other spelling and one more new item whose group and unit
    // match in upper case.
    messages += stockItemXml(QStringLiteral("COPPER WIRE"), QStringLiteral("Metals"), QStringLiteral("Bdl"))
              + stockItemXml(QStringLiteral("Brass Rod"), QStringLiteral("Metals"), QStringLiteral("Bdl"))
              + stockItemXml(QStringLiteral("brass ROD"), QStringLiteral("Metals"), QStringLiteral("Bdl"))
              + stockItemXml(QStringLiteral("Steel Nut"), QStringLiteral("METALS"), QStringLiteral("BDL"));
    const QString path = m_files.filePath(QStringLiteral("Parties.xml"));
    writeFile(path, masterFile(messages));

    ScriptedBoxes boxes;
    frmImportTally *w = openWindow();
    w->show();
    w->lbFileName->setText(path);
    QTest::mouseClick(w->cmdImpFromExcel, Qt::LeftButton);
    // Skipped names are not left out, so the message is just "Done".
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Done")});
    QCOMPARE(column(QStringLiteral("Select AccountName || '|' || AccountGroupID From Accounts Where AccountID >= %1 "
                                   "Order By AccountID").arg(firstAccount)),
             expected);
    const int metals = count(QStringLiteral("Select ProdGroupID From ProdGroups Where ProdGroup='Metals'"));
    const int bundle = count(QStringLiteral("Select ProdUnitID From ProdUnits Where ProdUnit='Bdl'"));
    QVERIFY(metals > 0 && bundle > 0);
    // "BDL" matches "Bdl", so only one unit is added.
    QCOMPARE(count(QStringLiteral("Select Count(*) From ProdUnits")), unitsBefore + 1);
    // Both products share the one group and one unit.
    const QString row = QStringLiteral("|%1|%2").arg(metals).arg(bundle);
    QCOMPARE(column(QStringLiteral("Select ProductName || '|' || ProdGroupID || '|' || ProdUnitID From Products "
                                   "Where ProductID >= %1 Order By ProductID").arg(firstProduct)),
             (QStringList{QStringLiteral("Brass Rod") + row, QStringLiteral("Steel Nut") + row}));

    // Again: everything is known now.
    boxes.clear();
    // The same file again: everything is known, "Done" again and no row added.
    QTest::mouseClick(w->cmdImpFromExcel, Qt::LeftButton);
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Done")});
    QCOMPARE(count(QStringLiteral("Select Count(*) From Accounts Where AccountID >= %1").arg(firstAccount)), int(expected.size()));
    QCOMPARE(count(QStringLiteral("Select Count(*) From Products Where ProductID >= %1").arg(firstProduct)), 2);
}

// A database that takes no writes: the import says how many masters it could not add instead
// of "Done"; skipped masters (known names, cash) are not among them. Once the database takes
// writes again the same file adds them all.
void TestTallyImport::xmlReadOnlyDatabase()
{
    // A name in the books that the file meets in lower case.
    addAccount(QStringLiteral("Sharma Traders"), 27);
    const QString path = m_files.filePath(QStringLiteral("ReadOnly.xml"));
    // Six masters: two new ledgers, the cash ledger, a ledger in the books, and two new stock
    // items, one under "Primary".
    writeFile(path, masterFile(ledgerXml(QStringLiteral("Verma Stores"), QStringLiteral("Sundry Debtors"))
                               + ledgerXml(QStringLiteral("Cash"), QStringLiteral("Cash-in-Hand"))
                               + ledgerXml(QStringLiteral("sharma traders"), QStringLiteral("Sundry Debtors"))
                               + ledgerXml(QStringLiteral("Joshi Agencies"), QStringLiteral("Sundry Creditors"))
                               + stockItemXml(QStringLiteral("Hinge"), QStringLiteral("Primary"), QStringLiteral("Nos"))
                               + stockItemXml(QStringLiteral("Bracket"), QStringLiteral("Fittings"), QStringLiteral("Nos"))));
    const int accounts = count(QStringLiteral("Select Count(*) From Accounts"));
    const int products = count(QStringLiteral("Select Count(*) From Products"));
    const int groups = count(QStringLiteral("Select Count(*) From ProdGroups"));

    ScriptedBoxes boxes;
    frmImportTally *w = openWindow();
    w->show();
    w->lbFileName->setText(path);
    // query_only makes the database refuse every write while still answering reads.
    QVERIFY(run(QStringLiteral("PRAGMA query_only = ON")));
    // Turns writes back on if a check below returns early; dismissed once the explicit call can
    // take over.
    auto writable = qScopeGuard([] { run(QStringLiteral("PRAGMA query_only = OFF")); });
    QTest::mouseClick(w->cmdImpFromExcel, Qt::LeftButton);
    // 4 of 4: the two new ledgers and two new stock items; the cash ledger and the known name
    // count neither way.
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("4 Of 4 New Ledgers And Stock Items Could Not Be Added")});
    for (QPushButton *b : w->findChildren<QPushButton *>()) { QVERIFY(b->isEnabled()); }
    // Dismissed so the next line turns writes on itself and its result is checked.
    writable.dismiss();
    QVERIFY(run(QStringLiteral("PRAGMA query_only = OFF")));
    QCOMPARE(count(QStringLiteral("Select Count(*) From Accounts")), accounts);
    QCOMPARE(count(QStringLiteral("Select Count(*) From Products")), products);
    QCOMPARE(count(QStringLiteral("Select Count(*) From ProdGroups")), groups);

    boxes.clear();
    QTest::mouseClick(w->cmdImpFromExcel, Qt::LeftButton);
    // Writes taken again, the same file adds all four, and one new group (Fittings): "Primary"
    // adds none.
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Done")});
    QCOMPARE(count(QStringLiteral("Select Count(*) From Accounts")), accounts + 2);
    QCOMPARE(count(QStringLiteral("Select Count(*) From Products")), products + 2);
    QCOMPARE(count(QStringLiteral("Select Count(*) From ProdGroups")), groups + 1);
}

// An error no one traps (memory running out as the group of a stock item is looked up) after
// three ledgers were written in the open batch: it is shown once, the batch goes back (no
// ledger of it stays), and the window takes clicks; the same file then imports whole.
void TestTallyImport::xmlErrorInBatch()
{
    // Three ledgers and then one stock item, so the failure comes after the ledgers were written
    // in the open batch.
    const QString path = m_files.filePath(QStringLiteral("Interrupted.xml"));
    writeFile(path, masterFile(ledgerXml(QStringLiteral("Verma Stores"), QStringLiteral("Sundry Debtors"))
                               + ledgerXml(QStringLiteral("Joshi Agencies"), QStringLiteral("Sundry Creditors"))
                               + ledgerXml(QStringLiteral("Rao & Sons"), QStringLiteral("Sundry Debtors"))
                               + stockItemXml(QStringLiteral("Hinge"), QStringLiteral("Fittings"), QStringLiteral("Nos"))));
    // Counts of every table the import writes, in importedTables order.
    const QList<int> before = importedTables();

    ScriptedBoxes boxes;
    frmImportTally *w = openWindow();
    w->show();
    // Exposed before the import, so the error box and cursor are handled as for a user.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->lbFileName->setText(path);
    bool failed = false;
    // SetQueryWatcher sees each statement before it runs; this one throws on the first that reads
    // ProdGroups.
    SetQueryWatcher([&failed](const QString &sql) {
        // The flag lets only the first such query throw, so the second import runs without it.
        if (!failed && sql.contains(QLatin1String("From ProdGroups"), Qt::CaseInsensitive)) {
            failed = true;
            throw std::bad_alloc();
        }
    });
    // Removes the watcher when the test leaves, even after a failed check.
    const auto unwatch = qScopeGuard([] { SetQueryWatcher({}); });
    QTest::mouseClick(w->cmdImpFromExcel, Qt::LeftButton);
    // Lets events posted while the error was handled run before the state is read.
    QCoreApplication::processEvents();
    QVERIFY(failed);
    // std::bad_alloc is reported once, as run-time error 7, Out of memory.
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Run-time error '7':\r\n\r\nOut of memory")});
    // No transaction is left open after the failure.
    QVERIFY(!cSQL->GetActiveConnection()->inTransaction());
    QCOMPARE(importedTables(), before);
    // The override cursor the import set is removed again.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    for (QPushButton *b : w->findChildren<QPushButton *>()) { QVERIFY(b->isEnabled()); }

    boxes.clear();
    QTest::mouseClick(w->cmdImpFromExcel, Qt::LeftButton);
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Done")});
    // The second run adds the three ledgers, one product and one group (Fittings); no category and
    // no unit.
    QCOMPARE(importedTables(), (QList<int>{before[0] + 3, before[1] + 1, before[2] + 1, before[3], before[4]}));
}

ORNIVEX_NET_LEAKS_ALLOWED

int main(int argc, char **argv)
{
    // Errors no window traps are shown and the program goes on, as in the program.
    QeApplication app(argc, argv);
    // Set only by driverListWithoutTally for its child process.
    if (qEnvironmentVariableIsSet("QE_DRIVER_LIST_ONLY")) {
        // The child of driverListWithoutTally: what the window offers on this system.
        isolateSettings();
        frmImportTally w;
        // The driver count times ten plus one for a hidden frame, so the parent tells from the
        // exit code both how many drivers were listed and whether the frame shows.
        return w.cboODBCDriver->count() * 10 + (w.frODBC->isHidden() ? 1 : 0);
    }
    // Without the variable the process runs every test function.
    TestTallyImport test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tallyimport.moc"
