#pragma once
// The database path, the web-service address, and making, connecting and releasing the shared
// data-access object.

#include <QString>

namespace QeServer {

bool SetServerCredentials();
QString ConnectServer();
bool ReconnectServer(const QString &unused = QString());
bool DisconnectServer();
// PicsFolder + "/qe_" + a + "_" + b + "_" + c + ".jpg"
QString GetPictureFileName(int a, int b, int c);

} // namespace QeServer
