// A tiny ODBC driver that stands in for Tally's ODBC server in the import tests. It answers
// "Select ... From StockItem" and "Select ... From Ledger" with rows read from tab-separated
// files, so a test can serve any company it likes:
//
//   $QE_FAKE_TALLY_DIR/<port>/StockItem.tsv and Ledger.tsv
//
// A file "Refuse<Table>" beside them makes the server refuse queries on that table.
// The first line of a file names the columns ($Name, $Parent, ...); "\N" stands for a Null.
// A port without a folder refuses the connection, as a Tally that is not running does. Every
// statement the driver is given is appended to $QE_FAKE_TALLY_DIR/statements.log.
//
// Plain C++ on purpose: no Qt, no database library, nothing but the ODBC headers.

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One diagnostic as SQLGetDiagRec hands it out: a five-character SQLSTATE, a native code (addDiag
// always sets 0) and the message.
struct DiagRecord {
    std::string state;
    SQLINTEGER native = 0;
    std::string message;
};

// Base of every handle the driver gives out. diagRec casts any handle to Handle to reach diags, so
// Env, Dbc and Stmt all derive from it.
struct Handle {
    SQLSMALLINT type;
    std::vector<DiagRecord> diags;
    explicit Handle(SQLSMALLINT t) : type(t) {}
};

struct Env : Handle {
    Env() : Handle(SQL_HANDLE_ENV) {}
};

// A connection. connectTo sets folder to $QE_FAKE_TALLY_DIR/<port>, and every statement on the
// connection reads its tables from there.
struct Dbc : Handle {
    Env *env = nullptr;
    bool connected = false;
    std::string folder;
    Dbc() : Handle(SQL_HANDLE_DBC) {}
};

using Cell = std::optional<std::string>;

// A statement's result set: column names in the order the query asked for them, and rows holding
// one Cell per column, where an empty Cell is Null.
struct Stmt : Handle {
    Dbc *dbc = nullptr;
    std::vector<std::string> columns;
    std::vector<std::vector<Cell>> rows;
    long current = -1;                  // row index; -1 before the first fetch
    SQLUSMALLINT lastColumn = 0;         // column of the last SQLGetData
    size_t offset = 0;                   // bytes of that column already handed out
    // Set once the current column has been handed out whole, or reported as Null; the next
    // SQLGetData on that column then answers SQL_NO_DATA.
    bool exhausted = false;
    Stmt() : Handle(SQL_HANDLE_STMT) {}
};

// Appends a record without replacing the earlier ones. runQuery, tablesResult, connectTo and
// SQLGetData clear the list first, so it holds one call's records.
void addDiag(Handle *h, const char *state, const std::string &message)
{
    if (h) { h->diags.push_back({state, 0, "[Qe][Tally ODBC Test Driver]" + message}); }
}

// ---- text conversions -----------------------------------------------------------------------

std::u16string utf8To16(const std::string &s)
{
    // Decodes the UTF-8 by its lead byte and takes the low six bits of each following byte. A bad
    // lead byte, or a sequence cut short by the end of the text, gives U+FFFD and moves on by one
    // byte.
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = 0;
        size_t len = 1;
        if (c < 0x80) { cp = c; }
        else if ((c >> 5) == 0x6 && i + 1 < s.size()) { cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F); len = 2; }
        else if ((c >> 4) == 0xE && i + 2 < s.size()) {
            cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
            len = 3;
        } else if ((c >> 3) == 0x1E && i + 3 < s.size()) {
            cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
            len = 4;
        } else { cp = 0xFFFD; }
        i += len;
        // Code points above the BMP become a surrogate pair: U+1F600 minus 0x10000 is 0xF600,
        // giving 0xD800+0x3D and 0xDC00+0x200, so D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

std::string utf16To8(const SQLWCHAR *p, SQLINTEGER len)
{
    std::string out;
    if (!p) { return out; }
    // SQL_NTS means the text ends at its first zero unit, so that unit is counted here.
    if (len == SQL_NTS) {
        len = 0;
        while (p[len]) { ++len; }
    }
    for (SQLINTEGER i = 0; i < len; ++i) {
        char32_t cp = p[i];
        // A high surrogate is joined with the unit after it; one at the very end is encoded by
        // itself as three bytes.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < len) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (p[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80) { out += char(cp); }
        else if (cp < 0x800) { out += char(0xC0 | (cp >> 6)); out += char(0x80 | (cp & 0x3F)); }
        else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12)); out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18)); out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F)); out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string narrow(const SQLCHAR *p, SQLINTEGER len)
{
    if (!p) { return {}; }
    const char *c = reinterpret_cast<const char *>(p);
    // SQL_NTS reads up to the first zero byte; any other length takes exactly that many bytes,
    // zeros included.
    return len == SQL_NTS ? std::string(c) : std::string(c, size_t(len));
}

