#include "platform/pointer/BridgedPointer.h"

#include "platform/Clock.h"

namespace platform {

BridgedPointer::BridgedPointer(const Pointer& windowSystem, const Clock& clock)
    : windowSystem_(windowSystem), clock_(clock)
{
}

bool BridgedPointer::position(QPoint& position) const
{
    if (!report_)
        return windowSystem_.position(position);
    if (clock_.monotonicMs() - reportedAt_ < kFreshMs) {
        position = *report_;
        return true;
    }
    QPoint own;
    if (!windowSystem_.position(own)) {
        position = *report_;
        return true;
    }
    if (!staleFrom_)
        staleFrom_ = own;
    helperQuiet_ = helperQuiet_ || own != *staleFrom_;
    position = helperQuiet_ ? own : *report_;
    return true;
}

void BridgedPointer::setFollowing(bool following)
{
    if (following == following_)
        return;
    following_ = following;
    report_.reset();
    if (!helper_)
        return;
    if (following)
        helper_->start();
    else
        helper_->stop();
}

void BridgedPointer::reported(QPoint position)
{
    // A helper left running by an earlier run may still report while the line is off.
    if (!following_)
        return;
    report_ = position;
    reportedAt_ = clock_.monotonicMs();
    staleFrom_.reset();
    helperQuiet_ = false;
    reportMoved(position);
}

void BridgedPointer::helperStopped()
{
    report_.reset();
}

bool BridgedPointer::helperLive() const
{
    return report_ && !helperQuiet_;
}

} // namespace platform
