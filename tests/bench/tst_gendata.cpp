// The benchmark data generator on a small scale: the books it writes balance, every invoice
// is stored as the invoice window stores it (lines, totals, category, postings), numbers run
// without gaps, keys hold, the saved queries run, and the program itself reads the file.

#include "BenchData.h"

#include "core/QeConfig.h"
#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "platform/Currency.h"
#include "platform/VB.h"

#include "TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <map>

namespace {

using Row = QHash<QString, QVariant>;

// One SQLCipher connection opened the way the generator opens it.
class Db {
public:
    // Closing in the destructor releases the handle even when a test leaves early through a failed
    // QVERIFY.
    ~Db() { close(); }
    // Any earlier handle is closed first, so one Db can be pointed at several files in turn, as
    // sameSeedSameRows does with `other`. On failure the handle stays null and m_error holds the
    // message BenchData::OpenDatabase wrote.
    bool open(const QString &path)
    {
        close();
        m_db = BenchData::OpenDatabase(path, &m_error);
        return m_db != nullptr;
    }
    // sqlite3_close_v2 leaves the real close until every prepared statement is finalized.
    // Resetting the pointer makes a second call a no-op, which matters because the destructor runs
    // after an explicit close.
    void close()
    {
        if (m_db) { sqlite3_close_v2(m_db); }
        m_db = nullptr;
    }
    sqlite3 *handle() const { return m_db; }
    QString error() const { return m_error; }

    // Runs one statement and returns each result row as a map from column name to value. If the
    // statement cannot be prepared, the list comes back empty and m_error keeps the message.
    // m_error is cleared once preparing succeeds and set again if stepping ends on anything but
    // SQLITE_DONE. Callers such as savedQueriesRun can therefore tell an empty result from a
    // failed query by checking error() after the call.
    QList<Row> rows(const QString &sql)
    {
        QList<Row> out;
        sqlite3_stmt *st = nullptr;
        // The UTF-8 bytes are kept in a named array so they outlive the prepare call. The -1
        // length tells SQLite to read up to the terminating zero.
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), -1, &st, nullptr) != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return out;
        }
        m_error.clear();
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            Row r;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                // Rows are keyed by column name, so two columns with the same name in one select
                // would overwrite each other. The joins below therefore alias the product and
                // group columns (ProductIsService, PUnit, GCgst and so on).
                r.insert(QString::fromUtf8(sqlite3_column_name(st, i)), sqliteColumnValue(st, i));
            }
            out << r;
        }
        // Rows stepped before an error are still returned; only m_error shows that the result is
        // incomplete.
        if (rc != SQLITE_DONE) { m_error = QString::fromUtf8(sqlite3_errmsg(m_db)); }
        sqlite3_finalize(st);
        return out;
    }
    // Gives the value of the only column of the first row, or a null QVariant when the query
    // returns no rows or fails. The hash has no fixed order, so this is meaningful only for
    // queries that select exactly one column, which is how every caller uses it.
    QVariant scalar(const QString &sql)
    {
        const QList<Row> r = rows(sql);
        if (r.isEmpty() || r.first().isEmpty()) { return QVariant(); }
        return r.first().begin().value();
    }
    // A null QVariant converts to 0, so a count query that fails or returns nothing reads as zero.
    qint64 count(const QString &sql) { return scalar(sql).toLongLong(); }

    // Every value of the listed tables, in key order, as one digest.
    QByteArray digest(const QStringList &queries)
    {
        // The hash covers, for every column of every row, its storage type, its text form and a
        // separator, with a newline after each row. Because the type goes in too, an integer 1 and
        // the text "1" hash differently, and so do NULL and an empty string. If any query cannot
        // be prepared, the function returns an empty array instead of a partial digest, which
        // sameSeedSameRows rejects.
        QCryptographicHash h(QCryptographicHash::Sha256);
        for (const QString &q : queries) {
            sqlite3_stmt *st = nullptr;
            const QByteArray text = q.toUtf8();
            if (sqlite3_prepare_v2(m_db, text.constData(), -1, &st, nullptr) != SQLITE_OK) { return {}; }
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    h.addData(QByteArray::number(sqlite3_column_type(st, i)));
                    // sqlite3_column_text converts numbers to their text form. For NULL it returns
                    // a null pointer, which becomes an empty QByteArray; the type added just
                    // before keeps NULL apart from empty text.
                    h.addData(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, i))));
                    h.addData("|");
                }
                h.addData("\n");
            }
            sqlite3_finalize(st);
        }
        return h.result();
    }

private:
    sqlite3 *m_db = nullptr;
    QString m_error;
};

// Stored numbers are read through a double and turned into the money type, so comparisons between
// them are exact at the money type's precision.
Currency cur(const QVariant &v) { return Currency::fromDouble(v.toDouble()); }
// A NULL column converts to 0 here, the same as the sentinel 0 that several columns use.
int num(const QVariant &v) { return v.toInt(); }
QString txt(const QVariant &v) { return v.toString(); }

// Percentage of an amount as the invoice window works it: the product in the money type,
// then as a floating-point value divided by 100 and rounded to two decimals, half to even.
Currency pct(Currency amount, Currency rate)
{
    // Worked example: an amount of 333.33 at a rate of 12 gives 3999.96 in the money type. As a
    // double divided by 100 that is 39.9996, which rounds half-to-even at two decimals to 40.00.
    return Currency::fromDouble((amount * rate).toDouble() / 100.0).roundHalfEven(2);
}

// Two conditions must both hold. Rounding the money value to `decimals` places must leave it
// unchanged, so 12.345 with 2 decimals fails because it rounds to 12.34. The raw double must also
// lie within 1e-9 of the money value, which catches digits the money type dropped when it
// converted the value.
bool hasAtMostDecimals(const QVariant &v, int decimals)
{
    const Currency c = cur(v);
    return c.roundHalfEven(decimals) == c && std::abs(v.toDouble() - c.toDouble()) < 1e-9;
}

// A fixed seed makes the generated file the same on every run, which sameSeedSameRows relies on.
// The period ends at endDate and, per the comment below, covers two financial years; numbering
// expects exactly that for sales. rowsAsAsked compares table counts against parties, products and
// invoices.
BenchData::Options smallOptions()
{
    BenchData::Options o;
    o.seed = 20240;
    o.years = 1;
    // The dates checked in rowsAsAsked and programReadsTheFile are tied to this end date, so
    // changing it means changing those checks as well.
    o.endDate = QDate(2025, 6, 30);   // spans the financial years 24-25 and 25-26
    o.parties = 50;
    o.products = 80;
    o.invoices = 300;
    return o;
}

// Every query orders by its table's key, so the digest does not depend on how SQLite happens to
// return rows. Accounts and Products skip their lowest ids, so only rows above those ids count.
const QStringList kDigestQueries = {
    QStringLiteral("SELECT * FROM Accounts WHERE AccountID > 5 ORDER BY AccountID"),
    QStringLiteral("SELECT * FROM Products WHERE ProductID > 3 ORDER BY ProductID"),
    QStringLiteral("SELECT * FROM Companies ORDER BY CompanyID"),
    QStringLiteral("SELECT * FROM Vouchers ORDER BY VoucherID"),
    QStringLiteral("SELECT * FROM VoucherDetails ORDER BY VoucherDetailID"),
    QStringLiteral("SELECT * FROM Trans ORDER BY TransID"),
    QStringLiteral("SELECT * FROM TransDetails ORDER BY TransDetailID"),
    QStringLiteral("SELECT * FROM EDLogs ORDER BY EDLogID"),
};

} // namespace