std::string lower(std::string s)
{
    // The char is cast to unsigned char before tolower, so bytes above 0x7F in UTF-8 text are
    // passed as valid values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string trim(const std::string &s)
{
    // Strips spaces, tabs, CR and LF from both ends; text made only of these gives an empty
    // string.
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) { return {}; }
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Copies a text into an application buffer: narrow or wide, with the length in characters.
template <class Char>
void putName(const std::string &text, Char *buffer, SQLSMALLINT bufferChars, SQLSMALLINT *length)
{
    // The length reported is that of the whole text, in bytes for a narrow buffer and UTF-16 units
    // for a wide one. At most bufferChars-1 of them are copied, then a terminator, so "03.00" into
    // 4 chars leaves "03." with length 5 and the caller can see the cut.
    if constexpr (sizeof(Char) == 1) {
        if (length) { *length = SQLSMALLINT(text.size()); }
        if (buffer && bufferChars > 0) {
            const size_t n = std::min(text.size(), size_t(bufferChars - 1));
            std::memcpy(buffer, text.data(), n);
            buffer[n] = 0;
        }
    } else {
        // Wide buffers get UTF-16 units, so a character above the BMP takes two of the
        // bufferChars.
        const std::u16string w = utf8To16(text);
        if (length) { *length = SQLSMALLINT(w.size()); }
        if (buffer && bufferChars > 0) {
            const size_t n = std::min(w.size(), size_t(bufferChars - 1));
            for (size_t i = 0; i < n; ++i) { buffer[i] = Char(w[i]); }
            buffer[n] = 0;
        }
    }
}

// ---- the canned company ---------------------------------------------------------------------

std::string dataFolder()
{
    // Empty when the variable is unset; connectTo then refuses every connection and logStatement
    // writes nothing.
    const char *d = std::getenv("QE_FAKE_TALLY_DIR");
    return d ? std::string(d) : std::string();
}

void logStatement(const std::string &sql)
{
    const std::string folder = dataFolder();
    if (folder.empty()) { return; }
    // The log is opened in append mode and closed on each call, so each statement is in the file
    // as soon as this returns.
    std::ofstream log(folder + "/statements.log", std::ios::app);
    log << sql << '\n';
}

// Returns false when the file cannot be opened or has no header line. Blank lines are skipped,
// "\N" becomes Null, and each row is padded with Nulls or cut to the header's column count.
bool readTable(const std::string &path, std::vector<std::string> &columns, std::vector<std::vector<Cell>> &rows)
{
    std::ifstream in(path);
    if (!in) { return false; }
    std::string line;
    auto split = [](const std::string &l) {
        std::vector<std::string> parts;
        std::string part;
        std::istringstream s(l);
        while (std::getline(s, part, '\t')) { parts.push_back(part); }
        // getline drops an empty field after a final tab, so it is added back here; "a\t" splits
        // into "a" and "".
        if (!l.empty() && l.back() == '\t') { parts.push_back(std::string()); }
        return parts;
    };
    if (!std::getline(in, line)) { return false; }
    columns = split(line);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') { line.pop_back(); }
        if (line.empty()) { continue; }
        std::vector<Cell> row;
        for (const std::string &v : split(line)) {
            row.push_back(v == "\\N" ? Cell() : Cell(v));
        }
        row.resize(columns.size());
        rows.push_back(row);
    }
    return true;
}

