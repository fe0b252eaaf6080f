// The entry habits' figure rule on a text box: what a box with the digits-and-point habit takes
// from the user, how it treats a text the program itself puts there (a stored or worked-out
// amount that is no figure, such as a grouped or negative one), and a box that refuses its
// figure keeping the focus however it was to be left.
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/QeEntryHabits.h"
#include "platform/QeFigure.h"
#include "platform/QeWindowActs.h"

#include "TestSupport.h"
#include "TextBoxActs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

#include <memory>

class TestEntryHabits : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_window.reset(); }

    void textSetByCodeThenEdited_data();
    void textSetByCodeThenEdited();
    void habitGivesAndTakesTheRule();
    void textPastTheLimit_data();
    void textPastTheLimit();
    void editingKeysPassTheFilters_data();
    void editingKeysPassTheFilters();
    void refusedFigureKeepsTheFocus_data();
    void refusedFigureKeepsTheFocus();

private:
    std::unique_ptr<QWidget> m_window;
    QLineEdit *m_box = nullptr;
};

void TestEntryHabits::init()
{
    using namespace QeEntryHabits;
    m_window = std::make_unique<QWidget>();
    m_box = QeControls::MakeLineEdit(m_window.get(), QStringLiteral("txtAmount"), 20, EnterMovesOn | DigitsAndPoint);
    auto *other = new QLineEdit(m_window.get());
    auto *layout = new QVBoxLayout(m_window.get());
    layout->addWidget(m_box);
    layout->addWidget(other);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_box->setFocus();
    QTRY_VERIFY(m_box->hasFocus());
}

// A text put in by the program stays shown as it is, whatever it holds; each change the user
// makes to it must leave a figure, or it is refused and the text stays. Undoing the user's
// changes brings the program's text back, still held to the rule.
void TestEntryHabits::textSetByCodeThenEdited_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("act");
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("kept");

    const QString grouped = QStringLiteral("1,00,000.00");
    QTest::newRow("grouped, key at the end") << grouped << "end 7" << "" << grouped;
    QTest::newRow("grouped, backspace") << grouped << "end backspace" << "" << grouped;
    QTest::newRow("grouped, Ctrl+V") << grouped << "end ctrl+v" << "5" << grouped;
    QTest::newRow("grouped, Shift+Insert") << grouped << "end shift+insert" << "5" << grouped;
    QTest::newRow("grouped, menu Delete of 1,") << grouped << "first two, menu Delete" << "" << grouped;
    QTest::newRow("grouped, all replaced") << grouped << "all 7" << "" << "7";
    QTest::newRow("grouped, replaced, undone, key") << grouped << "all 7 undo end 7" << "" << grouped;
    QTest::newRow("negative, minus deleted") << "-50" << "home delete" << "" << "50";
    QTest::newRow("negative, key at the end") << "-50" << "end 7" << "" << "-50";
    QTest::newRow("negative, menu Delete of -5") << "-50" << "first two, menu Delete" << "" << "0";
    QTest::newRow("figure, key at the end") << "12.5" << "end 7" << "" << "12.57";
    QTest::newRow("figure, Ctrl+V") << "12.5" << "end ctrl+v" << "8" << "12.58";
    QTest::newRow("figure, Ctrl+V of a second point") << "12.5" << "end ctrl+v" << "1.2" << "12.5";
    QTest::newRow("figure, backspace") << "12.5" << "end backspace" << "" << "12.";
}

