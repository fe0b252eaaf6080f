// ODBC data sources through the unixODBC driver manager (the Tally import reads through one).
#include "core/QeConnection.h"

#include "platform/Currency.h"
#include "platform/VB.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <vector>

namespace {

// Builds a QString from exactly chars UTF-16 units, so the buffer needs no terminator; the length
// comes from the count the driver reported.
QString fromWide(const SQLWCHAR *p, SQLLEN chars)
{
    // The cast below reads SQLWCHAR buffers as char16_t, which holds only when both are two bytes
    // wide; otherwise the build stops here.
    static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC wide characters are 16-bit");
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(p), chars);
}

// Copies each UTF-16 unit of s into one SQLWCHAR and leaves a single zero at the end, so callers
// can pass SQL_NTS: "ab" becomes {'a','b',0}.
std::vector<SQLWCHAR> toWide(const QString &s)
{
    std::vector<SQLWCHAR> out(size_t(s.size()) + 1, 0);
    for (qsizetype i = 0; i < s.size(); ++i) { out[size_t(i)] = SQLWCHAR(s[i].unicode()); }
    return out;
}

// Joins the diagnostic records on the handle, one per line, reading record 1, 2 and so on until
// SQLGetDiagRecW stops returning SQL_SUCCESS. When nativeError is given it receives the first
// record's native code. With no records the text is "ODBC error".
QString diagnostics(SQLSMALLINT type, SQLHANDLE handle, int *nativeError = nullptr)
{
    QStringList parts;
    SQLWCHAR state[8];
    SQLWCHAR text[1024];
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    for (SQLSMALLINT i = 1; SQLGetDiagRecW(type, handle, i, state, &native, text, 1023, &len) == SQL_SUCCESS; ++i) {
        if (nativeError && i == 1) { *nativeError = int(native); }
        parts << fromWide(text, len);
    }
    return parts.isEmpty() ? QStringLiteral("ODBC error") : parts.join(QLatin1Char('\n'));
}

// Maps an ODBC SQL type to the field type recordsets see: exact and approximate numerics alike
// become adCurrency, BIT counts as an integer, and every type not listed is read as wide text.
int fieldTypeOfSql(SQLSMALLINT t)
{
    switch (t) {
    case SQL_INTEGER: case SQL_SMALLINT: case SQL_TINYINT: case SQL_BIT: return adInteger;
    case SQL_BIGINT: return adBigInt;
    case SQL_DECIMAL: case SQL_NUMERIC: case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE: return adCurrency;
    case SQL_TYPE_DATE: case SQL_TYPE_TIMESTAMP: case SQL_DATETIME: return adDBTimeStamp;
    case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY: return adLongVarBinary;
    default: return adVarWChar;
    }
}

// A QeConnection over one ODBC environment and connection handle pair. open must succeed before
// the other calls, each statement gets its own handle that is freed when the call ends, and
// results are read whole into a QeRowSet.
class OdbcConnection : public QeConnection {
public:
    // Destruction closes, so a connection whose open threw still frees whatever handles it made.
    ~OdbcConnection() override { close(); }

