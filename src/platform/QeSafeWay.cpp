#include "platform/QeSafeWay.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QMutex>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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

} // namespace


namespace {

// The access list of the open file or folder, as the system keeps it; empty where it has none,
// nothing where it cannot be read. A handle opened only to name the file (O_PATH) is read
// through its name in /proc.
std::optional<QByteArray> accessList(int fd)
{
    static const char name[] = "system.posix_acl_access";
    const QByteArray byHandle = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 4; ++attempt) {
        bool byName = false;
        ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
        if (size < 0 && errno == EBADF) {
            byName = true;
            size = ::getxattr(byHandle.constData(), name, nullptr, 0);
        }
        if (size < 0)
            return errno == ENODATA || errno == ENOTSUP ? std::optional<QByteArray>(QByteArray()) : std::nullopt;
        QByteArray list(size, Qt::Uninitialized);
        const ssize_t read = byName ? ::getxattr(byHandle.constData(), name, list.data(), size_t(list.size()))
                                    : ::fgetxattr(fd, name, list.data(), size_t(list.size()));
        // A list that grew between the two calls is read again.
        if (read < 0 && errno == ERANGE)
            continue;
        if (read < 0)
            return errno == ENODATA ? std::optional<QByteArray>(QByteArray()) : std::nullopt;
        list.truncate(read);
        return list;
    }
    return std::nullopt;
}

bool usersOrRoots(uid_t owner) { return owner == ::geteuid() || owner == 0; }

} // namespace

Writers WritersOf(int fd, const struct stat &st)
{
    if (st.st_mode & S_IWOTH)
        return Writers::Others;
    // No group write: no group, and with an access list a mask that lets no entry write.
    if ((st.st_mode & S_IWGRP) == 0)
        return Writers::OwnerAlone;
    const std::optional<QByteArray> list = accessList(fd);
    if (!list)
        return Writers::Unknown;
    // Its group's members where they could not all be read.
    const auto byGroup = [](gid_t group) {
        switch (WhoseGroup(group)) {
        case GroupIs::UsersAlone:
            return Writers::OwnerAlone;
        case GroupIs::Shared:
            return Writers::Others;
        case GroupIs::Unread:
            break;
        }
        return Writers::Unread;
    };
    if (list->isEmpty())
        return byGroup(st.st_gid);
    // The list: a version (2), then entries of a tag, permissions and an id (2, 2 and 4 bytes).
    constexpr qsizetype header = 4, entrySize = 8;
    const qsizetype size = list->size();
    quint32 version = 0;
    if (size < header || (size - header) % entrySize != 0)
        return Writers::Unknown;
    std::memcpy(&version, list->constData(), 4);
    if (version != 2)
        return Writers::Unknown;
    constexpr quint16 namedUser = 0x02, owningGroup = 0x04, namedGroup = 0x08, other = 0x20, write = 0x2;
    struct Entry {
        quint16 tag, permissions;
        quint32 id;
    };
    // The group bits of a file with a list are the list's mask, and they let writing through:
    // every entry's write counts as it stands.
    const uid_t user = ::geteuid();
    Writers writers = Writers::OwnerAlone;
    for (qsizetype at = header; at < size; at += entrySize) {
        Entry e {};
        std::memcpy(&e.tag, list->constData() + at, 2);
        std::memcpy(&e.permissions, list->constData() + at + 2, 2);
        std::memcpy(&e.id, list->constData() + at + 4, 4);
        if ((e.permissions & write) == 0)
            continue;
        Writers entry = Writers::OwnerAlone;
        if ((e.tag == namedUser && e.id != user && e.id != 0) || e.tag == other)
            entry = Writers::Others;
        else if (e.tag == owningGroup)
            entry = byGroup(st.st_gid);
        else if (e.tag == namedGroup)
            entry = byGroup(gid_t(e.id));
        // One entry others write through is enough; a group not known counts where none is.
        if (entry == Writers::Others)
            return Writers::Others;
        if (entry == Writers::Unread)
            writers = Writers::Unread;
    }
    return writers;
}

QString WhyNotKnown(Writers writers)
{
    switch (writers) {
    case Writers::Unread:
        return QStringLiteral("the system's accounts could not be read whole");
    case Writers::Unknown:
        return QStringLiteral("its access list cannot be read");
    case Writers::OwnerAlone:
    case Writers::Others:
        break;
    }
    return QString();
}

QString ForAllThatIsKnown(Writers writers)
{
    const QString notKnown = WhyNotKnown(writers);
    return notKnown.isEmpty() ? QString() : QStringLiteral(" for all that is known (%1)").arg(notKnown);
}

Writers FolderWriters(int fd, const struct stat &folder)
{
    return usersOrRoots(folder.st_uid) ? WritersOf(fd, folder) : Writers::Others;
}

