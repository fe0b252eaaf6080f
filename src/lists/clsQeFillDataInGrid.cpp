#include "lists/clsQeFillDataInGrid.h"

#include "core/QeConnection.h"
#include "core/QeGlobals.h"
#include "core/clsQeSQLServer.h"
#include "lists/QeSheetCells.h"
#include "lists/basQeFlexGrid.h"
#include "platform/Currency.h"
#include "platform/MsgBox.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr quint32 Red = 0x0000FF;
constexpr quint32 AlternateBack = 0xC0FFFF;

using basQeFlexGrid::CellText;

// A value read as a whole number, the way the fill reads ColorID and CancelStatus.
long long valueNumber(const QVariant &v)
{
    if (QeRecordset::isNullValue(v))
        return 0;
    if (v.metaType().id() == QMetaType::LongLong)
        return v.toLongLong();
    if (v.metaType() == QMetaType::fromType<Currency>())
        return v.value<Currency>().toLongHalfEven();
    return static_cast<long long>(vb::Val(CellText(v)));
}

// Collects the first error of a run that goes on past failing steps.
struct ErrorTrap {
    int number = 0;
    QString description;
    template <typename F>
    void step(F &&f)
    {
        try {
            f();
        } catch (const QeSqlError &e) {
            if (description.isEmpty()) { number = e.number(); description = e.description(); }
        } catch (const std::exception &e) {
            if (description.isEmpty()) { number = 5; description = QString::fromUtf8(e.what()); }
        }
    }
    void report(const char *procedure)
    {
        if (!description.isEmpty() && IsDevMode) {
            vb::MsgBox(QStringLiteral("Error %1 (%2) in procedure %3 of Class Module clsQeFillDataInGrid")
                           .arg(number).arg(description, QString::fromLatin1(procedure)));
        }
        number = 0;
        description.clear();
    }
};

struct FieldPlan {
    int colorField = -1;
    int cancelField = -1;
    int languageField = -1;
    int languageCol = -1;
    bool marksRows() const { return colorField >= 0 || cancelField >= 0 || languageField >= 0; }
};

// A field that marks rows (ColorID, CancelStatus, languageid) read as a whole number: from its
// text when that is one (every kind of value shows a whole number so), else from its value.
long long markNumber(const QeRowReader &row, int field, std::string_view text)
{
    if (text.empty())
        return 0;
    const bool negative = text.front() == '-';
    const std::string_view digits = text.substr(negative ? 1 : 0);
    if (!digits.empty() && digits.size() <= 18
        && std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
        long long n = 0;
        for (const char ch : digits)
            n = n * 10 + (ch - '0');
        return negative ? -n : n;
    }
    return valueNumber(row.value(field));
}

// The texts of the rows read ahead, each row's cells side by side as the grid takes them (the
// serial number first), in blocks of rows: no block grows by moving the texts before it, and a
// block goes as soon as its rows are in the grid. A text too long for its cell is kept in a pool
// that goes to the grid with the rows.
class RowTexts {
public:
    explicit RowTexts(int width) : m_width(std::size_t(std::max(width, 0))) {}

    qeflex::TextPool &pool() { return *m_pool; }
    // The pool, for the grid that takes the rows (before it takes them).
    std::unique_ptr<qeflex::TextPool> takePool() { return std::move(m_pool); }

    // The cells of one more row, empty.
    qeflex::CellText *addRow()
    {
        if (m_blocks.empty() || m_blocks.back().size() + m_width > m_blocks.back().capacity()) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(std::max(m_width, BlockCells - BlockCells % std::max<std::size_t>(m_width, 1)));
        }
        std::vector<qeflex::CellText> &block = m_blocks.back();
        block.resize(block.size() + m_width);
        return block.data() + block.size() - m_width;
    }
    int width() const { return int(m_width); }

    // Hands the rows back in order, dropping each block once its rows are taken.
    class Reader {
    public:
        explicit Reader(RowTexts &texts) : m_texts(texts) {}
        qeflex::CellText *next()
        {
            std::vector<std::vector<qeflex::CellText>> &blocks = m_texts.m_blocks;
            if (m_texts.m_width == 0)
                return nullptr;
            while (m_at == blocks[m_block].size()) {
                std::vector<qeflex::CellText>().swap(blocks[m_block]);
                ++m_block;
                m_at = 0;
            }
            qeflex::CellText *row = blocks[m_block].data() + m_at;
            m_at += m_texts.m_width;
            return row;
        }

    private:
        RowTexts &m_texts;
        std::size_t m_block = 0;
        std::size_t m_at = 0;
    };

private:
    static constexpr std::size_t BlockCells = 1 << 16;
    std::size_t m_width;
    std::vector<std::vector<qeflex::CellText>> m_blocks;
    std::unique_ptr<qeflex::TextPool> m_pool = std::make_unique<qeflex::TextPool>();
};

