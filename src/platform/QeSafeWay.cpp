#include "platform/QeSafeWay.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QMutex>

#include <algorithm>
#include <chrono>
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
    if (!group.found || !group.complete || userName.isEmpty())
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

// The largest buffer an entry of the books is read into: far more than any real entry takes.
constexpr std::size_t largestEntry = std::size_t(1) << 24;

// How one call for an entry ended.
enum class Read { Entry, None, Failed };

// Calls `call` (a getgrgid_r, getpwuid_r, getgrent_r or getpwent_r) with a buffer that grows
// while the entry does not fit, up to the largest: an entry, none (the end of a walk, or no such
// entry), or a failure (an entry too large, any other error). A walk's call given too small a
// buffer gives the same entry again at the next call.
template <typename Entry, typename Call>
Read readEntry(Entry &entry, std::vector<char> &buffer, Call call)
{
    if (buffer.size() < 1024)
        buffer.resize(1024);
    for (;;) {
        Entry *found = nullptr;
        const int error = call(&entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < largestEntry) {
            buffer.resize(std::min(buffer.size() * 2, largestEntry));
            continue;
        }
        if (error == 0)
            return found ? Read::Entry : Read::None;
        return error == ENOENT && !found ? Read::None : Read::Failed;
    }
}

QByteArray userName(uid_t user)
{
    struct passwd account {};
    std::vector<char> buffer;
    if (readEntry(account, buffer, [user](passwd *e, char *b, std::size_t n, passwd **r) {
            return ::getpwuid_r(user, e, b, n, r);
        }) != Read::Entry)
        return QByteArray();
    return QByteArray(account.pw_name);
}

} // namespace

GroupMembers MembersIn(gid_t group, const Books &books)
{
    GroupMembers members;
    std::vector<char> buffer;
    bool walked = false;
    for (;;) {
        struct group entry {};
        const Read read = readEntry(entry, buffer, books.nextGroup);
        if (read == Read::None)
            break;
        if (read == Read::Failed) {
            members.complete = false;
            break;
        }
        if (entry.gr_gid != group)
            continue;
        walked = true;
        for (char **name = entry.gr_mem; name && *name; ++name)
            members.listed << QByteArray(*name);
    }
    struct group byId {};
    switch (readEntry(byId, buffer, [&books, group](struct group *e, char *b, std::size_t n, struct group **r) {
        return books.groupById(group, e, b, n, r);
    })) {
    case Read::Entry:
        // Met by the look-up, not by the walk: a source that does not list its entries.
        if (!walked)
            members.complete = false;
        for (char **name = byId.gr_mem; name && *name; ++name)
            members.listed << QByteArray(*name);
        members.found = true;
        break;
    case Read::None:
        members.found = walked;
        break;
    case Read::Failed:
        members.found = walked;
        members.complete = false;
        break;
    }
    for (;;) {
        struct passwd account {};
        const Read read = readEntry(account, buffer, books.nextAccount);
        if (read == Read::None)
            break;
        if (read == Read::Failed) {
            members.complete = false;
            break;
        }
        if (account.pw_gid == group)
            members.primaryOf << account.pw_uid;
    }
    return members;
}

GroupMembers MembersOf(gid_t group)
{
    // The books are walked by one walker at a time: a walk's place is the process's.
    static QMutex walking;
    const QMutexLocker lock(&walking);
    ::setgrent();
    ::setpwent();
    const Books books{::getgrent_r, ::getpwent_r, ::getgrgid_r};
    GroupMembers members = MembersIn(group, books);
    ::endpwent();
    ::endgrent();
    return members;
}

