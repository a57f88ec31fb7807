#pragma once

#include "platform/pointer/Pointer.h"

#include <QtGlobal>
#include <optional>

namespace platform {

class Clock;

// The program's side of a desktop's pointer helper: started when the line goes on, stopped when
// it goes off. Neither call waits for the desktop.
class PointerHelper
{
public:
    virtual ~PointerHelper() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// The pointer on a desktop whose compositor may report positions through a helper: the helper's
// latest report while it keeps reporting, else the window system's own (XWayland's there).
//
// A fresh report is taken as it is. Once the helper has been quiet for a while, the window
// system is asked as well: the pointer at rest leaves both still, but a window system that sees
// the pointer move while the helper stays quiet means the helper has stopped (unloaded, switched
// off), and its position counts until the helper reports again.
class BridgedPointer final : public Pointer
{
public:
    // A report younger than this is current; the helper reports every move at once.
    static constexpr qint64 kFreshMs = 250;

    BridgedPointer(const Pointer& windowSystem, const Clock& clock);

    void setHelper(PointerHelper* helper) { helper_ = helper; }

    bool position(QPoint& position) const override;
    void setFollowing(bool following) override;

    // A position from the helper, already in screen pixels.
    void reported(QPoint position);
    // The helper has said it stops reporting.
    void helperStopped();
    // Whether the latest position comes from the helper.
    bool helperLive() const;

private:
    const Pointer& windowSystem_;
    const Clock& clock_;
    PointerHelper* helper_ = nullptr;
    bool following_ = false;
    std::optional<QPoint> report_;
    qint64 reportedAt_ = 0;
    // The window system's position when the report went stale, and whether it moved since.
    mutable std::optional<QPoint> staleFrom_;
    mutable bool helperQuiet_ = false;
};

} // namespace platform