// The looks a field's type gives its column: money in the grouped money format (unless the
// fill keeps money plain), whole numbers as figures, yes/no fields as check boxes, text to the
// left.
void typeColumn(QeFlexGrid *fg, int c, int fieldType, bool plainMoney)
{
    switch (fieldType) {
    case adCurrency:
        if (!plainMoney) {
            fg->setColFormat(c, QStringLiteral("##,##,###.00"));
            fg->setColDataType(c, QeFlexGrid::flexDTCurrency);
        }
        break;
    case adInteger:
    case adBigInt:
        fg->setColDataType(c, QeFlexGrid::flexDTLong);
        break;
    case adDouble:
        fg->setColDataType(c, QeFlexGrid::flexDTDouble);
        break;
    case adBoolean:
        fg->setColDataType(c, QeFlexGrid::flexDTBoolean);
        break;
    case 200:
    case adVarWChar:
        fg->setColAlignment(c, QeFlexGrid::flexAlignLeftCenter);
        break;
    default:
        break;
    }
}

// Columns known by name: "Sel" is a check-box column; ColorID and CancelStatus are hidden
// when they colour the rows, and the fill then reads those fields.
void markNamedColumn(QeFlexGrid *fg, int c, const QString &name, int field, bool updateRowColor, FieldPlan &plan)
{
    const QString lower = name.toLower();
    if (lower == QLatin1String("sel"))
        fg->setColDataType(c, QeFlexGrid::flexDTBoolean);
    if (lower == QLatin1String("colorid") || lower == QLatin1String("cancelstatus")) {
        fg->setColHidden(c, updateRowColor);
        if (updateRowColor)
            (lower == QLatin1String("colorid") ? plan.colorField : plan.cancelField) = field;
    }
}

// The fields that mark rows, found by their names as markNamedColumn finds them (the last
// field of a name wins); the colour and cancel fields only when the fill colours rows.
FieldPlan planFields(const std::vector<QeField> &fields, bool updateRowColor)
{
    FieldPlan plan;
    for (int i = 0; i < int(fields.size()); ++i) {
        const QString lower = fields[size_t(i)].name.toLower();
        if (updateRowColor && lower == QLatin1String("colorid"))
            plan.colorField = i;
        if (updateRowColor && lower == QLatin1String("cancelstatus"))
            plan.cancelField = i;
        if (lower == QLatin1String("languageid"))
            plan.languageField = i;
    }
    return plan;
}

} // namespace

clsQeFillDataInGrid::clsQeFillDataInGrid(QObject *parent) : QObject(parent) {}

qint64 clsQeFillDataInGrid::ColorOfColorID(int colorId)
{
    switch (colorId) {
    case 1: return 0xFF00FF;
    case 2: return 0xFF0000;
    case 3: return 0xB1B1B1;
    case -1: return 0x0000FF;
    default: return -1;
    }
}

