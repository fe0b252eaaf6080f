// Typing into the date boxes of the entry and report windows with real clicks and keys: the
// part typed into takes the digits however it was reached, and a date that is not whole is
// neither changed into another, nor left silently, nor taken as the box's value by any route.

#include "Deferred.h"
#include "TestSupport.h"
#include "TextBoxActs.h"

#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "invoice/frmAddEdit_Invoice.h"
#include "lists/ThisApp.h"
#include "lists/frmPopup_SelProd.h"
#include "platform/MsgBox.h"
#include "platform/QeDateTyping.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "records/masters/Companies_class.h"
#include "reports/QeCheckDateEdit.h"
#include "reports/frmChild_Reports.h"
#include "reports/frmRpt_Listing.h"
#include "reports/frmRpt_QuickLedger.h"
#include "stock/frmAE_StkTransfer.h"
#include "vouchers/frmAddEdit_MultiV.h"
#include "vouchers/frmAddEdit_Voucher.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// A window holding the date box under test.
struct Host {
    std::unique_ptr<QWidget> window;
    QDateEdit *box = nullptr;
};

Host open(const QString &kind)
{
    Host h;
    if (kind == QLatin1String("invoice")) {
        auto f = std::make_unique<frmAddEdit_Invoice>();
        f->Connect_Invoice(7, -1, 1);
        h.box = f->txtVDate;
        h.window = std::move(f);
    } else if (kind == QLatin1String("voucher")) {
        auto f = std::make_unique<frmAddEdit_Voucher>();
        f->Connect_AddEditAdvVoucher(2, -1, 1, -1, -1);
        h.box = f->txtVDate;
        h.window = std::move(f);
    } else if (kind == QLatin1String("report from") || kind == QLatin1String("report to")) {
        auto f = std::make_unique<frmChild_Reports>();
        f->Form_Load();
        h.box = kind.endsWith(QLatin1String("from")) ? f->txtDT1 : f->txtDT2;
        h.window = std::move(f);
    } else if (kind == QLatin1String("listing from")) {
        auto f = std::make_unique<frmRpt_Listing>();
        f->Connect_ListingRpt(6);
        h.box = f->txtDT1;
        h.window = std::move(f);
    } else if (kind == QLatin1String("tick box")) {
        auto f = std::make_unique<frmRpt_QuickLedger>();
        f->txtDT1->setHasValue(true);
        h.box = f->txtDT1;
        h.window = std::move(f);
    }
    return h;
}

QLineEdit *editOf(QDateEdit *box) { return box->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly); }

// Clicks the box's text on the given character; settle lets the events the click leaves run.
void clickAt(QDateEdit *box, int charIndex, bool settle = true)
{
    QLineEdit *e = editOf(box);
    e->setCursorPosition(charIndex);
    const QRect cursor = e->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int half = e->fontMetrics().horizontalAdvance(e->text().at(charIndex)) / 2;
    QTest::mouseClick(e, Qt::LeftButton, Qt::NoModifier, QPoint(cursor.center().x() + half, cursor.center().y()));
    if (settle) { QApplication::processEvents(); }
}

// Another text box of the window, to click into.
QLineEdit *otherBox(QWidget *window, QDateEdit *box)
{
    for (QLineEdit *e : window->findChildren<QLineEdit *>()) {
        if (e->isVisible() && e->isEnabled() && !box->isAncestorOf(e) && (e->focusPolicy() & Qt::ClickFocus)) {
            return e;
        }
    }
    return nullptr;
}

int dayAt(QDateEdit *box) { return box->displayFormat().indexOf(QLatin1String("dd")); }
int monthAt(QDateEdit *box) { return box->displayFormat().indexOf(QLatin1Char('M')); }
int yearAt(QDateEdit *box) { return box->displayFormat().indexOf(QLatin1String("yyyy")); }

const QStringList kBoxes = {QStringLiteral("invoice"), QStringLiteral("voucher"), QStringLiteral("report from"),
                            QStringLiteral("report to"), QStringLiteral("listing from"), QStringLiteral("tick box")};

} // namespace

class TestDateBoxes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void typedIntoPart_data();
    void typedIntoPart();
    void missingDay_data();
    void missingDay();
    void unfinishedDate_data();
    void unfinishedDate();
    void savedOnlyWithWholeDates_data();
    void savedOnlyWithWholeDates();
    void pastedDate_data();
    void pastedDate();
    void menuEdits_data();
    void menuEdits();
    void tabLeavesTheBox_data();
    void tabLeavesTheBox();

private:
    // Shows the window with the box at the date (15 Mar 2025 unless told) and the focus elsewhere.
    bool prepare(Host &h, const QDate &date = QDate(2025, 3, 15));

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedBoxes> m_boxes;
};

void TestDateBoxes::initTestCase()
{
    isolateSettings();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
}

void TestDateBoxes::init()
{
    m_boxes = std::make_unique<ScriptedBoxes>();
    IsDevMode = false;
}

void TestDateBoxes::cleanup()
{
    ThisApp::ClearModalDrivers();
    m_boxes.reset();
}

bool TestDateBoxes::prepare(Host &h, const QDate &date)
{
    if (!h.window || !h.box) { return false; }
    h.window->show();
    h.window->activateWindow();
    if (!QTest::qWaitForWindowActive(h.window.get())) { return false; }
    h.box->setDate(date);
    h.window->setFocus();
    h.box->clearFocus();
    if (!deliverDeferred()) { return false; }
    m_boxes->clear();
    return !h.box->hasFocus() && h.box->isEnabled() && !h.box->isReadOnly();
}