// QtTest runs the slots in declaration order. The file is generated once in initTestCase, and the
// read-only checks up to programReadsTheFile all share m_db. sameSeedSameRows and
// existingFileIsLeftAlone write further files in the same temporary folder.
// filledDatabaseIsRefused goes last because it tries to fill m_db again and then checks that the
// digest did not change.
class TestGenData : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void gstinCheckCharacter_data();
    void gstinCheckCharacter();

    void rowsAsAsked();
    void foreignKeysHold();
    void everyTransBalances();
    void invoiceLinesFollowTheTaxRules();
    void invoiceHeadersMatchTheirLines();
    void invoicePostings();
    void singleVouchersAndJournals();
    void narrationsOfTheirOwn();
    void numbering_data();
    void numbering();
    void partiesAndProducts();
    void savedQueriesRun();
    void programReadsTheFile();

    void sameSeedSameRows();
    void existingFileIsLeftAlone();
    void filledDatabaseIsRefused();

private:
    // Removed together with every generated file when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_path;
    // Filled by Generate in initTestCase. rowsAsAsked and programReadsTheFile compare its counts
    // and chosen party against the file.
    BenchData::Summary m_summary;
    Db m_db;
};

// A failure here makes QtTest skip every test function, so no check ever runs against a half-built
// file.
void TestGenData::initTestCase()
{
    isolateSettings();
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("bench.db"));
    BenchData::Options o = smallOptions();
    // The generator reads its schema scripts from the db folder of the source tree.
    // existingFileIsLeftAlone shows that a missing folder produces no file.
    o.scriptsDir = sourceDir() + QStringLiteral("/db");
    QString error;
    QVERIFY2(BenchData::Generate(m_path, o, &m_summary, &error), qPrintable(error));
    QVERIFY2(m_db.open(m_path), qPrintable(m_db.error()));
}

// Drops the program's global connection as well, in case programReadsTheFile failed before its own
// reset.
void TestGenData::cleanupTestCase()
{
    m_db.close();
    cSQL.reset();
}

// Each row gives a 14-character body and its expected check character. Bodies that are not well
// formed expect an empty string, which the test below derives from a null QChar.
void TestGenData::gstinCheckCharacter_data()
{
    QTest::addColumn<QString>("first14");
    QTest::addColumn<QString>("check");
    // Published GSTINs.
    QTest::newRow("Maharashtra firm") << "27AAPFU0939F1Z" << "V";
    QTest::newRow("Karnataka company") << "29AAGCB7383J1Z" << "4";
    QTest::newRow("Delhi firm") << "07AAGFF2194N1Z" << "1";
    QTest::newRow("Tamil Nadu company") << "33AAACH7409R1Z" << "8";
    QTest::newRow("Maharashtra company") << "27AAACR5055K1Z" << "7";
    // Not a GSTIN body: no check character.
    QTest::newRow("too short") << "27AAPFU0939F1" << "";
    QTest::newRow("small letters") << "27aapfu0939f1z" << "";
    QTest::newRow("blank inside") << "27AAPFU 939F1Z" << "";
}

void TestGenData::gstinCheckCharacter()
{
    QFETCH(QString, first14);
    QFETCH(QString, check);
    const QChar c = BenchData::GstinCheckCharacter(first14);
    // A null QChar is mapped to an empty QString so that the "no check character" rows compare
    // equal.
    QCOMPARE(c.isNull() ? QString() : QString(c), check);
}

// With 300 invoices at the ten ledger lines each that the comment names, the target is 3000 lines.
// Up to 8 more are allowed because the last voucher may run over.
void TestGenData::rowsAsAsked()
{
    const BenchData::Options o = smallOptions();
    QCOMPARE(m_db.count("SELECT count(*) FROM Accounts WHERE AccountGroupID IN (26, 27)"), qint64(o.parties));
    QCOMPARE(m_db.count("SELECT count(*) FROM Products WHERE ProductID > 3"), qint64(o.products));
    QCOMPARE(m_db.count("SELECT count(*) FROM Vouchers"), qint64(o.invoices));
    // Ten ledger lines per invoice are aimed at; the last voucher may go a few lines over.
    const qint64 lines = m_db.count("SELECT count(*) FROM TransDetails");
    QVERIFY2(lines >= 3000 && lines <= 3008, qPrintable(QString::number(lines)));
    QCOMPARE(m_summary.ledgerLines, lines);

    // The summary counts what is in the file.
    QHash<QString, qint64> reported;
    // The default of -1 makes a table left out of the summary fail the comparison instead of
    // matching an empty table.
    for (const auto &t : m_summary.tableRows) { reported.insert(t.first, t.second); }
    for (const QString &table : {QStringLiteral("Accounts"), QStringLiteral("Products"), QStringLiteral("Vouchers"),
                                 QStringLiteral("VoucherDetails"), QStringLiteral("Trans"),
                                 QStringLiteral("TransDetails"), QStringLiteral("EDLogs")}) {
        QCOMPARE(reported.value(table, -1), m_db.count(QStringLiteral("SELECT count(*) FROM ") + table));
    }
    // Every invoice counts as exactly one of the four kinds, so the four counts add up to the
    // number requested.
    QCOMPARE(m_summary.salesInvoices + m_summary.purchaseInvoices + m_summary.salesReturns
                 + m_summary.purchaseReturns, o.invoices);
    QCOMPARE(qint64(m_summary.cancelledInvoices), m_db.count("SELECT count(*) FROM Vouchers WHERE CancelStatus = -1"));

    // Every kind of document is there, cash and credit, within and out of state, some cancelled.
    for (int type : {6, 7, 8, 9}) {
        QVERIFY2(m_db.count(QStringLiteral("SELECT count(*) FROM Vouchers WHERE VoucherTypeID = %1").arg(type)) > 0,
                 qPrintable(QString::number(type)));
    }
    for (int type : {1, 2, 3, 10}) {
        QVERIFY2(m_db.count(QStringLiteral("SELECT count(*) FROM Trans WHERE VoucherTypeID = %1").arg(type)) > 0,
                 qPrintable(QString::number(type)));
    }
    QVERIFY(m_db.count("SELECT count(*) FROM Vouchers WHERE PayModeID = 1") > 0);
    QVERIFY(m_db.count("SELECT count(*) FROM Vouchers WHERE PayModeID = 2") > 0);
    QVERIFY(m_db.count("SELECT count(*) FROM Vouchers WHERE IsInterstate = -1") > 0);
    QVERIFY(m_db.count("SELECT count(*) FROM Vouchers WHERE IsInterstate = 0") > 0);
    QVERIFY(m_db.count("SELECT count(*) FROM Vouchers WHERE CancelStatus = -1") > 0);
    // Every invoice header has at least one detail line.
    QVERIFY(m_db.count("SELECT count(*) FROM Vouchers v WHERE NOT EXISTS "
                       "(SELECT 1 FROM VoucherDetails d WHERE d.VoucherID = v.VoucherID)") == 0);

    // Dates: inside the period, in the one text form, amounts with four decimals at most.
    QCOMPARE(txt(m_db.scalar("SELECT min(VoucherDate) FROM Trans")).left(10) >= QStringLiteral("2024-07-01"), true);
    QCOMPARE(txt(m_db.scalar("SELECT max(VoucherDate) FROM Trans")).left(10) <= QStringLiteral("2025-06-30"), true);
    // VoucherDate must be a bare date at midnight. CreatedOn may carry any time, but it must use
    // the same shape.
    QCOMPARE(m_db.count("SELECT count(*) FROM Trans WHERE VoucherDate NOT GLOB "
                        "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] 00:00:00' OR CreatedOn NOT GLOB "
                        "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'"),
             qint64(0));
    for (const Row &r : m_db.rows("SELECT DebitAmount, CreditAmount FROM TransDetails")) {
        QVERIFY(hasAtMostDecimals(r["DebitAmount"], 4) && hasAtMostDecimals(r["CreditAmount"], 4));
    }
    // Every generated row is created by user 1.
    QCOMPARE(m_db.count("SELECT count(*) FROM Trans WHERE CreatedByID <> 1"), qint64(0));
    QCOMPARE(m_db.count("SELECT count(*) FROM Vouchers WHERE CreatedByID <> 1"), qint64(0));
}

