// The message a refused save shows: the database file's fault when the file could not be
// written, the window's own text for everything else. The file is judged by QeDbFile.
#include "core/basQeGlobal.h"

#include "core/QeGlobals.h"
#include "core/clsQeSQLServer.h"

namespace basQeGlobal {

namespace {
QString judged(const QString &ownText, int code, const QString &detail)
{
    if (!cSQL) { return ownText; }
    const QeDbFile::Fault fault = cSQL->WriteFault(code);
    if (fault == QeDbFile::Fault::None) { return ownText; }
    return QeDbFile::SaveMessage(fault, cSQL->DatabaseFile(), detail);
}
} // namespace

QString SaveFailureText(const QString &ownText)
{
    if (!cSQL) { return ownText; }
    return judged(ownText, cSQL->LastWriteCode(), cSQL->LastError());
}

QString SaveFailureText(const QString &ownText, const std::exception &error)
{
    const auto *database = dynamic_cast<const QeSqlError *>(&error);
    return database ? judged(ownText, database->number(), database->description()) : ownText;
}

} // namespace basQeGlobal
