// The keyboard habits every window shares and the fixed borders: Esc in the entry windows
// without a cancel button, Enter on push buttons and Enter's move to the next control with its
// focus frame, no default buttons, windows that keep their size, the menu bar by keyboard
// (F10 and a lone Alt), month numbers typed into date boxes and a window's own keys while a date
// is being typed.
#include "core/QeGlobals.h"
#include "invoice/frmAddEdit_Invoice.h"
#include "lists/ThisApp.h"
#include "lists/frmPopup_SelProd.h"
#include "masters/frmAddEdit_AccountGroups.h"
#include "masters/frmAddEdit_Accounts.h"
#include "masters/frmAddEdit_Company.h"
#include "masters/frmAddEdit_Party.h"
#include "masters/frmAddEdit_Products.h"
#include "masters/frmAddEdit_USers.h"
#include "platform/QeControls.h"
#include "platform/QeDateTyping.h"
#include "platform/QeEntryHabits.h"
#include "platform/Settings.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "print/frmMailIt.h"
#include "print/frmPrint_Grid.h"
#include "reports/QeCheckDateEdit.h"
#include "reports/frmPrint_GSTR.h"
#include "reports/frmRpt_Listing.h"
#include "reports/frmRpt_Outstanding.h"
#include "reports/frmRpt_QueryBased.h"
#include "reports/frmRpt_QuickLedger.h"
#include "reports/frmRpt_Tree.h"
#include "reports/frmRpt_VATCST.h"
#include "shell/QeMainMDI.h"
#include "shell/frmDBTools.h"
#include "shell/frmFeedback.h"
#include "shell/frmLogin.h"
#include "shell/frmOneShow.h"
#include "shell/frmSetup.h"
#include "shell/frmSplash.h"
#include "shell/frmSupport.h"
#include "stock/frmAE_StkJornal.h"
#include "stock/frmAE_StkTransfer.h"
#include "tally/frmImportTally.h"
#include "vouchers/frmAddEdit_AgainstRef.h"
#include "vouchers/frmAddEdit_MultiV.h"
#include "vouchers/frmAddEdit_Voucher.h"

#include "Deferred.h"
#include "TestSupport.h"
#include "TextBoxActs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOption>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// Windows close (and so give up the focus) before they go, as their openers close them.
struct CloseFirst {
    void operator()(QWidget *w) const
    {
        w->hide();
        delete w;
    }
};
using Window = std::unique_ptr<QWidget, CloseFirst>;

// The window, connected as its opener connects it for a new entry.
template <class W, class Connect = void (*)(W &)>
Window make(Connect connect = [](W &) {})
{
    auto *w = new W;
    connect(*w);
    return Window(w);
}