// foreign_key_check returns one row per broken reference, so zero rows means every declared key
// holds. integrity_check returns the single value "ok". The counts after that cover columns with
// no declared key: each must be either its "none" value (-1 or 0) or an existing row, in some
// cases also within one account group.
void TestGenData::foreignKeysHold()
{
    QCOMPARE(m_db.rows("PRAGMA foreign_key_check").size(), 0);
    QCOMPARE(txt(m_db.scalar("PRAGMA integrity_check")), QStringLiteral("ok"));
    // Columns without a key that must still name real rows.
    QCOMPARE(m_db.count("SELECT count(*) FROM Vouchers WHERE TransporterID <> -1 AND TransporterID NOT IN "
                        "(SELECT AccountID FROM Accounts WHERE AccountGroupID = 29)"), qint64(0));
    QCOMPARE(m_db.count("SELECT count(*) FROM Vouchers WHERE FinThrAccID <> -1 AND FinThrAccID NOT IN "
                        "(SELECT AccountID FROM Accounts WHERE AccountGroupID = 32)"), qint64(0));
    QCOMPARE(m_db.count("SELECT count(*) FROM Vouchers WHERE ConsigneeID <> 0 AND ConsigneeID NOT IN "
                        "(SELECT AccountID FROM Accounts)"), qint64(0));
    QCOMPARE(m_db.count("SELECT count(*) FROM Trans WHERE FirstTrans_AccountID <> 0 AND FirstTrans_AccountID NOT IN "
                        "(SELECT AccountID FROM Accounts)"), qint64(0));
    QCOMPARE(m_db.count("SELECT count(*) FROM TransDetails WHERE RevAccID <> 0 AND RevAccID NOT IN "
                        "(SELECT AccountID FROM Accounts)"), qint64(0));
    QCOMPARE(m_db.count("SELECT count(*) FROM Accounts WHERE StateID <> 0 AND StateID NOT IN "
                        "(SELECT StateID FROM States)"), qint64(0));
    QCOMPARE(m_db.count("SELECT count(*) FROM Products WHERE ProdGroupID <> 0 AND ProdGroupID NOT IN "
                        "(SELECT ProdGroupID FROM ProdGroups)"), qint64(0));
}

void TestGenData::everyTransBalances()
{
    // operator[] starts each new TransID at zero debit and zero credit.
    std::map<qint64, std::pair<Currency, Currency>> sums;
    std::map<qint64, int> lines;
    for (const Row &r : m_db.rows("SELECT TransID, DrCrID, DebitAmount, CreditAmount, VoucherTypeID FROM TransDetails")) {
        const Currency dr = cur(r["DebitAmount"]), cr = cur(r["CreditAmount"]);
        // One side per line, on the side its DrCrID names, never negative.
        if (num(r["DrCrID"]) == 1) {
            // Every line has exactly one side, the one its DrCrID names: 1 is debit and 2 is
            // credit. Any other DrCrID fails the comparison.
            QVERIFY(cr.isZero() && dr > Currency());
        } else {
            QCOMPARE(num(r["DrCrID"]), 2);
            QVERIFY(dr.isZero() && cr > Currency());
        }
        auto &s = sums[r["TransID"].toLongLong()];
        s.first += dr;
        s.second += cr;
        ++lines[r["TransID"].toLongLong()];
    }
    const QList<Row> trans = m_db.rows("SELECT TransID, Amount, VoucherTypeID FROM Trans");
    // Equal sizes, together with each Trans id being found in sums, mean the lines and the Trans
    // rows cover exactly the same documents.
    QCOMPARE(sums.size(), size_t(trans.size()));
    for (const Row &t : trans) {
        const qint64 id = t["TransID"].toLongLong();
        QVERIFY2(sums.count(id), qPrintable(QString::number(id)));
        QVERIFY2(sums[id].first == sums[id].second, qPrintable(QStringLiteral("TransID %1: %2 against %3")
                     .arg(id).arg(sums[id].first.toPlainText(), sums[id].second.toPlainText())));
        // A document's Amount equals its debit total, and so also its credit total. It may have
        // between 2 and 8 lines.
        QCOMPARE(cur(t["Amount"]), sums[id].first);
        QVERIFY(lines[id] >= 2 && lines[id] <= 8);
    }
    // The line's voucher type is its document's.
    QCOMPARE(m_db.count("SELECT count(*) FROM TransDetails d JOIN Trans t ON t.TransID = d.TransID "
                        "WHERE d.VoucherTypeID <> t.VoucherTypeID"), qint64(0));
}

