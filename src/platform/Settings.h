#pragma once
// The per-user settings store, addressed as the program always has: application, section,
// key; values are texts. And the file the toolkit's own file and colour dialogs keep their state
// in for the user, which goes the same way.
//
// The store is the INI file QSettings names for the application (in the folder QSettings keeps a
// user's INI settings in: "Ornivex/<application>.ini"), judged afresh at every call before
// anything opens it: the way from "/" to its folder must be one no one else may change, no one
// else may write in the folder (QeSafeWay: by its mode, a group that is not the user's alone, or
// an access list's entry its mask lets through), and the file, opened by that folder's handle
// without following a link or waiting on a pipe, must be a plain file of the user's that no one
// else may write (the same rule) and no larger than SettingsFileLimit. Once the way and the file
// are judged no one else can change them, and Qt's own settings read and write the file by its
// path as the walk found it, free of links: a value reads as QSettings reads it, whatever kind
// QSettings wrote it as. A file the store makes is made empty first, for the user alone (0600,
// whatever the umask or a default access list of the folder), and a file it changes is the
// user's alone before Qt writes it (Qt's writer keeps the permissions of the file it replaces);
// a folder made on the way is the user's alone (0700). Anywhere else a read gives the default, a
// save or delete writes nothing, nothing waits, and the program says why, once for each cause.
// A folder or file the system lets the user not reach holds nothing the user can have stored
// there: a read gives the default without a word, a save says it is not kept.

#include <QString>
#include <QStringList>

#include <functional>

namespace vb {

// The largest settings file read or written: far more than the program's settings ever take.
inline constexpr qint64 SettingsFileLimit = 1024 * 1024;

// The application name the program's own settings live under: the executable's base name.
QString AppName();

// The stored text, or the default when nothing is stored.
QString GetSetting(const QString &appName, const QString &section, const QString &key,
                   const QString &defaultValue = QString());
void SaveSetting(const QString &appName, const QString &section, const QString &key,
                 const QString &value);
// Deletes one key, or the whole section when key is empty.
void DeleteSetting(const QString &appName, const QString &section, const QString &key = QString());

// Judges, as the store's file is judged, the file the toolkit's dialogs keep their state in for
// the user ("QtProject.conf" in the user's XDG config folder), making the folders on the way for
// the user alone and the file, where it is missing, for the user alone too; then points the
// toolkit's user settings at that folder where the file is the user's alone, and elsewhere at a
// name no file can have, so that nothing is read or kept. Called before any such dialog is made.
void GuardDialogSettings();

// Libraries make their temporary files where TMPDIR leads (the print system's spool file among
// them), following its links on their own, and the toolkit keeps its runtime files where
// XDG_RUNTIME_DIR leads (or, where it names none, in a folder it makes in the temporary folder).
// Both are walked as they are given (QeSafeWay), and the environment then names the link-free
// folder the walk landed in, where no one but the user and root could have changed the way there
// nor can remove or replace what the user makes in it (a folder of theirs alone, or a sticky one
// such as /tmp). A runtime folder that is not such a folder, or not the user's own with mode 0700
// (the only one the toolkit keeps), is named no more (the toolkit then makes its own in the
// temporary folder, and keeps it only where it is such a folder); a temporary folder that is not leads TMPDIR to the
// first such of the runtime folder and /tmp; where neither is, to a name no folder can have, so
// that nothing is made in a temporary folder at all. What was refused is said, once. The
// variables are judged once, as the environment gave them: a later call finds them where the
// program led them and judges nothing again (only what is changed after is judged afresh).
// Called before the application object is made (the toolkit looks up its runtime folder as it is
// made), where what is to be said waits for the next call, once the application is there; again
// at start-up, and before anything prints.
void GuardTempFolder();

// Runs `start`, which starts another program (through the toolkit, which looks up its own runtime
// folder as it does so), with TMPDIR and XDG_RUNTIME_DIR where GuardTempFolder led them: the
// program started inherits them so, and nothing of this program's or the toolkit's lands in a
// folder that was refused, whatever changed them since.
void StartingAnotherProgram(const std::function<void()> &start);

// For tests: the folders GuardTempFolder tries after TMPDIR and the runtime folder, in order (an
// empty list: the system's, "/tmp").
void SetLastTempFoldersForTest(const QStringList &folders);

} // namespace vb
