#include "platform/QeSafeWrite.h"

#include "platform/QeSafeWay.h"

#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QeSafeWrite {

namespace {

std::function<void(Step)> g_hook;
std::function<int(Sync, int)> g_sync;

void reached(Step step)
{
    if (g_hook)
        g_hook(step);
}

// Syncs the open file or folder, or the disk it is on, to disk.
int syncToDisk(Sync what, int fd)
{
    if (g_sync)
        return g_sync(what, fd);
    return what == Sync::Disk ? ::syncfs(fd) : ::fsync(fd);
}

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

Outcome failed(Outcome::Step step, const QString &error, QFileDevice::FileError fileError = QFileDevice::UnspecifiedError)
{
    Outcome o;
    o.step = step;
    o.error = error;
    o.fileError = fileError;
    return o;
}

// Writes every byte, a short write carried on until the device takes the rest or says why it
// cannot (a file that fills the disk takes what fits and says nothing of the rest).
QString writeAll(QIODevice &out, const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 written = out.write(data, size);
        if (written <= 0)
            return out.errorString();
        data += written;
        size -= written;
    }
    return QString();
}

using QeSafeWay::Handle;

bool sameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `name` in `folder` is the open file `fd` (not one removed or replaced since).
bool isNamedAt(int folder, const QByteArray &name, int fd)
{
    struct stat open, named;
    return ::fstat(fd, &open) == 0 && ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && sameFile(open, named);
}

// Where a write lands: the folder the file is (or is to be) in and its name there, as the walk
// found them (a link on the way followed only where the way to it is one no one else may
// change), and the folder held as well, where the user may read it, by a handle that reads it
// (it is synced and searched by that).
struct Landing : QeSafeWay::Landing {
    Handle readable;
};

