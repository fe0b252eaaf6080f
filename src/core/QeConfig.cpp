/*
 * Each value is read from the settings store under application SettingsApp, one section and key
 * apiece, with its built-in text passed along as the default.
 */
#include "core/QeConfig.h"

#include "platform/Settings.h"

namespace QeConfig {

namespace {
// Widens the Latin-1 literals of this file to QString for vb::GetSetting.
QString setting(const char *section, const char *key, const char *defaultValue)
{
    return vb::GetSetting(QString::fromLatin1(SettingsApp), QString::fromLatin1(section),
                          QString::fromLatin1(key), QString::fromLatin1(defaultValue));
}
} // namespace

QString DatabaseKey() { return setting("Database", "Key", "Brimlo_Vextarq"); }
QString DefaultAdminPassword() { return setting("Security", "DefaultAdminPassword", "80716"); }
QString WebApiBase() { return setting("WebService", "BaseAddress", "http://www.ornivex.in/api/"); }

} // namespace QeConfig
