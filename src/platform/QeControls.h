#pragma once
// Small helpers the windows share to make, dress and lay out their controls. Sizes and places
// are designed in twips (15 twips = 1 px).

#include "platform/QeWindowActs.h"
#include "platform/VB.h"

#include <QDateTime>
#include <QIcon>
#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>

class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace QeControls {

// ---- twips ----

// Twips to pixels, rounded to the nearest pixel.
inline int px(double twips) { return vb::TwipsToPixels(twips); }

// A rectangle designed in twips, in pixels.
QRect TwipsRect(double left, double top, double width, double height);

// ---- named controls ----

// A push button with its object name. It never becomes the window's default button: Enter
// in a box does not press it, Enter on the button itself does. A button whose work takes nothing
// from what is being typed, or a close or cancel button, is given its kind where it is made
// (QeWindowActs::SetButtonKind).
QPushButton *MakeButton(QWidget *parent, const QString &name, const QString &text);
// The same, placed at a rectangle in pixels (see TwipsRect).
QPushButton *MakeButton(QWidget *parent, const QString &name, const QString &text, const QRect &geometry);

// A label with its object name.
QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &text);
// The caption of a control: Alt and the caption's underlined letter move to the buddy. Without
// a buddy, a plain caption.
QLabel *BuddyLabel(QWidget *parent, const QString &text, QWidget *buddy = nullptr);
// A window's header band: a label with its object name, its text centred on a background
// filled with the colour (a stored colour value), at least 495 twips high.
QLabel *MakeHeaderLabel(QWidget *parent, const QString &name, quint32 back);

// A one-line box with its object name. A maxLength above 0 limits its text (never to part of a
// character as a reader sees it); habits (an OR of QeEntryHabits::Habit values) are given as
// QeEntryHabits::Apply gives them.
QLineEdit *MakeLineEdit(QWidget *parent, const QString &name, int maxLength = 0, int habits = 0);
// A box with a length limit takes of a longer text typed, pasted or dropped only the whole
// characters (as a reader sees them) that fit, refuses a keystroke whose character does not fit,
// and drops a half of a surrogate pair that a cut of a text set from code left (MakeLineEdit does
// this for its limited boxes). A text set from code is the caller's to cut (QeText::LeftWhole).
// A box that keeps a rule as well (QeEntryHabits::KeepsRule) refuses a longer text whole.
void KeepWholeCharacters(QLineEdit *box);
// For a window's destructor: the signals of its controls no longer reach the window. Its base
// class still hides it and moves the focus, and a grid or box that then reports losing the
// focus must not call into a window that is already partly gone.
void DetachControls(QObject *window);
// A drop-down list the user picks from (not editable), with its object name and habits. Its
// open list shows each choice whole, as MakeChoiceBox's does.
QComboBox *MakeComboBox(QWidget *parent, const QString &name, int habits = 0);
// A drop-down list whose open list is at least as wide as its widest choice as the list draws
// it, with the list's frame and its scroll bar where it has one, however narrow the box: the
// width is worked out from the choices the list holds each time it opens (ChoiceListWidth).
QComboBox *MakeChoiceBox(QWidget *parent);
// The width the open list of the box needs to draw each of its choices whole.
int ChoiceListWidth(const QComboBox *box);

// A date box with its object name and a calendar to pick from, showing the format in English
// ("dd/MMM/yyyy" and the like) whatever the user's locale, wide enough for its widest date. A
// month-name section also takes the month's number.
QDateEdit *MakeDateEdit(QWidget *parent, const QString &name, const QString &format);
// The picked day (at midnight), and back; an invalid date leaves the box as it is.
QDateTime DateOf(const QDateEdit *box);
void SetDate(QDateEdit *box, const QDateTime &date);

// ---- room for the text ----

