#pragma once

#include <QObject>
#include <QPoint>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

// The pointer's own motion, reported as it happens, so that what follows the pointer moves at
// once instead of at its next poll.
//
// Sources: the window system's (X11 raw motion, a Windows low-level mouse hook), built in by a
// native backend, and any other that calls push(), such as the pointer helper's reports. A
// report carries where the pointer is now, in screen pixels as Pointer gives them, or nothing
// when the source knows only that the pointer moved (X11 raw motion): the listener then reads
// the pointer itself. A pushed position and a native report are one and the same to the
// listener.
//
// Reports are folded: the listener runs on the interface thread once per turn of the event
// loop, with the latest report of the turn, never from inside a source's callback.
//
// Reports reach the listener only between start() and stop(). The native source watches only
// then, so a stopped PointerMotion costs nothing. Where the window system has no source (a
// Wayland session's own windows, Qt's offscreen platform) only pushes arrive.
class PointerMotion
{
public:
    using Listener = std::function<void(std::optional<QPoint> position)>;

    PointerMotion();
    virtual ~PointerMotion();
    PointerMotion(const PointerMotion&) = delete;
    PointerMotion& operator=(const PointerMotion&) = delete;

    // Begins reporting to `listener`. Starting again while started only replaces the listener:
    // the source is watched once, however often this is called.
    void start(Listener listener);
    // Ends reporting and releases the native source; a report waiting for its turn is dropped.
    void stop();
    bool started() const { return started_; }

    // The pointer is at `position` now, from a source outside the window system.
    void push(QPoint position) { report(position); }

protected:
    // A move seen by the native source.
    void report(std::optional<QPoint> position);
    // Begin and end watching the window system; false when there is nothing to watch here.
    virtual bool watch() = 0;
    virtual void unwatch() = 0;

private:
    void deliver(unsigned generation);

    Listener listener_;
    bool started_ = false;
    bool watching_ = false;
    bool queued_ = false;
    // Counts starts and stops, so that a delivery queued before a stop never arrives after it.
    unsigned generation_ = 0;
    std::optional<QPoint> latest_;
    // Carries the queued deliveries; they go with it.
    QObject context_;
};

// The window system's own source, from the backend built for it.
std::unique_ptr<PointerMotion> makeDesktopPointerMotion();

} // namespace platform
