#include "platform/MsgBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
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

namespace {
struct ButtonOf {
    QMessageBox::StandardButton sb;
    int result;
};

// The buttons of a style, left to right, with what each answers.
QList<ButtonOf> buttonsOf(int style)
{
    switch (style & 0x7) {
    case vbOKCancel: return {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
    case vbAbortRetryIgnore: return {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
    case vbYesNoCancel: return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
    case vbYesNo: return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
    case vbRetryCancel: return {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
    default: return {{QMessageBox::Ok, vbOK}};
    }
}
} // namespace

std::unique_ptr<QMessageBox> MessageBoxFor(const BoxCall &call, QWidget *parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(call.title);
    // The format before the text: the box decides its wrapping from both.
    box->setTextFormat(call.textFormat);
    box->setText(call.prompt);
    switch (call.style & 0x70) {
    case vbCritical: box->setIcon(QMessageBox::Critical); break;
    case vbQuestion: box->setIcon(QMessageBox::Question); break;
    case vbExclamation: box->setIcon(QMessageBox::Warning); break;
    case vbInformation: box->setIcon(QMessageBox::Information); break;
    default: box->setIcon(QMessageBox::NoIcon); break;
    }
    const QList<ButtonOf> buttons = buttonsOf(call.style);
    QMessageBox::StandardButtons all;
    for (const ButtonOf &b : buttons) { all |= b.sb; }
    box->setStandardButtons(all);
    const int def = (call.style & 0xF00) >> 8;
    if (def < buttons.size()) { box->setDefaultButton(buttons[def].sb); }
    // Escape answers as the last button does (Cancel or No), or OK for a plain message.
    box->setEscapeButton(buttons.last().sb);
    // The box sizes itself to its contents: the row of buttons, which spans the box, is made
    // wide enough for the title.
    if (auto *row = box->findChild<QDialogButtonBox *>()) {
        const QMargins m = box->layout() ? box->layout()->contentsMargins() : QMargins();
        row->setMinimumWidth(titleWidth(call.title) - m.left() - m.right());
    }
    return box;
}

std::unique_ptr<QInputDialog> InputDialogFor(const BoxCall &call, QWidget *parent)
{
    auto dlg = std::make_unique<QInputDialog>(parent);
    dlg->setWindowTitle(call.title);
    dlg->setMinimumWidth(titleWidth(call.title));
    dlg->setLabelText(call.prompt);
    // The dialog's one label is its prompt.
    if (auto *label = dlg->findChild<QLabel *>()) { label->setTextFormat(call.textFormat); }
    dlg->setTextValue(call.defaultText);
    dlg->setTextEchoMode(call.password ? QLineEdit::Password : QLineEdit::Normal);
    return dlg;
}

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

    const std::unique_ptr<QMessageBox> box = MessageBoxFor(call, QApplication::activeWindow());
    box->exec();
    const QList<ButtonOf> buttons = buttonsOf(style);
    const auto clicked = box->standardButton(box->clickedButton());
    for (const ButtonOf &b : buttons) {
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
    call.password = password;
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
    const std::unique_ptr<QInputDialog> dlg = InputDialogFor(call, QApplication::activeWindow());
    if (dlg->exec() != QDialog::Accepted) {
        if (cancelled) { *cancelled = true; }
        return QString();
    }
    return dlg->textValue();
}

} // namespace vb