void clsQeFillDataInGrid::SetDataInGrid(QeFlexGrid *fg)
{
    if (!fg)
        return;
    ErrorTrap trap;
    // The rows are read ahead, without a record set: every cell's text as the grid keeps it, and
    // for the fields that mark rows their numbers. A list of many rows then costs little more
    // than its texts.
    const int firstCol = m_dontAddSrNoCol ? 0 : 1;
    std::vector<QeField> fields;
    std::optional<RowTexts> texts;
    int total = 0;
    std::vector<long long> marks;           // per row: colour, cancel status, language
    FieldPlan plan;
    bool read = false;
    trap.step([&] {
        if (!cSQL)
            throw QeSqlError(3709, QStringLiteral("The connection cannot be used to perform this operation."));
        RowSource source = m_rowSource;
        if (!source) {
            source = [this](const std::function<void(const QeRowReader &)> &row, std::vector<QeField> *f) {
                return cSQL->ReadRows(m_qry, row, f);
            };
        }
        std::string text;
        read = source([&](const QeRowReader &row) {
            const int count = int(row.fields().size());
            if (!texts) {
                plan = planFields(row.fields(), m_updateRowColor);
                texts.emplace(count + firstCol);
            }
            qeflex::CellText *cells = texts->addRow();
            ++total;
            if (firstCol > 0) {
                char serial[16];
                const auto end = std::to_chars(serial, serial + sizeof serial, total).ptr;
                cells[0].assign(std::string_view(serial, std::size_t(end - serial)));
            }
            for (int i = 0; i < count; ++i) {
                text.clear();
                row.appendText(i, text);
                cells[firstCol + i].assign(text, texts->pool());
            }
            if (plan.marksRows()) {
                for (int field : {plan.colorField, plan.cancelField, plan.languageField})
                    marks.push_back(field >= 0 ? markNumber(row, field, cells[firstCol + field].view()) : 0);
            }
        }, &fields);
    });
    if (!read) {
        vb::MsgBox(QStringLiteral("Invalid Opertaion"));
        trap.report("SetDataInGrid");
        return;
    }

    const int fieldCount = int(fields.size());

    // The grid: drawing suspended, emptied, one column per field (plus the serial column).
    QeRedrawOff redrawOff(fg, QeFlexGrid::flexRDBuffered);
    trap.step([&] {
        fg->setRows(1);
        fg->setCols(1);
        fg->Clear();
        fg->setColHidden(0, false);
        fg->setColFormat(0, QString());
        fg->setColDataType(0, 0);
        QeSheetCells::NoteColumn(fg, 0, {});
        fg->setCols(fieldCount + firstCol);
        fg->setAutoSearch(m_autoSearchSetting);
        fg->setSelectionMode(m_listSelectionStyle);
        fg->setExplorerBar(m_colSortSetting);
        if (m_useAlternateRowColor)
            fg->setBackColorAlternate(AlternateBack);
        fg->setAppearance(QeFlexGrid::flexFlat);
        fg->setGridLines(QeFlexGrid::flexGridFlat);
        fg->setGridLinesFixed(QeFlexGrid::flexGridFlat);
        fg->setAllowUserResizing(QeFlexGrid::flexResizeColumns);
    });
    if (!m_dontAddSrNoCol) {
        trap.step([&] {
            fg->setTextMatrix(0, 0, QStringLiteral("SN"));
            fg->setColDataType(0, QeFlexGrid::flexDTLong);   // the serial numbers are figures
        });
    }

    FieldPlan unused;
    const QHash<QString, QString> patterns = QeSheetCells::FormatPatternsOfQuery(m_qry);
    for (int i = 0; i < fieldCount; ++i) {
        const int c = i + firstCol;
        trap.step([&] {
            const QString &name = fields[size_t(i)].name;
            fg->setTextMatrix(0, c, name);
            fg->setColKey(c, name);
            const int type = fields[size_t(i)].type;
            QeSheetCells::NoteColumn(fg, c, QeSheetCells::KindOfField(type, patterns.value(name.toLower())));
            if ((type == adDate || type == adDBTimeStamp) && m_dontUseDateFormat) {
                if (!m_customDateFormat.isEmpty())
                    fg->setColFormat(c, m_customDateFormat);
                fg->setColDataType(c, QeFlexGrid::flexDTString);
            }
            typeColumn(fg, c, type, m_dontUseCurrencyFormat);
            markNamedColumn(fg, c, name, i, m_updateRowColor, unused);
            if (i == plan.languageField)
                plan.languageCol = c;
        });
    }
    trap.step([&] {
        if (fg->Cols() > 0)
            fg->setCell(QeFlexGrid::flexcpAlignment, 0, 0, 0, fg->Cols() - 1, int(QeFlexGrid::flexAlignCenterCenter));
        if (plan.languageCol >= 0)
            fg->setColHidden(plan.languageCol, true);
    });

    // The rows, straight from the texts read; the row count is set once. The pool of their long
    // texts goes to the grid first.
    int n = 0;
    trap.step([&] {
        if (texts)
            fg->keepTextPool(texts->takePool());
        fg->setRows(1 + total);
        const int lastCol = fg->Cols() - 1;
        std::optional<RowTexts::Reader> at;
        if (texts)
            at.emplace(*texts);
        static const long long noMarks[3] = {0, 0, 0};
        while (n < total) {
            const long long *mark = plan.marksRows() ? &marks[std::size_t(n) * 3] : noMarks;
            ++n;
            emit CurProgress(total, n);
            fg->takeRowTexts(n, 0, at->next(), texts->width());
            if (plan.colorField >= 0 && lastCol >= 1) {
                const qint64 colour = ColorOfColorID(int(mark[0]));
                if (colour > 0)
                    fg->setCell(QeFlexGrid::flexcpForeColor, n, 1, n, lastCol, quint32(colour));
            }
            if (plan.cancelField >= 0 && lastCol >= 1 && mark[1] != 0) {
                fg->setCell(QeFlexGrid::flexcpForeColor, n, 1, n, lastCol, Red);
                fg->setCell(QeFlexGrid::flexcpFontStrikethru, n, 1, n, lastCol, true);
            }
            if (m_useHindiFont && plan.languageField >= 0 && mark[2] == 1
                && m_hindiStartCol <= m_hindiEndCol && m_hindiStartCol >= 0 && m_hindiEndCol <= lastCol) {
                fg->setCell(QeFlexGrid::flexcpFontName, n, m_hindiStartCol, n, m_hindiEndCol,
                            QStringLiteral("Kruti Dev 010"));
            }
        }
    });
    trap.step([&] {
        if (fg->Rows() != n + 1)
            fg->setRows(n + 1);
    });

    trap.step([&] {
        if (m_hideFirstCol && fg->Cols() > 1)
            fg->setColHidden(1, true);
        if (fg->Rows() > 1)
            fg->setRow(1);
        if (fg->Cols() > 2)
            fg->setCol(2);
        fg->AutoSize(0, fg->Cols() - 1);
    });
    trap.step([&] { redrawOff.End(); });
    trap.report("SetDataInGrid");
}

