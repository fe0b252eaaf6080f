#pragma once
// Files the program writes whole (workbooks, PDFs, pictures, backup copies): the old file or the
// whole new one, never a part of either, whatever stops the program and whoever else writes the
// same file. What goes into the file is the caller's; the file's name, place and permissions here.
//
// Every write goes through QSaveFile: a new file beside the target, flushed and synced to disk,
// renamed over the target, and then the folder synced so that the new name is on disk too before
// success is said. A replaced file keeps its permissions, and its group where the user may give
// it that group; a new file gets the permissions the user's umask gives, unless the caller names
// its own.
//
// A symbolic link on the way to the file is followed only where the kernel's protected_symlinks
// rule would follow it: in a sticky folder that every user may write to (as the system's
// temporary folder), a link owned by neither the user nor the folder's owner is refused, and the
// write, with the link named, writes nothing. QSaveFile reads links itself, so the kernel's own
// guard never sees them.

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
// the whole file at the name it is given, a hidden part file beside the target (beside the file
// a link leads to, where the target is a link) locked for this write alone, and returns an
// empty text or what went wrong; the part file is then written through into the target as
// WriteDevice does, and removed. Part files of the same target that an earlier write left when
// it was stopped are removed first.
Outcome WriteThroughFile(const QString &path, const std::function<QString(const QString &partPath)> &writer,
                         const Options &options = {});

// The name of a part file of `targetFileName`: ".<name>.<eight hex digits>.part".
QString PartFileName(const QString &targetFileName, quint32 tag);

// The steps of a write, for tests that stop a write at each of them.
enum class Step {
    PartCreated,      // WriteThroughFile: the part file made, not yet locked
    PartWritten,      // WriteThroughFile: the writer wrote the part file
    Written,          // every byte handed to the new file, nothing synced
    Synced,           // the new file synced to disk, not yet in the target's place
    Renamed,          // the new file in the target's place, the folder not yet synced
    FolderSynced,     // the folder synced: the write is done
};
// A function called at each step of every write (an empty one: none).
void SetStepHook(std::function<void(Step)> hook);

} // namespace QeSafeWrite
