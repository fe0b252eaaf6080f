// The program database: SQLCipher through its C API.
#include "core/QeConnection.h"

#include "platform/Currency.h"
#include "platform/QeText.h"
#include "platform/VB.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

namespace {

constexpr int ErrMultipleStatements = 9001;

// scan() reads values for their cost only; they end here, so no read can be left out.
volatile qint64 g_scanSink = 0;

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

// The parts of a text in the stored date form "yyyy-MM-dd HH:mm:ss" that names a real date
// and time; false for any other text.
// True when the text has the stored date form "yyyy-MM-dd HH:mm:ss" (digits and separators;
// the date itself may not exist).
bool hasStoredDateShape(const unsigned char *p, int bytes)
{
    if (bytes != 19) { return false; }
    for (int i = 0; i < 19; ++i) {
        const unsigned char c = p[i];
        const bool ok = (i == 4 || i == 7) ? c == '-' : i == 10 ? c == ' ' : (i == 13 || i == 16) ? c == ':'
                                                                                                : (c >= '0' && c <= '9');
        if (!ok) { return false; }
    }
    return true;
}

bool storedDateParts(const unsigned char *p, int bytes, int part[6])
{
    static const int at[6] = {0, 5, 8, 11, 14, 17};
    static const int len[6] = {4, 2, 2, 2, 2, 2};
    if (!hasStoredDateShape(p, bytes)) { return false; }
    for (int k = 0; k < 6; ++k) {
        int v = 0;
        for (int i = at[k]; i < at[k] + len[k]; ++i) { v = v * 10 + (p[i] - '0'); }
        part[k] = v;
    }
    return QDate::isValid(part[0], part[1], part[2]) && QTime::isValid(part[3], part[4], part[5]);
}

// Format(date column, pattern) over many rows: the stored date text is read in place and the
// pattern once per statement (kept with the statement's constant argument).
bool formatStoredDate(sqlite3_context *ctx, sqlite3_value **argv)
{
    int part[6];
    if (sqlite3_value_type(argv[1]) != SQLITE_TEXT
        || !storedDateParts(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]), part)) {
        return false;
    }
    auto *pattern = static_cast<const vb::DatePattern *>(sqlite3_get_auxdata(ctx, 1));
    std::unique_ptr<vb::DatePattern> made;
    if (!pattern) {
        made = std::make_unique<vb::DatePattern>(sqliteText(sqlite3_value_text(argv[1]), sqlite3_value_bytes(argv[1])));
        pattern = made.get();
    }
    static thread_local std::string out;
    out.clear();
    pattern->appendUtf8(out, part[0], part[1], part[2], part[3], part[4], part[5]);
    sqlite3_result_text(ctx, out.data(), int(out.size()), SQLITE_TRANSIENT);
    if (made) {
        sqlite3_set_auxdata(ctx, 1, made.release(), [](void *p) { delete static_cast<vb::DatePattern *>(p); });
    }
    return true;
}

void fnFormat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    if (argc >= 2 && sqlite3_value_type(argv[0]) == SQLITE_TEXT && formatStoredDate(ctx, argv)) { return; }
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

// Sum, total and avg as the books add. The books keep money, rates and quantities as figures
// of at most four decimals, stored as the double nearest each; such terms are added exactly,
// as whole ten-thousandths, and the result is the double nearest that exact figure. Added as
// floating-point numbers, large sums gain digits past the paisa (nine times
// 99,99,99,99,999.99 and 0.03 came to 899999999999.9401). A term that is no such figure
// (1.0/3, 0.00005, a value past the money range) makes the whole aggregate SQL's own, bit for
// bit, so nothing is rounded to a figure it never was. Integers alone give SQL's own integer
// sum (an overflow is its error); no term gives SQL's own NULL, or 0.0 for total. The state
// lives in memory SQLite hands over zeroed.
struct BookSum {
    // The exact sum in ten-thousandths while every term is a figure; kept as bytes, as SQLite
    // gives an aggregate's state no more than 8-byte alignment.
    unsigned char unitBytes[16];
    qint64 integers;        // SQL's own integer sum, while every term is an integer
    double approx;          // SQL's own floating-point sum: each term added in turn
    qint64 count;
    bool real;              // a term was no integer
    bool integerOverflow;
    bool notFigures;        // a term was no figure: the aggregate is SQL's own