// Each way of reaching a part, then what is typed there, on every kind of date box.
void TestDateBoxes::typedIntoPart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QDate>("expected");
    struct Case {
        const char *way;
        const char *keys;
        QDate expected;
    };
    const Case cases[] = {
        {"click day", "20", QDate(2025, 3, 20)},
        {"click day", "05", QDate(2025, 3, 5)},
        {"click day", "7", QDate(2025, 3, 7)},
        {"click day end", "20", QDate(2025, 3, 20)},
        {"tab day", "20", QDate(2025, 3, 20)},
        {"click day, right", "12", QDate(2025, 12, 15)},
        {"click day, right", "9", QDate(2025, 9, 15)},
        {"click month", "12", QDate(2025, 12, 15)},
        {"click month", "05", QDate(2025, 5, 15)},
        {"click month", "5", QDate(2025, 5, 15)},
        {"tab day, right", "11", QDate(2025, 11, 15)},
        {"click year, left", "10", QDate(2025, 10, 15)},
        {"click day", "0712", QDate(2025, 12, 7)},
        {"click day", "0732024", QDate(2024, 3, 7)},
        {"click year", "2024", QDate(2024, 3, 15)},
        {"click day", "29022024", QDate(2024, 2, 29)},   // the leap year comes last
        // A separator ends a part waiting for more digits and otherwise changes nothing.
        {"click year", "-", QDate(2025, 3, 15)},
        {"click day", "1/5/2026", QDate(2026, 5, 1)},
        {"click day", "05-08.2026", QDate(2026, 8, 5)},
        {"click year", "20/26", QDate(2026, 3, 15)},
    };
    for (const QString &kind : kBoxes) {
        for (const Case &c : cases) {
            QTest::addRow("%s: %s, %s", qPrintable(kind), c.way, c.keys)
                << kind << QString::fromLatin1(c.way) << QString::fromLatin1(c.keys) << c.expected;
        }
    }
}

void TestDateBoxes::typedIntoPart()
{
    QFETCH(QString, kind);
    QFETCH(QString, way);
    QFETCH(QString, keys);
    QFETCH(QDate, expected);
    Host h = open(kind);
    QVERIFY(prepare(h));
    QDateEdit *box = h.box;
    if (way.startsWith(QLatin1String("tab day"))) {
        box->setFocus(Qt::TabFocusReason);   // as a Tab from the box before
        QTRY_VERIFY(box->hasFocus());
        if (way.endsWith(QLatin1String(", right"))) { QTest::keyClick(box, Qt::Key_Right); }
    } else if (way == QLatin1String("click day end")) {
        clickAt(box, dayAt(box) + 1);
    } else if (way.startsWith(QLatin1String("click day"))) {
        clickAt(box, dayAt(box));
        if (way.endsWith(QLatin1String(", right"))) { QTest::keyClick(box, Qt::Key_Right); }
    } else if (way == QLatin1String("click month")) {
        clickAt(box, monthAt(box) + 1);
    } else if (way.startsWith(QLatin1String("click year"))) {
        clickAt(box, yearAt(box) + 2);
        if (way.endsWith(QLatin1String(", left"))) { QTest::keyClick(box, Qt::Key_Left); }
    }
    QVERIFY(box->hasFocus());
    QTest::keyClicks(box, keys);
    QCOMPARE(box->date(), expected);
    QVERIFY(!QeDateTyping::IsUnfinished(box));
    QCOMPARE(editOf(box)->text(), QLocale::c().toString(expected, box->displayFormat()));
    // Leaving the box keeps the date and asks nothing.
    QTest::keyClick(box, Qt::Key_Tab);
    QTest::keyClick(box, Qt::Key_Tab);
    QTest::keyClick(box, Qt::Key_Tab);
    QVERIFY(deliverDeferred());
    QCOMPARE(box->date(), expected);
    QVERIFY(m_boxes->calls.isEmpty());
}

// A typed day the month lacks: the box shows what was typed, keeps its last whole date, will not
// be left, says which date is wrong, and takes the corrected date.
void TestDateBoxes::missingDay_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QDate>("shown");     // the fields shown as typed
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("fix");     // typed into the day part then selected
    QTest::addColumn<QDate>("fixed");
    QTest::addColumn<QString>("leave");   // "tab" or "click"
    for (const QString &kind : kBoxes) {
        QTest::addRow("%s: 31 February", qPrintable(kind))
            << kind << "31022026" << QDate(2026, 2, 1)
            << "There is no 31 February 2026: February 2026 has 28 days. Correct the day or the month."
            << "28" << QDate(2026, 2, 28) << "tab";
        QTest::addRow("%s: 29 February of a common year", qPrintable(kind))
            << kind << "29022027" << QDate(2027, 2, 1)
            << "There is no 29 February 2027: February 2027 has 28 days. Correct the day or the month."
            << "01" << QDate(2027, 2, 1) << "click";
        QTest::addRow("%s: 31 April", qPrintable(kind))
            << kind << "3104" << QDate(2025, 4, 1)
            << "There is no 31 April 2025: April 2025 has 30 days. Correct the day or the month."
            << "30" << QDate(2025, 4, 30) << "enter";
    }
}

