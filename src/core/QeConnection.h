#pragma once
// One open database connection behind the data-access object: the encrypted program database
// (SQLCipher) or an ODBC data source. Every member raises QeSqlError on failure.

#include "core/QeRecordset.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <string>

// A query read row by row, each value read where the engine holds it: what query() fetches,
// without keeping the rows (lists of many rows). Field names are known from the start; field
// types, as query() reports them, are complete after the last row.
class QeRowReader {
public:
    virtual ~QeRowReader() = default;
    // Moves to the next row; false after the last. Raises QeSqlError on failure.
    virtual bool next() = 0;
    virtual const std::vector<QeField> &fields() const = 0;
    // A value of the current row as query() gives it.
    virtual QVariant value(int field) const = 0;
    // vb::CStr of value(field) (the way the program turns values into text) as UTF-8, added
    // to out; a null adds nothing.
    virtual void appendText(int field, std::string &out) const = 0;
    // A number of the current row as the engine holds it, before it becomes Currency (an
    // integer or a REAL as a double; 0 for a null or a text): for sums the engine would make.
    virtual double number(int field) const = 0;
};

class QeConnection {
public:
    virtual ~QeConnection() = default;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    // Runs one action statement; the number of rows it changed.
    virtual int execute(const QString &sql) = 0;
    // Runs one statement with bound values (?-placeholders).
    virtual int executeParams(const QString &sql, const QVariantList &params) = 0;
    // Runs one query and fetches every row.
    virtual QeRowSet query(const QString &sql) = 0;
    // Runs one query to be read row by row. Raises QeSqlError when it cannot run.
    virtual std::unique_ptr<QeRowReader> reader(const QString &sql);
    // Runs one query and reads every value of every row the way the engine hands it over,
    // keeping none; the number of rows. What query() costs beyond this is ours.
    virtual qint64 scan(const QString &sql) { return query(sql).rowCount(); }
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
    // User tables, in the provider's order.
    virtual QStringList tables() = 0;
    // Columns of a table, in their order; the key column(s) flagged.
    virtual QStringList columns(const QString &table) = 0;
    virtual QStringList primaryKey(const QString &table) = 0;
    virtual qint64 lastInsertId() = 0;
    virtual QString describe() const = 0;
    // True once a statement has failed because the engine found the file damaged or cut short
    // (it stays so: no later statement mends the file).
    virtual bool foundDamaged() const { return false; }
};

// A transaction on a connection for as long as the object lives: begun when it is made, and
// rolled back when it ends without commit(), however that comes about (a statement refused, an
// error of any kind passing through), so that nothing of it stays unless commit() said so.
class QeTransaction {
public:
    // Begins; raises QeSqlError when the connection is missing or closed, or will not begin.
    explicit QeTransaction(std::shared_ptr<QeConnection> conn) : m_conn(std::move(conn))
    {
        if (!m_conn || !m_conn->isOpen()) {
            throw QeSqlError(3704, QStringLiteral("Operation is not allowed when the object is closed."));
        }
        m_conn->begin();
        m_open = true;
    }
    ~QeTransaction()
    {
        if (!isOpen()) { return; }
        try {
            m_conn->rollback();
        } catch (...) {
            // An engine that cannot roll back drops the transaction when its connection closes.
        }
    }
    QeTransaction(const QeTransaction &) = delete;
    QeTransaction &operator=(const QeTransaction &) = delete;

    // Raises QeSqlError when the commit fails; the transaction is then rolled back as the
    // object ends.
    void commit()
    {
        m_conn->commit();
        m_open = false;
    }
    // Begun and not committed, and not ended by the engine itself (a failure it rolled back).
    bool isOpen() const { return m_open && m_conn->isOpen() && m_conn->inTransaction(); }

private:
    std::shared_ptr<QeConnection> m_conn;
    bool m_open = false;
};

// Opens an existing SQLCipher database file with its key. Raises on a missing file, a wrong
// key or a file that is not a database.
std::shared_ptr<QeConnection> OpenSqlCipherConnection(const QString &path, const QString &key);
// Opens an ODBC data source through the driver manager with a connect string.
std::shared_ptr<QeConnection> OpenOdbcConnection(const QString &connectString);

// Benchmarks watch the queries a window runs: the watcher sees the text of every query a
// connection runs (query() and reader(), not scan()) until it is removed with an empty one.
using QeQueryWatcher = std::function<void(const QString &sql)>;
void SetQueryWatcher(QeQueryWatcher watcher);
void NoteQuery(const QString &sql);

// True when the text holds more than one SQL statement (comments and blanks aside).
bool HasSecondStatement(const QString &sql);

// A text as the database takes it, on every path in (SQL texts and bound values alike): NULs
// and halves of surrogate pairs that stand alone are dropped, as the windows' text cleaning
// drops them, instead of reaching the file as "?" or ending an SQL text early. Other texts
// come back as they are.
QString StorableText(const QString &text);
