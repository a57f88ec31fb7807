#pragma once

#include "platform/desktop/DesktopHelper.h"

#include <memory>

namespace platform {

class BridgedPointer;

// The desktop's pointer helper for this window system, chosen by the build: over the session
// D-Bus on Linux (KWin's scripting interface, GNOME Shell's extensions), nothing elsewhere. It
// feeds the helper's reports into `pointer` and is started and stopped through it.
std::unique_ptr<DesktopHelper> makeDesktopHelper(BridgedPointer& pointer);

// What the helpers call, on the session bus.
inline constexpr const char* kBridgeService = "example.glintrow.Glintrow";
inline constexpr const char* kBridgePath = "/example/glintrow/Glintrow/Pointer";
inline constexpr const char* kBridgeInterface = "example.glintrow.Glintrow.Pointer";

} // namespace platform
