#include "platform/files/Process.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

void endProcess(int status)
{
    // Settings are on disk the moment they change; only stdio may still hold output.
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace platform
