#pragma once
// Builds the shipped database: a new SQLCipher file made from the SQL scripts in db/
// (tables, indexes, views and the fixed rows), with the administrator's password hashed.

#include <QString>

namespace QeDbBuilder {

// Creates outFile, encrypted with key, and runs every "*.sql" file of dbDir in name order in
// one transaction; then stores the hash of the default administrator password
// (QeConfig::DefaultAdminPassword) for user "Admin". Never touches an existing file: when
// outFile exists the result is false and the file is left alone. On any failure the partly
// written file is removed and error (when given) receives the reason.
bool BuildDatabase(const QString &dbDir, const QString &outFile, const QString &key,
                   QString *error = nullptr);

// The cipher settings every connection must apply right after its key, before anything else.
inline constexpr const char *CipherSettingsSql = "PRAGMA cipher_page_size = 4096;";

} // namespace QeDbBuilder