// A window of the program by a short name.
Window openWindow(const QString &name)
{
    if (name == QLatin1String("login")) { return make<frmLogin>(); }
    if (name == QLatin1String("company")) { return make<frmAddEdit_Company>([](auto &w) { w.Connect_Company(1, 2); }); }
    if (name == QLatin1String("users")) { return make<frmAddEdit_USers>([](auto &w) { w.Connect_Users(-1, 1); }); }
    if (name == QLatin1String("products")) { return make<frmAddEdit_Products>([](auto &w) { w.Connect_Product(-1, 1, 0); }); }
    if (name == QLatin1String("party")) { return make<frmAddEdit_Party>([](auto &w) { w.Connect_Accounts(-1, 27, 1); }); }
    if (name == QLatin1String("accounts")) { return make<frmAddEdit_Accounts>([](auto &w) { w.Connect_AddEditAccount(-1, 1); }); }
    if (name == QLatin1String("account groups")) { return make<frmAddEdit_AccountGroups>([](auto &w) { w.Connect_AccGrp(-1, 1); }); }
    if (name == QLatin1String("invoice")) { return make<frmAddEdit_Invoice>([](auto &w) { w.Connect_Invoice(7, -1, 1); }); }
    if (name == QLatin1String("voucher")) {
        return make<frmAddEdit_Voucher>([](auto &w) { w.Connect_AddEditAdvVoucher(2, -1, 1, -1, -1); });
    }
    if (name == QLatin1String("journal")) { return make<frmAddEdit_MultiV>([](auto &w) { w.Connect_MultiV(1, -1, 1); }); }
    if (name == QLatin1String("stock journal")) {
        return make<frmAE_StkJornal>([](auto &w) { w.Connect_AddEditStkJournal(-1, 1); });
    }
    if (name == QLatin1String("stock transfer")) { return make<frmAE_StkTransfer>([](auto &w) { w.Connect_StkTransfer(-1, 1); }); }
    if (name == QLatin1String("setup")) { return make<frmSetup>(); }
    if (name == QLatin1String("db tools")) { return make<frmDBTools>(); }
    if (name == QLatin1String("feedback")) { return make<frmFeedback>(); }
    if (name == QLatin1String("support")) { return make<frmSupport>(); }
    if (name == QLatin1String("welcome")) { return make<frmOneShow>(); }
    if (name == QLatin1String("about")) { return make<frmSplash>(); }
    if (name == QLatin1String("product line")) { return make<frmPopup_SelProd>(); }
    if (name == QLatin1String("grid print")) { return make<frmPrint_Grid>(); }
    if (name == QLatin1String("mail")) { return make<frmMailIt>(); }
    if (name == QLatin1String("bill-wise")) { return make<frmAddEdit_AgainstRef>(); }
    if (name == QLatin1String("quick ledger")) { return make<frmRpt_QuickLedger>(); }
    if (name == QLatin1String("outstanding")) { return make<frmRpt_Outstanding>(); }
    if (name == QLatin1String("stock listing")) { return make<frmRpt_Listing>(); }
    if (name == QLatin1String("gstr print")) { return make<frmPrint_GSTR>(); }
    if (name == QLatin1String("query report")) { return make<frmRpt_QueryBased>(); }
    if (name == QLatin1String("grouped report")) { return make<frmRpt_Tree>(); }
    if (name == QLatin1String("vat cst")) { return make<frmRpt_VATCST>(); }
    if (name == QLatin1String("tally import")) { return make<frmImportTally>(); }
    return nullptr;
}

bool showActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

// The state a style reads to draw a control: with the focus, and the focus frame drawn.
bool showsFocusFrame(QWidget *w)
{
    QStyleOption opt;
    opt.initFrom(w);
    return (opt.state & QStyle::State_HasFocus) && (opt.state & QStyle::State_KeyboardFocusChange);
}

QWidget *child(QWidget *window, const QString &name)
{
    return window->findChild<QWidget *>(name);
}

} // namespace

class TestWindowKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void escapeLeavesEntryWindowsOpen_data();
    void escapeLeavesEntryWindowsOpen();
    void escapeStillCancelsCellEdit();
    void enterMovesOnAndPresses_data();
    void enterMovesOnAndPresses();
    void enterInPlainBoxPressesNothing();
    void fixedBorders_data();
    void fixedBorders();
    void dialogFrames_data();
    void dialogFrames();
    void menuBarByKeyboard_data();
    void menuBarByKeyboard();
    void typedMonthNumbers_data();
    void typedMonthNumbers();
    void windowKeysWhileDateTyped_data();
    void windowKeysWhileDateTyped();
    void destroyedWithGridFocused_data();
    void destroyedWithGridFocused();
    void buttonKinds_data();
    void buttonKinds();
    void buttonsTakingNothingActAtOnce_data();
    void buttonsTakingNothingActAtOnce();

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedBoxes> m_boxes;
};

void TestWindowKeys::initTestCase()
{
    isolateSettings();
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // The main window opens without its welcome window.
    vb::SaveSetting(vb::AppName(), QStringLiteral("QESplash"), QStringLiteral("Show"), QStringLiteral("1"));
}

void TestWindowKeys::init()
{
    IsDevMode = false;
    CurUserIsAdmin = true;
    CurUserID = 1;
    ThisApp::ClearModalDrivers();
    m_boxes = std::make_unique<ScriptedBoxes>();
}

void TestWindowKeys::cleanup()
{
    ThisApp::ClearModalDrivers();
    m_boxes.reset();
}

// ---- Esc ----

