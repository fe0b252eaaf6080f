/*
 * Runs the single record engine that every record class shares: a QeTableDef names the table, its
 * key and its columns, and a QeRecord keeps one variant value per column in that order. Values
 * start at per-kind defaults and are replaced through the typed setters or by GetRec, which
 * converts each database field to its column's kind. They leave as SQL literals through literalAt.
 * The update, insert and procedure texts walk the columns in descriptor order, most of them
 * skipping the key column at keyIndex. Only GetRec, NextAvailableID and CreateSP_InsertRecord
 * reach the database, through cSQL.
 */
#include "records/masters/QeRecord.h"

#include "core/QeGlobals.h"
#include "core/QeRecordset.h"
#include "core/clsQeSQLServer.h"
#include "platform/VB.h"

#include <limits>
#include <optional>

namespace {

// Joins the lines of each procedure text into one string.
const QString CrLf = QStringLiteral("\r\n");

// Defaults of a fresh record: empty text, 0, zero money and day zero. The alternative chosen here
// fixes each column's variant index, which setValueAt and the std::get calls of the accessors
// depend on.
QeRecord::Value initialValue(QeColKind kind)
{
    switch (kind) {
    case QeColKind::Text: return QString();
    case QeColKind::Integer: return 0;
    case QeColKind::Money: return Currency();
    case QeColKind::Date: return vb::DayZero();
    }
    return QString();
}

// Parameter type of a column in the insert procedure; only text columns use their size, so a Text
// column of size 50 gives "nvarchar (50)".
QString procedureType(const QeColumnDef &c)
{
    switch (c.kind) {
    case QeColKind::Text: return QStringLiteral("nvarchar (") + QString::number(c.size) + QLatin1Char(')');
    case QeColKind::Integer: return QStringLiteral("int");
    case QeColKind::Money: return QStringLiteral("money");
    case QeColKind::Date: return QStringLiteral("Date");
    }
    return QString();
}

bool isCurrency(const QVariant &v) { return v.metaType() == QMetaType::fromType<Currency>(); }

// Numbers that a database field can hold, as money; nullopt when the value is no number.
std::optional<Currency> numberOf(const QVariant &v)
{
    // Currency passes through unchanged; integers, floating values and strings are range-checked
    // or parsed below.
    if (isCurrency(v)) { return v.value<Currency>(); }
    switch (v.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::Bool: {
        bool ok = false;
        // Bool lands here too and gives 0 or 1.
        const qlonglong n = v.toLongLong(&ok);
        // Largest whole count that, multiplied by Currency::Scale, still fits int64; anything
        // larger in magnitude counts as no number.
        constexpr qlonglong limit = std::numeric_limits<int64_t>::max() / Currency::Scale;
        if (!ok || n > limit || n < -limit) { return std::nullopt; }
        return Currency::fromUnits(n);
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // Written as a negated pair so that NaN, which fails both comparisons, is rejected along
        // with values too large.
        if (!(d < 9.2e14 && d > -9.2e14)) { return std::nullopt; }
        return Currency::fromDouble(d);
    }
    case QMetaType::QString:
        return Currency::parse(v.toString());
    default:
        return std::nullopt;
    }
}

// Converts a non-null field value to a property of the given kind; false when it cannot.
bool convertField(const QVariant &v, QeColKind kind, QeRecord::Value &out)
{
    switch (kind) {
    case QeColKind::Text:
        // Money read into a text column is written in its plain form, and a datetime as SQL date
        // text, before the generic string conversion is tried.
        if (isCurrency(v)) { out = v.value<Currency>().toPlainText(); return true; }
        if (v.metaType().id() == QMetaType::QDateTime) { out = vb::SqlDateText(v.toDateTime()); return true; }
        if (!v.canConvert<QString>()) { return false; }
        out = v.toString();
        return true;
    case QeColKind::Integer: {
        const std::optional<Currency> n = numberOf(v);
        if (!n) { return false; }
        // The money value is reduced to a whole number by toLongHalfEven; a result outside int's
        // range fails this conversion and with it the whole GetRec.
        const int64_t whole = n->toLongHalfEven();
        if (whole > std::numeric_limits<int>::max() || whole < std::numeric_limits<int>::min()) { return false; }
        out = int(whole);
        return true;
    }
    case QeColKind::Money: {
        const std::optional<Currency> n = numberOf(v);
        if (!n) { return false; }
        out = *n;
        return true;
    }
    case QeColKind::Date: {
        QDateTime d;
        if (v.metaType().id() == QMetaType::QDateTime) {
            d = v.toDateTime();
        } else if (v.metaType().id() == QMetaType::QString) {
            // Text is read first as the SQL date text, then through vb::CDate when that gives no
            // valid date.
            d = vb::FromSqlDateText(v.toString());
            if (!d.isValid()) { d = vb::CDate(v); }
        } else if (const std::optional<Currency> days = numberOf(v)) {
            // A day count from day zero, the time of day as its fraction (years 100 to 9999).
            if (days->abs() > Currency(3000000)) { return false; }
            // raw() is the day count in Currency units, so multiplying by milliseconds per day
            // over Scale yields milliseconds: 1.5 days gives 129,600,000 ms, noon of the day after
            // day zero.
            d = vb::DayZero().addMSecs(days->raw() * (86400000 / Currency::Scale));
        }
        // Any other field type leaves d invalid, so the date fails to convert.
        if (!d.isValid()) { return false; }
        out = d;
        return true;
    }
    }
    return false;
}

} // namespace

