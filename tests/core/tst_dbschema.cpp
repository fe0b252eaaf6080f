// The database scripts and the builder: a freshly built file is encrypted, holds every table
// and column the program uses, the fixed rows, the two saved queries with the right figures,
// and refuses deleting rows still in use.

#include "core/QeConfig.h"
#include "core/QeDbBuilder.h"
#include "core/QePassword.h"
#include "core/clsQeSQLServer.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// A small wrapper over one SQLCipher connection, for the checks below.
class Db {
public:
    // Starts with no connection. Every query method needs a successful open() first, because each
    // one works on m_db.
    Db() = default;
    // Closing in the destructor frees a local Db's connection even when a QVERIFY leaves the test
    // early.
    ~Db() { close(); }
    // Copies are refused because two copies would close the same sqlite3 handle twice.
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    // Opens the file; a non-empty key is applied with the program's cipher settings.
    bool open(const QString &path, const QString &key)
    {
        // Closing first lets one Db be reopened without leaking the previous handle.
        close();
        // The flags give read-write without create, so a missing path fails instead of leaving a
        // new empty file behind. encodeName turns the path into the local 8-bit file name that
        // SQLite expects.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK) {
            // SQLite normally hands back a handle even when the open fails. errmsg() reads the
            // reason from that handle, and the next close() frees it.
            m_error = errmsg();
            return false;
        }
        // With an empty key the file is opened as plain SQLite. The "no key" case in keyOpensFile
        // uses this to show that the file cannot be read without the key.
        if (!key.isEmpty()) {
            const QByteArray k = key.toUtf8();
            // The key goes in as its UTF-8 bytes with an explicit length, so no terminating NUL is
            // involved.
            if (sqlite3_key(m_db, k.constData(), k.size()) != SQLITE_OK) { return false; }
            // The builder's cipher settings must follow the key before anything is read. SQLCipher
            // checks the key only on the first page read, so a wrong key shows up at the first
            // query, not here.
            if (!exec(QeDbBuilder::CipherSettingsSql)) { return false; }
        }
        // SQLite leaves foreign keys off on every new connection. Without this line the refusals
        // checked in rowsStillInUse would not happen.
        return exec("PRAGMA foreign_keys = ON;");
    }
    void close()
    {
        // sqlite3_close_v2 defers the real close while statements are still unfinalized. The
        // pointer is cleared either way, so a second close() does nothing.
        if (m_db) { sqlite3_close_v2(m_db); }
        m_db = nullptr;
    }
    sqlite3 *handle() const { return m_db; }
    QString error() const { return m_error; }

    // sqlite3_exec runs every statement in the text in order and stops at the first one that
    // fails. Statements before a failure stay applied, which is why the tests wrap their changes
    // in a transaction.
    bool exec(const QByteArray &sql)
    {
        char *msg = nullptr;
        const int rc = sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &msg);
        // On success the message is cleared, so error() always describes the last call only.
        m_error = msg ? QString::fromUtf8(msg) : QString();
        // sqlite3_free accepts a null pointer, so no check is needed here.
        sqlite3_free(msg);
        return rc == SQLITE_OK;
    }
    // Both overloads funnel into the byte-array form. The const char* one lets string literals
    // pick an overload without ambiguity.
    bool exec(const QString &sql) { return exec(sql.toUtf8()); }
    bool exec(const char *sql) { return exec(QByteArray(sql)); }

    // Every row of a query, each value as SQLite holds it (integer, double, text or null).
    QList<QVariantList> rows(const QString &sql)
    {
        // An empty list comes back both for a query with no rows and for one that fails to
        // prepare. Callers tell the two apart with error().
        QList<QVariantList> out;
        sqlite3_stmt *st = nullptr;
        const QByteArray text = sql.toUtf8();
        // A length of -1 reads up to the terminating NUL. Only the first statement in the text is
        // prepared; any text after it is ignored.
        if (sqlite3_prepare_v2(m_db, text.constData(), -1, &st, nullptr) != SQLITE_OK) {
            m_error = errmsg();
            return out;
        }
        int rc;
        // Each SQLITE_ROW becomes one list entry. The loop ends on SQLITE_DONE or on the first
        // error code.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QVariantList row;
            for (int i = 0; i < sqlite3_column_count(st); ++i) { row << sqliteColumnValue(st, i); }
            out << row;
        }
        // A failure partway through still returns the rows gathered so far, with the message kept.
        // This is why the tests check error() as well as the row count.
        m_error = rc == SQLITE_DONE ? QString() : errmsg();
        sqlite3_finalize(st);
        return out;
    }
    // Gives the first column of the first row. It gives a null QVariant when there is no row or
    // the query failed, which keyOpensFile relies on for a wrong key.
    QVariant scalar(const QString &sql)
    {
        const auto r = rows(sql);
        // Both checks are needed, because a row from a query with no result columns would be an
        // empty list.
        return r.isEmpty() || r.first().isEmpty() ? QVariant() : r.first().first();
    }
    // Column names of a query, and their declared types ("" for computed columns).
    QStringList columns(const QString &sql, QStringList *declTypes = nullptr)
    {
        // The statement is prepared but never stepped. Names and declared types are already known
        // after prepare, so the query's rows are never read.
        QStringList out;
        sqlite3_stmt *st = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), -1, &st, nullptr) != SQLITE_OK) {
            m_error = errmsg();
            return out;
        }
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            out << QString::fromUtf8(sqlite3_column_name(st, i));
            // sqlite3_column_decltype returns null for an expression column, and fromUtf8 turns
            // that into an empty string. This keeps declTypes aligned index for index with the
            // names.
            if (declTypes) { *declTypes << QString::fromUtf8(sqlite3_column_decltype(st, i)); }
        }
        sqlite3_finalize(st);
        return out;
    }

private:
    // Reads the connection's most recent error, so it must be called right after the failing call.
    QString errmsg() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }
    sqlite3 *m_db = nullptr;
    QString m_error;
};

// The shipped database scripts live in the db folder of the source tree given by sourceDir().
QString dbScripts() { return sourceDir() + QStringLiteral("/db"); }

// A row as text; a REAL always shows a decimal point (500.0), so money is told from integers.
QString joinRow(const QVariantList &row)
{
    // Example: the values 1, 'Sales', 1180.0, an empty string and null give
    // "1|Sales|1180.0||NULL". An empty text stays an empty field, so it is told apart from a null.
    QStringList parts;
    for (const QVariant &v : row) {
        if (v.isNull()) {
            parts << QStringLiteral("NULL");
        } else if (v.typeId() == QMetaType::Double) {
            // 'g' with 15 significant digits prints 1180.0 as "1180", so ".0" is added afterwards.
            // A value already shown with a point or an exponent, such as 2.5 or 1e+20, is left as
            // it is.
            QString t = QString::number(v.toDouble(), 'g', 15);
            if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e'))) { t += QStringLiteral(".0"); }
            parts << t;
        } else {
            // Integers and text use QVariant's own text form, so an integer 0 prints as "0" while
            // a REAL 0 prints as "0.0".
            parts << v.toString();
        }
    }
    return parts.join(QLatin1Char('|'));
}

// A few documents of every kind for one customer (100) and one goods product (10).
const char *const kFixture = R"SQL(
INSERT INTO Accounts (AccountID, AccountGroupID, AccountName, BaseGroupID, CreatedByID, OpeningBalance, AccountStatusID, StateID)
VALUES (100, 27, 'Acme Traders', 27, 1, 500, 1, 27),
       (101, 26, 'Swift Supplies', 26, 1, 200, 2, 27);
INSERT INTO ProdGroups (ProdGroupID, ProdGroup) VALUES (1, 'Steel');
INSERT INTO Products (ProductID, ProductCode, ProductName, ProdUnitID, AltUnitID, GSTGroupID, OpeningStock, CreatedByID, ProdGroupID)
VALUES (10, 'P10', 'Steel Rod', 3, 3, 7, 5, 1, 1);
INSERT INTO Products (ProductID, ProductCode, ProductName, ProdUnitID, AltUnitID, GSTGroupID, IsService, CreatedByID)
VALUES (11, 'P11', 'Repair Service', 1, 1, 7, -1, 1);

INSERT INTO Vouchers (VoucherID, AccountID, InvAccID, VoucherTypeID, VoucherDate, VoucherNo, VoucherNoString, FinYear, NetAmount, TotalAmount, CancelStatus, CreatedByID, Remarks)
VALUES (1, 100, 2, 7, '2024-04-10 00:00:00', 1, 'SL/0001', '24-25', 1180, 1180, 0, 1, 'Invoice remark'),
       (2, 101, 3, 6, '2024-04-05 00:00:00', 1, 'PUR/0001', '24-25', 2000, 2000, 0, 1, ''),
       (3, 100, 2, 7, '2024-04-12 00:00:00', 2, 'SL/0002', '24-25', 590, 590, -1, 1, ''),
       (4, 100, 4, 9, '2024-04-20 00:00:00', 1, 'SRtn/0001', '24-25', 390, 390, 0, 1, ''),
       (5, 101, 5, 8, '2024-04-25 00:00:00', 1, 'PRtn/0001', '24-25', 400, 400, 0, 1, '');
INSERT INTO VoucherDetails (VoucherID, ProductID, IsService, SelectedUnitID, MasterUnitID, AltUnitID, Qty_Selected, Qty_MasterUnit, Qty_AltUnit, Amount)
VALUES (1, 10, 0, 3, 3, 3, 3, 3, 3, 1000),
       (1, 11, -1, 0, 0, 0, 1, 1, 1, 180),
       (2, 10, 0, 3, 3, 3, 10, 10, 10, 2000),
       (3, 10, 0, 3, 3, 3, 7, 7, 7, 590),
       (4, 10, 0, 3, 3, 3, 1, 1, 1, 390),
       (5, 10, 0, 3, 3, 3, 2, 2, 2, 400);

