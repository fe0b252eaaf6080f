// The system's account books as the name service gives them: what they say of a group, whose the
// group is, what /etc/nsswitch.conf names, and the answers kept between asks. The walks from "/"
// and who may write in a folder are QeSafeWay.cpp's.
#include "platform/QeSafeWay.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <dlfcn.h>
#include <grp.h>
#include <nss.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QeSafeWay {

GroupIs JudgeGroup(const GroupMembers &group, uid_t user, const QByteArray &userName)
{
    bool member = false;
    bool other = group.password;
    for (const QByteArray &name : group.listed) {
        if (name == userName && !userName.isEmpty())
            member = true;
        else
            other = true;
    }
    for (const uid_t account : group.primaryOf) {
        if (account == user)
            member = true;
        else
            other = true;
    }
    // Another member, or a password anyone may know, is enough whatever was left unread.
    if (other)
        return GroupIs::Shared;
    if (!group.complete)
        return GroupIs::Unread;
    // Only a program of that group (a setgid one) writes with a group no one is in: not the
    // user's either.
    return group.found && !userName.isEmpty() && member ? GroupIs::UsersAlone : GroupIs::Shared;
}

namespace {

// The largest buffer an entry of the books is read into: far more than any real entry takes;
// and the one a walk starts with, which real entries fit.
constexpr std::size_t largestEntry = std::size_t(1) << 24;
constexpr std::size_t firstWalkBuffer = std::size_t(1) << 16;

// The room an entry is read into; a new size drops what it held (every call writes it afresh),
// and no byte is written before a source writes it.
class Buffer {
public:
    char *data() { return m_bytes.get(); }
    std::size_t size() const { return m_size; }
    void resize(std::size_t size)
    {
        m_bytes.reset(new char[size]);
        m_size = size;
    }

private:
    std::unique_ptr<char[]> m_bytes;
    std::size_t m_size = 0;
};

// How one call for an entry ended: an entry; none (the end of a walk, or no such entry); the
// entry did not fit the buffer; any other error.
enum class Read { Entry, None, Larger, Failed };

template <typename Entry, typename Call>
Read readOnce(Entry &entry, Buffer &buffer, const Call &call)
{
    Entry *found = nullptr;
    const int error = call(&entry, buffer.data(), buffer.size(), &found);
    if (error == 0)
        return found ? Read::Entry : Read::None;
    if (error == ERANGE)
        return Read::Larger;
    return error == ENOENT && !found ? Read::None : Read::Failed;
}

// Makes the buffer the largest at once; false where it is that already. A source may parse the
// whole entry at every call, and a walk that did not fit starts again from its first entry: each
// entry is thus read at most twice, in the first buffer and in the largest.
bool grow(Buffer &buffer)
{
    if (buffer.size() >= largestEntry)
        return false;
    buffer.resize(largestEntry);
    return true;
}

// Looks one entry up (getgrgid_r, getpwuid_r, a source's own look-up), asking again with a
// larger buffer while the entry does not fit.
template <typename Entry, typename Call>
Read lookUp(Entry &entry, Buffer &buffer, const Call &call)
{
    if (buffer.size() < 1024)
        buffer.resize(1024);
    for (;;) {
        const Read read = readOnce(entry, buffer, call);
        if (read != Read::Larger)
            return read;
        if (!grow(buffer))
            return Read::Failed;
    }
}

// Walks a book from its first entry (`restart`), handing every entry `next` gives to `take`.
// Where an entry does not fit the buffer, the walk starts again from the first entry with a
// larger buffer, `forget` dropping what the unfinished walk took: a source need not give the
// entry again at the next call (systemd's passes over it). False where the walk could not be read
// to its end (an entry larger than the largest buffer, any other error).
template <typename Entry, typename Next, typename Take>
bool walkBook(const std::function<void()> &restart, const Next &next, Buffer &buffer,
              const std::function<void()> &forget, const Take &take)
{
    if (buffer.size() < firstWalkBuffer)
        buffer.resize(firstWalkBuffer);
    for (;;) {
        if (restart)
            restart();
        Read read;
        for (;;) {
            Entry entry {};
            read = readOnce(entry, buffer, next);
            if (read != Read::Entry)
                break;
            take(entry);
        }
        if (read == Read::None)
            return true;
        if (read == Read::Failed || !grow(buffer))
            return false;
        forget();
    }
}

// Whether a group entry's password lets anyone who knows it join: one is there, and is neither
// "x" (kept in the shadow file) nor locked ("!", "*" before it).
bool opensToPassword(const char *password)
{
    return password && *password && std::strcmp(password, "x") != 0 && password[0] != '!' && password[0] != '*';
}

void takeEntry(GroupMembers &members, const struct group &entry)
{
    for (char **name = entry.gr_mem; name && *name; ++name)
        members.listed << QByteArray(*name);
    members.password = members.password || opensToPassword(entry.gr_passwd);
}

QByteArray userName(uid_t user)
{
    struct passwd account {};
    Buffer buffer;
    if (lookUp(account, buffer, [user](passwd *e, char *b, std::size_t n, passwd **r) {
            return ::getpwuid_r(user, e, b, n, r);
        }) != Read::Entry)
        return QByteArray();
    return QByteArray(account.pw_name);
}

} // namespace

