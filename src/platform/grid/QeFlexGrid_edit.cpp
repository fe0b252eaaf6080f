// QeFlexGrid's editing: drop-down lists, starting, checking and ending a cell edit, check boxes,
// and the keys, mouse and header clicks and focus changes that drive them. The editor widgets
// themselves are made by the delegate in QeFlexGrid.cpp.

#include "platform/QeEntryHabits.h"
#include "platform/QeText.h"
#include "platform/grid/QeFlexGrid.h"
#include "platform/grid/QeFlexGrid_p.h"

#include "platform/MsgBox.h"
#include "platform/VB.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

using qeflex::ComboEntry;

// ---- editing ---------------------------------------------------------------------------------

QString QeFlexGrid::effectiveComboList(int row, int col) const
{
    if (!m_comboList.isEmpty())
        return m_comboList;
    return ColComboList(col);
}

void QeFlexGrid::setComboList(const QString &list)
{
    m_comboList = list;
}

int QeFlexGrid::ComboCount() const { return int(m_editCombo.size()); }

QString QeFlexGrid::ComboItem(int index) const
{
    return index >= 0 && index < ComboCount() ? m_editCombo[std::size_t(index)].text : QString();
}

QString QeFlexGrid::ComboData(int index) const
{
    return index >= 0 && index < ComboCount() ? m_editCombo[std::size_t(index)].id : QString();
}

int QeFlexGrid::ComboIndex() const
{
    for (int i = 0; i < ComboCount(); ++i)
        if (m_editCombo[std::size_t(i)].id == m_editText)
            return i;
    return -1;
}

void QeFlexGrid::setEditText(const QString &text)
{
    m_editText = text;
    if (!m_editor)
        return;
    if (auto *combo = qobject_cast<QComboBox *>(m_editor.data())) {
        combo->setProperty("qeFilling", true);
        int idx = -1;
        for (int i = 0; i < ComboCount(); ++i)
            if (m_editCombo[std::size_t(i)].id == text) { idx = i; break; }
        combo->setCurrentIndex(idx);
        if (idx < 0 && combo->isEditable())
            combo->setEditText(text);
        combo->setProperty("qeFilling", false);
    } else if (auto *line = qobject_cast<QLineEdit *>(m_editor.data())) {
        line->setText(m_editMaxLength > 0 ? QeText::LeftWhole(text, m_editMaxLength) : text);
    } else if (auto *inner = m_editor->findChild<QLineEdit *>()) {
        inner->setText(m_editMaxLength > 0 ? QeText::LeftWhole(text, m_editMaxLength) : text);
    }
}

void QeFlexGrid::setEditFigure(const QeFigure::Rule &rule)
{
    m_editFigure = rule;
    m_editRule = [rule](const QString &text) { return QeFigure::Judge(text, rule) != QeFigure::State::Invalid; };
}

void QeFlexGrid::keepEditRule(QLineEdit *line) const
{
    if (m_editFigure)
        QeEntryHabits::KeepFigureTyping(line, *m_editFigure);
    else if (m_editRule)
        QeEntryHabits::KeepText(line, m_editRule);
}

QString QeFlexGrid::resolveListValue(int row, int col, const QString &text) const
{
    Q_UNUSED(row);
    Q_UNUSED(col);
    if (m_editCombo.empty())
        return text;
    for (const ComboEntry &e : m_editCombo)
        if (e.id == text)
            return text;
    for (const ComboEntry &e : m_editCombo)
        if (e.text == text)
            return e.id;
    return text;
}

