#pragma once

#include <QString>

namespace platform {

// Says what the command line answers (help, the version, a mistake) where whoever typed it
// reads it: on standard output, or standard error for a mistake. A Windows program without a
// console of its own writes to the console it was started from, or, started from none, shows
// the text in a message box.
void sayOnCommandLine(const QString& text, bool mistake);

} // namespace platform
