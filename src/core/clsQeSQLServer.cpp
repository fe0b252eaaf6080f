/*
 * Wraps one database connection, either a SQLCipher file or ODBC, behind the statement, value,
 * record-set and transaction calls the windows use. A connect string is built first.
 * ConnectDatabase opens from it and, for a file, remembers the absolute path with its device and
 * inode. Later statements go through conn(), which throws when no open connection exists. Many
 * members catch QeSqlError, record the message, show it only in developer mode and return an empty
 * or -1 result, while others, such as GetValue and GetValue_Date, let the error reach the caller.
 * ExecuteQuery and Execute_TransactionQueries keep the failing error number, which WriteFault
 * judges against the file seen at connect.
 */
#include "core/clsQeSQLServer.h"

#include "core/QeConnection.h"
#include "core/QeGlobals.h"
#include "platform/MsgBox.h"
#include "platform/VB.h"

#include <QFile>
#include <QFileInfo>

#include <limits>
#include <optional>

#include <sys/stat.h>

namespace {

// The error number conn() raises when there is no open connection.
constexpr int ErrClosed = 3704;

// "Key=Value;Key=Value" with the keys compared ignoring case.
QString connectPart(const QString &connectString, const QString &key)
{
    // Keys are trimmed and matched ignoring case, and the first matching part wins; values come
    // back untrimmed and are cut at any ";". For example, "provider=X; Data Source=a.db" gives
    // "a.db" for "Data Source".
    const QStringList parts = connectString.split(QLatin1Char(';'));
    for (const QString &p : parts) {
        const qsizetype eq = p.indexOf(QLatin1Char('='));
        if (eq < 0) { continue; }
        if (p.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) { return p.mid(eq + 1); }
    }
    return QString();
}

} // namespace

clsQeSQLServer::clsQeSQLServer() = default;

// Closing here also rolls back any transaction still open.
clsQeSQLServer::~clsQeSQLServer() { Close_Connection(); }

QeConnection &clsQeSQLServer::conn() const
{
    // A missing connection and a closed one are treated the same.
    if (!m_conn || !m_conn->isOpen()) {
        throw QeSqlError(ErrClosed, QStringLiteral("Operation is not allowed when the object is closed."));
    }
    return *m_conn;
}

void clsQeSQLServer::devMessage(const QString &text) const
{
    if (IsDevMode) { vb::MsgBox(text); }
}

void clsQeSQLServer::trapReport(const QeSqlError &e, const char *member) const
{
    devMessage(QStringLiteral("Error %1 (%2) in procedure %3 of Class Module clsQeSQLServer")
                   .arg(e.number()).arg(e.description(), QString::fromLatin1(member)));
}

// ---- connection ----------------------------------------------------------------------------

QString clsQeSQLServer::BuildConnectString(const QString &sDBName, const QString &sPassword)
{
    // Only stores the text for ConnectDatabase, which does the opening. The password is placed
    // last, so ConnectDatabase takes everything after its key.
    m_connectString = QStringLiteral("Provider=SQLCipher;Data Source=") + sDBName
                    + QStringLiteral(";Persist Security Info=True;Database Password=") + sPassword;
    return m_connectString;
}

QString clsQeSQLServer::GetConnectString_MDB(const QString &DBName, const QString &DBPW)
{
    // The trailing ";" is dropped again from the password by ConnectDatabase.
    m_connectString = QStringLiteral("Provider=SQLCipher;Data Source=") + DBName
                    + QStringLiteral(";Database Password=") + DBPW + QLatin1Char(';');
    return m_connectString;
}

QString clsQeSQLServer::ConnectDatabase()
{
    // Without a connect string, any earlier connection stays as it is, and the error text is
    // returned instead of "success".
    if (m_connectString.isEmpty()) {
        m_lastError = QStringLiteral("Missing Connect String");
        m_connectCode = -1;
        return m_lastError;
    }
    try {
        // The earlier connection and the file facts are cleared first. A failed reconnect
        // therefore leaves neither an old connection nor a stale path, device or inode.
        if (m_conn) {
            m_conn->close();
            m_conn.reset();
        }
        m_dbFile.clear();
        m_fileDevice = m_fileInode = 0;
        // Any other provider, or none, goes to ODBC with the whole connect text.
        if (connectPart(m_connectString, QStringLiteral("Provider")).trimmed().compare(QLatin1String("SQLCipher"), Qt::CaseInsensitive) == 0) {
            // The password is the rest of the text after its key, so it may hold ";".
            const QString marker = QStringLiteral("Database Password=");
            const qsizetype at = m_connectString.indexOf(marker, 0, Qt::CaseInsensitive);
            QString password = at >= 0 ? m_connectString.mid(at + marker.size()) : QString();
            // For example, "...;Database Password=a;b;" gives the password "a;b".
            if (password.endsWith(QLatin1Char(';'))) { password.chop(1); }
            const QString path = connectPart(m_connectString, QStringLiteral("Data Source"));
            m_conn = OpenSqlCipherConnection(path, password);
            // The absolute path, device and inode let WriteFault later tell whether the same file
            // is still at this path. A failed stat leaves device and inode at zero.
            m_dbFile = QFileInfo(path).absoluteFilePath();
            struct stat st {};
            if (::stat(QFile::encodeName(m_dbFile).constData(), &st) == 0) {
                m_fileDevice = quint64(st.st_dev);
                m_fileInode = quint64(st.st_ino);
            }
        } else {
            m_conn = OpenOdbcConnection(m_connectString);
        }
        m_lastError.clear();
        m_connectCode = 0;
        m_isConnected = true;
        return QStringLiteral("success");
    } catch (const QeSqlError &e) {
        // A failed open leaves no connection and keeps the error's number and text.
        m_conn.reset();
        m_lastError = e.description();
        m_connectCode = e.number();
        m_isConnected = false;
        return e.description();
    }
}

