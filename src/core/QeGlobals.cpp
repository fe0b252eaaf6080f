/*
 * Defines the program-wide globals declared in the header; the three server times start at
 * vb::DayZero() and the three shared pointers start empty.
 */
#include "core/QeGlobals.h"

#include "core/clsQeSQLServer.h"
#include "platform/VB.h"

bool IsDevMode = false;
QString AppFolder;
QString DBFilePath;
QString PicsFolder;
QString WebAPIBase;
int CurUserID = 0;
QString CurUserName;
bool CurUserIsAdmin = false;
std::shared_ptr<Users_class> cCurUser;
std::shared_ptr<Companies_class> cCompany;
std::shared_ptr<clsQeSQLServer> cSQL;
QString SQLLogFile;
QDateTime ServerDateTime = vb::DayZero();
QDateTime ServerDate = vb::DayZero();
QDateTime ServerTime = vb::DayZero();
