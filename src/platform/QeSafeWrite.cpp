#include "platform/QeSafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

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

// Whether the open file is the one the name points to now (not one removed or replaced since
// it was opened).
bool isNamedFile(int fd, const QByteArray &name)
{
    struct stat open, named;
    return ::fstat(fd, &open) == 0 && ::lstat(name.constData(), &named) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino;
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
    if (QFileInfo(path).isDir())
        return failed(Outcome::Open, QStringLiteral("a folder of that name exists"));
    QSaveFile file(path);
    // The rename must replace the old file; never fall back to writing it in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return failed(Outcome::Open, file.errorString(), file.error());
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
        [&bytes](QIODevice &out) { return out.write(bytes) == bytes.size() ? QString() : out.errorString(); },
        options);
}

Outcome WriteThroughFile(const QString &path, const std::function<QString(const QString &partPath)> &writer,
                         const Options &options)
{
    const QFileInfo target(path);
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
        fd = ::open(nativePart.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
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
    reached(Step::PartWritten);

    QFile in(part);
    if (!in.open(QIODevice::ReadOnly))
        return failed(Outcome::Write, in.errorString(), in.error());
    return WriteDevice(
        path,
        [&in](QIODevice &out) {
            QByteArray block;
            while (!in.atEnd()) {
                block = in.read(1 << 20);
                if (block.isEmpty())
                    return in.errorString();
                if (out.write(block) != block.size())
                    return out.errorString();
            }
            return in.error() == QFileDevice::NoError ? QString() : in.errorString();
        },
        options);
}

} // namespace QeSafeWrite
