// Every window opened at its own size on a 1366 x 768 screen, in the fonts the program ships
// with, over a database with a few months of made-up books: no caption, box or grid header
// may cut its text. Each control is measured against the room its style really gives the text.
#include "core/QeGlobals.h"
#include "core/basQeGlobal.h"
#include "core/clsQeSQLServer.h"
#include "lists/ThisApp.h"
#include "lists/basQeFlexGrid.h"
#include "lists/frmPopup_SelProd.h"
#include "platform/QeControls.h"
#include "platform/VB.h"
#include "platform/grid/QeFlexGrid.h"
#include "print/frmMailIt.h"
#include "print/frmPrint_Grid.h"
#include "reports/frmChild_Reports.h"
#include "reports/frmPrint_GSTR.h"
#include "reports/frmRpt_Outstanding.h"
#include "reports/frmRpt_QueryBased.h"
#include "reports/frmRpt_QuickLedger.h"
#include "reports/frmRpt_Tree.h"
#include "reports/frmRpt_VATCST.h"
#include "shell/QeMain.h"
#include "shell/QeMainMDI.h"
#include "shell/frmDBTools.h"
#include "shell/frmFeedback.h"
#include "shell/frmLogin.h"
#include "shell/frmOneShow.h"
#include "shell/frmSplash.h"
#include "shell/frmSupport.h"
#include "tally/frmChild_Tally.h"
#include "tally/frmImportTally.h"
#include "vouchers/frmAddEdit_AgainstRef.h"

#include "BenchData.h"
#include "Deferred.h"
#include "TestSupport.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>

#include <sqlite3.h>

#include <functional>

