// Window placement, busy state, combo boxes by item data, remembered control values, and the
// program's start and end.
#include "core/basQeGlobal.h"

#include "core/QeGlobals.h"
#include "core/clsQeSQLServer.h"
#include "platform/QeWindowActs.h"
#include "platform/MsgBox.h"
#include "platform/Settings.h"
#include "platform/VB.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <cstdlib>
#include <exception>

namespace basQeGlobal {

namespace {
// Holds each window given to RegisterForm, in load order. An entry turns null when its window is
// destroyed, so readers skip null entries or prune them rather than trust the count.
QList<QPointer<QWidget>> g_forms;
// Set by UnloadAllAndEnd and cleared only by ResetProgramEnded.
bool g_ended = false;
// When set, UnloadAllAndEnd calls this in place of QCoreApplication::exit.
std::function<void()> g_endHook;

QComboBox *asCombo(QWidget *w) { return qobject_cast<QComboBox *>(w); }
QListWidget *asList(QWidget *w) { return qobject_cast<QListWidget *>(w); }
} // namespace

// ---- start-up and shut-down ----

bool SetSystemShortDateFormat(const QString &format)
{
    // An empty format is refused and leaves the current short-date format as it was.
    if (format.isEmpty()) { return false; }
    vb::SetShortDateFormat(format);
    return true;
}

void RegisterForm(QWidget *form)
{
    // Dead entries are dropped first, so the list does not fill with null pointers. A window
    // registered twice keeps its first place.
    g_forms.removeAll(nullptr);
    if (form && !g_forms.contains(form)) { g_forms.append(form); }
}

QList<QWidget *> LoadedForms()
{
    QList<QWidget *> out;
    for (const auto &f : g_forms) {
        if (f) { out.append(f.data()); }
    }
    return out;
}

void SetEndHook(std::function<void()> hook) { g_endHook = std::move(hook); }
bool ProgramEnded() { return g_ended; }
void ResetProgramEnded() { g_ended = false; }

void UnloadAllAndEnd()
{
    g_ended = true;
    // Newest first; a window that took others with it leaves gaps, which are skipped.
    for (int i = int(g_forms.size()) - 1; i >= 0; --i) {
        // Anything a close runs may shorten the list, for example a RegisterForm that prunes dead
        // entries. An index past the current end is therefore skipped rather than read.
        if (i >= g_forms.size()) { continue; }
        // A guarded local copy: close may destroy the window, and the second check then keeps
        // deleteLater off a dead pointer.
        QPointer<QWidget> w = g_forms[i];
        if (!w) { continue; }
        // An exception from one window's close is swallowed, so the remaining windows are still
        // unloaded.
        try {
            w->close();
            if (w) { w->deleteLater(); }
        } catch (...) {
        }
    }
    // deleteLater only queues each deletion, so the list is emptied here while the windows are
    // still removed later by the event loop.
    g_forms.clear();
    if (g_endHook) {
        g_endHook();
        return;
    }
    // Without an application object there is no loop to end, and nothing more happens.
    if (QCoreApplication::instance()) { QCoreApplication::exit(0); }
}

// ---- form and combo helpers ----

void CenterForm(QWidget *form)
{
    if (!form) { return; }
    // A window that is not yet on a screen uses the primary one. With no screen at all, the window
    // stays where it is.
    QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen) { return; }
    const QRect s = screen->geometry();
    const QSize size = form->frameGeometry().size();
    // Centres the frame, border included, on the whole screen. For example, a 400x300 frame on a
    // 1920x1080 screen at the origin moves to (760, 390).
    form->move(s.x() + s.width() / 2 - size.width() / 2, s.y() + s.height() / 2 - size.height() / 2);
}

int GetComboItemData(QWidget *list)
{
    // A null widget, or any widget that is neither QComboBox nor QListWidget, counts as
    // data-bound. For those, GetBoundValue gives -1.
    if (IsDataBoundList(list)) { return basDBCombo::GetBoundValue(list); }
    if (QComboBox *c = asCombo(list)) {
        // No selection gives -1. Item data that is not a number gives 0 from toInt.
        return c->currentIndex() < 0 ? -1 : c->itemData(c->currentIndex()).toInt();
    }
    if (QListWidget *l = asList(list)) {
        return l->currentRow() < 0 ? -1 : l->item(l->currentRow())->data(Qt::UserRole).toInt();
    }
    return -1;
}

