#include "platform/files/Console.h"

#include <cstdio>

namespace platform {

void sayOnCommandLine(const QString& text, bool mistake)
{
    std::fputs(text.toLocal8Bit().constData(), mistake ? stderr : stdout);
    std::fflush(mistake ? stderr : stdout);
}

} // namespace platform
