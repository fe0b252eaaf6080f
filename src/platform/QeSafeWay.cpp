#include "platform/QeSafeWay.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QeSafeWay {

void Handle::reset(int fd)
{
    if (m_fd >= 0) {
        const int error = errno;
        ::close(m_fd);
        errno = error;
    }
    m_fd = fd;
}

namespace {

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool usersOrRoots(uid_t owner) { return owner == ::geteuid() || owner == 0; }

} // namespace

// With an access list the group bits are the list's mask, which bounds every entry of the list
// but the owner's, so they say it for the list too.
bool ClosedToOthers(const struct stat &folder)
{
    return usersOrRoots(folder.st_uid) && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool KeepsEntry(const struct stat &folder, const struct stat &entry)
{
    if (ClosedToOthers(folder))
        return true;
    return usersOrRoots(folder.st_uid) && (folder.st_mode & S_ISVTX) != 0 && usersOrRoots(entry.st_uid);
}

QString Landing::pathOf(const QByteArray &entry) const
{
    return QFile::decodeName(folderPath == "/" ? "/" + entry : folderPath + '/' + entry);
}

Landing Walk(const QString &path, const WalkOptions &options)
{
    const bool inFile = options.ends == Ends::InFile;
    QByteArray text = QFile::encodeName(path);
    Landing l;
    if (text.isEmpty()) {
        l.error = systemError(ENOENT);
        return l;
    }
    // A relative path is the current folder's path and the rest: the way to the current folder
    // is judged as any other.
    if (!text.startsWith('/'))
        text = QFile::encodeName(QDir::currentPath()) + '/' + text;

    Handle at;
    struct stat atStat {};
    QByteArray atPath; // absolute, free of links; empty for the root
    // Per folder from the root to `at`: the first folder on the way to it whose entries others
    // may rename, or empty.
    std::vector<QByteArray> ways;
    const auto toRoot = [&] {
        at.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        atPath.clear();
        ways.assign(1, QByteArray());
        return at.valid() && ::fstat(at.get(), &atStat) == 0;
    };
    const auto folderPath = [&atPath] { return atPath.isEmpty() ? QByteArray("/") : atPath; };
    // Stops the walk in `at` with the error: what is known of the way there stays with it.
    const auto stop = [&](const QString &error, int number = 0) {
        l.errorNumber = number;
        l.folder.reset();
        l.folderPath = folderPath();
        l.name.clear();
        l.openWay = ways.empty() ? QByteArray() : ways.back();
        l.closed = at.valid() && ClosedToOthers(atStat);
        l.error = error;
        return std::move(l);
    };
    // Stops the walk with what the system says of the error number.
    const auto stopFor = [&](int number) { return stop(systemError(number), number); };
    // Ends the walk in `at`, with the name `name` in it.
    const auto land = [&](const QByteArray &name) {
        l.folderPath = folderPath();
        l.name = name;
        l.openWay = ways.back();
        l.closed = ClosedToOthers(atStat);
        l.folder = std::move(at);
        return std::move(l);
    };
    if (!toRoot())
        return stopFor(errno);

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
        if (ahead.empty()) {
            if (inFile)
                return stopFor(EISDIR);
            return land(QByteArray());
        }
        const QByteArray part = ahead.back();
        ahead.pop_back();
        const bool last = ahead.empty();
        if (inFile && last && endsInSlash)
            return stopFor(EISDIR);
        if (part == "." || part == "..") {
            if (inFile && last)
                return stopFor(EISDIR);
            if (part == "..") {
                at.reset(::openat(at.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (!at.valid() || ::fstat(at.get(), &atStat) != 0)
                    return stopFor(errno);
                atPath.truncate(std::max<qsizetype>(0, atPath.lastIndexOf('/')));
                if (ways.size() > 1)
                    ways.pop_back();
            }
            continue;
        }
        Handle next(::openat(at.get(), part.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (!next.valid()) {
            if (errno != ENOENT)
                return stopFor(errno);
            // A file not there yet is made by the caller.
            if (inFile && last)
                return land(part);
            // A folder not there is an error, or made where no one else could have a hand in it.
            if (!options.makeFolders || !ways.back().isEmpty() || !ClosedToOthers(atStat))
                return stopFor(ENOENT);
            const bool made = ::mkdirat(at.get(), part.constData(), 0700) == 0;
            if (!made && errno != EEXIST)
                return stopFor(errno);
            next.reset(::openat(at.get(), part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!next.valid())
                return stopFor(errno);
            // One just made keeps no more than 0700, whatever the umask took from the user.
            if (made)
                (void)::fchmod(next.get(), 0700);
        }
        if (::fstat(next.get(), &st) != 0)
            return stopFor(errno);
        if (S_ISLNK(st.st_mode)) {
            const QString link = QFile::decodeName(atPath + '/' + part);
            if (!ClosedToOthers(atStat)) {
                return stop(QStringLiteral("%1 is a link in a folder where others may put or move links; such a link "
                                           "is not followed")
                                .arg(link));
            }
            if (!ways.back().isEmpty()) {
                return stop(QStringLiteral("%1 is a link reached through %2, a folder where others may rename or move "
                                           "what is in it; such a link is not followed")
                                .arg(link, QFile::decodeName(ways.back())));
            }
            if (++linksRead > 40)
                return stopFor(ELOOP);
            // The link read is the link checked: read by its own handle, not by its name.
            QByteArray target(PATH_MAX, Qt::Uninitialized);
            const ssize_t length = ::readlinkat(next.get(), "", target.data(), size_t(target.size()));
            if (length < 0)
                return stopFor(errno);
            if (length == target.size())
                return stopFor(ENAMETOOLONG);
            target.truncate(length);
            if (target.isEmpty())
                return stopFor(ENOENT);
            if (last)
                endsInSlash = target.endsWith('/');
            if (target.startsWith('/') && !toRoot())
                return stopFor(errno);
            walkNext(target);
            continue;
        }
        if (inFile && last) {
            if (S_ISDIR(st.st_mode))
                return stop(QStringLiteral("a folder of that name exists"));
            return land(part);
        }
        if (!S_ISDIR(st.st_mode))
            return stopFor(ENOTDIR);
        QByteArray way = ways.back();
        if (way.isEmpty() && !KeepsEntry(atStat, st))
            way = folderPath();
        ways.push_back(way);
        at = std::move(next);
        atStat = st;
        atPath += '/' + part;
    }
}

} // namespace QeSafeWay
