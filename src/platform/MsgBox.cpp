#include "platform/MsgBox.h"

#include "platform/QeText.h"

#include <QApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHash>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWindow>

#include <algorithm>
#include <cstdio>

namespace vb {

namespace {
QString g_title = QStringLiteral("Ornivex");
BoxAnswerer g_answerer;
qint64 g_laidOut = 0;   // CharactersLaidOut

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
    g_laidOut += 2 * title.size();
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

// The frame the window manager puts around a box: what the platform says once the box has a
// window the manager has framed; before that, one as large as desktop managers draw (a title
// bar of two lines of the title font, and borders), so that a box planned before it shows
// still fits once framed.
QMargins frameOf(const QWidget *box)
{
    if (const QWindow *window = box->windowHandle()) {
        const QMargins m = window->frameMargins();
        if (!m.isNull()) { return m; }
    }
    const int side = 4;
    return QMargins(side, 2 * QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).height() + side, side, side);
}

// The largest a box may be inside its frame: the room less the frame.
QSize insideRoom(const QWidget *box)
{
    const QRect room = roomFor(box);
    const QMargins frame = frameOf(box);
    return QSize(std::max(1, room.width() - frame.left() - frame.right()), std::max(1, room.height() - frame.top() - frame.bottom()));
}

// The widest a box grows inside its frame: the toolkit's limit (a screen's free width on a
// small screen, else that width less 480 px and at most 1,000 px), and never past the room.
// The toolkit takes its limit from the screen under the mouse, which need not be the one the
// box opens on: the box keeps within both.
int widestBox(const QWidget *box)
{
    const auto limitOf = [](int free) { return free <= 1024 ? free : std::min(free - 480, 1000); };
    int widest = std::min(limitOf(roomFor(box).width()), insideRoom(box).width());
    if (const QScreen *pointed = QGuiApplication::screenAt(QCursor::pos())) {
        widest = std::min(widest, limitOf(pointed->availableGeometry().width()));
    }
    return widest;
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
// widest box (widestBox), less the box's margins and its icon; the box grows to such a run. A
// wider one breaks anywhere.
int widestWholeRun(const QWidget *box)
{
    const QMargins m = box->layout() ? box->layout()->contentsMargins() : QMargins();
    const auto *icon = box->findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label"));
    const int aside = icon && icon->isVisibleTo(box) ? icon->sizeHint().width() : 0;
    return std::max(1, widestBox(box) - m.left() - m.right() - aside - 2 * box->fontMetrics().height());
}

// The start of the text beyond which nothing could show in `lines` lines `width` pixels wide:
// no line holds more characters than its width in the narrowest of them (less a pixel for the
// kerning between two), and none is narrower than two pixels unless it draws nothing (a mark,
// a space of no width), which leaves the count to the two pixels. The cut falls between whole
// characters, and costs no more for a longer text.
QString visibleStart(const QString &text, const QFontMetrics &fm, qsizetype lines, int width)
{
    const qsizetype most = lines * (width / 2 + 1);
    if (text.size() <= most) { return text; }
    const QString start = QeText::LeftWhole(text, most);
    QHash<char32_t, int> advances;
    int narrowest = width;
    for (const char32_t c : QStringView(start).toUcs4()) {
        auto it = advances.constFind(c);
        if (it == advances.constEnd()) { it = advances.insert(c, fm.horizontalAdvance(QString::fromUcs4(&c, 1))); }
        narrowest = std::min(narrowest, it.value());
    }
    if (narrowest <= 2) { return start; }
    const qsizetype fewer = lines * (width / (narrowest - 1) + 1);
    return fewer < start.size() ? QeText::LeftWhole(start, fewer) : start;
}

// Puts the prompt into the label so that it takes no more than `tallest` pixels: as it stands
// (long runs made breakable) when it fits at the narrowest width the box may give it
// (`narrowest`); else the label is made as wide as a box grows (`widest`), and when the text
// needs more still, the label shows the start that fits, cut at a whole character and ended
// with an ellipsis, so that the cut is seen. The label never lays out more than the room
// could show (visibleStart): a box costs the same for a text of any length past a screenful.
void fitPrompt(QLabel *label, const QString &prompt, int narrowest, int widest, int tallest)
{
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    const QFontMetrics fm = label->fontMetrics();
    const QString visible = visibleStart(prompt, fm, tallest / std::max(1, fm.lineSpacing()) + 1, widest);
    const bool beyond = visible.size() < prompt.size();
    const QString shown = breakableAnywhere(visible, fm, widest);
    const auto heightOf = [label](const QString &text, int width) {
        g_laidOut += text.size();
        label->setText(text);
        return label->heightForWidth(width);
    };
    if (!beyond && heightOf(shown, std::clamp(narrowest, 1, widest)) <= tallest) { return; }
    label->setMinimumWidth(widest);
    const int whole = heightOf(shown, widest);
    if (!beyond && whole <= tallest) { return; }
    // The longest start that fits with its ellipsis: a first guess in proportion to the heights,
    // then steps of a line, doubled, until a start that fits and one that does not are known,
    // then halving between them.
    const auto startOf = [&shown](qsizetype length) {
        QString start = shown.left(QeText::WholeCut(shown, length));
        while (start.endsWith(QChar(0x200B))) { start.chop(1); }
        return start + QChar(0x2026);
    };
    const qsizetype size = shown.size();
    qsizetype fits = 0, fails = size + 1;
    qsizetype probe = std::clamp<qsizetype>(qsizetype(double(size) * tallest / std::max(1, whole)), 1, size);
    qsizetype step = std::max<qsizetype>(1, qsizetype(double(size) * fm.lineSpacing() / std::max(1, whole)));
    bool bracketed = false;
    while (fails - fits > 1) {
        const bool fit = heightOf(startOf(probe), widest) <= tallest;
        (fit ? fits : fails) = probe;
        bracketed = bracketed || (fits > 0 && fails <= size);
        if (bracketed) {
            probe = fits + (fails - fits) / 2;
        } else {
            probe = std::clamp<qsizetype>(fit ? probe + step : probe - step, fits + 1, std::max(fits + 1, fails - 1));
            step *= 2;
        }
    }
    const QString start = startOf(fits);
    g_laidOut += start.size();
    label->setText(start);
}

// The title as a box's title bar shows it: on one line, and no more of it than a title bar as
// wide as the room could show in either font a title may be drawn in (visibleStart), ended
// with "…" where it is cut. A "[*]" in it is no place for the toolkit's mark of a changed
// document: it shows as it stands.
QString shownTitle(const QString &title, const QWidget *box)
{
    const int width = roomFor(box).width();
    QString start = visibleStart(title, QFontMetrics(QApplication::font()), 1, width);
    const QString inTitleFont = visibleStart(title, QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")), 1, width);
    if (inTitleFont.size() > start.size()) { start = inTitleFont; }
    QString shown = QeText::OneLine(start.size() < title.size() ? start + QChar(0x2026) : start);
    shown.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    g_laidOut += shown.size();
    return shown;
}

// A prompt for a box whose label is not found: no more of it than the room could show.
QString screenfulOf(const QString &prompt, const QWidget *box)
{
    const QSize room = insideRoom(box);
    const QFontMetrics fm = box->fontMetrics();
    const QString start = visibleStart(prompt, fm, room.height() / std::max(1, fm.lineSpacing()) + 1, room.width());
    g_laidOut += start.size();
    return start;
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
qint64 CharactersLaidOut() { return g_laidOut; }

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
// Keeps a shown box within the room of its screen, frame included: the toolkit sizes a message
// box anew whenever its layout asks (up to the whole free width of a small screen for a long
// title, and as tall as its text), and an input box to its contents. What the box is given was
// planned to fit; this has the last word, after each sizing. True when the size changed.
// The box takes the size its layout asks for: `planned`, what the toolkit planned from the
// layout (the size a message box fixes itself at, an input box's size hint), never narrower
// than the layout's least width, and as tall as the layout needs at that width. The box's own
// size is never read: the window system reports sizes of its own and late (a box sized and
// shown can still be told of its window's first 100 x 30), and a box fixed at such a size
// would show without its text and buttons.
bool holdWithinRoom(QDialog *box, const QSize &planned)
{
    const QSize room = insideRoom(box);
    const QLayout *layout = box->layout();
    const QSize least = layout ? layout->totalMinimumSize() : QSize(0, 0);
    // As wide as its contents need (the toolkit may have taken a narrower screen's limit), no
    // wider than the room.
    const int width = std::min(std::max(planned.width(), least.width()), room.width());
    const int tall = layout && layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : std::max(planned.height(), least.height());
    const QSize held(width, std::min(tall, room.height()));
    QCoreApplication::removePostedEvents(box, QEvent::LayoutRequest);
    if (box->minimumSize() == held && box->maximumSize() == held && box->size() == held) { return false; }
    box->setFixedSize(held);
    // A box whose limits stay as they were keeps the size the window system last reported:
    // it is given its own.
    if (box->size() != held) { box->resize(held); }
    QCoreApplication::removePostedEvents(box, QEvent::LayoutRequest);
    return true;
}

// A box's size may have changed: its layout asked, or the window system reported a size.
bool resized(const QEvent *event)
{
    return event->type() == QEvent::LayoutRequest || (event->type() == QEvent::Resize && event->spontaneous());
}

// Where a shown box was last placed within the room: by which frame (frameOf), once placed.
struct Placed {
    bool once = false;
    QMargins frame;
};

// Keeps a shown box with its frame within the room of its screen, moved in as little as it
// takes. The toolkit centres a box on its parent by a guess at its frame (the left border of
// another window, counted once for both sides), before the box takes its last size and before
// the window manager has framed it; a box as wide as the room then stands past its right edge
// by its frame's border. So it is placed again at each size it is held at (`force`) and once
// its real frame is known, and then left where it is, wherever the user moves it. A place
// chosen here is no explicit one: the toolkit centres the box again when it is shown again.
void keepWithinRoom(QWidget *box, Placed &placed, bool force)
{
    const QMargins frame = frameOf(box);
    if (!force && placed.once && frame == placed.frame) { return; }
    placed = {true, frame};
    const QRect room = roomFor(box);
    const QSize outer = box->size().grownBy(frame);
    // pos() is where the frame's corner is, as far as the toolkit knows the frame.
    const QPoint at = box->pos();
    const QPoint in(std::max(room.left(), std::min(at.x(), room.x() + room.width() - outer.width())),
                    std::max(room.top(), std::min(at.y(), room.y() + room.height() - outer.height())));
    if (in == at) { return; }
    const bool moved = box->testAttribute(Qt::WA_Moved);
    box->move(in);
    box->setAttribute(Qt::WA_Moved, moved);
}

// After the toolkit's own handling of `event`: the box held at the size its layout asks for
// (`planned`, asked only then), and kept within the room at that size and frame.
template <typename Planned>
void holdAndKeep(QDialog *box, const QEvent *event, const Planned &planned, Placed &placed)
{
    if (!box->isVisible()) { return; }
    if (resized(event)) {
        keepWithinRoom(box, placed, holdWithinRoom(box, planned()));
    } else if (event->type() == QEvent::Move && event->spontaneous()) {
        // The window manager has placed or framed the box: its frame may be known now.
        keepWithinRoom(box, placed, false);
    }
}

class BoundedMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    // The toolkit's own sizing fixes the box at what its layout holds; that is the plan, held
    // after each sizing and after each size the window system reports.
    bool event(QEvent *event) override
    {
        const bool done = QMessageBox::event(event);
        holdAndKeep(this, event, [this] { return minimumSize(); }, m_placed);
        return done;
    }
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        holdWithinRoom(this, minimumSize());
        // The toolkit placed the box before it took its size: placed again for the size it now
        // has; a place the toolkit chose is not an explicit one.
        if (!testAttribute(Qt::WA_Moved)) {
            adjustPosition(parentWidget());
            setAttribute(Qt::WA_Moved, false);
        }
        keepWithinRoom(this, m_placed, true);
    }

private:
    Placed m_placed;
};

class BoundedInputDialog : public QInputDialog {
public:
    using QInputDialog::QInputDialog;

protected:
    bool event(QEvent *event) override
    {
        const bool done = QInputDialog::event(event);
        holdAndKeep(this, event, [this] { return sizeHint(); }, m_placed);
        return done;
    }
    void showEvent(QShowEvent *event) override
    {
        // The prompt is no caption with a shortcut: its "&" is a character.
        if (auto *label = findChild<QLabel *>()) { label->setBuddy(nullptr); }
        QInputDialog::showEvent(event);
        holdWithinRoom(this, sizeHint());
        if (!testAttribute(Qt::WA_Moved)) {
            adjustPosition(parentWidget());
            setAttribute(Qt::WA_Moved, false);
        }
        keepWithinRoom(this, m_placed, true);
    }

private:
    Placed m_placed;
};
} // namespace

std::unique_ptr<QMessageBox> MessageBoxFor(const BoxCall &call, QWidget *parent)
{
    std::unique_ptr<QMessageBox> box = std::make_unique<BoundedMessageBox>(parent);
    const QString title = shownTitle(call.title, box.get());
    box->setWindowTitle(title);
    // The format before the text: the box decides its wrapping from both.
    box->setTextFormat(Qt::PlainText);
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
    // Measured in the fonts the box shows.
    box->ensurePolished();
    const QMargins m = box->layout() ? box->layout()->contentsMargins() : QMargins();
    auto *row = box->findChild<QDialogButtonBox *>();
    // The box sizes itself to its contents: the row of buttons, which spans the box, is made
    // wide enough for the title, as far as the box may grow.
    if (row) { row->setMinimumWidth(std::min(titleWidth(title), widestBox(box.get())) - m.left() - m.right()); }
    auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (!label) {
        box->setText(screenfulOf(call.prompt, box.get()));
        return box;
    }
    // The label's room: the box's height less its margins, its row of buttons and the spaces
    // between its rows, and a line to spare; at the least, the half of the free width the
    // toolkit gives a box with a long text, less the margins and the icon.
    const auto *grid = qobject_cast<const QGridLayout *>(box->layout());
    const int spacing = grid ? std::max(0, grid->verticalSpacing()) : 0;
    const int line = label->fontMetrics().height();
    const int tallest = insideRoom(box.get()).height() - m.top() - m.bottom() - 2 * spacing - (row ? row->sizeHint().height() : 0) - line;
    const auto *icon = box->findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label"));
    const int aside = icon && icon->isVisibleTo(box.get()) ? icon->sizeHint().width() : 0;
    const int narrowest = std::min(roomFor(box.get()).width() / 2, 500) - m.left() - m.right() - aside - 2 * line;
    fitPrompt(label, call.prompt, narrowest, widestWholeRun(box.get()), std::max(line, tallest));
    // Through the box, so that it knows its text; the label keeps the width it was fitted to.
    g_laidOut += label->text().size();
    box->setText(label->text());
    return box;
}

std::unique_ptr<QInputDialog> InputDialogFor(const BoxCall &call, QWidget *parent)
{
    auto dlg = std::make_unique<BoundedInputDialog>(parent);
    const QString title = shownTitle(call.title, dlg.get());
    dlg->setWindowTitle(title);
    dlg->setLabelText(QString());
    dlg->setTextValue(call.defaultText);
    dlg->setTextEchoMode(call.password ? QLineEdit::Password : QLineEdit::Normal);
    // Its layout made (label, line, buttons) and measured in the fonts it shows.
    (void)dlg->sizeHint();
    dlg->ensurePolished();
    QLayout *layout = dlg->layout();
    // The box keeps the size it is given within the room, not its contents' every wish.
    if (layout) { layout->setSizeConstraint(QLayout::SetDefaultConstraint); }
    dlg->setMaximumSize(insideRoom(dlg.get()));
    const QMargins m = layout ? layout->contentsMargins() : QMargins();
    auto *row = dlg->findChild<QDialogButtonBox *>();
    if (row) { row->setMinimumWidth(std::min(titleWidth(title), widestBox(dlg.get())) - m.left() - m.right()); }
    auto *label = dlg->findChild<QLabel *>();
    if (!label) {
        dlg->setLabelText(screenfulOf(call.prompt, dlg.get()));
        return dlg;
    }
    // The prompt is no caption with a shortcut: its "&" is a character.
    label->setBuddy(nullptr);
    const int spacing = layout ? std::max(0, layout->spacing()) : 0;
    const int line = label->fontMetrics().height();
    const auto *edit = dlg->findChild<QLineEdit *>();
    const int tallest = insideRoom(dlg.get()).height() - m.top() - m.bottom() - 2 * spacing - (edit ? edit->sizeHint().height() : 0)
                      - (row ? row->sizeHint().height() : 0) - line;
    // A label that wraps asks for the width of eighty characters, or less for a text of a few
    // lines; the box gives it at least that.
    const int narrowest = 80 * label->fontMetrics().averageCharWidth();
    fitPrompt(label, call.prompt, narrowest, widestWholeRun(dlg.get()), std::max(line, tallest));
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
