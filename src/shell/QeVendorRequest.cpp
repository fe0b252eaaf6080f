/*
 * Builds and sends the requests of the feedback and support windows. MakeMessageBox and LayOut set
 * a window up, and ReadContact cleans and checks its boxes into a Contact. ContactFields turns
 * that Contact into the first form fields, and Post sends them and sorts the service's reply into
 * an Outcome. Submit wraps a caller's send callback in a busy scope and accepts the dialog only
 * when that callback returns true. The only shared state is the global IsDevMode, which is read
 * here and never written.
 */
#include "shell/QeVendorRequest.h"

#include "core/QeGlobals.h"
#include "core/QeVersion.h"
#include "core/basQeGlobal.h"
#include "platform/HttpClient.h"
#include "platform/MsgBox.h"
#include "platform/QeControls.h"
#include "platform/QeEntryHabits.h"
#include "platform/QeText.h"
#include "platform/QeWaitNote.h"
#include "platform/VB.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QTextCursor>
#include <QVBoxLayout>

namespace QeVendorRequest {

QString MachineText()
{
    return QSysInfo::prettyProductName() + QLatin1Char(' ') + QSysInfo::currentCpuArchitecture();
}

QString ProductCodeText()
{
    // Joined as Title, a hyphen, then Major.Minor.Revision as plain numbers with no padding.
    return QString::fromLatin1(QeVersion::Title) + QLatin1Char('-') + QString::number(QeVersion::Major)
           + QLatin1Char('.') + QString::number(QeVersion::Minor) + QLatin1Char('.')
           + QString::number(QeVersion::Revision);
}

Outcome Post(QWidget *window, const QString &waitText, const QString &url, const QList<QPair<QString, QString>> &fields)
{
    // The address shows in a modal message before the request starts, so the post waits until that
    // message is dismissed.
    if (IsDevMode) { vb::MsgBox(url); }
    http::Result r;
    {
        // The note is gone before anything more is shown.
        QeWaitNote note(window, waitText);
        // The note's KeepWaiting is handed to the client by reference. That is valid only because
        // the post finishes inside this block, before the note is destroyed.
        http::Options options;
        options.connectTimeoutSeconds = 15;
        options.totalTimeoutSeconds = 60;
        options.keepWaiting = [&note] { return note.KeepWaiting(); };
        r = http::Post(url, http::FormEncode(fields), QStringLiteral("application/x-www-form-urlencoded"), options);
    }
    // A cancel returns before any developer-mode message, so it shows nothing at all.
    if (r.cancelled) { return Outcome::Cancelled; }
    // When the transport failed, the body is not read and the reply stays empty.
    const QString reply = r.ok ? QString::fromUtf8(r.body) : QString();
    // Only a 2xx status counts, so a 302 or 500 fails even when its body starts with "done".
    const bool success = r.ok && r.status >= 200 && r.status <= 299;
    // The match is case-sensitive and anchored at the start: "done:42" is accepted, while "Done"
    // or " done" fails.
    if (success && reply.startsWith(QLatin1String("done"), Qt::CaseSensitive)) { return Outcome::Accepted; }
    if (IsDevMode) {
        // The service's reply is its text: a message repeats it cut, as every peer's text.
        if (!r.ok) { vb::MsgBox(QeText::PeerText(r.error)); }
        // After a transport failure this shows a second message, and its reply text is empty.
        vb::MsgBox(QeText::PeerText(reply));
    }
    return Outcome::Failed;
}

void LimitLength(QPlainTextEdit *box, int maxLength)
{
    // held keeps the last text that fitted, and it persists between signals because the lambda is
    // mutable. The box is the connection's context, so the connection ends with the box.
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, maxLength, held = QString()]() mutable {
        const QString text = box->toPlainText();
        if (text.size() <= maxLength) {
            held = text;
            return;
        }
        // The cursor is read before the text is replaced, because setPlainText moves it.
        QTextCursor c = box->textCursor();
        // A mark typed after a full box is refused rather than taking its letter away with it.
        QString kept = QeText::LeftWhole(text, maxLength);
        // Suppose held has 200 characters at a limit of 200 and one more is appended. If the cut
        // comes out shorter than 200, the earlier 200 are restored instead.
        if (kept.size() < held.size() && text.startsWith(held)) { kept = held; }
        // The cursor is clamped to the new length: a cursor at 201 in 201 characters goes to 200.
        const int pos = std::min(c.position(), int(kept.size()));
        // This clears the box's undo history and emits textChanged again. That call now fits the
        // limit, so it records kept as held.
        box->setPlainText(kept);
        c = box->textCursor();
        c.setPosition(pos);
        box->setTextCursor(c);
    });
}

