#pragma once
// Record objects: one row of one table held in typed properties. A record object loads a row
// by a criteria text and builds the SQL texts that insert, update or delete a row; it never
// runs an insert, update or delete itself (windows collect the texts and run them in one
// transaction through cSQL).
//
// Every record class of the program is this one engine driven by a table descriptor: the
// table name, the key column and the columns in property order (alphabetical, letter case
// ignored, "_" before letters), each with its kind and, for texts, the width the
// stored-procedure text declares. A class declares its columns once, with an X-macro list
// (see Users_class.h), which gives it one typed getter and setter per column.
//
// Literals in the texts:
//   text      "'" + value + "'"   nothing escaped: callers clean texts with GetCleanText
//   integer   decimal digits, "-" for negatives
//   money     Currency::toPlainText(): "18", "2.5", "-0.3"
//   date      "'" + "yyyy-MM-dd HH:mm:ss" + "'" (day zero is '1899-12-30 00:00:00')

#include "platform/Currency.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>
#include <variant>
#include <vector>

enum class QeColKind { Text, Integer, Money, Date };

struct QeColumnDef {
    QString name;       // the property's name; GetRec reads the field of this name
    QeColKind kind = QeColKind::Text;
    int size = 0;       // width of a text column in the procedure text
    QString sqlName;    // the name the built SQL texts write; empty means the same as name
    const QString &nameInSql() const { return sqlName.isEmpty() ? name : sqlName; }
};

struct QeTableDef {
    QString table;
    QString key;
    std::vector<QeColumnDef> columns;   // property order
    int keyIndex = -1;

    // Builds a descriptor; renames give the SQL-text spelling of columns whose texts spell
    // them apart from their property (property name, name in the texts).
    static QeTableDef make(const QString &table, const QString &key, std::vector<QeColumnDef> columns,
                           std::initializer_list<std::pair<QString, QString>> renames = {});
};

template <QeColKind K> struct QeKindTraits;
template <> struct QeKindTraits<QeColKind::Text> { using type = QString; using param = const QString &; };
template <> struct QeKindTraits<QeColKind::Integer> { using type = int; using param = int; };
template <> struct QeKindTraits<QeColKind::Money> { using type = Currency; using param = Currency; };
template <> struct QeKindTraits<QeColKind::Date> { using type = QDateTime; using param = const QDateTime &; };

class QeRecord {
public:
    using Value = std::variant<QString, int, Currency, QDateTime>;

    virtual ~QeRecord() = default;

    // Loads the first row of "Select * from T", plus "  Where " and the criteria when the
    // criteria is not blank. Null fields keep the properties' previous values. False, with
    // nothing changed, when no row matches or anything fails (nothing is shown).
    bool GetRec(const QString &strCriteria = QString());
    QString GetDeleteQry(const QString &strCriteria = QString()) const;
    QString GetUpdateQry(const QString &strCriteria = QString()) const;
    QString GetInsertQry_NoPKey() const;
    QString GetInsertQry() const;
    // The largest key + 1 (1 for an empty table); a failing query raises QeSqlError.
    int NextAvailableID() const;
    // Creates the SQL Server insert procedure; false when cSQL is not connected or the texts
    // fail (they always do on this program's database).
    bool CreateSP_InsertRecord() const;
    QString GetInsertQry_SP() const;
    QString GetIdentityInsertQry(bool IsON) const;

    // The two texts CreateSP_InsertRecord runs: the removal text, then the creation text.
    QStringList CreateSP_InsertRecordTexts() const;

    const QeTableDef &tableDef() const { return *m_def; }
    // Generic access by property position (the typed accessors of the classes use these).
    const Value &valueAt(int column) const { return m_values[size_t(column)]; }
    // Stores a value of the column's own kind; false (nothing stored) for another kind.
    bool setValueAt(int column, const Value &value);
    // The SQL literal of a column's current value.
    QString literalAt(int column) const;

    // A row read back with GetRec holds its texts as stored. Before it goes into an update
    // again, the texts a window does not replace are quoted for the SQL text (each apostrophe
    // doubled), just as a window's own texts are cleaned: every text reaches a statement
    // escaped exactly once.
    void QuoteStoredTexts();

protected:
    explicit QeRecord(const QeTableDef &def);
    QeRecord(const QeRecord &) = default;
    QeRecord &operator=(const QeRecord &) = default;

    template <QeColKind K> typename QeKindTraits<K>::type get(int column) const
    {
        return std::get<typename QeKindTraits<K>::type>(m_values[size_t(column)]);
    }
    template <QeColKind K> void set(int column, typename QeKindTraits<K>::param v)
    {
        m_values[size_t(column)] = typename QeKindTraits<K>::type(v);
    }

private:
    QString whereClause(const QString &strCriteria) const;
    QString insertText(bool withKey) const;

    const QeTableDef *m_def;
    std::vector<Value> m_values;
};

// ---- X-macro helpers for the record classes ------------------------------------------------
// A column list is a macro COLS(X) expanding to X(Name, Kind, Size) per column, in property
// order, Kind being Text, Integer, Money or Date and Size the text width (0 for other kinds).

#define QE_RECORD_COLUMN_ENUM(Name, Kind, Size) col_##Name,

#define QE_RECORD_PROPERTY(Name, Kind, Size)                                                    \
    QeKindTraits<QeColKind::Kind>::type Name() const { return get<QeColKind::Kind>(col_##Name); } \
    void set##Name(QeKindTraits<QeColKind::Kind>::param vData) { set<QeColKind::Kind>(col_##Name, vData); }

#define QE_RECORD_COLUMN_DEF(Name, Kind, Size) \
    QeColumnDef{QStringLiteral(#Name), QeColKind::Kind, Size, QString()},

// Declares the column positions and the typed properties of a class from its column list.
#define QE_RECORD_CLASS_BODY(COLS)                          \
public:                                                     \
    enum Column { COLS(QE_RECORD_COLUMN_ENUM) ColumnCount }; \
    COLS(QE_RECORD_PROPERTY)
