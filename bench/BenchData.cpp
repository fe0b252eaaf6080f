/*
 * Builds and fills the benchmark database. Generate makes the empty keyed file from the scripts
 * with QeDbBuilder, reopens it through OpenDatabase and hands the connection to Fill. Fill runs
 * the generator inside one transaction and then counts the rows of each table into the Summary.
 * When any step fails, Generate deletes the output file and its journal, so no partial file is
 * left. SummaryText formats a Summary for people, GstinCheckCharacter computes a GSTIN check
 * character, and OpenFreshDatabase builds an empty file and connects the program's own cSQL to it.
 */
#include "BenchData.h"
#include "BenchData_p.h"

namespace BenchData {

using namespace gen;

namespace {

// The tables whose row counts Fill reports, in the order SummaryText prints them.
const char *const kFilledTables[] = {
    "Accounts", "Products", "ProdGroups", "ProdCat", "Vouchers", "VoucherDetails", "Trans",
    "TransDetails", "EDLogs"};

} // namespace

QString DefaultScriptsDir()
{
    // applicationDirPath needs a running application object, so a caller without one goes straight
    // to the fallbacks.
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/db");
        // The folder beside the program is used only when it holds the first script.
        if (QFileInfo::exists(beside + QStringLiteral("/01_tables.sql"))) { return beside; }
    }
#ifdef ORNIVEX_DB_DIR
    return QStringLiteral(ORNIVEX_DB_DIR);
#else
    return QStringLiteral("db");
#endif
}

QChar GstinCheckCharacter(const QString &first14)
{
    static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Anything other than exactly fourteen characters gives a null QChar.
    if (first14.size() != 14) { return QChar(); }
    int sum = 0;
    for (int i = 0; i < 14; ++i) {
        const char c = first14.at(i).toLatin1();
        // Only digits and capital letters are looked up. Any other byte fails the check, including
        // the zero that toLatin1 gives for characters outside Latin-1.
        const char *at = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ? std::strchr(alphabet, c) : nullptr;
        if (!at || !c) { return QChar(); }
        // Each character's index in the alphabet is doubled at odd positions. The product is split
        // into its two base-36 digits, which are both added: 'Z' at position 1 gives 35 × 2 = 70,
        // so 1 + 34 = 35 is added.
        const int product = int(at - alphabet) * (i % 2 == 0 ? 1 : 2);
        sum += product / 36 + product % 36;
    }
    // The check value brings the sum up to a multiple of 36. A sum of 35 gives (36 - 35) % 36 = 1,
    // which is '1'; a sum of 72 gives index 0, which is '0'.
    return QLatin1Char(alphabet[(36 - sum % 36) % 36]);
}

sqlite3 *OpenDatabase(const QString &file, QString *error)
{
    sqlite3 *db = nullptr;
    // Every failure path goes through here, so the reason is stored and a half-opened handle is
    // closed before null is returned.
    auto fail = [&](const QString &why) -> sqlite3 * {
        if (error) { *error = why; }
        if (db) { sqlite3_close_v2(db); }
        return nullptr;
    };
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 usually hands back a handle even when it fails, which is why its message
        // can be read here.
        return fail(QStringLiteral("cannot open %1: %2").arg(file, db ? dbError(db) : QString()));
    }
    const QByteArray key = QeConfig::DatabaseKey().toUtf8();
    // The key has to be set before anything is read from the encrypted file.
    if (sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK) {
        return fail(QStringLiteral("cannot set the database key"));
    }
    try {
        exec(db, QeDbBuilder::CipherSettingsSql);
        exec(db, "PRAGMA foreign_keys = ON;");
        // This first read of the schema makes a wrong key or cipher setting fail here, not on the
        // caller's first query.
        scalar(db, "SELECT count(*) FROM sqlite_master");
    } catch (const Failure &f) {
        return fail(QStringLiteral("cannot read %1: %2").arg(file, f.message));
    }
    return db;
}

bool Fill(sqlite3 *db, const Options &options, Summary *summary, QString *error)
{
    Summary local;
    // Without a caller's Summary, the counts go into a local one and are dropped.
    Summary &s = summary ? *summary : local;
    // Bulk loading: no syncs, a large cache and the journal in memory; the connection's own
    // settings come back afterwards. All rows go in one transaction.
    QByteArray synchronous, cacheSize, journal;
    try {
        // The current values are read first so that restore can put them back.
        synchronous = scalar(db, "PRAGMA synchronous");
        cacheSize = scalar(db, "PRAGMA cache_size");
        journal = scalar(db, "PRAGMA journal_mode");
        // A negative cache_size is in kibibytes, so -262144 asks for 256 MiB.
        exec(db, "PRAGMA synchronous = OFF; PRAGMA cache_size = -262144; PRAGMA journal_mode = MEMORY;"
                 " PRAGMA temp_store = MEMORY;");
    } catch (const Failure &f) {
        if (error) { *error = f.message; }
        return false;
    }
    auto restore = [&]() {
        const QByteArray sql = "PRAGMA synchronous = " + synchronous + "; PRAGMA cache_size = " + cacheSize
                             + "; PRAGMA journal_mode = " + journal + ";";
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    };

    QElapsedTimer timer;
    timer.start();
    try {
        exec(db, "BEGIN");
        {
            // The inner scope ends the generator before COMMIT runs.
            Generator g(db, options);
            g.run(s);
        }
        exec(db, "COMMIT");
    } catch (const Failure &f) {
        // ROLLBACK runs only while a transaction is still open. When autocommit is already back
        // on, there is nothing left to undo.
        if (!sqlite3_get_autocommit(db)) { sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr); }
        restore();
        if (error) { *error = f.message; }
        return false;
    }
    restore();
    s.fillMs = timer.elapsed();

    // Row counts are taken after the timed fill and after the settings are restored, so they add
    // nothing to fillMs.
    s.tableRows.clear();
    try {
        for (const char *table : kFilledTables) {
            s.tableRows.append({QString::fromLatin1(table),
                                scalar(db, QByteArray("SELECT count(*) FROM ") + table).toLongLong()});
        }
        // ledgerLines counts every TransDetails row in the file, not only the generated ones.
        s.ledgerLines = scalar(db, "SELECT count(*) FROM TransDetails").toLongLong();
    } catch (const Failure &f) {
        if (error) { *error = f.message; }
        return false;
    }
    return true;
}

