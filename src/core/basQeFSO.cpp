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

QString GetTempFileNameWithPrefix(const QString &prefix)
{
    if (prefix.isEmpty()) {
        vb::MsgBox(QStringLiteral("Define File Prefix"));
        return QString();
    }
    const QString tempDir = QDir::tempPath();
    if (tempDir.isEmpty() || !QFileInfo(tempDir).isDir()) { return QString(); }
    // Made exclusively, readable by its owner only, and kept after this call.
    QTemporaryFile f(tempDir + QLatin1Char('/') + prefix.left(3) + QStringLiteral("XXXXXX.tmp"));
    f.setAutoRemove(false);
    if (!f.open()) { return QString(); }
    const QString name = QFileInfo(f.fileName()).absoluteFilePath();
    f.close();
    return name;
}

QString ShowTextInNotepad(const QString &text, bool &show)
{
    const QString path = GetTempFileNameWithPrefix(QStringLiteral("qe_"));
    if (path.isEmpty()) { return QString(); }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) { return path; }
    f.write(text.toUtf8());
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
