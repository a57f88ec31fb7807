#pragma once

namespace platform {

// Ends the process at once with the given status, running no further event handler.
[[noreturn]] void endProcess(int status);

// Whether the system has already ended the process's other threads as the process ends. On
// Windows the main thread's thread_local objects are destroyed only then, after exit() and
// after an immediate end alike: no other thread may be waited for any more.
bool otherThreadsEnded();

} // namespace platform