INSERT INTO Trans (TransID, VoucherTypeID, VoucherID, VoucherDate, VoucherNo, VoucherNoString, FinYear, Amount, CancelStatus, FirstTrans_AccountID, Narration, CreatedByID)
VALUES (1, 7, 1, '2024-04-10 00:00:00', 1, 'SL/0001', '24-25', 1180, 0, 100, 'Invoice remark', 1),
       (2, 6, 2, '2024-04-05 00:00:00', 1, 'PUR/0001', '24-25', 2000, 0, 101, '', 1),
       (3, 7, 3, '2024-04-12 00:00:00', 2, 'SL/0002', '24-25', 590, -1, 100, '', 1),
       (4, 9, 4, '2024-04-20 00:00:00', 1, 'SRtn/0001', '24-25', 390, 0, 100, '', 1),
       (5, 8, 5, '2024-04-25 00:00:00', 1, 'PRtn/0001', '24-25', 400, 0, 101, '', 1),
       (6, 3, 1, '2024-05-02 00:00:00', 1, 'RCPT-0001', '24-25', 700, 0, 100, 'Cash received', 1),
       (7, 1, 1, '2024-03-15 00:00:00', 1, 'JRNL-0001', '23-24', 50, 0, 100, 'Year end', 1),
       (8, 2, 1, '2024-05-03 00:00:00', 1, 'PYMNT-0001', '24-25', 999, 0, 100, '', 1);
INSERT INTO TransDetails (TransID, VoucherTypeID, VoucherID, AccountID, RevAccID, DrCrID, DebitAmount, CreditAmount, Remarks, HideTransaction)
VALUES (1, 7, 1, 100, 2, 1, 1180, 0, '', 0),
       (1, 7, 1, 2, 100, 2, 0, 1180, '', 0),
       (2, 6, 2, 3, 101, 1, 2000, 0, '', 0),
       (2, 6, 2, 101, 3, 2, 0, 2000, '', 0),
       (3, 7, 3, 100, 2, 1, 590, 0, '', 0),
       (3, 7, 3, 2, 100, 2, 0, 590, '', 0),
       (4, 9, 4, 4, 100, 1, 390, 0, '', 0),
       (4, 9, 4, 100, 4, 2, 0, 390, '', 0),
       (5, 8, 5, 101, 5, 1, 400, 0, '', 0),
       (5, 8, 5, 5, 101, 2, 0, 400, '', 0),
       (6, 3, 1, 1, 100, 1, 700, 0, '', 0),
       (6, 3, 1, 100, 1, 2, 0, 700, '', 0),
       (7, 1, 0, 100, 0, 1, 50, 0, 'rate difference', 0),
       (7, 1, 0, 2, 0, 2, 0, 50, '', 0),
       (8, 2, 1, 100, 1, 1, 999, 0, '', -1),
       (8, 2, 1, 1, 100, 2, 0, 999, '', -1);

INSERT INTO StkJornal (StkJornalID, GodownID, StkJornalDate, StkJornalNo, FinYear, CancelStatus, CreatedByID, LastAlteredByID)
VALUES (1, 1, '2024-04-15 00:00:00', 1, '24-25', 0, 1, 1),
       (2, 1, '2024-04-16 00:00:00', 2, '24-25', -1, 1, 1);
INSERT INTO StkJornalDetails (StkJornalID, ProductID, ProdUnitID, Qty, PurRate, Amount)
VALUES (1, 10, 3, 4, 50, 200),
       (1, 10, 3, -1, 50, -50),
       (2, 10, 3, 100, 50, 5000);
)SQL";

// Each table, its key, and its columns as the program names them, with their kinds:
// I integer, R money or quantity, T text, D date, B bytes.
const char *const kColumns[][3] = {
    {"Users", "UserID", "EmailID:T EmailPassword:T IsAdmin:I IsDisabled:I Password:T SMTP:T SMTPHost:T "
              "SMTPPort:I UserID:I UserName:T"},
    {"GSTGroups", "GSTGroupID", "CGST:R GSTGroup:T GSTGroupID:I SGST:R"},
    {"AccountGroups", "AccountGroupID", "AccountGroup:T AccountGroupID:I BaseGroupID:I IsSystem:I LevelID:I ParentGroupID:I"},
    {"Companies", "CompanyID", "AddressLine1:T AddressLine2:T BankAccNo:T BankBranch:T BankName:T CINNo:T City:T "
                  "CompanyID:I CompanyName:T CSTNo:T ECCNo:T Email:T EmailPassword:T GSTAccessCode:T "
                  "GSTAPI:T GSTNo:T IFSC:T PANNo:T Phone1:T Phone2:T PinCode:T ServiceTaxNo:T "
                  "ShortCode:T SMTPPort:I SMTPServer:T StateID:I TANNo:T TINNo:T WEB:T"},
    {"Accounts", "AccountID", "AccountGroupID:I AccountID:I AccountName:T AccountStatusID:I AddressLine1:T "
                 "AddressLine2:T AddressLine3:T BaseGroupID:I City:T CompanyID:I CreatedByID:I "
                 "CreatedOn:D EmailID:T FCMID:T GSTNo:T IsDisabled:I IsECom:I IsSystem:I MobileNo:T "
                 "OpeningBalance:R PANNo:T Password:T PhoneNo:T PLGID:I RegTypeID:I StateID:I "
                 "TransporterID:I"},
    {"Products", "ProductID", "AltUnitID:I CessRate:R CreatedByID:I CreatedOn:D Description:T GSTGroupID:I "
                 "HSNCode:T IsDisabled:I IsNoGST:I IsService:I MRP:R OpeningStock:R OpeningValue:R "
                 "PrintName:T ProdCatID:I ProdGroupID:I ProductCode:T ProductID:I ProductName:T "
                 "ProdUnitID:I PurRate:R UnitRelation:R"},
    {"Trans", "TransID", "Amount:R CancelStatus:I CompanyID:I CreatedByID:I CreatedOn:D EffectiveDate:D "
              "FinYear:T FirstTrans_AccountID:I InvCalTypeID:I IsHold:I IsLocked:I IsMulti:I "
              "LastAlteredByID:I LastAlteredOn:D Narration:T Ref1ID:I Ref2ID:I Ref3ID:I "
              "TallyStatusID1:I TallyStatusID2:I TransID:I VoucherDate:D VoucherID:I VoucherNo:I "
              "VoucherNoString:T VoucherTypeID:I"},
    {"TransDetails", "TransDetailID", "AccountID:I AmtAdjusted:R BankName:T ChqDate:D ChqNo:T CompanyID:I "
                     "CreditAmount:R DebitAmount:R DrCrID:I HideTransaction:I ReconcByID:I "
                     "ReconcDate:D Remarks:T RevAccID:I TDSPerc:R TransDetailID:I TransID:I "
                     "VoucherID:I VoucherTypeID:I"},
    {"VoucherDetails", "VoucherDetailID", "AltUnitID:I Amount:R Cess:R CessRate:R CGST:R CGSTRate:R Description:T "
                       "HSNCode:T IGST:R IGSTRate:R IsInterstate:I IsService:I MasterUnitID:I "
                       "MRP_AltUnit:R MRP_MasterUnit:R MRP_Selected:R NetRate_AltUnit:R "
                       "NetRate_MasterUnit:R NetRate_Selected:R ProdDiscount:R ProdDiscRate:R "
                       "ProductID:I Qty_AltUnit:R Qty_MasterUnit:R Qty_Selected:R SelectedUnitID:I "
                       "SGST:R SGSTRate:R TaxableAmount:R UnitRelation:R VoucherDetailID:I VoucherID:I"},
    {"Vouchers", "VoucherID", "AccountID:I BiltyDate:D BiltyNo:T CancelStatus:I CashPartyAdd:T CashPartyEmail:T "
                 "CashPartyMobile:T CashPartyName:T ChallanDate:D ChallanNo:T CompanyID:I "
                 "ConsigneeID:I CreatedByID:I CreatedOn:D CreditDays:I Discount:R ExportStatusID:I "
                 "FinalisedStatusID:I FinThrAccID:I FinYear:T GodownID:I InvAccID:I InvCalTypeID:I "
                 "InvCatID:I IsECommerce:I isFinance:I IsInterstate:I LastAlteredByID:I "
                 "LastAlteredOn:D NetAmount:R NPRemarks:T Party_GSTNo:T Party_RegTypeID:I "
                 "Party_StateID:I PayModeID:I PInvDate:D PInvNo:T Pkg:I Remarks:T "
                 "ReviewCalculation:I Roundup:R Total_Cess:R Total_CGST:R Total_IGST:R "
                 "Total_SGST:R Total_Tax:R Total_Taxable:R TotalAmount:R TransID_FinRcpt:I "
                 "TransporterID:I Vehicleno:T VoucherDate:D VoucherID:I VoucherNo:I "
                 "VoucherNoString:T VoucherTypeID:I WayBillRefDate:D WayBillRefNo:T"},
    {"EDLogs", "EDLogID", "EDLogID:I VoucherTypeID:I VoucherID:I EDLogTypeID:I Reason:T UserID:I EntryDateTime:D"},
    {"StkJornal", "StkJornalID", "CancelStatus:I CompanyID:I CreatedByID:I CreatedOn:D FinYear:T GodownID:I "
                  "LastAlteredByID:I LastAlteredOn:D Remarks:T StkJornalDate:D StkJornalID:I "
                  "StkJornalNo:I TallyStatusID:I VoucherTypeID:I"},
    {"StkJornalDetails", "StkJornalDetailID", "Amount:R ProductID:I ProdUnitID:I PurRate:R Qty:R StkJornalDetailID:I StkJornalID:I"},
    {"StkTransfer", "StkTransferID", "BiltyDate:D BiltyNo:T CancelStatus:I ChalanNo:T CompanyID:I CourierName:T "
                    "CreatedByID:I CreatedOn:D DespByID:I ExecutionStatusID:I FinYear:T "
                    "FromGodownID:I InstByID:I LastAlteredByID:I LastAlteredOn:D NPRemarks:T Pkgs:I "
                    "RcvdByID:I RcvdOn:D Remarks:T StkTransferDate:D StkTransferID:I StkTransferNo:I "
                    "StkTransferNoString:T TallyStatusID:I ToGodownID:I TransporterID:I Vehicleno:T "
                    "VoucherTypeID:I WayBillRefDate:D WayBillRefNo:T"},
    {"StkTransferDetails", "StkTransferDetailID", "AltUnitID:I Description:T MasterUnitID:I ProductID:I Qty_AltUnit:R "
                           "Qty_MasterUnit:R Qty_Selected:R SelectedUnitID:I StkTransferDetailID:I "
                           "StkTransferID:I UnitRelation:R"},
    {"States", "StateID", "StateID:I State:T StateCode:T"},
    {"RegTypes", "RegTypeID", "RegTypeID:I RegType:T"},
    {"AccountStatus", "AccountStatusID", "AccountStatusID:I AccountStatus:T"},
    {"ProdUnits", "ProdUnitID", "ProdUnitID:I ProdUnit:T"},
    {"ProdGroups", "ProdGroupID", "ProdGroupID:I ProdGroup:T"},
    {"ProdCat", "ProdCatID", "ProdCatID:I ProdCat:T"},
    {"Godowns", "GodownID", "GodownID:I Godown:T"},
    {"VoucherTypes", "VoucherTypeID", "VoucherTypeID:I VoucherType:T ShortCode:T OrderSerial:I"},
    {"DELayouts", "DETemplateID", "DETemplateID:I DELayoutFile:B"},
    {"Projects", "ProjectID", "ProjectID:I ProjectImage:B"},
    {"SysOptions", "SysOptionID", "SysOptionID:I SysOptionValue:T"},
};