    __int128 units() const
    {
        __int128 u;
        std::memcpy(&u, unitBytes, sizeof u);
        return u;
    }
    // Adds to the exact sum; false (the sum unchanged) past 128 bits.
    bool addUnits(__int128 k)
    {
        __int128 u = units();
        if (__builtin_add_overflow(u, k, &u)) { return false; }
        std::memcpy(unitBytes, &u, sizeof u);
        return true;
    }
};

// The figure of at most four decimals a double holds, in ten-thousandths: the double's shortest
// decimal text when that has at most four decimals and lies in the money range; none otherwise.
std::optional<qint64> figureUnits(double d)
{
    // Below 2^37 the product is within 0.3 of the nearest whole number of ten-thousandths when
    // there is a figure at all, and that figure is the only one whose nearest double is d.
    constexpr double fastLimit = 137438953472.0;   // 2^37
    if (std::fabs(d) < fastLimit) {
        const qint64 k = std::llround(d * double(Currency::Scale));
        if (double(k) / double(Currency::Scale) == d) { return k; }
        return std::nullopt;
    }
    // Past it a double may stand for two figures four decimals apart; its shortest text says which.
    if (!(std::fabs(d) < 1.0e15)) { return std::nullopt; }
    char text[48];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, d, std::chars_format::fixed);
    if (ec != std::errc()) { return std::nullopt; }
    __int128 k = 0;
    int decimals = -1;
    for (const char *p = text; p < end; ++p) {
        if (*p == '-') { continue; }
        if (*p == '.') { decimals = 0; continue; }
        k = k * 10 + (*p - '0');
        if (decimals >= 0) { ++decimals; }
    }
    if (decimals > 4) { return std::nullopt; }
    for (int i = std::max(decimals, 0); i < 4; ++i) { k *= 10; }
    if (k > std::numeric_limits<qint64>::max()) { return std::nullopt; }
    return qint64(d < 0 ? -k : k);
}

// The double nearest units ten-thousandths, divided by `count`.
double nearestDouble(__int128 units, qint64 count = 1)
{
    constexpr __int128 exact = __int128(1) << 53;
    if (count == 1 && units > -exact && units < exact) { return double(qint64(units)) / double(Currency::Scale); }
    if (count == 1) {
        // Past 2^53 through the decimal text, which from_chars reads to the nearest double
        // (whatever the locale's decimal mark).
        char text[64];
        char *const end = text + sizeof text;
        char *p = end;
        unsigned __int128 u = units < 0 ? -static_cast<unsigned __int128>(units) : static_cast<unsigned __int128>(units);
        for (int i = 0; i < 4; ++i, u /= 10) { *--p = char('0' + int(u % 10)); }
        *--p = '.';
        do { *--p = char('0' + int(u % 10)); u /= 10; } while (u);
        if (units < 0) { *--p = '-'; }
        double d = 0.0;
        std::from_chars(p, end, d);
        return d;
    }
    return double(static_cast<long double>(units) / (static_cast<long double>(Currency::Scale) * static_cast<long double>(count)));
}

void fnBookSumStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (type == SQLITE_NULL) { return; }
    auto *sum = static_cast<BookSum *>(sqlite3_aggregate_context(ctx, sizeof(BookSum)));
    if (!sum) { sqlite3_result_error_nomem(ctx); return; }
    ++sum->count;
    if (type == SQLITE_INTEGER) {
        const qint64 i = sqlite3_value_int64(argv[0]);
        sum->approx += double(i);
        if (!sum->real && !sum->integerOverflow) {
            sum->integerOverflow = __builtin_add_overflow(sum->integers, i, &sum->integers);
        }
        if (!sum->notFigures) {
            sum->notFigures = !sum->addUnits(__int128(i) * Currency::Scale);
        }
        return;
    }
    // A REAL, or a text or blob that is no number, which SQL reads as the double its text begins with.
    const double d = sqlite3_value_double(argv[0]);
    sum->real = true;
    sum->approx += d;
    if (sum->notFigures) { return; }
    const std::optional<qint64> k = figureUnits(d);
    sum->notFigures = !k || !sum->addUnits(*k);
}

