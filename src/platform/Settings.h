#pragma once
// The per-user settings store, addressed as the program always has: application, section,
// key; values are texts.
//
// The store is the INI file QSettings names for the application (in the folder QSettings keeps a
// user's INI settings in: "Ornivex/<application>.ini"), judged afresh at every call before
// anything opens it: the way from "/" to its folder must be one no one else may change, no one
// else may write in the folder (QeSafeWay), and the file, opened by that folder's handle without
// following a link or waiting on a pipe, must be a plain file of the user's that no one else may
// write (its mode and its access list) and no larger than SettingsFileLimit. It is read through
// that handle, and written whole through the safe write into that folder, for the user alone
// (0600); a folder made on the way is the user's alone (0700). Anywhere else a read gives the
// default, a save or delete writes nothing, nothing waits, and the program says why, once for
// each cause. A folder or file the system lets the user not reach holds nothing the user can
// have stored there: a read gives the default without a word, a save says it is not kept.

#include <QString>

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

} // namespace vb