GroupMembers MembersIn(gid_t group, const Books &books)
{
    // Every call to the books first asks whether the judgement may go on: once it may not, the
    // call is not made, and the walk it belongs to is not read whole.
    const auto timed = [&books](const auto &call) {
        return [&books, &call](auto... args) {
            if (books.inTime && !books.inTime())
                return ETIME;
            return call(args...);
        };
    };
    GroupMembers members;
    Buffer buffer;
    bool walked = false;
    const bool walkedWhole = walkBook<struct group>(
        books.restartGroups, timed(books.nextGroup), buffer,
        [&] {
            walked = false;
            members.listed.clear();
            members.password = false;
        },
        [&](const struct group &entry) {
            if (entry.gr_gid != group)
                return;
            walked = true;
            takeEntry(members, entry);
        });
    if (!walkedWhole)
        members.complete = false;
    members.found = walked;
    // What a look-up finds that the walk never met is a source's that does not list its groups.
    const auto lookedUp = [&](const auto &byId) {
        if (!byId)
            return;
        struct group entry {};
        const auto call = timed(byId);
        switch (lookUp(entry, buffer, [&](struct group *e, char *b, std::size_t n, struct group **r) {
            return call(group, e, b, n, r);
        })) {
        case Read::Entry:
            if (!walked)
                members.complete = false;
            takeEntry(members, entry);
            members.found = true;
            break;
        case Read::None:
            break;
        case Read::Larger:
        case Read::Failed:
            members.complete = false;
            break;
        }
    };
    lookedUp(books.groupById);
    for (const auto &source : books.sourcesById)
        lookedUp(source);
    if (!walkBook<struct passwd>(
            books.restartAccounts, timed(books.nextAccount), buffer, [&] { members.primaryOf.clear(); },
            [&](const struct passwd &account) {
                if (account.pw_gid == group)
                    members.primaryOf << account.pw_uid;
            }))
        members.complete = false;
    if (books.endWalks)
        books.endWalks();
    // Each name once, however many entries and sources list it, in the order first listed.
    QSet<QByteArray> seen;
    seen.reserve(members.listed.size());
    QList<QByteArray> once;
    once.reserve(members.listed.size());
    for (const QByteArray &name : std::as_const(members.listed)) {
        if (!seen.contains(name)) {
            seen.insert(name);
            once << name;
        }
    }
    members.listed = once;
    return members;
}

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The sources of a book's line, after its name and colon, as the C library parses them: a
// source's name runs to a blank or "["; an action list "[...]" holds "!"? STATUS "=" ACTION
// pairs. False where the line cannot be parsed (the C library then reads no line of the file).
bool parseSources(const QByteArray &text, QList<QByteArray> &sources)
{
    qsizetype at = 0;
    const qsizetype end = text.size();
    const auto skipBlanks = [&] {
        while (at < end && blank(text.at(at)))
            ++at;
    };
    const auto word = [&](auto stops) {
        const qsizetype from = at;
        while (at < end && !blank(text.at(at)) && !stops(text.at(at)))
            ++at;
        return text.mid(from, at - from).toUpper();
    };
    for (;;) {
        skipBlanks();
        if (at == end)
            return true;
        const qsizetype from = at;
        while (at < end && !blank(text.at(at)) && text.at(at) != '[')
            ++at;
        // A "[" with no source before it ends the list.
        if (at == from)
            return true;
        sources << text.mid(from, at - from);
        skipBlanks();
        if (at == end || text.at(at) != '[')
            continue;
        ++at;
        skipBlanks();
        do {
            if (at < end && text.at(at) == '!')
                ++at;
            const QByteArray status = word([](char c) { return c == '=' || c == ']'; });
            if (status != "SUCCESS" && status != "UNAVAIL" && status != "NOTFOUND" && status != "TRYAGAIN")
                return false;
            skipBlanks();
            if (at == end || text.at(at) != '=')
                return false;
            ++at;
            skipBlanks();
            const QByteArray action = word([](char c) { return c == '=' || c == ']'; });
            if (action != "RETURN" && action != "CONTINUE" && action != "MERGE")
                return false;
            skipBlanks();
        } while (at < end && text.at(at) != ']');
        if (at == end)
            return false;
        ++at;
    }
}

} // namespace

