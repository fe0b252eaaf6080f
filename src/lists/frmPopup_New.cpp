/*
 * Runs one pick-list query once, keeps every row's field texts in memory, and filters those copies
 * on each change of the search box instead of querying again. Connect_PopupNew picks the SQL (a
 * fixed kind from KindQuery, or the caller's text for kind 0). BindRS reads all rows into m_cells
 * and the search field's texts into m_searchTexts. fillGrid writes a chosen list of row indices
 * into the grid below its header row, and Do_FilterRS builds that list from the typed text. Enter
 * in either control reaches UpdateAndClose, which accepts only an id above zero; Esc goes through
 * reject.
 */
#include "lists/frmPopup_New.h"

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/QeWindowFocus.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using QeControls::px;

// Designed places, in twips.
constexpr int kWindowWidth = 6600;
// These places are kept only for sizing: the window's fixed height is the grid's top plus its
// height plus 300 twips.
constexpr int kGridTop = 840;
constexpr int kGridHeight = 5295;

} // namespace

frmPopup_New::frmPopup_New(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPopup_New"));
    // No border and no title bar.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The window colour shows only in the 120-twip border around Shape1, which has its own
    // background.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 224, 192));
    setPalette(pal);

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::NoFrame);
    Shape1->setAutoFillBackground(true);
    QPalette sp = Shape1->palette();
    // Shape1 paints itself with the palette's Base colour, so the inner panel stands apart from
    // the coloured border.
    sp.setColor(QPalette::Window, sp.color(QPalette::Base));
    Shape1->setPalette(sp);

    txtName = new QLineEdit(Shape1);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setFixedHeight(px(495));

    fg = new QeFlexGrid(Shape1);
    fg->setObjectName(QStringLiteral("fg"));
    fg->setEditable(QeFlexGrid::flexEDNone);
    fg->setSelectionMode(QeFlexGrid::flexSelectionByRow);
    fg->setFixedHeight(px(kGridHeight));

    auto *inner = new QVBoxLayout(Shape1);
    inner->setContentsMargins(px(120), px(120), px(120), px(120));
    // This reproduces the designed gap between box and grid: the grid's top of 840 twips, less the
    // two 120-twip margins and the box's 495 twips, leaves 105 twips.
    inner->setSpacing(px(840 - 240 - 495));
    inner->addWidget(txtName);
    inner->addWidget(fg);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(px(120), px(120), px(120), px(120));
    outer->addWidget(Shape1);

    setTabOrder(txtName, fg);
    QeWindowFocus::StartIn(this, txtName);
    // Both filters send key presses to txtName_KeyDown and fg_KeyDown through eventFilter, before
    // the controls see them.
    txtName->installEventFilter(this);
    fg->installEventFilter(this);
    // m_filterReady is false while Connect_PopupNew clears the box and while Do_FilterRS runs, so
    // those moments start no filter over stale or half-built rows.
    connect(txtName, &QLineEdit::textChanged, this, [this] {
        if (m_filterReady) { Do_FilterRS(); }
    });
    connect(fg, &QeFlexGrid::GotFocus, this, &frmPopup_New::fg_GotFocus);

    // The size is fixed: 6600 twips wide and 840 + 5295 + 300 = 6435 twips high.
    setFixedSize(px(kWindowWidth), px(kGridTop + kGridHeight + 300));
    basQeGlobal::RegisterForm(this);
    basQeGlobal::CenterForm(this);
}

frmPopup_New::~frmPopup_New()
{
    // Releases the recordset if the window is destroyed without Esc.
    CloseBoundRS();
}

