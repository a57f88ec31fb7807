#pragma once

#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

namespace platform {

// The pointer helper: what runs inside a Wayland compositor (a KWin script, a GNOME Shell
// extension) and reports where the pointer is, so that the program learns it over native Wayland
// windows too, as the rest of the program sees it. This is the program's side of it. Every call
// returns at once; the answers come later on the user-interface thread, also when the desktop
// doesn't answer at all.
class PointerHelper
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

    // Where the helper's reports go: the pointer that follows them.
    class Reports
    {
    public:
        virtual ~Reports() = default;
        // A position, already in screen pixels.
        virtual void reported(QPoint position) = 0;
        // The helper has said it stops reporting.
        virtual void helperStopped() = 0;
    };

    virtual ~PointerHelper() = default;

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

    // The helper reports while the line is on: started when it goes on, stopped when it goes
    // off. Neither call waits for the desktop.
    virtual void start() = 0;
    virtual void stop() = 0;
};

// The pointer helper of this window system, chosen by the build: over the session D-Bus on Linux
// (KWin's scripting interface, GNOME Shell's extensions), none elsewhere. Its reports go to
// `reports`.
std::unique_ptr<PointerHelper> makePointerHelper(PointerHelper::Reports& reports);

} // namespace platform