NameSources ReadNameSources(const QByteArray &text)
{
    NameSources read;
    const QList<QByteArray> lines = text.split('\n');
    // The C library reads each line with its line break, which counts as a blank, and the last
    // one, with none after it, not at all (it stops at the end of the file before it reads the
    // line it has); a line is its text up to a NUL byte.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const qsizetype nul = lines.at(i).indexOf('\0');
        const QByteArray line = nul < 0 ? lines.at(i) + '\n' : lines.at(i).left(nul);
        qsizetype at = 0;
        while (at < line.size() && blank(line.at(at)))
            ++at;
        const qsizetype from = at;
        while (at < line.size() && !blank(line.at(at)) && line.at(at) != ':')
            ++at;
        if (at == from || at == line.size())
            continue;
        const QByteArray book = line.mid(from, at - from);
        while (at < line.size() && (blank(line.at(at)) || line.at(at) == ':'))
            ++at;
        QList<QByteArray> *sources = book == "passwd" ? &read.passwd
                                   : book == "group"    ? &read.group
                                   : book == "initgroups" ? &read.initgroups
                                                          : nullptr;
        if (!sources)
            continue;
        QList<QByteArray> given;
        if (!parseSources(line.mid(at), given)) {
            read.read = false;
            return read;
        }
        *sources = given;
        if (sources == &read.initgroups)
            read.initgroupsNamed = true;
    }
    return read;
}

QList<QByteArray> NameSources::groupSourcesBeyondFiles() const
{
    QList<QByteArray> beyond;
    for (const QList<QByteArray> *book : {&group, &initgroups}) {
        if (book == &initgroups && !initgroupsNamed)
            continue;
        for (const QByteArray &source : *book) {
            if (source != "files" && !beyond.contains(source))
                beyond << source;
        }
    }
    return beyond;
}

bool NameSources::beyondFiles() const
{
    if (!read || !groupSourcesBeyondFiles().isEmpty())
        return true;
    return std::any_of(passwd.cbegin(), passwd.cend(), [](const QByteArray &s) { return s != "files"; });
}

int SourceAnswer(int status, int error)
{
    switch (status) {
    case NSS_STATUS_SUCCESS:
    case NSS_STATUS_NOTFOUND:
        return 0;
    case NSS_STATUS_TRYAGAIN:
        return error == ERANGE ? ERANGE : EAGAIN;
    default:
        // Unavailable, whatever error number it gives: a source named but not answering now (a
        // directory service whose daemon is not running) still grants its groups where it
        // answers (at the next login, to a program started later), and what they are is not known.
        return EIO;
    }
}

namespace {

// The name service's configuration at `path`: none there leaves every book to the files, as the
// C library does; one that cannot be read (or larger than any such file) is not known.
NameSources sourcesAt(const char *path)
{
    NameSources unknown;
    unknown.read = false;
    QFile file(QFile::decodeName(path));
    if (!file.exists())
        return NameSources();
    if (!file.open(QIODevice::ReadOnly) || file.size() > qint64(largestEntry))
        return unknown;
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return unknown;
    return ReadNameSources(text);
}

using ById = std::function<int(gid_t, struct group *, char *, std::size_t, struct group **)>;

// The look-up of a group by id of the source `name` alone, through its own module (the one the C
// library loads for it), answering as getgrgid_r answers (SourceAnswer). A module the C library
// could not load either gives nothing; one without such a look-up is an error: what it grants is
// not known.
ById sourceById(const QByteArray &name)
{
    using LookUp = enum nss_status (*)(gid_t, struct group *, char *, std::size_t, int *);
    if (name.contains('/') || name.contains('\0'))
        return [](gid_t, struct group *, char *, std::size_t, struct group **found) {
            *found = nullptr;
            return EINVAL;
        };
    void *module = ::dlopen(("libnss_" + name + ".so.2").constData(), RTLD_LAZY);
    if (!module)
        return ById();
    const auto lookUp = reinterpret_cast<LookUp>(::dlsym(module, ("_nss_" + name + "_getgrgid_r").constData()));
    return [lookUp](gid_t gid, struct group *entry, char *buffer, std::size_t size, struct group **found) {
        *found = nullptr;
        if (!lookUp)
            return ENOSYS;
        int error = 0;
        const enum nss_status status = lookUp(gid, entry, buffer, size, &error);
        if (status == NSS_STATUS_SUCCESS)
            *found = entry;
        return SourceAnswer(status, error);
    };
}

// Each source beyond the files that /etc/nsswitch.conf names for the groups, asked alone.
QList<ById> sourcesOfGroups()
{
    static QMutex loading;
    const QMutexLocker lock(&loading);
    static QHash<QByteArray, ById> loaded;
    QList<ById> sources;
    for (const QByteArray &name : sourcesAt("/etc/nsswitch.conf").groupSourcesBeyondFiles()) {
        auto found = loaded.constFind(name);
        if (found == loaded.constEnd())
            found = loaded.insert(name, sourceById(name));
        if (*found)
            sources << *found;
    }
    return sources;
}

} // namespace

