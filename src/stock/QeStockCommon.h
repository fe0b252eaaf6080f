#pragma once
// Small pieces the stock windows share.

#include <QString>

namespace QeStockCommon {

// A text (a grid cell's id or number) read as a whole number, rounded half to even and kept
// inside the 32-bit range.
int WholeOf(const QString &text);

} // namespace QeStockCommon
