#include "platform/window/BandWindows.h"

namespace platform {

// No band on this window system yet: the setting is kept, nothing is shown.
std::unique_ptr<BandWindows> makeBandWindows(QString*)
{
    return nullptr;
}

} // namespace platform
