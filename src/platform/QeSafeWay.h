#pragma once
// Whether a way to a file or folder is one no one else may change, judged in one place for the
// safe write, the editor's text folder and the settings store.
//
// A way from "/" is kept when every folder on it is one whose entries no one but the user and
// root can rename: a folder of the user's or root's that no one else may write in, or a sticky
// folder of the user's or root's whose next entry on the way is the user's or root's.
//
// No one else may write in or to a file or folder when every user may not, and its group may not
// or is the user's own group, one whose only member is the user (a user private group: no other
// name in its member list as any source of the name service gives it, no other account with it as
// its primary group, and no password that lets anyone join it); with an access
// list, when no entry but the owner's lets anyone else write through the list's mask (a named
// user's, the owning group's or a named group's entry counts only as far as the mask lets it). Anyone who may
// write in a folder may rename what is in it, or move a folder of his own in under a name on the
// way, and so lead everything below it elsewhere; the sticky bit keeps others from renaming what
// is the user's, not from moving their own entries in.
//
// A symbolic link on the way is followed only where the way to the folder it is in is kept and
// that folder is closed to others (no sticky exception: a moved link keeps its owner, so who
// owns a link says nothing of who put it at its name). Anywhere else the walk stops and names
// the link.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <functional>
#include <utility>

#include <sys/types.h>

struct group;
struct passwd;
struct stat;

