// A window's buttons, keys and shortcuts act on what the user typed: the box being typed is
// left first, exactly as a click on the button leaves it, and a box that refuses to be left
// stops the action. A button that takes nothing typed acts at once and leaves the box alone.
// Another window or application taking the focus is no leaving: what is half typed waits there.
// An error in a window's handler leaves all this working for the rest of the run.
#include "core/QeApplication.h"
#include "platform/MsgBox.h"
#include "platform/QeDateTyping.h"
#include "platform/QeEntryHabits.h"
#include "platform/QeFigure.h"
#include "platform/QeWindowActs.h"
#include "platform/grid/QeFlexGrid.h"

#include "Deferred.h"
#include "TestSupport.h"
#include "TextBoxActs.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

// A window whose amount, when left, works out a sum that its save reads, as the voucher's first
// amount works out its second; a date box and a grid with a percentage column besides, a button
// that clears a note (it takes nothing typed), and Close.
class Form : public QDialog {
public:
    Form()
    {
        auto *layout = new QVBoxLayout(this);
        amount = new QLineEdit(this);
        amount->setObjectName(QStringLiteral("txtAmount"));
        QeEntryHabits::KeepFigure(amount, QeFigure::Amount(QStringLiteral("Amount")));
        sum = new QLineEdit(this);
        sum->setReadOnly(true);
        date = new QDateEdit(QDate(2026, 5, 14), this);
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        QeDateTyping::Apply(date);
        grid = new QeFlexGrid(this);
        grid->setRows(2);
        grid->setCols(2);
        grid->setEditable(QeFlexGrid::flexEDKbdMouse);
        connect(grid, &QeFlexGrid::StartEdit, this,
                [this](int, int, bool *) { grid->setEditFigure(QeFigure::Percent(QStringLiteral("Dis%"))); });
        // A handler that fails once as the cell it finishes is stored.
        connect(grid, &QeFlexGrid::AfterEdit, this, [this](int, int) {
            if (std::exchange(failNextCell, false)) { throw std::runtime_error("the look-up failed"); }
        });
        note = new QLineEdit(QStringLiteral("a note"), this);
        clear = new QPushButton(QStringLiteral("Clear &x"), this);
        QeWindowActs::SetButtonKind(clear, QeWindowActs::ButtonKind::TakesNothing);
        save = new QPushButton(QStringLiteral("&Save"), this);
        // Named as no close button is: its kind, not its name, makes it one.
        close = new QPushButton(QStringLiteral("&Close"), this);
        QeWindowActs::SetButtonKind(close, QeWindowActs::ButtonKind::DropsTyping);
        auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
        for (QWidget *w : std::initializer_list<QWidget *>{amount, sum, date, grid, note, clear, save, close}) {
            layout->addWidget(w);
        }
        connect(clear, &QPushButton::clicked, note, &QLineEdit::clear);
        connect(save, &QPushButton::clicked, this, [this] { saved << sum->text(); });
        connect(f5, &QShortcut::activated, this, [this] { saved << sum->text(); });
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        amount->installEventFilter(this);
    }

    QLineEdit *amount, *sum, *note;
    QDateEdit *date;
    QeFlexGrid *grid;
    QPushButton *clear, *save, *close;
    QStringList saved;   // the sum each save read
    bool failNextCell = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == amount && event->type() == QEvent::FocusOut
            && QeWindowActs::LeavesWithinForm(amount, static_cast<QFocusEvent *>(event))) {
            sum->setText((QeFigure::ValueOf(amount->text()) * Currency(2)).toPlainText());
        }
        return QDialog::eventFilter(watched, event);
    }
};

// Types into the amount, already holding `held` (left once, so it is the earlier figure).
void typeOver(Form &f, const QString &held, const QString &typed)
{
    QTest::mouseClick(f.amount, Qt::LeftButton);
    QTRY_VERIFY(f.amount->hasFocus());
    desktopKeys(f.amount, held);
    desktopKey(f.amount, Qt::Key_Tab);
    QTest::mouseClick(f.amount, Qt::LeftButton);
    QTRY_VERIFY(f.amount->hasFocus());
    QTest::keyClick(f.amount, Qt::Key_A, Qt::ControlModifier);
    desktopKeys(f.amount, typed);
}