void TestDateBoxes::missingDay()
{
    QFETCH(QString, kind);
    QFETCH(QString, keys);
    QFETCH(QDate, shown);
    QFETCH(QString, message);
    QFETCH(QString, fix);
    QFETCH(QDate, fixed);
    QFETCH(QString, leave);
    Host h = open(kind);
    QVERIFY(prepare(h));
    QDateEdit *box = h.box;
    QLineEdit *edit = editOf(box);
    clickAt(box, dayAt(box));
    QTest::keyClicks(box, keys);

    // What was typed is shown, not a date made of it; the value is still the last whole date.
    QVERIFY(QeDateTyping::IsUnfinished(box));
    QString typed = QLocale::c().toString(shown, box->displayFormat());
    typed.replace(dayAt(box), 2, keys.left(2));
    QCOMPARE(edit->text(), typed);
    QCOMPARE(box->date(), QDate(2025, 3, 15));
    QVERIFY(box->date().month() != shown.month());

    // Leaving is refused with the wrong date named, and the box keeps the focus.
    if (leave == QLatin1String("tab")) {
        QTest::keyClick(box, Qt::Key_Tab);
    } else if (leave == QLatin1String("enter")) {
        QTest::keyClick(box, Qt::Key_Return);
    } else {
        QWidget *other = nullptr;
        // Another text or date box of the window.
        for (QLineEdit *e : h.window->findChildren<QLineEdit *>()) {
            if (e->isVisible() && e->isEnabled() && !box->isAncestorOf(e) && (e->focusPolicy() & Qt::ClickFocus)) {
                other = e;
                break;
            }
        }
        QVERIFY(other);
        QTest::mouseClick(other, Qt::LeftButton, Qt::NoModifier, other->rect().center());
    }
    QTRY_VERIFY(box->hasFocus());
    QVERIFY(deliverDeferred());
    QCOMPARE(m_boxes->prompts(), QStringList{message});
    QCOMPARE(edit->text(), typed);
    QCOMPARE(edit->selectedText(), keys.left(2));
    QVERIFY(QeDateTyping::IsUnfinished(box));
    QCOMPARE(box->date(), QDate(2025, 3, 15));

    // The corrected day makes a whole date, which the box takes and then lets go.
    QTest::keyClicks(box, fix);
    QVERIFY(!QeDateTyping::IsUnfinished(box));
    QCOMPARE(box->date(), fixed);
    QCOMPARE(edit->text(), QLocale::c().toString(fixed, box->displayFormat()));
    m_boxes->clear();
    for (int i = 0; i < 3; ++i) { QTest::keyClick(box, Qt::Key_Tab); }
    QVERIFY(deliverDeferred());
    QVERIFY(!box->hasFocus());
    QVERIFY(m_boxes->calls.isEmpty());
    QCOMPARE(box->date(), fixed);
}

// Every route by which a typed date that is not whole could leak out of its box: the value and
// whatever the window takes from it stay the date the box held when the typing began, the box
// goes on showing what was typed, and the user hears what is wrong once, never from inside a
// change of focus, with the wrong part selected.
void TestDateBoxes::unfinishedDate_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("keys");     // typed from the day part, or from the year part for "year" routes
    QTest::addColumn<QString>("message");  // the one message expected, or none
    QTest::addColumn<QDate>("value");      // the box's value at the end
    QTest::addColumn<int>("accepted");     // times the box told its window of a date left whole
    QTest::addColumn<QString>("wrong");    // after a refusal, the part selected for correcting

    const QDate start(2025, 3, 15);
    const QString feb31 =
        QStringLiteral("There is no 31 February 2026: February 2026 has 28 days. Correct the day or the month.");
    const QString year20 = QStringLiteral("The year \"20\" is not complete: type the year in four digits.");
    for (const char *route : {"close box", "Close button"}) {
        QTest::addRow("invoice: %s", route)
            << "invoice" << route << start << "31022026" << QString() << start << 0 << "";
    }
    QTest::newRow("listing from: a part deleted, then clicking away")
        << "listing from" << "delete, click away" << QDate(2025, 12, 31) << QString()
        << "The month is missing: type the month." << QDate(2025, 12, 31) << 0 << "  ";
    QTest::newRow("tick box: unticked while unfinished, then Tab")
        << "tick box" << "untick, tab" << start << "31022026" << QString() << start << 1 << "";
    for (const QString &kind : {QStringLiteral("invoice"), QStringLiteral("report from"), QStringLiteral("tick box")}) {
        for (const char *route : {"another window", "pop-up menu"}) {
            // The day typed afterwards goes into the month the box shows.
            QTest::addRow("%s: %s", qPrintable(kind), route)
                << kind << route << start << "31022026" << QString() << QDate(2026, 2, 28) << 0 << "";
        }
    }
    QTest::newRow("voucher: the same date set by the program")
        << "voucher" << "set same date, click away" << start << "31022026" << QString() << start << 1 << "";
    QTest::newRow("invoice: two unfinished boxes")
        << "invoice" << "two boxes" << start << "31022026" << feb31 << start << 0 << "31";
    for (const QString &kind : {QStringLiteral("invoice"), QStringLiteral("listing from")}) {
        // The cursor stays after the year's digits, so that more digits go on.
        QTest::addRow("%s: half a year, Tab", qPrintable(kind))
            << kind << "year, tab" << start << "20" << year20 << start << 0 << "";
        QTest::addRow("%s: half a year, Shift+Tab", qPrintable(kind))
            << kind << "year, shift+tab" << start << "20" << year20 << start << 0 << "";
        // A click into the box being typed into takes no date from what it shows.
        QTest::addRow("%s: clicked again, then clicking away", qPrintable(kind))
            << kind << "click again, click away" << start << "31022026" << feb31 << start << 0 << "31";
        // The program narrowing the range ends the typing: the box keeps, or goes back to, the
        // date it held, which its window has heard of already.
        QTest::addRow("%s: range narrowed, then a click and Tab", qPrintable(kind))
            << kind << "narrow range, click, tab" << start << "31092026" << QString() << start << 0 << "";
        QTest::addRow("%s: range narrowed past a date typed whole", qPrintable(kind))
            << kind << "narrow range, click, tab" << start << "30092026" << QString() << start << 0 << "";
    }
    QTest::newRow("voucher: before the first date it takes")
        << "voucher" << "tab" << start << "01011752"
        << "1 January 1752 is outside the dates this box takes: type a date from 14 September 1752 to 31 December 9999."
        << start << 0 << "01";
    QTest::newRow("invoice: a year before the first it takes")
        << "invoice" << "year, tab" << start << "1700"
        << "The year 1700 is outside the dates this box takes: type a date from 1 January 1753 to 31 December 9999."
        << start << 0 << "1700";
    QTest::newRow("invoice: an impossible day, clicking away")
        << "invoice" << "click away" << start << "31022026" << feb31 << start << 0 << "31";
    QTest::newRow("invoice: the month deleted, then clicking away")
        << "invoice" << "delete, click away" << start << QString() << "The month is missing: type the month."
        << start << 0 << "   ";
}