namespace {

// ---- measuring --------------------------------------------------------------------------------

// What is cut, one line each: where, the text, and the pixels it needs and has.
using Clips = QStringList;

QString nameOf(const QWidget *w)
{
    QString n = w->objectName();
    if (n.isEmpty() || n.startsWith(QLatin1String("qt_"))) {
        n = QString::fromLatin1(w->metaObject()->className());
        if (const QWidget *p = w->parentWidget(); p && !p->objectName().isEmpty()) { n = p->objectName() + QLatin1Char('/') + n; }
    }
    return n;
}

void note(Clips &out, const QWidget *w, const QString &text, int need, int room, const QString &what = QString())
{
    if (need > room) {
        out << QStringLiteral("%1%2 \"%3\": needs %4 px, has %5").arg(nameOf(w), what, text).arg(need).arg(room);
    }
}

// Labels draw their text straight into the contents rectangle, less margin and indent.
void checkLabel(const QLabel *l, Clips &out)
{
    if (l->text().isEmpty() || !l->pixmap().isNull()) { return; }
    const QFontMetrics fm(l->font());
    QRect cr = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    int indent = l->indent();
    if (indent < 0) { indent = l->frameWidth() > 0 ? fm.horizontalAdvance(QLatin1Char('x')) / 2 : 0; }
    const Qt::Alignment a = l->alignment();
    if (a & Qt::AlignLeft) { cr.setLeft(cr.left() + indent); }
    if (a & Qt::AlignRight) { cr.setRight(cr.right() - indent); }
    if (a & Qt::AlignTop) { cr.setTop(cr.top() + indent); }
    if (a & Qt::AlignBottom) { cr.setBottom(cr.bottom() - indent); }

    const bool rich = l->textFormat() == Qt::RichText
                      || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
    QSize need;
    if (rich) {
        QTextDocument doc;
        doc.setDefaultFont(l->font());
        doc.setDocumentMargin(0);
        doc.setHtml(l->text());
        if (l->wordWrap()) { doc.setTextWidth(cr.width()); }
        need = QSize(qCeil(l->wordWrap() ? doc.idealWidth() : doc.size().width()), qCeil(doc.size().height()));
    } else {
        // Measured from the top: the height of the lines, whatever the vertical alignment.
        int flags = int(a & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
        if (l->wordWrap()) { flags |= Qt::TextWordWrap; }
        if (l->buddy() && l->text().contains(QLatin1Char('&'))) { flags |= Qt::TextShowMnemonic; }
        need = fm.boundingRect(QRect(0, 0, cr.width(), 100000), flags, l->text()).size();
    }
    note(out, l, l->text(), need.width(), cr.width(), QStringLiteral(" (width)"));
    note(out, l, l->text(), need.height(), cr.height(), QStringLiteral(" (height)"));
}

// Push buttons, check boxes and option buttons: the style's contents rectangle, less an icon.
void checkButton(const QAbstractButton *b, Clips &out)
{
    if (b->text().isEmpty()) { return; }
    const QFontMetrics fm(b->font());
    const QSize need = fm.size(Qt::TextShowMnemonic, b->text());
    if (auto *tb = qobject_cast<const QToolButton *>(b)) {
        // A tool button lays out its own face: it needs what the style asks for its contents.
        const QSize hint = tb->sizeHint();
        note(out, b, b->text(), hint.width(), b->width(), QStringLiteral(" (width)"));
        note(out, b, b->text(), hint.height(), b->height(), QStringLiteral(" (height)"));
        return;
    }
    QStyleOptionButton o;
    o.initFrom(b);
    o.text = b->text();
    o.icon = b->icon();
    o.iconSize = b->iconSize();
    o.state |= b->isChecked() ? QStyle::State_On : QStyle::State_Off;
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    int iconRoom = 0;
    if (auto *pb = qobject_cast<const QPushButton *>(b)) {
        if (pb->isFlat()) { o.features |= QStyleOptionButton::Flat; }
        if (pb->autoDefault()) { o.features |= QStyleOptionButton::AutoDefaultButton; }
        if (pb->isDefault()) { o.features |= QStyleOptionButton::DefaultButton; }
        if (pb->menu()) {
            o.features |= QStyleOptionButton::HasMenu;
            iconRoom += b->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &o, b);
        }
        if (!o.icon.isNull()) { iconRoom += o.iconSize.width() + 4; }
    } else if (qobject_cast<const QCheckBox *>(b)) {
        contents = QStyle::SE_CheckBoxContents;
    } else if (qobject_cast<const QRadioButton *>(b)) {
        contents = QStyle::SE_RadioButtonContents;
    }
    const QRect r = b->style()->subElementRect(contents, &o, b);
    note(out, b, b->text(), need.width(), r.width() - iconRoom, QStringLiteral(" (width)"));
    note(out, b, b->text(), need.height(), r.height(), QStringLiteral(" (height)"));
}

void checkGroupBox(const QGroupBox *g, Clips &out)
{
    if (g->title().isEmpty()) { return; }
    QStyleOptionGroupBox o;
    o.initFrom(g);
    o.text = g->title();
    o.lineWidth = 1;
    o.midLineWidth = 0;
    o.textAlignment = g->alignment();
    o.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (g->isCheckable()) { o.subControls |= QStyle::SC_GroupBoxCheckBox; }
    if (g->isFlat()) { o.features |= QStyleOptionFrame::Flat; }
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, g);
    const QFontMetrics fm(g->font());
    const int need = fm.size(Qt::TextShowMnemonic, g->title()).width();
    // The label may not reach past the box's right edge.
    note(out, g, g->title(), label.left() + need, g->rect().right() + 1, QStringLiteral(" (title)"));
}

// The room a line edit gives its text: the style's contents rectangle less the text margins,
// the edit's own margin of 2 px each side and the cursor; the edit clips its text to the
// contents rectangle in height.
QSize lineEditRoom(const QLineEdit *e)
{
    QStyleOptionFrame o;
    o.initFrom(e);
    o.rect = e->rect();
    o.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, e) : 0;
    o.midLineWidth = 0;
    o.state |= QStyle::State_Sunken;
    QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &o, e);
    r = r.marginsRemoved(e->textMargins());
    return QSize(r.width() - 2 * 2 - 1, r.height());
}

