/*
 * Builds the main window: an MDI area that hosts every child window handed to it through ThisApp's
 * host callback, a menu bar, a text-only tool bar whose entries open lists, reports and dialogs,
 * and a status bar with a clock that ticks each second. Menu and tool-bar actions mostly call
 * ThisApp's openers or run modal dialogs. The Windows menu and the Arrange button lay the child
 * windows out through QeWindowArrange, using each window's own minimum and maximum sizes. The
 * backup copies the database file as an owner-only file, and closing the window closes every child
 * before the whole program unloads.
 */
#include "shell/QeMainMDI.h"

#include "core/QeGlobals.h"
#include "core/QeVersion.h"
#include "core/basQeGlobal.h"
#include "lists/ThisApp.h"
#include "platform/MsgBox.h"
#include "platform/QeSafeWrite.h"
#include "platform/VB.h"
#include "reports/frmChild_Reports.h"
#include "reports/frmRpt_Outstanding.h"
#include "reports/frmRpt_QuickLedger.h"
#include "shell/QeWindowArrange.h"
#include "shell/frmFeedback.h"
#include "shell/frmOneShow.h"
#include "shell/frmSplash.h"
#include "shell/frmSupport.h"
#include "tally/frmChild_Tally.h"
#include "tally/frmImportTally.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProxyStyle>
#include <QScopeGuard>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStyleOptionMenuItem>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

QeMainMDI::QeMainMDI(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("QeMainMDI"));
    setWindowTitle(QStringLiteral("Ornivex"));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    m_mdi->setBackground(Qt::white);
    // Arranged windows that need more room than the area has are reached by scrolling.
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);
    buildMenus();
    buildToolBar();
    menuKeys();

    // Load: the status bar.
    sBarPanel1 = new QLabel(this);
    sBarPanel1->setObjectName(QStringLiteral("sBarPanel1"));
    sBarPanel1->setText(QStringLiteral("Ornivex : ") + QString::fromLatin1(QeVersion::Comments) + QStringLiteral(" Version ")
                        + QString::number(QeVersion::Major) + QLatin1Char('.') + QString::number(QeVersion::Minor));
    sBarClock = new QLabel(this);
    sBarClock->setObjectName(QStringLiteral("sBarClock"));
    statusBar()->setObjectName(QStringLiteral("sBar"));
    statusBar()->addWidget(sBarPanel1);
    statusBar()->addPermanentWidget(sBarClock);
    auto *clock = new QTimer(this);
    auto tick = [this] { sBarClock->setText(vb::Format(vb::Now(), QStringLiteral("h:nn AM/PM"))); };
    connect(clock, &QTimer::timeout, this, tick);
    // Called once straight away so the clock shows the time before the first one-second tick; "nn"
    // in the format is minutes.
    tick();
    clock->start(1000);

    // Every child that ThisApp places in the main window comes here: it gets its own subwindow and
    // becomes the active, focused window.
    ThisApp::SetMdiHost([this](QWidget *child) {
        // A window sized by its maker keeps that size inside its frame when shown normal.
        const QSize own = child->testAttribute(Qt::WA_Resized) ? child->size() : QSize();
        QMdiSubWindow *sub = m_mdi->addSubWindow(child);
        // The subwindow is deleted when it is closed, and the child goes with it.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        child->show();
        sub->show();
        // A child without a size of its own takes whatever size the area gives its frame.
        if (own.isValid()) {
            // Opened over a maximised window it comes up maximised too: it is sized in its
            // normal state, which is the state it returns to.
            const bool maximised = sub->isMaximized();
            if (maximised) { sub->showNormal(); }
            const QMargins m = sub->contentsMargins();
            // The frame's margins are added to the child's own size: a 640x480 child in a frame
            // with margins 4, 30, 4 and 4 gets a 648x514 subwindow.
            sub->resize(own + QSize(m.left() + m.right(), m.top() + m.bottom()));
            if (maximised) { sub->showMaximized(); }
        }
        m_mdi->setActiveSubWindow(sub);
        child->setFocus();
    });
    ThisApp::SetMainWindow(this);
    basQeGlobal::RegisterForm(this);
    setWindowState(Qt::WindowMaximized);
}

// The host callback captures this window, so it is cleared when the window goes, leaving ThisApp
// no callback into a destroyed window.
QeMainMDI::~QeMainMDI() { ThisApp::SetMdiHost({}); }

