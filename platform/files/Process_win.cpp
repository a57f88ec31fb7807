#include "platform/files/Process.h"

#include <windows.h>

namespace platform {

bool otherThreadsEnded()
{
    // True from the moment ExitProcess has ended the other threads; ntdll has it since Windows
    // XP, but no header declares it.
    using Query = BOOLEAN(NTAPI*)();
    const auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlDllShutdownInProgress")));
    return query && query();
}

} // namespace platform