namespace {

// One walk of the books on a thread of its own, and what it found once it ends.
struct Walker {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::atomic<bool> abandoned{false};
    GroupMembers members;
};

} // namespace

GroupMembers MembersWithin(gid_t group, Books books, qint64 withinMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(std::max<qint64>(withinMs, 0));
    GroupMembers unread;
    unread.complete = false;
    // The books are walked by one walker at a time: a walk's place is the process's.
    static std::timed_mutex asking;
    static std::shared_ptr<Walker> going;
    std::unique_lock<std::timed_mutex> turn(asking, std::defer_lock);
    if (!turn.try_lock_until(until))
        return unread;
    // A walk an earlier ask left behind, its source not answering in that ask's time, and still
    // going: the source does not answer in time now either, and is not asked again meanwhile.
    if (going) {
        std::unique_lock<std::mutex> lock(going->mutex);
        if (!going->done)
            return unread;
        lock.unlock();
        going.reset();
    }
    auto walker = std::make_shared<Walker>();
    // The time is kept by the wait below, which leaves the walk behind once it is up.
    books.inTime = [walker, asked = std::move(books.inTime)] { return !walker->abandoned && (!asked || asked()); };
    try {
        std::thread([walker, group, books = std::move(books)] {
            GroupMembers members = MembersIn(group, books);
            const std::lock_guard<std::mutex> lock(walker->mutex);
            walker->members = std::move(members);
            walker->done = true;
            walker->ended.notify_all();
        }).detach();
    } catch (const std::system_error &) {
        return unread;
    }
    going = walker;
    std::unique_lock<std::mutex> lock(walker->mutex);
    if (!walker->ended.wait_until(lock, until, [&] { return walker->done; })) {
        // A source that does not answer in time keeps the walk's thread, which stops at its
        // next call to the books; what it finds then is nobody's answer.
        walker->abandoned = true;
        return unread;
    }
    going.reset();
    return walker->members;
}

GroupMembers MembersOf(gid_t group)
{
    Books books{::setgrent, ::setpwent, ::getgrent_r, ::getpwent_r, ::getgrgid_r, sourcesOfGroups(), {}, [] {
                    ::endpwent();
                    ::endgrent();
                }};
    return MembersWithin(group, std::move(books), JudgedWithinMs);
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

// The answers kept, with what they were found under, and what stands in for the system.
struct Kept {
    QMutex mutex;
    Keeping seam;
    Stamp sources;
    QList<Stamp> books;
    bool otherSource = true;
    qint64 since = 0;
    bool any = false;
    QHash<quint64, GroupIs> answers;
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

// Asking the books walks every group and every account they hold (a few milliseconds for ten
// thousand of each, far more where a directory service answers), and a way is judged at every
// settings read: what was found for a user and a group is kept while the files it came from stay
// as they were, and no longer than a few seconds where another source had a say.
GroupIs WhoseGroup(gid_t group)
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
        k.otherSource = sourcesAt(sourcesPath.constData()).beyondFiles();
        k.since = now;
        k.any = true;
    } else if (k.otherSource && now - k.since >= KeptFromOtherSourcesMs) {
        k.answers.clear();
        k.since = now;
    }
    const quint64 key = (quint64(user) << 32) | quint64(group);
    if (const auto found = k.answers.constFind(key); found != k.answers.constEnd())
        return *found;
    const GroupIs whose = JudgeGroup(k.seam.membersOf ? k.seam.membersOf(group) : MembersOf(group), user, userName(user));
    k.answers.insert(key, whose);
    return whose;
}

} // namespace QeSafeWay