void TestEntryHabits::textSetByCodeThenEdited()
{
    QFETCH(QString, shown);
    QFETCH(QString, act);
    QFETCH(QString, clip);
    QFETCH(QString, kept);
    m_box->setText(shown);
    QCOMPARE(m_box->text(), shown);
    QGuiApplication::clipboard()->setText(clip);
    const QStringList steps = act.split(QLatin1Char(' '));
    for (int i = 0; i < steps.size(); ++i) {
        const QString &s = steps[i];
        if (s == QLatin1String("end")) {
            QTest::keyClick(m_box, Qt::Key_End);
        } else if (s == QLatin1String("home")) {
            QTest::keyClick(m_box, Qt::Key_Home);
        } else if (s == QLatin1String("all")) {
            QTest::keyClick(m_box, Qt::Key_A, Qt::ControlModifier);
        } else if (s == QLatin1String("7")) {
            QTest::keyClick(m_box, Qt::Key_7);
        } else if (s == QLatin1String("backspace")) {
            QTest::keyClick(m_box, Qt::Key_Backspace);
        } else if (s == QLatin1String("delete")) {
            QTest::keyClick(m_box, Qt::Key_Delete);
        } else if (s == QLatin1String("undo")) {
            QTest::keyClick(m_box, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(m_box->text(), shown);
        } else if (s == QLatin1String("ctrl+v")) {
            QTest::keyClick(m_box, Qt::Key_V, Qt::ControlModifier);
        } else if (s == QLatin1String("shift+insert")) {
            QTest::keyClick(m_box, Qt::Key_Insert, Qt::ShiftModifier);
        } else if (s == QLatin1String("first")) {
            // "first two," : the first two characters selected by keys, then the menu's Delete.
            QTest::keyClick(m_box, Qt::Key_Home);
            QTest::keyClick(m_box, Qt::Key_Right, Qt::ShiftModifier);
            QTest::keyClick(m_box, Qt::Key_Right, Qt::ShiftModifier);
            QVERIFY(chooseInContextMenu(m_box, QStringLiteral("Delete")));
            break;
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + s));
        }
    }
    QCOMPARE(m_box->text(), kept);
}

// The habit brings the rule and takes it away again, and the box keeps the rules it had before.
void TestEntryHabits::habitGivesAndTakesTheRule()
{
    using namespace QeEntryHabits;
    const QString loneHalf = QStringLiteral("12a") + QChar(0xD800);
    QGuiApplication::clipboard()->setText(loneHalf);
    QTest::keyClick(m_box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_box->text(), QString());
    Apply(m_box, EnterMovesOn | DigitsAndPoint);   // again: still the rule, once
    QTest::keyClick(m_box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_box->text(), QString());
    Apply(m_box, EnterMovesOn);
    QTest::keyClick(m_box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_box->text(), QStringLiteral("12a"));   // no lone surrogate half is kept, as before
}

QTEST_MAIN(TestEntryHabits)
// A text longer than a limited box takes, however it arrives: a name box takes the whole
// characters that fit; an amount box refuses it whole, since the first digits of an amount are
// another amount (and a dropped text then stays where it was dragged from).
void TestEntryHabits::textPastTheLimit_data()
{
    QTest::addColumn<int>("habits");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("dropTaken");
    using namespace QeEntryHabits;
    for (const char *way : {"Ctrl+V", "menu Paste", "dropped"}) {
        const bool dropped = QLatin1String(way) == QLatin1String("dropped");
        QTest::addRow("name box, %s, Devanagari cut whole", way)
            << int(EnterMovesOn) << way << QStringLiteral("नमस्ते") << QStringLiteral("12नम") << dropped;
        QTest::addRow("name box, %s, fits", way) << int(EnterMovesOn) << way << QStringLiteral("ab") << QStringLiteral("12ab") << dropped;
        QTest::addRow("amount box, %s, one digit too many", way)
            << int(EnterMovesOn | DigitsAndPoint) << way << QStringLiteral("3456") << QStringLiteral("12") << false;
        QTest::addRow("amount box, %s, fits", way)
            << int(EnterMovesOn | DigitsAndPoint) << way << QStringLiteral("3.5") << QStringLiteral("123.5") << dropped;
    }
}

void TestEntryHabits::textPastTheLimit()
{
    QFETCH(int, habits);
    QFETCH(QString, way);
    QFETCH(QString, text);
    QFETCH(QString, kept);
    QFETCH(bool, dropTaken);
    QLineEdit *box = QeControls::MakeLineEdit(m_window.get(), QStringLiteral("txtLimited"), 5, habits);
    m_window->layout()->addWidget(box);
    box->setText(QStringLiteral("12"));
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    box->end(false);
    if (way == QLatin1String("Ctrl+V")) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    } else if (way == QLatin1String("menu Paste")) {
        QGuiApplication::clipboard()->setText(text);
        QVERIFY(chooseInContextMenu(box, QStringLiteral("Paste")));
    } else {
        const QPoint at(box->width() - 2, box->height() / 2);
        QMimeData data;
        data.setText(text);
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &drop);
        QCOMPARE(drop.isAccepted(), dropTaken);
    }
    QCOMPARE(box->text(), kept);
}

