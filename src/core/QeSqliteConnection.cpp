// The program database: SQLCipher through its C API.
#include "core/QeConnection.h"

#include "platform/Currency.h"
#include "platform/QeText.h"
#include "platform/VB.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

namespace {

constexpr int ErrMultipleStatements = 9001;

// A stored text exactly as stored: a U+FEFF at its start is part of it.
QString sqliteText(const unsigned char *p, int bytes)
{
    return QeText::FromUtf8Exact(reinterpret_cast<const char *>(p), bytes);
}

// ---- SQL functions the program's queries use ----

QVariant argValue(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return QVariant::fromValue(Currency::fromDouble(sqlite3_value_double(v)));
    case SQLITE_TEXT: {
        const QString s = sqliteText(sqlite3_value_text(v), sqlite3_value_bytes(v));
        return QVariant(s);
    }
    case SQLITE_NULL: return QVariant();
    default: return QVariant(QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    }
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray b = s.toUtf8();
    sqlite3_result_text(ctx, b.constData(), b.size(), SQLITE_TRANSIENT);
}

bool truthy(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return false;
    case SQLITE_INTEGER: return sqlite3_value_int64(v) != 0;
    case SQLITE_FLOAT: return sqlite3_value_double(v) != 0.0;
    default: {
        const QString s = sqliteText(sqlite3_value_text(v), sqlite3_value_bytes(v)).trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) { return true; }
        return vb::Val(s) != 0.0;
    }
    }
}

void fnIif(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_result_value(ctx, truthy(argv[0]) ? argv[1] : argv[2]);
}

void fnUcase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    resultText(ctx, sqliteText(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0])).toUpper());
}

void fnLcase(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    resultText(ctx, sqliteText(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0])).toLower());
}

void fnFormat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const QVariant value = argValue(argv[0]);
    if (argc < 2) {
        resultText(ctx, value.metaType() == QMetaType::fromType<Currency>()
                            ? value.value<Currency>().toPlainText() : value.toString());
        return;
    }
    const QString pattern = sqliteText(sqlite3_value_text(argv[1]), sqlite3_value_bytes(argv[1]));
    resultText(ctx, vb::FormatVariant(value, pattern));
}

void fnVal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_int(ctx, 0); return; }
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER || sqlite3_value_type(argv[0]) == SQLITE_FLOAT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const QString text = sqliteText(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]));
    const Currency c = vb::ValCur(text);
    // Past the money range the number is read as a double, as Val reads it.
    if (c.isOverflow()) { sqlite3_result_double(ctx, vb::Val(text)); }
    else if (c.raw() % Currency::Scale == 0) { sqlite3_result_int64(ctx, c.wholeUnits()); }
    else { sqlite3_result_double(ctx, c.toDouble()); }
}

void fnNz(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL) { sqlite3_result_value(ctx, argv[0]); return; }
    if (argc > 1) { sqlite3_result_value(ctx, argv[1]); } else { sqlite3_result_int(ctx, 0); }
}

int fieldTypeOfDecl(const char *decl)
{
    if (!decl) { return adEmpty; }
    const QString d = QString::fromLatin1(decl).toUpper();
    if (d.contains(QLatin1String("INT"))) { return adInteger; }
    if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME"))) { return adDBTimeStamp; }
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("TEXT")) || d.contains(QLatin1String("CLOB"))) {
        return adVarWChar;
    }
    if (d.contains(QLatin1String("BLOB"))) { return adLongVarBinary; }
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) || d.contains(QLatin1String("DOUB"))
        || d.contains(QLatin1String("MONEY")) || d.contains(QLatin1String("NUM")) || d.contains(QLatin1String("DEC"))) {
        return adCurrency;
    }
    return adVarWChar;
}

bool looksLikeCanonicalDate(const QString &s)
{
    // "yyyy-MM-dd HH:mm:ss"
    if (s.size() != 19) { return false; }
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
    return re.match(s).hasMatch();
}

// Skips blanks and comments from position i; returns the new position.
int skipSpaceAndComments(const QString &s, int i)
{
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace() || c == QLatin1Char(';')) { ++i; continue; }
        if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n')) { ++i; }
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const int e = int(s.indexOf(QLatin1String("*/"), i + 2));
            i = (e < 0) ? n : e + 2;
            continue;
        }
        break;
    }
    return i;
}

