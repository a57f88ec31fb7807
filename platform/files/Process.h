#pragma once

namespace platform {

// Ends the process at once with the given status, running no further event handler.
[[noreturn]] void endProcess(int status);

} // namespace platform