// Handles only "Select <columns> From <table>", where the table is everything after the last "
// from ", so nothing may follow it. The statement is logged before it is checked, so failed
// statements are logged too.
SQLRETURN runQuery(Stmt *st, const std::string &sql)
{
    st->diags.clear();
    st->columns.clear();
    st->rows.clear();
    st->current = -1;
    st->exhausted = false;
    logStatement(sql);
    // lower keeps every byte in place, so positions found in l also index sql.
    const std::string l = lower(sql);
    const size_t sel = l.find("select");
    const size_t from = l.rfind(" from ");
    if (sel == std::string::npos || from == std::string::npos || from < sel) {
        addDiag(st, "42000", "Syntax error in the statement");
        return SQL_ERROR;
    }
    // For "Select $Name, $Parent From StockItem", from+6 lands on "StockItem".
    const std::string table = trim(sql.substr(from + 6));
    std::string file;
    if (lower(table) == "stockitem") { file = "StockItem.tsv"; }
    else if (lower(table) == "ledger") { file = "Ledger.tsv"; }
    else {
        addDiag(st, "42S02", "Table '" + table + "' not found");
        return SQL_ERROR;
    }
    // A file named "Refuse" plus the table's file name without ".tsv" (RefuseStockItem,
    // RefuseLedger) makes the query fail, even when the data file is there.
    if (std::ifstream(st->dbc->folder + "/Refuse" + file.substr(0, file.size() - 4))) {
        addDiag(st, "42000", "Tally could not answer the query on " + table);
        return SQL_ERROR;
    }
    std::vector<std::string> fileColumns;
    std::vector<std::vector<Cell>> fileRows;
    // The return value is not checked: a missing file gives no rows, and every asked column is
    // Null.
    readTable(st->dbc->folder + "/" + file, fileColumns, fileRows);

    // The columns asked for, in their order; one the file does not have is always Null.
    std::string list = sql.substr(sel + 6, from - sel - 6);
    std::istringstream s(list);
    std::string item;
    std::vector<int> source;
    while (std::getline(s, item, ',')) {
        const std::string name = trim(item);
        st->columns.push_back(name);
        int found = -1;
        for (size_t i = 0; i < fileColumns.size(); ++i) {
            // Names are matched ignoring case; when the header names a column twice, the later one
            // is used.
            if (lower(fileColumns[i]) == lower(name)) { found = int(i); }
        }
        source.push_back(found);
    }
    for (const auto &r : fileRows) {
        std::vector<Cell> out;
        for (int c : source) { out.push_back(c >= 0 ? r[size_t(c)] : Cell()); }
        st->rows.push_back(out);
    }
    return SQL_SUCCESS;
}

// Answers SQLTables with the two tables this driver serves, whatever filters the caller passed,
// and uses the column names of an ODBC table listing.
SQLRETURN tablesResult(Stmt *st)
{
    st->diags.clear();
    st->columns = {"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "TABLE_TYPE", "REMARKS"};
    st->rows = {{Cell(), Cell(), Cell("StockItem"), Cell("TABLE"), Cell()},
                {Cell(), Cell(), Cell("Ledger"), Cell("TABLE"), Cell()}};
    st->current = -1;
    st->exhausted = false;
    return SQL_SUCCESS;
}

// Splits the connection string at ';' and compares keys case-insensitively after trimming; the
// first match wins, and a missing key gives an empty string.
std::string connectValue(const std::string &connect, const std::string &key)
{
    std::istringstream s(connect);
    std::string part;
    while (std::getline(s, part, ';')) {
        const size_t eq = part.find('=');
        if (eq != std::string::npos && lower(trim(part.substr(0, eq))) == lower(key)) { return trim(part.substr(eq + 1)); }
    }
    return {};
}

// PORT=9000 looks in $QE_FAKE_TALLY_DIR/9000. The connection succeeds when either StockItem.tsv or
// Ledger.tsv is there, and otherwise fails with 08001, as for a Tally that is not running.
SQLRETURN connectTo(Dbc *dbc, const std::string &connect)
{
    dbc->diags.clear();
    const std::string port = connectValue(connect, "PORT");
    const std::string folder = dataFolder() + "/" + port;
    std::ifstream probe(folder + "/StockItem.tsv");
    std::ifstream probe2(folder + "/Ledger.tsv");
    if (dataFolder().empty() || port.empty() || (!probe && !probe2)) {
        addDiag(dbc, "08001", "Tally is not running at port " + port);
        return SQL_ERROR;
    }
    dbc->folder = folder;
    dbc->connected = true;
    return SQL_SUCCESS;
}

// Each handle is a new object that the caller owns until freeHandle. A connection keeps its
// environment and a statement its connection. An unknown type fails without writing to output.
SQLRETURN allocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE *output)
{
    if (!output) { return SQL_ERROR; }
    switch (type) {
    case SQL_HANDLE_ENV: *output = new Env; return SQL_SUCCESS;
    case SQL_HANDLE_DBC: {
        auto *d = new Dbc;
        d->env = static_cast<Env *>(input);
        *output = d;
        return SQL_SUCCESS;
    }
    case SQL_HANDLE_STMT: {
        auto *s = new Stmt;
        s->dbc = static_cast<Dbc *>(input);
        *output = s;
        return SQL_SUCCESS;
    }
    default: return SQL_ERROR;
    }
}