bool QeFlexGrid::beginEdit(int row, int col)
{
    // Only one edit is open at a time; a cell outside the grid or in a fixed row or column is
    // never edited.
    if (m_editing || !validCell(row, col) || isFixedCell(row, col))
        return false;
    bool cancel = false;
    // The rules are cleared before BeforeEdit, so a handler can set new ones (setEditFigure) for
    // this edit alone and no rule carries over from the previous cell.
    m_editRule = nullptr;
    m_editFigure.reset();
    emit BeforeEdit(row, col, &cancel);
    // The cell is checked again because a BeforeEdit handler may have removed rows or columns.
    if (cancel || !validCell(row, col))
        return false;
    // The list is read after BeforeEdit, so a handler that calls setComboList there decides the
    // list for this edit.
    const QString list = effectiveComboList(row, col);
    bool hasIds = false;
    parseComboList(list, m_editCombo, hasIds);
    // The list kind: "..." is 3, an empty list is 0, one starting with '|' is 2, and any other
    // list is 1. Kind 1 makes openEditor accept a typed key only when it starts a choice.
    m_editListKind = list == QLatin1String("...") ? 3 : (list.isEmpty() ? 0 : (list.startsWith(QLatin1Char('|')) ? 2 : 1));
    m_editing = true;
    ++m_editSerial;
    m_editRow = row;
    m_editCol = col;
    // The edit starts from the cell's stored text, which is an id when the list carries ids.
    m_editText = TextMatrix(row, col);
    cancel = false;
    // StartEdit is a second chance to cancel. The edit is already marked as open here, so a cancel
    // goes through cancelEdit to lower the flag again.
    emit StartEdit(row, col, &cancel);
    if (cancel) {
        cancelEdit();
        return false;
    }
    return true;
}

bool QeFlexGrid::validateEdit(const QString &text)
{
    if (!m_editing)
        return false;
    if (m_editFigure) {
        // An empty refusal means the figure rule accepts the text; any other value is the message
        // refuseFigure later shows.
        m_figureRefusal = QeFigure::Refusal(text, *m_editFigure);
        if (!m_figureRefusal.isEmpty())
            return false;
    }
    // A figure is kept without its grouping, so the ValidateEdit handler and the cell both see the
    // ungrouped form.
    m_editText = m_editFigure ? QeFigure::Ungrouped(text) : text;
    bool cancel = false;
    emit ValidateEdit(m_editRow, m_editCol, &cancel);
    return !cancel;
}

void QeFlexGrid::applyEdit()
{
    if (!m_editing)
        return;
    const int row = m_editRow, col = m_editCol;
    // The edit is marked closed before the cell is written and AfterEdit fires, so a handler can
    // open the next edit; beginEdit would refuse while the flag is still set.
    m_editing = false;
    m_editor = nullptr;
    // The edited cell may have been removed while the editor was open; AfterEdit still fires with
    // its old position.
    if (validCell(row, col))
        setTextMatrix(row, col, m_editText);
    emit AfterEdit(row, col);
}

void QeFlexGrid::cancelEdit()
{
    // Nothing is written to the cell and no signal is sent.
    m_editing = false;
    m_editor = nullptr;
}

QString QeFlexGrid::editorValue(QWidget *editor) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const int idx = combo->currentIndex();
        // The combo's index is used only while its text is still that entry's caption. In an
        // editable combo whose text was typed over, the typed text goes through resolveListValue
        // instead, so a typed caption still maps to its id.
        if (idx >= 0 && idx < int(m_editCombo.size()) && combo->currentText() == m_editCombo[std::size_t(idx)].text)
            return m_editCombo[std::size_t(idx)].id;
        return resolveListValue(m_editRow, m_editCol, combo->currentText());
    }
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        return line->text();
    if (editor)
        if (auto *inner = editor->findChild<QLineEdit *>())
            return inner->text();
    // With no recognised editor, the text held for the edit is the value.
    return m_editText;
}

void QeFlexGrid::dropEdit(QWidget *editor)
{
    // The cell keeps what it held; an editor given is closed without handing its text over.
    if (editor) {
        // The qeDone mark makes commitData and commitFromEditor ignore this editor when the view
        // closes it.
        editor->setProperty("qeDone", true);
        cancelEdit();
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    } else {
        cancelEdit();
    }
}

