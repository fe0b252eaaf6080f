/*
 * A database tools dialog that shows the connection string with secret values masked, runs free
 * SQL text, lists the tables with row counts in the left grid `ft`, and shows one table's rows in
 * the right grid `fg`. Pressing Enter on a table row in `ft` loads that table into `fg` and stamps
 * `fg`'s tag with the table name. Del Records, or the Delete key in `ft`, only goes ahead when the
 * selected table matches that tag. The constructor fills the table list straight away. Enter
 * pressed at dialog level is swallowed, so no default button fires.
 */
#include "shell/frmDBTools.h"

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/basQeFlexGrid.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

using QeControls::px;

// The match ignores case and surrounding spaces: "Password", "PWD" and "Primary Key" count as
// secret, while "Keyboard" and "User Id" do not.
bool isSecretName(const QString &name)
{
    const QString n = name.trimmed().toLower();
    return n.contains(QLatin1String("password")) || n.contains(QLatin1String("pwd")) || n == QLatin1String("key")
        || n.endsWith(QLatin1String(" key"));
}

// A table name as it goes into a statement: plain names as they are, others quoted.
QString tableRef(const QString &table)
{
    // Names made only of letters, digits and underscores, not starting with a digit, pass
    // unchanged. Any other name is wrapped in double quotes with inner quotes doubled, so `Order
    // Items` becomes `"Order Items"` and `my"t` becomes `"my""t"`.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (plain.match(table).hasMatch()) { return table; }
    return QLatin1Char('"') + QString(table).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

} // namespace

frmDBTools::frmDBTools(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDBTools"));
    setWindowTitle(QStringLiteral("DB Tools"));
    QeControls::FixedDialogFrame(this);

    lbConnStr = new QLabel(this);
    lbConnStr->setObjectName(QStringLiteral("lbConnStr"));
    lbConnStr->setAutoFillBackground(true);
    QPalette lp = lbConnStr->palette();
    lp.setColor(QPalette::Window, vb::ToQColor(0xFFFFC0));
    lbConnStr->setPalette(lp);
    QFont lf(QStringLiteral("Calibri"));
    lf.setPointSizeF(9.75);
    lbConnStr->setFont(lf);
    lbConnStr->setWordWrap(true);
    lbConnStr->setTextInteractionFlags(Qt::TextSelectableByMouse);

    frSQL = new QGroupBox(QStringLiteral("Execute SQL"), this);
    frSQL->setObjectName(QStringLiteral("frSQL"));
    txtSQL = new QPlainTextEdit(frSQL);
    txtSQL->setObjectName(QStringLiteral("txtSQL"));
    txtSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtSQL->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtSQL->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cmdClear = QeControls::MakeButton(frSQL, "cmdClear", QStringLiteral("&Clear"));
    QeWindowActs::SetButtonKind(cmdClear, QeWindowActs::ButtonKind::TakesNothing);
    cmdExecuteSQL = QeControls::MakeButton(frSQL, "cmdExecuteSQL", QStringLiteral("Execute SQL"));
    auto *sqlButtons = new QVBoxLayout;
    sqlButtons->addWidget(cmdClear);
    sqlButtons->addWidget(cmdExecuteSQL);
    sqlButtons->addStretch();
    auto *sqlRow = new QHBoxLayout(frSQL);
    sqlRow->addWidget(txtSQL, 1);
    sqlRow->addLayout(sqlButtons);

    Label1 = new QLabel(QStringLiteral("List Tables"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    cmdListTables = QeControls::MakeButton(this, "cmdListTables", QStringLiteral("List Tables"));
    cmdListTables->setToolTip(QStringLiteral("Reload/Refresh Table List"));
    chkTop100 = new QCheckBox(QStringLiteral("Always Show Top 100 Records"), this);
    chkTop100->setObjectName(QStringLiteral("chkTop100"));

    ft = new QeFlexGrid(this);
    ft->setObjectName(QStringLiteral("ft"));
    ft->setFixedSize(px(4455), px(4575));
    fg = new QeFlexGrid(this);
    fg->setObjectName(QStringLiteral("fg"));
    fg->setMinimumSize(px(10095), px(4575));

    cmdResetAutoIncrSeed = QeControls::MakeButton(this, "cmdResetAutoIncrSeed", QStringLiteral("Reset Auto Incr Seed"));
    cmdDelRec = QeControls::MakeButton(this, "cmdDelRec", QStringLiteral("Del Records"));

    auto *grids = new QGridLayout;
    auto *listHead = new QHBoxLayout;
    listHead->addWidget(Label1);
    listHead->addWidget(cmdListTables);
    listHead->addStretch();
    grids->addLayout(listHead, 0, 0);
    grids->addWidget(chkTop100, 0, 1, Qt::AlignRight);
    grids->addWidget(ft, 1, 0);
    grids->addWidget(fg, 1, 1);
    grids->setColumnStretch(1, 1);
    QHBoxLayout *bottom = QeControls::ButtonRow({cmdDelRec});
    bottom->insertWidget(0, cmdResetAutoIncrSeed);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(px(120), px(120), px(120), px(120));
    outer->addWidget(lbConnStr);
    outer->addWidget(frSQL, 1);
    outer->addLayout(grids);
    outer->addLayout(bottom);

    connect(cmdListTables, &QPushButton::clicked, this, &frmDBTools::cmdListTables_Click);
    connect(cmdExecuteSQL, &QPushButton::clicked, this, &frmDBTools::cmdExecuteSQL_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmDBTools::cmdClear_Click);
    connect(cmdDelRec, &QPushButton::clicked, this, &frmDBTools::cmdDelRec_Click);
    connect(cmdResetAutoIncrSeed, &QPushButton::clicked, this, &frmDBTools::cmdResetAutoIncrSeed_Click);
    connect(ft, &QeFlexGrid::KeyDown, this, &frmDBTools::ft_KeyDown);

    // Load
    setFixedSize(px(14865), px(9105));
    basQeGlobal::RegisterForm(this);
    // The label stays empty when there is no connection object.
    lbConnStr->setText(cSQL ? MaskConnectString(cSQL->ConnectString()) : QString());
    basQeGlobal::CenterForm(this);
    // The table list is filled as the dialog opens, so `ft` has rows before the user acts.
    cmdListTables_Click();
}

// Each ';'-separated part that contains '=' is checked by the name left of the first '='. A secret
// name with a non-empty value keeps its name and gets `*****` as its value. For example,
// "Server=s;Pwd=abc;Key=" becomes "Server=s;Pwd=*****;Key=". Parts without '=' and empty secret
// values are left as they were.
QString frmDBTools::MaskConnectString(const QString &connectString)
{
    QStringList parts = connectString.split(QLatin1Char(';'));
    for (QString &part : parts) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0) { continue; }
        if (isSecretName(part.left(eq)) && !part.mid(eq + 1).isEmpty()) { part = part.left(eq + 1) + QStringLiteral("*****"); }
    }
    return parts.join(QLatin1Char(';'));
}