bool Generate(const QString &outFile, const Options &options, Summary *summary, QString *error)
{
    Summary local;
    Summary &s = summary ? *summary : local;
    QString scratch;
    // err always refers to a string, so the steps below can write reasons without checking for
    // null.
    QString &err = error ? *error : scratch;
    err.clear();

    QElapsedTimer timer;
    timer.start();
    const QString scripts = options.scriptsDir.isEmpty() ? DefaultScriptsDir() : options.scriptsDir;
    // A failed build returns before the removal below, so a file already at outFile is left as it
    // was.
    if (!QeDbBuilder::BuildDatabase(scripts, outFile, QeConfig::DatabaseKey(), &err)) { return false; }
    s.buildMs = timer.elapsed();

    sqlite3 *db = OpenDatabase(outFile, &err);
    // Fill runs only on an opened database, and the first failure's reason stays in err.
    bool ok = db && Fill(db, options, &s, &err);
    // A failed close turns success into failure, but it never overwrites an earlier reason.
    if (db && sqlite3_close_v2(db) != SQLITE_OK && ok) {
        err = QStringLiteral("cannot close %1").arg(outFile);
        ok = false;
    }
    if (!ok) {
        // Both the output and its rollback journal are deleted, so no partial database remains.
        QFile::remove(outFile);
        QFile::remove(outFile + QStringLiteral("-journal"));
        return false;
    }
    s.fileBytes = QFileInfo(outFile).size();
    return true;
}

QString SummaryText(const Summary &s)
{
    QString out;
    out += QStringLiteral("Period              %1 to %2\n")
               .arg(s.firstDate.toString(Qt::ISODate), s.lastDate.toString(Qt::ISODate));
    for (const auto &t : s.tableRows) {
        // The table name is padded to 20 columns and the count is right-aligned in 10.
        out += t.first.leftJustified(20) + QString::number(t.second).rightJustified(10) + QLatin1Char('\n');
    }
    out += QStringLiteral("Invoices            sales %1, purchases %2, sales returns %3, purchase returns %4\n")
               .arg(s.salesInvoices).arg(s.purchaseInvoices).arg(s.salesReturns).arg(s.purchaseReturns);
    out += QStringLiteral("                    cash %1, out of state %2, cancelled %3\n")
               .arg(s.cashInvoices).arg(s.interstateInvoices).arg(s.cancelledInvoices);
    out += QStringLiteral("Vouchers            receipts %1, payments %2, contras %3, journals %4, cancelled %5\n")
               .arg(s.receipts).arg(s.payments).arg(s.contras).arg(s.journals).arg(s.cancelledVouchers);
    out += QStringLiteral("Busiest party       account %1 with %2 ledger lines\n")
               .arg(s.busiestPartyID).arg(s.busiestPartyLines);
    out += QStringLiteral("Time                build %1 ms, rows %2 ms, total %3 ms\n")
               .arg(s.buildMs).arg(s.fillMs).arg(s.buildMs + s.fillMs);
    if (s.fileBytes > 0) {
        // The size is shown in bytes and in MB to one decimal: 5,242,880 bytes shows as 5.0 MB.
        out += QStringLiteral("File size           %1 bytes (%2 MB)\n")
                   .arg(s.fileBytes).arg(double(s.fileBytes) / (1024.0 * 1024.0), 0, 'f', 1);
    }
    return out;
}

bool OpenFreshDatabase(const QString &path)
{
    QString error;
    if (!QeDbBuilder::BuildDatabase(DefaultScriptsDir(), path, QeConfig::DatabaseKey(), &error)) {
        std::fprintf(stderr, "cannot build %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    // A new server object replaces whatever cSQL held, and DBFilePath tells ConnectServer which
    // file to open.
    cSQL = std::make_shared<clsQeSQLServer>();
    DBFilePath = path;
    // ConnectServer reports success with the text "success"; any other answer counts as failure.
    if (QeServer::ConnectServer() != QLatin1String("success")) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace BenchData