void QeFlexGrid::refuseFigure(QWidget *editor, bool onLeave)
{
    // The edit ends and the cell keeps its earlier figure.
    const QString refusal = m_figureRefusal;
    m_figureRefusal.clear();
    dropEdit(editor);
    // No message box inside a change of focus: it follows once the change is over.
    if (onLeave) {
        m_pendingRefusal = refusal;
        // A zero-delay timer lets the message box wait until the focus change has finished.
        QTimer::singleShot(0, this, [this]() {
            // A window closed meanwhile says nothing.
            if (window()->isVisible())
                ShowPendingRefusal();
            else
                m_pendingRefusal.clear();
        });
    } else {
        // Outside a focus change, the message box is shown at once.
        vb::MsgBox(refusal, vb::vbExclamation);
    }
}

bool QeFlexGrid::ShowPendingRefusal()
{
    // Returns whether a message was waiting and has now been shown.
    if (m_pendingRefusal.isEmpty())
        return false;
    const QString refusal = m_pendingRefusal;
    m_pendingRefusal.clear();
    vb::MsgBox(refusal, vb::vbExclamation);
    return true;
}

bool QeFlexGrid::commitFromEditor(QWidget *editor)
{
    // An editor already closed, or one left over after the edit ended, commits nothing.
    if (!editor || editor->property("qeDone").toBool() || !m_editing)
        return false;
    if (!validateEdit(editorValue(editor))) {
        // Only a figure refusal ends the edit. A cancel from ValidateEdit returns false and leaves
        // the editor open for the user to correct.
        if (!m_figureRefusal.isEmpty())
            refuseFigure(editor, false);
        return false;
    }
    // The editor closes before AfterEdit runs, so that a handler may move on or edit again.
    editor->setProperty("qeDone", true);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    applyEdit();
    return true;
}

void QeFlexGrid::commitData(QWidget *editor)
{
    // This is reached when the view asks for the editor's data, as happens when the editor loses
    // focus. Unlike commitFromEditor, a refused value here drops the edit, because the editor is
    // closing anyway.
    if (!editor || editor->property("qeDone").toBool() || !m_editing)
        return;
    editor->setProperty("qeDone", true);
    if (validateEdit(editorValue(editor)))
        applyEdit();
    else if (!m_figureRefusal.isEmpty())
        refuseFigure(nullptr, true);
    else
        cancelEdit();
}

bool QeFlexGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Qt's own edit triggers (double click, key, selection) never open an editor; only openEditor
    // does, by raising m_openingEditor around its call.
    if (!m_openingEditor)
        return false;
    return QTableView::edit(index, trigger, event);
}