void TestDateBoxes::unfinishedDate()
{
    QFETCH(QString, kind);
    QFETCH(QString, route);
    QFETCH(QDate, start);
    QFETCH(QString, keys);
    QFETCH(QString, message);
    QFETCH(QDate, value);
    QFETCH(int, accepted);
    QFETCH(QString, wrong);
    Host h = open(kind);
    QVERIFY(prepare(h, start));
    QDateEdit *box = h.box;
    QLineEdit *edit = editOf(box);
    QDate remembered;
    if (auto *inv = qobject_cast<frmAddEdit_Invoice *>(h.window.get())) {
        // What a new invoice of the type opens on, as stored before the typing.
        inv->done(QDialog::Rejected);
        h = open(kind);
        QVERIFY(prepare(h, start));
        box = h.box;
        edit = editOf(box);
        remembered = start;
    }

    // Each message, with what the box showed while it was up.
    QStringList messages, shownMeanwhile;
    vb::SetBoxAnswerer([&](const vb::BoxCall &call) {
        messages << call.prompt;
        shownMeanwhile << edit->text();
        return vb::BoxAnswer();
    });
    int accepts = 0;
    QObject::connect(QeDateTyping::NotifierOf(box), &QeDateTyping::Notifier::Accepted, h.window.get(),
                     [&] { ++accepts; });

    if (route.startsWith(QLatin1String("year"))) {
        clickAt(box, yearAt(box));
    } else if (route.startsWith(QLatin1String("delete"))) {
        // The month's first character selected and deleted.
        clickAt(box, monthAt(box));
        edit->setSelection(monthAt(box), 1);
        QTest::keyClick(box, Qt::Key_Delete);
    } else {
        clickAt(box, dayAt(box));
    }
    QTest::keyClicks(box, keys);
    // Only a narrowed range starts from a whole date typed, which the box then holds.
    if (QeDateTyping::IsUnfinished(box)) {
        QCOMPARE(box->date(), start);
    } else {
        QVERIFY(route.startsWith(QLatin1String("narrow range")));
        QVERIFY(box->date() != start);
    }
    const QString typed = edit->text();
    QVERIFY(typed != QLocale::c().toString(start, box->displayFormat()));

    const auto leave = [&] {
        QLineEdit *other = otherBox(h.window.get(), box);
        QVERIFY(other);
        QTest::mouseClick(other, Qt::LeftButton, Qt::NoModifier, other->rect().center());
        // Nothing is said while the focus is being handed over.
        QVERIFY(messages.isEmpty());
        QVERIFY(deliverDeferred());
    };
    if (route == QLatin1String("close box") || route == QLatin1String("Close button")) {
        auto *inv = qobject_cast<frmAddEdit_Invoice *>(h.window.get());
        if (route == QLatin1String("close box")) {
            QVERIFY(inv->close());
        } else {
            QTest::mouseClick(inv->cmdClose, Qt::LeftButton);
        }
        QVERIFY(deliverDeferred());
        QVERIFY(!inv->isVisible());
    } else if (route.endsWith(QLatin1String("click away"))) {
        if (route.startsWith(QLatin1String("set same date"))) {
            box->setDate(box->date());
            QVERIFY(!QeDateTyping::IsUnfinished(box));
            QCOMPARE(edit->text(), QLocale::c().toString(start, box->displayFormat()));
        } else if (route.startsWith(QLatin1String("click again"))) {
            clickAt(box, dayAt(box));
            QCOMPARE(edit->text(), typed);
            QCOMPARE(box->date(), start);
        }
        leave();
    } else if (route == QLatin1String("narrow range, click, tab")) {
        box->setMaximumDate(QDate(2026, 9, 28));
        QApplication::processEvents();
        QCOMPARE(edit->text(), QLocale::c().toString(start, box->displayFormat()));
        QVERIFY(!QeDateTyping::IsUnfinished(box));
        clickAt(box, dayAt(box));
        for (int i = 0; i < 3 && box->hasFocus(); ++i) { QTest::keyClick(box, Qt::Key_Tab); }
        QApplication::processEvents();
        QVERIFY(!box->hasFocus());
    } else if (route == QLatin1String("untick, tab")) {
        auto *tick = static_cast<QeCheckDateEdit *>(box)->checkBox();
        QTest::mouseClick(tick, Qt::LeftButton, Qt::NoModifier, tick->rect().center());
        QVERIFY(!static_cast<QeCheckDateEdit *>(box)->HasValue());
        QVERIFY(!QeDateTyping::IsUnfinished(box));
        for (int i = 0; i < 3 && box->hasFocus(); ++i) { QTest::keyClick(box, Qt::Key_Tab); }
        QApplication::processEvents();
        QVERIFY(!box->hasFocus());
        QCOMPARE(edit->text(), QLocale::c().toString(start, box->displayFormat()));
    } else if (route == QLatin1String("another window") || route == QLatin1String("pop-up menu")) {
        QWidget otherWindow;
        QMenu menu;
        menu.addAction(QStringLiteral("Copy"));
        if (route == QLatin1String("another window")) {
            otherWindow.resize(200, 100);
            otherWindow.show();
            otherWindow.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&otherWindow));
        } else {
            menu.popup(box->mapToGlobal(box->rect().bottomLeft()));
            QTRY_VERIFY(QApplication::activePopupWidget() == &menu);
        }
        QVERIFY(deliverDeferred());
        QCOMPARE(edit->text(), typed);
        QVERIFY(QeDateTyping::IsUnfinished(box));
        if (route == QLatin1String("another window")) {
            otherWindow.hide();
            h.window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        } else {
            QTest::keyClick(&menu, Qt::Key_Escape);
            QTRY_VERIFY(!QApplication::activePopupWidget());
        }
        QTRY_VERIFY(box->hasFocus());
        QCOMPARE(edit->text(), typed);
        QCOMPARE(box->date(), start);
        clickAt(box, dayAt(box));
        QTest::keyClicks(box, QStringLiteral("28"));
    } else if (route == QLatin1String("two boxes")) {
        // A quick hand: into a second date box and typing there before the first box is heard.
        QDateEdit *second = static_cast<frmAddEdit_Invoice *>(h.window.get())->txtBiltyDate;
        clickAt(second, dayAt(second), false);
        QTest::keyClicks(second, QStringLiteral("3104"));
        QVERIFY(QeDateTyping::IsUnfinished(second));
        QTRY_VERIFY(box->hasFocus());
        QVERIFY(deliverDeferred());
        QVERIFY(box->hasFocus());
    } else if (route == QLatin1String("year, shift+tab")) {
        // Shift+Tab leaves the box as Tab does, whatever part is selected: refused at once.
        QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
    } else {
        QTest::keyClick(box, Qt::Key_Tab);
    }
    QVERIFY(deliverDeferred());

    QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(shownMeanwhile, message.isEmpty() ? QStringList() : QStringList{typed});
    QCOMPARE(box->date(), value);
    QCOMPARE(accepts, accepted);
    if (!message.isEmpty()) {
        // Refused: the box has the focus back, still showing what was typed.
        QTRY_VERIFY(box->hasFocus());
        QVERIFY(QeDateTyping::IsUnfinished(box));
        QCOMPARE(edit->text(), typed);
        QCOMPARE(edit->selectedText(), wrong);
    }
    if (remembered.isValid()) {
        h.window.reset();
        // The next new invoice of the type, and its other dates, open on the date held before.
        auto f = std::make_unique<frmAddEdit_Invoice>();
        f->Connect_Invoice(7, -1, 1);
        for (QDateEdit *d : {f->txtVDate, f->txtChalanDt, f->txtBiltyDate, f->txtWBillRefDt}) {
            QCOMPARE(d->date(), remembered);
        }
    }
}