// Deletes the handle as the type it is given, so the type must be the one it was allocated as.
SQLRETURN freeHandle(SQLSMALLINT type, SQLHANDLE h)
{
    switch (type) {
    case SQL_HANDLE_ENV: delete static_cast<Env *>(h); return SQL_SUCCESS;
    case SQL_HANDLE_DBC: delete static_cast<Dbc *>(h); return SQL_SUCCESS;
    case SQL_HANDLE_STMT: delete static_cast<Stmt *>(h); return SQL_SUCCESS;
    default: return SQL_ERROR;
    }
}

// Columns count from 1. Narrow callers are told SQL_VARCHAR and wide callers SQL_WVARCHAR, with
// size 255 and nullable for every column, whatever the data.
template <class Char>
SQLRETURN describeCol(SQLHSTMT h, SQLUSMALLINT col, Char *name, SQLSMALLINT bufferChars, SQLSMALLINT *nameLength,
                      SQLSMALLINT *type, SQLULEN *size, SQLSMALLINT *digits, SQLSMALLINT *nullable)
{
    auto *st = static_cast<Stmt *>(h);
    if (col < 1 || col > st->columns.size()) {
        addDiag(st, "07009", "Invalid descriptor index");
        return SQL_ERROR;
    }
    putName(st->columns[col - 1], name, bufferChars, nameLength);
    if (type) { *type = sizeof(Char) == 1 ? SQL_VARCHAR : SQL_WVARCHAR; }
    if (size) { *size = 255; }
    if (digits) { *digits = 0; }
    if (nullable) { *nullable = SQL_NULLABLE; }
    return SQL_SUCCESS;
}

// Records count from 1, and any number past the last gives SQL_NO_DATA. Reading a record does not
// remove it. The state goes into 6 characters: five and the terminator.
template <class Char>
SQLRETURN diagRec(SQLSMALLINT, SQLHANDLE h, SQLSMALLINT record, Char *state, SQLINTEGER *native, Char *text,
                  SQLSMALLINT bufferChars, SQLSMALLINT *textLength)
{
    auto *handle = static_cast<Handle *>(h);
    if (!handle || record < 1 || size_t(record) > handle->diags.size()) { return SQL_NO_DATA; }
    const DiagRecord &d = handle->diags[size_t(record - 1)];
    putName(d.state, state, 6, static_cast<SQLSMALLINT *>(nullptr));
    if (native) { *native = d.native; }
    putName(d.message, text, bufferChars, textLength);
    return SQL_SUCCESS;
}

} // namespace

// ---- the ODBC entry points the driver manager calls -----------------------------------------

extern "C" {

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT HandleType, SQLHANDLE InputHandle, SQLHANDLE *OutputHandle)
{
    return allocHandle(HandleType, InputHandle, OutputHandle);
}

// The ODBC 2 allocation and freeing calls below map onto the same allocHandle and freeHandle as
// the ODBC 3 calls.
SQLRETURN SQL_API SQLAllocEnv(SQLHENV *EnvironmentHandle) { return allocHandle(SQL_HANDLE_ENV, nullptr, EnvironmentHandle); }

SQLRETURN SQL_API SQLAllocConnect(SQLHENV EnvironmentHandle, SQLHDBC *ConnectionHandle)
{
    return allocHandle(SQL_HANDLE_DBC, EnvironmentHandle, ConnectionHandle);
}

