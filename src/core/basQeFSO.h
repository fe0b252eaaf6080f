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
// Tests act on a new temporary file once it is made, before anything is written into it, as
// another user who may rename things in the temporary folder could.
using MadeHook = void (*)(const QString &path);
void SetMadeHook(MadeHook hook);

} // namespace basQeFSO
