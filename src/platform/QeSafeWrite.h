#pragma once
// Files the program writes whole (workbooks, PDFs, pictures, backup copies): the old file or the
// whole new one, never a part of either, whatever stops the program and whoever else writes the
// same file. What goes into the file is the caller's; the file's name, place and permissions here.
//
// The path is walked once, each step opened without following a link, into an open folder and
// a name in it; nothing after that looks a name up again. The new file is made in that folder
// by its handle (a new name of this write's own, no link followed), written, synced to disk,
// renamed over the target by the same handle, and the folder synced, so that the new name is on
// disk too, before success is said. A replaced file keeps its permissions, and its group where
// the user may give it that group; a new file gets the permissions the user's umask gives,
// unless the caller names its own.
//
// A path names a folder where the system says so: a name ending in "/", "/." or "/.." is refused
// as the system refuses it, and ".." after a link leads out of the folder the link leads to.
//
// A symbolic link on the way to the file is followed only where the kernel's protected_symlinks
// rule would follow it: in a sticky folder that every user may write to (as the system's
// temporary folder), a link owned by neither the user nor the folder's owner is refused, and the
// write, with the link named, writes nothing.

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
};

struct Options {
    // Permissions the file gets, new or replaced, in place of the usual ones.
    std::optional<QFileDevice::Permissions> permissions;
};

// Writes `bytes` as the file at `path`.
Outcome WriteBytes(const QString &path, const QByteArray &bytes, const Options &options = {});

// Writes the file at `path` with what `fill` writes into the device it is given; `fill` returns
// an empty text, or what went wrong (then nothing is written).
Outcome WriteDevice(const QString &path, const std::function<QString(QIODevice &)> &fill, const Options &options = {});

// For a writer that can only write to a file name of its own (libxlsxwriter): `writer` writes
// the whole file at the name it is given and returns an empty text or what went wrong. The name
// leads, by this write's handle and by no name walked again, into a hidden folder that only the
// user may enter, made beside the file the write lands on and locked for this write alone; the
// file the writer made there is then synced and renamed over the target as WriteDevice does,
// and the folder removed.
//
// Every write first removes what an earlier write of the same target left when it was stopped
// (the program killed, the machine off): its part file or part folder, named by PartFileName.
Outcome WriteThroughFile(const QString &path, const std::function<QString(const QString &partPath)> &writer,
                         const Options &options = {});

// The name of a part file or part folder of `targetFileName`: ".<name>.<eight hex digits>.part",
// the name taken as it is (a name too long for that is cut to fit the system's limit).
QString PartFileName(const QString &targetFileName, quint32 tag);

// The steps of a write, for tests that stop a write at each of them.
enum class Step {
    PartCreated,      // the part file (WriteThroughFile: the part folder) made, not yet locked
    PartWritten,      // WriteThroughFile: the writer wrote its file
    Written,          // every byte handed to the new file, nothing synced
    Synced,           // the new file synced to disk, not yet in the target's place
    Renamed,          // the new file in the target's place, the folder not yet synced
    FolderSynced,     // the folder synced: the write is done
};
// A function called at each step of every write (an empty one: none).
void SetStepHook(std::function<void(Step)> hook);

} // namespace QeSafeWrite
