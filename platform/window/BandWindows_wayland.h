#pragma once

#include "platform/window/BandWindows.h"

namespace platform {

// The band as surfaces of the Wayland compositor's own, on its overlay layer, for a program that
// runs through XWayland where the compositor would give an X11 window the clicks its input shape
// lets through (KWin 5, sway). Null where there is no Wayland display beside the X11 one, or it
// lacks the layer shell or the viewporter.
std::unique_ptr<BandWindows> makeLayerBandWindows();

} // namespace platform
