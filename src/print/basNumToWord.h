#pragma once
// Amounts in words for the amount line of invoices ("Four Lakh Eight Thousand ... Only", Indian
// grouping with lakh and crore) and vouchers (international grouping with million and billion),
// and the same amount written in figures with digit grouping and a sign style.

#include "platform/Currency.h"

#include <QString>
#include <QStringList>

namespace basNumToWord {

// The word tables: units 0..9 ("Zero".."Nine"), teens 1..9 ("Eleven".."Ninteen", index 0
// unused) and tens 1..9 ("Ten".."Ninety", index 0 unused).
const QStringList &UnitWords();
const QStringList &TeenWords();
const QStringList &TenWords();

// amountText may carry thousands separators, parentheses, "Dr " or "Cr ".
// indianGrouping: crore / lakh / thousand, else billion / million / thousand.
// signStyle empty (or blanks): words; otherwise figures, a negative amount marked by the style:
// "-" a minus sign, "(" parentheses, "D" "Dr " (and "Cr " before a positive amount).
// separators: in figures, "," between digit groups. blankZero: in figures, zero gives "" (true)
// or "0.00" (false).
QString AmountInWords(const QString &amountText, bool indianGrouping, const QString &unitName,
                      const QString &fractionName, const QString &signStyle, bool separators,
                      bool blankZero = true);
QString AmountInWords(Currency amount, bool indianGrouping, const QString &unitName = QString(),
                      const QString &fractionName = QString(), const QString &signStyle = QString(),
                      bool separators = false, bool blankZero = true);

// The text of a signed amount with exactly two decimals ("-2750.50" for "(2,750.50)").
QString CleanAmountText(const QString &text);

// Appends the words of a number 0..999 to t.
void HundredsToWords(int n, QString &t, const QStringList &units, const QStringList &teens,
                     const QStringList &tens);

// Moves the last `count` characters of text into piece (all of it when shorter).
void CutRightDigits(QString &text, QString &piece, int count);

// Every occurrence of search replaced, left to right, without rescanning what was inserted.
QString ReplaceAll(const QString &text, const QString &search, const QString &replacement);

} // namespace basNumToWord