class Statement {
public:
    Statement(sqlite3 *db, const QString &sql)
    {
        const QByteArray utf8 = sql.toUtf8();
        const char *tail = nullptr;
        const int rc = sqlite3_prepare_v2(db, utf8.constData(), utf8.size(), &m_stmt, &tail);
        if (rc != SQLITE_OK) {
            const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw QeSqlError(rc, msg);
        }
        if (!m_stmt) {
            throw QeSqlError(SQLITE_MISUSE, QStringLiteral("The SQL text holds no statement"));
        }
        if (tail) {
            const QString rest = QString::fromUtf8(tail);
            if (skipSpaceAndComments(rest, 0) < rest.size()) {
                sqlite3_finalize(m_stmt);
                m_stmt = nullptr;
                throw QeSqlError(ErrMultipleStatements,
                                 QStringLiteral("Only one SQL statement may be run at a time"));
            }
        }
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    sqlite3_stmt *get() const { return m_stmt; }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

class SqliteConnection : public QeConnection {
public:
    explicit SqliteConnection(sqlite3 *db) : m_db(db) {}
    ~SqliteConnection() override { close(); }

    bool isOpen() const override { return m_db != nullptr; }

    void close() override
    {
        if (m_db) {
            sqlite3_close_v2(m_db);
            m_db = nullptr;
        }
    }

    sqlite3 *db() const
    {
        if (!m_db) { throw QeSqlError(SQLITE_MISUSE, QStringLiteral("Operation is not allowed when the object is closed.")); }
        return m_db;
    }

    [[noreturn]] void fail(int rc) const
    {
        throw QeSqlError(rc, QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

    int execute(const QString &sql) override { return executeParams(sql, {}); }

    int executeParams(const QString &sql, const QVariantList &params) override
    {
        sqlite3 *d = db();
        Statement st(d, sql);
        bind(st.get(), params);
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {}
        if (rc != SQLITE_DONE) { fail(rc); }
        // A statement that changes no table reports no rows.
        return sqlite3_stmt_readonly(st.get()) ? 0 : sqlite3_changes(d);
    }

    void bind(sqlite3_stmt *st, const QVariantList &params)
    {
        for (int i = 0; i < params.size(); ++i) {
            const QVariant &v = params[i];
            const int k = i + 1;
            if (!v.isValid() || v.isNull()) { sqlite3_bind_null(st, k); continue; }
            if (v.metaType() == QMetaType::fromType<Currency>()) {
                // A figure that left the range is no value to store.
                const Currency c = v.value<Currency>();
                if (c.isOverflow()) { throw QeSqlError(6, QStringLiteral("Overflow")); }
                sqlite3_bind_double(st, k, c.toDouble());
                continue;
            }
            switch (v.metaType().id()) {
            case QMetaType::Bool: sqlite3_bind_int(st, k, v.toBool() ? -1 : 0); break;
            case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::Long:
            case QMetaType::Short: case QMetaType::UShort:
                sqlite3_bind_int64(st, k, v.toLongLong());
                break;
            case QMetaType::Double: case QMetaType::Float: {
                // Numbers are stored as money, at four decimals; one past its range is refused.
                const Currency c = Currency::fromDouble(v.toDouble());
                if (c.isOverflow()) { throw QeSqlError(6, QStringLiteral("Overflow")); }
                sqlite3_bind_double(st, k, c.toDouble());
                break;
            }
            case QMetaType::QDateTime: case QMetaType::QDate: {
                const QByteArray b = vb::SqlDateText(vb::CDate(v)).toUtf8();
                sqlite3_bind_text(st, k, b.constData(), b.size(), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                sqlite3_bind_blob(st, k, b.constData(), b.size(), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray b = v.toString().toUtf8();
                sqlite3_bind_text(st, k, b.constData(), b.size(), SQLITE_TRANSIENT);
                break;
            }
            }
        }
    }

    QeRowSet query(const QString &sql) override
    {
        sqlite3 *d = db();
        Statement st(d, sql);
        QeRowSet rs;
        const int n = sqlite3_column_count(st.get());
        rs.fields.resize(size_t(n));
        std::vector<int> declType(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            QeField &f = rs.fields[size_t(i)];
            f.name = QString::fromUtf8(sqlite3_column_name(st.get(), i));
            declType[size_t(i)] = fieldTypeOfDecl(sqlite3_column_decltype(st.get(), i));
            f.type = declType[size_t(i)] == adEmpty ? adVarWChar : declType[size_t(i)];
            if (const char *t = sqlite3_column_table_name(st.get(), i)) { f.table = QString::fromUtf8(t); }
        }
        std::vector<bool> typed(static_cast<size_t>(n), false);
        for (int i = 0; i < n; ++i) { typed[size_t(i)] = declType[size_t(i)] != adEmpty; }
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i) {
                const int dt = declType[size_t(i)];
                QVariant v;
                switch (sqlite3_column_type(st.get(), i)) {
                case SQLITE_NULL:
                    break;
                case SQLITE_INTEGER:
                    v = QVariant(qlonglong(sqlite3_column_int64(st.get(), i)));
                    if (dt == adCurrency) { v = QVariant::fromValue(Currency::fromUnits(v.toLongLong())); }
                    if (!typed[size_t(i)]) { rs.fields[size_t(i)].type = adInteger; typed[size_t(i)] = true; }
                    break;
                case SQLITE_FLOAT:
                    v = QVariant::fromValue(Currency::fromDouble(sqlite3_column_double(st.get(), i)));
                    if (!typed[size_t(i)]) { rs.fields[size_t(i)].type = adCurrency; typed[size_t(i)] = true; }
                    break;
                case SQLITE_TEXT: {
                    const QString s = sqliteText(sqlite3_column_text(st.get(), i), sqlite3_column_bytes(st.get(), i));
                    if (dt == adDBTimeStamp || (dt == adEmpty && looksLikeCanonicalDate(s))) {
                        const QDateTime t = vb::FromSqlDateText(s);
                        v = t.isValid() ? QVariant(t) : QVariant(s);
                        if (!typed[size_t(i)] && t.isValid()) { rs.fields[size_t(i)].type = adDBTimeStamp; typed[size_t(i)] = true; }
                    } else {
                        v = QVariant(s);
                        if (!typed[size_t(i)]) { rs.fields[size_t(i)].type = adVarWChar; typed[size_t(i)] = true; }
                    }
                    break;
                }
                default:
                    v = QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(st.get(), i)),
                                            sqlite3_column_bytes(st.get(), i)));
                    if (!typed[size_t(i)]) { rs.fields[size_t(i)].type = adLongVarBinary; typed[size_t(i)] = true; }
                    break;
                }
                rs.cells.push_back(std::move(v));
            }
        }
        if (rc != SQLITE_DONE) { fail(rc); }
        return rs;
    }

    void begin() override { execute(QStringLiteral("BEGIN")); }
    void commit() override { execute(QStringLiteral("COMMIT")); }
    void rollback() override
    {
        if (inTransaction()) { execute(QStringLiteral("ROLLBACK")); }
    }
    bool inTransaction() const override { return m_db && !sqlite3_get_autocommit(m_db); }

    QStringList tables() override
    {
        const QeRowSet rs = query(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid"));
        QStringList out;
        for (const QVariant &v : rs.cells) { out << v.toString().trimmed(); }
        return out;
    }

    QStringList columns(const QString &table) override
    {
        const QeRowSet rs = query(QStringLiteral("PRAGMA table_info(\"%1\")").arg(QString(table).replace(QLatin1Char('"'), QLatin1String("\"\""))));
        QStringList out;
        const int nf = int(rs.fields.size());
        for (int r = 0; r < rs.rowCount(); ++r) { out << rs.cells[size_t(r * nf + 1)].toString(); }
        return out;
    }

    QStringList primaryKey(const QString &table) override
    {
        const QeRowSet rs = query(QStringLiteral("PRAGMA table_info(\"%1\")").arg(QString(table).replace(QLatin1Char('"'), QLatin1String("\"\""))));
        const int nf = int(rs.fields.size());
        QList<QPair<int, QString>> keys;
        for (int r = 0; r < rs.rowCount(); ++r) {
            const int pk = rs.cells[size_t(r * nf + 5)].toInt();
            if (pk > 0) { keys.append({pk, rs.cells[size_t(r * nf + 1)].toString()}); }
        }
        std::sort(keys.begin(), keys.end());
        QStringList out;
        for (const auto &k : keys) { out << k.second; }
        return out;
    }

    qint64 lastInsertId() override { return sqlite3_last_insert_rowid(db()); }

    QString describe() const override { return QStringLiteral("SQLCipher"); }

private:
    sqlite3 *m_db = nullptr;
};

void registerFunctions(sqlite3 *db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "iif", 3, flags, nullptr, fnIif, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ucase", 1, flags, nullptr, fnUcase, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "lcase", 1, flags, nullptr, fnLcase, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "Format", 1, flags, nullptr, fnFormat, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "Format", 2, flags, nullptr, fnFormat, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "Val", 1, flags, nullptr, fnVal, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "Nz", 1, flags, nullptr, fnNz, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "Nz", 2, flags, nullptr, fnNz, nullptr, nullptr, nullptr);
}

} // namespace

bool HasSecondStatement(const QString &sql)
{
    // Used where a text is checked before it reaches a provider without its own check.
    bool inQuote = false;
    QChar q;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (inQuote) {
            if (c == q) { inQuote = false; }
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) { inQuote = true; q = c; continue; }
        if (c == QLatin1Char('-') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char('-')) {
            while (i < sql.size() && sql[i] != QLatin1Char('\n')) { ++i; }
            continue;
        }
        if (c == QLatin1Char(';')) {
            return skipSpaceAndComments(sql, i + 1) < sql.size();
        }
    }
    return false;
}

std::shared_ptr<QeConnection> OpenSqlCipherConnection(const QString &path, const QString &key)
{
    if (!QFileInfo(path).isFile()) {
        throw QeSqlError(SQLITE_CANTOPEN, QStringLiteral("Could not find file '%1'.").arg(path));
    }
    sqlite3 *db = nullptr;
    const QByteArray p = QFile::encodeName(path);
    int rc = sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("Cannot open the database file");
        sqlite3_close_v2(db);
        throw QeSqlError(rc, msg);
    }
    auto conn = std::make_shared<SqliteConnection>(db);
    const QByteArray k = key.toUtf8();
    rc = sqlite3_key(db, k.constData(), k.size());
    if (rc != SQLITE_OK) { conn->fail(rc); }
    conn->execute(QStringLiteral("PRAGMA cipher_page_size = 4096"));
    // A wrong key or a file that is not a database shows on the first read.
    conn->query(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    conn->execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    conn->execute(QStringLiteral("PRAGMA cache_size = -65536"));
    conn->execute(QStringLiteral("PRAGMA journal_mode = DELETE"));
    sqlite3_busy_timeout(db, 5000);
    registerFunctions(db);
    return conn;
}
