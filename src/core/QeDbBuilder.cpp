#include "core/QeDbBuilder.h"

#include "core/QeConfig.h"
#include "core/QeConnection.h"
#include "core/QePassword.h"
#include "core/clsQeSQLServer.h"
#include "platform/QeSafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>

// The built-in copy of the index script lives in this library's resources.
static void initDbScripts() { Q_INIT_RESOURCE(QeDbScripts); }

namespace QeDbBuilder {

namespace {

// One open connection; closed (and its transaction rolled back) when it goes.
class Connection {
public:
    ~Connection() { close(); }
    sqlite3 *db = nullptr;

    QString lastError() const
    {
        return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("no connection");
    }
    // Runs one or more statements; on failure fills error with the database's message.
    bool exec(const QByteArray &sql, QString *error)
    {
        char *message = nullptr;
        const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message);
        if (rc == SQLITE_OK) { return true; }
        *error = message ? QString::fromUtf8(message) : lastError();
        sqlite3_free(message);
        return false;
    }
    bool close()
    {
        if (!db) { return true; }
        if (!sqlite3_get_autocommit(db)) { sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr); }
        const int rc = sqlite3_close_v2(db);
        db = nullptr;
        return rc == SQLITE_OK;
    }
};

bool setAdminPassword(Connection &c, const QString &hash, QString *error)
{
    sqlite3_stmt *stmt = nullptr;
    const char *sql = "UPDATE Users SET Password = ?1 WHERE UserName = 'Admin';";
    if (sqlite3_prepare_v2(c.db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        *error = c.lastError();
        return false;
    }
    const QByteArray bytes = hash.toUtf8();
    sqlite3_bind_text(stmt, 1, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        *error = c.lastError();
        return false;
    }
    if (sqlite3_changes(c.db) != 1) {
        *error = QStringLiteral("the scripts hold no user \"Admin\"");
        return false;
    }
    return true;
}

// The foreign keys were on while the rows went in; this also catches rows that reach a
// table before the table they name was filled.
bool checkForeignKeys(Connection &c, QString *error)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(c.db, "PRAGMA foreign_key_check;", -1, &stmt, nullptr) != SQLITE_OK) {
        *error = c.lastError();
        return false;
    }
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        *error = QStringLiteral("a row of table %1 names a missing row of table %2")
                     .arg(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))),
                          QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2))));
    } else if (rc != SQLITE_DONE) {
        *error = c.lastError();
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

// Builds the new file at `outFile`, a name of the safe write's own part folder (which only the
// user may enter); the journal is kept in memory, so nothing but the file is ever made there.
bool build(const QStringList &scripts, const QDir &dir, const QString &outFile, const QString &key,
           QString *error)
{
    Connection c;
    const QByteArray path = QFile::encodeName(outFile);
    if (sqlite3_open_v2(path.constData(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        *error = QStringLiteral("cannot open the new file: %1").arg(c.lastError());
        return false;
    }
    const QByteArray keyBytes = key.toUtf8();
    if (sqlite3_key(c.db, keyBytes.constData(), keyBytes.size()) != SQLITE_OK) {
        *error = QStringLiteral("cannot set the database key: %1").arg(c.lastError());
        return false;
    }
    QString message;
    if (!c.exec(CipherSettingsSql, &message)
        || !c.exec("PRAGMA journal_mode = MEMORY;", &message)
        || !c.exec("PRAGMA foreign_keys = ON;", &message)
        || !c.exec("BEGIN;", &message)) {
        *error = QStringLiteral("cannot prepare the new file: %1").arg(message);
        return false;
    }
    for (const QString &name : scripts) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1: %2").arg(name, f.errorString());
            return false;
        }
        if (!c.exec(f.readAll(), &message)) {
            *error = QStringLiteral("%1: %2").arg(name, message);
            return false;
        }
        if (sqlite3_get_autocommit(c.db)) {
            *error = QStringLiteral("%1: the script ends the builder's transaction").arg(name);
            return false;
        }
    }
    const QString hash = QePassword::HashPassword(QeConfig::DefaultAdminPassword());
    if (hash.isEmpty()) {
        *error = QStringLiteral("cannot hash the administrator password");
        return false;
    }
    if (!setAdminPassword(c, hash, &message) || !checkForeignKeys(c, &message)
        || !c.exec("COMMIT;", &message)) {
        *error = message;
        return false;
    }
    if (!c.close()) {
        *error = QStringLiteral("cannot close the new file");
        return false;
    }
    return true;
}

} // namespace