namespace QeSafeWay {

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
    void reset(int fd = -1);
    int get() const { return m_fd; }
    // Hands the handle over: it is no longer closed here.
    int release() { return std::exchange(m_fd, -1); }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// What the system's account books say of a group: the names the member lists of its entries hold
// (every entry with its id, from every source the name service asks, each name once), whether an
// entry gives it a password, and the accounts (by user id) whose primary group it is; `found` is
// false where no book knows it, `complete` false where a walk of the books could not be read to
// its end (an entry too large to read, an error of a source) or a source could not be asked, so
// that what was read may not be all.
struct GroupMembers {
    bool found = false;
    bool complete = true;
    // An entry holds a password (not "x", nor one locked by "!" or "*", nor none): anyone who
    // knows it may join the group (sg, newgrp).
    bool password = false;
    QList<QByteArray> listed;
    QList<uid_t> primaryOf;
};

// Whose a group is: the user's alone; others' too (or no one's: a group no book knows, a user no
// book names); or not known, the books not read whole.
enum class GroupIs { UsersAlone, Shared, Unread };

// Whether the group is the user's alone: the user (`user`, named `userName` in the books) is in
// it, by a member list or as the user's primary group, no one else is, and no password lets
// anyone join it. A group no book knows and a user no book names are no one's alone; a group
// whose books could not be read whole is not known to be.
GroupIs JudgeGroup(const GroupMembers &group, uid_t user, const QByteArray &userName);
inline bool GroupIsUsersAlone(const GroupMembers &group, uid_t user, const QByteArray &userName)
{
    return JudgeGroup(group, user, userName) == GroupIs::UsersAlone;
}

// The books as the name service reads them, one call at a time, with the system's calls'
// signatures and answers: setgrent and setpwent (a walk starts again from its first entry),
// getgrent_r and getpwent_r (the next entry of every group and every account), getgrgid_r (the
// group with an id, as the first source that knows it gives it); and, for each source the name
// service asks for groups besides the files, the group with an id as that source alone gives it
// (the answer a later source would give, which the first one found hides from getgrgid_r: a
// membership record of systemd's user database adds an account to a group the files define).
struct Books {
    std::function<void()> restartGroups;
    std::function<void()> restartAccounts;
    std::function<int(struct group *, char *, std::size_t, struct group **)> nextGroup;
    std::function<int(struct passwd *, char *, std::size_t, struct passwd **)> nextAccount;
    std::function<int(gid_t, struct group *, char *, std::size_t, struct group **)> groupById;
    QList<std::function<int(gid_t, struct group *, char *, std::size_t, struct group **)>> sourcesById;
    // Asked before every call to the books: false once the judgement may not go on (empty: it may).
    std::function<bool()> inTime;
    // Ends the walks (endgrent, endpwent) once they are done with; empty for none.
    std::function<void()> endWalks;
};

// What the books say of the group: the member list and password of every group entry with its
// id, every account whose primary group it is, and what each source beyond the files gives for
// its id. A walk ends where its call says there is no more (ENOENT, or no entry and no error);
// where an entry does not fit the buffer (ERANGE) the walk starts again from its first entry
// with the largest one (16 MiB) at once, since a source may pass over the entry rather than give
// it again: a source is asked for an entry at most twice, however large. An entry larger than
// the largest buffer, any other error, or a call the judgement had no more time for (inTime)
// leaves the answer incomplete. A group a look-up by id finds but the walk never met is a
// source's that does not list its groups: its accounts may not have been listed either, and the
// answer is incomplete too. Each name is listed once, at a cost in step with the names.
GroupMembers MembersIn(gid_t group, const Books &books);

// MembersIn on a thread of its own, waited for no longer than `withinMs`: a source may take any
// time over one entry (one that parses its whole record at every call, a directory service that
// does not answer), and no call to it can be cut short. Where the answer is not in by then, it is
// incomplete (not read whole), and the walk stops at its next call to the books; an ask while it
// is still going is answered at once, not read whole, and asks the books nothing.
GroupMembers MembersWithin(gid_t group, Books books, qint64 withinMs);

// The time a judgement of the books may take: a few seconds, far more than ten thousand accounts
// take through the files.
inline constexpr qint64 JudgedWithinMs = 3000;

// What the system's books say of the group now, through the name service (MembersWithin, in
// JudgedWithinMs), each source beyond the files that /etc/nsswitch.conf names for the group or
// the login-groups book asked through its own module.
GroupMembers MembersOf(gid_t group);

// A source's own look-up by id, its module's status (enum nss_status) and error number, as
// getgrgid_r answers: 0 where it found the entry or knows none, ERANGE where the entry needs a
// larger buffer, and an error for anything else, a source that is unavailable (named but not
// answering, as a directory service whose daemon is not running) among them: what it grants is
// not known.
int SourceAnswer(int status, int error);

// What /etc/nsswitch.conf names, read as the C library (glibc 2.36) reads it: every line on its
// own (blanks before a book's name are passed over, not read as the rest of the line before),
// the book's name as written (case counts), its colon optional, each source a word, an action
// "[...]" after it, no comment inside a line ("#" begins a source's name there; a line whose
// book name starts with "#" names no book), the last line for a book the one that holds, a line
// ending at a NUL byte, and a last line with no line break after it not read at all.
struct NameSources {
    bool read = true;  // false: the file is there but cannot be read, or a line cannot be parsed
    QList<QByteArray> passwd{"files"};
    QList<QByteArray> group{"files"};
    QList<QByteArray> initgroups; // where the file names none, the group book's sources give the login groups
    bool initgroupsNamed = false;
    // The sources other than the files that give the groups, or the groups granted at login.
    QList<QByteArray> groupSourcesBeyondFiles() const;
    // Whether a source other than the files has a say in the password, group or login-groups
    // book, or what the file says cannot be known.
    bool beyondFiles() const;
};
NameSources ReadNameSources(const QByteArray &text);

// Whether the group is the user's alone (JudgeGroup), by what the books say of it and of the
// user (the effective user). The answer is kept while /etc/nsswitch.conf, /etc/passwd and
// /etc/group stay as they were (a change to any drops every answer kept); where
// /etc/nsswitch.conf names for the password, group or login-groups book a source other than
// those files (a directory service, systemd's own users), or cannot be read, no answer is kept
// longer than KeptFromOtherSourcesMs, since such a source changes with no file changing here.
GroupIs WhoseGroup(gid_t group);
inline bool UsersOwnGroup(gid_t group) { return WhoseGroup(group) == GroupIs::UsersAlone; }

inline constexpr qint64 KeptFromOtherSourcesMs = 5000;

// For tests: what stands in for the system while answers are kept: the name service's
// configuration file, the files of the books, the clock (milliseconds, never going back) and the
// books' answer for a group. What is left empty is the system's own; setting it drops every
// answer kept.
struct Keeping {
    QByteArray sources;
    QList<QByteArray> books;
    std::function<qint64()> now;
    std::function<GroupMembers(gid_t)> membersOf;
};
void SetKeepingForTest(const Keeping &keeping);

// Who may write in or to a file or folder besides its owner and root.
enum class Writers {
    OwnerAlone,
    Others,
    Unknown, // its access list cannot be read
    Unread,  // its group may write, and who is in it is not known: the books were not read whole
};

// Why who may write in a file or folder is not known (Unknown, Unread), for what is said of it;
// empty for the others.
QString WhyNotKnown(Writers writers);
// " for all that is known (why)", to follow what is said of others, where it is not known
// (Unknown, Unread); empty for the others.
QString ForAllThatIsKnown(Writers writers);

// Who may write in or to the open file or folder `fd` (opened for anything, O_PATH too), whose
// status is `st`: by every user's permission, its group's where that group is not the user's
// own, and its access list through the list's mask. The list is read only where the group bits
// let writing through (with a list they are its mask, which bounds every entry but the owner's).
Writers WritersOf(int fd, const struct stat &st);

// Whether no one but the user and root may put, move or rename anything in the open folder `fd`
// (its status `folder`): it is the user's own or root's, and no one else may write in it. Writers
// says why not, where it is not (Others for a folder of another user's).
Writers FolderWriters(int fd, const struct stat &folder);
inline bool ClosedToOthers(int fd, const struct stat &folder) { return FolderWriters(fd, folder) == Writers::OwnerAlone; }

// Whether no one but the user and root may rename or move away the entry `entry` of the open
// folder `fd` (its status `folder`): the folder is ClosedToOthers, or it is a sticky folder of
// the user's or root's and the entry is the user's or root's. Writers says why not, where not.
Writers EntryWriters(int fd, const struct stat &folder, const struct stat &entry);
inline bool KeepsEntry(int fd, const struct stat &folder, const struct stat &entry)
{
    return EntryWriters(fd, folder, entry) == Writers::OwnerAlone;
}

// Where a walk ends: the folder a path's last name is in (or, for a path that names a folder, that
// folder), held open by a handle that needs no right to read it, with what may change the way.
struct Landing {
    Handle folder;
    QByteArray folderPath; // absolute, with no link in it; "/" for the root
    QByteArray name;       // the last name, in `folder`; empty where the path names the folder
    // The first folder from "/" whose entries others may rename, where the way to `folder` is
    // not kept; empty where it is.
    QByteArray openWay;
    // Whether no one else may put anything in `folder` itself.
    bool closed = false;
    // Why the folder openTo() names counts as one others may change: others may write in it
    // (Others), or who may is not known (Unknown, Unread); OwnerAlone where openTo() is empty.
    Writers openBy = Writers::OwnerAlone;
    // Why the walk stopped (the folder and name are then not to be used): a refused link named,
    // or what the system says of the name. A folder of the way that does not exist stops it with
    // the system's words too.
    QString error;
    // The system's error number, where what the system said is why the walk stopped (ENOENT: a
    // folder of the way is not there, nor was made; EACCES: the user may not enter one); else 0.
    int errorNumber = 0;