const BookSum *bookSumOf(sqlite3_context *ctx)
{
    const auto *sum = static_cast<const BookSum *>(sqlite3_aggregate_context(ctx, 0));
    return sum && sum->count > 0 ? sum : nullptr;
}

void fnBookSumFinal(sqlite3_context *ctx)
{
    const BookSum *sum = bookSumOf(ctx);
    if (!sum) { sqlite3_result_null(ctx); return; }
    if (!sum->real) {
        if (sum->integerOverflow) { sqlite3_result_error(ctx, "integer overflow", -1); }
        else { sqlite3_result_int64(ctx, sum->integers); }
        return;
    }
    sqlite3_result_double(ctx, sum->notFigures ? sum->approx : nearestDouble(sum->units()));
}

void fnBookTotalFinal(sqlite3_context *ctx)
{
    const BookSum *sum = bookSumOf(ctx);
    if (!sum) { sqlite3_result_double(ctx, 0.0); return; }
    sqlite3_result_double(ctx, sum->notFigures ? sum->approx : nearestDouble(sum->units()));
}

void fnBookAvgFinal(sqlite3_context *ctx)
{
    const BookSum *sum = bookSumOf(ctx);
    if (!sum) { sqlite3_result_null(ctx); return; }
    sqlite3_result_double(ctx, sum->notFigures ? sum->approx / double(sum->count) : nearestDouble(sum->units(), sum->count));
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

// A failure that shows the file itself damaged or cut short, not a fault of the statement.
bool showsDamage(int rc)
{
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

// Where a connection notes that the engine found its file damaged; its readers note it too.
using DamageNote = std::shared_ptr<bool>;

class Statement {
public:
    Statement(sqlite3 *db, const QString &sql, const DamageNote &damage)
    {
        const QByteArray utf8 = StorableText(sql).toUtf8();
        const char *tail = nullptr;
        const int rc = sqlite3_prepare_v2(db, utf8.constData(), utf8.size(), &m_stmt, &tail);
        if (rc != SQLITE_OK) {
            if (showsDamage(rc)) { *damage = true; }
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

// Reads a query's rows in place. The values are what the record sets have always held: money
// and REAL numbers Currency, integers qlonglong, text QString, and dates QDateTime (a text in a
// DATETIME column, or a computed text in the stored date form that names a real date).
class SqliteReader final : public QeRowReader {
public:
    SqliteReader(sqlite3 *db, const QString &sql, DamageNote damage)
        : m_db(db), m_damage(std::move(damage)), m_st(db, sql, m_damage)
    {
        sqlite3_stmt *st = m_st.get();
        const int n = sqlite3_column_count(st);
        m_fields.resize(size_t(n));
        m_declType.resize(size_t(n));
        m_typed.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            QeField &f = m_fields[size_t(i)];
            f.name = QString::fromUtf8(sqlite3_column_name(st, i));
            m_declType[size_t(i)] = fieldTypeOfDecl(sqlite3_column_decltype(st, i));
            f.type = m_declType[size_t(i)] == adEmpty ? adVarWChar : m_declType[size_t(i)];
            if (const char *t = sqlite3_column_table_name(st, i)) { f.table = QString::fromUtf8(t); }
            m_typed[size_t(i)] = m_declType[size_t(i)] != adEmpty;
            if (!m_typed[size_t(i)]) { ++m_untyped; }
        }
    }

    bool next() override
    {
        if (m_done) { return false; }
        const int rc = sqlite3_step(m_st.get());
        if (rc == SQLITE_DONE) {
            m_done = true;
            return false;
        }
        if (rc != SQLITE_ROW) {
            if (showsDamage(rc)) { *m_damage = true; }
            throw QeSqlError(rc, QString::fromUtf8(sqlite3_errmsg(m_db)));
        }
        // A computed column takes its type from the first value that tells it.
        for (int i = 0; m_untyped > 0 && i < int(m_fields.size()); ++i) {
            if (!m_typed[size_t(i)]) { noteType(i); }
        }
        return true;
    }

    const std::vector<QeField> &fields() const override { return m_fields; }

    QVariant value(int i) const override
    {
        sqlite3_stmt *st = m_st.get();
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_NULL:
            return QVariant();
        case SQLITE_INTEGER: {
            const qlonglong v = sqlite3_column_int64(st, i);
            if (m_declType[size_t(i)] == adCurrency) { return QVariant::fromValue(Currency::fromUnits(v)); }
            return QVariant(v);
        }
        case SQLITE_FLOAT:
            return QVariant::fromValue(Currency::fromDouble(sqlite3_column_double(st, i)));
        case SQLITE_TEXT: {
            const QString s = sqliteText(sqlite3_column_text(st, i), sqlite3_column_bytes(st, i));
            if (dateCandidate(i)) {
                const QDateTime t = vb::FromSqlDateText(s);
                if (t.isValid()) { return QVariant(t); }
            }
            return QVariant(s);
        }
        default:
            return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
        }
    }

    void appendText(int i, std::string &out) const override
    {
        // The value is looked up once and read through its own accessors: a list reads a
        // million of them. (The connection is used by one thread only.)
        sqlite3_value *v = sqlite3_column_value(m_st.get(), i);
        switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            return;
        case SQLITE_INTEGER: {
            const qlonglong n = sqlite3_value_int64(v);
            if (m_declType[size_t(i)] == adCurrency) { Currency::fromUnits(n).appendPlainText(out); }
            else { vb::AppendWholeNumber(out, n); }
            return;
        }
        case SQLITE_FLOAT:
            Currency::fromDouble(sqlite3_value_double(v)).appendPlainText(out);
            return;
        case SQLITE_TEXT: {
            const unsigned char *p = sqlite3_value_text(v);
            const int bytes = sqlite3_value_bytes(v);
            const int dt = m_declType[size_t(i)];
            if (dt == adDBTimeStamp || (dt == adEmpty && hasStoredDateShape(p, bytes))) {
                const QDateTime t = vb::FromSqlDateText(sqliteText(p, bytes));
                if (t.isValid()) {
                    out += vb::GeneralDateText(t).toStdString();
                    return;
                }
            }
            // Text goes over as it is stored.
            out.append(reinterpret_cast<const char *>(p), std::size_t(bytes));
            return;
        }
        default:
            out += vb::CStr(value(i)).toStdString();
            return;
        }
    }

    double number(int i) const override
    {
        switch (sqlite3_column_type(m_st.get(), i)) {
        case SQLITE_INTEGER: return double(sqlite3_column_int64(m_st.get(), i));
        case SQLITE_FLOAT: return sqlite3_column_double(m_st.get(), i);
        default: return 0;
        }
    }

private:
    // A text of a DATETIME column, or of a computed column in the stored date form, is read as
    // a date when it names one (call only for a text value).
    bool dateCandidate(int i) const
    {
        const int dt = m_declType[size_t(i)];
        if (dt == adDBTimeStamp) { return true; }
        return dt == adEmpty
            && hasStoredDateShape(sqlite3_column_text(m_st.get(), i), sqlite3_column_bytes(m_st.get(), i));
    }

    void noteType(int i)
    {
        sqlite3_stmt *st = m_st.get();
        int type = -1;
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_NULL: return;
        case SQLITE_INTEGER: type = adInteger; break;
        case SQLITE_FLOAT: type = adCurrency; break;
        case SQLITE_TEXT:
            if (dateCandidate(i)) {
                // A text in the date form that names no date leaves the column untyped.
                if (!vb::FromSqlDateText(sqliteText(sqlite3_column_text(st, i), sqlite3_column_bytes(st, i))).isValid()) {
                    return;
                }
                type = adDBTimeStamp;
            } else {
                type = adVarWChar;
            }
            break;
        default: type = adLongVarBinary; break;
        }
        m_fields[size_t(i)].type = type;
        m_typed[size_t(i)] = true;
        --m_untyped;
    }

    sqlite3 *m_db;
    DamageNote m_damage;
    Statement m_st;
    std::vector<QeField> m_fields;
    std::vector<int> m_declType;
    std::vector<bool> m_typed;
    int m_untyped = 0;
    bool m_done = false;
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
        if (showsDamage(rc)) { *m_damage = true; }
        throw QeSqlError(rc, QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

    bool foundDamaged() const override { return *m_damage; }

    int execute(const QString &sql) override { return executeParams(sql, {}); }

    int executeParams(const QString &sql, const QVariantList &params) override
    {
        sqlite3 *d = db();
        Statement st(d, sql, m_damage);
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
                const QByteArray b = StorableText(v.toString()).toUtf8();
                sqlite3_bind_text(st, k, b.constData(), b.size(), SQLITE_TRANSIENT);
                break;
            }
            }
        }
    }

    qint64 scan(const QString &sql) override
    {
        sqlite3 *d = db();
        Statement st(d, sql, m_damage);
        const int n = sqlite3_column_count(st.get());
        qint64 rows = 0;
        qint64 sink = 0;
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            ++rows;
            for (int i = 0; i < n; ++i) {
                switch (sqlite3_column_type(st.get(), i)) {
                case SQLITE_INTEGER: sink += sqlite3_column_int64(st.get(), i); break;
                case SQLITE_FLOAT: sink += qint64(sqlite3_column_double(st.get(), i)); break;
                case SQLITE_TEXT: sink += sqlite3_column_text(st.get(), i)[0] + sqlite3_column_bytes(st.get(), i); break;
                case SQLITE_BLOB: sqlite3_column_blob(st.get(), i); sink += sqlite3_column_bytes(st.get(), i); break;
                default: break;
                }
            }
        }
        if (rc != SQLITE_DONE) { fail(rc); }
        g_scanSink = sink;
        return rows;
    }

    QeRowSet query(const QString &sql) override
    {
        NoteQuery(sql);
        SqliteReader r(db(), sql, m_damage);
        QeRowSet rs;
        const int n = int(r.fields().size());
        while (r.next()) {
            for (int i = 0; i < n; ++i) { rs.cells.push_back(r.value(i)); }
        }
        rs.fields = r.fields();
        return rs;
    }

    std::unique_ptr<QeRowReader> reader(const QString &sql) override
    {
        NoteQuery(sql);
        return std::make_unique<SqliteReader>(db(), sql, m_damage);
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
    DamageNote m_damage = std::make_shared<bool>(false);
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
    // In place of SQL's own sum, total and avg (names are matched without letter case: Sum and SUM too).
    sqlite3_create_function_v2(db, "sum", 1, flags, nullptr, nullptr, fnBookSumStep, fnBookSumFinal, nullptr);
    sqlite3_create_function_v2(db, "total", 1, flags, nullptr, nullptr, fnBookSumStep, fnBookTotalFinal, nullptr);
    sqlite3_create_function_v2(db, "avg", 1, flags, nullptr, nullptr, fnBookSumStep, fnBookAvgFinal, nullptr);
}

