// Editing in the grid control: lists that keep ids, check boxes, the edit events and refusals,
// typing and the editor's whole characters, keys and their codes, clicks and the cursor's events,
// the cell button, focus events, and an open edit finished before its window acts.
#include "platform/QeText.h"
#include "platform/QeWindowActs.h"
#include "platform/grid/QeFlexGrid.h"

#include "Deferred.h"
#include "FlexGridTestHelpers.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace gridtest;

// Each private slot is one QtTest case, run in declaration order; a slot ending in _data fills the
// rows that the slot of the same name without it runs once per row.
class TestFlexGridEdit : public QObject {
    Q_OBJECT
private slots:
    void listCellsKeepIds();
    void listEditorCommitsTheId();
    void checkBoxes();
    void editRefusal_data();
    void editRefusal();
    void editHandlersMayChangeTextAndMove();
    void typingEditsTheCell();
    void editorKeepsWholeCharacters_data();
    void editorKeepsWholeCharacters();
    void keyDownCanSwallowKeys();
    void windowActsAfterTheOpenEdit_data();
    void windowActsAfterTheOpenEdit();
    void rowColChangeEvents();
    void clickEditingFollowsBeforeEdit();
    void cellButton();
    void headerMouseDownCanBeRefused();
    void focusEventsIgnoreTheEditor();
    void keyCodes_data();
    void keyCodes();
};

// A ComboList item written as "#id;text" keeps the id in the cell and shows the text: the stored
// "2" displays as "Cr", and ValueMatrix reads the stored id, giving 2.0.
void TestFlexGridEdit::listCellsKeepIds()
{
    QeFlexGrid g;
    shape(g, 3, 5);
    // Items are separated by "|"; each "#" item is an id, then ";", then the text that is shown
    // for it.
    g.setColComboList(3, QStringLiteral("#1;Dr|#2;Cr"));
    g.setEditable(QeFlexGrid::flexEDKbdMouse);
    g.setTextMatrix(1, 3, QStringLiteral("2"));
    QCOMPARE(g.TextDisplay(1, 3), QStringLiteral("Cr"));
    QCOMPARE(g.ValueMatrix(1, 3), 2.0);

    // Choosing an item by its text or by its id keeps the id.
    QVERIFY(g.EditCellText(2, 3, QStringLiteral("Dr")));
    QCOMPARE(g.TextMatrix(2, 3), QStringLiteral("1"));
    QCOMPARE(g.TextDisplay(2, 3), QStringLiteral("Dr"));
    // A text that is already an id in the list is stored unchanged.
    QVERIFY(g.EditCellText(3, 3, QStringLiteral("2")));
    QCOMPARE(g.TextMatrix(3, 3), QStringLiteral("2"));
    // An id the list does not hold shows as it is.
    g.setTextMatrix(3, 3, QStringLiteral("9"));
    QCOMPARE(g.TextDisplay(3, 3), QStringLiteral("9"));

    // A list without ids keeps the text; ComboList set in BeforeEdit serves that edit.
    g.setColComboList(4, QStringLiteral("Sales|Purchase"));
    QVERIFY(g.EditCellText(1, 4, QStringLiteral("Purchase")));
    QCOMPARE(g.TextMatrix(1, 4), QStringLiteral("Purchase"));
    // The starting values are ones the StartEdit handler must overwrite, so the checks below also
    // prove that StartEdit ran.
    int count = -1;
    QString firstId;
    // Column 2 has no ColComboList, so its list comes only from this per-edit setComboList;
    // BeforeEdit fires before StartEdit, so the list is in place when StartEdit reads it.
    connect(&g, &QeFlexGrid::BeforeEdit, &g, [&g](int, int col, bool *) {
        if (col == 2)
            g.setComboList(QStringLiteral("#11;Cash|#12;Bank"));
        else
            g.setComboList(QString());
    });
    connect(&g, &QeFlexGrid::StartEdit, &g, [&](int, int, bool *) {
        count = g.ComboCount();
        firstId = g.ComboData(0);
    });
    // "Bank" is the second item, so its id "12" is what gets stored.
    QVERIFY(g.EditCellText(1, 2, QStringLiteral("Bank")));
    QCOMPARE(count, 2);
    QCOMPARE(firstId, QStringLiteral("11"));
    QCOMPARE(g.TextMatrix(1, 2), QStringLiteral("12"));
}