void QeFlexGrid::openEditor(int row, int col, const QString *typed, bool byMouse)
{
    if (m_editing || m_editable == flexEDNone)
        return;
    if (!beginEdit(row, col))
        return;
    // A typed key that the edit's rule refuses opens nothing and beeps, and the cell keeps its
    // text.
    if (typed && m_editRule && !m_editRule(*typed)) {
        cancelEdit();
        QeEntryHabits::Beep();
        return;
    }
    if (typed && m_editListKind == 1) {
        // A list that takes only its choices: the key picks the first choice whose text begins
        // with it, in either case ("c" gives "Cr"); a key no choice begins with is refused, and
        // the cell keeps its choice.
        const auto pick = std::find_if(m_editCombo.begin(), m_editCombo.end(), [typed](const ComboEntry &e) {
            return e.text.startsWith(*typed, Qt::CaseInsensitive);
        });
        if (pick == m_editCombo.end()) {
            cancelEdit();
            QeEntryHabits::Beep();
            return;
        }
        // The choice's id is stored, not its caption, because the editor and the cell select
        // entries by id.
        m_editText = pick->id;
    } else if (typed) {
        m_editText = *typed;
    }
    m_editStartedByTyping = typed != nullptr;
    m_editStartedByMouse = byMouse;
    ensureSynced();
    const QModelIndex idx = viewIndex(row, col);
    // ensureSynced may have hidden the cell, or a handler may have ended the edit.
    if (!idx.isValid() || !m_editing) {
        cancelEdit();
        return;
    }
    if (currentIndex() != idx) {
        // The current index moves to the edited cell while m_syncing is raised; the rollback
        // restores the flag on leaving the block.
        const QScopedValueRollback<bool> syncing(m_syncing, true);
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    }
    // The cell being edited is in sight, clear of the fixed columns, whatever the scroll bars
    // did; one opened by a click stays where it is, under the pointer.
    if (isVisible() && !byMouse)
        scrollTo(idx);
    bool ok = false;
    {
        const QScopedValueRollback<bool> opening(m_openingEditor, true);
        // AllEditTriggers together with the raised flag lets the edit override pass this request
        // on to QTableView.
        ok = QTableView::edit(idx, QAbstractItemView::AllEditTriggers, nullptr);
    }
    if (!ok) {
        cancelEdit();
        return;
    }
    // The view selects a new editor's text; a typed key carries on after what it wrote.
    if (m_editStartedByTyping && m_editor) {
        QLineEdit *line = qobject_cast<QLineEdit *>(m_editor.data());
        if (!line)
            line = m_editor->findChild<QLineEdit *>();
        if (line) {
            line->deselect();
            line->setCursorPosition(int(line->text().size()));
        }
    }
}

void QeFlexGrid::EditCell()
{
    openEditor(m_row, m_col, nullptr, false);
}

bool QeFlexGrid::EditCellText(int row, int col, const QString &text)
{
    // Any open edit is committed first; if that commit is refused, the program's text is not
    // written.
    if (m_editing && !FinishEditing(true))
        return false;
    if (!beginEdit(row, col))
        return false;
    if (m_editRule && !m_editRule(text)) {
        cancelEdit();
        return false;
    }
    // A caption given by the program is turned into its list id before validation, so the cell
    // stores the id.
    if (!validateEdit(resolveListValue(row, col, text))) {
        m_figureRefusal.clear();   // the program's own text: refused without a word
        cancelEdit();
        return false;
    }
    applyEdit();
    return true;
}

bool QeFlexGrid::ToggleCheck(int row, int col)
{
    if (m_editing || !isCheckCell(row, col))
        return false;
    bool cancel = false;
    emit BeforeEdit(row, col, &cancel);
    if (cancel || !isCheckCell(row, col))
        return false;
    // In a boolean column, a data row stores the tick as text; a subtotal row and any other check
    // cell store the checked state instead.
    const bool boolean = isBooleanCol(col) && !m_store.row(row).subtotal;
    // Any state other than checked becomes checked, so an unchecked or grayed box ticks and a
    // checked box clears.
    const bool tick = CellCheckedAt(row, col) != flexChecked;
    ++m_editSerial;
    m_editRow = row;
    m_editCol = col;
    m_editCombo.clear();
    // A boolean cell gets "-1" when ticked and "0" when cleared; m_editText holds the value
    // ValidateEdit handlers will see.
    m_editText = boolean ? (tick ? QStringLiteral("-1") : QStringLiteral("0")) : TextMatrix(row, col);
    cancel = false;
    {
        // The tick is an edit only while it is checked.
        const QScopedValueRollback<bool> editing(m_editing, true);
        emit ValidateEdit(row, col, &cancel);
    }
    // A cancelled tick leaves the cell as it was and sends no AfterEdit.
    if (cancel)
        return false;
    if (boolean)
        setTextMatrix(row, col, m_editText);
    else
        setCellCheckedAt(row, col, tick ? flexChecked : flexUnchecked);
    emit AfterEdit(row, col);
    return true;
}

