#pragma once
// Message, question and input boxes. Every box the program shows goes through here, so that
// tests can answer them: a test installs an answerer and sees each box's title and text.
// A box shows its text as plain text, as a desktop message box does: a text that came from
// outside (a peer's status, a name, a file's name) is never read as markup, and an input box's
// prompt marks no shortcut ("&" shows as "&"). A box is never wider or taller than the free
// part of its screen, its frame included, and a text too wide for it with no blank where it
// must break wraps anywhere (between two characters as a reader sees them), every character in
// sight. A text taller than the room shows the start that fits, ended with "…" where it is cut;
// the box lays out no more than a screenful, however long the text. Its title likewise, on one
// line: no more of it than a title bar as wide as the screen could show, ended with "…" where it
// is cut. Texts from outside are cut to a bound before a message repeats them (QeText::PeerText);
// this is the box's own bound.

#include <QString>

#include <functional>
#include <memory>

class QInputDialog;
class QMessageBox;
class QWidget;

namespace vb {

enum MsgBoxStyle : int {
    vbOKOnly = 0, vbOKCancel = 1, vbAbortRetryIgnore = 2, vbYesNoCancel = 3, vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64,
    vbDefaultButton1 = 0, vbDefaultButton2 = 256, vbDefaultButton3 = 512,
};

enum MsgBoxResult : int {
    vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7,
};

// The title a box shows when its caller gives none.
QString AppTitle();
void SetAppTitle(const QString &title);

int MsgBox(const QString &prompt, int style = vbOKOnly, const QString &title = QString());

// Returns the typed text; a cancelled box gives the empty text and sets *cancelled.
QString InputBox(const QString &prompt, const QString &title = QString(),
                 const QString &defaultText = QString(), bool *cancelled = nullptr,
                 bool password = false);

struct BoxCall {
    enum Kind { Message, Input } kind = Message;
    QString title;      // the caller's title, or AppTitle() when it gave none (a box shows its start)
    QString prompt;
    int style = 0;      // message boxes: the buttons and icon
    QString defaultText;
    bool password = false;  // input boxes: the typed text is masked
};

struct BoxAnswer {
    int button = vbOK;      // message boxes
    QString text;           // input boxes
    bool cancelled = false; // input boxes
};

// Installs an answerer in place of real boxes; an empty function restores the real boxes.
using BoxAnswerer = std::function<BoxAnswer(const BoxCall &)>;
void SetBoxAnswerer(BoxAnswerer answerer);
bool HasBoxAnswerer();

// The box a call is shown in, as MsgBox and InputBox show it when no answerer is installed
// (title, prompt as plain text, buttons, icon), not yet shown.
std::unique_ptr<QMessageBox> MessageBoxFor(const BoxCall &call, QWidget *parent = nullptr);
std::unique_ptr<QInputDialog> InputDialogFor(const BoxCall &call, QWidget *parent = nullptr);

// The characters the boxes made so far have put into their labels and title bars, to show or
// to measure them: what a box lays out, which is no more than a screenful of any text.
qint64 CharactersLaidOut();

} // namespace vb