bool clsQeSQLServer::IsConnected()
{
    // Refreshes the cached flag from the live connection; GetActiveConnection reads only the flag.
    m_isConnected = m_conn && m_conn->isOpen();
    return m_isConnected;
}

void clsQeSQLServer::Close_Connection()
{
    try {
        if (m_conn) {
            // An open transaction is rolled back before closing. Errors while closing are
            // swallowed, and the object still ends up disconnected.
            if (m_conn->inTransaction()) { m_conn->rollback(); }
            m_conn->close();
        }
    } catch (...) {
    }
    m_conn.reset();
    m_isConnected = false;
}

std::shared_ptr<QeConnection> clsQeSQLServer::GetActiveConnection() const
{
    // The flag can lag behind the real state until IsConnected, ConnectDatabase or
    // Close_Connection refreshes it.
    return m_isConnected ? m_conn : nullptr;
}

bool clsQeSQLServer::DisconnectConnection(std::shared_ptr<QeConnection> &connToDisconnect)
{
    try {
        if (connToDisconnect && connToDisconnect->isOpen()) { connToDisconnect->close(); }
        // The caller's pointer is cleared even when its connection was already closed.
        connToDisconnect.reset();
        return true;
    } catch (const QeSqlError &e) {
        trapReport(e, "DisconnectConnection");
        return false;
    }
}

// ---- statements and values -----------------------------------------------------------------

int clsQeSQLServer::ExecuteQuery(const QString &strSQL)
{
    // Cleared before each run, so SaveFailureText judges only this statement's error. Any failure,
    // a closed connection included, gives -1.
    m_lastWriteCode = 0;
    try {
        return conn().execute(strSQL);
    } catch (const QeSqlError &e) {
        m_lastWriteCode = e.number();
        devMessage(e.description());
        return -1;
    }
}

void clsQeSQLServer::ExecuteSQLServer_SQLFile(const QString &strSQLFILE)
{
    QFile f(strSQLFILE);
    if (!f.open(QIODevice::ReadOnly)) {
        // Errors here are thrown, not trapped. The file is read as local 8-bit text and run as one
        // batch.
        throw QeSqlError(53, QStringLiteral("File not found"));
    }
    conn().execute(QString::fromLocal8Bit(f.readAll()));
    vb::MsgBox(QStringLiteral("ADO query done"));
}

QString clsQeSQLServer::firstFieldText(const QString &strSQL, bool *hasRow)
{
    QeRecordset rs;
    // A read-only set with no link to the connection, read only for its first row.
    rs.open(conn().query(strSQL), strSQL, nullptr, false);
    *hasRow = !rs.IsEOF();
    // hasRow tells "no row" apart from a row whose first field is empty.
    if (!*hasRow) { return QString(); }
    if (rs.FieldCount() < 1) { return QString(); }
    return rs.Text(0);
}

QString clsQeSQLServer::GetValue(const QString &strSQL)
{
    bool hasRow = false;
    return firstFieldText(strSQL, &hasRow);
}

int clsQeSQLServer::GetValue_Long(const QString &strSQL)
{
    try {
        bool hasRow = false;
        const QString t = firstFieldText(strSQL, &hasRow);
        // No row gives -1, the same result as a trapped error.
        if (!hasRow) { return -1; }
        // A value beyond 32 bits is an overflow, trapped like any other error.
        const std::optional<int> v = vb::ValCur(t).toIntHalfEven();
        if (!v) { throw QeSqlError(6, QStringLiteral("Overflow")); }
        return *v;
    } catch (const QeSqlError &e) {
        trapReport(e, "GetValue_Long");
        return -1;
    }
}

