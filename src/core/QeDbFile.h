#pragma once
// What is wrong with the database file, told in words a user can act on: the file is missing,
// cannot be read, is no database of this program (or the key setting does not open it), or it
// or its folder cannot be written. The login shows the message; opening the file is left to the
// connection, which reports how the open ended.

#include <QString>

namespace QeDbFile {

enum class Fault {
    None,
    Missing,         // no file at the path (or something that is not a file)
    Unreadable,      // the file, or a folder on its way, may not be read by this user
    NotADatabase,    // foreign, empty, cut short or damaged, or the key setting does not open it
    OpenFailed,      // any other failure to open (locked, input/output error)
    ReadOnlyFile,    // opens, but the file may not be written
    ReadOnlyFolder,  // opens, but no journal can be made beside it, so no save can complete
};

// What the file system and the open said about the file.
struct Facts {
    bool found = true;           // a regular file is at the path
    bool reachable = true;       // the path could be looked at (no folder on the way refused it)
    bool readable = true;        // this user may read the file
    bool fileWritable = true;    // this user may write the file
    bool folderWritable = true;  // this user may make and remove files in its folder
    int openCode = 0;            // SQLite result code of the open and first read; 0 = opened
};

// The file system's part of the facts, as this process's effective user sees them.
Facts Look(const QString &path);

// The fault the facts show. A failed open is explained by the file first (missing, not
// readable), then by what the engine said; an open file by its own write access before its
// folder's.
Fault Judge(const Facts &facts);

// True for the faults that let the file be opened (read-only use).
bool OpensReadOnly(Fault fault);

// The message for a fault, naming the full path (and the folder, for the folder's fault);
// detail is the engine's own text for OpenFailed. Empty for None.
QString Message(Fault fault, const QString &path, const QString &detail = QString());

} // namespace QeDbFile
