#pragma once

namespace app {

// What a later start asks of the running copy (glintrow --toggle, --show, --quit, --hold, ...).
enum class Command
{
    Toggle,     // switch the line on or off, as the start/stop button does
    Show,       // bring the settings window to the front
    Quit,       // end the program, as closing the settings window does
    Hold,       // hold the line where it is, or let it follow the pointer again
    Down,       // move the held line one step down
    Up,         // move the held line one step up
    Background, // a quiet start: nothing when a copy runs
    Options,    // open the options dialog
    Band        // switch the reading band on or off
};

// Commands that start no program where none runs: there would be nothing for them to do.
constexpr bool needsRunningCopy(Command command)
{
    return command == Command::Quit || command == Command::Hold || command == Command::Down ||
           command == Command::Up;
}

} // namespace app
