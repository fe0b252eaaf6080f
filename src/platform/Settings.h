#pragma once
// The per-user settings store, addressed as the program always has: application, section,
// key; values are texts.
//
// The store is QSettings' file for the application (fileName(), with its lock and temporary file
// beside it), judged afresh at every call: it is read and written only where the way from "/" to
// its folder is one no one else may change and no one else may write in the folder (QeSafeWay),
// a link on the way followed only where that rule allows. Anywhere else a read gives the default,
// a save or delete writes nothing, and the program says once which folder others may write in.
// A settings file the program makes, and a folder it makes on the way, are the user's alone.

#include <QString>

namespace vb {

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