Currency clsQeSQLServer::GetValue_Currency(const QString &strSQL)
{
    bool hasRow = false;
    const QString t = firstFieldText(strSQL, &hasRow);
    // No row gives zero here, while GetValue_Currency2 gives -1, so a caller can tell "no row"
    // from a stored zero.
    return hasRow ? vb::ValCur(t) : Currency();
}

Currency clsQeSQLServer::GetValue_Currency2(const QString &strSQL)
{
    bool hasRow = false;
    const QString t = firstFieldText(strSQL, &hasRow);
    return hasRow ? vb::ValCur(t) : Currency(-1);
}

Currency clsQeSQLServer::GetValue2(const QString &strSQL)
{
    return GetValue_Currency2(strSQL);
}

QDateTime clsQeSQLServer::GetValue_Date(const QString &strSQL)
{
    QeRecordset rs;
    rs.open(conn().query(strSQL), strSQL, nullptr, false);
    // No row or no column gives vb::NoDate(). A value that is not a date throws a type mismatch to
    // the caller.
    if (rs.IsEOF() || rs.FieldCount() < 1) { return vb::NoDate(); }
    const QVariant v = rs.Value(0);
    const QDateTime d = vb::CDate(v);
    if (!d.isValid()) {
        throw QeSqlError(13, QStringLiteral("Type mismatch"));
    }
    return d;
}

double clsQeSQLServer::ADO_GetValue(const QString &Qry)
{
    QeRecordsetPtr rs = GetRecordset(Qry);
    Currency value;
    if (!rs->IsEOF()) { value = vb::ValCur(rs->Text(0)); }
    DisconnectRecordset(rs);
    if (value.isZero()) { return 0.0; }
    // Passing through the "#.00" text leaves the double with at most two decimals.
    return vb::Val(vb::Format(value, QStringLiteral("#.00")));
}

int clsQeSQLServer::GetNextID(const QString &strSQL)
{
    // Errors from GetValue are not trapped here. For example, a Max of 41 gives 42.
    const QString t = GetValue(strSQL);
    // The next key must be a 32-bit key too: past the largest one there is none to give.
    const std::optional<int> last = vb::ValCur(t).toIntHalfEven();
    if (!last || *last == std::numeric_limits<int>::max()) { throw QeSqlError(6, QStringLiteral("Overflow")); }
    return *last + 1;
}

QString clsQeSQLServer::GetText(const QString &strSQL)
{
    // Unlike the other members, this one shows a closed connection by message box in every mode
    // and gives the empty text.
    if (!m_conn || !m_conn->isOpen()) {
        m_lastError = QStringLiteral("Connection Closed");
        vb::MsgBox(QStringLiteral("Connection Closed"));
        return QString();
    }
    QeRecordsetPtr rs = GetRecordset(strSQL);
    QString result;
    if (rs->IsOpen() && !rs->IsEOF() && rs->FieldCount() > 0) { result = rs->Text(0); }
    DisconnectRecordset(rs);
    return result;
}

// ---- record sets ---------------------------------------------------------------------------

QeRecordsetPtr clsQeSQLServer::openSet(const QString &sql, bool readOnly, bool detached)
{
    auto rs = std::make_shared<QeRecordset>();
    QeConnection &c = conn();
    // A detached set gets no connection link; any other set holds the shared connection. A set can
    // be written only when it is not read-only.
    rs->open(c.query(sql), sql, detached ? nullptr : m_conn, !readOnly);
    return rs;
}

QeRecordsetPtr clsQeSQLServer::GetRecordset(const QString &strSQL, bool IsReadOnly, int, int, int,
                                            bool IsDisconnectedRS)
{
    try {
        // Only a read-only request can be detached, and the three int options are ignored. A
        // failed open gives a default-made record set instead of null.
        return openSet(strSQL, IsReadOnly, IsDisconnectedRS && IsReadOnly);
    } catch (const QeSqlError &e) {
        m_lastError = e.description();
        devMessage(e.description());
        return std::make_shared<QeRecordset>();
    }
}

bool clsQeSQLServer::ReadRows(const QString &strSQL, const std::function<void(const QeRowReader &)> &row,
                              std::vector<QeField> *fields)
{
    try {
        std::unique_ptr<QeRowReader> r = conn().reader(strSQL);
        // Each row goes to the callback as it is read. The field list is filled only after the
        // last row, and an error on any row ends the call with false.
        while (r->next()) { row(*r); }
        if (fields) { *fields = r->fields(); }
        return true;
    } catch (const QeSqlError &e) {
        m_lastError = e.description();
        devMessage(e.description());
        return false;
    }
}