#include "tst_entryhabits.moc"

// The key filters judge typed characters only: Delete, Backspace and the moving keys reach the
// box as the desktop sends them (Delete with its text U+007F), in every kind of filtered box.
void TestEntryHabits::editingKeysPassTheFilters_data()
{
    QTest::addColumn<int>("habits");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("kept");
    using namespace QeEntryHabits;
    const struct {
        const char *name;
        int habits;
    } filters[] = {{"digits", Digits}, {"digits and point", DigitsAndPoint}, {"letters and digits", AlphaNumeric}};
    for (const auto &f : filters) {
        QTest::addRow("%s, Home Delete", f.name) << f.habits << "home delete" << "23";
        QTest::addRow("%s, Select All Delete", f.name) << f.habits << "all delete" << "";
        QTest::addRow("%s, Backspace", f.name) << f.habits << "backspace" << "12";
        QTest::addRow("%s, a typed key still filtered", f.name) << f.habits << "%" << "123";
    }
}

void TestEntryHabits::editingKeysPassTheFilters()
{
    QFETCH(int, habits);
    QFETCH(QString, keys);
    QFETCH(QString, kept);
    QLineEdit *box = QeControls::MakeLineEdit(m_window.get(), QStringLiteral("txtFiltered"), 10, habits);
    m_window->layout()->addWidget(box);
    box->setText(QStringLiteral("123"));
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    box->end(false);
    for (const QString &k : keys.split(QLatin1Char(' '))) {
        if (k == QLatin1String("home")) {
            desktopKey(box, Qt::Key_Home);
        } else if (k == QLatin1String("all")) {
            desktopKey(box, Qt::Key_A, Qt::ControlModifier);
        } else if (k == QLatin1String("delete")) {
            desktopKey(box, Qt::Key_Delete);
        } else if (k == QLatin1String("backspace")) {
            desktopKey(box, Qt::Key_Backspace);
        } else {
            desktopKeys(box, k);
        }
    }
    QCOMPARE(box->text(), kept);
}

namespace {

// A window of an amount between a box before it and, after it, a list, a tick box, a note with
// its caption's Alt+ key, and Save, in that tab order.
class AmountForm : public QDialog {
public:
    AmountForm()
    {
        using namespace QeEntryHabits;
        auto *layout = new QVBoxLayout(this);
        before = QeControls::MakeLineEdit(this, QStringLiteral("txtBefore"), 0, EnterMovesOn);
        amount = QeControls::MakeLineEdit(this, QStringLiteral("txtAmount"), 0, EnterMovesOn | DigitsAndPoint);
        KeepFigure(amount, QeFigure::Amount(QStringLiteral("Amount")));
        list = QeControls::MakeComboBox(this, QStringLiteral("cboList"), EnterMovesOn);
        list->addItems({QStringLiteral("Cash"), QStringLiteral("Bank")});
        tick = new QCheckBox(QStringLiteral("Tick"), this);
        note = QeControls::MakeLineEdit(this, QStringLiteral("txtNote"), 0, EnterMovesOn);
        save = QeControls::MakeButton(this, QStringLiteral("cmdSave"), QStringLiteral("Save"));
        connect(save, &QPushButton::clicked, this, [this] { ++saves; });
        layout->addWidget(before);
        layout->addWidget(amount);
        layout->addWidget(list);
        layout->addWidget(tick);
        layout->addWidget(QeControls::BuddyLabel(this, QStringLiteral("&Note"), note));
        layout->addWidget(note);
        layout->addWidget(save);
        QeControls::SetTabOrder({before, amount, list, tick, note, save});
    }

    QLineEdit *before, *amount, *note;
    QComboBox *list;
    QCheckBox *tick;
    QPushButton *save;
    int saves = 0;
};

// Clicks the control as the desktop delivers a click (to its window first, before the focus
// moves): a tick box on its box, anything else in its middle.
void clickOn(QWidget *w)
{
    QWidget *top = w->window();
    const QPoint at = qobject_cast<QCheckBox *>(w) ? QPoint(8, w->height() / 2) : w->rect().center();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, at));
}

} // namespace

