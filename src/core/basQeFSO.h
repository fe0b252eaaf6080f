#pragma once
// File-system and shell helpers.

#include <QString>
#include <QVariant>

namespace basQeFSO {

bool FileExists(const QString &path);
bool EnsureFolder(const QVariant &folder);
bool DeleteFileIfExists(const QString &path);
QString GetTempFileNameWithPrefix(const QString &prefix);
// Writes `text` (UTF-8) to a new file and, when `show`, hands its path to the user's editor; gives
// the path (the file is kept). The file lies in "Ornivex-texts-<uid>", a folder only the user may
// enter, in the temporary folder where no one else can move or replace things on the way there
// (else in the user's runtime folder, or /tmp); where something other than such a folder of the
// user's is at that name, in a folder of a fresh name beside it. The empty text, with a message,
// where no such folder could be had.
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
