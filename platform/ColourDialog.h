#pragma once

#include "platform/Colour.h"

namespace platform {

// The colour dialog: preset a colour, show it modally, read the colour back. Cancelling leaves
// the preset colour in place.
class ColourDialog
{
public:
    virtual ~ColourDialog() = default;
    virtual void setColour(Colour colour) = 0;
    virtual void show() = 0;
    virtual Colour colour() const = 0;
};

} // namespace platform
