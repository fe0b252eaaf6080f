#include "core/QePassword.h"

#include <QByteArray>
#include <QList>

#include <sodium.h>

namespace QePassword {

namespace {

bool sodiumReady()
{
    // sodium_init is safe to call from several threads; once is enough.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Holds a password's UTF-8 bytes and wipes them when it goes.
class SecretBytes {
public:
    explicit SecretBytes(const QString &text) : m_bytes(text.toUtf8()) {}
    ~SecretBytes() { sodium_memzero(m_bytes.data(), static_cast<size_t>(m_bytes.size())); }
    SecretBytes(const SecretBytes &) = delete;
    SecretBytes &operator=(const SecretBytes &) = delete;
    const char *data() const { return m_bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

quint64 checksRun = 0;
QString lastCost;

// Every check of a password against a hash goes through here, so the two figures above hold.
bool verify(const QByteArray &hash, const SecretBytes &secret)
{
    ++checksRun;
    // "$argon2id$v=19$m=65536,t=2,p=1$salt$hash": the cost is the fourth field.
    const QList<QByteArray> fields = hash.split('$');
    lastCost = fields.size() > 3 ? QString::fromLatin1(fields.at(3)) : QString();
    return crypto_pwhash_str_verify(hash.constData(), secret.data(), secret.size()) == 0;
}

} // namespace

quint64 HashChecksRun() { return checksRun; }
QString LastCheckedCost() { return lastCost; }

QString HashPassword(const QString &plain)
{
    if (!sodiumReady()) { return QString(); }
    const SecretBytes secret(plain);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return QString();
    }
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString &plain, const QString &hash)
{
    if (hash.isEmpty() || !sodiumReady()) { return false; }
    const QByteArray stored = hash.toLatin1();
    // The stored text must fit libsodium's buffer, terminator included, and be plain ASCII.
    if (stored.size() >= crypto_pwhash_STRBYTES || stored.contains('\0')
        || QString::fromLatin1(stored) != hash) {
        return false;
    }
    const SecretBytes secret(plain);
    return verify(stored, secret);
}

bool VerifyPasswordOfUnknownUser(const QString &plain)
{
    if (!sodiumReady()) { return false; }
    // A hash of random bytes nobody kept. Should libsodium's interactive limits ever differ
    // from the ones it was made with, a stand-in with the current limits is made once instead.
    static const QByteArray standIn = [] {
        QByteArray fixed("$argon2id$v=19$m=65536,t=2,p=1$TMQlUrOLhy4xirbP2AC3Ww$DafPvMjCNIyvVPHQ6nv9vE0IygNGNXXK1MDH7+kfO8U");
        if (crypto_pwhash_str_needs_rehash(fixed.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                           crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
            unsigned char noise[32];
            randombytes_buf(noise, sizeof noise);
            fixed = HashPassword(QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(noise), sizeof noise).toHex())).toLatin1();
            sodium_memzero(noise, sizeof noise);
        }
        return fixed;
    }();
    const SecretBytes secret(plain);
    (void)verify(standIn, secret);
    return false;
}

} // namespace QePassword
