#include "platform/Identity.h"
#include "platform/files/Console.h"

#include <cstdio>
#include <string>
#include <windows.h>

namespace platform {

void sayOnCommandLine(const QString& text, bool mistake)
{
    FILE* stream = mistake ? stderr : stdout;
    const DWORD which = mistake ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
    const HANDLE handle = GetStdHandle(which);
    // A windowed program started from a console has no handles of its own unless they were
    // redirected; it may borrow the console it came from.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        if (AttachConsole(ATTACH_PARENT_PROCESS)) {
            std::freopen("CONOUT$", "w", stream);
        } else {
            const std::wstring shown = text.trimmed().toStdWString();
            MessageBoxW(nullptr, shown.c_str(),
                        QString::fromLatin1(kProgramName).toStdWString().c_str(),
                        mistake ? MB_ICONWARNING | MB_OK : MB_ICONINFORMATION | MB_OK);
            return;
        }
    }
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace platform
