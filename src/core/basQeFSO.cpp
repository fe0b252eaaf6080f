#include "core/basQeFSO.h"

#include "platform/MsgBox.h"
#include "platform/QeSafeWay.h"
#include "platform/Settings.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace basQeFSO {

namespace {
OpenHook g_openHook = nullptr;

void openTarget(const QString &target)
{
    if (g_openHook) {
        g_openHook(target);
        return;
    }
    if (qEnvironmentVariableIsSet("ORNIVEX_TEST")) { return; }
    const QUrl url = target.contains(QLatin1String("://")) ? QUrl(target) : QUrl::fromLocalFile(target);
    vb::StartingAnotherProgram([&url] { QDesktopServices::openUrl(url); });
}
} // namespace

void SetOpenHook(OpenHook hook) { g_openHook = hook; }

bool FileExists(const QString &path)
{
    if (path.isEmpty()) { return false; }
    const QFileInfo fi(path);
    return fi.exists() && fi.isFile();
}

bool EnsureFolder(const QVariant &folder)
{
    const QString path = folder.toString();
    if (path.isEmpty()) { return false; }
    QFileInfo fi(path);
    if (fi.isDir()) { return true; }
    QDir parent = fi.absoluteDir();
    if (!parent.exists()) { return false; }
    parent.mkdir(fi.fileName());
    return QFileInfo(path).isDir();
}

bool DeleteFileIfExists(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.exists() && !fi.isSymLink()) { return true; }
    if (fi.isDir()) { return false; }
    // A read-only file is deleted all the same: removing a name needs only the right to write in
    // its folder, so nothing is changed by the name first (a link's target least of all).
    return QFile::remove(path);
}

namespace {
MadeHook g_madeHook = nullptr;

// Makes a new, empty, uniquely named file in the temporary folder as the environment names it
// (a link on the way to it followed only where no one else can have put it there), by the
// folder's handle: exclusively (nothing at its name is taken over, a link included) and
// readable by its owner only, and kept. Gives its full path, free of links, or the empty text
// where none was made.
QString makeTempFile(const QString &prefix)
{
    const QeSafeWay::Landing temp = QeSafeWay::WalkTempFolder();
    if (!temp.error.isEmpty() || !temp.folder.valid()) { return QString(); }
    const QByteArray start = QFile::encodeName(prefix.left(3));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = start + QByteArray::number(QRandomGenerator::system()->generate(), 36) + ".tmp";
        const int file = ::openat(temp.folder.get(), name.constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file < 0) {
            if (errno == EEXIST) { continue; }
            return QString();
        }
        ::close(file);
        const QString path = temp.pathOf(name);
        if (g_madeHook) { g_madeHook(path); }
        return path;
    }
    return QString();
}
} // namespace

void SetMadeHook(MadeHook hook) { g_madeHook = hook; }

QString GetTempFileNameWithPrefix(const QString &prefix)
{
    if (prefix.isEmpty()) {
        vb::MsgBox(QStringLiteral("Define File Prefix"));
        return QString();
    }
    return makeTempFile(prefix);
}

namespace {

// An open file or folder, closed when it goes.
struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd()
    {
        if (fd >= 0) { ::close(fd); }
    }
};

// Opens the folder at `path` where no one but the user and root can change the way to it
// (QeSafeWay: every folder from "/" to it keeps its entries from others, a link on the way
// followed only where the rule allows). Gives the folder and its path, free of links, or no
// folder.
QeSafeWay::Landing openSafeBase(const QString &path)
{
    if (path.isEmpty()) { return {}; }
    QeSafeWay::WalkOptions options;
    options.ends = QeSafeWay::Ends::InFolder;
    QeSafeWay::Landing base = QeSafeWay::Walk(path, options);
    if (!base.error.isEmpty() || !base.openWay.isEmpty()) { base.folder.reset(); }
    return base;
}

