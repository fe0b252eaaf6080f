#pragma once
// Values the program used to carry built in. They live in the settings store now, with the
// same defaults, so that an installation can change them.

#include <QString>

namespace QeConfig {

// The key the database file is encrypted with.
QString DatabaseKey();
// The password the shipped administrator account starts with.
QString DefaultAdminPassword();
// Base address of the vendor's web service (ends in "/api/").
QString WebApiBase();

// Where these values are stored: application "Ornivex", in the sections below.
inline constexpr const char *SettingsApp = "Ornivex";

} // namespace QeConfig