// ---- saving with a date still being typed ----

namespace {

// A new document that Save would store as it stands, with the date box under test.
struct Document {
    Host host;
    QPushButton *save = nullptr;
    QDateEdit *second = nullptr;   // another date box of the window
    QString table;                 // where a saved document goes
    QString dateField;
    QLabel *heading = nullptr;     // for a report: its heading, which names the dates it is for
};

bool exec(const QStringList &sql) { return cSQL->Execute_TransactionQueries(sql); }

int rowsOf(const QString &table) { return cSQL->GetValue_Long(QStringLiteral("Select Count(*) From ") + table); }

Document openDocument(const QString &kind)
{
    Document d;
    const bool seeded = exec({
        QStringLiteral("Update Companies Set StateID = 27 Where CompanyID = 1"),
        QStringLiteral("Insert Into Accounts (AccountID, AccountName, AccountGroupID, BaseGroupID, StateID, RegTypeID, GSTNo, "
                       "IsECom, AddressLine1, City, TransporterID, CreatedByID) Values "
                       "(100, 'Alpha Traders', 27, 27, 27, 2, '27AAACA1111A1Z1', 0, 'MG Road', 'Pune', 0, 1),"
                       "(101, 'State Bank', 16, 16, 27, 0, '', 0, '', '', 0, 1)"),
        QStringLiteral("Insert Into Godowns (GodownID, Godown) Values (2, 'Back Store'), (3, 'City Depot')"),
        QStringLiteral("Insert Into Products (ProductID, ProductCode, ProductName, Description, IsService, GSTGroupID, "
                       "ProdUnitID, AltUnitID, UnitRelation, CreatedByID) Values (20, 'PAINT', 'Paint', '', 0, 5, 5, 5, 1, 1)"),
    });
    if (!seeded) { return d; }
    cCompany->GetRec(QStringLiteral("CompanyID=1"));
    if (kind == QLatin1String("invoice")) {
        auto f = std::make_unique<frmAddEdit_Invoice>();
        f->Connect_Invoice(7, -1, 1);
        f->optPayMode[1]->setChecked(true);
        basQeGlobal::SelectComboByItemData(f->cboPartyName, 100);
        f->UpdatePartyInfo();
        const int row = f->fg->Rows() - 1;
        f->fg->EditCellText(row, frmAddEdit_Invoice::sServiceHead, QStringLiteral("1"));
        f->fg->EditCellText(row, frmAddEdit_Invoice::sTaxableService, QStringLiteral("100"));
        d.host.box = f->txtVDate;
        d.second = f->txtBiltyDate;
        d.save = f->cmdSave;
        d.table = QStringLiteral("Vouchers");
        d.dateField = QStringLiteral("VoucherDate");
        d.host.window = std::move(f);
    } else if (kind == QLatin1String("voucher")) {
        auto f = std::make_unique<frmAddEdit_Voucher>();
        f->Connect_AddEditAdvVoucher(2, -1, 1, -1, -1);
        basDBCombo::SelectBoundItem(f->cbo1, 100);
        basDBCombo::SelectBoundItem(f->cbo2, 1);
        f->txtAmt1->setText(QStringLiteral("100"));
        f->txtAmt1_LostFocus();
        d.host.box = f->txtVDate;
        d.save = f->cmdSave;
        d.table = QStringLiteral("Trans");
        d.dateField = QStringLiteral("VoucherDate");
        d.host.window = std::move(f);
    } else if (kind == QLatin1String("journal")) {
        auto f = std::make_unique<frmAddEdit_MultiV>();
        f->Connect_MultiV(1, -1, 1);
        using J = frmAddEdit_MultiV;
        const int lines[2][2] = {{1, 100}, {2, 101}};
        for (int r = 1; r <= 2; ++r) {
            const int side = lines[r - 1][0], account = lines[r - 1][1];
            f->fg->EditCellText(r, J::colDrCr, QString::number(side));
            f->fg->setTextMatrix(r, J::colAccID, QString::number(account));
            f->fg->setTextMatrix(r, J::colAccountName, ThisApp::GetAccountName(account));
            f->fg->EditCellText(r, side == 1 ? J::colDebit : J::colCredit, QStringLiteral("100"));
            f->fg->EditCellText(r, J::colRemarks, QStringLiteral("r%1").arg(r));
        }
        d.host.box = f->txtDT;
        d.save = f->cmdSave;
        d.table = QStringLiteral("Trans");
        d.dateField = QStringLiteral("VoucherDate");
        d.host.window = std::move(f);
    } else if (kind == QLatin1String("stock transfer")) {
        auto f = std::make_unique<frmAE_StkTransfer>();
        f->Connect_StkTransfer(-1, 1);
        basQeGlobal::SelectComboByItemData(f->cboFromGodown, 2);
        basQeGlobal::SelectComboByItemData(f->cboToGodown, 3);
        f->txtPkgs->setText(QStringLiteral("1"));
        // The line, through the product pop-up as the user gives it.
        ThisApp::PushModalDriver([](QDialog *dialog) {
            auto *pop = qobject_cast<frmPopup_SelProd *>(dialog);
            if (!pop) { return dialog->reject(); }
            basQeGlobal::SelectComboByItemData(pop->cboProduct, 20);
            sendFocusOut(pop->cboProduct);
            pop->txtQty->setText(QStringLiteral("2"));
            basQeGlobal::SelectComboByItemData(pop->cboUnit, 5);
            pop->cmdDone->click();
        });
        f->fs->setRow(1);
        emit f->fs->DblClick();
        d.host.box = f->txtVDate;
        d.second = f->txtBiltyDt;
        d.save = f->cmdSave;
        d.table = QStringLiteral("StkTransfer");
        d.dateField = QStringLiteral("StkTransferDate");
        d.host.window = std::move(f);
    } else if (kind == QLatin1String("register")) {
        auto f = std::make_unique<frmRpt_Listing>();
        f->Connect_ListingRpt(6);
        d.host.box = f->txtDT1;
        d.save = f->cmdRefresh;
        d.heading = f->lbHdr;
        d.host.window = std::move(f);
    }
    return d;
}

// What a save or a refresh leaves to be seen: the documents stored, or the report's heading.
QString outcome(const Document &d) { return d.heading ? d.heading->text() : QString::number(rowsOf(d.table)); }

// Save pressed with the mouse: a quick click (the release comes before anything else runs), or
// a press held while the events it leaves run.
void pressSave(QPushButton *save, const QString &way)
{
    const QPoint at = save->rect().center();
    if (way == QLatin1String("press, wait, release")) {
        QTest::mousePress(save, Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY(deliverDeferred());
        QTest::mouseRelease(save, Qt::LeftButton, Qt::NoModifier, at);
    } else {
        QTest::mouseClick(save, Qt::LeftButton, Qt::NoModifier, at);
    }
    QVERIFY(deliverDeferred());
}

} // namespace

// Save pressed while a date box holds a typed date that is not whole stores nothing: the user
// hears once what is wrong with the date and is back in its box; the document is saved with the
// date only once it is whole, and the window hears of that date once.
void TestDateBoxes::savedOnlyWithWholeDates_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("twoBoxes");   // a second date box left unfinished too
    QTest::addColumn<bool>("dayCut");     // a whole date typed, then its day cut with Ctrl+X
    for (const char *kind : {"invoice", "voucher", "journal", "stock transfer"}) {
        for (const char *way : {"click", "press, wait, release"}) {
            QTest::addRow("%s: %s", kind, way)
                << QString::fromLatin1(kind) << QString::fromLatin1(way) << false << false;
        }
    }
    for (const char *kind : {"invoice", "stock transfer"}) {
        QTest::addRow("%s: two unfinished boxes", kind)
            << QString::fromLatin1(kind) << QStringLiteral("click") << true << false;
    }
    for (const char *kind : {"invoice", "voucher", "journal"}) {
        QTest::addRow("%s: the day cut", kind) << QString::fromLatin1(kind) << QStringLiteral("click") << false << true;
    }
    // A report's Refresh reads its dates as a save does.
    QTest::newRow("register: refresh") << "register" << "click" << false << false;
}

