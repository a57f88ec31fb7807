#include "platform/pointer/HelpedPointer.h"

#include "platform/Clock.h"
#include "platform/pointer/PointerMotion.h"

namespace platform {

HelpedPointer::HelpedPointer(const Pointer& windowSystem, const Clock& clock, PointerMotion& motion)
    : windowSystem_(windowSystem), clock_(clock), motion_(motion)
{
}

bool HelpedPointer::position(QPoint& position) const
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

void HelpedPointer::setFollowing(bool following)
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

void HelpedPointer::reported(QPoint position)
{
    // A helper left running by an earlier run may still report while the line is off.
    if (!following_)
        return;
    report_ = position;
    reportedAt_ = clock_.monotonicMs();
    staleFrom_.reset();
    helperQuiet_ = false;
    motion_.push(position);
}

void HelpedPointer::helperStopped()
{
    report_.reset();
}

bool HelpedPointer::helperLive() const
{
    return report_ && !helperQuiet_;
}

} // namespace platform
