#pragma once
// The program's one way to its database: a connection, action statements, single-value
// readers, client-side record sets, all-or-nothing statement lists, list and combo fillers,
// and a toolbox for looking into the database.
//
// Members that trap their own errors return a failure value; GetValue, GetValue_Currency,
// GetValue_Currency2, GetValue2, GetValue_Date, ADO_GetValue, GetNextID and the explicit
// transaction members raise QeSqlError to their caller.

#include "core/QeDbFile.h"
#include "core/QeRecordset.h"
#include "platform/Currency.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QeConnection;
class QeRowReader;
class QWidget;

class clsQeSQLServer {
public:
    clsQeSQLServer();
    ~clsQeSQLServer();
    clsQeSQLServer(const clsQeSQLServer &) = delete;
    clsQeSQLServer &operator=(const clsQeSQLServer &) = delete;

    // ---- connection ----
    QString ConnectDatabase();
    QString BuildConnectString(const QString &sDBName, const QString &sPassword);
    QString GetConnectString_MDB(const QString &DBName, const QString &DBPW);
    QString ConnectString() const { return m_connectString; }
    void setConnectString(const QString &value) { m_connectString = value; }
    bool IsConnected();
    QString LastError() const { return m_lastError; }
    // The engine's result code of the last ConnectDatabase: 0 after success.
    int ConnectResultCode() const { return m_connectCode; }
    void Close_Connection();
    std::shared_ptr<QeConnection> GetActiveConnection() const;
    bool DisconnectConnection(std::shared_ptr<QeConnection> &connToDisconnect);

    // ---- statements and single values ----
    int ExecuteQuery(const QString &strSQL);
    void ExecuteSQLServer_SQLFile(const QString &strSQLFILE);
    QDateTime GetValue_Date(const QString &strSQL);
    QString GetValue(const QString &strSQL);
    // The first field rounded to a whole number; -1 for no row, an error, or a value beyond
    // 32 bits.
    int GetValue_Long(const QString &strSQL);
    Currency GetValue_Currency(const QString &strSQL);
    Currency GetValue_Currency2(const QString &strSQL);
    Currency GetValue2(const QString &strSQL);
    QString GetText(const QString &strSQL);
    double ADO_GetValue(const QString &Qry);
    // The first field rounded to a whole number, plus 1 (1 for no row); a value beyond 32 bits,
    // or the largest 32-bit key, raises an "Overflow" QeSqlError: there is no next key.
    int GetNextID(const QString &strSQL);

    // ---- record sets ----
    QeRecordsetPtr GetRecordset(const QString &strSQL, bool IsReadOnly = true,
                                int nCursorLocationEnum = 3, int nCursorTypeEnum = 3,
                                int nLockTypeEnum = 3, bool IsDisconnectedRS = false);
    // Runs a query and hands each row to `row` as it is read, without a record set (lists of
    // many rows); `fields` receives the fields with their types. False when the query fails,
    // trapped like GetRecordset (LastError, the message in developer mode); rows handed over
    // before a failure stay handed over.
    bool ReadRows(const QString &strSQL, const std::function<void(const QeRowReader &row)> &row,
                  std::vector<QeField> *fields = nullptr);
    // Rows as [field][row]; empty on failure.
    std::vector<std::vector<QVariant>> SQL_GetRows(const QString &strSQL, int nRows = -1, int nStart = 0);
    bool DisconnectRecordset(QeRecordsetPtr &RSToDisconnect);
    QeRecordsetPtr GetRecordsetForCloning(const QString &strSQL);
    bool GetListOfTables(QStringList &C);
    QString GetPrimaryKeyFieldName(const QString &ThisTable);
    QeRecordsetPtr Execute_SP(const QString &SP_Name_With_Parameter);

    // ---- transactions ----
    bool Execute_TransactionQueries(const QStringList &C);
    void Begin_Transaction();
    void Commit_Transaction();
    void Rollback_Transaction();

    // ---- why a write failed ----
    // The result code of the statement that failed in the last Execute_TransactionQueries or
    // ExecuteQuery (3704 when the connection was closed); 0 when the last one ran.
    int LastWriteCode() const { return m_lastWriteCode; }
    // The database file the connection opened, in full; empty for an ODBC source.
    QString DatabaseFile() const { return m_dbFile; }
    // Why a write refused with the code failed, from the code and the file as it stands now
    // (still the file that was opened? found damaged?). None when the file is not to blame, or
    // there is none.
    QeDbFile::Fault WriteFault(int code) const;
    // NotADatabase once the engine has found the open file damaged or cut short; else None.
    QeDbFile::Fault FileFault() const;

