#pragma once
// Helpers the safe-write tests share: the ways a file is written (bytes, a device, a part file a
// writer fills by name), putting files, everything under a folder as one map, and
// throw-away users a write runs as, in a child process, with files and folders given to them.

#include "platform/QeSafeWrite.h"

#include "TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QtTest>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace safewritetest {

using QeSafeWrite::Step;

// The ways a file is written: its bytes given whole, a device filled in blocks, a part file a
// writer fills by name.
enum class Way { Bytes, Device, ThroughFile };

inline const char *wayName(Way way)
{
    return way == Way::Bytes ? "bytes" : way == Way::Device ? "device" : "through a part file";
}

inline void putFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Writes the bytes the given way: the device way in small blocks, as a document writer does;
// the part-file way by name, as a library would, saying what the system said where it fails.
inline QeSafeWrite::Outcome write(Way way, const QString &path, const QByteArray &bytes, const QeSafeWrite::Options &options = {})
{
    if (way == Way::Bytes)
        return QeSafeWrite::WriteBytes(path, bytes, options);
    if (way == Way::Device) {
        return QeSafeWrite::WriteDevice(
            path,
            [&bytes](QIODevice &out) {
                for (qsizetype at = 0; at < bytes.size(); at += 4096) {
                    const QByteArray block = bytes.mid(at, 4096);
                    if (out.write(block) != block.size())
                        return out.errorString();
                }
                return QString();
            },
            options);
    }
    return QeSafeWrite::WriteThroughFile(
        path,
        [&bytes](const QString &part) {
            FILE *f = std::fopen(QFile::encodeName(part).constData(), "wb");
            if (!f)
                return QString::fromLocal8Bit(std::strerror(errno));
            const bool ok = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) == size_t(bytes.size());
            const int error = errno;
            if (std::fclose(f) != 0 || !ok)
                return QString::fromLocal8Bit(std::strerror(ok ? errno : error));
            return QString();
        },
        options);
}

inline constexpr uid_t nobody = 65534;

// Everything under a folder, by path below it: a link's owner and target, a file's mode, group
// and bytes, a folder's mode and owner.
inline QMap<QString, QString> everythingIn(const QString &folder)
{
    QMap<QString, QString> all;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        QString what = QString::number(st.st_mode & 07777, 8) + QLatin1Char(' ') + QString::number(st.st_uid)
                     + QLatin1Char(':') + QString::number(st.st_gid);
        if (S_ISLNK(st.st_mode))
            what = QStringLiteral("link of %1 to %2").arg(st.st_uid).arg(QFileInfo(path).symLinkTarget());
        else if (S_ISREG(st.st_mode))
            what += QStringLiteral(" file ") + QString::fromLatin1(fileBytes(path));
        all[path.mid(folder.size() + 1)] = what;
    }
    return all;
}

// Ids that no user and no group of this machine has, for throw-away users of a test.
inline std::vector<uid_t> unusedIds(int count)
{
    std::vector<uid_t> ids;
    for (uid_t id = 61000; id < 65000 && int(ids.size()) < count; ++id) {
        if (!::getpwuid(id) && !::getgrgid(id))
            ids.push_back(id);
    }
    return ids;
}

// Turns the process into the user `uid` with the group `gid` and the further groups given.
inline bool becomeUser(uid_t uid, gid_t gid, const std::vector<gid_t> &groups = {})
{
    return ::setgroups(groups.size(), groups.data()) == 0 && ::setresgid(gid, gid, gid) == 0
        && ::setresuid(uid, uid, uid) == 0;
}

inline bool giveTo(const QString &path, uid_t uid, gid_t gid, int mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::lchown(name.constData(), uid, gid) == 0 && ::chmod(name.constData(), mode_t(mode)) == 0;
}

// Writes the whole text to the pipe `fd` (a child's report); false where it could not.
inline bool report(int fd, const QByteArray &text)
{
    for (qsizetype at = 0; at < text.size();) {
        const ssize_t n = ::write(fd, text.constData() + at, size_t(text.size() - at));
        if (n <= 0)
            return false;
        at += n;
    }
    return true;
}

// Reads the pipe `fd` to its end (a child's report) and closes it.
inline QByteArray reportOf(int fd)
{
    QByteArray said;
    char block[4096];
    for (ssize_t n; (n = ::read(fd, block, sizeof block)) != 0;) {
        if (n > 0)
            said.append(block, n);
        else if (errno != EINTR)
            break;
    }
    ::close(fd);
    return said;
}

// Runs `action` in a child process that has become the user `uid` (group `gid`, further groups
// `groups`) and keeps root only as its saved id, so that AsRoot can act for another user in
// the middle of the action (root only). Gives the text the action gave, or why it gave none.
inline QString runAsUser(uid_t uid, gid_t gid, const std::vector<gid_t> &groups, const std::function<QString()> &action)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = ::fork();
    if (child < 0)
        return QStringLiteral("no child");
    if (child == 0) {
        ::close(pipe[0]);
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(gid, gid, gid) != 0
            || ::setresuid(uid, uid, 0) != 0)
            ::_exit(2);
        ::umask(022);
        ::_exit(report(pipe[1], action().toUtf8()) ? 0 : 3);
    }
    ::close(pipe[1]);
    const QByteArray said = reportOf(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("the child ended with %1").arg(status);
    return QString::fromUtf8(said);
}

// In a child of runAsUser: acts as root for a moment, as another user (or the system) would.
inline void asRoot(const std::function<void()> &action)
{
    const uid_t user = ::geteuid();
    if (::seteuid(0) != 0)
        return;
    action();
    (void)::seteuid(user);
}

// Puts a file of `owner` and `group` with `mode` and `bytes` at `path`, in one rename.
inline bool placeFile(const QString &path, uid_t owner, gid_t group, int mode, const QByteArray &bytes)
{
    const QString made = path + QStringLiteral(".placed");
    QFile f(made);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    const QByteArray native = QFile::encodeName(made);
    return ::chown(native.constData(), owner, group) == 0 && ::chmod(native.constData(), mode_t(mode)) == 0
        && ::rename(native.constData(), QFile::encodeName(path).constData()) == 0;
}

} // namespace safewritetest

Q_DECLARE_METATYPE(safewritetest::Way)
Q_DECLARE_METATYPE(safewritetest::Step)