void TestWindowKeys::escapeLeavesEntryWindowsOpen_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("focus");
    for (const char *focus : {"txtVDate", "cboPartyName", "fp", "txtRemark", "cmdSave"}) {
        QTest::newRow(QByteArray("invoice, ") + focus) << "invoice" << focus;
    }
    for (const char *focus : {"txtDT", "fg1", "txtRemarks", "cmdSave"}) {
        QTest::newRow(QByteArray("stock journal, ") + focus) << "stock journal" << focus;
    }
    for (const char *focus : {"txtChalanNo", "fs", "txtPkgs", "cmdSave"}) {
        QTest::newRow(QByteArray("stock transfer, ") + focus) << "stock transfer" << focus;
    }
}

void TestWindowKeys::escapeLeavesEntryWindowsOpen()
{
    QFETCH(QString, window);
    QFETCH(QString, focus);
    auto w = openWindow(window);
    QVERIFY(w);
    QVERIFY(showActive(w.get()));
    QWidget *target = child(w.get(), focus);
    QVERIFY2(target, qPrintable(focus));
    target->setFocus();
    QTRY_VERIFY(target->hasFocus() || target->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(deliverDeferred());
    QVERIFY(w->isVisible());
    QCOMPARE(static_cast<QDialog *>(w.get())->result(), 0);
    QVERIFY(m_boxes->calls.isEmpty());
}

void TestWindowKeys::escapeStillCancelsCellEdit()
{
    frmAE_StkJornal w;
    w.Connect_AddEditStkJournal(-1, 1);
    QVERIFY(showActive(&w));
    w.fg1->setFocus();
    w.fg1->setRow(1);
    w.fg1->setCol(frmAE_StkJornal::colQty);
    w.fg1->EditCell();
    QVERIFY(w.fg1->IsEditing());
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && editor != w.fg1);
    QTest::keyClicks(editor, QStringLiteral("7"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    QVERIFY(!w.fg1->IsEditing());
    QCOMPARE(w.fg1->TextMatrix(1, frmAE_StkJornal::colQty), QString());
    QVERIFY(w.isVisible());
    w.hide();
}

// ---- Enter ----

void TestWindowKeys::enterMovesOnAndPresses_data()
{
    // Enter in the control "from" moves the focus to "to" as a Tab would, and shows its focus
    // frame; when "to" is a push button a second Enter presses it.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("invoice: date to pay mode option") << "invoice" << "txtVDate" << "optPayMode";
    QTest::newRow("invoice: discount to Save") << "invoice" << "txtDiscount" << "cmdSave";
    QTest::newRow("voucher: remark to Save") << "voucher" << "txtRemark" << "cmdSave";
    QTest::newRow("stock transfer: packages to Save") << "stock transfer" << "txtPkgs" << "cmdSave";
    QTest::newRow("users: check box to check box") << "users" << "chkIsAdmin" << "chkIsDisabled";
    QTest::newRow("users: check box to Save") << "users" << "chkIsDisabled" << "cmdSave";
    QTest::newRow("party: PAN to check box") << "party" << "txtPAN" << "chkIsEComm";
    QTest::newRow("products: opening stock to Save") << "products" << "txtOpStk" << "cmdSave";
    QTest::newRow("accounts: opening balance to status") << "accounts" << "txtOBal" << "cboAccStatus";
    QTest::newRow("account groups: parent to Save") << "account groups" << "cboAccGroup" << "cmdSave";
    QTest::newRow("login: password to OK") << "login" << "txtPassword" << "cmdOK";
    QTest::newRow("feedback: mobile to next") << "feedback" << "txtMobile" << "";
}

void TestWindowKeys::enterMovesOnAndPresses()
{
    QFETCH(QString, window);
    QFETCH(QString, from);
    QFETCH(QString, to);
    auto w = openWindow(window);
    QVERIFY(w);
    QVERIFY(showActive(w.get()));
    QWidget *start = child(w.get(), from);
    QVERIFY2(start, qPrintable(from));
    start->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(start->hasFocus());
    // A mouse click leaves no keyboard cue behind; only the Enter below may set it.
    w->setAttribute(Qt::WA_KeyboardFocusChange, false);
    QTest::keyClick(start, Qt::Key_Return);
    QWidget *reached = QApplication::focusWidget();
    QVERIFY(reached && reached != start);
    if (!to.isEmpty()) { QCOMPARE(reached->objectName(), to); }
    QVERIFY2(showsFocusFrame(reached), qPrintable(reached->objectName()));

    // No push button of the window is, or becomes, a default button.
    for (QPushButton *b : w->findChildren<QPushButton *>()) {
        QVERIFY2(!b->autoDefault() && !b->isDefault(), qPrintable(b->objectName()));
    }
    auto *button = qobject_cast<QPushButton *>(reached);
    if (!button || window == QLatin1String("login")) { return; }
    QSignalSpy pressed(button, &QPushButton::clicked);
    QTest::keyClick(button, Qt::Key_Return);
    QCOMPARE(pressed.count(), 1);
}

void TestWindowKeys::enterInPlainBoxPressesNothing()
{
    // A box without the Enter habit hands Enter to its window: no button takes it, even one
    // that had the focus before.
    QDialog d;
    auto *box = new QLineEdit(&d);
    QPushButton *save = QeControls::MakeButton(&d, QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    QPushButton *close = QeControls::MakeButton(&d, QStringLiteral("cmdClose"), QStringLiteral("&Close"));
    auto *l = new QVBoxLayout(&d);
    for (QWidget *c : {static_cast<QWidget *>(box), static_cast<QWidget *>(save), static_cast<QWidget *>(close)}) {
        l->addWidget(c);
    }
    QVERIFY(showActive(&d));
    QSignalSpy saved(save, &QPushButton::clicked);
    QSignalSpy closed(close, &QPushButton::clicked);
    save->setFocus();
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(box, Qt::Key_Enter);
    QCOMPARE(saved.count() + closed.count(), 0);
    QVERIFY(d.isVisible());
    // On the button itself Enter presses it, once per press even when held.
    close->setFocus();
    QTest::keyClick(close, Qt::Key_Enter);
    QCOMPARE(closed.count(), 1);
    QTest::keyPress(close, Qt::Key_Return);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(close, &repeat);
    QCOMPARE(closed.count(), 2);
    // A disabled button is not pressed.
    close->setEnabled(false);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(close, &enter);
    QCOMPARE(closed.count(), 2);
}

// ---- fixed borders ----

void TestWindowKeys::fixedBorders_data()
{
    QTest::addColumn<QString>("window");
    for (const char *w : {"login", "company", "users", "products", "party", "accounts", "account groups", "setup",
                          "db tools", "feedback", "support", "welcome", "about", "product line", "invoice",
                          "grid print", "mail", "voucher", "journal", "bill-wise", "quick ledger", "outstanding",
                          "stock listing", "gstr print", "query report", "grouped report", "vat cst",
                          "stock journal", "tally import"}) {
        QTest::newRow(w) << w;
    }
}

void TestWindowKeys::fixedBorders()
{
    // The window keeps one size: the window manager is told its least and its largest size
    // are the same, so it draws no resize border and offers no maximise.
    QFETCH(QString, window);
    auto w = openWindow(window);
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QCOMPARE(w->size(), w->minimumSize());
    QVERIFY(w->windowHandle());
    QCOMPARE(w->windowHandle()->minimumSize(), w->windowHandle()->maximumSize());
    QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    // The same again when the window is shown a second time.
    w->hide();
    w->show();
    QCOMPARE(w->minimumSize(), w->maximumSize());
}

// ---- title bars ----

void TestWindowKeys::dialogFrames_data()
{
    // The windows framed as fixed dialogs: no minimise or maximise button, and a close box
    // unless the window has no control box.
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("closeBox");
    for (const char *w : {"login", "company", "users", "party", "setup", "db tools", "feedback", "support",
                          "welcome", "invoice", "grid print", "mail", "voucher", "journal", "bill-wise",
                          "quick ledger", "outstanding", "stock listing", "gstr print", "query report",
                          "grouped report", "vat cst", "stock journal", "tally import"}) {
        QTest::newRow(w) << w << true;
    }
    QTest::newRow("about") << "about" << false;
}

void TestWindowKeys::dialogFrames()
{
    // The flags are customised, so the window manager is asked for exactly the title bar
    // described, and Qt adds no buttons of its own; the platform window carries the same.
    QFETCH(QString, window);
    QFETCH(bool, closeBox);
    auto w = openWindow(window);
    QVERIFY(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(w->windowHandle());
    for (Qt::WindowFlags flags : {w->windowFlags(), w->windowHandle()->flags()}) {
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(!(flags & (Qt::FramelessWindowHint | Qt::WindowContextHelpButtonHint)));
        QCOMPARE(bool(flags & Qt::WindowCloseButtonHint), closeBox);
        QCOMPARE(bool(flags & Qt::WindowTitleHint), closeBox);
        QCOMPARE(bool(flags & Qt::WindowSystemMenuHint), closeBox);
    }
}

// ---- menu bar by keyboard ----

void TestWindowKeys::menuBarByKeyboard_data()
{
    QTest::addColumn<bool>("byAlt");
    QTest::newRow("F10") << false;
    QTest::newRow("lone Alt") << true;
}

void TestWindowKeys::menuBarByKeyboard()
{
    QFETCH(bool, byAlt);
    QeMainMDI w;
    w.resize(1000, 700);
    QVERIFY(showActive(&w));
    // The focus sits in a list window's box, as it usually does.
    auto *child = new QWidget;
    auto *box = new QLineEdit(child);
    box->setObjectName(QStringLiteral("box"));
    ThisApp::ShowMdiChild(child);
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QMenuBar *mb = w.menuBar();
    QVERIFY(!mb->activeAction());

    if (byAlt) {
        // A lone Alt: Alt pressed (the key carries its own modifier) and released.
        QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::AltModifier);
        QApplication::sendEvent(box, &press);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        QApplication::sendEvent(box, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
        QApplication::sendEvent(box, &up);
    } else {
        QTest::keyClick(box, Qt::Key_F10);
    }
    // The first menu is highlighted, none is open, the menu bar has the keyboard.
    QTRY_VERIFY(mb->hasFocus());
    QVERIFY(mb->activeAction());
    QCOMPARE(mb->activeAction()->text(), QStringLiteral("Setup"));
    QVERIFY(!QApplication::activePopupWidget());

    // Right walks through every menu, in order, and round to the first again.
    QStringList walked{mb->activeAction()->text()};
    for (int i = 0; i < 9; ++i) {
        QTest::keyClick(mb, Qt::Key_Right);
        walked << mb->activeAction()->text();
    }
    QCOMPARE(walked, (QStringList{"Setup", "Accounts", "Products", "Vouchers", "Invoice", "Books", "Reports", "GST",
                                  "Tools", "Windows"}));
    QTest::keyClick(mb, Qt::Key_Right);
    QCOMPARE(mb->activeAction()->text(), QStringLiteral("Setup"));
    QTest::keyClick(mb, Qt::Key_Left);
    QCOMPARE(mb->activeAction()->text(), QStringLiteral("Windows"));

    // Down opens the menu; a menu's own keys run from there.
    QTest::keyClick(mb, Qt::Key_Down);
    QTRY_VERIFY(QApplication::activePopupWidget());
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QCOMPARE(menu, mb->activeAction()->menu());
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());

    // Esc leaves the menu bar, and the focus goes back where it was.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(box->hasFocus());
    QVERIFY(!mb->activeAction());

    // F10 again while the menu bar has the keyboard leaves it too.
    QTest::keyClick(box, Qt::Key_F10);
    QTRY_VERIFY(mb->hasFocus());
    QTest::keyClick(mb, Qt::Key_F10);
    QTRY_VERIFY(box->hasFocus());
    QVERIFY(!mb->activeAction());
}

// ---- date boxes ----

void TestWindowKeys::typedMonthNumbers_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("checkBox");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QDate>("expected");
    const QString names = QStringLiteral("dd/MMM/yyyy");
    QTest::newRow("two-digit month") << names << false << "05122026" << QDate(2026, 12, 5);
    QTest::newRow("month one, then ten") << names << false << "05102026" << QDate(2026, 10, 5);
    QTest::newRow("leading zero") << names << false << "05092026" << QDate(2026, 9, 5);
    QTest::newRow("one digit month") << names << false << "0552026" << QDate(2026, 5, 5);
    // A day the month lacks is not moved to another day: the date held before the typing stays.
    QTest::newRow("day beyond the month's end") << names << false << "31022026" << QDate(2025, 1, 15);
    QTest::newRow("month by name still") << names << false << "05dec2026" << QDate(2026, 12, 5);
    QTest::newRow("dashes") << QStringLiteral("dd-MMM-yyyy") << false << "05122026" << QDate(2026, 12, 5);
    QTest::newRow("numeric month as before") << QStringLiteral("dd-MM-yyyy") << false << "05122026" << QDate(2026, 12, 5);
    QTest::newRow("date box with a tick box") << names << true << "05122026" << QDate(2026, 12, 5);
}

void TestWindowKeys::typedMonthNumbers()
{
    QFETCH(QString, format);
    QFETCH(bool, checkBox);
    QFETCH(QString, keys);
    QFETCH(QDate, expected);
    QWidget host;
    QDateEdit *box = nullptr;
    if (checkBox) {
        box = new QeCheckDateEdit(&host);
        box->setDisplayFormat(format);
    } else {
        box = QeControls::MakeDateEdit(&host, QStringLiteral("txtDT"), format);
    }
    auto *l = new QVBoxLayout(&host);
    l->addWidget(box);
    box->setDate(QDate(2025, 1, 15));
    QVERIFY(showActive(&host));
    box->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(box->hasFocus());
    box->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(box, keys);
    QCOMPARE(box->date(), expected);
}

// A window's own keys while its date box holds a typed date that is not whole act as a click on
// their button does: Alt+C closes the window at once, whatever was said before, and Alt+S says
// once what is wrong with the date and stores nothing.
void TestWindowKeys::windowKeysWhileDateTyped_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("refusedFirst");   // leaving the box was refused before the key
    QTest::addColumn<int>("key");
    const struct {
        const char *window;
        const char *box;
    } windows[] = {{"voucher", "txtVDate"}, {"journal", "txtDT"}, {"invoice", "txtVDate"},
                   {"stock journal", "txtDT"}, {"stock transfer", "txtVDate"}};
    for (const auto &w : windows) {
        for (const bool refused : {false, true}) {
            QTest::addRow("%s: Alt+C%s", w.window, refused ? " after a refusal" : "")
                << w.window << w.box << refused << int(Qt::Key_C);
        }
    }
    // Esc, which leaves none of these windows, changes nothing.
    for (const auto &w : windows) {
        QTest::addRow("%s: Esc", w.window) << w.window << w.box << false << int(Qt::Key_Escape);
    }
    QTest::newRow("voucher: Alt+S") << "voucher" << "txtVDate" << false << int(Qt::Key_S);
    QTest::newRow("journal: Alt+S after a refusal") << "journal" << "txtDT" << true << int(Qt::Key_S);
}

void TestWindowKeys::windowKeysWhileDateTyped()
{
    QFETCH(QString, window);
    QFETCH(QString, box);
    QFETCH(bool, refusedFirst);
    QFETCH(int, key);
    auto w = openWindow(window);
    QVERIFY(w);
    QVERIFY(showActive(w.get()));
    auto *date = qobject_cast<QDateEdit *>(child(w.get(), box));
    QVERIFY(date);
    date->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(date->hasFocus());
    date->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(date, QStringLiteral("3102"));   // 31 February: the year part is selected next
    QVERIFY(QeDateTyping::IsUnfinished(date));
    if (refusedFirst) {
        QTest::keyClick(date, Qt::Key_Tab);
        QCOMPARE(m_boxes->calls.size(), 1);
        QTRY_VERIFY(date->hasFocus());
    }
    const qsizetype said = m_boxes->calls.size();

    if (key == Qt::Key_Escape) {
        QTest::keyClick(date, Qt::Key_Escape);
        QVERIFY(deliverDeferred());
        QVERIFY(w->isVisible());
        QCOMPARE(m_boxes->calls.size(), said);
        QVERIFY(date->hasFocus());
        QVERIFY(QeDateTyping::IsUnfinished(date));
        return;
    }
    QTest::keyClick(date, Qt::Key(key), Qt::AltModifier);
    if (key == Qt::Key_C) {
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(static_cast<QDialog *>(w.get())->result(), int(QDialog::Rejected));
        QCOMPARE(m_boxes->calls.size(), said);
        return;
    }
    QTRY_COMPARE(m_boxes->calls.size(), said + 1);
    QVERIFY(m_boxes->calls.last().prompt.startsWith(QLatin1String("There is no 31 February")));
    QVERIFY(w->isVisible());
    QTRY_VERIFY(date->hasFocus());
    QVERIFY(QeDateTyping::IsUnfinished(date));
    // Nothing follows later.
    QVERIFY(deliverDeferred());
    QCOMPARE(m_boxes->calls.size(), said + 1);
}

// ---- going away ----

void TestWindowKeys::destroyedWithGridFocused_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("focus");
    for (const char *grid : {"fp", "fg", "fs"}) { QTest::newRow(QByteArray("invoice, ") + grid) << "invoice" << grid; }
    for (const char *grid : {"fg", "fs"}) { QTest::newRow(QByteArray("journal, ") + grid) << "journal" << grid; }
    for (const char *grid : {"fg1", "fg2"}) {
        QTest::newRow(QByteArray("stock journal, ") + grid) << "stock journal" << grid;
    }
    QTest::newRow("stock transfer, fs") << "stock transfer" << "fs";
    QTest::newRow("bill-wise, fg") << "bill-wise" << "fg";
    // The single-voucher window has no grid; its amount boxes act on leaving the focus.
    QTest::newRow("voucher, txtAmt3") << "voucher" << "txtAmt3";
    // Date boxes tell their window when left; one may hold a date still being typed.
    for (const char *window : {"invoice", "voucher", "stock transfer"}) {
        QTest::newRow(QByteArray(window) + ", txtVDate") << window << "txtVDate";
    }
    for (const char *window : {"journal", "stock journal"}) {
        QTest::newRow(QByteArray(window) + ", txtDT") << window << "txtDT";
    }
    QTest::newRow("invoice, txtVDate unfinished") << "invoice" << "txtVDate 3102";
}

