#pragma once
// The database path, the web-service address, and making, connecting and releasing the shared
// data-access object.

#include "core/QeDbFile.h"

#include <QString>

namespace QeServer {

bool SetServerCredentials();
QString ConnectServer();
bool ReconnectServer(const QString &unused = QString());
bool DisconnectServer();
// What the last ConnectServer found wrong with the database file: why a connection failed, or
// that the file it opened cannot be written (no index is then added to it).
QeDbFile::Fault DatabaseFileFault();
// PicsFolder + "/qe_" + a + "_" + b + "_" + c + ".jpg"
QString GetPictureFileName(int a, int b, int c);

} // namespace QeServer