SQLRETURN SQL_API SQLAllocStmt(SQLHDBC ConnectionHandle, SQLHSTMT *StatementHandle)
{
    return allocHandle(SQL_HANDLE_STMT, ConnectionHandle, StatementHandle);
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT HandleType, SQLHANDLE Handle) { return freeHandle(HandleType, Handle); }
SQLRETURN SQL_API SQLFreeEnv(SQLHENV EnvironmentHandle) { return freeHandle(SQL_HANDLE_ENV, EnvironmentHandle); }
SQLRETURN SQL_API SQLFreeConnect(SQLHDBC ConnectionHandle) { return freeHandle(SQL_HANDLE_DBC, ConnectionHandle); }

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT StatementHandle, SQLUSMALLINT Option)
{
    // SQL_DROP frees the statement. SQL_CLOSE empties the rows and resets the cursor but keeps the
    // column names. Other options do nothing.
    if (Option == SQL_DROP) { return freeHandle(SQL_HANDLE_STMT, StatementHandle); }
    auto *st = static_cast<Stmt *>(StatementHandle);
    if (Option == SQL_CLOSE) {
        st->rows.clear();
        st->current = -1;
    }
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT StatementHandle) { return SQLFreeStmt(StatementHandle, SQL_CLOSE); }
// Statements finish inside the executing call, so there is nothing to cancel.
SQLRETURN SQL_API SQLCancel(SQLHSTMT) { return SQL_SUCCESS; }

// Every attribute is accepted and ignored.
SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }

SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV, SQLINTEGER Attribute, SQLPOINTER Value, SQLINTEGER, SQLINTEGER *)
{
    // Only the ODBC version is reported, always ODBC 3; asking for other attributes leaves Value
    // as it was.
    if (Attribute == SQL_ATTR_ODBC_VERSION && Value) { *static_cast<SQLINTEGER *>(Value) = SQL_OV_ODBC3; }
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }
SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }

SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC, SQLINTEGER, SQLPOINTER Value, SQLINTEGER, SQLINTEGER *)
{
    // Any attribute reads back as 0, written as a SQLUINTEGER.
    if (Value) { *static_cast<SQLUINTEGER *>(Value) = 0; }
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetConnectAttrW(SQLHDBC h, SQLINTEGER a, SQLPOINTER v, SQLINTEGER l, SQLINTEGER *o)
{
    return SQLGetConnectAttr(h, a, v, l, o);
}

SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }
SQLRETURN SQL_API SQLSetStmtAttrW(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }

SQLRETURN SQL_API SQLGetInfo(SQLHDBC, SQLUSMALLINT InfoType, SQLPOINTER Value, SQLSMALLINT BufferLength,
                             SQLSMALLINT *StringLength)
{
    // Only the driver's ODBC version is a real answer ("03.00"). Other kinds get zero in their
    // first four bytes when the buffer has room.
    if (InfoType == SQL_DRIVER_ODBC_VER) {
        putName(std::string("03.00"), static_cast<SQLCHAR *>(Value), BufferLength, StringLength);
    } else if (Value && BufferLength >= SQLSMALLINT(sizeof(SQLUINTEGER))) {
        std::memset(Value, 0, sizeof(SQLUINTEGER));
        if (StringLength) { *StringLength = 0; }
    }
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetInfoW(SQLHDBC, SQLUSMALLINT InfoType, SQLPOINTER Value, SQLSMALLINT BufferLength,
                              SQLSMALLINT *StringLength)
{
    if (InfoType == SQL_DRIVER_ODBC_VER) {
        SQLSMALLINT chars = 0;
        // BufferLength is in bytes and is halved into characters, and the length goes back in
        // bytes: a 12-byte buffer takes 6 characters, gets "03.00" and a terminator, and
        // StringLength 10.
        putName(std::string("03.00"), static_cast<SQLWCHAR *>(Value), SQLSMALLINT(BufferLength / 2), &chars);
        if (StringLength) { *StringLength = SQLSMALLINT(chars * 2); }
    } else if (Value && BufferLength >= SQLSMALLINT(sizeof(SQLUINTEGER))) {
        std::memset(Value, 0, sizeof(SQLUINTEGER));
        if (StringLength) { *StringLength = 0; }
    }
    return SQL_SUCCESS;
}

// The window and completion arguments are ignored, so the driver never prompts; on success the
// given string is echoed back as the completed one.
SQLRETURN SQL_API SQLDriverConnect(SQLHDBC ConnectionHandle, SQLHWND, SQLCHAR *InConnectionString, SQLSMALLINT StringLength1,
                                   SQLCHAR *OutConnectionString, SQLSMALLINT BufferLength, SQLSMALLINT *StringLength2,
                                   SQLUSMALLINT)
{
    const std::string in = narrow(InConnectionString, StringLength1);
    const SQLRETURN rc = connectTo(static_cast<Dbc *>(ConnectionHandle), in);
    if (SQL_SUCCEEDED(rc)) { putName(in, OutConnectionString, BufferLength, StringLength2); }
    return rc;
}

SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC ConnectionHandle, SQLHWND, SQLWCHAR *InConnectionString,
                                    SQLSMALLINT StringLength1, SQLWCHAR *OutConnectionString, SQLSMALLINT BufferLength,
                                    SQLSMALLINT *StringLength2, SQLUSMALLINT)
{
    const std::string in = utf16To8(InConnectionString, StringLength1);
    const SQLRETURN rc = connectTo(static_cast<Dbc *>(ConnectionHandle), in);
    if (SQL_SUCCEEDED(rc)) { putName(in, OutConnectionString, BufferLength, StringLength2); }
    return rc;
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC ConnectionHandle)
{
    // Only the flag is cleared; the folder stays on the handle.
    static_cast<Dbc *>(ConnectionHandle)->connected = false;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLExecDirect(SQLHSTMT StatementHandle, SQLCHAR *StatementText, SQLINTEGER TextLength)
{
    return runQuery(static_cast<Stmt *>(StatementHandle), narrow(StatementText, TextLength));
}

SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT StatementHandle, SQLWCHAR *StatementText, SQLINTEGER TextLength)
{
    return runQuery(static_cast<Stmt *>(StatementHandle), utf16To8(StatementText, TextLength));
}

