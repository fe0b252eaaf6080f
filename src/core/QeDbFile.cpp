/*
 * Works out why the database file could not be opened or written, and words what the user is told.
 * Look gathers the file's own facts with stat and access checks; openCode, sameFile and damaged
 * are not set there, so the caller fills them in before Judge (after an open) or JudgeWrite (after
 * a failed write) maps the facts to a Fault. Message and SaveMessage turn a Fault into text,
 * Message handing the three write faults on to SaveMessage, and OpensReadOnly tells which open
 * faults still leave the file usable for reading.
 */
#include "core/QeDbFile.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QeDbFile {

namespace {
// Access as the effective user sees it, so the answer matches what an open would meet.
bool mayAccess(const QByteArray &path, int mode)
{
    // AT_EACCESS checks with the effective user and group IDs rather than the real ones, which is
    // what an open by this process is judged by.
    return faccessat(AT_FDCWD, path.constData(), mode, AT_EACCESS) == 0;
}
// Why, for a file the engine found damaged, and what to do.
QString damagedText(const QString &path)
{
    return QStringLiteral(", as it is damaged or cut short:\n%1\n\n"
                          "Close the program and restore the file from a backup.")
        .arg(path);
}
} // namespace

Facts Look(const QString &path)
{
    Facts f;
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    // stat follows links. EACCES means a folder on the way refuses search, so the file may exist
    // but cannot be reached; any other failure, such as ENOENT, leaves it reachable but not found.
    if (stat(p.constData(), &st) != 0) {
        f.found = false;
        f.reachable = errno != EACCES;
    } else {
        // A folder or device at the path counts as not found, so it reads as Missing rather than
        // as a database.
        f.found = S_ISREG(st.st_mode);
    }
    f.readable = f.found && mayAccess(p, R_OK);
    f.fileWritable = f.found && mayAccess(p, W_OK);
    // Making the journal beside the file needs both write and search on its folder.
    f.folderWritable = mayAccess(QFile::encodeName(QFileInfo(path).absolutePath()), W_OK | X_OK);
    return f;
}

Fault Judge(const Facts &facts)
{
    // The open worked, so only writing is limited; the file is checked before its folder, so when
    // both are read-only the result is ReadOnlyFile.
    if (facts.openCode == SQLITE_OK) {
        if (!facts.fileWritable) { return Fault::ReadOnlyFile; }
        if (!facts.folderWritable) { return Fault::ReadOnlyFolder; }
        return Fault::None;
    }
    // Checked before found, because stat's EACCES also leaves found false; this order reports such
    // a file as Unreadable, not Missing.
    if (!facts.reachable) { return Fault::Unreadable; }
    if (!facts.found) { return Fault::Missing; }
    if (!facts.readable) { return Fault::Unreadable; }
    // The low byte is the primary result code of an extended one: SQLITE_IOERR_READ, 266, gives
    // 10, SQLITE_IOERR.
    switch (facts.openCode & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return Fault::NotADatabase;
    default:
        return Fault::OpenFailed;
    }
}

// Only these two faults let the file open; every other fault refuses it.
bool OpensReadOnly(Fault fault) { return fault == Fault::ReadOnlyFile || fault == Fault::ReadOnlyFolder; }

QString Message(Fault fault, const QString &path, const QString &detail)
{
    switch (fault) {
    case Fault::None:
        return QString();
    case Fault::Missing:
        return QStringLiteral("The database file was not found. It was looked for here:\n%1\n\n"
                              "Put the company's database file there (from a backup if need be) and log in again.")
            .arg(path);
    case Fault::Unreadable:
        return QStringLiteral("The database file cannot be read: your user has no permission to open it "
                              "or a folder on its way:\n%1\n\n"
                              "Ask the computer's administrator to give your user read and write access to it, "
                              "then log in again.")
            .arg(path);
    case Fault::NotADatabase:
        return QStringLiteral("The database file cannot be read as this program's database:\n%1\n\n"
                              "It is empty, cut short, damaged or another kind of file, or the database key in "
                              "the settings (section \"Database\", key \"Key\") does not open it. Restore the file "
                              "from a backup, or correct the key setting, then log in again.")
            .arg(path);
    case Fault::OpenFailed:
        // detail, the engine's own text, is shown only here and for the failed-write wordings.
        return QStringLiteral("The database file cannot be opened:\n%1\n\n%2\n\n"
                              "Close any other program using it and log in again.")
            .arg(path, detail);
    case Fault::ReadOnlyFile:
        return QStringLiteral("The database file cannot be written: your user may only read it:\n%1\n\n"
                              "You can look at the books, but nothing you enter can be saved. To work on them, "
                              "give your user write access to the file and start the program again.")
            .arg(path);
    case Fault::ReadOnlyFolder:
        return QStringLiteral("The folder of the database file cannot be written:\n%1\n\n"
                              "Every save makes a journal file beside the database in that folder, so nothing you "
                              "enter can be saved; you can look at the books. To work on them, give your user "
                              "write access to the folder and start the program again.\n\nThe database file: %2")
            .arg(QFileInfo(path).absolutePath(), path);
    // These three come only from JudgeWrite, so their wording is the save one.
    case Fault::Replaced:
    case Fault::DiskFull:
    case Fault::WriteFailed:
        return SaveMessage(fault, path, detail);
    }
    // Reached only for a value outside the enumerators.
    return QString();
}

