#pragma once
// Files the program writes whole (workbooks, PDFs, pictures, backup copies): the old file or the
// whole new one, never a part of either, whatever stops the program and whoever else writes the
// same file; and the logs it appends to (AppendBytes), by the same walk. What goes into the file
// is the caller's; the file's name, place and permissions here.
//
// The path is walked once, each step opened without following a link, into an open folder and
// a name in it; nothing after that looks a name up again. The new file is made in a part folder
// of this write's own in that folder (made by the folder's handle, only the user may enter it),
// written, synced to disk, renamed over the target by the handles of both folders, and the
// folder synced, so that the new name is on disk too, before success is said. A folder the user
// may write in but not read is written to all the same; the whole disk is synced in place of it.
//
// The new file takes the permissions and group of the file the rename replaces only when that
// file is the user's own plain file with no other name, looked at through the folder's handle
// once every byte is written, right before the new file is synced and renamed; its group only
// where the user may give it that group. Anything else at the name (another user's file, a link,
// a file with a second name, nothing) gives it nothing: it gets the permissions a new file gets
// from the user's umask, and the user's group. A caller's own permissions stand in for either.
// Whatever it gets, it gets no permission bit the file it replaces lacks.
//
// A path names a folder where the system says so: a name ending in "/", "/." or "/.." is refused
// as the system refuses it, and ".." after a link leads out of the folder the link leads to.
//
// A symbolic link on the way to the file (at its name, or as a folder of its path, before a ".."
// too) is followed only where no one but the user and root can have put it at that name, nor
// changed the way to it (QeSafeWay): in a folder of the user's or root's that no one else may
// write in (neither its group nor every user; with an access list, its mask stands for the
// group), on a way from "/" whose every folder keeps its entries from others. Anywhere else the
// write is refused with the link named and writes nothing, whoever owns the link and whether or
// not the folder is sticky: anyone who may write in a folder may move an entry into it from
// another folder, so the user's own link may have been moved to that name to aim the write at the
// user's own files (and a sticky bit only guards what is already in the folder); anyone who may
// rename a folder on the way may put another folder of the user's, links and all, in its place.
// The user's own link in the system's temporary folder is refused too. A link put at the file's
// name once the walk is past it is replaced by the new file where the folder lets the user
// replace it, and else the write is refused; either way the file it leads to never changes.

#include "platform/QeSafeWay.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;