void act(Form &f, const QString &how)
{
    QWidget *focus = QApplication::focusWidget();
    if (how == QLatin1String("Alt+S")) {
        desktopKey(focus, Qt::Key_S, Qt::AltModifier);
    } else if (how == QLatin1String("F5")) {
        desktopKey(focus, Qt::Key_F5);
    } else {
        QTest::mouseClick(f.save, Qt::LeftButton);
    }
}

// Types into the grid's current cell: the first key opens its editor, the others go there.
void typeIntoCell(QeFlexGrid *grid, const QString &text)
{
    desktopKeys(grid, text.left(1));
    QVERIFY(grid->IsEditing());
    desktopKeys(QApplication::focusWidget(), text.mid(1));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), text);
}

// Another window takes the focus from the form, and gives it back.
void elsewhereAndBack(Form &f, const QString &where)
{
    std::unique_ptr<QWidget> other;
    if (where == QLatin1String("another application")) {
        // The program has no active window while another application's window is.
        QApplication::setActiveWindow(nullptr);
        QTRY_VERIFY(!QApplication::focusWidget());
        // Away until all that the going away left has run.
        QVERIFY(deliverDeferred());
        QApplication::setActiveWindow(&f);
        QVERIFY(QTest::qWaitForWindowActive(&f));
        return;
    } else {
        other = std::make_unique<QWidget>();
        other->resize(200, 100);
        other->show();
        other->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(other.get()));
    }
    QVERIFY(deliverDeferred());
    other.reset();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
}

} // namespace

class TestWindowActs : public QObject {
    Q_OBJECT
private slots:
    void actionLeavesTheBoxFirst_data();
    void actionLeavesTheBoxFirst();
    void halfDateStopsTheAction_data();
    void halfDateStopsTheAction();
    void closeDropsWhatIsTyped();
    void anotherWindowIsNoLeaving_data();
    void anotherWindowIsNoLeaving();
    void closedWindowSaysNothing();
    void buttonTakingNothingActsAtOnce_data();
    void buttonTakingNothingActsAtOnce();
    void errorInHandlerLeavesActsWorking();
    void refusedCellKeepsTheFocus_data();
    void refusedCellKeepsTheFocus();
};

// Alt+S, F5 and a click on Save all leave the amount first: the save reads the sum its leaving
// works out. A figure the rule refuses stops the action with one message; the earlier figure
// comes back selected, so the next key replaces it.
void TestWindowActs::actionLeavesTheBoxFirst_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QString>("said");
    const QString notAFigure = QStringLiteral("Amount \"1,00\" is not a figure. Type digits and a decimal point; commas "
                                              "may group the figure as 1,00,000.00 or 100,000.00.");
    for (const char *how : {"Alt+S", "F5", "click"}) {
        QTest::addRow("%s after 125", how) << how << "125" << QStringList{"250"} << QString();
        QTest::addRow("%s after 1,00", how) << how << "1,00" << QStringList() << notAFigure;
    }
}

void TestWindowActs::actionLeavesTheBoxFirst()
{
    QFETCH(QString, how);
    QFETCH(QString, typed);
    QFETCH(QStringList, saved);
    QFETCH(QString, said);
    ScriptedBoxes boxes;
    Form f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    typeOver(f, QStringLiteral("3"), typed);
    QCOMPARE(f.sum->text(), QStringLiteral("6"));
    act(f, how);
    QTRY_COMPARE(f.saved, saved);
    QTRY_COMPARE(boxes.prompts(), said.isEmpty() ? QStringList() : QStringList{said});
    QVERIFY(deliverDeferred());
    QCOMPARE(f.saved, saved);
    QCOMPARE(boxes.prompts().size(), said.isEmpty() ? 0 : 1);
    if (said.isEmpty()) { return; }
    QCOMPARE(QApplication::focusWidget(), f.amount);
    QCOMPARE(f.amount->text(), QStringLiteral("3"));
    desktopKeys(f.amount, QStringLiteral("7"));
    QCOMPARE(f.amount->text(), QStringLiteral("7"));
}

