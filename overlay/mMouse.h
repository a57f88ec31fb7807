#pragma once

#include <QPoint>

namespace platform {
class Pointer;
}

namespace mMouse {

// The pointer position in screen pixels; (0, 0) when it can't be read.
QPoint GetMousePosition(const platform::Pointer& pointer);

} // namespace mMouse
