// Filling combo boxes, list boxes and grid drop-down lists from query rows.
#include "core/clsQeSQLServer.h"

#include "core/QeGlobals.h"
#include "platform/MsgBox.h"
#include "platform/VB.h"

#include <QComboBox>
#include <QListWidget>
#include <QStandardItemModel>

namespace {

// The two kinds of list control the program fills.
struct ListControl {
    // Set only when the widget is a QComboBox. The two casts target unrelated classes, so at most
    // one of combo and list is ever non-null.
    QComboBox *combo = nullptr;
    QListWidget *list = nullptr;
    // Remembered at the first batched add: the combo's QStandardItemModel, which receives the
    // pending items on flush.
    QStandardItemModel *model = nullptr;
    QList<QStandardItem *> pending;

    explicit ListControl(QWidget *w)
        : combo(qobject_cast<QComboBox *>(w)), list(qobject_cast<QListWidget *>(w)) {}
    // Flushing here means items made before a QeSqlError left the filling loop still reach the
    // combo.
    ~ListControl() { flush(); }
    ListControl(const ListControl &) = delete;
    ListControl &operator=(const ListControl &) = delete;
    bool valid() const { return combo || list; }
    void clear()
    {
        if (combo) { combo->clear(); }
        if (list) { list->clear(); }
    }
    // Items for a combo with a QStandardItemModel are batched in pending; any other combo model
    // gets addItem at once. A list item joins the list as it is built. `checked` only affects list
    // widgets.
    void add(const QString &text, const QVariant &data, bool checked)
    {
        if (combo) {
            if (auto *m = qobject_cast<QStandardItemModel *>(combo->model())) {
                // The combo's own items, made as addItem makes them and put in all at once.
                auto *item = new QStandardItem(text);
                // An invalid QVariant, as FillListCombo_SingleFld passes, leaves Qt::UserRole
                // unset, just as addItem would.
                if (data.isValid()) { item->setData(data, Qt::UserRole); }
                pending << item;
                model = m;
            } else {
                combo->addItem(text, data);
            }
        }
        if (list) {
            auto *item = new QListWidgetItem(text, list);
            if (data.isValid()) { item->setData(Qt::UserRole, data); }
            if (checked) {
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Checked);
            }
        }
    }
    // Puts the items made so far into the combo, in one insertion.
    void flush()
    {
        if (model && !pending.isEmpty()) { model->invisibleRootItem()->appendRows(pending); }
        // Emptying pending makes a second flush, such as the destructor's after an explicit call,
        // do nothing.
        pending.clear();
    }
    int count() const { return combo ? combo->count() : (list ? list->count() : 0); }
    // An index of -1 leaves both kinds of control with nothing selected.
    void setIndex(int i)
    {
        if (combo) { combo->setCurrentIndex(i); }
        if (list) { list->setCurrentRow(i); }
    }
};

// Raises 438 for a null widget or any other widget type, before the control is cleared.
void requireList(const ListControl &c)
{
    if (!c.valid()) { throw QeSqlError(438, QStringLiteral("Object doesn't support this property or method")); }
}

// Makes "#id;text", with a leading '|' once the list has content or when allowTypeChar is set.
// With allowTypeChar false, ids 5 and 7 give "#5;A|#7;B"; with it true, "|#5;A|#7;B".
QString entry(const QString &list, bool allowTypeChar, const QString &id, const QString &text)
{
    const QString e = QLatin1Char('#') + id + QLatin1Char(';') + text;
    return (!list.isEmpty() || allowTypeChar) ? QLatin1Char('|') + e : e;
}

// With allowTypeChar false and both flags set, this gives "#0; |#-1; ".
QString blankEntries(bool allowTypeChar, bool addZero, bool addMinusOne)
{
    QString list;
    if (addZero) { list = allowTypeChar ? QStringLiteral("|#0; ") : QStringLiteral("#0; "); }
    if (addMinusOne) {
        list += (allowTypeChar || !list.isEmpty()) ? QStringLiteral("|#-1; ") : QStringLiteral("#-1; ");
    }
    return list;
}

} // namespace

void clsQeSQLServer::FillListCombo(QWidget *AtCombo, const QString &ByQry, int SetItemData,
                                   bool SelectFirstItem, bool SelChkBox)
{
    ListControl c(AtCombo);
    requireList(c);
    c.clear();
    // Field 0 is read as the id and field 1 as the text.
    QeRecordsetPtr rs = GetRecordset(ByQry, false);
    if (rs->IsEOF()) {   // raises on a set that did not open, as the callers expect
        DisconnectRecordset(rs);
        return;
    }
    // The row count is read after a move to the last row, then reading restarts at the first. The
    // loop then runs exactly that many times.
    rs->MoveLast();
    const int rows = rs->RecordCount();
    rs->MoveFirst();
    int added = 0;
    int found = -1;
    for (int r = 0; r < rows; ++r) {
        // Rows with blank text are skipped, so `added`, not `r`, is the item's index in the
        // control.
        const QString text = vb::Trim(rs->Text(1));
        if (!text.isEmpty()) {
            // A row whose id no 32-bit id can be is listed as no choice (-1), never as another
            // row's id.
            const int id = Currency::fromVariant(rs->Value(0)).toIntHalfEven().value_or(-1);
            c.add(text, id, SelChkBox);
            // When ids repeat, the first matching item is the one selected.
            if (SetItemData >= 0 && found == -1 && id == SetItemData) { found = added; }
            ++added;
        }
        rs->MoveNext();
    }
    // Batched items must be in the combo before an index into them is set.
    c.flush();
    // The matched id wins, then the first item if asked for, else no selection.
    if (found >= 0) {
        c.setIndex(found);
    } else if (SelectFirstItem && c.count() > 0) {
        c.setIndex(0);
    } else {
        c.setIndex(-1);
    }
    DisconnectRecordset(rs);
}