QPlainTextEdit *MakeMessageBox(QWidget *parent)
{
    auto *box = new QPlainTextEdit(parent);
    box->setObjectName(QStringLiteral("txtFeedback"));
    box->setTabChangesFocus(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LimitLength(box, 200);
    QeEntryHabits::Apply(box, QeEntryHabits::FocusColour);
    return box;
}

void LayOut(QDialog *window, const QList<QPair<QLabel *, QWidget *>> &rows, QPushButton *submit,
            const QMargins &margins)
{
    auto *grid = new QGridLayout;
    const int last = int(rows.size()) - 1;
    for (int r = 0; r <= last; ++r) {
        QLabel *caption = rows[r].first;
        QWidget *box = rows[r].second;
        caption->setFixedWidth(vb::TwipsToPixels(1335));
        caption->setBuddy(box);
        // The last row holds the tall message box, so its caption sits at the top instead of the
        // row's centre.
        if (r < last) {
            grid->addWidget(caption, r, 0);
        } else {
            grid->addWidget(caption, r, 0, Qt::AlignTop);
        }
        grid->addWidget(box, r, 1);
        // Tab goes from each box to the next one, and from the last box to Submit.
        QWidget::setTabOrder(box, r < last ? rows[r + 1].second : submit);
    }
    grid->setRowStretch(last, 1);
    auto *outer = new QVBoxLayout(window);
    outer->setContentsMargins(margins);
    outer->addLayout(grid);
    outer->addLayout(QeControls::ButtonRow({submit}));
}

namespace {

// All four boxes go through the same cleaning, so the checks below test the cleaned text, not what
// was typed.
QString cleaned(const QString &text) { return basQeGlobal::GetCleanText(text, 0, true, false); }

// Returns false so a check can refuse and return in one statement.
bool refuse(QWidget *box, const QString &message)
{
    vb::MsgBox(message);
    box->setFocus();
    return false;
}

} // namespace

bool ReadContact(QLineEdit *name, QLineEdit *email, QLineEdit *mobile, QPlainTextEdit *message, Contact *out)
{
    // Every field is filled before any check, so after a refusal out still holds all four cleaned
    // values.
    out->name = cleaned(name->text());
    out->email = cleaned(email->text());
    out->mobile = cleaned(mobile->text());
    out->message = cleaned(message->toPlainText());
    // Only the first failure is reported: an empty name with a bad e-mail shows only "Invalid
    // Name".
    if (out->name.isEmpty()) { return refuse(name, QStringLiteral("Invalid Name")); }
    if (!basQeGlobal::IsValidEmail(out->email)) { return refuse(email, QStringLiteral("Invalid Email ID")); }
    if (!basQeGlobal::IsValidMobile(out->mobile)) { return refuse(mobile, QStringLiteral("Invalid Mobile No")); }
    if (out->message.isEmpty()) { return refuse(message, QStringLiteral("Invalid/Missing Feedback")); }
    return true;
}

QList<QPair<QString, QString>> ContactFields(const Contact &contact)
{
    // The message is not among these fields, and the pairs are sent in this order.
    return {
        {QStringLiteral("machine"), MachineText()},
        {QStringLiteral("pcode"), ProductCodeText()},
        {QStringLiteral("email"), contact.email},
        {QStringLiteral("mobile"), contact.mobile},
        {QStringLiteral("name"), contact.name},
    };
}

void Submit(QDialog *window, const std::function<bool()> &send)
{
    bool ok = false;
    {
        // The busy scope ends before accept, so the window is no longer busy when it closes. When
        // send returns false, the window stays open.
        const basQeGlobal::BusyScope busy(window);
        ok = send();
    }
    if (ok) { window->accept(); }
}

} // namespace QeVendorRequest