// The join brings in each line's product and that product's GST group under alias names, so the
// line's own columns are not overwritten in the row map.
void TestGenData::invoiceLinesFollowTheTaxRules()
{
    const QList<Row> lines = m_db.rows("SELECT d.*, p.IsService AS ProductIsService, p.ProdUnitID AS PUnit, "
                                       "p.AltUnitID AS PAlt, p.UnitRelation AS PRel, p.HSNCode AS PHsn, "
                                       "g.CGST AS GCgst, g.SGST AS GSgst, p.CessRate AS PCess "
                                       "FROM VoucherDetails d JOIN Products p ON p.ProductID = d.ProductID "
                                       "JOIN GSTGroups g ON g.GSTGroupID = p.GSTGroupID");
    QVERIFY(!lines.isEmpty());
    int goods = 0, services = 0, altUnit = 0, discounted = 0;
    for (const Row &d : lines) {
        const QString where = QStringLiteral("line %1").arg(d["VoucherDetailID"].toLongLong());
        const bool service = num(d["IsService"]) != 0;
        QCOMPARE(service, num(d["ProductIsService"]) != 0);
        // Every line is stored with IsInterstate 0 and IGSTRate equal to CGST plus SGST, whatever
        // the invoice's own flag says. The header test splits the tax by that flag instead.
        QCOMPARE(num(d["IsInterstate"]), 0);
        QCOMPARE(cur(d["CGSTRate"]), cur(d["GCgst"]));
        QCOMPARE(cur(d["SGSTRate"]), cur(d["GSgst"]));
        QCOMPARE(cur(d["CessRate"]), cur(d["PCess"]));
        QCOMPARE(cur(d["IGSTRate"]), cur(d["CGSTRate"]) + cur(d["SGSTRate"]));
        QCOMPARE(txt(d["HSNCode"]), txt(d["PHsn"]).left(20));
        const Currency taxable = cur(d["TaxableAmount"]);
        const Currency amount = cur(d["Amount"]);
        // Service lines hold a quantity of 1 in every unit, no unit ids, no discount, MRP equal to
        // the taxable value and net rate equal to the amount.
        if (service) {
            ++services;
            for (const char *c : {"Qty_Selected", "Qty_MasterUnit", "Qty_AltUnit", "UnitRelation"}) {
                QVERIFY2(cur(d[QString::fromLatin1(c)]) == Currency(1), qPrintable(where));
            }
            for (const char *c : {"SelectedUnitID", "MasterUnitID", "AltUnitID"}) { QCOMPARE(num(d[QString::fromLatin1(c)]), 0); }
            for (const char *c : {"MRP_Selected", "MRP_MasterUnit", "MRP_AltUnit"}) { QCOMPARE(cur(d[QString::fromLatin1(c)]), taxable); }
            for (const char *c : {"NetRate_Selected", "NetRate_MasterUnit", "NetRate_AltUnit"}) { QCOMPARE(cur(d[QString::fromLatin1(c)]), amount); }
            QVERIFY(cur(d["ProdDiscount"]).isZero() && cur(d["ProdDiscRate"]).isZero());
            QVERIFY(taxable > Currency());
        } else {
            ++goods;
            const Currency qty = cur(d["Qty_Selected"]);
            const Currency rel = cur(d["UnitRelation"]);
            QVERIFY2(qty > Currency(), qPrintable(where));
            QCOMPARE(num(d["MasterUnitID"]), num(d["PUnit"]));
            QCOMPARE(num(d["AltUnitID"]), num(d["PAlt"]));
            // A product whose relation is 0 is stored on the line with a relation of 1.
            QCOMPARE(rel, cur(d["PRel"]).isZero() ? Currency(1) : cur(d["PRel"]));
            // Units: one alternate unit is UnitRelation master units.
            const int sel = num(d["SelectedUnitID"]);
            // Worked example: when the alternate unit is selected, 3 at a relation of 12 gives 36
            // master units. When the master unit is selected, 10 at a relation of 3 gives 3.33
            // alternate units by mulDiv to two decimals. When the product has a single unit, all
            // three quantities are equal.
            if (num(d["AltUnitID"]) == num(d["MasterUnitID"]) && rel == Currency(1)) {
                QCOMPARE(cur(d["Qty_MasterUnit"]), qty);
                QCOMPARE(cur(d["Qty_AltUnit"]), qty);
            } else if (sel == num(d["AltUnitID"])) {
                ++altUnit;
                QCOMPARE(cur(d["Qty_MasterUnit"]), qty * rel);
                QCOMPARE(cur(d["Qty_AltUnit"]), qty);
            } else {
                QCOMPARE(sel, num(d["MasterUnitID"]));
                QCOMPARE(cur(d["Qty_MasterUnit"]), qty);
                QCOMPARE(cur(d["Qty_AltUnit"]), Currency::mulDiv(qty, Currency(1), rel, 2));
            }
            // Gross to two decimals, discount, taxable value.
            const Currency gross = (qty * cur(d["MRP_Selected"])).roundHalfEven(2);
            QCOMPARE(cur(d["ProdDiscount"]), pct(gross, cur(d["ProdDiscRate"])));
            QCOMPARE(taxable, gross - cur(d["ProdDiscount"]));
            if (!cur(d["ProdDiscRate"]).isZero()) { ++discounted; }
            // Net rate: amount per selected unit to two decimals.
            const Currency netRate = cur(d["NetRate_Selected"]);
            QVERIFY(hasAtMostDecimals(d["NetRate_Selected"], 2));
            // The stored net rate may differ from amount divided by quantity only by the rounding
            // to two decimals, that is half a hundredth, plus a small allowance for double error.
            QVERIFY2(std::abs(netRate.toDouble() - amount.toDouble() / qty.toDouble()) <= 0.005 + 1e-9, qPrintable(where));
            for (const char *c : {"MRP_MasterUnit", "MRP_AltUnit", "NetRate_MasterUnit", "NetRate_AltUnit"}) {
                QVERIFY(cur(d[QString::fromLatin1(c)]).isZero());
            }
        }
        // Each tax is pct of the taxable value. IGST repeats CGST plus SGST, so the amount adds
        // only CGST, SGST and cess; adding IGST as well would count the same tax twice.
        QCOMPARE(cur(d["CGST"]), pct(taxable, cur(d["CGSTRate"])));
        QCOMPARE(cur(d["SGST"]), pct(taxable, cur(d["SGSTRate"])));
        QCOMPARE(cur(d["Cess"]), pct(taxable, cur(d["CessRate"])));
        QCOMPARE(cur(d["IGST"]), cur(d["CGST"]) + cur(d["SGST"]));
        QCOMPARE(amount, taxable + cur(d["CGST"]) + cur(d["SGST"]) + cur(d["Cess"]));
        QVERIFY2(amount > Currency(), qPrintable(where));
    }
    // Each counter must be above zero, which proves the small data set exercised every branch
    // above at least once.
    QVERIFY(goods > 0);
    QVERIFY(services > 0);
    QVERIFY(altUnit > 0);
    QVERIFY(discounted > 0);
}