// A date with its day emptied is not left by the window's keys or a click on Save: the save
// does not run, the date says what is missing, once, and keeps the focus.
void TestWindowActs::halfDateStopsTheAction_data()
{
    QTest::addColumn<QString>("how");
    for (const char *how : {"Alt+S", "F5", "click"}) { QTest::newRow(how) << how; }
}

void TestWindowActs::halfDateStopsTheAction()
{
    QFETCH(QString, how);
    ScriptedBoxes boxes;
    Form f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.date->setFocus();
    QTRY_VERIFY(f.date->hasFocus());
    desktopKey(f.date, Qt::Key_Home);
    desktopKey(f.date, Qt::Key_Delete);
    QVERIFY(QeDateTyping::IsUnfinished(f.date));
    act(f, how);
    QTRY_COMPARE(boxes.prompts().size(), 1);
    QVERIFY2(boxes.prompts().first().startsWith(QLatin1String("The day is missing")), qPrintable(boxes.prompts().first()));
    QVERIFY(deliverDeferred());
    QCOMPARE(boxes.prompts().size(), 1);
    QVERIFY(f.saved.isEmpty());
    QTRY_VERIFY(f.date->hasFocus());
}

// Close checks nothing: a refused figure or a half date goes, with no message, and the window
// closes, by its Alt+ key as by a click.
void TestWindowActs::closeDropsWhatIsTyped()
{
    for (const bool byKey : {true, false}) {
        ScriptedBoxes boxes;
        Form f;
        f.show();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        typeOver(f, QStringLiteral("3"), QStringLiteral("1,00"));
        if (byKey) {
            QTest::keyClick(f.amount, Qt::Key_C, Qt::AltModifier);
        } else {
            QTest::mouseClick(f.close, Qt::LeftButton);
        }
        QTRY_VERIFY(!f.isVisible());
        QVERIFY(deliverDeferred());
        QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.prompts().join('/')));
        QVERIFY(f.saved.isEmpty());
    }
}

// Another application or window taking the focus leaves a half-typed figure, a half date and a
// cell being typed as they are, with no message; back in the form the user types on, and the
// box is checked when the user leaves it within the form.
void TestWindowActs::anotherWindowIsNoLeaving_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("what");
    for (const char *where : {"another application", "another window"}) {
        for (const char *what : {"figure", "date", "cell"}) { QTest::addRow("%s, %s", what, where) << where << what; }
    }
}

void TestWindowActs::anotherWindowIsNoLeaving()
{
    QFETCH(QString, where);
    QFETCH(QString, what);
    ScriptedBoxes boxes;
    Form f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    if (what == QLatin1String("figure")) {
        typeOver(f, QStringLiteral("3"), QStringLiteral("1,00"));
        elsewhereAndBack(f, where);
        QCOMPARE(f.amount->text(), QStringLiteral("1,00"));
        QTRY_VERIFY(f.amount->hasFocus());
        desktopKeys(f.amount, QStringLiteral(",000"));
        desktopKey(f.amount, Qt::Key_Tab);
        QCOMPARE(f.amount->text(), QStringLiteral("1,00,000"));
        QCOMPARE(f.sum->text(), QStringLiteral("200000"));
    } else if (what == QLatin1String("date")) {
        f.date->setFocus();
        QTRY_VERIFY(f.date->hasFocus());
        desktopKey(f.date, Qt::Key_Home);
        desktopKey(f.date, Qt::Key_Delete);
        elsewhereAndBack(f, where);
        QVERIFY(QeDateTyping::IsUnfinished(f.date));
        QTRY_VERIFY(f.date->hasFocus());
        desktopKeys(f.date, QStringLiteral("20"));
        QVERIFY(!QeDateTyping::IsUnfinished(f.date));
        QCOMPARE(f.date->date(), QDate(2026, 5, 20));
    } else {
        f.grid->setFocus();
        QTRY_VERIFY(f.grid->hasFocus());
        f.grid->setRow(1);
        f.grid->setCol(1);
        typeIntoCell(f.grid, QStringLiteral("125"));
        elsewhereAndBack(f, where);
        QVERIFY(f.grid->IsEditing());
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QTRY_VERIFY((editor = qobject_cast<QLineEdit *>(QApplication::focusWidget())));
        QCOMPARE(editor->text(), QStringLiteral("125"));
        desktopKey(editor, Qt::Key_Backspace);
        desktopKey(editor, Qt::Key_Return);
        QCOMPARE(f.grid->TextMatrix(1, 1), QStringLiteral("12"));
    }
    QVERIFY(deliverDeferred());
    QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.prompts().join('/')));
}