QVariant clsQeFillDataInGrid::CreateOutlineTree(QeFlexGrid *fg)
{
    if (!fg)
        return QVariant();
    ErrorTrap trap;
    QeRecordsetPtr rs;
    trap.step([&] {
        if (cSQL)
            rs = cSQL->GetRecordset(m_qry, true, 3, 3, 3, true);
    });
    if (!rs || !rs->IsOpen()) {
        trap.report("CreateOutlineTree");
        return QVariant();
    }
    int total = 0;
    trap.step([&] { total = (rs->IsEOF() && rs->IsBOF()) ? 0 : rs->RecordCount(); });
    const int fieldCount = rs->FieldCount();
    const int cols = std::max(1, fieldCount - 1);
    FieldPlan plan;
    QeRedrawOff redrawOff(fg, QeFlexGrid::flexRDBuffered);
    trap.step([&] {
        fg->setRows(1);
        fg->setCols(1);
        fg->Clear();
        fg->setCols(cols);
        fg->setFixedCols(0);
        fg->setAutoSearch(m_autoSearchSetting);
        fg->setSelectionMode(m_listSelectionStyle);
        fg->setExplorerBar(m_colSortSetting);
        const QHash<QString, QString> patterns = QeSheetCells::FormatPatternsOfQuery(m_qry);
        for (int i = 1; i < fieldCount; ++i) {
            const int c = i - 1;
            const QString name = rs->FieldName(i);
            fg->setTextMatrix(0, c, name);
            fg->setColKey(c, name);
            QeSheetCells::NoteColumn(fg, c, QeSheetCells::KindOfField(rs->FieldType(i), patterns.value(name.toLower())));
            typeColumn(fg, c, rs->FieldType(i), m_dontUseCurrencyFormat);
            markNamedColumn(fg, c, name, i, m_updateRowColor, plan);
        }
    });
    trap.step([&] {
        int n = 0;
        while (!rs->IsEOF()) {
            ++n;
            emit CurProgress(total, n);
            const int r = basQeFlexGrid::AddGridRow(fg, false, false, CellText(rs->Value(0)), -1);
            for (int i = 1; i < fieldCount; ++i)
                fg->setTextMatrix(r, i - 1, CellText(rs->Value(i)));
            if (plan.colorField >= 0) {
                const qint64 colour = ColorOfColorID(int(valueNumber(rs->Value(plan.colorField))));
                if (colour > 0)
                    fg->setCell(QeFlexGrid::flexcpForeColor, r, 0, r, fg->Cols() - 1, quint32(colour));
            }
            if (plan.cancelField >= 0 && valueNumber(rs->Value(plan.cancelField)) != 0)
                fg->setCell(QeFlexGrid::flexcpForeColor, r, 0, r, fg->Cols() - 1, Red);
            fg->setRowOutlineLevel(r, 1);
            rs->MoveNext();
        }
    });
    trap.step([&] {
        fg->setCell(QeFlexGrid::flexcpAlignment, 0, 0, 0, fg->Cols() - 1, int(QeFlexGrid::flexAlignCenterCenter));
        // Node rows above each run of rows equal in column 0, from the bottom up.
        int r = fg->Rows() - 1;
        while (r >= 1) {
            const QString key = fg->TextMatrix(r, 0);
            int first = r;
            while (first - 1 >= 1 && !fg->IsSubtotal(first - 1) && fg->TextMatrix(first - 1, 0) == key)
                --first;
            fg->AddItem(key, first);
            fg->setIsSubtotal(first, true);
            fg->setRowOutlineLevel(first, 0);
            fg->setCell(QeFlexGrid::flexcpBackColor, first, 0, first, fg->Cols() - 1, quint32(0xFFFFDC));
            fg->setCell(QeFlexGrid::flexcpForeColor, first, 0, first, fg->Cols() - 1, quint32(0xFF0000));
            fg->setCell(QeFlexGrid::flexcpFontBold, first, 0, first, fg->Cols() - 1, true);
            r = first - 1;
        }
        fg->setOutlineCol(0);
        fg->setOutlineBar(QeFlexGrid::flexOutlineBarComplete);
        if (fg->Cols() > 1)
            fg->AutoSize(1, fg->Cols() - 1);
        fg->Outline(0);
    });
    trap.step([&] { redrawOff.End(); });
    trap.step([&] { rs->Close(); });
    trap.report("CreateOutlineTree");
    return QVariant();
}
