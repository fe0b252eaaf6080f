#include "platform/QeControls.h"

namespace QeControls {

QRect TwipsRect(double left, double top, double width, double height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

} // namespace QeControls
