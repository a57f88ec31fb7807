#pragma once

#include <QString>
#include <memory>

namespace platform {

// Whether the program starts with the user's desktop session, quietly (--background): a desktop
// entry in the autostart folder on Linux, a value under the user's Run key on Windows. What is on
// disk is the answer; nothing is kept elsewhere.
class Autostart
{
public:
    virtual ~Autostart() = default;

    // An entry is there and not switched off.
    virtual bool enabled() const = 0;
    // Writes the entry for this program. Empty when done, else one line that says what failed;
    // nothing changed then.
    virtual QString enable() = 0;
    // Removes the entry; empty when done (or none was there), else one line as for enable().
    virtual QString disable() = 0;
    // An entry that names a program that no longer exists (the program was moved or installed
    // elsewhere) is written again for this one; true when it was. Any other entry, one the user
    // changed by hand too, is left alone.
    virtual bool renew() = 0;
};

// The system's own for `program`, the executable's path. `place` replaces the user's autostart
// folder ($XDG_CONFIG_HOME/autostart) or, on Windows, the Run key (a path under
// HKEY_CURRENT_USER); tests give one of their own.
std::unique_ptr<Autostart> makeAutostart(const QString& program, const QString& place = {});

} // namespace platform