// A window deleted while shown, with a grid or a date box holding the focus (as the main
// window's close or the program's end takes it): the focus leaving it never reaches the
// window's own handlers once that window is partly gone (the sanitizers stop the run if it does).
void TestWindowKeys::destroyedWithGridFocused()
{
    QFETCH(QString, window);
    QFETCH(QString, focus);
    QWidget *w = openWindow(window).release();
    QVERIFY(w);
    QVERIFY(showActive(w));
    const QString typed = focus.section(QLatin1Char(' '), 1);
    QWidget *target = child(w, focus.section(QLatin1Char(' '), 0, 0));
    QVERIFY2(target, qPrintable(focus));
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    if (!typed.isEmpty()) {
        QTest::keyClicks(target, typed);
        QVERIFY(QeDateTyping::IsUnfinished(qobject_cast<QDateEdit *>(target)));
    }
    if (auto *grid = qobject_cast<QeFlexGrid *>(target)) {
        // An open cell edit too: its editor goes with the window.
        grid->setRow(1);
        grid->setCol(grid->Cols() - 1);
        grid->EditCell();
    }
    delete w;
    QVERIFY(deliverDeferred());
    QVERIFY(m_boxes->calls.isEmpty());
}

// ---- buttons that take nothing typed ----

// Every window gives its buttons their kinds where it makes them: Close and Cancel drop what is
// being typed; a clear "x", a look-up "...", a row's removal, a help video and Show PW take
// nothing typed.
void TestWindowKeys::buttonKinds_data()
{
    QTest::addColumn<QString>("window");
    for (const char *w : {"login", "company", "users", "products", "party", "accounts", "account groups", "invoice",
                          "voucher", "journal", "stock journal", "stock transfer", "setup", "about", "product line",
                          "grid print", "bill-wise", "quick ledger", "outstanding", "stock listing", "query report",
                          "grouped report", "vat cst", "tally import"}) {
        QTest::newRow(w) << w;
    }
}

