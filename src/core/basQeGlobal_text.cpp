#include "core/basQeGlobal.h"

#include "platform/QeText.h"
#include "platform/VB.h"

namespace basQeGlobal {

QString GetCleanText(const QString &text, int maxLength, bool allowPercent, bool allowLineBreaks)
{
    // Only the blank is trimmed here; tabs and line breaks at the ends go in the later step.
    QString s = vb::Trim(text);
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    if (!allowPercent) { s.remove(QLatin1Char('%')); }
    if (!allowLineBreaks) {
        s.remove(QLatin1Char('\t')).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    }
    // A NUL ends the SQL text early, and a half of a surrogate pair cannot be stored: neither
    // is a character anyone typed on purpose.
    s.remove(QChar(0));
    s = QeText::WithoutLoneSurrogates(s);
    if (maxLength > 0 && s.size() > maxLength) {
        // Never part of a character as a reader sees it (a letter without its marks, half an
        // emoji or a flag).
        s = QeText::LeftWhole(s, maxLength);
        // A cut between the two apostrophes of a doubled pair would leave a lone apostrophe
        // that ends the quoted SQL text early; drop the half pair instead.
        qsizetype run = 0;
        for (qsizetype i = s.size() - 1; i >= 0 && s[i] == QLatin1Char('\''); --i) { ++run; }
        if (run % 2 == 1) { s.chop(1); }
    }
    return s;
}

QString FormatMoney(Currency amount, bool zeroAsEmpty, bool grouped)
{
    if (amount.isZero()) {
        return zeroAsEmpty ? QString() : QStringLiteral("0.00");
    }
    return vb::Format(amount, grouped ? QStringLiteral("##,##,###.00") : QStringLiteral("#.00"));
}

QString FormatDate(const QDateTime &date, bool dashes)
{
    return vb::Format(date, dashes ? QStringLiteral("dd-MM-yyyy") : QStringLiteral("dd/MM/yyyy"));
}

QString FormatDateTimeText(const QDateTime &dateTime, bool fileNameSafe)
{
    return vb::Format(dateTime, fileNameSafe ? QStringLiteral("dd-MM-yyyy HH-nn")
                                             : QStringLiteral("dd-MM-yyyy HH:nn"));
}

QString FormatDateWithSeparator(const QDateTime &date, bool shortForm, const QString &separator)
{
    QString pattern;
    if (separator == QLatin1String("-")) {
        pattern = shortForm ? QStringLiteral("dd-MMM") : QStringLiteral("dd-MMM-yyyy");
    } else {
        // The separator is literal text, not a pattern character.
        const QString s = QLatin1Char('"') + separator + QLatin1Char('"');
        pattern = shortForm ? QStringLiteral("dd") + s + QStringLiteral("MM")
                            : QStringLiteral("dd") + s + QStringLiteral("MM") + s + QStringLiteral("yyyy");
    }
    return vb::Format(date, pattern);
}

QString GetFinYearLabel(const QDateTime &date, bool shortForm)
{
    const int y = date.date().year();
    const int m = date.date().month();
    const int start = (m <= 3) ? y - 1 : y;
    const int end = start + 1;
    if (shortForm) {
        return QString::number(start - 2000) + QLatin1Char('-') + QString::number(end - 2000);
    }
    return QString::number(start).rightJustified(4, QLatin1Char('0')) + QLatin1Char('-')
         + QString::number(end - 2000);
}

QDateTime GetFinYearStart()
{
    const QDate today = vb::Today().date();
    const int y = today.month() >= 4 ? today.year() : today.year() - 1;
    return vb::MakeDate(y, 4, 1);
}

QString NullToText(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) { return QString(); }
    QString s;
    if (value.metaType() == QMetaType::fromType<Currency>()) {
        s = value.value<Currency>().toPlainText();
    } else if (value.metaType().id() == QMetaType::Double) {
        s = Currency::fromDouble(value.toDouble()).toPlainText();
    } else if (value.metaType().id() == QMetaType::QDateTime) {
        s = vb::GeneralDateText(vb::CDate(value));
    } else {
        s = value.toString();
    }
    return s.trimmed();
}

QString GetTextBetween(const QString &text, const QString &startMarker, const QString &endMarker)
{
    const qsizetype a = text.indexOf(startMarker, 0, Qt::CaseSensitive);
    if (a < 0) { return QString(); }
    const qsizetype b = text.indexOf(endMarker, a, Qt::CaseSensitive);
    if (b < 0) { return QString(); }
    const qsizetype from = a + startMarker.size();
    if (b < from) { return QString(); }   // the end marker lies inside the start marker
    return text.mid(from, b - from);
}

bool IsValidEmail(const QString &text)
{
    if (text.isEmpty() || !text.contains(QLatin1Char('@')) || !text.contains(QLatin1Char('.'))) {
        return false;
    }
    if (text.count(QLatin1Char('@')) != 1) { return false; }
    for (QChar ch : text) {
        const int c = ch.unicode();
        if ((c >= 32 && c <= 44) || c == 47 || (c >= 58 && c <= 63) || (c >= 91 && c <= 94)
            || c == 96 || c >= 123) {
            return false;
        }
    }
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    const QString local = text.left(at);
    const QString domain = text.mid(at + 1);
    if (local.isEmpty() || domain.isEmpty()) { return false; }
    if (domain.startsWith(QLatin1Char('.')) || domain.endsWith(QLatin1Char('.'))) { return false; }
    return true;
}

bool IsValidMobile(const QString &text)
{
    const QString t = vb::Trim(text);
    if (t.size() != 10) { return false; }
    const QChar f = t[0];
    if (f != QLatin1Char('9') && f != QLatin1Char('8') && f != QLatin1Char('7')) { return false; }
    return vb::IsNumeric(t);
}

} // namespace basQeGlobal