void TestFlexGridEdit::listEditorCommitsTheId()
{
    QeFlexGrid g;
    g.resize(600, 300);
    // The grid must be shown and exposed before a real editor widget can open and take key clicks.
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    shape(g, 2, 4);
    g.setColComboList(3, QStringLiteral("#1;Dr|#2;Cr"));
    g.setEditable(QeFlexGrid::flexEDKbd);
    QSignalSpy after(&g, &QeFlexGrid::AfterEdit);
    // EditCell opens the editor on the current cell, so Select must come first.
    g.Select(1, 3);
    g.EditCell();
    QVERIFY(g.IsEditing());
    auto *combo = openEditor<QComboBox>(g);
    QVERIFY(combo);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(1), QStringLiteral("Cr"));
    // Picking the second item makes EditText its id "2", not "Cr", before anything is committed.
    combo->setCurrentIndex(1);
    QCOMPARE(g.EditText(), QStringLiteral("2"));
    // Return commits the edit: AfterEdit fires once, with row 1 and column 3, the cell stores the
    // id, and TextDisplay maps it back to "Cr".
    QTest::keyClick(combo, Qt::Key_Return);
    QVERIFY(!g.IsEditing());
    QCOMPARE(after.count(), 1);
    QCOMPARE(after.at(0).at(0).toInt(), 1);
    QCOMPARE(after.at(0).at(1).toInt(), 3);
    QCOMPARE(g.TextMatrix(1, 3), QStringLiteral("2"));
    QCOMPARE(g.TextDisplay(1, 3), QStringLiteral("Cr"));
}

// In a flexDTBoolean column "-1" reads as checked, while "0" or an empty text reads as unchecked;
// the fixed header row in the same column gets no box.
void TestFlexGridEdit::checkBoxes()
{
    QeFlexGrid g;
    g.resize(600, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    shape(g, 3, 4);
    g.setColDataType(2, QeFlexGrid::flexDTBoolean);
    g.setTextMatrix(1, 2, QStringLiteral("-1"));
    g.setTextMatrix(2, 2, QStringLiteral("0"));
    QCOMPARE(g.CellCheckedAt(1, 2), int(QeFlexGrid::flexChecked));
    QCOMPARE(g.CellCheckedAt(2, 2), int(QeFlexGrid::flexUnchecked));
    QCOMPARE(g.CellCheckedAt(3, 2), int(QeFlexGrid::flexUnchecked));   // empty: not ticked
    QCOMPARE(g.TextDisplay(1, 2), QString());                          // shown as a box only
    QCOMPARE(g.CellCheckedAt(0, 2), int(QeFlexGrid::flexNoCheckbox));  // the header is text

    // A tick goes through the edit events, and a refusal leaves the box as it was.
    QSignalSpy after(&g, &QeFlexGrid::AfterEdit);
    // ToggleCheck flips "0" to "-1" and back; each tick runs the full edit chain, so AfterEdit
    // counts 2 after the two ticks.
    QVERIFY(g.ToggleCheck(2, 2));
    QCOMPARE(g.TextMatrix(2, 2), QStringLiteral("-1"));
    QVERIFY(g.ToggleCheck(2, 2));
    QCOMPARE(g.TextMatrix(2, 2), QStringLiteral("0"));
    QCOMPARE(after.count(), 2);
    bool refuse = true;
    // refuse is captured by reference, so clearing it below turns refusal off for later ticks
    // without disconnecting the handler.
    connect(&g, &QeFlexGrid::BeforeEdit, &g, [&refuse](int, int, bool *cancel) { *cancel = refuse; });
    // A refused tick returns false and leaves the stored "-1" untouched.
    QVERIFY(!g.ToggleCheck(1, 2));
    QCOMPARE(g.TextMatrix(1, 2), QStringLiteral("-1"));
    refuse = false;

    // The space bar and a click tick the current box when the grid is editable.
    g.setEditable(QeFlexGrid::flexEDKbdMouse);
    g.Select(3, 2);
    g.setFocus();
    // Row 3 column 2 was empty, so it read as unchecked; Space ticks it to "-1".
    QTest::keyClick(&g, Qt::Key_Space);
    QCOMPARE(g.TextMatrix(3, 2), QStringLiteral("-1"));
    g.Refresh();
    // View rows start after the one fixed row: model row n is grid row n+1, while model columns
    // equal grid columns.
    const QModelIndex idx = g.model()->index(0, 2);   // grid row 1
    // One click both moves the cursor to grid row 1 and unticks its "-1" to "0".
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(idx).center());
    QCOMPARE(g.Row(), 1);
    QCOMPARE(g.TextMatrix(1, 2), QStringLiteral("0"));

    // Any cell can carry a box of its own beside its text.
    g.setTextMatrix(1, 3, QStringLiteral("Sel"));
    // setCellCheckedAt gives a cell outside a Boolean column a box of its own; ticking it changes
    // only the checked state, never the text "Sel".
    g.setCellCheckedAt(1, 3, QeFlexGrid::flexUnchecked);
    QVERIFY(g.ToggleCheck(1, 3));
    QCOMPARE(g.CellCheckedAt(1, 3), int(QeFlexGrid::flexChecked));
    QCOMPARE(g.TextMatrix(1, 3), QStringLiteral("Sel"));
    QCOMPARE(g.look(1, 3).checked, int(QeFlexGrid::flexChecked));
}