Writers EntryWriters(int fd, const struct stat &folder, const struct stat &entry)
{
    const Writers writers = FolderWriters(fd, folder);
    if (writers == Writers::OwnerAlone)
        return writers;
    if (usersOrRoots(folder.st_uid) && (folder.st_mode & S_ISVTX) != 0 && usersOrRoots(entry.st_uid))
        return Writers::OwnerAlone;
    return writers;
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
    // may rename (or empty), and why they may.
    struct Way {
        QByteArray at;
        Writers by = Writers::OwnerAlone;
    };
    std::vector<Way> ways;
    const auto toRoot = [&] {
        at.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        atPath.clear();
        ways.assign(1, Way());
        return at.valid() && ::fstat(at.get(), &atStat) == 0;
    };
    const auto folderPath = [&atPath] { return atPath.isEmpty() ? QByteArray("/") : atPath; };
    // What the walk found of the way to the folder it ends in, and of that folder.
    const auto judge = [&l](const Way &way, Writers folder) {
        l.openWay = way.at;
        l.closed = folder == Writers::OwnerAlone;
        l.openBy = !way.at.isEmpty() ? way.by : folder;
    };
    // Stops the walk in `at` with the error: what is known of the way there stays with it.
    const auto stop = [&](const QString &error, int number = 0) {
        l.errorNumber = number;
        l.folder.reset();
        l.folderPath = folderPath();
        l.name.clear();
        judge(ways.empty() ? Way() : ways.back(), at.valid() ? FolderWriters(at.get(), atStat) : Writers::Others);
        l.error = error;
        return std::move(l);
    };
    // Stops the walk with what the system says of the error number.
    const auto stopFor = [&](int number) { return stop(systemError(number), number); };
    // Ends the walk in `at`, with the name `name` in it.
    const auto land = [&](const QByteArray &name) {
        l.folderPath = folderPath();
        l.name = name;
        judge(ways.back(), FolderWriters(at.get(), atStat));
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
            if (!options.makeFolders || !ways.back().at.isEmpty() || !ClosedToOthers(at.get(), atStat))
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
            // Where who else may write is not known (the accounts not read whole), it says so.
            if (const Writers by = FolderWriters(at.get(), atStat); by != Writers::OwnerAlone) {
                return stop(QStringLiteral("%1 is a link in a folder where others may put or move links%2; such a link "
                                           "is not followed")
                                .arg(link, ForAllThatIsKnown(by)));
            }
            if (!ways.back().at.isEmpty()) {
                return stop(QStringLiteral("%1 is a link reached through %2, a folder where others may rename or move "
                                           "what is in it%3; such a link is not followed")
                                .arg(link, QFile::decodeName(ways.back().at), ForAllThatIsKnown(ways.back().by)));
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
        Way way = ways.back();
        if (way.at.isEmpty()) {
            if (const Writers by = EntryWriters(at.get(), atStat, st); by != Writers::OwnerAlone)
                way = {folderPath(), by};
        }
        ways.push_back(way);
        at = std::move(next);
        atStat = st;
        atPath += '/' + part;
    }
}

QString TempFolderPath()
{
    const QString given = qEnvironmentVariable("TMPDIR");
    return given.isEmpty() ? QStringLiteral("/tmp") : given;
}

namespace {

struct NoTemp {
    QMutex mutex;
    NoTempFolder none;
};

NoTemp &noTemp()
{
    static NoTemp n;
    return n;
}

// What is known of the folder the environment gave, where TMPDIR leads nowhere now.
NoTempFolder ledNowhere()
{
    NoTemp &n = noTemp();
    const QMutexLocker lock(&n.mutex);
    if (n.none.nowhere.isEmpty() || qgetenv("TMPDIR") != n.none.nowhere)
        return NoTempFolder();
    return n.none;
}

} // namespace

void SetNoTempFolder(const NoTempFolder &none)
{
    NoTemp &n = noTemp();
    const QMutexLocker lock(&n.mutex);
    n.none = none;
}

QString TempFolderShown()
{
    const NoTempFolder none = ledNowhere();
    return none.nowhere.isEmpty() ? TempFolderPath() : none.given;
}

Landing WalkTempFolder()
{
    if (const NoTempFolder none = ledNowhere(); !none.nowhere.isEmpty()) {
        Landing l;
        l.folderPath = QFile::encodeName(none.given);
        l.error = QStringLiteral("the temporary folder %1 %2, and no other temporary folder is usable")
                      .arg(none.given, none.why);
        return l;
    }
    WalkOptions options;
    options.ends = Ends::InFolder;
    return Walk(TempFolderPath(), options);
}

} // namespace QeSafeWay
