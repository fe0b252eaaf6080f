/*
 * Keeps a query's result in memory and walks it as a recordset: a row set of fields and row-major
 * cells, a view listing the rows the current filter lets through, a position in that view, and a
 * buffer for the row being edited. FilterParser turns filter text into a tree of FilterNode
 * comparisons, and evalFilter runs that tree on each row when rebuildView builds the view. AddNew,
 * or the first SetValue on a row, opens an edit. Update writes it through the connection as a
 * parameterised INSERT or UPDATE against the one base table, keyed by a single primary-key column,
 * and CancelUpdate drops it. Most members throw through requireOpen until open has run.
 */
#include "core/QeRecordset.h"

#include "core/QeConnection.h"
#include "platform/Currency.h"
#include "platform/VB.h"

#include <QRegularExpression>

#include <functional>

namespace {

constexpr int ErrClosed = 3704;
constexpr int ErrNoCurrentRecord = 3021;
constexpr int ErrNoField = 3265;
constexpr int ErrFilter = 3001;
constexpr int ErrNotUpdatable = 3251;

// ---- filter expressions --------------------------------------------------------------------

struct FilterNode {
    // And and Or join two subtrees. A Compare holds a field index into the row, its operator, the
    // value and, for LIKE, the pattern as an anchored regular expression.
    enum Kind { And, Or, Compare } kind = Compare;
    std::unique_ptr<FilterNode> left, right;
    int field = -1;
    QString op;
    QVariant value;       // invalid: NULL
    QRegularExpression like;
};

// Recursive descent over the filter text: parseOr reads OR, parseAnd reads AND, and parseTerm
// reads parentheses or one comparison. AND therefore binds tighter and both join from the left, so
// "A=1 OR B=2 AND C=3" becomes Or(A=1, And(B=2, C=3)). Any text it cannot read throws the filter
// error.
class FilterParser {
public:
    FilterParser(const QString &text, const std::vector<QeField> &fields) : m_s(text), m_fields(fields) {}

