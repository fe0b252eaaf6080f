#pragma once
// File-system and shell helpers.

#include <QString>
#include <QVariant>

namespace basQeFSO {

bool FileExists(const QString &path);
bool EnsureFolder(const QVariant &folder);
bool DeleteFileIfExists(const QString &path);
QString GetTempFileNameWithPrefix(const QString &prefix);
QString ShowTextInNotepad(const QString &text, bool &show);
void ShellOpen(const QString &pathOrAddress);

// Tests watch what would be opened instead of starting a viewer.
using OpenHook = void (*)(const QString &target);
void SetOpenHook(OpenHook hook);

} // namespace basQeFSO