// Tables whose keys the database hands out (lines, postings, rows added without a key).
const QStringList kDatabaseKeyed = {
    QStringLiteral("VoucherDetails"), QStringLiteral("TransDetails"), QStringLiteral("StkJornalDetails"),
    QStringLiteral("StkTransferDetails"), QStringLiteral("Accounts"), QStringLiteral("Products"),
    QStringLiteral("ProdUnits"), QStringLiteral("ProdGroups"), QStringLiteral("ProdCat"),
    QStringLiteral("GSTGroups"), QStringLiteral("Godowns"), QStringLiteral("States")};

} // namespace

// Builds one database from the shipped scripts in initTestCase and reads it through the shared
// m_db connection for most checks. Tests that add rows load kFixture inside a transaction and roll
// it back. The builder, file-mode, tool and index tests each build their own file in a temporary
// folder.
class TestDbSchema : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs before each test. It closes any transaction a failed test left open, because a QVERIFY
    // that fails returns before that test's rollback() is reached. When no transaction is open,
    // the ROLLBACK simply fails and its error is ignored.
    void init() { m_db.exec("ROLLBACK;"); }
    void keyOpensFile_data();
    void keyOpensFile();
    void sqlcipherShellOpensFile();
    void everyTableAndView();
    void tableColumns_data();
    void tableColumns();
    void fixedRows_data();
    void fixedRows();
    void voucherTypes_data();
    void voucherTypes();
    void adminPasswordIsHashed();
    void passwordHashes();
    void ledgerView();
    void stockView();
    void rowsStillInUse_data();
    void rowsStillInUse();
    void keysAssignedByDatabase();
    void textIgnoresCase_data();
    void textIgnoresCase();
    void builderRefuses_data();
    void builderRefuses();
    void builtFileOwnerOnly_data();
    void builtFileOwnerOnly();
    void mkdbTool();
    void indexesAddedOnOpen();

private:
    // Loads the fixture in an open transaction (rolled back by rollback() and at the start of
    // the next test), so each test starts from the shipped rows.
    bool beginWithFixture();
    // Static and taking the connection explicitly, so it can end the transaction on whichever Db
    // the test used.
    static void rollback(Db &db) { db.exec("ROLLBACK;"); }

    // Holds the built file for the whole run; the folder and file are removed when the test object
    // is destroyed.
    QTemporaryDir m_dir;
    Db m_db;   // one connection for the checks; opening costs the key derivation each time
    QString m_file;
    // The key comes from QeConfig, so the tests use the same key the program would.
    QString m_key;
};

// Builds the file once for all tests, because each open pays the key derivation.
void TestDbSchema::initTestCase()
{
    isolateSettings();
    QVERIFY(m_dir.isValid());
    // Every later open and build in this class uses this key, except mkdbTool and the key-case
    // rows, which use literal keys.
    m_key = QeConfig::DatabaseKey();
    m_file = m_dir.filePath(QStringLiteral("qedb.db"));
    QString error;
    QVERIFY2(QeDbBuilder::BuildDatabase(dbScripts(), m_file, m_key, &error), qPrintable(error));
    // A successful build must also leave the error text empty, not only return true.
    QVERIFY(error.isEmpty());
    QVERIFY(QFileInfo(m_file).size() > 0);
    // No rollback journal may be left next to the file, so the builder must have finished its
    // transaction before returning.
    QVERIFY(!QFile::exists(m_file + QStringLiteral("-journal")));
    QVERIFY(m_db.open(m_file, m_key));
    QVERIFY(m_db.rows(QStringLiteral("PRAGMA foreign_key_check")).isEmpty());
    QVERIFY2(m_db.error().isEmpty(), qPrintable(m_db.error()));
}

// Fails if a transaction is already open, because SQLite has no nested BEGIN; init()'s rollback
// prevents that. When the fixture fails, the transaction is left open for the next init() to roll
// back.
bool TestDbSchema::beginWithFixture()
{
    if (!m_db.exec("BEGIN;")) { return false; }
    // kFixture holds many statements; exec stops at the first one that fails, and its message is
    // logged.
    if (!m_db.exec(kFixture)) {
        qWarning("fixture: %s", qPrintable(m_db.error()));
        return false;
    }
    return true;
}

// Only the exact key may open the file. The other rows use an empty key, a key differing in its
// last letter, and the same key in lower case.
void TestDbSchema::keyOpensFile_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("opens");
    QTest::newRow("the database key") << QStringLiteral("Brimlo_Vextarq") << true;
    QTest::newRow("no key") << QString() << false;
    QTest::newRow("a wrong key") << QStringLiteral("Brimlo_Vextarx") << false;
    QTest::newRow("the key in other letter case") << QStringLiteral("brimlo_vextarq") << false;
}

void TestDbSchema::keyOpensFile()
{
    QFETCH(QString, key);
    QFETCH(bool, opens);
    // Pins the configured key to the literal used in the rows above and in the shell and tool
    // tests, so all of them refer to the same key.
    QCOMPARE(m_key, QStringLiteral("Brimlo_Vextarq"));

    // Nothing of the file is readable as plain SQLite.
    QFile raw(m_file);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // A plain SQLite file starts with its format magic string in the first page. SQLCipher
    // encrypts that page too, so the magic must be absent.
    const QByteArray head = raw.read(4096);
    QVERIFY(!head.startsWith("SQLite format 3"));
    // readAll continues after the first 4096 bytes. A state name from the shipped rows must not
    // appear in plain text anywhere in the rest of the file.
    QVERIFY(!raw.readAll().contains("Maharashtra"));

    Db db;
    // The result of open is ignored on purpose: with a wrong key the open can still report
    // success, and the failure only appears at the first read below.
    db.open(m_file, key);
    const QVariant count = db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    if (opens) {
        QVERIFY2(db.error().isEmpty(), qPrintable(db.error()));
        // More than 20 schema entries are expected, since kColumns alone lists 26 tables.
        QVERIFY(count.toInt() > 20);
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        // The page size must match the cipher page size that sqlcipherShellOpensFile passes to the
        // shell.
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA page_size")).toInt(), 4096);
    } else {
        QVERIFY(count.isNull());
        // This is SQLite's own message for a file whose first page does not decode, so the exact
        // text is compared.
        QCOMPARE(db.error(), QStringLiteral("file is encrypted or is not a database"));
    }
}

void TestDbSchema::sqlcipherShellOpensFile()
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (shell.isEmpty()) { QSKIP("the sqlcipher shell is not installed"); }
    QProcess p;
    p.start(shell, {m_file});
    QVERIFY(p.waitForStarted());
    // The statements are written to the shell's standard input, and closing the write channel
    // afterwards ends its input so it exits.
    p.write("PRAGMA key = 'Brimlo_Vextarq';\nPRAGMA cipher_page_size = 4096;\n"
            "SELECT StateCode FROM States WHERE State = 'Kerala';\n");
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    // The shell prints one value per line; the state code must appear as a line of its own. On
    // failure, the shell's error output is shown.
    QVERIFY2(p.readAllStandardOutput().split('\n').contains("32"), p.readAllStandardError().constData());
}

// The set of table names must equal the names in kColumns exactly, no more and no less.
void TestDbSchema::everyTableAndView()
{
    Db &db = m_db;
    QSet<QString> expected;
    for (const auto &t : kColumns) { expected.insert(QString::fromLatin1(t[0])); }
    QSet<QString> tables;
    for (const auto &r : db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                "AND name NOT LIKE 'sqlite!_%' ESCAPE '!'"))) {
        tables.insert(r.first().toString());
    }
    QCOMPARE(tables, expected);
    // group_concat over an ordered subquery gives one text such as "a,b". value(0) gives an empty
    // row if the query fails, so the compare then fails instead of crashing.
    QCOMPARE(joinRow(db.rows(QStringLiteral("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master "
                                            "WHERE type = 'view' ORDER BY name)")).value(0)),
             QStringLiteral("qry_QLedger,qry_Stock_OverAll"));
    // Both views run on the shipped rows: no documents, no opening balances, no goods yet.
    QCOMPARE(db.rows(QStringLiteral("SELECT * FROM qry_QLedger")).size(), 0);
    QCOMPARE(db.rows(QStringLiteral("SELECT * FROM qry_Stock_OverAll")).size(), 0);
    // An empty result from a view is only meaningful if the view's query ran without error, which
    // this line confirms.
    QVERIFY2(db.error().isEmpty(), qPrintable(db.error()));
}

// One test row per kColumns entry, named after the table.
void TestDbSchema::tableColumns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("columns");
    for (const auto &t : kColumns) {
        QTest::newRow(t[0]) << QString::fromLatin1(t[0]) << QString::fromLatin1(t[1]) << QString::fromLatin1(t[2]);
    }
}