// Maps a kind to a fixed SQL text and the field to search in. Some kinds share one query (5 and 6,
// 114 and 115). The first field of each query is the id that UpdateAndClose reads from grid column
// 1. An unknown kind clears both outputs and returns false.
bool frmPopup_New::KindQuery(int TypeID, QString &sql, QString &searchFld)
{
    switch (TypeID) {
    case 1:
        sql = QStringLiteral("Select CompanyID,CompanyName From Companies Order By CompanyName");
        searchFld = QStringLiteral("CompanyName");
        return true;
    case 5:
    case 6:
        sql = QStringLiteral("Select AccountID,AccountName From Accounts Where BaseGroupID in (27,26)");
        searchFld = QStringLiteral("AccountName");
        return true;
    case 7:
        sql = QStringLiteral("Select ProductID,ProductCode,ProductName From Products  Where IsDisabled=0 Order By ProductCode");
        searchFld = QStringLiteral("ProductCode");
        return true;
    case 8:
        sql = QStringLiteral("Select ProdCatID,ProdCat From Prodcat Order By ProdCat");
        searchFld = QStringLiteral("ProdCat");
        return true;
    case 9:
        sql = QStringLiteral("Select ProdGroupID,ProdGroup From ProdGroups Order By ProdGroup");
        searchFld = QStringLiteral("ProdGroup");
        return true;
    case 16:
        sql = QStringLiteral("Select AccountID,AccountName From Accounts Where IsDisabled =0 and BaseGroupID in (16,17,18)  Order by AccountName");
        searchFld = QStringLiteral("AccountName");
        return true;
    case 17:
        sql = QStringLiteral("Select AccountID,AccountName From Accounts Where BaseGroupID in (29)");
        searchFld = QStringLiteral("AccountName");
        return true;
    case 18:
        sql = QStringLiteral("Select AccountID,AccountName From Accounts Where BaseGroupID in (32)");
        searchFld = QStringLiteral("AccountName");
        return true;
    case 103:
        sql = QStringLiteral("Select ProductID,ProductName,ProductCode From Products Where IsDisabled=0 Order By ProductName");
        searchFld = QStringLiteral("ProductName");
        return true;
    case 105:
        sql = QStringLiteral("Select AccountID,AccountName From Accounts Where IsDisabled =0   Order by AccountName");
        searchFld = QStringLiteral("AccountName");
        return true;
    case 114:
    case 115:
        sql = QStringLiteral("Select AccountID,AccountName From Accounts Where IsDisabled =0 and BaseGroupID not in (16,17,18)  Order by AccountName");
        searchFld = QStringLiteral("AccountName");
        return true;
    case 119:
        sql = QStringLiteral("Select ProductID,ProductCode,ProductName From Products Order By ProductName");
        searchFld = QStringLiteral("ProductCode");
        return true;
    default:
        sql.clear();
        searchFld.clear();
        return false;
    }
}

// For a nonzero kind the result of KindQuery is not checked. An unknown kind leaves the SQL empty,
// so BindRS shows an empty list.
void frmPopup_New::Connect_PopupNew(int TypeID, int, const QString &, const QString &, const QString &ThisQry,
                                    const QString &, const QString &thisSearchFld)
{
    // Off before clearing the box, so the clear does not filter the previous rows.
    m_filterReady = false;
    m_listSQL.clear();
    txtName->clear();
    if (TypeID == 0) {
        m_listSQL = ThisQry;
        m_listSearchFld = thisSearchFld;
    } else {
        KindQuery(TypeID, m_listSQL, m_listSearchFld);
    }
    BindRS();
    // The panel fills the window height less the two 120-twip outer margins.
    Shape1->setFixedHeight(height() - px(240));
    m_filterReady = true;
}

void frmPopup_New::trap(const char *procedure, const QString &number, const QString &description) const
{
    // Outside developer mode the error is dropped silently and the list simply stays as far as it
    // got.
    if (IsDevMode) {
        vb::MsgBox(QStringLiteral("Error %1 (%2) in procedure %3 of Form frmPopup_New")
                       .arg(number, description, QString::fromLatin1(procedure)));
    }
}