// Each row names the event that sets cancel, whether the text ends up stored, and the events seen
// in order; a refusal ends the chain, so no later event fires.
void TestFlexGridEdit::editRefusal_data()
{
    QTest::addColumn<QString>("refuseIn");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("nobody refuses") << QString() << true << QStringList{"Before", "Start", "Validate", "After"};
    QTest::newRow("BeforeEdit refuses") << "Before" << false << QStringList{"Before"};
    QTest::newRow("StartEdit refuses") << "Start" << false << QStringList{"Before", "Start"};
    QTest::newRow("ValidateEdit refuses") << "Validate" << false << QStringList{"Before", "Start", "Validate"};
}

// Every handler asserts it gets row 1 and column 2, then logs its name; only the handler named in
// refuseIn cancels.
void TestFlexGridEdit::editRefusal()
{
    QFETCH(QString, refuseIn);
    QFETCH(bool, stored);
    QFETCH(QStringList, events);
    QeFlexGrid g;
    shape(g, 2, 3);
    g.setEditable(QeFlexGrid::flexEDKbdMouse);
    g.setTextMatrix(1, 2, QStringLiteral("old"));
    QStringList seen;
    // AfterEdit has no cancel flag and passes nullptr, so the null check keeps record from writing
    // through it.
    auto record = [&](const QString &name, int row, int col, bool *cancel) {
        QCOMPARE(row, 1);
        QCOMPARE(col, 2);
        seen << name;
        if (cancel && name == refuseIn)
            *cancel = true;
    };
    connect(&g, &QeFlexGrid::BeforeEdit, &g, [&](int r, int c, bool *x) { record("Before", r, c, x); });
    connect(&g, &QeFlexGrid::StartEdit, &g, [&](int r, int c, bool *x) { record("Start", r, c, x); });
    // ValidateEdit sees the new text through EditText while the cell still holds "old"; it is
    // stored only after validation passes.
    connect(&g, &QeFlexGrid::ValidateEdit, &g, [&](int r, int c, bool *x) {
        QCOMPARE(g.EditText(), QStringLiteral("new"));
        QCOMPARE(g.TextMatrix(1, 2), QStringLiteral("old"));   // not stored before validation
        record("Validate", r, c, x);
    });
    connect(&g, &QeFlexGrid::AfterEdit, &g, [&](int r, int c) {
        QCOMPARE(g.TextMatrix(1, 2), QStringLiteral("new"));   // stored before AfterEdit
        record("After", r, c, nullptr);
    });
    // EditCellText returns true only when the text reached the cell.
    QCOMPARE(g.EditCellText(1, 2, QStringLiteral("new")), stored);
    QCOMPARE(seen, events);
    QCOMPARE(g.TextMatrix(1, 2), stored ? QStringLiteral("new") : QStringLiteral("old"));
    // Whichever event refused, EditCellText leaves no edit open, unlike a refusal inside an open
    // editor in typingEditsTheCell.
    QVERIFY(!g.IsEditing());
}

void TestFlexGridEdit::editHandlersMayChangeTextAndMove()
{
    QeFlexGrid g;
    shape(g, 2, 4);
    g.setEditable(QeFlexGrid::flexEDKbdMouse);
    // ValidateEdit may rewrite the text; AfterEdit may move the cursor and append a row,
    // as the entry windows do after the last column.
    connect(&g, &QeFlexGrid::ValidateEdit, &g, [&g](int, int, bool *) { g.setEditText(g.EditText().trimmed()); });
    connect(&g, &QeFlexGrid::AfterEdit, &g, [&g](int row, int col) {
        // Only an edit in the last column (3) of the last row appends a row. With Rows 3, row 2 is
        // last, so after AddItem Rows is 4 and the cursor lands on row 3, column 1.
        if (col == 3 && row == g.Rows() - 1) {
            g.AddItem(QString());
            g.setRow(row + 1);
            g.setCol(1);
        }
    });
    QVERIFY(g.EditCellText(2, 3, QStringLiteral("  18 ")));
    QCOMPARE(g.TextMatrix(2, 3), QStringLiteral("18"));
    QCOMPARE(g.Rows(), 4);
    QCOMPARE(g.Row(), 3);
    QCOMPARE(g.Col(), 1);
    // Fixed cells and cells outside the grid never edit.
    QVERIFY(!g.EditCellText(0, 2, QStringLiteral("x")));
    QVERIFY(!g.EditCellText(1, 0, QStringLiteral("x")));
    QVERIFY(!g.EditCellText(9, 1, QStringLiteral("x")));
}

