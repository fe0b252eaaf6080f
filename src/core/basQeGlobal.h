#pragma once
// Procedures every window shares: SQL text cleaning, money and date texts, financial years,
// key filters, e-mail and mobile checks, and the open, save and folder dialogs.

#include "platform/Currency.h"
#include "platform/QeEntryHabits.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <functional>

class QWidget;

namespace basQeGlobal {

// ---- text, number and date helpers ----
QString GetCleanText(const QString &text, int maxLength = 0, bool allowPercent = true,
                     bool allowLineBreaks = false);
QString FormatMoney(Currency amount, bool zeroAsEmpty = true, bool grouped = false);
QString FormatDate(const QDateTime &date, bool dashes = false);
QString FormatDateTimeText(const QDateTime &dateTime, bool fileNameSafe = false);
QString FormatDateWithSeparator(const QDateTime &date, bool shortForm, const QString &separator);
QString GetFinYearLabel(const QDateTime &date, bool shortForm = true);
QDateTime GetFinYearStart();
QString NullToText(const QVariant &value);
QString GetTextBetween(const QString &text, const QString &startMarker, const QString &endMarker);
// The key classifiers live with the key filters that use them.
using QeEntryHabits::IsNumericKey;
using QeEntryHabits::IsAlphaNumericKey;
bool IsValidEmail(const QString &text);
bool IsValidMobile(const QString &text);

// ---- common dialogs ----
QString ShowOpenDialog(int preset, const QString &startFolder = QString());
QString ShowSaveDialog(int preset, const QString &startFolder = QString());
QString ShowFolderDialog();

// ---- start-up and shut-down ----
// Sets the program's short-date format (every "system short date" text follows it).
bool SetSystemShortDateFormat(const QString &format);
// Unloads every open window, newest first, and ends the program.
void UnloadAllAndEnd();
// True once UnloadAllAndEnd has run.
bool ProgramEnded();
// The program's windows in the order they were loaded; windows add themselves.
void RegisterForm(QWidget *form);
QList<QWidget *> LoadedForms();
// Tests stand in for ending the process.
void SetEndHook(std::function<void()> hook);
void ResetProgramEnded();

// ---- form and combo helpers ----
void CenterForm(QWidget *form);
int GetComboItemData(QWidget *list);
void SelectComboByItemData(QWidget *list, int id);
void AddComboItem(QWidget *list, const QString &text, int id);
void FillComboFromSQL(QWidget *list, const QString &sql, bool selectFirstItem, int idToSelect,
                      bool showColumnHeaders = false, int dropDownWidth = 5000);
bool IsDataBoundList(QWidget *control);
void SetBusy(QWidget *form, bool busy);

// A window busy while the object lives: SetBusy on as it is made and off as it ends, however
// the work between ends. When an error passes through, no waiting events run as it ends: the
// error is on its way to be reported.
class BusyScope {
public:
    explicit BusyScope(QWidget *form);
    ~BusyScope();
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;
    // Ends the busy state before the scope does (work after it that the user may meet, such
    // as a message); the scope's end then does nothing.
    void End();

private:
    void leave(bool runEvents);

    QPointer<QWidget> m_form;
    bool m_busy = true;
    int m_errorsBefore;   // errors already passing when the scope began
};

// The wait cursor while the object lives, put back as it ends, however the work ends.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
    // Puts the cursor back before the scope ends (a message after the work).
    void End();

private:
    bool m_on = true;
};

QString GetControlSetting(QWidget *control, const QVariant &defaultValue, const QString &suffix = QString());
void SaveControlSetting(QWidget *control, const QVariant &value, const QString &suffix = QString());
// The window (form) a control belongs to: its dialog, or the MDI child that holds it.
QWidget *FormOf(QWidget *control);

// ---- saves ----
// The message of a save the database refused: when the database file could not be written (it
// or its folder is read-only, it was removed or replaced while open, its disk is full, it is
// damaged) a message that says so and names the file; otherwise the window's own text, for the
// faults it names (a duplicate or invalid entry, a lost connection). The first form judges the
// last Execute_TransactionQueries or ExecuteQuery of cSQL that failed, the second an error the
// save raised on its way (a record set's write, a key read before the statements are built);
// an error that is not the database's gives the window's own text.
QString SaveFailureText(const QString &ownText);
QString SaveFailureText(const QString &ownText, const std::exception &error);
// A figure a save works out (a line's amount, a total) and would store: the message naming it and
// the largest figure the books keep when it lies past that figure either side of zero (the
// overflow state too), as the amount boxes word it ("Net Amount can not be more than
// 99,99,99,99,999.99."); empty when the books keep it. An amount against the largest amount, a
// rate or a quantity against the largest rate.
QString AmountPastLargest(const QString &name, Currency amount);
QString RatePastLargest(const QString &name, Currency rate);

// ---- logs and form post ----
bool WriteSQLLog(const QString &headingLine, const QStringList *queries, bool plain, QString &fileName);
int AddEditDeleteLog(QStringList &queries, int voucherId, int voucherTypeId, int logTypeId,
                     QString reason, const QString &promptText);
QString HttpPostForm(const QString &url, const QByteArray &body);

} // namespace basQeGlobal

// Combo boxes bound to a record set. The program's combos are plain, so these serve them
// through the plain branch.
namespace basDBCombo {
void BoundToCombo(QWidget *list, const QString &sql, int dropDownWidth, bool selectFirst, int idToSelect,
                  bool showColumnHeaders);
void SelectBoundItem(QWidget *list, const QVariant &value);
int GetBoundValue(QWidget *list);
void ClearComboSelection(QWidget *list);
} // namespace basDBCombo