    // Whether no one but the user and root can change the way to the folder or put anything in
    // it: the walk ended, the way is kept and the folder closed.
    bool keptAndClosed() const { return error.isEmpty() && openWay.isEmpty() && closed; }
    // The folder others may write in that makes keptAndClosed false (the first such on the way,
    // else the folder itself), or empty.
    QByteArray openTo() const { return !openWay.isEmpty() ? openWay : closed ? QByteArray() : folderPath; }
    // The absolute path of `entry` in the folder.
    QString pathOf(const QByteArray &entry) const;
};

enum class Ends {
    InFile,   // the last name is a file's, made or not: it may not end in "/", ".", or ".."
    InFolder, // the path names a folder, which must exist (or be made)
};

struct WalkOptions {
    Ends ends = Ends::InFile;
    // A folder of the way that is missing is made, for the user alone (0700), where the way to
    // the folder it is to be in is kept and that folder closed; elsewhere nothing is made.
    bool makeFolders = false;
};

// The system's temporary folder as the environment names it: TMPDIR as it is given (a relative
// name, links and all), else "/tmp". Nothing resolves its links here: a walk judges them, as it
// judges any other.
QString TempFolderPath();

// Walks `path` as the kernel would, every step opened by the handle of the folder before it and
// never through a link, so that what is judged is what is used: a link on the way is read by its
// own handle, each only where the rule above allows, its target walked on in its place (a link in
// the middle of the name too, a link at the last name, and a link to a link). A relative path is
// walked from "/" through the current folder's path.
Landing Walk(const QString &path, const WalkOptions &options = {});

// Where the program found no temporary folder usable (vb::GuardTempFolder) and led TMPDIR to
// `nowhere`, a name no folder can have: the folder the environment gave and why it is not used
// ("is a folder where others may ..."), which is what is said where a temporary file or folder
// cannot be made. An empty `nowhere`: TMPDIR leads to a usable folder, or was never led.
struct NoTempFolder {
    QByteArray nowhere;
    QString given;
    QString why;
};
void SetNoTempFolder(const NoTempFolder &none);

// The temporary folder, for what is said of it: where TMPDIR leads, or, where it leads nowhere,
// the folder the environment gave.
QString TempFolderShown();

// Walks to the temporary folder as TempFolderPath names it (Ends::InFolder, nothing made): every
// working and temporary folder and file the program makes goes into the folder this lands in,
// by its handle, never by the name again. Where TMPDIR leads nowhere, nothing is walked: the
// walk stops with what was found of the folder the environment gave.
Landing WalkTempFolder();

} // namespace QeSafeWay