bool QeFlexGrid::FinishEditing(bool commit)
{
    if (!m_editing)
        return true;
    QWidget *editor = m_editor.data();
    // Without commit the editor is closed and the cell keeps its old text; this always succeeds.
    if (!commit) {
        dropEdit(editor);
        return true;
    }
    // When no editor widget is open, the held text is validated instead.
    const QString value = editor ? editorValue(editor) : m_editText;
    if (!validateEdit(value)) {
        if (!m_figureRefusal.isEmpty())
            refuseFigure(editor, false);
        // The edit stays open after a refusal, except after a figure refusal, which ends it.
        return false;
    }
    if (editor) {
        editor->setProperty("qeDone", true);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    applyEdit();
    return true;
}

// ---- keys and mouse ----------------------------------------------------------------------------

int QeFlexGrid::ShiftOf(Qt::KeyboardModifiers modifiers)
{
    // Each modifier sets one bit: Shift 1, Ctrl 2, Alt 4. Ctrl+Shift, for example, gives 3.
    int s = 0;
    if (modifiers & Qt::ShiftModifier) s |= 1;
    if (modifiers & Qt::ControlModifier) s |= 2;
    if (modifiers & Qt::AltModifier) s |= 4;
    return s;
}

int QeFlexGrid::KeyCodeOf(const QKeyEvent *event)
{
    const int k = event->key();
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return k; // 65..90
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return (event->modifiers() & Qt::KeypadModifier) ? 96 + (k - Qt::Key_0) : k;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Asterisk: return 106;
    case Qt::Key_Plus: return (event->modifiers() & Qt::KeypadModifier) ? 107 : 187;
    case Qt::Key_Minus: return (event->modifiers() & Qt::KeypadModifier) ? 109 : 189;
    case Qt::Key_Period: return (event->modifiers() & Qt::KeypadModifier) ? 110 : 190;
    case Qt::Key_Slash: return (event->modifiers() & Qt::KeypadModifier) ? 111 : 191;
    case Qt::Key_Semicolon: return 186;
    case Qt::Key_Comma: return 188;
    // A key with no code gives 0, and keyPressEvent then sends no KeyDown for it.
    default: return 0;
    }
}