void SelectComboByItemData(QWidget *list, int id)
{
    if (IsDataBoundList(list)) {
        basDBCombo::SelectBoundItem(list, id);
        return;
    }
    if (QComboBox *c = asCombo(list)) {
        // An empty box is left as it is. Otherwise the first item whose data matches is chosen,
        // and the selection is cleared when none matches.
        if (c->count() == 0) { return; }
        for (int i = 0; i < c->count(); ++i) {
            if (c->itemData(i).toInt() == id) {
                c->setCurrentIndex(i);
                return;
            }
        }
        c->setCurrentIndex(-1);
    } else if (QListWidget *l = asList(list)) {
        if (l->count() == 0) { return; }
        for (int i = 0; i < l->count(); ++i) {
            if (l->item(i)->data(Qt::UserRole).toInt() == id) {
                l->setCurrentRow(i);
                return;
            }
        }
        l->setCurrentRow(-1);
    }
}

void AddComboItem(QWidget *list, const QString &text, int id)
{
    if (QComboBox *c = asCombo(list)) {
        c->addItem(text, id);
    } else if (QListWidget *l = asList(list)) {
        // Built with the list as its parent, so the list takes ownership of the item.
        auto *item = new QListWidgetItem(text, l);
        item->setData(Qt::UserRole, id);
    }
}

void FillComboFromSQL(QWidget *list, const QString &sql, bool selectFirstItem, int idToSelect,
                      bool showColumnHeaders, int dropDownWidth)
{
    if (IsDataBoundList(list)) {
        basDBCombo::BoundToCombo(list, sql, dropDownWidth, selectFirstItem, idToSelect, showColumnHeaders);
        return;
    }
    // cSQL fills the control straight from the query. dropDownWidth and showColumnHeaders play no
    // part on this path.
    cSQL->FillListCombo(list, sql, idToSelect, selectFirstItem, false);
}

bool IsDataBoundList(QWidget *control)
{
    return !(asCombo(control) || asList(control));
}

namespace {
// The cursor and the window's command buttons (tag "x" aside) of the busy state.
void showBusy(QWidget *form, bool busy)
{
    if (busy) {
        // Only the first busy call pushes the wait cursor, so nested busy calls do not stack it.
        if (!QApplication::overrideCursor()) { QApplication::setOverrideCursor(Qt::WaitCursor); }
    } else {
        // Leaving busy pops the whole override-cursor stack, including cursors pushed elsewhere.
        while (QApplication::overrideCursor()) { QApplication::restoreOverrideCursor(); }
    }
    if (form) {
        const auto buttons = form->findChildren<QPushButton *>();
        for (QPushButton *b : buttons) {
            // Buttons tagged "x" keep their enabled state through busy and idle.
            if (b->property("Tag").toString() == QLatin1String("x")) { continue; }
            b->setEnabled(!busy);
        }
    }
}
} // namespace

void SetBusy(QWidget *form, bool busy)
{
    showBusy(form, busy);
    // Runs waiting events so the cursor and button changes are drawn before the work goes on.
    QCoreApplication::processEvents();
}

// Counts the exceptions already in flight, so the destructor can tell whether a new one is
// unwinding through this scope.
BusyScope::BusyScope(QWidget *form) : m_form(form), m_errorsBefore(std::uncaught_exceptions())
{
    SetBusy(form, true);
}

// Events run only on a normal exit. While unwinding, the idle state is shown but nothing queued is
// processed.
BusyScope::~BusyScope() { leave(std::uncaught_exceptions() == m_errorsBefore); }

void BusyScope::End() { leave(true); }

void BusyScope::leave(bool runEvents)
{
    // A second leave, as when End is followed by the destructor, changes nothing.
    if (!m_busy) { return; }
    m_busy = false;
    // m_form is a QPointer, so if the window was destroyed meanwhile, only the cursor is restored.
    showBusy(m_form, false);
    if (runEvents) { QCoreApplication::processEvents(); }
}