    std::unique_ptr<FilterNode> parse()
    {
        auto n = parseOr();
        skip();
        // Text left over after a whole expression, such as a stray ")", is refused rather than
        // ignored.
        if (m_i < m_s.size()) { fail(); }
        return n;
    }

private:
    [[noreturn]] void fail() const
    {
        throw QeSqlError(ErrFilter, QStringLiteral("Arguments are of the wrong type, are out of acceptable range, or are in conflict with one another."));
    }
    void skip() { while (m_i < m_s.size() && m_s[m_i].isSpace()) { ++m_i; } }
    // Matches a word, ignoring case, only when no letter, digit or underscore follows it, so "OR"
    // is not found at the start of a field named "Orders".
    bool keyword(const char *kw)
    {
        skip();
        const QString k = QString::fromLatin1(kw);
        if (m_s.mid(m_i, k.size()).compare(k, Qt::CaseInsensitive) == 0) {
            const int after = int(m_i + k.size());
            if (after >= m_s.size() || !(m_s[after].isLetterOrNumber() || m_s[after] == QLatin1Char('_'))) {
                m_i = after;
                return true;
            }
        }
        return false;
    }
    std::unique_ptr<FilterNode> parseOr()
    {
        auto l = parseAnd();
        while (keyword("OR")) {
            auto n = std::make_unique<FilterNode>();
            n->kind = FilterNode::Or;
            n->left = std::move(l);
            n->right = parseAnd();
            l = std::move(n);
        }
        return l;
    }
    std::unique_ptr<FilterNode> parseAnd()
    {
        auto l = parseTerm();
        while (keyword("AND")) {
            auto n = std::make_unique<FilterNode>();
            n->kind = FilterNode::And;
            n->left = std::move(l);
            n->right = parseTerm();
            l = std::move(n);
        }
        return l;
    }
    std::unique_ptr<FilterNode> parseTerm()
    {
        skip();
        if (m_i < m_s.size() && m_s[m_i] == QLatin1Char('(')) {
            ++m_i;
            auto n = parseOr();
            skip();
            if (m_i >= m_s.size() || m_s[m_i] != QLatin1Char(')')) { fail(); }
            ++m_i;
            return n;
        }
        auto n = std::make_unique<FilterNode>();
        n->field = parseField();
        n->op = parseOp();
        parseValue(*n);
        return n;
    }
    // A name in brackets may hold any character except "]". A bare name runs over letters, digits,
    // "_" and ".", so "Items.Qty" stays one name. The first field whose name matches, ignoring
    // case, wins, and a name that matches none is refused.
    int parseField()
    {
        skip();
        QString name;
        if (m_i < m_s.size() && m_s[m_i] == QLatin1Char('[')) {
            const qsizetype e = m_s.indexOf(QLatin1Char(']'), m_i);
            if (e < 0) { fail(); }
            name = m_s.mid(m_i + 1, e - m_i - 1);
            m_i = int(e + 1);
        } else {
            const int b = m_i;
            while (m_i < m_s.size() && (m_s[m_i].isLetterOrNumber() || m_s[m_i] == QLatin1Char('_') || m_s[m_i] == QLatin1Char('.'))) { ++m_i; }
            name = m_s.mid(b, m_i - b);
        }
        for (size_t k = 0; k < m_fields.size(); ++k) {
            if (m_fields[k].name.compare(name, Qt::CaseInsensitive) == 0) { return int(k); }
        }
        fail();
    }
    QString parseOp()
    {
        skip();
        // Two-character operators are tried first, so "<=" is not read as "<" followed by a stray
        // "=".
        static const char *ops[] = {"<=", ">=", "<>", "=", "<", ">"};
        for (const char *op : ops) {
            const QString o = QString::fromLatin1(op);
            if (m_s.mid(m_i, o.size()) == o) { m_i += int(o.size()); return o; }
        }
        if (keyword("LIKE")) { return QStringLiteral("LIKE"); }
        fail();
    }
    void parseValue(FilterNode &n)
    {
        skip();
        if (m_i >= m_s.size()) { fail(); }
        const QChar c = m_s[m_i];
        // Either quote mark opens a text value, and the same mark doubled stands for itself:
        // 'O''Brien' gives O'Brien.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString v;
            ++m_i;
            while (true) {
                if (m_i >= m_s.size()) { fail(); }
                if (m_s[m_i] == c) {
                    if (m_i + 1 < m_s.size() && m_s[m_i + 1] == c) { v += c; m_i += 2; continue; }
                    ++m_i;
                    break;
                }
                v += m_s[m_i++];
            }
            n.value = v;
        } else if (c == QLatin1Char('#')) {
            const qsizetype e = m_s.indexOf(QLatin1Char('#'), m_i + 1);
            if (e < 0) { fail(); }
            const QDateTime d = vb::CDate(m_s.mid(m_i + 1, e - m_i - 1));
            if (!d.isValid()) { fail(); }
            n.value = d;
            m_i = int(e + 1);
        } else if (keyword("NULL")) {
            n.value = QVariant();
        } else {
            // Any other value is read over digits, ".", "-" and "+" and must parse through
            // Currency::parse, so 12.5 is held as a Currency.
            const int b = m_i;
            while (m_i < m_s.size() && (m_s[m_i].isDigit() || m_s[m_i] == QLatin1Char('.') || m_s[m_i] == QLatin1Char('-') || m_s[m_i] == QLatin1Char('+'))) { ++m_i; }
            const auto num = Currency::parse(m_s.mid(b, m_i - b));
            if (!num) { fail(); }
            n.value = QVariant::fromValue(*num);
        }
        // LIKE turns "*" and "%" into ".*" and escapes every other character, then anchors both
        // ends and ignores case: 'Ab*' matches "abc" but not "xabc".
        if (n.op == QLatin1String("LIKE")) {
            QString pattern = n.value.toString();
            QString re;
            for (QChar ch : pattern) {
                if (ch == QLatin1Char('*') || ch == QLatin1Char('%')) { re += QLatin1String(".*"); }
                else { re += QRegularExpression::escape(QString(ch)); }
            }
            n.like = QRegularExpression(QLatin1Char('^') + re + QLatin1Char('$'),
                                        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        }
    }

