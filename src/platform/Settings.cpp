#include "platform/Settings.h"

#include "platform/MsgBox.h"
#include "platform/QeIniText.h"
#include "platform/QeSafeWay.h"
#include "platform/QeSafeWrite.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace vb {

namespace {
using QeSafeWay::Handle;
using QeSafeWay::Landing;

// Keys and sections may hold characters QSettings treats as separators.
QString safePart(const QString &s)
{
    QString out = s;
    out.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return out;
}

// A name longer than any path the system takes: every call made with it is refused before any
// folder is looked at.
const QString &unreachableName()
{
    static const QString name(PATH_MAX + 1, QLatin1Char('x'));
    return name;
}

// The folder QSettings keeps a user's INI settings in (where QSettings::setPath put it, else the
// user's XDG config folder), ending in "/". QSettings reads a file as it is made, so it is made
// for an organisation whose name makes every path it would open too long: it names its file, and
// nothing is looked up.
QString userIniFolder()
{
    const QString &name = unreachableName();
    const QSettings probe(QSettings::IniFormat, QSettings::UserScope, name, QStringLiteral("x"));
    const QString file = probe.fileName();
    const qsizetype at = file.lastIndexOf(name + QLatin1Char('/'));
    return at <= 0 ? QString() : file.left(at);
}

QString settingsFile(const QString &appName)
{
    const QString folder = userIniFolder();
    if (folder.isEmpty()) { return QString(); }
    return folder + QStringLiteral("Ornivex/") + safePart(appName.isEmpty() ? AppName() : appName)
         + QStringLiteral(".ini");
}

// Says a text once for the whole run: one message for each cause. In a program with windows it
// is said once the event that asked has been handled (a window closing saves its settings, and
// a file dialog is about to open), elsewhere at once.
void tellOnce(const QString &text)
{
    static QMutex mutex;
    static QSet<QString> told;
    {
        const QMutexLocker lock(&mutex);
        if (told.contains(text)) { return; }
        told.insert(text);
    }
    QCoreApplication *app = QCoreApplication::instance();
    if (qobject_cast<QApplication *>(app)) {
        QMetaObject::invokeMethod(app, [text] { MsgBox(text, vbExclamation); }, Qt::QueuedConnection);
    } else {
        MsgBox(text, vbExclamation);
    }
}

void tellOpenFolder(const QString &folder)
{
    tellOnce(QStringLiteral("Others may write in the folder %1, on the way to this program's settings; settings are "
                            "not read from there, and changes to them are not kept.")
                 .arg(folder));
}

// Whose settings a file holds, for what is said of it.
enum class Holder { Program, Dialogs };

void tellRefused(Holder holder, const QString &path, const QString &why)
{
    tellOnce(QStringLiteral("The settings file %1 %2; %3.")
                 .arg(path, why,
                      holder == Holder::Program
                          ? QStringLiteral("settings are not read from it, and changes to them are not kept")
                          : QStringLiteral("the file and colour dialogs neither read it nor keep their state in it")));
}

// Whether the walk to the file `path` ended in a folder whose way no one else may change and in
// which no one else may write; where it did not, that is said. A folder not there yet is no
// fault (nothing is stored there), nor, where `quietWhereDenied`, one the user may not enter:
// nothing there is the user's to read.
bool wayIsUsersAlone(const Landing &way, Holder holder, const QString &path, bool quietWhereDenied)
{
    if (!way.openTo().isEmpty()) {
        tellOpenFolder(QFile::decodeName(way.openTo()));
        return false;
    }
    if (way.errorNumber == ENOENT || (quietWhereDenied && way.errorNumber == EACCES)) { return false; }
    if (!way.error.isEmpty()) {
        tellRefused(holder, path, QStringLiteral("cannot be reached (%1)").arg(way.error));
        return false;
    }
    return true;
}

// Whether the file's access list lets anyone but its owner write in it: an entry of a named user
// or group, or the mask, that allows writing. A file without a list: no; a list that cannot be
// read: nothing is known.
std::optional<bool> othersMayWriteByList(int fd)
{
    static const char name[] = "system.posix_acl_access";
    const ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
    if (size < 0) {
        if (errno == ENODATA || errno == ENOTSUP) { return false; }
        return std::nullopt;
    }
    QByteArray list(size, Qt::Uninitialized);
    const ssize_t read = ::fgetxattr(fd, name, list.data(), size_t(list.size()));
    // The list: a version (2), then entries of a tag, permissions and an id (2, 2 and 4 bytes).
    constexpr qsizetype header = 4, entry = 8;
    if (read != size || size < header || (size - header) % entry != 0) { return std::nullopt; }
    constexpr quint16 namedUser = 0x02, namedGroup = 0x08, mask = 0x10, write = 0x2;
    for (qsizetype at = header; at < size; at += entry) {
        quint16 tag = 0, permissions = 0;
        std::memcpy(&tag, list.constData() + at, 2);
        std::memcpy(&permissions, list.constData() + at + 2, 2);
        if ((tag == namedUser || tag == namedGroup || tag == mask) && (permissions & write)) { return true; }
    }
    return false;
}

enum class FileIs { Absent, Usable, Refused, Denied };

// Opens the file the walk landed on, by its folder's handle, without following a link, without
// waiting on a pipe and without becoming the program's terminal, and judges it through the
// handle: a plain file of the user's, that no one else may write by its mode or its access list,
// no larger than the limit. `why` says what it is otherwise (Denied: the system lets the user not
// open it).
FileIs openJudged(const Landing &way, Handle &file, QString &why)
{
    file.reset(::openat(way.folder.get(), way.name.constData(),
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.valid()) {
        if (errno == ENOENT) { return FileIs::Absent; }
        why = errno == ELOOP ? QStringLiteral("is a link")
                             : QStringLiteral("cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return errno == EACCES ? FileIs::Denied : FileIs::Refused;
    }
    struct stat st;
    if (::fstat(file.get(), &st) != 0) {
        why = QStringLiteral("cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    } else if (!S_ISREG(st.st_mode)) {
        why = QStringLiteral("is not a plain file");
    } else if (st.st_uid != ::geteuid()) {
        why = QStringLiteral("is another user's");
    } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        why = QStringLiteral("may be written by others");
    } else if (const std::optional<bool> byList = othersMayWriteByList(file.get()); !byList || *byList) {
        why = byList ? QStringLiteral("may be written by others") : QStringLiteral("has an access list that cannot be read");
    } else if (st.st_size > SettingsFileLimit) {
        why = QStringLiteral("is larger than a settings file can be (%1 bytes)").arg(st.st_size);
    } else {
        return FileIs::Usable;
    }
    file.reset();
    return FileIs::Refused;
}

// Reads the open file to its end, no more than the limit and a byte; what was read, or nothing
// where it could not be read or holds more.
std::optional<QByteArray> readBounded(int fd)
{
    QByteArray bytes;
    char block[16384];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n == 0) { return bytes; }
        if (n < 0) {
            if (errno == EINTR) { continue; }
            return std::nullopt;
        }
        bytes.append(block, n);
        if (bytes.size() > SettingsFileLimit) { return std::nullopt; }
    }
}

// The store's file, judged: where it may be used, where it is and what it holds.
struct Store {
    bool usable = false;
    QString path;
    Landing way;
    QByteArray bytes; // empty where there is no file yet
};

// Walks to the store's file and judges the way, the folder and the file, saying why where they
// may not be used. `writing`: missing folders on the way are made, for the user alone, and a file
// or folder the system lets the user not reach is said too; a read finds nothing there.
Store openStore(const QString &appName, bool writing)
{
    Store store;
    store.path = settingsFile(appName);
    if (store.path.isEmpty()) { return store; }
    QeSafeWay::WalkOptions options;
    options.makeFolders = writing;
    store.way = QeSafeWay::Walk(store.path, options);
    if (!wayIsUsersAlone(store.way, Holder::Program, store.path, !writing)) { return store; }
    Handle file;
    QString why;
    switch (openJudged(store.way, file, why)) {
    case FileIs::Absent:
        store.usable = true;
        return store;
    case FileIs::Denied:
        if (writing) { tellRefused(Holder::Program, store.path, why); }
        return store;
    case FileIs::Refused:
        tellRefused(Holder::Program, store.path, why);
        return store;
    case FileIs::Usable:
        break;
    }
    const std::optional<QByteArray> bytes = readBounded(file.get());
    if (!bytes) {
        tellRefused(Holder::Program, store.path, QStringLiteral("cannot be read whole"));
        return store;
    }
    store.bytes = *bytes;
    store.usable = true;
    return store;
}

// Writes the new text of the store's file, whole, into the folder the walk judged, for the user
// alone; says why where it cannot.
void writeStore(Store &store, const QByteArray &text)
{
    if (text.size() > SettingsFileLimit) {
        tellRefused(Holder::Program, store.path, QStringLiteral("would grow larger than a settings file can be"));
        return;
    }
    QeSafeWrite::Options options;
    options.permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QeSafeWrite::Outcome written = QeSafeWrite::WriteBytesAt(std::move(store.way), text, options);
    if (!written.ok()) {
        tellOnce(QStringLiteral("Changes to this program's settings are not kept: %1").arg(written.reason(store.path)));
    }
}

QString keyOf(const QString &section, const QString &key)
{
    return safePart(section) + QLatin1Char('/') + safePart(key);
}
} // namespace