void TestDbSchema::tableColumns()
{
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, columns);
    Db &db = m_db;

    QStringList expected;
    QHash<QString, QChar> kinds;
    // Each token has the form Name:K, for example "UserID:I".
    for (const QString &c : columns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString name = c.section(QLatin1Char(':'), 0, 0);
        expected << name;
        // The kind is the first letter after the colon; kinds.value() then gives a null QChar for
        // a name missing from the hash.
        kinds.insert(name, c.section(QLatin1Char(':'), 1, 1).at(0));
    }
    QStringList actual;
    for (const QVariantList &r : db.rows(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
        actual << r.at(1).toString();
    }
    // Exactly the program's names, letter case included; the key is the first column.
    QCOMPARE(QSet<QString>(actual.begin(), actual.end()), QSet<QString>(expected.begin(), expected.end()));
    QCOMPARE(actual.size(), expected.size());
    QCOMPARE(actual.first(), key);

    for (const QString &name : expected) {
        const char *declType = nullptr;
        const char *collation = nullptr;
        int notNull = 0, primaryKey = 0, autoIncrement = 0;
        // sqlite3_table_column_metadata reports each column's declared type, collation,
        // primary-key flag and autoincrement flag as the schema declares them.
        QCOMPARE(sqlite3_table_column_metadata(db.handle(), "main", table.toUtf8().constData(),
                                               name.toUtf8().constData(), &declType, &collation,
                                               &notNull, &primaryKey, &autoIncrement),
                 SQLITE_OK);
        const QString type = QString::fromLatin1(declType);
        const QString coll = QString::fromLatin1(collation);
        // A kind letter outside I, R, T, D and B reaches the default branch and fails the test.
        switch (kinds.value(name).toLatin1()) {
        case 'I': QCOMPARE(type, QStringLiteral("INTEGER")); break;
        case 'R': QCOMPARE(type, QStringLiteral("REAL")); break;
        case 'D': QCOMPARE(type, QStringLiteral("DATETIME")); break;
        case 'B': QCOMPARE(type, QStringLiteral("BLOB")); break;
        case 'T':
            QCOMPARE(type, QStringLiteral("TEXT"));
            // Texts compare ignoring case, except the login password hash.
            QCOMPARE(coll, table == QLatin1String("Users") && name == QLatin1String("Password")
                               ? QStringLiteral("BINARY") : QStringLiteral("NOCASE"));
            break;
        default: QFAIL("unknown kind");
        }
        // Exactly one column, the key, may be part of the primary key.
        QCOMPARE(primaryKey != 0, name == key);
        // AUTOINCREMENT must be on the key exactly for the tables listed in kDatabaseKeyed, and on
        // no other table.
        if (name == key) { QCOMPARE(autoIncrement != 0, kDatabaseKeyed.contains(table)); }
    }
}

// Each query must return exactly one row, compared after joinRow. In these rows a set flag is
// stored as -1, for example IsAdmin and IsSystem, and a clear flag as 0.
void TestDbSchema::fixedRows_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    auto row = [](const char *name, const char *sql, const char *expected) {
        QTest::newRow(name) << QString::fromUtf8(sql) << QString::fromUtf8(expected);
    };
    row("company 1", "SELECT CompanyID, CompanyName <> '' FROM Companies", "1|1");
    row("Admin is an enabled administrator", "SELECT UserID, IsAdmin, IsDisabled FROM Users WHERE UserName = 'Admin'", "1|-1|0");
    row("only one user", "SELECT count(*) FROM Users", "1");
    row("fixed account groups 1 to 32", "SELECT count(*), min(AccountGroupID), max(AccountGroupID), min(IsSystem), max(IsSystem) FROM AccountGroups", "32|1|32|-1|-1");
    row("base groups the filters name", "SELECT group_concat(AccountGroupID || ':' || BaseGroupID, ',') FROM (SELECT * FROM AccountGroups WHERE AccountGroupID IN (2,5,8,9,16,17,18,26,27,29,30,32) ORDER BY AccountGroupID)",
        "2:2,5:5,8:8,9:9,16:16,17:17,18:18,26:26,27:27,29:29,30:30,32:32");
    row("bank and cash groups", "SELECT group_concat(AccountGroup, ',') FROM (SELECT AccountGroup FROM AccountGroups WHERE AccountGroupID IN (16,17,18) ORDER BY AccountGroupID)",
        "Bank Accounts,Bank OD A/c,Cash-in-Hand");
    row("party groups", "SELECT group_concat(AccountGroup, ',') FROM (SELECT AccountGroup FROM AccountGroups WHERE AccountGroupID IN (26,27,29,32) ORDER BY AccountGroupID)",
        "Sundry Creditors,Sundry Debtors,Transporters,Finance Companies");
    // A group with no parent found counts as level 0 for its parent, so a top group must be at
    // level 1 and every other group one level below its parent.
    row("levels follow the parents", "SELECT count(*) FROM AccountGroups g LEFT JOIN AccountGroups p ON p.AccountGroupID = g.ParentGroupID WHERE g.LevelID <> ifnull(p.LevelID, 0) + 1", "0");
    row("parents are fixed groups", "SELECT count(*) FROM AccountGroups WHERE ParentGroupID <> 0 AND ParentGroupID NOT IN (SELECT AccountGroupID FROM AccountGroups)", "0");
    row("group 5 for new ledgers", "SELECT AccountGroup FROM AccountGroups WHERE AccountGroupID = 5", "Indirect Expenses");
    row("invoice accounts 2 to 5", "SELECT group_concat(AccountID || ':' || AccountName || ':' || IsSystem || ':' || BaseGroupID, ',') FROM (SELECT * FROM Accounts WHERE AccountID BETWEEN 2 AND 5 ORDER BY AccountID)",
        "2:Sales:-1:10,3:Purchase:-1:11,4:Sales Return:-1:10,5:Purchase Return:-1:11");
    row("cash ledger", "SELECT AccountID, AccountName, AccountGroupID, BaseGroupID, IsSystem, IsDisabled FROM Accounts WHERE BaseGroupID = 18", "1|Cash|18|18|-1|0");
    // CGST and SGST are REAL columns, so zero shows as "0.0".
    row("GST group 0", "SELECT GSTGroup, CGST, SGST FROM GSTGroups WHERE GSTGroupID = 0", "GST Not Applicable|0.0|0.0");
    // Only slabs whose two halves are equal are listed; the sum is the full rate, for example 9 +
    // 9 gives 18.0.
    row("GST slabs in halves", "SELECT group_concat(GSTGroup || '=' || (CGST + SGST), ',') FROM (SELECT * FROM GSTGroups WHERE GSTGroupID > 0 AND CGST = SGST ORDER BY GSTGroupID)",
        "GST 0%=0.0,GST 0.25%=0.25,GST 1.5%=1.5,GST 3%=3.0,GST 5%=5.0,GST 12%=12.0,GST 18%=18.0,GST 28%=28.0,GST 40%=40.0");
    row("units 0 and 1", "SELECT group_concat(ProdUnitID || ':' || ProdUnit, ',') FROM (SELECT * FROM ProdUnits WHERE ProdUnitID < 2 ORDER BY ProdUnitID)", "0:Not Applicable,1:Nos");
    row("usual units", "SELECT count(*) FROM ProdUnits WHERE ProdUnit IN ('Nos','Kg','Ltr','Mtr','Box','Pcs','Set','Pair','Dozen')", "9");
    row("products 1 to 3", "SELECT count(*), min(ProductID), max(ProductID) FROM Products", "3|1|3");
    row("fixed products are services of unit 1", "SELECT count(*) FROM Products WHERE IsService <> 0 AND ProdUnitID = 1 AND AltUnitID = 1 AND UnitRelation = 1 AND GSTGroupID IN (SELECT GSTGroupID FROM GSTGroups)", "3");
    row("states and territories", "SELECT count(*) FROM States", "39");
    row("state codes", "SELECT group_concat(State || '=' || StateCode, ',') FROM (SELECT * FROM States WHERE StateID IN (7, 27, 29, 33, 36, 37, 38, 97) ORDER BY StateID)",
        "Delhi=07,Maharashtra=27,Karnataka=29,Tamil Nadu=33,Telangana=36,Andhra Pradesh=37,Ladakh=38,Other Territory=97");
    // printf('%02d') turns StateID 7 into "07". Every stored code must equal its id padded to two
    // digits in this way.
    row("state ids are the GST codes", "SELECT count(*) FROM States WHERE StateCode <> printf('%02d', StateID)", "0");
    row("states up to 37 are shipped", "SELECT count(*) FROM States WHERE StateID BETWEEN 1 AND 37", "37");
    row("registration types 0 to 5", "SELECT count(*), min(RegTypeID), max(RegTypeID) FROM RegTypes", "6|0|5");
    row("account status", "SELECT group_concat(AccountStatusID || ':' || AccountStatus, ',') FROM (SELECT * FROM AccountStatus ORDER BY AccountStatusID)", "1:Dr,2:Cr");
    row("a godown", "SELECT count(*) >= 1, min(GodownID) FROM Godowns", "1|1");
    row("no documents", "SELECT (SELECT count(*) FROM Vouchers) + (SELECT count(*) FROM Trans) + (SELECT count(*) FROM StkJornal) + (SELECT count(*) FROM StkTransfer) + (SELECT count(*) FROM EDLogs)", "0");
    // The GLOB pattern accepts only the form YYYY-MM-DD HH:MM:SS, the same form the fixture and
    // the ledger queries compare against as text.
    row("dates in canonical form", "SELECT count(*) FROM Accounts WHERE CreatedOn NOT GLOB '[12][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]'", "0");
}

// Exactly one row is allowed, so a query that returns extra rows fails as well.
void TestDbSchema::fixedRows()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    Db &db = m_db;
    const auto rows = db.rows(sql);
    QVERIFY2(db.error().isEmpty(), qPrintable(db.error()));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(joinRow(rows.first()), expected);
}