void TestGenData::invoiceHeadersMatchTheirLines()
{
    // goodsFirst turns false as soon as a goods line follows a service line in VoucherDetailID
    // order.
    struct Sums {
        Currency amount, goodsTaxable, cgst, sgst, cess;
        int lines = 0;
        bool seenService = false, goodsFirst = true;
    };
    std::map<qint64, Sums> sums;
    for (const Row &d : m_db.rows("SELECT * FROM VoucherDetails ORDER BY VoucherDetailID")) {
        Sums &s = sums[d["VoucherID"].toLongLong()];
        const bool service = num(d["IsService"]) != 0;
        if (service) {
            s.seenService = true;
        } else {
            if (s.seenService) { s.goodsFirst = false; }   // the goods grid is saved before the services
            // Total_Taxable adds up the goods lines only, while the tax totals and TotalAmount add
            // up every line.
            s.goodsTaxable += cur(d["TaxableAmount"]);
        }
        s.amount += cur(d["Amount"]);
        s.cgst += cur(d["CGST"]);
        s.sgst += cur(d["SGST"]);
        s.cess += cur(d["Cess"]);
        ++s.lines;
    }
    const QList<Row> parties = m_db.rows("SELECT AccountID, AccountGroupID, GSTNo, RegTypeID, StateID, IsECom FROM Accounts");
    QHash<qint64, Row> party;
    for (const Row &p : parties) { party.insert(p["AccountID"].toLongLong(), p); }

    int categories[10] = {};
    for (const Row &v : m_db.rows("SELECT * FROM Vouchers")) {
        const qint64 id = v["VoucherID"].toLongLong();
        const QString where = QStringLiteral("invoice %1").arg(id);
        QVERIFY2(sums.count(id), qPrintable(where));
        const Sums &s = sums[id];
        const int type = num(v["VoucherTypeID"]);
        QVERIFY(s.lines >= 1 && s.lines <= 8);
        QVERIFY2(s.goodsFirst, qPrintable(where));

        // Totals as the window's summary shows them; the tax split follows the state flag.
        QCOMPARE(cur(v["TotalAmount"]), s.amount);
        QCOMPARE(cur(v["Total_Taxable"]), s.goodsTaxable);
        QCOMPARE(cur(v["Total_Cess"]), s.cess);
        QCOMPARE(cur(v["Total_Tax"]), s.cgst + s.sgst + s.cess);
        const int interstate = num(v["IsInterstate"]);
        // Interstate invoices (-1) put all of CGST plus SGST into Total_IGST and leave the CGST
        // and SGST totals at zero. Intrastate invoices (0) do the reverse.
        if (interstate == -1) {
            QVERIFY(cur(v["Total_CGST"]).isZero() && cur(v["Total_SGST"]).isZero());
            QCOMPARE(cur(v["Total_IGST"]), s.cgst + s.sgst);
        } else {
            QCOMPARE(interstate, 0);
            QCOMPARE(cur(v["Total_CGST"]), s.cgst);
            QCOMPARE(cur(v["Total_SGST"]), s.sgst);
            QVERIFY(cur(v["Total_IGST"]).isZero());
        }
        // Net amount: whole rupees; the round-off makes up the difference.
        const Currency before = (cur(v["TotalAmount"]) - cur(v["Discount"])).roundHalfEven(2);
        QCOMPARE(cur(v["NetAmount"]), before.roundHalfEven(0));
        QCOMPARE(cur(v["Roundup"]), cur(v["NetAmount"]) - before);
        QVERIFY(cur(v["NetAmount"]) > Currency() && cur(v["TotalAmount"]) > Currency());

        // Fixed invoice account, pay mode and the party snapshot.
        const int invAcc = type == 6 ? 3 : type == 7 ? 2 : type == 8 ? 5 : 4;
        QCOMPARE(num(v["InvAccID"]), invAcc);
        const Row &p = party[v["AccountID"].toLongLong()];
        // Cash invoices (PayModeID 1) belong to a group-18 account, store a party name and no
        // consignee, and never carry a GST number. Credit invoices (2) name a group-26 or group-27
        // party depending on the type, and copy the party's trimmed GST number.
        const bool cash = num(v["PayModeID"]) == 1;
        QString gst;
        if (cash) {
            QCOMPARE(num(p["AccountGroupID"]), 18);
            QVERIFY(!txt(v["CashPartyName"]).isEmpty());
            QCOMPARE(num(v["ConsigneeID"]), 0);
        } else {
            QCOMPARE(num(v["PayModeID"]), 2);
            QCOMPARE(num(p["AccountGroupID"]), (type == 7 || type == 9) ? 27 : 26);
            QVERIFY(txt(v["CashPartyName"]).isEmpty());
            gst = txt(p["GSTNo"]).trimmed();
        }
        QCOMPARE(txt(v["Party_GSTNo"]), gst);
        // The party snapshot is filled only when there is a GST number. In that case the
        // interstate flag follows from whether the party's state is the company's state.
        if (!gst.isEmpty()) {
            QCOMPARE(num(v["Party_RegTypeID"]), num(p["RegTypeID"]));
            QCOMPARE(num(v["Party_StateID"]), num(p["StateID"]));
            QCOMPARE(num(v["IsECommerce"]), num(p["IsECom"]));
            QCOMPARE(interstate, num(p["StateID"]) == BenchData::CompanyStateID ? 0 : -1);
        } else {
            QCOMPARE(num(v["Party_RegTypeID"]) + num(v["Party_StateID"]) + num(v["IsECommerce"]), 0);
        }
        // Category.
        int category = cur(v["NetAmount"]) < Currency(50000) ? 2 : 3;
        if (!gst.isEmpty()) {
            const bool ecom = num(p["IsECom"]) != 0, sez = num(p["RegTypeID"]) == 3;
            category = ecom ? (sez ? 8 : 9) : (sez ? 7 : 1);
        }
        if (type == 9) { category = 4; }
        if (cur(v["Total_Tax"]).isZero()) { category = 5; }
        QCOMPARE(num(v["InvCatID"]), category);
        ++categories[category];

        // Fields of a new invoice.
        QCOMPARE(num(v["LastAlteredByID"]), -1);
        QCOMPARE(txt(v["LastAlteredOn"]), QStringLiteral("1900-01-01 00:00:00"));
        QCOMPARE(num(v["GodownID"]), 0);
        QCOMPARE(num(v["CompanyID"]), 1);
        QCOMPARE(txt(v["FinYear"]), basQeGlobal::GetFinYearLabel(vb::FromSqlDateText(txt(v["VoucherDate"]))));
        // Only type 6 carries the supplier's invoice number; every other type has an empty number
        // and the no-date text.
        if (type != 6) {
            QVERIFY(txt(v["PInvNo"]).isEmpty());
            QCOMPARE(txt(v["PInvDate"]), QStringLiteral("1900-01-01 00:00:00"));
        } else {
            QVERIFY(!txt(v["PInvNo"]).isEmpty());
        }
        // isFinance is -1 exactly when a finance account is named, and that happens only on type-7
        // invoices.
        QCOMPARE(num(v["isFinance"]) == -1, num(v["FinThrAccID"]) != -1);
        if (num(v["isFinance"]) == -1) { QCOMPARE(type, 7); }
    }
    // The small set holds registered and unregistered, cash and credit invoices.
    QVERIFY(categories[1] > 0 && categories[2] > 0 && categories[4] > 0);
}

void TestGenData::invoicePostings()
{
    QHash<qint64, Row> trans;
    for (const Row &t : m_db.rows("SELECT * FROM Trans WHERE VoucherTypeID BETWEEN 6 AND 9")) {
        // Type times ten million plus VoucherID gives each invoice its own key as long as
        // VoucherIDs stay below ten million. A repeated key would mean a second books row for the
        // same invoice.
        const qint64 key = t["VoucherTypeID"].toLongLong() * 10000000 + t["VoucherID"].toLongLong();
        QVERIFY2(!trans.contains(key), "one books row per invoice");
        trans.insert(key, t);
    }
    QHash<qint64, QList<Row>> lines;
    for (const Row &d : m_db.rows("SELECT * FROM TransDetails WHERE VoucherTypeID BETWEEN 6 AND 9 ORDER BY TransDetailID")) {
        lines[d["TransID"].toLongLong()] << d;
    }
    const QList<Row> invoices = m_db.rows("SELECT * FROM Vouchers");
    QCOMPARE(trans.size(), invoices.size());
    for (const Row &v : invoices) {
        const int type = num(v["VoucherTypeID"]);
        const QString where = QStringLiteral("invoice %1").arg(v["VoucherID"].toLongLong());
        const qint64 key = qint64(type) * 10000000 + v["VoucherID"].toLongLong();
        QVERIFY2(trans.contains(key), qPrintable(where));
        const Row &t = trans[key];
        const Currency net = cur(v["NetAmount"]);
        const bool cash = num(v["PayModeID"]) == 1;
        QCOMPARE(cur(t["Amount"]), net);
        QCOMPARE(num(t["CancelStatus"]), num(v["CancelStatus"]));
        QCOMPARE(txt(t["VoucherDate"]), txt(v["VoucherDate"]));
        QCOMPARE(txt(t["EffectiveDate"]), txt(v["VoucherDate"]));
        QCOMPARE(txt(t["CreatedOn"]), txt(v["CreatedOn"]));
        QCOMPARE(txt(t["FinYear"]), txt(v["FinYear"]));
        QCOMPARE(num(t["VoucherNo"]), num(v["VoucherNo"]));
        QCOMPARE(txt(t["VoucherNoString"]), txt(v["VoucherNoString"]));
        // Cash invoices leave FirstTrans_AccountID at 0; credit invoices name the party.
        QCOMPARE(num(t["FirstTrans_AccountID"]), cash ? 0 : num(v["AccountID"]));
        QCOMPARE(txt(t["Narration"]), txt(v["Remarks"]));
        QCOMPARE(num(t["IsMulti"]), 0);
        QCOMPARE(num(t["LastAlteredByID"]), -1);
        QCOMPARE(num(t["TallyStatusID1"]), 0);

        // Two lines: the party against the invoice account, each with the net amount.
        const QList<Row> &l = lines[t["TransID"].toLongLong()];
        QCOMPARE(l.size(), 2);
        const int party = num(v["AccountID"]), inv = num(v["InvAccID"]);
        // Types 7 and 8 debit the party; types 6 and 9 debit the invoice account. Lines are read
        // in TransDetailID order, so the debit line must come first. Example: a type-6 invoice
        // debits account 3 and credits the party, and each line names the other line's account as
        // RevAccID.
        const bool partyDebited = type == 7 || type == 8;
        const int debit = partyDebited ? party : inv, credit = partyDebited ? inv : party;
        QCOMPARE(num(l[0]["DrCrID"]), 1);
        QCOMPARE(num(l[0]["AccountID"]), debit);
        QCOMPARE(num(l[0]["RevAccID"]), credit);
        QCOMPARE(cur(l[0]["DebitAmount"]), net);
        QCOMPARE(num(l[1]["DrCrID"]), 2);
        QCOMPARE(num(l[1]["AccountID"]), credit);
        QCOMPARE(num(l[1]["RevAccID"]), debit);
        QCOMPARE(cur(l[1]["CreditAmount"]), net);
        for (const Row &d : l) {
            QCOMPARE(num(d["VoucherID"]), num(v["VoucherID"]));
            QCOMPARE(txt(d["Remarks"]), txt(v["Remarks"]));
            QCOMPARE(txt(d["ChqDate"]), QStringLiteral("1900-01-01 00:00:00"));
            QCOMPARE(txt(d["ReconcDate"]), QStringLiteral("1900-01-01 00:00:00"));
            QVERIFY(txt(d["ChqNo"]).isEmpty() && txt(d["BankName"]).isEmpty());
            QCOMPARE(num(d["HideTransaction"]), 0);
            QVERIFY(cur(d["AmtAdjusted"]).isZero());
        }
    }
}

