#pragma once
// The program's global state: one instance of each for the whole run.

#include <QDateTime>
#include <QString>
#include <memory>

class clsQeSQLServer;
class Users_class;
class Companies_class;

extern bool IsDevMode;
extern QString AppFolder;     // the program's folder, always ending in "/"
extern QString DBFilePath;    // AppFolder + "qedb.db"
extern QString PicsFolder;    // AppFolder + "qe_pics", no trailing "/"
extern QString WebAPIBase;    // the vendor's web-service base address, ending in "/api/"
extern int CurUserID;
extern QString CurUserName;
extern bool CurUserIsAdmin;
extern std::shared_ptr<Users_class> cCurUser;
extern std::shared_ptr<Companies_class> cCompany;
extern std::shared_ptr<clsQeSQLServer> cSQL;
extern QString SQLLogFile;
extern QDateTime ServerDateTime;
extern QDateTime ServerDate;
extern QDateTime ServerTime;