// A cell refused as its window closes by the title bar's X says nothing once the window has gone.
void TestWindowActs::closedWindowSaysNothing()
{
    ScriptedBoxes boxes;
    Form f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.grid->setFocus();
    QTRY_VERIFY(f.grid->hasFocus());
    f.grid->setRow(1);
    f.grid->setCol(1);
    typeIntoCell(f.grid, QStringLiteral("125"));
    f.QDialog::close();   // as the title bar's X closes it
    QTRY_VERIFY(!f.isVisible());
    QVERIFY(deliverDeferred());
    QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.prompts().join('/')));
}

// A button that takes nothing typed (a clear "x") acts at the first press, by a click or its
// Alt+ key, while a figure the rule refuses, a half date or a refused cell is being typed: no
// message, the focus and what is typed stay. The save afterwards still checks what is typed.
void TestWindowActs::buttonTakingNothingActsAtOnce_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("byKey");
    for (const char *what : {"figure", "date", "cell"}) {
        QTest::addRow("%s, click", what) << what << false;
        QTest::addRow("%s, Alt+X", what) << what << true;
    }
}

void TestWindowActs::buttonTakingNothingActsAtOnce()
{
    QFETCH(QString, what);
    QFETCH(bool, byKey);
    ScriptedBoxes boxes;
    Form f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    if (what == QLatin1String("figure")) {
        typeOver(f, QStringLiteral("3"), QStringLiteral("1,00"));
    } else if (what == QLatin1String("date")) {
        f.date->setFocus();
        QTRY_VERIFY(f.date->hasFocus());
        desktopKey(f.date, Qt::Key_Home);
        desktopKey(f.date, Qt::Key_Delete);
        QVERIFY(QeDateTyping::IsUnfinished(f.date));
    } else {
        f.grid->setFocus();
        QTRY_VERIFY(f.grid->hasFocus());
        f.grid->setRow(1);
        f.grid->setCol(1);
        typeIntoCell(f.grid, QStringLiteral("150"));
    }
    QWidget *typing = QApplication::focusWidget();
    QVERIFY(typing);

    if (byKey) {
        desktopKey(typing, Qt::Key_X, Qt::AltModifier);
    } else {
        QTest::mouseClick(f.clear, Qt::LeftButton);
    }
    QTRY_COMPARE(f.note->text(), QString());
    QVERIFY(deliverDeferred());
    QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.prompts().join('/')));
    QCOMPARE(QApplication::focusWidget(), typing);
    if (what == QLatin1String("figure")) {
        QCOMPARE(f.amount->text(), QStringLiteral("1,00"));
    } else if (what == QLatin1String("date")) {
        QVERIFY(QeDateTyping::IsUnfinished(f.date));
    } else {
        QVERIFY(f.grid->IsEditing());
        QCOMPARE(qobject_cast<QLineEdit *>(typing)->text(), QStringLiteral("150"));
    }

    act(f, QStringLiteral("click"));
    QTRY_COMPARE(boxes.prompts().size(), 1);
    QVERIFY2(f.saved.isEmpty(), qPrintable(f.saved.join('/') + "|" + boxes.prompts().join('/')));
}

