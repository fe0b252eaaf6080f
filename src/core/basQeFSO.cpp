#include "core/basQeFSO.h"

#include "platform/MsgBox.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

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
    QDesktopServices::openUrl(url);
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
    QFile f(path);
    // A read-only file is deleted all the same.
    f.setPermissions(f.permissions() | QFileDevice::WriteOwner);
    return f.remove();
}

namespace {
MadeHook g_madeHook = nullptr;

// Makes a new, empty, uniquely named file in the temporary folder, exclusively (nothing at its
// name is taken over, a link included), readable by its owner only and kept after `file` goes;
// gives its full path, or the empty text where none was made. The caller writes through `file`,
// the handle that made it, never through the name again.
QString makeTempFile(const QString &prefix, QTemporaryFile &file)
{
    const QString tempDir = QDir::tempPath();
    if (tempDir.isEmpty() || !QFileInfo(tempDir).isDir()) { return QString(); }
    file.setFileTemplate(tempDir + QLatin1Char('/') + prefix.left(3) + QStringLiteral("XXXXXX.tmp"));
    file.setAutoRemove(false);
    if (!file.open()) { return QString(); }
    const QString name = QFileInfo(file.fileName()).absoluteFilePath();
    if (g_madeHook) { g_madeHook(name); }
    return name;
}
} // namespace

void SetMadeHook(MadeHook hook) { g_madeHook = hook; }

QString GetTempFileNameWithPrefix(const QString &prefix)
{
    if (prefix.isEmpty()) {
        vb::MsgBox(QStringLiteral("Define File Prefix"));
        return QString();
    }
    QTemporaryFile f;
    return makeTempFile(prefix, f);
}

QString ShowTextInNotepad(const QString &text, bool &show)
{
    QTemporaryFile f;
    const QString path = makeTempFile(QStringLiteral("qe_"), f);
    if (path.isEmpty()) { return QString(); }
    // Written through the handle that made the file: whoever may rename things in the
    // temporary folder cannot lead the text into another file by putting a link at its name.
    const QByteArray bytes = text.toUtf8();
    if (f.write(bytes) != bytes.size() || !f.flush()) { return QString(); }
    f.close();
    if (show) { openTarget(path); }
    return path;
}

void ShellOpen(const QString &pathOrAddress)
{
    if (pathOrAddress.isEmpty()) { return; }
    openTarget(pathOrAddress);
}

} // namespace basQeFSO
