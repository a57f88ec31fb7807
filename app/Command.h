#pragma once

namespace app {

// What a later start asks of the running copy (glintrow --toggle, --show, --quit,
// --background, --options).
enum class Command
{
    Toggle,     // switch the line on or off, as the start/stop button does
    Show,       // bring the settings window to the front
    Quit,       // end the program, as closing the settings window does
    Background, // a quiet start: nothing when a copy runs
    Options     // open the options dialog
};

} // namespace app