// The widest text a date box shows: its format over every day of a year (a leap year, for
// 29 February) and a plain one.
QString widestDate(const QDateTimeEdit *d)
{
    const QFontMetrics fm(d->font());
    QString widest;
    int w = -1;
    for (int year : {2026, 2028}) {
        for (QDate day(year, 1, 1); day.year() == year; day = day.addDays(1)) {
            const QString t = d->locale().toString(QDateTime(day, QTime(23, 58, 58)), d->displayFormat());
            const int tw = fm.horizontalAdvance(t);
            if (tw > w) { w = tw; widest = t; }
        }
    }
    return widest;
}

// What a box must show whole: its own text, the widest text its window gave it, and for a date
// box every date of its format; a spin box its limits.
QStringList contentOf(const QLineEdit *e)
{
    QStringList texts;
    if (e->echoMode() == QLineEdit::Normal) { texts << e->text(); }
    texts << e->property(QeControls::WidestTextProperty).toString();
    if (auto *d = qobject_cast<const QDateTimeEdit *>(e->parentWidget())) {
        texts << widestDate(d);
    } else if (auto *s = qobject_cast<const QSpinBox *>(e->parentWidget())) {
        texts << s->prefix() + QString::number(s->minimum()) + s->suffix()
              << s->prefix() + QString::number(s->maximum()) + s->suffix();
    }
    if (auto *box = e->parentWidget(); qobject_cast<const QAbstractSpinBox *>(box) || qobject_cast<const QComboBox *>(box)) {
        texts << box->property(QeControls::WidestTextProperty).toString();
    }
    return texts;
}

void checkLineEdit(const QLineEdit *e, Clips &out)
{
    const QFontMetrics fm(e->font());
    const QSize room = lineEditRoom(e);
    for (const QString &t : contentOf(e)) {
        if (!t.isEmpty()) { note(out, e, t, fm.horizontalAdvance(t), room.width()); }
    }
    note(out, e, QStringLiteral("(a line of text)"), fm.height(), room.height(), QStringLiteral(" (height)"));
}

// A drop-down list shows the chosen item in the style's edit field; every item may be chosen.
void checkComboBox(const QComboBox *c, Clips &out)
{
    if (c->isEditable()) { return; }   // its line edit is measured as a line edit
    QStyleOptionComboBox o;
    o.initFrom(c);
    o.editable = false;
    o.frame = c->hasFrame();
    o.currentText = c->currentText();
    o.iconSize = c->iconSize();
    o.subControls = QStyle::SC_All;
    const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c);
    const QFontMetrics fm(c->font());
    const int room = field.width() - 2;
    QStringList texts{c->property(QeControls::WidestTextProperty).toString()};
    for (int i = 0; i < c->count(); ++i) { texts << c->itemText(i); }
    for (const QString &t : texts) {
        if (!t.isEmpty()) { note(out, c, t, fm.horizontalAdvance(t), room); }
    }
    note(out, c, QStringLiteral("(a line of text)"), fm.height(), field.height(), QStringLiteral(" (height)"));
}

// A grid's fixed rows: each visible column's header text in the column's width, less the
// 3 px the grid keeps free on either side.
void checkGrid(const QeFlexGrid *g, Clips &out)
{
    for (int r = 0; r < g->FixedRows() && r < g->Rows(); ++r) {
        for (int c = 0; c < g->Cols(); ++c) {
            if (g->ColHidden(c)) { continue; }
            const int width = g->horizontalHeader()->sectionSize(c);
            if (width <= 0) { continue; }
            const QeFlexGrid::CellLook lk = g->look(r, c);
            if (lk.text.isEmpty()) { continue; }
            const QFontMetrics fm(lk.font);
            note(out, g, lk.text, fm.horizontalAdvance(lk.text), width - 6, QStringLiteral(" header %1,%2").arg(r).arg(c));
        }
    }
}

// A control that shows text of its own: a caption, a button, a box.
bool showsText(const QWidget *w)
{
    if (auto *l = qobject_cast<const QLabel *>(w)) { return !l->text().isEmpty(); }
    if (qobject_cast<const QAbstractSpinBox *>(w->parentWidget()) || qobject_cast<const QComboBox *>(w->parentWidget())) {
        return false;   // the line edit inside a box goes with the box
    }
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w)
           || qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