// Each rename sets sqlName on every column whose property name matches; a rename naming no column
// changes nothing. keyIndex ends at the last column named like the key, and the assert stops a
// debug build when no column is.
QeTableDef QeTableDef::make(const QString &table, const QString &key, std::vector<QeColumnDef> columns,
                            std::initializer_list<std::pair<QString, QString>> renames)
{
    QeTableDef def;
    def.table = table;
    def.key = key;
    def.columns = std::move(columns);
    for (const auto &[property, inSql] : renames) {
        for (QeColumnDef &c : def.columns) {
            if (c.name == property) { c.sqlName = inSql; }
        }
    }
    for (int i = 0; i < int(def.columns.size()); ++i) {
        if (def.columns[size_t(i)].name == key) { def.keyIndex = i; }
    }
    Q_ASSERT(def.keyIndex >= 0);
    return def;
}

// One default per column in descriptor order, so the values line up with m_def->columns and each
// holds its kind's variant alternative.
QeRecord::QeRecord(const QeTableDef &def) : m_def(&def)
{
    m_values.reserve(def.columns.size());
    for (const QeColumnDef &c : def.columns) { m_values.push_back(initialValue(c.kind)); }
}

bool QeRecord::setValueAt(int column, const Value &value)
{
    if (column < 0 || column >= int(m_values.size())) { return false; }
    // The value must hold the same alternative as the column already does: an int offered to a
    // Money column is refused and false returned.
    if (value.index() != m_values[size_t(column)].index()) { return false; }
    m_values[size_t(column)] = value;
    return true;
}

QString QeRecord::literalAt(int column) const
{
    const Value &v = m_values[size_t(column)];
    switch (m_def->columns[size_t(column)].kind) {
    // No escaping happens here, so a text must already have its apostrophes doubled, for instance
    // by QuoteStoredTexts.
    case QeColKind::Text: return QLatin1Char('\'') + std::get<QString>(v) + QLatin1Char('\'');
    case QeColKind::Integer: return QString::number(std::get<int>(v));
    case QeColKind::Money: return std::get<Currency>(v).toPlainText();
    case QeColKind::Date: return vb::SqlDate(std::get<QDateTime>(v));
    }
    return QString();
}