void QeFlexGrid::keyPressEvent(QKeyEvent *event)
{
    int code = KeyCodeOf(event);
    if (code) {
        // The handler may set the code to 0 to swallow the key.
        emit KeyDown(&code, ShiftOf(event->modifiers()));
        if (code == 0) {
            event->accept();
            return;
        }
    }
    const QString text = event->text();
    // Printable means a first character at or above space, not DEL, and typed without Ctrl or Alt.
    const bool printable = !text.isEmpty() && text.at(0).unicode() >= 32 && text.at(0).unicode() != 127
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // KeyPress is also sent for Enter, Backspace and Esc (13, 8, 27), though only printable keys
    // go on to editing or searching.
    if (!text.isEmpty() && (printable || code == 13 || code == 8 || code == 27)) {
        int ascii = text.at(0).unicode();
        emit KeyPress(&ascii);
        if (ascii == 0) {
            event->accept();
            return;
        }
        if (printable) {
            const QChar ch(ascii);
            const bool dataCell = validCell(m_row, m_col) && !isFixedCell(m_row, m_col);
            if (m_editable != flexEDNone && dataCell) {
                // Space on a check cell toggles it instead of opening an editor.
                if (ch == QLatin1Char(' ') && isCheckCell(m_row, m_col)) {
                    ToggleCheck(m_row, m_col);
                    event->accept();
                    return;
                }
                if (!isCheckCell(m_row, m_col)) {
                    const QString typed(ch);
                    openEditor(m_row, m_col, &typed, false);
                    // When openEditor refuses the key (by rule or by list), the key falls through
                    // to the auto search.
                    if (m_editing) {
                        event->accept();
                        return;
                    }
                }
            }
            if (m_autoSearch != flexSearchNone) {
                // The search text starts again after a pause of more than 1000 ms. Typing "a" then
                // "b" within a second searches for "ab".
                if (!m_searchClock.isValid() || m_searchClock.elapsed() > 1000)
                    m_searchTyped.clear();
                m_searchClock.restart();
                const QString attempt = m_searchTyped + ch;
                // Only a search that finds a row extends the search text, so a key that matches
                // nothing leaves the earlier prefix in place.
                if (AutoSearchFor(attempt))
                    m_searchTyped = attempt;
                event->accept();
                return;
            }
            // A printable key is always consumed here and never reaches QTableView.
            event->accept();
            return;
        }
    }
    // F2 (113) or Enter (13) opens the editor with the cell's own text.
    if ((code == 113 || code == 13) && m_editable != flexEDNone && validCell(m_row, m_col)
        && !isFixedCell(m_row, m_col) && !isCheckCell(m_row, m_col)) {
        openEditor(m_row, m_col, nullptr, false);
        if (m_editing) {
            event->accept();
            return;
        }
    }
    // Enter and Esc the grid has no use for go on to the window (default and cancel buttons).
    QTableView::keyPressEvent(event);
    // A key that moves the cursor shows the current cell wholly, clear of the fixed columns,
    // also where the cursor stays at an edge: the scroll bar or the wheel may have left it out
    // of sight or under them.
    switch (event->key()) {
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up: case Qt::Key_Down:
    case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp: case Qt::Key_PageDown:
        if (!m_editing && currentIndex().isValid() && isVisible())
            scrollTo(currentIndex());
        break;
    default:
        break;
    }
    // Home shows the grid from its left edge, fixed columns included, once the cursor is on
    // the first column it may stand on; Ctrl+Home from the top as well.
    if (event->key() == Qt::Key_Home && !m_editing && m_col == firstScrollableCol()) {
        // The scroll bar's minimum brings the fixed columns' neighbours back into view.
        horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
        if ((event->modifiers() & Qt::ControlModifier) && viewRowOf(m_row) == 0)
            verticalScrollBar()->setValue(verticalScrollBar()->minimum());
    }
}

void QeFlexGrid::updateMouseCell(const QPoint &pos)
{
    const int vr = rowAt(pos.y());
    const int c = viewColumnAt(pos.x());
    // A position below the last row gives -1; any other view row is turned into its grid row.
    m_mouseRow = vr < 0 ? -1 : gridRowOf(vr);
    m_mouseCol = c;
}

void QeFlexGrid::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    updateMouseCell(pos);
    // Button codes: left 1, right 2, middle 4; any other button sends 0.
    int button = 0;
    if (event->button() == Qt::LeftButton) button = 1;
    else if (event->button() == Qt::RightButton) button = 2;
    else if (event->button() == Qt::MiddleButton) button = 4;
    bool cancel = false;
    // The position is relative to the viewport; adding the viewport's offset measures it from the
    // grid's own corner before converting to twips.
    const QPoint inGrid = pos + viewport()->pos();
    emit BeforeMouseDown(button, ShiftOf(event->modifiers()), vb::PixelsToTwips(inGrid.x()),
                         vb::PixelsToTwips(inGrid.y()), &cancel);
    if (cancel) {
        event->accept();
        return;
    }
    // A click at the start of an outline node's caption cell folds or opens it.
    if (button == 1 && m_outlineBar != flexOutlineBarNone && IsSubtotal(m_mouseRow) && m_mouseCol == m_outlineCol
        && pos.x() - colViewX(m_mouseCol) < 24) {
        setIsCollapsed(m_mouseRow, IsCollapsed(m_mouseRow) == flexOutlineCollapsed ? flexOutlineExpanded : flexOutlineCollapsed);
        event->accept();
        return;
    }
    // The cell under the pointer is captured before the base handler moves the current cell.
    const int clickRow = m_mouseRow, clickCol = m_mouseCol;
    {
        // A click never moves the cell it lands on from under the pointer: the view neither
        // brings the cell into view (the view would, once a double click can no longer come)
        // nor moves across when a click on a fixed column makes the cell right of it current.
        // Keys bring the current cell into view.
        const bool autoScrolls = hasAutoScroll();
        setAutoScroll(false);
        const auto back = qScopeGuard([this, autoScrolls] { setAutoScroll(autoScrolls); });
        QTableView::mousePressEvent(event);
        // This brings m_row and m_col up to date with the view's new current cell before the
        // comparison below.
        ensureSynced();
    }
    // An edit opens only when the click left the current cell under the pointer. A click on a
    // fixed column, which makes a different cell current, opens nothing.
    if (button == 1 && m_editable == flexEDKbdMouse && !m_editing && clickRow == m_row && clickCol == m_col
        && validCell(clickRow, clickCol) && !isFixedCell(clickRow, clickCol)) {
        if (isCheckCell(clickRow, clickCol))
            ToggleCheck(clickRow, clickCol);
        else
            openEditor(clickRow, clickCol, nullptr, true);
    }
}