// Whether the open folder is one only the user may enter: the user's own, no permission of its
// group's or every user's (a setgid bit, from a setgid folder it was made in, aside).
bool onlyUsersFolder(int folder)
{
    struct stat st;
    return ::fstat(folder, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// Opens, making it where it is missing, the folder `name` in `base` for the user alone; -1 where
// what is at the name is not the user's own folder that only the user may enter (a link, another
// user's folder, one others may enter), which then stays as it is, and where others may rename it
// in `base` (a base of another user's, sticky or not). `made`: whether this call made the folder
// (one it made and could not use is removed again).
int openOwnFolder(int base, const QByteArray &name, bool &made)
{
    made = ::mkdirat(base, name.constData(), 0700) == 0;
    if (!made && errno != EEXIST) { return -1; }
    const int folder = ::openat(base, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // One just made keeps no more than 0700 of its mode, whatever the umask took from the user.
    if (folder >= 0 && made) { (void)::fchmod(folder, 0700); }
    struct stat baseStat, own;
    if (folder >= 0 && onlyUsersFolder(folder) && ::fstat(base, &baseStat) == 0 && ::fstat(folder, &own) == 0
        && QeSafeWay::KeepsEntry(base, baseStat, own)) {
        return folder;
    }
    if (folder >= 0) { ::close(folder); }
    if (made) { (void)::unlinkat(base, name.constData(), AT_REMOVEDIR); }
    made = false;
    return -1;
}

// Whether a folder of the user's made in `base` would stay where it was put: no one else may
// rename what is in `base` (or it is a sticky folder of the user's or root's, which keeps the
// user's entries). Elsewhere nothing is made.
bool keepsUsersFolders(int base)
{
    struct stat baseStat, users {};
    users.st_uid = ::geteuid();
    return ::fstat(base, &baseStat) == 0 && QeSafeWay::KeepsEntry(base, baseStat, users);
}

// Makes a new text file for another program in a folder only the user may enter, so that no one
// else can put a text or a link at the name that program is given: "Ornivex-texts-<uid>" in the
// temporary folder as the environment names it (or, where others could move things about on the way there or in it, in the
// user's runtime folder, or /tmp), made 0700 and checked each time; where something else is at
// that name, a folder of a fresh name beside it. The file is made by the folder's handle, new, not
// following a link, 0600. Gives the open file and its path, or -1 with no path. A folder it made
// and put no file in is removed again.
int makeTextFile(QString &path)
{
    const QStringList bases{QeSafeWay::TempFolderPath(), qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral("/tmp")};
    for (const QString &basePath : bases) {
        const QeSafeWay::Landing base = openSafeBase(basePath);
        if (!base.folder.valid() || !keepsUsersFolders(base.folder.get())) { continue; }
        // The way walked, free of links; the root's names follow its "/" at once.
        const QString real = base.folderPath == "/" ? QString() : QFile::decodeName(base.folderPath);
        const QByteArray fixed = "Ornivex-texts-" + QByteArray::number(::geteuid());
        QByteArray folderName = fixed;
        bool made = false;
        int folder = openOwnFolder(base.folder.get(), fixed, made);
        for (int attempt = 0; folder < 0 && attempt < 20; ++attempt) {
            folderName = fixed + '-' + QByteArray::number(QRandomGenerator::system()->generate(), 36);
            folder = openOwnFolder(base.folder.get(), folderName, made);
        }
        if (folder < 0) { continue; }
        const Fd inside(folder);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = "qe_" + QByteArray::number(QRandomGenerator::system()->generate(), 36) + ".tmp";
            const int file = ::openat(inside.fd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (file < 0) {
                if (errno == EEXIST) { continue; }
                break;
            }
            path = real + QLatin1Char('/') + QFile::decodeName(folderName)
                 + QLatin1Char('/') + QFile::decodeName(name);
            return file;
        }
        if (made) { (void)::unlinkat(base.folder.get(), folderName.constData(), AT_REMOVEDIR); }
    }
    path.clear();
    return -1;
}

} // namespace

QString ShowTextInNotepad(const QString &text, bool &show)
{
    QString path;
    const Fd file(makeTextFile(path));
    if (file.fd < 0) {
        vb::MsgBox(QStringLiteral("No folder only you may enter could be found for the text to be shown in; it is not "
                                  "shown."));
        return QString();
    }
    if (g_madeHook) { g_madeHook(path); }
    // Written through the handle that made the file; the editor is handed its name in a folder
    // only the user may enter, on a way no one else may change.
    const QByteArray bytes = text.toUtf8();
    for (qsizetype at = 0; at < bytes.size();) {
        const ssize_t n = ::write(file.fd, bytes.constData() + at, size_t(bytes.size() - at));
        if (n < 0 && errno == EINTR) { continue; }
        if (n <= 0) {
            // A file that takes no more says nothing of why: the disk is full.
            const int error = n < 0 ? errno : ENOSPC;
            vb::MsgBox(path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error))
                       + QStringLiteral("; the text is not shown."));
            return QString();
        }
        at += n;
    }
    if (show) { openTarget(path); }
    return path;
}

void ShellOpen(const QString &pathOrAddress)
{
    if (pathOrAddress.isEmpty()) { return; }
    openTarget(pathOrAddress);
}

} // namespace basQeFSO