    // Allocates the environment, declares ODBC 3 behaviour, allocates the connection and connects
    // without prompting. Each failure throws a QeSqlError; a failed connect frees the connection
    // handle at once, while the environment waits for close.
    void open(const QString &connectString)
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env))) {
            throw QeSqlError(-1, QStringLiteral("Cannot start the ODBC driver manager"));
        }
        // ODBC 3 behaviour must be declared on the environment before a connection handle can be
        // allocated in it.
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc))) {
            throw QeSqlError(-1, diagnostics(SQL_HANDLE_ENV, m_env));
        }
        // The login timeout is in seconds, so a server that does not answer fails the open after
        // 15.
        SQLSetConnectAttr(m_dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
        std::vector<SQLWCHAR> cs = toWide(connectString);
        SQLWCHAR out[1024];
        SQLSMALLINT outLen = 0;
        const SQLRETURN rc = SQLDriverConnectW(m_dbc, nullptr, cs.data(), SQL_NTS, out, 1023, &outLen,
                                               SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(rc)) {
            int native = 0;
            const QString msg = diagnostics(SQL_HANDLE_DBC, m_dbc, &native);
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
            m_dbc = nullptr;
            // The first diagnostic's native code when the driver gave one, else -1.
            throw QeSqlError(native ? native : -1, msg);
        }
        m_connected = true;
    }

    bool isOpen() const override { return m_connected; }

    // Can be called more than once: each handle is freed only while set, disconnect happens only
    // on a live connection, and the environment goes after the connection that lives in it.
    void close() override
    {
        if (m_dbc) {
            if (m_connected) { SQLDisconnect(m_dbc); }
            SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
            m_dbc = nullptr;
        }
        if (m_env) {
            SQLFreeHandle(SQL_HANDLE_ENV, m_env);
            m_env = nullptr;
        }
        m_connected = false;
    }

    // Owns one statement handle and frees it when the scope ends, including when a call throws
    // halfway through reading.
    struct Stmt {
        SQLHSTMT h = nullptr;
        ~Stmt() { if (h) { SQLFreeHandle(SQL_HANDLE_STMT, h); } }
    };

    void requireOpen() const
    {
        if (!m_connected) { throw QeSqlError(-1, QStringLiteral("Operation is not allowed when the object is closed.")); }
    }

    // Allocates st's handle and executes sql directly. SQL_NO_DATA is not an error, because ODBC 3
    // returns it for a searched UPDATE or DELETE that touched no row.
    void run(Stmt &st, const QString &sql)
    {
        requireOpen();
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &st.h))) {
            throw QeSqlError(-1, diagnostics(SQL_HANDLE_DBC, m_dbc));
        }
        std::vector<SQLWCHAR> w = toWide(sql);
        const SQLRETURN rc = SQLExecDirectW(st.h, w.data(), SQL_NTS);
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
            int native = 0;
            const QString msg = diagnostics(SQL_HANDLE_STMT, st.h, &native);
            throw QeSqlError(native ? native : -1, msg);
        }
    }

    // Runs one statement and returns the number of rows it affected; a driver that reports -1 for
    // an unknown count gives 0.
    int execute(const QString &sql) override
    {
        // Text in which HasSecondStatement finds a second statement is refused before anything
        // reaches the driver.
        if (HasSecondStatement(sql)) {
            throw QeSqlError(-1, QStringLiteral("Only one SQL statement may be run at a time"));
        }
        Stmt st;
        run(st, sql);
        SQLLEN n = 0;
        SQLRowCount(st.h, &n);
        return int(n < 0 ? 0 : n);
    }

    // Every parameterised write is refused, so recordset edits cannot be made through this
    // connection.
    int executeParams(const QString &, const QVariantList &) override
    {
        throw QeSqlError(-1, QStringLiteral("This data source is read-only"));
    }

    // Describes each result column, then fetches every row and reads every cell as wide text,
    // converting it by the column's field type. Cells are appended row by row, so cell (r, c) sits
    // at cells[r * columns + c].
    QeRowSet fetchAll(Stmt &st)
    {
        QeRowSet rs;
        SQLSMALLINT n = 0;
        SQLNumResultCols(st.h, &n);
        std::vector<SQLSMALLINT> types(static_cast<size_t>(n));
        for (SQLSMALLINT i = 1; i <= n; ++i) {
            SQLWCHAR name[256];
            SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            SQLDescribeColW(st.h, i, name, 255, &nameLen, &type, &size, &digits, &nullable);
            QeField f;
            f.name = fromWide(name, nameLen);
            f.type = fieldTypeOfSql(type);
            types[size_t(i - 1)] = type;
            rs.fields.push_back(f);
        }
        while (true) {
            const SQLRETURN rc = SQLFetch(st.h);
            if (rc == SQL_NO_DATA) { break; }
            if (!SQL_SUCCEEDED(rc)) { throw QeSqlError(-1, diagnostics(SQL_HANDLE_STMT, st.h)); }
            for (SQLSMALLINT i = 1; i <= n; ++i) {
                QString text;
                bool isNull = false;
                // Reads a cell in pieces: each call fills at most 511 units plus a terminator. For
                // a 600-unit text the first call returns SQL_SUCCESS_WITH_INFO with ind 1200
                // bytes, so 511 units are kept; the second returns SQL_SUCCESS with ind 178, so 89
                // more are kept and the loop ends.
                std::vector<SQLWCHAR> buf(512);
                while (true) {
                    SQLLEN ind = 0;
                    const SQLRETURN g = SQLGetData(st.h, i, SQL_C_WCHAR, buf.data(), SQLLEN(buf.size() * sizeof(SQLWCHAR)), &ind);
                    if (g == SQL_NO_DATA) { break; }
                    if (!SQL_SUCCEEDED(g)) { throw QeSqlError(-1, diagnostics(SQL_HANDLE_STMT, st.h)); }
                    if (ind == SQL_NULL_DATA) { isNull = true; break; }
                    // When the total is unknown or does not fit, the buffer is full apart from its
                    // terminator; otherwise ind is a byte count, halved to get units.
                    const SQLLEN have = (ind == SQL_NO_TOTAL || ind >= SQLLEN((buf.size() - 1) * sizeof(SQLWCHAR)))
                                            ? SQLLEN(buf.size() - 1) : ind / SQLLEN(sizeof(SQLWCHAR));
                    text += fromWide(buf.data(), have);
                    if (g == SQL_SUCCESS) { break; }
                }
                // A NULL cell stays an invalid QVariant.
                QVariant v;
                if (!isNull) {
                    switch (rs.fields[size_t(i - 1)].type) {
                    // Integers are parsed from the trimmed text; text that does not parse gives 0.
                    case adInteger: case adBigInt: v = QVariant(text.trimmed().toLongLong()); break;
                    case adCurrency: v = QVariant::fromValue(Currency::fromText(text)); break;
                    case adDBTimeStamp: {
                        // Only the first 19 characters, the date and the time to the second, are
                        // parsed; text that does not make a valid date is kept as text.
                        const QDateTime t = vb::FromSqlDateText(text.left(19));
                        v = t.isValid() ? QVariant(t) : QVariant(text);
                        break;
                    }
                    default: v = QVariant(text); break;
                    }
                }
                rs.cells.push_back(v);
            }
        }
        return rs;
    }

    QeRowSet query(const QString &sql) override
    {
        // NoteQuery gets the text before the single-statement check, so refused text reaches it as
        // well.
        NoteQuery(sql);
        if (HasSecondStatement(sql)) {
            throw QeSqlError(-1, QStringLiteral("Only one SQL statement may be run at a time"));
        }
        Stmt st;
        run(st, sql);
        return fetchAll(st);
    }

    // Turns autocommit off, so statements from here on stay pending until commit or rollback ends
    // them.
    void begin() override
    {
        requireOpen();
        SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
        m_inTx = true;
    }

    // Ends the transaction and turns autocommit back on before the result is checked, so the
    // connection leaves transaction mode even when ending it fails and throws.
    void endTx(SQLSMALLINT how)
    {
        requireOpen();
        const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, how);
        SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        m_inTx = false;
        if (!SQL_SUCCEEDED(rc)) { throw QeSqlError(-1, diagnostics(SQL_HANDLE_DBC, m_dbc)); }
    }

    void commit() override { endTx(SQL_COMMIT); }
    // A rollback outside a transaction does nothing, whereas commit always reaches the driver.
    void rollback() override { if (m_inTx) { endTx(SQL_ROLLBACK); } }
    bool inTransaction() const override { return m_inTx; }

    // Names of the tables of type TABLE in the driver's catalogue, read from the third column
    // (TABLE_NAME) of SQLTables' result and trimmed of padding.
    QStringList tables() override
    {
        requireOpen();
        Stmt st;
        SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &st.h);
        std::vector<SQLWCHAR> type = toWide(QStringLiteral("TABLE"));
        if (!SQL_SUCCEEDED(SQLTablesW(st.h, nullptr, 0, nullptr, 0, nullptr, 0, type.data(), SQL_NTS))) {
            throw QeSqlError(-1, diagnostics(SQL_HANDLE_STMT, st.h));
        }
        const QeRowSet rs = fetchAll(st);
        QStringList out;
        const int nf = int(rs.fields.size());
        for (int r = 0; r < rs.rowCount() && nf >= 3; ++r) { out << rs.cells[size_t(r * nf + 2)].toString().trimmed(); }
        return out;
    }

    // Column names of the table, read from the fourth column (COLUMN_NAME) of SQLColumns' result
    // in the order the driver gives them.
    QStringList columns(const QString &table) override
    {
        requireOpen();
        Stmt st;
        SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &st.h);
        std::vector<SQLWCHAR> t = toWide(table);
        if (!SQL_SUCCEEDED(SQLColumnsW(st.h, nullptr, 0, nullptr, 0, t.data(), SQL_NTS, nullptr, 0))) {
            throw QeSqlError(-1, diagnostics(SQL_HANDLE_STMT, st.h));
        }
        const QeRowSet rs = fetchAll(st);
        QStringList out;
        const int nf = int(rs.fields.size());
        for (int r = 0; r < rs.rowCount() && nf >= 4; ++r) { out << rs.cells[size_t(r * nf + 3)].toString(); }
        return out;
    }

    // Primary key column names, read from the fourth column of SQLPrimaryKeys' result. A driver
    // that cannot answer gives an empty list, not an error, which leaves a recordset with no key
    // column to edit by.
    QStringList primaryKey(const QString &table) override
    {
        requireOpen();
        Stmt st;
        SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &st.h);
        std::vector<SQLWCHAR> t = toWide(table);
        if (!SQL_SUCCEEDED(SQLPrimaryKeysW(st.h, nullptr, 0, nullptr, 0, t.data(), SQL_NTS))) {
            return {};
        }
        const QeRowSet rs = fetchAll(st);
        QStringList out;
        const int nf = int(rs.fields.size());
        for (int r = 0; r < rs.rowCount() && nf >= 4; ++r) { out << rs.cells[size_t(r * nf + 3)].toString(); }
        return out;
    }

    // lastInsertId always answers 0 on this connection.
    qint64 lastInsertId() override { return 0; }
    QString describe() const override { return QStringLiteral("ODBC"); }

private:
    SQLHENV m_env = nullptr;
    SQLHDBC m_dbc = nullptr;
    bool m_connected = false;
    bool m_inTx = false;
};

} // namespace

// Builds and opens a connection; when open throws, the only reference goes with the exception and
// the destructor frees the handles.
std::shared_ptr<QeConnection> OpenOdbcConnection(const QString &connectString)
{
    auto c = std::make_shared<OdbcConnection>();
    c->open(connectString);
    return c;
}
