#pragma once
// Login passwords are stored as libsodium password hashes (Argon2id, "interactive" limits):
// the database never holds a password itself, and a password is checked against its hash in
// code, never in SQL.

#include <QString>

namespace QePassword {

// The hash of a password as the text crypto_pwhash_str gives ("$argon2id$v=19$..."); each
// call salts anew, so two hashes of one password differ. Empty when hashing failed (libsodium
// could not start, or there was not enough memory).
QString HashPassword(const QString &plain);

// True when the password matches the hash. An empty or malformed hash matches nothing.
bool VerifyPassword(const QString &plain, const QString &hash);

// The answer for a user name that is not there: always false, after checking the password
// against a stand-in hash made with the same limits as every stored one, so that an unknown
// name takes as long to refuse as a wrong password for a known one.
bool VerifyPasswordOfUnknownUser(const QString &plain);

// How many checks of a password against a hash (stored or stand-in) this process has run,
// and the cost parameters ("m=65536,t=2,p=1") of the hash the last one ran against: a refusal
// costs one such check whichever name was typed, and the stand-in costs what a stored hash does.
quint64 HashChecksRun();
QString LastCheckedCost();

} // namespace QePassword

using QePassword::HashPassword;
using QePassword::VerifyPassword;
using QePassword::VerifyPasswordOfUnknownUser;