namespace {
// Adds a menu entry that runs fn; the shortcut and the object name are set only when they are
// given. The connection's context is the action itself, so the connection ends with the action.
QAction *addEntry(QMenu *menu, const QString &text, const QKeySequence &key, std::function<void()> fn,
                  const QString &name = QString())
{
    QAction *a = menu->addAction(text);
    if (!key.isEmpty()) { a->setShortcut(key); }
    if (!name.isEmpty()) { a->setObjectName(name); }
    QObject::connect(a, &QAction::triggered, a, [fn] { fn(); });
    return a;
}
} // namespace

void QeMainMDI::buildMenus()
{
    QMenuBar *mb = menuBar();
    using namespace ThisApp;

    QMenu *setup = mb->addMenu(QStringLiteral("Setup"));
    setup->setObjectName(QStringLiteral("mnuSetup"));
    addEntry(setup, QStringLiteral("GST Groups"), {}, [] { OpenSetupList(6); });
    addEntry(setup, QStringLiteral("Users"), QKeySequence(Qt::CTRL | Qt::Key_U), OpenUserList);
    addEntry(setup, QStringLiteral("Company"), QKeySequence(Qt::CTRL | Qt::Key_Y), OpenCompanyList);
    setup->addSeparator();
    // Exit closes the main window, and closeEvent then ends the program.
    addEntry(setup, QStringLiteral("Exit"), QKeySequence(Qt::CTRL | Qt::Key_X), [this] { close(); });

    QMenu *acc = mb->addMenu(QStringLiteral("Accounts"));
    acc->setObjectName(QStringLiteral("mnuAccounts"));
    addEntry(acc, QStringLiteral("Customers"), QKeySequence(Qt::CTRL | Qt::Key_C), OpenCustomerList);
    acc->addSeparator();
    addEntry(acc, QStringLiteral("Suppliers"), QKeySequence(Qt::CTRL | Qt::Key_S), OpenSupplierList);
    acc->addSeparator();
    addEntry(acc, QStringLiteral("Transporters"), QKeySequence(Qt::CTRL | Qt::Key_T), OpenTransporterList);
    acc->addSeparator();
    addEntry(acc, QStringLiteral("Finance Companies"), {}, OpenFinanceCompanyList);
    acc->addSeparator();
    addEntry(acc, QStringLiteral("Account Groups"), {}, OpenAccountGroupList);
    // Hidden entry: never shown, its shortcut does not act.
    QAction *hiddenSep = acc->addSeparator();
    hiddenSep->setVisible(false);
    QAction *hiddenAcc = addEntry(acc, QStringLiteral("Accounts"), {}, OpenAccountList);
    hiddenAcc->setVisible(false);

    QMenu *prod = mb->addMenu(QStringLiteral("Products"));
    prod->setObjectName(QStringLiteral("mnuProducts"));
    addEntry(prod, QStringLiteral("Products (Goods)"), QKeySequence(Qt::CTRL | Qt::Key_P), OpenGoodsList);
    addEntry(prod, QStringLiteral("Products (Services)"), {}, OpenServicesList);
    prod->addSeparator();
    addEntry(prod, QStringLiteral("Product Groups"), QKeySequence(Qt::CTRL | Qt::Key_G), [] { OpenSetupList(21); });
    addEntry(prod, QStringLiteral("Product Categories"), {}, [] { OpenSetupList(22); });
    prod->addSeparator();
    addEntry(prod, QStringLiteral("Product Units"), {}, [] { OpenSetupList(26); });

    QMenu *vou = mb->addMenu(QStringLiteral("Vouchers"));
    vou->setObjectName(QStringLiteral("mnuVouchers"));
    addEntry(vou, QStringLiteral("Journal"), QKeySequence(Qt::CTRL | Qt::Key_F7), OpenJournalList);
    vou->addSeparator();
    addEntry(vou, QStringLiteral("Contra"), QKeySequence(Qt::CTRL | Qt::Key_F4), OpenContraList);
    vou->addSeparator();
    addEntry(vou, QStringLiteral("Payment"), QKeySequence(Qt::Key_F5), OpenPaymentList);
    vou->addSeparator();
    addEntry(vou, QStringLiteral("Receipt"), QKeySequence(Qt::Key_F6), OpenReceiptList);
    vou->addSeparator();
    addEntry(vou, QStringLiteral("Debit Note"), QKeySequence(Qt::CTRL | Qt::Key_F9), OpenDebitNoteList);
    vou->addSeparator();
    addEntry(vou, QStringLiteral("Credit Note"), QKeySequence(Qt::CTRL | Qt::Key_F8), OpenCreditNoteList);

    QMenu *inv = mb->addMenu(QStringLiteral("Invoice"));
    inv->setObjectName(QStringLiteral("mnuInvoice"));
    addEntry(inv, QStringLiteral("Sales Invoice"), QKeySequence(Qt::Key_F8), OpenSalesList);
    inv->addSeparator();
    addEntry(inv, QStringLiteral("Purchase Invoice"), QKeySequence(Qt::Key_F9), OpenPurchaseList);
    inv->addSeparator();
    addEntry(inv, QStringLiteral("Sales Return"), QKeySequence(Qt::SHIFT | Qt::Key_F8), OpenSalesReturnList);
    inv->addSeparator();
    addEntry(inv, QStringLiteral("Purchase return"), QKeySequence(Qt::SHIFT | Qt::Key_F9), OpenPurchaseReturnList);

    QMenu *books = mb->addMenu(QStringLiteral("Books"));
    books->setObjectName(QStringLiteral("mnuBooks"));
    addEntry(books, QStringLiteral("Cash Book"), {}, [] {});
    for (const char *hidden : {"", "Sales Register", "Purchase Register", "Sales Return Register", "Purchase Return Register"}) {
        QAction *a = *hidden ? books->addAction(QString::fromLatin1(hidden)) : books->addSeparator();
        a->setVisible(false);
    }

    QMenu *rep = mb->addMenu(QStringLiteral("Reports"));
    rep->setObjectName(QStringLiteral("mnuReports"));
    addEntry(rep, QStringLiteral("Ledger"), QKeySequence(Qt::CTRL | Qt::Key_L), [this] {
        // Without set-up: no account chosen until one is picked with F7.
        frmRpt_QuickLedger frm(this);
        ThisApp::ShowModal(&frm);
    });
    rep->addSeparator();
    addEntry(rep, QStringLiteral("Stock"), {}, [] { OpenListingReport(1); });
    rep->addSeparator();
    addEntry(rep, QStringLiteral("Outstanding"), {}, [this] {
        frmRpt_Outstanding frm(this);
        ThisApp::ShowModal(&frm);
    });

    QMenu *gst = mb->addMenu(QStringLiteral("GST"));
    gst->setObjectName(QStringLiteral("mnuGST"));
    addEntry(gst, QStringLiteral("Input/Output"), {}, [] {});
    gst->addSeparator();
    QMenu *forms = gst->addMenu(QStringLiteral("GST Forms"));
    for (const char *f : {"GSTR-1", "GSTR-2", "GSTR-3"}) {
        addEntry(forms, QString::fromLatin1(f), {}, [] {
            vb::MsgBox(QStringLiteral("Will Be Available In Next Updates, As Per Govt Notification When Approved"));
        });
    }
    gst->addSeparator();
    addEntry(gst, QStringLiteral("GST Suvidha Provider Updates/Exports"), {}, [] { frmChild_Reports::ShowInstance(); });

    QMenu *tools = mb->addMenu(QStringLiteral("Tools"));
    tools->setObjectName(QStringLiteral("mnuTools"));
    addEntry(tools, QStringLiteral("Transfer To Tally"), {}, [] { frmChild_Tally::ShowTallyWindow(); });
    tools->addSeparator();
    addEntry(tools, QStringLiteral("Import From Tally"), {}, [this] {
        frmImportTally frm(this);
        ThisApp::ShowModal(&frm);
    });
    tools->addSeparator();
    addEntry(tools, QStringLiteral("&Backup"), {}, [this] { BackupDatabase(true); });
    tools->addSeparator();
    addEntry(tools, QStringLiteral("Create Support Ticket"), {}, [] {});
    tools->addSeparator();
    addEntry(tools, QStringLiteral("Send Feedback"), {}, [this] {
        frmFeedback frm(this);
        ThisApp::ShowModal(&frm);
    });
    tools->addSeparator();
    addEntry(tools, QStringLiteral("Ask Support"), {}, [this] {
        frmSupport frm(this);
        ThisApp::ShowModal(&frm);
    });

    QMenu *win = mb->addMenu(QStringLiteral("Windows"));
    win->setObjectName(QStringLiteral("mnuWindows"));
    addEntry(win, QStringLiteral("Cascade"), {}, [this] { ArrangeWindows(0); });
    addEntry(win, QStringLiteral("Tile H"), {}, [this] { ArrangeWindows(1); });
    addEntry(win, QStringLiteral("TilesV"), {}, [this] { ArrangeWindows(2); });
    win->addSeparator();
    addEntry(win, QStringLiteral("About"), {}, [this] { showAbout(); });
}

