// Typing into the date boxes of the entry and report windows with real clicks and keys: the
// part typed into takes the digits however it was reached, and a date that is not whole is
// neither changed into another, nor left silently, nor taken as the box's value by any route.

#include "TestSupport.h"

#include "core/QeGlobals.h"
#include "invoice/frmAddEdit_Invoice.h"
#include "platform/MsgBox.h"
#include "platform/QeDateTyping.h"
#include "reports/QeCheckDateEdit.h"
#include "reports/frmChild_Reports.h"
#include "reports/frmRpt_Listing.h"
#include "reports/frmRpt_QuickLedger.h"
#include "shell/ThisApp.h"
#include "vouchers/frmAddEdit_Voucher.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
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
    QApplication::processEvents();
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
        {"tab day, tab", "11", QDate(2025, 11, 15)},
        {"click year, left", "10", QDate(2025, 10, 15)},
        {"click day", "0712", QDate(2025, 12, 7)},
        {"click day", "0732024", QDate(2024, 3, 7)},
        {"click year", "2024", QDate(2024, 3, 15)},
        {"click day", "29022024", QDate(2024, 2, 29)},   // the leap year comes last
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
        if (way.endsWith(QLatin1String(", tab"))) { QTest::keyClick(box, Qt::Key_Tab); }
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
    QApplication::processEvents();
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
    QApplication::processEvents();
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
    QApplication::processEvents();
    QVERIFY(!box->hasFocus());
    QVERIFY(m_boxes->calls.isEmpty());
    QCOMPARE(box->date(), fixed);
}

// Every route by which a typed date that is not whole could leak out of its box: the value and
// whatever the window takes from it stay the date the box held when the typing began, the box
// goes on showing what was typed, and the user hears what is wrong once, never from inside a
// change of focus.
void TestDateBoxes::unfinishedDate_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("keys");     // typed from the day part, or from the year part for "year" routes
    QTest::addColumn<QString>("message");  // the one message expected, or none
    QTest::addColumn<QDate>("value");      // the box's value at the end
    QTest::addColumn<int>("accepted");     // times the box told its window of a date left whole

    const QDate start(2025, 3, 15);
    const QString feb31 =
        QStringLiteral("There is no 31 February 2026: February 2026 has 28 days. Correct the day or the month.");
    const QString year20 = QStringLiteral("The year \"20\" is not complete: type the year in four digits.");
    for (const char *route : {"close box", "Close button"}) {
        QTest::addRow("invoice: %s", route) << "invoice" << route << start << "31022026" << QString() << start << 0;
    }
    QTest::newRow("listing from: a part deleted, then clicking away")
        << "listing from" << "delete, click away" << QDate(2025, 12, 31) << QString()
        << "The month is missing: type the month." << QDate(2025, 12, 31) << 0;
    QTest::newRow("tick box: unticked while unfinished, then Tab")
        << "tick box" << "untick, tab" << start << "31022026" << QString() << start << 1;
    for (const QString &kind : {QStringLiteral("invoice"), QStringLiteral("report from"), QStringLiteral("tick box")}) {
        for (const char *route : {"another window", "pop-up menu"}) {
            // The day typed afterwards goes into the month the box shows.
            QTest::addRow("%s: %s", qPrintable(kind), route)
                << kind << route << start << "31022026" << QString() << QDate(2026, 2, 28) << 0;
        }
    }
    QTest::newRow("voucher: the same date set by the program")
        << "voucher" << "set same date, click away" << start << "31022026" << QString() << start << 1;
    QTest::newRow("invoice: two unfinished boxes")
        << "invoice" << "two boxes" << start << "31022026" << feb31 << start << 0;
    for (const QString &kind : {QStringLiteral("invoice"), QStringLiteral("listing from")}) {
        QTest::addRow("%s: half a year, Tab", qPrintable(kind))
            << kind << "year, tab" << start << "20" << year20 << start << 0;
        QTest::addRow("%s: half a year, Shift+Tab", qPrintable(kind))
            << kind << "year, shift+tab" << start << "20" << year20 << start << 0;
    }
    QTest::newRow("voucher: before the first date it takes")
        << "voucher" << "tab" << start << "01011752"
        << "1 January 1752 is outside the dates this box takes: type a date from 14 September 1752 to 31 December 9999."
        << start << 0;
    QTest::newRow("invoice: a year before the first it takes")
        << "invoice" << "year, tab" << start << "1700"
        << "The year 1700 is outside the dates this box takes: type a date from 1 January 1753 to 31 December 9999."
        << start << 0;
    QTest::newRow("invoice: an impossible day, clicking away")
        << "invoice" << "click away" << start << "31022026" << feb31 << start << 0;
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
        // The "1" of the month "12" selected and deleted.
        clickAt(box, monthAt(box));
        edit->setSelection(monthAt(box), 1);
        QTest::keyClick(box, Qt::Key_Delete);
    } else {
        clickAt(box, dayAt(box));
    }
    QTest::keyClicks(box, keys);
    QVERIFY(QeDateTyping::IsUnfinished(box));
    QCOMPARE(box->date(), start);
    const QString typed = edit->text();
    QVERIFY(typed != QLocale::c().toString(start, box->displayFormat()));

    const auto leave = [&] {
        QLineEdit *other = otherBox(h.window.get(), box);
        QVERIFY(other);
        QTest::mouseClick(other, Qt::LeftButton, Qt::NoModifier, other->rect().center());
        // Nothing is said while the focus is being handed over.
        QVERIFY(messages.isEmpty());
        QTest::qWait(50);
    };
    if (route == QLatin1String("close box") || route == QLatin1String("Close button")) {
        auto *inv = qobject_cast<frmAddEdit_Invoice *>(h.window.get());
        if (route == QLatin1String("close box")) {
            QVERIFY(inv->close());
        } else {
            QTest::mouseClick(inv->cmdClose, Qt::LeftButton);
        }
        QTest::qWait(50);
        QVERIFY(!inv->isVisible());
    } else if (route.endsWith(QLatin1String("click away"))) {
        if (route.startsWith(QLatin1String("set same date"))) {
            box->setDate(box->date());
            QVERIFY(!QeDateTyping::IsUnfinished(box));
            QCOMPARE(edit->text(), QLocale::c().toString(start, box->displayFormat()));
        }
        leave();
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
        QApplication::processEvents();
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
        QTest::qWait(200);
        QVERIFY(box->hasFocus());
    } else if (route == QLatin1String("year, shift+tab")) {
        QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
        QApplication::processEvents();
        QVERIFY(messages.isEmpty());
        QCOMPARE(edit->text(), typed);   // the digits stay
        QVERIFY(box->hasFocus());
        QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
    } else {
        QTest::keyClick(box, Qt::Key_Tab);
    }
    QApplication::processEvents();

    QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(shownMeanwhile, message.isEmpty() ? QStringList() : QStringList{typed});
    QCOMPARE(box->date(), value);
    QCOMPARE(accepts, accepted);
    if (!message.isEmpty()) {
        // Refused: the box has the focus back, still showing what was typed.
        QTRY_VERIFY(box->hasFocus());
        QVERIFY(QeDateTyping::IsUnfinished(box));
        QCOMPARE(edit->text(), typed);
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

QTEST_MAIN(TestDateBoxes)
#include "tst_dateboxes.moc"