QeQueryWatcher &queryWatcher()
{
    static QeQueryWatcher watcher;
    return watcher;
}

} // namespace

void SetQueryWatcher(QeQueryWatcher watcher) { queryWatcher() = std::move(watcher); }

void NoteQuery(const QString &sql)
{
    if (const QeQueryWatcher &w = queryWatcher()) { w(sql); }
}

QString StorableText(const QString &text)
{
    const QChar *p = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && !p[i].isNull() && !p[i].isSurrogate()) { ++i; }
    if (i == n || (!QeText::HasLoneSurrogate(text) && !text.contains(QChar(0)))) { return text; }
    QString s = text;
    s.remove(QChar(0));
    return QeText::WithoutLoneSurrogates(s);
}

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
    // Only the thread that opens a connection uses it, so its calls take no lock of their own
    // (a list reads a million values through it).
    int rc = sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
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
    // A wrong key or a file that is not a database shows on the first read. An empty file
    // reads as a database without tables: no database of this program either.
    const QeRowSet schema = conn->query(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    if (schema.cells.empty() || schema.cells.front().toLongLong() == 0) {
        throw QeSqlError(SQLITE_NOTADB, QStringLiteral("file is not a database (it holds no tables)"));
    }
    conn->execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    conn->execute(QStringLiteral("PRAGMA cache_size = -65536"));
    conn->execute(QStringLiteral("PRAGMA journal_mode = DELETE"));
    sqlite3_busy_timeout(db, 5000);
    registerFunctions(db);
    return conn;
}