    QString m_s;
    int m_i = 0;
    // A reference to the recordset's fields, so the parser must not outlive them.
    const std::vector<QeField> &m_fields;
};

// Compares a cell with a filter value: <0, 0, >0; nullopt when they cannot be compared.
std::optional<int> compareCell(const QVariant &cell, const QVariant &value)
{
    // Two NULLs compare equal, while one NULL against a value has no order.
    const bool cellNull = QeRecordset::isNullValue(cell);
    const bool valueNull = QeRecordset::isNullValue(value);
    if (cellNull || valueNull) {
        if (cellNull && valueNull) { return 0; }
        return std::nullopt;
    }
    // A date value needs the cell converted to a date; a cell that does not convert cannot be
    // compared.
    if (value.metaType().id() == QMetaType::QDateTime) {
        const QDateTime c = vb::CDate(cell);
        if (!c.isValid()) { return std::nullopt; }
        const QDateTime v = value.toDateTime();
        return c < v ? -1 : (c > v ? 1 : 0);
    }
    // Numbers compare as Currency when either side is numeric. A text cell takes this path only
    // when vb::IsNumeric accepts it: "12.5" against 3 gives 1, while "abc" against 3 falls through
    // to the text comparison.
    const bool cellNumeric = cell.metaType() == QMetaType::fromType<Currency>()
        || cell.metaType().id() == QMetaType::LongLong || cell.metaType().id() == QMetaType::Int;
    if (cellNumeric || value.metaType() == QMetaType::fromType<Currency>()) {
        const QString ct = cellNumeric ? QString() : cell.toString();
        if (cellNumeric || vb::IsNumeric(ct)) {
            const Currency a = Currency::fromVariant(cell);
            const Currency b = value.metaType() == QMetaType::fromType<Currency>()
                ? value.value<Currency>() : Currency::fromText(value.toString());
            return a < b ? -1 : (a > b ? 1 : 0);
        }
    }
    // A date cell against a value that is not a date converts the value instead.
    if (cell.metaType().id() == QMetaType::QDateTime) {
        const QDateTime v = vb::CDate(value);
        if (!v.isValid()) { return std::nullopt; }
        const QDateTime c = cell.toDateTime();
        return c < v ? -1 : (c > v ? 1 : 0);
    }
    // Everything else compares as text, ignoring case.
    return QString::compare(cell.toString(), value.toString(), Qt::CaseInsensitive);
}

// And and Or short-circuit, so the right subtree is skipped when the left one decides.
bool evalFilter(const FilterNode &n, const QVariant *row)
{
    switch (n.kind) {
    case FilterNode::And: return evalFilter(*n.left, row) && evalFilter(*n.right, row);
    case FilterNode::Or: return evalFilter(*n.left, row) || evalFilter(*n.right, row);
    case FilterNode::Compare: break;
    }
    const QVariant &cell = row[n.field];
    if (n.op == QLatin1String("LIKE")) {
        // LIKE never matches a NULL cell, and a Currency cell is matched against its plain-text
        // form.
        if (QeRecordset::isNullValue(cell)) { return false; }
        const QString text = cell.metaType() == QMetaType::fromType<Currency>()
            ? cell.value<Currency>().toPlainText() : cell.toString();
        return n.like.match(text).hasMatch();
    }
    const auto c = compareCell(cell, n.value);
    // When the two sides have no order, only "<>" holds: a NULL cell passes "Name <> 'x'" and
    // fails "Name = 'x'".
    if (!c) { return n.op == QLatin1String("<>") && !(QeRecordset::isNullValue(cell) && QeRecordset::isNullValue(n.value)); }
    if (n.op == QLatin1String("=")) { return *c == 0; }
    if (n.op == QLatin1String("<>")) { return *c != 0; }
    if (n.op == QLatin1String("<")) { return *c < 0; }
    if (n.op == QLatin1String(">")) { return *c > 0; }
    if (n.op == QLatin1String("<=")) { return *c <= 0; }
    return *c >= 0;
}

// Wraps a name in double quotes and doubles any quote inside it: a"b becomes "a""b".
QString quoteIdent(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

} // namespace

// ---- state ---------------------------------------------------------------------------------

void QeRecordset::open(QeRowSet &&data, const QString &sql, std::shared_ptr<QeConnection> conn,
                       bool editable)
{
    // Takes the rows and resets the filter and any edit; rebuildView then shows every row and puts
    // the position on the first.
    m_data = std::move(data);
    m_sql = sql;
    m_conn = std::move(conn);
    m_editable = editable;
    m_open = true;
    m_filter.clear();
    m_editMode = EditNone;
    rebuildView();
}

// Drops the rows and the connection. The filter text is kept, though a later open clears it.
void QeRecordset::Close()
{
    m_open = false;
    m_data = QeRowSet();
    m_view.clear();
    m_conn.reset();
    m_editMode = EditNone;
}

void QeRecordset::requireOpen() const
{
    if (!m_open) {
        throw QeSqlError(ErrClosed, QStringLiteral("Operation is not allowed when the object is closed."));
    }
}

// A current row means a position inside the view; BOF (-1) and EOF (the view's size) both lie
// outside it.
void QeRecordset::requireRow() const
{
    requireOpen();
    if (m_pos < 0 || m_pos >= int(m_view.size())) {
        throw QeSqlError(ErrNoCurrentRecord, QStringLiteral(
            "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record."));
    }
}

// Rebuilds the list of physical row numbers the filter lets through and moves to the first one; a
// blank filter lets every row through. A filter that fails to parse throws after the view has been
// cleared, and SetFilter repairs that.
void QeRecordset::rebuildView()
{
    m_view.clear();
    const int n = m_data.rowCount();
    m_view.reserve(size_t(n));
    if (m_filter.trimmed().isEmpty()) {
        for (int r = 0; r < n; ++r) { m_view.push_back(r); }
    } else {
        FilterParser parser(m_filter, m_data.fields);
        const auto node = parser.parse();
        const size_t nf = m_data.fields.size();
        for (int r = 0; r < n; ++r) {
            // Each row's cells start at r times the field count, and evalFilter indexes from there
            // by field number.
            if (evalFilter(*node, &m_data.cells[size_t(r) * nf])) { m_view.push_back(r); }
        }
    }
    m_pos = 0;
}

// ---- position ------------------------------------------------------------------------------

bool QeRecordset::IsEOF() const
{
    requireOpen();
    return m_pos >= int(m_view.size());
}

// An empty view is BOF as well as EOF.
bool QeRecordset::IsBOF() const
{
    requireOpen();
    return m_pos < 0 || m_view.empty();
}

int QeRecordset::RecordCount() const
{
    requireOpen();
    return int(m_view.size());
}

void QeRecordset::MoveFirst()
{
    requireOpen();
    m_pos = 0;
}

void QeRecordset::MoveLast()
{
    requireOpen();
    // On an empty view the position stays at 0, which IsEOF reports as EOF.
    m_pos = m_view.empty() ? 0 : int(m_view.size()) - 1;
}

void QeRecordset::MoveNext()
{
    requireOpen();
    // A step past the last row is allowed once and lands on EOF; only a MoveNext already at EOF
    // throws. With three rows, position 2 moves to 3, and the next call throws.
    if (m_pos >= int(m_view.size())) { requireRow(); }
    ++m_pos;
}

void QeRecordset::MovePrevious()
{
    requireOpen();
    // Likewise, a step back from the first row lands on BOF at -1, and only a further step back
    // throws.
    if (m_pos < 0) { requireRow(); }
    --m_pos;
}

// The 1-based position in the view, or -1 when there is no current row.
int QeRecordset::AbsolutePosition() const
{
    requireOpen();
    if (m_pos < 0 || m_pos >= int(m_view.size())) { return -1; }
    return m_pos + 1;
}

void QeRecordset::SetAbsolutePosition(int position)
{
    requireOpen();
    if (position < 1 || position > int(m_view.size())) { requireRow(); }
    m_pos = position - 1;
}

// ---- fields --------------------------------------------------------------------------------

int QeRecordset::FieldCount() const
{
    requireOpen();
    return int(m_data.fields.size());
}

QString QeRecordset::FieldName(int index) const
{
    requireOpen();
    if (index < 0 || index >= int(m_data.fields.size())) {
        throw QeSqlError(ErrNoField, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    }
    return m_data.fields[size_t(index)].name;
}

int QeRecordset::FieldType(int index) const
{
    requireOpen();
    if (index < 0 || index >= int(m_data.fields.size())) {
        throw QeSqlError(ErrNoField, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    }
    return m_data.fields[size_t(index)].type;
}

// Not guarded by requireOpen: a closed recordset has no fields, so the answer is -1. Exact names,
// ignoring case, are tried before any "Table.Column" suffix, so a column named "Qty" wins over
// "Items.Qty".
int QeRecordset::FieldIndex(const QString &name) const
{
    for (size_t i = 0; i < m_data.fields.size(); ++i) {
        if (m_data.fields[i].name.compare(name, Qt::CaseInsensitive) == 0) { return int(i); }
    }
    // Columns of a join in parentheses can come back named "Table.Column": the column's own
    // name finds them as well.
    for (size_t i = 0; i < m_data.fields.size(); ++i) {
        const QString &f = m_data.fields[i].name;
        const qsizetype dot = f.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0 && QStringView(f).mid(dot + 1).compare(name, Qt::CaseInsensitive) == 0) { return int(i); }
    }
    return -1;
}

int QeRecordset::FieldIndexOrThrow(const QString &name) const
{
    requireOpen();
    const int i = FieldIndex(name);
    if (i < 0) {
        throw QeSqlError(ErrNoField, QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal."));
    }
    return i;
}

QVariant QeRecordset::Value(int index) const
{
    requireRow();
    // An index out of range is passed to FieldName, which throws the no-field error.
    if (index < 0 || index >= int(m_data.fields.size())) { FieldName(index); }
    // During an edit, a touched field reads back its new value. In add mode an untouched field
    // reads as the NULL that AddNew put there, never as a value from the current row.
    if (m_editMode != EditNone && m_editTouched[size_t(index)]) { return m_editBuffer[size_t(index)]; }
    if (m_editMode == EditAdd) { return m_editBuffer[size_t(index)]; }
    return m_data.cells[size_t(physicalRow()) * m_data.fields.size() + size_t(index)];
}

QVariant QeRecordset::Value(const QString &name) const
{
    // In add mode the buffer is read without asking for a current row, so a new row's values can
    // be read even on an empty recordset.
    if (m_editMode == EditAdd) {
        const int i = FieldIndexOrThrow(name);
        return m_editBuffer[size_t(i)];
    }
    return Value(FieldIndexOrThrow(name));
}

QString QeRecordset::Text(int index) const
{
    return vb::CStr(Value(index));
}

QString QeRecordset::Text(const QString &name) const
{
    return Text(FieldIndexOrThrow(name));
}

// ---- filter --------------------------------------------------------------------------------

void QeRecordset::SetFilter(const QString &filter)
{
    requireOpen();
    const QString old = m_filter;
    m_filter = filter;
    // If the new filter does not parse, the old one is put back and its view rebuilt before the
    // error goes on, so the recordset stays usable. Either way the position returns to the first
    // row.
    try {
        rebuildView();
    } catch (...) {
        m_filter = old;
        rebuildView();
        throw;
    }
}

// Returns values by column, out[field][row], starting at the current row (BOF counts as the first)
// without moving. A negative nRows takes every row that is left. With five rows in view, position
// 1 and nRows 2, each column gets view rows 1 and 2; at EOF the columns are empty.
std::vector<std::vector<QVariant>> QeRecordset::GetRows(int nRows) const
{
    requireOpen();
    const size_t nf = m_data.fields.size();
    std::vector<std::vector<QVariant>> out(nf);
    const int start = std::max(m_pos, 0);
    const int end = (nRows < 0) ? int(m_view.size()) : std::min(int(m_view.size()), start + nRows);
    for (int r = start; r < end; ++r) {
        for (size_t f = 0; f < nf; ++f) {
            out[f].push_back(m_data.cells[size_t(m_view[size_t(r)]) * nf + f]);
        }
    }
    return out;
}

// ---- editing -------------------------------------------------------------------------------

QString QeRecordset::baseTable() const
{
    // Every field that names a table must name the same one, ignoring case. Fields from two tables
    // give an empty name, which makes Update and Delete refuse.
    QString table;
    for (const QeField &f : m_data.fields) {
        if (f.table.isEmpty()) { continue; }
        if (table.isEmpty()) { table = f.table; }
        else if (table.compare(f.table, Qt::CaseInsensitive) != 0) { return QString(); }
    }
    if (table.isEmpty()) {
        // A query without rows or columns from a table: read the table from "From <name>".
        static const QRegularExpression re(QStringLiteral("\\bfrom\\s+\\[?([A-Za-z_][A-Za-z0-9_]*)\\]?"),
                                           QRegularExpression::CaseInsensitiveOption);
        // "SELECT COUNT(*) FROM [Items]" gives Items.
        const auto m = re.match(m_sql);
        if (m.hasMatch()) { table = m.captured(1); }
    }
    return table;
}

// Edits need a primary key of exactly one column; a key over several columns, or no key, gives an
// empty name.
QString QeRecordset::keyColumn() const
{
    const QString table = baseTable();
    if (table.isEmpty() || !m_conn) { return QString(); }
    const QStringList keys = m_conn->primaryKey(table);
    return keys.size() == 1 ? keys.first() : QString();
}

void QeRecordset::AddNew()
{
    requireOpen();
    if (!m_editable || !m_conn) {
        throw QeSqlError(ErrNotUpdatable, QStringLiteral("Current Recordset does not support updating. This may be a limitation of the provider, or of the selected locktype."));
    }
    m_editMode = EditAdd;
    // Every field starts as NULL and untouched, so Update sends only the fields that SetValue
    // gave.
    m_editBuffer.assign(m_data.fields.size(), QVariant());
    m_editTouched.assign(m_data.fields.size(), false);
}

void QeRecordset::SetValue(const QString &name, const QVariant &value)
{
    SetValue(FieldIndexOrThrow(name), value);
}

void QeRecordset::SetValue(int index, const QVariant &value)
{
    requireOpen();
    if (!m_editable || !m_conn) {
        throw QeSqlError(ErrNotUpdatable, QStringLiteral("Current Recordset does not support updating. This may be a limitation of the provider, or of the selected locktype."));
    }
    if (index < 0 || index >= int(m_data.fields.size())) { FieldName(index); }
    // The first SetValue on a row starts a change: it needs a current row and copies that row's
    // cells into the buffer. In add mode the buffer already exists and is written directly.
    if (m_editMode == EditNone) {
        requireRow();
        m_editMode = EditChange;
        const size_t nf = m_data.fields.size();
        m_editBuffer.assign(m_data.cells.begin() + std::ptrdiff_t(size_t(physicalRow()) * nf),
                            m_data.cells.begin() + std::ptrdiff_t(size_t(physicalRow()) * nf + nf));
        m_editTouched.assign(nf, false);
    }
    m_editBuffer[size_t(index)] = value;
    m_editTouched[size_t(index)] = true;
}

void QeRecordset::Update()
{
    requireOpen();
    // With no edit open there is nothing to write.
    if (m_editMode == EditNone) { return; }
    const QString table = baseTable();
    const QString key = keyColumn();
    if (table.isEmpty() || key.isEmpty()) {
        throw QeSqlError(ErrNotUpdatable, QStringLiteral("Insufficient key column information for updating or refreshing."));
    }
    const size_t nf = m_data.fields.size();
    QStringList cols, marks;
    QVariantList params;
    // Only touched fields are written, in field order, each bound to a "?" placeholder.
    for (size_t i = 0; i < nf; ++i) {
        if (!m_editTouched[i]) { continue; }
        cols << quoteIdent(m_data.fields[i].name);
        marks << QStringLiteral("?");
        params << m_editBuffer[i];
    }
    const int keyIndex = FieldIndex(key);
    if (m_editMode == EditAdd) {
        // An insert with no touched field lets the database fill in every column.
        const QString sql = cols.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdent(table))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoteIdent(table), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        m_conn->executeParams(sql, params);
        // The new row's key is the value given for the key column if one was set, else the
        // connection's last insert id.
        const qint64 id = (keyIndex >= 0 && m_editTouched[size_t(keyIndex)]) ? m_editBuffer[size_t(keyIndex)].toLongLong()
                                                                              : m_conn->lastInsertId();
        // Read the stored row back, so defaults the database filled in show.
        QStringList sel;
        for (const QeField &f : m_data.fields) { sel << quoteIdent(f.name); }
        // The key goes into the statement text as a number rather than as a bound parameter.
        QeRowSet row = m_conn->query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4")
                                         .arg(sel.join(QLatin1Char(',')), quoteIdent(table), quoteIdent(key)).arg(id));
        // When the read-back finds anything other than one row, the buffer as typed is kept
        // instead.
        std::vector<QVariant> values = row.rowCount() == 1 ? std::move(row.cells) : m_editBuffer;
        // The new row is appended to the data and to the view whatever the filter says, and
        // becomes the current row.
        m_data.cells.insert(m_data.cells.end(), values.begin(), values.end());
        const int physical = m_data.rowCount() - 1;
        m_view.push_back(physical);
        m_pos = int(m_view.size()) - 1;
    } else {
        // A change that touched nothing leaves edit mode without running a statement.
        if (cols.isEmpty()) { m_editMode = EditNone; return; }
        if (keyIndex < 0) {
            throw QeSqlError(ErrNotUpdatable, QStringLiteral("Insufficient key column information for updating or refreshing."));
        }
        // The row is found by its key as it stood before the edit, so a change to the key column
        // itself still finds it. The old key is the last parameter, after the SET values.
        const QVariant oldKey = m_data.cells[size_t(physicalRow()) * nf + size_t(keyIndex)];
        QStringList sets;
        for (const QString &c : cols) { sets << c + QStringLiteral(" = ?"); }
        params << oldKey;
        m_conn->executeParams(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                  .arg(quoteIdent(table), sets.join(QLatin1Char(',')), quoteIdent(key)), params);
        // The touched cells are copied into the local row only after the statement has succeeded.
        for (size_t i = 0; i < nf; ++i) {
            if (m_editTouched[i]) { m_data.cells[size_t(physicalRow()) * nf + i] = m_editBuffer[i]; }
        }
    }
    // The edit is closed only here; when a statement throws, the edit stays open for CancelUpdate
    // or another Update.
    m_editMode = EditNone;
    m_editBuffer.clear();
    m_editTouched.clear();
}

// Drops the edit; the local rows were never changed, so nothing else needs undoing.
void QeRecordset::CancelUpdate()
{
    requireOpen();
    m_editMode = EditNone;
    m_editBuffer.clear();
    m_editTouched.clear();
}

void QeRecordset::Delete()
{
    requireRow();
    if (!m_editable || !m_conn) {
        throw QeSqlError(ErrNotUpdatable, QStringLiteral("Current Recordset does not support updating. This may be a limitation of the provider, or of the selected locktype."));
    }
    const QString table = baseTable();
    const QString key = keyColumn();
    const int keyIndex = FieldIndex(key);
    if (table.isEmpty() || key.isEmpty() || keyIndex < 0) {
        throw QeSqlError(ErrNotUpdatable, QStringLiteral("Insufficient key column information for updating or refreshing."));
    }
    // The row is deleted by its stored key value, bound as a parameter.
    const QVariant k = m_data.cells[size_t(physicalRow()) * m_data.fields.size() + size_t(keyIndex)];
    m_conn->executeParams(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoteIdent(table), quoteIdent(key)), {k});
    // Only the view entry is removed, so the position now names the following row, or EOF after
    // the last one.
    m_view.erase(m_view.begin() + m_pos);
}

void QeRecordset::Requery()
{
    requireOpen();
    if (!m_conn) {
        throw QeSqlError(ErrClosed, QStringLiteral("Operation is not allowed when the object is closed."));
    }
    // Runs the stored SQL again on the same connection and shows the fresh rows through the same
    // filter, starting from the first row. A query that throws leaves the old rows in place.
    QeRowSet fresh = m_conn->query(m_sql);
    const QString filter = m_filter;
    m_data = std::move(fresh);
    m_editMode = EditNone;
    m_filter = filter;
    rebuildView();
}
