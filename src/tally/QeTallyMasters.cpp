/*
 * Cleans the master names read from Tally, judges whether each master can be added, and counts
 * which distinct masters were added. Count keys each master by its kind and its cleaned,
 * upper-cased stored name, and keeps one added-or-not flag per key for its message.
 */
#include "tally/QeTallyMasters.h"

#include "core/basQeGlobal.h"
#include "platform/VB.h"

#include <algorithm>

namespace QeTallyMasters {

// Drops tabs and line ends anywhere in the text, not only at its ends, then trims: "Sa\nles "
// becomes "Sales".
QString TallyName(const QString &text)
{
    QString s = text;
    s.remove(QLatin1Char('\t')).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    return vb::Trim(s);
}

// "Primary" stands for no parent, so it reads as empty; a stock item whose unit is "Primary" is
// judged NoUnit.
QString LookupName(const QString &value)
{
    const QString name = TallyName(value);
    return name == QLatin1String("Primary") ? QString() : name;
}

QString SqlText(const QString &name) { return basQeGlobal::GetCleanText(name, 0, true, false); }

// Undoes the doubled apostrophes SqlText gives, so that the key follows the stored text.
QString StoredText(const QString &name) { return SqlText(name).replace(QLatin1String("''"), QLatin1String("'")); }

QString NameKey(const QString &stored) { return stored.toUpper(); }

Verdict Judge(const Master &master, Route route)
{
    if (master.name.isEmpty()) { return Verdict::NoName; }
    if (master.kind == Kind::Ledger) {
        // From a master file, a ledger named Cash, Purchase or Sales in any case passes even
        // without a group.
        if (route == Route::MasterFile) {
            const QString lower = master.name.toLower();
            if (lower == QLatin1String("cash") || lower == QLatin1String("purchase") || lower == QLatin1String("sales")) {
                return Verdict::Passed;
            }
        }
        if (master.group.isEmpty()) { return Verdict::NoGroup; }
        return master.name.size() > kNameWidth ? Verdict::NameTooLong : Verdict::Add;
    }
    if (LookupName(master.unit).isEmpty()) { return Verdict::NoUnit; }
    const int width = route == Route::MasterFile ? kProductCodeWidth : kNameWidth;
    return master.name.size() > width ? Verdict::NameTooLong : Verdict::Add;
}

QString Count::key(Kind kind, const QString &name)
{
    // Each unnamed master gets its own key ("\n1", "\n2"), so unnamed masters never merge with
    // each other or with named keys, which begin "L\n" or "S\n".
    if (name.isEmpty()) { return QStringLiteral("\n%1").arg(++m_unnamed); }
    return (kind == Kind::Ledger ? QStringLiteral("L\n") : QStringLiteral("S\n")) + NameKey(StoredText(name));
}

void Count::LeftOut(Kind kind, const QString &name)
{
    const QString k = key(kind, name);
    // Leaving a master out never undoes an earlier Added, while Added and Lost overwrite the flag.
    if (!m_added.contains(k)) { m_added.insert(k, false); }
}

void Count::Added(Kind kind, const QString &name) { m_added.insert(key(kind, name), true); }

void Count::Lost(Kind kind, const QString &name) { m_added.insert(key(kind, name), false); }

qsizetype Count::NotAdded() const { return std::count(m_added.cbegin(), m_added.cend(), false); }

QString Count::Message() const
{
    const qsizetype notAdded = NotAdded();
    if (notAdded == 0) { return QString(); }
    return QStringLiteral("%1 Of %2 New Ledgers And Stock Items Could Not Be Added").arg(notAdded).arg(Found());
}

} // namespace QeTallyMasters
