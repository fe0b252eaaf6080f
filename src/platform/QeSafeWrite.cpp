#include "platform/QeSafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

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

// Whether the open file is the one the name points to now (not one removed or replaced since
// it was opened).
bool isNamedFile(int fd, const QByteArray &name)
{
    struct stat open, named;
    return ::fstat(fd, &open) == 0 && ::lstat(name.constData(), &named) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino;
}

// Whether a link may be followed, by the kernel's protected_symlinks rule: always outside a sticky
// folder that every user may write to; inside one, only a link of the user or of the folder's owner.
bool mayFollow(const struct stat &link, const struct stat &folder)
{
    const bool shared = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// Where a write to `path` lands: the file's absolute name with no link along it, every link on
// the way read as the kernel reads it (a link in the middle of the name too, and a link to a
// link), each only where mayFollow allows. Or the error that stops the write: the refused link
// named, or what the system says of a name it could not open either.
struct Landing {
    QString path;
    QString error;
};

Landing landingOf(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // A name ending in "/" names a folder, never a file to write.
    if (name.endsWith('/'))
        return {QString(), systemError(EISDIR)};
    // The part walked so far: absolute, free of links, empty for the root.
    QByteArray walked;
    if (!name.startsWith('/')) {
        walked = QFile::encodeName(QDir::currentPath());
        if (walked == "/")
            walked.clear();
    }
    // The parts still to walk, the next one last.
    std::vector<QByteArray> ahead;
    const auto walkNext = [&ahead](const QByteArray &parts) {
        const QList<QByteArray> list = parts.split('/');
        for (auto it = list.crbegin(); it != list.crend(); ++it) {
            if (!it->isEmpty() && *it != ".")
                ahead.push_back(*it);
        }
    };
    walkNext(name);
    int linksRead = 0;
    while (!ahead.empty()) {
        const QByteArray part = ahead.back();
        ahead.pop_back();
        if (part == "..") {
            walked.truncate(std::max<qsizetype>(0, walked.lastIndexOf('/')));
            continue;
        }
        const QByteArray next = walked + '/' + part;
        struct stat st;
        if (::lstat(next.constData(), &st) != 0) {
            // A file not there yet is made; a folder not there is an error.
            if (errno == ENOENT && ahead.empty()) {
                walked = next;
                break;
            }
            return {QString(), systemError(errno)};
        }
        if (!S_ISLNK(st.st_mode)) {
            if (!ahead.empty() && !S_ISDIR(st.st_mode))
                return {QString(), systemError(ENOTDIR)};
            walked = next;
            continue;
        }
        struct stat folder;
        if (::stat(walked.isEmpty() ? "/" : walked.constData(), &folder) != 0)
            return {QString(), systemError(errno)};
        if (!mayFollow(st, folder)) {
            return {QString(), QStringLiteral("%1 is a link owned by another user in a folder that every user may write "
                                              "to; such a link is not followed")
                                   .arg(QFile::decodeName(next))};
        }
        if (++linksRead > 40)
            return {QString(), systemError(ELOOP)};
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(next.constData(), target.data(), size_t(target.size()));
        if (length < 0)
            return {QString(), systemError(errno)};
        if (length == target.size())
            return {QString(), systemError(ENAMETOOLONG)};
        target.truncate(length);
        if (target.isEmpty())
            return {QString(), systemError(ENOENT)};
        if (target.startsWith('/'))
            walked.clear();
        walkNext(target);
    }
    return {QFile::decodeName(walked.isEmpty() ? QByteArray("/") : walked), QString()};
}

// Syncs the folder, so that the names it holds now are on disk. A file system that cannot sync
// a folder (it says EINVAL) keeps its names by other means.
QString syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return systemError(errno);
    const int rc = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    return rc != 0 && error != EINVAL ? systemError(error) : QString();
}

// A write holds a lock on its part file while it writes it, so a part file that can be locked
// is one whose write was stopped (the program killed, the machine off). Those of this target are
// removed; a file of any other name, or one still being written, is left.
void removeLeftovers(const QFileInfo &target)
{
    const QRegularExpression own(
        QStringLiteral("^\\.%1\\.[0-9a-f]{8}\\.part$").arg(QRegularExpression::escape(target.fileName())));
    const QDir dir = target.dir();
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        if (!own.match(name).hasMatch())
            continue;
        const QByteArray native = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        // Locked, and still under that name: no write can take it any more.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && isNamedFile(fd, native))
            ::unlink(native.constData());
        ::close(fd);
    }
}

} // namespace

void SetStepHook(std::function<void(Step)> hook) { g_hook = std::move(hook); }

QString PartFileName(const QString &targetFileName, quint32 tag)
{
    return QStringLiteral(".%1.%2.part").arg(targetFileName).arg(tag, 8, 16, QLatin1Char('0'));
}

