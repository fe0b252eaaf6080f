#include "platform/Settings.h"

#include "platform/MsgBox.h"
#include "platform/QeSafeWay.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSettings>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace vb {

namespace {
// Keys and sections may hold characters QSettings treats as separators.
QString safePart(const QString &s)
{
    QString out = s;
    out.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return out;
}

QSettings store(const QString &appName)
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Ornivex"),
                     safePart(appName.isEmpty() ? AppName() : appName));
}

// Says, once for each folder, that others may write in the folder on the way to the settings
// and that settings are neither read from nor kept there. In a program with windows it is said
// once the event that asked has been handled (a window closing saves its settings), elsewhere at
// once.
void tellOpenFolder(const QString &folder)
{
    static QMutex mutex;
    static QSet<QString> told;
    {
        const QMutexLocker lock(&mutex);
        if (told.contains(folder)) { return; }
        told.insert(folder);
    }
    const QString text = QStringLiteral("Others may write in the folder %1, on the way to this program's settings; "
                                        "settings are not read from there, and changes to them are not kept.")
                             .arg(folder);
    QCoreApplication *app = QCoreApplication::instance();
    if (qobject_cast<QApplication *>(app)) {
        QMetaObject::invokeMethod(app, [text] { MsgBox(text, vbExclamation); }, Qt::QueuedConnection);
    } else {
        MsgBox(text, vbExclamation);
    }
}

// Whether the settings file `s` names, with its lock and temporary file beside it, lies on a way
// no one else may change, in a folder no one else may write in; where it does not, that is said
// and nothing is to be read or written. `writing`: missing folders on the way are made, for the
// user alone, and a file not there yet is made empty and for the user alone, so that the settings
// written into it are the user's alone to read.
bool usable(const QSettings &s, bool writing)
{
    QeSafeWay::WalkOptions options;
    options.makeFolders = writing;
    const QeSafeWay::Landing way = QeSafeWay::Walk(s.fileName(), options);
    if (!way.openTo().isEmpty()) {
        tellOpenFolder(QFile::decodeName(way.openTo()));
        return false;
    }
    // No folder there: nothing stored to read, and nowhere to write.
    if (!way.error.isEmpty()) { return false; }
    if (writing) {
        const int made = ::openat(way.folder.get(), way.name.constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (made >= 0) {
            ::close(made);
        } else if (errno != EEXIST) {
            return false;
        }
    }
    return true;
}
} // namespace

QString AppName()
{
    const QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    const QString name = QFileInfo(path).completeBaseName();
    return name.isEmpty() ? QStringLiteral("ornivex") : name;
}

QString GetSetting(const QString &appName, const QString &section, const QString &key,
                   const QString &defaultValue)
{
    QSettings s = store(appName);
    s.setFallbacksEnabled(false);
    if (!usable(s, false)) { return defaultValue; }
    const QString path = safePart(section) + QLatin1Char('/') + safePart(key);
    if (!s.contains(path)) { return defaultValue; }
    return s.value(path).toString();
}

void SaveSetting(const QString &appName, const QString &section, const QString &key,
                 const QString &value)
{
    QSettings s = store(appName);
    s.setFallbacksEnabled(false);
    if (!usable(s, true)) { return; }
    s.setValue(safePart(section) + QLatin1Char('/') + safePart(key), value);
    s.sync();
}

void DeleteSetting(const QString &appName, const QString &section, const QString &key)
{
    QSettings s = store(appName);
    s.setFallbacksEnabled(false);
    if (!usable(s, false)) { return; }
    const QString path = key.isEmpty() ? safePart(section) : safePart(section) + QLatin1Char('/') + safePart(key);
    // Nothing stored there: nothing to write (and no file to make).
    if (key.isEmpty()) {
        s.beginGroup(path);
        const bool stored = !s.allKeys().isEmpty();
        s.endGroup();
        if (!stored && !s.contains(path)) { return; }
    } else if (!s.contains(path)) {
        return;
    }
    s.remove(path);
    s.sync();
}

} // namespace vb
