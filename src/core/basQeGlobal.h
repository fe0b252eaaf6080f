#pragma once
// Procedures every window shares: SQL text cleaning, money and date texts, financial years,
// key filters, e-mail and mobile checks, and the open, save and folder dialogs.

#include "platform/Currency.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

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
bool IsNumericKey(int keyCode, bool allowPoint, bool allowMinus = false);
bool IsAlphaNumericKey(int &keyCode);
bool IsValidEmail(const QString &text);
bool IsValidMobile(const QString &text);

// ---- common dialogs ----
QString ShowOpenDialog(int preset, const QString &startFolder = QString());
QString ShowSaveDialog(int preset, const QString &startFolder = QString());
QString ShowFolderDialog();

} // namespace basQeGlobal
