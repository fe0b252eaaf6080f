#pragma once
// Builds the shipped database: a new SQLCipher file made from the SQL scripts in db/
// (tables, indexes, views and the fixed rows), with the administrator's password hashed; and
// gives a database made by an earlier version the indexes added since.

#include <QString>
#include <QStringList>

class clsQeSQLServer;

namespace QeDbBuilder {

// Creates outFile, encrypted with key, and runs every "*.sql" file of dbDir in name order in
// one transaction; then stores the hash of the default administrator password
// (QeConfig::DefaultAdminPassword) for user "Admin". Never touches an existing file: when
// outFile exists the result is false and the file is left alone. On any failure the partly
// written file is removed and error (when given) receives the reason.
bool BuildDatabase(const QString &dbDir, const QString &outFile, const QString &key,
                   QString *error = nullptr);

// The statements of the index script every opened database gets (db/05_report_indexes.sql,
// built into the program), one CREATE INDEX IF NOT EXISTS each, in the script's order.
QStringList AddedIndexStatements();

// Runs those statements on the program's database (a SQLCipher connection; others are left
// alone): a database made by an earlier version gains the indexes, one that has them is left
// as it is. A database that cannot be written keeps working without them. False when an
// index could not be made; error (when given) receives the reason.
bool AddMissingIndexes(clsQeSQLServer &db, QString *error = nullptr);

// The cipher settings every connection must apply right after its key, before anything else.
inline constexpr const char *CipherSettingsSql = "PRAGMA cipher_page_size = 4096;";

} // namespace QeDbBuilder
