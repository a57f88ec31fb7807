#include "overlay/mMouse.h"

#include "platform/pointer/Pointer.h"

namespace mMouse {

QPoint GetMousePosition(const platform::Pointer& pointer)
{
    QPoint position(0, 0);
    pointer.position(position);
    return position;
}

} // namespace mMouse
