#pragma once
// A client-side record set: a fully fetched snapshot of a query's rows with a current row,
// a filter, and (for sets opened editable over one table) adding, changing and deleting rows.
// Reading a closed set, or a row when there is none, raises QeSqlError, as the program's
// callers expect.

#include "platform/QeError.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <stdexcept>
#include <vector>

class QeConnection;

// A database error: the number and description of the provider's error.
class QeSqlError : public QeError {
public:
    using QeError::QeError;
};

// Field types reported as ADO data-type numbers.
enum QeFieldType : int {
    adEmpty = 0,
    adDouble = 5,
    adCurrency = 6,
    adDate = 7,
    adBoolean = 11,
    adInteger = 3,
    adBigInt = 20,
    adDBTimeStamp = 135,
    adVarWChar = 202,
    adLongVarBinary = 205,
};

struct QeField {
    QString name;
    int type = adVarWChar;
    QString table;      // the table the column comes from, when it is a plain column
};

// The raw result of a query: columns and rows of values (null values are invalid variants;
// money and REAL numbers are Currency, dates QDateTime, integers qlonglong, text QString).
struct QeRowSet {
    std::vector<QeField> fields;
    std::vector<QVariant> cells;     // row-major, fields.size() values per row
    int rowCount() const { return fields.empty() ? 0 : int(cells.size() / fields.size()); }
};

class QeRecordset {
public:
    enum { adStateClosed = 0, adStateOpen = 1 };

    QeRecordset() = default;

    // ---- state ----
    int State() const { return m_open ? adStateOpen : adStateClosed; }
    bool IsOpen() const { return m_open; }
    void Close();
    // The connection an editable set writes through; none for a read-only or detached set.
    bool IsDetached() const { return !m_conn; }
    void Detach() { m_conn.reset(); }

    // ---- position ----
    bool IsEOF() const;
    bool IsBOF() const;
    int RecordCount() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    // 1-based position of the current row among the visible rows; -1 when there is none.
    int AbsolutePosition() const;
    void SetAbsolutePosition(int position);

    // ---- fields ----
    int FieldCount() const;
    QString FieldName(int index) const;
    int FieldType(int index) const;
    int FieldType(const QString &name) const { return FieldType(FieldIndexOrThrow(name)); }
    // -1 when no field has that name (names compare ignoring case).
    int FieldIndex(const QString &name) const;
    bool HasField(const QString &name) const { return FieldIndex(name) >= 0; }
    QVariant Value(int index) const;
    QVariant Value(const QString &name) const;
    bool IsNull(const QString &name) const { return isNullValue(Value(name)); }
    bool IsNull(int index) const { return isNullValue(Value(index)); }
    // The value as text the way the program always turned values into text; null gives "".
    QString Text(const QString &name) const;
    QString Text(int index) const;
    static bool isNullValue(const QVariant &v) { return !v.isValid() || v.isNull(); }

    // ---- filter ----
    // ADO filter texts: "Field = 'x' AND Other > 5", "Name LIKE '*abc*'", OR, parentheses,
    // #dates#. An empty text removes the filter. A filter that cannot be read raises.
    void SetFilter(const QString &filter);
    QString Filter() const { return m_filter; }

    // ---- editing (sets opened editable over one table) ----
    void AddNew();
    void SetValue(const QString &name, const QVariant &value);
    void SetValue(int index, const QVariant &value);
    // Writes the pending new or changed row; raises on failure (the row stays pending).
    void Update();
    void CancelUpdate();
    // Deletes the current row from the table and the set.
    void Delete();
    // Runs the set's query again (the filter is kept).
    void Requery();
    bool EditPending() const { return m_editMode != EditNone; }

    // Rows as [field][row], from the current row on, at most nRows (-1: all).
    std::vector<std::vector<QVariant>> GetRows(int nRows = -1) const;

    // ---- made by the data-access object ----
    void open(QeRowSet &&data, const QString &sql, std::shared_ptr<QeConnection> conn,
              bool editable);
    QString Source() const { return m_sql; }
    bool IsEditable() const { return m_editable; }

private:
    enum EditMode { EditNone, EditAdd, EditChange };
    void requireOpen() const;
    void requireRow() const;
    int FieldIndexOrThrow(const QString &name) const;
    int physicalRow() const { return m_view[size_t(m_pos)]; }
    void rebuildView();
    QString baseTable() const;
    QString keyColumn() const;

    bool m_open = false;
    bool m_editable = false;
    QString m_sql;
    QeRowSet m_data;
    std::vector<int> m_view;        // visible rows (filter applied), as physical row numbers
    int m_pos = 0;                  // index into m_view; -1 is BOF, m_view.size() EOF
    QString m_filter;
    std::shared_ptr<QeConnection> m_conn;
    EditMode m_editMode = EditNone;
    std::vector<QVariant> m_editBuffer;
    std::vector<bool> m_editTouched;
};

using QeRecordsetPtr = std::shared_ptr<QeRecordset>;
