#pragma once
// The per-user settings store, addressed as the program always has: application, section,
// key; values are texts.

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