void TestDateBoxes::savedOnlyWithWholeDates()
{
    QFETCH(QString, kind);
    QFETCH(QString, way);
    QFETCH(bool, twoBoxes);
    QFETCH(bool, dayCut);
    QList<QDate> told;   // the dates the window hears of, kept past the window
    m_db->reset();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    Document d = openDocument(kind);
    QVERIFY(d.save);
    QVERIFY(prepare(d.host));
    QDateEdit *box = d.host.box;
    QCOMPARE(ThisApp::PendingModalDrivers(), 0);

    // Every message; a question about printing is answered No.
    QStringList messages;
    vb::SetBoxAnswerer([&](const vb::BoxCall &call) {
        messages << call.prompt;
        vb::BoxAnswer a;
        a.button = (call.style & 0x7) == vb::vbYesNo && !call.prompt.contains(QLatin1String("Print")) ? vb::vbYes
                   : (call.style & 0x7) == vb::vbYesNo                                              ? vb::vbNo
                                                                                                     : vb::vbOK;
        return a;
    });
    const QString before = outcome(d);
    const QString feb31 =
        QStringLiteral("There is no 31 February 2026: February 2026 has 28 days. Correct the day or the month.");
    const int year = d.second ? d.second->date().year() : 0;
    const QString apr31 = QStringLiteral("There is no 31 April %1: April %1 has 30 days. Correct the day or the month.").arg(year);
    const QString refusal = dayCut ? QStringLiteral("The day is missing: type the day.") : feb31;
    connect(QeDateTyping::NotifierOf(box), &QeDateTyping::Notifier::Accepted, box,
            [&](const QDate &date) { told << date; });

    clickAt(box, dayAt(box));
    if (dayCut) {
        QTest::keyClicks(box, QStringLiteral("28022026"));
        clickAt(box, dayAt(box));
        QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    } else {
        QTest::keyClicks(box, QStringLiteral("31022026"));
    }
    QVERIFY(QeDateTyping::IsUnfinished(box));
    const QString typed = editOf(box)->text();
    if (twoBoxes) {
        // A quick hand: into the second box and typing there before the first box is heard,
        // which takes the focus back and leaves the second box unfinished, unheard.
        clickAt(d.second, dayAt(d.second), false);
        QTest::keyClicks(d.second, QStringLiteral("3104"));
        QVERIFY(QeDateTyping::IsUnfinished(d.second));
        QTRY_VERIFY(box->hasFocus());
        QVERIFY(deliverDeferred());
        QCOMPARE(messages, QStringList{feb31});
        messages.clear();
    }

    pressSave(d.save, way);
    QCOMPARE(messages, QStringList{refusal});
    QCOMPARE(outcome(d), before);
    QTRY_VERIFY(box->hasFocus());
    QVERIFY(QeDateTyping::IsUnfinished(box));
    QCOMPARE(editOf(box)->text(), typed);
    QCOMPARE(box->date(), QDate(2025, 3, 15));

    // The day corrected; a second box still unfinished is the next to be told of.
    QTest::keyClicks(box, QStringLiteral("28"));
    QVERIFY(!QeDateTyping::IsUnfinished(box));
    if (twoBoxes) {
        messages.clear();
        pressSave(d.save, way);
        QCOMPARE(messages, QStringList{apr31});
        QCOMPARE(outcome(d), before);
        QTRY_VERIFY(d.second->hasFocus());
        QVERIFY(QeDateTyping::IsUnfinished(d.second));
        QTest::keyClicks(d.second, QStringLiteral("30"));
        QVERIFY(!QeDateTyping::IsUnfinished(d.second));
    }

    // With whole dates the same Save stores the document, dated as typed.
    messages.clear();
    ThisApp::PushModalDriver([](QDialog *dialog) { dialog->reject(); });   // a print window the save opens
    pressSave(d.save, way);
    QVERIFY2(!messages.contains(refusal) && !messages.contains(apr31), qPrintable(messages.join(QLatin1Char('|'))));
    // The focus passing through the box again (the save hands it back) tells nothing new.
    if (box->hasFocus()) { QTest::keyClick(box, Qt::Key_Tab); }
    QVERIFY(deliverDeferred());
    QCOMPARE(told, QList<QDate>{QDate(2026, 2, 28)});
    if (d.heading) {
        QVERIFY2(d.heading->text().contains(basQeGlobal::FormatDate(vb::MakeDate(2026, 2, 28))), qPrintable(d.heading->text()));
        return;
    }
    QVERIFY2(rowsOf(d.table) == before.toInt() + 1, qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(cSQL->GetValue_Long(QStringLiteral("Select Count(*) From %1 Where %2 Between %3 And %4")
                                     .arg(d.table, d.dateField, vb::SqlDate(vb::MakeDate(2026, 2, 28)),
                                          vb::SqlDate(vb::MakeDateTime(2026, 2, 28, 23, 59, 59)))),
             1);
}

// ---- pasting ----

namespace {

// Opens the box's context menu, as a right click does, and clicks its entry whose text (without
// its "&") begins with the label; *offered gets the visible entries' texts.
void chooseInMenu(QDateEdit *box, const QString &label, QStringList *offered = nullptr)
{
    QStringList seen;
    const bool chosen = chooseInContextMenu(editOf(box), label, &seen);
    if (offered) { *offered = seen; }
    QVERIFY2(chosen, qPrintable(seen.join(QLatin1String(", "))));
    QTRY_VERIFY(box->hasFocus());
}

} // namespace

// A pasted text is taken as a whole date the box can hold, or refused silently: no date is made
// of part of it, and a date being typed stays as typed.
void TestDateBoxes::pastedDate_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("typingFirst");   // 31022026 typed before the paste
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("taken");        // invalid: refused
    const struct {
        const char *text;
        QDate taken;
    } texts[] = {
        {"31/02/2026", QDate()},
        {"15/08/2026", QDate(2026, 8, 15)},
        {"hello", QDate()},
        {"01/01/1700", QDate()},         // before the first date the boxes take
        {" 5/8/2026 ", QDate(2026, 8, 5)},
        {"15-Aug-2026", QDate(2026, 8, 15)},
        {"15-08-2026", QDate(2026, 8, 15)},
        {"15/08/26", QDate()},
        {"15/08/2026 10:00", QDate()},
    };
    for (const char *kind : {"invoice", "listing from"}) {
        for (const char *way : {"Ctrl+V", "menu"}) {
            for (const auto &t : texts) {
                QTest::addRow("%s: %s \"%s\"", kind, way, t.text)
                    << QString::fromLatin1(kind) << QString::fromLatin1(way) << false << QString::fromLatin1(t.text) << t.taken;
            }
            QTest::addRow("%s: %s a date over one being typed", kind, way)
                << QString::fromLatin1(kind) << QString::fromLatin1(way) << true << QStringLiteral("15/08/2026")
                << QDate(2026, 8, 15);
            QTest::addRow("%s: %s text over a date being typed", kind, way)
                << QString::fromLatin1(kind) << QString::fromLatin1(way) << true << QStringLiteral("31/02/2026") << QDate();
        }
    }
    QTest::newRow("invoice: its own form") << "invoice" << "Ctrl+V" << false << "15/Aug/2026" << QDate(2026, 8, 15);
    QTest::newRow("tick box: Ctrl+V") << "tick box" << "Ctrl+V" << false << "15/08/2026" << QDate(2026, 8, 15);
    QTest::newRow("tick box: menu, refused") << "tick box" << "menu" << false << "30/02/2026" << QDate();
}