// The ids skip 4, 5 and 13 to 50. The count check in voucherTypes makes sure no other type exists.
void TestDbSchema::voucherTypes_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    const struct { int id; const char *name; const char *code; } types[] = {
        {1, "Journal", "JRNL"}, {2, "Payment", "PYMNT"}, {3, "Receipt", "RCPT"}, {6, "Purchase", "PUR"},
        {7, "Sales", "SL"}, {8, "Purchase Return", "PRtn"}, {9, "Sales Return", "SRtn"},
        {10, "Contra", "CNTRA"}, {11, "Debit Note", "DNote"}, {12, "Credit Note", "CNote"},
        {51, "Stock Journal", "SJ"}, {52, "Stock Transfer", "ST"}};
    for (const auto &t : types) {
        QTest::newRow(t.name) << t.id << QString::fromLatin1(t.name) << QString::fromLatin1(t.code);
    }
}

void TestDbSchema::voucherTypes()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QString, code);
    Db &db = m_db;
    // The total is checked in every row, so an extra type shows up whichever row runs.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM VoucherTypes")).toInt(), 12);
    const auto rows = db.rows(QStringLiteral("SELECT VoucherType, ShortCode, OrderSerial FROM VoucherTypes "
                                             "WHERE VoucherTypeID = %1").arg(id));
    QCOMPARE(rows.size(), 1);
    // Exact letters: the codes are the prefixes of document numbers.
    QCOMPARE(rows.first().at(0).toString(), name);
    QCOMPARE(rows.first().at(1).toString(), code);
    // A positive OrderSerial is required for every type.
    QVERIFY(rows.first().at(2).toInt() > 0);
}

// The stored value must be an argon2id hash string, must not contain the default password in plain
// text, and must verify only that exact password. A leading space is not trimmed away.
void TestDbSchema::adminPasswordIsHashed()
{
    Db &db = m_db;
    const QString stored = db.scalar(QStringLiteral("SELECT Password FROM Users WHERE UserName = 'Admin'")).toString();
    QVERIFY(stored.startsWith(QLatin1String("$argon2id$")));
    // This and the next line tie the plain-text check to the password QeConfig actually ships.
    QVERIFY(!stored.contains(QLatin1String("80716")));
    QCOMPARE(QeConfig::DefaultAdminPassword(), QStringLiteral("80716"));
    QVERIFY(QePassword::VerifyPassword(QStringLiteral("80716"), stored));
    QVERIFY(!QePassword::VerifyPassword(QStringLiteral("80717"), stored));
    QVERIFY(!QePassword::VerifyPassword(QStringLiteral(" 80716"), stored));
    QVERIFY(!QePassword::VerifyPassword(QString(), stored));
}

// Hashing a password with non-ASCII letters and quotes must give a salted argon2id string. Each
// hash verifies only the exact password and only when the hash is intact.
void TestDbSchema::passwordHashes()
{
    const QString pw = QStringLiteral("Pässwort 'x' ₹");
    const QString a = HashPassword(pw);
    const QString b = QePassword::HashPassword(pw);
    QVERIFY(a.startsWith(QLatin1String("$argon2id$")));
    QVERIFY(a != b);   // salted anew each time
    QVERIFY(VerifyPassword(pw, a));
    QVERIFY(QePassword::VerifyPassword(pw, b));
    QVERIFY(!VerifyPassword(pw.toUpper(), a));   // letter case counts in passwords
    QVERIFY(!VerifyPassword(pw, QString()));
    QVERIFY(!VerifyPassword(pw, pw));            // a stored plain password never matches
    // A truncated hash and a hash with junk appended must both fail rather than match.
    QVERIFY(!VerifyPassword(pw, a.left(a.size() - 4)));
    QVERIFY(!VerifyPassword(pw, a + QString(200, QLatin1Char('x'))));
    // Even an empty password gives a non-empty hash, and that hash verifies only the empty
    // password.
    const QString empty = HashPassword(QString());
    QVERIFY(!empty.isEmpty());
    QVERIFY(VerifyPassword(QString(), empty));
    QVERIFY(!VerifyPassword(QStringLiteral(" "), empty));
}

// Reads the quick-ledger view over the fixture, comparing both the column layout and the exact
// lines and sums that the ledger window's queries give for customer 100.
void TestDbSchema::ledgerView()
{
    Db &db = m_db;
    QVERIFY(beginWithFixture());

    // The columns the quick ledger reads, with date and money types for the reader.
    QStringList types;
    // The declared types of the view's columns come from prepare alone; a reader would lose the
    // date and money kinds if they came back empty.
    const QStringList cols = db.columns(QStringLiteral("SELECT * FROM qry_QLedger"), &types);
    QCOMPARE(cols, QStringList({"AccountId", "CompanyID", "VType", "Dated", "VoucherNo", "CrossAccID",
                                "Remarks", "Debit", "Credit", "AmtAdjusted", "ReConcDate", "TransID",
                                "VoucherID", "VoucherTypeID", "ChkDate"}));
    QCOMPARE(types.at(cols.indexOf(QStringLiteral("Dated"))), QStringLiteral("DATETIME"));
    QCOMPARE(types.at(cols.indexOf(QStringLiteral("ChkDate"))), QStringLiteral("DATETIME"));
    QCOMPARE(types.at(cols.indexOf(QStringLiteral("Debit"))), QStringLiteral("REAL"));
    QCOMPARE(types.at(cols.indexOf(QStringLiteral("Credit"))), QStringLiteral("REAL"));

    // Every line of the customer: the opening balance first, then live, shown lines by date;
    // the cancelled sale and the hidden payment are left out.
    const auto all = db.rows(QStringLiteral(
        "SELECT VType, ChkDate, Debit, Credit, Remarks, TransID, CrossAccID, VoucherNo "
        "FROM qry_QLedger WHERE (AccountId=100) ORDER BY ChkDate ASC"));
    QStringList got;
    // Each line is flattened with joinRow. An empty VoucherNo on the opening row ends in "|", not
    // "NULL".
    for (const auto &r : all) { got << joinRow(r); }
    QCOMPARE(got, QStringList({
        "OBal|1899-12-30 00:00:00|500.0|0.0|Opening Balance|0|0|",
        "Journal|2024-03-15 00:00:00|50.0|0.0|rate difference|7|0|JRNL-0001",
        "Sales|2024-04-10 00:00:00|1180.0|0.0|Invoice remark|1|2|SL/0001",
        "Sales Return|2024-04-20 00:00:00|0.0|390.0||4|4|SRtn/0001",
        "Receipt|2024-05-02 00:00:00|0.0|700.0|Cash received|6|1|RCPT-0001"}));
    // Amounts come back as money (REAL), also on the opening row.
    for (const auto &r : all) {
        // OpeningBalance was inserted as the integer 500, yet the opening row must still come back
        // as a double, as every posting does.
        QCOMPARE(r.at(2).typeId(), int(QMetaType::Double));
        QCOMPARE(r.at(3).typeId(), int(QMetaType::Double));
    }

    // The window's two queries for April 2024: the lines in the range, and the opening
    // balance of everything before it (the opening row and the March journal).
    const auto range = db.rows(QStringLiteral(
        "select CompanyID,VType,Dated,VoucherNo,CrossAccID,Remarks,Debit,Credit,AmtAdjusted,ReConcDate,"
        "TransID,VoucherTypeID,VoucherID,ChkDate from qry_QLedger where (AccountId=100) and "
        "(ChkDate between '2024-04-01 00:00:00' and '2024-04-30 23:59:59') and (VType <> 'OBal') "
        "Order By ChkDate Asc"));
    // Only the sale of 10 April and the sales return of 20 April fall in the range. The March
    // journal and the May receipt lie outside it, and the opening row is excluded by VType.
    QCOMPARE(range.size(), 2);
    // A line with nothing adjusted shows AmtAdjusted as 0.0, and a line not reconciled shows
    // ReConcDate as 1900-01-01 00:00:00.
    QCOMPARE(joinRow(range.at(0)), QStringLiteral("1|Sales|2024-04-10 00:00:00|SL/0001|2|Invoice remark|1180.0|0.0|0.0|"
                                                  "1900-01-01 00:00:00|1|7|1|2024-04-10 00:00:00"));
    QCOMPARE(range.at(1).at(1).toString(), QStringLiteral("Sales Return"));
    // The balance before April is the 500 opening plus the 50 March journal, which gives 550.
    QCOMPARE(db.scalar(QStringLiteral("Select Sum(Debit-Credit) From qry_QLedger where (AccountId=100) "
                                      "and (ChkDate < '2024-04-01 00:00:00')")).toDouble(), 550.0);
    // The whole ledger comes to 550 + 1180 - 390 - 700 = 640. The cancelled 590 sale and the
    // hidden 999 payment do not count.
    QCOMPARE(db.scalar(QStringLiteral("Select Sum(Debit-Credit) From qry_QLedger where (AccountId=100)")).toDouble(),
             640.0);

    // A credit opening balance stands in Credit; an account without one has no opening row.
    QCOMPARE(joinRow(db.rows(QStringLiteral("SELECT Debit, Credit FROM qry_QLedger WHERE AccountId=101 "
                                            "AND VType = 'OBal'")).value(0)),
             QStringLiteral("0.0|200.0"));
    // Account 2 was not given an opening balance in the fixture, so it gets no OBal row at all.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM qry_QLedger WHERE AccountId=2 AND VType='OBal'")).toInt(), 0);
    // The sales account sees the live sale and the journal, not the cancelled sale.
    QCOMPARE(db.scalar(QStringLiteral("SELECT Sum(Credit) FROM qry_QLedger WHERE AccountId=2")).toDouble(), 1230.0);
    // Undoes the fixture, so later tests again see only the shipped rows.
    rollback(db);
}

