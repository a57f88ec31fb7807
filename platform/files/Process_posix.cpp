#include "platform/files/Process.h"

namespace platform {

// exit() destroys the calling thread's thread_local objects first, with every thread running;
// an immediate end destroys none.
bool otherThreadsEnded()
{
    return false;
}

} // namespace platform