QStringList AddedIndexStatements()
{
    initDbScripts();
    QFile f(QStringLiteral(":/db/05_report_indexes.sql"));
    if (!f.open(QIODevice::ReadOnly)) { return {}; }
    // Comments out, then one statement per ";" (the script holds no text values).
    QString text;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const qsizetype comment = line.indexOf("--");
        text += QString::fromUtf8(comment >= 0 ? line.left(comment) : line) + QLatin1Char('\n');
    }
    QStringList out;
    for (const QString &part : text.split(QLatin1Char(';'))) {
        const QString statement = part.trimmed();
        if (!statement.isEmpty()) { out << statement; }
    }
    return out;
}

bool AddMissingIndexes(clsQeSQLServer &db, QString *error)
{
    const std::shared_ptr<QeConnection> conn = db.GetActiveConnection();
    if (!conn || conn->describe() != QLatin1String("SQLCipher")) { return true; }
    const QStringList statements = AddedIndexStatements();
    if (statements.isEmpty()) {
        if (error) { *error = QStringLiteral("the built-in index script is missing"); }
        return false;
    }
    bool ok = true;
    for (const QString &sql : statements) {
        try {
            conn->execute(sql);
        } catch (const QeSqlError &e) {
            if (ok && error) { *error = e.description(); }
            ok = false;
        }
    }
    return ok;
}

bool BuildDatabase(const QString &dbDir, const QString &outFile, const QString &key,
                   QString *error)
{
    QString scratch;
    QString *err = error ? error : &scratch;
    err->clear();

    if (outFile.isEmpty()) {
        *err = QStringLiteral("no output file given");
        return false;
    }
    const QFileInfo out(outFile);
    if (out.exists() || out.isSymLink()) {
        *err = QStringLiteral("%1 already exists; it is left as it is").arg(outFile);
        return false;
    }
    if (key.isEmpty()) {
        *err = QStringLiteral("the database key is empty");
        return false;
    }
    const QDir dir(dbDir);
    if (!dir.exists()) {
        *err = QStringLiteral("the script folder %1 does not exist").arg(dbDir);
        return false;
    }
    // Plain code-point order, whatever the locale: 01_tables.sql runs before 02_indexes.sql.
    QStringList scripts = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::NoSort);
    std::sort(scripts.begin(), scripts.end());
    if (scripts.isEmpty()) {
        *err = QStringLiteral("the script folder %1 holds no .sql file").arg(dbDir);
        return false;
    }

    // Built in the safe write's part folder and put at its name whole, or not at all: never
    // over a file that appeared there meanwhile, and never through a link someone else could
    // have put on the way. The file holds the books, so only its owner may read or write it,
    // whatever the umask.
    QeSafeWrite::Options newOwnerOnly;
    newOwnerOnly.permissions = QFile::ReadOwner | QFile::WriteOwner;
    newOwnerOnly.replace = false;
    const QeSafeWrite::Outcome written = QeSafeWrite::WriteThroughFile(
        outFile,
        [&](const QString &partPath) {
            QString why;
            return build(scripts, dir, partPath, key, &why) ? QString() : why;
        },
        newOwnerOnly);
    if (written.ok()) { return true; }
    *err = written.step == QeSafeWrite::Outcome::Open ? QStringLiteral("cannot create %1: %2").arg(outFile, written.error)
                                                      : written.error;
    return false;
}

} // namespace QeDbBuilder