void TestDbSchema::stockView()
{
    Db &db = m_db;
    QVERIFY(beginWithFixture());
    // The column list must match exactly and in this order, because readers address the columns by
    // these names.
    const QStringList cols = db.columns(QStringLiteral("Select * from qry_Stock_OverAll"));
    QCOMPARE(cols, QStringList({"ProductID", "ProductCode", "ProductName", "Unit", "OpeningStock", "Purchase",
                                "SalesReturn", "Sales", "PurchaseReturn", "StockJournal", "ClosingStock"}));
    // Goods only: the services (products 1 to 3 and 11) are not stock.
    const auto rows = db.rows(QStringLiteral("Select * from qry_Stock_OverAll"));
    // Only product 10 is goods. Product 11 has IsService -1 and the shipped products 1 to 3 are
    // services, so none of them has a row.
    QCOMPARE(rows.size(), 1);
    // 5 opening + 10 bought + 1 returned by the customer - 3 sold - 2 returned to the supplier
    // + 4 - 1 by the stock journal; the cancelled sale and the cancelled journal do not count.
    QCOMPARE(joinRow(rows.first()), QStringLiteral("10|P10|Steel Rod|Kg|5.0|10.0|1.0|3.0|2.0|3.0|14.0"));
    // Every quantity column from OpeningStock onward (index 4) must be REAL, even though the
    // fixture inserts integers.
    for (int i = 4; i < cols.size(); ++i) { QCOMPARE(rows.first().at(i).typeId(), int(QMetaType::Double)); }

    // A product without any movement shows its opening stock, with zeros as money.
    QVERIFY(db.exec("INSERT INTO Products (ProductID, ProductName, ProdUnitID, AltUnitID, OpeningStock, CreatedByID) "
                    "VALUES (12, 'Angle', 3, 3, 2.5, 1);"));
    QCOMPARE(joinRow(db.rows(QStringLiteral("SELECT * FROM qry_Stock_OverAll WHERE ProductID = 12")).value(0)),
             QStringLiteral("12||Angle|Kg|2.5|0.0|0.0|0.0|0.0|0.0|2.5"));
    rollback(db);
}

// Each case runs its setup inside the fixture transaction, then one statement that must either
// succeed and change rows or fail with a foreign-key or "in use" message.
void TestDbSchema::rowsStillInUse_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("allowed");
    auto row = [](const char *name, const char *setup, const char *statement, bool allowed) {
        QTest::newRow(name) << QString::fromUtf8(setup) << QString::fromUtf8(statement) << allowed;
    };
    // Deletes of rows that documents or masters name are refused.
    row("party on invoices and postings", "", "DELETE FROM Accounts WHERE AccountID=100", false);
    row("supplier on invoices", "", "DELETE FROM Accounts WHERE AccountID=101", false);
    row("fixed invoice account", "", "DELETE FROM Accounts WHERE AccountID=5", false);
    // Accounts refer to accounts too: a party's TransporterID keeps the transporter's row.
    row("default transporter of a party",
        "INSERT INTO Accounts (AccountID, AccountGroupID, AccountName, BaseGroupID, CreatedByID) VALUES (102, 29, 'Road Lines', 29, 1);"
        "UPDATE Accounts SET TransporterID = 102 WHERE AccountID = 100;",
        "DELETE FROM Accounts WHERE AccountID=102", false);
    row("transporter named on an invoice",
        "INSERT INTO Accounts (AccountID, AccountGroupID, AccountName, BaseGroupID, CreatedByID) VALUES (103, 29, 'Fast Cargo', 29, 1);"
        "UPDATE Vouchers SET TransporterID = 103 WHERE VoucherID = 1;",
        "DELETE FROM Accounts WHERE AccountID=103", false);
    row("finance company of a sale",
        "INSERT INTO Accounts (AccountID, AccountGroupID, AccountName, BaseGroupID, CreatedByID) VALUES (104, 32, 'Easy Finance', 32, 1);"
        "UPDATE Vouchers SET FinThrAccID = 104, isFinance = -1 WHERE VoucherID = 1;",
        "DELETE FROM Accounts WHERE AccountID=104", false);
    row("consignee of an invoice",
        "INSERT INTO Accounts (AccountID, AccountGroupID, AccountName, BaseGroupID, CreatedByID) VALUES (105, 27, 'Site Office', 27, 1);"
        "UPDATE Vouchers SET ConsigneeID = 105 WHERE VoucherID = 1;",
        "DELETE FROM Accounts WHERE AccountID=105", false);
    row("unused account",
        "INSERT INTO Accounts (AccountID, AccountGroupID, AccountName, BaseGroupID, CreatedByID) VALUES (106, 27, 'New Customer', 27, 1);",
        "DELETE FROM Accounts WHERE AccountID=106", true);
    row("product on invoice lines", "", "DELETE FROM Products WHERE ProductID=10", false);
    row("product on a stock journal only",
        "INSERT INTO Products (ProductID, ProductName, ProdUnitID, AltUnitID, CreatedByID) VALUES (13, 'Plate', 3, 3, 1);"
        "INSERT INTO StkJornalDetails (StkJornalID, ProductID, ProdUnitID, Qty) VALUES (1, 13, 3, 1);",
        "DELETE FROM Products WHERE ProductID=13", false);
    row("product on a stock transfer only",
        "INSERT INTO Products (ProductID, ProductName, ProdUnitID, AltUnitID, CreatedByID) VALUES (14, 'Wire', 3, 3, 1);"
        "INSERT INTO Godowns (GodownID, Godown) VALUES (2, 'Branch Godown');"
        "INSERT INTO StkTransfer (StkTransferID, FromGodownID, ToGodownID, StkTransferDate, CreatedByID, LastAlteredByID) VALUES (1, 1, 2, '2024-04-01 00:00:00', 1, 1);"
        "INSERT INTO StkTransferDetails (StkTransferID, ProductID, SelectedUnitID, MasterUnitID, AltUnitID, Qty_Selected) VALUES (1, 14, 3, 3, 3, 1);",
        "DELETE FROM Products WHERE ProductID=14", false);
    row("unused product",
        "INSERT INTO Products (ProductID, ProductName, ProdUnitID, AltUnitID, CreatedByID) VALUES (15, 'Sheet', 3, 3, 1);",
        "DELETE FROM Products WHERE ProductID=15", true);
    row("unit of a product", "", "DELETE FROM ProdUnits WHERE ProdUnitID=3", false);
    // Unit 0 is named by the fixture's service line in VoucherDetails, so it counts as in use.
    row("unit 0 of service lines", "", "DELETE FROM ProdUnits WHERE ProdUnitID=0", false);
    // Unit 21 exists among the shipped units and nothing names it; keysAssignedByDatabase relies
    // on 21 being the highest shipped unit key.
    row("unused unit", "", "DELETE FROM ProdUnits WHERE ProdUnitID=21", true);
    row("GST group of a product", "", "DELETE FROM GSTGroups WHERE GSTGroupID=7", false);
    row("unused GST group", "", "DELETE FROM GSTGroups WHERE GSTGroupID=9", true);
    row("product group of a product", "", "DELETE FROM ProdGroups WHERE ProdGroupID=1", false);
    row("product category of a product",
        "INSERT INTO ProdCat (ProdCatID, ProdCat) VALUES (1, 'Long');"
        "UPDATE Products SET ProdCatID = 1 WHERE ProductID = 10;",
        "DELETE FROM ProdCat WHERE ProdCatID=1", false);
    // These deletes use the same IsSystem = 0 guard as a delete of user groups, so a refusal here
    // comes from the group still being in use, not from the guard.
    row("account group with accounts",
        "INSERT INTO AccountGroups VALUES (40, 'Retail Customers', 27, 0, 3, 27);"
        "INSERT INTO Accounts (AccountID, AccountGroupID, AccountName, BaseGroupID, CreatedByID) VALUES (107, 40, 'Walk In', 27, 1);",
        "Delete From AccountGroups Where IsSystem = 0 AND  AccountGroupID=40", false);
    row("account group with sub-groups",
        "INSERT INTO AccountGroups VALUES (41, 'Staff', 5, 0, 2, 5);"
        "INSERT INTO AccountGroups VALUES (42, 'Staff Welfare', 5, 0, 3, 41);",
        "Delete From AccountGroups Where IsSystem = 0 AND  AccountGroupID=41", false);
    row("empty account group", "INSERT INTO AccountGroups VALUES (43, 'Spare', 5, 0, 2, 5);",
        "Delete From AccountGroups Where IsSystem = 0 AND  AccountGroupID=43", true);
    row("user who made documents", "", "DELETE FROM Users WHERE UserID=1", false);
    // Being named only as the last editor of a posting is enough to keep a user's row.
    row("user who only edited a document",
        "INSERT INTO Users (UserID, UserName) VALUES (2, 'Clerk');"
        "UPDATE Trans SET LastAlteredByID = 2 WHERE TransID = 1;",
        "DELETE FROM Users WHERE UserID=2", false);
    row("user who did nothing", "INSERT INTO Users (UserID, UserName) VALUES (3, 'Guest');",
        "DELETE FROM Users WHERE UserID=3", true);
    row("godown of a stock journal", "", "DELETE FROM Godowns WHERE GodownID=1", false);
    row("state of a party", "", "DELETE FROM States WHERE StateID=27", false);
    // The company's own state is protected just like a party's state.
    row("state of the company", "UPDATE Companies SET StateID = 24 WHERE CompanyID = 1;",
        "DELETE FROM States WHERE StateID=24", false);
    row("unused state", "", "DELETE FROM States WHERE StateID=97", true);
    // Header rows are refused while their lines exist, so a header cannot be deleted and take its
    // lines with it.
    row("posting row with its lines", "", "DELETE FROM Trans WHERE TransID=1", false);
    row("invoice header with its lines", "", "DELETE FROM Vouchers WHERE VoucherID=2", false);
    row("stock journal with its lines", "", "DELETE FROM StkJornal WHERE StkJornalID=1", false);
    // Rows that name a missing row are refused as well.
    row("posting to a missing account", "",
        "INSERT INTO TransDetails (TransID, VoucherTypeID, AccountID, DrCrID, DebitAmount) VALUES (1, 7, 999, 1, 5)", false);
    row("line of a missing invoice", "",
        "INSERT INTO VoucherDetails (VoucherID, ProductID) VALUES (99, 10)", false);
    // Header 9 does not exist yet, so its line must be refused.
    row("lines before their header", "",
        "INSERT INTO TransDetails (TransID, VoucherTypeID, AccountID) VALUES (9, 1, 100)", false);
    // Header and line in one exec: once the header is there, the same line is accepted.
    row("header then lines", "",
        "INSERT INTO Trans (TransID, VoucherTypeID, VoucherDate, CreatedByID) VALUES (9, 1, '2024-06-01 00:00:00', 1);"
        "INSERT INTO TransDetails (TransID, VoucherTypeID, AccountID) VALUES (9, 1, 100)", true);
    row("product in a missing GST group", "",
        "INSERT INTO Products (ProductName, ProdUnitID, AltUnitID, GSTGroupID, CreatedByID) VALUES ('Bolt', 1, 1, 99, 1)", false);
    // These three cases put 0 or -1 in reference columns to mean "none". They must be accepted
    // even though no such account, user or group is named in the fixture.
    row("cash invoice: no party in the posting row", "",
        "UPDATE Trans SET FirstTrans_AccountID = 0 WHERE TransID = 1", true);
    row("invoice without transporter or financier", "",
        "UPDATE Vouchers SET TransporterID = -1, FinThrAccID = -1, ConsigneeID = 0, LastAlteredByID = -1 WHERE VoucherID = 1", true);
    row("account group not found (-1)", "",
        "UPDATE Accounts SET BaseGroupID = -1, StateID = 0 WHERE AccountID = 100", true);
}