QString QeRecord::whereClause(const QString &strCriteria) const
{
    // A blank or all-space criteria gives no Where clause, so GetRec reads the first row of the
    // whole table and the delete and update texts cover every row.
    if (vb::Trim(strCriteria).isEmpty()) { return QString(); }
    return QStringLiteral("  Where ") + strCriteria;
}

bool QeRecord::GetRec(const QString &strCriteria)
{
    if (!cSQL) { return false; }
    const QString sql = QStringLiteral("Select * from ") + m_def->table + whereClause(strCriteria);
    try {
        QeRecordsetPtr rs = cSQL->GetRecordset(sql, true, 3, 3, 3, false);
        // No recordset or an empty one: the record keeps its values.
        if (!rs || rs->IsEOF()) {
            cSQL->DisconnectRecordset(rs);
            return false;
        }
        // The whole row is converted first, so that a failure leaves the object as it was.
        std::vector<Value> loaded = m_values;
        for (size_t i = 0; i < m_def->columns.size(); ++i) {
            const QeColumnDef &c = m_def->columns[i];
            const QVariant v = rs->Value(c.name);
            if (QeRecordset::isNullValue(v)) { continue; }
            if (!convertField(v, c.kind, loaded[i])) {
                cSQL->DisconnectRecordset(rs);
                return false;
            }
        }
        // Released before the converted row replaces the values in one move.
        cSQL->DisconnectRecordset(rs);
        m_values = std::move(loaded);
        return true;
    } catch (const QeSqlError &) {
        return false;
    } catch (const std::exception &) {
        return false;
    }
}

QString QeRecord::GetDeleteQry(const QString &strCriteria) const
{
    return QStringLiteral(" Delete  From ") + m_def->table + whereClause(strCriteria);
}

QString QeRecord::GetUpdateQry(const QString &strCriteria) const
{
    QStringList pairs;
    for (int i = 0; i < int(m_def->columns.size()); ++i) {
        // The key is never set by an update; the criteria picks the row.
        if (i == m_def->keyIndex) { continue; }
        // Each pair reads like [Remarks] = 'text', the name bracketed in its SQL spelling.
        pairs << QLatin1Char('[') + m_def->columns[size_t(i)].nameInSql() + QStringLiteral("] = ") + literalAt(i);
    }
    return QStringLiteral(" Update ") + m_def->table + QStringLiteral(" Set ") + pairs.join(QLatin1Char(','))
           + whereClause(strCriteria);
}

QString QeRecord::insertText(bool withKey) const
{
    QStringList names;
    QStringList values;
    for (int i = 0; i < int(m_def->columns.size()); ++i) {
        // withKey false leaves the key column out of both lists, which stay in step column for
        // column.
        if (!withKey && i == m_def->keyIndex) { continue; }
        names << QLatin1Char('[') + m_def->columns[size_t(i)].nameInSql() + QLatin1Char(']');
        values << literalAt(i);
    }
    return QStringLiteral(" Insert into ") + m_def->table + QStringLiteral(" (") + names.join(QLatin1Char(','))
           + QStringLiteral(" ) Values (") + values.join(QLatin1Char(',')) + QStringLiteral(" )");
}

QString QeRecord::GetInsertQry_NoPKey() const { return insertText(false); }

QString QeRecord::GetInsertQry() const { return insertText(true); }

int QeRecord::NextAvailableID() const
{
    if (!cSQL) {
        throw QeSqlError(3704, QStringLiteral("Operation is not allowed when the object is closed."));
    }
    return cSQL->GetNextID(QStringLiteral("Select Max(") + m_def->key + QStringLiteral(") From ") + m_def->table);
}