std::vector<std::vector<QVariant>> clsQeSQLServer::SQL_GetRows(const QString &strSQL, int nRows, int nStart)
{
    try {
        QeRecordsetPtr rs = openSet(strSQL, true, false);
        // nStart moves the set only when it lies within the record count; otherwise reading starts
        // at the first row.
        if (nStart > 0 && nStart <= rs->RecordCount()) { rs->SetAbsolutePosition(nStart); }
        auto rows = rs->GetRows(nRows);
        DisconnectRecordset(rs);
        return rows;
    } catch (const QeSqlError &e) {
        devMessage(e.description());
        return {};
    }
}

bool clsQeSQLServer::DisconnectRecordset(QeRecordsetPtr &RSToDisconnect)
{
    // Closes the set but keeps the pointer. The result is always true.
    if (RSToDisconnect && RSToDisconnect->IsOpen()) { RSToDisconnect->Close(); }
    return true;
}

QeRecordsetPtr clsQeSQLServer::GetRecordsetForCloning(const QString &strSQL)
{
    try {
        // A writable set tied to the connection. A failure is recorded but not shown.
        return openSet(strSQL, false, false);
    } catch (const QeSqlError &e) {
        m_lastError = e.description();
        return std::make_shared<QeRecordset>();
    }
}

bool clsQeSQLServer::GetListOfTables(QStringList &C)
{
    try {
        // Appends to whatever C already holds.
        C << conn().tables();
        return true;
    } catch (const QeSqlError &) {
        return false;
    }
}

QString clsQeSQLServer::GetPrimaryKeyFieldName(const QString &ThisTable)
{
    if (!m_conn || !m_conn->isOpen()) { return QString(); }
    const QStringList keys = m_conn->primaryKey(ThisTable);
    // For a key of several columns, only the last name comes back. Without a connection the result
    // is the empty text.
    return keys.isEmpty() ? QString() : keys.last();
}

QeRecordsetPtr clsQeSQLServer::Execute_SP(const QString &SP_Name_With_Parameter)
{
    try {
        // Runs the text as a read-only query. A failure always shows a message, whatever the mode.
        return openSet(SP_Name_With_Parameter, true, false);
    } catch (const QeSqlError &e) {
        if (e.number() == 19 /* constraint */) {
            vb::MsgBox(QStringLiteral("Duplicate Entry"));
        } else if (e.number() == 1 /* an error in the command text */) {
            vb::MsgBox(QStringLiteral("Missing SP") + e.description());
        } else {
            vb::MsgBox(e.description());
        }
        return std::make_shared<QeRecordset>();
    }
}

// ---- transactions --------------------------------------------------------------------------

bool clsQeSQLServer::Execute_TransactionQueries(const QStringList &C)
{
    m_lastWriteCode = 0;
    // An empty list runs nothing and gives false, with the write code already cleared.
    if (C.isEmpty()) { return false; }
    try {
        // The first statement refused ends the run; a commit that fails saves nothing either.
        // Either way, as any other error passing, the transaction is rolled back as it ends.
        QeTransaction transaction(m_conn);
        for (const QString &sql : C) { m_conn->execute(sql); }
        transaction.commit();
        return true;
    } catch (const QeSqlError &e) {
        m_lastError = e.description();
        // Kept so that SaveFailureText can judge the error through WriteFault.
        m_lastWriteCode = e.number();
        devMessage(e.description());
        return false;
    }
}

QeDbFile::Fault clsQeSQLServer::WriteFault(int code) const
{
    // Only a SQLCipher connection records a path, so ODBC and unconnected states give no file
    // fault.
    if (m_dbFile.isEmpty()) { return QeDbFile::Fault::None; }
    QeDbFile::Facts facts = QeDbFile::Look(m_dbFile);
    struct stat st {};
    // sameFile holds only when the path still leads to the device and inode seen at connect, so a
    // file removed or replaced while open shows here.
    facts.sameFile = ::stat(QFile::encodeName(m_dbFile).constData(), &st) == 0 && quint64(st.st_dev) == m_fileDevice
                  && quint64(st.st_ino) == m_fileInode;
    // damaged is taken from the connection having found the file not to be a database.
    facts.damaged = FileFault() == QeDbFile::Fault::NotADatabase;
    return QeDbFile::JudgeWrite(code, facts);
}

QeDbFile::Fault clsQeSQLServer::FileFault() const
{
    const bool damaged = !m_dbFile.isEmpty() && m_conn && m_conn->foundDamaged();
    return damaged ? QeDbFile::Fault::NotADatabase : QeDbFile::Fault::None;
}

// All three throw through conn() when no connection is open.
void clsQeSQLServer::Begin_Transaction() { conn().begin(); }
void clsQeSQLServer::Commit_Transaction() { conn().commit(); }
void clsQeSQLServer::Rollback_Transaction() { conn().rollback(); }
