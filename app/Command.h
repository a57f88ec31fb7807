#pragma once

namespace app {

// What a later start asks of the running copy (glintrow --toggle, --show, --quit).
enum class Command
{
    Toggle, // switch the line on or off, as the start/stop button does
    Show,   // bring the settings window to the front
    Quit,   // end the program, as closing the settings window does
    Band    // switch the reading band on or off
};

} // namespace app