void frmDBTools::cmdListTables_Click()
{
    // The grid is reset before the connection check, so the old list disappears even when there is
    // no connection.
    basQeFlexGrid::ResetGrid(ft, QStringLiteral("Calibri"), 9);
    if (!cSQL) { return; }
    basQeFlexGrid::FillGridFromQuery(ft, cSQL->SQL_GetQry_TableWithRowCounts(), false, 0, 1, 5, false, QString(), false);
}

void frmDBTools::ShowTableRows(const QString &table)
{
    // The tag records which table `fg` now shows; `cmdDelRec_Click` refuses to delete from any
    // other table.
    fg->setTag(table);
    QString sql = QStringLiteral("Select * from ") + tableRef(table);
    // With the box ticked, "Select * from Orders" becomes "Select * from Orders LIMIT 100".
    if (chkTop100->isChecked()) { sql += QStringLiteral(" LIMIT 100"); }
    const QeRedrawOff redrawOff(fg);
    // The grid is cut back to a single header row and fixed column first, so a missing or failed
    // recordset leaves it empty instead of showing the previous table.
    fg->setRows(1);
    fg->setCols(2);
    fg->setFixedRows(1);
    fg->setFixedCols(1);
    fg->Clear();
    QeRecordsetPtr rs = cSQL ? cSQL->GetRecordset(sql, true, 3, 3, 3, true) : QeRecordsetPtr();
    if (rs && rs->IsOpen()) {
        // A QeSqlError while reading is swallowed: rows read up to that point stay in the grid,
        // and the recordset is still closed afterwards.
        try {
            const int n = rs->FieldCount();
            // Column 0 is the fixed column, so field i goes to grid column i + 1.
            fg->setCols(n + 1);
            std::vector<bool> secret(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                fg->setTextMatrix(0, i + 1, rs->FieldName(i));
                fg->setColKey(i + 1, rs->FieldName(i));
                secret[static_cast<size_t>(i)] = isSecretName(rs->FieldName(i));
            }
            // The row count is set once from RecordCount; data rows start at 1, under the header
            // row.
            fg->setRows(1 + rs->RecordCount());
            int r = 1;
            for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext(), ++r) {
                for (int i = 0; i < n; ++i) {
                    QString text = rs->Text(i);
                    // Stored passwords stay out of sight.
                    if (secret[static_cast<size_t>(i)] && !text.isEmpty()) { text = QStringLiteral("*****"); }
                    fg->setTextMatrix(r, i + 1, text);
                }
            }
        } catch (const QeSqlError &) {
        }
        rs->Close();
    }
    fg->setExplorerBar(QeFlexGrid::flexExSortShowAndMove);
    // All columns, the fixed one included, are sized to their contents.
    fg->AutoSize(0, fg->Cols() - 1);
}

