#pragma once
// The handful of runtime services the program's windows and modules have always leaned on:
// Val, Format, date values and their texts, colour values and twips. Every text here is
// produced in a fixed English form, whatever the user's locale says.

#include "platform/Currency.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <string>
#include <vector>

namespace vb {

// ---- numbers -------------------------------------------------------------------------------

// Val: reads the number at the start of a text. Blanks, tabs and line feeds anywhere are
// skipped; "&H" and "&O" prefixes read hexadecimal and octal; reading stops at the first
// character that cannot continue the number; no number gives 0.
double Val(const QString &text);
// Val read straight into the fixed-point type (no detour through double for plain decimals).
Currency ValCur(const QString &text);
// A number as a 32-bit whole number, cut towards zero as a plain conversion cuts it; nullopt
// for a NaN or a value outside the 32-bit range (where a plain conversion is undefined).
// Money and its texts convert with Currency::toIntHalfEven instead.
std::optional<int> ToInt32(double value);
// Val of a text as a 32-bit whole number, cut towards zero; `none` when it is no such number.
inline int ValInt(const QString &text, int none = 0) { return ToInt32(Val(text)).value_or(none); }

// VB's IsNumeric on a text: blanks around, an optional sign, digits with at most one ".",
// an optional exponent; also "&H.." forms.
bool IsNumeric(const QString &text);

// VB's Trim, LTrim and RTrim: only the blank (space) is removed, not tabs or line breaks.
QString Trim(const QString &text);
QString LTrim(const QString &text);
QString RTrim(const QString &text);

// VB's CStr of a value: null gives "", money its plain decimal text ("1234.5"), dates their
// general date text, flags "True"/"False", everything else its natural text.
QString CStr(const QVariant &value);

// ---- dates ---------------------------------------------------------------------------------
// Dates are QDateTime values without a time zone of their own (kept in Qt::UTC so that no
// daylight-saving rule moves them); use these helpers to make them.

QDateTime MakeDate(int year, int month, int day);
QDateTime MakeDateTime(int year, int month, int day, int hour, int minute, int second);
QDateTime Now();
QDateTime Today();
QDateTime DateOnly(const QDateTime &dt);     // the same day at midnight
// Midnight of 30 December 1899: the date value 0.
QDateTime DayZero();
// 1 January 1900: the value the program stores for "no date".
QDateTime NoDate();
bool IsDayZero(const QDateTime &dt);

// The one text form of dates in the database: "yyyy-MM-dd HH:mm:ss".
QString SqlDateText(const QDateTime &dt);
// The same text in single quotes, for SQL statements.
QString SqlDate(const QDateTime &dt);
// Reads the database text form (also "yyyy-MM-dd" alone); invalid text gives an invalid value.
QDateTime FromSqlDateText(const QString &text);
// Reads a date typed or shown in the program's short-date form, the database form, or
// "dd/MM/yyyy" style texts with "-" or "/" separators. Invalid gives an invalid value.
QDateTime CDate(const QVariant &value);
bool IsDate(const QVariant &value);

// The program's short-date format ("M/d/yyyy" once start-up has set it) and the texts that
// follow it.
QString ShortDateFormat();
void SetShortDateFormat(const QString &format);
QString ShortDateText(const QDateTime &dt);
// VB's general date text: short date, plus " h:mm:ss AM" when there is a time of day; the
// zero date gives the time alone.
QString GeneralDateText(const QDateTime &dt);

// Whole days from a to b (b - a), as VB's DateDiff("d", a, b).
qint64 DaysBetween(const QDateTime &a, const QDateTime &b);
QDateTime AddDays(const QDateTime &dt, qint64 days);
QDateTime AddMonths(const QDateTime &dt, int months);

// ---- Format -------------------------------------------------------------------------------

// Date patterns: d dd ddd dddd, m mm (month, or minutes right after an hour), M MM MMM MMMM,
// yy yyyy, h hh H HH, n nn, s ss, AM/PM; "/" and ":" are written as themselves; any other
// character is copied.
QString Format(const QDateTime &dt, const QString &pattern);
// A date pattern read once, to format many dates alike (a column of a list, a query's Format
// over its rows): format() gives the text Format gives.
class DatePattern {
public:
    explicit DatePattern(const QString &pattern);
    QString format(const QDateTime &dt) const;
    // The text of a valid date and time given by its parts, appended as UTF-8.
    void appendUtf8(std::string &out, int year, int month, int day, int hour, int minute, int second) const;

private:
    enum Kind : unsigned char { Literal, Day, Month, Minute, Year, Hour, Second, Quarter, Week, AmPm, AP };
    struct Token {
        Kind kind;
        int count;          // letters in the run; for AM/PM and A/P, 1 when written in lower case
        std::string text;   // a literal's UTF-8
    };
    std::vector<Token> m_tokens;
    bool m_twelveHour = false;
};
// Number patterns: "#" optional digit, "0" digit, "." decimal point, "," grouping ("##,##,###"
// groups the Indian way, "#,##0" by threes), "%" a hundredfold figure, other characters, "quoted"
// text and \escaped characters copied where they stand. Commas right before the point, or
// ending the figure (no digit place after them: "#,##0.00,,"), divide it by a thousand each.
// The figure is rounded once, from the value given, to the places its section shows, halves
// away from zero: a double stands for the decimal of its fifteen significant digits (1.005 is
// 1.005, as written), a currency value for its four places. Up to four sections
// "positive;negative;zero;null": a value below zero is written in the negative section without
// its minus (the section carries its own marks, "(#,##0.00)"), zero in the zero section; a
// section missing or blank leaves the value to the first, where a negative one gets a "-" before
// all else. A value its section shows as zero ("0.00" for 0.001) counts as zero; a section that
// shows no digits ("-") keeps its value.
QString Format(Currency value, const QString &pattern);
QString Format(double value, const QString &pattern);
// A value of any kind: dates go to the date form, numbers to the number form, text is tried as
// a number (rounded from the digits it writes), then as a date, else copied; no value gives the
// null section of a number pattern (its fourth), else nothing.
QString FormatVariant(const QVariant &value, const QString &pattern);
// The decimal text of a whole number, as QString::number writes it, appended to a byte string.
void AppendWholeNumber(std::string &out, qint64 v);

// ---- colours and sizes ---------------------------------------------------------------------

// A colour value as the forms store them: &HBBGGRR&; system colours (&H80000000 | index) map to
// the application palette.
QColor ToQColor(quint32 vbColor);
// Back to the stored form (never a system colour).
quint32 FromQColor(const QColor &c);

// 15 twips make one pixel at 96 dots per inch.
inline int TwipsToPixels(double twips) { return int(twips / 15.0 + (twips >= 0 ? 0.5 : -0.5)); }
inline int PixelsToTwips(double pixels) { return int(pixels * 15.0 + (pixels >= 0 ? 0.5 : -0.5)); }

} // namespace vb
