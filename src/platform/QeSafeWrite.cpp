#include "platform/QeSafeWrite.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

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

void reached(Step step)
{
    if (g_hook)
        g_hook(step);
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

// An open file or folder, closed when it goes; closing leaves errno as it was.
class Handle {
public:
    Handle() = default;
    explicit Handle(int fd) : m_fd(fd) {}
    Handle(Handle &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Handle &operator=(Handle &&other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle() { reset(); }
    void reset(int fd = -1)
    {
        if (m_fd >= 0) {
            const int error = errno;
            ::close(m_fd);
            errno = error;
        }
        m_fd = fd;
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

bool sameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `name` in `folder` is the open file `fd` (not one removed or replaced since).
bool isNamedAt(int folder, const QByteArray &name, int fd)
{
    struct stat open, named;
    return ::fstat(fd, &open) == 0 && ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && sameFile(open, named);
}

bool sharedFolder(const struct stat &folder) { return (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH); }

// Whether a link may be followed, by the kernel's protected_symlinks rule: always outside a sticky
// folder that every user may write to; inside one, only a link of the user or of the folder's owner.
bool mayFollow(const struct stat &link, const struct stat &folder)
{
    return !sharedFolder(folder) || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// Where a write lands: the open folder the file is (or is to be) in and its name there, the
// folder's absolute path for messages, and the file of that name found on the way, if any.
struct Landing {
    Handle folder;
    QByteArray folderPath;
    QByteArray name;
    bool found = false;
    struct stat existing {};
    QString error;

    QString pathOf(const QByteArray &entry) const
    {
        return QFile::decodeName(folderPath == "/" ? "/" + entry : folderPath + '/' + entry);
    }
    // A plain file is replaced: its permissions and group go to the new one.
    bool replacesFile() const { return found && S_ISREG(existing.st_mode); }
};

Landing refusal(const QString &error)
{
    Landing l;
    l.error = error;
    return l;
}

// Walks `path` as the kernel would, every step opened by the handle of the folder before it
// and never through a link, so that what is checked is what is used: a link on the way is read
// by its own handle, each only where mayFollow allows, its target walked on in its place (a link
// in the middle of the name too, and a link to a link). Gives the folder the file lands in, or
// the error that stops the write: the refused link named, or what the system says of the name.
Landing land(const QString &path)
{
    const QByteArray text = QFile::encodeName(path);
    if (text.isEmpty())
        return refusal(systemError(ENOENT));
    Handle at;
    QByteArray atPath; // absolute, free of links; empty for the root
    const auto toRoot = [&] {
        at.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        atPath.clear();
    };
    if (text.startsWith('/')) {
        toRoot();
    } else {
        at.reset(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
        atPath = QFile::encodeName(QDir::currentPath());
        if (atPath == "/")
            atPath.clear();
    }
    if (!at.valid())
        return refusal(systemError(errno));

    // The parts still to walk, the next one last; empty parts ("//") are no steps.
    std::vector<QByteArray> ahead;
    const auto walkNext = [&ahead](const QByteArray &parts) {
        const QList<QByteArray> list = parts.split('/');
        for (auto it = list.crbegin(); it != list.crend(); ++it) {
            if (!it->isEmpty())
                ahead.push_back(*it);
        }
    };
    walkNext(text);
    // A name that ends in "/" names a folder: the system refuses to make a file of it, whether
    // or not something of that name is there.
    bool endsInSlash = text.endsWith('/');
    int linksRead = 0;
    for (;;) {
        if (ahead.empty())
            return refusal(systemError(EISDIR));
        const QByteArray part = ahead.back();
        ahead.pop_back();
        const bool last = ahead.empty();
        if (last && endsInSlash)
            return refusal(systemError(EISDIR));
        if (part == "." || part == "..") {
            if (last)
                return refusal(systemError(EISDIR));
            if (part == "..") {
                at.reset(::openat(at.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (!at.valid())
                    return refusal(systemError(errno));
                atPath.truncate(std::max<qsizetype>(0, atPath.lastIndexOf('/')));
            }
            continue;
        }
        Handle next(::openat(at.get(), part.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (!next.valid()) {
            // A file not there yet is made; a folder not there is an error.
            if (errno != ENOENT || !last)
                return refusal(systemError(errno));
        } else if (::fstat(next.get(), &st) != 0) {
            return refusal(systemError(errno));
        }
        if (next.valid() && S_ISLNK(st.st_mode)) {
            struct stat folder;
            if (::fstat(at.get(), &folder) != 0)
                return refusal(systemError(errno));
            if (!mayFollow(st, folder)) {
                return refusal(QStringLiteral("%1 is a link owned by another user in a folder that every user may write "
                                              "to; such a link is not followed")
                                   .arg(QFile::decodeName(atPath + '/' + part)));
            }
            if (++linksRead > 40)
                return refusal(systemError(ELOOP));
            // The link read is the link checked: read by its own handle, not by its name.
            QByteArray target(PATH_MAX, Qt::Uninitialized);
            const ssize_t length = ::readlinkat(next.get(), "", target.data(), size_t(target.size()));
            if (length < 0)
                return refusal(systemError(errno));
            if (length == target.size())
                return refusal(systemError(ENAMETOOLONG));
            target.truncate(length);
            if (target.isEmpty())
                return refusal(systemError(ENOENT));
            if (last)
                endsInSlash = target.endsWith('/');
            if (target.startsWith('/')) {
                toRoot();
                if (!at.valid())
                    return refusal(systemError(errno));
            }
            walkNext(target);
            continue;
        }
        if (last) {
            if (next.valid() && S_ISDIR(st.st_mode))
                return refusal(QStringLiteral("a folder of that name exists"));
            Landing l;
            // The folder is opened for reading: it is synced and searched by this handle.
            l.folder.reset(::openat(at.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!l.folder.valid())
                return refusal(systemError(errno));
            l.folderPath = atPath.isEmpty() ? QByteArray("/") : atPath;
            l.name = part;
            l.found = next.valid();
            if (l.found)
                l.existing = st;
            return l;
        }
        if (!S_ISDIR(st.st_mode))
            return refusal(systemError(ENOTDIR));
        at = std::move(next);
        atPath += '/' + part;
    }
}

// The longest name a folder entry may have.
constexpr qsizetype NameMax = NAME_MAX;
// What a part file's name adds to its target's: "." before, "." + eight hex digits + ".part" after.
constexpr qsizetype PartNameExtra = 1 + 1 + 8 + 5;

// The part name's first bytes, up to its tag: "." and the target's name, cut where the whole
// would be longer than a name may be.
QByteArray partPrefix(const QByteArray &name) { return '.' + name.left(NameMax - PartNameExtra) + '.'; }

QByteArray partName(const QByteArray &name, quint32 tag)
{
    return partPrefix(name) + QByteArray::number(tag, 16).rightJustified(8, '0') + ".part";
}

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

// The names in an open folder, "." and ".." left out.
std::vector<QByteArray> namesIn(int folder)
{
    std::vector<QByteArray> names;
    DIR *dir = ::fdopendir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// Removes what a part folder holds (a folder in it stays, and so then does the part folder).
void emptyFolder(int folder)
{
    for (const QByteArray &name : namesIn(folder))
        ::unlinkat(folder, name.constData(), 0);
}

// A write holds a lock on its part file or part folder from its making to its removal, so one
// that can be locked is one whose write was stopped (the program killed, the machine off).
// Those of this target that are the user's own are removed; anything of another name, of
// another user or still being written is left.
void removeLeftovers(const Landing &to)
{
    const QByteArray prefix = partPrefix(to.name);
    const int folder = to.folder.get();
    for (const QByteArray &name : namesIn(folder)) {
        if (!isPartName(name, prefix))
            continue;
        const Handle part(::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st;
        if (!part.valid() || ::fstat(part.get(), &st) != 0 || st.st_uid != ::geteuid()
            || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
            continue;
        // Locked, and still under that name: no write can take it any more.
        if (::flock(part.get(), LOCK_EX | LOCK_NB) != 0 || !isNamedAt(folder, name, part.get()))
            continue;
        if (S_ISDIR(st.st_mode)) {
            emptyFolder(part.get());
            ::unlinkat(folder, name.constData(), AT_REMOVEDIR);
        } else {
            ::unlinkat(folder, name.constData(), 0);
        }
    }
}

// This write's part file (or part folder) in the target's folder, new, locked until it is
// removed (the lock goes with the process): the mark of a file still being written. Removed
// with the object, unless it has gone into the target's place.
struct Part {
    int folder = -1;
    QByteArray name;
    Handle handle;
    bool isFolder = false;

    Part() = default;
    Part(const Part &) = delete;
    Part &operator=(const Part &) = delete;
    ~Part()
    {
        if (!handle.valid())
            return;
        if (isFolder)
            emptyFolder(handle.get());
        if (isNamedAt(folder, name, handle.get()))
            ::unlinkat(folder, name.constData(), isFolder ? AT_REMOVEDIR : 0);
    }
};

// Makes the part, a file of the given permissions or a folder only the user may enter. Another
// write's clean-up may take it between its making and its locking; then it is removed or about
// to be, and another is made.
QString makePart(const Landing &to, bool asFolder, mode_t mode, Part &part)
{
    const int folder = to.folder.get();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = partName(to.name, QRandomGenerator::global()->generate());
        Handle made;
        if (asFolder) {
            if (::mkdirat(folder, name.constData(), 0700) != 0) {
                if (errno == EEXIST)
                    continue;
                return systemError(errno);
            }
            made.reset(::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        } else {
            made.reset(::openat(folder, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        }
        if (!made.valid()) {
            if (errno == EEXIST || errno == ENOENT || errno == ELOOP || errno == ENOTDIR)
                continue;
            return systemError(errno);
        }
        reached(Step::PartCreated);
        // A file system without locks writes unlocked; the name is checked all the same.
        const bool locked = ::flock(made.get(), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        struct stat st;
        if (!locked || !isNamedAt(folder, name, made.get()) || ::fstat(made.get(), &st) != 0 || st.st_uid != ::geteuid())
            continue;
        part.folder = folder;
        part.name = name;
        part.handle = std::move(made);
        part.isFolder = asFolder;
        return QString();
    }
    return QStringLiteral("no part file of its own could be made beside it");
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

// Gives the new file the caller's permissions, or the replaced file's; a new file without
// either keeps what it was made with.
QString setPermissions(const Landing &to, int fd, const Options &options)
{
    mode_t mode;
    if (options.permissions)
        mode = modeOf(*options.permissions);
    else if (to.replacesFile())
        mode = to.existing.st_mode & 0777;
    else
        return QString();
    return ::fchmod(fd, mode) == 0 ? QString() : systemError(errno);
}

// Puts the written file `fd`, named `name` in the folder `from`, in the target's place: synced,
// renamed by handle, the folder synced.
Outcome putInPlace(const Landing &to, int fd, int from, const QByteArray &name)
{
    // The new file takes the replaced file's group where the user may give it that group (a
    // member of the group, or root); elsewhere it keeps the user's own, as the system refuses.
    struct stat made;
    if (to.replacesFile() && ::fstat(fd, &made) == 0 && made.st_gid != to.existing.st_gid)
        (void)::fchown(fd, uid_t(-1), to.existing.st_gid);
    reached(Step::Written);
    if (::fsync(fd) != 0)
        return failed(Outcome::Finish, systemError(errno), QFileDevice::WriteError);
    reached(Step::Synced);
    if (!isNamedAt(from, name, fd)) {
        return failed(Outcome::Finish, QStringLiteral("the part file %1 was replaced while it was being written")
                                           .arg(to.pathOf(name)));
    }
    if (::renameat(from, name.constData(), to.folder.get(), to.name.constData()) != 0) {
        const int error = errno;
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
    // A file system that cannot sync a folder (it says EINVAL) keeps its names by other means.
    if (::fsync(to.folder.get()) != 0 && errno != EINVAL) {
        return failed(Outcome::Finish,
                      QStringLiteral("the file is written, but its folder could not be synced to disk (%1)").arg(systemError(errno)));
    }
    reached(Step::FolderSynced);
    return {};
}

} // namespace

void SetStepHook(std::function<void(Step)> hook) { g_hook = std::move(hook); }

QString PartFileName(const QString &targetFileName, quint32 tag)
{
    return QFile::decodeName(partName(QFile::encodeName(targetFileName), tag));
}

Outcome WriteDevice(const QString &path, const std::function<QString(QIODevice &)> &fill, const Options &options)
{
    const Landing to = land(path);
    if (!to.error.isEmpty())
        return failed(Outcome::Open, to.error, QFileDevice::OpenError);
    removeLeftovers(to);
    // A file made for a caller's permissions or a replaced file's is the user's alone until it
    // has them; before a byte is in it.
    Part part;
    const bool ownMode = options.permissions || to.replacesFile();
    if (const QString error = makePart(to, false, ownMode ? 0600 : 0666, part); !error.isEmpty())
        return failed(Outcome::Open, error, QFileDevice::OpenError);
    if (const QString error = setPermissions(to, part.handle.get(), options); !error.isEmpty())
        return failed(Outcome::Open, error, QFileDevice::PermissionsError);

    QFile out;
    if (!out.open(part.handle.get(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return failed(Outcome::Open, out.errorString(), out.error());
    const QString refused = fill(out);
    if (!refused.isEmpty())
        return failed(Outcome::Write, refused, out.error());
    if (out.error() != QFileDevice::NoError || !out.flush())
        return failed(Outcome::Write, out.errorString(), out.error());
    out.close();
    return putInPlace(to, part.handle.get(), to.folder.get(), part.name);
}

Outcome WriteBytes(const QString &path, const QByteArray &bytes, const Options &options)
{
    return WriteDevice(
        path,
        [&bytes](QIODevice &out) { return writeAll(out, bytes.constData(), bytes.size()); },
        options);
}

Outcome WriteThroughFile(const QString &path, const std::function<QString(const QString &partPath)> &writer,
                         const Options &options)
{
    const Landing to = land(path);
    if (!to.error.isEmpty())
        return failed(Outcome::Open, to.error, QFileDevice::OpenError);
    removeLeftovers(to);
    // The writer opens its file by name, following links and replacing what is there: the name
    // is one in a folder of this write's own that only the user may enter, and it leads there
    // through this write's handle of that folder, so no name on the way is looked up again.
    Part part;
    if (const QString error = makePart(to, true, 0700, part); !error.isEmpty())
        return failed(Outcome::Open, error, QFileDevice::OpenError);
    const QByteArray byHandle = "/proc/self/fd/" + QByteArray::number(part.handle.get());
    struct stat own, named;
    if (::fstat(part.handle.get(), &own) != 0 || ::stat(byHandle.constData(), &named) != 0 || !sameFile(own, named)) {
        return failed(Outcome::Open, QStringLiteral("the part file cannot be named by this write's handle here "
                                                    "(/proc/self/fd is not there)"),
                      QFileDevice::OpenError);
    }
    static const QByteArray fileName("part");
    if (const QString refused = writer(QFile::decodeName(byHandle + '/' + fileName)); !refused.isEmpty())
        return failed(Outcome::Write, refused);

    const Handle file(::openat(part.handle.get(), fileName.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (!file.valid()) {
        return failed(Outcome::Write, errno == ENOENT ? QStringLiteral("the writer wrote no file") : systemError(errno));
    }
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return failed(Outcome::Write, QStringLiteral("the writer wrote no plain file"));
    reached(Step::PartWritten);
    if (const QString error = setPermissions(to, file.get(), options); !error.isEmpty())
        return failed(Outcome::Write, error, QFileDevice::PermissionsError);
    return putInPlace(to, file.get(), part.handle.get(), fileName);
}

} // namespace QeSafeWrite
