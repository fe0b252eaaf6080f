/*
 * Edits one small master table in a grid: its rows are listed, one row at a time can be added or
 * edited, and rows can be deleted, printed or exported. Connect, or the table, key and query that
 * SetupKind picks for a kind number, loads the recordset m_rs. It fills the grid with a row-number
 * column 0, the first field in hidden column 1 (read as the key) and the other fields from column
 * 2 on. Add and Edit set m_adding or m_editing and m_curRow, and BeforeEdit uses them to let only
 * that row be typed. Save writes through m_rs, and Cancel or Delete reload the grid. Connect must
 * run before the buttons are used; the recordset is released on close and in the destructor.
 */
#include "shell/frmSetup.h"

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/basQeFlexGrid.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using QeControls::px;

// The listed codes are the field types whose cells are read as figures when saved; any other type
// is saved as a date or as text.
bool isNumericField(int type)
{
    switch (type) {
    case 2: case 3: case 4: case 5: case 6: case 11: case 16: case 17: case 18: case 19: case 20: case 21: case 131:
        return true;
    default:
        return false;
    }
}

// Every code here is also in isNumericField's list, so an integer type always counts as numeric
// too.
bool isIntegerField(int type)
{
    switch (type) {
    case 2: case 3: case 16: case 17: case 18: case 19: case 20: case 21:
        return true;
    default:
        return false;
    }
}

// The figure rule a cell of the column keeps while it is typed: a GST group's rates are
// percentages, any other fractional number a rate; whole numbers (keys, flags) and texts keep none.
std::optional<QeFigure::Rule> figureRule(const QString &table, const QString &column, int fieldType)
{
    // An integer column, or a column of any non-number type, gets no rule. A fractional column of
    // GSTGroups gets Percent, and a fractional column of any other table gets Rate.
    if (!isNumericField(fieldType) || isIntegerField(fieldType) || fieldType == adBoolean) { return std::nullopt; }
    if (table.compare(QLatin1String("GSTGroups"), Qt::CaseInsensitive) == 0) { return QeFigure::Percent(column); }
    return QeFigure::Rate(column);
}

} // namespace

