#include "platform/Settings.h"

#include "platform/MsgBox.h"
#include "platform/QeSafeWay.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vb {

namespace {
using QeSafeWay::Handle;
using QeSafeWay::Landing;

// Keys and sections may hold characters QSettings treats as separators.
QString safePart(const QString &s)
{
    QString out = s;
    out.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return out;
}

// A name longer than any path the system takes: every call made with it is refused before any
// folder is looked at.
const QString &unreachableName()
{
    static const QString name(PATH_MAX + 1, QLatin1Char('x'));
    return name;
}

// The folder QSettings keeps a user's INI settings in (where QSettings::setPath put it, else the
// user's XDG config folder), ending in "/". QSettings reads a file as it is made, so it is made
// for an organisation whose name makes every path it would open too long: it names its file, and
// nothing is looked up.
QString userIniFolder()
{
    const QString &name = unreachableName();
    const QSettings probe(QSettings::IniFormat, QSettings::UserScope, name, QStringLiteral("x"));
    const QString file = probe.fileName();
    const qsizetype at = file.lastIndexOf(name + QLatin1Char('/'));
    return at <= 0 ? QString() : file.left(at);
}

QString settingsFile(const QString &appName)
{
    const QString folder = userIniFolder();
    if (folder.isEmpty()) { return QString(); }
    return folder + QStringLiteral("Ornivex/") + safePart(appName.isEmpty() ? AppName() : appName)
         + QStringLiteral(".ini");
}

// Says a text once for the whole run: one message for each cause. In a program with windows it
// is said once the event that asked has been handled (a window closing saves its settings, and
// a file dialog is about to open), elsewhere at once.
void tellOnce(const QString &text)
{
    static QMutex mutex;
    static QSet<QString> told;
    {
        const QMutexLocker lock(&mutex);
        if (told.contains(text)) { return; }
        told.insert(text);
    }
    QCoreApplication *app = QCoreApplication::instance();
    if (qobject_cast<QApplication *>(app)) {
        QMetaObject::invokeMethod(app, [text] { MsgBox(text, vbExclamation); }, Qt::QueuedConnection);
    } else {
        MsgBox(text, vbExclamation);
    }
}

// Says that a folder on the way to the settings counts as one others may change: they may write
// in it, or who may is not known (`by` says which).
void tellOpenFolder(const QString &folder, QeSafeWay::Writers by)
{
    const QString notKnown = QeSafeWay::WhyNotKnown(by);
    tellOnce(notKnown.isEmpty()
                 ? QStringLiteral("Others may write in the folder %1, on the way to this program's settings; settings "
                                  "are not read from there, and changes to them are not kept.")
                       .arg(folder)
                 : QStringLiteral("Who may write in the folder %1, on the way to this program's settings, is not "
                                  "known (%2); settings are not read from there, and changes to them are not kept.")
                       .arg(folder, notKnown));
}

// Whose settings a file holds, for what is said of it.
enum class Holder { Program, Dialogs };

void tellRefused(Holder holder, const QString &path, const QString &why)
{
    tellOnce(QStringLiteral("The settings file %1 %2; %3.")
                 .arg(path, why,
                      holder == Holder::Program
                          ? QStringLiteral("settings are not read from it, and changes to them are not kept")
                          : QStringLiteral("the file and colour dialogs neither read it nor keep their state in it")));
}

// Whether the walk to the file `path` ended in a folder whose way no one else may change and in
// which no one else may write; where it did not, that is said. A folder not there yet is no
// fault (nothing is stored there), nor, where `quietWhereDenied`, one the user may not enter:
// nothing there is the user's to read.
bool wayIsUsersAlone(const Landing &way, Holder holder, const QString &path, bool quietWhereDenied)
{
    if (!way.openTo().isEmpty()) {
        tellOpenFolder(QFile::decodeName(way.openTo()), way.openBy);
        return false;
    }
    if (way.errorNumber == ENOENT || (quietWhereDenied && way.errorNumber == EACCES)) { return false; }
    if (!way.error.isEmpty()) {
        tellRefused(holder, path, QStringLiteral("cannot be reached (%1)").arg(way.error));
        return false;
    }
    return true;
}

enum class FileIs { Absent, Usable, Refused, Denied };

// Opens the file the walk landed on, by its folder's handle, without following a link, without
// waiting on a pipe and without becoming the program's terminal, and judges it through the
// handle: a plain file of the user's, that no one else may write (QeSafeWay::WritersOf: its mode,
// its group, its access list), no larger than the limit. `why` says what it is otherwise (Denied:
// the system lets the user not open it); `st` is what the handle says of it.
FileIs openJudged(const Landing &way, Handle &file, struct stat &st, QString &why)
{
    file.reset(::openat(way.folder.get(), way.name.constData(),
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.valid()) {
        if (errno == ENOENT) { return FileIs::Absent; }
        why = errno == ELOOP ? QStringLiteral("is a link")
                             : QStringLiteral("cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return errno == EACCES ? FileIs::Denied : FileIs::Refused;
    }
    QeSafeWay::Writers writers = QeSafeWay::Writers::Others;
    if (::fstat(file.get(), &st) != 0) {
        why = QStringLiteral("cannot be read (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    } else if (!S_ISREG(st.st_mode)) {
        why = QStringLiteral("is not a plain file");
    } else if (st.st_uid != ::geteuid()) {
        why = QStringLiteral("is another user's");
    } else if (writers = QeSafeWay::WritersOf(file.get(), st); writers != QeSafeWay::Writers::OwnerAlone) {
        why = writers == QeSafeWay::Writers::Others  ? QStringLiteral("may be written by others")
            : writers == QeSafeWay::Writers::Unread ? QStringLiteral("may be written by its group, whose members are "
                                                                      "not known (the system's accounts could not be "
                                                                      "read whole)")
                                                     : QStringLiteral("has an access list that cannot be read");
    } else if (st.st_size > SettingsFileLimit) {
        why = QStringLiteral("is larger than a settings file can be (%1 bytes)").arg(st.st_size);
    } else {
        return FileIs::Usable;
    }
    file.reset();
    return FileIs::Refused;
}

// Judges the file as openJudged does; where there is none, makes it, empty, for the user alone
// (0600, whatever the umask or the folder's default access list would give: its mask then lets
// no entry through), by the folder's handle and never over anything at its name, and judges
// what was made. A file another run made in between is judged as it is found.
FileIs openOrMake(const Landing &way, Handle &file, struct stat &st, QString &why)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        const FileIs found = openJudged(way, file, st, why);
        if (found != FileIs::Absent) { return found; }
        const Handle made(::openat(way.folder.get(), way.name.constData(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!made.valid() ? errno != EEXIST : ::fchmod(made.get(), 0600) != 0) {
            why = QStringLiteral("cannot be made (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return FileIs::Refused;
        }
    }
    return openJudged(way, file, st, why);
}

// The store's file, judged: whether it may be used, where it is, and the file itself where there
// is one, open.
struct Store {
    bool usable = false;
    QString path; // as QSettings names it, for what is said
    Landing way;
    Handle file;
    struct stat st {};
    // The file's path as the walk found it, with no link in it: once the way and the file are
    // judged, no one else can change what it names, and Qt's own settings read and write it.
    QString judgedPath() const { return way.pathOf(way.name); }
};

// Walks to the store's file and judges the way, the folder and the file, saying why where they
// may not be used. `writing`: missing folders on the way are made, for the user alone, and so
// is a missing file; a file or folder the system lets the user not reach is said too. A read
// finds nothing there.
Store openStore(const QString &appName, bool writing)
{
    Store store;
    store.path = settingsFile(appName);
    if (store.path.isEmpty()) { return store; }
    QeSafeWay::WalkOptions options;
    options.makeFolders = writing;
    store.way = QeSafeWay::Walk(store.path, options);
    if (!wayIsUsersAlone(store.way, Holder::Program, store.path, !writing)) { return store; }
    QString why;
    switch (writing ? openOrMake(store.way, store.file, store.st, why) : openJudged(store.way, store.file, store.st, why)) {
    case FileIs::Absent:
        return store;
    case FileIs::Denied:
        if (writing) { tellRefused(Holder::Program, store.path, why); }
        return store;
    case FileIs::Refused:
        tellRefused(Holder::Program, store.path, why);
        return store;
    case FileIs::Usable:
        store.usable = true;
        return store;
    }
    return store;
}

// QSettings bounds nothing it reads or writes: the file read is judged by its size through the
// handle first, and a change is refused where the file it would write could pass the bound.
// That file is bounded by the file now, less what the key's entry surely takes of it, plus the
// most the new entry may take. The most a key and its text take as QSettings writes them: no
// character of the section, the key or the text takes more than six bytes there (an escape such
// as "%U20AC" or "\x1f", a hex digit after an escape escaped too), and the line and its
// section's heading a few more. What an entry surely takes: a byte for each character of its key
// and of its text (no character is written in less), and the "=". The rest of a file Qt wrote
// takes no more written again.
qint64 mostAdded(const QString &section, const QString &key, const QString &value)
{
    return 6 * (qint64(section.size()) + key.size() + value.size()) + 16;
}

qint64 surelyTaken(const QString &key, const QVariant &stored)
{
    return qint64(key.size()) + 1 + (stored.metaType().id() == QMetaType::QString ? stored.toString().size() : 0);
}

// Hands the judged file to Qt's own settings for a change (`change`) and has them write it, the
// file for the user alone first; says why where it cannot be kept.
void changeStore(Store &store, const std::function<void(QSettings &)> &change)
{
    if ((store.st.st_mode & 07777) != 0600 && ::fchmod(store.file.get(), 0600) != 0) {
        tellOnce(QStringLiteral("Changes to this program's settings are not kept: %1 cannot be kept for you alone (%2).")
                     .arg(store.path, QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
    QSettings settings(store.judgedPath(), QSettings::IniFormat);
    change(settings);
    settings.sync();
    // Qt's writer puts a whole new file in place of the one judged, still open here. Its status
    // tells no failed write where reading the file met a line it does not take (a "#" comment):
    // the first fault it met stays, whatever comes after.
    struct stat now;
    const bool replaced = ::fstatat(store.way.folder.get(), store.way.name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0
                       && (now.st_dev != store.st.st_dev || now.st_ino != store.st.st_ino);
    if (settings.status() == QSettings::AccessError || !replaced) {
        tellOnce(QStringLiteral("Changes to this program's settings are not kept: the settings file %1 could not be "
                                "written.")
                     .arg(store.path));
    }
}

QString keyOf(const QString &section, const QString &key)
{
    return safePart(section) + QLatin1Char('/') + safePart(key);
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
    const Store store = openStore(appName, false);
    if (!store.usable) { return defaultValue; }
    return QSettings(store.judgedPath(), QSettings::IniFormat).value(keyOf(section, key), defaultValue).toString();
}

void SaveSetting(const QString &appName, const QString &section, const QString &key,
                 const QString &value)
{
    Store store = openStore(appName, true);
    if (!store.usable) { return; }
    const QString at = keyOf(section, key);
    qint64 replaced = 0;
    {
        const QSettings stored(store.judgedPath(), QSettings::IniFormat);
        if (stored.contains(at)) {
            const QVariant old = stored.value(at);
            // Stored already: nothing to write.
            if (old.toString() == value) { return; }
            replaced = surelyTaken(safePart(key), old);
        }
    }
    // Refused where the file could pass the bound, and said as far as it is known: the bound
    // counts the most the change may take, and Qt writes the rest of the file again as it reads
    // it (without its comments, say), so the file written could well be smaller. Said once for
    // the file at its size, however many changes it refuses.
    if (store.st.st_size - replaced + mostAdded(section, key, value) > SettingsFileLimit) {
        tellOnce(QStringLiteral("The settings file %1 is %2 bytes, and this change could take it past the most a settings "
                                "file can be (%3 bytes); the change is not saved, and the file is kept as it was.")
                     .arg(store.path, QString::number(store.st.st_size), QString::number(SettingsFileLimit)));
        return;
    }
    changeStore(store, [&](QSettings &settings) { settings.setValue(at, value); });
}

void DeleteSetting(const QString &appName, const QString &section, const QString &key)
{
    Store store = openStore(appName, false);
    if (!store.usable) { return; }
    const QString at = key.isEmpty() ? safePart(section) : keyOf(section, key);
    {
        QSettings stored(store.judgedPath(), QSettings::IniFormat);
        stored.beginGroup(at);
        const bool below = !stored.allKeys().isEmpty();
        stored.endGroup();
        // Nothing stored there: nothing to write.
        if (!below && !stored.contains(at)) { return; }
    }
    changeStore(store, [&](QSettings &settings) { settings.remove(at); });
}

void GuardDialogSettings()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    bool usersAlone = false;
    if (!folder.isEmpty()) {
        const QString path = folder + QStringLiteral("/QtProject.conf");
        QeSafeWay::WalkOptions options;
        options.makeFolders = true;
        const Landing way = QeSafeWay::Walk(path, options);
        // The dialogs' state where the user may not reach it is kept nowhere, without a word.
        if (wayIsUsersAlone(way, Holder::Dialogs, path, true)) {
            Handle file;
            struct stat st;
            QString why;
            // Made now, for the user alone, where it is missing: the toolkit keeps the
            // permissions of the file it replaces, and would make a new one as the umask says.
            switch (openOrMake(way, file, st, why)) {
            case FileIs::Usable:
                usersAlone = true;
                break;
            case FileIs::Refused:
                tellRefused(Holder::Dialogs, path, why);
                break;
            case FileIs::Absent:
            case FileIs::Denied:
                break;
            }
        }
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       usersAlone ? folder : QLatin1Char('/') + unreachableName());
}

namespace {

// Where the walk to a temporary folder landed, link-free, where its way is the user's and root's
// alone; else empty, and `why` says what is wrong with it. A runtime folder (`runtime`) must
// moreover be as the toolkit keeps one: the user's own, mode 0700.
QByteArray keptTempFolder(const QString &path, QString &why, bool runtime = false)
{
    QeSafeWay::WalkOptions options;
    options.ends = QeSafeWay::Ends::InFolder;
    const Landing way = QeSafeWay::Walk(path, options);
    if (!way.error.isEmpty()) {
        why = QStringLiteral("cannot be reached (%1)").arg(way.error);
        return QByteArray();
    }
    if (!way.openWay.isEmpty()) {
        const QString notKnown = QeSafeWay::WhyNotKnown(way.openBy);
        why = notKnown.isEmpty()
                ? QStringLiteral("is on a way others may change (at %1)").arg(QFile::decodeName(way.openWay))
                : QStringLiteral("is on a way others may change for all that is known (at %1: %2)")
                      .arg(QFile::decodeName(way.openWay), notKnown);
        return QByteArray();
    }
    // A library makes its files there and opens them again by name: no one else may rename or
    // remove what the user makes in it (a folder only the user and root write in, or a sticky
    // one of theirs, as /tmp is).
    struct stat folder;
    struct stat own = {};
    own.st_uid = ::geteuid();
    if (::fstat(way.folder.get(), &folder) != 0) {
        why = QStringLiteral("cannot be reached (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return QByteArray();
    }
    // The toolkit refuses any other (and then makes "runtime-" and the user's name in the
    // temporary folder, where another user may have made it first): it is named no more.
    if (runtime && (folder.st_uid != own.st_uid || (folder.st_mode & 0777) != 0700)) {
        why = QStringLiteral("is not a folder of the user's own with mode 0700 (its owner's id is %1, its mode %2)")
                  .arg(folder.st_uid)
                  .arg(uint(folder.st_mode & 07777), 4, 8, QLatin1Char('0'));
        return QByteArray();
    }
    if (const QeSafeWay::Writers by = QeSafeWay::EntryWriters(way.folder.get(), folder, own);
        by != QeSafeWay::Writers::OwnerAlone) {
        const QString notKnown = QeSafeWay::WhyNotKnown(by);
        why = notKnown.isEmpty()
                ? QStringLiteral("is a folder where others may remove or replace the files made in it")
                : QStringLiteral("is a folder where others may remove or replace the files made in it for all that "
                                 "is known (%1)")
                      .arg(notKnown);
        return QByteArray();
    }
    return way.folderPath;
}

// The folders tried after TMPDIR and the runtime folder.
QStringList &lastTempFolders()
{
    static QStringList folders{QStringLiteral("/tmp")};
    return folders;
}

// The environment's temporary and runtime folders as the program led them, once judged, and
// what could not be said yet.
struct Led {
    bool judged = false;
    QByteArray temp;
    bool hasRuntime = false;
    QByteArray runtime;
    QStringList untold;
};

Led &led()
{
    static Led l;
    return l;
}

// Whether TMPDIR and XDG_RUNTIME_DIR are still where the program led them.
bool stillLed()
{
    const Led &l = led();
    return l.judged && qEnvironmentVariableIsSet("TMPDIR") && qgetenv("TMPDIR") == l.temp
        && qEnvironmentVariableIsSet("XDG_RUNTIME_DIR") == l.hasRuntime
        && (!l.hasRuntime || qgetenv("XDG_RUNTIME_DIR") == l.runtime);
}

// Says the texts, once the application is there to say them; until then they wait.
void say(const QStringList &texts)
{
    Led &l = led();
    l.untold << texts;
    if (!QCoreApplication::instance()) { return; }
    for (const QString &text : std::exchange(l.untold, QStringList())) { tellOnce(text); }
}

} // namespace

void SetLastTempFoldersForTest(const QStringList &folders)
{
    lastTempFolders() = folders.isEmpty() ? QStringList{QStringLiteral("/tmp")} : folders;
}

void StartingAnotherProgram(const std::function<void()> &start)
{
    GuardTempFolder();
    start();
}

void GuardTempFolder()
{
    // Judged once: where the variables still lead where the program led them, only what could
    // not be said yet is said. A folder of the program's own choosing is never judged again as
    // if the environment had given it, least of all the name that leads nowhere.
    if (stillLed()) {
        say({});
        return;
    }
    QStringList texts;
    // The runtime folder the toolkit keeps its own files in (and makes in the temporary folder
    // where none is named): judged as the temporary folder is, and named to it only where kept.
    QByteArray runtime;
    if (const QString given = qEnvironmentVariable("XDG_RUNTIME_DIR"); !given.isEmpty()) {
        QString why;
        runtime = keptTempFolder(given, why, true);
        if (runtime.isEmpty()) {
            texts << QStringLiteral("The runtime folder %1 %2; it is not used.").arg(given, why);
            qunsetenv("XDG_RUNTIME_DIR");
        } else if (qgetenv("XDG_RUNTIME_DIR") != runtime) {
            qputenv("XDG_RUNTIME_DIR", runtime);
        }
    } else {
        qunsetenv("XDG_RUNTIME_DIR");
    }
    const QString given = QeSafeWay::TempFolderPath();
    QString why;
    QByteArray folder = keptTempFolder(given, why);
    if (folder.isEmpty()) {
        QStringList others = lastTempFolders();
        if (!runtime.isEmpty()) { others.prepend(QFile::decodeName(runtime)); }
        for (const QString &other : std::as_const(others)) {
            QString otherWhy;
            if (other == given) { continue; }
            folder = keptTempFolder(other, otherWhy);
            if (!folder.isEmpty()) { break; }
        }
        texts.prepend(QStringLiteral("The temporary folder %1 %2; %3.")
                          .arg(given, why,
                               folder.isEmpty() ? QStringLiteral("no temporary files are made")
                                                : QStringLiteral("temporary files go to %1 instead").arg(QFile::decodeName(folder))));
    }
    // Where none is usable, a name no folder can have: nothing is made in a temporary folder,
    // and what cannot be made says why with the folder the environment gave.
    const QByteArray nowhere = QFile::encodeName(QLatin1Char('/') + unreachableName());
    QeSafeWay::SetNoTempFolder(folder.isEmpty() ? QeSafeWay::NoTempFolder{nowhere, given, why} : QeSafeWay::NoTempFolder());
    if (folder.isEmpty()) { folder = nowhere; }
    if (qgetenv("TMPDIR") != folder) { qputenv("TMPDIR", folder); }
    Led &l = led();
    l.judged = true;
    l.temp = folder;
    l.hasRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    l.runtime = qgetenv("XDG_RUNTIME_DIR");
    say(texts);
}

} // namespace vb
