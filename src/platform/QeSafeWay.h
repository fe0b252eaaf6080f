#pragma once
// Whether a way to a file or folder is one no one else may change, judged in one place for the
// safe write, the editor's text folder and the settings store.
//
// A way from "/" is kept when every folder on it is one whose entries no one but the user and
// root can rename: a folder of the user's or root's that no one else may write in (neither its
// group nor every user; with an access list, its mask stands for the group), or a sticky folder
// of the user's or root's whose next entry on the way is the user's or root's. Anyone who may
// write in a folder may rename what is in it, or move a folder of his own in under a name on the
// way, and so lead everything below it elsewhere; the sticky bit keeps others from renaming what
// is the user's, not from moving their own entries in.
//
// A symbolic link on the way is followed only where the way to the folder it is in is kept and
// that folder is closed to others (no sticky exception: a moved link keeps its owner, so who
// owns a link says nothing of who put it at its name). Anywhere else the walk stops and names
// the link.

#include <QByteArray>
#include <QString>

#include <utility>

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

// Whether no one but the user and root may put, move or rename anything in the folder: it is the
// user's own or root's, and neither its group nor every user may write in it.
bool ClosedToOthers(const struct stat &folder);

// Whether no one but the user and root may rename or move away the entry `entry` of `folder`:
// the folder is ClosedToOthers, or it is a sticky folder of the user's or root's and the entry
// is the user's or root's.
bool KeepsEntry(const struct stat &folder, const struct stat &entry);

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

// Walks `path` as the kernel would, every step opened by the handle of the folder before it and
// never through a link, so that what is judged is what is used: a link on the way is read by its
// own handle, each only where the rule above allows, its target walked on in its place (a link in
// the middle of the name too, a link at the last name, and a link to a link). A relative path is
// walked from "/" through the current folder's path.
Landing Walk(const QString &path, const WalkOptions &options = {});

} // namespace QeSafeWay
