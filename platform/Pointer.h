#pragma once

#include <QPoint>

namespace platform {

// The mouse pointer's position on the desktop, in screen pixels.
class Pointer
{
public:
    virtual ~Pointer() = default;
    // False when the position can't be read; `position` is then left as it was.
    virtual bool position(QPoint& position) const = 0;
};

} // namespace platform