// The editor's length limit counts UTF-16 units; where it falls inside a character as a reader
// sees it (an emoji, a flag, a letter with its vowel sign or mark) the character goes whole,
// never part of it, whether the cell held a longer text, keys were typed or a text was pasted.
void TestFlexGridEdit::editorKeepsWholeCharacters_data()
{
    // smile is one code point in two UTF-16 units; flag is a pair of regional indicators, four
    // units; thumb is a hand with a skin-tone modifier, also four units.
    const QString smile = QString::fromUcs4(U"\U0001F600");
    const QString flag = QString::fromUcs4(U"\U0001F1EE\U0001F1F3");
    const QString thumb = QString::fromUcs4(U"\U0001F44D\U0001F3FD");
    // The edit limit is 5 units: cell is the text before editing, keys are typed at the end,
    // pasted follows, and stored is what Return commits.
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QStringList>("keys");   // each the text of one key, as a keyboard or an emoji picker sends it
    QTest::addColumn<QString>("pasted");     // then pasted with Ctrl+V
    QTest::addColumn<QString>("stored");
    const QStringList abcd = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    // "abcd" uses 4 units; the 2-unit smile would make 6, so it is dropped whole.
    QTest::newRow("emoji typed across the limit") << QString() << abcd + QStringList{smile} << QString() << QStringLiteral("abcd");
    // "abc" plus smile is exactly 5 units, so it fits.
    QTest::newRow("emoji typed within the limit") << QString() << abcd.mid(0, 3) + QStringList{smile} << QString()
                                                  << QStringLiteral("abc") + smile;
    // 3 + 4 = 7 units; the flag is refused whole, not cut to a single indicator.
    QTest::newRow("flag typed across the limit") << QString() << abcd.mid(0, 3) + QStringList{flag} << QString() << QStringLiteral("abc");
    // The skin tone arrives as two keys: the 2-unit hand fills places 4 and 5, then the modifier
    // finds no room and is refused, leaving the bare hand.
    QTest::newRow("skin tone that does not fit refused") << QString() << abcd.mid(0, 3) + QStringList{thumb.left(2), thumb.mid(2)}
                                                         << QString() << QStringLiteral("abc") + thumb.left(2);
    // "abcd" plus the consonant reaches 5; the vowel sign would make 6 and is refused.
    QTest::newRow("vowel sign that does not fit refused") << QString() << abcd + QStringList{QStringLiteral("क"), QStringLiteral("ि")}
                                                          << QString() << QStringLiteral("abcdक");
    // The cell opens with 4 units; "e" fills the fifth place and the combining acute is refused.
    QTest::newRow("combining acute that does not fit refused") << QStringLiteral("abcd") << QStringList{QStringLiteral("e"), QStringLiteral("\u0301")}
                                                               << QString() << QStringLiteral("abcde");
    // "ab" plus the 4-unit flag would be 6, so the paste keeps only "ab".
    QTest::newRow("flag pasted across the limit") << QString() << QStringList() << QStringLiteral("ab") + flag << QStringLiteral("ab");
    // The paste stops at a character boundary: after "ab" and the first two letters, 4 units are
    // used, and the next cluster would cross 5.
    QTest::newRow("Devanagari pasted across the limit") << QStringLiteral("ab") << QStringList() << QStringLiteral("नमस्ते")
                                                        << QStringLiteral("abनम");
    // One place is left, but "e" with its mark needs two units; the pair is refused together
    // rather than keeping the bare "e".
    QTest::newRow("letter with its mark pasted into the last place") << QStringLiteral("abcd") << QStringList() << QStringLiteral("e\u0301")
                                                                     << QStringLiteral("abcd");
    // A longer cell is cut as it opens: the limit falls inside the smile, so both the smile and
    // the "e" after it go.
    QTest::newRow("longer cell opened: cut inside the emoji") << QStringLiteral("abcd") + smile + QStringLiteral("e") << QStringList()
                                                            << QString() << QStringLiteral("abcd");
    // The consonant alone would fit as the fifth unit, but its vowel sign belongs to it, so the
    // cut falls before the pair.
    QTest::newRow("longer cell opened: cut before a vowel sign") << QStringLiteral("abcdकि") << QStringList() << QString()
                                                                 << QStringLiteral("abcd");
}