// A figure the rule refuses keeps its box, however the user goes to leave it: Tab, Shift+Tab,
// Enter, a click on another control (a list, a tick box, a box, a button whose work reads the
// amount), or another control's Alt+ key. The limit is named once, the earlier figure comes
// back, and the box keeps the focus with that figure selected: the control it was to be left
// for never takes the focus (the list stays shut, the tick box keeps its tick, Save does not
// act), and the next key replaces the figure. A figure the rule takes is left as usual.
void TestEntryHabits::refusedFigureKeepsTheFocus_data()
{
    QTest::addColumn<QString>("leave");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reached");   // the control left for; empty when the box stays
    for (const char *leave : {"Tab", "Shift+Tab", "Enter", "click list", "click tick", "click note", "Alt+N", "click Save"}) {
        QTest::addRow("%s, 1,0 refused", leave) << leave << "1,0" << "";
    }
    QTest::newRow("Tab, 10 taken") << "Tab" << "10" << "cboList";
    QTest::newRow("Shift+Tab, 10 taken") << "Shift+Tab" << "10" << "txtBefore";
    QTest::newRow("Enter, 1,000 taken") << "Enter" << "1,000" << "cboList";
    QTest::newRow("click tick, 10 taken") << "click tick" << "10" << "tick";
    QTest::newRow("Alt+N, 10 taken") << "Alt+N" << "10" << "txtNote";
}

void TestEntryHabits::refusedFigureKeepsTheFocus()
{
    QFETCH(QString, leave);
    QFETCH(QString, typed);
    QFETCH(QString, reached);
    m_window.reset();
    ScriptedBoxes boxes;
    AmountForm f;
    f.tick->setObjectName(QStringLiteral("tick"));
    f.amount->setText(QStringLiteral("25"));
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.amount->setFocus();
    QTRY_VERIFY(f.amount->hasFocus());
    desktopKey(f.amount, Qt::Key_A, Qt::ControlModifier);
    desktopKeys(f.amount, typed);
    QCOMPARE(f.amount->text(), typed);

    QStringList focused;   // every control that took the focus from here on
    const QObject watching;   // gone before the list
    connect(qApp, &QApplication::focusChanged, &watching, [&focused](QWidget *, QWidget *now) {
        focused << (now ? now->objectName() : QStringLiteral("(none)"));
    });
    if (leave == QLatin1String("Tab")) {
        desktopKey(f.amount, Qt::Key_Tab);
    } else if (leave == QLatin1String("Shift+Tab")) {
        desktopKey(f.amount, Qt::Key_Backtab, Qt::ShiftModifier);
    } else if (leave == QLatin1String("Enter")) {
        desktopKey(f.amount, Qt::Key_Return);
    } else if (leave == QLatin1String("Alt+N")) {
        QTest::keyClick(f.amount, Qt::Key_N, Qt::AltModifier);
    } else {
        const QString on = leave.mid(6);
        clickOn(on == QLatin1String("list") ? static_cast<QWidget *>(f.list)
                : on == QLatin1String("tick") ? static_cast<QWidget *>(f.tick)
                : on == QLatin1String("note") ? static_cast<QWidget *>(f.note)
                                              : static_cast<QWidget *>(f.save));
    }
    // A message put off until the focus has settled would come with the posted events.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    if (!reached.isEmpty()) {
        QVERIFY2(boxes.calls.isEmpty(), qPrintable(boxes.prompts().join('/')));
        QCOMPARE(QApplication::focusWidget()->objectName(), reached);
        QCOMPARE(f.amount->text(), typed);
        QCOMPARE(f.tick->isChecked(), leave == QLatin1String("click tick"));
        return;
    }
    QCOMPARE(boxes.prompts(), QStringList{QeFigure::Refusal(typed, QeFigure::Amount(QStringLiteral("Amount")))});
    QCOMPARE(focused, QStringList());
    QCOMPARE(QApplication::focusWidget(), f.amount);
    QCOMPARE(f.amount->text(), QStringLiteral("25"));
    QCOMPARE(f.amount->selectedText(), QStringLiteral("25"));
    QVERIFY(!f.list->view()->isVisible());
    QVERIFY(!f.tick->isChecked());
    QCOMPARE(f.saves, 0);
    desktopKeys(f.amount, QStringLiteral("7"));
    QCOMPARE(f.amount->text(), QStringLiteral("7"));
    QCOMPARE(boxes.calls.size(), 1);
}