Fault JudgeWrite(int writeCode, const Facts &facts)
{
    // Codes outside this list are not about the file and give None.
    switch (writeCode & 0xff) {
    case SQLITE_READONLY:    // also a file moved or removed since it was opened
    case SQLITE_CANTOPEN:    // the journal beside it could not be made
    case SQLITE_PERM:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        break;
    default:
        return Fault::None;
    }
    // A file that is gone or is no longer the one opened outranks every other cause, even a full
    // disk.
    if (!facts.found || !facts.sameFile) { return Fault::Replaced; }
    // The caller's damaged flag outranks the code itself, whatever statement tripped over it.
    if (facts.damaged) { return Fault::NotADatabase; }
    switch (writeCode & 0xff) {
    case SQLITE_FULL: return Fault::DiskFull;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return Fault::NotADatabase;
    default: break;
    }
    // SQLITE_IOERR on a file that is now read-only gives ReadOnlyFile; with file and folder both
    // writable it gives WriteFailed.
    if (!facts.fileWritable) { return Fault::ReadOnlyFile; }
    if (!facts.folderWritable) { return Fault::ReadOnlyFolder; }
    // Opened for reading only, though the file may be written by now.
    if ((writeCode & 0xff) == SQLITE_READONLY) { return Fault::ReadOnlyFile; }
    return Fault::WriteFailed;
}

// Also words the open faults Unreadable and Missing, so any Fault from Judge or JudgeWrite has a
// save message.
QString SaveMessage(Fault fault, const QString &path, const QString &detail)
{
    const QString lead = QStringLiteral("Nothing was saved: the database file cannot be written");
    switch (fault) {
    case Fault::None:
        return QString();
    case Fault::ReadOnlyFile:
    case Fault::Unreadable:
        return lead + QStringLiteral(", as your user may only read it:\n%1\n\n"
                                     "Give your user write access to the file and start the program again.")
                          .arg(path);
    case Fault::ReadOnlyFolder:
        return lead + QStringLiteral(", as its folder cannot be written:\n%1\n\n"
                                     "Every save makes a journal file beside the database in that folder:\n%2\n\n"
                                     "Give your user write access to the folder and start the program again.")
                          .arg(path, QFileInfo(path).absolutePath());
    case Fault::Replaced:
    case Fault::Missing:
        return lead + QStringLiteral(", as it was removed, moved or replaced while the program was running:\n%1\n\n"
                                     "Close the program and start it again, so that it opens the file that is there "
                                     "(put the company's database file back there from a backup if none is).")
                          .arg(path);
    case Fault::DiskFull:
        return lead + QStringLiteral(", as the disk that holds it is full:\n%1\n\n"
                                     "Make room on the disk and save again.")
                          .arg(path);
    case Fault::NotADatabase:
        return lead + damagedText(path);
    case Fault::OpenFailed:
    case Fault::WriteFailed:
        return lead + QStringLiteral(":\n%1\n\n%2\n\nCheck the disk and save again.").arg(path, detail);
    }
    return QString();
}

QString DamagedMessage(const QString &path)
{
    // Shares the damaged wording with SaveMessage's NotADatabase case, under a reading lead
    // instead of a saving one.
    return QStringLiteral("The database file cannot be read") + damagedText(path);
}

} // namespace QeDbFile
