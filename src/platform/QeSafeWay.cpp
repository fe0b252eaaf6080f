#include "platform/QeSafeWay.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QMutex>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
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

bool GroupIsUsersAlone(const GroupMembers &group, uid_t user, const QByteArray &userName)
{
    if (!group.found || userName.isEmpty())
        return false;
    bool member = false;
    for (const QByteArray &name : group.listed) {
        if (name != userName)
            return false;
        member = true;
    }
    for (const uid_t account : group.primaryOf) {
        if (account != user)
            return false;
        member = true;
    }
    return member;
}

namespace {

// Calls `lookup` (a getgrgid_r or getpwuid_r) with a buffer that grows until it is large enough;
// gives whether it found the entry.
template <typename Entry, typename Lookup>
bool lookUp(Entry &entry, std::vector<char> &buffer, Lookup lookup)
{
    buffer.resize(1024);
    for (;;) {
        Entry *found = nullptr;
        const int error = lookup(&entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (std::size_t(1) << 24)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        return error == 0 && found;
    }
}

QByteArray userName(uid_t user)
{
    struct passwd account {};
    std::vector<char> buffer;
    if (!lookUp(account, buffer, [user](passwd *e, char *b, std::size_t n, passwd **r) {
            return ::getpwuid_r(user, e, b, n, r);
        }))
        return QByteArray();
    return QByteArray(account.pw_name);
}

} // namespace

GroupMembers MembersOf(gid_t group)
{
    GroupMembers members;
    struct group entry {};
    std::vector<char> buffer;
    if (!lookUp(entry, buffer, [group](struct group *e, char *b, std::size_t n, struct group **r) {
            return ::getgrgid_r(group, e, b, n, r);
        }))
        return members;
    members.found = true;
    for (char **name = entry.gr_mem; name && *name; ++name)
        members.listed << QByteArray(*name);
    // The password book is walked by one walker at a time: the walk's place is the process's.
    static QMutex walking;
    const QMutexLocker lock(&walking);
    ::setpwent();
    std::vector<char> accountBuffer(4096);
    for (;;) {
        struct passwd account {};
        struct passwd *found = nullptr;
        const int error = ::getpwent_r(&account, accountBuffer.data(), accountBuffer.size(), &found);
        if (error == ERANGE && accountBuffer.size() < (std::size_t(1) << 24)) {
            accountBuffer.resize(accountBuffer.size() * 2);
            continue;
        }
        if (error != 0 || !found)
            break;
        if (account.pw_gid == group)
            members.primaryOf << account.pw_uid;
    }
    ::endpwent();
    return members;
}

namespace {

// What a file of the account books is as the system last wrote it: a change to it (a new file
// renamed into place, or one written over) changes one of these.
struct Stamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    struct timespec modified {}, changed {};
    bool operator==(const Stamp &o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec
            && modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec
            && changed.tv_nsec == o.changed.tv_nsec;
    }
};

Stamp stampOf(const char *path)
{
    Stamp stamp;
    struct stat st;
    if (::stat(path, &st) == 0) {
        stamp.device = st.st_dev;
        stamp.inode = st.st_ino;
        stamp.size = st.st_size;
        stamp.modified = st.st_mtim;
        stamp.changed = st.st_ctim;
    }
    return stamp;
}

} // namespace

// Asking the books walks every account of the password book (a fifth of a millisecond and more,
// where a directory service answers too), and a way is judged at every settings read: what was
// found for a user and a group is kept while /etc/passwd and /etc/group stay as they were, and
// all of it goes as soon as either changes.
bool UsersOwnGroup(gid_t group)
{
    static QMutex keeping;
    static Stamp passwdKept, groupKept;
    static QHash<quint64, bool> kept;
    const uid_t user = ::geteuid();
    // Stamped before the books are read: a change while they are read shows at the next call.
    const Stamp passwd = stampOf("/etc/passwd"), groups = stampOf("/etc/group");
    const QMutexLocker lock(&keeping);
    if (!(passwd == passwdKept) || !(groups == groupKept)) {
        kept.clear();
        passwdKept = passwd;
        groupKept = groups;
    }
    const quint64 key = (quint64(user) << 32) | quint64(group);
    if (const auto found = kept.constFind(key); found != kept.constEnd())
        return *found;
    const bool alone = GroupIsUsersAlone(MembersOf(group), user, userName(user));
    kept.insert(key, alone);
    return alone;
}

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
    if (list->isEmpty())
        return UsersOwnGroup(st.st_gid) ? Writers::OwnerAlone : Writers::Others;
    // The list: a version (2), then entries of a tag, permissions and an id (2, 2 and 4 bytes).
    constexpr qsizetype header = 4, entrySize = 8;
    const qsizetype size = list->size();
    quint32 version = 0;
    if (size < header || (size - header) % entrySize != 0)
        return Writers::Unknown;
    std::memcpy(&version, list->constData(), 4);
    if (version != 2)
        return Writers::Unknown;
    constexpr quint16 namedUser = 0x02, owningGroup = 0x04, namedGroup = 0x08, maskTag = 0x10, other = 0x20,
                      write = 0x2;
    struct Entry {
        quint16 tag, permissions;
        quint32 id;
    };
    std::vector<Entry> entries;
    quint16 mask = 0x7;
    for (qsizetype at = header; at < size; at += entrySize) {
        Entry e {};
        std::memcpy(&e.tag, list->constData() + at, 2);
        std::memcpy(&e.permissions, list->constData() + at + 2, 2);
        std::memcpy(&e.id, list->constData() + at + 4, 4);
        if (e.tag == maskTag)
            mask = e.permissions;
        entries.push_back(e);
    }
    const uid_t user = ::geteuid();
    for (const Entry &e : entries) {
        const bool writes = (e.permissions & write) != 0;
        const bool throughMask = writes && (mask & write) != 0;
        if ((e.tag == namedUser && throughMask && e.id != user && e.id != 0) || (e.tag == other && writes)
            || (e.tag == owningGroup && throughMask && !UsersOwnGroup(st.st_gid))
            || (e.tag == namedGroup && throughMask && !UsersOwnGroup(gid_t(e.id))))
            return Writers::Others;
    }
    return Writers::OwnerAlone;
}

bool ClosedToOthers(int fd, const struct stat &folder)
{
    return usersOrRoots(folder.st_uid) && WritersOf(fd, folder) == Writers::OwnerAlone;
}

bool KeepsEntry(int fd, const struct stat &folder, const struct stat &entry)
{
    if (ClosedToOthers(fd, folder))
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
        l.closed = at.valid() && ClosedToOthers(at.get(), atStat);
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
        l.closed = ClosedToOthers(at.get(), atStat);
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
            if (!options.makeFolders || !ways.back().isEmpty() || !ClosedToOthers(at.get(), atStat))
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
            if (!ClosedToOthers(at.get(), atStat)) {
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
        if (way.isEmpty() && !KeepsEntry(at.get(), atStat, st))
            way = folderPath();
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

Landing WalkTempFolder()
{
    WalkOptions options;
    options.ends = Ends::InFolder;
    return Walk(TempFolderPath(), options);
}

} // namespace QeSafeWay