void TestFlexGridEdit::editorKeepsWholeCharacters()
{
    QFETCH(QString, cell);
    QFETCH(QStringList, keys);
    QFETCH(QString, pasted);
    QFETCH(QString, stored);
    QeFlexGrid g;
    g.resize(600, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    shape(g, 3, 3);
    g.setTextMatrix(1, 2, cell);
    g.setEditable(QeFlexGrid::flexEDKbd);
    // The limit applies to the editor, so it is set before F2 opens one.
    g.setEditMaxLength(5);
    g.Select(1, 2);
    g.setFocus();
    // F2 opens the editor on the cell's existing text instead of replacing it.
    QTest::keyClick(&g, Qt::Key_F2);
    auto *line = openEditor<QLineEdit>(g);
    QVERIFY(line);
    // With the selection cleared and the cursor at the end, typed keys append rather than replace
    // selected text.
    line->deselect();
    line->end(false);
    // Key_unknown carrying a text sends each string as the text of a single key event, so a
    // two-unit emoji arrives in one event, as a picker sends it.
    for (const QString &key : keys) { QTest::sendKeyEvent(QTest::Click, line, Qt::Key_unknown, key, Qt::NoModifier); }
    if (!pasted.isEmpty()) {
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
    }
    // The editor must never hold half of a surrogate pair, even before the edit is committed.
    QVERIFY(!QeText::HasLoneSurrogate(line->text()));
    QTest::keyClick(line, Qt::Key_Return);
    QVERIFY(!g.IsEditing());
    QCOMPARE(g.TextMatrix(1, 2), stored);
}

void TestFlexGridEdit::typingEditsTheCell()
{
    QeFlexGrid g;
    g.resize(600, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    shape(g, 3, 3);
    g.setTextMatrix(1, 2, QStringLiteral("5"));
    QSignalSpy after(&g, &QeFlexGrid::AfterEdit);
    QSignalSpy changes(&g, &QeFlexGrid::ChangeEdit);

    // Not editable: typing starts nothing.
    g.Select(1, 2);
    g.setFocus();
    // Without Editable set, typing only reaches the grid and the cell keeps "5".
    QTest::keyClicks(&g, QStringLiteral("7"));
    QVERIFY(!g.IsEditing());
    QCOMPARE(g.TextMatrix(1, 2), QStringLiteral("5"));

    g.setEditable(QeFlexGrid::flexEDKbd);
    // The first key opens the editor and replaces the old text with the typed one.
    QTest::keyClick(&g, Qt::Key_1);
    QVERIFY(g.IsEditing());
    auto *line = openEditor<QLineEdit>(g);
    QVERIFY(line);
    QCOMPARE(line->text(), QStringLiteral("1"));   // the key replaces the old text
    QTest::keyClicks(line, QStringLiteral("2.5"));
    // ChangeEdit fires as the editor's text changes, at least once for each of the three typed
    // keys.
    QVERIFY(changes.count() >= 3);
    QTest::keyClick(line, Qt::Key_Return);
    QVERIFY(!g.IsEditing());
    QCOMPARE(g.TextMatrix(1, 2), QStringLiteral("12.5"));
    QCOMPARE(after.count(), 1);

    // Esc drops the edit without AfterEdit.
    QTest::keyClick(&g, Qt::Key_F2);
    QVERIFY(g.IsEditing());
    line = openEditor<QLineEdit>(g);
    QVERIFY(line);
    QCOMPARE(line->text(), QStringLiteral("12.5"));
    line->setText(QStringLiteral("99"));
    QTest::keyClick(line, Qt::Key_Escape);
    QVERIFY(!g.IsEditing());
    QCOMPARE(g.TextMatrix(1, 2), QStringLiteral("12.5"));
    QCOMPARE(after.count(), 1);

    // A ValidateEdit refusal keeps the editor open with what was typed.
    bool refuse = true;
    // refuse is captured by reference, so the second Return below commits without reconnecting the
    // handler.
    connect(&g, &QeFlexGrid::ValidateEdit, &g, [&refuse](int, int, bool *cancel) { *cancel = refuse; });
    // The key "3" opens a new edit starting from "3"; the refused Return keeps it open, and the
    // next Return stores "3".
    QTest::keyClick(&g, Qt::Key_3);
    line = openEditor<QLineEdit>(g);
    QVERIFY(line);
    QTest::keyClick(line, Qt::Key_Return);
    QVERIFY(g.IsEditing());
    refuse = false;
    QTest::keyClick(line, Qt::Key_Return);
    QVERIFY(!g.IsEditing());
    QCOMPARE(g.TextMatrix(1, 2), QStringLiteral("3"));
}

// Each window trigger runs twice, with and without a ValidateEdit refusal; acted says whether the
// window's handler ran.
void TestFlexGridEdit::windowActsAfterTheOpenEdit_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<bool>("refuse");      // the cell refuses the typed text
    QTest::addColumn<QString>("cell");     // the cell afterwards (it held 5, 9 was typed)
    QTest::addColumn<bool>("acted");

    for (const char *trigger : {"button key", "button click", "shortcut", "action key"}) {
        QTest::addRow("%s", trigger) << QString::fromLatin1(trigger) << false << "9" << true;
        QTest::addRow("%s, refused", trigger) << QString::fromLatin1(trigger) << true << "5" << false;
    }
    // Closing drops the edit and is never held up by it.
    QTest::newRow("close click, refused") << "close click" << true << "5" << true;
    QTest::newRow("close key") << "close key" << false << "5" << true;
}

void TestFlexGridEdit::windowActsAfterTheOpenEdit()
{
    QFETCH(QString, trigger);
    QFETCH(bool, refuse);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *g = new QeFlexGrid(&window);
    auto *go = new QPushButton(QStringLiteral("&Go"), &window);
    auto *close = new QPushButton(QStringLiteral("&Quit"), &window);
    // Only this button is marked DropsTyping; Go, the F8 shortcut and the F9 action all go through
    // validation.
    QeWindowActs::SetButtonKind(close, QeWindowActs::ButtonKind::DropsTyping);
    layout->addWidget(g);
    layout->addWidget(go);
    layout->addWidget(close);
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_F8), &window);
    auto *action = new QAction(&window);
    action->setShortcut(QKeySequence(Qt::Key_F9));
    window.addAction(action);
    // What the window's handlers see of the cell when they act.
    QStringList seen;
    // seen must equal exactly {cell}, so a handler never finds the cell still editing: the edit is
    // committed or dropped before the window acts.
    const auto act = [&] { seen << g->TextMatrix(1, 2) + (g->IsEditing() ? QStringLiteral(" (editing)") : QString()); };
    connect(go, &QPushButton::clicked, &window, act);
    connect(close, &QPushButton::clicked, &window, act);
    connect(shortcut, &QShortcut::activated, &window, act);
    connect(action, &QAction::triggered, &window, act);
    int refusals = 0;
    // refusals counts how often validation ran and refused; a closing trigger must not validate at
    // all.
    connect(g, &QeFlexGrid::ValidateEdit, g, [&](int, int, bool *cancel) {
        if (refuse) {
            ++refusals;
            *cancel = true;
        }
    });
    window.resize(600, 400);
    window.show();
    window.activateWindow();
    // Shortcuts and mnemonics are delivered only to the active window.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    shape(*g, 3, 3);
    g->setTextMatrix(1, 2, QStringLiteral("5"));
    g->setEditable(QeFlexGrid::flexEDKbdMouse);
    g->Select(1, 2);
    g->setFocus();
    // The typed "9" opens the editor, and every trigger below fires while it is open.
    typeText(QStringLiteral("9"));
    auto *line = openEditor<QLineEdit>(*g);
    QVERIFY(line);

    // "&Go" and "&Quit" make G and Q the mnemonic letters that pressMnemonic uses.
    if (trigger == QLatin1String("button key")) { pressMnemonic(go); }
    else if (trigger == QLatin1String("button click")) { clickThroughWindow(go); }
    else if (trigger == QLatin1String("shortcut")) { QTest::keyClick(line, Qt::Key_F8); }
    else if (trigger == QLatin1String("action key")) { QTest::keyClick(line, Qt::Key_F9); }
    else if (trigger == QLatin1String("close click")) { clickThroughWindow(close); }
    else { pressMnemonic(close); }
    QVERIFY(deliverDeferred());

    QFETCH(QString, cell);
    QFETCH(bool, acted);
    QCOMPARE(g->TextMatrix(1, 2), cell);
    QCOMPARE(seen, acted ? QStringList{cell} : QStringList());
    const bool closing = trigger.startsWith(QLatin1String("close"));
    // Trace: for "shortcut, refused", validation refuses once, the handler never runs, the cell
    // keeps "5", and the editor stays open holding "9".
    QCOMPARE(refusals, refuse && !closing ? 1 : 0);
    QCOMPARE(g->IsEditing(), refuse && !closing);
    if (g->IsEditing()) {
        // A refused edit keeps the keyboard: focus returns to the same editor, with the typed text
        // intact.
        QCOMPARE(QApplication::focusWidget(), line);
        QCOMPARE(line->text(), QStringLiteral("9"));
    }
}