void TestGenData::singleVouchersAndJournals()
{
    QHash<qint64, QList<Row>> lines;
    // The join adds each account's group so that bank lines, in groups 16 and 17, can be told
    // apart below.
    for (const Row &d : m_db.rows("SELECT d.*, a.AccountGroupID FROM TransDetails d JOIN Accounts a ON a.AccountID = d.AccountID "
                                  "WHERE d.VoucherTypeID IN (1, 2, 3, 10) ORDER BY d.TransDetailID")) {
        lines[d["TransID"].toLongLong()] << d;
    }
    QSet<qint64> logged;
    // EDLogs stores the TransID in its VoucherID column, which is why `logged` is checked against
    // TransIDs. Every log row must be a creation entry of type 0.
    for (const Row &e : m_db.rows("SELECT * FROM EDLogs")) {
        QCOMPARE(txt(e["Reason"]), QStringLiteral("New Voucher Created"));
        QCOMPARE(num(e["EDLogTypeID"]), 0);
        logged.insert(e["VoucherID"].toLongLong());
    }
    std::map<int, int> lastSerial;
    for (const Row &t : m_db.rows("SELECT * FROM Trans WHERE VoucherTypeID IN (1, 2, 3, 10) ORDER BY TransID")) {
        const int type = num(t["VoucherTypeID"]);
        const qint64 id = t["TransID"].toLongLong();
        const QList<Row> &l = lines[id];
        QVERIFY(l.size() >= 2);
        QCOMPARE(num(t["FirstTrans_AccountID"]), num(l[0]["AccountID"]));
        QCOMPARE(txt(t["EffectiveDate"]), QStringLiteral("1899-12-30 00:00:00"));
        // Journals (type 1) are multi-line, use their number as VoucherID, store 0 for VoucherID
        // and RevAccID on every line, and write no log row.
        if (type == 1) {
            QCOMPARE(num(t["IsMulti"]), -1);
            QCOMPARE(num(t["VoucherID"]), num(t["VoucherNo"]));
            for (const Row &d : l) {
                QCOMPARE(num(d["VoucherID"]), 0);
                QCOMPARE(num(d["RevAccID"]), 0);
            }
            QVERIFY(!logged.contains(id));
            continue;
        }
        // Single vouchers: VoucherID is a serial per type over all years; row 1 carries
        // the sum of the other rows on the other side; each row names row 1's account.
        QCOMPARE(num(t["IsMulti"]), 0);
        // Documents are visited in TransID order, so VoucherID must go 1, 2, 3… per type, with no
        // restart at a new financial year.
        QCOMPARE(num(t["VoucherID"]), ++lastSerial[type]);
        QVERIFY(l.size() <= 3);
        // Receipts (type 3) start with a credit line, and payments and contras with a debit line.
        // 3 - firstSide turns 1 into 2 and 2 into 1 for the other rows.
        const int firstSide = type == 3 ? 2 : 1;
        QCOMPARE(num(l[0]["DrCrID"]), firstSide);
        Currency others;
        for (int i = 1; i < l.size(); ++i) {
            QCOMPARE(num(l[i]["DrCrID"]), 3 - firstSide);
            QCOMPARE(num(l[i]["RevAccID"]), num(l[0]["AccountID"]));
            others += cur(l[i]["DebitAmount"]) + cur(l[i]["CreditAmount"]);
        }
        QCOMPARE(num(l[0]["RevAccID"]), num(l[1]["AccountID"]));
        QCOMPARE(cur(l[0]["DebitAmount"]) + cur(l[0]["CreditAmount"]), others);
        QCOMPARE(cur(t["Amount"]), others);
        for (const Row &d : l) {
            QCOMPARE(num(d["VoucherID"]), num(t["VoucherID"]));
            const bool bank = num(d["AccountGroupID"]) == 16 || num(d["AccountGroupID"]) == 17;
            // Without a cheque strip the cheque date is the day of entry at midnight, as
            // AddTransDetailQry writes Today() when the strip is hidden. Bank lines are left
            // unchecked because their strip may hold any values.
            if (!bank) {
                // No cheque strip: the entry day as cheque date, no number, no bank.
                QVERIFY(txt(d["ChqNo"]).isEmpty() && txt(d["BankName"]).isEmpty());
                QCOMPARE(txt(d["ChqDate"]), txt(t["CreatedOn"]).left(10) + QStringLiteral(" 00:00:00"));
            }
            QCOMPARE(txt(d["ReconcDate"]), QStringLiteral("1900-01-01 00:00:00"));
        }
        QVERIFY2(logged.contains(id), "a new single voucher writes its log row");
        // Only narrations that start with the automatic text are checked against the text
        // SaveVoucher builds for a payment with no remark.
        if (type == 2 && txt(t["Narration"]).startsWith(QLatin1String("Being Payment"))) {
            const QDateTime date = vb::FromSqlDateText(txt(t["VoucherDate"]));
            QCOMPARE(txt(t["Narration"]), QStringLiteral("Being Payment Made Amount Rs ") + cur(t["Amount"]).toPlainText()
                                              + QStringLiteral(" Dated ") + basQeGlobal::FormatDate(date));
        }
    }
}