void frmPopup_New::BindRS()
{
    // The grid is first cut down to its header row and one data column. An empty SQL, a missing
    // connection or a failed query therefore still leaves a clean, empty list.
    CloseBoundRS();
    m_fieldCount = 0;
    m_cells.clear();
    m_searchTexts.clear();
    m_searchColIndex = -1;
    QeRedrawOff emptying(fg);
    fg->setRows(1);
    fg->setCols(2);
    fg->setFixedRows(1);
    fg->setFixedCols(1);
    emptying.End();
    if (m_listSQL.trimmed().isEmpty() || !cSQL) { return; }

    // A query that cannot be opened has been reported by the data layer; the window then
    // shows an empty list, and Esc still cancels.
    BoundRS = cSQL->GetRecordset(m_listSQL, true, 3, 3, 3, true);
    if (!BoundRS || !BoundRS->IsOpen()) { return; }
    try {
        m_fieldCount = BoundRS->FieldCount();
        if (m_fieldCount < 1) { return; }
        int searchField = BoundRS->FieldIndex(m_listSearchFld);
        // A search field the query does not have: search the first field after the id.
        if (searchField < 0) { searchField = m_fieldCount > 1 ? 1 : 0; }
        // The grid column is the field index plus 1 because column 0 is the fixed column. For
        // example, search field 1 (AccountName) shows in grid column 2.
        m_searchColIndex = searchField + 1;
        const int n = BoundRS->RecordCount();
        m_cells.reserve(size_t(n) * size_t(m_fieldCount));
        m_searchTexts.reserve(size_t(n));
        // Texts are stored flat, so row r, field f sits at r * m_fieldCount + f. With two fields,
        // the third row's second field is m_cells[5].
        for (BoundRS->MoveFirst(); !BoundRS->IsEOF(); BoundRS->MoveNext()) {
            for (int f = 0; f < m_fieldCount; ++f) { m_cells.push_back(BoundRS->Text(f)); }
            // This picks the search field out of the row just pushed.
            m_searchTexts.push_back(m_cells[m_cells.size() - size_t(m_fieldCount) + size_t(searchField)]);
        }

        const QeRedrawOff redrawOff(fg);
        fg->setCols(m_fieldCount + 1);
        for (int f = 0; f < m_fieldCount; ++f) {
            fg->setTextMatrix(0, f + 1, BoundRS->FieldName(f));
            fg->setColKey(f + 1, BoundRS->FieldName(f));
        }
        // The fixed column and the id column are shown only in developer mode.
        fg->setColHidden(0, !IsDevMode);
        fg->setColHidden(1, !IsDevMode);
        // Every stored row in query order: the unfiltered list.
        std::vector<int> all(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r) { all[size_t(r)] = r; }
        fillGrid(all);
    } catch (const QeSqlError &e) {
        trap("BindRS", QString::number(e.number()), e.description());
    }
}