QString AppName()
{
    const QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    const QString name = QFileInfo(path).completeBaseName();
    return name.isEmpty() ? QStringLiteral("ornivex") : name;
}

QString GetSetting(const QString &appName, const QString &section, const QString &key,
                   const QString &defaultValue)
{
    const Store store = openStore(appName, false);
    if (!store.usable) { return defaultValue; }
    return QeIniText::Document(store.bytes).value(keyOf(section, key)).value_or(defaultValue);
}

void SaveSetting(const QString &appName, const QString &section, const QString &key,
                 const QString &value)
{
    Store store = openStore(appName, true);
    if (!store.usable) { return; }
    QeIniText::Document document(store.bytes);
    // Stored already: nothing to write.
    if (document.value(keyOf(section, key)) == value) { return; }
    document.setValue(keyOf(section, key), value);
    writeStore(store, document.text());
}

void DeleteSetting(const QString &appName, const QString &section, const QString &key)
{
    Store store = openStore(appName, false);
    if (!store.usable) { return; }
    QeIniText::Document document(store.bytes);
    // Nothing stored there: nothing to write (and no file to make).
    if (!document.remove(key.isEmpty() ? safePart(section) : keyOf(section, key))) { return; }
    writeStore(store, document.text());
}

void GuardDialogSettings()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    bool usersAlone = false;
    if (!folder.isEmpty()) {
        const QString path = folder + QStringLiteral("/QtProject.conf");
        QeSafeWay::WalkOptions options;
        options.makeFolders = true;
        const Landing way = QeSafeWay::Walk(path, options);
        // The dialogs' state where the user may not reach it is kept nowhere, without a word.
        if (wayIsUsersAlone(way, Holder::Dialogs, path, true)) {
            // A file another run of the program made in between is judged as it is found.
            for (int attempt = 0; attempt < 2; ++attempt) {
                Handle file;
                QString why;
                const FileIs found = openJudged(way, file, why);
                if (found == FileIs::Usable) {
                    usersAlone = true;
                    break;
                }
                if (found == FileIs::Refused) {
                    tellRefused(Holder::Dialogs, path, why);
                    break;
                }
                if (found == FileIs::Denied) { break; }
                // Made now, for the user alone: the toolkit keeps the permissions of the file it
                // replaces, and would make a new one as the umask says.
                file.reset(::openat(way.folder.get(), way.name.constData(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
                if (file.valid() && ::fchmod(file.get(), 0600) == 0) {
                    usersAlone = true;
                    break;
                }
                if (errno != EEXIST) {
                    tellRefused(Holder::Dialogs, path,
                                QStringLiteral("cannot be made (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
                    break;
                }
            }
        }
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       usersAlone ? folder : QLatin1Char('/') + unreachableName());
}

} // namespace vb
