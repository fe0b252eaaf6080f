// The developer SQL log, the edit log row of a voucher save, and posting a form to the web.
#include "core/basQeGlobal.h"

#include "core/QeGlobals.h"
#include "core/clsQeSQLServer.h"
#include "platform/HttpClient.h"
#include "platform/MsgBox.h"
#include "platform/QeSafeWrite.h"
#include "platform/VB.h"

#include <QFile>
#include <QRegularExpression>

namespace basQeGlobal {

namespace {
// A statement that carries a password is logged without its values.
QString loggable(const QString &query)
{
    static const QRegularExpression re(QStringLiteral("password"), QRegularExpression::CaseInsensitiveOption);
    if (!re.match(query).hasMatch()) { return query; }
    const qsizetype cut = query.indexOf(QRegularExpression(QStringLiteral("\\b(Set|Values|Where)\\b"),
                                                           QRegularExpression::CaseInsensitiveOption));
    return (cut > 0 ? query.left(cut) : QString()) + QStringLiteral("... (holds a password, not logged)");
}
} // namespace

bool WriteSQLLog(const QString &headingLine, const QStringList *queries, bool plain, QString &fileName)
{
    if (!IsDevMode) { return false; }
    fileName = fileName.isEmpty() ? QStringLiteral("qe_sql_log.txt")
                                  : fileName + QLatin1Char('_') + vb::Format(vb::Now(), QStringLiteral("ddMMMyyyyHHnnss"))
                                        + QStringLiteral(".txt");
    SQLLogFile = AppFolder + fileName;
    QByteArray out;
    auto line = [&out](const QString &s) { out += s.toUtf8() + "\r\n"; };
    if (!headingLine.isEmpty()) {
        line(QStringLiteral("Logged On ") + vb::Format(vb::Now(), QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ')
             + vb::Format(vb::Now(), QStringLiteral("HH:nn:ss")));
        line(QString());
        line(headingLine);
    }
    if (queries) {
        for (const QString &q : *queries) {
            const QString text = loggable(q);
            line(plain ? text : QStringLiteral("c.add \"") + text + QLatin1Char('"'));
        }
    }
    // A log is appended to, not written whole: through the one handle that opens it (or makes
    // it), and only when it is the user's own plain file, so no link or second name put at its
    // name leads the lines into another file. It holds the statements' values, so, like the
    // database and its backups, only its owner may read it: created so from the start whatever
    // the umask, and an older log is narrowed before anything more is written.
    QeSafeWrite::Options ownerOnly;
    ownerOnly.permissions = QFile::ReadOwner | QFile::WriteOwner;
    const QeSafeWrite::Outcome appended = QeSafeWrite::AppendBytes(SQLLogFile, out, ownerOnly);
    if (!appended.ok()) {
        vb::MsgBox(appended.reason(SQLLogFile));
        return false;
    }
    return true;
}

int AddEditDeleteLog(QStringList &queries, int voucherId, int voucherTypeId, int logTypeId, QString reason,
                     const QString &promptText)
{
    if (reason.isEmpty()) {
        const QString answer = vb::InputBox(QStringLiteral("Enter Reason . \r\n") + promptText,
                                            QStringLiteral("Edit/Delete Voucher"), QString());
        reason = GetCleanText(answer);
    }
    if (reason.isEmpty()) { return 0; }
    const int id = cSQL->GetNextID(QStringLiteral("Select Max(EDLogID) From EDLogs"));
    if (id <= 0) { return 0; }
    queries << QStringLiteral("INSERT INTO EDLogs (EDLogID,VoucherTypeID,VoucherID,EDLogTypeID,Reason,UserID,EntryDateTime) Values (")
                   + QString::number(id) + QLatin1Char(',') + QString::number(voucherTypeId) + QLatin1Char(',')
                   + QString::number(voucherId) + QLatin1Char(',') + QString::number(logTypeId) + QStringLiteral(",'")
                   + reason + QStringLiteral("',") + QString::number(CurUserID) + QLatin1Char(',')
                   + vb::SqlDate(vb::Now()) + QLatin1Char(')');
    return id;
}

QString HttpPostForm(const QString &url, const QByteArray &body)
{
    const http::Result r = http::Post(url, body, QStringLiteral("application/x-www-form-urlencoded"), 15, 60);
    if (!r.ok) {
        if (IsDevMode) { vb::MsgBox(r.error); }
        return QString();
    }
    return QString::fromUtf8(r.body);
}

} // namespace basQeGlobal