void TestDateBoxes::pastedDate()
{
    QFETCH(QString, kind);
    QFETCH(QString, way);
    QFETCH(bool, typingFirst);
    QFETCH(QString, text);
    QFETCH(QDate, taken);
    Host h = open(kind);
    QVERIFY(prepare(h));
    QDateEdit *box = h.box;
    QLineEdit *edit = editOf(box);
    clickAt(box, dayAt(box));
    if (typingFirst) {
        QTest::keyClicks(box, QStringLiteral("31022026"));
        QVERIFY(QeDateTyping::IsUnfinished(box));
    }
    const QString before = edit->text();
    QList<QDate> changes;
    connect(box, &QDateEdit::dateChanged, box, [&](const QDate &date) { changes << date; });

    QGuiApplication::clipboard()->setText(text);
    if (way == QLatin1String("Ctrl+V")) {
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    } else {
        chooseInMenu(box, QStringLiteral("Paste"));
        if (QTest::currentTestFailed()) { return; }
    }
    QVERIFY(deliverDeferred());
    QVERIFY(m_boxes->calls.isEmpty());
    if (taken.isValid()) {
        QCOMPARE(box->date(), taken);
        QCOMPARE(changes, QList<QDate>{taken});
        QVERIFY(!QeDateTyping::IsUnfinished(box));
        QCOMPARE(edit->text(), QLocale::c().toString(taken, box->displayFormat()));
    } else {
        QCOMPARE(box->date(), QDate(2025, 3, 15));
        QVERIFY(changes.isEmpty());
        QCOMPARE(QeDateTyping::IsUnfinished(box), typingFirst);
        QCOMPARE(edit->text(), before);
    }
    // The box is left as after typing: a whole date without a word, a date still being typed
    // with its one message.
    QTest::keyClick(box, Qt::Key_Tab);
    QVERIFY(deliverDeferred());
    QCOMPARE(m_boxes->calls.size(), !taken.isValid() && typingFirst ? 1 : 0);
    QCOMPARE(box->date(), taken.isValid() ? taken : QDate(2025, 3, 15));
}