// A control placed partly outside its parent, or over another control beside it, has its text
// cut by the edge or covered.
void checkPlace(QWidget *w, const QList<QWidget *> &siblings, Clips &out)
{
    const QRect area = w->parentWidget()->rect();
    if (!area.contains(w->geometry())) {
        const QRect g = w->geometry();
        out << QStringLiteral("%1 at %2,%3 %4x%5 reaches outside its parent's %6x%7")
                   .arg(nameOf(w)).arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()).arg(area.width()).arg(area.height());
    }
    for (QWidget *o : siblings) {
        if (o == w || !o->isVisible() || !showsText(o)) { continue; }
        if (w->geometry().intersects(o->geometry()) && nameOf(w) < nameOf(o)) {
            out << nameOf(w) + QStringLiteral(" and ") + nameOf(o) + QStringLiteral(" overlap");
        }
    }
}

// Every visible control of the window that shows text, measured and placed.
QStringList clipsIn(QWidget *window)
{
    Clips out;
    const auto widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (!w->isVisible() || w->width() <= 0) { continue; }
        if (auto *l = qobject_cast<QLabel *>(w)) { checkLabel(l, out); }
        else if (auto *b = qobject_cast<QAbstractButton *>(w)) { checkButton(b, out); }
        else if (auto *g = qobject_cast<QGroupBox *>(w)) { checkGroupBox(g, out); }
        else if (auto *e = qobject_cast<QLineEdit *>(w)) { checkLineEdit(e, out); }
        else if (auto *c = qobject_cast<QComboBox *>(w)) { checkComboBox(c, out); }
        else if (auto *fg = qobject_cast<QeFlexGrid *>(w)) { checkGrid(fg, out); }
        if (showsText(w) && !qobject_cast<QAbstractScrollArea *>(w->parentWidget()->parentWidget())) {
            checkPlace(w, w->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly), out);
        }
    }
    return out;
}

// ---- opening the windows ------------------------------------------------------------------------

struct Seen {
    QString window;     // the object name of the window that opened
    QSize size;
    QStringList clips;
};

// With ORNIVEX_SHOTS naming a folder (and a real display), a picture of the screen for each
// window measured, to look at.
void keepPicture()
{
    const QString folder = qEnvironmentVariable("ORNIVEX_SHOTS");
    if (folder.isEmpty()) { return; }
    // Painted and handed to the display before the screen is read.
    QVERIFY(deliverDeferred());
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char('/'), QLatin1Char('-'));
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void settle(QWidget *w)
{
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCoreApplication::processEvents();
    keepPicture();
}

// Runs the action with a driver queued for the modal window it opens: the driver measures the
// window as it stands (after the optional step, as a user would take it) and closes it.
Seen modal(const std::function<void()> &action, const std::function<void(QDialog *)> &step = {})
{
    Seen seen;
    ThisApp::PushModalDriver([&seen, step](QDialog *d) {
        if (step) {
            QVERIFY(QTest::qWaitForWindowExposed(d));
            step(d);
        }
        settle(d);
        seen.window = d->objectName();
        seen.size = d->size();
        seen.clips = clipsIn(d);
        d->reject();
    });
    action();
    ThisApp::ClearModalDrivers();
    return seen;
}

// The same for a window the test makes itself and shows through the program's modal path.
// A list or report window with rows: the dates from a year back, then its refresh button.
void showRows(QWidget *w)
{
    if (auto *from = w->findChild<QDateEdit *>(QStringLiteral("txtDT1"))) { from->setDate(from->date().addYears(-1)); }
    for (const char *name : {"cmdRefresh", "cmdDo_2"}) {
        if (auto *b = w->findChild<QPushButton *>(QLatin1String(name)); b && b->isVisible()) {
            b->click();
            break;
        }
    }
    QCoreApplication::processEvents();
}

template <class W> Seen modalWindow(const std::function<void(W &)> &prepare = {})
{
    return modal([prepare] {
        W w;
        if (prepare) { prepare(w); }
        ThisApp::ShowModal(&w);
    });
}

