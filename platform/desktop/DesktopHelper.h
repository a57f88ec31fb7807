#pragma once

#include <QString>
#include <functional>

namespace platform {

// The helper a Wayland desktop needs so that the program learns where the pointer is over
// native Wayland windows, as the rest of the program sees it. Every call returns at once; the
// answers come later on the user-interface thread, also when the desktop doesn't answer at all.
class DesktopHelper
{
public:
    enum class Desktop
    {
        Other,      // X11 or Windows: the window system tells where the pointer is
        KWin,       // KDE Plasma on Wayland: a KWin script, started with the line
        GnomeShell, // GNOME on Wayland: a Shell extension the user switches on once
        Wayland,    // any other Wayland compositor: no helper exists
    };

    enum class State
    {
        Working,  // the helper is there and on (or, for KWin, is started with the line)
        Off,      // installed and known to the desktop, but switched off
        Missing,  // not installed, or installed after the desktop started
        Unusable, // the desktop refuses it or doesn't answer
    };

    struct Status
    {
        Desktop desktop = Desktop::Other;
        State state = State::Working;
    };

    virtual ~DesktopHelper() = default;

    // Finds out which desktop this is and the state of its helper; `done` runs once.
    virtual void check(std::function<void(Status)> done) = 0;
    // Switches the helper on for good; `done` runs once with whether it now works.
    virtual void enable(std::function<void(bool)> done) = 0;
    // The name and the command to switch the helper on by hand, for the user.
    virtual QString helperName() const = 0;
    virtual QString enableCommand() const = 0;
    // Tells the user something that needs no answer, without taking the focus: a line on the
    // standard error and, where the desktop shows them, a notification.
    virtual void notify(const QString& text) = 0;
};

} // namespace platform