// As in real books, every document of every kind carries a narration, and one document's
// differs from the next one's (its number, its party, a reference): a list of the ledger shows
// a text of its own on nearly every line, not a few remarks over and over.
void TestGenData::narrationsOfTheirOwn()
{
    // Per type, trim(ifnull(...)) = '' counts NULL and blank narrations together, and that count
    // must be zero. At least 95% of narrations must also be distinct; for example, 200 documents
    // need 190 different texts.
    for (const Row &k : m_db.rows("SELECT VoucherTypeID, count(*) AS n, count(DISTINCT Narration) AS distinct_, "
                                  "sum(trim(ifnull(Narration, '')) = '') AS blank FROM Trans GROUP BY VoucherTypeID")) {
        const QString kind = QStringLiteral("voucher type %1").arg(num(k["VoucherTypeID"]));
        QVERIFY2(k["blank"].toLongLong() == 0, qPrintable(kind));
        QVERIFY2(k["distinct_"].toLongLong() * 100 >= k["n"].toLongLong() * 95,
                 qPrintable(kind + QStringLiteral(": %1 narrations of %2 documents").arg(k["distinct_"].toLongLong()).arg(k["n"].toLongLong())));
    }
    // Eight types take part: the four invoice types and types 1, 2, 3 and 10.
    QCOMPARE(m_db.count("SELECT count(DISTINCT VoucherTypeID) FROM Trans"), 8);
}

// Each row names the table and key that give the saving order, the voucher type and the text
// prefix of its numbers.
void TestGenData::numbering_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("purchase") << "Vouchers" << "VoucherID" << 6 << "PUR/";
    QTest::newRow("sales") << "Vouchers" << "VoucherID" << 7 << "SL/";
    QTest::newRow("purchase return") << "Vouchers" << "VoucherID" << 8 << "PRtn/";
    QTest::newRow("sales return") << "Vouchers" << "VoucherID" << 9 << "SRtn/";
    QTest::newRow("journal") << "Trans" << "TransID" << 1 << "JRNL-";
    QTest::newRow("payment") << "Trans" << "TransID" << 2 << "PYMNT-";
    QTest::newRow("receipt") << "Trans" << "TransID" << 3 << "RCPT-";
    QTest::newRow("contra") << "Trans" << "TransID" << 10 << "CNTRA-";
}

void TestGenData::numbering()
{
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(int, type);
    QFETCH(QString, prefix);
    // In the order of saving, each document takes the largest live number of its type and
    // financial year plus one: live numbers run 1..n without gaps, and a cancelled number
    // is given again to the next one.
    std::map<QString, int> live;
    QString lastDate;
    int cancelled = 0;
    QSet<QString> years;
    // The key order stands for the order of saving, so dates must never go backwards along it.
    for (const Row &r : m_db.rows(QStringLiteral("SELECT * FROM %1 WHERE VoucherTypeID = %2 ORDER BY %3")
                                      .arg(table).arg(type).arg(key))) {
        const QString date = txt(r["VoucherDate"]);
        QVERIFY2(date >= lastDate, "documents are saved in date order");
        lastDate = date;
        const QString year = txt(r["FinYear"]);
        QCOMPARE(year, basQeGlobal::GetFinYearLabel(vb::FromSqlDateText(date)));
        years.insert(year);
        int &last = live[year];
        const int no = num(r["VoucherNo"]);
        // Worked example: live numbers 1 and 2 followed by a cancelled 3 leave `last` at 2, so the
        // next document is numbered 3 again. The number text is the prefix plus four zero-padded
        // digits, so sales number 7 reads "SL/0007".
        QCOMPARE(no, last + 1);
        QCOMPARE(txt(r["VoucherNoString"]), prefix + QString::number(no).rightJustified(4, QLatin1Char('0')));
        if (num(r["CancelStatus"]) == 0) {
            last = no;
        } else {
            QCOMPARE(num(r["CancelStatus"]), -1);
            ++cancelled;
        }
    }
    QVERIFY(!live.empty());
    // Only sales are required to span two financial years with the series restarting, and to
    // include cancelled documents.
    if (type == 7) {
        QCOMPARE(years.size(), 2);   // the series starts again in April
        QVERIFY(cancelled > 0);
    }
}

// A registered party's GST number has 15 characters. The first two are the state code, the next
// ten equal the PANNo column, and the last is the check character computed from the first
// fourteen. Unregistered parties may only use RegTypeID 0, 1 or 5; registered ones use 2 to 4.
void TestGenData::partiesAndProducts()
{
    int registered = 0, unregistered = 0, otherStates = 0;
    for (const Row &a : m_db.rows("SELECT a.*, s.StateCode FROM Accounts a LEFT JOIN States s ON s.StateID = a.StateID "
                                  "WHERE AccountGroupID IN (26, 27)")) {
        QCOMPARE(num(a["BaseGroupID"]), num(a["AccountGroupID"]));
        QVERIFY(num(a["StateID"]) > 0);
        if (num(a["StateID"]) != BenchData::CompanyStateID) { ++otherStates; }
        const QString gst = txt(a["GSTNo"]);
        if (gst.isEmpty()) {
            ++unregistered;
            QVERIFY(num(a["RegTypeID"]) == 0 || num(a["RegTypeID"]) == 1 || num(a["RegTypeID"]) == 5);
            continue;
        }
        ++registered;
        QVERIFY(num(a["RegTypeID"]) >= 2 && num(a["RegTypeID"]) <= 4);
        QCOMPARE(gst.size(), 15);
        QCOMPARE(gst.left(2), txt(a["StateCode"]));
        QCOMPARE(gst.mid(2, 10), txt(a["PANNo"]));
        QCOMPARE(QString(BenchData::GstinCheckCharacter(gst.left(14))), gst.right(1));
    }
    QVERIFY(registered > 0 && unregistered > 0 && otherStates > 0);
    QCOMPARE(num(m_db.scalar("SELECT StateID FROM Companies WHERE CompanyID = 1")), BenchData::CompanyStateID);

    QVERIFY(m_db.count("SELECT count(*) FROM Products WHERE IsService = -1 AND ProductID > 3") > 0);
    QVERIFY(m_db.count("SELECT count(*) FROM Products WHERE IsService = 0 AND AltUnitID <> ProdUnitID") > 0);
    // One unit: the same unit twice and relation 1; services in unit 1.
    QCOMPARE(m_db.count("SELECT count(*) FROM Products WHERE AltUnitID = ProdUnitID AND UnitRelation <> 1"), qint64(0));
    QCOMPARE(m_db.count("SELECT count(*) FROM Products WHERE IsService = -1 AND (ProdUnitID <> 1 OR AltUnitID <> 1 "
                        "OR MRP <> 0 OR PurRate <> 0)"), qint64(0));
    QCOMPARE(m_db.count("SELECT count(*) FROM Products WHERE ProdUnitID = 0 OR AltUnitID = 0"), qint64(0));
    // GST not applicable: group 0, no HSN code.
    QCOMPARE(m_db.count("SELECT count(*) FROM Products WHERE (IsNoGST = -1) <> (GSTGroupID = 0) "
                        "OR (IsNoGST = -1 AND HSNCode <> '')"), qint64(0));
    // In SQL, || binds tighter than <>, so each code is compared with 'P' followed by its product
    // id.
    QCOMPARE(m_db.count("SELECT count(*) FROM Products WHERE ProductCode <> 'P' || ProductID AND ProductID > 3"), qint64(0));
}