int idOf(const QString &sql) { return cSQL->GetText(sql).toInt(); }

struct WindowCase {
    QByteArray name;
    std::function<Seen()> open;
};

} // namespace

class TestTextFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void fonts();
    void windows_data();
    void windows();

private:
    Seen mdi(const std::function<void()> &action, const std::function<void(QWidget *)> &step = {});
    QList<WindowCase> cases();

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<QeMainMDI> m_main;
    ScriptedBoxes m_boxes;   // messages a window shows on its way are answered and noted
    QTemporaryDir m_odbc;    // an odbcinst.ini naming a Tally driver, so the import shows its ODBC panel
};

void TestTextFit::initTestCase()
{
    QVERIFY(m_odbc.isValid());
    QFile ini(m_odbc.filePath(QStringLiteral("odbcinst.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Tally ODBC Driver64]\nDriver=/nonexistent/tally.so\n");
    ini.close();
    qputenv("ODBCSYSINI", QFile::encodeName(m_odbc.path()));
    qputenv("ODBCINSTINI", "odbcinst.ini");

    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    basQeGlobal::SetEndHook([] {});

    // A few months of books, so that lists, reports and edited documents show real rows.
    BenchData::Options o;
    o.seed = 7;
    o.years = 1;
    o.parties = 40;
    o.products = 40;
    o.invoices = 150;
    QString error;
    sqlite3 *db = BenchData::OpenDatabase(m_db->path(), &error);
    QVERIFY2(db, qPrintable(error));
    const bool filled = BenchData::Fill(db, o, nullptr, &error);
    sqlite3_close_v2(db);
    QVERIFY2(filled, qPrintable(error));
    QeMain::LoadCompanyRecord();

    m_main = std::make_unique<QeMainMDI>();
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void TestTextFit::cleanupTestCase()
{
    m_main.reset();
    m_db.reset();
}

void TestTextFit::cleanup() { ThisApp::ClearModalDrivers(); }

// The measurements mean something only in the fonts the program ships with.
void TestTextFit::fonts()
{
    QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(1366, 768));
    QCOMPARE(QFontInfo(QFont(QStringLiteral("Calibri"), 10)).family(), QStringLiteral("Carlito"));
    QCOMPARE(QFontInfo(QFont(QStringLiteral("Arial"), 10)).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(QFontInfo(QFont(QStringLiteral("Courier New"), 10)).family(), QStringLiteral("Liberation Mono"));
    QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("DejaVu Sans"));
}

// An MDI child opened by the action inside the main window: measured as it stands, then closed.
Seen TestTextFit::mdi(const std::function<void()> &action, const std::function<void(QWidget *)> &step)
{
    QMdiArea *area = m_main->findChild<QMdiArea *>();
    const auto before = area->subWindowList();
    action();
    Seen seen;
    for (QMdiSubWindow *sub : area->subWindowList()) {
        if (before.contains(sub)) { continue; }
        if (step) { step(sub->widget()); }
        settle(sub);
        QCoreApplication::processEvents();
        seen.window = sub->widget()->objectName();
        seen.size = sub->widget()->size();
        seen.clips = clipsIn(sub->widget());
        sub->close();
        QCoreApplication::processEvents();
    }
    return seen;
}

QList<WindowCase> TestTextFit::cases()
{
    using namespace ThisApp;
    const int salesId = idOf(QStringLiteral("Select Max(VoucherID) From Vouchers Where VoucherTypeID=7"));
    const int customer = idOf(QStringLiteral("Select Max(AccountID) From Accounts Where BaseGroupID=27 And GSTNo<>''"));
    const int receipt = idOf(QStringLiteral("Select Max(TransID) From Trans Where VoucherTypeID=3"));
    const int journal = idOf(QStringLiteral("Select Max(TransID) From Trans Where VoucherTypeID=1"));

    QList<WindowCase> list;
    auto add = [&list](const QByteArray &name, std::function<Seen()> open) { list.append({name, std::move(open)}); };

    add("login", [] { return modalWindow<frmLogin>(); });
    add("main window", [this] {
        keepPicture();
        Seen s;
        s.window = m_main->objectName();
        s.size = m_main->size();
        s.clips = clipsIn(m_main.get());
        return s;
    });
    for (int kind : {1, 2, 11, 12, 13, 14, 15, 16, 27, 28, 41, 42, 43, 44, 51, 52, 61, 62, 63, 64, 65, 66}) {
        add(QByteArray("list ") + QByteArray::number(kind), [this, kind] { return mdi([kind] { OpenListWindow(kind); }, showRows); });
    }
    add("company", [] { return modal([] { OpenCompanyForm(1, 2); }); });
    add("user", [] { return modal([] { OpenUserForm(1, 2); }); });
    add("goods", [] { return modal([] { OpenProductForm(-1, 1, false); }); });
    add("service", [] { return modal([] { OpenProductForm(-1, 1, true); }); });
    add("customer", [customer] { return modal([customer] { OpenCustomerForm(customer, 2); }); });
    add("new supplier", [] { return modal([] { OpenSupplierForm(-1, 1); }); });
    add("transporter", [] { return modal([] { OpenTransporterForm(-1, 1); }); });
    add("finance company", [] { return modal([] { OpenFinanceCompanyForm(-1, 1); }); });
    add("ledger account", [] { return modal([] { OpenAccountForm(-1, 1); }); });
    add("account group", [] { return modal([] { OpenAccountGroupForm(-1, 1); }); });
    for (int vt : {7, 6, 9, 8}) {
        add(QByteArray("new invoice ") + QByteArray::number(vt), [vt] { return modal([vt] { OpenInvoiceForm(vt, -1, 1); }); });
    }
    add("cash invoice", [] {
        return modal([] { OpenInvoiceForm(7, -1, 1); }, [](QDialog *d) {
            d->findChildren<QRadioButton *>(QStringLiteral("optPayMode")).at(0)->click();
        });
    });
    add("financed invoice", [] {
        return modal([] { OpenInvoiceForm(7, -1, 1); }, [](QDialog *d) {
            d->findChild<QCheckBox *>(QStringLiteral("chkIsFinance"))->click();
        });
    });
    add("sales invoice", [salesId] { return modal([salesId] { OpenInvoiceForm(7, salesId, 2); }); });
    for (int vt : {2, 3, 10, 11, 12}) {
        add(QByteArray("new voucher ") + QByteArray::number(vt), [vt] { return modal([vt] { OpenVoucherForm(vt, -1, 1); }); });
    }
    add("receipt", [receipt] { return modal([receipt] { OpenVoucherForm(3, receipt, 2); }); });
    add("new journal", [] { return modal([] { OpenVoucherForm(1, -1, 1); }); });
    add("journal", [journal] { return modal([journal] { OpenVoucherForm(1, journal, 2); }); });
    add("settlement", [customer] {
        return modalWindow<frmAddEdit_AgainstRef>([customer](frmAddEdit_AgainstRef &w) {
            w.Connect_VoucherRef(1, 3, customer, Currency(2500), QString(), 1);
        });
    });
    add("stock journal", [] { return modal([] { OpenStockJournalForm(-1, 1); }); });
    add("stock transfer", [] { return modal([] { OpenStockTransferForm(-1, 1); }); });
    for (int kind : {1, 6, 7, 8, 9, 11, 21}) {
        add(QByteArray("listing report ") + QByteArray::number(kind),
            [kind] { return modal([kind] { OpenListingReport(kind); }, [](QDialog *d) { showRows(d); }); });
    }
    add("quick ledger", [customer] { return modal([customer] { OpenQuickLedger(customer); }); });
    add("outstanding", [] {
        return modal([] {
            frmRpt_Outstanding w;
            ThisApp::ShowModal(&w);
        }, [](QDialog *d) { showRows(d); });
    });
    add("GSTR-1 summary", [this] { return mdi([] { frmChild_Reports::ShowInstance(); }); });
    add("query report", [] {
        return modalWindow<frmRpt_QueryBased>([](frmRpt_QueryBased &w) {
            w.Connect_QBReports(1, QStringLiteral("Select AccountID, AccountName, City, OpeningBalance From Accounts"), QString(),
                                QStringLiteral("Parties"), true, QStringLiteral("3"));
        });
    });
    add("tree report", [] {
        return modalWindow<frmRpt_Tree>([](frmRpt_Tree &w) {
            w.Connect_TreeReport(1, vb::Today(), vb::Today(), QString(), 0, QString(), 0, QStringLiteral("Tree"));
        });
    });
    add("VAT/CST register", [] {
        return modal([] {
            frmRpt_VATCST w;
            ThisApp::ShowModal(&w);
        }, [](QDialog *d) { showRows(d); });
    });
    add("GSTR print", [] { return modalWindow<frmPrint_GSTR>([](frmPrint_GSTR &w) { w.Connect_PrintGSTR(1); }); });
    add("invoice print", [salesId] { return modal([salesId] { OpenInvoicePrint(salesId, 7); }); });
    add("grid print", [] {
        return modal([] {
            QeFlexGrid grid;
            grid.setFormatString(QStringLiteral("Party|City|Amount"));
            frmPrint_Grid w;
            w.Connect_Print_Grid(1, &grid, QStringLiteral("Parties"), 0, -1, 1);
            ThisApp::ShowModal(&w);
        });
    });
    add("mail", [] {
        return modalWindow<frmMailIt>([](frmMailIt &w) {
            w.Connect_mailIt(QStringLiteral("accounts@example.in"), QStringLiteral("Invoice"), QStringLiteral("Dear Sir"), QString(), 1);
        });
    });
    add("Tally transfer", [this] { return mdi([] { frmChild_Tally::ShowTallyWindow(); }, showRows); });
    add("Tally import", [] { return modalWindow<frmImportTally>(); });
    for (int kind : {6, 21, 22, 26}) {
        add(QByteArray("setup list ") + QByteArray::number(kind), [kind] { return modal([kind] { OpenSetupList(kind); }); });
    }
    for (int kind : {1, 5, 7, 8, 9, 16, 17, 18, 103, 105, 114, 119}) {
        add(QByteArray("pick list ") + QByteArray::number(kind), [kind] {
            return modal([kind] {
                int id = 0;
                QString name;
                PickFromPopup(kind, id, name);
            });
        });
    }
    add("product line", [] {
        return modalWindow<frmPopup_SelProd>([](frmPopup_SelProd &w) { w.Connect_SelProd(7, 1, 1, Currency(12), 1, QString()); });
    });
    add("DB tools", [] { return modalWindow<frmDBTools>(); });
    add("feedback", [] { return modalWindow<frmFeedback>(); });
    add("support", [] { return modalWindow<frmSupport>(); });
    add("about", [] { return modalWindow<frmSplash>(); });
    add("welcome", [] { return modalWindow<frmOneShow>(); });
    return list;
}

void TestTextFit::windows_data()
{
    QTest::addColumn<int>("index");
    const QList<WindowCase> all = cases();
    for (int i = 0; i < all.size(); ++i) { QTest::newRow(all[i].name.constData()) << i; }
}

void TestTextFit::windows()
{
    QFETCH(int, index);
    const Seen seen = cases().at(index).open();
    QVERIFY2(!seen.window.isEmpty(), "no window opened");
    QVERIFY2(seen.clips.isEmpty(), qPrintable(seen.window + QStringLiteral(" at %1 x %2 cuts:\n  ").arg(seen.size.width()).arg(seen.size.height())
                                              + seen.clips.join(QStringLiteral("\n  "))));
}

// The screen is a laptop's 1366 x 768 at 96 dpi, so windows open as a user sees them.
int main(int argc, char *argv[])
{
    QTemporaryDir dir;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        const QString config = dir.filePath(QStringLiteral("screen.json"));
        QFile f(config);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768,
                        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            f.close();
        }
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestTextFit t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_textfit.moc"
