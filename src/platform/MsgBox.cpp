#include "platform/MsgBox.h"

#include "platform/QeText.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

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

// The room a box has on the screen it opens on: the part of the screen no panel takes.
QRect roomFor(const QWidget *box)
{
    const QScreen *screen = box->screen() ? box->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The text as a label may show it whole within a box no wider than its screen: a run with no
// blank in it that is wider than `width` gets a zero-width space (U+200B, a place to break that
// draws nothing) between every two of its characters as a reader sees them, so that the label
// wraps it anywhere rather than cut it at its edge. Every other run stays as it is and breaks
// at its blanks. The characters shown are the text's own: nothing is dropped or replaced.
QString breakableAnywhere(const QString &text, const QFontMetrics &fm, int width)
{
    QString out;
    out.reserve(text.size());
    qsizetype runFrom = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !text[i].isSpace()) { continue; }
        const QString run = text.mid(runFrom, i - runFrom);
        if (fm.horizontalAdvance(run) <= width) {
            out += run;
        } else {
            for (qsizetype from = 0; from < run.size();) {
                const qsizetype length = std::max<qsizetype>(1, QeText::FirstWholeLength(QStringView(run).sliced(from)));
                if (from > 0) { out += QChar(0x200B); }
                out += QStringView(run).sliced(from, length);
                from += length;
            }
        }
        if (i < text.size()) { out += text[i]; }
        runFrom = i + 1;
    }
    return out;
}

// The widest run with no blank a box's text keeps whole: as wide as its label can be in the
// widest box the toolkit makes on that screen (the screen's free width on a small screen, else
// that width less 480 px and at most 1,000 px), less the box's margins, its icon and its frame;
// the box grows to such a run. A wider one breaks anywhere.
int widestWholeRun(const QWidget *box, const QRect &room)
{
    const int widest = room.width() <= 1024 ? room.width() : std::min(room.width() - 480, 1000);
    const QMargins m = box->layout() ? box->layout()->contentsMargins() : QMargins();
    const auto *icon = box->findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label"));
    const int aside = icon ? icon->sizeHint().width() : 0;
    const int frame = 2 * box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    return std::max(1, widest - m.left() - m.right() - aside - frame - 2 * box->fontMetrics().height());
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

namespace {
// A message box that stays within its screen with its frame: the toolkit widens a box with a
// long title up to the whole free width of a small screen, the frame's edges beyond it.
class ScreenWideBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        const int frame = std::max(frameGeometry().width() - width(), 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
        const int widest = roomFor(this).width() - frame;
        if (width() > widest) {
            const int height = layout() && layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(widest) : this->height();
            setFixedSize(widest, height);
        }
    }
};
} // namespace

std::unique_ptr<QMessageBox> MessageBoxFor(const BoxCall &call, QWidget *parent)
{
    std::unique_ptr<QMessageBox> box = std::make_unique<ScreenWideBox>(parent);
    box->setWindowTitle(call.title);
    // The format before the text: the box decides its wrapping from both.
    box->setTextFormat(call.textFormat);
    const QRect room = roomFor(box.get());
    switch (call.style & 0x70) {
    case vbCritical: box->setIcon(QMessageBox::Critical); break;
    case vbQuestion: box->setIcon(QMessageBox::Question); break;
    case vbExclamation: box->setIcon(QMessageBox::Warning); break;
    case vbInformation: box->setIcon(QMessageBox::Information); break;
    default: box->setIcon(QMessageBox::NoIcon); break;
    }
    auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    box->setText(breakableAnywhere(call.prompt, label ? label->fontMetrics() : box->fontMetrics(), widestWholeRun(box.get(), room)));
    const QList<ButtonOf> buttons = buttonsOf(call.style);
    QMessageBox::StandardButtons all;
    for (const ButtonOf &b : buttons) { all |= b.sb; }
    box->setStandardButtons(all);
    const int def = (call.style & 0xF00) >> 8;
    if (def < buttons.size()) { box->setDefaultButton(buttons[def].sb); }
    // Escape answers as the last button does (Cancel or No), or OK for a plain message.
    box->setEscapeButton(buttons.last().sb);
    // The box sizes itself to its contents: the row of buttons, which spans the box, is made
    // wide enough for the title, as far as the screen has room (the frame's edges beside it).
    if (auto *row = box->findChild<QDialogButtonBox *>()) {
        const QMargins m = box->layout() ? box->layout()->contentsMargins() : QMargins();
        const int frame = 2 * box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + box->fontMetrics().height();
        row->setMinimumWidth(std::min(titleWidth(call.title), room.width() - frame) - m.left() - m.right());
    }
    return box;
}

std::unique_ptr<QInputDialog> InputDialogFor(const BoxCall &call, QWidget *parent)
{
    auto dlg = std::make_unique<QInputDialog>(parent);
    dlg->setWindowTitle(call.title);
    const QRect room = roomFor(dlg.get());
    const int frame = 2 * dlg->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + dlg->fontMetrics().height();
    dlg->setMinimumWidth(std::min(titleWidth(call.title), room.width() - frame));
    dlg->setMaximumWidth(room.width() - frame);
    dlg->setLabelText(call.prompt);
    // The dialog's one label is its prompt, wrapped where it must break.
    if (auto *label = dlg->findChild<QLabel *>()) {
        label->setTextFormat(call.textFormat);
        label->setWordWrap(true);
        label->setText(breakableAnywhere(call.prompt, label->fontMetrics(), widestWholeRun(dlg.get(), room)));
    }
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