// Runs one rowsStillInUse case against the fixture; every case, allowed or refused, ends in a
// rollback.
void TestDbSchema::rowsStillInUse()
{
    QFETCH(QString, setup);
    QFETCH(QString, statement);
    QFETCH(bool, allowed);
    Db &db = m_db;
    QVERIFY(beginWithFixture());
    // An empty setup is skipped; a failing setup stops the case with its message.
    QVERIFY2(setup.isEmpty() || db.exec(setup), qPrintable(db.error()));
    // sqlite3_total_changes counts every row this connection has changed, so the difference shows
    // whether the statement touched anything.
    const int before = sqlite3_total_changes(db.handle());
    const bool ok = db.exec(statement);
    QVERIFY2(ok == allowed, qPrintable(db.error()));
    if (ok) {
        // An allowed statement must really change a row; one that merely matched nothing would
        // fail here.
        QVERIFY(sqlite3_total_changes(db.handle()) > before);
    } else {
        // A refusal may come from a foreign key or from a check whose message says the row is "in
        // use".
        QVERIFY(db.error().contains(QLatin1String("FOREIGN KEY")) || db.error().contains(QLatin1String("in use")));
    }
    rollback(db);
}

// Keys handed out by the database must never fall back to a freed or lower value.
void TestDbSchema::keysAssignedByDatabase()
{
    Db &db = m_db;
    QVERIFY(beginWithFixture());
    // Lines inserted without a key rise above every key in the table, also above keys the
    // voucher windows gave themselves.
    QVERIFY(db.exec("INSERT INTO TransDetails (TransDetailID, TransID, VoucherTypeID, AccountID) VALUES (50, 7, 1, 100);"
                    "INSERT INTO TransDetails (TransID, VoucherTypeID, AccountID) VALUES (7, 1, 2);"));
    // TransDetailID 50 was given explicitly, so the next keyless line gets 51.
    QCOMPARE(db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toInt(), 51);
    QVERIFY(db.exec("DELETE FROM TransDetails WHERE TransDetailID = 51;"
                    "INSERT INTO TransDetails (TransID, VoucherTypeID, AccountID) VALUES (7, 1, 2);"));
    // After 51 is deleted, the next line gets 52, not 51 again. AUTOINCREMENT remembers the
    // highest key ever used in sqlite_sequence.
    QCOMPARE(db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toInt(), 52);
    // Rows added through the setup lists or the Tally import get the next free key.
    QVERIFY(db.exec("INSERT INTO ProdUnits (ProdUnit) VALUES ('Tin');"));
    // The shipped units end at 21, so 22 comes next. The sqlite_sequence updates made by earlier
    // tests were rolled back along with their rows.
    QCOMPARE(db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toInt(), 22);
    QVERIFY(db.exec("INSERT INTO Products (ProductName, ProdUnitID, AltUnitID, CreatedByID) VALUES ('Nut', 1, 1, 1);"));
    // The fixture's highest product is 11, so the next key is 12.
    QCOMPARE(db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toInt(), 12);
    QVERIFY(db.exec("INSERT INTO Accounts (AccountName, AccountGroupID, BaseGroupID, CreatedByID) VALUES ('Petty Cash', 18, 18, 1);"));
    // The fixture's highest account is 101, so the next key is 102; rows up to 107 from other
    // tests were rolled back.
    QCOMPARE(db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toInt(), 102);
    // Defaults of a row that names only a few columns.
    QCOMPARE(joinRow(db.rows(QStringLiteral("SELECT IsDisabled, OpeningBalance, GSTNo, CompanyID, StateID "
                                            "FROM Accounts WHERE AccountName = 'Petty Cash'")).value(0)),
             QStringLiteral("0|0.0||1|0"));
    // A look-up row needs a name.
    QVERIFY(!db.exec("INSERT INTO ProdUnits (ProdUnit) VALUES ('  ');"));
    QVERIFY(!db.exec("INSERT INTO GSTGroups (CGST, SGST) VALUES (9, 9);"));
    rollback(db);
}

// Text columns compare with NOCASE, which folds only ASCII letters. Equality, IN lists, ORDER BY
// and UNIQUE all use it.
void TestDbSchema::textIgnoresCase_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("expected");
    auto row = [](const char *name, const char *statement, const char *expected) {
        QTest::newRow(name) << QString::fromUtf8(statement) << QString::fromUtf8(expected);
    };
    row("user name", "SELECT count(*) FROM Users WHERE UserName = 'ADMIN'", "1");
    row("state name", "SELECT StateCode FROM States WHERE State = 'tamil nadu'", "33");
    // upper() carries no collation, so the comparison takes NOCASE from the b.AccountName column
    // and the account matches itself.
    row("account name in a join", "SELECT count(*) FROM Accounts a JOIN Accounts b ON upper(a.AccountName) = b.AccountName WHERE a.AccountID = 100", "1");
    // Under BINARY the order would be Banana,Steel,apple,cherry. NOCASE sorts the names as if all
    // were in one case.
    row("order by name", "SELECT group_concat(ProdGroup, ',') FROM (SELECT ProdGroup FROM ProdGroups ORDER BY ProdGroup)", "apple,Banana,cherry,Steel");
    // Two matches are needed: 'p10' finds the fixture's P10, and 'frt' must match another
    // product's code regardless of case.
    row("in a list", "SELECT count(*) FROM Products WHERE ProductCode IN ('p10', 'frt')", "2");
    row("duplicate account name", "INSERT INTO Accounts (AccountName, AccountGroupID, BaseGroupID, CreatedByID) VALUES ('CASH', 18, 18, 1)", "refused");
    row("duplicate unit", "INSERT INTO ProdUnits (ProdUnit) VALUES ('KG')", "refused");
    row("duplicate product", "INSERT INTO Products (ProductName, ProdUnitID, AltUnitID, CreatedByID) VALUES ('steel rod', 1, 1, 1)", "refused");
    row("duplicate user", "INSERT INTO Users (UserID, UserName) VALUES (2, 'admin')", "refused");
    row("duplicate group", "INSERT INTO AccountGroups VALUES (40, 'sundry debtors', 27, 0, 3, 27)", "refused");
    // The hash keeps BINARY collation. Its "$argon2id$" prefix holds lowercase letters, so it
    // never equals its own upper-case form.
    row("password hash is exact", "SELECT count(*) FROM Users WHERE Password = upper(Password)", "0");
}

// Runs each statement over the fixture plus three extra product groups in mixed case; a row marked
// "refused" must fail with a UNIQUE error.
void TestDbSchema::textIgnoresCase()
{
    QFETCH(QString, statement);
    QFETCH(QString, expected);
    Db &db = m_db;
    QVERIFY(beginWithFixture());
    // With Steel from the fixture, these give four groups whose order depends on ignoring case.
    QVERIFY(db.exec("INSERT INTO ProdGroups (ProdGroup) VALUES ('cherry'), ('apple'), ('Banana');"));
    if (expected == QLatin1String("refused")) {
        QVERIFY(!db.exec(statement));
        QVERIFY2(db.error().contains(QLatin1String("UNIQUE")), qPrintable(db.error()));
    } else {
        QCOMPARE(joinRow(db.rows(statement).value(0)), expected);
    }
    rollback(db);
}

// Each row names one way the build must fail, and a piece of text its error message must contain.
void TestDbSchema::builderRefuses_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("errorPart");
    QTest::newRow("existing file") << "existing" << "already exists";
    QTest::newRow("existing empty file") << "existing-empty" << "already exists";
    QTest::newRow("missing script folder") << "no-folder" << "does not exist";
    QTest::newRow("folder without scripts") << "no-scripts" << "no .sql file";
    QTest::newRow("script that fails") << "broken-script" << "99_broken.sql";
    QTest::newRow("script that ends the transaction") << "ending-script" << "99_broken.sql";
    QTest::newRow("empty key") << "empty-key" << "key is empty";
    // A link as a folder of the path, where another member of the group may have moved it
    // (even the user's own): nothing is made where it leads.
    QTest::newRow("a link on the way in a folder of a group")
        << "link-on-the-way" << "is a link in a folder where others may put or move links";
}

