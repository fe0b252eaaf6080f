// The message a refused save shows: the database file's fault when the file could not be
// written, the window's own text for everything else. The file is judged by QeDbFile. And the
// message of a figure a save would store past the largest the books keep.
#include "core/basQeGlobal.h"

#include "core/QeGlobals.h"
#include "core/clsQeSQLServer.h"
#include "platform/QeFigure.h"

namespace basQeGlobal {

namespace {
QString judged(const QString &ownText, int code, const QString &detail)
{
    if (!cSQL) { return ownText; }
    const QeDbFile::Fault fault = cSQL->WriteFault(code);
    if (fault == QeDbFile::Fault::None) { return ownText; }
    return QeDbFile::SaveMessage(fault, cSQL->DatabaseFile(), detail);
}

// The figure rule's refusal of a worked-out value: the rule's largest figure either side of zero,
// every decimal the books keep; the overflow state lies past the largest.
QString pastLargest(QeFigure::Rule rule, Currency value)
{
    rule.minimum = -rule.maximum;
    rule.decimals = 4;
    if (value.isOverflow()) { value = rule.maximum + Currency::fromRaw(1); }
    if (value >= rule.minimum && value <= rule.maximum) { return QString(); }
    return QeFigure::Refusal(value.toPlainText(), rule);
}
} // namespace

QString SaveFailureText(const QString &ownText)
{
    if (!cSQL) { return ownText; }
    return judged(ownText, cSQL->LastWriteCode(), cSQL->LastError());
}

QString SaveFailureText(const QString &ownText, const std::exception &error)
{
    const auto *database = dynamic_cast<const QeSqlError *>(&error);
    return database ? judged(ownText, database->number(), database->description()) : ownText;
}

QString AmountPastLargest(const QString &name, Currency amount)
{
    return pastLargest(QeFigure::Amount(name), amount);
}

QString RatePastLargest(const QString &name, Currency rate) { return pastLargest(QeFigure::Rate(name), rate); }

} // namespace basQeGlobal
