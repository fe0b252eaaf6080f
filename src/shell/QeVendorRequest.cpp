#include "shell/QeVendorRequest.h"

#include "core/QeGlobals.h"
#include "core/QeVersion.h"
#include "core/basQeGlobal.h"
#include "platform/HttpClient.h"
#include "platform/MsgBox.h"

#include <QSysInfo>

namespace QeVendorRequest {

QString MachineText()
{
    return QSysInfo::prettyProductName() + QLatin1Char(' ') + QSysInfo::currentCpuArchitecture();
}

QString ProductCodeText()
{
    return QString::fromLatin1(QeVersion::Title) + QLatin1Char('-') + QString::number(QeVersion::Major)
           + QLatin1Char('.') + QString::number(QeVersion::Minor) + QLatin1Char('.')
           + QString::number(QeVersion::Revision);
}

bool Post(const QString &url, const QList<QPair<QString, QString>> &fields)
{
    if (IsDevMode) { vb::MsgBox(url); }
    const QString reply = basQeGlobal::HttpPostForm(url, http::FormEncode(fields));
    if (reply.startsWith(QLatin1String("done"), Qt::CaseSensitive)) { return true; }
    if (IsDevMode) { vb::MsgBox(reply); }
    return false;
}

} // namespace QeVendorRequest

#include <QPlainTextEdit>
#include <QTextCursor>

namespace QeVendorRequest {

void LimitLength(QPlainTextEdit *box, int maxLength)
{
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, maxLength] {
        const QString text = box->toPlainText();
        if (text.size() <= maxLength) { return; }
        QTextCursor c = box->textCursor();
        const int pos = std::min(c.position(), maxLength);
        box->setPlainText(text.left(maxLength));
        c = box->textCursor();
        c.setPosition(pos);
        box->setTextCursor(c);
    });
}

} // namespace QeVendorRequest