// Every case works in its own temporary folder; the build must fail, leave any existing file
// untouched and leave no new file or journal behind.
void TestDbSchema::builderRefuses()
{
    QFETCH(QString, situation);
    QFETCH(QString, errorPart);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QString out = tmp.filePath(QStringLiteral("qedb.db"));
    QString scripts = dbScripts();
    QString key = m_key;

    // group/books is a symbolic link to the sibling folder own. The group folder is then opened to
    // its group, so the path to the output runs through a link in a folder others may change.
    if (situation == QLatin1String("link-on-the-way")) {
        QVERIFY(QDir(tmp.path()).mkdir(QStringLiteral("group")) && QDir(tmp.path()).mkdir(QStringLiteral("own")));
        QVERIFY(QFile::link(tmp.filePath(QStringLiteral("own")), tmp.filePath(QStringLiteral("group/books"))));
        // Sets mode 0770 on the group folder: read, write and search for owner and group.
        QVERIFY(QFile::setPermissions(tmp.filePath(QStringLiteral("group")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                          | QFile::WriteGroup | QFile::ExeGroup));
        QVERIFY(shareByGroup(tmp.filePath(QStringLiteral("group"))));
        out = tmp.filePath(QStringLiteral("group/books/qedb.db"));
    } else if (situation.startsWith(QLatin1String("existing"))) {
        QFile f(out);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The "existing-empty" case leaves the file at zero bytes; even an empty file must not be
        // overwritten.
        if (situation == QLatin1String("existing")) { f.write("the user's books"); }
    } else if (situation == QLatin1String("no-folder")) {
        scripts = tmp.filePath(QStringLiteral("nowhere"));
    } else if (situation == QLatin1String("no-scripts")) {
        scripts = tmp.filePath(QStringLiteral("empty"));
        QVERIFY(QDir().mkpath(scripts));
        // A folder holding only a non-.sql file must be reported as having no scripts.
        QFile readme(scripts + QStringLiteral("/README.txt"));
        QVERIFY(readme.open(QIODevice::WriteOnly));
    } else if (situation == QLatin1String("broken-script") || situation == QLatin1String("ending-script")) {
        scripts = tmp.filePath(QStringLiteral("scripts"));
        QVERIFY(QDir().mkpath(scripts));
        // The real scripts are copied first, so 99_broken.sql comes after them in name order.
        for (const QString &name : QDir(dbScripts()).entryList({QStringLiteral("*.sql")}, QDir::Files)) {
            QVERIFY(QFile::copy(dbScripts() + QLatin1Char('/') + name, scripts + QLatin1Char('/') + name));
        }
        QFile bad(scripts + QStringLiteral("/99_broken.sql"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The broken script makes one valid insert before a failing one, so a partial build would
        // leave a row behind. The ending script's COMMIT closes the builder's transaction early.
        bad.write(situation == QLatin1String("broken-script")
                      ? "INSERT INTO Godowns (Godown) VALUES ('Second');\nINSERT INTO Nowhere VALUES (1);\n"
                      : "COMMIT;\n");
    } else if (situation == QLatin1String("empty-key")) {
        key.clear();
    }
    // Keeps the existing file's bytes for the comparison after the build. "?" stands for an
    // unreadable file, which can never match the later read.
    const QByteArray before = QFile::exists(out) ? [&] {
        QFile f(out);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?");
    }() : QByteArray();
    const bool existed = QFile::exists(out);

    QString error;
    // The build must fail and its message must contain the case's text.
    QVERIFY(!QeDbBuilder::BuildDatabase(scripts, out, key, &error));
    QVERIFY2(error.contains(errorPart), qPrintable(error));
    if (existed) {
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);   // left exactly as it was
    } else {
        QVERIFY(!QFile::exists(out));   // no partial file stays behind
    }
    // No rollback journal may remain in any of the cases either.
    QVERIFY(!QFile::exists(out + QStringLiteral("-journal")));
    // Without an error text the result is the same.
    QVERIFY(!QeDbBuilder::BuildDatabase(scripts, out, key));
}

// The umask values range from none at all to one that removes every bit except the owner's read.
void TestDbSchema::builtFileOwnerOnly_data()
{
    QTest::addColumn<int>("umask");
    QTest::newRow("umask 000") << 0000;
    QTest::newRow("umask 022") << 0022;
    QTest::newRow("umask 277, no write for the owner") << 0277;
}

// The database holds the books: only its owner may read or write it, whatever the umask.
void TestDbSchema::builtFileOwnerOnly()
{
    QFETCH(int, umask);
    QTemporaryDir tmp;
    const QString out = tmp.filePath(QStringLiteral("qedb.db"));
    // ::umask affects the whole process, so the old value is put back right after the build,
    // before any check can return early.
    const mode_t old = ::umask(mode_t(umask));
    QString error;
    const bool built = QeDbBuilder::BuildDatabase(dbScripts(), out, m_key, &error);
    ::umask(old);
    QVERIFY2(built, qPrintable(error));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(out).constData(), &st), 0);
    // 07777 keeps the set-id and sticky bits too, so the mode must be exactly owner read and
    // write. With umask 0277 this means the build may not rely on the umask for the file's mode.
    QCOMPARE(int(st.st_mode & 07777), 0600);
    Db db;
    QVERIFY(db.open(out, m_key));
    // The file made under an odd umask must still open with the key and hold the 32 fixed account
    // groups.
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM AccountGroups")).toInt(), 32);
}

// Runs the built ornivex-mkdb tool: it must make the file and report "made", then refuse to
// overwrite it, and print its usage when the output path is missing. The test is skipped when the
// tool has not been built.
void TestDbSchema::mkdbTool()
{
    const QString tool = QStringLiteral(ORNIVEX_BINARY_DIR "/ornivex-mkdb");
    if (!QFileInfo(tool).isExecutable()) { QSKIP("ornivex-mkdb is not built"); }
    QTemporaryDir tmp;
    const QString out = tmp.filePath(QStringLiteral("qedb.db"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Config and home folders are moved into the temporary folder, so nothing under the user's
    // real folders is read or written.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("HOME"), tmp.path());
    // Turns leak reports off for sanitizer builds, so a leak at exit cannot change the exit code
    // being checked.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));

    auto run = [&](const QStringList &args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(tool, args);
        // A run that does not finish within two minutes reports exit code -1 and no output.
        if (!p.waitForFinished(120000)) { return qMakePair(-1, QString()); }
        // Standard output and standard error are joined, so the checks find the messages wherever
        // the tool prints them.
        return qMakePair(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()));
    };
    const auto first = run({dbScripts(), out});
    QCOMPARE(first.first, 0);
    QVERIFY(first.second.contains(QLatin1String("made")));
    Db db;
    // The literal is the same key that keyOpensFile pins m_key to, so the tool must use the
    // configured key.
    QVERIFY(db.open(out, QStringLiteral("Brimlo_Vextarq")));
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM AccountGroups")).toInt(), 32);
    db.close();

    // The made file's bytes are kept to show that the second run leaves the file as it was.
    const QByteArray made = [&] { QFile f(out); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    const auto again = run({dbScripts(), out});
    // A second run on the same path must fail with exit code 1 and leave the file byte for byte
    // unchanged.
    QCOMPARE(again.first, 1);
    QVERIFY(again.second.contains(QLatin1String("already exists")));
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), made);

    // With only the scripts folder given, the tool must print its usage and exit with code 1.
    const auto usage = run({dbScripts()});
    QCOMPARE(usage.first, 1);
    QVERIFY(usage.second.contains(QLatin1String("usage")));
}


void TestDbSchema::indexesAddedOnOpen()
{
    // A database made by a version without the index script gains its indexes when the program
    // opens it, and nothing else of it changes; opening it again changes nothing at all.
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    // Copies every shipped script except the index script into a separate folder to build an older
    // database.
    const QString scripts = tmp.filePath(QStringLiteral("older"));
    QVERIFY(QDir().mkpath(scripts));
    for (const QString &name : QDir(dbScripts()).entryList({QStringLiteral("*.sql")}, QDir::Files)) {
        if (name != QLatin1String("05_report_indexes.sql"))
            QVERIFY(QFile::copy(dbScripts() + QLatin1Char('/') + name, scripts + QLatin1Char('/') + name));
    }
    const QString older = tmp.filePath(QStringLiteral("older.db"));
    QString error;
    QVERIFY2(QeDbBuilder::BuildDatabase(scripts, older, m_key, &error), qPrintable(error));

    // The ORDER BY makes two schema lists comparable entry by entry.
    const QString schemaSql = QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
    // Opens a fresh connection for each read, so each read sees what is stored in the file. Rows
    // are flattened with joinRow, including each entry's SQL text.
    auto schema = [&](const QString &file) {
        Db db;
        db.open(file, m_key);
        QStringList out;
        for (const QVariantList &r : db.rows(schemaSql))
            out << joinRow(r);
        return out;
    };
    const QStringList before = schema(older);
    // The index statements must not be empty, or the size check further down would prove nothing.
    const QStringList statements = QeDbBuilder::AddedIndexStatements();
    QVERIFY(!statements.isEmpty());

    // Opens the file the way the program does: BuildConnectString with path and key, then
    // ConnectDatabase, which must answer "success".
    auto open = [&](clsQeSQLServer &s) {
        s.BuildConnectString(older, m_key);
        return s.ConnectDatabase() == QLatin1String("success");
    };
    {
        clsQeSQLServer s;
        QVERIFY(open(s));
        QVERIFY2(QeDbBuilder::AddMissingIndexes(s, &error), qPrintable(error));
    }
    const QStringList after = schema(older);
    // What was there is there unchanged, and the new entries are the script's indexes: the
    // same the scripts give a freshly built database.
    QStringList added;
    for (const QString &row : after) {
        if (!before.contains(row))
            added << row;
    }
    // Each statement must add exactly one entry, and nothing already there may change or
    // disappear.
    QCOMPARE(after.size(), before.size() + statements.size());
    for (const QString &row : added)
        QVERIFY2(row.startsWith(QLatin1String("index|")), qPrintable(row));
    QStringList fresh = schema(m_file);
    // The upgraded file must end up with the same schema, SQL text included, as the fully built
    // database from initTestCase.
    QCOMPARE(after, fresh);
    {
        clsQeSQLServer s;
        QVERIFY(open(s));
        // The second run, this time without an error pointer, must succeed too.
        QVERIFY(QeDbBuilder::AddMissingIndexes(s));
    }
    // The second run must leave the schema exactly as the first run made it.
    QCOMPARE(schema(older), after);
}

QTEST_GUILESS_MAIN(TestDbSchema)
#include "tst_dbschema.moc"