// Unlike showBusy, this pushes a cursor every time, so each WaitCursor adds one level that its End
// pops.
WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

WaitCursor::~WaitCursor() { End(); }

void WaitCursor::End()
{
    if (!m_on) { return; }
    m_on = false;
    QApplication::restoreOverrideCursor();
}

QWidget *FormOf(QWidget *control) { return QeWindowActs::FormOf(control); }

namespace {
QString settingText(const QVariant &value)
{
    // A date or date-time with a midnight time is stored in the short-date form, and any other
    // time in the general form. Every other value goes through CStr.
    if (value.metaType().id() == QMetaType::QDateTime || value.metaType().id() == QMetaType::QDate) {
        const QDateTime d = vb::CDate(value);
        return d.time() == QTime(0, 0) ? vb::ShortDateText(d) : vb::GeneralDateText(d);
    }
    return vb::CStr(value);
}
} // namespace

QString GetControlSetting(QWidget *control, const QVariant &defaultValue, const QString &suffix)
{
    // Settings are keyed by object names, so an unnamed control or window reads the empty text
    // (and SaveControlSetting saves nothing).
    if (!control || control->objectName().isEmpty()) { return QString(); }
    QWidget *form = FormOf(control);
    if (!form || form->objectName().isEmpty()) { return QString(); }
    // The section is the control's name and the key is the window's name plus the suffix, under
    // the application name. The default's text comes back when nothing is stored.
    return vb::GetSetting(vb::AppName(), control->objectName(), form->objectName() + suffix,
                          settingText(defaultValue));
}

void SaveControlSetting(QWidget *control, const QVariant &value, const QString &suffix)
{
    if (!control || control->objectName().isEmpty()) { return; }
    QWidget *form = FormOf(control);
    if (!form || form->objectName().isEmpty()) { return; }
    // Writes the same section and key that GetControlSetting reads, so both calls must pass the
    // same suffix.
    vb::SaveSetting(vb::AppName(), control->objectName(), form->objectName() + suffix, settingText(value));
}

} // namespace basQeGlobal

namespace basDBCombo {

void BoundToCombo(QWidget *list, const QString &sql, int, bool selectFirst, int idToSelect, bool)
{
    // Only plain combos and lists exist; fill them the plain way.
    if (!list || basQeGlobal::IsDataBoundList(list)) {
        // A null or non-plain control is turned away. Only developer mode shows the message.
        if (IsDevMode) {
            vb::MsgBox(QStringLiteral("Error 438 (Object doesn't support this property or method) in procedure BoundToCombo of Module basDBCombo"));
        }
        return;
    }
    try {
        cSQL->FillListCombo(list, sql, idToSelect, selectFirst, false);
    } catch (const QeSqlError &e) {
        if (IsDevMode) {
            vb::MsgBox(QStringLiteral("Error %1 (%2) in procedure BoundToCombo of Module basDBCombo").arg(e.number()).arg(e.description()));
        }
    }
}

void SelectBoundItem(QWidget *list, const QVariant &value)
{
    // Data-bound controls are ignored. For plain ones, the value is converted to int and matched
    // against item data.
    if (!basQeGlobal::IsDataBoundList(list)) { basQeGlobal::SelectComboByItemData(list, value.toInt()); }
}

int GetBoundValue(QWidget *list)
{
    // Each helper passes only the kind of control the other does not send back, so this function
    // and GetComboItemData never call each other in a loop.
    if (!basQeGlobal::IsDataBoundList(list)) { return basQeGlobal::GetComboItemData(list); }
    return -1;
}

void ClearComboSelection(QWidget *list)
{
    // Clears only the selection and keeps the items. Other widget types are left untouched.
    if (auto *c = qobject_cast<QComboBox *>(list)) { c->setCurrentIndex(-1); }
    else if (auto *l = qobject_cast<QListWidget *>(list)) { l->setCurrentRow(-1); }
}

} // namespace basDBCombo