void TestWindowKeys::buttonKinds()
{
    QFETCH(QString, window);
    using Kind = QeWindowActs::ButtonKind;
    auto w = openWindow(window);
    QVERIFY(w);
    int judged = 0;
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
        const QString caption = b->text().remove(QLatin1Char('&'));
        Kind wanted = Kind::TakesTyping;
        if (caption == QLatin1String("Close") || caption == QLatin1String("Cancel")
            || caption == QLatin1String("Cancel / Close")) {
            wanted = Kind::DropsTyping;
        } else if (caption == QLatin1String("x") || caption == QLatin1String("...")
                   || caption == QLatin1String("Delete Sel Row") || caption == QLatin1String("Show PW")
                   || b->toolTip() == QLatin1String("Delete Selected Row") || b->toolTip().startsWith(QLatin1String("View Video"))) {
            wanted = Kind::TakesNothing;
        } else {
            continue;
        }
        ++judged;
        QVERIFY2(QeWindowActs::KindOf(b) == wanted, qPrintable(b->objectName() + QLatin1String(" \"") + caption + QLatin1Char('"')));
    }
    QVERIFY(judged > 0);
}

// A button that takes nothing typed acts at the first press while another box of its window
// holds a figure its rule refuses ("1,00"): no message, and the box keeps the figure and the
// focus, to be checked when it is left. The product group's look-up opens at once.
void TestWindowKeys::buttonsTakingNothingActAtOnce_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("button");
    QTest::newRow("party: clear transporter") << "party" << "txtOBal" << "cmdX";
    QTest::newRow("voucher: clear row 3") << "voucher" << "txtAmt1" << "cmdX";
    QTest::newRow("invoice: clear consignee") << "invoice" << "txtDiscount" << "cmdX";
    QTest::newRow("products: automatic code") << "products" << "txtMRP" << "cmdGetAutoCode";
    QTest::newRow("products: product group look-up") << "products" << "txtMRP" << "cmdAdd_PGrp";
}

