#include "platform/MsgBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>
#include <cstdio>

namespace vb {

namespace {
QString g_title = QStringLiteral("Ornivex");
BoxAnswerer g_answerer;

// Under the test runner no one can press a button: a box without an answerer must not hang.
bool unattended()
{
    static const bool v = qEnvironmentVariableIsSet("ORNIVEX_TEST");
    return v;
}

// The width the window manager's title bar needs to show the whole title: the title in a bold
// title font, beside the window's icon and its frame buttons. The manager's own font cannot be
// asked for, so the application's font in bold stands in for it.
int titleWidth(const QString &title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics fm(font);
    const QFontMetrics mdi(QApplication::font("QMdiSubWindowTitleBar"));
    const int text = std::max(fm.horizontalAdvance(title), mdi.horizontalAdvance(title));
    const int button = fm.height() + 6;           // icon, minimise, maximise, close
    return text + 4 * button + 2 * fm.height();   // and padding around the title
}

int defaultButton(int style)
{
    const int buttons = style & 0x7;
    const int def = (style & 0xF00) >> 8;   // 0, 1, 2
    static const int order[6][3] = {
        {vbOK, vbOK, vbOK}, {vbOK, vbCancel, vbCancel}, {vbAbort, vbRetry, vbIgnore},
        {vbYes, vbNo, vbCancel}, {vbYes, vbNo, vbNo}, {vbRetry, vbCancel, vbCancel},
    };
    return order[buttons < 6 ? buttons : 0][def < 3 ? def : 0];
}
} // namespace

QString AppTitle() { return g_title; }
void SetAppTitle(const QString &title) { g_title = title; }

void SetBoxAnswerer(BoxAnswerer answerer) { g_answerer = std::move(answerer); }
bool HasBoxAnswerer() { return bool(g_answerer); }

int MsgBox(const QString &prompt, int style, const QString &title)
{
    BoxCall call;
    call.kind = BoxCall::Message;
    call.title = title.isEmpty() ? g_title : title;
    call.prompt = prompt;
    call.style = style;
    if (g_answerer) {
        return g_answerer(call).button;
    }
    if (unattended() || !qobject_cast<QApplication *>(QCoreApplication::instance())) {
        std::fprintf(stderr, "[box] %s: %s\n", qPrintable(call.title), qPrintable(prompt));
        return defaultButton(style);
    }

    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(call.title);
    box.setText(prompt);
    switch (style & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    struct B { QMessageBox::StandardButton sb; int result; };
    QList<B> buttons;
    switch (style & 0x7) {
    case vbOKCancel: buttons = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}}; break;
    case vbAbortRetryIgnore:
        buttons = {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
        break;
    case vbYesNoCancel:
        buttons = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
        break;
    case vbYesNo: buttons = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}}; break;
    case vbRetryCancel: buttons = {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}}; break;
    default: buttons = {{QMessageBox::Ok, vbOK}}; break;
    }
    QMessageBox::StandardButtons all;
    for (const B &b : buttons) { all |= b.sb; }
    box.setStandardButtons(all);
    const int def = (style & 0xF00) >> 8;
    if (def < buttons.size()) { box.setDefaultButton(buttons[def].sb); }
    // Escape answers as the last button does (Cancel or No), or OK for a plain message.
    box.setEscapeButton(buttons.last().sb);
    // The box sizes itself to its contents: the row of buttons, which spans the box, is made
    // wide enough for the title.
    if (auto *row = box.findChild<QDialogButtonBox *>()) {
        const QMargins m = box.layout() ? box.layout()->contentsMargins() : QMargins();
        row->setMinimumWidth(titleWidth(call.title) - m.left() - m.right());
    }
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const B &b : buttons) {
        if (b.sb == clicked) { return b.result; }
    }
    return buttons.size() == 1 ? vbOK : buttons.last().result;
}

QString InputBox(const QString &prompt, const QString &title, const QString &defaultText,
                 bool *cancelled, bool password)
{
    BoxCall call;
    call.kind = BoxCall::Input;
    call.title = title.isEmpty() ? g_title : title;
    call.prompt = prompt;
    call.defaultText = defaultText;
    if (cancelled) { *cancelled = false; }
    if (g_answerer) {
        const BoxAnswer a = g_answerer(call);
        if (a.cancelled) {
            if (cancelled) { *cancelled = true; }
            return QString();
        }
        return a.text;
    }
    if (unattended() || !qobject_cast<QApplication *>(QCoreApplication::instance())) {
        std::fprintf(stderr, "[input] %s: %s\n", qPrintable(call.title), qPrintable(prompt));
        if (cancelled) { *cancelled = true; }
        return QString();
    }
    QInputDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(call.title);
    dlg.setMinimumWidth(titleWidth(call.title));
    dlg.setLabelText(prompt);
    dlg.setTextValue(defaultText);
    dlg.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    if (dlg.exec() != QDialog::Accepted) {
        if (cancelled) { *cancelled = true; }
        return QString();
    }
    return dlg.textValue();
}

} // namespace vb
