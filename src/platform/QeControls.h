#pragma once
// Small helpers the windows share to make and dress their controls. Sizes and places are
// designed in twips (15 twips = 1 px).

#include "platform/VB.h"

#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace QeControls {

// Twips to pixels, rounded to the nearest pixel.
inline int px(double twips) { return vb::TwipsToPixels(twips); }

// A rectangle designed in twips, in pixels.
QRect TwipsRect(double left, double top, double width, double height);

// A push button with its object name. It never becomes the window's default button: Enter
// in a box does not press it.
QPushButton *MakeButton(QWidget *parent, const QString &name, const QString &text);
// The same, placed at a rectangle in pixels (see TwipsRect).
QPushButton *MakeButton(QWidget *parent, const QString &name, const QString &text, const QRect &geometry);

// A label with its object name.
QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &text);
// The caption of a control: Alt and the caption's underlined letter move to the buddy. Without
// a buddy, a plain caption.
QLabel *BuddyLabel(QWidget *parent, const QString &text, QWidget *buddy = nullptr);

} // namespace QeControls
