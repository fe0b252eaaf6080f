#pragma once
// What is wrong with the database file, told in words a user can act on: the file is missing,
// cannot be read, is no database of this program (or the key setting does not open it), or it
// or its folder cannot be written. The login shows the message, and a save the file refused
// shows its own; opening and writing the file are left to the connection, which reports how
// they ended.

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
    // Only a write meets these:
    Replaced,        // the file was removed or another put in its place while it was open
    DiskFull,        // the disk that holds it has no room left
    WriteFailed,     // any other refusal of the file system (an input/output error)
};

// What the file system and the open said about the file.
struct Facts {
    bool found = true;           // a regular file is at the path
    bool reachable = true;       // the path could be looked at (no folder on the way refused it)
    bool readable = true;        // this user may read the file
    bool fileWritable = true;    // this user may write the file
    bool folderWritable = true;  // this user may make and remove files in its folder
    int openCode = 0;            // SQLite result code of the open and first read; 0 = opened
    bool sameFile = true;        // the file at the path is the one the connection opened
    bool damaged = false;        // the engine has found the open file damaged or cut short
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

// Why a statement that writes the open file was refused, from the engine's result code of the
// statement and the file as it stands now. None when the file is not to blame (a duplicate
// name, a text too long, a closed connection): the window's own message then holds. A refusal
// of the file is explained by the file first (gone or replaced, then found damaged, then its
// own write access before its folder's), then by the code.
Fault JudgeWrite(int writeCode, const Facts &facts);

// The message of a save the file refused: it says that the file cannot be written and names
// it (and its folder, for the folder's fault); detail is the engine's own text for WriteFailed.
// Empty for None.
QString SaveMessage(Fault fault, const QString &path, const QString &detail = QString());

// The message of any other work that failed on an open file the engine has found damaged or
// cut short: it says so and names the file.
QString DamagedMessage(const QString &path);

} // namespace QeDbFile