frmSetup::frmSetup(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetup"));
    QeControls::FixedDialogFrame(this);
    QFont f(QStringLiteral("Calibri"));
    f.setPointSizeF(11.25);
    setFont(f);

    LBTitle = new QLabel(this);
    LBTitle->setObjectName(QStringLiteral("LBTitle"));
    LBTitle->setFont(QFont(QStringLiteral("Calibri"), 12));
    QPalette tp = LBTitle->palette();
    tp.setColor(QPalette::WindowText, vb::ToQColor(0x0000C0));
    LBTitle->setPalette(tp);
    LBTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Every toolbar button is made at the same fixed size.
    auto button = [this](const char *name, const char *caption) {
        QPushButton *b = QeControls::MakeButton(this, QString::fromLatin1(name), QString::fromLatin1(caption));
        b->setFixedSize(px(1095), px(855));
        return b;
    };
    cmdAdd = button("cmdAdd", "&Add");
    cmdSave = button("cmdSave", "&Save");
    cmdEdit = button("cmdEdit", "&Edit");
    cmdCancel = button("cmdCancel", "&Cancel");
    QeWindowActs::SetButtonKind(cmdCancel, QeWindowActs::ButtonKind::DropsTyping);
    cmdDel = button("cmdDel", "&Delete");
    cmdPrint = button("cmdPrint", "&Print");
    cmdExport = button("cmdExport", "Expor&t");
    cmdClose = button("cmdClose", "&Close");
    QeWindowActs::SetButtonKind(cmdClose, QeWindowActs::ButtonKind::DropsTyping);

    fl = new QeFlexGrid(this);
    fl->setObjectName(QStringLiteral("fl"));

    // Save shares Add's place and Cancel shares Edit's.
    auto *top = new QGridLayout;
    top->setHorizontalSpacing(px(105));
    top->addWidget(LBTitle, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    top->setColumnStretch(0, 1);
    top->addWidget(cmdAdd, 0, 1);
    // Add and Save share one cell, and Edit and Cancel share another; SetButtons shows only one
    // button of each pair at a time.
    top->addWidget(cmdSave, 0, 1);
    top->addWidget(cmdEdit, 0, 2);
    top->addWidget(cmdCancel, 0, 2);
    top->addWidget(cmdDel, 0, 3);
    top->addWidget(cmdPrint, 0, 4);
    top->addWidget(cmdExport, 0, 5);
    top->addWidget(cmdClose, 0, 6);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(px(120), px(120), px(120), 0);
    outer->setSpacing(px(120));
    outer->addLayout(top);
    outer->addWidget(fl, 1);

    connect(cmdAdd, &QPushButton::clicked, this, &frmSetup::cmdAdd_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmSetup::cmdEdit_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmSetup::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSetup::cmdCancel_Click);
    connect(cmdDel, &QPushButton::clicked, this, &frmSetup::cmdDel_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmSetup::cmdPrint_Click);
    connect(cmdExport, &QPushButton::clicked, this, &frmSetup::cmdExport_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmSetup::cmdClose_Click);
    // Only the row being added or edited takes typing; a figure's cell keeps its rule.
    connect(fl, &QeFlexGrid::BeforeEdit, this, [this](int row, int col, bool *cancel) {
        // Column 0 holds row numbers and column 1 the hidden key, so typing starts at column 2.
        // While row 3 is being added, a click into row 4 or into column 1 is cancelled; with
        // neither mode on, every cell is cancelled.
        if ((!m_adding && !m_editing) || row != m_curRow || col < 2) {
            *cancel = true;
            return;
        }
        // m_figureRules is indexed by grid column; a column past its end, or one with no rule,
        // edits with the grid's default settings.
        if (std::size_t(col) < m_figureRules.size() && m_figureRules[std::size_t(col)]) {
            fl->setEditFigure(*m_figureRules[std::size_t(col)]);
        }
    });
    // After each cell is typed, the cursor moves to the next cell so a row can be filled without
    // the mouse.
    connect(fl, &QeFlexGrid::AfterEdit, this, [this](int row, int col) { basQeFlexGrid::MoveToNextCell(fl, row, col); });

    // Load
    setFixedSize(px(13410), px(8280));
    basQeGlobal::RegisterForm(this);
    basQeGlobal::CenterForm(this);
}

frmSetup::~frmSetup()
{
    // A cell still being typed ends as the grid goes; that must not call into this window.
    QeControls::DetachControls(this);
    // The recordset is closed here as well as in closeEvent, because a window destroyed without
    // being closed would otherwise leave it open.
    releaseRecordset();
}

// Fills out only for the six listed kinds and returns false for any other number, leaving out
// untouched. For kind 4, out gets the table States, the query "Select * From States Where StateID
// > 0 Order By State" and deleteAfter 37, so rows with a key of 37 or below cannot be deleted.
bool frmSetup::SetupKind(int kind, Kind &out)
{
    struct Row { int kind; const char *table, *key, *where, *name, *caption; int del, edit; };
    static const Row rows[] = {
        {3, "Godowns", "GodownID", " Where GodownID > 0", "Godown", "Godowns", 0, 0},
        {4, "States", "StateID", " Where StateID > 0", "State", "States With Codes", 37, 0},
        {6, "GSTGroups", "GSTGroupID", " Where GSTGroupID > 0", "GSTGroup", "GST Groups", 0, 0},
        {21, "ProdGroups", "ProdGroupID", " Where ProdGroupID > 0", "ProdGroup", "Product Groups", 0, 0},
        {22, "ProdCat", "ProdCatID", " Where ProdCatID > 0", "ProdCat", "Product Categories", 0, 0},
        {26, "ProdUnits", "ProdUnitID", " Where ProdUnitID > 0", "ProdUnit", "Product Units", 0, 0},
    };
    for (const Row &r : rows) {
        if (r.kind != kind) { continue; }
        out.table = QString::fromLatin1(r.table);
        out.keyColumn = QString::fromLatin1(r.key);
        out.sql = QStringLiteral("Select * From ") + out.table + QString::fromLatin1(r.where) + QStringLiteral(" Order By ")
                + QString::fromLatin1(r.name);
        out.caption = QString::fromLatin1(r.caption);
        out.deleteAfter = r.del;
        out.editAfter = r.edit;
        return true;
    }
    return false;
}

// Loads a table into the window. An empty caption titles the window with the table name, and an
// empty SQL reads the whole table. Negative limit ids are raised to 0.
void frmSetup::Connect(const QString &TBName, const QString &AutoFld, const QString &SQL, const QString &sCap,
                       int AllowDeleteAfter_ID, int AllowEditAfter_ID)
{
    if (!sCap.isEmpty()) {
        LBTitle->setText(sCap + QStringLiteral(" \r\n"));
        setWindowTitle((QStringLiteral(" Setup - ") + sCap).toUpper() + QStringLiteral(" "));
    } else {
        LBTitle->setText(QStringLiteral("Setup - ") + TBName + QStringLiteral(" "));
        setWindowTitle(TBName.toUpper() + QStringLiteral(" "));
    }
    LBTitle->adjustSize();
    // With a limit of 0, only rows with a positive key can be edited or deleted, because
    // selectedKey also gives 0 when no data row is selected.
    m_deleteAfter = std::max(AllowDeleteAfter_ID, 0);
    m_editAfter = std::max(AllowEditAfter_ID, 0);
    m_keyCol = AutoFld;
    m_table = TBName;

    SetButtons(true);
    releaseRecordset();
    const QString query = SQL.isEmpty() ? QStringLiteral("Select * from ") + TBName : SQL;
    // With no connection, m_rs stays empty, and the grid is left with its header row and two
    // columns.
    m_rs = cSQL ? cSQL->GetRecordset(query, false, 3, 3, 3, false) : QeRecordsetPtr();

    fl->setFontName(QStringLiteral("Verdana"));
    fl->setFontSize(10);
    SetGridFormatString(m_rs);
    SetDataInGrid(m_rs);
    fl->AutoSize(0, fl->Cols() - 1, false, 60);
    SetButtons(true);
}

void frmSetup::SetGridFormatString(const QeRecordsetPtr &rs)
{
    const QeRedrawOff redrawOff(fl);
    // Row 0 holds the field names and column 0 the row numbers, so field i lands in grid column i
    // + 1.
    fl->setRows(1);
    fl->setFixedRows(1);
    fl->setFixedCols(1);
    m_figureRules.clear();
    // A closed or missing recordset leaves no figure rules, so BeforeEdit applies none.
    if (!rs || !rs->IsOpen()) {
        fl->setCols(2);
        return;
    }
    const int n = rs->FieldCount();
    fl->setCols(n + 1);
    m_figureRules.resize(std::size_t(n + 1));
    for (int i = 0; i < n; ++i) {
        const int c = i + 1;
        fl->setTextMatrix(0, c, rs->FieldName(i));
        fl->setColKey(c, rs->FieldName(i));
        m_figureRules[std::size_t(c)] = figureRule(m_table, rs->FieldName(i), rs->FieldType(i));
        // Currency columns show two decimals, and date columns show day/month/year with a typing
        // mask; every other type is left-aligned.
        switch (rs->FieldType(i)) {
        case adCurrency:
            fl->setColDataType(c, QeFlexGrid::flexDTCurrency);
            fl->setColFormat(c, QStringLiteral("#.00"));
            break;
        case adDate:
        case adDBTimeStamp:
            fl->setColDataType(c, QeFlexGrid::flexDTDate);
            fl->setColFormat(c, QStringLiteral("dd/MMM/yyyy"));
            fl->setColEditMask(c, QStringLiteral("##/##/####"));
            break;
        default:
            fl->setColAlignment(c, QeFlexGrid::flexAlignLeftCenter);
            break;
        }
    }
}

void frmSetup::SetDataInGrid(const QeRecordsetPtr &rs)
{
    const QeRedrawOff redrawOff(fl);
    fl->setRows(1);
    if (rs && rs->IsOpen()) {
        const int n = rs->FieldCount();
        // MoveFirst is called only when there are rows; an empty recordset is already at its end.
        if (rs->RecordCount() > 0) { rs->MoveFirst(); }
        while (!rs->IsEOF()) {
            const int r = fl->Rows();
            fl->setRows(r + 1);
            // Each row's number in column 0 equals its grid row index: the first data row is 1.
            fl->setTextMatrix(r, 0, QString::number(r));
            // The second bound keeps a field count larger than the grid's columns from writing
            // past the last column.
            for (int i = 0; i < n && i + 1 < fl->Cols(); ++i) {
                fl->setTextMatrix(r, i + 1, rs->IsNull(i) ? QString() : rs->Text(i));
            }
            rs->MoveNext();
        }
    }
    fl->AutoSize(0, fl->Cols() - 1);
    // Column 1 carries the first field, which selectedKey, SaveRecord and cmdDel_Click all read as
    // the row's key.
    fl->setColHidden(1, true);
    // Its rows are named by the first field after the key: the godown's, state's or group's name.
    for (int c = 0; c < fl->Cols(); ++c) fl->setColNamesRow(c, c == 2);
}

// True is the browsing state: the grid is read-only, sortable and searchable. False is the typing
// state, with only Save and Cancel shown.
void frmSetup::SetButtons(bool BVal)
{
    // Save and Cancel come at the places of Add and Edit; the buttons gone keep theirs.
    QeControls::ShowByChoice({cmdClose, cmdPrint, cmdExport, cmdDel, cmdAdd, cmdEdit}, BVal);
    QeControls::ShowByChoice({cmdSave, cmdCancel}, !BVal);
    fl->setEditable(BVal ? QeFlexGrid::flexEDNone : QeFlexGrid::flexEDKbdMouse);
    fl->setAutoSearch(BVal ? QeFlexGrid::flexSearchFromTop : QeFlexGrid::flexSearchNone);
    fl->setExplorerBar(BVal ? QeFlexGrid::flexExSort : QeFlexGrid::flexExNone);
}

// The header row, or a row index outside the grid, gives 0, which every limit check treats as a
// protected row.
int frmSetup::selectedKey() const
{
    const int r = fl->Row();
    if (r < fl->FixedRows() || r >= fl->Rows()) { return 0; }
    // Keys are 32-bit ids; one that no 32-bit id can be is none (0).
    return vb::ValCur(fl->TextMatrix(r, 1)).toIntHalfEven().value_or(0);
}

// Turns a cell's text into the value its field takes and needs m_rs open. A boolean field is
// stored as 0 for zero and -1 for any other figure. A figure too large for its column throws error
// 6 "Overflow" instead of being stored as another number. A date that does not parse is passed on
// as the original text.
QVariant frmSetup::cellValue(int fieldIndex, const QString &text) const
{
    const int type = m_rs->FieldType(fieldIndex);
    if (isNumericField(type)) {
        // A figure cell holds what its rule takes; the program's own grouping reads as the figure.
        const Currency v = QeFigure::ValueOf(text);
        if (type == adBoolean) { return qlonglong(v.isZero() ? 0 : -1); }
        // A figure its column cannot hold fails the write as the database's own refusals do:
        // never stored as another number or as nothing.
        const auto tooLarge = [] { return QeSqlError(6, QStringLiteral("Overflow")); };
        if (v.isOverflow()) { throw tooLarge(); }
        if (isIntegerField(type)) {
            if (type == adBigInt) { return qlonglong(v.toLongHalfEven()); }
            const std::optional<int> whole = v.toIntHalfEven();
            if (!whole) { throw tooLarge(); }
            return qlonglong(*whole);
        }
        return QVariant::fromValue(v);
    }
    if (type == adDate || type == adDBTimeStamp) {
        const QDateTime d = vb::CDate(text);
        if (d.isValid()) { return d; }
    }
    return text;
}

// Returns whether the window may go back to browsing. A failed edit returns false and stays in
// typing mode. A failed add removes its row and returns true.
bool frmSetup::SaveRecord()
{
    if (!m_rs || !m_rs->IsOpen()) {
        // An edit cannot be saved into a closed recordset. An add goes on and fails inside its own
        // error path.
        if (m_editing) {
            vb::MsgBox(QStringLiteral("Can Not Save Record"), vb::vbOKOnly, QStringLiteral("Mirvale"));
            return false;
        }
    }
    if (m_editing) {
        const int row = m_curRow;
        try {
            const int key = vb::ValCur(fl->TextMatrix(row, 1)).toIntHalfEven().value_or(0);
            // The filter is cleared before the key filter is set, so the key is looked up among
            // all rows and not within an earlier filter.
            m_rs->SetFilter(QString());
            m_rs->SetFilter(m_keyCol + QStringLiteral("=") + QString::number(key));
            // If no row has that key, nothing is written, yet the save still counts as done.
            if (!m_rs->IsEOF()) {
                const int n = m_rs->FieldCount();
                // Field 0 is skipped, since it is the key shown in column 1; field i comes from
                // grid column i + 1.
                for (int i = 1; i < n; ++i) { m_rs->SetValue(i, cellValue(i, fl->TextMatrix(row, i + 1))); }
                m_rs->Update();
            }
            m_rs->SetFilter(QString());
        } catch (const QeSqlError &e) {
            // Nothing half-written stays pending, and the whole list shows again.
            try {
                m_rs->CancelUpdate();
                m_rs->SetFilter(QString());
            } catch (const QeSqlError &) {
            }
            vb::MsgBox(basQeGlobal::SaveFailureText(QStringLiteral("Can Not Save Record"), e), vb::vbOKOnly,
                       QStringLiteral("Mirvale"));
            return false;
        }
        return true;
    }

    if (m_adding) {
        const int row = m_curRow;
        QString error;
        int errorNumber = 0;
        try {
            // A closed recordset is thrown as an error so it reaches the same message and row
            // removal as a refused write.
            if (!m_rs || !m_rs->IsOpen()) { throw QeSqlError(3704, QStringLiteral("Operation is not allowed when the object is closed.")); }
            m_rs->AddNew();
            const int n = m_rs->FieldCount();
            for (int c = 2; c < fl->Cols() && c - 1 < n; ++c) {
                const int i = c - 1;
                // The key column is left for the database to fill, matched by name without regard
                // to case.
                if (m_rs->FieldName(i).toLower() == m_keyCol.toLower()) { continue; }
                m_rs->SetValue(i, cellValue(i, fl->TextMatrix(row, c)));
            }
            m_rs->Update();
        } catch (const QeSqlError &e) {
            error = e.description();
            errorNumber = e.number();
            if (error.isEmpty()) { error = QStringLiteral("Error"); }
        }
        if (!error.isEmpty()) {
            try {
                if (m_rs && m_rs->IsOpen()) { m_rs->CancelUpdate(); }
            } catch (const QeSqlError &) {
            }
            // In developer mode the raw database text is shown; otherwise the message is the
            // general one built by SaveFailureText.
            vb::MsgBox(IsDevMode ? error
                                 : basQeGlobal::SaveFailureText(QStringLiteral("Cant Update.Invalid/Missing/Duplicate Data"),
                                                                QeSqlError(errorNumber, error)));
            if (row >= fl->FixedRows() && row < fl->Rows()) { fl->RemoveItem(row); }
            m_curRow = 0;
            return true;
        }
        try {
            // The grid is reloaded so the new row shows the key the database gave it.
            SetDataInGrid(m_rs);
        } catch (const QeSqlError &) {
            vb::MsgBox(QStringLiteral("Can Not Save Record"), vb::vbOKOnly, QStringLiteral("Mirvale"));
            return false;
        }
    }
    return true;
}

// The new row goes at the end, so its index equals the old row count; typing starts in column 2,
// or in the last column when the grid has fewer.
void frmSetup::cmdAdd_Click()
{
    SetButtons(false);
    m_adding = true;
    const int r = fl->Rows();
    fl->AddItem(QString::number(r));
    m_curRow = r;
    fl->setRow(r);
    fl->setRowSel(r);
    fl->setTopRow(r);
    fl->setCol(std::min(2, fl->Cols() - 1));
    fl->setFocus();
}

void frmSetup::cmdEdit_Click()
{
    // For States the edit limit is 0, so any row with a positive key can be edited. With no row
    // selected, the key is 0 and the edit is refused.
    if (selectedKey() > m_editAfter) {
        SetButtons(false);
        m_editing = true;
        m_curRow = fl->Row();
    } else {
        vb::MsgBox(QStringLiteral("You Can Not Edit This Record"));
    }
}

void frmSetup::cmdSave_Click()
{
    if (SaveRecord()) {
        SetButtons(true);
        m_adding = false;
        m_editing = false;
    }
}

void frmSetup::cmdCancel_Click()
{
    // Any typing in progress is dropped before its row is removed or reloaded.
    fl->FinishEditing(false);
    if (m_adding) {
        // An added row is always the last one, since cmdAdd_Click appends it.
        if (fl->Rows() > fl->FixedRows()) { fl->RemoveItem(fl->Rows() - 1); }
    }
    if (m_editing) {
        try {
            if (m_rs && m_rs->IsOpen()) {
                // The recordset is reread and the grid refilled so typed but unsaved cells show
                // their stored values again.
                m_rs->CancelUpdate();
                m_rs->Requery();
            }
            SetDataInGrid(m_rs);
        } catch (const QeSqlError &) {
        }
    }
    m_adding = false;
    m_editing = false;
    SetButtons(true);
}

void frmSetup::cmdDel_Click()
{
    // For States, keys 1 to 37 are refused here and key 38 goes on to the confirmation.
    if (selectedKey() <= m_deleteAfter) {
        vb::MsgBox(QStringLiteral("You Can Not Delete This Record"));
        return;
    }
    m_curRow = fl->Row();
    if (vb::MsgBox(QStringLiteral("Sure To Delete This Record?"), vb::vbYesNo | vb::vbDefaultButton2, QStringLiteral("Deleting"))
        != vb::vbYes) {
        return;
    }
    const int key = vb::ValCur(fl->TextMatrix(m_curRow, 1)).toIntHalfEven().value_or(0);
    const QString keyText = QString::number(key);
    // A product unit still named as a product's alternate unit is refused before any delete is
    // tried.
    if (m_table.toUpper() == QLatin1String("PRODUNITS")
        && cSQL->GetValue_Long(QStringLiteral("Select Count(*) From products Where AltUnitID=") + keyText) > 0) {
        vb::MsgBox(QStringLiteral("You Can Not Delete This Record"));
        return;
    }
    // An invoice names its godown with 0 for none, so the database cannot guard that use.
    if (m_table.toUpper() == QLatin1String("GODOWNS")
        && cSQL->GetValue_Long(QStringLiteral("Select Count(*) From Vouchers Where GodownID=") + keyText) > 0) {
        vb::MsgBox(QStringLiteral("Can Not Delete. Used With Another Master/Voucher"));
        return;
    }
    const int deleted = cSQL->ExecuteQuery(QStringLiteral("Delete From ") + m_table + QStringLiteral(" Where ") + m_keyCol
                                           + QStringLiteral("=") + keyText);
    // A delete that removes no row is reported as the row being in use elsewhere.
    if (deleted <= 0) {
        vb::MsgBox(QStringLiteral("Can Not Delete. Used With Another Master/Voucher"));
        return;
    }
    try {
        // On success the list is reread; a failure while reloading leaves the grid as it was,
        // without a message.
        if (m_rs && m_rs->IsOpen()) { m_rs->Requery(); }
        SetDataInGrid(m_rs);
    } catch (const QeSqlError &) {
    }
}

void frmSetup::cmdPrint_Click()
{
    basQeFlexGrid::PrintGrid(fl, LBTitle->text(), 330, 0, true, 0, 0);
}

void frmSetup::cmdExport_Click()
{
    basQeFlexGrid::ExportGridToCSV(fl, QString(), true);
}

void frmSetup::cmdClose_Click()
{
    // Closing goes through closeEvent, which releases the recordset.
    close();
}

void frmSetup::releaseRecordset()
{
    if (m_rs) {
        try {
            if (m_rs->IsOpen()) { m_rs->Close(); }
        } catch (const QeSqlError &) {
        }
        m_rs.reset();
    }
}

void frmSetup::closeEvent(QCloseEvent *event)
{
    releaseRecordset();
    QDialog::closeEvent(event);
}

void frmSetup::keyPressEvent(QKeyEvent *event)
{
    // Esc does not close the window: it has no cancel button, and a row may be half typed.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the key keeps QDialog from treating it as a reject.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