    // ---- list fillers (a QComboBox or a QListWidget) ----
    void FillListCombo(QWidget *AtCombo, const QString &ByQry, int SetItemData = -1,
                       bool SelectFirstItem = false, bool SelChkBox = false);
    void FillListCombo_SingleFld(QWidget *AtCombo, const QString &ByQry);
    QString SQL_GetSngRec_Delimated(const QString &ByQry, const QString &strSep = QStringLiteral(","));
    QString GetString(const QString &Qry, bool AllowTypeChar = true, bool AddZeroIDAsBlankChar = false,
                      bool AddMinusOneAsBlankChar = false, bool ShowAllFields = false,
                      QeRecordsetPtr dRS = nullptr, const QString &rsFilter = QString());
    QString GetString_dRS(QeRecordsetPtr dRS, const QString &sFilter, const QString &FldList,
                          bool AllowTypeChar = true, bool AddZeroIDAsBlankChar = false,
                          bool AddMinusOneAsBlankChar = false, bool ShowAllFields = false);
    QString GetString_SingleFld(const QString &Qry, const QString &sSep = QStringLiteral("|"));

    // ---- toolbox ----
    bool CreateAccessDatabase();
    QString GetDefaultDesc_SQLSrvTable(const QString &tblName, const QString &ColName);
    QString GetMSAccessRowSource_SQLSrvTable(const QString &tblName, const QString &ColName);
    bool IsDataExists(const QString &Q);
    QeRecordsetPtr GetMissingNo(const QString &tblName, const QString &ColName, const QString &Crt = QString());
    QVariantList SQL_getColl_MultiRowSngCol(const QString &Q);
    bool SaveBinaryFileToDatabase(const QString &tblName, const QString &FldName, const QString &Crt,
                                  const QString &FNameWithPath);
    bool ExtractBinaryFileFromDatabase(const QString &tblName, const QString &FldName, const QString &Crt,
                                       const QString &FNameWithPath);
    bool SaveLayoutToDatabase(int TemplateID, const QString &sFileNameWithPath);
    bool GetLayoutFromDatabase(int TemplateID, const QString &FNameWithPath);
    void ValidateServerDateTime(bool IsLocalServer);
    void CollToCombo_Users(QWidget *cbo, const QString &Crt = QString(), int SetItemData = -1);
    void CreateDataBackup(bool ShowMsg = true);
    void GenerateCode_RS(const QString &TblNameOrSQL, bool isTable = true);
    bool GetLayoutFromDatabase2(int TemplateID, const QString &FNameWithPath);
    QStringList GetColumnsInTable(const QString &tblName);
    QString BuildPivotQry(const QString &BasicDataQry, const QString &strAgreegateFunct,
                          const QString &strAgreegateColName, const QString &PivotCol,
                          const QString &strPivotData, const QString &strOrderByFldName = QString());
    bool SQL_ResetAutoIncreamentSeed(const QString &tblName = QString());
    void GenerateCode_InsertRecord(const QString &CommaSepTblNames);
    void Generate_InsQry_Codes(const QString &tblName, const QString &Crt, const QString &txtFileName);
    bool SQL_CreateUniqueIndex_WithAllowBlank(const QString &tblName, const QString &ColName);
    bool SQL_CreateUniqueIndex(const QString &tblName, const QString &ColName);
    bool Access_CreateUniqueIndex(const QString &tblName, const QString &ColNames_CommaSep, const QString &IndxName);
    int SQL_GetID_InsertElseUpdate(const QString &tblName, const QString &PKeyFldName,
                                   const QString &FldNameToChk, const QString &FldValToChk);
    QString SQL_GetPivotQry_MonthlyAnalysis(const QDateTime &DT1, const QDateTime &DT2,
                                            const QString &sDataFetchQry, const QString &sPivotFldWithAggFunc);
    bool BuildBackupInServer();
    QString SQL_GetRecordsInString(const QString &Q, const QString &RowSep = QStringLiteral("\r\n"),
                                   const QString &ColSep = QStringLiteral(" - "));
    std::vector<std::vector<QVariant>> SQL_GetColByNameInAllTables(const QString &strColNameALike, bool IncludeViews);
    QeRecordsetPtr ADO_GetTablesSchema();
    QeRecordsetPtr ADO_GetColumnSchema(const QString &tblName);
    QStringList ADO_GetTablesUsingSchema();
    QStringList ADO_GetColumnsUsingSchema(const QString &tblName);
    bool System_Update_FileDateTime();
    bool SQL_CreateReadOnlyUserinDatabase(const QString &LoginName, const QString &UserName, const QString &sPW);
    QString SQL_GetQry_TableWithRowCounts();

private:
    QeConnection &conn() const;
    QeRecordsetPtr openSet(const QString &sql, bool readOnly, bool detached);
    QString firstFieldText(const QString &strSQL, bool *hasRow);
    void devMessage(const QString &text) const;
    void trapReport(const QeSqlError &e, const char *member) const;
    static QString GetColValueQuote(int adoType);
    static QString GetColTypeDecl(int adoType);

    std::shared_ptr<QeConnection> m_conn;
    QString m_connectString;
    QString m_lastError;
    int m_connectCode = 0;
    bool m_isConnected = false;
    int m_lastWriteCode = 0;
    QString m_dbFile;
    // The opened file's device and inode: a file put in its place has others.
    quint64 m_fileDevice = 0;
    quint64 m_fileInode = 0;
};