void TestWindowKeys::buttonsTakingNothingActAtOnce()
{
    QFETCH(QString, window);
    QFETCH(QString, box);
    QFETCH(QString, button);
    auto w = openWindow(window);
    QVERIFY(w);
    QVERIFY(showActive(w.get()));
    auto *typed = qobject_cast<QLineEdit *>(child(w.get(), box));
    auto *pressed = qobject_cast<QAbstractButton *>(child(w.get(), button));
    QVERIFY(typed && pressed);
    typed->show();
    pressed->show();
    int lookUps = 0;
    if (button == QLatin1String("cmdAdd_PGrp")) {
        ThisApp::PushModalDriver([&lookUps](QDialog *d) {
            ++lookUps;
            d->close();
        });
    }
    QTest::mouseClick(typed, Qt::LeftButton);
    QTRY_VERIFY(typed->hasFocus());
    QTest::keyClick(typed, Qt::Key_A, Qt::ControlModifier);
    desktopKeys(typed, QStringLiteral("1,00"));
    QCOMPARE(typed->text(), QStringLiteral("1,00"));
    QSignalSpy clicked(pressed, &QAbstractButton::clicked);

    QTest::mouseClick(pressed, Qt::LeftButton);
    QCOMPARE(clicked.size(), 1);
    if (button == QLatin1String("cmdAdd_PGrp")) { QCOMPARE(lookUps, 1); }
    QVERIFY(deliverDeferred());
    QVERIFY2(m_boxes->calls.isEmpty(), qPrintable(m_boxes->prompts().join('/')));
    QCOMPARE(typed->text(), QStringLiteral("1,00"));
    // The look-up's window took the focus and gives it to the group list afterwards, as ever.
    if (button == QLatin1String("cmdAdd_PGrp")) { return; }
    QCOMPARE(QApplication::focusWidget(), typed);
    // Left, the box still refuses the figure.
    desktopKey(typed, Qt::Key_Tab);
    QTRY_COMPARE(m_boxes->calls.size(), 1);
}

QTEST_MAIN(TestWindowKeys)
#include "tst_windowkeys.moc"