// The widest realistic contents of the boxes that hold names, codes and numbers: a box sized
// for one of them shows it whole.
namespace Widest {
inline constexpr char AccountName[] = "Shree Ganesh Trading Corporation";
inline constexpr char Mobile[] = "9876543210";
inline constexpr char GSTIN[] = "27WWMPM9999W1ZW";
inline constexpr char PAN[] = "WWMPM9999W";
inline constexpr char IFSC[] = "MAHB0009999";
inline constexpr char Email[] = "accounts@shreeganeshtraders.co.in";
inline constexpr char Website[] = "www.shreeganeshtraders.co.in";
inline constexpr char SmtpServer[] = "smtp.rediffmailpro.com";
inline constexpr char BankName[] = "Punjab National Bank";
inline constexpr char BankBranch[] = "Shivaji Nagar, Pune";
inline constexpr char BankAccNo[] = "0123456789012345";
} // namespace Widest

// The property that keeps, with a box, the widest text it must show whole.
inline constexpr char WidestTextProperty[] = "widestText";

// The least width at which the box (a line edit, a drop-down list or a date box) shows the
// text whole in its own font and style.
int WidthForText(const QWidget *box, const QString &text);

// Keeps the text with the box as the widest it must show whole, and makes the box at least
// wide enough for it, now and whenever its font or style changes. A date box without a text
// fits the widest date of its display format.
void FitToText(QWidget *box, const QString &widest = QString());
// The same for a drop-down list and the widest of the items it holds now.
void FitToItems(QComboBox *box);
// The least width at which a drop-down box shows whole its current text and each of its
// choices, as the closed box draws the one chosen.
int WidthForChoices(const QComboBox *box);
// Fixes the box at the width (in pixels) it is designed with, or wider where the text it must
// show whole (as FitToText keeps it, or a date box's widest date) needs more.
void FixWidth(QWidget *box, int width);

// ---- looks ----

// Fills the widget's background with a stored colour value (0x00BBGGRR, or a system colour).
void PaintBack(QWidget *w, quint32 colour);

// The picture of a help button: a white question mark on a blue disc, drawn here, so that it
// shows whatever icon theme the desktop has (or lacks).
QIcon HelpPicture();

// ---- layout ----

// Places the controls at their designed rectangles (pixels, see TwipsRect), left to right: a
// control that is wider than designed (its minimum width) pushes the ones after it to the
// right, keeping the designed gaps, and none starts before the one before it ends.
void PlaceRow(const QList<QWidget *> &controls, const QList<QRect> &design);

// Shows or hides controls as a choice in their window says (a box with its caption, a panel,
// a button that stands in for another). Such a control keeps its place in the layout while it
// is hidden, so nothing else in the window moves when it comes or goes: a box that shows as the
// user leaves a choice appears where its room was, never pushing another box under the click
// that left the choice. Controls that take turns at one place share one cell of the layout. A
// window shows and hides every such control through this, the hiding as it is made included.
void ShowByChoice(const QList<QWidget *> &controls, bool show);

// A row of buttons standing at its right end.
QHBoxLayout *ButtonRow(const QList<QWidget *> &buttons);

// Lays the window out as a header band across the top (no margins above or beside it, 8 px
// below the window's content) and, under it, a body with the given margins, which the caller
// fills.
QVBoxLayout *BodyBelowHeader(QWidget *window, QLabel *header, const QMargins &bodyMargins);

// The tab order runs through the widgets in the order given.
void SetTabOrder(const QList<QWidget *> &chain);

// The frame of a dialog window with a fixed border: a title bar with its caption, a close box
// and the window menu, and never a minimise or maximise button; a window without a control box
// (closeBox false) has no title bar at all, so neither a caption nor a button. The flags are
// customised, so that exactly these decorations are asked of the window manager.
void FixedDialogFrame(QWidget *window, bool closeBox = true);

// A window with a fixed border: it opens at the size designed for it (in pixels; an empty size
// keeps the size it has), or at the least its content needs when that is more, and keeps that
// size, so the window manager offers no resize border.
void KeepFixedSize(QWidget *window, const QSize &designed = QSize());

} // namespace QeControls