// rows holds stored-row indices in the order to show. Grid row i+1 gets stored row rows[i], so the
// grid shows exactly rows.size() data rows.
void frmPopup_New::fillGrid(const std::vector<int> &rows)
{
    const QeRedrawOff redrawOff(fg);
    fg->setRows(1 + int(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const size_t base = size_t(rows[i]) * size_t(m_fieldCount);
        for (int f = 0; f < m_fieldCount; ++f) {
            fg->setTextMatrix(int(i) + 1, f + 1, m_cells[base + size_t(f)]);
        }
    }
    // With at least one row, the first data row is highlighted on column 2, the first field after
    // the id. The column falls back to the last column when the query has a single field.
    if (!rows.empty()) {
        fg->setRow(1);
        fg->setCol(std::min(2, fg->Cols() - 1));
    }
    fg->AutoSize(0, fg->Cols() - 1);
}

int frmPopup_New::ShownRows() const
{
    // The header row is not counted, so 0 means the filter left nothing and Enter is ignored.
    return fg->Rows() - fg->FixedRows();
}

void frmPopup_New::Do_FilterRS()
{
    m_filterReady = false;
    // The typed text is taken as it stands (blanks, apostrophes and "%" included) and found
    // anywhere in the search field, ignoring case. It never reaches an SQL text.
    const QString typed = txtName->text();
    std::vector<int> rows;
    rows.reserve(m_searchTexts.size());
    // Text that is only blanks shows every row. Otherwise blanks count: " ab" matches only where a
    // blank comes before "ab".
    const bool all = vb::Trim(typed).isEmpty();
    for (size_t r = 0; r < m_searchTexts.size(); ++r) {
        if (all || m_searchTexts[r].contains(typed, Qt::CaseInsensitive)) { rows.push_back(int(r)); }
    }
    fillGrid(rows);
    m_filterReady = true;
}

void frmPopup_New::UpdateAndClose(bool fromGrid)
{
    const int row = fg->Row();
    // Nothing happens without a current data row or before a successful BindRS has set the search
    // column.
    if (row < fg->FixedRows() || row >= fg->Rows() || m_searchColIndex < 1) { return; }
    // An id that no 32-bit id can be is none: nothing is picked.
    const int id = vb::ValCur(fg->TextMatrix(row, 1)).toIntHalfEven().value_or(0);
    const QString name = fg->TextMatrix(row, m_searchColIndex);
    // Enter from the grid leaves the search box as typed.
    if (!fromGrid) {
        // The search box takes the name, which filters the list by it as typing does.
        txtName->setText(name);
    }
    // The results are written even when the window stays open, so a refused row still leaves its
    // name and id here.
    pSelName = name;
    pSelID = id;
    if (pSelID > 0) {
        pCancelled = false;
        done(QDialog::Accepted);
        return;
    }
    // A row without a real id cannot be taken.
    const int caret = txtName->cursorPosition();
    txtName->setSelection(caret, txtName->text().size() - caret);
    txtName->setFocus();
}

void frmPopup_New::CloseBoundRS()
{
    if (BoundRS) {
        // The recordset is closed only if still open, then released; calling this twice is
        // harmless.
        if (BoundRS->IsOpen()) { BoundRS->Close(); }
        BoundRS.reset();
    }
}

void frmPopup_New::reject()
{
    // The flag is set and the rows released before the dialog hides, so the caller reads
    // pCancelled as true.
    pCancelled = true;
    CloseBoundRS();
    QDialog::reject();
}

void frmPopup_New::txtName_GotFocus()
{
    // With text present, the caret goes to the end with nothing selected; an empty box is left
    // alone.
    if (!txtName->text().isEmpty()) {
        txtName->deselect();
        txtName->end(false);
    }
}

void frmPopup_New::fg_GotFocus()
{
    // Column 2 is the first field after the hidden id; a one-field query keeps the grid's own
    // column.
    if (fg->Cols() > 2) { fg->setCol(2); }
}

bool frmPopup_New::txtName_KeyDown(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        return true;
    // Down arrow moves from the box into the grid; true keeps the key from reaching the box.
    case Qt::Key_Down:
        fg->setFocus();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter with no rows shown is still consumed but takes nothing.
        if (ShownRows() > 0) { UpdateAndClose(false); }
        return true;
    default:
        return false;
    }
}

bool frmPopup_New::fg_KeyDown(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (ShownRows() > 0) { UpdateAndClose(true); }
        return true;
    default:
        break;
    }
    // Ctrl and Alt combinations stay with the grid.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) { return false; }
    // Typing in the grid goes on in the search box: letters as capitals, other printable
    // characters as typed. Moving keys stay with the grid.
    QString add;
    const int key = event->key();
    // Letter keys become capitals regardless of Shift.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        add = QChar(QLatin1Char(char('A' + (key - Qt::Key_A))));
    } else {
        const QString text = event->text();
        if (!text.isEmpty() && text.at(0).isPrint()) { add = text; }
    }
    // Keys without printable text, such as arrows and Page keys, fall through to the grid.
    if (add.isEmpty()) { return false; }
    txtName->setFocus();
    txtName->end(false);
    txtName->insert(add);
    return true;
}

bool frmPopup_New::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (watched == txtName) { return txtName_KeyDown(k); }
        if (watched == fg) { return fg_KeyDown(k); }
    } else if (event->type() == QEvent::FocusIn && watched == txtName) {
        // After the box's own focus handling, which may select its whole text.
        QTimer::singleShot(0, txtName, [this] { txtName_GotFocus(); });
    }
    return QDialog::eventFilter(watched, event);
}