void TestFlexGridEdit::keyDownCanSwallowKeys()
{
    QeFlexGrid g;
    g.resize(600, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    shape(g, 3, 3);
    g.setEditable(QeFlexGrid::flexEDKbd);
    g.Select(1, 1);
    g.setFocus();
    // The invoice grid takes Enter and letters on its product column for its own pop-up.
    QList<int> codes;
    // KeyDown passes the key code by pointer, and setting it to 0 swallows the key: 13 is Enter
    // and 65–90 are the letters A to Z, as keyCodes shows.
    connect(&g, &QeFlexGrid::KeyDown, &g, [&](int *code, int) {
        codes << *code;
        if (g.Col() == 1 && (*code == 13 || (*code >= 65 && *code <= 90)))
            *code = 0;
    });
    QTest::keyClick(&g, Qt::Key_A);
    QTest::keyClick(&g, Qt::Key_Return);
    QVERIFY(!g.IsEditing());
    // Both codes reached the handler, yet neither started an edit, because each was zeroed.
    QCOMPARE(codes, QList<int>({65, 13}));
    // KeyPress can drop a character too.
    connect(&g, &QeFlexGrid::KeyPress, &g, [](int *ascii) {
        if (*ascii == '-')
            *ascii = 0;
    });
    // On column 2 the KeyDown handler swallows nothing, so only the minus sign is dropped and the
    // digit 4 starts an edit.
    g.setCol(2);
    QTest::keyClick(&g, Qt::Key_Minus);
    QVERIFY(!g.IsEditing());
    QTest::keyClick(&g, Qt::Key_4);
    QVERIFY(g.IsEditing());
}

void TestFlexGridEdit::rowColChangeEvents()
{
    QeFlexGrid g;
    g.resize(600, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    shape(g, 4, 4);
    // Cutting the grid to its header row left no current cell; a window sets one.
    QCOMPARE(g.Row(), -1);
    QCOMPARE(g.Col(), -1);
    // Select runs before the spies exist, so its own events are not counted.
    g.Select(1, 1);
    QSignalSpy after(&g, &QeFlexGrid::AfterRowColChange);
    QSignalSpy enter(&g, &QeFlexGrid::EnterCell);
    g.setRow(3);
    QCOMPARE(after.count(), 1);
    // The arguments are old row, old column, new row, new column: (1,1) moving to (3,1).
    QCOMPARE(after.at(0), QList<QVariant>({1, 1, 3, 1}));
    g.setRow(3);
    QCOMPARE(after.count(), 1);   // no change, no event
    QCOMPARE(enter.count(), 1);

    // A click moves the cursor; BeforeRowColChange may keep it where it is.
    g.Refresh();
    // Model row 1 is grid row 2, after the single fixed row.
    const QRect cell = g.visualRect(g.model()->index(1, 2));   // grid row 2, column 2
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(g.Row(), 2);
    QCOMPARE(g.Col(), 2);
    // MouseRow and MouseCol report the clicked cell in grid numbering.
    QCOMPARE(g.MouseRow(), 2);
    QCOMPARE(g.MouseCol(), 2);
    // Only a move to row 4 is cancelled; every other move goes through.
    connect(&g, &QeFlexGrid::BeforeRowColChange, &g, [](int, int, int newRow, int, bool *cancel) {
        if (newRow == 4)
            *cancel = true;
    });
    // Model row 3 is grid row 4, so the move is refused; after Refresh the view's current index
    // also stays on model row 1.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(g.model()->index(3, 2)).center());
    QCOMPARE(g.Row(), 2);
    g.Refresh();
    QCOMPARE(g.currentIndex().row(), 1);
    // Arrow keys never land on the fixed column.
    g.setFocus();
    g.Select(2, 1);
    g.Refresh();
    // From column 1, Left stays put instead of entering the fixed column 0.
    QTest::keyClick(&g, Qt::Key_Left);
    QCOMPARE(g.Col(), 1);
    QTest::keyClick(&g, Qt::Key_Down);
    QCOMPARE(g.Row(), 3);
}

void TestFlexGridEdit::clickEditingFollowsBeforeEdit()
{
    QeFlexGrid g;
    g.resize(600, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    shape(g, 3, 4);
    g.Select(1, 1);
    g.setEditable(QeFlexGrid::flexEDKbdMouse);
    // The journal's rule: a click on column 2 of a row without a side empties it, sends the
    // cursor to column 3 and refuses; column 3 edits.
    connect(&g, &QeFlexGrid::BeforeEdit, &g, [&g](int row, int col, bool *cancel) {
        if (col == 2) {
            g.setTextMatrix(row, 2, QString());
            g.setCol(3);
            *cancel = true;
        }
    });
    g.setTextMatrix(2, 2, QStringLiteral("500"));
    g.Refresh();
    // click takes a view row, which is the grid row minus the one fixed row.
    auto click = [&g](int viewRow, int col) {
        g.Refresh();
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(g.model()->index(viewRow, col)).center());
    };
    // View row 1 is grid row 2, where "500" sat; the handler empties it and moves the cursor to
    // column 3.
    click(1, 2);
    QVERIFY(!g.IsEditing());
    QCOMPARE(g.Row(), 2);
    QCOMPARE(g.Col(), 3);
    QCOMPARE(g.TextMatrix(2, 2), QString());
    g.Refresh();
    // After Refresh the view's current column follows the setCol made inside the handler.
    QCOMPARE(g.currentIndex().column(), 3);
    // Column 3 is not refused, so a mouse click opens its editor under flexEDKbdMouse.
    click(1, 3);
    QVERIFY(g.IsEditing());
    QVERIFY(openEditor<QLineEdit>(g));
    // A click elsewhere commits the open edit before the cursor moves.
    QSignalSpy after(&g, &QeFlexGrid::AfterEdit);
    openEditor<QLineEdit>(g)->setText(QStringLiteral("7"));
    // View row 2 is grid row 3; the open edit is committed, storing "7" in (2,3) and firing
    // AfterEdit once, before the cursor moves to row 3.
    click(2, 1);
    QCOMPARE(after.count(), 1);
    QCOMPARE(g.TextMatrix(2, 3), QStringLiteral("7"));
    QCOMPARE(g.Row(), 3);
}

void TestFlexGridEdit::cellButton()
{
    QeFlexGrid g;
    g.resize(600, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    shape(g, 2, 3);
    g.setEditable(QeFlexGrid::flexEDKbd);
    // A ComboList of "..." gives the editor a button beside a free-text line edit instead of a
    // drop-down list.
    g.setColComboList(2, QStringLiteral("..."));
    QSignalSpy button(&g, &QeFlexGrid::CellButtonClick);
    g.Select(2, 2);
    g.EditCell();
    QVERIFY(g.IsEditing());
    auto *tool = openEditor<QToolButton>(g);
    QVERIFY(tool);
    // The click raises CellButtonClick with the edited cell's row and column, and the edit stays
    // open for typing.
    tool->click();
    QCOMPARE(button.count(), 1);
    QCOMPARE(button.at(0), QList<QVariant>({2, 2}));
    auto *line = openEditor<QLineEdit>(g);
    QVERIFY(line);
    line->setText(QStringLiteral("typed"));
    QTest::keyClick(line, Qt::Key_Return);
    QVERIFY(!g.IsEditing());
    QCOMPARE(g.TextMatrix(2, 2), QStringLiteral("typed"));
}

void TestFlexGridEdit::headerMouseDownCanBeRefused()
{
    QeFlexGrid g;
    g.resize(600, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    shape(g, 3, 3);
    fillColumn(g, 2, {"3", "1", "2"});
    // flexExSort makes a header click sort; refusing BeforeMouseDown must stop that sort.
    g.setExplorerBar(QeFlexGrid::flexExSort);
    // The group-by control takes a header press for itself and refuses it to the grid.
    int pressRow = -9, pressCol = -9;
    double pressX = -1;
    // button 1 is the left button and shift 0 means no modifiers; MouseRow and MouseCol already
    // name the pressed header cell when the event fires.
    connect(&g, &QeFlexGrid::BeforeMouseDown, &g, [&](int button, int shift, double x, double, bool *cancel) {
        QCOMPARE(button, 1);
        QCOMPARE(shift, 0);
        pressRow = g.MouseRow();
        pressCol = g.MouseCol();
        pressX = x;
        *cancel = true;
    });
    g.Refresh();
    QHeaderView *h = g.horizontalHeader();
    // The press lands four pixels inside section 2, so the reported x is at least ColPos(2).
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(2) + 4, 4));
    QCOMPARE(pressRow, 0);
    QCOMPARE(pressCol, 2);
    QVERIFY(pressX >= g.ColPos(2));
    // The column keeps its unsorted order, so the refused press never reached the sort.
    QCOMPARE(column(g, 2), QStringList({"3", "1", "2"}));
}

void TestFlexGridEdit::focusEventsIgnoreTheEditor()
{
    QWidget window;
    auto *g = new QeFlexGrid(&window);
    auto *other = new QLineEdit(&window);
    g->setGeometry(0, 0, 500, 250);
    other->setGeometry(0, 260, 200, 24);
    window.resize(520, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    shape(*g, 2, 3);
    g->Select(1, 1);
    g->setEditable(QeFlexGrid::flexEDKbd);
    // Focus must settle on the other line edit before the spies start, so the first GotFocus is
    // the grid's own.
    other->setFocus();
    QCoreApplication::processEvents();
    QSignalSpy got(g, &QeFlexGrid::GotFocus);
    QSignalSpy lost(g, &QeFlexGrid::LostFocus);
    g->setFocus();
    QCoreApplication::processEvents();
    QCOMPARE(got.count(), 1);
    // Focus moving into the grid's editor does not count as the grid losing focus.
    QTest::keyClick(g, Qt::Key_5);            // the editor takes the keyboard
    QVERIFY(g->IsEditing());
    QVERIFY(deliverDeferred());
    QCOMPARE(lost.count(), 0);
    // Committing returns focus from the editor to the grid without a second GotFocus.
    QTest::keyClick(openEditor<QLineEdit>(*g), Qt::Key_Return);
    QVERIFY(deliverDeferred());
    QCOMPARE(got.count(), 1);
    QCOMPARE(lost.count(), 0);
    // Only focus leaving for another widget raises LostFocus.
    other->setFocus();
    QVERIFY(deliverDeferred());
    QCOMPARE(lost.count(), 1);
    QCOMPARE(g->TextMatrix(1, 1), QStringLiteral("5"));
}

// Letter and digit keys map to their uppercase ASCII codes, such as Q to 81 and 7 to 55, and
// keypad Enter gives the same 13 as Return.
void TestFlexGridEdit::keyCodes_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("code");
    QTest::newRow("enter") << int(Qt::Key_Return) << 0 << 13;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 13;
    QTest::newRow("letter") << int(Qt::Key_Q) << 0 << 81;
    QTest::newRow("digit") << int(Qt::Key_7) << 0 << 55;
    QTest::newRow("F7") << int(Qt::Key_F7) << 0 << 118;
    QTest::newRow("down") << int(Qt::Key_Down) << 0 << 40;
    QTest::newRow("delete") << int(Qt::Key_Delete) << 0 << 46;
    QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << 27;
}

void TestFlexGridEdit::keyCodes()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, code);
    // KeyCodeOf reads only the key event, so a bare QKeyEvent with no widget is enough.
    QKeyEvent e(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QeFlexGrid::KeyCodeOf(&e), code);
    // ShiftOf turns Shift and Ctrl pressed together into 3.
    QCOMPARE(QeFlexGrid::ShiftOf(Qt::ShiftModifier | Qt::ControlModifier), 3);
}

// QTEST_MAIN builds the application object that the widget tests need and runs every slot.
QTEST_MAIN(TestFlexGridEdit)
#include "tst_flexgridedit.moc"