namespace QeSafeWrite {

// How a write ended: an empty error when the file is in place; otherwise what went wrong in
// words the user reads, the step that failed and the file error behind it (if any). A failed
// write leaves the earlier file as it was and no file of its own behind.
struct Outcome {
    enum Step { Done, Open, Write, Finish } step = Done;
    QString error;
    QFileDevice::FileError fileError = QFileDevice::NoError;
    bool ok() const { return step == Done; }
    // What went wrong as a message tells it: with the name of the file the caller wrote, `path`,
    // before it where the error does not name that file already.
    QString reason(const QString &path) const;
};

struct Options {
    // Permissions the file gets, new or replaced, in place of the usual ones.
    std::optional<QFileDevice::Permissions> permissions;
    // False: the new file never replaces anything at its name; where something is there when the
    // file is to take its place, the write is refused and that stays as it is.
    bool replace = true;
};

// Writes `bytes` as the file at `path`.
Outcome WriteBytes(const QString &path, const QByteArray &bytes, const Options &options = {});

// Writes `bytes` as the file `walked` names: the name it landed on, in the folder it holds open,
// for a caller that walked the way itself (QeSafeWay::Walk) and judged what is there; nothing is
// looked up by a path again. A walk that stopped writes nothing and says why.
Outcome WriteBytesAt(QeSafeWay::Landing &&walked, const QByteArray &bytes, const Options &options = {});

// Writes the file at `path` with what `fill` writes into the device it is given; `fill` returns
// an empty text, or what went wrong (then nothing is written).
Outcome WriteDevice(const QString &path, const std::function<QString(QIODevice &)> &fill, const Options &options = {});

// For a writer that can only write to a file name of its own (libxlsxwriter): `writer` writes
// the whole file at the name it is given and returns an empty text or what went wrong. The name
// leads, by this write's handle and by no name walked again, into the write's part folder; the
// file the writer made there is then synced and renamed over the target as WriteDevice does,
// and the folder removed.
//
// A part folder is named by PartFileName, marked inside as this program's part folder of the
// whole target name, and locked by its write from its making to its removal. Every write first
// removes what an earlier write of the same target left when it was stopped (the program
// killed, the machine off), and only that: a part folder of exactly that name's shape, the
// user's own and for the user alone to write in, not a link, held by no running write, holding
// its mark for this very target (the user's own file with no other name and no one else's
// writing) and else only the new file (the same), or holding nothing at all (a write stopped
// between making the folder and marking it, or between removing the mark and the folder). It
// removes those two names and the folder; it never empties a folder of other names. Anything
// else at a part name stays, and the write picks another name. In a folder the user may not
// read nothing is found to remove.
Outcome WriteThroughFile(const QString &path, const std::function<QString(const QString &partPath)> &writer,
                         const Options &options = {});

// Appends `bytes` to the file at `path` (a log), made when missing: the path walked as every
// write's is, the file opened once, by its folder's handle and without following a link, and
// written through that handle alone. Only a plain file of the user's own with no other name is
// appended to, and only in a folder no one else may write in on a way no one else may change (as
// the link rule says it), where no one else can have moved a file of the user's to that name. A
// file in any other folder, another user's file, one with a second name, a link put at the name
// once the walk was past it, or anything else, is refused with its name and stays as it is, its
// permissions too. options.permissions: those of a new file from the
// start, and of an older one before anything is appended to it.
Outcome AppendBytes(const QString &path, const QByteArray &bytes, const Options &options = {});

// The name of a part folder of `targetFileName`: ".<name>.<eight hex digits>.part", the digits
// in lower case, the name taken as it is (a name too long for that is cut to fit the system's
// limit; the mark inside names the whole target).
QString PartFileName(const QString &targetFileName, quint32 tag);

// The steps of a write, for tests that stop a write at each of them.
enum class Step {
    FolderMade,       // a part or working folder made, not yet locked or marked
    PartCreated,      // the part folder made, locked and marked
    PartWritten,      // WriteThroughFile: the writer wrote its file
    Written,          // every byte handed to the new file, nothing synced
    Synced,           // the new file synced to disk, not yet in the target's place
    Renamed,          // the new file in the target's place, the folder not yet synced
    FolderSynced,     // the folder synced: the write is done
    FolderEmptied,    // a part or working folder emptied of its files and its mark, not yet removed
};
// A function called at each step of every write (an empty one: none).
void SetStepHook(std::function<void(Step)> hook);

// What a write syncs to disk: the new file; the folder it lands in; or, where the user may not
// read that folder (so cannot sync it), the whole disk the new file is on.
enum class Sync { File, Folder, Disk };
// The call that syncs, for tests that watch what is synced or make a sync fail: given what is
// synced and an open file or folder (for Disk the new file), it returns 0, or -1 with errno set,
// as fsync does. An empty one: the system's own (fsync; syncfs for the disk).
void SetSyncCall(std::function<int(Sync, int fd)> call);

// A folder of the program's own in the system's temporary folder (as the environment names it,
// QeSafeWay::WalkTempFolder: a link on the way that others may have put there refuses it) for a writer
// that keeps working files there by name (libxlsxwriter) and for a file handed on by name (the
// print windows' PDF for the mail window): "Ornivex-" and six letters or digits, only the user
// may enter it (made 0700; setgid too in a setgid folder), locked and then marked inside for its
// lifetime, and removed with the object, with the plain files in it. Its files are written, named
// and removed by the object's handle of the folder, never by a path looked up again: whoever may
// rename things in the temporary folder cannot lead them elsewhere.
//
// A working folder that is the user's own, gives its group and every user no permission at all
// (whatever else its mode holds), is held by no running program, and is marked or empty, is one
// a stopped run (the program killed, the machine off) left: only the user may put anything in
// it, so it holds only what the program put there, and an empty one is what a run stopped
// between making the folder and marking it, or between removing its mark and the folder, left.
// RemoveStoppedWorkFolders removes each such folder and the plain files in it; it never follows
// a link, never enters a folder in it, and leaves anything else alone (and so the folder, where
// anything else is in it). The program calls it as it starts, and making a working folder calls
// it too.
void RemoveStoppedWorkFolders();

class WorkFolder {
public:
    WorkFolder();
    ~WorkFolder();
    WorkFolder(const WorkFolder &) = delete;
    WorkFolder &operator=(const WorkFolder &) = delete;
    bool isValid() const { return m_folder >= 0; }
    // A name that leads to the folder by this object's handle, for the writer; it holds in this
    // process only, while the object lives.
    QString path() const;
    // Writes the file `name` (a name in the folder, not a path) with what `fill` writes into the
    // device it is given (an empty text, or what went wrong), by the folder's handle: made anew,
    // whatever was at the name removed first, no link followed. A failed write leaves no file.
    Outcome write(const QString &name, const std::function<QString(QIODevice &)> &fill) const;
    // A name that leads to the file `name` in the folder by this object's handle, for a reader in
    // this process that opens files by name (the mail window's attachment).
    QString filePath(const QString &name) const;
    // Removes the file `name` from the folder by its handle; true when none is left there.
    bool remove(const QString &name) const;
    // Where the folder is, for messages and for measuring its disk.
    QString location() const { return m_location; }
    // Why no folder could be made (when it is not valid), whole, as every road that needs one
    // says it: "no working folder could be made in" the temporary folder as the environment
    // names it (QeSafeWay::TempFolderShown), and the reason. A write into a folder not made
    // fails with this.
    QString errorString() const { return m_error; }

private:
    int m_parent = -1;
    int m_folder = -1;
    QByteArray m_name;
    QString m_location;
    QString m_error;
};

} // namespace QeSafeWrite