// qry_QLedger must yield one row for each line of a live document plus one for each non-zero
// opening balance. Opening rows (VType "OBal") are left out of the balance check.
void TestGenData::savedQueriesRun()
{
    // The ledger: one row per live line, and one per opening balance; live lines balance.
    const qint64 liveLines = m_db.count("SELECT count(*) FROM TransDetails d JOIN Trans t ON t.TransID = d.TransID "
                                        "WHERE t.CancelStatus = 0");
    const qint64 openings = m_db.count("SELECT count(*) FROM Accounts WHERE OpeningBalance <> 0");
    QVERIFY(openings > 0);
    const QList<Row> ledger = m_db.rows("SELECT * FROM qry_QLedger");
    QVERIFY2(m_db.error().isEmpty(), qPrintable(m_db.error()));
    QCOMPARE(qint64(ledger.size()), liveLines + openings);
    Currency debit, credit;
    for (const Row &r : ledger) {
        if (txt(r["VType"]) == QLatin1String("OBal")) { continue; }
        debit += cur(r["Debit"]);
        credit += cur(r["Credit"]);
    }
    QVERIFY(debit == credit);
    // Cancelled documents keep their lines, so the live lines must be fewer than all lines; if
    // they were equal, the cancelled branch would not have been exercised.
    QVERIFY(liveLines < m_db.count("SELECT count(*) FROM TransDetails"));   // cancelled documents keep their lines

    // Stock: every goods product, and what the live invoices moved.
    const QList<Row> stock = m_db.rows("SELECT * FROM qry_Stock_OverAll");
    QVERIFY2(m_db.error().isEmpty(), qPrintable(m_db.error()));
    QCOMPARE(qint64(stock.size()), m_db.count("SELECT count(*) FROM Products WHERE IsService = 0"));
    Currency sold;
    for (const Row &r : stock) {
        // Each product's closing stock must equal its opening stock plus purchases and sales
        // returns, minus sales and purchase returns, plus stock journal. Total sales must equal
        // the master-unit quantity on live goods lines of type-7 invoices.
        QCOMPARE(cur(r["ClosingStock"]), cur(r["OpeningStock"]) + cur(r["Purchase"]) + cur(r["SalesReturn"])
                                             - cur(r["Sales"]) - cur(r["PurchaseReturn"]) + cur(r["StockJournal"]));
        sold += cur(r["Sales"]);
    }
    Currency expected;
    for (const Row &r : m_db.rows("SELECT d.Qty_MasterUnit FROM VoucherDetails d JOIN Vouchers v ON v.VoucherID = d.VoucherID "
                                  "WHERE v.VoucherTypeID = 7 AND v.CancelStatus = 0 AND d.IsService = 0")) {
        expected += cur(r["Qty_MasterUnit"]);
    }
    QVERIFY(sold > Currency());
    QCOMPARE(sold, expected);
}

void TestGenData::programReadsTheFile()
{
    // ScriptedBoxes records every message box the program would show. An empty record at the end
    // means reading the file raised no message.
    ScriptedBoxes boxes;
    cSQL = std::make_shared<clsQeSQLServer>();
    // This connects through the program's own connection class with the configured database key,
    // not through the raw sqlite handle used by the other tests.
    cSQL->BuildConnectString(m_path, QeConfig::DatabaseKey());
    QCOMPARE(cSQL->ConnectDatabase(), QStringLiteral("success"));

    // The next numbers the windows would give continue the generated series.
    const QDateTime last = vb::MakeDate(2025, 6, 30);
    const qint64 liveSales = m_db.count("SELECT count(*) FROM Vouchers WHERE VoucherTypeID = 7 AND CancelStatus = 0 "
                                        "AND FinYear = '25-26'");
    // The next sales number in the later financial year is the count of live sales in that year
    // plus one, because cancelled numbers are given again. Payment VoucherIDs are a serial over
    // all years, so their next value counts every payment, cancelled or not.
    QCOMPARE(qint64(ThisApp::GetNextVoucherNo(last, 7, 1)), liveSales + 1);
    const qint64 payments = m_db.count("SELECT count(*) FROM Trans WHERE VoucherTypeID = 2");
    QCOMPARE(qint64(ThisApp::GetNextVoucherID(2)), payments + 1);

    // The busiest party's balance through the program equals its lines.
    const int party = m_summary.busiestPartyID;
    QVERIFY(party > 5);
    QCOMPARE(m_summary.busiestPartyLines, m_db.count(QStringLiteral("SELECT count(*) FROM TransDetails WHERE AccountID = %1").arg(party)));
    Currency balance;
    for (const Row &r : m_db.rows(QStringLiteral("SELECT d.DebitAmount, d.CreditAmount FROM TransDetails d JOIN Trans t "
                                                 "ON t.TransID = d.TransID WHERE t.CancelStatus = 0 AND d.AccountID = %1").arg(party))) {
        balance += cur(r["DebitAmount"]) - cur(r["CreditAmount"]);
    }
    const Row a = m_db.rows(QStringLiteral("SELECT AccountStatusID, OpeningBalance FROM Accounts WHERE AccountID = %1").arg(party)).value(0);
    // The opening balance is added when AccountStatusID is 1 and subtracted otherwise. The
    // program's balance must match this sum of live lines exactly.
    balance += num(a["AccountStatusID"]) == 1 ? cur(a["OpeningBalance"]) : -cur(a["OpeningBalance"]);
    QCOMPARE(ThisApp::GetAccountBalance(party), balance);
    QVERIFY(boxes.calls.isEmpty());
    cSQL.reset();
}

void TestGenData::sameSeedSameRows()
{
    // The same options and seed must give a byte-for-byte identical digest. Adding one to the seed
    // must change it.
    const QByteArray first = m_db.digest(kDigestQueries);
    QVERIFY(!first.isEmpty());

    BenchData::Options o = smallOptions();
    o.scriptsDir = sourceDir() + QStringLiteral("/db");
    const QString again = m_dir.filePath(QStringLiteral("again.db"));
    QString error;
    QVERIFY2(BenchData::Generate(again, o, nullptr, &error), qPrintable(error));
    Db other;
    // open() closes any earlier handle first, so the same Db object is reused for the second file.
    QVERIFY(other.open(again));
    QCOMPARE(other.digest(kDigestQueries), first);
    other.close();

    o.seed += 1;
    const QString otherSeed = m_dir.filePath(QStringLiteral("other.db"));
    QVERIFY2(BenchData::Generate(otherSeed, o, nullptr, &error), qPrintable(error));
    QVERIFY(other.open(otherSeed));
    QVERIFY(other.digest(kDigestQueries) != first);
}

// A file already at the target path must make Generate fail with a message and leave the file's
// bytes untouched.
void TestGenData::existingFileIsLeftAlone()
{
    const QString path = m_dir.filePath(QStringLiteral("existing.db"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    BenchData::Options o = smallOptions();
    o.scriptsDir = sourceDir() + QStringLiteral("/db");
    QString error;
    QVERIFY(!BenchData::Generate(path, o, nullptr, &error));
    QVERIFY(!error.isEmpty());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("keep me"));

    // A scripts folder that is not there makes no file at all.
    o.scriptsDir = m_dir.filePath(QStringLiteral("no-such-folder"));
    const QString none = m_dir.filePath(QStringLiteral("none.db"));
    QVERIFY(!BenchData::Generate(none, o, nullptr, &error));
    QVERIFY(!QFile::exists(none));
}

// Runs against the already filled m_db. An equal digest proves nothing was written, and autocommit
// being on proves the failed fill left no transaction open.
void TestGenData::filledDatabaseIsRefused()
{
    // Filling twice would clash with the rows already there: nothing is written.
    const QByteArray before = m_db.digest(kDigestQueries);
    QString error;
    QVERIFY(!BenchData::Fill(m_db.handle(), smallOptions(), nullptr, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(m_db.digest(kDigestQueries), before);
    QVERIFY(sqlite3_get_autocommit(m_db.handle()));
}

// The class is declared in this .cpp with Q_OBJECT, so moc output for this file must be included
// for the test's slots to be found.
QTEST_MAIN(TestGenData)
#include "tst_gendata.moc"