QStringList QeRecord::CreateSP_InsertRecordTexts() const
{
    const QString proc = QStringLiteral("ins_") + m_def->table;
    const QStringList removal = {
        QStringLiteral("IF EXISTS (SELECT name"),
        QStringLiteral("         From sysobjects"),
        QStringLiteral("         Where Name = '") + proc + QLatin1Char('\''),
        QStringLiteral("         AND        type = 'P')"),
        QStringLiteral("    DROP PROCEDURE ") + proc,
    };

    // The procedure takes every column but the key, whose new value it returns instead.
    std::vector<const QeColumnDef *> cols;
    for (int i = 0; i < int(m_def->columns.size()); ++i) {
        if (i != m_def->keyIndex) { cols.push_back(&m_def->columns[size_t(i)]); }
    }
    // One line per column from prefix plus text, with a comma after every line but the last: for
    // columns A (int) and B (money) and prefix " @p", " @pA int," then " @pB money".
    auto listLines = [&cols](const QString &prefix, auto text) {
        QStringList lines;
        for (size_t i = 0; i < cols.size(); ++i) {
            lines << prefix + text(*cols[i]) + (i + 1 < cols.size() ? QStringLiteral(",") : QString());
        }
        return lines;
    };

    const QString &key = m_def->key;
    QStringList creation;
    creation << QStringLiteral("CREATE PROCEDURE dbo.") + proc;
    creation << listLines(QStringLiteral(" @p"),
                          [](const QeColumnDef &c) { return c.nameInSql() + QLatin1Char(' ') + procedureType(c); });
    creation << QStringLiteral("AS") << QStringLiteral("BEGIN") << QStringLiteral("    SET NOCOUNT ON")
             << QStringLiteral("    DECLARE @new") + key + QStringLiteral(" INT")
             << QStringLiteral("    Insert ") + m_def->table << QStringLiteral("    (");
    creation << listLines(QStringLiteral("        "), [](const QeColumnDef &c) { return c.nameInSql(); });
    creation << QStringLiteral("    )") << QStringLiteral("    Values") << QStringLiteral("    (");
    creation << listLines(QStringLiteral("        @p"), [](const QeColumnDef &c) { return c.nameInSql(); });
    creation << QStringLiteral("    )")
             << QStringLiteral("    SELECT @new") + key + QStringLiteral(" = @@IDENTITY")
             << QStringLiteral("    SELECT new") + key + QStringLiteral(" = @new") + key
             << QStringLiteral("End");

    // The removal text comes first, so the creation text never meets an existing procedure of the
    // same name.
    return {removal.join(CrLf), creation.join(CrLf)};
}

bool QeRecord::CreateSP_InsertRecord() const
{
    if (!cSQL || !cSQL->IsConnected()) { return false; }
    // Both texts go through one transaction call, whose result is this method's result.
    return cSQL->Execute_TransactionQueries(CreateSP_InsertRecordTexts());
}

QString QeRecord::GetInsertQry_SP() const
{
    QStringList params;
    for (int i = 0; i < int(m_def->columns.size()); ++i) {
        if (i == m_def->keyIndex) { continue; }
        // Parameters are passed by name, @p plus the SQL spelling, so their order need not match
        // the procedure's.
        params << QStringLiteral("@p") + m_def->columns[size_t(i)].nameInSql() + QStringLiteral(" = ") + literalAt(i);
    }
    return QStringLiteral("EXEC dbo.ins_") + m_def->table + QLatin1Char(' ') + params.join(QLatin1Char(','));
}

QString QeRecord::GetIdentityInsertQry(bool IsON) const
{
    return QStringLiteral("Set Identity_Insert ") + m_def->table
           + (IsON ? QStringLiteral(" ON") : QStringLiteral(" OFF"));
}

void QeRecord::QuoteStoredTexts()
{
    // Doubles each apostrophe in every text column, so it's becomes it''s; texts without one are
    // left as they are. A second call doubles them again.
    const auto &columns = tableDef().columns;
    for (int i = 0; i < int(columns.size()); ++i) {
        if (columns[size_t(i)].kind != QeColKind::Text) { continue; }
        QString text = std::get<QString>(valueAt(i));
        if (!text.contains(QLatin1Char('\''))) { continue; }
        text.replace(QLatin1Char('\''), QLatin1String("''"));
        // setValueAt accepts the text because the column is of kind Text.
        setValueAt(i, text);
    }
}