// The context menu's Cut and Delete, and the Cut keys, empty the parts they cover, as the Delete
// key does, so the box's date stays until a whole date is typed; Undo and Redo are not offered.
void TestDateBoxes::menuEdits_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("action");   // a menu entry, or "Ctrl+X"
    for (const char *kind : {"invoice", "listing from", "tick box"}) {
        for (const char *action : {"Cu&t", "&Delete", "Ctrl+X"}) {
            QTest::addRow("%s: %s", kind, action) << QString::fromLatin1(kind) << QString::fromLatin1(action);
        }
    }
}

void TestDateBoxes::menuEdits()
{
    QFETCH(QString, kind);
    QFETCH(QString, action);
    Host h = open(kind);
    QVERIFY(prepare(h));
    QDateEdit *box = h.box;
    QLineEdit *edit = editOf(box);
    clickAt(box, dayAt(box));
    QCOMPARE(edit->selectedText(), QStringLiteral("15"));
    QGuiApplication::clipboard()->setText(QStringLiteral("unchanged"));
    QList<QDate> changes;
    connect(box, &QDateEdit::dateChanged, box, [&](const QDate &date) { changes << date; });

    const bool keys = action == QLatin1String("Ctrl+X");
    if (keys) {
        QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
    } else {
        QStringList offered;
        chooseInMenu(box, QString(action).remove(QLatin1Char('&')), &offered);
        if (QTest::currentTestFailed()) { return; }
        QVERIFY(!offered.contains(QStringLiteral("Undo")));
        QVERIFY(!offered.contains(QStringLiteral("Redo")));
    }
    QVERIFY(deliverDeferred());

    QVERIFY(QeDateTyping::IsUnfinished(box));
    QCOMPARE(box->date(), QDate(2025, 3, 15));
    QVERIFY(changes.isEmpty());
    QCOMPARE(QGuiApplication::clipboard()->text(),
             action == QLatin1String("&Delete") ? QStringLiteral("unchanged") : QStringLiteral("15"));
    // Leaving says the day is missing, once; the day typed then makes the date.
    for (int i = 0; i < 3 && m_boxes->calls.isEmpty(); ++i) {
        QTest::keyClick(box, Qt::Key_Tab);
        QApplication::processEvents();
    }
    QVERIFY(deliverDeferred());
    QCOMPARE(m_boxes->calls.size(), 1);
    QVERIFY2(m_boxes->calls.first().prompt.startsWith(QLatin1String("The day is missing")), qPrintable(m_boxes->calls.first().prompt));
    QCOMPARE(box->date(), QDate(2025, 3, 15));
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClicks(box, QStringLiteral("20"));
    QTest::keyClick(box, Qt::Key_Tab);
    QApplication::processEvents();
    QVERIFY(!QeDateTyping::IsUnfinished(box));
    QCOMPARE(box->date(), QDate(2025, 3, 20));
    QCOMPARE(changes.last(), QDate(2025, 3, 20));
}

// Tab and Shift+Tab leave a date box holding a whole date for the next and previous control of
// the window, from whichever part is selected, and take nothing from the box; the arrow keys
// still move between its parts.
void TestDateBoxes::tabLeavesTheBox_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("part");
    QTest::addColumn<bool>("back");
    for (const QString &kind : kBoxes) {
        for (const char *part : {"day", "month", "year"}) {
            for (const bool back : {false, true}) {
                QTest::addRow("%s: %s, %s", qPrintable(kind), part, back ? "Shift+Tab" : "Tab")
                    << kind << QString::fromLatin1(part) << back;
            }
        }
    }
}

void TestDateBoxes::tabLeavesTheBox()
{
    QFETCH(QString, kind);
    QFETCH(QString, part);
    QFETCH(bool, back);
    Host h = open(kind);
    QVERIFY(prepare(h));
    QDateEdit *box = h.box;
    const QDate start = box->date();
    clickAt(box, part == QLatin1String("day") ? dayAt(box) : part == QLatin1String("month") ? monthAt(box) + 1 : yearAt(box) + 2);
    QVERIFY(box->hasFocus());
    if (back) {
        QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
    } else {
        QTest::keyClick(box, Qt::Key_Tab);
    }
    QApplication::processEvents();
    QWidget *reached = QApplication::focusWidget();
    QVERIFY(reached);
    QVERIFY(reached != box && !box->isAncestorOf(reached));
    QVERIFY(h.window->isAncestorOf(reached));
    QCOMPARE(box->date(), start);
    QVERIFY(m_boxes->calls.isEmpty());
    // The control reached is the box's neighbour in the tab order: the opposite key from there
    // comes back to the box.
    if (back) {
        QTest::keyClick(reached, Qt::Key_Tab);
    } else {
        QTest::keyClick(reached, Qt::Key_Backtab, Qt::ShiftModifier);
    }
    QApplication::processEvents();
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(box));

    // Enter goes where Tab goes in the entry windows.
    if (!back && qobject_cast<frmAddEdit_Invoice *>(h.window.get())) {
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), reached);
    }
}

QTEST_MAIN(TestDateBoxes)
#include "tst_dateboxes.moc"