void clsQeSQLServer::FillListCombo_SingleFld(QWidget *AtCombo, const QString &ByQry)
{
    ListControl c(AtCombo);
    requireList(c);
    c.clear();
    QeRecordsetPtr rs = GetRecordset(ByQry, false);
    while (!rs->IsEOF()) {
        const QString text = vb::Trim(rs->Text(0));
        if (!text.isEmpty()) { c.add(text, QVariant(), false); }
        rs->MoveNext();
    }
    c.flush();
    // Only a combo has its selection cleared; a list widget keeps whatever current row it had.
    if (c.combo) { c.combo->setCurrentIndex(-1); }
    DisconnectRecordset(rs);
}

// Reads only the first row, with each field trimmed. Leading empty fields vanish: fields "", "x"
// give "x", while "a", "", "b" give "a,,b".
QString clsQeSQLServer::SQL_GetSngRec_Delimated(const QString &ByQry, const QString &strSep)
{
    QeRecordsetPtr rs = GetRecordset(ByQry, false);
    QString result;
    if (!rs->IsEOF()) {
        for (int i = 0; i < rs->FieldCount(); ++i) {
            const QString value = vb::Trim(rs->Text(i));
            if (!result.isEmpty()) { result += strSep; }
            result += value;
        }
    }
    DisconnectRecordset(rs);
    return result;
}

// ShowAllFields and rsFilter are ignored. A given dRS is rewound and left open for its owner. Any
// QeSqlError yields the empty text without a message.
QString clsQeSQLServer::GetString(const QString &Qry, bool AllowTypeChar, bool AddZeroIDAsBlankChar,
                                  bool AddMinusOneAsBlankChar, bool, QeRecordsetPtr dRS, const QString &)
{
    try {
        QeRecordsetPtr rs;
        if (!Qry.isEmpty()) {
            rs = GetRecordset(Qry);
        } else {
            if (!dRS) { return QString(); }
            dRS->MoveFirst();
            rs = dRS;
        }
        QString list;
        // A set that did not open gives the empty text, without even the blank entries.
        if (rs->IsOpen()) {
            list = blankEntries(AllowTypeChar, AddZeroIDAsBlankChar, AddMinusOneAsBlankChar);
            while (!rs->IsEOF()) {
                list += entry(list, AllowTypeChar, rs->Text(0), rs->Text(1));
                rs->MoveNext();
            }
        }
        if (!Qry.isEmpty()) { DisconnectRecordset(rs); }
        return list;
    } catch (const QeSqlError &) {
        return QString();
    }
}

// Only the first two comma-separated names in FldList are used, as id and text; fewer than two
// raise 9. The filter is always removed afterwards, even after a failure, and errors while
// removing it are ignored.
QString clsQeSQLServer::GetString_dRS(QeRecordsetPtr dRS, const QString &sFilter, const QString &FldList,
                                      bool AllowTypeChar, bool AddZeroIDAsBlankChar,
                                      bool AddMinusOneAsBlankChar, bool)
{
    QString list;
    bool failed = false;
    QString failure;
    try {
        if (!dRS) { throw QeSqlError(91, QStringLiteral("Object variable or With block variable not set")); }
        dRS->MoveFirst();
        dRS->SetFilter(sFilter);
        list = blankEntries(AllowTypeChar, AddZeroIDAsBlankChar, AddMinusOneAsBlankChar);
        const QStringList names = FldList.split(QLatin1Char(','));
        if (names.size() < 2) { throw QeSqlError(9, QStringLiteral("Subscript out of range")); }
        while (!dRS->IsEOF()) {
            list += entry(list, AllowTypeChar, dRS->Text(names[0]), dRS->Text(names[1]));
            dRS->MoveNext();
        }
    } catch (const QeSqlError &e) {
        failed = true;
        failure = e.description();
    }
    try {
        if (dRS && dRS->IsOpen()) { dRS->SetFilter(QString()); }
    } catch (const QeSqlError &) {
    }
    if (failed) {
        devMessage(failure);
        return QString();
    }
    return list;
}

QString clsQeSQLServer::GetString_SingleFld(const QString &Qry, const QString &sSep)
{
    try {
        QeRecordsetPtr rs = GetRecordset(Qry);
        QString result;
        if (rs->IsOpen()) {
            while (!rs->IsEOF()) {
                // Raises when a null arrives while the result is still empty. That covers a null
                // in the first row, or after only empty values.
                if (rs->IsNull(0) && result.isEmpty()) {
                    throw QeSqlError(94, QStringLiteral("Invalid use of Null"));
                }
                const QString value = rs->Text(0);
                // As with the other joiners, leading empty values leave no separator behind.
                result = result.isEmpty() ? value : result + sSep + value;
                rs->MoveNext();
            }
        }
        DisconnectRecordset(rs);
        return result;
    } catch (const QeSqlError &e) {
        devMessage(e.description());
        return QString();
    }
}