void frmDBTools::ft_KeyDown(int *keyCode, int)
{
    // Key code 13 is Enter and 46 is Delete. Setting the code to 0 tells the grid the key was
    // handled.
    if (*keyCode == 13) {
        const int r = ft->Row();
        // Only a data row in a grid that has column 1 loads a table, since the name is read from
        // column 1.
        if (r >= ft->FixedRows() && r < ft->Rows() && ft->Cols() > 1) { ShowTableRows(ft->TextMatrix(r, 1)); }
        *keyCode = 0;
    } else if (*keyCode == 46) {
        cmdDelRec_Click();
        *keyCode = 0;
    }
}

void frmDBTools::cmdExecuteSQL_Click()
{
    const QString sql = txtSQL->toPlainText();
    if (sql.isEmpty() || !cSQL) { return; }
    // The message box shows whatever number `ExecuteQuery` returns for the statement.
    vb::MsgBox(QString::number(cSQL->ExecuteQuery(sql)));
}

void frmDBTools::cmdClear_Click()
{
    txtSQL->clear();
}

void frmDBTools::cmdDelRec_Click()
{
    const int r = ft->Row();
    // Row 0 is the header. The check also catches an empty list, where the grid has no rows below
    // the fixed ones.
    if (r <= 0 || r >= ft->Rows() || ft->Rows() <= ft->FixedRows()) {
        vb::MsgBox(QStringLiteral("Select Row (Table Name)"));
        return;
    }
    const QString table = ft->TextMatrix(r, 1);
    // The user must first press Enter on this table's row, so that `fg` shows the rows about to be
    // deleted.
    if (table != fg->Tag()) {
        vb::MsgBox(QStringLiteral("Cant Delete. 'Enter' On Table Name Row To Show Records."));
        return;
    }
    QString sql = QStringLiteral("Delete From ") + tableRef(table);
    const QString criteria = vb::InputBox(QStringLiteral("Criteria"), table, QString());
    // An empty answer deletes every row. Criteria "id > 10" on table Orders gives "Delete From
    // Orders Where id > 10".
    if (!criteria.isEmpty()) { sql += QStringLiteral(" Where ") + criteria; }
    // No is the default button, so pressing Enter cancels the delete.
    if (vb::MsgBox(QStringLiteral("This Will Execute \r\n") + sql, vb::vbYesNo | vb::vbDefaultButton2) != vb::vbYes) {
        return;
    }
    cSQL->ExecuteQuery(sql);
    // Pending events are handled before the table is reloaded into `fg` with its remaining rows.
    QCoreApplication::processEvents();
    ShowTableRows(table);
}

void frmDBTools::cmdResetAutoIncrSeed_Click()
{
    // Yes resets every table, No resets only the table on the selected row of `ft`, and Cancel,
    // the default, does nothing.
    const int answer = vb::MsgBox(QStringLiteral("All Tables ???\r\n\r\n(Press [Yes] For All Tables) Or ( [No] for Selected Table)"),
                                  vb::vbYesNoCancel | vb::vbDefaultButton3);
    if (answer == vb::vbYes) {
        // An empty table name is what asks for all tables.
        const bool done = cSQL->SQL_ResetAutoIncreamentSeed(QString());
        vb::MsgBox(QStringLiteral("Done ") + (done ? QStringLiteral("True") : QStringLiteral("False")));
    } else if (answer == vb::vbNo) {
        const int r = ft->Row();
        if (r <= 0 || r >= ft->Rows()) {
            vb::MsgBox(QStringLiteral("Select Table"));
            return;
        }
        // The table name is read from column 1 of the selected row, the same column that Enter and
        // Delete use.
        const bool done = cSQL->SQL_ResetAutoIncreamentSeed(ft->TextMatrix(r, 1));
        vb::MsgBox(QStringLiteral("Done ") + (done ? QStringLiteral("True") : QStringLiteral("False")));
    }
}

void frmDBTools::keyPressEvent(QKeyEvent *event)
{
    // Enter belongs to the table list, not to a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