namespace {
// The menu bar of the platform's style, taking the keyboard on a lone Alt as on Windows, and
// showing the menu it is on while it has the keyboard (the style marks only an open menu).
class MenuBarKeyStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // A non-zero hint turns on the menu bar's keyboard mode on a lone Alt; every other hint
        // comes from the base style.
        if (hint == SH_MenuBar_AltKeyNavigation) { return 1; }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        // Only the highlighted item of a menu bar that has the keyboard focus is drawn sunken; a
        // copy of the option carries the extra state, so the caller's option is left as it was.
        if (element == CE_MenuBarItem && widget && widget->hasFocus() && (option->state & State_Selected)) {
            if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
                QStyleOptionMenuItem marked = *item;
                marked.state |= State_Sunken;
                QProxyStyle::drawControl(element, &marked, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};
} // namespace

void QeMainMDI::menuKeys()
{
    // The proxy style is parented to the window because a widget does not take ownership of a
    // style set on it; it is deleted with the window.
    auto *style = new MenuBarKeyStyle;
    style->setParent(this);
    menuBar()->setStyle(style);
    // F10 works anywhere in this window, child windows included, and hands the keyboard to the
    // menu bar the way a lone Alt would.
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    f10->setContext(Qt::WindowShortcut);
    connect(f10, &QShortcut::activated, this, &QeMainMDI::menuBarByKeyboard);
}

void QeMainMDI::menuBarByKeyboard()
{
    // The menu bar's own keyboard mode starts on a lone Alt, pressed and released: give it one,
    // with the events a key press brings (the key carries its own modifier while down).
    QKeyEvent shortcut(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(this, &shortcut);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(this, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &release);
}

// Finds a menu entry by its exact text, ampersands included: first the top menu by its title, then
// that menu's entries and one level of submenus below them. Returns the first match, or nullptr
// when there is none.
QAction *QeMainMDI::menuAction(const QString &menuTitle, const QString &entry) const
{
    for (QAction *top : menuBar()->actions()) {
        if (top->text() != menuTitle || !top->menu()) { continue; }
        for (QAction *a : top->menu()->actions()) {
            if (a->text() == entry) { return a; }
            if (a->menu()) {
                for (QAction *b : a->menu()->actions()) {
                    if (b->text() == entry) { return b; }
                }
            }
        }
    }
    return nullptr;
}

void QeMainMDI::buildToolBar()
{
    TBar = addToolBar(QStringLiteral("TBar"));
    TBar->setObjectName(QStringLiteral("TBar"));
    TBar->setMovable(false);
    TBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Adds a button whose key is both its object name and its data. While its work runs the button
    // is disabled, and pending events are handled before and after the work; a scope guard enables
    // it again however the work ends, unless the button was Exit.
    auto add = [this](const QString &caption, const QString &key) {
        QAction *a = TBar->addAction(caption);
        a->setObjectName(key);
        a->setData(key);
        connect(a, &QAction::triggered, this, [this, a, key] {
            a->setEnabled(false);
            // The button comes back however its work ends; after Exit there is none to use.
            auto enable = qScopeGuard([button = QPointer<QAction>(a)] {
                if (button) { button->setEnabled(true); }
            });
            QCoreApplication::processEvents();
            TBar_ButtonClick(key);
            if (key == QLatin1String("exit")) {
                // After Exit the window is closing, so the button stays disabled and the later
                // event pass is skipped.
                enable.dismiss();
                return;
            }
            QCoreApplication::processEvents();
        });
        return a;
    };
    add(QStringLiteral("Accounts"), QStringLiteral("acc"));
    add(QStringLiteral("Customers"), QStringLiteral("cust"));
    add(QStringLiteral("Supplier"), QStringLiteral("supp"));
    TBar->addSeparator();
    add(QStringLiteral("Products"), QStringLiteral("prod"));
    TBar->addSeparator();
    add(QStringLiteral("Sales (F8)"), QStringLiteral("sales"));
    add(QStringLiteral("Purchase"), QStringLiteral("pur"));
    add(QStringLiteral("Ledger"), QStringLiteral("lgr"));
    TBar->addSeparator()->setObjectName(QStringLiteral("lgrSep"));
    add(QStringLiteral("Stock"), QStringLiteral("stk"));
    // Registers has a menu of its own. Its arrow opens the four registers, while clicking the
    // button itself only tells the user to use the arrow.
    QAction *reg = add(QStringLiteral("Registers"), QStringLiteral("reg"));
    auto *regMenu = new QMenu(TBar);
    regMenu->setObjectName(QStringLiteral("regMenu"));
    const QList<QPair<QString, QString>> regs = {
        {QStringLiteral("Sales"), QStringLiteral("reg_sales")},
        {QStringLiteral("Purchase"), QStringLiteral("reg_pur")},
        {QStringLiteral("Sales Return"), QStringLiteral("reg_salesrtn")},
        {QStringLiteral("Purchase Return"), QStringLiteral("reg_purrtn")},
    };
    // Each register action passes its own key, copied into the lambda, to TBar_ButtonMenuClick.
    for (const auto &r : regs) {
        QAction *a = regMenu->addAction(r.first);
        a->setObjectName(r.second);
        const QString key = r.second;
        connect(a, &QAction::triggered, this, [this, key] { TBar_ButtonMenuClick(key); });
    }
    reg->setMenu(regMenu);
    // MenuButtonPopup splits the button, so a click runs the action and the arrow opens the menu.
    if (auto *b = qobject_cast<QToolButton *>(TBar->widgetForAction(reg))) {
        b->setPopupMode(QToolButton::MenuButtonPopup);
    }
    TBar->addSeparator();
    add(QStringLiteral("Arrange"), QStringLiteral("arrange"));
    TBar->addSeparator();
    add(QStringLiteral("Exit"), QStringLiteral("exit"));
}

// Dispatches a tool-bar key, and unknown keys do nothing. Ledger opens the quick ledger with -1,
// and Arrange tiles the windows horizontally.
void QeMainMDI::TBar_ButtonClick(const QString &key)
{
    using namespace ThisApp;
    if (key == QLatin1String("acc")) { OpenAccountList(); }
    else if (key == QLatin1String("cust")) { OpenCustomerList(); }
    else if (key == QLatin1String("supp")) { OpenSupplierList(); }
    else if (key == QLatin1String("prod")) { OpenGoodsList(); }
    else if (key == QLatin1String("sales")) { OpenSalesList(); }
    else if (key == QLatin1String("pur")) { OpenPurchaseList(); }
    else if (key == QLatin1String("lgr")) { OpenQuickLedger(-1); }
    else if (key == QLatin1String("stk")) { OpenListingReport(1); }
    else if (key == QLatin1String("reg")) { vb::MsgBox(QStringLiteral("Click The Arrow Beside")); }
    else if (key == QLatin1String("arrange")) { ArrangeWindows(1); }
    else if (key == QLatin1String("exit")) { close(); }
}

void QeMainMDI::TBar_ButtonMenuClick(const QString &key)
{
    // The register keys open listing reports 6 to 9 in the order of the Registers menu; any other
    // key is ignored.
    if (key == QLatin1String("reg_sales")) { ThisApp::OpenListingReport(6); }
    else if (key == QLatin1String("reg_pur")) { ThisApp::OpenListingReport(7); }
    else if (key == QLatin1String("reg_salesrtn")) { ThisApp::OpenListingReport(8); }
    else if (key == QLatin1String("reg_purrtn")) { ThisApp::OpenListingReport(9); }
}

namespace {

// The size a child window needs to be used, frame included: what its frame asks for and what its
// contents ask for.
QeWindowArrange::Window arrangeSizes(QMdiSubWindow *sub)
{
    // The frame is the subwindow's margins. With margins 4, 30, 4 and 4 it is 8x34, so contents
    // whose minimum size hint is 300x200 give a minimum of at least 308x234.
    const QMargins m = sub->contentsMargins();
    const QSize frame(m.left() + m.right(), m.top() + m.bottom());
    QeWindowArrange::Window w;
    w.size = sub->size();
    // The subwindow's own minimum is the larger of its hint and its set minimum, in each
    // dimension.
    w.minimum = sub->minimumSizeHint().expandedTo(sub->minimumSize());
    w.maximum = sub->maximumSize();
    if (QWidget *contents = sub->widget()) {
        const QSize hint = contents->minimumSizeHint();
        if (hint.isValid()) { w.minimum = w.minimum.expandedTo(hint + frame); }
        w.minimum = w.minimum.expandedTo(contents->minimumSize() + frame);
        const QSize most = contents->maximumSize();
        // Only a bounded maximum of the contents narrows the window's maximum; QWIDGETSIZE_MAX
        // means no limit and leaves it as it is.
        if (most.width() < QWIDGETSIZE_MAX) { w.maximum.setWidth(std::min(w.maximum.width(), most.width() + frame.width())); }
        if (most.height() < QWIDGETSIZE_MAX) { w.maximum.setHeight(std::min(w.maximum.height(), most.height() + frame.height())); }
    }
    return w;
}

} // namespace

// Lays out the visible subwindows in creation order. An index outside Cascade to TileVertical does
// nothing, and so does an area with no visible window.
void QeMainMDI::ArrangeWindows(int index)
{
    if (index < QeWindowArrange::Cascade || index > QeWindowArrange::TileVertical) { return; }
    // Hidden subwindows stay where they are and take no place in the layout.
    QList<QMdiSubWindow *> subs;
    for (QMdiSubWindow *s : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (!s->isHidden()) { subs.append(s); }
    }
    if (subs.isEmpty()) { return; }
    QMdiSubWindow *active = m_mdi->activeSubWindow();
    // The cascade ends with the active window, in front and fully shown.
    if (index == QeWindowArrange::Cascade && active && subs.removeOne(active)) { subs.append(active); }

    // Arranged from the area's origin, out of any maximised or minimised state.
    m_mdi->horizontalScrollBar()->setValue(0);
    m_mdi->verticalScrollBar()->setValue(0);
    // Each window is put in its normal state first, so setGeometry below moves and sizes the
    // window itself rather than a maximised or minimised one.
    for (QMdiSubWindow *s : subs) {
        if (s->isMaximized() || s->isMinimized()) { s->showNormal(); }
    }
    QList<QeWindowArrange::Window> windows;
    for (QMdiSubWindow *s : subs) { windows.append(arrangeSizes(s)); }
    // The cascade step is the first window's top frame margin, never less than 1 pixel.
    const int step = std::max(subs.first()->contentsMargins().top(), 1);

    // Where the windows reach past the area, a scroll bar takes room from the other side.
    QSize area = m_mdi->contentsRect().size();
    // The bar's thickness comes from the area's own style, so it matches the bars the area will
    // show.
    const int bar = m_mdi->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_mdi);
    QList<QRect> places = QeWindowArrange::Arrange(index, windows, area, step);
    // There are at most two passes. A layout that reaches past the bottom costs a vertical bar's
    // width, and one that reaches past the right costs a horizontal bar's height; the layout is
    // then redone in the smaller area, and the loop stops once the area no longer changes. With an
    // 800x600 area and a 16-pixel bar, windows reaching down to y 650 give a 784x600 area for the
    // next pass.
    for (int pass = 0; pass < 2; ++pass) {
        QRect all;
        for (const QRect &r : places) { all |= r; }
        QSize narrowed = m_mdi->contentsRect().size();
        // bottom() is the last pixel row, so a rectangle ending exactly at the area's edge has a
        // bottom of height minus 1 and needs no bar.
        if (all.bottom() >= area.height()) { narrowed.rwidth() -= bar; }
        if (all.right() >= area.width()) { narrowed.rheight() -= bar; }
        if (narrowed == area) { break; }
        area = narrowed;
        places = QeWindowArrange::Arrange(index, windows, area, step);
    }
    // Windows are raised in list order, so the last one, which in a cascade is the active one,
    // ends in front.
    for (int i = 0; i < subs.size(); ++i) {
        subs[i]->setGeometry(places[i]);
        subs[i]->raise();
    }
    if (active) { m_mdi->setActiveSubWindow(active); }
}

namespace {

// Copies the file whole, as a file that only its owner may read or write whatever the umask and
// the permissions of the source; a copy that fails leaves no file behind. An empty text when the
// copy is in place, else why not, naming the file.
QString copyOwnerOnly(const QString &source, const QString &target)
{
    // The source is read in blocks of 1 << 20 bytes (1,048,576). An empty block before the end is
    // a read error and a short write is a write error; each is returned as that device's error
    // text. An empty text means every byte was copied.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) { return source + QStringLiteral(": ") + in.errorString(); }
    QeSafeWrite::Options ownerOnly;
    ownerOnly.permissions = QFile::ReadOwner | QFile::WriteOwner;
    const QeSafeWrite::Outcome outcome = QeSafeWrite::WriteDevice(
        target,
        [&in](QIODevice &out) {
            QByteArray block;
            while (!in.atEnd()) {
                block = in.read(1 << 20);
                if (block.isEmpty()) { return in.errorString(); }
                if (out.write(block) != block.size()) { return out.errorString(); }
            }
            return in.error() == QFileDevice::NoError ? QString() : in.errorString();
        },
        ownerOnly);
    return outcome.ok() ? QString() : outcome.reason(target);
}

} // namespace

// The name is the prefix, then 14 digits of the time (day, month, year, hour, minute, second),
// then .bak, so backups made in different seconds get different names.
QString QeMainMDI::BackupFileName(const QDateTime &when)
{
    return QStringLiteral("qe_ornivex_") + vb::Format(when, QStringLiteral("ddmmyyyyHHnnss")) + QStringLiteral(".bak");
}

// An interactive backup goes to a folder the user picks, and cancelling the picker does nothing;
// any other backup goes to the qe_backups folder under the program folder. A missing folder or a
// failed copy shows the message and stops, and only an interactive backup reports where the copy
// went.
void QeMainMDI::BackupDatabase(bool interactive)
{
    QString folder;
    if (interactive) {
        folder = basQeGlobal::ShowFolderDialog();
        if (folder.isEmpty()) { return; }
    } else {
        folder = AppFolder + QStringLiteral("qe_backups/");
    }
    if (!folder.endsWith(QLatin1Char('/'))) { folder += QLatin1Char('/'); }
    const QString target = folder + BackupFileName(vb::Now());
    // Between transactions the file on disk is whole: a byte copy is a consistent backup.
    const QString failed = QStringLiteral("Err While Creating Backup. Please Make Sure That [d:\\qe_backups\\] Folder Exists.");
    if (!QFileInfo(folder).isDir()) {
        vb::MsgBox(failed);
        return;
    }
    // A folder that is there but refused the copy: the copy's own reason, naming the file.
    if (const QString why = copyOwnerOnly(DBFilePath, target); !why.isEmpty()) {
        vb::MsgBox(failed + QStringLiteral("\r\n\r\n") + why);
        return;
    }
    if (interactive) { vb::MsgBox(QStringLiteral("Backp Created at : ") + target); }
}

void QeMainMDI::showAbout()
{
    frmSplash about(this);
    ThisApp::ShowModal(&about);
}

void QeMainMDI::ShowAbout() { showAbout(); }

// m_firstActivation makes this run only once, from whichever of the two events comes first.
bool QeMainMDI::event(QEvent *e)
{
    // The first activation; a desktop without a window manager never activates the window, so
    // its first showing counts too.
    if ((e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) && m_firstActivation) {
        // Let the window finish showing before the welcome window covers it.
        QTimer::singleShot(0, this, [this] { MDIForm_Activate(); });
        m_firstActivation = false;
    }
    return QMainWindow::event(e);
}

void QeMainMDI::MDIForm_Activate()
{
    // Developer mode never shows the welcome window; otherwise frmOneShow decides whether it
    // appears.
    if (IsDevMode) { return; }
    if (frmOneShow::ShouldShow()) {
        frmOneShow welcome(this);
        ThisApp::ShowModal(&welcome);
    }
}

void QeMainMDI::closeEvent(QCloseEvent *event)
{
    // A second close event that arrives while unloading is under way is accepted without closing
    // the children or unloading again.
    if (m_unloading) {
        event->accept();
        return;
    }
    m_unloading = true;
    event->accept();
    // Closing the main window ends the program: every other window goes first.
    m_mdi->closeAllSubWindows();
    basQeGlobal::UnloadAllAndEnd();
}