// A grid's handler that fails while the filter finishes its cell for F5: the error is shown,
// and afterwards every action still leaves the box first (F5 saves the sum 250 worked out from
// 125, not the 6 of the 3 typed before) and a refused figure still stops a save.
void TestWindowActs::errorInHandlerLeavesActsWorking()
{
    ScriptedBoxes boxes;
    Form f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.grid->setFocus();
    QTRY_VERIFY(f.grid->hasFocus());
    f.grid->setRow(1);
    f.grid->setCol(1);
    typeIntoCell(f.grid, QStringLiteral("5"));
    f.failNextCell = true;
    act(f, QStringLiteral("F5"));
    QTRY_COMPARE(boxes.prompts().size(), 1);
    QVERIFY2(boxes.prompts().first().startsWith(QLatin1String("Run-time error")), qPrintable(boxes.prompts().first()));
    QVERIFY(!f.failNextCell);
    QVERIFY(f.saved.isEmpty());
    boxes.clear();

    typeOver(f, QStringLiteral("3"), QStringLiteral("125"));
    QCOMPARE(f.sum->text(), QStringLiteral("6"));
    act(f, QStringLiteral("F5"));
    QTRY_COMPARE(f.saved, QStringList{QStringLiteral("250")});
    QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.prompts().join('/')));

    QTest::mouseClick(f.amount, Qt::LeftButton);
    QTRY_VERIFY(f.amount->hasFocus());
    QTest::keyClick(f.amount, Qt::Key_A, Qt::ControlModifier);
    desktopKeys(f.amount, QStringLiteral("1,00"));
    act(f, QStringLiteral("F5"));
    QTRY_COMPARE(boxes.prompts().size(), 1);
    QVERIFY2(boxes.prompts().first().startsWith(QLatin1String("Amount \"1,00\" is not a figure")),
             qPrintable(boxes.prompts().first()));
    QCOMPARE(f.saved, QStringList{QStringLiteral("250")});
    QCOMPARE(QApplication::focusWidget(), f.amount);
}

// A cell whose figure the rule refuses keeps the grid's focus, on that cell, when a click goes
// elsewhere in the window: to another control or to another cell. The limit is named once, the
// cell keeps its earlier figure, and the control clicked never takes the focus. A figure the
// rule takes is stored, and the click goes where it was aimed.
void TestWindowActs::refusedCellKeepsTheFocus_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("cell");   // the cell's figure afterwards
    for (const char *where : {"another control", "another cell"}) {
        QTest::addRow("%s, 150 refused", where) << where << "150" << "5";
        QTest::addRow("%s, 50 taken", where) << where << "50" << "50";
    }
}

void TestWindowActs::refusedCellKeepsTheFocus()
{
    QFETCH(QString, where);
    QFETCH(QString, typed);
    QFETCH(QString, cell);
    ScriptedBoxes boxes;
    Form f;
    f.grid->setRows(3);
    f.grid->setTextMatrix(1, 1, QStringLiteral("5"));
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.grid->setFocus();
    QTRY_VERIFY(f.grid->hasFocus());
    f.grid->setRow(1);
    f.grid->setCol(1);
    typeIntoCell(f.grid, typed);
    QList<QWidget *> focused;   // every control that took the focus from here on
    const QObject watching;   // gone before the list
    connect(qApp, &QApplication::focusChanged, &watching, [&focused](QWidget *, QWidget *now) { focused << now; });
    const bool toNote = where == QLatin1String("another control");
    if (toNote) {
        clickThroughWindow(f.note);
    } else {
        const QPoint at = f.grid->visualRect(f.grid->model()->index(1, 1)).center();   // row 2
        QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, f.grid->viewport()->mapTo(&f, at));
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    QCOMPARE(f.grid->TextMatrix(1, 1), cell);
    if (cell == typed) {
        QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.prompts().join('/')));
        // (A click on another cell goes on to open its editor, as the grid's clicks do.)
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(toNote ? focus == f.note : f.grid->isAncestorOf(focus));
        QCOMPARE(f.grid->Row(), toNote ? 1 : 2);
        return;
    }
    QCOMPARE(boxes.prompts(), QStringList{QStringLiteral("Dis% can not be more than 100.")});
    QVERIFY(!f.grid->IsEditing());
    QCOMPARE(QApplication::focusWidget(), f.grid);
    QCOMPARE(f.grid->Row(), 1);
    QCOMPARE(f.grid->Col(), 1);
    // None but the grid itself, as its cell's editor closed.
    QCOMPARE(focused.count(f.grid), focused.size());
}

ORNIVEX_TEST_MAIN(TestWindowActs)
#include "tst_windowacts.moc"
