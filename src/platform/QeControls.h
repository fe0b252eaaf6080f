#pragma once
// Small helpers the windows share to make and dress their controls. Sizes and places are
// designed in twips (15 twips = 1 px).

#include "platform/VB.h"

#include <QRect>

namespace QeControls {

// Twips to pixels, rounded to the nearest pixel.
inline int px(double twips) { return vb::TwipsToPixels(twips); }

// A rectangle designed in twips, in pixels.
QRect TwipsRect(double left, double top, double width, double height);

} // namespace QeControls