Landing land(QeSafeWay::Landing &&walked)
{
    Landing l;
    static_cast<QeSafeWay::Landing &>(l) = std::move(walked);
    if (!l.error.isEmpty())
        return l;
    l.readable.reset(::openat(l.folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!l.readable.valid() && errno != EACCES)
        l.error = systemError(errno);
    return l;
}

Landing land(const QString &path) { return land(QeSafeWay::Walk(path)); }

// The longest name a folder entry may have.
constexpr qsizetype NameMax = NAME_MAX;
// What a part folder's name adds to its target's: "." before, "." + eight hex digits + ".part" after.
constexpr qsizetype PartNameExtra = 1 + 1 + 8 + 5;

// The part name's first bytes, up to its tag: "." and the target's name, cut where the whole
// would be longer than a name may be.
QByteArray partPrefix(const QByteArray &name) { return '.' + name.left(NameMax - PartNameExtra) + '.'; }

QByteArray partName(const QByteArray &name, quint32 tag)
{
    return partPrefix(name) + QByteArray::number(tag, 16).rightJustified(8, '0') + ".part";
}

// Whether `entry` is a name partName gives for the prefix: eight lower-case hex digits between.
bool isPartName(const QByteArray &entry, const QByteArray &prefix)
{
    if (entry.size() != prefix.size() + 8 + 5 || !entry.startsWith(prefix) || !entry.endsWith(".part"))
        return false;
    for (qsizetype i = prefix.size(); i < prefix.size() + 8; ++i) {
        const char c = entry.at(i);
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// The names a part folder holds: its mark, and the new file.
const QByteArray MarkName("mark");
const QByteArray FileName("part");
// What a part folder's mark says, the target's whole name after it; and a working folder's.
const QByteArray PartMark("Ornivex part folder of:\n");
const QByteArray WorkMark("Ornivex working folder\n");

// A working folder's name: "Ornivex-" and six of these.
const QByteArray WorkPrefix("Ornivex-");
const char WorkLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

QByteArray workName()
{
    QByteArray name = WorkPrefix;
    for (int i = 0; i < 6; ++i)
        name += WorkLetters[QRandomGenerator::system()->bounded(int(sizeof WorkLetters - 1))];
    return name;
}

bool isWorkName(const QByteArray &entry)
{
    if (entry.size() != WorkPrefix.size() + 6 || !entry.startsWith(WorkPrefix))
        return false;
    for (qsizetype i = WorkPrefix.size(); i < entry.size(); ++i) {
        if (!std::strchr(WorkLetters, entry.at(i)) || entry.at(i) == '\0')
            return false;
    }
    return true;
}

// The names in a folder open for reading that `wanted` takes, "." and ".." left out; none where
// it cannot be read (`read`, where given, says whether it was).
std::vector<QByteArray> namesIn(int folder, const std::function<bool(const QByteArray &)> &wanted, bool *read = nullptr)
{
    std::vector<QByteArray> names;
    if (read)
        *read = false;
    DIR *dir = ::fdopendir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir)
        return names;
    if (read)
        *read = true;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != ".." && wanted(name))
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// Whether only its owner may write in or to the object: no one else put or wrote anything there.
bool ownAlone(const struct stat &st) { return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0; }

// Whether `name` in the open folder `folder` is a file the user's own with no other name, or
// nothing (when `mayLack`).
bool ownSingleFile(int folder, const QByteArray &name, bool mayLack)
{
    struct stat st;
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return mayLack && errno == ENOENT;
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1;
}

// Whether the open folder `folder` holds its mark with the text `mark`: the user's own file with
// no other name, that no one else may write.
bool holdsMark(int folder, const QByteArray &mark)
{
    struct stat st;
    const Handle opened(::openat(folder, MarkName.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!opened.valid() || ::fstat(opened.get(), &st) != 0 || !S_ISREG(st.st_mode) || !ownAlone(st)
        || st.st_nlink != 1 || st.st_size != mark.size())
        return false;
    QByteArray text(mark.size() + 1, Qt::Uninitialized);
    qsizetype read = 0;
    for (ssize_t n; read < text.size() && (n = ::read(opened.get(), text.data() + read, size_t(text.size() - read))) != 0;) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        read += n;
    }
    text.truncate(read);
    return text == mark;
}

// Whether the open folder `folder` was read through and holds nothing: what a run stopped
// between making a folder of its own and marking it, or between removing the mark and the
// folder, leaves. Such a folder, of the user's own and at a name of the program's, is taken as
// the program's: removing it loses nothing, as only an empty folder can be removed.
bool isEmptyFolder(int folder)
{
    bool read = false;
    const bool none = namesIn(folder, [](const QByteArray &) { return true; }, &read).empty();
    return read && none;
}

// Whether the open folder `folder` is one this program made and left: the user's own and for the
// user alone to write in, holding its mark with the text `mark` (the user's own file with no
// other name, that no one else may write) and else nothing, or only the new file `file` (the
// user's own, no other name); or empty (isEmptyFolder).
bool isOwnLeftover(int folder, const QByteArray &mark, const QByteArray &file)
{
    struct stat st;
    if (::fstat(folder, &st) != 0 || !S_ISDIR(st.st_mode) || !ownAlone(st))
        return false;
    if (isEmptyFolder(folder))
        return true;
    bool marked = false, other = false;
    namesIn(folder, [&](const QByteArray &name) {
        if (name == MarkName)
            marked = true;
        else if (file.isEmpty() || name != file)
            other = true;
        return false;
    });
    if (!marked || other || (!file.isEmpty() && !ownSingleFile(folder, file, true)))
        return false;
    return holdsMark(folder, mark);
}

// Whether the open folder `folder` is a working folder a run of this program made: the user's
// own, for the user alone to enter, read or write in (no permission of its group's or every
// user's, whatever else its mode holds: one made in a setgid folder is setgid too), and holding
// its mark, or empty (isEmptyFolder). Only the user may put anything in such a folder, so
// whatever plain file it holds is one the program put there.
bool isOwnWorkFolder(int folder)
{
    struct stat st;
    return ::fstat(folder, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0
        && (holdsMark(folder, WorkMark) || isEmptyFolder(folder));
}

// Writes every byte to the open file `fd`; gives 0 or the system's error (a file that takes no
// more says nothing of why: the disk is full).
int writeFully(int fd, const QByteArray &bytes)
{
    for (qsizetype at = 0; at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        at += n;
    }
    return 0;
}

// Writes the mark into a folder of this program's own just made, by the folder's handle; gives 0
// or the system's error.
int writeMark(int folder, const QByteArray &mark)
{
    const Handle file(::openat(folder, MarkName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.valid())
        return errno;
    return writeFully(file.get(), mark);
}

// Removes from the folder the names this program puts there (its file `file`, if any, and its
// mark), by the folder's handle; the folder itself, by its name in `parent`, where that name is
// still this folder.
void removeMarked(int parent, const QByteArray &name, int folder, const QByteArray &file)
{
    if (!file.isEmpty())
        ::unlinkat(folder, file.constData(), 0);
    ::unlinkat(folder, MarkName.constData(), 0);
    reached(Step::FolderEmptied);
    if (isNamedAt(parent, name, folder))
        ::unlinkat(parent, name.constData(), AT_REMOVEDIR);
}

// Removes what stopped writes of this program left in the folder `parent` (readable: open for
// reading) under the names `isItsName` takes, each only when isOwnLeftover says it is one (with
// `mark` and `file`) and no running write holds it: a write holds a lock on its folder from its
// making to its removal, so one that can be locked is one whose write was stopped (the program
// killed, the machine off).
void removeLeftovers(int parent, int readable, const std::function<bool(const QByteArray &)> &isItsName,
                     const QByteArray &mark, const QByteArray &file)
{
    for (const QByteArray &name : namesIn(readable, isItsName)) {
        const Handle folder(::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // Locked, and still under that name: no write can take it any more.
        if (!folder.valid() || ::flock(folder.get(), LOCK_EX | LOCK_NB) != 0 || !isNamedAt(parent, name, folder.get())
            || !isOwnLeftover(folder.get(), mark, file))
            continue;
        removeMarked(parent, name, folder.get(), file);
    }
}

// Empties a working folder of what the program puts there, by the folder's handle: its plain
// files and then its mark; a link (never followed), a folder (never entered) or anything else
// stays. The folder itself goes, by its name in `parent`, where that name is still this folder
// and nothing else was left in it.
void emptyWorkFolder(int parent, const QByteArray &name, int folder)
{
    for (const QByteArray &entry : namesIn(folder, [](const QByteArray &entry) { return entry != MarkName; })) {
        struct stat st;
        if (::fstatat(folder, entry.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(folder, entry.constData(), 0);
    }
    removeMarked(parent, name, folder, QByteArray());
}

// Removes the working folders that stopped runs left in `parent` (readable: open for reading),
// each only when isOwnWorkFolder says it is one and no running program holds it: a run holds a
// lock on its working folder from its making to its removal.
void removeStoppedWork(int parent, int readable)
{
    for (const QByteArray &name : namesIn(readable, isWorkName)) {
        const Handle folder(::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.valid() || ::flock(folder.get(), LOCK_EX | LOCK_NB) != 0 || !isNamedAt(parent, name, folder.get())
            || !isOwnWorkFolder(folder.get()))
            continue;
        emptyWorkFolder(parent, name, folder.get());
    }
}

// A folder of this write's own (a part folder, a working folder) made in `parent` and marked,
// locked until it is removed (the lock goes with the process). Removed with the object, with the
// file `file` the write puts in it (none for a working folder).
struct OwnFolder {
    int parent = -1;
    QByteArray name;
    Handle handle;
    QByteArray file;

    OwnFolder() = default;
    OwnFolder(const OwnFolder &) = delete;
    OwnFolder &operator=(const OwnFolder &) = delete;
    ~OwnFolder() { remove(); }
    void remove()
    {
        if (handle.valid())
            removeMarked(parent, name, handle.get(), file);
        handle.reset();
    }
};

// Makes the folder in `parent` under a name `nextName` gives, locked and then marked with `mark`
// (a part folder, for the file `file`, reaches Step::PartCreated then). Locked before it is
// marked, it is never marked and unheld: until it is locked it is empty, and another run's
// clean-up may take it as a stopped run's empty folder; then it is removed or about to be, and
// another is made. Gives an empty text, or what went wrong (`none` where no name was free); a
// disk too full for the mark is told by `full`.
QString makeOwnFolder(int parent, const std::function<QByteArray()> &nextName, const QByteArray &mark,
                      const QByteArray &file, const QString &none, OwnFolder &made, bool *full = nullptr)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = nextName();
        if (::mkdirat(parent, name.constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            return systemError(errno);
        }
        Handle folder(::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.valid()) {
            if (errno == EEXIST || errno == ENOENT || errno == ELOOP || errno == ENOTDIR)
                continue;
            return systemError(errno);
        }
        struct stat st;
        if (::fstat(folder.get(), &st) != 0 || st.st_uid != ::geteuid() || !isNamedAt(parent, name, folder.get()))
            continue;
        made.parent = parent;
        made.name = name;
        made.handle = std::move(folder);
        made.file = file;
        reached(Step::FolderMade);
        // A file system without locks writes unlocked; the name is checked all the same.
        const bool locked = ::flock(made.handle.get(), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        if (!locked || !isNamedAt(parent, name, made.handle.get())) {
            made.remove();
            continue;
        }
        if (const int error = writeMark(made.handle.get(), mark); error != 0) {
            made.remove();
            if (full)
                *full = error == ENOSPC || error == EDQUOT;
            return systemError(error);
        }
        if (!file.isEmpty())
            reached(Step::PartCreated);
        return QString();
    }
    return none;
}

mode_t modeOf(QFileDevice::Permissions p)
{
    mode_t mode = 0;
    if (p & (QFileDevice::ReadOwner | QFileDevice::ReadUser)) mode |= S_IRUSR;
    if (p & (QFileDevice::WriteOwner | QFileDevice::WriteUser)) mode |= S_IWUSR;
    if (p & (QFileDevice::ExeOwner | QFileDevice::ExeUser)) mode |= S_IXUSR;
    if (p & QFileDevice::ReadGroup) mode |= S_IRGRP;
    if (p & QFileDevice::WriteGroup) mode |= S_IWGRP;
    if (p & QFileDevice::ExeGroup) mode |= S_IXGRP;
    if (p & QFileDevice::ReadOther) mode |= S_IROTH;
    if (p & QFileDevice::WriteOther) mode |= S_IWOTH;
    if (p & QFileDevice::ExeOther) mode |= S_IXOTH;
    return mode;
}

// Gives the new file `fd` the caller's permissions, or those of the file the rename is to
// replace when that is the user's own plain file with no other name (and its group, where the
// user may give it); else it keeps what it was made with: the user's umask and group. Either
// way it gets no permission the file it replaces lacks (another user's file, or one with a
// second name, as much as the user's own): a file kept private stays so.
QString takePermissions(const Landing &to, int fd, const Options &options)
{
    struct stat made, replaced;
    if (::fstat(fd, &made) != 0)
        return systemError(errno);
    const bool present = ::fstatat(to.folder.get(), to.name.constData(), &replaced, AT_SYMLINK_NOFOLLOW) == 0;
    const bool own = present && S_ISREG(replaced.st_mode) && replaced.st_uid == ::geteuid() && replaced.st_nlink == 1;
    // A member of the group, or root, may give it; elsewhere the file keeps the user's own, as the
    // system refuses.
    if (own && made.st_gid != replaced.st_gid)
        (void)::fchown(fd, uid_t(-1), replaced.st_gid);
    mode_t mode = made.st_mode & 0777;
    if (options.permissions)
        mode = modeOf(*options.permissions);
    else if (own)
        mode = replaced.st_mode & 0777;
    // A link at the name has no permissions of its own to keep.
    if (present && !S_ISLNK(replaced.st_mode))
        mode &= replaced.st_mode & 0777;
    if (mode != (made.st_mode & 07777) && ::fchmod(fd, mode) != 0)
        return systemError(errno);
    return QString();
}

// Gives the part file, FileName in the part folder `partFolder`, the target's name only where
// nothing is there: renamed without replacing, or, on a file system that cannot do that, linked
// to the name as a second one (the part folder's removal then takes the first). 0, or -1 with
// errno set.
int placeWithoutReplacing(int partFolder, const Landing &to)
{
    if (::renameat2(partFolder, FileName.constData(), to.folder.get(), to.name.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    return ::linkat(partFolder, FileName.constData(), to.folder.get(), to.name.constData(), 0);
}

// Puts the written file `fd`, named FileName in the part folder `part`, in the target's place:
// its permissions taken, synced, renamed by handle (replacing what is there only where the
// options let it), the folder synced.
Outcome putInPlace(const Landing &to, int fd, const OwnFolder &part, const Options &options)
{
    reached(Step::Written);
    if (const QString error = takePermissions(to, fd, options); !error.isEmpty())
        return failed(Outcome::Finish, error, QFileDevice::PermissionsError);
    if (syncToDisk(Sync::File, fd) != 0)
        return failed(Outcome::Finish, systemError(errno), QFileDevice::WriteError);
    reached(Step::Synced);
    if (!isNamedAt(part.handle.get(), FileName, fd)) {
        return failed(Outcome::Finish, QStringLiteral("the part file %1 was replaced while it was being written")
                                           .arg(to.pathOf(part.name + '/' + FileName)));
    }
    const int moved = options.replace
                        ? ::renameat(part.handle.get(), FileName.constData(), to.folder.get(), to.name.constData())
                        : placeWithoutReplacing(part.handle.get(), to);
    if (moved != 0) {
        const int error = errno;
        if (error == EEXIST && !options.replace) {
            return failed(Outcome::Finish, QStringLiteral("%1 exists; the new file does not replace it").arg(to.pathOf(to.name)),
                          QFileDevice::RenameError);
        }
        // In a sticky folder only its owner may replace a file or link: one of another user's
        // held the name (there before, or planted while this write ran), and stays.
        struct stat folder;
        if ((error == EPERM || error == EACCES) && ::fstat(to.folder.get(), &folder) == 0 && (folder.st_mode & S_ISVTX)) {
            return failed(Outcome::Finish,
                          QStringLiteral("%1 was another user's file or link when the new file was to take its place; "
                                         "in this folder only its owner may replace it")
                              .arg(to.pathOf(to.name)),
                          QFileDevice::RenameError);
        }
        return failed(Outcome::Finish, systemError(error), QFileDevice::RenameError);
    }
    reached(Step::Renamed);
    // A folder the user may not read cannot be synced: the disk it is on is, which holds the
    // folder's new name too. A file system that cannot sync a folder (it says EINVAL) keeps its
    // names by other means.
    const int synced = to.readable.valid() ? syncToDisk(Sync::Folder, to.readable.get()) : syncToDisk(Sync::Disk, fd);
    if (synced != 0 && errno != EINVAL) {
        return failed(Outcome::Finish,
                      QStringLiteral("the file is written, but its folder could not be synced to disk (%1)").arg(systemError(errno)));
    }
    reached(Step::FolderSynced);
    return {};
}

// At the target `to` has landed at, removes what stopped writes of it left and makes this
// write's part folder.
Outcome prepare(Landing &to, OwnFolder &part)
{
    if (!to.error.isEmpty())
        return failed(Outcome::Open, to.error, QFileDevice::OpenError);
    const QByteArray prefix = partPrefix(to.name);
    const QByteArray mark = PartMark + to.name;
    if (to.readable.valid()) {
        removeLeftovers(
            to.folder.get(), to.readable.get(), [&prefix](const QByteArray &name) { return isPartName(name, prefix); }, mark,
            FileName);
    }
    const QByteArray name = to.name;
    bool full = false;
    const QString error = makeOwnFolder(
        to.folder.get(), [&name] { return partName(name, QRandomGenerator::system()->generate()); }, mark, FileName,
        QStringLiteral("no part file of its own could be made beside it"), part, &full);
    // A disk too full for the few bytes of the mark is too full for the file: told as a write's.
    if (!error.isEmpty())
        return full ? failed(Outcome::Write, error, QFileDevice::WriteError) : failed(Outcome::Open, error, QFileDevice::OpenError);
    return {};
}

} // namespace

QString Outcome::reason(const QString &path) const
{
    if (ok() || error.contains(path))
        return error;
    return path + QStringLiteral(": ") + error;
}

void SetStepHook(std::function<void(Step)> hook) { g_hook = std::move(hook); }

void SetSyncCall(std::function<int(Sync, int)> call) { g_sync = std::move(call); }

QString PartFileName(const QString &targetFileName, quint32 tag)
{
    return QFile::decodeName(partName(QFile::encodeName(targetFileName), tag));
}

namespace {
Outcome writeDeviceTo(Landing &to, const std::function<QString(QIODevice &)> &fill, const Options &options)
{
    OwnFolder part;
    if (const Outcome prepared = prepare(to, part); !prepared.ok())
        return prepared;
    // Only the user may reach the new file in the part folder: it is made with the permissions a
    // new file gets, and takes its own just before it goes into place.
    const Handle file(::openat(part.handle.get(), FileName.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.valid())
        return failed(Outcome::Open, systemError(errno), QFileDevice::OpenError);
    QFile out;
    if (!out.open(file.get(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return failed(Outcome::Open, out.errorString(), out.error());
    const QString refused = fill(out);
    if (!refused.isEmpty())
        return failed(Outcome::Write, refused, out.error());
    if (out.error() != QFileDevice::NoError || !out.flush())
        return failed(Outcome::Write, out.errorString(), out.error());
    out.close();
    return putInPlace(to, file.get(), part, options);
}
} // namespace

Outcome WriteDevice(const QString &path, const std::function<QString(QIODevice &)> &fill, const Options &options)
{
    Landing to = land(path);
    return writeDeviceTo(to, fill, options);
}

Outcome WriteBytes(const QString &path, const QByteArray &bytes, const Options &options)
{
    return WriteDevice(
        path,
        [&bytes](QIODevice &out) { return writeAll(out, bytes.constData(), bytes.size()); },
        options);
}

Outcome WriteBytesAt(QeSafeWay::Landing &&walked, const QByteArray &bytes, const Options &options)
{
    Landing to = land(std::move(walked));
    if (to.error.isEmpty() && (!to.folder.valid() || to.name.isEmpty()))
        to.error = QStringLiteral("no file was named");
    return writeDeviceTo(
        to, [&bytes](QIODevice &out) { return writeAll(out, bytes.constData(), bytes.size()); }, options);
}

Outcome WriteThroughFile(const QString &path, const std::function<QString(const QString &partPath)> &writer,
                         const Options &options)
{
    Landing to = land(path);
    OwnFolder part;
    if (const Outcome prepared = prepare(to, part); !prepared.ok())
        return prepared;
    // The writer opens its file by name, following links and replacing what is there: the name
    // is one in the part folder, which only the user may enter, and it leads there through this
    // write's handle of that folder, so no name on the way is looked up again.
    const QByteArray byHandle = "/proc/self/fd/" + QByteArray::number(part.handle.get());
    struct stat own, named;
    if (::fstat(part.handle.get(), &own) != 0 || ::stat(byHandle.constData(), &named) != 0 || !sameFile(own, named)) {
        return failed(Outcome::Open, QStringLiteral("the part file cannot be named by this write's handle here "
                                                    "(/proc/self/fd is not there)"),
                      QFileDevice::OpenError);
    }
    if (const QString refused = writer(QFile::decodeName(byHandle + '/' + FileName)); !refused.isEmpty())
        return failed(Outcome::Write, refused);

    const Handle file(::openat(part.handle.get(), FileName.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!file.valid()) {
        return failed(Outcome::Write, errno == ENOENT ? QStringLiteral("the writer wrote no file") : systemError(errno));
    }
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return failed(Outcome::Write, QStringLiteral("the writer wrote no plain file"));
    reached(Step::PartWritten);
    return putInPlace(to, file.get(), part, options);
}

Outcome AppendBytes(const QString &path, const QByteArray &bytes, const Options &options)
{
    const Landing to = land(path);
    if (!to.error.isEmpty())
        return failed(Outcome::Open, to.error, QFileDevice::OpenError);
    const QString notOwn = QStringLiteral("%1 is not a plain file of the user's own with no other name; nothing is "
                                          "appended to it")
                               .arg(to.pathOf(to.name));
    // Only in a folder no one else may write in, on a way no one else may change: elsewhere
    // another user may have moved a file of the user's own, with its one name, to this name (from
    // any folder he may write in), or a folder of the user's to the folder's name, and the lines
    // would go into it. Nothing is made, opened or changed there.
    // Where who may write there is not known (the system's accounts not read whole), that is said
    // of the folder openTo() names.
    const QString unsure = QeSafeWay::ForAllThatIsKnown(to.openBy);
    if (!to.closed) {
        return failed(Outcome::Open,
                      QStringLiteral("%1 is in a folder others may write in or move files into%2; nothing is appended "
                                     "to it")
                          .arg(to.pathOf(to.name), to.openWay.isEmpty() ? unsure : QString()),
                      QFileDevice::OpenError);
    }
    if (!to.openWay.isEmpty()) {
        return failed(Outcome::Open,
                      QStringLiteral("%1 is reached through %2, a folder where others may rename or move what is in "
                                     "it%3; nothing is appended to it")
                          .arg(to.pathOf(to.name), QFile::decodeName(to.openWay), unsure),
                      QFileDevice::OpenError);
    }
    const mode_t mode = options.permissions ? modeOf(*options.permissions) : 0666;
    // Opened once, by the folder's handle, without following a link (one put at the name once
    // the walk was past it) and without waiting on a pipe; every byte goes through this handle.
    Handle file(::openat(to.folder.get(), to.name.constData(),
                         O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode));
    if (!file.valid()) {
        if (errno == ELOOP || errno == ENXIO || errno == EISDIR)
            return failed(Outcome::Open, notOwn, QFileDevice::OpenError);
        return failed(Outcome::Open, systemError(errno), QFileDevice::OpenError);
    }
    // Another user's file, or the user's own given a second name here by someone who may write
    // in the folder, is left as it is.
    struct stat st;
    if (::fstat(file.get(), &st) != 0)
        return failed(Outcome::Open, systemError(errno), QFileDevice::OpenError);
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1)
        return failed(Outcome::Open, notOwn, QFileDevice::OpenError);
    if (options.permissions && (st.st_mode & 07777) != mode && ::fchmod(file.get(), mode) != 0)
        return failed(Outcome::Open, systemError(errno), QFileDevice::PermissionsError);
    if (const int error = writeFully(file.get(), bytes); error != 0) {
        return failed(Outcome::Write, systemError(error),
                      error == ENOSPC || error == EDQUOT ? QFileDevice::ResourceError : QFileDevice::WriteError);
    }
    // A file system that writes back late says what went wrong when the file is closed.
    if (::close(file.release()) != 0)
        return failed(Outcome::Write, systemError(errno), QFileDevice::WriteError);
    return {};
}

// ---- working folders ------------------------------------------------------------------------

namespace {

// Removes what stopped runs left in the temporary folder open as `temp`; nothing is found to
// remove where the user may not read it.
void removeStoppedIn(int temp)
{
    if (const Handle readable(::openat(temp, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)); readable.valid())
        removeStoppedWork(temp, readable.get());
}

// Whether `name` names a file of a working folder's own: one name, not the folder's mark.
bool isWorkFileName(const QByteArray &name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0')
        && name != MarkName && name.size() <= NameMax;
}

} // namespace

void RemoveStoppedWorkFolders()
{
    if (const QeSafeWay::Landing temp = QeSafeWay::WalkTempFolder(); temp.error.isEmpty() && temp.folder.valid())
        removeStoppedIn(temp.folder.get());
}

WorkFolder::WorkFolder()
{
    // The temporary folder as the environment names it, walked before anything resolves a link
    // on the way: one no one else can have put there is followed, any other refuses the folder.
    // Where none is made, every road that wanted one says the same: in which temporary folder
    // (as the environment names it) and why not.
    const auto refuse = [this](const QString &why) {
        m_error = QStringLiteral("no working folder could be made in %1: %2").arg(QeSafeWay::TempFolderShown(), why);
    };
    QeSafeWay::Landing temp = QeSafeWay::WalkTempFolder();
    if (!temp.error.isEmpty()) {
        refuse(temp.error);
        return;
    }
    Handle parent = std::move(temp.folder);
    removeStoppedIn(parent.get());
    OwnFolder made;
    if (const QString error = makeOwnFolder(parent.get(), workName, WorkMark, QByteArray(),
                                            QStringLiteral("no name of its own was free there"), made);
        !error.isEmpty()) {
        refuse(error);
        return;
    }
    m_name = made.name;
    m_location = temp.pathOf(m_name);
    m_folder = made.handle.get();
    m_parent = parent.get();
    // From here the object holds both handles and removes the folder.
    (void)made.handle.release();
    (void)parent.release();
}

WorkFolder::~WorkFolder()
{
    if (m_folder < 0)
        return;
    emptyWorkFolder(m_parent, m_name, m_folder);
    ::close(m_folder);
    ::close(m_parent);
}

Outcome WorkFolder::write(const QString &name, const std::function<QString(QIODevice &)> &fill) const
{
    if (!isValid())
        return failed(Outcome::Open, m_error, QFileDevice::OpenError);
    const QByteArray native = QFile::encodeName(name);
    if (!isWorkFileName(native))
        return failed(Outcome::Open, QStringLiteral("%1 is no name for a file of a working folder").arg(name),
                      QFileDevice::OpenError);
    // Only the user may put anything in the folder: what is at the name is an earlier file of
    // the program's, and goes.
    if (::unlinkat(m_folder, native.constData(), 0) != 0 && errno != ENOENT)
        return failed(Outcome::Open, systemError(errno), QFileDevice::OpenError);
    Handle file(::openat(m_folder, native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.valid())
        return failed(Outcome::Open, systemError(errno), QFileDevice::OpenError);
    // A failed write leaves no file of its own.
    auto removeMade = qScopeGuard([&] { ::unlinkat(m_folder, native.constData(), 0); });
    QFile out;
    if (!out.open(file.get(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return failed(Outcome::Open, out.errorString(), out.error());
    if (const QString refused = fill(out); !refused.isEmpty())
        return failed(Outcome::Write, refused, out.error());
    if (out.error() != QFileDevice::NoError || !out.flush())
        return failed(Outcome::Write, out.errorString(), out.error());
    out.close();
    // A file system that writes back late says what went wrong when the file is closed.
    if (::close(file.release()) != 0)
        return failed(Outcome::Write, systemError(errno), QFileDevice::WriteError);
    removeMade.dismiss();
    return {};
}

QString WorkFolder::filePath(const QString &name) const
{
    return isValid() ? path() + QLatin1Char('/') + name : QString();
}

bool WorkFolder::remove(const QString &name) const
{
    const QByteArray native = QFile::encodeName(name);
    if (!isValid() || !isWorkFileName(native))
        return false;
    return ::unlinkat(m_folder, native.constData(), 0) == 0 || errno == ENOENT;
}

QString WorkFolder::path() const
{
    return isValid() ? QStringLiteral("/proc/self/fd/%1").arg(m_folder) : QString();
}

} // namespace QeSafeWrite
