#pragma once
// The program's version information.

namespace QeVersion {
inline constexpr int Major = 1;
inline constexpr int Minor = 0;
inline constexpr int Revision = 0;
inline constexpr const char *Title = "Ornivex";
inline constexpr const char *Comments = "GST Accounting and Invoicing";
} // namespace QeVersion