SQLRETURN SQL_API SQLTables(SQLHSTMT StatementHandle, SQLCHAR *, SQLSMALLINT, SQLCHAR *, SQLSMALLINT, SQLCHAR *,
                            SQLSMALLINT, SQLCHAR *, SQLSMALLINT)
{
    return tablesResult(static_cast<Stmt *>(StatementHandle));
}

SQLRETURN SQL_API SQLTablesW(SQLHSTMT StatementHandle, SQLWCHAR *, SQLSMALLINT, SQLWCHAR *, SQLSMALLINT, SQLWCHAR *,
                             SQLSMALLINT, SQLWCHAR *, SQLSMALLINT)
{
    return tablesResult(static_cast<Stmt *>(StatementHandle));
}

// The count is that of the names the last query asked for, including those the file lacks.
SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT StatementHandle, SQLSMALLINT *ColumnCount)
{
    if (ColumnCount) { *ColumnCount = SQLSMALLINT(static_cast<Stmt *>(StatementHandle)->columns.size()); }
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLRowCount(SQLHSTMT StatementHandle, SQLLEN *RowCount)
{
    // Reports how many rows the result holds, whether they have been fetched or not.
    if (RowCount) { *RowCount = SQLLEN(static_cast<Stmt *>(StatementHandle)->rows.size()); }
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLCHAR *ColumnName,
                                 SQLSMALLINT BufferLength, SQLSMALLINT *NameLength, SQLSMALLINT *DataType,
                                 SQLULEN *ColumnSize, SQLSMALLINT *DecimalDigits, SQLSMALLINT *Nullable)
{
    return describeCol(StatementHandle, ColumnNumber, ColumnName, BufferLength, NameLength, DataType, ColumnSize,
                       DecimalDigits, Nullable);
}

SQLRETURN SQL_API SQLDescribeColW(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLWCHAR *ColumnName,
                                  SQLSMALLINT BufferLength, SQLSMALLINT *NameLength, SQLSMALLINT *DataType,
                                  SQLULEN *ColumnSize, SQLSMALLINT *DecimalDigits, SQLSMALLINT *Nullable)
{
    return describeCol(StatementHandle, ColumnNumber, ColumnName, BufferLength, NameLength, DataType, ColumnSize,
                       DecimalDigits, Nullable);
}

SQLRETURN SQL_API SQLFetch(SQLHSTMT StatementHandle)
{
    auto *st = static_cast<Stmt *>(StatementHandle);
    // Past the last row, current is left at rows.size(), so SQLGetData answers invalid cursor
    // state. With two rows, current goes from -1 to 0, then to 1, and the third call returns
    // SQL_NO_DATA.
    if (st->current + 1 >= long(st->rows.size())) {
        st->current = long(st->rows.size());
        return SQL_NO_DATA;
    }
    ++st->current;
    // A new row starts every column from its first byte.
    st->lastColumn = 0;
    st->offset = 0;
    st->exhausted = false;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetData(SQLHSTMT StatementHandle, SQLUSMALLINT ColumnNumber, SQLSMALLINT TargetType,
                             SQLPOINTER TargetValue, SQLLEN BufferLength, SQLLEN *StrLen_or_Ind)
{
    auto *st = static_cast<Stmt *>(StatementHandle);
    st->diags.clear();
    if (st->current < 0 || st->current >= long(st->rows.size())) {
        addDiag(st, "24000", "Invalid cursor state");
        return SQL_ERROR;
    }
    if (ColumnNumber < 1 || ColumnNumber > st->columns.size()) {
        addDiag(st, "07009", "Invalid descriptor index");
        return SQL_ERROR;
    }
    // Moving to another column restarts it, so coming back to an earlier column hands it out again
    // from the start.
    if (ColumnNumber != st->lastColumn) {
        st->lastColumn = ColumnNumber;
        st->offset = 0;
        st->exhausted = false;
    }
    if (st->exhausted) { return SQL_NO_DATA; }
    const Cell &cell = st->rows[size_t(st->current)][ColumnNumber - 1];
    // Null is reported once as SQL_NULL_DATA, for any target type, and the next call for that
    // column gives SQL_NO_DATA.
    if (!cell) {
        if (StrLen_or_Ind) { *StrLen_or_Ind = SQL_NULL_DATA; }
        st->exhausted = true;
        return SQL_SUCCESS;
    }
    const bool wide = TargetType == SQL_C_WCHAR;
    // SQL_C_DEFAULT is read as narrow text; numbers and other C types are refused.
    if (!wide && TargetType != SQL_C_CHAR && TargetType != SQL_C_DEFAULT) {
        addDiag(st, "HY003", "Only text can be read");
        return SQL_ERROR;
    }
    // The value as the bytes of the requested form, from where the last call stopped.
    std::string bytes;
    if (wide) {
        const std::u16string w = utf8To16(*cell);
        bytes.assign(reinterpret_cast<const char *>(w.data()), w.size() * sizeof(char16_t));
    } else {
        bytes = *cell;
    }
    const size_t unit = wide ? sizeof(SQLWCHAR) : 1;
    const size_t left = bytes.size() - st->offset;
    // The length reported is the bytes still left from the offset, not the value's full length.
    if (StrLen_or_Ind) { *StrLen_or_Ind = SQLLEN(left); }
    // With no buffer, or one too short for a terminator, only the length is given and the offset
    // stays where it was.
    if (BufferLength < SQLLEN(unit) || !TargetValue) {
        return SQL_SUCCESS_WITH_INFO;
    }
    // One unit is kept for the terminator. For "Hello" and a 4-byte narrow buffer, room is 3: the
    // first call gives "Hel" with length 5 and 01004, the next "lo" with length 2, then
    // SQL_NO_DATA. A 7-byte wide buffer gives room (3-1)*2 = 4 bytes.
    const size_t room = (size_t(BufferLength) / unit - 1) * unit;
    const size_t n = std::min(left, room);
    std::memcpy(TargetValue, bytes.data() + st->offset, n);
    std::memset(static_cast<char *>(TargetValue) + n, 0, unit);
    st->offset += n;
    if (n < left) {
        addDiag(st, "01004", "String data, right truncated");
        return SQL_SUCCESS_WITH_INFO;
    }
    st->exhausted = true;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT RecNumber, SQLCHAR *Sqlstate,
                                SQLINTEGER *NativeError, SQLCHAR *MessageText, SQLSMALLINT BufferLength,
                                SQLSMALLINT *TextLength)
{
    // The handle type is not used: the handle itself holds its records.
    return diagRec(HandleType, Handle, RecNumber, Sqlstate, NativeError, MessageText, BufferLength, TextLength);
}

SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT HandleType, SQLHANDLE Handle, SQLSMALLINT RecNumber, SQLWCHAR *Sqlstate,
                                 SQLINTEGER *NativeError, SQLWCHAR *MessageText, SQLSMALLINT BufferLength,
                                 SQLSMALLINT *TextLength)
{
    return diagRec(HandleType, Handle, RecNumber, Sqlstate, NativeError, MessageText, BufferLength, TextLength);
}

// The driver keeps no transactions, so committing or rolling back always succeeds.
SQLRETURN SQL_API SQLEndTran(SQLSMALLINT, SQLHANDLE, SQLSMALLINT) { return SQL_SUCCESS; }

} // extern "C"