Outcome WriteDevice(const QString &path, const std::function<QString(QIODevice &)> &fill, const Options &options)
{
    // QSaveFile is given the file itself, so that it has no link of its own to follow.
    const Landing landing = landingOf(path);
    if (!landing.error.isEmpty())
        return failed(Outcome::Open, landing.error, QFileDevice::OpenError);
    if (QFileInfo(landing.path).isDir())
        return failed(Outcome::Open, QStringLiteral("a folder of that name exists"));
    const QByteArray nativePath = QFile::encodeName(landing.path);
    struct stat replaced;
    const bool replacing = ::lstat(nativePath.constData(), &replaced) == 0 && S_ISREG(replaced.st_mode);

    QSaveFile file(landing.path);
    // The rename must replace the old file; never fall back to writing it in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return failed(Outcome::Open, file.errorString(), file.error());
    // A link made at the name since it was walked has been followed by QSaveFile: the name is
    // walked again, and the write goes on only where it still lands on the same file.
    if (const Landing again = landingOf(path); again.path != landing.path) {
        file.cancelWriting();
        return failed(Outcome::Open,
                      again.error.isEmpty() ? QStringLiteral("%1 was changed while it was being opened").arg(path) : again.error,
                      QFileDevice::OpenError);
    }
    // QSaveFile gives the new file the old one's permissions (the table test holds it to that);
    // a caller's own permissions are set before a byte is in it.
    if (options.permissions && !file.setPermissions(*options.permissions)) {
        const Outcome o = failed(Outcome::Open, file.errorString(), file.error());
        file.cancelWriting();
        return o;
    }

    const QString refused = fill(file);
    if (!refused.isEmpty() || file.error() != QFileDevice::NoError) {
        const Outcome o = refused.isEmpty() ? failed(Outcome::Write, file.errorString(), file.error())
                                            : failed(Outcome::Write, refused, file.error());
        file.cancelWriting();
        return o;
    }
    if (!file.flush()) {
        const Outcome o = failed(Outcome::Write, file.errorString(), file.error());
        file.cancelWriting();
        return o;
    }
    // The new file takes the replaced file's group where the user may give it that group (a
    // member of the group, or root); elsewhere it keeps the user's own, as the system refuses.
    struct stat made;
    if (replacing && ::fstat(file.handle(), &made) == 0 && made.st_gid != replaced.st_gid)
        (void)::fchown(file.handle(), uid_t(-1), replaced.st_gid);
    reached(Step::Written);
    if (::fsync(file.handle()) != 0) {
        const int error = errno;
        file.cancelWriting();
        return failed(Outcome::Finish, systemError(error), QFileDevice::WriteError);
    }
    reached(Step::Synced);
    if (!file.commit())
        return failed(Outcome::Finish, file.errorString(), file.error());
    reached(Step::Renamed);
    if (const QString error = syncFolder(QFileInfo(path).absolutePath()); !error.isEmpty())
        return failed(Outcome::Finish, QStringLiteral("the file is written, but its folder could not be synced to disk (%1)").arg(error));
    reached(Step::FolderSynced);
    return {};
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
    // The part file is made beside the file the write lands on, so that a link refused is
    // refused before anything is written.
    const Landing landing = landingOf(path);
    if (!landing.error.isEmpty())
        return failed(Outcome::Open, landing.error, QFileDevice::OpenError);
    const QFileInfo target(landing.path);
    if (target.isDir())
        return failed(Outcome::Open, QStringLiteral("a folder of that name exists"));
    removeLeftovers(target);

    // The part file is made here, new and private, and locked until it is removed (the lock goes
    // with the process): the mark of a file still being written. Another write's clean-up may
    // take it between its making and its locking; then it is removed or about to be, and
    // another is made.
    QString part;
    QByteArray nativePart;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        if (attempt == 100)
            return failed(Outcome::Open, QStringLiteral("no part file of its own could be made beside it"));
        part = target.dir().filePath(PartFileName(target.fileName(), QRandomGenerator::global()->generate()));
        nativePart = QFile::encodeName(part);
        fd = ::open(nativePart.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return failed(Outcome::Open, systemError(errno));
        }
        reached(Step::PartCreated);
        // A file system without locks writes unlocked; the name is checked all the same.
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        if (!locked || !isNamedFile(fd, nativePart)) {
            ::close(fd);
            fd = -1;
        }
    }
    struct PartFile {
        int fd;
        QByteArray name;
        ~PartFile()
        {
            ::unlink(name.constData());
            ::close(fd);
        }
    } held{fd, nativePart};

    if (const QString refused = writer(part); !refused.isEmpty())
        return failed(Outcome::Write, refused);
    // The writer opened the part file by its name: that name must still be this write's file.
    // What was written is read back through the file this write made, never by the name.
    if (!isNamedFile(fd, nativePart))
        return failed(Outcome::Write, QStringLiteral("the part file %1 was replaced while it was being written").arg(part));
    reached(Step::PartWritten);

    QFile in;
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return failed(Outcome::Write, systemError(errno));
    if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return failed(Outcome::Write, in.errorString(), in.error());
    return WriteDevice(
        landing.path,
        [&in](QIODevice &out) {
            QByteArray block;
            while (!in.atEnd()) {
                block = in.read(1 << 20);
                if (block.isEmpty())
                    return in.errorString();
                if (const QString error = writeAll(out, block.constData(), block.size()); !error.isEmpty())
                    return error;
            }
            return in.error() == QFileDevice::NoError ? QString() : in.errorString();
        },
        options);
}

} // namespace QeSafeWrite
