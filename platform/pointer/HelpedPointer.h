#pragma once

#include "platform/desktop/PointerHelper.h"
#include "platform/pointer/Pointer.h"

#include <QtGlobal>
#include <optional>

namespace platform {

class Clock;
class PointerMotion;

// The pointer on a desktop whose compositor may report positions through a pointer helper: the
// helper's latest report while it keeps reporting, else the window system's own (XWayland's
// there).
//
// A fresh report is taken as it is. Once the helper has been quiet for a while, the window
// system is asked as well: the pointer at rest leaves both still, but a window system that sees
// the pointer move while the helper stays quiet means the helper has stopped (unloaded, switched
// off), and its position counts until the helper reports again.
class HelpedPointer final : public Pointer, public PointerHelper::Reports
{
public:
    // A report younger than this is current; the helper reports every move at once.
    static constexpr qint64 kFreshMs = 250;

    // Each report is pushed to `motion` as it arrives, so that what follows the pointer moves
    // at once, as with the window system's own motion.
    HelpedPointer(const Pointer& windowSystem, const Clock& clock, PointerMotion& motion);

    // Started when the line goes on, stopped when it goes off; none by default.
    void setHelper(PointerHelper* helper) { helper_ = helper; }

    bool position(QPoint& position) const override;
    void setFollowing(bool following) override;

    void reported(QPoint position) override;
    void helperStopped() override;
    // Whether the latest position comes from the helper.
    bool helperLive() const;

private:
    const Pointer& windowSystem_;
    const Clock& clock_;
    PointerMotion& motion_;
    PointerHelper* helper_ = nullptr;
    bool following_ = false;
    std::optional<QPoint> report_;
    qint64 reportedAt_ = 0;
    // The window system's position when the report went stale, and whether it moved since.
    mutable std::optional<QPoint> staleFrom_;
    mutable bool helperQuiet_ = false;
};

} // namespace platform
