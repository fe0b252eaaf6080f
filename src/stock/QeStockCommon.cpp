/*
 * Reads text as a currency value, rounds it half to even, and clamps the result to the int range.
 */
#include "stock/QeStockCommon.h"

#include "platform/VB.h"

#include <limits>

namespace QeStockCommon {

int WholeOf(const QString &text)
{
    const int64_t v = vb::ValCur(text).toLongHalfEven();
    if (v > std::numeric_limits<int>::max()) { return std::numeric_limits<int>::max(); }
    if (v < std::numeric_limits<int>::min()) { return std::numeric_limits<int>::min(); }
    return int(v);
}

} // namespace QeStockCommon