void QeFlexGrid::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    // Click comes after the base handler, so the current cell has already moved.
    if (event->button() == Qt::LeftButton)
        emit Click();
}

void QeFlexGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    updateMouseCell(event->position().toPoint());
    // The base handler is skipped, so the view does nothing of its own on a double click.
    event->accept();
    emit DblClick();
}

void QeFlexGrid::mouseMoveEvent(QMouseEvent *event)
{
    updateMouseCell(event->position().toPoint());
    QTableView::mouseMoveEvent(event);
}

void QeFlexGrid::headerPressed(int fixedRow, int col, QMouseEvent *event, bool *cancel)
{
    m_mouseRow = fixedRow;
    m_mouseCol = col;
    int button = 0;
    if (event->button() == Qt::LeftButton) button = 1;
    else if (event->button() == Qt::RightButton) button = 2;
    else if (event->button() == Qt::MiddleButton) button = 4;
    // The header's offset converts the press into grid coordinates, as mousePressEvent does.
    const QPoint inGrid = event->position().toPoint() + m_header->pos();
    emit BeforeMouseDown(button, ShiftOf(event->modifiers()), vb::PixelsToTwips(inGrid.x()),
                         vb::PixelsToTwips(inGrid.y()), cancel);
}

void QeFlexGrid::headerClicked(int fixedRow, int col)
{
    // Sorting needs the flexExSort bit; a press outside the grid's columns does nothing.
    if (fixedRow < 0 || col < 0 || col >= Cols() || !(m_explorerBar & flexExSort))
        return;
    // An open edit is committed first; if the commit is refused, the click does not sort.
    if (m_editing && !FinishEditing(true))
        return;
    // Clicking the same column while it is sorted ascending sorts it descending; every other click
    // sorts ascending. Three clicks on one column give ascending, descending, ascending.
    int order = (m_sortCol == col && m_sortOrder == flexSortGenericAscending) ? flexSortGenericDescending
                                                                              : flexSortGenericAscending;
    // The handler may change the order, or set flexSortNone to cancel the sort.
    emit BeforeSort(col, &order);
    if (order == flexSortNone)
        return;
    SortByColumn(col, order);
    emit AfterSort(col, order);
}

void QeFlexGrid::handleFocusChange(QWidget *old, QWidget *now)
{
    // The editor and any other child count as the grid, so moving focus into an editor sends no
    // LostFocus.
    auto inside = [this](QWidget *w) { return w && (w == this || isAncestorOf(w)); };
    const bool was = inside(old), is = inside(now);
    // The m_logicalFocus flag keeps GotFocus and LostFocus strictly alternating.
    if (!was && is && !m_logicalFocus) {
        m_logicalFocus = true;
        emit GotFocus();
    } else if (was && !is && m_logicalFocus) {
        m_logicalFocus = false;
        emit LostFocus();
    }
    // The grid repaints whenever focus enters or leaves it.
    if (was != is)
        touch(DirtyPaint);
}
