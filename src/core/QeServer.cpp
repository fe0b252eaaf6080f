/*
 * Points the shared data-access object cSQL at the program database and records what is wrong with
 * its file. ConnectServer uses the DBFilePath that SetServerCredentials sets. ReconnectServer
 * releases cSQL, makes a new one and connects again. DatabaseFileFault reports the fault the last
 * connect recorded.
 */
#include "core/QeServer.h"

#include "core/QeConfig.h"
#include "core/QeDbBuilder.h"
#include "core/QeDbFile.h"
#include "core/QeGlobals.h"
#include "core/clsQeSQLServer.h"
#include "platform/MsgBox.h"

#include <exception>

namespace QeServer {

bool SetServerCredentials()
{
    DBFilePath = AppFolder + QStringLiteral("qedb.db");
    WebAPIBase = QeConfig::WebApiBase();
    return true;
}

namespace {
// Set by ConnectServer. ReconnectServer clears it first, so a throw before judging leaves None
// rather than an old fault.
QeDbFile::Fault g_fileFault = QeDbFile::Fault::None;
}

QString ConnectServer()
{
    cSQL->BuildConnectString(DBFilePath, QeConfig::DatabaseKey());
    const QString result = cSQL->ConnectDatabase();
    QeDbFile::Facts facts = QeDbFile::Look(DBFilePath);
    // The connect's own result code is judged together with what was seen of the file.
    facts.openCode = cSQL->ConnectResultCode();
    g_fileFault = QeDbFile::Judge(facts);
    if (result != QLatin1String("success") && IsDevMode) { vb::MsgBox(result); }
    if (result == QLatin1String("success") && !QeDbFile::OpensReadOnly(g_fileFault)) {
        // A database made by an earlier version gains the indexes added since (once; the
        // first time takes a few seconds on books of many years).
        QString why;
        if (!QeDbBuilder::AddMissingIndexes(*cSQL, &why) && IsDevMode) { vb::MsgBox(why); }
    }
    return result;
}

bool ReconnectServer(const QString &)
{
    bool runtimeError = false;
    bool ok = false;
    g_fileFault = QeDbFile::Fault::None;
    try {
        DisconnectServer();
        cSQL = std::make_shared<clsQeSQLServer>();
        // An exception anywhere here shows one message. A connect that only fails returns false
        // without one.
        ok = ConnectServer() == QLatin1String("success");
    } catch (const std::exception &) {
        runtimeError = true;
    }
    if (runtimeError) {
        vb::MsgBox(QStringLiteral("Error While Connecting Server"));
        return false;
    }
    return ok;
}

bool DisconnectServer()
{
    try {
        // With no object there is nothing to release, which counts as success.
        if (!cSQL) { return true; }
        cSQL->Close_Connection();
        cSQL.reset();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

QeDbFile::Fault DatabaseFileFault() { return g_fileFault; }

QString GetPictureFileName(int a, int b, int c)
{
    return PicsFolder + QStringLiteral("/qe_%1_%2_%3.jpg").arg(a).arg(b).arg(c);
}

} // namespace QeServer