namespace {

// What a file is as the system last wrote it: a change to it (a new file renamed into place, or
// one written over) changes one of these.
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
    bool operator!=(const Stamp &o) const { return !(*this == o); }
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

// Whether the name service's configuration `path` names, for the password or the group book, a
// source other than the files: any name but "files" on their lines ("[...]" actions aside, a
// "#" to the end of a line a comment, a line that starts with a blank going on with the line
// before). A file that is not there leaves both books to the files, as the name service does;
// one that cannot be read counts as naming another source.
bool namesAnotherSource(const char *path)
{
    QFile file(QFile::decodeName(path));
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly))
        return true;
    if (file.size() > qint64(largestEntry))
        return true;
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return true;
    bool inBook = false;
    for (QByteArray line : text.split('\n')) {
        if (const qsizetype comment = line.indexOf('#'); comment >= 0)
            line.truncate(comment);
        const bool goesOn = !line.isEmpty() && (line.at(0) == ' ' || line.at(0) == '\t');
        if (!goesOn) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0) {
                inBook = false;
                continue;
            }
            const QByteArray book = line.left(colon).trimmed().toLower();
            inBook = book == "passwd" || book == "group";
            line = line.mid(colon + 1);
        }
        if (!inBook)
            continue;
        int actions = 0;
        QByteArray name;
        const auto ends = [&name] { return std::exchange(name, QByteArray()); };
        for (const char c : line + ' ') {
            if (c == '[' || (actions > 0 && c == ']')) {
                if (!name.isEmpty() && ends() != "files")
                    return true;
                actions += c == '[' ? 1 : -1;
            } else if (actions > 0) {
                continue;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                if (!name.isEmpty() && ends() != "files")
                    return true;
            } else {
                name += c;
            }
        }
    }
    return false;
}

// The answers kept, with what they were found under, and what stands in for the system.
struct Kept {
    QMutex mutex;
    Keeping seam;
    Stamp sources;
    QList<Stamp> books;
    bool otherSource = true;
    qint64 since = 0;
    bool any = false;
    QHash<quint64, bool> answers;
};

Kept &kept()
{
    static Kept k;
    return k;
}

qint64 steadyNow()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

void SetKeepingForTest(const Keeping &keeping)
{
    Kept &k = kept();
    const QMutexLocker lock(&k.mutex);
    k.seam = keeping;
    k.any = false;
    k.answers.clear();
}

// Asking the books walks every group and every account they hold (a fifth of a millisecond and
// more, far more where a directory service answers), and a way is judged at every settings read:
// what was found for a user and a group is kept while the files it came from stay as they were,
// and no longer than a few seconds where another source had a say.
bool UsersOwnGroup(gid_t group)
{
    Kept &k = kept();
    const uid_t user = ::geteuid();
    const QMutexLocker lock(&k.mutex);
    const QByteArray sourcesPath = k.seam.sources.isEmpty() ? QByteArray("/etc/nsswitch.conf") : k.seam.sources;
    const qint64 now = k.seam.now ? k.seam.now() : steadyNow();
    // Stamped before the books are read: a change while they are read shows at the next call.
    const Stamp sources = stampOf(sourcesPath.constData());
    QList<Stamp> books;
    for (const QByteArray &path : k.seam.books.isEmpty() ? QList<QByteArray>{"/etc/passwd", "/etc/group"} : k.seam.books)
        books << stampOf(path.constData());
    if (!k.any || sources != k.sources || books != k.books) {
        k.answers.clear();
        k.sources = sources;
        k.books = books;
        k.otherSource = namesAnotherSource(sourcesPath.constData());
        k.since = now;
        k.any = true;
    } else if (k.otherSource && now - k.since >= KeptFromOtherSourcesMs) {
        k.answers.clear();
        k.since = now;
    }
    const quint64 key = (quint64(user) << 32) | quint64(group);
    if (const auto found = k.answers.constFind(key); found != k.answers.constEnd())
        return *found;
    const bool alone
        = GroupIsUsersAlone(k.seam.membersOf ? k.seam.membersOf(group) : MembersOf(group), user, userName(user));
    k.answers.insert(key, alone);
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
    constexpr quint16 namedUser = 0x02, owningGroup = 0x04, namedGroup = 0x08, other = 0x20, write = 0x2;
    struct Entry {
        quint16 tag, permissions;
        quint32 id;
    };
    // The group bits of a file with a list are the list's mask, and they let writing through:
    // every entry's write counts as it stands.
    const uid_t user = ::geteuid();
    for (qsizetype at = header; at < size; at += entrySize) {
        Entry e {};
        std::memcpy(&e.tag, list->constData() + at, 2);
        std::memcpy(&e.permissions, list->constData() + at + 2, 2);
        std::memcpy(&e.id, list->constData() + at + 4, 4);
        if ((e.permissions & write) == 0)
            continue;
        if ((e.tag == namedUser && e.id != user && e.id != 0) || e.tag == other
            || (e.tag == owningGroup && !UsersOwnGroup(st.st_gid))
            || (e.tag == namedGroup && !UsersOwnGroup(gid_t(e.id))))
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
