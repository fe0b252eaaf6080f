// The row reader of a connection that fetches a query's rows in one go: it hands over the
// fetched rows one by one. The program database reads in place instead (QeSqliteConnection).
#include "core/QeConnection.h"

#include "platform/Currency.h"
#include "platform/VB.h"

namespace {

class FetchedReader final : public QeRowReader {
public:
    explicit FetchedReader(QeRowSet &&rows) : m_rows(std::move(rows)) {}
    bool next() override
    {
        if (m_row < m_rows.rowCount()) { ++m_row; }
        return m_row < m_rows.rowCount();
    }
    const std::vector<QeField> &fields() const override { return m_rows.fields; }
    QVariant value(int field) const override
    {
        return m_rows.cells[std::size_t(m_row) * m_rows.fields.size() + std::size_t(field)];
    }
    void appendText(int field, std::string &out) const override { out += vb::CStr(value(field)).toStdString(); }
    double number(int field) const override
    {
        const QVariant v = value(field);
        if (v.metaType() == QMetaType::fromType<Currency>()) { return v.value<Currency>().toDouble(); }
        if (v.metaType().id() == QMetaType::LongLong) { return double(v.toLongLong()); }
        return 0;
    }

private:
    QeRowSet m_rows;
    int m_row = -1;
};

} // namespace

std::unique_ptr<QeRowReader> QeConnection::reader(const QString &sql)
{
    return std::make_unique<FetchedReader>(query(sql));
}
