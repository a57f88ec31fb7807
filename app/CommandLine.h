#pragma once

#include "app/Command.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace app {

// What the command line asks for. Qt's own options (-platform, -display, -style, ...) pass
// through to the application object.
struct CommandLine
{
    std::optional<Command> command;
    // Set when the program ends right after reading its arguments: --help and --version (0),
    // a mistake (2).
    std::optional<int> exitStatus;
    QString output; // for standard output
    QString error;  // for standard error: one line
};

// `arguments` as the program got them, its own name first.
CommandLine parseCommandLine(const QStringList& arguments);

// The program's arguments before any application object exists, which would take some away.
QStringList programArguments(int argc, char* argv[]);

enum class Relayed
{
    Done,      // the running copy took it
    NoCopy,    // none runs: this start does it itself
    Unanswered // one runs but didn't take it; said on standard error
};
// Passes the command to the running copy over the single-instance channel, before this copy
// opens any display: a key bound to "glintrow --toggle" answers at once, also where no
// display could be opened. Makes and ends an application object of its own.
Relayed relayToRunningCopy(Command command, int& argc, char* argv[]);

} // namespace app
